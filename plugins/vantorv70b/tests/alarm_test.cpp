// Every alarm the core raises is shown on every Vantor panel, in its title line: number, text in
// the language in force and program line, until RESET clears it. The alarms are raised by the real
// core: three by the analysis of a program, one by a run past the X travel, one by a rapid into
// the workpiece, one by a feed into the chuck.
#include <gtest/gtest.h>
#include <windows.h>

#include <d3d9.h>

#include <functional>
#include <string>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::PluginHost;
using v70btest::Narrow;
using v70btest::Section;

size_t Count(const std::wstring& text, const std::wstring& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PanelAlarms : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("alarm_", {L"\\programs", L"\\ncdata"});
    // G54 puts the work zero on the bar's face: at machine X-200 Z-100 the tool's point meets it.
    testsupport::WriteAll(dir_ + L"\\ncdata\\workcoord.ini", "[WORK]\r\nG54=-200,0,-100\r\n");
    ASSERT_TRUE(v70btest::StartCore(dir_));
    conTestSetTimeScale(100);
    v70btest::SetBar50x100();
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70btest::TestDll(), false, host_, boxes_, parent_));
  }
  void TearDown() override {
    delete host_;
    for (const auto& b : boxes_->boxes) ADD_FAILURE() << "unexpected box: " << Narrow(b.text);
    delete boxes_;
    DestroyWindow(parent_);
    testsupport::PumpMessages();
    conTestSetTimeScale(1);
    v70btest::StopCore();
  }
  void Start(uint8_t model) {
    host_->StartPanel(parent_, model, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
    if (conIsEStop()) conEmergencyStop();
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(3050, BN_CLICKED), 0);
    host_->PumpAsHost();  // the power-on notices come from this thread
    ASSERT_TRUE(conIsPowerOn());
  }

 public:
  // Analysis, and a run when the analysis accepts the program, until an alarm is in force.
  void Raise(const wchar_t* program) {
    conTestSetMachinePos(0, 0);
    conTestSetMachinePos(2, 0);
    conSysModeSelect(2);
    const int kind = 0;
    if (conSysAnalysis(&kind, L"O0100", program)) {
      conOnCycStart();
      // The run raises it on the core's thread, which posts its notice as it does.
      wchar_t info[256];
      testsupport::PumpUntil([&] { return conGetAlarmInfo(info, 256) != 0; });
    }
    host_->PumpAsHost();
  }
  std::wstring Title() { return Section(host_->Describe(), L"title"); }

  std::wstring dir_;
  PluginHost* host_ = nullptr;
  testsupport::MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

struct AlarmCase {
  const wchar_t* program;
  const wchar_t* shown;  // the line (its start, when the run adds a place)
};
const AlarmCase kAlarms[] = {
    {L"G21 G99\r\nG01 X20. Z-10. F0.2\r\nM30\r\n", L"报警 022 每转进给时没有主轴转速  O0100 第2行"},
    {L"G00 X60.\r\nG01X20Z-10F\r\nM30\r\n", L"报警 005 地址后没有数据  O0100 第2行"},
    // a tool no station of the turret has
    {L"G00 X60.\r\nT9999\r\nG00 X20.\r\nM30\r\n", L"报警 032 刀具号非法  O0100 第2行"},
    {L"G00 U100.\r\nM30\r\n", L"报警 500 超程 +X"},
    {L"G54 G00 X100. Z50.\r\nG00 X20. Z-10.\r\nM30\r\n", L"报警 600 快速移动撞上工件"},
    // a feed along the bar into the jaws: no rapid move, the tool met the chuck
    {L"G54 G99 T0101 M03 S800\r\nG00 X60. Z-60.\r\nG01 Z-120. F0.3\r\nM30\r\n", L"报警 604 刀具撞上卡盘"},
};

void CheckEachAlarm(PanelAlarms& t, const char* model) {
  for (const AlarmCase& c : kAlarms) {
    SCOPED_TRACE(std::string(model) + " " + Narrow(c.shown));
    t.Raise(c.program);
    const std::wstring title = t.Title();
    // the slot that says what the line shows and the cell that shows it
    EXPECT_EQ(Count(title, c.shown), 2u) << Narrow(title);
    conOnReset();
    testsupport::PumpUntil([&] { return Count(t.Title(), L"报警") == 0; });
    const std::wstring after = t.Title();
    EXPECT_EQ(Count(after, L"报警"), 0u) << "RESET clears it: " << Narrow(after);
  }
}

}  // namespace

TEST_F(PanelAlarms, V50E) {
  Start(0);
  CheckEachAlarm(*this, "V50E");
}
TEST_F(PanelAlarms, V70B) {
  Start(1);
  CheckEachAlarm(*this, "V70B");
}
TEST_F(PanelAlarms, V70C) {
  Start(2);
  CheckEachAlarm(*this, "V70C");
}
TEST_F(PanelAlarms, V70I) {
  Start(3);
  CheckEachAlarm(*this, "V70I");
}

