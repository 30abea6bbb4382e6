/*
 * Draws the position page and keeps its numbers current. OnInitDialog places two overlapping
 * views, a grid for one coordinate system and a combined table, with nine run fields beneath.
 * NextView and ShowAbsoluteView set m_nView, tell the core which display mode to use and let
 * ShowView swap the windows, title and soft key. Position notices arrive through SetAbsolute,
 * SetRelative, SetMachine and SetDistanceToGo, which write to the combined table even while it is
 * hidden. The combined table draws into a memory image, and painting merely copies that image.
 */
#include "V70PosPage.h"

#include "SubPageModel.h"
#include "V70Layout.h"
#include "VantorV70Sys.h"
#include "controllor.h"

namespace {
using v70colour::kScreen;
using v70colour::kText;
// The position in this array is the index into m_fields and into the places table of OnInitDialog,
// so the three must keep the same order. The ids are not consecutive: index 6 is 1060, index 7 is
// 1038.
const int kFieldIds[9] = {1054, 1055, 1056, 1057, 1058, 1059, 1060, 1038, 1039};
}  // namespace

// ---- combined view ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPosStatic, CStaticEx)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CPosStatic::BuildCells(int kind) {
  // Lays out eight rows of four cells from the client size. Without a window the size from an
  // earlier call stays in use.
  if (m_hWnd) ::GetClientRect(m_hWnd, &m_client);
  const int w = m_client.right, h = m_client.bottom;
  // A label takes 10% of the width and a value 40%, the left value ending 5% early so that it does
  // not touch the second label. At a width of 200 the cells span 0-20, 20-90, 100-120 and 120-200.
  const int b = h / 8, e = w / 2, f = static_cast<int>(0.1 * w), g = static_cast<int>(0.4 * w),
            d = static_cast<int>(0.05 * w);
  // Resetting the cells also drops their texts, so captions have to be set after this call, as
  // OnInitDialog does.
  for (PosCell& c : m_cells) c = PosCell();
  for (int r = 0; r < 8; ++r) {
    const int top = r * b, bottom = (r + 1) * b;
    PosCell* row = &m_cells[r * 4];
    for (int c = 0; c < 4; ++c) row[c].crText = m_crText;
    // Rows 0 and 4 are caption rows of two half-width cells. Their other two cells keep an empty
    // rectangle, which DrawCell skips.
    if (r == 0 || r == 4) {
      row[0].rect = {0, top, e, bottom};
      row[1].rect = {e, top, 2 * e, bottom};
      row[0].flags = row[1].flags = 0;
      continue;
    }
    row[0].rect = {0, top, f, bottom};
    row[1].rect = {f, top, f + g - d, bottom};
    row[2].rect = {f + g, top, 2 * f + g, bottom};
    row[3].rect = {2 * f + g, top, 2 * f + 2 * g, bottom};
    row[0].flags = row[2].flags = 0;
    row[1].flags = row[3].flags = DT_RIGHT;
  }
  const bool mill = kind == 1;
  // Relative coordinates are labelled U and W unless kind is 1, which uses X, Y and Z. Without
  // kind 1 the Y row stays blank in both halves of the table.
  const wchar_t* const relLabels[3] = {mill ? L"X" : L"U", mill ? L"Y" : L"", mill ? L"Z" : L"W"};
  // Axis a owns row 1+a in the upper block and 5+a in the lower one. For a = 2 the labels land in
  // cells 12, 14, 28 and 30.
  for (int a = 0; a < 3; ++a) {
    const bool shown = mill || a != 1;
    m_cells[(1 + a) * 4 + 0].text = relLabels[a];
    m_cells[(1 + a) * 4 + 2].text = shown ? (a == 0 ? L"X" : a == 1 ? L"Y" : L"Z") : L"";
    m_cells[(5 + a) * 4 + 0].text = shown ? (a == 0 ? L"X" : a == 1 ? L"Y" : L"Z") : L"";
    m_cells[(5 + a) * 4 + 2].text = shown ? (a == 0 ? L"X" : a == 1 ? L"Y" : L"Z") : L"";
    for (int r : {1 + a, 5 + a})
      for (int c : {1, 3}) m_cells[r * 4 + c].text = shown ? L"0.000" : L"";
  }
  DrawAll();
}

