/*
 * Fills m_rows with a fixed table of label, value and hint texts, moves a mark up and down one
 * column of it, and paints the cells. BuildItems has to run first: the moves do nothing on an
 * empty table and the text getters throw. The selection is held twice, as m_nSelRow and m_nSelCol
 * for the getters and as a flag in the cell for OnPaint, so a move updates both before it redraws.
 */
#include "SetIndexStatic.h"

#include "CellGrid.h"

BEGIN_MESSAGE_MAP(CSetIndexStatic, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CSetIndexStatic::CSetIndexStatic() = default;
CSetIndexStatic::~CSetIndexStatic() = default;

void CSetIndexStatic::BuildItems() {
  static const wchar_t* const kTexts[kLines][4] = {
      {L"X 轴镜向 = ", L"0", L"", L""},
      {L"Y 轴镜向 = ", L"0", L"", L""},
      {L"齐偶校验 = ", L"0", L"", L""},
      {L"ISO  代码 = ", L"1", L"(0:EIA 1:IOS)", L""},
      {L"英制编程 = ", L"0", L"(0:公制 1:英制)", L""},
      {L"输入输出 = ", L"0", L"", L""},
      {L"绝对编程 = ", L"0", L"(0:增量 1:绝对)", L""},
      {L"自动序号 = ", L"0", L"", L""},
  };
  RECT rc{};
  if (m_hWnd) GetClientRect(&rc);
  const int W = rc.right - rc.left, H = rc.bottom - rc.top;
  const int edges[5] = {0, (2 * W) / 5, W / 2, (9 * W) / 10, W};
  for (int i = 0; i < kLines; ++i) {
    std::vector<SwitchCell> line(4);
    for (int c = 0; c < 4; ++c) {
      line[c].rect = RECT{edges[c], (i * H) / kLines, edges[c + 1], ((i + 1) * H) / kLines};
      line[c].text = kTexts[i][c];
    }
    m_rows.push_back(line);
  }
}

void CSetIndexStatic::Mark(int row, int col, BYTE selected) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  if (col < 0 || col >= static_cast<int>(m_rows[row].size())) return;
  m_rows[row][col].selected = selected;
}

void CSetIndexStatic::MoveUp() {
  if (m_rows.empty()) return;
  const int row = m_nSelRow - 1;
  if (row < 0) {
    m_nSelRow = 0;
    return;
  }
  m_nSelRow = row;
  Mark(row, m_nSelCol, 1);
  Mark(row + 1, m_nSelCol, 0);
  cellgrid::RedrawNow(m_hWnd);
}

void CSetIndexStatic::MoveDown() {
  if (m_rows.empty()) return;
  const int last = static_cast<int>(m_rows.size()) - 1;
  const int row = m_nSelRow + 1;
  // On the last line the selection stays put and nothing is redrawn: from row 7 of eight, row 8 is
  // past last.
  if (row > last) {
    m_nSelRow = last;
    return;
  }
  m_nSelRow = row;
  Mark(row, m_nSelCol, 1);
  Mark(row - 1, m_nSelCol, 0);
  cellgrid::RedrawNow(m_hWnd);
}

const CSetIndexStatic::SwitchCell& CSetIndexStatic::CellAt(int row, int col) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) AfxThrowInvalidArgException();
  if (col < 0 || col >= static_cast<int>(m_rows[row].size())) AfxThrowInvalidArgException();
  return m_rows[row][col];
}

CString CSetIndexStatic::GetCurrentText() const { return CellAt(m_nSelRow, m_nSelCol).text; }

CString CSetIndexStatic::GetCurrentValueText() const { return CellAt(m_nSelRow, m_nSelCol + 1).text; }

void CSetIndexStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  {
    CScopedSelect useFont(dc, cellgrid::TableFont(m_pFont));
    for (const auto& line : m_rows) {
      for (size_t c = 0; c < line.size(); ++c) {
        const SwitchCell& cell = line[c];
        cellgrid::Fill(dc, cell.rect, m_crBackground);
        ::SetTextColor(dc, m_crText);
        // The underscore goes onto a copy, so a marked "0" is drawn as "_0" while GetCurrentText
        // still returns "0".
        CString text = cell.text;
        if (cell.selected == 1) text = CString(L"_") + text;
        else if (!text.IsEmpty() && text[0] == L'_') text = text.Mid(1);
        cellgrid::DrawTextIn(dc, text, cell.rect, c == 0 ? DT_RIGHT : DT_LEFT);
      }
    }
  }
  ::EndPaint(m_hWnd, &ps);
}
