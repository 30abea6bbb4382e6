/*
 * Shows a status strip whose cells, colours and rules come from a model built for one kind of
 * panel. Most setters ask the model for a list of cell changes, and Apply writes these to the
 * strip and records the text under a slot name. The derived classes differ only in the panel kind
 * they hand to the constructor.
 */
#include "VantorStatus.h"

#include "VantorLook.h"

using vantor::CellChange;
using vantor::PanelKind;

IMPLEMENT_DYNAMIC(CVantorStatus, CVantorSubPage)
IMPLEMENT_DYNAMIC(CVantorStatusV50, CVantorStatus)
IMPLEMENT_DYNAMIC(CVantorStatusV70TI, CVantorStatus)

CVantorStatus::CVantorStatus() : CVantorStatus(PanelKind::V70B) {}
CVantorStatus::CVantorStatus(PanelKind kind) : CVantorSubPage(IDD_PAGE_STATUS), m_model(kind) {}
CVantorStatusV50::CVantorStatusV50() : CVantorStatus(PanelKind::V50E) {}
CVantorStatusV70TI::CVantorStatusV70TI() : CVantorStatus(PanelKind::V70TI) {}

BOOL CVantorStatus::OnInitDialog() {
  CVantorSubPage::OnInitDialog();
  const RECT place = {0, 0, PageLayout.nScreenWidth, PageLayout.nLineHeight};
  BindStrip(m_strip, IDC_STATUS_STRIP, place, m_pTableFont, ColorOf(m_model.StripBack()), ColorOf(m_model.StripText()),
            m_model.Cells());
  return TRUE;
}

void CVantorStatus::Apply(const std::vector<CellChange>& changes, const wchar_t* slot) {
  for (const CellChange& c : changes) {
    ApplyChange(m_strip, c);
    // One slot keeps one text, so with several changes in a list the last one remains.
    m_slots[slot] = c.text;
  }
}

void CVantorStatus::SetCellText(const CString& text, const int& cell) {
  // When the model refuses free text, neither the strip nor the recorded slots change.
  if (!m_model.TakesCellText()) return;
  m_strip.SetCellText(cell, text);
  m_slots[L"cell" + std::to_wstring(cell)] = text.GetString();
}

void CVantorStatus::SelectModeCell(const int& cell) {
  std::vector<CellChange> changes;
  // A cell the model rejects raises an MFC exception before Apply runs, so the strip keeps its
  // state.
  if (!m_model.SelectModeCell(cell, changes)) AfxThrowInvalidArgException();
  Apply(changes, L"modecell");
}

void CVantorStatus::SetToolText(const wchar_t* text) { Apply(m_model.ToolText(text ? text : L""), L"tool"); }
void CVantorStatus::SetSpindleText(const wchar_t* text) { Apply(m_model.SpindleText(text ? text : L""), L"spindle"); }

#ifdef LATHE_PANEL_TEST
void CVantorStatus::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  out += L"modecell=" + std::to_wstring(m_model.currentModeCell()) + L"\n";
  for (const auto& c : m_slots)
    if (c.first != L"modecell") out += c.first + L"\t" + c.second + L"\n";
  DescribeStrip(out, L"cell", m_strip);
}
#endif
