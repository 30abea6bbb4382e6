#include "VantorStatus.h"

IMPLEMENT_DYNAMIC(CVantorStatus, CVantorSubPage)

CVantorStatus::CVantorStatus() : CVantorSubPage(IDD_PAGE_STATUS) {}

void CVantorStatus::SetToolText(const wchar_t* text) { m_strTool = text ? text : L""; }
void CVantorStatus::SetSpindleText(const wchar_t* text) { m_strSpindle = text ? text : L""; }
void CVantorStatus::SetCellText(const CString& text, const int& cell) { m_cellTexts[cell] = text; }
void CVantorStatus::SelectModeCell(const int&) {}

#ifdef LATHE_PANEL_TEST
void CVantorStatus::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  out += std::wstring(L"tool\t") + m_strTool.GetString() + L"\n";
  out += std::wstring(L"spindle\t") + m_strSpindle.GetString() + L"\n";
  for (const auto& c : m_cellTexts)
    out += L"0," + std::to_wstring(c.first) + L"\t" + c.second.GetString() + L"\n";
}
#endif
