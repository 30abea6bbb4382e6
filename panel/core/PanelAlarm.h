// The alarm in force as a panel shows it, for every panel plug-in: on the core's alarm notice
// (raised or cleared), a panel writes PanelAlarmLine() where it shows messages and gives that
// place back its own text when the answer is empty. Reading the core's alarm, not the notice's
// number, keeps a cleared or replaced alarm from staying on the screen.
#pragma once

#include <string>

// "报警 022 <text>  O0100 第3行" (English when the language in force is: "ALARM 022 ...  LINE 3"):
// number, the language table's text for the number (ALARM_<nnn> in its messages) or the core's,
// and the program line when the alarm has one. Empty when no alarm is in force.
std::wstring PanelAlarmLine();
