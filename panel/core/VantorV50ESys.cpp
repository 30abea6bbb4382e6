/*
 * Turns the V70B panel into the V50E by giving it another dialog, its own keys and the handlers
 * behind them. CreateKeys wraps the template's buttons in objects owned by m_keys, then styles
 * them from one table. Clicks arrive in OnCommand, which serves this panel's ids first and leaves
 * the rest to the V70B. The mode and page handlers do nothing with the power off; they tell the
 * core, set the page index and switch the lamps themselves, so a new mode key has to be added to
 * the lamp lists of the others.
 */
#include "VantorV50ESys.h"

#include <cwchar>

#include "PageStyle.h"
#include "VantorOffset.h"
#include "VantorPrg.h"
#include "VantorStatus.h"
#include "VantorTitle.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorV50ESys, CVantorV70BSys)

BEGIN_MESSAGE_MAP(CVantorV50ESys, CVantorV70BSys)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr int kMachZeroZ = 1062;
constexpr int kEsc = 1067;
constexpr int kMachZeroX = 2056;
constexpr int kRew = 2055;
constexpr int kOft = 2042;
constexpr int kPar = 2043;
constexpr int kDgn = 2044;
constexpr int kStep = 3035;
constexpr int kProgZeroX = 3059;
constexpr int kProgZeroZ = 3060;
constexpr int kMpgX = 3061;
constexpr int kMpgZ = 3062;
constexpr int kStepSize = 3063;

// The position in these arrays is the index in m_letterKeys and m_digitKeys, so the order matters:
// entry 10, id 2020, is the K key that CreateKeys treats specially.
const int kLetterIds[13] = {2010, 2023, 2013, 2015, 2024, 2025, 2054, 2053, 2017, 2018, 2020, 2021, 2012};
const int kDigitIds[12] = {2038, 2034, 2035, 2036, 2031, 2032, 2033, 2028, 2029, 2030, 2039, 2037};

// The two-letter keys this panel maps itself (2010 G and 2024 S/] keep the V70B handlers).
struct LetterPair {
  int id;
  wchar_t first, second;
};
// Searched by id, both to recognise a letter key in OnCommand and to find its characters in
// OnLetterKey. An id left out here goes to the V70B.
const LetterPair kLetterPairs[] = {
    {2012, L'R', L'Y'}, {2013, L'X', L'J'}, {2015, L'Z', L'Q'},
    {2017, L'F', L'N'}, {2018, L'I', L'P'}, {2020, L'K', L' '},
    {2021, L'D', L'V'}, {2023, L'M', L'H'}, {2025, L'T', L'L'},
    {2037, L'-', L'+'}, {2039, static_cast<wchar_t>(kDecimalPoint), L'*'},
    {2053, L'W', L'E'}, {2054, L'U', L'/'},
};

// A COLORREF is laid out as blue, green, red from the high byte down: 0xB9B999 has red 0x99 and
// green and blue 0xB9.
constexpr COLORREF kLetterFace = 0xB9B999;
constexpr COLORREF kDigitFace = 0xE0E2DA;
constexpr COLORREF kSwitchText = 0xB4B4B4;

// How one group of keys looks.
struct Look {
  int captionTop;  // caption area top offset (left 0); kDefault keeps the button's own
  COLORREF face;
  COLORREF text;
  bool frame, edges, captions, split, atTop, lamp;
  int pressMode;
};
// A marker far outside the offsets in use, which run from -6 to 0, so that 0 can still be a real
// offset.
constexpr int kDefault = -1000;

}  // namespace

CVantorV50ESys::CVantorV50ESys() : CVantorV70BSys(IDD_VANTOR_V50E) {
  // The Step key stands where the V70B has its spindle-jog key: the mode keys darken it.
  m_nSpindleJogKeyId = kStep;
  // A handwheel key's lamp goes out when another mode is chosen, by a key or the hardware panel.
  m_otherModeKeys = {kMpgX, kMpgZ};
}

void CVantorV50ESys::SwitchSystem() {
  conSwitchSystem(L"vantor\\V50E", L"coderule\\melvar.cmt", L"coderule\\melvar_macro.cmt");
}

