/*
 * Lists, opens, creates, edits and deletes the stored programs and takes the MDI text, in one of
 * six views. m_nView decides which child windows ShowView brings up and where InputChar and the
 * cursor keys send a key. Before another program is loaded into m_editor, an unsaved edit of the
 * old one is settled, that is stored or discarded; m_store keeps track of whether the editor's
 * text is stored. SetCurrentProgram records number and name and makes the panel's other program
 * view follow. An edit left unsaved is also dealt with when the page is hidden, the mode changes
 * or the window is destroyed.
 */
#include "VantorPrg.h"

#include <cwchar>

#include "PageStyle.h"
#include "VantorRuninfo.h"
#include "VantorTitle.h"
#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorPrg, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorPrg, CVantorPageBase)
ON_WM_CTLCOLOR()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

int CVantorPrg::s_nDirectoryHeight = 0;
// Both heights are shared by all instances and written by every OnInitDialog, so the page created
// last decides them. They are 0 until then.
int CVantorPrg::s_nHalfHeight = 0;

namespace {

std::wstring W(const CString& s) { return std::wstring(s.GetString()); }

// Called by the test description only, hence maybe_unused for the other builds.
[[maybe_unused]] bool IsShown(CWnd& w) { return w.GetSafeHwnd() && w.IsWindowVisible(); }

// A control that has no window is skipped. Negative sizes become 0, which matters where a height
// is what is left after subtracting other parts. Stacking order and focus stay as they are.
void Place(CWnd& w, int x, int y, int cx, int cy, bool show) {
  if (!w.GetSafeHwnd()) return;
  w.SetWindowPos(nullptr, x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0, SWP_NOZORDER | SWP_NOACTIVATE);
  w.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Hide(CWnd& w) {
  if (w.GetSafeHwnd()) w.ShowWindow(SW_HIDE);
}

// Decimal value of a name after its first character ("O0012" gives 12); 0 for none.
int NumberOfName(const CString& name) {
  if (name.GetLength() < 2) return 0;
  // _wtoi stops at the first character that is no digit and gives 0 when there is none.
  return _wtoi(name.GetString() + 1);
}

}  // namespace

CVantorPrg::CVantorPrg() : CVantorPageBase(IDD_PAGE_PRG) {}

// Tied to the end of the object, not of its window, so it also runs for a page that was never
// shown.
CVantorPrg::~CVantorPrg() { conSysWritePrgNameFile(); }

int CVantorPrg::HeaderHeight() const { return m_bHeader ? PageLayout.nLineHeight : 0; }

// Used for the program editor and the MDI editor, so both look alike. With caretColour false the
// editor keeps its own caret colour.
void CVantorPrg::SetUpEditor(CCtrlPrgEdit& editor, bool caretColour) {
  editor.m_crBk = PageColors[0];
  editor.m_crText = PageColors[3];
  editor.m_crBand = RGB(81, 187, 251);
  editor.m_crBandText = RGB(255, 255, 255);
  if (caretColour) editor.m_crCaret = PageColors[4];
  editor.UpdateLayout();
  editor.ResetView();
}

// The cursor cell is drawn with the row colours swapped: page background on white. A null font
// leaves the control's font unchanged.
void CVantorPrg::SetUpList(CCtrlListCustomized& list, CFont* font) {
  list.m_pFont = font;
  if (font) list.SetFont(font);
  list.m_crRowBk = PageColors[0];
  list.m_crRowText = RGB(255, 255, 255);
  list.m_crCursorBk = RGB(255, 255, 255);
  list.m_crCursorText = PageColors[0];
  list.SetRowHeight(PageLayout.nRowHeight);
}

BOOL CVantorPrg::OnInitDialog() {
  CVantorPageBase::OnInitDialog();
  const CPageLayout& L = PageLayout;
  const int head = HeaderHeight();
  const int screenW = L.nPageWidth, screenH = L.nPageHeight, inner = L.nPageInnerWidth, row = L.nRowHeight;
  // The controls come from the dialog template. If one is missing there its object stays without a
  // window, which is why each block below tests GetSafeHwnd first.
  m_prompt.SubclassDlgItem(IDC_PRG_PROMPT, this);
  m_editor.SubclassDlgItem(IDC_PRG_EDITOR, this);
  m_head.SubclassDlgItem(IDC_PRG_HEAD, this);
  m_grid.SubclassDlgItem(IDC_PRG_GRID, this);
  m_files.SubclassDlgItem(IDC_PRG_FILES, this);
  m_mdiEditor.SubclassDlgItem(IDC_PRG_MDI, this);

  // Fractions are cut off: a page of 600 with a header of 40 gives 560 * 0.32 = 179 pixels for the
  // directory grid and 300 for the half page.
  s_nDirectoryHeight = static_cast<int>((screenH - head) * 0.32);
  s_nHalfHeight = static_cast<int>(screenH * 0.5);
  const int column = static_cast<int>(inner * 0.17);

  m_subPos.m_bHeader = m_bHeader;
  m_subPos.m_pTableFont = &PageStyle.m_font[6];
  m_subPos.m_nLayout = 1;  // the two tables side by side, each as tall as the pane
  m_subPos.Create(IDD_PAGE_SUBPOS, this);
  if (m_subPos.GetSafeHwnd()) m_subPos.LayOut(0, head, inner, s_nDirectoryHeight);
  Hide(m_subPos);

  if (m_head.GetSafeHwnd()) {
    m_head.m_pFont = &PageTableFont;
    m_head.m_crBackground = PageColors[0];
    m_head.m_crText = PageColors[3];
    // The head is four rows high, and the grid begins right below it at head + 4 * row. ShowView
    // uses the same sum to find the grid's lower edge.
    Place(m_head, 0, head, inner, 4 * row, false);
    m_head.BuildCells();
  }
  // Comes after the head's cells have been built, because the counts are written into them.
  UpdateProgramCounts();

  if (m_grid.GetSafeHwnd()) {
    m_grid.SetExtendedStyle(m_grid.GetExtendedStyle() | LVS_EX_DOUBLEBUFFER);
    m_grid.m_bGridLines = (m_grid.GetExtendedStyle() & LVS_EX_GRIDLINES) != 0;
    Place(m_grid, 0, head + 4 * row, inner, s_nDirectoryHeight, false);
    CCtrlListCustomized::CQuietFill quiet(m_grid);  // its columns and rows, laid out once
    SetUpList(m_grid, &PageStyle.m_font[3]);
    for (int c = 0; c < kPrgGridColumns; ++c) m_grid.AddColumn(c, L"", LVCFMT_LEFT, column, c);
    FillProgramGrid();
  }
  if (m_files.GetSafeHwnd()) {
    SetUpList(m_files, &PageStyle.m_font[6]);
    m_files.m_header.m_crBk = PageColors[0];
    m_files.m_header.m_crText = RGB(0xFF, 0xFF, 0x00);
    // One row is left free at the bottom for the prompt, which ShowView puts at screenH - row in
    // this view.
    Place(m_files, L.nPageMargin, head, inner, screenH - head - row, false);
    CCtrlListCustomized::CQuietFill quiet(m_files);
    m_files.AddColumn(0, L"Orvanto\\Lathe\\Vantor\\VantorV70B\\Program files", LVCFMT_LEFT, inner, 0);
    FillFileList();
  }
  if (m_editor.GetSafeHwnd()) {
    Place(m_editor, 0, head, screenW, screenH - head, true);
    SetUpEditor(m_editor, true);
    m_editor.SetFocus();
  }
  if (m_prompt.GetSafeHwnd()) {
    m_prompt.m_crBackground = PageColors[0];
    m_prompt.m_crText = PageColors[4];
    m_prompt.m_crNormalText = PageColors[4];
    m_prompt.m_pFont = &PageStyle.m_font[6];
    m_prompt.SetText(L"输入程序:");
    Hide(m_prompt);
  }
  if (m_mdiEditor.GetSafeHwnd()) {
    // Starts below the coordinate pane and leaves a row and 3 pixels between them for the prompt
    // line.
    Place(m_mdiEditor, L.nPageMargin, head + s_nDirectoryHeight + row + 3, inner,
          screenH - head - s_nDirectoryHeight - row, false);
    SetUpEditor(m_mdiEditor, true);
  }
  // The automatic view has a position page of its own for the upper half. It is separate from the
  // panel's position page, so names, block numbers and coordinates are passed to both.
  m_autoPos.m_pOwner = m_pOwner;
  m_autoPos.Create(IDD_PAGE_POS, this);
  if (m_autoPos.GetSafeHwnd()) m_autoPos.LayOut(nullptr, 0, head, inner, s_nHalfHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  return TRUE;
}

HBRUSH CVantorPrg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_DLG) {
    // Made once and kept, since Windows goes on using the returned brush after the call. A later
    // change of PageColors[0] does not reach it.
    static CBrush screen;
    if (!screen.GetSafeHandle()) screen.CreateSolidBrush(PageColors[0]);
    return static_cast<HBRUSH>(screen.GetSafeHandle());
  }
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- the panel's input line and title ---------------------------------------------------------------

CString CVantorPrg::InputLineText() const {
  // Without an owner or an input line the result is empty, which callers treat as nothing typed.
  return m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd() ? m_pOwner->m_inputLine.m_strText : CString();
}

void CVantorPrg::ClearInputLine() {
  if (!m_pOwner || !m_pOwner->m_inputLine.GetSafeHwnd()) return;
  m_pOwner->m_inputLine.Clear();
  m_pOwner->m_inputLine.MoveCaretToEnd();
}

void CVantorPrg::ShowInputLine() {
  if (m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd()) m_pOwner->m_inputLine.ShowWindow(SW_SHOW);
}

void CVantorPrg::MessageBoxKey(const wchar_t* key) { AfxMessageBox(conSysLoadLanString2(key), MB_OK); }

// The language text is data: the name goes in at its "%s", nothing else of it is a conversion.
void CVantorPrg::WarnProgramExists(const CString& name) {
  const wchar_t* text = conSysLoadLanString2(L"APP_WARNING_EXIST");
  AfxMessageBox(PrgFormatWithName(text ? text : L"", W(name), 100).c_str(), MB_OK);
}

// The directory view has a title of its own whatever the mode; in the other views the mode picks
// it. The unsaved state goes out twice, as part of the title text and as a separate page mark,
// which is empty when all is stored.
void CVantorPrg::UpdateTitle() {
  ShowInputLine();
  if (!m_pOwner || !m_pOwner->m_pTitlePage) return;
  const wchar_t* title;
  if (m_nView == PRG_VIEW_DIRECTORY)
    title = L"程式(目录)";
  else if (conSysModeCmp(1))
    title = L"程式(MDI)";
  else if (conSysModeCmp(0))
    title = L"程式(编辑)";
  else if (conSysModeCmp(2))
    title = L"程式(自动)";
  else
    title = L"程式";  // JOG, REF, MPG, STEP: the page's own name, never the title of the page left
  m_pOwner->m_pTitlePage->SetPageTitle(PrgTitleWithMark(title, m_store.Unsaved()).c_str());
  m_pOwner->m_pTitlePage->SetPageMark(m_store.Unsaved() ? PrgUnsavedMark() : std::wstring());
}

void CVantorPrg::UpdateSoftKeys() {}

void CVantorPrg::SetTitleProgram(int number) {
  if (m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetProgramNumber(number);
}

// ---- current program ------------------------------------------------------------------------------

// What a run takes: the stored text, also while the editor shows an edit not stored.
void CVantorPrg::GetProgramText(std::wstring& text) { text = m_editor.GetSafeHwnd() ? m_store.RunText(m_editor) : L""; }

// Handing out the text also turns the MDI cursor off. OnBufferReset, or the next change to MDI
// mode, turns it on again. Without an editor the caller's string is emptied, so no old text stays
// in it.
void CVantorPrg::GetMdiText(std::wstring& text) {
  if (!m_mdiEditor.GetSafeHwnd()) {
    text.clear();
    return;
  }
  m_mdiEditor.EnableCursor(false);
  m_mdiEditor.RedrawWindow();
  text = m_mdiEditor.GetText();
}

void CVantorPrg::GetProgramName(std::wstring& name) { name = m_strProgramName; }

// Records number and name only; loading the text is the job of OpenProgram or CreateProgram. A
// number outside 1 to 9999 means no program and is kept as 0 with an empty name.
void CVantorPrg::SetCurrentProgram(int number) {
  if (number < 1 || number > 9999) {
    m_nProgramNumber = 0;
    m_strProgramName.clear();
  } else {
    m_nProgramNumber = number;
    m_strProgramName = PrgNameOf(number);
  }
  // One current program for the panel: what cycle start runs is what every program view shows,
  // whichever of them picked it.
  if (!m_pOwner) return;
  CVantorPrg* main = m_pOwner->m_pPrgPage;
  CVantorPrg* pane = m_pOwner->m_pPosPage ? m_pOwner->m_pPosPage->ProgramPane() : nullptr;
  // A view that already has the number is left alone, and so is this one. FollowProgram sets its
  // members directly and does not call back here, so the two views cannot send each other round in
  // circles.
  for (CVantorPrg* other : {main, pane})
    if (other && other != this && other->GetSafeHwnd() && other->m_nProgramNumber != m_nProgramNumber)
      other->FollowProgram(m_nProgramNumber);
}

void CVantorPrg::FollowProgram(int number) {
  // Must come before the number and name change, because the old edit is stored under these two
  // members.
  SettleProgram();
  m_nProgramNumber = number;
  m_strProgramName = number > 0 ? PrgNameOf(number) : std::wstring();
  // Number 0, or a program the core does not open, gives null. The editor is then emptied, so it
  // never shows the previous text under the new name.
  const ConProgramText* lines = number > 0 ? conSysOpenNCForFormattedStr(m_strProgramName.c_str(), number, 0) : nullptr;
  if (lines) {
    LoadOpened(lines);
  } else if (m_editor.GetSafeHwnd()) {
    m_editor.Clear();
    MarkStored(false);
  }
  m_bProgramOpen = lines != nullptr;
  if (m_editor.GetSafeHwnd()) m_editor.RedrawWindow();
}

// coreInStep says whether the core's copy equals the editor's text. It is true after a load of
// lines the core has just opened, and false after clearing the editor or taking text the core may
// have changed.
void CVantorPrg::MarkStored(bool coreInStep) { m_store.MarkStored(m_editor, coreInStep); }

// Replaces the editor's text without asking, so callers settle or drop an unsaved edit first.
void CVantorPrg::LoadOpened(const std::vector<std::wstring>* lines) {
  if (!lines || !m_editor.GetSafeHwnd()) return;
  m_editor.ResetView();
  m_editor.SetLines(*lines);
  MarkStored(true);
}

void CVantorPrg::ReloadEditor(const std::vector<std::wstring>* lines) {
  // The core's copy never replaces an edit it does not hold.
  if (!lines || !m_editor.GetSafeHwnd() || m_store.Unsaved()) return;
  m_editor.ResetView();
  m_editor.SetLines(*lines);
  // What the core sent may be the analysed text rather than its stored copy: the next edit goes
  // whole.
  MarkStored(false);
}

// Takes text from outside under the current name and number; "stored" tells whether the store
// already has it. The title belongs to the page on screen, so it is renewed only when this one is
// visible.
void CVantorPrg::ShowImported(const std::vector<std::wstring>& lines, bool stored) {
  if (!m_editor.GetSafeHwnd()) return;
  m_editor.ResetView();
  m_editor.SetLines(lines);
  m_store.TakeText(m_editor, m_strProgramName, m_nProgramNumber, stored);
  if (IsWindowVisible()) UpdateTitle();
}

// Runs after each change made in the program editor. The title and the lists are renewed only when
// the unsaved state flips, not at every key.
void CVantorPrg::StoreEditedProgram() {
  const bool unsaved = m_store.Unsaved();
  m_store.Store(m_editor, m_strProgramName, m_nProgramNumber);
  if (unsaved != m_store.Unsaved()) OnStoredOrNot();
}

// Tries again to store an edit that could not be stored before. If that fails too, the text stays
// in the editor and still counts as unsaved.
void CVantorPrg::StorePendingEdit() {
  if (!m_store.Unsaved()) return;
  m_store.StorePending(m_editor, m_strProgramName, m_nProgramNumber);
  if (!m_store.Unsaved()) OnStoredOrNot();
}

// Reached on a change in either direction: the title gains or loses its mark, but the owner is
// told only when the text has become stored.
void CVantorPrg::OnStoredOrNot() {
  UpdateTitle();
  // A text kept unsaved under a name the store did not hold yet (an import) is listed once stored.
  if (!m_store.Unsaved() && m_pOwner) m_pOwner->OnProgramStored();
}

void CVantorPrg::SettleProgram() { SettleUnsaved(false); }

bool CVantorPrg::SettleBeforeClose() { return SettleUnsaved(true); }

// True means that the caller may go on: nothing was unsaved, or the edit was kept or discarded.
// False is possible only with mayKeepWorking, when the operator chooses to stay with the text.
// SettleProgram passes false and can therefore ignore the result.
bool CVantorPrg::SettleUnsaved(bool mayKeepWorking) {
  if (!m_store.Unsaved()) return true;
  PrgSettled settled;
  if (mayKeepWorking)
    settled = m_store.SettleBeforeClose(m_editor, m_strProgramName, m_nProgramNumber);
  else
    settled = m_store.Settle(m_editor, m_strProgramName, m_nProgramNumber) ? PrgSettled::Kept : PrgSettled::Discarded;
  if (settled == PrgSettled::Discarded) {
    // Discarded: the editor shows what is stored again.
    const int zero = 0;
    if (const ConProgramText* lines = conSysGetCode(&zero)) LoadOpened(lines);
  }
  if (GetSafeHwnd() && IsWindowVisible()) UpdateTitle();
  return settled != PrgSettled::KeepWorking;
}

// Leaving the page stores what is still unsaved, whichever key or page switch caused it.
void CVantorPrg::OnShowWindow(BOOL bShow, UINT nStatus) {
  CVantorPageBase::OnShowWindow(bShow, nStatus);
  if (!bShow) StorePendingEdit();
  else OnPageShown();
}

void CVantorPrg::OnPageShown() {}

void CVantorPrg::OnDestroy() {
  // Has to run before the base class and while the editor's window still exists, since the text to
  // store is read from it. Windows destroys child windows after the parent's WM_DESTROY.
  SettleProgram();
  CVantorPageBase::OnDestroy();
}

bool CVantorPrg::IsProgramNameShapeValid(const CString& name) { return PrgNameShapeValid(W(name)); }

// name and number are both input and output: what they hold on entry is passed to the parser.
// Callers therefore set a default first, such as -1 or 0 for no number, or the current program.
void CVantorPrg::ParseProgramName(const CString& text, CString& name, int& number) {
  std::wstring n = W(name);
  PrgParseLetterName(W(text), conSysIsValidPrgName(text.GetString()), n, number);
  name = n.c_str();
}

void CVantorPrg::ParseInputLine(CString& name, int& number) { ParseProgramName(InputLineText(), name, number); }

// Loads a stored program into the editor and announces its name and number to the title and the
// position pages. It leaves m_nProgramNumber alone, so the caller has to call SetCurrentProgram as
// well. False means that nothing was loaded: no number, a name of the wrong form, or a program the
// core did not open.
bool CVantorPrg::OpenProgram(CString name, int number, bool toFullView) {
  if (number == -1) return false;
  // Loading replaces the editor's text, so the edit in it is dealt with first.
  SettleProgram();
  if (!IsProgramNameShapeValid(name) || !conSysIsValidPrgName(name.GetString())) return false;
  const ConProgramText* lines = conSysOpenNCForFormattedStr(name.GetString(), number, 0);
  if (!lines) return false;
  LoadOpened(lines);
  SetTitleProgram(number);
  if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetProgramNameText(name.GetString());
  if (m_autoPos.GetSafeHwnd()) m_autoPos.SetProgramNameText(name.GetString());
  m_bProgramOpen = true;
  // With toFullView false the view stays, as when the cursor moves through the directory and the
  // program below the grid changes with it.
  if (toFullView) m_nView = PRG_VIEW_PROGRAM_FULL;
  UpdateSoftKeys();
  ShowView();
  return true;
}

bool CVantorPrg::OpenSelectedProgram() {
  if (!m_grid.GetSafeHwnd()) return true;
  CString name = m_strProgramName.c_str();
  int number = m_nProgramNumber;
  ParseProgramName(m_grid.GetCurrentCellText(), name, number);
  // The current program is not opened again, which would throw its caret back to the start.
  // SetCurrentProgram comes second, because OpenProgram settles the old edit under the old name
  // and number.
  if (number > 0 && number != m_nProgramNumber && OpenProgram(name, number, false)) SetCurrentProgram(number);
  return true;
}

void CVantorPrg::ReopenLastProgram() {
  const int last = conSysGetLastOpenedCNC();
  // The title's set-up number names no program: it shows what is open, nothing included.
  SetTitleProgram(m_nProgramNumber);
  if (last < 1) return;
  // Sets number and name first, as the name to open is the one made from the number. A value below
  // 1 means that there is no last program.
  SetCurrentProgram(last);
  if (OpenProgram(m_strProgramName.c_str(), m_nProgramNumber, false)) SelectProgramInList(m_nProgramNumber);
}

// Works in edit mode only. It fills the editor with the text the core makes for a new program and
// goes to the full view. On true the caller still has to call SetCurrentProgram and refresh the
// directory, as neither is done here.
bool CVantorPrg::CreateProgram(const CString& name, const int& number) {
  if (!conSysModeCmp(0)) return false;
  if (!PrgNameCreatable(W(name), number)) return false;
  // Tested before the old edit is settled, so a full store leaves the open program as it is.
  if (conSysGetCncSize() >= kPrgCapacity) {
    MessageBoxKey(L"APP_WARNING_FULL");
    return false;
  }
  SettleProgram();
  const wchar_t* text = conSysCreatCodeForChar(name.GetString());
  // The general failure message is for the case that has no other explanation. If the number is
  // already stored or the program lock is on, this method returns false without a message.
  if (!text && !conSysFindCNC(number) && !conIsPrgLock()) PrgTellNotCreated();
  if (!text || !m_editor.GetSafeHwnd()) return false;
  m_editor.ResetView();
  m_editor.SetText(text);
  m_bProgramOpen = true;
  m_nView = PRG_VIEW_PROGRAM_FULL;
  ShowView();
  SetTitleProgram(number);
  ClearInputLine();
  if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetProgramNameText(name.GetString());
  if (m_autoPos.GetSafeHwnd()) m_autoPos.SetProgramNameText(name.GetString());
  // The new name is passed in, because m_strProgramName is still that of the previous program
  // until the caller sets the current one. The title comes afterwards since it shows whether
  // storing worked.
  m_store.StoreWhole(m_editor, W(name));
  UpdateTitle();
  return true;
}

// Deletes by name and, if that was the open program, opens the one that takes its place. False
// means that nothing was deleted; a message has been shown and the input line cleared.
bool CVantorPrg::DeleteProgram(CString name) {
  if (conSysGetCncSize() == 0) {
    MessageBoxKey(L"APP_WARNING_LIST");
    ClearInputLine();
    return false;
  }
  const int number = NumberOfName(name);
  // Looked up before the deletion, because the name has no place in the list afterwards. The index
  // then points to the program that moved up.
  const int index = conSysFindCncIndex(&number);
  // Never the MDI program nor a name the store cannot hold, whatever the grid showed.
  if (!PrgNameCreatable(W(name), number) || !conSysDelCncNumInArray(name.GetString())) {
    // A program still stored could not be deleted; any other was not there.
    if (PrgNameCreatable(W(name), number) && conSysFindCNC(number) && !conIsPrgLock()) PrgTellNotDeleted();
    else MessageBoxKey(L"APP_WARNING_PRG");
    ClearInputLine();
    return false;
  }
  // A deleted program's unsaved text goes with it.
  if (number == m_nProgramNumber) m_store.m_unsaved.Reset();
  UpdateProgramCounts();
  FillProgramGrid();
  FillFileList();
  if (number == m_nProgramNumber) {
    const int size = conSysGetCncSize();
    // With three programs and index 1 deleted, two are left and 1 > 1 is false, so the program now
    // at index 1 opens. With index 2 deleted, 2 > 1 holds: nothing has moved up, and the editor is
    // left empty with no program open.
    if (index > size - 1) {
      if (m_editor.GetSafeHwnd()) m_editor.Clear();
      MarkStored(false);
      m_bProgramOpen = false;
      SetCurrentProgram(0);
      // SetCurrentProgram(0) has emptied the name. O0000 is put in for display while the number
      // stays 0.
      m_strProgramName = L"O0000";
    } else {
      SetCurrentProgram(conSysGetCncNum(&index));
      if (OpenProgram(m_strProgramName.c_str(), m_nProgramNumber, false)) SelectProgramInList(m_nProgramNumber);
    }
    UpdateSoftKeys();
    ShowView();
    SetTitleProgram(m_nProgramNumber);
    if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetProgramNameText(m_strProgramName.c_str());
    if (m_autoPos.GetSafeHwnd()) m_autoPos.SetProgramNameText(m_strProgramName.c_str());
  } else if (m_nProgramNumber > 0) {
    // Refilling the grid moved its cursor to the first cell, so it goes back to the program that
    // is still open.
    SelectProgramInList(m_nProgramNumber);
  }
  return true;
}

// ---- directory --------------------------------------------------------------------------------------

void CVantorPrg::UpdateProgramCounts() {
  // The used count goes into cell 1 and the remaining places into cell 3 of the second row. With
  // fewer than four cells nothing is written.
  if (!m_head.GetSafeHwnd() || m_head.m_rows[1].GetSize() < 4) return;
  const int used = conSysGetCncSize();
  m_head.m_rows[1][1].text.Format(L"%d", used);
  m_head.m_rows[1][3].text.Format(L"%d", PrgRemaining(used));
  m_head.Invalidate();
}

// Every stored program gets its cell, however many arrived since the grid was last filled.
void CVantorPrg::FillProgramGrid() {
  if (!m_grid.GetSafeHwnd()) return;
  {
    // The inner block ends the quiet fill before the cursor is set and the grid redrawn.
    CCtrlListCustomized::CQuietFill quiet(m_grid);
    m_grid.DeleteAllRows();
    const int count = conSysReadPrgNameFile();
    const int rows = PrgGridRows(count);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < kPrgGridColumns; ++c) {
        const int index = PrgGridIndex(r, c);
        // The last row may reach past the last program. Its spare cells get empty names, and
        // MoveGrid keeps the cursor off them.
        const std::wstring name = index < count ? PrgNameOf(conSysGetCncNum(&index)) : L"";
        // The first column creates the row, which has to exist before the other cells can be set.
        if (c == 0)
          m_grid.InsertRow(r, name.c_str());
        else
          m_grid.SetCellText(r, c, name.c_str());
      }
    }
  }
  // The cursor always ends on the first cell. A caller that wants it on the open program calls
  // SelectProgramInList afterwards.
  m_grid.m_nItem = 0;
  m_grid.m_nSubItem = 0;
  m_grid.GoToCell(0, 0);
  m_grid.Invalidate();
}

