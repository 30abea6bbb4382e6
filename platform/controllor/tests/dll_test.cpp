// The controller core through its exports, as the host and the panels call them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "CoreTest.h"
#include "Rigdex.h"
#include "controllor_test.h"
#include "msgrecord.h"
#include "testsupport.h"

namespace {

std::wstring ReadAll(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return L"<missing>";
  std::string bytes;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  fclose(f);
  int wn = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(wn, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], wn);
  return w;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) { ASSERT_TRUE(testsupport::WriteAll(path, bytes)); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using coretest::Joined;

// A program folder of its own for every test: language tables copied from the source tree.
class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string n = std::string(info->test_suite_name()) + "_" + info->name();
    dir_ = testsupport::ScratchDir(std::wstring(n.begin(), n.end()));
    CreateDirectoryW((dir_ + L"\\language").c_str(), nullptr);
    for (const wchar_t* f : {L"strings_zh.ini", L"strings_en.ini"}) {
      std::wstring src = testsupport::SourceDir() + L"\\data\\prog\\language\\" + f;
      CopyFileW(src.c_str(), (dir_ + L"\\language\\" + f).c_str(), FALSE);
    }
    Start();
  }
  void TearDown() override { Stop(); }
  void Start() { ASSERT_TRUE(coretest::StartCore(dir_, 0x1234)); }
  void Stop() {
    conSetSystemHwnd(nullptr);
    conQuitControllerThreads();
    conUninitializeController();
    conSysUninitializeSysController();
  }
  void Restart() {
    Stop();
    Start();
  }
  // The panel's start-up sequence.
  void PanelStart(HWND panel) {
    conSetSystemHwnd(panel);
    conSetSystem(0);
    conSetRapid(0);
    conSysModeSelect(-1);
    conSetCurAxis(0);
    double one = 1.0;
    conSetFeedrate(&one);
    conSel_100P();
    conSel_X1000();
    conSetSpRate(&one);
    conInitPos();
    conResetCodeParam();
    conResetControlParam();
    if (conIsEStop()) conEmergencyStop();
    for (auto sw : {std::make_pair(conIsSbk, conSbk), std::make_pair(conIsSkip, conSkip),
                    std::make_pair(conIsM01, conM01Stop), std::make_pair(conIsDry, conDry),
                    std::make_pair(conIsMstLock, conMstLock), std::make_pair(conIsZal, conZal),
                    std::make_pair(conIsWater, conWater), std::make_pair(conIsPrgLock, conPrgLock),
                    std::make_pair(conGetDoorState, conIn_EnableRapid)}) {
      if (sw.first == conGetDoorState) {
        if (conGetDoorState()) conOnOpenDoor();
        continue;
      }
      if (sw.first()) sw.second();
    }
    if (conIsPowerOn()) conOnPowerOnControllor(0);
  }
  std::wstring dir_;
};

// ---- Life -------------------------------------------------------------------------------------

TEST_F(Core, LifeToleratesSecondInstancePathAndStopsItsThread) {
  EXPECT_NE(conGetController(conSysGetSysController()), nullptr);
  EXPECT_NE(conGetController(), nullptr);
  EXPECT_TRUE(conTestCoreThreadRunning());
  conQuitControllerThreads();
  EXPECT_FALSE(conTestCoreThreadRunning());
  conUninitializeController();
  EXPECT_EQ(conGetController(), nullptr);
  // Second instance: uninitialise without initialise, system part twice.
  conUninitializeController();
  conSysUninitializeSysController();
  conSysUninitializeSysController();
  conQuitControllerThreads();
  Start();
  EXPECT_TRUE(conTestCoreThreadRunning());
}

TEST_F(Core, CallLogRecordsNameArgumentsAndThread) {
  conTestClearLog();
  int axis = 2;
  conReturn2ProgRef(&axis);
  conSysLoadLanString(L"APP_TITLE");
  ASSERT_EQ(conTestLogCount(), 2);
  wchar_t name[64], args[256];
  DWORD tid = 0;
  ASSERT_TRUE(conTestLogEntry(0, name, 64, args, 256, &tid));
  EXPECT_STREQ(name, L"conReturn2ProgRef");
  EXPECT_STREQ(args, L"&2");
  EXPECT_EQ(tid, GetCurrentThreadId());
  ASSERT_TRUE(conTestLogEntry(1, name, 64, args, 256, nullptr));
  EXPECT_STREQ(args, L"\"APP_TITLE\"");
  EXPECT_FALSE(conTestLogEntry(2, name, 64, args, 256, nullptr));
  EXPECT_EQ(conTestCountCalls(L"conSysLoadLanString"), 1);
}

TEST_F(Core, ProgramFolderIsTheExecutablesFolderWithoutTrailingBackslash) {
  conTestSetProgPath(nullptr);
  std::wstring p = conSysGetProgPath();
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder(exe);
  folder = folder.substr(0, folder.find_last_of(L'\\'));
  EXPECT_EQ(p, folder);
  EXPECT_NE(p.back(), L'\\');
  conTestSetProgPath((dir_ + L"\\").c_str());
  EXPECT_EQ(std::wstring(conSysGetProgPath()), dir_);
}

// ---- Languages ----------------------------------------------------------------------------------

const char* const kKeys[] = {
#include "language_keys.inc"
};

TEST_F(Core, FirstLanguageIsChineseWithEveryKey) {
  EXPECT_STREQ(conSysGetLanguageCode(), L"");
  EXPECT_STREQ(conSysLoadLanString(L"APP_TITLE"), L"数控车床仿真系统");
  for (const char* k : kKeys) {
    std::wstring key(k, k + strlen(k));
    const wchar_t* a = conSysLoadLanString(key.c_str());
    const wchar_t* b = conSysLoadLanString2(key.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(std::wstring(a), key) << k;
    EXPECT_NE(std::wstring(b), key) << k;
  }
}

TEST_F(Core, EnglishFollowsTheConfiguredLanguage) {
  ASSERT_TRUE(conSysWriteConfig(L"\\config.ini", L"SYSTEM", L"language", L"en"));
  conSysInitializeSysController();
  EXPECT_STREQ(conSysGetLanguageCode(), L"en");
  EXPECT_STREQ(conSysLoadLanString2(L"APP_WARNING_PRG"), L"The program does not exist!");
  for (const char* k : kKeys) {
    std::wstring key(k, k + strlen(k));
    EXPECT_NE(std::wstring(conSysLoadLanString(key.c_str())), key) << k;
  }
}

TEST_F(Core, UnknownKeysAndMissingOrBrokenTablesFallBackToTheKey) {
  const wchar_t* before = conSysLoadLanString(L"APP_TITLE");
  EXPECT_STREQ(conSysLoadLanString(L"NO_SUCH_KEY"), L"NO_SUCH_KEY");
  EXPECT_STREQ(conSysLoadLanString2(nullptr), L"");
  // Broken table: binary bytes.
  WriteBytes(dir_ + L"\\language\\strings_zh.ini", std::string("\x00\x01\x02[Strings]\x00APP_TITLE=x", 24));
  conSysInitializeSysController();
  EXPECT_STREQ(conSysLoadLanString(L"APP_TITLE"), L"APP_TITLE");
  EXPECT_STREQ(before, L"数控车床仿真系统");  // old pointers stay valid
  // Missing tables, unknown language code.
  DeleteFileW((dir_ + L"\\language\\strings_zh.ini").c_str());
  conSysWriteConfig(L"config.ini", L"SYSTEM", L"language", L"xx");
  conSysInitializeSysController();
  EXPECT_STREQ(conSysGetLanguageCode(), L"");
  EXPECT_STREQ(conSysLoadLanString(L"APP_TITLE"), L"APP_TITLE");
}

// ---- Configuration ---------------------------------------------------------------------------------

TEST_F(Core, ConfigReadsDefaultsAndWritesThrough) {
  EXPECT_EQ(conIniReadInt(L"MODEL", L"showbody"), 0);  // no file
  EXPECT_FALSE(conIniIsNeedShowBody());
  wchar_t buf[16] = L"junk";
  EXPECT_FALSE(conSysReadConfig(L"\\config.ini", L"SYSTEM", L"system", buf, 16));
  EXPECT_STREQ(buf, L"");
  ASSERT_TRUE(conIniWriteInt(L"MODEL", L"showbody", 1));
  ASSERT_TRUE(conIniWriteInt(L"Model", L"toolbarhide", -3));
  EXPECT_EQ(conIniReadInt(L"model", L"SHOWBODY"), 1);
  EXPECT_EQ(conIniReadInt(L"MODEL", L"toolbarhide"), -3);
  EXPECT_TRUE(conIniIsNeedShowBody());
  ASSERT_TRUE(conSysWriteConfig(L"\\config.ini", L"SYSTEM", L"system", L"VantorV70B.dll"));
  ASSERT_TRUE(conSysReadConfig(L"\\config.ini", L"system", L"System", buf, 16));
  EXPECT_STREQ(buf, L"VantorV70B.dll");
  ASSERT_TRUE(conSysReadConfig(L"\\config.ini", L"SYSTEM", L"system", buf, 5));
  EXPECT_STREQ(buf, L"Vant");  // truncated to the capacity
  // Other files relative to the program folder; nothing outside it.
  ASSERT_TRUE(conSysWriteConfig(L"\\com\\com.ini", L"COM", L"port", L"3"));
  EXPECT_TRUE(Exists(dir_ + L"\\com\\com.ini"));
  EXPECT_FALSE(conSysWriteConfig(L"\\..\\escape.ini", L"A", L"b", L"c"));
  EXPECT_FALSE(conSysWriteConfig(L"C:\\escape.ini", L"A", L"b", L"c"));
  // Windows' own profile reader understands what the core wrote.
  wchar_t prof[32];
  GetPrivateProfileStringW(L"SYSTEM", L"system", L"", prof, 32, (dir_ + L"\\config.ini").c_str());
  EXPECT_STREQ(prof, L"VantorV70B.dll");
}

TEST_F(Core, ContactFieldsAndHelp) {
  wchar_t f[6][1024];
  for (auto& b : f) wcscpy(b, L"junk");
  conSysReadContact(f[0], f[1], f[2], f[3], f[4], f[5]);  // no file: all empty
  for (auto& b : f) EXPECT_STREQ(b, L"");
  std::string longValue(3000, 'u');
  WriteBytes(dir_ + L"\\contact.ini", "[CONTACT]\r\nfield1=Maker\r\nfield2=https://x.example\r\nfield6=" + longValue + "\r\n");
  conSysReadContact(f[0], f[1], f[2], f[3], f[4], f[5]);
  EXPECT_STREQ(f[0], L"Maker");
  EXPECT_STREQ(f[1], L"https://x.example");
  EXPECT_STREQ(f[2], L"");
  EXPECT_EQ(wcslen(f[5]), 1023u);  // cut to the buffer
  conSysOpenHelp();  // no help file: nothing opens
  EXPECT_EQ(conTestCountCalls(L"conSysOpenHelp"), 1);
}

TEST_F(Core, BrokenConfigReadsAsDefaultsAndIsKeptAside) {
  std::string garbage("\x7f\x00\xff\xfe\x01[MODEL]\nshowbody=1\n\x00\x00", 26);
  WriteBytes(dir_ + L"\\config.ini", garbage);
  EXPECT_EQ(conIniReadInt(L"MODEL", L"showbody"), 0);
  ASSERT_TRUE(conIniWriteInt(L"MACHINE", L"index", 2));
  EXPECT_EQ(conIniReadInt(L"MACHINE", L"index"), 2);
  EXPECT_TRUE(Exists(dir_ + L"\\config.ini.broken"));  // the user's bytes are not lost
  // A valid file keeps its comments and other keys when a value changes.
  WriteBytes(dir_ + L"\\config.ini", "; user comment\r\n[MACHINE]\r\nindex=1\r\nbgcolor=FF00FF\r\n");
  ASSERT_TRUE(conIniWriteInt(L"machine", L"INDEX", 4));
  std::wstring text = ReadAll(dir_ + L"\\config.ini");
  EXPECT_NE(text.find(L"; user comment"), std::wstring::npos);
  EXPECT_NE(text.find(L"bgcolor=FF00FF"), std::wstring::npos);
  EXPECT_EQ(conIniReadInt(L"MACHINE", L"index"), 4);
}

// ---- Machine and operator state ------------------------------------------------------------------

TEST_F(Core, MachineKindIsByte65) {
  conTestSetMachineKind(1);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(conGetMachineParams());
  EXPECT_EQ(p[65], 1);
  conTestSetMachineKind(0);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(conGetMachineParams())[65], 0);
}

