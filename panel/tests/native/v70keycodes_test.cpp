/*
 * Checks which action each V70 key code leads to, and that unused or out of range codes, negative
 * ones included, lead to none.
 */
#include "V70KeyCodes.h"

#include <gtest/gtest.h>

using keydispatch::Kind;
using v70keys::ActionOf;

// The meaning of value depends on the kind: a key number for kKey, the held control for kHold, 0
// where the kind says it all. Two codes may share one key, as 15 and 20 both give 2017, so a key
// number can't be turned back into its code.
TEST(V70KeyCodes, CodesToTheV70Keys) {
  struct Case {
    int code;
    Kind kind;
    int value;
  } cases[] = {
      {0, Kind::kKey, 2008},    {15, Kind::kKey, 2017},  {20, Kind::kKey, 2017},  {23, Kind::kKey, 2038},
      {32, Kind::kKey, 2030},   {39, Kind::kKey, 2047},  {41, Kind::kKey, 2052},  {42, Kind::kKey, 2053},
      {43, Kind::kKey, 2054},   {44, Kind::kKey, 2049},  {46, Kind::kKey, 2049},  {45, Kind::kKey, 2051},
      {48, Kind::kKey, 3002},   {52, Kind::kKey, 3002},  {67, Kind::kKey, 3035},  {80, Kind::kKey, 3042},
      {75, Kind::kReset, 0},    {82, Kind::kToolChange, 0}, {84, Kind::kHold, keydispatch::kXPlus},
      {91, Kind::kHold, keydispatch::kJogMinus}, {94, Kind::kSpindle, 2}, {101, Kind::kCycleStart, 0},
      {102, Kind::kFeedHold, 0}, {120, Kind::kKey, 3017}, {123, Kind::kKey, 3011},
      // Nothing: spare codes, the rate keys of other panels, anything above 123.
      {4, Kind::kNone, 0},      {95, Kind::kNone, 0},    {98, Kind::kNone, 0},    {124, Kind::kNone, 0},
      {127, Kind::kNone, 0},    {-1, Kind::kNone, 0},    {255, Kind::kNone, 0},
  };
  for (const Case& c : cases) {
    const keydispatch::Action a = ActionOf(c.code);
    EXPECT_EQ(a.kind, c.kind) << c.code;
    EXPECT_EQ(a.value, c.value) << c.code;
  }
}
