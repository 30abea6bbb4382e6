/*
 * Converts between work systems and list cells through one table of origins, and splits typed text
 * into a letter and a value. CellOf and SystemOfCell both read kOrigin, so a changed origin moves
 * both together, while IsActiveRow repeats the row numbers and has to be changed with it.
 */
#include "WorkCoordInput.h"

#include <cwchar>

namespace workcoord {

namespace {

// First row of each band and the column of each system in it.
const Cell kOrigin[kSystemCount] = {{2, 1}, {2, 3}, {2, 5}, {9, 1}, {9, 3}, {9, 5}, {16, 1}};

bool IsAxisLetter(wchar_t c) { return AxisOfLetter(c) >= 0; }

}  // namespace

Cell CellOf(int system, int axis) {
  if (system < 0 || system >= kSystemCount || axis < 0 || axis > 2) return {};
  return {kOrigin[system].row + axis, kOrigin[system].column};
}

bool SystemOfCell(int row, int column, int* system, int* axis) {
  // Undoes CellOf: row 11, column 3 matches origin {9, 3}, giving system 4 and axis 2. Either
  // output pointer may be null, and on false neither is written.
  for (int s = 0; s < kSystemCount; ++s) {
    // Compared before subtracting: a row from outside may be any int.
    if (column == kOrigin[s].column && row >= kOrigin[s].row && row <= kOrigin[s].row + 2) {
      const int a = row - kOrigin[s].row;
      if (system) *system = s;
      if (axis) *axis = a;
      return true;
    }
  }
  return false;
}

bool IsActiveRow(int row) {
  // Rows 3, 10 and 17, the Y rows, are left out although CellOf returns them.
  return row == 2 || row == 4 || row == 9 || row == 11 || row == 16 || row == 18;
}

const wchar_t* SystemTitle(int system) {
  static const wchar_t* const kTitles[kSystemCount] = {L"EXT零点偏移", L"G54坐标系", L"G55坐标系", L"G56坐标系",
                                                       L"G57坐标系",   L"G58坐标系", L"G59坐标系"};
  return system >= 0 && system < kSystemCount ? kTitles[system] : L"";
}

int AxisOfLetter(wchar_t letter) {
  switch (letter) {
    case L'U':
    case L'X': return 0;
    case L'V':
    case L'Y': return 1;
    case L'W':
    case L'Z': return 2;
    default: return -1;
  }
}

Request ReadRequest(const std::wstring& prompt, const std::wstring& input) {
  Request r;
  // The prompt is tested first: under "X", input "12.5" is all value, while with no prompt "Z-3"
  // splits into Z and "-3".
  if (!prompt.empty() && IsAxisLetter(prompt[0])) {
    r.act = true;
    r.letter = prompt[0];
    r.value = input;
  } else if (!input.empty()) {
    r.act = true;
    r.letter = input[0];
    r.value = input.substr(1);
  } else if (!prompt.empty()) {
    r.act = true;
    r.letter = prompt[0];
  }
  return r;
}

}  // namespace workcoord