// The V70B pages with the V50E's run-information, title, status and program variants, which
// the V70B body picks by the dialog id.
void CVantorV50ESys::CreatePages() { CVantorV70BSys::CreatePages(); }

// Returns the button object for a control, making it on the first call. Later calls give the same
// object, so a key can be fetched again for styling without being subclassed twice. The result is
// null when the template lacks the control or subclassing fails. m_keys owns the object; the
// returned pointer is borrowed and must not be deleted.
CCustomButton* CVantorV50ESys::AddKey(int id) {
  auto it = m_keys.find(id);
  if (it != m_keys.end()) return it->second.get();
  if (!::GetDlgItem(m_hWnd, id)) return nullptr;
  auto key = std::make_unique<CCustomButton>();
  if (!key->SubclassDlgItem(static_cast<UINT>(id), this)) return nullptr;
  CCustomButton* k = key.get();
  m_keys[id] = std::move(key);
  return k;
}

void CVantorV50ESys::CreateKeys() {
  CString folder;
  folder.Format(L"%s%s", m_szModuleFolder, L"\\media\\pic");
  auto picture = [&](CCustomButton* key, const wchar_t* name) {
    if (!key || !name) return;
    CString path;
    path.Format(L"%s\\%s.bmp", folder.GetString(), name);
    key->LoadBitmapFile(path, RGB(0xFF, 0x00, 0xFF));
  };
  CFont* font = &PageStyle.m_font[4];
  // Takes the caption from the window text as it is at this moment, so a text must be set before
  // this runs. Older caption lines are cleared first so that they cannot remain beside the new
  // ones.
  auto captions = [&](CCustomButton* key) {
    CString text;
    key->GetWindowText(text);
    key->m_captionLines.clear();
    key->SetCaption(text);
    key->m_pFont = font;
    key->m_pFont2 = font;
  };

  // The keyboard: letters, then digits.
  for (int i = 0; i < 25; ++i) {
    // The first 13 passes are letters, the other 12 digits: i = 13 takes kDigitIds[0] and i = 24
    // takes kDigitIds[11].
    const bool letter = i < 13;
    CCustomButton* key = AddKey(letter ? kLetterIds[i] : kDigitIds[i - 13]);
    (letter ? m_letterKeys[i] : m_digitKeys[i - 13]) = key;
    // The null has already been stored in the array, so code using these arrays must expect gaps.
    if (!key) continue;
    key->m_bEdges = TRUE;
    key->m_crFace = key->m_crPictureBk = letter ? kLetterFace : kDigitFace;
    key->m_crText = 0;
    key->m_bCaptions = TRUE;
    key->m_bSplitCaption = TRUE;
    key->m_bCaptionsAtTop = TRUE;
    key->m_nPressMode = 2;
    captions(key);
  }
  // Its second character is a blank, which would show nothing as a caption, so a picture stands
  // for it.
  if (CCustomButton* k = m_letterKeys[10]) {  // "K" over a space
    picture(k, L"space");
    k->m_nCaptionTop = 8;
    k->m_nCaptionLeft = 0;
  }

  // The dials (1041 is not on this panel and stays without a window).
  const int dials[3] = {1041, 1042, 1043};
  // The slot follows the position in dials, so 1042 is slot 1 and 1043 slot 2, the two that get
  // pictures below.
  for (int i = 0; i < 3; ++i)
    if (::GetDlgItem(m_hWnd, dials[i])) m_imageKeys[i].SubclassDlgItem(static_cast<UINT>(dials[i]), this);
  // The members keep borrowed pointers to objects in m_keys and are null for keys the template
  // lacks. Styling comes later, when the entry table asks AddKey for the same ids.
  m_progZeroXKey = AddKey(kProgZeroX);
  m_progZeroZKey = AddKey(kProgZeroZ);
  m_machZeroXKey = AddKey(kMachZeroX);
  m_machZeroZKey = AddKey(kMachZeroZ);
  m_mpgXKey = AddKey(kMpgX);
  m_mpgZKey = AddKey(kMpgZ);
  m_stepSizeKey = AddKey(kStepSize);
  AddKey(kStep);
  m_rewKey = AddKey(kRew);
  AddKey(3006);
  m_oftKey = AddKey(kOft);
  m_parKey = AddKey(kPar);
  m_dgnKey = AddKey(kDgn);
  for (int id : {3056, 3057, 3018, 3016}) AddKey(id);
  m_delKey = AddKey(2048);
  m_escKey = AddKey(kEsc);
  m_inputKey = AddKey(2051);
  m_enterKey = AddKey(2027);

  // The values follow the order of the fields in Look. The main differences: reset and cursor keys
  // show a picture without captions or lamp, sw has a frame where mode has edges, and zero does
  // not split its caption.
  const Look reset = {0, 0, kSwitchText, true, false, false, false, false, false, 2};
  const Look cursor = {0, kDigitFace, 0, false, true, false, false, false, false, 2};
  const Look mode = {kDefault, kLetterFace, 0, false, true, true, true, true, true, 2};
  const Look sw = {kDefault, 0, kSwitchText, true, false, true, true, true, true, 2};
  const Look zero = {-6, kDigitFace, 0, false, true, true, true, false, true, 1};
  const Look mpg = {kDefault, kDigitFace, 0, false, true, true, true, true, true, 2};
  struct Entry {
    int id;
    const wchar_t* picture;
    Look look;
  };
  // The look is taken by value, so changing the copy leaves the shared base look as it was for the
  // other rows.
  auto with = [](Look l, int top, COLORREF face, int pressMode) {
    l.captionTop = top;
    l.face = face;
    l.pressMode = pressMode;
    return l;
  };
  const Entry entries[] = {
      {3006, L"reset_white", reset},
      {3000, L"pageup", cursor}, {3001, L"pagedown", cursor}, {3003, L"up", cursor},
      {3002, L"down", cursor}, {3004, L"left", cursor}, {3005, L"right", cursor},
      {3031, nullptr, mode}, {3032, nullptr, mode}, {3036, nullptr, mode},
      {kOft, nullptr, mode}, {kPar, nullptr, mode}, {kDgn, nullptr, mode},
      {3040, nullptr, sw}, {kStep, nullptr, sw}, {3039, nullptr, sw}, {kRew, nullptr, sw},
      {2048, nullptr, sw}, {kEsc, nullptr, sw}, {2051, nullptr, sw}, {2027, nullptr, sw},
      {kProgZeroZ, L"wcsz", zero}, {kProgZeroX, L"wcsx", zero}, {kMachZeroX, L"refx", zero},
      {kMachZeroZ, L"refz", zero}, {kStepSize, L"step", zero},
      {kMpgX, nullptr, mpg}, {kMpgZ, nullptr, mpg},
      {3030, L"left", zero}, {3022, L"right", zero}, {3027, L"down", zero}, {3025, L"up", zero},
      {3026, L"rapid", with(zero, -6, kDigitFace, 2)},
      {3020, L"cool", with(zero, -6, kLetterFace, 2)}, {3021, L"tool", with(zero, -6, kLetterFace, 1)},
      {3009, L"cw", with(zero, -6, kLetterFace, 2)}, {3007, L"ccw", with(zero, -6, kLetterFace, 2)},
      {3008, L"stop", with(zero, -6, kLetterFace, 2)},
      {3056, L"up", with(zero, -4, kDigitFace, 1)}, {3057, L"down", with(zero, -4, kDigitFace, 1)},
      {3018, L"up", with(zero, -4, kDigitFace, 1)}, {3016, L"down", with(zero, -4, kDigitFace, 1)},
      {3047, L"cycstart", with(zero, -4, 0x32C800, 2)}, {3048, L"cycstop", with(zero, -4, 0x00C8C8, 2)},
  };
  // The jog keys' captions name their axis.
  const std::pair<int, const wchar_t*> jogTexts[] = {{3030, L"Z"}, {3022, L"Z"}, {3027, L"X"}, {3025, L"X"}};
  // This has to come before the loop below, which copies each window text into the button's
  // caption.
  for (const auto& t : jogTexts)
    if (CWnd* w = GetDlgItem(t.first)) w->SetWindowText(t.second);
  for (const Entry& e : entries) {
    CCustomButton* key = AddKey(e.id);
    // A row for a control the template lacks is passed over, so the table may list more than the
    // dialog has.
    if (!key) continue;
    const Look& l = e.look;
    picture(key, e.picture);
    // With kDefault both the top and the left offset stay the button's own; a given top also puts
    // the left at 0.
    if (l.captionTop != kDefault) {
      key->m_nCaptionTop = l.captionTop;
      key->m_nCaptionLeft = 0;
    }
    key->m_crFace = key->m_crPictureBk = l.face;
    key->m_crText = l.text;
    key->m_bFrame = l.frame;
    key->m_bEdges = l.edges;
    key->m_bCaptions = l.captions;
    key->m_bSplitCaption = l.split;
    key->m_bCaptionsAtTop = l.atTop;
    // Rows without a lamp leave the lamp fields untouched rather than switching them off.
    if (l.lamp) {
      key->m_bLed = TRUE;
      key->m_nLedSize = 3;
      key->m_nLedX = 3;
      key->m_nLedY = 3;
      key->m_nLedShape = 0;
    }
    key->m_nPressMode = l.pressMode;
    // Runs for each row, so a key whose look hides captions still has its text and fonts set.
    captions(key);
  }

  const std::pair<int, const wchar_t*> dialPictures[] = {{1, L"rtrp"}, {2, L"rtfd"}};
  for (const auto& d : dialPictures) {
    CCtrlStaticKey& dial = m_imageKeys[d.first];
    // A dial without a window is left alone; slot 0 is not in this list at all.
    if (!dial.GetSafeHwnd()) continue;
    dial.m_crBackground = 0x161814;
    dial.m_bPostClick = 0;
    CString path;
    path.Format(L"%s\\%s.png", folder.GetString(), d.second);
    dial.SetImageFile(path, TRUE);
  }
  // The template's hidden Y and fourth-axis jog keys stay hidden.
  for (int id : {3023, 3029, 3024, 3028})
    if (CWnd* key = GetDlgItem(id)) key->ShowWindow(SW_HIDE);
}

