/*
 * Paints the key in layers, each drawn over the one before: face, icon, captions, lamp, frame and
 * edges, then arrow and pulse. DrawItem reads the window text on each paint and hands it to one of
 * two caption routines, chosen by m_nCaptionMethod. Method 0 derives its areas from the item
 * rectangle; method 1 uses rectangles stored beforehand by SetSingleCaption or SetCaptionLayout.
 * Those are measured from the client area at the time of the call, so the window must exist by
 * then, and a resize needs a new call. A pressed key shifts its contents by one pixel.
 */
#include "ButtonEx.h"

#include <algorithm>
#include <cstring>

#include "CellGrid.h"
#include "KeyDraw.h"

namespace {

// Used for the captions of a disabled key, which may wrap; DrawLine measures a single line and
// would not suit them.
void DrawWithFont(HDC hdc, CFont* font, const CString& text, RECT r, UINT format) {
  CScopedSelect useFont(hdc, font ? font->GetSafeHandle() : nullptr);
  ::DrawTextW(hdc, text.GetString(), text.GetLength(), &r, format);
}

// One caption line in its rectangle. A line the key's inside (its edge lines and a column clear
// of them left out) cannot hold where the rectangle puts it is drawn smaller within that inside
// instead of being cut or touching the edge.
void DrawLine(HDC hdc, CFont* font, const CString& text, RECT r, UINT format, HWND key) {
  CScopedSelect useFont(hdc, font ? font->GetSafeHandle() : nullptr);
  RECT inside{0, 0, 0, 0}, box{0, 0, 0, 0};
  ::GetClientRect(key, &inside);
  ::InflateRect(&inside, -3, -1);  // a glyph may reach a column past its advance
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(hdc, text.GetString(), text.GetLength(), &size);
  // Works out where DrawTextW would start the text. In a rectangle from 0 to 40, a centred
  // 36-pixel line starts at 2, left of an inside that begins at 3, so it is shrunk.
  int left = r.left;
  if (format & DT_CENTER) left = r.left + (r.right - r.left - size.cx) / 2;
  else if (format & DT_RIGHT) left = r.right - size.cx;
  const bool fits = left >= inside.left && left + size.cx <= inside.right && size.cx <= r.right - r.left;
  // A rectangle wholly outside the inside leaves no box to shrink into, so the text is drawn as
  // asked.
  if (fits || !::IntersectRect(&box, &r, &inside)) {
    ::DrawTextW(hdc, text.GetString(), text.GetLength(), &r, format);
    return;
  }
  // The font must still be selected here, because DrawTextIn measures and shrinks the DC's current
  // font.
  cellgrid::DrawTextIn(hdc, text, box, format);
}

const UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

}  // namespace

BEGIN_MESSAGE_MAP(CButtonEx, CPanelKey)
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CButtonEx::CButtonEx() {
  // The only icon field without an initialiser in the class.
  std::memset(&m_bmIconInfo, 0, sizeof m_bmIconInfo);
  m_penEdge[0].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  m_penEdge[1].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  m_penEdge[2].CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  m_penEdge[3].CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
}

// The lamp and icon handles are raw and owned by this key, so one handle must not be shared
// between keys.
CButtonEx::~CButtonEx() {
  for (HBITMAP& h : m_hLedBitmap) {
    if (h) ::DeleteObject(h);
    h = nullptr;
  }
  if (m_hIconMask) ::DeleteObject(m_hIconMask);
  if (m_hIconImage) ::DeleteObject(m_hIconImage);
}

void CButtonEx::SetSingleCaption() {
  m_nCaptionMethod = 1;
  ::GetClientRect(m_hWnd, &m_rcCaption1);
  m_rcCaption2 = m_rcCaption1;
}

// Stores rectangles only; m_nCaptionMethod must be 1 for them to be used. Style 3 on a 60 by 45
// client ends the first area at 31 and starts the second at (30, 22), so the two overlap. In the
// other styles the first rectangle is the bottom right corner.
void CButtonEx::SetCaptionLayout(int nStyle) {
  m_nCaptionStyle = nStyle;
  RECT c = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &c);
  m_rcCaption1 = c;
  m_rcCaption2 = c;
  if (nStyle == 3) {
    m_rcCaption1.bottom = static_cast<int>(c.bottom * 0.7);
    m_rcCaption2.top = static_cast<int>((c.bottom - c.top) * 0.5);
    m_rcCaption2.left = static_cast<int>((c.right - c.left) * 0.5);
  } else if (nStyle == 0) {
    m_rcCaption1 = {c.right - 30, c.bottom - 15, c.right, c.bottom};
    m_rcCaption2 = {c.left + 8, c.top + 2, c.right, c.bottom};
  } else {
    m_rcCaption1 = {c.right - 35, c.bottom - 23, c.right, c.bottom};
    m_rcCaption2 = {c.left + 10, c.top + 4, c.right, c.bottom};
  }
}

