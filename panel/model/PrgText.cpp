/*
 * Keeps a program text as classified lines wrapped into rows and models an editor over it: caret,
 * selection, current-line band, vertical view and scroll values. PrgLineStore holds the lines in
 * chunks with row sums and records which span changed since the last TakeChange. PrgEditModel
 * edits through that store and keeps m_nTextHeight in step with the rows. After a change it clamps
 * the view offset, places the band from it and derives the caret rectangle from the band, then
 * reports through OnScrollChanged and OnInvalidate. Offsets are zero or negative multiples of the
 * row height.
 */
#include "PrgText.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool Contains(const PrgString& text, const char16_t* word) { return text.find(word) != PrgString::npos; }

// Limit on the rows of a line: InsertChar stops at 8 times the characters per row, and Backspace
// joins nothing to a previous line that already has 8 rows.
constexpr int kMaxRows = 8;

}  // namespace

// Returns 0 for a line without any of the words. A cycle word ends the search at once, while a
// workpiece or LAB word is only remembered, since a cycle word may still follow; of those two the
// smaller kind value wins. Words are found anywhere, so LABEL counts as LAB.
int PrgClassify(const PrgString& text) {
  // One pass over the line: program loads classify every line of long programs.
  static const struct {
    const char16_t* word;
    std::size_t len;
    int kind;
  } words[] = {{u"CYCLE", 5, PRG_LINE_CYCLE},        {u"POCKET", 6, PRG_LINE_CYCLE},
               {u"SLOT", 4, PRG_LINE_CYCLE},         {u"LONGHOLE", 8, PRG_LINE_CYCLE},
               {u"WORKPIECE", 9, PRG_LINE_WORKPIECE}, {u"LAB", 3, PRG_LINE_LAB}};
  int best = 0;
  const std::size_t n = text.size();
  const char16_t* p = text.data();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = p[i];
    // These are the first letters of the words in the table; a new word with another first letter
    // is never found unless that letter is added here.
    if (c != u'C' && c != u'P' && c != u'S' && c != u'L' && c != u'W') continue;
    for (const auto& w : words) {
      // The length test keeps the comparison inside the text when a word is cut off at the line
      // end.
      if (w.word[0] != c || i + w.len > n) continue;
      if (std::char_traits<char16_t>::compare(p + i, w.word, w.len) != 0) continue;
      if (w.kind == PRG_LINE_CYCLE) return PRG_LINE_CYCLE;
      if (best == 0 || w.kind < best) best = w.kind;
    }
  }
  return best;
}

// The order of the table decides, not the position in the text: a line with SLOT2 before CYCLE83
// gives 4. A line that PrgClassify marks as a cycle can still give 0, as POCKET1 does.
int PrgCycleCode(const PrgString& text) {
  static const struct {
    const char16_t* word;
    int code;
  } table[] = {{u"CYCLE61", 1}, {u"CYCLE81", 2},  {u"CYCLE82", 3},  {u"CYCLE83", 4},   {u"CYCLE84", 5},
               {u"CYCLE85", 6}, {u"CYCLE86", 7},  {u"CYCLE800", 13}, {u"SLOT1", 8},     {u"SLOT2", 9},
               {u"POCKET3", 11}, {u"POCKET4", 12}, {u"LONGHOLE", 10}};
  for (const auto& e : table)
    if (Contains(text, e.word)) return e.code;
  return 0;
}

// Returns 0 for a code that types nothing, which InputKey and ReplaceLastChar ignore. Code 46 is
// absent because InputKey uses it for delete; the point comes from 110, 190 or 5001.
PrgChar PrgKeyChar(int code) {
  if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) return static_cast<PrgChar>(code);
  // Maps the second run of digit codes onto the same characters: 98 gives '2'.
  if (code >= 96 && code <= 105) return static_cast<PrgChar>(u'0' + (code - 96));
  switch (code) {
    case 186: return u';';
    case 187: return u'=';
    case 188: return u',';
    case 189: return u'-';
    case 190: return u'.';
    case 191: return u'/';
    case 109: return u'-';
    case 110: return u'.';
    case 111: return u'/';
    case 5000: return u'(';
    case 5001: return u'.';
    case 32: case 41: case 42: case 43: case 45: case 47: case 58: case 60: case 61: case 62: case 91: case 93:
      return static_cast<PrgChar>(code);
    default: return 0;
  }
}

// An empty line still takes one row. With 40 characters per row, 40 characters give one row and 41
// give two; a row width of 0 or less is read as 1 to avoid a division by zero.
int PrgRowsFor(std::size_t length, int charsPerRow) {
  if (length == 0) return 1;
  const std::size_t c = charsPerRow > 0 ? static_cast<std::size_t>(charsPerRow) : 1;
  return static_cast<int>((length + c - 1) / c);
}

// ---------------------------------------------------------------------------------------------
// PrgLineStore

void PrgLineStore::Locate(std::size_t i, std::size_t& chunk, std::size_t& offset) const {
  std::size_t c = 0;
  // Subtracts chunk sizes until the index falls inside one: with chunks of 3 and 5 lines, index 4
  // becomes chunk 1, offset 1. The walk stops at the last chunk, so callers must pass an existing
  // line, or the offset lies beyond that chunk's lines.
  while (c + 1 < m_chunks.size() && i >= m_chunks[c].lines.size()) {
    i -= m_chunks[c].lines.size();
    ++c;
  }
  chunk = c;
  offset = i;
}

const PrgLine& PrgLineStore::operator[](std::size_t i) const {
  std::size_t c, o;
  Locate(i, c, o);
  return m_chunks[c].lines[o];
}

// Rebuilds the chunk and store totals from the nRows of the lines. It serves the bulk changes; the
// methods for a single line adjust the totals by differences instead.
void PrgLineStore::Recount() {
  m_nCount = 0;
  m_nRows = 0;
  for (auto& ch : m_chunks) {
    ch.rows = 0;
    for (const auto& l : ch.lines) ch.rows += l.nRows;
    m_nCount += ch.lines.size();
    m_nRows += ch.rows;
  }
}

// Notes that lines [a, b) are about to change. The two counters hold how many lines at the start
// and at the end are still untouched, and they only shrink here. It must run before the change,
// while m_nCount is the old count: with 10 lines, Touch(4, 5) leaves a head of 4 and a tail of 5.
void PrgLineStore::Touch(std::size_t a, std::size_t b) {
  m_nKeepHead = std::min(m_nKeepHead, a);
  m_nKeepTail = std::min(m_nKeepTail, m_nCount - std::min(b, m_nCount));
}

void PrgLineStore::TouchAll() { m_nKeepHead = m_nKeepTail = 0; }

PrgLineStore::Change PrgLineStore::TakeChange() {
  Change c;
  c.before = m_nBase;
  std::size_t head = std::min({m_nKeepHead, m_nBase, m_nCount});
  // The tail is limited to what the head leaves over in both texts, so the two never overlap and
  // the unsigned subtractions below cannot wrap.
  std::size_t tail = std::min({m_nKeepTail, m_nBase - head, m_nCount - head});
  c.first = head;
  c.removed = m_nBase - head - tail;
  c.added = m_nCount - head - tail;
  // Starts a new period in which everything counts as untouched; without an edit the next call
  // gives removed 0 and added 0.
  m_nKeepHead = m_nKeepTail = m_nBase = m_nCount;
  return c;
}

