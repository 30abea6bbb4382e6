// The V70 panel's operator keys and the hardware panel's codes through the test host with the
// real core: what each key asks of the core (its call log), the LEDs, the override texts, and
// the codes run on the panel's thread exactly as the matching clicks.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "V70Panel.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::PluginHost;
using v70btest::Fields;

using v70test::TestDll;

// The core's log: "name(args)" of every call, and the threads they came from.
// The power query is left out where asked: a mouse press on a key asks it too.
std::vector<std::wstring> LogTexts(std::vector<DWORD>* threads = nullptr, bool withPowerQuery = true) {
  std::vector<std::wstring> out;
  for (int i = 0, n = conTestLogCount(); i < n; ++i) {
    wchar_t name[64], args[512];
    DWORD thread = 0;
    if (!conTestLogEntry(i, name, 64, args, 512, &thread)) continue;
    if (!withPowerQuery && wcscmp(name, L"conIsPowerOn") == 0) continue;
    out.push_back(std::wstring(name) + L"(" + args + L")");
    if (threads) threads->push_back(thread);
  }
  return out;
}

std::string Narrow(const std::vector<std::wstring>& v) {
  std::string s;
  for (const auto& t : v) s += v70btest::Narrow(t) + " ";
  return s;
}

bool Logged(const std::vector<std::wstring>& log, const std::wstring& call) {
  for (const auto& t : log)
    if (t == call || (call.back() != L')' && t.rfind(call + L"(", 0) == 0)) return true;
  return false;
}

class V70Ops : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("v70ops_", {L"\\programs"});
    ASSERT_TRUE(v70btest::StartCore(dir_));
    PluginHost::ClearRecords();
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(TestDll(), false, host_, boxes_, parent_));
    host_->StartPanel(parent_, 0, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override { v70btest::EndPanelTest(host_, boxes_, parent_); }
  std::map<std::wstring, std::wstring> State() { return Fields(host_->Describe()); }
  // A click on a shown key; a hidden key (GRA, IND) sends its command as the PC
  // keyboard's and the hardware panel's way to it does.
  void Click(int id) {
    HWND key = GetDlgItem(panel_, id);
    ASSERT_NE(key, nullptr) << id;
    if (IsWindowVisible(key)) {
      SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    } else {
      SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(key));
    }
    testsupport::PumpMessages();
  }
  void PowerOn() {
    Click(3050);
    if (conIsEStop()) Click(3049);
    ASSERT_TRUE(conIsPowerOn());
    ASSERT_FALSE(conIsEStop());
  }
  // (code, state) pairs from a second thread while this thread pumps as the host does.
  void FromListenThread(const std::vector<std::pair<uint8_t, uint8_t>>& keys) { host_->KeysFromListenThread(keys); }
  std::wstring dir_;
  PluginHost* host_ = nullptr;
  testsupport::MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

}  // namespace

TEST_F(V70Ops, CommandTableAgainstTheCallLog) {
  PowerOn();
  struct Row {
    int id;
    std::vector<std::wstring> calls;  // each must be in the log ("name" alone: any arguments)
    std::wstring page;                // the page index afterwards, when it matters
  } rows[] = {
      {3036, {}, L""},  // JOG is the mode already: no second selection
      {3031, {L"conSysModeSelect(0)"}, L""},
      {3032, {L"conSysModeSelect(2)"}, L""},
      {3034, {L"conSysModeSelect(5)"}, L""},
      {3035, {L"conSysModeSelect(4)"}, L""},
      {3036, {L"conSysModeSelect(6)"}, L""},
      {3007, {L"conOnRotateMainSpindle(2)"}, L""},
      {3008, {L"conOnRotateMainSpindle(0)"}, L""},
      {3009, {L"conOnRotateMainSpindle(1)"}, L""},
      {3008, {L"conOnRotateMainSpindle(0)"}, L""},
      {3010, {L"conGetSpRate", L"conSetSpRate"}, L""},
      {3012, {L"conGetSpRate", L"conSetSpRate"}, L""},
      {3011, {L"conIsPowerOn", L"conSetSpRate"}, L""},
      {3016, {L"conGetFeedRate", L"conSetFeedrate"}, L""},
      {3018, {L"conGetFeedRate", L"conSetFeedrate"}, L""},
      {3017, {L"conIsPowerOn", L"conSetFeedrate"}, L""},
      {3020, {L"conWater()"}, L""},
      {3020, {L"conWater()"}, L""},
      {3021, {L"conOnChangeTool()"}, L""},
      {3026, {L"conIsPowerOn", L"conIsLatheLock", L"conIn_EnableRapid()"}, L""},
      {3026, {L"conIn_EnableRapid()"}, L""},
      {3038, {L"conSkip()"}, L""},
      {3038, {L"conSkip()"}, L""},
      {3039, {L"conSbk()"}, L""},
      {3039, {L"conSbk()"}, L""},
      {3040, {L"conDry()"}, L""},
      {3040, {L"conDry()"}, L""},
      {3041, {L"conMstLock()"}, L""},
      {3041, {L"conMstLock()"}, L""},
      {3042, {L"conZal()"}, L""},
      {3042, {L"conZal()"}, L""},
      {3043, {L"conSel_F0()"}, L""},
      {3044, {L"conSel_25P()"}, L""},
      {3045, {L"conSel_50P()"}, L""},
      {3046, {L"conSel_100P()"}, L""},
      {3006, {L"conOnReset()"}, L""},
      {3047, {L"conOnFeedHold()"}, L""},
      {3052, {L"conOnFeedHold()"}, L""},
      {2042, {L"conSetPosDisplayMode(2)"}, L"3"},
      {2046, {}, L"5"},
      {2047, {}, L"6"},
      {2048, {}, L"7"},
      {2040, {L"conSetPosDisplayMode"}, L"1"},  // the position page's next view
      {2043, {}, L"4"},  // PAR: the parameter page
      {2044, {}, L"4"},
      {2045, {}, L"4"},
      {3019, {}, L"4"},  // lubrication: nothing
      {3037, {}, L"4"},  // DNC: nothing
      {3033, {L"conSysModeSelect(1)"}, L"2"},
      {3033, {L"conSysModeSelect(1)"}, L"2"},  // MDI runs again
  };
  const std::vector<std::wstring> quiet = {L"conSysModeSelect", L"conOnRotateMainSpindle", L"conSetSpRate",
                                           L"conSetFeedrate", L"conWater", L"conOnChangeTool", L"conIn_EnableRapid",
                                           L"conSkip", L"conSbk", L"conDry", L"conMstLock", L"conZal", L"conSel_",
                                           L"conOnReset", L"conOnFeedHold", L"conSetPosDisplayMode"};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    conTestClearLog();
    Click(r.id);
    const std::vector<std::wstring> log = LogTexts();
    for (const auto& c : r.calls) EXPECT_TRUE(Logged(log, c)) << v70btest::Narrow(c) << " in " << Narrow(log);
    if (r.calls.empty()) {
      for (const auto& t : log) {
        for (const auto& q : quiet) EXPECT_NE(t.rfind(q, 0), 0u) << "a key without a handler acted: " << Narrow(log);
      }
    }
    if (!r.page.empty()) {
      EXPECT_EQ(State()[L"page"], r.page);
    }
  }
  // The switches were pressed twice: their LEDs follow the core back to off.
  const std::wstring leds = State()[L"leds"];
  for (const wchar_t* id : {L"3020", L"3026", L"3038", L"3039", L"3040", L"3041", L"3042"})
    EXPECT_EQ(leds.find(id), std::wstring::npos) << v70btest::Narrow(leds);
  Click(3039);
  EXPECT_NE(State()[L"leds"].find(L"3039"), std::wstring::npos);
  EXPECT_TRUE(conIsSbk());
  conSbk();
}

