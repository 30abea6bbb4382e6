/*
 * Lays out text lines as positioned items, wrapped to the client width, and moves a cursor over
 * them. DrawRows rebuilds the item list and rectangles from the top line, cursor and metrics; each
 * move changes those and then calls it. Scrolling decisions use the rectangles of the previous
 * layout, so they must be made before DrawRows. The lines are held by pointer and split again on
 * each use, so the list must outlive its use here. SetMetrics does not lay out again by itself.
 */
#include "V70TextView.h"

#include <algorithm>
#include <climits>

namespace v70text {

namespace {

// Layout sums in a wider type, stored saturated: metrics or words beyond any font or window give
// far-off coordinates, never wrapped-around ones.
int Sat(long long v) { return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v))); }

// Capping the count at INT_MAX keeps the product inside long long before Sat narrows it.
int Width(size_t chars, int charWidth) {
  return Sat(static_cast<long long>(std::min<size_t>(chars, INT_MAX)) * charWidth);
}

// An item's cell: its characters and one empty cell after them.
int ItemWidth(size_t chars, int charWidth) { return Width(chars + 1, charWidth); }

// The cursor item keeps to the new line's items; -1 only on a line without any.
int ClampItem(int item, int count) { return std::max(std::min(item, count - 1), count > 0 ? 0 : -1); }

}  // namespace

void TextView::SetMetrics(int charWidth, int lineHeight, int clientWidth, int clientHeight) {
  m_nCharWidth = charWidth;
  m_nLineHeight = lineHeight;
  m_nClientWidth = clientWidth;
  m_nClientHeight = clientHeight;
  // Adding 0.5 rounds to the nearest row count: height 104 with 16 per row is 6.5 and gives 7
  // rows, so the page height of 112 may exceed the client height.
  const double rows = lineHeight > 0 ? static_cast<double>(clientHeight) / lineHeight + 0.5 : 0;
  // The limit is tested as a double, because converting an out-of-range double to int is
  // undefined.
  m_nRowsPerPage = rows >= INT_MAX ? INT_MAX : rows > 0 ? static_cast<int>(rows) : 0;
  m_nPageHeight = Sat(static_cast<long long>(m_nRowsPerPage) * lineHeight);
}

void TextView::SetLines(const std::vector<std::wstring>* lines) {
  m_nCursorLine = m_nCursorItem = m_nDrawnLines = m_nTopLine = 0;
  m_nRowsOfTopLine = 0;
  m_cursorRect = Rect();
  m_lines = lines;
  DrawRows();
}

void TextView::Clear() {
  m_nCursorLine = m_nCursorItem = m_nDrawnLines = m_nTopLine = 0;
  m_nRowsOfTopLine = 0;
  m_cursorRect = Rect();
  m_cursorLineRect = Rect();
  m_lines = nullptr;
  m_items.clear();
  m_bFilled = false;
}

// A missing list or a line out of range counts as a line without items, so callers need no check
// of their own.
std::vector<std::wstring> TextView::Items(int line) const {
  if (!m_lines || line < 0 || line >= static_cast<int>(m_lines->size())) return {};
  return m_split((*m_lines)[static_cast<size_t>(line)]);
}

int TextView::ItemCount(int line) const { return static_cast<int>(Items(line).size()); }

void TextView::DrawRows() {
  m_items.clear();
  m_highlightRect = Rect();
  m_bFilled = m_lines != nullptr;
  if (!HasLines()) return;
  // Starts at one row; DrawLine adds one for each wrap of the top line.
  m_nRowsOfTopLine = 1;
  const int count = static_cast<int>(m_lines->size());
  // Each line takes at least one row, so this is an upper limit; wrapped lines end the loop sooner
  // through the height test.
  const int visible = std::min(m_nRowsPerPage, count - m_nTopLine);
  m_nDrawnLines = 0;
  int y = 0;
  for (int line = m_nTopLine; line < m_nTopLine + visible; ++line) {
    if (y >= m_nClientHeight) break;
    bool highlighted = false;
    const size_t firstItem = m_items.size();
    if (line == m_nCursorLine) {
      // Must run before DrawLine, which moves y past the line's wrapped rows; this call gets y by
      // value.
      DrawCursorLine(line, y);
      if (m_bLineHighlight) {
        m_highlightRect = m_cursorLineRect;
        highlighted = true;
      }
    }
    DrawLine(line, highlighted, y);
    // The cursor item counts within its line, so firstItem turns it into an index of m_items. The
    // bound check matters because SetCursor does not limit the item to the line's length.
    if (line == m_nCursorLine && !m_bLineHighlight && m_nCursorItem >= 0 &&
        firstItem + static_cast<size_t>(m_nCursorItem) < m_items.size())
      m_items[firstItem + static_cast<size_t>(m_nCursorItem)].highlighted = true;
    ++m_nDrawnLines;
    y = Sat(static_cast<long long>(y) + m_nLineHeight);
  }
}

