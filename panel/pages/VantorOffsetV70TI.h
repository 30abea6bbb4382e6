// The tool-offset and work-coordinate page of the V70I panel (models V70TI and V70MI). Its side
// keys also record the X or Z machine coordinate: while a record stands, the small position pane
// shows the recorded values instead of following the position.
#pragma once

#include "VantorOffset.h"

class CVantorOffsetV70TI : public CVantorOffset {
  DECLARE_DYNAMIC(CVantorOffsetV70TI)
 public:
  CVantorOffsetV70TI();

  void OnSoftKey(const int& n) override;
  void UpdateSoftKeys() override;
  // The records on the small position pane and the status line; the pane follows the position
  // again when none stands.
  void ShowRecordedCoords();

  bool m_bXRecorded = false;
  bool m_bZRecorded = false;
  double m_dRecordedX = 0.0;
  double m_dRecordedZ = 0.0;

 private:
  void Record(bool x);
};
