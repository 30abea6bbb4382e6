// What the Caldex monitor says while the core runs a program, through the test host with the real
// core: its modal G codes and actual feed from a run through a feed hold and its resumption to its
// end and the start of the next run, and the G codes of a monitor first shown, or shown again,
// after the core changed them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <string>

#include "CaldexBed.h"

namespace {

using v70btest::Narrow;

enum Key {
  kDown = 2046,
  kProg = 2069,
  kReset = 2043,
  kPos = 2068,
  kMonitor = 2071,
  kAuto = 3032,
  kSingleBlock = 3039,
  kPowerOn = 3050,
  kCycleStop = 3052,
  kCycleStart = 3053,
  kJog = 3036,
};

const wchar_t kProgram[] = L"O0012\r\nG98 G00 W-1.\r\nM03 S500\r\nG01 W-50. F300.\r\nM30\r\n";

// Cell `col` of a described row ("a|b|c|").
std::wstring Cell(const std::wstring& row, int col) {
  size_t at = 0;
  for (int i = 0; i < col; ++i) {
    at = row.find(L'|', at);
    if (at == std::wstring::npos) return L"<none>";
    ++at;
  }
  return row.substr(at, row.find(L'|', at) - at);
}

class CaldexRunScreens : public caldextest::CaldexBed<::testing::Test> {
 protected:
  void SetUp() override {
    MakeFolder("caldexrun_");
    ASSERT_NO_FATAL_FAILURE(StartPanel(0));
    ASSERT_NO_FATAL_FAILURE(PowerOnAndSettle());
    if (conIsEStop()) conEmergencyStop();
    host_->Command((std::wstring(L"prg-set:O0012|") + kProgram + L"|").c_str());
  }
  void TearDown() override {
    if (conIsSbk()) conSbk();
    conOnReset();
    conTestSetTimeScale(1);
    testsupport::PumpFor(50);
    CaldexBed::TearDown();
  }
  bool WaitFor(const std::function<bool()>& done) {
    for (const DWORD t0 = GetTickCount(); GetTickCount() - t0 < 20000; testsupport::PumpFor(20))
      if (done()) return true;
    return done();
  }
  std::wstring Motion() { return Cell(D()[L"mon.gcode.1"], 0); }
  std::wstring FeedMode() { return Cell(D()[L"mon.gcode.2"], 1); }
  std::wstring Actual() { return Cell(D()[L"mon.feed.1"], 1); }
};

// A monitor first shown after a run, then the run, feed hold, cycle start, the program's end and
// the next run (stopped after its first block by single block), then shown again after the
// position page: the motion code and the actual feed each step.
TEST_F(CaldexRunScreens, MonitorFollowsTheRunThroughHoldResumeEndAndTheNextRun) {
  Click(kAuto);
  conTestSetTimeScale(1000);
  Click(kCycleStart);
  ASSERT_TRUE(WaitFor([] { return !conIsAutoRun(); }));
  testsupport::PumpFor(50);
  Click(kMonitor);
  ASSERT_EQ(D()[L"monitor"], L"1");
  EXPECT_EQ(Motion(), L"G01") << "a monitor made after the run shows the codes in force";
  EXPECT_EQ(FeedMode(), L"G98");
  conTestSetTimeScale(1);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<bool()> reached;
    const wchar_t *motion, *actual;
  } steps[] = {
      {"run", [&] { Click(kCycleStart); }, [&] { return Actual() == L"300.00"; }, L"G01", L"300.00"},
      {"hold", [&] { Click(kCycleStop); }, [&] { return conIsFeedHold() && Actual() == L"0.00"; }, L"G01", L"0.00"},
      // The held move goes on: the rate it moves at, not the hold's 0.
      {"resume", [&] { Click(kCycleStart); }, [&] { return Actual() == L"300.00"; }, L"G01", L"300.00"},
      {"end", [&] { conTestSetTimeScale(1000); }, [&] { return !conIsAutoRun() && Actual() == L"0.00"; }, L"G01",
       L"0.00"},
      {"next run",
       [&] {
         Click(kSingleBlock);
         Click(kCycleStart);
       },
       [&] { return conIsAutoRun() && Motion() == L"G00"; }, L"G00", L"0.00"},
      // Shown again after another page: the codes it heard while hidden.
      {"pages",
       [&] {
         Click(kPos);
         Click(kMonitor);
       },
       [&] { return D()[L"monitor"] == L"1"; }, L"G00", L"0.00"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    ASSERT_TRUE(WaitFor(s.reached)) << "shown: " << Narrow(D()[L"mon.gcode.1"]) << " " << Narrow(D()[L"mon.feed.1"])
                                    << "; machine Z " << conTestGetMachinePos(2);
    EXPECT_EQ(Motion(), s.motion);
    EXPECT_EQ(Actual(), s.actual);
  }
  Click(kReset);
  EXPECT_TRUE(WaitFor([&] { return Motion() == L"G00" && FeedMode() == L"G99"; })) << Narrow(D()[L"mon.gcode.2"]);
}

// A monitor first made while a cut is held: the spindle speed, tool, programmed and actual feed,
// part count and times it shows are those the position page shows, heard before it existed. A
// feed per revolution (G99) shows as such on both; JOG shows the jog feed per minute.
TEST_F(CaldexRunScreens, MonitorFirstMadeDuringACutShowsWhatThePositionPageShows) {
  host_->Command(L"prg-set:O0012|O0012\r\nG99 G00 W-1.\r\nM03 S600\r\nG01 W-50. F0.25\r\nM30\r\n|");
  Click(kAuto);
  Click(kCycleStart);
  ASSERT_TRUE(WaitFor([&] { return Cell(D()[L"feed.1"], 1) == L"150.00"; })) << Narrow(D()[L"feed.1"]);
  Click(kCycleStop);
  ASSERT_TRUE(WaitFor([&] { return conIsFeedHold() && Cell(D()[L"feed.1"], 1) == L"0.00"; }));
  testsupport::PumpFor(50);
  Click(kMonitor);
  auto d = D();
  ASSERT_EQ(d[L"monitor"], L"1");
  EXPECT_EQ(Cell(d[L"feed.0"], 1), L"0.25") << Narrow(d[L"feed.0"]);
  EXPECT_EQ(Cell(d[L"feed.0"], 2), L"mm/r");
  const struct {
    const wchar_t *pos, *mon;
    int posCol;
  } same[] = {{L"feed.0", L"mon.feed.0", 1},     {L"feed.0", L"mon.feed.0", 2},
              {L"feed.1", L"mon.feed.1", 1},     {L"spindle.0", L"mon.spindle.0", 1}};
  for (const auto& s : same) EXPECT_EQ(Cell(d[s.mon], s.posCol), Cell(d[s.pos], s.posCol)) << Narrow(s.mon);
  EXPECT_EQ(Cell(d[L"mon.spindle.0"], 1), L"600");
  const struct {
    const wchar_t *pos, *mon;
  } values[] = {{L"tool", L"mon.8004.0"}, {L"parts", L"mon.8005.0"}, {L"cycle", L"mon.8000.0"}};
  for (const auto& v : values) EXPECT_EQ(Cell(d[v.mon], 1), d[v.pos]) << Narrow(v.mon);
  EXPECT_NE(Cell(d[L"mon.8000.0"], 1), L"00:00:00") << "the cut's time so far";
  EXPECT_NE(Cell(d[L"mon.8001.0"], 1), L"00:00:00");
  // JOG: the jog feed, per minute, on both.
  Click(kJog);
  ASSERT_TRUE(WaitFor([&] { return Cell(D()[L"feed.0"], 2) == L"mm/min"; })) << Narrow(D()[L"feed.0"]);
  EXPECT_EQ(Cell(D()[L"mon.feed.0"], 2), L"mm/min");
}

// Columns of the mode bar's state cell (its left quarter) that hold any ink: 未就绪 is drawn one
// glyph wider than 就绪.
int StateCellInk(HWND bar) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  if (!testsupport::CaptureClient(bar, w, h, px) || w < 16 || h < 8) return -1;
  const DWORD back = px[static_cast<size_t>(h / 2 * w + 2)];
  int inked = 0;
  for (int x = 3; x < w / 4 - 3; ++x)
    for (int y = 3; y < h - 3; ++y)
      if ((px[static_cast<size_t>(y * w + x)] & 0xFFFFFF) != (back & 0xFFFFFF)) {
        ++inked;
        break;
      }
  return inked;
}