TEST_F(V70Ops, OverridesStepTenDownAndFiveUpWithTheFieldsText) {
  PowerOn();
  for (int i = 1; i <= 10; ++i) {
    Click(3016);
    EXPECT_EQ(State()[L"feedfield"], L"进给倍率:" + std::to_wstring(100 - 10 * i) + L"%") << i;
  }
  EXPECT_NEAR(conGetFeedRate(), 0.0, 1e-9);
  EXPECT_EQ(State()[L"leds"].find(L"3017"), std::wstring::npos) << "100 % is no longer lit";
  conTestClearLog();
  Click(3016);  // at 0 %: nothing
  EXPECT_EQ(conTestCountCalls(L"conSetFeedrate"), 0);
  EXPECT_EQ(State()[L"feedfield"], L"进给倍率:0%");
  Click(3017);
  EXPECT_EQ(State()[L"feedfield"], L"进给倍率:100%");
  EXPECT_NE(State()[L"leds"].find(L"3017"), std::wstring::npos);
  for (int i = 1; i <= 5; ++i) {
    Click(3018);
    EXPECT_EQ(State()[L"feedfield"], L"进给倍率:" + std::to_wstring(100 + 10 * i) + L"%") << i;
  }
  conTestClearLog();
  Click(3018);  // at 150 %: nothing
  EXPECT_EQ(conTestCountCalls(L"conSetFeedrate"), 0);
  EXPECT_NEAR(conGetFeedRate(), 1.5, 1e-9);
  // The spindle override likewise, without a text; its 100 % LED goes out on a step.
  for (int i = 0; i < 10; ++i) Click(3010);
  EXPECT_NEAR(conGetSpRate(), 0.0, 1e-9);
  EXPECT_EQ(State()[L"leds"].find(L"3011"), std::wstring::npos);
  conTestClearLog();
  Click(3010);
  EXPECT_EQ(conTestCountCalls(L"conSetSpRate"), 0);
  for (int i = 0; i < 16; ++i) Click(3012);
  EXPECT_NEAR(conGetSpRate(), 1.5, 1e-9);
  Click(3011);
  EXPECT_NEAR(conGetSpRate(), 1.0, 1e-9);
  EXPECT_NE(State()[L"leds"].find(L"3011"), std::wstring::npos);
}

TEST_F(V70Ops, RateKeysSelectTheStepInStepModeAndTheRapidOverrideElsewhere) {
  PowerOn();
  Click(3035);  // STEP
  conTestClearLog();
  Click(3044);
  EXPECT_EQ(conTestCountCalls(L"conSel_X10"), 1);
  EXPECT_EQ(conTestCountCalls(L"conSel_25P"), 0);
  EXPECT_EQ(State()[L"rapidfield"], L"快速倍率:25%");
  const std::wstring leds = State()[L"leds"];
  EXPECT_NE(leds.find(L"3044"), std::wstring::npos);
  for (const wchar_t* off : {L"3043", L"3045", L"3046"}) EXPECT_EQ(leds.find(off), std::wstring::npos);
  Click(3036);  // JOG
  conTestClearLog();
  Click(3043);
  EXPECT_EQ(conTestCountCalls(L"conSel_F0"), 1);
  EXPECT_EQ(conTestCountCalls(L"conSel_X1"), 0);
  EXPECT_EQ(State()[L"rapidfield"], L"快速倍率:F0");
}

