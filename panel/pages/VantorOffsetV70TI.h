// The tool-offset and work-coordinate page of the V70I panel (models V70TI and V70MI): the V70C
// page with its functions on the side keys. In the tool view they also record the X or Z machine
// coordinate: while a record stands the small position pane shows the recorded values instead
// of following the position, and the prompt for the measured value is open.
#pragma once

#include "VantorOffsetV70C.h"

class CVantorOffsetV70TI : public CVantorOffsetV70C {
  DECLARE_DYNAMIC(CVantorOffsetV70TI)
 public:
  CVantorOffsetV70TI();

  void OnSoftKey(const int& n) override;
  void UpdateSoftKeys() override;
  // The records on the small position pane and the status line; the pane follows the position
  // again when none stands.
  void ShowRecordedCoords();

 private:
  void Record(bool x);
};
