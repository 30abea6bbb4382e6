// Docking panes, the floating mini frame and the docking manager.
#include "afxdock.h"

#include <algorithm>

#include "afxapp.h"
#include "afxframe.h"
#include "afxribbon.h"

namespace {
// Posted by a mini frame to itself when a drag ended over the dock zone.
const UINT kMsgDockBack = WM_APP + 0x3A1;
const int kSplitter = 4;
// How far the docking zone reaches into the frame, in pixels. IsOverDockZone adds a third of it,
// 16 pixels, outside the frame's edge.
const int kDockZone = 48;
}  // namespace

// ---- CBasePane -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CBasePane, CWnd)

CBasePane::CBasePane() = default;

// The frame holds a pointer to the pane from AddPane on, so the pane has to take itself off before
// it disappears.
CBasePane::~CBasePane() { DetachFromFrame(); }

void CBasePane::AttachToFrame(CWnd* pParent) {
  CFrameWnd* f = DYNAMIC_DOWNCAST(CFrameWnd, pParent);
  // A parent that is not a frame leaves m_pDockSite null. Such a pane works as a plain child
  // window, and RelayoutFrame does nothing for it.
  if (f == nullptr) return;
  m_pDockSite = f;
  f->AddPane(this);
}

void CBasePane::DetachFromFrame() {
  if (m_pDockSite != nullptr) m_pDockSite->RemovePane(this);
  m_pDockSite = nullptr;
}

void CBasePane::RelayoutFrame() {
  // While the frame is laying out, it moves its panes and they get WM_WINDOWPOSCHANGED. Testing
  // m_bInRecalcLayout keeps that from starting a layout within the layout.
  if (m_pDockSite != nullptr && ::IsWindow(m_pDockSite->GetSafeHwnd()) && !m_pDockSite->m_bInRecalcLayout)
    m_pDockSite->RecalcLayout();
}

CSize CBasePane::CalcFixedLayout(BOOL, BOOL) {
  CRect r;
  if (m_hWnd) ::GetWindowRect(m_hWnd, &r);
  return CSize(r.Width(), r.Height());
}

// Looks at the pane's own WS_VISIBLE style only, so a pane counts as visible even when a window
// above it is hidden.
BOOL CBasePane::IsVisible() const { return m_hWnd != nullptr && (GetStyle() & WS_VISIBLE) != 0; }

// ---- CPane ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPane, CBasePane)

CPane::CPane() = default;

BOOL CPane::CanFloat() const { return (m_dwControlBarStyle & AFX_CBRS_FLOAT) != 0; }

// ---- CDockablePane -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDockablePane, CPane)

CDockablePane::CDockablePane() = default;

CDockablePane::~CDockablePane() {
  if (m_pMiniFrame != nullptr) {
    // The link back to the pane is cut before DestroyWindow, because the mini frame's
    // PostNcDestroy would otherwise reach into a pane that is being destroyed. The mini frame
    // deletes itself there, so there is no delete here.
    m_pMiniFrame->m_pPane = nullptr;
    if (::IsWindow(m_pMiniFrame->GetSafeHwnd())) m_pMiniFrame->DestroyWindow();
    m_pMiniFrame = nullptr;
  }
}

BOOL CDockablePane::Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper, UINT nID,
                           DWORD dwStyle, DWORD, DWORD dwControlBarStyle, CCreateContext*) {
  if (pParentWnd == nullptr) return FALSE;
  // The gripper, control style and alignment are set before CreateEx because WM_NCCALCSIZE arrives
  // during creation and computes the caption and splitter from them.
  m_bHasGripper = bHasGripper;
  m_dwBarStyle = dwStyle & (0xFFFF | CBRS_GRIPPER);
  m_dwControlBarStyle = dwControlBarStyle;
  DWORD align = dwStyle & CBRS_ALIGN_ANY;
  m_dwDockAlignment = align ? align : CBRS_ALIGN_RIGHT;
  // The first side named in the style is where the pane docks.
  for (DWORD a : {CBRS_ALIGN_RIGHT, CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM}) {
    // Sides are tried in the order right, left, top, bottom, so a style naming both left and top
    // docks left. A style naming no side has already been given the right one.
    if (m_dwDockAlignment & a) {
      m_dwDockAlignment = a;
      break;
    }
  }
  SetCurrentAlignment(m_dwDockAlignment);
  // The initial rectangle becomes the docked size that CalcFixedLayout offers. Reversed rectangles
  // give 0 rather than a negative size.
  m_sizeDocked = CSize(std::max<LONG>(rect.right - rect.left, 0), std::max<LONG>(rect.bottom - rect.top, 0));
  // The low 16 bits and the gripper bit are bar styles with other meanings as window styles. They
  // were kept in m_dwBarStyle and are removed here, so that only real window styles reach
  // CreateEx.
  DWORD wndStyle = (dwStyle & ~(0xFFFFu | (DWORD)CBRS_GRIPPER)) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  if (!CreateEx(0, cls, lpszCaption ? lpszCaption : L"", wndStyle, rect, pParentWnd, nID)) return FALSE;
  // The pane joins the frame only once its window exists, and this must come before RelayoutFrame,
  // which works through m_pDockSite.
  AttachToFrame(pParentWnd);
  RelayoutFrame();
  return TRUE;
}

