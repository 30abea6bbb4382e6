// CVantorPos: the position page (dialog 1001). Shell: keeps the view number and the texts it is
// given, and passes rates and overrides on to the panel's run-information page; the tables and
// views come with the position page.
#pragma once

#include <map>

#include "VantorPageBase.h"

class CVantorPos : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorPos)
 public:
  CVantorPos();

  void LayOut(CWnd* pInsertAfter, int x, int y, int width, int height, UINT nFlags);
  void SetAbsoluteCoord(const int& axis, const wchar_t* text);
  void SetRelativeCoord(const int& axis, const wchar_t* text);
  void SetMachineCoord(const int& axis, const wchar_t* text);
  void SetDistanceToGo(const int& axis, const wchar_t* text);
  virtual void SetFeedRate(const float& value);
  virtual void SetActualFeedRate(const float& value);
  virtual void SetSpindleOverride(const float& value);
  virtual void SetFeedOverride(const float& value);
  virtual void SetRapidOverride(const float& value);
  void SetPartCount(const wchar_t* text);
  void SetCycleTime(const wchar_t* text);
  void SetBlockNumberText(const wchar_t* text);
  virtual void ReloadEditor(const void* programText);
  virtual void OnRunLine(const int& line);
  void OnPageKeyAgain();
  void UpdateTitle();
  void UpdateSoftKeys();
  void ShowView();
  virtual void OnSoftKeyF1();
  virtual void OnSoftKeyF2();
  virtual void OnSoftKeyF3();
  virtual void OnSoftKeyF4();
  virtual void OnSoftKeyF5();
  virtual void OnSoftKeyNext();
  virtual void OnSoftKeyPrev();
  virtual void OnCursorDown();
  virtual void OnCursorUp();
  virtual void InputChar(wchar_t code);
  virtual void OnInputKey();
  virtual bool AcceptsPopupInput();
  virtual void OnModeChanged();
  virtual void OnAutoMode();
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  // 0, 1 or 2; selects the controller's display mode at power on.
  int m_nView = 0;
  // "abs0", "rel1", "mach2", "dist0", "block" -> text as given.
  std::map<std::wstring, std::wstring> m_texts;

  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 protected:
  DECLARE_MESSAGE_MAP()
};
