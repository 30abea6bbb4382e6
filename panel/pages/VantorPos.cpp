/*
 * Shows the axis positions in two tables: m_single for either the absolute or the relative
 * coordinates, and m_combined for relative, absolute, machine and distance-to-go values together.
 * LayOut builds both tables, after which the panel pushes texts through the Set methods, and
 * m_nView decides which table a pushed text reaches. SelectView changes the view, tells the
 * controller the display mode if one is given, and updates title and visibility. In the relative
 * view InputChar picks an axis and sets it to zero. Rates, overrides, part count and cycle time
 * are passed on to the run-information page.
 */
#include "VantorPos.h"

#include "PageInput.h"
#include "PageStyle.h"
#include "PluginGlobals.h"
#include "VantorRuninfo.h"
#include "VantorTitle.h"
#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorPos, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorPos, CVantorPageBase)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {
// Joins kind and axis number into a key of m_texts: "mach" and 2 give "mach2".
std::wstring Key(const wchar_t* kind, int axis) { return kind + std::to_wstring(axis); }
// Machine kind 1 is treated as a mill with a Y axis; every other value gets the lathe layout.
bool Mill() { return g_nMachineKind == 1; }
}  // namespace

CVantorPos::CVantorPos() : CVantorPageBase(IDD_PAGE_POS) {}

void CVantorPos::DoDataExchange(CDataExchange* pDX) {
  CVantorPageBase::DoDataExchange(pDX);
  if (::GetDlgItem(m_hWnd, IDC_POS_SINGLE)) DDX_Control(pDX, IDC_POS_SINGLE, m_single);
  if (::GetDlgItem(m_hWnd, IDC_POS_COMBINED)) DDX_Control(pDX, IDC_POS_COMBINED, m_combined);
}

// Calls that come before LayOut has built the grid, or that name a cell outside it, are dropped. A
// null text empties the cell.
void CVantorPos::SetCell(CKovCoordinateStatic& table, int row, int col, const wchar_t* text) {
  if (!table.GetSafeHwnd() || row < 0 || row >= static_cast<int>(table.m_rows.size())) return;
  if (col < 0 || col >= static_cast<int>(table.m_rows[static_cast<size_t>(row)].size())) return;
  table.SetCellText(CString(text ? text : L""), row, col);
}