BOOL CDockablePane::CanAutoHide() const { return (m_dwControlBarStyle & AFX_CBRS_AUTOHIDE) != 0; }

BOOL CDockablePane::IsVisible() const {
  if (m_hWnd == nullptr || (GetStyle() & WS_VISIBLE) == 0) return FALSE;
  // A floating pane can keep WS_VISIBLE while its mini frame is hidden, so both windows have to be
  // showing.
  if (m_bFloating) return m_pMiniFrame != nullptr && (m_pMiniFrame->GetStyle() & WS_VISIBLE) != 0;
  return TRUE;
}

int CDockablePane::GetCaptionHeight() const {
  // A floating pane has no caption of its own, since the mini frame supplies one. The same zero
  // removes the caption from layout, painting and hit testing alike.
  return (m_bHasGripper && !m_bFloating) ? ::GetSystemMetrics(SM_CYSMCAPTION) + 2 : 0;
}

int CDockablePane::GetSplitterWidth() const {
  return (!m_bFloating && (m_dwControlBarStyle & AFX_CBRS_RESIZE)) ? kSplitter : 0;
}

CSize CDockablePane::CalcFixedLayout(BOOL, BOOL bHorz) {
  // Only the thickness across the docked side is answered and the other dimension is 0. A docked
  // size of 200 by 150 with no minimum gives (0, 150) when bHorz is set and (200, 0) otherwise.
  if (bHorz) return CSize(0, std::max(m_sizeDocked.cy, m_sizeMin.cy));
  return CSize(std::max(m_sizeDocked.cx, m_sizeMin.cx), 0);
}

CRect CDockablePane::GetSplitterRectWindow() const {
  CRect w;
  ::GetWindowRect(m_hWnd, &w);
  // Coordinates count from the top left corner of the whole window, not the client area, as
  // PaintNonClient and the hit test need. The splitter lies on the edge facing the frame's middle:
  // a 200 by 300 pane docked left has it from x 196 to 200.
  CRect r(0, 0, w.Width(), w.Height());
  int s = GetSplitterWidth();
  if (s == 0) return CRect(0, 0, 0, 0);
  switch (m_dwDockAlignment) {
    case CBRS_ALIGN_LEFT: return CRect(r.right - s, 0, r.right, r.bottom);
    case CBRS_ALIGN_TOP: return CRect(0, r.bottom - s, r.right, r.bottom);
    case CBRS_ALIGN_BOTTOM: return CRect(0, 0, r.right, s);
    default: return CRect(0, 0, s, r.bottom);
  }
}

CRect CDockablePane::GetCaptionRectWindow() const {
  int h = GetCaptionHeight();
  if (h == 0) return CRect(0, 0, 0, 0);
  CRect w;
  ::GetWindowRect(m_hWnd, &w);
  CRect r(0, 0, w.Width(), w.Height());
  CRect s = GetSplitterRectWindow();
  // The caption gives way to the splitter: in a right-docked pane the splitter has x 0 to 4 and
  // the caption starts at 4. A pane docked at the top needs no change because its splitter is at
  // the bottom.
  if (m_dwDockAlignment == CBRS_ALIGN_RIGHT) r.left += s.Width();
  else if (m_dwDockAlignment == CBRS_ALIGN_LEFT) r.right -= s.Width();
  else if (m_dwDockAlignment == CBRS_ALIGN_BOTTOM) r.top += s.Height();
  return CRect(r.left, r.top, r.right, r.top + h);
}

