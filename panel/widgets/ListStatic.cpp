/*
 * Keeps a cursor on a table of text cells, scrolls the table and paints it through an off-screen
 * bitmap. BuildCells must run first: it lays the cells out in table coordinates and sets the
 * visible row count the moves calculate with. A move changes the cursor members, carries the
 * highlight flag along, adjusts the scroll through ScrollTo where needed and repaints at once. An
 * up or down step from the edge of the view becomes a page move.
 */
#include "ListStatic.h"

BEGIN_MESSAGE_MAP(CListStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CListStatic::CListStatic() = default;
CListStatic::~CListStatic() = default;

void CListStatic::BuildCells() {
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const int h = RowHeight();
  m_nRowHeight = h;
  // A client 60 pixels high with 12-pixel rows shows 5. The limits give paging a step of at least
  // one row and keep kRows minus this count from going negative.
  m_nVisibleRows = client.bottom / h;
  if (m_nVisibleRows < 1) m_nVisibleRows = 1;
  if (m_nVisibleRows > kRows) m_nVisibleRows = kRows;
  const int w = client.right / kColumns;
  for (int i = 0; i < kRows; ++i) {
    std::vector<ListCell> row(kColumns);
    for (int j = 0; j < kColumns; ++j) {
      row[j].rect = {j * w, i * h, j * w + w, i * h + h};
      row[j].bSelected = (m_bGrid && i == 0 && j == 1) ? 1 : 0;
    }
    // Rows are appended, so a second call would put another table behind the first.
    m_rows.push_back(row);
  }
}

// Selecting first clears the cell under the old cursor through the recursive call, then moves the
// cursor; deselecting leaves the cursor where it is. An address outside the table is still stored
// as the cursor, after which the arrow moves do nothing. The caller has to trigger the repaint.
void CListStatic::SetCellSelected(BOOL bSelected, int nRow, int nColumn) {
  if (bSelected) {
    SetCellSelected(FALSE, m_nCurRow, m_nCurCol);
    m_nCurRow = nRow;
    m_nCurCol = nColumn;
  }
  if (Valid(nRow, nColumn)) m_rows[nRow][nColumn].bSelected = bSelected ? 1 : 0;
}

CString CListStatic::GetCurrentCellText() const {
  if (!Valid(m_nCurRow, m_nCurCol)) return CString();
  return m_rows[m_nCurRow][m_nCurCol].strText;
}

void CListStatic::Mark(int r, int c, bool on) {
  if (Valid(r, c)) m_rows[r][c].bSelected = on ? 1 : 0;
}

// Clears the first selected cell of each row and moves the cursor column to it, so a page move
// goes on in the highlighted column. The cursor row is left to the caller.
void CListStatic::ClearAll() {
  for (auto& row : m_rows) {
    for (size_t j = 0; j < row.size(); ++j) {
      if (row[j].bSelected) {
        row[j].bSelected = 0;
        m_nCurCol = static_cast<int>(j);
        break;
      }
    }
  }
}

// Keeps the scroll row and its pixel offset in step: row 3 with 12-pixel rows gives 36. Nothing is
// limited here, so callers pass the row they want shown first.
void CListStatic::ScrollTo(int scrollRow) {
  m_nScrollRow = scrollRow;
  m_nScrollOffset = RowHeight() * m_nScrollRow;
}

void CListStatic::Repaint() {
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_hWnd);
}

void CListStatic::MoveUp() {
  if (!Valid(m_nCurRow, m_nCurCol)) return;
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  // The cell rectangle is in table coordinates; taking off the scroll offset gives its place in
  // the window.
  if (m_rows[m_nCurRow][m_nCurCol].rect.top - m_nScrollOffset == client.top) {
    PageUp();
    return;
  }
  const int v = m_nVisibleRows;
  int& r = m_nCurRow;
  r -= 1;
  if (r < 0) {
    r = 0;
    return;
  }
  if (r < m_nLastVisibleRow - v + 1) {
    m_nLastVisibleRow -= 1;
    ScrollTo(m_nScrollRow - 1);
  }
  Mark(r, m_nCurCol, true);
  Mark(r + 1, m_nCurCol, false);
  Repaint();
}

