// The Caldex panel's keys and notices through the test host with the real core: commands with
// the core calls and lamps they make, multi-tap and SHIFT with the panels' test clock, the core's
// notices with their text blocks given back once, the hardware panel's codes from another thread,
// and the override knobs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "CaldexBed.h"

namespace {

using testsupport::LampReport;
using testsupport::PluginHost;
using v70btest::CoreCalls;
using v70btest::Fields;
using v70btest::Narrow;
using v70btest::Section;

class CaldexCommands : public caldextest::CaldexBed<::testing::Test> {
 protected:
  void SetUp() override {
    MakeFolder("caldexcmd_");
    ASSERT_NO_FATAL_FAILURE(StartPanel(0));
  }
  void TearDown() override {
    host_->Command(L"clock", -1);
    CaldexBed::TearDown();
  }
  // With the power-on notices settled: a test that reads the last thing a page noted must not
  // meet one of them late (seen on a busy machine: the spindle's tool noted after a key).
  void PowerOn() { ASSERT_NO_FATAL_FAILURE(PowerOnAndSettle()); }
  std::map<std::wstring, std::wstring> Describe() { return Fields(host_->Describe()); }
  std::wstring Page(const wchar_t* name) { return Section(host_->Describe(), name); }
  std::wstring Lamps() {
    std::wstring s;
    for (const LampReport& r : PluginHost::s_lamps) {
      s += static_cast<wchar_t>(r.code);
      s += r.on ? L'1' : L'0';
    }
    return s;
  }
  std::wstring Typed() {
    std::wstring a;
    host_->Command(L"input-text", 0, &a);
    return a;
  }
};

// One command each: the core call it makes, the lamp it lights, the lamp letters it reports.
TEST_F(CaldexCommands, CommandTableCallsTheCoreAndLightsTheLamps) {
  PowerOn();
  Click(3049);  // the emergency stop released: the spindle may turn
  ASSERT_FALSE(conIsEStop());
  struct Case {
    int id;
    const wchar_t* call;  // the first logged core function the case must show
    int lamp;             // lamp lit afterwards (-1 none checked)
    const wchar_t* reported;
  } cases[] = {
      {3039, L"conSbk", 0, L"G1"},
      {3038, L"conSkip", 1, L"H1"},
      {3040, L"conDry", 3, L"L1"},
      {3054, L"conM01Stop", 2, L"J1"},
      {3020, L"conWater", 19, L"M1N0h1"},
      {3026, L"conIn_EnableRapid", 17, L"S1"},
      {3036, L"conSysModeSelect(6)", 13, L"@0B0D0C0E0F1A0"},
      {3032, L"conSysModeSelect(2)", 4, L"@1B0D0C0E0F0A0"},
      {3033, L"conSysModeSelect(1)", 5, L"@0B1D0C0E0F0A0"},
      {3034, L"conSysModeSelect(5)", 6, L"@0B0D0C0E1F0A0"},
      {3035, L"conSysModeSelect(4)", 14, L"@0B0D0C1E0F0A0"},
      {3058, L"conSysModeSelect(7)", 15, L"@0B0D1C0E0F0A0"},
      {3031, L"conSysModeSelect(0)", 12, L"@0B0D0C0E0F0A1"},
      // The spindle lamps come with the core's spindle notice: '\\' CW, ']' STOP, '^' CCW.
      {3009, L"conOnRotateMainSpindle(1)", 9, L"\\1]0^0"},
      {3009, L"conOnRotateMainSpindle(0)", 10, L"\\0]1^0"},
      {3007, L"conOnRotateMainSpindle(2)", 11, L"\\0]0^1"},
      {3008, L"conOnRotateMainSpindle(0)", 10, L"\\0]1^0"},
      {3021, L"conOnChangeTool", -1, L""},
      {3053, L"conOnCycStart", -1, L""},
      {2043, L"conOnReset", -1, L""},
      {3041, nullptr, -1, L"O0"},
      {3042, nullptr, -1, L"Q0"},
  };
  for (const Case& c : cases) {
    conTestClearLog();
    PluginHost::ClearRecords();
    Click(c.id);
    testsupport::PumpMessages();
    if (c.call) {
      std::wstring name = c.call;
      const size_t paren = name.find(L'(');
      const auto calls = CoreCalls({name.substr(0, paren).c_str()});
      ASSERT_FALSE(calls.empty()) << c.id;
      if (paren != std::wstring::npos) {
        EXPECT_EQ(calls.back(), c.call) << c.id;
      }
    }
    if (c.lamp >= 0) {
      EXPECT_EQ(Describe()[L"lamps"][static_cast<size_t>(c.lamp)], L'1') << c.id;
    }
    EXPECT_EQ(Lamps(), c.reported) << c.id;
  }
  // The coolant callback follows the coolant.
  EXPECT_EQ(PluginHost::s_coolant.size(), 0u);
  PluginHost::ClearRecords();
  Click(3020);
  ASSERT_EQ(PluginHost::s_coolant.size(), 1u);
  EXPECT_EQ(PluginHost::s_coolant[0], 0);
  // A mode key of the mode already selected does nothing; MDI with the popup open does nothing.
  conTestClearLog();
  Click(3031);
  EXPECT_TRUE(CoreCalls({L"conSysModeSelect"}).empty());
  host_->Command(L"caldex-popup:t|p", 1);
  Click(3033);
  EXPECT_TRUE(CoreCalls({L"conSysModeSelect"}).empty());
}

// Cycle start analyses the AUTO program or the MDI text; RESET works with the controller off.
TEST_F(CaldexCommands, CycleStartAndResetAnalyseTheRightText) {
  host_->Command(L"prg-set:O0012|G0X1;|G1X2;");
  conTestClearLog();
  Click(2043);
  EXPECT_EQ(CoreCalls({L"conSysAnalysis", L"conOnReset"}).size(), 2u);
  PowerOn();
  conSysModeSelect(2);
  conTestClearLog();
  Click(3053);
  auto calls = CoreCalls({L"conSysAnalysis", L"conOnCycStart"});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find(L"O0012"), std::wstring::npos) << calls[0];
  conOnReset();
  conSysModeSelect(1);
  conTestClearLog();
  Click(3053);
  calls = CoreCalls({L"conSysAnalysis"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find(L"O0000"), std::wstring::npos) << calls[0];
}

// AUTO on the position page hands the core the program page's program at once; an alarm the
// core raises shows on the status line with its text and line until RESET clears it. The mode
// bar names the core's mode: none before the first mode key.
TEST_F(CaldexCommands, AutoAnalysesAndTheAlarmShowsUntilReset) {
  Click(3049);  // released first: a pressed emergency stop is shown as an alarm
  PowerOn();
  auto status = [&] { return Describe()[L"statusline"]; };
  EXPECT_EQ(status().substr(0, 1), L"|") << "no alarm: the line is empty";
  const std::wstring quiet = status();
  EXPECT_EQ(Describe()[L"modetexts"], L"就绪|||警报|");
  Click(3036);
  EXPECT_EQ(Describe()[L"modetexts"], L"就绪|连续寸动||警报|");
  host_->Command(L"prg-set:O0100|G21 G99\r\nG01 X20. Z-10. F0.2\r\nM30\r\n|");
  conTestClearLog();
  Click(3032);  // AUTO: the position page hears the mode change
  const auto calls = CoreCalls({L"conSysAnalysis", L"conSysRefreshPrg", L"conSetFeedrate"});
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].find(L"conSysAnalysis(&0, \"O0100\", \"G21 G99"), 0u) << Narrow(calls[0]);
  EXPECT_EQ(calls[1], L"conSysRefreshPrg(&0)");
  const std::wstring shown = L"报警 022 每转进给时没有主轴转速  O0100 第2行";
  testsupport::PumpUntil([&] { return status().find(shown) == 0; });
  const std::wstring alarm = status();
  EXPECT_EQ(alarm.substr(0, shown.size() + 1), shown + L"|") << Narrow(alarm);
  EXPECT_NE(alarm.substr(shown.size()), quiet) << "alarm colours";
  Click(2043);  // RESET
  testsupport::PumpUntil([&] { return status() == quiet; });
  EXPECT_EQ(status(), quiet);
}

