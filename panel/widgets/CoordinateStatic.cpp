/*
 * Shows a grid of label and value cells in two pages, rows 0 to 9 and rows from 10 on. BuildCells
 * must run before cells are filled or selected. The selection moves by five rows or two columns,
 * landing on label cells whose value sits one column to the right. The movement methods keep the
 * selected row and column, cell marks, page and scroll offset in step and then redraw, and OnPaint
 * draws the current page from them.
 */
#include "CoordinateStatic.h"

#include <string>

#include "CellGrid.h"
#include "CoordInput.h"

BEGIN_MESSAGE_MAP(CCoordinateStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCoordinateStatic::CCoordinateStatic() = default;
CCoordinateStatic::~CCoordinateStatic() = default;

// A bad row counts as empty, so callers' column checks reject bad rows too.
int CCoordinateStatic::CellsIn(int row) const {
  if (row < 0 || row >= kMaxRows) return 0;
  return static_cast<int>(m_rows[row].GetSize());
}

// Ignores cells that do not exist, whereas SetCellText throws for them.
void CCoordinateStatic::Mark(int row, int col, BYTE selected) {
  if (col < 0 || col >= CellsIn(row)) return;
  m_rows[row][col].selected = selected;
}

void CCoordinateStatic::Redraw() { cellgrid::RedrawNow(m_hWnd); }

// Cells are appended to the rows, so this is meant to run once. The window must exist first, or
// the cells have no width.
void CCoordinateStatic::BuildCells(const int& rowHeight, const int& rows, const int& cols) {
  if (rows < 0 || rows > kMaxRows || cols < 1) AfxThrowInvalidArgException();
  RECT rc{};
  if (m_hWnd) GetClientRect(&rc);
  // Whole pixels only: 403 pixels in 4 columns gives 100 each and leaves 3 unused at the right.
  const int w = (rc.right - rc.left) / cols;
  m_nRowsPerPage = 10;
  m_nPageHeight = rowHeight * 10;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      SETCELL cell;
      // Coordinates span the whole grid, not one page: at row height 20, row 10 starts at y 200,
      // which equals m_nPageHeight.
      cell.rect = RECT{c * w, r * rowHeight, c * w + w, r * rowHeight + rowHeight};
      m_rows[r].Add(cell);
    }
  }
}

// Steps from row 10 to 5 to 0; leaving row 10 also brings back the first page.
void CCoordinateStatic::MoveUp() {
  const int row = m_nSelRow - 5;
  if (row < 0) {
    m_nSelRow = 0;
    return;
  }
  if (row < 10) {
    m_nPage = 0;
    m_nScrollY = 0;
  }
  m_nSelRow = row;
  Mark(row, m_nSelCol, 1);
  Mark(row + 5, m_nSelCol, 0);
  Redraw();
}

void CCoordinateStatic::MoveDown() {
  const int row = m_nSelRow + 5;
  if (row > 10) {
    m_nSelRow = 10;
    return;
  }
  // Row 10 is the first row of the second page, so page and scroll change with it.
  if (row == 10) {
    m_nPage = 1;
    m_nScrollY = m_nPageHeight;
  }
  m_nSelRow = row;
  Mark(row, m_nSelCol, 1);
  Mark(row - 5, m_nSelCol, 0);
  Redraw();
}

// Past the first column the selection wraps to the last label of the group above. With six cells a
// row, row 5 column 0 goes to row 0 column 4.
void CCoordinateStatic::MoveLeft() {
  const int col = m_nSelCol - 2;
  if (col >= 0) {
    m_nSelCol = col;
    Mark(m_nSelRow, col, 1);
    Mark(m_nSelRow, col + 2, 0);
  } else if (m_nSelRow <= 0) {
    m_nSelRow = 0;
    m_nSelCol = 0;
    return;
  } else if (m_nSelRow == 10) {
    Mark(10, 0, 0);
    m_nPage = 0;
    m_nScrollY = 0;
    m_nSelRow = 5;
    m_nSelCol = CellsIn(5) - 2;
    Mark(m_nSelRow, m_nSelCol, 1);
  } else {
    Mark(m_nSelRow, 0, 0);
    m_nSelRow -= 5;
    m_nSelCol = CellsIn(m_nSelRow) - 2;
    Mark(m_nSelRow, m_nSelCol, 1);
  }
  Redraw();
}

void CCoordinateStatic::MoveRight() {
  // Labels and values alternate, so the last label is two before the cell count: 4 for six cells.
  const int last = CellsIn(m_nSelRow) - 2;
  const int col = m_nSelCol + 2;
  if (col <= last) {
    m_nSelCol = col;
    Mark(m_nSelRow, col, 1);
    Mark(m_nSelRow, col - 2, 0);
  } else if (m_nSelRow >= 10) {
    m_nSelRow = 10;
    m_nSelCol = last;
    return;
  } else if (m_nSelRow == 5) {
    // The old mark is cleared before the row changes, as moving from row 5 to 10 also turns the
    // page.
    Mark(5, last, 0);
    m_nPage = 1;
    m_nScrollY = m_nPageHeight;
    m_nSelRow = 10;
    m_nSelCol = 0;
    Mark(10, 0, 1);
  } else {
    Mark(m_nSelRow, last, 0);
    m_nSelRow += 5;
    m_nSelCol = 0;
    Mark(m_nSelRow, 0, 1);
  }
  Redraw();
}

