// Part programs run through the controller's exports, as the panels drive them: analysis, cycle
// start, single block, feed hold, reset, MDI, subprograms, instant runs, with the messages a real
// panel window receives through its queue.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "CoreTest.h"
#include "controllor_test.h"
#include "msgrecord.h"
#include "testsupport.h"

namespace {

using coretest::g_received;
using coretest::Received;

void WriteFile8(const std::wstring& path, const std::string& bytes) { ASSERT_TRUE(testsupport::WriteAll(path, bytes)); }

// The host callbacks come on the core's thread.
std::atomic<int> g_coolant{-1};
std::mutex g_directionsMx;
std::vector<int> g_directionsSeen;
void CONCALL CoolantCb(int on) { g_coolant = on & 0xFF; }
void CONCALL DirectionCb(const uint8_t* d) {
  std::lock_guard<std::mutex> hold(g_directionsMx);
  g_directionsSeen.push_back(d ? *d : -1);
}
std::vector<int> Directions() {
  std::lock_guard<std::mutex> hold(g_directionsMx);
  return g_directionsSeen;
}
void ClearDirections() {
  std::lock_guard<std::mutex> hold(g_directionsMx);
  g_directionsSeen.clear();
}
// Until the last direction the host was given is `d`.
bool WaitDirection(int d) {
  return testsupport::PumpUntil([d] { return !Directions().empty() && Directions().back() == d; });
}
// Until the coolant callback said `on`.
bool WaitCoolant(int on) {
  return testsupport::PumpUntil([on] { return g_coolant == on; });
}
// Steps of a run the core's thread has made (the redraw callback comes once a step).
std::atomic<int> g_steps{0};
int CONCALL CountStep(double) {
  ++g_steps;
  return 0;
}
bool WaitSteps(int n) {
  const int from = g_steps;
  return testsupport::PumpUntil([from, n] { return g_steps >= from + n; });
}

// G54 puts the work zero at machine X-200 (diameter) Z-300, inside the default lathe travel.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = coretest::CoreFolder("run_");
    WriteFile8(dir_ + L"\\ncdata\\workcoord.ini", "[WORK]\r\nG54=-200,0,-300\r\n");
    WriteFile8(dir_ + L"\\programs\\O0002.cnc", "O0002\r\nG01 W-5. F0.1\r\nM99\r\n");
    ASSERT_TRUE(coretest::StartCore(dir_, 0x1234));
    hwnd_ = coretest::MakeWindow(L"ControllorRunPanel", coretest::PanelProc);
    ASSERT_NE(hwnd_, nullptr);
    g_received.Watch(hwnd_);
    conSetSystemHwnd(hwnd_);
    double one = 1.0;
    conSetFeedrate(&one);
    conSetSpRate(&one);
    conSel_100P();
    if (conIsSbk()) conSbk();
    if (conIsZal()) conZal();
    if (conIsDry()) conDry();
    conOnPowerOnControllor(1);
    conOnReset();
    conInitPos();
    conResetPartCount();
    conTestSetTimeScale(100);
    testsupport::PumpFor(30);
    g_received.clear();
  }
  void TearDown() override {
    conOnReset();
    EXPECT_TRUE(testsupport::PumpUntil([] { return conTestOutstandingBlocks() == 0; }))
        << conTestOutstandingBlocks() << " text blocks never came back";
    conSetCallBackCoolant(nullptr);
    conSetCallBackMSDirection(nullptr);
    conSetSystemHwnd(nullptr);
    DestroyWindow(hwnd_);
    conTestSetTimeScale(1);
    conQuitControllerThreads();
    conUninitializeController();
    conSysUninitializeSysController();
  }
  // The panel's cycle start in AUTO (kind 0) or MDI (kind 1).
  void Start(int kind, const wchar_t* name, const wchar_t* text) {
    conSysModeSelect(kind == 1 ? 1 : 2);
    conSysAnalysis(&kind, name, text);
    conOnCycStart();
  }
  // Pumps until the run ended (or the time is up); true when it ended. What the run posted before
  // its end is in the queue by then.
  bool WaitEnd(DWORD ms = 30000) {
    const bool ended = testsupport::PumpUntil([] { return !conIsAutoRun(); }, ms);
    testsupport::PumpMessages();
    return ended;
  }
  bool WaitFor(UINT msg, WPARAM wp, DWORD ms = 30000) {
    return testsupport::PumpUntil([&] {
      for (auto& r : g_received)
        if (r.msg == msg && r.wp == wp) return true;
      return false;
    }, ms);
  }
  // Until the machine's Z stands below `z` (a run under way has come that far).
  bool WaitZBelow(double z) {
    return testsupport::PumpUntil([z] { return conTestGetMachinePos(2) < z; });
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
  std::vector<WPARAM> Values(UINT m) {
    std::vector<WPARAM> v;
    for (auto& r : g_received)
      if (r.msg == m) v.push_back(r.wp);
    return v;
  }
  std::wstring dir_;
  HWND hwnd_ = nullptr;
};

const wchar_t* kTurning =
    L"O0001\r\n"
    L"N10 G99 T0101\r\n"
    L"N20 M03 S1000\r\n"
    L"N30 G00 X50. Z5.\r\n"
    L"N40 G01 Z-25. F0.2\r\n"
    L"N50 X60.\r\n"
    L"N60 G00 X100. Z50.\r\n"
    L"N70 M05\r\n"
    L"N80 M30\r\n";

TEST_F(Run, AutoProgramRunsToM30WithThePanelMessages) {
  conSetCallBackCoolant(CoolantCb);
  conSetCallBackMSDirection(DirectionCb);
  ClearDirections();
  Start(0, L"O0001", kTurning);
  ASSERT_TRUE(WaitEnd());
  // Run state: on first, off last.
  auto runs = Values(WM_SYS_RUN_STATE);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_NE(runs.front(), 0u);
  EXPECT_EQ(runs.back(), 0u);
  // The blocks' lines in order (the panel hears the latest once a frame: a block shorter than
  // that may be passed over) up to the last, and its N number.
  std::vector<WPARAM> lines = Values(WM_SYS_EXEC_LINE);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()) && std::adjacent_find(lines.begin(), lines.end()) == lines.end())
      << testing::PrintToString(lines);
  EXPECT_GE(lines.front(), 1u);
  EXPECT_EQ(lines.back(), 8u);
  std::vector<WPARAM> blocks = Values(WM_SYS_BLOCK_NUMBER);
  ASSERT_FALSE(blocks.empty());
  EXPECT_TRUE(std::is_sorted(blocks.begin(), blocks.end())) << testing::PrintToString(blocks);
  EXPECT_EQ(blocks.back(), 80u);
  // Final positions: absolute in the work system, machine with the G54 shift, nothing to go.
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"100.000");
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"50.000");
  EXPECT_EQ(Last(WM_SYS_MACH_POS, 0), L"-100.000");
  EXPECT_EQ(Last(WM_SYS_MACH_POS, 2), L"-250.000");
  EXPECT_EQ(Last(WM_SYS_DIST_TO_GO, 2), L"0.000");
  EXPECT_NEAR(conTestGetMachinePos(2), -250.0, 1e-6);
  // Spindle, tool, feed, M codes, part count.
  auto states = Values(WM_SYS_SPINDLE_STATE);
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states.front() & 0xFF, 1u);
  EXPECT_EQ(states.back() & 0xFF, 0u);
  bool sawSpeed = false;
  for (auto& r : Of(WM_SYS_SPINDLE_TOOL))
    if (static_cast<int>(r.wp) == 1000 && (r.lp & 0xFF) == 1) sawSpeed = true;
  EXPECT_TRUE(sawSpeed);
  bool sawFeed = false, sawActual = false;
  for (WPARAM f : Values(WM_SYS_FEED_RATE)) sawFeed = sawFeed || f == 200u;        // 0.2 mm/rev
  for (WPARAM f : Values(WM_SYS_ACTUAL_FEED)) sawActual = sawActual || f == 200000u;  // 200 mm/min
  EXPECT_TRUE(sawFeed);
  EXPECT_TRUE(sawActual);
  // The axes stand after the run: no actual feed; a new feed override leaves it so.
  EXPECT_EQ(Values(WM_SYS_ACTUAL_FEED).back(), 0u);
  const double half = 0.5;
  conSetFeedrate(&half);
  testsupport::PumpFor(20);
  EXPECT_EQ(Values(WM_SYS_ACTUAL_FEED).back(), 0u);
  std::vector<WPARAM> m = Values(WM_SYS_M_CODE);
  std::vector<WPARAM> wantM = {3, 5, 30};
  EXPECT_EQ(m, wantM);
  auto parts = Values(WM_SYS_PART_COUNT);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], 1u);
  EXPECT_EQ(conGetPartCount(), 1);  // the count a panel started now shows
  // Cutting: 30 mm at 200 mm/min plus 5 mm of radius at 200 mm/min = 10.5 s.
  auto cut = Of(WM_SYS_CUT_TIME);
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut.back().text2, L"0H00M10S");
  // Host callbacks: spindle direction clockwise, then stopped (the last may follow the run's end).
  EXPECT_TRUE(WaitDirection(0));
  const std::vector<int> directions = Directions();
  ASSERT_GE(directions.size(), 2u);
  EXPECT_EQ(directions.front(), 1);
  EXPECT_EQ(directions.back(), 0);
  EXPECT_FALSE(conIsAutoRun());
  std::wstring report = conGetTimeReport();
  EXPECT_NE(report.find(L"O0001"), std::wstring::npos) << std::string(report.begin(), report.end());
}

// Lone CRs end lines for the interpreter: the line the panel highlights (the executing line's
// index) must be that block's line in the text the core gives the panel.
TEST_F(Run, ExecutingLineIndexesTheTextThePanelShows) {
  Start(0, L"O0001",
        L"O0001\rN10 G99 T0101\rN20 M03 S1000\r\nN30 G00 X50. Z5.\rN40 G01 Z-25. F0.2\n"
        L"N50 X60.\r\rN60 M05\rN70 M30\r");
  ASSERT_TRUE(WaitEnd());
  int flag = 0;
  conSysRefreshPrg(&flag);
  testsupport::PumpUntil([&] { return !Of(WM_SYS_PROGRAM_TEXT).empty(); });
  auto texts = Of(WM_SYS_PROGRAM_TEXT);
  ASSERT_FALSE(texts.empty());
  const ConProgramText& text = *reinterpret_cast<const ConProgramText*>(texts.back().wp);
  ASSERT_EQ(text.size(), 9u);
  std::vector<std::wstring> highlighted;
  for (WPARAM l : Values(WM_SYS_EXEC_LINE)) {
    ASSERT_LT(l, text.size());
    highlighted.push_back(text[l].substr(0, 3));
  }
  // Each a block's line, in order (a block shorter than a frame may be passed over), to the last.
  const std::vector<std::wstring> blocks = {L"N10", L"N20", L"N30", L"N40", L"N50", L"N60", L"N70"};
  auto at = blocks.begin();
  for (const std::wstring& h : highlighted) {
    at = std::find(at, blocks.end(), h);
    ASSERT_NE(at, blocks.end()) << testing::PrintToString(highlighted);
  }
  ASSERT_FALSE(highlighted.empty());
  EXPECT_EQ(highlighted.back(), L"N70");
  EXPECT_EQ(Values(WM_SYS_BLOCK_NUMBER).back(), 70u);
}

TEST_F(Run, FeedOverrideStretchesTheCuttingTime) {
  const struct { double rate; const wchar_t* cutting; } cases[] = {{1.0, L"0H00M10S"}, {0.5, L"0H00M21S"}, {2.0, L"0H00M05S"}};
  for (auto& k : cases) {
    conOnReset();
    conInitPos();
    double rate = k.rate;
    conSetFeedrate(&rate);
    testsupport::PumpFor(10);
    g_received.clear();
    Start(0, L"O0001", kTurning);
    ASSERT_TRUE(WaitEnd()) << k.rate;
    auto cut = Of(WM_SYS_CUT_TIME);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back().text2, k.cutting) << k.rate;
  }
}

