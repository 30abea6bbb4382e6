// CHeadStatic: the four-line header above the program directory (version, stored programs and
// free places, used and free storage, directory title). The widget lays the lines out itself;
// the program page writes the two numbers of line 1 (cells 1 and 3) and redraws.
#pragma once

#include "afx.h"
#include "afxcoll.h"
#include "afxctrl.h"

class CHeadStatic : public CStatic {
 public:
  struct HeadCell {
    UINT format = 0;
    RECT rect{};
    CString text;
  };

  CHeadStatic();
  ~CHeadStatic() override;

  // Appends the cells of the four lines for the current client size; called once.
  void BuildCells();

  CFont* m_pFont = nullptr;
  COLORREF m_crBackground = RGB(255, 255, 255);
  COLORREF m_crText = RGB(0, 0, 0);
  CArray<HeadCell> m_rows[4];

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
