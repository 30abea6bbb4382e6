/*
 * Runs the operator panel of a lathe controller as one dialog: it lays out the screen pages,
 * subclasses the template's controls as keys, turns key presses into calls on the controller core,
 * and passes the core's notices on to the pages. Presses come in through OnCommand,
 * PreTranslateMessage or an external key message; a character or edit key then goes to whichever
 * page m_nPageIndex names. In the other direction WindowProc hands the core's messages to
 * OnSysNotify, which updates pages, LEDs and lamps and frees the texts that came with them.
 * OnInitDialog must build pages, keys and lamps in its given order, because later steps use what
 * earlier ones made. Mode, power and override values are read back from the core, while the panel
 * itself keeps the page index, the last run line and the multi-tap state of the letter keys.
 */
#include "VantorV70BSys.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cwchar>

#include "PageStyle.h"
#include "PanelAlarm.h"
#include "PanelHandlers.h"
#include "PanelPaint.h"
#include "PcKeys.h"
#include "PluginGlobals.h"
#include "VantorOffset.h"
#include "VantorPos.h"
#include "VantorPrg.h"
#include "VantorPrgV50.h"
#include "VantorRuninfo.h"
#include "VantorStatus.h"
#include "VantorTitle.h"
#include "VantorLook.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorV70BSys, CSystemBase)

BEGIN_MESSAGE_MAP(CVantorV70BSys, CSystemBase)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// The pointer is taken by reference so that the caller's member becomes null after the delete, and
// code that tests the member skips the page. The window goes first, while the complete page object
// still exists to receive its destruction messages. A page whose window could not be created is
// only deleted.
template <class T>
void DestroyPage(T*& page) {
  if (!page) return;
  if (page->GetSafeHwnd()) page->DestroyWindow();
  delete page;
  page = nullptr;
}

}  // namespace

// The template id decides the model from here on: it is kept in m_nDialogId for the later choices
// of page classes and templates. Only two ids set a picture here; with another id m_nPanelImageId
// keeps the value it already had. The fonts are made now because the pages and keys take pointers
// to them when they are created.
CVantorV70BSys::CVantorV70BSys(UINT nIDTemplate) : CSystemBase(nIDTemplate), m_nDialogId(static_cast<int>(nIDTemplate)) {
  if (nIDTemplate == IDD_VANTOR_V50E) m_nPanelImageId = 1221;
  if (nIDTemplate == IDD_VANTOR_V70B) m_nPanelImageId = 1220;
  CreateVantorPageFonts();
}

// The pages made with new are deleted here, but the parameter, setting and small position pages
// are members, so only their windows are destroyed and the objects go with the panel. A new page
// made with new needs its own DestroyPage line, and a new member page needs its own window check.
CVantorV70BSys::~CVantorV70BSys() {
  PageTableFont.DeleteObject();
  DestroyPage(m_pRuninfoPage);
  DestroyPage(m_pTitlePage);
  DestroyPage(m_pStatusPage);
  DestroyPage(m_pPrgPage);
  DestroyPage(m_pPosPage);
  DestroyPage(m_pOffsetPage);
  if (m_parPage.GetSafeHwnd()) m_parPage.DestroyWindow();
  if (m_setPage.GetSafeHwnd()) m_setPage.DestroyWindow();
  if (m_subPosPage.GetSafeHwnd()) m_subPosPage.DestroyWindow();
  m_panelScaler.Restore();
  if (m_hLampOff) ::DeleteObject(m_hLampOff);
  if (m_hLampOn) ::DeleteObject(m_hLampOn);
}

// Not every template has an input line, and DDX_Control fails on a control that does not exist.
// Without the control m_inputLine stays without a window, which is why its users test GetSafeHwnd
// first.
void CVantorV70BSys::DoDataExchange(CDataExchange* pDX) {
  CSystemBase::DoDataExchange(pDX);
  if (::GetDlgItem(m_hWnd, IDC_PANEL_INPUT_LINE)) DDX_Control(pDX, IDC_PANEL_INPUT_LINE, m_inputLine);
}

// The order of the steps matters. The controls are scaled before CreateKeys measures them, pages
// must exist before they are placed, and the lamp bitmaps must be loaded before InitLamps assigns
// them. SwitchSystem, CreatePages and CreateKeys are virtual, so a derived panel can replace one
// step and keep the rest of the sequence.
BOOL CVantorV70BSys::OnInitDialog() {
  CSystemBase::OnInitDialog();
  if (InstallFont(this, L"White Rabbit")) {
    // The height is 12 percent of the page height, cut to a whole number: a page of 310 gives 37.2
    // and so a font of 37. A positive height asks for the cell height of the font. If InstallFont
    // fails, m_lcdFont stays empty.
    m_lcdFont.CreateFontW(static_cast<int>(PageLayout.nPageHeight * 0.12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                          DEFAULT_PITCH, L"White Rabbit");
  }
  m_panelImage.LoadFromResource(static_cast<UINT>(m_nPanelImageId), nullptr);
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(m_nDialogId), RT_DIALOG);
  m_panelScaler.Apply(module, m_hWnd, static_cast<UINT>(m_nDialogId), 96);
  SwitchSystem();
  CreatePages();
  // The machine's count outlives a switch of panel: the new pages show it from the start.
  OnSysNotify(WM_SYS_PART_COUNT, static_cast<WPARAM>(conGetPartCount() & 0xFFFF), 0);
  m_parPage.m_pOwner = this;
  m_parPage.Create(IDD_PAGE_PAR, this);
  m_setPage.m_pOwner = this;
  m_setPage.Create(IDD_PAGE_SET, this);

  const CPageLayout& L = PageLayout;
  // The screen is stacked from the top: title, page, input line, status line. With a screen top of
  // 10, a title of 20, a page of 300 and lines of 18, the pages start at 30, the input line at 330
  // and the status line at 348. Changing one height moves everything below it.
  const int top = L.nScreenTop + L.nTitleHeight;
  if (m_pTitlePage) m_pTitlePage->PlacePage(nullptr, L.nScreenLeft, L.nScreenTop, L.nScreenWidth, L.nTitleHeight, SWP_HIDEWINDOW);
  if (m_pPosPage) m_pPosPage->LayOut(nullptr, L.nPageLeft, top, L.nPageWidth, L.nPageHeight, SWP_HIDEWINDOW);
  for (CVantorPageBase* page : {static_cast<CVantorPageBase*>(m_pPrgPage), static_cast<CVantorPageBase*>(&m_parPage),
                                static_cast<CVantorPageBase*>(&m_setPage), static_cast<CVantorPageBase*>(m_pOffsetPage)}) {
    // The windows are given their places while still hidden. They become visible only through
    // OnPowerOn and ShowPage, so the screen stays dark until the power key is pressed.
    if (page && page->GetSafeHwnd()) page->PlacePage(nullptr, L.nPageLeft, top, L.nPageWidth, L.nPageHeight, SWP_HIDEWINDOW);
  }
  if (m_pRuninfoPage)
    m_pRuninfoPage->PlacePage(nullptr, L.nPageLeft + L.nPageWidth, top, L.nRuninfoWidth, L.nPageHeight, SWP_HIDEWINDOW);
  const int h = PlaceInputLine();
  if (m_pStatusPage)
    m_pStatusPage->PlacePage(nullptr, L.nScreenLeft, top + L.nPageHeight + h, L.nStatusWidth, L.nLineHeight, SWP_HIDEWINDOW);
  // This rectangle is what OnPaint fills as the screen and what the power keys invalidate. It has
  // to agree with the page layout above, or parts of the screen would keep their old colour after
  // a power change.
  m_screenRect = {L.nScreenLeft, L.nScreenTop, L.nScreenLeft + L.nScreenWidth, L.nScreenTop + L.nScreenHeight};
  if (m_pTitlePage) m_pTitlePage->ShowWindow(SW_HIDE);
  if (m_pStatusPage) m_pStatusPage->ShowWindow(SW_HIDE);
  if (m_inputLine.GetSafeHwnd()) {
    m_inputLine.ShowWindow(SW_HIDE);
    // Address mode: the pages' inputs begin with a letter ("X25", "Z-12.5").
    m_inputLine.m_bAlphaMode = TRUE;
    m_inputLine.m_crEditBk = PageColors[0];
    m_inputLine.m_crAltText = PageColors[3];
    m_inputLine.m_crIdleBk = PageColors[0];
    m_inputLine.m_crText = PageColors[9];
    m_inputLine.m_pFont = &PageStyle.m_font[7];
    // Idle, the line is painted white under its near-white text: what is typed must show.
    m_inputLine.m_nState = kInputEditing;
    m_inputLine.RecalcVisibleWidth();
    m_inputLine.Invalidate();
  }
  // CreateKeys builds the paths of the key and dial pictures from m_szModuleFolder, so the folder
  // has to be known before the keys are made. In the same way the two lamp bitmaps are loaded
  // before InitLamps, which puts the off picture on each lamp.
  LoadModuleFolder();
  CreateKeys();
  LoadLampBitmaps(&m_hLampOff, &m_hLampOn);
  SetUpEmergencyKey(&m_emergencyKey, RGB(0x1A, 0x22, 0x26), &m_emergencyImages[0], &m_emergencyImages[1]);
  SetUpPowerAndCycleKeys(&m_btnPowerOn, &m_btnPowerOff, &m_btnCycleStart, &m_btnCycleStop);
  InitLamps();
  // The position page is chosen now but not shown. OnPowerOn calls SelectMode and ShowPage, which
  // work from this index.
  m_nPageIndex = PAGE_POS;
  ResetControllerState();
  // The panel starts in emergency stop, and the key shows what the core reports; a stop the
  // core already has is never released behind the user's back.
  m_bEStopDown = StartInEmergencyStop(&m_emergencyKey, m_emergencyImages[0], m_emergencyImages[1]);
  const float one = 1.0f;
  if (m_pPosPage) m_pPosPage->SetFeedOverride(one);
  if (m_pRuninfoPage) m_pRuninfoPage->SetFeedOverride(one);
  UpdateDials();
  return TRUE;
}

// Every plug-in start or panel switch begins from this operator state.
void CVantorV70BSys::ResetControllerState() { ResetOperatorState(0); }

namespace {

// A page whose template or window could not be made stays without a window (its operations
// then do nothing); the failure is reported, not hidden.
bool CreatePage(CVantorPageBase* page, UINT id, CWnd* parent) {
  // Both tests are needed for success: Create must report it and the window handle must exist. The
  // caller keeps the page object in either case, so the pointer is valid even when the page has no
  // window.
  if (page->Create(id, parent) && page->GetSafeHwnd()) return true;
  wchar_t text[96];
  swprintf(text, 96, L"Vantor page %u could not be created\n", id);
  ::OutputDebugStringW(text);
  return false;
}

}  // namespace

