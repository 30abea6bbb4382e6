/*
 * Looks up what a panel key code does: a constant table gives the kind of action and its value,
 * and two helpers add the on-screen key the code stands for and whether it takes part in
 * multi-tap. The lookup copies these into a fresh Action, so callers share no state with the
 * table. A code that is out of range or has no row comes back as the default Action, with kind
 * kNone and key 0.
 */
#include "KeyDispatch.h"

namespace keydispatch {
namespace {

// The meaning of value depends on kind: a key id for kKey, a Hold constant for kHold, the spindle
// argument for kSpindle, and 0 for the kinds that take no argument.
struct Row {
  int code;
  Kind kind;
  int value;
};

// Codes may be skipped, and several codes may share a key: 15 and 20 both give 2017. ActionOf
// stops at the first row that matches, so a second row for the same code would have no effect.
const Row kTable[] = {
    {0, Kind::kKey, 2008},    {1, Kind::kKey, 2009},    {2, Kind::kKey, 2010},    {3, Kind::kKey, 2013},
    {5, Kind::kKey, 2015},    {6, Kind::kKey, 2014},    {8, Kind::kKey, 2016},    {9, Kind::kKey, 2011},
    {11, Kind::kKey, 2012},   {12, Kind::kKey, 2023},   {13, Kind::kKey, 2024},   {14, Kind::kKey, 2025},
    {15, Kind::kKey, 2017},   {17, Kind::kKey, 2022},   {18, Kind::kKey, 2018},   {19, Kind::kKey, 2019},
    {20, Kind::kKey, 2017},   {21, Kind::kKey, 2021},   {22, Kind::kKey, 2027},   {23, Kind::kKey, 2038},
    {24, Kind::kKey, 2034},   {25, Kind::kKey, 2035},   {26, Kind::kKey, 2036},   {27, Kind::kKey, 2031},
    {28, Kind::kKey, 2032},   {29, Kind::kKey, 2033},   {30, Kind::kKey, 2028},   {31, Kind::kKey, 2029},
    {32, Kind::kKey, 2030},   {33, Kind::kKey, 2037},   {34, Kind::kKey, 2039},   {35, Kind::kKey, 2040},
    {36, Kind::kKey, 2041},   {37, Kind::kKey, 2042},   {39, Kind::kKey, 2046},   {41, Kind::kKey, 2049},
    {42, Kind::kKey, 2050},   {43, Kind::kKey, 2051},   {44, Kind::kKey, 2047},   {45, Kind::kKey, 2048},
    {46, Kind::kKey, 2047},   {47, Kind::kKey, 3003},   {48, Kind::kKey, 3002},   {49, Kind::kKey, 3004},
    {50, Kind::kKey, 3005},   {51, Kind::kKey, 3000},   {52, Kind::kKey, 3002},   {63, Kind::kKey, 3049},
    {64, Kind::kKey, 3032},   {65, Kind::kKey, 3031},   {66, Kind::kKey, 3033},   {68, Kind::kKey, 3058},
    {69, Kind::kKey, 3034},   {70, Kind::kKey, 3036},   {71, Kind::kKey, 3039},   {72, Kind::kKey, 3038},
    {75, Kind::kReset, 0},    {76, Kind::kKey, 3040},   {77, Kind::kKey, 3020},   {79, Kind::kKey, 3041},
    {81, Kind::kKey, 3042},   {82, Kind::kToolChange, 0}, {83, Kind::kKey, 3026},
    {84, Kind::kHold, kXPlus}, {85, Kind::kHold, kXMinus}, {86, Kind::kHold, kYPlus}, {87, Kind::kHold, kYMinus},
    {88, Kind::kHold, kZPlus}, {89, Kind::kHold, kZMinus}, {90, Kind::kHold, kJogPlus}, {91, Kind::kHold, kJogMinus},
    {92, Kind::kSpindle, 1},  {93, Kind::kSpindle, 0},  {94, Kind::kSpindle, 2},  {95, Kind::kKey, 3043},
    {96, Kind::kKey, 3044},   {97, Kind::kKey, 3045},   {98, Kind::kKey, 3046},   {99, Kind::kKey, 3050},
    {100, Kind::kKey, 3051},  {101, Kind::kCycleStart, 0}, {102, Kind::kFeedHold, 0},
    {118, Kind::kKey, 3018},  {119, Kind::kKey, 3016},  {121, Kind::kKey, 3012},  {122, Kind::kKey, 3010},
    {124, Kind::kKey, 3018},  {125, Kind::kKey, 3016},  {127, Kind::kHold, kSpindleJog}, {129, Kind::kKey, 3055},
};

// The on-screen key each code that is not a key press of its own stands for.
int KeyOf(int code, const Row& r) {
  // A kKey row already carries its on-screen key as the value. The switch serves the other kinds,
  // so code 92 gives key 3009 although its value is 1.
  if (r.kind == Kind::kKey) return r.value;
  switch (code) {
    case 75: return 3006;   // RESET
    case 82: return 3021;   // tool change
    case 84: return 3025;   // +X
    case 85: return 3027;   // -X
    case 86: return 3023;   // +Y
    case 87: return 3029;   // -Y
    case 88: return 3022;   // +Z
    case 89: return 3030;   // -Z
    case 92: return 3009;   // spindle clockwise
    case 93: return 3008;   // spindle stop
    case 94: return 3007;   // spindle counter-clockwise
    case 127: return 3015;  // spindle jog
    default: return 0;      // jog of the current axis, cycle start, feed hold: every panel has them
  }
}

bool MultiTap(int code) { return code == 9 || (code >= 11 && code <= 15) || (code >= 18 && code <= 21) || code == 33 || code == 34; }

}  // namespace

Action ActionOf(int code) {
  Action a;
  if (code < 0 || code >= kCodeCount) return a;
  for (const Row& r : kTable) {
    if (r.code != code) continue;
    a.kind = r.kind;
    a.value = r.value;
    a.multiTap = MultiTap(code);
    a.key = KeyOf(code, r);
    break;
  }
  return a;
}

}  // namespace keydispatch
