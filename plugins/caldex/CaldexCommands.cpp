// The Caldex panel's keys: the commands of the on-screen keys, the same handlers for the PC
// keyboard and the hardware panel's codes (run on the panel's own thread), and the controller
// core's notices.
#include <ctime>
#include <cwchar>

#include "CaldexKeys.h"
#include "CaldexRes.h"
#include "CaldexSys.h"
#include "PluginGlobals.h"
#include "controllor.h"
#include "controllor_records.h"

using caldexkeys::CharKeyOf;

#ifdef LATHE_PANEL_TEST
// The panels' shared test clock ("clock" inspection command; -1 the real clock).
extern int g_panelClockForTest;
#endif

// Gives MultiTapKey its time stamp in clock() ticks, which are milliseconds with the Microsoft
// runtime. In the test build a g_panelClockForTest of zero or more replaces the real clock, so a
// test can set the gap between two taps exactly.
long CCaldexSys::TapClock() {
#ifdef LATHE_PANEL_TEST
  if (g_panelClockForTest >= 0) return g_panelClockForTest;
#endif
  return static_cast<long>(clock());
}

namespace {

// A feed hold counts as running too: a paused program still blocks typing and the cursor keys.
bool Running() { return conIsAutoRun() || conIsFeedHold(); }

// The filter for characters typed into the program page. Lower-case letters fail it, and so does
// ';', which CharKey handles before asking here.
bool IsProgramChar(wchar_t c) {
  if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return true;
  switch (c) {
    case L'#': case L'.': case L'-': case L'/': case L'[': case L']': case L'=': case L'*': case L'+':
    case L' ': case L'<': case L'>': case caldexkeys::kPoint:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Any index other than 1 to 3 gives null, and so does a page that has not been created, so callers
// test the result before use.
CCaldexPage* CCaldexSys::CurrentPage() {
  switch (m_nPageIndex) {
    case 1: return m_pPosPage;
    case 2: return m_pPrgPage;
    case 3: return m_pOffsetPage;
    default: return nullptr;
  }
}

// Sends one character to whatever takes input now: an open popup first, else the page in front.
// Shift is used up on pages 1 to 4 even when the character is filtered out, but the early returns
// (running, popup, another page) leave it set.
void CCaldexSys::CharKey(wchar_t c) {
  if (Running()) return;
  if (IsPopupOpen()) {
    RouteChar(c);
    return;
  }
  switch (m_nPageIndex) {
    case 2:
      // ';' reaches the program page as a carriage return (13). It is not in IsProgramChar, so
      // without this branch the key would do nothing.
      if (c == L';') {
        if (m_pPrgPage) m_pPrgPage->InputChar(13);
      } else if (IsProgramChar(c)) {
        if (m_pPrgPage) m_pPrgPage->InputChar(c);
      }
      break;
    case 1:
    case 3:
      if (m_inputLine.GetSafeHwnd()) m_inputLine.InputChar(c);
      break;
    case 4:
      if (c >= L'0' && c <= L'9' && m_inputLine.GetSafeHwnd()) m_inputLine.InputChar(c);
      break;
    default: return;
  }
  m_nShift = 0;
}

// For a key that carries several characters. MultiTap decides from the last index, the last tap
// time and the current time whether this press types a new character or replaces the one before;
// this method carries the step out and keeps the index and time for the next press.
void CCaldexSys::MultiTapKey(const caldexkeys::CharKey& key) {
  if (Running()) return;
  const bool popup = IsPopupOpen();
  // Replacing needs a target with a replace call: the popup, the program page or the offset page.
  // The position page's input line has no such branch below, so it must stay out of this
  // condition. Restarting is narrower still and leaves out the offset page.
  const bool canReplace = popup || m_nPageIndex == 2 || m_nPageIndex == 3;
  const bool canRestart = popup || m_nPageIndex == 2;
  const long now = TapClock();
  const caldexkeys::TapStep step = caldexkeys::MultiTap(m_nTapIndex, m_nLastTapTime, now, key, canReplace, canRestart);
  m_nTapIndex = step.index;
  if (step.what == caldexkeys::Tap::kType) {
    CharKey(step.ch);
  } else if (step.what == caldexkeys::Tap::kReplace) {
    if (popup) PopupEditKey(step.ch);
    else if (m_nPageIndex == 2 && m_pPrgPage) m_pPrgPage->ReplaceLastChar(step.ch);
    else if (m_nPageIndex == 3 && m_pOffsetPage) m_pOffsetPage->ReplaceLastChar(step.ch);
  }
  // Stamped even if the step typed nothing, so the next gap is measured from this press. Presses
  // ignored while running return earlier and do not count.
  m_nLastTapTime = now;
}

// Decides how a character key is read: the point key by itself, a key without a second character
// directly, a shifted key as its second character, and the rest by multi-tap.
void CCaldexSys::TypeKey(const caldexkeys::CharKey& key) {
  if (key.id == 2042) {
    // The point: to the popup, the input line or the program page.
    if (Running()) return;
    if (IsPopupOpen()) RouteChar(caldexkeys::kPoint);
    // The input line takes the point as the '.' key's own code: in address mode it drops 5001.
    else if ((m_nPageIndex == 1 || m_nPageIndex == 3) && m_inputLine.GetSafeHwnd()) m_inputLine.InputChar(190);
    else if (m_nPageIndex == 2 && m_pPrgPage) m_pPrgPage->InputChar(caldexkeys::kPoint);
    m_nShift = 0;
    return;
  }
  if (!key.second) {
    CharKey(key.first);
    return;
  }
  if (key.shift && m_nShift) {
    CharKey(key.second);
    // CharKey returns without clearing shift when a popup is open, so it is cleared here as well;
    // otherwise the next key would come out shifted too.
    m_nShift = 0;
    return;
  }
  MultiTapKey(key);
}

// Tells only the page in front, so m_nPageIndex must already hold the page that is to hear of the
// change.
void CCaldexSys::NotifyModeChanged() {
  switch (m_nPageIndex) {
    case 1: if (m_pPosPage) m_pPosPage->OnModeChanged(); break;
    case 2: if (m_pPrgPage) m_pPrgPage->OnModeChanged(); break;
    case 3: if (m_pOffsetPage) m_pOffsetPage->OnModeChanged(); break;
    default: break;
  }
}

// Ignored with the power off or when the controller is already in that mode. Otherwise the core
// changes first, then the page is notified, then the mode bar is drawn, and the lamps are reported
// last.
void CCaldexSys::OnModeKey(const caldexkeys::ModeKey& key) {
  if (!conIsPowerOn() || conSysModeCmp(key.mode)) return;
  if (key.needsClosedPopup && IsPopupOpen()) return;
  // Set before NotifyModeChanged, which goes by the index: the program page hears of EDIT, not the
  // page being left.
  if (key.id == 3031) m_nPageIndex = 2;
  conSysModeSelect(key.mode);
  NotifyModeChanged();
  switch (key.id) {
    case 3031:
      conSetPosDisplayMode(5);
      ShowEditMode();
      ShowPage();
      break;
    case 3032:
      ShowAutoMode();
      ShowPage();
      if (m_pPrgPage) m_pPrgPage->OnAutoMode();
      conSetPosDisplayMode(5);
      break;
    // Unlike the other modes handled here, MDI leaves the position display mode as it was.
    case 3033:
      ShowMdiMode();
      ShowPage();
      break;
    case 3034:
      conSetPosDisplayMode(5);
      ShowHomeMode();
      break;
    case 3035:
      conSetPosDisplayMode(5);
      ShowIncJogMode();
      break;
    case 3036:
      conSetPosDisplayMode(5);
      ShowJogMode();
      ShowPage();
      break;
    case 3058:
      conSetPosDisplayMode(5);
      ShowMpgMode();
      break;
    default: break;
  }
  const uint8_t lamp = key.lamp;
  ReportModeLampsAndEdit(&lamp);
}

// At the root menu keys 1 to 4 choose the page before the press is passed on, so CurrentPage below
// is already the new one. Key 4 shares the program page with key 2: k = 4 reads kPages[3], which
// is 2. Other keys, and keys inside a submenu, go to the page in front.
void CCaldexSys::OnSoftKeyPressed(int k) {
  // k: 1..8
  if (k >= 1 && k <= 4 && IsAtRootMenu()) {
    static const int kPages[] = {1, 2, 3, 2};
    m_nPageIndex = kPages[k - 1];
    ShowPage();
  }
  if (CCaldexPage* page = CurrentPage()) page->OnSoftKeyF(k);
}

// The root test comes after the page has handled the key, so the index returns to 1 if the menu is
// at its root by then.
void CCaldexSys::OnSoftKeyLeft() {
  if (CCaldexPage* page = CurrentPage()) page->OnSoftKeyPrev();
  if (IsAtRootMenu()) m_nPageIndex = 1;
  RefreshSoftKeys();
  ShowPage();
}

// OnPageKeyAgain must run before the index changes, because it is meant for a press while that
// page is already in front. Then come the index, the matching root soft key, the page's own
// OnPageKey and the redraw.
void CCaldexSys::OnPageKey(int id) {
  if (!conIsPowerOn() || IsPopupOpen()) return;
  switch (id) {
    case 2068:
      if (m_nPageIndex == 1 && m_pPosPage) m_pPosPage->OnPageKeyAgain();
      m_nPageIndex = 1;
      PressSoftKey(0);
      if (m_pPosPage) m_pPosPage->OnPageKey();
      ShowPage();
      break;
    case 2069:
      if (m_nPageIndex == 2 && m_pPrgPage) m_pPrgPage->OnPageKeyAgain();
      // PROG edits outside MDI: the core, the lamps and the mode bar go to EDIT together.
      if (!conSysModeCmp(1)) {
        conSysModeSelect(0);
        ShowEditMode();
        // The lamp comes from the EDIT key's own table entry, so this path and OnModeKey report
        // the same one.
        if (const caldexkeys::ModeKey* edit = caldexkeys::ModeKeyOf(3031)) ReportModeLampsAndEdit(&edit->lamp);
      }
      m_nPageIndex = 2;
      PressSoftKey(1);
      if (m_pPrgPage) m_pPrgPage->OnPageKey();
      ShowPage();
      conSetPosDisplayMode(5);
      break;
    case 2070:
      if (m_nPageIndex == 3 && m_pOffsetPage) m_pOffsetPage->OnPageKeyAgain();
      m_nPageIndex = 3;
      PressSoftKey(2);
      if (m_pOffsetPage) m_pOffsetPage->OnPageKey();
      ShowPage();
      conSetPosDisplayMode(5);
      break;
    // Shares page 2 with key 2069 but opens its monitor, and leaves the controller's mode alone.
    case 2071:
      if (m_nPageIndex == 2 && m_pPrgPage) m_pPrgPage->OnPageKeyAgain();
      m_nPageIndex = 2;
      PressSoftKey(3);
      if (m_pPrgPage) {
        m_pPrgPage->OnPageKey();
        m_pPrgPage->ShowMonitor(4);
      }
      ShowPage();
      conSetPosDisplayMode(5);
      break;
    default: break;
  }
}

// Handles three pairs of keys. With a popup open, up and down go to the position or program page,
// left and right go to the popup, and the page keys are dropped. Without one, the program or
// offset page takes all six as virtual-key codes.
void CCaldexSys::OnCursorKey(int id) {
  const bool popup = IsPopupOpen();
  if (Running()) return;
  CCaldexPage* page = nullptr;
  if (id == 2046 || id == 2047) {
    // The cast gives the conditional a common type; pointers to two different page classes would
    // not compile as its branches.
    if (popup) page = m_nPageIndex == 1 ? static_cast<CCaldexPage*>(m_pPosPage) : m_nPageIndex == 2 ? m_pPrgPage : nullptr;
    else page = m_nPageIndex == 2 ? static_cast<CCaldexPage*>(m_pPrgPage) : m_nPageIndex == 3 ? m_pOffsetPage : nullptr;
    if (page) page->OnCursor(id == 2046 ? VK_DOWN : VK_UP);
    return;
  }
  if (id == 2048 || id == 2049) {
    if (popup) {
      // 37 and 39 are the values of VK_LEFT and VK_RIGHT, sent along the character route.
      RouteChar(id == 2048 ? 37 : 39);
      return;
    }
    page = m_nPageIndex == 2 ? static_cast<CCaldexPage*>(m_pPrgPage) : m_nPageIndex == 3 ? m_pOffsetPage : nullptr;
    if (page) page->OnCursor(id == 2048 ? VK_LEFT : VK_RIGHT);
    return;
  }
  // Page up / down.
  if (popup) return;
  page = m_nPageIndex == 2 ? static_cast<CCaldexPage*>(m_pPrgPage) : m_nPageIndex == 3 ? m_pOffsetPage : nullptr;
  if (page) page->OnCursor(id == 2044 ? VK_PRIOR : VK_NEXT);
}

void CCaldexSys::OnHomeEnd() {
  wchar_t c = caldexkeys::kHome;
  if (m_nShift) {
    c = caldexkeys::kEnd;
    m_nShift = 0;
  }
  OnEditChar(c);
}

// For editing codes rather than text: unlike CharKey it skips the IsProgramChar filter and leaves
// shift alone. A popup gets the code only on pages 2 and 3.
void CCaldexSys::OnEditChar(wchar_t c) {
  if (Running()) return;
  if (IsPopupOpen()) {
    if (m_nPageIndex == 2 || m_nPageIndex == 3) RouteChar(c);
    return;
  }
  if ((m_nPageIndex == 1 || m_nPageIndex == 3) && m_inputLine.GetSafeHwnd()) m_inputLine.InputChar(c);
  else if (m_nPageIndex == 2 && m_pPrgPage) m_pPrgPage->InputChar(c);
}

void CCaldexSys::OnBackSpace() {
  if (IsPopupOpen()) {
    if (m_nPageIndex >= 1 && m_nPageIndex <= 3) RouteChar(8);
    return;
  }
  if ((m_nPageIndex == 1 || m_nPageIndex == 3 || m_nPageIndex == 6) && m_inputLine.GetSafeHwnd()) m_inputLine.Backspace();
  else if (m_nPageIndex == 2 && m_pPrgPage) m_pPrgPage->InputChar(8);
}

// A run under way or on hold gets the start directly, so its program is not analysed again.
// Otherwise the text must go through conSysAnalysis before the start: the named program in mode 2,
// or the MDI block under the fixed name O0000 in mode 1.
void CCaldexSys::OnCycleStart() {
  if (!conIsPowerOn()) return;
  if (conIsFeedHold() || conIsAutoRun()) {
    conOnCycStart();
    return;
  }
  if (conSysModeCmp(2) && m_pPrgPage) {
    const CString name = m_pPrgPage->GetProgramName(), text = m_pPrgPage->GetProgramText();
    const int kind = 0;
    conSysAnalysis(&kind, name, text);
  } else if (conSysModeCmp(1) && m_pPrgPage) {
    const CString text = m_pPrgPage->GetMdiText();
    // A block held back by an alarm already standing has not gone to a run.
    if (conGetAlarmInfo(nullptr, 0) == 0) m_mdiRan.Started(text.GetString());
    const int kind = 1;
    conSysAnalysis(&kind, L"O0000", text);
    m_pPrgPage->OnMdiStarted();
  }
  conOnCycStart();
}

void CCaldexSys::OnReset() {
  // Read once, before the core is reset, so that DropRanMdiBlock judges the block that was shown
  // when the key was pressed, whatever the reset does to the page.
  const CString text = m_pPrgPage ? m_pPrgPage->GetMdiText() : CString();
  if (m_pPrgPage) {
    const int kind = 1;
    conSysAnalysis(&kind, L"O0000", text);
  }
  conOnReset();
  DropRanMdiBlock(text);
  ShowReady();
  ShowAlarmLine();
}

// m_mdiRan was given its text by OnCycleStart. The page is told that its MDI program has ended
// only if TakeOnReset accepts the text shown; it is asked first, even when there is no program
// page.
void CCaldexSys::DropRanMdiBlock(const CString& shown) {
  if (m_mdiRan.TakeOnReset(shown.GetString()) && m_pPrgPage) m_pPrgPage->OnMdiProgramEnd();
}

void CCaldexSys::OnSwitchKey(int id) {
  struct Switch {
    int id, lamp, report;
    bool (*toggle)();
  };
  // Each row ties a key to its lamp, its report number and the core function whose result lights
  // the lamp: key 3040 calls conDry, sets lamp 3 and reports 5. A new row also needs its id in
  // OnKeyCommand, which passes on just these four.
  static const Switch kSwitches[] = {{3038, 1, 1, &conSkip}, {3039, 0, 0, &conSbk}, {3040, 3, 5, &conDry},
                                     {3054, 2, 3, &conM01Stop}};
  for (const Switch& s : kSwitches) {
    if (s.id != id) continue;
    SetLamp(s.lamp, s.toggle());
    ReportSwitchLamp(s.report);
  }
}

void CCaldexSys::OnCoolant() {
  // One result feeds both the lamp and the optional g_pfnCoolant callback, so the two agree.
  const bool on = conWater();
  SetLamp(19, on);
  if (g_pfnCoolant) g_pfnCoolant(on ? 1 : 0);
  ReportSwitchLamp(6);
}

void CCaldexSys::OnRapid() {
  if (!conIsPowerOn() || conIsLatheLock()) return;
  SetLamp(17, conIn_EnableRapid());
  ReportSwitchLamp(12);
}

// The core works out the new rate and the panel reads it back, so the pages and captions show what
// the core holds. OverrideSpindle goes the other way: it computes the step here and hands the core
// the result.
void CCaldexSys::OverrideRapid(bool up) {
  const uint8_t step = up ? 1 : 0;
  conRapidRateChange(&step);
  const float rate = static_cast<float>(conGetRapidRate());
  if (m_pPosPage) m_pPosPage->SetRapidOverride(rate);
  if (m_pPrgPage) m_pPrgPage->SetRapidOverride(rate);
  ShowOverrideCaptions();
}

void CCaldexSys::OverrideSpindle(bool up) {
  double next = 0;
  // When SpindleStep finds no next value, the core, the pages and the captions all stay untouched.
  if (!caldexkeys::SpindleStep(conGetSpRate(), up, &next)) return;
  conSetSpRate(&next);
  const float rate = static_cast<float>(next);
  if (m_pPosPage) m_pPosPage->SetSpindleOverride(rate);
  if (m_pPrgPage) m_pPrgPage->SetSpindleOverride(rate);
  ShowOverrideCaptions();
}

// Returns whether the id was taken. The character and mode tables are searched first, so an id
// listed there never reaches the switch. Ids 2002 to 2009 become soft keys 1 to 8: 2005 gives 2005
// - 2001 = 4.
bool CCaldexSys::OnKeyCommand(int id) {
  if (const caldexkeys::CharKey* key = CharKeyOf(id)) {
    TypeKey(*key);
    return true;
  }
  if (const caldexkeys::ModeKey* mode = caldexkeys::ModeKeyOf(id)) {
    OnModeKey(*mode);
    return true;
  }
  if (id >= 2002 && id <= 2009) {
    OnSoftKeyPressed(id - 2001);
    return true;
  }
  switch (id) {
    case 2001: OnSoftKeyLeft(); return true;
    case 2010:
      if (m_nPageIndex == 1 && m_pPosPage) m_pPosPage->OnSoftKeyNext();
      return true;
    case 2043: OnReset(); return true;
    case 2044:
    case 2045:
    case 2046:
    case 2047:
    case 2048:
    case 2049: OnCursorKey(id); return true;
    case 2051: m_nShift = m_nShift ? 0 : 1; return true;
    case 2052: OnBackSpace(); return true;
    case 2053:
      if (CCaldexPage* page = CurrentPage()) page->OnInputKey();
      return true;
    case 2054: OnHomeEnd(); return true;
    case 2068:
    case 2069:
    case 2070:
    case 2071: OnPageKey(id); return true;
    // A turning spindle is stopped (0) whichever of 3007 and 3009 is pressed, so changing from one
    // to the other takes two presses.
    case 3007: conOnRotateMainSpindle(conIsMSRotating() ? 0 : 2); return true;
    case 3008: conOnRotateMainSpindle(0); return true;
    case 3009: conOnRotateMainSpindle(conIsMSRotating() ? 0 : 1); return true;
    case 3020: OnCoolant(); return true;
    case 3021: conOnChangeTool(); return true;
    case 3026: OnRapid(); return true;
    case 3038:
    case 3039:
    case 3040:
    case 3054: OnSwitchKey(id); return true;
    case 3041: ReportSwitchLamp(8); return true;
    case 3042: ReportSwitchLamp(10); return true;
    case 3047:
    case IDC_CYCLE_START: OnCycleStart(); return true;
    case 3048:
    case IDC_CYCLE_STOP: OnCycleStop(); return true;
    case IDC_ESTOP: OnEmergencyStop(); return true;
    case IDC_POWER_ON: OnPowerOn(); return true;
    case IDC_POWER_OFF: OnPowerOff(); return true;
    case 4020:
      if (!m_nShift && m_nPageIndex == 2 && m_pPrgPage) m_pPrgPage->OnInsertKey();
      return true;
    case 4021:
      if (m_nPageIndex == 2 && m_pPrgPage) m_pPrgPage->InputChar(46);
      else if (m_nPageIndex == 3 && m_pOffsetPage) m_pOffsetPage->InputChar(46);
      return true;
    // Taken without any action, so the caller still sees these ids as handled.
    case 3019: case 3037: case 3043: case 3044: case 3045: case 3046: case 4016: case 4019:
      return true;
    default: return false;
  }
}

// ---- hardware panel ----

void CCaldexSys::VMC2PC(const uint8_t*, const uint8_t* keyCode, const uint8_t*, const uint8_t* state) {
  if (!keyCode || !state) return;
  // Posted: every panel member stays on the panel's thread, in the order the codes arrive.
  PostPanelKeyCode(m_hWnd, *keyCode, *state);
}

// Runs a posted hardware code. ActionOf turns it into a kind and a value, and Acts decides whether
// this state, pressed or released, counts for that kind.
void CCaldexSys::RunExternalKey(int code, uint8_t state) {
  using namespace caldexkeys;
  const Action a = ActionOf(code);
  if (!Acts(a, state)) return;
  switch (a.kind) {
    case Kind::kKey:
      // Each physical key is its own multi-tap sequence, as a click on it.
      if (m_nLastKeyId != a.value) m_nTapIndex = 0;
      m_nLastKeyId = a.value;
      // The qualified name calls this class's version directly, bypassing any override in a
      // derived class.
      CCaldexSys::OnKeyCommand(a.value);
      break;
    case Kind::kType: CharKey(static_cast<wchar_t>(a.value)); break;
    case Kind::kShift: m_nShift = m_nShift ? 0 : 1; break;
    case Kind::kReset: {
      const CString shown = m_pPrgPage ? m_pPrgPage->GetMdiText() : CString();
      conOnReset();
      DropRanMdiBlock(shown);
      break;
    }
    case Kind::kToolChange: conOnChangeTool(); break;
    case Kind::kLampReport: ReportSwitchLamp(a.value); break;
    case Kind::kSpindleStop: conOnRotateMainSpindle(0); break;
    case Kind::kFeedHold:
      if (conIsPowerOn()) conOnFeedHold();
      break;
    case Kind::kRapidOverride: OverrideRapid(a.value != 0); break;
    case Kind::kSpindleOverride: OverrideSpindle(a.value != 0); break;
    case Kind::kProgramReference: {
      const int every = -1;
      conReturn2ProgRef(&every);
      break;
    }
    case Kind::kHold: {
      // The jog handlers take the key's state by pointer; any nonzero state is passed as 1.
      const uint8_t s = state ? 1 : 0;
      switch (a.value) {
        case kXPlus: OnJogXPlusKey(&s); break;
        case kXMinus: OnJogXMinusKey(&s); break;
        case kYPlus: OnJogYPlusKey(&s); break;
        case kYMinus: OnJogYMinusKey(&s); break;
        case kZPlus: OnJogZPlusKey(&s); break;
        case kZMinus: OnJogZMinusKey(&s); break;
        case kJogPlus: OnJogPlusKey(&s); break;
        case kJogMinus: OnJogMinusKey(&s); break;
        case kSpindleJog: OnJogSpindleKey(&s); break;
        default: break;
      }
      break;
    }
    case Kind::kNone: break;
  }
}
