#include "V70MdiTable.h"

#include <gtest/gtest.h>

using namespace v70mdi;

TEST(V70MdiTable, DefaultsAndInput) {
  MdiTable t;
  EXPECT_EQ(t.Cell(4, 5), L"0");
  EXPECT_EQ(t.Cell(7, 5), L"500");
  EXPECT_EQ(t.Cell(1, 3), L"G01");
  EXPECT_EQ(t.Cell(10, 4), L"Q");
  struct Case {
    const wchar_t* text;
    int row, column;
    const wchar_t* value;
  } cases[] = {
      {L"G02", 1, 0, L"G02"}, {L"G18", 2, 0, L"G18"}, {L"G91", 3, 0, L"G91"},   {L"G41", 7, 0, L"G41"},
      {L"Z-5.5", 2, 2, L"-5.5"}, {L"X10", 0, 2, L"10"}, {L"F0.2", 4, 2, L"0.2"}, {L"S800", 7, 2, L"800"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(t.Input(c.text)) << testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(t.Cell(c.row, c.column), c.value) << testing::PrintToString(std::wstring(c.text));
  }
  // G28 has no group row: column 0 keeps what it had.
  MdiTable u;
  u.Input(L"G28");
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(u.Cell(r, 0), L"") << r;
}

// A word with no place in the table says so and leaves every cell as it was: the block built
// from the table would otherwise lack it without a trace.
TEST(V70MdiTable, AWordWithoutARowIsNotTaken) {
  MdiTable t;
  t.Input(L"G01");
  t.Input(L"X10");
  const MdiTable before = t;
  for (const wchar_t* word : {L"W-10", L"U-5", L"G28", L"G", L"A90", L"I5"}) {
    EXPECT_FALSE(t.Input(word)) << testing::PrintToString(std::wstring(word));
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) EXPECT_EQ(t.Cell(r, c), before.Cell(r, c)) << r << "," << c;
  }
  EXPECT_EQ(t.TakeBlock(), L"G01X10");
}

TEST(V70MdiTable, BlockFromTheTableThenDefaults) {
  MdiTable t;
  t.Input(L"G01");
  t.Input(L"X10");
  EXPECT_EQ(t.TakeBlock(), L"G01X10");
  EXPECT_EQ(t.Cell(1, 0), L"");
  EXPECT_EQ(t.Cell(0, 2), L"");
  t.Input(L"G02");
  t.Input(L"Z-5.5");
  t.Input(L"G90");
  EXPECT_EQ(t.TakeBlock(), L"G02G90Z-5.5");
  EXPECT_EQ(t.TakeBlock(), L"");
}

TEST(V70MdiTable, ModalViewsStayApartFromTheTypedBlock) {
  MdiTable t;
  t.Input(L"Z-5.5");
  t.ShowModal(true);
  EXPECT_EQ(t.DisplayCell(2, 2), L"      G01");
  EXPECT_EQ(t.DisplayCell(10, 2), L"      G80");
  EXPECT_EQ(t.DisplayCell(8, 3), L"S");
  EXPECT_EQ(t.DisplayCell(0, 1), L"X");
  t.ShowModal(false);
  EXPECT_EQ(t.DisplayCell(2, 2), L"");
  t.HideModal();
  EXPECT_EQ(t.DisplayCell(2, 2), L"-5.5");
  t.ShowModal(true);
  // The block is what was typed, not what the modal view showed.
  EXPECT_EQ(t.TakeBlock(), L"Z-5.5");
}
