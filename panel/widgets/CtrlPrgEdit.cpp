/*
 * Connects the text model to a window. Window messages go into the model through calls such as
 * Scroll, Wheel, Relayout and ReportCycle, and the overrides OnInvalidate, OnScrollChanged and
 * OnCycle carry its results back to the window, the scroll bar and the parent. ReadClientRect and
 * RecalcMetrics supply the text area and the character cell, and DrawItem paints from the offsets,
 * band and caret the model keeps. m_bScrollBar has to be set before the control is subclassed,
 * since the bar is created only there; after a change of m_pFont, UpdateLayout measures again.
 */
#include "CtrlPrgEdit.h"

#include <cstdio>

// ToPrg and ToWide reinterpret the buffers without converting them, so both character types must
// have the same size; a platform with a 4-byte wchar_t has to fail the build here.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "window text is UTF-16");

namespace {

PrgString ToPrg(const wchar_t* s, std::size_t n) { return PrgString(reinterpret_cast<const char16_t*>(s), n); }
std::wstring ToWide(const PrgString& s) { return std::wstring(reinterpret_cast<const wchar_t*>(s.data()), s.size()); }

// Shared by the text area and the bar's position: ReadClientRect takes this strip off the right,
// and the bar is placed in exactly that strip.
constexpr int kScrollBarWidth = 15;

}  // namespace

IMPLEMENT_DYNAMIC(CCtrlPrgEdit, CStatic)

BEGIN_MESSAGE_MAP(CCtrlPrgEdit, CStatic)
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_MOUSEHWHEEL()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CCtrlPrgEdit::CCtrlPrgEdit() {
  m_penLight.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  m_penShade.CreatePen(PS_SOLID, 1, RGB(207, 214, 221));
  m_penBlack.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  m_brArrow.CreateSolidBrush(RGB(192, 192, 192));
}

CCtrlPrgEdit::~CCtrlPrgEdit() {
  if (m_pScrollBar) {
    // The bar is a child window, so Windows may already have destroyed it along with this control;
    // the C++ object is owned here and is deleted in either case.
    if (::IsWindow(m_pScrollBar->m_hWnd)) m_pScrollBar->DestroyWindow();
    delete m_pScrollBar;
    m_pScrollBar = nullptr;
  }
}

BOOL CCtrlPrgEdit::PreCreateWindow(CREATESTRUCT& cs) { return CStatic::PreCreateWindow(cs); }

BOOL CCtrlPrgEdit::PreTranslateMessage(MSG* pMsg) { return CStatic::PreTranslateMessage(pMsg); }

void CCtrlPrgEdit::ReadClientRect() {
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // The strip is reserved whenever m_bScrollBar is set, whether or not the bar exists. A client
  // 300 wide leaves 285 for text; one 10 wide would give -5, which the next line raises to 0.
  if (m_bScrollBar) rc.right -= kScrollBarWidth;
  if (rc.right < rc.left) rc.right = rc.left;
  SetClient({rc.left, rc.top, rc.right, rc.bottom});
}

void CCtrlPrgEdit::PlaceScrollBar() {
  if (!m_pScrollBar || !::IsWindow(m_pScrollBar->m_hWnd)) return;
  // Asks for the full client rectangle again, because m_rcClient already ends where the strip
  // begins.
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  m_pScrollBar->MoveWindow(rc.right - kScrollBarWidth, 0, kScrollBarWidth, rc.bottom - rc.top);
  m_pScrollBar->ShowWindow(SW_SHOW);
}

void CCtrlPrgEdit::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  // Style changes come first: dropping the client edge alters the client size only once
  // SWP_FRAMECHANGED is applied, so ReadClientRect has to follow it. SS_OWNERDRAW is what brings
  // painting to DrawItem, and without SS_NOTIFY a static lets clicks fall through to its parent,
  // so OnLButtonDown would not run.
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0);
  // The scroll bar is a child: the off-screen copy must not paint over it.
  ModifyStyle(SS_TYPEMASK, SS_OWNERDRAW | SS_NOTIFY | WS_CLIPCHILDREN, 0);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ReadClientRect();
  if (m_bScrollBar && !m_pScrollBar) {
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    m_pScrollBar = new CScrollBar;
    const RECT bar = {rc.right - kScrollBarWidth, 0, rc.right, rc.bottom};
    if (!m_pScrollBar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN, bar, this, PRGEDIT_SCROLLBAR_ID)) {
      // A null pointer is how the other methods know there is no bar: placing, scroll updates and
      // the wheel all test it.
      delete m_pScrollBar;
      m_pScrollBar = nullptr;
      return;
    }
    m_pScrollBar->SetScrollRange(0, 0, FALSE);
    SCROLLINFO si = {};
    si.fMask = SIF_PAGE;
    si.nPage = 1;
    m_pScrollBar->SetScrollInfo(&si, TRUE);
  }
}