// A T word in MDI that no station of the turret has: the status line names the alarm and its
// block until RESET.
TEST_F(CaldexCommands, AToolTheTurretCannotCallShowsItsAlarm) {
  Click(3049);
  PowerOn();
  auto status = [&] { return Describe()[L"statusline"]; };
  const std::wstring quiet = status();
  const int mdi = 1;
  conSysModeSelect(1);
  EXPECT_FALSE(conSysAnalysis(&mdi, L"O0000", L"T9999\r\n"));
  const std::wstring shown = L"报警 032 刀具号非法  O0000 第1行|";
  testsupport::PumpUntil([&] { return status().find(shown) == 0; });
  EXPECT_EQ(status().find(shown), 0u) << Narrow(status());
  Click(2043);  // RESET
  testsupport::PumpUntil([&] { return status() == quiet; });
  EXPECT_EQ(status(), quiet);
}

// Multi-tap on the program page with the test clock; on the position page the second tap
// replaces nothing; SHIFT types the second character once.
TEST_F(CaldexCommands, MultiTapAndShift) {
  PowerOn();
  Click(3031);  // EDIT: the program page
  const struct {
    int clock;
    int key;
    const wchar_t* note;
  } taps[] = {{1000, 2016, L"char X"},  {1500, 2016, L"replace U"}, {1900, 2016, L"replace X"},
              {3000, 2016, L"char X"},  {3100, 2017, L"char Y"},    {3200, 2017, L"replace V"},
              {3300, 2011, L"char O"},  {3400, 2011, L"char O"},    {3500, 2030, L"char #13"}};
  for (const auto& t : taps) {
    host_->Command(L"clock", t.clock);
    // A mouse press on another key ends a running multi-tap, as the panel's filter sees it.
    MSG m = {GetDlgItem(panel_, t.key), WM_LBUTTONDOWN, 0, 0, 0, {0, 0}};
    host_->sysDllPreTranslateMessage(&m);
    Click(t.key);
    const std::wstring prg = Page(L"prg");
    const size_t last = prg.rfind(L'\n', prg.size() - 2);
    EXPECT_EQ(prg.substr(last + 1, prg.size() - last - 2), t.note) << t.clock;
  }
  // SHIFT then '1' types ']'; SHIFT then N types N; both clear the flag.
  for (const auto& k : {std::make_pair(2037, L"char ]"), std::make_pair(2012, L"char N")}) {
    host_->Command(L"clock", 10000 + k.first);
    Click(2051);
    EXPECT_EQ(host_->Command(L"shift"), 1);
    Click(k.first);
    EXPECT_EQ(host_->Command(L"shift"), 0);
    const std::wstring prg = Page(L"prg");
    EXPECT_NE(prg.find(k.second), std::wstring::npos) << k.first;
  }
  // The position page: the input line takes the first character and the point; a second tap
  // leaves it.
  Click(2068);
  host_->Command(L"clock", 20000);
  Click(2016);
  host_->Command(L"clock", 20100);
  Click(2016);
  Click(2042);
  Click(2034);
  EXPECT_EQ(Typed(), L"X.4");
}

