/*
 * Checks how typed coordinate text becomes an axis and a float, and which cells of the coordinate
 * table stand for which block.
 */
#include "CoordInput.h"

#include <gtest/gtest.h>

using namespace coordinput;

// The first character is always consumed. A capital X, Y or Z sets the axis and anything else
// keeps the one before, so 12 with axis 1 stays on axis 1 and reads 2. Text that is no number, or
// too large for a float, reads 0.
TEST(CoordInput, SplitsAxisAndValue) {
  struct Case {
    const wchar_t* input;
    int axisBefore;
    int axis;
    float value;
  } cases[] = {
      {L"Z-3.25", 0, 2, -3.25f}, {L"X12.5", 2, 0, 12.5f},  {L"Y.5", 0, 1, 0.5f},
      {L"12", 1, 1, 2.0f},       {L"X", 2, 0, 0.0f},       {L"", 1, 1, 0.0f},
      {L"X  7", 1, 0, 7.0f},     {L"Zabc", 0, 2, 0.0f},    {L"X1.5.6", 2, 0, 1.5f},
      {L"x3", 2, 2, 3.0f},       {L"Z-", 0, 2, 0.0f},      {L"X1e2", 0, 0, 100.0f},
      {L"X2e", 0, 0, 2.0f},      {L"X+4", 2, 0, 4.0f},     {L"X0x10", 2, 0, 0.0f},
      {L"Xinf", 2, 0, 0.0f},     {L"Xnan", 2, 0, 0.0f},    {L"X1e300", 2, 0, 0.0f},
  };
  for (const Case& c : cases) {
    int axis = c.axisBefore;
    float value = 99.0f;
    SplitAxisInput(c.input, axis, value);
    EXPECT_EQ(c.axis, axis) << testing::PrintToString(std::wstring(c.input));
    EXPECT_FLOAT_EQ(c.value, value) << testing::PrintToString(std::wstring(c.input));
  }
}

// The flag separates two kinds of 0: an empty text gives 0 with ok true, a number beyond float
// gives 0 with ok false.
TEST(CoordInput, NumbersOutsideFloatAreReported) {
  bool ok = true;
  EXPECT_FLOAT_EQ(0.0f, ReadNumber(L"-1e40", &ok));
  EXPECT_FALSE(ok);
  EXPECT_FLOAT_EQ(-3.5f, ReadNumber(L"  -3.5mm", &ok));
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(0.0f, ReadNumber(L"", &ok));
  EXPECT_TRUE(ok);
}

// Blocks lie two across and five rows apart: 5,2 is 2 * (5 / 5) + 2 / 2 = 3. Any other cell gives
// -1.
TEST(CoordInput, LabelCellsGiveBlocks) {
  EXPECT_EQ(0, BlockOfLabelCell(0, 0));
  EXPECT_EQ(1, BlockOfLabelCell(0, 2));
  EXPECT_EQ(2, BlockOfLabelCell(5, 0));
  EXPECT_EQ(3, BlockOfLabelCell(5, 2));
  EXPECT_EQ(4, BlockOfLabelCell(10, 0));
  EXPECT_EQ(5, BlockOfLabelCell(10, 2));
  EXPECT_EQ(-1, BlockOfLabelCell(1, 0));
  EXPECT_EQ(-1, BlockOfLabelCell(0, 1));
  EXPECT_EQ(-1, BlockOfLabelCell(15, 0));
}
