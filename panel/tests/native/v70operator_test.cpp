// The V70 panel's override texts.
#include <gtest/gtest.h>

#include "V70Operator.h"

TEST(V70Operator, OverrideTextsOfAccumulatedStepsAreWholeTens) {
  // The panel steps the core's rate by tenths: ten down from 100 %, then fifteen up to 150 %.
  double rate = 1.0;
  for (int i = 1; i <= 10; ++i) {
    rate -= 0.1;
    EXPECT_EQ(v70ops::FeedOverrideText(rate), L"进给倍率:" + std::to_wstring(100 - 10 * i) + L"%") << i;
  }
  for (int i = 1; i <= 15; ++i) {
    rate += 0.1;
    EXPECT_EQ(v70ops::OverridePercent(rate), 10 * i) << i;
  }
  EXPECT_EQ(v70ops::FeedOverrideText(rate), L"进给倍率:150%");
  // Truncation would show these as one less.
  EXPECT_EQ(v70ops::OverridePercent(1.0 - 0.1 - 0.1), 80);
  EXPECT_EQ(v70ops::OverridePercent(0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1), 90);
  EXPECT_EQ(v70ops::OverridePercent(1.0 + 0.1 - 0.1 - 0.1 + 0.1 + 0.1), 110);
}
