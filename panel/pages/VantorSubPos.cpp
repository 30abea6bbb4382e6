/*
 * Keeps an absolute and a relative position table, each with a top row and three axis rows of
 * label and value. LayOut has to run once the window exists, because it binds and builds the
 * tables; until then coordinate calls find no cell and change nothing. Coordinates pass through a
 * model that turns the axis and the freeze flag into cell changes, while SetAbsoluteCell writes
 * without asking it.
 */
#include "VantorSubPos.h"

#include "PluginGlobals.h"
#include "VantorLook.h"

using vantor::CellChange;
using vantor::LookColor;

IMPLEMENT_DYNAMIC(CVantorSubPos, CVantorSubPage)

CVantorSubPos::CVantorSubPos() : CVantorSubPage(IDD_PAGE_SUBPOS) {}

void CVantorSubPos::LayOut(int x, int y, int width, int height) {
  const int top = m_bHeader ? PageLayout.nLineHeight : 5;
  vantor::PaneRect abs, rel;
  // If the model gives no rectangles for this layout, the tables stay as they were, but the pane
  // is still placed below.
  if (GetSafeHwnd() && vantor::SubPosModel::TableRects(m_nLayout, width, height, top, abs, rel)) {
    const bool mill = g_nMachineKind == 1;
    struct Entry {
      CKovCoordinateStatic& table;
      UINT id;
      vantor::PaneRect rect;
      bool relative;
    } entries[] = {{m_absTable, IDC_SUBPOS_ABSOLUTE, abs, false}, {m_relTable, IDC_SUBPOS_RELATIVE, rel, true}};
    for (Entry& e : entries) {
      CKovCoordinateStatic& t = e.table;
      t.m_crBackground = LookColorRef(LookColor::Screen);
      t.m_crText = LookColorRef(LookColor::Text);
      t.m_bMergeFirstRow = true;
      // The model gives position and size while RECT wants edges: x = 10 with cx = 100 makes the
      // right edge 110.
      const RECT place = {e.rect.x, e.rect.y, e.rect.x + e.rect.cx, e.rect.y + e.rect.cy};
      if (!BindTable(t, e.id, place, &PageTableFont)) continue;
      // Values written before a new layout stay.
      std::wstring values[3];
      // Only a table built earlier has four rows. The values sit in column 1 of rows 1 to 3, so
      // values[0] belongs to row 1; on the first layout all three stay empty.
      if (t.m_rows.size() == 4)
        for (int r = 0; r < 3; ++r) values[r] = t.m_rows[static_cast<size_t>(r + 1)][1].text.GetString();
      t.m_rows.clear();
      t.BuildEqualGrid(4, 2);
      for (int r = 1; r < 4; ++r) {
        t.Cell(r, 0).format = DT_CENTER;
        t.Cell(r, 0).crText = LookColorRef(LookColor::Accent);
        t.Cell(r, 1).format = 0;
        t.Cell(r, 1).crText = LookColorRef(LookColor::Text);
      }
      for (CellChange c : vantor::SubPosModel::Labels(e.relative, mill)) {
        // A label entry for the value column gets the saved text in place of its own. Its row must
        // be 1 to 3 to match the three saved values.
        if (c.col == 1) c.text = values[c.row - 1];
        ApplyChange(t, c);
      }
    }
  }
  // The pane ends up hidden each time, even if it was visible before, so the caller has to show it
  // afterwards.
  PlacePage(nullptr, x, y, width, height, SWP_HIDEWINDOW);
}

void CVantorSubPos::Coord(bool relative, const int& axis, const wchar_t* text) {
  // The model lives for one call and takes only the freeze flag from the pane, so nothing carries
  // over between calls. A null text counts as empty.
  vantor::SubPosModel model;
  model.frozen = m_bFreeze;
  for (const CellChange& c : model.Coord(relative, axis, text ? text : L""))
    ApplyChange(relative ? m_relTable : m_absTable, c);
}

void CVantorSubPos::SetAbsoluteCoord(const int& axis, const wchar_t* text) { Coord(false, axis, text); }
void CVantorSubPos::SetRelativeCoord(const int& axis, const wchar_t* text) { Coord(true, axis, text); }
// The pane has no table for machine coordinates or distance to go, so both calls are accepted and
// dropped.
void CVantorSubPos::SetMachineCoord(const int&, const wchar_t*) {}
void CVantorSubPos::SetDistanceToGo(const int&, const wchar_t*) {}

// Bypasses the model and with it the freeze flag, so a page can fill the table while position
// updates are held off. ApplyChange drops a row or column outside the table.
void CVantorSubPos::SetAbsoluteCell(int row, int column, const wchar_t* text) {
  CellChange c;
  c.row = row;
  c.col = column;
  c.text = text ? text : L"";
  ApplyChange(m_absTable, c);
}

#ifdef LATHE_PANEL_TEST
void CVantorSubPos::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  // Value cells by axis, then every cell.
  for (int a = 0; a < 3; ++a) {
    const size_t r = static_cast<size_t>(a + 1);
    if (m_absTable.m_rows.size() == 4) out += L"abs" + std::to_wstring(a) + L"\t" + m_absTable.m_rows[r][1].text.GetString() + L"\n";
    if (m_relTable.m_rows.size() == 4) out += L"rel" + std::to_wstring(a) + L"\t" + m_relTable.m_rows[r][1].text.GetString() + L"\n";
  }
  DescribeTable(out, L"abs", m_absTable);
  DescribeTable(out, L"rel", m_relTable);
}
#endif
