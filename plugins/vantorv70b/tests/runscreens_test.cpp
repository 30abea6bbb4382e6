// What the Vantor screens say while the core runs a program, through the real plug-in and core
// in the test host: the run information's modal codes, feed and actual rate from a run through a
// feed hold and its resumption to its end and the start of the next run, and the title line over
// the program page whatever page and mode it was reached from. Read back through the inspection
// export.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;
using v70btest::Narrow;
using v70btest::Section;

enum Model : uint8_t { kV70B = 1, kV70C = 2, kV70I = 3 };
enum Key {
  kPos = 2040,
  kPrg = 2041,
  kOft = 2042,
  kReset = 3006,
  kEdit = 3031,
  kAuto = 3032,
  kMdi = 3033,
  kRef = 3034,
  kJog = 3036,
  kSingleBlock = 3039,
  kPowerOn = 3050,
  kFeedHold = 3052,
  kCycleStart = 3053,
};


// The text of a described cell line ("name row,col<TAB>text<TAB>..."), or "<none>".
std::wstring CellText(const std::wstring& section, const std::wstring& cell) {
  size_t at = section.find(L"\n" + cell + L"\t");
  if (at == std::wstring::npos) return L"<none>";
  at += cell.size() + 2;
  return section.substr(at, section.find_first_of(L"\t\n", at) - at);
}

class RunScreens : public ::testing::TestWithParam<uint8_t> {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("runscreens_", {L"\\programs"});
    ASSERT_TRUE(testsupport::WriteAll(dir_ + L"\\programs\\O0001.cnc", v70btest::kRunScreensProgram));
    ASSERT_TRUE(v70btest::StartCore(dir_));
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70btest::TestDll(), false, host_, boxes_, parent_));
  }
  void TearDown() override {
    if (conIsSbk()) conSbk();
    conOnReset();
    conTestSetTimeScale(1);
    testsupport::PumpFor(50);
    v70btest::EndPanelTest(host_, boxes_, parent_);
  }
  void Start(uint8_t model) {
    model_ = model;
    // The program opened last is the one power on opens.
    ASSERT_NE(conSysOpenNCForFormattedStr(L"O0001", 1, 0), nullptr);
    host_->StartPanel(parent_, model, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
    if (conIsEStop()) conEmergencyStop();
    Click(kPowerOn);
    ASSERT_TRUE(conIsPowerOn());
  }
  void Click(int id) {
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    testsupport::PumpMessages();
  }
  std::wstring Runinfo() { return Section(host_->Describe(), L"runinfo"); }
  // The modal table's cell (row counted under the V70C-style table's heading).
  std::wstring Modal(int row, int col) {
    const int r = model_ == kV70B ? row : row + 1;
    return CellText(Runinfo(), L"modal " + std::to_wstring(r) + L"," + std::to_wstring(col));
  }
  // Where the panel shows the actual rate, and its text for a rate.
  std::wstring Actual() { return CellText(Runinfo(), model_ == kV70B ? L"value 1,1" : L"feedbox 0,0"); }
  std::wstring ActualOf(int rate) {
    return model_ == kV70B ? std::to_wstring(rate) + L".00" : L"F" + std::to_wstring(rate);
  }
  // Pumps until `done` holds (at most 20 s); false when it never did.
  bool WaitFor(const std::function<bool()>& done) {
    for (const DWORD t0 = GetTickCount(); GetTickCount() - t0 < 20000; testsupport::PumpFor(20))
      if (done()) return true;
    return done();
  }
  std::wstring Shown() {
    return L"modal " + Modal(0, 0) + L" " + Modal(2, 0) + L" " + Modal(2, 1) + L", actual " + Actual();
  }

  std::wstring dir_;
  PluginHost* host_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
  uint8_t model_ = kV70B;
};

std::string ModelName(const ::testing::TestParamInfo<uint8_t>& info) {
  return info.param == kV70B ? "V70B" : info.param == kV70C ? "V70C" : "V70I";
}

