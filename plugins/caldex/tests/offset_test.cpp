// The Caldex offset page through the test host with the real core: values typed on the panel's
// keys and taken with INPUT, the soft keys of the shipped menu, the exact core calls and what the
// page shows afterwards; turning and milling; the work-coordinate table.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "CaldexBed.h"

namespace {

using v70btest::CoreCalls;
using v70btest::Narrow;

enum Key {
  kF1 = 2002, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kLeftSoft = 2001,
  kDown = 2046, kUp = 2047, kLeft = 2048, kRight = 2049, kInput = 2053, kProg = 2069, kOfs = 2070,
  kEdit = 3031,
};

int CharKey(wchar_t c) {
  static const std::map<wchar_t, int> keys = {
      {L'X', 2016}, {L'Y', 2017}, {L'Z', 2018}, {L'A', 2021}, {L'I', 2021}, {L'.', 2042}, {L'-', 2040},
      {L'7', 2031}, {L'8', 2032}, {L'9', 2033}, {L'4', 2034}, {L'5', 2035}, {L'6', 2036}, {L'1', 2037},
      {L'2', 2038}, {L'3', 2039}, {L'0', 2041}};
  auto it = keys.find(c);
  return it == keys.end() ? 0 : it->second;
}

class CaldexOffsetPage : public caldextest::CaldexBed<::testing::TestWithParam<int>> {
 protected:
  void SetUp() override {
    MakeFolder("caldexofs_");
    ASSERT_NO_FATAL_FAILURE(StartPanel(GetParam()));
    ASSERT_NO_FATAL_FAILURE(PowerOnAndSettle());
  }
  bool Mill() const { return GetParam() == 1; }
  // The text on the panel's keys (far apart: no multi-tap), then INPUT.
  void Enter(const std::wstring& text) {
    for (wchar_t c : text) {
      const int key = CharKey(c);
      ASSERT_NE(key, 0) << static_cast<int>(c);
      clock_ += 5000;
      host_->Command(L"clock", clock_);
      Click(key);
      if (c == L'A') {
        // A is the second letter of its key: a second press in time.
        clock_ += 100;
        host_->Command(L"clock", clock_);
        Click(key);
      }
    }
    std::wstring typed;
    host_->Command(L"input-text", 0, &typed);
    EXPECT_EQ(typed, text);
    Click(kInput);
  }
  // Cell c of the list's row r as shown.
  std::wstring Cell(int r, int c) {
    std::wstring row = D()[L"ofsrow." + std::to_wstring(r)];
    for (int i = 0; i < c; ++i) row = row.substr(row.find(L'|') + 1);
    return row.substr(0, row.find(L'|'));
  }
  std::wstring WorkCell(int r, int c) {
    std::wstring row = D()[L"workrow." + std::to_wstring(r)];
    for (int i = 0; i < c; ++i) row = row.substr(row.find(L'|') + 1);
    return row.substr(0, row.find(L'|'));
  }
  double Offset(int number, int axis) { return conSysGetOffsetValue(&number, &axis); }

