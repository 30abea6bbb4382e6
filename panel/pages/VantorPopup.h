// CVantorPopup: the prompt popup of the V70C and V70I panels (dialog 1014): a prompt (static
// 1054) and an input line (1052). Shell: keeps the prompt text; sizing, placing and the input
// line come with the popup page.
#pragma once

#include "afx.h"

class CVantorPopup : public CDialog {
  DECLARE_DYNAMIC(CVantorPopup)
 public:
  CVantorPopup();

  void ShowPrompt(const wchar_t* prompt, CWnd* anchor, bool withInput);
  CString GetInputText();
  CString GetPromptText();
  void SetPromptText(const wchar_t* text);

  CString m_strPrompt;
};
