/*
 * Builds and reads the input line as plain text, with the two-character prefix of the string
 * acting as the mode. Nothing is stored between calls: a caller passes the current text in and
 * keeps the returned one. The append functions grow the line, and the reading functions take a
 * number or the page's text back out of it. Both sides rely on the same prefix lengths, so a
 * changed prefix needs the fixed offsets changed too.
 */
#include "V70Input.h"

#include <cwchar>
#include <cwctype>

namespace v70input {

const wchar_t kAddressPrompt[] = L"地址";
namespace {
const wchar_t kDigitPrefix[] = L"数字";
const wchar_t kIndexPrefix[] = L"序号";
}  // namespace

std::wstring AppendChar(const std::wstring& text, wchar_t c) {
  if (c == L'.' && text.find(L'.') != std::wstring::npos) return text;
  if (text == kAddressPrompt) return std::wstring(kDigitPrefix) + c + L' ';
  return text + c;
}

std::wstring AppendRaw(const std::wstring& text, wchar_t c) { return text + c; }

bool AppendOffsetDigit(const std::wstring& text, wchar_t c, std::wstring* out) {
  std::wstring number = text;
  // Leaves just the parameter number: "序号012=1" becomes "012=1" here and "012" after the cut at
  // '='.
  if (number.compare(0, 2, kIndexPrefix) == 0) number.erase(0, 2);
  const size_t eq = number.find(L'=');
  if (eq != std::wstring::npos) number.erase(eq);
  // Parameters 4 to 15 are switches: only 0 and 1.
  if (!number.empty() && number.size() <= 4) {
    bool digits = true;
    for (wchar_t d : number) digits = digits && d >= L'0' && d <= L'9';
    // Non-digit text gives -1, which lies outside the switch range, so the character is accepted.
    const int n = digits ? std::stoi(number) : -1;
    if (n >= 4 && n <= 15 && c >= L'2') return false;
  }
  if (out) *out = text + c;
  return true;
}

std::wstring IndexPrefix(const std::wstring& number) { return std::wstring(kIndexPrefix) + number + L"="; }

bool IsDigitMode(const std::wstring& text) { return text.compare(0, 2, kDigitPrefix) == 0; }

double GetDouble(const std::wstring& text) {
  std::wstring t = text;
  if (!t.empty() && (t[0] > L'9' || (t[0] < L'0' && t[0] != L'-' && t[0] != L'.'))) t.erase(0, 1);
  wchar_t* end = nullptr;
  const double v = std::wcstod(t.c_str(), &end);
  return end == t.c_str() ? 0.0 : v;
}

bool GetInt(const std::wstring& text, int* out) {
  // Six characters are the prefix, three digits and '=', so "序号004=1" leaves "1"; the number must
  // be padded to three digits.
  std::wstring t = text.size() > 6 ? text.substr(6) : std::wstring();
  if (t.empty()) return false;
  if (t[0] > L'9' || t[0] < L'0') t.erase(0, 1);
  if (out) *out = static_cast<int>(std::wcstol(t.c_str(), nullptr, 10));
  return true;
}

std::wstring PageText(const std::wstring& text) {
  std::wstring t = text;
  t.erase(0, t.size() < 2 ? t.size() : 2);
  if (t.size() > 1) t.erase(1, 1);
  return t;
}

}  // namespace v70input