// Writes the starting texts and axis letters each time it runs, so a new layout shows them until
// the next values are pushed. It also leaves m_single shown and m_combined hidden whatever m_nView
// says; ShowView brings them in line with the view.
void CVantorPos::LayOut(CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  const CPageLayout& L = PageLayout;
  // The tables start below the header bar, or without one at 2 percent of the height: 8 for a page
  // 400 high.
  const int t = m_bHeader ? L.nLineHeight : static_cast<int>(cy * 0.02);
  const int l = L.nPageMargin;
  const bool mill = Mill();
  if (m_single.GetSafeHwnd()) {
    // The memory image gets the same size as the control below: cx - l wide and cy - t high.
    m_single.CreateMemoryDC(CRect(l, t, cx, cy));
    m_single.SetWindowPos(nullptr, l, t, cx - l, cy - t, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_single.m_crBackground = PageColors[0];
    m_single.m_crText = PageColors[3];
    // The panel's LCD font is used if it exists by now, so the owner and its font must be set up
    // before the layout; otherwise the page's text font serves.
    m_single.m_pFont = m_pOwner && m_pOwner->m_lcdFont.GetSafeHandle() ? &m_pOwner->m_lcdFont : &PageStyle.m_font[6];
    m_single.m_bCellFrames = PageStyle.m_bFlag != 0;
    m_single.BuildGrid({0.3f, 0.7f}, 4);
    CRect client;
    m_single.GetClientRect(&client);
    // Just the top row is split in the middle, because program and block number need similar room.
    // In a table 400 wide it divides at 200, while the axis rows keep their 0.3 to 0.7 split near
    // 120.
    const int half = client.left + client.Width() / 2;
    m_single.Cell(0, 0).rect.right = half;
    m_single.Cell(0, 1).rect.left = half;
    // On a lathe the Y row stays in the grid with empty texts, so Z is in row 3 on both kinds of
    // machine and axis + 1 is the right row for each.
    const wchar_t* texts[4][2] = {{L"O0000", L"N00000"}, {L"X", L"0.000"}, {mill ? L"Y" : L"", mill ? L"0.000" : L""}, {L"Z", L"0.000"}};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 2; ++c) {
        CKovCoordinateStatic::CoordCell& cell = m_single.Cell(r, c);
        cell.crText = r == 0 || c == 1 ? PageColors[3] : PageColors[4];
        cell.format = DT_SINGLELINE | DT_VCENTER | (c == 1 ? DT_RIGHT : 0);
        cell.text = texts[r][c];
        // The LCD face draws the letter O as a zero: program and block numbers in the page's
        // text face, so "O0123" reads as the title writes it.
        if (r == 0) cell.pFont = &PageStyle.m_font[6];
      }
    }
    // Cells written directly are drawn into the table's image here.
    m_single.PaintAll(&m_single.m_memDC);
    m_single.Invalidate();
  }
  if (m_combined.GetSafeHwnd()) {
    m_combined.CreateMemoryDC(CRect(l, t, cx, cy));
    m_combined.SetWindowPos(nullptr, l, t, cx - l, cy - t, SWP_NOZORDER | SWP_HIDEWINDOW);
    m_combined.m_crBackground = PageColors[0];
    m_combined.m_crText = PageColors[3];
    m_combined.m_pFont = &PageStyle.m_font[6];
    // Nine rows in two blocks: captions in rows 0 and 5, axes in rows 1 to 3 and 6 to 8, with row
    // 4 as a gap. The Set methods count on this when they add 1 or 6 to the axis.
    m_combined.BuildGrid({0.05f, 0.4f, 0.1f, 0.05f, 0.4f}, 9);
    // A caption takes over the room of the value cell beside it, which shrinks to no width. At a
    // width of 400 the left caption runs from 0 to 180 and the right one from 220 to 400.
    for (int r : {0, 5}) {
      m_combined.Cell(r, 0).rect.right = m_combined.Cell(r, 1).rect.right;
      m_combined.Cell(r, 1).rect.left = m_combined.Cell(r, 1).rect.right;
      m_combined.Cell(r, 3).rect.right = m_combined.Cell(r, 4).rect.right;
      m_combined.Cell(r, 4).rect.left = m_combined.Cell(r, 4).rect.right;
      for (int c : {0, 3}) m_combined.Cell(r, c).format = 0;
    }
    for (int r : {0, 1, 2, 3, 5, 6, 7, 8})
      for (int c : {0, 3}) m_combined.Cell(r, c).crText = PageColors[6];
    // On a lathe the relative block is lettered U and W, while the other three blocks keep X and
    // Z.
    struct Text {
      int row, col;
      const wchar_t* text;
    } const texts[] = {
        {0, 0, L"[相对坐标]"}, {0, 3, L"[绝对坐标]"}, {1, 0, mill ? L"X" : L"U"}, {1, 3, L"X"},
        {2, 0, mill ? L"Y" : L""}, {2, 3, mill ? L"Y" : L""}, {3, 0, mill ? L"Z" : L"W"}, {3, 3, L"Z"},
        {5, 0, L"[机械坐标]"}, {5, 3, L"[余量移动]"}, {6, 0, L"X"}, {6, 3, L"X"}, {6, 4, L"0.000"},
        {7, 0, mill ? L"Y" : L""}, {7, 3, mill ? L"Y" : L""}, {7, 4, mill ? L"0.000" : L""}, {8, 0, L"Z"},
        {8, 3, L"Z"}, {8, 4, L"0.000"},
    };
    for (const Text& tx : texts) m_combined.Cell(tx.row, tx.col).text = tx.text;
    m_combined.PaintAll(&m_combined.m_memDC);
    m_combined.Invalidate();
  }
  // Comes last, so the page appears, if nFlags say so, with its tables already filled.
  PlacePage(pInsertAfter, x, y, cx, cy, nFlags);
}

// The text is recorded for any axis number and in any view, but a cell is written just for axes 0
// to 2 and when the view shows absolute values. Axis 2 goes to row 3: column 4 of m_combined or
// column 1 of m_single.
void CVantorPos::SetAbsoluteCoord(const int& axis, const wchar_t* text) {
  m_texts[Key(L"abs", axis)] = text ? text : L"";
  if (axis < 0 || axis > 2) return;
  if (m_nView == POS_VIEW_COMBINED) SetCell(m_combined, axis + 1, 4, text);
  else if (m_nView == POS_VIEW_ABSOLUTE) SetCell(m_single, axis + 1, 1, text);
}

// Works like SetAbsoluteCoord, with column 1 in both tables. In m_single the two share the same
// cells, so the test of m_nView keeps absolute and relative values from overwriting each other.
void CVantorPos::SetRelativeCoord(const int& axis, const wchar_t* text) {
  m_texts[Key(L"rel", axis)] = text ? text : L"";
  if (axis < 0 || axis > 2) return;
  if (m_nView == POS_VIEW_COMBINED) SetCell(m_combined, axis + 1, 1, text);
  else if (m_nView == POS_VIEW_RELATIVE) SetCell(m_single, axis + 1, 1, text);
}

