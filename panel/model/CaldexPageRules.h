// Rules of the Caldex program and offset pages, free of window code: the file list's size
// texts, program numbers typed into the popup, what a soft key's menu answer does on the program
// page, the offset input line, the offset numbers of the list's cells and the cells of the
// work-coordinate table.
#pragma once

#include <string>

namespace caldexpages {

// ---- program page ----

// The size column: whole kilo-characters, truncated, and never 0 ("1K" for a short program).
std::wstring SizeText(int characters);

// A program number as the file-name popup or the file list gives it (the list's "O0012" without
// its letter): the integer the text starts with, its "O%04d" name; true when a program may have
// that name (number 1..9999).
bool ProgramOfText(const std::wstring& text, std::wstring& name, int& number);

// What one soft-key press on the program page does, by the menu's answer.
enum class PrgAction {
  kNone,
  kOpenNewPopup,     // the file-name popup (file list shown)
  kMonitor,          // the monitor view
  kRemoveLine,       // delete the editor's line (stored)
  kOpenNewConfirm,   // the popup's name opens or creates
  kDeleteFile,       // delete the list's selected program
  kDeleteAll,        // delete every program (confirmed)
  kSearch,           // search the popup's text in the editor
  kEditView,         // back to the editor
  kMonitorKeyTwo,    // back, then the menu's second key
  kProgramRoot,      // the program menu entered: editor or MDI by mode
  kCancel,           // cancel of a confirm level
  kSearchPopup,      // the search popup
  kDeleteFileLevel,  // the delete confirm level entered
  kRunView,          // the MDI/run view
  kDeleteAllLevel,   // the delete-all confirm level entered
  kOpenAndMonitor,   // open the selected program and show the monitor
  kOffset,           // the offset page in the program page's place
  kMonitorOrOffset,  // from the offset view the monitor, else the offset page
  kFileManager,      // the file list
};
// key 1..8; submenu: the press entered a submenu (id is then the submenu's); exec the item's.
PrgAction PrgSoftKey(int key, bool submenu, const std::string& id, int exec);

// ---- offset page ----

// The typed value: a first letter (an axis letter) is dropped; the rest must be wholly one
// number: a sign, digits with at most one point, blanks around it, no exponent, and a value the
// cells show whole. False (value 0) for anything else: an empty entry, a letter alone, "1.2.3",
// "1E3", "abc", "10000".
bool OffsetValue(const std::wstring& text, double& value);
// A value the offset list and the work table show whole: its "%9.3lf" text has nine characters
// at most ("-9999.999"), as many as a cell of the list shows.
bool ShownWhole(double value);
// An axis letter X, Y or Z (capital) at the start of the text: 0, 1, 2; -1 otherwise.
int AxisOfInput(const std::wstring& text);

// The offset list's columns: turning shows one set (wear or length) as X and Z; milling shows
// H and D, geometry and wear, of numbers 1..400.
enum OffsetSet { kWearSet = 0, kLengthSet = 1 };
struct OffsetCell {
  bool ok = false;
  int number = 0;  // the core's offset number
  int axis = 0;    // the core's offset axis
};
// Row r (0-based), column c (1..) of the list; the core numbers a tool's length (geometry) n and
// its wear n + 200.
OffsetCell OffsetOfCell(bool milling, int set, int row, int column);
// Turning: the number of the same tool in the other set (measuring clears it).
int OtherSetNumber(int set, int row);
// Rows of the list.
int OffsetRows(bool milling);

// ---- work-coordinate table ----

constexpr int kWorkRows = 19;
constexpr int kWorkColumns = 6;
constexpr int kWorkSystems = 7;  // EXT, G54..G59
// The cell of system (0 EXT, 1..6 G54..G59) and axis (0 X, 1 Y, 2 Z).
bool WorkCellOf(int system, int axis, int& row, int& column);
// The system and axis a cell holds; false for a label or empty cell.
bool WorkSystemOfCell(int row, int column, int& system, int& axis);
// The fixed text of a cell (labels "EXT", "G54".., axis letters), empty for others.
std::wstring WorkLabel(int row, int column);
// Rows the cursor may edit; cells of columns 3 and 5 in rows 16..18 never.
bool WorkRowEditable(int row);
bool WorkCellEditable(int row, int column);
// The value cell a cursor key moves to from a value cell (rows by down/up, columns by
// right/left); where there is none in that direction the cursor stays.
void WorkStep(int& row, int& column, int rowStep, int columnStep);

}  // namespace caldexpages
