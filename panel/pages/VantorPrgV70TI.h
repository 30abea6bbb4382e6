// The program page of the V70I panel (models V70TI and V70MI).
#pragma once

#include "VantorPrg.h"

class CVantorPrgV70TI : public CVantorPrg {
  DECLARE_DYNAMIC(CVantorPrgV70TI)
 public:
  CVantorPrgV70TI();
};