// While an alarm stands the mode bar's state cell says 未就绪 and its alarm cell blinks, whatever
// the alarm's number: the program's alarms at cycle start (022, no spindle speed for a feed per
// revolution; 004, a number without its address) and one that stops a run, whose end would
// otherwise write 暂停 over it. RESET clears the alarm and the bar says 就绪 again, as drawn.
TEST_F(CaldexRunScreens, ModeBarSaysNotReadyWhileAnAlarmStands) {
  HWND bar = GetDlgItem(panel_, 1075);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(D()[L"modebar"], L"1");
  auto state = [&] { return Cell(D()[L"modetexts"], 0); };
  // The emergency stop released in the set-up: its notice heard.
  ASSERT_TRUE(WaitFor([&] { return state() == L"就绪"; })) << Narrow(D()[L"modetexts"]) << " alarm "
                                                           << conGetAlarmInfo(nullptr, 0);
  const int ready = StateCellInk(bar);
  ASSERT_GT(ready, 0);
  Click(kAuto);
  conTestSetTimeScale(1000);
  const struct {
    const char* what;
    const wchar_t* program;
    int code;  // 0: any (what the run runs into first)
  } cases[] = {
      {"022 at cycle start", L"O0012\r\nG99 G01 W-1. F0.2\r\nM30\r\n", 22},
      {"004 at cycle start", L"O0012\r\nG98 G00 W-1.\r\n5\r\nM30\r\n", 4},
      {"in the run", L"O0012\r\nG98 G01 W-3000. F5000.\r\nM30\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host_->Command((std::wstring(L"prg-set:O0012|") + c.program + L"|").c_str());
    Click(kCycleStart);
    ASSERT_TRUE(WaitFor([&] {
      return conGetAlarmInfo(nullptr, 0) > 0 && !conIsAutoRun() && state() == L"未就绪" && D()[L"blinking"] == L"1";
    })) << Narrow(D()[L"modetexts"]) << " alarm " << conGetAlarmInfo(nullptr, 0);
    testsupport::PumpMessages();
    wchar_t alarm[256] = L"";
    conGetAlarmInfo(alarm, 256);
    if (c.code) {
      EXPECT_NE(std::wstring(alarm).find(L"0" + std::to_wstring(c.code)), std::wstring::npos) << Narrow(alarm);
    }
    EXPECT_EQ(state(), L"未就绪") << Narrow(alarm);
    EXPECT_EQ(D()[L"blinking"], L"1");
    EXPECT_GT(StateCellInk(bar), ready) << "未就绪 drawn";
    Click(kReset);
    ASSERT_TRUE(WaitFor([&] { return conGetAlarmInfo(nullptr, 0) == 0 && state() == L"就绪" && D()[L"blinking"] == L"0"; }))
        << Narrow(D()[L"modetexts"]);
    EXPECT_EQ(StateCellInk(bar), ready) << "就绪 drawn again";
  }
}

// The program page's Line and Column cells follow the caret when the run moves it, from wherever
// the trainee left it: each block run under single block shows its line there.
TEST_F(CaldexRunScreens, ProgramLineCellFollowsTheRun) {
  // The run's program on the program page (PROG goes to EDIT), then AUTO.
  Click(kProg);
  host_->Command(L"prg-set:O0012|O0012\r\nG98 G00 W-1.\r\nG00 W-1.\r\nG00 W-1.\r\nG00 W-1.\r\nM30\r\n|");
  Click(kAuto);
  ASSERT_EQ(D()[L"editorshown"], L"1");
  ASSERT_TRUE(conSysModeCmp(2));
  auto caret = [&] { return D()[L"caret"]; };
  auto line = [&] { return Cell(D()[L"prgstatus"], 3); };
  for (int i = 0; i < 5; ++i) Click(kDown);
  const std::wstring start = caret();
  ASSERT_EQ(start.substr(0, start.find(L',')), L"5") << Narrow(start);
  ASSERT_EQ(line(), L"5");
  conTestSetTimeScale(1000);
  Click(kSingleBlock);
  const double z0 = conTestGetMachinePos(2);
  for (int block = 1; block <= 3; ++block) {
    const std::wstring before = caret();
    Click(kCycleStart);
    ASSERT_TRUE(WaitFor([&] { return caret() != before; }))
        << "block " << block << ": the caret stays at " << Narrow(before) << "; running " << conIsAutoRun() << " Z "
        << conTestGetMachinePos(2) << " alarm " << conGetAlarmInfo(nullptr, 0);
    testsupport::PumpMessages();
    const std::wstring now = caret();
    EXPECT_EQ(line(), now.substr(0, now.find(L','))) << "block " << block << ": " << Narrow(D()[L"prgstatus"]);
    EXPECT_EQ(Cell(D()[L"prgstatus"], 5), now.substr(now.find(L',') + 1)) << "block " << block;
    // The block's move done: the single-block stop, where the next cycle start goes on.
    ASSERT_TRUE(WaitFor([&] { return std::fabs(conTestGetMachinePos(2) - (z0 - block)) < 1e-3; }))
        << "block " << block << " Z " << conTestGetMachinePos(2);
  }
}

// A monitor first made while a block runs (held there) shows that block's line at once, not line
// 0 until the next block; RESET puts the caret, the Line and Column cells and the monitor's band
// at the program's start together.
TEST_F(CaldexRunScreens, MonitorAndLineCellsFollowTheRunAtOnce) {
  // The page's program stored and open in the core: RESET gives its text back.
  ASSERT_TRUE(conSysWriteFileForChar(L"O0012", kProgram, 0));
  ASSERT_NE(conSysOpenNCForFormattedStr(L"O0012", 12, 0), nullptr);
  Click(kProg);
  Click(kAuto);
  ASSERT_EQ(D()[L"editorshown"], L"1");
  auto caret = [&] { return D()[L"caret"]; };
  auto cells = [&] {
    const std::wstring status = D()[L"prgstatus"];
    return Cell(status, 3) + L"," + Cell(status, 5);
  };
  Click(kCycleStart);
  // The long cut (line 3): held there.
  ASSERT_TRUE(WaitFor([&] { return caret() == L"3,0"; })) << Narrow(caret());
  Click(kCycleStop);
  ASSERT_TRUE(WaitFor([&] { return conIsFeedHold(); }));
  testsupport::PumpMessages();
  ASSERT_EQ(caret(), L"3,0");
  EXPECT_EQ(cells(), L"3,0");
  Click(kMonitor);
  auto d = D();
  ASSERT_EQ(d[L"monitor"], L"1");
  EXPECT_EQ(d[L"mon.caret"], L"3");
  // Shown again (the PRG key's editor in between): still the running line.
  Click(kProg);
  Click(kMonitor);
  EXPECT_EQ(D()[L"mon.caret"], L"3");
  Click(kProg);
  ASSERT_EQ(D()[L"editorshown"], L"1");
  Click(kReset);
  ASSERT_TRUE(WaitFor([&] { return !conIsAutoRun() && caret() == L"0,0"; }))
      << Narrow(caret());
  EXPECT_EQ(cells(), L"0,0");
  EXPECT_EQ(D()[L"mon.caret"], L"0");
}

}  // namespace