  int clock_ = 100000;
};

// The OFS key shows the list of the wear set (turning) or H and D (milling): "25.4" sets the
// selected cell, ".5" is 0.5, incremental adds, and every cell shows what the core holds.
TEST_P(CaldexOffsetPage, SetAddAndFractionsInTheList) {
  Click(kOfs);
  auto d = D();
  ASSERT_EQ(d[L"page"], L"3");
  EXPECT_EQ(d[L"offset"], L"1");
  EXPECT_EQ(d[L"ofsview"], L"0");
  EXPECT_EQ(d[L"ofslist"], L"1");
  EXPECT_EQ(d[L"ofsrows"], Mill() ? L"400" : L"200");
  EXPECT_EQ(d[L"ofsheads"], Mill() ? L"番号|(形状)H|(磨耗)H|(形状)D|(磨耗)D|" : L"番号|X轴磨耗|Z轴磨耗|||");
  EXPECT_EQ(d[L"ofscell"], L"0,1");
  EXPECT_NE(d[L"titlecells"].find(L"|偏置/设定|"), std::wstring::npos) << d[L"titlecells"];
  // Turning: the wear set is the core's n + 200; milling: numbers 1..400, axes by column.
  const int number = Mill() ? 1 : 201;
  conTestClearLog();
  Enter(L"25.4");
  auto calls = CoreCalls({L"conSysSetOffsetValue"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], L"conSysSetOffsetValue(&" + std::to_wstring(number) + L", &0, &25.4000)");
  EXPECT_DOUBLE_EQ(Offset(number, 0), 25.4);
  EXPECT_EQ(Cell(0, 1), L"   25.400");
  std::wstring typed;
  host_->Command(L"input-text", 0, &typed);
  EXPECT_EQ(typed, L"");
  // A leading point is kept.
  Enter(L".5");
  EXPECT_DOUBLE_EQ(Offset(number, 0), 0.5);
  EXPECT_EQ(Cell(0, 1), L"    0.500");
  // Incremental ("I"), then back to absolute ("A").
  Enter(L"I");
  EXPECT_EQ(D()[L"inputmode"], L"1");
  conTestClearLog();
  Enter(L"-.25");
  EXPECT_EQ(CoreCalls({L"conSysAddOffsetValue"}).size(), 1u);
  EXPECT_DOUBLE_EQ(Offset(number, 0), 0.25);
  EXPECT_EQ(Cell(0, 1), L"    0.250");
  Enter(L"A");
  EXPECT_EQ(D()[L"inputmode"], L"0");
  // A digit key pressed twice in time stays a digit (its symbol means nothing here).
  for (int i = 0; i < 2; ++i) {
    clock_ += 100;
    host_->Command(L"clock", clock_);
    Click(CharKey(L'1'));
  }
  std::wstring twice;
  host_->Command(L"input-text", 0, &twice);
  EXPECT_EQ(twice, L"1");
  host_->Command(L"clear-input");
  EXPECT_NE(D()[L"ofsmode"].find(L"|绝对输入|"), std::wstring::npos) << D()[L"ofsmode"];
  // The next column and row: Z (turning) or H wear (milling) of row 1.
  Click(kRight);
  Click(kDown);
  EXPECT_EQ(D()[L"ofscell"], L"1,2");
  Enter(L"3");
  EXPECT_DOUBLE_EQ(Offset(Mill() ? 2 : 202, 1), 3.0);
  EXPECT_EQ(Cell(1, 2), L"    3.000");
  // The number column is never a value cell.
  Click(kLeft);
  Click(kLeft);
  EXPECT_EQ(D()[L"ofscell"], L"1,1");
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\caldex_offset_" + std::to_wstring(GetParam()) + L".bmp"));
}

// Turning: F2 shows the length set (the core's n) with its headings; "X25.4" measures X of the
// selected tool into the set shown and clears the same tool's wear. The OFS key goes back to the
// wear set, headings and values together.
TEST_P(CaldexOffsetPage, MeasureAndTheColumnSets) {
  if (Mill()) GTEST_SKIP() << "measuring is the lathe's";
  Click(kOfs);
  const int three = 3, x = 0, wear3 = 203;
  const double geometry = 7.0, wear = 0.3;
  conSysSetOffsetValue(&three, &x, &geometry);
  conSysSetOffsetValue(&wear3, &x, &wear);
  Click(kF2);  // "刀长"
  auto d = D();
  EXPECT_EQ(d[L"ofsset"], L"1");
  EXPECT_EQ(d[L"ofsheads"], L"番号|X轴刀长|Z轴刀长|||");
  Click(kDown);
  Click(kDown);
  EXPECT_EQ(Cell(2, 1), L"    7.000");
  conTestSetMachinePos(0, 100.0);
  testsupport::PumpMessages();
  conTestClearLog();
  Enter(L"X25.4");
  auto calls = CoreCalls({L"conOffsetMeasure", L"conSysSetOffsetValue"});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], L"conOffsetMeasure(0, &3, &0, &25.4000)");
  EXPECT_EQ(calls[1], L"conSysSetOffsetValue(&203, &0, &0.0000)");
  const double measured = Offset(3, 0);
  wchar_t shown[32];
  swprintf(shown, 32, L"%9.3lf", measured);
  EXPECT_EQ(Cell(2, 1), shown);
  EXPECT_DOUBLE_EQ(Offset(203, 0), 0.0);
  // Other tools keep theirs.
  EXPECT_DOUBLE_EQ(Offset(201, 0), 0.0);
  // OFS: the wear set again, headings and values from one source.
  Click(kOfs);
  d = D();
  EXPECT_EQ(d[L"ofsset"], L"0");
  EXPECT_EQ(d[L"ofsheads"], L"番号|X轴磨耗|Z轴磨耗|||");
  EXPECT_EQ(Cell(2, 1), L"    0.000");
  // A value typed now goes to the wear set shown (the cursor is still on tool 3).
  EXPECT_EQ(D()[L"ofscell"], L"2,1");
  Enter(L"0.1");
  EXPECT_DOUBLE_EQ(Offset(203, 0), 0.1);
  EXPECT_DOUBLE_EQ(Offset(3, 0), measured);
}

