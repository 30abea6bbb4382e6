/*
 * Turns text into doubles and doubles into text through std::from_chars and std::to_chars, which
 * ignore the locale. Narrow and wide text share one templated reader that copies the accepted
 * characters to an ASCII buffer, converts it and reports how much it consumed; whole-text parsing
 * trims the ends and demands that the count match. Writing goes through one formatter, whose ASCII
 * result is widened for the wide forms. Nothing is kept between calls.
 */
#include "numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace numtext {

namespace {

template <class Ch>
bool IsDigit(Ch c) {
  return c >= Ch('0') && c <= Ch('9');
}

template <class Ch>
bool IsBlank(Ch c) {
  return c == Ch(' ') || c == Ch('\t') || c == Ch('\n') || c == Ch('\r') || c == Ch('\v') || c == Ch('\f');
}

// The power of ten of the first significant digit of `num` (digits, optional '.', optional
// exponent as "e[sign]digits"), the exponent saturated far beyond the double range.
long long Magnitude(const std::string& num) {
  const std::size_t e = num.find('e');
  const std::string mantissa = num.substr(0, e);
  // Without a point, the end of the mantissa stands in for it.
  const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
  long long magnitude = 0;
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string::npos) return std::numeric_limits<int>::min();  // zero
  // With the point at index 3, "123.4" gives 3 - 0 - 1 = 2; "0.005" has its point at 1 and its
  // first digit at 4, so -3.
  magnitude = first < dot ? static_cast<long long>(dot - first) - 1 : -static_cast<long long>(first - dot);
  if (e != std::string::npos) {
    std::size_t j = e + 1;
    const bool minus = j < num.size() && num[j] == '-';
    if (j < num.size() && (num[j] == '-' || num[j] == '+')) ++j;
    long long exponent = 0;
    // Capping each step keeps a very long exponent from overflowing.
    for (; j < num.size(); ++j) exponent = std::min(exponent * 10 + (num[j] - '0'), 1000000000LL);
    magnitude += minus ? -exponent : exponent;
  }
  return magnitude;
}

template <class Ch>
std::size_t Read(std::basic_string_view<Ch> t, double& value) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  while (i < n && IsBlank(t[i])) ++i;
  // The number's characters, checked one by one, go to a plain ASCII buffer for from_chars
  // (which never looks at the locale).
  std::string num;
  bool negative = false;
  // The sign stays out of the buffer because from_chars refuses a leading '+'; it is applied to
  // the result, so "-0" gives -0.0.
  if (i < n && (t[i] == Ch('+') || t[i] == Ch('-'))) negative = t[i++] == Ch('-');
  std::size_t digits = 0;
  for (; i < n && IsDigit(t[i]); ++i, ++digits) num += static_cast<char>(t[i]);
  if (i < n && t[i] == Ch('.')) {
    num += '.';
    for (++i; i < n && IsDigit(t[i]); ++i, ++digits) num += static_cast<char>(t[i]);
  }
  if (digits == 0) return 0;
  if (i < n && (t[i] == Ch('e') || t[i] == Ch('E'))) {
    // Looks ahead with j, so an "e" without digits is left unread: "4e+" reads 1 character.
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < n && (t[j] == Ch('+') || t[j] == Ch('-'))) exp += static_cast<char>(t[j++]);
    std::size_t expDigits = 0;
    for (; j < n && IsDigit(t[j]); ++j, ++expDigits) exp += static_cast<char>(t[j]);
    if (expDigits) {
      num += exp;
      i = j;
    }
  }
  double v = 0;
  const auto r = std::from_chars(num.data(), num.data() + num.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small: the number's magnitude says which, whether or not an exponent
    // was read.
    v = Magnitude(num) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc() || r.ptr != num.data() + num.size()) {
    return 0;
  }
  // The only write to value, so every return of 0 leaves the caller's number alone.
  value = negative ? -v : v;
  return i;
}

template <class Ch>
bool ParseWhole(std::basic_string_view<Ch> t, double& value) {
  std::size_t b = 0, e = t.size();
  while (b < e && (t[b] == Ch(' ') || t[b] == Ch('\t'))) ++b;
  while (e > b && (t[e - 1] == Ch(' ') || t[e - 1] == Ch('\t'))) --e;
  if (b == e) return false;
  double v = 0;
  // Read gives an infinity for "1e400", hence the finite test.
  if (Read(t.substr(b, e - b), v) != e - b || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string Format(double value, std::chars_format form, int precision) {
  if (precision < 0) precision = 0;
  // The cap keeps every finite value within buf: 309 + 1 + 1 + 60 = 371 characters.
  if (precision > 60) precision = 60;
  char buf[400];  // the widest fixed form: 309 integer digits, sign, point and 60 decimals
  const auto r = std::to_chars(buf, buf + sizeof buf, value, form, precision);
  if (r.ec != std::errc()) return std::string();
  // to_chars writes no terminating zero; r.ptr marks the end.
  return std::string(buf, r.ptr);
}

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

std::size_t ReadPrefix(std::string_view text, double& value) { return Read(text, value); }
std::size_t ReadPrefix(std::wstring_view text, double& value) { return Read(text, value); }
bool Parse(std::string_view text, double& value) { return ParseWhole(text, value); }
bool Parse(std::wstring_view text, double& value) { return ParseWhole(text, value); }
std::string GeneralA(double value, int significant) {
  // As in printf, where "%.0g" means the same as "%.1g".
  return Format(value, std::chars_format::general, significant < 1 ? 1 : significant);
}
std::wstring General(double value, int significant) { return Widen(GeneralA(value, significant)); }
std::string FixedA(double value, int decimals) { return Format(value, std::chars_format::fixed, decimals); }
std::wstring Fixed(double value, int decimals) { return Widen(FixedA(value, decimals)); }

}  // namespace numtext
