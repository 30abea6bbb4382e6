/*
 * Collects the desktop's monitors by having EnumDisplayMonitors call AddMonitor, which reaches the
 * list through the LPARAM; a list from the test switch replaces the enumeration.
 */
#include "Monitors.h"

#include <windows.h>

#include "TestSwitches.h"

namespace {

BOOL CALLBACK AddMonitor(HMONITOR hMon, HDC, LPRECT, LPARAM lp) {
  MONITORINFOEXW mi{};
  mi.cbSize = sizeof(mi);
  if (::GetMonitorInfoW(hMon, &mi)) {
    placement::Monitor m;
    m.area = {mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom};
    m.primary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
    reinterpret_cast<std::vector<placement::Monitor>*>(lp)->push_back(m);
  }
  // TRUE keeps the enumeration going, so a monitor that gives no information is merely left out.
  return TRUE;
}

}  // namespace

std::vector<placement::Monitor> SystemMonitors() {
  std::vector<placement::Monitor> list;
  if (TestMonitorsIfAsked(list)) return list;
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}
