// The V50E panel (model 0) in the test host with the real plug-in and core: its own keys through
// real clicks, the core calls, the key lamps, the pages and status cells, and how it looks.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::PluginHost;
using v70btest::CoreCalls;
using v70btest::Fields;
using v70btest::Section;

class V50E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("v50e_", {L"\\programs"});
    ASSERT_TRUE(v70btest::StartCore(dir_));
    PluginHost::ClearRecords();
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70btest::TestDll(), false, host_, boxes_, parent_));
    auto s = host_->StartPanel(parent_, 0, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    ASSERT_NE(s.panel, nullptr);
    panel_ = PluginHost::PanelWindow(parent_);
    host_->PumpAsHost();
    // Release the emergency stop the start-up leaves.
    Click(3049);
    ASSERT_FALSE(conIsEStop());
  }
  void TearDown() override { v70btest::EndPanelTest(host_, boxes_, parent_); }
  // A click as the host delivers it (every message offered to the panel first).
  void Click(int id) { ASSERT_TRUE(host_->ClickKey(panel_, id)) << id; }
  void Clicks(std::initializer_list<int> ids) {
    for (int id : ids) Click(id);
  }
  std::map<std::wstring, std::wstring> State() { return Fields(host_->Describe()); }
  std::wstring Leds() { return State()[L"leds"]; }
  bool Visible(const wchar_t* page) {
    return Section(host_->Describe(), page).find(L"visible=1") != std::wstring::npos;
  }
  std::wstring ModeCell() {
    std::wstring sec = Section(host_->Describe(), L"status");
    size_t at = sec.find(L"modecell=");
    return at == std::wstring::npos ? L"?" : sec.substr(at + 9, sec.find(L'\n', at) - at - 9);
  }
  std::wstring dir_;
  PluginHost* host_ = nullptr;
  testsupport::MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