TEST_F(Run, RealTimeRunTakesItsMachineTime) {
  conTestSetTimeScale(10);
  DWORD t0 = GetTickCount();
  Start(1, L"O0000", L"G98 G01 U-20. F600.\r\n");  // 10 mm of radius at 600 mm/min: 1 s
  ASSERT_TRUE(WaitEnd());
  DWORD took = GetTickCount() - t0;
  EXPECT_GE(took, 80u);
  EXPECT_LT(took, 1000u);
  // Positions came as the move went, not only at its end.
  EXPECT_GE(Of(WM_SYS_ABS_POS).size() / 2, 3u);
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"180.000");
}

// A host whose frames are slow (drawn in its redraw callback, or holding the core's lock while
// they draw) must not slow the machine: the run still takes its machine time on the wall clock.
int CONCALL SlowRedraw(double) {
  Sleep(300);
  return 1;
}

TEST_F(Run, SlowFramesLeaveTheMachineItsPace) {
  conTestSetTimeScale(1);
  conSetCallBackRedraw(SlowRedraw);
  const DWORD t0 = GetTickCount();
  Start(1, L"O0000", L"G98 G01 U-40. F600.\r\n");  // 20 mm of radius at 600 mm/min: 2 s
  const bool ended = WaitEnd(20000);
  const DWORD took = GetTickCount() - t0;
  conSetCallBackRedraw(nullptr);
  ASSERT_TRUE(ended);
  EXPECT_GE(took, 1950u);
  EXPECT_LT(took, 2000u + 2000u / 20 + 700u) << "a slow frame held the machine's clock back";
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"160.000");
}

TEST_F(Run, MdiRunsUnderO0000) {
  Start(1, L"O0000", L"G00 X80. Z10.\r\nM03 S500\r\n");
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"80.000");
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"10.000");
  EXPECT_TRUE(conIsMSRotating());
  auto runs = Values(WM_SYS_RUN_STATE);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(Of(WM_SYS_PART_COUNT).size(), 0u);  // no M30 in MDI text: no part
  // RESET stops the spindle the MDI started.
  conOnReset();
  testsupport::PumpFor(20);
  EXPECT_FALSE(conIsMSRotating());
}

// A program that runs off its last line says at its end that it has no end code; MDI text
// needs none.
TEST_F(Run, ProgramWithoutEndCodeRaisesItsAlarmAtTheEnd) {
  Start(0, L"O0005", L"G98 G01 W-5. F600.\r\n(NO END CODE)\r\n");
  ASSERT_TRUE(WaitEnd());
  auto alarms = Values(WM_SYS_ALARM);
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_EQ(alarms[0], WPARAM(0x10000 | 79));
  wchar_t info[256];
  ASSERT_GT(conGetAlarmInfo(info, 256), 0);
  EXPECT_EQ(std::wstring(info), L"ALARM 079: NO PROGRAM END (O0005 LINE 2)");
  EXPECT_FALSE(Of(WM_SYS_EXEC_LINE).empty());   // it did run
  conOnReset();
  testsupport::PumpFor(20);
  g_received.clear();
  Start(1, L"O0000", L"G98 G01 W-5. F600.\r\n");
  ASSERT_TRUE(WaitEnd());
  EXPECT_TRUE(Of(WM_SYS_ALARM).empty());
}

TEST_F(Run, AnalysisErrorRaisesTheAlarmAndRefusesToStart) {
  const wchar_t* bad[] = {L"G00 X10.\r\nG1000 Z5.\r\nM30\r\n", L"G01 X10 F0\r\nM30\r\n", L"M98 P0099\r\nM30\r\n",
                          L"G00 X10. (open comment\r\nM30\r\n", L"G02 X10. Z-5. R1.\r\nM30\r\n",
                          L"", L"%\r\n(NOTHING BUT A REMARK)\r\n%\r\n"};
  for (const wchar_t* text : bad) {
    g_received.clear();
    int kind = 0;
    conSysModeSelect(2);
    EXPECT_FALSE(conSysAnalysis(&kind, L"O0003", text));
    testsupport::PumpFor(20);
    auto alarms = Values(WM_SYS_ALARM);
    ASSERT_EQ(alarms.size(), 1u) << std::string(text, text + wcslen(text));
    EXPECT_NE(alarms[0] >> 16, 0u);
    EXPECT_NE(alarms[0] & 0xFFFF, 0u);
    wchar_t info[256];
    int len = conGetAlarmInfo(info, 256);
    EXPECT_GT(len, 0);
    EXPECT_NE(std::wstring(info).find(L"O0003"), std::wstring::npos);
    conOnCycStart();
    testsupport::PumpFor(50);  // refused: nothing starts meanwhile
    EXPECT_FALSE(conIsAutoRun());
    EXPECT_TRUE(Of(WM_SYS_RUN_STATE).empty());
    // RESET clears it.
    conOnReset();
    testsupport::PumpFor(20);
    auto after = Values(WM_SYS_ALARM);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1] >> 16, 0u);
    EXPECT_EQ(conGetAlarmInfo(info, 256), 0);
  }
  // Broken texts never crash the analysis.
  std::wstring junk;
  for (int i = 0; i < 3000; ++i) junk += static_cast<wchar_t>(L" GXZUWMS%O()/;.-0123456789\r\n"[(i * 7919) % 28]);
  int kind = 0;
  conSysAnalysis(&kind, L"O0004", junk.c_str());
  conOnReset();
}

// A T word whose tool no station of the turret has stops the program at its block with the alarm
// that names it, in AUTO and in MDI: nothing of the program runs, the tool shown stays, RESET
// clears it; the turret's last station is called as before.
TEST_F(Run, ATWordTheTurretCannotCallStopsAtItsBlock) {
  const int stations = conGetTurretStationCount();
  ASSERT_GT(stations, 0);
  ASSERT_LT(stations, 99);
  const struct {
    int kind;  // 0 AUTO, 1 MDI
    const wchar_t* name;
    const wchar_t* text;
    const wchar_t* alarm;
  } cases[] = {
      {0, L"O0006", L"G00 X80. Z10.\r\nT9999\r\nG00 X20.\r\nM30\r\n", L"ALARM 032: ILLEGAL TOOL NUMBER (O0006 LINE 2)"},
      {1, L"O0000", L"T9999\r\n", L"ALARM 032: ILLEGAL TOOL NUMBER (O0000 LINE 1)"},
      {1, L"O0000", L"G00 X80.\r\nT9901\r\n", L"ALARM 032: ILLEGAL TOOL NUMBER (O0000 LINE 2)"},
  };
  const double x = conTestGetMachinePos(0), z = conTestGetMachinePos(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
    g_received.clear();
    Start(c.kind, c.name, c.text);
    testsupport::PumpFor(50);
    EXPECT_FALSE(conIsAutoRun());
    EXPECT_EQ(Values(WM_SYS_ALARM), std::vector<WPARAM>{WPARAM(0x10000 | 32)});
    wchar_t info[256] = L"";
    conGetAlarmInfo(info, 256);
    EXPECT_STREQ(info, c.alarm);
    EXPECT_TRUE(Of(WM_SYS_RUN_STATE).empty());
    EXPECT_TRUE(Of(WM_SYS_SPINDLE_TOOL).empty()) << "the turret turned";
    EXPECT_EQ(conTestGetMachinePos(0), x);
    EXPECT_EQ(conTestGetMachinePos(2), z);
    conOnReset();
    testsupport::PumpFor(20);
    EXPECT_EQ(conGetAlarmInfo(info, 256), 0);
  }
  wchar_t last[32];
  swprintf(last, 32, L"T%02d%02d\r\nM30\r\n", stations, stations);
  g_received.clear();
  Start(0, L"O0007", last);
  ASSERT_TRUE(WaitEnd());
  EXPECT_TRUE(Values(WM_SYS_ALARM).empty());
  auto shown = Of(WM_SYS_SPINDLE_TOOL);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().lp & 0xFF, stations);
}

TEST_F(Run, SingleBlockStopsAfterEachBlock) {
  conSbk();
  Start(0, L"O0001", L"G98 G00 X50. Z5.\r\nG00 X60.\r\nG00 Z10.\r\nM30\r\n");
  ASSERT_TRUE(WaitFor(WM_SYS_RUN_STATE, 0));
  testsupport::PumpFor(50);  // stopped after the block: no other follows meanwhile
  EXPECT_TRUE(conIsAutoRun());  // the run is under way: cycle start resumes it
  EXPECT_EQ(Values(WM_SYS_EXEC_LINE), std::vector<WPARAM>{0});
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"50.000");
  g_received.clear();
  conOnCycStart();
  ASSERT_TRUE(WaitFor(WM_SYS_RUN_STATE, 0));
  testsupport::PumpFor(50);  // as above
  EXPECT_EQ(Values(WM_SYS_EXEC_LINE), std::vector<WPARAM>{1});
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"60.000");
  conSbk();
  conOnCycStart();
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"10.000");
  EXPECT_EQ(Values(WM_SYS_PART_COUNT).size(), 1u);
}

TEST_F(Run, FeedHoldStopsAndResumesResetRewinds) {
  conTestSetTimeScale(1);  // held long before its end, however late this thread runs
  const wchar_t* text = L"G98 G01 W-100. F600.\r\nM30\r\n";  // 10 s of machine time
  Start(0, L"O0001", text);
  ASSERT_TRUE(WaitZBelow(-1.0)) << conTestGetMachinePos(2);
  ASSERT_TRUE(conIsAutoRun());
  conOnFeedHold();
  testsupport::PumpMessages();
  EXPECT_TRUE(conIsFeedHold());
  double held = conTestGetMachinePos(2);
  EXPECT_LT(held, -1.0);
  EXPECT_GT(held, -99.0);
  testsupport::PumpFor(150);  // held, it stays
  EXPECT_EQ(conTestGetMachinePos(2), held);
  EXPECT_EQ(Values(WM_SYS_RUN_STATE).back(), 0u);
  // Resume.
  conOnCycStart();
  EXPECT_TRUE(WaitZBelow(held)) << "the run did not go on from " << held;
  EXPECT_FALSE(conIsFeedHold());
  double moving = conTestGetMachinePos(2);
  EXPECT_LT(moving, held);
  // Reset: motion stops, the run is over, the next cycle start begins at the top again.
  conOnReset();
  testsupport::PumpMessages();
  EXPECT_FALSE(conIsAutoRun());
  double stopped = conTestGetMachinePos(2);
  testsupport::PumpFor(100);  // stopped, it stays
  EXPECT_EQ(conTestGetMachinePos(2), stopped);
  g_received.clear();
  conTestSetTimeScale(1000);
  Start(0, L"O0001", text);
  ASSERT_TRUE(WaitEnd());
  ASSERT_FALSE(Values(WM_SYS_EXEC_LINE).empty());
  EXPECT_EQ(Values(WM_SYS_EXEC_LINE).back(), 1u);
  EXPECT_NEAR(conTestGetMachinePos(2), stopped - 100.0, 1e-6);  // the whole move again: from the top
}

