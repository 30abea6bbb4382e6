// The tool editor's rules as tables: field states and labels by type, the editor-to-record
// conversion, the defaults file and the tool list file.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>

#include "tools/ToolEditor.h"

using namespace tooled;

namespace {

// Builds a Reader over an in-memory table, so the file-reading tests need no file on disk. The
// lambda copies the map, so the Reader stays valid after the temporary table passed in is gone.
Reader Ini(std::map<std::wstring, std::wstring> values) {
  return [values](const wchar_t* s, const wchar_t* k) {
    // Section and key are joined into one map key: section Tool4 with key T_D looks up
    // "Tool4/T_D". A missing entry gives an empty string, and several tests below rely on that.
    auto it = values.find(std::wstring(s) + L"/" + k);
    return it == values.end() ? std::wstring() : it->second;
  };
}

// A fully valid editor for the given type, from which a test changes just the entries it is about.
// The values all differ, so a conversion that takes the wrong entry shows up; insert length 16
// against insert width 12.5 matters most.
EditorTexts Texts(int type) {
  EditorTexts e;
  e.type = type;
  e.length = L"80";
  e.width = L"20";
  e.diameter = L"10";
  e.insertLength = L"16";
  e.insertWidth = L"12.5";
  e.thickness = L"4.76";
  e.noseRadius = L"0.8";
  e.feed = L"0.2";
  e.rpm = L"1200";
  e.toolNumber = L"3";
  e.angle = L"55";
  e.material = 2;
  return e;
}

}  // namespace

TEST(ToolEditor, FieldStatesByType) {
  // length width diameter insertLength insertWidth thickness angleList, nose radius, direction
  struct Case {
    int type;
    // One letter per field in the order listed above: E means enabled, a dash disabled. The loop
    // indexes the string up to kFieldCount without checking its length, so a new field needs a new
    // letter in every row.
    const char* fields;
    bool nose, dir;
  } cases[] = {
      {0, "EE--EEE", false, false},  {1, "EE--EEE", false, false},  {21, "EE--EEE", false, false},
      {3, "EE--EE-", false, false},  {20, "EE--EE-", false, false}, {2, "EE-EEE-", false, false},
      {9, "EE-EEE-", false, false},  {12, "EE-EEEE", false, false}, {4, "E-E---E", false, false},
      {13, "E-E-E-E", false, false}, {10, "E-E----", false, false}, {22, "E-E----", false, false},
      {15, "E-E----", false, true},  {17, "E-E----", true, false},  {23, "E-E----", true, false},
      {18, "-------", false, false}, {24, "EEEEEEE", false, false}, {255, "EEEEEEE", false, false},
  };
  for (const auto& c : cases) {
    // The checks below are the same lines for all rows, so the trace is what tells which type
    // failed.
    SCOPED_TRACE(c.type);
    FieldStates s = StatesOfType(c.type);
    for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(s.enabled[f], c.fields[f] == 'E') << "field " << f;
    EXPECT_EQ(s.noseRadius, c.nose);
    EXPECT_EQ(s.cutDirection, c.dir);
  }
}