CRect CDockablePane::GetCloseButtonRectWindow() const {
  CRect c = GetCaptionRectWindow();
  if (c.IsRectEmpty() || (m_dwControlBarStyle & AFX_CBRS_CLOSE) == 0) return CRect(0, 0, 0, 0);
  // The button is a square with a 2-pixel margin: in a caption 20 high and ending at x 200, it is
  // 16 pixels wide and spans x 182 to 198.
  int sz = c.Height() - 4;
  return CRect(c.right - sz - 2, c.top + 2, c.right - 2, c.top + 2 + sz);
}

void CDockablePane::PaintNonClient() {
  // The window DC covers the non-client area with its origin at the window's corner, so the
  // rectangles from the methods above can be used unchanged.
  HDC hdc = ::GetWindowDC(m_hWnd);
  if (hdc == nullptr) return;
  CDC* pDC = CDC::FromHandle(hdc);
  CMFCVisualManager* vm = CMFCVisualManager::GetInstance();
  const AFX_RIBBON_COLORS& col = vm->GetColors();
  CRect split = GetSplitterRectWindow();
  if (!split.IsRectEmpty()) {
    HBRUSH b = ::CreateSolidBrush(col.barBottom);
    ::FillRect(hdc, &split, b);
    ::DeleteObject(b);
  }
  CRect cap = GetCaptionRectWindow();
  if (!cap.IsRectEmpty()) {
    CString text;
    GetWindowText(text);
    HWND focus = ::GetFocus();
    // The caption is drawn as active when the focus is in the pane or in any window inside it.
    BOOL active = focus == m_hWnd || ::IsChild(m_hWnd, focus);
    vm->OnDrawPaneCaption(pDC, cap, active, text);
    CRect close = GetCloseButtonRectWindow();
    if (!close.IsRectEmpty()) {
      HPEN pen = ::CreatePen(PS_SOLID, 2, m_bCloseHot ? RGB(200, 0, 0) : col.captionText);
      HGDIOBJ old = ::SelectObject(hdc, pen);
      CRect x = close;
      x.DeflateRect(4, 4);
      ::MoveToEx(hdc, x.left, x.top, nullptr);
      ::LineTo(hdc, x.right, x.bottom);
      ::MoveToEx(hdc, x.right, x.top, nullptr);
      ::LineTo(hdc, x.left, x.bottom);
      ::SelectObject(hdc, old);
      ::DeleteObject(pen);
    }
  }
  ::ReleaseDC(m_hWnd, hdc);
}