// One routine serves several models. The V70C and V70I share their run information and title
// classes, but only the V70I has a status class of its own; an id that matches none of the tests
// gets the plain classes. Table fonts and owner pointers are set before Create, so that they are
// already in place while the page's window is being made.
void CVantorV70BSys::CreatePages() {
  using vantor::LookFont;
  const bool v50 = m_nDialogId == IDD_VANTOR_V50E;
  const bool v70c = m_nDialogId == IDD_VANTOR_V70C || m_nDialogId == IDD_VANTOR_V70I;
  // The sub-pages of each model, with the look fonts their lines use.
  if (v50)
    m_pRuninfoPage = new CVantorRuninfoV50();
  else if (v70c)
    m_pRuninfoPage = new CVantorRuninfoV70C();
  else
    m_pRuninfoPage = new CVantorRuninfo();
  m_pRuninfoPage->m_pTableFont = LookFontPtr(v50 ? LookFont::Verdana : LookFont::ArialSmall);
  CreatePage(m_pRuninfoPage, v50 ? IDD_PAGE_RUNINFO_V50 : IDD_PAGE_RUNINFO, this);
  if (v50)
    m_pTitlePage = new CVantorTitleV50();
  else if (v70c)
    m_pTitlePage = new CVantorTitleV70C();
  else
    m_pTitlePage = new CVantorTitle();
  CFont* titleFont = LookFontPtr(v70c ? LookFont::Title : LookFont::Verdana);
  // The title look font may have no GDI handle, and a page drawing with it would fall back to
  // whatever font the device context holds. Verdana is then used instead.
  if (!titleFont->GetSafeHandle()) titleFont = LookFontPtr(LookFont::Verdana);
  m_pTitlePage->m_pTableFont = titleFont;
  CreatePage(m_pTitlePage, IDD_PAGE_TITLE, this);
  if (v50)
    m_pStatusPage = new CVantorStatusV50();
  else if (m_nDialogId == IDD_VANTOR_V70I)
    m_pStatusPage = new CVantorStatusV70TI();
  else
    m_pStatusPage = new CVantorStatus();
  m_pStatusPage->m_pTableFont = LookFontPtr(LookFont::Verdana);
  CreatePage(m_pStatusPage, IDD_PAGE_STATUS, this);
  // The choice between the two classes is made once, here; the rest of the panel uses the program
  // page through the base pointer, whichever model it is.
  m_pPrgPage = v50 ? new CVantorPrgV50() : new CVantorPrg();
  m_pPrgPage->m_pOwner = this;
  m_pPrgPage->Create(IDD_PAGE_PRG, this);
  m_pPosPage = new CVantorPos();
  m_pPosPage->m_pOwner = this;
  m_pPosPage->Create(IDD_PAGE_POS, this);
  m_pOffsetPage = new CVantorOffset();
  m_pOffsetPage->m_pOwner = this;
  m_pOffsetPage->Create(IDD_PAGE_OFFSET, this);
  const CPageLayout& L = PageLayout;
  m_subPosPage.m_pTableFont = &PageStyle.m_font[6];
  m_subPosPage.Create(IDD_PAGE_SUBPOS, this);
  // This is the same rectangle as that of the run information page. The two windows lie on top of
  // each other, so ShowPage must show one and hide the other; it takes this one for the offset
  // page.
  m_subPosPage.LayOut(L.nPageWidth + L.nPageLeft, L.nTitleHeight + L.nScreenTop, L.nRuninfoWidth, L.nPageHeight);
}

