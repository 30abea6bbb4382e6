// The Caldex screens' display rules as plain tables: which coordinate kind each pane and view
// shows, the axis letters and captions, the rate and percent texts, and the rectangles of the
// position page's band and the monitor page's blocks. The pages only apply them.
#pragma once
#include <string>

namespace caldexdisplay {

// The coordinate kinds in the order the sub-panes rotate through them.
enum Kind : int { kRelative = 0, kAbsolute = 1, kToGo = 2, kMachine = 3 };

// Sub-pane view kind k shows kinds k, k+1, k+2 (around the cycle) in panes 0, 1, 2.
// -1 when the view kind is outside 0..3 (then no pane shows anything).
int KindInPane(int viewKind, int pane);
// The pane (0..2) showing the kind under that view kind; -1 when none does.
int PaneOfKind(int viewKind, int kind);

// The position page's large view: 0 machine, 1 relative, 2 absolute, 3 distance to go.
int NextPosView(int view);
// -1 for views outside 0..3.
int KindOfPosView(int view);

// The axis letter of row axis+1 in a table that shows the kind: a lathe shows U/W for relative
// coordinates and nothing for the second axis.
const wchar_t* AxisLetter(int kind, bool milling, int axis);

// One caption per kind for every Caldex pane (the machine coordinates are "机械坐标" everywhere).
// english: the language code is not empty.
std::wstring Caption(int kind, bool english, bool brackets = true);

// Percent of an override rate, rounded to the nearest whole percent so that 0.9 shows 90 on
// every build (a truncated x * 100 of a float may give 89).
int Percent(double rate);
std::wstring PercentText(double rate);
// The rapid override: "F0" at 0.1 (the F0 step), else its percent.
std::wstring RapidText(float rate);
// Programmed feed: whole units truncated toward zero; actual feed: two decimals.
std::wstring FeedText(float rate);
std::wstring ActualFeedText(float rate);
// A programmed feed per revolution: at least two and at most three decimals ("0.25", "0.10",
// "0.125"); whole units would show every such feed as 0.
std::wstring FeedPerRevText(float rate);
// The programmed feed is per revolution: the modal codes in force hold G99 (a lathe) or G95 (a
// mill, whose G99 is the return level), and the mode is not JOG (6) or REF (5), whose feed the
// core reports per minute.
bool FeedPerRevolution(const std::wstring& modalCodes, bool milling, int mode);
// The programmed feed's unit: "mm/r" per revolution, else "mm/min".
const wchar_t* FeedUnit(bool perRevolution);

// Rows of a block laid out as one table per item: the height shared by the items, 0 without any.
int RowHeight(int height, int items);

// The relative axis named by the input text (whole text, case-insensitive): X/U 0, Y/V 1,
// Z/W 2; -1 for anything else (nothing goes to the core then).
int RelativeAxisOf(const std::wstring& text);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The monitor page's blocks from the look: H row height (L5), W page width (L12), Hs page
// height (L2). All divisions truncate.
struct MonitorRects {
  Rect coords, feed, spindle, gcode, timer, partCount, tool, rates, program;
};
MonitorRects MonitorLayout(int H, int W, int Hs);

// The position page: the large coordinate table and the band of display blocks under it.
// L1 page width, L2 page height, L4 and L16 row heights, L7 gap, L9 sub-page width, w/h the
// size the panel lays the page out with, header: the page's header flag.
struct PosRects {
  int band = 0;  // reserved bottom band height
  Rect table, subPos, feed, spindle, timer, partCount, tool;
};
PosRects PosLayout(int L1, int L2, int L4, int L7, int L9, int L16, int w, int h, bool header);

// The three coordinate panes: mode 0 stacked, 1 side by side (other modes: none, false).
struct PaneRects {
  Rect pane[3];
};
bool SubPosPanes(int mode, int width, int height, int top, PaneRects* out);

}  // namespace caldexdisplay
