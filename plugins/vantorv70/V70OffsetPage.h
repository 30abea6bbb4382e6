// The V70 panel's tool-offset page: 200 tools with X, Z, R and T (no wear rows), a caption line,
// the machine position in one row and the row number. Every value entered is a measured value.
#pragma once

#include "CtrlListCustomized.h"
#include "DialogFontScaler.h"
#include "KovCoordinateStatic.h"
#include "V70Pages.h"
#include "VantorBaseStatic.h"

class CVantorV70Offset : public CVantorV70Page {
 public:
  CVantorV70Offset() : CVantorV70Page(IDD_V70_OFFSET) {}
  ~CVantorV70Offset() override;

  // OFT key or its soft key: the soft keys, the title, an empty input line, the machine display.
  void ShowPage();
  void ShowRowNumber();
  void FillOffsetList();
  // IN: the value is measured for the current cell's tool and axis; the cell shows the result.
  void MeasureOffset(double value);
  // The address of the current cell's column (X, Z, R, T), 0 off the value columns.
  wchar_t CellLetter() const;
  // The machine-position row (cell 0..2) as the panel's position notices write it.
  void SetMachineCell(int cell, const CString& text);

  CCtrlListCustomized m_list;
  CVantorBaseStatic m_caption;
  CKovCoordinateStatic m_machine;
  CVantorBaseStatic m_rowLine;
  CDialogFontScaler m_scaler;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  HBRUSH m_hBrush = nullptr;
};
