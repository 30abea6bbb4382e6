/*
 * Shows a title line of cells defined by a model and lays an alarm banner over it while an alarm
 * text is set. Setters turn their values into cell changes; Apply records them, holds back what
 * belongs under the alarm, and draws the rest and repeats it in the window text. SetAlarmLine and
 * SetPageMark rebuild the banner, which enlarges the page for wrapped text and gives the old
 * height back once the alarm is empty. The V70C class keeps this flow but draws into a cell table.
 */
#include "VantorTitle.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "PageStyle.h"
#include "VantorLook.h"

using vantor::CellChange;
using vantor::PanelKind;

IMPLEMENT_DYNAMIC(CVantorTitle, CVantorSubPage)
IMPLEMENT_DYNAMIC(CVantorTitleV50, CVantorTitle)
IMPLEMENT_DYNAMIC(CVantorTitleV70C, CVantorTitle)

BEGIN_MESSAGE_MAP(CAlarmBanner, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CAlarmBanner::OnPaint() {
  CPaintDC dc(this);
  RECT client = {0, 0, 0, 0};
  GetClientRect(&client);
  dc.FillSolidRect(&client, m_crBack);
  // Declared after dc, so it is destroyed first, while the device context still exists.
  CScopedSelect useFont(dc.GetSafeHdc(), m_pFont ? m_pFont->GetSafeHandle() : nullptr);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_crText);
  // The mark and the first alarm line share this rectangle, one at the right and one at the left,
  // and the loop moves it down for each further line. The margins of 2 on both sides are the 4
  // that ShowAlarmBanner takes off the width before wrapping.
  RECT line = {client.left + 2, client.top + 1, client.right - 2, client.top + 1 + m_nLineHeight};
  if (!m_mark.empty()) {
    dc.SetTextColor(m_crMark);
    ::DrawTextW(dc.GetSafeHdc(), m_mark.c_str(), static_cast<int>(m_mark.size()), &line,
                DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SetTextColor(m_crText);
  }
  for (const std::wstring& t : m_lines) {
    ::DrawTextW(dc.GetSafeHdc(), t.c_str(), static_cast<int>(t.size()), &line,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::OffsetRect(&line, 0, m_nLineHeight);
  }
}

// Each pass measures how many characters of the remaining text fit and then goes back to the last
// blank. If 5 characters of "ABC DEF GHI" fit, the blank at index 3 gives the line "ABC", and the
// next pass skips that blank and goes on with "DEF GHI". A word too long for the width has no
// blank to use and is cut where it stops fitting.
std::vector<std::wstring> WrapAlarmText(HDC dc, const std::wstring& text, int width) {
  std::vector<std::wstring> lines;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == L' ' && !lines.empty()) ++at;  // no line starts with blanks
    const std::wstring rest = text.substr(at);
    // Only blanks were left, and they make no line of their own.
    if (rest.empty()) break;
    int fit = 0;
    SIZE size = {0, 0};
    // If measuring fails, the whole rest counts as fitting and becomes the last line, which also
    // ends the loop.
    if (!::GetTextExtentExPointW(dc, rest.c_str(), static_cast<int>(rest.size()), (std::max)(width, 1), &fit, nullptr,
                                 &size))
      fit = static_cast<int>(rest.size());
    if (fit >= static_cast<int>(rest.size())) {
      lines.push_back(rest);
      break;
    }
    if (fit < 1) fit = 1;  // a line narrower than one character still moves on
    size_t cut = static_cast<size_t>(fit);
    // The search starts at the first character that no longer fits, so a blank exactly there keeps
    // the full line: with 7 characters fitting, "ABC DEF GHI" gives "ABC DEF". A blank at index 0
    // is not used, since a cut of 0 would never move on.
    const size_t space = rest.rfind(L' ', cut);
    if (space != std::wstring::npos && space > 0) cut = space;
    std::wstring line = rest.substr(0, cut);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    lines.push_back(line);
    at += cut;
  }
  return lines;
}

