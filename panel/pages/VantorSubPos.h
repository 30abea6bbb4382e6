// CVantorSubPos: the small position pane (dialog 1009): absolute and relative coordinates.
// Shell: keeps the texts it is given; its tables come with the position pages.
#pragma once

#include "VantorSubPage.h"

class CVantorSubPos : public CVantorSubPage {
  DECLARE_DYNAMIC(CVantorSubPos)
 public:
  CVantorSubPos();

  void LayOut(int x, int y, int width, int height);
  void SetAbsoluteCoord(const int& axis, const wchar_t* text);
  void SetRelativeCoord(const int& axis, const wchar_t* text);
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  CString m_absolute[4];
  CString m_relative[4];
};
