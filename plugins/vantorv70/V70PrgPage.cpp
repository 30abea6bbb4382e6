/*
 * Runs the program page: it shows a program's text, the directory of stored programs or the MDI
 * table, and turns panel keys into edits. A key handler reads the panel's input line, decides
 * whether it holds a program name or program text, and calls the core, whose returned lines
 * replace those in m_text. Edits are stored at once through WriteCurrent, and m_unsaved remembers
 * a text that could not be stored. SettleProgram must therefore run before another program takes
 * the current one's place. m_nView selects the window that ShowView brings up, while several
 * handlers go by which window is actually visible.
 */
#include "V70PrgPage.h"

#include <cwchar>

#include "PrgCoreStore.h"
#include "PrgPageRules.h"
#include "V70Input.h"
#include "V70Layout.h"
#include "VantorV70Sys.h"

BEGIN_MESSAGE_MAP(CPrgStatic, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CPrgStatic::BuildCells() {
  // Makes a title row of two halves and 12 rows of six cells. At a height of 240 a row is (240 -
  // 20) / 12 = 18 pixels, so the 13 rows take 234 and fit.
  RECT rc = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  const int w = rc.right, h = rc.bottom;
  const int c = w / 6, r = (h - h / 12) / 12;
  m_titles.RemoveAll();
  ProgCell t0, t1;
  t0.rect = {0, 0, w / 2, r};
  t1.rect = {w / 2, 0, 2 * (w / 2), r};
  m_titles.Add(t0);
  m_titles.Add(t1);
  // The rows exist only from here on; SetCellText and GetCellText use at(), which throws for a
  // cell outside them.
  m_rows.assign(12, std::vector<ProgCell>(6));
  // Row i starts at (i + 1) * r because the titles occupy the first strip.
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 6; ++j) m_rows[static_cast<size_t>(i)][static_cast<size_t>(j)].rect = {j * c, (i + 1) * r, j * c + c, (i + 2) * r};
}

void CPrgStatic::SetCellText(int row, int column, const CString& text) {
  m_rows.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)).text = text;
}

CString CPrgStatic::GetCellText(int row, int column) const {
  return m_rows.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)).text;
}

void CPrgStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  HGDIOBJ oldFont = nullptr;
  // The previous font goes back into the DC before EndPaint, so the page's font is not left
  // selected in a DC that is being released.
  if (m_pFont && m_pFont->GetSafeHandle()) oldFont = ::SelectObject(dc, m_pFont->GetSafeHandle());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_crText);
  HBRUSH back = ::CreateSolidBrush(m_crBackground);
  RECT all;
  ::GetClientRect(m_hWnd, &all);
  ::FillRect(dc, &all, back);
  for (int i = 0; i < m_titles.GetSize(); ++i) {
    RECT r = m_titles[i].rect;
    ::DrawTextW(dc, m_titles[i].text.GetString(), -1, &r, DT_CENTER | DT_SINGLELINE);
  }
  for (const auto& row : m_rows) {
    for (const ProgCell& cell : row) {
      RECT r = cell.rect;
      ::DrawTextW(dc, cell.text.GetString(), -1, &r, DT_RIGHT);
    }
  }
  ::DeleteObject(back);
  if (oldFont) ::SelectObject(dc, oldFont);
  ::EndPaint(m_hWnd, &ps);
}

// ---- the page ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVantorV70Prg, CVantorV70Page)
ON_WM_CTLCOLOR()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
using v70colour::kScreen;
// The order matches the highlight numbers passed to SetLabels: 0 MDI, 1 program, 2 current modal,
// 3 next modal, 4 directory.
const wchar_t* const kPrgLabels[5] = {L" MDI模 ", L" 程序 ", L" 现模 ", L" 次模 ", L" 目录 "};
// IsWindowVisible is also false when a parent is hidden, so handlers that test this do nothing to
// a control while the whole page is out of sight.
bool Visible(CWnd& w) { return w.GetSafeHwnd() && w.IsWindowVisible(); }
void Show(CWnd& w, bool show) {
  if (w.GetSafeHwnd()) w.ShowWindow(show ? SW_SHOW : SW_HIDE);
}
}  // namespace

// Has the core write its program name file when the page object goes, after OnDestroy has settled
// any unsaved text.
CVantorV70Prg::~CVantorV70Prg() { conSysWritePrgNameFile(); }

void CVantorV70Prg::DoDataExchange(CDataExchange* pDX) {
  CVantorV70Page::DoDataExchange(pDX);
  const struct {
    int id;
    CWnd* control;
  } bound[] = {{1065, &m_text}, {1066, &m_head}, {1068, &m_list}, {1067, &m_mdi}};
  // Controls missing from the template stay unbound, and later code tests their handles before
  // using them.
  for (const auto& b : bound)
    if (::GetDlgItem(m_hWnd, b.id)) DDX_Control(pDX, b.id, *b.control);
}

