/*
 * Turns a typed axis-and-number line into an axis index and a float, and maps table label cells to
 * block numbers, without keeping any state.
 */
#include "CoordInput.h"

#include <cfloat>
#include <cmath>

#include "numtext.h"

namespace coordinput {

int AxisOfLetter(wchar_t ch) {
  switch (ch) {
    case L'X': return 0;
    case L'Y': return 1;
    case L'Z': return 2;
    default: return -1;
  }
}

float ReadNumber(const std::wstring& text, bool* pInRange) {
  if (pInRange) *pInRange = true;
  double d = 0;
  if (numtext::ReadPrefix(text, d) == 0) return 0.0f;
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) {
    if (pInRange) *pInRange = false;
    return 0.0f;
  }
  return static_cast<float>(d);
}

void SplitAxisInput(const std::wstring& input, int& axis, float& value) {
  if (!input.empty()) {
    const int a = AxisOfLetter(input[0]);
    if (a >= 0) axis = a;
  }
  // The size test keeps substr(1) off an empty string, where it would throw; a lone letter thus
  // reads 0.
  value = ReadNumber(input.size() > 1 ? input.substr(1) : std::wstring());
}

int BlockOfLabelCell(int row, int col) {
  if (col != 0 && col != 2) return -1;
  if (row != 0 && row != 5 && row != 10) return -1;
  // Cell (10, 2) gives 2 * 2 + 1 = 5.
  return (row / 5) * 2 + col / 2;
}

}  // namespace coordinput
