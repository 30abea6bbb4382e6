// CVantorPar: the parameter page (dialog 1004), embedded in the panel. Shell: the parameter
// table and the parameter file come with the parameter page.
#pragma once

#include "VantorPageBase.h"

class CVantorPar : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorPar)
 public:
  CVantorPar();

  void ShowPage();
  void OnCursorUp();
  void OnCursorDown();
  void OnCursorLeft();
  void OnCursorRight();
};
