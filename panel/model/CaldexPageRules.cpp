/*
 * Interprets what is typed, pressed or selected on the program and offset pages and hands back
 * plain values, leaving the effects to the caller. Nothing is remembered between calls; results
 * come as return values or through reference parameters. The work-coordinate functions rest on one
 * block table: WorkCellOf computes a cell from it, WorkSystemOfCell searches for the reverse, and
 * WorkCellEditable and WorkStep build on that search.
 */
#include "CaldexPageRules.h"

#include <cmath>
#include <cwchar>

#include "PrgPageRules.h"
#include "numtext.h"

namespace caldexpages {

// The cast truncates, so 1999 characters give "1K", and 999 would give 0 without the correction to
// 1.
std::wstring SizeText(int characters) {
  int k = static_cast<int>(characters * 0.001);
  if (k == 0) k = 1;
  return std::to_wstring(k) + L"K";
}

// name and number are set even when the result is false: "0" leaves number 0 with a formatted
// name, and a number outside 0..9999 leaves the name empty.
bool ProgramOfText(const std::wstring& text, std::wstring& name, int& number) {
  // The integer the text starts with, as the popup's digits give it ("12.7" is program 12).
  std::size_t i = 0;
  while (i < text.size() && text[i] == L' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  const std::size_t first = i;
  long long n = 0;
  // Digits are still consumed once n reaches 100000, but no longer added. n therefore stays below
  // 1000000 and fits an int however long the text is, yet is still too large to pass as a program
  // number.
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    if (n < 100000) n = n * 10 + (text[i] - L'0');
  number = static_cast<int>(negative ? -n : n);
  name = number >= 0 && number <= 9999 ? PrgNameOf(number) : std::wstring();
  if (i == first || number < 1) return false;
  return PrgNameCreatable(name, number);
}

// The same id means different things by level: with key 1, "open_new" opens the popup when a
// submenu was entered, but inside that level it needs exec 100 to confirm the name.
PrgAction PrgSoftKey(int key, bool submenu, const std::string& id, int exec) {
  const bool confirm = exec == 100, cancel = exec == 101;
  switch (key) {
    case 1:
      if (submenu) {
        if (id == "open_new") return PrgAction::kOpenNewPopup;
        if (id == "execute") return PrgAction::kMonitor;
        return PrgAction::kNone;
      }
      if (id == "remove_line" && confirm) return PrgAction::kRemoveLine;
      if (id == "open_new" && confirm) return PrgAction::kOpenNewConfirm;
      if (id == "del_file" && confirm) return PrgAction::kDeleteFile;
      if (id == "del_all" && confirm) return PrgAction::kDeleteAll;
      if (id == "search" && confirm) return PrgAction::kSearch;
      if (id == "execute") return PrgAction::kEditView;
      if (id == "monitor") return PrgAction::kMonitorKeyTwo;
      return PrgAction::kNone;
    case 2:
      if (submenu) return PrgAction::kProgramRoot;
      if (cancel && (id == "open_new" || id == "del_file" || id == "remove_line" || id == "del_all"))
        return PrgAction::kCancel;
      return PrgAction::kNone;
    case 3:
      return submenu && id == "search" ? PrgAction::kSearchPopup : PrgAction::kNone;
    case 4:
      if (submenu && id == "monitor") return PrgAction::kMonitor;
      if (submenu && id == "del_file") return PrgAction::kDeleteFileLevel;
      if (!submenu && (id == "execute" || id == "monitor")) return PrgAction::kRunView;
      return PrgAction::kNone;
    case 5:
      if (submenu && id == "del_all") return PrgAction::kDeleteAllLevel;
      if (!submenu && id == "file_manager") return PrgAction::kOpenAndMonitor;
      return PrgAction::kNone;
    case 6:
      if (!submenu && id == "offset") return PrgAction::kOffset;
      if (!submenu && id == "monitor") return PrgAction::kMonitorOrOffset;
      return PrgAction::kNone;
    case 8:
      return submenu && id == "file_manager" ? PrgAction::kFileManager : PrgAction::kNone;
    default:
      return PrgAction::kNone;
  }
}

// Just one leading letter is dropped, so "X-12.5" gives -12.5 while "XY1" fails at the Y. value is
// cleared first and set again only on success.
bool OffsetValue(const std::wstring& text, double& value) {
  value = 0.0;
  std::wstring_view v(text);
  if (!v.empty() && ((v.front() >= L'A' && v.front() <= L'Z') || (v.front() >= L'a' && v.front() <= L'z')))
    v.remove_prefix(1);
  while (!v.empty() && (v.front() == L' ' || v.front() == L'\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == L' ' || v.back() == L'\t')) v.remove_suffix(1);
  // Only what a trainee writes as a length: the reader would also take an exponent.
  std::size_t i = 0, digits = 0, points = 0;
  if (i < v.size() && (v[i] == L'-' || v[i] == L'+')) ++i;
  for (; i < v.size(); ++i) {
    if (v[i] >= L'0' && v[i] <= L'9') ++digits;
    else if (v[i] == L'.' && points == 0) ++points;
    else return false;
  }
  double read = 0.0;
  // The digit count turns away texts the scan lets through, such as an empty one, a lone sign or a
  // lone point.
  if (digits == 0 || !numtext::Parse(v, read) || !ShownWhole(read)) return false;
  value = read;
  return true;
}

// From 9999.9995 on, rounding to three decimals would reach 10000.000 and need a further
// character. The finite test also turns away NaN.
bool ShownWhole(double value) { return std::isfinite(value) && std::fabs(value) < 9999.9995; }

int AxisOfInput(const std::wstring& text) {
  if (text.empty()) return -1;
  switch (text[0]) {
    case L'X': return 0;
    case L'Y': return 1;
    case L'Z': return 2;
    default: return -1;
  }
}

int OffsetRows(bool milling) { return milling ? 400 : 200; }

// Milling ignores set and uses the four columns as axes 0..3. In turning, row 4 is number 5 in the
// length set and 205 in the wear set. A cell outside the list returns with ok false.
OffsetCell OffsetOfCell(bool milling, int set, int row, int column) {
  OffsetCell c;
  if (row < 0 || row >= OffsetRows(milling)) return c;
  if (milling) {
    if (column < 1 || column > 4) return c;
    c.number = row + 1;
    c.axis = column - 1;
  } else {
    if (column < 1 || column > 2 || (set != kWearSet && set != kLengthSet)) return c;
    c.number = row + 1 + (set == kWearSet ? 200 : 0);
    c.axis = column - 1;
  }
  c.ok = true;
  return c;
}

// Mirrors the turning numbers of OffsetOfCell: row 4 gives 5 from the wear set and 205 from the
// length set. The row is not checked here.
int OtherSetNumber(int set, int row) { return row + 1 + (set == kWearSet ? 0 : 200); }

namespace {

// Block of each system: the label row and its column.
struct Block {
  // column is where the name and the values stand; the axis letters are one column to its left. X,
  // Y and Z values lie 2, 3 and 4 rows below labelRow.
  int labelRow, column;
};
// Indexed by system number, so the order must match kNames.
constexpr Block kBlocks[kWorkSystems] = {{0, 1}, {0, 3}, {0, 5}, {7, 1}, {7, 3}, {7, 5}, {14, 1}};
const wchar_t* const kNames[kWorkSystems] = {L"EXT", L"G54", L"G55", L"G56", L"G57", L"G58", L"G59"};

}  // namespace

// System 4 (G57) has its label at row 7, column 3, so its Z value is at row 11, column 3. row and
// column are left alone on false.
bool WorkCellOf(int system, int axis, int& row, int& column) {
  if (system < 0 || system >= kWorkSystems || axis < 0 || axis > 2) return false;
  row = kBlocks[system].labelRow + 2 + axis;
  column = kBlocks[system].column;
  return true;
}

bool WorkSystemOfCell(int row, int column, int& system, int& axis) {
  for (int s = 0; s < kWorkSystems; ++s)
    for (int a = 0; a < 3; a += 2) {  // the Y rows stay empty
      int r = 0, c = 0;
      WorkCellOf(s, a, r, c);
      if (r == row && c == column) {
        system = s;
        axis = a;
        return true;
      }
    }
  return false;
}

std::wstring WorkLabel(int row, int column) {
  for (int s = 0; s < kWorkSystems; ++s) {
    const Block& b = kBlocks[s];
    if (row == b.labelRow && column == b.column) return kNames[s];
    if (column == b.column - 1 && (row == b.labelRow + 2 || row == b.labelRow + 4))
      return row == b.labelRow + 2 ? L"X" : L"Z";
  }
  return L"";
}

// These are labelRow + 2 and labelRow + 4 of the blocks; a change to kBlocks must be carried over
// here and to the lists in WorkStep.
bool WorkRowEditable(int row) {
  switch (row) {
    case 2: case 4: case 9: case 11: case 16: case 18: return true;
    default: return false;
  }
}

// The row test alone would admit row 16, column 3, where no block stands; the search for a system
// rules it out.
bool WorkCellEditable(int row, int column) {
  if (!WorkRowEditable(row) || column <= 0 || column >= kWorkColumns) return false;
  int s = 0, a = 0;
  return WorkSystemOfCell(row, column, s, a);
}

// Only the sign of a step counts, so each call moves by one value cell at most. Down from (11, 1)
// reaches (16, 1), but down from (11, 3) stays, as the last block has only column 1.
void WorkStep(int& row, int& column, int rowStep, int columnStep) {
  static const int kRows[] = {2, 4, 9, 11, 16, 18};
  static const int kColumns[] = {1, 3, 5};
  int ri = -1, ci = -1;
  for (int i = 0; i < 6; ++i)
    if (kRows[i] == row) ri = i;
  for (int i = 0; i < 3; ++i)
    if (kColumns[i] == column) ci = i;
  // A cursor that is not on a listed row and column goes to the X value of EXT, whatever the step.
  if (ri < 0 || ci < 0) {
    row = 2;
    column = 1;
    return;
  }
  const int nr = ri + (rowStep > 0 ? 1 : rowStep < 0 ? -1 : 0);
  const int nc = ci + (columnStep > 0 ? 1 : columnStep < 0 ? -1 : 0);
  if (nr < 0 || nr >= 6 || nc < 0 || nc >= 3 || !WorkCellEditable(kRows[nr], kColumns[nc])) return;
  row = kRows[nr];
  column = kColumns[nc];
}

}  // namespace caldexpages
