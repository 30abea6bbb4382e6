// The hardware panel's key codes through sysVMC2PC, called from another thread as the host's
// serial listen thread does, while the panel's thread pumps: every action runs on the panel's
// thread, in arrival order, once per physical key.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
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
    host_->StartPanel(parent_, 1, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
  }
  void TearDown() override {
    delete host_;
    delete boxes_;
    DestroyWindow(parent_);
    testsupport::PumpMessages();
    v70btest::StopCore();
  }
  // Sends (code, state) pairs from a second thread while this thread pumps.
  void FromListenThread(const std::vector<std::pair<uint8_t, uint8_t>>& keys) {
    std::thread t([&] {
      for (auto k : keys) {
        uint8_t b0 = 0xA0, b2 = 0;
        host_->sysVMC2PC(&b0, &k.first, &b2, &k.second);
      }
    });
    DWORD end = GetTickCount() + 300;
    while (int(end - GetTickCount()) > 0) {
      host_->PumpAsHost();
      Sleep(5);
    }
    t.join();
    host_->PumpAsHost();
  }
  std::wstring dir_;
  PluginHost* host_ = nullptr;
  testsupport::MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
};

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
