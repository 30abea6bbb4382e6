// Operator state: power, emergency stop, modes, switches, overrides, jog, spindle, run keys.
#include <cmath>

#include "core.h"
#include "run.h"
#include "text.h"

using namespace con;

namespace {
const double kSteps[4] = {0.001, 0.01, 0.1, 1.0};
const double kRapidSteps[4] = {0.1, 0.25, 0.5, 1.0};  // F0 moves at 10 %

bool Toggle(bool& flag) {
  CON_LOCK;
  flag = !flag;
  return flag;
}

bool Read(const bool& flag) {
  CON_LOCK;
  return flag;
}

bool CanMove() {
  Core& c = G();
  return c.power && !c.estop && !c.autoRun;
}

void StopMotion() {
  Core& c = G();
  c.wheelCarry = 0;
  c.jogAxis = -1;
  c.refAxisMask = 0;
}

void MoveBy(int axis, double delta) {
  Core& c = G();
  if (axis < 0 || axis > 2 || c.axisLock) return;
  bool beyond = false;
  double next = ClampMove(axis, c.mac[axis], c.mac[axis] + delta, &beyond);
  double to[3] = {c.mac[0], c.mac[1], c.mac[2]};
  to[axis] = next;
  double f = RunManualMove(c.mac, to, false);
  if (beyond && f >= 1) RunManualOverTravel(axis, c.mac[axis] + delta);
  c.mac[axis] += (next - c.mac[axis]) * f;
  PostPositions();
}

// The feed the panel's rate cell shows: in JOG and REF the jog feed the axes move at (with the
// feed override), else the programmed one.
void PostShownFeed() {
  Core& c = G();
  double f = c.programmedFeed;
  if (c.mode == SYSMODE_JOG || c.mode == SYSMODE_REF) f = (c.params.jogFeed > 0 ? c.params.jogFeed : 1000) * c.feedRate;
  Post(WM_SYS_FEED_RATE, static_cast<WPARAM>(f > 0 ? std::lround(f * 1000.0) : 0), 0);
}

// mm/min, as the axes move: a G99 feed is mm/rev, the spindle's speed turns it into a rate.
void PostActualFeed() {
  const double f = (RunUnderWay() ? RunActualFeed() : G().manualFeed) * 1000.0;
  Post(WM_SYS_ACTUAL_FEED, static_cast<WPARAM>(f > 0 ? std::lround(f) : 0), 0);
}

void EndRun() {
  Core& c = G();
  if (RunUnderWay()) RunReset();
  RunManualSpindle(0);
  bool was = c.autoRun || c.feedHold;
  c.autoRun = false;
  c.feedHold = false;
  if (was) Post(WM_SYS_RUN_STATE, 0, 0);
}
}  // namespace

namespace con {
const wchar_t* const kEStopAlarmText = L"ALARM 000: EMERGENCY STOP";

void PostAlarmInForce() {
  Core& c = G();
  if (c.estop) Post(WM_SYS_ALARM, 0x10000, 0);
  else if (c.alarmCode) Post(WM_SYS_ALARM, static_cast<WPARAM>((c.alarmCode & 0xFFFF) | 0x10000), 0);
}

void PowerDown() {
  Core& c = G();
  if (!c.power) return;
  c.power = false;
  StopMotion();
  EndRun();
  if (c.spindleState) { c.spindleState = 0; PostSpindle(); }
  if (c.coolant) { c.coolant = false; Post(WM_SYS_M_CODE, 9, 0); if (ConCoolantCallBack cb = c.coolantCb) Defer([cb]() { cb(0); }); }
  // A power cycle clears every alarm (a pressed emergency stop is no alarm of the run: it stays).
  RunReset();
  c.overTravel = false;
  // The modal state returns to its power-on defaults: the next analysis builds a new machine
  // (S, spindle direction, feed, modal G groups, the offsets in force); the position stays.
  RunForget();
  c.programmedFeed = 0;
  c.spindleV = 0;
  c.runTool = 0;
  c.modalText.clear();
  if (c.activeSystem != 1) {
    c.activeSystem = 1;
    Post(WM_SYS_WORK_COORD, 0, 54);
  }
  c.positionKept = true;
}
}  // namespace con

void CONCALL conOnPowerOnControllor(int on) {
  CON_LOG(on);
  CON_LOCK;
  Core& c = G();
  bool now = on != 0;
  if (now == c.power) return;
  if (!now) {
    PowerDown();
    return;
  }
  c.power = true;
  c.positionKept = true;
  PostPositions();
  PostSpindle();
  // The panel lit its screen just now: what the machine knows comes to it again.
  for (int a = 0; a < 3; ++a)
    if (c.refDone[a]) Post(WM_SYS_REF_LAMP, static_cast<WPARAM>(a), 1);
  PostAlarmInForce();
  RunPostModal();
}