LRESULT CDockablePane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      RECT* r = reinterpret_cast<RECT*>(lParam);
      // Whatever is cut off here becomes the area that PaintNonClient draws, so the two must agree
      // on sizes and sides. A 200 by 300 pane docked right with a 20-pixel caption keeps a client
      // area of 196 by 280.
      r->top += GetCaptionHeight();
      int s = GetSplitterWidth();
      switch (m_dwDockAlignment) {
        case CBRS_ALIGN_LEFT: r->right -= s; break;
        case CBRS_ALIGN_TOP: r->bottom -= s; break;
        case CBRS_ALIGN_BOTTOM: r->top += s; break;
        default: r->left += s; break;
      }
      // A pane smaller than its caption and splitter gets an empty client area rather than an
      // inverted one.
      if (r->bottom < r->top) r->bottom = r->top;
      if (r->right < r->left) r->right = r->left;
      return 0;
    }
    case WM_NCPAINT:
      PaintNonClient();
      return 0;
    case WM_NCACTIVATE:
      // Returning TRUE without the default handling accepts the change of activation while keeping
      // the system from drawing its own caption over the pane's.
      return TRUE;
    case WM_NCHITTEST: {
      // The casts to short keep the sign, since screen coordinates are negative on a monitor to
      // the left of or above the primary one.
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      CRect w;
      ::GetWindowRect(m_hWnd, &w);
      pt.Offset(-w.left, -w.top);
      // The close button lies inside the caption, so it has to be tested first or it would be
      // reported as caption.
      if (GetCloseButtonRectWindow().PtInRect(pt)) return HTCLOSE;
      if (GetCaptionRectWindow().PtInRect(pt)) return HTCAPTION;
      if (GetSplitterRectWindow().PtInRect(pt)) {
        switch (m_dwDockAlignment) {
          // The codes name the edge that moves, so a left-docked pane answers HTRIGHT.
          // WM_SETCURSOR chooses its arrow by them and WM_NCLBUTTONDOWN starts the splitter drag.
          case CBRS_ALIGN_LEFT: return HTRIGHT;
          case CBRS_ALIGN_TOP: return HTBOTTOM;
          case CBRS_ALIGN_BOTTOM: return HTTOP;
          default: return HTLEFT;
        }
      }
      CRect c;
      ::GetClientRect(m_hWnd, &c);
      return HTCLIENT;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTLEFT || LOWORD(lParam) == HTRIGHT) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      if (LOWORD(lParam) == HTTOP || LOWORD(lParam) == HTBOTTOM) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
        return TRUE;
      }
      break;
    case WM_NCLBUTTONDOWN: {
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      // The handled cases return 0 so that the system does not start its own move or size loop on
      // top of the pane's tracking.
      switch (wParam) {
        case HTCLOSE: ShowPane(FALSE, FALSE, FALSE); return 0;
        case HTCAPTION: TrackCaptionDrag(pt); return 0;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTBOTTOM: TrackSplitter(pt); return 0;
      }
      break;
    }
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION) {
        CRect w;
        ::GetWindowRect(m_hWnd, &w);
        // Floats the pane at the place and size it has now. The message counts as handled even for
        // a pane that cannot float, so the default double-click action does not run.
        if (CanFloat()) FloatPane(w, DM_DBL_CLICK);
        return 0;
      }
      break;
    case WM_NCMOUSEMOVE: {
      BOOL hot = wParam == HTCLOSE;
      // Repaints only when the highlight changes, not on every mouse movement over the caption.
      if (hot != m_bCloseHot) {
        m_bCloseHot = hot;
        PaintNonClient();
      }
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      LRESULT r = CPane::WindowProc(message, wParam, lParam);
      // The caption shows whether the pane has the focus, so it is drawn again after the focus
      // messages.
      PaintNonClient();
      return r;
    }
    case WM_WINDOWPOSCHANGED: {
      LRESULT r = CPane::WindowProc(message, wParam, lParam);
      const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      // Sizes set by the frame's own layout must not be stored as the user's choice, nor set off
      // another layout.
      bool byFrame = m_pDockSite != nullptr && m_pDockSite->m_bInRecalcLayout;
      if (!m_bFloating && !byFrame && m_hWnd != nullptr && !::IsIconic(m_hWnd)) {
        // Someone else sized or showed the docked pane: keep that size and re-lay the frame.
        if ((wp->flags & SWP_NOSIZE) == 0 && wp->cx > 0 && wp->cy > 0) {
          // Only the thickness is taken over: the width for a pane at the left or right, the
          // height for one at the top or bottom. The length along the side is left alone.
          if (m_dwDockAlignment & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) m_sizeDocked.cx = wp->cx;
          else m_sizeDocked.cy = wp->cy;
        }
        if ((wp->flags & SWP_NOSIZE) == 0 || (wp->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0) RelayoutFrame();
      }
      return r;
    }
  }
  return CPane::WindowProc(message, wParam, lParam);
}

BOOL CDockablePane::IsOverDockZone(CPoint ptScreen) const {
  if (m_pDockSite == nullptr || !::IsWindow(m_pDockSite->GetSafeHwnd())) return FALSE;
  CRect c;
  ::GetClientRect(m_pDockSite->GetSafeHwnd(), &c);
  ::MapWindowPoints(m_pDockSite->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&c), 2);
  CRect zone = c;
  // Only the side the pane last docked to counts. For the right side of a client area ending at x
  // 1000, the zone runs from 952 to 1016 over its full height.
  switch (m_dwDockAlignment) {
    case CBRS_ALIGN_LEFT: zone.right = c.left + kDockZone; zone.left -= kDockZone / 3; break;
    case CBRS_ALIGN_TOP: zone.bottom = c.top + kDockZone; zone.top -= kDockZone / 3; break;
    case CBRS_ALIGN_BOTTOM: zone.top = c.bottom - kDockZone; zone.bottom += kDockZone / 3; break;
    default: zone.left = c.right - kDockZone; zone.right += kDockZone / 3; break;
  }
  return zone.PtInRect(ptScreen);
}

