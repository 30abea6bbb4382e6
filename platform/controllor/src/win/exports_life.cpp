// Life of the core, program folder, languages, configuration, machine and window registration.
#include "core.h"
#include "run.h"
#include "scene.h"
#include "workpiece.h"
#include "run.h"

#include <shellapi.h>
#include "fileio.h"
#include "ini.h"
#include "text.h"

using namespace con;

namespace {
std::wstring AnsiDecode(const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
  return out;
}

bool AnsiValid(const std::string& bytes) {
  return bytes.empty() || MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                              nullptr, 0) > 0;
}

bool AnsiEncode(const std::wstring& text, std::string& out) {
  if (text.empty()) { out.clear(); return true; }
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, &lost);
  if (n <= 0 || lost) return false;
  out.assign(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, &lost);
  return !lost;
}

// A relative path of the configuration calls: inside the program folder only.
bool ConfigPath(const wchar_t* rel, std::wstring& out) {
  if (!rel || !*rel) return false;
  std::wstring r = rel;
  if (r.find(L"..") != std::wstring::npos || r.find(L':') != std::wstring::npos) return false;
  out = DataPath(r);
  return true;
}

void EnsureSystem() {
  Core& c = G();
  if (c.sysInit) return;
  SetAnsiCodec(AnsiDecode, AnsiEncode, AnsiValid);
  c.progPath = ProgPath();
  // At start the host has not made its machine current yet: config.ini names it.
  ReadMachineKind(ConfiguredMachineIndex());
  LoadLanguage();
  c.sysInit = true;
}
}  // namespace

void CONCALL conSysInitializeSysController(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  c.sysInit = false;  // a repeated call reloads the configuration
  EnsureSystem();
  FollowMachineKindTables();
}

void CONCALL conSysUninitializeSysController(void) {
  CON_LOG();
  StopThread();
  CON_LOCK;
  G().sysInit = false;
  RunForget();
}

bool CONCALL conInitializeController(const uint32_t* initWord) {
  CON_LOG(initWord);
  {
    CON_LOCK;
    Core& c = G();
    EnsureSystem();
    c.initWord = initWord ? *initWord : 0;
    if (!c.ctrlInit) {
      LoadOffsets();
      c.store.SetRoot(StoreRoot());
      c.store.Reload();
      c.currentNumber = c.store.lastOpened();
      c.current.clear();
      std::wstring text;
      if (c.currentNumber > 0 && c.store.Load(c.currentNumber, text)) c.current = SplitLines(text);
      if (c.magazine.stations.empty()) {
        c.magazine.Defaults(c.params.stationCount, IsMill());
        c.magazineKind = IsMill() ? 1 : 0;
      } else if (c.magazineKind != (IsMill() ? 1 : 0)) {
        LoadMagazine();  // the machine kind changed while the controller was down
      }
      c.ctrlInit = true;
    }
  }
  StartThread();
  return true;
}

void CONCALL conUninitializeController(void) {
  CON_LOG();
  StopThread();
  CON_LOCK;
  Core& c = G();
  SceneRelease();  // before the host releases its device
  c.device = nullptr;
  WP().lathe.reset();  // the workpiece belongs to this session of the controller
  WP().mill.reset();
  WP().generation++;
  RunSetStock(nullptr);
  if (!c.ctrlInit) return;  // second instance: nothing was started
  SaveOffsets();
  for (int n : c.store.Journaled()) c.store.Fold(n);  // the program files whole again
  c.store.SaveList();
  SaveMagazine();
  // What could not be stored ends with the session, as it always did.
  c.offsetsUnsaved[0] = c.offsetsUnsaved[1] = c.magazineUnsaved[0] = c.magazineUnsaved[1] = false;
  c.ctrlInit = false;
  RunForget();
  c.power = false;
  c.autoRun = c.feedHold = false;
  // The next session's machine starts at its reference point, not referenced, without alarms.
  c.positionKept = false;
  for (bool& r : c.refDone) r = false;
  c.alarmCode = 0;
  c.alarmText.clear();
  c.overTravel = false;
}

void CONCALL conQuitControllerThreads(void) {
  CON_LOG();
  StopThread();
  CON_LOCK;
  G().autoRun = false;
}

void CONCALL conSystemReady(void) {
  CON_LOG();
  CON_LOCK;
  if (G().panel) PostPositions();
}

void* CONCALL conSysGetSysController(void) {
  CON_LOG();
  return &G();
}

void* CONCALL conGetController(void* sysController) {
  CON_LOG(static_cast<const void*>(sysController));
  CON_LOCK;
  return G().ctrlInit ? &G() : nullptr;
}

