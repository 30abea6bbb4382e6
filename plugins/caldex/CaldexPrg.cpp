// The Caldex program page: file list, editor and MDI page, driven by the soft-key menu's ids.
#include <cwchar>

#include "CaldexMonitor.h"
#include "CaldexPageRules.h"
#include "CaldexPages.h"
#include "CaldexSys.h"
#include "PageStyle.h"
#include "PrgPageRules.h"
#include "controllor.h"

namespace cp = caldexpages;

namespace {

constexpr wchar_t kPointKey = 5001;  // the panel's point key
constexpr UINT kStatusId = 1064, kEditorId = 1065, kMdiEditorId = 1067, kFilesId = 1070;

// A control the dialog template lacks has no window; the test lets ShowView switch it like the
// rest, without effect.
void Show(CWnd& w, bool on) {
  if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void Place(CWnd& w, int x, int y, int cx, int cy, bool show) {
  if (w.GetSafeHwnd())
    ::SetWindowPos(w.GetSafeHwnd(), nullptr, x, y, cx, cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

std::wstring W(const CString& s) { return std::wstring(static_cast<const wchar_t*>(s)); }

void SetUpEditor(CCtrlPrgEdit& e, COLORREF text, COLORREF back, COLORREF band, COLORREF bandText) {
  e.m_crBk = back;
  e.m_crText = text;
  e.m_crBand = band;
  e.m_crBandText = bandText;
  e.m_crCaret = text;
  e.UpdateLayout();
  e.ResetView();
}

}  // namespace

// ---- MDI page ----

BOOL CCaldex5PrgMdi::OnInitDialog() {
  CCaldexPage::OnInitDialog();
  const CPageLayout& L = PageLayout;
  if (::GetDlgItem(m_hWnd, kMdiEditorId) && m_editor.SubclassDlgItem(kMdiEditorId, this)) {
    // One row less than the page height, because CCaldexPrg places this page below its status row,
    // in what is left of nPageHeight.
    Place(m_editor, L.nPageMargin, 0, L.nScreenWidth, L.nPageHeight - L.nRowHeight, true);
    SetUpEditor(m_editor, PageColors[3], PageColors[13], PageColors[14], PageColors[13]);
  }
  return TRUE;
}

// ---- program page ----

BEGIN_MESSAGE_MAP(CCaldexPrg, CCaldexPage)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCaldexPrg::~CCaldexPrg() {
  conSysWritePrgNameFile();
  // The monitor's window goes before its object. Deleting a CWnd whose window still lives would
  // tear the window down from a base destructor, when the derived class is already gone. Deleting
  // a null m_pMonitor does nothing.
  if (CCaldexMonitor* m = LiveMonitor()) m->DestroyWindow();
  delete m_pMonitor;
}

// The name file is read before the list is filled from the store, the language is known before the
// captions are chosen, and each control gets its window before its colours and cells are set. A
// control missing from the template is skipped together with its set-up. At the end the status row
// and the editor are placed visible, the file list and the MDI page hidden.
BOOL CCaldexPrg::OnInitDialog() {
  CCaldexPage::OnInitDialog();
  conSysReadPrgNameFile();
  m_bEnglish = CaldexEnglish();
  const CPageLayout& L = PageLayout;
  const int w = L.nScreenWidth, h = L.nPageHeight, row = L.nRowHeight;

  if (::GetDlgItem(m_hWnd, kFilesId) && m_files.SubclassDlgItem(kFilesId, this)) {
    Place(m_files, L.nPageMargin, 0, w, h, false);
    m_files.m_pFont = &PageStyle.m_font[6];
    m_files.SetFont(&PageStyle.m_font[6]);
    m_files.SetExtendedStyle(m_files.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    m_files.SetRowHeight(row);
    m_files.m_crRowBk = PageColors[13];
    m_files.m_crRowText = PageColors[15];
    m_files.m_crCursorBk = PageColors[12];
    m_files.m_crCursorText = PageColors[10];
    m_files.m_bRowMode = true;
    m_files.m_header.m_crBk = PageColors[0];
    m_files.m_header.m_crText = PageColors[13];
    m_files.m_header.m_pFont = &PageStyle.m_font[6];
    // The widths are cut to whole pixels, so together they do not pass the list's width: for w =
    // 501 they are 200, 150 and 150, which leaves one pixel over.
    m_files.AddColumn(0, m_bEnglish ? L"Prog.Name" : L"程序名", LVCFMT_LEFT, static_cast<int>(w * 0.4), 0);
    m_files.AddColumn(1, m_bEnglish ? L"Size" : L"大小", LVCFMT_RIGHT, static_cast<int>(w * 0.3), 1);
    m_files.AddColumn(2, m_bEnglish ? L"Date" : L"时间", LVCFMT_RIGHT, static_cast<int>(w * 0.3), 2);
    FillFileList();
    SelectListRow(conSysGetLastOpenedCNC());
  }
  if (::GetDlgItem(m_hWnd, kStatusId) && m_status.SubclassDlgItem(kStatusId, this)) {
    Place(m_status, 0, 0, w, row, true);
    m_status.CreateMemoryDC(RECT{0, 0, w, row});
    m_status.m_crBackground = m_status.m_crMemBackground = PageColors[13];
    m_status.m_crText = PageColors[3];
    m_status.m_pFont = &PageStyle.m_font[5];
    m_status.m_bFramed = true;
    m_status.BuildEqualGrid(1, 6);
    // Captions and values alternate: cells 0, 2 and 4 are captions, 1, 3 and 5 values.
    // ShowProgramCell later writes cell 1 and ShowCaret cells 3 and 5, so a change of this order
    // must be made there too.
    const wchar_t* texts[6] = {m_bEnglish ? L"ProgName:" : L"程序名:", L"0", L"Line:", L"0", L"Column:", L"0"};
    for (int c = 0; c < 6; ++c) {
      m_status.m_rows[0][c].text = texts[c];
      m_status.m_rows[0][c].crText = (c % 2 == 0) ? PageColors[10] : PageColors[3];
      m_status.m_rows[0][c].format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    }
    m_status.PaintAll(&m_status.m_memDC);
    m_status.Invalidate(FALSE);
  }
  if (::GetDlgItem(m_hWnd, kEditorId) && m_editor.SubclassDlgItem(kEditorId, this)) {
    Place(m_editor, L.nPageMargin, row, w, h - row, true);
    SetUpEditor(m_editor, PageColors[3], PageColors[13], PageColors[12], PageColors[3]);
  }
  // Set before Create, because Create runs the MDI page's OnInitDialog before it returns.
  m_mdi.m_pSys = m_pSys;
  if (m_mdi.Create(1013, this)) m_mdi.PlacePage(nullptr, L.nPageMargin, row, w, h - row, SWP_HIDEWINDOW | SWP_NOZORDER);
  return TRUE;
}

// Rebuilds the list from the store, row i holding the store's entry i. SelectListRow and
// DeleteSelectedFile use a store index as a row number, so rows must not be sorted or skipped
// here. The quiet object lives until the return and so spans both the clearing and the refilling.
void CCaldexPrg::FillFileList() {
  if (!m_files.GetSafeHwnd()) return;
  CCtrlListCustomized::CQuietFill quiet(m_files);
  m_files.DeleteAllRows();
  const int n = conSysGetCncSize();
  for (int i = 0; i < n; ++i) {
    const int number = conSysGetCncNum(&i);
    m_files.InsertRow(i, PrgNameOf(number).c_str());
    m_files.SetCellText(i, 1, cp::SizeText(conSysGetCncCharLength(&number)).c_str());
  }
}

// Makes a name the store already holds the current program, without loading its text. The number
// comes from the digits after the first character: O0012 gives 12. A name the store calls invalid
// leaves the current program as it was, yet the list, its cursor and the title are still brought
// up to date.
void CCaldexPrg::AdoptStoredProgram(const std::wstring& name) {
  const int number = conSysIsValidPrgName(name.c_str()) ? _wtoi(name.c_str() + 1) : 0;
  if (number > 0) SetCurrent(name, number);
  FillFileList();
  SelectListRow(m_nNumber);
  SetTitleProgram(m_nNumber);
  if (m_files.GetSafeHwnd()) m_files.Invalidate(FALSE);
}

void CCaldexPrg::SelectListRow(int number) {
  if (!m_files.GetSafeHwnd()) return;
  const int index = conSysFindCncIndex(&number);
  if (index < 0) return;
  m_files.FocusRow(ListRow(index), ListColumn(0));
  m_files.EnsureVisible(index, FALSE);
}

// Name and number change together because both go to m_store with an edit; a mismatch would store
// the text under the wrong program. An empty name with 0 means that no program is current.
void CCaldexPrg::SetCurrent(const std::wstring& name, int number) {
  m_name = name.c_str();
  m_nNumber = number;
  ShowProgramCell();
}

void CCaldexPrg::ShowProgramCell() {
  if (!m_status.GetSafeHwnd() || m_status.m_rows.empty()) return;
  const std::wstring name = m_name.IsEmpty() ? L"0" : W(m_name);
  m_status.SetCellText(PrgTitleWithMark(name, m_store.Unsaved()).c_str(), 0, 1);
}

void CCaldexPrg::SetTitleProgram(int number) {
  if (m_pSys && m_pSys->m_pTitlePage) m_pSys->m_pTitlePage->SetProgramNumber(number);
}

void CCaldexPrg::ShowTitleCell(const wchar_t* chinese, const wchar_t* english) {
  if (m_pSys && m_pSys->m_pTitlePage) m_pSys->m_pTitlePage->SetCellText(m_bEnglish ? english : chinese, 2);
}

// Nothing here updates the title's line number or the status row's cells by itself when the caret
// moves, hence the calls to this method after typing, cursor keys, searches and the removal of a
// line.
void CCaldexPrg::ShowCaret() {
  const int line = m_editor.m_nCurLine, column = m_editor.m_nCaretCol;
  if (m_pSys && m_pSys->m_pTitlePage) m_pSys->m_pTitlePage->SetLineNumber(line);
  if (m_status.GetSafeHwnd() && !m_status.m_rows.empty()) {
    m_status.SetCellText(std::to_wstring(line).c_str(), 0, 3);
    m_status.SetCellText(std::to_wstring(column).c_str(), 0, 5);
  }
}

// ---- the store ----

bool CCaldexPrg::OpenProgram(const std::wstring& name, int number) {
  // The name is refused before SettleProgram runs, so a bad one leaves an unsaved text untouched.
  if (number == -1 || !PrgNameShapeValid(name) || !conSysIsValidPrgName(name.c_str())) return false;
  // Has to run while m_name and m_nNumber still belong to the old text, since it stores or
  // discards that text under them, and before the core opens the new program. The caller sets the
  // new name with SetCurrent only after this method has returned true.
  SettleProgram();
  const ConProgramText* lines = conSysOpenNCForFormattedStr(name.c_str(), number, 0);
  if (!lines) return false;
  // The core answers an opening with no notice: the editor takes the text here.
  if (m_editor.GetSafeHwnd()) {
    m_editor.ResetView();
    m_editor.SetLines(*lines);
    m_store.MarkStored(m_editor, true);
    m_editor.RedrawWindow();
  }
  SetTitleProgram(number);
  if (m_files.GetSafeHwnd()) m_files.Invalidate(FALSE);
  return true;
}

// Creates the program in the core, puts the text the core returns into the editor and stores it
// whole. The caller makes the name current after true. On false the old name stays, although its
// unsaved text is already settled if the new name itself was acceptable.
bool CCaldexPrg::CreateProgram(const std::wstring& name, int number) {
  if (!PrgNameCreatable(name, number)) return false;
  // The store takes a new program in EDIT; the core goes back to the mode it had (the mode the
  // lamps show).
  SettleProgram();
  // Read before the switch to mode 0; -1 means that none of the modes asked for is in force. The
  // last step goes back only to a mode above 0: starting in mode 2 the core goes 2, 0, 2, also
  // when the creation fails.
  const int mode = CaldexCoreMode();
  conSysModeSelect(0);
  const wchar_t* text = conSysModeCmp(0) ? conSysCreatCodeForChar(name.c_str()) : nullptr;
  // The message is kept for a failure with no plainer cause: it is left out when the mode did not
  // change, the number already exists or the program lock is on.
  if (!text && conSysModeCmp(0) && !conSysFindCNC(number) && !conIsPrgLock()) PrgTellNotCreated();
  bool ok = false;
  if (text && m_editor.GetSafeHwnd()) {
    m_editor.ResetView();
    m_editor.SetText(text);
    // Typing goes on after the program's name: EOB then the first block.
    m_editor.SetCaret(0, static_cast<int>(m_editor.GetLineText(0).size()));
    // ShowView does nothing for kNew, so the visible windows stay as they are until the caller
    // sets kEditor.
    m_nView = kNew;
    SetTitleProgram(number);
    m_store.StoreWhole(m_editor, name);
    m_editor.RedrawWindow();
    ok = true;
  }
  if (mode >= 0 && mode != 0) conSysModeSelect(mode);
  return ok;
}

// The imported lines are taken under the current m_name and m_nNumber, so those have to name the
// import before the call. With stored false the text can stay unsaved, and OnStoredOrNot lists the
// program once a later attempt succeeds.
void CCaldexPrg::ShowImported(const std::vector<std::wstring>& lines, bool stored) {
  if (!m_editor.GetSafeHwnd()) return;
  m_editor.ResetView();
  m_editor.SetLines(lines);
  m_store.TakeText(m_editor, W(m_name), m_nNumber, stored);
  ShowProgramCell();
}

// Only a turn from stored to unsaved or back goes on to OnStoredOrNot, because that may rebuild
// the whole file list, which would be too much work for each typed character.
void CCaldexPrg::StoreEdit() {
  const bool unsaved = m_store.Unsaved();
  m_store.Store(m_editor, W(m_name), m_nNumber);
  if (unsaved != m_store.Unsaved()) OnStoredOrNot();
}

// Tries again to store what an earlier attempt could not, when the page is hidden or the mode
// changes. If that fails too, the text stays unsaved and the display is left alone.
void CCaldexPrg::StorePendingEdit() {
  if (!m_store.Unsaved()) return;
  m_store.StorePending(m_editor, W(m_name), m_nNumber);
  if (!m_store.Unsaved()) OnStoredOrNot();
}

void CCaldexPrg::OnStoredOrNot() {
  ShowProgramCell();
  // A text kept unsaved under a name the store did not hold yet (an import) is listed once stored.
  if (!m_store.Unsaved()) AdoptStoredProgram(W(m_name));
}

void CCaldexPrg::SettleProgram() { SettleUnsaved(false); }

bool CCaldexPrg::SettleBeforeClose() { return SettleUnsaved(true); }

// Ends the unsaved state of the current text. It returns false only for KeepWorking, an outcome
// that needs mayKeepWorking. OpenProgram, CreateProgram and OnDestroy come through SettleProgram,
// which passes false and can therefore ignore the result; a close of the panel can be held up.
// With nothing unsaved it returns true at once.
bool CCaldexPrg::SettleUnsaved(bool mayKeepWorking) {
  if (!m_store.Unsaved()) return true;
  PrgSettled settled;
  if (mayKeepWorking)
    settled = m_store.SettleBeforeClose(m_editor, W(m_name), m_nNumber);
  else
    settled = m_store.Settle(m_editor, W(m_name), m_nNumber) ? PrgSettled::Kept : PrgSettled::Discarded;
  if (settled == PrgSettled::Discarded && m_editor.GetSafeHwnd()) {
    // Discarded: the editor shows what is stored again.
    const int zero = 0;
    if (const ConProgramText* lines = conSysGetCode(&zero)) {
      m_editor.ResetView();
      m_editor.SetLines(*lines);
      m_store.MarkStored(m_editor, true);
    }
  }
  ShowProgramCell();
  return settled != PrgSettled::KeepWorking;
}

void CCaldexPrg::OnShowWindow(BOOL bShow, UINT nStatus) {
  CCaldexPage::OnShowWindow(bShow, nStatus);
  if (!bShow) StorePendingEdit();
}

void CCaldexPrg::OnDestroy() {
  // Runs before the base class: during WM_DESTROY the child windows still exist, so the editor's
  // text can still be read and stored.
  SettleProgram();
  CCaldexPage::OnDestroy();
}

// Opens the program the text names, or creates it when the store has none of that number. A
// refusal returns false before the name, view and popup are touched. On success the page goes to
// the editor, whichever key led here. Callers that take the text from a list cell cut off its
// first character.
bool CCaldexPrg::OpenOrCreateProgram(const CString& text) {
  std::wstring name;
  int number = 0;
  if (!cp::ProgramOfText(W(text), name, number)) return false;
  // Remembered now, because after CreateProgram the store holds the number in both cases, while
  // the list and the number of menu levels to go back still depend on the difference.
  const bool stored = conSysFindCNC(number);
  if (stored ? !OpenProgram(name, number) : !CreateProgram(name, number)) return false;
  SetCurrent(name, number);
  if (stored) {
    SelectListRow(number);
  } else {
    FillFileList();
    SelectListRow(number);
  }
  m_nView = kEditor;
  m_nPopup = kPopupNone;
  ShowView();
  SetTitleProgram(number);
  ShowCaret();
  if (m_pSys) {
    m_pSys->ClosePopup();
    std::string id;
    m_pSys->SoftKeyBack(id);
    if (!stored) m_pSys->SoftKeyBack(id);
  }
  return true;
}

// Deletes the program under the list's cursor and makes a neighbour current, also when the deleted
// program was not the open one. It returns false when the store is empty, the cell names no
// program or the store refuses; view, popup state and menu level then stay.
bool CCaldexPrg::DeleteSelectedFile() {
  const CString cell = m_files.GetSafeHwnd() ? m_files.GetCurrentCellText() : CString();
  const int n = conSysGetCncSize();
  if (n == 0) {
    AfxMessageBox(conSysLoadLanString2(L"APP_WARNING_LIST"));
    return false;
  }
  std::wstring name;
  int number = 0;
  const std::wstring text = W(cell);
  // The cell's first character is the program letter, which ProgramOfText is not given: O0012 is
  // passed as 0012. A cell of one character or none is passed as an empty text, and a number below
  // 1 is refused further down.
  cp::ProgramOfText(text.size() > 1 ? text.substr(1) : std::wstring(), name, number);
  // Looked up before the deletion, since the store no longer knows the number afterwards. The same
  // index then removes the list row, which keeps rows and store entries in step without a refill.
  const int index = conSysFindCncIndex(&number);
  if (number < 1 || !conSysDelCncNumInArray(PrgNameOf(number).c_str())) {
    // A program still stored could not be deleted; any other was not there.
    if (number >= 1 && conSysFindCNC(number) && !conIsPrgLock()) PrgTellNotDeleted();
    else AfxMessageBox(conSysLoadLanString2(L"APP_WARNING_PRG"));
    return false;
  }
  if (index >= 0) m_files.DeleteRow(index);
  const bool wasCurrent = number == m_nNumber;
  // A deleted program's unsaved text goes with it.
  if (wasCurrent) m_store.m_unsaved.Reset();
  // The list's row at the deleted place (or the first when the last went) becomes current.
  const int left = conSysGetCncSize();
  std::wstring nextName;
  int next = 0;
  if (left > 0) {
    // left is the count after the deletion. With five programs, deleting index 1 leaves 4 and
    // gives at = 1, the program that moved up; deleting index 4 fails 4 < 4 and gives 0.
    const int at = index >= 0 && index < left ? index : 0;
    next = conSysGetCncNum(&at);
    nextName = PrgNameOf(next);
    m_files.FocusRow(ListRow(at), ListColumn(0));
  }
  if (next > 0 && OpenProgram(nextName, next)) {
    SetCurrent(nextName, next);
  } else if (wasCurrent || left == 0) {
    // Nothing left to show: no current program, so nothing is written back under the old name.
    if (m_editor.GetSafeHwnd()) m_editor.Clear();
    m_store.MarkStored(m_editor, false);
    SetCurrent(L"", 0);
    SetTitleProgram(0);
  }
  ShowView();
  if (m_pSys) {
    std::string id;
    m_pSys->SoftKeyBack(id);
    m_pSys->ClosePopup();
  }
  m_nPopup = kPopupNone;
  return true;
}

void CCaldexPrg::DeleteAllPrograms() {
  // The name O-9999 is passed in place of a single program's name to delete the whole store. A
  // failure under the program lock gives no message.
  if (!conSysDelCncNumInArray(L"O-9999") && !conIsPrgLock()) PrgTellNotDeleted();
  FillFileList();
  // The program open stays when it could not be deleted; else none is current, and the editor
  // shows none.
  if (m_nNumber < 1 || !conSysFindCNC(m_nNumber)) {
    if (m_editor.GetSafeHwnd()) m_editor.Clear();
    m_store.MarkStored(m_editor, false);
    SetCurrent(L"", 0);
    SetTitleProgram(0);
  }
  m_nPopup = kPopupNone;
  if (m_pSys) {
    std::string id;
    m_pSys->SoftKeyBack(id);
    m_pSys->ClosePopup();
  }
}

// Called by CCaldexSys::OnPowerOn before the core gets power. A program that cannot be opened
// leaves the current name unchanged, and the view is not switched here.
void CCaldexPrg::ReopenLastProgram() {
  Note(L"reopen");
  const int last = conSysGetLastOpenedCNC();
  if (last < 1) return;
  const std::wstring name = PrgNameOf(last);
  if (OpenProgram(name, last)) SetCurrent(name, last);
}

// Creates a program from the digits in the input line. Unlike OpenOrCreateProgram it does not open
// a number that already exists but reports it.
void CCaldexPrg::OnInsertKey() {
  Note(L"insert");
  if (!conSysModeCmp(0) && !conSysModeCmp(1)) return;
  const CString typed = m_pSys ? m_pSys->GetInputText() : CString();
  std::wstring name;
  int number = -1;
  PrgParseDigitName(W(typed), name, number);
  if (number < 1 || !PrgNameCreatable(name, number)) return;
  const bool editorShown = m_editor.GetSafeHwnd() && m_editor.IsWindowVisible();
  // A visible editor takes a new program only in mode 0. With the editor hidden, mode 1 will do
  // too, but only from the editor or file view; elsewhere the key does nothing.
  if (editorShown ? !conSysModeCmp(0) : (m_nView != kEditor && m_nView != kFiles)) return;
  if (conSysFindCNC(number)) {
    const wchar_t* text = conSysLoadLanString2(L"APP_WARNING_EXIST");
    AfxMessageBox(PrgFormatWithName(text ? text : L"", name, 100).c_str());
    return;
  }
  if (CreateProgram(name, number)) {
    SetCurrent(name, number);
    FillFileList();
    SelectListRow(number);
    // The new program is shown where it is typed, not behind the list.
    m_nView = kEditor;
    ShowView();
    ShowCaret();
  }
}

// ---- views ----

void CCaldexPrg::ShowView() {
  // Makes the windows match m_nView. Other methods set m_nView first and then come here, so a
  // window of this page shown or hidden by other means is put right again by the next call.
  CWnd* offset = m_pSys ? m_pSys->m_pOffsetPage : nullptr;
  CCaldexMonitor* monitor = LiveMonitor();
  if (monitor && m_nView != kNew) monitor->ShowWindow(m_nView == kMonitor ? SW_SHOW : SW_HIDE);
  switch (m_nView) {
    case kEditor:
      ShowWindow(SW_SHOW);
      Show(m_status, true);
      Show(m_editor, true);
      Show(m_mdi, false);
      Show(m_files, false);
      break;
    case kFiles:
      ShowWindow(SW_SHOW);
      Show(m_files, true);
      Show(m_status, false);
      Show(m_editor, false);
      Show(m_mdi, false);
      break;
    case kMdi:
      ShowWindow(SW_SHOW);
      Show(m_mdi, true);
      Show(m_status, true);
      Show(m_editor, false);
      Show(m_files, false);
      break;
    case kMonitor:
      // The monitor in the page's place; without its window the editor shows the program.
      ShowWindow(SW_SHOW);
      Show(m_status, !monitor);
      Show(m_editor, !monitor);
      Show(m_mdi, false);
      Show(m_files, false);
      break;
    case kOffset:
      Show(m_mdi, false);
      Show(m_editor, false);
      Show(m_status, false);
      Show(m_files, false);
      ShowWindow(SW_HIDE);
      if (offset && offset->GetSafeHwnd()) offset->ShowWindow(SW_SHOW);
      if (m_pSys && m_pSys->m_pOffsetPage) m_pSys->m_pOffsetPage->SetView(0);
      // Returns here, because the step after the switch could hide the offset page just shown.
      return;
    default:
      return;
  }
  if (offset && offset->GetSafeHwnd() && m_pSys->m_nPageIndex == 2) offset->ShowWindow(SW_HIDE);
}

void CCaldexPrg::ToProgramView(bool programLevel) {
  ShowTitleCell(L"程序编辑", L"Program");
  const bool mdi = conSysModeCmp(1);
  m_nView = mdi ? kMdi : kEditor;
  // In MDI the program level's first key (open/new) is lit and inert; the edit level's first key
  // (remove line) works on the MDI text.
  if (m_pSys && programLevel) m_pSys->SetSoftKeyLamp(0, mdi);
  ShowView();
}

void CCaldexPrg::ToOffsetView() {
  m_nView = kOffset;
  conSetPosDisplayMode(5);
  ShowView();
}

void CCaldexPrg::OpenFilePopup() {
  m_nPopup = kPopupOpenNew;
  m_nView = kFiles;
  ShowView();
  if (m_pSys)
    m_pSys->OpenPopup(this, m_bEnglish ? L"File Manager" : L"档案管理", m_bEnglish ? L"Input Prog. Name" : L"输入文件名",
                      true, true);
}

// ShowMonitorWindow comes before LiveMonitor, so a window it brings up is found and gets the
// stored text and the running line. If there is still no monitor, ShowView shows the editor in its
// place.
void CCaldexPrg::ShowMonitor(int view) {
  Note(L"monitor " + std::to_wstring(view));
  ShowTitleCell(L"加工监控", L"Monitor");
  m_nView = view;
  if (m_pSys && conSysModeCmp(1)) m_pSys->SetSoftKeyLamp(0, true);
  ShowMonitorWindow();
  // The program may have changed since the monitor last showed it; the band on the running line.
  if (CCaldexMonitor* m = LiveMonitor()) {
    m->SetProgramText(GetProgramText());
    if (m_nRunLine >= 0) m->OnRunLine(m_nRunLine);
  }
  if (m_pSys) m_pSys->ClosePopup();
  ShowView();
}

void CCaldexPrg::OnPageKey() {
  Note(L"page-key");
  // The title names the page the PRG key shows (the MONITOR key names its own afterwards).
  ShowTitleCell(L"程序编辑", L"Program");
  if (conSysModeCmp(0) || conSysModeCmp(2)) m_nView = kEditor;
  else if (conSysModeCmp(1)) m_nView = kMdi;
  ShowView();
}

// A pending edit is tried first, before the view can change. Mode 2 leaves an open monitor in
// place and otherwise goes to the editor; mode 1 goes to the MDI page and puts program number 0 in
// the title; other modes keep the view.
void CCaldexPrg::OnModeChanged() {
  Note(L"mode");
  StorePendingEdit();
  if (m_pSys) m_pSys->ClosePopup();
  const double feed = conGetFeedRate();
  conSetFeedrate(&feed);
  if (conSysModeCmp(2)) {
    if (m_nView != kMonitor) {
      m_nView = kEditor;
      if (m_pSys) m_pSys->SetSoftKeyLamp(0, false);
      SetTitleProgram(m_nNumber);
    }
  } else if (conSysModeCmp(1)) {
    m_nView = kMdi;
    if (m_pSys) m_pSys->SetSoftKeyLamp(0, true);
    SetTitleProgram(0);
  }
  ShowView();
}

// ---- soft keys ----

void CCaldexPrg::OnSoftKeyF(int k) {
  using A = cp::PrgAction;
  // k counts from 1, while the menu counts its keys from 0. The menu handles the key first and
  // reports its id and exec; PrgSoftKey turns these into one action for the switch below. Several
  // cases then leave the menu level again with SoftKeyBack, whose id they do not use.
  std::string id;
  int exec = 0;
  bool submenu = false;
  if (m_pSys) {
    submenu = m_pSys->OnSoftKey(k - 1, id, exec);
    wchar_t note[96];
    swprintf(note, 96, L"soft %d %ls %hs %d", k - 1, submenu ? L"menu" : L"leaf", id.c_str(), exec);
    Note(note);
  }
  if (!m_pSys) return;
  std::string back;
  switch (cp::PrgSoftKey(k, submenu, id, exec)) {
    case A::kOpenNewPopup: OpenFilePopup(); break;
    case A::kMonitor: ShowMonitor(kMonitor); break;
    case A::kRemoveLine:
      if (conIsAutoRun()) break;
      if (m_nView == kMdi && m_mdi.m_editor.GetSafeHwnd()) {
        m_mdi.m_editor.DeleteCurrentLine();
        // The shortened MDI text goes to the core at once and whole, under O0000. Characters typed
        // through InputChar are not written this way.
        conSysWriteFileForChar(L"O0000", m_mdi.m_editor.GetText().c_str(), 0);
      } else if (m_nView == kEditor && m_editor.GetSafeHwnd()) {
        // The line goes from the store too: the editor and the core stay one text.
        m_editor.DeleteCurrentLine();
        StoreEdit();
        ShowCaret();
      }
      m_pSys->SoftKeyBack(back);
      break;
    case A::kOpenNewConfirm:
      if (m_pSys->IsPopupOpen()) OpenOrCreateProgram(m_pSys->GetInputText());
      break;
    case A::kDeleteFile: DeleteSelectedFile(); break;
    case A::kDeleteAll: DeleteAllPrograms(); break;
    case A::kSearch:
      m_nSearchDirection = 0;
      if (m_editor.GetSafeHwnd()) {
        m_editor.FindText(W(m_pSys->GetInputText()), m_nSearchDirection);
        ShowCaret();
      }
      break;
    case A::kEditView:
      m_nView = kEditor;
      m_pSys->SoftKeyBack(back);
      ShowView();
      break;
    case A::kMonitorKeyTwo: {
      m_nView = kEditor;
      m_pSys->SoftKeyBack(back);
      std::string again;
      int e = 0;
      m_pSys->OnSoftKey(1, again, e);
      ShowView();
      break;
    }
    case A::kProgramRoot: ToProgramView(id == "program"); break;
    case A::kCancel:
      m_pSys->ClosePopup();
      m_pSys->SoftKeyBack(back);
      m_nPopup = kPopupNone;
      break;
    case A::kSearchPopup:
      m_nPopup = kPopupSearch;
      m_pSys->OpenPopup(this, m_bEnglish ? L"Search" : L"搜寻", m_bEnglish ? L"Search" : L"搜寻字符串", true, false);
      m_pSys->SetPopupLetters(true);
      break;
    // Only arms the deletion: the file list appears, and m_nPopup makes Enter, ; or INPUT carry it
    // out.
    case A::kDeleteFileLevel:
      m_nPopup = kPopupDelFile;
      m_nView = kFiles;
      ShowView();
      break;
    case A::kRunView:
      m_nView = kMdi;
      m_pSys->SetSoftKeyLamp(0, true);
      ShowView();
      break;
    case A::kDeleteAllLevel:
      m_nPopup = kPopupDelAll;
      m_nView = kFiles;
      ShowView();
      break;
    case A::kOpenAndMonitor: {
      const CString cell = m_files.GetSafeHwnd() ? m_files.GetCurrentCellText() : CString();
      // O0012 in the cell goes on as 0012. The monitor is shown even when nothing could be opened,
      // then with the program that was current.
      OpenOrCreateProgram(cell.GetLength() > 1 ? cell.Mid(1) : CString());
      ShowMonitor(kMonitor);
      m_pSys->PressSoftKey(1);
      break;
    }
    case A::kOffset: ToOffsetView(); break;
    case A::kMonitorOrOffset:
      if (m_nView == kOffset) {
        m_nView = kMonitor;
        ShowView();
      } else {
        ToOffsetView();
      }
      break;
    case A::kFileManager:
      ShowTitleCell(L"档案管理", L"File Manager");
      m_nView = kFiles;
      m_pSys->ClosePopup();
      ShowView();
      break;
    case A::kNone: break;
  }
}

// Steps back one menu level. Only the id program resets the view to the text of the current mode;
// otherwise ShowView merely restores the windows of the present view. Clearing m_nPopup disarms a
// deletion, so that a later Enter in the file list opens a program instead.
void CCaldexPrg::OnSoftKeyPrev() {
  Note(L"prev");
  if (!m_pSys) return;
  m_pSys->ClosePopup();
  std::string id;
  m_pSys->SoftKeyBack(id);
  if (id == "program") {
    const bool mdi = conSysModeCmp(1);
    m_nView = mdi ? kMdi : kEditor;
    m_pSys->SetSoftKeyLamp(0, mdi);
  }
  ShowView();
  m_nPopup = kPopupNone;
}

// ---- keys ----

void CCaldexPrg::OnCursor(UINT vk) {
  Note(L"cursor " + std::to_wstring(vk));
  const bool popup = m_pSys && m_pSys->IsPopupOpen();
  switch (m_nView) {
    case kEditor:
      if (!m_editor.GetSafeHwnd()) return;
      switch (vk) {
        case VK_DOWN:
        case VK_UP:
          // With a popup open, up and down leave the caret alone, while left, right and the page
          // keys still move it.
          if (popup) return;
          m_editor.ClearSelection();
          if (vk == VK_DOWN) m_editor.CursorDown();
          else m_editor.CursorUp();
          break;
        case VK_LEFT: m_editor.CursorLeft(); break;
        case VK_RIGHT: m_editor.CursorRight(); break;
        case VK_NEXT: m_editor.PageDown(); break;
        case VK_PRIOR: m_editor.PageUp(); break;
        default: return;
      }
      ShowCaret();
      break;
    case kFiles:
      if ((vk == VK_DOWN || vk == VK_UP) && m_files.GetSafeHwnd()) {
        if (vk == VK_DOWN) m_files.MoveDown();
        else m_files.MoveUp();
      }
      break;
    case kMdi: {
      CCtrlPrgEdit& e = m_mdi.m_editor;
      if (!e.GetSafeHwnd()) return;
      switch (vk) {
        case VK_DOWN: e.CursorDown(); break;
        case VK_UP: e.CursorUp(); break;
        case VK_LEFT: e.CursorLeft(); break;
        case VK_RIGHT: e.CursorRight(); break;
        case VK_NEXT: e.PageDown(); break;
        case VK_PRIOR: e.PageUp(); break;
        default: break;
      }
      break;
    }
    case kOffset:
      if ((vk == VK_DOWN || vk == VK_UP) && m_pSys && m_pSys->m_pOffsetPage) m_pSys->m_pOffsetPage->OnCursor(vk);
      break;
    default: break;
  }
}

void CCaldexPrg::InputChar(const wchar_t& c) {
  // The view decides what a character means. In the file list Enter (13) and ; are commands, in
  // the editors a character is input, and the offset view passes it to the input line. The monitor
  // view takes none.
  Note(L"char " + CharName(c));
  const bool popup = m_pSys && m_pSys->IsPopupOpen();
  switch (m_nView) {
    case kFiles:
      if (!popup && c == 13) {
        if (m_nPopup == kPopupDelFile) DeleteSelectedFile();
        else if (m_nPopup == kPopupDelAll) DeleteAllPrograms();
        else {
          const CString cell = m_files.GetSafeHwnd() ? m_files.GetCurrentCellText() : CString();
          OpenOrCreateProgram(cell.GetLength() > 1 ? cell.Mid(1) : CString());
        }
      } else if (c == L';') {
        if (m_nPopup == kPopupOpenNew && m_pSys) OpenOrCreateProgram(m_pSys->GetInputText());
        else if (m_nPopup == kPopupDelFile) DeleteSelectedFile();
        else if (m_nPopup == kPopupDelAll) DeleteAllPrograms();
      }
      break;
    case kEditor:
    case kNew:
      if (conIsAutoRun() || !m_editor.GetSafeHwnd()) return;
      m_editor.ClearSelection();
      m_editor.InputKey(c);
      StoreEdit();
      ShowCaret();
      break;
    case kMdi:
      if (conIsAutoRun() || !m_mdi.m_editor.GetSafeHwnd()) return;
      m_mdi.m_editor.InputKey(c);
      break;
    case kOffset:
      // The input line takes the point as the '.' key's own code.
      if (m_pSys && m_pSys->m_inputLine.GetSafeHwnd()) m_pSys->m_inputLine.InputChar(c == kPointKey ? 190 : c);
      break;
    default: break;
  }
}

// Exchanges the character typed last, for keys that step through several characters when pressed
// again. The program text is stored again, since the core may already hold the character being
// replaced.
void CCaldexPrg::ReplaceLastChar(wchar_t c) {
  Note(std::wstring(L"replace ") + c);
  if (conIsAutoRun()) return;
  if ((m_nView == kEditor || m_nView == kNew) && m_editor.GetSafeHwnd()) {
    m_editor.ReplaceLastChar(c);
    StoreEdit();
  } else if (m_nView == kMdi && m_mdi.m_editor.GetSafeHwnd()) {
    m_mdi.m_editor.ReplaceLastChar(c);
  } else if (m_nView == kOffset && m_pSys && m_pSys->m_pOffsetPage) {
    m_pSys->m_pOffsetPage->ReplaceLastChar(c);
  }
}

void CCaldexPrg::OnInputKey() {
  Note(L"input-key");
  if (!m_pSys) return;
  if (m_nView == kFiles) {
    if (m_pSys->IsPopupOpen()) {
      // Copied first, because OpenOrCreateProgram closes the popup the text was typed into.
      const CString text = m_pSys->GetInputText();
      // One open (or create) for one INPUT.
      if (m_nPopup == kPopupDelFile) DeleteSelectedFile();
      else if (m_nPopup == kPopupDelAll) DeleteAllPrograms();
      else OpenOrCreateProgram(text);
    } else if (m_nPopup == kPopupDelFile) {
      DeleteSelectedFile();
    } else if (m_nPopup == kPopupDelAll) {
      DeleteAllPrograms();
    } else {
      const CString cell = m_files.GetSafeHwnd() ? m_files.GetCurrentCellText() : CString();
      OpenOrCreateProgram(cell.GetLength() > 1 ? cell.Mid(1) : CString());
    }
  } else if (m_nView == kOffset && m_pSys->m_pOffsetPage) {
    m_pSys->m_pOffsetPage->OnInputKey();
  }
}

// ---- the core's notices ----

void CCaldexPrg::ReloadEditor(const void* text) {
  Note(text ? L"reload" : L"reload null");
  if (!text) return;
  const ConProgramText& lines = *static_cast<const ConProgramText*>(text);
  // Mode 1 sends the text to the MDI editor, another mode to the program editor, whatever view is
  // open.
  CCtrlPrgEdit& e = conSysModeCmp(1) ? m_mdi.m_editor : m_editor;
  // The core's copy never replaces an edit it does not hold.
  if (!e.GetSafeHwnd() || (&e == &m_editor && m_store.Unsaved())) return;
  e.ResetView();
  e.SetLines(lines);
  // The core may have sent its analysed text: the next edit goes whole.
  if (&e == &m_editor) {
    m_store.MarkStored(m_editor, false);
    // The text starts again (RESET): no line runs, the monitor's band and the cells at the start.
    m_nRunLine = -1;
    if (CCaldexMonitor* m = LiveMonitor()) {
      m->SetProgramText(GetProgramText());
      m->OnRunLine(0);
    }
    ShowCaret();
  }
  e.RedrawWindow();
}

// Passes the running line to the monitor and to the editor of the present view. An editor follows
// only when the core's mode matches it: mode 1 for the MDI text, mode 2 for the program. Otherwise
// a line number of one text would be marked in the other.
void CCaldexPrg::OnRunLine(int line) {
  Note(L"run-line " + std::to_wstring(line));
  // A line of the program's text (an MDI run's lines are of the MDI text).
  if (conSysModeCmp(2)) m_nRunLine = line;
  if (CCaldexMonitor* m = LiveMonitor()) m->OnRunLine(line);
  if (m_nView == kMdi) {
    if (!conSysModeCmp(1) || !m_mdi.m_editor.GetSafeHwnd()) return;
    m_mdi.m_editor.ShowRunLine(line);
  } else if (m_nView == kEditor || m_nView == kFiles || m_nView == kNew || m_nView == kMonitor) {
    if (!conSysModeCmp(2) || !m_editor.GetSafeHwnd()) return;
    m_editor.ShowRunLine(line);
    // The Line and Column cells say where the caret stands, whoever moved it.
    ShowCaret();
    // ShowCaret has already put the caret's line into the title, so the step below is left to the
    // MDI view.
    return;
  } else {
    return;
  }
  if (m_pSys && m_pSys->m_pTitlePage) m_pSys->m_pTitlePage->SetLineNumber(line);
}

void CCaldexPrg::OnMdiProgramEnd() {
  Note(L"mdi-end");
  if (m_mdi.m_editor.GetSafeHwnd()) m_mdi.m_editor.SetText(L"");
}

// Ends what OnMdiStarted began: the MDI cursor that was switched off for the run comes back. At
// the end of an MDI program CCaldexSys calls OnMdiProgramEnd first, so the cursor returns to an
// empty text.
void CCaldexPrg::OnBufferReset() {
  Note(L"buffer-reset");
  const int one = 1;
  conBufferReset(&one);
  if (m_mdi.m_editor.GetSafeHwnd()) {
    m_mdi.m_editor.EnableCursor(true);
    m_mdi.m_editor.RedrawWindow();
  }
}

// What a run takes (and the monitor shows): the stored text, also while the editor shows an edit
// not stored.
CString CCaldexPrg::GetProgramText() {
  return m_editor.GetSafeHwnd() ? CString(m_store.RunText(m_editor).c_str()) : CString();
}

CString CCaldexPrg::GetMdiText() {
  return m_mdi.m_editor.GetSafeHwnd() ? CString(m_mdi.m_editor.GetText().c_str()) : CString();
}

void CCaldexPrg::OnMdiStarted() {
  if (!m_mdi.m_editor.GetSafeHwnd()) return;
  m_mdi.m_editor.EnableCursor(false);
  m_mdi.m_editor.RedrawWindow();
}

// Fills the name and the texts directly. m_store is not told, so its record of what is stored does
// not follow the text set here.
void CCaldexPrg::SetForTest(const std::wstring& name, const std::wstring& text, const std::wstring& mdi) {
  std::wstring n;
  int number = 0;
  PrgParseLetterName(name, true, n, number);
  SetCurrent(name, number);
  if (m_editor.GetSafeHwnd()) m_editor.SetText(text);
  if (m_mdi.m_editor.GetSafeHwnd()) m_mdi.m_editor.SetText(mdi);
}
