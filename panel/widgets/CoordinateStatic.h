// CCoordinateStatic: the work-coordinate table of the setting page. Up to 15 rows of cells,
// shown one page of 10 rows at a time (page 1 shows rows 10 to 14). The selection sits on a
// label cell: rows 0, 5, 10 (blocks of five rows) and columns 0 or 2 (label beside its value),
// which with four columns makes the six blocks G54..G59.
//
// Cell operations with an address outside the table throw CInvalidArgException.
#pragma once

#include "afx.h"
#include "afxcoll.h"
#include "afxctrl.h"

class CCoordinateStatic : public CStatic {
 public:
  struct SETCELL {
    RECT rect{};
    BYTE selected = 0;
    CString text;
  };
  static const int kMaxRows = 15;

  CCoordinateStatic();
  ~CCoordinateStatic() override;

  // Appends cols cells to each of rows 0..rows-1 (rows at most 15, cols at least 1).
  void BuildCells(const int& rowHeight, const int& rows, const int& cols);
  void MoveUp();
  void MoveDown();
  void MoveLeft();
  void MoveRight();
  void PageUp();
  void PageDown();
  // Value cell right of the selection, rowOffset rows down; redraws.
  void SetSelectedValueText(int rowOffset, CString text);
  // Any cell; no redraw.
  void SetCellText(int row, int col, CString text);
  CString GetCellText(int row, int col) const;
  // Axis from the first letter (X 0, Y 1, Z 2; unchanged otherwise), block 0..5 of the selected
  // label cell (unchanged elsewhere), value read from the text after the first character.
  void ParseInput(CString input, int& axis, int& block, float& value);
  // The same, answering the block (-1 when the selection is on no label cell).
  int ParseInput(CString input, int& axis, float& value);

  int m_nPageHeight = 0;
  int m_nRowsPerPage = 8;
  int m_nSelRow = 0;
  int m_nSelCol = 0;
  int m_nPage = 0;
  int m_nScrollY = 0;
  CFont* m_pFont = nullptr;
  COLORREF m_crBackground = RGB(255, 255, 255);
  COLORREF m_crText = RGB(0, 0, 0);
  CArray<SETCELL> m_rows[kMaxRows];

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  // Marks a cell; positions outside the table are passed over (the moves may name them on a
  // table narrower than four columns).
  void Mark(int row, int col, BYTE selected);
  int CellsIn(int row) const;
  void Redraw();
};
