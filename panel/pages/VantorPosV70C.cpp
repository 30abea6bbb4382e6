/*
 * Keeps one of four coordinate views on screen and switches between them by soft key, mode change
 * or the start of automatic running. Absolute, machine and relative texts go both to the base
 * page's tables and to the three-group pane, so a switch has nothing to refill. m_nView holds the
 * view and m_bInputLevel the second soft-key level, on which F1 and F2 clear a relative axis.
 * Title, windows and captions are all worked out from these two, so they are set first and the
 * three updates follow. The program pane of the fourth view is a full program page that shows its
 * editor alone.
 */
#include "VantorPosV70C.h"

#include "PageStyle.h"
#include "PluginGlobals.h"
#include "VantorRuninfo.h"
#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorSubPosV70C, CVantorSubPage)
IMPLEMENT_DYNAMIC(CVantorPosV70C, CVantorPos)

namespace {
// Kind 1 is handled as three axes X, Y, Z with the same letters in the relative view. Other kinds
// are handled as two axes, X and Z, whose relative letters are U and W.
bool Mill() { return g_nMachineKind == 1; }
enum { IDC_SUBPOS_V70C_TABLE = 1076 };
}  // namespace

// ---- coordinate pane ------------------------------------------------------------------------------

CVantorSubPosV70C::CVantorSubPosV70C() : CVantorSubPage(IDD_PAGE_SUBPOS) {}

// Builds the grid from nothing, so a second call puts the values back to 0.000 until new texts
// arrive. The table begins below the header bar, or 5 pixels down without one, and ends at height:
// with a bar of 30 and a height of 200 it covers 30 to 200.
void CVantorSubPosV70C::LayOut(int y, int width, int height) {
  const int t = m_bHeader ? PageLayout.nLineHeight : 5;
  if (GetSafeHwnd()) {
    m_table.m_crBackground = PageColors[0];
    m_table.m_crText = PageColors[3];
    const RECT place = {5, t, 5 + width, t + (height - t)};
    if (BindTable(m_table, IDC_SUBPOS_V70C_TABLE, place, &PageTableFont)) {
      // SetValue takes texts only while there are exactly four rows, so the old ones are dropped
      // before the grid is built again.
      m_table.m_rows.clear();
      // Three pairs of label and value columns with two gaps between them: three times 0.1 + 0.2
      // and twice 0.05 make the full width of 1.0. Labels are therefore columns 0, 3 and 6, values
      // 1, 4 and 7, and gaps 2 and 5. The loops below and the setters count on these numbers.
      m_table.BuildGrid({0.1f, 0.2f, 0.05f, 0.1f, 0.2f, 0.05f, 0.1f, 0.2f}, 4);
      // Row 0: each group's title spans its label and value columns.
      for (int c : {0, 3, 6}) {
        m_table.Cell(0, c).rect.right = m_table.Cell(0, c + 1).rect.right;
        // The value cell of the title row shrinks to no width at its right edge, after the title
        // cell has taken that edge over. In the other order the title would have nothing to grow
        // into.
        m_table.Cell(0, c + 1).rect.left = m_table.Cell(0, c + 1).rect.right;
      }
      const bool mill = Mill();
      const wchar_t* titles[] = {L"[相对坐标]", L"[绝对坐标]", L"[机床坐标]"};
      const wchar_t* relLabels[] = {mill ? L"X" : L"U", mill ? L"Y" : L"", mill ? L"Z" : L"W"};
      const wchar_t* labels[] = {L"X", mill ? L"Y" : L"", L"Z"};
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 8; ++c) {
          CKovCoordinateStatic::CoordCell& cell = m_table.Cell(r, c);
          cell.crText = (c == 0 || c == 3 || c == 6) ? PageColors[12] : PageColors[3];
          // The relative group has its label on the left (0 is DT_LEFT) and its value on the
          // right; the remaining columns are centred.
          cell.format = c == 0 ? 0 : c == 1 ? DT_RIGHT : DT_CENTER;
          cell.text = L"";
        }
      }
      for (int g = 0; g < 3; ++g) m_table.Cell(0, g * 3).text = titles[g];
      for (int a = 0; a < 3; ++a) {
        // Without a Y axis its row stays in the grid but is left blank, so the row is axis + 1 on
        // both kinds of machine.
        const bool present = mill || a != 1;
        m_table.Cell(a + 1, 0).text = relLabels[a];
        m_table.Cell(a + 1, 3).text = labels[a];
        m_table.Cell(a + 1, 6).text = labels[a];
        for (int c : {1, 4, 7}) m_table.Cell(a + 1, c).text = present ? L"0.000" : L"";
      }
      // Cells written directly are drawn into the table's image here.
      m_table.PaintAll(&m_table.m_memDC);
      m_table.Invalidate();
    }
  }
  // Runs even when the table could not be bound. The pane stays hidden until ShowView of the
  // position page brings it up.
  PlacePage(nullptr, 0, y, width, height, SWP_HIDEWINDOW | SWP_NOZORDER);
}