// Leaves y on the line's last row; the caller adds the step to the next line.
void TextView::DrawLine(int line, bool highlighted, int& y) {
  const std::vector<std::wstring> items = Items(line);
  int x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const int w = ItemWidth(items[i].size(), m_nCharWidth);
    // The first item never wraps, so one wider than the window keeps its row instead of leaving an
    // empty one. With 10 per character and width 100, "G01", "X100" and "Z50" need 40, 50 and 40;
    // the third would end at 130 and starts a new row.
    if (i > 0 && static_cast<long long>(x) + w > m_nClientWidth) {
      y = Sat(static_cast<long long>(y) + m_nLineHeight);
      x = 0;
      if (line == m_nTopLine) ++m_nRowsOfTopLine;
    }
    m_items.push_back({items[i], x, y, highlighted});
    x = Sat(static_cast<long long>(x) + w);
  }
}

// Repeats the wrap rule of DrawLine and CountRows; the three must agree, or the cursor rectangle
// and scrolling no longer match the drawn items. The cursor rectangle leaves out the empty cell
// after the item and stays empty when the line has no such item.
void TextView::DrawCursorLine(int line, int y) {
  const std::vector<std::wstring> items = Items(line);
  int x = 0, rows = 1;
  const int top = y;
  m_cursorRect = Rect();
  m_cursorLineRect = Rect();
  for (size_t i = 0; i < items.size(); ++i) {
    const int w = ItemWidth(items[i].size(), m_nCharWidth);
    if (i > 0 && static_cast<long long>(x) + w > m_nClientWidth) {
      y = Sat(static_cast<long long>(y) + m_nLineHeight);
      ++rows;
      x = 0;
    }
    if (static_cast<int>(i) == m_nCursorItem)
      m_cursorRect = {x, y, Sat(static_cast<long long>(x) + Width(items[i].size(), m_nCharWidth)),
                      Sat(static_cast<long long>(y) + m_nLineHeight)};
    x = Sat(static_cast<long long>(x) + w);
  }
  // Also for a line without items: the view scrolls by this rectangle.
  m_cursorLineRect = {0, top, m_nClientWidth, Sat(top + static_cast<long long>(rows) * m_nLineHeight)};
}

// Adds to the caller's values instead of setting them: pass rows as 1, while y may accumulate over
// several lines. A line that wraps once at height 20 takes y from 0 to 40 and rows from 1 to 2.
void TextView::CountRows(int line, int& rows, int& y) const {
  y = Sat(static_cast<long long>(y) + m_nLineHeight);
  const std::vector<std::wstring> items = Items(line);
  int x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const int w = ItemWidth(items[i].size(), m_nCharWidth);
    if (i > 0 && static_cast<long long>(x) + w > m_nClientWidth) {
      y = Sat(static_cast<long long>(y) + m_nLineHeight);
      ++rows;
      x = 0;
    }
    x = Sat(static_cast<long long>(x) + w);
  }
}

void TextView::ClampTop() {
  const int last = m_lines ? static_cast<int>(m_lines->size()) - 1 : 0;
  m_nTopLine = std::max(0, std::min(m_nTopLine, std::max(0, last)));
}

// Call after the cursor line has changed and before DrawRows: the rectangle still belongs to the
// line just left, while r and yNew measure the new one.
void TextView::ScrollToCursorLine() {
  const int b = m_cursorLineRect.bottom;
  int r = 1, yNew = 0;
  CountRows(m_nCursorLine, r, yNew);
  const int t = m_nRowsOfTopLine, h = m_nClientHeight;
  // The line just left ended at the page's bottom. A new line with more rows than the top line
  // needs several lines scrolled off, otherwise one is enough.
  if (b >= m_nPageHeight) {
    if (r > 1 && t < r) {
      m_nTopLine = Sat(static_cast<long long>(m_nTopLine) + r - t + 1);
      if (m_cursorLineRect.top < h) ++m_nTopLine;
    } else {
      ++m_nTopLine;
    }
  } else if (!(static_cast<long long>(b) + yNew < h || r <= 1) && m_nLineHeight > 0) {
    // k is the number of rows that stick out below. With client height 100, row height 20, b 80
    // and a three-row line, k is (80 + 60 - 100) / 20 = 2; a one-row top line then scrolls by 2
    // lines, a two-row one by 1.
    const int k = Sat((static_cast<long long>(b) + yNew - h) / m_nLineHeight);
    if (k != 0) m_nTopLine = Sat(m_nTopLine + (t >= k ? 1LL : static_cast<long long>(k) - t + 1));
  }
  ClampTop();
}

