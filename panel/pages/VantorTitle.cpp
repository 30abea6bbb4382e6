#include "VantorTitle.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CVantorTitle, CVantorSubPage)

CVantorTitle::CVantorTitle() : CVantorSubPage(IDD_PAGE_TITLE) {}

void CVantorTitle::SetToolText(const wchar_t*) {}
void CVantorTitle::SetSpindleText(const wchar_t*) {}
void CVantorTitle::SetBlockNumber(const int& number) {
  wchar_t buf[32];
  swprintf(buf, 32, L"N%05d", number);
  m_strBlock = buf;
}
void CVantorTitle::SetRunState(const int&) {}
void CVantorTitle::SetAlarmState(const unsigned*, const uint8_t*) {}
void CVantorTitle::SetPageTitle(const wchar_t* text) { m_strPageTitle = text ? text : L""; }
void CVantorTitle::SetMode(const int&) {}

#ifdef LATHE_PANEL_TEST
void CVantorTitle::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  out += std::wstring(L"title\t") + m_strPageTitle.GetString() + L"\n";
  out += std::wstring(L"block\t") + m_strBlock.GetString() + L"\n";
}
#endif