void CVantorPrg::RefillProgramGrid() { FillProgramGrid(); }

void CVantorPrg::FillFileList() {
  if (!m_files.GetSafeHwnd()) return;
  const int count = conSysGetCncSize();
  {
    CCtrlListCustomized::CQuietFill quiet(m_files);
    m_files.DeleteAllRows();
    // The extension is for display: InputChar cuts the cell's text at the dot to get the program
    // name back.
    for (int i = 0; i < count; ++i) m_files.InsertRow(i, (PrgNameOf(conSysGetCncNum(&i)) + L".cnc").c_str());
  }
  m_files.m_nItem = 0;
  m_files.m_nSubItem = 0;
  // An empty list has no cell to go to.
  if (count) m_files.GoToCell(0, 0);
  m_files.Invalidate();
}

void CVantorPrg::RefreshDirectory() {
  UpdateProgramCounts();
  FillProgramGrid();
  // Only after the grid is filled, since filling sends the cursor to the first cell.
  SelectProgramInList(m_nProgramNumber);
  FillFileList();
}

void CVantorPrg::SelectProgramInList(const int& number) {
  if (!m_grid.GetSafeHwnd()) return;
  const int index = conSysFindCncIndex(&number);
  // A program that is not in the list, such as number 0, leaves the cursor where it is.
  if (index < 0) return;
  m_grid.GoToCell(PrgGridRow(index), PrgGridColumn(index));
  m_grid.m_nItem = PrgGridRow(index);
  m_grid.m_nSubItem = PrgGridColumn(index);
  m_grid.Invalidate();
}

