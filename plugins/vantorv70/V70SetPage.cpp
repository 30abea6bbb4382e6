/*
 * Lays out a setting page with three views, keeps one of them visible at a time and routes the
 * panel's keys to it. The show methods switch the child windows and record the view; cursor and
 * page keys go by which window is visible, while SET and IN go by m_nView, so the two must change
 * together. Typed characters collect in the panel's shared input line, and MeasureWorkCoord turns
 * that entry into a work offset through the core. OnInitDialog has to run first, since it binds
 * and places the controls and builds the table cells.
 */
#include "V70SetPage.h"

#include "PageInput.h"
#include "V70Layout.h"
#include "VantorSet.h"
#include "VantorV70Sys.h"
#include "controllor.h"

namespace {
using v70colour::kScreen;
using v70colour::kText;

void Colour(CVantorBaseStatic& s) {
  s.m_crBackground = kScreen;
  s.m_crText = kText;
  s.m_crNormalText = kText;
  s.m_pFont = &V70TextFont;
}

// A window also counts as hidden while its parent is hidden, so cursor keys change nothing when
// the whole page is off screen.
bool Shown(CWnd& w) { return w.GetSafeHwnd() && w.IsWindowVisible(); }
}  // namespace

void CVantorV70Set::DoDataExchange(CDataExchange* pDX) {
  CVantorV70Page::DoDataExchange(pDX);
  const struct {
    int id;
    CWnd* control;
  } bound[] = {{1098, &m_switches},    {1099, &m_switchName}, {1100, &m_switchValue},
               {1101, &m_paramSwitch}, {1102, &m_workTable}};
  // DDX_Control fails on an id that the dialog lacks, so a missing control is skipped and its
  // member keeps no window. That is why the rest of the page tests GetSafeHwnd first.
  for (const auto& b : bound)
    if (::GetDlgItem(m_hWnd, b.id)) DDX_Control(pDX, b.id, *b.control);
}

BOOL CVantorV70Set::OnInitDialog() {
  // The base call runs the data exchange that attaches the controls; before it every GetSafeHwnd
  // below would give null.
  CVantorV70Page::OnInitDialog();
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_V70_SET), RT_DIALOG);
  m_scaler.Apply(module, m_hWnd, IDD_V70_SET, 96);
  const int R = RowHeight, W = ScreenWidth, P = PageHeight;
  if (m_switches.GetSafeHwnd()) {
    // One row less than the page height leaves the bottom row for the name and value lines.
    m_switches.SetWindowPos(nullptr, 0, 0, W, P - R, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_switches.m_pFont = &V70TextFont;
    m_switches.m_crBackground = kScreen;
    m_switches.m_crText = kText;
    if (m_switches.m_rows.empty()) m_switches.BuildItems();
    if (!m_switches.m_rows.empty() && !m_switches.m_rows[0].empty()) m_switches.m_rows[0][0].selected = 1;
    m_switches.m_nSelRow = 0;
    m_switches.m_nSelCol = 0;
  }
  // The name line takes half the row, not a quarter: "Y 轴镜向 = " is cut in a quarter of 240 px.
  if (m_switchName.GetSafeHwnd()) {
    m_switchName.SetWindowPos(nullptr, 0, P - R, W / 2, R, SWP_NOZORDER | SWP_SHOWWINDOW);
    Colour(m_switchName);
    m_switchName.m_nTextFormat = DT_RIGHT;
  }
  if (m_switchValue.GetSafeHwnd()) {
    // The value takes the remainder, so an odd width leaves no gap: 241 splits into 120 and 121.
    m_switchValue.SetWindowPos(nullptr, W / 2, P - R, W - W / 2, R, SWP_NOZORDER | SWP_SHOWWINDOW);
    Colour(m_switchValue);
  }
  ShowSwitchTexts();
  if (m_paramSwitch.GetSafeHwnd()) {
    m_paramSwitch.SetWindowPos(nullptr, 0, 0, W, R, SWP_NOZORDER | SWP_HIDEWINDOW);
    Colour(m_paramSwitch);
    SetUpParamSwitch(m_paramSwitch);
  }
  if (m_workTable.GetSafeHwnd()) {
    m_workTable.SetWindowPos(nullptr, 0, 0, W, P, SWP_NOZORDER | SWP_HIDEWINDOW);
    m_workTable.m_pFont = &V70TextFont;
    m_workTable.m_crBackground = kScreen;
    m_workTable.m_crText = kText;
    // The cells must exist before they are labelled here and filled by RefreshWorkCoords below.
    m_workTable.BuildCells(4, 15);
    LabelWorkCoordTable(m_workTable);
  }
  RefreshWorkCoords();
  return TRUE;
}

void CVantorV70Set::ShowSwitchTexts() {
  if (m_switches.m_rows.empty()) return;
  if (m_switchName.GetSafeHwnd()) m_switchName.SetText(m_switches.GetCurrentText());
  if (m_switchValue.GetSafeHwnd()) m_switchValue.SetText(m_switches.GetCurrentValueText());
}

void CVantorV70Set::RefreshWorkCoords() {
  // Nothing is filled until the first row has its four cells.
  if (m_workTable.m_rows[0].GetSize() < 4) return;
  FillWorkCoordValues(m_workTable);
  if (m_workTable.GetSafeHwnd()) m_workTable.Invalidate();
}

void CVantorV70Set::ShowControls(bool switches, bool parameter, bool work) {
  auto show = [](CWnd& w, bool on) {
    if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
  };
  show(m_switches, switches);
  show(m_switchName, switches);
  show(m_switchValue, switches);
  show(m_paramSwitch, parameter);
  show(m_workTable, work);
}