void CListStatic::MoveDown() {
  if (!Valid(m_nCurRow, m_nCurCol)) return;
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  // With 60 pixels and 12-pixel rows, row 4 ends at 60 and an unscrolled view pages from there.
  if (m_rows[m_nCurRow][m_nCurCol].rect.bottom - m_nScrollOffset == client.bottom) {
    PageDown();
    return;
  }
  int& r = m_nCurRow;
  r += 1;
  if (r > kRows - 1) {
    r = kRows - 1;
    return;
  }
  Mark(r, m_nCurCol, true);
  Mark(r - 1, m_nCurCol, false);
  Repaint();
}

void CListStatic::MoveLeft() {
  if (!Valid(m_nCurRow, m_nCurCol)) return;
  const int oldR = m_nCurRow, oldC = m_nCurCol;
  int& r = m_nCurRow;
  int& c = m_nCurCol;
  c -= 1;
  // Before the first column the cursor wraps to the last cell of the row above; at the very first
  // cell it stays.
  if (c < 0) {
    if (r == 0) {
      c = 0;
      return;
    }
    r -= 1;
    c = static_cast<int>(m_rows[r].size()) - 1;
  }
  if (r < m_nLastVisibleRow - m_nVisibleRows + 1) {
    m_nLastVisibleRow -= 1;
    ScrollTo(m_nScrollRow - 1);
  }
  Mark(r, c, true);
  Mark(oldR, oldC, false);
  Repaint();
}

void CListStatic::MoveRight() {
  if (!Valid(m_nCurRow, m_nCurCol)) return;
  const int oldR = m_nCurRow, oldC = m_nCurCol;
  int& r = m_nCurRow;
  int& c = m_nCurCol;
  const int last = static_cast<int>(m_rows[r].size()) - 1;
  c += 1;
  if (c > last) {
    if (r == kRows - 1) {
      c = last;
      return;
    }
    c = 0;
    r += 1;
  }
  const int v = m_nVisibleRows;
  // With 5 visible rows on page 0, entering row 5 passes both tests (0 < 5 and 4 < 5) and scrolls
  // by one. The first test then fails for the other cells of row 5, so the view moves once per
  // row.
  if (m_nLastVisibleRow < r && (v - 1) * m_nPage + v - 1 < r) {
    m_nLastVisibleRow = r;
    ScrollTo(m_nScrollRow + 1);
  }
  Mark(r, c, true);
  Mark(oldR, oldC, false);
  Repaint();
}

void CListStatic::PageUp() {
  m_bPagedDown = 0;
  int& r = m_nCurRow;
  const int c0 = m_nCurCol;
  (void)c0;
  if (r <= 0) return;
  const int n = kRows, v = m_nVisibleRows;
  if (r == n - v) {
    ClearAll();
    r = 0;
    // The scroll row is negative only for a moment: with 5 of 10 rows visible it becomes -5, which
    // cannot equal b (0 or more), so the last branch below sets it back to 0 with the cursor on
    // row 0.
    ScrollTo(v - n);
    Mark(r, m_nCurCol, true);
  }
  const int b = v * m_nPage;
  // Inside an aligned page the cursor first goes to the page's top row; only from there does the
  // next call turn the page. With 4 visible rows, page 1 and row 5, it goes to row 4, then to row
  // 0.
  if (r != b && m_nScrollRow == b) {
    ClearAll();
    r = b;
    Mark(r, m_nCurCol, true);
  } else if (r == b && m_nScrollRow == b) {
    Mark(r, m_nCurCol, false);
    ScrollTo(m_nScrollRow - v);
    m_nPage -= 1;
    r = m_nPage * v;
    Mark(r, m_nCurCol, true);
  } else {
    Mark(r, m_nCurCol, false);
    if (m_nScrollRow < v) {
      // The offset follows the scroll row so the view and the cursor agree.
      if (r < v - 1) {
        r = 0;
      } else {
        r = r - v + 1;
      }
      ScrollTo(0);
    } else {
      // Cursor and view go back by the same amount, so the cursor keeps its place on the screen.
      ScrollTo(m_nScrollRow - v);
      r -= v;
    }
    Mark(r, m_nCurCol, true);
  }
  Repaint();
}

