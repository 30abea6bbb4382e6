/*
 * Turns on-screen keys, hardware codes, PC keys and knob clicks into small results by searching
 * constant tables and switches, and works out multi-tap and spindle override steps. It keeps no
 * state between calls: the caller holds the tap index, the last tap time and the current rate, and
 * passes them in. ActionOf and PcKey often answer with the id of an on-screen key, so several
 * inputs end in the same key handling. For a knob, KnobAngle gives the angle of a click, and
 * KnobStopAt looks that angle up in the table KnobStops returns.
 */
#include "CaldexKeys.h"

#include <cmath>

#include "PcKeys.h"

namespace caldexkeys {

namespace {

// A zero second character marks a one-character key, which MultiTap counts as one entry. A letter
// may stand in two rows, as W does in 2018 and 2019; PcKey is not affected, since it only asks
// whether the character occurs and then types it itself.
const CharKey kCharKeys[] = {
    {2011, L'O', 0, false},  {2012, L'N', 0, false},    {2013, L'G', 0, false},    {2014, L'P', L'(', true},
    {2015, L'R', L'&', true},    {2016, L'X', L'U', true},  {2017, L'Y', L'V', true},  {2018, L'Z', L'W', true},
    {2019, L'W', 0, false},    {2020, L'F', L'E', true},  {2021, L'I', L'A', false}, {2022, L'J', L'B', false},
    {2023, L'K', L'C', false}, {2024, L'D', L'L', true},  {2025, L'H', L'[', true},  {2026, L'M', L'I', true},
    {2027, L'S', L'J', true},  {2028, L'T', L'K', true},  {2029, L'/', L'*', true},  {2030, L';', 0, false},
    {2031, L'7', L'%', true},  {2032, L'8', L'@', true},  {2033, L'9', L'#', true},  {2034, L'4', 0, false},
    {2035, L'5', 0, false},    {2036, L'6', 0, false},    {2037, L'1', L']', true},  {2038, L'2', L'<', true},
    {2039, L'3', L'>', true},  {2040, L'-', L'+', true},  {2041, L'0', 0, false},    {2042, kPoint, 0, false},
    {2050, L'Q', L')', true},  {2055, L' ', 0, false},
};

const ModeKey kModeKeys[] = {
    {3031, 0, false, 'A'}, {3032, 2, false, '@'}, {3033, 1, true, 'B'}, {3034, 5, true, 'E'},
    {3035, 4, false, 'C'}, {3036, 6, true, 'F'},  {3058, 7, true, 'D'},
};

Action Key(int id) { return {Kind::kKey, id}; }
Action Type(wchar_t c) { return {Kind::kType, static_cast<int>(c)}; }

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed.
const CharKey* CharKeyOf(int id) {
  for (const CharKey& k : kCharKeys)
    if (k.id == id) return &k;
  return nullptr;
}

const ModeKey* ModeKeyOf(int id) {
  for (const ModeKey& k : kModeKeys)
    if (k.id == id) return &k;
  return nullptr;
}

// tapIndex is the number of list entries already reached, 0 when no sequence runs. With both flags
// set, key 2016 types X (index 1), a quick second tap replaces it with U (index 2), and a third
// goes back to X (index 1).
TapStep MultiTap(int tapIndex, long lastTap, long now, const CharKey& key, bool canReplace, bool canRestart) {
  const int count = key.second ? 2 : 1;
  const wchar_t chars[2] = {key.first, key.second};
  TapStep s;
  // The comparison is strict, so a tap exactly kTapWindow after the last one starts a new
  // sequence. With index 0 the last time does not matter.
  if (tapIndex != 0 && now - lastTap < kTapWindow) {
    if (tapIndex < count) {
      s.index = tapIndex + 1;
      // The index has already advanced, so where nothing can be replaced the tap still counts and
      // the next one meets the end of the list.
      if (canReplace) s.what = Tap::kReplace, s.ch = chars[tapIndex];
      return s;
    }
    // The end of the list: it starts again where a replacement can go back to the first one.
    s.index = 0;
    // The commas keep all three assignments under the if. Without a restart the step does nothing
    // and leaves index 0, so the next tap types the first character afresh.
    if (canRestart) s.what = Tap::kReplace, s.ch = chars[0], s.index = 1;
    return s;
  }
  s.what = Tap::kType;
  s.ch = chars[0];
  s.index = 1;
  return s;
}

// Key answers go through the on-screen key, while Type answers carry one fixed character: code 11
// gives R, whereas code 3 presses 2016, which holds both X and U. Codes without a case, such as 4,
// 7 or 10, give the default action kNone.
Action ActionOf(int code) {
  switch (code) {
    case 0: return Key(2011);
    case 1: return Type(L'N');
    case 2: return Type(L'G');
    case 3: return Key(2016);
    case 5: return Key(2018);
    case 6: return Key(2017);
    case 8: return Type(L'W');
    case 9: return Key(2014);
    case 11: return Type(L'R');
    case 12: return Key(2026);
    case 13: return Key(2027);
    case 14: return Key(2028);
    case 15:
    case 20: return Key(2020);
    case 17: return Key(2025);
    case 18: return Key(2021);
    case 19: return Key(2022);
    case 21: return Key(2024);
    case 22: return Type(L';');
    case 23: return Type(L'0');
    case 24: return Key(2037);
    case 25: return Key(2038);
    case 26: return Key(2039);
    case 27: return Type(L'4');
    case 28: return Type(L'5');
    case 29: return Type(L'6');
    case 30: return Key(2031);
    case 31: return Key(2032);
    case 32: return Key(2033);
    case 33: return Key(2040);
    case 34: return Key(2042);
    case 35: return Key(2068);
    case 36: return Key(2069);
    case 37: return Key(2070);
    case 41: return {Kind::kShift, 0};
    case 42: return Key(2052);
    case 43: return Key(2053);
    case 44:
    case 46: return Key(4020);
    case 45: return Key(4021);
    case 47: return Key(2047);
    case 48:
    case 52: return Key(2046);
    case 49: return Key(2048);
    case 50: return Key(2049);
    case 51: return Key(2044);
    case 63: return Key(3049);
    case 64: return Key(3032);
    case 65: return Key(3031);
    case 66: return Key(3033);
    case 68: return Key(3058);
    case 69: return Key(3034);
    case 70: return Key(3036);
    case 71: return Key(3039);
    case 72: return Key(3038);
    case 75: return {Kind::kReset, 0};
    case 76: return Key(3040);
    case 77: return Key(3020);
    case 79: return {Kind::kLampReport, 8};
    case 81: return {Kind::kLampReport, 10};
    case 82: return {Kind::kToolChange, 0};
    case 83: return Key(3026);
    // Motion codes must be kHold, because Acts lets a release through for that kind alone; with
    // another kind the release that stops the motion would be dropped.
    case 84: return {Kind::kHold, kXPlus};
    case 85: return {Kind::kHold, kXMinus};
    case 86: return {Kind::kHold, kYPlus};
    case 87: return {Kind::kHold, kYMinus};
    case 88: return {Kind::kHold, kZPlus};
    case 89: return {Kind::kHold, kZMinus};
    case 90: return {Kind::kHold, kJogPlus};
    case 91: return {Kind::kHold, kJogMinus};
    case 92: return Key(3009);
    case 93: return {Kind::kSpindleStop, 0};
    case 94: return Key(3007);
    case 99: return Key(3050);
    case 100: return Key(3051);
    case 101: return Key(3053);
    case 102: return {Kind::kFeedHold, 0};
    case 118:
    case 124: return {Kind::kRapidOverride, 1};
    case 119:
    case 125: return {Kind::kRapidOverride, 0};
    case 121: return {Kind::kSpindleOverride, 1};
    case 122: return {Kind::kSpindleOverride, 0};
    case 127: return {Kind::kHold, kSpindleJog};
    case 129: return {Kind::kProgramReference, 0};
    default: return {};
  }
}

// Writes *next only when it returns true, and next may be null. A step that would overshoot is cut
// to the bound: 1.45 up gives 1.5, and 0.05 down gives 0.
bool SpindleStep(double rate, bool up, double* next) {
  // Rates come from sums of tenths: a bound reached by rounding counts as reached.
  constexpr double kTolerance = 1e-6, kMax = 1.5;
  // A rate of 1.4999999 is within the tolerance of 1.5 and is refused here; otherwise one more
  // press would count as a step without a visible change.
  if (up && rate >= kMax - kTolerance) return false;
  if (!up && rate <= kTolerance) return false;
  double n = rate + (up ? 0.1 : -0.1);
  if (n > kMax) n = kMax;
  if (n < 0 || n < kTolerance) n = 0;
  if (next) *next = n;
  return true;
}

// The answer is built in r and copied out at the end, so *a stays untouched when the key is not
// mapped.
bool PcKey(unsigned vk, bool shift, PcAction* a) {
  PcAction r;
  switch (vk) {
    case 0x08: r.key = 2052; break;  // Backspace
    case 0x0D: r.key = 2053; break;  // Enter
    case 0x21: r.key = 2044; break;  // Page Up
    case 0x22: r.key = 2045; break;  // Page Down
    // kEnd is 35, the same value as the # that key 2033 can type, so editChar is what tells the
    // two apart.
    case 0x23: r.ch = kEnd, r.editChar = true; break;
    case 0x24: r.ch = kHome, r.editChar = true; break;
    case 0x25: r.key = 2048; break;  // left
    case 0x26: r.key = 2047; break;  // up
    case 0x27: r.key = 2049; break;  // right
    case 0x28: r.key = 2046; break;  // down
    case 0x2D: r.key = 4020; break;  // Insert
    case 0x2E: r.key = 4021; break;  // Delete
    default: {
      const wchar_t c = pckeys::TypedChar(vk, shift);
      // The table holds the point as kPoint, not as a full stop, so the scan below would reject
      // this character.
      if (c == L'.') {
        r.key = 2042;  // the point key: one character, routed as the point
        break;
      }
      bool typable = false;
      // The test of c keeps a zero character from matching the zero second entry of the
      // one-character keys.
      for (const CharKey& k : kCharKeys) typable = typable || (c && (k.first == c || k.second == c));
      if (!typable) return false;
      r.ch = c;
    }
  }
  if (a) *a = r;
  return true;
}

namespace {

// Neighbouring stops lie 30 degrees apart, twice the half-width KnobStops gives, so the sectors
// touch without overlapping: 0.25 holds angles between 90 and 120.
const KnobStop kRapidStops[] = {{135, 0.1}, {105, 0.25}, {75, 0.5}, {45, 1.0}};
// Feed stop i: i x 10 %, clockwise from -120 degrees over the top to -60 degrees.
const KnobStop kFeedStops[] = {
    {-120, 0.0}, {-135, 0.1}, {-150, 0.2}, {-165, 0.3}, {180, 0.4}, {165, 0.5}, {150, 0.6},
    {135, 0.7},  {120, 0.8},  {105, 0.9},  {90, 1.0},   {75, 1.1},  {60, 1.2},  {45, 1.3},
    {30, 1.4},   {15, 1.5},   {0, 1.6},    {-15, 1.7},  {-30, 1.8}, {-45, 1.9}, {-60, 2.0}};
// The spindle rates the knob hands over are the single-precision values of the decimals.
const KnobStop kSpindleStops[] = {{-165, 0.5},
                                  {165, static_cast<double>(0.6f)},
                                  {135, static_cast<double>(0.7f)},
                                  {105, static_cast<double>(0.8f)},
                                  {75, static_cast<double>(0.9f)},
                                  {45, 1.0},
                                  {15, static_cast<double>(1.1f)},
                                  {-15, static_cast<double>(1.2f)}};

}  // namespace

// The counts are written by hand and must follow the table lengths, because KnobStopAt reads that
// many entries. Either output pointer may be null.
const KnobStop* KnobStops(Knob knob, int* count, double* halfWidth) {
  switch (knob) {
    case Knob::kRapid:
      if (count) *count = 4;
      if (halfWidth) *halfWidth = 15;
      return kRapidStops;
    case Knob::kFeed:
      if (count) *count = 21;
      if (halfWidth) *halfWidth = 7.5;
      return kFeedStops;
    default:
      if (count) *count = 8;
      if (halfWidth) *halfWidth = 15;
      return kSpindleStops;
  }
}

// Screen y grows downward, so y is subtracted from the centre to make angles run
// counter-clockwise. On a feed knob picture from (0, 0) to (100, 100) the pivot is (48, 55.5), and
// a click at (48, 20) gives 90 degrees, the stop for rate 1.0.
double KnobAngle(Knob knob, int x, int y, int left, int top, int right, int bottom) {
  const double dx = knob == Knob::kRapid ? 3 : 2;
  const double dy = knob == Knob::kRapid ? 9 : knob == Knob::kFeed ? 5.5 : 7.5;
  const double cx = (static_cast<double>(left) + right) / 2.0, cy = (static_cast<double>(top) + bottom) / 2.0;
  return std::atan2(cy - y + dy, x - cx + dx) * 180.0 / 3.14159265358979323846;
}

int KnobStopAt(Knob knob, double angle) {
  int count = 0;
  double half = 0;
  const KnobStop* stops = KnobStops(knob, &count, &half);
  for (int i = 0; i < count; ++i) {
    double d = std::fabs(angle - stops[i].angle);
    // For a feed click at -179 the stop at 180 is first 359 away, then 1, so it is found.
    if (d > 180) d = 360 - d;  // across the seam
    // An angle exactly between two sectors belongs to neither: 90 on the rapid knob is 15 from
    // both 105 and 75 and gives -1.
    if (d < half) return i;
  }
  return -1;
}

}  // namespace caldexkeys
