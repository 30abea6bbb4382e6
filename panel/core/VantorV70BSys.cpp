#include "VantorV70BSys.h"

#include <cwchar>

#include "PageStyle.h"
#include "PluginGlobals.h"
#include "VantorOffset.h"
#include "VantorPos.h"
#include "VantorPrg.h"
#include "VantorRuninfo.h"
#include "VantorStatus.h"
#include "VantorTitle.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorV70BSys, CSystemBase)

BEGIN_MESSAGE_MAP(CVantorV70BSys, CSystemBase)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

template <class T>
void DestroyPage(T*& page) {
  if (!page) return;
  if (page->GetSafeHwnd()) page->DestroyWindow();
  delete page;
  page = nullptr;
}

}  // namespace

CVantorV70BSys::CVantorV70BSys(UINT nIDTemplate) : CSystemBase(nIDTemplate), m_nDialogId(static_cast<int>(nIDTemplate)) {
  if (nIDTemplate == IDD_VANTOR_V50E) m_nPanelImageId = 1221;
  if (nIDTemplate == IDD_VANTOR_V70B) m_nPanelImageId = 1220;
  CreateVantorPageFonts();
}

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
}

void CVantorV70BSys::DoDataExchange(CDataExchange* pDX) {
  CSystemBase::DoDataExchange(pDX);
  if (::GetDlgItem(m_hWnd, IDC_PANEL_INPUT_LINE)) DDX_Control(pDX, IDC_PANEL_INPUT_LINE, m_inputLine);
}

BOOL CVantorV70BSys::OnInitDialog() {
  CSystemBase::OnInitDialog();
  if (InstallFont(this, L"White Rabbit")) {
    m_lcdFont.CreateFontW(static_cast<int>(PageLayout.nPageHeight * 0.12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                          DEFAULT_PITCH, L"White Rabbit");
  }
  m_panelImage.LoadFromResource(static_cast<UINT>(m_nPanelImageId), nullptr);
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(m_nDialogId), RT_DIALOG);
  m_panelScaler.Apply(module, m_hWnd, static_cast<UINT>(m_nDialogId), 96);
  SwitchSystem();
  CreatePages();
  m_parPage.m_pOwner = this;
  m_parPage.Create(IDD_PAGE_PAR, this);
  m_setPage.m_pOwner = this;
  m_setPage.Create(IDD_PAGE_SET, this);

  const CPageLayout& L = PageLayout;
  const int top = L.nScreenTop + L.nTitleHeight;
  if (m_pTitlePage) m_pTitlePage->PlacePage(nullptr, L.nScreenLeft, L.nScreenTop, L.nScreenWidth, L.nTitleHeight, SWP_HIDEWINDOW);
  if (m_pPosPage) m_pPosPage->LayOut(nullptr, L.nPageLeft, top, L.nPageWidth, L.nPageHeight, SWP_HIDEWINDOW);
  for (CVantorPageBase* page : {static_cast<CVantorPageBase*>(m_pPrgPage), static_cast<CVantorPageBase*>(&m_parPage),
                                static_cast<CVantorPageBase*>(&m_setPage), static_cast<CVantorPageBase*>(m_pOffsetPage)}) {
    if (page && page->GetSafeHwnd()) page->PlacePage(nullptr, L.nPageLeft, top, L.nPageWidth, L.nPageHeight, SWP_HIDEWINDOW);
  }
  if (m_pRuninfoPage)
    m_pRuninfoPage->PlacePage(nullptr, L.nPageLeft + L.nPageWidth, top, L.nRuninfoWidth, L.nPageHeight, SWP_HIDEWINDOW);
  const int h = PlaceInputLine();
  if (m_pStatusPage)
    m_pStatusPage->PlacePage(nullptr, L.nScreenLeft, top + L.nPageHeight + h, L.nStatusWidth, L.nLineHeight, SWP_HIDEWINDOW);
  m_screenRect = {L.nScreenLeft, L.nScreenTop, L.nScreenLeft + L.nScreenWidth, L.nScreenTop + L.nScreenHeight};
  if (m_pTitlePage) m_pTitlePage->ShowWindow(SW_HIDE);
  if (m_pStatusPage) m_pStatusPage->ShowWindow(SW_HIDE);
  if (m_inputLine.GetSafeHwnd()) {
    m_inputLine.ShowWindow(SW_HIDE);
    m_inputLine.m_crEditBk = PageColors[0];
    m_inputLine.m_crAltText = PageColors[3];
    m_inputLine.m_crIdleBk = PageColors[0];
    m_inputLine.m_crText = PageColors[9];
    m_inputLine.m_pFont = &PageStyle.m_font[7];
    m_inputLine.RecalcVisibleWidth();
    m_inputLine.Invalidate();
  }
  LoadModuleFolder();
  CreateKeys();
  InitLamps();
  m_nPageIndex = PAGE_POS;
  ResetControllerState();
  const float one = 1.0f;
  if (m_pPosPage) m_pPosPage->SetFeedOverride(one);
  if (m_pRuninfoPage) m_pRuninfoPage->SetFeedOverride(one);
  return TRUE;
}

