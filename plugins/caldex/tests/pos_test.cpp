// The Caldex position page through the test host with the real core: coordinates from the core's
// notices in the large table and the three panes, the views the soft keys cycle through, and the
// relative axes the soft keys set in the core.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "CaldexBed.h"

namespace {

using v70btest::CoreCalls;

class CaldexPosPage : public caldextest::CaldexBed<::testing::TestWithParam<int>> {
 protected:
  void SetUp() override {
    MakeFolder("caldexpos_");
    ASSERT_NO_FATAL_FAILURE(StartPanel(GetParam()));
    ASSERT_NO_FATAL_FAILURE(PowerOnAndSettle());
  }
  bool Mill() const { return GetParam() == 1; }
  void Notify(UINT message, int axis, const wchar_t* text) {
    ASSERT_TRUE(conTestNotify(message, static_cast<WPARAM>(axis), text, 1));
    testsupport::PumpMessages();
  }
  // The soft key F1 at the root opens the position page; then it steps the view.
  void OpenPosition() {
    host_->Command(L"caldex-page", 1);
    // A notice of the core may bring the menu back to its root: press F1 (at the root it opens
    // the position page's menu) until the menu is there.
    testsupport::PumpUntil([&] {
      if (host_->Command(L"at-root") == 1) Click(2002);
      testsupport::PumpMessages();
      return host_->Command(L"at-root") == 0;
    });
    ASSERT_EQ(host_->Command(L"at-root"), 0);
    ASSERT_EQ(D()[L"page"], L"1");
  }
  void Type(const wchar_t* text) { host_->Command((std::wstring(L"set-input:") + text).c_str(), 0); }
};

std::wstring Fixed4(double v) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%.4f", v);
  return buf;
}

// Each coordinate notice lands in the large table only in its own view, and in the pane that
// shows its kind; the panes show the three kinds the large view does not.
TEST_P(CaldexPosPage, CoordinatesLandInTheirViewAndPanes) {
  OpenPosition();
  auto d = D();
  ASSERT_EQ(d[L"pos"], L"1");
  EXPECT_EQ(d[L"posview"], L"0");
  EXPECT_EQ(d[L"postable.0"], L"机械坐标||");
  EXPECT_EQ(d[L"postable.1"], L"X|0.000|");
  EXPECT_EQ(d[L"postable.2"], Mill() ? L"Y|0.000|" : L"||");
  EXPECT_EQ(d[L"postable.3"], L"Z|0.000|");
  // Machine view: the panes show relative, absolute, distance to go.
  EXPECT_EQ(d[L"pane0.0"], L"[相对坐标]||");
  EXPECT_EQ(d[L"pane1.0"], L"[绝对坐标]||");
  EXPECT_EQ(d[L"pane2.0"], L"[剩余距离]||");
  EXPECT_EQ(d[L"pane0.1"].substr(0, 2), Mill() ? L"X|" : L"U|");
  EXPECT_EQ(d[L"pane0.3"].substr(0, 2), Mill() ? L"Z|" : L"W|");

  struct Case {
    UINT message;
    int axis;
    const wchar_t* text;
    const wchar_t* table3;  // postable row 3 afterwards (axis 2 cases only)
    const wchar_t* field;   // the pane row it lands in
    const wchar_t* row;
  } cases[] = {
      {1329, 2, L"-101.250", L"Z|-101.250|", nullptr, nullptr},            // machine: the large table
      {1325, 2, L"12.500", L"Z|-101.250|", L"pane1.3", L"Z|12.500|"},      // absolute: pane only
      {1326, 0, L"%s%n", nullptr, L"pane0.1", Mill() ? L"X|%s%n|" : L"U|%s%n|"},  // a text is data
      {1327, 2, L"0.100", nullptr, L"pane2.3", L"Z|0.100|"},
  };
  for (const Case& c : cases) {
    Notify(c.message, c.axis, c.text);
    d = D();
    if (c.table3) {
      EXPECT_EQ(d[L"postable.3"], c.table3) << c.message;
    }
    if (c.field) {
      EXPECT_EQ(d[c.field], c.row) << c.message;
    }
  }
  EXPECT_EQ(conTestOutstandingBlocks(), 0);

  // Frozen panes take nothing; the large table still follows its view.
  ASSERT_EQ(host_->Command(L"pos-frozen", 1), 0);
  Notify(1325, 2, L"7.000");
  Notify(1329, 2, L"-1.000");
  d = D();
  EXPECT_EQ(d[L"pane1.3"], L"Z|12.500|");
  EXPECT_EQ(d[L"postable.3"], L"Z|-1.000|");
  ASSERT_EQ(host_->Command(L"pos-frozen", 0), 0);

  // A real notice: the core's own relative position after a set.
  const uint8_t x = 0;
  const double v = 4.5;
  conSetRelPos(&x, &v, 0);
  testsupport::PumpMessages();
  EXPECT_EQ(D()[L"pane0.1"], Mill() ? L"X|4.500|" : L"U|4.500|");
}

