// Text model and view arithmetic of the program editor, free of any window code so it can be
// tested natively. The window class derives from PrgEditModel, measures its font, paints, and
// turns the three hooks (invalidate, scroll bar changed, cycle report) into Windows calls.
//
// Characters are UTF-16 code units on every platform (std::u16string): on Windows a wchar_t text
// converts by a plain copy, on Linux wchar_t is 32-bit and is not used here.
//
// Lines live in a chunked store (runs of a few hundred lines with cached row sums), so that the
// per-keystroke work (locating the current line, its y position, inserting or removing a line,
// finding the line under a row) is bounded by the chunk size and the number of chunks, never by
// a walk over every line of a long program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// <commdlg.h> maps FindText to FindTextW; the editor's search keeps its own name whatever was
// included first (call the common dialog as FindTextW).
#ifdef FindText
#undef FindText
#endif

using PrgString = std::u16string;
using PrgChar = char16_t;

// Kinds above 0 are protected: drawn on a band and never edited character by character.
enum PrgLineKind { PRG_LINE_PLAIN = 0, PRG_LINE_CYCLE = 1, PRG_LINE_WORKPIECE = 2, PRG_LINE_LAB = 3 };

struct PrgLine {
  int nRows = 1;
  PrgString strText;
  int nDelMark = 0;
  int nDelStart = 0;
  int nDelEnd = -1;
  int nKind = PRG_LINE_PLAIN;
};

struct PrgRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Kind of a line by the words it contains (first found wins).
int PrgClassify(const PrgString& text);
// Cycle code reported for a line (0 when it calls none of the known cycles).
int PrgCycleCode(const PrgString& text);
// Character a key code inserts, 0 when the code inserts nothing.
PrgChar PrgKeyChar(int code);
// Rows of a text wrapped at C characters per row (1 for an empty text).
int PrgRowsFor(std::size_t length, int charsPerRow);

class PrgLineStore {
 public:
  std::size_t size() const { return m_nCount; }
  bool empty() const { return m_nCount == 0; }
  long long TotalRows() const { return m_nRows; }
  const PrgLine& operator[](std::size_t i) const;

  void Assign(std::vector<PrgLine>&& lines);
  void Append(PrgLine&& line);  // at the end, filling chunks to their size (loading)
  void Clear();
  std::vector<PrgLine> CopyRange(std::size_t first, std::size_t last) const;  // [first, last]
  void SetText(std::size_t i, const PrgString& text, int rows, int kind);
  void SetRows(std::size_t i, int rows);
  void Insert(std::size_t i, PrgLine line);
  void Erase(std::size_t i);
  void EraseRange(std::size_t first, std::size_t last);  // [first, last)
  // Rows of the lines before line i.
  long long RowsBefore(std::size_t i) const;
  // Line holding absolute row r, or size() when r is past the text.
  std::size_t LineAtRow(long long r) const;
  // Re-wraps every line for a new row width.
  void Rewrap(int charsPerRow);
  std::vector<PrgLine> TakeAll();

  // What changed since the last TakeChange: lines [first, first + removed) of the text as it was
  // then became lines [first, first + added) of the text now (every other line is as it was).
  // Owners that keep a copy of the text elsewhere send only that part.
  struct Change {
    std::size_t first = 0, removed = 0, added = 0;
    std::size_t before = 0;  // lines then
  };
  Change TakeChange();
  bool Changed() const { return m_nKeepHead != m_nCount || m_nKeepTail != m_nCount || m_nBase != m_nCount; }
  // Reloading the same text (a re-wrap) is no change: the owner keeps what was pending.
  struct Pending {
    std::size_t head, tail, base;
  };
  Pending SavePending() const { return {m_nKeepHead, m_nKeepTail, m_nBase}; }
  void RestorePending(const Pending& p) {
    m_nKeepHead = p.head;
    m_nKeepTail = p.tail;
    m_nBase = p.base;
  }

  // Calls f(index, line) from line `last` down to line 0 while f returns true.
  template <class F>
  void ForEachBack(std::size_t last, F&& f) const {
    if (m_nCount == 0) return;
    if (last >= m_nCount) last = m_nCount - 1;
    std::size_t end = m_nCount;  // index after the chunk being walked
    for (std::size_t c = m_chunks.size(); c-- > 0;) {
      const auto& ch = m_chunks[c];
      const std::size_t begin = end - ch.lines.size();
      if (last >= begin) {
        for (std::size_t i = std::min(last, end - 1) + 1; i-- > begin;)
          if (!f(i, ch.lines[i - begin])) return;
      }
      end = begin;
    }
  }
  // Calls f(index, line) from line `first` on while f returns true; a walk, not a lookup per line.
  template <class F>
  void ForEach(std::size_t first, F&& f) const {
    std::size_t i = 0;
    for (const auto& ch : m_chunks) {
      if (first >= i + ch.lines.size()) {
        i += ch.lines.size();
        continue;
      }
      for (std::size_t k = first > i ? first - i : 0; k < ch.lines.size(); ++k)
        if (!f(i + k, ch.lines[k])) return;
      i += ch.lines.size();
    }
  }

 private:
  struct Chunk {
    std::vector<PrgLine> lines;
    long long rows = 0;
  };
  static constexpr std::size_t kChunk = 512;
  void Locate(std::size_t i, std::size_t& chunk, std::size_t& offset) const;
  void Recount();
  // Lines [a, b) of the text now are about to change (b == a: an insertion at a).
  void Touch(std::size_t a, std::size_t b);
  void TouchAll();
  std::vector<Chunk> m_chunks;
  // Unchanged lines at the head and at the tail since the last TakeChange, and the count then.
  std::size_t m_nKeepHead = 0, m_nKeepTail = 0, m_nBase = 0;
  std::size_t m_nCount = 0;
  long long m_nRows = 0;
};

