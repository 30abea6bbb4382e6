/*
 * Drives the Caldex control panel dialog: it builds the pages, keys, lamps and mode bar, and turns
 * menu moves and knob clicks into core settings and display updates. The constructor prepares
 * layout, colours, fonts and knob bitmaps, which the later building steps read, so it must finish
 * before any window is made. Modes, alarms and rates are read back from the core through the con
 * functions and then shown on bar, lamps and pages. Soft keys follow m_menu, and a cell's bPressed
 * flag both lights a key and blocks it. Text input goes to the popup, the input line or a page,
 * depending on what is open.
 */
#include "Caldex5Sys.h"

#include <cwchar>

#include "CaldexKeys.h"
#include "CaldexRes.h"
#include "PageStyle.h"
#include "PluginGlobals.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CCaldex5Sys, CCaldexSys)

namespace {

const wchar_t* Lang(const wchar_t* english, const wchar_t* chinese) { return CaldexEnglish() ? english : chinese; }

// SetModeLamp walks this list to put out the lamps of the other modes, so it must hold each
// control that LampOfMode returns. A lamp left out would never be switched by a mode change.
const int kModeLamps[] = {4026, 4027, 4028, 4034, 4035, 4036, 4037};

// SysMode -> mode lamp control.
int LampOfMode(int mode) {
  // These pairs repeat the ones passed by the Show...Mode methods (Auto is mode 2 and lamp 4026 in
  // both), so change both places together. Mode 3 and unknown modes give 0, which matches no lamp
  // and leaves the whole group dark.
  switch (mode) {
    case 0: return 4034;
    case 1: return 4027;
    case 2: return 4026;
    case 4: return 4036;
    case 5: return 4028;
    case 6: return 4035;
    case 7: return 4037;
    default: return 0;
  }
}

// The mode caption of a SysMode (the edit mode's too: the bar must not keep the mode left).
const wchar_t* const* ModeCaption(int mode) {
  static const wchar_t* const kNone[2] = {L"", L""};
  // A negative mode means the core has none yet. It must be caught before the table is indexed,
  // because the test at the end checks only the upper bound.
  if (mode < 0) return kNone;
  // The row number is the mode, the column is 0 for English and 1 for Chinese. The empty row for
  // mode 3 holds the place so that 4 to 7 keep their index.
  static const wchar_t* const kCaptions[][2] = {{L"Edit", L"编辑"},   {L"MDI", L"MDI"},           {L"Auto", L"自动执行"},
                                                {L"", L""},           {L"Inc. JOG", L"增量寸动"}, {L"Home", L"寻原点"},
                                                {L"Continus JOG", L"连续寸动"}, {L"MPG", L"手轮"}};
  return mode < 8 ? kCaptions[mode] : kNone;
}

}  // namespace

CCaldex5Sys::CCaldex5Sys() : CCaldexSys(IDD_CALDEX5) {
  m_nBackgroundId = IDB_CALDEX_PANEL;
  const int layout[19] = {372, 240, 72, 18, 16, 231, 0, 372, 90, 72, 326, 462, 21, 49, 36, 16, 231, 15, 14};
  // The 17th value is the Caldex input line's width; the shared table has no slot for it.
  for (int i = 0, k = 0; i < 19; ++i) {
    if (i == 16) {
      CaldexLook::nInputWidth = layout[i];
      continue;
    }
    // k falls one behind i once the 17th value is taken out: layout[17], 15, lands in
    // PageLayout[16] and layout[18], 14, in PageLayout[17].
    PageLayout[static_cast<size_t>(k++)] = layout[i];
  }
  // Colours are in COLORREF order, 0xBBGGRR, so 0x0037FF is an orange red and 0xFA3232 a blue.
  // Slots 9, 10, 13 and 14 are not written here and keep their values; the mode bar and soft keys
  // read 10 and 13.
  PageColors[0] = PageColors[1] = 0xC0C0C0;
  PageColors[2] = 0;
  PageColors[3] = 0xFFFFFF;
  PageColors[4] = 0x00FF00;
  PageColors[5] = 0;
  PageColors[6] = 0xFA3232;
  PageColors[7] = 0x007D00;
  PageColors[8] = 0xFFFFFF;
  PageColors[11] = 0x0037FF;
  PageColors[12] = 0xFFCC66;
  PageColors[15] = 0x00FF00;
  PageColors[16] = 0x808000;
  PageStyle.m_bFlag = 1;
  // The fonts follow the Caldex layout.
  CreateVantorPageFonts();
  // An MFC font object must let go of its old GDI font before CreateFont attaches a new one. Only
  // font 0, the title page's, is replaced, so this has to come after CreateVantorPageFonts.
  PageStyle.m_font[0].DeleteObject();
  PageStyle.m_font[0].CreateFont(18, 0, 0, 0, 600, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 CLEARTYPE_QUALITY, 0, L"Arial");
  HINSTANCE res = AfxGetResourceHandle();
  // The resource numbers run on without a gap: 5021 to 5024 rapid, 5025 to 5045 feed, 5046 to 5053
  // spindle. Each array index is also the knob's stop number in OnKnob, so pictures and stops must
  // keep the same order.
  for (int i = 0; i < 4; ++i) m_rapidBitmaps[i] = ::LoadBitmapW(res, MAKEINTRESOURCEW(5021 + i));
  for (int i = 0; i < 21; ++i) m_feedBitmaps[i] = ::LoadBitmapW(res, MAKEINTRESOURCEW(5025 + i));
  for (int i = 0; i < 8; ++i) m_spindleBitmaps[i] = ::LoadBitmapW(res, MAKEINTRESOURCEW(5046 + i));
}

