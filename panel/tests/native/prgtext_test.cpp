// Program editor model: classification, loading, editing by key codes, selection and search,
// caret, band and view arithmetic, scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrgText.h"

namespace {

// Turns characters outside ASCII into '?', which lets expectations compare and print plain
// strings.
std::string Narrow(const PrgString& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}
// Copies char by char without decoding, so texts passed in have to be ASCII.
PrgString Wide(const std::string& s) { return PrgString(s.begin(), s.end()); }

// A model with a fixed geometry: cw 10 px, h 20 px, C characters per row, V visible rows.
class TestModel : public PrgEditModel {
 public:
  // The client is one character wider than C because the model keeps one width out of the row: 210
  // px gives 20 characters. A row is the font height of 17 plus 3 px, so V * 20 shows V rows.
  TestModel(int C = 20, int V = 10) {
    SetClient({0, 0, (C + 1) * 10, V * 20});
    SetFontMetrics(10, 17);
    ApplyMetrics();
  }
  // Counters fed by the overrides below. The invalidates count includes the immediate redraws,
  // which redrawsNow counts separately.
  int invalidates = 0, redrawsNow = 0, scrollChanges = 0;
  // Line index and cycle code of each cycle notification, in the order received.
  std::vector<std::pair<int, int>> cycles;
  void Load(const std::string& text) { SetText(Wide(text)); }
  std::string Text() const { return Narrow(GetText()); }
  std::string Line(std::size_t i) const { return Narrow(m_vecLines[i].strText); }
  int Rows(std::size_t i) const { return m_vecLines[i].nRows; }
  int Kind(std::size_t i) const { return m_vecLines[i].nKind; }
  // Checks the invariants after each key, so a failure points at the key that broke them and not
  // at the end of the sequence.
  void Keys(const std::vector<int>& codes) {
    for (int c : codes) {
      InputKey(c);
      Check();
    }
  }
  // Types printable text through the key codes a panel sends.
  void Type(const std::string& s) {
    for (char ch : s) {
      int code = ch;
      // These characters can't be sent as their own codes: 46 is Delete, 59 splits the line and 40
      // is the down arrow. Other characters go through as they are, so a text with '%' (37) would
      // act as the left arrow.
      if (ch == '.') code = 190;
      else if (ch == ';') code = 186;
      else if (ch == ',') code = 188;
      else if (ch == '(') code = 5000;
      InputKey(code);
      Check();
    }
  }
  // Uses EXPECT, so a broken invariant is reported with the caret position and the test goes on.
  void Check() {
    std::string why;
    EXPECT_TRUE(CheckInvariants(&why)) << why << " (line " << m_nCurLine << ", col " << m_nCaretCol << ")";
  }

 protected:
  void OnInvalidate(bool now) override {
    ++invalidates;
    if (now) ++redrawsNow;
  }
  void OnScrollChanged() override { ++scrollChanges; }
  void OnCycle(int line, int code) override { cycles.emplace_back(line, code); }
};

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

}  // namespace

// Kind 0 is plain, 1 a cycle word, 2 WORKPIECE and 3 LAB. The word may stand anywhere in the line,
// case matters, and a cycle word wins over WORKPIECE, as "WORKPIECE SLOT" shows. A kind 1 line can
// still have code 0.
TEST(PrgClassify, KindsAndCycleCodes) {
  const struct {
    const char* text;
    int kind;
    int code;
  } cases[] = {
      {"G01 X10", 0, 0},          {"CYCLE81(1,2)", 1, 2},       {"N10 CYCLE800", 1, 13},
      {"CYCLE86", 1, 7},          {"POCKET3(", 1, 11},          {"POCKET4", 1, 12},
      {"SLOT1", 1, 8},            {"SLOT2", 1, 9},              {"LONGHOLE", 1, 10},
      {"WORKPIECE(,,)", 2, 0},    {"WORKPIECE SLOT", 1, 0},     {"LAB1:", 3, 0},
      {"cycle81", 0, 0},          {"CYCLE61 CYCLE81", 1, 1},    {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrgClassify(Wide(c.text)), c.kind) << c.text;
    EXPECT_EQ(PrgCycleCode(Wide(c.text)), c.code) << c.text;
  }
}

// Several codes can give one character: '.' comes from 190, 110 and 5001. A result of 0 means the
// code types nothing; 40 is the down arrow, which is why '(' has its own code 5000.
TEST(PrgClassify, KeyCharacters) {
  const struct {
    int code;
    char ch;
  } cases[] = {{48, '0'},  {57, '9'},  {65, 'A'},  {90, 'Z'},  {96, '0'},  {105, '9'},  {186, ';'}, {187, '='},
               {188, ','}, {189, '-'}, {190, '.'}, {191, '/'}, {109, '-'}, {110, '.'},  {111, '/'}, {5000, '('},
               {5001, '.'}, {32, ' '}, {41, ')'},  {42, '*'},  {43, '+'},  {45, '-'},   {47, '/'},  {58, ':'},
               {60, '<'},  {61, '='},  {62, '>'},  {91, '['},  {93, ']'},  {40, 0},     {13, 0},    {97 + 26, 0},
               {5002, 0},  {64, 0}};
  for (const auto& c : cases) EXPECT_EQ(PrgKeyChar(c.code), static_cast<PrgChar>(c.ch)) << c.code;
}

