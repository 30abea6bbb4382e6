// The system's monitors as the panel placement sees them.
#pragma once
#include <vector>

#include "Placement.h"

// Every monitor in enumeration order, the primary one marked. Lathe_test.exe takes the list from
// its test switch when one is given, so that a test can offer two monitors on one screen.
std::vector<placement::Monitor> SystemMonitors();
