/*
 * Checks how the V70 input line grows key by key behind its prompt or prefix, and how numbers and
 * page text are read back out of it.
 */
#include "V70Input.h"

#include <gtest/gtest.h>

using namespace v70input;

TEST(V70Input, TypedCharacters) {
  struct Case {
    const wchar_t* text;
    wchar_t c;
    const wchar_t* got;
  } cases[] = {
      {L"地址", L'X', L"数字X "},      {L"数字X ", L'1', L"数字X 1"},     {L"数字X 1", L'.', L"数字X 1."},
      {L"数字X 1.", L'.', L"数字X 1."}, {L"数字X 1.5", L'-', L"数字X 1.5-"}, {L"", L'G', L"G"},
  };
  // The first letter replaces the prompt, and a second '.' is ignored. AppendRaw has no such
  // check, so 1. becomes 1.. there.
  for (const Case& c : cases) EXPECT_EQ(AppendChar(c.text, c.c), c.got) << testing::PrintToString(std::wstring(c.text));
  EXPECT_EQ(AppendRaw(L"1.", L'.'), L"1..");
  EXPECT_TRUE(IsDigitMode(L"数字Z "));
  EXPECT_FALSE(IsDigitMode(L"地址"));
}

TEST(V70Input, SwitchParametersTakeOnlyZeroAndOne) {
  struct Case {
    const wchar_t* text;
    wchar_t c;
    bool taken;
  } cases[] = {
      {L"序号004=", L'2', false}, {L"序号004=", L'1', true}, {L"序号015=", L'9', false}, {L"序号010=", L'0', true},
      {L"序号003=", L'7', true},  {L"序号016=", L'7', true}, {L"序号104=", L'5', true},  {L"序号114=", L'5', true},
      {L"序号020=", L'9', true},  {L"序号012=1", L'2', false},
  };
  // Parameters 004, 012 and 015 refuse digits above 1, while 003 and 016 take 7. The whole number
  // counts: 104 and 114 take 5. A refusal leaves out untouched.
  for (const Case& c : cases) {
    std::wstring out = L"unchanged";
    EXPECT_EQ(AppendOffsetDigit(c.text, c.c, &out), c.taken) << testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(out, c.taken ? std::wstring(c.text) + c.c : L"unchanged");
  }
  EXPECT_EQ(IndexPrefix(L"012"), L"序号012=");
}

TEST(V70Input, NumbersRead) {
  struct Case {
    const wchar_t* text;
    double value;
  } cases[] = {{L"X12.5", 12.5}, {L"-3", -3.0}, {L".5", 0.5}, {L"-.5", -0.5}, {L"12", 12.0},
               {L"", 0.0},       {L"abc", 0.0}, {L"+4", 4.0}, {L"Z", 0.0}};
  // Leading letters are skipped; text without a number reads as 0.0, just like a typed zero.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(GetDouble(c.text), c.value) << testing::PrintToString(std::wstring(c.text));
  int n = 7;
  // Only digits after '=' count, so 012 is not read and n keeps its 7.
  EXPECT_FALSE(GetInt(L"序号012=", &n));
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(GetInt(L"序号012=35", &n));
  EXPECT_EQ(n, 35);
}

TEST(V70Input, PageTextDropsThePrefix) {
  EXPECT_EQ(PageText(L"数字X 10"), L"X10");
  EXPECT_EQ(PageText(L"数字O "), L"O");
  EXPECT_EQ(PageText(L"地址"), L"");
  EXPECT_EQ(PageText(L"数字G 02"), L"G02");
}
