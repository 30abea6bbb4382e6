// CVantorSet: the setting page (dialog 1006), a member of every Vantor panel. Three views that
// the SET key walks: the work coordinates G54..G59 (set by measuring with IN, cleared with
// DEL), the setting switches, and the parameter switch. Switches are shown only.
#pragma once

#include "CoordinateStatic.h"
#include "SetIndexStatic.h"
#include "VantorBaseStatic.h"
#include "VantorPageBase.h"

enum {
  IDC_SET_SWITCHES = 1098,
  IDC_SET_SWITCH_NAME = 1099,
  IDC_SET_SWITCH_VALUE = 1100,
  IDC_SET_PARAM_SWITCH = 1101,
  IDC_SET_WORK_TABLE = 1102,
};

// What the setting pages of every Vantor panel share. A coordinate value as the table shows it.
CString WorkCoordText(double value);
// The work-coordinate table's labels G54..G59 X and Z with zero values, the first label selected.
void LabelWorkCoordTable(CCoordinateStatic& table);
// Its twelve value cells from the controller (a table not yet built is left alone).
void FillWorkCoordValues(CCoordinateStatic& table);
// The parameter switch line "参数开关", "关", "开", the tick on "关".
void SetUpParamSwitch(CVantorBaseStatic& line);
// Right: the tick one cell on, up to "开".
void ParamSwitchRight(CVantorBaseStatic& line);

class CVantorSet : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorSet)
 public:
  CVantorSet();

  virtual void ReplaceLastChar(wchar_t code);

  void ShowPage();
  void NextView();
  void ShowView();
  void OnCursorDown();
  void OnCursorUp();
  void OnCursorLeft();
  void OnCursorRight();
  void PageUp();
  void PageDown();
  // DEL: G54..G59 of the selected block back to zero, X and Z.
  void ClearWorkCoord();
  // IN: the selected system's zero offset of the typed axis, so that the current position
  // measures as the typed value.
  void MeasureWorkCoord();
  // The twelve value cells from the controller.
  void RefreshWorkCoords();

#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  int m_nView = 3;
  CSetIndexStatic m_switches;
  CVantorBaseStatic m_switchName;
  CVantorBaseStatic m_switchValue;
  CVantorBaseStatic m_paramSwitch;
  CCoordinateStatic m_workTable;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  bool WorkView() const { return m_nView == 0 || m_nView == 3; }
  void EmptyInputLine();
  void ShowSwitchTexts();
};
