// The tool-offset and work-coordinate page of the V70I panel (models V70TI and V70MI).
#pragma once

#include "VantorOffset.h"

class CVantorOffsetV70TI : public CVantorOffset {
  DECLARE_DYNAMIC(CVantorOffsetV70TI)
 public:
  CVantorOffsetV70TI();
};
