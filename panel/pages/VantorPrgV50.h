// CVantorPrgV50: the program page of the V50E panel. The V70B page on a smaller screen: no header
// bar nor directory header, the grid over the whole screen, names typed as digits only, and IN
// opening the typed number or the program under the grid's cursor.
#pragma once

#include "VantorPrg.h"

class CVantorPrgV50 : public CVantorPrg {
  DECLARE_DYNAMIC(CVantorPrgV50)
 public:
  CVantorPrgV50();

  void ParseProgramName(const CString& text, CString& name, int& number) override;
  void UpdateProgramCounts() override;
  void ShowView() override;
  void OnInputKey() override;

 protected:
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
