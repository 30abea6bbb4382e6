// The rules of the Vantor sub-pages (run information, title and status lines, small position
// pane) without windows: what each page shows at set-up and which cell each operation writes
// with which text, per panel variant. The dialogs only apply these cell changes to their tables.
//
// Look values are named here instead of numbered: the look tables are counted from 1 where the
// screens are described and from 0 in code, and a name cannot be off by one. Portable: no
// Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

// The colours of the panel look, in table order (the first is the 1st colour).
enum class LookColor : int {
  Screen = 1,    // background of pages, tables, lists and editors
  TitleBack,     // title-line background
  TitleText,     // title-line text
  Text,          // text of pages and tables
  Accent,        // axis letters, prompt text and caret
  Label,         // labels of value tables
  PosLabel,      // labels of the combined position table
  StatusBack,    // status-line background
  StatusText,    // status-line text
  ParSelected,   // selected-cell background of the parameter table
  HeaderText,    // header-cell text
  AlarmBack,     // alarm background
  Highlight,     // header bars, highlighted soft keys, list header text
  Black,
  AlarmText,     // alarm text, current-line band of the V70C MDI editor
  ModeBack,      // current-mode background
  Separator,     // separator line of the sub-pages
};
constexpr int kLookColorCount = 17;
// Position in the 0-based colour table.
constexpr int IndexOf(LookColor c) { return static_cast<int>(c) - 1; }

// The fonts of the panel look, in table order, and the panel's own Arial table font.
enum class LookFont : int {
  Title = 1,   // title line of the V70C-style panels
  Heiti18,
  Arial18,
  Arial14,
  Arial15,
  ArialHeavy,  // small, weight 900
  Verdana,     // title, status and small position lines, page texts
  Gothic,      // input line, popup
  ArialSmall,  // run information
  GothicLarge,
  Table,       // the panel's Arial table font (not one of the ten)
};
constexpr int IndexOf(LookFont f) { return static_cast<int>(f) - 1; }

// A cell colour: a look colour, or a fixed COLORREF of the page itself.
struct CellColor {
  bool fixed = false;
  LookColor look = LookColor::Text;
  uint32_t rgb = 0;
  static CellColor Of(LookColor c) { return CellColor{false, c, 0}; }
  static CellColor Fixed(uint32_t colorref) { return CellColor{true, LookColor::Text, colorref}; }
  bool operator==(const CellColor& o) const { return fixed == o.fixed && (fixed ? rgb == o.rgb : look == o.look); }
};

enum class Align { Left, Center, Right, Bottom };

// One cell's text (and, when recolour is set, its colours).
struct CellChange {
  int table = 0;
  int row = 0;
  int col = 0;
  std::wstring text;
  bool recolour = false;
  CellColor text_color;
  CellColor back_color;
};

// ---- formats --------------------------------------------------------------------------------

// "%0.2lf".
std::wstring RateText(float value);
// "%d%%" of factor x 100, truncated toward zero.
std::wstring OverrideText(float factor);
// As OverrideText, but "F0" for a factor within 0.0001 of 0.1.
std::wstring RapidOverrideText(float factor);
// "F%d" of the value truncated toward zero.
std::wstring ActualFeedModalText(float value);
// A cycle time "<h>H<mm>M<ss>S" with the hours in two digits, as the placeholder shows it.
std::wstring CycleTimeText(const std::wstring& text);
// The number of a spindle report "S%d" without its letter and sign ("0" when empty).
std::wstring SpindleSpeedValue(const std::wstring& text);

// The core's modal-codes notice ("G01 G18 G21 G40 G54 G97 G98 F300 M03"): the motion group's
// code comes first, the others by their group; F and M words as written. A group the text does
// not carry is empty.
struct ModalWords {
  std::wstring motion;    // G00, G01, ... (G90 first is the turning cycle, not a distance mode)
  std::wstring speed;     // G96 / G97
  std::wstring distance;  // G90 / G91
  std::wstring rotation;  // G68 / G69
  std::wstring feedMode;  // G98 / G99 (lathe feed per minute or revolution; mill return level)
  std::wstring units;     // G20 / G21
  std::wstring feed;      // "F300", "F0.15"
  std::wstring mcode;     // "M03"; empty while the run has run none
};
ModalWords ParseModalWords(const std::wstring& text);

// ---- run information ------------------------------------------------------------------------

enum class PanelKind { V70B, V70C, V50E, V70TI };

class RuninfoModel {
 public:
  enum Table { kModal = 0, kValue = 1, kFeedBox = 2, kV50 = 3 };

  explicit RuninfoModel(PanelKind kind);

  PanelKind kind() const { return kind_; }
  // The texts and colours every cell starts with (tables the variant has only).
  std::vector<CellChange> Initial() const;
  // Rows and columns of a table the variant has; 0 rows for one it does not have.
  void TableSize(Table t, int& rows, int& cols) const;
  // Whether a table shows its row 0 as one heading across the row.
  bool Headed(Table t) const;
  // Cell alignment of a table's cells (the V50 table right-aligns everything).
  Align CellAlign(Table t, int row, int col) const;