bool CONCALL conIsPowerOn(void) { CON_LOG(); return Read(G().power); }

bool CONCALL conEmergencyStop(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  c.estop = !c.estop;
  if (c.estop) {
    StopMotion();
    EndRun();
    if (c.spindleState) { c.spindleState = 0; PostSpindle(); }
    if (c.coolant) { c.coolant = false; Post(WM_SYS_M_CODE, 9, 0); if (ConCoolantCallBack cb = c.coolantCb) Defer([cb]() { cb(0); }); }
  }
  // Alarm 0: shown where the panel shows alarms while the stop is in force (an unpowered
  // control shows nothing: power on tells it then).
  if (c.power || !c.estop) Post(WM_SYS_ALARM, c.estop ? 0x10000 : 0, 0);
  return c.estop;
}

bool CONCALL conIsEStop(void) { CON_LOG(); return Read(G().estop); }

void CONCALL conSysModeSelect(int mode) {
  CON_LOG(mode);
  CON_LOCK;
  Core& c = G();
  static const int kModes[] = {SYSMODE_NONE, SYSMODE_EDIT, SYSMODE_MDI, SYSMODE_AUTO, SYSMODE_STEP,
                               SYSMODE_REF, SYSMODE_JOG, SYSMODE_MPG};
  for (int m : kModes) {
    if (m == mode) {
      const bool changed = c.mode != mode;
      if (changed) {
        StopMotion();
        if (RunUnderWay()) RunFeedHold();  // leaving the running mode holds the program
      }
      c.mode = mode;
      if (changed) PostShownFeed();
      return;
    }
  }
}

bool CONCALL conSysModeCmp(int mode) {
  CON_LOG(mode);
  CON_LOCK;
  return G().mode == mode;
}

bool CONCALL conSbk(void) { CON_LOG(); return Toggle(G().sbk); }
bool CONCALL conIsSbk(void) { CON_LOG(); return Read(G().sbk); }
bool CONCALL conSkip(void) { CON_LOG(); return Toggle(G().skip); }
bool CONCALL conIsSkip(void) { CON_LOG(); return Read(G().skip); }
bool CONCALL conM01Stop(void) { CON_LOG(); return Toggle(G().m01); }
bool CONCALL conIsM01(void) { CON_LOG(); return Read(G().m01); }
bool CONCALL conDry(void) { CON_LOG(); return Toggle(G().dry); }
bool CONCALL conIsDry(void) { CON_LOG(); return Read(G().dry); }
bool CONCALL conMstLock(void) { CON_LOG(); return Toggle(G().mstLock); }
bool CONCALL conIsMstLock(void) { CON_LOG(); return Read(G().mstLock); }
bool CONCALL conZal(void) {
  CON_LOG();
  CON_LOCK;
  bool on = Toggle(G().axisLock);
  if (on) StopMotion();
  return on;
}
bool CONCALL conIsZal(void) { CON_LOG(); return Read(G().axisLock); }
bool CONCALL conIsLatheLock(void) { CON_LOG(); return Read(G().axisLock); }
bool CONCALL conPrgLock(void) { CON_LOG(); return Toggle(G().prgLock); }
bool CONCALL conIsPrgLock(void) { CON_LOG(); return Read(G().prgLock); }

bool CONCALL conWater(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  c.coolant = !c.coolant;
  Post(WM_SYS_M_CODE, c.coolant ? 8 : 9, 0);
  if (ConCoolantCallBack cb = c.coolantCb) Defer([cb, on = c.coolant]() { cb(on ? 1 : 0); });
  return c.coolant;
}
bool CONCALL conIsWater(void) { CON_LOG(); return Read(G().coolant); }

bool CONCALL conIn_EnableRapid(void) { CON_LOG(); return Toggle(G().rapid); }
bool CONCALL conIsRapid(void) { CON_LOG(); return Read(G().rapid); }
void CONCALL conSetRapid(int on) {
  CON_LOG(on);
  CON_LOCK;
  G().rapid = on != 0;
}

