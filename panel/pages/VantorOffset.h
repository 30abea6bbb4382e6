// CVantorOffset: the tool-offset page (dialog 1005). Shell with the operations the panel calls;
// the offset list and its editing come with the tool-offset page.
#pragma once

#include "VantorPageBase.h"

class CVantorOffset : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorOffset)
 public:
  CVantorOffset();

  void OnPageKeyAgain();
  virtual void UpdateTitle();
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
  virtual void OnCursorLeft();
  virtual void OnCursorRight();
  virtual void OnPageUp();
  virtual void OnPageDown();
  virtual void InputChar(wchar_t code);
  virtual void ReplaceLastChar(wchar_t code);
  virtual void OnInputKey();
  virtual bool AcceptsPopupInput();
  virtual void OnModeChanged();

  int m_nView = 0;

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};