// The bitmaps come from plain LoadBitmapW and a static control does not free a bitmap set on it,
// so they are deleted here. A bitmap that failed to load is null and is skipped.
CCaldex5Sys::~CCaldex5Sys() {
  for (HBITMAP b : m_rapidBitmaps)
    if (b) ::DeleteObject(b);
  for (HBITMAP b : m_feedBitmaps)
    if (b) ::DeleteObject(b);
  for (HBITMAP b : m_spindleBitmaps)
    if (b) ::DeleteObject(b);
  if (m_pPopup && m_pPopup->GetSafeHwnd()) m_pPopup->DestroyWindow();
  m_pPopup.reset();
  // The map only borrows its pointers; the button objects belong to m_keys.
  m_keyMap.clear();
}

void CCaldex5Sys::DoDataExchange(CDataExchange* pDX) {
  CCaldexSys::DoDataExchange(pDX);
  // DDX_Control fails on a control the template does not have, so each knob is looked up first. A
  // knob left out stays without a window, and the later GetSafeHwnd tests pass over it.
  if (::GetDlgItem(m_hWnd, IDC_RAPID_KNOB)) DDX_Control(pDX, IDC_RAPID_KNOB, m_rapidKnob);
  if (::GetDlgItem(m_hWnd, IDC_FEED_KNOB)) DDX_Control(pDX, IDC_FEED_KNOB, m_feedKnob);
  if (::GetDlgItem(m_hWnd, IDC_SPINDLE_KNOB)) DDX_Control(pDX, IDC_SPINDLE_KNOB, m_spindleKnob);
}

BOOL CCaldex5Sys::OnInitDialog() {
  CString path;
  const wchar_t* prog = conSysGetProgPath();
  path.Format(L"%s%s", prog ? prog : L"", L"\\language\\caldex\\menu.json");
  m_menu.Load(std::wstring(static_cast<const wchar_t*>(path)), CaldexEnglish() ? "menus1" : "menus");
  CCaldexSys::OnInitDialog();
  // The knobs get their windows through DoDataExchange during the base start-up, so pictures can
  // be set only after it. These three lines choose the starting pictures, stops 0, 10 and 5, and
  // send no rate to the core.
  if (m_rapidKnob.GetSafeHwnd()) m_rapidKnob.SetBitmap(m_rapidBitmaps[0]);
  if (m_feedKnob.GetSafeHwnd()) m_feedKnob.SetBitmap(m_feedBitmaps[10]);
  if (m_spindleKnob.GetSafeHwnd()) m_spindleKnob.SetBitmap(m_spindleBitmaps[5]);
  return TRUE;
}

void CCaldex5Sys::SwitchSystem() {
  // The same test on g_nMachineKind names the model in FillPluginInfo; the two must agree, or the
  // listed model and the opened folder would differ.
  conSwitchSystem(g_nMachineKind == 1 ? L"caldex\\C5M" : L"caldex\\C5T", L"coderule\\melvar.cmt",
                  L"coderule\\melvar_macro.cmt");
}