// The machine comes from config.ini at start (the host makes it current in its catalogue only
// later) and from the catalogue's current machine on a switch; its travel and reference point
// come from their own keys, not from the clamp ranges; a key given twice reads as the catalogue
// reads it.
TEST_F(Core, MachineAtStartAndOnASwitch) {
  const std::string json =
      "{\"machine0\": {\"station\": 4, \"station\": 6, \"xmin\": 0, \"xmax\": 200, \"zmin\": -600, \"zmax\": 0,\n"
      "  \"ComponentType_R\": {\"type\": 3, \"parts\": [\"turret\"]}},\n"
      " \"machine1\": {\"station\": 12, \"travel\": {\"X\": [-240, 0], \"Z\": [-400, 0]}, \"reference\": {\"Z\": -10}},\n"
      " \"machine2\": {\"file_name\": \"\\\\mill.x\", \"station\": 10, \"xmin\": -250, \"xmax\": 250,\n"
      "  \"travel\": {\"X\": [-500, 0], \"Y\": [-300, 0], \"Z\": [-400, 0]},\n"
      "  \"ComponentType_V\": {\"type\": 2, \"parts\": [\"spindle_head\"]}}}";
  WriteBytes(dir_ + L"\\machines.json", json);
  WriteBytes(dir_ + L"\\config.ini", "[MACHINE]\r\nindex=2\r\n");
  const std::wstring catalogue = dir_ + L"\\machines.json";
  Rigdx_LoadMachines(catalogue.c_str());
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));  // as at the host's start: machine 0 until the scene loads
  Stop();
  conTestSetProgPath(dir_.c_str());
  conTestSetMachineKind(-1);
  conSysInitializeSysController();
  uint32_t word = 0x1234;
  ASSERT_TRUE(conInitializeController(&word));
  const ConMachineParams* m = conGetMachineParams();
  EXPECT_EQ(m->machineKind, 1) << "config.ini names the milling machine";
  EXPECT_EQ(m->axisCount, 3);
  EXPECT_EQ(m->xTravel, 500.0);
  EXPECT_EQ(m->yTravel, 300.0);
  EXPECT_EQ(m->stationCount, 10);

  const struct {
    int index;
    int kind, stations;
    double xTravel, zTravel;
    double reference[3];
  } switches[] = {
      {0, 0, 4, 300, 600, {0, 0, 0}},      // clamp range 0..200 is not the travel; first "station"
      {1, 0, 12, 240, 400, {0, 0, -10}},
      {2, 1, 10, 500, 400, {0, 0, 0}},
  };
  for (const auto& k : switches) {
    ASSERT_TRUE(Rigdx_MakeCurrentMac(k.index));
    conSwitchMachine();
    EXPECT_EQ(m->machineKind, k.kind) << k.index;
    EXPECT_EQ(conGetTurretStationCount(), k.stations) << k.index;
    EXPECT_EQ(conGetTurretStationCount(), static_cast<int>(Rigdx_GetMacProperty(k.index, const_cast<char*>("station"))));
    EXPECT_EQ(m->xTravel, k.xTravel) << k.index;
    EXPECT_EQ(m->zTravel, k.zTravel) << k.index;
    conInitPos();  // the machine stands at its reference point
    for (int a = 0; a < 3; ++a) EXPECT_EQ(conTestGetMachinePos(a), k.reference[a]) << k.index << " axis " << a;
  }
  // A broken catalogue or an index it does not hold: a lathe with the built-in travel.
  WriteBytes(catalogue, "{\"machine0\": {\"station\": [");
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));
  conSwitchMachine();
  EXPECT_EQ(m->machineKind, 0);
  EXPECT_EQ(conGetTurretStationCount(), 8);
  EXPECT_EQ(m->xTravel, 300.0);
  Rigdx_LoadMachines(catalogue.c_str());
  conTestSetMachineKind(0);
}

// Another machine starts clean: none of the last machine's tool path is drawn, and its relative
// position counts from where it stands, not through the last machine's offsets.
TEST_F(Core, AMachineSwitchStartsThePathAndTheRelativeOriginClean) {
  WriteBytes(dir_ + L"\\machines.json",
             "{\"machine0\": {\"station\": 4, \"travel\": {\"X\": [-240, 0], \"Z\": [-400, 0]}},\n"
             " \"machine1\": {\"kind\": 1, \"station\": 10,\n"
             "  \"travel\": {\"X\": [-500, 0], \"Y\": [-300, 0], \"Z\": [-400, 0]}}}");
  const std::wstring catalogue = dir_ + L"\\machines.json";
  Rigdx_LoadMachines(catalogue.c_str());
  conTestSetMachineKind(-1);
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));
  conSwitchMachine();
  PanelStart(nullptr);
  conOnPowerOnControllor(1);
  conTestSetTimeScale(100);
  int tool = 1, x = 0, z = 1;
  double dx = -205, dz = -100;
  ASSERT_TRUE(conSysSetOffsetValue(&tool, &x, &dx));
  ASSERT_TRUE(conSysSetOffsetValue(&tool, &z, &dz));
  auto mdi = [](const wchar_t* text) {
    conSysModeSelect(1);
    int kind = 1;
    conSysAnalysis(&kind, L"O0000", text);
    conOnCycStart();
    return testsupport::PumpUntil([] { return !conIsAutoRun(); });
  };
  ASSERT_TRUE(mdi(L"T0101\r\nG98 G01 W-5. F3000.\r\n"));
  EXPECT_GT(conTestToolPathSize(), 1) << "the lathe's run drew its path";
  ASSERT_TRUE(Rigdx_MakeCurrentMac(1));
  conSwitchMachine();
  ASSERT_EQ(conGetMachineParams()->machineKind, 1);
  EXPECT_EQ(conTestToolPathSize(), 0) << "the lathe's path stays drawn on the mill";
  ASSERT_TRUE(mdi(L"G91 G00 X-10.\r\n"));
  const double want[3] = {-10, 0, 0};
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(conGetRelPos(a, nullptr), want[a], 1e-9) << "axis " << a;
  conTestSetTimeScale(1);
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));
  conSwitchMachine();
  conTestSetMachineKind(0);
}

TEST_F(Core, OperatorStateSequences) {
  PanelStart(nullptr);
  EXPECT_TRUE(conSysModeCmp(-1));
  struct Step {
    const char* what;
    bool (*call)();
    bool (*get)();
    bool expect;
  };
  const Step steps[] = {
      {"sbk on", conSbk, conIsSbk, true},          {"sbk off", conSbk, conIsSbk, false},
      {"skip on", conSkip, conIsSkip, true},       {"m01 on", conM01Stop, conIsM01, true},
      {"m01 off", conM01Stop, conIsM01, false},    {"dry on", conDry, conIsDry, true},
      {"mst on", conMstLock, conIsMstLock, true},  {"zal on", conZal, conIsZal, true},
      {"lathe lock", conZal, conIsLatheLock, false}, {"water on", conWater, conIsWater, true},
      {"water off", conWater, conIsWater, false},  {"prg lock", conPrgLock, conIsPrgLock, true},
      {"prg unlock", conPrgLock, conIsPrgLock, false}, {"rapid", conIn_EnableRapid, conIsRapid, true},
      {"estop", conEmergencyStop, conIsEStop, true}, {"estop off", conEmergencyStop, conIsEStop, false},
      {"door", []() { conOnOpenDoor(); return conGetDoorState(); }, conGetDoorState, true},
  };
  for (const Step& s : steps) {
    bool r = s.call();
    if (std::string(s.what) != "door") {
      EXPECT_EQ(r, s.expect) << s.what;
    }
    EXPECT_EQ(s.get(), s.expect) << s.what;
  }
  conSetRapid(0);
  EXPECT_FALSE(conIsRapid());
  // Modes: every SysMode number, one at a time; unknown numbers change nothing.
  for (int m : {0, 1, 2, 4, 5, 6, 7}) {
    conSysModeSelect(m);
    for (int k : {-1, 0, 1, 2, 4, 5, 6, 7}) EXPECT_EQ(conSysModeCmp(k), k == m) << m << " vs " << k;
  }
  conSysModeSelect(3);
  EXPECT_TRUE(conSysModeCmp(7));
  conSysModeSelect(-1);
  EXPECT_TRUE(conSysModeCmp(-1));
  // Power and reset functions.
  conOnPowerOnControllor(1);
  EXPECT_TRUE(conIsPowerOn());
  conOnPowerOnControllor(0);
  EXPECT_FALSE(conIsPowerOn());
  conSetCurAxis(2);
  EXPECT_EQ(conGetCurAxis(), 2);
  conSetCurAxis(9);
  EXPECT_EQ(conGetCurAxis(), 2);
}

