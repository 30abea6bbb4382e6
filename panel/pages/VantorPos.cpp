#include "VantorPos.h"

#include "VantorRuninfo.h"
#include "VantorV70BSys.h"

IMPLEMENT_DYNAMIC(CVantorPos, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorPos, CVantorPageBase)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {
std::wstring Key(const wchar_t* kind, int axis) { return kind + std::to_wstring(axis); }
}  // namespace

CVantorPos::CVantorPos() : CVantorPageBase(IDD_PAGE_POS) {}

void CVantorPos::LayOut(CWnd* pInsertAfter, int x, int y, int width, int height, UINT nFlags) {
  PlacePage(pInsertAfter, x, y, width, height, nFlags);
}

void CVantorPos::SetAbsoluteCoord(const int& axis, const wchar_t* text) { m_texts[Key(L"abs", axis)] = text ? text : L""; }
void CVantorPos::SetRelativeCoord(const int& axis, const wchar_t* text) { m_texts[Key(L"rel", axis)] = text ? text : L""; }
void CVantorPos::SetMachineCoord(const int& axis, const wchar_t* text) { m_texts[Key(L"mach", axis)] = text ? text : L""; }
void CVantorPos::SetDistanceToGo(const int& axis, const wchar_t* text) { m_texts[Key(L"dist", axis)] = text ? text : L""; }

// Rates and overrides are shown by the run-information page.
void CVantorPos::SetFeedRate(const float& value) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetFeedRate(value);
}
void CVantorPos::SetActualFeedRate(const float& value) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetActualFeedRate(value);
}
void CVantorPos::SetSpindleOverride(const float& value) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetSpindleOverride(value);
}
void CVantorPos::SetFeedOverride(const float& value) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetFeedOverride(value);
}
void CVantorPos::SetRapidOverride(const float& value) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetRapidOverride(value);
}
void CVantorPos::SetPartCount(const wchar_t* text) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetPartCount(text);
}
void CVantorPos::SetCycleTime(const wchar_t* text) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetCycleTime(text);
}
void CVantorPos::SetBlockNumberText(const wchar_t* text) { m_texts[L"block"] = text ? text : L""; }

void CVantorPos::ReloadEditor(const void*) {}
void CVantorPos::OnRunLine(const int&) {}
void CVantorPos::OnPageKeyAgain() { m_nView = (m_nView + 1) % 3; }
void CVantorPos::UpdateTitle() {}
void CVantorPos::UpdateSoftKeys() {}
void CVantorPos::ShowView() {}
void CVantorPos::OnSoftKeyF1() {}
void CVantorPos::OnSoftKeyF2() {}
void CVantorPos::OnSoftKeyF3() {}
void CVantorPos::OnSoftKeyF4() {}
void CVantorPos::OnSoftKeyF5() {}
void CVantorPos::OnSoftKeyNext() {}
void CVantorPos::OnSoftKeyPrev() {}
void CVantorPos::OnCursorDown() {}
void CVantorPos::OnCursorUp() {}
void CVantorPos::InputChar(wchar_t) {}
void CVantorPos::OnInputKey() {}
bool CVantorPos::AcceptsPopupInput() { return false; }
void CVantorPos::OnModeChanged() {}
void CVantorPos::OnAutoMode() {}

HBRUSH CVantorPos::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

#ifdef LATHE_PANEL_TEST
void CVantorPos::DescribeForTest(std::wstring& out) {
  out += L"view=" + std::to_wstring(m_nView) + L"\n";
  for (const auto& t : m_texts) out += t.first + L"\t" + t.second + L"\n";
}
#endif