// Replaces the whole content, so the whole text counts as changed; EraseRange puts its own
// narrower record back afterwards.
void PrgLineStore::Assign(std::vector<PrgLine>&& lines) {
  TouchAll();
  m_chunks.clear();
  const std::size_t n = lines.size();
  for (std::size_t first = 0; first < n; first += kChunk) {
    Chunk ch;
    const std::size_t last = std::min(n, first + kChunk);
    ch.lines.reserve(kChunk);
    for (std::size_t i = first; i < last; ++i) ch.lines.push_back(std::move(lines[i]));
    m_chunks.push_back(std::move(ch));
  }
  Recount();
}

void PrgLineStore::Append(PrgLine&& line) {
  // An empty range at the end keeps the untouched head but sets the untouched tail to 0, because
  // the new line now follows it.
  Touch(m_nCount, m_nCount);
  if (m_chunks.empty() || m_chunks.back().lines.size() >= kChunk) {
    m_chunks.emplace_back();
    m_chunks.back().lines.reserve(kChunk);
  }
  Chunk& ch = m_chunks.back();
  ch.rows += line.nRows;
  m_nRows += line.nRows;
  ++m_nCount;
  ch.lines.push_back(std::move(line));
}

void PrgLineStore::Clear() {
  TouchAll();
  m_chunks.clear();
  m_nCount = 0;
  m_nRows = 0;
}

// Moves the lines out and leaves the store empty; through Clear it also marks the whole text as
// changed.
std::vector<PrgLine> PrgLineStore::TakeAll() {
  std::vector<PrgLine> all;
  all.reserve(m_nCount);
  for (auto& ch : m_chunks)
    for (auto& l : ch.lines) all.push_back(std::move(l));
  Clear();
  return all;
}

// Here last is inclusive, while EraseRange takes an exclusive end. The position is located once
// and then stepped from chunk to chunk.
std::vector<PrgLine> PrgLineStore::CopyRange(std::size_t first, std::size_t last) const {
  std::vector<PrgLine> out;
  if (first >= m_nCount) return out;
  last = std::min(last, m_nCount - 1);
  std::size_t c, o;
  Locate(first, c, o);
  for (std::size_t i = first; i <= last; ++i) {
    while (o >= m_chunks[c].lines.size()) {
      ++c;
      o = 0;
    }
    out.push_back(m_chunks[c].lines[o++]);
  }
  return out;
}

// The caller supplies rows and kind that fit the new text; nothing is derived here.
void PrgLineStore::SetText(std::size_t i, const PrgString& text, int rows, int kind) {
  Touch(i, i + 1);
  std::size_t c, o;
  Locate(i, c, o);
  PrgLine& l = m_chunks[c].lines[o];
  l.strText = text;
  l.nKind = kind;
  // The difference needs the old l.nRows, so both sums are adjusted before it is overwritten.
  m_chunks[c].rows += rows - l.nRows;
  m_nRows += rows - l.nRows;
  l.nRows = rows;
}

// Makes no Touch call, since a new row count changes the wrapping and not the text that TakeChange
// reports on.
void PrgLineStore::SetRows(std::size_t i, int rows) {
  std::size_t c, o;
  Locate(i, c, o);
  PrgLine& l = m_chunks[c].lines[o];
  m_chunks[c].rows += rows - l.nRows;
  m_nRows += rows - l.nRows;
  l.nRows = rows;
}

// Inserts before line i; an index at or past the end appends to the last chunk.
void PrgLineStore::Insert(std::size_t i, PrgLine line) {
  Touch(std::min(i, m_nCount), std::min(i, m_nCount));
  if (m_chunks.empty()) m_chunks.emplace_back();
  std::size_t c, o;
  if (i >= m_nCount) {
    c = m_chunks.size() - 1;
    o = m_chunks[c].lines.size();
  } else {
    Locate(i, c, o);
  }
  Chunk& ch = m_chunks[c];
  ch.rows += line.nRows;
  m_nRows += line.nRows;
  ch.lines.insert(ch.lines.begin() + static_cast<std::ptrdiff_t>(o), std::move(line));
  ++m_nCount;
  // A chunk that reaches twice kChunk is split into kChunk lines and the rest, which keeps the
  // cost of an insert bounded. The row sums of both halves are recounted, while the store totals
  // stay as they are.
  if (ch.lines.size() >= 2 * kChunk) {
    Chunk tail;
    tail.lines.assign(std::make_move_iterator(ch.lines.begin() + kChunk), std::make_move_iterator(ch.lines.end()));
    ch.lines.resize(kChunk);
    ch.rows = 0;
    for (const auto& l : ch.lines) ch.rows += l.nRows;
    for (const auto& l : tail.lines) tail.rows += l.nRows;
    // This insert may move the chunks and leave ch dangling, so it comes last.
    m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(tail));
  }
}

void PrgLineStore::Erase(std::size_t i) {
  if (i >= m_nCount) return;
  Touch(i, i + 1);
  std::size_t c, o;
  Locate(i, c, o);
  Chunk& ch = m_chunks[c];
  ch.rows -= ch.lines[o].nRows;
  m_nRows -= ch.lines[o].nRows;
  ch.lines.erase(ch.lines.begin() + static_cast<std::ptrdiff_t>(o));
  --m_nCount;
  // Empty chunks are dropped, so an emptied store has no chunk at all and Insert creates the first
  // one again.
  if (ch.lines.empty()) m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(c));
}

void PrgLineStore::EraseRange(std::size_t first, std::size_t last) {
  last = std::min(last, m_nCount);
  if (first >= last) return;
  Touch(first, last);
  // A short range is erased line by line; a longer one takes all lines out, cuts the range once
  // and builds the chunks anew.
  if (last - first < kChunk) {
    // The index stays at first because the following lines move up after each erase.
    for (std::size_t k = first; k < last; ++k) Erase(first);
    return;
  }
  // Read after Touch, so the saved counters already cover this range; TakeAll and Assign would
  // reset them to 0.
  const std::size_t head = m_nKeepHead, tail = m_nKeepTail;
  std::vector<PrgLine> all = TakeAll();
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(last));
  Assign(std::move(all));
  m_nKeepHead = head;  // rebuilding the chunks changed no other line
  m_nKeepTail = tail;
}

// Chunks that lie wholly before line i add their stored sum, and only the chunk holding i is
// walked. An index equal to the line count gives the total.
long long PrgLineStore::RowsBefore(std::size_t i) const {
  long long rows = 0;
  for (const auto& ch : m_chunks) {
    if (i >= ch.lines.size()) {
      rows += ch.rows;
      i -= ch.lines.size();
      continue;
    }
    for (std::size_t k = 0; k < i; ++k) rows += ch.lines[k].nRows;
    break;
  }
  return rows;
}

std::size_t PrgLineStore::LineAtRow(long long r) const {
  if (r < 0) return 0;
  std::size_t line = 0;
  for (const auto& ch : m_chunks) {
    if (r >= ch.rows) {
      r -= ch.rows;
      line += ch.lines.size();
      continue;
    }
    for (const auto& l : ch.lines) {
      if (r < l.nRows) return line;
      r -= l.nRows;
      ++line;
    }
  }
  return m_nCount;
}

void PrgLineStore::Rewrap(int charsPerRow) {
  for (auto& ch : m_chunks)
    for (auto& l : ch.lines) l.nRows = PrgRowsFor(l.strText.size(), charsPerRow);
  Recount();
}

// ---------------------------------------------------------------------------------------------
// PrgEditModel: text

void PrgEditModel::ResetView() {
  m_nCurLine = 0;
  m_nCaretCol = 0;
  m_nHLTop = 0;
  m_nTopOfs = 0;
  m_nTopRow = 0;
  // The height stays the sum of the rows: callers reset the view of a loaded text too.
  m_nTextHeight = static_cast<int>(m_vecLines.TotalRows() * m_nRowHeight);
  m_bSelection = false;
  m_nSelStartLine = m_nSelEndLine = 0;
  // DeleteSelection reads an end column of -1 as the end of the line, line break included.
  m_nSelStartCol = m_nSelEndCol = -1;
}

