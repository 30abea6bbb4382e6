/*
 * Runs two views in one page area: a tool-offset list and a work-coordinate table, with m_nView
 * deciding which is visible and which one keys reach. A letter or soft key opens a prompt through
 * OpenPrompt, which stores the kind of entry in m_nInputKind; typed characters go into the popup
 * until OnInputKey uses that kind to pick the calculation. Results go to the controller first, and
 * the cell then shows the value that was sent or handed back. The lists must be laid out before
 * they are filled, and m_pOwner must be set for prompts and soft-key labels to work.
 */
#include "VantorOffsetV70C.h"

#include <cwchar>
#include <string>

#include "CtrlEdit.h"
#include "OffsetInput.h"
#include "PageStyle.h"
#include "PluginGlobals.h"
#include "VantorV70BSys.h"
#include "WorkCoordInput.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorOffsetV70C, CVantorOffset)

namespace {

std::wstring Format(const wchar_t* format, double v) {
  wchar_t buf[64];
  swprintf(buf, 64, format, v);
  return buf;
}

// The core call takes both arguments by address and the axis as a byte, hence the local copy. Axis
// 0 is X and 2 is Z, as in the work table's labels.
double WorkValue(int system, int axis) {
  const uint8_t a = static_cast<uint8_t>(axis);
  return conSysGetWorkcoord(&system, &a);
}

// The in-place editor's own code for the panel's decimal point (46 deletes in its letter mode).
UINT EditorCode(const CCtrlEdit& edit, wchar_t code) {
  if (code == L'.' || code == 5001) return edit.m_bAlphaMode ? 190u : 46u;
  return code;
}

}  // namespace

// The map is built from the same CellOf that places values in the table, so both agree on where a
// value lies. Index 0, 1, 2 of each entry is axis X, Y, Z.
CVantorOffsetV70C::CVantorOffsetV70C() {
  for (int s = 0; s < workcoord::kSystemCount; ++s) {
    auto& cells = WorkCoordCellMap[s];
    for (int a = 0; a < 3; ++a) {
      const workcoord::Cell c = workcoord::CellOf(s, a);
      cells[static_cast<size_t>(a)] = {c.row, c.column};
    }
  }
}

void CVantorOffsetV70C::DoDataExchange(CDataExchange* pDX) {
  CVantorOffset::DoDataExchange(pDX);
  // DDX_Control fails on a control the dialog template lacks, so the work list is bound only if it
  // exists. Without it m_workList has no window, which is why the methods below test GetSafeHwnd
  // first.
  if (::GetDlgItem(m_hWnd, IDC_OFFSET_WORKLIST)) DDX_Control(pDX, IDC_OFFSET_WORKLIST, m_workList);
}

BOOL CVantorOffsetV70C::OnInitDialog() {
  // The V70B page's own start-up lays out another list; this page lays out its two.
  CVantorPageBase::OnInitDialog();
  // Both lists get the same rectangle below the header, since one of them is hidden at a time.
  // With a header of 30 and a page height of 400, top is 30 and height 370. Without a header the
  // list starts at 0 and takes the full height.
  const CPageLayout& L = PageLayout;
  const int h = m_bHeader ? L.nLineHeight : 0;
  const int r = L.nRowHeight;
  if (m_list.GetSafeHwnd()) {
    int reserved = h + r, top = h, width = L.nPageWidth, height = L.nPageHeight - h;
    LayoutOffsetList(reserved, top, width, height);
    // Rows must exist before FillOffsetList, which writes only into rows already there.
    // OnRowChanged comes last because the wear flag depends on the cursor the fill has set.
    InsertOffsetRows();
    FillOffsetList();
    OnRowChanged();
  }
  if (m_rowLine.GetSafeHwnd()) m_rowLine.ShowWindow(SW_HIDE);
  if (m_workList.GetSafeHwnd()) {
    int reserved = h + r, top = h, width = L.nPageWidth, height = L.nPageHeight - h;
    LayoutWorkList(reserved, top, width, height);
    FillWorkList();
    SetWorkCursor(2, 1);
  }
  // Both layout methods show their window through SWP_SHOWWINDOW, so this has to follow them to
  // hide the list of the other view.
  ShowView();
  return TRUE;
}

