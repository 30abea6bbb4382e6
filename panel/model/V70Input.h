// The V70 panel's input line rules, on its text alone: the forms "地址" (an address letter is
// expected), "数字" + letter + " " + digits (digit mode), "序号" + number + "=" + digits (a parameter
// number), and free text (offset values).
#pragma once

#include <string>

namespace v70input {

extern const wchar_t kAddressPrompt[];  // "地址"

// A typed character under the address/digit rule: "地址" + c gives "数字" c " "; a second '.' is
// refused (the text comes back unchanged); anything else is appended.
std::wstring AppendChar(const std::wstring& text, wchar_t c);
// c appended, no rule.
std::wstring AppendRaw(const std::wstring& text, wchar_t c);
// A digit of a parameter value: parameters 4 to 15 are switches and take only 0 and 1 (false: c
// refused, *out unchanged).
bool AppendOffsetDigit(const std::wstring& text, wchar_t c, std::wstring* out);
// "序号" + number + "=".
std::wstring IndexPrefix(const std::wstring& number);
bool IsDigitMode(const std::wstring& text);
// The number typed: a leading letter or prefix character dropped (not a '-', not a '.'), the rest
// read leniently (0.0 when it is no number).
double GetDouble(const std::wstring& text);
// The value after "序号nnn=": false (nothing read) when nothing follows.
bool GetInt(const std::wstring& text, int* out);
// The text the program page works with: the two-character mode prefix and the blank after the
// first typed character removed ("数字X 10" gives "X10"; the bare prompt gives "").
std::wstring PageText(const std::wstring& text);

}  // namespace v70input