// Notices: what reaches the pages and lamps; every text block is given back once.
TEST_F(CaldexCommands, NoticesReachThePagesAndGiveTheirTextsBack) {
  PowerOn();
  const int before = conTestRefusedFrees();
  struct Text {
    UINT message;
    WPARAM w;
    const wchar_t* text;
    const wchar_t* page;
    const wchar_t* note;
  } texts[] = {{1325, 0, L"12.500", L"pos", L"coord 0 0 12.500"},
               {1326, 2, L"-3.000", L"pos", L"coord 1 2 -3.000"},
               {1327, 1, L"0.100", L"pos", L"coord 2 1 0.100"},
               {1329, 0, L"%s%n", L"pos", L"coord 4 0 %s%n"},
               {1328, 0, L"spare", nullptr, nullptr},
               {1330, 0, L"00:01:02", L"prg", L"cycle-time 00:01:02"}};
  for (const Text& t : texts) {
    ASSERT_TRUE(conTestNotify(t.message, t.w, t.text, 1)) << t.message;
    testsupport::PumpMessages();
    if (t.page) {
      EXPECT_NE(Page(t.page).find(t.note), std::wstring::npos) << t.message << Page(t.page);
    }
  }
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
  EXPECT_EQ(conTestRefusedFrees(), before);

  struct Plain {
    UINT message;
    WPARAM w;
    LPARAM l;
    const wchar_t* page;
    const wchar_t* note;
  } plain[] = {{1347, 0xFFFF, 0, L"pos", L"parts -1"},
               {1350, 1500, 0, L"pos", L"feedrate 1.50"},
               {1351, 250, 0, L"prg", L"actual 0.25"},
               {1332, 800, 0x105, L"offset", L"tool 05"},
               {1324, 7, 0, L"prg", L"run-line 7"},
               {1344, 0, 0, L"prg", L"buffer-reset"}};
  for (const Plain& p : plain) {
    SendMessageW(panel_, p.message, p.w, p.l);
    EXPECT_NE(Page(p.page).find(p.note), std::wstring::npos) << p.message << Page(p.page);
  }
  // Work coordinates 54-59 only.
  SendMessageW(panel_, 1340, 0, 53);
  SendMessageW(panel_, 1340, 0, 60);
  EXPECT_EQ(Describe()[L"titlecells"].substr(0, 4), L"G54|");
  SendMessageW(panel_, 1340, 0, 55);
  EXPECT_EQ(Describe()[L"titlecells"].substr(0, 4), L"G55|");
  // Spindle state lamps 9 CW, 10 STOP, 11 CCW; state 3 darkens all three.
  const struct {
    WPARAM s;
    const wchar_t* lamps;
  } spindle[] = {{1, L"100"}, {0, L"010"}, {2, L"001"}, {3, L"000"}};
  for (const auto& s : spindle) {
    SendMessageW(panel_, 1334, s.s, 0);
    EXPECT_EQ(Describe()[L"lamps"].substr(9, 3), s.lamps) << s.s;
  }
  // Coolant lamp by M8 / M9; reference lamp of X.
  SendMessageW(panel_, 1341, 8, 0);
  EXPECT_EQ(Describe()[L"lamps"][19], L'1');
  SendMessageW(panel_, 1341, 9, 0);
  EXPECT_EQ(Describe()[L"lamps"][19], L'0');
  SendMessageW(panel_, 1333, 0, 1);
  EXPECT_EQ(Describe()[L"lamps"][8], L'1');
  EXPECT_EQ(Describe()[L"refs"], L"100");
  // No program: no text handed to the editors; a program reloads them.
  const std::wstring prgBefore = Page(L"prg");
  SendMessageW(panel_, 1338, 0, 0);
  EXPECT_EQ(Page(L"prg").find(L"reload null"), std::wstring::npos);
  EXPECT_EQ(Page(L"prg"), prgBefore);
  // Run state: the mode bar says so once no alarm stands; while one stands (the emergency stop
  // pressed at power on) it keeps saying 未就绪.
  ASSERT_TRUE(conIsEStop());
  SendMessageW(panel_, 1336, 0, 0);
  EXPECT_EQ(Describe()[L"modetexts"].substr(0, 4), L"未就绪|");
  Click(3049);
  testsupport::PumpMessages();
  ASSERT_EQ(conGetAlarmInfo(nullptr, 0), 0);
  EXPECT_EQ(Describe()[L"modetexts"].substr(0, 3), L"就绪|");
  SendMessageW(panel_, 1336, 1, 0);
  EXPECT_EQ(Describe()[L"modetexts"].substr(0, 6), L"加工中...");
  SendMessageW(panel_, 1336, 0, 0);
  EXPECT_EQ(Describe()[L"modetexts"].substr(0, 3), L"暂停|");
}