// Axis 0 to 2 goes to row 1 to 3, below the titles: axis 2 with column 4 is the absolute Z value.
// A text for another axis, or one that comes before LayOut has built the four rows, is dropped; a
// null text empties the cell.
void CVantorSubPosV70C::SetValue(int column, const int& axis, const wchar_t* text) {
  if (axis < 0 || axis > 2 || m_table.m_rows.size() != 4) return;
  m_table.SetCellText(CString(text ? text : L""), axis + 1, column);
}

// 4, 7 and 1 are the value columns of the groups LayOut builds, so a change of the column list
// there has to be made here too.
void CVantorSubPosV70C::SetAbsoluteCoord(const int& axis, const wchar_t* text) { SetValue(4, axis, text); }
void CVantorSubPosV70C::SetMachineCoord(const int& axis, const wchar_t* text) { SetValue(7, axis, text); }
void CVantorSubPosV70C::SetRelativeCoord(const int& axis, const wchar_t* text) { SetValue(1, axis, text); }
// The pane has no group for the distance to go, so the text ends here.
void CVantorSubPosV70C::SetDistanceToGo(const int&, const wchar_t*) {}

#ifdef LATHE_PANEL_TEST
void CVantorSubPosV70C::DescribeForTest(std::wstring& out) { DescribeTable(out, L"coord", m_table); }
#endif

// ---- position page ---------------------------------------------------------------------------------

CVantorPosV70C::CVantorPosV70C() = default;

// Below the header the height is split 40 to 60. With a page of 600 and a header of 40, the
// coordinate pane gets (600 - 40) * 0.4 = 224 pixels from 40 on, and the program pane the other
// 336 from 264 on. Both start hidden.
BOOL CVantorPosV70C::OnInitDialog() {
  CVantorPos::OnInitDialog();
  const CPageLayout& L = PageLayout;
  const int h = m_bHeader ? L.nLineHeight : 0;
  const int H = L.nPageHeight;
  const int c = static_cast<int>((H - h) * 0.4);
  m_coordPane.m_pTableFont = &PageTableFont;
  if (m_coordPane.Create(IDD_PAGE_SUBPOS, this) && m_coordPane.GetSafeHwnd()) m_coordPane.LayOut(h, L.nPageWidth, c);
  // Set before Create, because CVantorPrg::OnInitDialog already lays its children out by m_bHeader
  // and passes m_pOwner on to its own position page.
  m_prgPane.m_pOwner = m_pOwner;
  m_prgPane.m_bHeader = m_bHeader;
  if (m_prgPane.Create(IDD_PAGE_PRG, this) && m_prgPane.GetSafeHwnd()) {
    m_prgPane.PlacePage(nullptr, 0, h + c, L.nPageWidth, H - c - h, SWP_HIDEWINDOW | SWP_NOZORDER);
    // Has to follow PlacePage: the editor is sized from the pane's client area, which is final
    // only then.
    m_prgPane.ShowEditorOnly(PRG_VIEW_PROGRAM);
    m_prgPane.SetHeaderTitle(L"程序");
  }
  return TRUE;
}

// Both receive the text whichever view is shown, so the hidden one is up to date when the operator
// switches to it. The two setters below do the same.
void CVantorPosV70C::SetAbsoluteCoord(const int& axis, const wchar_t* text) {
  CVantorPos::SetAbsoluteCoord(axis, text);
  m_coordPane.SetAbsoluteCoord(axis, text);
}
void CVantorPosV70C::SetMachineCoord(const int& axis, const wchar_t* text) {
  CVantorPos::SetMachineCoord(axis, text);
  m_coordPane.SetMachineCoord(axis, text);
}
void CVantorPosV70C::SetRelativeCoord(const int& axis, const wchar_t* text) {
  CVantorPos::SetRelativeCoord(axis, text);
  m_coordPane.SetRelativeCoord(axis, text);
}

