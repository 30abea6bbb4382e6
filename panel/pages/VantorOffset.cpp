/*
 * Shows the tool offsets as a list, moves a cell cursor through it and stores typed values in the
 * controller core. OnInitDialog inserts the rows, fills them and then calls OnRowChanged; the
 * order matters, since filling stops at the rows present and OnRowChanged reads the cursor that
 * filling sets. Cursor and page keys move the list and end in OnRowChanged, which refreshes the
 * wear state, the row line and the title. Typed text becomes a command, in OnInputKey or
 * ApplyOffsetInput, and Execute carries out whatever is not a clear.
 */
#include "VantorOffset.h"

#include <cwchar>

#include "PageStyle.h"
#include "VantorTitle.h"
#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorOffset, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorOffset, CVantorPageBase)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// Pads to nine characters with three decimals: 12.5 gives three spaces and "12.500". A longer
// number widens the text and is not cut.
std::wstring Fixed9(double v) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%9.3lf", v);
  return buf;
}

}  // namespace

CVantorOffset::CVantorOffset() : CVantorPageBase(IDD_PAGE_OFFSET) {}

void CVantorOffset::DoDataExchange(CDataExchange* pDX) {
  CVantorPageBase::DoDataExchange(pDX);
  // A control is bound only if the dialog has it, so the rest of the page tests GetSafeHwnd before
  // using the list or the row line.
  if (::GetDlgItem(m_hWnd, IDC_OFFSET_LIST)) DDX_Control(pDX, IDC_OFFSET_LIST, m_list);
  if (::GetDlgItem(m_hWnd, IDC_OFFSET_ROWLINE)) DDX_Control(pDX, IDC_OFFSET_ROWLINE, m_rowLine);
}

// Null while the page has no owner or the owner's line has no window, so callers test the result.
CCtrlEdit* CVantorOffset::InputLine() {
  return m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd() ? &m_pOwner->m_inputLine : nullptr;
}

BOOL CVantorOffset::OnInitDialog() {
  CVantorPageBase::OnInitDialog();
  const CPageLayout& L = PageLayout;
  int h = m_bHeader ? L.nLineHeight : 0;
  const int r = L.nRowHeight;
  const int H = L.nPageHeight;
  int W = L.nPageInnerWidth;
  if (m_list.GetSafeHwnd()) {
    int reserved = h + r;
    int top = h;
    // A whole number of rows, leaving one row below the list for the row-number line.
    int height = r > 0 ? r * ((H - h - r) / r) : 0;
    // The height comes from integer division: with H 400, h 30 and r 25, 345 / 25 gives 13 rows,
    // so 325 pixels.
    LayoutOffsetList(reserved, top, W, height);
    InsertOffsetRows();
    FillOffsetList();
    OnRowChanged();
  }
  if (m_rowLine.GetSafeHwnd()) {
    m_rowLine.SetWindowPos(nullptr, L.nPageMargin, H - (h + r), static_cast<int>(0.5 * W), h + r,
                           SWP_NOZORDER | SWP_SHOWWINDOW);
    m_rowLine.m_crBackground = PageColors[0];
    m_rowLine.m_crText = PageColors[3];
    m_rowLine.m_crNormalText = PageColors[3];
    m_rowLine.m_pFont = &PageTableFont;
    m_rowLine.RedrawWindow();
  }
  return TRUE;
}

// A list that lays itself out and repaints at each of its 400 rows takes a good part of a second
// to start.
void CVantorOffset::InsertOffsetRows() {
  CCtrlListCustomized::CQuietFill quiet(m_list);
  m_list.SetItemCount(offsetinput::kRowCount);
  wchar_t text[16];
  for (int row = 0; row < offsetinput::kRowCount; ++row) {
    // A wear row gets an empty number cell; an offset row gets its tool padded to three digits,
    // such as "007".
    if (offsetinput::IsWearRow(row))
      text[0] = L'\0';
    else
      swprintf(text, 16, L"%03d", offsetinput::ToolOfRow(row));
    m_list.InsertRow(row, text);
  }
}