void CButtonEx::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  HDC hdc = lpDIS->hDC;
  CDC* pDC = CDC::FromHandle(hdc);
  // Pairs with RestoreDC at the end, so colours and background mode set while drawing do not leak
  // to the owner of the DC.
  const int saved = ::SaveDC(hdc);
  m_bFocused = (lpDIS->itemState & ODS_FOCUS) ? 1 : 0;
  m_bDisabled = (lpDIS->itemState & ODS_DISABLED) ? 1 : 0;
  const RECT r = lpDIS->rcItem;
  const int width = r.right - r.left;
  const int press = m_bPressed ? 1 : 0;

  // Area for the inner shape and the icon, positioned by m_nCaptionTop and m_nCaptionLeft. Its
  // height follows the key's width: a 50-pixel key at the origin with the default offsets gives
  // left 5, top 12, right 47, bottom 52.
  RECT a;
  a.top = r.top + m_nCaptionTop;
  a.left = static_cast<int>(width * 0.2 * 0.5 + r.left + m_nCaptionLeft);
  a.right = static_cast<int>(width * 0.8 + a.left + 2);
  a.bottom = static_cast<int>(width * 0.8 + a.top);
  ::OffsetRect(&a, press, press);

  // Only the first bitmap is tested; when present it replaces both the plain face and the inner
  // shape.
  if (m_bmpFace[0].GetSafeHandle()) {
    DrawFace(pDC, r);
  } else {
    keydraw::FillShape(hdc, r, m_crFace, m_bEllipse != 0, m_nCornerW, m_nCornerH);
    if (m_bInnerShape) keydraw::FillShape(hdc, a, m_crInner, m_bEllipse != 0, m_nCornerW, m_nCornerH);
  }
  ::SetBkMode(hdc, TRANSPARENT);

  if (m_hIconImage) {
    ::SetBkColor(hdc, m_crIconBk);
    const int aw = a.right - a.left, ah = a.bottom - a.top;
    const int x = a.left + (aw - m_bmIconInfo.bmWidth) / 2;
    // Raised by a sixth of the area's height: with top 12 and height 40 the icon starts at 6.
    const int y = a.top - ah / 6;
    const int w = m_bmIconInfo.bmWidth, h = m_bmIconInfo.bmHeight;
    // The mask must go first: SRCAND blackens the icon's shape, then SRCPAINT merges the image
    // into it.
    if (m_hIconMask) keydraw::Blit(hdc, x, y, w, h, m_hIconMask, SRCAND);
    keydraw::Blit(hdc, x, y, w, h, m_hIconImage, SRCPAINT);
  }

  CString text;
  GetWindowText(text);
  if (!text.IsEmpty()) {
    RECT t = r;
    // Affects method 0 only, since DrawLayoutCaption ignores the rectangle it is given.
    t.top += m_nTextTop;
    if (m_nCaptionMethod == 0) {
      DrawTwoAreaCaption(pDC, text, t);
    } else if (m_nCaptionMethod == 1) {
      DrawLayoutCaption(pDC, text, t);
    }
  }

  const int lx = m_nLedX - 1 + press, ly = m_nLedY + press;
  if (m_bLed) {
    keydraw::DrawLamp(hdc, r.left - 5 + lx, r.top + 2 + ly, m_nLedSize, m_nLedShape, m_bLedOn ? m_crLedOn : m_crLedOff);
  } else if (HBITMAP lamp = m_hLedBitmap[m_bLedOn ? 1 : 0]) {
    keydraw::BlitWhole(hdc, r.left + 4 + lx, r.top + 5 + ly, lamp);
  }

  if (m_bFrame) DrawFrame(pDC, r);
  if (m_bEdges) keydraw::DrawEdgePens(hdc, r, m_bPressed != 0, m_penEdge);
  if (m_bWhiteOutline) {
    CRgn rgn;
    rgn.CreateRoundRectRgn(r.left + 1, r.top + 1, r.right, r.bottom, m_nCornerW, m_nCornerH);
    ::FrameRgn(hdc, rgn, (HBRUSH)::GetStockObject(WHITE_BRUSH), 1, 1);
  }
  if (m_bArrow) {
    const int cx = (r.left + r.right) / 2 + press, cy = (r.top + r.bottom) / 2 + press;
    // Offsets of the turned triangle (the turn truncates toward zero).
    static const POINT kArrows[4][3] = {
        {{-7, -5}, {0, 5}, {6, -6}},   // 1 down
        {{-5, 7}, {5, 0}, {-6, -6}},   // 2 right
        {{5, -7}, {-5, 0}, {6, 6}},    // 3 left
        {{7, 6}, {0, -6}, {-7, 6}},    // up
    };
    // Directions 1 to 3 select rows 0 to 2; other values, the default -1 included, select the
    // last. Direction 2 around (20, 20) gives (15, 27), (25, 20), (14, 14).
    const int k = (m_nArrowDir >= 1 && m_nArrowDir <= 3) ? m_nArrowDir - 1 : 3;
    POINT pts[3];
    for (int i = 0; i < 3; ++i) pts[i] = {cx + kArrows[k][i].x, cy + kArrows[k][i].y};
    keydraw::DrawFilledTriangle(hdc, pts, RGB(0, 0, 0));
  }
  if (m_bPulse) {
    RECT p = r;
    ::OffsetRect(&p, press, press);
    const int h = p.bottom - p.top, w = p.right - p.left;
    const int y = p.top + h / 2, yTop = p.top + h / 4;
    // On a 40 by 24 key at the origin the line runs along y 12 from x 5 to 15, rises to y 6 until
    // 25, and returns to y 12 until 35.
    const POINT line[] = {{p.left + w / 8, y},        {p.left + 3 * w / 8, y}, {p.left + 3 * w / 8, yTop},
                          {p.left + 5 * w / 8, yTop}, {p.left + 5 * w / 8, y}, {p.left + 7 * w / 8, y}};
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, m_crPulse);
    // Declared after the pen and so destroyed before it; a pen must not be deleted while selected.
    CScopedSelect usePen(hdc, pen);
    ::Polyline(hdc, line, 6);
  }
  ::RestoreDC(hdc, saved);
}

