// CVantorPrgV70C: the program page of the V70C panel (dialog 1002).
#pragma once

#include "VantorPrg.h"

class CVantorPrgV70C : public CVantorPrg {
  DECLARE_DYNAMIC(CVantorPrgV70C)
 public:
  CVantorPrgV70C();
};
