// The tool-offset page's rules: which controller offset a list row stands for, and what an
// input line such as "X25", "W-0.5" or "T" does to it. Portable: no Windows header.
//
// 400 rows: row r belongs to tool r / 2 + 1; even rows hold the geometry offset (number n),
// odd rows the wear offset (number n + 200). List columns 1..4 hold offset axes 0..3 (X, Z, R, T).
#pragma once

#include <string>

namespace offsetinput {

constexpr int kToolCount = 200;
constexpr int kRowCount = 2 * kToolCount;

int ToolOfRow(int row);
bool IsWearRow(int row);
// The controller's offset number of a row: n on a geometry row, n + 200 on a wear row.
int OffsetNumberOfRow(int row);

// List column of an offset letter (X, U 1; Z, W 2; R 3; T 4), -1 for any other character.
int ColumnOfLetter(wchar_t letter);
// U and W add to the offset instead of setting it.
bool IsIncrementalLetter(wchar_t letter);

enum class Action {
  None,     // empty input: nothing happens
  Refuse,   // no offset letter: the format warning, nothing changes
  Clear,    // a letter alone: the offset becomes 0 (U and W too)
  Set,      // stored as typed
  Add,      // added to the stored offset; the core answers the new value
  Measure,  // geometry X or Z: the typed value is a measured dimension the core turns into the offset
};

struct Command {
  Action action = Action::None;
  int column = -1;       // list column the result is shown in
  int number = 0;        // controller offset number
  int axis = 0;          // controller offset axis (column - 1)
  int machineAxis = 0;   // Measure only: 0 for X, 2 for Z
  double value = 0.0;    // as typed, full double precision
};

// What the input line's text does on list row `row`. The number after the letter is read as
// _wtof reads it (no number gives 0); a value beyond the range of a double reads 0 rather than
// reaching the controller as an infinity.
Command Interpret(const std::wstring& input, int row);

// The command for a value already read: column 1..4 (-1 refuses), incremental for U and W.
Command Resolve(int column, double value, bool incremental, int row);

}  // namespace offsetinput
