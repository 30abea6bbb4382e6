// The Caldex machining monitor, its coordinate and override blocks, and the program page's
// monitor view.
#include "CaldexMonitor.h"

#include "CaldexDisplay.h"
#include "CaldexSys.h"
#include "PageStyle.h"
#include "PluginGlobals.h"
#include "controllor.h"

namespace cd = caldexdisplay;
using namespace caldexblock;

namespace {

// Builds a full-page machining monitor out of grids, ready-made value blocks and a program view,
// and lets the program page keep it up to date. CCaldexPrg creates the monitor on demand in
// ShowMonitorWindow, and its setters forward to it only while LiveMonitor finds a window. Reports
// that come earlier are kept in m_shown, m_modalCodes and m_nRunLine and replayed once the window
// exists. Overrides are not kept, because the rates block reads them from the controller when it
// is laid out. Within a block, Create comes before Layout, and Layout before new values.
constexpr UINT kCoordsId = 1076;
constexpr UINT kRatesTableId = 1054;
constexpr UINT kProgramId = 8010;

// Kind 1 is the mill; any other value gets the lathe's layout.
bool Milling() { return g_nMachineKind == 1; }

}  // namespace

// ---- coordinates ----

void CDispSubPos::Create(CWnd* parent, UINT id) {
  // The 10 by 10 size is only a placeholder until Layout, and the guard lets a second call pass
  // without creating the window twice.
  if (!m_table.GetSafeHwnd()) m_table.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id);
}

// Builds a caption row and three axis rows. The groups start at columns 0, 3 and 6 with their
// values in 1, 4 and 7, the column numbers the inline setters in the header rely on, so a change
// to the columns must be made in both places.
void CDispSubPos::Layout(int x, int y, int width, int height) {
  if (!m_table.GetSafeHwnd()) return;
  // Three (letter, value) groups with narrow gaps, scaled to the width: at 0.06/0.29/0.01 of it
  // the machine values would run past the table's edge and lose their last digits.
  std::vector<float> columns = {0.06f, 0.29f, 0.01f, 0.06f, 0.29f, 0.01f, 0.06f, 0.29f};
  // The eight ratios add up to 1.07, so the division brings the sum to 1; a value column shrinks
  // from 0.29 to about 0.271 of the width.
  for (float& c : columns) c /= 1.07f;
  FrameTable(m_table, x, y, width, height, &PageStyle.m_font[6], PageColors[13], PageColors[3], columns, 4);
  auto& rows = m_table.m_rows;
  const bool english = CaldexEnglish(), mill = Milling();
  const int kinds[3] = {cd::kRelative, cd::kAbsolute, cd::kMachine};
  for (int g = 0; g < 3; ++g) {
    const int c = 3 * g;
    // The caption takes over the value cell's width. The right edge must be read before the next
    // line empties that cell's rectangle.
    rows[0][c].rect.right = rows[0][c + 1].rect.right;
    rows[0][c + 1].rect = RECT{0, 0, 0, 0};
    rows[0][c].format = DT_CENTER;
    rows[0][c].text = cd::Caption(kinds[g], english).c_str();
    for (int r = 0; r < 4; ++r) {
      rows[r][c].crText = PageColors[15];
      if (r == 0) continue;
      rows[r][c].format = DT_LEFT;
      rows[r][c].text = cd::AxisLetter(kinds[g], mill, r - 1);
      // Row 2 holds axis 1, which the lathe does not have, so its value starts blank there instead
      // of at zero.
      rows[r][c + 1].text = (r == 2 && !mill) ? L"" : L"0.000";
    }
  }
  for (int r = 0; r < 4; ++r) {
    rows[r][1].format = DT_RIGHT;
    rows[r][1].crText = PageColors[3];
  }
  Finish(m_table);
}

// Axes 0 to 2 go to rows 1 to 3, below the captions: axis 2 of the machine group lands in row 3,
// column 7. Other axes are ignored, and null text clears the cell.
void CDispSubPos::Set(int axis, int column, const wchar_t* text) {
  if (axis < 0 || axis > 2) return;
  Put(m_table, axis + 1, column, text ? text : L"");
}

// ---- overrides ----

CDispRates::CDispRates() : CVantorRuninfo(1008, vantor::PanelKind::V70B), m_feedLabel(L"手动速率") {
  m_bSeparator = false;
}

