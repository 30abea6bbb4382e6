// CVantorPopup: the prompt popup of the V70C and V70I panels (dialog 1014): a prompt (static
// 1054) and, when input is wanted, the input line (1052) beside the prompt's last line. The panel
// owns one object; its window exists only while the popup is open and sits directly above the
// anchor (the status line), as wide as it. Enter and Escape neither close nor change it: the
// panel's keys do.
#pragma once

#include <string>

#include "CtrlEdit.h"
#include "afx.h"

class CVantorPopup : public CDialog {
  DECLARE_DYNAMIC(CVantorPopup)
 public:
  CVantorPopup();
  ~CVantorPopup() override;

  // Sizes the popup to the prompt's lines (at least one) and places it directly above `anchor`.
  void ShowPrompt(const wchar_t* prompt, CWnd* anchor, bool withInput);
  CString GetInputText();
  CString GetPromptText();
  // Replaces the prompt and refits prompt and input line; the popup keeps its size and place.
  // An empty text clears the prompt.
  void SetPromptText(const wchar_t* text);

  bool m_bWithInput = false;
  CStatic m_prompt;
  CCtrlEdit m_input;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  int LineHeight();
  int LineWidth(const std::wstring& line);
  // Prompt at (0, 0) and the input line beside the prompt's last line, `height` high in a popup
  // `width` wide.
  void FitControls(const std::wstring& prompt, int width, int height);

  CBrush m_brush;
};
