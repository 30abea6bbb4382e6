// State of the controller core, shared by all exports. One recursive lock guards it; the core
// thread, the user-interface thread and the host's serial thread all come through here.
// The machine position lives in Core::mac (one place per axis), reports go out through
// Post/PostText/PostPositions, host callbacks through Defer, and timed work runs on the core
// thread, which conQuitControllerThreads stops. Part programs run in run.cpp: nccore's machine
// owns the position while a program is under way and takes Core::mac over before it plans.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Rigdex.h"
#include "controllor.h"
#include "language.h"
#include "progstore.h"
#include "tables.h"

namespace con {

struct Core {
  std::recursive_mutex mx;

  // Life.
  bool sysInit = false;
  bool ctrlInit = false;
  uint32_t initWord = 0;
  std::wstring exeFolder;          // folder of the running program
  std::wstring progPathOverride;   // tests
  std::wstring storeRootOverride;  // tests
  std::wstring progPath;           // what conSysGetProgPath answers (kept stable)

  // Languages: old tables stay alive so pointers handed out never dangle.
  std::vector<std::unique_ptr<LanguageTable>> languages;
  std::wstring languageCode;

  // Machine and behaviour.
  ConMachineParams params{};
  double limits[3][2] = {{-300, 0}, {0, 0}, {-600, 0}};  // machine travel per axis: min, max
  double reference[3] = {0, 0, 0};                         // reference point per axis
  int machineIndex = 0;                                    // the catalogue's machine in use
  int kindOverride = -1;
  std::wstring systemFolder, codeRule, macroRule;
  int system = 0;
  std::vector<std::wstring> families;
  HWND panel = nullptr;
  HANDLE modelMutex = nullptr;
  ConRedrawCallBack redraw = nullptr;
  ConSoundVolCallBack soundVol = nullptr;
  ConSoundCtrlCallBack soundCtrl = nullptr;
  ConCoolantCallBack coolantCb = nullptr;
  ConChipsCallBack chipsCb = nullptr;
  ConMSDirectionCallBack msDirCb = nullptr;
  double acceleration = 2000;      // mm/s^2 of every programmed move (machine data)
  double toolChangeLeft = 0;       // seconds until the turret stops turning
  int toolChangeTarget = -1;       // station it turns to
  bool sounds[5] = {false, false, false, false, false};
  long spindleVolume = -1;         // last volume handed to the host (percent)

  // Operator state.
  bool power = false, estop = false, sbk = false, skip = false, m01 = false, dry = false;
  bool mstLock = false, axisLock = false, coolant = false, prgLock = false, rapid = false;
  bool autoRun = false, feedHold = false, door = false, toolChanging = false, overTravel = false;
  // The axes' position was taken over by a powered machine: like absolute encoders, a later power
  // on (conInitPos with the power off) keeps it. A new machine or controller starts at the reference.
  bool positionKept = false;
  int mode = SYSMODE_NONE;
  int stepIndex = 3;                 // x1, x10, x100, x1000
  double feedRate = 1.0, spRate = 1.0, rapidRate = 1.0;
  double spindleV = 0.0;
  int spindleState = 0;
  int curAxis = 0;
  double wheelCarry = 0;              // handwheel divisions turned but not yet moved (0..1)
  int posDisplayMode = 0;
  int partCount = 0;
  double cycleSeconds = 0;
  double programmedFeed = 0;         // mm/rev or mm/min as programmed
  double mac[3] = {0, 0, 0};
  double relOrigin[3] = {0, 0, 0};
  int activeSystem = 1;              // G54
  // Jog and reference return, done by the core thread.
  int jogAxis = -1, jogDir = 0;
  int refAxisMask = 0;               // axes moving to the machine zero
  double manualFeed = 0;             // mm/min the jog or reference return moves at, as last told
  bool refDone[4] = {false, false, false, false};
  // Program runs (run.cpp).
  int alarmCode = 0;
  std::wstring alarmText;            // conGetAlarmInfo
  int runTool = 0;                   // tool the program selected (0: the turret's ready tool)
  bool chips = false;
  std::wstring modalText;
  std::wstring instantName, instantText;
  double timeScale = 1.0;            // machine seconds per real second (tests)

