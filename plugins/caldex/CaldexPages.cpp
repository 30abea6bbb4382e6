/*
 * Gives the panel's screen pages a common dialog base, then builds the title line and the one-cell
 * status line on it. The base scales the dialog template, paints the background and logs calls in
 * m_calls. The title keeps program, block and line numbers as members and rewrites one joint cell
 * when one of them changes, while a one-second timer feeds the date and time cells. The status
 * line swaps colours and text between alarm and idle. Cell writes need the control subclassed and
 * its cells built in OnInitDialog; before that they return without effect.
 */
#include "CaldexPages.h"

#include <cwchar>

#include "CaldexSys.h"
#include "PageStyle.h"
#include "controllor.h"

BEGIN_MESSAGE_MAP(CCaldexPage, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BOOL CCaldexPage::OnInitDialog() {
  CDialog::OnInitDialog();
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(m_nDialogId), RT_DIALOG);
  m_scaler.Apply(module, m_hWnd, m_nDialogId, 96);
  return TRUE;
}

// A null `after` is HWND_TOP to Windows, so the page rises above its siblings unless flags holds
// SWP_NOZORDER. Before the window exists the call changes nothing and returns FALSE.
BOOL CCaldexPage::PlacePage(CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  if (!m_hWnd) return FALSE;
  return ::SetWindowPos(m_hWnd, after ? after->GetSafeHwnd() : nullptr, x, y, cx, cy, flags | SWP_NOACTIVATE);
}

// The font stays owned by the panel or by PageStyle, so callers must not delete it. A pointer
// fetched before the panel has made its face keeps naming the page font; ask again to get the LCD
// one.
CFont* CCaldexPage::LcdFont() const {
  return m_pSys && m_pSys->m_lcdFont.GetSafeHandle() ? &m_pSys->m_lcdFont : &PageStyle.m_font[0];
}

void CCaldexPage::Note(const std::wstring& call) {
  // A short history is all a test needs.
  if (m_calls.size() > 64) m_calls.erase(m_calls.begin());
  // The size test runs before the append, so the log levels off at 65 entries.
  m_calls.push_back(call);
}

HBRUSH CCaldexPage::OnCtlColor(CDC*, CWnd*, UINT nCtlColor) {
  // Made at the first paint and kept as a member, because Windows goes on using the returned brush
  // after this handler ends.
  if (!m_brush.GetSafeHandle()) m_brush.CreateSolidBrush(PageColors[13]);
  if (nCtlColor == CTLCOLOR_DLG) return static_cast<HBRUSH>(m_brush.GetSafeHandle());
  return reinterpret_cast<HBRUSH>(Default());
}

// ---- title ----

#ifdef LATHE_PANEL_TEST
long long CCaldex5Title::s_testNow = -1;
#endif

BEGIN_MESSAGE_MAP(CCaldex5Title, CCaldexPage)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CCaldex5Title::OnInitDialog() {
  // Calls CDialog directly, so the base's scaling by m_nDialogId (1011) does not run; template
  // 1008 is used below instead.
  CDialog::OnInitDialog();
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(1008), RT_DIALOG);
  m_scaler.Apply(module, m_hWnd, 1008, 96);
  const CPageLayout& L = PageLayout;
  if (::GetDlgItem(m_hWnd, 1053)) m_table.SubclassDlgItem(1053, this);
  const RECT rc = {0, 0, L.nScreenWidth, L.nTitleHeight};
  m_table.m_crMemBackground = PageColors[1];
  m_table.m_crBackground = PageColors[1];
  m_table.m_crText = PageColors[2];
  m_table.m_pFont = &PageStyle.m_font[4];
  if (m_table.GetSafeHwnd()) {
    ::SetWindowPos(m_table.GetSafeHwnd(), nullptr, 0, 0, rc.right, rc.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_table.CreateMemoryDC(rc);
    // Six widths that add up to 1.0, in one row. The column numbers used elsewhere rest on this
    // order: 1 program, 2 page title, 3 date, 4 time, 5 login.
    m_table.BuildGrid({0.1f, 0.35f, 0.15f, 0.15f, 0.15f, 0.1f}, 1);
    for (auto& cell : m_table.m_rows[0]) {
      cell.pFont = &PageStyle.m_font[4];
      cell.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    }
    const bool english = CaldexEnglish();
    m_table.m_rows[0][0].text = L"G54";
    m_table.m_rows[0][5].text = english ? L"DEFAULT" : L"未登入";
    m_table.PaintAll(&m_table.m_memDC);
    m_table.Invalidate(FALSE);
  }
  m_nTimer = SetTimer(1, 1000, nullptr);
  return TRUE;
}

void CCaldex5Title::SetCellText(const CString& text, const int& column) {
  if (!m_table.GetSafeHwnd() || m_table.m_rows.empty()) return;
  if (column < 0 || column >= static_cast<int>(m_table.m_rows[0].size())) return;
  m_table.SetCellText(text, 0, column);
}

void CCaldex5Title::RewriteProgramCell() {
  wchar_t buf[64];
  swprintf(buf, 64, L"%04d N%04d L%04d", m_nProgram, m_nBlock, m_nLine);
  SetCellText(buf, 1);
}

