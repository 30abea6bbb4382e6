// CVantorOffsetV70C: the offset page of the V70C panel (dialog 1005, base of the V70I page). The
// tool-offset list of the V70B page one column further right, plus a work-coordinate view (EXT
// and G54..G59 in a 19-row table with an in-place editor), two soft-key levels (views; measure,
// incremental, clear all, machine position) and input through the panel's prompt popup: an axis
// letter opens a prompt, the value is typed into it and IN applies it.
//
// The panel sets m_pOwner and the header flag before it creates the page.
#pragma once

#include <array>
#include <map>
#include <utility>

#include "CtrlListTable.h"
#include "VantorOffset.h"

enum { IDC_OFFSET_WORKLIST = 1070 };

class CVantorOffsetV70C : public CVantorOffset {
  DECLARE_DYNAMIC(CVantorOffsetV70C)
 public:
  enum View { kToolView = 0, kWorkView = 2 };
  // What the open prompt asks for.
  enum InputKind {
    kNoKind = -1,
    kMeasure = 0,         // measured value ("测量输入"; X, Y, Z in the work view)
    kIncremental = 1,     // added value ("+输入"; U, V, W in the work view)
    kRecorded = 2,        // against a recorded machine coordinate (V70I)
    kAbsoluteLetter = 3,  // X, Z in the tool view
    kIncrementalLetter = 4,  // U, W in the tool view
  };

  CVantorOffsetV70C();

  void LayoutOffsetList(int& reserved, int& top, int& width, int& height) override;
  void LayoutWorkList(int& reserved, int& top, int& width, int& height) override;
  void FillOffsetList() override;
  void OnRowChanged() override;
  void OnInputKey() override;
  void OnPageKeyAgain() override;
  void OnSoftKeyF1() override;
  void OnSoftKeyF2() override;
  void OnSoftKeyF3() override;
  void OnSoftKeyF4() override;
  void OnSoftKeyF5() override;
  void OnCursorRight() override;
  void OnCursorLeft() override;
  void OnCursorUp() override;
  void OnCursorDown() override;
  void OnSoftKeyPrev() override;
  void OnPageUp() override;
  void OnPageDown() override;
  void UpdateTitle() override;
  void UpdateSoftKeys() override;
  void ShowView() override;
  void InputChar(wchar_t code) override;
  void ReplaceLastChar(wchar_t code) override;
  bool AcceptsPopupInput() override;
  void OnModeChanged() override;
  void RefreshWorkCoords() override;
  virtual void FillWorkList();

  // Work view: the prompt's value for the current cell's system, measured or set/added.
  void ApplyWorkCoordInput(bool measure, bool incremental);
  // Work view without a prompt kind: the in-place editor's value set on the current cell.
  void InputWorkCoordFromEditor();
  // Every axis of every work system to 0, the list rebuilt, the cursor on EXT X.
  void ClearAllWorkCoords();
  // The current cell's system measured at the machine position (0) on each axis.
  void TakeMachinePosition();
  // The system and axis of the work list's current cell; false on no value cell.
  bool FindWorkCoordCell(int* system, int* axis);

#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  CCtrlListTable m_workList;
  int m_nInputKind = kNoKind;
  bool m_bXRecorded = false;
  bool m_bZRecorded = false;
  double m_dRecordedX = 0.0;
  double m_dRecordedZ = 0.0;
  // Work system -> the (row, column) cells of its X, Y and Z values.
  std::map<int, std::array<std::pair<int, int>, 3>> WorkCoordCellMap;
  int m_nView = kToolView;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Current row of the tool list (0 when there is none).
  int ToolRow() const;
  void OpenPrompt(int kind, const wchar_t* prompt);
  void ClosePopup();
  CString PopupInput() const;
  CString PopupPrompt() const;
  bool PopupOpen() const;
  void ToolInput();
  void ShowWorkValue(int row, int column, double value, bool moveCursor);
  void SetWorkCursor(int row, int column);
  void RefreshView();
};