  // Program store and editing buffers.
  ProgramStore store;
  int currentNumber = 0;             // program the editor works on (0: none)
  std::vector<std::wstring> current; // its lines
  std::vector<std::wstring> mdi;     // MDI buffer ("O0000")
  std::wstring analysedName;
  std::vector<std::wstring> analysed;
  std::deque<std::unique_ptr<ConProgramText>> texts;  // handed out, newest last
  std::deque<std::wstring> charTexts;
  std::vector<std::wstring> splitWords;              // conBufferItemStr
  std::wstring timeReport;
  std::wstring measureInfo;
  unsigned long long lastSplice = 0;  // GetTickCount64 of the last journaled edit

  // Offsets, tools, workpiece. A lathe and a milling machine each keep their own tables and
  // magazine (the numbers mean other things on each): the kind (0 lathe, 1 mill) whose are
  // loaded, -1 before the first load, and the other kind's as last left when its files could not
  // be written, so a switch back loses nothing.
  OffsetTable offsets;
  ToolMagazine magazine;
  std::wstring toolMagIni;
  int offsetsKind = -1, magazineKind = -1;
  OffsetTable leftOffsets[2];
  ToolMagazine leftMagazine[2];
  bool offsetsUnsaved[2] = {false, false}, magazineUnsaved[2] = {false, false};
  int nearestHolder = 255;
  int highlightStation = -1;       // station drawn in the highlight material
  bool mouseOnPocket = false;
  WorkpieceRecord workpiece{};
  bool chuckFlange = false, turnaround = false;
  int displayType = 0;
  int clampKind = 0;
  float clampHeight = 0;
  float clampPos[3] = {0, 0, 0};
  bool clampLoaded = false;

  // Scene switches.
  void* device = nullptr;
  bool turretCreated = false;
  bool measureMode = false, instantMode = false, showIn2D = false, showTrace = false, wireframe = false;
  bool instantTrace = false;
  bool index32 = true;

  // Host callbacks wait for the lock to be released: the host may hold its model mutex while it
  // calls into the core, so the core never calls back while it holds its own lock.
  std::vector<std::function<void()>> deferred;

  // Core thread.
  std::thread thread;
  std::condition_variable_any cv;
  bool stopThread = false;
  bool threadRunning = false;

