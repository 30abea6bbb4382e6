/*
 * Draws a key whose look follows m_nState on top of the base class's picture loading and layout.
 * The state selects brushes and a caption colour in RebuildBrushes, and DrawItem later paints with
 * them, so a change of state or of m_bmpPattern shows fully only after a rebuild. The bitmap, file
 * and resource setters go back to state 0 before calling the base class, while SetImageStream
 * keeps the current state.
 */
#include "CtrlStaticKey.h"

namespace {
const wchar_t kNotLoaded[] = L"没加载成功";
const COLORREF kPlain = 0xDAD2C5;
// COLORREF stores blue in the high byte, so this is RGB(0x2E, 0x5F, 0xB4), a blue.
const COLORREF kPlainHighlighted = 0xB45F2E;
}  // namespace

CCtrlStaticKey::CCtrlStaticKey() {
  m_brFace.CreateSolidBrush(RGB(0, 0, 0));
  m_brPlain.CreateSolidBrush(kPlain);
  m_penOutline.CreatePen(PS_SOLID, 1, RGB(0x32, 0x32, 0x32));
}

CCtrlStaticKey::~CCtrlStaticKey() = default;

void CCtrlStaticKey::PreSubclassWindow() { CCtrlStaticDisplay::PreSubclassWindow(); }

// The old brushes are deleted first because a CBrush must be empty before a new one is created in
// it. Pattern brushes need both bitmaps; with one missing, crFace is used. State 2 gives pattern 1
// and a white caption, state 1 pattern 0 and a grey caption.
void CCtrlStaticKey::RebuildBrushes(COLORREF crFace) {
  m_brFace.DeleteObject();
  m_brPlain.DeleteObject();
  const bool patterns = m_bmpPattern[0].GetSafeHandle() && m_bmpPattern[1].GetSafeHandle();
  if (patterns) {
    m_brFace.CreatePatternBrush(&m_bmpPattern[m_nState == 2 ? 1 : 0]);
  } else {
    m_brFace.CreateSolidBrush(crFace);
  }
  m_brPlain.CreateSolidBrush(m_nState == 2 ? kPlainHighlighted : kPlain);
  m_crStateCaption = m_nState == 2 ? RGB(255, 255, 255) : m_nState == 1 ? 0xA5A5A5 : RGB(0, 0, 0);
}