// A part of a division turned at one step, axis or mode is no part of one at another.
static void SetStepIndex(int i) {
  Core& c = G();
  if (c.stepIndex != i) c.wheelCarry = 0;
  c.stepIndex = i;
}
static void SetCurAxis(int axis) {
  Core& c = G();
  if (c.curAxis != axis) c.wheelCarry = 0;
  c.curAxis = axis;
}
static void SelStep(int i) { CON_LOCK; SetStepIndex(i); }
static void SelRapid(int i) { CON_LOCK; G().rapidRate = kRapidSteps[i]; }
void CONCALL conSel_X1(void) { CON_LOG(); SelStep(0); }
void CONCALL conSel_X10(void) { CON_LOG(); SelStep(1); }
void CONCALL conSel_X100(void) { CON_LOG(); SelStep(2); }
void CONCALL conSel_X1000(void) { CON_LOG(); SelStep(3); }
int CONCALL conGetStepIncrement(void) {
  CON_LOG();
  CON_LOCK;
  static const int kIncrements[] = {1, 10, 100, 1000};
  const int i = G().stepIndex;
  return i >= 0 && i <= 3 ? kIncrements[i] : 1000;
}
void CONCALL conSel_F0(void) { CON_LOG(); SelRapid(0); }
void CONCALL conSel_25P(void) { CON_LOG(); SelRapid(1); }
void CONCALL conSel_50P(void) { CON_LOG(); SelRapid(2); }
void CONCALL conSel_100P(void) { CON_LOG(); SelRapid(3); }

static bool GoodRate(const double* r) { return r && std::isfinite(*r) && *r >= 0.0 && *r <= 10.0; }

double CONCALL conGetFeedRate(void) { CON_LOG(); CON_LOCK; return G().feedRate; }
void CONCALL conSetFeedrate(const double* rate) {
  CON_LOG(rate);
  CON_LOCK;
  if (!GoodRate(rate)) return;
  G().feedRate = *rate;
  PostActualFeed();
  if (G().mode == SYSMODE_JOG || G().mode == SYSMODE_REF) PostShownFeed();
}
double CONCALL conGetSpRate(void) { CON_LOG(); CON_LOCK; return G().spRate; }
void CONCALL conSetSpRate(const double* rate) {
  CON_LOG(rate);
  CON_LOCK;
  if (!GoodRate(rate)) return;
  G().spRate = *rate;
  RunFollowSpindle();
  if (G().spindleState) PostSpindle();
  if (RunUnderWay()) PostActualFeed();
}
double CONCALL conGetRapidRate(void) { CON_LOG(); CON_LOCK; return G().rapidRate; }
void CONCALL conSetRapidRate(double rate) {
  CON_LOG(rate);
  CON_LOCK;
  if (!GoodRate(&rate)) return;
  G().rapidRate = rate;
}

void CONCALL conRapidRateChange(const uint8_t* up) {
  CON_LOG(up);
  CON_LOCK;
  Core& c = G();
  bool u = up && *up;
  if (u) {
    for (double s : kRapidSteps)
      if (s > c.rapidRate + 1e-9) { c.rapidRate = s; return; }
  } else {
    for (int i = 3; i >= 0; --i)
      if (kRapidSteps[i] < c.rapidRate - 1e-9) { c.rapidRate = kRapidSteps[i]; return; }
  }
}

bool CONCALL conIsFeedrate0(void) {
  CON_LOG();
  CON_LOCK;
  return G().feedRate <= 0.0;
}

void CONCALL conSetSpindleV(double speed) {
  CON_LOG(speed);
  CON_LOCK;
  Core& c = G();
  if (!std::isfinite(speed) || speed < 0) return;
  c.spindleV = speed > c.params.maxSpindle ? c.params.maxSpindle : speed;
  if (c.spindleState) PostSpindle();
}

void CONCALL conOnRotateMainSpindle(int state) {
  CON_LOG(state);
  CON_LOCK;
  Core& c = G();
  if (state < CON_SPINDLE_STOP || state > CON_SPINDLE_CCW) return;
  if (state != 0 && (!c.power || c.estop)) return;  // a stopped machine does not start its spindle
  if (c.spindleState == state) return;
  if (RunUnderWay()) return;  // the program owns the spindle while it runs
  c.spindleState = state;
  RunManualSpindle(state);
  PostSpindle();
}

bool CONCALL conIsMSRotating(void) { CON_LOG(); CON_LOCK; return G().spindleState != 0; }

void CONCALL conSetCurAxis(int axis) {
  CON_LOG(axis);
  CON_LOCK;
  if (axis >= 0 && axis <= 3) SetCurAxis(axis);
}

int CONCALL conGetCurAxis(void) { CON_LOG(); CON_LOCK; return G().curAxis; }

