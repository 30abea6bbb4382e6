/*
 * Stores numbered programs as one file each and offers the word-wise editing of their lines. A
 * full Save replaces the program file; a small edit goes through AppendSplice as a record in a
 * journal beside it, and Load replays that journal over the file. Each journal names the size and
 * hash of the file it was begun on, which is how a stale one is told apart. The sorted number list
 * is the store's index; after a Reload it follows the files found, while programs.lst only
 * supplies the last opened program.
 */
#include "progstore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fileio.h"
#include "text.h"

namespace con {

// Takes a capital O and one to four digits with a value of 1 to 9999: "O12" gives 12, "O0000" is
// refused. number is left alone on false.
bool ParseProgramName(const std::wstring& name, int& number) {
  if (name.size() < 2 || name.size() > 5 || name[0] != L'O') return false;
  int n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < L'0' || name[i] > L'9') return false;
    n = n * 10 + (name[i] - L'0');
  }
  if (n < 1 || n > 9999) return false;
  number = n;
  return true;
}

// Pads to four digits, so 7 gives "O0007"; a negative number gives "O0000".
std::wstring ProgramName(int number) {
  if (number < 0) number = 0;
  std::wstring digits = std::to_wstring(number % 100000);
  while (digits.size() < 4) digits.insert(digits.begin(), L'0');
  return L"O" + digits;
}

static bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Cuts a line at letters, '#', comments and ';', with or without blanks between: "G01X10.5(cut);"
// gives "G01", "X10.5", "(cut)" and ";". A comment stays one word, and an unclosed one runs to the
// end of the line. Each branch moves i on by at least one character, which is what ends the loop.
std::vector<std::wstring> SplitWords(const std::wstring& line) {
  std::vector<std::wstring> words;
  size_t i = 0, n = line.size();
  while (i < n) {
    wchar_t c = line[i];
    if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') { ++i; continue; }
    size_t start = i;
    if (c == L'(') {
      size_t close = line.find(L')', i);
      i = close == std::wstring::npos ? n : close + 1;
    } else if (c == L';') {
      ++i;
    } else if (IsLetter(c) || c == L'#') {
      ++i;
      while (i < n && !IsLetter(line[i]) && line[i] != L' ' && line[i] != L'\t' && line[i] != L'(' &&
             line[i] != L';' && line[i] != L'#')
        ++i;
    } else {
      while (i < n && !IsLetter(line[i]) && line[i] != L' ' && line[i] != L'\t' && line[i] != L'(' &&
             line[i] != L';' && line[i] != L'#')
        ++i;
    }
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Words are parted by one blank, so an edited line loses its former spacing.
std::wstring JoinWords(const std::vector<std::wstring>& words) {
  std::wstring out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) out.push_back(L' ');
    out += words[i];
  }
  return out;
}

// Reads the block number at the start of a line, past blanks and '/': "/N0120 G00" gives 120.
// Without a number, or above 99999999, the answer is -1; that bound also keeps the sum from
// overflowing.
int ExtractNNumber(const std::wstring& line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t' || line[i] == L'/')) ++i;
  if (i >= line.size() || (line[i] != L'N' && line[i] != L'n')) return -1;
  ++i;
  while (i < line.size() && line[i] == L' ') ++i;
  if (i >= line.size() || line[i] < L'0' || line[i] > L'9') return -1;
  long long v = 0;
  for (; i < line.size() && line[i] >= L'0' && line[i] <= L'9'; ++i) {
    v = v * 10 + (line[i] - L'0');
    if (v > 99999999) return -1;
  }
  return static_cast<int>(v);
}

