// CVantorTitle: the title line (dialog 1011): page title and block number. Shell: keeps the
// texts; the drawn cells come with the title-line page.
#pragma once

#include "VantorSubPage.h"

class CVantorTitle : public CVantorSubPage {
  DECLARE_DYNAMIC(CVantorTitle)
 public:
  CVantorTitle();

  virtual void SetToolText(const wchar_t* text);
  virtual void SetSpindleText(const wchar_t* text);
  virtual void SetBlockNumber(const int& number);  // "N%05d"
  virtual void SetRunState(const int& state);
  virtual void SetAlarmState(const unsigned* number, const uint8_t* raised);
  virtual void SetPageTitle(const wchar_t* text);
  virtual void SetMode(const int& mode);
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  CString m_strPageTitle;
  CString m_strBlock;
};
