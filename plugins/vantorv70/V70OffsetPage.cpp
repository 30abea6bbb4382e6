#include "V70OffsetPage.h"

#include <cwchar>

#include "V70Layout.h"
#include "VantorV70Sys.h"
#include "controllor.h"

namespace {
using v70colour::kScreen;
const COLORREF kWhite = 0xFFFFFF;
using v70colour::kText;
const int kTools = 200;

CString Fixed9(double v) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%9.3lf", v);
  return buf;
}

// The header as tall as one row. The list is a whole number of rows high; under a header of its
// font's own height the last row shown would be cut by the list's bottom.
void FitHeaderToRow(CCtrlListCustomized& list, int rowHeight) {
  HWND header = list.m_header.GetSafeHwnd();
  if (!header || rowHeight <= 0) return;
  list.m_header.m_fHeightScale = 1.0f;
  RECT rc = {0, 0, ScreenWidth, PageHeight};
  WINDOWPOS wp = {};
  HDLAYOUT layout = {&rc, &wp};
  if (!Header_Layout(header, &layout) || wp.cy <= 0) return;
  // Half a pixel over, as the header truncates its scaled height.
  list.m_header.m_fHeightScale = (static_cast<float>(rowHeight) + 0.5f) / static_cast<float>(wp.cy);
  list.SetRowHeight(rowHeight);  // lays the header and the rows out again
}
}  // namespace

BEGIN_MESSAGE_MAP(CVantorV70Offset, CVantorV70Page)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CVantorV70Offset::~CVantorV70Offset() {
  if (m_hBrush) ::DeleteObject(m_hBrush);
}

void CVantorV70Offset::DoDataExchange(CDataExchange* pDX) {
  CVantorV70Page::DoDataExchange(pDX);
  if (::GetDlgItem(m_hWnd, 1069)) DDX_Control(pDX, 1069, m_list);
  if (::GetDlgItem(m_hWnd, 1074)) DDX_Control(pDX, 1074, m_caption);
  if (::GetDlgItem(m_hWnd, 1075)) DDX_Control(pDX, 1075, m_machine);
  if (::GetDlgItem(m_hWnd, 1040)) DDX_Control(pDX, 1040, m_rowLine);
}

BOOL CVantorV70Offset::OnInitDialog() {
  CVantorV70Page::OnInitDialog();
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_V70_OFFSET), RT_DIALOG);
  m_scaler.Apply(module, m_hWnd, IDD_V70_OFFSET, 96);
  const int R = RowHeight, W = ScreenWidth;
  const int d = PageHeight - 3 * R;
  if (m_list.GetSafeHwnd()) {
    m_list.SetWindowPos(nullptr, 0, 0, W, R > 0 ? R * (d / R) : 0, SWP_NOZORDER | SWP_SHOWWINDOW);
    const DWORD ex = m_list.GetExtendedStyle();
    m_list.m_bRowMode = (ex & LVS_EX_FULLROWSELECT) != 0;
    m_list.SetExtendedStyle(ex | 0x40000);
    m_list.m_crRowText = kWhite;
    m_list.m_crRowBk = kScreen;
    m_list.m_crCursorBk = kWhite;
    m_list.m_crCursorText = kScreen;
    m_list.m_header.m_crBk = kScreen;
    m_list.m_header.m_crText = kWhite;
    m_list.m_header.m_pFont = &V70TextFont;
    m_list.SetFont(&V70TextFont, TRUE);
    m_list.m_pFont = &V70TextFont;
    m_list.SetRowHeight(R);
    if (m_list.m_header.GetSafeHwnd()) m_list.m_header.Invalidate();
    const struct {
      const wchar_t* heading;
      double fraction;
    } columns[] = {{L"序号", 0.15}, {L"X", 0.25}, {L"Z", 0.25}, {L"R", 0.25}, {L"T", 0.1}};
    for (int c = 0; c < 5; ++c)
      m_list.AddColumn(c, columns[c].heading, LVCFMT_LEFT, static_cast<int>(W * columns[c].fraction), c);
    m_list.m_vecColumnKind[0] = kColumnLocked;
    FitHeaderToRow(m_list, R);
    wchar_t text[16];
    CCtrlListCustomized::CQuietFill quiet(m_list);
    for (int r = 0; r < kTools; ++r) {
      swprintf(text, 16, L"%03d", r + 1);
      m_list.InsertRow(r, text);
    }
  }
  ShowRowNumber();
  FillOffsetList();
  for (CVantorBaseStatic* line : {&m_caption, &m_rowLine}) {
    line->m_crBackground = kScreen;
    line->m_crText = kText;
    line->m_crNormalText = kText;
    line->m_pFont = &V70TextFont;
  }
  if (m_caption.GetSafeHwnd()) {
    m_caption.SetWindowPos(nullptr, 0, d, W, R, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_caption.SetText(L"现在位置(机械坐标)");
  }
  if (m_machine.GetSafeHwnd()) {
    m_machine.SetWindowPos(nullptr, 0, d + R, W, R, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_machine.CreateMemoryDC(RECT{0, 0, W, R});
    m_machine.m_crBackground = kScreen;
    m_machine.m_crText = kText;
    m_machine.m_pFont = &V70TextFont;
    m_machine.BuildEqualGrid(1, 3);
    const wchar_t* texts[3] = {L"X 0.000", L"", L"Z 0.000"};
    for (int c = 0; c < 3; ++c) {
      CKovCoordinateStatic::CoordCell& cell = m_machine.Cell(0, c);
      cell.format = 0;
      cell.crText = kText;
      cell.crBack = kScreen;
      cell.text = texts[c];
    }
    m_machine.PaintAll(&m_machine.m_memDC);
    m_machine.Invalidate();
  }
  if (m_rowLine.GetSafeHwnd()) {
    m_rowLine.SetWindowPos(nullptr, 0, d + 2 * R, W, R, SWP_NOZORDER | SWP_SHOWWINDOW);
    ShowRowNumber();
  }
  return TRUE;
}

HBRUSH CVantorV70Offset::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_DLG) {
    if (!m_hBrush) m_hBrush = ::CreateSolidBrush(kScreen);
    return m_hBrush;
  }
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetTextColor(kWhite);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CVantorV70Page::OnCtlColor(pDC, pWnd, nCtlColor);
}