void CDockablePane::TrackSplitter(CPoint ptScreen) {
  ::SetCapture(m_hWnd);
  // The drag runs in its own message loop. Sizes are computed from this starting size and the
  // total distance moved, so rounding or limits hit on the way do not build up, and Escape can
  // restore it.
  CSize start = m_sizeDocked;
  CPoint origin = ptScreen;
  for (;;) {
    MSG msg;
    // GetMessageW has consumed WM_QUIT here, so it is posted again for the outer message loop to
    // see.
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    if (::GetCapture() != m_hWnd) break;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      // The place the message carries, not the cursor's place when it is read: on a busy machine
      // the two differ, and the edge must end where the button came up.
      CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      ::ClientToScreen(msg.hwnd != nullptr ? msg.hwnd : m_hWnd, &pt);
      int d;
      switch (m_dwDockAlignment) {
        case CBRS_ALIGN_LEFT: d = pt.x - origin.x; m_sizeDocked.cx = start.cx + d; break;
        case CBRS_ALIGN_TOP: d = pt.y - origin.y; m_sizeDocked.cy = start.cy + d; break;
        // Bottom and right panes grow as the pointer moves up or left, hence the reversed
        // subtraction. A right-docked pane 200 wide, dragged from x 800 to 770, becomes 230.
        case CBRS_ALIGN_BOTTOM: d = origin.y - pt.y; m_sizeDocked.cy = start.cy + d; break;
        default: d = origin.x - pt.x; m_sizeDocked.cx = start.cx + d; break;
      }
      // The pane cannot be dragged below its minimum size or below 16 pixels, whichever is larger,
      // so the splitter stays within reach.
      m_sizeDocked.cx = std::max(m_sizeDocked.cx, std::max(m_sizeMin.cx, 16L));
      m_sizeDocked.cy = std::max(m_sizeDocked.cy, std::max(m_sizeMin.cy, 16L));
      // A layout per queued motion falls ever further behind the pointer: only the newest is laid.
      MSG next;
      if (msg.message == WM_MOUSEMOVE && ::PeekMessageW(&next, nullptr, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE))
        continue;
      RelayoutFrame();
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      m_sizeDocked = start;
      RelayoutFrame();
      break;
    }
    ::DispatchMessageW(&msg);
  }
  // Capture is released only if the pane still has it; after a loss it may belong to another
  // window.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CDockablePane::TrackCaptionDrag(CPoint ptScreen) {
  if (!CanFloat()) return;
  ::SetCapture(m_hWnd);
  CRect w;
  ::GetWindowRect(m_hWnd, &w);
  // The distance from the pane's corner to the grab point is kept, so that the floating window
  // appears under the pointer just as it was held.
  CPoint offset(ptScreen.x - w.left, ptScreen.y - w.top);
  bool moved = false, cancelled = false;
  CPoint last = ptScreen;
  for (;;) {
    MSG msg;
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      cancelled = true;
      break;
    }
    if (::GetCapture() != m_hWnd) {
      cancelled = true;
      break;
    }
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      ::GetCursorPos(&last);
      // Small movements within the system's drag limits count as a click. Once the limit has been
      // passed, moving back to the start does not undo it.
      if (std::abs(last.x - ptScreen.x) > ::GetSystemMetrics(SM_CXDRAG) ||
          std::abs(last.y - ptScreen.y) > ::GetSystemMetrics(SM_CYDRAG))
        moved = true;
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      cancelled = true;
      break;
    }
    ::DispatchMessageW(&msg);
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // Nothing moves during the drag; the result is decided here. Letting go over the pane's own
  // docking zone leaves it docked.
  if (cancelled || !moved || IsOverDockZone(last)) return;
  // With the pane at (100, 50) grabbed at (130, 60), letting go at (500, 400) puts the corner at
  // (470, 390). The size stays that of the docked window.
  CRect r(last.x - offset.x, last.y - offset.y, last.x - offset.x + w.Width(), last.y - offset.y + w.Height());
  FloatPane(r, DM_MOUSE);
}