// Every plug-in start or panel switch begins from this operator state.
void CVantorV70BSys::ResetControllerState() {
  conSetSystemHwnd(m_hWnd);
  conSetSystem(0);
  conSetRapid(0);
  conSysModeSelect(-1);
  conSetCurAxis(0);
  const double one = 1.0;
  conSetFeedrate(&one);
  conSel_100P();
  conSel_X1000();
  conSetSpRate(&one);
  conInitPos();
  conResetCodeParam();
  conResetControlParam();
}

void CVantorV70BSys::CreatePages() {
  m_pRuninfoPage = new CVantorRuninfo();
  m_pRuninfoPage->m_pTableFont = &PageStyle.m_font[8];
  m_pRuninfoPage->Create(IDD_PAGE_RUNINFO, this);
  m_pTitlePage = new CVantorTitle();
  m_pTitlePage->m_pTableFont = &PageStyle.m_font[6];
  m_pTitlePage->Create(IDD_PAGE_TITLE, this);
  m_pStatusPage = new CVantorStatus();
  m_pStatusPage->m_pTableFont = &PageStyle.m_font[6];
  m_pStatusPage->Create(IDD_PAGE_STATUS, this);
  m_pPrgPage = new CVantorPrg();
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
  m_subPosPage.LayOut(L.nPageWidth + L.nPageLeft, L.nTitleHeight + L.nScreenTop, L.nRuninfoWidth, L.nPageHeight);
}