// Looks at the first line that is neither blank nor starts with '%', and rewrites its O number
// only: "O0005 (PART)" becomes "O0012 (PART)" for number 12. True means a line was changed; a
// matching number, even unpadded as "O12", is left as it is.
bool NameProgramLine(std::vector<std::wstring>& lines, int number) {
  for (std::wstring& line : lines) {
    size_t i = 0;
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i == line.size() || line[i] == L'%') continue;
    if (line[i] != L'O' && line[i] != L'o') return false;
    size_t end = i + 1;
    long long named = 0;
    while (end < line.size() && line[end] >= L'0' && line[end] <= L'9') {
      // Stops growing once six digits are reached, so a long digit string cannot overflow, yet
      // still differs from a valid program number.
      if (named < 100000) named = named * 10 + (line[end] - L'0');
      ++end;
    }
    if (end == i + 1 || named == number) return false;
    line.replace(i, end - i, ProgramName(number));
    return true;
  }
  return false;
}

namespace {
// Brings the cursor onto an existing line and word; an empty line or an empty program gives item
// 0. Callers must still check for a line without words before they use item as an index.
void Clamp(const std::vector<std::wstring>& lines, int& line, int& item) {
  if (line < 0) line = 0;
  if (line >= static_cast<int>(lines.size())) line = static_cast<int>(lines.size()) - 1;
  if (line < 0) { line = 0; item = 0; return; }
  int count = static_cast<int>(SplitWords(lines[line]).size());
  if (item >= count) item = count - 1;
  if (item < 0) item = 0;
}

std::vector<std::wstring> WordsOf(const std::wstring& text) {
  std::vector<std::wstring> out;
  for (const std::wstring& w : SplitWords(text))
    if (w != L";") out.push_back(w);
  return out;
}
}  // namespace

// Words without ';' go into the cursor line after the cursor word. A text with ';' is one or more
// whole blocks: they become new lines after the cursor line (an empty cursor line is reused).
void InsertWords(std::vector<std::wstring>& lines, const std::wstring& text, int& line, int& item) {
  if (lines.empty()) lines.push_back(L"");
  // Only the line is clamped here: an item of -1 means before the first word, and Clamp would turn
  // it into 0.
  if (line < 0) line = 0;
  if (line >= static_cast<int>(lines.size())) line = static_cast<int>(lines.size()) - 1;
  std::vector<std::vector<std::wstring>> blocks(1);
  bool hasEnd = false;
  for (const std::wstring& w : SplitWords(text)) {
    if (w == L";") { hasEnd = true; blocks.emplace_back(); continue; }
    blocks.back().push_back(w);
  }
  if (!hasEnd) {
    std::vector<std::wstring> cur = SplitWords(lines[line]);
    if (blocks[0].empty()) { Clamp(lines, line, item); return; }
    // For "G00 X1 Z2" with item 1, at becomes 2, so inserting "F5" gives "G00 X1 F5 Z2" and the
    // cursor moves to item 2, the new word.
    int at = cur.empty() ? 0 : std::min(std::max(item, -1), static_cast<int>(cur.size()) - 1) + 1;
    cur.insert(cur.begin() + at, blocks[0].begin(), blocks[0].end());
    lines[line] = JoinWords(cur);
    item = at + static_cast<int>(blocks[0].size()) - 1;
    Clamp(lines, line, item);
    return;
  }
  std::vector<std::wstring> newLines;
  for (const auto& b : blocks)
    if (!b.empty()) newLines.push_back(JoinWords(b));
  // A text of nothing but ';' adds no line.
  if (newLines.empty()) { Clamp(lines, line, item); return; }
  int insertAt = line + 1;
  if (Trim(lines[line]).empty()) {
    lines.erase(lines.begin() + line);
    insertAt = line;
  }
  lines.insert(lines.begin() + insertAt, newLines.begin(), newLines.end());
  line = insertAt + static_cast<int>(newLines.size()) - 1;
  item = static_cast<int>(SplitWords(lines[line]).size()) - 1;
  Clamp(lines, line, item);
}

