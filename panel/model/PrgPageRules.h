// Rules of the program page, free of window code: its views and what the PRG key does to them,
// program names as typed on the panels, the directory's counts and grid places, the store
// warning's text, and which part of an edited program has to travel to the core.
#pragma once

#include <cstddef>
#include <string>

#include "PrgText.h"

enum PrgView {
  PRG_VIEW_PROGRAM = 0,
  PRG_VIEW_DIRECTORY = 1,
  PRG_VIEW_PROGRAM_FULL = 4,
  PRG_VIEW_MDI = 7,
  PRG_VIEW_FILES = 8,
  PRG_VIEW_AUTO = 9,
};

// The view the PRG key moves to from `view` (unknown codes stay).
int PrgNextViewOnPageKey(int view);

// The MDI view's prompt when it refuses a key outside MDI mode: the mode to select.
inline constexpr wchar_t kPrgSelectMdiMode[] = L"请选择录入方式";

// Programs the directory holds; the counts and creating beyond it follow this number.
constexpr int kPrgCapacity = 144;
constexpr int kPrgGridColumns = 6;

// "O%04d" of a number.
std::wstring PrgNameOf(int number);

// A typed name on the V70B panel: `coreAccepts` is the core's verdict on the whole text. Refused:
// number -1, name unchanged; accepted and longer than one character: the number after the first
// character and its "O%04d" name; a one-character text changes nothing.
void PrgParseLetterName(const std::wstring& text, bool coreAccepts, std::wstring& name, int& number);
// A typed name on the V50E, V70C and V70I panels: two or more digits and nothing else give the
// number and its "O%04d" name; anything else changes nothing.
void PrgParseDigitName(const std::wstring& text, std::wstring& name, int& number);
// The program number a popup's text names on the V70C and V70I panels: 1 to 4 digits and nothing
// else, valued 1..9999; 0 for an empty text; -1 for any other text ("0800G04X60", "0", "12345").
int PrgPromptNumber(const std::wstring& text);
// What a popup shows when its text names no program number; the typed text stays beside it.
inline constexpr wchar_t kPrgNumberOnly[] = L"程序号为1-4位数字 O ";
// Empty passes; a second "O" or the bare "O" fails.
bool PrgNameShapeValid(const std::wstring& name);
// A name a key may create or save under: a valid shape, 1..9999 ("O0000" is the MDI program and
// is never stored), at most five characters, and the number the name says.
bool PrgNameCreatable(const std::wstring& name, int number);

// Directory header counts: stored, and what is left of the capacity (never below 0).
int PrgRemaining(int stored);
// Grid rows for `count` programs, and the cell of a list place.
int PrgGridRows(int count);
inline int PrgGridRow(int index) { return index / kPrgGridColumns; }
inline int PrgGridColumn(int index) { return index % kPrgGridColumns; }
// List place of a grid cell.
inline int PrgGridIndex(int row, int column) { return row * kPrgGridColumns + column; }

// A language text with a program name put in: the first "%s" (or "%ls", "%S") takes the name,
// "%%" is one '%', every other character is kept as it stands (a "%d" or "%n" is text, never a
// conversion). The result holds at most `capacity` characters.
std::wstring PrgFormatWithName(const std::wstring& text, const std::wstring& name, std::size_t capacity = 100);

// The core keeps a program as the lines of its text, where a final line end adds no line, while
// the editor shows a last, empty line after it. Given what changed in the editor since the last
// store and the editor's last line then and now, which of the core's lines to replace by which
// of the editor's: core lines [first, first + removed) become editor lines [first, first + added).
struct PrgCoreSplice {
  std::size_t first = 0, removed = 0, added = 0;
  std::size_t coreBefore = 0, coreAfter = 0;  // the core's line counts before and after
};
PrgCoreSplice PrgSpliceForCore(const PrgLineStore::Change& change, std::size_t linesNow, bool lastEmptyBefore,
                               bool lastEmptyNow);