BOOL CVantorV70Prg::OnInitDialog() {
  CVantorV70Page::OnInitDialog();
  const int w = ScreenWidth, h = PageHeight, r = RowHeight;
  // In the directory view the header takes the top 35% and the list the rest. The text and the MDI
  // table each start from the top of the page instead.
  const int head = static_cast<int>(h * 0.35);
  if (m_head.GetSafeHwnd()) {
    m_head.m_pFont = &V70TextFont;
    m_head.m_crBackground = kScreen;
    m_head.m_crText = 0xFAFAFA;
    m_head.SetWindowPos(nullptr, 0, 0, w, head, SWP_HIDEWINDOW | SWP_NOZORDER);
    m_head.BuildCells();
  }
  UpdateDirectoryHeader();
  if (m_list.GetSafeHwnd()) {
    m_list.SetWindowPos(nullptr, 0, head, w, h - head, SWP_HIDEWINDOW | SWP_NOZORDER);
    m_list.m_crRowBk = kScreen;
    m_list.m_crRowText = 0xFFFFFF;
    m_list.m_crCursorBk = kScreen;
    m_list.m_crCursorText = 0xFFFFFF;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_DOUBLEBUFFER);
    if (m_pPanel) m_list.SetFont(&m_pPanel->m_heavyFont);
    m_list.SetRowHeight(r);
    // The six columns must exist before FillDirectoryList, which writes program names into columns
    // 0 to 5.
    for (int c = 0; c < 6; ++c) m_list.AddColumn(c, L"", LVCFMT_LEFT, static_cast<int>(w * 0.17), c);
    FillDirectoryList();
    m_list.SelectCell(0, 0);
  }
  if (CWnd* address = GetDlgItem(1064)) address->ShowWindow(SW_HIDE);
  if (m_text.GetSafeHwnd()) {
    if (m_pPanel) m_text.m_pFont = &m_pPanel->m_fixedFont;
    // The height is cut to whole rows so that no half line shows at the bottom: 150 pixels with
    // rows of 16 gives 144. A row height of zero would divide by zero, hence the test.
    m_text.SetWindowPos(nullptr, 0, 0, w, r > 0 ? r * (h / r) : h, SWP_SHOWWINDOW | SWP_NOZORDER);
    m_text.m_crBackground = kScreen;
    m_text.m_crText = 0xFAFAFA;
    m_text.m_crCursor = 0x000000;
    m_text.m_crCursorText = 0xFFFFFF;
  }
  if (m_mdi.GetSafeHwnd()) {
    m_mdi.SetWindowPos(nullptr, 0, 0, w, h, SWP_HIDEWINDOW | SWP_NOZORDER);
    m_mdi.m_crBackground = kScreen;
    m_mdi.m_crText = 0xFAFAFA;
    m_mdi.m_pFont = &V70TextFont;
    // Creates the two titles written just below, so it has to come first.
    m_mdi.BuildCells();
    m_mdi.m_titles[0].text = L"(现程序段)";
    m_mdi.m_titles[1].text = L"(模态值)";
  }
  // Runs after BuildCells, because ShowTable returns early until the MDI control has its 12 rows.
  ResetMdiTable();
  return TRUE;
}

