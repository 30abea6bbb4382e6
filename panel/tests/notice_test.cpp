// The notice beside a panel (CNoticeWnd) under Wine: where it stands, that it never takes the
// keyboard from the window typed into (keys and a click through the system's input), and that it
// stands while any of its causes lasts.
#include <gtest/gtest.h>

#include <string>

#include "NoticeWnd.h"
#include "testsupport.h"

namespace {

using testsupport::PumpUntil;

TEST(NoticePlace, BesideTheAnchorWhereTheWorkAreaHasRoom) {
  const RECT work = {0, 0, 1280, 1024};
  const SIZE size = {300, 100};
  struct Case {
    const char* what;
    RECT anchor;
    RECT expected;
  } cases[] = {
      {"room on the left: left of it, top edges level", {700, 50, 1280, 900}, {400, 50, 700, 150}},
      {"none on the left: right of it", {0, 50, 600, 900}, {600, 50, 900, 150}},
      {"kept inside the work area's bottom", {700, 980, 1280, 1024}, {400, 924, 700, 1024}},
      {"no room either side: over its lower right corner", {100, 0, 1100, 1024}, {800, 924, 1100, 1024}},
      {"an anchor wider than the work area: inside it", {-50, 0, 1400, 1024}, {980, 924, 1280, 1024}},
  };
  for (const Case& c : cases) {
    const RECT r = CNoticeWnd::PlaceBeside(c.anchor, work, size);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.what << ": " << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom;
  }
}

class NoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"NoticeTestHost";
    RegisterClassW(&wc);
    host_ = CreateWindowExW(0, L"NoticeTestHost", L"notice host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, 500, 300,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host_, nullptr);
    edit_ = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 24, host_, nullptr,
                            nullptr, nullptr);
    // The panel stand-in: a child window the notice is told beside.
    anchor_ = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 50, 500, 200, host_, nullptr, nullptr,
                              nullptr);
    SetForegroundWindow(host_);
    SetFocus(edit_);
    ASSERT_TRUE(PumpUntil([this] { return GetForegroundWindow() == host_ && GetFocus() == edit_; }));
  }
  void TearDown() override { DestroyWindow(host_); }

  std::wstring Typed() {
    wchar_t buf[256] = {};
    GetWindowTextW(edit_, buf, 256);
    return buf;
  }

  HWND host_ = nullptr, edit_ = nullptr, anchor_ = nullptr;
};

TEST_F(NoticeTest, StandsBesideTheAnchorAndNeverTakesTheKeyboard) {
  CNoticeWnd notice;
  const std::wstring text = L"程序无法保存：程序文件夹不可写。\n修改留在屏幕上。";
  notice.Tell(&text, text, anchor_);
  HWND shown = testsupport::ShownNoticeWindow();
  ASSERT_EQ(shown, notice.GetSafeHwnd());
  EXPECT_EQ(testsupport::ShownNotice(), text);
  EXPECT_EQ(GetWindow(shown, GW_OWNER), host_);
  // Beside the anchor (left of it: the host stands at 600), not over it.
  RECT n{}, a{};
  GetWindowRect(shown, &n);
  GetWindowRect(anchor_, &a);
  RECT over{};
  EXPECT_FALSE(IntersectRect(&over, &n, &a)) << n.left << "," << n.top << " " << n.right << "," << n.bottom;
  EXPECT_EQ(n.right, a.left);
  EXPECT_EQ(n.top, a.top);
  // Its face: the system's tip colour about the text.
  EXPECT_EQ(testsupport::ClientPixel(shown, 2, 2), GetSysColor(COLOR_INFOBK));
  // Typing goes on where it went.
  EXPECT_EQ(GetForegroundWindow(), host_);
  EXPECT_EQ(GetFocus(), edit_);
  testsupport::TypeOnKeyboard(L"G01 X5.");
  EXPECT_TRUE(PumpUntil([this] { return Typed() == L"g01 x5."; })) << Typed();
  EXPECT_TRUE(notice.Showing());
  // A click puts it away, still without taking the keyboard.
  SetCursorPos((n.left + n.right) / 2, (n.top + n.bottom) / 2);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof(INPUT));
  EXPECT_TRUE(PumpUntil([&] { return !notice.Showing(); }));
  EXPECT_EQ(GetForegroundWindow(), host_);
  testsupport::TypeOnKeyboard(L"Z");
  EXPECT_TRUE(PumpUntil([this] { return Typed() == L"g01 x5.z"; })) << Typed().size();
}

TEST_F(NoticeTest, GoesOnceEveryCauseIsOver) {
  CNoticeWnd notice;
  int first = 0, second = 0;
  notice.Tell(&first, L"one", anchor_);
  notice.Tell(&second, L"two", anchor_);
  EXPECT_EQ(testsupport::ShownNotice(), L"two");
  notice.Withdraw(&first);
  EXPECT_TRUE(notice.Showing());
  notice.Withdraw(&first);  // twice changes nothing
  EXPECT_TRUE(notice.Showing());
  notice.Withdraw(&second);
  EXPECT_FALSE(notice.Showing());
  EXPECT_EQ(testsupport::ShownNoticeWindow(), nullptr);
  // Told again after it went: shown again.
  notice.Tell(&first, L"again", anchor_);
  EXPECT_EQ(testsupport::ShownNotice(), L"again");
}

}  // namespace
