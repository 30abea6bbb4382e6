#include "VantorPopup.h"

#include "VantorPageBase.h"

IMPLEMENT_DYNAMIC(CVantorPopup, CDialog)

CVantorPopup::CVantorPopup() : CDialog(IDD_PAGE_POPUP) {}

void CVantorPopup::ShowPrompt(const wchar_t* prompt, CWnd*, bool) { SetPromptText(prompt); }
CString CVantorPopup::GetInputText() { return CString(); }
CString CVantorPopup::GetPromptText() { return m_strPrompt; }
void CVantorPopup::SetPromptText(const wchar_t* text) {
  m_strPrompt = text ? text : L"";
  if (GetSafeHwnd()) SetDlgItemText(1054, m_strPrompt);
}