// Soft key 1 steps machine -> relative -> absolute -> distance to go -> machine with the letters
// of each view; the panes rotate so that they never repeat the large view.
TEST_P(CaldexPosPage, SoftKeyOneCyclesTheViews) {
  OpenPosition();
  Notify(1329, 0, L"3.000");
  struct Step {
    const wchar_t* caption;
    const wchar_t* letters;  // rows 1-3, column 0 (lathe)
    const wchar_t* panes;    // the three pane captions
  } steps[] = {
      {L"相对坐标", L"U,,W", L"[绝对坐标][剩余距离][机械坐标]"},
      {L"绝对坐标", L"X,,Z", L"[剩余距离][机械坐标][相对坐标]"},
      {L"剩余距离", L"X,,Z", L"[机械坐标][相对坐标][绝对坐标]"},
      {L"机械坐标", L"X,,Z", L"[相对坐标][绝对坐标][剩余距离]"},
  };
  int view = 0;
  for (const Step& s : steps) {
    Click(2002);
    view = (view + 1) % 4;
    auto d = D();
    EXPECT_EQ(d[L"posview"], std::to_wstring(view));
    EXPECT_EQ(d[L"posview"], d[L"poskind"]);
    EXPECT_EQ(d[L"postable.0"], std::wstring(s.caption) + L"||");
    const std::wstring letters = d[L"postable.1"].substr(0, d[L"postable.1"].find(L'|')) + L"," +
                                 d[L"postable.2"].substr(0, d[L"postable.2"].find(L'|')) + L"," +
                                 d[L"postable.3"].substr(0, d[L"postable.3"].find(L'|'));
    EXPECT_EQ(letters, Mill() ? L"X,Y,Z" : s.letters) << view;
    // At the reference; a mill's absolute coordinates count from its block, 300 mm to the left.
    const bool fromBlock = Mill() && view == 2;
    EXPECT_EQ(d[L"postable.1"].substr(d[L"postable.1"].find(L'|')), fromBlock ? L"|300.000|" : L"|0.000|") << view;
    std::wstring panes;
    for (int p = 0; p < 3; ++p) {
      const std::wstring r = d[L"pane" + std::to_wstring(p) + L".0"];
      panes += r.substr(0, r.find(L'|'));
    }
    EXPECT_EQ(panes, s.panes) << view;
  }
  EXPECT_GE(CoreCalls({L"conSetPosDisplayMode"}).size(), 4u);
}