// Used for both measuring and drawing, so the cell size in the model matches the glyphs on screen.
// A CFont object without a handle counts as no font.
HFONT CCtrlPrgEdit::DrawingFont() const {
  if (m_pFont && m_pFont->GetSafeHandle()) return static_cast<HFONT>(m_pFont->GetSafeHandle());
  return static_cast<HFONT>(::GetStockObject(OEM_FIXED_FONT));
}

void CCtrlPrgEdit::RecalcMetrics() {
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    HDC dc = ::GetDC(m_hWnd);
    TEXTMETRICW tm = {};
    {
      // The inner block ends the font selection before the DC is released. A tmHeight of 16 with 2
      // of external leading makes rows 18 high; without a window the earlier metrics stay and are
      // just applied again.
      CScopedSelect useFont(dc, DrawingFont());
      ::GetTextMetricsW(dc, &tm);
    }
    ::ReleaseDC(m_hWnd, dc);
    SetFontMetrics(tm.tmAveCharWidth, tm.tmHeight + tm.tmExternalLeading);
  }
  ApplyMetrics();
}

void CCtrlPrgEdit::UpdateLayout() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  ReadClientRect();
  PlaceScrollBar();
  ResetView();
  RecalcMetrics();
  // DrawItem indexes m_vecLines with m_nCurLine, so an empty program is given one empty line
  // before the band is put on the current one.
  if (m_vecLines.empty()) AppendEmptyLine();
  SetBandOnCurrent();
  UpdateCaretRect();
  UpdateScrollBar();
  OnInvalidate(false);
}

void CCtrlPrgEdit::SetText(const wchar_t* text) {
  PrgEditModel::SetText(text ? ToPrg(text, wcslen(text)) : PrgString());
}

void CCtrlPrgEdit::SetLines(const std::vector<std::wstring>& lines) {
  std::vector<PrgString> converted;
  converted.reserve(lines.size());
  for (const auto& l : lines) converted.push_back(ToPrg(l.data(), l.size()));
  PrgEditModel::SetLines(converted);
}

std::wstring CCtrlPrgEdit::GetText() const { return ToWide(PrgEditModel::GetText()); }

std::wstring CCtrlPrgEdit::GetLineText(int line) const {
  if (line < 0 || line >= GetLineCount()) return std::wstring();
  return ToWide(m_vecLines[static_cast<std::size_t>(line)].strText);
}

bool CCtrlPrgEdit::FindText(int direction, const std::wstring& text, int option) {
  return PrgEditModel::FindText(direction, ToPrg(text.data(), text.size()), option);
}

void CCtrlPrgEdit::ShowRunLine(int line) {
  // Both parts must match: on the same line with the caret at column 5, the caret is still moved
  // back to column 0.
  if (line == m_nCurLine && m_nCaretCol == 0) return;
  // Set only around SetCaret, so that an immediate repaint asked for during the call becomes a
  // plain invalidate in OnInvalidate.
  m_bLazyPaint = true;
  SetCaret(line, 0);
  m_bLazyPaint = false;
}