TEST(ToolEditor, LabelsAndPictureGroups) {
  EXPECT_STREQ(LabelsOfType(7).insertWidth, L"TOOLDLG_DIA");
  EXPECT_STREQ(LabelsOfType(7).angle, L"") << "types 7 and 20 leave the angle label";
  EXPECT_STREQ(LabelsOfType(13).insertWidth, L"TOOLDLG_CHAMFERLEN");
  EXPECT_STREQ(LabelsOfType(13).angle, L"TOOLDLG_CHAMFERANG");
  EXPECT_STREQ(LabelsOfType(0).angle, L"TOOLDLG_INSTANGLE");
  // The position in this array is the tool type, so an entry inserted in the middle shifts the
  // expectation of all later types.
  const PictureGroup groups[22] = {
      PictureGroup::kPlain, PictureGroup::kInner, PictureGroup::kNone, PictureGroup::kNone, PictureGroup::kDrill,
      PictureGroup::kNone,  PictureGroup::kNone,  PictureGroup::kNone, PictureGroup::kPlain, PictureGroup::kNone,
      PictureGroup::kNone,  PictureGroup::kNeutral, PictureGroup::kNone, PictureGroup::kNone, PictureGroup::kNone,
      PictureGroup::kNone,  PictureGroup::kNone,  PictureGroup::kNone, PictureGroup::kNone, PictureGroup::kPlain,
      PictureGroup::kNone,  PictureGroup::kPlain};
  for (int t = 0; t < 22; ++t) EXPECT_EQ(GroupOfType(t), groups[t]) << t;
  // The first type past the table still has to give a defined group.
  EXPECT_EQ(GroupOfType(22), PictureGroup::kNone);
  // The group shapes the file name: the inner group puts an i after the angle, the drill group
  // puts a word before it. The last argument selects the folder of big pictures, and a type
  // without a group gives an empty path.
  EXPECT_EQ(PictureFile(PictureGroup::kInner, L"55", false), L"\\media\\tools\\55i.bmp");
  EXPECT_EQ(PictureFile(PictureGroup::kDrill, L"118", true), L"\\media\\tools\\insert_big\\drill118.bmp");
  EXPECT_EQ(PictureFile(PictureGroup::kNone, L"55", false), L"");
}

TEST(ToolEditor, ReadEditorConversions) {
  ToolRecord plain = ReadEditor(Texts(0));
  EXPECT_DOUBLE_EQ(plain.insertLength, 12.5) << "insert length follows the width unless the type has its own";
  EXPECT_DOUBLE_EQ(plain.insertAngle, 55);
  // The fixture fills in neither a place ratio nor a horizontal flag. Type 15 below gets 1.35 and
  // 1 from the same texts, so the type decides both.
  EXPECT_DOUBLE_EQ(plain.placeRatio, 0.55);
  EXPECT_EQ(plain.horizontal, 0);
  EXPECT_EQ(plain.material, 2);
  EXPECT_EQ(plain.toolNumber, 3);
  EXPECT_DOUBLE_EQ(plain.rpm, 1200);

  // Type 2 has its insert length field enabled, so the typed 16 is kept instead of the width's
  // 12.5.
  EXPECT_DOUBLE_EQ(ReadEditor(Texts(2)).insertLength, 16);
  EXPECT_DOUBLE_EQ(ReadEditor(Texts(3)).insertAngle, 0);
  EXPECT_DOUBLE_EQ(ReadEditor(Texts(17)).insertAngle, 0) << "a disabled angle list gives no angle";
  EXPECT_DOUBLE_EQ(ReadEditor(Texts(2)).insertAngle, 0);
  // Counterpart to the zeros above: type 12 has the angle list enabled, so the 55 gets through.
  EXPECT_DOUBLE_EQ(ReadEditor(Texts(12)).insertAngle, 55);
  ToolRecord seven = ReadEditor(Texts(7));
  EXPECT_DOUBLE_EQ(seven.insertAngle, 0);

  ToolRecord fifteen = ReadEditor(Texts(15));
  // The three insert sizes come from the diameter, 10 / 5 = 2, and replace the typed 16, 12.5 and
  // 4.76.
  EXPECT_DOUBLE_EQ(fifteen.insertLength, 2);
  EXPECT_DOUBLE_EQ(fifteen.insertWidth, 2);
  EXPECT_DOUBLE_EQ(fifteen.insertThickness, 2);
  EXPECT_DOUBLE_EQ(fifteen.placeRatio, 1.35);
  EXPECT_EQ(fifteen.horizontal, 1);

  EditorTexts dir = Texts(10);
  dir.secondDirection = true;
  // The direction is stored although type 10 does not show that choice, so hiding the control does
  // not clear the flag.
  EXPECT_EQ(ReadEditor(dir).cutDirection, 1);
  EXPECT_DOUBLE_EQ(ReadEditor(dir).insertAngle, 0);

  EditorTexts e = Texts(0);
  e.toolNumber = L"300";
  // 300 is 256 + 44, and the low byte is what remains.
  EXPECT_EQ(ReadEditor(e).toolNumber, 44);
  // Numbers beyond any integer or angle are refused rather than cast out of range.
  const struct {
    const wchar_t* toolNumber;
    const wchar_t* angle;
    int number;
    double insertAngle;
  } extremes[] = {{L"1e19", L"1e10", 0, 0}, {L"-1e300", L"-361", 0, 0}, {L"7", L"-360", 7, -360}, {L"1e400", L"inf", 0, 0}};
  // Casting a double that does not fit an integer is undefined in C++, so the range has to be
  // checked first. For angles the limit is a full turn, inclusive: -360 is kept while -361 gives
  // 0. 1e400 overflows a double and inf parses as infinity; both end as 0.
  for (const auto& c : extremes) {
    EditorTexts x = Texts(0);
    x.toolNumber = c.toolNumber;
    x.angle = c.angle;
    const ToolRecord read = ReadEditor(x);
    EXPECT_EQ(read.toolNumber, c.number) << c.toolNumber;
    EXPECT_DOUBLE_EQ(read.insertAngle, c.insertAngle) << c.angle;
  }
  e.length = L"abc";
  // -1 stands for no selection and is stored as 255, the same bits in an unsigned byte.
  e.material = -1;
  e.angle = L"";
  ToolRecord r = ReadEditor(e);
  EXPECT_DOUBLE_EQ(r.length, 0) << "text that is no number reads 0";
  EXPECT_EQ(r.material, 255);
  EXPECT_DOUBLE_EQ(r.insertAngle, 0) << "no angle entry selected: no angle";
}

