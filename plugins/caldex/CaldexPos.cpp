// The Caldex position page and its three coordinate panes.
#include <cstdint>

#include "CaldexDisplay.h"
#include "CaldexPages.h"
#include "CaldexSys.h"
#include "PageStyle.h"
#include "PluginGlobals.h"
#include "controllor.h"

namespace cd = caldexdisplay;

namespace {

constexpr UINT kTableId = 1052;
// First of three consecutive ids: the panes take 1076, 1077 and 1078, so keep these free on this
// page.
constexpr UINT kPosPaneId = 1076;

// The panel numbers its coordinate notices from the absolute one: 0 absolute, 1 relative,
// 2 distance to go, 4 machine.
int KindOfNotice(int kind) {
  // These numbers differ from the display kinds, so a notice must pass through here before it is
  // compared with a view or handed to the panes. Anything without a case, 3 included, gives -1,
  // and SetCoord then drops the notice.
  switch (kind) {
    case 0: return cd::kAbsolute;
    case 1: return cd::kRelative;
    case 2: return cd::kToGo;
    case 4: return cd::kMachine;
    default: return -1;
  }
}

// Only a changed text is drawn again.
void PutText(CKovCoordinateStatic& t, int row, int col, const CString& text) {
  // A notice may come before the window or its grid exists; it is then dropped. Only the upper
  // ends are tested, so row and column must not be negative.
  if (!t.GetSafeHwnd() || row >= static_cast<int>(t.m_rows.size()) || col >= static_cast<int>(t.m_rows[row].size()))
    return;
  // The comparison is with the stored text, not with what is on screen. Code that writes `text`
  // directly, as the LayOut methods do, must therefore repaint itself with PaintAll.
  if (t.m_rows[row][col].text == text) return;
  t.SetCellText(text, row, col);
}

// Stretches the first cell of the caption row to the right edge of the last one and gives the rest
// empty rectangles. The cells stay in the row, so column numbers remain valid. Run it after
// BuildGrid, which makes the rows it changes.
void MergeRow0(CKovCoordinateStatic& t) {
  if (t.m_rows.empty() || t.m_rows[0].size() < 2) return;
  t.m_rows[0][0].rect.right = t.m_rows[0].back().rect.right;
  for (size_t c = 1; c < t.m_rows[0].size(); ++c) t.m_rows[0][c].rect = RECT{0, 0, 0, 0};
}

void Frame(CKovCoordinateStatic& t, const RECT& rc, CFont* font) {
  // The memory bitmap starts at 0,0 while the window sits at rc in its parent: rc 10,20,110,80
  // gives a 100 by 60 bitmap.
  t.CreateMemoryDC(RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top});
  ::SetWindowPos(t.GetSafeHwnd(), nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  t.m_crBackground = PageColors[13];
  t.m_crMemBackground = PageColors[13];
  t.m_crText = PageColors[3];
  // Keeps the pointer alone, so the font must outlive the control.
  t.m_pFont = font;
}

}  // namespace

// ---- panes ----

void CCaldexSubPos::Create(CWnd* parent, UINT firstId) {
  // Panes that already have a window are skipped, so a second call makes no duplicates.
  for (int i = 0; i < 3; ++i)
    if (!m_panes[i].GetSafeHwnd())
      m_panes[i].Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, firstId + i);
}

void CCaldexSubPos::LayOut(int x, int y, int width, int height) {
  cd::PaneRects r;
  // If no pane layout comes back, the panes keep their old places and contents.
  if (!cd::SubPosPanes(m_nLayoutMode, width, height, 2, &r)) return;
  for (int i = 0; i < 3; ++i) {
    CKovCoordinateStatic& t = m_panes[i];
    if (!t.GetSafeHwnd()) continue;
    const cd::Rect& p = r.pane[i];
    // Pane rectangles are relative to the block, hence the added x and y.
    Frame(t, RECT{x + p.x, y + p.y, x + p.x + p.w, y + p.y + p.h}, &PageStyle.m_font[6]);
    t.m_bFramed = true;
    // From here the order matters: the grid makes the rows, the caption is merged, texts and
    // formats are filled in, and PaintAll draws them into the bitmap before the window is
    // invalidated.
    t.BuildGrid({0.2f, 0.8f}, 4);
    MergeRow0(t);
    for (int row = 0; row < 4; ++row) {
      t.m_rows[row][0].crText = PageColors[4];
      t.m_rows[row][0].format = 0;
      t.m_rows[row][1].crText = PageColors[3];
      t.m_rows[row][1].format = row == 0 ? 0 : DT_RIGHT;
      if (row > 0) t.m_rows[row][1].text = L"0.000";
    }
    // Row 2 is axis 1, which stays blank unless the machine kind is 1 (milling). SetView and the
    // page's large table follow the same rule.
    if (!(g_nMachineKind == 1)) t.m_rows[2][1].text = L"";
    Label(i);
    t.PaintAll(&t.m_memDC);
    t.DrawFrame(0xFFFFFF);
    t.Invalidate(FALSE);
  }
}

