// The alarm in force as every panel shows it: number, text and program line. The controller core
// describes its alarm in English ("ALARM 022: NO SPINDLE SPEED ... (O0100 LINE 3)"); the text
// comes from the language table when it has one for the number.
//
// A panel shows alarms by handling the core's alarm notice (raised or cleared) with
// `PanelAlarmLine()` (panel/core/PanelAlarm.h), which reads the alarm in force from the core and
// answers the line to show, empty when none is in force; the panel writes it where it shows
// messages (title or status line) and restores that cell when the answer is empty.
#pragma once

#include <functional>
#include <string>

namespace vantor {

struct AlarmInfo {
  unsigned number = 0;
  bool numbered = false;  // the core gave a number (000 is the emergency stop, shown without it)
  std::wstring text;     // the core's English text, without number and place
  std::wstring program;  // "O0100", empty when the alarm is tied to no program line
  int line = 0;          // 1-based program line, 0 when none
};

// Reads the core's description; false when it holds no alarm (empty text). A text that is not
// of the core's form is kept whole as the alarm's text.
bool ParseCoreAlarm(const std::wstring& description, AlarmInfo& out);

// The language table's key of an alarm number ("ALARM_022").
std::wstring AlarmTextKey(unsigned number);
// The key of a notice the core raises without a number ("OVER TRAVEL" -> "ALARM_OVER_TRAVEL");
// empty for a text that is not such a notice.
std::wstring NoticeTextKey(const std::wstring& text);

// The line a panel shows. `translated`: the language table's text for the number (empty: none,
// the core's text is shown); `english`: the language in force is not the first one.
std::wstring AlarmLine(const AlarmInfo& alarm, const std::wstring& translated, bool english);

// The line for the core's description in the language in force: `lookup` answers the language
// table's text of a key, empty when the table has none. Empty when no alarm is in force.
std::wstring AlarmLineFor(const std::wstring& description,
                          const std::function<std::wstring(const std::wstring&)>& lookup, bool english);

}  // namespace vantor
