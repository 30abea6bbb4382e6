// CSetIndexStatic: the switch list of the setting page: eight lines "name = value (hint)" with
// one selected cell that the cursor keys move up and down.
#pragma once

#include <vector>

#include "afx.h"
#include "afxctrl.h"

class CSetIndexStatic : public CStatic {
 public:
  struct SwitchCell {
    RECT rect{};
    CString text;
    BYTE selected = 0;
  };
  static const int kLines = 8;

  CSetIndexStatic();
  ~CSetIndexStatic() override;

  // Appends the eight lines for the current client size; no cell is selected.
  void BuildItems();
  void MoveUp();
  void MoveDown();
  // Text of the selected cell, and of the cell right of it; CInvalidArgException when there is
  // no such cell (before BuildItems, or right of the last column).
  CString GetCurrentText() const;
  CString GetCurrentValueText() const;

  CFont* m_pFont = nullptr;
  COLORREF m_crBackground = RGB(255, 255, 255);
  COLORREF m_crText = RGB(0, 0, 0);
  std::vector<std::vector<SwitchCell>> m_rows;
  int m_nSelRow = 0;
  int m_nSelCol = 0;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void Mark(int row, int col, BYTE selected);
  const SwitchCell& CellAt(int row, int col) const;
};
