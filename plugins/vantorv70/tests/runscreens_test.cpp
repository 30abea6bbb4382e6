// What the V70 panel says while the core runs a program and as its pages change, through the
// test host with the real core: the position page's G codes and actual rate through a run, a feed
// hold and its resumption, the program's end and the next run; the title and the five soft-key
// labels of each page whatever page came before.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "V70Panel.h"

namespace {

using v70btest::Narrow;

enum Key {
  kLeftSoft = 2001,
  kF1 = 2002,
  kPos = 2040,
  kPrg = 2041,
  kOft = 2042,
  kPar = 2043,
  kSet = 2047,
  kReset = 3006,
  kAuto = 3032,
  kSingleBlock = 3039,
  kPowerOn = 3050,
  kFeedHold = 3052,
  kCycleStart = 3053,
};


class V70RunScreens : public v70test::V70Panel {
 protected:
  void SetUp() override {
    // The store reads its folder when the core starts: the program is there first.
    dir_ = v70btest::ProgramFolder("v70run_", {L"\\programs"});
    ASSERT_TRUE(testsupport::WriteAll(dir_ + L"\\programs\\O0001.cnc", v70btest::kRunScreensProgram));
    ASSERT_TRUE(v70btest::StartCore(dir_));
    testsupport::PluginHost::ClearRecords();
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70test::TestDll(), true, host_, boxes_, parent_));
    // The program opened last is the one power on opens.
    ASSERT_NE(conSysOpenNCForFormattedStr(L"O0001", 1, 0), nullptr);
    Start();
    ASSERT_NE(panel_, nullptr);
    if (conIsEStop()) conEmergencyStop();
    Command(kPowerOn);
    ASSERT_TRUE(conIsPowerOn());
  }
  void TearDown() override {
    if (conIsSbk()) conSbk();
    conOnReset();
    conTestSetTimeScale(1);
    testsupport::PumpFor(50);
    V70Panel::TearDown();
  }
  // The key's command, as its click sends it (hidden keys and shown ones alike).
  void Command(int id) {
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel_, id)));
    testsupport::PumpMessages();
  }
  bool WaitFor(const std::function<bool()>& done) {
    for (const DWORD t0 = GetTickCount(); GetTickCount() - t0 < 20000; testsupport::PumpFor(20))
      if (done()) return true;
    return done();
  }
  std::wstring Title() {
    const std::wstring t = State()[L"title"];
    return t.substr(0, t.find(L'|'));
  }
};

// Run, feed hold, cycle start, the program's end and the next run (stopped after its first block
// by single block): the G-code field and the actual rate each step.
TEST_F(V70RunScreens, PositionFieldsFollowTheRunThroughHoldResumeEndAndTheNextRun) {
  Command(kAuto);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<bool()> reached;
    const wchar_t *gcodes, *actual;
  } steps[] = {
      {"run", [&] { Command(kCycleStart); }, [&] { return PosField(L"实际速率") == L"实际速率:300.00"; },
       L"G功能码:  G01,G98", L"实际速率:300.00"},
      {"hold", [&] { Command(kFeedHold); },
       [&] { return conIsFeedHold() && PosField(L"实际速率") == L"实际速率:0.00"; }, L"G功能码:  G01,G98",
       L"实际速率:0.00"},
      // The held move goes on: the rate it moves at, not the hold's 0.
      {"resume", [&] { Command(kCycleStart); }, [&] { return PosField(L"实际速率") == L"实际速率:300.00"; },
       L"G功能码:  G01,G98", L"实际速率:300.00"},
      {"end", [&] { conTestSetTimeScale(1000); },
       [&] { return !conIsAutoRun() && PosField(L"实际速率") == L"实际速率:0.00"; }, L"G功能码:  G01,G98",
       L"实际速率:0.00"},
      {"next run",
       [&] {
         Command(kSingleBlock);
         Command(kCycleStart);
       },
       [&] { return conIsAutoRun() && PosField(L"G功能码") == L"G功能码:  G00,G98"; }, L"G功能码:  G00,G98",
       L"实际速率:0.00"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    ASSERT_TRUE(WaitFor(s.reached)) << "shown: " << Narrow(State()[L"posfields"]) << "; machine Z "
                                    << conTestGetMachinePos(2);
    EXPECT_EQ(PosField(L"G功能码"), s.gcodes);
    EXPECT_EQ(PosField(L"实际速率"), s.actual);
  }
  // RESET: the power-on modal codes.
  Command(kReset);
  EXPECT_TRUE(WaitFor([&] { return PosField(L"G功能码") == L"G功能码:  G00,G99"; })) << Narrow(State()[L"posfields"]);
}