// Run, feed hold, cycle start, the program's end and the next run (stopped after its first block
// by single block): the modal motion, M and F cells and the actual rate each step.
TEST_P(RunScreens, RunInformationFollowsTheRunThroughHoldResumeEndAndTheNextRun) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
  Click(kAuto);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<bool()> reached;
    const wchar_t *motion, *mcode, *feed;
    int actual;
  } steps[] = {
      {"run", [&] { Click(kCycleStart); }, [&] { return Actual() == ActualOf(300); }, L"G01", L"M03", L"F300", 300},
      {"hold", [&] { Click(kFeedHold); }, [&] { return conIsFeedHold() && Actual() == ActualOf(0); }, L"G01", L"M03",
       L"F300", 0},
      // The held move goes on: the rate it moves at, not the hold's 0.
      {"resume", [&] { Click(kCycleStart); }, [&] { return Actual() == ActualOf(300); }, L"G01", L"M03", L"F300", 300},
      {"end", [&] { conTestSetTimeScale(1000); }, [&] { return !conIsAutoRun() && Modal(2, 0) == L"M30"; }, L"G01",
       L"M30", L"F300", 0},
      // Held after its first block by single block. This run has run no M code yet: the last
      // one stays shown (M00 would be a program stop). The modal F stays.
      {"next run",
       [&] {
         Click(kSingleBlock);
         Click(kCycleStart);
       },
       [&] { return conIsAutoRun() && !conIsFeedHold() && Modal(0, 0) == L"G00"; }, L"G00", L"M30", L"F300", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    ASSERT_TRUE(WaitFor(s.reached)) << "shown: " << Narrow(Shown()) << "; machine Z " << conTestGetMachinePos(2);
    EXPECT_EQ(Modal(0, 0), s.motion);
    EXPECT_EQ(Modal(2, 0), s.mcode);
    EXPECT_EQ(Modal(2, 1), s.feed);
    EXPECT_EQ(Modal(1, 1), L"G98") << "the program's feed mode";
    EXPECT_EQ(Actual(), ActualOf(s.actual));
  }
  // RESET: the power-on modal codes.
  Click(kReset);
  ASSERT_TRUE(WaitFor([&] { return Modal(0, 0) == L"G00" && Modal(2, 1) == L"F0"; })) << Narrow(Shown());
  EXPECT_EQ(Modal(1, 1), L"G99");
  EXPECT_EQ(Modal(2, 0), L"M30");
}
INSTANTIATE_TEST_SUITE_P(Panels, RunScreens, ::testing::Values(kV70B, kV70C, kV70I), ModelName);

// V70C: EDIT during a held run, then AUTO, reloads the program from its top; the held block's line
// is highlighted again on the program page and the position page's program pane, and stays so
// once cycle start resumes the block (which tells no line of its own).
TEST_F(RunScreens, V70CHighlightsTheHeldLineAgainAfterEditAndAuto) {
  ASSERT_NO_FATAL_FAILURE(Start(kV70C));
  Click(kAuto);
  Click(kCycleStart);
  ASSERT_TRUE(WaitFor([&] { return Actual() == ActualOf(300); })) << Narrow(Shown());
  Click(kFeedHold);
  ASSERT_TRUE(WaitFor([&] { return conIsFeedHold(); }));
  testsupport::PumpFor(50);
  auto carets = [&] {
    const std::wstring d = host_->Describe();
    return v70btest::Fields(Section(d, L"prg"))[L"caret"] + L"," + v70btest::Fields(Section(d, L"pos"))[L"panecaret"];
  };
  const std::wstring held = carets();
  ASSERT_EQ(held.substr(held.find(L',') + 1), L"3") << "the G01 line: " << Narrow(held);
  Click(kEdit);
  Click(kAuto);
  EXPECT_TRUE(WaitFor([&] { return carets() == held; })) << Narrow(carets());
  Click(kCycleStart);
  ASSERT_TRUE(WaitFor([&] { return !conIsFeedHold() && Actual() == ActualOf(300); })) << Narrow(Shown());
  EXPECT_EQ(carets(), held);
}

