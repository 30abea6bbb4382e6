// The Caldex program and offset page rules: sizes, typed program numbers, the soft-key table,
// offset input, offset numbers by cell and the work-coordinate cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CaldexPageRules.h"

using namespace caldexpages;

// The expected text is the count divided by 1000 with the remainder dropped, so 2500 gives 2K and
// 1999 gives 1K, where rounding to the nearest would give 2K. Counts below 1000, 0 included, are
// lifted to 1K.
TEST(CaldexPageRules, SizeColumnIsWholeKiloCharactersNeverZero) {
  struct Case {
    int chars;
    const wchar_t* text;
  } cases[] = {{0, L"1K"}, {999, L"1K"}, {1000, L"1K"}, {1999, L"1K"}, {2500, L"2K"}, {120000, L"120K"}};
  // The count is streamed after each check because three other rows also expect 1K, and the text
  // alone would not tell which one failed.
  for (const Case& c : cases) EXPECT_EQ(SizeText(c.chars), c.text) << c.chars;
}

// A number is accepted from 1 to 9999, and its name is the letter O with four digits, so 12
// becomes O0012. Reading stops at the first character that does not fit: 12.7 gives 12, while O12
// and G01 start with a letter and give 0. A refused 0 still yields the name O0000, but 10000 and
// -5 yield an empty name, so callers must go by the return value and not by whether a name came
// back.
TEST(CaldexPageRules, ProgramNumbersFromThePopupAndTheList) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int number;
    const wchar_t* name;
  } cases[] = {{L"12", true, 12, L"O0012"},   {L"0012", true, 12, L"O0012"}, {L"9999", true, 9999, L"O9999"},
               {L"1", true, 1, L"O0001"},     {L"12.7", true, 12, L"O0012"}, {L"0", false, 0, L"O0000"},
               {L"10000", false, 10000, L""}, {L"", false, 0, L"O0000"},     {L"O12", false, 0, L"O0000"},
               {L"-5", false, -5, L""},       {L"G01", false, 0, L"O0000"}};
  for (const Case& c : cases) {
    // Both outputs start with values that no row expects, so a refusal that left them untouched
    // would fail: the function has to write name and number either way.
    std::wstring name = L"keep";
    int number = 77;
    EXPECT_EQ(ProgramOfText(c.text, name, number), c.ok) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
}