TEST_F(Core, RatesReadBackExactlyAndStopAtTheirSteps) {
  PanelStart(nullptr);
  for (double v : {0.0, 0.1, 0.7000000000000001, 1.0, 1.5}) {
    conSetFeedrate(&v);
    EXPECT_EQ(conGetFeedRate(), v);
    conSetSpRate(&v);
    EXPECT_EQ(conGetSpRate(), v);
    conSetRapidRate(v);
    EXPECT_EQ(conGetRapidRate(), v);
  }
  double bad = -0.1, nan = std::nan("");
  conSetFeedrate(&bad);
  conSetFeedrate(&nan);
  conSetFeedrate(nullptr);
  EXPECT_EQ(conGetFeedRate(), 1.5);
  // The panels' own limit test: +0.1 steps from 1.0 reach 1.5, then 1.6 is refused by them.
  double v = 1.0;
  conSetSpRate(&v);
  for (int i = 0; i < 5; ++i) {
    double n = conGetSpRate() + 0.1;
    conSetSpRate(&n);
  }
  EXPECT_NEAR(conGetSpRate(), 1.5, 1e-9);
  EXPECT_LT(std::fabs(conGetSpRate() + 0.1 - 1.6), 1e-6);
  // Rapid override F0/25/50/100 and the +/- keys stop at the ends.
  struct { void (*sel)(); double rate; } sels[] = {{conSel_F0, 0.1}, {conSel_25P, 0.25}, {conSel_50P, 0.5}, {conSel_100P, 1.0}};
  for (auto& s : sels) {
    s.sel();
    EXPECT_EQ(conGetRapidRate(), s.rate);
  }
  uint8_t up = 1, down = 0;
  conRapidRateChange(&up);
  EXPECT_EQ(conGetRapidRate(), 1.0);
  const double expectDown[] = {0.5, 0.25, 0.1, 0.1};
  for (double e : expectDown) {
    conRapidRateChange(&down);
    EXPECT_EQ(conGetRapidRate(), e);
  }
  conRapidRateChange(&up);
  EXPECT_EQ(conGetRapidRate(), 0.25);
  double zero = 0.0;
  conSetFeedrate(&zero);
  EXPECT_TRUE(conIsFeedrate0());
}

// ---- Notifications ---------------------------------------------------------------------------------

using coretest::g_received;
using coretest::Received;

class Notify : public Core {
 protected:
  void SetUp() override {
    Core::SetUp();
    hwnd_ = coretest::MakeWindow(L"ControllorTestPanel", coretest::PanelProc);
    ASSERT_NE(hwnd_, nullptr);
    g_received.Watch(hwnd_);
    PanelStart(hwnd_);
    testsupport::PumpFor(50);
    g_received.clear();
  }
  void TearDown() override {
    testsupport::PumpFor(30);
    conSetSystemHwnd(nullptr);
    DestroyWindow(hwnd_);
    Core::TearDown();
  }
  std::vector<Received> Of(UINT m) {
    std::vector<Received> out;
    for (auto& r : g_received)
      if (r.msg == m) out.push_back(r);
    return out;
  }
  std::wstring Last(UINT m, WPARAM axis) {
    std::wstring t = L"<none>";
    for (auto& r : g_received)
      if (r.msg == m && r.wp == axis) t = r.text;
    return t;
  }
  HWND hwnd_ = nullptr;
};

TEST_F(Notify, TextBlocksAreFreedOnceAndForeignPointersRefused) {
  EXPECT_EQ(conGetSysHwnd(), hwnd_);
  int refusedBefore = conTestRefusedFrees();
  ASSERT_TRUE(conTestNotify(WM_SYS_CUT_TIME, 0, L"0H01M02S", 0));
  ASSERT_TRUE(conTestNotify(WM_SYS_SPARE_TEXT, 0, L"spare", 0));
  ASSERT_TRUE(conTestNotify(WM_SYS_ABS_POS, 2, L"-12.500", 1));  // sent: handled at once
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"-12.500");
  testsupport::PumpFor(50);
  auto cut = Of(WM_SYS_CUT_TIME);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].text, L"0H01M02S");
  EXPECT_EQ(cut[0].text2, L"0H01M02S");
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
  // Null, double and foreign frees are refused without harm.
  conFree(nullptr);
  void* p = reinterpret_cast<void*>(cut[0].lp);
  conFree(p);
  wchar_t foreign[4] = L"abc";
  conFree(foreign);
  EXPECT_EQ(conTestRefusedFrees(), refusedBefore + 2);
  // No window: nothing is posted and nothing leaks.
  conSetSystemHwnd(nullptr);
  EXPECT_FALSE(conTestNotify(WM_SYS_SPARE_TEXT, 0, L"x", 0));
  conTestSetMachinePos(0, -5);
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
}

TEST_F(Notify, StateChangesReachThePanel) {
  conOnPowerOnControllor(1);
  testsupport::PumpFor(30);
  g_received.clear();
  conWater();
  conOnRotateMainSpindle(1);
  conSetSpindleV(500);
  conWater();
  conResetPartCount();
  double half = 0.5;
  conSetFeedrate(&half);
  conInputWorkCoord(1, 0, 10.0, nullptr, 1);
  conSysModeSelect(1);
  conOnReset();
  testsupport::PumpFor(50);
  auto m = Of(WM_SYS_M_CODE);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].wp & 0xFF, 8u);
  EXPECT_EQ(m[1].wp & 0xFF, 9u);
  auto sp = Of(WM_SYS_SPINDLE_STATE);
  ASSERT_FALSE(sp.empty());
  EXPECT_EQ(sp[0].wp & 0xFF, 1u);
  auto st = Of(WM_SYS_SPINDLE_TOOL);
  ASSERT_GE(st.size(), 2u);
  EXPECT_EQ(static_cast<int>(st.back().wp), 500);
  EXPECT_EQ(Of(WM_SYS_PART_COUNT).size(), 1u);
  EXPECT_EQ(Of(WM_SYS_ACTUAL_FEED).size(), 1u);
  EXPECT_EQ(Of(WM_SYS_WORKCOORD_CHANGED).size(), 1u);
  EXPECT_EQ(Of(WM_SYS_BUFFER_RESET).size(), 1u);
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
  // The emergency stop stops the spindle.
  g_received.clear();
  EXPECT_TRUE(conEmergencyStop());
  EXPECT_FALSE(conIsMSRotating());
  conOnRotateMainSpindle(2);  // refused while stopped
  EXPECT_FALSE(conIsMSRotating());
  testsupport::PumpFor(30);
  ASSERT_EQ(Of(WM_SYS_SPINDLE_STATE).size(), 1u);
  EXPECT_EQ(Of(WM_SYS_SPINDLE_STATE)[0].wp & 0xFF, 0u);
  conEmergencyStop();
}

TEST_F(Notify, JogHandwheelStepAndReferenceReturnMoveTheMachine) {
  conOnPowerOnControllor(1);
  conTestSetMachinePos(0, -100);
  conTestSetMachinePos(2, -200);
  // Not in a motion mode: nothing moves.
  conOnTravelAxis(0, 1);
  EXPECT_EQ(conTestGetMachinePos(0), -100);
  // STEP: one increment per press.
  conSysModeSelect(4);
  conSel_X100();
  conOnTravelAxis(2, 1);
  EXPECT_NEAR(conTestGetMachinePos(2), -200.1, 1e-9);
  // MPG: handwheel detents times the increment on the selected axis.
  conSysModeSelect(7);
  conOnSelAxis(0.7853982f);   // X
  conOnSelIncRate(0.0f);      // x10
  EXPECT_EQ(conGetCurAxis(), 0);
  conOnJogAxisByHnd(0.06283186f * 3);
  EXPECT_NEAR(conTestGetMachinePos(0), -100 + 0.03, 1e-9);
  conOnJogAxisByHnd(-0.06283186f);
  EXPECT_NEAR(conTestGetMachinePos(0), -100 + 0.02, 1e-9);
  // JOG: continuous travel until released.
  conSysModeSelect(6);
  conOnTravelAxis(0, 1);
  testsupport::PumpUntil([] { return conTestGetMachinePos(0) < -100.5; });
  conStopTravelAxis(1);
  double after = conTestGetMachinePos(0);
  EXPECT_LT(after, -100.5);
  testsupport::PumpFor(100);  // let go, it stays
  EXPECT_EQ(conTestGetMachinePos(0), after);
  // Axis lock holds every axis.
  conZal();
  conSysModeSelect(4);
  conOnTravelAxis(2, 0);
  EXPECT_NEAR(conTestGetMachinePos(2), -200.1, 1e-9);
  conZal();
  // REF: back to the machine zero with its lamp.
  g_received.clear();
  conSysModeSelect(5);
  conSetRapidRate(1.0);
  conTestSetMachinePos(2, -5);
  conOnTravelAxis(2, 0);
  testsupport::PumpUntil([] { return !conTestManualMotion(); });
  testsupport::PumpMessages();
  EXPECT_EQ(conTestGetMachinePos(2), 0.0);
  auto lamps = Of(WM_SYS_REF_LAMP);
  ASSERT_EQ(lamps.size(), 1u);
  EXPECT_EQ(lamps[0].wp, 2u);
  EXPECT_NE(lamps[0].lp, 0);
  EXPECT_EQ(Last(WM_SYS_MACH_POS, 2), L"0.000");
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
  // Positions: absolute = machine - work offsets; relative set by the page.
  g_received.clear();
  conInputWorkCoord(1, 2, -50.0, nullptr, 1);
  uint8_t z = 2;
  double rel = 7.0;
  conSetRelPos(&z, &rel, 1);
  testsupport::PumpFor(30);
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"50.000");
  EXPECT_EQ(Last(WM_SYS_REL_POS, 2), L"7.000");
  EXPECT_EQ(Last(WM_SYS_MACH_POS, 2), L"0.000");
  double mp = 1;
  EXPECT_EQ(conGetMacPos(2, 0.0, &mp), 0.0);
  EXPECT_EQ(mp, 0.0);
}

// The actual feed shows what the axes do in manual moves too: a held jog key its rate (the jog
// feed under the feed override, or the rapid rate under its own), a reference return its rapid
// rate, the path's when two axes go at once; told once while it holds, 0 when the axes stand.
TEST_F(Notify, ManualMovesTellTheRateTheAxesMoveAt) {
  conOnPowerOnControllor(1);
  auto told = [this] {
    auto v = Of(WM_SYS_ACTUAL_FEED);
    return v.empty() ? static_cast<WPARAM>(-1) : v.back().wp;
  };
  struct Case {
    const char* name;
    int mode;              // 6 JOG, 5 REF
    double feedOverride;
    bool rapid;
    std::vector<int> axes;
    WPARAM rate;           // mm/min x 1000
  } cases[] = {
      {"jog", 6, 1.0, false, {0}, 1200000},
      {"jog at 50 %", 6, 0.5, false, {2}, 600000},
      {"rapid jog at 25 %", 6, 1.0, true, {0}, 1500000},
      {"reference return at 25 %", 5, 1.0, false, {2}, 1500000},
      {"reference return of two axes", 5, 1.0, false, {0, 2}, 2121320},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    conSysModeSelect(k.mode);
    conTestSetMachinePos(0, -200);
    conTestSetMachinePos(2, -300);
    conSetFeedrate(&k.feedOverride);
    conSetRapid(k.rapid ? 1 : 0);
    conSel_25P();
    testsupport::PumpMessages();
    g_received.clear();
    for (int axis : k.axes) conOnTravelAxis(axis, 0);  // plus: towards the reference
    ASSERT_TRUE(testsupport::PumpUntil([&] { return told() == k.rate; })) << told();
    // Held: the rate is not told again while the axes move on.
    const size_t n = Of(WM_SYS_ACTUAL_FEED).size();
    const double at = conTestGetMachinePos(k.axes[0]);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return std::fabs(conTestGetMachinePos(k.axes[0]) - at) > 1; }));
    EXPECT_EQ(Of(WM_SYS_ACTUAL_FEED).size(), n);
    // Let go (a reference return stops with RESET): the axes stand and say so.
    if (k.mode == 6) conStopTravelAxis(1);
    else conOnReset();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return told() == 0; })) << told();
    EXPECT_FALSE(conTestManualMotion());
  }
  const double one = 1.0;
  conSetFeedrate(&one);
  conSetRapid(0);
  conSel_100P();
}

