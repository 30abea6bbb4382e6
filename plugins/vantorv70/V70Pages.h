// The V70 panel's screen pages: modeless child dialogs placed on the emulated screen, each with a
// pointer back to the panel. Each keeps a record of what the panel handed it, in order.
#pragma once

#include <string>
#include <vector>

#include "afx.h"

// The screen's colours: its ground and the text on it, on every page.
namespace v70colour {
constexpr COLORREF kScreen = 0xC9A133;
constexpr COLORREF kText = 0xFAFAFA;
}  // namespace v70colour

class CVantorV70SYS;

enum V70PageTemplate {
  IDD_V70_POS = 1001,
  IDD_V70_PRG = 1002,
  IDD_V70_GRA = 1003,
  IDD_V70_PAR = 1004,
  IDD_V70_OFFSET = 1005,
  IDD_V70_SET = 1006,
  IDD_V70_INDEX = 1007,
};

class CVantorV70Page : public CDialog {
 public:
  explicit CVantorV70Page(UINT nIDTemplate) : CDialog(nIDTemplate), m_nTemplate(nIDTemplate) {}
  BOOL Create(CWnd* parent) { return CDialog::Create(m_nTemplate, parent); }
  // What tests read; the shipped plug-in keeps no record (it would grow for as long as it runs).
#ifdef LATHE_PANEL_TEST
  void Note(const std::wstring& what) { m_record.push_back(what); }
#else
  void Note(const std::wstring&) {}
#endif

  CVantorV70SYS* m_pPanel = nullptr;
  UINT m_nTemplate;
  std::vector<std::wstring> m_record;

 protected:
  // Pages are children of the panel: Enter and Esc must not end them.
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
