/*
 * Divides the client area into a row or column of cells and paints them. Both layout calls append
 * to m_cells through AppendCell and then fit the last cell to the client edge; neither empties the
 * array first, so a second call adds to the cells already there. OnPaint works from m_cells and
 * the colour, font and mode members alone, so a change to them shows only after an invalidate.
 */
#include "CtrlMenuBar.h"

#include <cmath>

BEGIN_MESSAGE_MAP(CCtrlMenuBar, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlMenuBar::CCtrlMenuBar() = default;
CCtrlMenuBar::~CCtrlMenuBar() = default;

void CCtrlMenuBar::AppendCell(int from, int extent, bool vertical, const RECT& client) {
  UpdateCell cell;
  if (vertical) {
    cell.rect = {0, from, client.right, from + extent};
  } else {
    cell.rect = {from, 0, from + extent, client.bottom};
  }
  // Copied at layout time: changing m_crDefaultText later leaves existing cells as they are.
  cell.crText = m_crDefaultText;
  m_cells.Add(cell);
}

void CCtrlMenuBar::StretchLastCell(bool vertical, const RECT& client) {
  if (m_cells.IsEmpty()) return;
  UpdateCell& last = m_cells[m_cells.GetUpperBound()];
  if (vertical) {
    last.rect.bottom = client.bottom;
  } else {
    last.rect.right = client.right;
  }
}

void CCtrlMenuBar::LayoutCells(const std::vector<float>& proportions, const int& vertical) {
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const bool down = vertical != 0;
  const float extentAll = static_cast<float>(down ? client.bottom : client.right);
  int edge = 0;
  for (float p : proportions) {
    // Rounding up can overrun the client: three cells of 0.333 in 100 px are 34 each and would end
    // at 102, so the last one is cut back to 68..100.
    const int extent = static_cast<int>(std::ceil(p * extentAll));
    AppendCell(edge, extent, down, client);
    edge += extent;
  }
  StretchLastCell(down, client);
}

void CCtrlMenuBar::LayoutEqualCells(const int& count, const int& vertical) {
  if (count <= 0) return;
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const bool down = vertical != 0;
  const float extentAll = static_cast<float>(down ? client.bottom : client.right);
  // Rounded to nearest, so the sum may fall short or run over: 3 cells in 100 px are 33 each and
  // the last grows by 1; 8 cells are 13 each and the last shrinks from 104 to 100.
  const int extent = static_cast<int>(extentAll / static_cast<float>(count) + 0.5f);
  for (int i = 0; i < count; ++i) AppendCell(i * extent, extent, down, client);
  StretchLastCell(down, client);
}

void CCtrlMenuBar::OnPaint() {
  // Constructed in every mode, because it validates the update region; without it WM_PAINT would
  // keep coming.
  CPaintDC dc(this);
  HDC hdc = dc.GetSafeHdc();
  CScopedSelect useFont(hdc, m_pFont ? m_pFont->GetSafeHandle() : nullptr);
  if (m_nCaptionMode != 0 && m_nCaptionMode != 1) {
    // No cells: only the background a static gets from its parent.
    HWND parent = ::GetParent(m_hWnd);
    HBRUSH brush = parent ? (HBRUSH)::SendMessageW(parent, WM_CTLCOLORSTATIC, (WPARAM)hdc, (LPARAM)m_hWnd) : nullptr;
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(hdc, &client, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
  } else {
    const COLORREF white = RGB(255, 255, 255), dark = RGB(0x37, 0x37, 0x37);
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i) {
      const UpdateCell& cell = m_cells[i];
      CRect r(cell.rect);
      CRect inner(r);
      inner.DeflateRect(1, 1);
      dc.Draw3dRect(&r, white, dark);
      // MFC's FillSolidRect also sets the DC's background colour, so the opaque text drawn later
      // sits on this cell's own fill. Text must therefore follow the fill.
      dc.FillSolidRect(&inner, m_crFill);
      COLORREF text = cell.crText;
      if (cell.bPressed) {
        dc.Draw3dRect(&r, dark, white);
        dc.FillSolidRect(&inner, m_crPressedFill);
        text = m_crPressedText;
      }
      ::SetTextColor(hdc, text);
      CString caption = cell.strText;
      bool oneLine = true;
      if (m_nCaptionMode == 1) {
        SIZE size = {0, 0};
        ::GetTextExtentPoint32W(hdc, caption.GetString(), caption.GetLength(), &size);
        // Leaves 4 px spare: in a cell 80 wide a caption of 75 stays whole and one of 76 is split.
        oneLine = size.cx < r.Width() - 4;
      }
      if (oneLine) {
        dc.DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      } else {
        // Split by character count, not at a space: 7 characters give 3 above and 4 below.
        const int half = caption.GetLength() / 2;
        const int mid = r.top + (r.bottom - r.top) / 2;
        CRect upper(r.left, r.top, r.right, mid), lower(r.left, mid, r.right, r.bottom);
        dc.DrawText(caption.Left(half), &upper, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.DrawText(caption.Mid(half), &lower, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
    }
  }
}