// The text arrives untyped through the base page's virtual method. The cast checks nothing, so the
// caller must pass a vector of lines; CVantorPrg::ReloadEditor returns on null.
void CVantorPosV70C::ReloadEditor(const void* programText) {
  m_prgPane.ReloadEditor(static_cast<const std::vector<std::wstring>*>(programText));
}
// Goes straight to OnAutoRunLine, past the view and mode tests of CVantorPrg::OnRunLine.
void CVantorPosV70C::OnRunLine(const int& line) { m_prgPane.OnAutoRunLine(line); }
// Pressing the page key again leaves the view as it is; F1 to F4 choose it.
void CVantorPosV70C::OnPageKeyAgain() {}
void CVantorPosV70C::OnSoftKeyF5() {}
void CVantorPosV70C::OnSoftKeyNext() {}

// Callers change m_nView and m_bInputLevel first, since the three updates read them. F1, F3 and F4
// have the popup closed, because it asks for a program name and only the coordinates-and-program
// view accepts one.
void CVantorPosV70C::AfterSwitch(bool closePopup) {
  UpdateTitle();
  ShowView();
  UpdateSoftKeys();
  if (closePopup && m_pOwner) m_pOwner->ClosePopup();
}

// Absolute and relative view share the single table, so its first column is relabelled on a
// switch. Null leaves a label alone and an empty string blanks it: with two axes the relative view
// writes U, blank and W, while the absolute view writes X and Z and does not touch row 2.
void CVantorPosV70C::SetAxisLabels(bool relative) {
  const bool mill = Mill();
  const wchar_t* labels[3] = {L"X", mill ? L"Y" : nullptr, L"Z"};
  if (relative && !mill) {
    labels[0] = L"U";
    labels[1] = L"";
    labels[2] = L"W";
  }
  for (int r = 0; r < 3; ++r)
    if (labels[r]) SetCell(m_single, r + 1, 0, labels[r]);
}

// The axis is counted as in the coordinate setters: 0 is X or U, 2 is Z or W.
void CVantorPosV70C::ClearRelativeAxis(uint8_t axis) {
  const double zero = 0.0;
  conSetRelPos(&axis, &zero, 1);
}

// On the clear level this key zeroes the first relative axis and the view stays. Otherwise it goes
// to the absolute view and puts the axis letters back, which the relative view may have changed.
void CVantorPosV70C::OnSoftKeyF1() {
  if (m_bInputLevel && (m_nView == POS_VIEW_RELATIVE || m_nView == POS_VIEW_COMBINED)) {
    ClearRelativeAxis(0);
    return;
  }
  m_nView = POS_VIEW_ABSOLUTE;
  SetAxisLabels(false);
  conSetPosDisplayMode(1);
  AfterSwitch(true);
}

void CVantorPosV70C::OnSoftKeyF2() {
  if (m_bInputLevel && (m_nView == POS_VIEW_RELATIVE || m_nView == POS_VIEW_COMBINED)) {
    // The second clear key is for W or Z, which is axis 2, not 1.
    ClearRelativeAxis(2);
    return;
  }
  m_nView = POS_VIEW_COORD_PROGRAM;
  AfterSwitch(false);
}

void CVantorPosV70C::OnSoftKeyF3() {
  if (m_bInputLevel) return;
  // The test comes before the view is set: the first press only shows the relative view, and a
  // second press with that view already up opens the clear level. Set the view first and one press
  // would do both.
  if (m_nView == POS_VIEW_RELATIVE) m_bInputLevel = true;
  m_nView = POS_VIEW_RELATIVE;
  SetAxisLabels(true);
  conSetPosDisplayMode(0);
  AfterSwitch(true);
}

// Two presses work as for F3. The combined table is not relabelled, as SetAxisLabels writes to the
// single table only.
void CVantorPosV70C::OnSoftKeyF4() {
  if (m_bInputLevel) return;
  if (m_nView == POS_VIEW_COMBINED) m_bInputLevel = true;
  m_nView = POS_VIEW_COMBINED;
  conSetPosDisplayMode(5);
  AfterSwitch(true);
}

