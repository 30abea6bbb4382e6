#include "NoticeWnd.h"

#include <algorithm>

namespace {

constexpr wchar_t kClassName[] = L"PanelNotice";
constexpr int kTextWidth = 320;  // the text's width; the notice adds its margins
constexpr int kMargin = 8;

// The part of `w` its ancestors leave on the screen (its whole rectangle when none is).
RECT VisiblePart(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  RECT visible = r;
  for (HWND p = ::GetParent(w); p && (::GetWindowLongW(w, GWL_STYLE) & WS_CHILD); w = p, p = ::GetParent(p)) {
    RECT client{};
    ::GetClientRect(p, &client);
    ::MapWindowPoints(p, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (!::IntersectRect(&visible, &visible, &client)) return r;
  }
  return visible;
}

int Clamp(int v, int low, int high) { return (std::max)(low, (std::min)(v, high)); }

}  // namespace

BEGIN_MESSAGE_MAP(CNoticeWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CNoticeWnd::~CNoticeWnd() {
  if (m_hWnd) DestroyWindow();
}

bool CNoticeWnd::Create(HWND owner) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;  // subclassed to the framework's procedure at creation
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  if (!AfxRegisterClass(&wc)) return false;
  if (!m_font.GetSafeHandle()) {
    // The face and size the system gives its message boxes.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTW face{};
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) face = metrics.lfMessageFont;
    else ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(face), &face);
    m_font.CreateFontIndirect(&face);
  }
  // A popup that is never activated: no caption or frame a window manager would take it for a
  // window to manage and focus.
  return CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP | WS_BORDER, 0, 0, 10, 10, owner,
                  nullptr) != FALSE;
}

void CNoticeWnd::Tell(const void* cause, const std::wstring& text, HWND anchor) {
  if (!anchor || !::IsWindow(anchor)) return;
  const HWND owner = ::GetAncestor(anchor, GA_ROOT);
  if (m_hWnd && ::GetWindow(m_hWnd, GW_OWNER) != owner) DestroyWindow();
  if (!m_hWnd && !Create(owner)) return;
  m_causes.insert(cause);
  m_text = text;
  ::SetWindowTextW(m_hWnd, m_text.c_str());
  const SIZE textSize = MeasureText(kTextWidth);
  RECT frame = {0, 0, textSize.cx + 2 * kMargin, textSize.cy + 2 * kMargin};
  ::AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
  const RECT visible = VisiblePart(anchor);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromRect(&visible, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT at = PlaceBeside(visible, monitor.rcWork, {frame.right - frame.left, frame.bottom - frame.top});
  ::SetWindowPos(m_hWnd, HWND_TOP, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CNoticeWnd::Withdraw(const void* cause) {
  if (!m_causes.erase(cause) || !m_causes.empty()) return;
  if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
}

bool CNoticeWnd::Showing() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }

RECT CNoticeWnd::PlaceBeside(const RECT& anchor, const RECT& work, SIZE size) {
  const int top = Clamp(anchor.top, work.top, work.bottom - size.cy);
  int left;
  if (anchor.left - work.left >= size.cx) {
    left = anchor.left - size.cx;
  } else if (work.right - anchor.right >= size.cx) {
    left = anchor.right;
  } else {
    // No room beside it (a panel filling its monitor): over its lower right corner.
    left = Clamp(anchor.right - size.cx, work.left, work.right - size.cx);
    const int bottom = Clamp(anchor.bottom - size.cy, work.top, work.bottom - size.cy);
    return {left, bottom, left + size.cx, bottom + size.cy};
  }
  return {left, top, left + size.cx, top + size.cy};
}

SIZE CNoticeWnd::MeasureText(int width) {
  CClientDC dc(this);
  CScopedSelect useFont(dc.GetSafeHdc(), m_font.GetSafeHandle());
  RECT r = {0, 0, width, 0};
  // Chinese has no spaces to break at: an edit control's breaks go between characters.
  ::DrawTextW(dc.GetSafeHdc(), m_text.c_str(), static_cast<int>(m_text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  return {(std::max)(static_cast<int>(r.right), 1), (std::max)(static_cast<int>(r.bottom), 1)};
}

void CNoticeWnd::OnPaint() {
  CPaintDC dc(this);
  const HDC hdc = dc.GetSafeHdc();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(hdc, &client, ::GetSysColorBrush(COLOR_INFOBK));
  CScopedSelect useFont(hdc, m_font.GetSafeHandle());
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, ::GetSysColor(COLOR_INFOTEXT));
  ::InflateRect(&client, -kMargin, -kMargin);
  ::DrawTextW(hdc, m_text.c_str(), static_cast<int>(m_text.size()), &client,
              DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
}

int CNoticeWnd::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }

void CNoticeWnd::OnLButtonDown(UINT, CPoint) { ::ShowWindow(m_hWnd, SW_HIDE); }