TEST_F(V70Ops, PowerOffLeavesOnlyTheLocksLit) {
  PowerOn();
  for (int id : {3009, 3020, 3038, 3039, 3040, 3041, 3042, 3032}) Click(id);
  Click(3051);
  EXPECT_FALSE(conIsPowerOn());
  // 3041 and 3042 keep their LED through power off; every other key is dark.
  // The core's stop notice at power off leaves the spindle LEDs dark.
  testsupport::PumpMessages();
  EXPECT_EQ(State()[L"leds"], L"3041,3042");
  ASSERT_TRUE(conTestNotify(1334, 0, nullptr, 1));
  EXPECT_EQ(State()[L"leds"], L"3041,3042");
  Click(3041);
  Click(3042);
  Click(3038);
  Click(3039);
  Click(3040);
}

TEST_F(V70Ops, PowerOnInMdiLandsOnTheProgramPagesMdiView) {
  conSysModeSelect(1);
  Click(3049);  // the emergency stop it starts in released first: pressed, it is shown as an alarm
  Click(3050);
  auto s = State();
  EXPECT_EQ(s[L"page"], L"2");
  EXPECT_EQ(s[L"pages"], L"prg");
  EXPECT_EQ(s[L"leds"].find(L"3033") != std::wstring::npos, true) << v70btest::Narrow(s[L"leds"]);
  EXPECT_EQ(s[L"ref"], L"录入方式");
  // The MDI view of the program page (its table of the typed block).
  EXPECT_EQ(s[L"prgview"], L"11") << "MDI view";
}

// Keys the panel lets act unpowered (overrides, switches, coolant) act from a click and from the
// hardware panel alike; the mode, page, MDI and cursor keys do nothing.
TEST_F(V70Ops, UnpoweredKeysActFromClicksAndCodesAlike) {
  ASSERT_FALSE(conIsPowerOn());
  conTestClearLog();
  for (int id : {3016, 3018, 3010, 3012, 3039, 3020, 3036, 2042, 2013, 3002}) Click(id);
  std::vector<std::wstring> clicks = LogTexts(nullptr, false);
  conTestClearLog();
  FromListenThread({{119, 1}, {119, 0}, {118, 1}, {118, 0}, {122, 1}, {122, 0}, {121, 1}, {121, 0}, {71, 1}, {71, 0},
                    {77, 1}, {77, 0}, {70, 1}, {70, 0}, {37, 1}, {37, 0}, {3, 1}, {3, 0}, {48, 1}, {48, 0}});
  std::vector<std::wstring> codes = LogTexts(nullptr, false);
  EXPECT_EQ(codes, clicks) << Narrow(codes) << " / " << Narrow(clicks);
  for (const wchar_t* call : {L"conSetFeedrate", L"conSetSpRate", L"conSbk()", L"conWater()"})
    EXPECT_TRUE(Logged(codes, call)) << v70btest::Narrow(call);
  EXPECT_FALSE(Logged(codes, L"conSysModeSelect"));
  EXPECT_FALSE(Logged(codes, L"conSetPosDisplayMode"));
  EXPECT_EQ(State()[L"input"], L"");
}

TEST_F(V70Ops, CodesFromASecondThreadActAsTheirClicks) {
  PowerOn();
  struct Pair {
    uint8_t code;
    int id;
  } pairs[] = {{70, 3036}, {67, 3035}, {69, 3034}, {64, 3032}, {65, 3031}, {66, 3033}, {72, 3038}, {72, 3038},
               {71, 3039}, {71, 3039}, {76, 3040}, {76, 3040}, {79, 3041}, {79, 3041}, {80, 3042}, {80, 3042},
               {77, 3020}, {77, 3020}, {83, 3026}, {83, 3026}, {118, 3018}, {119, 3016}, {120, 3017}, {121, 3012},
               {122, 3010}, {123, 3011}, {37, 2042}, {39, 2047}, {36, 2041}, {75, 3006}, {82, 3021},
               {102, 3052}, {41, 2052}, {41, 2052}};
  std::vector<std::pair<uint8_t, uint8_t>> packets;
  for (const Pair& p : pairs) {
    packets.push_back({p.code, 1});
    packets.push_back({p.code, 0});
  }
  conTestClearLog();
  FromListenThread(packets);
  std::vector<DWORD> threads;
  const std::vector<std::wstring> fromCodes = LogTexts(&threads, false);
  for (size_t i = 0; i < threads.size(); ++i)
    EXPECT_EQ(threads[i], GetCurrentThreadId()) << "on the panel's thread: " << v70btest::Narrow(fromCodes[i]);
  const auto afterCodes = State();

  // The same keys clicked from the same start.
  Click(3051);
  PowerOn();
  Click(3036);
  conTestClearLog();
  for (const Pair& p : pairs) Click(p.id);
  const std::vector<std::wstring> fromClicks = LogTexts(nullptr, false);
  // The texts of the core's notices are given back whenever the queue is pumped: their number
  // is the same, their place among the keys' calls is not.
  auto keyCalls = [](std::vector<std::wstring> log, size_t& frees) {
    const auto given = std::remove_if(log.begin(), log.end(), [](const std::wstring& t) { return t.rfind(L"conFree(", 0) == 0; });
    frees = static_cast<size_t>(log.end() - given);
    log.erase(given, log.end());
    return log;
  };
  size_t codeFrees = 0, clickFrees = 0;
  EXPECT_EQ(keyCalls(fromCodes, codeFrees), keyCalls(fromClicks, clickFrees)) << Narrow(fromCodes) << "\n / " << Narrow(fromClicks);
  EXPECT_EQ(codeFrees, clickFrees);
  const auto afterClicks = State();
  for (const wchar_t* field : {L"leds", L"page", L"ref", L"chg", L"feedfield"})
    EXPECT_EQ(afterCodes.at(field), afterClicks.at(field)) << v70btest::Narrow(field);

  // Hold codes act on press and release; the spindle codes and cycle start have no key of their own.
  conSysModeSelect(6);
  conTestClearLog();
  FromListenThread({{84, 1}, {84, 0}, {89, 1}, {89, 0}, {92, 1}, {93, 1}, {94, 1}, {124, 1}, {200, 1}, {4, 1}});
  const std::vector<std::wstring> log = LogTexts();
  std::vector<std::wstring> moves;
  for (const auto& t : log)
    if (t.rfind(L"conOnTravelAxis", 0) == 0 || t.rfind(L"conStopTravelAxis", 0) == 0 ||
        t.rfind(L"conOnRotateMainSpindle", 0) == 0)
      moves.push_back(t);
  EXPECT_EQ(moves, (std::vector<std::wstring>{L"conOnTravelAxis(0, 0)", L"conStopTravelAxis(1)", L"conOnTravelAxis(2, 1)",
                                              L"conStopTravelAxis(1)", L"conOnRotateMainSpindle(1)",
                                              L"conOnRotateMainSpindle(0)", L"conOnRotateMainSpindle(2)"}))
      << Narrow(log);
  conOnRotateMainSpindle(0);
}