int CVantorV70BSys::PlaceInputLine() {
  const CPageLayout& L = PageLayout;
  if (m_inputLine.GetSafeHwnd())
    m_inputLine.SetWindowPos(nullptr, L.nScreenLeft, L.nScreenTop + L.nTitleHeight + L.nPageHeight, L.nScreenWidth,
                             L.nLineHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  return L.nLineHeight;
}

void CVantorV70BSys::SwitchSystem() {
  conSwitchSystem(L"vantor\\V70B", L"coderule\\melvar.cmt", L"coderule\\melvar_macro.cmt");
}

void CVantorV70BSys::InitLamps() {}
void CVantorV70BSys::CreateKeys() {}
void CVantorV70BSys::ShowPowerOff() {
  for (CWnd* page : {static_cast<CWnd*>(m_pPosPage), static_cast<CWnd*>(m_pPrgPage), static_cast<CWnd*>(m_pOffsetPage),
                     static_cast<CWnd*>(&m_parPage), static_cast<CWnd*>(&m_setPage), static_cast<CWnd*>(m_pRuninfoPage),
                     static_cast<CWnd*>(m_pTitlePage), static_cast<CWnd*>(m_pStatusPage), static_cast<CWnd*>(&m_subPosPage)}) {
    if (page && page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
  }
}
void CVantorV70BSys::ShowPowerOn() {}

void CVantorV70BSys::ShowAlarm(const unsigned* number, const uint8_t* raised) {
  if (conIsPowerOn() && m_pTitlePage) m_pTitlePage->SetAlarmState(number, raised);
}

void CVantorV70BSys::SetReferenceLamp(const int* axis, const uint8_t* on) {
  if (!axis || *axis < 0 || *axis > 3) return;
  ReportLamp(static_cast<uint8_t>(LAMP_REF_AXIS0 + *axis), on && *on);
}

void CVantorV70BSys::SetSoftKeyLabel(int, const wchar_t*, const bool*, const bool*) {}
void CVantorV70BSys::SetSideKeyLabel(int, const wchar_t*, const bool*, const bool*) {}

void CVantorV70BSys::ShowPage() {
  if (!conIsPowerOn()) {
    ShowPowerOff();
    return;
  }
  CWnd* shown = nullptr;
  switch (m_nPageIndex) {
    case 0:
    case PAGE_POS: shown = m_pPosPage; break;
    case PAGE_PRG: shown = m_pPrgPage; break;
    case PAGE_OFFSET: shown = m_pOffsetPage; break;
    case PAGE_PAR: shown = &m_parPage; break;
    case PAGE_SET: shown = &m_setPage; break;
    default: break;
  }
  for (CWnd* page : {static_cast<CWnd*>(m_pPosPage), static_cast<CWnd*>(m_pPrgPage), static_cast<CWnd*>(m_pOffsetPage),
                     static_cast<CWnd*>(&m_parPage), static_cast<CWnd*>(&m_setPage)}) {
    if (page && page->GetSafeHwnd()) page->ShowWindow(page == shown ? SW_SHOW : SW_HIDE);
  }
  for (CWnd* line : {static_cast<CWnd*>(m_pTitlePage), static_cast<CWnd*>(m_pStatusPage), static_cast<CWnd*>(m_pRuninfoPage)}) {
    if (line && line->GetSafeHwnd()) line->ShowWindow(SW_SHOW);
  }
}

void CVantorV70BSys::OpenPopup(int, const wchar_t*, int) {
  if (m_inputLine.GetSafeHwnd()) m_inputLine.ShowWindow(SW_SHOW);
}
bool CVantorV70BSys::IsPopupOpen() { return false; }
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

CCtrlPrgEdit* CVantorV70BSys::GetProgramEditor() {
  return m_pPrgPage && m_pPrgPage->m_editor.GetSafeHwnd() ? &m_pPrgPage->m_editor : nullptr;
}

bool CVantorV70BSys::IsFileOpened() {
  CCtrlPrgEdit* editor = GetProgramEditor();
  return editor && editor->IsWindowVisible() && conSysModeCmp(0);
}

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

void CVantorV70BSys::SetCurrentProgramName(const wchar_t* name) {
  int number = 0;
  if (m_pPrgPage && name && conSysIsValidPrgName(name)) number = _wtoi(name + 1);
  if (m_pPrgPage) m_pPrgPage->SetCurrentProgram(number);
}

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
  CBitmap* old = mem.SelectObject(&bitmap);
  if (!g_bHostLayout) {
    mem.FillSolidRect(&client, RGB(0x1A, 0x22, 0x21));
    m_panelImage.Draw(mem.GetSafeHdc(), 0, 0);
  }
  mem.FillSolidRect(&m_screenRect, conIsPowerOn() ? PageColors[0] : RGB(0, 0, 0));
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

HBRUSH CVantorV70BSys::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CSystemBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- controller messages ------------------------------------------------------------------------

namespace {

const wchar_t* Text(LPARAM p) { return reinterpret_cast<const wchar_t*>(p); }
void FreeText(WPARAM p) { conFree(reinterpret_cast<void*>(p)); }
void FreeText(LPARAM p) { conFree(reinterpret_cast<void*>(p)); }
bool Visible(CWnd* page) { return page && page->GetSafeHwnd() && page->IsWindowVisible(); }

std::wstring Format(const wchar_t* format, int value) {
  wchar_t buf[32];
  swprintf(buf, 32, format, value);
  return buf;
}

}  // namespace

LRESULT CVantorV70BSys::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_SYS_EXEC_LINE && message <= WM_SYS_BLOCK_NUMBER) OnSysNotify(message, wParam, lParam);
  return CSystemBase::WindowProc(message, wParam, lParam);
}

