// The Caldex key tables: characters with SHIFT and multi-tap, mode keys, hardware codes and the
// spindle override steps.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "CaldexKeys.h"

using namespace caldexkeys;

TEST(CaldexKeys, CharacterKeysTypeWhatTheirCaptionsShow) {
  struct Case {
    int id;
    wchar_t first, second;
    bool shift;
  } cases[] = {{2011, L'O', 0, false}, {2015, L'R', L'&', true},  {2017, L'Y', L'V', true},
               {2021, L'I', L'A', false}, {2042, kPoint, 0, false}, {2050, L'Q', L')', true},
               {2055, L' ', 0, false}};
  for (const Case& c : cases) {
    const CharKey* k = CharKeyOf(c.id);
    ASSERT_NE(k, nullptr) << c.id;
    EXPECT_EQ(k->first, c.first) << c.id;
    EXPECT_EQ(k->second, c.second) << c.id;
    EXPECT_EQ(k->shift, c.shift) << c.id;
  }
  for (int id : {2043, 2051, 2053, 3031, 0}) EXPECT_EQ(CharKeyOf(id), nullptr) << id;
}

TEST(CaldexKeys, MultiTapStepsThroughTheCharacters) {
  const CharKey& x = *CharKeyOf(2016);  // X, U
  struct Step {
    int index;
    long last, now;
    bool replace, restart;
    Tap what;
    wchar_t ch;
    int next;
  } steps[] = {
      {0, 0, 5000, true, true, Tap::kType, L'X', 1},          // first press
      {1, 5000, 5400, true, true, Tap::kReplace, L'U', 2},    // second within the window
      {2, 5400, 5800, true, true, Tap::kReplace, L'X', 1},    // third: the list again
      {2, 5400, 5800, true, false, Tap::kNothing, 0, 0},      // offset page: no restart
      {1, 5000, 5400, false, false, Tap::kNothing, 0, 2},     // position page: nothing replaced
      {1, 5000, 6000, true, true, Tap::kType, L'X', 1},       // the window has passed
      {1, 5000, 5999, true, true, Tap::kReplace, L'U', 2},
  };
  for (const Step& s : steps) {
    const TapStep t = MultiTap(s.index, s.last, s.now, x, s.replace, s.restart);
    EXPECT_EQ(t.what, s.what) << s.index << " " << s.now;
    if (s.what != Tap::kNothing) {
      EXPECT_EQ(t.ch, s.ch);
    }
    EXPECT_EQ(t.index, s.next) << s.index << " " << s.now;
  }
}

TEST(CaldexKeys, ModeKeys) {
  const ModeKey* mdi = ModeKeyOf(3033);
  ASSERT_NE(mdi, nullptr);
  EXPECT_EQ(mdi->mode, 1);
  EXPECT_TRUE(mdi->needsClosedPopup);
  EXPECT_EQ(mdi->lamp, 'B');
  EXPECT_EQ(ModeKeyOf(3031)->lamp, 'A');
  EXPECT_FALSE(ModeKeyOf(3035)->needsClosedPopup);
  EXPECT_EQ(ModeKeyOf(3039), nullptr);
}

TEST(CaldexKeys, HardwareCodes) {
  struct Case {
    int code;
    Kind kind;
    int value;
  } cases[] = {{0, Kind::kKey, 2011},      {1, Kind::kType, L'N'},      {6, Kind::kKey, 2017},
               {20, Kind::kKey, 2020},     {34, Kind::kKey, 2042},      {41, Kind::kShift, 0},
               {75, Kind::kReset, 0},      {79, Kind::kLampReport, 8},  {84, Kind::kHold, kXPlus},
               {91, Kind::kHold, kJogMinus}, {93, Kind::kSpindleStop, 0}, {102, Kind::kFeedHold, 0},
               {124, Kind::kRapidOverride, 1}, {125, Kind::kRapidOverride, 0}, {122, Kind::kSpindleOverride, 0},
               {127, Kind::kHold, kSpindleJog}, {129, Kind::kProgramReference, 0}};
  for (const Case& c : cases) {
    const Action a = ActionOf(c.code);
    EXPECT_EQ(a.kind, c.kind) << c.code;
    EXPECT_EQ(a.value, c.value) << c.code;
  }
  int none = 0;
  for (int code = 0; code < 200; ++code) none += ActionOf(code).kind == Kind::kNone;
  // 4, 7, 10, 16, 38-40, 53-62, 67, 73, 74, 78, 80, 95-98, 103-117, 120, 123, 126, 128, and 130 on.
  EXPECT_EQ(none, 4 + 3 + 10 + 1 + 2 + 2 + 4 + 15 + 4 + 70);
  // Toggles act on the press only; holds on both.
  EXPECT_TRUE(Acts(ActionOf(71), 1));
  EXPECT_FALSE(Acts(ActionOf(71), 0));
  EXPECT_TRUE(Acts(ActionOf(84), 0));
}