// One turn of the handwheel moves by its whole divisions times the step, however the mouse cut it
// into events: the part of a division left over waits for the next event.
TEST_F(Notify, AHandwheelTurnMovesByItsDivisionsInAnyNumberOfEvents) {
  const double kDegree = 3.14159265358979 / 180.0;
  struct Step {
    float knob;
    double mm;
  } steps[] = {{0.7853982f, 0.001}, {0.0f, 0.01}, {-0.7853982f, 0.1}, {-1.5707964f, 1.0}};
  struct Cut {
    const char* name;
    std::vector<double> degrees;  // one event each, in turn
  };
  std::vector<Cut> cuts = {{"one event", {60}}, {"three events", {20, 20, 20}},
                           {"uneven events", {25, 2.5, 0.7, 31.8}}};
  Cut fine{"600 events of 0.1 degree", std::vector<double>(600, 0.1)};
  Cut small{"60 events of 1 degree", std::vector<double>(60, 1.0)};
  Cut mixed{"fine and coarse", {}};
  for (int i = 0; i < 100; ++i) mixed.degrees.push_back(0.3);
  mixed.degrees.push_back(30.0);
  cuts.push_back(fine);
  cuts.push_back(small);
  cuts.push_back(mixed);
  conOnPowerOnControllor(1);
  conSysModeSelect(7);
  conOnSelAxis(0.7853982f);  // X
  for (const Step& st : steps) {
    conOnSelIncRate(st.knob);
    for (int sign : {1, -1}) {
      for (const Cut& cut : cuts) {
        conTestSetMachinePos(0, -100);
        conOnSelAxis(-0.7853982f);  // another axis and back: no division left over from before
        conOnSelAxis(0.7853982f);
        for (double d : cut.degrees) conOnJogAxisByHnd(static_cast<float>(sign * d * kDegree));
        // 60 degrees are 16.7 divisions: the marks they pass move, 16 turned plus, 17 minus (the
        // wheel stood on a mark and left it at once).
        EXPECT_NEAR(conTestGetMachinePos(0), -100 + sign * (sign > 0 ? 16 : 17) * st.mm, 1e-9)
            << cut.name << ", step " << st.mm << ", sign " << sign;
      }
    }
  }
}

// A turn and its reverse pass the same division marks: whatever part of a division was left
// over, every step back finds the axis where it stood at that point of the way out.
TEST_F(Notify, AHandwheelTurnAndItsReverseCancel) {
  const double kDivision = 2 * 3.14159265358979 / 100;
  conOnPowerOnControllor(1);
  conSysModeSelect(7);
  conOnSelAxis(-0.7853982f);     // Z
  conOnSelIncRate(-0.7853982f);  // x100: 0.1 mm a division
  for (double leftover : {0.0, 0.3, 0.7, -0.3}) {
    for (double event : {1.0, 0.35}) {  // divisions per event
      for (int sign : {1, -1}) {
        SCOPED_TRACE(testing::Message() << "leftover " << leftover << ", events of " << event << ", sign " << sign);
        conTestSetMachinePos(2, -100);
        conSysModeSelect(6);  // no part of a division from before
        conSysModeSelect(7);
        conOnJogAxisByHnd(static_cast<float>(leftover * kDivision));
        const float step = static_cast<float>(sign * event * kDivision);
        std::vector<double> out;
        for (int k = 0; k < 27; ++k) {
          out.push_back(conTestGetMachinePos(2));
          conOnJogAxisByHnd(step);
        }
        if (event == 1.0) {
          EXPECT_NEAR(conTestGetMachinePos(2) - out[0], sign * 2.7, 1e-9) << "27 divisions move 27";
        }
        for (int k = 26; k >= 0; --k) {
          conOnJogAxisByHnd(-step);
          ASSERT_NEAR(conTestGetMachinePos(2), out[static_cast<size_t>(k)], 1e-9) << "back at event " << k;
        }
      }
    }
  }
}

// On the milling machine the handwheel's axis knob reaches every axis: its first three positions
// move X, Y and Z, the fourth none of them; on the lathe the second (Y) moves nothing.
TEST_F(Notify, TheAxisKnobsPositionsMoveTheirAxes) {
  const float kDivision = 0.06283186f;
  struct Knob {
    float angle;
    int millAxis, latheAxis;  // the axis a division moves (-1: none)
  } knobs[] = {{0.7853982f, 0, 0}, {0.0f, 1, -1}, {-0.7853982f, 2, 2}, {-1.5707964f, -1, -1}};
  for (int kind : {1, 0}) {
    conTestSetMachineKind(kind);
    conOnPowerOnControllor(1);
    conSysModeSelect(7);
    conOnSelIncRate(-1.5707964f);  // 1 mm a division
    for (const Knob& k : knobs) {
      const int axis = kind == 1 ? k.millAxis : k.latheAxis;
      double start[3];
      for (int a = 0; a < 3; ++a) {
        conTestSetMachinePos(a, -100);
        start[a] = conTestGetMachinePos(a);
      }
      conOnSelAxis(k.angle);
      conOnJogAxisByHnd(-kDivision);
      for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(conTestGetMachinePos(a), start[a] - (a == axis ? 1.0 : 0.0), 1e-9)
            << (kind ? "mill" : "lathe") << ", knob at " << k.angle << ", axis " << a;
    }
    conOnPowerOnControllor(0);
  }
}

// The part of a division left over belongs to the step, axis and mode it was turned at; turning
// back undoes it.
TEST_F(Notify, TheHandwheelsLeftOverDivisionIsDroppedWhenTheSettingsChange) {
  const float kDivision = 0.06283186f;
  struct Change {
    const char* name;
    void (*apply)();
  } changes[] = {
      {"step knob", [] { conOnSelIncRate(-0.7853982f); conOnSelIncRate(-1.5707964f); }},
      {"step key", [] { conSel_X100(); conSel_X1000(); }},
      {"axis knob", [] { conOnSelAxis(-0.7853982f); conOnSelAxis(0.7853982f); }},
      {"axis", [] { conSetCurAxis(2); conSetCurAxis(0); }},
      {"mode", [] { conSysModeSelect(6); conSysModeSelect(7); }},
      {"nothing but turning back", [] { conOnJogAxisByHnd(-0.6f * 0.06283186f); }},
  };
  conOnPowerOnControllor(1);
  conSysModeSelect(7);
  conOnSelAxis(0.7853982f);
  conOnSelIncRate(-1.5707964f);  // 1 mm
  for (const Change& ch : changes) {
    conTestSetMachinePos(0, -100);
    conOnJogAxisByHnd(0.6f * kDivision);
    EXPECT_EQ(conTestGetMachinePos(0), -100) << ch.name;
    ch.apply();
    conOnJogAxisByHnd(0.6f * kDivision);
    EXPECT_EQ(conTestGetMachinePos(0), -100) << ch.name << ": 0.6 and 0.6 of a division at two settings";
    conOnJogAxisByHnd(0.6f * kDivision);  // 1.2 at one setting
    EXPECT_NEAR(conTestGetMachinePos(0), -99, 1e-9) << ch.name;
    conSysModeSelect(6);
    conSysModeSelect(7);
  }
  // Without a change the parts add up.
  conTestSetMachinePos(0, -100);
  conOnJogAxisByHnd(0.6f * kDivision);
  conOnJogAxisByHnd(0.6f * kDivision);
  EXPECT_NEAR(conTestGetMachinePos(0), -99, 1e-9);
}

// A panel writes positions only into the pages it shows: a new position display gets every
// axis's positions again though no axis moved (a lathe has no Y).
TEST_F(Notify, ANewPositionDisplayGetsThePositionsAgain) {
  conTestSetMachinePos(0, 120.0);
  conTestSetMachinePos(2, -30.0);
  testsupport::PumpFor(30);
  for (int mode : {5, 1, 0}) {
    g_received.clear();
    conSetPosDisplayMode(mode);
    testsupport::PumpFor(30);
    EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"120.000") << mode;
    EXPECT_EQ(Last(WM_SYS_REL_POS, 0), L"120.000") << mode;
    EXPECT_EQ(Last(WM_SYS_MACH_POS, 0), L"120.000") << mode;
    EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"-30.000") << mode;
    EXPECT_EQ(Last(WM_SYS_DIST_TO_GO, 2), L"0.000") << mode;
    EXPECT_EQ(Last(WM_SYS_ABS_POS, 1), L"<none>") << mode;
  }
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
}

// Host callbacks run after the core released its lock: a callback that waits for another thread
// which calls into the core (as the host's model mutex can make it) must not dead-lock.
int g_coolantCalls = 0, g_lastCoolant = -1;
bool g_otherThreadGotIn = false;
DWORD WINAPI AskCore(void*) {
  conIsWater();
  return 0;
}
void CONCALL CoolantCb(int on) {
  ++g_coolantCalls;
  g_lastCoolant = on & 0xFF;
  HANDLE t = CreateThread(nullptr, 0, AskCore, nullptr, 0, nullptr);
  g_otherThreadGotIn = WaitForSingleObject(t, 2000) == WAIT_OBJECT_0;
  CloseHandle(t);
}
uint8_t g_direction = 99;
void CONCALL DirectionCb(const uint8_t* d) { g_direction = *d; }

TEST_F(Notify, HostCallbacksRunOutsideTheCoresLock) {
  conSetCallBackCoolant(CoolantCb);
  conSetCallBackMSDirection(DirectionCb);
  conOnPowerOnControllor(1);
  EXPECT_TRUE(conWater());
  EXPECT_EQ(g_coolantCalls, 1);
  EXPECT_EQ(g_lastCoolant, 1);
  EXPECT_TRUE(g_otherThreadGotIn);
  conOnRotateMainSpindle(2);
  EXPECT_EQ(g_direction, 2);
  conOnPowerOnControllor(0);  // power off stops coolant and spindle
  EXPECT_EQ(g_lastCoolant, 0);
  EXPECT_EQ(g_direction, 0);
  conSetCallBackCoolant(nullptr);
  conSetCallBackMSDirection(nullptr);
}

// The host's serial thread and the user-interface thread call the core at the same time.
DWORD WINAPI Hammer(void* arg) {
  int k = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  for (int i = 0; i < 300; ++i) {
    conOnSelAxis(i % 2 ? 0.7853982f : -0.7853982f);
    conOnSelIncRate(0.0f);
    conOnJogAxisByHnd(k % 2 ? 0.06283186f : -0.06283186f);
    double r = 0.5 + (i % 10) * 0.1;
    conSetFeedrate(&r);
    conIsPowerOn();
    conSysLoadLanString(L"APP_TITLE");
    if (i % 50 == 0) conTestSetMachinePos(2, -10.0 - k);
  }
  return 0;
}

