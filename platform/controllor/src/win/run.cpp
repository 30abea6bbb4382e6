// Running part programs through nccore: the controller's state feeds the machine's switches, the
// machine's observer turns what happens into panel messages and host callbacks.
#include "run.h"

#include <atomic>
#include <cmath>
#include <memory>

#include "core.h"
#include "fileio.h"
#include "nc/nc.h"
#include "text.h"
#include "workpiece.h"

namespace con {
namespace {

// Providers may be called on the core thread while it holds the lock without a ConLock, so they
// take the mutex directly: a ConLock would run deferred host callbacks under the lock.
// Tool types of the magazine (conToolMagGetToolTypeText).

class CoreProviders : public nc::Providers {
 public:
  bool programText(const std::string& name, std::string& text) override {
    std::lock_guard<std::recursive_mutex> lock(G().mx);
    if (name.size() < 2 || (name[0] != 'O' && name[0] != 'o')) return false;
    long long number = 0;
    if (!ParseInt(FromUtf8(name.substr(1)), number) || number <= 0 || number > 9999) return false;
    std::wstring w;
    if (!G().store.Load(static_cast<int>(number), w)) return false;
    text = ToUtf8(w);
    return true;
  }
  bool toolOffset(int n, nc::ToolInfo& out) override {
    std::lock_guard<std::recursive_mutex> lock(G().mx);
    out = nc::ToolInfo{};
    if (n == 0) return true;
    if (!OffsetTable::ValidOffset(n, 0) || n > OffsetTable::kTools) return false;
    const OffsetTable& t = G().offsets;
    out.geomX = t.Offset(n, 0);
    out.geomZ = t.Offset(n, 1);
    out.noseRadius = t.Offset(n, 2);
    out.tip = static_cast<int>(t.Offset(n, 3));
    out.wearX = t.Offset(n + OffsetTable::kTools, 0);
    out.wearZ = t.Offset(n + OffsetTable::kTools, 1);
    out.length = out.geomZ + out.wearZ;  // milling: the length offset lives in the Z column
    // The Caldex milling controller keeps a tool's H geometry, H wear, D geometry and D wear as
    // the four values of its own number: its length is the first two.
    if (IsMill() && MillOffsetsInOneNumber()) out.length = t.Offset(n, 0) + t.Offset(n, 1);
    // The cutting shape is the magazine's tool of that number (T0303: tool 3 with offset 3).
    for (const ToolRecord& t : G().magazine.tools) {
      if (t.toolNumber != n) continue;
      ToolCuttingShape(t, IsMill(), out);
      break;
    }
    return true;
  }
  bool toolCallable(int tool) override {
    std::lock_guard<std::recursive_mutex> lock(G().mx);
    return G().magazine.Callable(tool);
  }
  nc::Vec3 workOffset(int index) override {
    std::lock_guard<std::recursive_mutex> lock(G().mx);
    const OffsetTable& t = G().offsets;
    nc::Vec3 v;
    for (int a = 0; a < 3; ++a) v[a] = t.Work(index + 1, a) + t.Work(0, a);
    return v;
  }
};

std::wstring Clock(double seconds) {
  long s = seconds > 0 ? static_cast<long>(seconds) : 0;
  wchar_t buf[48];
  swprintf(buf, 48, L"%ldH%02ldM%02ldS", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

struct Runner;
Runner& R();
double ToolChangeSeconds();

class PanelObserver : public nc::Observer {
 public:
  bool quiet = false;        // internal bookkeeping calls: nothing reaches the panel
  std::string mainProgram;
  bool runPosted = false;
  bool clearPosted = false;  // an alarm was cleared since RunReset began
  nc::RunState state = nc::RunState::Idle;
  std::string modalG;  // the modal G codes and feed in force, as last reported
  double modalF = 0;
  int runM = -1;  // the last M code of the run, -1 before the first

  void PostModal() {
    std::wstring text = FromUtf8(modalG) + L" F" + FeedWord(modalF);
    if (runM >= 0) {
      wchar_t m[16];
      swprintf(m, 16, L" M%02d", runM);
      text += m;
    }
    PostText(WM_SYS_MODAL_CODES, 0, text);
  }
  // The feed as a program writes it: "300", "0.15" (no trailing zeros).
  static std::wstring FeedWord(double f) {
    std::wstring w = FormatFixed(f > 0 ? f : 0, 3);
    if (w.find(L'.') != std::wstring::npos) {
      while (!w.empty() && w.back() == L'0') w.pop_back();
      if (!w.empty() && w.back() == L'.') w.pop_back();
    }
    return w.empty() ? L"0" : w;
  }

  void onLine(const std::string& program, int line) override {
    if (quiet) return;
    // The panel shows the main program; lines of a subprogram do not belong to its text.
    if (program == mainProgram) Post(WM_SYS_EXEC_LINE, static_cast<WPARAM>(line), 0);
  }
  void onBlockNumber(int n) override {
    if (!quiet) Post(WM_SYS_BLOCK_NUMBER, static_cast<WPARAM>(n), 0);
  }
  void onPositions(const nc::Positions& p) override {
    if (quiet) return;  // bookkeeping: Core::mac may be ahead of the machine (manual motion)
    Core& c = G();
    for (int a = 0; a < 3; ++a) c.mac[a] = p.machine[a];
    for (int a = 0; a < 3; ++a) {
      if (a == 1 && !IsMill()) continue;
      PostText(WM_SYS_ABS_POS, a, FormatFixed(p.absolute[a], 3));
      PostText(WM_SYS_REL_POS, a, FormatFixed(p.absolute[a] - c.relOrigin[a], 3));
      PostText(WM_SYS_MACH_POS, a, FormatFixed(p.machine[a], 3));
      PostText(WM_SYS_DIST_TO_GO, a, FormatFixed(p.toGo[a], 3));
    }
  }
  void onFeed(double programmed, double actual) override {
    Core& c = G();
    c.programmedFeed = programmed;
    if (quiet) return;
    Post(WM_SYS_FEED_RATE, static_cast<WPARAM>(programmed > 0 ? std::lround(programmed * 1000.0) : 0), 0);
    Post(WM_SYS_ACTUAL_FEED, static_cast<WPARAM>(actual > 0 ? std::lround(actual * 1000.0) : 0), 0);
  }
  void onSpindle(double rpm, int ncState) override {
    Core& c = G();
    if (c.mstLock && !quiet) return;
    const int state = ncState == 1 ? CON_SPINDLE_CW : ncState == 2 ? CON_SPINDLE_CCW : CON_SPINDLE_STOP;
    bool changed = state != c.spindleState;
    c.spindleState = state;
    if (state != 0) c.spindleV = c.spRate > 0 ? rpm / c.spRate : rpm;
    if (quiet) return;
    if (changed) {
      PostSpindle();  // state, speed and the direction lamps
    } else {
      PostSpeed();    // a new S: only the speed
    }
  }
  void PostSpeed() {
    Core& c = G();
    SpindleVolume();
    int speed = c.spindleState ? static_cast<int>(std::lround(c.spindleV * c.spRate)) : 0;
    if (c.spindleState == CON_SPINDLE_CCW) speed = -speed;
    int tool = c.runTool;
    if (tool <= 0 && c.magazine.ready >= 0 && c.magazine.ready < static_cast<int>(c.magazine.stations.size())) {
      int t = c.magazine.stations[c.magazine.ready];
      if (t >= 0 && t < static_cast<int>(c.magazine.tools.size())) tool = c.magazine.tools[t].toolNumber;
    }
    Post(WM_SYS_SPINDLE_TOOL, static_cast<WPARAM>(static_cast<intptr_t>(speed)), static_cast<LPARAM>(tool & 0xFF));
  }
  void onTool(int tool, int offset) override {
    (void)offset;
    Core& c = G();
    if (c.mstLock && !quiet) return;
    c.runTool = tool;
    // The turret turns to the station that holds the tool.
    for (size_t s = 0; s < c.magazine.stations.size(); ++s) {
      int t = c.magazine.stations[s];
      if (t >= 0 && t < static_cast<int>(c.magazine.tools.size()) && c.magazine.tools[t].toolNumber == tool) {
        c.magazine.ready = static_cast<int>(s);
        break;
      }
    }
    if (!quiet) {
      PostSpeed();
      c.toolChanging = true;   // the machine waits its tool-change time meanwhile
      c.toolChangeTarget = -1;
      c.toolChangeLeft = ToolChangeSeconds();
      PlaySound(kSoundTurret, true);
    }
  }
  void onMCode(int m) override {
    // Under the MST lock M, S and T do nothing on the machine; program flow codes still act.
    bool auxiliary = m != 0 && m != 1 && m != 2 && m != 30 && m != 98 && m != 99;
    if (auxiliary && G().mstLock) return;
    if (quiet) return;
    runM = m;
    Post(WM_SYS_M_CODE, static_cast<WPARAM>(m & 0xFF), 0);
  }
  void onCoolant(bool on) override {
    Core& c = G();
    if (c.mstLock && !quiet) return;
    c.coolant = on;
    if (ConCoolantCallBack cb = c.coolantCb) Defer([cb, on]() { cb(on ? 1 : 0); });
  }
  void onModal(const std::string& g, double feed) override {
    Core& c = G();
    c.modalText = FromUtf8(g);
    modalG = g;
    modalF = feed;
    if (!quiet) PostModal();
    // The work system in force follows the program (G54..G59).
    for (size_t at = g.find("G5"); at != std::string::npos; at = g.find("G5", at + 2)) {
      if (at + 2 >= g.size() || g[at + 2] < '4' || g[at + 2] > '9') continue;
      if (at + 3 < g.size() && g[at + 3] >= '0' && g[at + 3] <= '9') continue;
      int system = g[at + 2] - '4' + 1;
      if (system != c.activeSystem) {
        c.activeSystem = system;
        if (!quiet) Post(WM_SYS_WORK_COORD, 0, 53 + system);
      }
      break;
    }
  }
  void onRunState(nc::RunState s) override {
    Core& c = G();
    // A new run has run no M code yet: the last one of the run before is not shown as its own.
    const bool starts = s == nc::RunState::Running && (state == nc::RunState::Idle || state == nc::RunState::Alarm);
    state = s;
    if (starts && !quiet) {
      runM = -1;
      PostModal();
    }
    c.autoRun = s == nc::RunState::Running || s == nc::RunState::Hold || s == nc::RunState::Stopped;
    c.feedHold = s == nc::RunState::Hold;
    bool running = s == nc::RunState::Running;
    if (running != runPosted) {
      runPosted = running;
      Post(WM_SYS_RUN_STATE, running ? 1 : 0, 0);
      // A run that stops leaves the axes standing: no actual feed.
      if (!running) Post(WM_SYS_ACTUAL_FEED, 0, 0);
    }
    if (!running && c.chips) {
      c.chips = false;
      if (ConChipsCallBack cb = c.chipsCb) Defer([cb]() { cb(0); });
      PlaySound(kSoundMachining, false);
    }
  }
  void onPartCount(int count) override {
    G().partCount = count;
    Post(WM_SYS_PART_COUNT, static_cast<WPARAM>(count & 0xFFFF), 0);
  }
  void onCycleTime(double seconds) override;
  void onAlarm(const nc::Alarm& a, bool raised) override {
    Core& c = G();
    if (raised) {
      c.alarmCode = a.code;
      c.alarmText = FromUtf8(a.describe());
    } else if (c.alarmCode == a.code) {
      c.alarmCode = 0;
      c.alarmText.clear();
    }
    if (a.code >= nc::ALM_OVERTRAVEL_POS_X && a.code <= nc::ALM_OVERTRAVEL_NEG_Z) c.overTravel = raised;
    if (!raised) clearPosted = true;
    Post(WM_SYS_ALARM, static_cast<WPARAM>((a.code & 0xFFFF) | (raised ? 0x10000 : 0)), 0);
  }
  // An MDI program that ran to its end is gone, as on a control: the panel's MDI editor starts
  // empty (wParam 1), so the next block typed cannot merge with the one that ran.
  void onProgramEnd() override;
  void onReference(int axis, bool at) override {
    Core& c = G();
    if (axis < 0 || axis > 3) return;
    c.refDone[axis] = at;
    Post(WM_SYS_REF_LAMP, static_cast<WPARAM>(axis), at ? 1 : 0);
  }
};

struct Runner {
  CoreProviders providers;
  PanelObserver observer;
  std::unique_ptr<nc::Machine> machine;
  bool mill = false;
  double limits[3][2] = {};
  double reference[3] = {};
  long shownSecond = -1;
  nc::TimeReport lastReport;
  bool haveReport = false;
  std::atomic<bool> instantCancel{false};
  bool instantRunning = false;
  std::vector<nc::PathPoint> instantPath;
  std::unique_ptr<nc::Stock> instantStock;
  nc::Stock* stock = nullptr;
  bool mdiLoaded = false;    // the loaded program came from the MDI buffer
  unsigned cutVersion = 0;   // stock version at the last tick
  double sinceCut = 1e9;     // machine seconds since material was last removed
};

Runner& R() {
  static Runner* r = new Runner();  // outlives exports called during process exit
  return *r;
}

double ToolChangeSeconds() { return R().machine ? R().machine->config().toolChangeTime : 0; }

void PostCutTime(double cycle, double cutting) {
  if (!G().panel) return;
  wchar_t* second = AllocBlock(Clock(cutting));
  wchar_t* first = AllocBlock(Clock(cycle));
  if (!Post(WM_SYS_CUT_TIME, reinterpret_cast<WPARAM>(second), reinterpret_cast<LPARAM>(first))) {
    FreeBlock(second);
    FreeBlock(first);
  }
}

void PanelObserver::onProgramEnd() {
  if (quiet || !R().mdiLoaded) return;
  G().mdi.clear();
  Post(WM_SYS_BUFFER_RESET, 1, 0);
}

void PanelObserver::onCycleTime(double seconds) {
  G().cycleSeconds = seconds;
  Runner& r = R();
  double cutting = r.machine ? r.machine->report().cutting : 0;
  if (!quiet) PostCutTime(seconds, cutting);
}

nc::MachineConfig Config() {
  Core& c = G();
  nc::MachineConfig cfg;
  cfg.kind = IsMill() ? nc::MachineKind::Mill : nc::MachineKind::Lathe;
  double rapid = c.params.rapidFeed > 0 ? c.params.rapidFeed : 6000;
  for (int a = 0; a < 3; ++a) {
    cfg.rapidRate[a] = rapid;
    cfg.minLimit[a] = c.limits[a][0];
    cfg.maxLimit[a] = c.limits[a][1];
    cfg.reference[a] = c.reference[a];
    cfg.home[a] = c.mac[a];
  }
  cfg.maxSpindle = c.params.maxSpindle > 0 ? c.params.maxSpindle : 4000;
  cfg.jogFeed = c.params.jogFeed > 0 ? c.params.jogFeed : 1000;
  cfg.acceleration = c.acceleration > 0 ? c.acceleration : 0;
  double zero[3];
  RunPartZero(zero);
  cfg.partZero = nc::Vec3{zero[0], zero[1], zero[2]};
  return cfg;
}

void SyncSwitches() {
  Core& c = G();
  nc::Switches& s = R().machine->switches();
  s.feedOverride = c.feedRate;
  s.rapidOverride = c.rapidRate;
  s.spindleOverride = c.spRate;
  s.singleBlock = c.sbk;
  s.dryRun = c.dry;
  s.blockSkip = c.skip;
  s.optionalStop = c.m01;
  s.machineLock = c.axisLock;
}

nc::Machine* Ensure() {
  Core& c = G();
  Runner& r = R();
  // a stock of the other machine kind is rebuilt for this one
  if (WP().stock() && IsMill() != (WP().mill != nullptr)) WPBuild();
  bool same = r.machine && r.mill == IsMill();
  for (int a = 0; a < 3 && same; ++a)
    same = r.limits[a][0] == c.limits[a][0] && r.limits[a][1] == c.limits[a][1] && r.reference[a] == c.reference[a];
  if (!same) {
    r.machine.reset();
    r.observer.runPosted = false;
    r.observer.state = nc::RunState::Idle;
    r.observer.quiet = true;
    r.machine = std::make_unique<nc::Machine>(Config(), r.providers, &r.observer);
    r.observer.quiet = false;
    r.mill = IsMill();
    for (int a = 0; a < 3; ++a) {
      r.limits[a][0] = c.limits[a][0];
      r.limits[a][1] = c.limits[a][1];
      r.reference[a] = c.reference[a];
    }
    r.machine->setPartCount(c.partCount);
    r.machine->setStock(r.stock);
    r.machine->setRecordPath(true);
    // The spindle the operator started before this machine existed turns for its programs too.
    if (c.spindleState != 0) {
      const double speed = c.spindleV;
      r.observer.quiet = true;
      r.machine->spindleManual(c.spindleState == CON_SPINDLE_CCW ? 2 : 1);
      r.observer.quiet = false;
      c.spindleV = speed;
    }
  }
  SyncSwitches();
  return r.machine.get();
}

bool Idle(const nc::Machine& m) { return m.state() == nc::RunState::Idle || m.state() == nc::RunState::Alarm; }

// The tool in the spindle or at the turret's working station: the last one a program called, else
// the one the operator made ready.
int ToolInUse() {
  Core& c = G();
  int tool = c.runTool;
  if (tool <= 0 && c.magazine.ready >= 0 && c.magazine.ready < static_cast<int>(c.magazine.stations.size())) {
    int t = c.magazine.stations[static_cast<size_t>(c.magazine.ready)];
    if (t >= 0 && t < static_cast<int>(c.magazine.tools.size())) tool = c.magazine.tools[static_cast<size_t>(t)].toolNumber;
  }
  return tool;
}

// Manual motion moves Core::mac; the machine takes it over before it plans from there.
void SyncPosition(nc::Machine& m) {
  if (!Idle(m)) return;
  Core& c = G();
  nc::Positions p = m.positions();
  bool differs = false;
  for (int a = 0; a < 3; ++a) differs = differs || std::fabs(p.machine[a] - c.mac[a]) > 1e-9;
  Runner& r = R();
  r.observer.quiet = true;
  if (differs) m.setMachinePosition(nc::Vec3{c.mac[0], c.mac[1], c.mac[2]});
  // A milling program that calls no tool cuts with the one in the spindle, as a jog does.
  if (IsMill()) m.setToolInUse(ToolInUse());
  m.refreshOffsets();
  m.setPartCount(c.partCount);
  r.observer.quiet = false;
}

// Chips fly and the machining sound plays while material comes off (and briefly after).
void UpdateCutting(double seconds) {
  Core& c = G();
  Runner& r = R();
  unsigned v = r.stock ? r.stock->version() : 0;
  if (v != r.cutVersion) {
    r.cutVersion = v;
    r.sinceCut = 0;
  } else {
    r.sinceCut += seconds;
  }
  bool cutting = r.sinceCut < 0.3 && r.machine && r.machine->state() == nc::RunState::Running;
  if (cutting != c.chips) {
    c.chips = cutting;
    if (ConChipsCallBack cb = c.chipsCb) Defer([cb, cutting]() { cb(cutting ? 1 : 0); });
    PlaySound(kSoundMachining, cutting);
  }
}

}  // namespace

void RunSetStock(nc::Stock* stock) {
  Runner& r = R();
  r.stock = stock;
  r.cutVersion = stock ? stock->version() : 0;
  if (r.machine) r.machine->setStock(stock);
}

void RunPartZero(double out[3]) {
  Core& c = G();
  if (IsMill()) {
    for (int i = 0; i < 2; ++i) out[i] = (c.limits[i][0] + c.limits[i][1]) / 2;
    out[2] = c.reference[2] - kMillToolHeightAtReference;
    return;
  }
  for (int i = 0; i < 3; ++i) out[i] = c.reference[i] - kToolPointAtReference[i];
}

void RunToolPoint(const double mac[3], double out[3]) {
  double zero[3];
  RunPartZero(zero);
  for (int i = 0; i < 3; ++i) out[i] = mac[i] - zero[i];
}

namespace {
// A one-axis manual move (work coordinates, lathe X as a radius) that leads away from the material:
// up on a mill; towards the tailstock on a lathe, or out radially (towards the axis for a bore tool).
bool Retreats(const nc::Vec3& a, const nc::Vec3& b, const nc::ToolInfo& tool) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double e = 1e-12;
  if (IsMill()) return dz > 0 && std::fabs(dx) < e && std::fabs(dy) < e;
  if (dz > 0 && std::fabs(dx) < e) return true;
  if (std::fabs(dz) >= e || tool.drill) return false;
  const bool internal = tool.internal || tool.tip == 1 || tool.tip == 2;
  return internal ? dx < 0 : dx > 0;
}
}  // namespace

double RunManualMove(const double from[3], const double to[3], bool rapid) {
  Core& c = G();
  Runner& r = R();
  if (!r.stock || c.axisLock || (r.machine && !Idle(*r.machine))) return 1;
  nc::Vec3 a, b;
  double pa[3], pb[3];
  RunToolPoint(from, pa);
  RunToolPoint(to, pb);
  for (int i = 0; i < 3; ++i) {
    a[i] = pa[i];
    b[i] = pb[i];
  }
  if (!IsMill()) {
    a.x /= 2;
    b.x /= 2;
  }
  const int tool = ToolInUse();
  nc::ToolInfo info;
  if (tool > 0) r.providers.toolOffset(tool, info);
  bool cuts = !rapid && c.spindleState != 0;
  double f = r.stock->sweep(a, b, !cuts, info);
  // Stuck in what it overlaps (the stock changed under the tool, another tool came up): backing
  // out is always allowed, or nothing but a restart would free the machine.
  if (f <= 0 && Retreats(a, b, info)) return 1;
  if (f < 1) {
    nc::Alarm alarm;
    alarm.code = nc::collisionAlarm(r.stock->lastContact(), true);
    c.alarmCode = alarm.code;
    c.alarmText = FromUtf8(alarm.describe());
    Post(WM_SYS_ALARM, static_cast<WPARAM>((alarm.code & 0xFFFF) | 0x10000), 0);
  }
  return f;
}

void RunManualOverTravel(int axis, double wanted) {
  Core& c = G();
  if (axis < 0 || axis > 2) return;
  nc::Alarm alarm;
  alarm.code = nc::ALM_OVERTRAVEL_POS_X + 2 * axis + (wanted > c.limits[axis][1] ? 0 : 1);
  c.overTravel = true;
  if (c.alarmCode == alarm.code) return;
  c.alarmCode = alarm.code;
  c.alarmText = FromUtf8(alarm.describe());
  Post(WM_SYS_ALARM, static_cast<WPARAM>((alarm.code & 0xFFFF) | 0x10000), 0);
}

size_t RunToolPath(size_t from, std::vector<nc::PathPoint>& out) {
  Runner& r = R();
  const std::vector<nc::PathPoint>* p = nullptr;
  if (G().instantMode) p = &r.instantPath;
  else if (r.machine) p = &r.machine->toolPath();
  if (!p) return 0;
  for (size_t i = from; i < p->size(); ++i) out.push_back((*p)[i]);
  return p->size();
}

const nc::Stock* RunInstantStock() { return R().instantStock.get(); }

bool RunAnalyse(bool mdi, const std::wstring& name, const std::wstring& text) {
  nc::Machine* m = Ensure();
  if (!Idle(*m)) return true;  // a program is under way: it is not replaced
  SyncPosition(*m);
  R().observer.mainProgram = ToUtf8(name);
  R().mdiLoaded = mdi;
  nc::Alarm a = m->analyse(ToUtf8(name), ToUtf8(text), mdi);
  return !a;
}

bool RunCycleStart() {
  Core& c = G();
  Runner& r = R();
  if (!r.machine) return false;
  nc::Machine& m = *r.machine;
  SyncSwitches();
  if (m.state() == nc::RunState::Hold || m.state() == nc::RunState::Stopped) return m.cycleStart();
  if (m.state() != nc::RunState::Idle || !m.loaded()) return false;
  if (c.mode != SYSMODE_AUTO && c.mode != SYSMODE_MDI) return false;
  SyncPosition(m);
  r.shownSecond = -1;
  c.instantMode = false;
  bool ok = m.cycleStart();
  if (ok) {
    c.cv.notify_all();
    PostCutTime(0, 0);
  }
  return ok;
}

void RunFeedHold() {
  if (R().machine) R().machine->feedHold();
}

void RunCycleStop() {
  R().instantCancel = true;
  if (R().machine) R().machine->cycleStop();
}

void RunReset() {
  Core& c = G();
  Runner& r = R();
  r.instantCancel = true;
  const int had = c.alarmCode;
  c.alarmCode = 0;
  c.alarmText.clear();
  c.instantMode = false;
  r.observer.clearPosted = false;
  if (r.machine) {
    SyncPosition(*r.machine);
    bool coolant = c.coolant;
    r.machine->reset();
    if (coolant && !c.coolant) Post(WM_SYS_M_CODE, 9, 0);  // the coolant lamp goes out with it
    if (r.haveReport || r.machine->report().total > 0) {
      r.lastReport = r.machine->report();
      r.haveReport = true;
    }
  }
  // Panels show the alarm in force: an alarm the machine did not raise (a manual move into the
  // part, an instant run's) is cleared for them here.
  if (had != 0 && !r.observer.clearPosted) Post(WM_SYS_ALARM, static_cast<WPARAM>(had & 0xFFFF), 0);
}

bool RunUnderWay() { return R().machine && !Idle(*R().machine); }

bool RunBusy() { return R().machine && R().machine->state() == nc::RunState::Running; }

double RunActualFeed() {
  if (!RunBusy()) return 0;
  SyncSwitches();
  return R().machine->feedNow();
}

void RunFollowSpindle() {
  Core& c = G();
  if (!RunUnderWay() || c.mstLock || c.spindleState == 0) return;
  SyncSwitches();
  const double rpm = R().machine->spindleNow();
  if (rpm > 0) c.spindleV = c.spRate > 0 ? rpm / c.spRate : rpm;
}

void RunTick(double seconds) {
  Core& c = G();
  Runner& r = R();
  if (!r.machine || r.machine->state() != nc::RunState::Running) return;
  SyncSwitches();
  r.machine->advance(seconds);
  UpdateCutting(seconds);
  const nc::TimeReport& rep = r.machine->report();
  if (rep.total > 0) {
    r.lastReport = rep;
    r.haveReport = true;
  }
  if (r.machine->state() == nc::RunState::Running) {
    long sec = static_cast<long>(r.machine->cycleTime());
    if (sec != r.shownSecond) {
      r.shownSecond = sec;
      c.cycleSeconds = r.machine->cycleTime();
      PostCutTime(r.machine->cycleTime(), rep.cutting);
    }
  }
  if (ConRedrawCallBack cb = c.redraw) Defer([cb, seconds]() { cb(seconds); });
}

void RunForget() {
  Runner& r = R();
  r.machine.reset();
  r.observer.runPosted = false;
  r.observer.state = nc::RunState::Idle;
  G().chips = false;
}

void RunPostModal() {
  Runner& r = R();
  const nc::MachineKind kind = IsMill() ? nc::MachineKind::Mill : nc::MachineKind::Lathe;
  const bool same = r.machine && r.mill == IsMill();
  const nc::ModalState m = same ? r.machine->modal() : nc::powerOnModal(kind);
  r.observer.modalG = m.gText(kind);
  r.observer.modalF = m.feed;
  r.observer.runM = -1;
  r.observer.PostModal();
}

void RunManualSpindle(int state) {
  Runner& r = R();
  if (!r.machine || !Idle(*r.machine)) return;
  r.observer.quiet = true;
  r.machine->spindleManual(state);
  r.observer.quiet = false;
}

void RunSetPartCount(int count) {
  if (R().machine) R().machine->setPartCount(count);
}

bool RunOffset(int axis, double& offset) {
  Runner& r = R();
  if (!r.machine || axis < 0 || axis > 2) return false;
  if (Idle(*r.machine)) {
    r.observer.quiet = true;
    r.machine->refreshOffsets();
    r.observer.quiet = false;
  }
  nc::Positions p = r.machine->positions();
  offset = p.machine[axis] - p.absolute[axis];
  return true;
}

bool RunInstantLoad(const std::wstring& fullPath, const std::wstring& fileName) {
  Core& c = G();
  std::string bytes;
  if (fullPath.empty() || !ReadFileBytes(fullPath, bytes, 16u << 20)) return false;
  std::wstring text = DecodeText(bytes);
  if (Trim(text).empty()) return false;
  std::wstring name = fileName;
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  c.instantName = name.empty() ? L"O0000" : name;
  c.instantText = text;
  return true;
}

bool RunInstant(HWND dialog) {
  // The dialog's thread waits here; the core's lock is held only while the program is
  // interpreted and the result is stored, so the Stop button (conOnCycStop) gets through.
  Core& c = G();
  Runner& r = R();
  std::unique_ptr<nc::Machine> preview;
  std::unique_ptr<nc::Stock> stock;  // the preview cuts a copy of the workpiece
  std::string name, text;
  {
    CON_LOCK;
    if (r.instantRunning || RunUnderWay()) return false;
    if (!c.instantText.empty()) {
      name = ToUtf8(c.instantName);
      text = ToUtf8(c.instantText);
    } else if (!c.analysed.empty()) {
      name = ToUtf8(c.analysedName);
      text = ToUtf8(JoinLines(c.analysed, L"\n"));
    } else {
      return false;
    }
    preview = std::make_unique<nc::Machine>(Config(), r.providers, nullptr);
    preview->switches().blockSkip = c.skip;
    preview->setRecordPath(true);
    if (IsMill()) preview->setToolInUse(ToolInUse());
    if (c.spindleState != 0) preview->spindleManual(c.spindleState == CON_SPINDLE_CCW ? 2 : 1);
    if (WP().lathe) stock = std::make_unique<nc::LatheStock>(*WP().lathe);
    else if (WP().mill) stock = std::make_unique<nc::MillStock>(*WP().mill);
    preview->setStock(stock.get());
    nc::Alarm a = preview->analyse(name, text);
    if (a) {
      c.alarmCode = a.code;
      c.alarmText = FromUtf8(a.describe());
      Post(WM_SYS_ALARM, static_cast<WPARAM>((a.code & 0xFFFF) | 0x10000), 0);
      return false;
    }
    r.instantRunning = true;
    r.instantCancel = false;
  }
  // The dialog hears the progress as its progress-step message (wParam: percent), every 5 %.
  const UINT kProgressStep = 2034;
  int shown = -100;
  bool window = dialog && IsWindow(dialog);
  bool done = preview->runInstant([&r, dialog, window, &shown](size_t at, size_t total) {
    int percent = total ? static_cast<int>(at * 100 / total) : 100;
    if (window && percent / 5 != shown / 5) {
      shown = percent;
      PostMessageW(dialog, kProgressStep, static_cast<WPARAM>(percent), 0);
    }
    return !r.instantCancel.load();
  });
  if (window && done) PostMessageW(dialog, kProgressStep, 100, 0);
  CON_LOCK;
  r.instantRunning = false;
  bool ok = done && !preview->alarm() && preview->report().complete;
  if (preview->report().total > 0 || ok) {
    r.lastReport = preview->report();
    r.haveReport = true;
  }
  c.instantMode = ok;
  r.instantPath = preview->toolPath();  // the traced tool path, for the scene to draw
  preview->setStock(nullptr);
  r.instantStock = std::move(stock);
  if (preview->alarm()) {
    c.alarmCode = preview->alarm().code;
    c.alarmText = FromUtf8(preview->alarm().describe());
    Post(WM_SYS_ALARM, static_cast<WPARAM>((c.alarmCode & 0xFFFF) | 0x10000), 0);
  }
  return ok;
}

// The report in the language in force: English as nccore words it, the first language here.
std::wstring RunTimeReport() {
  Runner& r = R();
  bool english = !G().languageCode.empty();
  if (!r.haveReport) return english ? L"No program has been run." : L"尚未运行程序。";
  const nc::TimeReport& t = r.lastReport;
  if (english) return FromUtf8(t.text());
  std::wstring s;
  wchar_t b[256];
  auto D = [](double v) { return FromUtf8(nc::formatDuration(v)); };
  auto line = [&s](const wchar_t* text) {
    s += text;
    s += L"\r\n";
  };
  swprintf(b, 256, L"程序 %ls%ls", t.program.empty() ? L"-" : FromUtf8(t.program).c_str(),
           t.complete ? L"" : L"（未运行到结束）");
  line(b);
  swprintf(b, 256, L"总加工时间 %ls", D(t.total).c_str());
  line(b);
  swprintf(b, 256, L"切削 %ls，%.3f mm", D(t.cutting).c_str(), t.cuttingDistance);
  line(b);
  swprintf(b, 256, L"快速移动 %ls，%.3f mm", D(t.rapid).c_str(), t.rapidDistance);
  line(b);
  swprintf(b, 256, L"暂停 %ls", D(t.dwell).c_str());
  line(b);
  swprintf(b, 256, L"换刀 %d 次，%ls", t.toolChanges, D(t.toolChange).c_str());
  line(b);
  for (const auto& tc : t.toolCutting)
    if (tc.second > 0) {
      swprintf(b, 256, L"刀具 T%02d 切削 %ls", tc.first, D(tc.second).c_str());
      line(b);
    }
  if (t.acceleration > 0) swprintf(b, 256, L"假设：每段移动从静止加速并停到静止，加速度 %.0f mm/s2；", t.acceleration);
  else swprintf(b, 256, L"假设：移动立即达到其速度（不计加速度）；");
  line(b);
  swprintf(b, 256, L"快速移动按机床各轴速度 × %.0f%%，进给 × %.0f%%；暂停按程序；", t.rapidOverride * 100,
           t.feedOverride * 100);
  line(b);
  line(L"每转进给和螺纹按指令主轴转速计算，恒线速按各点直径计算，");
  swprintf(b, 256, L"并受 G50 S 和机床最高转速 %.0f rpm 限制；", t.maxSpindle);
  line(b);
  swprintf(b, 256, L"每次换刀 %.1f 秒。", t.toolChangeTime);
  line(b);
  return s;
}

}  // namespace con