void CCaldex5Title::SetProgramNumber(const int& n) {
  m_nProgram = n;
  RewriteProgramCell();
}

void CCaldex5Title::SetBlockNumber(const int& n) {
  m_nBlock = n;
  RewriteProgramCell();
}

void CCaldex5Title::SetLineNumber(const int& line) {
  m_nLine = line;
  const int edit = 0, mdi = 1;
  // In modes 0 and 1 the core looks up the block number of this line. In other modes the number
  // last given to SetBlockNumber stays.
  if (conSysModeCmp(0)) m_nBlock = conSysGetNNum(&line, &edit);
  else if (conSysModeCmp(1)) m_nBlock = conSysGetNNum(&line, &mdi);
  // A line without an N word has no block number: N0000, not N-001.
  if (m_nBlock < 0) m_nBlock = 0;
  RewriteProgramCell();
}

void CCaldex5Title::ShowClock(time_t t) {
  struct tm local = {};
  // On a time that cannot be converted both cells keep their last text.
  if (localtime_s(&local, &t) != 0) return;
  wchar_t buf[128];
  if (wcsftime(buf, 128, L"%H:%M:%S", &local) == 0) buf[0] = L'\0';
  SetCellText(buf, 4);
  if (wcsftime(buf, 128, L"%Y/%m/%d", &local) == 0) buf[0] = L'\0';
  SetCellText(buf, 3);
}

void CCaldex5Title::OnTimer(UINT_PTR id) {
  // The second test matters when no timer runs: m_nTimer is then 0, and an id of 0 must not count
  // as a match.
  if (id == m_nTimer && m_nTimer) {
    time_t now = static_cast<time_t>(_time64(nullptr));
#ifdef LATHE_PANEL_TEST
    if (s_testNow >= 0) now = static_cast<time_t>(s_testNow);
#endif
    ShowClock(now);
  }
  Default();
}

void CCaldex5Title::OnDestroy() {
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  Default();
}

// ---- status ----

BOOL CCaldex5Status::OnInitDialog() {
  CDialog::OnInitDialog();
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(1008), RT_DIALOG);
  m_scaler.Apply(module, m_hWnd, 1008, 96);
  if (::GetDlgItem(m_hWnd, 1053)) m_line.SubclassDlgItem(1053, this);
  if (m_line.GetSafeHwnd()) {
    ::SetWindowPos(m_line.GetSafeHwnd(), nullptr, 0, 0, CaldexLook::nInputWidth, PageLayout.nLineHeight,
                   SWP_NOZORDER | SWP_SHOWWINDOW);
    m_line.m_crBackground = PageColors[16];
    m_line.m_crText = PageColors[9];
    m_line.m_pFont = m_pFont;
    m_line.LayoutCells({1.0});
    if (m_line.m_cells.GetSize() > 0) {
      m_line.m_cells[0].crBack = PageColors[16];
      m_line.m_cells[0].crText = PageColors[9];
      m_line.m_cells[0].text = L"";
    }
    m_line.Invalidate(FALSE);
  }
  return TRUE;
}

void CCaldex5Status::ShowAlarmLine(const std::wstring& text) {
  if (m_line.m_cells.GetSize() < 1) return;
  auto& cell = m_line.m_cells[0];
  // Empty text means no alarm, which brings back the idle colours set in OnInitDialog.
  const bool alarm = !text.empty();
  cell.crBack = alarm ? PageColors[11] : PageColors[16];
  cell.crText = alarm ? 0xFFFFFF : PageColors[9];
  m_line.SetCellText(0, text.c_str());
  // Outside tools read the line from the window text, as on the other panels.
  SetWindowTextW(text.c_str());
  if (m_line.GetSafeHwnd()) m_line.Invalidate(FALSE);
}

// ---- pages ----

std::wstring CCaldexPage::Num(float v) {
  wchar_t b[32];
  swprintf(b, 32, L"%.2f", static_cast<double>(v));
  return b;
}

std::wstring CCaldexPage::CharName(wchar_t c) {
  // Printable ASCII stands for itself; other codes are logged by number, so Enter (13) becomes
  // "#13".
  if (c >= 32 && c < 127) return std::wstring(1, c);
  return L"#" + std::to_wstring(static_cast<int>(c));
}

bool CCaldexPage::StepMenu(int k, std::string& id) {
  if (!m_pSys) return false;
  int exec = 0;
  // Keys count from 1 and the menu from 0, so key 3 asks for item 2 and is logged as "soft 2".
  const bool entered = m_pSys->OnSoftKey(k - 1, id, exec);
  wchar_t note[96];
  swprintf(note, 96, L"soft %d %ls %hs %d", k - 1, entered ? L"menu" : L"leaf", id.c_str(), exec);
  Note(note);
  return entered;
}

void CCaldexPage::OnSoftKeyF(int k) {
  std::string id;
  StepMenu(k, id);
}

void CCaldexPage::SetCoord(int kind, int axis, const wchar_t* text) {
  // Null is spelled out because appending a null pointer to a wstring is undefined.
  Note(L"coord " + std::to_wstring(kind) + L" " + std::to_wstring(axis) + L" " + (text ? text : L"<null>"));
}
