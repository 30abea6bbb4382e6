/*
 * Shows run values in small tables. A setter hands its value to m_model, which answers with a list
 * of cell changes; Apply writes them into the tables and keeps the text under the setter's slot
 * name in m_slots. The panel kind given at construction decides which tables OnInitDialog places,
 * and their grids are built there before the model's initial cells are written. When a modal cell
 * changes, the page's window text is rebuilt from the modal table.
 */
#include "VantorRuninfo.h"

#include "VantorLook.h"

using vantor::CellChange;
using vantor::LookColor;
using vantor::PanelKind;
using vantor::RuninfoModel;

IMPLEMENT_DYNAMIC(CVantorRuninfo, CVantorSubPage)
IMPLEMENT_DYNAMIC(CVantorRuninfoV70C, CVantorRuninfo)
IMPLEMENT_DYNAMIC(CVantorRuninfoV50, CVantorRuninfo)

CVantorRuninfo::CVantorRuninfo() : CVantorRuninfo(IDD_PAGE_RUNINFO, PanelKind::V70B) {}
CVantorRuninfo::CVantorRuninfo(UINT nIDTemplate, PanelKind kind) : CVantorSubPage(nIDTemplate), m_model(kind) {}
CVantorRuninfoV70C::CVantorRuninfoV70C() : CVantorRuninfo(IDD_PAGE_RUNINFO, PanelKind::V70C) {}
CVantorRuninfoV50::CVantorRuninfoV50() : CVantorRuninfo(IDD_PAGE_RUNINFO_V50, PanelKind::V50E) {}

// An unknown id gives null, which the loops over cell changes skip. OnInitDialog dereferences the
// result unchecked, so a new kind of table must be added here before it is placed there.
CKovCoordinateStatic* CVantorRuninfo::Table(int table) {
  switch (table) {
    case RuninfoModel::kModal: return &m_modalTable;
    case RuninfoModel::kValue: return &m_valueTable;
    case RuninfoModel::kFeedBox: return &m_feedBox;
    case RuninfoModel::kV50: return &m_v50Table;
    default: return nullptr;
  }
}

BOOL CVantorRuninfo::OnInitDialog() {
  CVantorSubPage::OnInitDialog();
  const CPageLayout& L = PageLayout;
  // The tables start at x = 2, so taking 2 off puts their right edge, 2 + width, exactly at
  // nRuninfoWidth.
  const int width = L.nRuninfoWidth - 2;
  struct Place {
    RuninfoModel::Table table;
    UINT id;
    RECT rect;
  };
  std::vector<Place> places;
  if (m_model.kind() == PanelKind::V50E) {
    // Inside the page, with a margin on the right: its values are right-aligned.
    places.push_back({RuninfoModel::kV50, IDC_RUNINFO_V50, {2, 5, L.nRuninfoWidth - 4, 5 + L.nPageHeight}});
  } else if (m_model.kind() == PanelKind::V70B) {
    // The cast drops the fraction: a page height of 405 gives 121. The value table starts at h and
    // runs to the page bottom, so rounding leaves no gap.
    const int h = static_cast<int>(L.nPageHeight * 0.3);
    places.push_back({RuninfoModel::kModal, IDC_RUNINFO_MODAL, {2, 0, 2 + width, h}});
    places.push_back({RuninfoModel::kValue, IDC_RUNINFO_VALUE, {2, h, 2 + width, L.nPageHeight}});
  } else {
    // With a page height of 405, h1 is 101 and h2 is 81: the modal table takes 0 to 101, the feed
    // box 101 to 182 and the value table the rest.
    const int h1 = static_cast<int>(L.nPageHeight * 0.25), h2 = static_cast<int>(L.nPageHeight * 0.2);
    // The feed box has no control in the template: it is made here.
    if (!m_feedBox.GetSafeHwnd())
      m_feedBox.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, IDC_RUNINFO_FEEDBOX);
    places.push_back({RuninfoModel::kModal, IDC_RUNINFO_MODAL, {2, 0, 2 + width, h1}});
    places.push_back({RuninfoModel::kFeedBox, IDC_RUNINFO_FEEDBOX, {2, h1, 2 + width, h1 + h2}});
    places.push_back({RuninfoModel::kValue, IDC_RUNINFO_VALUE, {2, h1 + h2, 2 + width, L.nPageHeight}});
  }
  for (const Place& p : places) {
    CKovCoordinateStatic& t = *Table(p.table);
    t.m_crBackground = LookColorRef(LookColor::Screen);
    t.m_crText = LookColorRef(p.table == RuninfoModel::kFeedBox ? LookColor::HeaderText : LookColor::Text);
    // A table that fails to bind is skipped before its grid is built, and the others are still set
    // up.
    if (!BindTable(t, p.id, p.rect, m_pTableFont)) continue;
    t.m_bMergeFirstRow = m_model.Headed(p.table);
    t.m_rows.clear();
    int rows = 0, cols = 0;
    m_model.TableSize(p.table, rows, cols);
    // The feed box has two columns, at 60 and 40 percent. The cell loop below still runs to the
    // model's cols, so the model's count must agree with these two.
    if (p.table == RuninfoModel::kFeedBox)
      t.BuildGrid({0.6f, 0.4f}, rows);
    else
      t.BuildEqualGrid(rows, cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) t.Cell(r, c).format = TableFlags(m_model.CellAlign(p.table, r, c));
  }
  // Only the headed layout creates and fills the feed box; for the other kinds this test keeps
  // Cell from being called on an empty grid.
  if (m_feedBox.GetSafeHwnd() && !m_feedBox.m_rows.empty()) {
    m_feedBox.Cell(0, 0).pFont = LookFontPtr(vantor::LookFont::Title);
    m_feedBox.Cell(1, 0).pFont = LookFontPtr(vantor::LookFont::Arial14);
    m_feedBox.Cell(0, 1).pFont = m_feedBox.Cell(1, 1).pFont = LookFontPtr(vantor::LookFont::ArialHeavy);
  }
  // The grids must exist by now, because the changes address their cells. These go around Apply,
  // so they leave no entry in m_slots.
  for (const CellChange& c : m_model.Initial())
    if (CKovCoordinateStatic* t = Table(c.table)) ApplyChange(*t, c);
  ShowModalText();
  return TRUE;
}

