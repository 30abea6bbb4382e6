/*
 * Keeps a key's picture in an off-screen bitmap and turns mouse messages into a pressed state and
 * a release message to the parent. Setters and mouse handlers change fields and then call Redraw,
 * which runs DrawFace and asks for a repaint; DrawItem copies the result to the screen. MakeBuffer
 * takes its size from m_rcClient, so that rectangle must be right before it runs, as
 * PreSubclassWindow and SetImage see to.
 */
#include "CtrlButtonCustom.h"

#include "CellGrid.h"
#include "CtrlStaticDisplay.h"

BEGIN_MESSAGE_MAP(CCtrlButtonCustom, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCtrlButtonCustom::CCtrlButtonCustom() = default;

// The original bitmap goes back into the memory DC first, since GDI doesn't delete a bitmap that
// is still selected. The icon and m_hOwnedObject belong to the key; the two fonts don't, so their
// owner must keep them alive as long as the key draws.
CCtrlButtonCustom::~CCtrlButtonCustom() {
  if (m_hMemDC) {
    if (m_hOldBitmap) ::SelectObject(m_hMemDC, m_hOldBitmap);
    ::DeleteDC(m_hMemDC);
  }
  if (m_hBuffer) ::DeleteObject(m_hBuffer);
  if (m_hOwnedObject) ::DeleteObject(m_hOwnedObject);
  delete m_pIcon;
}

// The low four bits of a button's style are its type, so they are cleared before BS_OWNERDRAW goes
// in. Without that style Windows wouldn't ask for DrawItem.
void CCtrlButtonCustom::PreSubclassWindow() {
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~0x0F) | BS_OWNERDRAW);
  ::GetClientRect(m_hWnd, &m_rcClient);
  CButton::PreSubclassWindow();
}

void CCtrlButtonCustom::MakeBuffer() {
  if (!m_hWnd) return;
  HDC screen = ::GetDC(m_hWnd);
  if (!m_hMemDC) m_hMemDC = ::CreateCompatibleDC(screen);
  if (m_hOldBitmap) ::SelectObject(m_hMemDC, m_hOldBitmap);
  if (m_hBuffer) ::DeleteObject(m_hBuffer);
  const int w = m_rcClient.right - m_rcClient.left, h = m_rcClient.bottom - m_rcClient.top;
  // Made from the window's DC, because a fresh memory DC holds a monochrome bitmap and would yield
  // another. An empty rectangle still gets one pixel each way.
  m_hBuffer = ::CreateCompatibleBitmap(screen, w > 0 ? w : 1, h > 0 ? h : 1);
  m_hOldBitmap = ::SelectObject(m_hMemDC, m_hBuffer);
  ::ReleaseDC(m_hWnd, screen);
}

