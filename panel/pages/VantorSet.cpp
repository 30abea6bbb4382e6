/*
 * Runs a settings page with three views: the work-coordinate table, the switch list with its name
 * and value lines, and the parameter switch. OnInitDialog places and fills the controls that were
 * bound, then ShowView shows those that m_nView selects and hides the rest. Up and down go to the
 * control that is visible, so they depend on ShowView having run. The page holds offsets only as
 * cell text: they are read from the controller, and clearing or measuring writes the controller's
 * answer into the table.
 */
#include "VantorSet.h"

#include <cwchar>

#include "PageInput.h"
#include "PageStyle.h"
#include "VantorTitle.h"
#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorSet, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorSet, CVantorPageBase)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// Label cell (row, column) of each system's block, G54..G59.
const int kBlockRow[6] = {0, 0, 5, 5, 10, 10};
// Two systems share each band: G54 and G55 start in row 0, G56 and G57 in row 5, G58 and G59 in
// row 10. The value stands one column right of its label and the Z line two rows under the X line,
// so the last row used is 12.
const int kBlockCol[6] = {0, 2, 0, 2, 0, 2};

void Colour(CVantorBaseStatic& s) {
  s.m_crBackground = PageColors[0];
  s.m_crText = PageColors[3];
  s.m_crNormalText = PageColors[3];
  s.m_pFont = &PageTableFont;
}

}  // namespace

// Rounds to three decimals: 12.3456 gives "12.346" and 0 gives "0.000", the text the table starts
// with. The width of 3 never pads, as the shortest number already takes five characters.
CString WorkCoordText(double value) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%3.3f", value);
  return CString(buf);
}

// The label number follows from the index: b = 3 gives "G57 X" at row 5, column 2, with its Z in
// row 7. The table must have its cells before this call, because m_rows[0][0] is indexed without a
// test.
void LabelWorkCoordTable(CCoordinateStatic& table) {
  for (int b = 0; b < 6; ++b) {
    const int r = kBlockRow[b], c = kBlockCol[b];
    wchar_t label[16];
    swprintf(label, 16, L"G%d X", 54 + b);
    table.SetCellText(r, c, label);
    table.SetCellText(r, c + 1, L"0.000");
    table.SetCellText(r + 2, c, L"Z");
    table.SetCellText(r + 2, c + 1, L"0.000");
  }
  // The flag in the cell and the row and column pair describe the same selection, so they are set
  // together.
  table.m_rows[0][0].selected = 1;
  table.m_nSelRow = 0;
  table.m_nSelCol = 0;
}

void FillWorkCoordValues(CCoordinateStatic& table) {
  // A first row with fewer than four columns means the cells have not been built, and there is
  // nowhere to put the values.
  if (table.m_rows[0].GetSize() < 4) return;
  for (int b = 0; b < 6; ++b) {
    // The controller counts systems from 1, so G54 is 1 and G59 is 6. Axis 0 is X and axis 2 is Z;
    // the call takes both by address, hence the named locals.
    const int system = b + 1;
    const uint8_t x = 0, z = 2;
    table.SetCellText(kBlockRow[b], kBlockCol[b] + 1, WorkCoordText(conSysGetWorkcoord(&system, &x)));
    table.SetCellText(kBlockRow[b] + 2, kBlockCol[b] + 1, WorkCoordText(conSysGetWorkcoord(&system, &z)));
  }
}

// Cell 0 holds the caption and cells 1 and 2 the choices, so the current cell starts at 1 and has
// to stay within 1 and 2. Row 0 needs at least three cells, which BuildCells must provide.
void SetUpParamSwitch(CVantorBaseStatic& line) {
  line.m_bCellMode = TRUE;
  if (line.m_rows.empty()) line.BuildCells();
  const wchar_t* texts[3] = {L"参数开关", L"关", L"开"};
  for (int i = 0; i < 3; ++i) line.m_rows[0][static_cast<size_t>(i)].text = texts[i];
  line.m_strMark = L"√";
  line.m_nCurRow = 0;
  line.m_nCurCell = 1;
  line.m_rows[0][1].selected = 1;
}