void CCaldexSubPos::Label(int pane) {
  CKovCoordinateStatic& t = m_panes[pane];
  const int kind = cd::KindInPane(m_nViewKind, pane);
  // No kind for this pane, or a grid not built yet: the old labels stay.
  if (kind < 0 || t.m_rows.size() < 4) return;
  const bool milling = g_nMachineKind == 1;
  PutText(t, 0, 0, cd::Caption(kind, CaldexEnglish()).c_str());
  for (int a = 0; a < 3; ++a) PutText(t, a + 1, 0, cd::AxisLetter(kind, milling, a));
}

// The panes change kind here, so the old numbers would stand under the wrong caption. They go back
// to 0.000 until SetCoord brings values of the new kind. When turning, row 2 is left untouched and
// so stays blank.
void CCaldexSubPos::SetView(const int& viewKind) {
  m_nViewKind = viewKind;
  const bool milling = g_nMachineKind == 1;
  for (int i = 0; i < 3; ++i) {
    PutText(m_panes[i], 1, 1, L"0.000");
    PutText(m_panes[i], 3, 1, L"0.000");
    if (milling) PutText(m_panes[i], 2, 1, L"0.000");
    Label(i);
  }
}

void CCaldexSubPos::SetCoord(int kind, int axis, const wchar_t* text) {
  if (m_bFrozen || axis < 0 || axis > 2) return;
  // With four kinds and three panes, one kind has no pane in the current view; its values are
  // dropped here. Otherwise axis 0 to 2 lands in row 1 to 3, below the caption.
  const int pane = cd::PaneOfKind(m_nViewKind, kind);
  if (pane < 0) return;
  PutText(m_panes[pane], axis + 1, 1, text ? text : L"");
}

CString CCaldexSubPos::PaneText(int pane, int row, int col) {
  // Out-of-range indexes, and a grid not built yet, give an empty string.
  if (pane < 0 || pane > 2 || row < 0 || row >= static_cast<int>(m_panes[pane].m_rows.size()) || col < 0 ||
      col >= static_cast<int>(m_panes[pane].m_rows[row].size()))
    return CString();
  return m_panes[pane].m_rows[row][col].text;
}

// ---- page ----

CCaldexPos::CCaldexPos() : CCaldexPage(1001) { m_bEnglish = CaldexEnglish(); }

bool CCaldexPos::Milling() const { return g_nMachineKind == 1; }

BOOL CCaldexPos::OnInitDialog() {
  CCaldexPage::OnInitDialog();
  m_table.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, kTableId);
  m_sub.Create(this, kPosPaneId);
  // The band's blocks: items first, then their tables.
  const auto item = &CDispHelper::BlockItem;
  // The item ids 8000, 8005 and 8004 come back in SetCycleTime, SetPartCount and SetToolNumber;
  // change them in both places.
  m_timer.AddItem(item(m_bEnglish ? L"Cyc.Time" : L"加工时间"), 8000);
  m_parts.AddItem(item(m_bEnglish ? L"PartCount" : L"工件数"), 8005);
  m_tool.AddItem(item(L"T"), 8004);
  const float parts[] = {0.7f, 0.3f}, tool[] = {0.2f, 0.8f}, timer[] = {0.35f, 0.65f};
  m_parts.AppendRatios(parts, 2);
  m_tool.AppendRatios(tool, 2);
  m_timer.AppendRatios(timer, 2);
  // Looks at m_pSys, so the page gets the LCD face only if the back pointer is set, and the face
  // made, before the dialog is created.
  CFont* lcd = LcdFont();
  m_feed.m_pTableFont = lcd;
  m_spindle.m_pTableFont = lcd;
  m_feed.Create(this, 8002);
  m_spindle.Create(this, 8003);
  m_tool.Create(this);
  m_timer.Create(this);
  m_parts.Create(this);
  // Comes last because it places the windows made above and skips the large table while that has
  // none.
  LayOut(PageLayout.nScreenWidth, PageLayout.nPageHeight);
  return TRUE;
}

