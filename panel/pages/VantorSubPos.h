// CVantorSubPos: the small position pane (dialog 1009): an absolute and a relative coordinate
// table, stacked (layout 0, the panel's pane beside the tool-offset page) or side by side
// (layout 1, inside the program pages). The freeze flag keeps what another page wrote into the
// tables against position notices.
#pragma once

#include <string>

#include "SubPageModel.h"
#include "VantorSubPage.h"

enum { IDC_SUBPOS_ABSOLUTE = 1076, IDC_SUBPOS_RELATIVE = 1077 };

class CVantorSubPos : public CVantorSubPage {
  DECLARE_DYNAMIC(CVantorSubPos)
 public:
  CVantorSubPos();

  virtual void SetAbsoluteCoord(const int& axis, const wchar_t* text);
  virtual void SetMachineCoord(const int& axis, const wchar_t* text);
  virtual void SetRelativeCoord(const int& axis, const wchar_t* text);
  virtual void SetDistanceToGo(const int& axis, const wchar_t* text);
  // Sizes the two tables for width x height and places the pane (hidden) at x, y.
  void LayOut(int x, int y, int width, int height);
  // Any cell of the absolute table, frozen or not.
  void SetAbsoluteCell(int row, int column, const wchar_t* text);
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  bool m_bFreeze = false;
  int m_nLayout = 0;
  CKovCoordinateStatic m_absTable;
  CKovCoordinateStatic m_relTable;

 private:
  void Coord(bool relative, const int& axis, const wchar_t* text);
};
