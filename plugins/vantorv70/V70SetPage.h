// The V70 panel's setting page: the setting switches, the parameter switch and the work
// coordinates G54..G59, one view at a time, chosen with the soft keys 设置1..设置3 and walked with
// SET. In the work-coordinate view IN measures the selected system's zero offset from the input
// line ("数字Z -5": the current Z reads -5 in that system). Switches are shown only.
#pragma once

#include <string>

#include "DialogFontScaler.h"
#include "SetIndexStatic.h"
#include "V70Pages.h"
#include "V70Widgets.h"
#include "VantorBaseStatic.h"

enum V70SetView { SET_VIEW_LEFT = 0, SET_VIEW_SWITCHES = 1, SET_VIEW_PARAMETER = 2, SET_VIEW_WORK = 3 };

class CVantorV70Set : public CVantorV70Page {
 public:
  CVantorV70Set() : CVantorV70Page(IDD_V70_SET) {}

  void ShowSwitchView();
  void ShowParameterSwitchView();
  void ShowWorkCoordView();
  // SET: switches, parameter switch, work coordinates, switches ...
  void NextView();
  void OnCursorDown();
  void OnCursorUp();
  void OnCursorLeft();
  void OnCursorRight();
  void PageUp();
  void PageDown();
  // IN in digit mode, in the work-coordinate view.
  void MeasureWorkCoord();
  // The twelve value cells from the core (its notice that work coordinates changed).
  void RefreshWorkCoords();
  // The input line holds a letter and takes digits ("数字...").
  bool IsDigitInput() const;
  // One typed character: letters, '#' and '/' while no letter is taken, digits, '-' and '.'
  // after it; anything else is dropped.
  void InputChar(wchar_t c);

  int m_nView = SET_VIEW_WORK;
  CSetIndexStatic m_switches;
  CVantorBaseStatic m_switchName;
  CVantorBaseStatic m_switchValue;
  CVantorBaseStatic m_paramSwitch;
  CV70CoordinateStatic m_workTable;
  CDialogFontScaler m_scaler;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  void ShowControls(bool switches, bool parameter, bool work);
  void SetSoftKeys(int highlighted);
  void ShowSwitchTexts();
};
