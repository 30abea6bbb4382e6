/*
 * Runs the Caldex panel as one dialog: it builds the pages, keys and lamps, turns clicks and PC
 * keys into commands, and shows what the core reports. Input passes through PreTranslateMessage
 * and OnCommand to OnKeyCommand; the core answers with window messages, which WindowProc hands to
 * OnSysNotify to be spread over the pages. A page may be absent, so its pointer is tested before
 * use. OnInitDialog creates the pages before it gives the core the window handle, and OnPowerOn
 * and OnPowerOff then switch the screen. Questions about the open program are passed to the
 * program page.
 */
#include "CaldexSys.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "CaldexDisplay.h"
#include "CaldexRes.h"
#include "PageStyle.h"
#include "PanelAlarm.h"
#include "PanelHandlers.h"
#include "PanelPaint.h"
#include "PluginGlobals.h"
#include "controllor.h"
#include "controllor_records.h"

// Asks the core about one mode after the other, as it is only tested by comparison here. -1 means
// that none of these seven is in force; CreateProgram then has no mode to go back to.
int CaldexCoreMode() {
  for (int m : {0, 1, 2, 4, 5, 6, 7})
    if (conSysModeCmp(m)) return m;
  return -1;
}

namespace CaldexLook {
int nInputWidth = 339;
COLORREF crSoftKeyLit = 0x939393;
}  // namespace CaldexLook

IMPLEMENT_DYNAMIC(CCaldexSys, CSystemBase)

BEGIN_MESSAGE_MAP(CCaldexSys, CSystemBase)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// The position in the table is the lamp number and the value is the control id: 3025 stands at
// index 8, the lamp kJogKeys gives for that key. Moving an entry therefore means changing the lamp
// numbers used with SetLamp.
const int kLampKeys[24] = {3039, 3038, 3054, 3040, 3032, 3033, 3034, 3023, 3025, 3009, 3008, 3007,
                           3031, 3036, 3035, 3058, 3030, 3026, 3022, 3020, 3021, 3019, 3029, 3027};

// The window is destroyed while the object is still complete, then the object is deleted. The
// pointer is taken by reference and set to null, so later tests of the member see that the page is
// gone.
template <class T>
void DestroyPage(T*& page) {
  if (!page) return;
  if (page->GetSafeHwnd()) page->DestroyWindow();
  delete page;
  page = nullptr;
}

// Press-and-hold jog keys: control id, lamp, axis, direction.
struct JogKey {
  int id, lamp, axis, direction;
};
const JogKey kJogKeys[] = {{3025, 8, 0, 0}, {3027, 23, 0, 1}, {3023, 7, 1, 0},
                           {3029, 22, 1, 1}, {3022, 18, 2, 0}, {3030, 16, 2, 1}};

}  // namespace

int CaldexLampOfKey(int id) {
  for (int k = 0; k < 24; ++k)
    if (kLampKeys[k] == id) return k;
  return -1;
}

CCaldexSys::CCaldexSys(UINT nIDTemplate) : CSystemBase(nIDTemplate), m_nDialogId(static_cast<int>(nIDTemplate)) {
  CreateVantorPageFonts();
}

// The pages go first, while the shared fonts still exist. For each picture the stream is released
// before the memory it was created with is freed; the map keeps the two together for this purpose.
CCaldexSys::~CCaldexSys() {
  DestroyPage(m_pTitlePage);
  DestroyPage(m_pStatusPage);
  DestroyPage(m_pPrgPage);
  DestroyPage(m_pPosPage);
  DestroyPage(m_pOffsetPage);
  m_panelScaler.Restore();
  for (auto& e : m_pngStreams) {
    if (e.second.second) e.second.second->Release();
    if (e.second.first) ::GlobalFree(e.second.first);
  }
  m_pngStreams.clear();
  PageTableFont.DeleteObject();
}

// DDX_Control fails for a control that is not in the template, so the soft-key bar and the input
// line are bound only where they exist.
void CCaldexSys::DoDataExchange(CDataExchange* pDX) {
  CSystemBase::DoDataExchange(pDX);
  if (::GetDlgItem(m_hWnd, IDC_SOFTKEY_BAR)) DDX_Control(pDX, IDC_SOFTKEY_BAR, m_softKeyBar);
  if (::GetDlgItem(m_hWnd, IDC_INPUT_LINE)) DDX_Control(pDX, IDC_INPUT_LINE, m_inputLine);
}