// The line height is returned even when the panel has no input line, so the status line below
// keeps the same place on panels with and without one.
int CVantorV70BSys::PlaceInputLine() {
  const CPageLayout& L = PageLayout;
  if (m_inputLine.GetSafeHwnd())
    m_inputLine.SetWindowPos(nullptr, L.nScreenLeft, L.nScreenTop + L.nTitleHeight + L.nPageHeight, L.nScreenWidth,
                             L.nLineHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  return L.nLineHeight;
}

// Tells the core which machine folder and which two code rule files to work with. It runs from
// OnInitDialog before the pages are created, and a panel with other rules overrides it.
void CVantorV70BSys::SwitchSystem() {
  conSwitchSystem(L"vantor\\V70B", L"coderule\\melvar.cmt", L"coderule\\melvar_macro.cmt");
}

// The four lamp controls have consecutive ids starting at IDC_PANEL_LAMP_X, and the array index is
// also the axis number used by SetReferenceLamp. A lamp that already has a window is skipped
// because a control must not be subclassed twice, so the method can be called again.
void CVantorV70BSys::InitLamps() {
  for (int i = 0; i < 4; ++i) {
    if (!::GetDlgItem(m_hWnd, IDC_PANEL_LAMP_X + i) || m_axisLamps[i].GetSafeHwnd()) continue;
    if (m_axisLamps[i].SubclassDlgItem(static_cast<UINT>(IDC_PANEL_LAMP_X + i), this)) m_axisLamps[i].SetBitmap(m_hLampOff);
  }
}
// Hides the page area only; the title and status lines are hidden by OnPowerOff itself. ShowPage
// comes here whenever the core has no power, so a page change cannot bring a page onto a dark
// screen.
void CVantorV70BSys::ShowPowerOff() {
  for (CWnd* page : {static_cast<CWnd*>(m_pPosPage), static_cast<CWnd*>(m_pPrgPage), static_cast<CWnd*>(&m_parPage),
                     static_cast<CWnd*>(&m_setPage), static_cast<CWnd*>(m_pOffsetPage), static_cast<CWnd*>(&m_subPosPage),
                     static_cast<CWnd*>(m_pRuninfoPage)}) {
    if (page && page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
  }
  // Lamp 4003 keeps its picture.
  for (int i = 0; i < 3; ++i)
    if (m_axisLamps[i].GetSafeHwnd()) m_axisLamps[i].SetBitmap(m_hLampOff);
}
void CVantorV70BSys::ShowPowerOn() {}

// The two title calls have different conditions. The alarm state is passed on only with power, but
// the alarm line is refreshed on each notice, from the text PanelAlarmLine gives at that moment
// rather than from the number passed in.
void CVantorV70BSys::ShowAlarm(const unsigned* number, const uint8_t* raised) {
  if (conIsPowerOn() && m_pTitlePage) m_pTitlePage->SetAlarmState(number, raised);
  // Every alarm the core raises, with its text and line, until the core clears it.
  if (m_pTitlePage) m_pTitlePage->SetAlarmLine(PanelAlarmLine());
}

// Accepts axis numbers 0 to 3 and ignores a null axis pointer; a null state pointer counts as off.
// The lamp code is reported even when this panel has no such lamp on screen: axis 2 is sent as
// LAMP_REF_AXIS0 + 2 in either case.
void CVantorV70BSys::SetReferenceLamp(const int* axis, const uint8_t* on) {
  if (!axis || *axis < 0 || *axis > 3) return;
  if (m_axisLamps[*axis].GetSafeHwnd()) m_axisLamps[*axis].SetBitmap(on && *on ? m_hLampOn : m_hLampOff);
  ReportLamp(static_cast<uint8_t>(LAMP_REF_AXIS0 + *axis), on && *on);
}

void CVantorV70BSys::ShowRunState(bool) {}

void CVantorV70BSys::SetSoftKeyLabel(int, const wchar_t*, const bool*, const bool*) {}
void CVantorV70BSys::SetSideKeyLabel(int, const wchar_t*, const bool*, const bool*) {}

// At most one main page and one side page are visible. The switch picks the two, and the loops
// then compare each window with the choice, so the page shown before need not be known. Index 0
// counts as the position page, the offset page swaps the run information for the small position
// page, and an unknown index hides them all.
void CVantorV70BSys::ShowPage() {
  if (!conIsPowerOn()) {
    ShowPowerOff();
    return;
  }
  CWnd* main = nullptr;
  CWnd* side = m_pRuninfoPage;
  switch (m_nPageIndex) {
    case 0:
    case PAGE_POS: main = m_pPosPage; break;
    case PAGE_PRG: main = m_pPrgPage; break;
    case PAGE_OFFSET:
      main = m_pOffsetPage;
      side = &m_subPosPage;
      break;
    case PAGE_PAR: main = &m_parPage; break;
    case PAGE_SET: main = &m_setPage; break;
    default: side = nullptr; break;
  }
  for (CWnd* page : {static_cast<CWnd*>(m_pPosPage), static_cast<CWnd*>(m_pPrgPage), static_cast<CWnd*>(m_pOffsetPage),
                     static_cast<CWnd*>(&m_parPage), static_cast<CWnd*>(&m_setPage)}) {
    if (page && page->GetSafeHwnd()) page->ShowWindow(page == main ? SW_SHOW : SW_HIDE);
  }
  for (CWnd* page : {static_cast<CWnd*>(m_pRuninfoPage), static_cast<CWnd*>(&m_subPosPage)}) {
    if (page && page->GetSafeHwnd()) page->ShowWindow(page == side ? SW_SHOW : SW_HIDE);
  }
}

// This class has no popup window: opening one merely shows the input line, and IsPopupOpen answers
// false. With these implementations the popup branches in InputChar, ReplaceLast and OnMdiKey are
// not taken.
void CVantorV70BSys::OpenPopup(int, const wchar_t*, int) {
  if (m_inputLine.GetSafeHwnd()) m_inputLine.ShowWindow(SW_SHOW);
}
bool CVantorV70BSys::IsPopupOpen() { return false; }
// Closing means emptying the input line; its window stays as it is. OnPowerOn and OnPowerOff both
// call this, so text typed before a power change does not come back.
void CVantorV70BSys::ClosePopup() { ClearPopupInput(); }
void CVantorV70BSys::ClearPopupInput() {
  if (!m_inputLine.GetSafeHwnd()) return;
  m_inputLine.Clear();
  m_inputLine.RedrawWindow();
}
void CVantorV70BSys::PopupChar(const wchar_t*) {}
void CVantorV70BSys::RouteChar(wchar_t) {}
CString CVantorV70BSys::GetPopupInput() { return CString(); }
CString CVantorV70BSys::GetPopupText() { return CString(); }
void CVantorV70BSys::SetPopupText(const wchar_t*) {}
void CVantorV70BSys::ReplacePopupChar(wchar_t) {}

// Null until the program page and its editor window both exist, so callers have to test the
// result.
CCtrlPrgEdit* CVantorV70BSys::GetProgramEditor() {
  return m_pPrgPage && m_pPrgPage->m_editor.GetSafeHwnd() ? &m_pPrgPage->m_editor : nullptr;
}

// True only while the editor is actually on the screen and the core is in mode 0, the mode
// OnEditMode selects. An editor hidden behind another page does not count.
bool CVantorV70BSys::IsFileOpened() {
  CCtrlPrgEdit* editor = GetProgramEditor();
  return editor && editor->IsWindowVisible() && conSysModeCmp(0);
}

// Both buffers receive the same program name, and either pointer may be null. The path buffer must
// hold at least 1024 characters and the name buffer 32: wcsncpy fills the unused rest with zeros,
// so the full length is written even for a short name. Longer names are cut and still end with a
// zero.
void CVantorV70BSys::GetCurrentProgram(wchar_t* path, wchar_t* name) {
  std::wstring current;
  if (m_pPrgPage) m_pPrgPage->GetProgramName(current);
  if (path) {
    wcsncpy(path, current.c_str(), 1023);
    path[1023] = L'\0';
  }
  if (name) {
    wcsncpy(name, current.c_str(), 31);
    name[31] = L'\0';
  }
}

// The number is what follows the first letter: "O0012" gives 12. A null or invalid name gives 0,
// which still goes to the program page and its title, while the position page keeps its old name
// text because it is updated only for numbers above 0.
void CVantorV70BSys::SetCurrentProgramName(const wchar_t* name) {
  int number = 0;
  if (m_pPrgPage && name && conSysIsValidPrgName(name)) number = _wtoi(name + 1);
  if (!m_pPrgPage) return;
  m_pPrgPage->SetCurrentProgram(number);
  m_pPrgPage->SetTitleProgram(number);
  if (m_pPosPage && number > 0) m_pPosPage->SetProgramNameText(name);
}

void CVantorV70BSys::SettleOpenProgram() {
  if (m_pPrgPage) m_pPrgPage->SettleProgram();
}

// There can be two program views, the program page and the pane inside the position page, and both
// are asked. The first one to answer false ends the loop and its refusal is returned, so the
// second is then not asked at all.
bool CVantorV70BSys::SettleBeforeClose() {
  CVantorPrg* pane = m_pPosPage ? m_pPosPage->ProgramPane() : nullptr;
  for (CVantorPrg* page : {m_pPrgPage, pane})
    if (page && !page->SettleBeforeClose()) return false;
  return true;
}

void CVantorV70BSys::ShowImportedProgram(const std::vector<std::wstring>& lines, bool stored) {
  if (m_pPrgPage) m_pPrgPage->ShowImported(lines, stored);
}

// Both program views list the stored programs, so both are refreshed. The selection is set after
// the refresh, from each view's own program number, so that it refers to the new list; the two
// views may have different programs selected.
void CVantorV70BSys::OnProgramStored() {
  CVantorPrg* pane = m_pPosPage ? m_pPosPage->ProgramPane() : nullptr;
  for (CVantorPrg* page : {m_pPrgPage, pane}) {
    if (!page || !page->GetSafeHwnd()) continue;
    page->RefreshDirectory();
    page->SelectProgramInList(page->m_nProgramNumber);
  }
}

// Gives the title page's rectangle in the panel's client coordinates. Without a title window the
// result is four zeros, and null output pointers are skipped.
void CVantorV70BSys::GetChildRect(int* left, int* top, int* right, int* bottom) {
  CRect rc(0, 0, 0, 0);
  if (m_pTitlePage && m_pTitlePage->GetSafeHwnd()) {
    m_pTitlePage->GetWindowRect(&rc);
    ScreenToClient(&rc);
  }
  if (left) *left = rc.left;
  if (top) *top = rc.top;
  if (right) *right = rc.right;
  if (bottom) *bottom = rc.bottom;
}

// The size is that of the loaded panel picture, not of the window, which may have been scaled.
void CVantorV70BSys::GetPanelSize(int* width, int* height) {
  if (width) *width = m_panelImage.m_nWidth;
  if (height) *height = m_panelImage.m_nHeight;
}

void CVantorV70BSys::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  // Everything is drawn into this bitmap and copied to the window in one step, so the panel does
  // not flicker. The bitmap must be deselected before the method ends, because it is destroyed
  // before the memory context and GDI does not delete a bitmap that is still selected.
  CBitmap* old = mem.SelectObject(&bitmap);
  if (!g_bHostLayout) {
    mem.FillSolidRect(&client, RGB(0x1A, 0x22, 0x21));
    m_panelImage.Draw(mem.GetSafeHdc(), 0, 0);
    PaintCaptions(&mem);
  }
  // The screen area is filled after the picture and captions so that it covers them. It is black
  // without power and takes the page background colour with power; the pages are child windows and
  // paint themselves on top.
  mem.FillSolidRect(&m_screenRect, conIsPowerOn() ? PageColors[0] : RGB(0, 0, 0));
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

// What the panel prints beside its keys and lamps: the axis letters, the override names and the
// names of the power and cycle keys.
void CVantorV70BSys::PaintCaptions(CDC* dc) {
  // Painting can ask for the fonts before anything else has made them, so they are made here if
  // needed. Fonts that already exist are skipped, which keeps repeated paints cheap.
  MakeKeyFonts();
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
  CFont* old = dc->SelectObject(KeyFont(4));
  const int id = GetPanelId();
  static const wchar_t* const kAxes[4] = {L"X", L"Y", L"Z", L"4th"};
  // The V50E names its lamps too (without the ruler of the larger panels).
  if (id == IDD_VANTOR_V50E)
    for (int i = 0; i < 4; ++i) DrawControlCaption(this, dc, kAxes[i], IDC_PANEL_LAMP_X + i, 0, CaptionSide::Below);
  if (id == IDD_VANTOR_V70B || id == IDD_VANTOR_V70C) {
    for (int i = 0; i < 4; ++i) DrawControlCaption(this, dc, kAxes[i], IDC_PANEL_LAMP_X + i, 0, CaptionSide::Below);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    // The pen is local to this block, so the old pen has to be selected back before the block
    // ends; otherwise the context would still hold a pen whose object is being destroyed.
    CPen* oldPen = dc->SelectObject(&pen);
    for (int i = 0; i < 4; ++i) DrawTickMark(this, dc, IDC_PANEL_LAMP_X + i);
    DrawAxisRuler(this, dc, nullptr);
    dc->SelectObject(oldPen);
  }
  dc->SelectObject(KeyFont(3));
  // The override keys name what they change over each +/- pair (a panel without the pair
  // prints nothing there).
  DrawGroupCaption(this, dc, L"主轴倍率", 3012, 3010, 2, CaptionSide::Above);
  DrawGroupCaption(this, dc, L"进给倍率", 3056, 3057, 2, CaptionSide::Above);
  DrawGroupCaption(this, dc, L"快速倍率", 3018, 3016, 2, CaptionSide::Above);
  // A dial's caption is drawn only while the dial is visible, because CreateKeys hides a dial that
  // has no picture. The texts are in the order of the ids: 1041 spindle, 1042 rapid, 1043 feed.
  if (id != IDD_VANTOR_V50E) {
    static const wchar_t* const kDials[3] = {L"主轴倍率", L"快速倍率", L"进给倍率"};
    for (int i = 0; i < 3; ++i)
      if (m_imageKeys[i].GetSafeHwnd() && m_imageKeys[i].IsWindowVisible())
        DrawControlCaption(this, dc, kDials[i], 1041 + i, 2, CaptionSide::Above);
  }
  DrawControlCaption(this, dc, L"电源开", 3050, 2, CaptionSide::Above);
  DrawControlCaption(this, dc, L"电源关", 3051, 2, CaptionSide::Above);
  DrawControlCaption(this, dc, L"循环停止", 3052, 2, CaptionSide::Above);
  DrawControlCaption(this, dc, L"循环启动", 3053, 2, CaptionSide::Above);
  dc->SelectObject(old);
}

// The panel's own copies of look fonts 1 to 4 for its keys and captions: the same face and size,
// asking for the Chinese character set so that the font mapper takes a face with those glyphs
// where the named face has none.
void CVantorV70BSys::MakeKeyFonts() {
  for (int i = 1; i <= 4; ++i) {
    // A copy that exists is kept, and a look font that is not ready yet is passed over without an
    // error. The next call tries that one again, so the method may run at any time and more than
    // once.
    if (m_keyFonts[i].GetSafeHandle() || !PageStyle.m_font[i].GetSafeHandle()) continue;
    LOGFONTW lf;
    if (!PageStyle.m_font[i].GetLogFont(&lf)) continue;
    lf.lfCharSet = GB2312_CHARSET;
    m_keyFonts[i].CreateFontIndirect(&lf);
  }
}

// Falls back to the original look font when there is no copy, so the result is never null. The
// keys store these pointers, so the fonts must live as long as the keys do. An index outside 1 to
// 4 goes straight to PageStyle and must be valid there.
CFont* CVantorV70BSys::KeyFont(int look) {
  if (look >= 1 && look <= 4 && m_keyFonts[look].GetSafeHandle()) return &m_keyFonts[look];
  return &PageStyle.m_font[look];
}

HBRUSH CVantorV70BSys::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CSystemBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- controller messages ------------------------------------------------------------------------

namespace {

const wchar_t* Text(LPARAM p) { return reinterpret_cast<const wchar_t*>(p); }
// Texts in the core's messages were allocated by the core and must go back through conFree, not
// through delete or free. There are two versions because one message carries an allocated text in
// each of its two parameters.
void FreeText(WPARAM p) { conFree(reinterpret_cast<void*>(p)); }
void FreeText(LPARAM p) { conFree(reinterpret_cast<void*>(p)); }
// IsWindowVisible also looks at the parent windows, so a page inside a hidden panel counts as not
// visible. Position texts are given only to pages that pass this test.
bool Visible(CWnd* page) { return page && page->GetSafeHwnd() && page->IsWindowVisible(); }

// The display mode of the position page's view; the core answers with the positions.
void TellPosDisplayMode(const CVantorPos* page) {
  // The page's view number is not the core's mode number: view 0 asks for mode 1, view 1 for mode
  // 0 and view 2 for mode 5. A view outside 0 to 2 sends nothing, so the core keeps its present
  // mode.
  static const int kDisplayMode[] = {1, 0, 5};
  if (page && page->m_nView >= 0 && page->m_nView <= 2) conSetPosDisplayMode(kDisplayMode[page->m_nView]);
}

std::wstring Format(const wchar_t* format, int value) {
  wchar_t buf[32];
  swprintf(buf, 32, format, value);
  return buf;
}

}  // namespace

LRESULT CVantorV70BSys::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // An external key is finished here and does not reach the base class. Controller notices, in
  // contrast, are handled and then still passed on. The range test relies on the notice numbers
  // lying together, so a new notice has to be numbered between the two ends to be seen.
  if (message == WM_PANEL_EXTERNAL_KEY) {
    RunExternalKey(static_cast<int>(wParam), static_cast<uint8_t>(lParam));
    return 0;
  }
  if (message >= WM_SYS_EXEC_LINE && message <= WM_SYS_BLOCK_NUMBER) OnSysNotify(message, wParam, lParam);
  return CSystemBase::WindowProc(message, wParam, lParam);
}

// Cases that carry a text own it: they must free it exactly once, also when no page takes it.
// Pages get the text before it is freed. The axis value is just wParam read as a number and means
// an axis only in the position and reference lamp notices.
void CVantorV70BSys::OnSysNotify(UINT message, WPARAM wParam, LPARAM lParam) {
  const int axis = static_cast<int>(wParam);
  switch (message) {
    case WM_SYS_EXEC_LINE: {
      const int line = static_cast<int>(wParam);
      // The line is remembered as well as shown, because a program text that arrives later
      // replaces the editor's contents and the marked line has to be set again.
      m_nRunLine = line;
      if (m_pPrgPage) m_pPrgPage->OnRunLine(line);
      if (m_pPosPage) m_pPosPage->OnRunLine(line);
      break;
    }
    case WM_SYS_ABS_POS:
      // Only visible pages are updated, so a hidden page holds old positions. The methods that
      // bring a page forward ask the core through conSetPosDisplayMode to send them again. For the
      // offset page the values go to the small position page beside it.
      if (Visible(m_pPosPage)) m_pPosPage->SetAbsoluteCoord(axis, Text(lParam));
      if (Visible(m_pOffsetPage)) m_subPosPage.SetAbsoluteCoord(axis, Text(lParam));
      if (Visible(m_pPrgPage)) m_pPrgPage->SetAbsoluteCoord(axis, Text(lParam));
      FreeText(lParam);
      break;
    case WM_SYS_REL_POS:
      if (Visible(m_pPosPage))
        m_pPosPage->SetRelativeCoord(axis, Text(lParam));
      else if (Visible(m_pOffsetPage))
        m_subPosPage.SetRelativeCoord(axis, Text(lParam));
      else if (Visible(m_pPrgPage))
        m_pPrgPage->SetRelativeCoord(axis, Text(lParam));
      FreeText(lParam);
      break;
    case WM_SYS_DIST_TO_GO:
      if (Visible(m_pPosPage)) m_pPosPage->SetDistanceToGo(axis, Text(lParam));
      FreeText(lParam);
      break;
    case WM_SYS_SPARE_TEXT:
      FreeText(lParam);
      break;
    case WM_SYS_MACH_POS:
      if (Visible(m_pPosPage)) m_pPosPage->SetMachineCoord(axis, Text(lParam));
      FreeText(lParam);
      break;
    case WM_SYS_CUT_TIME: {
      // The text is copied first, with null read as empty, so that both message texts can be freed
      // whatever the page does.
      const std::wstring time = Text(lParam) ? Text(lParam) : L"";
      if (m_pPosPage) m_pPosPage->SetCycleTime(time.c_str());
      FreeText(wParam);
      FreeText(lParam);
      break;
    }
    case WM_SYS_SPINDLE_TOOL: {
      // The same two values are written in two forms. A speed of 800 with tool 3 gives "S800" and
      // "T03" for the run information and status line, and "S0800" and "T0003" for the title. Only
      // the low byte of lParam is the tool number.
      const std::wstring s = Format(L"S%d", static_cast<int>(wParam));
      const std::wstring t = Format(L"T%02d", static_cast<int>(lParam & 0xFF));
      if (m_pRuninfoPage) m_pRuninfoPage->SetSpindleSpeed(s.c_str());
      if (m_pStatusPage) m_pStatusPage->SetSpindleText(s.c_str());
      if (m_pRuninfoPage) m_pRuninfoPage->SetToolNumber(t.c_str());
      if (m_pStatusPage) m_pStatusPage->SetToolText(t.c_str());
      if (m_pTitlePage) {
        m_pTitlePage->SetToolText(Format(L"T%04d", static_cast<int>(lParam & 0xFF)).c_str());
        m_pTitlePage->SetSpindleText(Format(L"S%04d", static_cast<int>(wParam)).c_str());
      }
      break;
    }
    case WM_SYS_REF_LAMP: {
      const uint8_t on = lParam != 0;
      SetReferenceLamp(&axis, &on);
      break;
    }
    case WM_SYS_SPINDLE_STATE: {
      const uint8_t state = static_cast<uint8_t>(wParam & 0xFF);
      // The spindle keys' LEDs show the core's spindle; a panel without power shows none (the
      // stop the core reports at power off must not light the dark panel again).
      const bool powered = conIsPowerOn();
      // State 1 lights the clockwise key, 2 the counterclockwise key and 0 the stop key. The three
      // lines together put out the two that do not apply, and a state outside these values leaves
      // all three dark.
      SetKeyLed(3009, powered && state == 1);
      SetKeyLed(3007, powered && state == 2);
      SetKeyLed(3008, powered && state == 0);
      if (g_pfnLamp.load()) ReportSpindleLamps(&state);
      if (m_pRuninfoPage) m_pRuninfoPage->SetSpindleState(&state);
      break;
    }
    case WM_SYS_ALARM: {
      // Two values share wParam: the low word is the alarm number and a high word other than zero
      // means raised. For example 0x00010064 is alarm 100 being raised, and 0x00000064 is the same
      // alarm being cleared.
      const unsigned number = static_cast<unsigned>(wParam & 0xFFFF);
      const uint8_t raised = ((wParam >> 16) & 0xFFFF) != 0;
      ShowAlarm(&number, &raised);
      break;
    }
    case WM_SYS_RUN_STATE: {
      auto pictures = [](CBitmapButton& key, UINT up, UINT down) {
        if (!key.GetSafeHwnd()) return;
        key.LoadBitmaps(up, down);
        key.RedrawWindow();
      };
      // The start and stop keys show opposite states: during a run start is lit and stop is dark.
      // When the run ends it is the other way round, except that without power both stay dark.
      if (wParam) {
        SetKeyLed(3047, true);
        SetKeyLed(3048, false);
        pictures(m_btnCycleStart, 1206, 1207);
        pictures(m_btnCycleStop, 1209, 1208);
      } else {
        if (conSysModeCmp(1) && m_pPrgPage && m_pPrgPage->m_mdiEditor.GetSafeHwnd()) m_pPrgPage->m_mdiEditor.RedrawWindow();
        pictures(m_btnCycleStart, 1204, 1205);
        const bool powered = conIsPowerOn();
        pictures(m_btnCycleStop, powered ? 1211 : 1209, powered ? 1210 : 1208);
        SetKeyLed(3047, false);
        SetKeyLed(3048, powered);
      }
      ReportCycleLamps(wParam != 0, conIsPowerOn());
      const int running = static_cast<int>(wParam);
      // The last run line is forgotten only when the run is really over. During a feed hold it is
      // kept, since the program text notice uses it to mark the held block again.
      if (!running && !conIsAutoRun() && !conIsFeedHold()) m_nRunLine = -1;
      if (m_pTitlePage) m_pTitlePage->SetRunState(running);
      m_bRunning = running != 0;
      // Nothing moves once the run has ended (program end, alarm, hold, reset, stop).
      if (!m_bRunning) {
        const float still = 0.0f;
        if (m_pPosPage) m_pPosPage->SetActualFeedRate(still);
        if (m_pRuninfoPage) m_pRuninfoPage->SetActualFeedRate(still);
      }
      ShowRunState(m_bRunning);
      break;
    }
    case WM_SYS_PROGRAM_RESET:
      // A reset without a text, or one that comes in MDI mode, leaves the editors alone. Otherwise
      // it continues as a program text notice, since wParam then points to the program's lines in
      // both. Those lines are only read here, not freed.
      if (!wParam || conSysModeCmp(1)) break;
      [[fallthrough]];
    case WM_SYS_PROGRAM_TEXT: {
      const auto* text = reinterpret_cast<const std::vector<std::wstring>*>(wParam);
      if (m_pPrgPage) m_pPrgPage->ReloadEditor(text);
      if (m_pPosPage) m_pPosPage->ReloadEditor(text);
      // The reloaded text starts at its top: the held or running block's line again.
      if (text && m_nRunLine >= 0 && (conIsAutoRun() || conIsFeedHold())) {
        if (m_pPrgPage) m_pPrgPage->OnRunLine(m_nRunLine);
        if (m_pPosPage) m_pPosPage->OnRunLine(m_nRunLine);
      }
      break;
    }
    case WM_SYS_M_CODE: {
      const int code = static_cast<int>(wParam & 0xFF);
      // Only M8 and M9 concern the coolant key; any other code leaves its LED as it was. The run
      // information page gets each code, written with two digits, so 8 appears as "M08".
      if (code == 8 || code == 9) SetKeyLed(3020, code == 8);
      if (m_pRuninfoPage) {
        m_pRuninfoPage->SetMCode(Format(L"M%02d", code).c_str());
        m_pRuninfoPage->SetCoolantState(&code);
      }
      break;
    }
    case WM_SYS_CYCLE_START:
      OnCycleStart();
      break;
    case WM_SYS_FEED_HOLD:
      if (conIsPowerOn()) conOnFeedHold();
      break;
    case WM_SYS_BUFFER_RESET:
      // The value 1 marks the end of an MDI program. The record of the block that ran is closed
      // first, then the page is told of the program's end, and only after that does it get the
      // general buffer reset, which comes with other values too.
      if (wParam == 1) m_mdiRan.Ended();
      if (m_pPrgPage && wParam == 1) m_pPrgPage->OnMdiProgramEnd();
      if (m_pPrgPage) m_pPrgPage->OnBufferReset();
      break;
    case WM_SYS_WORKCOORD_CHANGED:
      m_setPage.RefreshWorkCoords();
      if (m_pOffsetPage) m_pOffsetPage->RefreshWorkCoords();
      break;
    case WM_SYS_PART_COUNT:
      if (m_pPosPage) m_pPosPage->SetPartCount(Format(L"%d", static_cast<short>(wParam & 0xFFFF)).c_str());
      break;
    case WM_SYS_FEED_RATE:
    // The rate arrives as a whole number of thousandths: 250000 becomes 250.0. Both notices share
    // the conversion, and the message number then decides whether the set rate or the actual rate
    // is written.
    case WM_SYS_ACTUAL_FEED: {
      // The actual rate is that of the moving axes, a run's or a manual move's alike.
      const float value = static_cast<float>(static_cast<uint32_t>(wParam)) * 0.001f;
      if (message == WM_SYS_FEED_RATE) {
        if (m_pPosPage) m_pPosPage->SetFeedRate(value);
        if (m_pRuninfoPage) m_pRuninfoPage->SetFeedRate(value);
      } else {
        if (m_pPosPage) m_pPosPage->SetActualFeedRate(value);
        if (m_pRuninfoPage) m_pRuninfoPage->SetActualFeedRate(value);
      }
      break;
    }
    case WM_SYS_MODAL_CODES:
      if (m_pRuninfoPage) m_pRuninfoPage->SetModalCodes(Text(lParam));
      FreeText(lParam);
      break;
    case WM_SYS_BLOCK_NUMBER: {
      const int number = static_cast<int>(wParam);
      if (m_pTitlePage) m_pTitlePage->SetBlockNumber(number);
      // The title's form (a line without an N word has none: N00000).
      if (m_pPosPage) m_pPosPage->SetBlockNumberText(Format(L"N%05d", number < 0 ? 0 : number).c_str());
      break;
    }
    default:
      break;
  }
}

void CVantorV70BSys::OnCycleStart() {
  if (!conIsPowerOn()) return;
  // A held or running program is continued directly. Its text must not be analysed again or
  // recorded as a new start, so this test comes before the mode tests.
  if (conIsFeedHold() || conIsAutoRun()) {
    conOnCycStart();
    return;
  }
  // A program the core refuses is not started: the core shows the alarm.
  if (conSysModeCmp(2)) {
    std::wstring text, name;
    if (m_pPrgPage) {
      m_pPrgPage->GetProgramText(text);
      m_pPrgPage->GetProgramName(name);
    }
    // The kind tells the core what is being analysed: 0 for the stored program of AUTO mode and 1
    // for the MDI text, which goes under the fixed name O0000. In a mode that is neither, nothing
    // is analysed and the start is passed straight to the core.
    const int kind = 0;
    if (!conSysAnalysis(&kind, name.c_str(), text.c_str())) return;
    // The title names the program that runs.
    if (m_pTitlePage && name.size() > 1) m_pTitlePage->SetProgramNumber(_wtoi(name.c_str() + 1));
  } else if (conSysModeCmp(1)) {
    std::wstring text;
    if (m_pPrgPage) m_pPrgPage->GetMdiText(text);
    // A block held back by an alarm already standing has not gone to a run.
    if (conGetAlarmInfo(nullptr, 0) == 0) m_mdiRan.Started(text);
    const int kind = 1;
    if (!conSysAnalysis(&kind, L"O0000", text.c_str())) return;
    const int mdi = 0;
    if (m_pTitlePage) m_pTitlePage->SetProgramNumber(mdi);
  }
  conOnCycStart();
}

// ---- operator panel -----------------------------------------------------------------------------

namespace {

// Keys of the operator panel and their look: id, key colour index, has an LED.
struct KeySpec {
  int id;
  int color;
  bool led;
};
// One table serves the panel templates: CreateKeys skips an id that the template lacks. The second
// number is an index into m_keyColors. Adding a key here gives it its look only; what it does has
// to be added in OnCommand or PreTranslateMessage.
const KeySpec kOperatorKeys[] = {
    {3031, 0, true},  {3032, 0, true},  {3033, 0, true},  {3034, 0, true},  {3036, 0, true},  {3058, 0, true},
    {3013, 0, true},  {3015, 0, true},  {3055, 0, false}, {3021, 0, false}, {3039, 3, true},  {3038, 3, true},
    {3054, 3, true},  {3040, 3, true},  {3041, 3, true},  {3042, 3, true},  {3026, 3, true},  {3020, 3, true},
    {3019, 3, false}, {3006, 4, false}, {3043, 2, true},  {3044, 2, true},  {3045, 2, true},  {3046, 2, true},
    {3012, 2, false}, {3010, 2, false}, {3056, 2, false}, {3057, 2, false}, {3018, 2, false}, {3016, 2, false},
    {3009, 1, true},  {3008, 1, true},  {3007, 1, true},  {3025, 1, false}, {3027, 1, false}, {3022, 1, false},
    {3030, 1, false}, {3023, 1, false}, {3029, 1, false}, {3024, 1, false}, {3028, 1, false}, {3047, 4, true},
    {3048, 4, true},
};
const int kModeKeyIds[] = {3031, 3032, 3033, 3034, 3036, 3058, 3013};
// The position in this list is the index OnStepKey takes, so the order must match the function and
// override tables there: 3043 is index 0 and 3046 is index 3.
const int kStepKeyIds[] = {3043, 3044, 3045, 3046};
// Keys whose LEDs power off puts out; skip (3038), coolant (3020), rapid (3026) and step mode
// (3013) keep theirs.
const int kPowerOffLeds[] = {3009, 3007, 3008, 3036, 3032, 3033, 3058, 3034, 3031, 3039,
                             3042, 3041, 3040, 3054, 3043, 3044, 3045, 3046, 3047, 3048};

}  // namespace

// One row of settings for a mode key, which lets SelectMode handle the modes with the same steps.
// The rows are written as plain value lists in the On...Mode methods, so a member added or moved
// here changes the meaning of those lists and each must be adapted.
struct CVantorV70BSys::ModeKey {
  int mode;
  int keyId;
  const wchar_t* text;
  uint8_t lamp;
  int page;        // PageIndex to show, or -1
  int selectCell;  // status-line cell to select, or -1
  bool refusedWhenSame;
  bool refusedByPopup;
  bool titleFirst;
  bool jogLedOff;  // also puts out the spindle-jog key's LED
};

// Derives a key's look from its id alone, without touching a window. For example 2011 takes fonts
// 2 and 3 and style 3 for its two letters, while 2037 has the same fonts and style but colour 1. A
// negative style tells CreateKeys to leave the layout as it is.
MdiKeyLook MdiKeyLookOf(int id) {
  MdiKeyLook l;
  if (id >= 2001 && id <= 2007) {  // soft keys; the page keys at the ends carry arrows
    l.fontA = l.fontB = 1;
    l.arrow = id == 2001 ? 3 : id == 2007 ? 2 : 0;
  } else if (id >= 2008 && id <= 2027) {  // address keys; the second letter in the lower right
    l.fontA = id == 2027 ? 3 : 2;
    l.fontB = 3;
    const bool two = id == 2011 || id == 2012 || (id >= 2017 && id <= 2021) || (id >= 2023 && id <= 2026);
    if (two) l.style = 3;
  } else if (id >= 2028 && id <= 2039) {  // digits and signs
    l.fontA = 2;
    l.fontB = 3;
    l.color = 1;
    if (id == 2037 || id == 2039) l.style = 3;
  } else if (id >= 2040 && id <= 2048) {  // page and edit keys: Chinese name above, English below
    l.fontA = l.fontB = 4;
    l.color = 1;
    l.style = 0;
  } else if (id >= 2049 && id <= 2052) {
    l.fontA = 3;
    l.fontB = 4;
    l.style = 0;
  } else {  // cursor and page-scroll keys
    l.fontA = l.fontB = 4;
    l.color = 1;
  }
  return l;
}

// Attaches key objects to controls the dialog template already holds. Ids missing from the
// template and ids already in the maps are skipped, so a second call adds nothing twice. The maps
// own the key objects, and a key whose subclassing fails is dropped at once.
void CVantorV70BSys::CreateKeys() {
  // The captions are Chinese: asking for the Chinese character set lets the font mapper take a
  // face with those glyphs where Arial has none.
  if (!m_keyFont.GetSafeHandle())
    m_keyFont.CreateFontW(15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Arial");
  for (const KeySpec& k : kOperatorKeys) {
    HWND item = ::GetDlgItem(m_hWnd, k.id);
    if (!item || m_keys.count(k.id)) continue;
    auto key = std::make_unique<CCustomButton>();
    if (!key->SubclassDlgItem(static_cast<UINT>(k.id), this)) continue;
    CString caption;
    key->GetWindowText(caption);
    key->SetCaption(caption);
    key->m_bLed = k.led;
    key->m_crFace = m_keyColors[k.color];
    key->m_crText = RGB(0x20, 0x20, 0x20);
    key->m_pFont = m_keyFont.GetSafeHandle() ? &m_keyFont : &PageStyle.m_font[4];
    m_keys[k.id] = std::move(key);
  }
  // The pictures are looked up through m_keys, so this has to follow the loop that fills it. The
  // key fonts come next because the loop below stores pointers to them.
  LoadKeyPictures();
  MakeKeyFonts();
  // The MDI keys have two id ranges, 2001 to 2052 and 3000 to 3005. The step jumps from 2052
  // straight to 3000, which avoids the operator keys and the unused numbers between.
  for (int id = 2001; id <= 3005; id = id == 2052 ? 3000 : id + 1) {
    if (!::GetDlgItem(m_hWnd, id) || m_mdiKeys.count(id)) continue;
    auto key = std::make_unique<CButtonEx>();
    if (!key->SubclassDlgItem(static_cast<UINT>(id), this)) continue;
    const MdiKeyLook look = MdiKeyLookOf(id);
    // Each caption in its own area of the key: both areas start as the client rectangle, the
    // layout style then splits them.
    key->SetSingleCaption();
    if (look.style >= 0) key->SetCaptionLayout(look.style);
    key->m_pFontA = KeyFont(look.fontA);
    key->m_pFontB = KeyFont(look.fontB);
    // A soft key lower than its caption font (the V70B's row under the screen) takes the
    // smaller look font, so that "F1" to "F5" are not cut at the key's bottom.
    if (id >= 2001 && id <= 2007) {
      // The font's height is compared with the key's height less 4. On a key 18 high the limit is
      // 14, so a font of 16 is replaced by look font 3 and one of 14 stays. The absolute value is
      // needed because a font height may be stored as a negative number.
      RECT client = {0, 0, 0, 0};
      key->GetClientRect(&client);
      LOGFONTW lf = {};
      if (key->m_pFontA && key->m_pFontA->GetSafeHandle() && key->m_pFontA->GetLogFont(&lf) &&
          std::abs(lf.lfHeight) > client.bottom - 4)
        key->m_pFontA = key->m_pFontB = KeyFont(3);
    }
    key->m_crFace = key->m_crIconBk = m_keyColors[look.color];
    key->m_nCornerW = key->m_nCornerH = 0;
    key->m_bEdges = TRUE;
    key->m_bArrow = look.arrow != 0;
    key->m_nArrowDir = look.arrow;
    m_mdiKeys[id] = std::move(key);
  }
  // The override dials (spindle, rapid, feed), on the strip beside the power keys; without its
  // picture a dial stays hidden.
  for (int i = 0; i < 3; ++i) {
    CCtrlStaticKey& dial = m_imageKeys[i];
    const int id = 1041 + i;
    if (dial.GetSafeHwnd() || !::GetDlgItem(m_hWnd, id) || !dial.SubclassDlgItem(static_cast<UINT>(id), this)) continue;
    dial.m_crBackground = RGB(0x1A, 0x22, 0x21);
    dial.m_bPostClick = 0;
    // Its pictures by override value (UpdateDials shows the one in force).
    static const wchar_t* const kNames[3] = {L"rtsp", L"rtrp", L"rtfd"};
    CString path;
    // The picture for 100 percent stands for the whole set: if that file is missing the dial is
    // hidden, and PaintCaptions then leaves out its caption. UpdateDials later loads the picture
    // for the value in force.
    path.Format(L"%s\\media\\pic\\%s_100.png", m_szModuleFolder, kNames[i]);
    if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) dial.ShowWindow(SW_HIDE);
  }
  // The Y jog keys and the fourth axis keys are not on a lathe panel.
  for (int id : {3023, 3029, 3024, 3028})
    if (CWnd* key = GetDlgItem(id)) key->ShowWindow(SW_HIDE);
}

// Each operator key's picture, from the program folder's key pictures; a missing file leaves
// the key with its caption only.
void CVantorV70BSys::LoadKeyPictures() {
  // The two keys of an override pair use the same picture, for instance 3012 and 3010. Entries for
  // keys this panel lacks do no harm, because only ids found in m_keys are loaded.
  static const struct {
    int id;
    const wchar_t* name;
  } kPictures[] = {
      {3006, L"reset"}, {3031, L"edit"},   {3032, L"Auto"},   {3036, L"jog"},      {3034, L"ref"},     {3033, L"mdi"},
      {3058, L"hnd"},   {3038, L"skip"},   {3039, L"sbk"},    {3042, L"mlock"},    {3041, L"mst"},     {3040, L"dry"},
      {3043, L"f0"},    {3044, L"25p"},    {3045, L"50p"},    {3046, L"100p"},     {3054, L"opt"},     {3013, L"inc"},
      {3030, L"left"},  {3022, L"right"},  {3027, L"down"},   {3025, L"up"},       {3026, L"rapid"},   {3020, L"cool"},
      {3019, L"lub"},   {3015, L"spinc"},  {3021, L"tool"},   {3009, L"cw"},       {3007, L"ccw"},     {3008, L"stop"},
      {3012, L"rtsp"},  {3010, L"rtsp"},   {3056, L"rtfd"},   {3057, L"rtfd"},     {3018, L"rtrp"},    {3016, L"rtrp"},
      {3047, L"cycstart"}, {3048, L"cycstop"},
  };
  for (const auto& p : kPictures) {
    auto it = m_keys.find(p.id);
    if (it == m_keys.end()) continue;
    CString path;
    path.Format(L"%s\\media\\pic\\%s.bmp", m_szModuleFolder, p.name);
    it->second->m_bPictureOverCaption = TRUE;
    it->second->LoadBitmapFile(path, RGB(0xFF, 0x00, 0xFF));
  }
}

// An id without a key is ignored, so callers can pass ids that only some panels have. This changes
// the key on the screen only; lamps outside it are told through the separate Report functions.
void CVantorV70BSys::SetKeyLed(int id, bool on) {
  auto it = m_keys.find(id);
  if (it == m_keys.end() || !it->second->GetSafeHwnd()) return;
  it->second->SetLed(on ? TRUE : FALSE);
  it->second->Invalidate(TRUE);
}

bool CVantorV70BSys::GetKeyLed(int id) {
  auto it = m_keys.find(id);
  return it != m_keys.end() && it->second->m_bLedOn != 0;
}

BOOL CVantorV70BSys::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Both notification codes have the value 0, so clicks on buttons and on static controls go the
  // same way. PreTranslateMessage also builds such a command for PC keys that OnMdiKey does not
  // take.
  if (HIWORD(wParam) != BN_CLICKED && HIWORD(wParam) != STN_CLICKED) return CSystemBase::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case 3049: OnEmergencyStop(); break;
    case 3050: OnPowerOn(); break;
    case 3051: OnPowerOff(); break;
    case 2040: OnPosKey(); break;
    case 2041: OnPrgKey(); break;
    case 2042: OnOftKey(); break;
    case 2046: OnSetKey(); break;
    case 3031: OnEditMode(); break;
    case 3032: OnAutoMode(); break;
    case 3033: OnMdiMode(); break;
    case 3034: OnRefMode(); break;
    case 3036: OnJogMode(); break;
    case 3058: OnMpgMode(); break;
    case 3013: OnStepMode(); break;
    case 3043: OnStepKey(0); break;
    case 3044: OnStepKey(1); break;
    case 3045: OnStepKey(2); break;
    case 3046: OnStepKey(3); break;
    case 3009: OnSpindleCW(); break;
    case 3008: OnSpindleStop(); break;
    case 3007: OnSpindleCCW(); break;
    case 3012: OnOverride(true, true); break;
    case 3010: OnOverride(true, false); break;
    case 3056: OnOverride(false, true); break;
    case 3057: OnOverride(false, false); break;
    case 3018: OnRapidOverride(true); break;
    case 3016: OnRapidOverride(false); break;
    case 3039:
    case 3038:
    case 3054:
    case 3040:
    case 3041:
    case 3042: OnSwitchKey(LOWORD(wParam)); break;
    case 3020: OnCoolant(); break;
    case 3026: OnRapid(); break;
    case 3021: OnToolChange(); break;
    case 3055: OnProgramZero(); break;
    case 3006: OnReset(); break;
    case 3047:
    case 3053: OnCycleStart(); break;
    case 3048:
    case 3052: OnFeedHold(); break;
    default:
      // The page keys 2040, 2041, 2042 and 2046 have cases of their own above, so they do not
      // reach this call. The remaining MDI keys are tried here, and only ids that OnMdiKey does
      // not know go on to the base class.
      if (OnMdiKey(LOWORD(wParam))) break;
      return CSystemBase::OnCommand(wParam, lParam);  // 3019, 3037 and the rest: nothing
  }
  return TRUE;
}