// A T word in MDI that no station of the turret has: the title names the alarm and its block.
TEST_F(V70Ops, AToolTheTurretCannotCallShowsItsAlarm) {
  PowerOn();
  const int mdi = 1;
  EXPECT_FALSE(conSysAnalysis(&mdi, L"O0000", L"T9999\r\n"));
  testsupport::PumpMessages();
  const std::wstring title = State()[L"title"];
  EXPECT_EQ(title.rfind(L"报警 032 刀具号非法  O0000 第1行|", 0), 0u) << v70btest::Narrow(title);
  Click(3006);  // RESET
  EXPECT_EQ(State()[L"alarm"], L"0");
}

TEST_F(V70Ops, AnAlarmShowsInTheRefFieldAndTitleUntilReset) {
  PowerOn();
  const std::wstring title = State()[L"title"];
  const int mdi = 1;
  EXPECT_FALSE(conSysAnalysis(&mdi, L"O0000", L"G999;"));
  testsupport::PumpMessages();
  wchar_t text[256] = {};
  ASSERT_GT(conGetAlarmInfo(text, 256), 0);
  auto s = State();
  EXPECT_EQ(s[L"alarm"], L"1");
  EXPECT_EQ(s[L"ref"], L"报警");
  // The shared alarm line: "报警 <number> <the core's text> ...".
  EXPECT_EQ(s[L"title"].rfind(L"报警 ", 0), 0u) << v70btest::Narrow(s[L"title"]);
  EXPECT_GT(s[L"title"].find(L'|'), 8u) << v70btest::Narrow(s[L"title"]);
  // Outside tools read the same line from the title line's window text.
  const std::wstring line = testsupport::TextOf(GetDlgItem(panel_, 1053));
  EXPECT_EQ(s[L"title"].rfind(line + L"|", 0), 0u) << v70btest::Narrow(line);
  EXPECT_GT(line.size(), 6u);
  // A mode change keeps the alarm shown; RESET takes it off and brings back what it covered.
  Click(3035);
  EXPECT_EQ(State()[L"ref"], L"报警");
  Click(3006);
  s = State();
  EXPECT_EQ(s[L"alarm"], L"0");
  EXPECT_EQ(s[L"ref"], L"单步方式");
  EXPECT_EQ(s[L"title"], title);
  EXPECT_EQ(testsupport::TextOf(GetDlgItem(panel_, 1053)), L"");
  // A cleared notice leaves the alarm while the core still has one; the hardware RESET code clears.
  EXPECT_FALSE(conSysAnalysis(&mdi, L"O0000", L"G999;"));
  testsupport::PumpMessages();
  EXPECT_EQ(State()[L"alarm"], L"1");
  PostMessageW(panel_, 1335, 8, 0);
  testsupport::PumpMessages();
  EXPECT_EQ(State()[L"alarm"], L"1");
  uint8_t b0 = 0xA0, code = 75, b2 = 0, press = 1;
  host_->sysVMC2PC(&b0, &code, &b2, &press);
  testsupport::PumpMessages();
  EXPECT_EQ(State()[L"alarm"], L"0");
  // As on the other panels the panel follows the core: a raised notice without a core text shows
  // its number; a cleared notice with no alarm left in the core takes it off without RESET.
  ASSERT_EQ(conGetAlarmInfo(text, 256), 0);
  PostMessageW(panel_, 1335, 0x10000 | 7, 0);
  testsupport::PumpMessages();
  s = State();
  EXPECT_EQ(s[L"alarm"], L"1");
  EXPECT_EQ(s[L"title"].rfind(L"报警 7|", 0), 0u) << v70btest::Narrow(s[L"title"]);
  // A page chosen under the alarm names itself once the alarm is off.
  Click(2046);  // GRA
  EXPECT_EQ(State()[L"title"].rfind(L"报警 7|", 0), 0u);
  PostMessageW(panel_, 1335, 9, 0);
  testsupport::PumpMessages();
  s = State();
  EXPECT_EQ(s[L"alarm"], L"0");
  EXPECT_EQ(s[L"ref"], L"单步方式");
  EXPECT_EQ(s[L"title"].rfind(L"图形参数|", 0), 0u) << v70btest::Narrow(s[L"title"]);
}

