// Numbers as text in one form, whatever locale the process or the user has chosen: '.' is the
// decimal point and nothing groups the digits. Every module reads and writes numbers through
// here (dialogs, lists, input lines, settings and data files), so a comma locale set by any
// module, or a user's, never changes what a number means. Plain C++, no Windows header.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace numtext {

// Reads a decimal number at the start of `text` as strtod reads one in the "C" locale: leading
// blanks, an optional sign, digits with an optional '.', an optional exponent (taken only when
// digits follow it). No hexadecimal, "inf" or "nan". Returns the characters read, 0 when no
// number starts there (value untouched). As with strtod, a magnitude beyond the double range
// reads as an infinity and one too small for it as 0.
std::size_t ReadPrefix(std::string_view text, double& value);
std::size_t ReadPrefix(std::wstring_view text, double& value);

// The whole text is one finite number; spaces and tabs around it are allowed.
bool Parse(std::string_view text, double& value);
bool Parse(std::wstring_view text, double& value);

// printf's "%.*g" (significant digits) and "%.*f" (decimals).
std::string GeneralA(double value, int significant);
std::wstring General(double value, int significant);
std::string FixedA(double value, int decimals);
std::wstring Fixed(double value, int decimals);

}  // namespace numtext