void CONCALL conCopySysData(const wchar_t* const* familyNames, const int* count) {
  CON_LOG(count);
  CON_LOCK;
  Core& c = G();
  c.families.clear();
  int n = count ? *count : 0;
  if (!familyNames || n < 0 || n > 1000) return;
  for (int i = 0; i < n; ++i) c.families.push_back(familyNames[i] ? familyNames[i] : L"");
}

void CONCALL conFree(void* block) {
  CON_LOG(static_cast<const void*>(block));
  if (!FreeBlock(block)) {
    wchar_t buf[96];
    swprintf(buf, 96, L"controllor: conFree refused %p (not a live block)\n", block);
    OutputDebugStringW(buf);
  }
}

const wchar_t* CONCALL conSysGetProgPath(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  std::wstring p = ProgPath();
  if (c.progPath != p) c.progPath = p;
  return c.progPath.c_str();
}

const wchar_t* CONCALL conSysGetLanguageCode(void) {
  CON_LOG();
  CON_LOCK;
  EnsureSystem();
  return G().languageCode.c_str();
}

static const wchar_t* LoadString(const wchar_t* key, int table) {
  CON_LOCK;
  EnsureSystem();
  Core& c = G();
  if (!key) return L"";
  return c.languages.back()->Lookup(key, table);
}

const wchar_t* CONCALL conSysLoadLanString(const wchar_t* key) {
  CON_LOG(key);
  return LoadString(key, 1);
}

const wchar_t* CONCALL conSysLoadLanString2(const wchar_t* key) {
  CON_LOG(key);
  return LoadString(key, 2);
}

bool CONCALL conSysReadConfig(const wchar_t* relPath, const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                              int capacity) {
  CON_LOG(relPath, section, key, capacity);
  if (buffer && capacity > 0) buffer[0] = 0;
  std::wstring path;
  if (!buffer || capacity <= 0 || !section || !key || !ConfigPath(relPath, path)) return false;
  CON_LOCK;
  IniFile f(path);
  f.Load();
  std::wstring v;
  if (!f.doc().Get(section, key, v)) return false;
  size_t n = v.size() < static_cast<size_t>(capacity - 1) ? v.size() : static_cast<size_t>(capacity - 1);
  v.copy(buffer, n);
  buffer[n] = 0;
  return true;
}

bool CONCALL conSysWriteConfig(const wchar_t* relPath, const wchar_t* section, const wchar_t* key,
                               const wchar_t* value) {
  CON_LOG(relPath, section, key, value);
  std::wstring path;
  if (!section || !key || !*key || !ConfigPath(relPath, path)) return false;
  CON_LOCK;
  IniFile f(path);
  f.Load();
  f.doc().Set(section, key, value ? value : L"");
  return f.Save();
}

int CONCALL conIniReadInt(const wchar_t* section, const wchar_t* key) {
  CON_LOG(section, key);
  if (!section || !key) return 0;
  CON_LOCK;
  IniFile f(DataPath(L"config.ini"));
  f.Load();
  std::wstring v;
  return f.doc().Get(section, key, v) ? ToIntLoose(v) : 0;
}

bool CONCALL conIniWriteInt(const wchar_t* section, const wchar_t* key, int value) {
  CON_LOG(section, key, value);
  if (!section || !key || !*key) return false;
  CON_LOCK;
  IniFile f(DataPath(L"config.ini"));
  f.Load();
  f.doc().Set(section, key, std::to_wstring(value));
  return f.Save();
}

bool CONCALL conIniIsNeedShowBody(void) {
  CON_LOG();
  CON_LOCK;
  IniFile f(DataPath(L"config.ini"));
  f.Load();
  std::wstring v;
  return f.doc().Get(L"MODEL", L"showbody", v) && ToIntLoose(v) != 0;
}

void CONCALL conSysReadContact(wchar_t* f1, wchar_t* f2, wchar_t* f3, wchar_t* f4, wchar_t* f5, wchar_t* f6) {
  CON_LOG();
  CON_LOCK;
  IniFile f(DataPath(L"contact.ini"));
  f.Load();
  wchar_t* fields[6] = {f1, f2, f3, f4, f5, f6};
  for (int i = 0; i < 6; ++i) {
    if (!fields[i]) continue;
    std::wstring v;
    f.doc().Get(L"CONTACT", L"field" + std::to_wstring(i + 1), v);
    size_t n = v.size() < 1023 ? v.size() : 1023;
    v.copy(fields[i], n);
    fields[i][n] = 0;
  }
}

