// The V70 program page's MDI table: 12 rows of 6 cells. Columns 0-2 are the block being built
// (G code, address letter, value), columns 3-5 the modal values shown beside it.
#pragma once

#include <array>
#include <string>

namespace v70mdi {

constexpr int kRows = 12;
constexpr int kColumns = 6;

class MdiTable {
 public:
  MdiTable() { Reset(); }
  // The defaults of rows 0 to 10 (row 11 keeps its texts).
  void Reset();
  // IN with a typed word: a G code into its group's row of column 0, a value into the row of its
  // address letter. False when the word has no place here (an address without a row, a G code
  // without a group): nothing changed.
  bool Input(const std::wstring& text);
  // The block to run: the G codes of rows 1-11, then letter and value of every filled row; the
  // table goes back to its defaults.
  std::wstring TakeBlock();
  // The modal views (current values, or the next block's: none yet) shown over the table; the
  // block's own cells stay as typed, so the modal texts never reach a block.
  void ShowModal(bool current);
  void HideModal() { m_modal = 0; }
  bool ShowsCurrentModal() const { return m_modal == 1; }
  // What the machine has in force, for the current modal view: the core's modal codes (words
  // apart, the motion code first, "F" and the feed among them), the spindle speed and the tool.
  // The view shows the G codes in their group's row of the modal column (3), F, S and T beside
  // their letters (column 5); nothing before the core has told them.
  void SetMachineModal(const std::wstring& codes);
  void SetMachineSpindleTool(const std::wstring& speed, const std::wstring& tool);
  // What the table shows in a cell: the modal view's text where it covers the cell.
  std::wstring DisplayCell(int row, int column) const;

  const std::wstring& Cell(int row, int column) const { return m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
  std::wstring& Cell(int row, int column) { return m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)]; }

 private:
  std::array<std::array<std::wstring, kColumns>, kRows> m_cells;
  int m_modal = 0;  // 0 none, 1 current, 2 next
  std::array<std::wstring, kRows> m_inForce;  // the modal column of the current view
  std::wstring m_feed, m_speed, m_tool;
};

// The row of a G code's group in column 0 (0 when it has none): 1 G00-G03, 2 G17-G19, 3 G90-G91,
// 4 G98-G99, 5 G53-G59, 6 G20-G23, 7 G40-G42, 8 G43-G49, 9 G73-G89.
int GroupRow(int g);
// The row of a G code in force in the modal column: its group's row; the spindle-speed mode
// (G96/G97) and the mill's feed mode (G94/G95), which have none, in the rows that are free there
// (10 and 0); -1 for any other code.
int ModalRow(int g);

}  // namespace v70mdi
