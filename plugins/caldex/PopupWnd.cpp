/*
 * Sets up the popup's controls once when the dialog is created, then reuses that window for each
 * Show call. Initialisation attaches the controls and turns the title grid into one full-width
 * cell; Show fills that cell and the prompt, takes the position from Placement and switches the
 * optional controls on or off. The dialog must therefore exist before Show has any effect.
 */
#include "PopupWnd.h"

#include "CaldexSys.h"
#include "PageStyle.h"

void CPopupWnd::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1332, m_prompt);
  DDX_Control(pDX, 1337, m_spare);
  DDX_Control(pDX, 1335, m_input);
  DDX_Control(pDX, 1336, m_input2);
  DDX_Control(pDX, 1334, m_yes);
  DDX_Control(pDX, 1331, m_no);
}

BOOL CPopupWnd::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the member controls; the captions and input
  // settings below need their windows.
  CDialog::OnInitDialog();
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The title is optional: without control 1333 it gets no window, and the grid setup below is
  // skipped.
  if (::GetDlgItem(m_hWnd, 1333)) m_title.SubclassDlgItem(1333, this);
  m_title.m_pFont = &PageStyle.m_font[6];
  m_title.m_crBackground = PageColors[12];
  m_title.m_crText = PageColors[13];
  m_title.m_crMemBackground = PageColors[12];
  const RECT bar = {0, 0, client.right, PageLayout.nRowHeight};
  if (m_title.GetSafeHwnd()) {
    m_title.CreateMemoryDC(bar);
    ::SetWindowPos(m_title.GetSafeHwnd(), nullptr, 0, 0, bar.right, bar.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_title.BuildEqualGrid(1, 3);
    auto& row = m_title.m_rows[0];
    // The first of the three equal cells takes the whole width; the other two shrink to zero width
    // at the right edge.
    row[0].rect.right = row[2].rect.right;
    row[1].rect.left = row[1].rect.right = row[0].rect.right;
    row[2].rect.left = row[2].rect.right;
    row[0].format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    for (auto& cell : row) cell.text.Empty();
    m_title.PaintAll(&m_title.m_memDC);
  }
  m_yes.SetWindowTextW(L"是Yes");
  m_no.SetWindowTextW(L"否No");
  m_input.Clear();
  m_input.m_pFont = &PageStyle.m_font[7];
  m_input.RecalcVisibleWidth();
  m_input.m_bDrawFrame = TRUE;
  return TRUE;
}

// For anchor {100, 50, 500, 350} and size 200 x 100, centred gives {200, 150, 400, 250}, beside
// gives {300, 50, 500, 110}.
RECT CPopupWnd::Placement(const RECT& a, int cw, int ch, bool centred) {
  if (centred) {
    const int x = a.left + (a.right - a.left - cw) / 2;
    const int y = a.top + (a.bottom - a.top - ch) / 2;
    return {x, y, x + cw, y + ch};
  }
  // Beside: the top right corner of the anchor, cut above the yes/no row.
  return {a.right - cw, a.top, a.right, a.top + static_cast<int>(0.6 * ch)};
}

void CPopupWnd::Show(const wchar_t* prompt, const wchar_t* title, CWnd* anchor, bool withInput, bool centred) {
  if (!m_hWnd) return;
  RECT a = {0, 0, 0, 0};
  if (anchor && anchor->GetSafeHwnd()) {
    ::GetWindowRect(anchor->GetSafeHwnd(), &a);
    // The popup is a child window: its place is in its parent's client coordinates.
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&a), 2);
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Cell (0, 0) exists only if initialisation built the grid.
  if (m_title.GetSafeHwnd() && !m_title.m_rows.empty()) m_title.SetCellText(title ? title : L"", 0, 0);
  const RECT p = Placement(a, client.right, client.bottom, centred);
  ::SetWindowPos(m_hWnd, HWND_TOP, p.left, p.top, p.right - p.left, p.bottom - p.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  m_input.ShowWindow(withInput ? SW_SHOW : SW_HIDE);
  m_input.Invalidate(TRUE);
  m_spare.ShowWindow(SW_HIDE);
  m_input2.ShowWindow(SW_HIDE);
  m_prompt.SetWindowTextW(prompt ? prompt : L"");
  m_yes.ShowWindow(centred ? SW_SHOW : SW_HIDE);
  m_no.ShowWindow(centred ? SW_SHOW : SW_HIDE);
}