void CONCALL conOnTravelAxis(int axis, int direction) {
  CON_LOG(axis, direction);
  CON_LOCK;
  Core& c = G();
  if (axis < 0 || axis > 2 || !CanMove()) return;
  if (axis == 1 && !IsMill()) return;
  switch (c.mode) {
    case SYSMODE_JOG:
      c.jogAxis = axis;
      c.jogDir = direction ? 1 : 0;
      c.cv.notify_all();
      break;
    case SYSMODE_STEP:
    case SYSMODE_MPG:
      MoveBy(axis, kSteps[c.stepIndex] * (direction ? -1.0 : 1.0));
      break;
    case SYSMODE_REF:
      if (!direction) {  // reference return goes in the plus direction
        c.refAxisMask |= 1 << axis;
        c.cv.notify_all();
      }
      break;
    default:
      break;
  }
}

void CONCALL conStopTravelAxis(int flag) {
  CON_LOG(flag);
  CON_LOCK;
  G().jogAxis = -1;
}

void CONCALL conOnJogAxisByHnd(float angle) {
  CON_LOG(static_cast<double>(angle));
  CON_LOCK;
  Core& c = G();
  if (!std::isfinite(angle)) return;
  if (!CanMove() || c.mode != SYSMODE_MPG || (c.curAxis == 1 && !IsMill())) {
    c.wheelCarry = 0;
    return;
  }
  const double turned = angle / (2.0 * 3.14159265358979 / 100.0);
  if (std::fabs(turned) > 1000) return;
  // The mouse hands over any angle per event: what is left of a division waits for the next
  // event, so a turn moves by its divisions however finely it was cut. The axis moves as a
  // division mark passes, whichever the direction (the leftover stays in [0, 1)), so a turn and
  // its reverse cross the same marks and cancel. The slack absorbs the rounding of many float
  // angles that add up to a whole division.
  const double total = c.wheelCarry + turned;
  const double whole = std::floor(total + 1e-4);
  c.wheelCarry = total - whole;
  if (whole != 0) MoveBy(c.curAxis, whole * kSteps[c.stepIndex]);
}

static int Position(float angle) {
  // pi/4, 0, -pi/4, -pi/2 -> 0, 1, 2, 3
  double a = angle;
  const double q = 3.14159265358979 / 4;
  if (std::fabs(a - q) < 0.2) return 0;
  if (std::fabs(a) < 0.2) return 1;
  if (std::fabs(a + q) < 0.2) return 2;
  if (std::fabs(a + 2 * q) < 0.2) return 3;
  return -1;
}

void CONCALL conOnSelAxis(float angle) {
  CON_LOG(static_cast<double>(angle));
  CON_LOCK;
  int p = Position(angle);
  if (p >= 0) SetCurAxis(p);
}

void CONCALL conOnSelIncRate(float angle) {
  CON_LOG(static_cast<double>(angle));
  CON_LOCK;
  int p = Position(angle);
  if (p >= 0) SetStepIndex(p);
}

void CONCALL conReturn2MacZero(const int* axis) {
  CON_LOG(axis);
  CON_LOCK;
  Core& c = G();
  if (!axis || !CanMove()) return;
  if (*axis >= 0 && *axis <= 2) c.refAxisMask |= 1 << *axis;
  c.cv.notify_all();
}

void CONCALL conReturn2ProgRef(const int* axis) {
  CON_LOG(axis);
  CON_LOCK;
  Core& c = G();
  if (!axis || !CanMove() || c.axisLock) return;
  for (int a = 0; a < 3; ++a) {
    if (*axis != -1 && *axis != a) continue;
    if (a == 1 && !IsMill()) continue;
    c.mac[a] = ClampAxis(a, c.mac[a] - AbsPos(a), nullptr);  // machine position of the work zero
  }
  PostPositions();
}

void CONCALL conInitPos(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  StopMotion();
  // Power on (the panels call this before they switch the power on) or a panel's start: the axes
  // stay where the machine left them, as absolute encoders report them.
  if (!c.power && c.positionKept) {
    PostPositions();
    return;
  }
  for (int a = 0; a < 3; ++a) {
    c.mac[a] = c.reference[a];
    c.relOrigin[a] = AbsPos(a);
  }
  c.overTravel = false;
  PostPositions();
}

// The panel shows another position display: it writes positions only into the pages it shows,
// and the axes may stand still, so every axis's positions go out again now.
void CONCALL conSetPosDisplayMode(int mode) {
  CON_LOG(mode);
  CON_LOCK;
  G().posDisplayMode = mode;
  PostPositions();
}

void CONCALL conSetRelPos(const uint8_t* axis, const double* value, int flag) {
  CON_LOG(axis, value, flag);
  CON_LOCK;
  if (!axis || !value || *axis > 2 || !std::isfinite(*value)) return;
  G().relOrigin[*axis] = AbsPos(*axis) - *value;
  PostPositions();
}