// The title names the page in every view: another page's title must not stay over the switches.
void CVantorV70Set::SetSoftKeys(int highlighted) {
  if (!m_pPanel) return;
  const bool work = highlighted == 2;
  m_pPanel->m_softKeys.SetLabels(L" 设置1 ", L" 设置2 ", L" 设置3 ", work ? L" " : L"", work ? L" " : L"");
  m_pPanel->m_softKeys.SetHighlights(highlighted == 0, highlighted == 1, highlighted == 2, false, false);
  m_pPanel->SetPageTitle(L"设置");
}

void CVantorV70Set::ShowSwitchView() {
  ShowControls(true, false, false);
  SetSoftKeys(0);
  if (m_pPanel && m_pPanel->m_inputLine.GetSafeHwnd()) m_pPanel->m_inputLine.ShowWindow(SW_HIDE);
  m_nView = SET_VIEW_SWITCHES;
}

void CVantorV70Set::ShowParameterSwitchView() {
  ShowControls(false, true, false);
  SetSoftKeys(1);
  if (m_pPanel && m_pPanel->m_inputLine.GetSafeHwnd()) m_pPanel->m_inputLine.ShowWindow(SW_HIDE);
  m_nView = SET_VIEW_PARAMETER;
}

void CVantorV70Set::ShowWorkCoordView() {
  ShowControls(false, false, true);
  if (m_pPanel) {
    // Entering the view drops whatever was typed before, a refused letter included, so IN cannot
    // measure from an old entry.
    m_pPanel->m_inputLine.Reset();
    if (m_pPanel->m_inputLine.GetSafeHwnd()) m_pPanel->m_inputLine.ShowWindow(SW_SHOW);
  }
  SetSoftKeys(2);
  m_nView = SET_VIEW_WORK;
}

void CVantorV70Set::NextView() {
  switch (m_nView) {
    case SET_VIEW_SWITCHES: ShowParameterSwitchView(); break;
    case SET_VIEW_PARAMETER: ShowWorkCoordView(); break;
    // The work view wraps round to the switches. m_nView also starts as the work view, so the
    // first SET on a fresh page leads there too.
    default: ShowSwitchView(); break;
  }
}

void CVantorV70Set::OnCursorDown() {
  if (Shown(m_switches)) {
    m_switches.MoveDown();
    ShowSwitchTexts();
  } else if (Shown(m_workTable)) {
    m_workTable.MoveDown();
  }
}

void CVantorV70Set::OnCursorUp() {
  if (Shown(m_switches)) {
    m_switches.MoveUp();
    ShowSwitchTexts();
  } else if (Shown(m_workTable)) {
    m_workTable.MoveUp();
  }
}

// Left and right move the table only while it is shown: a hidden selection must not change which
// system the next IN measures.
void CVantorV70Set::OnCursorLeft() {
  if (Shown(m_paramSwitch)) {
    // At cell 1 the key does nothing, so moving left cannot select cell 0.
    if (m_paramSwitch.m_nCurCell > 1) m_paramSwitch.SelectPrevCell();
  } else if (Shown(m_workTable)) {
    m_workTable.MoveLeft();
  }
}

void CVantorV70Set::OnCursorRight() {
  if (Shown(m_paramSwitch)) {
    ParamSwitchRight(m_paramSwitch);
  } else if (Shown(m_workTable)) {
    m_workTable.MoveRight();
  }
}

void CVantorV70Set::PageUp() {
  if (Shown(m_workTable)) m_workTable.PageUp();
}

void CVantorV70Set::PageDown() {
  if (Shown(m_workTable)) m_workTable.PageDown();
}

bool CVantorV70Set::IsDigitInput() const { return m_pPanel && m_pPanel->m_inputLine.IsDigitMode(); }

void CVantorV70Set::InputChar(wchar_t c) {
  if (!m_pPanel) return;
  // '#' and '/' count as letters here; lower-case letters fit neither group and are dropped.
  const bool letter = (c >= L'A' && c <= L'Z') || c == L'#' || c == L'/';
  const bool digit = (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
  if (letter && IsDigitInput())
    m_pPanel->m_inputLine.RefuseLetter(c);  // one address per entry
  else if ((letter && !IsDigitInput()) || (digit && IsDigitInput()))
    m_pPanel->m_inputLine.AppendChar(c);
}

// Only in the work-coordinate view: IN must not move a zero offset the user cannot see. The typed
// value reaches the core in double precision (as on the other Vantor panels).
void CVantorV70Set::MeasureWorkCoord() {
  if (m_nView != SET_VIEW_WORK || !m_pPanel || !IsDigitInput()) return;
  // Cuts the two-character digit-mode prefix: "数字Z -5" leaves "Z -5", which is split into axis Z
  // and value -5. After a refused letter, Text still gives the entry typed before it.
  const std::wstring text = m_pPanel->m_inputLine.Text().substr(2);
  int axis = 0, unusedAxis = 0;
  float unused = 0.0f;
  // Called only for the index of the selected system; its axis and float value are discarded. A
  // negative index ends the measurement with the entry kept.
  const int block = m_workTable.ParseInput(CString(), unusedAxis, unused);
  if (block < 0) return;
  double value = 0.0;
  pageinput::SplitWorkInput(text, axis, value);
  double result = 0.0;
  // The table counts systems from 0 and the core's call from 1, so block 2 is passed as 3.
  conWCSMeasure(block + 1, axis, value, &result);
  m_workTable.SetSelectedValueText(axis, WorkCoordText(result));
  if (m_workTable.GetSafeHwnd()) m_workTable.Invalidate();
  // Back at the address prompt the line is out of digit mode, so a second IN does not measure
  // again.
  m_pPanel->m_inputLine.Reset();
}