void CVantorV70BSys::OnSysNotify(UINT message, WPARAM wParam, LPARAM lParam) {
  const int axis = static_cast<int>(wParam);
  switch (message) {
    case WM_SYS_EXEC_LINE: {
      const int line = static_cast<int>(wParam);
      if (m_pPrgPage) m_pPrgPage->OnRunLine(line);
      if (m_pPosPage) m_pPosPage->OnRunLine(line);
      break;
    }
    case WM_SYS_ABS_POS:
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
      const std::wstring time = Text(lParam) ? Text(lParam) : L"";
      if (m_pPosPage) m_pPosPage->SetCycleTime(time.c_str());
      FreeText(wParam);
      FreeText(lParam);
      break;
    }
    case WM_SYS_SPINDLE_TOOL: {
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
      if (g_pfnLamp.load()) ReportSpindleLamps(&state);
      if (m_pRuninfoPage) m_pRuninfoPage->SetSpindleState(&state);
      break;
    }
    case WM_SYS_ALARM: {
      const unsigned number = static_cast<unsigned>(wParam & 0xFFFF);
      const uint8_t raised = ((wParam >> 16) & 0xFFFF) != 0;
      ShowAlarm(&number, &raised);
      break;
    }
    case WM_SYS_RUN_STATE: {
      if (!wParam && conSysModeCmp(1) && m_pPrgPage && m_pPrgPage->m_mdiEditor.GetSafeHwnd())
        m_pPrgPage->m_mdiEditor.RedrawWindow();
      const int running = static_cast<int>(wParam);
      if (m_pTitlePage) m_pTitlePage->SetRunState(running);
      break;
    }
    case WM_SYS_PROGRAM_RESET:
      if (!wParam || conSysModeCmp(1)) break;
      [[fallthrough]];
    case WM_SYS_PROGRAM_TEXT: {
      const auto* text = reinterpret_cast<const std::vector<std::wstring>*>(wParam);
      if (m_pPrgPage) m_pPrgPage->ReloadEditor(text);
      if (m_pPosPage) m_pPosPage->ReloadEditor(text);
      break;
    }
    case WM_SYS_M_CODE: {
      const int code = static_cast<int>(wParam & 0xFF);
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
      if (m_pPrgPage) m_pPrgPage->OnBufferReset();
      break;
    case WM_SYS_WORKCOORD_CHANGED:
      m_setPage.RefreshWorkCoords();
      break;
    case WM_SYS_PART_COUNT:
      if (m_pPosPage) m_pPosPage->SetPartCount(Format(L"%d", static_cast<short>(wParam & 0xFFFF)).c_str());
      break;
    case WM_SYS_FEED_RATE:
    case WM_SYS_ACTUAL_FEED: {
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
    case WM_SYS_BLOCK_NUMBER: {
      const int number = static_cast<int>(wParam);
      if (m_pTitlePage) m_pTitlePage->SetBlockNumber(number);
      if (m_pPosPage) m_pPosPage->SetBlockNumberText(Format(L"N%04d", number).c_str());
      break;
    }
    default:
      break;
  }
}

// Notices still queued when the window goes carry core texts nobody else will free.
void CVantorV70BSys::OnDestroy() {
  MSG msg;
  while (::PeekMessageW(&msg, m_hWnd, WM_SYS_ABS_POS, WM_SYS_CUT_TIME, PM_REMOVE)) {
    if (msg.message == WM_SYS_CUT_TIME) FreeText(msg.wParam);
    FreeText(msg.lParam);
  }
  CSystemBase::OnDestroy();
}

void CVantorV70BSys::OnCycleStart() {
  if (!conIsPowerOn()) return;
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
    const int kind = 0;
    if (!conSysAnalysis(&kind, name.c_str(), text.c_str())) return;
  } else if (conSysModeCmp(1)) {
    std::wstring text;
    if (m_pPrgPage) m_pPrgPage->GetMdiText(text);
    const int kind = 1;
    if (!conSysAnalysis(&kind, L"O0000", text.c_str())) return;
  }
  conOnCycStart();
}

#ifdef LATHE_PANEL_TEST
void CVantorV70BSys::DescribeForTest(std::wstring& out) {
  wchar_t buf[64];
  out += L"page=" + std::to_wstring(m_nPageIndex) + L"\n";
  out += L"popup=" + std::to_wstring(IsPopupOpen() ? 1 : 0) + L"\n";
  out += L"font=" + std::to_wstring(static_cast<int>(m_nFontSource)) + L"\n";
  out += L"lcdfont=" + std::to_wstring(m_lcdFont.GetSafeHandle() ? 1 : 0) + L"\n";
  out += L"panelid=" + std::to_wstring(GetPanelId()) + L"\n";
  out += L"hostlayout=" + std::to_wstring(g_bHostLayout) + L"\n";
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
