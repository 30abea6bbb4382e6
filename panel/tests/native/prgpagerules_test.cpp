// Program page rules: views, typed names, counts, the warning text, and the part of an edited
// program that travels to the core.
#include <gtest/gtest.h>

#include <climits>

#include <random>
#include <string>
#include <vector>

#include "PrgPageRules.h"

namespace {

// Each row pairs the current view with the one the page key leads to. Directory, MDI, program and
// files form a ring; -1 enters it at the directory, the full program view goes on to files just as
// the normal one does, and 5 comes back unchanged.
TEST(PrgPageRules, PageKeyCyclesTheViews) {
  const int table[][2] = {{-1, PRG_VIEW_DIRECTORY},         {PRG_VIEW_DIRECTORY, PRG_VIEW_MDI},
                          {PRG_VIEW_MDI, PRG_VIEW_PROGRAM},  {PRG_VIEW_PROGRAM, PRG_VIEW_FILES},
                          {PRG_VIEW_PROGRAM_FULL, PRG_VIEW_FILES}, {PRG_VIEW_FILES, PRG_VIEW_DIRECTORY},
                          {PRG_VIEW_AUTO, PRG_VIEW_PROGRAM}, {5, 5}};
  for (const auto& row : table) EXPECT_EQ(PrgNextViewOnPageKey(row[0]), row[1]) << row[0];
}

// Both parsers write through their last two arguments, so the presets "keep" and 0 show what a
// call leaves alone. A bare O changes neither, while a refused X12 keeps the name but sets the
// number to -1.
TEST(PrgPageRules, LetterAndDigitNames) {
  struct Case {
    const wchar_t* text;
    bool accepted;
    const wchar_t* name;
    int number;
  } letter[] = {
      {L"O12", true, L"O0012", 12}, {L"O", true, L"keep", 0}, {L"X12", false, L"keep", -1},
      {L"O9999", true, L"O9999", 9999},
  };
  for (const Case& c : letter) {
    std::wstring name = L"keep";
    int number = 0;
    PrgParseLetterName(c.text, c.accepted, name, number);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
  // The digit parser needs at least two digits and pads to four: 12 becomes O0012, a single 7
  // changes nothing, and 12345 keeps its five digits.
  Case digits[] = {
      {L"0012", true, L"O0012", 12}, {L"12", true, L"O0012", 12}, {L"7", true, L"keep", 0},
      {L"", true, L"keep", 0},       {L"1A", true, L"keep", 0},   {L"O12", true, L"keep", 0},
      {L"12345", true, L"O12345", 12345},
  };
  for (const Case& c : digits) {
    std::wstring name = L"keep";
    int number = 0;
    PrgParseDigitName(c.text, name, number);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
}

// A popup's number is 1 to 4 digits and nothing else: a text with letters names no program.
TEST(PrgPageRules, PromptNumbers) {
  struct Case {
    const wchar_t* text;
    int number;
  } cases[] = {
      {L"", 0},     {L"0800", 800},        {L"8", 8},     {L"9999", 9999}, {L"0001", 1},
      {L"0", -1},   {L"0000", -1},         {L"12345", -1}, {L"0800G04X60", -1}, {L"08G", -1},
      {L"G04", -1}, {L"-12", -1},          {L"1.5", -1},  {L" 12", -1},     {L"O12", -1},
  };
  // Leading zeros don't change the base, so 0800 is decimal 800. A typed 0 or 0000 is refused with
  // -1, like a text with letters, a sign or a space.
  for (const Case& c : cases) EXPECT_EQ(PrgPromptNumber(c.text), c.number) << c.text;
}

TEST(PrgPageRules, WhichNamesMayBeCreated) {
  // Shape and creatability are separate rules. O0012 with number 13 has a valid shape but can't be
  // created because name and number disagree; O0000 and O12345 fail on the range, which runs from
  // 1 to 9999.
  struct Case {
    const wchar_t* name;
    int number;
    bool shape, creatable;
  } cases[] = {
      {L"", 0, true, false},          {L"O", 0, false, false},        {L"OO12", 12, false, false},
      {L"O0012", 12, true, true},     {L"O0000", 0, true, false},     {L"O12345", 12345, true, false},
      {L"O0012", 13, true, false},    {L"O9999", 9999, true, true},   {L"O12", 12, true, true},
      {L"OX1", 1, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrgNameShapeValid(c.name), c.shape) << c.name;
    EXPECT_EQ(PrgNameCreatable(c.name, c.number), c.creatable) << c.name;
  }
}

TEST(PrgPageRules, CountsAndGridPlaces) {
  EXPECT_EQ(PrgRemaining(0), 144);
  EXPECT_EQ(PrgRemaining(7), 137);
  EXPECT_EQ(PrgRemaining(144), 0);
  EXPECT_EQ(PrgRemaining(200), 0);  // a store filled behind the page's back
  // Six programs share a grid row and a started row counts, so 7 needs 2 rows. INT_MAX gives
  // 357913942, which a plain (n + 5) / 6 in int would miss by overflowing, and a negative count
  // gives 0.
  const int rows[][2] = {{0, 0}, {1, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}, {INT_MAX, 357913942}, {INT_MIN, 0}};
  for (const auto& r : rows) EXPECT_EQ(PrgGridRows(r[0]), r[1]) << r[0];
  EXPECT_EQ(PrgGridRow(6), 1);
  EXPECT_EQ(PrgGridColumn(6), 0);
  // The index is the inverse of row and column: 1 * 6 + 0 = 6.
  EXPECT_EQ(PrgGridIndex(1, 0), 6);
}

TEST(PrgPageRules, WarningTextIsDataNotAFormat) {
  struct Case {
    const wchar_t* text;
    const wchar_t* out;
  } cases[] = {
      {L"The program already exists!", L"The program already exists!"},
      {L"Program %s exists", L"Program O0012 exists"},
      {L"%d%s%n", L"%dO0012%n"},
      {L"%s and %s", L"O0012 and %s"},
      {L"100%% %ls", L"100% O0012"},
      {L"trailing %", L"trailing %"},
  };
  // The first %s or %ls takes the name, a later one stays as text, %% shrinks to one percent sign,
  // and %d, %n and a lone trailing % pass through.
  for (const Case& c : cases) EXPECT_EQ(PrgFormatWithName(c.text, L"O0012"), c.out) << c.text;
  std::wstring longText(300, L'x');
  EXPECT_EQ(PrgFormatWithName(longText + L"%s", L"O0012").size(), 100u);
  // The limit of 100 characters covers the inserted name too: 98 + 5 = 103 is cut to 100, in the
  // middle of O0012.
  EXPECT_EQ(PrgFormatWithName(std::wstring(98, L'y') + L"%s", L"O0012").size(), 100u);
}

// The core's rule for the lines of a text: a line feed ends a line; a final one adds none.
std::vector<PrgString> CoreLines(const PrgString& text) {
  std::vector<PrgString> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\n') {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  // "A\nB" gives two lines but "A\n" gives one, whereas the editor's store keeps an extra empty
  // line after a final line feed. The splice has to bridge that difference.
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// 210 px at 10 px a character gives 20 characters per row, and 200 px at 17 + 3 px a row gives 10
// rows.
class Editor : public PrgEditModel {
 public:
  Editor() {
    SetClient({0, 0, 210, 200});
    SetFontMetrics(10, 17);
    ApplyMetrics();
  }
};

// Random typing, erasing, joining, splitting, selections and moves: after each step the core's
// copy, changed only by the splice, equals the lines of the editor's whole text.
TEST(PrgPageRules, SplicesKeepTheCoresCopyEqualToTheText) {
  for (int seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    Editor e;
    PrgString start;
    for (int i = 0; i < 30; ++i) start += u"N" + PrgString(1, static_cast<char16_t>(u'0' + i % 10)) + u"G01\n";
    if (seed % 3 == 0) start.pop_back();  // no final line end
    // Clearing has to come after pop_back: seed 21 meets both conditions, and pop_back on an empty
    // string is undefined.
    if (seed % 7 == 0) start.clear();
    e.SetText(start);
    std::vector<PrgString> core = CoreLines(e.GetText());
    // Drops the change recorded by SetText. The copy already holds the loaded text, so the first
    // splice must describe just the edits that follow.
    e.m_vecLines.TakeChange();
    bool lastEmpty = e.m_vecLines.empty() || e.m_vecLines[e.m_vecLines.size() - 1].strText.empty();
    const int keys[] = {'G', '1', 13, 8, 46, 38, 40, 37, 39, 33, 34, 36, 35, 59, 'X'};
    for (int step = 0; step < 300; ++step) {
      int r = static_cast<int>(rng() % 100);
      if (r < 85) {
        e.InputKey(keys[rng() % (sizeof keys / sizeof keys[0])]);
      } else if (r < 92) {
        // The range is -1 to the last index, with -1 meaning the last line. The + 1 also keeps the
        // divisor above zero when the store has no lines.
        e.SetCaret(static_cast<int>(rng() % (e.m_vecLines.size() + 1)) - 1, 0);
      } else if (r < 97) {
        e.DeleteCurrentLine();
      } else {
        // A hit leaves the match selected, so the Z replaces it; after a miss the Z is simply
        // typed at the caret.
        e.FindText(static_cast<int>(rng() % 2), u"G0");
        e.InputKey('Z');
      }
      const bool emptyNow = e.m_vecLines.empty() || e.m_vecLines[e.m_vecLines.size() - 1].strText.empty();
      PrgLineStore::Change ch = e.m_vecLines.TakeChange();
      // The splice needs the emptiness of the last line both before and after the step, because
      // the core doesn't count an empty last line. That is why lastEmpty is updated after this
      // call and not before it.
      PrgCoreSplice s = PrgSpliceForCore(ch, e.m_vecLines.size(), lastEmpty, emptyNow);
      lastEmpty = emptyNow;
      ASSERT_EQ(s.coreBefore, core.size()) << "seed " << seed << " step " << step;
      // Checked before the iterators below are formed, since a range past the end would be
      // undefined behaviour instead of a test failure.
      ASSERT_LE(s.first + s.removed, core.size());
      std::vector<PrgString> added;
      // Store and core indexes agree up to the trailing empty line, so s.first can address the
      // edited store directly.
      for (std::size_t i = 0; i < s.added; ++i) added.push_back(e.m_vecLines[s.first + i].strText);
      core.erase(core.begin() + static_cast<std::ptrdiff_t>(s.first),
                 core.begin() + static_cast<std::ptrdiff_t>(s.first + s.removed));
      core.insert(core.begin() + static_cast<std::ptrdiff_t>(s.first), added.begin(), added.end());
      ASSERT_EQ(core, CoreLines(e.GetText())) << "seed " << seed << " step " << step;
      ASSERT_EQ(core.size(), s.coreAfter);
    }
  }
}

TEST(PrgPageRules, OneKeyOnALongProgramSendsOneLine) {
  Editor e;
  PrgString text;
  for (int i = 0; i < 10000; ++i) text += u"N10 G01 X10 Z-5 F0.2\n";
  e.SetText(text);
  e.m_vecLines.TakeChange();
  // The store has 10001 lines here, the last one empty, and the core counts 10000. The caret goes
  // to that empty line.
  e.SetCaret(-1, 0);
  e.InputKey('G');
  PrgLineStore::Change ch = e.m_vecLines.TakeChange();
  // The first character turns the uncounted empty line into a real one, so the core gets an
  // insertion at 10000 and removes nothing.
  PrgCoreSplice s = PrgSpliceForCore(ch, e.m_vecLines.size(), true, false);
  EXPECT_EQ(s.first, 10000u);
  EXPECT_EQ(s.removed, 0u);
  EXPECT_EQ(s.added, 1u);
  e.InputKey('1');
  ch = e.m_vecLines.TakeChange();
  // The line now exists in the core, so the second key replaces it: one removed, one added.
  s = PrgSpliceForCore(ch, e.m_vecLines.size(), false, false);
  EXPECT_EQ(s.first, 10000u);
  EXPECT_EQ(s.removed, 1u);
  EXPECT_EQ(s.added, 1u);
}

}  // namespace