// The font is installed before it is created by name, the pages exist before they are placed and
// before the part count is sent to them, and the module folder is loaded before the image paths
// are built from it. The pages are placed hidden. Keys missing from the template are skipped.
BOOL CCaldexSys::OnInitDialog() {
  CSystemBase::OnInitDialog();
  const CPageLayout& L = PageLayout;
  if (InstallFont(this, L"White Rabbit")) {
    m_lcdFont.CreateFontW(static_cast<int>(L.nPageHeight * 0.12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                          L"White Rabbit");
  }
  m_background.LoadFromResource(static_cast<UINT>(m_nBackgroundId), nullptr);
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(m_nDialogId), RT_DIALOG);
  m_panelScaler.Apply(module, m_hWnd, static_cast<UINT>(m_nDialogId), 96);
  SwitchSystem();
  CreatePages();
  // The machine's count outlives a switch of panel: the new pages show it from the start.
  OnSysNotify(WM_SYS_PART_COUNT, static_cast<WPARAM>(conGetPartCount() & 0xFFFF), 0);
  const UINT hide = SWP_HIDEWINDOW | SWP_NOZORDER;
  const int pageTop = L.nScreenTop + L.nTitleHeight;
  if (m_pTitlePage) m_pTitlePage->PlacePage(nullptr, L.nScreenLeft, L.nScreenTop, L.nScreenWidth, L.nTitleHeight, hide);
  for (CCaldexPage* page : {static_cast<CCaldexPage*>(m_pPosPage), static_cast<CCaldexPage*>(m_pPrgPage),
                            static_cast<CCaldexPage*>(m_pOffsetPage)})
    if (page) page->PlacePage(nullptr, L.nPageLeft, pageTop, L.nScreenWidth, L.nPageHeight, hide);
  const int h = PlaceInputLine();
  if (m_pStatusPage)
    m_pStatusPage->PlacePage(nullptr, L.nScreenLeft, pageTop + L.nPageHeight + h, L.nStatusWidth, L.nRowHeight, hide);
  m_screenRect = {L.nScreenLeft, L.nScreenTop, L.nScreenLeft + L.nScreenWidth, L.nScreenTop + L.nScreenHeight};
  for (unsigned id : {1225u, 1224u, 1226u}) {
    IStream* stream = nullptr;
    HGLOBAL mem = nullptr;
    if (CreatePngResourceStream(AfxGetResourceHandle(), id, &stream, &mem) == S_OK) m_pngStreams[id] = {mem, stream};
  }
  LoadModuleFolder();
  CreateKeys();
  CString folder;
  folder.Format(L"%s%s", m_szModuleFolder, L"\\media\\pic");
  m_emergencyImages[0].Format(L"%s\\%s.png", static_cast<const wchar_t*>(folder), L"eb_down");
  m_emergencyImages[1].Format(L"%s\\%s.png", static_cast<const wchar_t*>(folder), L"eb_up");
  if (::GetDlgItem(m_hWnd, IDC_ESTOP) && m_emergencyKey.SubclassDlgItem(IDC_ESTOP, this)) {
    m_emergencyKey.SetUp(0x615140);
    m_emergencyKey.SetImageFile(m_emergencyImages[0], TRUE);
  }
  const struct {
    CBitmapButton* key;
    int id, up, down;
  } bitmapKeys[] = {{&m_btnPowerOn, IDC_POWER_ON, 1204, 1205},
                    {&m_btnPowerOff, IDC_POWER_OFF, 1209, 1208},
                    {&m_btnCycleStart, IDC_CYCLE_START, 1204, 1205},
                    {&m_btnCycleStop, IDC_CYCLE_STOP, 1209, 1208}};
  for (const auto& k : bitmapKeys) {
    if (!::GetDlgItem(m_hWnd, k.id) || !k.key->SubclassDlgItem(static_cast<UINT>(k.id), this)) continue;
    k.key->LoadBitmaps(static_cast<UINT>(k.up), static_cast<UINT>(k.down));
    k.key->SizeToContent();
  }
  InitLamps();
  LayoutInputLine();
  RefreshSoftKeys();
  m_nPageIndex = 1;
  // From here the core can send its notices to this window, so the call stands after the pages,
  // keys and lamps that show them. The calls that follow set the core's start values; a rate of
  // 1.0 is shown as 100%.
  conSetSystemHwnd(m_hWnd);
  conSetSystem(0);
  conSetRapid(0);
  conSysModeSelect(-1);
  conSetCurAxis(0);
  const double one = 1.0;
  conSetFeedrate(&one);
  conSel_X1000();
  conSetSpRate(&one);
  conInitPos();
  conResetCodeParam();
  conResetControlParam();
  const float feed = static_cast<float>(conGetFeedRate()), spindle = static_cast<float>(conGetSpRate());
  if (m_pPosPage) {
    m_pPosPage->SetFeedOverride(feed);
    m_pPosPage->SetSpindleOverride(spindle);
  }
  if (m_pPrgPage) m_pPrgPage->SetFeedOverride(feed);
  if (m_pPosPage) m_pPosPage->ShowView();
  StartInEmergencyStop(&m_emergencyKey, m_emergencyImages[0], m_emergencyImages[1]);
  return TRUE;
}