// Puts the words of text in place of the cursor word and leaves the cursor on the last of them.
// Any ';' is dropped, so this never splits a line; with no words to add, or none to replace, the
// line stays as it is.
void ReplaceWord(std::vector<std::wstring>& lines, const std::wstring& text, int& line, int& item) {
  if (lines.empty()) lines.push_back(L"");
  Clamp(lines, line, item);
  std::vector<std::wstring> cur = SplitWords(lines[line]);
  std::vector<std::wstring> add = WordsOf(text);
  if (cur.empty() || add.empty()) return;
  cur.erase(cur.begin() + item);
  cur.insert(cur.begin() + item, add.begin(), add.end());
  item += static_cast<int>(add.size()) - 1;
  lines[line] = JoinWords(cur);
  Clamp(lines, line, item);
}

// Deletes the cursor word, and the line with it once no word is left. The last remaining line is
// emptied instead of erased, so the cursor has a line to stand on.
void DeleteWord(std::vector<std::wstring>& lines, int& line, int& item) {
  if (lines.empty()) lines.push_back(L"");
  Clamp(lines, line, item);
  std::vector<std::wstring> cur = SplitWords(lines[line]);
  if (cur.empty()) {
    if (lines.size() > 1) lines.erase(lines.begin() + line);
  } else {
    cur.erase(cur.begin() + item);
    if (cur.empty() && lines.size() > 1) lines.erase(lines.begin() + line);
    else lines[line] = JoinWords(cur);
  }
  if (lines.empty()) lines.push_back(L"");
  Clamp(lines, line, item);
}

namespace {
// FNV-1a over the bytes. Passing an earlier result as h goes on from there, so hashing a head and
// then a payload gives the same value as hashing both joined.
unsigned Fnv(const std::string& bytes, unsigned h = 2166136261u) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

const char kJournalMagic[] = "LATHE-JOURNAL 1";

// Ties a journal to one state of the program file by its byte count and hash. ApplyJournal
// compares the whole line, so a change of this format makes existing journals unusable.
std::string JournalHeader(size_t bytes, unsigned hash) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %lu %08x\n", kJournalMagic, static_cast<unsigned long>(bytes), hash);
  return buf;
}

// "S first removed added before eol payloadBytes" (the part of a record's head its hash covers).
std::string RecordHead(long first, long removed, long added, long before, int eol, size_t payload) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "S %ld %ld %ld %ld %d %lu", first, removed, added, before, eol,
                static_cast<unsigned long>(payload));
  return buf;
}

bool EndsWithLineEnd(const std::wstring& text) { return !text.empty() && (text.back() == L'\n' || text.back() == L'\r'); }

// The program file's text with the journal's records applied in order, up to the first record
// that is torn, damaged or does not fit. False when the journal is not one of this file.
bool ApplyJournal(const std::string& journal, const std::string& base, std::wstring& text) {
  const size_t eoh = journal.find('\n');
  if (eoh == std::string::npos || journal.compare(0, eoh + 1, JournalHeader(base.size(), Fnv(base))) != 0) return false;
  text = DecodeText(base);
  std::vector<std::wstring> lines;
  bool eol = EndsWithLineEnd(text), applied = false;
  size_t pos = eoh + 1;
  while (pos < journal.size()) {
    const size_t end = journal.find('\n', pos);
    if (end == std::string::npos) break;
    long first, removed, added, before;
    unsigned long payloadBytes, hash;
    int endsEol;
    char tail[32];
    const std::string head(journal, pos, end - pos);
    // Exactly seven fields must match; an eighth means that something follows the hash, and the
    // record is refused.
    if (std::sscanf(head.c_str(), "S %ld %ld %ld %ld %d %lu %lx%31s", &first, &removed, &added, &before, &endsEol,
                    &payloadBytes, &hash, tail) != 7)
      break;
    const size_t at = end + 1;
    // The payload is framed by its length, so it may hold line breaks itself. Its size is checked
    // alone first, so that the sum after it cannot overflow.
    if (payloadBytes > journal.size() || at + payloadBytes + 1 > journal.size() || journal[at + payloadBytes] != '\n') break;
    const std::string payload(journal, at, payloadBytes);
    if (Fnv(payload, Fnv(RecordHead(first, removed, added, before, endsEol, payloadBytes))) != (hash & 0xFFFFFFFFu))
      break;
    // Split only once a record has proved good: without one, the text keeps the form it was
    // decoded in.
    if (!applied) lines = SplitLines(text);
    const long count = static_cast<long>(lines.size());
    // The record must fit the lines as they stand now. One with first 2, removed 1, added 2 and
    // before 10 needs exactly 10 lines and leaves 11.
    if (before != count || first < 0 || removed < 0 || added < 0 || first > count || removed > count - first) break;
    std::vector<std::wstring> fresh;
    if (added > 0) {
      const std::wstring t = FromUtf8(payload);
      size_t start = 0;
      for (;;) {
        const size_t lf = t.find(L'\n', start);
        fresh.push_back(t.substr(start, lf == std::wstring::npos ? std::wstring::npos : lf - start));
        if (lf == std::wstring::npos) break;
        start = lf + 1;
      }
    }
    // The count tells no lines from one empty line, as both have an empty payload.
    if (static_cast<long>(fresh.size()) != added) break;
    lines.erase(lines.begin() + first, lines.begin() + first + removed);
    lines.insert(lines.begin() + first, fresh.begin(), fresh.end());
    eol = endsEol != 0;
    applied = true;
    pos = at + payloadBytes + 1;
  }
  if (applied) text = JoinLines(lines, L"\n") + (eol ? L"\n" : L"");
  return true;
}
}  // namespace

