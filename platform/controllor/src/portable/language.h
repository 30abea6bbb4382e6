// Language tables: one ini file per language with the sections [Strings] (conSysLoadLanString)
// and [Messages] (conSysLoadLanString2). A key missing from its section is looked up in the other
// one; an unknown key answers the key itself, so a caption is never empty or null.
#pragma once
#include <map>
#include <set>
#include <string>

namespace con {

class LanguageTable {
 public:
  bool Load(const std::wstring& path);  // false when missing or broken (the table stays empty)
  // table 1 or 2. The pointer stays valid as long as the table object lives.
  const wchar_t* Lookup(const std::wstring& key, int table);
  size_t size() const { return strings_.size() + messages_.size(); }

 private:
  std::map<std::wstring, std::wstring> strings_, messages_;
  std::set<std::wstring> fallbacks_;
};

// File name of a language under <progpath>\language: the first language for an empty code.
std::wstring LanguageFileName(const std::wstring& code);

}  // namespace con
