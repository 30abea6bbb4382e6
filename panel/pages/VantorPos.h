// CVantorPos: the position page (dialog 1001) of the V70B and V50E panels, and the base of the
// V70C and V70I position pages, which rely on the order of its virtual operations. Three views:
// absolute or relative coordinates alone in the single table (large LCD font, program and block
// number above them), or relative, absolute, machine coordinates and distance to go together in
// the combined table. In the relative view U, V or W then CAN clears that relative axis. Rates,
// overrides, part count and cycle time go on to the run-information page.
#pragma once

#include <map>

#include "KovCoordinateStatic.h"
#include "VantorPageBase.h"

class CVantorPrg;

enum { IDC_POS_SINGLE = 1052, IDC_POS_COMBINED = 1063 };
enum { POS_VIEW_ABSOLUTE = 0, POS_VIEW_RELATIVE = 1, POS_VIEW_COMBINED = 2, POS_VIEW_COORD_PROGRAM = 3 };

class CVantorPos : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorPos)
 public:
  CVantorPos();

  virtual void SetFeedRate(const float& value);
  virtual void SetActualFeedRate(const float& value);
  virtual void SetSpindleOverride(const float& value);
  virtual void SetFeedOverride(const float& value);
  virtual void SetRapidOverride(const float& value);
  virtual void SetPartCount(const wchar_t* text);
  virtual void SetCycleTime(const wchar_t* text);
  virtual void SetAbsoluteCoord(const int& axis, const wchar_t* text);
  virtual void SetMachineCoord(const int& axis, const wchar_t* text);
  virtual void SetRelativeCoord(const int& axis, const wchar_t* text);
  virtual void SetDistanceToGo(const int& axis, const wchar_t* text);
  virtual void ReloadEditor(const void* programText);
  virtual void OnRunLine(const int& line);
  virtual void LayOut(CWnd* pInsertAfter, int x, int y, int width, int height, UINT nFlags);
  virtual void OnPageKeyAgain();
  virtual void OnSoftKeyF1();
  virtual void OnSoftKeyF2();
  virtual void OnSoftKeyF3();
  virtual void OnSoftKeyF4();
  virtual void OnSoftKeyF5();
  virtual void OnSoftKeyNext();
  virtual void OnSoftKeyPrev();
  virtual void OnCursorDown();
  virtual void OnCursorUp();
  virtual void ShowView();
  virtual void UpdateTitle();
  virtual void OnModeChanged();
  virtual void UpdateSoftKeys();
  virtual void InputChar(wchar_t code);
  virtual void OnInputKey();
  virtual void OnAutoMode();
  virtual bool AcceptsPopupInput();
  // The program view this page embeds (the V70C pages' coordinates-and-program view), or null.
  virtual CVantorPrg* ProgramPane();

  void SetProgramNameText(const wchar_t* text);
  void SetBlockNumberText(const wchar_t* text);

#ifdef LATHE_PANEL_TEST
  // The view, the texts each setter was last given, the tables' visibility and cells.
  void DescribeForTest(std::wstring& out) override;
#endif

  CKovCoordinateStatic m_combined;
  CKovCoordinateStatic m_single;
  int m_nView = POS_VIEW_ABSOLUTE;
  // The row of the single table last set blinking by U, V or W (1..3), 0 before any.
  int m_nClearRow = 0;
  // "abs0", "rel1", "mach2", "dist0", "block" -> the text last given.
  std::map<std::wstring, std::wstring> m_texts;
  // The feed label of the current mode, for the run-information page.
  std::wstring m_strFeedLabel;

  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

  void SetCell(CKovCoordinateStatic& table, int row, int col, const wchar_t* text);
  void SelectView(int view, int displayMode);
};
