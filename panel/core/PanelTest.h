// The inspection export of test builds of a plug-in (compiled with LATHE_PANEL_TEST only; the
// shipped DLL has no such export):
//   int sysTestCommand(const wchar_t* command, int arg, wchar_t* out, int capacity)
// writes a text answer into out (truncated, zero-terminated) and returns a number:
//   "describe"      page index, popup, font, and each page's window, visibility and cells
//   "mode-lamps" / "step-lamps" / "spindle-lamps" / "switch-lamp"   the lamp reporters (arg)
//   "jog-plus" / "jog-minus" / "jog-x-plus" ... / "jog-spindle" / "program-lock"   key state arg
//   "spindle-cw" / "spindle-stop" / "spindle-ccw" / "turret-cw" / "turret-ccw" / "hook-a" / "hook-b"
//   "hide-controls"  HideStandardControls on the current panel
//   "show-page"      ShowPage (arg: the page index first)
//   "open-popup:<prompt>" / "popup-text:<text>"   the popup operations (arg: with input); 1 when open
//   "font-elevated" (arg -1 real, 0, 1) / "font-fail" (arg step)   the font installer's view
//   "power-on"       returns IsPowerOn
//   "clock"          the panel's millisecond clock reads arg (-1: the real clock)
//   "set-program"    makes program "O%04d" of arg the current program
//   "status-select"  the status line's SelectModeCell(arg); -2 when it refuses the cell
//   "list-record"    list records sent to a page that ignores them: how many stayed alive (0)
//   "orphan-pages"   every sub-page without a window takes every operation (the count made)
// Unknown commands and a missing panel return -1.
#pragma once

#ifdef LATHE_PANEL_TEST
#include "SysPlugin.h"

SYS_PLUGIN_EXPORT int sysTestCommand(const wchar_t* command, int arg, wchar_t* out, int capacity);
#endif