void CCoordinateStatic::PageDown() {
  const int page = m_nPage + 1;
  const int row = m_nRowsPerPage * page;
  // Already on the second page: the selection is set to its first row without a redraw.
  if (page > 1) {
    m_nPage = 1;
    m_nSelRow = m_nRowsPerPage;
    return;
  }
  const int old = m_nSelRow;
  m_nPage = page;
  m_nScrollY = m_nPageHeight * page;
  m_nSelRow = row;
  Mark(row, m_nSelCol, 1);
  // When the row is unchanged, clearing would remove the mark just set.
  if (old != row) Mark(old, m_nSelCol, 0);
  Redraw();
}

void CCoordinateStatic::PageUp() {
  // On page 0 as on page 1 the selection goes to row 0, so that the row index and the marked
  // cell never disagree.
  const int old = m_nSelRow;
  m_nPage = 0;
  m_nScrollY = 0;
  m_nSelRow = 0;
  Mark(0, m_nSelCol, 1);
  if (old != 0) Mark(old, m_nSelCol, 0);
  Redraw();
}

void CCoordinateStatic::SetCellText(int row, int col, CString text) {
  if (col < 0 || col >= CellsIn(row)) AfxThrowInvalidArgException();
  m_rows[row][col].text = text;
}

CString CCoordinateStatic::GetCellText(int row, int col) const {
  if (col < 0 || col >= CellsIn(row)) AfxThrowInvalidArgException();
  return m_rows[row][col].text;
}

// With row 5, column 2 selected, an offset of 1 writes to row 6, column 3.
void CCoordinateStatic::SetSelectedValueText(int rowOffset, CString text) {
  SetCellText(m_nSelRow + rowOffset, m_nSelCol + 1, text);
  Redraw();
}

void CCoordinateStatic::ParseInput(CString input, int& axis, int& block, float& value) {
  const int b = coordinput::BlockOfLabelCell(m_nSelRow, m_nSelCol);
  // A negative result leaves the caller's block untouched; the overload below presets -1 and so
  // returns that.
  if (b >= 0) block = b;
  coordinput::SplitAxisInput(std::wstring(input.GetString(), static_cast<size_t>(input.GetLength())), axis, value);
}

int CCoordinateStatic::ParseInput(CString input, int& axis, float& value) {
  int block = -1;
  ParseInput(input, axis, block, value);
  return block;
}

// Reports the background as erased, since OnPaint covers the whole client area from a bitmap and
// an erase would only flicker.
BOOL CCoordinateStatic::OnEraseBkgnd(CDC*) { return TRUE; }

void CCoordinateStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc{};
  GetClientRect(&rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // An empty client area gets no bitmap, but BeginPaint and EndPaint still run as a pair, or
  // Windows would keep sending WM_PAINT.
  HDC mem = (w > 0 && h > 0) ? ::CreateCompatibleDC(dc) : nullptr;
  HBITMAP bmp = mem ? ::CreateCompatibleBitmap(dc, w, h) : nullptr;
  if (mem && bmp) {
    CScopedSelect useBitmap(mem, bmp);
    POINT oldOrg;
    ::SetViewportOrgEx(mem, 0, -m_nScrollY, &oldOrg);
    // Given in grid coordinates, because the shifted viewport maps m_nScrollY to the bitmap's top.
    // The origin is restored before the copy, which reads from 0, 0.
    RECT all{0, m_nScrollY, w, m_nScrollY + h};
    cellgrid::Fill(mem, all, m_crBackground);
    CScopedSelect useFont(mem, cellgrid::TableFont(m_pFont));
    ::SetTextColor(mem, m_crText);
    const int first = m_nPage == 0 ? 0 : 10;
    const int end = m_nPage == 0 ? 10 : kMaxRows;
    for (int r = first; r < end; ++r) {
      for (INT_PTR c = 0; c < m_rows[r].GetSize(); ++c) {
        const SETCELL& cell = m_rows[r][c];
        cellgrid::Fill(mem, cell.rect, m_crBackground);
        // The underscore marks the selection and counts towards the width, so a tight cell may
        // shrink when selected.
        CString text = cell.selected == 1 ? CString(L"_") + cell.text : cell.text;
        cellgrid::DrawTextIn(mem, text, cell.rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
    }
    ::SetViewportOrgEx(mem, oldOrg.x, oldOrg.y, nullptr);
    ::BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
  }
  // The selections above have ended with their block, so the bitmap is no longer in use by the
  // memory DC.
  if (bmp) ::DeleteObject(bmp);
  if (mem) ::DeleteDC(mem);
  ::EndPaint(m_hWnd, &ps);
}