// In the relative view soft key 2 halves the named axis from the core's exact value, 3 zeroes
// it, 4 zeroes every axis; no axis letter sends nothing. Other views send nothing.
TEST_P(CaldexPosPage, SoftKeysSetRelativeAxesInTheCore) {
  OpenPosition();
  const uint8_t z = 2;
  const double start = 10.12345;
  conSetRelPos(&z, &start, 0);
  testsupport::PumpMessages();
  // Machine view: keys 2-4 do nothing.
  Type(L"W");
  conTestClearLog();
  Click(2003);
  EXPECT_TRUE(CoreCalls({L"conSetRelPos"}).empty());
  host_->Command(L"clear-input", 0);
  Click(2002);  // relative view
  ASSERT_EQ(D()[L"posview"], L"1");
  ASSERT_EQ(D()[L"page"], L"1");
  double rel = 0;
  conGetRelPos(2, &rel);
  ASSERT_NEAR(rel, start, 1e-9);
  struct Case {
    const wchar_t* typed;
    int key;
    std::vector<std::wstring> calls;
  } cases[] = {
      {L"W", 2003, {L"conSetRelPos(&2, &" + Fixed4(start * 0.5) + L", 0)"}},  // 5.0617, not 5.0615 of "10.123"
      {L"z", 2003, {L"conSetRelPos(&2, &" + Fixed4(start * 0.25) + L", 0)"}},
      {L"Q", 2003, {}},
      {L"", 2003, {}},
      {L"U", 2004, {L"conSetRelPos(&0, &0.0000, 1)"}},
      {L"XZ", 2004, {}},
      {L"", 2005,
       Mill() ? std::vector<std::wstring>{L"conSetRelPos(&0, &0.0000, 1)", L"conSetRelPos(&1, &0.0000, 1)",
                                          L"conSetRelPos(&2, &0.0000, 1)"}
              : std::vector<std::wstring>{L"conSetRelPos(&0, &0.0000, 1)", L"conSetRelPos(&2, &0.0000, 1)"}},
  };
  for (const Case& c : cases) {
    Type(c.typed);
    conTestClearLog();
    Click(c.key);
    EXPECT_EQ(CoreCalls({L"conSetRelPos"}), c.calls) << c.key;
    std::wstring typed;
    host_->Command(L"input-text", 0, &typed);
    EXPECT_EQ(typed, L"") << c.key;  // the input line is cleared in every case
  }
  conGetRelPos(2, &rel);
  EXPECT_NEAR(rel, 0.0, 1e-9);
  // The pane and the large table show the core's zero.
  EXPECT_EQ(D()[L"postable.3"].substr(1), L"|0.000|");
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\caldex_pos_relative_" + std::to_wstring(GetParam()) + L".bmp"));
}

// The band under the coordinates: programmed and actual feed each keep their row, overrides in
// whole percents rounded to nearest, spindle speed in both rows, tool, part count, cycle time.
TEST_P(CaldexPosPage, TheBandShowsFeedSpindleToolPartsAndCycleTime) {
  OpenPosition();
  // Per minute (the lathe starts in G99, per revolution).
  ASSERT_TRUE(conTestNotify(1352, 0, L"G01 G18 G21 G40 G54 G97 G98 F1500.9", 1));
  SendMessageW(panel_, 1350, 1500900, 0);  // programmed feed 1500.9
  SendMessageW(panel_, 1351, 250456, 0);   // actual feed 250.456
  auto d = D();
  EXPECT_EQ(d[L"feed.0"].substr(0, 7), L"F|1500|") << d[L"feed.0"];
  EXPECT_EQ(d[L"feed.1"].substr(0, 8), L"|250.46|") << d[L"feed.1"];
  SendMessageW(panel_, 1332, 800, 0x105);
  ASSERT_TRUE(conTestNotify(1330, 0, L"00:01:02", 1));
  SendMessageW(panel_, 1347, 3, 0);
  testsupport::PumpMessages();
  d = D();
  EXPECT_EQ(d[L"spindle.0"].substr(0, 6), L"S|800|");
  EXPECT_EQ(d[L"spindle.1"].substr(0, 5), L"|800|");
  EXPECT_EQ(d[L"tool"], L"05");
  EXPECT_EQ(d[L"parts"], L"3");
  EXPECT_EQ(d[L"cycle"], L"00:01:02");
  // Override percents through the page's setters, as the knobs and keys hand them.
  const struct {
    int thousandths;
    const wchar_t* percent;
  } rates[] = {{0, L"0"}, {900, L"90"}, {1000, L"100"}, {1500, L"150"}, {100, L"10"}, {700, L"70"}, {1100, L"110"}};
  for (const auto& r : rates) {
    host_->Command(L"pos-overrides", r.thousandths);
    d = D();
    const std::wstring f = d[L"feed.0"], s = d[L"spindle.0"];
    // Row 0: letter|value|unit|percent|%|
    auto percent = [](const std::wstring& row) {
      size_t p = 0;
      for (int i = 0; i < 3; ++i) p = row.find(L'|', p) + 1;
      return row.substr(p, row.find(L'|', p) - p);
    };
    EXPECT_EQ(percent(f), r.percent) << r.thousandths;
    EXPECT_EQ(percent(s), r.percent) << r.thousandths;
  }
  // Every knob step of the feed knob, as the core answers its rate.
  for (int step = 0; step <= 15; ++step) {
    host_->Command(L"pos-overrides", step * 100);
    const std::wstring f = D()[L"feed.0"];
    EXPECT_NE(f.find(L"|" + std::to_wstring(step * 10) + L"|%|"), std::wstring::npos) << f;
  }
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
}

