// CVantorRuninfo: the run-information column (dialog 1008): modal G, M, S and F codes, feed
// rates, overrides, part count and cutting time. The panel and the position page push every
// value in; the page formats and shows it. Variants: CVantorRuninfoV70C (V70C and V70I panels:
// headed tables and a feed box with units) and CVantorRuninfoV50 (V50E panel, dialog 1010: one
// eight-row table). Which cell each operation writes is the run-information model's table.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "SubPageModel.h"
#include "VantorSubPage.h"

enum { IDC_RUNINFO_MODAL = 1322, IDC_RUNINFO_VALUE = 1054, IDC_RUNINFO_V50 = 1330, IDC_RUNINFO_FEEDBOX = 9000 };

class CVantorRuninfo : public CVantorSubPage {
  DECLARE_DYNAMIC(CVantorRuninfo)
 public:
  CVantorRuninfo();

  virtual void SetFeedRate(const float& value);
  virtual void SetActualFeedRate(const float& value);
  // Factors (1.0 = 100 %) shown as "%d%%"; rapid 0.1 is "F0".
  virtual void SetSpindleOverride(const float& value);
  virtual void SetFeedOverride(const float& value);
  virtual void SetRapidOverride(const float& value);
  virtual void SetPartCount(const wchar_t* text);
  virtual void SetCycleTime(const wchar_t* text);
  virtual void SetFeedLabel(const wchar_t* text);
  virtual void SetMCode(const wchar_t* text);
  virtual void SetSpindleSpeed(const wchar_t* text);
  virtual void SetToolNumber(const wchar_t* text);
  // 0 stop, 1 clockwise, 2 counter-clockwise.
  virtual void SetSpindleState(const uint8_t& state);
  // The M code: 8 coolant on, 9 off.
  virtual void SetCoolantState(const uint8_t& mcode);
  // The core's modal-codes notice: the modal table's G codes, F and M follow the core.
  virtual void SetModalCodes(const wchar_t* text);
  // The panel's pointer forms (null does nothing).
  void SetSpindleState(const uint8_t* state) {
    if (state) SetSpindleState(*state);
  }
  void SetCoolantState(const int* mcode) {
    if (mcode) SetCoolantState(static_cast<uint8_t>(*mcode & 0xFF));
  }
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  vantor::RuninfoModel m_model;
  CKovCoordinateStatic m_modalTable;
  CKovCoordinateStatic m_valueTable;
  CKovCoordinateStatic m_feedBox;
  CKovCoordinateStatic m_v50Table;

 protected:
  CVantorRuninfo(UINT nIDTemplate, vantor::PanelKind kind);
  BOOL OnInitDialog() override;
  void Apply(const std::vector<vantor::CellChange>& changes, const wchar_t* slot);
  void ShowModalText();
  CKovCoordinateStatic* Table(int table);
  // Last text each operation showed, for the inspection export.
  std::map<std::wstring, std::wstring> m_slots;
};

class CVantorRuninfoV70C : public CVantorRuninfo {
  DECLARE_DYNAMIC(CVantorRuninfoV70C)
 public:
  CVantorRuninfoV70C();
};

class CVantorRuninfoV50 : public CVantorRuninfo {
  DECLARE_DYNAMIC(CVantorRuninfoV50)
 public:
  CVantorRuninfoV50();
};