// ---- views ------------------------------------------------------------------------------------------

bool CVantorPrg::HideViews() {
  // An unknown view gives false before anything is hidden, and ShowView then leaves the screen
  // unchanged.
  switch (m_nView) {
    case PRG_VIEW_PROGRAM:
    case PRG_VIEW_PROGRAM_FULL:
    case PRG_VIEW_DIRECTORY:
    case PRG_VIEW_MDI:
    case PRG_VIEW_FILES:
    case PRG_VIEW_AUTO: break;
    default: return false;
  }
  for (CWnd* w : {static_cast<CWnd*>(&m_subPos), static_cast<CWnd*>(&m_editor), static_cast<CWnd*>(&m_mdiEditor),
                  static_cast<CWnd*>(&m_head), static_cast<CWnd*>(&m_prompt), static_cast<CWnd*>(&m_grid),
                  static_cast<CWnd*>(&m_files), static_cast<CWnd*>(&m_autoPos)})
    Hide(*w);
  return true;
}

// Everything is hidden first and then the parts of the view are shown, so nothing of the previous
// view stays behind. The program editor serves four of the views and is given a new place in each;
// the MDI editor and the lists keep the place from OnInitDialog.
void CVantorPrg::ShowView() {
  const CPageLayout& L = PageLayout;
  const int head = HeaderHeight();
  const int screenW = L.nPageWidth, screenH = L.nPageHeight, inner = L.nPageInnerWidth, row = L.nRowHeight;
  if (!HideViews()) return;
  switch (m_nView) {
    case PRG_VIEW_PROGRAM: Place(m_editor, 0, head, screenW, screenH - head, true); break;
    // Starts at 0 and so takes the header's space too, unlike the plain program view.
    case PRG_VIEW_PROGRAM_FULL: Place(m_editor, 0, 0, screenW, screenH, true); break;
    case PRG_VIEW_DIRECTORY: {
      if (m_head.GetSafeHwnd()) m_head.ShowWindow(SW_SHOW);
      if (m_grid.GetSafeHwnd()) m_grid.ShowWindow(SW_SHOW);
      // Header 40, rows of 20 and a directory height of 179 put the lower edge at 40 + 80 + 179 =
      // 299. On a page of 600 the editor gets the remaining 301 pixels and shows the program under
      // the cursor.
      const int gridBottom = head + 4 * row + s_nDirectoryHeight;
      Place(m_editor, 0, gridBottom, screenW, screenH - gridBottom, true);
      break;
    }
    case PRG_VIEW_MDI:
      if (m_subPos.GetSafeHwnd()) m_subPos.ShowWindow(SW_SHOW);
      if (m_prompt.GetSafeHwnd()) {
        Place(m_prompt, L.nPageMargin, s_nDirectoryHeight + 3, inner, row, true);
        m_prompt.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"输入程序:"));
      }
      if (m_mdiEditor.GetSafeHwnd()) m_mdiEditor.ShowWindow(SW_SHOW);
      break;
    case PRG_VIEW_FILES:
      if (m_files.GetSafeHwnd()) m_files.ShowWindow(SW_SHOW);
      if (m_prompt.GetSafeHwnd()) {
        Place(m_prompt, L.nPageMargin, screenH - row, inner, row, true);
        m_prompt.SetText(L"提示:[DEL]删除 [EOB]打开");
      }
      break;
    case PRG_VIEW_AUTO:
      if (m_autoPos.GetSafeHwnd()) m_autoPos.ShowWindow(SW_SHOW);
      // The lower half, with 2 pixels of space under the position page: on a page of 600 it starts
      // at 302 and is 298 high.
      Place(m_editor, 0, s_nHalfHeight + 2, inner, screenH - s_nHalfHeight - 2, true);
      break;
  }
}

