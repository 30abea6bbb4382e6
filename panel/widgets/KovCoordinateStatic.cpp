/*
 * Keeps a table of text cells, some with icons, and draws it into the memory context m_memDC, from
 * which OnPaint copies to the window. The build functions append rows of rectangles and paint the
 * table; SetCellText and SetCellBlink change one cell, which DrawCell redraws and invalidates.
 * Each cell remembers how it was last drawn, so writing an unchanged text costs no drawing.
 * WindowProc accepts cell texts as messages and runs the blink timer.
 */
#include "KovCoordinateStatic.h"

#include "CellGrid.h"

// One phase shared by all controls of the class: 1 means the next tick shows the blink colour, 0
// the normal one.
BYTE CKovCoordinateStatic::s_bBlinkPhase = 0;

BEGIN_MESSAGE_MAP(CKovCoordinateStatic, CStaticEx)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

const COLORREF kFrameLight = RGB(255, 255, 255);
const COLORREF kCellFrameDark = RGB(0x37, 0x37, 0x37);
const COLORREF kTableFrameDark = RGB(0x40, 0x40, 0x40);

// The light strips stop one pixel short, so the top right and bottom left corners belong to the
// dark sides. For a 10 x 5 rectangle at the origin the top strip covers x 0 to 8 and the right one
// x 9.
void Frame3d(HDC hdc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  RECT e;
  e = RECT{r.left, r.top, r.right - 1, r.top + 1};
  cellgrid::Fill(hdc, e, topLeft);
  e = RECT{r.left, r.top, r.left + 1, r.bottom - 1};
  cellgrid::Fill(hdc, e, topLeft);
  e = RECT{r.right - 1, r.top, r.right, r.bottom};
  cellgrid::Fill(hdc, e, bottomRight);
  e = RECT{r.left, r.bottom - 1, r.right, r.bottom};
  cellgrid::Fill(hdc, e, bottomRight);
}

void Inset(RECT& r, int d) {
  r.left += d;
  r.top += d;
  r.right -= d;
  r.bottom -= d;
}

}  // namespace

CKovCoordinateStatic::CKovCoordinateStatic() = default;

CKovCoordinateStatic::~CKovCoordinateStatic() {
  // A timer id of 0 means none was started, and -1 that SetCellBlink has already stopped it.
  if (m_hWnd && ::IsWindow(m_hWnd) && m_nBlinkTimerId != 0 && m_nBlinkTimerId != static_cast<UINT_PTR>(-1))
    ::KillTimer(m_hWnd, m_nBlinkTimerId);
  FreeCells();
}

// The cells own their icons and icon contexts through plain pointers, so these must be freed here
// before the rows are dropped.
void CKovCoordinateStatic::FreeCells() {
  for (auto& row : m_rows) {
    for (CoordCell& cell : row) {
      if (cell.pIconDC) {
        cell.pIconDC->DeleteDC();
        delete cell.pIconDC;
        cell.pIconDC = nullptr;
      }
      delete cell.pIcon;
      cell.pIcon = nullptr;
    }
  }
  m_rows.clear();
}

// An empty row gives false, which the text functions treat as nothing to do, while a row number
// out of range throws.
bool CKovCoordinateStatic::RowHasCells(int row) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) AfxThrowInvalidArgException();
  return !m_rows[row].empty();
}

// The reference holds only until m_rows or its row is changed.
CKovCoordinateStatic::CoordCell& CKovCoordinateStatic::Cell(int row, int col) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) AfxThrowInvalidArgException();
  auto& cells = m_rows[row];
  if (col < 0 || col >= static_cast<int>(cells.size())) AfxThrowInvalidArgException();
  return cells[col];
}

// Also refreshes m_rcClient, which the painting functions rely on. In a framed table pixel 0 is
// background, pixel 1 the frame line, and the cells start at pixel 2.
RECT CKovCoordinateStatic::InnerRect() {
  RECT rc{};
  if (m_hWnd) GetClientRect(&rc);
  m_rcClient = rc;
  if (m_bFramed) Inset(rc, 2);
  return rc;
}

void CKovCoordinateStatic::MergeFirstRow() {
  if (!m_bMergeFirstRow || m_rows.empty() || m_rows[0].empty()) return;
  auto& row = m_rows[0];
  row[0].rect.right = row.back().rect.right;
  row[0].crText = m_crText;
  row[0].crBack = m_crBackground;
  // The covered cells keep their column numbers and texts; PaintAll skips them because their
  // rectangles are empty.
  for (size_t j = 1; j < row.size(); ++j) row[j].rect = RECT{0, 0, 0, 0};
}

