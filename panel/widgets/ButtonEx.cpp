#include "ButtonEx.h"

#include <cstring>

namespace keydraw {

void SplitCaption(const CString& text, CString& first, CString& second) {
  const int br = text.Find(L'\n');
  if (br < 0) {
    first.Empty();
    second = text;
  } else {
    first = text.Left(br);
    second = text.Mid(br + 1);
  }
}

void DrawLamp(HDC hdc, int x, int y, int size, int shape, COLORREF colour) {
  const int side = 2 * size + 1;
  HBRUSH brush = ::CreateSolidBrush(colour);
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
  HGDIOBJ oldPen = ::SelectObject(hdc, pen);
  switch (shape) {
    case 0:
      ::Ellipse(hdc, x, y, x + side, y + side);
      break;
    case 1:
      ::Rectangle(hdc, x, y, x + side, y + side);
      break;
    case 2:
      ::Rectangle(hdc, x, y, x + side + 2, y + side);
      break;
    default:
      break;
  }
  ::SelectObject(hdc, oldBrush);
  ::SelectObject(hdc, oldPen);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
}

void DrawEdgePens(HDC hdc, const RECT& r, bool pressed, CPen* pens) {
  // pens: 0 white, 1 white, 2 black 2 px, 3 black 1 px.
  HPEN left = pressed ? (HPEN)pens[3].GetSafeHandle() : (HPEN)pens[0].GetSafeHandle();
  HPEN top = pressed ? (HPEN)pens[2].GetSafeHandle() : (HPEN)pens[1].GetSafeHandle();
  HPEN right = pressed ? (HPEN)pens[0].GetSafeHandle() : (HPEN)pens[3].GetSafeHandle();
  HPEN bottom = pressed ? (HPEN)pens[1].GetSafeHandle() : (HPEN)pens[2].GetSafeHandle();
  HGDIOBJ old = ::SelectObject(hdc, left);
  ::MoveToEx(hdc, r.left, r.bottom - 1, nullptr);
  ::LineTo(hdc, r.left, r.top);
  ::SelectObject(hdc, top);
  ::MoveToEx(hdc, r.left, r.top, nullptr);
  ::LineTo(hdc, r.right - 1, r.top);
  ::SelectObject(hdc, right);
  ::MoveToEx(hdc, r.right - 1, r.bottom - 1, nullptr);
  ::LineTo(hdc, r.right - 1, r.top);
  ::SelectObject(hdc, bottom);
  ::MoveToEx(hdc, r.left, r.bottom - 1, nullptr);
  ::LineTo(hdc, r.right - 1, r.bottom - 1);
  ::SelectObject(hdc, old);
}

void DrawFilledTriangle(HDC hdc, const POINT* pts, COLORREF colour) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HBRUSH brush = ::CreateSolidBrush(colour);
  HGDIOBJ oldPen = ::SelectObject(hdc, pen);
  HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
  ::BeginPath(hdc);
  ::MoveToEx(hdc, pts[0].x, pts[0].y, nullptr);
  ::LineTo(hdc, pts[1].x, pts[1].y);
  ::LineTo(hdc, pts[2].x, pts[2].y);
  ::LineTo(hdc, pts[0].x, pts[0].y);
  ::EndPath(hdc);
  ::StrokeAndFillPath(hdc);
  ::SelectObject(hdc, oldPen);
  ::SelectObject(hdc, oldBrush);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
}

}  // namespace keydraw

namespace {

void FillShape(HDC hdc, const RECT& r, COLORREF colour, bool ellipse, int cw, int ch) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
  HGDIOBJ oldPen = ::SelectObject(hdc, pen);
  ::SetBkColor(hdc, colour);
  if (ellipse) {
    ::Ellipse(hdc, r.left, r.top, r.right, r.bottom);
  } else {
    ::RoundRect(hdc, r.left, r.top, r.right, r.bottom, cw, ch);
  }
  ::SelectObject(hdc, oldBrush);
  ::SelectObject(hdc, oldPen);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
}

void DrawWithFont(HDC hdc, CFont* font, const CString& text, RECT r, UINT format) {
  HGDIOBJ old = font && font->GetSafeHandle() ? ::SelectObject(hdc, font->GetSafeHandle()) : nullptr;
  ::DrawTextW(hdc, text.GetString(), text.GetLength(), &r, format);
  if (old) ::SelectObject(hdc, old);
}

const UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

}  // namespace