void CVantorV70BSys::OnPowerOn() {
  if (conIsPowerOn()) return;
  if (m_btnPowerOn.GetSafeHwnd()) {
    m_btnPowerOn.LoadBitmaps(1206, 1207);
    m_btnPowerOn.RedrawWindow();
  }
  if (m_pTitlePage) m_pTitlePage->ShowWindow(SW_SHOW);
  if (m_pStatusPage) m_pStatusPage->ShowWindow(SW_SHOW);
  ClosePopup();
  const int cell = 1;
  if (m_pStatusPage) m_pStatusPage->SelectModeCell(cell);
  if (m_pPrgPage) m_pPrgPage->ReopenLastProgram();
  conSetSpindleV(60.0);
  conInitPos();
  // The core is switched on before a mode is chosen, because SelectMode returns at once while
  // conIsPowerOn is false. Called earlier, it would leave the key LEDs and the status text unset.
  conOnPowerOnControllor(1);
  if (conSysModeCmp(1))
    OnMdiMode();
  else
    // Already in JOG (power off and on again): the key and the lamps still show it.
    SelectMode(JogModeKey(), /*evenWhenSame=*/true);
  OnStep1000Key();
  UpdateDials();
  ShowPage();
  // The title line names the page shown, not the last page that wrote it.
  if (m_nPageIndex == PAGE_POS && m_pPosPage) m_pPosPage->UpdateTitle();
  InvalidateRect(&m_screenRect, FALSE);
  // Sent after ShowPage, since the core answers with positions and OnSysNotify gives those only to
  // visible pages.
  TellPosDisplayMode(m_pPosPage);
  ShowPowerOn();
}