// The hardware panel's codes from the serial thread act as the keys on the panel's thread; a
// toggle acts once per press (press and release), a hold key on both.
TEST_F(CaldexCommands, HardwareCodesFromAnotherThread) {
  const DWORD uiThread = GetCurrentThreadId();
  auto send = [&](std::vector<std::pair<uint8_t, uint8_t>> codes) {
    std::thread t([&] {
      for (auto c : codes) {
        const uint8_t b0 = 0x86, b2 = 0;
        host_->sysVMC2PC(&b0, &c.first, &b2, &c.second);
      }
    });
    t.join();
    testsupport::PumpMessages();
  };
  conTestClearLog();
  send({{99, 1}, {99, 0}});  // power on
  EXPECT_TRUE(conIsPowerOn());
  send({{71, 1}, {71, 0}, {70, 1}, {70, 0}, {84, 1}, {84, 0}, {124, 1}, {124, 0}, {122, 1}, {122, 0}, {39, 1}, {96, 1}, {200, 1}});
  EXPECT_EQ(CoreCalls({L"conSbk"}).size(), 1u);
  EXPECT_EQ(CoreCalls({L"conSysModeSelect"}).back(), L"conSysModeSelect(6)");
  EXPECT_EQ(CoreCalls({L"conOnTravelAxis", L"conStopTravelAxis"}).size(), 2u);
  EXPECT_EQ(CoreCalls({L"conRapidRateChange"}).size(), 1u);
  EXPECT_NEAR(conGetSpRate(), 0.9, 1e-9);
  // The calls the codes made ran on the panel's thread.
  for (int i = 0, n = conTestLogCount(); i < n; ++i) {
    wchar_t name[64], args[512];
    DWORD thread = 0;
    ASSERT_TRUE(conTestLogEntry(i, name, 64, args, 512, &thread));
    for (const wchar_t* made : {L"conSbk", L"conSysModeSelect", L"conOnTravelAxis", L"conRapidRateChange", L"conSetSpRate"})
      if (wcscmp(name, made) == 0) {
        EXPECT_EQ(thread, uiThread) << name;
      }
  }
  // The same codes as keys: shift, then '1' types ']' into the position page's input line.
  send({{35, 1}, {41, 1}, {24, 1}, {34, 1}, {23, 1}});
  EXPECT_EQ(Describe()[L"page"], L"1");
}