// The language in force: English has no table text for the alarm, so the core's own is shown.
TEST_F(PanelAlarms, EnglishShowsTheCoresText) {
  ASSERT_TRUE(conSysWriteConfig(L"\\config.ini", L"SYSTEM", L"language", L"en"));
  conSysInitializeSysController();
  Start(1);
  Raise(kAlarms[0].program);
  EXPECT_EQ(Count(Title(), L"ALARM 022 NO SPINDLE SPEED FOR FEED PER REVOLUTION  O0100 LINE 2"), 2u) << Narrow(Title());
}

// A trainee jogs past the end of the X travel with the panel's keys: the panel names the
// over-travel alarm, keeps it while the axis goes back, and RESET clears it.
TEST_F(PanelAlarms, JogPastTheTravelShowsTheOverTravelUntilReset) {
  Start(1);
  conTestSetTimeScale(1);
  auto press = [&](int id) {  // a click of a key, as the mouse gives it
    HWND key = GetDlgItem(panel_, id);
    ASSERT_NE(key, nullptr) << id;
    PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    host_->PumpAsHost();
  };
  // A key held down until the core's thread has moved the axis as `moved` wants (or the limit).
  auto hold = [&](int id, const std::function<bool()>& moved) {
    HWND key = GetDlgItem(panel_, id);
    PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    host_->PumpAsHost();
    testsupport::PumpUntil(moved);
    PostMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    host_->PumpAsHost();
  };
  const int kJog = 3036, kXPlus = 3025, kXMinus = 3027, kReset = 3006;
  press(kJog);
  ASSERT_TRUE(conSysModeCmp(6));
  conTestSetMachinePos(0, -0.5);
  hold(kXPlus, [&] { return conTestGetMachinePos(0) == 0.0 && Count(Title(), L"报警 500 超程 +X") == 2u; });
  EXPECT_EQ(conTestGetMachinePos(0), 0.0) << "stopped at the end of the travel";
  EXPECT_EQ(Count(Title(), L"报警 500 超程 +X"), 2u) << Narrow(Title());
  hold(kXMinus, [] { return conTestGetMachinePos(0) < 0.0; });
  EXPECT_LT(conTestGetMachinePos(0), 0.0);
  EXPECT_EQ(Count(Title(), L"报警 500 超程 +X"), 2u) << "kept until RESET: " << Narrow(Title());
  press(kReset);
  testsupport::PumpUntil([&] { return Count(Title(), L"报警") == 0; });
  EXPECT_EQ(Count(Title(), L"报警"), 0u) << "RESET clears it: " << Narrow(Title());
}

// The emergency stop is shown where each panel shows alarms while it is in force; RESET leaves
// it, its release takes it away.
TEST_F(PanelAlarms, EveryPanelShowsTheEmergencyStopWhileItIsInForce) {
  for (uint8_t model : {0, 1, 2, 3}) {
    SCOPED_TRACE(model);
    if (model) host_->StopPanel();
    Start(model);
    auto key = [&](int id) {
      SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      host_->PumpAsHost();  // the core's notices come from this thread
      host_->PumpAsHost();
    };
    EXPECT_EQ(Count(Title(), L"急停报警"), 0u);
    key(3049);  // pressed
    ASSERT_TRUE(conIsEStop());
    EXPECT_GE(Count(Title(), L"急停报警"), 1u) << Narrow(Title());
    key(3006);  // RESET while pressed
    EXPECT_GE(Count(Title(), L"急停报警"), 1u) << Narrow(Title());
    key(3049);  // released
    ASSERT_FALSE(conIsEStop());
    EXPECT_EQ(Count(Title(), L"急停报警"), 0u) << Narrow(Title());
  }
}

// Another panel picked while the machine is powered starts unpowered, its power-on key works at
// once, and the machine stands where it stood.
TEST_F(PanelAlarms, APanelPickedOnAPoweredMachineComesUpWithItsPowerKey) {
  Start(1);
  conTestSetMachinePos(0, -30);
  conTestSetMachinePos(2, -70);
  host_->StopPanel();
  host_->StartPanel(parent_, 2, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
  testsupport::PumpMessages();
  panel_ = PluginHost::PanelWindow(parent_);
  ASSERT_NE(panel_, nullptr);
  EXPECT_FALSE(conIsPowerOn()) << "the switch powered the machine off";
  SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(3050, BN_CLICKED), 0);
  host_->PumpAsHost();
  EXPECT_TRUE(conIsPowerOn());
  EXPECT_EQ(conTestGetMachinePos(0), -30.0);
  EXPECT_EQ(conTestGetMachinePos(2), -70.0);
}