TEST_F(V70Ops, OffsetPageMeasuresTheCellsToolAndAxis) {
  PowerOn();
  conTestClearLog();
  Click(2042);  // OFT
  auto s = State();
  EXPECT_EQ(s[L"pages"], L"offset");
  EXPECT_EQ(s[L"softkeys"], L" 偏置 | 宏变量 | 宏变量 ||");
  EXPECT_EQ(s[L"title"].rfind(L"刀具补正|", 0), 0u) << v70btest::Narrow(s[L"title"]);
  EXPECT_EQ(s[L"shown"].find(L"input:1") != std::wstring::npos, true);
  EXPECT_EQ(s[L"offsetcell"], L"0,1");
  EXPECT_EQ(s[L"offsetline"], L"序号1");
  EXPECT_TRUE(Logged(LogTexts(), L"conSetPosDisplayMode(2)"));
  // Tool 7, Z: six rows down, one cell right.
  for (int i = 0; i < 6; ++i) Click(3002);
  Click(3004);
  s = State();
  EXPECT_EQ(s[L"offsetcell"], L"6,2");
  EXPECT_EQ(s[L"offsetline"], L"序号7");
  Click(2036);  // 3
  Click(2038);  // 0
  EXPECT_EQ(State()[L"input"], L"30");
  conTestClearLog();
  Click(2054);  // IN
  const std::vector<std::wstring> log = LogTexts();
  std::wstring measure;
  for (const auto& t : log)
    if (t.rfind(L"conOffsetMeasure(", 0) == 0) measure = t;
  EXPECT_EQ(measure.rfind(L"conOffsetMeasure(2, &7, &1, &30.0000", 0), 0u) << Narrow(log);
  const int tool = 7, axis = 1;
  wchar_t expect[32];
  swprintf(expect, 32, L"%9.3lf", conSysGetOffsetValue(&tool, &axis));
  s = State();
  std::vector<std::wstring> cells;
  std::wstring row = s[L"offsetrow"] + L"|";
  for (size_t at; (at = row.find(L'|')) != std::wstring::npos; row.erase(0, at + 1)) cells.push_back(row.substr(0, at));
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[0], L"007");
  EXPECT_EQ(cells[2], expect);
  EXPECT_EQ(s[L"input"], L"");
  EXPECT_EQ(s[L"offsetcell"], L"6,2");
  // R and T: machine axis 0, offset axes 2 and 3.
  Click(3004);
  Click(2031);  // 4
  conTestClearLog();
  Click(2054);
  bool measured = false;
  for (const auto& t : LogTexts()) measured |= t.rfind(L"conOffsetMeasure(0, &7, &2, &4.0000", 0) == 0;
  EXPECT_TRUE(measured) << Narrow(LogTexts());
  // The last row reads 序号200 and cursor down stays there.
  for (int i = 0; i < 30; ++i) Click(3001);
  for (int i = 0; i < 10; ++i) Click(3002);
  EXPECT_EQ(State()[L"offsetline"], L"序号200");
  // The machine position written while the page is shown.
  ASSERT_TRUE(conTestNotify(1329, 0, L"12.500", 1));
  ASSERT_TRUE(conTestNotify(1326, 2, L"-3.000", 1));
  EXPECT_EQ(State()[L"offsetmachine"], L"12.500||Z -3.000");
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_offset.bmp"));
}

TEST_F(V70Ops, GraphicsAndSwitchPagesShowTheirFixedTexts) {
  PowerOn();
  Click(2046);  // GRA
  auto s = State();
  EXPECT_EQ(s[L"pages"], L"gra");
  EXPECT_EQ(s[L"softkeys"], L" 参数 | 图形 |||");
  EXPECT_EQ(s[L"highlights"], L"10000");
  EXPECT_EQ(s[L"title"].rfind(L"图形参数|", 0), 0u) << v70btest::Narrow(s[L"title"]);
  EXPECT_NE(s[L"shown"].find(L"input:0"), std::wstring::npos);
  EXPECT_EQ(s[L"gralines"],
            L"描画面|P=|           0|(XY=0,YZ=1,ZY=2,XZ=3,XYZ=4,ZXY=5)|描画范围      (最大值)|"
            L"X=     110000    Y=     200000     Z=           0|描画范围      (最小值)|"
            L"X=               0    Y=               0     Z=  -50000|倍率                  K=             70|"
            L"画面中心坐标|X=       55000    Y=     100000     Z=  -25000|描画终了单节           57600|"
            L"自动消去         A=              1");
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_graphics.bmp"));
  Click(2048);  // IND
  s = State();
  EXPECT_EQ(s[L"pages"], L"ind");
  EXPECT_EQ(s[L"softkeys"], L" 方式- | 方式+ | 单程段 | 回零 | 空运行 ");
  EXPECT_EQ(s[L"title"].rfind(L"机床面板|", 0), 0u);
  EXPECT_EQ(s[L"indexrows"],
            L"操作方式(F12):|录入方式|单程序段  (F3):|◆关 开|回零开关  (F4):|◆关 开|空运行      (F5):|◆关 开|"
            L"程序选跳(键1):|◆关 开|内外卡盘(键2):|◆关 开|辅助锁住(键3):|◆关 开|程序保护(键4):|◆内 外||"
            L"录入 自动 编辑 单步/手轮 手动 手轮 示教|");
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_switches.bmp"));
  // The state cells keep their fixed texts whatever the switches are.
  Click(3039);
  EXPECT_EQ(State()[L"indexrows"], s[L"indexrows"]);
  Click(3039);
}

