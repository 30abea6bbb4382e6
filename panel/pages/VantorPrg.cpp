#include "VantorPrg.h"

#include <cwchar>

#include "PageStyle.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorPrg, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorPrg, CVantorPageBase)
ON_WM_CTLCOLOR()
ON_WM_SIZE()
END_MESSAGE_MAP()

CVantorPrg::CVantorPrg() : CVantorPageBase(IDD_PAGE_PRG) {}

CVantorPrg::~CVantorPrg() = default;

void CVantorPrg::SetUpEditor(CCtrlPrgEdit& editor, UINT id) {
  if (!editor.SubclassDlgItem(id, this)) return;
  editor.m_crBk = PageColors[0];
  editor.m_crText = PageColors[3];
  editor.m_crCaret = PageColors[4];
  editor.m_crBand = RGB(81, 187, 251);
  editor.m_crBandText = RGB(255, 255, 255);
}

BOOL CVantorPrg::OnInitDialog() {
  CVantorPageBase::OnInitDialog();
  SetUpEditor(m_editor, IDC_PRG_EDITOR);
  SetUpEditor(m_mdiEditor, IDC_PRG_MDI);
  CRect rc;
  GetClientRect(&rc);
  OnSize(SIZE_RESTORED, rc.Width(), rc.Height());
  if (m_mdiEditor.GetSafeHwnd()) m_mdiEditor.ShowWindow(SW_HIDE);
  return TRUE;
}

void CVantorPrg::OnSize(UINT, int cx, int cy) {
  const int top = m_bHeader ? PageLayout.nLineHeight : 0;
  for (CCtrlPrgEdit* e : {&m_editor, &m_mdiEditor}) {
    if (!e->GetSafeHwnd()) continue;
    e->MoveWindow(0, top, cx, cy > top ? cy - top : 0);
    e->UpdateLayout();
    e->ResetView();
  }
}

HBRUSH CVantorPrg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CVantorPrg::ReloadEditor(const std::vector<std::wstring>* lines) {
  if (!lines || !m_editor.GetSafeHwnd()) return;
  m_editor.ResetView();
  m_editor.SetLines(*lines);
}

void CVantorPrg::OnBufferReset() {
  const int one = 1;
  conBufferReset(&one);
  if (m_mdiEditor.GetSafeHwnd()) m_mdiEditor.Invalidate();
}

void CVantorPrg::GetProgramText(std::wstring& text) { text = m_editor.GetSafeHwnd() ? m_editor.GetText() : L""; }
void CVantorPrg::GetMdiText(std::wstring& text) { text = m_mdiEditor.GetSafeHwnd() ? m_mdiEditor.GetText() : L""; }
void CVantorPrg::GetProgramName(std::wstring& name) { name = m_strProgramName; }

void CVantorPrg::SetCurrentProgram(int number) {
  if (number < 1 || number > 9999) {
    m_nProgramNumber = 0;
    m_strProgramName.clear();
    return;
  }
  wchar_t buf[16];
  swprintf(buf, 16, L"O%04d", number);
  m_nProgramNumber = number;
  m_strProgramName = buf;
}

void CVantorPrg::InputChar(wchar_t code) {
  if (m_editor.GetSafeHwnd()) m_editor.InputKey(code);
}
void CVantorPrg::OnRunLine(int) {}
void CVantorPrg::SetAbsoluteCoord(const int&, const wchar_t*) {}
void CVantorPrg::SetRelativeCoord(const int&, const wchar_t*) {}
void CVantorPrg::ReopenLastProgram() {}
void CVantorPrg::OnPageKeyAgain() {}
void CVantorPrg::UpdateTitle() {}
void CVantorPrg::UpdateSoftKeys() {}
void CVantorPrg::ShowView() {}
void CVantorPrg::OnSoftKeyF1() {}
void CVantorPrg::OnSoftKeyF2() {}
void CVantorPrg::OnSoftKeyF3() {}
void CVantorPrg::OnSoftKeyF4() {}
void CVantorPrg::OnSoftKeyF5() {}
void CVantorPrg::OnSoftKeyPrev() {}
void CVantorPrg::OnSoftKeyReturn() {}
void CVantorPrg::OnCursorDown() {}
void CVantorPrg::OnCursorUp() {}
void CVantorPrg::OnCursorLeft() {}
void CVantorPrg::OnCursorRight() {}
void CVantorPrg::OnPageUp() {}
void CVantorPrg::OnPageDown() {}
void CVantorPrg::ReplaceLastChar(wchar_t code) {
  if (m_editor.GetSafeHwnd()) m_editor.ReplaceLastChar(code);
}
void CVantorPrg::OnInputKey() {}
void CVantorPrg::OnInsertKey() {}
bool CVantorPrg::AcceptsPopupInput() { return false; }
void CVantorPrg::OnModeChanged() {}
void CVantorPrg::OnAutoMode() {}

#ifdef LATHE_PANEL_TEST
void CVantorPrg::DescribeForTest(std::wstring& out) {
  out += L"view=" + std::to_wstring(m_nView) + L"\n";
  out += L"name\t" + m_strProgramName + L"\n";
  std::wstring text;
  GetProgramText(text);
  for (wchar_t& ch : text)
    if (ch == L'\n') ch = L'|';
  out += L"text\t" + text + L"\n";
}
#endif