// Only stores the values, which take effect in ApplyMetrics; the width is at least 1 because it is
// a divisor there.
void PrgEditModel::SetFontMetrics(int charWidth, int heightWithLeading) {
  m_nFontWidth = charWidth > 0 ? charWidth : 1;
  m_nFontHeight = heightWithLeading > 0 ? heightWithLeading : 1;
}

void PrgEditModel::ApplyMetrics() {
  const int oldC = m_nCharsPerRow;
  const int oldH = m_nRowHeight;
  m_nCharWidth = m_nFontWidth;
  m_nRowHeight = m_nFontHeight + 3;
  const int height = m_rcClient.bottom - m_rcClient.top;
  const int width = m_rcClient.right - m_rcClient.left;
  // A cut-off row at the bottom counts as visible when at least 15 units of it show: a height of
  // 130 with rows of 23 holds 5 rows and 15 units, so 6 count.
  m_nVisibleRows = height > 0 ? height / m_nRowHeight + (height % m_nRowHeight >= 15 ? 1 : 0) : 0;
  if (m_nVisibleRows < 1) m_nVisibleRows = 1;  // a page must hold a row or paging never ends
  m_nPageHeight = m_nVisibleRows * m_nRowHeight;
  // One column fewer than fits, so a caret standing after a full row still lies inside the client
  // width.
  m_nCharsPerRow = width / m_nCharWidth - 1;
  if (m_nCharsPerRow < 1) m_nCharsPerRow = 1;
  // The row counts depend only on the row width, so a change of height alone needs no rewrap, just
  // a new text height.
  if (oldC != m_nCharsPerRow) m_vecLines.Rewrap(m_nCharsPerRow);
  if (oldC != m_nCharsPerRow || oldH != m_nRowHeight)
    m_nTextHeight = static_cast<int>(m_vecLines.TotalRows() * m_nRowHeight);
  m_nTopOfs = 0;
  m_rcBand = {m_rcClient.left, m_nHLTop, m_rcClient.right, m_nHLTop + m_nRowHeight};
  UpdateCaretRect();
}

// Replaces the text, splitting at line feeds and dropping carriage returns. An empty text leaves
// no line at all, which is why Clear appends one afterwards.
void PrgEditModel::SetText(const PrgString& text) {
  ResetView();
  m_nTopRow = 0;
  m_vecLines.Clear();
  RecalcMetrics();
  // Read after RecalcMetrics, since every line below is wrapped with this one value.
  const int C = m_nCharsPerRow;
  const PrgChar* p = text.data();
  const std::size_t n = text.size();
  bool insideLab = false;
  auto finish = [&](std::size_t from, std::size_t to, bool labRule) {
    PrgLine l;
    // A line without a carriage return is copied in one step; only the others are copied character
    // by character.
    if (std::char_traits<PrgChar>::find(p + from, to - from, u'\r') == nullptr) {
      l.strText.assign(p + from, to - from);
    } else {
      l.strText.reserve(to - from);
      for (std::size_t k = from; k < to; ++k)
        if (p[k] != u'\r') l.strText.push_back(p[k]);
    }
    l.nKind = PrgClassify(l.strText);
    // Each LAB line flips insideLab, and a line between an opening and a closing one takes the LAB
    // kind whatever its own: LAB, G1, LAB gives three lines of that kind.
    if (labRule) {
      if (l.nKind == PRG_LINE_LAB)
        insideLab = !insideLab;
      else if (insideLab)
        l.nKind = PRG_LINE_LAB;
    }
    l.nRows = PrgRowsFor(l.strText.size(), C);
    m_vecLines.Append(std::move(l));
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != u'\n') continue;
    finish(start, i, true);
    start = i + 1;
  }
  // The rest after the last line feed is the last line, also when empty; without any line feed
  // the whole text is the only line. Neither takes the LAB-block rule.
  if (n) finish(start, n, false);
  m_nTextHeight = static_cast<int>(m_vecLines.TotalRows() * m_nRowHeight);
  UpdateScrollRange();
  if (!m_vecLines.empty()) {
    SetBandOnCurrent();
    UpdateCaretRect();
  }
  OnInvalidate(false);
}

// Each string gets a line feed, so the text ends with one more, empty line: two strings give three
// lines.
void PrgEditModel::SetLines(const std::vector<PrgString>& lines) {
  PrgString text;
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size() + 1;
  text.reserve(total);
  for (const auto& l : lines) {
    text += l;
    text += u'\n';
  }
  SetText(text);
}

// The line feed goes before each line but the first, so no extra line appears at the end. A single
// empty line gives an empty text, which Relayout treats apart.
PrgString PrgEditModel::GetText() const {
  std::size_t total = 0;
  m_vecLines.ForEach(0, [&](std::size_t, const PrgLine& l) {
    total += l.strText.size() + 1;
    return true;
  });
  PrgString out;
  out.reserve(total);
  m_vecLines.ForEach(0, [&](std::size_t i, const PrgLine& l) {
    if (i) out += u'\n';
    out += l.strText;
    return true;
  });
  return out;
}

void PrgEditModel::Clear() {
  SetText(PrgString());
  AppendEmptyLine();
  SetBandOnCurrent();
  UpdateCaretRect();
  m_nScrollMin = 0;
  m_nScrollMax = 0;
  m_nScrollPage = 1;
  m_nScrollPos = 0;
  OnScrollChanged();
  OnInvalidate(false);
}

void PrgEditModel::AppendEmptyLine() {
  m_vecLines.Insert(m_vecLines.size(), PrgLine());
  m_nTextHeight += m_nRowHeight;
}

// A kind above 0 protects a line: the edits refuse to alter its text, though it can be moved or
// deleted as a whole. An index past the end counts as unprotected.
bool PrgEditModel::IsProtected(std::size_t line) const {
  return line < m_vecLines.size() && m_vecLines[line].nKind > 0;
}

// ---------------------------------------------------------------------------------------------
// geometry

long long PrgEditModel::LineTop(std::size_t line) const { return m_vecLines.RowsBefore(line) * m_nRowHeight; }

// Derives the band's top from the view offset and the rows above the current line, so it has to
// follow each change of either. It also pulls the current line back into range after lines were
// removed.
void PrgEditModel::PlaceBand() {
  if (m_vecLines.empty()) {
    m_nHLTop = m_nTopOfs;
    return;
  }
  if (m_nCurLine >= static_cast<int>(m_vecLines.size())) m_nCurLine = static_cast<int>(m_vecLines.size()) - 1;
  if (m_nCurLine < 0) m_nCurLine = 0;
  m_nHLTop = static_cast<int>(m_nTopOfs + LineTop(static_cast<std::size_t>(m_nCurLine)));
}

// Builds the rectangle from m_nHLTop, so PlaceBand has to run first.
void PrgEditModel::SetBandOnCurrent() { SetCurrentLineRect(m_nHLTop, m_vecLines.empty() ? 1 : CurRows()); }

void PrgEditModel::SetCurrentLineRect(int top, int rows) {
  m_rcBand = {m_rcClient.left, top, m_rcClient.right, top + rows * m_nRowHeight};
}

// A caret exactly at a row end belongs to that row: with 40 characters per row, column 40 is on
// row 0 and column 41 on row 1.
int PrgEditModel::CaretRowInLine() const {
  const int C = m_nCharsPerRow;
  int r = m_nCaretCol / C;
  if (m_nCaretCol > 0 && m_nCaretCol % C == 0) r -= 1;
  return r;
}

