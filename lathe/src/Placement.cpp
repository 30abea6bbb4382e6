/*
 * Decides where the panel goes from plain values; the only state kept is the second-monitor flag
 * behind Mode and SetMode.
 */
#include "Placement.h"

namespace placement {

namespace {
bool g_mode = false;
}

std::optional<Rect> FindSecondMonitor(const std::vector<Monitor>& monitors) {
  std::optional<Rect> found;
  for (const Monitor& m : monitors)
    if (!m.primary) found = m.area;
  return found;
}

StartPlace DecideAtStart(bool linkEnabled, size_t monitorCount, bool dualMonitorSetting) {
  // Hosting is tested first, so it wins when the DualMonitor setting is on as well.
  if (linkEnabled && monitorCount >= 2) return {Place::kHosted, true};
  if (dualMonitorSetting && monitorCount >= 2) return {Place::kFloating, true};
  return {Place::kDocked, false};
}

Rect FloatRect(const Rect& monitor, int panelWidth, int fullScreenHeight) {
  Rect r = monitor;
  // A monitor starting at 1920 and a panel 400 wide give a right edge of 2320.
  r.right = r.left + panelWidth;
  r.bottom = fullScreenHeight;
  return r;
}

int DockBackWidth(int savedWidth, int panelWidth) {
  if (savedWidth > 0) return savedWidth;
  if (panelWidth > 0) return panelWidth;
  return kDefaultPaneWidth;
}

bool Mode() { return g_mode; }
void SetMode(bool on) { g_mode = on; }

}  // namespace placement