class PrgEditModel {
 public:
  PrgEditModel() = default;
  virtual ~PrgEditModel() = default;

  // --- text ---
  void SetText(const PrgString& text);
  void SetLines(const std::vector<PrgString>& lines);
  PrgString GetText() const;
  void Clear();
  void AppendEmptyLine();
  void ResetView();

  // --- editing ---
  void InputKey(int code);
  void ReplaceLastChar(int code);
  void DeleteCurrentLine();
  void EraseSelection();
  void ClearSelection();
  bool FindText(int direction, const PrgString& text, int option = 0);
  void EnableCursor(bool enable);
  void NewLine();
  void Backspace();
  void DeleteAtCaret();
  void InsertChar(PrgChar ch);

  // --- moves ---
  void CursorDown();
  void CursorUp();
  void CursorLeft();
  void CursorRight();
  void CaretHome();
  void CaretEnd();
  // Returns false when nothing happened at all (no repaint wanted).
  bool PageDown();
  bool PageUp();
  void SetCaret(int line, int column);

  // --- scrolling (scroll-bar codes as the window receives them) ---
  enum ScrollCode { SC_LINEUP = 0, SC_LINEDOWN = 1, SC_PAGEUP = 2, SC_PAGEDOWN = 3, SC_THUMBPOSITION = 4,
                    SC_THUMBTRACK = 5, SC_TOP = 6, SC_BOTTOM = 7, SC_ENDSCROLL = 8 };
  // Returns false when the code does nothing at all (no trace, no repaint).
  bool Scroll(int code, int pos);
  // One wheel message; returns true when the view moved.
  bool Wheel(int delta);

  // --- layout ---
  // Client rectangle (the scroll-bar strip already taken off) and the font's average character
  // width and height plus external leading.
  void SetClient(const PrgRect& rc) { m_rcClient = rc; }
  void SetFontMetrics(int charWidth, int heightWithLeading);
  // New size: re-wraps the text; the view goes back to the top and the caret to line 0.
  void Relayout();

  // --- queries ---
  bool IsProtected(std::size_t line) const;
  long long LineTop(std::size_t line) const;  // y of a line's first row relative to the text top
  int CaretRowInLine() const;
  bool ArrowShown() const;  // the current line shows its arrow box, where ReportCycle applies
  PrgRect ArrowRect() const;
  bool Selected(std::size_t line, int column) const;
  void ReportCycle();
  // Pieces of the view bookkeeping the operations above use; public as owners know them.
  virtual void RecalcMetrics() { ApplyMetrics(); }  // a window re-measures its font first
  void UpdateScrollBar();
  void UpdateScrollRange();
  void UpdateCaretRect();
  void SetCurrentLineRect(int top, int rows);
  void EnsureBandVisible();

  // Consistency of the derived fields; used by the tests after each step.
  bool CheckInvariants(std::string* why = nullptr) const;

  // Scroll bar as the window should show it.
  int m_nScrollMin = 0, m_nScrollMax = 0, m_nScrollPage = 1, m_nScrollPos = 0;

  // Public state, named as the owners know it.
  PrgRect m_rcClient;
  PrgRect m_rcBand;
  int m_nTopOfs = 0;
  int m_nHLTop = 0;
  int m_nTextHeight = 0;
  int m_nCurLine = 0;
  int m_nCaretCol = 0;
  int m_nVisibleRows = 0, m_nCharsPerRow = 1, m_nRowHeight = 1, m_nPageHeight = 0, m_nCharWidth = 1;
  int m_nCaretTop = 0, m_nCaretBottom = 0, m_nCaretX = 0;
  int m_nTopRow = 0;
  bool m_bSelection = false;
  int m_nSelStartLine = 0, m_nSelStartCol = -1;
  int m_nSelEndLine = 0, m_nSelEndCol = -1;
  PrgLineStore m_vecLines;
  std::vector<PrgLine> m_vecCut;
  bool m_bCursorEnabled = true;

 protected:
  // Hooks for the window.
  virtual void OnInvalidate(bool /*now*/) {}
  virtual void OnScrollChanged() {}
  virtual void OnCycle(int /*line*/, int /*code*/) {}

  void ApplyMetrics();
  void SetBandOnCurrent();

 private:
  enum ScrollMode { ROW_MODE, LINE_MODE };
  int Rows(std::size_t i) const { return m_vecLines[i].nRows; }
  int Len(std::size_t i) const { return static_cast<int>(m_vecLines[i].strText.size()); }
  int CurRows() const { return Rows(static_cast<std::size_t>(m_nCurLine)); }
  void PlaceBand();  // m_nHLTop from the view and the current line
  void ScrollForNextLine(ScrollMode mode, int oldRows, int oldBandTop);
  void ScrollForPrevLine(ScrollMode mode, int oldBandTop);
  void NextLine();
  void PrevLine();
  void UpdateSelectionEnd();
  void DeleteSelection();
  void ChangeLine(std::size_t i, const PrgString& text, bool reclassify);
  void ClampView();
  long long PageOfRow(long long row) const;
  bool MovePage(int direction);
  void AfterArrow();
  int m_nFontWidth = 8, m_nFontHeight = 13;
};