BOOL CVantorV50ESys::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Other notifications, such as a focus change, carry the same control id and must not work as
  // key presses.
  if (HIWORD(wParam) != BN_CLICKED) return CVantorV70BSys::OnCommand(wParam, lParam);
  const int id = LOWORD(wParam);
  switch (id) {
    case kMachZeroX: OnMachineZeroX(); return TRUE;
    case kMachZeroZ: OnMachineZeroZ(); return TRUE;
    case kProgZeroX: OnProgramZeroX(); return TRUE;
    case kProgZeroZ: OnProgramZeroZ(); return TRUE;
    case kStepSize: OnStepSize(); return TRUE;
    case kMpgX: OnMpgX(); return TRUE;
    case kMpgZ: OnMpgZ(); return TRUE;
    case kStep: OnStepKey(); return TRUE;
    case kOft: OnOftKey(); return TRUE;
    case kPar: OnParKey(); return TRUE;
    // Power off is caught here because this panel has more to hide and darken; power on is left to
    // the V70B.
    case 3051: OnPowerOff(); return TRUE;
    case kRew: OnRewKey(); return TRUE;
    case kEsc: OnEscKey(); return TRUE;
    case kDgn: return TRUE;  // drawn as a page key, no page behind it
    default: break;
  }
  // The comma runs OnLetterKey and then returns TRUE. Keys in neither the switch nor this table,
  // such as 2010 and 2024, fall through to the V70B.
  for (const LetterPair& p : kLetterPairs)
    if (p.id == id) return OnLetterKey(id), TRUE;
  return CVantorV70BSys::OnCommand(wParam, lParam);
}