void CCtrlPrgEdit::OnInvalidate(bool now) {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  // The first form paints before it returns. The second only marks the window, and several marks
  // merge into one later WM_PAINT. Neither asks for an erase, since DrawItem fills its whole
  // buffer itself.
  if (now && !m_bLazyPaint)
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  else
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCtrlPrgEdit::OnScrollChanged() {
  if (!m_pScrollBar || !::IsWindow(m_pScrollBar->m_hWnd)) return;
  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = m_nScrollMin;
  si.nMax = m_nScrollMax;
  si.nPage = static_cast<UINT>(m_nScrollPage > 0 ? m_nScrollPage : 1);
  si.nPos = m_nScrollPos;
  m_pScrollBar->SetScrollInfo(&si, TRUE);
}

void CCtrlPrgEdit::OnCycle(int line, int code) {
  HWND parent = ::GetParent(m_hWnd);
  // SendMessage waits for the parent, so its handler has finished, with whatever it did to this
  // editor, before OnCycle returns.
  if (parent) ::SendMessageW(parent, WM_PRGEDIT_CYCLE, static_cast<WPARAM>(line), static_cast<LPARAM>(code));
}

// ---------------------------------------------------------------------------------------------
// messages

void CCtrlPrgEdit::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // Scroll messages that do not come from the editor's own bar are left to the default handling.
  if (!m_pScrollBar || !pScrollBar || pScrollBar->m_hWnd != m_pScrollBar->m_hWnd) {
    Default();
    return;
  }
  int pos = static_cast<int>(nPos);
  if (nSBCode == SB_THUMBTRACK && m_nScrollMax > 0xFFFF) {
    // The message carries 16 bits; long programs need the bar's own 32-bit track position.
    SCROLLINFO si = {};
    // Position 70000 would arrive in the message as 4464 (70000 - 65536) and throw the view far
    // back.
    if (m_pScrollBar->GetScrollInfo(&si, SIF_TRACKPOS)) pos = si.nTrackPos;
  }
  const int topRow = m_nTopRow;
  if (!Scroll(static_cast<int>(nSBCode), pos)) return;
  char trace[160];
  // Pos is the top row from before the scroll and NewPos the position taken from the message; the
  // two offsets are those after scrolling.
  std::snprintf(trace, sizeof(trace), "Pos:%d;NewPos:%d     m_nTopOfs:%d; m_nHLTop:%d\n", topRow, pos, m_nTopOfs,
                m_nHLTop);
  ::OutputDebugStringA(trace);
  Default();
}

BOOL CCtrlPrgEdit::OnMouseWheel(UINT, short zDelta, CPoint) {
  // Without a bar the wheel does not scroll the text. The message goes on to Default either way,
  // and the default window procedure hands it to the parent, so the parent sees it too.
  if (m_pScrollBar) Wheel(zDelta);
  return static_cast<BOOL>(Default());
}

void CCtrlPrgEdit::OnMouseHWheel(UINT, short, CPoint) { Default(); }

void CCtrlPrgEdit::OnSize(UINT, int, int) {
  Default();
  // Has to come before Relayout, which wraps to the width stored here. The font is not measured
  // again.
  ReadClientRect();
  PlaceScrollBar();
  // Re-wrap for the new width; the view goes back to the top.
  Relayout();
}

void CCtrlPrgEdit::OnLButtonDown(UINT, CPoint point) {
  if (ArrowShown()) {
    const PrgRect a = ArrowRect();
    // Right and bottom are outside the box, as usual for Windows rectangles. The cycle is reported
    // before Default, which, with SS_NOTIFY set, sends the parent its click notification.
    if (point.x >= a.left && point.x < a.right && point.y >= a.top && point.y < a.bottom) ReportCycle();
  }
  Default();
}

// ---------------------------------------------------------------------------------------------
// painting

void CCtrlPrgEdit::DrawLineText(HDC dc, const PrgLine& line, int y) {
  const int C = m_nCharsPerRow;
  const int h = m_nRowHeight;
  const int cw = m_nCharWidth;
  const int x0 = m_rcClient.left + 2;
  const std::size_t n = line.strText.size();
  // One advance per character forces the fixed cell width even on a proportional font, keeping
  // text aligned with caret and selection cells. C must be at least 1, as it is both the loop step
  // and a divisor.
  std::vector<INT> dx(static_cast<std::size_t>(C), cw);
  const wchar_t* text = reinterpret_cast<const wchar_t*>(line.strText.data());
  std::size_t k = 0;
  int row = 0;
  for (; k < n; k += static_cast<std::size_t>(C), ++row) {
    const UINT count = static_cast<UINT>(std::min<std::size_t>(static_cast<std::size_t>(C), n - k));
    ::ExtTextOutW(dc, x0, y + row * h, 0, nullptr, text + k, count, dx.data());
  }
  // Every line, an empty one too, ends with ";" on screen.
  const int col = static_cast<int>(n % static_cast<std::size_t>(C));
  const int endRow = static_cast<int>(n / static_cast<std::size_t>(C));
  ::TextOutW(dc, x0 + col * cw, y + endRow * h, L";", 1);
}