namespace {

std::vector<std::wstring> Split(std::wstring s) {
  std::vector<std::wstring> out;
  s += L"|";
  for (size_t at; (at = s.find(L'|')) != std::wstring::npos; s.erase(0, at + 1)) out.push_back(s.substr(0, at));
  return out;
}

std::wstring Fixed3(double v) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%3.3f", v);
  return buf;
}

double Work(int system, uint8_t axis) { return conSysGetWorkcoord(&system, &axis); }

}  // namespace

// SET walks switches, parameter switch and work coordinates; 设置1..设置3 choose them. In the
// work view "Z -5" typed on G58 and IN measure G58 Z with the core; its notice refreshes the table.
TEST_F(V70Ops, SettingPageViewsAndWorkCoordinateMeasure) {
  PowerOn();
  Click(2047);  // SET
  auto s = State();
  EXPECT_EQ(s[L"pages"], L"set");
  EXPECT_EQ(s[L"setview"], L"1");
  EXPECT_EQ(s[L"setshown"], L"11100");
  EXPECT_EQ(s[L"softkeys"], L" 设置1 | 设置2 | 设置3 ||");
  EXPECT_EQ(s[L"highlights"], L"10000");
  EXPECT_EQ(s[L"title"].rfind(L"设置|", 0), 0u) << v70btest::Narrow(s[L"title"]);
  EXPECT_NE(s[L"shown"].find(L"input:0"), std::wstring::npos);
  EXPECT_EQ(s[L"setswitch"], L"X 轴镜向 = |0");
  Click(3002);
  EXPECT_EQ(State()[L"setswitch"], L"Y 轴镜向 = |0");
  // Left and right do not move the hidden table.
  Click(3004);
  EXPECT_EQ(State()[L"setsel"], L"0,0 page 0");
  Click(2047);
  s = State();
  EXPECT_EQ(s[L"setview"], L"2");
  EXPECT_EQ(s[L"setshown"], L"00010");
  EXPECT_EQ(s[L"highlights"], L"01000");
  Click(3005);
  EXPECT_EQ(State()[L"setparam"], L"1");
  for (int i = 0; i < 3; ++i) Click(3004);
  EXPECT_EQ(State()[L"setparam"], L"2");
  Click(2047);
  s = State();
  EXPECT_EQ(s[L"setview"], L"3");
  EXPECT_EQ(s[L"setshown"], L"00001");
  EXPECT_EQ(s[L"highlights"], L"00100");
  EXPECT_EQ(s[L"softkeys"], L" 设置1 | 设置2 | 设置3 | | ");
  EXPECT_EQ(s[L"input"], L"地址");
  EXPECT_NE(s[L"shown"].find(L"input:1"), std::wstring::npos);
  std::vector<std::wstring> cells = Split(s[L"setcells"]);
  ASSERT_EQ(cells.size(), 60u);
  EXPECT_EQ(cells[0], L"G54 X");
  EXPECT_EQ(cells[2 * 4 + 2], L"Z");
  EXPECT_EQ(cells[10 * 4 + 2], L"G59 X");
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_setting_work.bmp"));

  // In address mode a digit is refused and IN measures nothing.
  conTestClearLog();
  Click(2032);  // 5
  Click(2054);  // IN
  EXPECT_EQ(State()[L"input"], L"地址");
  EXPECT_EQ(conTestCountCalls(L"conWCSMeasure"), 0);
  // G58: two blocks down (the table's second page).
  Click(3002);
  Click(3002);
  EXPECT_EQ(State()[L"setsel"], L"10,0 page 1");
  Click(2015);  // Z
  Click(2037);  // -
  Click(2032);  // 5
  Click(2013);  // X: refused in digit mode
  EXPECT_EQ(State()[L"input"], L"数字Z -5");
  conTestClearLog();
  Click(2054);
  EXPECT_EQ(v70btest::CoreCalls({L"conWCSMeasure"}), std::vector<std::wstring>{L"conWCSMeasure(5, 2, -5.0000)"});
  s = State();
  EXPECT_EQ(Split(s[L"setcells"])[12 * 4 + 1], Fixed3(Work(5, 2)));
  EXPECT_EQ(s[L"input"], L"地址");
  // X then 5: axis X, value 5, into the X row.
  Click(2013);
  Click(2032);
  EXPECT_EQ(State()[L"input"], L"数字X 5");
  conTestClearLog();
  Click(2054);
  EXPECT_EQ(v70btest::CoreCalls({L"conWCSMeasure"}), std::vector<std::wstring>{L"conWCSMeasure(5, 0, 5.0000)"});
  EXPECT_EQ(Split(State()[L"setcells"])[10 * 4 + 1], Fixed3(Work(5, 0)));

  // A change made elsewhere arrives with the core's notice, also while the switches are shown.
  Click(2002);  // 设置1
  ASSERT_EQ(State()[L"setview"], L"1");
  double result = 0.0;
  conInputWorkCoord(2, 0, 12.5, &result, 1);
  conInputWorkCoord(3, 2, -7.25, &result, 1);
  testsupport::PumpMessages();
  cells = Split(State()[L"setcells"]);
  EXPECT_EQ(cells[0 * 4 + 3], L"12.500");
  EXPECT_EQ(cells[7 * 4 + 1], L"-7.250");
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_setting_switches.bmp"));
  // 设置3 shows the work coordinates from any view; in a switch view IN measures nothing.
  Click(2013);
  Click(2004);  // 设置3
  s = State();
  EXPECT_EQ(s[L"setview"], L"3");
  EXPECT_EQ(s[L"highlights"], L"00100");
  Click(2003);  // 设置2
  EXPECT_EQ(State()[L"setview"], L"2");
  conTestClearLog();
  Click(2054);
  EXPECT_EQ(conTestCountCalls(L"conWCSMeasure"), 0);
  // The left soft key leaves the page's level; SET then starts again at the switches.
  Click(2001);
  EXPECT_EQ(State()[L"setview"], L"0");
  Click(2047);
  EXPECT_EQ(State()[L"setview"], L"1");
}