HBRUSH CVantorV70Prg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_DLG) {
    // One brush serves all calls; Windows does not delete a brush returned from this message.
    static HBRUSH brush = ::CreateSolidBrush(kScreen);
    return brush;
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Without a panel there is no input line, and the handlers see an empty text.
std::wstring CVantorV70Prg::InputText() const {
  return m_pPanel ? v70input::PageText(m_pPanel->m_inputLine.Text()) : std::wstring();
}

void CVantorV70Prg::ResetInput() {
  if (m_pPanel && m_pPanel->m_inputLine.GetSafeHwnd()) m_pPanel->m_inputLine.Reset();
}

void CVantorV70Prg::ShowInput(bool show) {
  if (m_pPanel) Show(m_pPanel->m_inputLine, show);
}

void CVantorV70Prg::SetLabels(int highlighted) {
  // Another page shown keeps its own keys and title.
  if (!m_pPanel || m_pPanel->m_nPageIndex != 2) return;
  m_pPanel->m_softKeys.SetLabels(kPrgLabels[0], kPrgLabels[1], kPrgLabels[2], kPrgLabels[3], kPrgLabels[4]);
  m_pPanel->m_softKeys.SetHighlights(highlighted == 0, highlighted == 1, highlighted == 2, highlighted == 3,
                                     highlighted == 4);
  // Every view of the page carries its name (the directory and the MDI table too), not the
  // title of the page left.
  m_pPanel->SetPageTitle(L"程式");
}

void CVantorV70Prg::ParseName(const std::wstring& text, std::wstring& name, int& number) const {
  PrgParseLetterName(text, conSysIsValidPrgName(text.c_str()), name, number);
}

bool CVantorV70Prg::WarnIfProgramExists(int number, const std::wstring& name) {
  // True means the name is taken and the user has been told, so the caller must not create the
  // program.
  if (!conSysFindCNC(number)) return false;
  ResetInput();
  // The language text is a template, never a format: only its %s takes the name.
  const std::wstring text = PrgFormatWithName(conSysLoadLanString2(L"APP_WARNING_EXIST"), name);
  AfxMessageBox(text.c_str());
  return true;
}

// Shows the name on the position page and in title cell 1, with a mark that depends on m_unsaved.
// Call it after m_unsaved has changed, or the mark shows the old state.
void CVantorV70Prg::SetTitleProgram(const CString& name) {
  if (!m_pPanel) return;
  m_pPanel->m_posPage.SetProgramName(name);
  CTitleStatic& title = m_pPanel->m_title;
  if (title.m_cells.GetSize() > 1) title.SetCellText(1, PrgTitleWithMark(name.GetString(), m_unsaved.Unsaved()).c_str());
  if (title.GetSafeHwnd()) title.RedrawWindow();
}

void CVantorV70Prg::ShowBlockNumber() {
  // The block number lives in title cell 2, so a title with fewer than three cells is left alone.
  // The core works out the number from the cursor's line.
  if (!m_pPanel || m_pPanel->m_title.m_cells.GetSize() < 3) return;
  const int line = m_text.CursorLine(), zero = 0;
  m_pPanel->m_title.SetCellText(2, V70BlockNumberText(conSysGetNNum(&line, &zero)).c_str());
}

// ---- directory --------------------------------------------------------------------------------

void CVantorV70Prg::FillDirectoryList() {
  if (!m_list.GetSafeHwnd()) return;
  // Lays the names out six to a row: with 8 programs, row 0 holds indexes 0 to 5 and row 1 holds 6
  // and 7. It inserts rows without removing old ones, so a refill needs DeleteAllRows first.
  const int n = conSysReadPrgNameFile();
  CCtrlListCustomized::CQuietFill quiet(m_list);
  for (int i = 0; 6 * i < n; ++i) {
    int index = 6 * i;
    m_list.InsertRow(i, PrgNameOf(conSysGetCncNum(&index)).c_str());
    for (int j = 1; j <= 5 && 6 * i + j < n; ++j) {
      index = 6 * i + j;
      m_list.SetCellText(i, j, PrgNameOf(conSysGetCncNum(&index)).c_str());
    }
  }
}

// Rewrites the cells in place from the core's present list. Cells past the last program are not
// cleared, which is why DeleteProgram empties and refills the list instead.
void CVantorV70Prg::RefreshDirectoryCells() {
  if (!m_list.GetSafeHwnd()) return;
  const int n = conSysGetCncSize();
  for (int i = 0; 6 * i < n; ++i) {
    for (int j = 0; j <= 5 && 6 * i + j < n; ++j) {
      int index = 6 * i + j;
      m_list.SetCellText(i, j, PrgNameOf(conSysGetCncNum(&index)).c_str());
    }
  }
  m_list.Invalidate();
}

void CVantorV70Prg::UpdateDirectoryHeader() {
  if (!m_head.GetSafeHwnd() || m_head.m_rows[1].GetSize() < 4) return;
  const int n = conSysGetCncSize();
  m_head.m_rows[1][1].text.Format(L"%d", n);
  m_head.m_rows[1][3].text.Format(L"%d", PrgRemaining(n));
  m_head.Invalidate();
}

// Adds at most one row per call, enough for programs that come one at a time. At 6 programs it
// asks for 6 / 6 + 1 = 2 rows, so a row stands ready for the seventh.
void CVantorV70Prg::RefreshDirectory() {
  UpdateDirectoryHeader();
  if (m_list.GetSafeHwnd() && m_list.GetItemCount() < conSysGetCncSize() / 6 + 1) m_list.InsertRow(m_list.GetItemCount(), L"");
  RefreshDirectoryCells();
}

// ---- programs ---------------------------------------------------------------------------------

bool CVantorV70Prg::OpenProgram(const wchar_t* name, int number, bool resetInput) {
  Note(std::wstring(L"open ") + (name ? name : L"") + (resetInput ? L" reset" : L""));
  if (number == -1 || !name) return false;
  // Must come before the core opens anything and before the name changes: settling stores the
  // core's text under m_strProgramName.
  SettleProgram();
  const ConProgramText* lines = conSysOpenAndCreate(name, number, 0);
  // Tells the user of a failed creation only when nothing else explains it: the name is valid, no
  // such program is stored and the program lock is off.
  if (!lines && conSysIsValidPrgName(name) && !conSysFindCNC(number) && !conIsPrgLock()) PrgTellNotCreated();
  if (!lines) {
    ResetInput();
    return false;
  }
  // Name, number and view change only once the core has returned lines, so a failed open leaves
  // the current program on the page.
  m_strProgramName = name;
  m_nProgramNumber = number;
  if (resetInput) ResetInput();
  SetTitleProgram(m_strProgramName);
  m_text.SetLines(lines);
  m_bProgramOpen = true;
  // Set before the next two calls, which both read it: UpdateEditSoftKeys acts only for
  // VIEW_OPENED, and ShowView picks the window by it.
  m_nView = VIEW_OPENED;
  UpdateEditSoftKeys();
  ShowView();
  if (m_text.GetSafeHwnd()) m_text.RedrawWindow();
  return true;
}

bool CVantorV70Prg::CreateProgram(const std::wstring& name, int number) {
  // Programs are created in mode 0 alone. Callers rely on this test, since OnInsert can get here
  // in mode 1 as well.
  if (!conSysModeCmp(0)) return false;
  SettleProgram();
  const int zero = 0;
  const ConProgramText* lines = conSysCreatCode(name.c_str(), &zero);
  if (!lines && !conSysFindCNC(number) && !conIsPrgLock()) PrgTellNotCreated();
  if (!lines) return false;
  m_strProgramName = name.c_str();
  m_nProgramNumber = number;
  m_text.Clear();
  m_text.SetLines(lines);
  m_bProgramOpen = true;
  m_nView = VIEW_OPENED;
  UpdateEditSoftKeys();
  Show(m_text, true);
  Show(m_head, false);
  Show(m_list, false);
  // Stores the new program straight away. The name is already set above, because WriteCurrent
  // stores under m_strProgramName.
  WriteCurrent();
  // Needed even after WriteCurrent, which touches the title only when the unsaved state changes.
  SetTitleProgram(m_strProgramName);
  ResetInput();
  if (m_text.GetSafeHwnd()) m_text.RedrawWindow();
  return true;
}

void CVantorV70Prg::DeleteProgram(const std::wstring& text) {
  // With nothing stored the user gets the empty-list message, and the core is not asked to delete.
  if (conSysGetCncSize() == 0) {
    AfxMessageBox(conSysLoadLanString2(L"APP_WARNING_LIST"));
    ResetInput();
    return;
  }
  // Reads the digits after the letter, so O0012 gives 12; a lone letter gives 0.
  const int number = text.size() > 1 ? static_cast<int>(std::wcstol(text.c_str() + 1, nullptr, 10)) : 0;
  if (!conSysDelCncNumInArray(text.c_str())) {
    // A program still stored could not be deleted; any other was not there.
    if (number >= 1 && conSysFindCNC(number) && !conIsPrgLock()) PrgTellNotDeleted();
    else AfxMessageBox(conSysLoadLanString2(L"APP_WARNING_PRG"));
    ResetInput();
    return;
  }
  UpdateDirectoryHeader();
  // The list is rebuilt rather than refreshed, since the names after the deleted one move up and
  // the last cell would keep an old name.
  if (m_list.GetSafeHwnd()) m_list.DeleteAllRows();
  FillDirectoryList();
  ResetInput();
  // The comparison is by number, so O12 and O0012 count as the same program. With no digits in the
  // current name the result is -1.
  const int current = m_strProgramName.GetLength() > 1 ? _wtoi(m_strProgramName.GetString() + 1) : -1;
  if (number == current) {
    // A deleted program's unsaved text goes with it.
    m_unsaved.Reset();
    // The deleted program was the one on the page: the view takes whatever the core's buffer holds
    // after clearing, and m_bProgramOpen goes false so that RefuseEditWithoutProgram stops further
    // edits.
    const int zero = 0;
    conSysClearKeys(&zero);
    m_text.Clear();
    m_text.SetLines(conSysGetCode(&zero));
    if (m_text.GetSafeHwnd()) m_text.RedrawWindow();
    m_bProgramOpen = false;
    UpdateEditSoftKeys();
    ShowView();
    m_strProgramName = L"O0000";
    SetTitleProgram(m_strProgramName);
  }
}

void CVantorV70Prg::ShowLines(const std::vector<std::wstring>& lines, bool stored) {
  // Takes lines handed in from outside the key handlers, along with whether they were stored. The
  // title is rewritten only if that changes the unsaved mark.
  Note(L"lines " + std::to_wstring(lines.size()));
  m_text.SetLines(&lines);
  m_bProgramOpen = true;
  const bool unsaved = m_unsaved.Unsaved();
  PrgStoreResult(m_unsaved, stored);
  if (unsaved != m_unsaved.Unsaved()) SetTitleProgram(m_strProgramName);
}

// Changes the name, number and title without opening or settling anything. A name without digits
// after its letter gets number 0.
void CVantorV70Prg::AdoptProgramName(const CString& name) {
  m_strProgramName = name;
  m_nProgramNumber = name.GetLength() > 1 ? _wtoi(name.GetString() + 1) : 0;
  SetTitleProgram(m_strProgramName);
}

bool CVantorV70Prg::RefuseEditWithoutProgram() {
  // Without a program the core's nameless buffer would take the text and its store would fail.
  const std::wstring name = m_strProgramName.GetString();
  // False lets the edit go on. It takes both an open program and a name the store would accept;
  // otherwise a message is shown and the caller must stop.
  if (m_bProgramOpen && PrgNameCreatable(name, m_nProgramNumber)) return false;
  AfxMessageBox(conSysLoadLanString2(L"APP_WARNING_SWITCH"));
  return true;
}

void CVantorV70Prg::ReloadFromCore() {
  const int zero = 0;
  // Drops the view's lines and takes the core's buffer again, without going back to the stored
  // file.
  const ConProgramText* text = conSysGetCode(&zero);
  m_text.Clear();
  m_text.SetLines(text);
}

bool CVantorV70Prg::AnalyseCurrent() {
  const int zero = 0, kind = 0;
  std::wstring text;
  // Joins the core's lines with a line break after each, the last included. If the core has no
  // lines, an empty text is analysed.
  if (const ConProgramText* lines = conSysGetCode(&zero))
    for (const std::wstring& line : *lines) text += line + L"\n";
  return conSysAnalysis(&kind, m_strProgramName.GetString(), text.c_str());
}

// ---- views ------------------------------------------------------------------------------------

void CVantorV70Prg::OnPrgKey() {
  // The key toggles: from the program text it goes to the directory, from the directory or the MDI
  // table back to the text.
  if (m_nView == VIEW_TEXT || m_nView == VIEW_OPENED) {
    ShowDirectoryView();
    return;
  }
  m_nView = VIEW_TEXT;
  ResetInput();
  ShowInput(true);
  SetLabels(1);
  // Through the panel: an alarm in the title stays until RESET.
  if (m_pPanel) m_pPanel->SetPageTitle(L"程式");
  if (!m_bProgramOpen) {
    const int n = conSysGetLastOpenedCNC();
    // Reopens the last program when none is open, but not the same one twice running, as
    // m_nLastReopened remembers it. Success moves m_nView on to VIEW_OPENED; after a failure
    // ShowView keeps the text hidden.
    if (n > 0 && n != m_nLastReopened && OpenProgram(PrgNameOf(n).c_str(), n, true)) m_nLastReopened = n;
  }
  ShowView();
}

void CVantorV70Prg::ShowDirectoryView() {
  m_nView = VIEW_DIRECTORY;
  Show(m_text, false);
  Show(m_mdi, false);
  Show(m_head, true);
  Show(m_list, true);
  ResetInput();
  ShowInput(true);
  SetLabels(4);
}

void CVantorV70Prg::ResetMdiTable() {
  m_table.Reset();
  ShowTable();
}

void CVantorV70Prg::ShowTable() {
  // Fewer than 12 rows means BuildCells has not run, and the cell access below would throw.
  if (m_mdi.m_rows.size() < 12) return;
  bool changed = false;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 6; ++c) {
      const CString text = m_table.DisplayCell(r, c).c_str();
      // Copies only cells that differ, so machine notices that change nothing cause no repaint.
      if (m_mdi.GetCellText(r, c) == text) continue;
      m_mdi.SetCellText(r, c, text);
      changed = true;
    }
  if (changed && m_mdi.GetSafeHwnd()) m_mdi.Invalidate();
}

