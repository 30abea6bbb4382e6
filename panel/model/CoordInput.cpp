#include "CoordInput.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace coordinput {

int AxisOfLetter(wchar_t ch) {
  switch (ch) {
    case L'X': return 0;
    case L'Y': return 1;
    case L'Z': return 2;
    default: return -1;
  }
}

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

float ReadNumber(const std::wstring& text, bool* pInRange) {
  if (pInRange) *pInRange = true;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  // Only the plain decimal form is taken; no hexadecimal, "inf" or "nan" spellings.
  std::string num;
  if (i < n && (text[i] == L'+' || text[i] == L'-')) num += static_cast<char>(text[i++]);
  size_t digits = 0;
  while (i < n && IsDigit(text[i])) { num += static_cast<char>(text[i++]); ++digits; }
  if (i < n && text[i] == L'.') {
    num += '.';
    ++i;
    while (i < n && IsDigit(text[i])) { num += static_cast<char>(text[i++]); ++digits; }
  }
  if (digits == 0) return 0.0f;
  if (i < n && (text[i] == L'e' || text[i] == L'E')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < n && (text[j] == L'+' || text[j] == L'-')) exp += static_cast<char>(text[j++]);
    size_t expDigits = 0;
    while (j < n && IsDigit(text[j])) { exp += static_cast<char>(text[j++]); ++expDigits; }
    if (expDigits) num += exp;
  }
  // strtod follows the C locale's decimal point, which is '.' unless the program changed it.
  const char* point = std::localeconv()->decimal_point;
  if (point && point[0] != '.' && point[0]) {
    for (char& c : num)
      if (c == '.') c = point[0];
  }
  const double d = std::strtod(num.c_str(), nullptr);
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
  value = ReadNumber(input.size() > 1 ? input.substr(1) : std::wstring());
}

int BlockOfLabelCell(int row, int col) {
  if (col != 0 && col != 2) return -1;
  if (row != 0 && row != 5 && row != 10) return -1;
  return (row / 5) * 2 + col / 2;
}

}  // namespace coordinput
