// The work-coordinate view's cell map and how a prompt and its input are read.
#include <gtest/gtest.h>

#include <climits>

#include "WorkCoordInput.h"

using namespace workcoord;

// Cells follow from the numbers: row = 2 + 7 * (system / 3) + axis and column = 1 + 2 * (system %
// 3). System 5, axis 1 gives 2 + 7 + 1 = 10 and column 5. CellOf and SystemOfCell must stay
// inverses of each other.
TEST(WorkCoordInput, EverySystemAxisHasOneCellAndBack) {
  const struct {
    int system, axis, row, column;
  } cases[] = {{0, 0, 2, 1}, {0, 1, 3, 1}, {0, 2, 4, 1}, {1, 0, 2, 3},  {2, 2, 4, 5},  {3, 0, 9, 1},
               {4, 0, 9, 3}, {4, 2, 11, 3}, {5, 1, 10, 5}, {6, 0, 16, 1}, {6, 2, 18, 1}};
  for (const auto& c : cases) {
    const Cell cell = CellOf(c.system, c.axis);
    EXPECT_EQ(cell.row, c.row) << c.system << "," << c.axis;
    EXPECT_EQ(cell.column, c.column) << c.system << "," << c.axis;
    int s = -1, a = -1;
    EXPECT_TRUE(SystemOfCell(c.row, c.column, &s, &a));
    EXPECT_EQ(s, c.system);
    EXPECT_EQ(a, c.axis);
  }
  // Cells off the grid: rows between blocks, column 0, and the third block beyond its single
  // system. The extreme rows catch arithmetic that would overflow before a range check, and the
  // null pointers require that a miss writes no result.
  for (auto rc : {std::make_pair(0, 1), std::make_pair(2, 0), std::make_pair(5, 1), std::make_pair(16, 3),
                  std::make_pair(18, 5), std::make_pair(7, 3), std::make_pair(19, 1), std::make_pair(INT_MIN, 1),
                  std::make_pair(INT_MAX, 1), std::make_pair(INT_MIN + 1, 3)})
    EXPECT_FALSE(SystemOfCell(rc.first, rc.second, nullptr, nullptr)) << rc.first << "," << rc.second;
  EXPECT_EQ(CellOf(7, 0).row, -1);
  EXPECT_EQ(CellOf(0, 3).row, -1);
  int active = 0;
  for (int r = 0; r < kRowCount; ++r) active += IsActiveRow(r);
  EXPECT_EQ(active, 6);
}

TEST(WorkCoordInput, PromptAndInputGiveTheLetterAndTheValue) {
  const struct {
    const wchar_t* prompt;
    const wchar_t* input;
    bool act;
    wchar_t letter;
    const wchar_t* value;
  } cases[] = {
      {L"X", L"100", true, L'X', L"100"},          // a letter prompt: the input is all value
      {L"W", L"0.5", true, L'W', L"0.5"},
      {L"测量输入", L"Z30", true, L'Z', L"30"},     // otherwise the input's first character
      {L"+输入", L"U-1", true, L'U', L"-1"},
      {L"X", L"", true, L'X', L""},                // empty input: the prompt's letter, value 0
      {L"测量输入", L"", true, L'测', L""},
      {L"", L"", false, 0, L""},
  };
  // An empty input still acts as long as the prompt has a first character, even one that names no
  // axis, such as 测. Only when both are empty is act false.
  for (const auto& c : cases) {
    const Request r = ReadRequest(c.prompt, c.input);
    EXPECT_EQ(r.act, c.act) << c.input;
    EXPECT_EQ(r.letter, c.letter) << c.input;
    EXPECT_EQ(r.value, c.value) << c.input;
  }
  // U and W are further names for axes 0 and 2; an unknown letter gives -1.
  EXPECT_EQ(AxisOfLetter(L'U'), 0);
  EXPECT_EQ(AxisOfLetter(L'Y'), 1);
  EXPECT_EQ(AxisOfLetter(L'W'), 2);
  EXPECT_EQ(AxisOfLetter(L'R'), -1);
}
