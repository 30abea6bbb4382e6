// The program store: programs "O0001" to "O9999" as text files "O0001.cnc" in one folder, with the
// list file "programs.lst" that keeps the last opened program. The list follows the folder: files
// added or removed behind the core's back are picked up by Reload.
//
// An edit of a few lines (AppendSplice) is not written as the whole text: it is appended to the
// program's journal "O0001.cnc.jnl" and flushed to the disk, so it survives a power cut at once
// for the price of a few bytes. The journal names the program file it applies to (its size and
// hash); Load folds it in, and the next whole write (Save, or Fold once the edits pause) replaces
// the program file and removes the journal. A journal whose program file changed behind the
// store's back, and any torn record at its end, are ignored. The program files themselves stay
// plain text.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace con {

bool ParseProgramName(const std::wstring& name, int& number);  // "O" + 1 to 4 digits, 1..9999
std::wstring ProgramName(int number);                          // "O%04d"

// Words of a program line as the editors show them: an address letter with its value, a comment
// "(...)", a ';', or a run of other characters. Spaces separate words and are dropped.
std::vector<std::wstring> SplitWords(const std::wstring& line);
std::wstring JoinWords(const std::vector<std::wstring>& words);
// N number of a line ("N120 G01..." gives 120; a leading '/' is skipped); -1 without one.
int ExtractNNumber(const std::wstring& line);

// The leading O line (the first that is neither blank nor '%') made to name program `number` when
// it names another; the rest of the line stays. False when nothing changed (no O line, or the same
// number).
bool NameProgramLine(std::vector<std::wstring>& lines, int number);

// Word edits on a program held as lines. Each keeps at least one line and answers the cursor.
void InsertWords(std::vector<std::wstring>& lines, const std::wstring& text, int& line, int& item);
void ReplaceWord(std::vector<std::wstring>& lines, const std::wstring& text, int& line, int& item);
void DeleteWord(std::vector<std::wstring>& lines, int& line, int& item);

class ProgramStore {
 public:
  void SetRoot(const std::wstring& folder) { root_ = folder; }
  const std::wstring& root() const { return root_; }

  int Reload();                 // answers the number of programs
  bool SaveList() const;
  int Count() const { return static_cast<int>(numbers_.size()); }
  int NumberAt(int index) const;
  int IndexOf(int number) const;
  bool Exists(int number) const { return IndexOf(number) >= 0; }
  bool Load(int number, std::wstring& text) const;  // any bytes load as text
  bool Save(int number, const std::wstring& text);  // atomic; adds the program to the list; ends a journal
  // Lines [first, first + removed) of the stored program, which has `linesBefore` lines, become
  // `added`; the stored text then ends with a line end or not (`endsWithLineEnd`). False (nothing
  // stored) when the program is not in the store or the journal could not be written.
  bool AppendSplice(int number, int first, int removed, const std::vector<std::wstring>& added, int linesBefore,
                    bool endsWithLineEnd);
  bool HasJournal(int number) const;
  std::vector<int> Journaled() const;  // programs with a journal this store writes to
  // Writes a program with a journal as its whole text (the journal goes); true when none is left.
  bool Fold(int number);
  size_t JournalBytes(int number) const;  // of a journal this store writes to; 0 without
  std::wstring JournalOf(int number) const;
  // True once the program's file is gone and the list no longer names it; else it stays stored.
  bool Remove(int number);
  int RemoveAll();  // answers how many went
  int SizeOf(int number) const;                     // characters of the stored text
  int Next(int current) const;                      // wraps; 1 when empty
  int Prev(int current) const;
  int lastOpened() const { return lastOpened_; }
  void SetLastOpened(int number);
  std::wstring PathOf(int number) const;

 private:
  void Insert(int number);
  bool WriteList(const std::vector<int>& numbers, int last) const;
  // The program file a journal applies to: its size in bytes and hash.
  struct Base {
    size_t bytes = 0;
    unsigned hash = 0;
  };
  bool LoadBase(int number, std::string& bytes) const;  // the file, its journal folded in as text
  std::wstring root_;
  struct Journal {
    int number;
    Base base;
    size_t bytes;  // of the journal
  };
  std::vector<Journal> journals_;  // the journals this store started
  std::pair<int, Base> saved_{0, Base()};  // the program file this store wrote last
  std::vector<int> numbers_;  // ascending
  int lastOpened_ = 0;
};

}  // namespace con