TEST(ToolEditor, ShowRecordFormatsThreeDecimalsAndRoundTrips) {
  ToolRecord r = ReadEditor(Texts(0));
  EditorTexts shown = ShowRecord(r);
  EXPECT_EQ(shown.length, L"80.000");
  EXPECT_EQ(shown.thickness, L"4.760");
  // The angle is shown as a whole number without decimals, unlike the sizes.
  EXPECT_EQ(shown.angle, L"55");
  EXPECT_EQ(ShowRecord(ReadEditor(shown)).length, L"80.000");
  // The fraction is cut off, not rounded: 80.9 gives 80.
  EXPECT_EQ(AngleEntryText(80.9), L"80");
  EXPECT_EQ(AngleEntryText(1e10), L"0") << "a stored angle beyond a turn is none";
  EXPECT_EQ(AngleEntryText(-1e300), L"0");
  // A long number shows whole, not cut to a different one.
  r.length = 8e80;
  const std::wstring shownLength = ShowRecord(r).length;
  EXPECT_EQ(shownLength.size(), 81u + 4u) << "81 digits and three decimals";
  // The length check alone would accept wrong digits; parsing the text back must give exactly the
  // same double.
  EXPECT_EQ(std::wcstod(shownLength.c_str(), nullptr), 8e80);
}

TEST(ToolEditor, DefaultsFile) {
  Reader ini = Ini({{L"Tool4/T_D", L"12.5"}, {L"Tool4/T_L", L"90"}, {L"Tool4/T_TYPE", L"4"},
                    {L"Tool4/T_Horizontal", L"7"}, {L"Tool4/T_Feed", L"0.15"}, {L"Tool4/T_CutDir", L"2"},
                    {L"Tool4/T_INSERT_R", L"118"}});
  ToolRecord r = ReadToolDefaults(4, ini);
  EXPECT_DOUBLE_EQ(r.diameter, 12) << "sizes read as integers";
  EXPECT_DOUBLE_EQ(r.length, 90);
  // The two flags follow different rules: a horizontal value of 7 counts as set, while a cut
  // direction of 2 does not.
  EXPECT_EQ(r.horizontal, 1);
  EXPECT_DOUBLE_EQ(r.feed, 0.15) << "cutting data read as decimals";
  EXPECT_EQ(r.cutDirection, 0) << "only 1 means the second direction";
  EXPECT_DOUBLE_EQ(r.insertAngle, 118);
  // The table has no section for type 9, so its texts are empty and read as 0.
  ToolRecord none = ReadToolDefaults(9, ini);
  EXPECT_DOUBLE_EQ(none.length, 0);
}

