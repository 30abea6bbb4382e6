/*
 * Builds the small framed tables that show feed, spindle speed, one-line values and modal G codes,
 * and redraws a cell only when its text changes. Create makes a block's window, Layout then builds
 * its grid, colours and starting texts, and later values go into the cells that Layout made. A new
 * Layout puts the starting texts back; of the values, only the programmed feed is remembered and
 * shown again, so the owner must supply the others afresh. The feed, spindle and G-code labels
 * take their language during Layout and keep it until the next one.
 */
#include "CaldexDisp.h"

#include "CaldexDisplay.h"
#include "SubPageModel.h"
#include "PageStyle.h"
#include "controllor.h"

namespace cd = caldexdisplay;

bool CaldexEnglish() {
  // Any non-empty code counts as English; null and an empty code both give false.
  const wchar_t* code = conSysGetLanguageCode();
  return code && *code;
}

namespace caldexblock {

void Put(CKovCoordinateStatic& t, int row, int col, const CString& text) {
  // Before the first layout the grid has no cells, so an early value is dropped here without an
  // error.
  if (!t.GetSafeHwnd() || row < 0 || col < 0 || row >= static_cast<int>(t.m_rows.size()) || col >= static_cast<int>(t.m_rows[row].size()))
    return;
  // Lets an owner send the same value repeatedly without causing a repaint.
  if (t.m_rows[row][col].text == text) return;
  t.SetCellText(text, row, col);
  // The cell's fill reaches the table's edge and covers the block's white outline there.
  t.DrawFrame(0xFFFFFF);
  const RECT r = t.m_rows[row][col].rect;
  ::InvalidateRect(t.GetSafeHwnd(), &r, FALSE);
}

// Places the table, rebuilds its image and grid with the blocks' defaults.
void FrameTable(CKovCoordinateStatic& t, int x, int y, int w, int h, CFont* font, COLORREF back, COLORREF text,
                const std::vector<float>& columns, int rows) {
  // The image starts at 0,0 in the table's own coordinates; x and y only place the window in its
  // parent.
  t.CreateMemoryDC(RECT{0, 0, w, h});
  ::SetWindowPos(t.GetSafeHwnd(), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  t.m_crBackground = back;
  t.m_crMemBackground = back;
  t.m_crText = text;
  t.m_pFont = font;
  t.BuildGrid(columns, rows);
  // Nothing is painted yet: callers adjust cells, fonts and texts first and then call Finish.
  t.m_bFramed = true;
}

// Needed after direct changes to m_rows, since texts, colours and rectangles set there do not
// reach the memory image until PaintAll.
void Finish(CKovCoordinateStatic& t) {
  t.PaintAll(&t.m_memDC);
  t.DrawFrame(0xFFFFFF);
  t.Invalidate(FALSE);
}

}  // namespace caldexblock

using namespace caldexblock;

void CDispF::Create(CWnd* parent, UINT id) {
  // The 10 by 10 size is only a placeholder until Layout; a second call keeps the existing window.
  if (!m_table.GetSafeHwnd()) m_table.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id);
}

// Shared by the feed and spindle blocks, which differ in their members and their Texts. The common
// cell format is set first and single cells are changed after it, so the order matters.
void CDispF::Layout(int x, int y, int width, int height) {
  if (!m_table.GetSafeHwnd()) return;
  FrameTable(m_table, x, y, width, height, &PageStyle.m_font[6], PageColors[13], PageColors[3], m_columns, 2);
  m_table.MergeDown(0, 0);
  // The "actual" label takes two columns. With shares of 0.15 and 0.1 in a table 200 wide, it gets
  // about 50 instead of 30; the cell it absorbs is left with an empty rectangle.
  m_table.m_rows[1][3].rect.right = m_table.m_rows[1][4].rect.right;
  m_table.m_rows[1][4].rect = RECT{0, 0, 0, 0};
  for (auto& row : m_table.m_rows)
    for (auto& cell : row) {
      cell.format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
      cell.pFont = &PageStyle.m_font[6];
    }
  m_table.m_rows[0][0].format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  m_table.m_rows[0][0].pFont = m_pTableFont ? m_pTableFont : &PageStyle.m_font[6];
  m_table.m_rows[0][1].format = m_table.m_rows[1][1].format = m_valueFormat;
  // The override against its "%": a gap, not "mm/min" touching "100".
  m_table.m_rows[0][3].format = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
  for (int c : {0, 2, 4}) m_table.m_rows[0][c].crText = PageColors[15];
  for (int c : {2, 3}) m_table.m_rows[1][c].crText = PageColors[15];
  Texts(CaldexEnglish());
  Finish(m_table);
}