// The answer depends on four inputs together: the key, whether the submenu is up, the id of the
// current entry and the exec code. Key 1 on del_all deletes everything with exec 100 but does
// nothing with 0, and key 2 cancels open_new and del_all with 101 but does nothing on search. Keys
// 0 and 9 lie outside the eight soft keys and give kNone.
TEST(CaldexPageRules, SoftKeyAnswersOfTheProgramPage) {
  using A = PrgAction;
  struct Case {
    int key;
    bool submenu;
    const char* id;
    int exec;
    A action;
  } cases[] = {
      {1, true, "open_new", 0, A::kOpenNewPopup},   {1, true, "execute", 0, A::kMonitor},
      {1, false, "remove_line", 100, A::kRemoveLine}, {1, false, "remove_line", 0, A::kNone},
      {1, false, "open_new", 100, A::kOpenNewConfirm}, {1, false, "del_file", 100, A::kDeleteFile},
      {1, false, "del_all", 100, A::kDeleteAll},    {1, false, "del_all", 0, A::kNone},
      {1, false, "search", 100, A::kSearch},        {1, false, "execute", 0, A::kEditView},
      {1, false, "monitor", 0, A::kMonitorKeyTwo},  {2, true, "edit", 0, A::kProgramRoot},
      {2, false, "open_new", 101, A::kCancel},      {2, false, "del_all", 101, A::kCancel},
      {2, false, "search", 101, A::kNone},          {3, true, "search", 0, A::kSearchPopup},
      {4, true, "monitor", 0, A::kMonitor},         {4, true, "del_file", 0, A::kDeleteFileLevel},
      {4, false, "execute", 0, A::kRunView},        {5, true, "del_all", 0, A::kDeleteAllLevel},
      {5, false, "file_manager", 0, A::kOpenAndMonitor}, {6, false, "offset", 0, A::kOffset},
      {6, false, "monitor", 0, A::kMonitorOrOffset}, {7, false, "offset", 0, A::kNone},
      {8, true, "file_manager", 0, A::kFileManager}, {8, false, "file_manager", 0, A::kNone},
      {0, true, "open_new", 0, A::kNone},           {9, true, "open_new", 0, A::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrgSoftKey(c.key, c.submenu, c.id, c.exec), c.action) << c.key << " " << c.id << " " << c.exec;
}

// Two functions read the same text independently. AxisOfInput looks for a capital X, Y or Z in
// front and gives 0, 1 or 2, otherwise -1; OffsetValue skips one leading letter and reads the
// rest. So X alone has axis 0 but no value, Z99999 has axis 2 but a value too wide, and x25 and
// W.25 have a value but no axis.
TEST(CaldexPageRules, OffsetInputKeepsALeadingPoint) {
  struct Case {
    const wchar_t* text;
    bool ok;
    double value;
    int axis;
  } cases[] = {{L"X25.4", true, 25.4, 0}, {L"25.4", true, 25.4, -1}, {L".5", true, 0.5, -1},
               {L"-.5", true, -0.5, -1},   {L"Z-3", true, -3.0, 2},    {L"Y1", true, 1.0, 1},
               {L"x25", true, 25.0, -1},   {L"W.25", true, 0.25, -1},  {L"+7.", true, 7.0, -1},
               {L" 12 ", true, 12.0, -1},  {L"", false, 0.0, -1},      {L"X", false, 0.0, 0},
               {L"abc", false, 0.0, -1},   {L"1e999", false, 0.0, -1},
               // As wide as a cell shows, and no wider.
               {L"9999.999", true, 9999.999, -1},  {L"-9999.999", true, -9999.999, -1},
               {L"10000", false, 0.0, -1},         {L"-10000", false, 0.0, -1},
               {L"Z99999", false, 0.0, 2},         {L"12345678901234567890", false, 0.0, -1}};
  for (const Case& c : cases) {
    // Starts at -1, which no row expects, so a refused text must actively set the value to 0.
    double value = -1.0;
    EXPECT_EQ(OffsetValue(c.text, value), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    EXPECT_EQ(AxisOfInput(c.text), c.axis) << c.text;
  }
}

// A value is shown whole when its "%9.3lf" text has nine characters at most, as wide either side
// of 0.
TEST(CaldexPageRules, ValuesShownWholeInNineCharacters) {
  // The limit is set by the negative side. 9999.9996 rounds to 10000.000, which is only nine
  // characters, but -9999.9996 rounds to -10000.000, which is ten, so both are refused. 9999.9994
  // rounds down to 9999.999 and passes with either sign.
  struct Case {
    double value;
    bool whole;
  } cases[] = {{0.0, true},         {25.4, true},        {9999.999, true},    {-9999.999, true},
               {9999.9994, true},   {-9999.9994, true},  {-9999.9996, false}, {9999.9996, false},
               {10000.0, false},    {-10000.0, false},   {1e6, false},        {1e19, false},
               {-1e39, false},      {std::nan(""), false}, {HUGE_VAL, false}};
  for (const Case& c : cases) {
    // The %lf format writes out every digit before the point, about forty for -1e39 and up to 309
    // for the largest double, so the buffer is far wider than the nine characters under test.
    char text[512];
    std::snprintf(text, sizeof text, "%9.3lf", c.value);
    EXPECT_EQ(ShownWhole(c.value), c.whole) << text;
    // The width is checked in one direction only: a value that is not whole may still print in
    // nine characters, as 10000.000 does.
    if (c.whole) {
      EXPECT_LE(std::strlen(text), 9u) << text;
    }
  }
}

// A value that is not wholly a number is refused, not read as its leading number or as 0.
TEST(CaldexPageRules, OffsetInputRefusesWhatIsNotWhollyANumber) {
  // The whole text after the optional axis letter has to be one plain decimal number. The C
  // library's own number parser would accept 1e3, inf, nan and 0x10, and would read 1.2.3 as 1.2,
  // so its result alone is not enough to decide. XZ1 fails because just one letter is skipped, and
  // a sign or point without digits is no number.
  const wchar_t* refused[] = {L"1.2.3", L"1E3",  L"1e3", L"2.5mm", L"--1", L"-",   L".",  L"+",   L"1-",
                              L"Z",     L"XZ1",  L"X 1 2", L"   ",  L"#5",  L"1,5", L"inf", L"nan", L"0x10",
                              L"XX",    L"X-"};
  for (const wchar_t* text : refused) {
    // Starts at a value no refusal may leave behind; the caller has to find exactly 0.
    double value = 99.0;
    EXPECT_FALSE(OffsetValue(text, value)) << text;
    EXPECT_EQ(value, 0.0) << text;
  }
}

// The axis is the column less one, and the number is the row plus one, with 200 more for turning
// wear: wear row 0 gives 201 and row 199 gives 400. Turning accepts columns 1 and 2, milling 1 to
// 4, and in milling the set does not change the number.
TEST(CaldexPageRules, OffsetNumbersAgreeWithTheCore) {
  // Turning: length is the core's geometry n, wear n + 200; measuring clears the same tool's
  // other set.
  struct Case {
    bool milling;
    int set, row, column;
    bool ok;
    int number, axis;
  } cases[] = {{false, kLengthSet, 0, 1, true, 1, 0},   {false, kLengthSet, 2, 2, true, 3, 1},
               {false, kWearSet, 0, 1, true, 201, 0},   {false, kWearSet, 199, 2, true, 400, 1},
               {false, kWearSet, 200, 1, false, 0, 0},  {false, kWearSet, 0, 3, false, 0, 0},
               {false, 2, 0, 1, false, 0, 0},           {true, kWearSet, 0, 1, true, 1, 0},
               {true, kLengthSet, 399, 4, true, 400, 3}, {true, kWearSet, 5, 5, false, 0, 0},
               {true, kWearSet, -1, 1, false, 0, 0}};
  for (const Case& c : cases) {
    const OffsetCell o = OffsetOfCell(c.milling, c.set, c.row, c.column);
    EXPECT_EQ(o.ok, c.ok) << c.row << "," << c.column;
    // For a refused cell the number and axis are not part of the contract, so the rows leave them
    // at 0 and nothing is compared.
    if (!c.ok) continue;
    EXPECT_EQ(o.number, c.number) << c.row << "," << c.column;
    EXPECT_EQ(o.axis, c.axis) << c.row << "," << c.column;
  }
  for (int row : {0, 2, 199}) {
    // For row 2 the length page clears number 203 and the wear page clears number 3, which are the
    // two numbers of tool 3.
    EXPECT_EQ(OtherSetNumber(kLengthSet, row), row + 201);
    EXPECT_EQ(OtherSetNumber(kWearSet, row), row + 1);
    // The other number is always the same tool's.
    EXPECT_EQ(OtherSetNumber(kLengthSet, row) - 200, OffsetOfCell(false, kLengthSet, row, 1).number);
    EXPECT_EQ(OtherSetNumber(kWearSet, row) + 200, OffsetOfCell(false, kWearSet, row, 1).number);
  }
  // Milling gives each of the 400 numbers its own row; turning shows half as many, since every
  // tool there takes two numbers, n and n + 200.
  EXPECT_EQ(OffsetRows(true), 400);
  EXPECT_EQ(OffsetRows(false), 200);
}

// The systems sit three to a band, and bands repeat every seven rows, with X in rows 2, 9 and 16
// and values in columns 1, 3 and 5. System 4 (G57) is the second of the second band: row 2 + 7 =
// 9, column 1 + 2 = 3. Y is one row below X, and Z two.
TEST(CaldexPageRules, WorkTableCellsMapToTheirSystems) {
  struct Case {
    int system, xRow, xColumn;
    const wchar_t* label;
  } cases[] = {{0, 2, 1, L"EXT"}, {1, 2, 3, L"G54"},  {2, 2, 5, L"G55"}, {3, 9, 1, L"G56"},
               {4, 9, 3, L"G57"}, {5, 9, 5, L"G58"},  {6, 16, 1, L"G59"}};
  for (const Case& c : cases) {
    // All four start at -1 because 0 is a real system and a real axis; an output left unwritten
    // would otherwise pass for EXT or X.
    int row = -1, column = -1, system = -1, axis = -1;
    ASSERT_TRUE(WorkCellOf(c.system, 0, row, column));
    EXPECT_EQ(row, c.xRow);
    EXPECT_EQ(column, c.xColumn);
    // The label stands two rows above X in the value column itself, while the axis letters stand
    // one column to the left. For EXT that puts the label at 0,1, the X at 2,0 and the Z at 4,0.
    EXPECT_EQ(WorkLabel(c.xRow - 2, c.xColumn), c.label);
    EXPECT_EQ(WorkLabel(c.xRow, c.xColumn - 1), L"X");
    EXPECT_EQ(WorkLabel(c.xRow + 2, c.xColumn - 1), L"Z");
    ASSERT_TRUE(WorkSystemOfCell(c.xRow, c.xColumn, system, axis));
    EXPECT_EQ(system, c.system);
    EXPECT_EQ(axis, 0);
    ASSERT_TRUE(WorkSystemOfCell(c.xRow + 2, c.xColumn, system, axis));
    EXPECT_EQ(system, c.system);
    EXPECT_EQ(axis, 2);
    EXPECT_TRUE(WorkCellEditable(c.xRow, c.xColumn));
    EXPECT_TRUE(WorkCellEditable(c.xRow + 2, c.xColumn));
    // The Y row between stays locked and empty.
    EXPECT_FALSE(WorkSystemOfCell(c.xRow + 1, c.xColumn, system, axis));
    EXPECT_FALSE(WorkCellEditable(c.xRow + 1, c.xColumn));
  }
  int system = 0, axis = 0;
  // Labels, letter columns and the empty cells beside G59 are no values.
  for (auto rc : {std::pair<int, int>{0, 1}, {2, 0}, {2, 2}, {16, 3}, {16, 5}, {18, 3}, {7, 3}, {12, 1}}) {
    EXPECT_FALSE(WorkSystemOfCell(rc.first, rc.second, system, axis)) << rc.first << "," << rc.second;
    EXPECT_FALSE(WorkCellEditable(rc.first, rc.second)) << rc.first << "," << rc.second;
  }
  // The last band holds one system, so the places to the right of G59 have neither axis letters
  // nor a label.
  EXPECT_EQ(WorkLabel(16, 2), L"");
  EXPECT_EQ(WorkLabel(14, 3), L"");
  int row = 0, column = 0;
  // Valid systems run from 0 to 6 and axes from 0 to 2; these two calls go one past each end.
  EXPECT_FALSE(WorkCellOf(7, 0, row, column));
  EXPECT_FALSE(WorkCellOf(0, 3, row, column));
}

// A step goes to the next value cell in its direction and skips Y rows, labels and letters: down
// from Z in row 4 lands on X in row 9. Without such a cell the cursor stays, as at 11,3, where the
// cell below lies beside G59 and is empty. A start that is no value cell, such as 3,1 or 0,0, goes
// to 2,1 whatever the direction.
TEST(CaldexPageRules, WorkCursorStepsOverValueCellsOnly) {
  struct Case {
    int row, column, dr, dc, toRow, toColumn;
  } cases[] = {{2, 1, 1, 0, 4, 1},   {4, 1, 1, 0, 9, 1},    {11, 1, 1, 0, 16, 1}, {18, 1, 1, 0, 18, 1},
               {2, 1, -1, 0, 2, 1},  {2, 1, 0, 1, 2, 3},    {2, 5, 0, 1, 2, 5},   {9, 3, 0, -1, 9, 1},
               {11, 3, 1, 0, 11, 3}, {16, 1, 0, 1, 16, 1},  {18, 1, -1, 0, 16, 1}, {3, 1, 1, 0, 2, 1},
               {0, 0, 0, 1, 2, 1}};
  for (const Case& c : cases) {
    int row = c.row, column = c.column;
    // Row and column are changed in place, so each case works on its own copies and the table
    // keeps the start for the failure message.
    WorkStep(row, column, c.dr, c.dc);
    EXPECT_EQ(row, c.toRow) << c.row << "," << c.column << " " << c.dr << "," << c.dc;
    EXPECT_EQ(column, c.toColumn) << c.row << "," << c.column << " " << c.dr << "," << c.dc;
  }
}
