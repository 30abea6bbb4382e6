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
  const std::map<std::wstring, std::wstring> table = {{L"ALARM_501", L"超程 -X"}, {L"ALARM_000", L"急停报警"}};
  struct Case {
    const wchar_t* core;
    bool english;
    const wchar_t* shown;
  } cases[] = {
      {L"ALARM 501: OVER TRAVEL -X", false, L"报警 501 超程 -X"},
      {L"ALARM 504: OVER TRAVEL +Z", false, L"报警 504 OVER TRAVEL +Z"},
      {L"ALARM 501: OVER TRAVEL -X (O0100 LINE 3)", true, L"ALARM 501 超程 -X  O0100 LINE 3"},
      {L"OVER TRAVEL", false, L"OVER TRAVEL"},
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
    EXPECT_EQ(asked, numbered ? std::vector<std::wstring>{AlarmTextKey(a.number)} : std::vector<std::wstring>{});
  }
}
