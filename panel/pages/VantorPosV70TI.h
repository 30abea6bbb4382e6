// The position page of the V70I panel (models V70TI and V70MI): the side keys reset the part
// count and the cycle time in the absolute view and clear relative axes in the relative view;
// the side bar and the soft-key row show what they do.
#pragma once

#include "VantorPosV70C.h"

class CVantorPosV70TI : public CVantorPosV70C {
  DECLARE_DYNAMIC(CVantorPosV70TI)
 public:
  CVantorPosV70TI();

  // The relative and combined views have no second soft-key level here: the side keys clear the
  // axes, and F1 and F2 always switch views.
  void OnSoftKeyF3() override;
  void OnSoftKeyF4() override;
  void OnSoftKey(const int& n) override;
  void UpdateSoftKeys() override;
};