void PrgEditModel::UpdateCaretRect() {
  const int C = m_nCharsPerRow;
  int r = m_nCaretCol / C;
  int x = m_nCaretCol % C;
  // Same rule as in CaretRowInLine: the caret is drawn after the last character of the full row,
  // not at the start of the next.
  if (m_nCaretCol > 0 && x == 0) {
    r -= 1;
    x = C;
  }
  m_nCaretX = m_rcClient.left + x * m_nCharWidth;
  m_nCaretTop = m_nHLTop + r * m_nRowHeight;
  m_nCaretBottom = m_nCaretTop + m_nRowHeight;
}

void PrgEditModel::UpdateScrollRange() {
  m_nScrollMin = 0;
  m_nScrollMax = m_nTextHeight / m_nRowHeight - 1;
  if (m_nScrollMax < 0) m_nScrollMax = 0;
  m_nScrollPage = m_nVisibleRows;
  m_nScrollPos = 0;
  OnScrollChanged();
}

void PrgEditModel::UpdateScrollBar() {
  const int h = m_nRowHeight;
  int maxRow = m_nTextHeight / h - 1;
  // A text that fits the page gets an empty range: with 10 visible rows, 10 rows of text give a
  // maximum of 0 and 11 rows give 10.
  if (maxRow < m_nVisibleRows) maxRow = 0;
  m_nScrollMin = 0;
  m_nScrollMax = maxRow;
  m_nScrollPage = m_nVisibleRows;
  m_nScrollPos = std::abs(m_nTopOfs) / h;
  // Scroll measures thumb movement from this row, so it has to follow each change of the offset.
  m_nTopRow = -m_nTopOfs / h;
  if (!m_bSelection) {
    m_nSelStartLine = m_nSelEndLine = 0;
    m_nSelStartCol = m_nSelEndCol = -1;
  }
  OnScrollChanged();
}

// Limits the offset between 0 and the value that puts the text end on the page bottom: a page of
// 200 and a text of 500 allow -300 to 0. A text shorter than the page allows only 0.
void PrgEditModel::ClampView() {
  const int P = m_nPageHeight;
  const int lowest = std::min(0, P - m_nTextHeight);
  if (m_nTopOfs < lowest) m_nTopOfs = lowest;
  if (m_nTopOfs > 0) m_nTopOfs = 0;
}

long long PrgEditModel::PageOfRow(long long row) const {
  // A row belongs to the page in which its bottom edge lies.
  const long long bottom = (row + 1) * m_nRowHeight;
  // With 10 rows to a page, row 9 is on page 0 and row 10 on page 1.
  return (bottom - 1) / m_nPageHeight;
}

// While this is true, CursorRight reports the cycle instead of moving the caret.
bool PrgEditModel::ArrowShown() const {
  return !m_vecLines.empty() && IsProtected(static_cast<std::size_t>(m_nCurLine));
}

PrgRect PrgEditModel::ArrowRect() const {
  if (!ArrowShown()) return PrgRect();
  return {m_rcClient.right - 23, m_nHLTop + 1, m_rcClient.right - 1, m_nHLTop + m_nRowHeight - 1};
}

// The code passed on is 0 when PrgCycleCode finds none of its words in the line.
void PrgEditModel::ReportCycle() {
  if (m_vecLines.empty()) return;
  OnCycle(m_nCurLine, PrgCycleCode(m_vecLines[static_cast<std::size_t>(m_nCurLine)].strText));
}