// Call it after a Layout: it reads cell 4's right edge and then empties that rectangle, so another
// call needs a fresh layout. For a row from 0 to 200 and a unit share of 0.47, the unit starts at
// 200 - 94 = 106 and the value cell ends there.
void CDispF::DropOverride() {
  if (m_table.m_rows.size() < 2 || m_table.m_rows[0].size() < 5) return;
  // Row 1's cell 4 was folded into cell 3 by the layout: the row's right edge is row 0's.
  const LONG right = m_table.m_rows[0][4].rect.right;
  // The unit keeps the share it needs; the value takes the rest, so that an actual feed such
  // as "300.00" is not cut at its cell's edge.
  const LONG unitLeft = right - static_cast<LONG>((right - m_table.m_rows[0][0].rect.left) * m_unitShare);
  for (auto& row : m_table.m_rows) {
    // In a very narrow table the unit's share could start left of the value cell; the value then
    // keeps its old right edge.
    if (unitLeft > row[1].rect.left) row[1].rect.right = unitLeft;
    row[2].rect.left = row[1].rect.right;
    row[2].rect.right = right;
    row[3].rect = RECT{0, 0, 0, 0};
    row[4].rect = RECT{0, 0, 0, 0};
    // Row 0 is recognised by its address. Only the programmed feed can be per revolution; the
    // actual feed keeps m_unit.
    row[2].text = &row == &m_table.m_rows[0] && m_bPerRev ? cd::FeedUnit(true) : m_unit;
    row[3].text = L"";
    row[4].text = L"";
  }
  Finish(m_table);
}

void CDispF::Texts(bool english) {
  auto& r = m_table.m_rows;
  r[0][0].text = L"F";
  // A rate set earlier survives a new layout, whereas the override goes back to "0" until it is
  // set again.
  r[0][1].text = m_bHasRate ? ProgrammedText().c_str() : L"0.0";
  r[0][2].text = cd::FeedUnit(m_bPerRev);
  r[0][3].text = L"0";
  r[0][4].text = L"%";
  r[1][1].text = L"0.0";
  r[1][2].text = L"mm/min";
  r[1][3].text = english ? L"(Act.)" : L"(实际)";
}

std::wstring CDispF::ProgrammedText() const { return m_bPerRev ? cd::FeedPerRevText(m_rate) : cd::FeedText(m_rate); }

void CDispF::SetFeedRate(const float& rate) {
  // Stored before the cell is written, so a rate that arrives before the first layout still
  // appears once Texts runs.
  m_rate = rate;
  m_bHasRate = true;
  Put(m_table, 0, 1, ProgrammedText().c_str());
}

// The last rate is not converted, only written again in the other text form beside its new unit.
void CDispF::SetFeedPerRevolution(bool perRevolution) {
  if (perRevolution == m_bPerRev) return;
  m_bPerRev = perRevolution;
  Put(m_table, 0, 2, cd::FeedUnit(perRevolution));
  if (m_bHasRate) Put(m_table, 0, 1, ProgrammedText().c_str());
}

// The actual feed has its own row: the programmed feed stays as it was.
void CDispF::SetActualFeedRate(const float& rate) { Put(m_table, 1, 1, cd::ActualFeedText(rate).c_str()); }

void CDispF::SetFeedOverride(const float& rate) { Put(m_table, 0, 3, cd::PercentText(rate).c_str()); }

// Changes only what the inherited layout reads. The value column gains the 0.1 that the unit
// column gives up, so the shares still add up to 1.
CDispS::CDispS() {
  m_unit = L"RPM";
  m_unitShare = 0.45f;
  m_columns = {0.15f, 0.4f, 0.2f, 0.15f, 0.1f};
  m_valueFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
}

void CDispS::Texts(bool english) {
  auto& r = m_table.m_rows;
  r[0][0].text = L"S";
  r[0][1].text = L"0";
  r[0][2].text = L"RPM";
  r[0][3].text = L"0";
  r[0][4].text = L"%";
  r[1][1].text = L"0.0";
  r[1][2].text = L"RPM";
  r[1][3].text = english ? L"(Act.)" : L"(实际)";
}

void CDispS::SetSpindleOverride(const float& rate) { Put(m_table, 0, 3, cd::PercentText(rate).c_str()); }

void CDispS::SetSpindleSpeed(const wchar_t* text) {
  Put(m_table, 0, 1, text ? text : L"");
  Put(m_table, 1, 1, text ? text : L"");
}

CDispHelper::Item CDispHelper::BlockItem(const wchar_t* caption) {
  Item it;
  it.caption = caption;
  it.font = &PageStyle.m_font[6];
  it.background = PageColors[13];
  it.text = PageColors[3];
  it.caption_colour = PageColors[15];
  return it;
}

// emplace keeps the first item under an id; adding the same id again changes nothing.
void CDispHelper::AddItem(const Item& item, const int& id) { m_items.emplace(id, item); }

// Adds to the ratios already there, so a second call means more columns in each item's table. A
// null pointer adds none.
void CDispHelper::AppendRatios(const float* ratios, const int& count) {
  for (int i = 0; ratios && i < count; ++i) m_ratios.push_back(ratios[i]);
}

// The arguments run column, id, text, row, while Text takes id, row, column; swapped integers
// would still compile.
void CDispHelper::SetText(const int& column, const int& id, const wchar_t* text, const int& row) {
  auto it = m_items.find(id);
  if (it == m_items.end() || !it->second.table || row < 0 || column < 0) return;
  Put(*it->second.table, row, column, text ? text : L"");
}