// Machine coordinates have cells in the combined table alone, in the lower block: axis 0 goes to
// row 6, axis 2 to row 8.
void CVantorPos::SetMachineCoord(const int& axis, const wchar_t* text) {
  m_texts[Key(L"mach", axis)] = text ? text : L"";
  if (axis >= 0 && axis <= 2 && m_nView == POS_VIEW_COMBINED) SetCell(m_combined, axis + 6, 1, text);
}

void CVantorPos::SetDistanceToGo(const int& axis, const wchar_t* text) {
  m_texts[Key(L"dist", axis)] = text ? text : L"";
  if (axis >= 0 && axis <= 2 && m_nView == POS_VIEW_COMBINED) SetCell(m_combined, axis + 6, 4, text);
}

// Written to m_single in every view, even while it is hidden, since the combined table has no cell
// for it.
void CVantorPos::SetProgramNameText(const wchar_t* text) { SetCell(m_single, 0, 0, text); }

void CVantorPos::SetBlockNumberText(const wchar_t* text) {
  m_texts[L"block"] = text ? text : L"";
  SetCell(m_single, 0, 1, text);
}

// Rates and overrides are shown by the run-information page.
void CVantorPos::SetFeedRate(const float& value) {
  // Nothing is kept here: without an owner or its run-information page the value is dropped. The
  // same goes for the forwarders that follow.
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetFeedRate(value);
}
void CVantorPos::SetActualFeedRate(const float& value) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetActualFeedRate(value);
}
void CVantorPos::SetSpindleOverride(const float& value) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetSpindleOverride(value);
}
void CVantorPos::SetFeedOverride(const float& value) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetFeedOverride(value);
}
void CVantorPos::SetRapidOverride(const float& value) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetRapidOverride(value);
}
void CVantorPos::SetPartCount(const wchar_t* text) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetPartCount(text);
}
void CVantorPos::SetCycleTime(const wchar_t* text) {
  if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetCycleTime(text);
}

void CVantorPos::ReloadEditor(const void*) {}
void CVantorPos::OnRunLine(const int&) {}

// m_nView is set first because UpdateTitle and ShowView read it. No values are copied between the
// tables, so the newly shown one is filled by the next pushes.
void CVantorPos::SelectView(int view, int displayMode) {
  m_nView = view;
  // Zero is a real display mode, used for the relative view, so a negative number stands for "do
  // not tell the controller".
  if (displayMode >= 0) conSetPosDisplayMode(displayMode);
  UpdateTitle();
  ShowView();
}

// The letters are written again because the relative view uses the same table and may have left U
// and W there.
void CVantorPos::OnSoftKeyF2() {
  SetCell(m_single, 1, 0, L"X");
  SetCell(m_single, 3, 0, L"Z");
  SelectView(POS_VIEW_ABSOLUTE, 1);
}

void CVantorPos::OnSoftKeyF3() { SelectView(POS_VIEW_COMBINED, 5); }

// From the soft key the letters stay as they are and the controller is not told a display mode.
void CVantorPos::OnSoftKeyPrev() { SelectView(POS_VIEW_RELATIVE, -1); }

// Goes round from absolute to combined to relative and back to absolute, with display modes 5, 0
// and 1. The letters U and W are written before the relative view comes up. In any other view the
// key does nothing.
void CVantorPos::OnPageKeyAgain() {
  switch (m_nView) {
    case POS_VIEW_ABSOLUTE: OnSoftKeyF3(); break;
    case POS_VIEW_COMBINED:
      SetCell(m_single, 1, 0, L"U");
      SetCell(m_single, 3, 0, L"W");
      SelectView(POS_VIEW_RELATIVE, 0);
      break;
    case POS_VIEW_RELATIVE: OnSoftKeyF2(); break;
    default: break;
  }
}

// The keys and events from here on have no action on this page.
void CVantorPos::OnSoftKeyF1() {}
void CVantorPos::OnSoftKeyF4() {}
void CVantorPos::OnSoftKeyF5() {}
void CVantorPos::OnSoftKeyNext() {}
void CVantorPos::OnCursorDown() {}
void CVantorPos::OnCursorUp() {}
void CVantorPos::UpdateSoftKeys() {}
void CVantorPos::OnInputKey() {}
void CVantorPos::OnAutoMode() {}
bool CVantorPos::AcceptsPopupInput() { return false; }
// There is no program pane here, so callers must be ready for null.
CVantorPrg* CVantorPos::ProgramPane() { return nullptr; }