// Calls CVantorSubPage's version by name, so any set-up of CVantorRuninfo's own is passed over.
BOOL CDispRates::OnInitDialog() {
  CVantorSubPage::OnInitDialog();
  // The plug-in's template holds no table: the block makes its own.
  if (!m_valueTable.GetSafeHwnd())
    m_valueTable.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, kRatesTableId);
  return TRUE;
}

void CDispRates::Layout(int x, int y, int width, int height) {
  if (!GetSafeHwnd() || !m_valueTable.GetSafeHwnd()) return;
  CKovCoordinateStatic& t = m_valueTable;
  // The table sits at 0, 0 because it fills its own page; x and y are used only at the end, to
  // place the page itself.
  FrameTable(t, 0, 0, width, height, &PageStyle.m_font[6], PageColors[13], PageColors[3], {0.5f, 0.3f, 0.2f}, 3);
  static const wchar_t* const kLabels[3] = {L"G00倍率:", L"G01倍率:", L"主轴倍率:"};
  static const wchar_t* const kValues[3] = {L"F0", L"100", L"100"};
  for (size_t r = 0; r < 3; ++r) {
    auto& row = t.m_rows[r];
    for (size_t c = 0; c < 3; ++c) {
      row[c].pFont = &PageStyle.m_font[6];
      row[c].format = (c == 1 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE;
      row[c].crText = c == 1 ? PageColors[10] : PageColors[15];
    }
    row[0].text = kLabels[r];
    row[1].text = kValues[r];
    row[2].text = L"%";
  }
  Finish(t);
  // Current values replace the placeholders F0, 100 and 100. This has to follow the loop, which
  // would otherwise write the placeholders over them.
  SetSpindleOverride(static_cast<float>(conGetSpRate()));
  SetFeedOverride(static_cast<float>(conGetFeedRate()));
  SetRapidOverride(static_cast<float>(conGetRapidRate()));
  PlacePage(nullptr, x, y, width, height, SWP_NOZORDER | SWP_HIDEWINDOW);
}

// The rows follow kLabels in Layout: rapid 0, feed 1, spindle 2. Only column 1 is written, so the
// label and the percent sign stay.
void CDispRates::SetSpindleOverride(const float& rate) { Put(m_valueTable, 2, 1, cd::PercentText(rate).c_str()); }
void CDispRates::SetFeedOverride(const float& rate) { Put(m_valueTable, 1, 1, cd::PercentText(rate).c_str()); }
void CDispRates::SetRapidOverride(const float& rate) { Put(m_valueTable, 0, 1, cd::RapidText(rate).c_str()); }

// Layout writes its own label into the same cell, so a text set here lasts until the next Layout.
void CDispRates::SetFeedLabel(const wchar_t* text) {
  m_feedLabel = text ? text : L"";
  Put(m_valueTable, 1, 0, m_feedLabel);
}

// ---- monitor ----

BOOL CCaldexMonitor::OnInitDialog() {
  CCaldexPage::OnInitDialog();
  const CPageLayout& L = PageLayout;
  // All block rectangles come from this one calculation. The children are created first and laid
  // out afterwards, since the coordinate and rates blocks ignore a Layout without a window.
  const cd::MonitorRects r = cd::MonitorLayout(L.nRowHeight, L.nScreenWidth, L.nPageHeight);
  m_program.Create(L"", WS_CHILD | SS_OWNERDRAW, CRect(r.program.x, r.program.y, r.program.x + r.program.w,
                                                       r.program.y + r.program.h),
                   this, kProgramId);
  m_coords.Create(this, kCoordsId);
  m_rates.Create(1008, this);
  m_coords.Layout(r.coords.x, r.coords.y, r.coords.w, r.coords.h);

  const bool english = CaldexEnglish();
  const auto item = &CDispHelper::BlockItem;
  // The numbers given here are the ids by which SetText later finds the value cell, such as 8000
  // for the cycle time, so they must match the calls in CCaldexPrg.
  m_timer.AddItem(item(english ? L"Cyc.Time" : L"加工时间"), 8000);
  m_timer.AddItem(item(english ? L"RunTime" : L"累计加工"), 8001);
  m_parts.AddItem(item(english ? L"PartCount" : L"工件数"), 8005);
  m_tool.AddItem(item(L"T"), 8004);
  const float timer[] = {0.45f, 0.55f}, parts[] = {0.6f, 0.4f}, tool[] = {0.2f, 0.8f};
  m_timer.AppendRatios(timer, 2);
  m_parts.AppendRatios(parts, 2);
  m_tool.AppendRatios(tool, 2);

  CFont* lcd = LcdFont();
  m_feed.m_pTableFont = lcd;
  m_spindle.m_pTableFont = lcd;
  m_gcode.m_pTableFont = &PageStyle.m_font[6];
  m_feed.Create(this, 8002);
  m_spindle.Create(this, 8003);
  m_tool.Create(this);
  m_timer.Create(this);
  m_parts.Create(this);
  m_gcode.Create(this, 8008);

  m_feed.Layout(r.feed.x, r.feed.y, r.feed.w, r.feed.h);
  m_spindle.Layout(r.spindle.x, r.spindle.y, r.spindle.w, r.spindle.h);
  m_gcode.Layout(r.gcode.x, r.gcode.y, r.gcode.w, r.gcode.h);
  m_timer.Layout(r.timer.x, r.timer.y, r.timer.w, r.timer.h);
  m_parts.Layout(r.partCount.x, r.partCount.y, r.partCount.w, r.partCount.h);
  m_tool.Layout(r.tool.x, r.tool.y, r.tool.w, r.tool.h);
  m_rates.Layout(r.rates.x, r.rates.y, r.rates.w, r.rates.h);
  // The monitor shows no percent and no "actual" label in these two.
  m_feed.DropOverride();
  m_spindle.DropOverride();

  m_program.m_crBk = PageColors[13];
  m_program.m_crText = PageColors[3];
  m_program.m_crBand = PageColors[14];
  m_program.m_crBandText = PageColors[11];
  // No font of its own: the editor's fixed-pitch one keeps every character in its column.
  m_program.UpdateLayout();
  m_program.ResetView();
  m_program.ShowWindow(SW_SHOW);
  // The rates page hides itself at the end of its Layout, so it has to be shown explicitly.
  if (m_rates.GetSafeHwnd()) m_rates.ShowWindow(SW_SHOW);
  return TRUE;
}

void CCaldexMonitor::SetProgramText(const wchar_t* text) {
  if (!m_program.GetSafeHwnd()) return;
  const std::wstring next = text ? text : L"";
  // The same text again must not reset the view, or the reader's place in the program would be
  // lost.
  if (m_program.GetText() == next) return;
  m_program.ResetView();
  m_program.SetText(next);
  m_program.RedrawWindow();
}

// Lines count from 0, so a ten-line program accepts 0 to 9. The text must be set before its run
// line, or the line is out of range and dropped.
void CCaldexMonitor::OnRunLine(int line) {
  if (!m_program.GetSafeHwnd() || line < 0 || line >= m_program.GetLineCount()) return;
  m_program.ShowRunLine(line);
}

// ---- the program page's monitor view ----

CCaldexMonitor* CCaldexPrg::LiveMonitor() const { return m_pMonitor && m_pMonitor->GetSafeHwnd() ? m_pMonitor : nullptr; }

// A live window is not enough: the monitor may exist while the page is on another view.
bool CCaldexPrg::MonitorShown() const { return LiveMonitor() && m_nView == kMonitor; }

// Creates the window once and leaves it hidden. If Create fails, the object is kept and the next
// call tries again.
void CCaldexPrg::ShowMonitorWindow() {
  if (!m_pMonitor) m_pMonitor = new CCaldexMonitor();
  if (m_pMonitor->GetSafeHwnd() || !GetSafeHwnd()) return;
  // Set before Create, because OnInitDialog runs inside that call.
  m_pMonitor->m_pSys = m_pSys;
  if (!m_pMonitor->Create(1017, this)) return;
  m_pMonitor->PlacePage(nullptr, 0, 0, PageLayout.nScreenWidth, PageLayout.nPageHeight, SWP_NOZORDER | SWP_HIDEWINDOW);
  m_pMonitor->SetProgramText(GetProgramText());
  if (m_nRunLine >= 0) m_pMonitor->OnRunLine(m_nRunLine);
  m_pMonitor->m_gcode.SetModalCodes(m_modalCodes);
  // What the core told before the monitor existed: it tells the next change only.
  CCaldexMonitor& m = *m_pMonitor;
  // The mode has a valid default and is passed on regardless. The feeds need their seen flags,
  // since a reported 0 would look like no report; for the texts, empty means not reported.
  m.m_feed.SetFeedPerRevolution(m_shown.perRev);
  if (m_shown.feedSeen) m.m_feed.SetFeedRate(m_shown.feed);
  if (m_shown.actualSeen) m.m_feed.SetActualFeedRate(m_shown.actual);
  if (!m_shown.spindle.empty()) m.m_spindle.SetSpindleSpeed(m_shown.spindle.c_str());
  if (!m_shown.tool.empty()) m.m_tool.SetText(1, 8004, m_shown.tool.c_str(), 0);
  if (!m_shown.parts.empty()) m.SetPartCount(m_shown.parts.c_str());
  if (!m_shown.cycle.empty()) m.m_timer.SetText(1, 8000, m_shown.cycle.c_str(), 0);
  if (!m_shown.run.empty()) m.m_timer.SetText(1, 8001, m_shown.run.c_str(), 0);
  conSetPosDisplayMode(5);
}

void CCaldexPrg::SetModalCodes(const wchar_t* text) {
  m_modalCodes = text ? text : L"";
  if (CCaldexMonitor* m = LiveMonitor()) m->m_gcode.SetModalCodes(m_modalCodes);
}

// Kinds other than the three below go no further than the base page.
void CCaldexPrg::SetCoord(int kind, int axis, const wchar_t* text) {
  CCaldexPage::SetCoord(kind, axis, text);
  CCaldexMonitor* m = LiveMonitor();
  if (!m) return;
  // The panel numbers its coordinate notices from the absolute one: 0 absolute, 1 relative,
  // 4 machine.
  if (kind == 0) m->SetAbsoluteCoord(axis, text);
  else if (kind == 1) m->SetRelativeCoord(axis, text);
  else if (kind == 4) m->SetMachineCoord(axis, text);
}

void CCaldexPrg::SetToolNumber(const wchar_t* text) {
  CCaldexPage::SetToolNumber(text);
  m_shown.tool = text ? text : L"";
  if (CCaldexMonitor* m = LiveMonitor()) m->m_tool.SetText(1, 8004, text, 0);
}

void CCaldexPrg::SetSpindleSpeed(const wchar_t* text) {
  CCaldexPage::SetSpindleSpeed(text);
  m_shown.spindle = text ? text : L"";
  if (CCaldexMonitor* m = LiveMonitor()) m->m_spindle.SetSpindleSpeed(text);
}

void CCaldexPrg::SetFeedRate(const float& v) {
  CCaldexPage::SetFeedRate(v);
  m_shown.feed = v;
  m_shown.feedSeen = true;
  if (CCaldexMonitor* m = LiveMonitor()) m->m_feed.SetFeedRate(v);
}

void CCaldexPrg::SetActualFeedRate(const float& v) {
  CCaldexPage::SetActualFeedRate(v);
  m_shown.actual = v;
  m_shown.actualSeen = true;
  if (CCaldexMonitor* m = LiveMonitor()) m->m_feed.SetActualFeedRate(v);
}

// Unlike its neighbours this has no base call; the mode is only kept and handed to the monitor's
// feed block.
void CCaldexPrg::SetFeedPerRevolution(bool perRevolution) {
  m_shown.perRev = perRevolution;
  if (CCaldexMonitor* m = LiveMonitor()) m->m_feed.SetFeedPerRevolution(perRevolution);
}

void CCaldexPrg::SetSpindleOverride(const float& v) {
  CCaldexPage::SetSpindleOverride(v);
  if (CCaldexMonitor* m = LiveMonitor()) m->m_rates.SetSpindleOverride(v);
}

void CCaldexPrg::SetFeedOverride(const float& v) {
  CCaldexPage::SetFeedOverride(v);
  if (CCaldexMonitor* m = LiveMonitor()) m->m_rates.SetFeedOverride(v);
}

void CCaldexPrg::SetRapidOverride(const float& v) {
  CCaldexPage::SetRapidOverride(v);
  if (CCaldexMonitor* m = LiveMonitor()) m->m_rates.SetRapidOverride(v);
}

void CCaldexPrg::SetPartCount(const wchar_t* text) {
  CCaldexPage::SetPartCount(text);
  m_shown.parts = text ? text : L"";
  if (CCaldexMonitor* m = LiveMonitor()) m->SetPartCount(text);
}

void CCaldexPrg::SetCycleTime(const wchar_t* text) {
  CCaldexPage::SetCycleTime(text);
  m_shown.cycle = text ? text : L"";
  if (CCaldexMonitor* m = LiveMonitor()) m->m_timer.SetText(1, 8000, text, 0);
}

void CCaldexPrg::SetRunTime(const wchar_t* text) {
  CCaldexPage::SetRunTime(text);
  m_shown.run = text ? text : L"";
  if (CCaldexMonitor* m = LiveMonitor()) m->m_timer.SetText(1, 8001, text, 0);
}