void CONCALL conSysOpenHelp(void) {
  CON_LOG();
  std::wstring help;
  {
    CON_LOCK;
    help = DataPath(L"help\\index.html");
  }
  if (FileExists(help)) ShellExecuteW(nullptr, L"open", help.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

const ConMachineParams* CONCALL conGetMachineParams(void) {
  CON_LOG();
  CON_LOCK;
  EnsureSystem();
  return &G().params;
}

void CONCALL conSwitchMachine(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  c.jogAxis = -1;
  c.refAxisMask = 0;
  // The host switches by making the new machine current in its catalogue first.
  double before[3][3];
  for (int a = 0; a < 3; ++a) before[a][0] = c.limits[a][0], before[a][1] = c.limits[a][1], before[a][2] = c.reference[a];
  const int index = c.machineIndex, kind = c.params.machineKind;
  ReadMachineKind(Rigdx_GetCurMacIndex());
  FollowMachineKindTables();
  bool same = index == c.machineIndex && kind == c.params.machineKind;
  for (int a = 0; a < 3; ++a)
    same = same && before[a][0] == c.limits[a][0] && before[a][1] == c.limits[a][1] && before[a][2] == c.reference[a];
  if (!same) {
    // Another machine: its axes stand at its own reference point, not yet referenced, so the shown
    // position, the drawn tool and the travel checks agree at once. The last machine's run (its
    // tool path, its offsets behind the relative origin) goes with it.
    if (RunUnderWay()) RunReset();
    RunForget();
    c.instantMode = false;
    c.positionKept = false;
    for (int a = 0; a < 3; ++a) {
      c.mac[a] = c.reference[a];
      c.relOrigin[a] = AbsPos(a);
      c.refDone[a] = false;
      Post(WM_SYS_REF_LAMP, static_cast<WPARAM>(a), 0);
    }
    c.overTravel = false;
    PostPositions();
  }
  c.magazine.Fit(c.params.stationCount);
}

bool CONCALL conSwitchSystem(const wchar_t* folder, const wchar_t* codeRule, const wchar_t* macroRule) {
  CON_LOG(folder, codeRule, macroRule);
  CON_LOCK;
  Core& c = G();
  c.systemFolder = folder ? folder : L"";
  c.codeRule = codeRule ? codeRule : L"";
  c.macroRule = macroRule ? macroRule : L"";
  // The rule files live in the behaviour folder; a missing one leaves the built-in rules in force.
  return !c.systemFolder.empty() && FileExists(DataPath(c.systemFolder + L"\\" + c.codeRule));
}

void CONCALL conSetSystem(int system) {
  CON_LOG(system);
  CON_LOCK;
  G().system = system;
}

void CONCALL conSetSystemHwnd(HWND panel) {
  CON_LOG(panel);
  CON_LOCK;
  Core& c = G();
  if (panel != c.panel) DropNotices();
  // Another panel starts on a powered machine: the machine powers off first, so the new panel
  // starts unpowered as its screen does and its power-on key works at once. The old panel,
  // on its way out, hears nothing of it.
  if (panel && panel != c.panel && c.power) {
    c.panel = nullptr;
    PowerDown();
  }
  c.panel = panel;
}

HWND CONCALL conGetSysHwnd(void) {
  CON_LOG();
  CON_LOCK;
  return G().panel;
}

void CONCALL conSetMutex(const HANDLE* modelMutex) {
  CON_LOG(static_cast<const void*>(modelMutex ? *modelMutex : nullptr));
  CON_LOCK;
  G().modelMutex = modelMutex ? *modelMutex : nullptr;
}

void CONCALL conSetCallBackRedraw(ConRedrawCallBack cb) {
  CON_LOG(reinterpret_cast<const void*>(cb));
  CON_LOCK;
  G().redraw = cb;
}

void CONCALL conSetCallBackSoundVol(ConSoundVolCallBack cb) {
  CON_LOG(reinterpret_cast<const void*>(cb));
  CON_LOCK;
  G().soundVol = cb;
}

void CONCALL conSetCallBackSoundCtrl(ConSoundCtrlCallBack cb) {
  CON_LOG(reinterpret_cast<const void*>(cb));
  CON_LOCK;
  G().soundCtrl = cb;
}

void CONCALL conSetCallBackCoolant(ConCoolantCallBack cb) {
  CON_LOG(reinterpret_cast<const void*>(cb));
  CON_LOCK;
  G().coolantCb = cb;
}

void CONCALL conSetCallBackChips(ConChipsCallBack cb) {
  CON_LOG(reinterpret_cast<const void*>(cb));
  CON_LOCK;
  G().chipsCb = cb;
}

void CONCALL conSetCallBackMSDirection(ConMSDirectionCallBack cb) {
  CON_LOG(reinterpret_cast<const void*>(cb));
  CON_LOCK;
  G().msDirCb = cb;
}