// Draws into the memory image only, so the caller must invalidate the window. It also relies on
// the caller having selected the font into the memory DC.
void CPosStatic::DrawCell(int index) {
  HDC dc = m_memDC.GetSafeHdc();
  const PosCell& cell = m_cells[index];
  if (!dc || cell.rect.right <= cell.rect.left) return;
  RECT r = cell.rect;
  HBRUSH back = ::CreateSolidBrush(m_crBackground);
  ::FillRect(dc, &r, back);
  ::DeleteObject(back);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, cell.crText);
  ::DrawTextW(dc, cell.text.GetString(), -1, &r, static_cast<UINT>(cell.flags) | DT_SINGLELINE | DT_VCENTER);
}

// Repaints the whole image: font first, then the ground, then the 32 cells. Without a memory DC it
// does nothing, and the texts wait in m_cells.
void CPosStatic::DrawAll() {
  HDC dc = m_memDC.GetSafeHdc();
  if (!dc) return;
  if (m_pFont && m_pFont->GetSafeHandle()) ::SelectObject(dc, m_pFont->GetSafeHandle());
  HBRUSH back = ::CreateSolidBrush(m_crBackground);
  ::FillRect(dc, &m_client, back);
  ::DeleteObject(back);
  ::SetBkColor(dc, m_crBackground);
  for (int i = 0; i < 32; ++i) DrawCell(i);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Cells are numbered by row, so row 5, column 3 is cell 23. A position outside the table is
// ignored.
void CPosStatic::SetCellText(int row, int column, const CString& text) {
  if (row < 0 || row > 7 || column < 0 || column > 3) return;
  const int index = row * 4 + column;
  HDC dc = m_memDC.GetSafeHdc();
  // The shortcut needs an existing image: equal text without one has not been drawn anywhere.
  // Position notices often repeat a value, and this saves the redraw.
  if (dc && m_cells[index].text == text) return;  // drawn so already
  m_cells[index].text = text;
  if (dc && m_pFont && m_pFont->GetSafeHandle()) ::SelectObject(dc, m_pFont->GetSafeHandle());
  DrawCell(index);
  if (m_hWnd) ::InvalidateRect(m_hWnd, &m_cells[index].rect, FALSE);
}

// BeginPaint and EndPaint run even when there is no image yet, because they clear the update
// region; without them Windows would keep sending WM_PAINT.
void CPosStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_memDC.GetSafeHdc()) ::BitBlt(dc, 0, 0, m_client.right, m_client.bottom, m_memDC.GetSafeHdc(), 0, 0, SRCCOPY);
  ::EndPaint(m_hWnd, &ps);
}

// Reporting the ground as erased avoids flicker, since OnPaint copies an image that already has
// its background.
BOOL CPosStatic::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- the page ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVantorV70Pos, CVantorV70Page)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void CVantorV70Pos::DoDataExchange(CDataExchange* pDX) {
  CVantorV70Page::DoDataExchange(pDX);
  // A control the template lacks is left unbound. Its window handle stays null, and the
  // GetSafeHwnd tests elsewhere then pass over it.
  if (::GetDlgItem(m_hWnd, 1063)) DDX_Control(pDX, 1063, m_combined);
  if (::GetDlgItem(m_hWnd, 1052)) DDX_Control(pDX, 1052, m_table);
  for (int i = 0; i < 9; ++i)
    if (::GetDlgItem(m_hWnd, kFieldIds[i])) DDX_Control(pDX, kFieldIds[i], m_fields[i]);
}