// From cell 1 the next is 2 and the two selected flags change over; from cell 2 the next would be
// 3, so the call returns and nothing wraps round to the caption. Only the display changes here, as
// no controller call is made.
void ParamSwitchRight(CVantorBaseStatic& line) {
  const int next = line.m_nCurCell + 1;
  if (next > 2 || line.m_rows.empty()) return;
  line.m_rows[0][static_cast<size_t>(next)].selected = 1;
  line.m_rows[0][static_cast<size_t>(next - 1)].selected = 0;
  line.m_nCurCell = next;
  line.RedrawWindow();
}

CVantorSet::CVantorSet() : CVantorPageBase(IDD_PAGE_SET) {}

void CVantorSet::DoDataExchange(CDataExchange* pDX) {
  CVantorPageBase::DoDataExchange(pDX);
  struct Bind {
    int id;
    CWnd& control;
  } binds[] = {{IDC_SET_SWITCHES, m_switches},     {IDC_SET_SWITCH_NAME, m_switchName},
               {IDC_SET_SWITCH_VALUE, m_switchValue}, {IDC_SET_PARAM_SWITCH, m_paramSwitch},
               {IDC_SET_WORK_TABLE, m_workTable}};
  // DDX_Control raises an exception for an id the dialog lacks, so a missing control is skipped.
  // It then stays without a window, which is what the GetSafeHwnd tests elsewhere look for.
  for (Bind& b : binds)
    if (::GetDlgItem(m_hWnd, b.id)) DDX_Control(pDX, b.id, b.control);
}