bool PrgEditModel::Selected(std::size_t line, int column) const {
  if (!m_bSelection) return false;
  int sl = m_nSelStartLine, sc = m_nSelStartCol, el = m_nSelEndLine, ec = m_nSelEndCol;
  // A selection extended upwards has its end before its start, so local copies are put in order
  // and the stored ends stay as they are.
  if (el < sl || (el == sl && ec < sc)) {
    std::swap(sl, el);
    std::swap(sc, ec);
  }
  const int l = static_cast<int>(line);
  if (l < sl || l > el) return false;
  if (ec < 0 && el == l) ec = Len(line);
  if (l == sl && column < sc) return false;
  if (l == el && column >= ec) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// scrolling helpers

void PrgEditModel::ScrollForNextLine(ScrollMode mode, int oldRows, int oldBandTop) {
  const int h = m_nRowHeight;
  const int P = m_nPageHeight;
  // Runs after the caret has moved, with the row count and band top of the line it left. ROW_MODE
  // is a step to the next row of the same line, LINE_MODE a step to the next line.
  if (mode == ROW_MODE) {
    if (oldBandTop + CurRows() * h >= P) m_nTopOfs -= h;
  } else {
    const int newTop = oldBandTop + oldRows * h;
    const int newHeight = CurRows() * h;
    // A protected line of several rows is brought into view whole. With a page of 200, rows of 20,
    // an old band top of 180 and three new rows, the bottom would be 260, so the view moves by 60.
    if (IsProtected(static_cast<std::size_t>(m_nCurLine)) && CurRows() >= 2) {
      if (newTop + newHeight > P) m_nTopOfs -= newTop + newHeight - P;
    } else if (oldBandTop + oldRows * h >= P) {
      m_nTopOfs -= h;
    }
  }
  // ClampView may correct the offset, PlaceBand takes the band top from it and SetBandOnCurrent
  // the rectangle from that, so the order of the three matters.
  ClampView();
  PlaceBand();
  SetBandOnCurrent();
}

// Mirror of ScrollForNextLine; the caller has already moved to the new line and passes the band
// top from before the move.
void PrgEditModel::ScrollForPrevLine(ScrollMode mode, int oldBandTop) {
  const int h = m_nRowHeight;
  if (mode == ROW_MODE) {
    if (oldBandTop < 0 && CurRows() > 1) m_nTopOfs += h;
  } else {
    const int rows = CurRows();
    if (IsProtected(static_cast<std::size_t>(m_nCurLine)) && rows >= 2) {
      // An old band top of 20 and a protected line of three rows of 20 give -40, so the view moves
      // down by 40 and shows the line from its first row.
      const int newTop = oldBandTop - rows * h;
      if (newTop < 0) m_nTopOfs -= newTop;
    } else if (oldBandTop <= 0) {
      m_nTopOfs += rows > 1 ? rows * h : h;
    }
  }
  ClampView();
  PlaceBand();
  SetBandOnCurrent();
}

// Does nothing while the band's top is inside the client area; otherwise it shows the page the
// current line is on, as after scrolling the line out of sight.
void PrgEditModel::EnsureBandVisible() {
  if (m_vecLines.empty()) return;
  PlaceBand();
  const int clientBottom = m_rcClient.bottom - m_rcClient.top;
  if (m_nHLTop >= 0 && m_nHLTop <= clientBottom) return;
  const bool below = m_nHLTop > clientBottom;
  const long long row = LineTop(static_cast<std::size_t>(m_nCurLine)) / m_nRowHeight;
  const long long page = PageOfRow(row);
  const long long P = m_nPageHeight;
  if (page * P >= m_nTextHeight) return;
  long long top = -(page * P);
  // When the band was below the view and its page runs past the text end, the text end is aligned
  // with the page bottom instead.
  if (below && (page + 1) * P > m_nTextHeight) top = P - m_nTextHeight;
  m_nTopOfs = static_cast<int>(top);
  ClampView();
  PlaceBand();
  SetBandOnCurrent();
}

// ---------------------------------------------------------------------------------------------
// editing

void PrgEditModel::ChangeLine(std::size_t i, const PrgString& text, bool reclassify) {
  const int oldRows = m_vecLines[i].nRows;
  // Without reclassifying the old kind stays, so typing a cycle word does not lock the line under
  // the caret. Deletions reclassify.
  const int kind = reclassify ? PrgClassify(text) : m_vecLines[i].nKind;
  const int rows = PrgRowsFor(text.size(), m_nCharsPerRow);
  m_vecLines.SetText(i, text, rows, kind);
  m_nTextHeight += (rows - oldRows) * m_nRowHeight;
}

void PrgEditModel::InputKey(int code) {
  switch (code) {
    case 13:
    case 59: NewLine(); return;
    case 8: Backspace(); return;
    case 46: DeleteAtCaret(); return;
    case 38: CursorUp(); return;
    case 40: CursorDown(); return;
    case 37: CursorLeft(); return;
    case 39: CursorRight(); return;
    case 33: PageUp(); return;
    case 34: PageDown(); return;
    case 36: CaretHome(); return;
    case 35: CaretEnd(); return;
    default: break;
  }
  // Editing and cursor codes have returned by now, so a code reaches PrgKeyChar only when it has
  // no such meaning.
  const PrgChar ch = PrgKeyChar(code);
  if (ch) InsertChar(ch);
}

void PrgEditModel::InsertChar(PrgChar ch) {
  // An empty store gets a line first, so that the current line is a valid index below.
  if (m_vecLines.empty()) AppendEmptyLine();
  if (m_bSelection) EraseSelection();
  // Read after EraseSelection, which can move the current line.
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  if (IsProtected(cur)) return;
  const int C = m_nCharsPerRow;
  const int h = m_nRowHeight;
  const PrgLine& line = m_vecLines[cur];
  // With 40 characters per row a line takes at most 320 characters; further ones are dropped
  // without a change.
  if (!(line.nRows <= kMaxRows && static_cast<int>(line.strText.size()) < kMaxRows * C)) return;
  PrgString text = line.strText;
  const int col = std::min(std::max(m_nCaretCol, 0), static_cast<int>(text.size()));
  text.insert(text.begin() + col, ch);
  ChangeLine(cur, text, false);
  m_nCaretCol = col + 1;
  const int clientBottom = m_rcClient.bottom - m_rcClient.top;
  PlaceBand();
  // When the character has just filled a row and the line reaches below the client area, the view
  // moves on by one row.
  if (m_nHLTop + CurRows() * h > clientBottom && m_nCaretCol % C == 0) {
    m_nTopOfs -= h;
    ClampView();
    PlaceBand();
  }
  SetBandOnCurrent();
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(false);
}

// Exchanges the character before the caret. The length and so the rows stay the same, which is why
// neither the view nor the band is placed again.
void PrgEditModel::ReplaceLastChar(int code) {
  if (m_vecLines.empty()) return;
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  const PrgChar ch = PrgKeyChar(code);
  // A protected line keeps its text whichever key replaces the last character.
  if (!ch || IsProtected(cur)) return;
  PrgString text = m_vecLines[cur].strText;
  if (m_nCaretCol <= 0 || text.empty() || m_nCaretCol > static_cast<int>(text.size())) return;
  text[static_cast<std::size_t>(m_nCaretCol) - 1] = ch;
  ChangeLine(cur, text, false);
  UpdateCaretRect();
  OnInvalidate(false);
}

void PrgEditModel::NewLine() {
  if (m_vecLines.empty()) AppendEmptyLine();
  // Inserting a line shifts the line numbers a selection refers to.
  if (m_bSelection) ClearSelection();
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  PrgString text = m_vecLines[cur].strText;
  int col = std::min(std::max(m_nCaretCol, 0), static_cast<int>(text.size()));
  // A protected line is never split: the new line goes after it (or before it from column 0).
  if (IsProtected(cur) && col > 0) col = static_cast<int>(text.size());
  // Saved now, because PlaceBand overwrites m_nHLTop and the scroll step needs the position before
  // the move.
  const int oldBandTop = m_nHLTop;
  const bool movedDown = IsProtected(cur) && col == 0;  // the protected line moves down whole
  PrgLine next;
  next.strText = text.substr(static_cast<std::size_t>(col));
  // A protected line that moves down takes its kind along, and the line left in its place becomes
  // plain and empty.
  next.nKind = movedDown ? m_vecLines[cur].nKind : PrgClassify(next.strText);
  next.nRows = PrgRowsFor(next.strText.size(), m_nCharsPerRow);
  {
    const PrgString head = text.substr(0, static_cast<std::size_t>(col));
    const int oldRowsHere = m_vecLines[cur].nRows;
    const int rows = PrgRowsFor(head.size(), m_nCharsPerRow);
    m_vecLines.SetText(cur, head, rows, movedDown ? PRG_LINE_PLAIN : m_vecLines[cur].nKind);
    m_nTextHeight += (rows - oldRowsHere) * m_nRowHeight;
  }
  // Read after the split: the remaining head may have fewer rows than the line had, and scrolling
  // counts from the head's height.
  const int oldRows = CurRows();
  m_nTextHeight += next.nRows * m_nRowHeight;
  m_vecLines.Insert(cur + 1, std::move(next));
  m_nCurLine += 1;
  m_nCaretCol = 0;
  ScrollForNextLine(LINE_MODE, oldRows, oldBandTop);
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(false);
}

void PrgEditModel::Backspace() {
  if (!m_bCursorEnabled || m_vecLines.empty()) return;
  if (m_nCurLine == 0 && m_nCaretCol == 0) return;
  if (m_bSelection) {
    EraseSelection();
    return;
  }
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  if (IsProtected(cur)) return;
  const int C = m_nCharsPerRow;
  const int oldBandTop = m_nHLTop;
  PrgString text = m_vecLines[cur].strText;
  // Three cases follow: delete the character before the caret, join this line to the previous one,
  // or remove an empty line.
  if (!text.empty() && m_nCaretCol >= 1) {
    const int col = std::min(m_nCaretCol, static_cast<int>(text.size()));
    text.erase(static_cast<std::size_t>(col) - 1, 1);
    ChangeLine(cur, text, true);
    m_nCaretCol = col - 1;
    ClampView();  // a line one row shorter may leave the view past the text end
    PlaceBand();
    SetBandOnCurrent();
    // A caret now exactly at a row end is drawn on the row above, which may be out of view.
    if (m_nCaretCol > 0 && m_nCaretCol % C == 0) ScrollForPrevLine(ROW_MODE, m_nHLTop);
  } else if (!text.empty()) {
    const std::size_t prev = cur - 1;
    // Nothing joins into a protected line, and a full previous line takes nothing more.
    if (m_vecLines[prev].nRows >= kMaxRows || IsProtected(prev)) return;
    const int oldLen = Len(prev);
    const PrgString joined = m_vecLines[prev].strText + text;
    // The rows of the erased line leave the height here, before Erase drops them; ChangeLine then
    // adds what the joined line grows by.
    m_nTextHeight -= m_vecLines[cur].nRows * m_nRowHeight;
    m_vecLines.Erase(cur);
    ChangeLine(prev, joined, true);
    m_nCurLine -= 1;
    m_nCaretCol = oldLen;
    ScrollForPrevLine(LINE_MODE, oldBandTop);
  } else {
    // Removing an empty line alters no other text, so the caret may land at the end of a protected
    // line.
    m_nTextHeight -= m_vecLines[cur].nRows * m_nRowHeight;
    m_vecLines.Erase(cur);
    if (!m_vecLines.empty()) {
      m_nCurLine -= 1;
      m_nCaretCol = Len(static_cast<std::size_t>(m_nCurLine));
      ScrollForPrevLine(LINE_MODE, oldBandTop);
    }
  }
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(false);
}

void PrgEditModel::DeleteAtCaret() {
  if (m_vecLines.empty()) return;
  if (m_bSelection) {
    EraseSelection();
  } else {
    const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
    if (IsProtected(cur)) return;
    const PrgString text = m_vecLines[cur].strText;
    const int col = std::min(std::max(m_nCaretCol, 0), static_cast<int>(text.size()));
    // At the line end the next line is joined to this one; elsewhere one character goes. The caret
    // stays in place in both cases.
    if (col == static_cast<int>(text.size())) {
      // A protected next line is not pulled into this one.
      if (cur + 1 >= m_vecLines.size() || IsProtected(cur + 1)) return;
      const PrgString joined = text + m_vecLines[cur + 1].strText;
      m_nTextHeight -= m_vecLines[cur + 1].nRows * m_nRowHeight;
      m_vecLines.Erase(cur + 1);
      ChangeLine(cur, joined, true);
    } else {
      PrgString t = text;
      t.erase(static_cast<std::size_t>(col), 1);
      ChangeLine(cur, t, true);
    }
    // The text may now end above the view's bottom.
    ClampView();
    PlaceBand();
    SetBandOnCurrent();
  }
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(false);
}

void PrgEditModel::DeleteCurrentLine() {
  if (m_vecLines.empty()) return;
  m_bSelection = true;
  m_nSelStartLine = m_nSelEndLine = m_nCurLine;
  m_nSelStartCol = 0;
  // With -1 instead of the length the line itself goes, not just its text.
  m_nSelEndCol = -1;
  DeleteSelection();  // the line stays in the cut buffer
}

// Drops the copy that DeleteSelection puts into m_vecCut, and ends the selection even when
// DeleteSelection refuses a cut through a protected line.
void PrgEditModel::EraseSelection() {
  DeleteSelection();
  m_vecCut.clear();
  m_bSelection = false;
  m_nSelStartLine = m_nSelEndLine = 0;
  m_nSelStartCol = m_nSelEndCol = -1;
}

void PrgEditModel::ClearSelection() {
  m_nSelStartLine = m_nSelEndLine = 0;
  m_nSelStartCol = m_nSelEndCol = -1;
  m_bSelection = false;
  OnInvalidate(true);
}

void PrgEditModel::DeleteSelection() {
  const int n = static_cast<int>(m_vecLines.size());
  if (n == 0 || !m_bSelection) return;
  int sl = m_nSelStartLine, sc = m_nSelStartCol, el = m_nSelEndLine, ec = m_nSelEndCol;
  // Works on ordered local copies, since the selection may run upwards.
  if (el < sl || (el == sl && ec >= 0 && sc >= 0 && ec < sc)) {
    std::swap(sl, el);
    std::swap(sc, ec);
  }
  if (sl < 0 || sl >= n || el < 0) return;
  if (el >= n) {
    el = n - 1;
    ec = -1;
  }
  const bool wholeLines = ec < 0;  // "to the end": the line break goes too
  const std::size_t s = static_cast<std::size_t>(sl), e = static_cast<std::size_t>(el);
  const int startLen = Len(s), endLen = Len(e);
  sc = std::min(std::max(sc, 0), startLen);
  ec = ec < 0 ? endLen : std::min(ec, endLen);
  if (s == e && ec < sc) std::swap(sc, ec);
  // A protected line goes as a whole or not at all: a cut through its text is refused.
  auto partial = [&](std::size_t line, int a, int b) { return IsProtected(line) && !(a == 0 && b == Len(line)); };
  // Refused before anything has changed, so the cut buffer and the selection stay as they were.
  if (s == e ? partial(s, sc, ec) : (partial(s, sc, startLen) || partial(e, 0, ec))) return;

  // The buffer takes the lines from s to e whole, even when only part of the first and last is
  // removed.
  m_vecCut = m_vecLines.CopyRange(s, e);
  const PrgString head = m_vecLines[s].strText.substr(0, static_cast<std::size_t>(sc));
  const PrgString tail = m_vecLines[e].strText.substr(static_cast<std::size_t>(ec));
  // Cutting "G1X10", "M3", "G0Z5" from column 2 of the first to column 2 of the last leaves the
  // single line "G1Z5". Both parts are copied before EraseRange moves the lines.
  const PrgString merged = head + tail;
  if (e > s) m_vecLines.EraseRange(s + 1, e + 1);
  if (merged.empty() && wholeLines) {
    m_vecLines.Erase(s);
  } else {
    // An unchanged text keeps its kind, because a kind given by the LAB-block rule in SetText
    // cannot be found again from the text alone.
    const int kind = (s == e && merged == m_vecLines[s].strText) ? m_vecLines[s].nKind : PrgClassify(merged);
    m_vecLines.SetText(s, merged, PrgRowsFor(merged.size(), m_nCharsPerRow), kind);
  }
  m_nTextHeight = static_cast<int>(m_vecLines.TotalRows() * m_nRowHeight);
  // A deletion leaves at least one line, so that the caret has a place.
  if (m_vecLines.empty()) {
    AppendEmptyLine();
    m_nTopOfs = 0;
    m_nCurLine = 0;
    m_nCaretCol = 0;
  } else {
    m_nCurLine = std::min(sl, static_cast<int>(m_vecLines.size()) - 1);
    m_nCaretCol = std::min(sc, Len(static_cast<std::size_t>(m_nCurLine)));
  }
  ClampView();
  PlaceBand();
  EnsureBandVisible();
  SetBandOnCurrent();
  UpdateCaretRect();
  m_bSelection = false;
  m_nSelStartLine = m_nSelEndLine = 0;
  m_nSelStartCol = m_nSelEndCol = -1;
  UpdateScrollBar();
  OnInvalidate(false);
}

bool PrgEditModel::FindText(int direction, const PrgString& what, int option) {
  if (what.empty() || m_vecLines.empty()) return false;
  PrgString text = what;
  // Option bit 1 asks for a blank on each side of the word; the blanks belong to the match and so
  // to the selection.
  if (option & 1) text = u" " + what + u" ";
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  const std::size_t len = text.size();
  long long hitLine = -1;
  std::size_t hitCol = 0;
  if (direction == 0) {
    const PrgString& t = m_vecLines[cur].strText;
    // The search starts at the caret, and a hit puts the caret behind itself, so a repeated
    // forward search goes on to the next one.
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(m_nCaretCol, 0)), t.size());
    std::size_t p = t.find(text, from);
    if (p != PrgString::npos) {
      hitLine = static_cast<long long>(cur);
      hitCol = p;
    }
    if (hitLine < 0)
      m_vecLines.ForEach(cur + 1, [&](std::size_t i, const PrgLine& l) {
        const std::size_t q = l.strText.find(text);
        if (q == PrgString::npos) return true;
        hitLine = static_cast<long long>(i);
        hitCol = q;
        return false;
      });
  } else {
    // Backward: on the current line only matches that end before the caret (before the last
    // match when one is selected), so repeated searches walk up through the text.
    int limit = std::max(m_nCaretCol, 0);
    if (m_bSelection && m_nSelStartLine == m_nCurLine && m_nSelStartCol >= 0)
      limit = std::min(limit, std::min(m_nSelStartCol, m_nSelEndCol < 0 ? limit : m_nSelEndCol));
    const PrgString& t = m_vecLines[cur].strText;
    // The test keeps the unsigned difference below from wrapping. With a limit of 10 and 3
    // characters, rfind starts at column 7, so a hit ends at column 10 or before.
    if (static_cast<std::size_t>(limit) >= len) {
      const std::size_t p = t.rfind(text, static_cast<std::size_t>(limit) - len);
      if (p != PrgString::npos) {
        hitLine = static_cast<long long>(cur);
        hitCol = p;
      }
    }
    if (hitLine < 0 && cur > 0)
      m_vecLines.ForEachBack(cur - 1, [&](std::size_t i, const PrgLine& l) {
        const std::size_t q = l.strText.rfind(text);
        if (q == PrgString::npos) return true;
        hitLine = static_cast<long long>(i);
        hitCol = q;
        return false;
      });
  }
  // The search does not wrap around the text, and without a hit the caret and selection stay
  // unchanged.
  if (hitLine < 0) return false;
  m_nSelStartLine = m_nSelEndLine = static_cast<int>(hitLine);
  m_nSelStartCol = static_cast<int>(hitCol);
  m_nSelEndCol = static_cast<int>(hitCol + len);
  // Set before SetCaret, whose UpdateScrollBar call resets the selection ends while this is false.
  m_bSelection = true;
  SetCaret(static_cast<int>(hitLine), static_cast<int>(hitCol + len));
  return true;
}