// F5 shows the work table: EXT and G54..G59 in their cells; the cursor keys step over value
// cells; a value set, added, measured and taught lands in the system of the cell.
TEST_P(CaldexOffsetPage, WorkCoordinatesInTheirCells) {
  const int g55 = 2, g59 = 6;
  const uint8_t z = 2;
  double result = 0.0;
  conInputWorkCoord(g55, 2, -12.5, &result, 1);
  Click(kOfs);
  Click(kF5);
  auto d = D();
  EXPECT_EQ(d[L"ofsview"], L"2");
  EXPECT_EQ(d[L"ofswork"], L"1");
  EXPECT_EQ(d[L"ofslist"], L"0");
  EXPECT_EQ(d[L"workrow.0"], L"|EXT||G54||G55|");
  EXPECT_EQ(d[L"workrow.7"], L"|G56||G57||G58|");
  EXPECT_EQ(d[L"workrow.14"], L"|G59|||||");
  EXPECT_EQ(WorkCell(4, 5), L"-12.500");
  EXPECT_EQ(WorkCell(2, 0), L"X");
  EXPECT_EQ(WorkCell(4, 4), L"Z");
  EXPECT_EQ(d[L"workcell"], L"2,1");
  // To G59 Z: down five times (rows 4, 9, 11, 16, 18), right does not leave the G59 column.
  for (int i = 0; i < 5; ++i) Click(kDown);
  Click(kRight);
  EXPECT_EQ(D()[L"workcell"], L"18,1");
  conTestClearLog();
  Enter(L"1.5");
  auto calls = CoreCalls({L"conInputWorkCoord"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind(L"conInputWorkCoord(6, 2, 1.5000", 0), 0u) << Narrow(calls[0]);
  EXPECT_DOUBLE_EQ(conSysGetWorkcoord(&g59, &z), 1.5);
  EXPECT_EQ(WorkCell(18, 1), L"1.500");
  if (!Mill()) {
    const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
    CreateDirectoryW(shots.c_str(), nullptr);
    EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\caldex_workcoord.bmp"));
  }
  // Incremental input ("I") adds to the cell's system.
  Enter(L"I");
  Enter(L".5");
  EXPECT_DOUBLE_EQ(conSysGetWorkcoord(&g59, &z), 2.0);
  EXPECT_EQ(WorkCell(18, 1), L"2.000");
  Enter(L"A");
  // G55 Z, measured (an axis letter); then taught from the machine position (F1 of "work").
  Click(kUp);
  Click(kUp);
  Click(kUp);
  Click(kUp);
  Click(kRight);
  Click(kRight);
  EXPECT_EQ(D()[L"workcell"], L"4,5");
  conTestClearLog();
  Enter(L"Z10");
  EXPECT_EQ(CoreCalls({L"conWCSMeasure"}).size(), 1u);
  const double measured = conSysGetWorkcoord(&g55, &z);
  wchar_t shown[32];
  swprintf(shown, 32, L"%3.3lf", measured);
  EXPECT_EQ(WorkCell(4, 5), shown);
  conTestSetMachinePos(2, -40.0);
  testsupport::PumpMessages();
  Click(kF1);  // "机械值教导"
  EXPECT_DOUBLE_EQ(conSysGetWorkcoord(&g55, &z), -40.0);
  EXPECT_EQ(WorkCell(4, 5), L"-40.000");
  // "增量教导" (F2 of "work") adds the typed value.
  for (wchar_t c : std::wstring(L"2.5")) {
    clock_ += 5000;
    host_->Command(L"clock", clock_);
    Click(CharKey(c));
  }
  Click(kF2);
  EXPECT_DOUBLE_EQ(conSysGetWorkcoord(&g55, &z), -37.5);
  EXPECT_EQ(WorkCell(4, 5), L"-37.500");
  // Back: the work level's left key keeps the table.
  Click(kLeftSoft);
  EXPECT_EQ(D()[L"ofsview"], L"2");
}

INSTANTIATE_TEST_SUITE_P(Kinds, CaldexOffsetPage, ::testing::Values(0, 1));

// The same page with its message boxes recorded (and answered at once).
class CaldexOffsetEntries : public CaldexOffsetPage {
 protected:
  void SetUp() override {
    MakeFolder("caldexentry_");
    ASSERT_NO_FATAL_FAILURE(StartPanel(GetParam(), true));
    ASSERT_NO_FATAL_FAILURE(PowerOnAndSettle());
  }
  // Typed on the panel's keys; a letter that is the second of its key takes a second press in
  // time (E on F, A on I).
  void Type(const std::wstring& text) {
    static const std::map<wchar_t, int> seconds = {{L'E', 2020}, {L'A', 2021}};
    static const std::map<wchar_t, int> letters = {{L'F', 2020}, {L'O', 2011}, {L'G', 2013}};
    for (wchar_t c : text) {
      const auto second = seconds.find(c);
      const auto letter = letters.find(c);
      const int key = second != seconds.end() ? second->second : letter != letters.end() ? letter->second : CharKey(c);
      ASSERT_NE(key, 0) << static_cast<int>(c);
      clock_ += 5000;
      host_->Command(L"clock", clock_);
      Click(key);
      if (second != seconds.end()) {
        clock_ += 100;
        host_->Command(L"clock", clock_);
        Click(key);
      }
    }
    ASSERT_EQ(Typed(), text);
  }
  std::wstring Typed() {
    std::wstring typed;
    host_->Command(L"input-text", 0, &typed);
    return typed;
  }
  // Every core call that writes an offset or a work coordinate.
  std::vector<std::wstring> Writes() {
    return CoreCalls({L"conSysSetOffsetValue", L"conSysAddOffsetValue", L"conOffsetMeasure", L"conInputWorkCoord",
                      L"conWCSMeasure"});
  }
};

// What the page does not take never replaces the kept value, in the offset list (either set) and
// in the work table, absolute or incremental, with INPUT or the incremental soft keys: what is
// not wholly a number, a value (or a sum) wider than a cell shows, a number the core refuses, an
// axis letter that is not the cell's or that nothing measures there (the mill's list, the lathe's
// Y). The core is not asked to write, the cell still shows the kept value, the typed text stays
// to be mended, and a box says "格式错误！". A number typed after it goes in.
TEST_P(CaldexOffsetEntries, WhatThePageDoesNotTakeKeepsTheValueAndTheText) {
  const int number = Mill() ? 1 : 201, length = 1, axis = 0, ext = 0;
  const uint8_t x = 0;
  const double kept = 12.5, keptWork = -3.25;
  double result = 0.0;
  conSysSetOffsetValue(&number, &axis, &kept);
  conSysSetOffsetValue(&length, &axis, &kept);
  conInputWorkCoord(ext, 0, keptWork, &result, 1);
  const std::wstring sign = conSysLoadLanString2(L"APP_WARNING_FORMAT");
  ASSERT_EQ(sign, L"格式错误！");
  enum How { kAbsolute, kIncremental, kSoftInc, kSoftTeachInc };
  enum Where { kWear, kLength, kWork };
  const wchar_t* twenty = L"12345678901234567890";
  const wchar_t* forty = L"1234567890123456789012345678901234567890";
  struct Case {
    Where where;
    How how;
    const wchar_t* text;
    bool millOnly = false;  // the lathe measures it
  } cases[] = {
      {kWear, kAbsolute, L"1.2.3"},      {kWear, kAbsolute, L"1E3"},       {kWear, kAbsolute, L"FOG"},
      {kWear, kAbsolute, L""},           {kWear, kAbsolute, L"X"},         {kWear, kAbsolute, L"Z-"},
      {kWear, kAbsolute, L"-"},          {kWear, kAbsolute, L"X1.2.3"},    {kWear, kIncremental, L"2..5"},
      {kWear, kIncremental, L""},        {kWear, kSoftInc, L"1E3"},        {kWork, kAbsolute, L"1.2.3"},
      {kWork, kAbsolute, L""},           {kWork, kAbsolute, L"X"},         {kWork, kAbsolute, L"Z1E3"},
      {kWork, kIncremental, L"0.5.1"},   {kWork, kSoftTeachInc, L"1E3"},   {kWork, kSoftTeachInc, L""},
      // Letters of no axis of the cell, or of nothing measured there.
      {kWear, kAbsolute, L"X1Y2"},       {kWear, kAbsolute, L"Y5"},        {kLength, kAbsolute, L"Y5"},
      {kWear, kAbsolute, L"Z50.", true}, {kLength, kAbsolute, L"X25.4", true},
      {kWear, kSoftInc, L"Z1"},          {kWork, kAbsolute, L"Y10."},      {kWork, kAbsolute, L"Z10"},
      {kWork, kIncremental, L"Z1"},      {kWork, kSoftTeachInc, L"Y1"},
      // Wider than a cell shows, or than the core keeps.
      {kWear, kAbsolute, twenty},        {kWear, kAbsolute, forty},        {kLength, kAbsolute, twenty},
      {kWear, kAbsolute, L"10000"},      {kWear, kAbsolute, L"-10000"},    {kWear, kIncremental, L"9990"},
      {kWear, kSoftInc, L"9988"},       {kWear, kAbsolute, L"X10000"},    {kWork, kAbsolute, twenty},
      {kWork, kAbsolute, forty},         {kWork, kIncremental, L"-9999"},  {kWork, kAbsolute, L"X10000"},
      {kWork, kSoftTeachInc, L"-9999.5"},
  };
  for (const Case& c : cases) {
    if (c.millOnly && !Mill()) continue;
    const bool work = c.where == kWork;
    const std::string what = Narrow(c.text) + (work ? " in the work table" : c.where == kLength ? " in the length set" : " in the list") +
                             " by " + std::to_string(static_cast<int>(c.how));
    Click(kOfs);
    if (work) Click(kF5);
    if (c.where == kLength) Click(kF2);
    if (c.how == kIncremental) {
      ASSERT_NO_FATAL_FAILURE(Type(L"I"));
      Click(kInput);
    }
    ASSERT_NO_FATAL_FAILURE(Type(c.text));
    conTestClearLog();
    if (c.how == kSoftInc) Click(kF3);
    else if (c.how == kSoftTeachInc) Click(kF2);
    else Click(kInput);
    EXPECT_EQ(Writes(), std::vector<std::wstring>()) << what;
    EXPECT_DOUBLE_EQ(Offset(number, axis), kept) << what;
    EXPECT_DOUBLE_EQ(Offset(length, axis), kept) << what;
    EXPECT_DOUBLE_EQ(conSysGetWorkcoord(&ext, &x), keptWork) << what;
    EXPECT_EQ(work ? WorkCell(2, 1) : Cell(0, 1), work ? L"-3.250" : L"   12.500") << what;
    EXPECT_EQ(boxes_->TakeTexts(), std::vector<std::wstring>{sign}) << what;
    EXPECT_EQ(Typed(), c.text) << what;
    host_->Command(L"clear-input");
    if (c.how == kIncremental) {
      ASSERT_NO_FATAL_FAILURE(Type(L"A"));
      Click(kInput);
    }
    if (work) Click(kLeftSoft);
  }
  // The page takes a number once the wrong entry is mended.
  Click(kOfs);
  ASSERT_NO_FATAL_FAILURE(Type(L"7.5"));
  Click(kInput);
  EXPECT_DOUBLE_EQ(Offset(number, axis), 7.5);
  EXPECT_EQ(Cell(0, 1), L"    7.500");
  EXPECT_EQ(Typed(), L"");
  EXPECT_TRUE(boxes_->TakeTexts().empty());
}

// The widest values the page takes, in the list and in the work table, are stored and drawn
// whole in their cells; the cells' own axis letter measures.
TEST_P(CaldexOffsetEntries, TheWidestValuesTakenAreShownWhole) {
  Click(kOfs);
  for (const wchar_t* text : {L"-9999.999", L"9999.999"}) {
    ASSERT_NO_FATAL_FAILURE(Type(text));
    Click(kInput);
    const int number = Mill() ? 1 : 201, axis = 0;
    EXPECT_DOUBLE_EQ(Offset(number, axis), _wtof(text)) << Narrow(text);
    wchar_t shown[32];
    swprintf(shown, 32, L"%9.3lf", _wtof(text));
    EXPECT_EQ(Cell(0, 1), shown);
    EXPECT_EQ(D()[L"ofsfits.0"], Mill() ? L"1111" : L"11") << Narrow(text);
  }
  Click(kF5);
  const int ext = 0;
  const uint8_t z = 2;
  Click(kDown);  // EXT Z
  ASSERT_EQ(D()[L"workcell"], L"4,1");
  ASSERT_NO_FATAL_FAILURE(Type(L"-9999.999"));
  Click(kInput);
  EXPECT_DOUBLE_EQ(conSysGetWorkcoord(&ext, &z), -9999.999);
  EXPECT_EQ(WorkCell(4, 1), L"-9999.999");
  EXPECT_EQ(D()[L"workfits.4"], L"11111");
  // Z in the Z cell measures it.
  conTestClearLog();
  ASSERT_NO_FATAL_FAILURE(Type(L"Z10"));
  Click(kInput);
  EXPECT_EQ(CoreCalls({L"conWCSMeasure"}).size(), 1u);
  EXPECT_EQ(Typed(), L"");
  EXPECT_TRUE(boxes_->TakeTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CaldexOffsetEntries, ::testing::Values(0, 1));

}  // namespace