TEST(PrgText, LoadingSplitsClassifiesAndWraps) {
  TestModel m;
  m.Load("A\nLAB1\nB\nLAB2\nC");
  ASSERT_EQ(m.m_vecLines.size(), 5u);
  // The plain line B takes kind 3 because it lies between two LAB lines; the lines outside the
  // block stay plain.
  const int kinds[] = {0, 3, 3, 3, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.Kind(i), kinds[i]) << i;

  m.Load("G01\r\nX5\r\n");
  // The carriage returns are dropped, and the final line feed leaves an empty third line that
  // GetText turns back into a trailing line feed.
  ASSERT_EQ(m.m_vecLines.size(), 3u);
  EXPECT_EQ(m.Line(0), "G01");
  EXPECT_EQ(m.Line(2), "");
  EXPECT_EQ(m.Text(), "G01\nX5\n");

  m.Load("");
  // A load without text leaves no line at all, unlike Clear, which leaves one empty line.
  EXPECT_EQ(m.m_vecLines.size(), 0u);
  EXPECT_EQ(m.m_nTextHeight, 0);

  m.Load("LAB\nB");  // the last line takes no LAB-block rule
  EXPECT_EQ(m.Kind(1), 0);

  m.Load(Repeat('X', 200) + "\n\nY");
  EXPECT_EQ(m.m_vecLines[0].nRows, 10);
  EXPECT_EQ(m.m_vecLines[1].nRows, 1);
  // 200 characters at 20 per row take 10 rows, the blank line and the Y one each: 12 rows of 20
  // px. The scroll maximum is the index of the last row, 11.
  EXPECT_EQ(m.m_nTextHeight, 12 * 20);
  EXPECT_EQ(m.m_nScrollMax, 11);
  EXPECT_EQ(m.m_nScrollPage, 10);
  m.Check();
}

TEST(PrgText, SetLinesEndsWithAnEmptyLineAndClearLeavesOne) {
  TestModel m;
  m.SetLines({u"G00 X0", u"M30"});
  // Two lines are passed in and a third, empty one is added, so the text ends with a line feed.
  ASSERT_EQ(m.m_vecLines.size(), 3u);
  EXPECT_EQ(m.Text(), "G00 X0\nM30\n");
  m.Clear();
  ASSERT_EQ(m.m_vecLines.size(), 1u);
  EXPECT_EQ(m.m_nTextHeight, 20);
  EXPECT_EQ(m.m_nScrollMax, 0);
  EXPECT_EQ(m.m_nScrollPage, 1);
  m.Check();
}

