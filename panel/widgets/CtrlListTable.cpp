/*
 * Moves the cell cursor (m_nItem, m_nSubItem) and paints the cells of a row. A step closes the
 * editor and combo, changes the cursor, opens the editor on the new cell and repaints the union of
 * the old and new bounds. Vertical moves may instead go through PageTo, which scrolls first and
 * selects a row afterwards. DrawRowCells is apart from that path: it picks each cell's look from
 * its column kind and flags.
 */
#include "CtrlListTable.h"

#include <algorithm>

// Any nRow below 0 starts the search at row 0. A failed search gives the row count, so callers
// compare the result with GetItemCount(), not with -1.
int CCtrlListTable::NextActiveRow(int nRow) const {
  const int nCount = GetItemCount();
  for (int r = std::max(nRow + 1, 0); r < nCount; ++r) {
    if (IsRowActive(r)) return r;
  }
  return nCount;
}

void CCtrlListTable::MoveDown() {
  if (!::IsWindow(m_hWnd)) return;
  const int nCount = GetItemCount();
  if (m_nItem >= nCount - 1) return;
  const int nTarget = NextActiveRow(m_nItem);
  if (nTarget >= nCount) return;
  if (GetCellFlags(nTarget, m_nSubItem).nAccess == 0) {
    PageDown(m_nItem);
    return;
  }
  ClearRowState(m_nItem);
  DeleteEditor();
  DeleteCombo();
  // Read before m_nItem changes; afterwards the old cell could no longer be located and the
  // repaint would miss it.
  const CRect rcOld = GetCellBounds(m_nItem, m_nSubItem);
  CRect rcClient;
  GetClientRect(&rcClient);
  // With a client 200 high, a row ending at 199 is entered in place; one ending at 200 takes the
  // paging branch, where PageTo moves the cursor.
  if (GetCellBounds(nTarget, m_nSubItem).bottom < rcClient.bottom) {
    m_nItem = nTarget;
    FocusRow(ListRow(nTarget), ListColumn(m_nSubItem));
    BeginEdit(m_nItem, m_nSubItem);
  } else {
    PageDown(nTarget);
  }
  CRect rcAll;
  const CRect rcNew = GetCellBounds(m_nItem, m_nSubItem);
  rcAll.UnionRect(&rcOld, &rcNew);
  RedrawNow(rcAll);
}