void CVantorTitle::ShowAlarmBanner() {
  if (!GetSafeHwnd()) return;
  CWnd* parent = GetParent();
  RECT own = {0, 0, 0, 0};
  GetWindowRect(&own);
  // GetWindowRect answers in screen coordinates, but SetWindowPos places a child window in its
  // parent's.
  if (parent) parent->ScreenToClient(&own);
  // Without an alarm the banner is hidden and the page gets its saved height back. The saved
  // height returns to 0, which means no banner is up, and the parent repaints with its children
  // because the pages that were covered must draw again.
  if (m_alarmLine.empty()) {
    if (m_banner.GetSafeHwnd()) m_banner.ShowWindow(SW_HIDE);
    if (m_nLineOnlyHeight > 0)
      SetWindowPos(nullptr, own.left, own.top, own.right - own.left, m_nLineOnlyHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    m_nLineOnlyHeight = 0;
    if (parent) parent->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    return;
  }
  const int lineHeight = own.bottom - own.top;
  // While a banner is up the window is already enlarged, so the saved height counts. Otherwise a
  // second alarm would take the enlarged height for the line's own: a line of 30 grown to 62 must
  // still go back to 30.
  const int homeHeight = m_nLineOnlyHeight > 0 ? m_nLineOnlyHeight : lineHeight;
  // The font is made at the first alarm and then reused.
  if (!m_bannerFont.GetSafeHandle()) {
    // The page's text size at least (and the line's own, where it is larger), in a face with
    // Chinese glyphs.
    LOGFONTW lf = {};
    if (!PageStyle.m_font[6].GetSafeHandle() || !PageStyle.m_font[6].GetLogFont(&lf)) {
      lf.lfHeight = PageLayout.nFontHeight;
      wcsncpy(lf.lfFaceName, L"Verdana", LF_FACESIZE - 1);
    }
    LOGFONTW line = {};
    // GDI uses negative heights for character height, so sizes are compared by absolute value.
    // With -16 from the page, -20 from the line and a layout height of 18 the result is 20.
    if (m_pTableFont && m_pTableFont->GetSafeHandle() && m_pTableFont->GetLogFont(&line))
      lf.lfHeight = (std::max)(std::abs(lf.lfHeight), std::abs(line.lfHeight));
    lf.lfHeight = (std::max)(std::abs(lf.lfHeight), static_cast<LONG>(PageLayout.nFontHeight));
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    m_bannerFont.CreateFontIndirect(&lf);
  }
  if (!m_banner.GetSafeHwnd()) {
    // Created without WS_VISIBLE and with a token size; it appears only at the end, when its lines
    // and height are known. If creation fails, the page keeps its height.
    m_banner.Create(L"", WS_CHILD, CRect(0, 0, 10, 10), this, IDC_TITLE_ALARM);
    if (!m_banner.GetSafeHwnd()) return;
  }
  m_banner.m_pFont = &m_bannerFont;
  m_banner.m_mark = m_mark;
  const int width = own.right - own.left;
  {
    CClientDC dc(&m_banner);
    // Measured with the font the banner draws with, as otherwise the lines would break in the
    // wrong places.
    CScopedSelect useFont(dc.GetSafeHdc(), m_bannerFont.GetSafeHandle());
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(dc.GetSafeHdc(), &tm);
    // The lower limit also covers failed metrics, where tm stays zero; a height of 0 would draw
    // all lines on top of each other.
    m_banner.m_nLineHeight = (std::max)(static_cast<int>(tm.tmHeight) + 1, 8);
    // The mark keeps the first line's right end; the alarm's lines keep clear of it.
    int markWidth = 0;
    if (!m_mark.empty()) {
      SIZE size = {0, 0};
      ::GetTextExtentPoint32W(dc.GetSafeHdc(), m_mark.c_str(), static_cast<int>(m_mark.size()), &size);
      // Two average characters are added as a gap between the alarm text and the mark.
      markWidth = size.cx + tm.tmAveCharWidth * 2;
    }
    // Every line gets the same reduced width, not just the first: a page 800 wide with 60 kept for
    // the mark wraps at 736.
    m_banner.m_lines = WrapAlarmText(dc.GetSafeHdc(), m_alarmLine, width - 4 - markWidth);
  }
  // Three lines of 20 need 62 with the margin. The page grows to that, but it never gets lower
  // than its own line height.
  const int needed = static_cast<int>(m_banner.m_lines.size()) * m_banner.m_nLineHeight + 2;
  const int height = (std::max)(homeHeight, needed);
  m_nLineOnlyHeight = homeHeight;
  // Above the page it covers for the while: the pages under it, and the line's own cells under
  // the banner, draw around it.
  auto clipSiblings = [this](HWND first) {
    // WS_CLIPSIBLINGS stops a window from painting over siblings that lie above it; without it a
    // page underneath could draw across the banner at its next paint. The style is only added here
    // and stays after the alarm.
    for (HWND w = first; w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (w != m_hWnd && w != m_banner.GetSafeHwnd())
        ::SetWindowLongPtrW(w, GWL_STYLE, ::GetWindowLongPtrW(w, GWL_STYLE) | WS_CLIPSIBLINGS);
  };
  if (parent) clipSiblings(::GetWindow(parent->GetSafeHwnd(), GW_CHILD));
  clipSiblings(::GetWindow(m_hWnd, GW_CHILD));
  // The page is enlarged and raised first, because a child is clipped to its parent and the banner
  // could not show more than the old height.
  SetWindowPos(&CWnd::wndTop, own.left, own.top, width, height, SWP_NOACTIVATE);
  m_banner.SetWindowPos(&CWnd::wndTop, 0, 0, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  m_banner.Invalidate(TRUE);
}

CVantorTitle::CVantorTitle() : CVantorTitle(PanelKind::V70B) {}
// The alarm cell's first text is saved, so clearing an alarm has something to put back even if
// nothing else was written there. m_shown gets one entry for each cell, and Shown uses its size as
// the limit.
CVantorTitle::CVantorTitle(PanelKind kind) : CVantorSubPage(IDD_PAGE_TITLE), m_model(kind) {
  m_underAlarm = m_model.Cells()[static_cast<size_t>(m_model.AlarmCell())].text;
  for (const auto& c : m_model.Cells()) m_shown.push_back(c.text);
}

// Repeats the cells in the window text, joining those that are not empty with two blanks: "A", ""
// and "B" give "A  B". Before the window exists only m_shown is updated, so OnInitDialog calls
// this once with cell 0 unchanged to bring the window text up to date.
void CVantorTitle::Shown(int cell, const std::wstring& text) {
  if (cell < 0 || cell >= static_cast<int>(m_shown.size())) return;
  m_shown[static_cast<size_t>(cell)] = text;
  std::wstring all;
  for (const std::wstring& t : m_shown) {
    if (t.empty()) continue;
    if (!all.empty()) all += L"  ";
    all += t;
  }
  if (GetSafeHwnd()) ::SetWindowTextW(m_hWnd, all.c_str());
}
CVantorTitleV50::CVantorTitleV50() : CVantorTitle(PanelKind::V50E) {}
CVantorTitleV70C::CVantorTitleV70C() : CVantorTitle(PanelKind::V70C) {}

BOOL CVantorTitle::OnInitDialog() {
  CVantorSubPage::OnInitDialog();
  SetUpLine();
  if (!m_shown.empty()) Shown(0, m_shown[0]);
  return TRUE;
}

void CVantorTitle::SetUpLine() {
  const RECT place = {0, 0, PageLayout.nScreenWidth, PageLayout.nTitleHeight};
  BindStrip(m_strip, IDC_TITLE_STRIP, place, m_pTableFont, ColorOf(m_model.StripBack()), ColorOf(m_model.StripText()),
            m_model.Cells());
}

// Builds a one-row table on the control that the base class uses for its strip. The colours are
// set before BindTable, which copies the background. If the control is missing, the table stays
// without cells and later changes pass it by.
void CVantorTitleV70C::SetUpLine() {
  const RECT place = {0, 0, PageLayout.nScreenWidth, PageLayout.nTitleHeight};
  m_table.m_crBackground = ColorOf(m_model.StripBack());
  m_table.m_crText = ColorOf(m_model.StripText());
  if (!BindTable(m_table, IDC_TITLE_STRIP, place, m_pTableFont)) return;
  const std::vector<vantor::StripCell> cells = m_model.Cells();
  std::vector<float> fractions;
  for (const auto& c : cells) fractions.push_back(static_cast<float>(c.fraction));
  m_table.m_rows.clear();
  m_table.BuildGrid(fractions, 1);
  for (size_t i = 0; i < cells.size(); ++i) {
    CKovCoordinateStatic::CoordCell& cell = m_table.Cell(0, static_cast<int>(i));
    // Format and font are set before ApplyChange, because that call draws the cell.
    cell.format = TableFlags(cells[i].align);
    cell.pFont = cells[i].font == vantor::LookFont::Table ? nullptr : LookFontPtr(cells[i].font);
    CellChange c;
    c.col = static_cast<int>(i);
    c.text = cells[i].text;
    c.recolour = true;
    c.text_color = cells[i].text_color;
    c.back_color = cells[i].back_color;
    ApplyChange(m_table, c);
  }
}

void CVantorTitle::ApplyCell(const CellChange& change) { ApplyChange(m_strip, change); }
void CVantorTitleV70C::ApplyCell(const CellChange& change) { ApplyChange(m_table, change); }

// A change from another slot to the alarm cell is saved as the text under the alarm; while an
// alarm is up it reaches neither the cell nor the window text. Changes in the alarm slot are not
// saved this way, so an alarm text never becomes the text to restore.
void CVantorTitle::Apply(const std::vector<CellChange>& changes, const wchar_t* slot) {
  const bool alarm = wcscmp(slot, L"alarm") == 0;
  for (const CellChange& c : changes) {
    m_slots[slot] = c.text;
    if (!alarm && c.col == m_model.AlarmCell()) {
      m_underAlarm = c.text;
      if (!m_alarmLine.empty()) continue;  // shown again when the alarm is cleared
    }
    ApplyCell(c);
    Shown(c.col, c.text);
  }
}

// Where the alarm takes the page title's cell, the mark has to share it: alarm "E1" and mark "M"
// give "E1  M". On other panels, or without a mark, the alarm stands alone.
std::wstring CVantorTitle::AlarmCellText() const {
  return m_mark.empty() || m_model.AlarmCell() != m_model.PageTitleCell() ? m_alarmLine
                                                                          : m_alarmLine + L"  " + m_mark;
}

void CVantorTitle::SetAlarmLine(const std::wstring& line) {
  if (line == m_alarmLine) return;
  // Stored before Apply, because AlarmCellText and Apply both read it. An empty line is passed on
  // as it is, together with the text to restore.
  m_alarmLine = line;
  Apply(m_model.AlarmLine(line.empty() ? line : AlarmCellText(), m_underAlarm), L"alarm");
  // Apply has recorded the cell's text, which may include the mark; the slot is set back to the
  // alarm alone.
  m_slots[L"alarm"] = line;
  ShowAlarmBanner();
}

void CVantorTitle::SetPageMark(const std::wstring& mark) {
  if (mark == m_mark) return;
  m_mark = mark;
  m_slots[L"mark"] = mark;
  Apply(m_model.PageMark(mark), L"mark");
  // With an alarm up in the title's cell, the mark is part of the shown alarm text, so the cell
  // and the banner are built again. In the other cases the change above is enough for the cells.
  if (m_alarmLine.empty() || m_model.AlarmCell() != m_model.PageTitleCell()) return;
  Apply(m_model.AlarmLine(AlarmCellText(), m_underAlarm), L"alarm");
  m_slots[L"alarm"] = m_alarmLine;
  ShowAlarmBanner();
}

void CVantorTitle::SetCellText(const CString& text, const int& cell) {
  m_strip.SetCellText(cell, text);
  m_slots[L"cell" + std::to_wstring(cell)] = text.GetString();
  Shown(cell, text.GetString());
}

void CVantorTitleV70C::SetCellText(const CString& text, const int& cell) {
  // The table takes text, row and column, while the strip takes cell and text. The slot and the
  // window text are updated even if the table has no cells.
  if (m_table.GetSafeHwnd() && !m_table.m_rows.empty()) m_table.SetCellText(text, 0, cell);
  m_slots[L"cell" + std::to_wstring(cell)] = text.GetString();
  Shown(cell, text.GetString());
}

void CVantorTitle::SetProgramNumber(const int& number) { Apply(m_model.ProgramNumber(number), L"program"); }
void CVantorTitle::SetBlockNumber(const int& number) { Apply(m_model.BlockNumber(number), L"block"); }
void CVantorTitle::SetSpindleText(const wchar_t* text) { Apply(m_model.SpindleText(text ? text : L""), L"spindle"); }
void CVantorTitle::SetToolText(const wchar_t* text) { Apply(m_model.ToolText(text ? text : L""), L"tool"); }
void CVantorTitle::SetPageTitle(const wchar_t* text) {
  Apply(m_model.PageTitle(text ? text : L""), L"title");
  // A mark belongs to the page that set it, so a new title removes it; the call returns at once if
  // there is none.
  SetPageMark(L"");
}
void CVantorTitle::SetAlarmState(const int& number, const uint8_t& raised) {
  // Uses the alarm slot, so Apply does not take this text for the one to restore later.
  Apply(m_model.AlarmState(static_cast<unsigned>(number), raised != 0), L"alarm");
}
void CVantorTitle::SetMode(const int& mode) { Apply(m_model.Mode(mode), L"mode"); }
void CVantorTitle::SetRunState(const int& state) { Apply(m_model.RunState(state), L"run"); }

#ifdef LATHE_PANEL_TEST
// The banner: shown or not, its lines, line height and the page's height.
static void DescribeBanner(std::wstring& out, CAlarmBanner& banner, CWnd* page) {
  // A hidden banner still holds its last lines and mark, so both are reported as empty unless it
  // is visible.
  const bool shown = banner.GetSafeHwnd() && banner.IsWindowVisible();
  RECT r = {0, 0, 0, 0};
  page->GetWindowRect(&r);
  out += L"banner=" + std::to_wstring(shown ? 1 : 0) + L"," + std::to_wstring(shown ? banner.m_lines.size() : 0) + L"," +
         std::to_wstring(banner.m_nLineHeight) + L"," + std::to_wstring(r.bottom - r.top) + L"\n";
  out += L"bannermark=" + (shown ? banner.m_mark : std::wstring()) + L"\n";
}

void CVantorTitle::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  DescribeBanner(out, m_banner, this);
  for (const auto& c : m_slots) out += c.first + L"\t" + c.second + L"\n";
  DescribeStrip(out, L"cell", m_strip);
}

void CVantorTitleV70C::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  DescribeBanner(out, m_banner, this);
  for (const auto& c : m_slots) out += c.first + L"\t" + c.second + L"\n";
  // The table's cells are listed under the same name as the strip's, so both kinds of title line
  // give the same form of output.
  DescribeTable(out, L"cell", m_table);
}
#endif