// A held move resumed goes on at its feed: the panel hears it again (the hold reported it
// standing), not only at the next block. The modal codes follow each block, RESET and each new
// run (which has run no M code yet).
TEST_F(Run, AResumedMoveReportsItsFeedAndTheModalCodesFollowTheRun) {
  conTestSetTimeScale(5);
  auto lastText = [this](UINT m) { return Of(m).empty() ? std::wstring(L"<none>") : Of(m).back().text; };
  auto lastValue = [this](UINT m) { return Values(m).empty() ? WPARAM(12345) : Values(m).back(); };
  auto waitText = [&](UINT m, const std::wstring& text) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 20000; testsupport::PumpFor(10))
      if (lastText(m) == text) return true;
    return false;
  };
  // The core's messages come in no fixed order: each value is waited for.
  auto waitValue = [&](UINT m, WPARAM value) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 20000; testsupport::PumpFor(10))
      if (lastValue(m) == value) return true;
    return false;
  };
  Start(1, L"O0000", L"G98 G01 W-100. F600.");  // 10 s of machine time
  ASSERT_TRUE(WaitFor(WM_SYS_RUN_STATE, 1));
  ASSERT_TRUE(waitText(WM_SYS_MODAL_CODES, L"G01 G18 G21 G40 G54 G97 G98 F600"));
  EXPECT_TRUE(waitValue(WM_SYS_ACTUAL_FEED, 600000u)) << lastValue(WM_SYS_ACTUAL_FEED);
  conOnFeedHold();
  ASSERT_TRUE(WaitFor(WM_SYS_RUN_STATE, 0));
  EXPECT_TRUE(waitValue(WM_SYS_ACTUAL_FEED, 0u)) << "held axes stand: " << lastValue(WM_SYS_ACTUAL_FEED);
  EXPECT_EQ(lastValue(WM_SYS_FEED_RATE), 600000u) << "the programmed feed stays";
  g_received.clear();
  conOnCycStart();
  const double held = conTestGetMachinePos(2);
  for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 20000 && conTestGetMachinePos(2) == held;)
    testsupport::PumpFor(10);
  ASSERT_LT(conTestGetMachinePos(2), held) << "the run did not go on";
  EXPECT_TRUE(waitValue(WM_SYS_ACTUAL_FEED, 600000u)) << "the resumed move told its feed: " << lastValue(WM_SYS_ACTUAL_FEED);
  EXPECT_TRUE(waitValue(WM_SYS_FEED_RATE, 600000u)) << lastValue(WM_SYS_FEED_RATE);
  // RESET: the power-on modal state (the tool, S and the work system stay).
  conOnReset();
  ASSERT_TRUE(waitText(WM_SYS_MODAL_CODES, L"G00 G18 G21 G40 G54 G97 G99 F0"));
  // MDI blocks that only set modal codes: they are in force after them.
  conTestSetTimeScale(1000);
  Start(1, L"O0000", L"M03 S500\nG01 F300");
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(lastText(WM_SYS_MODAL_CODES), L"G01 G18 G21 G40 G54 G97 G99 F300 M03");
  // The next run starts without the M codes of the last one, then shows its own.
  g_received.clear();
  Start(1, L"O0000", L"G00 W1.");
  ASSERT_TRUE(WaitEnd());
  ASSERT_FALSE(Of(WM_SYS_MODAL_CODES).empty());
  EXPECT_EQ(Of(WM_SYS_MODAL_CODES).front().text, L"G01 G18 G21 G40 G54 G97 G99 F300");
  EXPECT_EQ(lastText(WM_SYS_MODAL_CODES), L"G00 G18 G21 G40 G54 G97 G99 F300");
}

// The panels' modal block shows the move that runs: G01 at the contour's F0.1 while G70 finishes
// (not the G00 and F0.25 of the blocks), then, at M30, the spindle and the coolant stop and the
// panels hear it: the spindle's state and speed, the coolant lamp's M09, then the M30.
TEST_F(Run, ACycleShowsItsMovesCodesAndTheProgramEndStopsSpindleAndCoolant) {
  conSetCallBackCoolant(CoolantCb);
  conSetCallBackMSDirection(DirectionCb);
  g_coolant = -1;
  conTestSetTimeScale(10);
  Start(0, L"O0001",
        L"O0001\r\nG99 T0101 S1000 M03\r\nM08\r\nG00 X44. Z2.\r\nG71 U2. R0.5\r\nG71 P10 Q20 U0.4 W0.1 F0.25\r\n"
        L"N10 G00 X40.\r\nG01 Z-10. F0.1\r\nN20 X44.\r\nG70 P10 Q20\r\nG00 X100. Z50.\r\nM30\r\n");
  auto shown = [this](const wchar_t* text) {
    return testsupport::PumpUntil([this, text] {
      for (const Received& r : Of(WM_SYS_MODAL_CODES))
        if (r.text == text) return true;
      return false;
    });
  };
  EXPECT_TRUE(shown(L"G01 G18 G21 G40 G54 G97 G99 F0.25 M08")) << "G71 roughs at its F";
  EXPECT_TRUE(shown(L"G01 G18 G21 G40 G54 G97 G99 F0.1 M08")) << "G70 finishes at the contour's F";
  ASSERT_TRUE(WaitEnd());
  // After the cycle the blocks' own modal state again.
  EXPECT_EQ(Of(WM_SYS_MODAL_CODES).back().text.rfind(L"G00 G18 G21 G40 G54 G97 G99 F0.25", 0), 0u)
      << testing::PrintToString(Of(WM_SYS_MODAL_CODES).back().text);
  EXPECT_EQ(Values(WM_SYS_M_CODE), (std::vector<WPARAM>{3, 8, 9, 30}));
  ASSERT_FALSE(Values(WM_SYS_SPINDLE_STATE).empty());
  EXPECT_EQ(Values(WM_SYS_SPINDLE_STATE).back() & 0xFF, 0u);
  ASSERT_FALSE(Of(WM_SYS_SPINDLE_TOOL).empty());
  EXPECT_EQ(static_cast<int>(Of(WM_SYS_SPINDLE_TOOL).back().wp), 0) << "the speed shown";
  EXPECT_TRUE(WaitCoolant(0)) << g_coolant;
  EXPECT_TRUE(WaitDirection(CON_SPINDLE_STOP));
  EXPECT_FALSE(conIsWater());
}

TEST_F(Run, SubprogramFromTheStoreAndToolOffsets) {
  int number = 1, axisX = 0, axisZ = 1;
  double dx = 4.0, dz = -2.0;
  ASSERT_TRUE(conSysSetOffsetValue(&number, &axisX, &dx));
  ASSERT_TRUE(conSysSetOffsetValue(&number, &axisZ, &dz));
  conSysReadPrgNameFile();
  Start(0, L"O0001", L"G99 M03 S1000\r\nT0101\r\nG00 X50. Z0.\r\nM98 P0002\r\nM98 P0002\r\nG00 X70.\r\nM30\r\n");
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"-10.000");  // two calls of W-5.
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"70.000");
  // The tool offset moves the machine, not the programmed point.
  EXPECT_NEAR(conTestGetMachinePos(0), 70.0 - 200.0 + 4.0, 1e-6);
  EXPECT_NEAR(conTestGetMachinePos(2), -10.0 - 300.0 - 2.0, 1e-6);
  // Lines of the subprogram are not lines of the main program's text.
  for (WPARAM l : Values(WM_SYS_EXEC_LINE)) EXPECT_LT(l, 7u);
}

TEST_F(Run, MachineLockAdvancesTheDisplayOnly) {
  conZal();
  Start(1, L"O0000", L"G00 X20. Z20.\r\n");
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"20.000");
  EXPECT_EQ(Last(WM_SYS_MACH_POS, 0), L"0.000");
  EXPECT_EQ(conTestGetMachinePos(0), 0.0);
  conZal();
}

TEST_F(Run, CoolantCallbackFollowsM08M09) {
  conSetCallBackCoolant(CoolantCb);
  g_coolant = -1;
  Start(1, L"O0000", L"M08\r\n");
  ASSERT_TRUE(WaitEnd());
  EXPECT_TRUE(WaitCoolant(1)) << g_coolant;
  EXPECT_TRUE(conIsWater());
  Start(1, L"O0000", L"M09\r\n");
  ASSERT_TRUE(WaitEnd());
  EXPECT_TRUE(WaitCoolant(0)) << g_coolant;
  std::vector<WPARAM> m = Values(WM_SYS_M_CODE);
  std::vector<WPARAM> want = {8, 9};
  EXPECT_EQ(m, want);
  // RESET turns the coolant off and its lamp with it.
  Start(1, L"O0000", L"M08\r\n");
  ASSERT_TRUE(WaitEnd());
  ASSERT_TRUE(WaitCoolant(1)) << g_coolant;
  g_received.clear();
  conOnReset();
  EXPECT_TRUE(WaitCoolant(0)) << g_coolant;
  testsupport::PumpMessages();
  EXPECT_FALSE(conIsWater());
  EXPECT_EQ(Values(WM_SYS_M_CODE), std::vector<WPARAM>{9});
}

// M03 lights the "CW" lamp and M04 the "CCW" one, through the byte the host's callback gets;
// the panel's spindle state says the same.
TEST_F(Run, SpindleDirectionLightsItsOwnLamp) {
  conSetCallBackMSDirection(DirectionCb);
  const struct {
    const wchar_t* program;
    uint8_t direction;
    bool cw, ccw;
  } cases[] = {{L"M03 S500\r\n", CON_SPINDLE_CW, true, false},
               {L"M05\r\n", CON_SPINDLE_STOP, false, false},
               {L"M04 S500\r\n", CON_SPINDLE_CCW, false, true},
               {L"M03\r\n", CON_SPINDLE_CW, true, false}};
  for (const auto& k : cases) {
    ClearDirections();
    g_received.clear();
    Start(1, L"O0000", k.program);
    ASSERT_TRUE(WaitEnd());
    EXPECT_TRUE(WaitDirection(k.direction)) << k.direction;
    const std::vector<int> directions = Directions();
    ASSERT_FALSE(directions.empty()) << k.direction;
    EXPECT_EQ(directions.back(), k.direction);
    ASSERT_FALSE(Values(WM_SYS_SPINDLE_STATE).empty());
    EXPECT_EQ(Values(WM_SYS_SPINDLE_STATE).back() & 0xFF, k.direction);
    ConSpindleLamps lamps;
    ASSERT_TRUE(ConSpindleLampsFor(static_cast<uint8_t>(directions.back()), lamps));
    EXPECT_EQ(lamps.cw, k.cw) << k.direction;
    EXPECT_EQ(lamps.ccw, k.ccw) << k.direction;
  }
  conOnReset();
  testsupport::PumpMessages();
  // The operator's keys report the same numbers.
  ClearDirections();
  conOnRotateMainSpindle(CON_SPINDLE_CCW);
  conOnRotateMainSpindle(CON_SPINDLE_CW);
  WaitDirection(CON_SPINDLE_CW);
  EXPECT_EQ(Directions(), (std::vector<int>{CON_SPINDLE_CCW, CON_SPINDLE_CW}));
  ConSpindleLamps kept{true, false};
  EXPECT_FALSE(ConSpindleLampsFor(7, kept));
  EXPECT_TRUE(kept.cw);
}

TEST_F(Run, OverTravelStopsAtTheLimit) {
  Start(1, L"O0000", L"G98 G01 Z400. F3000.\r\n");  // machine Z would pass 0
  ASSERT_TRUE(WaitEnd());
  EXPECT_LE(conTestGetMachinePos(2), 0.0);
  auto alarms = Values(WM_SYS_ALARM);
  ASSERT_FALSE(alarms.empty());
  EXPECT_NE(alarms[0] >> 16, 0u);
  EXPECT_TRUE(conIsOverTravel());
  wchar_t info[128];
  EXPECT_GT(conGetAlarmInfo(info, 128), 0);
  conOnReset();
  EXPECT_FALSE(conIsOverTravel());
}

