/*
 * Works out what a coordinate screen shows and where: which kind of coordinate stands in which
 * pane, the texts for rates and feeds, and the rectangles of the screen's parts. The functions
 * depend only on their arguments and keep nothing between calls. Rectangles are given as left,
 * top, width and height, and out-of-range selectors answer -1, an empty text or false.
 */
#include "CaldexDisplay.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cwctype>

#include "numtext.h"

namespace caldexdisplay {

// Panes show consecutive kinds, wrapping after 3: view 2 shows 2, 3 and 0, so kind 1 has no pane
// there.
int KindInPane(int viewKind, int pane) {
  if (viewKind < 0 || viewKind > 3 || pane < 0 || pane > 2) return -1;
  return (viewKind + pane) % 4;
}

int PaneOfKind(int viewKind, int kind) {
  // The test for a negative kind matters: KindInPane answers -1 for a bad view, which would
  // otherwise match a kind of -1.
  for (int p = 0; p < 3; ++p)
    if (KindInPane(viewKind, p) == kind && kind >= 0) return p;
  return -1;
}

// Steps 0, 1, 2, 3 and back to 0; an invalid view also restarts at 0.
int NextPosView(int view) { return view >= 0 && view < 3 ? view + 1 : 0; }

int KindOfPosView(int view) {
  static const int kinds[] = {kMachine, kRelative, kAbsolute, kToGo};
  return view >= 0 && view <= 3 ? kinds[view] : -1;
}

// A lathe has no middle axis, so axis 1 answers an empty text, not null. Only a lathe changes its
// letters for relative coordinates.
const wchar_t* AxisLetter(int kind, bool milling, int axis) {
  static const wchar_t* const mill[] = {L"X", L"Y", L"Z"};
  static const wchar_t* const lathe[] = {L"X", L"", L"Z"};
  static const wchar_t* const latheRel[] = {L"U", L"", L"W"};
  if (axis < 0 || axis > 2) return L"";
  if (milling) return mill[axis];
  return kind == kRelative ? latheRel[axis] : lathe[axis];
}

std::wstring Caption(int kind, bool english, bool brackets) {
  static const wchar_t* const zh[] = {L"相对坐标", L"绝对坐标", L"剩余距离", L"机械坐标"};
  static const wchar_t* const en[] = {L"Relative", L"Absolute", L"Dis. To Go", L"Machine"};
  if (kind < 0 || kind > 3) return std::wstring();
  const std::wstring s = english ? en[kind] : zh[kind];
  return brackets ? L"[" + s + L"]" : s;
}

// Halves round up: 0.125 gives 13. Infinite and NaN rates give 0, and huge ones are clamped
// because converting them to int would be undefined.
int Percent(double rate) {
  if (!std::isfinite(rate)) return 0;
  // Rounded in double: x87 and SSE builds agree, and a float 0.9 (0.89999998) gives 90.
  const double p = std::floor(rate * 100.0 + 0.5);
  if (p >= 2147483647.0) return INT_MAX;
  if (p <= -2147483648.0) return INT_MIN;
  return static_cast<int>(p);
}

std::wstring PercentText(double rate) { return std::to_wstring(Percent(rate)); }

std::wstring RapidText(float rate) {
  // A float 0.1 is compared with a tolerance, not for equality; this step reads "F0" instead of
  // "10".
  if (std::fabs(rate - 0.1f) < 0.0001f) return L"F0";
  return PercentText(rate);
}

std::wstring FeedText(float rate) {
  if (!std::isfinite(rate)) return L"0";
  // Any float's whole part as digits, no integer type to overflow; + 0.0 drops the sign of -0.
  return numtext::Fixed(std::trunc(static_cast<double>(rate)) + 0.0, 0);
}

std::wstring FeedPerRevText(float rate) {
  const double v = std::isfinite(rate) && rate > 0 ? static_cast<double>(rate) : 0.0;
  std::wstring w = numtext::Fixed(v, 3);
  // Drops one trailing zero of three decimals: "0.250" becomes "0.25" and "1.000" becomes "1.00",
  // while "0.125" stays.
  if (w.size() >= 5 && w.back() == L'0' && w[w.size() - 4] == L'.') w.pop_back();
  return w;
}

// Modes 5 and 6 answer false whatever the codes say. Otherwise the code must stand as a whole word
// between spaces or text ends, so "G990" does not count as G99 and the search goes on behind it.
bool FeedPerRevolution(const std::wstring& modalCodes, bool milling, int mode) {
  if (mode == 5 || mode == 6) return false;
  const std::wstring word = milling ? L"G95" : L"G99";
  for (size_t at = modalCodes.find(word); at != std::wstring::npos; at = modalCodes.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || modalCodes[at - 1] == L' ') && (end == modalCodes.size() || modalCodes[end] == L' ')) return true;
  }
  return false;
}