void CListStatic::PageDown() {
  m_bPagedDown = 1;
  int& r = m_nCurRow;
  const int n = kRows, v = m_nVisibleRows;
  if (r >= n - 1) return;
  int& p = m_nPage;
  // Within the last screenful the cursor jumps to the last row and the view ends there: 4 visible
  // rows give scroll row 6.
  if (r >= n - v) {
    ClearAll();
    r = n - 1;
    ScrollTo(n - v);
    // Turns the page from its last row, or when the view is not on a page boundary. With 4 visible
    // rows, row 3 on page 0 goes to row 7 with scroll row 4.
    Mark(r, m_nCurCol, true);
  } else if (v * (p + 1) == r + 1 || v * p != m_nScrollRow) {
    Mark(r, m_nCurCol, false);
    if (v * p == m_nScrollRow) {
      ScrollTo(m_nScrollRow + v);
      r = v * (p + 2) - 1;
      p += 1;
    } else {
      const int s0 = m_nScrollRow, r0 = r;
      r += v;
      ScrollTo(m_nScrollRow + v);
      p += 1;
      if (r > n - 1) {
        ScrollTo(s0 + n - r0 - 1);
        r = n - 1;
      }
    }
    if (r > n - 1) r = n - 1;
    Mark(r, m_nCurCol, true);
  } else {
    ClearAll();
    // Elsewhere in an aligned page the cursor goes to the page's last row without scrolling.
    r = v * (p + 1) - 1;
    Mark(r, m_nCurCol, true);
  }
  Repaint();
}

// OnPaint covers the whole client area itself; erasing first would only flicker.
BOOL CListStatic::OnEraseBkgnd(CDC*) { return TRUE; }

void CListStatic::OnPaint() {
  CPaintDC dc(this);
  HDC hdc = dc.GetSafeHdc();
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  CDC memDC;
  memDC.CreateCompatibleDC(CDC::FromHandle(hdc));
  const HDC mem = memDC.GetSafeHdc();
  CBitmap surface;
  // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would lose the colours.
  surface.Attach(::CreateCompatibleBitmap(hdc, client.right, client.bottom));
  CScopedSelect useSurface(mem, surface);
  ::SetViewportOrgEx(mem, 0, -m_nScrollOffset, nullptr);
  // The origin is shifted up by the scroll offset, so the visible part starts at that offset in
  // table coordinates. The shift is undone before the copy, which reads from the bitmap's corner.
  RECT all = {0, m_nScrollOffset, client.right, client.bottom + m_nScrollOffset};
  HBRUSH fill = ::CreateSolidBrush(m_crFill);
  ::FillRect(mem, &all, fill);
  ::DeleteObject(fill);
  CScopedSelect useFont(mem, m_pFont ? m_pFont->GetSafeHandle() : nullptr);
  CPen grid;
  grid.CreatePen(PS_SOLID, 2, 0xFAFAFA);
  for (size_t i = m_nFirstDrawnRow > 0 ? static_cast<size_t>(m_nFirstDrawnRow) : 0; i < m_rows.size(); ++i) {
    for (const ListCell& cell : m_rows[i]) {
      const bool sel = cell.bSelected != 0;
      HBRUSH b = ::CreateSolidBrush(sel ? m_crSelectedFill : m_crFill);
      ::FillRect(mem, &cell.rect, b);
      ::DeleteObject(b);
      ::SetBkColor(mem, sel ? m_crSelectedFill : m_crFill);
      ::SetTextColor(mem, sel ? m_crSelectedText : m_crText);
      if (m_bGrid) {
        CScopedSelect usePen(mem, grid);
        ::MoveToEx(mem, cell.rect.left, cell.rect.bottom, nullptr);
        ::LineTo(mem, cell.rect.right, cell.rect.bottom);
        ::LineTo(mem, cell.rect.right, cell.rect.top);
      }
      RECT t = cell.rect;
      ::DrawTextW(mem, cell.strText.GetString(), cell.strText.GetLength(), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  ::SetViewportOrgEx(mem, 0, 0, nullptr);
  ::BitBlt(hdc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
}