// The place of a block or cell as the description gives it ("l,t,r,b" in the panel).
RECT RectOf(const std::wstring& text) {
  RECT r{0, 0, 0, 0};
  swscanf(text.c_str(), L"%ld,%ld,%ld,%ld", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

struct Capture {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  DWORD At(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
};

Capture Grab(HWND w) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  testsupport::PumpMessages();
  Capture c;
  testsupport::CaptureClient(w, c.w, c.h, c.px);
  return c;
}

// Pixels inside the rectangle (its frame line left out) that differ between two captures.
int Changed(const Capture& a, const Capture& b, const RECT& r) {
  int n = 0;
  for (int y = r.top + 1; y < r.bottom - 1 && y < a.h; ++y)
    for (int x = r.left + 1; x < r.right - 1 && x < a.w; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
  return n;
}

// A short part program the core runs from the reference point (the travel's plus end) inwards:
// tool 2 (the mill's tool 3: its tool 2 is ready at power on), S800, a feed of 300 along Z, M30.
const wchar_t* RunProgram(bool mill) {
  return mill ? L"O0012\r\nT03 M06\r\nM03 S800\r\nG91 G94 G00 X-40. Y-10. Z-2.\r\nG01 Z-30. F300\r\nG00 Z20.\r\nM30\r\n"
              : L"O0012\r\nT0202\r\nM03 S800\r\nG98 G00 U-40. W-2.\r\nG01 W-30. F300\r\nG00 U20.\r\nM30\r\n";
}

// The run of RunProgram crawls through its feed at a 1 % override, so that the feed is seen
// however slow the machine, and is held there once `feeding` answers true; false when the feed
// was not seen within a minute. The override is set after the mode keys, which hand the core the
// rate it has.
bool HoldWhileFeeding(const std::function<bool()>& feeding) {
  const double crawl = 0.01;
  conSetFeedrate(&crawl);
  const bool seen = testsupport::PumpUntil(feeding, 60000);
  conOnFeedHold();
  testsupport::PumpMessages();  // the notices posted before the hold
  return seen;
}

// Lets a held run go on at the full feed; true once it has ended (given a minute).
bool ResumeToTheEnd() {
  const double full = 1.0;
  conSetFeedrate(&full);
  conOnCycStart();
  return testsupport::PumpUntil([] { return !conIsAutoRun(); }, 60000);
}

// A Z row of coordinates once the feed has taken the tool past the rapid's Z-2 (in every
// column the row has).
bool PastTheRapid(const std::wstring& zRow) {
  return zRow.find(L"|-") != std::wstring::npos && zRow.find(L"|-2.000|") == std::wstring::npos;
}

// The position page while the program runs: the machine coordinates in the large table, feed,
// spindle, tool and part count in the band, each seen in the pixels of its cell.
TEST_P(CaldexPosPage, ThePositionPageShowsARunningProgram) {
  OpenPosition();
  host_->Command((std::wstring(L"prg-set:O0012|") + RunProgram(Mill()) + L"|").c_str());
  conResetPartCount();
  auto d = D();
  testsupport::PumpUntil([&] { return (d = D())[L"parts"] == L"0"; });
  ASSERT_EQ(d[L"parts"], L"0");
  const Capture before = Grab(panel_);
  conTestSetTimeScale(5);
  if (conIsEStop()) conEmergencyStop();
  Click(3032);  // AUTO: the page stays
  ASSERT_EQ(D()[L"page"], L"1");
  Click(3053);
  // Held while the tool feeds along Z.
  const bool feeding = HoldWhileFeeding([&] {
    d = D();
    return d[L"feed.0"].find(L"F|300|") == 0 && PastTheRapid(d[L"postable.3"]);
  });
  d = D();
  EXPECT_TRUE(feeding) << v70btest::Narrow(d[L"postable.3"]) << v70btest::Narrow(d[L"statusline"]);
  EXPECT_EQ(d[L"spindle.0"].substr(0, 6), L"S|800|");
  EXPECT_EQ(d[L"tool"], Mill() ? L"03" : L"02");
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\caldex_pos_running_" + std::to_wstring(GetParam()) + L".bmp"));
  const Capture running = Grab(panel_);
  for (const wchar_t* cell : {L"cell.postable.3.1", L"cell.feed.0.1", L"cell.spindle.0.1", L"cell.pos.8004.0.1"})
    EXPECT_GT(Changed(before, running, RectOf(d[cell])), 10) << v70btest::Narrow(cell);
  ASSERT_TRUE(ResumeToTheEnd());
  const std::wstring x = Mill() ? L"X|-40.000|" : L"X|-20.000|", z = Mill() ? L"Z|-12.000|" : L"Z|-32.000|";
  testsupport::PumpUntil([&] {
    d = D();
    return d[L"parts"] == L"1" && d[L"postable.1"] == x && d[L"postable.3"] == z;
  });
  EXPECT_EQ(d[L"parts"], L"1");
  EXPECT_EQ(d[L"postable.1"], x);
  EXPECT_EQ(d[L"postable.3"], z);
  const RECT parts = RectOf(d[L"cell.pos.8005.0.1"]);
  int changed = 0;
  testsupport::PumpUntil([&] { return (changed = Changed(running, Grab(panel_), parts)) > 10; });
  EXPECT_GT(changed, 10) << "part count";
  conTestSetTimeScale(1);
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
}

// The monitor page: MONITOR shows it in the program page's place with its nine blocks tiled as
// the look gives them; a program run by the real core fills the coordinates, feed, spindle, tool,
// part count and the line being run, each seen in the pixels of its cell.
TEST_P(CaldexPosPage, TheMonitorShowsARunningProgram) {
  Click(2071);  // MONITOR
  auto d = D();
  ASSERT_EQ(d[L"monitor"], L"1");
  EXPECT_EQ(d[L"page"], L"2");
  EXPECT_NE(d[L"titlecells"].find(L"|加工监控|"), std::wstring::npos) << d[L"titlecells"];
  // The blocks tile the upper 121 pixels (the Caldex 5 look: row 16, width 462, height 240).
  const RECT m = RectOf(d[L"rects.monitor"]);
  EXPECT_EQ(m.right - m.left, 462);
  EXPECT_EQ(m.bottom - m.top, 240);
  const struct {
    const wchar_t* block;
    RECT at;
  } blocks[] = {{L"coords", {0, 0, 254, 80}},  {L"feed", {0, 80, 127, 120}},    {L"spindle", {127, 80, 254, 120}},
                {L"gcode", {254, 0, 346, 80}}, {L"8000", {346, 0, 461, 16}},    {L"8001", {346, 16, 461, 32}},
                {L"rates", {346, 32, 461, 80}}, {L"8005", {254, 80, 346, 120}}, {L"8004", {346, 80, 461, 120}},
                {L"program", {0, 121, 462, 240}}};
  for (const auto& b : blocks) {
    RECT r = RectOf(d[std::wstring(L"rects.mon.") + b.block]);
    OffsetRect(&r, -m.left, -m.top);
    EXPECT_TRUE(EqualRect(&r, &b.at)) << v70btest::Narrow(b.block) << " " << r.left << "," << r.top << ","
                                      << r.right << "," << r.bottom;
  }
  EXPECT_EQ(d[L"mon.coords.0"], L"[相对坐标]|||[绝对坐标]|||[机械坐标]||");
  // A mill's absolute Y counts from its block, 200 mm in front of the reference.
  EXPECT_EQ(d[L"mon.coords.2"], Mill() ? L"Y|0.000||Y|200.000||Y|0.000|" : L"||||||||");
  EXPECT_EQ(d[L"mon.gcode.0"], L"G码状态||G1|");
  EXPECT_EQ(d[L"mon.gcode.1"], L"G00|G97|G90|");
  EXPECT_EQ(d[L"mon.rates.0"], L"G00倍率:|F0|%|");
  EXPECT_EQ(d[L"mon.rates.1"], L"G01倍率:|100|%|");
  // The core's feed and speed since power on: the lathe's feed per revolution (G99).
  EXPECT_EQ(d[L"mon.feed.0"], Mill() ? L"F|0|mm/min|||" : L"F|0.00|mm/r|||");
  EXPECT_EQ(d[L"mon.spindle.1"], L"|0|RPM|||");
  // Both rows show their unit, and the values have room for an actual feed such as "300.00".
  for (const wchar_t* block : {L"feed", L"spindle"})
    for (int row = 0; row < 2; ++row) {
      const std::wstring at = std::wstring(L"cell.mon.") + block + L"." + std::to_wstring(row) + L".";
      const RECT value = RectOf(d[at + L"1"]), unit = RectOf(d[at + L"2"]);
      EXPECT_GE(value.right - value.left, 45) << v70btest::Narrow(at);
      EXPECT_GE(unit.right - unit.left, 55) << v70btest::Narrow(at);
      EXPECT_EQ(unit.left, value.right) << v70btest::Narrow(at);
    }
  // The machine's count, which an earlier run in this process may have raised.
  EXPECT_EQ(d[L"mon.8005.0"], L"工件数|" + std::to_wstring(conGetPartCount()) + L"|");

  host_->Command((std::wstring(L"prg-set:O0012|") + RunProgram(Mill()) + L"|").c_str());
  Click(2071);  // the program view takes the program the page has now
  ASSERT_EQ(D()[L"mon.lines"], L"8");
  conResetPartCount();
  testsupport::PumpUntil([&] { return D()[L"mon.8005.0"] == L"工件数|0|"; });
  ASSERT_EQ(D()[L"mon.8005.0"], L"工件数|0|");
  const Capture before = Grab(panel_);
  conTestSetTimeScale(5);
  if (conIsEStop()) conEmergencyStop();  // released: the core runs nothing under it
  Click(3032);  // AUTO
  Click(3053);  // cycle start
  // Held while the tool feeds along Z: a screenshot of the running monitor.
  const bool feeding = HoldWhileFeeding([&] {
    d = D();
    const std::wstring z = d[L"mon.coords.3"];
    return d[L"mon.feed.0"] == L"F|300|mm/min|||" && PastTheRapid(z);
  });
  d = D();
  EXPECT_TRUE(feeding) << v70btest::Narrow(d[L"mon.coords.3"]) << v70btest::Narrow(d[L"statusline"]);
  EXPECT_TRUE(conIsAutoRun());
  EXPECT_EQ(d[L"mon.spindle.0"], L"S|800|RPM|||");
  EXPECT_EQ(d[L"mon.8004.0"], Mill() ? L"T|03|" : L"T|02|");
  EXPECT_EQ(d[L"mon.caret"], L"4");  // the G01 line
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\caldex_monitor_running_" + std::to_wstring(GetParam()) + L".bmp"));
  const Capture running = Grab(panel_);
  // Each value landed in its own cell on the screen.
  for (const wchar_t* cell : {L"cell.mon.coords.3.4", L"cell.mon.coords.3.7", L"cell.mon.feed.0.1",
                              L"cell.mon.spindle.0.1", L"cell.mon.8004.0.1", L"cell.mon.gcode.0.0"}) {
    const int n = Changed(before, running, RectOf(d[cell]));
    if (std::wstring(cell) == L"cell.mon.gcode.0.0") EXPECT_EQ(n, 0) << "fixed texts stay";
    else EXPECT_GT(n, 10) << v70btest::Narrow(cell);
  }
  ASSERT_TRUE(ResumeToTheEnd());
  // No offsets in force: relative, absolute and machine coordinates agree (a mill's absolute X
  // counting from its block, 300 mm to the left of the reference).
  const std::wstring x = Mill() ? L"X|-40.000||X|260.000||X|-40.000|" : L"U|-20.000||X|-20.000||X|-20.000|";
  const std::wstring z = Mill() ? L"Z|-12.000||Z|-12.000||Z|-12.000|" : L"W|-32.000||Z|-32.000||Z|-32.000|";
  testsupport::PumpUntil([&] {
    d = D();
    return d[L"mon.8005.0"] == L"工件数|1|" && d[L"mon.coords.1"] == x && d[L"mon.coords.3"] == z;
  });
  EXPECT_EQ(d[L"mon.8005.0"], L"工件数|1|");
  EXPECT_EQ(d[L"mon.coords.1"], x);
  EXPECT_EQ(d[L"mon.coords.3"], z);
  const RECT parts = RectOf(d[L"cell.mon.8005.0.1"]);
  int changed = 0;
  testsupport::PumpUntil([&] { return (changed = Changed(running, Grab(panel_), parts)) > 10; });
  EXPECT_GT(changed, 10) << "part count";
  conTestSetTimeScale(1);
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
  // PRG shows the program page without the monitor; POS leaves it; soft key 4 at the root (the
  // monitor's menu) shows the monitor again.
  Click(2069);
  EXPECT_EQ(D()[L"monitor"], L"0");
  Click(2068);
  ASSERT_EQ(D()[L"page"], L"1");
  Click(2001);  // back to the root menu
  ASSERT_EQ(host_->Command(L"at-root"), 1);
  Click(2005);
  d = D();
  EXPECT_EQ(d[L"page"], L"2");
  EXPECT_EQ(d[L"monitor"], L"1");
  // The overrides block, as the knobs and keys hand the program page their rates: whole
  // percents rounded to nearest, the rapid's F0 step by name.
  const struct {
    int thousandths;
    const wchar_t *rapid, *percent;
  } rates[] = {{0, L"0", L"0"},       {100, L"F0", L"10"},    {250, L"25", L"25"},    {500, L"50", L"50"},
               {900, L"90", L"90"},   {1000, L"100", L"100"}, {1500, L"150", L"150"}, {1100, L"110", L"110"}};
  for (const auto& r : rates) {
    host_->Command(L"prg-overrides", r.thousandths);
    d = D();
    EXPECT_EQ(d[L"mon.rates.0"], std::wstring(L"G00倍率:|") + r.rapid + L"|%|") << r.thousandths;
    EXPECT_EQ(d[L"mon.rates.1"], std::wstring(L"G01倍率:|") + r.percent + L"|%|") << r.thousandths;
    EXPECT_EQ(d[L"mon.rates.2"], std::wstring(L"主轴倍率:|") + r.percent + L"|%|") << r.thousandths;
  }
}

// The timer block's caption and cycle time are wider than their cells: both are drawn smaller,
// whole, so that the column where the two cells meet stays the cells' own colour.
TEST_P(CaldexPosPage, TheMonitorTimerShowsItsTextsWhole) {
  Click(2071);  // MONITOR
  ASSERT_EQ(D()[L"monitor"], L"1");
  ASSERT_TRUE(conTestNotify(1330, 0, L"10H00M04S", 1));
  testsupport::PumpMessages();
  const auto d = D();
  const RECT caption = RectOf(d.at(L"cell.mon.8000.0.0")), value = RectOf(d.at(L"cell.mon.8000.0.1"));
  ASSERT_EQ(caption.right, value.left);
  ASSERT_GT(value.bottom - value.top, 8);
  const Capture c = Grab(panel_);
  // A cell's own colour: the one most of its pixels have.
  auto background = [&](const RECT& r) {
    std::map<DWORD, int> seen;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ++seen[c.At(x, y)];
    DWORD best = 0;
    int most = -1;
    for (const auto& s : seen)
      if (s.second > most) best = s.first, most = s.second;
    return best;
  };
  auto inked = [&](const RECT& r, int x) {
    const DWORD back = background(r);
    int n = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y) n += c.At(x, y) != back ? 1 : 0;
    return n;
  };
  int captionInk = 0, valueInk = 0;
  for (int x = caption.left + 2; x < caption.right; ++x) captionInk += inked(caption, x);
  for (int x = value.left; x < value.right - 2; ++x) valueInk += inked(value, x);
  EXPECT_GT(captionInk, 10);
  EXPECT_GT(valueInk, 10);
  EXPECT_EQ(inked(caption, caption.right - 1), 0) << "caption cut at its right edge";
  EXPECT_EQ(inked(value, value.left), 0) << "cycle time cut at its left edge";
}

// Values written into the monitor's blocks leave each block's white outline whole: the value
// cells reach the block's edge, and their fill once cut the top line where they meet it.
TEST_P(CaldexPosPage, TheMonitorBlocksKeepTheirOutlineAsValuesChange) {
  Click(2071);  // MONITOR
  ASSERT_EQ(D()[L"monitor"], L"1");
  ASSERT_TRUE(conTestNotify(1352, 0, L"G01 G18 G21 G40 G54 G97 G98 F1500.9", 1));  // per minute
  SendMessageW(panel_, 1350, 1500900, 0);  // programmed feed 1500.9
  SendMessageW(panel_, 1351, 250456, 0);   // actual feed 250.456
  SendMessageW(panel_, 1332, 800, 0x105);  // spindle speed 800
  SendMessageW(panel_, 1347, 3, 0);        // tool 3
  testsupport::PumpMessages();
  const auto d = D();
  ASSERT_EQ(d.at(L"mon.feed.0").substr(0, 7), L"F|1500|");
  const Capture c = Grab(panel_);
  for (const wchar_t* block : {L"feed", L"spindle", L"8004"}) {
    const RECT r = RectOf(d.at(std::wstring(L"rects.mon.") + block));
    ASSERT_GT(r.right - r.left, 20) << v70btest::Narrow(block);
    int broken = 0;
    for (int x = r.left; x < r.right; ++x) broken += c.At(x, r.top) != 0xFFFFFF ? 1 : 0;
    EXPECT_EQ(broken, 0) << v70btest::Narrow(block) << ": pixels of the top line not white";
  }
}

INSTANTIATE_TEST_SUITE_P(LatheAndMill, CaldexPosPage, ::testing::Values(0, 1));

}  // namespace
