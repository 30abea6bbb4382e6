// A message box the panel shows is closed by a real click of the pointer through the X server
// (xdotool), with its OK button over a panel key: the key under it does nothing, for one click
// and for a double click alike. The real plug-in and core in the test host, the box the real one.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::PluginHost;
using v70btest::Narrow;

enum Key { kOft = 2042, kPQ = 2011, kDigit3 = 2036, kIn = 2051, kPowerOn = 3050, kMpg = 3058 };

// The visible box of this process (class #32770 with an OK button), or null.
HWND FindBox() {
  return testsupport::FindTopWindow(GetCurrentProcessId(), [](HWND w) {
    return testsupport::ClassOf(w) == L"#32770" && IsWindowVisible(w) && GetDlgItem(w, IDOK) != nullptr;
  });
}

// The pointer's move to this place, seen by the panel's thread: every button event before it has
// been taken from the queue by then (the thread takes its input in order).
POINT g_away = {-1, -1};
std::atomic<bool> g_sawAway{false};
LRESULT CALLBACK WatchAway(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && lParam && (wParam == WM_MOUSEMOVE || wParam == WM_NCMOUSEMOVE)) {
    const POINT pt = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;
    if (pt.x == g_away.x && pt.y == g_away.y) g_sawAway = true;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

POINT Centre(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class BoxClick : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("boxclick_", {L"\\programs"});
    ASSERT_TRUE(v70btest::StartCore(dir_));
    testsupport::MessageBoxRecorder* boxes = nullptr;
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70btest::TestDll(), true, host_, boxes, parent_));
    delete boxes;  // the box is the real one, answered by the pointer
    host_->StartPanel(parent_, 1, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
    if (conIsEStop()) conEmergencyStop();
    Click(kPowerOn);
    ASSERT_TRUE(conIsPowerOn());
    SetForegroundWindow(parent_);
    testsupport::PumpMessages();
  }
  void TearDown() override {
    if (clicker_.joinable()) clicker_.join();
    if (watch_) UnhookWindowsHookEx(watch_);
    v70btest::EndPanelTest(host_, parent_);
  }
  void Click(int id) {
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    testsupport::PumpMessages();
  }
  std::wstring Leds() { return v70btest::Fields(host_->Describe())[L"leds"]; }

  std::wstring dir_;
  PluginHost* host_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
  std::thread clicker_;
  std::atomic<int> stage_{0};  // the clicker's: 1 box found and moved, 2 clicked, -1 failed
  HHOOK watch_ = nullptr;
};

// The offset page's format warning ("P3" then IN), moved so that its OK button lies on the MPG
// mode key, closed by the pointer; then the pointer moves off to a place of the host window, which
// the panel's thread sees only after every button event before it.
TEST_P(BoxClick, ClosingTheBoxOverAKeyLeavesTheKeyAlone) {
  Click(kOft);
  HWND mpg = GetDlgItem(panel_, kMpg);
  ASSERT_NE(mpg, nullptr);
  ASSERT_TRUE(IsWindowVisible(mpg));
  const POINT key = Centre(mpg);
  RECT host;
  GetWindowRect(parent_, &host);
  const POINT away = {host.right - 20, host.bottom - 20};
  g_away = away;
  g_sawAway = false;
  watch_ = SetWindowsHookExW(WH_MOUSE, WatchAway, nullptr, GetCurrentThreadId());
  ASSERT_NE(watch_, nullptr);
  ASSERT_EQ(Leds().find(std::to_wstring(kMpg)), std::wstring::npos);
  const bool wasMpg = conSysModeCmp(7);
  conTestClearLog();

  std::string clickArgs = GetParam();
  std::atomic<int>& stage = stage_;
  clicker_ = std::thread([&stage, key, away, clickArgs]() {
    HWND box = nullptr;
    for (const DWORD t0 = GetTickCount(); !box && GetTickCount() - t0 < 20000; Sleep(20)) box = FindBox();
    if (!box) {
      stage = -1;
      return;
    }
    const POINT ok = Centre(GetDlgItem(box, IDOK));
    RECT r;
    GetWindowRect(box, &r);
    SetWindowPos(box, nullptr, r.left + key.x - ok.x, r.top + key.y - ok.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const POINT moved = Centre(GetDlgItem(box, IDOK));
    bool clicked = false;
    if (moved.x == key.x && moved.y == key.y) {
      stage = 1;
      char args[200];
      snprintf(args, sizeof args, "mousemove %ld %ld %s sleep 0.3 mousemove %ld %ld", key.x, key.y, clickArgs.c_str(),
               away.x, away.y);
      clicked = testsupport::XdoTool(args);
    }
    // A box the pointer did not close is closed here: the test fails instead of hanging.
    if (!clicked && IsWindow(box)) PostMessageW(box, WM_COMMAND, IDOK, 0);
    stage = clicked ? 2 : -1;
  });
  // Blocks in the box until the pointer closes it.
  SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(kPQ, BN_CLICKED), 0);
  SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(kDigit3, BN_CLICKED), 0);
  SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(kIn, BN_CLICKED), 0);
  for (const DWORD t0 = GetTickCount(); stage != -1 && !g_sawAway && GetTickCount() - t0 < 20000;)
    testsupport::PumpFor(20);
  ASSERT_NE(stage.load(), -1) << "no box over the key, or xdotool did not run";
  POINT now = {0, 0};
  GetCursorPos(&now);
  ASSERT_TRUE(g_sawAway) << "the pointer's move off the key never came: at " << now.x << "," << now.y;
  testsupport::PumpMessages();
  EXPECT_EQ(FindBox(), nullptr) << "the click did not close the box";
  EXPECT_EQ(Leds().find(std::to_wstring(kMpg)), std::wstring::npos) << "the key under OK lit: " << Narrow(Leds());
  EXPECT_EQ(conSysModeCmp(7), wasMpg) << "the key under OK selected its mode";
  EXPECT_TRUE(v70btest::CoreCalls({L"conSysModeSelect"}).empty());
  // A click of the trainee's own on the key, once a double click's time is over, selects its mode.
  char args[160];
  snprintf(args, sizeof args, "sleep %.3f mousemove %ld %ld click 1", GetDoubleClickTime() / 1000.0 + 0.2, key.x,
           key.y);
  std::atomic<bool> done{false};
  std::thread later([&done, args]() { done = testsupport::XdoTool(args); });
  bool selected = false;
  for (const DWORD t0 = GetTickCount(); !selected && GetTickCount() - t0 < 20000; testsupport::PumpFor(20))
    selected = conSysModeCmp(7);
  later.join();
  EXPECT_TRUE(done);
  EXPECT_TRUE(selected) << "a later click on the key did nothing";
}
INSTANTIATE_TEST_SUITE_P(Clicks, BoxClick, ::testing::Values("click 1", "click --repeat 2 --delay 60 1"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.index == 0 ? "OneClick" : "DoubleClick");
                         });

}  // namespace