void CVantorV50ESys::OnLetterKey(int id) {
  for (const LetterPair& p : kLetterPairs)
    if (p.id == id) TypeLetterKey({p.first, p.second});
}

void CVantorV50ESys::OnMachineZeroX() {
  // Axis numbers are 0 for X and 2 for Z here and in the three handlers below, and the core takes
  // them by address.
  const int axis = 0;
  conReturn2MacZero(&axis);
}
void CVantorV50ESys::OnMachineZeroZ() {
  const int axis = 2;
  conReturn2MacZero(&axis);
}
void CVantorV50ESys::OnProgramZeroX() {
  const int axis = 0;
  conReturn2ProgRef(&axis);
}
void CVantorV50ESys::OnProgramZeroZ() {
  const int axis = 2;
  conReturn2ProgRef(&axis);
}

// Steps through 1, 10, 100 and 1000 and back to 1. If the core holds 10, held is 1, the index
// becomes 2 and conSel_X100 is called. An unlisted increment counts as 1000, so the next press
// selects 1.
void CVantorV50ESys::OnStepSize() {
  // The increment may have changed behind this key (power on, the handwheel's selector, the
  // hardware panel): the cycle goes on from the one the core holds.
  int held = 0;
  switch (conGetStepIncrement()) {
    case 1: held = 0; break;
    case 10: held = 1; break;
    case 100: held = 2; break;
    default: held = 3; break;
  }
  m_nStepIndex = (held + 1) % 4;
  // The order must match the held numbers above, since the index is used directly.
  static void(CONCALL* const kSelect[])() = {conSel_X1, conSel_X10, conSel_X100, conSel_X1000};
  kSelect[m_nStepIndex]();
}

