/*
 * Counts the lines of a prompt and finds its last one; "a\nb" has two lines, "a\n" only one.
 */
#include "PopupRules.h"

int PopupPromptLines(const std::wstring& prompt) {
  int lines = 0;
  for (wchar_t c : prompt)
    if (c == L'\n') ++lines;
  if (!PopupLastLine(prompt).empty()) ++lines;
  return lines;
}

int PopupShownLines(const std::wstring& prompt) {
  const int n = PopupPromptLines(prompt);
  return n < 1 ? 1 : n;
}

std::wstring PopupLastLine(const std::wstring& prompt) {
  const size_t at = prompt.rfind(L'\n');
  return at == std::wstring::npos ? prompt : prompt.substr(at + 1);
}
