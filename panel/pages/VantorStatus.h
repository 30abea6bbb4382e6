// CVantorStatus: the status line at the bottom of the screen (dialog 1012): mode text, tool and
// spindle on the V70B and V70C panels. CVantorStatusV50 (V50E: six mode cells, the current one
// highlighted) and CVantorStatusV70TI (V70I: one cell). Which cell each operation writes is the
// status model's table.
#pragma once

#include <map>
#include <string>

#include "SubPageModel.h"
#include "VantorSubPage.h"

enum { IDC_STATUS_STRIP = 1061 };

class CVantorStatus : public CVantorSubPage {
  DECLARE_DYNAMIC(CVantorStatus)
 public:
  CVantorStatus();

  virtual void SetCellText(const CString& text, const int& cell);
  virtual void SelectModeCell(const int& cell);
  virtual void SetToolText(const wchar_t* text);
  virtual void SetSpindleText(const wchar_t* text);
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  vantor::StatusModel m_model;
  CTitleStatic m_strip;

 protected:
  explicit CVantorStatus(vantor::PanelKind kind);
  BOOL OnInitDialog() override;
  void Apply(const std::vector<vantor::CellChange>& changes, const wchar_t* slot);
  std::map<std::wstring, std::wstring> m_slots;
};

class CVantorStatusV50 : public CVantorStatus {
  DECLARE_DYNAMIC(CVantorStatusV50)
 public:
  CVantorStatusV50();
};

class CVantorStatusV70TI : public CVantorStatus {
  DECLARE_DYNAMIC(CVantorStatusV70TI)
 public:
  CVantorStatusV70TI();
};