BOOL CVantorV70Pos::OnInitDialog() {
  CVantorV70Page::OnInitDialog();
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_V70_POS), RT_DIALOG);
  m_scaler.Apply(module, m_hWnd, IDD_V70_POS, 96);
  // The views take the upper 65% of the page, and the run fields share the remaining 35% in four
  // rows. With a page height of 200, y is 130 and each field row is 17 pixels high, as the
  // fractions are cut off.
  const int w = ScreenWidth, y = static_cast<int>(PageHeight * 0.65);
  const RECT area = {0, 0, w, y};
  if (m_table.GetSafeHwnd()) {
    m_table.SetWindowPos(nullptr, 0, 0, w, y, SWP_SHOWWINDOW | SWP_NOZORDER);
    m_table.CreateMemoryDC(area);
    m_table.m_crBackground = kScreen;
    m_table.m_crText = kText;
    // The LCD font serves only if it could be created; otherwise the grid falls back to the screen
    // font.
    if (m_pPanel) m_table.m_pFont = m_pPanel->m_lcdFont.GetSafeHandle() ? &m_pPanel->m_lcdFont : &m_pPanel->m_screenFont;
    m_table.BuildEqualGrid(3, 2);
    const wchar_t* texts[3][2] = {{L"O0000", L"N0000"}, {L"X", L"0.000"}, {L"Z", L"0.000"}};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 2; ++c) {
        CKovCoordinateStatic::CoordCell& cell = m_table.Cell(r, c);
        cell.crText = kText;
        cell.crBack = kScreen;
        cell.format = DT_SINGLELINE | DT_VCENTER | (c == 1 ? DT_RIGHT : 0);
        cell.text = texts[r][c];
      }
    }
    m_table.PaintAll(&m_table.m_memDC);
    m_table.Invalidate();
  }
  const int big = static_cast<int>(PageHeight * 0.35 * 0.25);
  const struct {
    int x, y, w;
    const wchar_t* text;
  } places[9] = {{0, y, w / 4, L"手动速率:"},          {w / 2, y, w / 2, L"G功能码:  G01,G98"},
                 {0, y + big, w / 2, L"实际速率: 0"},     {0, y + 2 * big, w / 2, L"进给倍率:100%"},
                 {0, y + 3 * big, w / 2, L"快速倍率:F0"}, {w / 2, y + big, w / 2, L"加工件数:       1"},
                 {w / 2, y + 2 * big, w / 2, L"切削时间:0H00M00S"}, {w / 2, y + 3 * big, w / 2, L"S:0000 T: 25"},
                 {w / 4, y, w / 4, L""}};
  for (int i = 0; i < 9; ++i) {
    CVantorBaseStatic& f = m_fields[i];
    if (!f.GetSafeHwnd()) continue;
    f.SetWindowPos(nullptr, places[i].x, places[i].y, places[i].w, big, SWP_SHOWWINDOW | SWP_NOZORDER);
    f.m_crBackground = kScreen;
    f.m_crText = kText;
    f.m_pFont = &V70TextFont;
    f.SetText(places[i].text);
  }
  // Replaces the placeholder count written by the loop above with the core's figure.
  ShowPartCount();
  if (m_combined.GetSafeHwnd()) {
    // Takes the same area as the grid and starts hidden; ShowView decides which of the two is
    // seen.
    m_combined.SetWindowPos(nullptr, 0, 0, w, y, SWP_HIDEWINDOW | SWP_NOZORDER);
    m_combined.m_crMemBackground = kScreen;
    m_combined.CreateMemoryDC(area);
    m_combined.m_crBackground = kScreen;
    m_combined.m_crText = kText;
    if (m_pPanel) m_combined.m_pFont = &m_pPanel->m_screenFont;
    // Comes after the memory DC, colours and font, because BuildCells copies the text colour into
    // the cells and draws at once.
    m_combined.BuildCells(0);
    m_combined.SetCellText(0, 0, L"(相对坐标)");
    m_combined.SetCellText(0, 1, L"(绝对坐标)");
    m_combined.SetCellText(4, 0, L"(机械坐标)");
    m_combined.SetCellText(4, 1, L"(余量移动)");
  }
  return TRUE;
}

