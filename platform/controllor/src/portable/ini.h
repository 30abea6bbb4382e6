// Ini files as the core reads and writes them: [section] and key=value lines, section and key
// names compared without case, comments (';' or '#') and unknown lines kept on rewrite, the file's
// encoding kept. A file that does not look like text reads as empty and is set aside (renamed
// "<name>.broken") before the core writes a fresh one, so user data is never overwritten.
#pragma once
#include <string>
#include <vector>

#include "text.h"

namespace con {

class IniDoc {
 public:
  void Parse(const std::wstring& text);
  std::wstring Serialize() const;

  bool Get(const std::wstring& section, const std::wstring& key, std::wstring& value) const;
  void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);
  bool Remove(const std::wstring& section, const std::wstring& key);
  std::vector<std::wstring> Keys(const std::wstring& section) const;
  bool HasSection(const std::wstring& section) const;

 private:
  struct Line {
    std::wstring raw;
    std::wstring section;  // section the line belongs to (for key lines)
    std::wstring key;      // empty for headers, comments and unknown lines
    std::wstring value;
    bool header = false;
  };
  int FindKey(const std::wstring& section, const std::wstring& key) const;
  std::vector<Line> lines_;
};

// An ini file on disk.
class IniFile {
 public:
  explicit IniFile(std::wstring path) : path_(std::move(path)) {}
  bool Load();                       // false when missing or broken (then empty)
  bool Save();                       // atomic
  bool broken() const { return broken_; }
  IniDoc& doc() { return doc_; }
  const IniDoc& doc() const { return doc_; }

 private:
  std::wstring path_;
  IniDoc doc_;
  TextEncoding encoding_ = TextEncoding::Ansi;
  bool broken_ = false;
  bool existed_ = false;
};

}  // namespace con