// Each page gets m_pSys, and the title and status pages their font, before Create. Creating a
// dialog runs its WM_INITDIALOG handler at once, so anything that handler needs has to be in place
// by then.
void CCaldex5Sys::CreatePages() {
  m_pTitlePage = new CCaldex5Title();
  m_pTitlePage->m_pSys = this;
  m_pTitlePage->m_pFont = &PageStyle.m_font[0];
  m_pTitlePage->Create(IDD_CALDEX_TITLE, this);
  m_pStatusPage = new CCaldex5Status();
  m_pStatusPage->m_pSys = this;
  m_pStatusPage->m_pFont = &PageStyle.m_font[6];
  m_pStatusPage->Create(IDD_CALDEX_STATUS, this);
  m_pPosPage = new CCaldexPos();
  m_pPosPage->m_pSys = this;
  m_pPosPage->Create(IDD_CALDEX_POS, this);
  m_pPrgPage = new CCaldexPrg();
  m_pPrgPage->m_pSys = this;
  m_pPrgPage->Create(IDD_CALDEX_PRG, this);
  m_pOffsetPage = new CCaldexOffset();
  m_pOffsetPage->m_pSys = this;
  m_pOffsetPage->Create(IDD_CALDEX_OFFSET, this);

  const CPageLayout& L = PageLayout;
  if (::GetDlgItem(m_hWnd, IDC_MODE_BAR) && m_modeBar.SubclassDlgItem(IDC_MODE_BAR, this)) {
    m_modeBar.m_pFont = &PageStyle.m_font[6];
    m_modeBar.m_crBackground = PageColors[0];
    m_modeBar.m_crMemBackground = PageColors[0];
    m_modeBar.m_crText = PageColors[2];
    // The bar starts one input-line width to the right of the page edge and directly under the
    // page. Its height h is the same row plus line height that LayoutInputLine adds to reach the
    // soft keys, so the two strips meet without overlapping; change both sums together.
    const int x = L.nPageLeft + CaldexLook::nInputWidth, y = L.nTitleHeight + L.nPageHeight + L.nScreenTop;
    const int w = CaldexLook::nInputWidth, h = L.nRowHeight + L.nLineHeight;
    ::SetWindowPos(m_modeBar.GetSafeHwnd(), nullptr, x, y, w, h, SWP_NOZORDER | SWP_HIDEWINDOW | SWP_NOACTIVATE);
    m_modeBar.CreateMemoryDC(RECT{0, 0, w, h});
    // The grid must exist before m_rows[0] is used. Column 0 holds the machine state, 1 the mode,
    // 2 stays empty and 3 is the alarm cell; SetModeBarText and the blink calls rely on these
    // numbers.
    m_modeBar.BuildEqualGrid(1, 4);
    auto& row = m_modeBar.m_rows[0];
    for (auto& cell : row) cell.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    row[0].crBack = row[1].crBack = PageColors[16];
    // The alarm cell starts with the same two colours that are set below as the steady pair, so it
    // looks the same before the first blink as in the steady state.
    row[3].crBack = PageColors[10];
    row[0].crText = row[1].crText = row[2].crText = PageColors[15];
    row[3].crText = PageColors[13];
    const bool en = CaldexEnglish();
    row[0].text = en ? L"Ready" : L"就绪";
    row[1].text = ModeCaption(CaldexCoreMode())[en ? 0 : 1];
    row[2].text = L"";
    row[3].text = en ? L"Alarm" : L"警报";
    m_modeBar.m_crBlinkBack = PageColors[11];
    m_modeBar.m_crBlinkText = PageColors[13];
    m_modeBar.m_crSteadyBack = PageColors[10];
    m_modeBar.m_crSteadyText = PageColors[13];
    m_modeBar.PaintAll(&m_modeBar.m_memDC);
  }
}