// Places the input line directly below the page area and returns its height, which OnInitDialog
// adds to find the top of the status page. The height is returned even without an input line, so
// the status page keeps its place. The visible width is worked out again after the line has its
// final size.
int CCaldexSys::PlaceInputLine() {
  const CPageLayout& L = PageLayout;
  if (!m_inputLine.GetSafeHwnd()) return L.nLineHeight;
  m_inputLine.m_crText = PageColors[12];
  m_inputLine.m_crAltText = PageColors[12];
  m_inputLine.m_crEditBk = PageColors[13];
  m_inputLine.m_crIdleBk = PageColors[13];
  m_inputLine.m_pFont = &PageStyle.m_font[7];
  m_inputLine.m_bAlphaMode = TRUE;
  m_inputLine.RecalcVisibleWidth();
  m_inputLine.m_bDrawFrame = TRUE;
  // Editing, as on the Vantor panels: what is typed shows (idle, the line is white under its text).
  m_inputLine.m_nState = kInputEditing;
  m_inputLine.Invalidate();
  m_inputLine.m_pNotifyWnd = this;
  ::SetWindowPos(m_inputLine.GetSafeHwnd(), nullptr, L.nScreenLeft, L.nPageHeight + L.nTitleHeight + L.nScreenTop,
                 CaldexLook::nInputWidth, L.nLineHeight, SWP_NOZORDER | SWP_HIDEWINDOW | SWP_NOACTIVATE);
  m_inputLine.RecalcVisibleWidth();
  return L.nLineHeight;
}

