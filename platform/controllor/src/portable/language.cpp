/*
 * Loads the captions and messages of one language from an ini file into two maps and answers
 * lookups from them. Keys are stored in upper case, and Lookup folds its key the same way, so both
 * sides must change together.
 */
#include "language.h"

#include "ini.h"
#include "text.h"

namespace con {

std::wstring LanguageFileName(const std::wstring& code) {
  std::wstring c;
  for (wchar_t ch : code) {
    // Other characters, path separators among them, are dropped and capitals lowered: L"../EN"
    // gives strings_en.ini.
    if ((ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'-' || ch == L'_')
      c.push_back(ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch + 32) : ch);
  }
  if (c.empty()) c = L"zh";
  return L"strings_" + c + L".ini";
}

bool LanguageTable::Load(const std::wstring& path) {
  strings_.clear();
  messages_.clear();
  IniFile f(path);
  if (!f.Load()) return false;
  for (const std::wstring& k : f.doc().Keys(L"Strings")) {
    std::wstring v;
    f.doc().Get(L"Strings", k, v);
    strings_.emplace(ToUpperAscii(k), v);
  }
  for (const std::wstring& k : f.doc().Keys(L"Messages")) {
    std::wstring v;
    f.doc().Get(L"Messages", k, v);
    messages_.emplace(ToUpperAscii(k), v);
  }
  // "\n" in a value stands for a line break.
  for (auto* m : {&strings_, &messages_}) {
    for (auto& kv : *m) {
      std::wstring& s = kv.second;
      // Two characters shrink to one, so ++p steps past the new break before the search goes on.
      for (size_t p = 0; (p = s.find(L"\\n", p)) != std::wstring::npos;) s.replace(p, 2, L"\n"), ++p;
    }
  }
  return true;
}

const wchar_t* LanguageTable::Lookup(const std::wstring& key, int table) {
  std::wstring k = ToUpperAscii(Trim(key));
  // Any table value but 2 means strings first.
  auto& first = table == 2 ? messages_ : strings_;
  auto& second = table == 2 ? strings_ : messages_;
  auto it = first.find(k);
  if (it != first.end()) return it->second.c_str();
  it = second.find(k);
  if (it != second.end()) return it->second.c_str();
  // The key is kept in a set, whose elements do not move when others are added, so the returned
  // pointer stays good.
  return fallbacks_.insert(key).first->c_str();
}

}  // namespace con