// V70C through the real core: a facing pass at constant surface speed with the spindle override
// raised to 110 % on the panel's key. The X shown falls to the centre, the S shown follows it up
// to G50's limit and never beyond, and the actual feed is F times that S.
TEST_F(RunScreens, V70CShowsXSAndTheFeedFollowingAConstantSurfaceSpeedPass) {
  ASSERT_TRUE(testsupport::WriteAll(dir_ + L"\\programs\\O0001.cnc",
                                    "O0001\r\nG50 X200. Z300.\r\nG50 S2000\r\nG96 S150\r\nG99 M03\r\nG00 X80. Z2.\r\n"
                                    "G00 Z0\r\nG01 X0 F0.05\r\nG00 Z5.\r\nG00 X200. Z300.\r\nM30\r\n%"));
  ASSERT_NO_FATAL_FAILURE(Start(kV70C));
  Click(kAuto);
  Click(3012);   // spindle override +
  ASSERT_NEAR(conGetSpRate(), 1.1, 1e-9);
  conTestSetTimeScale(10);
  Click(kCycleStart);
  const double kPi = 3.14159265358979323846;
  struct Seen {
    double x;
    int s, f;
  };
  std::vector<Seen> pass;
  for (const DWORD t0 = GetTickCount(); conIsAutoRun() && GetTickCount() - t0 < 60000;) {
    testsupport::PumpFor(20);
    const std::wstring d = host_->Describe();
    auto pos = v70btest::Fields(Section(d, L"pos"), L"\t");
    auto run = v70btest::Fields(Section(d, L"runinfo"), L"\t");
    const std::wstring feed = CellText(Runinfo(), L"feedbox 0,0");
    if (pos[L"abs2"] != L"0.000" || run[L"spindle"].size() < 2 || feed.size() < 2) continue;
    const double x = _wtof(pos[L"abs0"].c_str());
    if (x < 0.5 || x > 79.5) continue;
    pass.push_back({x, _wtoi(run[L"spindle"].c_str() + 1), _wtoi(feed.c_str() + 1)});
  }
  EXPECT_FALSE(conIsAutoRun());
  ASSERT_GT(pass.size(), 10u) << "the pass was seen too seldom";
  int top = 0;
  for (size_t i = 0; i < pass.size(); ++i) {
    const Seen& k = pass[i];
    SCOPED_TRACE(testing::Message() << "X" << k.x << " S" << k.s << " F" << k.f);
    if (i > 0) {
      EXPECT_LE(k.x, pass[i - 1].x) << "X went back";
    }
    // a step of the core's thread may be half told: S within a few per cent of the X shown
    const double expect = std::min(150000.0 * 1.1 / (kPi * k.x), 2000.0);
    EXPECT_NEAR(expect, k.s, expect * 0.05 + 2);
    EXPECT_LE(k.s, 2000);
    EXPECT_NEAR(0.05 * k.s, k.f, 0.05 * k.s * 0.05 + 1);
    top = std::max(top, k.s);
  }
  EXPECT_EQ(2000, top) << "G50's limit near the centre";
  double one = 1.0;
  conSetSpRate(&one);
}

// V70B: the title line over the program page names that page, whichever page and mode led there
// (the program's text shown, in every mode), and the page left takes its own name back.
using PageTitles = RunScreens;
TEST_F(PageTitles, TheProgramPageNamesItselfWhateverPageAndModeCameBefore) {
  ASSERT_NO_FATAL_FAILURE(Start(kV70B));
  auto title = [&] { return v70btest::Fields(Section(host_->Describe(), L"title"), L"=\t")[L"title"]; };
  // EDIT shows the program page with the program power on opened, in its text view.
  Click(kEdit);
  ASSERT_EQ(v70btest::Fields(Section(host_->Describe(), L"prg"), L"=\t")[L"view"], L"0");
  struct Case {
    int mode, from;
    const wchar_t* prgTitle;
  } cases[] = {
      {kJog, kPos, L"程式"},        {kJog, kOft, L"程式"},        {kRef, kOft, L"程式"},
      {kAuto, kOft, L"程式(自动)"}, {kEdit, kPos, L"程式(编辑)"}, {kMdi, kOft, L"程式(MDI)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.prgTitle));
    Click(c.mode);
    Click(c.from);
    const std::wstring fromTitle = title();
    ASSERT_EQ(fromTitle.find(L"程式"), std::wstring::npos) << Narrow(fromTitle);
    Click(kPrg);
    EXPECT_EQ(v70btest::Fields(host_->Describe())[L"page"], L"2");
    EXPECT_EQ(title(), c.prgTitle);
    Click(c.from);
    EXPECT_EQ(title(), fromTitle);
  }
}

}  // namespace
