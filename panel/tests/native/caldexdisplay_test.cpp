// The Caldex display rules: panes and views, letters and captions, rate texts, block rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>

#include "CaldexDisplay.h"

using namespace caldexdisplay;

// The four kinds form a ring: relative, absolute, to go, machine. View v starts at place v of the
// ring and shows three in a row, so view 2 gives to go, machine, relative, and one kind is always
// left out.
TEST(CaldexDisplay, ViewKindsRotateTheKindsThroughThePanes) {
  const int table[4][3] = {{kRelative, kAbsolute, kToGo},
                           {kAbsolute, kToGo, kMachine},
                           {kToGo, kMachine, kRelative},
                           {kMachine, kRelative, kAbsolute}};
  for (int v = 0; v < 4; ++v)
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(KindInPane(v, p), table[v][p]) << v << "," << p;
      // PaneOfKind is the inverse of KindInPane within a view, so the two must change together.
      EXPECT_EQ(PaneOfKind(v, table[v][p]), p) << v << "," << p;
    }
  // The kind left out of each view has no pane: view 1 shows no relative coordinates.
  EXPECT_EQ(PaneOfKind(0, kMachine), -1);
  EXPECT_EQ(PaneOfKind(1, kRelative), -1);
  EXPECT_EQ(PaneOfKind(2, kAbsolute), -1);
  EXPECT_EQ(PaneOfKind(3, kToGo), -1);
  // A view outside 0 to 3 has no pane for any kind; it is not wrapped into the valid range.
  for (int v : {-1, 4, 99})
    for (int k = 0; k < 4; ++k) EXPECT_EQ(PaneOfKind(v, k), -1) << v;
  EXPECT_EQ(PaneOfKind(0, -1), -1);
  EXPECT_EQ(PaneOfKind(0, 4), -1);
}