double CONCALL conGetMacPos(int axis, double unused, double* result) {
  CON_LOG(axis, unused);
  CON_LOCK;
  double v = axis >= 0 && axis <= 2 ? G().mac[axis] : 0.0;
  if (result) *result = v;
  return v;
}

double CONCALL conGetRelPos(int axis, double* result) {
  CON_LOG(axis);
  CON_LOCK;
  const double v = RelPos(axis);
  if (result) *result = v;
  return v;
}

int CONCALL conGetPartZeroIdx(void) { CON_LOG(); CON_LOCK; return G().activeSystem; }

int CONCALL conGetPartCount(void) { CON_LOG(); CON_LOCK; return G().partCount; }

void CONCALL conResetPartCount(void) {
  CON_LOG();
  CON_LOCK;
  G().partCount = 0;
  RunSetPartCount(0);
  Post(WM_SYS_PART_COUNT, 0, 0);
}

void CONCALL conResetCycleTime(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  c.cycleSeconds = 0;
  if (c.panel) {
    wchar_t* second = AllocBlock(L"0H00M00S");
    wchar_t* first = AllocBlock(L"0H00M00S");
    if (!Post(WM_SYS_CUT_TIME, reinterpret_cast<WPARAM>(second), reinterpret_cast<LPARAM>(first))) {
      FreeBlock(second);
      FreeBlock(first);
    }
  }
}

void CONCALL conResetCodeParam(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  c.programmedFeed = 0;
  c.activeSystem = 1;
}

void CONCALL conResetControlParam(void) {
  CON_LOG();
  CON_LOCK;
  G().overTravel = false;
}

void CONCALL conOnCycStart(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  if (!c.power || c.estop) return;
  // Resumes a held or single-block-stopped run, else starts the analysed program (AUTO, MDI).
  RunCycleStart();
}

void CONCALL conOnCycStop(void) {
  CON_LOG();
  CON_LOCK;
  StopMotion();
  RunCycleStop();
}

void CONCALL conOnFeedHold(void) {
  CON_LOG();
  CON_LOCK;
  RunFeedHold();
}

void CONCALL conOnReset(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  StopMotion();
  RunReset();
  EndRun();
  c.overTravel = false;
  if (c.mode == SYSMODE_MDI) Post(WM_SYS_BUFFER_RESET, 0, 0);
  else if (!c.current.empty()) Post(WM_SYS_PROGRAM_RESET, reinterpret_cast<WPARAM>(KeepText(c.current)), 0);
}

bool CONCALL conIsAutoRun(void) { CON_LOG(); return Read(G().autoRun); }
bool CONCALL conIsFeedHold(void) { CON_LOG(); return Read(G().feedHold); }
bool CONCALL conIsOverTravel(void) { CON_LOG(); return Read(G().overTravel); }

// The turret turns one station in kTurretStepSeconds; the new station is ready when it stops
// (conIsToolChanging answers true meanwhile). A turn asked for while it turns is refused.
static void TurnTurret(int step) {
  Core& c = G();
  int n = static_cast<int>(c.magazine.stations.size());
  if (n <= 0 || !c.power || c.estop || c.autoRun || c.toolChanging) return;
  int cur = c.magazine.ready < 0 ? 0 : c.magazine.ready;
  c.toolChangeTarget = ((cur + step) % n + n) % n;
  c.toolChanging = true;
  c.toolChangeLeft = kTurretStepSeconds;
  PlaySound(kSoundTurret, true);
  c.cv.notify_all();
}

void CONCALL conOnChangeTool(void) { CON_LOG(); CON_LOCK; TurnTurret(1); }
bool CONCALL conIsToolChanging(void) { CON_LOG(); return Read(G().toolChanging); }
void CONCALL conOnRotateTurretCW(void) { CON_LOG(); CON_LOCK; TurnTurret(1); }
void CONCALL conOnRotateTurretCCW(void) { CON_LOG(); CON_LOCK; TurnTurret(-1); }

void CONCALL conOnOpenDoor(void) {
  CON_LOG();
  CON_LOCK;
  Toggle(G().door);
  ViewChanged();  // the view draws the door's slide
  PlaySound(kSoundDoor, true);
}
bool CONCALL conGetDoorState(void) { CON_LOG(); return Read(G().door); }

void CONCALL conSysClearKeys(const int* flag) {
  CON_LOG(flag);
  CON_LOCK;
  Core& c = G();
  if (flag && *flag == 1) {
    c.mdi.clear();
  } else {
    c.current.clear();
    c.currentNumber = 0;
  }
}