// Manual moves stop at the end of the travel with the over-travel alarm of that axis and side,
// as a run past it raises it: posted once, kept while the axis moves back, cleared by RESET.
TEST_F(Run, AManualMovePastTheTravelRaisesTheOverTravelAlarmUntilReset) {
  const struct Case {
    int mode;   // 6 JOG, 4 STEP, 7 MPG (handwheel)
    int axis;
    int direction;  // 0 plus, 1 minus
    double from, limit;
    WPARAM code;
    const wchar_t* text;
  } cases[] = {
      {6, 0, 0, -0.5, 0, 500, L"ALARM 500: OVER TRAVEL +X"},
      {6, 2, 0, -0.5, 0, 504, L"ALARM 504: OVER TRAVEL +Z"},
      {6, 2, 1, -599.5, -600, 505, L"ALARM 505: OVER TRAVEL -Z"},
      {4, 0, 1, -299.95, -300, 501, L"ALARM 501: OVER TRAVEL -X"},
      {7, 0, 0, -0.05, 0, 500, L"ALARM 500: OVER TRAVEL +X"},
  };
  conTestSetTimeScale(1);  // a jog at its real feed
  conSetRapid(0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    conOnReset();
    conTestSetMachinePos(k.axis, k.from);
    conSysModeSelect(k.mode);
    conSel_X1000();
    testsupport::PumpFor(20);
    g_received.clear();
    auto move = [&](int direction) {
      const double from = conTestGetMachinePos(k.axis);
      if (k.mode == 7) {
        conOnSelAxis(0.7853982f);  // X
        conOnJogAxisByHnd(0.06283186f * (direction ? -1 : 1));
      } else {
        conOnTravelAxis(k.axis, direction);
      }
      if (k.mode == 6) {
        // A jog toward the end of the travel stops there by itself; one back goes until let go.
        const bool out = direction == k.direction;
        EXPECT_TRUE(testsupport::PumpUntil(
            [&] { return out ? !conTestManualMotion() : conTestGetMachinePos(k.axis) != from; }))
            << (out ? "the jog still goes at " : "the jog never left ") << conTestGetMachinePos(k.axis);
      }
      conStopTravelAxis(1);
      testsupport::PumpMessages();
    };
    move(k.direction);
    move(k.direction);  // pressed again at the end of the travel
    EXPECT_EQ(conTestGetMachinePos(k.axis), k.limit) << "stops at the end of the travel";
    EXPECT_EQ(Values(WM_SYS_ALARM), (std::vector<WPARAM>{k.code | 0x10000})) << "raised once";
    wchar_t info[128] = {};
    conGetAlarmInfo(info, 128);
    EXPECT_STREQ(info, k.text);
    EXPECT_TRUE(conIsOverTravel());
    // Back into the travel: the alarm stays until RESET.
    move(1 - k.direction);
    EXPECT_NE(conTestGetMachinePos(k.axis), k.limit) << "the axis moves back";
    conGetAlarmInfo(info, 128);
    EXPECT_STREQ(info, k.text);
    conOnReset();
    testsupport::PumpFor(30);
    EXPECT_EQ(Values(WM_SYS_ALARM), (std::vector<WPARAM>{k.code | 0x10000, k.code})) << "RESET clears it";
    EXPECT_EQ(conGetAlarmInfo(info, 128), 0);
    EXPECT_FALSE(conIsOverTravel());
  }
}

TEST_F(Run, InstantAnalysisRunsWithoutMovingTheMachine) {
  std::wstring path = dir_ + L"\\part.cnc";
  WriteFile8(path, "O0005\r\nG99 M03 S800 T0101\r\nG00 X40. Z2.\r\nG01 Z-30. F0.25\r\nG00 X100. Z50.\r\nM30\r\n");
  EXPECT_EQ(conSysInstantTracedCncCode((dir_ + L"\\missing.cnc").c_str(), L"missing.cnc"), 0);
  ASSERT_EQ(conSysInstantTracedCncCode(path.c_str(), L"part.cnc"), 1);
  conSetInstantTraceCncCode(1);
  double before = conTestGetMachinePos(2);
  g_received.clear();
  ASSERT_TRUE(conSysInstantAnalysis(hwnd_));
  EXPECT_TRUE(conIsInstantMode());
  MSG msg;
  bool progress = false;
  while (PeekMessageW(&msg, hwnd_, 2034, 2034, PM_REMOVE)) progress = true;
  EXPECT_TRUE(progress);
  testsupport::PumpFor(20);
  EXPECT_TRUE(Of(WM_SYS_RUN_STATE).empty());  // an instant run is not a machine run
  EXPECT_EQ(conTestGetMachinePos(2), before);
  std::wstring report = conGetTimeReport();
  EXPECT_NE(report.find(L"part"), std::wstring::npos) << std::string(report.begin(), report.end());
  conOnReset();
  EXPECT_FALSE(conIsInstantMode());
}

TEST_F(Run, OperatorSwitchesChangeTheRun) {
  const wchar_t* text = L"G98 G00 X50. Z0.\r\n/G00 X90.\r\nM01\r\nG01 W-10. F100.\r\nM30\r\n";
  struct Case {
    bool skip, m01, dry;
    const wchar_t* endX;
    bool stopsAtM01;
    const wchar_t* cutting;  // 10 mm at 100 mm/min, or at the jog feed in a dry run
  } cases[] = {
      {false, false, false, L"90.000", false, L"0H00M06S"},
      {true, false, false, L"50.000", false, L"0H00M06S"},
      {false, true, false, L"90.000", true, L"0H00M06S"},
      {false, false, true, L"90.000", false, L"0H00M00S"},
  };
  for (const Case& k : cases) {
    conOnReset();
    conInitPos();
    if (conIsSkip() != k.skip) conSkip();
    if (conIsM01() != k.m01) conM01Stop();
    if (conIsDry() != k.dry) conDry();
    testsupport::PumpFor(10);
    g_received.clear();
    Start(0, L"O0001", text);
    if (k.stopsAtM01) {
      ASSERT_TRUE(WaitFor(WM_SYS_RUN_STATE, 0));
      testsupport::PumpFor(50);  // stopped at M01: nothing follows meanwhile
      EXPECT_TRUE(conIsAutoRun());
      EXPECT_EQ(Values(WM_SYS_PART_COUNT).size(), 0u);
      conOnCycStart();
    }
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), k.endX) << k.skip << k.m01 << k.dry;
    EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"-10.000");
    EXPECT_EQ(Values(WM_SYS_PART_COUNT).size(), 1u);
    auto cut = Of(WM_SYS_CUT_TIME);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back().text2, k.cutting) << k.skip << k.m01 << k.dry;
  }
  if (conIsSkip()) conSkip();
  if (conIsM01()) conM01Stop();
  if (conIsDry()) conDry();
}

TEST_F(Run, OverridesAreReadWhileTheProgramRuns) {
  conSetCallBackRedraw(CountStep);
  conTestSetTimeScale(1);  // 10 s of machine time: the overrides come long before its end
  Start(0, L"O0001", L"G97 M03 S1000\r\nG98 G01 W-100. F600.\r\nM30\r\n");
  ASSERT_TRUE(WaitZBelow(-1.0)) << conTestGetMachinePos(2);
  double zero = 0.0, half = 0.5, one = 1.0;
  conSetFeedrate(&zero);
  // The run reads its overrides as it steps: a few steps on, the axis stands.
  ASSERT_TRUE(WaitSteps(3));
  double stopped = conTestGetMachinePos(2);
  ASSERT_TRUE(WaitSteps(5));
  EXPECT_EQ(conTestGetMachinePos(2), stopped);
  EXPECT_TRUE(conIsAutoRun());
  conSetFeedrate(&one);
  EXPECT_TRUE(WaitZBelow(stopped)) << "still at " << stopped;
  g_received.clear();
  conSetSpRate(&half);
  auto sawHalf = [&] {
    for (auto& r : Of(WM_SYS_SPINDLE_TOOL))
      if (static_cast<int>(r.wp) == 500) return true;
    return false;
  };
  EXPECT_TRUE(testsupport::PumpUntil(sawHalf)) << "the spindle never showed its half speed";
  conSetSpRate(&one);
  conTestSetTimeScale(1000);
  ASSERT_TRUE(WaitEnd());
  conSetCallBackRedraw(nullptr);
}

// Where Z stood after each step of a run, with the machine time until then: read on the core's
// thread between its steps, so each pair belongs together.
struct ZSample {
  double seconds = 0, z = 0;
  int step = 0;
};
std::mutex g_zMx;
ZSample g_zLast;
int CONCALL SampleZ(double seconds) {
  const double z = conTestGetMachinePos(2);
  std::lock_guard<std::mutex> hold(g_zMx);
  g_zLast.seconds += seconds;
  g_zLast.z = z;
  ++g_zLast.step;
  return 0;
}
ZSample LastZ() {
  std::lock_guard<std::mutex> hold(g_zMx);
  return g_zLast;
}

// The actual feed told to the panel is the rate the axes go on at, in mm/min, whenever an
// override turns in the middle of a block: under G99 the feed per revolution times the spindle's
// speed, with both overrides in it.
TEST_F(Run, TheActualFeedIsTheRateTheAxesMoveAtWhenAnOverrideTurnsMidBlock) {
  conSetCallBackRedraw(SampleZ);
  conTestSetTimeScale(5);
  // 0.1 mm/rev at 1000 rpm: 100 mm/min, so the 100 mm outlast every case below.
  Start(0, L"O0001", L"G97 M03 S1000\r\nG99 G01 W-100. F0.1\r\nM30\r\n");
  ASSERT_TRUE(WaitZBelow(-0.5)) << conTestGetMachinePos(2);
  const struct {
    double feedOverride, spindleOverride, mmPerMin;
  } cases[] = {{0.0, 1.0, 0.0}, {1.5, 1.0, 150.0}, {1.5, 0.5, 75.0}, {1.0, 1.2, 120.0}, {0.5, 1.0, 50.0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "feed " << k.feedOverride << " spindle " << k.spindleOverride);
    g_received.clear();
    double feed = k.feedOverride, spindle = k.spindleOverride;
    conSetFeedrate(&feed);
    conSetSpRate(&spindle);
    const WPARAM told = static_cast<WPARAM>(std::lround(k.mmPerMin * 1000.0));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !Values(WM_SYS_ACTUAL_FEED).empty() && Values(WM_SYS_ACTUAL_FEED).back() == told; }))
        << (Values(WM_SYS_ACTUAL_FEED).empty() ? -1.0 : Values(WM_SYS_ACTUAL_FEED).back() / 1000.0);
    // The switches are the machine's from its next step on: the rate is measured after it,
    // over two seconds of machine time.
    const int stepNow = LastZ().step;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return LastZ().step >= stepNow + 2; }));
    const ZSample from = LastZ();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return LastZ().seconds >= from.seconds + 2.0; }));
    const ZSample to = LastZ();
    const double moved = (from.z - to.z) / (to.seconds - from.seconds) * 60.0;
    EXPECT_NEAR(moved, k.mmPerMin, k.mmPerMin * 0.02 + 1e-9);
    testsupport::PumpMessages();
    EXPECT_EQ(Values(WM_SYS_ACTUAL_FEED).back(), told) << "a later message told another rate";
    EXPECT_TRUE(conIsAutoRun()) << "the block ended before the case was done";
  }
  conSetCallBackRedraw(nullptr);
  double one = 1.0;
  conSetFeedrate(&one);
  conSetSpRate(&one);
}

// Where the tool stood after each step of a run, with the machine time until then (read on the
// core's thread between its steps).
struct XzSample {
  double seconds = 0, x = 0, z = 0;
};
std::mutex g_xzMx;
std::vector<XzSample> g_xz;
int CONCALL SampleXz(double seconds) {
  XzSample s;
  s.x = conTestGetMachinePos(0);
  s.z = conTestGetMachinePos(2);
  std::lock_guard<std::mutex> hold(g_xzMx);
  s.seconds = (g_xz.empty() ? 0 : g_xz.back().seconds) + seconds;
  g_xz.push_back(s);
  return 0;
}