void CCtrlListTable::MoveUp() {
  if (!::IsWindow(m_hWnd) || m_nItem <= 0) return;
  ClearRowState(m_nItem);
  int nTarget = m_nItem - 1;
  // Inactive rows are passed over only from an edit column. With rows 2 and 3 inactive, a move up
  // from row 4 lands on row 1 there, but on row 3 from a column of another kind.
  if (GetColumnKind(m_nSubItem) == kColumnEdit) {
    while (nTarget >= 0 && !IsRowActive(nTarget)) --nTarget;
  }
  if (nTarget < 0) {
    // ClearRowState has already run on the current row; paging with that same row sets its state
    // again.
    PageUp(m_nItem);
    return;
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  if (GetCellBounds(nTarget, m_nSubItem).bottom >= rcClient.bottom) PageUp(-1);
  const CRect rcOld = GetCellBounds(m_nItem, m_nSubItem);
  DeleteEditor();
  DeleteCombo();
  m_nItem = nTarget;
  FocusRow(ListRow(nTarget), ListColumn(m_nSubItem));
  BeginEdit(m_nItem, m_nSubItem);
  CRect rcAll;
  const CRect rcNew = GetCellBounds(m_nItem, m_nSubItem);
  rcAll.UnionRect(&rcOld, &rcNew);
  RedrawNow(rcAll);
}

void CCtrlListTable::MoveToColumn(int nColumn) {
  DeleteEditor();
  DeleteCombo();
  const CRect rcOld = GetCellBounds(m_nItem, m_nSubItem);
  m_nSubItem = nColumn;
  BeginEdit(m_nItem, m_nSubItem);
  CRect rcAll;
  const CRect rcNew = GetCellBounds(m_nItem, m_nSubItem);
  rcAll.UnionRect(&rcOld, &rcNew);
  RedrawNow(rcAll);
}

void CCtrlListTable::MoveLeft() {
  if (!::IsWindow(m_hWnd)) return;
  for (int c = m_nSubItem - 1; c >= 0; --c) {
    if (GetColumnKind(c) == kColumnEdit) {
      MoveToColumn(c);
      return;
    }
  }
}

void CCtrlListTable::MoveRight() {
  if (!::IsWindow(m_hWnd)) return;
  const int nColumns = GetColumnCount();
  if (m_nSubItem >= nColumns - 1) return;
  for (int c = m_nSubItem + 1; c < nColumns; ++c) {
    if (GetColumnKind(c) != kColumnEdit) continue;
    // A refused edit column ends the search instead of being jumped over: with columns 1, 3 and 5
    // editable and 3 refused, the cursor stays on 1.
    if (GetCellFlags(m_nItem, c).nAccess == 0) return;
    MoveToColumn(c);
    return;
  }
}

void CCtrlListTable::PageTo(UINT nScrollCode, int nRow) {
  if (!::IsWindow(m_hWnd)) return;
  SendMessage(WM_VSCROLL, MAKEWPARAM(nScrollCode, 0), 0);
  // SendMessage returns after the scroll was handled, and a handler may have destroyed the window
  // meanwhile.
  if (!::IsWindow(m_hWnd)) return;
  const int nColumn = m_nSubItem;
  if (nRow == -1) {
    // The top row itself is never chosen: the first active row after it.
    const int nNext = NextActiveRow(GetTopIndex());
    if (nNext >= GetItemCount()) return;  // the cursor stays, still highlighted
    ClearRowState(m_nItem);
    m_nItem = nNext;
    SetRowState(nNext);
    SelectCell(nNext, nColumn);
    // Written again after SelectCell, like m_nSubItem below, so the cursor ends on this cell
    // whatever SelectCell did to the fields.
    m_nItem = nNext;
  } else {
    SetRowState(nRow);
    SelectCell(nRow, nColumn);
    m_nItem = nRow;
  }
  m_nSubItem = nColumn;
}

void CCtrlListTable::PageUp(int nRow) { PageTo(SB_PAGEUP, nRow); }

void CCtrlListTable::PageDown(int nRow) { PageTo(SB_PAGEDOWN, nRow); }

void CCtrlListTable::DrawRowCells(int nRow, int, CDC* pDC, const COLORREF* pText, const COLORREF* pBk,
                                  const COLORREF*, const COLORREF* pCursorBk, const CRect&, const RowData*) {
  for (int i = 0;; ++i) {
    m_lvColumn.mask = LVCF_FMT | LVCF_WIDTH;
    if (!GetColumn(i, &m_lvColumn)) break;
    CRect rc = GetCellRect(nRow, i);
    if (rc.IsRectEmpty()) continue;
    // Inset cells: the row background and the grid show between them.
    rc.DeflateRect(1, 1);
    const CellFlags& cell = GetCellFlags(nRow, i);
    switch (GetColumnKind(i)) {
      case kColumnEdit:
        if (cell.bEnabled) DrawCellText(nRow, i, pDC, &m_crCellText, &m_crCellBk, rc);
        break;
      case kColumnCheckBox: {
        CRect rcBox = rc;
        // A 60 by 20 cell is 58 by 18 after the first inset and 54 by 14 here; a small cell can
        // shrink to nothing, hence the test.
        rcBox.DeflateRect(2, 2);
        if (!rcBox.IsRectEmpty()) DrawCheckBox(rcBox, pDC, this, i, &m_crCellBk, GetRowData(nRow));
        break;
      }
      case kColumnFixedText:
        DrawCellText(nRow, i, pDC, pText, &m_crCellBk, rc);
        break;
      case kColumnBlank:
        if (!rc.IsRectEmpty()) pDC->FillSolidRect(&rc, *pCursorBk);
        break;
      default:
        if (!cell.bNoText) DrawCellText(nRow, i, pDC, &m_crRowText, pBk, rc);
        break;
    }
    if (m_bGridLines) {
      CScopedSelect usePen(pDC, &m_penGrid);
      pDC->MoveTo(rc.right - 1, rc.top);
      pDC->LineTo(rc.right - 1, rc.bottom);
    }
  }
}