// The codes are kept even when the table shows something else, so the current modal view is up to
// date when it is opened.
void CVantorV70Prg::SetMachineModal(const wchar_t* codes) {
  m_table.SetMachineModal(codes ? codes : L"");
  if (m_table.ShowsCurrentModal()) ShowTable();
}

void CVantorV70Prg::SetMachineSpindleTool(int speed, int tool) {
  m_table.SetMachineSpindleTool(std::to_wstring(speed), std::to_wstring(tool));
  if (m_table.ShowsCurrentModal()) ShowTable();
}

void CVantorV70Prg::ShowMdiView() {
  m_nView = VIEW_MDI;
  // The modal values are switched off before ShowTable copies the cells, or the view would open
  // with them still in it.
  m_table.HideModal();
  ShowTable();
  Show(m_mdi, true);
  Show(m_text, false);
  Show(m_head, false);
  Show(m_list, false);
  ResetInput();
  ShowInput(true);
  SetLabels(0);
}

// Leaves m_nView as it was, so a later ShowView returns to the earlier view, and OnInputKey still
// takes words if that was VIEW_MDI.
void CVantorV70Prg::ShowCurrentModal() {
  Show(m_mdi, true);
  Show(m_text, false);
  Show(m_head, false);
  Show(m_list, false);
  SetLabels(2);
  m_table.ShowModal(true);
  ShowTable();
}

