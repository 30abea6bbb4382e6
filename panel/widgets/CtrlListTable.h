// CCtrlListTable: the cell-cursor list as a grid of label/value pairs (the work-coordinate
// table of the offset pages). Its cursor stands only on edit-text columns, skips rows whose
// first cell is not active, refuses cells with nAccess 0 on the way down and right, and keeps
// an in-place editor open on every cell it reaches (text typed but not committed with Enter is
// dropped by the next move). Cells are drawn as boxes inset by 1 px on their own colour.
#pragma once

#include "CtrlListCustomized.h"

class CCtrlListTable : public CCtrlListCustomized {
 public:
  CCtrlListTable() = default;

  void MoveDown() override;
  void MoveUp() override;
  void MoveLeft() override;
  void MoveRight() override;
  void PageUp(int nRow) override;
  void PageDown(int nRow) override;
  void DrawRowCells(int nRow, int nColumn, CDC* pDC, const COLORREF* pText, const COLORREF* pBk,
                    const COLORREF* pCursorText, const COLORREF* pCursorBk, const CRect& rcRow,
                    const RowData* pRowData) override;

  // The first active row after nRow; the row count when there is none.
  int NextActiveRow(int nRow) const;

  COLORREF m_crCellBk = RGB(255, 255, 255);  // edit-text, fixed-text and check-box cells
  COLORREF m_crCellText = RGB(0, 0, 0);      // edit-text cells

 private:
  void PageTo(UINT nScrollCode, int nRow);
  // Moves the cursor to another column of its row and opens the editor there.
  void MoveToColumn(int nColumn);
};