void CCaldexSys::ShowPowerOff() {
  for (CWnd* page : {static_cast<CWnd*>(m_pPosPage), static_cast<CWnd*>(m_pPrgPage), static_cast<CWnd*>(m_pOffsetPage)})
    if (page && page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
}

void CCaldexSys::ShowReadyState(const int& code, const bool& on) {
  if (IsPowerOn() && m_pTitlePage) m_pTitlePage->SetAlarmState(code, on);
}

void CCaldexSys::ShowAlarmLine() {
  // The core's alarm in force, not the notice's number: a cleared or replaced alarm goes too.
  if (m_pStatusPage) m_pStatusPage->ShowAlarmLine(PanelAlarmLine());
}

void CCaldexSys::SetIndicatorLamp(const int&, const bool&) {}

void CCaldexSys::SetSoftKey(int, const wchar_t*, const bool*, const bool&) {}

void CCaldexSys::OpenPopup(CWnd*, const wchar_t*, const wchar_t*, bool, bool) {}

// Answers false in one case only: the program page has a window but is hidden while a run or a
// feed hold is on. Without a program page the answer is true.
bool CCaldexSys::IsFileOpened() {
  // A run that reads the program keeps an import out, unless the editor shows it.
  if (m_pPrgPage && m_pPrgPage->GetSafeHwnd() && !m_pPrgPage->IsWindowVisible() && (conIsAutoRun() || conIsFeedHold()))
    return false;
  return true;
}

CCtrlPrgEdit* CCaldexSys::GetProgramEditor() {
  return m_pPrgPage && m_pPrgPage->m_editor.GetSafeHwnd() ? &m_pPrgPage->m_editor : nullptr;
}

// Both buffers are filled with the program's name, and either pointer may be null. path must have
// room for 1024 characters and name for 32: at most 31 are copied, and the end is set by hand
// because wcsncpy leaves it out when the name is too long.
void CCaldexSys::GetCurrentProgram(wchar_t* path, wchar_t* name) {
  const CString current = m_pPrgPage ? m_pPrgPage->GetProgramName() : CString();
  if (path) swprintf(path, 1024, L"%ls", current.GetString());
  if (name) {
    wcsncpy(name, current.GetString(), 31);
    name[31] = L'\0';
  }
}

void CCaldexSys::SetCurrentProgramName(const wchar_t* name) {
  if (m_pPrgPage && name) m_pPrgPage->AdoptStoredProgram(name);
}

void CCaldexSys::SettleOpenProgram() {
  if (m_pPrgPage) m_pPrgPage->SettleProgram();
}

// Without a program page there is nothing to settle, so the close may go on.
bool CCaldexSys::SettleBeforeClose() { return !m_pPrgPage || m_pPrgPage->SettleBeforeClose(); }

void CCaldexSys::ShowImportedProgram(const std::vector<std::wstring>& lines, bool stored) {
  if (m_pPrgPage) m_pPrgPage->ShowImported(lines, stored);
}

// Adopts the name the page already has; the gain is the refreshed file list, with its cursor on
// the program now stored.
void CCaldexSys::OnProgramStored() {
  if (m_pPrgPage) m_pPrgPage->AdoptStoredProgram(m_pPrgPage->GetProgramName().GetString());
}

// Gives the title page's rectangle in the panel's own coordinates. Mapping two points converts
// both corners of the rectangle at once. Without a title page the four values are 0, and a null
// pointer is skipped.
void CCaldexSys::GetChildRect(int* left, int* top, int* right, int* bottom) {
  RECT rc = {0, 0, 0, 0};
  if (m_pTitlePage && m_pTitlePage->GetSafeHwnd()) {
    ::GetWindowRect(m_pTitlePage->GetSafeHwnd(), &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  }
  if (left) *left = rc.left;
  if (top) *top = rc.top;
  if (right) *right = rc.right;
  if (bottom) *bottom = rc.bottom;
}

void CCaldexSys::GetPanelSize(int* width, int* height) {
  if (width) *width = m_background.m_nWidth;
  if (height) *height = m_background.m_nHeight;
}

// The lamp's background colour is its only record of being lit; IsLampLit reads that colour back,
// so a lamp must not be given another one. Setting works before the lamp has a window, and numbers
// outside 0 to 23 are ignored.
void CCaldexSys::SetLamp(int k, bool lit) {
  if (k < 0 || k >= 24) return;
  CCtrlStaticDisplay& lamp = m_lamps[k];
  lamp.m_crBackground = lit ? kCaldexLampLit : kCaldexLampDark;
  if (lamp.GetSafeHwnd()) lamp.Invalidate(TRUE);
}

bool CCaldexSys::IsLampLit(int k) const { return k >= 0 && k < 24 && m_lamps[k].m_crBackground == kCaldexLampLit; }

CCtrlButtonCustom* CCaldexSys::Key(int id) {
  auto it = m_keys.find(id);
  return it == m_keys.end() ? nullptr : it->second.get();
}

// Nothing is erased because OnPaint builds the whole client area in a memory bitmap and copies it
// over in one go, which avoids flicker.
BOOL CCaldexSys::OnEraseBkgnd(CDC*) { return TRUE; }

void CCaldexSys::OnPaint() {
  CPaintDC paint(this);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  HDC screen = paint.GetSafeHdc();
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  HBRUSH body = ::CreateSolidBrush(0x21221A);
  ::FillRect(mem, &client, body);
  ::DeleteObject(body);
  m_background.Draw(mem, 0, 0);
  {
    CDC* dc = CDC::FromHandle(mem);
    ::SetBkMode(mem, TRANSPARENT);
    ::SetTextColor(mem, 0xFFFFFF);
    HGDIOBJ oldFont = PageStyle.m_font[3].GetSafeHandle() ? ::SelectObject(mem, PageStyle.m_font[3].GetSafeHandle()) : nullptr;
    const bool english = CaldexEnglish();
    const struct {
      int id;
      const wchar_t* zh;
      const wchar_t* en;
    } captions[] = {{IDC_POWER_ON, L"电源开", L"Power On"},
                    {IDC_POWER_OFF, L"电源关", L"Power Off"},
                    {IDC_CYCLE_STOP, L"循环停止", L"Cycle Stop"},
                    {IDC_CYCLE_START, L"循环启动", L"Cycle Start"}};
    // 15 pixels above the button: the shared caption band sits gap + 13 above the top. The power-on
    // key's caption goes under it: above it the emergency stop's picture would cover it.
    for (const auto& c : captions)
      DrawControlCaption(this, dc, english ? c.en : c.zh, c.id, 2,
                         c.id == IDC_POWER_ON ? CaptionSide::Below : CaptionSide::Above);
    // Each knob's name and the core's rate under its label picture.
    auto percent = [](double rate) {
      wchar_t b[16];
      swprintf(b, 16, L"%d%%", static_cast<int>(rate * 100.0 + 0.5));
      return std::wstring(b);
    };
    const double rapid = conGetRapidRate();
    // The rate is a double, so 0.1 is recognised within a small tolerance; it is shown as F0
    // instead of 10%.
    const std::wstring rapidText = std::fabs(rapid - 0.1) < 0.0001 ? L"F0" : percent(rapid);
    const struct {
      int id;
      const wchar_t* zh;
      const wchar_t* en;
      std::wstring value;
    } knobs[] = {{1042, L"快速 ", L"Rapid ", rapidText},
                 {1043, L"进给 ", L"Feed ", percent(conGetFeedRate())},
                 {1041, L"主轴 ", L"Spindle ", percent(conGetSpRate())}};
    for (const auto& k : knobs)
      DrawControlCaption(this, dc, (std::wstring(english ? k.en : k.zh) + k.value).c_str(), k.id, 1, CaptionSide::Below);
    if (oldFont) ::SelectObject(mem, oldFont);
  }
  // With power on, the screen area is filled behind the pages; without it the background picture
  // shows there.
  if (conIsPowerOn()) {
    HBRUSH screenBrush = ::CreateSolidBrush(PageColors[0]);
    ::FillRect(mem, &m_screenRect, screenBrush);
    ::DeleteObject(screenBrush);
  }
  ::BitBlt(screen, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

// Marks only the strips under the three knobs for repainting, where OnPaint writes their rates. A
// knob from 100 to 160 with its bottom at 300 gives a strip from 60 to 200 and from 300 to 324,
// leaving room for text wider than the knob.
void CCaldexSys::ShowOverrideCaptions() {
  for (int id : {1041, 1042, 1043}) {
    CRect r;
    if (!ControlRectInPanel(this, id, &r)) continue;
    RECT band = {r.left - 40, r.bottom, r.right + 40, r.bottom + 24};
    ::InvalidateRect(m_hWnd, &band, FALSE);
  }
}

HBRUSH CCaldexSys::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH base = CSystemBase::OnCtlColor(pDC, pWnd, nCtlColor);
  if (nCtlColor == CTLCOLOR_DLG) {
    if (!m_dialogBrush.GetSafeHandle()) m_dialogBrush.CreateSolidBrush(PageColors[0]);
    return static_cast<HBRUSH>(m_dialogBrush.GetSafeHandle());
  }
  if (nCtlColor == CTLCOLOR_STATIC && pDC) {
    pDC->SetTextColor(0xFFFFFF);
    pDC->SetBkColor(PageColors[0]);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return base;
}

// Returns the soft-key cell under a click, 0 to 7, or -1. The click may have gone to the bar or to
// the panel itself; a panel point is first mapped into the bar, whose coordinates the cells use.
// The casts to short keep negative coordinates negative: 0xFFFF becomes -1, not 65535.
int CCaldexSys::SoftKeyAtLabel(HWND hwnd, LPARAM point) {
  HWND bar = m_softKeyBar.GetSafeHwnd();
  if (!bar || !::IsWindowVisible(bar) || (hwnd != bar && hwnd != m_hWnd)) return -1;
  POINT p = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  if (hwnd != bar) ::MapWindowPoints(m_hWnd, bar, &p, 1);
  for (int i = 0; i < m_softKeyBar.m_cells.GetSize() && i < 8; ++i)
    if (::PtInRect(&m_softKeyBar.m_cells[i].rect, p)) return i;
  return -1;
}

BOOL CCaldexSys::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg) return FALSE;
  if (pMsg->message == WM_KEYDOWN) {
    caldexkeys::PcAction a;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    if (caldexkeys::PcKey(static_cast<unsigned>(pMsg->wParam), shift, &a)) {
      // A PC key types its own character and ends any multi-tap run of the panel's keys.
      m_nTapIndex = 0;
      m_nLastKeyId = 0;
      if (a.key) OnKeyCommand(a.key);
      else if (a.editChar) OnEditChar(a.ch);
      else CharKey(a.ch);
    }
    return TRUE;
  }
  if (pMsg->message == WM_LBUTTONDOWN) {
    wchar_t cls[16] = L"";
    ::GetClassNameW(pMsg->hwnd, cls, 16);
    if (_wcsicmp(cls, L"Button") == 0) {
      const int id = ::GetDlgCtrlID(pMsg->hwnd);
      // Without power only the emergency stop and the two power keys go further than this point;
      // the other buttons are stopped here, before the multi-tap state changes.
      if (id != IDC_ESTOP && id != IDC_POWER_ON && id != IDC_POWER_OFF && !conIsPowerOn()) return TRUE;
      // Pressing a different button starts a new multi-tap run; pressing the same one again keeps
      // the index, so the key can step on to its next character.
      if (m_nLastKeyId != id) m_nTapIndex = 0;
      m_nLastKeyId = id;
    }
    if (!conGetController()) return FALSE;
    const int id = ::GetDlgCtrlID(pMsg->hwnd);
    for (const JogKey& j : kJogKeys) {
      if (j.id != id) continue;
      SetLamp(j.lamp, true);
      conOnTravelAxis(j.axis, j.direction);
    }
    if (id == 3021) SetLamp(20, true);
    return TRUE;
  }
  if (pMsg->message == WM_LBUTTONUP) {
    if (!conGetController()) return FALSE;
    // A click on a label in the soft-key bar presses the soft key under it.
    const int label = conIsPowerOn() ? SoftKeyAtLabel(pMsg->hwnd, pMsg->lParam) : -1;
    if (label >= 0) {
      // The soft keys have consecutive ids from 2002, so the third label, index 2, sends 2004.
      OnKeyCommand(2002 + label);
      return TRUE;
    }
    const int id = ::GetDlgCtrlID(pMsg->hwnd);
    for (const JogKey& j : kJogKeys) {
      if (j.id != id) continue;
      // The +X, +Y and +Z lamps also show the reference point of their axis.
      const bool keep = j.direction == 0 && m_refFlags[j.axis];
      if (!keep) SetLamp(j.lamp, false);
    }
    if (id == 3021) SetLamp(20, false);
    // Sent whatever control the button is let go over, apart from a soft-key label, so a jog also
    // stops when the pointer has slid off its key. The lamp above goes out only over the key
    // itself.
    conStopTravelAxis(1);
    return TRUE;
  }
  return TRUE;
}

// ---- keys ----

BOOL CCaldexSys::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0) {
    if (OnKeyCommand(id)) return TRUE;
  }
  return CSystemBase::OnCommand(wParam, lParam);
}