void CButtonEx::DrawFrame(CDC* pDC, const RECT& r) {
  if (!m_bFrame) return;
  keydraw::DrawFrame(pDC->GetSafeHdc(), r, m_bPressed && m_bFlat);
}

// The flag picks the face from the toggle state or from the momentary press.
void CButtonEx::DrawFace(CDC* pDC, const RECT&) {
  keydraw::DrawFaceBitmap(pDC->GetSafeHdc(), m_bmpFace, (m_bFaceByToggle ? m_bToggle : m_bPressed) != 0);
}

void CButtonEx::DrawTwoAreaCaption(CDC* pDC, const CString& text, const RECT& t) {
  if (!m_bCaptions) return;
  HDC hdc = pDC->GetSafeHdc();
  CString first, second;
  keydraw::SplitCaption(text, first, second);
  const int press = m_bPressed ? 1 : 0;
  if (!m_bDisabled) {
    // In an 80 by 50 area the second caption gets (45, 27) to (80, 50) and the first (20, 4) to
    // (80, 50). No text colour is set on this path, so the DC's own applies.
    RECT big = t, corner = t;
    big.top += 4;
    big.left += 20;
    corner.top = corner.bottom - 23;
    corner.left = corner.right - 35;
    ::OffsetRect(&big, press, press);
    ::OffsetRect(&corner, press, press);
    DrawLine(hdc, m_pFontA, second, corner, kCentred, m_hWnd);
    DrawLine(hdc, m_pFontB, first, big, kCentred, m_hWnd);
    return;
  }
  const UINT fmt = DT_CENTER | DT_WORDBREAK;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  RECT big = t;
  big.top += 4;
  RECT moved = big;
  ::OffsetRect(&moved, 1, 1);
  // The offset copy is drawn first, in the DC's colour, so that the shadow-coloured one lies over
  // it and the text looks embossed.
  DrawWithFont(hdc, m_pFontB, first, moved, fmt);
  ::SetTextColor(hdc, shadow);
  DrawWithFont(hdc, m_pFontB, first, big, fmt);
  RECT low = t;
  low.top = low.bottom - 20;
  DrawWithFont(hdc, m_pFontA, second, low, fmt);
  ::OffsetRect(&low, -1, -1);
  DrawWithFont(hdc, m_pFontA, second, low, fmt);
}