// This setter and those below first let the base log the call, then pass the value to the block
// that shows it.
void CCaldexPos::SetFeedRate(const float& v) {
  CCaldexPage::SetFeedRate(v);
  m_feed.SetFeedRate(v);
}
void CCaldexPos::SetActualFeedRate(const float& v) {
  CCaldexPage::SetActualFeedRate(v);
  m_feed.SetActualFeedRate(v);
}
void CCaldexPos::SetFeedOverride(const float& v) {
  CCaldexPage::SetFeedOverride(v);
  m_feed.SetFeedOverride(v);
}
void CCaldexPos::SetSpindleOverride(const float& v) {
  CCaldexPage::SetSpindleOverride(v);
  m_spindle.SetSpindleOverride(v);
}
// The text must not be null, as the base appends it to its log entry; the same holds for the tool,
// part count and cycle time setters.
void CCaldexPos::SetSpindleSpeed(const wchar_t* text) {
  CCaldexPage::SetSpindleSpeed(text);
  m_spindle.SetSpindleSpeed(text);
}
void CCaldexPos::SetToolNumber(const wchar_t* text) {
  CCaldexPage::SetToolNumber(text);
  m_tool.SetText(1, 8004, text, 0);
}
void CCaldexPos::SetPartCount(const wchar_t* text) {
  CCaldexPage::SetPartCount(text);
  m_parts.SetText(1, 8005, text, 0);
}
void CCaldexPos::SetCycleTime(const wchar_t* text) {
  CCaldexPage::SetCycleTime(text);
  m_timer.SetText(1, 8000, text, 0);
}

// Rebuilds the grids, so values on show fall back to 0.000 until the next coordinate notices
// arrive.
void CCaldexPos::LayOut(int w, int h) {
  const CPageLayout& L = PageLayout;
  const cd::PosRects r =
      cd::PosLayout(L.nPageWidth, L.nPageHeight, L.nTitleHeight, L.nPageMargin, L.nRuninfoWidth, L.nLineHeight, w, h, false);
  m_sub.m_nLayoutMode = 0;
  m_sub.LayOut(r.subPos.x, r.subPos.y, r.subPos.w, r.subPos.h);
  // After the panes' LayOut, since SetView writes its captions and letters into the grids built
  // there.
  m_sub.SetView(m_nView);
  m_feed.Layout(r.feed.x, r.feed.y, r.feed.w, r.feed.h);
  m_spindle.Layout(r.spindle.x, r.spindle.y, r.spindle.w, r.spindle.h);
  m_timer.Layout(r.timer.x, r.timer.y, r.timer.w, r.timer.h);
  m_parts.Layout(r.partCount.x, r.partCount.y, r.partCount.w, r.partCount.h);
  m_tool.Layout(r.tool.x, r.tool.y, r.tool.w, r.tool.h);
  if (!m_table.GetSafeHwnd()) return;
  CFont* lcd = LcdFont();
  Frame(m_table, RECT{r.table.x, r.table.y, r.table.x + r.table.w, r.table.y + r.table.h}, lcd);
  m_table.BuildGrid({0.3f, 0.7f}, 4);
  MergeRow0(m_table);
  for (int row = 0; row < 4; ++row) {
    m_table.m_rows[row][0].crText = PageColors[15];
    m_table.m_rows[row][0].format = DT_SINGLELINE | DT_VCENTER;
    m_table.m_rows[row][1].format = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
    // The middle axis row is blank when turning; the other two rows start at zero.
    if (row > 0) m_table.m_rows[row][1].text = (row == 2 && !Milling()) ? L"" : L"0.000";
  }
  // The LCD face has no Chinese glyphs: the caption takes the page's own font.
  m_table.m_rows[0][0].pFont = &PageStyle.m_font[0];
  m_table.m_rows[0][0].text = cd::Caption(cd::KindOfPosView(m_nView), m_bEnglish, false).c_str();
  for (int a = 0; a < 3; ++a) m_table.m_rows[a + 1][0].text = cd::AxisLetter(cd::KindOfPosView(m_nView), Milling(), a);
  m_table.PaintAll(&m_table.m_memDC);
  m_table.Invalidate(FALSE);
}

// Brings caption and axis letters in line with m_nView and leaves the values alone. A caller that
// changes the view must reset the values itself, as the first soft key does.
void CCaldexPos::ShowLetters() {
  const int kind = cd::KindOfPosView(m_nView);
  PutText(m_table, 0, 0, cd::Caption(kind, m_bEnglish, false).c_str());
  for (int a = 0; a < 3; ++a) PutText(m_table, a + 1, 0, cd::AxisLetter(kind, Milling(), a));
}

void CCaldexPos::SetCoord(int kind, int axis, const wchar_t* text) {
  CCaldexPage::SetCoord(kind, axis, text);
  // The base has logged the panel's own number by now; from here on the display kind counts.
  const int k = KindOfNotice(kind);
  if (k < 0 || axis < 0 || axis > 2) return;
  // The large table takes the value if its view shows this kind, and the panes are offered it as
  // well. An absolute notice (0) for axis 2 goes to row 3 of the table while the absolute view is
  // on.
  if (cd::KindOfPosView(m_nView) == k) PutText(m_table, axis + 1, 1, text ? text : L"");
  m_sub.SetCoord(k, axis, text);
}

