// The V70 program text view's layout and cursor, without any window: the program is a list of
// lines, each split into items (the core's words); a line is drawn as a row of items with one empty
// character cell after each, wrapped onto further rows at item boundaries (the first item never
// wraps), and the cursor stands on one item (line, item). Widths come from one character width
// (a fixed-pitch font). The window draws what DrawRows lays out.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace v70text {

using Splitter = std::function<std::vector<std::wstring>(const std::wstring& line)>;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};

struct DrawnItem {
  std::wstring text;
  int x = 0, y = 0;
  bool highlighted = false;  // drawn in the cursor text colour (the cursor item or the highlighted line)
};

class TextView {
 public:
  explicit TextView(Splitter split) : m_split(std::move(split)) {}

  // Font and client metrics (the window's Reformat); rows per page to the nearest whole row.
  void SetMetrics(int charWidth, int lineHeight, int clientWidth, int clientHeight);
  // A new version of the program (not owned): cursor and scrolling back to the start, laid out.
  void SetLines(const std::vector<std::wstring>* lines);
  void Clear();
  // Lays out the visible rows: items, the cursor cell and the cursor line's rows.
  void DrawRows();

  // Cursor keys: true when something changed (the window then repaints). None acts without
  // lines or in line-highlight mode.
  bool MoveCursorDown();
  bool MoveCursorUp();
  bool MoveCursorLeft();
  bool MoveCursorRight();
  bool PageUp();
  bool PageDown();
  // The cursor to (line, item), scrolled into view; a line past the end goes to the last line.
  void SetCursor(int line, int item);

  int ItemCount(int line) const;
  bool HasLines() const { return m_lines && !m_lines->empty(); }
  const std::vector<std::wstring>* Lines() const { return m_lines; }

  // What DrawRows laid out.
  bool m_bFilled = false;  // the background was drawn (a program vector exists)
  std::vector<DrawnItem> m_items;
  Rect m_cursorRect;      // the cursor item's cell
  Rect m_cursorLineRect;  // the rows of the cursor line
  Rect m_highlightRect;   // filled with the cursor colour in line-highlight mode (else empty)
  int m_nDrawnLines = 0;

  int m_nCursorLine = 0;
  int m_nCursorItem = 0;
  int m_nTopLine = 0;
  int m_nRowsOfTopLine = 1;
  bool m_bLineHighlight = false;

  int m_nCharWidth = 0;
  int m_nLineHeight = 0;
  int m_nClientWidth = 0;
  int m_nClientHeight = 0;
  int m_nRowsPerPage = 0;
  int m_nPageHeight = 0;

 private:
  std::vector<std::wstring> Items(int line) const;
  void DrawLine(int line, bool highlighted, int& y);
  void DrawCursorLine(int line, int y);
  void CountRows(int line, int& rows, int& y) const;
  void ScrollToCursorLine();
  int FindPageStart(int t) const;
  void ClampTop();

  Splitter m_split;
  const std::vector<std::wstring>* m_lines = nullptr;
};

}  // namespace v70text
