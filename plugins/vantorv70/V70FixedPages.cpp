#include "V70FixedPages.h"

#include "VantorV70Sys.h"

namespace {
using v70colour::kScreen;
using v70colour::kText;

const struct {
  int x, y, w, h;
  const wchar_t* text;
} kGraLines[13] = {
    {5, 0, 40, 14, L"描画面"},
    {70, 0, 20, 14, L"P="},
    {120, 0, 40, 14, L"           0"},
    {5, 14, 200, 14, L"(XY=0,YZ=1,ZY=2,XZ=3,XYZ=4,ZXY=5)"},
    {5, 28, 200, 14, L"描画范围      (最大值)"},
    {5, 42, 210, 14, L"X=     110000    Y=     200000     Z=           0"},
    {5, 56, 200, 14, L"描画范围      (最小值)"},
    {5, 70, 210, 14, L"X=               0    Y=               0     Z=  -50000"},
    {5, 84, 200, 14, L"倍率                  K=             70"},
    {5, 98, 200, 14, L"画面中心坐标"},
    {5, 112, 210, 14, L"X=       55000    Y=     100000     Z=  -25000"},
    {5, 126, 200, 14, L"描画终了单节           57600"},
    {5, 140, 200, 14, L"自动消去         A=              1"},
};

const wchar_t* const kIndexRows[11][2] = {
    {L"操作方式(F12):", L"录入方式"},
    {L"单程序段  (F3):", L"◆关 开"},
    {L"回零开关  (F4):", L"◆关 开"},
    {L"空运行      (F5):", L"◆关 开"},
    {L"程序选跳(键1):", L"◆关 开"},
    {L"内外卡盘(键2):", L"◆关 开"},
    {L"辅助锁住(键3):", L"◆关 开"},
    {L"程序保护(键4):", L"◆内 外"},
    {L"", nullptr},
    {L"录入 自动 编辑 单步/手轮 手动 手轮 示教", nullptr},
    {L"", nullptr},
};
}  // namespace

void CVantorV70Gra::DoDataExchange(CDataExchange* pDX) {
  CVantorV70Page::DoDataExchange(pDX);
  for (int i = 0; i < 13; ++i)
    if (::GetDlgItem(m_hWnd, 1084 + i)) DDX_Control(pDX, 1084 + i, m_lines[i]);
}

BOOL CVantorV70Gra::OnInitDialog() {
  CVantorV70Page::OnInitDialog();
  for (int i = 0; i < 13; ++i) {
    CVantorBaseStatic& line = m_lines[i];
    if (!line.GetSafeHwnd()) continue;
    line.SetWindowPos(nullptr, kGraLines[i].x, kGraLines[i].y, kGraLines[i].w, kGraLines[i].h, SWP_NOZORDER | SWP_SHOWWINDOW);
    line.m_pFont = &V70TextFont;
    // "P=" has its value reversed.
    line.m_crBackground = i == 2 ? kText : kScreen;
    line.m_crText = i == 2 ? kScreen : kText;
    line.m_crNormalText = line.m_crText;
    line.RedrawWindow();
    line.SetText(kGraLines[i].text);
  }
  return TRUE;
}

void CVantorV70Gra::ShowPage() {
  if (!m_pPanel) return;
  if (m_pPanel->m_inputLine.GetSafeHwnd()) m_pPanel->m_inputLine.ShowWindow(SW_HIDE);
  m_pPanel->m_softKeys.SetLabels(L" 参数 ", L" 图形 ", L"", L"", L"");
  m_pPanel->m_softKeys.SetHighlights(true, false, false, false, false);
  m_pPanel->SetPageTitle(L"图形参数");
}

BEGIN_MESSAGE_MAP(IndexStatic, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void IndexStatic::BuildItems() {
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const int W = client.right, H = client.bottom;
  for (int i = 0; i < 11; ++i) {
    m_rows[i].RemoveAll();
    const int top = H * i / 11, bottom = H * (i + 1) / 11;
    if (kIndexRows[i][1]) {
      m_rows[i].Add(IndexCell{{0, top, 3 * W / 5, bottom}, kIndexRows[i][0]});
      m_rows[i].Add(IndexCell{{3 * W / 5, top, W, bottom}, kIndexRows[i][1]});
    } else {
      m_rows[i].Add(IndexCell{{0, top, W, bottom}, kIndexRows[i][0]});
    }
  }
}

CString IndexStatic::CellText(int row, int cell) const {
  if (row < 0 || row > 10 || cell < 0 || cell >= m_rows[row].GetSize()) return CString();
  return m_rows[row][cell].text;
}

void IndexStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  HGDIOBJ old = m_pFont && m_pFont->GetSafeHandle() ? ::SelectObject(dc, m_pFont->GetSafeHandle()) : nullptr;
  HBRUSH back = ::CreateSolidBrush(m_crBackground);
  ::SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < 11; ++i) {
    for (int c = 0; c < m_rows[i].GetSize(); ++c) {
      RECT r = m_rows[i][c].rect;
      ::FillRect(dc, &r, back);
      ::SetTextColor(dc, m_crText);
      ::DrawTextW(dc, m_rows[i][c].text.GetString(), -1, &r, DT_CENTER);
    }
  }
  ::DeleteObject(back);
  if (old) ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

void CVantorV70Index::DoDataExchange(CDataExchange* pDX) {
  CVantorV70Page::DoDataExchange(pDX);
  if (::GetDlgItem(m_hWnd, 1097)) DDX_Control(pDX, 1097, m_table);
}

BOOL CVantorV70Index::OnInitDialog() {
  CVantorV70Page::OnInitDialog();
  if (m_table.GetSafeHwnd()) {
    m_table.m_pFont = &V70TextFont;
    m_table.SetWindowPos(nullptr, 2, 5, 215, 150, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_table.BuildItems();
    m_table.m_crBackground = kScreen;
    m_table.m_crText = kText;
  }
  return TRUE;
}
