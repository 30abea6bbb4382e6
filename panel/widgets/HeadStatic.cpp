/*
 * Lays out and paints a small header of text cells kept in four lines. BuildCells turns fractions
 * of the client size into fixed rectangles in m_rows, and OnPaint only walks what is stored there.
 * No text appears before BuildCells has run, and a later resize does not move the cells.
 */
#include "HeadStatic.h"

#include "CellGrid.h"

BEGIN_MESSAGE_MAP(CHeadStatic, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CHeadStatic::CHeadStatic() = default;
CHeadStatic::~CHeadStatic() = default;

void CHeadStatic::BuildCells() {
  RECT rc{};
  if (m_hWnd) GetClientRect(&rc);
  const int W = rc.right - rc.left, H = rc.bottom - rc.top;
  struct Spec {
    int line;
    int l, t, r, b;
    UINT format;
    const wchar_t* text;
  };
  const Spec specs[] = {
      {0, 0, 0, W / 3, H / 4, 0, L"系统版本号："},
      {0, W / 3, 0, W, H / 4, 0, L"Q-300R 01.11.26"},
      {1, 0, H / 4, W / 3, H / 2, 0, L"已存程序数："},
      {1, W / 3, H / 4, W / 2, H / 2, DT_RIGHT, L""},
      {1, W / 2, H / 4, (3 * W) / 4, H / 2, DT_CENTER, L"剩余："},
      {1, (3 * W) / 4, H / 4, W, H / 2, DT_RIGHT, L""},
      {2, 0, H / 2, W / 3, (3 * H) / 4, 0, L"已用存储量："},
      {2, W / 3, H / 2, W / 2, (3 * H) / 4, DT_RIGHT, L"126192"},
      {2, W / 2, H / 2, (3 * W) / 4, (3 * H) / 4, DT_CENTER, L"剩余："},
      {2, (3 * W) / 4, H / 2, W, (3 * H) / 4, DT_RIGHT, L"398128"},
      {3, 0, (3 * H) / 4, W, H, 0, L"程序目录表："},
  };
  for (const Spec& s : specs) {
    HeadCell cell;
    cell.format = s.format;
    cell.rect = RECT{s.l, s.t, s.r, s.b};
    cell.text = s.text;
    m_rows[s.line].Add(cell);
  }
}

void CHeadStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  ::SetBkColor(dc, m_crBackground);
  // Without a font no text is drawn, but BeginPaint and EndPaint still run, or Windows would keep
  // sending WM_PAINT.
  if (m_pFont && m_pFont->GetSafeHandle()) {
    CScopedSelect useFont(dc, m_pFont->GetSafeHandle());
    ::SetTextColor(dc, m_crText);
    ::SetBkMode(dc, OPAQUE);
    for (const auto& line : m_rows) {
      for (INT_PTR i = 0; i < line.GetSize(); ++i) {
        const HeadCell& cell = line[i];
        cellgrid::DrawTextIn(dc, cell.text, cell.rect, cell.format);
      }
    }
  }
  ::EndPaint(m_hWnd, &ps);
}