// Editing sequences: start text, caret, keys (typed text or codes), expected text and caret.
TEST(PrgText, EditingSequences) {
  const int BS = 8, DEL = 46, ENT = 13, SEMI = 59, LEFT = 37, RIGHT = 39, UP = 38, DOWN = 40;
  // The typed text is entered before the key codes. In the last case this matters: CYCLE81 is
  // still a plain line while it is being typed, so the backspace that follows may shorten it.
  const struct {
    const char* name;
    std::string start;
    int line, col;
    std::string typed;
    std::vector<int> keys;
    std::string expect;
    int expLine, expCol;
  } cases[] = {
      {"type into nothing", "", 0, 0, "G01X5.", {}, "G01X5.", 0, 6},
      {"insert mid line", "G1X5", 0, 2, "0", {}, "G10X5", 0, 3},
      {"paren key", "X", 0, 1, "(", {}, "X(", 0, 2},
      {"enter splits", "ABCD", 0, 2, "", {ENT}, "AB\nCD", 1, 0},
      {"semicolon key splits", "ABCD", 0, 2, "", {SEMI}, "AB\nCD", 1, 0},
      {"186 inserts a semicolon", "AB", 0, 2, ";", {}, "AB;", 0, 3},
      {"backspace mid", "ABC", 0, 2, "", {BS}, "AC", 0, 1},
      {"backspace joins", "AB\nCD", 1, 0, "", {BS}, "ABCD", 0, 2},
      {"backspace at the start", "AB\nCD", 0, 0, "", {BS}, "AB\nCD", 0, 0},
      {"backspace removes empty line", "AB\n\nCD", 1, 0, "", {BS}, "AB\nCD", 0, 2},
      {"delete mid", "ABC", 0, 1, "", {DEL}, "AC", 0, 1},
      {"delete at end joins", "AB\nCD", 0, 2, "", {DEL}, "ABCD", 0, 2},
      {"delete at text end", "AB", 0, 2, "", {DEL}, "AB", 0, 2},
      {"left wraps to previous end", "AB\nCD", 1, 0, "", {LEFT}, "AB\nCD", 0, 2},
      {"right wraps to next start", "AB\nCD", 0, 2, "", {RIGHT}, "AB\nCD", 1, 0},
      {"up keeps column", "ABCDE\nXYZ", 1, 2, "", {UP}, "ABCDE\nXYZ", 0, 2},
      {"down caps column", "ABCDE\nXY", 0, 4, "", {DOWN}, "ABCDE\nXY", 1, 2},
      {"home and end", "ABCDE", 0, 2, "", {36, 35}, "ABCDE", 0, 5},
      {"unknown codes do nothing", "AB", 0, 1, "", {300, 12, 5002}, "AB", 0, 1},
      // protected lines stay as they are
      {"no typing on a cycle line", "CYCLE81(1)", 0, 3, "9", {}, "CYCLE81(1)", 0, 3},
      {"no backspace on a cycle line", "CYCLE81(1)", 0, 3, "", {BS}, "CYCLE81(1)", 0, 3},
      {"no delete on a cycle line", "CYCLE81(1)", 0, 3, "", {DEL}, "CYCLE81(1)", 0, 3},
      {"no typing inside a LAB block", "LAB1\nG01\nLAB2\nX", 1, 1, "7", {}, "LAB1\nG01\nLAB2\nX", 1, 1},
      {"no join into a protected line", "CYCLE81\nAB", 1, 0, "", {BS}, "CYCLE81\nAB", 1, 0},
      {"no protected line pulled up", "AB\nWORKPIECE()", 0, 2, "", {DEL}, "AB\nWORKPIECE()", 0, 2},
      {"enter inside a protected line adds a line after it", "CYCLE81(1)", 0, 4, "", {ENT}, "CYCLE81(1)\n", 1, 0},
      {"enter before a protected line moves it down", "CYCLE81(1)", 0, 0, "", {ENT}, "\nCYCLE81(1)", 1, 0},
      {"typed cycle word stays editable", "", 0, 0, "CYCLE81", {BS}, "CYCLE8", 0, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestModel m;
    m.Load(c.start);
    // Without lines there is no place for a caret; the first typed character then has to create
    // the line.
    if (!m.m_vecLines.empty()) m.SetCaret(c.line, c.col);
    m.Type(c.typed);
    m.Keys(c.keys);
    EXPECT_EQ(m.Text(), c.expect);
    EXPECT_EQ(m.m_nCurLine, c.expLine);
    EXPECT_EQ(m.m_nCaretCol, c.expCol);
  }
}

TEST(PrgText, KindsAfterEditing) {
  TestModel m;
  m.Type("CYCLE81X");
  EXPECT_EQ(m.Kind(0), 0) << "typing does not re-classify";
  // Removing the X leaves CYCLE81, and the line becomes protected at that moment.
  m.InputKey(8);  // an erase re-classifies
  EXPECT_EQ(m.Kind(0), 1);
  m.Load("CYCLE\nX\nLAB\nY");
  m.SetCaret(0, 0);
  // Enter at column 0 puts a new plain line above, so CYCLE moves from index 0 to 1 and takes kind
  // 1 along.
  m.InputKey(13);  // the protected line moves down with its kind
  EXPECT_EQ(m.Kind(0), 0);
  EXPECT_EQ(m.Kind(1), 1);
  m.Load("LAB1\n\nLAB2");
  m.SetCaret(1, 0);
  m.InputKey(8);  // an empty line inside a LAB block is protected too
  EXPECT_EQ(m.m_vecLines.size(), 3u);
}

TEST(PrgText, RowLimits) {
  TestModel m(20);
  // 8 rows of 20 hold 160 characters, so one place is free: the Y fits and the Z is refused.
  m.Load(Repeat('X', 159));
  m.SetCaret(0, 159);
  m.Type("YZ");
  EXPECT_EQ(m.Line(0).size(), 160u) << "a line takes at most 8 rows of characters";
  EXPECT_EQ(m.m_vecLines[0].nRows, 8);
  // Loading doesn't apply the 8-row limit, so an over-long line is kept whole and merely refuses
  // further typing.
  m.Load(Repeat('X', 200));
  m.SetCaret(0, 5);
  m.Type("Y");
  EXPECT_EQ(m.Line(0).size(), 200u) << "a loaded 10-row line takes nothing";
  // a join into a previous line of 8 rows is refused
  m.Load(Repeat('X', 160) + "\nAB");
  // Joining would give 162 characters and a ninth row, so both lines and the caret stay where they
  // are.
  m.SetCaret(1, 0);
  m.InputKey(8);
  EXPECT_EQ(m.m_vecLines.size(), 2u);
  EXPECT_EQ(m.m_nCurLine, 1);
  m.Check();
}

TEST(PrgText, ReplaceLastChar) {
  TestModel m;
  m.Load("G0");
  m.SetCaret(0, 2);
  // The character before the caret is replaced, and 5001 stands for '.'. At column 0 there is
  // nothing before the caret and the text stays as it is.
  m.ReplaceLastChar(5001);
  EXPECT_EQ(m.Text(), "G.");
  m.ReplaceLastChar(88);
  EXPECT_EQ(m.Text(), "GX");
  m.SetCaret(0, 0);
  m.ReplaceLastChar(89);
  EXPECT_EQ(m.Text(), "GX");
  m.Load("CYCLE81");
  m.SetCaret(0, 7);
  m.ReplaceLastChar(50);
  EXPECT_EQ(m.Text(), "CYCLE81") << "multi-tap replacement leaves a protected line alone";
  m.Load("");
  m.ReplaceLastChar(50);
  // Unlike typing, a replacement doesn't create a first line in a program that has none.
  EXPECT_EQ(m.m_vecLines.size(), 0u);
}

TEST(PrgText, CursorDisabled) {
  TestModel m;
  m.Load("AB\nCD");
  m.SetCaret(1, 1);
  m.EnableCursor(false);
  // The count runs from construction, so it covers Load and SetCaret as well as EnableCursor; an
  // extra immediate redraw in one of them changes it.
  EXPECT_EQ(m.redrawsNow, 2);
  // With the cursor disabled, backspace and the four arrows are ignored.
  m.Keys({8, 37, 38, 39, 40});
  EXPECT_EQ(m.Text(), "AB\nCD");
  EXPECT_EQ(m.m_nCurLine, 1);
  EXPECT_EQ(m.m_nCaretCol, 1);
  // The caret is still at (1, 1), so CD splits into C and D and the X lands before the D.
  m.InputKey(13);  // Enter and typing still work
  m.Type("X");
  EXPECT_EQ(m.Text(), "AB\nC\nXD");
  // Delete keeps working, unlike backspace: the caret stands after the X, so the D goes.
  m.InputKey(46);
  EXPECT_EQ(m.Text(), "AB\nC\nX");
}

TEST(PrgText, DeleteCurrentLine) {
  TestModel m;
  m.Load("A\nB\nC");
  m.SetCaret(1, 1);
  m.DeleteCurrentLine();
  EXPECT_EQ(m.Text(), "A\nC");
  // The line below moves up into the freed index, so the caret keeps its line number and goes to
  // column 0.
  EXPECT_EQ(m.m_nCurLine, 1);
  EXPECT_EQ(m.m_nCaretCol, 0);
  EXPECT_FALSE(m.m_bSelection);
  ASSERT_EQ(m.m_vecCut.size(), 1u) << "the deleted line stays in the cut buffer";
  EXPECT_EQ(Narrow(m.m_vecCut[0].strText), "B");
  m.SetCaret(1, 0);
  m.DeleteCurrentLine();
  // C was the last line, so no line moves up and the caret steps back to the one above.
  EXPECT_EQ(m.m_nCurLine, 0);
  m.DeleteCurrentLine();
  ASSERT_EQ(m.m_vecLines.size(), 1u) << "one empty line is left";
  EXPECT_EQ(m.Text(), "");
  m.Load("A\nCYCLE81\nB");
  m.SetCaret(1, 0);
  m.DeleteCurrentLine();  // a protected line goes as a whole
  EXPECT_EQ(m.Text(), "A\nB");
  m.Check();
}

TEST(PrgText, FindForwardBackwardAndWholeWord) {
  TestModel m;
  m.Load("G00 X10\nG01 X10 Z5\nM30\nX10");
  EXPECT_TRUE(m.FindText(0, u"X10"));
  // A forward hit puts the caret at the end of the match, here column 4 + 3 = 7, so the next
  // search goes on behind it.
  EXPECT_EQ(m.m_nCurLine, 0);
  EXPECT_EQ(m.m_nCaretCol, 7);
  EXPECT_TRUE(m.m_bSelection);
  EXPECT_EQ(m.m_nSelStartCol, 4);
  EXPECT_EQ(m.m_nSelEndCol, 7);
  EXPECT_TRUE(m.FindText(0, u"X10"));
  EXPECT_EQ(m.m_nCurLine, 1);
  EXPECT_EQ(m.m_nSelStartCol, 4);
  EXPECT_TRUE(m.FindText(0, u"X10"));
  EXPECT_EQ(m.m_nCurLine, 3);
  // a miss changes nothing
  const int line = m.m_nCurLine, col = m.m_nCaretCol;
  // The caret is behind the last X10. The search doesn't wrap round to the top, and line, column
  // and text stay as they were.
  EXPECT_FALSE(m.FindText(0, u"X10"));
  EXPECT_FALSE(m.FindText(0, u""));
  EXPECT_EQ(m.m_nCurLine, line);
  EXPECT_EQ(m.m_nCaretCol, col);
  // backward walks up again, never finding the selected match twice
  EXPECT_TRUE(m.FindText(1, u"X10"));
  EXPECT_EQ(m.m_nCurLine, 1);
  EXPECT_TRUE(m.FindText(1, u"X10"));
  EXPECT_EQ(m.m_nCurLine, 0);
  EXPECT_FALSE(m.FindText(1, u"X10"));
  // whole word: spaces around the text
  m.SetCaret(0, 0);
  m.ClearSelection();
  EXPECT_TRUE(m.FindText(0, u"X10", 1));
  EXPECT_EQ(m.m_nCurLine, 1);
  EXPECT_EQ(m.m_nSelStartCol, 3);
  EXPECT_EQ(m.m_nSelEndCol, 8);
}

TEST(PrgText, TypingReplacesAFoundMatchButNotInsideAProtectedLine) {
  TestModel m;
  m.Load("A X10 B\nX10");
  ASSERT_TRUE(m.FindText(0, u"X10"));
  // The typed character takes the place of the selected X10, and the selection is gone afterwards.
  m.Type("5");
  EXPECT_EQ(m.Text(), "A 5 B\nX10");
  EXPECT_FALSE(m.m_bSelection);
  m.SetCaret(1, 0);
  ASSERT_TRUE(m.FindText(0, u"X10"));
  m.Type("7");  // a match that is a whole line leaves the line in place
  EXPECT_EQ(m.Text(), "A 5 B\n7");
  m.Load("CYCLE81(X10)");
  // Searching inside a protected line is allowed and selects the match, but neither typing nor
  // backspace may then change it.
  ASSERT_TRUE(m.FindText(0, u"X10"));
  m.Type("7");
  m.InputKey(8);
  EXPECT_EQ(m.Text(), "CYCLE81(X10)");
  m.Check();
}

TEST(PrgText, SelectionEndFollowsArrowsAndErases) {
  TestModel m;
  m.Load("AB X1 CD\nEFGH\nIJ");
  ASSERT_TRUE(m.FindText(0, u"X1"));
  // The caret stands at column 5 after X1 and is capped at 4 on EFGH, so the selection runs from
  // (0, 3) to (1, 4).
  m.InputKey(40);  // down: the end goes to (1, caret)
  EXPECT_EQ(m.m_nSelEndLine, 1);
  EXPECT_EQ(m.m_nSelEndCol, m.m_nCaretCol);
  m.InputKey(46);
  // The erase takes "X1 CD" and the whole of EFGH, joining what is left into "AB ".
  EXPECT_EQ(m.Text(), "AB \nIJ");
  m.Check();
}

TEST(PrgText, CycleNotification) {
  TestModel m;
  m.Load("G00\nWORKPIECE(1)\nCYCLE82(2)\nX5");
  m.InputKey(39);  // plain line: the caret moves
  EXPECT_TRUE(m.cycles.empty());
  EXPECT_EQ(m.m_nCaretCol, 1);
  m.SetCaret(1, 0);
  // On a protected line the right arrow reports the line and its cycle code instead of moving.
  // WORKPIECE has code 0, CYCLE82 has code 3.
  m.InputKey(39);
  ASSERT_EQ(m.cycles.size(), 1u);
  EXPECT_EQ(m.cycles[0], std::make_pair(1, 0));
  EXPECT_EQ(m.m_nCaretCol, 0) << "the caret does not move on a protected line";
  m.InputKey(40);
  m.InputKey(39);
  ASSERT_EQ(m.cycles.size(), 2u);
  EXPECT_EQ(m.cycles[1], std::make_pair(2, 3));
  // The arrow sits inside the band, 1 px below its top and 1 px in from the right edge of the
  // client.
  const PrgRect arrow = m.ArrowRect();
  EXPECT_EQ(arrow.top, m.m_nHLTop + 1);
  EXPECT_EQ(arrow.right, m.m_rcClient.right - 1);
}

TEST(PrgView, MetricsFromTheFont) {
  // A row is the font height plus 3 px, and a partly visible row counts when enough of it shows.
  // At 20 px a row, 215 px leaves 15 px over and gives 11 rows, while 214 px leaves 14 and gives
  // 10. A client lower than one row still has one.
  const struct {
    int fontHeight, clientHeight, rows;
  } cases[] = {{20, 200, 9}, {16, 200, 10}, {17, 200, 10}, {17, 215, 11}, {17, 214, 10}, {17, 10, 1}};
  for (const auto& c : cases) {
    TestModel m;
    m.SetClient({0, 0, 210, c.clientHeight});
    m.SetFontMetrics(10, c.fontHeight);
    // Loading is enough to apply the new client and font sizes; ApplyMetrics isn't called again
    // here.
    m.Load("A");
    EXPECT_EQ(m.m_nVisibleRows, c.rows) << c.fontHeight << "/" << c.clientHeight;
    EXPECT_EQ(m.m_nPageHeight, c.rows * (c.fontHeight + 3));
    EXPECT_EQ(m.m_nCharsPerRow, 20);
  }
}

TEST(PrgView, CaretRectangle) {
  TestModel m(10);
  m.Load(Repeat('A', 15) + "\nB");
  const struct {
    int col, x, rowTop;
  } cases[] = {{0, 0, 0}, {3, 30, 0}, {10, 100, 0}, {11, 10, 20}, {15, 50, 20}};
  // With 10 characters per row, column 10 is drawn at the end of the first row (x = 100), not at
  // the start of the second. Column 11 is therefore x = 10 on the second row, and column 15 is (15
  // - 10) * 10 = 50.
  for (const auto& c : cases) {
    m.SetCaret(0, c.col);
    EXPECT_EQ(m.m_nCaretX, c.x) << c.col;
    EXPECT_EQ(m.m_nCaretTop, m.m_nHLTop + c.rowTop) << c.col;
    EXPECT_EQ(m.m_nCaretBottom, m.m_nCaretTop + 20);
  }
  m.SetCaret(0, 0);
  m.InputKey(40);
  // Column 10 still belongs to the first row, so 11 is the lowest column the caret can have on the
  // second. The band covers both rows of the line, 2 * 20 px.
  EXPECT_EQ(m.m_nCaretCol, 11) << "down from column 0 of a wrapped line goes to C + 1";
  EXPECT_EQ(m.m_rcBand.bottom - m.m_rcBand.top, 40);
}

TEST(PrgView, CursorDownScrollsAtThePageBottom) {
  TestModel m(20, 5);  // P = 100
  std::string text;
  for (int i = 0; i < 12; ++i) text += "N" + std::to_string(i) + "\n";
  m.Load(text);  // 13 lines, T = 260
  const struct {
    int hlTop, topOfs;
  } expect[] = {{20, 0}, {40, 0}, {60, 0}, {80, 0}, {80, -20}, {80, -40}};
  for (const auto& e : expect) {
    m.InputKey(40);
    m.Check();
    EXPECT_EQ(m.m_nHLTop, e.hlTop) << m.m_nCurLine;
    EXPECT_EQ(m.m_nTopOfs, e.topOfs) << m.m_nCurLine;
  }
  EXPECT_EQ(m.m_nScrollPos, 2);
  EXPECT_EQ(m.m_nTopRow, 2);
  // and up again: the band climbs to the top, then the view follows
  for (int i = 0; i < 5; ++i) m.InputKey(38);
  EXPECT_EQ(m.m_nCurLine, 1);
  EXPECT_EQ(m.m_nHLTop, 0);
  EXPECT_EQ(m.m_nTopOfs, -20);
  m.InputKey(38);
  EXPECT_EQ(m.m_nTopOfs, 0);
  EXPECT_EQ(m.m_nHLTop, 0);
  m.Check();
}

TEST(PrgView, ProtectedWrappedLineIsCrossedAsOneUnit) {
  TestModel m(10, 10);
  // CYCLE81( and the closing bracket add 9 characters to the 20 digits, and 29 characters at 10
  // per row make 3 rows. B therefore starts at row 4, 80 px down.
  m.Load("A\nCYCLE81(" + Repeat('1', 20) + ")\nB");  // the cycle line has 3 rows
  m.InputKey(40);
  EXPECT_EQ(m.m_nCurLine, 1);
  m.InputKey(40);
  EXPECT_EQ(m.m_nCurLine, 2) << "one Down leaves the 3-row protected line";
  EXPECT_EQ(m.m_nHLTop, 80);
  m.InputKey(38);
  EXPECT_EQ(m.m_nCurLine, 1);
  m.InputKey(38);
  EXPECT_EQ(m.m_nCurLine, 0);
  m.Check();
}

TEST(PrgView, UpIntoAWrappedLineKeepsTheColumnOnItsLastRow) {
  TestModel m(10);
  m.Load(Repeat('A', 25) + "\nBCDEFG");
  m.SetCaret(1, 3);
  m.InputKey(38);
  EXPECT_EQ(m.m_nCurLine, 0);
  // The last row of the 25-character line starts after column 20, so x-column 3 becomes 20 + 3 =
  // 23, and one row further up 10 + 3 = 13.
  EXPECT_EQ(m.m_nCaretCol, 23);
  m.InputKey(38);
  EXPECT_EQ(m.m_nCaretCol, 13);
  m.SetCaret(0, 23);
  m.InputKey(40);
  EXPECT_EQ(m.m_nCurLine, 1);
  EXPECT_EQ(m.m_nCaretCol, 3) << "down from a wrapped line keeps the x-column";
}

TEST(PrgView, PagesAndJumps) {
  TestModel m(20, 5);  // P = 100
  std::string text;
  for (int i = 0; i < 22; ++i) text += "N" + std::to_string(i) + (i < 21 ? "\n" : "");
  m.Load(text);  // 22 lines, T = 440
  m.SetCaret(2, 1);
  int before = m.invalidates;
  EXPECT_TRUE(m.PageDown());
  EXPECT_GT(m.invalidates, before);
  EXPECT_EQ(m.m_nTopOfs, -100);
  EXPECT_EQ(m.m_nCurLine, 7) << "same height in the next page";
  EXPECT_EQ(m.m_nCaretCol, 0);
  EXPECT_EQ(m.m_nHLTop, 40);
  m.Check();
  m.PageDown();
  m.PageDown();
  EXPECT_EQ(m.m_nTopOfs, -300);
  EXPECT_EQ(m.m_nCurLine, 17);
  m.PageDown();  // the last, partial page is aligned to the text end
  EXPECT_EQ(m.m_nTopOfs, 100 - 440);
  EXPECT_EQ(m.m_nCurLine, 19);
  EXPECT_EQ(m.m_nHLTop, 40);
  m.Check();
  before = m.invalidates;
  EXPECT_FALSE(m.PageDown()) << "text end shown and band visible: nothing at all";
  EXPECT_EQ(m.invalidates, before);
  m.PageUp();  // back to the page before the band's own page
  EXPECT_EQ(m.m_nTopOfs, -200);
  EXPECT_EQ(m.m_nCurLine, 14);
  m.Check();
  for (int i = 0; i < 5; ++i) m.PageUp();
  EXPECT_EQ(m.m_nTopOfs, 0);
  m.SetCaret(3, 2);
  m.PageUp();
  EXPECT_EQ(m.m_nCurLine, 3);
  EXPECT_EQ(m.m_nCaretCol, 0) << "page up on the first page goes to column 0";
  // caret to the end: the view shows the text end
  m.SetCaret(-1, 0);
  EXPECT_EQ(m.m_nCurLine, 21);
  EXPECT_EQ(m.m_nTopOfs, 100 - 440);
  EXPECT_EQ(m.m_nHLTop, 80);
  m.SetCaret(50, 0);  // past the end: ignored
  EXPECT_EQ(m.m_nCurLine, 21);
  m.SetCaret(6, 99);  // the column is capped at the line length
  EXPECT_EQ(m.m_nTopOfs, -100);
  EXPECT_EQ(m.m_nCaretCol, 2);
  m.Check();
}

TEST(PrgView, ScrollBarCodes) {
  TestModel m(20, 5);
  std::string text;
  for (int i = 0; i < 9; ++i) text += "N" + std::to_string(i) + (i < 8 ? "\n" : "");
  m.Load(text);  // T = 180, P = 100
  EXPECT_FALSE(m.Scroll(PrgEditModel::SC_LINEUP, 0)) << "already at the top";
  EXPECT_TRUE(m.Scroll(PrgEditModel::SC_LINEDOWN, 0));
  EXPECT_EQ(m.m_nTopOfs, -20);
  // Scrolling leaves the caret's line alone, so the band may move out of view; -20 is one row
  // above the top.
  EXPECT_EQ(m.m_nHLTop, -20) << "the band moves with the view";
  EXPECT_EQ(m.m_nScrollPos, 1);
  m.Scroll(PrgEditModel::SC_BOTTOM, 0);
  // The lowest offset is page minus text height: 100 - 180 = -80.
  EXPECT_EQ(m.m_nTopOfs, -80);
  EXPECT_FALSE(m.Scroll(PrgEditModel::SC_LINEDOWN, 0)) << "already at the end";
  m.Scroll(PrgEditModel::SC_TOP, 0);
  EXPECT_EQ(m.m_nTopOfs, 0);
  // The thumb position is a row number, so 3 gives 3 * 20 = 60 px.
  m.Scroll(PrgEditModel::SC_THUMBTRACK, 3);
  EXPECT_EQ(m.m_nTopOfs, -60);
  EXPECT_EQ(m.m_nTopRow, 3);
  m.Scroll(PrgEditModel::SC_THUMBTRACK, 1);
  EXPECT_EQ(m.m_nTopOfs, -20);
  // Compares against a count taken just before, since the earlier calls also added to it. One
  // thumb movement must ask for one immediate redraw.
  const int redraws = m.redrawsNow;
  m.Scroll(PrgEditModel::SC_THUMBTRACK, 0);
  EXPECT_EQ(m.m_nTopOfs, 0);
  EXPECT_EQ(m.redrawsNow, redraws + 1);
  m.Check();
  // the scroll bar range: 0..0 while everything fits
  m.Load("A\nB");
  // Moving the caret must not give a short text a scroll range.
  m.InputKey(40);
  EXPECT_EQ(m.m_nScrollMax, 0);
}

TEST(PrgView, Wheel) {
  TestModel m(20, 5);
  std::string text;
  for (int i = 0; i < 9; ++i) text += "N" + std::to_string(i) + (i < 8 ? "\n" : "");
  m.Load(text);
  EXPECT_FALSE(m.Wheel(120)) << "at the top, turned away";
  // A negative delta moves the view one row towards the end of the text, a positive one moves it
  // back.
  EXPECT_TRUE(m.Wheel(-120));
  EXPECT_EQ(m.m_nTopOfs, -20);
  // The range is four rows and one is already used, so most of these ten notches have nothing left
  // to scroll.
  for (int i = 0; i < 10; ++i) m.Wheel(-120);
  EXPECT_EQ(m.m_nTopOfs, -80) << "stops at the text end";
  EXPECT_TRUE(m.Wheel(120));
  EXPECT_EQ(m.m_nTopOfs, -60);
  m.Check();
  m.Load("A");
  EXPECT_FALSE(m.Wheel(-120)) << "text shorter than a page";
}

TEST(PrgView, RelayoutRewrapsAndReturnsToTheTop) {
  TestModel m(20, 5);
  std::string text;
  for (int i = 0; i < 30; ++i) text += "N" + std::to_string(i) + " G01 X" + std::to_string(i * 7) + "\n";
  m.Load(text);
  m.SetCaret(17, 4);
  m.InputKey(88);  // the typed edit survives
  // Makes sure the view really is scrolled down, because the return to the top checked below would
  // prove nothing otherwise.
  ASSERT_LT(m.m_nTopOfs, 0);
  m.SetClient({0, 0, 110, 140});  // C = 10, V = 7
  m.Relayout();
  EXPECT_EQ(m.m_nCharsPerRow, 10);
  EXPECT_EQ(m.Line(17), "N17 XG01 X119");
  // The line number gives X as 17 * 7 = 119. With the typed X the line has 13 characters, which
  // need 2 rows at 10 per row.
  EXPECT_EQ(m.Rows(17), 2);
  EXPECT_EQ(m.m_nCurLine, 0);
  EXPECT_EQ(m.m_nCaretCol, 0);
  EXPECT_EQ(m.m_nTopOfs, 0);
  EXPECT_EQ(m.m_nHLTop, 0);
  EXPECT_EQ(m.m_nScrollPos, 0);
  m.Check();
  // An editor without text gets its one empty line.
  TestModel e(20, 5);
  // Relayout creates the first line here, whereas loading an empty text leaves the store without
  // one.
  e.Relayout();
  EXPECT_EQ(e.m_vecLines.size(), 1u);
  e.Check();
}

// A last line exactly one row wide: typing inside it wraps it and scrolls a row; taking the
// character away again must bring the view back to the text end.
TEST(PrgView, UnwrappingTheLastLineScrollsBackToTheTextEnd) {
  for (int eraseKey : {46, 8}) {
    TestModel m(10, 4);
    // The last line has exactly 10 characters, so four lines fill the four visible rows and
    // nothing can scroll yet.
    m.Load("N1\nN2\nN3\nG01 X1234Z");
    m.SetCaret(-1, 0);
    // End and then left put the caret before the Z, so the typed A makes 11 characters and a fifth
    // row.
    m.Keys({35, 37});
    m.Type("A");
    ASSERT_EQ(m.Rows(3), 2);
    ASSERT_EQ(m.m_nTopOfs, -20) << "the wrapped row scrolled into view";
    m.InputKey(eraseKey);
    m.Check();
    // Delete takes the Z after the caret and backspace the A before it. Both bring the line back
    // to one row, so the offset must return to 0 and the band to 60.
    EXPECT_EQ(m.Line(3), eraseKey == 46 ? "G01 X1234A" : "G01 X1234Z");
    EXPECT_EQ(m.m_nTopOfs, 0) << "no blank row below the text, key " << eraseKey;
    EXPECT_EQ(m.m_nHLTop, 60);
  }
}

// Random key strokes keep every derived field consistent.
TEST(PrgView, RandomEditingKeepsInvariants) {
  const int keys[] = {13, 59, 8, 46, 38, 40, 37, 39, 33, 34, 36, 35, 65, 67, 89, 76, 69, 49, 32, 190, 48};
  unsigned seed = 12345;
  // A small generator of its own makes the key sequence repeatable. It relies on unsigned
  // arithmetic wrapping round, and drops the low 16 bits to return 0 to 32767.
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  // Texts that end on a line exactly one row wide, or a page plus or minus a row, are where the
  // view arithmetic has its edges; short pages reach them often.
  for (int round = 0; round < 12; ++round) {
    // C runs through 4, 7, 10 and 13 and V through 3 to 7, which pairs narrow rows with short
    // pages in varying ways.
    const int C = 4 + round % 4 * 3, V = 3 + round % 5;
    TestModel m(C, V);
    std::string text = "LAB1\nG01 X1\nLAB2\nCYCLE81(" + Repeat('1', 30) + ")\nWORKPIECE()\nN10\n\nM30";
    // The added lines are one and two full rows wide, so one more character wraps them and one
    // less unwraps them. Odd rounds also end on a line of exactly one row.
    for (int k = 0; k < round % 3; ++k) text += "\n" + Repeat('X', C * (k + 1));
    if (round % 2) text += "\n" + Repeat('Z', C);
    m.Load(text);
    for (int i = 0; i < 3000; ++i) {
      const unsigned r = next();
      // The branches are tried in order, so a draw divisible by several of the numbers takes the
      // first. About one draw in twenty goes to a search, deletion, scroll, wheel or caret jump;
      // the rest are keys.
      if (r % 97 == 0) {
        m.FindText(static_cast<int>(r % 2), u"1");
      } else if (r % 89 == 0) {
        m.DeleteCurrentLine();
      } else if (r % 83 == 0) {
        m.Scroll(static_cast<int>(r % 8), static_cast<int>(r % 5));
      } else if (r % 79 == 0) {
        m.Wheel(r % 2 ? 120 : -120);
      } else if (r % 73 == 0) {
        // Covers -1, the jump to the last line, and line numbers past the end once the text has
        // shrunk, which SetCaret ignores.
        m.SetCaret(static_cast<int>(r % 9) - 1, static_cast<int>(r % 6));
      } else {
        m.InputKey(keys[r % (sizeof(keys) / sizeof(keys[0]))]);
      }
      std::string why;
      // Stops at the first broken invariant, since later steps would only repeat it. Round, step
      // and draw are enough to find the key again.
      ASSERT_TRUE(m.CheckInvariants(&why)) << why << " after step " << i << " round " << round << " (draw "
                                            << r << ")";
    }
  }
}

// No editing road changes a program made only of protected lines (Enter aside, which adds
// plain lines, and whole-line deletion).
TEST(PrgText, ProtectedLinesSurviveEveryEditingRoad) {
  // G01 X5 Z1 looks plain but is protected by the LAB lines around it, so none of the six lines
  // may change.
  const std::string text = "CYCLE81(1,2,3)\nWORKPIECE(,,1)\nLAB1\nG01 X5 Z1\nLAB2\nPOCKET3(" + Repeat('9', 30) + ")";
  // Erasing, moving and typing codes. 13 and 59 are left out because both split lines and would
  // add plain ones.
  const int keys[] = {8, 46, 37, 38, 39, 40, 33, 34, 36, 35, 65, 49, 190, 5000, 5001, 32, 186};
  unsigned seed = 777;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  // Rows of 10 characters wrap the longer lines, and four visible rows make the view scroll, so
  // the protection is also tried on wrapped and scrolled lines.
  TestModel m(10, 4);
  m.Load(text);
  for (int i = 0; i < 4000; ++i) {
    const unsigned r = next();
    // A search can leave a match selected inside a protected line, so the replacements and keys of
    // later steps also meet selections there.
    if (r % 13 == 0)
      m.ReplaceLastChar(keys[r % (sizeof(keys) / sizeof(keys[0]))]);
    else if (r % 17 == 0)
      m.FindText(static_cast<int>(r % 2), r % 3 ? u"1" : u"X5 Z");
    else if (r % 19 == 0)
      m.SetCaret(static_cast<int>(r % 7) - 1, static_cast<int>(r % 40));
    else
      m.InputKey(keys[r % (sizeof(keys) / sizeof(keys[0]))]);
    // Comparing the whole text after each step names the first step that changed something.
    ASSERT_EQ(m.Text(), text) << "step " << i;
  }
}
