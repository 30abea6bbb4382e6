// The hardware panel's key codes through sysVMC2PC, called from another thread as the host's
// serial listen thread does, while the panel's thread pumps: every action runs on the panel's
// thread, in arrival order, once per physical key.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::PluginHost;

struct Call {
  std::wstring text;
  DWORD thread;
};

std::vector<Call> CoreCalls(std::initializer_list<const wchar_t*> names) {
  std::vector<Call> out;
  for (int i = 0, n = conTestLogCount(); i < n; ++i) {
    wchar_t name[64], args[512];
    DWORD thread = 0;
    if (!conTestLogEntry(i, name, 64, args, 512, &thread)) continue;
    for (const wchar_t* want : names)
      if (wcscmp(name, want) == 0) out.push_back({std::wstring(name) + L"(" + args + L")", thread});
  }
  return out;
}

class V70BDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("dispatch_");
    ASSERT_TRUE(v70btest::StartCore(dir_));
    boxes_ = new testsupport::MessageBoxRecorder(IDOK);
    host_ = new PluginHost(v70btest::TestDll());
    ASSERT_TRUE(host_->Loaded());
    parent_ = PluginHost::CreateHostWindow(1000, 800);
    host_->StartPanel(parent_, Model(), 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
  }
  void TearDown() override {
    delete host_;
    delete boxes_;
    DestroyWindow(parent_);
    testsupport::PumpMessages();
    v70btest::StopCore();
  }
  virtual uint8_t Model() const { return 1; }
  // Sends (code, state) pairs from a second thread while this thread pumps as the host does;
  // returns once the thread is done and everything it handed over has run.
  void FromListenThread(const std::vector<std::pair<uint8_t, uint8_t>>& keys) { host_->KeysFromListenThread(keys); }
  void PowerOn() {
    FromListenThread({{99, 1}, {99, 0}, {63, 1}, {63, 0}});
    ASSERT_TRUE(conIsPowerOn());
    ASSERT_FALSE(conIsEStop());
  }
  std::wstring dir_;
  PluginHost* host_ = nullptr;
  testsupport::MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
};

std::string Narrow(const std::vector<Call>& calls) {
  std::string s;
  for (const Call& c : calls) s += std::string(c.text.begin(), c.text.end()) + " ";
  return s;
}

}  // namespace

TEST_F(V70BDispatch, CodesRunOnThePanelThreadInOrderOncePerKey) {
  // Power on and release the emergency stop from the hardware panel (press and release each).
  conTestClearLog();
  FromListenThread({{99, 1}, {99, 0}, {63, 1}, {63, 0}});
  ASSERT_TRUE(conIsPowerOn());
  EXPECT_EQ(conTestCountCalls(L"conEmergencyStop"), 1) << "one press of the emergency-stop key toggles it once";

  conTestClearLog();
  FromListenThread({{69, 1}, {69, 0},     // REF
                    {84, 1}, {84, 0},     // X+ held, then released
                    {66, 1}, {66, 0},     // MDI
                    {75, 1}, {75, 0},     // reset without analysis
                    {200, 1}, {4, 1}});   // nothing
  std::vector<Call> calls = CoreCalls({L"conSysModeSelect", L"conOnTravelAxis", L"conStopTravelAxis", L"conOnReset",
                                       L"conSysAnalysis"});
  std::vector<std::wstring> texts;
  for (const Call& c : calls) {
    texts.push_back(c.text);
    EXPECT_EQ(c.thread, GetCurrentThreadId()) << "every action runs on the panel's thread: " << std::string(c.text.begin(), c.text.end());
  }
  ASSERT_EQ(texts.size(), 5u) << ::testing::PrintToString(std::vector<std::string>(
      [&] { std::vector<std::string> v; for (auto& t : texts) v.emplace_back(t.begin(), t.end()); return v; }()));
  EXPECT_EQ(texts[0].rfind(L"conSysModeSelect(5", 0), 0u);
  EXPECT_EQ(texts[1].rfind(L"conOnTravelAxis(0, 0", 0), 0u);
  EXPECT_EQ(texts[2].rfind(L"conStopTravelAxis(", 0), 0u);
  EXPECT_EQ(texts[3].rfind(L"conSysModeSelect(1", 0), 0u);
  EXPECT_EQ(texts[4].rfind(L"conOnReset(", 0), 0u);
}

TEST_F(V70BDispatch, LettersFromTwoKeysNeverContinueOneMultiTap) {
  FromListenThread({{99, 1}, {99, 0}, {63, 1}, {63, 0}, {66, 1}, {66, 0}});  // MDI: letters go to the input line
  // "P/Q" then "R/V" at once: two letters typed, not Q.
  FromListenThread({{9, 1}, {9, 0}, {11, 1}, {11, 0}});
  std::wstring d = host_->Describe();
  EXPECT_NE(d.find(L"PR"), std::wstring::npos) << std::string(d.begin(), d.end());
  // The same key twice within a second continues its own sequence.
  FromListenThread({{9, 1}, {9, 0}, {9, 1}, {9, 0}});
  d = host_->Describe();
  EXPECT_NE(d.find(L"PRQ"), std::wstring::npos) << std::string(d.begin(), d.end());
}

