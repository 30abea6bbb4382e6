// The Caldex offset page: tool offsets and work coordinates, typed into the panel's input line.
#include <cwchar>

#include "CaldexPageRules.h"
#include "CaldexPages.h"
#include "CaldexSys.h"
#include "PageStyle.h"
#include "PluginGlobals.h"
#include "controllor.h"

#include <commctrl.h>

namespace cp = caldexpages;

namespace {

// Shows tool offsets and work coordinates in two tables on one page and writes what is typed into
// the controller. m_nView picks the table, and m_nSet picks which offsets the list's cells stand
// for. OnInputKey sorts the typed text into a mode switch, a measurement or a plain value, while
// soft keys reach the same input methods directly. The helpers in caldexpages translate a cell
// into an offset number and axis, or a work system and axis. After a write the cell is filled from
// the controller, not from the typed text. A refused entry leaves the input line as it was, and a
// finished one clears it.
constexpr UINT kModeId = 1109, kListId = 1120, kWorkId = 1078, kOffsetPaneId = 1090;

// The format must take exactly one double, so row numbers are passed as doubles too: 1.0 with
// %03.0f gives 001.
std::wstring Fixed(const wchar_t* format, double v) {
  wchar_t buf[64];
  swprintf(buf, 64, format, v);
  return buf;
}

void SetHeading(CCtrlListCustomized& list, int column, const wchar_t* text) {
  if (!list.GetSafeHwnd()) return;
  LVCOLUMNW c = {};
  // With only the text flag set, the column keeps its width and alignment.
  c.mask = LVCF_TEXT;
  c.pszText = const_cast<wchar_t*>(text);
  list.SetColumn(column, &c);
  if (list.m_header.GetSafeHwnd()) list.m_header.Invalidate();
}

void SetUpList(CCtrlListCustomized& list, CFont* font) {
  list.m_pFont = font;
  list.SetFont(font);
  list.SetExtendedStyle(list.GetExtendedStyle() | 0x40000 | LVS_EX_DOUBLEBUFFER);
  list.m_crRowBk = PageColors[13];
  list.m_crRowText = PageColors[10];
  list.m_crCursorBk = PageColors[14];
  list.m_crCursorText = PageColors[13];
  list.m_header.m_crBk = PageColors[13];
  list.m_header.m_crText = PageColors[12];
  // The page font has the Chinese glyphs of the headings.
  list.m_header.m_pFont = font;
  list.SetRowHeight(PageLayout.nRowHeight);
}

// The list as high as its heading and whole rows: its last row is never cut in half.
void FitListToRows(CCtrlListCustomized& list, int rowHeight) {
  if (!list.GetSafeHwnd()) return;
  // LVIR_BOUNDS in the left field asks for the whole row's rectangle. The measured height wins
  // over the one passed in, which serves only when the list has no row to measure.
  RECT item = {LVIR_BOUNDS, 0, 0, 0};
  if (::SendMessageW(list.GetSafeHwnd(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)) && item.bottom > item.top)
    rowHeight = item.bottom - item.top;
  if (rowHeight <= 0) return;
  RECT window, client, head = {0, 0, 0, 0};
  ::GetWindowRect(list.GetSafeHwnd(), &window);
  ::GetClientRect(list.GetSafeHwnd(), &client);
  if (list.m_header.GetSafeHwnd()) ::GetWindowRect(list.m_header.GetSafeHwnd(), &head);
  // With a client height of 500, a heading of 30 and rows of 32, 470 is left for rows; 470 % 32 is
  // 22, so the window loses 22 pixels and shows 14 whole rows.
  const int rows = client.bottom - (head.bottom - head.top);
  const int cut = rows % rowHeight;
  // A list with room for one row or less is left alone, since cutting could leave it with no row
  // at all.
  if (cut == 0 || rows <= rowHeight) return;
  ::SetWindowPos(list.GetSafeHwnd(), nullptr, 0, 0, window.right - window.left, window.bottom - window.top - cut,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

}  // namespace

bool CCaldexOffset::Milling() const { return g_nMachineKind == 1; }

// Each table is set up only if the dialog template holds its control and subclassing works, which
// is why the other methods test the window handles. The mode strip and the list share the page's
// height; the work table covers both and starts hidden.
BOOL CCaldexOffset::OnInitDialog() {
  CCaldexPage::OnInitDialog();
  m_bEnglish = CaldexEnglish();
  const CPageLayout& L = PageLayout;
  const int w = L.nPageWidth, h = L.nPageHeight, t = 2 * L.nLineHeight + 5;
  CFont* f7 = &PageStyle.m_font[6];

  m_sub.Create(this, kOffsetPaneId);
  m_sub.LayOut(L.nPageMargin + w, 0, L.nRuninfoWidth, h);
  m_sub.SetView(3);

  if (::GetDlgItem(m_hWnd, kModeId) && m_mode.SubclassDlgItem(kModeId, this)) {
    ::SetWindowPos(m_mode.GetSafeHwnd(), nullptr, 0, 0, w, t, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_mode.CreateMemoryDC(RECT{0, 0, w, t});
    m_mode.m_crBackground = m_mode.m_crMemBackground = PageColors[13];
    m_mode.m_crText = PageColors[10];
    m_mode.m_pFont = f7;
    m_mode.BuildGrid({0.6f, 0.1f, 0.2f}, 2);
    auto& r0 = m_mode.m_rows[0];
    // The first row becomes one wide cell for the hint. The last cell's right edge must be taken
    // before the loop empties the rectangles.
    r0[0].rect.right = r0.back().rect.right;
    for (size_t c = 1; c < r0.size(); ++c) r0[c].rect = RECT{0, 0, 0, 0};
    r0[0].text = m_bEnglish ? L"Input Mode (A)Absolute (I)Increment" : L"输入模式 (A)绝对 (I)增量";
    r0[0].crText = PageColors[15];
    r0[0].format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    auto& r1 = m_mode.m_rows[1];
    r1[0].text = m_bEnglish ? L"Absolute" : L"绝对输入";
    r1[0].crText = PageColors[10];
    r1[0].format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    r1[1].text = L"T";
    r1[1].crText = PageColors[15];
    r1[2].text = L"00";
    r1[2].crText = PageColors[10];
    m_mode.PaintAll(&m_mode.m_memDC);
    m_mode.Invalidate(FALSE);
  }

  if (::GetDlgItem(m_hWnd, kListId) && m_list.SubclassDlgItem(kListId, this)) {
    ::SetWindowPos(m_list.GetSafeHwnd(), nullptr, 0, t, w, h - t, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetUpList(m_list, f7);
    // A fifth of the width each: the mill's five columns fill the list, the lathe's three take 60
    // percent of it.
    const int cw = static_cast<int>(w * 0.2);
    m_list.AddColumn(0, m_bEnglish ? L"NO." : L"番号", LVCFMT_CENTER, cw, 0);
    if (Milling()) {
      const wchar_t* zh[4] = {L"(形状)H", L"(磨耗)H", L"(形状)D", L"(磨耗)D"};
      const wchar_t* en[4] = {L"(GEOM)H", L"(WEAR)H", L"(GEOM)D", L"(WEAR)D"};
      for (int c = 0; c < 4; ++c) m_list.AddColumn(c + 1, m_bEnglish ? en[c] : zh[c], LVCFMT_CENTER, cw, c + 1);
    } else {
      m_list.AddColumn(1, m_bEnglish ? L"XWear" : L"X轴磨耗", LVCFMT_CENTER, cw, 1);
      m_list.AddColumn(2, m_bEnglish ? L"ZWear" : L"Z轴磨耗", LVCFMT_CENTER, cw, 2);
    }
    const int rows = cp::OffsetRows(Milling());
    // The rows go in unseen: a list repainting at each of its 400 rows is slow to start.
    {
      CCtrlListCustomized::CQuietFill quiet(m_list);
      m_list.SetItemCount(rows);
      for (int r = 0; r < rows; ++r) m_list.InsertRow(r, Fixed(L"%03.0f", r + 1.0).c_str());
    }
    // Column 0 holds the row number, which is not for editing.
    if (!m_list.m_vecColumnKind.empty()) m_list.m_vecColumnKind[0] = kColumnLocked;
    FillOffsetList();
    m_list.SelectCell(0, 1);
    // OffsetInput and MeasureInput read these two fields to find the target cell, so they are set
    // together with the selection.
    m_list.m_nItem = 0;
    m_list.m_nSubItem = 1;
    // Has to wait until the rows are in, because it measures the first one.
    FitListToRows(m_list, PageLayout.nRowHeight);
  }

  if (::GetDlgItem(m_hWnd, kWorkId) && m_work.SubclassDlgItem(kWorkId, this)) {
    ::SetWindowPos(m_work.GetSafeHwnd(), nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    SetUpList(m_work, f7);
    // Labels sit in the even columns and values in the odd ones; together they take 0.978 of the
    // width.
    const double widths[cp::kWorkColumns] = {0.06, 0.266, 0.06, 0.266, 0.06, 0.266};
    for (int c = 0; c < cp::kWorkColumns; ++c)
      m_work.AddColumn(c, L"", c % 2 ? LVCFMT_RIGHT : LVCFMT_CENTER, static_cast<int>(w * widths[c]), c);
    {
      CCtrlListCustomized::CQuietFill quiet(m_work);
      for (int r = 0; r < cp::kWorkRows; ++r) m_work.InsertRow(r, cp::WorkLabel(r, 0).c_str());
    }
    FillWorkTable();
    SelectWork(2, 1);
  }
  m_nView = kList;
  ShowTables();
  return TRUE;
}

// Reads each value afresh from the controller for the set in m_nSet. Cells that stand for no
// offset are left as they are.
void CCaldexOffset::FillOffsetList() {
  if (!m_list.GetSafeHwnd()) return;
  const bool milling = Milling();
  const int rows = cp::OffsetRows(milling), columns = milling ? 4 : 2;
  CCtrlListCustomized::CQuietFill quiet(m_list);  // one repaint when it ends, not one per cell
  for (int r = 0; r < rows; ++r)
    for (int c = 1; c <= columns; ++c) {
      const cp::OffsetCell o = cp::OffsetOfCell(milling, m_nSet, r, c);
      if (o.ok) m_list.SetCellText(r, c, Fixed(L"%9.3lf", conSysGetOffsetValue(&o.number, &o.axis)).c_str());
    }
}

void CCaldexOffset::FillWorkTable() {
  if (!m_work.GetSafeHwnd()) return;
  CCtrlListCustomized::CQuietFill quiet(m_work);  // one repaint when it ends
  // Column 0 is skipped because its labels went in with the rows. Elsewhere a cell shows a value
  // if it maps to a system and axis, and a label if not.
  for (int r = 0; r < cp::kWorkRows; ++r)
    for (int c = 1; c < cp::kWorkColumns; ++c) {
      int system = 0, axis = 0;
      if (cp::WorkSystemOfCell(r, c, system, axis)) {
        const uint8_t a = static_cast<uint8_t>(axis);
        m_work.SetCellText(r, c, Fixed(L"%3.3lf", conSysGetWorkcoord(&system, &a)).c_str());
      } else {
        m_work.SetCellText(r, c, cp::WorkLabel(r, c).c_str());
      }
    }
}

// Only the lathe changes its headings, as it shows one set at a time in the same two columns. The
// refill must come after m_nSet is changed, because the set decides which offset a cell stands
// for.
void CCaldexOffset::SetColumnSet(int set) {
  m_nSet = set;
  if (!Milling()) {
    const bool wear = set == cp::kWearSet;
    SetHeading(m_list, 1, wear ? (m_bEnglish ? L"XWear" : L"X轴磨耗") : (m_bEnglish ? L"XLength" : L"X轴刀长"));
    SetHeading(m_list, 2, wear ? (m_bEnglish ? L"ZWear" : L"Z轴磨耗") : (m_bEnglish ? L"ZLength" : L"Z轴刀长"));
  }
  FillOffsetList();
}

void CCaldexOffset::ShowTables() {
  if (m_nView != kList && m_nView != kWork) return;
  const bool list = m_nView == kList;
  // A table is shown with what the core holds now (a program or another page may have set it).
  if (!list && m_work.GetSafeHwnd() && !m_work.IsWindowVisible()) FillWorkTable();
  if (m_mode.GetSafeHwnd()) m_mode.ShowWindow(list ? SW_SHOW : SW_HIDE);
  if (m_list.GetSafeHwnd()) m_list.ShowWindow(list ? SW_SHOW : SW_HIDE);
  if (m_work.GetSafeHwnd()) m_work.ShowWindow(list ? SW_HIDE : SW_SHOW);
}

void CCaldexOffset::ShowList(int set) {
  m_nView = kList;
  SetColumnSet(set);
  ShowTables();
}

// Whatever view is asked for, the list goes back to the wear set. A view that is neither list nor
// work is stored, but ShowTables then leaves the windows untouched.
void CCaldexOffset::SetView(const int& view) {
  Note(L"set-view " + std::to_wstring(view));
  m_nView = view;
  SetColumnSet(cp::kWearSet);
  ShowTables();
}

void CCaldexOffset::OnPageKey() {
  Note(L"page-key");
  ShowTitle();
  // The list shows the set its INPUT writes to.
  ShowList(cp::kWearSet);
}

void CCaldexOffset::ShowTitle() {
  if (m_pSys && m_pSys->m_pTitlePage) m_pSys->m_pTitlePage->SetCellText(m_bEnglish ? L"Ofs./Set" : L"偏置/设定", 2);
}

// Without a system object the typed text counts as empty.
CString CCaldexOffset::Typed() { return m_pSys ? m_pSys->GetInputText() : CString(); }

void CCaldexOffset::ClearTyped() {
  if (m_pSys) m_pSys->ClearInput();
}

// Gives the refusal message itself, so a caller only has to return on false, before it clears the
// input.
bool CCaldexOffset::TypedValue(double& value) {
  if (cp::OffsetValue(static_cast<const wchar_t*>(Typed()), value)) return true;
  Refuse();
  return false;
}

void CCaldexOffset::Refuse() {
  // The kept value stays, and so does the text: the trainee mends it rather than types it again.
  const wchar_t* sign = conSysLoadLanString2(L"APP_WARNING_FORMAT");
  // The English text stands in when the language table has no entry or an empty one.
  AfxMessageBox(sign && sign[0] ? sign : L"Format error!");
}

// Text without an axis letter always passes. On the lathe's Z column (axis 2) a letter for axis 0
// is refused, and a cellAxis of -1 refuses every axis letter.
bool CCaldexOffset::LetterFits(int cellAxis) {
  const int letter = cp::AxisOfInput(static_cast<const wchar_t*>(Typed()));
  if (letter < 0 || letter == cellAxis) return true;
  Refuse();
  return false;
}

// ---- soft keys ----

void CCaldexOffset::OnSoftKeyF(int k) {
  std::string id;
  // The result and the id have to be read together, because the key number alone does not tell the
  // action: key 2 can mean the length set, teach_inc or the offset menu.
  const bool submenu = StepMenu(k, id);
  switch (k) {
    case 1:
      if ((submenu && id == "offset") || (!submenu && id == "wear")) {
        ShowList(cp::kWearSet);
      } else if (!submenu && id == "teach_mac") {
        TeachMachine();
      }
      break;
    case 2:
      if ((submenu && id == "offset") || (!submenu && id == "length")) {
        ShowList(cp::kLengthSet);
      } else if (!submenu && id == "teach_inc") {
        WorkInput(false, true);
      }
      break;
    case 3:
      if (submenu) {
        ShowTitle();
        ShowList(cp::kWearSet);
      } else if (id == "inc") {
        // Incremental input of what is shown: the selected offset, or the selected work value.
        OffsetInput(true);
      }
      break;
    case 5:
      if (submenu && id == "work") {
        m_nView = kWork;
        ShowTables();
      }
      break;
    default: break;
  }
}

// Steps the soft-key menu back one level. Only the id "work" changes the view; with any other the
// current table stays.
void CCaldexOffset::OnSoftKeyPrev() {
  Note(L"prev");
  if (!m_pSys) return;
  m_pSys->ClosePopup();
  std::string id;
  m_pSys->SoftKeyBack(id);
  if (id == "work") m_nView = kWork;
  ShowTables();
}

// ---- keys ----

void CCaldexOffset::OnCursor(UINT vk) {
  Note(L"cursor " + std::to_wstring(vk));
  if (m_nView == kWork) {
    // WorkStep moves these copies, and SelectWork then stores them. An unknown key leaves them
    // unchanged and merely selects the same cell again.
    int row = m_nWorkRow, column = m_nWorkColumn;
    switch (vk) {
      case VK_DOWN: cp::WorkStep(row, column, 1, 0); break;
      case VK_UP: cp::WorkStep(row, column, -1, 0); break;
      case VK_RIGHT: cp::WorkStep(row, column, 0, 1); break;
      case VK_LEFT: cp::WorkStep(row, column, 0, -1); break;
      default: break;
    }
    SelectWork(row, column);
    return;
  }
  if (!m_list.GetSafeHwnd()) return;
  switch (vk) {
    case VK_DOWN: m_list.MoveDown(); break;
    case VK_UP: m_list.MoveUp(); break;
    case VK_RIGHT: m_list.MoveRight(); break;
    case VK_LEFT: m_list.MoveLeft(); break;
    case VK_NEXT: m_list.PageDown(-1); break;
    case VK_PRIOR: m_list.PageUp(-1); break;
    default: break;
  }
  // The number column is no value: the cursor stays on the values.
  if (m_list.m_nSubItem < 1) {
    m_list.m_nSubItem = 1;
    m_list.SelectCell(m_list.m_nItem, 1);
  }
}

// The position is kept even without a table window, since WorkInput and TeachMachine take their
// target cell from these two fields and not from the list.
void CCaldexOffset::SelectWork(int row, int column) {
  m_nWorkRow = row;
  m_nWorkColumn = column;
  if (!m_work.GetSafeHwnd()) return;
  m_work.SelectCell(row, column);
  m_work.m_nItem = row;
  m_work.m_nSubItem = column;
  m_work.EnsureVisible(row, FALSE);
}

void CCaldexOffset::OnInputKey() {
  Note(L"input-key");
  const std::wstring text = static_cast<const wchar_t*>(Typed());
  if (text == L"A" || text == L"a" || text == L"I" || text == L"i") {
    const bool absolute = text == L"A" || text == L"a";
    m_nInputMode = absolute ? 0 : 1;
    if (m_mode.GetSafeHwnd() && m_mode.m_rows.size() > 1)
      m_mode.SetCellText(absolute ? (m_bEnglish ? L"Absolut" : L"绝对输入") : (m_bEnglish ? L"Increment" : L"增量输入"), 1, 0);
    ClearTyped();
    return;
  }
  const int axis = cp::AxisOfInput(text);
  // An axis letter means a measurement whatever the input mode is; the mode matters only for plain
  // numbers.
  if (axis >= 0) MeasureInput(axis);
  else OffsetInput(m_nInputMode != 0);
}

void CCaldexOffset::ShowOffset(int row, int column) {
  const cp::OffsetCell o = cp::OffsetOfCell(Milling(), m_nSet, row, column);
  if (!o.ok || !m_list.GetSafeHwnd()) return;
  // What the core holds: a value it refused is never shown as stored.
  m_list.SetCellText(row, column, Fixed(L"%9.3lf", conSysGetOffsetValue(&o.number, &o.axis)).c_str());
  m_list.SelectCell(row, column);
  m_list.m_nItem = row;
  m_list.m_nSubItem = column;
}

// Replaces the selected offset or adds to it; in the work view the entry is handed to WorkInput.
// With 10.25 stored and 0.5 typed, adding aims at 10.75 and replacing at 0.5.
void CCaldexOffset::OffsetInput(bool add) {
  if (m_nView == kWork) {
    WorkInput(false, add);
    return;
  }
  const int row = m_list.m_nItem, column = m_list.m_nSubItem;
  const cp::OffsetCell o = cp::OffsetOfCell(Milling(), m_nSet, row, column);
  if (o.ok) {
    // The lathe's columns are its X and Z; the mill's H and D are no axis.
    if (!LetterFits(Milling() ? -1 : (column == 1 ? 0 : 2))) return;
    double value = 0.0;
    if (!TypedValue(value)) return;
    // Added to what the core holds, not to the rounded text of the cell.
    const double was = conSysGetOffsetValue(&o.number, &o.axis), wanted = add ? was + value : value;
    // Checked before the write, so a value the cell cannot show whole never reaches the
    // controller.
    if (!cp::ShownWhole(wanted)) {
      Refuse();
      return;
    }
    if (add) conSysAddOffsetValue(&o.number, &o.axis, &value);
    else conSysSetOffsetValue(&o.number, &o.axis, &value);
    ShowOffset(row, column);
    // Reads back and compares without tolerance, so a value the controller rejected or altered is
    // reported. The cell already shows what is really stored.
    if (conSysGetOffsetValue(&o.number, &o.axis) != wanted) {
      Refuse();
      return;
    }
  }
  ClearTyped();
}

void CCaldexOffset::MeasureInput(int axis) {
  if (m_nView == kWork) {
    WorkInput(true, false);
    return;
  }
  // The mill measures no tool in the list, the lathe no Y.
  if (Milling() || (axis != 0 && axis != 2)) {
    Refuse();
    return;
  }
  // With no row selected the measurement goes to the first one. The column follows from the typed
  // letter, not from the cursor: axis 0 takes column 1, axis 2 takes column 2.
  const int row = m_list.m_nItem < 0 ? 0 : m_list.m_nItem;
  const int column = axis == 0 ? 1 : 2;
  const cp::OffsetCell o = cp::OffsetOfCell(false, m_nSet, row, column);
  if (o.ok) {
    double value = 0.0;
    if (!TypedValue(value)) return;
    const int other = cp::OtherSetNumber(m_nSet, row);
    const double zero = 0.0;
    double result = 0.0;
    // Must be read before the measurement, which changes the stored offset; it is the only copy to
    // go back to if the result cannot be shown.
    const double was = conSysGetOffsetValue(&o.number, &o.axis);
    conOffsetMeasure(axis, &o.number, &o.axis, &value, &result);
    if (!cp::ShownWhole(result)) {
      // A cell cannot show it: the offset goes back to what it was.
      conSysSetOffsetValue(&o.number, &o.axis, &was);
      ShowOffset(row, column);
      Refuse();
      return;
    }
    // An accepted measurement zeroes the same row and axis in the other set, so measuring a length
    // clears that wear. It comes after the check, so a refused measurement leaves the other set
    // alone.
    conSysSetOffsetValue(&other, &o.axis, &zero);
    ShowOffset(row, column);
  }
  ClearTyped();
}

// Finds the cell from system and axis, refreshes it from the controller and moves the cursor
// there.
void CCaldexOffset::ShowWork(int system, int axis) {
  int row = 0, column = 0;
  if (!cp::WorkCellOf(system, axis, row, column) || !m_work.GetSafeHwnd()) return;
  const uint8_t a = static_cast<uint8_t>(axis);
  m_work.SetCellText(row, column, Fixed(L"%3.3lf", conSysGetWorkcoord(&system, &a)).c_str());
  SelectWork(row, column);
}

// Serves three kinds of entry for the selected work cell: measure, replace and add. In the list
// view or on a label cell nothing is written and the input is just cleared.
void CCaldexOffset::WorkInput(bool measure, bool incremental) {
  int system = 0, axis = 0;
  if (m_nView == kWork && cp::WorkSystemOfCell(m_nWorkRow, m_nWorkColumn, system, axis)) {
    // The cell decides the axis: a letter of another is a slip, not a measure of this one.
    if (!LetterFits(axis)) return;
    double value = 0.0;
    if (!TypedValue(value)) return;
    const uint8_t a = static_cast<uint8_t>(axis);
    const double was = conSysGetWorkcoord(&system, &a);
    // A measurement cannot be checked here, as its result is known only once the controller has
    // worked it out; it is tested after the write.
    if (!measure && !cp::ShownWhole(incremental ? was + value : value)) {
      Refuse();
      return;
    }
    double result = 0.0;
    // The last argument of conInputWorkCoord is 1 to replace and 0 to add.
    if (measure) conWCSMeasure(system, axis, value, &result);
    else conInputWorkCoord(system, axis, value, &result, incremental ? 0 : 1);
    const double now = conSysGetWorkcoord(&system, &a);
    // With 100 stored and 5 typed, adding must leave exactly 105 and replacing exactly 5. A
    // measurement has no value to compare with, so it only has to fit the cell.
    const bool kept = measure ? cp::ShownWhole(now) : now == (incremental ? was + value : value);
    if (!kept) {
      // The core refused it, or the cell could not show it: what was there stays.
      if (now != was) conInputWorkCoord(system, axis, was, &result, 1);
      ShowWork(system, axis);
      Refuse();
      return;
    }
    ShowWork(system, axis);
  }
  ClearTyped();
}

// Stores the axis's current machine position as the selected work coordinate. Typed text plays no
// part, yet it is cleared, in the list view as well.
void CCaldexOffset::TeachMachine() {
  int system = 0, axis = 0;
  if (m_nView == kWork && cp::WorkSystemOfCell(m_nWorkRow, m_nWorkColumn, system, axis)) {
    double value = 0.0, result = 0.0;
    conGetMacPos(axis, 0, &value);
    conInputWorkCoord(system, axis, value, &result, 1);
    ShowWork(system, axis);
  }
  ClearTyped();
}

void CCaldexOffset::ReplaceLastChar(wchar_t c) {
  Note(std::wstring(L"replace ") + c);
  // Else "A" (the second letter of the I key) could never be typed here. Only letters: a digit
  // pressed twice stays a digit rather than turning into its key's symbol.
  if (c < L'A' || c > L'Z') return;
  if (m_pSys && m_pSys->m_inputLine.GetSafeHwnd()) m_pSys->m_inputLine.ReplaceLastChar(static_cast<WORD>(c));
}

// ---- notices ----

void CCaldexOffset::SetCoord(int kind, int axis, const wchar_t* text) {
  // The panes number their kinds as the position page does.
  static const int kKinds[] = {1, 0, 2, -1, 3};
  // Kinds 0 and 1 change places, 2 stays, 4 becomes 3, and kind 3 has no pane and is dropped. The
  // range test must come first, because kind is used as the index.
  if (kind < 0 || kind > 4 || kKinds[kind] < 0) return;
  m_sub.SetCoord(kKinds[kind], axis, text);
}

void CCaldexOffset::SetToolNumber(const wchar_t* text) {
  Note(std::wstring(L"tool ") + (text ? text : L""));
  // Row 1, column 2 is the number cell beside the T, which starts as 00; null text empties it.
  if (m_mode.GetSafeHwnd() && m_mode.m_rows.size() > 1) m_mode.SetCellText(text ? text : L"", 1, 2);
}
