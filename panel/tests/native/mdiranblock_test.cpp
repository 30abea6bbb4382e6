#include "MdiRanBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// RESET empties the MDI page only of the block a cycle start took, as it still stands.
TEST(MdiRanBlock, ResetTakesOffOnlyTheBlockThatWentToARun) {
  struct Step {
    char what;  // 's' started, 'e' ended, 'r' RESET
    const wchar_t* text;
    bool emptied;  // for 'r'
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"typed, never started", {{'r', L"G00X1", false}}},
      {"started, then RESET", {{'s', L"G00X1", false}, {'r', L"G00X1", true}}},
      {"started, mended, then RESET", {{'s', L"G00X1X2", false}, {'r', L"G00X1", false}}},
      {"ran to its end, the next typed", {{'s', L"G00X1", false}, {'e', L"", false}, {'r', L"G00X1", false}}},
      {"a second RESET", {{'s', L"G00X1", false}, {'r', L"G00X1", true}, {'r', L"G00X1", false}}},
      {"an empty block", {{'s', L"", false}, {'r', L"", false}}},
      {"started again", {{'s', L"G00X1", false}, {'s', L"G00X2", false}, {'r', L"G00X1", false}}},
  };
  for (const Case& c : cases) {
    MdiRanBlock b;
    for (const Step& s : c.steps) {
      if (s.what == 's') {
        b.Started(s.text);
      } else if (s.what == 'e') {
        b.Ended();
      } else {
        EXPECT_EQ(b.TakeOnReset(s.text), s.emptied) << c.name;
      }
    }
  }
}
