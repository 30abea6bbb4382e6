// The work-coordinate view of the V70C and V70I offset pages: which list cell shows which work
// system's axis, and what a prompt and its typed text ask for. Portable: no Windows header.
//
// Work systems 0 EXT, 1..6 G54..G59; axes 0 X, 1 Y, 2 Z. The list has 19 rows in three bands of
// three systems (G59 alone in the last); a system's X, Y and Z sit in one column on three rows
// (the Y row is blank on a lathe).
#pragma once

#include <string>

namespace workcoord {

constexpr int kSystemCount = 7;
constexpr int kRowCount = 19;

struct Cell {
  int row = -1;
  int column = -1;
};

// The cell that shows `axis` of `system`; row -1 outside 0..6 / 0..2.
Cell CellOf(int system, int axis);
// The system and axis a cell shows; false for a label, title or blank cell.
bool SystemOfCell(int row, int column, int* system, int* axis);
// Rows the cursor may stand on (the X and Z rows of each band).
bool IsActiveRow(int row);
// "EXT零点偏移", "G54坐标系", ... .
const wchar_t* SystemTitle(int system);

// U or X 0, V or Y 1, W or Z 2; -1 for any other character.
int AxisOfLetter(wchar_t letter);

// What a prompt and its input ask of the work-coordinate view: the axis letter and the text of
// the value. A prompt that is an axis letter names the axis and the input is all value; else the
// input's first character is the letter and the rest the value; an empty input under a prompt
// stands for the prompt's letter and the value 0. Nothing when both are empty.
struct Request {
  bool act = false;
  wchar_t letter = 0;
  std::wstring value;
};
Request ReadRequest(const std::wstring& prompt, const std::wstring& input);

}  // namespace workcoord
