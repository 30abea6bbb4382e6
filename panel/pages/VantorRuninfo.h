// CVantorRuninfo: the run-information page (dialog 1008): feed, spindle, overrides, part count
// and cycle time. The values are formatted as the screen shows them and kept by cell name; the
// drawn table comes with the run-information page.
#pragma once

#include <map>
#include <string>

#include "VantorSubPage.h"

class CVantorRuninfo : public CVantorSubPage {
  DECLARE_DYNAMIC(CVantorRuninfo)
 public:
  CVantorRuninfo();
  explicit CVantorRuninfo(UINT nIDTemplate);

  virtual void SetFeedRate(const float& value);
  virtual void SetActualFeedRate(const float& value);
  virtual void SetSpindleSpeed(const wchar_t* text);
  virtual void SetToolNumber(const wchar_t* text);
  virtual void SetMCode(const wchar_t* text);
  virtual void SetSpindleState(const void* state);
  virtual void SetCoolantState(const void* state);
  // Factors (1.0 = 100 %) shown as "%d%%"; rapid 0.1 is "F0".
  virtual void SetSpindleOverride(const float& value);
  virtual void SetFeedOverride(const float& value);
  virtual void SetRapidOverride(const float& value);
  virtual void SetPartCount(const wchar_t* text);
  virtual void SetCycleTime(const wchar_t* text);
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  // Cell name -> text as shown.
  std::map<std::wstring, std::wstring> m_cells;
};
