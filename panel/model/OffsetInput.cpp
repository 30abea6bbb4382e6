/*
 * Turns an input line and a list row into a Command. Interpret settles the text cases itself
 * (empty, unknown letter, letter alone) and passes a letter with a number on to Resolve, which
 * picks the action from column, row and increment flag. Nothing is stored between calls.
 */
#include "OffsetInput.h"

#include <cmath>

#include "numtext.h"

namespace offsetinput {

int ToolOfRow(int row) { return row / 2 + 1; }
bool IsWearRow(int row) { return (row & 1) != 0; }
// Rows 0 and 1 both belong to tool 1 and give the offset numbers 1 and 201.
int OffsetNumberOfRow(int row) { return ToolOfRow(row) + (IsWearRow(row) ? kToolCount : 0); }

int ColumnOfLetter(wchar_t letter) {
  switch (letter) {
    case L'X':
    case L'U': return 1;
    case L'Z':
    case L'W': return 2;
    case L'R': return 3;
    case L'T': return 4;
    default: return -1;
  }
}

bool IsIncrementalLetter(wchar_t letter) { return letter == L'U' || letter == L'W'; }

Command Interpret(const std::wstring& input, int row) {
  Command c;
  if (input.empty()) return c;
  const wchar_t letter = input[0];
  c.column = ColumnOfLetter(letter);
  if (c.column < 0) {
    c.action = Action::Refuse;
    return c;
  }
  c.axis = c.column - 1;
  if (input.size() == 1) {
    c.action = Action::Clear;
    c.number = OffsetNumberOfRow(row);
    return c;
  }
  double v = 0.0;
  if (numtext::ReadPrefix(std::wstring_view(input).substr(1), v) == 0 || !std::isfinite(v)) v = 0.0;
  return Resolve(c.column, v, IsIncrementalLetter(letter), row);
}

Command Resolve(int column, double value, bool incremental, int row) {
  Command c;
  c.column = column;
  if (column < 1 || column > 4) {
    c.column = -1;
    c.action = Action::Refuse;
    return c;
  }
  c.axis = column - 1;
  c.value = value;
  c.number = OffsetNumberOfRow(row);
  // The incremental test comes first, so U on a geometry row adds instead of measuring; R and T on
  // a geometry row are set directly.
  if (incremental) {
    c.action = Action::Add;
  } else if (IsWearRow(row) || column > 2) {
    c.action = Action::Set;
  } else {
    c.action = Action::Measure;
    c.machineAxis = column == 1 ? 0 : 2;
  }
  return c;
}

}  // namespace offsetinput