void CVantorOffsetV70C::LayoutOffsetList(int&, int& top, int& width, int& height) {
  const CPageLayout& L = PageLayout;
  m_list.ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
  m_list.SetWindowPos(nullptr, L.nPageMargin, top, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
  const DWORD ex = m_list.GetExtendedStyle();
  m_list.m_bRowMode = (ex & LVS_EX_FULLROWSELECT) != 0;
  m_list.SetExtendedStyle(ex | 0x40000 | LVS_EX_FULLROWSELECT);
  m_list.m_bGridLines = true;
  m_list.m_crRowText = PageColors[3];
  m_list.m_crRowBk = PageColors[0];
  m_list.m_crCursorText = PageColors[3];
  m_list.m_crCursorBk = 0xF0B0A8;
  m_list.m_header.m_crBk = PageColors[0];
  m_list.m_header.m_crText = PageColors[12];
  m_list.m_header.m_pFont = &PageTableFont;
  if (m_list.m_header.GetSafeHwnd()) m_list.m_header.Invalidate();
  m_list.SetFont(&PageTableFont, TRUE);
  // The list keeps the font's address here, so PageTableFont must outlive the list. The same holds
  // for the header above.
  m_list.m_pFont = &PageTableFont;
  m_list.SetRowHeight(L.nRowHeight);
  struct Column {
    const wchar_t* heading;
    double fraction;
  } const columns[] = {{L"序号", 0.12}, {L"", 0.12}, {L"X", 0.25}, {L"Z", 0.25}, {L"R", 0.2}, {L"T", 0.06}};
  // The columns are added once, so a repeated layout does not double them. The fractions add up to
  // 1, but each width is cut to whole pixels: a width of 810 gives 97, 97, 202, 202, 162 and 48,
  // together 808. The column kind is set after the columns are there to be indexed.
  if (m_list.GetColumnCount() == 0) {
    for (int c = 0; c < 6; ++c)
      m_list.AddColumn(c, columns[c].heading, LVCFMT_LEFT, static_cast<int>(width * columns[c].fraction), c);
    m_list.m_vecColumnKind[0] = kColumnLocked;
  }
}

void CVantorOffsetV70C::LayoutWorkList(int&, int& top, int& width, int& height) {
  const CPageLayout& L = PageLayout;
  m_workList.SetWindowPos(nullptr, L.nPageMargin, top, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
  const DWORD ex = m_workList.GetExtendedStyle();
  m_workList.m_bRowMode = (ex & LVS_EX_FULLROWSELECT) != 0;
  m_workList.SetExtendedStyle(ex | 0x40008);
  m_workList.m_crRowText = m_workList.m_crCursorText = m_workList.m_crCellText = PageColors[3];
  m_workList.m_crRowBk = m_workList.m_crCursorBk = m_workList.m_crCellBk = PageColors[0];
  m_workList.m_header.m_crBk = PageColors[0];
  m_workList.m_header.m_crText = PageColors[12];
  m_workList.m_header.m_pFont = &PageTableFont;
  m_workList.SetFont(&PageTableFont, TRUE);
  m_workList.m_pFont = &PageTableFont;
  m_workList.m_pEditFont = &PageStyle.m_font[8];
  m_workList.SetRowHeight(L.nRowHeight);
  // Columns alternate between a narrow locked label (even) and a wide editable value (odd), giving
  // three label-value pairs side by side. The fractions add up to 0.978, so about two percent of
  // the width stays free.
  if (m_workList.GetColumnCount() == 0) {
    static const double kWidths[6] = {0.06, 0.266, 0.06, 0.266, 0.06, 0.266};
    for (int c = 0; c < 6; ++c) {
      m_workList.AddColumn(c, L"", LVCFMT_LEFT, static_cast<int>(width * kWidths[c]), c);
      m_workList.m_vecColumnKind[static_cast<size_t>(c)] = c % 2 ? kColumnEdit : kColumnLocked;
    }
  }
}

// R and T are read back from the core like X and Z: a cell shows what the core stores.
void CVantorOffsetV70C::FillOffsetList() {
  if (!m_list.GetSafeHwnd()) return;
  // Bounded by the rows present as well as by kRowCount, so a shorter list is filled as far as it
  // goes. OffsetNumberOfRow gives wear and geometry rows their own numbers, so one core call
  // serves both.
  for (int row = 0; row < offsetinput::kRowCount && row < m_list.GetItemCount(); ++row) {
    const bool wear = offsetinput::IsWearRow(row);
    const int number = offsetinput::OffsetNumberOfRow(row);
    m_list.SetCellText(row, 1, wear ? L"磨损" : L"偏置");
    for (int axis = 0; axis < 3; ++axis) {
      const double v = conSysGetOffsetValue(&number, &axis);
      // Axis 0 to 2 goes to column 2 to 4, because column 0 holds the number and column 1 the wear
      // or geometry mark. The format pads to nine characters: 12.5 becomes three blanks and
      // 12.500.
      m_list.SetCellText(row, axis + 2, Format(L"%9.3lf", v).c_str());
    }
    // T is axis 3 and is shown as a whole number on geometry rows only. On a wear row the text
    // stays empty, which also clears whatever the cell held.
    const int tAxis = 3;
    wchar_t t[16] = L"";
    if (!wear) swprintf(t, 16, L"%d", static_cast<int>(conSysGetOffsetValue(&number, &tAxis)));
    m_list.SetCellText(row, 5, t);
  }
  m_list.RedrawWindow();
  // A refill puts the cursor back on the first row; a caller that wants to keep the place has to
  // save it first.
  m_list.SelectCell(0, 1);
  m_list.m_nItem = 0;
  m_list.m_nSubItem = 1;
}

void CVantorOffsetV70C::FillWorkList() {
  if (!m_workList.GetSafeHwnd()) return;
  using workcoord::CellOf;
  // An open editor belongs to a cell that is about to be rewritten, so it goes before any text
  // changes. Callers that care whether an edit was open must ask before calling this.
  m_workList.DeleteEditor();
  m_workList.DeleteCombo();
  CCtrlListCustomized::CQuietFill quiet(m_workList);
  // Starts at the current row count, so only missing rows are added: a refresh rewrites texts in
  // place, while a list just emptied is built again from row 0. The labels repeat every seven
  // rows, one band of work systems each.
  for (int row = m_workList.GetItemCount(); row < workcoord::kRowCount; ++row) {
    const wchar_t* label = L"";
    if (row == 2 || row == 9 || row == 16) label = L"X";
    if (row == 4 || row == 11 || row == 18) label = L"Z";
    m_workList.InsertRow(row, label);
  }
  for (int s = 0; s < workcoord::kSystemCount; ++s) {
    const workcoord::Cell x = CellOf(s, 0), z = CellOf(s, 2);
    // A system's title stands two rows above its X value, so an X in row 9 has its title in row 7.
    // Values in column 1 use the row labels inserted above; those further right need their own
    // letter in the column to their left, such as column 2 for a value in column 3.
    m_workList.SetCellText(x.row - 2, x.column, workcoord::SystemTitle(s));
    if (x.column > 1) {
      m_workList.SetCellText(x.row, x.column - 1, L"X");
      m_workList.SetCellText(z.row, z.column - 1, L"Z");
    }
    m_workList.SetCellText(x.row, x.column, Format(L"%3.3lf", WorkValue(s, 0)).c_str());
    m_workList.SetCellText(z.row, z.column, Format(L"%3.3lf", WorkValue(s, 2)).c_str());
  }
  for (int row = 0; row < workcoord::kRowCount; ++row) {
    RowData* data = m_workList.GetRowData(row);
    if (!data) continue;
    if (!data->cells.empty()) data->cells[0].bRowActive = workcoord::IsActiveRow(row);
    // The G59 band has its values in column 1 only.
    if (row >= 12)
      for (size_t c : {size_t(3), size_t(5)})
        if (c < data->cells.size()) {
          // Applies from row 12 on, past the second band, whose Z row is 11. The size test keeps a
          // row with fewer cells from being indexed past its end.
          data->cells[c].nAccess = 0;
          data->cells[c].bEnabled = false;
        }
  }
  m_workList.Invalidate();
}

void CVantorOffsetV70C::SetWorkCursor(int row, int column) {
  if (!m_workList.GetSafeHwnd()) return;
  // The selection and the two index members are set together because FindWorkCoordCell reads the
  // members to decide which system and axis an input goes to.
  m_workList.SelectCell(row, column);
  m_workList.m_nItem = row;
  m_workList.m_nSubItem = column;
}

// The notice comes after every change of a work offset, from this page or from a program: the
// values are read again where the cursor stands.
void CVantorOffsetV70C::RefreshWorkCoords() {
  if (!m_workList.GetSafeHwnd()) return;
  // Cursor and editor state are read before the fill, since FillWorkList deletes the editor. The
  // table is refilled even while hidden, so its values are current when the view is switched to.
  const int row = m_workList.m_nItem, column = m_workList.m_nSubItem;
  const bool editing = m_workList.GetEditRow() >= 0;
  FillWorkList();
  if (editing || m_nView == kWorkView) SetWorkCursor(row, column);
}

// Only the wear flag follows the row here; the row-number line is hidden on this page and the
// title depends on the view alone.
void CVantorOffsetV70C::OnRowChanged() { m_bWearRow = offsetinput::IsWearRow(ToolRow()); }

// A negative index means no current row; input then goes to the first row instead of passing a
// negative row on.
int CVantorOffsetV70C::ToolRow() const { return m_list.m_nItem < 0 ? 0 : m_list.m_nItem; }

void CVantorOffsetV70C::UpdateTitle() {
  SetHeaderTitle(m_nView == kWorkView ? L"刀补-->工件坐标系" : L"刀补-->刀具偏置");
}

void CVantorOffsetV70C::ShowView() {
  const bool work = m_nView == kWorkView;
  if (m_list.GetSafeHwnd()) m_list.ShowWindow(work ? SW_HIDE : SW_SHOW);
  if (m_workList.GetSafeHwnd()) m_workList.ShowWindow(work ? SW_SHOW : SW_HIDE);
}

void CVantorOffsetV70C::UpdateSoftKeys() {
  if (!m_pOwner) return;
  struct Label {
    const wchar_t* text;
    bool active, selected;
  };
  const bool work = m_nView == kWorkView;
  Label cells[6] = {};
  // Index 0 is the way back handled by OnSoftKeyPrev, and 1 to 5 are F1 to F5, so a label moved
  // here must move together with its handler. At the view level the labels only mark the current
  // view; at the input level the last two appear in the work view alone.
  for (Label& c : cells) c = {L"", false, false};
  if (!m_bInputLevel) {
    cells[1] = {L"刀具偏置", false, !work};
    cells[3] = {L"工件坐标系", false, work};
  } else {
    cells[0] = {L"︿", true, false};
    cells[1] = {L"测量输入", true, false};
    cells[2] = {L"+输入", true, false};
    if (work) {
      cells[4] = {L"全部清零", true, false};
      cells[5] = {L"录入机床坐标", true, false};
    }
  }
  for (int i = 0; i < 6; ++i) m_pOwner->SetSoftKeyLabel(i, cells[i].text, &cells[i].active, &cells[i].selected);
}

void CVantorOffsetV70C::RefreshView() {
  UpdateTitle();
  UpdateSoftKeys();
  ShowView();
}

// These wrappers let a page without an owner behave as if the popup were closed and empty. A true
// PopupOpen therefore also proves that m_pOwner is set, which InputChar relies on.
bool CVantorOffsetV70C::PopupOpen() const { return m_pOwner && m_pOwner->IsPopupOpen(); }
CString CVantorOffsetV70C::PopupInput() const { return m_pOwner ? m_pOwner->GetPopupInput() : CString(); }
CString CVantorOffsetV70C::PopupPrompt() const { return m_pOwner ? m_pOwner->GetPopupText() : CString(); }
// Closing leaves m_nInputKind as it is. A caller that abandons an entry has to reset the kind
// itself, or the next IN is still read as that kind.
void CVantorOffsetV70C::ClosePopup() {
  if (m_pOwner) m_pOwner->ClosePopup();
}

void CVantorOffsetV70C::OpenPrompt(int kind, const wchar_t* prompt) {
  if (!m_pOwner) return;
  // A prompt of another kind gives way to the new one.
  if (m_nInputKind != kind) ClosePopup();
  m_nInputKind = kind;
  m_pOwner->OpenPopup(0, prompt, 1);
}

// Overridden empty so that the base page's reaction to a repeated page key does not run here.
void CVantorOffsetV70C::OnPageKeyAgain() {}

void CVantorOffsetV70C::OnSoftKeyF1() {
  // One key has three meanings, tested in this order: measure prompt at the input level, entering
  // the input level in the tool view, and otherwise switching back from the work view. A switch
  // drops the pending prompt, as its kind was chosen for the other view.
  if (m_bInputLevel) {
    OpenPrompt(kMeasure, L"测量输入");
  } else if (m_nView == kToolView) {
    m_bInputLevel = true;
  } else {
    m_nView = kToolView;
    m_nInputKind = kNoKind;
    ClosePopup();
  }
  RefreshView();
}

void CVantorOffsetV70C::OnSoftKeyF2() {
  if (m_bInputLevel) OpenPrompt(kIncremental, L"+输入");
  RefreshView();
}

void CVantorOffsetV70C::OnSoftKeyF3() {
  if (m_nView == kWorkView) {
    m_bInputLevel = true;
  } else {
    m_nView = kWorkView;
    m_nInputKind = kNoKind;
    ClosePopup();
  }
  RefreshView();
}

void CVantorOffsetV70C::OnSoftKeyF4() {
  if (m_nView == kWorkView && m_bInputLevel) ClearAllWorkCoords();
}

void CVantorOffsetV70C::OnSoftKeyF5() {
  if (m_nView == kWorkView && m_bInputLevel) TakeMachinePosition();
}

// Leaving the input level abandons the entry in progress: kind and popup are both cleared, so a
// later IN cannot apply it.
void CVantorOffsetV70C::OnSoftKeyPrev() {
  if (m_bInputLevel) {
    m_bInputLevel = false;
    m_nInputKind = kNoKind;
    ClosePopup();
  }
  RefreshView();
}

void CVantorOffsetV70C::OnCursorRight() {
  if (m_nView == kWorkView) {
    if (m_workList.GetSafeHwnd()) m_workList.MoveRight();
    return;
  }
  CVantorOffset::OnCursorRight();
}

void CVantorOffsetV70C::OnCursorLeft() {
  if (m_nView == kWorkView) {
    if (m_workList.GetSafeHwnd()) m_workList.MoveLeft();
    return;
  }
  CVantorOffset::OnCursorLeft();
}

void CVantorOffsetV70C::OnCursorUp() {
  if (m_nView == kWorkView) {
    // The key message is sent, not posted, so the list has handled the move before this returns.
    if (m_workList.GetSafeHwnd()) m_workList.SendMessage(WM_KEYDOWN, VK_UP, 0);
    return;
  }
  CVantorOffset::OnCursorUp();
}

void CVantorOffsetV70C::OnCursorDown() {
  if (m_nView == kWorkView) {
    if (m_workList.GetSafeHwnd()) m_workList.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    return;
  }
  CVantorOffset::OnCursorDown();
}

void CVantorOffsetV70C::OnPageUp() {
  if (m_nView == kWorkView) {
    if (m_workList.GetSafeHwnd()) m_workList.PageUp(-1);
    return;
  }
  CVantorOffset::OnPageUp();
}

void CVantorOffsetV70C::OnPageDown() {
  if (m_nView == kWorkView) {
    if (m_workList.GetSafeHwnd()) m_workList.PageDown(-1);
    return;
  }
  CVantorOffset::OnPageDown();
}

void CVantorOffsetV70C::InputChar(wchar_t code) {
  // An open prompt takes every character first, letters included. That is how a measure or
  // incremental prompt receives its axis letter: X, 1, 2 becomes the input X12, which ToolInput
  // splits again. Only without a prompt does a letter open one.
  if (PopupOpen()) {
    m_pOwner->PopupChar(&code);
    return;
  }
  if (m_nView == kToolView) {
    if (code == L'U' || code == L'W') {
      const wchar_t prompt[2] = {code, 0};
      OpenPrompt(kIncrementalLetter, prompt);
    } else if (code == L'X' || code == L'Z') {
      const wchar_t prompt[2] = {code, 0};
      OpenPrompt(kAbsoluteLetter, prompt);
    }
    // The tool list never opens an editor: other codes have nowhere to go.
    return;
  }
  if (code == L'U' || code == L'V' || code == L'W' || code == L'X' || code == L'Y' || code == L'Z') {
    const wchar_t prompt[2] = {code, 0};
    OpenPrompt(code == L'U' || code == L'V' || code == L'W' ? kIncremental : kMeasure, prompt);
    return;
  }
  // Remaining codes go to the in-place editor and are dropped when no cell is being edited.
  if (CCtrlEdit* edit = m_workList.m_pEdit) edit->InputChar(EditorCode(*edit, code));
}

void CVantorOffsetV70C::ReplaceLastChar(wchar_t code) {
  if (m_nView != kWorkView) return;
  if (CCtrlEdit* edit = m_workList.m_pEdit) edit->ReplaceLastChar(static_cast<WORD>(EditorCode(*edit, code)));
}

bool CVantorOffsetV70C::AcceptsPopupInput() { return m_nView == kToolView; }

void CVantorOffsetV70C::OnModeChanged() { ClosePopup(); }

void CVantorOffsetV70C::OnInputKey() {
  if (m_nView == kWorkView) {
    // The kind is reset after use, so the next IN without a new prompt takes the in-place editor's
    // value. Any other kind also goes to the editor in this view.
    if (m_nInputKind == kMeasure || m_nInputKind == kIncremental) {
      ApplyWorkCoordInput(m_nInputKind == kMeasure, m_nInputKind == kIncremental);
      m_nInputKind = kNoKind;
    } else {
      InputWorkCoordFromEditor();
    }
    return;
  }
  ToolInput();
}

void CVantorOffsetV70C::ToolInput() {
  if (!m_list.GetSafeHwnd()) return;
  // Prompt and input are copied before any branch closes the popup they come from.
  const std::wstring input = PopupInput().GetString();
  const std::wstring prompt = PopupPrompt().GetString();
  const int row = ToolRow();
  switch (m_nInputKind) {
    case kRecorded: {
      const int column = offsetinput::ColumnOfLetter(prompt.empty() ? 0 : prompt[0]);
      if (column != 1 && column != 2) return;
      const double value = _wtof(input.c_str());
      const int system = conGetPartZeroIdx();
      // The offset is the recorded machine position less the typed value and the active work
      // offset, which counts twice in X. Recorded 100, typed 40 and a work offset of 10 give 100 -
      // 40 - 20 = 40 in X, but 100 - 40 - 10 = 50 in Z.
      const double result = column == 1 ? m_dRecordedX - value - 2 * WorkValue(system, 0)
                                        : m_dRecordedZ - value - WorkValue(system, 2);
      // The result is a geometry offset: a wear row neither stores nor shows it.
      if (!offsetinput::IsWearRow(row)) {
        const int number = offsetinput::OffsetNumberOfRow(row);
        const int axis = column - 1;
        conSysSetOffsetValue(&number, &axis, &result);
        ShowResult(row, column + 1, result);
      }
      ClosePopup();
      return;
    }
    case kMeasure:
    case kIncremental: {
      // The input's first character is the letter; the kind decides set or add.
      const int column = offsetinput::ColumnOfLetter(input.empty() ? (prompt.empty() ? 0 : prompt[0]) : input[0]);
      if (column < 0) return;
      // Input X12.5 gives the column of X and the value 12.5; a letter alone counts as 0. The
      // final 1 in the call shifts the shown cell one to the right, past the wear or geometry
      // column.
      const double value = input.size() > 1 ? _wtof(input.c_str() + 1) : 0.0;
      ApplyOffsetInput(column, value, m_nInputKind == kIncremental, 1);
      return;
    }
    default: {
      if (prompt.empty()) return;
      const wchar_t letter = prompt[0];
      const int column = offsetinput::ColumnOfLetter(letter);
      const bool incremental = offsetinput::IsIncrementalLetter(letter);
      // Here the letter is in the prompt, so the whole input is the number. IN on an empty prompt
      // clears the offset to zero, whether the letter sets or adds, provided the letter has a
      // column.
      if (!input.empty()) {
        ApplyOffsetInput(column, _wtof(input.c_str()), incremental, 1);
        return;
      }
      if (column < 0) return;
      const int number = offsetinput::OffsetNumberOfRow(row);
      const int axis = column - 1;
      const double zero = 0.0;
      conSysSetOffsetValue(&number, &axis, &zero);
      m_list.SetCellText(row, column + 1, L"0.000");
      m_list.GoToCell(row, column + 1);
      ClosePopup();
      return;
    }
  }
}

bool CVantorOffsetV70C::FindWorkCoordCell(int* system, int* axis) {
  return workcoord::SystemOfCell(m_workList.m_nItem, m_workList.m_nSubItem, system, axis);
}

void CVantorOffsetV70C::ShowWorkValue(int row, int column, double value, bool moveCursor) {
  const std::wstring text = Format(L"%3.3lf", value);
  // The old cell's editor holds its text as it was: moving on must not write that back.
  if (moveCursor) m_workList.DeleteEditor();
  m_workList.SetCellText(row, column, text.c_str());
  if (moveCursor) SetWorkCursor(row, column);
  // An editor open on this very cell must get the new text too, or it would go on showing, and
  // later hand back, the old one. Editors on other cells are left alone.
  if (CCtrlEdit* edit = m_workList.m_pEdit) {
    if (m_workList.GetEditRow() == row && m_workList.GetEditColumn() == column) {
      edit->m_strText = text.c_str();
      edit->MoveCaretToEnd();
      edit->Invalidate();
    }
  }
  m_workList.InvalidateCell(row, column);
}

void CVantorOffsetV70C::ApplyWorkCoordInput(bool measure, bool incremental) {
  const workcoord::Request request = workcoord::ReadRequest(PopupPrompt().GetString(), PopupInput().GetString());
  if (!request.act) return;
  int system = 0, axis = 0;
  if (!FindWorkCoordCell(&system, &axis)) return;
  const int letterAxis = workcoord::AxisOfLetter(request.letter);
  // A letter in the request overrides the axis under the cursor, while the system still comes from
  // the cursor. With the cursor on a system's X cell, a Z entry changes that system's Z, and the
  // cursor moves there.
  if (letterAxis >= 0) axis = letterAxis;
  const double value = _wtof(request.value.c_str());
  double result = 0.0;
  if (measure)
    conWCSMeasure(system, axis, value, &result);
  else
    conInputWorkCoord(system, axis, value, &result, incremental ? 0 : 1);
  const workcoord::Cell target = workcoord::CellOf(system, axis);
  ShowWorkValue(target.row, target.column, result, true);
  ClosePopup();
}

void CVantorOffsetV70C::InputWorkCoordFromEditor() {
  CCtrlEdit* edit = m_workList.m_pEdit;
  if (!edit) return;
  int system = 0, axis = 0;
  if (!FindWorkCoordCell(&system, &axis)) return;
  // Text that does not start with a number reads as 0. The cursor stays put, so the editor remains
  // open and takes over the core's answer.
  const double value = _wtof(edit->m_strText.GetString());
  double result = 0.0;
  conInputWorkCoord(system, axis, value, &result, 1);
  ShowWorkValue(m_workList.m_nItem, m_workList.m_nSubItem, result, false);
  ClosePopup();
}

void CVantorOffsetV70C::ClearAllWorkCoords() {
  // The core is cleared before the window test, so the offsets go to zero even when no list
  // exists. The rows are then dropped and rebuilt, as FillWorkList adds only what is missing.
  for (int s = 0; s < workcoord::kSystemCount; ++s)
    for (int a = 0; a < 3; ++a) {
      double result = 0.0;
      conInputWorkCoord(s, a, 0.0, &result, 1);
    }
  if (!m_workList.GetSafeHwnd()) return;
  m_workList.DeleteAllRows();
  FillWorkList();
  SetWorkCursor(2, 1);
}

void CVantorOffsetV70C::TakeMachinePosition() {
  int system = 0, axis = 0;
  if (!FindWorkCoordCell(&system, &axis)) return;
  const bool mill = g_nMachineKind == 1;
  // Y is measured only when g_nMachineKind is 1; otherwise its offset is left untouched. The
  // cursor does not move, so the user stays on the cell that selected the system.
  for (int a : {0, 1, 2}) {
    if (a == 1 && !mill) continue;
    double result = 0.0;
    conWCSMeasure(system, a, 0.0, &result);
    const workcoord::Cell c = workcoord::CellOf(system, a);
    ShowWorkValue(c.row, c.column, result, false);
  }
}

#ifdef LATHE_PANEL_TEST
void CVantorOffsetV70C::DescribeForTest(std::wstring& out) {
  out += L"view=" + std::to_wstring(m_nView) + L"\n";
  out += L"level=" + std::to_wstring(m_bInputLevel ? 1 : 0) + L"\n";
  out += L"kind=" + std::to_wstring(m_nInputKind) + L"\n";
  out += L"cur=" + std::to_wstring(m_list.m_nItem) + L"," + std::to_wstring(m_list.m_nSubItem) + L"\n";
  out += L"wear=" + std::to_wstring(m_bWearRow ? 1 : 0) + L"\n";
  out += std::wstring(L"header\t") + m_header.GetCellText(0, 0).GetString() + L"\n";
  if (m_list.GetSafeHwnd()) {
    out += L"toolvisible=" + std::to_wstring(m_list.IsWindowVisible() ? 1 : 0) + L"\n";
    const int row = ToolRow();
    // The current row is listed as well and appears twice if it is one of the fixed rows. Empty
    // cells are printed here, whereas the work table further down prints only cells with text.
    for (int r : {0, 1, 6, 7, row})
      for (int c = 0; c < 6; ++c)
        out += L"cell " + std::to_wstring(r) + L"," + std::to_wstring(c) + L"\t" + m_list.GetItemText(r, c).GetString() + L"\n";
  }
  if (!m_workList.GetSafeHwnd()) return;
  out += L"workvisible=" + std::to_wstring(m_workList.IsWindowVisible() ? 1 : 0) + L"\n";
  out += L"workcur=" + std::to_wstring(m_workList.m_nItem) + L"," + std::to_wstring(m_workList.m_nSubItem) + L"\n";
  out += L"workedit=" + std::to_wstring(m_workList.GetEditRow()) + L"," + std::to_wstring(m_workList.GetEditColumn()) +
         L"\t" + (m_workList.m_pEdit ? m_workList.m_pEdit->m_strText.GetString() : L"") + L"\n";
  out += L"workrows=" + std::to_wstring(m_workList.GetItemCount()) + L"\n";
  for (int r = 0; r < m_workList.GetItemCount(); ++r)
    for (int c = 0; c < 6; ++c) {
      const CString t = m_workList.GetItemText(r, c);
      if (!t.IsEmpty()) out += L"work " + std::to_wstring(r) + L"," + std::to_wstring(c) + L"\t" + t.GetString() + L"\n";
    }
}
#endif