// R and T are read back from the core like X and Z, so a measured nose radius or tip shows again
// after a restart.
void CVantorV70Offset::FillOffsetList() {
  if (!m_list.GetSafeHwnd()) return;
  for (int r = 0; r < kTools && r < m_list.GetItemCount(); ++r) {
    const int number = r + 1;
    for (int axis = 0; axis < 3; ++axis) m_list.SetCellText(r, axis + 1, Fixed9(conSysGetOffsetValue(&number, &axis)));
    const int tip = 3;
    wchar_t buf[16];
    swprintf(buf, 16, L"%d", static_cast<int>(conSysGetOffsetValue(&number, &tip)));
    m_list.SetCellText(r, 4, buf);
  }
  m_list.RedrawWindow();
  m_list.SelectCell(0, 1);
  m_list.m_nItem = 0;
  m_list.m_nSubItem = 1;
}

void CVantorV70Offset::ShowPage() {
  if (!m_pPanel) return;
  m_pPanel->m_softKeys.SetLabels(L" 偏置 ", L" 宏变量 ", L" 宏变量 ", L"", L"");
  m_pPanel->m_softKeys.SetHighlights(true, false, false, false, false);
  m_pPanel->SetPageTitle(L"刀具补正");
  m_pPanel->m_inputLine.SetTextValue(L"");
  if (m_pPanel->m_inputLine.GetSafeHwnd()) m_pPanel->m_inputLine.ShowWindow(SW_SHOW);
  conSetPosDisplayMode(2);
}

void CVantorV70Offset::ShowRowNumber() {
  if (!m_rowLine.GetSafeHwnd()) return;
  wchar_t text[32];
  swprintf(text, 32, L"序号%d", (m_list.m_nItem < 0 ? 0 : m_list.m_nItem) + 1);
  m_rowLine.SetText(text);
}

void CVantorV70Offset::MeasureOffset(double value) {
  const int row = m_list.m_nItem < 0 ? 0 : m_list.m_nItem;
  const int column = m_list.m_nSubItem;
  if (column < 1 || column > 4) return;
  const int tool = row + 1;
  const int offsetAxis = column - 1;
  double result = 0.0;
  conOffsetMeasure(column == 2 ? 2 : 0, &tool, &offsetAxis, &value, &result);
  m_list.SetCellText(row, column, Fixed9(result));
  m_list.SelectCell(row, column);
  m_list.m_nItem = row;
  m_list.m_nSubItem = column;
  if (m_pPanel) m_pPanel->m_inputLine.SetTextValue(L"");
}

wchar_t CVantorV70Offset::CellLetter() const {
  const int column = m_list.m_nSubItem;
  return column >= 1 && column <= 4 ? L"XZRT"[column - 1] : 0;
}

void CVantorV70Offset::SetMachineCell(int cell, const CString& text) {
  if (!m_machine.GetSafeHwnd() || cell < 0 || cell > 2) return;
  m_machine.SetCellText(text, 0, cell);
}
