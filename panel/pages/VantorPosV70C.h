// CVantorPosV70C: the position page of the V70C panel (dialog 1001), the base of the V70I one.
// The position page's three views with soft-key captions and a header bar, and a fourth view,
// coordinates and program: a three-group coordinate pane above a program pane that follows the
// running program. A second soft-key level of the relative and combined views clears axes.
#pragma once

#include "VantorPos.h"
#include "VantorPrgV70C.h"
#include "VantorSubPage.h"

// Relative, absolute and machine coordinates side by side (dialog 1009, table 1076).
class CVantorSubPosV70C : public CVantorSubPage {
  DECLARE_DYNAMIC(CVantorSubPosV70C)
 public:
  CVantorSubPosV70C();

  virtual void SetAbsoluteCoord(const int& axis, const wchar_t* text);
  virtual void SetMachineCoord(const int& axis, const wchar_t* text);
  virtual void SetRelativeCoord(const int& axis, const wchar_t* text);
  virtual void SetDistanceToGo(const int& axis, const wchar_t* text);
  // The table over width x height, the pane (hidden) at (0, y).
  void LayOut(int y, int width, int height);
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  CKovCoordinateStatic m_table;

 private:
  void SetValue(int column, const int& axis, const wchar_t* text);
};

class CVantorPosV70C : public CVantorPos {
  DECLARE_DYNAMIC(CVantorPosV70C)
 public:
  CVantorPosV70C();

  void SetAbsoluteCoord(const int& axis, const wchar_t* text) override;
  void SetMachineCoord(const int& axis, const wchar_t* text) override;
  void SetRelativeCoord(const int& axis, const wchar_t* text) override;
  void ReloadEditor(const void* programText) override;
  void OnRunLine(const int& line) override;
  void OnPageKeyAgain() override;
  void OnSoftKeyF1() override;
  void OnSoftKeyF2() override;
  void OnSoftKeyF3() override;
  void OnSoftKeyF4() override;
  void OnSoftKeyF5() override;
  void OnSoftKeyNext() override;
  void OnSoftKeyPrev() override;
  void OnCursorDown() override;
  void OnCursorUp() override;
  void ShowView() override;
  void UpdateTitle() override;
  void OnModeChanged() override;
  void UpdateSoftKeys() override;
  void InputChar(wchar_t code) override;
  void OnInputKey() override;
  void OnAutoMode() override;
  bool AcceptsPopupInput() override;
  CVantorPrg* ProgramPane() override;
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  CVantorSubPosV70C m_coordPane;
  CVantorPrgV70C m_prgPane;

 protected:
  BOOL OnInitDialog() override;
  // A view switch ends with the title, the view, the captions and the popup closed.
  void AfterSwitch(bool closePopup);
  void SetAxisLabels(bool relative);
  void ClearRelativeAxis(uint8_t axis);
};