void CCtrlPrgEdit::DrawSelectionCells(HDC dc, std::size_t index, const PrgLine& line, int y) {
  const int C = m_nCharsPerRow;
  const int n = static_cast<int>(line.strText.size());
  HBRUSH br = ::CreateSolidBrush(kSelectionColor);
  // Character k sits at column k % C of row k / C, so 85 with C = 40 is column 5, row 2. Only real
  // characters are coloured, never the closing mark, and the text must be drawn afterwards or it
  // would be covered.
  for (int k = 0; k < n; ++k) {
    if (!Selected(index, k)) continue;
    const int x = m_rcClient.left + 2 + (k % C) * m_nCharWidth;
    const int top = y + (k / C) * m_nRowHeight;
    const RECT cell = {x, top, x + m_nCharWidth, top + m_nRowHeight};
    ::FillRect(dc, &cell, br);
  }
  ::DeleteObject(br);
}

void CCtrlPrgEdit::DrawBand(HDC dc, const PrgLine& line, int y) {
  // An empty line gets no band at all. Each wrapped row gets its own, with a light line on top and
  // a shaded one on its last pixel row.
  const int rows = line.strText.empty() ? 0 : PrgRowsFor(line.strText.size(), m_nCharsPerRow);
  HBRUSH br = ::CreateSolidBrush(kProtectedColor);
  for (int r = 0; r < rows; ++r) {
    const int top = y + r * m_nRowHeight;
    const RECT row = {0, top, m_rcClient.right - 2, top + m_nRowHeight};
    ::FillRect(dc, &row, br);
    {
      CScopedSelect usePen(dc, m_penLight.GetSafeHandle());
      ::MoveToEx(dc, row.left, row.top, nullptr);
      ::LineTo(dc, row.right, row.top);
    }
    CScopedSelect usePen(dc, m_penShade.GetSafeHandle());
    ::MoveToEx(dc, row.left, row.bottom - 1, nullptr);
    ::LineTo(dc, row.right, row.bottom - 1);
  }
  ::DeleteObject(br);
}