// Shared by both handwheel keys, which pass the two ids in opposite order so that exactly one of
// the pair is lit. The core changes mode before the page is told, so the page sees the new mode.
// The shown page is not changed.
void CVantorV50ESys::OnMpg(int litId, int darkId) {
  if (!conIsPowerOn()) return;
  conSysModeSelect(7);
  TellPageModeChanged();
  SetKeyLed(litId, true);
  SetKeyLed(darkId, false);
  for (int id : {3036, kStep, 3032, 3033, 3058, 3034, 3031}) SetKeyLed(id, false);
}
void CVantorV50ESys::OnMpgX() { OnMpg(kMpgX, kMpgZ); }
void CVantorV50ESys::OnMpgZ() { OnMpg(kMpgZ, kMpgX); }

void CVantorV50ESys::OnStepKey() {
  if (!conIsPowerOn()) return;
  // A second press leaves step mode: it is handed to the jog handler, which then takes care of
  // mode and lamps.
  if (conSysModeCmp(4)) {
    OnJogMode();
    return;
  }
  // The index is set first and ShowPage is called last, so the position page appears with mode and
  // lamps already switched.
  m_nPageIndex = PAGE_POS;
  conSysModeSelect(4);
  TellPageModeChanged();
  SetKeyLed(3036, false);
  SetKeyLed(kStep, true);
  for (int id : {3032, 3033, 3058, 3034, 3031, kMpgX, kMpgZ}) SetKeyLed(id, false);
  ShowPage();
}

void CVantorV50ESys::OnOftKey() {
  if (!conIsPowerOn() || !m_pOffsetPage) return;
  // Pressing the key again while its page is showing first acts as the page's F3 soft key; the
  // steps below then run as for a first press.
  if (m_nPageIndex == PAGE_OFFSET) m_pOffsetPage->OnSoftKeyF3();
  const int cell = 4;
  if (m_pStatusPage) m_pStatusPage->SelectModeCell(cell);
  m_nPageIndex = PAGE_OFFSET;
  // Title, soft keys and view are brought up to date before ShowPage makes the page visible.
  m_pOffsetPage->UpdateTitle();
  m_pOffsetPage->UpdateSoftKeys();
  m_pOffsetPage->ShowView();
  ShowPage();
  conSetPosDisplayMode(5);
  // The offset and parameter keys darken each other, so one page lamp of the two is lit; OnParKey
  // does the reverse.
  SetKeyLed(kOft, true);
  SetKeyLed(kPar, false);
}

