#include "AlarmText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SubPageModel.h"

using namespace vantor;

TEST(AlarmText, TheCoresDescriptionReadAndShownInEitherLanguage) {
  struct Case {
    const wchar_t* core;
    const wchar_t* translated;
    bool english;
    const wchar_t* shown;
  } cases[] = {
      {L"ALARM 022: NO SPINDLE SPEED FOR FEED PER REVOLUTION (O0100 LINE 3)", L"每转进给时没有主轴转速", false,
       L"报警 022 每转进给时没有主轴转速  O0100 第3行"},
      {L"ALARM 022: NO SPINDLE SPEED FOR FEED PER REVOLUTION (O0100 LINE 3)", L"", true,
       L"ALARM 022 NO SPINDLE SPEED FOR FEED PER REVOLUTION  O0100 LINE 3"},
      // no text in the table for the language in force: the core's
      {L"ALARM 005: NO DATA AFTER ADDRESS (O0000 LINE 12)", L"", false, L"报警 005 NO DATA AFTER ADDRESS  O0000 第12行"},
      // not tied to a program line
      {L"ALARM 600: RAPID MOVE INTO WORKPIECE", L"快速移动撞上工件", false, L"报警 600 快速移动撞上工件"},
      // a parenthesis that is not a place stays in the text
      {L"ALARM 500: OVER TRAVEL +X (SOFT)", L"", true, L"ALARM 500 OVER TRAVEL +X (SOFT)"},
      // a text of another form is shown whole
      {L"OVER TRAVEL", L"", false, L"OVER TRAVEL"},
      {L"ALARM X: ODD", L"", true, L"ALARM X: ODD"},
  };
  for (const Case& c : cases) {
    AlarmInfo a;
    ASSERT_TRUE(ParseCoreAlarm(c.core, a));
    EXPECT_EQ(AlarmLine(a, c.translated, c.english), c.shown);
  }
  AlarmInfo a;
  EXPECT_FALSE(ParseCoreAlarm(L"", a));
  EXPECT_FALSE(ParseCoreAlarm(L" \r\n", a));
  ASSERT_TRUE(ParseCoreAlarm(L"ALARM 063: SEQUENCE NUMBER OF P/Q NOT FOUND (O0007 LINE 5)", a));
  EXPECT_EQ(a.number, 63u);
  EXPECT_EQ(a.program, L"O0007");
  EXPECT_EQ(a.line, 5);
  EXPECT_EQ(AlarmTextKey(63), L"ALARM_063");
}

TEST(AlarmText, EachTitleShowsTheAlarmInItsMessageCellAndGivesItBack) {
  struct Case {
    PanelKind kind;
    int cell;
  } cases[] = {{PanelKind::V70B, 0}, {PanelKind::V70C, 1}, {PanelKind::V70TI, 1}, {PanelKind::V50E, 5}};
  for (const Case& c : cases) {
    TitleModel m(c.kind);
    EXPECT_EQ(m.AlarmCell(), c.cell);
    std::vector<CellChange> on = m.AlarmLine(L"报警 022 x", L"程式");
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].col, c.cell);
    EXPECT_EQ(on[0].text, L"报警 022 x");
    EXPECT_TRUE(on[0].back_color == CellColor::Of(LookColor::AlarmBack));
    std::vector<CellChange> off = m.AlarmLine(L"", L"程式");
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].text, L"程式");
    EXPECT_TRUE(off[0].back_color == m.Cells()[static_cast<size_t>(c.cell)].back_color);
  }
}

// The line for the core's description asks the language table only for an alarm with a number,
// under that number's key, and falls back to the core's text when the table has none.
TEST(AlarmText, TheLineForTheCoreTextTakesTheTableTextOfItsNumber) {
  const std::map<std::wstring, std::wstring> table = {
      {L"ALARM_501", L"超程 -X"}, {L"ALARM_OVER_TRAVEL", L"超程"}, {L"ALARM_000", L"急停报警"}};
  struct Case {
    const wchar_t* core;
    bool english;
    const wchar_t* shown;
  } cases[] = {
      {L"ALARM 501: OVER TRAVEL -X", false, L"报警 501 超程 -X"},
      {L"ALARM 504: OVER TRAVEL +Z", false, L"报警 504 OVER TRAVEL +Z"},
      {L"ALARM 501: OVER TRAVEL -X (O0100 LINE 3)", true, L"ALARM 501 超程 -X  O0100 LINE 3"},
      // the core's notice without a number (an axis left beyond its limit) reads in the language too
      {L"OVER TRAVEL", false, L"超程"},
      {L"OVER LOAD", false, L"OVER LOAD"},
      {L"", false, L""},
      // the emergency stop: number 0, its table text without a number
      {L"ALARM 000: EMERGENCY STOP", false, L"急停报警"},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> asked;
    auto lookup = [&](const std::wstring& key) {
      asked.push_back(key);
      auto it = table.find(key);
      return it == table.end() ? std::wstring() : it->second;
    };
    EXPECT_EQ(AlarmLineFor(c.core, lookup, c.english), c.shown);
    AlarmInfo a;
    const bool numbered = ParseCoreAlarm(c.core, a) && a.numbered;
    const bool notice = ParseCoreAlarm(c.core, a) && !numbered && !NoticeTextKey(a.text).empty();
    EXPECT_EQ(asked, numbered ? std::vector<std::wstring>{AlarmTextKey(a.number)}
                     : notice ? std::vector<std::wstring>{NoticeTextKey(a.text)}
                              : std::vector<std::wstring>{});
  }
  EXPECT_EQ(NoticeTextKey(L"OVER TRAVEL"), L"ALARM_OVER_TRAVEL");
  EXPECT_EQ(NoticeTextKey(L"over travel"), L"");
  EXPECT_EQ(NoticeTextKey(L""), L"");
}

// An instant run names the program after its file, of any length: a long name is shortened
// visibly and the line number always shows, in either language.
TEST(AlarmText, ALongProgramNameIsShortenedAndTheLineNumberAlwaysShows) {
  const std::wstring cap(32, L'A');
  const std::wstring kept = std::wstring(31, L'B') + L"…";
  struct Case {
    std::wstring program;
    int line;
    bool english;
    std::wstring shown;
  } cases[] = {
      {cap, 7, true, L"ALARM 010 IMPROPER G-CODE  " + cap + L" LINE 7"},
      {cap + L"C", 1234567, true, L"ALARM 010 IMPROPER G-CODE  " + std::wstring(31, L'A') + L"…" + L" LINE 1234567"},
      {std::wstring(500, L'B'), 12, true, L"ALARM 010 IMPROPER G-CODE  " + kept + L" LINE 12"},
      {std::wstring(500, L'B'), 12, false, L"报警 010 IMPROPER G-CODE  " + kept + L" 第12行"},
      {L"件" + std::wstring(60, L'x'), 3, false,
       L"报警 010 IMPROPER G-CODE  件" + std::wstring(30, L'x') + L"… 第3行"},
  };
  for (const Case& c : cases) {
    AlarmInfo a;
    const std::wstring core = L"ALARM 010: IMPROPER G-CODE (" + c.program + L" LINE " + std::to_wstring(c.line) + L")";
    ASSERT_TRUE(ParseCoreAlarm(core, a));
    ASSERT_EQ(a.program, c.program);
    EXPECT_EQ(AlarmLine(a, L"", c.english), c.shown) << c.program.size();
  }
}
