// The position page of the V70I panel (models V70TI and V70MI).
#pragma once

#include "VantorPos.h"

class CVantorPosV70TI : public CVantorPos {
  DECLARE_DYNAMIC(CVantorPosV70TI)
 public:
  CVantorPosV70TI();
};
