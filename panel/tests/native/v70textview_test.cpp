#include "V70TextView.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace v70text;

namespace {

std::vector<std::wstring> Words(const std::wstring& line) {
  std::wistringstream in(line);
  std::vector<std::wstring> out;
  for (std::wstring w; in >> w;) out.push_back(w);
  return out;
}

// Characters 10 wide, rows 20 high, a client of 100 x 100: five rows a page.
TextView View(const std::vector<std::wstring>* lines, int width = 100, int height = 100) {
  TextView v(Words);
  v.SetMetrics(10, 20, width, height);
  v.SetLines(lines);
  return v;
}

std::wstring Layout(const TextView& v) {
  std::wstring s;
  for (const DrawnItem& i : v.m_items)
    s += i.text + L"@" + std::to_wstring(i.x) + L"," + std::to_wstring(i.y) + (i.highlighted ? L"* " : L" ");
  return s;
}

std::vector<std::wstring> Numbered(int n) {
  std::vector<std::wstring> lines;
  for (int i = 0; i < n; ++i) lines.push_back(L"N" + std::to_wstring(i));
  return lines;
}

}  // namespace

TEST(V70TextView, WrapsAtItemBoundariesAndNeverTheFirstItem) {
  const std::vector<std::wstring> lines = {L"G01 X12.5 Z-30.25 F0.2", L"ABCDEFGHIJKLMN X1", L"M30"};
  TextView v = View(&lines);
  EXPECT_EQ(Layout(v), L"G01@0,0* X12.5@40,0 Z-30.25@0,20 F0.2@0,40 ABCDEFGHIJKLMN@0,60 X1@0,80 ");
  EXPECT_EQ(v.m_cursorRect, (Rect{0, 0, 30, 20}));
  EXPECT_EQ(v.m_cursorLineRect, (Rect{0, 0, 100, 60}));
  EXPECT_EQ(v.m_nRowsOfTopLine, 3);
  // Only lines that start inside the client are drawn.
  EXPECT_EQ(v.m_nDrawnLines, 2);
}

TEST(V70TextView, CursorMovesAndTheirEnds) {
  const std::vector<std::wstring> lines = {L"G00 X10 Z2", L"G01 Z-5", L"", L"M30"};
  TextView v = View(&lines);
  struct Step {
    bool (TextView::*move)();
    bool changed;
    int line, item;
  } steps[] = {
      {&TextView::MoveCursorLeft, false, 0, 0},   // item 0 of line 0: nothing
      {&TextView::MoveCursorRight, true, 0, 1},   {&TextView::MoveCursorRight, true, 0, 2},
      {&TextView::MoveCursorDown, true, 1, 1},    // onto a shorter line: its last item
      {&TextView::MoveCursorDown, true, 2, -1},   // a line without items: no item
      {&TextView::MoveCursorLeft, true, 1, 1},    // from a line without items: the line above
      {&TextView::MoveCursorRight, true, 2, 0},   {&TextView::MoveCursorRight, true, 3, 0},
      {&TextView::MoveCursorRight, false, 3, 0},  // last item of the last line: nothing
      {&TextView::MoveCursorDown, false, 3, 0},   {&TextView::MoveCursorUp, true, 2, -1},
  };
  for (const Step& s : steps) {
    EXPECT_EQ((v.*s.move)(), s.changed);
    EXPECT_EQ(v.m_nCursorLine, s.line);
    EXPECT_EQ(v.m_nCursorItem, s.item);
  }
  // On the line without items no cell is the cursor's.
  for (const DrawnItem& i : v.m_items) EXPECT_FALSE(i.highlighted) << testing::PrintToString(i.text);
}

TEST(V70TextView, PagesAndScrolling) {
  const std::vector<std::wstring> lines = Numbered(30);
  TextView v = View(&lines, 100, 200);  // ten rows a page
  for (int i = 0; i < 12; ++i) v.MoveCursorDown();
  EXPECT_EQ(v.m_nCursorLine, 12);
  EXPECT_LE(v.m_nTopLine, 12);
  EXPECT_GE(v.m_nTopLine + v.m_nDrawnLines - 1, 12);
  v.SetCursor(20, 0);
  EXPECT_EQ(v.m_nTopLine, 20);
  EXPECT_TRUE(v.PageUp());
  EXPECT_EQ(v.m_nTopLine, 9);
  EXPECT_EQ(v.m_nCursorLine, 9);
  v.SetCursor(1, 0);
  v.m_nTopLine = 1;
  v.DrawRows();
  EXPECT_TRUE(v.PageUp());
  EXPECT_EQ(v.m_nTopLine, 0);
  EXPECT_TRUE(v.PageDown());
  EXPECT_EQ(v.m_nTopLine, 9);
  EXPECT_TRUE(v.PageDown());
  EXPECT_TRUE(v.PageDown());
  EXPECT_EQ(v.m_nTopLine, 27);
  EXPECT_FALSE(v.PageDown());  // the last line is drawn already
}