// For a page embedded in another one: the size comes from its own client area and not from the
// screen layout. The other children are not hidden here, as OnInitDialog created them hidden.
void CVantorPrg::ShowEditorOnly(int view) {
  m_nView = view;
  CRect rc;
  GetClientRect(&rc);
  const int head = HeaderHeight();
  Place(m_editor, 0, head, rc.Width(), rc.Height() - head, true);
}

void CVantorPrg::OnPageKeyAgain() {
  // The order in which the key goes through the views is in PrgNextViewOnPageKey.
  m_nView = PrgNextViewOnPageKey(m_nView);
  ShowInputLine();
  if (m_pOwner && m_pOwner->m_pTitlePage) {
    m_pOwner->m_pTitlePage->SetPageTitle(L"程式");
    m_pOwner->m_pTitlePage->RedrawWindow();
  }
  ShowView();
}

void CVantorPrg::OnSoftKeyF1() {
  m_nView = PRG_VIEW_MDI;
  ShowInputLine();
  ShowView();
}
void CVantorPrg::OnSoftKeyF2() {}
void CVantorPrg::OnSoftKeyF3() {}
void CVantorPrg::OnSoftKeyF4() {}
void CVantorPrg::OnSoftKeyF5() {
  m_nView = PRG_VIEW_DIRECTORY;
  ShowView();
}
void CVantorPrg::OnSoftKeyReturn() {}
void CVantorPrg::OnSoftKeyExtra() { OnSoftKeyPrev(); }
void CVantorPrg::OnSoftKeyPrev() {
  UpdateSoftKeys();
  ShowView();
}

