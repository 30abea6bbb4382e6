/*
 * Translates a panel key code into an action through one constant table. ActionOf looks the code
 * up and copies the row's kind and value into a fresh keydispatch::Action. No state is kept, so
 * equal codes give equal actions and calls can come in any order.
 */
#include "V70KeyCodes.h"

namespace v70keys {
namespace {

using keydispatch::Kind;

// The meaning of value depends on kind: a key number for kKey, a direction for kHold, a state for
// kSpindle. Kinds that need no argument carry 0.
struct Row {
  int code;
  Kind kind;
  int value;
};

// Rows need no sorting, since the lookup compares codes one by one, but a code must stay unique
// because the first match wins. Different codes may share a value: 15 and 20 both give 2017, 44
// and 46 give 2049, 48 and 52 give 3002.
const Row kTable[] = {
    {0, Kind::kKey, 2008},   {1, Kind::kKey, 2009},   {2, Kind::kKey, 2010},   {3, Kind::kKey, 2013},
    {5, Kind::kKey, 2015},   {6, Kind::kKey, 2014},   {8, Kind::kKey, 2016},   {12, Kind::kKey, 2023},
    {13, Kind::kKey, 2024},  {14, Kind::kKey, 2025},  {9, Kind::kKey, 2011},   {11, Kind::kKey, 2012},
    {15, Kind::kKey, 2017},  {20, Kind::kKey, 2017},  {17, Kind::kKey, 2022},  {18, Kind::kKey, 2018},
    {19, Kind::kKey, 2019},  {21, Kind::kKey, 2021},  {22, Kind::kKey, 2027},  {23, Kind::kKey, 2038},
    {24, Kind::kKey, 2034},  {25, Kind::kKey, 2035},  {26, Kind::kKey, 2036},  {27, Kind::kKey, 2031},
    {28, Kind::kKey, 2032},  {29, Kind::kKey, 2033},  {30, Kind::kKey, 2028},  {31, Kind::kKey, 2029},
    {32, Kind::kKey, 2030},  {33, Kind::kKey, 2037},  {34, Kind::kKey, 2039},  {35, Kind::kKey, 2040},
    {36, Kind::kKey, 2041},  {37, Kind::kKey, 2042},  {39, Kind::kKey, 2047},  {41, Kind::kKey, 2052},
    {42, Kind::kKey, 2053},  {43, Kind::kKey, 2054},  {44, Kind::kKey, 2049},  {46, Kind::kKey, 2049},
    {45, Kind::kKey, 2051},  {47, Kind::kKey, 3003},  {48, Kind::kKey, 3002},  {52, Kind::kKey, 3002},
    {49, Kind::kKey, 3005},  {50, Kind::kKey, 3004},  {51, Kind::kKey, 3000},  {63, Kind::kKey, 3049},
    {64, Kind::kKey, 3032},  {65, Kind::kKey, 3031},  {66, Kind::kKey, 3033},  {67, Kind::kKey, 3035},
    {69, Kind::kKey, 3034},  {70, Kind::kKey, 3036},  {71, Kind::kKey, 3039},  {72, Kind::kKey, 3038},
    {76, Kind::kKey, 3040},  {75, Kind::kReset, 0},   {77, Kind::kKey, 3020},  {79, Kind::kKey, 3041},
    {80, Kind::kKey, 3042},  {82, Kind::kToolChange, 0}, {83, Kind::kKey, 3026},
    {84, Kind::kHold, keydispatch::kXPlus},  {85, Kind::kHold, keydispatch::kXMinus},
    {86, Kind::kHold, keydispatch::kYPlus},  {87, Kind::kHold, keydispatch::kYMinus},
    {88, Kind::kHold, keydispatch::kZPlus},  {89, Kind::kHold, keydispatch::kZMinus},
    {90, Kind::kHold, keydispatch::kJogPlus}, {91, Kind::kHold, keydispatch::kJogMinus},
    {92, Kind::kSpindle, 1}, {93, Kind::kSpindle, 0}, {94, Kind::kSpindle, 2},  {99, Kind::kKey, 3050},
    {100, Kind::kKey, 3051}, {101, Kind::kCycleStart, 0}, {102, Kind::kFeedHold, 0},
    {118, Kind::kKey, 3018}, {119, Kind::kKey, 3016}, {120, Kind::kKey, 3017}, {121, Kind::kKey, 3012},
    {122, Kind::kKey, 3010}, {123, Kind::kKey, 3011},
};

}  // namespace

// A code without a row, such as 4 or 7, returns the action as default-constructed.
keydispatch::Action ActionOf(int code) {
  keydispatch::Action a;
  for (const Row& r : kTable) {
    if (r.code != code) continue;
    a.kind = r.kind;
    a.value = r.value;
    // Just kKey rows fill key; for the others value holds a direction or state that must not be
    // taken for a key number. Code 0 gives key 2008, while code 92 gives key 0 and value 1.
    a.key = r.kind == Kind::kKey ? r.value : 0;
    break;
  }
  return a;
}

}  // namespace v70keys
