// CVantorStatus: the status line (dialog 1012): mode text in cell 0 and further cells. Shell:
// keeps the cell, tool and spindle texts; the drawn cells come with the status-line page.
#pragma once

#include <map>

#include "VantorSubPage.h"

class CVantorStatus : public CVantorSubPage {
  DECLARE_DYNAMIC(CVantorStatus)
 public:
  CVantorStatus();

  void SetToolText(const wchar_t* text);
  void SetSpindleText(const wchar_t* text);
  virtual void SetCellText(const CString& text, const int& cell);
  virtual void SelectModeCell(const int& cell);
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  std::map<int, CString> m_cellTexts;
  CString m_strTool;
  CString m_strSpindle;
};