// The parameter page shows the plug-in's par.ofs: zeros without one, a fixture's values after a
// restart (it is read once), "序号nnn=" on number cells, digits by the parameter-number rule.
TEST_F(V70Ops, ParameterPageShowsTheFixtureParOfs) {
  PowerOn();
  Click(2001);  // menu level, menu page 0
  Click(2005);  // 参数
  auto s = State();
  EXPECT_EQ(s[L"page"], L"4");
  EXPECT_EQ(s[L"pages"], L"par");
  EXPECT_EQ(s[L"title"].rfind(L"参数|", 0), 0u) << v70btest::Narrow(s[L"title"]);
  EXPECT_NE(s[L"shown"].find(L"input:1"), std::wstring::npos);
  std::vector<std::wstring> cells = Split(s[L"parcells"]);
  ASSERT_EQ(cells.size(), 40u);
  EXPECT_EQ(cells[0], L"001");
  EXPECT_EQ(cells[1], L"0");
  EXPECT_EQ(cells[3 * 4 + 1], L"00000000");
  EXPECT_EQ(cells[9 * 4 + 2], L"020");

  // 114 bytes: integers 0..27 and two stray bytes, which are left alone.
  std::vector<int32_t> ints(29, 0);
  ints[5] = 12;    // 001
  ints[9] = 101;   // 002
  ints[13] = -7;   // 003
  ints[17] = 5;    // 004
  ints[21] = 110;  // 005
  ints[7] = 1;     // 011
  ints[27] = -3;   // 016
  ints[28] = 99;   // 017, cut
  CreateDirectoryW((dir_ + L"\\Vantor").c_str(), nullptr);
  CreateDirectoryW((dir_ + L"\\Vantor\\VantorV70").c_str(), nullptr);
  FILE* f = _wfopen((dir_ + L"\\Vantor\\VantorV70\\par.ofs").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(ints.data(), 1, 114, f);
  fclose(f);
  delete host_;
  DestroyWindow(parent_);
  testsupport::PumpMessages();
  host_ = new PluginHost(TestDll());
  ASSERT_TRUE(host_->Loaded());
  parent_ = PluginHost::CreateHostWindow(1000, 800);
  host_->StartPanel(parent_, 0, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
  testsupport::PumpMessages();
  panel_ = PluginHost::PanelWindow(parent_);
  ASSERT_NE(panel_, nullptr);
  Click(3051);
  PowerOn();
  Click(2001);
  Click(2005);
  cells = Split(State()[L"parcells"]);
  ASSERT_EQ(cells.size(), 40u);
  const struct {
    int row, col;
    const wchar_t* text;
  } shown[] = {{0, 1, L"12"},       {1, 1, L"101"},      {2, 1, L"-7"},       {3, 1, L"00000005"},
               {4, 1, L"00000110"}, {0, 3, L"00000001"}, {5, 3, L"-3"},       {6, 3, L"0"},
               {9, 1, L"00000000"}, {9, 3, L"0"},        {3, 0, L"004"},      {5, 2, L"016"}};
  for (const auto& c : shown) EXPECT_EQ(cells[c.row * 4 + c.col], c.text) << c.row << "," << c.col;
  EXPECT_EQ(State()[L"parsel"], L"0,0");

  // Cursor: a number cell writes its prefix; a value cell leaves it; the bit names show on 004.
  const struct {
    int key;
    const wchar_t *sel, *input, *bits;
  } moves[] = {{3002, L"1,0", L"序号002=", L"0"}, {3004, L"1,1", L"序号002=", L"0"},
               {3005, L"1,0", L"序号002=", L"0"}, {3002, L"2,0", L"序号003=", L"0"},
               {3002, L"3,0", L"序号004=", L"1"}};
  for (const auto& m : moves) {
    Click(m.key);
    s = State();
    EXPECT_EQ(s[L"parsel"], m.sel);
    EXPECT_EQ(s[L"input"], m.input) << v70btest::Narrow(m.sel);
    EXPECT_EQ(s[L"parbits"], m.bits) << v70btest::Narrow(m.sel);
  }
  // 004 is a bit parameter: 1 and 0 are taken, 2 is refused; IN changes nothing.
  Click(2034);  // 1
  Click(2038);  // 0
  Click(2035);  // 2
  EXPECT_EQ(State()[L"input"], L"序号004=10");
  conTestClearLog();
  Click(2054);
  EXPECT_EQ(State()[L"input"], L"序号004=10");
  EXPECT_EQ(Split(State()[L"parcells"])[3 * 4 + 1], L"00000005");
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_parameters.bmp"));
  Click(3004);
  EXPECT_EQ(State()[L"parbits"], L"0");
}

namespace {

// The program page's title under an alarm: the alarm stays until RESET, which brings back the
// title of the page shown then (not the one the alarm covered).
struct TitleRow {
  int key;               // page key pressed under the alarm
  const wchar_t* title;  // the title's first cell after RESET
};

}  // namespace

TEST_F(V70Ops, ScreenFollowsTheCoreThroughPowerCyclesAlarmsAndPages) {
  PowerOn();
  auto s = State();
  // JOG, lit; no part made yet: the core's count, 0.
  EXPECT_NE(s[L"leds"].find(L"3036"), std::wstring::npos) << v70btest::Narrow(s[L"leds"]);
  EXPECT_NE(s[L"posfields"].find(L"加工件数:       0"), std::wstring::npos) << v70btest::Narrow(s[L"posfields"]);
  // Power off and on again in JOG: the core keeps JOG, the key and its lamp show it again.
  Click(3051);
  EXPECT_EQ(State()[L"leds"].find(L"3036"), std::wstring::npos);
  Click(3050);
  s = State();
  EXPECT_NE(s[L"leds"].find(L"3036"), std::wstring::npos) << v70btest::Narrow(s[L"leds"]);
  EXPECT_EQ(s[L"ref"], L"手动方式");
  const TitleRow rows[] = {{2041, L"程式"}, {2040, L"现在位置"}, {2042, L"刀具补正"}, {2043, L"参数"}};
  const int mdi = 1;
  for (const TitleRow& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_FALSE(conSysAnalysis(&mdi, L"O0000", L"G999;"));
    testsupport::PumpMessages();
    ASSERT_EQ(State()[L"alarm"], L"1");
    Click(r.key);
    s = State();
    EXPECT_EQ(s[L"title"].rfind(L"报警 ", 0), 0u) << "the page key left the alarm shown: " << v70btest::Narrow(s[L"title"]);
    Click(3006);
    s = State();
    EXPECT_EQ(s[L"alarm"], L"0");
    EXPECT_EQ(s[L"title"].rfind(r.title, 0), 0u) << v70btest::Narrow(s[L"title"]);
  }
}

// Every page the panel builds, by clicks on keys a person sees: the soft keys under the screen
// carry the strip's captions, PAR opens the parameter page.
TEST_F(V70Ops, EveryPageOpensByClicksOnShownKeys) {
  PowerOn();
  struct Row {
    std::vector<int> keys;
    const wchar_t* pages;
    const wchar_t* captions;  // of F1..F5 after the keys
  } rows[] = {
      {{2005}, L"par", L""},                                           // F4 of the first menu: 参数
      {{2001, 2007}, L"", L"报警|图形|设置|机床|索引"},                 // the second menu
      {{2003}, L"gra", L"参数|图形|||"},                              // 图形
      {{2001, 2007, 2006}, L"ind", L"方式-|方式+|单程段|回零|空运行"},  // 索引: the switch page, its keys
      {{2001, 2007, 2004}, L"set", L"设置1|设置2|设置3||"},            // 设置
      {{2002}, L"set", L"设置1|设置2|设置3||"},
      {{2003}, L"set", L"设置1|设置2|设置3||"},
      {{2004}, L"set", L"设置1|设置2|设置3||"},
      {{2001, 2001}, L"pos", L"位置|程序|偏置|参数|诊断"},            // back to the first menu
      {{2043}, L"par", nullptr},                                       // PAR
  };
  for (const Row& r : rows) {
    for (int id : r.keys) {
      ASSERT_TRUE(IsWindowVisible(GetDlgItem(panel_, id))) << id;
      Click(id);
    }
    SCOPED_TRACE(r.keys.back());
    auto s = State();
    if (*r.pages) {
      EXPECT_EQ(s[L"pages"], r.pages);
    }
    if (!r.captions) continue;
    std::wstring captions;
    for (int id = 2002; id <= 2006; ++id) captions += (id > 2002 ? L"|" : L"") + testsupport::TextOf(GetDlgItem(panel_, id));
    if (*r.captions) {
      EXPECT_EQ(captions, r.captions);
    }
  }
}

// The panel starts in the emergency stop: once the screen is on it says so in the title and the
// REF field; RESET leaves it, the release takes it away.
TEST_F(V70Ops, TheEmergencyStopItStartsInIsShownUntilReleased) {
  ASSERT_TRUE(conIsEStop());
  Click(3050);  // the core's notices come from this thread: the click's pump has handled them
  auto s = State();
  EXPECT_EQ(s[L"alarm"], L"1");
  EXPECT_EQ(s[L"ref"], L"报警");
  EXPECT_EQ(s[L"title"].rfind(L"急停报警|", 0), 0u) << v70btest::Narrow(s[L"title"]);
  Click(3006);
  EXPECT_EQ(State()[L"alarm"], L"1") << "RESET leaves a pressed emergency stop";
  Click(3049);
  s = State();
  EXPECT_EQ(s[L"alarm"], L"0");
  EXPECT_EQ(s[L"title"].find(L"急停报警"), std::wstring::npos) << v70btest::Narrow(s[L"title"]);
}