void CVantorRuninfo::Apply(const std::vector<CellChange>& changes, const wchar_t* slot) {
  bool modal = false;
  for (const CellChange& c : changes) {
    if (CKovCoordinateStatic* t = Table(c.table)) ApplyChange(*t, c);
    // Every change overwrites the slot, so the last text stays; an empty list leaves the slot as
    // it was.
    m_slots[slot] = c.text;
    modal = modal || c.table == RuninfoModel::kModal;
  }
  // The window text is rebuilt once after the loop, when all the cells hold their new text.
  if (modal) ShowModalText();
}

// The page's window text is what its modal block shows, as the title line's is what the line
// shows: any outside tool reads the screen's codes there.
void CVantorRuninfo::ShowModalText() {
  if (!GetSafeHwnd()) return;
  std::wstring all;
  for (const auto& row : m_modalTable.m_rows)
    for (const auto& cell : row) {
      // Empty cells are skipped before the separator is added, so "G00", "" and "G98" give "G00
      // G98" with no extra gap. A modal table without rows gives an empty window text.
      if (cell.text.IsEmpty()) continue;
      if (!all.empty()) all += L"  ";
      all += cell.text.GetString();
    }
  ::SetWindowTextW(m_hWnd, all.c_str());
}

void CVantorRuninfo::SetFeedRate(const float& value) { Apply(m_model.FeedRate(value), L"feed"); }
void CVantorRuninfo::SetActualFeedRate(const float& value) { Apply(m_model.ActualFeedRate(value), L"actfeed"); }
void CVantorRuninfo::SetSpindleOverride(const float& value) { Apply(m_model.SpindleOverride(value), L"spindleov"); }
void CVantorRuninfo::SetFeedOverride(const float& value) { Apply(m_model.FeedOverride(value), L"feedov"); }
void CVantorRuninfo::SetRapidOverride(const float& value) { Apply(m_model.RapidOverride(value), L"rapidov"); }
// Here and in the other text setters a null pointer becomes an empty string before the model sees
// it.
void CVantorRuninfo::SetPartCount(const wchar_t* text) { Apply(m_model.PartCount(text ? text : L""), L"parts"); }
void CVantorRuninfo::SetCycleTime(const wchar_t* text) { Apply(m_model.CycleTime(text ? text : L""), L"cycletime"); }
void CVantorRuninfo::SetFeedLabel(const wchar_t* text) {
  // The list is kept because it is used twice: Apply leaves the last change's text in the slot,
  // and the first one's then replaces it. The emptiness test is needed, as front() on an empty
  // vector is undefined.
  const std::vector<CellChange> changes = m_model.FeedLabel(text ? text : L"");
  Apply(changes, L"feedlabel");
  // The slot names the label, not the feed box's unit that follows it.
  if (!changes.empty()) m_slots[L"feedlabel"] = changes.front().text;
}
void CVantorRuninfo::SetMCode(const wchar_t* text) { Apply(m_model.MCode(text ? text : L""), L"mcode"); }
void CVantorRuninfo::SetSpindleSpeed(const wchar_t* text) { Apply(m_model.SpindleSpeed(text ? text : L""), L"spindle"); }
void CVantorRuninfo::SetToolNumber(const wchar_t* text) { Apply(m_model.ToolNumber(text ? text : L""), L"tool"); }
void CVantorRuninfo::SetSpindleState(const uint8_t& state) { Apply(m_model.SpindleState(state), L"spindlestate"); }
void CVantorRuninfo::SetCoolantState(const uint8_t& mcode) { Apply(m_model.CoolantState(mcode), L"coolant"); }
// The slot ends up with the whole notice as received, not the text of the last cell changed, and
// is set even when the model returns no changes.
void CVantorRuninfo::SetModalCodes(const wchar_t* text) {
  Apply(m_model.ModalCodes(text ? text : L""), L"modalcodes");
  m_slots[L"modalcodes"] = text ? text : L"";
}

#ifdef LATHE_PANEL_TEST
void CVantorRuninfo::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  // The map is sorted by slot name, so the order of these lines does not depend on the order in
  // which values arrived.
  for (const auto& c : m_slots) out += c.first + L"\t" + c.second + L"\n";
  DescribeTable(out, L"modal", m_modalTable);
  DescribeTable(out, L"value", m_valueTable);
  DescribeTable(out, L"feedbox", m_feedBox);
  DescribeTable(out, L"v50", m_v50Table);
}
#endif