// The brush is made once and kept for later calls, since Windows does not delete a brush returned
// from here. Static controls get a hollow brush and transparent text, so the page's ground shows
// through.
HBRUSH CVantorV70Pos::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  static HBRUSH screen = ::CreateSolidBrush(kScreen);
  if (nCtlColor == CTLCOLOR_DLG) return screen;
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetTextColor(0xFFFFFF);
    pDC->SetBkColor(kScreen);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CVantorV70Pos::ShowPartCount() {
  // The core's count: it outlives a panel switch, and no part is made before the first run.
  wchar_t buf[64];
  // The count is padded to eight places, so 12 is preceded by six spaces and the figures stay
  // right-aligned as they grow.
  swprintf(buf, 64, L"加工件数:%8d", conGetPartCount());
  SetField(1059, buf);
}

// Rows beyond the grid are dropped, which also covers a call before BuildEqualGrid has made them.
// A null text clears the cell.
void CVantorV70Pos::SetTableCell(int row, int column, const wchar_t* text) {
  if (!m_table.GetSafeHwnd() || row >= static_cast<int>(m_table.m_rows.size())) return;
  m_table.SetCellText(CString(text ? text : L""), row, column);
}

// The highlight counts soft keys from the left: 0 relative, 1 absolute, 2 combined. This is not
// the order of V70PosView, where absolute is 0.
void CVantorV70Pos::SetTitle(const wchar_t* text, int highlight) {
  if (!m_pPanel) return;
  // Through the panel: an alarm in the title stays until RESET.
  m_pPanel->SetPageTitle(text);
  // The page's own keys, whichever page's keys were shown before.
  m_pPanel->m_softKeys.SetLabels(L" 相对 ", L" 绝对 ", L" 综合 ", L"   ", L"   ");
  m_pPanel->HighlightSoftKey(highlight);
}

// Applies m_nView without changing it, so callers set the view first. The input line is hidden
// because this page takes no typed text.
void CVantorV70Pos::ShowView() {
  if (m_pPanel && m_pPanel->m_inputLine.GetSafeHwnd()) m_pPanel->m_inputLine.ShowWindow(SW_HIDE);
  const bool combined = m_nView == POS_VIEW_COMBINED;
  if (m_nView < 0 || m_nView > 2) return;
  if (m_combined.GetSafeHwnd()) m_combined.ShowWindow(combined ? SW_SHOW : SW_HIDE);
  if (m_table.GetSafeHwnd()) m_table.ShowWindow(combined ? SW_HIDE : SW_SHOW);
  if (m_nView == POS_VIEW_ABSOLUTE) SetTitle(L"现在位置(绝对坐标)", 1);
  if (m_nView == POS_VIEW_RELATIVE) SetTitle(L"现在位置(相对坐标)", 0);
  if (combined) SetTitle(L"现在位置", 2);
}

// The view is set before the core is told the mode, so that a notice arriving from then on passes
// the m_nView test in SetAbsolute.
void CVantorV70Pos::ShowAbsoluteView() {
  m_nView = POS_VIEW_ABSOLUTE;
  SetTableCell(1, 0, L"X");
  SetTableCell(2, 0, L"Z");
  conSetPosDisplayMode(1);
  ShowView();
}