void CButtonEx::DrawLayoutCaption(CDC* pDC, const CString& text, const RECT&) {
  if (!m_bCaptions) return;
  HDC hdc = pDC->GetSafeHdc();
  CString first, second;
  keydraw::SplitCaption(text, first, second);
  RECT r1 = m_rcCaption1, r2 = m_rcCaption2;
  if (m_bPressed) {
    ::OffsetRect(&r1, 1, 1);
    ::OffsetRect(&r2, 1, 1);
  }
  ::SetTextColor(hdc, m_crText);
  // Style 3 swaps the roles: the first caption takes rectangle 1 and font A, while the other
  // styles put it in rectangle 2 with font B.
  if (m_nCaptionStyle == 3) {
    DrawLine(hdc, m_pFontA, first, r1, DT_CENTER | DT_TOP | DT_SINGLELINE, m_hWnd);
    DrawLine(hdc, m_pFontB, second, r2, kCentred, m_hWnd);
  } else if (m_nCaptionStyle == 0) {
    // A word wider than its corner ("HELP" on a V70I key) moves left, and one wider than the key
    // is drawn narrower, so that it stands whole on the key rather than lose its last letter.
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    // Both limits move with the press, so a word already against one still shifts by a pixel.
    const LONG leftmost = client.left + 2 + (m_bPressed ? 1 : 0);
    const LONG rightmost = client.right - 3 + (m_bPressed ? 1 : 0);  // inside the edge lines
    HFONT font = m_pFontB ? static_cast<HFONT>(m_pFontB->GetSafeHandle()) : nullptr;
    HFONT narrow = nullptr;
    SIZE size = {0, 0};
    TEXTMETRICW tm{};
    {
      CScopedSelect useFont(hdc, font);
      ::GetTextExtentPoint32W(hdc, second.GetString(), second.GetLength(), &size);
      ::GetTextMetricsW(hdc, &tm);
    }
    LOGFONTW lf{};
    if (size.cx > rightmost - leftmost && font && ::GetObjectW(font, sizeof lf, &lf) && tm.tmAveCharWidth > 0) {
      // Scales the average character width and keeps the height: 35 pixels of room for a 50-pixel
      // word turns an average of 10 into 7. At least 1, because 0 would let Windows choose the
      // width.
      lf.lfWidth = (std::max)(1L, tm.tmAveCharWidth * (rightmost - leftmost) / size.cx);
      narrow = ::CreateFontIndirectW(&lf);
      if (narrow) {
        // Measured again, as the font Windows supplies need not have exactly the requested width.
        CScopedSelect useFont(hdc, narrow);
        ::GetTextExtentPoint32W(hdc, second.GetString(), second.GetLength(), &size);
      }
    }
    // With client width 40 and the key up, a 32-pixel word starting at 10 would end at 42, past
    // 37, so it starts at 5.
    if (r1.left + size.cx > rightmost) r1.left = (std::max)(leftmost, rightmost - size.cx);
    {
      CScopedSelect useFont(hdc, narrow ? narrow : font);
      ::DrawTextW(hdc, second.GetString(), second.GetLength(), &r1, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
    // Deleted only after the scope above has ended its selection.
    if (narrow) ::DeleteObject(narrow);
    DrawLine(hdc, m_pFontB, first, r2, DT_LEFT | DT_TOP | DT_SINGLELINE, m_hWnd);
  } else {
    // SetSingleCaption with the default style ends up here: text without a line break arrives as
    // the second caption and is centred on the whole key.
    DrawLine(hdc, m_pFontA, second, r1, kCentred, m_hWnd);
    DrawLine(hdc, m_pFontB, first, r2, DT_CENTER | DT_TOP | DT_SINGLELINE, m_hWnd);
  }
}

// Face bitmaps go with the window, while lamp and icon handles last until the destructor.
// StopRepeat ends auto-repeat for a key destroyed while held.
void CButtonEx::OnDestroy() {
  Default();
  m_bmpFace[0].DeleteObject();
  m_bmpFace[1].DeleteObject();
  StopRepeat();
}

// Skipping the erase avoids a flash of background before DrawItem paints the face.
BOOL CButtonEx::OnEraseBkgnd(CDC*) { return FALSE; }
