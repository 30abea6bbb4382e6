// CTitleStatic: one row of coloured text cells whose widths are fractions of the widget's width
// (the title and status lines). Owners lay the cells out once, then write cell records and
// redraw.
#pragma once

#include <vector>

#include "afx.h"
#include "afxcoll.h"
#include "afxctrl.h"

class CTitleStatic : public CStatic {
 public:
  struct TitleCell {
    RECT rect{};
    CString text;
    COLORREF crBack = 0;
    COLORREF crText = 0;
    UINT format = 0;
    // Text and colours when the cell was last invalidated: the same again repaints nothing.
    CString shownText;
    COLORREF shownBack = 0, shownColour = 0;
    bool shown = false;
  };

  CTitleStatic();
  ~CTitleStatic() override;

  // Appends one cell per fraction: (x + 1, 1, x + trunc(W * f) - 1, H - 1), x the previous
  // cell's right edge.
  void LayoutCells(const std::vector<double>& fractions);
  // Stores the text of cell index and redraws its rectangle; nothing without cells;
  // CInvalidArgException for an index outside the cells.
  void SetCellText(int index, const CString& text);

  COLORREF m_crBackground = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_crText = 0;
  CFont* m_pFont = nullptr;
  CArray<TitleCell> m_cells;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
