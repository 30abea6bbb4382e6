// The hardware panel's key codes: which action each code runs, and when.
#include <gtest/gtest.h>

#include "KeyDispatch.h"

using namespace keydispatch;

// Several codes may run the same key: 15 and 20 both give 2017, 44 and 46 both give 2047. The
// meaning of value follows the kind, being a key id for kKey, a direction for kHold and a number
// for kSpindle.
TEST(KeyDispatch, CodeTable) {
  struct Case {
    int code;
    Kind kind;
    int value;
    bool multiTap;
  } cases[] = {
      {0, Kind::kKey, 2008, false},    {15, Kind::kKey, 2017, true},     {20, Kind::kKey, 2017, true},
      {23, Kind::kKey, 2038, false},   {32, Kind::kKey, 2030, false},    {34, Kind::kKey, 2039, true},
      {44, Kind::kKey, 2047, false},   {46, Kind::kKey, 2047, false},    {48, Kind::kKey, 3002, false},
      {52, Kind::kKey, 3002, false},   {63, Kind::kKey, 3049, false},    {64, Kind::kKey, 3032, false},
      {75, Kind::kReset, 0, false},    {82, Kind::kToolChange, 0, false}, {84, Kind::kHold, kXPlus, false},
      {89, Kind::kHold, kZMinus, false}, {91, Kind::kHold, kJogMinus, false}, {92, Kind::kSpindle, 1, false},
      {93, Kind::kSpindle, 0, false},  {94, Kind::kSpindle, 2, false},   {99, Kind::kKey, 3050, false},
      {101, Kind::kCycleStart, 0, false}, {102, Kind::kFeedHold, 0, false}, {124, Kind::kKey, 3018, false},
      {127, Kind::kHold, kSpindleJog, false}, {129, Kind::kKey, 3055, false},
  };
  for (const auto& c : cases) {
    // Adds the code to every failure below, since the three checks do not name it themselves.
    SCOPED_TRACE(c.code);
    Action a = ActionOf(c.code);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.value, c.value);
    EXPECT_EQ(a.multiTap, c.multiTap);
  }
  // These are gaps inside the table together with codes past its end and a negative one, so the
  // lookup must check its range before it indexes.
  for (int code : {4, 7, 10, 16, 38, 40, 53, 62, 67, 73, 74, 78, 80, 103, 117, 120, 123, 126, 128, 130, 255, -1})
    EXPECT_EQ(ActionOf(code).kind, Kind::kNone) << code;
}

// The key field is separate from value: code 84 holds kXPlus as its value but asks for key 3025.
// Code 4, which has no action, also gives 0, so a 0 here does not show that a code acts.
TEST(KeyDispatch, EachCodeNamesTheKeyThePanelMustHave) {
  const std::pair<int, int> cases[] = {
      {0, 2008},  {39, 2046}, {98, 3046},  {75, 3006},  {82, 3021}, {84, 3025}, {85, 3027}, {86, 3023},
      {87, 3029}, {88, 3022}, {89, 3030}, {92, 3009},  {93, 3008},  {94, 3007}, {127, 3015},
      // Jog of the current axis, cycle start and feed hold belong to every panel.
      {90, 0},    {91, 0},    {101, 0},    {102, 0},    {4, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ActionOf(c.first).key, c.second) << c.first;
}

// The second argument is the edge, 1 for press and 0 for release. If hold kinds ignored the
// release, a jog or spindle jog once started would get no stop from its key.
TEST(KeyDispatch, OneKeyActsOnceAndHoldKeysUseBothEdges) {
  EXPECT_TRUE(Acts(ActionOf(64), 1));
  EXPECT_FALSE(Acts(ActionOf(64), 0)) << "the release of a toggle or mode key does nothing";
  EXPECT_FALSE(Acts(ActionOf(0), 0)) << "nor the release of a letter";
  EXPECT_TRUE(Acts(ActionOf(84), 1));
  EXPECT_TRUE(Acts(ActionOf(84), 0)) << "a jog key stops on release";
  EXPECT_TRUE(Acts(ActionOf(127), 0));
}