// Rows are appended, so on a table that already has some the new ones would lie over the old. The
// fractions are shares of the inner width.
void CKovCoordinateStatic::BuildGrid(const std::vector<float>& fractions, int rows) {
  if (rows < 1) AfxThrowInvalidArgException();
  const RECT in = InnerRect();
  const int W = in.right - in.left, H = in.bottom - in.top;
  const int h = H / rows;
  for (int r = 0; r < rows; ++r) {
    std::vector<CoordCell> row;
    int left = 0;
    for (float f : fractions) {
      CoordCell cell;
      // Widths are cut to whole pixels: two columns of 0.5 in a width of 101 take 50 each and
      // leave the last pixel unused.
      const int right = left + static_cast<int>(f * static_cast<float>(W));
      cell.rect = RECT{left + in.left, r * h + in.top, right + in.left, r * h + h + in.top};
      cell.crText = m_crText;
      cell.crBack = m_crBackground;
      row.push_back(cell);
      left = right;
    }
    m_rows.push_back(row);
  }
  MergeFirstRow();
  PaintAll(&m_memDC);
}

void CKovCoordinateStatic::BuildEqualGrid(int rows, int cols) {
  if (rows < 1 || cols < 1) AfxThrowInvalidArgException();
  const RECT in = InnerRect();
  const int W = in.right - in.left, H = in.bottom - in.top;
  // The remainder stays free at the right and bottom: 3 columns in 100 pixels are 33 wide each.
  const int h = H / rows, w = W / cols;
  for (int r = 0; r < rows; ++r) {
    std::vector<CoordCell> row(cols);
    for (int j = 0; j < cols; ++j) {
      row[j].rect = RECT{j * w + in.left, r * h + in.top, j * w + w + in.left, r * h + h + in.top};
      row[j].crText = m_crText;
      row[j].crBack = m_crBackground;
    }
    m_rows.push_back(row);
  }
  MergeFirstRow();
  PaintAll(&m_memDC);
}

// Changes rectangles only; texts, colours and icons stay. Cells emptied by a merge get a place of
// their own again if their column has a fraction. The early return also keeps the row count from
// being a zero divisor.
void CKovCoordinateStatic::RelayoutColumns(const std::vector<float>& fractions) {
  if (m_rows.empty()) return;
  const RECT in = InnerRect();
  const int W = in.right - in.left, H = in.bottom - in.top;
  const int h = H / static_cast<int>(m_rows.size());
  for (size_t r = 0; r < m_rows.size(); ++r) {
    auto& row = m_rows[r];
    int left = 0;
    // A row shorter than the fraction list keeps the cells it has.
    for (size_t j = 0; j < fractions.size() && j < row.size(); ++j) {
      const int right = left + static_cast<int>(fractions[j] * static_cast<float>(W));
      const int top = static_cast<int>(r) * h;
      row[j].rect = RECT{left + in.left, top + in.top, right + in.left, top + h + in.top};
      left = right;
    }
  }
  PaintAll(&m_memDC);
}

void CKovCoordinateStatic::DrawTableFrame(HDC hdc) {
  RECT r = m_rcClient;
  Inset(r, 1);
  Frame3d(hdc, r, kFrameLight, kTableFrameDark);
}

// The background goes first because it covers the whole client area, frames included. Icons are
// not drawn here, only by DrawCell.
void CKovCoordinateStatic::PaintAll(CDC* dc) {
  HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
  if (!hdc) return;
  cellgrid::Fill(hdc, m_rcClient, m_crBackground);
  if (m_bFramed) DrawTableFrame(hdc);
  if (m_rows.empty()) return;
  HGDIOBJ tableFont = cellgrid::TableFont(m_pFont);
  // Cells switch fonts as they go; the DC gets its own font back at the end.
  CScopedSelect keepFont(hdc, tableFont);
  for (auto& row : m_rows) {
    for (CoordCell& cell : row) {
      RECT r = cell.rect;
      if (r.right <= r.left || r.bottom <= r.top) continue;
      if (m_bCellFrames) {
        Frame3d(hdc, r, kFrameLight, kCellFrameDark);
        Inset(r, 1);
      }
      if (cell.pFont && cell.pFont->GetSafeHandle()) ::SelectObject(hdc, cell.pFont->GetSafeHandle());
      cellgrid::Fill(hdc, r, cell.crBack);
      ::SetTextColor(hdc, cell.crText);
      cellgrid::DrawTextIn(hdc, cell.text, r, cell.format);
      // Only drawing into the control's own memory context counts as shown. A zero image number
      // makes LooksShown fail, so the next SetCellText draws the cell with its icon even if the
      // text is the same.
      if (hdc == m_memDC.GetSafeHdc()) {
        if (cell.pIcon) cell.shown.image = 0;  // drawn here without its icon
        else NoteShown(cell);
      }
      // Puts the table font back, or a cell's own font would carry over to the next cell without
      // one.
      if (m_pFont && m_pFont->GetSafeHandle()) ::SelectObject(hdc, m_pFont->GetSafeHandle());
      else ::SelectObject(hdc, tableFont);
    }
  }
}

