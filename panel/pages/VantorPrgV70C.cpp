/*
 * Runs the program page as a state machine: the view, the second soft-key level, the macro flag
 * and the pending popup action decide what a key does. Soft keys and typed characters change that
 * state or open a popup, whose text then serves as a program number or a search text, or whose
 * question confirms a delete. Programs are loaded through the core after the unsaved edit is
 * settled, and callers make a number current only once its load succeeded. List rows follow the
 * core's directory order, so a core index doubles as a row. MDI text lives in a sub-page with its
 * own editor.
 */
#include "VantorPrgV70C.h"

#include <cwchar>

#include "PageStyle.h"
#include "VantorPos.h"
#include "VantorTitle.h"
#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorPrgMdiV70C, CVantorPageBase)
IMPLEMENT_DYNAMIC(CVantorPrgV70C, CVantorPrg)

namespace {

// The same id as IDC_PRG_PROMPT: on this page the capacity table takes that control, so the base
// page's prompt must not be attached to it as well.
enum { IDC_PRG_CAPACITY = 1064 };

std::wstring W(const CString& s) { return std::wstring(s.GetString()); }

// The size is applied even when the window is to stay hidden, so a later ShowWindow alone brings
// it up in the right place.
void Place(CWnd& w, int x, int y, int cx, int cy, bool show) {
  if (!w.GetSafeHwnd()) return;
  w.SetWindowPos(nullptr, x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0, SWP_NOZORDER | SWP_NOACTIVATE);
  w.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Hide(CWnd* w) {
  if (w && w->GetSafeHwnd()) w->ShowWindow(SW_HIDE);
}

// The number a popup's text names: 1..9999, 0 for nothing typed, -1 for a text that names none.
int NumberOfText(const CString& text) { return PrgPromptNumber(W(text)); }

// Decimal value of a name after its first character ("O0012" gives 12).
int NumberOfName(const CString& name) { return name.GetLength() < 2 ? 0 : _wtoi(name.GetString() + 1); }

// The number is padded to four digits, so 12 becomes "O0012". List rows are written and compared
// in this form, so both sides must use it.
CString NameOf(int number) {
  CString name;
  name.Format(L"O%04d", number);
  return name;
}

// The band is the background of the highlighted line. Passing the page background as band makes it
// invisible, as OnInitDialog does for the program editor.
void SetUpEditorColours(CCtrlPrgEdit& editor, COLORREF band) {
  editor.m_crBk = PageColors[0];
  editor.m_crText = PageColors[3];
  editor.m_crBand = band;
  editor.m_crBandText = PageColors[3];
  editor.UpdateLayout();
  editor.ResetView();
}

}  // namespace

// ---- MDI sub-page ---------------------------------------------------------------------------------

CVantorPrgMdiV70C::CVantorPrgMdiV70C() : CVantorPageBase(IDD_PAGE_PRG_MDI) {}

// The editor has a window only after this call. The other methods test its handle first, so a key
// or text that arrives earlier is dropped.
BOOL CVantorPrgMdiV70C::OnInitDialog() {
  CVantorPageBase::OnInitDialog();
  m_editor.SubclassDlgItem(IDC_PRG_MDI, this);
  return TRUE;
}

void CVantorPrgMdiV70C::OnCursorDown() {
  if (m_editor.GetSafeHwnd()) m_editor.CursorDown();
}
void CVantorPrgMdiV70C::OnCursorUp() {
  if (m_editor.GetSafeHwnd()) m_editor.CursorUp();
}
void CVantorPrgMdiV70C::OnCursorLeft() {
  if (m_editor.GetSafeHwnd()) m_editor.CursorLeft();
}
void CVantorPrgMdiV70C::OnCursorRight() {
  if (m_editor.GetSafeHwnd()) m_editor.CursorRight();
}
void CVantorPrgMdiV70C::InputChar(wchar_t code) {
  if (m_editor.GetSafeHwnd()) m_editor.InputKey(code);
}
void CVantorPrgMdiV70C::OnPageDown() {
  if (m_editor.GetSafeHwnd()) m_editor.PageDown();
}
void CVantorPrgMdiV70C::OnPageUp() {
  if (m_editor.GetSafeHwnd()) m_editor.PageUp();
}
void CVantorPrgMdiV70C::ReplaceLastChar(wchar_t code) {
  if (m_editor.GetSafeHwnd()) m_editor.ReplaceLastChar(code);
}

// A null pointer leaves the text as it is, while an empty vector is still handed to the editor.
void CVantorPrgMdiV70C::ReloadEditor(const std::vector<std::wstring>* lines) {
  if (!lines || !m_editor.GetSafeHwnd()) return;
  m_editor.ResetView();
  m_editor.SetLines(*lines);
}

// The output is cleared first, so a page without an editor returns empty text rather than the
// caller's old one. The cursor is switched off and the editor repainted as the text is fetched;
// OnBufferReset switches the cursor on again.
void CVantorPrgMdiV70C::GetMdiText(std::wstring& text) {
  text.clear();
  if (!m_editor.GetSafeHwnd()) return;
  m_editor.EnableCursor(false);
  m_editor.RedrawWindow();
  text = m_editor.GetText();
}

// Two coordinate systems meet here: the editor is placed inside this page, below the header line
// if there is one, while PlacePage puts the page itself at x, y. With a line height of 20 and cy
// 300 the editor starts at 20 and is 280 high.
void CVantorPrgMdiV70C::LayOut(CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  const int head = m_bHeader ? PageLayout.nLineHeight : 0;
  if (m_editor.GetSafeHwnd()) {
    Place(m_editor, PageLayout.nPageMargin, head, cx, cy - head, true);
    m_editor.m_crBk = PageColors[0];
    m_editor.m_crText = PageColors[3];
    m_editor.m_crBand = PageColors[14];
    m_editor.m_crBandText = PageColors[3];
    m_editor.UpdateLayout();
    m_editor.ResetView();
  }
  PlacePage(pInsertAfter, x, y, cx, cy, nFlags);
}

// ---- program page -----------------------------------------------------------------------------------

CVantorPrgV70C::CVantorPrgV70C() = default;

// The width of the run info area, which the program and directory views add to their own because
// they hide that area and cover it.
int CVantorPrgV70C::KeyAreaWidth() const { return PageLayout.nRuninfoWidth; }

// The program page's own OnInitDialog is bypassed and only the common page base is called, so the
// controls this page uses must be attached, coloured and placed here. A control added to the base
// program page does not appear here by itself.
BOOL CVantorPrgV70C::OnInitDialog() {
  CVantorPageBase::OnInitDialog();
  conSysReadPrgNameFile();
  const CPageLayout& L = PageLayout;
  const int head = HeaderHeight();
  const int screenW = L.nPageWidth, screenH = L.nPageHeight, inner = L.nPageInnerWidth, row = L.nRowHeight;
  const int wide = screenW + KeyAreaWidth();
  m_capacity.SubclassDlgItem(IDC_PRG_CAPACITY, this);
  m_editor.SubclassDlgItem(IDC_PRG_EDITOR, this);
  m_files.SubclassDlgItem(IDC_PRG_FILES, this);
  // The V70B directory's grid and header and its MDI editor are not part of this page.
  for (int id : {IDC_PRG_HEAD, IDC_PRG_GRID, IDC_PRG_MDI})
    if (HWND h = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(h, SW_HIDE);

  // The height below the header is split and the fraction cut off: a page of 600 with a header of
  // 30 gives 182 (from 182.4). The MDI sub-page starts right below this part.
  s_nDirectoryHeight = static_cast<int>((screenH - head) * 0.32);
  // These fields are set before Create because the dialog is initialised during that call, and
  // values set later would come too late for it.
  m_subPos.m_bHeader = m_bHeader;
  m_subPos.m_pTableFont = &PageStyle.m_font[6];
  m_subPos.m_nLayout = 1;
  m_subPos.Create(IDD_PAGE_SUBPOS, this);
  if (m_subPos.GetSafeHwnd()) {
    m_subPos.LayOut(L.nPageMargin, head, inner, s_nDirectoryHeight);
    m_subPos.ShowWindow(SW_HIDE);
  }

  if (m_files.GetSafeHwnd()) {
    // The present extended style is read back and kept; double buffering is added to reduce
    // flicker while rows are redrawn.
    m_files.SetExtendedStyle(m_files.GetExtendedStyle() | LVS_EX_DOUBLEBUFFER);
    m_files.m_pFont = &PageStyle.m_font[6];
    m_files.SetFont(&PageStyle.m_font[6]);
    m_files.m_crRowBk = PageColors[0];
    m_files.m_crRowText = PageColors[3];
    m_files.m_crCursorBk = PageColors[3];
    m_files.m_crCursorText = PageColors[0];
    m_files.m_header.m_crBk = PageColors[0];
    m_files.m_header.m_crText = PageColors[12];
    // The column captions are Chinese: a face the font mapper completes with CJK glyphs.
    m_files.m_header.m_pFont = &PageStyle.m_font[3];
    // The frame must be recalculated for a border style added after creation to take effect, hence
    // SWP_FRAMECHANGED.
    m_files.ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
    // The list takes 40 percent of the full width, and ShowView starts the editor at the same
    // fraction, so the two must change together. A width of 800 gives a list of 320 with columns
    // of 128, 96 and 96.
    const int w = static_cast<int>(wide * 0.4);
    Place(m_files, L.nPageMargin, head + row, w, screenH - head - row, false);
    m_files.SetRowHeight(row);
    m_files.AddColumn(0, L"程序名", LVCFMT_LEFT, static_cast<int>(w * 0.4), 0);
    m_files.AddColumn(1, L"大小", LVCFMT_RIGHT, static_cast<int>(w * 0.3), 1);
    m_files.AddColumn(2, L"时间", LVCFMT_RIGHT, static_cast<int>(w * 0.3), 2);
    FillFileList();
    // The list starts on the program opened last. If the core no longer finds it, the cursor stays
    // on the first row, where FillFileList put it.
    const int last = conSysGetLastOpenedCNC();
    const int index = conSysFindCncIndex(&last);
    if (index >= 0) m_files.GoToCell(index, 0);
  }

  if (m_capacity.GetSafeHwnd()) {
    m_capacity.SetWindowPos(nullptr, 0, head, wide, row, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_capacity.m_crBackground = PageColors[0];
    m_capacity.m_crMemBackground = PageColors[0];
    // The drawing surface is the table's own client area.
    m_capacity.CreateMemoryDC(CRect(0, 0, wide, row));
    m_capacity.m_crText = PageColors[3];
    m_capacity.m_pFont = &PageStyle.m_font[5];
    m_capacity.BuildEqualGrid(1, 8);
    const wchar_t* texts[8] = {L"程序数:", L"", L"总容量:", L"40M", L"已用:", L"1.4M", L"剩余:", L"38.6M"};
    for (int c = 0; c < 8; ++c) {
      CKovCoordinateStatic::CoordCell& cell = m_capacity.Cell(0, c);
      cell.text = texts[c];
      cell.crText = c <= 3 ? PageColors[12] : PageColors[3];
    }
    // This is the cell that UpdateProgramCounts rewrites later, so its row and column must stay in
    // step with that method.
    m_capacity.Cell(0, 1).text.Format(L"%d", conSysGetCncSize());
    // Cells written directly are drawn into the table's image here.
    m_capacity.PaintAll(&m_capacity.m_memDC);
    m_capacity.Invalidate();
  }

  if (m_editor.GetSafeHwnd()) {
    Place(m_editor, L.nPageMargin, head + row, inner, screenH - head, true);
    // Band and background get the same colour here, so the current line does not stand out until
    // ShowEditorOnly sets other colours.
    SetUpEditorColours(m_editor, PageColors[0]);
    m_editor.m_crCaret = PageColors[3];
  }

  // Header flag and owner are set before Create, and the header flag must also be known before
  // LayOut, which subtracts the header line from the editor's height.
  m_mdiPage.m_bHeader = m_bHeader;
  m_mdiPage.m_pOwner = m_pOwner;
  if (m_mdiPage.Create(IDD_PAGE_PRG_MDI, this) && m_mdiPage.GetSafeHwnd()) {
    // LayOut makes the editor inside visible, but SWP_HIDEWINDOW keeps the sub-page itself hidden
    // until ShowView switches to MDI.
    m_mdiPage.LayOut(nullptr, L.nPageMargin, head + s_nDirectoryHeight, inner, screenH - head - s_nDirectoryHeight,
                     SWP_HIDEWINDOW | SWP_NOZORDER);
    m_mdiPage.SetHeaderTitle(L"输入程序:");
  }
  return TRUE;
}

// ---- helpers ------------------------------------------------------------------------------------------

bool CVantorPrgV70C::PopupOpen() const { return m_pOwner && m_pOwner->IsPopupOpen(); }
// Without an owner the text is empty, which the number parser reads as nothing typed, so callers
// need no check of their own.
CString CVantorPrgV70C::PopupInput() const { return m_pOwner ? m_pOwner->GetPopupInput() : CString(); }
void CVantorPrgV70C::ClosePopup() {
  if (m_pOwner) m_pOwner->ClosePopup();
}
// The action is recorded together with the question, because the confirming key arrives later and
// is dispatched on m_nPopupAction alone.
void CVantorPrgV70C::AskInPopup(int action, const wchar_t* prompt) {
  m_nPopupAction = action;
  if (m_pOwner) m_pOwner->OpenPopup(0, prompt, 1);
}
CString CVantorPrgV70C::SelectedFile() { return m_files.GetSafeHwnd() ? m_files.GetCurrentCellText() : CString(); }
// Mode 0 is the one in which the program text may be changed; mode 1 is MDI.
bool CVantorPrgV70C::EditMode() const { return conSysModeCmp(0); }

void CVantorPrgV70C::Refresh() {
  ShowView();
  UpdateTitle();
  UpdateSoftKeys();
}

void CVantorPrgV70C::SaveEdit() { StoreEditedProgram(); }

void CVantorPrgV70C::SetTitleNumber(int number) {
  if (m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetProgramNumber(number);
}

// The page sits below the title at full page height and only its width varies: the plain page
// width leaves the run info area free, the larger one covers it.
void CVantorPrgV70C::PlaceSelf(int width) {
  const CPageLayout& L = PageLayout;
  PlacePage(nullptr, L.nPageLeft, L.nScreenTop + L.nTitleHeight, width, L.nPageHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- store ---------------------------------------------------------------------------------------------

void CVantorPrgV70C::SelectProgramInList(const int&) {}

void CVantorPrgV70C::ParseProgramName(const CString& text, CString& name, int& number) {
  std::wstring n = W(name);
  PrgParseDigitName(W(text), n, number);
  name = n.c_str();
}

bool CVantorPrgV70C::CreateProgram(const CString& name, const int& number) {
  if (!CVantorPrg::CreateProgram(name, number)) return false;
  UpdateProgramCounts();
  return true;
}

// The count of stored programs follows every create and delete.
void CVantorPrgV70C::UpdateProgramCounts() {
  // The count may be asked for before the table is built, so the first row must exist and have its
  // second cell.
  if (!m_capacity.GetSafeHwnd() || m_capacity.m_rows.empty() || m_capacity.m_rows[0].size() < 2) return;
  CString count;
  count.Format(L"%d", conSysGetCncSize());
  m_capacity.SetCellText(count, 0, 1);
}

namespace {
CString StoredSizeText(int number) {
  CString size;
  size.Format(L"%dK", conSysGetCncCharLength(&number));
  return size;
}
}  // namespace

void CVantorPrgV70C::FillFileList() {
  if (!m_files.GetSafeHwnd()) return;
  {
    // Row i must hold the core's entry i, since other methods pass core indexes straight to the
    // list. The inner braces end the quiet fill before the cursor is placed below.
    CCtrlListCustomized::CQuietFill quiet(m_files);
    m_files.DeleteAllRows();
    for (int i = 0; i < conSysGetCncSize(); ++i) {
      const int number = conSysGetCncNum(&i);
      m_files.InsertRow(i, NameOf(number).GetString());
      m_files.SetCellText(i, 1, StoredSizeText(number).GetString());
    }
  }
  // The old cursor may point past the end of the new list, so it goes back to the first cell. With
  // an empty list the position stays 0, 0 and no cell is visited.
  m_files.m_nItem = 0;
  m_files.m_nSubItem = 0;
  if (m_files.GetItemCount()) m_files.GoToCell(0, 0);
  m_files.Invalidate();
}

// Edits change the current program's size after the list was filled; the others change only by
// a create or delete, which fills the list again.
void CVantorPrgV70C::RefreshCurrentSize() {
  if (!m_files.GetSafeHwnd() || m_nProgramNumber <= 0) return;
  const int index = conSysFindCncIndex(&m_nProgramNumber);
  // The index comes from the core and the row from the list, and the two can differ until the list
  // is filled again. Comparing the name keeps the size from landing on another program's row.
  if (index < 0 || index >= m_files.GetItemCount() || m_files.GetItemText(index, 0) != NameOf(m_nProgramNumber)) return;
  const CString size = StoredSizeText(m_nProgramNumber);
  // An unchanged size ends here, which spares a repaint each time the directory is shown.
  if (m_files.GetItemText(index, 1) == size) return;
  m_files.SetCellText(index, 1, size.GetString());
  m_files.Invalidate();
}

void CVantorPrgV70C::OnPageShown() {
  // Coming back to the page does not pass through ShowView, which refreshes the size on a switch
  // to the directory, so it is done here too.
  if (m_nView == PRG_VIEW_DIRECTORY) RefreshCurrentSize();
}

// Filling puts the cursor on the first row, so it is moved back to the current program afterwards.
// Callers that change the current program must set it before calling this.
void CVantorPrgV70C::RefreshDirectory() {
  FillFileList();
  const int index = conSysFindCncIndex(&m_nProgramNumber);
  if (index >= 0 && m_files.GetSafeHwnd()) m_files.GoToCell(index, 0);
  UpdateProgramCounts();
}

// Brings a stored program into the editor and the title, and returns false when the name is
// refused or the core delivers no lines. It does not make the number current; callers do that
// after a true result.
bool CVantorPrgV70C::LoadProgram(CString name, int number) {
  if (number == -1 || !IsProgramNameShapeValid(name) || !conSysIsValidPrgName(name.GetString())) return false;
  // The unsaved edit belongs to the program still current, so it is settled before the core opens
  // another one and before the caller changes the number.
  SettleProgram();
  const ConProgramText* lines = conSysOpenNCForFormattedStr(name.GetString(), number, 0);
  if (!lines) return false;
  SetTitleNumber(number);
  if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetProgramNameText(name.GetString());
  LoadOpened(lines);
  if (m_editor.GetSafeHwnd()) m_editor.RedrawWindow();
  return true;
}

// Direction 1 takes the core's next program, any other value the previous one. A -1 from the core
// is refused by LoadProgram before the name is looked at, and the current program then stays.
bool CVantorPrgV70C::StepProgram(const int& direction) {
  const int number = direction == 1 ? conSysGetNextPrgName() : conSysGetPrevPrgName();
  if (!LoadProgram(NameOf(number), number)) return false;
  SetCurrentProgram(number);
  m_bProgramOpen = true;
  return true;
}

// A text that names no program is refused where it was typed: the popup stays with the text and
// says what it takes.
void CVantorPrgV70C::RefuseTypedNumber() {
  if (PopupOpen() && m_pOwner) m_pOwner->SetPopupText(kPrgNumberOnly);
}

// False means just one thing: a valid number that is not stored, which lets some callers go on to
// create it. True covers the rest, including nothing typed, a refused text and a load that failed;
// the popup closes only after a successful load.
bool CVantorPrgV70C::FindProgramFromPopup(const bool& reportMissing) {
  const int number = NumberOfText(PopupInput());
  if (number < 0) {
    RefuseTypedNumber();
    return true;
  }
  if (number == 0) return true;
  const CString name = NameOf(number);
  if (!conSysFindCNC(number)) {
    if (reportMissing && m_pOwner) m_pOwner->SetPopupText(L"查找的文件不存在!");
    return false;
  }
  const int index = conSysFindCncIndex(&number);
  if (m_files.GetSafeHwnd() && index >= 0) m_files.FocusRow(ListRow(index), ListColumn::Keep());
  if (LoadProgram(name, number)) {
    SetCurrentProgram(number);
    m_bProgramOpen = true;
    ClosePopup();
  }
  return true;
}

// Expects the digits without the leading letter. An empty text counts as 0 and does nothing. A
// failed create or open returns early, so the view, the soft-key level and the popup stay as they
// were.
void CVantorPrgV70C::OpenOrCreateProgram(CString numberText) {
  const int number = NumberOfText(numberText);
  if (number < 0) RefuseTypedNumber();
  if (number <= 0) return;
  const CString name = NameOf(number);
  if (!conSysFindCNC(number)) {
    if (!CreateProgram(name, number)) return;
    // The number is made current first because RefreshDirectory puts the list cursor on
    // m_nProgramNumber.
    SetCurrentProgram(number);
    RefreshDirectory();
  } else {
    if (!OpenProgram(name, number, false)) return;
    SetCurrentProgram(number);
    const int index = conSysFindCncIndex(&number);
    if (index >= 0 && m_files.GetSafeHwnd()) m_files.GoToCell(index, 0);
  }
  m_nView = PRG_VIEW_PROGRAM;
  m_bInputLevel = false;
  UpdateTitle();
  ShowView();
  UpdateSoftKeys();
  SetTitleNumber(number);
  ClosePopup();
}

// The result tells whether the program was deleted, not whether a successor was found. nextName
// and nextNumber are written only when a neighbour was loaded, so the caller presets them and
// reads a remaining 0 as no successor.
bool CVantorPrgV70C::DeleteAndSelectNext(CString name, CString& nextName, int& nextNumber) {
  if (conSysGetCncSize() == 0) {
    MessageBoxKey(L"APP_WARNING_LIST");
    return false;
  }
  const int number = NumberOfName(name);
  // The row is looked up before the delete, while the core can still find the number.
  const int index = conSysFindCncIndex(&number);
  // Never the MDI program nor a name the store cannot hold ("O-9999" would be every program).
  if (!PrgNameCreatable(W(name), number) || !conSysDelCncNumInArray(name.GetString())) {
    // A program still stored could not be deleted; any other was not there.
    if (PrgNameCreatable(W(name), number) && conSysFindCNC(number) && !conIsPrgLock()) PrgTellNotDeleted();
    else MessageBoxKey(L"APP_WARNING_PRG");
    return false;
  }
  // A deleted program's unsaved text goes with it.
  if (number == m_nProgramNumber) m_store.m_unsaved.Reset();
  if (m_files.GetSafeHwnd() && index >= 0) {
    const int count = m_files.GetItemCount();
    m_files.DeleteRow(index);
    // The rows below move up, so the same index now shows the successor: of five rows, deleting
    // row 2 leaves the cursor on the former row 3. After deleting the last one, row 4, it wraps to
    // row 0.
    if (index == count - 1) m_files.GoToCell(0, 0);
    else m_files.GoToCell(index, 0);
  }
  const CString next = SelectedFile();
  if (!next.IsEmpty() && conSysGetCncSize() > 0) {
    const int n = NumberOfName(next);
    // LoadProgram settles an unsaved edit first. Had the deleted program's edit not been reset
    // above, it could be stored again at this point.
    if (LoadProgram(next, n)) {
      nextName = next;
      nextNumber = n;
    }
  }
  return true;
}

void CVantorPrgV70C::DeleteListedProgram(CString name) {
  // Taken before the delete, because the branches below change the current number.
  const bool current = NumberOfName(name) == m_nProgramNumber;
  CString nextName;
  int nextNumber = 0;
  if (!DeleteAndSelectNext(name, nextName, nextNumber)) return;
  UpdateProgramCounts();
  std::wstring shown;
  // This covers an empty store and also the case that the current program went and no neighbour
  // could be loaded.
  if (conSysGetCncSize() == 0 || (current && nextNumber == 0)) {
    // Nothing is left to be current: the editor must not keep a deleted program's text.
    SetCurrentProgram(0);
    m_bProgramOpen = false;
    if (m_editor.GetSafeHwnd()) m_editor.Clear();
    // The cleared editor matches nothing in the core, so later stores must not assume that the two
    // are in step.
    MarkStored(false);
    SetTitleNumber(0);
    shown = L"O0000";
  } else if (current) {
    SetCurrentProgram(nextNumber);
    m_bProgramOpen = true;
    shown = W(nextName);
  } else {
    // Another program than the current one went: the current one stays, in the editor too.
    if (m_nProgramNumber > 0) LoadProgram(NameOf(m_nProgramNumber), m_nProgramNumber);
    // DeleteAndSelectNext left the list cursor and the editor on the deleted row's neighbour; the
    // editor was reloaded just above and the cursor follows here.
    const int index = conSysFindCncIndex(&m_nProgramNumber);
    if (index >= 0 && m_files.GetSafeHwnd()) m_files.GoToCell(index, 0);
    shown = m_nProgramNumber > 0 ? m_strProgramName : L"O0000";
  }
  if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetProgramNameText(shown.c_str());
  UpdateSoftKeys();
  ShowView();
  UpdateTitle();
  ClosePopup();
}

void CVantorPrgV70C::SearchText() {
  // The direction is the one the last up or down key set while the search popup was open: 0 for
  // down, 1 for up.
  if (m_editor.GetSafeHwnd()) m_editor.FindText(W(PopupInput()), m_nSearchDirection);
}

// ---- views ------------------------------------------------------------------------------------------

void CVantorPrgV70C::ShowView() {
  const CPageLayout& L = PageLayout;
  const int head = HeaderHeight();
  const int wide = L.nPageWidth + KeyAreaWidth(), screenH = L.nPageHeight, row = L.nRowHeight;
  // The cast keeps the address as it is, so it holds only while CWnd lies at the start of the run
  // info page's object.
  CWnd* runinfo = m_pOwner ? reinterpret_cast<CWnd*>(m_pOwner->m_pRuninfoPage) : nullptr;
  switch (m_nView) {
    case PRG_VIEW_PROGRAM:
      // The page grows over the run info area, which is hidden in the same step so that the two do
      // not overlap.
      PlaceSelf(wide);
      Place(m_editor, L.nPageMargin, head, wide, screenH - head, true);
      for (CWnd* w : {runinfo, static_cast<CWnd*>(&m_capacity), static_cast<CWnd*>(&m_mdiPage),
                      static_cast<CWnd*>(&m_subPos), static_cast<CWnd*>(&m_files)})
        Hide(w);
      break;
    case PRG_VIEW_DIRECTORY: {
      RefreshCurrentSize();
      PlaceSelf(wide);
      for (CWnd* w : {runinfo, static_cast<CWnd*>(&m_grid), static_cast<CWnd*>(&m_subPos), static_cast<CWnd*>(&m_mdiPage)})
        Hide(w);
      if (m_capacity.GetSafeHwnd()) m_capacity.ShowWindow(SW_SHOW);
      if (m_files.GetSafeHwnd()) m_files.ShowWindow(SW_SHOW);
      // The editor begins where the file list ends: with a width of 800 and a margin of 4 the
      // offset is 324, which leaves 476 for the text.
      const int offset = L.nPageMargin + static_cast<int>(wide * 0.4);
      Place(m_editor, offset, head + row, wide - offset, screenH - head - row, true);
      break;
    }
    case PRG_VIEW_MDI:
      // The page shrinks to its own width so the run info area can show beside it. The sub-pages
      // were placed at init and only need showing.
      PlaceSelf(L.nPageWidth);
      for (CWnd* w : {runinfo, static_cast<CWnd*>(&m_mdiPage), static_cast<CWnd*>(&m_subPos)})
        if (w && w->GetSafeHwnd()) w->ShowWindow(SW_SHOW);
      for (CWnd* w : {static_cast<CWnd*>(&m_editor), static_cast<CWnd*>(&m_capacity), static_cast<CWnd*>(&m_files)}) Hide(w);
      break;
    // For any other view number the windows stay as they are.
    default:
      break;
  }
}

void CVantorPrgV70C::ShowEditorOnly(int view) {
  m_nView = view;
  Hide(&m_capacity);
  // A COLORREF holds blue in its high byte, so 0xFBBB51 is red 81, green 187, blue 251. This band
  // makes the current line visible, in contrast to the invisible one set at init.
  m_editor.m_crBand = 0xFBBB51;
  m_editor.m_crBandText = 0xFFFFFF;
  CRect rc;
  GetClientRect(&rc);
  const int head = HeaderHeight();
  Place(m_editor, 0, head, rc.Width(), rc.Height() - head, true);
}

void CVantorPrgV70C::UpdateTitle() {
  CString title;
  switch (m_nView) {
    case PRG_VIEW_PROGRAM:
      title.Format(L"%s [%s] %s", L"程序->本地程序", m_strProgramName.c_str(), m_bMacroEdit ? L"宏编辑" : L"");
      break;
    case PRG_VIEW_DIRECTORY: title = L"程序->本地目录"; break;
    case PRG_VIEW_MDI: title = L"程序->MDI程序"; break;
    default: break;
  }
  // A view without a title of its own keeps the header it had.
  if (!title.IsEmpty()) SetHeaderTitle(PrgTitleWithMark(title.GetString(), m_store.Unsaved()).c_str());
  // In MDI the block typed runs as program 0, not the program open on the page.
  SetTitleNumber(conSysModeCmp(1) ? 0 : m_nProgramNumber);
  // The block number starts at 0 and is filled again when the cursor moves through the program
  // text.
  if (m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetBlockNumber(0);
}

void CVantorPrgV70C::UpdateSoftKeys() {
  if (!m_pOwner) return;
  // Index 0 is the back key handled by OnSoftKeyPrev, and 1 to 5 belong to F1 to F5. Labels and
  // handlers are tied only by this position, so a moved label needs its handler moved too.
  struct Labels {
    const wchar_t* text[6];
    unsigned highlight;  // bit per key
    int tab;             // -1 none
  };
  static const Labels kMdi = {{L"", L"程序内容", L"MDI程序", L"本地目录", L"", L""}, 0, 2};
  static const Labels kDirectory = {{L"", L"程序内容", L"MDI程序", L"本地目录", L"", L""}, 0, 3};
  // Bit i of the highlight mask belongs to key i: 0x2E is binary 101110 and marks keys 1, 2, 3 and
  // 5, leaving out the empty key 4; 0x3E marks keys 1 to 5.
  static const Labels kDirectoryOps = {{L"︿", L"打开选中", L"打开&&新建", L"删除(DEL)", L"", L"查找(P)"}, 0x2E, -1};
  static const Labels kProgramOps = {{L"︿", L"程序检索O", L"查找", L"", L"", L"删除段"}, 0x3E, -1};
  static const Labels kMacro = {{L"︿", L"", L"", L"", L"宏编辑", L""}, 0, 4};
  static const Labels kProgram = {{L"", L"程序内容", L"MDI程序", L"本地目录", L"宏编辑", L""}, 0, 1};
  const Labels* labels = nullptr;
  // In the program view the second level takes precedence over macro editing. A view with no table
  // leaves the keys as they are.
  if (m_nView == PRG_VIEW_MDI) labels = &kMdi;
  else if (m_nView == PRG_VIEW_DIRECTORY) labels = m_bInputLevel ? &kDirectoryOps : &kDirectory;
  else if (m_nView == PRG_VIEW_PROGRAM) labels = m_bInputLevel ? &kProgramOps : m_bMacroEdit ? &kMacro : &kProgram;
  if (!labels) return;
  for (int i = 0; i < 6; ++i) {
    const bool highlight = (labels->highlight >> i) & 1u;
    const bool tab = labels->tab == i;
    m_pOwner->SetSoftKeyLabel(i, labels->text[i], &highlight, &tab);
  }
}

void CVantorPrgV70C::OnModeChanged() {
  // The edit is stored first, while the view and the current program are still those it was made
  // in.
  StorePendingEdit();
  ClosePopup();
  if (m_mdiPage.GetSafeHwnd()) m_mdiPage.SetHeaderTitle(L"输入程序:");
  const double feed = conGetFeedRate();
  conSetFeedrate(&feed);
  ShowFeedLabelOfMode();
  if (conSysModeCmp(2)) {
    // Mode 2 shows the program without an edit cursor, as its text is not changed there.
    m_nView = PRG_VIEW_PROGRAM;
    if (m_editor.GetSafeHwnd()) {
      m_editor.EnableCursor(false);
      m_editor.RedrawWindow();
    }
  } else if (conSysModeCmp(0)) {
    // From the directory or the program view, edit mode lands in the program with the second
    // soft-key level open. From another view, such as MDI, it shows the program only if one is
    // open, else the directory.
    if (m_nView == PRG_VIEW_DIRECTORY || m_nView == PRG_VIEW_PROGRAM) {
      m_nView = PRG_VIEW_PROGRAM;
      m_bInputLevel = true;
    } else {
      m_nView = m_bProgramOpen ? PRG_VIEW_PROGRAM : PRG_VIEW_DIRECTORY;
    }
    if (m_editor.GetSafeHwnd()) {
      m_editor.EnableCursor(true);
      m_editor.RedrawWindow();
    }
  }
  if (conSysModeCmp(2) || conSysModeCmp(0)) SetTitleNumber(m_nProgramNumber);
  if (conSysModeCmp(1)) {
    // The MDI view is forced whatever was shown before, and the position page shows O0000 because
    // typed blocks run as program 0.
    m_nView = PRG_VIEW_MDI;
    SetTitleNumber(0);
    if (m_pOwner && m_pOwner->m_pPosPage) m_pOwner->m_pPosPage->SetProgramNameText(L"O0000");
  }
  UpdateTitle();
  ShowView();
  UpdateSoftKeys();
}

// These empty overrides switch off the base page's handling of the keys and of the AUTO event.
void CVantorPrgV70C::OnPageKeyAgain() {}
void CVantorPrgV70C::OnSoftKeyReturn() {}
void CVantorPrgV70C::OnSoftKeyExtra() {}
void CVantorPrgV70C::OnAutoMode() {}

// ---- soft keys ---------------------------------------------------------------------------------------

void CVantorPrgV70C::OnSoftKeyF1() {
  if (m_nView == PRG_VIEW_DIRECTORY) {
    if (!m_bInputLevel) {
      m_nView = PRG_VIEW_PROGRAM;
    } else {
      const CString file = SelectedFile();
      // The leading letter is cut off, so "O0012" passes on "0012". With nothing selected the text
      // is empty and no program is opened.
      OpenOrCreateProgram(file.GetLength() > 1 ? CString(file.GetString() + 1) : CString());
    }
  } else if (m_nView == PRG_VIEW_PROGRAM) {
    if (m_bMacroEdit) return;
    // The first press only opens the second level; the next one asks for a number.
    if (!m_bInputLevel) m_bInputLevel = true;
    else AskInPopup(PRG_POPUP_FIND_NUMBER, L"程序名 O ");
  } else {
    m_nView = PRG_VIEW_PROGRAM;
  }
  Refresh();
}

void CVantorPrgV70C::OnSoftKeyF2() {
  if (m_nView == PRG_VIEW_DIRECTORY) {
    if (!m_bInputLevel) {
      // The owner is also asked to switch the machine to MDI mode, since the MDI editor takes keys
      // in that mode only.
      m_nView = PRG_VIEW_MDI;
      if (m_pOwner) m_pOwner->OnMdiMode();
    } else {
      AskInPopup(PRG_POPUP_OPEN_NEW, L"打开&&新建 O");
    }
  } else if (m_nView == PRG_VIEW_PROGRAM) {
    if (m_bMacroEdit) return;
    // Here only the view changes, not the mode, so typed keys are refused with a hint until MDI
    // mode is selected.
    if (!m_bInputLevel) m_nView = PRG_VIEW_MDI;
    else AskInPopup(PRG_POPUP_FIND_TEXT, L"查找 ");
  } else {
    m_nView = PRG_VIEW_MDI;
    if (m_pOwner) m_pOwner->OnMdiMode();
  }
  Refresh();
}

void CVantorPrgV70C::OnSoftKeyF3() {
  if (m_nView == PRG_VIEW_DIRECTORY) {
    if (!m_bInputLevel) {
      m_bInputLevel = true;
    } else {
      CString prompt;
      // Nothing is deleted yet: the question is only put, and the program goes when the input key
      // or ';' confirms it.
      prompt.Format(L"是否要删除程序 %s ?\r\n是:按[输入]键\r\n否:按[取消]键", SelectedFile().GetString());
      AskInPopup(PRG_POPUP_DELETE, prompt.GetString());
    }
  } else if (m_nView == PRG_VIEW_PROGRAM) {
    if (m_bMacroEdit) return;
    if (!m_bInputLevel) m_nView = PRG_VIEW_DIRECTORY;
  } else {
    m_nView = PRG_VIEW_DIRECTORY;
  }
  Refresh();
}

void CVantorPrgV70C::OnSoftKeyF4() {
  // Macro editing starts only from the first level of the program view. It blocks F1 to F3 there
  // until OnSoftKeyPrev ends it.
  if (m_nView == PRG_VIEW_PROGRAM && !m_bInputLevel && !m_bMacroEdit) {
    m_bMacroEdit = true;
    Refresh();
  }
}

void CVantorPrgV70C::OnSoftKeyF5() {
  if (m_nView == PRG_VIEW_DIRECTORY && m_bInputLevel) {
    AskInPopup(PRG_POPUP_FIND_NUMBER, L"查找(P)");
  } else if (m_nView == PRG_VIEW_PROGRAM && m_bInputLevel && EditMode() && m_editor.GetSafeHwnd()) {
    // Deleting a line changes the text like a typed key does, so it needs edit mode and is stored
    // at once.
    m_editor.DeleteCurrentLine();
    SaveEdit();
  }
}

void CVantorPrgV70C::OnSoftKeyPrev() {
  // Each press undoes one step: macro editing first, then the second level. Leaving the level also
  // closes the popup and forgets its action, so a later key cannot answer a question that is gone.
  // On the first level the key does nothing.
  if (m_bMacroEdit) {
    m_bMacroEdit = false;
  } else if (m_bInputLevel) {
    m_bInputLevel = false;
    ClosePopup();
    m_nPopupAction = PRG_POPUP_NONE;
  } else {
    return;
  }
  UpdateTitle();
  ShowView();
  UpdateSoftKeys();
}

bool CVantorPrgV70C::AcceptsPopupInput() {
  if (m_nView == PRG_VIEW_PROGRAM)
    return m_nPopupAction == PRG_POPUP_FIND_NUMBER || m_nPopupAction == PRG_POPUP_FIND_TEXT;
  return m_nView == PRG_VIEW_DIRECTORY && m_nPopupAction == PRG_POPUP_FIND_NUMBER;
}

// ---- keys ---------------------------------------------------------------------------------------------

void CVantorPrgV70C::InputChar(wchar_t ch) {
  if (m_nView == PRG_VIEW_DIRECTORY) {
    // On the first level the letter O is a shortcut for opening or creating by number: it opens
    // the second level and the popup in one step.
    if (ch == L'O' && !m_bInputLevel) {
      m_bInputLevel = true;
      AskInPopup(PRG_POPUP_OPEN_NEW, L"打开&&新建 O");
      UpdateTitle();
      UpdateSoftKeys();
    } else if (ch == 13 && !PopupOpen()) {
      const CString file = SelectedFile();
      OpenOrCreateProgram(file.GetLength() > 1 ? CString(file.GetString() + 1) : CString());
    } else if (ch == L';') {
      // The ';' key confirms the popup, with the same choice of actions as the input key.
      switch (m_nPopupAction) {
        case PRG_POPUP_FIND_NUMBER: FindProgramFromPopup(true); break;
        case PRG_POPUP_OPEN_NEW: OpenOrCreateProgram(PopupInput()); break;
        case PRG_POPUP_DELETE: DeleteListedProgram(SelectedFile()); break;
        default: break;
      }
    }
    return;
  }
  if (m_nView == PRG_VIEW_PROGRAM) {
    // An O typed here starts a program number and does not reach the text. While macro editing it
    // goes on to the editor.
    if (ch == L'O' && !m_bMacroEdit && !PopupOpen()) {
      m_bInputLevel = true;
      AskInPopup(PRG_POPUP_FIND_NUMBER, L"程序名 O ");
      UpdateTitle();
      UpdateSoftKeys();
      return;
    }
    if (PopupOpen()) {
      if (ch == L';' && m_nPopupAction == PRG_POPUP_FIND_NUMBER) {
        // False comes back only for a valid number that is not stored, so this branch creates it;
        // a refused or empty text does not get here.
        if (!FindProgramFromPopup(false)) OpenOrCreateProgram(PopupInput());
        else UpdateTitle();
        return;
      }
      if (ch == 46) {
        // DEL asks for deleting the typed program; nothing typed names no program ("O0000" is
        // the MDI program, never a stored one).
        const int number = NumberOfText(PopupInput());
        if (number < 0) RefuseTypedNumber();
        if (number <= 0) return;
        m_nPopupAction = PRG_POPUP_DELETE;
        // The name is kept aside because the popup is closed and opened again with the question,
        // after which the typed number is no longer its text. OnInputKey deletes the program of
        // this name.
        m_strDeleteName = NameOf(number);
        ClosePopup();
        CString prompt;
        prompt.Format(L"是否要删除程序 %s ?\r\n是:按[输入]键\r\n否:按[取消]键", m_strDeleteName.GetString());
        if (m_pOwner) m_pOwner->OpenPopup(0, prompt.GetString(), 1);
        return;
      }
    }
    // The test for a current program comes last because it shows a warning; it should appear only
    // when the key would otherwise have changed the text.
    if (EditMode() && m_editor.GetSafeHwnd() && !RefuseEditWithoutProgram()) {
      m_editor.ClearSelection();
      m_editor.InputKey(ch);
      SaveEdit();
    }
    return;
  }
  if (m_nView != PRG_VIEW_MDI) return;
  if (!conSysModeCmp(1)) {
    RefuseMdiKey();
    return;
  }
  m_mdiPage.InputChar(ch);
}

// The MDI sub-page's header is its prompt; a mode change sets it back.
void CVantorPrgV70C::RefuseMdiKey() {
  if (m_mdiPage.GetSafeHwnd()) m_mdiPage.SetHeaderTitle(kPrgSelectMdiMode);
}

void CVantorPrgV70C::OnInputKey() {
  if (m_nView == PRG_VIEW_DIRECTORY) {
    // Without a popup the input key opens the program under the list cursor; with one it answers
    // the question.
    if (!PopupOpen()) {
      const CString file = SelectedFile();
      OpenOrCreateProgram(file.GetLength() > 1 ? CString(file.GetString() + 1) : CString());
      return;
    }
    switch (m_nPopupAction) {
      case PRG_POPUP_FIND_NUMBER: FindProgramFromPopup(true); break;
      case PRG_POPUP_OPEN_NEW: OpenOrCreateProgram(PopupInput()); break;
      case PRG_POPUP_DELETE: DeleteListedProgram(SelectedFile()); break;
      default: break;
    }
  } else if (m_nView == PRG_VIEW_PROGRAM) {
    // The popup's action applies only while it is open: its last text is stale once closed.
    if (!PopupOpen()) return;
    if (m_nPopupAction == PRG_POPUP_FIND_NUMBER) {
      if (!FindProgramFromPopup(true)) OpenOrCreateProgram(PopupInput());
      else UpdateTitle();
    } else if (m_nPopupAction == PRG_POPUP_DELETE) {
      // The name was fixed when DEL was pressed, so the delete does not depend on the list's
      // cursor.
      DeleteListedProgram(m_strDeleteName);
    }
  }
}

// Down and up differ only in the direction they step, list, store, search and editor alike.
void CVantorPrgV70C::CursorVertically(bool down) {
  if (m_nView == PRG_VIEW_DIRECTORY) {
    // SendMessage returns only after the list has handled the key, so the selection read next is
    // already the new one. The program is then loaded, which keeps the editor beside the list in
    // step with the cursor.
    if (m_files.GetSafeHwnd()) m_files.SendMessage(WM_KEYDOWN, down ? VK_DOWN : VK_UP, 0);
    const CString file = SelectedFile();
    if (LoadProgram(file, NumberOfName(file))) {
      SetCurrentProgram(NumberOfName(file));
      m_bProgramOpen = true;
    }
  } else if (m_nView == PRG_VIEW_PROGRAM && PopupOpen()) {
    if (m_nPopupAction == PRG_POPUP_FIND_NUMBER) {
      // With an empty popup the keys step through the stored programs, 1 for the next and 0 for
      // the previous; with a typed number they search for it.
      const bool ok = PopupInput().IsEmpty() ? StepProgram(down ? 1 : 0) : FindProgramFromPopup(true);
      if (ok) UpdateTitle();
    } else if (m_nPopupAction == PRG_POPUP_FIND_TEXT) {
      // The direction is kept in a member because SearchText reads it from there.
      m_nSearchDirection = down ? 0 : 1;
      SearchText();
    }
  } else if (m_nView == PRG_VIEW_PROGRAM && m_editor.GetSafeHwnd()) {
    m_editor.ClearSelection();
    if (down) m_editor.CursorDown();
    else m_editor.CursorUp();
    // The title's block number is taken from the line the cursor has just reached.
    if (m_pOwner && m_pOwner->m_pTitlePage)
      m_pOwner->m_pTitlePage->SetBlockNumber(conSysExtractNNum(m_editor.GetLineText(m_editor.m_nCurLine).c_str()));
  } else if (m_nView == PRG_VIEW_MDI) {
    if (down) m_mdiPage.OnCursorDown();
    else m_mdiPage.OnCursorUp();
  }
}

void CVantorPrgV70C::OnCursorDown() { CursorVertically(true); }
void CVantorPrgV70C::OnCursorUp() { CursorVertically(false); }

void CVantorPrgV70C::OnCursorLeft() {
  if (m_nView == PRG_VIEW_PROGRAM && m_editor.GetSafeHwnd()) m_editor.CursorLeft();
  else if (m_nView == PRG_VIEW_MDI) m_mdiPage.OnCursorLeft();
}
void CVantorPrgV70C::OnCursorRight() {
  if (m_nView == PRG_VIEW_PROGRAM && m_editor.GetSafeHwnd()) m_editor.CursorRight();
  else if (m_nView == PRG_VIEW_MDI) m_mdiPage.OnCursorRight();
}
// Paging acts in the program and MDI views only; the directory ignores it.
void CVantorPrgV70C::OnPageDown() {
  if (m_nView == PRG_VIEW_PROGRAM && m_editor.GetSafeHwnd()) m_editor.PageDown();
  else if (m_nView == PRG_VIEW_MDI) m_mdiPage.OnPageDown();
}
void CVantorPrgV70C::OnPageUp() {
  if (m_nView == PRG_VIEW_PROGRAM && m_editor.GetSafeHwnd()) m_editor.PageUp();
  else if (m_nView == PRG_VIEW_MDI) m_mdiPage.OnPageUp();
}

void CVantorPrgV70C::ReplaceLastChar(wchar_t ch) {
  // MDI text is handled by the sub-page and not stored as a program. A replaced character in the
  // program text needs a current program and is stored like any other edit.
  if (m_nView == PRG_VIEW_MDI && conSysModeCmp(1)) {
    m_mdiPage.ReplaceLastChar(ch);
  } else if ((m_nView == PRG_VIEW_PROGRAM || m_nView == PRG_VIEW_PROGRAM_FULL) && (EditMode() || conSysModeCmp(1)) &&
             m_editor.GetSafeHwnd() && HasCurrentProgram()) {
    m_editor.ReplaceLastChar(ch);
    SaveEdit();
  }
}

// ---- positions and runs -----------------------------------------------------------------------------

void CVantorPrgV70C::SetAbsoluteCoord(const int& axis, const wchar_t* text) {
  // Positions go to the sub-page of the MDI view, the only position table that ShowView shows on
  // this page.
  if (m_subPos.GetSafeHwnd()) m_subPos.SetAbsoluteCoord(axis, text);
}
void CVantorPrgV70C::SetMachineCoord(const int& axis, const wchar_t* text) {
  if (m_subPos.GetSafeHwnd()) m_subPos.SetMachineCoord(axis, text);
}
void CVantorPrgV70C::SetRelativeCoord(const int& axis, const wchar_t* text) {
  if (m_subPos.GetSafeHwnd()) m_subPos.SetRelativeCoord(axis, text);
}

void CVantorPrgV70C::OnAutoRunLine(const int& line) {
  if (m_editor.GetSafeHwnd()) m_editor.ShowRunLine(line);
}
void CVantorPrgV70C::OnMdiRunLine(const int& line) {
  // The line belongs to the MDI text, so it is marked in the sub-page's editor and the program
  // editor keeps its place.
  if (m_mdiPage.m_editor.GetSafeHwnd()) m_mdiPage.m_editor.ShowRunLine(line);
}

void CVantorPrgV70C::ReloadEditor(const std::vector<std::wstring>* lines) {
  // In MDI mode the core's lines are the typed block and go to the sub-page, so the open program's
  // text is not overwritten.
  if (conSysModeCmp(1)) m_mdiPage.ReloadEditor(lines);
  else CVantorPrg::ReloadEditor(lines);
}

void CVantorPrgV70C::OnMdiProgramEnd() {
  if (m_mdiPage.m_editor.GetSafeHwnd()) m_mdiPage.m_editor.SetText(L"");
}

void CVantorPrgV70C::OnBufferReset() {
  const int one = 1;
  // The core is reset even when the sub-page has no editor. The cursor that GetMdiText switched
  // off is then turned on again for further typing.
  conBufferReset(&one);
  if (!m_mdiPage.m_editor.GetSafeHwnd()) return;
  m_mdiPage.m_editor.EnableCursor(true);
  m_mdiPage.m_editor.RedrawWindow();
}

void CVantorPrgV70C::GetMdiText(std::wstring& text) { m_mdiPage.GetMdiText(text); }

#ifdef LATHE_PANEL_TEST
void CVantorPrgV70C::DescribeForTest(std::wstring& out) {
  // The base page's lines come first and this page's follow. Each entry must stay on one line, so
  // line breaks in the MDI text become bars: "G0 X1" and "M30" appear as "G0 X1|M30".
  CVantorPrg::DescribeForTest(out);
  out += L"level=" + std::to_wstring(m_bInputLevel ? 1 : 0) + L"\n";
  if (m_mdiPage.m_bHeader && m_mdiPage.m_header.GetSafeHwnd())
    out += L"mdiprompt\t" + W(m_mdiPage.m_header.GetCellText(0, 0)) + L"\n";
  std::wstring mdiText = m_mdiPage.m_editor.GetSafeHwnd() ? m_mdiPage.m_editor.GetText() : L"";
  for (wchar_t& ch : mdiText)
    if (ch == L'\n') ch = L'|';
  out += L"mditext\t" + mdiText + L"\n";
  out += L"macro=" + std::to_wstring(m_bMacroEdit ? 1 : 0) + L"\n";
  out += L"action=" + std::to_wstring(m_nPopupAction) + L"\n";
  out += L"selected\t" + W(SelectedFile()) + L"\n";
  if (!m_capacity.m_rows.empty() && m_capacity.m_rows[0].size() > 1)
    out += L"capacity\t" + W(m_capacity.m_rows[0][1].text) + L"\n";
  if (m_files.GetSafeHwnd())
    for (int r = 0; r < m_files.GetItemCount(); ++r)
      out += L"filesize\t" + W(m_files.GetItemText(r, 0)) + L"\t" + W(m_files.GetItemText(r, 1)) + L"\n";
}
#endif
