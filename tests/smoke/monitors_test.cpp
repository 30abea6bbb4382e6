// Monitor discovery under Wine on a display with two screens (tools/with-two-monitors.sh).
// What was found: Wine's RandR view of Xvfb always has one monitor; with RandR turned off in the
// prefix, Wine reads Xinerama and reports both screens, but Xvfb places every Xinerama head at
// 0,0. So the count of monitors can be tested for real; their placement is tested through the
// replaceable monitor list of the code that uses it.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

BOOL CALLBACK Collect(HMONITOR, HDC, LPRECT rc, LPARAM lp) {
  reinterpret_cast<std::vector<RECT>*>(lp)->push_back(*rc);
  return TRUE;
}

}  // namespace

TEST(Monitors, TwoScreensAppearAsTwoMonitors) {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&monitors));
  for (const RECT& r : monitors)
    printf("monitor %ld,%ld-%ld,%ld\n", r.left, r.top, r.right, r.bottom);
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(monitors[0].right - monitors[0].left, 1024);
  EXPECT_EQ(monitors[1].right - monitors[1].left, 800);
}
