/*
 * Shows either one text or rows of option cells, drawn into a bitmap and copied to the window in
 * one step. SetText sends WM_SETTEXT once there is a window, so WindowProc is where the text is
 * stored and redrawn; before that it only fills m_strText. Timer ticks with the owner's id switch
 * m_crText between two colours. Paint then picks cells, a two-colour line or a plain line from the
 * public members.
 */
#include "VantorBaseStatic.h"

#include "CellGrid.h"

BYTE CVantorBaseStatic::s_bBlinkPhase = 0;
const wchar_t CVantorBaseStatic::kClassName[] = L"MFC_CVantorStatic";

BEGIN_MESSAGE_MAP(CVantorBaseStatic, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CVantorBaseStatic::CVantorBaseStatic() { RegisterClassOnce(); }

CVantorBaseStatic::~CVantorBaseStatic() = default;

void CVantorBaseStatic::RegisterClassOnce() {
  HINSTANCE inst = AfxGetInstanceHandle();
  WNDCLASSW wc{};
  // The constructor runs this for each instance, so a class that is already registered must count
  // as success.
  if (::GetClassInfoW(inst, kClassName, &wc)) return;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = inst;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kClassName;
  if (!::RegisterClassW(&wc)) AfxThrowResourceException();
}

void CVantorBaseStatic::PreSubclassWindow() {
  ModifyStyle(0x0007, WS_CLIPCHILDREN);
  CWnd::PreSubclassWindow();
}

void CVantorBaseStatic::SetText(CString text) {
  if (m_hWnd) ::SendMessageW(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
  else m_strText = text;
}

LRESULT CVantorBaseStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
    m_strText = text ? text : L"";
    cellgrid::RedrawNow(m_hWnd);
    // The base class is not called, so the text is kept in m_strText and not as the window's own
    // caption.
    return 0;
  }
  // An id of 0 means no blinking. From phase 0 a tick shows m_crNormalText, and from phase 1 it
  // shows m_crBlink.
  if (message == WM_TIMER && m_nBlinkTimerId != 0 && wParam == m_nBlinkTimerId) {
    if (s_bBlinkPhase == 1) {
      m_crText = m_crBlink;
      s_bBlinkPhase = 0;
    } else {
      m_crText = m_crNormalText;
      s_bBlinkPhase = 1;
    }
    cellgrid::RedrawNow(m_hWnd);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CVantorBaseStatic::BuildCells() {
  RECT rc{};
  if (m_hWnd) GetClientRect(&rc);
  // Integer division can leave up to two pixels at the right: a width of 100 gives cells 0 to 33,
  // 33 to 66 and 66 to 99.
  const int w = (rc.right - rc.left) / 3;
  const int h = rc.bottom - rc.top;
  std::vector<TextCell> row(3);
  for (int i = 0; i < 3; ++i) row[i].rect = RECT{i * w, 0, i * w + w, h};
  m_rows.push_back(row);
}

void CVantorBaseStatic::SelectPrevCell() {
  --m_nCurCell;
  // At cell 0 the index is put back and neither flags nor screen change. From cell 2, cell 1 gains
  // the flag and cell 2 loses it.
  if (m_nCurCell < 0) {
    m_nCurCell = 0;
    return;
  }
  if (m_nCurRow < 0 || m_nCurRow >= static_cast<int>(m_rows.size())) return;
  std::vector<TextCell>& row = m_rows[m_nCurRow];
  if (m_nCurCell < static_cast<int>(row.size())) row[m_nCurCell].selected = 1;
  if (m_nCurCell + 1 < static_cast<int>(row.size())) row[m_nCurCell + 1].selected = 0;
  cellgrid::RedrawNow(m_hWnd);
}

// Reports the background as erased, because Paint fills the whole client area itself; erasing
// first would flicker.
BOOL CVantorBaseStatic::OnEraseBkgnd(CDC*) { return TRUE; }

void CVantorBaseStatic::Paint(HDC hdc, const RECT& rc) {
  CScopedSelect useFont(hdc, cellgrid::TableFont(m_pFont));
  ::SetTextColor(hdc, m_crText);
  cellgrid::Fill(hdc, rc, m_crBackground);
  // A tail start of -1, or one at or past the end of the text, falls through to the single-colour
  // line.
  if (!m_bCellMode && m_nTailFrom >= 0 && m_nTailFrom < m_strText.GetLength()) {
    PaintTwoColours(hdc, rc);
  } else if (!m_bCellMode) {
    cellgrid::DrawTextIn(hdc, m_strText, rc, m_nTextFormat | DT_VCENTER | DT_SINGLELINE);
  } else {
    for (const auto& row : m_rows) {
      for (const TextCell& cell : row) {
        CString text = cell.text;
        const bool selected = cell.selected == 1;
        if (selected) {
          text = m_strMark + text;
        } else if (!text.IsEmpty() && !m_strMark.IsEmpty() && text[0] == m_strMark[0]) {
          text = text.Mid(1);
        }
        cellgrid::DrawTextIn(hdc, text, cell.rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
    }
  }
}

void CVantorBaseStatic::PaintTwoColours(HDC hdc, const RECT& rc) {
  const wchar_t* text = m_strText.GetString();
  const int length = m_strText.GetLength();
  RECT r = rc;
  // The two pixels taken off the width match the one-pixel inset applied on both sides below when
  // a fitted font is returned.
  HFONT fitted = cellgrid::FittedFont(hdc, text, length, r.right - r.left - 2);
  HGDIOBJ old = fitted ? ::SelectObject(hdc, fitted) : nullptr;
  if (fitted) {
    r.left += 1;
    r.right -= 1;
  }
  // Measured after the font is selected, as both widths depend on it. For r from 0 to 200, a whole
  // width of 80 and a head of 50, centred text starts at x = 60 and the tail at 110.
  SIZE whole{0, 0}, head{0, 0};
  ::GetTextExtentPoint32W(hdc, text, length, &whole);
  ::GetTextExtentPoint32W(hdc, text, m_nTailFrom, &head);
  int x = r.left;
  if (m_nTextFormat & DT_RIGHT) x = r.right - whole.cx;
  else if (m_nTextFormat & DT_CENTER) x = r.left + (r.right - r.left - whole.cx) / 2;
  // Alignment is already in x, so both parts are drawn left-aligned. DT_NOPREFIX draws an
  // ampersand as a character, which is how the extents above counted it.
  const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  RECT part = r;
  part.left = x;
  if (m_nTailFrom > 0) {
    ::SetTextColor(hdc, m_crText);
    ::DrawTextW(hdc, text, m_nTailFrom, &part, format);
  }
  part.left = x + head.cx;
  ::SetTextColor(hdc, m_crTail);
  ::DrawTextW(hdc, text + m_nTailFrom, length - m_nTailFrom, &part, format);
  if (fitted) {
    ::SelectObject(hdc, old);
    ::DeleteObject(fitted);
  }
}

void CVantorBaseStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc{};
  GetClientRect(&rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w > 0 && h > 0) {
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, w, h);
    if (mem && bmp) {
      // The guard's scope ends before the bitmap and the DC are deleted below. If either could not
      // be created, nothing is drawn and the other is still freed.
      CScopedSelect useBitmap(mem, bmp);
      Paint(mem, rc);
      ::BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    }
    if (bmp) ::DeleteObject(bmp);
    if (mem) ::DeleteDC(mem);
  }
  ::EndPaint(m_hWnd, &ps);
}
