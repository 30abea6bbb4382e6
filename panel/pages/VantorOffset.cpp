#include "VantorOffset.h"

IMPLEMENT_DYNAMIC(CVantorOffset, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorOffset, CVantorPageBase)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CVantorOffset::CVantorOffset() : CVantorPageBase(IDD_PAGE_OFFSET) {}

void CVantorOffset::OnPageKeyAgain() {}
void CVantorOffset::UpdateTitle() {}
void CVantorOffset::UpdateSoftKeys() {}
void CVantorOffset::ShowView() {}
void CVantorOffset::OnSoftKeyF1() {}
void CVantorOffset::OnSoftKeyF2() {}
void CVantorOffset::OnSoftKeyF3() {}
void CVantorOffset::OnSoftKeyF4() {}
void CVantorOffset::OnSoftKeyF5() {}
void CVantorOffset::OnSoftKeyNext() {}
void CVantorOffset::OnSoftKeyPrev() {}
void CVantorOffset::OnCursorDown() {}
void CVantorOffset::OnCursorUp() {}
void CVantorOffset::OnCursorLeft() {}
void CVantorOffset::OnCursorRight() {}
void CVantorOffset::OnPageUp() {}
void CVantorOffset::OnPageDown() {}
void CVantorOffset::InputChar(wchar_t) {}
void CVantorOffset::ReplaceLastChar(wchar_t) {}
void CVantorOffset::OnInputKey() {}
bool CVantorOffset::AcceptsPopupInput() { return false; }
void CVantorOffset::OnModeChanged() {}

HBRUSH CVantorOffset::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}
