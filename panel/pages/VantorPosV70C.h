// CVantorPosV70C: the position page of the V70C panel (dialog 1001).
#pragma once

#include "VantorPos.h"

class CVantorPosV70C : public CVantorPos {
  DECLARE_DYNAMIC(CVantorPosV70C)
 public:
  CVantorPosV70C();
};
