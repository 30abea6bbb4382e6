// CCNCControl: the controller-facing half of every panel (second base of CSystemBase): the
// operator-panel operations that go straight to the controller core, and the lamp reports for
// an attached hardware panel through the host's LampCallBack (g_pfnLamp).
//
// A lamp report is one call of the callback with (code, 0, 0, on). Group reports walk their codes
// in order and read the callback again before each call, so clearing it stops the rest. With no
// callback nothing is reported and nothing else changes.
#pragma once

#include <cstdint>

class CSystemBase;

// The lamp bytes a Vantor panel reports.
enum PanelLampCode : uint8_t {
  LAMP_AUTO = '@',
  LAMP_EDIT = 'A',  // passed to the mode group: lights none of the six
  LAMP_MDI = 'B',
  LAMP_STEP = 'C',
  LAMP_MPG = 'D',
  LAMP_REF = 'E',
  LAMP_JOG = 'F',
  LAMP_SBK = 'G',
  LAMP_SKIP = 'H',
  LAMP_M01 = 'J',
  LAMP_DRY = 'L',
  LAMP_COOLANT_ON = 'M',
  LAMP_COOLANT_OFF = 'N',
  LAMP_MST_LOCK = 'O',
  LAMP_Z_LOCK = 'P',
  LAMP_MACHINE_LOCK = 'Q',
  LAMP_RAPID = 'S',
  LAMP_JOG_PLUS = 'Z',
  LAMP_JOG_MINUS = '[',
  LAMP_SPINDLE_CW = '\\',
  LAMP_SPINDLE_STOP = ']',
  LAMP_SPINDLE_CCW = '^',
  LAMP_STEP_1 = '_',    // step x1 / rapid F0
  LAMP_STEP_10 = 0x60,  // step x10 / 25 %
  LAMP_STEP_100 = 'a',  // step x100 / 50 %
  LAMP_STEP_1000 = 'b', // step x1000 / 100 %
  LAMP_CYCLE_START = 'e',  // lit while a program runs
  LAMP_FEED_HOLD = 'f',    // lit while the powered machine runs nothing
  LAMP_POWER = 'g',
  LAMP_COOLANT_2 = 'h',
  LAMP_REF_AXIS0 = 'i',  // + axis 0..3
};

// One report: (code, 0, 0, on) to the registered callback; nothing without one.
void ReportLamp(uint8_t code, bool on);
// '\' lit for state 1, ']' for 0, '^' for 2, in that order, each time all three.
void ReportSpindleLamps(const uint8_t* state);
// The cycle-start and feed-hold lamps as the screen's two keys show them.
void ReportCycleLamps(bool running, bool powered);
// The lamp of a switch key: index = its PanelKeyCode - 71 (0..32). Reads the switch's present
// state from the core. Indices without a lamp (and outside 0..32) report nothing.
void ReportSwitchLamp(int index);

class CCNCControl {
 public:
  CCNCControl();
  virtual ~CCNCControl();
  CCNCControl(const CCNCControl&) = delete;
  CCNCControl& operator=(const CCNCControl&) = delete;

  // state: 1 pressed, 0 released.
  virtual void OnProgramLockKey(const uint8_t* state);
  virtual void OnJogPlusKey(const uint8_t* state);
  virtual void OnJogMinusKey(const uint8_t* state);
  virtual void OnJogXPlusKey(const uint8_t* state);
  virtual void OnJogXMinusKey(const uint8_t* state);
  virtual void OnJogYPlusKey(const uint8_t* state);
  virtual void OnJogYMinusKey(const uint8_t* state);
  virtual void OnJogZPlusKey(const uint8_t* state);
  virtual void OnJogZMinusKey(const uint8_t* state);
  virtual void OnJogSpindleKey(const uint8_t* state);
  // Reach the hook owner; nothing in this family sets one, and without one they do nothing.
  virtual void CallHookA();
  virtual void CallHookB();
  virtual bool IsPowerOn();
  virtual void SpindleCW();
  virtual void SpindleStop();
  virtual void SpindleCCW();
  virtual void TurretCW();
  virtual void TurretCCW();

  // The six mode lamps in stored order, each lit exactly when it equals *code.
  void ReportModeLamps(const uint8_t* code);
  // The mode group, then the EDIT lamp on its own: the group leaves all six dark in EDIT, and the
  // pendant's EDIT lamp must show that mode as the screen does.
  void ReportModeLampsAndEdit(const uint8_t* code);
  // The four step/override lamps, the same way.
  void ReportStepLamps(const uint8_t* code);

  uint8_t m_modeLampCodes[6];
  uint8_t m_stepLampCodes[4];
  CSystemBase* m_pHookOwner = nullptr;

 private:
  void Travel(int axis, int direction, const uint8_t* state);
};
