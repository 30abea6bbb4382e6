// The prompt popup's line rules: how many lines a prompt takes, how high the popup is, and which
// line places the input field.
#include <gtest/gtest.h>

#include <string>

#include "PopupRules.h"

namespace {

TEST(PopupRules, LinesHeightAndLastLine) {
  struct Case {
    const wchar_t* prompt;
    int lines, shown;
    const wchar_t* last;
  } cases[] = {
      {L"程序名 O ", 1, 1, L"程序名 O "},
      {L"A\nBC", 2, 2, L"BC"},
      {L"A\nBC\n", 2, 2, L""},  // a final line break adds no line
      {L"", 0, 1, L""},          // an empty prompt still shows one line
      {L"\n", 1, 1, L""},
      {L"是否要删除程序 O0001 ?\r\n是:按[输入]键\r\n否:按[取消]键", 3, 3, L"否:按[取消]键"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopupPromptLines(c.prompt), c.lines) << testing::PrintToString(std::wstring(c.prompt));
    EXPECT_EQ(PopupShownLines(c.prompt), c.shown) << testing::PrintToString(std::wstring(c.prompt));
    EXPECT_EQ(PopupLastLine(c.prompt), c.last) << testing::PrintToString(std::wstring(c.prompt));
  }
}

}  // namespace