bool TextView::MoveCursorDown() {
  if (!HasLines() || m_bLineHighlight) return false;
  if (m_nCursorLine >= static_cast<int>(m_lines->size()) - 1) return false;
  ++m_nCursorLine;
  // The new line may be shorter, so the item is pulled back to its last one.
  m_nCursorItem = ClampItem(m_nCursorItem, ItemCount(m_nCursorLine));
  ScrollToCursorLine();
  DrawRows();
  return true;
}

bool TextView::MoveCursorUp() {
  if (!HasLines() || m_bLineHighlight || m_nCursorLine <= 0) return false;
  --m_nCursorLine;
  m_nCursorItem = ClampItem(m_nCursorItem, ItemCount(m_nCursorLine));
  // The rectangle is that of the line just left; if it stood at the top, the new line lies above
  // the view.
  if (m_cursorLineRect.top <= 0) m_nTopLine = std::max(0, m_nTopLine - 1);
  DrawRows();
  return true;
}

bool TextView::MoveCursorLeft() {
  if (!HasLines() || m_bLineHighlight) return false;
  if (m_nCursorItem > 0) {
    --m_nCursorItem;
  } else {
    if (m_nCursorLine <= 0) return false;
    --m_nCursorLine;
    // A line without items gives -1; the next step left or right then leaves that line.
    m_nCursorItem = ItemCount(m_nCursorLine) - 1;
    if (m_cursorLineRect.top <= 0) m_nTopLine = std::max(0, m_nTopLine - 1);
  }
  DrawRows();
  return true;
}

bool TextView::MoveCursorRight() {
  if (!HasLines() || m_bLineHighlight) return false;
  const int n = ItemCount(m_nCursorLine);
  if (m_nCursorItem >= n - 1) {
    if (m_nCursorLine >= static_cast<int>(m_lines->size()) - 1) return false;
    ++m_nCursorLine;
    m_nCursorItem = 0;
    ScrollToCursorLine();
  } else {
    ++m_nCursorItem;
  }
  DrawRows();
  return true;
}

// The last drawn line becomes the new top, so one line carries over between pages. Line
// highlighting does not block paging, unlike the single cursor moves.
bool TextView::PageDown() {
  if (!HasLines() || m_nDrawnLines <= 0) return false;
  const int last = m_nTopLine + m_nDrawnLines - 1;
  if (last >= static_cast<int>(m_lines->size()) - 1) return false;
  m_nTopLine = m_nCursorLine = last;
  m_nCursorItem = 0;
  DrawRows();
  return true;
}

int TextView::FindPageStart(int t) const {
  if (m_nClientHeight <= 0) return t;
  int y = 0;
  while (t > 0) {
    int rows = 1;
    CountRows(t, rows, y);
    --t;
    if (y >= m_nClientHeight) break;
  }
  return t;
}

bool TextView::PageUp() {
  if (!HasLines()) return false;
  const int t = m_nTopLine - 1;
  const int top = t <= 0 ? 0 : FindPageStart(t);
  m_nTopLine = m_nCursorLine = top;
  m_nCursorItem = 0;
  DrawRows();
  return true;
}

void TextView::SetCursor(int line, int item) {
  if (!m_lines) return;
  const int count = static_cast<int>(m_lines->size());
  if (count == 0) {
    m_nCursorLine = 0;
    m_nTopLine = 0;
    DrawRows();
    return;
  }
  // A line past the end (a stale executing-line notice) goes to the last line.
  line = std::max(0, std::min(line, count - 1));
  item = std::max(0, item);
  // A backward jump puts the target line at the top, even if it was already in view.
  if (line < m_nCursorLine) m_nTopLine = line;
  m_nCursorLine = line;
  m_nCursorItem = item;
  if (line == 0) {
    m_nTopLine = 0;
    DrawRows();
    return;
  }
  // Both tests use the last layout: m_cursorRect is still the old cursor's, and m_nDrawnLines
  // tells whether the target was drawn.
  if (m_cursorRect.bottom >= m_nClientHeight || line > m_nTopLine + m_nDrawnLines - 1) m_nTopLine = line;
  DrawRows();
}

}  // namespace v70text