void CCaldex5Sys::CreateKeys() {
  // Looks up an already loaded picture stream and gives null for an unknown id. No reference is
  // added, so the stream stays in the care of m_pngStreams.
  auto stream = [this](unsigned id) -> IStream* {
    auto it = m_pngStreams.find(id);
    return it == m_pngStreams.end() ? nullptr : it->second.second;
  };
  // Turns a template control into a custom button. A control that is absent or cannot be
  // subclassed gives null and is simply left out; otherwise m_keys takes ownership and the caller
  // gets a borrowed pointer.
  auto make = [&](int id, CFont* first, CFont* second, unsigned face) -> CCtrlButtonCustom* {
    if (!::GetDlgItem(m_hWnd, id)) return nullptr;
    auto key = std::make_unique<CCtrlButtonCustom>();
    if (!key->SubclassDlgItem(static_cast<UINT>(id), this)) return nullptr;
    key->m_pFirstFont = first;
    key->m_pSecondFont = second;
    key->m_crPressed = key->m_crNormal = key->m_crFrame = 0x615140;
    key->m_crText = 0xFFFFFF;
    key->SetImage(stream(face), face);
    CCtrlButtonCustom* raw = key.get();
    m_keys[id] = std::move(key);
    return raw;
  };
  CFont* f2 = &PageStyle.m_font[1];
  CFont* f4 = &PageStyle.m_font[3];
  CFont* f5 = &PageStyle.m_font[4];
  for (int id = 2001; id <= 2010; ++id) make(id, f4, f4, IDB_CALDEX_SOFTKEY);
  if (CCtrlButtonCustom* k = Key(2001)) k->SetText(L"◄");
  if (CCtrlButtonCustom* k = Key(2010)) k->SetText(L"►");
  // Only keys 2011 to 2055 go into m_keyMap; the soft keys, the 2068 to 2072 row and the 3000 keys
  // are made without an entry. Up to 2050 the second font differs from the first, from 2051 both
  // are the same.
  for (int id = 2011; id <= 2050; ++id)
    if (CCtrlButtonCustom* k = make(id, f4, f2, IDB_CALDEX_KEY)) m_keyMap[id] = k;
  for (int id = 2051; id <= 2055; ++id)
    if (CCtrlButtonCustom* k = make(id, f4, f4, IDB_CALDEX_KEY)) m_keyMap[id] = k;
  for (int id = 2068; id <= 2072; ++id) make(id, f4, f4, IDB_CALDEX_FKEY);
  // The face is a file name without its ending, and the caption is text set in addition to the
  // icon. The 3000 keys in this table are created from it, so removing a row removes the button,
  // not just its icon.
  const struct {
    int id;
    const wchar_t* face;
    const wchar_t* caption;
  } faces[] = {{2045, L"pagedown", nullptr}, {2044, L"pageup", nullptr}, {2047, L"up", nullptr},
               {2046, L"down", nullptr},     {2048, L"left", nullptr},   {2049, L"right", nullptr},
               {2051, L"UP", nullptr},       {2043, L"RESET", nullptr},  {3031, L"edit", nullptr},
               {3032, L"Auto", nullptr},     {3036, L"jog", nullptr},    {3034, L"home", nullptr},
               {3027, L"down", L"X"},        {3025, L"up", L"X"},        {3030, L"left", L"Z"},
               {3033, L"mdi", nullptr},      {3058, L"hnd", nullptr},    {3038, L"skip", nullptr},
               {3039, L"sbk", nullptr},      {3040, L"dry", nullptr},    {3054, L"optstop", nullptr},
               {3035, L"inc", nullptr},      {3026, L"rapid", nullptr},  {3020, L"coolon", nullptr},
               {3019, L"lub", nullptr},      {3021, L"tool_white", nullptr}, {3009, L"cw", nullptr},
               {3007, L"ccw", nullptr},      {3008, L"spstop", nullptr}, {3022, L"right", L"Z"}};
  CString folder;
  folder.Format(L"%s%s", m_szModuleFolder, L"\\media\\pic");
  for (const auto& f : faces) {
    CCtrlButtonCustom* k = Key(f.id);
    // Keys such as 2045 were made by the loops above and only get their icon here, while 3031 is
    // created on the spot. A number below 3000 that has no button is skipped, not created, since
    // making a key twice would replace the object m_keys already owns.
    if (!k) k = f.id >= 3000 ? make(f.id, f5, f5, IDB_CALDEX_KEY) : nullptr;
    if (!k) continue;
    CString file;
    file.Format(L"%s\\%s.png", static_cast<const wchar_t*>(folder), f.face);
    k->SetIcon(file, 1);
    if (f.caption) k->SetText(f.caption);
  }
  // These two are subclassed for both models but get neither icon nor caption here.
  for (int id : {3023, 3029}) make(id, f5, f5, IDB_CALDEX_KEY);
  // Both models share the template, whose +Y/-Y keys are hidden: the mill's Y axis jogs by them.
  if (g_nMachineKind == 1)
    for (int id : {3023, 3029, IDC_LAMP_FIRST + 7, IDC_LAMP_FIRST + 22})
      if (HWND w = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(w, SW_SHOWNA);
  // A lamp's place in m_lamps is its control number minus IDC_LAMP_FIRST, the same sum callers of
  // SetLamp use. A missing control therefore leaves its slot unused instead of moving the later
  // lamps up.
  for (int k = 0; k < 24; ++k) {
    const int id = IDC_LAMP_FIRST + k;
    if (!::GetDlgItem(m_hWnd, id) || !m_lamps[k].SubclassDlgItem(static_cast<UINT>(id), this)) continue;
    m_lamps[k].m_crBackground = kCaldexLampDark;
    ::SetWindowPos(m_lamps[k].GetSafeHwnd(), nullptr, 0, 0, 40, 6, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const struct {
    int id;
    const wchar_t* picture;
  } pictures[] = {{1041, L"rtsp"}, {1042, L"rtrp"}, {1043, L"rtfd"}};
  for (int i = 0; i < 3; ++i) {
    CCtrlStaticKey& key = m_pictureKeys[i];
    if (!::GetDlgItem(m_hWnd, pictures[i].id) || !key.SubclassDlgItem(static_cast<UINT>(pictures[i].id), this)) continue;
    key.m_crBackground = 0x615140;
    // The place is measured before the picture is loaded, then turned from screen to panel
    // coordinates, because SetWindowPos on a child expects the latter.
    RECT place;
    ::GetWindowRect(key.GetSafeHwnd(), &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    CString file;
    file.Format(L"%s\\%s.png", static_cast<const wchar_t*>(folder), pictures[i].picture);
    key.SetImageFile(file, TRUE);
    // The label keeps its place under the knob, whatever the picture's size.
    ::SetWindowPos(key.GetSafeHwnd(), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// ---- modes and lamps ----

void CCaldex5Sys::SetModeBarText(int column, const wchar_t* english, const wchar_t* chinese) {
  // Until CreatePages has built the grid there is no row to write to, so early calls are dropped.
  if (!m_modeBar.GetSafeHwnd() || m_modeBar.m_rows.empty()) return;
  m_modeBar.SetCellText(Lang(english, chinese), 0, column);
}

// Lights one mode lamp and puts out the rest of the group. Passing 0 matches none of them and
// darkens all seven.
void CCaldex5Sys::SetModeLamp(int lampControl) {
  for (int control : kModeLamps) SetLamp(control - IDC_LAMP_FIRST, control == lampControl);
}

// Common path of the mode changes: caption on the bar and the status page, then lamp, then title
// page. With a null English text both captions stay as they are and only the lamp and the title
// change.
void CCaldex5Sys::ShowMode(const wchar_t* english, const wchar_t* chinese, int lampControl, int sysMode) {
  if (english) {
    SetModeBarText(1, english, chinese);
    if (m_pStatusPage) m_pStatusPage->SetCellText(Lang(english, chinese), 0);
  }
  SetModeLamp(lampControl);
  if (m_pTitlePage) m_pTitlePage->SetMode(sysMode);
}

void CCaldex5Sys::ShowAutoMode() { ShowMode(L"Auto", L"自动执行", 4026, 2); }
void CCaldex5Sys::ShowMdiMode() {
  ShowMode(L"MDI", L"MDI", 4027, 1);
  // MDI alone also sets the title's program number to 0.
  if (m_pTitlePage) m_pTitlePage->SetProgramNumber(0);
}
void CCaldex5Sys::ShowJogMode() { ShowMode(L"Continus JOG", L"连续寸动", 4035, 6); }
void CCaldex5Sys::ShowMpgMode() { ShowMode(L"MPG", L"手轮", 4037, 7); }
void CCaldex5Sys::ShowIncJogMode() { ShowMode(L"Inc. JOG", L"增量寸动", 4036, 4); }
void CCaldex5Sys::ShowHomeMode() { ShowMode(L"Home", L"寻原点", 4028, 5); }
void CCaldex5Sys::ShowEditMode() {
  ShowMode(L"Edit", L"编辑", 4034, 0);
  if (m_pStatusPage) m_pStatusPage->SelectModeCell(0);
}

// The base does its own power-off work first; then the panel's bars are hidden, all 24 lamps go
// out, not just the mode group, and an open popup is closed.
void CCaldex5Sys::ShowPowerOff() {
  CCaldexSys::ShowPowerOff();
  for (CWnd* w : {static_cast<CWnd*>(&m_softKeyBar), static_cast<CWnd*>(&m_inputLine), static_cast<CWnd*>(&m_modeBar)})
    if (w->GetSafeHwnd()) w->ShowWindow(SW_HIDE);
  for (int k = 0; k < 24; ++k) SetLamp(k, false);
  ClosePopup();
}

void CCaldex5Sys::ResetRapidLamp() {
  // The mode lamps and caption show the core's mode; after power on the core has none until a
  // mode key.
  const int mode = CaldexCoreMode();
  // With no mode in the core, LampOfMode gives 0 and ModeCaption two empty strings, so the lamps
  // go dark and the caption is blanked by the ordinary path.
  SetModeLamp(LampOfMode(mode));
  SetModeBarText(1, ModeCaption(mode)[0], ModeCaption(mode)[1]);
  // The rate is set before the captions are refreshed, the same order as in OnKnob.
  conSetRapidRate(0.1);
  ShowOverrideCaptions();
  if (m_nPageIndex == 1 && m_pPosPage) m_pPosPage->ResetView();
}

void CCaldex5Sys::ShowExecuting() { ShowStateText(L"Executing...", L"加工中..."); }
void CCaldex5Sys::ShowPause() { ShowStateText(L"Pause", L"暂停"); }
void CCaldex5Sys::ShowReady() { ShowStateText(L"Ready", L"就绪"); }

// Without a blinking alarm cell the text is written directly. While it blinks the core's alarm
// count decides: with one alarm left after RESET, a call from ShowReady ends as Not Ready; with
// none left the blinking stops and Ready is shown.
void CCaldex5Sys::ShowStateText(const wchar_t* english, const wchar_t* chinese) {
  // A run that stops at an alarm, or a RESET that leaves one, never hides it behind 暂停 or 就绪.
  if (m_modeBar.IsBlinking()) {
    if (conGetAlarmInfo(nullptr, 0) > 0) {
      SetModeBarText(0, L"Not Ready", L"未就绪");
      return;
    }
    // Gone without its notice yet (RESET cleared it): the notice finds the bar ready already.
    m_modeBar.StopBlink(0, 3);
  }
  SetModeBarText(0, english, chinese);
}

// The alarm number is not used; only on and the core's count matter. If two alarms stand and one
// ends, the count is still 1 and nothing changes; when the second ends it is 0 and the bar goes
// back to Ready. The blinking started here is also what ShowStateText tests.
void CCaldex5Sys::ShowReadyState(const int&, const bool& on) {
  // Every alarm number counts: the program's (022 and the like) as much as the machine's.
  if (on) {
    m_modeBar.StartBlink(0, 3);
    SetModeBarText(0, L"Not Ready", L"未就绪");
  } else if (conGetAlarmInfo(nullptr, 0) == 0) {
    // One alarm gone may leave another standing (the emergency stop, an over-travel).
    m_modeBar.StopBlink(0, 3);
    SetModeBarText(0, L"Ready", L"就绪");
  }
}

// Axes 0, 1 and 2 use lamps 4030, 4029 and 4040, which are not in axis order, hence the table.
// Other axes are ignored, and m_refFlags keeps the same state as the lamp.
void CCaldex5Sys::SetIndicatorLamp(const int& axis, const bool& on) {
  static const int kLamp[3] = {4030, 4029, 4040};
  if (axis < 0 || axis > 2) return;
  SetLamp(kLamp[axis] - IDC_LAMP_FIRST, on);
  m_refFlags[axis] = on ? 1 : 0;
}

// ---- pages ----

void CCaldex5Sys::ShowPage() {
  if (!conIsPowerOn()) {
    ShowPowerOff();
    return;
  }
  // Accepts pages that were not created and windows that do not exist yet, so the cases below need
  // no tests of their own.
  auto show = [](CWnd* w, bool on) {
    if (w && w->GetSafeHwnd()) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
  };
  switch (m_nPageIndex) {
    case 0:
    case 1:
      show(m_pPosPage, true);
      show(&m_softKeyBar, true);
      show(&m_inputLine, true);
      show(m_pStatusPage, true);
      show(&m_modeBar, true);
      show(m_pPrgPage, false);
      show(m_pOffsetPage, false);
      break;
    // Pages 2 to 7 do not touch the input line, the status page or the mode bar; these stay as the
    // page before left them. Page 4 leaves the soft-key bar alone as well.
    case 2:
    case 3:
      show(m_pPrgPage, m_nPageIndex == 2);
      show(m_pOffsetPage, m_nPageIndex == 3);
      show(m_pPosPage, false);
      show(&m_softKeyBar, true);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      show(m_pPosPage, false);
      show(m_pPrgPage, false);
      show(m_pOffsetPage, false);
      if (m_nPageIndex != 4) show(&m_softKeyBar, true);
      break;
    default: break;
  }
}

// ---- soft keys ----

void CCaldex5Sys::LayoutInputLine() {
  // In spite of the name, this places and styles the soft-key bar. It is positioned hidden, and
  // ShowPage makes it visible.
  if (!m_softKeyBar.GetSafeHwnd()) return;
  const CPageLayout& L = PageLayout;
  const int y = L.nPageHeight + L.nRowHeight + L.nLineHeight + L.nTitleHeight + L.nScreenTop;
  ::SetWindowPos(m_softKeyBar.GetSafeHwnd(), nullptr, L.nScreenLeft, y, L.nScreenWidth, L.nSpare2,
                 SWP_NOZORDER | SWP_HIDEWINDOW | SWP_NOACTIVATE);
  m_softKeyBar.m_pFont = &PageStyle.m_font[3];
  m_softKeyBar.m_nCaptionMode = 1;
  m_softKeyBar.m_cells.RemoveAll();
  // The widths are shares of the bar: eight times 0.125 fills it exactly. The resulting cell count
  // is the limit that the index checks of the soft-key methods test against.
  m_softKeyBar.LayoutCells(std::vector<float>(8, 0.125f), 0);
  m_softKeyBar.m_crFill = PageColors[0];
  m_softKeyBar.m_crDefaultText = PageColors[3];
  m_softKeyBar.m_crPressedFill = PageColors[0];
  m_softKeyBar.m_crPressedText = CaldexLook::crSoftKeyLit;
  m_softKeyBar.Invalidate(TRUE);
}

// Sets caption and pressed state but not the cell's own text colour, so callers that need the
// plain colour reset crText themselves. Null text empties the key, the pointer argument is
// ignored, and an index outside the bar throws.
void CCaldex5Sys::SetSoftKey(int index, const wchar_t* text, const bool*, const bool& pressed) {
  if (index < 0 || index >= m_softKeyBar.m_cells.GetSize()) AfxThrowInvalidArgException();
  auto& cell = m_softKeyBar.m_cells[index];
  cell.strText = text ? text : L"";
  cell.bPressed = pressed ? 1 : 0;
  if (m_softKeyBar.GetSafeHwnd()) ::InvalidateRect(m_softKeyBar.GetSafeHwnd(), &cell.rect, TRUE);
}

void CCaldex5Sys::RefreshSoftKeys() {
  // Every key: a level with fewer items leaves no caption of the level before.
  const bool no = false;
  for (int i = 0; i < m_softKeyBar.m_cells.GetSize(); ++i) SetSoftKey(i, m_menu.ItemName(i).c_str(), nullptr, no);
  // Back at the program level in MDI its first key stays lit, as on entering it.
  std::string id;
  m_menu.CurrentId(id);
  // Mode 1 is MDI. Being at the root is ruled out separately, so the lamp is set only inside the
  // program level.
  if (id == "program" && !m_menu.IsAtRoot() && m_softKeyBar.m_cells.GetSize() > 0) SetSoftKeyLamp(0, conSysModeCmp(1));
}

// Lighting a key also sets bPressed, and OnSoftKey refuses a pressed key. A lit key therefore
// cannot be chosen again until it is put out here or by SetSoftKey, or the menu is restarted
// through PressSoftKey.
void CCaldex5Sys::SetSoftKeyLamp(int index, const bool& on) {
  if (index < 0 || index >= m_softKeyBar.m_cells.GetSize()) AfxThrowInvalidArgException();
  auto& cell = m_softKeyBar.m_cells[index];
  cell.crText = on ? CaldexLook::crSoftKeyLit : PageColors[13];
  cell.bPressed = on ? 1 : 0;
  if (m_softKeyBar.GetSafeHwnd()) ::InvalidateRect(m_softKeyBar.GetSafeHwnd(), &cell.rect, TRUE);
}

// Returns true only when a new menu level was entered. A lit key returns false with id and exec
// untouched; a key that opens no level also returns false, but with id filled, so callers must
// look at id and exec as well as the result.
bool CCaldex5Sys::OnSoftKey(const int& n, std::string& id, int& exec) {
  if (n < 0 || n >= m_softKeyBar.m_cells.GetSize()) AfxThrowInvalidArgException();
  if (m_softKeyBar.m_cells[n].bPressed) return false;
  int count = 0;
  if (!m_menu.Enter(n, count, exec, id)) {
    if (id.empty()) m_menu.CurrentId(id);
    return false;
  }
  m_menu.CurrentId(id);
  const bool no = false;
  for (int i = 0; i < m_softKeyBar.m_cells.GetSize(); ++i) {
    // With a count of 3, cells 0 to 2 take the new names and the others are blanked. The pressed
    // flags are cleared in the same pass, which is why the program lamp is set only afterwards.
    SetSoftKey(i, i < count ? m_menu.ItemName(i).c_str() : L"", nullptr, no);
    m_softKeyBar.m_cells[i].crText = PageColors[13];
  }
  if (id == "program") SetSoftKeyLamp(0, conSysModeCmp(1));
  return true;
}

// Acts as if key n were pressed on the root menu. The id and exec that OnSoftKey reports are
// dropped, so only the change of menu level takes effect.
void CCaldex5Sys::PressSoftKey(const int& n) {
  m_menu.Reset();
  // A page key starts from the root menu: no key of the page left stays lit (a lit key refuses).
  for (int i = 0; i < m_softKeyBar.m_cells.GetSize(); ++i) {
    m_softKeyBar.m_cells[i].bPressed = 0;
    m_softKeyBar.m_cells[i].crText = PageColors[13];
  }
  std::string id;
  int exec = 0;
  OnSoftKey(n, id, exec);
}

// False means the menu could not go back, and the bar stays unchanged.
bool CCaldex5Sys::SoftKeyBack(std::string& id) {
  if (!m_menu.Back(id)) return false;
  RefreshSoftKeys();
  // Only the text colour is reset. A pressed flag that RefreshSoftKeys has just set on the first
  // key in MDI remains, so that key still refuses a press.
  for (int i = 0; i < m_softKeyBar.m_cells.GetSize(); ++i) m_softKeyBar.m_cells[i].crText = PageColors[13];
  if (m_softKeyBar.GetSafeHwnd()) m_softKeyBar.Invalidate(TRUE);
  return true;
}

bool CCaldex5Sys::IsAtRootMenu() { return m_menu.IsAtRoot(); }

// ---- popup and input ----

void CCaldex5Sys::OpenPopup(CWnd* anchor, const wchar_t* title, const wchar_t* prompt, bool withInput, bool centred) {
  // One popup at a time: a request while one is open is ignored and its texts are not taken over.
  if (IsPopupOpen()) return;
  CWnd* parent = anchor && anchor->GetSafeHwnd() ? anchor : this;
  m_pPopup = std::make_unique<CPopupWnd>();
  // After a failed Create the object is dropped, so no popup without a window is left behind.
  if (!m_pPopup->Create(IDD_CALDEX_POPUP, parent)) {
    m_pPopup.reset();
    return;
  }
  m_pPopup->Show(prompt, title, parent, withInput, centred);
}

// Tests the window as well as the object, because the window can be gone while m_pPopup still
// holds its object. OpenPopup then replaces that object.
bool CCaldex5Sys::IsPopupOpen() { return m_pPopup && m_pPopup->GetSafeHwnd(); }

void CCaldex5Sys::ClosePopup() {
  if (!m_pPopup) return;
  if (m_pPopup->GetSafeHwnd()) m_pPopup->DestroyWindow();
  m_pPopup.reset();
}

// An open popup takes precedence over the input line, as it does in GetInputText, so clearing and
// reading concern the same field.
void CCaldex5Sys::ClearInput() {
  if (IsPopupOpen()) m_pPopup->m_input.Clear();
  else if (m_inputLine.GetSafeHwnd()) m_inputLine.Clear();
}

void CCaldex5Sys::PopupChar(wchar_t c) {
  // Sent as WM_CHAR, the character takes the same way as a typed one, and SendMessage returns only
  // after it has been handled.
  if (IsPopupOpen() && m_pPopup->m_input.GetSafeHwnd()) ::SendMessageW(m_pPopup->m_input.GetSafeHwnd(), WM_CHAR, c, 0);
}

void CCaldex5Sys::RouteChar(wchar_t c) {
  // A semicolon goes only to the program page (2) or the position page (1) and is dropped
  // elsewhere, even with a popup open. Other characters go to the offset page (3) while it is
  // current, otherwise to the popup.
  if (c == L';') {
    if (m_nPageIndex == 2 && m_pPrgPage) m_pPrgPage->InputChar(c);
    else if (m_nPageIndex == 1 && m_pPosPage) m_pPosPage->InputChar(c);
    return;
  }
  if (m_nPageIndex == 3 && m_pOffsetPage) m_pOffsetPage->InputChar(c);
  else PopupChar(c);
}

CString CCaldex5Sys::GetInputText() {
  if (IsPopupOpen()) return m_pPopup->GetText();
  return m_inputLine.m_strText;
}

// Returns the length of the text whether or not a popup took it, so the result does not tell if it
// was shown. An empty or null text gives 0 and leaves the old prompt.
int CCaldex5Sys::SetPopupText(const wchar_t* text) {
  const int n = text ? static_cast<int>(wcslen(text)) : 0;
  if (n > 0 && IsPopupOpen()) m_pPopup->m_prompt.SetWindowTextW(text);
  return n;
}

void CCaldex5Sys::PopupEditKey(wchar_t c) {
  if (IsPopupOpen()) m_pPopup->m_input.ReplaceLastChar(static_cast<WORD>(c));
}

void CCaldex5Sys::SetPopupLetters(bool on) {
  if (IsPopupOpen()) m_pPopup->m_input.m_bAlphaMode = on;
}

// ---- override knobs ----

BEGIN_MESSAGE_MAP(CCaldex5Sys, CCaldexSys)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CCaldex5Sys::OnLButtonDown(UINT, CPoint point) {
  const struct {
    CStatic* picture;
    caldexkeys::Knob knob;
  } knobs[] = {{&m_rapidKnob, caldexkeys::Knob::kRapid},
               {&m_feedKnob, caldexkeys::Knob::kFeed},
               {&m_spindleKnob, caldexkeys::Knob::kSpindle}};
  for (const auto& k : knobs) {
    if (!k.picture->GetSafeHwnd()) continue;
    RECT r;
    ::GetWindowRect(k.picture->GetSafeHwnd(), &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // Knob rectangles are in panel coordinates like the click, with right and bottom edges
    // outside, as usual for a Windows RECT. A click on no knob goes on to the default handling.
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
    OnKnob(k.knob, point.x, point.y, r);
    return;
  }
  Default();
}

void CCaldex5Sys::OnKnob(caldexkeys::Knob knob, int x, int y, const RECT& r) {
  using caldexkeys::Knob;
  const double angle = caldexkeys::KnobAngle(knob, x, y, r.left, r.top, r.right, r.bottom);
  const int stop = caldexkeys::KnobStopAt(knob, angle);
  // A negative stop means the click fell between the stops: no rate or picture is changed, but the
  // displays are still refreshed below.
  if (stop >= 0) {
    int count = 0;
    double half = 0;
    double rate = caldexkeys::KnobStops(knob, &count, &half)[stop].rate;
    CStatic* picture = nullptr;
    HBITMAP bitmap = nullptr;
    switch (knob) {
      case Knob::kRapid: {
        conSetRapidRate(rate);
        // The rapid knob also picks the step size: stop 2 sets its rate, calls conSel_X100 and
        // shows m_rapidBitmaps[2]. The table has four entries, so the rapid knob must not have
        // more than four stops.
        static void(CONCALL* const kIncrements[4])() = {&conSel_X1, &conSel_X10, &conSel_X100, &conSel_X1000};
        kIncrements[stop]();
        picture = &m_rapidKnob;
        bitmap = m_rapidBitmaps[stop];
        break;
      }
      case Knob::kFeed:
        conSetFeedrate(&rate);
        picture = &m_feedKnob;
        bitmap = m_feedBitmaps[stop];
        break;
      default:
        conSetSpRate(&rate);
        picture = &m_spindleKnob;
        bitmap = m_spindleBitmaps[stop];
        break;
    }
    if (picture->GetSafeHwnd()) picture->SetBitmap(bitmap);
  }
  // The pages show the core's rate, also after a click between the stops.
  auto current = [knob] {
    // Reads the rate back instead of reusing the one just sent, so that the pages show what the
    // core really holds.
    return static_cast<float>(knob == Knob::kRapid ? conGetRapidRate() : knob == Knob::kFeed ? conGetFeedRate() : conGetSpRate());
  };
  const float forPos = current();
  if (m_pPosPage) {
    if (knob == Knob::kRapid) m_pPosPage->SetRapidOverride(forPos);
    else if (knob == Knob::kFeed) m_pPosPage->SetFeedOverride(forPos);
    else m_pPosPage->SetSpindleOverride(forPos);
  }
  const float forPrg = current();
  if (m_pPrgPage) {
    if (knob == Knob::kRapid) m_pPrgPage->SetRapidOverride(forPrg);
    else if (knob == Knob::kFeed) m_pPrgPage->SetFeedOverride(forPrg);
    else m_pPrgPage->SetSpindleOverride(forPrg);
  }
  ShowOverrideCaptions();
}