TEST_F(V50E, StartsAsTheV50EWithItsOwnControllerRulesAndPicture) {
  auto f = State();
  EXPECT_EQ(f[L"panelid"], L"997");
  RECT rc;
  GetWindowRect(panel_, &rc);
  // The panel picture is 850 x 520; the window is 110 taller.
  EXPECT_EQ(rc.right - rc.left, 850);
  EXPECT_EQ(rc.bottom - rc.top, 630);
  // Every key of the panel is a window of it; the V70B's MDI, REF, MPG and step keys are not.
  for (int id : {2010, 2023, 2013, 2015, 2024, 2025, 2054, 2053, 2017, 2018, 2020, 2021, 2012, 2038, 2034, 2035,
                 2036, 2031, 2032, 2033, 2028, 2029, 2030, 2039, 2037, 3059, 3060, 2056, 1062, 3061, 3062, 3063, 3035,
                 2055, 2048, 1067, 2051, 2027, 2042, 2043, 2044, 3006, 3000, 3001, 3002, 3003, 3004, 3005, 3031, 3032,
                 3036, 3039, 3040, 3026, 3020, 3021, 3007, 3008, 3009, 3022, 3025, 3027, 3030, 3016, 3018, 3056, 3057,
                 3047, 3048, 3049, 3050, 3051, 3052, 3053, 1042, 1043, 1049, 4000, 4003})
    EXPECT_NE(GetDlgItem(panel_, id), nullptr) << id;
  for (int id : {2008, 2009, 2011, 2040, 2041, 2046, 3013, 3015, 3033, 3034, 3038, 3041, 3042, 3043, 3046, 3055,
                 3058, 3010, 3012, 3019, 1041})
    EXPECT_EQ(GetDlgItem(panel_, id), nullptr) << id;
  // A restart begins from the V50E's rules in the core.
  conTestClearLog();
  host_->StopPanel();
  host_->StartPanel(parent_, 0, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
  EXPECT_EQ(CoreCalls({L"conSwitchSystem"}),
            std::vector<std::wstring>{L"conSwitchSystem(\"vantor\\V50E\", \"coderule\\melvar.cmt\", \"coderule\\melvar_macro.cmt\")"});
}

TEST_F(V50E, StepSizeCyclesOnFromTheIncrementTheCoreHolds) {
  const std::initializer_list<const wchar_t*> sel = {L"conSel_X1", L"conSel_X10", L"conSel_X100", L"conSel_X1000"};
  // The start-up leaves x1000 in the core: the cycle goes on with x1. It needs no power.
  ASSERT_FALSE(conIsPowerOn());
  ASSERT_EQ(conGetStepIncrement(), 1000);
  const struct {
    const wchar_t* call;
    int increment;
  } presses[] = {{L"conSel_X1()", 1}, {L"conSel_X10()", 10}, {L"conSel_X100()", 100}, {L"conSel_X1000()", 1000},
                 {L"conSel_X1()", 1}};
  for (const auto& p : presses) {
    conTestClearLog();
    Click(3063);
    EXPECT_EQ(CoreCalls(sel), std::vector<std::wstring>{p.call});
    EXPECT_EQ(conGetStepIncrement(), p.increment);
  }
  EXPECT_EQ(State()[L"stepindex"], L"0");
  // The handwheel's selector chose x100 meanwhile: the key continues from there.
  conOnSelIncRate(-0.785398f);
  ASSERT_EQ(conGetStepIncrement(), 100);
  conTestClearLog();
  Click(3063);
  EXPECT_EQ(CoreCalls(sel), std::vector<std::wstring>{L"conSel_X1000()"});
  EXPECT_EQ(State()[L"stepindex"], L"3");
  // The key lights only while held: no lamp stays.
  EXPECT_EQ(Leds().find(L"3063"), std::wstring::npos);
}

TEST_F(V50E, StepKeyTogglesBetweenStepAndJog) {
  conTestClearLog();
  Click(3035);  // unpowered: nothing
  EXPECT_EQ(conTestCountCalls(L"conSysModeSelect"), 0);
  Click(3050);
  ASSERT_TRUE(conIsPowerOn());
  // JOG, and STOP lit for the spindle the core reports stopped.
  EXPECT_EQ(Leds(), L"3008 3036 ");
  Click(3032);  // AUTO: program page
  ASSERT_EQ(State()[L"page"], L"2");
  conTestClearLog();
  Click(3035);
  EXPECT_EQ(CoreCalls({L"conSysModeSelect"}), std::vector<std::wstring>{L"conSysModeSelect(4)"});
  EXPECT_EQ(Leds(), L"3008 3035 ");
  EXPECT_EQ(State()[L"page"], L"1");
  EXPECT_TRUE(Visible(L"pos"));
  conTestClearLog();
  Click(3035);  // in STEP: the JOG key's work
  EXPECT_EQ(CoreCalls({L"conSysModeSelect"}), std::vector<std::wstring>{L"conSysModeSelect(6)"});
  EXPECT_EQ(Leds(), L"3008 3036 ");
  EXPECT_EQ(ModeCell(), L"1");
  // EDIT darkens the Step key as it darkens the other mode keys.
  Click(3035);
  Click(3031);
  EXPECT_EQ(Leds(), L"3008 3031 ");
  EXPECT_EQ(ModeCell(), L"0");
}

TEST_F(V50E, HandwheelKeysSelectMpgAndSwapTheirLamps) {
  Click(3061);  // unpowered: nothing
  EXPECT_EQ(Leds(), L"");
  Click(3050);
  conTestClearLog();
  Click(3061);
  EXPECT_EQ(CoreCalls({L"conSysModeSelect"}), std::vector<std::wstring>{L"conSysModeSelect(7)"});
  EXPECT_EQ(Leds(), L"3008 3061 ");
  EXPECT_EQ(State()[L"page"], L"1");
  conTestClearLog();
  Click(3062);
  EXPECT_EQ(CoreCalls({L"conSysModeSelect"}), std::vector<std::wstring>{L"conSysModeSelect(7)"});
  EXPECT_EQ(Leds(), L"3008 3062 ");
  // Another mode puts the handwheel lamp out, from a key or from the Step key.
  Click(3036);
  EXPECT_EQ(Leds(), L"3008 3036 ");
  Click(3061);
  Click(3035);
  EXPECT_EQ(Leds(), L"3008 3035 ");
}

TEST_F(V50E, OftAndParShowTheirPagesAndLamps) {
  Click(2043);  // unpowered: nothing
  EXPECT_EQ(State()[L"page"], L"1");
  Click(3050);
  ASSERT_TRUE(Visible(L"pos"));
  Click(2043);
  EXPECT_EQ(State()[L"page"], L"4");
  EXPECT_TRUE(Visible(L"par"));
  EXPECT_TRUE(Visible(L"runinfo"));
  EXPECT_FALSE(Visible(L"pos"));
  EXPECT_EQ(ModeCell(), L"3");
  EXPECT_EQ(Leds(), L"2043 3008 3036 ");
  conTestClearLog();
  Click(2042);
  EXPECT_EQ(State()[L"page"], L"3");
  EXPECT_TRUE(Visible(L"offset"));
  EXPECT_TRUE(Visible(L"subpos"));
  EXPECT_FALSE(Visible(L"par"));
  EXPECT_EQ(ModeCell(), L"4");
  EXPECT_EQ(Leds(), L"2042 3008 3036 ");
  EXPECT_EQ(CoreCalls({L"conSetPosDisplayMode"}), std::vector<std::wstring>{L"conSetPosDisplayMode(5)"});
  // Again: the page stays, the cell stays selected.
  Click(2042);
  EXPECT_EQ(State()[L"page"], L"3");
  EXPECT_EQ(ModeCell(), L"4");
  // DGN has no page.
  Click(2044);
  EXPECT_EQ(State()[L"page"], L"3");
}

TEST_F(V50E, ZeroReturnKeysReachTheCoreInEveryState) {
  for (bool powered : {false, true}) {
    if (powered) Click(3050);
    conTestClearLog();
    Clicks({2056, 1062, 3059, 3060});
    EXPECT_EQ(CoreCalls({L"conReturn2MacZero", L"conReturn2ProgRef"}),
              (std::vector<std::wstring>{L"conReturn2MacZero(&0)", L"conReturn2MacZero(&2)", L"conReturn2ProgRef(&0)",
                                         L"conReturn2ProgRef(&2)"}))
        << powered;
  }
}

TEST_F(V50E, PowerOffHidesTheLinesAndKeepsTheInputText) {
  Click(3050);
  Clicks({2042, 2013, 2034, 2035});  // OFT shows the input line; the keys type into it
  ASSERT_EQ(State()[L"input"], L"X12");
  Clicks({3061, 3020, 3039, 3026});  // handwheel, coolant, single block, rapid
  EXPECT_EQ(Leds(), L"2042 3008 3020 3026 3039 3061 ");
  HWND input = GetDlgItem(panel_, 1049);
  ASSERT_TRUE(IsWindowVisible(input));
  Click(3051);
  EXPECT_FALSE(conIsPowerOn());
  EXPECT_FALSE(IsWindowVisible(input));
  EXPECT_EQ(State()[L"input"], L"X12");
  EXPECT_FALSE(Visible(L"title"));
  EXPECT_FALSE(Visible(L"status"));
  EXPECT_FALSE(Visible(L"offset"));
  // Single block, rapid and the spindle's STOP go dark, and the coolant with the coolant the core
  // stops; the handwheel and OFT keep theirs.
  EXPECT_EQ(Leds(), L"2042 3061 ");
  EXPECT_FALSE(conIsWater());
  conSbk();
  conIn_EnableRapid();
}

TEST_F(V50E, TwoLetterKeysTapWithinASecondAndRewEscActOnlyOnTheProgramPage) {
  Clicks({3050, 2042});  // the offset page shows the input line
  const struct {
    int key;
    int clock;  // ms
    const wchar_t* input;
  } presses[] = {
      {2013, 1000, L"X"},   {2013, 1500, L"J"},    {2013, 1900, L"X"},  // X, J, X again
      {2013, 3100, L"XX"},                                               // 1.2 s later: a new X
      {2054, 3200, L"XXU"}, {2054, 3300, L"XX/"},                        // "/" in place of U
      {2037, 3400, L"XX/-"}, {2053, 3500, L"XX/-W"},                     // another key restarts
      {2039, 5000, L"XX/-W."},                                           // the decimal point first
  };
  for (const auto& p : presses) {
    host_->Command(L"clock", p.clock);
    Click(p.key);
    EXPECT_EQ(State()[L"input"], p.input) << p.key << " at " << p.clock;
  }
  host_->Command(L"clock", -1);
  // Rew and Esc belong to the program editor: elsewhere they change nothing.
  Clicks({2055, 1067});
  EXPECT_EQ(State()[L"input"], L"XX/-W.");
  EXPECT_EQ(State()[L"page"], L"3");
}

// No O, PRG or INSERT key: EDIT shows the directory, the name goes in as digits and IN creates
// the program; then the keys type into its text, Enter ends a block, Rew erases and Esc leaves
// for the directory. Every key is stored at once.
TEST_F(V50E, WritesAProgramOnItsOwnKeys) {
  auto prg = [&](const wchar_t* key) {
    return Fields(Section(host_->Describe(), L"prg"), L"=\t")[key];
  };
  Clicks({3050, 3031});
  ASSERT_EQ(prg(L"view"), L"1");  // the directory
  Clicks({2038, 2034, 2038, 2038});  // "0100" into the input line
  EXPECT_EQ(State()[L"input"], L"0100");
  Click(2051);
  EXPECT_EQ(prg(L"name"), L"O0100");
  EXPECT_EQ(prg(L"view"), L"4");
  EXPECT_EQ(State()[L"input"], L"");
  EXPECT_EQ(v70btest::StoredProgram(dir_, 100), "O0100\n%");
  // After the name: "G01X46F0.3", Enter, "Z-20". The point is the first of its key's two.
  Clicks({3005, 3005, 3005, 3005, 3005, 2027, 2010, 2038, 2034, 2013, 2031, 2033, 2017, 2038, 2039, 2036, 2027,
          2015, 2037, 2035, 2038});
  EXPECT_EQ(prg(L"text"), L"O0100|G01X46F0.3|Z-20|%");
  EXPECT_EQ(v70btest::StoredProgram(dir_, 100), "O0100\nG01X46F0.3\nZ-20\n%");
  Click(2055);  // Rew: the character before the caret
  EXPECT_EQ(v70btest::StoredProgram(dir_, 100), "O0100\nG01X46F0.3\nZ-2\n%");
  Click(1067);  // Esc: back to the directory, which lists the new program
  EXPECT_EQ(prg(L"view"), L"1");
  EXPECT_NE(prg(L"grid").find(L"O0100"), std::wstring::npos);
}

TEST_F(V50E, ScreenshotAfterPowerOn) {
  Click(3050);
  testsupport::PumpUntil([&] { return testsupport::ClientPixel(panel_, 60, 100) == RGB(65, 65, 65); });
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v50e_panel.bmp"));
  // The powered screen, the panel's body and a letter key's face.
  EXPECT_EQ(testsupport::ClientPixel(panel_, 60, 100), RGB(65, 65, 65));
  EXPECT_EQ(testsupport::ClientPixel(panel_, 10, 10), RGB(58, 60, 66));
  RECT r;
  GetWindowRect(GetDlgItem(panel_, 2010), &r);
  POINT p = {r.right - 6, (r.top + r.bottom) / 2};
  ScreenToClient(panel_, &p);
  EXPECT_EQ(testsupport::ClientPixel(panel_, p.x, p.y), RGB(0x99, 0xB9, 0xB9));
  // The cursor-up key shows its picture from the program folder's media: the arrow's ink.
  GetWindowRect(GetDlgItem(panel_, 3003), &r);
  POINT a = {(r.left + r.right) / 2, r.top + (r.bottom - r.top - 24) / 2 + 9};
  ScreenToClient(panel_, &a);
  EXPECT_EQ(testsupport::ClientPixel(panel_, a.x, a.y), RGB(30, 34, 40));
}

}  // namespace