TEST(ToolEditor, ToolListFileByLanguage) {
  Reader ini = Ini({{L"TOOLLIST0/Count", L"5"},       {L"TOOLLIST0/Field2", L"刀号"},
                    {L"TOOLLISTCOL/Field2", L"0.1"},  {L"TOOLLIST1/Count", L"12"},
                    {L"TOOLLIST1/Field2", L"No."},    {L"INSERTMATERIAL0/Count", L"2"},
                    {L"INSERTMATERIAL0/IM1", L"陶瓷"}, {L"INSERTMATERIAL1/Count", L"1"},
                    {L"INSERTMATERIAL1/IM0", L"Carbide"}, {L"TOOLLISTICON/Count", L"100000"},
                    {L"ANGLETABLE/TT0", L"ANGLE_OUTER"}, {L"ANGLE_OUTER/Count", L"3"},
                    {L"ANGLE_OUTER/IMAGE", L"1"},     {L"ANGLE_OUTER/A0", L"35"}});
  ToolList zh = ReadToolList(ini, true);
  // Count alone sets the number of columns; those without a title in the file exist all the same.
  ASSERT_EQ(zh.columns.size(), 5u);
  // Field keys count from 1, so Field2 fills columns[1]. Material keys count from 0, so IM1 fills
  // materials[1].
  EXPECT_EQ(zh.columns[1].title, L"刀号");
  // The widths come from a section without a language digit, while titles and counts come from the
  // section ending in 0 or 1.
  EXPECT_DOUBLE_EQ(zh.columns[1].fraction, 0.1);
  ASSERT_EQ(zh.materials.size(), 2u);
  EXPECT_EQ(zh.materials[1], L"陶瓷");
  EXPECT_LE(zh.icons.size(), 256u) << "a broken count does not ask for unbounded lists";
  ToolList en = ReadToolList(ini, false);
  EXPECT_EQ(en.columns.size(), 12u);
  EXPECT_EQ(en.columns[1].title, L"No.");
  EXPECT_EQ(en.materials, std::vector<std::wstring>{L"Carbide"});

  // A lookup in two steps: TT0 names the section ANGLE_OUTER, and that section supplies the count,
  // the image flag and the entries.
  AngleSection a = ReadAngleSection(0, ini);
  EXPECT_TRUE(a.images);
  ASSERT_EQ(a.entries.size(), 3u);
  EXPECT_EQ(a.entries[0], L"35");
  // TT5 is not in the table, so there is no section to follow and the list stays empty.
  EXPECT_TRUE(ReadAngleSection(5, ini).entries.empty());
}

TEST(ToolEditor, RowsAndMountItems) {
  ToolRecord r = ReadEditor(Texts(0));
  std::vector<std::wstring> mats = {L"a", L"b", L"硬质合金"};
  auto five = ToolRowTexts(r, L"外圆车刀", mats, 5);
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five[1], L"3");
  EXPECT_EQ(five[2], L"外圆车刀");
  auto full = ToolRowTexts(r, L"外圆车刀", mats, 12);
  ASSERT_EQ(full.size(), 12u);
  EXPECT_EQ(full[9], L"55.000");
  // The record's material is an index into the names passed in: 2 picks the third.
  EXPECT_EQ(full[11], L"硬质合金");
  EXPECT_EQ(MountItemText(L"刀位", 3, L"刀号", 12), L"刀位:3<-刀号:12");
  // Tool number 0 means an empty station, so the arrow and the tool part are left out.
  EXPECT_EQ(MountItemText(L"刀位", 1, L"刀号", 0), L"刀位:1");
}

TEST(ToolEditor, ANewToolGetsANumberNoOtherToolHas) {
  std::vector<int> all;
  for (int n = 1; n <= 255; ++n) all.push_back(n);
  std::vector<int> allBut7 = all;
  // The list starts at 1, so index 6 holds the number 7.
  allBut7.erase(allBut7.begin() + 6);
  struct Case {
    int wanted;
    std::vector<int> taken;
    int expected;
  } cases[] = {
      {1, {}, 1},                  // free: kept
      {1, {1, 2, 3, 5}, 4},        // the default of the first type while tools 1 to 3 exist
      {44, {1, 44, 45}, 46},       // the next free one after the typed number
      {255, {255, 1, 2}, 3},       // counting on from 1 after the last byte value
      {0, {1}, 2},                 // 0 is no tool number
      {-5, {}, 1},
      {300, {}, 1},                // only what the editor's low byte could give
      {9, allBut7, 7},
      {9, all, 0},                 // nothing free
  };
  // The search goes up from the wanted number and wraps after 255: from 9 with all but 7 taken it
  // passes 255, restarts at 1 and stops at 7. A wanted number outside 1 to 255 starts at 1, so 300
  // is not reduced to 44 here.
  for (const Case& c : cases) EXPECT_EQ(FreeToolNumber(c.wanted, c.taken), c.expected) << c.wanted;
}