// Draws one cell into the memory context and asks for a repaint of its rectangle only; the window
// itself is updated later by OnPaint.
void CKovCoordinateStatic::DrawCell(CoordCell& cell) {
  HDC hdc = m_memDC.GetSafeHdc();
  if (hdc) {
    RECT r = cell.rect;
    if (m_bFramed) DrawTableFrame(hdc);
    // Stays inside the one-pixel frame that PaintAll has drawn, so the frame need not be drawn
    // again.
    if (m_bCellFrames) Inset(r, 1);
    RECT iconPlace{};
    int iconY = 0;
    const bool icon = cell.pIcon && cell.pIcon->IsLoaded();
    if (icon) {
      const int w = cell.pIcon->m_nWidth, h = cell.pIcon->m_nHeight;
      iconPlace = RECT{r.left, r.top, r.left + w, r.bottom};
      // Centres the icon in height and starts the text to its right: a 16 x 20 icon in a cell from
      // y 10 to 40 gets y 15, and the text area begins 16 pixels further right.
      iconY = r.top + (r.bottom - r.top - h) / 2;
      r.left += w;
    }
    CScopedSelect keepFont(hdc, cellgrid::TableFont(m_pFont));
    cellgrid::Fill(hdc, r, cell.crBack);
    ::SetTextColor(hdc, cell.crText);
    if (cell.pFont && cell.pFont->GetSafeHandle()) ::SelectObject(hdc, cell.pFont->GetSafeHandle());
    cellgrid::DrawTextIn(hdc, cell.text, r, cell.format);
    if (icon) {
      cellgrid::Fill(hdc, iconPlace, cell.crBack);
      cell.pIcon->Draw(hdc, iconPlace.left + 1, iconY);
    }
    NoteShown(cell);
  }
  if (m_hWnd && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, &cell.rect, FALSE);
}

// Fonts and icons are noted by pointer, so a change inside the same font or icon object does not
// count as a difference.
void CKovCoordinateStatic::NoteShown(CoordCell& cell) const {
  CoordCell::Shown& s = cell.shown;
  s.text = cell.text;
  s.crText = cell.crText;
  s.crBack = cell.crBack;
  s.format = cell.format;
  s.pFont = cell.pFont;
  s.pIcon = cell.pIcon;
  s.image = m_nImage;
}

bool CKovCoordinateStatic::LooksShown(const CoordCell& cell) const {
  const CoordCell::Shown& s = cell.shown;
  return s.image != 0 && s.image == m_nImage && m_memDC.GetSafeHdc() && s.text == cell.text &&
         s.crText == cell.crText && s.crBack == cell.crBack && s.format == cell.format && s.pFont == cell.pFont &&
         s.pIcon == cell.pIcon;
}

// The text is stored before the comparison, so the cell holds it even when no drawing is needed.
void CKovCoordinateStatic::SetCellText(const CString& text, const int& row, const int& col) {
  if (!RowHasCells(row)) return;
  CoordCell& cell = Cell(row, col);
  cell.text = text;
  if (LooksShown(cell)) return;
  DrawCell(cell);
}

CString CKovCoordinateStatic::GetCellText(const int& row, const int& col) {
  if (!RowHasCells(row)) return CString();
  return Cell(row, col).text;
}