const wchar_t* FeedUnit(bool perRevolution) { return perRevolution ? L"mm/r" : L"mm/min"; }

std::wstring ActualFeedText(float rate) {
  wchar_t buf[64];
  // Even the largest float needs only 39 digits before the point, so 64 characters are enough.
  std::swprintf(buf, 64, L"%0.2lf", std::isfinite(rate) ? static_cast<double>(rate) : 0.0);
  return buf;
}

int RowHeight(int height, int items) { return items > 0 ? height / items : 0; }

int RelativeAxisOf(const std::wstring& text) {
  if (text.size() != 1) return -1;
  switch (std::towupper(text[0])) {
    case L'X': case L'U': return 0;
    case L'Y': case L'V': return 1;
    case L'Z': case L'W': return 2;
    default: return -1;
  }
}

// With H 20, W 400 and Hs 300 the top row is 100 high: coordinates take x 0 to 220, G codes 220 to
// 300, timer and rates 300 to 400. The second row is 150 - 100 = 50 high, so half of Hs must
// exceed 5 * H. The program starts at 151 and ends at 300.
MonitorRects MonitorLayout(int H, int W, int Hs) {
  MonitorRects r;
  const int a = 5 * H;
  const int half = static_cast<int>(W * 0.5);
  const int halfH = static_cast<int>(Hs * 0.5);
  const int rowH = halfH - a;
  const int q = static_cast<int>(half * 0.5);
  const int e = q / 5;
  const int x2 = half + e;
  const int A = static_cast<int>(x2 * 0.5);
  r.coords = {0, 0, x2, a};
  r.feed = {0, a, A, rowH};
  r.spindle = {A, a, A, rowH};
  r.gcode = {x2, 0, q - e, a};
  r.timer = {x2 + q - e, 0, q, 2 * H};
  r.partCount = {x2, a, q - e, rowH};
  r.tool = {x2 + q - e, a, q, rowH};
  r.rates = {q + half, 2 * H, q, 3 * H};
  r.program = {0, a + rowH + 1, W, halfH - 1};
  return r;
}

// The lower rows are measured up from L2. With L1 220, L2 194 and L4 and L16 both 16, the band is
// 64: feed and spindle start at 130 and end at 178, where the last row begins. A header moves
// subPos down and shortens the table, but leaves these rows in place.
PosRects PosLayout(int L1, int L2, int L4, int L7, int L9, int L16, int w, int h, bool header) {
  PosRects r;
  const int t = header ? L16 : 0;
  r.band = L4 + 3 * L16;
  r.table = {20, 8, w - L9 - L7 - 40, h - r.band - t - 16};
  r.subPos = {L1 + L7, t, L9, L2};
  const int u = static_cast<int>(L1 * 0.5);
  const int a = static_cast<int>(u * 0.5);
  const int y = L2 - r.band;
  r.feed = {0, y, u, 3 * L16};
  r.spindle = {u, y, u, 3 * L16};
  r.timer = {0, L2 - L4, u, L4};
  r.partCount = {u, L2 - L4, a, L4};
  r.tool = {u + a, L2 - L4, a, L4};
  return r;
}

// Mode 0 stacks the panes, mode 1 sets them side by side; any other mode leaves the output
// untouched. The factor just under a third, cut to whole pixels, keeps stacked panes inside the
// height: 300 pixels give three of 99.
bool SubPosPanes(int mode, int width, int height, int top, PaneRects* out) {
  if (!out) return false;
  if (mode == 0) {
    const int g = static_cast<int>((height - top) * 0.33333);
    for (int i = 0; i < 3; ++i) out->pane[i] = {2, top + i * g, width - 5, g};
    return true;
  }
  if (mode == 1) {
    const int g = static_cast<int>(width * 0.33333) - 5;
    out->pane[0] = {2, top, g, height - top};
    out->pane[1] = {g + 7, top, g, height - top};
    out->pane[2] = {2 * g + 7, top, g, height - top};
    return true;
  }
  return false;
}

}  // namespace caldexdisplay
