#include "VantorRuninfo.h"

#include <cmath>
#include <cwchar>

IMPLEMENT_DYNAMIC(CVantorRuninfo, CVantorSubPage)

namespace {
std::wstring Percent(float factor) {
  wchar_t buf[32];
  swprintf(buf, 32, L"%d%%", static_cast<int>(factor * 100.0f));
  return buf;
}
std::wstring Number(float value) {
  wchar_t buf[32];
  swprintf(buf, 32, L"%0.2f", static_cast<double>(value));
  return buf;
}
}  // namespace

CVantorRuninfo::CVantorRuninfo() : CVantorSubPage(IDD_PAGE_RUNINFO) {}
CVantorRuninfo::CVantorRuninfo(UINT nIDTemplate) : CVantorSubPage(nIDTemplate) {}

void CVantorRuninfo::SetFeedRate(const float& value) { m_cells[L"feed"] = Number(value); }
void CVantorRuninfo::SetActualFeedRate(const float& value) { m_cells[L"actfeed"] = Number(value); }
void CVantorRuninfo::SetSpindleSpeed(const wchar_t* text) { m_cells[L"spindle"] = text ? text : L""; }
void CVantorRuninfo::SetToolNumber(const wchar_t*) {}
void CVantorRuninfo::SetMCode(const wchar_t* text) { m_cells[L"mcode"] = text ? text : L""; }
void CVantorRuninfo::SetSpindleState(const void*) {}
void CVantorRuninfo::SetCoolantState(const void*) {}
void CVantorRuninfo::SetSpindleOverride(const float& value) { m_cells[L"spindleov"] = Percent(value); }
void CVantorRuninfo::SetFeedOverride(const float& value) { m_cells[L"feedov"] = Percent(value); }
void CVantorRuninfo::SetRapidOverride(const float& value) {
  m_cells[L"rapidov"] = std::fabs(value - 0.1f) < 0.0001f ? std::wstring(L"F0") : Percent(value);
}
void CVantorRuninfo::SetPartCount(const wchar_t* text) { m_cells[L"parts"] = text ? text : L""; }
void CVantorRuninfo::SetCycleTime(const wchar_t* text) { m_cells[L"cycletime"] = text ? text : L""; }

#ifdef LATHE_PANEL_TEST
void CVantorRuninfo::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  for (const auto& c : m_cells) out += c.first + L"\t" + c.second + L"\n";
}
#endif
