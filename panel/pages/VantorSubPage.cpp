/*
 * Gives the small panes a common base: a second font pass, a separator line, and helpers that
 * attach dialog controls to cell tables or strips. A derived pane first calls BindTable or
 * BindStrip, which subclass, place and show the control. After that, model changes go through
 * ApplyChange, which ignores cells that do not exist and turns the model's colours into screen
 * colours.
 */
#include "VantorSubPage.h"

#include <cwchar>

#include "VantorLook.h"

IMPLEMENT_DYNAMIC(CVantorSubPage, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorSubPage, CVantorPageBase)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
END_MESSAGE_MAP()

CVantorSubPage::CVantorSubPage(UINT nIDTemplate) : CVantorPageBase(nIDTemplate) {
  m_penSeparator.CreatePen(PS_SOLID, 1, LookColorRef(vantor::LookColor::Separator));
}

CVantorSubPage::~CVantorSubPage() {
  m_penSeparator.DeleteObject();
  m_scaler2.Restore();
}

BOOL CVantorSubPage::OnInitDialog() {
  CVantorPageBase::OnInitDialog();
  // Finds the module that holds the template, which need not be the executable. The scaling comes
  // after the base start-up, when the window and its controls exist.
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_PAGE_RUNINFO), RT_DIALOG);
  m_scaler2.Apply(module, m_hWnd, IDD_PAGE_RUNINFO, 96);
  return TRUE;
}

HBRUSH CVantorSubPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CVantorSubPage::OnPaint() {
  // The paint context is created even when no separator is drawn: without it the window's update
  // region would stay invalid and Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_bSeparator) return;
  CRect rc;
  GetClientRect(&rc);
  // The previous pen is put back below, because a pen still selected into a device context cannot
  // be deleted, and the destructor deletes this one.
  CPen* old = dc.SelectObject(&m_penSeparator);
  dc.MoveTo(1, 0);
  // LineTo leaves out its end point, so a height of 20 draws the pixels 0 to 19, the full client
  // height.
  dc.LineTo(1, rc.Height());
  dc.SelectObject(old);
}

void CVantorSubPage::ApplyChange(CKovCoordinateStatic& table, const vantor::CellChange& c) {
  if (!table.GetSafeHwnd() || c.row < 0 || c.row >= static_cast<int>(table.m_rows.size())) return;
  // The column is tested against its own row, since each row has its own length.
  if (c.col < 0 || c.col >= static_cast<int>(table.m_rows[static_cast<size_t>(c.row)].size())) return;
  CKovCoordinateStatic::CoordCell& cell = table.Cell(c.row, c.col);
  // The colours have to be in the cell before SetCellText, which draws it. Without recolour the
  // cell keeps the colours it had.
  if (c.recolour) {
    cell.crText = ColorOf(c.text_color);
    cell.crBack = ColorOf(c.back_color);
  }
  // Draws the cell into the table's image; the screen follows at the window's next paint.
  table.SetCellText(CString(c.text.c_str()), c.row, c.col);
}

// A strip has a single line of cells, so the change's row is not looked at.
void CVantorSubPage::ApplyChange(CTitleStatic& strip, const vantor::CellChange& c) {
  if (!strip.GetSafeHwnd() || c.col < 0 || c.col >= strip.m_cells.GetSize()) return;
  if (c.recolour) {
    strip.m_cells[c.col].crText = ColorOf(c.text_color);
    strip.m_cells[c.col].crBack = ColorOf(c.back_color);
  }
  strip.SetCellText(c.col, CString(c.text.c_str()));
}

bool CVantorSubPage::BindTable(CKovCoordinateStatic& table, UINT id, const RECT& place, CFont* font) {
  // A control that is already attached is kept, so a pane can call this again to move its table;
  // only the first call subclasses.
  if (!table.GetSafeHwnd() && !table.SubclassDlgItem(id, this)) return false;
  const int w = place.right - place.left, h = place.bottom - place.top;
  table.MoveWindow(place.left, place.top, w, h);
  // The background is copied from the table here, so callers must set m_crBackground before they
  // bind. The image gets the same size as the control.
  table.m_crMemBackground = table.m_crBackground;
  table.CreateMemoryDC(CRect(0, 0, w, h));
  table.m_pFont = font;
  table.m_bCellFrames = PageStyle.m_bFlag != 0;
  table.ShowWindow(SW_SHOW);
  return true;
}

bool CVantorSubPage::BindStrip(CTitleStatic& strip, UINT id, const RECT& place, CFont* font, COLORREF back,
                               COLORREF text, const std::vector<vantor::StripCell>& cells) {
  if (!strip.GetSafeHwnd() && !strip.SubclassDlgItem(id, this)) return false;
  strip.MoveWindow(place.left, place.top, place.right - place.left, place.bottom - place.top);
  strip.m_crBackground = back;
  strip.m_crText = text;
  strip.m_pFont = font;
  std::vector<double> fractions;
  for (const auto& c : cells) fractions.push_back(c.fraction);
  // The old cells go first, so that binding again does not add to them. The loop below uses one
  // index for both lists and therefore needs a cell for each fraction.
  strip.m_cells.RemoveAll();
  strip.LayoutCells(fractions);
  for (size_t i = 0; i < cells.size(); ++i) {
    CTitleStatic::TitleCell& cell = strip.m_cells[static_cast<INT_PTR>(i)];
    cell.text = cells[i].text.c_str();
    cell.crText = ColorOf(cells[i].text_color);
    cell.crBack = ColorOf(cells[i].back_color);
    // Left alignment is 0, the value of DT_LEFT.
    cell.format = cells[i].align == vantor::Align::Center ? DT_CENTER
                  : cells[i].align == vantor::Align::Right ? DT_RIGHT
                                                           : 0;
  }
  strip.ShowWindow(SW_SHOW);
  strip.Invalidate();
  return true;
}

#ifdef LATHE_PANEL_TEST
namespace {
// A COLORREF stores red in its lowest byte, so the digits read blue, green, red: RGB(255, 0, 0)
// gives "0000FF".
std::wstring Hex(COLORREF c) {
  wchar_t buf[16];
  swprintf(buf, 16, L"%06X", static_cast<unsigned>(c));
  return buf;
}
}  // namespace

void CVantorSubPage::DescribeTable(std::wstring& out, const wchar_t* name, CKovCoordinateStatic& table) {
  for (size_t r = 0; r < table.m_rows.size(); ++r)
    for (size_t c = 0; c < table.m_rows[r].size(); ++c) {
      const auto& cell = table.m_rows[r][c];
      out += std::wstring(name) + L" " + std::to_wstring(r) + L"," + std::to_wstring(c) + L"\t" + cell.text.GetString() +
             L"\t" + Hex(cell.crText) + L"\t" + Hex(cell.crBack) + L"\n";
    }
}

void CVantorSubPage::DescribeStrip(std::wstring& out, const wchar_t* name, CTitleStatic& strip) {
  for (INT_PTR i = 0; i < strip.m_cells.GetSize(); ++i) {
    const auto& cell = strip.m_cells[i];
    out += std::wstring(name) + L" 0," + std::to_wstring(i) + L"\t" + cell.text.GetString() + L"\t" + Hex(cell.crText) +
           L"\t" + Hex(cell.crBack) + L"\n";
  }
}
#endif