void CVantorV70BSys::OnPowerOff() {
  if (!conIsPowerOn()) return;
  if (m_btnPowerOn.GetSafeHwnd()) {
    m_btnPowerOn.LoadBitmaps(1204, 1205);
    m_btnPowerOn.RedrawWindow();
  }
  // The running cycle is stopped while the core still has power, and only then is the power taken
  // away.
  conOnCycStop();
  conOnPowerOnControllor(0);
  if (m_pTitlePage) m_pTitlePage->ShowWindow(SW_HIDE);
  if (m_pStatusPage) m_pStatusPage->ShowWindow(SW_HIDE);
  ClosePopup();
  for (int id : kPowerOffLeds) SetKeyLed(id, false);
  ReportCycleLamps(false, false);
  // With the power gone ShowPage ends in ShowPowerOff and hides the pages. m_nPageIndex itself is
  // not changed here. The repaint is forced right after, so the screen turns black before the
  // method returns.
  ShowPage();
  InvalidateRect(&m_screenRect, FALSE);
  UpdateWindow();
}

// There is no power test here, and KeyTakesPress lets this key through as well, so the emergency
// stop works on a dark panel. The stored flag is what the toggle returns, not a flip made here.
void CVantorV70BSys::OnEmergencyStop() {
  m_bEStopDown = ToggleEmergencyStop(&m_emergencyKey, m_emergencyImages[0], m_emergencyImages[1]);
}

