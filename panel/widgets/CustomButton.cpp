/*
 * Paints an operator key in layers and keeps the picture, mask and hover state that painting
 * needs. LoadBitmapFile prepares a picture once, finding its visible part and building a 1-bit
 * mask, so that DrawItem only has to combine mask and picture with the face. DrawItem draws face,
 * picture, caption, lamp, arrow, label box, edges and frame in that order, later layers covering
 * earlier ones, and shifts parts of them by one pixel while pressed. The mouse handlers track
 * hovering for flat keys and ask for a redraw.
 */
#include "CustomButton.h"

#include <algorithm>
#include <cstring>

#include "KeyDraw.h"

BEGIN_MESSAGE_MAP(CCustomButton, CPanelKey)
  ON_WM_DESTROY()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCustomButton::CCustomButton() {
  std::memset(&m_bmPicture, 0, sizeof m_bmPicture);
  m_penEdge[0].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  m_penEdge[1].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  m_penEdge[2].CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  m_penEdge[3].CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
}

CCustomButton::~CCustomButton() {
  FreePicture();
  for (HBITMAP& h : m_hLedBitmap) {
    if (h) ::DeleteObject(h);
    h = nullptr;
  }
}

// Runs from OnDestroy and again from the destructor; the cleared handles leave the second run
// nothing to delete.
void CCustomButton::FreePicture() {
  if (m_hPicture) ::DeleteObject(m_hPicture);
  if (m_hPictureMask) ::DeleteObject(m_hPictureMask);
  m_hPicture = nullptr;
  m_hPictureMask = nullptr;
  std::memset(&m_bmPicture, 0, sizeof m_bmPicture);
  m_rcPictureInk = {0, 0, 0, 0};
}

void CCustomButton::PreSubclassWindow() {
  // The type has to be read before ModifyStyle overwrites it with BS_OWNERDRAW; a default push
  // button is recorded as a plain one.
  UINT type = static_cast<UINT>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)) & BS_TYPEMASK;
  if (type == BS_DEFPUSHBUTTON) type = BS_PUSHBUTTON;
  m_nButtonType = type;
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
  CButton::PreSubclassWindow();
}

// An input of "A:B" gives two lines, and "A:" gives "A" and an empty line, since the rest after
// the last separator is added too. Earlier lines stay, so a second call changes the line count
// that DrawCaption tests.
void CCustomButton::SetCaption(const CString& text) {
  CString line;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t ch = text[i];
    if (ch == L'\n' || ch == L':') {
      m_captionLines.push_back(line);
      line.Empty();
    } else {
      line += ch;
    }
  }
  m_captionLines.push_back(line);
}

void CCustomButton::SetLed(BOOL bOn) {
  ::InterlockedExchange(&m_bLedOn, bOn ? 1 : 0);
  // Read once, so the test and the call use the same handle even if the window is destroyed by
  // another thread in between.
  HWND hwnd = m_hWnd;
  if (hwnd) ::InvalidateRect(hwnd, nullptr, TRUE);
}