TEST_F(V70BDispatch, CodeTableRunsInArrivalOrderOnThePanelThread) {
  PowerOn();
  conSysModeSelect(6);
  conTestClearLog();
  // Each row: the packets of one physical key (press, release) and what the core sees.
  struct Key {
    uint8_t code;
    std::vector<std::wstring> calls;  // core calls made on the panel's thread, in order
  } keys[] = {
      {71, {L"conSbk()"}},                                     // single block: once per key
      {77, {L"conWater()"}},                                   // coolant: once per key
      {76, {L"conDry()"}},                                     // dry run
      {79, {L"conMstLock()"}},                                 // auxiliary lock
      {81, {L"conZal()"}},                                     // machine lock
      {81, {L"conZal()"}},
      {83, {L"conIn_EnableRapid()"}},                          // rapid
      {84, {L"conOnTravelAxis(0, 0)", L"conStopTravelAxis(1)"}},  // X+ held then released
      {85, {L"conOnTravelAxis(0, 1)", L"conStopTravelAxis(1)"}},
      {88, {L"conOnTravelAxis(2, 0)", L"conStopTravelAxis(1)"}},
      {89, {L"conOnTravelAxis(2, 1)", L"conStopTravelAxis(1)"}},
      {127, {L"conOnRotateMainSpindle(1)", L"conOnRotateMainSpindle(0)"}},  // spindle jog
      {92, {L"conOnRotateMainSpindle(1)"}},
      {93, {L"conOnRotateMainSpindle(0)"}},
      {94, {L"conOnRotateMainSpindle(2)"}},
      {75, {L"conOnReset()"}},                                 // reset, no MDI analysis
      {82, {L"conOnChangeTool()"}},
      {98, {L"conSel_100P()"}},                                // X1000 outside STEP: 100 % rapid
      {95, {L"conSel_F0()"}},
      {102, {L"conOnFeedHold()"}},
      {4, {}}, {53, {}}, {62, {}}, {103, {}}, {128, {}},       // empty codes
      {130, {}}, {200, {}}, {255, {}},                         // out of range
  };
  std::vector<std::pair<uint8_t, uint8_t>> packets;
  std::vector<std::wstring> expected;
  for (const Key& k : keys) {
    packets.push_back({k.code, 1});
    packets.push_back({k.code, 0});
    expected.insert(expected.end(), k.calls.begin(), k.calls.end());
  }
  FromListenThread(packets);
  std::vector<Call> calls =
      CoreCalls({L"conSbk", L"conWater", L"conDry", L"conMstLock", L"conZal", L"conIn_EnableRapid", L"conOnTravelAxis",
                 L"conStopTravelAxis", L"conOnRotateMainSpindle", L"conOnReset", L"conSysAnalysis", L"conOnChangeTool",
                 L"conSel_100P", L"conSel_F0", L"conSel_X1000", L"conOnFeedHold", L"conSysModeSelect"});
  std::vector<std::wstring> got;
  for (const Call& c : calls) {
    got.push_back(c.text);
    EXPECT_EQ(c.thread, GetCurrentThreadId()) << std::string(c.text.begin(), c.text.end());
  }
  EXPECT_EQ(got, expected) << Narrow(calls);
  // X1000 is a step key, not the SET page.
  EXPECT_EQ(v70btest::Fields(host_->Describe())[L"page"], L"1");
  FromListenThread({{39, 1}, {39, 0}});
  EXPECT_EQ(v70btest::Fields(host_->Describe())[L"page"], L"6");
  conSbk();
  conDry();
  conMstLock();
  conWater();
  conIn_EnableRapid();
}

TEST_F(V70BDispatch, SwitchKeysActWithoutPowerAsTheirClicksDo) {
  ASSERT_FALSE(conIsPowerOn());
  conTestClearLog();
  FromListenThread({{77, 1}, {77, 0}, {71, 1}, {71, 0}, {70, 1}, {70, 0}});
  // Coolant and single block have no power test; JOG has.
  EXPECT_EQ(conTestCountCalls(L"conWater"), 1);
  EXPECT_EQ(conTestCountCalls(L"conSbk"), 1);
  EXPECT_EQ(conTestCountCalls(L"conSysModeSelect"), 0);
  conWater();
  conSbk();
}

// The V50E panel has no MDI, MPG, REF, step or spindle-jog keys, no "O": their codes do nothing.
class V50EDispatch : public V70BDispatch {
 protected:
  uint8_t Model() const override { return 0; }
};

TEST_F(V50EDispatch, CodesOfKeysThePanelLacksDoNothing) {
  PowerOn();
  ASSERT_EQ(v70btest::Fields(host_->Describe())[L"panelid"], L"997");
  conTestClearLog();
  FromListenThread({{66, 1}, {66, 0},     // MDI
                    {68, 1}, {68, 0},     // MPG
                    {69, 1}, {69, 0},     // REF
                    {97, 1}, {97, 0},     // X100
                    {129, 1}, {129, 0},   // program zero
                    {127, 1}, {127, 0},   // spindle jog
                    {0, 1}, {0, 0},       // "O"
                    {65, 1}, {65, 0},     // EDIT: the panel has it
                    {84, 1}, {84, 0}});   // X+: the panel has it
  std::vector<Call> calls = CoreCalls({L"conSysModeSelect", L"conSel_X100", L"conSel_50P", L"conReturn2ProgRef",
                                       L"conOnRotateMainSpindle", L"conOnTravelAxis", L"conStopTravelAxis"});
  std::vector<std::wstring> got;
  for (const Call& c : calls) got.push_back(c.text);
  EXPECT_EQ(got, (std::vector<std::wstring>{L"conSysModeSelect(0)", L"conOnTravelAxis(0, 0)", L"conStopTravelAxis(1)"}))
      << Narrow(calls);
}
