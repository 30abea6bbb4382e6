#include "MainStatic.h"

BEGIN_MESSAGE_MAP(CMainStatic, CStatic)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_NCHITTEST()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CMainStatic::BuildCells() {
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const int w = client.right, h = client.bottom;
  auto x = [w](int k) { return w * k / 50; };
  for (int key = 0; key < 5; ++key) {
    const int k = key * 10;
    const int bounds[4] = {k, k + 1, k + 9, k + 10};
    const wchar_t* texts[3] = {L"(", L"", L")"};
    for (int part = 0; part < 3; ++part) {
      UpdateCell cell;
      cell.rect = {x(bounds[part]), 0, x(bounds[part + 1]), h};
      cell.text = texts[part];
      m_cells.Add(cell);
    }
  }
}

void CMainStatic::SetLabels(const wchar_t* f1, const wchar_t* f2, const wchar_t* f3, const wchar_t* f4,
                            const wchar_t* f5) {
  const wchar_t* texts[5] = {f1, f2, f3, f4, f5};
  for (int i = 0; i < 5; ++i) {
    const int cell = 1 + 3 * i;
    if (cell < m_cells.GetSize()) m_cells[cell].text = texts[i] ? texts[i] : L"";
  }
  if (m_onLabels) m_onLabels(texts);
  Redraw();
}

void CMainStatic::SetHighlights(bool f1, bool f2, bool f3, bool f4, bool f5) {
  const bool flags[5] = {f1, f2, f3, f4, f5};
  for (int i = 0; i < 5; ++i) {
    const int cell = 1 + 3 * i;
    if (cell < m_cells.GetSize()) m_cells[cell].highlight = flags[i] ? 1 : 0;
  }
  Redraw();
}

void CMainStatic::Redraw() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMainStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  HGDIOBJ oldFont = nullptr;
  if (m_pFont && m_pFont->GetSafeHandle()) oldFont = ::SelectObject(dc, m_pFont->GetSafeHandle());
  for (int i = 0; i < m_cells.GetSize(); ++i) {
    UpdateCell& cell = m_cells[i];
    RECT r = cell.rect;
    HBRUSH back = ::CreateSolidBrush(m_crBackground);
    ::FillRect(dc, &r, back);
    ::DeleteObject(back);
    ::SetTextColor(dc, m_crText);
    if (cell.highlight) {
      HBRUSH hi = ::CreateSolidBrush(m_crHighlightBack);
      ::FillRect(dc, &r, hi);
      ::DeleteObject(hi);
      ::SetTextColor(dc, m_crHighlightText);
    }
    ::DrawTextW(dc, cell.text.GetString(), -1, &r, DT_CENTER);
  }
  if (oldFont) ::SelectObject(dc, oldFont);
  ::EndPaint(m_hWnd, &ps);
}

void CMainStatic::OnDestroy() {
  Default();
  if (m_nTimer1) {
    ::KillTimer(m_hWnd, m_nTimer1);
    m_nTimer1 = 0;
  }
  if (m_nTimer2) {
    ::KillTimer(m_hWnd, m_nTimer2);
    m_nTimer2 = 0;
    Invalidate();
  }
}

// A plain static is transparent to the pointer; the strip takes its clicks.
LRESULT CMainStatic::OnNcHitTest(CPoint) { return HTCLIENT; }

int CMainStatic::KeyAt(CPoint point) const {
  for (int i = 0; i < m_cells.GetSize(); ++i) {
    const RECT& r = m_cells[i].rect;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return i / 3;
  }
  return -1;
}

void CMainStatic::OnLButtonDown(UINT, CPoint point) { m_nPressedKey = KeyAt(point); }

// Acts on the release over the pressed slot, as a push button does.
void CMainStatic::OnLButtonUp(UINT, CPoint point) {
  const int key = m_nPressedKey;
  m_nPressedKey = -1;
  if (key < 0 || key != KeyAt(point) || key > 4) return;
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (!parent) return;
  const int id = 2002 + key;
  ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(parent, id)));
}