// What the editor refuses to store, and which entry it names: only entries the type lets the user
// edit are judged.
TEST(ToolEditor, TheFirstEntryNoToolCanTakeIsNamed) {
  struct Case {
    int type;
    // A pointer to member names the text a row overwrites, so each row differs from a valid editor
    // in one entry.
    std::wstring EditorTexts::*text;
    const wchar_t* typed;
    Entry expected;
  } cases[] = {
      {0, &EditorTexts::length, L"80", Entry::kNone},
      {0, &EditorTexts::length, L" 80.5 ", Entry::kNone},          // spaces around a number
      {0, &EditorTexts::length, L"abc", Entry::kLength},
      {0, &EditorTexts::length, L"", Entry::kLength},
      {0, &EditorTexts::length, L"12,5", Entry::kLength},           // read as 12 before
      {0, &EditorTexts::width, L"1e400", Entry::kWidth},            // beyond the range
      {0, &EditorTexts::width, L"-3", Entry::kWidth},
      {0, &EditorTexts::insertWidth, L"x", Entry::kInsertWidth},
      {0, &EditorTexts::thickness, L"-0.1", Entry::kThickness},
      {0, &EditorTexts::diameter, L"abc", Entry::kNone},           // disabled for type 0
      {4, &EditorTexts::diameter, L"abc", Entry::kDiameter},
      {2, &EditorTexts::insertLength, L"?", Entry::kInsertLength},
      {17, &EditorTexts::noseRadius, L"r0.8", Entry::kNoseRadius},
      {0, &EditorTexts::noseRadius, L"r0.8", Entry::kNone},        // hidden for type 0
      {18, &EditorTexts::length, L"abc", Entry::kNone},            // the tool setter has no sizes
      {0, &EditorTexts::feed, L"0.2mm", Entry::kFeed},
      {0, &EditorTexts::rpm, L"-100", Entry::kRpm},
      {0, &EditorTexts::toolNumber, L"300", Entry::kNone},         // its low byte is kept
      {0, &EditorTexts::toolNumber, L"-1", Entry::kNone},
      {0, &EditorTexts::toolNumber, L"T3", Entry::kToolNumber},
      {0, &EditorTexts::toolNumber, L"1e19", Entry::kToolNumber},  // beyond any integer
  };
  for (const Case& c : cases) {
    EditorTexts e = Texts(c.type);
    e.*c.text = c.typed;
    // The wide text is narrowed character by character for the message, which works because the
    // typed texts are plain ASCII.
    EXPECT_EQ(FirstBadEntry(e), c.expected) << c.type << " \"" << std::string(c.typed, c.typed + wcslen(c.typed)) << "\"";
  }
  EditorTexts two = Texts(0);
  // The later entry is spoiled first, so the result cannot depend on the order of assignment.
  two.feed = L"x";
  two.length = L"y";
  EXPECT_EQ(FirstBadEntry(two), Entry::kLength) << "the first in the editor's order";
}

TEST(ToolEditor, ANumberAnotherToolHasIsTaken) {
  const std::vector<int> numbers = {1, 2, 12, 0};
  // The second argument is the index of the tool being edited, which is left out of the
  // comparison: 12 sits at index 2, so it clashes for tool 0 but not for tool 2.
  EXPECT_TRUE(NumberTakenByAnother(12, 0, numbers));
  EXPECT_FALSE(NumberTakenByAnother(12, 2, numbers)) << "the tool's own number";
  EXPECT_FALSE(NumberTakenByAnother(7, 0, numbers));
  // 0 is in the list at index 3, so the answer comes from the rule for 0 and not from a failed
  // search.
  EXPECT_FALSE(NumberTakenByAnother(0, 0, numbers)) << "0 is no number";
}