void CVantorV70Prg::ShowNextModal() {
  Show(m_mdi, true);
  Show(m_text, false);
  Show(m_head, false);
  Show(m_list, false);
  SetLabels(3);
  // Passing false selects the next block's modal values, where ShowCurrentModal passes true; the
  // rest of the two methods differs just in the highlighted key.
  m_table.ShowModal(false);
  ShowTable();
}

void CVantorV70Prg::UpdateEditSoftKeys() {
  // Offers the program keys in mode 0 with a program opened; in any other state the present keys
  // stay.
  if (conSysModeCmp(0) && m_nView == VIEW_OPENED) SetLabels(1);
}

void CVantorV70Prg::ShowView() {
  switch (m_nView) {
    case VIEW_TEXT:
      // VIEW_TEXT may have no program behind it, so its text window appears only with one open.
      // VIEW_OPENED is set after a successful open and shows the text without that test.
      Show(m_text, m_bProgramOpen);
      Show(m_list, false);
      Show(m_head, false);
      Show(m_mdi, false);
      break;
    case VIEW_DIRECTORY:
      Show(m_head, true);
      Show(m_list, true);
      Show(m_text, false);
      break;
    case VIEW_OPENED:
      Show(m_text, true);
      Show(m_list, false);
      Show(m_head, false);
      break;
    // VIEW_MDI lands here and changes nothing: ShowMdiView arranges the windows itself.
    default:
      break;
  }
}