// A facing pass at constant surface speed as the core's thread runs it: X falls steadily to the
// centre at the rate the spindle allows, the S shown follows the diameter up to G50's limit (the
// spindle override never beyond it, held or running) and the actual feed is F times that S.
TEST_F(Run, AConstantSurfaceSpeedPassShowsXSAndTheFeedWhereTheToolIs) {
  const wchar_t* text =
      L"G50 S2000\r\nG96 S150\r\nG99 M03 T0101\r\nG00 X80. Z2.\r\nG00 Z0\r\nG01 X0 F0.05\r\nG00 Z5.\r\n"
      L"G00 X100. Z100.\r\nM30\r\n";
  const double kPi = 3.14159265358979323846;
  const double topRate = 0.05 * 2000 / 60;   // mm/s of radius at G50's limit
  for (double ov : {1.0, 1.1}) {
    SCOPED_TRACE(ov);
    conOnReset();
    testsupport::PumpMessages();
    {
      std::lock_guard<std::mutex> hold(g_xzMx);
      g_xz.clear();
    }
    g_received.clear();
    conSetSpRate(&ov);
    conSetCallBackRedraw(SampleXz);
    conTestSetTimeScale(20);
    Start(0, L"O0001", text);
    if (ov == 1.0) {
      // Held near the centre, the spindle override turned: S stays at the limit.
      auto shownX = [this] {
        std::wstring t = Last(WM_SYS_ABS_POS, 0);
        return t == L"<none>" ? 1e9 : _wtof(t.c_str());
      };
      ASSERT_TRUE(testsupport::PumpUntil([&] { return shownX() < 40.0 || !conIsAutoRun(); }));
      conTestSetTimeScale(4);   // the last 20 mm take seconds: time to hold there
      ASSERT_TRUE(testsupport::PumpUntil([&] { return shownX() < 20.0 || !conIsAutoRun(); }));
      ASSERT_TRUE(conIsAutoRun()) << "the run ended before the tool came near the centre";
      conOnFeedHold();
      conTestSetTimeScale(20);
      ASSERT_TRUE(testsupport::PumpUntil([] { return conIsFeedHold() != 0; }));
      testsupport::PumpMessages();
      size_t before = Of(WM_SYS_SPINDLE_TOOL).size();
      double more = 1.2;
      conSetSpRate(&more);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return Of(WM_SYS_SPINDLE_TOOL).size() > before; }));
      EXPECT_EQ(static_cast<int>(Of(WM_SYS_SPINDLE_TOOL).back().wp), 2000) << "held near the centre";
      conOnCycStart();
    }
    ASSERT_TRUE(WaitEnd());
    conSetCallBackRedraw(nullptr);
    std::vector<XzSample> all;
    {
      std::lock_guard<std::mutex> hold(g_xzMx);
      all = g_xz;
    }
    // The pass: the steps at the lowest Z the run reached.
    ASSERT_FALSE(all.empty());
    double zPass = all.front().z;
    for (const XzSample& k : all) zPass = std::min(zPass, k.z);
    std::vector<XzSample> pass;
    for (const XzSample& k : all)
      if (std::fabs(k.z - zPass) < 1e-6) pass.push_back(k);
    ASSERT_GT(pass.size(), 20u);
    const double xEnd = pass.back().x;
    EXPECT_GT(pass.front().x - xEnd, 70.0) << "the pass from X80 to the centre";
    for (size_t i = 1; i < pass.size(); ++i) {
      const XzSample& a = pass[i - 1];
      const XzSample& b = pass[i];
      ASSERT_LE(b.x, a.x + 1e-9) << "X went back at " << b.seconds << " s";
      // positions come at most thirty times a machine second: a step may show the one before
      ASSERT_LE(a.x - b.x, 2 * topRate * (b.seconds - a.seconds + 1.0 / 15) + 1e-6)
          << "X jumped from " << a.x << " to " << b.x << " at " << b.seconds << " s";
    }
    // Never standing: half a machine second on, the tool is farther in (a hold adds no steps).
    for (size_t i = 0, j = 0; i < pass.size(); ++i) {
      while (j < pass.size() && pass[j].seconds < pass[i].seconds + 0.5) ++j;
      if (j == pass.size() || pass[j].x <= xEnd + 1e-9) break;
      ASSERT_LT(pass[j].x, pass[i].x) << "X stood at " << pass[i].x << " from " << pass[i].seconds << " s";
    }
    // What the panel was told, in order: S from the X shown, the actual feed F x S.
    double x = -1, z = -1, s = -1, maxS = 0;
    int checked = 0;
    for (auto& r : g_received) {
      if (r.msg == WM_SYS_ABS_POS && r.wp == 0) x = _wtof(r.text.c_str());
      if (r.msg == WM_SYS_ABS_POS && r.wp == 2) z = _wtof(r.text.c_str());
      const bool inPass = std::fabs(z) < 1e-9 && x > 0.5 && x < 79.9;
      if (r.msg == WM_SYS_SPINDLE_TOOL && inPass) {
        s = static_cast<int>(r.wp);
        maxS = std::max(maxS, s);
        const double expect = std::min(150000.0 * ov / (kPi * x), 2000.0);
        EXPECT_NEAR(expect, s, expect * 0.01 + 1) << "at X" << x;
        ++checked;
      }
      if (r.msg == WM_SYS_ACTUAL_FEED && inPass && s > 0 && r.wp > 0) {
        EXPECT_NEAR(0.05 * s, r.wp / 1000.0, 0.05 * s * 0.01 + 0.05) << "at X" << x;
      }
    }
    EXPECT_GT(checked, 10);
    EXPECT_EQ(2000, maxS) << "the spindle's top speed under G50";
  }
  double one = 1.0;
  conSetSpRate(&one);
}

TEST_F(Run, ManualMotionAfterARunIsWhereTheNextRunStarts) {
  Start(1, L"O0000", L"G00 X40. Z20.\r\n");
  ASSERT_TRUE(WaitEnd());
  conSysModeSelect(4);  // STEP, x1000: one millimetre a press
  conSel_X1000();
  conOnTravelAxis(2, 1);
  conOnTravelAxis(2, 1);
  testsupport::PumpUntil([&] { return Last(WM_SYS_ABS_POS, 2) == L"18.000"; });
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"18.000");
  // Return to program reference uses the offsets in force.
  g_received.clear();
  Start(1, L"O0000", L"G00 W-3.\r\n");
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"15.000");
  EXPECT_NEAR(conTestGetMachinePos(2), 15.0 - 300.0, 1e-6);
  conSysModeSelect(6);
  int all = -1;
  conReturn2ProgRef(&all);
  testsupport::PumpUntil([&] { return Last(WM_SYS_ABS_POS, 2) == L"0.000"; });
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"0.000");
  EXPECT_NEAR(conTestGetMachinePos(0), -200.0, 1e-6);
}

TEST_F(Run, PositionsComeAtMostThirtyTimesASecond) {
  conTestSetTimeScale(1);
  Start(1, L"O0000", L"G98 G01 W-5. F600.\r\n");  // half a second
  ASSERT_TRUE(WaitEnd());
  size_t z = 0;
  for (auto& r : Of(WM_SYS_ABS_POS)) z += r.wp == 2;
  EXPECT_GE(z, 5u);
  EXPECT_LE(z, 20u);
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"295.000");
}

std::atomic<int> g_chipsOn{0}, g_redraws{0};
void CONCALL ChipsCb(int on) { if (on & 0xFF) ++g_chipsOn; }
int CONCALL RedrawCb(double) { ++g_redraws; return 0; }

TEST_F(Run, ReferenceReturnInTheProgramLightsTheLamps) {
  conSetCallBackChips(ChipsCb);
  conSetCallBackRedraw(RedrawCb);
  g_chipsOn = g_redraws = 0;
  // Near real time: the cut spans many of the core's steps, however seldom a busy machine gives it
  // one (a cut and the run's end within one step show no chips).
  conTestSetTimeScale(2);
  conWPSet();  // the default 50 mm bar
  // G54 on its face: at machine X-200 Z-100 the tool's point meets X0 Z0 of the bar.
  conInputWorkCoord(1, 2, -100, nullptr, 1);
  Start(0, L"O0001", L"G99 M03 S500\r\nG00 X60. Z2.\r\nX40.\r\nG01 Z-5. F0.3\r\nG00 X60.\r\nG28 U0. W0.\r\nM30\r\n");
  ASSERT_TRUE(WaitEnd());
  std::vector<WPARAM> axes;
  for (auto& r : Of(WM_SYS_REF_LAMP))
    if (r.lp) axes.push_back(r.wp);
  std::vector<WPARAM> want = {0, 2};
  EXPECT_EQ(axes, want);
  EXPECT_EQ(Last(WM_SYS_MACH_POS, 0), L"0.000");
  EXPECT_EQ(Last(WM_SYS_MACH_POS, 2), L"0.000");
  // The callbacks of the run's last step may follow its end.
  testsupport::PumpUntil([] { return g_chipsOn >= 1 && g_redraws >= 1; });
  EXPECT_GE(g_chipsOn, 1);   // the feed move took material off
  EXPECT_GE(g_redraws, 1);
  conSetCallBackChips(nullptr);
  conSetCallBackRedraw(nullptr);
}

TEST_F(Run, EmergencyStopAndPowerOffEndTheRun) {
  for (int how = 0; how < 2; ++how) {
    conTestSetTimeScale(2);
    g_received.clear();
    const double from = conTestGetMachinePos(2);
    Start(0, L"O0001", L"M03 S800\r\nG98 G01 W-100. F600.\r\nM30\r\n");
    ASSERT_TRUE(WaitZBelow(from - 0.5)) << "the run never moved from " << from;
    ASSERT_TRUE(conIsAutoRun());
    if (how == 0) conEmergencyStop(); else conOnPowerOnControllor(0);
    testsupport::PumpMessages();
    EXPECT_FALSE(conIsAutoRun());
    EXPECT_FALSE(conIsMSRotating());
    double z = conTestGetMachinePos(2);
    testsupport::PumpFor(100);  // stopped, it stays
    EXPECT_EQ(conTestGetMachinePos(2), z);
    EXPECT_EQ(Values(WM_SYS_RUN_STATE).back(), 0u);
    conOnCycStart();  // refused while stopped
    testsupport::PumpFor(30);
    EXPECT_FALSE(conIsAutoRun());
    if (how == 0) conEmergencyStop(); else conOnPowerOnControllor(1);
  }
}

// G43's length on a milling machine, as each controller's offset page keeps it: the Caldex table
// holds H geometry, H wear, D geometry and D wear as the four values of the tool's number; the
// Vantor pages the length in the Z column of the geometry and wear numbers.
TEST_F(Run, MillingLengthOffsetAsTheControllersPageKeepsIt) {
  struct Case {
    const wchar_t* folder;
    double machineZ;  // G54 Z-300 plus the length
  } cases[] = {
      {L"caldex\\C5M", -300 - 20 - 5},
      {L"vantor\\V70MI", -300 - 5 - 7},
  };
  conTestSetMachineKind(1);
  conSysInitializeSysController();
  conSetSystemHwnd(hwnd_);
  conInputWorkCoord(1, 2, -300, nullptr, 1);  // the mill's own G54
  const double values[][3] = {{1, 0, -20}, {1, 1, -5}, {1, 2, 8}, {201, 1, -7}};
  for (const auto& v : values) {
    int n = static_cast<int>(v[0]), axis = static_cast<int>(v[1]);
    ASSERT_TRUE(conSysSetOffsetValue(&n, &axis, &v[2]));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.folder)));
    conSwitchSystem(c.folder, L"coderule\\melvar.cmt", L"coderule\\melvar_macro.cmt");
    Start(1, L"O0000", L"G90 G54 G43 H1 G00 X0. Y0. Z0.\r\nM30\r\n");
    ASSERT_TRUE(WaitEnd());
    EXPECT_NEAR(conTestGetMachinePos(2), c.machineZ, 1e-6);
  }
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

