// Core state, notifications to the panel window and the core thread.
#include "core.h"

#include <chrono>
#include <algorithm>
#include <cmath>

#include "fileio.h"
#include "ini.h"
#include "run.h"
#include "text.h"

namespace con {

Core& G() {
  static Core* core = new Core();  // never destroyed: exports may run during process exit
  return *core;
}

namespace {
thread_local int t_lockDepth = 0;
// Continuous notices this thread left since its outermost lock was taken: an export called by
// the panel (a key, a set) tells its news at once, one batch for the call; the core thread's
// run sends a batch a frame.
thread_local int t_kept = 0;
}

ConLock::ConLock() {
  G().mx.lock();
  ++t_lockDepth;
}

ConLock::~ConLock() {
  Core& c = G();
  std::vector<std::function<void()>> run;
  if (--t_lockDepth == 0) {
    FlushNotices(t_kept > 0);
    t_kept = 0;
    run.swap(c.deferred);
  }
  c.mx.unlock();
  for (auto& f : run) f();
}

void Defer(std::function<void()> call) {
  ViewChanged();
  G().deferred.push_back(std::move(call));
}

// ---- Paths ---------------------------------------------------------------------------------------

static std::wstring ExeFolder() {
  Core& c = G();
  if (c.exeFolder.empty()) {
    std::vector<wchar_t> buf(32768);
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    std::wstring path(buf.data(), n);
    c.exeFolder = FolderOf(path);
  }
  return c.exeFolder;
}

std::wstring ProgPath() {
  Core& c = G();
  std::wstring p = c.progPathOverride.empty() ? ExeFolder() : c.progPathOverride;
  while (p.size() > 3 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
  return p;
}

std::wstring DataPath(const std::wstring& relative) { return PathJoin(ProgPath(), relative); }

std::wstring StoreRoot() {
  Core& c = G();
  return c.storeRootOverride.empty() ? DataPath(L"programs") : c.storeRootOverride;
}

// ---- Text blocks and notifications ----------------------------------------------------------------

namespace {
std::mutex g_blockMx;
std::set<void*> g_blocks;
int g_refused = 0;
// The last text block of the last batch of continuous notices: once the panel hands it back,
// it has taken the whole batch (a window handles its messages in order).
void* g_batchMark = nullptr;
}  // namespace

wchar_t* AllocBlock(const std::wstring& text) {
  wchar_t* p = new wchar_t[text.size() + 1];
  text.copy(p, text.size());
  p[text.size()] = 0;
  std::lock_guard<std::mutex> lock(g_blockMx);
  g_blocks.insert(p);
  return p;
}

bool FreeBlock(void* block) {
  if (!block) return true;
  {
    std::lock_guard<std::mutex> lock(g_blockMx);
    auto it = g_blocks.find(block);
    if (it == g_blocks.end()) {
      ++g_refused;
      return false;
    }
    g_blocks.erase(it);
    if (block == g_batchMark) g_batchMark = nullptr;
  }
  delete[] static_cast<wchar_t*>(block);
  return true;
}

int OutstandingBlocks() {
  std::lock_guard<std::mutex> lock(g_blockMx);
  return static_cast<int>(g_blocks.size());
}

int RefusedFrees() {
  std::lock_guard<std::mutex> lock(g_blockMx);
  return g_refused;
}

namespace {

bool Continuous(UINT message) {
  switch (message) {
    case WM_SYS_EXEC_LINE:
    case WM_SYS_BLOCK_NUMBER:
    case WM_SYS_MODAL_CODES:
    case WM_SYS_FEED_RATE:
    case WM_SYS_ACTUAL_FEED:
    case WM_SYS_SPINDLE_TOOL:
    case WM_SYS_ABS_POS:
    case WM_SYS_REL_POS:
    case WM_SYS_MACH_POS:
    case WM_SYS_DIST_TO_GO:
      return true;
    default:
      return false;
  }
}

bool PerAxis(UINT message) {
  return message == WM_SYS_ABS_POS || message == WM_SYS_REL_POS || message == WM_SYS_MACH_POS ||
         message == WM_SYS_DIST_TO_GO;
}

struct Notice {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool text;
  std::wstring value;
};

// Guarded by the core's lock; never destroyed (exports may run during process exit).
struct NoticeQueue {
  std::vector<Notice> pending;  // latest value of each (per axis for positions), by first change
  bool atOnce = false;          // a notice went at once since the last batch
  unsigned long long batchAt = 0;  // GetTickCount64 of the last batch
  unsigned long long markAt = 0;   // when g_batchMark was posted
};
NoticeQueue& Q() {
  static NoticeQueue* q = new NoticeQueue();
  return *q;
}
constexpr unsigned long long kFrameMs = 15;
// A panel that never hands a text back (a window that does not handle it) still gets news.
constexpr unsigned long long kTakeTimeoutMs = 250;

void Keep(UINT message, WPARAM wParam, LPARAM lParam, const std::wstring* text) {
  ++t_kept;
  const bool axis = PerAxis(message);
  for (Notice& n : Q().pending)
    if (n.message == message && (!axis || n.wParam == wParam)) {
      n.wParam = wParam;
      n.lParam = lParam;
      if (text) n.value = *text;
      return;
    }
  Q().pending.push_back(Notice{message, wParam, lParam, text != nullptr, text ? *text : std::wstring()});
}

}  // namespace

bool NoticesPending() { return !Q().pending.empty(); }

int PendingTexts() {
  std::lock_guard<std::recursive_mutex> lock(G().mx);
  int n = 0;
  for (const Notice& p : Q().pending) n += p.text ? 1 : 0;
  return n;
}

void DropNotices() {
  std::lock_guard<std::recursive_mutex> lock(G().mx);
  Q().pending.clear();
  Q().atOnce = false;
  std::lock_guard<std::mutex> marks(g_blockMx);
  g_batchMark = nullptr;
}

void FlushNotices(bool force) {
  Core& c = G();
  std::lock_guard<std::recursive_mutex> lock(c.mx);
  NoticeQueue& q = Q();
  force = force || q.atOnce;
  if (q.pending.empty()) {
    q.atOnce = false;
    return;
  }
  const unsigned long long now = GetTickCount64();
  if (!force) {
    bool wait = now - q.batchAt < kFrameMs;
    if (!wait) {
      std::lock_guard<std::mutex> marks(g_blockMx);
      wait = g_batchMark && now - q.markAt < kTakeTimeoutMs;
    }
    if (wait) {
      c.cv.notify_all();  // the core thread sends them soon, whoever left them here
      return;
    }
  }
  std::vector<Notice> batch;
  batch.swap(q.pending);
  q.atOnce = false;
  q.batchAt = now;
  HWND w = c.panel;
  if (!w || !IsWindow(w)) return;
  void* mark = nullptr;
  for (const Notice& n : batch) {
    if (!n.text) {
      PostMessageW(w, n.message, n.wParam, n.lParam);
      continue;
    }
    wchar_t* block = AllocBlock(n.value);
    if (PostMessageW(w, n.message, n.wParam, reinterpret_cast<LPARAM>(block))) mark = block;
    else FreeBlock(block);  // nobody will hand it back
  }
  if (mark) {
    std::lock_guard<std::mutex> marks(g_blockMx);
    g_batchMark = mark;
    q.markAt = now;
  }
}

bool Post(UINT message, WPARAM wParam, LPARAM lParam) {
  ViewChanged();
  Core& c = G();
  std::lock_guard<std::recursive_mutex> lock(c.mx);
  HWND w = c.panel;
  if (!w || !IsWindow(w)) return false;
  if (Continuous(message)) {
    Keep(message, wParam, lParam, nullptr);
    return true;
  }
  FlushNotices(true);  // what changed before goes first
  Q().atOnce = true;
  return PostMessageW(w, message, wParam, lParam) != 0;
}

bool PostText(UINT message, WPARAM wParam, const std::wstring& text) {
  ViewChanged();
  Core& c = G();
  std::lock_guard<std::recursive_mutex> lock(c.mx);
  HWND w = c.panel;
  if (!w || !IsWindow(w)) return false;
  if (Continuous(message)) {
    Keep(message, wParam, 0, &text);
    return true;
  }
  FlushNotices(true);
  Q().atOnce = true;
  wchar_t* block = AllocBlock(text);
  if (PostMessageW(w, message, wParam, reinterpret_cast<LPARAM>(block))) return true;
  FreeBlock(block);  // nobody will hand it back
  return false;
}

int AxisCount() { return 3; }

bool IsMill() { return G().params.machineKind == 1; }

bool MillOffsetsInOneNumber() {
  const std::wstring& f = G().systemFolder;
  return f.size() > 7 && _wcsnicmp(f.c_str(), L"caldex\\", 7) == 0;
}

double AbsPos(int axis) {
  Core& c = G();
  if (axis < 0 || axis > 2) return 0;
  double offset = 0;
  if (RunOffset(axis, offset)) return c.mac[axis] - offset;
  return c.mac[axis] - c.offsets.Work(c.activeSystem, axis) - c.offsets.Work(0, axis);
}

double RelPos(int axis) {
  if (axis < 0 || axis > 2) return 0;
  return AbsPos(axis) - G().relOrigin[axis];
}

void PostPositions() {
  Core& c = G();
  if (!c.panel) return;
  for (int a = 0; a < 3; ++a) {
    if (a == 1 && !IsMill()) continue;
    PostText(WM_SYS_ABS_POS, a, FormatFixed(AbsPos(a), 3));
    PostText(WM_SYS_REL_POS, a, FormatFixed(RelPos(a), 3));
    PostText(WM_SYS_MACH_POS, a, FormatFixed(c.mac[a], 3));
    PostText(WM_SYS_DIST_TO_GO, a, FormatFixed(0.0, 3));
  }
}

void PostSpindle() {
  Core& c = G();
  int speed = 0;
  if (c.spindleState != 0) speed = static_cast<int>(std::lround(c.spindleV * c.spRate));
  if (c.spindleState == CON_SPINDLE_CCW) speed = -speed;
  int tool = c.runTool;
  if (tool <= 0 && c.magazine.ready >= 0 && c.magazine.ready < static_cast<int>(c.magazine.stations.size())) {
    int t = c.magazine.stations[c.magazine.ready];
    if (t >= 0 && t < static_cast<int>(c.magazine.tools.size())) tool = c.magazine.tools[t].toolNumber;
  }
  Post(WM_SYS_SPINDLE_STATE, static_cast<WPARAM>(c.spindleState & 0xFF), 0);
  PlaySound(kSoundSpindle, c.spindleState != 0);
  SpindleVolume();
  Post(WM_SYS_SPINDLE_TOOL, static_cast<WPARAM>(static_cast<intptr_t>(speed)), static_cast<LPARAM>(tool & 0xFF));
  if (ConMSDirectionCallBack cb = c.msDirCb) {
    uint8_t d = static_cast<uint8_t>(c.spindleState);
    Defer([cb, d]() { cb(&d); });
  }
}

SceneLock::SceneLock() {
  {
    std::lock_guard<std::recursive_mutex> lock(G().mx);
    h_ = G().modelMutex;
  }
  if (h_ && WaitForSingleObject(h_, INFINITE) != WAIT_OBJECT_0 ) h_ = nullptr;
}

SceneLock::~SceneLock() {
  ViewChanged();
  if (h_) ReleaseMutex(h_);
}

// The spindle sounds louder the faster it turns: 30 % at rest speed up to 100 % at the machine's
// maximum. Only changes of a whole percent reach the host.
void SpindleVolume() {
  Core& c = G();
  if (c.spindleState == 0) return;
  double rpm = c.spindleV * c.spRate, top = c.params.maxSpindle > 0 ? c.params.maxSpindle : 4000;
  long volume = 30 + std::lround(70 * std::max(0.0, std::min(1.0, rpm / top)));
  if (volume == c.spindleVolume) return;
  c.spindleVolume = volume;
  if (ConSoundVolCallBack cb = c.soundVol) Defer([cb, volume]() { cb(kSoundSpindle, volume); });
}

void PlaySound(int sound, bool on) {
  Core& c = G();
  if (sound < 0 || sound > 4) return;
  bool oneShot = sound == kSoundDoor || sound == kSoundTurret;
  if (!oneShot && c.sounds[sound] == on) return;
  c.sounds[sound] = on;
  if (ConSoundCtrlCallBack cb = c.soundCtrl) {
    uint8_t s = static_cast<uint8_t>(sound);
    Defer([cb, s, on]() { cb(s, on ? 1 : 0); });
  }
}

const ConProgramText* KeepText(const std::vector<std::wstring>& lines) {
  Core& c = G();
  c.texts.push_back(std::make_unique<ConProgramText>(lines));
  // Older texts may still sit in the panel's message queue: keep a few.
  while (c.texts.size() > 32) c.texts.pop_front();
  return c.texts.back().get();
}

const wchar_t* KeepCharText(const std::wstring& text) {
  Core& c = G();
  c.charTexts.push_back(text);
  while (c.charTexts.size() > 8) c.charTexts.pop_front();
  return c.charTexts.back().c_str();
}

// ---- Configuration-driven state ---------------------------------------------------------------------

int ConfiguredMachineIndex() {
  IniFile f(DataPath(L"config.ini"));
  f.Load();
  std::wstring v;
  return f.doc().Get(L"MACHINE", L"index", v) ? ToIntLoose(v) : 0;
}

void ReadMachineKind(int index) {
  Core& c = G();
  c.machineIndex = index;
  RigdxMachineMotion m;
  Rigdx_ReadMachineMotion(DataPath(L"machines.json").c_str(), index, c.kindOverride, &m);
  const int kind = m.mill ? 1 : 0;
  ConMachineParams& p = c.params;
  p = ConMachineParams{};
  p.machineKind = static_cast<uint8_t>(kind);
  if (kind == 0) c.mac[1] = 0;  // a lathe has no Y: a milling machine's Y position does not stay
  for (int a = 0; a < 3; ++a) {
    c.limits[a][0] = m.travel[a][0];
    c.limits[a][1] = m.travel[a][1];
    c.reference[a] = m.reference[a];
  }
  p.xTravel = c.limits[0][1] - c.limits[0][0];
  p.yTravel = kind == 1 ? c.limits[1][1] - c.limits[1][0] : 0;
  p.zTravel = c.limits[2][1] - c.limits[2][0];
  p.axisCount = static_cast<uint8_t>(kind == 1 ? 3 : 2);
  p.stationCount = m.stations;
  c.acceleration = m.acceleration;
  p.rapidFeed = 6000;
  p.jogFeed = 1200;
  p.maxSpindle = 4000;
}

double ClampAxis(int axis, double value, bool* clamped) {
  Core& c = G();
  double lo = c.limits[axis][0], hi = c.limits[axis][1];
  double v = value < lo ? lo : value > hi ? hi : value;
  if (clamped) *clamped = v != value;
  return v;
}

double ClampMove(int axis, double from, double to, bool* beyond) {
  Core& c = G();
  const double lo = c.limits[axis][0], hi = c.limits[axis][1];
  *beyond = false;
  // Only the limit the move heads for stops it: an axis left past a limit may come back inside.
  if (to < from && to < lo) {
    *beyond = true;
    return from < lo ? from : lo;
  }
  if (to > from && to > hi) {
    *beyond = true;
    return from > hi ? from : hi;
  }
  return to;
}

void LoadLanguage() {
  Core& c = G();
  IniFile f(DataPath(L"config.ini"));
  f.Load();
  std::wstring code;
  f.doc().Get(L"SYSTEM", L"language", code);
  code = Trim(code);
  if (code == L"zh" || code == L"chs" || code == L"0") code.clear();
  auto table = std::make_unique<LanguageTable>();
  if (!table->Load(DataPath(L"language\\" + LanguageFileName(code))) && !code.empty()) {
    code.clear();  // unknown language: the first language
    table->Load(DataPath(L"language\\" + LanguageFileName(code)));
  }
  c.languageCode = code;
  c.languages.push_back(std::move(table));
}

namespace {
int KindInUse() { return IsMill() ? 1 : 0; }

// The lathe keeps the original file names, so a lathe set-up stored before keeps working.
std::wstring KindFile(const std::wstring& name, int kind) {
  if (kind != 1) return L"ncdata\\" + name;
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return L"ncdata\\" + name + L"_mill";
  return L"ncdata\\" + name.substr(0, dot) + L"_mill" + name.substr(dot);
}

bool WriteOffsets(const OffsetTable& t, int kind) {
  bool a = WriteFileAtomic(DataPath(KindFile(L"offsets.ini", kind)), ToUtf8(t.OffsetsText()));
  bool b = WriteFileAtomic(DataPath(KindFile(L"workcoord.ini", kind)), ToUtf8(t.WorkText()));
  return a && b;
}

bool WriteMagazine(const ToolMagazine& m, int kind) {
  Core& c = G();
  if (c.toolMagIni.empty()) return false;
  return WriteFileAtomic(DataPath(KindFile(c.toolMagIni, kind)), ToUtf8(m.Serialize()));
}
}  // namespace

void LoadOffsets() {
  Core& c = G();
  const int kind = KindInUse();
  c.offsetsKind = kind;
  c.offsets.Clear();
  if (kind == 1) {
    // G54 starts at the block's centre, so a program written about the centre cuts there, while
    // with every work offset zero the absolute position is the machine position.
    double zero[3];
    RunPartZero(zero);
    c.offsets.SetWork(1, 0, zero[0]);
    c.offsets.SetWork(1, 1, zero[1]);
  }
  if (c.offsetsUnsaved[kind]) {
    c.offsets = c.leftOffsets[kind];
    return;
  }
  std::string bytes;
  if (ReadFileBytes(DataPath(KindFile(L"offsets.ini", kind)), bytes, 1u << 20)) c.offsets.ParseOffsets(DecodeText(bytes));
  if (ReadFileBytes(DataPath(KindFile(L"workcoord.ini", kind)), bytes, 1u << 20)) c.offsets.ParseWork(DecodeText(bytes));
}

bool SaveOffsets() {
  Core& c = G();
  const int kind = c.offsetsKind >= 0 ? c.offsetsKind : KindInUse();
  const bool ok = WriteOffsets(c.offsets, kind);
  c.offsetsUnsaved[kind] = !ok;
  if (!ok) c.leftOffsets[kind] = c.offsets;
  // The other kind's tables, left unwritten before, go when they can.
  const int other = 1 - kind;
  if (c.offsetsUnsaved[other] && WriteOffsets(c.leftOffsets[other], other)) c.offsetsUnsaved[other] = false;
  return ok;
}

void LoadMagazine() {
  Core& c = G();
  const int kind = KindInUse();
  c.magazineKind = kind;
  if (c.magazineUnsaved[kind]) {
    c.magazine = c.leftMagazine[kind];
    c.magazine.Fit(c.params.stationCount);
    return;
  }
  std::string bytes;
  if (!c.toolMagIni.empty() && ReadFileBytes(DataPath(KindFile(c.toolMagIni, kind)), bytes, 4u << 20) &&
      c.magazine.Parse(DecodeText(bytes), c.params.stationCount))
    return;
  c.magazine.Defaults(c.params.stationCount, kind == 1);
}

bool SaveMagazine() {
  Core& c = G();
  const int kind = c.magazineKind >= 0 ? c.magazineKind : KindInUse();
  const bool ok = !c.toolMagIni.empty() && WriteMagazine(c.magazine, kind);
  c.magazineUnsaved[kind] = !ok;
  if (!ok) c.leftMagazine[kind] = c.magazine;
  const int other = 1 - kind;
  if (c.magazineUnsaved[other] && WriteMagazine(c.leftMagazine[other], other)) c.magazineUnsaved[other] = false;
  return ok;
}

void FollowMachineKindTables() {
  Core& c = G();
  if (!c.ctrlInit) return;  // the controller's start loads the kind it starts with
  const int kind = KindInUse();
  if (c.offsetsKind >= 0 && c.offsetsKind != kind) {
    SaveOffsets();
    LoadOffsets();
  }
  if (c.magazineKind >= 0 && c.magazineKind != kind) {
    SaveMagazine();
    c.runTool = 0;
    c.toolChanging = false;
    c.toolChangeTarget = -1;
    LoadMagazine();
  }
}

// ---- Core thread: jog travel and reference return -----------------------------------------------------

static void Tick(double dt) {
  Core& c = G();
  bool moved = false;
  double axisFeed[3] = {0, 0, 0};  // mm/min each axis moved at in this tick
  if (c.jogAxis >= 0 && c.jogAxis < 3 && c.power && !c.estop && !c.axisLock) {
    double feed = c.rapid ? c.params.rapidFeed * c.rapidRate : c.params.jogFeed * c.feedRate;
    double step = feed * dt * c.timeScale / 60.0 * (c.jogDir ? -1.0 : 1.0);  // machine time, as a run
    double before = c.mac[c.jogAxis];
    bool beyond = false;
    double next = ClampMove(c.jogAxis, before, before + step, &beyond);
    double to[3] = {c.mac[0], c.mac[1], c.mac[2]};
    to[c.jogAxis] = next;
    double f = RunManualMove(c.mac, to, c.rapid);
    const int axis = c.jogAxis;
    if (beyond && f >= 1) {
      RunManualOverTravel(axis, before + step);
      c.jogAxis = -1;  // stopped at the end of the travel
    }
    if (f < 1) {
      next = before + (next - before) * f;
      c.jogAxis = -1;  // stopped at the workpiece
    }
    if (next != before) {
      c.mac[axis] = next;
      moved = true;
      if (f >= 1 && !beyond) axisFeed[axis] = feed;  // a move cut short ends standing
    }
  }
  if (c.refAxisMask && c.power && !c.estop) {
    const double feed = c.params.rapidFeed * (c.rapidRate > 0.1 ? c.rapidRate : 0.1);
    double step = feed * dt / 60.0;
    for (int a = 0; a < 3; ++a) {
      if (!(c.refAxisMask & (1 << a))) continue;
      double d = c.reference[a] - c.mac[a];
      if (std::fabs(d) > step) axisFeed[a] = feed;
      if (std::fabs(d) <= step) {
        c.mac[a] = c.reference[a];
        c.refAxisMask &= ~(1 << a);
        c.refDone[a] = true;
        Post(WM_SYS_REF_LAMP, a, 1);
      } else {
        c.mac[a] += d > 0 ? step : -step;
      }
      moved = true;
    }
  }
  PlaySound(kSoundJog, moved);
  if (moved) PostPositions();
  // The actual feed shows what the axes do in manual moves too (a run tells its own).
  if (!RunUnderWay()) {
    const double feed = std::sqrt(axisFeed[0] * axisFeed[0] + axisFeed[1] * axisFeed[1] + axisFeed[2] * axisFeed[2]);
    // Compared as told: a double kept in a wider register on the 32-bit build never equals the
    // stored one, and the same rate would be told every tick.
    const long long told = std::llround(feed * 1000.0);
    if (told != std::llround(c.manualFeed * 1000.0)) {
      c.manualFeed = static_cast<double>(told) / 1000.0;
      Post(WM_SYS_ACTUAL_FEED, static_cast<WPARAM>(told), 0);
    }
  }
  if (c.toolChanging) {
    c.toolChangeLeft -= dt * c.timeScale;
    if (c.toolChangeLeft <= 0) {
      c.toolChanging = false;
      int n = static_cast<int>(c.magazine.stations.size());
      if (c.toolChangeTarget >= 0 && c.toolChangeTarget < n) {
        c.magazine.ready = c.toolChangeTarget;
        PostSpindle();  // the new tool number
      }
      c.toolChangeTarget = -1;
    }
  }
}

constexpr unsigned long long kFoldAfterMs = 1500;
constexpr double kLongestTick = 5.0;  // seconds

static void ThreadMain() {
  Core& c = G();
  std::unique_lock<std::recursive_mutex> lock(c.mx);
  auto last = std::chrono::steady_clock::now();
  while (!c.stopThread) {
    bool busy = c.jogAxis >= 0 || c.refAxisMask != 0 || c.toolChanging || RunBusy() || NoticesPending();
    c.cv.wait_for(lock, std::chrono::milliseconds(busy ? 15 : 200));
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // Motion that began while the thread slept starts now, not at the last tick. A busy machine
    // keeps the wall clock's pace however long a tick waited (the lock held by a slow frame, a
    // slow host callback); only a stop of many seconds (a suspended PC) is not made up for.
    if (dt > (busy ? kLongestTick : 0.015)) dt = busy ? kLongestTick : 0.015;
    if (c.stopThread) break;
    Tick(dt);
    RunTick(dt * c.timeScale);
    FlushNotices(false);
    t_kept = 0;  // what it left waits for the next frame
    // Once the typing pauses, programs edited through their journals are written whole again.
    if (!c.store.Journaled().empty() && GetTickCount64() - c.lastSplice > kFoldAfterMs)
      for (int n : c.store.Journaled()) c.store.Fold(n);
    // Host callbacks run without the lock (the host may hold its model mutex and call in).
    if (!c.deferred.empty()) {
      std::vector<std::function<void()>> run;
      run.swap(c.deferred);
      lock.unlock();
      for (auto& f : run) f();
      lock.lock();
    }
  }
}

void StartThread() {
  Core& c = G();
  if (c.threadRunning) return;
  c.stopThread = false;
  c.thread = std::thread(ThreadMain);
  c.threadRunning = true;
}

void StopThread() {
  Core& c = G();
  std::thread t;
  {
    CON_LOCK;
    if (!c.threadRunning) return;
    c.stopThread = true;
    c.threadRunning = false;
    c.jogAxis = -1;
    c.refAxisMask = 0;
    t = std::move(c.thread);
  }
  c.cv.notify_all();
  if (t.joinable()) t.join();
}

}  // namespace con