// A press with power already on is ignored. The last program is reopened and the positions are set
// up before the core gets power, and ShowPage follows once it has it. The screen area is repainted
// at the end because OnPaint draws it differently with power on.
void CCaldexSys::OnPowerOn() {
  if (conIsPowerOn()) return;
  if (m_btnPowerOn.GetSafeHwnd()) {
    m_btnPowerOn.LoadBitmaps(1206, 1207);
    m_btnPowerOn.RedrawWindow();
  }
  if (m_pTitlePage && m_pTitlePage->GetSafeHwnd()) m_pTitlePage->ShowWindow(SW_SHOW);
  if (m_pStatusPage && m_pStatusPage->GetSafeHwnd()) m_pStatusPage->ShowWindow(SW_SHOW);
  ClosePopup();
  if (m_pStatusPage) m_pStatusPage->SelectModeCell(1);
  if (m_pPrgPage) m_pPrgPage->ReopenLastProgram();
  conSetSpindleV(60);
  conInitPos();
  conOnPowerOnControllor(1);
  ShowPage();
  ResetRapidLamp();
  ::InvalidateRect(m_hWnd, &m_screenRect, FALSE);
}

void CCaldexSys::OnPowerOff() {
  if (!conIsPowerOn()) return;
  if (m_btnPowerOn.GetSafeHwnd()) {
    m_btnPowerOn.LoadBitmaps(1204, 1205);
    m_btnPowerOn.RedrawWindow();
  }
  // The cycle is stopped while the core still has power, and only then is the power taken away.
  conOnCycStop();
  conOnPowerOnControllor(0);
  // No cycle lamp on a panel without power (an idle core reports no run state to put it out).
  if (m_btnCycleStop.GetSafeHwnd()) {
    m_btnCycleStop.LoadBitmaps(1209, 1208);
    m_btnCycleStop.RedrawWindow();
  }
  if (m_btnCycleStart.GetSafeHwnd()) {
    m_btnCycleStart.LoadBitmaps(1204, 1205);
    m_btnCycleStart.RedrawWindow();
  }
  ReportCycleLamps(false, false);
  if (m_pTitlePage && m_pTitlePage->GetSafeHwnd()) m_pTitlePage->ShowWindow(SW_HIDE);
  if (m_pStatusPage && m_pStatusPage->GetSafeHwnd()) m_pStatusPage->ShowWindow(SW_HIDE);
  ClosePopup();
  ShowPage();
  ::InvalidateRect(m_hWnd, &m_screenRect, TRUE);
  ::UpdateWindow(m_hWnd);
}

