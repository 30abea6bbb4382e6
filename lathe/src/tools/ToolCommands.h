// The tool commands that come from outside the tool magazine dialog (the 3-D view's turret menu,
// the file menu's tool-file read). Each changes the controller core and then keeps an open dialog
// true to it, so that its rows and its ready mark never show what the core no longer holds.
#pragma once

class CDlgToolMagazine;

namespace toolcmd {

// While a program is under way (running, held, or stopped between blocks until RESET) the core
// keeps its turret and tools: true, after a message that says so, when that is now the case.
bool RefusedDuringRun();

// Makes the tool on the station nearest the pointer the ready one (refused during a run).
void ReadyNearestTool(CDlgToolMagazine* open);
// Removes the nearest station's tool, or every mounted tool; false when the core refused (during
// a run with a message).
bool RemoveNearestTool(bool all, CDlgToolMagazine* open);
// Reads a tool file into the core; a visible dialog then shows the file's tools and stations.
// False, with a message saying why, when the core refuses the file (it keeps its tools then).
bool ReadToolFile(const wchar_t* path, CDlgToolMagazine* open);

}  // namespace toolcmd