// While disabled, Backspace and the four cursor moves return early; paging, CaretHome and CaretEnd
// do not look at the flag.
void PrgEditModel::EnableCursor(bool enable) {
  m_bCursorEnabled = enable;
  OnInvalidate(true);
}

// ---------------------------------------------------------------------------------------------
// moves

void PrgEditModel::UpdateSelectionEnd() {
  if (!m_bSelection || m_vecLines.empty()) return;
  m_nSelEndLine = m_nCurLine;
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  // On a protected line the end goes to the line end, since DeleteSelection refuses a cut inside
  // its text.
  m_nSelEndCol = IsProtected(cur) ? Len(cur) : m_nCaretCol;
}

// An active selection follows the caret, so plain cursor moves extend it.
void PrgEditModel::AfterArrow() {
  UpdateSelectionEnd();
  UpdateScrollBar();
  OnInvalidate(false);
}

void PrgEditModel::NextLine() {
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  if (cur + 1 >= m_vecLines.size()) return;
  const int C = m_nCharsPerRow;
  // Taken before the line changes. With 40 characters per row, column 50 of a wrapped line leads
  // to column 10 of the next, or to its end if that is shorter.
  const int oldRows = CurRows();
  const int oldBandTop = m_nHLTop;
  const int c = m_nCaretCol;
  m_nCurLine += 1;
  const int newLen = Len(cur + 1);
  // From a wrapped line the caret keeps its x-column, on the first row of the next line.
  if (oldRows > 1)
    m_nCaretCol = std::min(c % C, newLen);
  else
    m_nCaretCol = std::min(c, newLen);
  ScrollForNextLine(LINE_MODE, oldRows, oldBandTop);
}