void CCaldexSys::OnEmergencyStop() { ToggleEmergencyStop(&m_emergencyKey, m_emergencyImages[0], m_emergencyImages[1]); }

void CCaldexSys::OnCycleStop() {
  if (conIsPowerOn()) conOnFeedHold();
}

// ---- controller notices ----

LRESULT CCaldexSys::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
#ifdef LATHE_PANEL_TEST
  if (message == WM_CUSTOM_BUTTON_RELEASED) m_lastRelease = lParam;
#endif
  if (message == WM_PANEL_EXTERNAL_KEY) {
    RunExternalKey(static_cast<int>(wParam), static_cast<uint8_t>(lParam));
    return 0;
  }
  // The notices are taken as one range of ids, so a new one has to lie between these two to reach
  // OnSysNotify. The message still goes to the base class afterwards.
  if (message >= WM_SYS_EXEC_LINE && message <= WM_SYS_BLOCK_NUMBER) OnSysNotify(message, wParam, lParam);
  return CSystemBase::WindowProc(message, wParam, lParam);
}

// ---- controller notices ----

namespace {

const wchar_t* Text(LPARAM p) { return reinterpret_cast<const wchar_t*>(p); }

// The format has to take exactly one int, and the result must fit in 32 characters with its end.
std::wstring Formatted(const wchar_t* format, int value) {
  wchar_t buf[32];
  swprintf(buf, 32, format, value);
  return buf;
}

// Tells whether the page has a window, not whether it is visible; hidden pages are kept up to date
// too.
bool Shown(CWnd* page) { return page && page->GetSafeHwnd(); }

}  // namespace

