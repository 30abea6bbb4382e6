// CVantorSet: the setting page (dialog 1006), embedded in the panel. Shell: its views and the
// work-coordinate table come with the setting page.
#pragma once

#include "VantorPageBase.h"

class CVantorSet : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorSet)
 public:
  CVantorSet();

  void NextView();
  void ShowPage();
  void RefreshWorkCoords();
  void OnCursorDown();
  void OnCursorUp();
  void OnCursorLeft();
  void OnCursorRight();
  void ClearWorkCoord();
  void MeasureWorkCoord();
  virtual void ReplaceLastChar(wchar_t code);
  void PageUp();
  void PageDown();

  int m_nView = 0;
};