// The longer name also keeps journals out of Reload, which takes only nine-character names.
std::wstring ProgramStore::JournalOf(int number) const { return PathOf(number) + L".jnl"; }

bool ProgramStore::HasJournal(int number) const { return FileExists(JournalOf(number)); }

// Lists the journals this object has begun itself; one left on disk by an earlier run shows only
// through HasJournal.
std::vector<int> ProgramStore::Journaled() const {
  std::vector<int> out;
  for (const Journal& j : journals_) out.push_back(j.number);
  return out;
}

size_t ProgramStore::JournalBytes(int number) const {
  for (const Journal& j : journals_)
    if (j.number == number) return j.bytes;
  return 0;
}

// Load replays the journal and Save writes the result as the whole file, which also drops the
// journal. True when there was nothing to fold.
bool ProgramStore::Fold(int number) {
  if (!Exists(number)) RemoveFile(JournalOf(number));  // the program went behind the store's back
  if (!HasJournal(number)) {
    journals_.erase(std::remove_if(journals_.begin(), journals_.end(), [&](const Journal& j) { return j.number == number; }),
                    journals_.end());
    return true;
  }
  std::wstring text;
  return Load(number, text) && Save(number, text);
}

// Records that removed lines from index first on gave way to the added ones. linesBefore must be
// the line count before this edit; it is not checked here, but a replay stops at a record whose
// count does not fit. On false the caller cannot rely on the edit being stored.
bool ProgramStore::AppendSplice(int number, int first, int removed, const std::vector<std::wstring>& added,
                                int linesBefore, bool endsWithLineEnd) {
  if (!Exists(number)) return false;
  const std::wstring journal = JournalOf(number);
  auto it = std::find_if(journals_.begin(), journals_.end(), [&](const Journal& j) { return j.number == number; });
  // The program file replaced behind the store's back: that journal no longer applies.
  if (it != journals_.end() && FileSizeOf(PathOf(number)) != static_cast<long long>(it->base.bytes)) {
    journals_.erase(it);
    RemoveFile(journal);
    it = journals_.end();
  }
  if (it == journals_.end()) {
    // A journal left by an earlier run is folded in first; the new one starts on the file as it is.
    if (HasJournal(number) && !Fold(number)) return false;
    Base base = saved_.second;
    // The size and hash kept from the last Save spare reading the file again, as long as they are
    // for this program and the size still agrees.
    if (saved_.first != number || FileSizeOf(PathOf(number)) != static_cast<long long>(base.bytes)) {
      std::string bytes;
      if (!ReadFileBytes(PathOf(number), bytes)) return false;
      base = Base{bytes.size(), Fnv(bytes)};
    }
    const std::string header = JournalHeader(base.bytes, base.hash);
    if (!AppendFileDurable(journal, header)) {
      RemoveFile(journal);
      return false;
    }
    journals_.push_back({number, base, header.size()});
    // push_back may have moved the entries, so the iterator is taken anew.
    it = journals_.end() - 1;
  }
  std::wstring text;
  for (size_t i = 0; i < added.size(); ++i) {
    if (i) text.push_back(L'\n');
    text += added[i];
  }
  const std::string payload = ToUtf8(text);
  const std::string head = RecordHead(first, removed, static_cast<long>(added.size()), linesBefore,
                                      endsWithLineEnd ? 1 : 0, payload.size());
  char hash[16];
  // Covers the head without this field, then the payload, in the same order as ApplyJournal checks
  // it.
  std::snprintf(hash, sizeof hash, " %08x\n", Fnv(payload, Fnv(head)));
  const std::string record = head + hash + payload + "\n";
  if (AppendFileDurable(journal, record)) {
    it->bytes += record.size();
    return true;
  }
  // A torn record would hide every later one: what the journal holds becomes the whole file.
  Fold(number);
  return false;
}