// The single position view steps through machine, relative, absolute, to go. This order differs
// from the pane order, where view 0 starts with relative, so the two view numbers are not
// interchangeable.
TEST(CaldexDisplay, PositionViewsCycleWithTheirLettersAndCaptions) {
  struct Case {
    int view, next, kind;
    const wchar_t *lathe0, *lathe1, *lathe2, *zh, *en;
  } cases[] = {{0, 1, kMachine, L"X", L"", L"Z", L"[机械坐标]", L"[Machine]"},
               {1, 2, kRelative, L"U", L"", L"W", L"[相对坐标]", L"[Relative]"},
               {2, 3, kAbsolute, L"X", L"", L"Z", L"[绝对坐标]", L"[Absolute]"},
               {3, 0, kToGo, L"X", L"", L"Z", L"[剩余距离]", L"[Dis. To Go]"}};
  for (const Case& c : cases) {
    EXPECT_EQ(NextPosView(c.view), c.next);
    // Stops here on a mismatch, because the letters and captions below are looked up by this kind.
    ASSERT_EQ(KindOfPosView(c.view), c.kind);
    EXPECT_STREQ(AxisLetter(c.kind, false, 0), c.lathe0);
    // A lathe has no letter for axis 1, and its relative coordinates read U and W instead of X and
    // Z. A mill keeps X, Y and Z for every kind.
    EXPECT_STREQ(AxisLetter(c.kind, false, 1), c.lathe1);
    EXPECT_STREQ(AxisLetter(c.kind, false, 2), c.lathe2);
    EXPECT_STREQ(AxisLetter(c.kind, true, 0), L"X");
    EXPECT_STREQ(AxisLetter(c.kind, true, 1), L"Y");
    EXPECT_STREQ(AxisLetter(c.kind, true, 2), L"Z");
    EXPECT_EQ(Caption(c.kind, false), c.zh);
    EXPECT_EQ(Caption(c.kind, true), c.en);
  }
  // Four presses come back to the machine view; out-of-range views restart there.
  int v = 0;
  for (int i = 0; i < 4; ++i) v = NextPosView(v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(NextPosView(7), 0);
  EXPECT_EQ(KindOfPosView(4), -1);
  // The third argument set to false drops the square brackets from the caption.
  EXPECT_EQ(Caption(kMachine, false, false), L"机械坐标");
  EXPECT_EQ(Caption(-1, true), L"");
  // An axis past the third gives an empty string, so callers can draw the result without a null
  // check.
  EXPECT_STREQ(AxisLetter(kRelative, true, 3), L"");
}

// Rounding matters because many rates have no exact float: 0.29f is slightly below 0.29, and times
// 100 in double it is about 28.999999, which truncation would show as 28.
TEST(CaldexDisplay, PercentsRoundToTheNearestWholePercent) {
  struct Case {
    float rate;
    const wchar_t* text;
  } cases[] = {{0.0f, L"0"},   {0.9f, L"90"},  {1.0f, L"100"}, {1.5f, L"150"},
               {0.29f, L"29"}, {0.57f, L"57"}, {0.58f, L"58"}, {1.1f, L"110"},
               {0.1f, L"10"},  {0.004f, L"0"}, {0.006f, L"1"}};
  for (const Case& c : cases) EXPECT_EQ(PercentText(c.rate), c.text) << c.rate;
  // Every knob step 0..150 % in tenths (as the knobs and keys set them) shows its own percent.
  for (int i = 0; i <= 15; ++i) EXPECT_EQ(Percent(static_cast<float>(i * 0.1)), i * 10) << i;
  // Fifteen float subtractions of 0.1f need not land exactly on 0, but the small remainder still
  // has to round to 0 %.
  float drift = 1.5f;
  for (int i = 0; i < 15; ++i) drift -= 0.1f;  // a rate stepped down in floats
  EXPECT_EQ(Percent(drift), 0);
  // Converting NaN to an integer is undefined in C++, so it has to be caught before the
  // conversion.
  EXPECT_EQ(Percent(std::nan("")), 0);
}

TEST(CaldexDisplay, RapidAndFeedTexts) {
  EXPECT_EQ(RapidText(0.1f), L"F0");
  // The lowest rapid step is matched with a tolerance, so 0.10005 still reads F0 and not 10.
  EXPECT_EQ(RapidText(0.10005f), L"F0");
  EXPECT_EQ(RapidText(0.25f), L"25");
  EXPECT_EQ(RapidText(0.5f), L"50");
  EXPECT_EQ(RapidText(1.0f), L"100");
  // The feed is cut toward zero, so 120.9 gives 120 and -3.7 gives -3. The actual feed below is
  // rounded to two decimals instead.
  EXPECT_EQ(FeedText(120.9f), L"120");
  EXPECT_EQ(FeedText(0.0f), L"0");
  EXPECT_EQ(FeedText(-3.7f), L"-3");
  EXPECT_EQ(ActualFeedText(120.456f), L"120.46");
  EXPECT_EQ(ActualFeedText(0.0f), L"0.00");
}

// A feed per revolution shows its decimals and its own unit (whole units would show 0 mm/min);
// the mode and the machine decide which modal code makes it one.
TEST(CaldexDisplay, FeedPerRevolutionShowsItsDecimalsAndUnit) {
  const struct {
    float rate;
    const wchar_t* text;
  } texts[] = {{0.25f, L"0.25"}, {0.1f, L"0.10"}, {0.125f, L"0.125"}, {2.0f, L"2.00"},
               {0.0f, L"0.00"},  {-0.3f, L"0.00"}, {HUGE_VALF, L"0.00"}};
  // Two decimals are the minimum and a third appears only when needed: 0.1 gives 0.10, 0.125 stays
  // 0.125. Negative and infinite rates fall back to 0.00.
  for (const auto& t : texts) EXPECT_EQ(FeedPerRevText(t.rate), t.text) << t.rate;
  // On the lathe G99 selects feed per revolution and G98 feed per minute. On the mill G95 and G94
  // do this, so the same G99 must be read by machine type.
  const wchar_t lathe[] = L"G01 G18 G21 G40 G54 G97 G99 F0.25 M03";
  const wchar_t mill[] = L"G01 G17 G90 G21 G40 G49 G54 G95 G99 F0.1";
  const struct {
    const wchar_t* modal;
    bool milling;
    int mode;
    bool perRev;
  } cases[] = {
      {lathe, false, 2, true},   // AUTO
      {lathe, false, 1, true},   // MDI
      {lathe, false, 6, false},  // JOG: the jog feed per minute
      {lathe, false, 5, false},  // REF
      {L"G01 G18 G21 G40 G54 G97 G98 F300", false, 2, false},
      {mill, true, 2, true},
      {L"G01 G17 G90 G21 G40 G49 G54 G94 G99 F300", true, 2, false},  // the mill's G99: return level
      {L"G01 G99", true, 2, false},
      {L"G01 G990 G199", false, 2, false},
      {L"G99", false, 2, true},
      {L"", false, 2, false},
  };
  // Codes match as whole words, so G990 and G199 do not count as G99, while a lone G99 does. With
  // the same lathe codes, modes 1 and 2 give true and modes 5 and 6 give false.
  for (const auto& c : cases) EXPECT_EQ(FeedPerRevolution(c.modal, c.milling, c.mode), c.perRev) << c.mode;
  // The wrap into std::wstring makes the check compare characters rather than addresses.
  EXPECT_EQ(std::wstring(FeedUnit(true)), L"mm/r");
  EXPECT_EQ(std::wstring(FeedUnit(false)), L"mm/min");
}

TEST(CaldexDisplay, RowHeightWithoutItemsIsZero) {
  EXPECT_EQ(RowHeight(40, 3), 13);  // the last pixel row stays empty
  EXPECT_EQ(RowHeight(40, 1), 40);
  // No items must give 0 rather than a division by zero.
  EXPECT_EQ(RowHeight(40, 0), 0);
  EXPECT_EQ(RowHeight(0, 0), 0);
}

// Accepts exactly one letter in either case, with U, V and W naming the same axes as X, Y and Z.
// Nothing is trimmed, so "X " is refused with -1.
TEST(CaldexDisplay, RelativeAxisLetters) {
  struct Case {
    const wchar_t* text;
    int axis;
  } cases[] = {{L"X", 0}, {L"u", 0}, {L"Y", 1}, {L"v", 1}, {L"Z", 2}, {L"w", 2},
               {L"", -1}, {L"XZ", -1}, {L"A", -1}, {L"1", -1}, {L"X ", -1}};
  for (const Case& c : cases) EXPECT_EQ(RelativeAxisOf(c.text), c.axis) << std::string(c.text, c.text + wcslen(c.text));
}

TEST(CaldexDisplay, MonitorBlocksTileTheUpperHalf) {
  // The Caldex 5 look: H 16, W 462, Hs 240.
  const MonitorRects r = MonitorLayout(16, 462, 240);
  // Columns fit 55, 20 and 25 % of the width, each cut down: 254 + 92 + 115 = 461 of 462 pixels.
  // The coordinates are five times H high, 5 * 16 = 80.
  EXPECT_EQ(r.coords, (Rect{0, 0, 254, 80}));
  EXPECT_EQ(r.feed, (Rect{0, 80, 127, 40}));
  // Feed and spindle halve the 254 pixels above them and fill the rest of the upper half, 120 - 80
  // = 40.
  EXPECT_EQ(r.spindle, (Rect{127, 80, 127, 40}));
  EXPECT_EQ(r.gcode, (Rect{254, 0, 92, 80}));
  EXPECT_EQ(r.timer, (Rect{346, 0, 115, 32}));
  EXPECT_EQ(r.partCount, (Rect{254, 80, 92, 40}));
  EXPECT_EQ(r.tool, (Rect{346, 80, 115, 40}));
  EXPECT_EQ(r.rates, (Rect{346, 32, 115, 48}));
  // The program starts one pixel below the half, at 120 + 1, and is one pixel shorter than it,
  // 119.
  EXPECT_EQ(r.program, (Rect{0, 121, 462, 119}));
  // Another look moves every block by the same formulas (all truncating).
  const MonitorRects s = MonitorLayout(15, 501, 301);
  EXPECT_EQ(s.coords, (Rect{0, 0, 275, 75}));
  EXPECT_EQ(s.feed, (Rect{0, 75, 137, 75}));
  EXPECT_EQ(s.gcode, (Rect{275, 0, 100, 75}));
  EXPECT_EQ(s.tool, (Rect{375, 75, 125, 75}));
  EXPECT_EQ(s.rates, (Rect{375, 30, 125, 45}));
  // An odd height is halved downwards: 301 / 2 = 150 gives a start of 151 and a height of 149.
  EXPECT_EQ(s.program, (Rect{0, 151, 501, 149}));
}

TEST(CaldexDisplay, PositionPageBandAndPanes) {
  const PosRects r = PosLayout(300, 240, 20, 4, 150, 16, 462, 240, false);
  // The bottom band is a 48 pixel row over a 20 pixel row, so it starts at 240 - 68 = 172. The
  // table ends 8 pixels above it, at 8 + 156 = 164.
  EXPECT_EQ(r.band, 68);
  EXPECT_EQ(r.table, (Rect{20, 8, 268, 156}));
  EXPECT_EQ(r.subPos, (Rect{304, 0, 150, 240}));
  EXPECT_EQ(r.feed, (Rect{0, 172, 150, 48}));
  EXPECT_EQ(r.spindle, (Rect{150, 172, 150, 48}));
  EXPECT_EQ(r.timer, (Rect{0, 220, 150, 20}));
  EXPECT_EQ(r.partCount, (Rect{150, 220, 75, 20}));
  EXPECT_EQ(r.tool, (Rect{225, 220, 75, 20}));
  // The last flag takes 16 pixels off the table height, 156 to 140.
  EXPECT_EQ(PosLayout(300, 240, 20, 4, 150, 16, 462, 240, true).table.h, 140);

  PaneRects p;
  // Arrangement 1 puts the panes side by side and 0 stacks them. The assertion guards the reads
  // below, since p holds nothing usable after a failure.
  ASSERT_TRUE(SubPosPanes(1, 300, 100, 2, &p));
  EXPECT_EQ(p.pane[0], (Rect{2, 2, 94, 98}));
  EXPECT_EQ(p.pane[1], (Rect{101, 2, 94, 98}));
  EXPECT_EQ(p.pane[2], (Rect{195, 2, 94, 98}));
  ASSERT_TRUE(SubPosPanes(0, 150, 242, 2, &p));
  EXPECT_EQ(p.pane[0], (Rect{2, 2, 145, 79}));
  EXPECT_EQ(p.pane[1], (Rect{2, 81, 145, 79}));
  EXPECT_EQ(p.pane[2], (Rect{2, 160, 145, 79}));
  // An unknown arrangement or a null output is reported by false.
  EXPECT_FALSE(SubPosPanes(2, 150, 242, 2, &p));
  EXPECT_FALSE(SubPosPanes(0, 150, 242, 2, nullptr));
}

// Rates far beyond any knob or program: the percent clamps to the int range, the feed shows its
// whole value; neither converts out of range.
TEST(CaldexDisplay, HugeRatesShowWithoutOverflow) {
  // Finite values clamp to the int limits, while infinity gives 0 like NaN, so the finite test has
  // to come before the clamp.
  EXPECT_EQ(Percent(1e30), 2147483647);
  EXPECT_EQ(Percent(-1e30), -2147483647 - 1);
  // This lands right on the upper limit: 21474836.47 * 100 = 2147483647.
  EXPECT_EQ(Percent(21474836.47), 2147483647);
  EXPECT_EQ(PercentText(3.4e38), L"2147483647");
  EXPECT_EQ(Percent(HUGE_VAL), 0);
  struct Case {
    float rate;
    const wchar_t* text;
  } cases[] = {{std::ldexp(1.0f, 70), L"1180591620717411303424"},
               {-std::ldexp(1.0f, 70), L"-1180591620717411303424"},
               {3.40282347e38f, L"340282346638528859811704183484516925440"},
               {-0.5f, L"0"},
               {HUGE_VALF, L"0"}};
  // These values exceed even 64-bit integers, 2^70 among them, so the text cannot go through an
  // integer type. A cut -0.5 must read 0, without a minus sign.
  for (const Case& c : cases) EXPECT_EQ(FeedText(c.rate), c.text) << c.rate;
}
