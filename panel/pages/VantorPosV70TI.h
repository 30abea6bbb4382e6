// The position page of the V70I panel (models V70TI and V70MI): the side keys reset the part
// count and the cycle time in the absolute view and clear relative axes in the relative view;
// the side bar and the soft-key row show what they do.
#pragma once

#include "VantorPos.h"

class CVantorPosV70TI : public CVantorPos {
  DECLARE_DYNAMIC(CVantorPosV70TI)
 public:
  CVantorPosV70TI();

  // The views are chosen by the soft keys only.
  void OnPageKeyAgain() override;
  void OnSoftKey(const int& n) override;
  void UpdateSoftKeys() override;
};