namespace {
const wchar_t* TitleOfView(int view) {
  switch (view) {
    case POS_VIEW_ABSOLUTE: return L"现在位置(绝对坐标)";
    case POS_VIEW_RELATIVE: return L"现在位置(相对坐标)";
    case POS_VIEW_COMBINED: return L"现在位置";
    default: return nullptr;
  }
}
}  // namespace

// A view without a title of its own leaves the title bar as it was.
void CVantorPos::UpdateTitle() {
  const wchar_t* title = TitleOfView(m_nView);
  if (title && m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetPageTitle(title);
}

void CVantorPos::ShowView() {
  if (m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd()) m_pOwner->m_inputLine.ShowWindow(SW_HIDE);
  // An unknown view ends here with the input line already hidden but both tables untouched. The
  // test needs the absolute view to have the lowest number and the combined view the highest.
  if (m_nView < POS_VIEW_ABSOLUTE || m_nView > POS_VIEW_COMBINED) return;
  // Absolute and relative share m_single, so this one flag settles the visibility of both tables.
  const bool combined = m_nView == POS_VIEW_COMBINED;
  if (m_combined.GetSafeHwnd()) m_combined.ShowWindow(combined ? SW_SHOW : SW_HIDE);
  if (m_single.GetSafeHwnd()) m_single.ShowWindow(combined ? SW_HIDE : SW_SHOW);
  UpdateTitle();
}

void CVantorPos::OnModeChanged() {
  // In MPG mode, or before any mode, the label stays as it was.
  if (const wchar_t* label = ShowFeedLabelOfMode()) m_strFeedLabel = label;
  double feed = conGetFeedRate();
  conSetFeedrate(&feed);
  UpdateSoftKeys();
}

// U, V, W pick the relative axis to clear and CAN clears it. V names Y, which a lathe lacks:
// there it picks nothing, so CAN then clears whatever was picked before.
void CVantorPos::InputChar(wchar_t code) {
  // Letters and CAN count in the relative view alone; elsewhere a key must not zero an axis.
  if (m_nView != POS_VIEW_RELATIVE || !m_single.GetSafeHwnd()) return;
  if (code == 3) {
    // The pick is not reset after clearing, so a second CAN zeroes the same axis again. Before any
    // valid pick the range test ends the call.
    const int r = m_nClearRow;
    if (r < 1 || r > 3) return;
    // Table rows count from 1 because of the top row, controller axes from 0: row 3 is axis 2.
    const uint8_t axis = static_cast<uint8_t>(r - 1);
    const double zero = 0.0;
    conSetRelPos(&axis, &zero, 1);
    m_single.SetCellBlink(r, 1, false);
    return;
  }
  const int row = pageinput::RelativeRowOfLetter(code, Mill());
  // Any other character leaves the current pick and its blinking as they are.
  if (row < 0) return;
  // The other rows are switched off first, so that the picked row's blinking is the last thing
  // set.
  for (int r = 1; r <= 3; ++r)
    if (r != row) m_single.SetCellBlink(r, 1, false);
  m_single.SetCellBlink(row, 1, true);
  m_nClearRow = row;
}

HBRUSH CVantorPos::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

#ifdef LATHE_PANEL_TEST
void CVantorPos::DescribeForTest(std::wstring& out) {
  out += L"view=" + std::to_wstring(m_nView) + L"\n";
  for (const auto& t : m_texts) out += t.first + L"\t" + t.second + L"\n";
  out += L"clearrow=" + std::to_wstring(m_nClearRow) + L"\n";
  // Both 0 and -1 as timer id mean that no cell is blinking, which is reported as row -1.
  const bool blinking = m_single.m_nBlinkTimerId != 0 && m_single.m_nBlinkTimerId != static_cast<UINT_PTR>(-1);
  out += L"blink=" + std::to_wstring(blinking ? m_single.m_nBlinkRow : -1) + L"\n";
  out += std::wstring(L"feedlabel\t") + m_strFeedLabel + L"\n";
  struct T {
    const wchar_t* name;
    CKovCoordinateStatic* table;
  } tables[] = {{L"single", &m_single}, {L"combined", &m_combined}};
  for (const T& t : tables) {
    if (!t.table->GetSafeHwnd()) continue;
    out += std::wstring(t.name) + L"shown=" + std::to_wstring(t.table->IsWindowVisible() ? 1 : 0) + L"\n";
    for (size_t r = 0; r < t.table->m_rows.size(); ++r)
      for (size_t c = 0; c < t.table->m_rows[r].size(); ++c)
        out += std::wstring(t.name) + L" " + std::to_wstring(r) + L"," + std::to_wstring(c) + L"\t" +
               t.table->m_rows[r][c].text.GetString() + L"\n";
  }
}
#endif
