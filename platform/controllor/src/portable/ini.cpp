/*
 * Keeps an ini text as a list of lines, each with its raw form and, where it is a header or key
 * line, the parsed parts. Lookups use the parsed parts and Serialize writes the raw ones, so an
 * edit must keep both in step. IniFile ties such a document to a path: Load decides whether the
 * content can be used, and Save relies on what Load noted about it.
 */
#include "ini.h"

#include "fileio.h"

namespace con {

void IniDoc::Parse(const std::wstring& text) {
  lines_.clear();
  std::wstring section;
  for (const std::wstring& raw : SplitLines(text)) {
    Line l;
    l.raw = raw;
    std::wstring t = Trim(raw);
    if (!t.empty() && t[0] == L'[') {
      size_t close = t.find(L']');
      // A header without its closing bracket is kept as an unknown line, and the section before it
      // goes on.
      if (close != std::wstring::npos) {
        section = Trim(t.substr(1, close - 1));
        l.header = true;
        l.section = section;
      }
    } else if (!t.empty() && t[0] != L';' && t[0] != L'#') {
      size_t eq = t.find(L'=');
      if (eq != std::wstring::npos && eq > 0) {
        l.section = section;
        l.key = Trim(t.substr(0, eq));
        l.value = Trim(t.substr(eq + 1));
        // Trimming came first, so blanks inside the quotes survive. The size check keeps a lone
        // quote from counting as a pair.
        if (l.value.size() >= 2 && l.value.front() == L'"' && l.value.back() == L'"')
          l.value = l.value.substr(1, l.value.size() - 2);
      }
    }
    lines_.push_back(std::move(l));
  }
}

// Each line gets CR LF, whatever line end the parsed text had.
std::wstring IniDoc::Serialize() const {
  std::wstring out;
  for (const Line& l : lines_) {
    out += l.raw;
    out += L"\r\n";
  }
  return out;
}

int IniDoc::FindKey(const std::wstring& section, const std::wstring& key) const {
  int found = -1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    if (!l.key.empty() && IEquals(l.section, section) && IEquals(l.key, key)) {
      found = static_cast<int>(i);
      break;  // the first one wins, as the Windows profile functions do
    }
  }
  return found;
}

bool IniDoc::Get(const std::wstring& section, const std::wstring& key, std::wstring& value) const {
  int i = FindKey(section, key);
  if (i < 0) return false;
  value = lines_[i].value;
  return true;
}

static bool Clean(const std::wstring& s) {
  for (wchar_t c : s) if (c == L'\r' || c == L'\n' || c == 0) return false;
  return true;
}

void IniDoc::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  std::wstring k = Trim(key), v = value;
  // A key with '=' would be cut at that sign on the next Parse, and a line break would split the
  // entry in two, so such calls change nothing.
  if (k.empty() || !Clean(k) || !Clean(section) || k.find(L'=') != std::wstring::npos) return;
  for (wchar_t& c : v) if (c == L'\r' || c == L'\n' || c == 0) c = L' ';
  int i = FindKey(section, k);
  if (i >= 0) {
    lines_[i].value = v;
    // Built from the stored key, so the spelling already in the file stays when the caller's
    // differs in case.
    lines_[i].raw = lines_[i].key + L"=" + v;
    return;
  }
  Line l;
  l.section = section;
  l.key = k;
  l.value = v;
  l.raw = k + L"=" + v;
  // After the last line of the section, or a new section at the end.
  int last = -1;
  // Finds the last header or key line of the section. With "[A]", "x=1", "" and "[B]", a new key
  // for A goes in at index 2, before the blank line.
  for (size_t j = 0; j < lines_.size(); ++j) {
    if (lines_[j].header && IEquals(lines_[j].section, section)) last = static_cast<int>(j);
    else if (last >= 0 && !lines_[j].header && IEquals(lines_[j].section, section) && !lines_[j].key.empty())
      last = static_cast<int>(j);
  }
  if (last >= 0) {
    // Do not split a section header from its first keys when the section appears only once.
    lines_.insert(lines_.begin() + last + 1, l);
    return;
  }
  if (!lines_.empty() && !Trim(lines_.back().raw).empty()) {
    Line blank;
    lines_.push_back(blank);
  }
  Line h;
  h.header = true;
  h.section = section;
  h.raw = L"[" + section + L"]";
  lines_.push_back(h);
  lines_.push_back(l);
}

// Takes out the first match only; a later duplicate of the key then becomes the one Get finds.
bool IniDoc::Remove(const std::wstring& section, const std::wstring& key) {
  int i = FindKey(section, key);
  if (i < 0) return false;
  lines_.erase(lines_.begin() + i);
  return true;
}

std::vector<std::wstring> IniDoc::Keys(const std::wstring& section) const {
  std::vector<std::wstring> out;
  for (const Line& l : lines_)
    if (!l.key.empty() && IEquals(l.section, section)) out.push_back(l.key);
  return out;
}

bool IniDoc::HasSection(const std::wstring& section) const {
  for (const Line& l : lines_)
    if (l.header && IEquals(l.section, section)) return true;
  return false;
}

// Starts from an empty document, so a failed load leaves no old keys behind. A missing file is not
// broken; one that exists but cannot be read or decoded is, and that makes Save move it away
// first.
bool IniFile::Load() {
  doc_ = IniDoc();
  broken_ = false;
  std::string bytes;
  existed_ = ReadFileBytes(path_, bytes, 8u << 20);
  if (!existed_) {
    existed_ = FileExists(path_);
    broken_ = existed_;  // too large or unreadable
    return false;
  }
  bool suspicious = false;
  std::wstring text = DecodeText(bytes, &encoding_, &suspicious);
  if (suspicious) {
    broken_ = true;
    return false;
  }
  doc_.Parse(text);
  return true;
}

bool IniFile::Save() {
  if (broken_ && existed_) {
    // Keep what was there; the user may want it back.
    if (!RenameFile(path_, path_ + L".broken")) return false;
    broken_ = false;
    existed_ = false;
    encoding_ = TextEncoding::Ansi;
  }
  return WriteFileAtomic(path_, EncodeText(doc_.Serialize(), encoding_));
}

}  // namespace con