void CVantorOffset::LayoutOffsetList(int&, int& top, int& width, int& height) {
  const CPageLayout& L = PageLayout;
  m_list.SetWindowPos(nullptr, L.nPageMargin, top, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
  const DWORD ex = m_list.GetExtendedStyle();
  m_list.m_bRowMode = (ex & LVS_EX_FULLROWSELECT) != 0;
  m_list.SetExtendedStyle(ex | 0x40000);
  m_list.m_crRowText = PageColors[3];
  m_list.m_crRowBk = PageColors[0];
  m_list.m_crCursorBk = PageColors[3];
  m_list.m_crCursorText = PageColors[0];
  m_list.m_header.m_crBk = PageColors[0];
  m_list.m_header.m_crText = RGB(0xFA, 0xFA, 0x00);
  m_list.m_header.m_pFont = &PageTableFont;
  if (m_list.m_header.GetSafeHwnd()) m_list.m_header.Invalidate();
  m_list.SetFont(&PageTableFont, TRUE);
  m_list.m_pFont = &PageTableFont;
  m_list.SetRowHeight(L.nRowHeight);
  struct Column {
    const wchar_t* heading;
    double fraction;
  } const columns[] = {{L"序号", 0.15}, {L"X", 0.25}, {L"Z", 0.25}, {L"R", 0.25}, {L"T", 0.1}};
  // Columns are added only to a list that has none, so laying out again does not duplicate them.
  if (m_list.GetColumnCount() == 0) {
    for (int c = 0; c < 5; ++c) {
      // Widths are cut to whole pixels, so the columns may end short of the list's edge: a width
      // of 410 gives 61, 102, 102, 102 and 41, which is 408.
      const int w = static_cast<int>(width * columns[c].fraction);
      m_list.AddColumn(c, columns[c].heading, LVCFMT_LEFT, w, c);
    }
    m_list.m_vecColumnKind[0] = kColumnLocked;
  }
}

void CVantorOffset::LayoutWorkList(int&, int&, int&, int&) {}

// R and T are read back from the controller like X and Z, so what was stored shows after a
// restart.
void CVantorOffset::FillOffsetList() {
  if (!m_list.GetSafeHwnd()) return;
  {
    CCtrlListCustomized::CQuietFill quiet(m_list);  // one repaint below, not one per cell
    for (int row = 0; row < offsetinput::kRowCount && row < m_list.GetItemCount(); ++row) {
      const int number = offsetinput::OffsetNumberOfRow(row);
      // Axes 0 to 3 are X, Z, R and T and go to columns 1 to 4, because column 0 holds the row
      // number. T is shown as a whole number.
      for (int axis = 0; axis < 4; ++axis) {
        const double v = conSysGetOffsetValue(&number, &axis);
        wchar_t buf[64];
        if (axis == 3)
          swprintf(buf, 64, L"%d", static_cast<int>(v));
        else
          swprintf(buf, 64, L"%9.3lf", v);
        m_list.SetCellText(row, axis + 1, buf);
      }
    }
  }
  // The quiet fill has ended with the block above, so this repaint comes after the last cell is
  // written.
  m_list.RedrawWindow();
  // Filling puts the cursor back on the first X cell. A caller that refills has to call
  // OnRowChanged afterwards, or the title and row line may still describe the former row.
  m_list.SelectCell(0, 1);
  m_list.m_nItem = 0;
  m_list.m_nSubItem = 1;
}

void CVantorOffset::OnRowChanged() {
  // No current row (a negative index) counts as row 0.
  const int row = m_list.m_nItem < 0 ? 0 : m_list.m_nItem;
  // Set before UpdateTitle, which chooses the wear or the offset title from it.
  m_bWearRow = offsetinput::IsWearRow(row);
  wchar_t text[32];
  swprintf(text, 32, L"序号%d", offsetinput::ToolOfRow(row));
  if (m_rowLine.GetSafeHwnd()) m_rowLine.SetText(text);
  UpdateTitle();
}

// Empties the input line as well as setting the title. As OnRowChanged ends here, a cursor or page
// key drops text that was typed but not entered, even if the cursor could not move.
void CVantorOffset::UpdateTitle() {
  if (CCtrlEdit* line = InputLine()) {
    line->Clear();
    line->MoveCaretToEnd();
    line->ShowWindow(SW_SHOW);
  }
  if (m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetPageTitle(m_bWearRow ? L"刀具补正(磨耗)" : L"刀具补正(偏置)");
}

void CVantorOffset::OnPageKeyAgain() {
  if (CCtrlEdit* line = InputLine()) {
    line->Clear();
    line->MoveCaretToEnd();
    line->ShowWindow(SW_SHOW);
  }
  UpdateTitle();
}

void CVantorOffset::OnSoftKeyF1() {}
void CVantorOffset::OnSoftKeyF2() {}
void CVantorOffset::OnSoftKeyF3() {}
void CVantorOffset::OnSoftKeyF4() {}
void CVantorOffset::OnSoftKeyF5() {}
void CVantorOffset::OnSoftKeyNext() {}
void CVantorOffset::OnSoftKeyPrev() {}
void CVantorOffset::UpdateSoftKeys() {}
void CVantorOffset::ShowView() {}
bool CVantorOffset::AcceptsPopupInput() { return false; }
void CVantorOffset::OnModeChanged() {}

void CVantorOffset::OnCursorRight() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.MoveRight();
  OnRowChanged();
}

void CVantorOffset::OnCursorLeft() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.MoveLeft();
  OnRowChanged();
}