TEST_F(Notify, ConcurrentCallersKeepTheStateConsistent) {
  conOnPowerOnControllor(1);
  conSysModeSelect(7);
  conTestSetMachinePos(0, -50);
  HANDLE t[4];
  for (int k = 0; k < 4; ++k) t[k] = CreateThread(nullptr, 0, Hammer, reinterpret_cast<void*>(static_cast<intptr_t>(k)), 0, nullptr);
  for (int i = 0; i < 200; ++i) {
    conGetFeedRate();
    testsupport::PumpMessages(100);
  }
  WaitForMultipleObjects(4, t, TRUE, 20000);
  for (HANDLE h : t) CloseHandle(h);
  testsupport::PumpUntil([] { return conTestOutstandingBlocks() == 0; });
  // Two threads turned +1 and two -1 detent per call at x10 on X or Z: X ends where it began.
  double x = conTestGetMachinePos(0);
  EXPECT_GE(x, -50.0 - 600 * 0.01 - 1e-9);
  EXPECT_LE(x, -50.0 + 600 * 0.01 + 1e-9);
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
  DWORD tid = 0;
  wchar_t name[64];
  int n = conTestLogCount();
  std::set<DWORD> threads;
  for (int i = 0; i < n; ++i)
    if (conTestLogEntry(i, name, 64, nullptr, 0, &tid)) threads.insert(tid);
  EXPECT_GE(threads.size(), 5u);  // the log knows who called
}

// ---- Program store -----------------------------------------------------------------------------------

TEST_F(Core, ProgramNamesAreCheckedByTheCore) {
  struct { const wchar_t* name; bool ok; } cases[] = {
      {L"O0001", true}, {L"O1", true}, {L"O9999", true}, {L"O0000", false}, {L"O10000", false}, {L"O12345", false},
      {L"o0001", false},
      {L"O", false},    {L"", false},  {L"O12a4", false}, {L"P0001", false}, {L"O-001", false}, {L" O0001", false}};
  for (auto& c : cases) EXPECT_EQ(conSysIsValidPrgName(c.name), c.ok) << c.name;
  EXPECT_FALSE(conSysIsValidPrgName(nullptr));
  EXPECT_EQ(conSysCreatCodeForChar(L"O0000"), nullptr);
  EXPECT_EQ(conSysCreatCodeForChar(L"bad"), nullptr);
  EXPECT_EQ(conSysOpenAndCreate(L"O12345", 12345, 0), nullptr);
  EXPECT_FALSE(conSysWriteFileForChar(L"X1", L"G0", 0));
  EXPECT_EQ(conSysGetCncSize(), 0);
}

TEST_F(Core, ProgramStoreRoundTrip) {
  EXPECT_EQ(conSysReadPrgNameFile(), 0);
  EXPECT_LT(conSysGetLastOpenedCNC(), 1);
  for (const wchar_t* n : {L"O0030", L"O0002", L"O0100"}) ASSERT_NE(conSysCreatCodeForChar(n), nullptr) << n;
  EXPECT_EQ(conSysCreatCodeForChar(L"O0002"), nullptr);  // exists already
  ASSERT_EQ(conSysGetCncSize(), 3);
  int want[] = {2, 30, 100};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(conSysGetCncNum(&i), want[i]);
    EXPECT_EQ(conSysFindCncIndex(&want[i]), i);
  }
  int outside = 3, missing = 5;
  EXPECT_EQ(conSysGetCncNum(&outside), -1);
  EXPECT_EQ(conSysFindCncIndex(&missing), -1);
  EXPECT_TRUE(conSysFindCNC(30));
  EXPECT_FALSE(conSysFindCNC(5));
  // Whole text, then per-character edits (the editor saves after every key).
  std::wstring text = L"O0030\r\nN10 G00 X20 Z2\r\nN20 G01 Z-10 F0.2\r\n%";
  ASSERT_TRUE(conSysWriteFileForChar(L"O0030", text.c_str(), 0));
  text.insert(text.size() - 1, L"M30\r\n");
  ASSERT_TRUE(conSysWriteFileForChar(L"O0030", text.c_str(), 0));
  const ConProgramText* lines = conSysOpenNCForFormattedStr(L"O0030", 30, 0);
  EXPECT_EQ(Joined(lines), L"O0030|N10 G00 X20 Z2|N20 G01 Z-10 F0.2|M30|%");
  EXPECT_EQ(conSysGetLastOpenedCNC(), 30);
  int n30 = 30;
  EXPECT_EQ(conSysGetCncCharLength(&n30), static_cast<int>(text.size()));
  EXPECT_EQ(conSysOpenNCForFormattedStr(L"O0031", 31, 0), nullptr);
  // Next and previous step through the store from the current program, wrapping.
  EXPECT_EQ(conSysGetNextPrgName(), 100);
  EXPECT_EQ(conSysGetPrevPrgName(), 2);
  ASSERT_NE(conSysOpenNCForFormattedStr(L"O0100", 100, 0), nullptr);
  EXPECT_EQ(conSysGetNextPrgName(), 2);
  // They follow the last opened program: clearing the editing buffer or giving it another
  // program's number does not move them.
  const int editBuffer = 0;
  conSysClearKeys(&editBuffer);
  EXPECT_EQ(conSysGetNextPrgName(), 2);
  EXPECT_EQ(conSysGetPrevPrgName(), 30);
  ASSERT_NE(conSysOpenNCForFormattedStr(L"O0002", 2, 0), nullptr);
  EXPECT_EQ(conSysGetPrevPrgName(), 100);
  EXPECT_EQ(conSysGetNextPrgName(), 30);
  // N numbers.
  EXPECT_EQ(conSysExtractNNum(L"N120 G01 X1"), 120);
  EXPECT_EQ(conSysExtractNNum(L"/N7"), 7);
  EXPECT_EQ(conSysExtractNNum(L"G01 N5"), -1);
  ASSERT_NE(conSysOpenNCForFormattedStr(L"O0030", 30, 0), nullptr);
  int l1 = 1, l3 = 3, zero = 0;
  EXPECT_EQ(conSysGetNNum(&l1, &zero), 10);
  EXPECT_EQ(conSysGetNNum(&l3, &zero), -1);
  // The list and the last opened program survive a restart of the core.
  ASSERT_TRUE(conSysWritePrgNameFile());
  Restart();
  EXPECT_EQ(conSysReadPrgNameFile(), 3);
  EXPECT_EQ(conSysGetLastOpenedCNC(), 30);
  EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0030|N10 G00 X20 Z2|N20 G01 Z-10 F0.2|M30|%");
  // Delete one, then all.
  EXPECT_TRUE(conSysDelCncNumInArray(L"O0002"));
  EXPECT_FALSE(conSysDelCncNumInArray(L"O0002"));
  EXPECT_FALSE(Exists(dir_ + L"\\programs\\O0002.cnc"));
  EXPECT_EQ(conSysGetCncSize(), 2);
  EXPECT_TRUE(conSysDelCncNumInArray(L"O-9999"));
  EXPECT_EQ(conSysGetCncSize(), 0);
  EXPECT_EQ(conSysGetNextPrgName(), 1);
  // Opening a missing program with conSysOpenAndCreate creates it.
  ASSERT_NE(conSysOpenAndCreate(L"O0007", 7, 0), nullptr);
  EXPECT_TRUE(conSysFindCNC(7));
}

TEST_F(Core, AFailingWriteLeavesTheOldText) {
  ASSERT_NE(conSysCreatCodeForChar(L"O0001"), nullptr);
  ASSERT_TRUE(conSysWriteFileForChar(L"O0001", L"O0001\r\nG00 X0\r\n%", 0));
  conTestFailWrites(1);
  EXPECT_FALSE(conSysWriteFileForChar(L"O0001", L"O0001\r\nG00 X999 this is new\r\n%", 0));
  EXPECT_EQ(ReadAll(dir_ + L"\\programs\\O0001.cnc"), L"O0001\r\nG00 X0\r\n%");
  EXPECT_FALSE(Exists(dir_ + L"\\programs\\O0001.cnc.tmp~"));
  EXPECT_EQ(Joined(conSysOpenNCForFormattedStr(L"O0001", 1, 0)), L"O0001|G00 X0|%");
  // The next write goes through again.
  EXPECT_TRUE(conSysWriteFileForChar(L"O0001", L"O0001\r\nG00 X1\r\n%", 0));
  EXPECT_EQ(ReadAll(dir_ + L"\\programs\\O0001.cnc"), L"O0001\r\nG00 X1\r\n%");
}

// Another program reading the file (an editor, a file scanner) holds it open for a moment; the save
// waits for it to let go instead of losing the text, and gives up on one that never does.
TEST_F(Core, ASaveWaitsForAReaderOfTheFile) {
  ASSERT_NE(conSysCreatCodeForChar(L"O0001"), nullptr);
  ASSERT_TRUE(conSysWriteFileForChar(L"O0001", L"O0001\r\nG00 X0\r\n%", 0));
  const std::wstring file = dir_ + L"\\programs\\O0001.cnc";
  auto openForReading = [&] {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    return CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  };
  struct Reader {
    static DWORD WINAPI CloseSoon(void* h) {
      Sleep(200);
      return CloseHandle(static_cast<HANDLE>(h)) ? 0 : 1;
    }
  };
  HANDLE reader = openForReading();
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  HANDLE closer = CreateThread(nullptr, 0, Reader::CloseSoon, reader, 0, nullptr);
  EXPECT_TRUE(conSysWriteFileForChar(L"O0001", L"O0001\r\nG00 X1\r\n%", 0));
  WaitForSingleObject(closer, INFINITE);
  CloseHandle(closer);
  EXPECT_EQ(ReadAll(file), L"O0001\r\nG00 X1\r\n%");

  reader = openForReading();
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(conSysWriteFileForChar(L"O0001", L"O0001\r\nG00 X2\r\n%", 0));
  CloseHandle(reader);
  EXPECT_EQ(ReadAll(file), L"O0001\r\nG00 X1\r\n%");
  EXPECT_FALSE(Exists(file + L".tmp~"));
}