void CVantorV50ESys::OnParKey() {
  if (!conIsPowerOn()) return;
  const int cell = 3;
  if (m_pStatusPage) m_pStatusPage->SelectModeCell(cell);
  m_nPageIndex = PAGE_PAR;
  // The page types its digits into the input line: it is shown whenever the page is.
  m_parPage.ShowPage();
  if (m_pTitlePage) m_pTitlePage->SetPageTitle(L"参数");
  ShowPage();
  // Redrawn after ShowPage, so that the page is painted when it is already the visible one.
  if (m_parPage.GetSafeHwnd()) m_parPage.RedrawWindow();
  SetKeyLed(kOft, false);
  SetKeyLed(kPar, true);
}

void CVantorV50ESys::OnPowerOff() {
  // A press with the power already off does nothing, so the cycle stop and the hiding below happen
  // once per power cycle.
  if (!conIsPowerOn()) return;
  if (m_btnPowerOn.GetSafeHwnd()) {
    // The same picture pair SetUpPowerAndCycleKeys gives the key, so it looks as it did at
    // start-up.
    m_btnPowerOn.LoadBitmaps(1204, 1205);
    m_btnPowerOn.RedrawWindow();
  }
  // The cycle is stopped while the controller still has power; the power goes off after it.
  conOnCycStop();
  conOnPowerOnControllor(0);
  if (m_pTitlePage) m_pTitlePage->ShowWindow(SW_HIDE);
  if (m_pStatusPage) m_pStatusPage->ShowWindow(SW_HIDE);
  // Hidden, not emptied: what the user typed is there again after power on.
  if (m_inputLine.GetSafeHwnd()) m_inputLine.ShowWindow(SW_HIDE);
  for (int id : {3009, 3007, 3008, 3036, 3032, 3031, 3039, 3040, 3047, 3048, 3026, kStep}) SetKeyLed(id, false);
  // Runs after the power is off, so the page choice is made for a dark panel, and the screen area
  // is then repainted at once.
  ShowPage();
  RedrawWindow(&m_screenRect, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CVantorV50ESys::OnRewKey() {
  if (!conIsPowerOn()) return;
  // Character 8 is backspace. It goes to the program page only while that page is showing;
  // elsewhere the key does nothing.
  if (m_nPageIndex == PAGE_PRG && m_pPrgPage) m_pPrgPage->InputChar(8);
}

void CVantorV50ESys::OnEscKey() {
  if (!conIsPowerOn()) return;
  // Character 27 is escape, passed on under the same conditions as the backspace of OnRewKey.
  if (m_nPageIndex == PAGE_PRG && m_pPrgPage) m_pPrgPage->InputChar(27);
}

HBRUSH CVantorV50ESys::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  // Statics without an id of their own have -1, which in a template's 16-bit id field reads back
  // as 0xFFFF; both forms are accepted. Statics with a real id keep the V70B colours.
  if (nCtlColor == CTLCOLOR_STATIC && (id == -1 || id == 0xFFFF)) {
    // The operator field's colour in the panel picture.
    const COLORREF field = RGB(78, 82, 90);
    // Made at the first request and kept in a member, because the system paints with the returned
    // brush after this call has ended. A local brush would already be gone.
    if (!m_fieldBrush.GetSafeHandle()) m_fieldBrush.CreateSolidBrush(field);
    pDC->SetTextColor(RGB(255, 255, 255));
    // The text background matches the brush, otherwise the letters would stand in boxes of another
    // colour.
    pDC->SetBkColor(field);
    return static_cast<HBRUSH>(m_fieldBrush.GetSafeHandle());
  }
  return CVantorV70BSys::OnCtlColor(pDC, pWnd, nCtlColor);
}

#ifdef LATHE_PANEL_TEST
void CVantorV50ESys::DescribeForTest(std::wstring& out) {
  // Written before the V70B's own description, so this line comes first among the panel's lines.
  out += L"stepindex=" + std::to_wstring(m_nStepIndex) + L"\n";
  CVantorV70BSys::DescribeForTest(out);
}
#endif