void CVantorV70BSys::OnPosKey() {
  if (!conIsPowerOn() || IsPopupOpen() || !m_pPosPage) return;
  // Index 0 also means the position page, so it counts as a second press. Only a second press
  // calls OnPageKeyAgain; coming from another page shows the view that was there before.
  const bool again = m_nPageIndex == PAGE_POS || m_nPageIndex == 0;
  if (again) m_pPosPage->OnPageKeyAgain();
  m_nPageIndex = PAGE_POS;
  m_pPosPage->UpdateTitle();
  m_pPosPage->UpdateSoftKeys();
  m_pPosPage->ShowView();
  ShowPage();
  // Positions reach the pages shown only: coming from another page, this one missed whatever
  // moved meanwhile (an MDI run watched on the program page), so the core sends them again.
  if (!again) TellPosDisplayMode(m_pPosPage);
}

void CVantorV70BSys::OnPrgKey() {
  if (!conIsPowerOn() || IsPopupOpen() || !m_pPrgPage) return;
  if (m_nPageIndex == PAGE_PRG) m_pPrgPage->OnPageKeyAgain();
  m_nPageIndex = PAGE_PRG;
  m_pPrgPage->UpdateTitle();
  m_pPrgPage->UpdateSoftKeys();
  m_pPrgPage->ShowView();
  ShowPage();
  // Sent last, because the positions the core returns are written only to pages that are visible
  // by then. Mode 5 is also what the position page asks for in its view 2.
  conSetPosDisplayMode(5);
}

void CVantorV70BSys::OnOftKey() {
  if (!conIsPowerOn() || IsPopupOpen() || !m_pOffsetPage) return;
  if (m_nPageIndex == PAGE_OFFSET) m_pOffsetPage->OnPageKeyAgain();
  m_nPageIndex = PAGE_OFFSET;
  m_pOffsetPage->UpdateTitle();
  m_pOffsetPage->UpdateSoftKeys();
  m_pOffsetPage->ShowView();
  ShowPage();
  conSetPosDisplayMode(5);
}

void CVantorV70BSys::OnSetKey() {
  // The setting page types into the panel's input line: a panel without one never shows it.
  if (!conIsPowerOn() || IsPopupOpen() || !m_inputLine.GetSafeHwnd()) return;
  // The first press shows the page with the view it had; only a further press while it is already
  // chosen moves to the next view.
  if (m_nPageIndex == PAGE_SET) m_setPage.NextView();
  m_nPageIndex = PAGE_SET;
  m_setPage.ShowPage();
  ShowPage();
}

void CVantorV70BSys::TellPageModeChanged() {
  switch (m_nPageIndex) {
    case 0:
    case PAGE_POS:
      if (m_pPosPage) m_pPosPage->OnModeChanged();
      break;
    case PAGE_PRG:
      if (m_pPrgPage) m_pPrgPage->OnModeChanged();
      break;
    case PAGE_OFFSET:
      if (m_pOffsetPage) m_pOffsetPage->OnModeChanged();
      break;
    default:
      // The parameter and setting pages keep no mode of their own, but the run information
      // beside them names the rate of the new mode.
      if (m_pPosPage) m_pPosPage->ShowFeedLabelOfMode();
      break;
  }
}

// The common path of the mode keys. Pressing JOG in MDI mode, for example, passes the refusals,
// sets the position page, selects mode 6 in the core, writes the status text, lights 3036 and puts
// out the other mode keys, shows the page and reports the lamp. A refused call returns before
// anything has changed. OnPowerOn uses evenWhenSame to repeat these steps when the core is already
// in the mode.
void CVantorV70BSys::SelectMode(const ModeKey& k, bool evenWhenSame) {
  if (!conIsPowerOn()) return;
  if (k.refusedWhenSame && !evenWhenSame && conSysModeCmp(k.mode)) return;
  if (k.refusedByPopup && IsPopupOpen()) return;
  // The index changes before the core and the page are told of the mode, so TellPageModeChanged
  // speaks to the page about to be shown and not to the one being left. A page of -1 keeps the
  // present page.
  if (k.page >= 0) m_nPageIndex = k.page;
  conSysModeSelect(k.mode);
  TellPageModeChanged();
  if (k.mode == 0 || k.mode == 1) conSetPosDisplayMode(5);
  const CString text(k.text);
  const int cell0 = 0;
  if (k.titleFirst) {
    if (m_pTitlePage) m_pTitlePage->SetMode(k.mode);
    if (m_pStatusPage) m_pStatusPage->SetCellText(text, cell0);
  } else {
    if (m_pStatusPage) m_pStatusPage->SetCellText(text, cell0);
    if (m_pTitlePage) m_pTitlePage->SetMode(k.mode);
  }
  if (k.selectCell >= 0 && m_pStatusPage) m_pStatusPage->SelectModeCell(k.selectCell);
  // The LEDs of the whole group are rewritten, which leaves the pressed key as the only one lit
  // without having to know the previous mode. Keys in m_otherModeKeys belong to the same group but
  // are only ever put out here.
  for (int id : kModeKeyIds) SetKeyLed(id, id == k.keyId);
  for (int id : m_otherModeKeys) SetKeyLed(id, false);
  if (k.jogLedOff) SetKeyLed(m_nSpindleJogKeyId, false);
  if (k.page >= 0) ShowPage();
  // Positions reach the pages shown only: the position page missed whatever moved under the
  // program page (an AUTO run stopped, reset and followed by JOG), so the core sends them again.
  if (k.page == PAGE_POS) TellPosDisplayMode(m_pPosPage);
  if (k.mode == 2) {
    if (m_pPrgPage) m_pPrgPage->OnAutoMode();
    conSetPosDisplayMode(5);
  }
  ReportModeLampsAndEdit(&k.lamp);
}

// The first value of each row is the core's mode number: 0 edit, 1 MDI, 2 AUTO, 4 step, 5
// reference return, 6 JOG and 7 handwheel. The same numbers appear in the conSysModeCmp tests of
// this class.
void CVantorV70BSys::OnEditMode() {
  SelectMode({0, 3031, L"编辑方式", LAMP_EDIT, PAGE_PRG, 0, true, false, true, true});
}
void CVantorV70BSys::OnAutoMode() {
  SelectMode({2, 3032, L"自动方式", LAMP_AUTO, PAGE_PRG, 2, false, false, true, true});
}
// MDI and AUTO are not refused when already active, so their keys also bring the program page
// back. Edit and JOG are refused then, and pressing them again does not change the page.
void CVantorV70BSys::OnMdiMode() { SelectMode({1, 3033, L"录入方式", LAMP_MDI, PAGE_PRG, -1, false, true, false, false}); }
void CVantorV70BSys::OnRefMode() { SelectMode({5, 3034, L"机械回零", LAMP_REF, -1, -1, true, true, false, false}); }
CVantorV70BSys::ModeKey CVantorV70BSys::JogModeKey() { return {6, 3036, L"手动方式", LAMP_JOG, PAGE_POS, 1, true, true, false, true}; }
void CVantorV70BSys::OnJogMode() { SelectMode(JogModeKey()); }
void CVantorV70BSys::OnMpgMode() { SelectMode({7, 3058, L"手脉方式", LAMP_MPG, -1, -1, true, true, false, false}); }
void CVantorV70BSys::OnStepMode() { SelectMode({4, 3013, L"单步", LAMP_STEP, -1, -1, true, false, false, false}); }

void CVantorV70BSys::OnStepKey(int index) {
  // An index outside 0 to 3 would read past the tables below, so it is refused together with a
  // panel without power. The same four keys have two meanings: in mode 4 index 1 selects the x10
  // increment, and in other modes it selects the 25 percent rapid rate.
  if (!conIsPowerOn() || index < 0 || index > 3) return;
  static void(CONCALL* const kStep[])() = {conSel_X1, conSel_X10, conSel_X100, conSel_X1000};
  static void(CONCALL* const kRapid[])() = {conSel_F0, conSel_25P, conSel_50P, conSel_100P};
  (conSysModeCmp(4) ? kStep : kRapid)[index]();
  for (int i = 0; i < 4; ++i) SetKeyLed(kStepKeyIds[i], i == index);
  static const float kOverride[] = {0.1f, 0.25f, 0.5f, 1.0f};
  if (m_pPosPage) m_pPosPage->SetRapidOverride(kOverride[index]);
  ReportStepLamps(&m_stepLampCodes[index]);
  UpdateDials();
}

void CVantorV70BSys::OnSpindleCW() { RotateSpindleFromKey(SpindleKey::Clockwise); }
void CVantorV70BSys::OnSpindleStop() { RotateSpindleFromKey(SpindleKey::Stop); }
void CVantorV70BSys::OnSpindleCCW() { RotateSpindleFromKey(SpindleKey::CounterClockwise); }

void CVantorV70BSys::OnOverride(bool spindle, bool plus) {
  // The new value starts from what the core holds, in steps of 0.1. From 1.4 a plus gives about
  // 1.5 and is accepted; a further plus gives 1.6 and leaves everything unchanged. The small
  // tolerance below is needed because sums of 0.1 are not exact and may land just above 1.5 or
  // just below 0.
  double v = (spindle ? conGetSpRate() : conGetFeedRate()) + (plus ? 0.1 : -0.1);
  // Limits against the bounds themselves: never above 150 %, never below 0 %.
  if (v > 1.5 + 1e-6 || v < -1e-6) return;
  // A tiny negative remainder of repeated subtraction passes the test above and is made exactly 0
  // here, so the core does not get a negative rate.
  if (v < 0.0) v = 0.0;
  if (spindle)
    conSetSpRate(&v);
  else
    conSetFeedrate(&v);
  const float f = static_cast<float>(v);
  if (spindle) {
    if (m_pPosPage) m_pPosPage->SetSpindleOverride(f);
    if (m_pRuninfoPage) m_pRuninfoPage->SetSpindleOverride(f);
  } else {
    if (m_pPosPage) m_pPosPage->SetFeedOverride(f);
    if (m_pRuninfoPage) m_pRuninfoPage->SetFeedOverride(f);
  }
  UpdateDials();
}

void CVantorV70BSys::OnRapidOverride(bool plus) {
  const uint8_t up = plus ? 1 : 0;
  // The core decides the next step, and the rate is read back afterwards. The pages and the dial
  // therefore show the value in force, also when the core did not change it.
  conRapidRateChange(&up);
  const float r = static_cast<float>(conGetRapidRate());
  if (m_pPosPage) m_pPosPage->SetRapidOverride(r);
  if (m_pRuninfoPage) m_pRuninfoPage->SetRapidOverride(r);
  UpdateDials();
}