// ---- keys -------------------------------------------------------------------------------------

void CVantorV70Prg::OnCursorDown() {
  const std::wstring text = InputText();
  std::wstring name;
  int number = -1;
  ParseName(text, name, number);
  if (conSysModeCmp(0) && (m_nView == VIEW_TEXT || m_nView == VIEW_DIRECTORY || m_nView == VIEW_OPENED)) {
    // A lone O steps to the next program. The input line is not reset, so the key can be pressed
    // again to go on to the one after.
    if (text == L"O") {
      number = conSysGetNextPrgName();
      if (OpenProgram(PrgNameOf(number).c_str(), number, false)) RefreshDirectory();
      return;
    }
    // A text that is malformed as a name ends the key press. One that passes but is no valid
    // program name falls through to an ordinary cursor step.
    if (!PrgNameShapeValid(text)) return;
    if (conSysIsValidPrgName(text.c_str())) {
      if (OpenProgram(name.c_str(), number, true)) RefreshDirectory();
      return;
    }
  }
  if (Visible(m_text)) {
    m_text.MoveCursorDown();
    ShowBlockNumber();
  }
}

void CVantorV70Prg::OnCursorUp() {
  if (!Visible(m_text)) return;
  m_text.MoveCursorUp();
  ShowBlockNumber();
}

void CVantorV70Prg::OnCursorRight() {
  if (Visible(m_text)) {
    m_text.MoveCursorRight();
    // With the directory in front, left and right run OnInsert, which creates a program if the
    // input line holds a new valid name.
    ShowBlockNumber();
  } else if (Visible(m_list)) {
    OnInsert();
  }
}

void CVantorV70Prg::OnCursorLeft() {
  if (Visible(m_text)) {
    m_text.MoveCursorLeft();
    ShowBlockNumber();
  } else if (Visible(m_list)) {
    OnInsert();
  }
}

void CVantorV70Prg::OnPageUp() {
  if (Visible(m_text)) {
    // No paging while the text highlights a whole line.
    if (!m_text.LineHighlight()) m_text.PageUp();
  } else if (Visible(m_list)) {
    m_list.PageUp(-1);
  }
}

void CVantorV70Prg::OnPageDown() {
  if (Visible(m_text)) {
    if (!m_text.LineHighlight()) m_text.PageDown();
  } else if (Visible(m_list)) {
    m_list.PageDown(-1);
  }
}

