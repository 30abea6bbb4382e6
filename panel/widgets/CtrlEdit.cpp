/*
 * Turns key codes, characters and mouse messages into edits of a privately held string and paints
 * the whole field from it. Input comes in through PreTranslateMessage (virtual keys and mouse),
 * OnChar, or direct calls of InputChar; the edits work around the index m_nFirstVisible + m_nCaret
 * and then ask for a repaint, which OnPaint serves from the same members. m_nState decides whether
 * typing inserts, replaces a selected run or replaces the whole text. The visible width must be
 * known before the caret is placed, because the scrolling rests on m_nVisibleChars.
 */
#include "CtrlEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "RegisteredMessages.h"

IMPLEMENT_DYNCREATE(CCtrlEdit, CEdit)

BEGIN_MESSAGE_MAP(CCtrlEdit, CEdit)
  ON_WM_CHAR()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_MOUSELEAVE()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_CONTROL_REFLECT(EN_SETFOCUS, OnReflectSetFocus)
END_MESSAGE_MAP()

namespace {

const COLORREF kSelectingBk = RGB(255, 220, 165);

}  // namespace

CCtrlEdit::CCtrlEdit() : m_tm(), m_rcClient() { m_penFrame.CreatePen(PS_SOLID, 1, RGB(0, 0, 0)); }

CCtrlEdit::~CCtrlEdit() = default;

// ---- redrawing --------------------------------------------------------------------------