// Each override dial shows its override: the picture drawn for the value the core holds (the
// spindle and feed dials in steps of 10 %, the rapid dial at F0, 25, 50 or 100 %).
void CVantorV70BSys::UpdateDials() {
  const struct {
    const wchar_t* name;
    double rate;
    bool rapid;
  } dials[3] = {{L"rtsp", conGetSpRate(), false}, {L"rtrp", conGetRapidRate(), true}, {L"rtfd", conGetFeedRate(), false}};
  for (int i = 0; i < 3; ++i) {
    CCtrlStaticKey& dial = m_imageKeys[i];
    if (!dial.GetSafeHwnd()) continue;
    // Half a percent is added before the cut to a whole number, so a rate stored as 0.6999999
    // still counts as 70.
    int percent = static_cast<int>(dials[i].rate * 100.0 + 0.5);
    if (dials[i].rapid) {
      static const int kRapid[] = {0, 25, 50, 100};
      int best = 0;
      // Takes the nearest of the four pictures. A rate of 10 percent is 10 away from 0 and 15 away
      // from 25, so it shows 0. On a tie the smaller value stays, because only a strictly smaller
      // distance replaces it: 75 shows 50.
      for (int v : kRapid)
        if (std::abs(v - percent) < std::abs(best - percent)) best = v;
      percent = best;
    } else {
      // Rounds to the nearest ten in whole numbers and keeps the result within 0 to 150: 73 gives
      // 70, 75 gives 80. Pictures are looked for only at these steps.
      percent = (std::max)(0, (std::min)(150, (percent + 5) / 10 * 10));
    }
    CString path;
    path.Format(L"%s\\media\\pic\\%s_%d.png", m_szModuleFolder, dials[i].name, percent);
    // The path last shown is remembered, so an unchanged dial is not loaded and drawn again. It is
    // stored only after the file has been found, so a picture that was missing is tried again at
    // the next update.
    if (path == m_dialImages[i]) continue;
    // A missing picture leaves the dial as it was.
    if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) continue;
    m_dialImages[i] = path;
    dial.SetImageFile(path, TRUE);
  }
}

// The LED follows the state returned by the core's switch function, not the reverse of the old
// LED, so key and core cannot drift apart. Each key also has a lamp number for ReportSwitchLamp;
// an id outside the list does nothing.
void CVantorV70BSys::OnSwitchKey(int id) {
  bool on = false;
  int lamp = -1;
  switch (id) {
    case 3039: on = conSbk(); lamp = 0; break;
    case 3038: on = conSkip(); lamp = 1; break;
    case 3054: on = conM01Stop(); lamp = 3; break;
    case 3040: on = conDry(); lamp = 5; break;
    case 3041: on = conMstLock(); lamp = 8; break;
    case 3042: on = conZal(); lamp = 10; break;
    default: return;
  }
  SetKeyLed(id, on);
  ReportSwitchLamp(lamp);
}

void CVantorV70BSys::OnCoolant() {
  const bool on = conWater();
  SetKeyLed(3020, on);
  if (g_pfnCoolant) g_pfnCoolant(on ? 1 : 0);
  ReportSwitchLamp(6);
}

void CVantorV70BSys::OnRapid() {
  // The key is ignored without power or while the lathe is locked, and its LED then stays as it
  // was.
  if (!conIsPowerOn() || conIsLatheLock()) return;
  SetKeyLed(3026, conIn_EnableRapid());
  ReportSwitchLamp(12);
}

void CVantorV70BSys::OnToolChange() { conOnChangeTool(); }

void CVantorV70BSys::OnProgramZero() {
  // The value -1 stands for all axes in place of a single axis number.
  const int all = -1;
  conReturn2ProgRef(&all);
}

void CVantorV70BSys::OnReset() {
  // The MDI text is taken before the reset, because the reset may lead to notices that change what
  // the page shows. DropRanMdiBlock afterwards judges the text that stood there when the key was
  // pressed.
  std::wstring text;
  if (m_pPrgPage) m_pPrgPage->GetMdiText(text);
  const int kind = 1;
  conSysAnalysis(&kind, L"O0000", text.c_str());
  conOnReset();
  DropRanMdiBlock(text);
}

void CVantorV70BSys::DropRanMdiBlock(const std::wstring& shown) {
  // The block on the page is ended only if m_mdiRan accepts the shown text. When it does not, the
  // page is left alone.
  if (m_mdiRan.TakeOnReset(shown) && m_pPrgPage) m_pPrgPage->OnMdiProgramEnd();
}

void CVantorV70BSys::OnFeedHold() {
  if (conIsPowerOn()) conOnFeedHold();
}

// ---- MDI keyboard and the PC keyboard ---------------------------------------------------------------

#ifdef LATHE_PANEL_TEST
int g_panelClockForTest = -1;
#endif

namespace {

// Multi-letter keys: id and the letters offered in turn.
struct LetterKey {
  int id;
  std::vector<wchar_t> letters;
};
// The first letter is what a single press types, and each further press within a second replaces
// it by the next. Key 2026 thus gives #, then *, then /, then # again. The decimal point is the
// second choice of 2039.
const LetterKey kLetterKeys[] = {
    {2011, {L'P', L'Q'}}, {2012, {L'R', L'V'}}, {2017, {L'F', L'E'}}, {2018, {L'I', L'A'}},
    {2019, {L'J', L'B'}}, {2020, {L'K', L'C'}}, {2021, {L'L', L'D'}}, {2023, {L'M', L'['}},
    {2024, {L'S', L']'}}, {2025, {L'T', L'='}}, {2026, {L'#', L'*', L'/'}}, {2037, {L'+', L'-', L' '}},
    {2039, {L'<', static_cast<wchar_t>(kDecimalPoint), L'>'}},
};
// Single-character keys.
const std::pair<int, wchar_t> kCharKeys[] = {
    {2008, L'O'}, {2009, L'N'}, {2010, L'G'}, {2013, L'X'}, {2014, L'U'}, {2015, L'Z'}, {2016, L'W'},
    {2022, L'H'}, {2027, L';'}, {2028, L'7'}, {2029, L'8'}, {2030, L'9'}, {2031, L'4'}, {2032, L'5'},
    {2033, L'6'}, {2034, L'1'}, {2035, L'2'}, {2036, L'3'}, {2038, L'0'},
};

// The test for zero is needed because wcschr also finds the zero that ends a string; without it a
// null character would count as part of any set.
bool In(wchar_t ch, const wchar_t* set) { return ch && wcschr(set, ch) != nullptr; }

}  // namespace

// What a PC key does: a character typed, or the command of an MDI key. The decimal point is one
// code everywhere (kDecimalPoint): the keypad's decimal point and the '.' key type it, so it
// never reads as DEL (46) in the input line. A PC key types its own character (the shared PC key
// table), never a multi-tap step of the panel's letter keys.
bool PcKeyAction(UINT vk, bool shift, wchar_t* ch, int* key) {
  *ch = 0;
  *key = 0;
  // One of the two outputs is set: a key id for editing and cursor keys, or a character for the
  // rest. Enter and Insert both act as INSERT. False means the PC key has no function here, and
  // both outputs are then zero.
  if (vk == VK_BACK) *key = 2050;
  else if (vk == VK_RETURN || vk == VK_INSERT) *key = 2047;
  else if (vk == VK_DELETE) *key = 2048;
  else if (vk == VK_PRIOR) *key = 3000;
  else if (vk == VK_NEXT) *key = 3001;
  else if (vk == VK_LEFT) *key = 3004;
  else if (vk == VK_UP) *key = 3003;
  else if (vk == VK_RIGHT) *key = 3005;
  else if (vk == VK_DOWN) *key = 3002;
  else if (vk == VK_OEM_1 && !shift) *key = 2027;
  else {
    const wchar_t c = pckeys::TypedChar(vk, shift);
    if (c == L'.') *ch = static_cast<wchar_t>(kDecimalPoint);
    else if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c && wcschr(L"+-/#*[]=<>", c))) *ch = c;
    else return false;
  }
  return true;
}

int CVantorV70BSys::Clock() {
#ifdef LATHE_PANEL_TEST
  if (g_panelClockForTest >= 0) return g_panelClockForTest;
#endif
  // The time in milliseconds. The multiplication is done in floating point, so large tick counts
  // do not overflow before the division.
  return static_cast<int>(clock() * 1000.0 / CLOCKS_PER_SEC);
}