// G28 on a milling machine takes each axis it names, Y as well as X and Z, to the reference and
// lights that axis's lamp; the axes it does not name stay.
TEST_F(Run, MillingG28ReferencesEveryNamedAxisAndLightsItsLamp) {
  struct Case {
    const wchar_t* block;
    int axes;  // bit per axis: X 1, Y 2, Z 4
  } cases[] = {
      {L"G91 G28 Y0.", 2}, {L"G91 G28 X0.", 1}, {L"G91 G28 Z0.", 4}, {L"G91 G28 X0. Y0. Z0.", 7}, {L"G91 G28 Y0. Z0.", 6},
  };
  conTestSetMachineKind(1);
  conSysInitializeSysController();
  conSetSystemHwnd(hwnd_);
  conInitPos();
  testsupport::PumpFor(20);
  const double reference[3] = {conTestGetMachinePos(0), conTestGetMachinePos(1), conTestGetMachinePos(2)};
  const double away[3] = {reference[0] - 120, reference[1] - 90, reference[2] - 60};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.block)));
    for (int a = 0; a < 3; ++a) conTestSetMachinePos(a, away[a]);
    testsupport::PumpFor(20);
    g_received.clear();
    std::wstring text = std::wstring(c.block) + L"\r\n";
    Start(1, L"O0000", text.c_str());
    ASSERT_TRUE(WaitEnd());
    wchar_t info[128] = L"";
    conGetAlarmInfo(info, 128);
    EXPECT_STREQ(info, L"");
    for (int a = 0; a < 3; ++a) {
      const bool named = (c.axes >> a) & 1;
      EXPECT_NEAR(conTestGetMachinePos(a), named ? reference[a] : away[a], 1e-6) << "axis " << a;
      bool lit = false;
      for (const Received& r : Of(WM_SYS_REF_LAMP))
        if (static_cast<int>(r.wp) == a) lit = r.lp != 0;
      EXPECT_EQ(lit, named) << "lamp of axis " << a;
    }
  }
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

TEST_F(Run, MillingProgramMovesThreeAxes) {
  conTestSetMachineKind(1);
  conSysInitializeSysController();
  conSetSystemHwnd(hwnd_);
  conInputWorkCoord(1, 2, -300, nullptr, 1);  // the mill's G54 keeps X and Y at the block's centre
  conInitPos();
  testsupport::PumpFor(20);
  g_received.clear();
  Start(1, L"O0000", L"G90 G94 G17 G00 X100. Y-50. Z50.\r\nG91 G01 X-10. Y-10. F1200.\r\nG90 G02 X100. Y-50. R10.\r\n");
  wchar_t info[128] = L"";
  conGetAlarmInfo(info, 128);
  EXPECT_STREQ(info, L"");
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"100.000");
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 1), L"-50.000");
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"50.000");
  EXPECT_NEAR(conTestGetMachinePos(1), -200.0 - 50.0, 1e-6) << "G54 counts from the block's centre";
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

// The milling machine's block stands in the middle of the travel: a way round the largest block
// the workpiece dialog takes, 20 mm clear of each side and below its top, stays inside the limits,
// and locating the tool at the centre puts it over the block, 10 mm above it.
TEST_F(Run, TheMillsBlockAndTheWayRoundItLieInsideTheTravel) {
  conTestSetMachineKind(1);
  conSysInitializeSysController();
  conSetSystemHwnd(hwnd_);
  D3DMATERIAL9 m{};
  WorkpieceRecord wp{};
  wp.values[0] = 200;  // X
  wp.values[6] = 150;  // Y
  wp.values[7] = 150;  // Z
  conWPReset(&m, &m, &m, &wp);
  conInputWorkCoord(1, 2, -100, nullptr, 1);  // the mill's G54 keeps X and Y at the block's centre
  conInitPos();
  testsupport::PumpFor(20);
  g_received.clear();
  Start(0, L"O0001",
        L"G90 G54 G00 X-120. Y-95. Z5.\r\nZ-10.\r\nX120.\r\nY95.\r\nX-120.\r\nY-95.\r\nG00 Z100.\r\nM30\r\n");
  ASSERT_TRUE(WaitEnd());
  wchar_t info[128] = L"";
  conGetAlarmInfo(info, 128);
  EXPECT_STREQ(info, L"");
  EXPECT_TRUE(Of(WM_SYS_ALARM).empty());
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"-120.000");
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 1), L"-95.000");
  const double ran[3] = {-300.0 - 120, -200.0 - 95, 0};
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(conTestGetMachinePos(axis), ran[axis], 1e-6) << axis;
  conSysModeSelect(1);
  const int centre = 0;
  conLocate(&centre);
  testsupport::PumpFor(20);
  const double located[3] = {-300, -200, -90};
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(conTestGetMachinePos(axis), located[axis], 1e-6) << axis;
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"0.000");
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 1), L"0.000");
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"10.000");
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

// The mill's work zero: with every work offset zero the absolute position is the machine
// position; a fresh mill's G54 stands at the block's centre; a work offset taught from the machine
// position (as 机械值教导 does) or typed shifts from the machine zero and from nowhere else.
TEST_F(Run, TheMillsWorkOffsetsCountFromTheMachineZero) {
  conTestSetMachineKind(1);
  conSysInitializeSysController();
  conSetSystemHwnd(hwnd_);
  conSysModeSelect(1);
  const int centre = 0;
  conLocate(&centre);
  testsupport::PumpFor(20);
  const double block[2] = {conTestGetMachinePos(0), conTestGetMachinePos(1)};
  EXPECT_NEAR(block[0], -300, 1e-9);
  EXPECT_NEAR(block[1], -200, 1e-9);
  const int g54 = 1, g55 = 2;
  const uint8_t axes[3] = {0, 1, 2};
  EXPECT_NEAR(conSysGetWorkcoord(&g54, &axes[0]), block[0], 1e-9) << "a fresh mill's G54 is the block's centre";
  EXPECT_NEAR(conSysGetWorkcoord(&g54, &axes[1]), block[1], 1e-9);
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 0), L"0.000");
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 1), L"0.000");

  for (int system = 0; system < 7; ++system)
    for (int axis = 0; axis < 3; ++axis) conInputWorkCoord(system, axis, 0, nullptr, 1);
  const double places[][3] = {{0, 0, 0}, {-300, -200, -90}, {-512.5, -33.25, -401}};
  for (const auto& at : places) {
    for (int axis = 0; axis < 3; ++axis) conTestSetMachinePos(axis, at[axis]);
    testsupport::PumpFor(20);
    for (int axis = 0; axis < 3; ++axis) {
      wchar_t want[32];
      swprintf(want, 32, L"%.3f", at[axis]);
      EXPECT_EQ(Last(WM_SYS_ABS_POS, axis), want) << "zero offsets: absolute = machine, axis " << axis;
      EXPECT_EQ(Last(WM_SYS_MACH_POS, axis), want) << axis;
    }
  }

  // Taught at the block's centre: the machine position into G54 X and Y.
  conLocate(&centre);
  for (int axis = 0; axis < 2; ++axis) {
    double here = 0, result = 0;
    conGetMacPos(axis, 0, &here);
    conInputWorkCoord(g54, axis, here, &result, 1);
    EXPECT_NEAR(result, block[axis], 1e-9);
  }
  conTestSetMachinePos(0, -100);
  conTestSetMachinePos(1, -50);
  EXPECT_NEAR(conInputWorkCoord(g55, 0, -20, nullptr, 1), -20, 1e-9);
  const struct {
    const wchar_t* mdi;
    double x, y;
  } moves[] = {
      {L"G54 G00 X0. Y0.\r\n", block[0], block[1]},  // over the centre
      {L"G55 G00 X0.\r\n", -20, block[1]},         // G55 counts from the machine zero
      {L"G54 G00 X10. Y-5.\r\n", block[0] + 10, block[1] - 5},
  };
  for (const auto& m : moves) {
    g_received.clear();
    Start(1, L"O0000", m.mdi);
    ASSERT_TRUE(WaitEnd());
    wchar_t info[128] = L"";
    conGetAlarmInfo(info, 128);
    EXPECT_STREQ(info, L"") << m.mdi;
    EXPECT_NEAR(conTestGetMachinePos(0), m.x, 1e-6) << m.mdi;
    EXPECT_NEAR(conTestGetMachinePos(1), m.y, 1e-6) << m.mdi;
  }
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

// A feed down past the block stops with the tool's point on the table's top (the block stands on
// its 30 mm clamp), with the table's alarm told with the block's line.
TEST_F(Run, TheMillsSpindleStopsAboveTheTable) {
  conTestSetMachineKind(1);
  conSysInitializeSysController();
  conSetSystemHwnd(hwnd_);
  D3DMATERIAL9 m{};
  WorkpieceRecord wp{};
  wp.values[0] = 100;
  wp.values[6] = 50;
  wp.values[7] = 50;
  conWPReset(&m, &m, &m, &wp);
  const int vice = 0;
  const float clamp = 30;
  conClampPlace(&vice, &clamp);
  conInputWorkCoord(1, 2, -100, nullptr, 1);  // the mill's G54 keeps X and Y at the block's centre
  conInitPos();
  testsupport::PumpFor(20);
  g_received.clear();
  Start(0, L"O0001", L"G90 G54 G00 X0. Y0. Z5.\r\nM03 S1000\r\nG01 Z-150. F3000.\r\nG00 Z100.\r\nM30\r\n");
  ASSERT_TRUE(WaitEnd());
  wchar_t info[128] = L"";
  conGetAlarmInfo(info, 128);
  EXPECT_STREQ(info, L"ALARM 606: TOOL HIT TABLE (O0001 LINE 3)");
  auto alarms = Values(WM_SYS_ALARM);
  ASSERT_FALSE(alarms.empty());
  EXPECT_EQ(alarms.back(), WPARAM(0x10000 | 606));
  EXPECT_NEAR(conTestGetMachinePos(2), -100.0 - 50 - 30, 1e-6) << "on the table's top";
  conOnReset();
  const float none = 0;
  conClampPlace(&vice, &none);
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

// A feed whose spindle stands stops where it meets the material, on the lathe and the mill, with
// the alarm that names the cause and the block's line; RESET clears it. The spindle turned by its
// key before the program was analysed turns for the program too.
TEST_F(Run, AFeedIntoThePartWithTheSpindleStandingStopsWithItsAlarm) {
  struct Case {
    const char* name;
    int kind;             // 0 lathe, 1 mill
    bool keyStarts;       // the spindle's key turns it before the program
    const wchar_t* program;
    int line;             // 1-based line of the alarm, 0: none
    double z;             // machine Z at the end
  } cases[] = {
      {"lathe, never started", 0, false, L"G98 G00 X40. Z5.\r\nG01 Z-20. F600.\r\nG00 X100.\r\nM30\r\n", 2, -100},
      {"lathe, started by its key", 0, true, L"G98 G00 X40. Z5.\r\nG01 Z-20. F600.\r\nG00 X100.\r\nM30\r\n", 0, -120},
      {"lathe, stopped by M05", 0, false,
       L"M03 S500\r\nG98 G00 X40. Z5.\r\nG01 Z-10. F600.\r\nM05\r\nZ-20.\r\nG00 X100.\r\nM30\r\n", 5, -110},
      {"mill, never started", 1, false, L"G90 G54 G00 X0. Y0. Z5.\r\nG01 Z-10. F300.\r\nG00 Z100.\r\nM30\r\n", 2, -100},
      {"mill, started by its key", 1, true, L"G90 G54 G00 X0. Y0. Z5.\r\nG01 Z-10. F300.\r\nG00 Z5.\r\nM30\r\n", 0, -95},
      {"mill, stopped by M05", 1, false,
       L"M03 S1000\r\nG90 G54 G00 X-20. Y0. Z5.\r\nG01 Z-2. F300.\r\nM05\r\nX20.\r\nG00 Z100.\r\nM30\r\n", 5, -102},
  };
  D3DMATERIAL9 m{};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    conTestSetMachineKind(k.kind);
    conSysInitializeSysController();
    conSetSystemHwnd(hwnd_);
    WorkpieceRecord wp{};
    if (k.kind == 1) {
      wp.values[0] = 100;  // X
      wp.values[6] = 50;   // Y
      wp.values[7] = 50;   // Z
    } else {
      wp.values[0] = 100;  // length
      wp.values[1] = 25;   // outer radius
    }
    conWPReset(&m, &m, &m, &wp);
    // G54 at the part's zero: the block's top centre (the middle of the mill's travel), the bar's face on its axis.
    const double zero[2][3] = {{-200, 0, -100}, {-300, -200, -100}};
    for (int axis = 0; axis < 3; ++axis) conInputWorkCoord(1, axis, zero[k.kind][axis], nullptr, 1);
    // A power cycle: the key turns the spindle before the next analysis builds the machine anew.
    conOnPowerOnControllor(0);
    conOnPowerOnControllor(1);
    conOnReset();
    conInitPos();
    if (k.keyStarts) {
      conSysModeSelect(6);
      conOnRotateMainSpindle(1);
      ASSERT_TRUE(conIsMSRotating());
    }
    testsupport::PumpFor(20);
    g_received.clear();
    Start(0, L"O0001", k.program);
    ASSERT_TRUE(WaitEnd());
    wchar_t info[128] = L"";
    conGetAlarmInfo(info, 128);
    const auto alarms = Values(WM_SYS_ALARM);
    if (k.line == 0) {
      EXPECT_STREQ(info, L"");
      EXPECT_TRUE(alarms.empty());
    } else {
      wchar_t want[128];
      swprintf(want, 128, L"ALARM 607: CUTTING WITH SPINDLE STOPPED (O0001 LINE %d)", k.line);
      EXPECT_STREQ(info, want);
      ASSERT_FALSE(alarms.empty());
      EXPECT_EQ(alarms.back(), WPARAM(0x10000 | 607));
    }
    EXPECT_NEAR(conTestGetMachinePos(2), k.z, 0.3);
    g_received.clear();
    conOnReset();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return conGetAlarmInfo(info, 128) == 0; }));
    if (k.line != 0) {
      ASSERT_TRUE(WaitFor(WM_SYS_ALARM, 607)) << "RESET tells the panel the alarm is gone";
    }
    conOnRotateMainSpindle(0);
  }
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

}  // namespace

