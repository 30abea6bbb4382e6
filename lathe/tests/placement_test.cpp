// Where the panel goes with one, two and three monitors, with and without the hardware panel.
#include <gtest/gtest.h>

#include "Placement.h"

using namespace placement;

namespace {
// The numbers are edges, not a size: M(1920, 0, 3200, 1024) is 1280 wide.
Monitor M(long l, long t, long r, long b, bool primary = false) { return {{l, t, r, b}, primary}; }
}  // namespace

TEST(Placement, SecondMonitorIsTheLastNonPrimaryOne) {
  // A lone primary yields an empty result, so callers must test it before dereferencing.
  EXPECT_FALSE(FindSecondMonitor({M(0, 0, 1920, 1080, true)}));
  EXPECT_EQ(*FindSecondMonitor({M(0, 0, 1920, 1080, true), M(1920, 0, 3200, 1024)}), (Rect{1920, 0, 3200, 1024}));
  // Three monitors: the last non-primary one in enumeration order, wherever the primary sits.
  EXPECT_EQ(*FindSecondMonitor({M(-1280, 0, 0, 1024), M(0, 0, 1920, 1080, true), M(1920, 0, 3840, 1200)}),
            (Rect{1920, 0, 3840, 1200}));
  // List order decides, not position: the monitor at -1280 beats the one at 1920 because it comes
  // later, and the trailing primary is skipped.
  EXPECT_EQ(*FindSecondMonitor({M(1920, 0, 3840, 1200), M(-1280, 0, 0, 1024), M(0, 0, 1920, 1080, true)}),
            (Rect{-1280, 0, 0, 1024}));
}

TEST(Placement, StartDecisionTable) {
  // In these rows one monitor always docks. With more, a link hosts the panel whatever the
  // setting; without one, the setting picks floating or docked. The mode is true exactly when the
  // place is not docked.
  struct Case {
    bool link;
    size_t monitors;
    bool setting;
    Place place;
    bool mode;
  } cases[] = {
      {false, 1, false, Place::kDocked, false},  {false, 1, true, Place::kDocked, false},
      {false, 2, false, Place::kDocked, false},  {false, 2, true, Place::kFloating, true},
      {false, 3, true, Place::kFloating, true},  {true, 1, false, Place::kDocked, false},
      {true, 1, true, Place::kDocked, false},    {true, 2, false, Place::kHosted, true},
      {true, 3, true, Place::kHosted, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.link << " " << c.monitors << " " << c.setting);
    StartPlace s = DecideAtStart(c.link, c.monitors, c.setting);
    EXPECT_EQ(s.place, c.place);
    EXPECT_EQ(s.mode, c.mode);
  }
}

TEST(Placement, FloatRectAndDockBackWidth) {
  // The size is not clipped to the monitor: 1920 + 560 gives 2480, and 1050 runs past the bottom
  // at 1024.
  EXPECT_EQ(FloatRect({1920, 0, 3200, 1024}, 560, 1050), (Rect{1920, 0, 2480, 1050}));
  EXPECT_EQ(DockBackWidth(480, 560), 480);
  EXPECT_EQ(DockBackWidth(0, 560), 560) << "a pane that never floated docks back at the panel's width";
  EXPECT_EQ(DockBackWidth(0, 0), kDefaultPaneWidth) << "never zero pixels wide";
}