// Leaves the clear level but keeps the view, so the captions of the view keys come back.
void CVantorPosV70C::OnSoftKeyPrev() {
  if (!m_bInputLevel) return;
  m_bInputLevel = false;
  AfterSwitch(false);
}

void CVantorPosV70C::OnAutoMode() {
  m_nView = POS_VIEW_COORD_PROGRAM;
  // The level is dropped with the view; F3 and F4 return at once while it is on.
  m_bInputLevel = false;
  AfterSwitch(false);
}

// Acts only on an open popup in the program view. What was typed after the prefix is replaced by
// the bare prefix, then the pane steps to another program; the argument 1 or 0 tells down from up.
void CVantorPosV70C::OnCursorDown() {
  if (!m_pOwner || !m_pOwner->IsPopupOpen() || m_nView != POS_VIEW_COORD_PROGRAM) return;
  m_pOwner->SetPopupText(L"程序名 O ");
  m_prgPane.StepProgram(1);
}

void CVantorPosV70C::OnCursorUp() {
  if (!m_pOwner || !m_pOwner->IsPopupOpen() || m_nView != POS_VIEW_COORD_PROGRAM) return;
  m_pOwner->SetPopupText(L"程序名 O ");
  m_prgPane.StepProgram(0);
}

// An unknown view returns before a window is touched, so the screen stays as it was. The
// coordinate pane and the program pane are shown and hidden together.
void CVantorPosV70C::ShowView() {
  bool single = false, combined = false, program = false;
  switch (m_nView) {
    case POS_VIEW_ABSOLUTE:
    case POS_VIEW_RELATIVE: single = true; break;
    case POS_VIEW_COMBINED: combined = true; break;
    case POS_VIEW_COORD_PROGRAM: program = true; break;
    default: return;
  }
  const std::pair<CWnd*, bool> windows[] = {
      {&m_single, single}, {&m_combined, combined}, {&m_coordPane, program}, {&m_prgPane, program}};
  for (const auto& w : windows)
    if (w.first->GetSafeHwnd()) w.first->ShowWindow(w.second ? SW_SHOW : SW_HIDE);
}

void CVantorPosV70C::UpdateTitle() {
  // In the order of the POS_VIEW values, which index the table after the range test. The doubled
  // && is the Windows way to write one & where & marks a shortcut letter.
  static const wchar_t* const kTitles[] = {L"绝对坐标", L"相对坐标", L"综合坐标", L"坐标&&程序"};
  if (m_nView >= 0 && m_nView <= 3) SetHeaderTitle(kTitles[m_nView]);
}

// Label 0 belongs to the return key and 1 to 5 to F1 to F5. "marked" is the index of the key of
// the current view, -1 for none. "highlight" is a bit mask: 0x6 has bits 1 and 2 set, which lights
// the two clear keys on F1 and F2.
void CVantorPosV70C::UpdateSoftKeys() {
  if (!m_pOwner) return;
  struct Labels {
    const wchar_t* text[6];
    unsigned highlight;
    int marked;
  };
  static const Labels kViews[] = {
      {{L"", L"绝对坐标", L"坐标&&程序", L"相对坐标", L"综合坐标", L""}, 0, 1},
      {{L"", L"绝对坐标", L"坐标&&程序", L"相对坐标", L"综合坐标", L""}, 0, 3},
      {{L"", L"绝对坐标", L"坐标&&程序", L"相对坐标", L"综合坐标", L""}, 0, 4},
      {{L"", L"绝对坐标", L"坐标&&程序", L"相对坐标", L"综合坐标", L""}, 0, 2},
  };
  static const Labels kRelativeClear = {{L"︿", L"U轴清零", L"W轴清零", L"", L"", L""}, 0x6, -1};
  static const Labels kCombinedClear = {{L"︿", L"X轴清零", L"Z轴清零", L"", L"", L""}, 0x6, -1};
  if (m_nView < 0 || m_nView > 3) return;
  const Labels* labels = &kViews[m_nView];
  if (m_bInputLevel && m_nView == POS_VIEW_RELATIVE) labels = &kRelativeClear;
  else if (m_bInputLevel && m_nView == POS_VIEW_COMBINED) labels = &kCombinedClear;
  for (int i = 0; i < 6; ++i) {
    const bool highlight = (labels->highlight >> i) & 1u;
    const bool marked = labels->marked == i;
    m_pOwner->SetSoftKeyLabel(i, labels->text[i], &highlight, &marked);
  }
}