int ProgramStore::NumberAt(int index) const {
  if (index < 0 || index >= Count()) return -1;
  return numbers_[index];
}

int ProgramStore::IndexOf(int number) const {
  // The binary search needs numbers_ in ascending order, which Insert keeps up.
  auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number);
  if (it == numbers_.end() || *it != number) return -1;
  return static_cast<int>(it - numbers_.begin());
}

std::wstring ProgramStore::PathOf(int number) const { return PathJoin(root_, ProgramName(number) + L".cnc"); }

void ProgramStore::Insert(int number) {
  auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number);
  if (it == numbers_.end() || *it != number) numbers_.insert(it, number);
}

// Rebuilds the index from the folder, so a program file copied in by hand is found and a listed
// one without a file is not.
int ProgramStore::Reload() {
  numbers_.clear();
  lastOpened_ = 0;
  MakeDirs(root_);
  std::string bytes;
  if (ReadFileBytes(PathJoin(root_, L"programs.lst"), bytes, 1u << 20)) {
    for (const std::wstring& raw : SplitLines(DecodeText(bytes))) {
      std::wstring l = Trim(raw);
      if (l.compare(0, 5, L"last=") == 0) {
        int n = 0;
        if (ParseProgramName(l.substr(5), n)) lastOpened_ = n;
      }
    }
  }
  for (const std::wstring& f : ListFiles(root_)) {
    // Five characters of name and four of extension, as in "O0012.cnc"; an unpadded "O12.cnc" is
    // passed over, as PathOf would not lead back to it.
    if (f.size() != 9) continue;
    std::wstring ext = f.substr(5);
    int n = 0;
    if (IEquals(ext, L".cnc") && ParseProgramName(f.substr(0, 5), n)) Insert(n);
  }
  if (lastOpened_ && !Exists(lastOpened_)) lastOpened_ = 0;
  return Count();
}

bool ProgramStore::SaveList() const { return WriteList(numbers_, lastOpened_); }

// Takes the numbers as arguments so that Remove can write the coming list while the members still
// hold the present one.
bool ProgramStore::WriteList(const std::vector<int>& numbers, int last) const {
  std::wstring text = L"; programs of the store, in list order\r\n";
  if (last > 0) text += L"last=" + ProgramName(last) + L"\r\n";
  for (int n : numbers) text += ProgramName(n) + L"\r\n";
  return WriteFileAtomic(PathJoin(root_, L"programs.lst"), ToUtf8(text));
}

