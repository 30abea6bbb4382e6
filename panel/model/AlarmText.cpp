/*
 * Turns the core's alarm description into the single line a panel shows. AlarmLineFor runs the
 * whole path: ParseCoreAlarm splits the description, the number or notice text becomes a key, the
 * caller's lookup may answer a translation, and AlarmLine joins the parts. Nothing is kept between
 * calls.
 */
#include "AlarmText.h"

#include <cwchar>

namespace vantor {

bool ParseCoreAlarm(const std::wstring& description, AlarmInfo& out) {
  out = AlarmInfo{};
  std::wstring d = description;
  while (!d.empty() && (d.back() == L' ' || d.back() == L'\r' || d.back() == L'\n')) d.pop_back();
  if (d.empty()) return false;
  const std::wstring head = L"ALARM ";
  if (d.compare(0, head.size(), head) != 0) {
    out.text = d;
    return true;
  }
  size_t at = head.size();
  unsigned number = 0;
  size_t digits = 0;
  // Six digits at most keep the number far from overflow. A seventh digit is then found where the
  // colon belongs, and the whole text is kept unnumbered.
  while (at < d.size() && d[at] >= L'0' && d[at] <= L'9' && digits < 6) {
    number = number * 10 + static_cast<unsigned>(d[at] - L'0');
    ++at;
    ++digits;
  }
  if (digits == 0 || at >= d.size() || d[at] != L':') {
    out.text = d;
    return true;
  }
  out.number = number;
  out.numbered = true;
  ++at;
  while (at < d.size() && d[at] == L' ') ++at;
  std::wstring rest = d.substr(at);
  // " (O0100 LINE 3)" at the end: where it happened
  const size_t open = rest.rfind(L" (");
  if (open != std::wstring::npos && rest.back() == L')') {
    const std::wstring place = rest.substr(open + 2, rest.size() - open - 3);
    const size_t sep = place.find(L" LINE ");
    if (sep != std::wstring::npos) {
      const std::wstring lineText = place.substr(sep + 6);
      int line = 0;
      // Up to seven digits always fit an int. If the line number is not purely digits, the bracket
      // stays in the text.
      bool ok = !lineText.empty() && lineText.size() < 8;
      for (wchar_t c : lineText) {
        if (c < L'0' || c > L'9') ok = false;
        else line = line * 10 + (c - L'0');
      }
      if (ok) {
        out.program = place.substr(0, sep);
        out.line = line;
        rest.resize(open);
      }
    }
  }
  out.text = rest;
  return true;
}

// Pads to three digits: 22 gives "ALARM_022", 1234 gives "ALARM_1234".
std::wstring AlarmTextKey(unsigned number) {
  wchar_t key[24];
  swprintf(key, 24, L"ALARM_%03u", number);
  return key;
}

std::wstring NoticeTextKey(const std::wstring& text) {
  // Only the core's short capital notices ("OVER TRAVEL") have keys; any other text has none.
  if (text.empty() || text.size() > 40) return L"";
  // Each space or sign becomes its own underscore, so "OVER TRAVEL +X" gives
  // "ALARM_OVER_TRAVEL__X".
  std::wstring key = L"ALARM_";
  for (wchar_t c : text) {
    if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
      key += c;
    else if (c == L' ' || c == L'-' || c == L'+')
      key += L'_';
    else
      return L"";
  }
  return key;
}

namespace {

// An instant run names the program after its file, of any length: a long name gives way, visibly,
// so that the line number stays in the cell.
std::wstring ShownProgramName(const std::wstring& program) {
  const size_t kMost = 32;
  if (program.size() <= kMost) return program;
  // One place is reserved for the ellipsis: a name of 40 units keeps 31.
  size_t keep = kMost - 1;
  // never half of a UTF-16 pair
  if (program[keep - 1] >= 0xD800 && program[keep - 1] <= 0xDBFF) --keep;
  return program.substr(0, keep) + L"\u2026";
}

}  // namespace

// A translation replaces the core's text but not the number or the place. Number 0 gets no
// heading, and the place needs both a program and a line above 0.
std::wstring AlarmLine(const AlarmInfo& alarm, const std::wstring& translated, bool english) {
  wchar_t head[32] = {0};
  if (alarm.number != 0) swprintf(head, 32, english ? L"ALARM %03u " : L"报警 %03u ", alarm.number);
  std::wstring s = head;
  s += translated.empty() ? alarm.text : translated;
  if (!alarm.program.empty() && alarm.line > 0) {
    s += L"  " + ShownProgramName(alarm.program);
    s += english ? L" LINE " + std::to_wstring(alarm.line) : L" 第" + std::to_wstring(alarm.line) + L"行";
  }
  return s;
}

std::wstring AlarmLineFor(const std::wstring& description,
                          const std::function<std::wstring(const std::wstring&)>& lookup, bool english) {
  AlarmInfo alarm;
  if (!ParseCoreAlarm(description, alarm)) return L"";
  // The numbered flag decides, not the number: alarm 0 still looks up "ALARM_000" although its
  // number is not shown.
  const std::wstring key = alarm.numbered ? AlarmTextKey(alarm.number) : NoticeTextKey(alarm.text);
  const std::wstring translated = !key.empty() && lookup ? lookup(key) : L"";
  return AlarmLine(alarm, translated, english);
}

}  // namespace vantor