void CCtrlStaticKey::SetState(int nState, COLORREF crFace) {
  m_nState = nState;
  RebuildBrushes(crFace);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

BOOL CCtrlStaticKey::SetImageFile(LPCWSTR lpszPath, BOOL bRedraw) {
  m_nState = 0;
  RebuildBrushes(m_crBackground);
  // Lets a failure of the new picture be logged once more.
  m_bReportedMissing = false;
  return CCtrlStaticDisplay::SetImageFile(lpszPath, bRedraw);
}

BOOL CCtrlStaticKey::SetBitmap(UINT nResId, BOOL bRedraw) {
  m_nState = 0;
  RebuildBrushes(0);
  return CCtrlStaticDisplay::SetBitmap(nResId, bRedraw);
}

BOOL CCtrlStaticKey::SetPngResource(UINT nResId, BOOL bRedraw, BOOL bResize) {
  m_nState = 0;
  RebuildBrushes(0);
  m_bReportedMissing = false;
  return CCtrlStaticDisplay::SetPngResource(nResId, bRedraw, bResize);
}

BOOL CCtrlStaticKey::SetImageStream(IStream* pStream, BOOL bRedraw, BOOL bResize) {
  FreeBitmap();
  // Set before decoding, so a failed stream shows the failure text instead of an empty key.
  m_bPngShown = 1;
  m_bReportedMissing = false;
  BOOL ok = LoadPngStream(pStream);
  if (ok && bResize) ResizeToPicture();
  RecalcPictureRect();
  RedrawIf(bRedraw);
  return ok;
}

void CCtrlStaticKey::DrawCaption(CDC* pDC, const RECT& rc, int nOffset) {
  if (m_strCaption.IsEmpty()) return;
  HDC hdc = pDC->GetSafeHdc();
  RECT box = {rc.left + nOffset, rc.top, rc.right, rc.bottom};
  const UINT fmt = DT_WORDBREAK | DT_EDITCONTROL | (nOffset < 1 ? DT_CENTER : DT_LEFT);
  RECT measure = {0, 0, box.right - box.left, 0};
  ::DrawTextW(hdc, m_strCaption.GetString(), m_strCaption.GetLength(), &measure, fmt | DT_CALCRECT);
  box.top += ((rc.bottom - rc.top) - (measure.bottom - measure.top)) / 2;
  ::SetTextColor(hdc, m_crStateCaption);
  ::SetBkMode(hdc, TRANSPARENT);
  ::DrawTextW(hdc, m_strCaption.GetString(), m_strCaption.GetLength(), &box, fmt);
}

// LineTo leaves out its end point, which the next line then draws. The far edges lie at w - 1 and
// h - 1, the last pixels inside the surface.
void CCtrlStaticKey::Outline(HDC hdc, int w, int h) {
  CScopedSelect usePen(hdc, m_penOutline.GetSafeHandle());
  ::MoveToEx(hdc, 0, 0, nullptr);
  ::LineTo(hdc, w - 1, 0);
  ::LineTo(hdc, w - 1, h - 1);
  ::LineTo(hdc, 0, h - 1);
  ::LineTo(hdc, 0, 0);
}

void CCtrlStaticKey::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  HDC hdc = lpDIS->hDC;
  HBRUSH bk = ::CreateSolidBrush(m_crBackground);
  ::FillRect(hdc, &m_rcClient, bk);
  const int kw = m_rcKey.right - m_rcKey.left, kh = m_rcKey.bottom - m_rcKey.top;
  if (kw <= 0 || kh <= 0) {
    ::DeleteObject(bk);
    return;
  }
  CDC memDC;
  memDC.CreateCompatibleDC(CDC::FromHandle(hdc));
  const HDC mem = memDC.GetSafeHdc();
  CBitmap surface;
  surface.Attach(::CreateCompatibleBitmap(hdc, kw, kh));
  CScopedSelect useSurface(mem, surface);
  // The surface has its own origin; m_rcKey's position enters only in the final copy.
  const RECT area = {0, 0, kw, kh};
  ::FillRect(mem, &area, bk);
  ::DeleteObject(bk);
  CScopedSelect useFont(mem, m_pFont ? m_pFont->GetSafeHandle() : nullptr);
  CDC* pMem = &memDC;
  const bool patterns = m_bmpPattern[0].GetSafeHandle() && m_bmpPattern[1].GetSafeHandle();
  const RECT& pic = m_rcPicture;

  if (m_hBitmap) {
    ::FillRect(mem, &area, (HBRUSH)(patterns ? m_brFace.GetSafeHandle() : m_brPlain.GetSafeHandle()));
    {
      CDC src;
      src.CreateCompatibleDC(CDC::FromHandle(hdc));
      CScopedSelect useBitmap(src.GetSafeHdc(), m_hBitmap);
      ::BitBlt(mem, pic.left, pic.top, pic.right - pic.left, pic.bottom - pic.top, src, 0, 0, SRCCOPY);
    }
    if (m_nCaptionPlace == 0) {
      // The offset equals pic.right: a 40 wide picture centred in a 100 wide key leaves 30 for the
      // caption.
      DrawCaption(pMem, area, pic.left + (pic.right - pic.left));
    } else if (m_nCaptionPlace == 1) {
      RECT lower = {0, kh / 2, kw, kh};
      DrawCaption(pMem, lower, 0);
    }
    Outline(mem, kw, kh);
  } else if (m_bPngShown) {
    if (!m_image.IsNull()) {
      m_image.Draw(mem, pic);
      DrawCaption(pMem, area, pic.right);
    } else {
      // No picture: say so in the key itself; a box from inside painting would come back on
      // every repaint.
      if (!m_bReportedMissing) {
        ::OutputDebugStringW(L"CCtrlStaticKey: picture not loaded\n");
        m_bReportedMissing = true;
      }
      RECT box = area;
      ::SetBkMode(mem, TRANSPARENT);
      // Picks black or white by the background's channel sum: 0xEBE1D7 gives 215 + 225 + 235 =
      // 675, above 384, so the text is black.
      const int light = GetRValue(m_crBackground) + GetGValue(m_crBackground) + GetBValue(m_crBackground);
      ::SetTextColor(mem, light < 3 * 128 ? RGB(255, 255, 255) : RGB(0, 0, 0));
      ::DrawTextW(mem, kNotLoaded, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  } else {
    // The plain fill here is the same in each state; only the caption colour shows the state.
    if (!patterns) {
      HBRUSH plain = ::CreateSolidBrush(kPlain);
      ::FillRect(mem, &area, plain);
      ::DeleteObject(plain);
      Outline(mem, kw, kh);
    } else {
      ::FillRect(mem, &area, (HBRUSH)m_brFace.GetSafeHandle());
    }
    DrawCaption(pMem, area, 0);
  }
  ::BitBlt(hdc, m_rcKey.left, m_rcKey.top, kw, kh, mem, 0, 0, SRCCOPY);
}
