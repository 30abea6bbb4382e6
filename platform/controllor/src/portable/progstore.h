// The program store: programs "O0001" to "O9999" as text files "O0001.cnc" in one folder, with the
// list file "programs.lst" that keeps the last opened program. The list follows the folder: files
// added or removed behind the core's back are picked up by Reload.
#pragma once
#include <string>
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
  bool Save(int number, const std::wstring& text);  // atomic; adds the program to the list
  bool Remove(int number);
  int RemoveAll();
  int SizeOf(int number) const;                     // characters of the stored text
  int Next(int current) const;                      // wraps; 1 when empty
  int Prev(int current) const;
  int lastOpened() const { return lastOpened_; }
  void SetLastOpened(int number);
  std::wstring PathOf(int number) const;

 private:
  void Insert(int number);
  std::wstring root_;
  std::vector<int> numbers_;  // ascending
  int lastOpened_ = 0;
};

}  // namespace con