void CVantorPosV70C::OnModeChanged() {
  if (m_pOwner) m_pOwner->ClosePopup();
  // On entering automatic mode the program page's text and name are given to the core for
  // analysis. GetProgramText returns the stored text, so an edit not stored yet is not part of it.
  if (conSysModeCmp(2) && m_pOwner && m_pOwner->m_pPrgPage) {
    std::wstring text, name;
    m_pOwner->m_pPrgPage->GetProgramText(text);
    m_pOwner->m_pPrgPage->GetProgramName(name);
    const int zero = 0;
    conSysAnalysis(&zero, name.c_str(), text.c_str());
    conSysRefreshPrg(&zero);
  }
  // Stays null in a mode not listed below; view and feed label are then left as they were.
  const wchar_t* label = nullptr;
  if (conSysModeCmp(2) || conSysModeCmp(0) || conSysModeCmp(1)) {
    m_nView = POS_VIEW_COORD_PROGRAM;
    label = L"编程速率:";
  } else if (conSysModeCmp(4)) {
    m_nView = POS_VIEW_ABSOLUTE;
    label = L"单步速率:";
  } else if (conSysModeCmp(5) || conSysModeCmp(6)) {
    m_nView = POS_VIEW_ABSOLUTE;
    label = L"手动速率:";
  }
  if (label) {
    m_strFeedLabel = label;
    if (m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetFeedLabel(label);
  }
  const double feed = conGetFeedRate();
  conSetFeedrate(&feed);
  UpdateSoftKeys();
  ShowView();
  UpdateTitle();
}

// In the relative view keys go to the base page, which clears an axis by letter and CAN. In the
// program view O opens the popup, and once it is open ';' looks up the typed name. The absolute
// and combined views ignore keys.
void CVantorPosV70C::InputChar(wchar_t code) {
  if (m_nView == POS_VIEW_RELATIVE) {
    CVantorPos::InputChar(code);
    return;
  }
  if (m_nView != POS_VIEW_COORD_PROGRAM || !m_pOwner) return;
  if (m_pOwner->IsPopupOpen()) {
    if (code == L';' && m_prgPane.FindProgramFromPopup(true)) m_prgPane.UpdateTitle();
  } else if (code == L'O') {
    m_pOwner->OpenPopup(0, L"程序名 O ", 1);
  }
}

// IN acts on the open popup only: once closed its last text is stale.
void CVantorPosV70C::OnInputKey() {
  if (!m_pOwner || !m_pOwner->IsPopupOpen()) return;
  if (m_prgPane.FindProgramFromPopup(true)) m_prgPane.UpdateTitle();
}

bool CVantorPosV70C::AcceptsPopupInput() { return m_nView == POS_VIEW_COORD_PROGRAM; }
CVantorPrg* CVantorPosV70C::ProgramPane() { return &m_prgPane; }

#ifdef LATHE_PANEL_TEST
void CVantorPosV70C::DescribeForTest(std::wstring& out) {
  CVantorPos::DescribeForTest(out);
  out += L"level=" + std::to_wstring(m_bInputLevel ? 1 : 0) + L"\n";
  out += L"coordshown=" + std::to_wstring(m_coordPane.GetSafeHwnd() && m_coordPane.IsWindowVisible() ? 1 : 0) + L"\n";
  out += L"prgshown=" + std::to_wstring(m_prgPane.GetSafeHwnd() && m_prgPane.IsWindowVisible() ? 1 : 0) + L"\n";
  std::wstring text;
  m_prgPane.GetProgramText(text);
  // Line ends become '|' so that the whole text stays on one line of the output.
  for (wchar_t& ch : text)
    if (ch == L'\n') ch = L'|';
  out += L"panetext\t" + text + L"\n";
  out += L"panecaret=" + std::to_wstring(m_prgPane.m_editor.m_nCurLine) + L"\n";
  if (m_coordPane.GetSafeHwnd()) m_coordPane.DescribeForTest(out);
}
#endif