// A pending edit is stored first. Automatic and edit mode then show the program, with a cursor in
// edit mode only, and MDI mode shows its own text under number 0 and O0000. Other modes keep the
// view they find. Title, windows and captions come last because they depend on m_nView.
void CVantorPrg::OnModeChanged() {
  StorePendingEdit();
  ShowInputLine();
  ShowFeedLabelOfMode();
  const double feed = conGetFeedRate();
  conSetFeedrate(&feed);
  if (conSysModeCmp(2) || conSysModeCmp(0)) {
    const bool edit = conSysModeCmp(0);
    // Edit mode without an open program starts in the directory, where one can be picked or
    // created.
    m_nView = edit && !m_bProgramOpen ? PRG_VIEW_DIRECTORY : PRG_VIEW_PROGRAM;
    if (m_editor.GetSafeHwnd()) {
      m_editor.EnableCursor(edit);
      m_editor.RedrawWindow();
    }
    SetTitleProgram(m_nProgramNumber);
    if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetProgramNameText(m_strProgramName.c_str());
    if (m_autoPos.GetSafeHwnd()) m_autoPos.SetProgramNameText(m_strProgramName.c_str());
  } else if (conSysModeCmp(1)) {
    SetTitleProgram(0);
    m_nView = PRG_VIEW_MDI;
    if (m_mdiEditor.GetSafeHwnd()) {
      m_mdiEditor.EnableCursor(true);
      m_mdiEditor.RedrawWindow();
    }
    if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetProgramNameText(L"O0000");
    if (m_autoPos.GetSafeHwnd()) m_autoPos.SetProgramNameText(L"O0000");
  }
  UpdateTitle();
  ShowView();
  UpdateSoftKeys();
}

