/*
 * Passes operator-panel operations to the controller core's con functions and reports lamp states
 * to the host's callback. The key handlers take a pointer to a press state, and a null pointer
 * counts as released. Jog keys all go through Travel, which starts or stops an axis; lamp reports
 * all end in ReportLamp. Group reports send on or off for each lamp of the group, so the lamp lit
 * before goes dark without any memory of it here.
 */
#include "CNCControl.h"

#include "PluginGlobals.h"
#include "SystemBase.h"
#include "controllor.h"

void ReportLamp(uint8_t code, bool on) {
  // Loaded once into a local, so the pointer tested is the pointer called even if the global is
  // cleared in between.
  LampCallBack fn = g_pfnLamp.load();
  if (!fn) return;
  uint8_t c = code, r1 = 0, r2 = 0, o = on ? 1 : 0;
  fn(&c, &r1, &r2, &o);
}

void ReportSpindleLamps(const uint8_t* state) {
  // Null counts as state 0 and lights the stop lamp; a state above 2 lights none of the three.
  const uint8_t s = state ? *state : 0;
  ReportLamp(LAMP_SPINDLE_CW, s == 1);
  ReportLamp(LAMP_SPINDLE_STOP, s == 0);
  ReportLamp(LAMP_SPINDLE_CCW, s == 2);
}

void ReportCycleLamps(bool running, bool powered) {
  ReportLamp(LAMP_CYCLE_START, running);
  // Without power and without a running program both lamps are dark.
  ReportLamp(LAMP_FEED_HOLD, !running && powered);
}

void ReportSwitchLamp(int index) {
  // Leaves before the core is asked for a switch state that nobody would receive.
  if (!g_pfnLamp.load()) return;
  switch (index) {
    case 0: ReportLamp(LAMP_SBK, conIsSbk()); break;
    case 1: ReportLamp(LAMP_SKIP, conIsSkip()); break;
    case 3: ReportLamp(LAMP_M01, conIsM01()); break;
    case 5: ReportLamp(LAMP_DRY, conIsDry()); break;
    case 6:
    case 7:
      // Both coolant indices report the same core state as an opposite pair of lamps; only index 6
      // adds the second coolant lamp.
      ReportLamp(LAMP_COOLANT_ON, conIsWater());
      ReportLamp(LAMP_COOLANT_OFF, !conIsWater());
      if (index == 6) ReportLamp(LAMP_COOLANT_2, conIsWater());
      break;
    case 8: ReportLamp(LAMP_MST_LOCK, conIsMstLock()); break;
    case 9: ReportLamp(LAMP_Z_LOCK, conIsZal()); break;
    case 10: ReportLamp(LAMP_MACHINE_LOCK, conIsLatheLock()); break;
    case 12: ReportLamp(LAMP_RAPID, conIsRapid()); break;
    case 32: ReportLamp(LAMP_POWER, conIsPowerOn()); break;
    default: break;
  }
}

CCNCControl::CCNCControl()
    : m_modeLampCodes{LAMP_AUTO, LAMP_MDI, LAMP_MPG, LAMP_STEP, LAMP_REF, LAMP_JOG},
      m_stepLampCodes{LAMP_STEP_1, LAMP_STEP_10, LAMP_STEP_100, LAMP_STEP_1000} {}

CCNCControl::~CCNCControl() = default;

void CCNCControl::OnProgramLockKey(const uint8_t* state) {
  // conPrgLock toggles: the lock follows the key.
  const bool pressed = state && *state;
  // Toggles only on a difference, so a repeated press report with the lock already on does not
  // release it.
  if (pressed != conIsPrgLock()) conPrgLock();
}

void CCNCControl::Travel(int axis, int direction, const uint8_t* state) {
  // Direction 0 is plus and 1 is minus. A release stops travel without using the axis or
  // direction.
  if (state && *state)
    conOnTravelAxis(axis, direction);
  else
    conStopTravelAxis(1);
}

void CCNCControl::OnJogPlusKey(const uint8_t* state) {
  const bool pressed = state && *state;
  ReportLamp(LAMP_JOG_PLUS, pressed);
  // The selected axis is read at the press; on release the 0 is only a filler that Travel ignores.
  Travel(pressed ? conGetCurAxis() : 0, 0, state);
}

void CCNCControl::OnJogMinusKey(const uint8_t* state) {
  const bool pressed = state && *state;
  ReportLamp(LAMP_JOG_MINUS, pressed);
  Travel(pressed ? conGetCurAxis() : 0, 1, state);
}

void CCNCControl::OnJogXPlusKey(const uint8_t* state) { Travel(0, 0, state); }
void CCNCControl::OnJogXMinusKey(const uint8_t* state) { Travel(0, 1, state); }
void CCNCControl::OnJogYPlusKey(const uint8_t* state) { Travel(1, 0, state); }
void CCNCControl::OnJogYMinusKey(const uint8_t* state) { Travel(1, 1, state); }
void CCNCControl::OnJogZPlusKey(const uint8_t* state) { Travel(2, 0, state); }
void CCNCControl::OnJogZMinusKey(const uint8_t* state) { Travel(2, 1, state); }

void CCNCControl::OnJogSpindleKey(const uint8_t* state) { conOnRotateMainSpindle(state && *state ? 1 : 0); }

void CCNCControl::CallHookA() {
  if (m_pHookOwner) m_pHookOwner->OnControlHookA();
}

void CCNCControl::CallHookB() {
  if (m_pHookOwner) m_pHookOwner->OnControlHookB();
}

bool CCNCControl::IsPowerOn() { return conIsPowerOn(); }

void CCNCControl::SpindleCW() {
  // The three spindle calls test power here, while the spindle jog key and the turret calls go
  // straight to the core.
  if (IsPowerOn()) conOnRotateMainSpindle(1);
}

void CCNCControl::SpindleStop() {
  if (IsPowerOn()) conOnRotateMainSpindle(0);
}

void CCNCControl::SpindleCCW() {
  if (IsPowerOn()) conOnRotateMainSpindle(2);
}

void CCNCControl::TurretCW() { conOnRotateTurretCW(); }
void CCNCControl::TurretCCW() { conOnRotateTurretCCW(); }

void CCNCControl::ReportModeLamps(const uint8_t* code) {
  const uint8_t c = code ? *code : 0;
  // With code 'B' the MDI lamp gets on and the other five get off. Null becomes 0, which matches
  // no lamp.
  for (uint8_t lamp : m_modeLampCodes) ReportLamp(lamp, lamp == c);
}

void CCNCControl::ReportModeLampsAndEdit(const uint8_t* code) {
  ReportModeLamps(code);
  ReportLamp(LAMP_EDIT, code && *code == LAMP_EDIT);
}

void CCNCControl::ReportStepLamps(const uint8_t* code) {
  const uint8_t c = code ? *code : 0;
  for (uint8_t lamp : m_stepLampCodes) ReportLamp(lamp, lamp == c);
}