void CCtrlPrgEdit::DrawArrowBox(HDC dc) {
  // With the text area ending at 285 and an 18 px row at 36, the box is 262..284 by 37..53. Clicks
  // are tested against ArrowRect(), not this field, so a change of shape has to be made in both.
  m_rcArrow = {m_rcClient.right - 23, m_nHLTop + 1, m_rcClient.right - 1, m_nHLTop + m_nRowHeight - 1};
  {
    CScopedSelect usePen(dc, m_penBlack.GetSafeHandle());
    CScopedSelect useBrush(dc, m_brArrow.GetSafeHandle());
    ::RoundRect(dc, m_rcArrow.left, m_rcArrow.top, m_rcArrow.right, m_rcArrow.bottom, 5, 5);
  }
  RECT r = m_rcArrow;
  ::DrawTextW(dc, L"\x2192", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CCtrlPrgEdit::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!lpDrawItemStruct) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  HDC target = lpDrawItemStruct->hDC;
  CDC memDC;
  memDC.CreateCompatibleDC(CDC::FromHandle(target));
  const HDC dc = memDC.GetSafeHdc();
  CBitmap bmp;
  // Made from the target DC, not from memDC: a new memory DC holds a 1 by 1 monochrome bitmap, and
  // a bitmap compatible with it would be monochrome too.
  bmp.Attach(::CreateCompatibleBitmap(target, width, height));
  // Declared after bmp and memDC, so it is destroyed before them and the bitmap is no longer
  // selected when it is deleted.
  CScopedSelect useBitmap(dc, bmp);
  ::SetBkMode(dc, TRANSPARENT);
  CScopedSelect useFont(dc, DrawingFont());
  const RECT rcClient = {m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom};
  HBRUSH bk = ::CreateSolidBrush(m_crBk);
  ::FillRect(dc, &client, bk);
  ::DeleteObject(bk);
  ::SetTextColor(dc, m_crText);
  HBRUSH band = ::CreateSolidBrush(m_crBand);
  const RECT rcBand = {m_rcBand.left, m_rcBand.top, m_rcBand.right, m_rcBand.bottom};

  if (m_vecLines.empty()) {
    ::FillRect(dc, &rcBand, band);
    ::TextOutW(dc, rcClient.left + 2, m_nTopOfs, L";", 1);
    const RECT caret = {m_nCaretX, m_nCaretTop, m_nCaretX + 2, m_nCaretBottom};
    HBRUSH cb = ::CreateSolidBrush(m_crCaret);
    ::FillRect(dc, &caret, cb);
    ::DeleteObject(cb);
  } else {
    const int h = m_nRowHeight;
    const int bottom = rcClient.bottom;
    int selFirst = m_nSelStartLine, selLast = m_nSelEndLine;
    // A selection made upwards has its end before its start: 12 to 7 becomes 7 to 12 for the range
    // test below.
    if (selLast < selFirst) std::swap(selFirst, selLast);
    // Only the lines in view: start at the line under the client top, stop below the bottom.
    const long long firstRow = m_nTopOfs < 0 ? -static_cast<long long>(m_nTopOfs) / h : 0;
    const std::size_t first = m_vecLines.LineAtRow(firstRow);
    // With m_nTopOfs -100 and rows of 18, 5 whole rows lie above the client, so the search starts
    // at row 5. The line holding that row may begin higher up, hence y comes from its own top.
    // 64-bit sums keep long programs from overflowing.
    long long y = m_nTopOfs + LineTop(first);
    struct Visible {
      std::size_t index;
      const PrgLine* line;
      int y;
    };
    std::vector<Visible> visible;
    m_vecLines.ForEach(first, [&](std::size_t i, const PrgLine& l) {
      if (y >= bottom) return false;
      if (y + static_cast<long long>(l.nRows) * h > 0) visible.push_back({i, &l, static_cast<int>(y)});
      y += static_cast<long long>(l.nRows) * h;
      return true;
    });
    if (m_bSelection)
      for (const auto& v : visible) DrawSelectionCells(dc, v.index, *v.line, v.y);
    for (const auto& v : visible) {
      const int idx = static_cast<int>(v.index);
      // The selection cells are already painted, so a band on a selected line would hide them;
      // such lines go without one.
      const bool inSelection = m_bSelection && idx >= selFirst && idx <= selLast;
      if (v.line->nKind > 0 && !inSelection) DrawBand(dc, *v.line, v.y);
      DrawLineText(dc, *v.line, v.y);
    }
    // The current line again, on its band.
    const std::size_t cur = static_cast<std::size_t>(m_nCurLine);
    const PrgLine& line = m_vecLines[cur];
    ::SetTextColor(dc, m_crBandText);
    ::FillRect(dc, &rcBand, band);
    // The band fill has just covered this line's selection cells, so they are painted again before
    // the text when the line is an end of the selection.
    if (m_bSelection && (m_nCurLine == m_nSelStartLine || m_nCurLine == m_nSelEndLine))
      DrawSelectionCells(dc, cur, line, m_nHLTop);
    DrawLineText(dc, line, m_nHLTop);
    // A line of this kind shows the arrow box in place of a caret.
    if (line.nKind > 0) {
      DrawArrowBox(dc);
    } else {
      const RECT caret = {m_nCaretX, m_nCaretTop, m_nCaretX + 2, m_nCaretBottom};
      HBRUSH cb = ::CreateSolidBrush(m_crCaret);
      ::FillRect(dc, &caret, cb);
      ::DeleteObject(cb);
    }
  }
  ::DeleteObject(band);
  // The scroll-bar strip belongs to the bar; copying over it would hide the bar until it repaints.
  const int copyWidth = (m_pScrollBar && m_rcClient.right < width) ? m_rcClient.right : width;
  ::BitBlt(target, 0, 0, copyWidth, height, dc, 0, 0, SRCCOPY);
}