void CCtrlEdit::RedrawNow() {
  // Paints before returning, while RedrawLater only marks the field for the next WM_PAINT. Both
  // check the window first, so the text operations also work on a field that has not been created
  // yet.
  if (::IsWindow(m_hWnd)) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CCtrlEdit::RedrawLater() {
  if (::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CCtrlEdit::Notify(UINT nMessage) {
  // The receiver may destroy this field: nothing of it is touched after the send.
  HWND hTarget = m_pNotifyWnd ? m_pNotifyWnd->GetSafeHwnd() : nullptr;
  if (hTarget && ::IsWindow(hTarget)) ::SendMessageW(hTarget, nMessage, 0, 0);
}

// ---- text operations --------------------------------------------------------------------

void CCtrlEdit::InsertChar(wchar_t ch) {
  // The index counts from the start of the text, not of the view. With 10 visible characters and
  // the caret at column 10, the new character goes in at 10, the caret stays and m_nFirstVisible
  // becomes 1; with room left the caret moves instead. While m_nVisibleChars is still 0, an
  // insertion at column 0 scrolls the text.
  m_strText.Insert(m_nFirstVisible + m_nCaret, ch);
  if (m_nCaret < m_nVisibleChars)
    ++m_nCaret;
  else
    ++m_nFirstVisible;
}

// The two modes read some codes differently: 46 deletes in alpha mode but is the decimal point in
// numeric mode. Codes 35, 36, 37 and 39 are the virtual keys End, Home, Left and Right in both, so
// the characters with those values cannot be typed.
void CCtrlEdit::InputChar(UINT nCode) {
  if (m_bAlphaMode) {
    if (nCode == 1) return;
    // This stands before the code is examined, so the branches below start from the editing state
    // and the recursive call for 5000 does not clear again.
    if (m_nState == kInputArmed || m_nState == kInputSelecting) {
      // Alpha mode replaces the whole text, a selection included.
      m_strText.Empty();
      m_nCaret = m_nAnchor = m_nFirstVisible = 0;
      m_nState = kInputEditing;
    }
    if (nCode == 190) {
      // The '.' key's own code; 46 deletes in this mode.
      InsertChar(L'.');
      RedrawLater();
      return;
    }
    if (nCode > 5000) {
      RedrawLater();
      return;
    }
    // Clear leaves an empty text with the caret at 0, and the inner call then takes '0' through
    // the default branch, so the field ends as "0" with the caret behind it.
    if (nCode == 5000) {
      Clear();
      InputChar('0');
      RedrawLater();
      return;
    }
    switch (nCode) {
      case 8:
        Backspace();
        break;
      case 12:
        Clear();
        break;
      case 35:
      case 36:
      case 37:
      case 39:
        HandleKey(nCode);
        break;
      case 46:
        DeleteAtCaret();
        break;
      default: {
        // Lower-case letters and other punctuation fail this test and are dropped without a
        // message; the text stays as it was.
        const bool accepted = nCode == ' ' || nCode == '+' || nCode == '-' || (nCode >= '0' && nCode <= '9') ||
                              nCode == '<' || nCode == '>' || (nCode >= 'A' && nCode <= 'Z');
        if (accepted) InsertChar(static_cast<wchar_t>(nCode));
        break;
      }
    }
    RedrawLater();
    return;
  }

  // Numeric mode.
  switch (nCode) {
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
    case 46: case 45: case 32: case 22: case 3: case 24:
      // An armed field loses its whole text to the first typed character, whereas a selection
      // loses only the run between anchor and caret. Either way the state becomes editing, so the
      // next character is inserted beside the first.
      if (m_nState == kInputArmed) {
        m_strText.Empty();
        m_nCaret = m_nAnchor = m_nFirstVisible = 0;
        m_nState = kInputEditing;
      } else if (m_nState == kInputSelecting) {
        DeleteSelection();
        m_nState = kInputEditing;
      }
      InsertChar(static_cast<wchar_t>(nCode));
      RedrawLater();
      break;
    case 8:
      Backspace();
      break;
    case 35:
    case 36:
    case 37:
    case 39:
      HandleKey(nCode);
      break;
    default:
      break;
  }
}

// The caret stays where it is, so repeated calls change the same character. With m_nFirstVisible 2
// and m_nCaret 3 that is index 4; with both at 0 the index is -1 and the call does nothing.
void CCtrlEdit::ReplaceLastChar(const WORD& nCode) {
  const wchar_t ch = nCode == 5001 ? L'.' : static_cast<wchar_t>(nCode);
  const int index = m_nFirstVisible + m_nCaret - 1;
  if (index < 0 || index >= TextLength()) return;
  if (m_strText.GetAt(index) == ch) return;
  m_strText.SetAt(index, ch);
  RedrawLater();
}

void CCtrlEdit::MoveCaretToEnd() {
  const int n = TextLength();
  if (n == 0) {
    m_nCaret = 0;
    m_nFirstVisible = 0;
  } else if (n > m_nVisibleChars) {
    // A text of 12 characters in a field of 10 gives caret 10 and first visible 2, so the sum is
    // again the text length and the last character stays in view.
    m_nCaret = m_nVisibleChars;
    m_nFirstVisible = n - m_nVisibleChars;
  } else {
    m_nCaret = n;
    m_nFirstVisible = 0;
  }
  RedrawNow();
}

void CCtrlEdit::Backspace() {
  if (m_nCaret <= 0) return;
  if (m_nState == kInputSelecting && m_nAnchor != m_nCaret) {
    // A drag can leave the anchor on either side of the caret. Both branches delete from the lower
    // column and leave caret and anchor together there.
    if (m_nAnchor < m_nCaret) {
      m_strText.Delete(m_nFirstVisible + m_nAnchor, m_nCaret - m_nAnchor);
      m_nCaret = m_nAnchor;
    } else {
      m_strText.Delete(m_nFirstVisible + m_nCaret, m_nAnchor - m_nCaret);
      m_nAnchor = m_nCaret;
    }
    m_nState = kInputEditing;
  } else {
    if (m_nState == kInputSelecting) m_nState = kInputEditing;
    // In a scrolled text the view moves back by one and the caret keeps its column. With first
    // visible 2 and caret 10, the view starts at 1 and index 11, the character before the caret,
    // is deleted. The step must come before the Delete, which uses the new position.
    if (m_nFirstVisible > 0)
      --m_nFirstVisible;
    else
      --m_nCaret;
    m_strText.Delete(m_nFirstVisible + m_nCaret, 1);
  }
  RedrawNow();
}

void CCtrlEdit::DeleteAtCaret() {
  if (m_nState == kInputSelecting) {
    DeleteSelection();
    m_nState = kInputEditing;
  } else {
    const int index = m_nFirstVisible + m_nCaret;
    // With the caret behind the last character the index equals the length, and there is nothing
    // to delete.
    if (index >= 0 && index < TextLength()) m_strText.Delete(index, 1);
  }
  RedrawNow();
}

// Leaves m_nState alone and does not redraw: the callers set the state to editing and repaint.
// Equal anchor and caret mean an empty run.
void CCtrlEdit::DeleteSelection() {
  if (m_nAnchor == m_nCaret) return;
  const int lower = std::min(m_nAnchor, m_nCaret);
  const int count = std::abs(m_nAnchor - m_nCaret);
  m_strText.Delete(m_nFirstVisible + lower, count);
  m_nAnchor = m_nCaret = lower;
}

void CCtrlEdit::Clear() {
  m_nCaret = m_nAnchor = m_nFirstVisible = 0;
  m_strText.Empty();
  MoveCaretToEnd();
}

// Two pixels of the client width are kept back: a width of 102 with characters of 8 gives 100 / 8
// = 12 visible characters. A missing metric or a width of 2 or less gives 0.
void CCtrlEdit::RecalcVisibleWidth() {
  if (!::IsWindow(m_hWnd)) return;
  ::GetClientRect(m_hWnd, &m_rcClient);
  HDC hdc = ::GetDC(m_hWnd);
  if (!hdc) return;
  // The same choice of font as in OnPaint; with a different one, the caret bar and the mouse
  // columns would not line up with the drawn text.
  HGDIOBJ font = m_pFont && m_pFont->GetSafeHandle() ? m_pFont->GetSafeHandle() : ::GetStockObject(OEM_FIXED_FONT);
  {
    // The inner block ends useFont before the device context is released.
    CScopedSelect useFont(hdc, font);
    ::GetTextMetricsW(hdc, &m_tm);
  }
  ::ReleaseDC(m_hWnd, hdc);
  const int width = m_rcClient.right - m_rcClient.left - 2;
  m_nVisibleChars = (m_tm.tmAveCharWidth > 0 && width > 0) ? width / m_tm.tmAveCharWidth : 0;
}

// True means the key belongs to the field, even if nothing changed, as for Up and Down. The
// branches for Enter and Esc return straight after Notify because the field may no longer exist.
bool CCtrlEdit::HandleKey(UINT nVirtKey) {
  switch (nVirtKey) {
    case VK_BACK:
      Backspace();
      return true;
    case VK_RETURN:
      Notify(WM_CTRLEDIT_VK_RETURN);
      return true;
    case VK_ESCAPE:
      Notify(WM_CTRLEDIT_VK_ESCAPE);
      return true;
    case VK_END:
      MoveCaretToEnd();
      return true;
    case VK_HOME:
      m_nCaret = 0;
      m_nFirstVisible = 0;
      RedrawNow();
      return true;
    case VK_LEFT:
      if (m_nCaret > 0) {
        --m_nCaret;
        RedrawNow();
      } else if (m_nFirstVisible > 0) {
        --m_nFirstVisible;
        RedrawNow();
      }
      return true;
    case VK_RIGHT: {
      // The caret may stand behind the last character but not further. At the right edge of the
      // view the text scrolls and the caret column stays.
      const bool more = m_nFirstVisible + m_nCaret < TextLength();
      if (more && m_nCaret < m_nVisibleChars) {
        ++m_nCaret;
        RedrawNow();
      } else if (more && m_nCaret == m_nVisibleChars) {
        ++m_nFirstVisible;
        RedrawNow();
      }
      return true;
    }
    case VK_UP:
    case VK_DOWN:
      return true;
    case VK_DELETE:
      DeleteAtCaret();
      return true;
    default:
      return false;
  }
}

int CCtrlEdit::CharIndexFromX(int x, bool* pFound) const {
  const int cw = CharWidth();
  const int last = TextLength() - m_nFirstVisible;
  // The loop includes column last, the boundary behind the last character. With characters of 8, x
  // = 18 is 2 px from 16 and gives column 2; x = 20 is 4 px from both neighbours and finds none.
  for (int k = 0; k <= last; ++k) {
    if (std::abs(x - k * cw) < 3) {
      if (pFound) *pFound = true;
      return k;
    }
  }
  if (pFound) *pFound = false;
  return 0;
}

// ---- input through pre-translation ------------------------------------------------------

BOOL CCtrlEdit::PreTranslateMessage(MSG* pMsg) {
  // The base's answer first: a notification below may end this object's life.
  const BOOL result = CEdit::PreTranslateMessage(pMsg);
  if (pMsg->hwnd != m_hWnd) return result;
  switch (pMsg->message) {
    case WM_KEYDOWN:
      // The answer of HandleKey is not used: the result returned is the one the base class gave.
      HandleKey(static_cast<UINT>(pMsg->wParam));
      break;
    case WM_MOUSEMOVE: {
      // The coordinate is signed: left of the client area it is negative, and without the cast it
      // would read as a large positive number.
      const int x = static_cast<short>(LOWORD(pMsg->lParam));
      if ((m_nState == kInputEditing || m_nState == kInputSelecting) && m_bLButtonDown) {
        bool found = false;
        const int k = CharIndexFromX(x, &found);
        if (found && k != m_nCaret) {
          // Dragging moves the anchor and leaves the caret at the point of the press, which is why
          // the selection code takes the lower and the higher of the two.
          m_nAnchor = k;
          m_nState = kInputSelecting;
          wchar_t buf[64];
          std::swprintf(buf, 64, L"From %d to %d\n", m_nCaret, m_nAnchor);
          ::OutputDebugStringW(buf);
        }
        RedrawNow();
      }
      // Windows ends a tracking request once it has reported the leave, so OnMouseLeave clears the
      // flag and the next move asks again.
      if (!m_bMouseTracking) {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        tme.dwHoverTime = 1;
        m_bMouseTracking = ::TrackMouseEvent(&tme) ? TRUE : FALSE;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      m_bLButtonDown = TRUE;
      const int x = static_cast<short>(LOWORD(pMsg->lParam));
      bool found = false;
      const int k = CharIndexFromX(x, &found);
      switch (m_nState) {
        // The first click only arms the field and the second one starts editing, so typing after a
        // single click replaces the whole text.
        case kInputInactive:
          m_nState = kInputArmed;
          RedrawNow();
          break;
        case kInputArmed:
          m_nState = kInputEditing;
          if (found) {
            m_nCaret = m_nAnchor = k;
          } else {
            // After the last character, scrolled so that the caret stays inside the field.
            MoveCaretToEnd();
            m_nAnchor = m_nCaret;
          }
          RedrawNow();
          break;
        case kInputEditing:
          // A click that meets no column boundary leaves the caret where it was.
          if (found) m_nCaret = m_nAnchor = k;
          RedrawNow();
          break;
        case kInputSelecting:
          m_nState = kInputEditing;
          if (found) m_nCaret = m_nAnchor = k;
          RedrawNow();
          break;
        default:
          break;
      }
      break;
    }
    case WM_LBUTTONUP:
      m_bLButtonDown = FALSE;
      break;
    case WM_LBUTTONDBLCLK:
      // The whole text, counted from its first character, so that typing over the selection
      // replaces everything and not only the visible part.
      m_nState = kInputSelecting;
      m_nFirstVisible = 0;
      m_nAnchor = 0;
      m_nCaret = TextLength();
      RedrawNow();
      break;
    default:
      break;
  }
  return result;
}

// ---- window messages --------------------------------------------------------------------

void CCtrlEdit::PreSubclassWindow() {
  CEdit::PreSubclassWindow();
  // Without border and client edge the client area fills the window, and OnPaint draws its own
  // frame. The changed styles take effect only when the frame is recalculated, hence
  // SWP_FRAMECHANGED.
  ModifyStyle(WS_BORDER, 0, 0);
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  UpdateClipRegion();
}

void CCtrlEdit::UpdateClipRegion() {
  ::GetClientRect(m_hWnd, &m_rcClient);
  // The old region has to go before the wrapper can take a new one.
  m_rgnClip.DeleteObject();
  m_rgnClip.CreateRectRgnIndirect(&m_rcClient);
}

void CCtrlEdit::OnChar(UINT nChar, UINT, UINT) {
  // The Backspace key already acted on its key-down (HandleKey); the character the keyboard
  // makes of it would delete a second character.
  if (nChar == VK_BACK) return;
  InputChar(nChar);
}

// Hides the system caret; OnPaint draws a bar of its own at m_nCaret.
void CCtrlEdit::OnSetFocus(CWnd*) { ::HideCaret(m_hWnd); }

void CCtrlEdit::OnKillFocus(CWnd*) {
  // The native handling runs first, as the receiver of the notification may destroy the field.
  Default();
  Notify(WM_CTRLEDIT_KILL_FOCUS);
}

void CCtrlEdit::OnMouseLeave() {
  m_bMouseTracking = FALSE;
  // A release outside the window does not reach the field, so leaving it ends the drag.
  m_bLButtonDown = FALSE;
}

void CCtrlEdit::OnSize(UINT, int, int) {
  Default();
  UpdateClipRegion();
}

// Claims the erase as done: OnPaint fills the whole client area itself, and a separate erase would
// flicker.
BOOL CCtrlEdit::OnEraseBkgnd(CDC*) { return TRUE; }

void CCtrlEdit::OnDestroy() {
  m_rgnClip.DeleteObject();
  m_penFrame.DeleteObject();
  Default();
}

// An empty reflected handler still counts as handling, so MFC does not pass EN_SETFOCUS on to the
// parent.
void CCtrlEdit::OnReflectSetFocus() {}

void CCtrlEdit::OnPaint() {
  CPaintDC dc(this);
  if (m_rgnClip.GetSafeHandle()) dc.SelectClipRgn(&m_rgnClip);
  HGDIOBJ font = m_pFont && m_pFont->GetSafeHandle() ? m_pFont->GetSafeHandle() : ::GetStockObject(OEM_FIXED_FONT);
  CScopedSelect useFont(dc.m_hDC, font);
  const RECT& rc = m_rcClient;
  const int cw = CharWidth();

  switch (m_nState) {
    case kInputArmed:
      dc.FillSolidRect(&rc, m_crIdleBk);
      break;
    case kInputEditing:
      dc.FillSolidRect(&rc, m_crEditBk);
      break;
    case kInputSelecting: {
      dc.FillSolidRect(&rc, kSelectingBk);
      // Columns become pixels by the character width: anchor 5, caret 2 and a width of 8 paint the
      // run from 16 to 40.
      const int lo = std::min(m_nAnchor, m_nCaret);
      const int hi = std::max(m_nAnchor, m_nCaret);
      RECT run = {lo * cw, rc.top, hi * cw, rc.bottom};
      dc.FillSolidRect(&run, m_crIdleBk);
      break;
    }
    default:
      dc.FillSolidRect(&rc, RGB(255, 255, 255));
      break;
  }

  if (!m_strText.IsEmpty()) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText);
    const int h = dc.GetTextExtent(m_strText).cy;
    const int y = static_cast<int>((rc.bottom - rc.top - h) * 0.5);
    // The whole text is drawn, shifted left by the characters scrolled out: with 3 hidden
    // characters of 8 px it starts at -23, and the window cuts off the hidden part.
    dc.TextOut(rc.left + 1 - m_nFirstVisible * cw, y, m_strText);
  }

  if (m_nState == kInputEditing) {
    if (m_bDrawFrame && m_penFrame.GetSafeHandle()) {
      CScopedSelect usePen(dc.m_hDC, m_penFrame.GetSafeHandle());
      dc.MoveTo(rc.left, rc.top);
      dc.LineTo(rc.right - 1, rc.top);
      dc.LineTo(rc.right - 1, rc.bottom - 1);
      dc.LineTo(rc.left, rc.bottom - 1);
      dc.LineTo(rc.left, rc.top);
    }
    RECT bar = {m_nCaret * cw, 1, m_nCaret * cw + 2, rc.bottom - 2};
    dc.FillSolidRect(&bar, RGB(0, 0, 0));
  }
}