bool ProgramStore::Load(int number, std::wstring& text) const {
  std::string bytes;
  if (!Exists(number) || !ReadFileBytes(PathOf(number), bytes)) return false;
  std::string journal;
  // Without a journal, or with one begun on other file content, the program file alone counts.
  if (!ReadFileBytes(JournalOf(number), journal) || !ApplyJournal(journal, bytes, text)) text = DecodeText(bytes);
  return true;
}

bool ProgramStore::Save(int number, const std::wstring& text) {
  // Keeps the file name to the four digits that Reload recognises.
  if (number < 1 || number > 9999) return false;
  MakeDirs(root_);
  const std::string bytes = ToUtf8(text);
  // The file is replaced before its journal goes. If the run ends in between, the journal's header
  // no longer fits the changed file and Load passes over it; the other order could lose the edits.
  if (!WriteFileAtomic(PathOf(number), bytes)) return false;
  saved_ = {number, Base{bytes.size(), Fnv(bytes)}};
  // The whole text is stored: the journal of its edits is done with.
  journals_.erase(std::remove_if(journals_.begin(), journals_.end(), [&](const Journal& j) { return j.number == number; }),
                  journals_.end());
  RemoveFile(JournalOf(number));
  bool added = !Exists(number);
  Insert(number);
  // An existing program leaves the list as it was, so only a new one writes it. A failure here
  // does not fail the save, since Reload finds programs by their files.
  if (added) SaveList();
  return true;
}

// The list is written without the program before its file goes, and a program leaves the store
// only once its file is seen gone: a delete may answer yes and leave the file (Wine, a file the
// folder will not give up), and a folder that takes no list takes no delete either.
bool ProgramStore::Remove(int number) {
  if (!Exists(number)) return false;
  // Worked on as a copy; the members change only once the file is gone, so an early return leaves
  // the store as it was.
  std::vector<int> kept = numbers_;
  kept.erase(kept.begin() + IndexOf(number));
  const int last = lastOpened_ == number ? 0 : lastOpened_;
  if (!WriteList(kept, last)) return false;
  const std::wstring path = PathOf(number);
  RemoveFile(path);
  if (FileExists(path)) {
    SaveList();  // the list names it again; should that fail too, Reload goes by the files
    return false;
  }
  RemoveFile(JournalOf(number));
  journals_.erase(std::remove_if(journals_.begin(), journals_.end(), [&](const Journal& j) { return j.number == number; }),
                  journals_.end());
  numbers_ = std::move(kept);
  lastOpened_ = last;
  return true;
}

int ProgramStore::RemoveAll() {
  int removed = 0;
  // Remove changes numbers_, so the loop runs over a copy. Programs that could not be removed stay
  // and are not counted.
  std::vector<int> all = numbers_;
  for (int n : all) removed += Remove(n) ? 1 : 0;
  return removed;
}

// Counts the characters of the decoded text with its journal applied, not the bytes on disk; 0
// when it cannot be loaded. Each call reads the files again.
int ProgramStore::SizeOf(int number) const {
  std::wstring t;
  if (!Load(number, t)) return 0;
  return static_cast<int>(t.size());
}

// current need not exist: with 10, 20 and 30 stored, 20 and 25 both give 30, and 30 wraps to 10.
// An empty store answers 1.
int ProgramStore::Next(int current) const {
  if (numbers_.empty()) return 1;
  auto it = std::upper_bound(numbers_.begin(), numbers_.end(), current);
  return it == numbers_.end() ? numbers_.front() : *it;
}

// The mirror of Next: with 10, 20 and 30 stored, 25 gives 20, and 10 wraps to 30.
int ProgramStore::Prev(int current) const {
  if (numbers_.empty()) return 1;
  auto it = std::lower_bound(numbers_.begin(), numbers_.end(), current);
  return it == numbers_.begin() ? numbers_.back() : *(it - 1);
}

// An unknown number leaves the old one in place, and the list is written only when the value
// changes.
void ProgramStore::SetLastOpened(int number) {
  int old = lastOpened_;
  lastOpened_ = Exists(number) ? number : lastOpened_;
  if (old != lastOpened_) SaveList();
}

}  // namespace con