void PrgEditModel::PrevLine() {
  if (m_nCurLine <= 0) return;
  const int C = m_nCharsPerRow;
  const int oldBandTop = m_nHLTop;
  const int c = m_nCaretCol;
  m_nCurLine -= 1;
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  const int len = Len(cur);
  const int rows = Rows(cur);
  // A shorter line takes the caret at its end, and a wrapped one on its last row: column 10 going
  // up into three rows of 40 becomes 2 * 40 + 10 = 90, limited to the line's length.
  if (len < c)
    m_nCaretCol = len;
  else if (rows > 1)
    m_nCaretCol = std::min((rows - 1) * C + c % C, len);
  else
    m_nCaretCol = c;
  ScrollForPrevLine(LINE_MODE, oldBandTop);
}

void PrgEditModel::CursorDown() {
  if (!m_bCursorEnabled || m_vecLines.empty()) return;
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  const int C = m_nCharsPerRow;
  const int r = Rows(cur);
  const int n = Len(cur);
  const int c = m_nCaretCol;
  // The caret's row counted from 1, with 0 for column 0; when it equals the line's row count, the
  // next step leaves the line.
  const int ceilRow = (c + C - 1) / C;
  if (ceilRow != r && r > 1 && c != n) {
    // From column 0 the target is C + 1, since a caret at column C would still be drawn on the
    // first row.
    m_nCaretCol = c == 0 ? std::min(C + 1, n) : std::min(c + C, n);
    // A wrapped protected line is passed in one step instead of row by row.
    if (IsProtected(cur) && r >= 2) {
      NextLine();
    } else if (m_nHLTop + r * m_nRowHeight >= m_nPageHeight) {
      m_nTopOfs -= m_nRowHeight;
      ClampView();
      PlaceBand();
      SetBandOnCurrent();
    }
  } else {
    NextLine();
  }
  // Comes before UpdateCaretRect because it may move the band the caret rectangle is measured
  // from.
  EnsureBandVisible();
  UpdateCaretRect();
  AfterArrow();
}

void PrgEditModel::CursorUp() {
  if (!m_bCursorEnabled || m_vecLines.empty()) return;
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  const int C = m_nCharsPerRow;
  // The caret leaves the line from its first row, and from any row of a wrapped protected line.
  if (m_nCaretCol < C || (IsProtected(cur) && Rows(cur) >= 2)) {
    PrevLine();
  } else {
    m_nCaretCol -= C;
    ScrollForPrevLine(ROW_MODE, m_nHLTop);
  }
  EnsureBandVisible();
  UpdateCaretRect();
  AfterArrow();
}

void PrgEditModel::CursorLeft() {
  if (!m_bCursorEnabled || m_vecLines.empty()) return;
  const int C = m_nCharsPerRow;
  if (m_nCaretCol > 0) {
    m_nCaretCol -= 1;
    // A column that is a multiple of C is drawn at the end of the row above, so that row may have
    // to come into view.
    if (m_nCaretCol > 0 && m_nCaretCol % C == 0) ScrollForPrevLine(ROW_MODE, m_nHLTop);
  } else if (m_nCurLine > 0) {
    const int oldBandTop = m_nHLTop;
    m_nCurLine -= 1;
    m_nCaretCol = Len(static_cast<std::size_t>(m_nCurLine));
    ScrollForPrevLine(LINE_MODE, oldBandTop);
  }
  EnsureBandVisible();
  UpdateCaretRect();
  AfterArrow();
}

void PrgEditModel::CursorRight() {
  if (!m_bCursorEnabled || m_vecLines.empty()) return;
  // A protected line has no stepping to the right: the key reports its cycle and the caret stays.
  if (ArrowShown()) {
    ReportCycle();
    return;
  }
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  const int C = m_nCharsPerRow;
  const int n = Len(cur);
  if (m_nCaretCol >= n) {
    if (cur + 1 < m_vecLines.size()) {
      const int oldRows = CurRows();
      const int oldBandTop = m_nHLTop;
      m_nCurLine += 1;
      m_nCaretCol = 0;
      ScrollForNextLine(LINE_MODE, oldRows, oldBandTop);
    }
  } else {
    m_nCaretCol += 1;
    if (m_nCaretCol % C == 0) ScrollForNextLine(ROW_MODE, 0, m_nHLTop);
  }
  UpdateCaretRect();
  AfterArrow();
}

void PrgEditModel::CaretHome() {
  if (m_vecLines.empty()) return;
  m_nCaretCol = 0;
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(false);
}

void PrgEditModel::CaretEnd() {
  if (m_vecLines.empty()) return;
  m_nCaretCol = Len(static_cast<std::size_t>(m_nCurLine));
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(false);
}