// Knob clicks: the stop under the click sets the rate and the picture; a click between stops
// only refreshes the pages; a click outside the knobs changes nothing.
TEST_F(CaldexCommands, KnobClicksSelectTheirStops) {
  PowerOn();
  auto rectOf = [&](int id) {
    RECT r;
    GetWindowRect(GetDlgItem(panel_, id), &r);
    MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  // A point at angle a (degrees) and radius 20 around the knob's pivot.
  auto at = [&](int id, double dx, double dy, double a) {
    const RECT r = rectOf(id);
    const double cx = (r.left + r.right) / 2.0 - dx, cy = (r.top + r.bottom) / 2.0 + dy;
    const int x = static_cast<int>(std::lround(cx + 20 * std::cos(a * 3.14159265358979 / 180)));
    const int y = static_cast<int>(std::lround(cy - 20 * std::sin(a * 3.14159265358979 / 180)));
    SendMessageW(panel_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(panel_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    testsupport::PumpMessages();
  };
  at(2226, 2, 5.5, 165);  // feed 50 %
  EXPECT_NEAR(conGetFeedRate(), 0.5, 1e-9);
  EXPECT_NE(Page(L"pos").find(L"feed 0.50"), std::wstring::npos);
  at(2226, 2, 5.5, -90);  // the bottom: no stop
  EXPECT_NEAR(conGetFeedRate(), 0.5, 1e-9);
  at(2200, 2, 7.5, 170);  // spindle 60 %
  EXPECT_EQ(conGetSpRate(), static_cast<double>(0.6f));
  at(2225, 3, 9, 45);  // rapid 100 %, increment x1000
  EXPECT_NEAR(conGetRapidRate(), 1.0, 1e-9);
  conTestClearLog();
  at(2225, 3, 9, 135);
  EXPECT_EQ(CoreCalls({L"conSel_X1"}).size(), 1u);
  EXPECT_NEAR(conGetRapidRate(), 0.1, 1e-9);
  // Outside every knob.
  conTestClearLog();
  SendMessageW(panel_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(CoreCalls({L"conSetFeedrate", L"conSetSpRate", L"conSetRapidRate"}).empty());
}

// The PC keyboard (the host offers its messages to the plug-in): letters type, Enter is the
// input key, the main '.' key is the point key.
TEST_F(CaldexCommands, PcKeyboardReachesTheKeys) {
  PowerOn();
  Click(3031);  // EDIT: the program page
  auto key = [&](UINT vk) {
    MSG m = {panel_, WM_KEYDOWN, vk, 0, 0, {0, 0}};
    host_->sysDllPreTranslateMessage(&m);
    testsupport::PumpMessages();
  };
  key('G');
  key(VK_RETURN);
  key(VK_OEM_1);
  const std::wstring prg = Page(L"prg");
  EXPECT_NE(prg.find(L"char G\ninput-key\nchar #13\n"), std::wstring::npos) << prg;
  Click(2068);
  key('X');
  key(VK_OEM_PERIOD);
  key(VK_NUMPAD5);
  EXPECT_EQ(Typed(), L"X.5");
}

// A logged core call; a notice text given back is named without its block's address, which
// differs from run to run.
std::wstring LoggedCall(const wchar_t* name, const wchar_t* args) {
  return std::wstring(name) + L"(" + (wcscmp(name, L"conFree") == 0 ? L"text" : args) + L")";
}

// A hardware code and a click on its key make the same core calls.
TEST_F(CaldexCommands, HardwareCodeActsAsItsKey) {
  PowerOn();
  const struct {
    uint8_t code;
    int key;
  } pairs[] = {{71, 3039}, {76, 3040}, {77, 3020}, {64, 3032}, {70, 3036}};
  for (const auto& p : pairs) {
    // Both from the position page: the page shown decides what a mode change does besides.
    Click(2068);
    conTestClearLog();
    Click(p.key);
    std::vector<std::wstring> byKey;
    for (int i = 0, n = conTestLogCount(); i < n; ++i) {
      wchar_t name[64], args[512];
      DWORD thread = 0;
      if (conTestLogEntry(i, name, 64, args, 512, &thread) && wcsncmp(name, L"conIs", 5) != 0 &&
          wcsncmp(name, L"conGet", 6) != 0 && wcsncmp(name, L"conSysModeCmp", 13) != 0 &&
          wcscmp(name, L"conSysGetLanguageCode") != 0)
        byKey.push_back(LoggedCall(name, args));
    }
    // Undo the key, then the code from the hardware side.
    Click(p.key == 3032 || p.key == 3036 ? 3031 : p.key);
    // EDIT moved to the program page: the code meets the page the key met (queries aside: a
    // page shown again paints).
    host_->Command(L"caldex-page", 1);
    conTestClearLog();
    const uint8_t b0 = 0x86, b2 = 0, press = 1;
    std::thread t([&] { host_->sysVMC2PC(&b0, &p.code, &b2, &press); });
    t.join();
    testsupport::PumpMessages();
    std::vector<std::wstring> byCode;
    for (int i = 0, n = conTestLogCount(); i < n; ++i) {
      wchar_t name[64], args[512];
      DWORD thread = 0;
      if (conTestLogEntry(i, name, 64, args, 512, &thread) && wcsncmp(name, L"conIs", 5) != 0 &&
          wcsncmp(name, L"conGet", 6) != 0 && wcsncmp(name, L"conSysModeCmp", 13) != 0 &&
          wcscmp(name, L"conSysGetLanguageCode") != 0)
        byCode.push_back(LoggedCall(name, args));
    }
    EXPECT_FALSE(byKey.empty()) << int(p.code);
    EXPECT_EQ(byCode, byKey) << int(p.code);
  }
}

}  // namespace

namespace {

class CaldexJogKeys : public caldextest::CaldexBed<::testing::TestWithParam<int>> {
 protected:
  void SetUp() override {
    MakeFolder("caldexjog_");
    ASSERT_NO_FATAL_FAILURE(StartPanel(GetParam()));
  }
};

// The +Y and -Y keys with their lamps: shown on the milling model (whose Y axis they jog, as a
// press of the mouse holds them), hidden on the lathe's, which has no Y axis.
TEST_P(CaldexJogKeys, YKeysShowAndJogOnTheMillOnly) {
  const bool mill = GetParam() == 1;
  PowerOnAndSettle();
  for (int id : {3023, 3029, 4029, 4044}) {
    HWND w = GetDlgItem(panel_, id);
    ASSERT_NE(w, nullptr) << id;
    EXPECT_EQ(IsWindowVisible(w) != FALSE, mill) << id;
  }
  if (!mill) return;
  Click(3036);  // JOG
  const struct {
    int key;
    size_t lamp;
    const wchar_t* call;
  } keys[] = {{3023, 7, L"conOnTravelAxis(1, 0)"}, {3029, 22, L"conOnTravelAxis(1, 1)"}};
  for (const auto& k : keys) {
    conTestClearLog();
    HWND key = GetDlgItem(panel_, k.key);
    MSG down = {key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4), 0, {0, 0}};
    host_->sysDllPreTranslateMessage(&down);
    testsupport::PumpMessages();
    EXPECT_EQ(v70btest::CoreCalls({L"conOnTravelAxis"}), std::vector<std::wstring>{k.call}) << k.key;
    EXPECT_EQ(D()[L"lamps"][k.lamp], L'1') << k.key;
    MSG up = {key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4), 0, {0, 0}};
    host_->sysDllPreTranslateMessage(&up);
    testsupport::PumpMessages();
    EXPECT_EQ(v70btest::CoreCalls({L"conStopTravelAxis"}).size(), 1u) << k.key;
    EXPECT_EQ(D()[L"lamps"][k.lamp], L'0') << k.key;
  }
}
INSTANTIATE_TEST_SUITE_P(Models, CaldexJogKeys, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(i.param ? "C5M" : "C5T"); });

class CaldexHome : public caldextest::CaldexBed<::testing::Test> {
 protected:
  void SetUp() override {
    MakeFolder("caldexhome_");
    ASSERT_NO_FATAL_FAILURE(StartPanel(1));
  }
};

// HOME, then +X, +Y and +Z clicked one after the other on the milling model, each pressed and
// released as a person clicks: every axis returns to its reference point, and each key's lamp
// stays lit for it.
TEST_F(CaldexHome, EveryPlusKeyReturnsItsMillAxisAndKeepsItsLampLit) {
  PowerOnAndSettle();
  if (conIsEStop()) Click(3049);  // released, as a trainee does first
  ASSERT_FALSE(conIsEStop());
  // Away from the reference point: each return takes a while.
  for (int a = 0; a < 3; ++a) conTestSetMachinePos(a, -30.0 - 10.0 * a);
  testsupport::PumpMessages();
  Click(3034);  // HOME
  const struct {
    int key;
    size_t lamp;
  } keys[] = {{3025, 8}, {3023, 7}, {3022, 18}};
  for (const auto& k : keys) {
    HWND key = GetDlgItem(panel_, k.key);
    ASSERT_NE(key, nullptr) << k.key;
    MSG down = {key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4), 0, {0, 0}};
    host_->sysDllPreTranslateMessage(&down);
    testsupport::PumpMessages();
    MSG up = {key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4), 0, {0, 0}};
    host_->sysDllPreTranslateMessage(&up);
    testsupport::PumpMessages();
  }
  auto lit = [&]() {
    const auto d = D();
    const std::wstring lamps = d.at(L"lamps");
    return d.at(L"refs") == L"111" && lamps[8] == L'1' && lamps[7] == L'1' && lamps[18] == L'1';
  };
  EXPECT_TRUE(testsupport::PumpUntil(lit, 60000)) << "refs " << Narrow(D()[L"refs"]) << " lamps "
                                                  << Narrow(D()[L"lamps"]);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(conTestGetMachinePos(a), 0.0) << "axis " << a << " at its reference point";
}

}  // namespace