// A store that cannot be written, for as long as the fault lasts: a file another program holds open
// for good, and a folder that takes no file (a directory where the save writes its new file, which
// stops an administrator too, where a read-only attribute would not). Every store export says
// false, the stored text and the core's copy stay the old ones, and once the fault is gone the
// next store goes through.
TEST_F(Core, StoresThatCannotBeWrittenFailAndKeepTheOldText) {
  const std::wstring programs = dir_ + L"\\programs\\", file = programs + L"O0001.cnc";
  struct Fault {
    const char* what;
    bool held;  // else the folder takes no file
  } faults[] = {{"held open", true}, {"folder", false}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    conSysDelCncNumInArray(L"O-9999");
    ASSERT_NE(conSysCreatCodeForChar(L"O0001"), nullptr);
    ASSERT_TRUE(conSysWriteFileForChar(L"O0001", L"O0001\r\nG00 X0\r\n%", 0));
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (f.held) {
      holder = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    } else {
      ASSERT_TRUE(CreateDirectoryW((file + L".tmp~").c_str(), nullptr));
      ASSERT_TRUE(CreateDirectoryW((programs + L"O0002.cnc.tmp~").c_str(), nullptr));
    }
    // Twice: a second try in the same fault fails too (a held file is not waited for again).
    for (int i = 0; i < 2; ++i) {
      EXPECT_FALSE(conSysWriteFileForChar(L"O0001", L"O0001\r\nM08\r\n%", 0));
      EXPECT_FALSE(conSysWriteFile(L"O0001", 0));
    }
    EXPECT_EQ(ReadAll(file), L"O0001\r\nG00 X0\r\n%");
    const int zero = 0;
    EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0001|G00 X0|%");  // what a run takes
    if (f.held) {
      EXPECT_FALSE(conSysDelCncNumInArray(L"O0001"));
      EXPECT_TRUE(conSysFindCNC(1));
    } else {
      EXPECT_EQ(conSysCreatCodeForChar(L"O0002"), nullptr);
      EXPECT_EQ(conSysCreatCode(L"O0002", &zero), nullptr);
      EXPECT_FALSE(conSysFindCNC(2));
    }
    if (f.held) {
      CloseHandle(holder);
    } else {
      RemoveDirectoryW((file + L".tmp~").c_str());
      RemoveDirectoryW((programs + L"O0002.cnc.tmp~").c_str());
    }
    EXPECT_TRUE(conSysWriteFileForChar(L"O0001", L"O0001\r\nM08\r\n%", 0));
    EXPECT_EQ(ReadAll(file), L"O0001\r\nM08\r\n%");
    EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0001|M08|%");
  }
}

// A program whose file will not go stays in the store, in the list file and open: whether the
// delete answers no (another program holds the file) or yes while the file stays (it holds it
// and lets it be deleted: the file goes only when it lets go). A core started afresh shows the
// same; deleting every program takes the others and keeps that one open.
TEST_F(Core, AProgramWhoseFileStaysIsNotDeleted) {
  const std::wstring programs = dir_ + L"\\programs\\", file = programs + L"O0200.cnc";
  struct Holder {
    const char* what;
    DWORD share;
  } holders[] = {{"delete refused", FILE_SHARE_READ | FILE_SHARE_WRITE},
                 {"delete pending", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}};
  const int zero = 0;
  for (const Holder& h : holders) {
    SCOPED_TRACE(h.what);
    conSysDelCncNumInArray(L"O-9999");
    ASSERT_NE(conSysCreatCodeForChar(L"O0100"), nullptr);
    ASSERT_NE(conSysCreatCodeForChar(L"O0200"), nullptr);  // open, and the last opened
    HANDLE holder = CreateFileW(file.c_str(), GENERIC_READ, h.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    for (const wchar_t* name : {L"O0200", L"O-9999"}) {
      EXPECT_FALSE(conSysDelCncNumInArray(name)) << name;
      EXPECT_TRUE(conSysFindCNC(200));
      EXPECT_TRUE(Exists(file));
      EXPECT_NE(ReadAll(programs + L"programs.lst").find(L"O0200"), std::wstring::npos);
      EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0200|%");
    }
    EXPECT_FALSE(conSysFindCNC(100));  // deleting every program took the one that could go
    Restart();
    EXPECT_EQ(conSysReadPrgNameFile(), 1);
    EXPECT_EQ(conSysGetLastOpenedCNC(), 200);
    CloseHandle(holder);
    if (Exists(file)) {
      EXPECT_TRUE(conSysDelCncNumInArray(L"O0200"));
      EXPECT_FALSE(Exists(file));
    }
    EXPECT_EQ(conSysReadPrgNameFile(), 0);
  }
}

// A file taken in under another program's name (the name the import chose) says that name on its
// O line, in the core's copy and in the file stored.
TEST_F(Core, AnImportStoredUnderAnotherNameSaysThatName) {
  const std::wstring in = dir_ + L"\\import";
  CreateDirectoryW(in.c_str(), nullptr);
  WriteBytes(in + L"\\part.nc", "O0100 (SHAFT)\r\nG00 X10\r\nM30\r\n");
  uint8_t one = 1, zero = 0;
  EXPECT_EQ(Joined(conSysOpenFile(in.c_str(), L"part.nc", L"O0101", &one, &zero)), L"O0101 (SHAFT)|G00 X10|M30");
  ASSERT_TRUE(conSysWriteFile(L"O0101", 0));
  EXPECT_EQ(ReadAll(dir_ + L"\\programs\\O0101.cnc"), L"O0101 (SHAFT)\r\nG00 X10\r\nM30");
  EXPECT_EQ(Joined(conSysOpenFile(in.c_str(), L"part.nc", L"O0100", &one, &zero)), L"O0100 (SHAFT)|G00 X10|M30");
}

// An edit of the current program travels as the lines it changed; anything that does not fit the
// core's copy is refused without a change, and a failing save keeps the old lines.
TEST_F(Core, LineEditsOfTheCurrentProgram) {
  ASSERT_NE(conSysCreatCodeForChar(L"O0005"), nullptr);  // "O0005", "%"; now current
  ASSERT_NE(conSysCreatCodeForChar(L"O0006"), nullptr);
  ASSERT_NE(conSysOpenNCForFormattedStr(L"O0005", 5, 0), nullptr);
  ASSERT_TRUE(conSysWriteLinesForChar(L"O0005", 1, 0, 2, L"G00 X1\nG01 Z-1", 2, 0));
  conTestFoldJournals();  // the edit went to the program's journal; the file follows when folded
  EXPECT_EQ(ReadAll(dir_ + L"\\programs\\O0005.cnc"), L"O0005\nG00 X1\nG01 Z-1\n%");
  ASSERT_TRUE(conSysWriteLinesForChar(L"O0005", 2, 1, 1, L"G01 Z-2", 4, 0));
  ASSERT_TRUE(conSysWriteLinesForChar(L"O0005", 4, 0, 1, L"M30", 4, 0));
  int zero = 0;
  EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0005|G00 X1|G01 Z-2|%|M30");
  struct Refused {
    const wchar_t* name;
    int first, removed, added;
    const wchar_t* lines;
    int before;
  } refused[] = {
      {L"O0006", 0, 1, 1, L"X", 2},  // not the current program
      {L"O0005", 0, 1, 1, L"X", 4},  // the core holds 5 lines
      {L"O0005", 4, 2, 0, L"", 5},   // past the end
      {L"O0005", 0, 0, 2, L"X", 5},  // one line where two were said
      {L"O0000", 0, 0, 1, L"X", 0},  // the MDI program is not stored
      {L"O0005", -1, 0, 1, L"X", 5},
  };
  for (const Refused& r : refused)
    EXPECT_FALSE(conSysWriteLinesForChar(r.name, r.first, r.removed, r.added, r.lines, r.before, 0)) << r.name << r.first;
  EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0005|G00 X1|G01 Z-2|%|M30");
  conTestFailWrites(1);
  EXPECT_FALSE(conSysWriteLinesForChar(L"O0005", 1, 2, 1, L"G00 X9", 5, 0));
  EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0005|G00 X1|G01 Z-2|%|M30");
  EXPECT_EQ(Joined(conSysOpenNCForFormattedStr(L"O0005", 5, 0)), L"O0005|G00 X1|G01 Z-2|%|M30");
}

// The stored text is the lines joined plus the final line end; an edit whose lines would read
// back as other lines is refused, else the counts of every later edit miss after a reopen.
TEST_F(Core, LineEditsThatWouldReadBackOtherwiseAreRefused) {
  ASSERT_NE(conSysCreatCodeForChar(L"O0005"), nullptr);  // "O0005", "%"
  int zero = 0;
  struct Refused {
    int first, removed, added;
    const wchar_t* lines;
    int before, eol;
    const char* why;
  } refused[] = {
      {1, 1, 2, L"G0 X1\n", 2, 0, "an empty last line without a line end"},
      {2, 0, 1, L"", 2, 0, "an empty line added at the end without a line end"},
      {0, 2, 0, L"", 2, 1, "a line end with no line"},
      {1, 0, 1, L"G0\rX1", 2, 0, "a line end inside a line"},
  };
  for (const Refused& r : refused) {
    EXPECT_FALSE(conSysWriteLinesForChar(L"O0005", r.first, r.removed, r.added, r.lines, r.before, r.eol)) << r.why;
    EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0005|%") << r.why;
  }
  // The same lines with the line end they need are taken and read back as they were given.
  ASSERT_TRUE(conSysWriteLinesForChar(L"O0005", 1, 1, 2, L"G0 X1\n", 2, 1));
  EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0005|G0 X1|");
  // An edit away from the end may not take the line end off the empty last line either.
  EXPECT_FALSE(conSysWriteLinesForChar(L"O0005", 0, 1, 1, L"O5", 3, 0));
  Restart();
  ASSERT_NE(conSysOpenNCForFormattedStr(L"O0005", 5, 0), nullptr);
  EXPECT_EQ(Joined(conSysGetCode(&zero)), L"O0005|G0 X1|");
  // The next edit counts on those lines and is there after a fold and a reopen.
  ASSERT_TRUE(conSysWriteLinesForChar(L"O0005", 2, 1, 1, L"M30", 3, 1));
  conTestFoldJournals();
  EXPECT_EQ(ReadAll(dir_ + L"\\programs\\O0005.cnc"), L"O0005\nG0 X1\nM30\n");
  ASSERT_TRUE(conSysWriteLinesForChar(L"O0005", 0, 1, 1, L"O5", 3, 1));
  Restart();
  EXPECT_EQ(Joined(conSysOpenNCForFormattedStr(L"O0005", 5, 0)), L"O5|G0 X1|M30");
}

TEST_F(Core, BadProgramFilesLoadAsText) {
  CreateDirectoryW((dir_ + L"\\programs").c_str(), nullptr);
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xFF));
  WriteBytes(dir_ + L"\\programs\\O0011.cnc", binary);
  WriteBytes(dir_ + L"\\programs\\O0012.cnc", std::string(300000, 'X') + "\nG00\n");
  WriteBytes(dir_ + L"\\programs\\O0013.cnc", std::string("\xFF\xFE\x00\xD8\x41\x00\x0A\x00\x00\xDC", 10));  // lone surrogates
  WriteBytes(dir_ + L"\\programs\\O0014.cnc", "O0014\r\n(\xD6\xD0\xCE\xC4)\r\n");  // 8-bit code page
  WriteBytes(dir_ + L"\\programs\\notes.txt", "not a program");
  EXPECT_EQ(conSysReadPrgNameFile(), 4);
  for (int n : {11, 12, 13, 14}) {
    wchar_t name[8];
    swprintf(name, 8, L"O%04d", n);
    const ConProgramText* t = conSysOpenNCForFormattedStr(name, n, 0);
    ASSERT_NE(t, nullptr) << n;
    for (const std::wstring& l : *t) EXPECT_EQ(l.find(L'\0'), std::wstring::npos);
  }
  const ConProgramText* longOne = conSysOpenNCForFormattedStr(L"O0012", 12, 0);
  ASSERT_EQ(longOne->size(), 2u);
  EXPECT_EQ((*longOne)[0].size(), 300000u);
}

