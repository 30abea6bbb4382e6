/*
 * Lays out a row of cells and repaints a cell only when its text or colours differ from those last
 * invalidated. LayoutCells comes first, since SetCellText ignores calls while there are no cells.
 */
#include "TitleStatic.h"

#include "CellGrid.h"

BEGIN_MESSAGE_MAP(CTitleStatic, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CTitleStatic::CTitleStatic() = default;
CTitleStatic::~CTitleStatic() = default;

void CTitleStatic::LayoutCells(const std::vector<double>& fractions) {
  RECT rc{};
  if (m_hWnd) GetClientRect(&rc);
  const double W = rc.right - rc.left;
  const int H = rc.bottom - rc.top;
  int x = 0;
  for (double f : fractions) {
    TitleCell cell;
    // With W = 200 and fractions 0.5 and 0.5 the cells span 1 to 99 and 100 to 198, which leaves a
    // one-pixel line of background between them.
    cell.rect = RECT{x + 1, 1, static_cast<int>(x + static_cast<int>(W * f) - 1), H - 1};
    // The colours are copied here, so a later change of m_crBackground or m_crText does not reach
    // existing cells.
    cell.crBack = m_crBackground;
    cell.crText = m_crText;
    m_cells.Add(cell);
    x = cell.rect.right;
  }
}

void CTitleStatic::SetCellText(int index, const CString& text) {
  if (m_cells.GetSize() == 0) return;
  if (index < 0 || index >= m_cells.GetSize()) AfxThrowInvalidArgException();
  TitleCell& cell = m_cells[index];
  cell.text = text;
  // The text is already stored, so one set before the window exists appears at the first paint.
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  if (cell.shown && cell.shownText == text && cell.shownBack == cell.crBack && cell.shownColour == cell.crText) return;
  cell.shown = true;
  cell.shownText = text;
  cell.shownBack = cell.crBack;
  cell.shownColour = cell.crText;
  ::InvalidateRect(m_hWnd, &cell.rect, TRUE);
}

void CTitleStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  {
    CScopedSelect useFont(dc, cellgrid::TableFont(m_pFont));
    RECT rc{};
    GetClientRect(&rc);
    cellgrid::Fill(dc, rc, m_crBackground);
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i) {
      const TitleCell& cell = m_cells[i];
      if (cell.rect.right <= cell.rect.left || cell.rect.bottom <= cell.rect.top) continue;
      cellgrid::Fill(dc, cell.rect, cell.crBack);
      ::SetTextColor(dc, cell.crText);
      cellgrid::DrawTextIn(dc, cell.text, cell.rect, cell.format | DT_VCENTER | DT_SINGLELINE);
    }
  }
  ::EndPaint(m_hWnd, &ps);
}