  // conGetViewVersion: bumped by ViewChanged, read without the lock.
  std::atomic<unsigned> viewVersion{0};
};

Core& G();
// Something the 3-D view may show changed (notices, scene changes and host callbacks call it).
inline void ViewChanged() { G().viewVersion.fetch_add(1, std::memory_order_relaxed); }

// Paths under the program folder.
std::wstring ProgPath();
std::wstring DataPath(const std::wstring& relative);
std::wstring StoreRoot();

// Notifications to the panel window. Text blocks are allocated here and freed by conFree.
wchar_t* AllocBlock(const std::wstring& text);
bool FreeBlock(void* block);       // false: not a live block of the core (refused)
int OutstandingBlocks();
int RefusedFrees();
// Notices of values that change continuously (positions, the executing line and block number,
// modal codes, feeds, spindle speed) keep only the latest value of each; the core thread sends
// them together at most once a frame, once the panel has taken the batch before: posted messages
// are handed out before input, so a queue of per-block notices would keep the stop keys waiting.
// An export called on another thread (the panel's key, a set) sends what it left when it
// releases the lock. Any other notice (run state, alarm, lamps, ...) goes at once, after what is
// pending. Post and PostText choose by the message; callers hold the lock.
bool Post(UINT message, WPARAM wParam, LPARAM lParam);
bool PostText(UINT message, WPARAM wParam, const std::wstring& text);
// Sends the pending notices: when `force` (a notice that went at once since the last batch
// needs its values with it) or when the frame and the panel allow. With the lock held.
void FlushNotices(bool force);
bool NoticesPending();
int PendingTexts();  // text notices waiting to be sent (their blocks are on the way)
void DropNotices();  // the panel window changes: what was meant for the old one is not sent
void PostPositions();                  // every axis of the machine: absolute, relative, machine, to go
void PostSpindle();
// The host's sounds (created in this order by the scene): the spindle, the door, the turret, jog
// motion and machining. Looping sounds go on and off; one-shot sounds play on `on`. Only changes
// reach the host.
enum { kSoundSpindle = 0, kSoundDoor = 1, kSoundTurret = 2, kSoundJog = 3, kSoundMachining = 4 };
void PlaySound(int sound, bool on);
void SpindleVolume();  // the spindle sound's volume follows its speed (lock held)
constexpr double kTurretStepSeconds = 0.6;  // manual turret turn by one station
const ConProgramText* KeepText(const std::vector<std::wstring>& lines);
const wchar_t* KeepCharText(const std::wstring& text);

// State helpers (call with the lock held).
double AbsPos(int axis);
double RelPos(int axis);
int AxisCount();
bool IsMill();
// The behaviour folder's offset layout on a milling machine: H and D of a tool in its own number.
bool MillOffsetsInOneNumber();
// Machine `index` of machines.json (kind, stations, travel, reference), read by the catalogue.
void ReadMachineKind(int index);
int ConfiguredMachineIndex();  // [MACHINE] index of config.ini
double ClampAxis(int axis, double value, bool* clamped);
// A manual move of `axis` from `from` towards `to`, stopped at the limit it heads for.
double ClampMove(int axis, double from, double to, bool* beyond);
void LoadLanguage();
// The tables and the magazine of the machine kind in use; saves write them to that kind's files.
void LoadOffsets();
bool SaveOffsets();
void LoadMagazine();
bool SaveMagazine();
// After the machine kind changed: the last kind's tables and magazine stored (or kept when they
// cannot be), the new kind's loaded.
void FollowMachineKindTables();
void StartThread();
void StopThread();
// Power off (lock held): motion, run, spindle and coolant stop, alarms whose cause is gone clear,
// the modal state returns to its power-on defaults; the position stays.
void PowerDown();
// The alarm in force posted again (raised), for a panel that just lit its screen.
void PostAlarmInForce();
extern const wchar_t* const kEStopAlarmText;

// Call log.
void LogCall(const char* function, const std::wstring& args);
std::wstring ArgText(int v);
std::wstring ArgText(unsigned v);
std::wstring ArgText(long v);
std::wstring ArgText(unsigned long v);
std::wstring ArgText(long long v);
std::wstring ArgText(unsigned long long v);
std::wstring ArgText(double v);
std::wstring ArgText(bool v);
std::wstring ArgText(const wchar_t* v);
std::wstring ArgText(wchar_t* v);
std::wstring ArgText(const int* v);
std::wstring ArgText(int* v);
std::wstring ArgText(const double* v);
std::wstring ArgText(double* v);
std::wstring ArgText(const float* v);
std::wstring ArgText(float* v);
std::wstring ArgText(const uint8_t* v);
std::wstring ArgText(uint8_t* v);
std::wstring ArgText(const uint32_t* v);
std::wstring ArgText(const void* v);
std::wstring ArgText(HWND v);

inline std::wstring JoinArgs() { return std::wstring(); }
template <typename T>
std::wstring JoinArgs(T v) { return ArgText(v); }
template <typename T, typename... R>
std::wstring JoinArgs(T v, R... rest) { return ArgText(v) + L", " + JoinArgs(rest...); }

}  // namespace con

#define CON_LOG(...) ::con::LogCall(__func__, ::con::JoinArgs(__VA_ARGS__))
namespace con {
// The core's lock; the outermost holder runs the deferred host callbacks after releasing it.
class ConLock {
 public:
  ConLock();
  ~ConLock();
  ConLock(const ConLock&) = delete;
  ConLock& operator=(const ConLock&) = delete;
};
void Defer(std::function<void()> call);  // with the lock held
}  // namespace con

#define CON_LOCK ::con::ConLock conLock_
namespace con {
// The host's model mutex (conSetMutex), held while the core changes what the frame loop draws.
// Taken before the core's lock, never while it is held (the frame loop holds the model mutex
// when it calls in).
class SceneLock {
 public:
  SceneLock();
  ~SceneLock();
  SceneLock(const SceneLock&) = delete;
  SceneLock& operator=(const SceneLock&) = delete;

 private:
  HANDLE h_ = nullptr;
};
}  // namespace con
#define CON_SCENE_LOCK ::con::SceneLock sceneLock_