TEST_F(Core, ImportAndExportProgramFiles) {
  std::wstring in = dir_ + L"\\import";
  CreateDirectoryW(in.c_str(), nullptr);
  WriteBytes(in + L"\\part.nc", "O0005\nG00 X10\nM30\n");
  WriteBytes(in + L"\\part.TXT", "G01 Z-1\n");
  WriteBytes(in + L"\\part.exe", "MZ");
  uint8_t one = 1, zero = 0;
  EXPECT_EQ(conSysOpenFile(in.c_str(), L"part.exe", L"O0005", &one, &zero), nullptr);
  EXPECT_EQ(conSysOpenFile(in.c_str(), L"missing.nc", L"O0005", &one, &zero), nullptr);
  const ConProgramText* t = conSysOpenFile(in.c_str(), L"part.nc", L"O0005", &one, &zero);
  EXPECT_EQ(Joined(t), L"O0005|G00 X10|M30");
  ASSERT_TRUE(conSysWriteFile(L"O0005", 0));  // stores the imported text
  EXPECT_TRUE(conSysFindCNC(5));
  EXPECT_EQ(Joined(conSysOpenNCForFormattedStr(L"O0005", 5, 0)), L"O0005|G00 X10|M30");
  EXPECT_NE(conSysOpenFile(in.c_str(), L"part.TXT", L"O0005", &one, &zero), nullptr);
  // Export the current program and read it back.
  ASSERT_NE(conSysOpenNCForFormattedStr(L"O0005", 5, 0), nullptr);
  std::wstring out = dir_ + L"\\export\\O0005.cnc";
  ASSERT_TRUE(conSysWriteFile(out.c_str(), 1));
  EXPECT_EQ(ReadAll(out), L"O0005\r\nG00 X10\r\nM30\r\n");
  // A path as the target of flag 0 stores under the file's name.
  ASSERT_TRUE(conSysWriteFile((dir_ + L"\\somewhere\\O0006.cnc").c_str(), 0));
  EXPECT_TRUE(conSysFindCNC(6));
  // A file that is no program text is refused and the current program stays as it was.
  const int code = 0;
  const std::wstring before = Joined(conSysGetCode(&code));
  WriteBytes(in + L"\\empty.nc", "");
  WriteBytes(in + L"\\binary.nc", std::string("G00\x00\x01\xFF", 6));
  WriteBytes(in + L"\\bell.txt", "G00\x07\n");
  for (const wchar_t* file : {L"empty.nc", L"binary.nc", L"bell.txt"})
    EXPECT_EQ(conSysOpenFile(in.c_str(), file, L"O0006", &one, &zero), nullptr) << file;
  EXPECT_EQ(Joined(conSysGetCode(&code)), before);
}