  std::vector<CellChange> FeedRate(float value) const;
  // The actual feed's rate; the modal row's F is the programmed one (ModalCodes).
  std::vector<CellChange> ActualFeedRate(float value) const;
  // The modal table's G codes, F and M from the core's modal-codes notice; a group the text
  // does not carry keeps its cell, the M code cell included.
  std::vector<CellChange> ModalCodes(const std::wstring& text) const;
  std::vector<CellChange> SpindleOverride(float factor) const;
  std::vector<CellChange> FeedOverride(float factor) const;
  std::vector<CellChange> RapidOverride(float factor) const;
  std::vector<CellChange> PartCount(const std::wstring& text) const;
  std::vector<CellChange> CycleTime(const std::wstring& text) const;
  // Keeps the label; it stays in force until the next one.
  std::vector<CellChange> FeedLabel(const std::wstring& text);
  std::vector<CellChange> MCode(const std::wstring& text) const;
  std::vector<CellChange> SpindleSpeed(const std::wstring& text) const;
  std::vector<CellChange> ToolNumber(const std::wstring& text) const;
  // 0 stop, 1 clockwise, 2 counter-clockwise; other values change nothing.
  std::vector<CellChange> SpindleState(int state) const;
  // M code 8 on, 9 off; other codes change nothing.
  std::vector<CellChange> CoolantState(int mcode) const;

  const std::wstring& feedLabel() const { return feedLabel_; }

 private:
  std::vector<CellChange> One(Table t, int row, int col, std::wstring text) const;
  PanelKind kind_;
  std::wstring feedLabel_ = L"手动速率";
};

// ---- title line -----------------------------------------------------------------------------

struct StripCell {
  double fraction = 0;
  std::wstring text;
  CellColor text_color;
  CellColor back_color;
  Align align = Align::Left;
  LookFont font = LookFont::Table;  // Table: the strip's own font
};

class TitleModel {
 public:
  explicit TitleModel(PanelKind kind);  // V70TI uses the V70C title

  // The strip's colours and its cells at set-up.
  CellColor StripBack() const;
  CellColor StripText() const;
  std::vector<StripCell> Cells() const;

  // Cell changes (table 0, row 0, col = the cell).
  std::vector<CellChange> ProgramNumber(int number) const;
  std::vector<CellChange> BlockNumber(int number) const;
  std::vector<CellChange> SpindleText(const std::wstring& text) const;
  std::vector<CellChange> ToolText(const std::wstring& text) const;
  std::vector<CellChange> PageTitle(const std::wstring& text) const;
  // The cell that shows the page title (-1: none), and the page's mark in the cell of its own
  // where the line has no page title.
  int PageTitleCell() const;
  std::vector<CellChange> PageMark(const std::wstring& mark) const;
  std::vector<CellChange> AlarmState(unsigned number, bool raised) const;
  // The alarm line (AlarmText.h) in the cell where this title shows messages, in the alarm
  // colours; an empty line gives the cell back `restore` in its own colours.
  std::vector<CellChange> AlarmLine(const std::wstring& line, const std::wstring& restore) const;
  int AlarmCell() const;
  std::vector<CellChange> Mode(int sysMode) const;
  std::vector<CellChange> RunState(int state) const;

 private:
  PanelKind kind_;
};

// ---- status line ----------------------------------------------------------------------------

class StatusModel {
 public:
  explicit StatusModel(PanelKind kind);

  CellColor StripBack() const;
  CellColor StripText() const;
  std::vector<StripCell> Cells() const;

  // Whether the variant writes cell texts given by the mode keys.
  bool TakesCellText() const;
  std::vector<CellChange> ToolText(const std::wstring& text) const;
  std::vector<CellChange> SpindleText(const std::wstring& text) const;
  // The V50E line's mode highlight: the changes to move it to cell n (none when it is there
  // already). False for a cell outside 0..5 (nothing changes then).
  bool SelectModeCell(int n, std::vector<CellChange>& changes);
  int currentModeCell() const { return current_; }

 private:
  PanelKind kind_;
  int current_ = 1;
};

// ---- small position pane --------------------------------------------------------------------

struct PaneRect {
  int x = 0, y = 0, cx = 0, cy = 0;
  bool operator==(const PaneRect& o) const { return x == o.x && y == o.y && cx == o.cx && cy == o.cy; }
};

class SubPosModel {
 public:
  // Layout 0 stacks absolute above relative; 1 puts them side by side. False (rects untouched)
  // for any other layout. top is where the tables start (5, or the header height).
  static bool TableRects(int layout, int width, int height, int top, PaneRect& absolute, PaneRect& relative);
  // Row 0 is the heading; rows 1..3 axes 0..2.
  static std::vector<CellChange> Labels(bool relative, bool mill);

  // Cell change for a position notice; none for an axis outside 0..2 or while frozen.
  std::vector<CellChange> Coord(bool relative, int axis, const std::wstring& text) const;

  bool frozen = false;
};

}  // namespace vantor