TEST(CaldexKeys, SpindleOverrideStopsAtItsBounds) {
  struct Case {
    double rate;
    bool up;
    bool ok;
    double next;
  } cases[] = {{1.0, true, true, 1.1},   {1.4, true, true, 1.5},        {1.5, true, false, 0},
               {1.4999999, true, false, 0}, {1.45, true, true, 1.5},   {0.1, false, true, 0.0},
               {0.0, false, false, 0},   {1e-9, false, false, 0},      {0.05, false, true, 0.0},
               {0.30000000000000004, false, true, 0.2}};
  for (const Case& c : cases) {
    double next = -7;
    EXPECT_EQ(SpindleStep(c.rate, c.up, &next), c.ok) << c.rate << " " << c.up;
    if (c.ok) {
      EXPECT_NEAR(next, c.next, 1e-9) << c.rate;
      EXPECT_GE(next, 0.0);
    }
  }
  // Twenty steps down from 1.5 end at exactly 0, never below.
  double r = 1.5, n = 0;
  int steps = 0;
  while (SpindleStep(r, false, &n)) r = n, ++steps;
  EXPECT_EQ(steps, 15);
  EXPECT_EQ(r, 0.0);
}

TEST(CaldexKeys, KnobStopsBySector) {
  struct Case {
    Knob knob;
    double angle;
    int stop;
  } cases[] = {{Knob::kFeed, 90, 10},      {Knob::kFeed, 97.4, 10},   {Knob::kFeed, 97.5, -1},
               {Knob::kFeed, 175, 4},      {Knob::kFeed, -175, 4},    {Knob::kFeed, -90, -1},
               {Knob::kSpindle, 170, 1},   {Knob::kSpindle, -170, 0}, {Knob::kSpindle, 180, -1},
               {Knob::kRapid, 30, -1},     {Knob::kRapid, 150, -1},   {Knob::kRapid, 140, 0},
               {Knob::kRapid, 46, 3}};
  for (const Case& c : cases) EXPECT_EQ(KnobStopAt(c.knob, c.angle), c.stop) << int(c.knob) << " " << c.angle;
  // The pivot: the rapid knob's lies 3 left of and 9 below the centre of its picture.
  EXPECT_NEAR(KnobAngle(Knob::kRapid, 47, 41, 0, 0, 100, 100), 90.0, 1e-9);
  EXPECT_NEAR(KnobAngle(Knob::kFeed, 98, 55, 0, 0, 100, 100), std::atan2(0.5, 50) * 180 / 3.141592653589793, 1e-9);
  int n = 0;
  double half = 0;
  const KnobStop* s = KnobStops(Knob::kSpindle, &n, &half);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(s[1].rate, static_cast<double>(0.6f));
  EXPECT_EQ(s[5].rate, 1.0);
}

// A PC key types the character on its cap, with SHIFT for the upper legend, whenever one of the
// panel's keys can type it; the '.' key is the point key; minus and plus are characters, never a
// step of the two-legend key that carries them.
TEST(CaldexKeys, PcKeyboard) {
  struct Case {
    unsigned vk;
    bool shift;
    bool mapped;
    int key;
    wchar_t ch;
  } cases[] = {{'A', false, true, 0, L'A'},   {'A', true, true, 0, L'A'},     {'7', false, true, 0, L'7'},
               {'7', true, true, 0, L'&'},    {'3', true, true, 0, L'#'},     {0x63, false, true, 0, L'3'},
               {0x6E, false, true, 2042, 0},  {0xBE, false, true, 2042, 0},   {0xBA, false, true, 0, L';'},
               {0xBD, false, true, 0, L'-'},  {0x6D, false, true, 0, L'-'},   {0xBB, true, true, 0, L'+'},
               {0x6B, false, true, 0, L'+'},  {0x20, false, true, 0, L' '},   {0xDB, false, true, 0, L'['},
               {0x0D, false, true, 2053, 0},  {0x28, false, true, 2046, 0},   {0x2E, false, true, 4021, 0},
               {0x23, false, true, 0, kEnd},  {0x70, false, false, 0, 0},     {0xBB, false, false, 0, 0},
               {0xBC, false, false, 0, 0},    {0xBF, true, false, 0, 0}};
  for (const Case& c : cases) {
    PcAction a;
    EXPECT_EQ(PcKey(c.vk, c.shift, &a), c.mapped) << c.vk << " " << c.shift;
    if (!c.mapped) continue;
    EXPECT_EQ(a.key, c.key) << c.vk << " " << c.shift;
    EXPECT_EQ(a.ch, c.ch) << c.vk << " " << c.shift;
  }
}

// The hardware panel's key table of the Caldex panel names every code that acts, and only those.
TEST(CaldexKeys, ShippedKeyTableNamesTheActingCodes) {
  std::ifstream in(std::string(LATHE_SOURCE_DIR) + "/data/prog/com/keyboard_Caldex_0_0.ini");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.rfind("Name", 0) != 0) continue;
    const int code = std::stoi(line.substr(4));
    const std::string label = line.substr(line.rfind(',') + 1);
    EXPECT_EQ(label == "-", ActionOf(code).kind == Kind::kNone) << line;
    ++rows;
  }
  EXPECT_EQ(rows, kCodeCount);
}

// A knob picture at the far ends of the coordinate range: the angle depends only on where the
// click lies relative to the picture.
TEST(CaldexKeys, KnobAngleAtTheEndsOfTheCoordinateRange) {
  for (Knob k : {Knob::kRapid, Knob::kFeed, Knob::kSpindle})
    for (int d : {2147483647 - 100, -2147483647 - 1, -100})
      for (int x : {0, 20, 100}) {
        const double expected = KnobAngle(k, x, 100 - x, 0, 0, 100, 100);
        EXPECT_NEAR(KnobAngle(k, x + d, 100 - x + d, d, d, 100 + d, 100 + d), expected, 1e-9) << d << " " << x;
      }
}