CString CDispHelper::Text(int id, int row, int column) {
  auto it = m_items.find(id);
  if (it == m_items.end() || !it->second.table) return CString();
  CKovCoordinateStatic& t = *it->second.table;
  if (row < 0 || row >= static_cast<int>(t.m_rows.size()) || column < 0 ||
      column >= static_cast<int>(t.m_rows[row].size()))
    return CString();
  return t.m_rows[row][column].text;
}

// The helper owns its tables: the window is destroyed before its object is deleted. The ratios go
// too, so both items and ratios must be added again before the next Create and Layout.
void CDispHelper::Clear() {
  for (auto& entry : m_items) {
    if (entry.second.table) {
      if (entry.second.table->GetSafeHwnd()) entry.second.table->DestroyWindow();
      delete entry.second.table;
    }
  }
  m_items.clear();
  m_ratios.clear();
}

void CDispHelper::Create(CWnd* parent) {
  for (auto& entry : m_items) {
    // Items that already have a table are skipped, so Create can be called again after more are
    // added.
    if (entry.second.table) continue;
    entry.second.table = new CKovCoordinateStatic();
    entry.second.table->Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, static_cast<UINT>(entry.first));
  }
}

// Tables are stacked in ascending id order, because the map is sorted: ids 7 and 3 put 3 on top,
// whichever was added first. The row height is worked out from all items, but an item without a
// window takes no place in the stack.
void CDispHelper::Layout(int x, int y, int width, int height, bool timer) {
  const int rowH = cd::RowHeight(height, static_cast<int>(m_items.size()));
  if (rowH <= 0) return;
  int top = y;
  for (auto& entry : m_items) {
    Item& item = entry.second;
    if (!item.table || !item.table->GetSafeHwnd()) continue;
    CKovCoordinateStatic& t = *item.table;
    FrameTable(t, x, top, width, rowH, item.font, item.background, item.text, m_ratios, 1);
    for (auto& cell : t.m_rows[0]) cell.pFont = item.font;
    t.m_rows[0][0].crText = item.caption_colour;
    t.m_rows[0][0].text = item.caption;
    // A single ratio makes a caption cell only, with no value cell to fill.
    if (t.m_rows[0].size() > 1) {
      t.m_rows[0][1].text = timer ? L"00:00:00" : L"0";
      if (timer) {
        t.m_rows[0][0].format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
        t.m_rows[0][1].format = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
        t.m_rows[0][1].crText = item.text;
      }
    }
    Finish(t);
    top += rowH;
  }
}

void CDispGcode::Create(CWnd* parent, UINT id) {
  if (!m_table.GetSafeHwnd()) m_table.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id);
}

void CDispGcode::Layout(int x, int y, int width, int height) {
  if (!m_table.GetSafeHwnd()) return;
  CFont* font = m_pTableFont ? m_pTableFont : &PageStyle.m_font[6];
  FrameTable(m_table, x, y, width, height, font, PageColors[13], PageColors[3], {1.0f / 3, 1.0f / 3, 1.0f / 3}, 3);
  // The caption spans the first two cells of the top row.
  m_table.m_rows[0][0].rect.right = m_table.m_rows[0][1].rect.right;
  m_table.m_rows[0][1].rect = RECT{0, 0, 0, 0};
  // Must follow FrameTable, which turns framing on for every table.
  m_table.m_bFramed = m_bSeparator;
  // Starting texts for rows 1 and 2, shown until SetModalCodes brings the core's own.
  static const wchar_t* const kCodes[2][3] = {{L"G00", L"G97", L"G90"}, {L"G69", L"G98", L"G21"}};
  for (size_t r = 0; r < 3; ++r)
    for (size_t c = 0; c < 3; ++c) {
      auto& cell = m_table.m_rows[r][c];
      cell.format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
      cell.pFont = font;
      cell.crText = r > 0 ? PageColors[3] : c == 0 ? PageColors[12] : PageColors[10];
      if (r > 0) cell.text = kCodes[r - 1][c];
    }
  m_table.m_rows[0][0].text = CaldexEnglish() ? L"G Codes" : L"G码状态";
  m_table.m_rows[0][1].text = L"";
  m_table.m_rows[0][2].text = L"G1";
  Finish(m_table);
}

// Ignored before the first layout. A group missing from the notice parses to an empty word and
// leaves its cell alone.
void CDispGcode::SetModalCodes(const std::wstring& text) {
  if (!m_table.GetSafeHwnd() || m_table.m_rows.size() < 3) return;
  const vantor::ModalWords w = vantor::ParseModalWords(text);
  // Ties each modal group to a fixed cell. The entries hold references into w, so w must outlive
  // this table.
  const struct {
    const std::wstring& word;
    int row, col;
  } cells[] = {{w.motion, 1, 0},   {w.speed, 1, 1},    {w.distance, 1, 2},
               {w.rotation, 2, 0}, {w.feedMode, 2, 1}, {w.units, 2, 2}};
  for (const auto& c : cells)
    if (!c.word.empty() && m_table.GetCellText(c.row, c.col) != c.word.c_str())
      m_table.SetCellText(CString(c.word.c_str()), c.row, c.col);
}