bool CVantorV70Prg::WriteCurrent() {
  // The earlier state is kept to see whether this store changes it. Title and directory are
  // updated only on a change, so a normal edit costs no extra redraw.
  const bool unsaved = m_unsaved.Unsaved();
  const bool stored = PrgStoreResult(m_unsaved, conSysWriteFile(m_strProgramName.GetString(), 0));
  if (unsaved == m_unsaved.Unsaved()) return stored;
  SetTitleProgram(m_strProgramName);
  // A text kept unsaved under a name the store did not hold yet (an import) is listed once stored.
  if (stored) RefreshDirectory();
  return stored;
}

// Tries once to store and asks nothing, so it suits a page being hidden. After a failure the text
// stays marked unsaved for SettleUnsaved to deal with.
void CVantorV70Prg::StorePendingEdit() {
  if (m_unsaved.Unsaved() && PrgNameCreatable(m_strProgramName.GetString(), m_nProgramNumber)) WriteCurrent();
}

// For steps that cannot be called off, such as opening another program: the text ends up either
// stored or discarded.
void CVantorV70Prg::SettleProgram() { SettleUnsaved(false); }

// For closing, where the user may choose to go on working; false means the close should not go
// ahead.
bool CVantorV70Prg::SettleBeforeClose() { return SettleUnsaved(true); }

bool CVantorV70Prg::SettleUnsaved(bool mayKeepWorking) {
  // Nothing unsaved means nothing to ask, and the caller may proceed.
  if (!m_unsaved.Unsaved()) return true;
  const std::wstring name = m_strProgramName.GetString();
  // A name the store would not accept counts as a failed store without calling WriteCurrent.
  auto store = [&] { return PrgNameCreatable(name, m_nProgramNumber) && WriteCurrent(); };
  PrgSettled settled;
  if (mayKeepWorking)
    settled = PrgSettleBeforeClose(m_unsaved, store,
                                   [&](bool failedAgain) { return PrgAskBeforeClose(name, failedAgain); });
  else
    settled = PrgSettleUnsaved(m_unsaved, store, [&](bool failedAgain) { return PrgAskStoreAgain(name, failedAgain); })
                  ? PrgSettled::Kept
                  : PrgSettled::Discarded;
  // The number and name still belong to the discarded program here, so the core reopens the stored
  // version of the same one.
  if (settled == PrgSettled::Discarded) {
    // Discarded: the core's buffer and the view go back to what is stored.
    if (const ConProgramText* lines = conSysOpenNCForFormattedStr(name.c_str(), m_nProgramNumber, 0))
      if (m_text.GetSafeHwnd()) m_text.SetLines(lines);
  }
  // A hidden page does not write to the title, which the page in front is using.
  if (GetSafeHwnd() && IsWindowVisible()) SetTitleProgram(m_strProgramName);
  return settled != PrgSettled::KeepWorking;
}

void CVantorV70Prg::OnShowWindow(BOOL bShow, UINT nStatus) {
  CVantorV70Page::OnShowWindow(bShow, nStatus);
  // Leaving the page gives an unsaved text one more chance to be stored.
  if (!bShow) StorePendingEdit();
}

void CVantorV70Prg::OnDestroy() {
  // Windows sends WM_DESTROY to a parent before its children are destroyed, so the text control
  // can still take the stored lines if the edit is discarded.
  SettleProgram();
  CVantorV70Page::OnDestroy();
}

void CVantorV70Prg::ShowEdit(const ConProgramText* lines, int line, int item) {
  m_text.SetLines(lines);
  // The cursor is set after the lines, since its position refers to the new text; an empty text
  // gets none.
  if (m_text.HasLines()) m_text.SetCursor(line, item);
}

void CVantorV70Prg::OnEob() {
  if (!conSysModeCmp(0)) return;
  std::wstring text = InputText();
  std::wstring name;
  int number = -1;
  ParseName(text, name, number);
  // A new program name creates that program. An existing one gives the warning, fails this test
  // and is stopped by the O test below.
  if (conSysIsValidPrgName(name.c_str()) && number >= 0 && !WarnIfProgramExists(number, name)) {
    if (CreateProgram(name, number)) RefreshDirectory();
    return;
  }
  // Ends the typed words as a block: G01X10 becomes G01X10;. An empty input line gives a lone
  // semicolon, so text[0] below always exists.
  text += L";";
  if (text[0] == L'O') return;
  if (RefuseEditWithoutProgram()) return;
  int line = m_text.CursorLine(), item = m_text.CursorItem();
  const int zero = 0;
  // The core receives line and item by address and may move them; the cursor is later placed at
  // what they then hold.
  const ConProgramText* lines = conSysInsertEdit(text.c_str(), &line, &item, &zero);
  if (!lines) return;
  m_text.SetLines(lines);
  // The edit is stored at once, after the view has taken the new lines.
  WriteCurrent();
  ResetInput();
  if (m_text.HasLines()) m_text.SetCursor(line, item);
}