void CVantorPrg::OnAutoMode() {
  // Already there: the windows are not hidden and shown again, which would flicker.
  if (m_nView == PRG_VIEW_AUTO) return;
  m_nView = PRG_VIEW_AUTO;
  ShowView();
}

// ---- run notices ------------------------------------------------------------------------------------

void CVantorPrg::OnRunLine(int line) {
  // A line number is followed only in the text that is being run: the program editor in automatic
  // mode, the MDI editor in MDI mode, each only in a view that shows it. The directory counts as a
  // program view, since the editor is below the grid.
  const bool programView = m_nView == PRG_VIEW_PROGRAM || m_nView == PRG_VIEW_DIRECTORY ||
                           m_nView == PRG_VIEW_PROGRAM_FULL || m_nView == PRG_VIEW_AUTO;
  if (programView && conSysModeCmp(2))
    OnAutoRunLine(line);
  else if (m_nView == PRG_VIEW_MDI && conSysModeCmp(1))
    OnMdiRunLine(line);
  if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetBlockNumberText(L"N00000");
  if (m_autoPos.GetSafeHwnd()) m_autoPos.SetBlockNumberText(L"N00000");
}

void CVantorPrg::OnAutoRunLine(const int& line) {
  if (!m_editor.GetSafeHwnd()) return;
  m_editor.ShowRunLine(line);
  // The block number is read from the line the editor stands on after ShowRunLine, not from the
  // argument.
  const int n = conSysExtractNNum(m_editor.GetLineText(m_editor.m_nCurLine).c_str());
  if (m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetBlockNumber(n);
}

void CVantorPrg::OnMdiRunLine(const int& line) {
  if (!m_mdiEditor.GetSafeHwnd()) return;
  m_mdiEditor.ShowRunLine(line);
  const int n = conSysExtractNNum(m_mdiEditor.GetLineText(m_mdiEditor.m_nCurLine).c_str());
  if (m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetBlockNumber(n);
}

void CVantorPrg::OnMdiProgramEnd() {
  if (m_mdiEditor.GetSafeHwnd()) m_mdiEditor.SetText(L"");
}

void CVantorPrg::OnBufferReset() {
  const int one = 1;
  // After a reset the MDI text can be edited again, so the cursor that GetMdiText turned off comes
  // back.
  conBufferReset(&one);
  if (!m_mdiEditor.GetSafeHwnd()) return;
  m_mdiEditor.EnableCursor(true);
  m_mdiEditor.RedrawWindow();
}

// Each pane is tested on its own, since one may exist without the other.
void CVantorPrg::SetAbsoluteCoord(const int& axis, const wchar_t* text) {
  if (m_autoPos.GetSafeHwnd()) m_autoPos.SetAbsoluteCoord(axis, text);
  if (m_subPos.GetSafeHwnd()) m_subPos.SetAbsoluteCoord(axis, text);
}
void CVantorPrg::SetRelativeCoord(const int& axis, const wchar_t* text) {
  if (m_autoPos.GetSafeHwnd()) m_autoPos.SetRelativeCoord(axis, text);
  if (m_subPos.GetSafeHwnd()) m_subPos.SetRelativeCoord(axis, text);
}
// Machine coordinates and distance to go are not passed on to the two panes.
void CVantorPrg::SetMachineCoord(const int&, const wchar_t*) {}
void CVantorPrg::SetDistanceToGo(const int&, const wchar_t*) {}

// ---- keys ---------------------------------------------------------------------------------------------

bool CVantorPrg::EditorVisible() const { return m_editor.GetSafeHwnd() && m_editor.IsWindowVisible(); }

void CVantorPrg::ShowBlockOfCaret() {
  const int n = conSysExtractNNum(m_editor.GetLineText(m_editor.m_nCurLine).c_str());
  if (m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetBlockNumber(n);
  wchar_t text[16];
  // Block 20 becomes "N00020". A negative number is shown as 0 here, or the minus sign would get
  // into the text; the title receives it as it is.
  swprintf(text, 16, L"N%05d", n < 0 ? 0 : n);
  if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetBlockNumberText(text);
  if (m_autoPos.GetSafeHwnd()) m_autoPos.SetBlockNumberText(text);
}

// Cursor keys in the grid: through the list of places, never onto a cell without a program.
namespace {
void MoveGrid(CCtrlListCustomized& grid, int step) {
  const int count = conSysGetCncSize();
  if (count <= 0 || !grid.GetSafeHwnd()) return;
  // Row and column are turned into one list index. A step right from the last column therefore
  // goes on in the next row, and a step up from the first row gives a negative index and is
  // refused.
  int index = PrgGridIndex(grid.m_nItem, grid.m_nSubItem) + step;
  if (index < 0 || index >= count) return;
  grid.GoToCell(PrgGridRow(index), PrgGridColumn(index));
  grid.m_nItem = PrgGridRow(index);
  grid.m_nSubItem = PrgGridColumn(index);
  grid.Invalidate();
}
}  // namespace

void CVantorPrg::MoveCursor(PrgCursor key) {
  // Indexed by the value of PrgCursor, so the rows have to stay in the order of its enumerators:
  // up, down, left, right.
  static const struct {
    int gridStep;
    void (PrgEditModel::*edit)();
    void (CCtrlListCustomized::*list)();  // null: the file list does not take the key
  } kKeys[] = {{-kPrgGridColumns, &PrgEditModel::CursorUp, &CCtrlListCustomized::MoveUp},
               {kPrgGridColumns, &PrgEditModel::CursorDown, &CCtrlListCustomized::MoveDown},
               {-1, &PrgEditModel::CursorLeft, nullptr},
               {1, &PrgEditModel::CursorRight, nullptr}};
  const auto& k = kKeys[static_cast<int>(key)];
  if (m_nView == PRG_VIEW_DIRECTORY) {
    MoveGrid(m_grid, k.gridStep);
    // The program opens as soon as the cursor reaches it, which settles an unsaved edit of the one
    // before.
    OpenSelectedProgram();
    return;
  }
  if (m_nView == PRG_VIEW_MDI) {
    if (m_mdiEditor.GetSafeHwnd()) (m_mdiEditor.*k.edit)();
    return;
  }
  // Left and right have no list method. They fall through to the editor test, which ends them
  // there because the editor is hidden in this view.
  if (m_nView == PRG_VIEW_FILES && k.list) {
    if (m_files.GetSafeHwnd()) (m_files.*k.list)();
    return;
  }
  if (!EditorVisible()) return;
  (m_editor.*k.edit)();
  ShowBlockOfCaret();
}

// In the directory each cursor step opens a program, so the cursor is held while a program runs or
// is on feed hold.
bool CVantorPrg::DirectoryLockedByRun() const {
  return m_nView == PRG_VIEW_DIRECTORY && conSysModeCmp(2) && (conIsAutoRun() || conIsFeedHold());
}

void CVantorPrg::OnCursorDown() {
  if (DirectoryLockedByRun()) return;
  if (m_nView == PRG_VIEW_DIRECTORY) {
    // With text on the input line the key is a search and not a cursor step. A lone "O" goes to
    // the next program; "O12" opens that one.
    const CString text = InputLineText();
    if (!text.IsEmpty()) {
      if (!conSysModeCmp(0) && !conSysModeCmp(2)) return;
      if (text == L"O") {
        SetCurrentProgram(conSysGetNextPrgName());
        if (OpenProgram(m_strProgramName.c_str(), m_nProgramNumber, true)) SelectProgramInList(m_nProgramNumber);
        ClearInputLine();
        return;
      }
      CString name;
      // OpenProgram refuses -1, and the test for a number above 0 stops a text without one before
      // that.
      int number = -1;
      ParseProgramName(text, name, number);
      if (number > 0 && OpenProgram(name, number, true)) {
        SetCurrentProgram(number);
        SelectProgramInList(number);
        ClearInputLine();
      }
      // The grid cursor does not move, even if nothing was found. The typed text then stays for
      // correction.
      return;
    }
  }
  MoveCursor(PrgCursor::kDown);
}

void CVantorPrg::OnCursorUp() {
  if (!DirectoryLockedByRun()) MoveCursor(PrgCursor::kUp);
}

void CVantorPrg::OnCursorLeft() {
  if (!DirectoryLockedByRun()) MoveCursor(PrgCursor::kLeft);
}

void CVantorPrg::OnCursorRight() {
  if (!DirectoryLockedByRun()) MoveCursor(PrgCursor::kRight);
}

void CVantorPrg::OnPageDown() {
  // ShowView hides the program editor in the MDI view, so only one of the two texts moves.
  if (m_nView == PRG_VIEW_MDI && m_mdiEditor.GetSafeHwnd()) m_mdiEditor.PageDown();
  if (EditorVisible()) m_editor.PageDown();
}

void CVantorPrg::OnPageUp() {
  if (m_nView == PRG_VIEW_MDI && m_mdiEditor.GetSafeHwnd()) m_mdiEditor.PageUp();
  if (EditorVisible()) m_editor.PageUp();
}

// The view decides what a key means. In the directory 8, 46 and 13 are backspace, delete and
// create, and other codes go to the input line. Since 46 is taken by delete, a typed point arrives
// as kDecimalPoint.
void CVantorPrg::InputChar(wchar_t ch) {
  switch (m_nView) {
    case PRG_VIEW_DIRECTORY: {
      if (ch == 8) {
        if (m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd()) m_pOwner->m_inputLine.Backspace();
        return;
      }
      if (ch == 46) {
        DeleteTypedOrSelectedProgram();
        return;
      }
      if (ch == 13) {
        CString name;
        int number = -1;
        ParseInputLine(name, number);
        if (!PrgNameCreatable(W(name), number)) return;
        // Enter only creates here, so a number already in the store gets a warning; OnInputKey
        // opens it instead.
        if (conSysFindCNC(number)) {
          WarnProgramExists(name);
          return;
        }
        if (CreateProgram(name, number)) {
          // Only after success, so a failed creation leaves the previous program current.
          // RefreshDirectory follows because it puts the grid cursor on the current number.
          SetCurrentProgram(number);
          RefreshDirectory();
        }
        return;
      }
      if (m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd()) m_pOwner->m_inputLine.InputChar(InputLineCode(ch));
      return;
    }
    case PRG_VIEW_PROGRAM:
    case PRG_VIEW_PROGRAM_FULL:
      if (!conSysModeCmp(0) && !conSysModeCmp(1)) return;
      // Escape goes back to the directory and is not passed to the editor.
      if (ch == 27) {
        m_nView = PRG_VIEW_DIRECTORY;
        ShowView();
        return;
      }
      // RefuseEditWithoutProgram shows a warning when it refuses, so the window is tested first.
      if (!m_editor.GetSafeHwnd() || RefuseEditWithoutProgram()) return;
      m_editor.InputKey(ch);
      StoreEditedProgram();
      return;
    case PRG_VIEW_FILES: {
      if (!m_files.GetSafeHwnd()) return;
      const CString cell = m_files.GetCurrentCellText();
      const int dot = cell.Find(L'.');
      // A usable cell looks like "O0012.cnc". The test for an empty cell comes first, since
      // cell[0] needs a character.
      if (cell.IsEmpty() || cell[0] != L'O' || dot < 0) return;
      const CString name = cell.Left(dot);
      if (ch == 46) {
        DeleteProgram(name);
      } else if (ch == 13) {
        const int number = NumberOfName(name);
        if (OpenProgram(name, number, true)) {
          SetCurrentProgram(number);
          SelectProgramInList(number);
        }
      }
      return;
    }
    case PRG_VIEW_MDI:
      // Outside MDI mode the text can be seen but not changed, and the prompt line tells the
      // operator so.
      if (!MdiEditable()) {
        RefuseMdiKey();
        return;
      }
      if (m_mdiEditor.GetSafeHwnd()) m_mdiEditor.InputKey(ch);
      return;
    default: return;
  }
}

// A typed name is the program deleted, never the one under the grid's cursor, which sits on the
// open program; only with nothing typed does the cursor say.
void CVantorPrg::DeleteTypedOrSelectedProgram() {
  const CString typed = InputLineText();
  if (typed.IsEmpty()) {
    if (m_grid.GetSafeHwnd()) DeleteProgram(m_grid.GetCurrentCellText());
    return;
  }
  CString name;
  int number = -1;
  ParseProgramName(typed, name, number);
  // A typed text that is no program name deletes nothing. The message says whether the store is
  // empty or the program is unknown.
  if (!PrgNameCreatable(W(name), number)) {
    if (conSysGetCncSize() == 0)
      MessageBoxKey(L"APP_WARNING_LIST");
    else
      MessageBoxKey(L"APP_WARNING_PRG");
    ClearInputLine();
    return;
  }
  DeleteProgram(name);
  ClearInputLine();
}

// The input line reads a point as 190 in its alpha mode (46 deletes there), as 46 otherwise.
UINT CVantorPrg::InputLineCode(wchar_t ch) const {
  if (ch != kDecimalPoint) return ch;
  return m_pOwner && m_pOwner->m_inputLine.m_bAlphaMode ? 190u : 46u;
}

void CVantorPrg::ReplaceLastChar(wchar_t ch) {
  int code = ch;
  // A multi-tap key's next turn in the directory's input line, where its first turn went.
  if (m_nView == PRG_VIEW_DIRECTORY) {
    if (m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd()) m_pOwner->m_inputLine.ReplaceLastChar(static_cast<WORD>(ch));
    return;
  }
  // The same conditions as for the first tap in InputChar, so a repeated tap cannot change a text
  // that refused the first one.
  if (m_nView == PRG_VIEW_MDI && MdiEditable()) {
    if (m_mdiEditor.GetSafeHwnd()) m_mdiEditor.ReplaceLastChar(code);
    return;
  }
  if ((m_nView == PRG_VIEW_PROGRAM || m_nView == PRG_VIEW_PROGRAM_FULL) && (conSysModeCmp(0) || conSysModeCmp(1))) {
    // Without a program the first tap was refused with the warning already.
    if (!m_editor.GetSafeHwnd() || !HasCurrentProgram()) return;
    m_editor.ReplaceLastChar(code);
    StoreEditedProgram();
  }
}

// IN: opens the typed program, or creates it when the store has none of that number.
void CVantorPrg::OnInputKey() {
  if (m_nView != PRG_VIEW_DIRECTORY) return;
  CString name;
  int number = 0;
  ParseInputLine(name, number);
  // A text that names no program is ignored and stays on the input line.
  if (!PrgNameCreatable(W(name), number)) return;
  if (!conSysFindCNC(number)) {
    if (CreateProgram(name, number)) {
      // CreateProgram leaves the current number alone, so it is set here before the refresh
      // selects it in the grid.
      SetCurrentProgram(number);
      RefreshDirectory();
    }
    return;
  }
  if (OpenProgram(name, number, true)) {
    SetCurrentProgram(number);
    SelectProgramInList(number);
    ClearInputLine();
  }
}

void CVantorPrg::OnInsertKey() {
  // The key has two uses: typed text that does not begin with O is inserted at the caret, and a
  // program name creates that program.
  if (!conSysModeCmp(0) && !conSysModeCmp(1)) return;
  // A typed text that is no program name ("O...") goes in at the caret of what is shown.
  const CString typed = InputLineText();
  if (!typed.IsEmpty() && typed[0] != L'O') {
    InsertTypedText(typed);
    return;
  }
  CString name;
  int number = 0;
  ParseInputLine(name, number);
  // MDI mode passed the first test for the sake of inserted text, but with the editor shown a
  // program is created in edit mode only. With it hidden, only the program and directory views go
  // on.
  if (EditorVisible()) {
    if (!conSysModeCmp(0)) return;
  } else if (m_nView != PRG_VIEW_PROGRAM && m_nView != PRG_VIEW_DIRECTORY) {
    return;
  }
  if (!PrgNameCreatable(W(name), number) || !conSysIsValidPrgName(name.GetString())) return;
  if (conSysFindCNC(number)) {
    WarnProgramExists(name);
    return;
  }
  if (CreateProgram(name, number)) {
    SetCurrentProgram(number);
    RefreshDirectory();
  }
}

void CVantorPrg::InsertTypedText(const CString& typed) {
  CCtrlPrgEdit* editor = nullptr;
  if (m_nView == PRG_VIEW_MDI) {
    // Refused outside MDI mode; the typed text stays on the input line.
    if (!MdiEditable()) {
      RefuseMdiKey();
      return;
    }
    if (m_mdiEditor.GetSafeHwnd()) editor = &m_mdiEditor;
  } else if (EditorVisible()) {
    if (RefuseEditWithoutProgram()) return;
    editor = &m_editor;
  }
  if (!editor) return;
  for (int i = 0; i < typed.GetLength(); ++i) {
    // The input line holds a point as '.', which is DEL to the editor.
    const wchar_t ch = typed[i];
    editor->InputKey(ch == L'.' ? static_cast<int>(kDecimalPoint) : static_cast<int>(ch));
  }
  // Stored once after the last character and not for each one. MDI text does not go through the
  // program store.
  if (editor == &m_editor) StoreEditedProgram();
  ClearInputLine();
}

// Tests name and number together, so a view left without a program after a deletion does not
// accept edits.
bool CVantorPrg::HasCurrentProgram() const { return PrgNameCreatable(m_strProgramName, m_nProgramNumber); }

// True means refused, with the warning already shown; the caller just returns.
bool CVantorPrg::RefuseEditWithoutProgram() {
  if (HasCurrentProgram()) return false;
  MessageBoxKey(L"APP_WARNING_SWITCH");
  return true;
}

bool CVantorPrg::MdiEditable() const { return conSysModeCmp(1); }

// The prompt line is set back to "输入程序:" whenever the view is shown, a mode change included.
void CVantorPrg::RefuseMdiKey() {
  if (m_prompt.GetSafeHwnd()) m_prompt.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kPrgSelectMdiMode));
}

bool CVantorPrg::AcceptsPopupInput() { return false; }

#ifdef LATHE_PANEL_TEST
void CVantorPrg::DescribeForTest(std::wstring& out) {
  out += L"view=" + std::to_wstring(m_nView) + L"\n";
  out += L"name\t" + m_strProgramName + L"\n";
  out += L"open=" + std::to_wstring(m_bProgramOpen ? 1 : 0) + L"\n";
  out += L"input\t" + W(InputLineText()) + L"\n";
  std::wstring text = m_editor.GetSafeHwnd() ? m_editor.GetText() : L"";
  // Line ends are turned into '|' so that each entry of the output stays on one line.
  for (wchar_t& ch : text)
    if (ch == L'\n') ch = L'|';
  out += L"text\t" + text + L"\n";
  out += L"unsaved=" + std::to_wstring(m_store.Unsaved() ? 1 : 0) + L"\n";
  std::wstring mdi = m_mdiEditor.GetSafeHwnd() ? m_mdiEditor.GetText() : L"";
  for (wchar_t& ch : mdi)
    if (ch == L'\n') ch = L'|';
  out += L"mdi\t" + mdi + L"\n";
  out += L"caret=" + std::to_wstring(m_editor.m_nCurLine) + L"\n";
  out += L"mdicaret=" + std::to_wstring(m_mdiEditor.m_nCurLine) + L"\n";
  out += L"mdicursor=" + std::to_wstring(m_mdiEditor.m_bCursorEnabled ? 1 : 0) + L"\n";
  out += L"prompt\t" + std::wstring(m_prompt.m_strText.GetString()) + L"\n";
  if (m_head.GetSafeHwnd() && m_head.m_rows[1].GetSize() >= 4)
    out += L"counts\t" + W(m_head.m_rows[1][1].text) + L"\t" + W(m_head.m_rows[1][3].text) + L"\n";
  out += L"gridcursor=" + std::to_wstring(m_grid.m_nItem) + L"," + std::to_wstring(m_grid.m_nSubItem) + L"\n";
  if (m_grid.GetSafeHwnd()) {
    for (int r = 0; r < m_grid.GetItemCount(); ++r) {
      out += L"grid";
      for (int c = 0; c < kPrgGridColumns; ++c) out += L"\t" + W(m_grid.GetItemText(r, c));
      out += L"\n";
    }
  }
  if (m_files.GetSafeHwnd())
    for (int r = 0; r < m_files.GetItemCount(); ++r) out += L"file\t" + W(m_files.GetItemText(r, 0)) + L"\n";
  struct Shown {
    const wchar_t* name;
    CWnd* w;
  } shown[] = {{L"editor", &m_editor}, {L"mdi", &m_mdiEditor}, {L"head", &m_head},   {L"prompt", &m_prompt},
               {L"grid", &m_grid},     {L"files", &m_files},   {L"subpos", &m_subPos}, {L"autopos", &m_autoPos}};
  out += L"shown=";
  for (const Shown& s : shown)
    if (IsShown(*s.w)) out += std::wstring(s.name) + L" ";
  out += L"\n";
}
#endif
