// CListStatic: the fixed 10 x 4 table of the parameter page with one selected cell (the
// cursor), moved by the cursor keys and paged when the table is taller than the control. The
// page sets the colours, font, row height and grid flag, calls BuildCells once, then writes cell
// texts and moves the cursor.
//
// A row height of 0 or less counts as 12 pixels, and at least one row is always visible, so the
// moves never divide by zero or walk off the table.
#pragma once

#include <vector>

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"

class CListStatic : public CStatic {
 public:
  struct ListCell {
    RECT rect = {0, 0, 0, 0};
    CString strText;
    BYTE bSelected = 0;
  };
  enum { kRows = 10, kColumns = 4, kDefaultRowHeight = 12 };

  CListStatic();
  ~CListStatic() override;

  void BuildCells();
  void SetCellSelected(BOOL bSelected, int nRow, int nColumn);
  CString GetCurrentCellText() const;
  void MoveUp();
  void MoveDown();
  void MoveLeft();
  void MoveRight();
  void PageUp();
  void PageDown();

  COLORREF m_crFill = 0x003200;
  COLORREF m_crText = 0x320000;
  COLORREF m_crSelectedFill = 0x000032;
  COLORREF m_crSelectedText = 0x320000;
  CFont* m_pFont = nullptr;
  int m_nCurRow = 0;
  int m_nCurCol = 0;
  int m_nPage = 0;
  int m_nFirstDrawnRow = 0;
  int m_nScrollRow = 0;
  int m_nLastVisibleRow = 0;
  int m_nVisibleRows = 0;
  int m_nRowHeight = kDefaultRowHeight;
  int m_nScrollOffset = 0;
  BYTE m_bPagedDown = 0;
  BYTE m_bGrid = 0;
  std::vector<std::vector<ListCell>> m_rows;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  int RowHeight() const { return m_nRowHeight > 0 ? m_nRowHeight : kDefaultRowHeight; }
  bool Valid(int r, int c) const {
    return r >= 0 && r < static_cast<int>(m_rows.size()) && c >= 0 && c < static_cast<int>(m_rows[r].size());
  }
  void Mark(int r, int c, bool on);
  void ClearAll();
  void ScrollTo(int scrollRow);
  void Repaint();
};