TEST(V70TextView, LineHighlightModeIgnoresTheCursorKeysButFollowsSetCursor) {
  const std::vector<std::wstring> lines = {L"G00 X10", L"G01 Z-5", L"M30"};
  TextView v = View(&lines);
  v.m_bLineHighlight = true;
  v.DrawRows();
  for (bool (TextView::*move)() : {&TextView::MoveCursorDown, &TextView::MoveCursorUp, &TextView::MoveCursorLeft,
                                   &TextView::MoveCursorRight})
    EXPECT_FALSE((v.*move)());
  v.SetCursor(1, 0);
  EXPECT_EQ(v.m_highlightRect, (Rect{0, 20, 100, 40}));
  EXPECT_EQ(Layout(v), L"G00@0,0 X10@40,0 G01@0,20* Z-5@40,20* M30@0,40 ");
}

TEST(V70TextView, EmptyProgramNoProgramAndALineBeyondTheEnd) {
  const std::vector<std::wstring> none;
  TextView v = View(&none);
  EXPECT_TRUE(v.m_bFilled);
  EXPECT_TRUE(v.m_items.empty());
  EXPECT_FALSE(v.MoveCursorDown());
  v.Clear();
  EXPECT_FALSE(v.m_bFilled);
  v.SetCursor(3, 0);  // no program: nothing
  EXPECT_EQ(v.m_nCursorLine, 0);
  const std::vector<std::wstring> lines = {L"G00", L"M30"};
  v.SetLines(&lines);
  v.SetCursor(7, 0);
  EXPECT_EQ(v.m_nCursorLine, 1);
}

// A blank line in a program: the cursor on it still has a line to scroll by, and leaving it
// lands on an item of a line that has items.
TEST(V70TextView, ABlankLineKeepsTheCursorInViewAndOnAnItem) {
  const std::vector<std::wstring> lines = {L"N0", L"N1", L"N2", L"N3", L"", L"N5 X1", L"N6", L"N7"};
  TextView v = View(&lines);  // five rows a page
  for (int i = 0; i < 4; ++i) v.MoveCursorDown();
  EXPECT_EQ(v.m_nCursorLine, 4);
  EXPECT_EQ(v.m_nCursorItem, -1);
  EXPECT_EQ(v.m_cursorLineRect, (Rect{0, 80, 100, 100}));  // the blank last row of the page
  for (int line = 5; line <= 7; ++line) {
    ASSERT_TRUE(v.MoveCursorDown());
    EXPECT_EQ(v.m_nCursorLine, line);
    EXPECT_EQ(v.m_nCursorItem, 0) << line;
    EXPECT_LE(v.m_nTopLine, line);
    EXPECT_GE(v.m_nTopLine + v.m_nDrawnLines - 1, line) << "the cursor line is off the page";
    int lit = 0;
    for (const DrawnItem& i : v.m_items) lit += i.highlighted;
    EXPECT_EQ(lit, 1) << line;
  }
  // Up onto the blank line and off it again, upward.
  v.SetCursor(5, 0);
  ASSERT_TRUE(v.MoveCursorUp());
  EXPECT_EQ(v.m_nCursorItem, -1);
  ASSERT_TRUE(v.MoveCursorUp());
  EXPECT_EQ(v.m_nCursorLine, 3);
  EXPECT_EQ(v.m_nCursorItem, 0);
  EXPECT_NE(Layout(v).find(L"N3@0,"), std::wstring::npos);
  EXPECT_NE(Layout(v).find(L"*"), std::wstring::npos);
}

// Metrics far beyond any font or window: widths and rows saturate instead of wrapping around.
TEST(V70TextView, HugeMetricsSaturate) {
  const std::vector<std::wstring> lines = {L"AB CD", L"EF"};
  TextView v(Words);
  const int big = 1 << 30, most = 2147483647;
  v.SetMetrics(big, big, most, most);
  EXPECT_EQ(v.m_nRowsPerPage, 2);
  EXPECT_EQ(v.m_nPageHeight, most);
  v.SetLines(&lines);
  EXPECT_EQ(Layout(v), L"AB@0,0* CD@0,1073741824 ");
  EXPECT_EQ(v.m_cursorRect, (Rect{0, 0, most, big}));
  EXPECT_EQ(v.m_cursorLineRect, (Rect{0, 0, most, most}));
  EXPECT_TRUE(v.MoveCursorRight());
  EXPECT_EQ(v.m_cursorRect, (Rect{0, big, most, most}));
  EXPECT_TRUE(v.MoveCursorDown());
  EXPECT_EQ(v.m_nCursorLine, 1);
}