void CVantorV70BSys::InputChar(wchar_t ch) {
  if (!conIsPowerOn()) return;  // a black screen takes no text
  if (IsPopupOpen()) {
    RouteChar(ch);
    return;
  }
  switch (m_nPageIndex) {
    case PAGE_POS:
      if (m_pPosPage) m_pPosPage->InputChar(ch);
      break;
    case PAGE_PRG:
      if (!m_pPrgPage) break;
      // Each page has its own set of accepted characters, and others are dropped silently. The
      // program page receives a semicolon as 13, the Enter code, and the parameter page takes only
      // digits and the decimal point.
      if ((ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || In(ch, L"#.-/[]=*+ <>") || ch == kDecimalPoint)
        m_pPrgPage->InputChar(ch);
      else if (ch == L';')
        m_pPrgPage->InputChar(13);
      break;
    case PAGE_OFFSET:
      if (m_pOffsetPage && ((ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z') || In(ch, L".-+<> ") ||
                            ch == kDecimalPoint))
        m_pOffsetPage->InputChar(ch);
      break;
    case PAGE_PAR:
      if (m_inputLine.GetSafeHwnd() && ((ch >= L'0' && ch <= L'9') || ch == kDecimalPoint))
        m_inputLine.InputChar(InputLineCode(ch));
      break;
    case PAGE_SET:
      if (m_inputLine.GetSafeHwnd()) m_inputLine.InputChar(InputLineCode(ch));
      break;
    default:
      break;
  }
  // A typed character ends the CHG state, which otherwise blocks the INSERT key. The early returns
  // for a dark screen and an open popup do not reach this line.
  m_bChgState = 0;
}

// The input line reads a point as 46 in its numeric mode and as 190 in its alpha mode, where 46
// deletes: the panel's decimal point becomes whichever the line takes as a point.
UINT CVantorV70BSys::InputLineCode(wchar_t ch) const {
  if (ch != kDecimalPoint) return ch;
  return m_inputLine.m_bAlphaMode ? 190u : 46u;
}

// Only the program, offset and setting pages, or an open popup, can exchange their last character.
// Elsewhere the flag comes back false, and TypeLetterKey uses it when the letters start over.
void CVantorV70BSys::ReplaceLast(wchar_t ch, bool* replaced) {
  *replaced = true;
  if (IsPopupOpen()) ReplacePopupChar(ch);
  else if (m_nPageIndex == PAGE_PRG && m_pPrgPage) m_pPrgPage->ReplaceLastChar(ch);
  else if (m_nPageIndex == PAGE_OFFSET && m_pOffsetPage) m_pOffsetPage->ReplaceLastChar(ch);
  else if (m_nPageIndex == PAGE_SET) m_setPage.ReplaceLastChar(ch);
  else *replaced = false;
}

void CVantorV70BSys::TypeLetterKey(const std::vector<wchar_t>& letters) {
  if (!conIsPowerOn()) return;
  const int n = static_cast<int>(letters.size());
  const int now = Clock();
  // With the letters P and Q the first press types P and sets the index to 1. A second press
  // within 1000 ms replaces it by Q, a third by P again. The time counts from the latest press, so
  // a steady run may last longer than a second. An index of 0 means no run is open.
  const bool repeat = m_nLetterIndex != 0 && now - m_lastLetterTick < 1000;
  if (!repeat || n == 0) {
    m_nLetterIndex = 1;
    if (n) InputChar(letters[0]);
  } else if (m_nLetterIndex < n) {
    bool replaced = false;
    ReplaceLast(letters[static_cast<size_t>(m_nLetterIndex)], &replaced);
    ++m_nLetterIndex;
  } else {
    // After the last letter the run starts over. If the page could not replace the character the
    // index stays 0, so the next press types a new letter instead of trying another exchange.
    m_nLetterIndex = 0;
    bool replaced = false;
    ReplaceLast(letters[0], &replaced);
    if (replaced) m_nLetterIndex = 1;
  }
  m_lastLetterTick = Clock();
}

// Returns true when the id belongs to the MDI keyboard, even if the key has no effect on the
// current page, and false when the caller should look elsewhere.
bool CVantorV70BSys::OnMdiKey(int id) {
  // Without power the screen is black: the MDI keys, from the mouse, the PC keyboard or the
  // hardware panel, neither type nor edit nor delete.
  const bool mdiKey = (id >= 2001 && id <= 2052) || (id >= 3000 && id <= 3005);
  // The key counts as handled, so OnCommand does not pass it on to the base class.
  if (mdiKey && !conIsPowerOn()) return true;
  for (const auto& k : kCharKeys)
    if (k.first == id) return InputChar(k.second), true;
  for (const LetterKey& k : kLetterKeys)
    if (k.id == id) return TypeLetterKey(k.letters), true;
  const bool popup = IsPopupOpen();
  const int page = m_nPageIndex;
  switch (id) {
    case 2001:
    case 2002:
    case 2003:
    case 2004:
    case 2005:
    case 2006:
    case 2007: {
      static void (CVantorPos::*const kPos[])() = {&CVantorPos::OnSoftKeyPrev, &CVantorPos::OnSoftKeyF1,
                                                   &CVantorPos::OnSoftKeyF2,   &CVantorPos::OnSoftKeyF3,
                                                   &CVantorPos::OnSoftKeyF4,   &CVantorPos::OnSoftKeyF5,
                                                   &CVantorPos::OnSoftKeyNext};
      static void (CVantorPrg::*const kPrg[])() = {&CVantorPrg::OnSoftKeyPrev, &CVantorPrg::OnSoftKeyF1,
                                                   &CVantorPrg::OnSoftKeyF2,   &CVantorPrg::OnSoftKeyF3,
                                                   &CVantorPrg::OnSoftKeyF4,   &CVantorPrg::OnSoftKeyF5, nullptr};
      static void (CVantorOffset::*const kOft[])() = {&CVantorOffset::OnSoftKeyPrev, &CVantorOffset::OnSoftKeyF1,
                                                      &CVantorOffset::OnSoftKeyF2,   &CVantorOffset::OnSoftKeyF3,
                                                      &CVantorOffset::OnSoftKeyF4,   &CVantorOffset::OnSoftKeyF5,
                                                      &CVantorOffset::OnSoftKeyNext};
      // The tables follow the id order from the previous key over F1 to F5 to the next key: 2003
      // gives index 2, which is F2. The program page has no next function, so its last entry is
      // null and has to be tested before the call.
      const size_t i = static_cast<size_t>(id - 2001);
      if (page == PAGE_POS && m_pPosPage) (m_pPosPage->*kPos[i])();
      else if (page == PAGE_PRG && m_pPrgPage && kPrg[i]) (m_pPrgPage->*kPrg[i])();
      else if (page == PAGE_OFFSET && m_pOffsetPage) (m_pOffsetPage->*kOft[i])();
      return true;
    }
    case 2047:  // INSERT
      // INSERT works only while the CHG state is off; key 2049 switches that state and typing a
      // character clears it.
      if (m_bChgState == 0 && page == PAGE_PRG && m_pPrgPage) m_pPrgPage->OnInsertKey();
      return true;
    case 2048:  // DEL
      if (page == PAGE_PRG && m_pPrgPage) m_pPrgPage->InputChar(46);
      else if (page == PAGE_OFFSET && m_pOffsetPage) m_pOffsetPage->InputChar(46);
      else if (page == PAGE_SET) m_setPage.ClearWorkCoord();
      return true;
    case 2049:  // CHG
      if (popup) {
        if (page == PAGE_PRG || page == PAGE_OFFSET || page == PAGE_POS) ClosePopup();
      } else {
        m_bChgState = 1 - m_bChgState;
      }
      return true;
    case 2050:  // CAN
      // Without a popup the program and offset pages get 8, the backspace code, the position page
      // gets 3 for the same key, and the setting page has its input line shortened directly. With
      // a popup the key either edits its text or, if the page takes no popup input, closes it.
      if (page == PAGE_PRG && m_pPrgPage) {
        if (!popup) m_pPrgPage->InputChar(8);
        else if (m_pPrgPage->AcceptsPopupInput()) RouteChar(8);
        else ClosePopup();
      } else if (page == PAGE_OFFSET && m_pOffsetPage) {
        if (!popup) m_pOffsetPage->InputChar(8);
        else if (m_pOffsetPage->AcceptsPopupInput()) RouteChar(8);
        else ClosePopup();
      } else if (page == PAGE_POS && m_pPosPage) {
        if (!popup) m_pPosPage->InputChar(3);
        else if (m_pPosPage->AcceptsPopupInput()) RouteChar(8);
        else ClosePopup();
      } else if (page == PAGE_SET && !popup && m_inputLine.GetSafeHwnd()) {
        m_inputLine.Backspace();
      }
      return true;
    case 2051:  // IN
      if (page == PAGE_OFFSET && m_pOffsetPage) m_pOffsetPage->OnInputKey();
      else if (page == PAGE_PRG && m_pPrgPage) m_pPrgPage->OnInputKey();
      else if (page == PAGE_POS && m_pPosPage) m_pPosPage->OnInputKey();
      else if (page == PAGE_SET) m_setPage.MeasureWorkCoord();
      return true;
    case 3002:
    case 3003:
      if (popup) {
        if (page == PAGE_PRG && m_pPrgPage) (id == 3002 ? m_pPrgPage->OnCursorDown() : m_pPrgPage->OnCursorUp());
        else if (page == PAGE_POS && m_pPosPage) (id == 3002 ? m_pPosPage->OnCursorDown() : m_pPosPage->OnCursorUp());
      } else if (page == PAGE_PRG && m_pPrgPage) {
        id == 3002 ? m_pPrgPage->OnCursorDown() : m_pPrgPage->OnCursorUp();
      } else if (page == PAGE_OFFSET && m_pOffsetPage) {
        id == 3002 ? m_pOffsetPage->OnCursorDown() : m_pOffsetPage->OnCursorUp();
      } else if (page == PAGE_PAR) {
        id == 3002 ? m_parPage.OnCursorDown() : m_parPage.OnCursorUp();
      } else if (page == PAGE_SET) {
        id == 3002 ? m_setPage.OnCursorDown() : m_setPage.OnCursorUp();
      }
      return true;
    case 3004:
    case 3005:
      // 37 and 39 are the Windows codes of the left and right arrow keys, which the popup receives
      // as characters.
      if (popup) RouteChar(id == 3004 ? 37 : 39);
      else if (page == PAGE_PRG && m_pPrgPage) id == 3004 ? m_pPrgPage->OnCursorLeft() : m_pPrgPage->OnCursorRight();
      else if (page == PAGE_OFFSET && m_pOffsetPage)
        id == 3004 ? m_pOffsetPage->OnCursorLeft() : m_pOffsetPage->OnCursorRight();
      else if (page == PAGE_PAR) id == 3004 ? m_parPage.OnCursorLeft() : m_parPage.OnCursorRight();
      else if (page == PAGE_SET) id == 3004 ? m_setPage.OnCursorLeft() : m_setPage.OnCursorRight();
      return true;
    case 3000:
    case 3001:
      if (popup) return true;
      if (page == PAGE_PRG && m_pPrgPage) id == 3000 ? m_pPrgPage->OnPageUp() : m_pPrgPage->OnPageDown();
      else if (page == PAGE_OFFSET && m_pOffsetPage) id == 3000 ? m_pOffsetPage->OnPageUp() : m_pOffsetPage->OnPageDown();
      else if (page == PAGE_SET) id == 3000 ? m_setPage.PageUp() : m_setPage.PageDown();
      return true;
    case 2043:
    case 2044:
    case 2045:
    case 2052:
      return true;  // PAR, DGN, ALM, OUT: nothing on this panel
    default:
      return false;
  }
}

// The press is noted only when it is accepted, so keys pressed on a dark panel do not disturb the
// multi-tap state.
bool CVantorV70BSys::KeyTakesPress(int id) {
  // Without power only the power and emergency-stop keys act.
  if (id != 3049 && id != 3050 && id != 3051 && !conIsPowerOn()) return false;
  NoteKeyPress(id);
  return true;
}

void CVantorV70BSys::NoteKeyPress(int id) {
  // Pressing a different key ends the multi-tap run. After P on 2011, a press on 2012 within the
  // same second types a new R instead of replacing the P. The same key again leaves the run open.
  if (m_nLastLetterKey != 0 && m_nLastLetterKey != id) m_nLetterIndex = 0;
  m_nLastLetterKey = id;
}

BOOL CVantorV70BSys::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    wchar_t ch = 0;
    int key = 0;
    if (PcKeyAction(static_cast<UINT>(pMsg->wParam), ::GetKeyState(VK_SHIFT) < 0, &ch, &key)) {
      m_nLetterIndex = 0;  // a PC key ends any multi-tap run of the letter keys
      if (ch) InputChar(ch);
      // The editing and cursor keys are offered to OnMdiKey first. One it does not know is sent
      // through OnCommand as if its button had been clicked.
      if (key && !OnMdiKey(key)) OnCommand(MAKEWPARAM(key, BN_CLICKED), 0);
    }
    return TRUE;
  }
  wchar_t cls[256] = {};
  ::GetClassNameW(pMsg->hwnd, cls, 255);
  const int id = ::GetDlgCtrlID(pMsg->hwnd);
  if (pMsg->message == WM_LBUTTONDOWN) {
    // Only presses on windows of the Button class go through KeyTakesPress. A press on the
    // background or on a static dial does not count as another key, so it leaves a multi-tap run
    // open.
    if (_wcsicmp(cls, L"Button") == 0) {
      if (!KeyTakesPress(id)) return TRUE;
    }
    if (!conGetController()) return FALSE;
    // These keys act while they are held, so they are served on the press instead of on the click
    // in OnCommand. The first argument is the axis (0 X, 1 Y, 2 Z) and the second the direction.
    switch (id) {
      case 3025: conOnTravelAxis(0, 0); break;
      case 3027: conOnTravelAxis(0, 1); break;
      case 3023: conOnTravelAxis(1, 0); break;
      case 3029: conOnTravelAxis(1, 1); break;
      case 3022: conOnTravelAxis(2, 0); break;
      case 3030: conOnTravelAxis(2, 1); break;
      case 3015: conOnRotateMainSpindle(1); break;
      default: break;
    }
    return TRUE;
  }
  if (pMsg->message == WM_LBUTTONUP) {
    if (!conGetController()) return FALSE;
    // Released anywhere: the travel stops.
    conStopTravelAxis(1);
    if (id == 3015) conOnRotateMainSpindle(0);
    return TRUE;
  }
  return TRUE;
}

#ifdef LATHE_PANEL_TEST
// Writes the panel's state as lines of name and value, then one block for each page. A page
// without a window is still listed, with a null handle and visible=0, but its own description is
// left out.
void CVantorV70BSys::DescribeForTest(std::wstring& out) {
  wchar_t buf[64];
  out += L"page=" + std::to_wstring(m_nPageIndex) + L"\n";
  out += L"popup=" + std::to_wstring(IsPopupOpen() ? 1 : 0) + L"\n";
  out += L"font=" + std::to_wstring(static_cast<int>(m_nFontSource)) + L"\n";
  out += L"lcdfont=" + std::to_wstring(m_lcdFont.GetSafeHandle() ? 1 : 0) + L"\n";
  out += L"panelid=" + std::to_wstring(GetPanelId()) + L"\n";
  out += L"hostlayout=" + std::to_wstring(g_bHostLayout) + L"\n";
  out += L"estop=" + std::to_wstring(m_bEStopDown ? 1 : 0) + L"\n";
  out += L"chg=" + std::to_wstring(m_bChgState) + L"\n";
  out += std::wstring(L"input=") + (m_inputLine.GetSafeHwnd() ? m_inputLine.m_strText.GetString() : L"") + L"\n";
  out += L"leds=";
  for (const auto& k : m_keys)
    if (k.second->m_bLedOn) out += std::to_wstring(k.first) + L" ";
  out += L"\n";
  out += L"window=" + std::to_wstring(g_nWindowWidth) + L"x" + std::to_wstring(g_nWindowHeight) + L"\n";
  out += L"layout=";
  for (int i = 0; i < CPageLayout::kCount; ++i) out += (i ? L"," : L"") + std::to_wstring(PageLayout[static_cast<size_t>(i)]);
  out += L"\n";
  struct Entry {
    const wchar_t* name;
    CVantorPageBase* page;
  } pages[] = {{L"pos", m_pPosPage},       {L"prg", m_pPrgPage},     {L"offset", m_pOffsetPage},
               {L"par", &m_parPage},       {L"set", &m_setPage},     {L"runinfo", m_pRuninfoPage},
               {L"title", m_pTitlePage},   {L"status", m_pStatusPage}, {L"subpos", &m_subPosPage}};
  for (const Entry& e : pages) {
    HWND h = e.page ? e.page->GetSafeHwnd() : nullptr;
    swprintf(buf, 64, L"%p", static_cast<void*>(h));
    out += L"[" + std::wstring(e.name) + L"] hwnd=" + buf + L" visible=" + std::to_wstring(h && ::IsWindowVisible(h) ? 1 : 0) + L"\n";
    if (h) e.page->DescribeForTest(out);
  }
}
#endif