// The old picture is freed only after the new file has loaded, so a missing or unreadable file
// changes nothing.
BOOL CCustomButton::LoadBitmapFile(const CString& path, COLORREF crTransparent) {
  const DWORD attr = ::GetFileAttributesW(path.GetString());
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
  HBITMAP picture = (HBITMAP)::LoadImageW(nullptr, path.GetString(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (!picture) return FALSE;
  FreePicture();
  m_hPicture = picture;
  ::GetObjectW(picture, sizeof m_bmPicture, &m_bmPicture);
  m_crTransparent = crTransparent;
  const int w = m_bmPicture.bmWidth, h = m_bmPicture.bmHeight;
  m_rcPictureInk = {0, 0, w, h};
  if (w > 0 && h > 0 && w <= 4096 && h <= 4096) {
    std::vector<DWORD> px(static_cast<size_t>(w) * h);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    const bool read = ::GetDIBits(screen, picture, 0, h, px.data(), &bi, DIB_RGB_COLORS) == h;
    ::ReleaseDC(nullptr, screen);
    // COLORREF is 0x00BBGGRR while the DIB pixels are 0x00RRGGBB, so red and blue change places:
    // RGB(255, 128, 0) becomes 0xFF8000.
    const DWORD clear = (GetRValue(crTransparent) << 16) | (GetGValue(crTransparent) << 8) | GetBValue(crTransparent);
    // Starts inside out so that the first visible pixel sets all four sides; a single one at (3,
    // 5) gives {3, 5, 4, 6}, right and bottom being exclusive. If none is found it stays inverted
    // and the whole picture is kept.
    RECT ink = {w, h, 0, 0};
    for (int y = 0; read && y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) == clear) continue;
        ink.left = (std::min)(ink.left, static_cast<LONG>(x));
        ink.top = (std::min)(ink.top, static_cast<LONG>(y));
        ink.right = (std::max)(ink.right, static_cast<LONG>(x + 1));
        ink.bottom = (std::max)(ink.bottom, static_cast<LONG>(y + 1));
      }
    if (ink.right > ink.left && ink.bottom > ink.top) m_rcPictureInk = ink;
  }
  m_hPictureMask = ::CreateBitmap(w, h, 1, 1, nullptr);
  if (m_hPictureMask) {
    CDC pic, mask;
    pic.CreateCompatibleDC(nullptr);
    mask.CreateCompatibleDC(nullptr);
    // Copying colour to 1-bit compares with the source DC's background colour, and copying back
    // turns 0 into text colour and 1 into background colour, which is why the colours are set on
    // pic both times. Both selections end before DrawItem needs the bitmaps, as a bitmap can be in
    // only one DC at a time.
    CScopedSelect usePic(pic.GetSafeHdc(), picture);
    CScopedSelect useMask(mask.GetSafeHdc(), m_hPictureMask);
    // Transparent pixels become 1 in the mask, then black in the picture.
    ::SetBkColor(pic, crTransparent);
    ::BitBlt(mask, 0, 0, w, h, pic, 0, 0, SRCCOPY);
    ::SetBkColor(pic, RGB(0, 0, 0));
    ::SetTextColor(pic, RGB(255, 255, 255));
    ::BitBlt(pic, 0, 0, w, h, mask, 0, 0, SRCAND);
  }
  return TRUE;
}

void CCustomButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  HDC hdc = lpDIS->hDC;
  CDC* pDC = CDC::FromHandle(hdc);
  const int saved = ::SaveDC(hdc);
  m_bFocused = (lpDIS->itemState & ODS_FOCUS) ? 1 : 0;
  // Set before any painting because DrawCaption reads it and leaves out the caption of a disabled
  // key.
  m_bDisabled = (lpDIS->itemState & ODS_DISABLED) ? 1 : 0;
  const RECT r = lpDIS->rcItem;
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int press = m_bPressed ? 1 : 0;

  RECT a;
  a.top = r.top + m_nCaptionTop;
  a.left = static_cast<int>((width - width * 0.8) * 0.5 + r.left + m_nCaptionLeft);
  a.right = static_cast<int>(width * 0.8 + a.left + 2);
  a.bottom = static_cast<int>(width * 0.8 + a.top);
  ::OffsetRect(&a, press, press);

  if (m_bmpFace[0].GetSafeHandle()) {
    DrawFace(pDC);
  } else {
    keydraw::FillShape(hdc, r, m_crFace, m_bEllipse != 0, 4, 4);
    if (m_bInnerShape) keydraw::FillShape(hdc, a, m_crInner, m_bEllipse != 0, 4, 4);
  }

  CString text;
  GetWindowText(text);
  int captionTop = r.top + m_nTextTop;
  if (m_hPicture) {
    ::SetBkColor(hdc, m_crPictureBk);
    ::SetTextColor(hdc, RGB(0, 0, 0));
    int sx = 0, sy = 0, bw = m_bmPicture.bmWidth, bh = m_bmPicture.bmHeight;
    int w = bw, h = bh;
    int x = r.left + (width - w) / 2;
    int y = r.top + (height - h) / 2;
    if (m_bPictureOverCaption && m_bCaptions && !text.IsEmpty() && bh > 0) {
      // Only the symbol, without the picture's transparent margins.
      const RECT& ink = m_rcPictureInk;
      if (ink.right > ink.left && ink.bottom > ink.top) {
        sx = ink.left;
        sy = ink.top;
        bw = ink.right - ink.left;
        bh = ink.bottom - ink.top;
      }
      RECT m = {0, 0, width, 0};
      {
        CScopedSelect useFont(hdc, m_pFont ? m_pFont->GetSafeHandle() : nullptr);
        ::DrawTextW(hdc, text.GetString(), text.GetLength(), &m, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
      }
      const int room = height - (m.bottom - m.top) - 4;
      // Fits the symbol above the caption, at least 8 high at this step. In a 60 x 60 key with a
      // 16 high caption, room is 40: an 80 x 50 symbol becomes 64 x 40, then, as 64 exceeds 52, 52
      // x 32. A symbol that fits is not enlarged.
      h = (std::min)(bh, (std::max)(room, 8));
      w = (std::max)(1, bw * h / bh);
      if (w > width - 8 && width > 16) {
        w = width - 8;
        h = (std::max)(1, bh * w / bw);
      }
      x = r.left + (width - w) / 2 + press;
      y = r.top + 2 + press;
      captionTop = y + h;
    }
    const HDC mem = ::CreateCompatibleDC(hdc);
    if (mem) {
      const int mode = ::SetStretchBltMode(hdc, COLORONCOLOR);
      auto put = [&](HBITMAP bitmap, DWORD rop) {
        CScopedSelect use(mem, bitmap);
        ::StretchBlt(hdc, x, y, w, h, mem, sx, sy, bw, bh, rop);
      };
      if (m_hPictureMask) {
        // With the default white m_crPictureBk, mask 1s turn white and 0s black, so the AND keeps
        // the face around the symbol and blacks out the symbol itself. The OR then adds the
        // picture, whose transparent pixels are black.
        put(m_hPictureMask, SRCAND);
        put(m_hPicture, SRCPAINT);
      } else {
        put(m_hPicture, SRCCOPY);
      }
      ::SetStretchBltMode(hdc, mode);
      ::DeleteDC(mem);
    }
  }

  if (!text.IsEmpty()) {
    RECT t = r;
    t.top = captionTop;
    DrawCaption(pDC, text, t);
  }

  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const int lx = m_nLedX - 1 + press, ly = m_nLedY + press;
  // Read once, as another thread may switch the lamp during painting.
  const bool lit = m_bLedOn != 0;
  if (m_bLed) {
    keydraw::DrawLamp(hdc, client.left + lx, client.top + ly, m_nLedSize, m_nLedShape, lit ? m_crLedOn : m_crLedOff);
  } else if (m_hLedBitmap[0]) {
    keydraw::BlitWhole(hdc, r.left + 4 + lx, r.top + 5 + ly, m_hLedBitmap[lit ? 1 : 0]);
  }

  if (m_bArrow) {
    const int cx = (client.left + client.right) / 2 + press, cy = (client.top + client.bottom) / 2 + press;
    // Head and shaft of the turned arrow (the turn truncates toward zero).
    struct Arrow {
      POINT head[3];
      POINT from, to;
    };
    static const Arrow kArrows[5] = {
        {{{13, 0}, {5, 2}, {4, -3}}, {5, 0}, {-9, 0}},      // 1
        {{{0, -13}, {2, -5}, {-3, -4}}, {0, -5}, {0, 9}},   // 2
        {{{0, 13}, {-2, 5}, {3, 4}}, {0, -5}, {0, 9}},      // 3
        {{{-14, 0}, {-5, -3}, {-5, 3}}, {0, 0}, {0, -9}},   // 4
        {{{-14, 0}, {-5, -3}, {-5, 3}}, {-6, 0}, {10, 0}},  // other
    };
    // Directions 1 to 4 map to entries 0 to 3; others, including the default -1, take entry 4. The
    // points are offsets from the key's centre.
    const Arrow& arrow = kArrows[(m_nArrowDir >= 1 && m_nArrowDir <= 4) ? m_nArrowDir - 1 : 4];
    const COLORREF colour = 0x835A25;
    POINT head[3];
    for (int i = 0; i < 3; ++i) head[i] = {cx + arrow.head[i].x, cy + arrow.head[i].y};
    CPen pen;
    pen.CreatePen(PS_SOLID, 2, colour);
    CBrush brush;
    brush.CreateSolidBrush(colour);
    CScopedSelect usePen(hdc, pen);
    CScopedSelect useBrush(hdc, brush);
    ::Polygon(hdc, head, 3);
    ::MoveToEx(hdc, cx + arrow.from.x, cy + arrow.from.y, nullptr);
    ::LineTo(hdc, cx + arrow.to.x, cy + arrow.to.y);
  }

  if (m_bLabelBox) {
    RECT box = {client.left + 8, client.top + 2, client.left + 36, client.top + 11};
    ::OffsetRect(&box, press, press);
    CBrush dark;
    dark.CreateSolidBrush(RGB(0x40, 0x40, 0x40));
    ::FillRect(hdc, &box, dark);
    CFont font;
    font.CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, DEFAULT_PITCH, L"Microsoft Sans Serif");
    CScopedSelect useFont(hdc, font);
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, RGB(255, 255, 255));
    ::DrawTextW(hdc, text.GetString(), text.GetLength(), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  if (m_bEdges) keydraw::DrawEdgePens(hdc, r, m_bPressed != 0, m_penEdge);
  if (m_bFrame) DrawFrame(pDC, client);
  ::RestoreDC(hdc, saved);
}

