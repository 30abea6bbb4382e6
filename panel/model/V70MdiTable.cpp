/*
 * Collects typed words into a table and turns them into one block of text. Input sorts each word
 * into a row, TakeBlock joins the filled cells and resets the table. The machine's modal values
 * are held apart from the cells, and DisplayCell lays them over the table while a modal view is
 * on. Drawing should therefore read DisplayCell, whereas Cell gives the stored text.
 */
#include "V70MdiTable.h"

#include <algorithm>
#include <cwchar>

namespace v70mdi {

// Also ends a modal view, but keeps the machine values, so the current view can be shown again
// without a new notice.
void MdiTable::Reset() {
  m_modal = 0;
  static const wchar_t* const kLetters[11] = {L"X", L"Y", L"Z", L"R", L"F", L"H", L"M", L"S", L"T", L"P", L"Q"};
  static const wchar_t* const kModal[11] = {L"", L"G01", L"G17", L"G90", L"G98", L"G53", L"G21", L"G40", L"G49", L"G80", L""};
  for (int r = 0; r < 11; ++r) {
    for (int c = 0; c < kColumns; ++c) Cell(r, c).clear();
    Cell(r, 1) = kLetters[r];
    Cell(r, 3) = kModal[r];
    Cell(r, 4) = kLetters[r];
  }
  // Default values beside the letters F, S and T of rows 4, 7 and 8.
  Cell(4, 5) = L"0";
  Cell(7, 5) = L"500";
  Cell(8, 5) = L"25";
}

int GroupRow(int g) {
  if (g >= 0 && g <= 3) return 1;
  if (g >= 17 && g <= 19) return 2;
  if (g >= 90 && g <= 91) return 3;
  if (g >= 98 && g <= 99) return 4;
  if (g >= 53 && g <= 59) return 5;
  if (g >= 20 && g <= 23) return 6;
  if (g >= 40 && g <= 42) return 7;
  if (g >= 43 && g <= 49) return 8;
  if (g >= 73 && g <= 89) return 9;
  return 0;
}

// Row 0 is a real row here, so "no row" has to be -1, unlike in GroupRow.
int ModalRow(int g) {
  if (g == 96 || g == 97) return 10;
  if (g == 94 || g == 95) return 0;
  const int row = GroupRow(g);
  return row > 0 ? row : -1;
}

void MdiTable::SetMachineModal(const std::wstring& codes) {
  for (std::wstring& c : m_inForce) c.clear();
  m_feed.clear();
  bool motion = true;
  for (size_t at = 0; at < codes.size();) {
    // Without a further blank, find gives npos and min turns it into the text's end; at then
    // passes the size and the loop stops.
    const size_t end = std::min(codes.find(L' ', at), codes.size());
    const std::wstring word = codes.substr(at, end - at);
    at = end + 1;
    if (word.size() < 2) continue;
    if (word[0] == L'F') {
      m_feed = word.substr(1);
    } else if (word[0] == L'G') {
      // The motion code comes first; a cycle's (G71, or the lathe's G90) is one too.
      const int row = motion ? 1 : ModalRow(static_cast<int>(std::wcstol(word.c_str() + 1, nullptr, 10)));
      motion = false;
      // The first code of a row wins. "G90 G18 G98 F0.15" puts G90 in row 1 as motion, G18 in row
      // 2, G98 in row 4 and 0.15 in m_feed.
      if (row >= 0 && m_inForce[static_cast<size_t>(row)].empty()) m_inForce[static_cast<size_t>(row)] = word;
    }
  }
}

void MdiTable::SetMachineSpindleTool(const std::wstring& speed, const std::wstring& tool) {
  m_speed = speed;
  m_tool = tool;
}

bool MdiTable::Input(const std::wstring& text) {
  bool taken = false;
  if (text.find(L'G') != std::wstring::npos && text.size() > 1) {
    const int g = static_cast<int>(std::wcstol(text.c_str() + 1, nullptr, 10));
    if (const int row = GroupRow(g)) {
      Cell(row, 0) = text;
      taken = true;
    }
  }
  for (int r = 0; r < kRows; ++r) {
    const std::wstring& letter = Cell(r, 1);
    // Rows without a letter are skipped, because an empty letter would match any word.
    if (!letter.empty() && text.compare(0, letter.size(), letter) == 0) {
      Cell(r, 2) = text.substr(1);
      taken = true;
    }
  }
  return taken;
}

std::wstring MdiTable::TakeBlock() {
  std::wstring block;
  // Starts at row 1 because GroupRow uses 0 for "no group". G01, X10 and F300 give "G01X10F300" in
  // whatever order they were typed.
  for (int r = 1; r < kRows; ++r) block += Cell(r, 0);
  for (int r = 0; r < kRows; ++r)
    if (!Cell(r, 2).empty()) block += Cell(r, 1) + Cell(r, 2);
  Reset();
  return block;
}

void MdiTable::ShowModal(bool current) { m_modal = current ? 1 : 2; }

std::wstring MdiTable::DisplayCell(int row, int column) const {
  if (m_modal == 1 && row >= 0 && row < kRows) {
    if (column == 3) return m_inForce[static_cast<size_t>(row)];
    // Rows other than F, S and T show blank, which hides the default values during this view.
    if (column == 5) return row == 4 ? m_feed : row == 7 ? m_speed : row == 8 ? m_tool : std::wstring();
  }
  if (m_modal == 2) {
    if (column == 3 && row == 5) return L"F";
    if (column == 3 && row == 8) return L"S";
    if (column == 3 && row == 9) return L"T";
    static const int kRowsShown[8] = {2, 3, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 8; ++i)
      if (column == 2 && row == kRowsShown[i]) return L"";
  }
  return Cell(row, column);
}

}  // namespace v70mdi
