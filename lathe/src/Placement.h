// Where the panel sits: docked in its pane, the pane floating on a second monitor, or (with the
// hardware panel) a dialog filling the second monitor. Plain C++ decisions over a monitor list,
// so the rules are tested natively with any number of monitors; the frame supplies the list.
#pragma once
#include <optional>
#include <vector>

namespace placement {

struct Rect {
  long left = 0, top = 0, right = 0, bottom = 0;
  long Width() const { return right - left; }
  long Height() const { return bottom - top; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct Monitor {
  Rect area;
  bool primary = false;
};

// The last non-primary monitor in enumeration order.
std::optional<Rect> FindSecondMonitor(const std::vector<Monitor>& monitors);

enum class Place { kDocked, kFloating, kHosted };
struct StartPlace {
  Place place = Place::kDocked;
  bool mode = false;  // second-monitor mode
};
// At start: hardware panel with two monitors hosts the panel there; otherwise the "DualMonitor"
// setting floats the pane on a second monitor when one exists.
StartPlace DecideAtStart(bool linkEnabled, size_t monitorCount, bool dualMonitorSetting);

// The floating pane on the second monitor: as wide as the panel, as high as the primary
// screen's full-screen client area.
Rect FloatRect(const Rect& monitor, int panelWidth, int fullScreenHeight);

// The width a pane docked back takes. A pane that never floated has no saved width; it must not
// come back zero pixels wide.
int DockBackWidth(int savedWidth, int panelWidth);
constexpr int kDefaultPaneWidth = 400;

// Second-monitor mode of the process (changed only on the UI thread).
bool Mode();
void SetMode(bool on);

}  // namespace placement