void CCtrlButtonCustom::DrawFace() {
  if (!m_hWnd) return;
  if (!m_hMemDC) MakeBuffer();
  HDC dc = m_hMemDC;
  auto fill = [dc](const RECT& r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  };
  // The frame colour covers everything first. What the inset for m_bFrame or the one-pixel shift
  // of a pressed key leaves uncovered then shows as the edge.
  fill(m_rcClient, m_crFrame);
  RECT r = m_rcClient;
  if (m_bFrame) ::InflateRect(&r, -1, -1);
  if (m_bPressed) ::OffsetRect(&r, 1, 1);
  // m_bNormalColour keeps the normal colour while pressed, so only the shift shows the press.
  fill(r, m_bNormalColour ? m_crNormal : (m_bPressed ? m_crPressed : m_crNormal));
  if (!m_face.m_image.IsNull()) m_face.m_image.Draw(dc, r.left, r.top);
  RECT iconArea = r, caption = r;
  switch (m_nIconMode) {
    case 0:
      // The split is taken from the right edge: at 100 the icon gets up to 30 and the caption
      // starts there.
      iconArea.right = static_cast<int>(0.3 * r.right);
      caption.left = iconArea.right;
      break;
    case 1:
      iconArea.bottom = static_cast<int>(0.5 * r.bottom);
      caption.top = iconArea.bottom;
      break;
    case 2: break;
    default: break;
  }
  // The icon is centred at its own size, not scaled; mode -1 draws none.
  if (m_pIcon && !m_pIcon->m_image.IsNull() && m_nIconMode >= 0 && m_nIconMode <= 2) {
    const int iw = m_pIcon->m_image.GetWidth(), ih = m_pIcon->m_image.GetHeight();
    m_pIcon->m_image.Draw(dc, iconArea.left + (iconArea.right - iconArea.left - iw) / 2,
                          iconArea.top + (iconArea.bottom - iconArea.top - ih) / 2);
  }
  wchar_t buf[256] = L"";
  ::GetWindowTextW(m_hWnd, buf, 256);
  CString text(buf);
  CString first = text, second;
  const int nl = text.Find(L'\n');
  if (nl >= 0) {
    first = text.Left(nl);
    second = text.Mid(nl + 1);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_crText);
  HGDIOBJ oldFont = m_pFirstFont && m_pFirstFont->GetSafeHandle() ? ::SelectObject(dc, m_pFirstFont->GetSafeHandle()) : nullptr;
  if (m_bPressed) ::OffsetRect(&caption, 1, 1);
  if (second.IsEmpty()) {
    cellgrid::DrawTextIn(dc, first, caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    const int half = static_cast<int>(0.5 * caption.bottom);
    RECT top = caption;
    top.bottom = half;
    cellgrid::DrawTextIn(dc, first, top, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (m_pSecondFont && m_pSecondFont->GetSafeHandle()) {
      HGDIOBJ prev = ::SelectObject(dc, m_pSecondFont->GetSafeHandle());
      // With no first font selected, this is the DC's original font, which the last line of the
      // method has to restore.
      if (!oldFont) oldFont = prev;
    }
    // A second line wider than the key goes smaller rather than past its edges.
    HFONT fitted = cellgrid::FittedFont(dc, second, second.GetLength(), caption.right - caption.left - 2);
    HGDIOBJ unfitted = fitted ? ::SelectObject(dc, fitted) : nullptr;
    SIZE sz = {0, 0};
    ::GetTextExtentPoint32W(dc, second, second.GetLength(), &sz);
    const int x = caption.left + (caption.right - caption.left - sz.cx) / 2 + m_nSecondX;
    // Centres the line in the lower half. With half 20, bottom 40 and a height of 12, y is 20 +
    // (40 - 12 - 20) / 2 = 24, plus the offset.
    const int y = half + (caption.bottom - sz.cy - half) / 2 + m_nSecondY;
    ::TextOutW(dc, x, y, second, second.GetLength());
    if (fitted) {
      ::SelectObject(dc, unfitted);
      ::DeleteObject(fitted);
    }
  }
  if (oldFont) ::SelectObject(dc, oldFont);
}

void CCtrlButtonCustom::Redraw() {
  DrawFace();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCtrlButtonCustom::SetImage(IStream* stream, UINT resId) {
  m_bPressed = false;
  m_face.m_image.Destroy();
  m_face.m_nWidth = m_face.m_nHeight = 0;
  // Cleared before loading, so a null stream or a failed load leaves id 0, and the release message
  // then carries 0 too.
  m_nFaceId = 0;
  if (stream) {
    // The map's streams serve many keys: each load reads from the start.
    LARGE_INTEGER zero = {};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(m_face.m_image.Load(stream))) {
      PremultiplyImageAlpha(m_face.m_image);
      m_face.m_nWidth = m_face.m_image.GetWidth();
      m_face.m_nHeight = m_face.m_image.GetHeight();
      m_nFaceId = resId;
      m_face.m_nResId = resId;
    }
  }
  if (m_face.m_image.IsNull()) {
    Redraw();
    return;
  }
  // The extra pixel leaves room for the shift of a pressed key without a frame: a 40 by 30 picture
  // makes a 41 by 31 key.
  m_rcClient = {0, 0, m_face.m_nWidth + 1, m_face.m_nHeight + 1};
  MakeBuffer();
  DrawFace();
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_rcClient.right, m_rcClient.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  DrawFace();
}

void CCtrlButtonCustom::SetIcon(const wchar_t* path, const int& mode) {
  m_bPressed = false;
  delete m_pIcon;
  m_nIconMode = mode;
  // Created even when path is null or loading fails; DrawFace tests the image itself before
  // drawing.
  m_pIcon = new CPngBitmap();
  if (path && SUCCEEDED(m_pIcon->m_image.Load(path))) PremultiplyImageAlpha(m_pIcon->m_image);
  Redraw();
}

void CCtrlButtonCustom::SetText(const wchar_t* text) {
  if (m_hWnd) ::SetWindowTextW(m_hWnd, text ? text : L"");
  Redraw();
}

void CCtrlButtonCustom::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (!m_hMemDC) DrawFace();
  if (!m_hMemDC) return;
  ::BitBlt(lpDIS->hDC, 0, 0, m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top, m_hMemDC, 0, 0,
           SRCCOPY);
}

// Reports the background as erased, which avoids a flash before DrawItem copies the whole bitmap.
BOOL CCtrlButtonCustom::OnEraseBkgnd(CDC*) { return TRUE; }

void CCtrlButtonCustom::OnLButtonDown(UINT, CPoint) {
  if (!m_face.m_image.IsNull() && !m_bPressed) {
    m_bPressed = true;
    Redraw();
  }
  Default();
}

void CCtrlButtonCustom::OnLButtonDblClk(UINT, CPoint) {
  if (!m_face.m_image.IsNull() && !m_bPressed) {
    m_bPressed = true;
    Redraw();
  }
  // A double click is a second click.
  if (HWND parent = ::GetParent(m_hWnd))
    ::PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void CCtrlButtonCustom::OnLButtonUp(UINT, CPoint) {
  int state = 0;
  if (m_bToggle && !m_bPressed) {
    m_bPressed = true;
    state = 1;
  } else {
    m_bPressed = false;
  }
  if (!m_face.m_image.IsNull()) Redraw();
  // Sent before Default, so the parent gets this message ahead of the button's own click notice.
  // State 0 with face id 300 gives 300; state 1 without a face gives 0x10000.
  if (HWND parent = ::GetParent(m_hWnd))
    ::SendMessageW(parent, WM_CUSTOM_BUTTON_RELEASED, static_cast<WPARAM>(GetDlgCtrlID()),
                   static_cast<LPARAM>((state << 16) | (m_face.m_image.IsNull() ? 0 : (m_nFaceId & 0xFFFF))));
  Default();
}

void CCtrlButtonCustom::OnMouseMove(UINT, CPoint) {
  // Tracking ends once the leave message has come, so OnMouseLeave clears the flag and the next
  // move requests it again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT t = {sizeof t, TME_HOVER | TME_LEAVE, m_hWnd, 10};
    m_bTracking = ::TrackMouseEvent(&t) != FALSE;
  }
  Default();
}

void CCtrlButtonCustom::OnMouseLeave() {
  m_bTracking = false;
  Default();
}