void CDockablePane::ShowPane(BOOL bShow, BOOL, BOOL bActivate) {
  if (m_hWnd == nullptr) return;
  if (bShow && ::IsIconic(m_hWnd)) ::ShowWindow(m_hWnd, SW_RESTORE);
  // A floating pane and its mini frame are shown or hidden together. The frame's layout has no
  // space reserved for them, so only the docked branch lays it out again.
  if (m_bFloating && m_pMiniFrame != nullptr) {
    ::ShowWindow(m_hWnd, bShow ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(m_pMiniFrame->GetSafeHwnd(), bShow ? (bActivate ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
  } else {
    ::ShowWindow(m_hWnd, bShow ? SW_SHOWNA : SW_HIDE);
    RelayoutFrame();
  }
  if (bShow && bActivate) ::SetFocus(m_hWnd);
}

BOOL CDockablePane::FloatPane(CRect rectFloat, AFX_DOCK_METHOD, bool bShow) {
  if (m_hWnd == nullptr || !CanFloat()) return FALSE;
  rectFloat.NormalizeRect();
  // The mini frame is at least 32 pixels each way, so even an empty rectangle gives a window that
  // can be grabbed.
  if (rectFloat.Width() < 32) rectFloat.right = rectFloat.left + 32;
  if (rectFloat.Height() < 32) rectFloat.bottom = rectFloat.top + 32;
  if (::IsIconic(m_hWnd)) ::ShowWindow(m_hWnd, SW_RESTORE);
  if (!m_bFloating) {
    CPaneFrameWnd* mini = new CPaneFrameWnd;
    // Owned by the frame, the mini frame stays above it and is destroyed with it.
    CWnd* owner = m_pDockSite != nullptr ? static_cast<CWnd*>(m_pDockSite) : GetParent();
    if (!mini->Create(this, rectFloat, owner)) {
      if (!::IsWindow(mini->GetSafeHwnd())) delete mini;
      return FALSE;
    }
    m_pMiniFrame = mini;
    // Set before the pane is moved to its new parent, so that the position messages caused by the
    // move are not stored as a docked size. The SWP_FRAMECHANGED below then recomputes the client
    // area without caption and splitter.
    m_bFloating = TRUE;
    ::SetParent(m_hWnd, mini->GetSafeHwnd());
    CRect c;
    ::GetClientRect(mini->GetSafeHwnd(), &c);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, c.Width(), c.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Lets the frame fill the space that the pane has just left.
    RelayoutFrame();
  } else {
    ::SetWindowPos(m_pMiniFrame->GetSafeHwnd(), nullptr, rectFloat.left, rectFloat.top, rectFloat.Width(),
                   rectFloat.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (bShow) {
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    ::ShowWindow(m_pMiniFrame->GetSafeHwnd(), SW_SHOWNA);
  }
  OnAfterFloat();
  return TRUE;
}

BOOL CDockablePane::DockToFrameWindow(DWORD dwAlignment, LPCRECT lpRect, DWORD, CBasePane*, int, BOOL) {
  if (m_hWnd == nullptr || m_pDockSite == nullptr) return FALSE;
  DWORD align = dwAlignment & CBRS_ALIGN_ANY;
  // Uses the same order of sides as Create. An alignment that names no side keeps the present one.
  for (DWORD a : {CBRS_ALIGN_RIGHT, CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM}) {
    if (align & a) {
      m_dwDockAlignment = a;
      break;
    }
  }
  SetCurrentAlignment(m_dwDockAlignment);
  if (lpRect != nullptr) {
    CRect r(lpRect);
    // Only a positive width or height replaces the stored docked size, so a rectangle can change
    // just one of them.
    if (r.Width() > 0) m_sizeDocked.cx = r.Width();
    if (r.Height() > 0) m_sizeDocked.cy = r.Height();
  }
  // Read while the pane still counts as floating, because its visibility then depends on the mini
  // frame, which is destroyed below.
  bool wasVisible = IsVisible() != FALSE;
  if (m_bFloating) {
    ::SetParent(m_hWnd, m_pDockSite->GetSafeHwnd());
    m_bFloating = FALSE;
    CPaneFrameWnd* mini = m_pMiniFrame;
    // The pane has already been moved back to the dock site, since destroying the mini frame while
    // it was still the parent would destroy the pane's window too. Both pointers are cleared
    // first, so the mini frame's cleanup does not touch the pane.
    m_pMiniFrame = nullptr;
    if (mini != nullptr) {
      mini->m_pPane = nullptr;
      mini->DestroyWindow();
    }
    if (wasVisible) ::ShowWindow(m_hWnd, SW_SHOWNA);
  }
  if (::IsIconic(m_hWnd)) ::ShowWindow(m_hWnd, SW_RESTORE);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The frame change just above has restored the pane's caption and splitter, so the layout now
  // works with its docked appearance.
  RelayoutFrame();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
  OnAfterDock(this, lpRect, DM_UNKNOWN);
  return TRUE;
}

void CDockablePane::DockBack(AFX_DOCK_METHOD method) {
  // Floating leaves m_dwDockAlignment and m_sizeDocked untouched, so the pane returns to its last
  // side with its last docked size.
  DockToFrameWindow(m_dwDockAlignment);
  (void)method;
}

// ---- CPaneFrameWnd -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPaneFrameWnd, CWnd)

CPaneFrameWnd::CPaneFrameWnd() = default;

BOOL CPaneFrameWnd::Create(CDockablePane* pPane, const CRect& rectScreen, CWnd* pOwner) {
  // Stored before CreateEx because messages sent during creation already consult it in WindowProc.
  m_pPane = pPane;
  CString title;
  if (pPane != nullptr) pPane->GetWindowText(title);
  LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  return CreateEx(WS_EX_TOOLWINDOW, cls, title,
                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                  rectScreen.left, rectScreen.top, rectScreen.Width(), rectScreen.Height(),
                  pOwner ? pOwner->GetSafeHwnd() : nullptr, nullptr);
}

LRESULT CPaneFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The pane fills the mini frame, but only once it is really its child. During creation it
      // still belongs to the dock site and must not be resized from here.
      if (m_pPane != nullptr && ::IsWindow(m_pPane->GetSafeHwnd()) && ::GetParent(m_pPane->GetSafeHwnd()) == m_hWnd) {
        ::SetWindowPos(m_pPane->GetSafeHwnd(), nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                       SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    case WM_CLOSE:
      // Closing only hides the pane and its mini frame, so ShowPane can bring both back later.
      if (m_pPane != nullptr) m_pPane->ShowPane(FALSE, FALSE, FALSE);
      else ::ShowWindow(m_hWnd, SW_HIDE);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && m_pPane != nullptr) {
        // DockBack destroys this window and PostNcDestroy deletes the object, so the code must
        // return at once without using any member. The same holds for kMsgDockBack below.
        m_pPane->DockBack(DM_DBL_CLICK);
        return 0;
      }
      break;
    case WM_ENTERSIZEMOVE:
      m_bMoved = FALSE;
      break;
    case WM_MOVING:
    case WM_MOVE:
      m_bMoved = TRUE;
      break;
    case WM_EXITSIZEMOVE:
      // Docking is considered only if the window moved during this loop, so pressing and releasing
      // the button on the caption does not dock the pane.
      if (m_bMoved && m_pPane != nullptr) {
        CPoint pt;
        ::GetCursorPos(&pt);
        // Docking destroys this window: do it once the move loop is over.
        if (m_pPane->IsOverDockZone(pt)) ::PostMessageW(m_hWnd, kMsgDockBack, 0, 0);
      }
      m_bMoved = FALSE;
      break;
    default:
      if (message == kMsgDockBack) {
        if (m_pPane != nullptr) m_pPane->DockBack(DM_MOUSE);
        return 0;
      }
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CPaneFrameWnd::PostNcDestroy() {
  // The pane's pointer is cleared only if it still refers to this mini frame. When docking or the
  // pane's destructor caused the destruction, m_pPane is already null.
  if (m_pPane != nullptr && m_pPane->m_pMiniFrame == this) m_pPane->m_pMiniFrame = nullptr;
  delete this;
}

// ---- CDockingManager -----------------------------------------------------------------------

AFX_DOCK_TYPE CDockingManager::m_dockModeGlobal = DT_IMMEDIATE;
AFX_SMARTDOCK_THEME CDockingManager::m_smartDockTheme = AFX_SDT_DEFAULT;

void CDockingManager::SetDockingMode(AFX_DOCK_TYPE dockMode, AFX_SMARTDOCK_THEME theme) {
  // These are static members, so a choice made here is shared by all docking managers.
  m_dockModeGlobal = dockMode;
  m_smartDockTheme = theme;
}

void CDockingManager::DockPane(CBasePane* pBar, UINT nDockBarID, LPCRECT lpRect) {
  // The manager passes the work on to its frame, and without a frame the request is ignored.
  if (m_pFrame != nullptr) m_pFrame->DockPane(pBar, nDockBarID, lpRect);
}

void CDockingManager::AdjustDockingLayout() {
  // The window is checked as well as the pointer, because a frame object can outlast its window or
  // exist before it.
  if (m_pFrame != nullptr && ::IsWindow(m_pFrame->GetSafeHwnd())) m_pFrame->RecalcLayout();
}