namespace {

// Ready on a station after a program's T word: the panel's T shows that station's tool, as a T
// word for it would.
TEST_F(Run, ReadyAfterATWordMakesTheStationsToolTheOneInUse) {
  ASSERT_TRUE(conToolCreateToolMag(L"Tool.ini"));
  ToolRecord seven{};
  seven.toolNumber = 7;
  seven.length = 90;
  ASSERT_TRUE(conToolAppendTool(&seven));
  const int index = conToolGetToolCount() - 1;
  uint8_t fifth = 5, flag = 1;
  ASSERT_TRUE(conPutToolNoMesh(&index, &fifth, &flag));
  Start(0, L"O0001", L"T0101\r\nM30\r\n");
  ASSERT_TRUE(WaitEnd());
  g_received.clear();
  const TurretHolder station5{4};
  ASSERT_TRUE(conTurretToolReady(&station5));
  // The turret turns to the station first.
  testsupport::PumpUntil([&] {
    auto shown = Of(WM_SYS_SPINDLE_TOOL);
    return !shown.empty() && (shown.back().lp & 0xFF) == 7;
  });
  auto tools = Of(WM_SYS_SPINDLE_TOOL);
  ASSERT_FALSE(tools.empty());
  EXPECT_EQ(tools.back().lp & 0xFF, 7);
  ToolRecord r{};
  EXPECT_TRUE(conTurretGetToolInfo2(&station5, &r)) << "station 5 is the ready one";
  EXPECT_EQ(r.toolNumber, 7);
}

TEST_F(Run, MstLockRunsTheProgramWithoutMSAndT) {
  ASSERT_TRUE(conMstLock());
  Start(0, L"O0001", L"G99 T0202\r\nM03 S800\r\nM08\r\nG00 X50. Z5.\r\nG01 Z-5. F0.2\r\nM09\r\nM05\r\nM30\r\n");
  ASSERT_TRUE(WaitEnd());
  conMstLock();
  for (auto& r : Of(WM_SYS_M_CODE)) EXPECT_EQ(r.wp, 30u) << "M" << r.wp << " under the MST lock";
  EXPECT_TRUE(Of(WM_SYS_SPINDLE_STATE).empty());
  for (auto& r : Of(WM_SYS_SPINDLE_TOOL)) EXPECT_NE(r.lp & 0xFF, 2) << "the turret turned to T02";
  EXPECT_EQ(Last(WM_SYS_ABS_POS, 2), L"-5.000");  // the axes still moved
}

TEST_F(Run, WorkSystemInForceFollowsTheProgram) {
  EXPECT_EQ(conGetPartZeroIdx(), 1);
  for (int system = 2; system <= 4; ++system) {  // G55..G57 beside G54
    double result = 0;
    conInputWorkCoord(system, 0, -200, &result, 1);
    conInputWorkCoord(system, 2, -300, &result, 1);
  }
  Start(0, L"O0001", L"G55 G00 X50. Z5.\r\nG56 G00 X60.\r\nG54 G00 X70.\r\nM30\r\n");
  ASSERT_TRUE(WaitEnd());
  std::vector<LPARAM> codes;
  for (auto& r : Of(WM_SYS_WORK_COORD)) codes.push_back(r.lp);
  std::vector<LPARAM> want = {55, 56, 54};
  EXPECT_EQ(codes, want);
  EXPECT_EQ(conGetPartZeroIdx(), 1);
  int kind = 1;
  conSysModeSelect(1);
  conSysAnalysis(&kind, L"O0000", L"G57\r\n");
  conOnCycStart();
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(conGetPartZeroIdx(), 4);
}

TEST_F(Run, TimeReportHasTheAccelerationAndTheLanguage) {
  const wchar_t* prog = L"G98 G00 X50. Z5.\r\nG01 Z-100. F3000\r\nG00 X100. Z50.\r\nM30\r\n";
  std::wstring reports[2];
  for (int i = 0; i < 2; ++i) {
    conTestSetAcceleration(i == 0 ? 0 : 500);
    conOnReset();
    Start(0, L"O0001", prog);
    ASSERT_TRUE(WaitEnd());
    reports[i] = conGetTimeReport();
  }
  conTestSetAcceleration(2000);
  EXPECT_NE(reports[0].find(L"不计加速度"), std::wstring::npos);
  EXPECT_NE(reports[1].find(L"500 mm/s2"), std::wstring::npos);
  // The 105 mm feed move takes 2.1 s at once, 2.2 s with 0.1 s to start and 0.1 s to stop.
  auto cutting = [](const std::wstring& r) {
    size_t at = r.find(L"切削 ");
    return at == std::wstring::npos ? std::wstring() : r.substr(at, 13);
  };
  EXPECT_EQ(cutting(reports[0]), L"切削 00:00:02.1");
  EXPECT_EQ(cutting(reports[1]), L"切削 00:00:02.2");
  // English when the configuration says so.
  CreateDirectoryW((dir_ + L"\\language").c_str(), nullptr);
  WriteFile8(dir_ + L"\\language\\strings_en.ini", "[STRINGS]\r\nAPP_TOOL=Tool\r\n");
  WriteFile8(dir_ + L"\\config.ini", "[SYSTEM]\r\nlanguage=en\r\n");
  conSysInitializeSysController();
  std::wstring en = conGetTimeReport();
  EXPECT_NE(en.find(L"Total machining time"), std::wstring::npos);
  DeleteFileW((dir_ + L"\\config.ini").c_str());
  conSysInitializeSysController();
}

TEST_F(Run, MountingByToolNumberWritesOnlyWhatChanged) {
  ASSERT_TRUE(conToolCreateToolMag(L"Tool.ini"));
  std::wstring file = dir_ + L"\\ncdata\\Tool.ini";
  int number = 3;
  uint8_t station = 6, byNumber = 0, byIndex = 1;
  ASSERT_TRUE(conPutToolNoMesh(&number, &station, &byNumber));
  const TurretHolder s5{5};
  ToolRecord r{};
  conTurretGetToolInfo2(&s5, &r);
  EXPECT_EQ(r.toolNumber, 3);
  ASSERT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(file.c_str());
  // the scene loads again: same tool on the same station, nothing written
  ASSERT_TRUE(conPutToolNoMesh(&number, &station, &byNumber));
  EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  int missing = 99, index = 0;
  EXPECT_FALSE(conPutToolNoMesh(&missing, &station, &byNumber));
  ASSERT_TRUE(conPutToolNoMesh(&index, &station, &byIndex));  // index 0 is tool 1
  conTurretGetToolInfo2(&s5, &r);
  EXPECT_EQ(r.toolNumber, 1);
}

}  // namespace

// The panel's rate cell shows what the axes move at: in JOG and REF the jog feed with the feed
// override, in the program modes the programmed feed.
TEST_F(Run, TheShownFeedIsTheJogFeedInJogAndTheProgrammedOneInAuto) {
  Start(1, L"O0000", L"G98 G01 W-1. F300.\r\n");
  ASSERT_TRUE(WaitEnd());
  struct Step {
    int mode;         // conSysModeSelect
    double override;  // feed override
    WPARAM shown;     // mm/min x 1000
  } steps[] = {{6, 1.0, 1200000}, {6, 0.5, 600000}, {5, 0.5, 600000}, {2, 0.5, 300000}, {4, 1.0, 300000}};
  for (const Step& s : steps) {
    g_received.clear();
    conSetFeedrate(&s.override);
    conSysModeSelect(s.mode);
    testsupport::PumpFor(20);
    std::vector<WPARAM> v = Values(WM_SYS_FEED_RATE);
    ASSERT_FALSE(v.empty()) << s.mode;
    EXPECT_EQ(v.back(), s.shown) << s.mode << " " << s.override;
  }
}

// ---- State rules a trainee meets off the scripted road -----------------------------------------

namespace {
// The panel's power on: conInitPos with the power still off, then the power.
void PanelPowerOn() {
  conInitPos();
  conOnPowerOnControllor(1);
}
}  // namespace