void CCustomButton::DrawCaption(CDC* pDC, const CString& text, const RECT& rIn) {
  if (!m_bCaptions || m_bDisabled) return;
  HDC hdc = pDC->GetSafeHdc();
  ::SetBkMode(hdc, TRANSPARENT);
  CScopedSelect useFont(hdc, m_pFont ? m_pFont->GetSafeHandle() : nullptr);
  ::SetTextColor(hdc, m_crText);
  const int press = m_bPressed ? 1 : 0;
  RECT r = rIn;
  if (m_bSplitCaption) {
    r.top = m_bCaptionsAtTop ? r.top : (r.bottom - r.top) / 2;
    ::OffsetRect(&r, press, press);
    // Exactly two lines share the area, one in each half; with any other number only the first is
    // drawn. The text comes from SetCaption, though DrawItem calls this only when the window text
    // is not empty.
    if (m_captionLines.size() == 2) {
      const int mid = r.top + (r.bottom - r.top) / 2;
      RECT upper = {r.left, r.top, r.right, mid}, lower = {r.left, mid, r.right, r.bottom};
      const CString& l1 = m_captionLines[0];
      const CString& l2 = m_captionLines[1];
      ::DrawTextW(hdc, l1.GetString(), l1.GetLength(), &upper, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      ::DrawTextW(hdc, l2.GetString(), l2.GetLength(), &lower, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (!m_captionLines.empty()) {
      const CString& l1 = m_captionLines[0];
      ::DrawTextW(hdc, l1.GetString(), l1.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  } else {
    RECT m = {0, 0, r.right - r.left, 0};
    ::DrawTextW(hdc, text.GetString(), text.GetLength(), &m, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    const int bw = m.right - m.left, bh = m.bottom - m.top;
    RECT box;
    box.left = r.left + ((r.right - r.left) - bw) / 2 + m_nCaptionX + press;
    box.top = r.top + ((r.bottom - r.top) - bh) / 2 + m_nCaptionY + press;
    box.right = box.left + bw;
    box.bottom = box.top + bh;
    ::DrawTextW(hdc, text.GetString(), text.GetLength(), &box, DT_CENTER | DT_WORDBREAK);
  }
}

void CCustomButton::DrawFace(CDC* pDC) {
  keydraw::DrawFaceBitmap(pDC->GetSafeHdc(), m_bmpFace, (m_bFaceByToggle ? m_bToggle : m_bPressed) != 0);
}

void CCustomButton::DrawFrame(CDC* pDC, const RECT& r) {
  if (!m_bFrame) return;
  keydraw::DrawFrame(pDC->GetSafeHdc(), r, m_bPressed && m_bFlat);
}

void CCustomButton::OnDestroy() {
  Default();
  FreePicture();
  m_bmpFace[0].DeleteObject();
  m_bmpFace[1].DeleteObject();
  StopRepeat();
}

void CCustomButton::OnMouseMove(UINT nFlags, CPoint point) {
  Default();
  if (!m_bFlat) return;
  // A drag that enters with the button already held does not start hovering.
  if ((nFlags & MK_LBUTTON) && !m_bMouseOver) return;
  // The position is checked against the window under the cursor because captured mouse moves also
  // arrive from outside the key.
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  HWND under = ::WindowFromPoint(screen);
  HWND reference = m_bTrackAlways ? m_hWnd : ::GetActiveWindow();
  if (under == m_hWnd && reference) {
    if (!m_bMouseOver) {
      m_bMouseOver = 1;
      Redraw();
      // A leave request serves for one WM_MOUSELEAVE only, so it is renewed each time hovering
      // starts.
      TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, m_hWnd, 0};
      ::TrackMouseEvent(&tme);
    }
  } else if (m_bMouseOver) {
    m_bMouseOver = 0;
    Redraw();
  }
}

void CCustomButton::OnMouseLeave() {
  m_bMouseOver = 0;
  if (m_bFlat) Redraw();
  Default();
}

// Nothing is erased before DrawItem, which paints straight onto the given DC, so no blank flash
// appears in between.
BOOL CCustomButton::OnEraseBkgnd(CDC*) { return FALSE; }
