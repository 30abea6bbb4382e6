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
  EXPECT_EQ(t.DisplayCell(2, 2), L"-5.5");
  EXPECT_EQ(t.DisplayCell(0, 1), L"X");
  t.ShowModal(false);
  EXPECT_EQ(t.DisplayCell(2, 2), L"");
  t.HideModal();
  EXPECT_EQ(t.DisplayCell(2, 2), L"-5.5");
  t.ShowModal(true);
  // The block is what was typed, not what the modal view showed.
  EXPECT_EQ(t.TakeBlock(), L"Z-5.5");
}

// The current modal view shows the machine's state, not the table's defaults: each G code in
// force in its group's row of the modal column, F, S and T beside their letters; nothing before
// the core told any; the typed block stays as typed.
TEST(V70MdiTable, CurrentModalViewShowsWhatTheMachineHasInForce) {
  MdiTable t;
  t.Input(L"X12");
  t.ShowModal(true);
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(t.DisplayCell(r, 3), L"") << r;
    EXPECT_EQ(t.DisplayCell(r, 5), L"") << r;
  }
  const struct {
    const wchar_t* codes;
    const wchar_t* speed;
    const wchar_t* tool;
    const wchar_t* column3[kRows];
    const wchar_t *f, *s, *tt;
  } cases[] = {
      // A lathe cutting at F0.25 per revolution.
      {L"G01 G18 G21 G40 G54 G97 G99 F0.25 M03", L"600", L"2",
       {L"", L"G01", L"G18", L"", L"G99", L"G54", L"G21", L"G40", L"", L"", L"G97", L""}, L"0.25", L"600", L"2"},
      // A roughing cycle is the motion code, also the lathe's G90 turning cycle.
      {L"G90 G18 G21 G40 G54 G96 G98 F300", L"0", L"1",
       {L"", L"G90", L"G18", L"", L"G98", L"G54", L"G21", L"G40", L"", L"", L"G96", L""}, L"300", L"0", L"1"},
      {L"G71 G18 G21 G40 G55 G97 G99 F0.3", L"800", L"4",
       {L"", L"G71", L"G18", L"", L"G99", L"G55", L"G21", L"G40", L"", L"", L"G97", L""}, L"0.3", L"800", L"4"},
      // A mill: its G94/G95 feed mode in the free row 0, its G98 return level in the G98/G99 row.
      {L"G00 G17 G90 G21 G40 G49 G54 G94 G98 F0", L"0", L"0",
       {L"G94", L"G00", L"G17", L"G90", L"G98", L"G54", L"G21", L"G40", L"G49", L"", L"", L""}, L"0", L"0", L"0"},
  };
  for (const auto& c : cases) {
    t.SetMachineModal(c.codes);
    t.SetMachineSpindleTool(c.speed, c.tool);
    for (int r = 0; r < kRows; ++r) EXPECT_EQ(t.DisplayCell(r, 3), c.column3[r]) << r << " " << c.codes;
    EXPECT_EQ(t.DisplayCell(4, 5), c.f);
    EXPECT_EQ(t.DisplayCell(7, 5), c.s);
    EXPECT_EQ(t.DisplayCell(8, 5), c.tt);
    for (int r : {0, 1, 2, 3, 5, 6, 9, 10}) EXPECT_EQ(t.DisplayCell(r, 5), L"") << r;
    EXPECT_EQ(t.DisplayCell(4, 4), L"F");
    EXPECT_EQ(t.DisplayCell(0, 2), L"12") << "the typed block";
  }
  t.HideModal();
  EXPECT_EQ(t.DisplayCell(4, 3), L"G98") << "the MDI table's own defaults";
  EXPECT_EQ(t.TakeBlock(), L"X12");
}