BEGIN_MESSAGE_MAP(CButtonEx, CPanelKey)
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CButtonEx::CButtonEx() {
  m_crSys[0] = ::GetSysColor(COLOR_BTNFACE);
  m_crSys[1] = ::GetSysColor(COLOR_BTNTEXT);
  for (int i = 2; i < 6; ++i) m_crSys[i] = m_crSys[1];
  std::memset(m_bmFaceInfo, 0, sizeof m_bmFaceInfo);
  std::memset(&m_bmIconInfo, 0, sizeof m_bmIconInfo);
  m_penEdge[0].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  m_penEdge[1].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  m_penEdge[2].CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  m_penEdge[3].CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
}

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
  const int saved = ::SaveDC(hdc);
  m_bFocused = (lpDIS->itemState & ODS_FOCUS) ? 1 : 0;
  m_bDisabled = (lpDIS->itemState & ODS_DISABLED) ? 1 : 0;
  const RECT r = lpDIS->rcItem;
  const int width = r.right - r.left;
  const int press = m_bPressed ? 1 : 0;

  RECT a;
  a.top = r.top + m_nCaptionTop;
  a.left = static_cast<int>(width * 0.2 * 0.5 + r.left + m_nCaptionLeft);
  a.right = static_cast<int>(width * 0.8 + a.left + 2);
  a.bottom = static_cast<int>(width * 0.8 + a.top);
  ::OffsetRect(&a, press, press);

  if (m_bmpFace[0].GetSafeHandle()) {
    DrawFace(pDC, r);
  } else {
    FillShape(hdc, r, m_crFace, m_bEllipse != 0, m_nCornerW, m_nCornerH);
    if (m_bInnerShape) FillShape(hdc, a, m_crInner, m_bEllipse != 0, m_nCornerW, m_nCornerH);
  }
  ::SetBkMode(hdc, TRANSPARENT);

  if (m_hIconImage) {
    ::SetBkColor(hdc, m_crIconBk);
    const int aw = a.right - a.left, ah = a.bottom - a.top;
    const int x = a.left + (aw - m_bmIconInfo.bmWidth) / 2;
    const int y = a.top - ah / 6;
    HDC mem = ::CreateCompatibleDC(hdc);
    HGDIOBJ old = ::SelectObject(mem, m_hIconMask ? m_hIconMask : m_hIconImage);
    if (m_hIconMask) {
      ::BitBlt(hdc, x, y, m_bmIconInfo.bmWidth, m_bmIconInfo.bmHeight, mem, 0, 0, SRCAND);
      ::SelectObject(mem, m_hIconImage);
    }
    ::BitBlt(hdc, x, y, m_bmIconInfo.bmWidth, m_bmIconInfo.bmHeight, mem, 0, 0, SRCPAINT);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }

  CString text;
  GetWindowText(text);
  if (!text.IsEmpty()) {
    RECT t = r;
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
    BITMAP bm;
    if (::GetObjectW(lamp, sizeof bm, &bm)) {
      HDC mem = ::CreateCompatibleDC(hdc);
      HGDIOBJ old = ::SelectObject(mem, lamp);
      ::BitBlt(hdc, r.left + 4 + lx, r.top + 5 + ly, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      ::SelectObject(mem, old);
      ::DeleteDC(mem);
    }
  }

  if (m_bFrame) DrawFrame(pDC, r);
  if (m_bEdges) keydraw::DrawEdgePens(hdc, r, m_bPressed != 0, m_penEdge);
  if (m_bWhiteOutline) {
    HRGN rgn = ::CreateRoundRectRgn(r.left + 1, r.top + 1, r.right, r.bottom, m_nCornerW, m_nCornerH);
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FrameRgn(hdc, rgn, white, 1, 1);
    ::DeleteObject(white);
    ::DeleteObject(rgn);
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
    const POINT line[] = {{p.left + w / 8, y},        {p.left + 3 * w / 8, y}, {p.left + 3 * w / 8, yTop},
                          {p.left + 5 * w / 8, yTop}, {p.left + 5 * w / 8, y}, {p.left + 7 * w / 8, y}};
    HPEN pen = ::CreatePen(PS_SOLID, 1, m_crPulse);
    HGDIOBJ old = ::SelectObject(hdc, pen);
    ::Polyline(hdc, line, 6);
    ::SelectObject(hdc, old);
    ::DeleteObject(pen);
  }
  ::RestoreDC(hdc, saved);
}

