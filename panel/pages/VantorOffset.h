// CVantorOffset: the tool-offset page (dialog 1005) of the V70B and V50E panels. A 400-row list
// of the geometry and wear offsets of the 200 tools (columns number, X, Z, R, T) and a
// row-number line under it. Values are read from the controller once, when the page is made;
// afterwards a cell changes only through this page's inputs (letter and value, then IN). The
// rules of rows and inputs are offsetinput's.
//
// The page's owner panel is the base's m_pOwner, set by the panel before it creates the page.
#pragma once

#include "CtrlListCustomized.h"
#include "OffsetInput.h"
#include "VantorBaseStatic.h"
#include "VantorPageBase.h"

enum { IDC_OFFSET_ROWLINE = 1040, IDC_OFFSET_LIST = 1069 };

class CVantorOffset : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorOffset)
 public:
  CVantorOffset();

  virtual void LayoutOffsetList(int& reserved, int& top, int& width, int& height);
  virtual void LayoutWorkList(int& reserved, int& top, int& width, int& height);
  virtual void FillOffsetList();
  // The list's 400 rows, tool numbers in the first column, put in unseen.
  void InsertOffsetRows();
  // Follows the list's current row: wear flag, row-number line, title.
  virtual void OnRowChanged();
  virtual void OnInputKey();
  virtual void OnPageKeyAgain();
  virtual void OnSoftKeyF1();
  virtual void OnSoftKeyF2();
  virtual void OnSoftKeyF3();
  virtual void OnSoftKeyF4();
  virtual void OnSoftKeyF5();
  virtual void OnCursorRight();
  virtual void OnCursorLeft();
  virtual void OnCursorUp();
  virtual void OnCursorDown();
  virtual void OnSoftKeyNext();
  virtual void OnSoftKeyPrev();
  virtual void OnPageUp();
  virtual void OnPageDown();
  virtual void UpdateTitle();
  virtual void UpdateSoftKeys();
  virtual void ShowView();
  // A typed key into the panel's input line; the panel's decimal point (5001) arrives as a point.
  virtual void InputChar(wchar_t code);
  virtual void ReplaceLastChar(wchar_t code);
  virtual bool AcceptsPopupInput();
  virtual void OnModeChanged();
  // The core changed a work offset (the panel's work-coordinate notice).
  virtual void RefreshWorkCoords() {}

  // Writes a value the user gave for column c (1..4; -1 refuses with the format warning) of the
  // current row into the controller, and shows the controller's answer in column c + shift.
  void ApplyOffsetInput(int column, double value, bool incremental, int shift);

#ifdef LATHE_PANEL_TEST
  // Cursor, row line, title, the cells of rows 0..5 and of the current row, and where the
  // cursor cell lies in the list's client area.
  void DescribeForTest(std::wstring& out) override;
#endif

  bool m_bWearRow = false;
  CCtrlListCustomized m_list;
  CVantorBaseStatic m_rowLine;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  // Shows a value in a cell and puts the cursor there.
  void ShowResult(int row, int column, double value);
  void Execute(const offsetinput::Command& command, int shift);
  CCtrlEdit* InputLine();
};