// The program page's 现模 view during a held cut: the modal codes, F, S and T the machine has in
// force (those the position page shows), each G code in its group's row of the modal column and
// the values beside their letters; live while it is up, and after RESET the codes of RESET.
TEST_F(V70RunScreens, CurrentModalViewShowsTheMachinesCodesFeedSpindleAndTool) {
  Command(kAuto);
  Command(kCycleStart);
  ASSERT_TRUE(WaitFor([&] { return PosField(L"实际速率") == L"实际速率:300.00"; })) << Narrow(State()[L"posfields"]);
  Command(kFeedHold);
  ASSERT_TRUE(WaitFor([&] { return conIsFeedHold(); }));
  testsupport::PumpFor(50);
  Command(kPrg);
  Command(kF1 + 2);  // 现模
  auto f = State();
  ASSERT_EQ(f[L"mdishown"], L"1");
  // The tool as the position page's S/T field shows it.
  const std::wstring st = PosField(L"S:");
  const std::wstring tool = st.substr(st.find_last_of(L' ') + 1);
  EXPECT_EQ(st.substr(0, 7), L"S:  500") << Narrow(st);
  const std::wstring rows = f[L"mdimodal"];
  EXPECT_EQ(rows, L",X,|G01,Y,|G18,Z,|,R,|G98,F,300|G54,H,|G21,M,|G40,S,500|,T," + tool + L"|,P,|G97,Q,|,,")
      << Narrow(rows);
  // While it is up, what the core tells next.
  Command(kReset);
  EXPECT_TRUE(WaitFor([&] { return State()[L"mdimodal"].find(L"|G00,Y,|") != std::wstring::npos; }))
      << Narrow(State()[L"mdimodal"]);
  EXPECT_NE(State()[L"mdimodal"].find(L"|G99,F,0|"), std::wstring::npos) << Narrow(State()[L"mdimodal"]);
}

// Each page shows its own title and soft-key labels, whichever page came before; a page whose soft
// keys do nothing offers none of another page's.
TEST_F(V70RunScreens, EveryPageShowsItsOwnTitleAndSoftKeys) {
  const std::wstring posKeys = L" 相对 | 绝对 | 综合 |   |   ";
  const std::wstring prgKeys = L" MDI模 | 程序 | 现模 | 次模 | 目录 ";
  struct Step {
    std::vector<int> keys;
    const wchar_t* page;  // the pages shown
    const wchar_t* title;
    std::wstring softkeys;
  } steps[] = {
      {{kSet}, L"set", L"设置", L" 设置1 | 设置2 | 设置3 ||"},
      {{kPos}, L"pos", L"现在位置", posKeys},    // from SET: not the setting keys
      {{kPar}, L"par", L"参数", L" 参数 ||||"},  // display only: no 位置 that does nothing
      {{kPrg}, L"prg", L"程式", prgKeys},
      {{kPos}, L"pos", L"现在位置", posKeys},
      {{kPrg}, L"prg", L"程式", prgKeys},  // from POS, to the program's directory
      {{kOft}, L"offset", L"刀具补正", L" 偏置 | 宏变量 | 宏变量 ||"},
      {{kPrg}, L"prg", L"程式", prgKeys},
      // The left soft key: the page menu over the position page, which names itself.
      {{kLeftSoft}, L"pos", L"现在位置", L" 位置 | 程序 | 偏置 | 参数 | 诊断 "},
      {{kF1}, L"pos", L"现在位置", posKeys},
  };
  for (const Step& s : steps) {
    for (int k : s.keys) Command(k);
    SCOPED_TRACE(s.keys.back());
    auto st = State();
    EXPECT_EQ(st[L"pages"], s.page);
    EXPECT_EQ(Title().rfind(s.title, 0), 0u) << Narrow(Title());
    EXPECT_EQ(st[L"softkeys"], s.softkeys);
  }
}

}  // namespace
