/*
 * Reads the short letter inputs of two pages: one function maps a letter to a row, the other
 * splits a line into axis and value.
 */
#include "PageInput.h"

#include <cmath>

#include "numtext.h"

namespace pageinput {

int RelativeRowOfLetter(wchar_t letter, bool millingMachine) {
  switch (letter) {
    case L'U': return 1;
    case L'V': return millingMachine ? 2 : -1;
    case L'W': return 3;
    default: return -1;
  }
}

void SplitWorkInput(const std::wstring& input, int& axis, double& value) {
  // Set before the empty test, so value is 0 on every path that finds no finite number.
  value = 0.0;
  if (input.empty()) return;
  switch (input[0]) {
    case L'X': axis = 0; break;
    case L'Y': axis = 1; break;
    case L'Z': axis = 2; break;
    default: break;
  }
  double v = 0.0;
  if (numtext::ReadPrefix(std::wstring_view(input).substr(1), v) != 0 && std::isfinite(v)) value = v;
}

}  // namespace pageinput