// Steps relative, absolute, combined and back to relative, with core display modes 0, 1 and 5.
void CVantorV70Pos::NextView() {
  Note(L"next-view");
  if (m_nView == POS_VIEW_RELATIVE) {
    ShowAbsoluteView();
  } else if (m_nView == POS_VIEW_ABSOLUTE) {
    // The grid's axis letters are left alone here: the grid is hidden, and the next step out of
    // this view writes U and W.
    m_nView = POS_VIEW_COMBINED;
    conSetPosDisplayMode(5);
    ShowView();
  } else if (m_nView == POS_VIEW_COMBINED) {
    m_nView = POS_VIEW_RELATIVE;
    SetTableCell(1, 0, L"U");
    SetTableCell(2, 0, L"W");
    conSetPosDisplayMode(0);
    ShowView();
  }
}

void CVantorV70Pos::OnModeChanged() {
  Note(L"mode-changed");
  // Modes 0, 1 and 2 label the rate as programmed, 4 as step, 5 and 6 as manual. Any other mode
  // leaves the label as it was.
  if (conSysModeCmp(2) || conSysModeCmp(0) || conSysModeCmp(1))
    SetField(1054, L"编程速率:");
  else if (conSysModeCmp(4))
    SetField(1054, L"单步速率:");
  else if (conSysModeCmp(5) || conSysModeCmp(6))
    SetField(1054, L"手动速率:");
  double value = conGetFeedRate();
  conSetFeedrate(&value);
}

void CVantorV70Pos::SetModalCodes(const wchar_t* text) {
  const vantor::ModalWords w = vantor::ParseModalWords(text ? text : L"");
  // An empty group keeps its last code: with G01,G98 shown, a text giving only G00 as motion
  // yields G00,G98.
  if (!w.motion.empty()) m_gMotion = w.motion;
  if (!w.feedMode.empty()) m_gFeedMode = w.feedMode;
  const CString field = CString(L"G功能码:  ") + m_gMotion.c_str() + L"," + m_gFeedMode.c_str();
  // Skips the write when the field already reads so, sparing a redraw on repeated notices.
  if (FieldText(1055) != field) SetField(1055, field);
}

// The block number goes back to N0000 together with the new name.
void CVantorV70Pos::SetProgramName(const CString& name) {
  SetTableCell(0, 0, name);
  SetTableCell(0, 1, L"N0000");
}

void CVantorV70Pos::SetField(int id, const CString& text) {
  for (int i = 0; i < 9; ++i)
    if (kFieldIds[i] == id && m_fields[i].GetSafeHwnd()) m_fields[i].SetText(text);
}

// Reads the text held by the control object, and gives an empty string for an id outside
// kFieldIds.
CString CVantorV70Pos::FieldText(int id) {
  for (int i = 0; i < 9; ++i)
    if (kFieldIds[i] == id) return m_fields[i].m_strText;
  return CString();
}

void CVantorV70Pos::SetAbsolute(int axis, const wchar_t* text) {
  if (axis < 0 || axis > 2) return;
  // The grid has rows for X (1) and Z (2) but none for Y, so axis 1 reaches the combined table
  // only. The view test keeps absolute figures out of a grid labelled U and W.
  if (m_nView == POS_VIEW_ABSOLUTE && axis != 1) SetTableCell(axis == 0 ? 1 : 2, 1, text);
  m_combined.SetCellText(1 + axis, 3, text);
}

void CVantorV70Pos::SetRelative(int axis, const wchar_t* text) {
  if (axis < 0 || axis > 2) return;
  if (m_nView == POS_VIEW_RELATIVE && axis != 1) SetTableCell(axis == 0 ? 1 : 2, 1, text);
  m_combined.SetCellText(1 + axis, 1, text);
}

// Machine values fill column 1 of rows 5 to 7 and appear in the combined view alone; distance to
// go uses column 3 of the same rows.
void CVantorV70Pos::SetMachine(int axis, const wchar_t* text) {
  if (axis >= 0 && axis <= 2) m_combined.SetCellText(5 + axis, 1, text);
}

void CVantorV70Pos::SetDistanceToGo(int axis, const wchar_t* text) {
  if (axis >= 0 && axis <= 2) m_combined.SetCellText(5 + axis, 3, text);
}