void CCaldexPos::ResetView() {
  Note(L"reset-view");
  conSetPosDisplayMode(5);
  // The chosen view is kept; labels are refreshed only for view 0, the machine view.
  if (m_nView == 0) ShowLetters();
  if (m_pSys && m_pSys->m_pTitlePage) m_pSys->m_pTitlePage->SetCellText(m_bEnglish ? L"Position" : L"机台坐标", 2);
}

void CCaldexPos::OnPageKey() {
  CCaldexPage::OnPageKey();
  if (m_pSys && m_pSys->m_pTitlePage) m_pSys->m_pTitlePage->SetCellText(m_bEnglish ? L"Position" : L"机台坐标", 2);
}

void CCaldexPos::OnModeChanged() {
  Note(L"mode");
  // Closed first, so a popup opened in the old mode does not stay over the new one.
  if (m_pSys) m_pSys->ClosePopup();
  // AUTO: the core takes the program page's program at once, as cycle start would. With no
  // program open there is nothing to hand over (the core would raise "no program" at the key).
  if (conSysModeCmp(2) && m_pSys && m_pSys->m_pPrgPage) {
    const int kind = 0;
    const CString name = m_pSys->m_pPrgPage->GetProgramName(), text = m_pSys->m_pPrgPage->GetProgramText();
    if (!name.IsEmpty()) {
      // Analysis gets the name and text before the refresh, both for the same kind 0.
      conSysAnalysis(&kind, name, text);
      conSysRefreshPrg(&kind);
    }
  }
  if (m_nView == 0) ShowLetters();
  const double feed = conGetFeedRate();
  conSetFeedrate(&feed);
}

void CCaldexPos::OnSoftKeyPrev() {
  CCaldexPage::OnSoftKeyPrev();
  std::string id;
  // SoftKeyBack fills in an id, which this page does not use.
  if (m_pSys) m_pSys->SoftKeyBack(id);
}

// Key 1 either enters the submenu and shows the view, or, as a leaf, turns to the next view. Keys
// 2 to 4 work on the relative axes: halve one, zero one, zero them together.
void CCaldexPos::OnSoftKeyF(int k) {
  std::string id;
  // The menu step runs before the other tests, so the panel's menu can move even when this page
  // then does nothing with the key.
  const bool entered = StepMenu(k, id);
  if (k == 1 && entered) {
    if (m_pSys && m_pSys->m_pTitlePage) m_pSys->m_pTitlePage->SetCellText(m_bEnglish ? L"Position" : L"机台坐标", 2);
    conSetPosDisplayMode(5);
    ShowView();
    return;
  }
  if (k == 1) {
    m_nView = cd::NextPosView(m_nView);
    ShowLetters();
    // The numbers on show belong to the view just left, so they are zeroed along with the new
    // letters.
    PutText(m_table, 1, 1, L"0.000");
    PutText(m_table, 3, 1, L"0.000");
    if (Milling()) PutText(m_table, 2, 1, L"0.000");
    m_sub.SetView(m_nView);
    conSetPosDisplayMode(5);
    if (m_pSys) m_pSys->ClosePopup();
    return;
  }
  // Relative axes can be changed only while the relative view (1) is on. Leaving here keeps the
  // typed text in the input line.
  if (entered || k < 2 || k > 4 || m_nView != 1 || !m_pSys) return;
  const CString text = m_pSys->GetInputText();
  // A negative axis means the typed text names none; keys 2 and 3 then change nothing, but the
  // input is still cleared below.
  const int axis = cd::RelativeAxisOf(std::wstring(static_cast<const wchar_t*>(text)));
  const double zero = 0.0;
  if (k == 2 && axis >= 0) {
    // Halve the core's own value, not the rounded text in the cell.
    double value = 0.0;
    // A core value of 25.4 becomes 12.7 and is written back for that axis alone.
    conGetRelPos(axis, &value);
    value *= 0.5;
    const uint8_t a = static_cast<uint8_t>(axis);
    conSetRelPos(&a, &value, 0);
  } else if (k == 3 && axis >= 0) {
    const uint8_t a = static_cast<uint8_t>(axis);
    conSetRelPos(&a, &zero, 1);
  } else if (k == 4) {
    // Needs no typed axis. When turning, axis 1 is passed over, so axes 0 and 2 are zeroed.
    for (uint8_t a = 0; a < 3; ++a)
      if (a != 1 || Milling()) conSetRelPos(&a, &zero, 1);
  }
  m_pSys->ClearInput();
}
