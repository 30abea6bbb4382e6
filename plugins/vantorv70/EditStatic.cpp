#include "EditStatic.h"

#include "controllor.h"

BEGIN_MESSAGE_MAP(CEditStatic, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// The core splits a line into its items; the view needs their texts only.
std::vector<std::wstring> CoreItems(const std::wstring& line) {
  int count = 0;
  conBufferItemStr(line.c_str(), &count);
  std::vector<std::wstring> items;
  for (int i = 0; i < count; ++i) {
    const wchar_t* t = conBufferGetCol(&i);
    items.push_back(t ? t : L"");
  }
  return items;
}

}  // namespace

CEditStatic::CEditStatic() : m_view(CoreItems) {}

CEditStatic::~CEditStatic() {
  if (m_memDC) {
    if (m_oldBitmap) ::SelectObject(m_memDC, m_oldBitmap);
    ::DeleteDC(m_memDC);
  }
  if (m_memBitmap) ::DeleteObject(m_memBitmap);
}

void CEditStatic::SetLines(const std::vector<std::wstring>* lines) {
  m_bHasLines = lines != nullptr;
  if (lines) m_lines = *lines;
  else m_lines.clear();
  m_view.SetLines(m_bHasLines ? &m_lines : nullptr);
  Reformat();
}

void CEditStatic::Clear() {
  m_bHasLines = false;
  m_lines.clear();
  m_view.Clear();
}

void CEditStatic::Reformat() {
  if (!m_hWnd) return;
  RECT rc = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &rc);
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ oldFont = nullptr;
  if (m_pFont && m_pFont->GetSafeHandle()) oldFont = ::SelectObject(dc, m_pFont->GetSafeHandle());
  TEXTMETRICW tm = {};
  ::GetTextMetricsW(dc, &tm);
  if (oldFont) ::SelectObject(dc, oldFont);
  m_view.SetMetrics(tm.tmAveCharWidth, tm.tmHeight + tm.tmExternalLeading, rc.right, rc.bottom);
  if (!m_bHasLines) {
    ::ReleaseDC(m_hWnd, dc);
    return;
  }
  if (!m_memDC) {
    m_memDC = ::CreateCompatibleDC(dc);
    m_memBitmap = ::CreateCompatibleBitmap(dc, rc.right > 0 ? rc.right : 1, rc.bottom > 0 ? rc.bottom : 1);
    m_oldBitmap = ::SelectObject(m_memDC, m_memBitmap);
  }
  ::ReleaseDC(m_hWnd, dc);
  DrawRows();
}

void CEditStatic::DrawRows() {
  m_view.DrawRows();
  Paint();
}

void CEditStatic::Paint() {
  if (!m_memDC || !m_view.m_bFilled) return;
  ::SetBkMode(m_memDC, TRANSPARENT);
  if (m_pFont && m_pFont->GetSafeHandle()) ::SelectObject(m_memDC, m_pFont->GetSafeHandle());
  RECT all = {0, 0, m_view.m_nClientWidth, m_view.m_nClientHeight};
  HBRUSH back = ::CreateSolidBrush(m_crBackground);
  ::FillRect(m_memDC, &all, back);
  ::DeleteObject(back);
  HBRUSH cursor = ::CreateSolidBrush(m_crCursor);
  const v70text::Rect& h = m_view.m_highlightRect;
  if (h.right > h.left) {
    RECT r = {h.left, h.top, h.right, h.bottom};
    ::FillRect(m_memDC, &r, cursor);
  }
  for (const v70text::DrawnItem& item : m_view.m_items) {
    if (item.highlighted && !m_view.m_bLineHighlight) {
      const v70text::Rect& c = m_view.m_cursorRect;
      RECT r = {c.left, c.top, c.right, c.bottom};
      ::FillRect(m_memDC, &r, cursor);
    }
    ::SetTextColor(m_memDC, item.highlighted ? m_crCursorText : m_crText);
    ::TextOutW(m_memDC, item.x, item.y, item.text.c_str(), static_cast<int>(item.text.size()));
  }
  ::DeleteObject(cursor);
}

void CEditStatic::Repaint() {
  Paint();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CEditStatic::SetCursor(int line, int item) {
  m_view.SetCursor(line, item);
  Repaint();
}

void CEditStatic::MoveCursorDown() {
  if (m_view.MoveCursorDown()) Repaint();
}
void CEditStatic::MoveCursorUp() {
  if (m_view.MoveCursorUp()) Repaint();
}
void CEditStatic::MoveCursorLeft() {
  if (m_view.MoveCursorLeft()) Repaint();
}
void CEditStatic::MoveCursorRight() {
  if (m_view.MoveCursorRight()) Repaint();
}
void CEditStatic::PageUp() {
  if (m_view.PageUp()) Repaint();
}
void CEditStatic::PageDown() {
  if (m_view.PageDown()) Repaint();
}

void CEditStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_memDC) ::BitBlt(dc, 0, 0, m_view.m_nClientWidth, m_view.m_nClientHeight, m_memDC, 0, 0, SRCCOPY);
  ::EndPaint(m_hWnd, &ps);
}

BOOL CEditStatic::OnEraseBkgnd(CDC*) { return TRUE; }
