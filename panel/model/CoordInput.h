// Splitting of a work-coordinate input line such as "Z-3.25": the first character names the
// axis and the rest is read as a number the way the C runtime's _wtof reads it (leading blanks,
// optional sign, digits with one optional point, optional exponent; reading stops at the first
// character that cannot continue the number). Portable: no Windows header.
#pragma once

#include <string>

namespace coordinput {

// 'X' 0, 'Y' 1, 'Z' 2; -1 for any other character.
int AxisOfLetter(wchar_t ch);

// The number at the start of text as _wtof reads it; 0 when there is none. *pInRange (may be
// null) is false when the number does not fit a float (it then reads as 0, so that an absurd
// entry never reaches the controller as infinity).
float ReadNumber(const std::wstring& text, bool* pInRange = nullptr);

// Axis from the first character (axis unchanged when it is no axis letter) and the value from
// the characters after it (the first character is always dropped, so "12" reads 2).
void SplitAxisInput(const std::wstring& input, int& axis, float& value);

// The work-coordinate block of a label cell of the table: rows 0, 5, 10 and columns 0, 2 give
// 0..5; -1 for any other cell.
int BlockOfLabelCell(int row, int col);

}  // namespace coordinput