void CVantorV70Prg::OnInsert() {
  const bool edit = conSysModeCmp(0), mdi = conSysModeCmp(1);
  if (!edit && !mdi) return;
  const std::wstring text = InputText();
  std::wstring name;
  int number = -1;
  ParseName(text, name, number);
  if (Visible(m_text)) {
    int line = m_text.CursorLine(), item = m_text.CursorItem();
    if (edit) {
      if (!PrgNameShapeValid(text)) return;
      if (conSysIsValidPrgName(text.c_str())) {
        // Names are limited to the letter and four digits. A refusal for length returns with the
        // input line intact, while the warning about an existing program resets it.
        if (name.size() > 5 || WarnIfProgramExists(number, name)) return;
        if (CreateProgram(name, number)) RefreshDirectory();
        return;
      }
      if (!text.empty() && text[0] != L'O') {
        if (RefuseEditWithoutProgram()) return;
        const int zero = 0;
        const ConProgramText* lines = conSysInsertEdit(text.c_str(), &line, &item, &zero);
        if (lines) {
          m_text.SetLines(lines);
          WriteCurrent();
        }
      }
    }
    // Also reached in mode 1, where nothing is inserted: the input line is emptied and the cursor
    // stays where it was.
    ResetInput();
    if (m_text.HasLines()) m_text.SetCursor(line, item);
    return;
  }
  // Without the text in view a name can still create a program, but number 0 is refused. The check
  // for an existing program stands last, so its message appears only for a name that passed the
  // others.
  if ((m_nView == VIEW_TEXT || m_nView == VIEW_DIRECTORY) && PrgNameShapeValid(name) && number >= 1 &&
      conSysIsValidPrgName(name.c_str()) && name.size() <= 5 && !WarnIfProgramExists(number, name)) {
    if (CreateProgram(name, number)) RefreshDirectory();
  }
}

void CVantorV70Prg::OnAlter() {
  if (!conSysModeCmp(0) || !Visible(m_text)) return;
  const std::wstring text = InputText();
  // A program name is not accepted as replacement text, and neither is an empty input line.
  if (text.empty() || conSysIsValidPrgName(text.c_str())) return;
  if (RefuseEditWithoutProgram()) return;
  int line = m_text.CursorLine(), item = m_text.CursorItem();
  const int zero = 0;
  const ConProgramText* lines = conSysReplaceEdit(text.c_str(), &line, &item, &zero);
  // If the core refuses, the typed text stays on the input line and nothing is stored.
  if (!lines) return;
  ShowEdit(lines, line, item);
  WriteCurrent();
  ResetInput();
}

void CVantorV70Prg::OnDelete() {
  const bool edit = conSysModeCmp(0), mdi = conSysModeCmp(1);
  if (!edit && !mdi) return;
  const std::wstring text = InputText();
  // Only in these two views is the input read as the name of a program to delete. Elsewhere the
  // key acts on the text at the cursor.
  if (m_nView == VIEW_TEXT || m_nView == VIEW_DIRECTORY) {
    if (!PrgNameShapeValid(text)) return;
    if (conSysIsValidPrgName(text.c_str())) {
      DeleteProgram(text);
      return;
    }
  }
  if (!Visible(m_text)) return;
  if (edit && RefuseEditWithoutProgram()) return;
  int line = m_text.CursorLine(), item = m_text.CursorItem();
  // Tells the core which text to cut from: 0 in mode 0, 1 in mode 1. The result is stored as a
  // program in mode 0 only.
  const int flag = edit ? 0 : 1;
  const ConProgramText* lines = conSysDelteEdit(&line, &item, &flag);
  if (lines) {
    m_text.SetLines(lines);
    if (edit) WriteCurrent();
    if (m_text.HasLines()) m_text.SetCursor(line, item);
  }
  ResetInput();
}

void CVantorV70Prg::OnInputKey() {
  if (!conSysModeCmp(1) || m_nView != VIEW_MDI) return;
  const std::wstring word = InputText();
  // An empty word passes without a message, and the table is simply drawn again.
  if (!m_table.Input(word) && !word.empty()) {
    // A word the table has no row for would be missing from the block without a trace: the
    // trainee hears it, and the word stays on the input line to be mended.
    AfxMessageBox(PrgFormatWithName(conSysLoadLanString2(L"APP_MDI_NOT_TAKEN"), word, 512).c_str());
    return;
  }
  ShowTable();
  ResetInput();
}

std::wstring CVantorV70Prg::BuildMdiBlock() {
  // Taking the block can change the table's contents, so the view is brought into line afterwards.
  // The block is also kept in m_mdiBlock.
  m_mdiBlock = m_table.TakeBlock();
  ShowTable();
  return m_mdiBlock;
}