void CVantorOffset::OnCursorUp() {
  if (!m_list.GetSafeHwnd()) return;
  // SendMessage returns after the list has handled the key, so OnRowChanged reads the row that
  // results; a posted message would leave it reading the old one.
  m_list.SendMessage(WM_KEYDOWN, VK_UP, 0);
  OnRowChanged();
}

void CVantorOffset::OnCursorDown() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  OnRowChanged();
}

void CVantorOffset::OnPageUp() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.PageUp(-1);
  OnRowChanged();
}

void CVantorOffset::OnPageDown() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.PageDown(-1);
  OnRowChanged();
}

// The input line is in address mode, where 46 deletes: the panel's decimal point goes in as the
// line's own point code, so "X12.5" never becomes "X125".
void CVantorOffset::InputChar(wchar_t code) {
  CCtrlEdit* line = InputLine();
  if (!line) return;
  UINT c = code;
  // Code 5001 is the one code translated; the others reach the input line unchanged.
  if (code == 5001) c = line->m_bAlphaMode ? 190u : 46u;
  line->InputChar(c);
}

void CVantorOffset::ReplaceLastChar(wchar_t code) {
  CCtrlEdit* line = InputLine();
  if (!line) return;
  const WORD c = static_cast<WORD>(code);
  line->ReplaceLastChar(c);
}

void CVantorOffset::OnInputKey() {
  CCtrlEdit* line = InputLine();
  if (!line || !m_list.GetSafeHwnd()) return;
  const std::wstring text = line->m_strText.GetString();
  const int row = m_list.m_nItem < 0 ? 0 : m_list.m_nItem;
  // The text is interpreted against the cursor row, which settles the offset number that the
  // command carries.
  const offsetinput::Command cmd = offsetinput::Interpret(text, row);
  // Nothing to do: the typed text stays in the input line.
  if (cmd.action == offsetinput::Action::None) return;
  if (cmd.action == offsetinput::Action::Clear) {
    const double zero = 0.0;
    // A clear is finished here and never reaches Execute, whose switch has no case for it.
    conSysSetOffsetValue(&cmd.number, &cmd.axis, &zero);
    m_list.SetCellText(row, cmd.column, L"0.000");
    m_list.SelectCell(row, cmd.column);
    m_list.m_nItem = row;
    m_list.m_nSubItem = cmd.column;
    if (m_pOwner) m_pOwner->ClearPopupInput();
    return;
  }
  Execute(cmd, 0);
}

