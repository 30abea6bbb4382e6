#include "VantorSubPos.h"

IMPLEMENT_DYNAMIC(CVantorSubPos, CVantorSubPage)

CVantorSubPos::CVantorSubPos() : CVantorSubPage(IDD_PAGE_SUBPOS) {}

void CVantorSubPos::LayOut(int x, int y, int width, int height) {
  PlacePage(nullptr, x, y, width, height, SWP_HIDEWINDOW);
}

void CVantorSubPos::SetAbsoluteCoord(const int& axis, const wchar_t* text) {
  if (axis >= 0 && axis < 4) m_absolute[axis] = text ? text : L"";
}

void CVantorSubPos::SetRelativeCoord(const int& axis, const wchar_t* text) {
  if (axis >= 0 && axis < 4) m_relative[axis] = text ? text : L"";
}

#ifdef LATHE_PANEL_TEST
void CVantorSubPos::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  for (int a = 0; a < 4; ++a) {
    out += L"abs" + std::to_wstring(a) + L"\t" + m_absolute[a].GetString() + L"\n";
    out += L"rel" + std::to_wstring(a) + L"\t" + m_relative[a].GetString() + L"\n";
  }
}
#endif