// Like absolute encoders, the machine keeps its position and its referenced axes through a power
// cycle, however the power comes back: the shown position and the machine's own agree, and a jog
// moves from there.
TEST_F(Run, APowerCycleKeepsThePositionAndTheReferencedAxes) {
  const struct Case {
    const char* how;
    bool otherPanel;  // another panel started on the powered machine (it powers off first)
  } cases[] = {{"power off and on", false}, {"another panel, then its power on", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    conOnReset();
    conTestSetMachinePos(0, -1);  // a short return
    conTestSetMachinePos(2, -1);
    conSysModeSelect(SYSMODE_REF);
    const int x = 0, z = 2;
    conReturn2MacZero(&x);
    conReturn2MacZero(&z);
    ASSERT_TRUE(testsupport::PumpUntil([] { return !conTestManualMotion(); })) << "the return never ended";
    conTestSetMachinePos(0, -40);  // then jogged away
    conTestSetMachinePos(2, -120);
    testsupport::PumpFor(20);
    HWND other = nullptr;
    if (k.otherPanel) {
      other = coretest::MakeWindow(L"ControllorOtherPanel", coretest::PanelProc);
      ASSERT_NE(other, nullptr);
      g_received.Watch(other);
      conSetSystemHwnd(other);
      EXPECT_FALSE(conIsPowerOn()) << "the new panel starts unpowered, as its screen does";
    } else {
      conOnPowerOnControllor(0);
    }
    g_received.clear();
    PanelPowerOn();
    testsupport::PumpFor(30);
    EXPECT_TRUE(conIsPowerOn());
    EXPECT_EQ(conTestGetMachinePos(0), -40.0);
    EXPECT_EQ(conTestGetMachinePos(2), -120.0);
    EXPECT_EQ(Last(WM_SYS_MACH_POS, 0), L"-40.000");
    EXPECT_EQ(Last(WM_SYS_MACH_POS, 2), L"-120.000");
    std::vector<WPARAM> lit;
    for (auto& r : Of(WM_SYS_REF_LAMP))
      if (r.lp) lit.push_back(r.wp);
    EXPECT_EQ(lit, (std::vector<WPARAM>{0, 2})) << "the reference lamps come on again";
    conSysModeSelect(SYSMODE_STEP);
    conSel_X1000();
    conOnTravelAxis(2, 1);
    EXPECT_EQ(conTestGetMachinePos(2), -121.0) << "a step moves from where the machine stands";
    EXPECT_EQ(conGetAlarmInfo(nullptr, 0), 0);
    if (other) {
      conSetSystemHwnd(hwnd_);
      testsupport::PumpFor(30);  // its texts given back before it goes
      DestroyWindow(other);
      conOnPowerOnControllor(1);
    }
  }
}

// The emergency stop is an alarm (number 0) while it is in force, shown over any other; RESET
// and a power cycle leave it, its release takes it away, and a panel that lights its screen hears
// it again.
TEST_F(Run, TheEmergencyStopIsAnAlarmWhileItIsInForce) {
  const struct Case {
    const char* how;
    bool powerCycle;  // the power goes off and on while it is pressed
  } cases[] = {{"RESET while pressed", false}, {"power off and on while pressed", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    g_received.clear();
    ASSERT_TRUE(conEmergencyStop());
    testsupport::PumpFor(20);
    EXPECT_EQ(Values(WM_SYS_ALARM), (std::vector<WPARAM>{0x10000}));
    wchar_t info[64] = {};
    conGetAlarmInfo(info, 64);
    EXPECT_STREQ(info, L"ALARM 000: EMERGENCY STOP");
    g_received.clear();
    if (k.powerCycle) {
      conOnPowerOnControllor(0);
      PanelPowerOn();
    } else {
      conOnReset();
    }
    testsupport::PumpFor(20);
    EXPECT_EQ(Values(WM_SYS_ALARM), k.powerCycle ? std::vector<WPARAM>{0x10000} : std::vector<WPARAM>{})
        << "told again to a panel that lit its screen";
    conGetAlarmInfo(info, 64);
    EXPECT_STREQ(info, L"ALARM 000: EMERGENCY STOP");
    g_received.clear();
    ASSERT_FALSE(conEmergencyStop());
    testsupport::PumpFor(20);
    EXPECT_EQ(Values(WM_SYS_ALARM), (std::vector<WPARAM>{0})) << "cleared once, by the release";
    EXPECT_EQ(conGetAlarmInfo(info, 64), 0);
  }
}

// Power off returns the modal state to its power-on defaults; RESET alone keeps it.
TEST_F(Run, PowerOffReturnsTheModalStateToItsDefaults) {
  const struct Case {
    const wchar_t* first;   // run in MDI
    const wchar_t* second;  // run in AUTO after RESET (and the power cycle)
    bool powerCycle;
    int alarm;              // of the second run, 0 none
    int workSystem;         // conGetPartZeroIdx after the second run
  } cases[] = {
      {L"M03 S500\r\n", L"O0001\r\nM03\r\nG99 G01 W-1. F0.1\r\nM30\r\n", true, 22, 1},
      {L"M03 S500\r\n", L"O0001\r\nM03\r\nG99 G01 W-1. F0.1\r\nM30\r\n", false, 0, 1},
      {L"G98 F300.\r\n", L"O0001\r\nG98 G01 W-1.\r\nM30\r\n", true, 11, 1},
      {L"G55\r\n", L"O0001\r\nG98 G01 W-1. F300.\r\nM30\r\n", true, 0, 1},
      {L"G55\r\n", L"O0001\r\nG98 G01 W-1. F300.\r\nM30\r\n", false, 0, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.powerCycle ? "power cycle, " : "RESET only, ") << k.alarm);
    conOnReset();
    Start(1, L"O0000", k.first);
    ASSERT_TRUE(WaitEnd());
    if (k.powerCycle) {
      conOnPowerOnControllor(0);
      PanelPowerOn();
    }
    conOnReset();
    testsupport::PumpFor(20);
    g_received.clear();
    Start(0, L"O0001", k.second);
    WaitEnd();
    wchar_t info[128] = {};
    conGetAlarmInfo(info, 128);
    int shown = 0;
    swscanf(info, L"ALARM %d", &shown);
    EXPECT_EQ(shown, k.alarm) << info;
    EXPECT_EQ(conGetPartZeroIdx(), k.workSystem);
  }
  conOnReset();
}

// An MDI program that ran to its end is gone (the panel's editor empties on wParam 1); a stored
// program, a RESET or a held MDI run keep their text.
TEST_F(Run, AnMdiProgramThatRanToItsEndIsCleared) {
  const struct Case {
    int kind;  // 1 MDI, 0 AUTO
    bool reset;  // RESET before the end
    bool cleared;
  } cases[] = {{1, false, true}, {0, false, false}, {1, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.kind << " " << k.reset);
    conOnReset();
    testsupport::PumpFor(20);
    g_received.clear();
    // Two minutes of machine time: in real time the RESET surely comes before the end.
    conTestSetTimeScale(k.reset ? 1 : 100);
    Start(k.kind, k.kind ? L"O0000" : L"O0001", L"G98 G01 W-2. F1.\r\nM03 S500\r\n");
    if (k.reset) {
      ASSERT_TRUE(testsupport::PumpUntil([&] { return !Of(WM_SYS_EXEC_LINE).empty(); })) << "the run never began";
      conOnReset();
    }
    ASSERT_TRUE(WaitEnd());
    conTestSetTimeScale(100);
    int ones = 0;
    for (auto& r : Of(WM_SYS_BUFFER_RESET)) ones += r.wp == 1;
    EXPECT_EQ(ones, k.cleared ? 1 : 0);
  }
  conOnReset();
}

// An axis left past its travel (another machine's, or set so) may come back inside step by step;
// further out it does not go.
TEST_F(Run, AnAxisPastItsTravelComesBackButGoesNoFurther) {
  const struct Case {
    int axis, direction;  // 0 plus, 1 minus
    double from, to;
    bool alarm;
  } cases[] = {
      {0, 1, 5.0, 4.0, false},       // X past 0: back in by one step, no jump to the limit
      {0, 0, 5.0, 5.0, true},        // further out: refused with the over-travel alarm
      {2, 0, -605.0, -604.0, false}, // Z past -600
      {2, 1, -605.0, -605.0, true},
  };
  conSysModeSelect(SYSMODE_STEP);
  conSel_X1000();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.axis << " " << k.direction << " " << k.from);
    conOnReset();
    conTestSetMachinePos(k.axis, k.from);
    testsupport::PumpFor(20);
    g_received.clear();
    conOnTravelAxis(k.axis, k.direction);
    testsupport::PumpFor(20);
    EXPECT_EQ(conTestGetMachinePos(k.axis), k.to);
    EXPECT_EQ(!Values(WM_SYS_ALARM).empty(), k.alarm);
  }
  conOnReset();
  conInitPos();
}

// A panel that takes about a millisecond of its thread per notice (the repaint a real page does)
// and answers a probe posted behind the notices the core sent so far.
namespace slowpanel {
constexpr UINT kProbe = WM_APP + 77;
WNDPROC g_inner = nullptr;
// Counted in panel notices, not milliseconds: how many were handed out ahead of a message says
// whether it waited behind a queue, whatever the machine's load does to the clock.
unsigned g_notices = 0;
unsigned g_noticesBeforeProbe = 0;
bool g_probed = false;
void (*g_action)() = nullptr;
void Spin(double ms) {
  LARGE_INTEGER f, t0, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  do QueryPerformanceCounter(&t);
  while (static_cast<double>(t.QuadPart - t0.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart) < ms);
}
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == kProbe) {
    g_noticesBeforeProbe = g_notices - static_cast<unsigned>(wp);
    g_probed = true;
    if (g_action) g_action();  // what the panel's key does, as it handles the click
    return 0;
  }
  if (coretest::IsPanelMessage(m)) {
    ++g_notices;
    Spin(1.0);
  }
  return CallWindowProcW(g_inner, h, m, wp, lp);
}
}  // namespace slowpanel

// A run of very short blocks (125 a second) on a panel that needs a millisecond per notice: the
// panel's queue holds at most a frame of the latest values, so a stop key posted during the run
// is handled at once and acts, and the screen shows where the machine stands within a frame or
// two, not seconds later.
TEST_F(Run, StopKeysActAtOnceDuringARunOfVeryShortBlocks) {
  conTestSetTimeScale(1);
  conTestSetAcceleration(0);
  std::wstring text = L"G98 G01 F60.\r\n";
  for (int i = 0; i < 5000; ++i) text += L"W-0.008\r\n";  // 8 ms each
  text += L"M30\r\n";
  slowpanel::g_inner = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&slowpanel::Proc)));
  const struct Case {
    const char* key;
    void (*press)();
    bool (*acted)();
  } cases[] = {
      {"feed hold", [] { conOnFeedHold(); }, [] { return conIsFeedHold(); }},
      {"cycle stop", [] { conOnCycStop(); }, [] { return conIsFeedHold(); }},
      {"emergency stop", [] { conEmergencyStop(); }, [] { return conIsEStop() && !conIsAutoRun(); }},
      {"RESET", [] { conOnReset(); }, [] { return !conIsAutoRun(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    conOnReset();
    testsupport::PumpFor(20);
    g_received.clear();
    const double z0 = conTestGetMachinePos(2);
    Start(0, L"O0001", text.c_str());
    // 300 blocks in: a queue of every block's notices would hold over a second by now.
    ASSERT_TRUE(WaitZBelow(z0 - 300 * 0.008)) << conTestGetMachinePos(2);
    ASSERT_TRUE(conIsAutoRun()) << "the run ended before it was 300 blocks in";
    slowpanel::g_probed = false;
    slowpanel::g_action = k.press;
    PostMessageW(hwnd_, slowpanel::kProbe, slowpanel::g_notices, 0);
    ASSERT_TRUE(testsupport::PumpUntil([] { return slowpanel::g_probed; }));
    // A frame or two of the latest values may stand ahead of the key; a queue of 300 blocks'
    // notices would be hundreds.
    EXPECT_LT(slowpanel::g_noticesBeforeProbe, 100u) << "the key waited behind the run's notices";
    EXPECT_TRUE(k.acted());
    // The machine stands; the screen shows where within a few frames.
    const double z = conTestGetMachinePos(2);
    wchar_t want[32];
    swprintf(want, 32, L"%.3f", z);
    const unsigned n0 = slowpanel::g_notices;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Last(WM_SYS_MACH_POS, 2) == want; }))
        << "the screen shows " << testing::PrintToString(Last(WM_SYS_MACH_POS, 2)) << ", the machine stands at " << z;
    EXPECT_LT(slowpanel::g_notices - n0, 100u) << "the screen lagged the machine behind queued notices";
    EXPECT_EQ(conTestGetMachinePos(2), z) << "it moved on after the key";
    if (conIsEStop()) conEmergencyStop();
  }
  conOnReset();
  testsupport::PumpFor(20);
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(slowpanel::g_inner));
  conTestSetAcceleration(2000);
  conInitPos();
}