void CVantorOffset::ApplyOffsetInput(int column, double value, bool incremental, int shift) {
  const int row = m_list.m_nItem < 0 ? 0 : m_list.m_nItem;
  // The shift moves only the column where the result is shown; the number and axis stored are
  // those of the command. Column 1 with shift 1 stores the same axis but writes its result in
  // column 2.
  Execute(offsetinput::Resolve(column, value, incremental, row), shift);
}

void CVantorOffset::Execute(const offsetinput::Command& cmd, int shift) {
  using offsetinput::Action;
  // A refused command stores nothing and clears the popup's input, whereas a completed one closes
  // the popup below.
  if (cmd.action == Action::Refuse) {
    AfxMessageBox(conSysLoadLanString2(L"APP_WARNING_FORMAT"));
    if (m_pOwner) m_pOwner->ClearPopupInput();
    return;
  }
  const int row = m_list.m_nItem < 0 ? 0 : m_list.m_nItem;
  double shown = cmd.value;
  switch (cmd.action) {
    // The core's answer to the addition is shown, not the typed increment.
    case Action::Add: shown = conSysAddOffsetValue(&cmd.number, &cmd.axis, &cmd.value); break;
    case Action::Set:
      // What the core holds afterwards: a value it refuses is never shown as stored.
      conSysSetOffsetValue(&cmd.number, &cmd.axis, &cmd.value);
      shown = conSysGetOffsetValue(&cmd.number, &cmd.axis);
      break;
    case Action::Measure: {
      // Measuring takes the tool of the row, where Add and Set take the command's offset number.
      // The result comes back through the last argument and is what the cell shows.
      const int tool = offsetinput::ToolOfRow(row);
      double result = 0.0;
      conOffsetMeasure(cmd.machineAxis, &tool, &cmd.axis, &cmd.value, &result);
      shown = result;
      break;
    }
    // Returning here leaves the cell, the cursor and the popup as they were.
    default: return;
  }
  ShowResult(row, cmd.column + shift, shown);
  if (m_pOwner) m_pOwner->ClosePopup();
}

void CVantorOffset::ShowResult(int row, int column, double value) {
  if (!m_list.GetSafeHwnd()) return;
  m_list.SetCellText(row, column, Fixed9(value).c_str());
  m_list.SelectCell(row, column);
  // The list's own row and column are set along with the selection, since OnRowChanged and the
  // next input read m_nItem.
  m_list.m_nItem = row;
  m_list.m_nSubItem = column;
}

HBRUSH CVantorOffset::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The page's shared colouring answers first; the base class is asked only when that gives no
  // brush.
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

#ifdef LATHE_PANEL_TEST
void CVantorOffset::DescribeForTest(std::wstring& out) {
  const int row = m_list.m_nItem, col = m_list.m_nSubItem;
  out += L"view=0\n";
  out += L"cur=" + std::to_wstring(row) + L"," + std::to_wstring(col) + L"\n";
  out += L"wear=" + std::to_wstring(m_bWearRow ? 1 : 0) + L"\n";
  out += std::wstring(L"rowline\t") + m_rowLine.m_strText.GetString() + L"\n";
  if (!m_list.GetSafeHwnd()) return;
  auto cell = [&](int r) {
    for (int c = 0; c < 5; ++c)
      out += L"cell " + std::to_wstring(r) + L"," + std::to_wstring(c) + L"\t" + m_list.GetItemText(r, c).GetString() + L"\n";
  };
  for (int r = 0; r < 6; ++r) cell(r);
  // Rows 0 to 5 are already written, so the cursor row is added only from row 6 on and no row
  // appears twice.
  if (row >= 6) cell(row);
  const CRect rc = m_list.GetCellRect(row, col);
  out += L"cellrect=" + std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
         std::to_wstring(rc.bottom) + L"\n";
}
#endif