// The base call comes first because the dialog's start-up runs DoDataExchange, and no control has
// a window before that. The three calls at the end need the list and the table already built;
// ShowView then settles visibility, whatever the show and hide flags used while placing.
BOOL CVantorSet::OnInitDialog() {
  CVantorPageBase::OnInitDialog();
  const CPageLayout& L = PageLayout;
  const int H = L.nPageHeight, W = L.nPageWidth, line = L.nTitleHeight;
  if (m_switches.GetSafeHwnd()) {
    m_switches.SetWindowPos(nullptr, 0, 0, W, H, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_switches.m_pFont = &PageTableFont;
    m_switches.m_crBackground = PageColors[0];
    m_switches.m_crText = PageColors[3];
    if (m_switches.m_rows.empty()) m_switches.BuildItems();
    if (!m_switches.m_rows.empty() && !m_switches.m_rows[0].empty()) m_switches.m_rows[0][0].selected = 1;
    m_switches.m_nSelRow = 0;
    m_switches.m_nSelCol = 0;
  }
  if (m_switchValue.GetSafeHwnd()) {
    m_switchValue.SetWindowPos(nullptr, 65, 130, 150, line, SWP_NOZORDER | SWP_SHOWWINDOW);
    Colour(m_switchValue);
  }
  if (m_paramSwitch.GetSafeHwnd()) {
    m_paramSwitch.SetWindowPos(nullptr, 0, 0, W - L.nPageMargin, line, SWP_NOZORDER | SWP_HIDEWINDOW);
    Colour(m_paramSwitch);
    SetUpParamSwitch(m_paramSwitch);
  }
  if (m_workTable.GetSafeHwnd()) {
    m_workTable.SetWindowPos(nullptr, 0, 0, W, H, SWP_NOZORDER | SWP_HIDEWINDOW);
    m_workTable.m_pFont = &PageTableFont;
    m_workTable.m_crBackground = PageColors[0];
    m_workTable.m_crText = PageColors[3];
    // Thirteen rows reach row 12, the Z line of G58 and G59, and four columns hold two label and
    // value pairs. This has to precede LabelWorkCoordTable, which writes straight into the cells.
    m_workTable.BuildCells(line, 13, 4);
    LabelWorkCoordTable(m_workTable);
  }
  if (m_switchName.GetSafeHwnd()) {
    // The list fills the height from 0 to H, so the name line starts directly under it.
    m_switchName.SetWindowPos(nullptr, 0, H, W, line, SWP_NOZORDER | SWP_SHOWWINDOW);
    Colour(m_switchName);
    m_switchName.m_nTextFormat = 0;
  }
  ShowSwitchTexts();
  RefreshWorkCoords();
  ShowView();
  return TRUE;
}

// Copies the list's current name and value into the two separate lines. The cursor handlers call
// it after each move so that the lines follow the selection.
void CVantorSet::ShowSwitchTexts() {
  if (!m_switches.GetSafeHwnd() || m_switches.m_rows.empty()) return;
  if (m_switchName.GetSafeHwnd()) m_switchName.SetText(m_switches.GetCurrentText());
  if (m_switchValue.GetSafeHwnd()) m_switchValue.SetText(m_switches.GetCurrentValueText());
}

void CVantorSet::RefreshWorkCoords() {
  // The column test matches the one in FillWorkCoordValues and also saves the repaint when there
  // is nothing to fill.
  if (!m_workTable.GetSafeHwnd() || m_workTable.m_rows[0].GetSize() < 4) return;
  FillWorkCoordValues(m_workTable);
  m_workTable.Invalidate();
}

// The input line belongs to the owning panel, so both the owner and the line's window are tested.
// The caret moves after the clearing, so that it lands at the end of the emptied line.
void CVantorSet::EmptyInputLine() {
  if (!m_pOwner || !m_pOwner->m_inputLine.GetSafeHwnd()) return;
  m_pOwner->m_inputLine.Clear();
  m_pOwner->m_inputLine.MoveCaretToEnd();
}

// Prepares only what the page shares with the panel, the input line and the title. It does not
// choose between the views, so NextView calls ShowView after it.
void CVantorSet::ShowPage() {
  EmptyInputLine();
  if (m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd()) m_pOwner->m_inputLine.ShowWindow(SW_SHOW);
  if (m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetPageTitle(L"设置");
}

// Starting from 3, the table, the order is 1 (switches), 2 (parameter switch) and 3 again. View 0
// also counts as a table view and moves to 3, so a step from it still shows the table.
void CVantorSet::NextView() {
  switch (m_nView) {
    case 0:
    case 2: m_nView = 3; break;
    case 1: m_nView = 2; break;
    default: m_nView = 1; break;
  }
  ShowPage();
  ShowView();
}

void CVantorSet::ShowView() {
  auto show = [](CWnd& w, bool on) {
    if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
  };
  const bool work = WorkView(), switches = m_nView == 1, param = m_nView == 2;
  // A view number outside 0 to 3 leaves the controls and the popup as they are.
  if (!work && !switches && !param) return;
  show(m_switches, switches);
  show(m_switchName, switches);
  show(m_switchValue, switches);
  show(m_paramSwitch, param);
  show(m_workTable, work);
  if (!m_pOwner) return;
  // The popup belongs to the owner and goes with the table view, so a change of m_nView has to be
  // followed by this method or the popup stays in its old state.
  if (work)
    m_pOwner->OpenPopup(0, L"", 1);
  else
    m_pOwner->ClosePopup();
}

// The visible window decides, not m_nView. IsWindowVisible also takes the parents into account, so
// a hidden page ignores the key, and the parameter switch has no vertical movement.
void CVantorSet::OnCursorDown() {
  if (m_switches.GetSafeHwnd() && m_switches.IsWindowVisible()) {
    m_switches.MoveDown();
    ShowSwitchTexts();
  } else if (m_workTable.GetSafeHwnd() && m_workTable.IsWindowVisible()) {
    m_workTable.MoveDown();
  }
}

void CVantorSet::OnCursorUp() {
  if (m_switches.GetSafeHwnd() && m_switches.IsWindowVisible()) {
    m_switches.MoveUp();
    ShowSwitchTexts();
  } else if (m_workTable.GetSafeHwnd() && m_workTable.IsWindowVisible()) {
    m_workTable.MoveUp();
  }
}

void CVantorSet::OnCursorLeft() {
  if (m_paramSwitch.GetSafeHwnd() && m_paramSwitch.IsWindowVisible()) {
    // Only a move from cell 2 to cell 1 is allowed, because cell 0 is the caption and must not
    // take the selection.
    if (m_paramSwitch.m_nCurCell > 1) m_paramSwitch.SelectPrevCell();
  } else if (m_workTable.GetSafeHwnd()) {
    m_workTable.MoveLeft();
  }
}

void CVantorSet::OnCursorRight() {
  if (m_paramSwitch.GetSafeHwnd() && m_paramSwitch.IsWindowVisible()) {
    ParamSwitchRight(m_paramSwitch);
  } else if (m_workTable.GetSafeHwnd()) {
    m_workTable.MoveRight();
  }
}

void CVantorSet::PageUp() {
  if (m_workTable.GetSafeHwnd()) m_workTable.PageUp();
}

void CVantorSet::PageDown() {
  if (m_workTable.GetSafeHwnd()) m_workTable.PageDown();
}

// Each axis shows the controller's answer for that axis.
void CVantorSet::ClearWorkCoord() {
  if (!WorkView() || !m_workTable.GetSafeHwnd()) return;
  int axis = 0;
  float unused = 0.0f;
  // The empty text means nothing typed is used here: only the returned block index counts, and
  // axis and unused just receive the other results. A negative index ends the call before the
  // controller is touched.
  const int block = m_workTable.ParseInput(CString(), axis, unused);
  if (block < 0) return;
  double x = 0.0, z = 0.0;
  // Blocks count from 0 and the controller's systems from 1, so block 2, which is G56, is sent as
  // 3. X and Z need a call each, and each answer has its own variable.
  conInputWorkCoord(block + 1, 0, 0.0, &x, 1);
  conInputWorkCoord(block + 1, 2, 0.0, &z, 1);
  m_workTable.SetSelectedValueText(0, WorkCoordText(x));
  m_workTable.SetSelectedValueText(2, WorkCoordText(z));
  EmptyInputLine();
}

// Only while the table is shown: in the switch views a typed IN must not move a zero offset the
// user cannot see. The typed value reaches the controller in double precision.
void CVantorSet::MeasureWorkCoord() {
  if (!WorkView() || !m_workTable.GetSafeHwnd() || !m_pOwner) return;
  // Copied up front, because the input line is emptied at the end. Without an input line the text
  // is empty.
  const std::wstring text = m_pOwner->m_inputLine.GetSafeHwnd() ? m_pOwner->m_inputLine.m_strText.GetString() : L"";
  int axis = 0;
  float unused = 0.0f;
  const int block = m_workTable.ParseInput(CString(), axis, unused);
  if (block < 0) return;
  double value = 0.0;
  // The table supplies the block, the typed text the axis and the value. ParseInput can return its
  // number only as a float, with about seven significant digits, so that result is dropped and the
  // text is split again into a double.
  pageinput::SplitWorkInput(text, axis, value);
  double result = 0.0;
  conWCSMeasure(block + 1, axis, value, &result);
  m_workTable.SetSelectedValueText(axis, WorkCoordText(result));
  m_workTable.Invalidate();
  EmptyInputLine();
}

void CVantorSet::ReplaceLastChar(wchar_t code) {
  if (!m_pOwner || !m_pOwner->m_inputLine.GetSafeHwnd()) return;
  const WORD c = static_cast<WORD>(code);
  m_pOwner->m_inputLine.ReplaceLastChar(c);
}

HBRUSH CVantorSet::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // A null brush means the shared colouring has no answer for this control, and the base class
  // then decides.
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

#ifdef LATHE_PANEL_TEST
void CVantorSet::DescribeForTest(std::wstring& out) {
  out += L"view=" + std::to_wstring(m_nView) + L"\n";
  auto shown = [](CWnd& w) { return std::to_wstring(w.GetSafeHwnd() && w.IsWindowVisible() ? 1 : 0); };
  out += L"tableshown=" + shown(m_workTable) + L"\n";
  out += L"switchesshown=" + shown(m_switches) + L"\n";
  out += L"paramshown=" + shown(m_paramSwitch) + L"\n";
  out += L"sel=" + std::to_wstring(m_workTable.m_nSelRow) + L"," + std::to_wstring(m_workTable.m_nSelCol) + L"\n";
  out += std::wstring(L"switchname\t") + m_switchName.m_strText.GetString() + L"\n";
  out += std::wstring(L"switchvalue\t") + m_switchValue.m_strText.GetString() + L"\n";
  out += L"paramcell=" + std::to_wstring(m_paramSwitch.m_nCurCell) + L"\n";
  if (!m_workTable.GetSafeHwnd()) return;
  // The 13 matches the row count given to BuildCells. Empty cells are left out, so the lines name
  // only the labels and values.
  for (int r = 0; r < 13; ++r)
    for (int c = 0; c < m_workTable.m_rows[r].GetSize(); ++c)
      if (!m_workTable.m_rows[r][c].text.IsEmpty())
        out += L"work " + std::to_wstring(r) + L"," + std::to_wstring(c) + L"\t" + m_workTable.m_rows[r][c].text.GetString() + L"\n";
}
#endif