// The start key is lit during a run. The stop key is lit when nothing runs, but only with power
// on, so a notice that arrives after the power went off does not light it.
void CCaldexSys::OnRunState(bool running) {
  if (m_btnCycleStart.GetSafeHwnd()) {
    m_btnCycleStart.LoadBitmaps(running ? 1206 : 1204, running ? 1207 : 1205);
    m_btnCycleStart.RedrawWindow();
  }
  if (m_btnCycleStop.GetSafeHwnd()) {
    const bool lit = !running && conIsPowerOn();
    m_btnCycleStop.LoadBitmaps(lit ? 1211 : 1209, lit ? 1210 : 1208);
    m_btnCycleStop.RedrawWindow();
  }
  ReportCycleLamps(running, conIsPowerOn());
  if (running) ShowExecuting();
  else ShowPause();
  if (m_pTitlePage) m_pTitlePage->SetRunState(running ? 1 : 0);
}

// Whether feed is shown per revolution depends on the modal codes, the machine kind and the mode
// together. It is worked out again when the feed rate or the modal codes arrive, using the copy
// kept in m_modalText.
void CCaldexSys::ShowFeedForm() {
  const bool perRev = caldexdisplay::FeedPerRevolution(m_modalText, g_nMachineKind == 1, CaldexCoreMode());
  for (CCaldexPage* page : {static_cast<CCaldexPage*>(m_pPosPage), static_cast<CCaldexPage*>(m_pPrgPage)})
    if (page) page->SetFeedPerRevolution(perRev);
}