void CButtonEx::DrawEdgeLines(CDC* pDC, const RECT& r) {
  if (m_bPressed && m_bFlat) return;
  HDC hdc = pDC->GetSafeHdc();
  const COLORREF tl = m_bPressed ? RGB(0, 0, 0) : RGB(255, 255, 255);
  const COLORREF br = m_bPressed ? RGB(255, 255, 255) : RGB(0, 0, 0);
  CDC::FromHandle(hdc)->Draw3dRect(&r, tl, br);
}

void CButtonEx::DrawFrame(CDC* pDC, const RECT& r) {
  if (!m_bFrame) return;
  HDC hdc = pDC->GetSafeHdc();
  if (m_bPressed && m_bFlat) {
    pDC->Draw3dRect(&r, ::GetSysColor(COLOR_3DSHADOW), ::GetSysColor(COLOR_3DHILIGHT));
    return;
  }
  HRGN rgn = ::CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, 8, 8);
  HBRUSH brush = ::CreateSolidBrush(0xE4E4E0);
  ::FrameRgn(hdc, rgn, brush, 2, 2);
  ::DeleteObject(brush);
  ::DeleteObject(rgn);
}

void CButtonEx::DrawPressedFace(CDC* pDC) {
  const int i = m_bPressed ? 1 : 0;
  if (!m_bmpFace[i].GetSafeHandle()) return;
  BITMAP bm;
  m_bmpFace[i].GetBitmap(&bm);
  HDC mem = ::CreateCompatibleDC(pDC->GetSafeHdc());
  HGDIOBJ old = ::SelectObject(mem, m_bmpFace[i].GetSafeHandle());
  ::BitBlt(pDC->GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

void CButtonEx::DrawFace(CDC* pDC, const RECT&) {
  int i = (m_bFaceByToggle ? m_bToggle : m_bPressed) ? 1 : 0;
  if (!m_bmpFace[i].GetSafeHandle()) i = 0;
  if (!m_bmpFace[i].GetSafeHandle()) return;
  BITMAP bm;
  m_bmpFace[i].GetBitmap(&bm);
  HDC mem = ::CreateCompatibleDC(pDC->GetSafeHdc());
  HGDIOBJ old = ::SelectObject(mem, m_bmpFace[i].GetSafeHandle());
  ::BitBlt(pDC->GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

void CButtonEx::DrawTwoAreaCaption(CDC* pDC, const CString& text, const RECT& t) {
  if (!m_bCaptions) return;
  HDC hdc = pDC->GetSafeHdc();
  CString first, second;
  keydraw::SplitCaption(text, first, second);
  const int press = m_bPressed ? 1 : 0;
  if (!m_bDisabled) {
    RECT big = t, corner = t;
    big.top += 4;
    big.left += 20;
    corner.top = corner.bottom - 23;
    corner.left = corner.right - 35;
    ::OffsetRect(&big, press, press);
    ::OffsetRect(&corner, press, press);
    DrawWithFont(hdc, m_pFontA, second, corner, kCentred);
    DrawWithFont(hdc, m_pFontB, first, big, kCentred);
    return;
  }
  const UINT fmt = DT_CENTER | DT_WORDBREAK;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  RECT big = t;
  big.top += 4;
  RECT moved = big;
  ::OffsetRect(&moved, 1, 1);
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
  if (m_nCaptionStyle == 3) {
    DrawWithFont(hdc, m_pFontA, first, r1, DT_CENTER | DT_TOP | DT_SINGLELINE);
    DrawWithFont(hdc, m_pFontB, second, r2, kCentred);
  } else if (m_nCaptionStyle == 0) {
    DrawWithFont(hdc, m_pFontB, second, r1, DT_LEFT | DT_TOP | DT_SINGLELINE);
    DrawWithFont(hdc, m_pFontB, first, r2, DT_LEFT | DT_TOP | DT_SINGLELINE);
  } else {
    DrawWithFont(hdc, m_pFontA, second, r1, kCentred);
    DrawWithFont(hdc, m_pFontB, first, r2, DT_CENTER | DT_TOP | DT_SINGLELINE);
  }
}

void CButtonEx::OnDestroy() {
  Default();
  m_bmpFace[0].DeleteObject();
  m_bmpFace[1].DeleteObject();
  StopRepeat();
}

BOOL CButtonEx::OnEraseBkgnd(CDC*) { return FALSE; }