// One cell blinks at a time; switching another on moves the blink there, as the control keeps a
// single row, column and timer. Switching off a cell that is not the blinking one only gives it
// the normal colour.
void CKovCoordinateStatic::SetCellBlink(int row, int col, bool on) {
  if (on) {
    CoordCell& cell = Cell(row, col);
    m_nBlinkRow = row;
    m_nBlinkCol = col;
    m_nBlinkTimerId = m_hWnd ? SetTimer(1, 1000, nullptr) : 0;
    cell.crText = m_crBlink;
    DrawCell(cell);
    return;
  }
  if (m_nBlinkTimerId == 0) return;
  CoordCell& cell = Cell(row, col);
  if (row == m_nBlinkRow && col == m_nBlinkCol && m_nBlinkTimerId != static_cast<UINT_PTR>(-1)) {
    if (m_hWnd) KillTimer(m_nBlinkTimerId);
    // Not 0, because 0 makes a later switch-off return at once, while -1 still lets it reset the
    // colour.
    m_nBlinkTimerId = static_cast<UINT_PTR>(-1);
  }
  cell.crText = m_crText;
  DrawCell(cell);
}

LRESULT CKovCoordinateStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The low word of wParam is the row and the high word the column, so 0x00010002 writes row 2,
  // column 1. The message is not passed on, so the window's own text stays as it was.
  if (message == WM_SETTEXT) {
    const int row = LOWORD(wParam), col = HIWORD(wParam);
    const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
    try {
      SetCellText(CString(text ? text : L""), row, col);
    } catch (CException* e) {
      // A bad address from a sender must not escape through the window procedure.
      e->Delete();
    }
    return 0;
  }
  if (message == WM_TIMER && wParam == m_nBlinkTimerId && m_nBlinkTimerId != 0 &&
      m_nBlinkTimerId != static_cast<UINT_PTR>(-1)) {
    // The table may have been emptied or rebuilt since the blink was set, so the stored place is
    // checked here instead of letting Cell throw.
    if (m_nBlinkRow >= 0 && m_nBlinkRow < static_cast<int>(m_rows.size()) && m_nBlinkCol >= 0 &&
        m_nBlinkCol < static_cast<int>(m_rows[m_nBlinkRow].size())) {
      CoordCell& cell = m_rows[m_nBlinkRow][m_nBlinkCol];
      // With the phase at 0, SetCellBlink shows the blink colour, the first tick the normal one,
      // the second the blink colour again.
      if (s_bBlinkPhase == 1) {
        cell.crText = m_crBlink;
        s_bBlinkPhase = 0;
      } else {
        cell.crText = m_crText;
        s_bBlinkPhase = 1;
      }
      DrawCell(cell);
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Reports the background as done, since OnPaint covers the client area itself; erasing first would
// flicker.
BOOL CKovCoordinateStatic::OnEraseBkgnd(CDC*) { return TRUE; }

void CKovCoordinateStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_memDC.GetSafeHdc()) {
    ::BitBlt(dc, 0, 0, m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top, m_memDC.GetSafeHdc(),
             m_rcClient.left, m_rcClient.top, SRCCOPY);
  } else {
    RECT rc{};
    GetClientRect(&rc);
    cellgrid::Fill(dc, rc, m_crBackground);
  }
  ::EndPaint(m_hWnd, &ps);
}

// Draws into the memory context only, without invalidating, so the line appears with the next
// repaint and lasts until PaintAll fills over it.
void CKovCoordinateStatic::DrawFrame(const COLORREF& colour) {
  HDC hdc = m_memDC.GetSafeHdc();
  if (!hdc) return;
  RECT rc = m_rcClient;
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = ::SelectObject(hdc, pen);
  // The right and bottom of a client rectangle lie just outside it: a 100 x 50 area has its last
  // pixels at 99 and 49.
  const int r = rc.right - 1, b = rc.bottom - 1;
  const POINT line[5] = {{r, rc.top}, {r, b}, {rc.left, b}, {rc.left, rc.top}, {r, rc.top}};
  ::Polyline(hdc, line, 5);
  ::SelectObject(hdc, old);
  ::DeleteObject(pen);
}

// Stretches the cell down to the bottom of the last row and empties the cells below it, which
// PaintAll then skips. Each row below must have this column, or Cell throws. Nothing is redrawn
// here.
void CKovCoordinateStatic::MergeDown(const int& row, const int& col) {
  CoordCell& top = Cell(row, col);
  const int last = static_cast<int>(m_rows.size()) - 1;
  top.rect.bottom = Cell(last, col).rect.bottom;
  for (int r = row + 1; r <= last; ++r) Cell(r, col).rect = RECT{0, 0, 0, 0};
}