// Spreads one notice over the pages that show it. wParam and lParam change meaning with the
// message: number, flag or pointer. The position, time, spare and modal texts belong to this
// method and are freed once with conFree after the pages have had them, also when no page is
// there, so such a case must not return early.
void CCaldexSys::OnSysNotify(UINT message, WPARAM wParam, LPARAM lParam) {
  const int axis = static_cast<int>(wParam);
  switch (message) {
    case WM_SYS_EXEC_LINE:
      if (m_pPrgPage) m_pPrgPage->OnRunLine(static_cast<int>(wParam));
      if (m_pPosPage) m_pPosPage->OnRunLine(static_cast<int>(wParam));
      break;
    case WM_SYS_ABS_POS:
    case WM_SYS_REL_POS:
    case WM_SYS_MACH_POS:
    case WM_SYS_DIST_TO_GO: {
      // The message's distance from WM_SYS_ABS_POS is the coordinate kind, 0 for the absolute
      // position, so the four position ids have to keep their order. The distance to go is passed
      // to the position page only.
      const int kind = static_cast<int>(message - WM_SYS_ABS_POS);
      if (Shown(m_pPosPage)) m_pPosPage->SetCoord(kind, axis, Text(lParam));
      if (message != WM_SYS_DIST_TO_GO) {
        if (Shown(m_pOffsetPage)) m_pOffsetPage->SetCoord(kind, axis, Text(lParam));
        if (Shown(m_pPrgPage)) m_pPrgPage->SetCoord(kind, axis, Text(lParam));
      }
      conFree(reinterpret_cast<void*>(lParam));
      break;
    }
    case WM_SYS_SPARE_TEXT: conFree(reinterpret_cast<void*>(lParam)); break;
    case WM_SYS_CUT_TIME: {
      // The texts are data: shown as they are, never used as a format.
      const wchar_t* cycle = Text(lParam);
      const wchar_t* run = reinterpret_cast<const wchar_t*>(wParam);
      if (cycle) {
        if (m_pPosPage) m_pPosPage->SetCycleTime(cycle);
        if (m_pPrgPage) m_pPrgPage->SetCycleTime(cycle);
      }
      if (run && m_pPrgPage) m_pPrgPage->SetRunTime(run);
      conFree(reinterpret_cast<void*>(wParam));
      conFree(reinterpret_cast<void*>(lParam));
      break;
    }
    case WM_SYS_SPINDLE_TOOL: {
      const std::wstring speed = Formatted(L"%d", static_cast<int>(wParam));
      // Only the low byte is the tool number: 0x0103 gives 3, shown as 03 on the pages and as 0003
      // in the title.
      const int toolNo = static_cast<int>(lParam & 0xFF);
      const std::wstring tool = Formatted(L"%02d", toolNo);
      if (m_pStatusPage) {
        m_pStatusPage->SetSpindleText(speed.c_str());
        m_pStatusPage->SetToolText(tool.c_str());
      }
      for (CCaldexPage* page : {static_cast<CCaldexPage*>(m_pPosPage), static_cast<CCaldexPage*>(m_pPrgPage)}) {
        if (!page) continue;
        page->SetSpindleSpeed(speed.c_str());
        page->SetToolNumber(tool.c_str());
      }
      if (m_pOffsetPage) m_pOffsetPage->SetToolNumber(tool.c_str());
      if (m_pTitlePage) {
        m_pTitlePage->SetToolText(Formatted(L"%04d", toolNo).c_str());
        m_pTitlePage->SetSpindleText(Formatted(L"S%04d", static_cast<int>(wParam)).c_str());
      }
      break;
    }
    case WM_SYS_REF_LAMP: SetIndicatorLamp(axis, lParam != 0); break;
    case WM_SYS_SPINDLE_STATE: {
      const uint8_t s = static_cast<uint8_t>(wParam & 0xFF);
      // One of the three lamps is lit at most: 9 for state 1, 11 for state 2 and 10 for state 0.
      // Another value puts them all out.
      SetLamp(9, s == 1);
      SetLamp(11, s == 2);
      SetLamp(10, s == 0);
      if (g_pfnLamp.load()) ReportSpindleLamps(&s);
      break;
    }
    case WM_SYS_ALARM:
      // The low 16 bits are the alarm's number and the bits above them tell whether it is on:
      // 0x10064 means alarm 100, on.
      ShowReadyState(static_cast<int>(wParam & 0xFFFF), (wParam >> 16) != 0);
      ShowAlarmLine();
      break;
    case WM_SYS_RUN_STATE: OnRunState(wParam != 0); break;
    case WM_SYS_PROGRAM_RESET:
      // A reset counts only with a text and outside mode 1, where ReloadEditor would put the text
      // into the MDI editor. Otherwise it goes on just like a new program text.
      if (!wParam || conSysModeCmp(1)) break;
      [[fallthrough]];
    case WM_SYS_PROGRAM_TEXT:
      // No program comes as no text: the editors keep theirs.
      if (!wParam) break;
      // Both pages read the same text through the pointer. Unlike the position texts, it is not
      // freed here.
      if (m_pPrgPage) m_pPrgPage->ReloadEditor(reinterpret_cast<const void*>(wParam));
      if (m_pPosPage) m_pPosPage->ReloadEditor(reinterpret_cast<const void*>(wParam));
      break;
    case WM_SYS_WORK_COORD:
      if (lParam >= 54 && lParam <= 59 && m_pTitlePage)
        m_pTitlePage->SetCellText(Formatted(L"G%02d", static_cast<int>(lParam)).c_str(), 0);
      break;
    case WM_SYS_M_CODE: {
      const int code = static_cast<int>(wParam & 0xFF);
      if (code == 8) SetLamp(19, true);
      if (code == 9) SetLamp(19, false);
      break;
    }
    case WM_SYS_CYCLE_START: OnCycleStart(); break;
    case WM_SYS_FEED_HOLD:
      if (conIsPowerOn()) conOnFeedHold();
      break;
    case WM_SYS_BUFFER_RESET:
      if (wParam == 1) m_mdiRan.Ended();
      // Comes before OnBufferReset, so the MDI text is already cleared when the cursor is switched
      // on again.
      if (m_pPrgPage && wParam == 1) m_pPrgPage->OnMdiProgramEnd();
      if (m_pPrgPage) m_pPrgPage->OnBufferReset();
      break;
    case WM_SYS_PART_COUNT: {
      // The count arrives in 16 bits and is read as a signed number: 0xFFFF is shown as -1, not
      // 65535.
      const std::wstring count = Formatted(L"%d", static_cast<int>(static_cast<int16_t>(wParam & 0xFFFF)));
      if (m_pPosPage) m_pPosPage->SetPartCount(count.c_str());
      if (m_pPrgPage) m_pPrgPage->SetPartCount(count.c_str());
      break;
    }
    case WM_SYS_FEED_RATE:
    case WM_SYS_ACTUAL_FEED: {
      // The feed arrives in thousandths: 1500 becomes 1.5.
      const float f = static_cast<float>(static_cast<unsigned>(wParam) * 0.001);
      if (message == WM_SYS_FEED_RATE) ShowFeedForm();
      for (CCaldexPage* page : {static_cast<CCaldexPage*>(m_pPosPage), static_cast<CCaldexPage*>(m_pPrgPage)}) {
        if (!page) continue;
        if (message == WM_SYS_FEED_RATE) page->SetFeedRate(f);
        else page->SetActualFeedRate(f);
      }
      break;
    }
    case WM_SYS_BLOCK_NUMBER:
      if (m_pTitlePage) m_pTitlePage->SetBlockNumber(static_cast<int>(wParam));
      break;
    case WM_SYS_MODAL_CODES:
      // Copied before the text is freed, because ShowFeedForm needs the codes again with later
      // feed notices. A null text is kept as an empty one.
      m_modalText = Text(lParam) ? Text(lParam) : L"";
      if (m_pPrgPage) m_pPrgPage->SetModalCodes(Text(lParam));
      conFree(reinterpret_cast<void*>(lParam));
      ShowFeedForm();
      break;
    default: break;
  }
}