// Moves the view by a page counted from the current line's page, and keeps the band at the same
// height within the page. Returns false when nothing moved; upwards it returns true for any text
// that has lines.
bool PrgEditModel::MovePage(int direction) {
  if (m_vecLines.empty()) return false;
  PlaceBand();
  const long long P = m_nPageHeight;
  const long long T = m_nTextHeight;
  const int h = m_nRowHeight;
  const int clientBottom = m_rcClient.bottom - m_rcClient.top;
  const bool bandVisible = m_nHLTop >= 0 && m_nHLTop <= clientBottom;
  const long long bandY = LineTop(static_cast<std::size_t>(m_nCurLine));
  const long long page = PageOfRow(bandY / h);
  long long top;
  if (direction > 0) {
    // At the text end the move is refused only while the band can be seen; with the band scrolled
    // away it still runs and brings it back.
    if (-static_cast<long long>(m_nTopOfs) + P >= T && bandVisible) return false;
    // With a page of 200 and a text of 500, a band on page 0 leads to -200. From page 1 the next
    // page would end at 600, so the view aligns with the text end at -300.
    if (T < P)
      top = 0;
    else if ((page + 2) * P > T)
      top = P - T;
    else
      top = -((page + 1) * P);
  } else {
    top = page > 0 ? -((page - 1) * P) : 0;
  }
  if (top > 0) top = 0;
  const long long inPage = bandY - page * P;  // the band's height within its page
  m_nTopOfs = static_cast<int>(top);
  ClampView();
  // With an offset of -300, a band height of 40 in the page and rows of 20, this is the line at
  // row 340 / 20 = 17.
  std::size_t line = m_vecLines.LineAtRow((-static_cast<long long>(m_nTopOfs) + inPage) / h);
  // Past the text end (an end-aligned last page) the band goes to the last line.
  if (line >= m_vecLines.size()) line = m_vecLines.size() - 1;
  m_nCurLine = static_cast<int>(line);
  m_nCaretCol = 0;
  PlaceBand();
  SetBandOnCurrent();
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(false);
  return true;
}

bool PrgEditModel::PageDown() { return MovePage(1); }
bool PrgEditModel::PageUp() { return MovePage(-1); }

// A line of -1 means the last one; other lines outside the text are ignored, and the column is
// limited to the line's length.
void PrgEditModel::SetCaret(int line, int column) {
  const int n = static_cast<int>(m_vecLines.size());
  if (n == 0) return;
  if (line == -1) line = n - 1;
  if (line < 0 || line >= n) return;
  m_nCaretCol = std::min(std::max(column, 0), Len(static_cast<std::size_t>(line)));
  // The view jumps to the line's page only when the line changes; a move within the line leaves
  // the offset alone.
  if (line != m_nCurLine) {
    const long long y = LineTop(static_cast<std::size_t>(line));
    const long long P = m_nPageHeight;
    const long long T = m_nTextHeight;
    if (T < P) {
      m_nTopOfs = 0;
    } else {
      const long long page = PageOfRow(y / m_nRowHeight);
      long long top = -(page * P);
      if ((page + 1) * P > T) top = P - T;
      m_nTopOfs = static_cast<int>(std::min(0LL, top));
    }
    m_nCurLine = line;
  }
  ClampView();
  PlaceBand();
  SetBandOnCurrent();
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(true);
}

// ---------------------------------------------------------------------------------------------
// scroll bar and wheel

bool PrgEditModel::Scroll(int code, int pos) {
  // Moves the view and not the current line, so the band can leave the client area; a later
  // CursorUp or CursorDown brings it back through EnsureBandVisible.
  const int h = m_nRowHeight;
  const int P = m_nPageHeight;
  const int T = m_nTextHeight;
  switch (code) {
    case SC_LINEUP:
      if (m_nTopOfs == 0) return false;
      m_nTopOfs += h;
      break;
    case SC_LINEDOWN:
      if (-m_nTopOfs + P >= T || T < P) return false;
      m_nTopOfs -= h;
      break;
    case SC_THUMBTRACK:
      // This position is one past the last row, so it is not followed and the bar is set back to
      // the present state.
      if (pos == T / h) {
        UpdateScrollBar();
        return false;
      }
      // Here pos is a row number, and its distance from m_nTopRow gives the shift: from row 5 to
      // row 8 the offset falls by three rows.
      if (pos == 0)
        m_nTopOfs = 0;
      else
        m_nTopOfs += (m_nTopRow - pos) * h;
      break;
    case SC_TOP: m_nTopOfs = 0; break;
    // For a text shorter than the page this is positive, and ClampView brings it back to 0.
    case SC_BOTTOM: m_nTopOfs = P - T; break;
    default: break;
  }
  ClampView();
  PlaceBand();
  SetBandOnCurrent();
  UpdateScrollBar();
  UpdateCaretRect();
  OnInvalidate(code == SC_THUMBTRACK && pos == 0);
  return true;
}

// Moves one row a call, whatever the size of delta, and returns false when the view is already at
// that end.
bool PrgEditModel::Wheel(int delta) {
  const int h = m_nRowHeight;
  const int P = m_nPageHeight;
  const int T = m_nTextHeight;
  if (T < P) return false;
  // With a text of 500, a page of 200 and rows of 20 the last position is 15.
  if (delta < 0 && m_nScrollPos >= (T - P) / h) return false;
  if (delta > 0 && m_nScrollPos <= 0) return false;
  m_nTopOfs += delta > 0 ? h : -h;
  ClampView();
  PlaceBand();
  UpdateScrollBar();
  SetBandOnCurrent();
  UpdateCaretRect();
  OnInvalidate(false);
  return true;
}

// ---------------------------------------------------------------------------------------------
// layout

void PrgEditModel::Relayout() {
  const PrgString text = GetText();
  if (!text.empty()) {
    // SetText clears the store and marks the whole text as changed, so the pending change record
    // is saved around it; a new wrapping is no edit.
    const PrgLineStore::Pending pending = m_vecLines.SavePending();
    SetText(text);  // re-wrapped for the new width, view at the top, caret on line 0
    m_vecLines.RestorePending(pending);
    return;
  }
  // Reached with no line at all or with a single empty one, where SetText would leave the store
  // empty.
  RecalcMetrics();
  m_nTextHeight = static_cast<int>(m_vecLines.TotalRows() * m_nRowHeight);
  if (m_vecLines.empty()) AppendEmptyLine();
  PlaceBand();
  SetBandOnCurrent();
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(false);
}

// Checks the rules that tie lines, band, view and caret together and stops at the first one
// broken, naming it in *why, which may be null.
bool PrgEditModel::CheckInvariants(std::string* why) const {
  auto fail = [&](const char* what) {
    if (why) *why = what;
    return false;
  };
  if (m_nTextHeight != m_vecLines.TotalRows() * m_nRowHeight) return fail("text height != rows * h");
  if (m_vecLines.empty()) return true;
  if (m_nCurLine < 0 || m_nCurLine >= static_cast<int>(m_vecLines.size())) return fail("current line out of range");
  const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
  // A column equal to the length is valid: the caret then stands after the last character.
  if (m_nCaretCol < 0 || m_nCaretCol > Len(cur)) return fail("caret column out of range");
  if (m_nHLTop != m_nTopOfs + LineTop(cur)) return fail("band not on the current line");
  if (m_rcBand.top != m_nHLTop || m_rcBand.bottom != m_nHLTop + Rows(cur) * m_nRowHeight)
    return fail("band rectangle stale");
  if (m_nTopOfs > 0 || m_nTopOfs % m_nRowHeight != 0) return fail("top offset not a row multiple <= 0");
  if (m_nTopOfs < std::min(0, m_nPageHeight - m_nTextHeight)) return fail("view past the text end");
  bool rowsOk = true;
  m_vecLines.ForEach(0, [&](std::size_t, const PrgLine& l) {
    rowsOk = l.nRows == PrgRowsFor(l.strText.size(), m_nCharsPerRow);
    return rowsOk;
  });
  return rowsOk ? true : fail("stale rows");
}
