#include "VantorTitle.h"

#include <cwchar>

#include "VantorLook.h"

using vantor::CellChange;
using vantor::PanelKind;

IMPLEMENT_DYNAMIC(CVantorTitle, CVantorSubPage)
IMPLEMENT_DYNAMIC(CVantorTitleV50, CVantorTitle)
IMPLEMENT_DYNAMIC(CVantorTitleV70C, CVantorTitle)

CVantorTitle::CVantorTitle() : CVantorTitle(PanelKind::V70B) {}
CVantorTitle::CVantorTitle(PanelKind kind) : CVantorSubPage(IDD_PAGE_TITLE), m_model(kind) {
  m_underAlarm = m_model.Cells()[static_cast<size_t>(m_model.AlarmCell())].text;
  for (const auto& c : m_model.Cells()) m_shown.push_back(c.text);
}

void CVantorTitle::Shown(int cell, const std::wstring& text) {
  if (cell < 0 || cell >= static_cast<int>(m_shown.size())) return;
  m_shown[static_cast<size_t>(cell)] = text;
  std::wstring all;
  for (const std::wstring& t : m_shown) {
    if (t.empty()) continue;
    if (!all.empty()) all += L"  ";
    all += t;
  }
  if (GetSafeHwnd()) ::SetWindowTextW(m_hWnd, all.c_str());
}
CVantorTitleV50::CVantorTitleV50() : CVantorTitle(PanelKind::V50E) {}
CVantorTitleV70C::CVantorTitleV70C() : CVantorTitle(PanelKind::V70C) {}

BOOL CVantorTitle::OnInitDialog() {
  CVantorSubPage::OnInitDialog();
  SetUpLine();
  if (!m_shown.empty()) Shown(0, m_shown[0]);
  return TRUE;
}

void CVantorTitle::SetUpLine() {
  const RECT place = {0, 0, PageLayout.nScreenWidth, PageLayout.nTitleHeight};
  BindStrip(m_strip, IDC_TITLE_STRIP, place, m_pTableFont, ColorOf(m_model.StripBack()), ColorOf(m_model.StripText()),
            m_model.Cells());
}

void CVantorTitleV70C::SetUpLine() {
  const RECT place = {0, 0, PageLayout.nScreenWidth, PageLayout.nTitleHeight};
  m_table.m_crBackground = ColorOf(m_model.StripBack());
  m_table.m_crText = ColorOf(m_model.StripText());
  if (!BindTable(m_table, IDC_TITLE_STRIP, place, m_pTableFont)) return;
  const std::vector<vantor::StripCell> cells = m_model.Cells();
  std::vector<float> fractions;
  for (const auto& c : cells) fractions.push_back(static_cast<float>(c.fraction));
  m_table.m_rows.clear();
  m_table.BuildGrid(fractions, 1);
  for (size_t i = 0; i < cells.size(); ++i) {
    CKovCoordinateStatic::CoordCell& cell = m_table.Cell(0, static_cast<int>(i));
    cell.format = TableFlags(cells[i].align);
    cell.pFont = cells[i].font == vantor::LookFont::Table ? nullptr : LookFontPtr(cells[i].font);
    CellChange c;
    c.col = static_cast<int>(i);
    c.text = cells[i].text;
    c.recolour = true;
    c.text_color = cells[i].text_color;
    c.back_color = cells[i].back_color;
    ApplyChange(m_table, c);
  }
}

void CVantorTitle::ApplyCell(const CellChange& change) { ApplyChange(m_strip, change); }
void CVantorTitleV70C::ApplyCell(const CellChange& change) { ApplyChange(m_table, change); }

void CVantorTitle::Apply(const std::vector<CellChange>& changes, const wchar_t* slot) {
  const bool alarm = wcscmp(slot, L"alarm") == 0;
  for (const CellChange& c : changes) {
    m_slots[slot] = c.text;
    if (!alarm && c.col == m_model.AlarmCell()) {
      m_underAlarm = c.text;
      if (!m_alarmLine.empty()) continue;  // shown again when the alarm is cleared
    }
    ApplyCell(c);
    Shown(c.col, c.text);
  }
}

void CVantorTitle::SetAlarmLine(const std::wstring& line) {
  if (line == m_alarmLine) return;
  m_alarmLine = line;
  Apply(m_model.AlarmLine(line, m_underAlarm), L"alarm");
  m_slots[L"alarm"] = line;
}

void CVantorTitle::SetCellText(const CString& text, const int& cell) {
  m_strip.SetCellText(cell, text);
  m_slots[L"cell" + std::to_wstring(cell)] = text.GetString();
  Shown(cell, text.GetString());
}

void CVantorTitleV70C::SetCellText(const CString& text, const int& cell) {
  if (m_table.GetSafeHwnd() && !m_table.m_rows.empty()) m_table.SetCellText(text, 0, cell);
  m_slots[L"cell" + std::to_wstring(cell)] = text.GetString();
  Shown(cell, text.GetString());
}

void CVantorTitle::SetProgramNumber(const int& number) { Apply(m_model.ProgramNumber(number), L"program"); }
void CVantorTitle::SetBlockNumber(const int& number) { Apply(m_model.BlockNumber(number), L"block"); }
void CVantorTitle::SetSpindleText(const wchar_t* text) { Apply(m_model.SpindleText(text ? text : L""), L"spindle"); }
void CVantorTitle::SetToolText(const wchar_t* text) { Apply(m_model.ToolText(text ? text : L""), L"tool"); }
void CVantorTitle::SetPageTitle(const wchar_t* text) { Apply(m_model.PageTitle(text ? text : L""), L"title"); }
void CVantorTitle::SetAlarmState(const int& number, const uint8_t& raised) {
  Apply(m_model.AlarmState(static_cast<unsigned>(number), raised != 0), L"alarm");
}
void CVantorTitle::SetMode(const int& mode) { Apply(m_model.Mode(mode), L"mode"); }
void CVantorTitle::SetRunState(const int& state) { Apply(m_model.RunState(state), L"run"); }

#ifdef LATHE_PANEL_TEST
void CVantorTitle::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  for (const auto& c : m_slots) out += c.first + L"\t" + c.second + L"\n";
  DescribeStrip(out, L"cell", m_strip);
}

void CVantorTitleV70C::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  for (const auto& c : m_slots) out += c.first + L"\t" + c.second + L"\n";
  DescribeTable(out, L"cell", m_table);
}
#endif