TEST_F(Core, WordEditsOnTheCurrentProgramAndTheMdiBuffer) {
  ASSERT_NE(conSysCreatCode(L"O0020", nullptr), nullptr);
  int zero = 0, one = 1;
  int line = 0, item = 0;
  // The new program holds "%"; blocks go in as new lines.
  const ConProgramText* t = conSysInsertEdit(L"G00X20Z2;", &line, &item, &zero);
  EXPECT_EQ(Joined(t), L"%|G00 X20 Z2");
  EXPECT_EQ(line, 1);
  EXPECT_EQ(item, 2);
  t = conSysInsertEdit(L"M03S500;", &line, &item, &zero);
  EXPECT_EQ(Joined(t), L"%|G00 X20 Z2|M03 S500");
  line = 1;
  item = 0;
  t = conSysInsertEdit(L"G99", &line, &item, &zero);  // a word into the line after the cursor word
  EXPECT_EQ(Joined(t), L"%|G00 G99 X20 Z2|M03 S500");
  EXPECT_EQ(item, 1);
  t = conSysReplaceEdit(L"X30", &line, &(item = 2), &zero);
  EXPECT_EQ(Joined(t), L"%|G00 G99 X30 Z2|M03 S500");
  t = conSysDelteEdit(&line, &(item = 1), &zero);
  EXPECT_EQ(Joined(t), L"%|G00 X30 Z2|M03 S500");
  ASSERT_TRUE(conSysWriteFile(L"O0020", 0));
  EXPECT_EQ(ReadAll(dir_ + L"\\programs\\O0020.cnc"), L"%\r\nG00 X30 Z2\r\nM03 S500");
  // The MDI buffer is separate.
  line = item = 0;
  t = conSysInsertEdit(L"G01 U1;", &line, &item, &one);
  EXPECT_EQ(Joined(t), L"G01 U1");
  EXPECT_EQ(Joined(conSysGetCode(&zero)), L"%|G00 X30 Z2|M03 S500");
  conBufferReset(&one);
  EXPECT_EQ(Joined(conSysGetCode(&one)), L"");
  // Splitting a line into items for the text view.
  int count = 0;
  conBufferItemStr(L"N10 G01X-1.5(CUT) ;", &count);
  ASSERT_EQ(count, 5);
  const wchar_t* expect[] = {L"N10", L"G01", L"X-1.5", L"(CUT)", L";"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(conBufferGetCol(&i), expect[i]);
  int five = 5;
  EXPECT_STREQ(conBufferGetCol(&five), L"");
  // A locked program refuses edits.
  conPrgLock();
  line = item = 0;
  EXPECT_EQ(conSysInsertEdit(L"X1", &line, &item, &zero), nullptr);
  EXPECT_FALSE(conSysWriteFileForChar(L"O0020", L"x", 0));
  conPrgLock();
}

// ---- Offsets and work coordinates ---------------------------------------------------------------------

TEST_F(Core, OffsetsAndWorkCoordinatesPersistAcrossARestart) {
  int n = 4, wear = 204, x = 0, z = 1, r = 2, bad = 401, badAxis = 4;
  double v = 12.5, d = -0.25;
  ASSERT_TRUE(conSysSetOffsetValue(&n, &x, &v));
  EXPECT_EQ(conSysAddOffsetValue(&n, &x, &d), 12.25);
  ASSERT_TRUE(conSysSetOffsetValue(&wear, &z, &d));
  double rr = 0.4;
  ASSERT_TRUE(conSysSetOffsetValue(&n, &r, &rr));
  EXPECT_FALSE(conSysSetOffsetValue(&bad, &x, &v));
  EXPECT_FALSE(conSysSetOffsetValue(&n, &badAxis, &v));
  EXPECT_EQ(conSysGetOffsetValue(&bad, &x), 0.0);
  double res = 0;
  EXPECT_EQ(conInputWorkCoord(3, 0, 100.0, &res, 1), 100.0);
  EXPECT_EQ(res, 100.0);
  EXPECT_EQ(conInputWorkCoord(3, 0, 0.5, &res, 0), 100.5);
  EXPECT_EQ(conInputWorkCoord(9, 0, 1.0, &res, 1), 0.0);  // no such system
  // Measuring uses the machine position.
  conTestSetMachinePos(0, -150.0);
  conTestSetMachinePos(2, -300.0);
  double measured = 40.0;
  int tool = 7;
  EXPECT_EQ(conOffsetMeasure(0, &tool, &x, &measured, &res), -190.0);
  EXPECT_EQ(res, -190.0);
  EXPECT_EQ(conWCSMeasure(1, 2, 10.0, &res), -310.0);
  Restart();
  EXPECT_EQ(conSysGetOffsetValue(&n, &x), 12.25);
  EXPECT_EQ(conSysGetOffsetValue(&wear, &z), -0.25);
  EXPECT_EQ(conSysGetOffsetValue(&n, &r), 0.4);
  EXPECT_EQ(conSysGetOffsetValue(&tool, &x), -190.0);
  int g56 = 3, g54 = 1;
  uint8_t ax = 0, az = 2;
  EXPECT_EQ(conSysGetWorkcoord(&g56, &ax), 100.5);
  EXPECT_EQ(conSysGetWorkcoord(&g54, &az), -310.0);
  EXPECT_EQ(conGetPartZeroIdx(), 1);
  // A damaged offsets file loads what it can.
  Stop();  // the core saves its tables when it stops
  WriteBytes(dir_ + L"\\ncdata\\offsets.ini", "[OFFSET]\r\n4=1.5,2,3,4\r\n5=abc\r\n6=1e999,0,0,0\r\n");
  Start();
  EXPECT_EQ(conSysGetOffsetValue(&n, &x), 1.5);
  int six = 6, five = 5;
  EXPECT_EQ(conSysGetOffsetValue(&six, &x), 0.0);
  EXPECT_EQ(conSysGetOffsetValue(&five, &x), 0.0);
}

// A lathe and a milling machine keep their own tool offsets and work coordinates: a length and a
// work offset typed on the mill are never the lathe's, across machine switches and a restart, and
// the lathe keeps its files of old.
TEST_F(Core, TheLatheAndTheMillKeepTheirOwnOffsetsAndWorkCoordinates) {
  WriteBytes(dir_ + L"\\machines.json",
             "{\"machine0\": {\"station\": 4, \"travel\": {\"X\": [-240, 0], \"Z\": [-400, 0]}},\n"
             " \"machine1\": {\"kind\": 1, \"station\": 10,\n"
             "  \"travel\": {\"X\": [-600, 0], \"Y\": [-400, 0], \"Z\": [-500, 0]}}}");
  const std::wstring catalogue = dir_ + L"\\machines.json";
  Rigdx_LoadMachines(catalogue.c_str());
  conTestSetMachineKind(-1);
  auto machine = [](int index) {
    ASSERT_TRUE(Rigdx_MakeCurrentMac(index));
    conSwitchMachine();
    ASSERT_EQ(conGetMachineParams()->machineKind, index);
  };
  ASSERT_NO_FATAL_FAILURE(machine(0));
  int one = 1, wear = 201, x = 0, z = 1;
  const int g54 = 1, g55 = 2;
  const uint8_t ax = 0, ay = 1, az = 2;
  const double lx = -200, lz = -100, lw = 0.1;
  ASSERT_TRUE(conSysSetOffsetValue(&one, &x, &lx));
  ASSERT_TRUE(conSysSetOffsetValue(&one, &z, &lz));
  ASSERT_TRUE(conSysSetOffsetValue(&wear, &x, &lw));
  conInputWorkCoord(g54, 2, -300, nullptr, 1);

  struct Expect {
    const int* number;
    const int* axis;
    double value;
  };
  auto offsets = [](const std::vector<Expect>& table, const char* where) {
    for (const Expect& e : table)
      EXPECT_EQ(conSysGetOffsetValue(e.number, e.axis), e.value) << where << ": number " << *e.number << " axis " << *e.axis;
  };
  auto lathe = [&](const char* where) {
    ASSERT_EQ(conGetMachineParams()->machineKind, 0) << where;
    offsets({{&one, &x, lx}, {&one, &z, lz}, {&wear, &x, lw}}, where);
    EXPECT_EQ(conSysGetWorkcoord(&g54, &ax), 0.0) << where;
    EXPECT_EQ(conSysGetWorkcoord(&g54, &az), -300.0) << where;
    EXPECT_EQ(conSysGetWorkcoord(&g55, &ax), 0.0) << where;
  };
  const double length = 12.5;
  auto mill = [&](const char* where) {
    ASSERT_EQ(conGetMachineParams()->machineKind, 1) << where;
    offsets({{&one, &x, length}, {&one, &z, 0}, {&wear, &x, 0}}, where);
    EXPECT_EQ(conSysGetWorkcoord(&g54, &ax), -300.0) << where << ": G54 at the block's centre";
    EXPECT_EQ(conSysGetWorkcoord(&g54, &ay), -200.0) << where;
    EXPECT_EQ(conSysGetWorkcoord(&g54, &az), 0.0) << where;
    EXPECT_EQ(conSysGetWorkcoord(&g55, &ax), -320.0) << where;
  };

  ASSERT_NO_FATAL_FAILURE(machine(1));
  // The mill starts with tables of its own: nothing of the lathe's.
  offsets({{&one, &x, 0}, {&one, &z, 0}, {&wear, &x, 0}}, "a fresh mill");
  ASSERT_TRUE(conSysSetOffsetValue(&one, &x, &length));
  conInputWorkCoord(g55, 0, -320, nullptr, 1);
  mill("typed on the mill");
  ASSERT_NO_FATAL_FAILURE(machine(0));
  lathe("back on the lathe");
  ASSERT_NO_FATAL_FAILURE(machine(1));
  mill("back on the mill");

  // After a restart, on either machine; the lathe's files are those it always had.
  Restart();  // the test start makes the machine a lathe
  lathe("the lathe after a restart");
  EXPECT_NE(ReadAll(dir_ + L"\\ncdata\\offsets.ini").find(L"-200.000"), std::wstring::npos);
  EXPECT_EQ(ReadAll(dir_ + L"\\ncdata\\offsets.ini").find(L"12.500"), std::wstring::npos);
  conTestSetMachineKind(-1);
  ASSERT_NO_FATAL_FAILURE(machine(1));
  mill("the mill after a restart");
  Restart();
  conTestSetMachineKind(-1);
  ASSERT_NO_FATAL_FAILURE(machine(1));
  mill("the mill after a second restart");
  ASSERT_NO_FATAL_FAILURE(machine(0));
  lathe("the lathe after the second restart");
  conTestSetMachineKind(0);
}

// ---- Tools -----------------------------------------------------------------------------------------

// Every turret function takes the holder as one type: a byte or an int handed instead does not
// compile, so the two sides cannot read different widths.
static_assert(std::is_invocable_v<decltype(&conTurretToolReady), const TurretHolder*>, "");
static_assert(!std::is_invocable_v<decltype(&conTurretToolReady), const int*>, "");
static_assert(!std::is_invocable_v<decltype(&conTurretToolReady), const uint8_t*>, "");
static_assert(!std::is_invocable_v<decltype(&conRemoveTool), const int*, const uint8_t*>, "");
static_assert(!std::is_invocable_v<decltype(&conRemoveTool), const uint8_t*, const uint8_t*>, "");
static_assert(!std::is_invocable_v<decltype(&conTurretGetToolInfo2), const uint8_t*, ToolRecord*>, "");
static_assert(!std::is_invocable_v<decltype(&conTurretGetToolInfo2), const int*, ToolRecord*>, "");
static_assert(sizeof(TurretHolder) == 1, "one byte on both sides");

TEST_F(Core, ToolMagazineAndTurret) {
  ASSERT_TRUE(conToolCreateToolMag(L"Tool.ini"));
  int count = conToolGetToolCount();
  ASSERT_GT(count, 0);
  EXPECT_EQ(conGetTurretStationCount(), 8);
  EXPECT_EQ(conToolMagTypeCount(), CON_TOOL_TYPE_COUNT);
  int t0 = 0, t99 = 99, t24 = CON_TOOL_TYPE_COUNT, t23 = 23;
  EXPECT_STREQ(conToolMagGetToolTypeText(&t0), L"外圆车刀");
  EXPECT_STREQ(conToolMagGetToolTypeText(&t99), L"");
  EXPECT_STREQ(conToolMagGetToolTypeText(&t24), L"");
  EXPECT_STREQ(conToolMagGetToolTypeText(&t23), L"圆鼻铣刀");
  ToolRecord r{};
  r.toolNumber = 12;
  r.length = 77.5;
  r.type = 3;
  ASSERT_TRUE(conToolAppendTool(&r));
  int last = conToolGetToolCount() - 1;
  ToolRecord back{};
  ASSERT_TRUE(conToolGetToolInfo(&last, &back));
  EXPECT_EQ(back.toolNumber, 12);
  EXPECT_EQ(back.length, 77.5);
  r.length = 80;
  ASSERT_TRUE(conToolModifyTool(&last, &r));
  // Mount on station 3 (1-based), make it ready, remove it.
  uint8_t st3 = 3, flag = 1;
  ASSERT_TRUE(conPutToolNoMesh(&last, &st3, &flag));
  const TurretHolder s2{2};
  ToolRecord onStation{};
  const TurretHolder station2{2};
  ASSERT_TRUE(conTurretToolReady(&station2));
  EXPECT_TRUE(conTurretGetToolInfo2(&s2, &onStation));
  EXPECT_EQ(onStation.toolNumber, 12);
  EXPECT_EQ(onStation.length, 80.0);
  uint8_t zero = 0;
  ASSERT_TRUE(conRemoveTool(&station2, &zero));
  EXPECT_FALSE(conRemoveTool(&station2, &zero));  // empty now
  conTurretGetToolInfo2(&s2, &onStation);
  EXPECT_LT(onStation.toolNumber, 1);
  uint8_t bad = 200;
  EXPECT_FALSE(conPutToolNoMesh(&last, &bad, &flag));
  const TurretHolder badHolder{200};
  EXPECT_FALSE(conTurretGetToolInfo2(&badHolder, &onStation));
  // Tool files round trip; a broken file changes nothing.
  ASSERT_TRUE(conPutToolNoMesh(&last, &st3, &flag));
  std::wstring tls = dir_ + L"\\tools.tls";
  ASSERT_TRUE(conWriteTool(tls.c_str()));
  ASSERT_TRUE(conToolDelTool(&last));
  EXPECT_EQ(conToolGetToolCount(), count);
  ASSERT_TRUE(conReadTool(tls.c_str()));
  EXPECT_EQ(conToolGetToolCount(), count + 1);
  conTurretGetToolInfo2(&s2, &onStation);
  EXPECT_EQ(onStation.toolNumber, 12);
  WriteBytes(dir_ + L"\\broken.tls", "\x01\x02garbage");
  EXPECT_FALSE(conReadTool((dir_ + L"\\broken.tls").c_str()));
  EXPECT_EQ(conToolGetToolCount(), count + 1);
  // Workpiece files.
  WorkpieceRecord wp{};
  for (int i = 0; i < 8; ++i) wp.values[i] = 10.0f * (i + 1);
  wp.segments = 40;
  wp.flag = 1;
  conWPReset(nullptr, nullptr, nullptr, &wp);
  std::wstring wpf = dir_ + L"\\part.wp";
  ASSERT_TRUE(conWriteWP(wpf.c_str()));
  WorkpieceRecord other{};
  conWPReset(nullptr, nullptr, nullptr, &other);
  ASSERT_TRUE(conReadWP(wpf.c_str()));
  // The centre lies on the spindle axis, half the length (10) from the chuck end (gripped 40 > L:
  // none) in front of the clamp origin at x -440.
  double x, y, z;
  conGetWpCenter(&x, &y, &z);
  EXPECT_NEAR(x, -440.0 + 5.0, 1e-4);
  EXPECT_NEAR(y, 0.0, 1e-6);
  EXPECT_NEAR(z, 0.0, 1e-6);
}

// A blank file holds the blank in force, whoever set it, and reads back as that blank; a file that
// would not give that blank back (missing, empty, damaged, all zeros, out of range) is refused and
// changes nothing.
TEST_F(Core, ABlankFileHoldsTheBlankInForceAndAFileThatCannotBeReadChangesNothing) {
  auto record = [](float l, float r, float bore, float grip, float depth, float chamfer, uint8_t material) {
    WorkpieceRecord w{};
    const float v[8] = {l, r, bore, grip, depth, chamfer, 50, 50};
    for (int i = 0; i < 8; ++i) w.values[i] = v[i];
    w.segments = 40;
    w.flag = material;
    return w;
  };
  auto same = [](const WorkpieceRecord& a, const WorkpieceRecord& b) {
    for (int i = 0; i < 8; ++i)
      if (std::fabs(a.values[i] - b.values[i]) > 1e-3f) return false;
    return a.flag == b.flag;
  };
  auto inForce = [] {
    WorkpieceRecord r{};
    EXPECT_TRUE(conWPGetRecord(&r));
    return r;
  };
  const WorkpieceRecord zeros{}, other = record(80, 20, 5, 30, 40, 1, 2), fresh = record(100, 25, 0, 0, 0, 0, 0);
  struct Saved {
    const char* what;
    WorkpieceRecord set;     // the blank given when the file is saved (zeros: the defaults)
    WorkpieceRecord expect;  // the blank in force after it is read back
  };
  const Saved saved[] = {{"a blank of other dimensions", other, other}, {"the default blank", zeros, fresh}};
  for (const Saved& c : saved) {
    SCOPED_TRACE(c.what);
    conWPReset(nullptr, nullptr, nullptr, &c.set);
    const std::wstring file = dir_ + L"\\saved.wp";
    ASSERT_TRUE(conWriteWP(file.c_str()));
    EXPECT_EQ(ReadAll(file).find(L"v0=0.0000"), std::wstring::npos) << ReadAll(file);
    const WorkpieceRecord between = same(c.expect, other) ? fresh : other;
    conWPReset(nullptr, nullptr, nullptr, &between);
    ASSERT_TRUE(conReadWP(file.c_str()));
    EXPECT_TRUE(same(inForce(), c.expect)) << inForce().values[0] << " x " << inForce().values[1];
  }
  struct Refused {
    const char* what;
    const char* bytes;  // nullptr: no file
  };
  const Refused refused[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"damaged", "\x01\x02garbage\r\n"},
      {"a value missing", "[WORKPIECE]\r\nv0=80\r\nv1=20\r\n"},
      {"all zeros",
       "[WORKPIECE]\r\nv0=0.0000\r\nv1=0.0000\r\nv2=0.0000\r\nv3=0.0000\r\nv4=0.0000\r\nv5=0.0000\r\n"
       "v6=0.0000\r\nv7=0.0000\r\nsegments=0\r\nflag=0\r\n"},
      {"a radius out of range", "[WORKPIECE]\r\nv0=80\r\nv1=1e9\r\nv2=0\r\nv3=0\r\nv4=0\r\nv5=0\r\nv6=50\r\nv7=50\r\n"},
  };
  conWPReset(nullptr, nullptr, nullptr, &other);
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.what);
    const std::wstring file = dir_ + L"\\refused.wp";
    DeleteFileW(file.c_str());
    if (c.bytes) WriteBytes(file, c.bytes);
    EXPECT_FALSE(conReadWP(file.c_str()));
    EXPECT_TRUE(same(inForce(), other));
  }
}

}  // namespace
