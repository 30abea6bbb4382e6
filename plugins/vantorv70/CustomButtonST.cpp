#include "CustomButtonST.h"

#include "KeyDraw.h"

BEGIN_MESSAGE_MAP(CCustomButtonST, CPanelKey)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCustomButtonST::CCustomButtonST() { m_nPressMode = 2; }

CCustomButtonST::~CCustomButtonST() { FreePicture(); }

void CCustomButtonST::FreePicture() {
  if (m_hPicture) ::DeleteObject(m_hPicture);
  if (m_hMask) ::DeleteObject(m_hMask);
  m_hPicture = nullptr;
  m_hMask = nullptr;
  m_nPictureWidth = m_nPictureHeight = 0;
}

void CCustomButtonST::PreSubclassWindow() {
  CPanelKey::PreSubclassWindow();
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
}

void CCustomButtonST::SetLed(int on) {
  m_bLampOn = on;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CCustomButtonST::SetPressLamp(bool on) { m_bLampOn = on ? 1 : 0; }

void CCustomButtonST::SetCaption(CString caption) {
  CString piece;
  for (int i = 0; i < caption.GetLength(); ++i) {
    const wchar_t c = caption[i];
    if (c == L'\n' || c == L':') {
      m_captionLines.push_back(piece);
      piece.Empty();
    } else {
      piece += c;
    }
  }
  m_captionLines.push_back(piece);
}

void CCustomButtonST::CaptionFromWindowText() {
  m_bCaptionShown = 1;
  m_bMultiLine = 1;
  CString text;
  if (m_hWnd) GetWindowText(text);
  SetCaption(text);
}

void CCustomButtonST::EnableLamp() {
  m_bLampShown = 1;
  m_nLampRadius = 2;
  m_nLampOffsetX = 32;
  m_nLampOffsetY = 1;
  m_nLampShape = 0;
}

void CCustomButtonST::LoadBitmapFile(CString path, COLORREF transparent) {
  const DWORD attr = ::GetFileAttributesW(path.GetString());
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return;
  HBITMAP picture = static_cast<HBITMAP>(::LoadImageW(nullptr, path.GetString(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!picture) return;
  FreePicture();
  m_hPicture = picture;
  BITMAP info = {};
  ::GetObjectW(picture, sizeof info, &info);
  m_nPictureWidth = info.bmWidth;
  m_nPictureHeight = info.bmHeight;
  m_crTransparent = transparent;
  const int w = m_nPictureWidth, h = m_nPictureHeight;
  m_hMask = ::CreateBitmap(w, h, 1, 1, nullptr);
  if (!m_hMask) return;
  HDC pic = ::CreateCompatibleDC(nullptr);
  HDC mask = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldPic = ::SelectObject(pic, picture);
  HGDIOBJ oldMask = ::SelectObject(mask, m_hMask);
  // See-through pixels become white in the mask and black in the picture.
  ::SetBkColor(pic, transparent);
  ::BitBlt(mask, 0, 0, w, h, pic, 0, 0, SRCCOPY);
  ::SetBkColor(pic, RGB(0, 0, 0));
  ::SetTextColor(pic, RGB(255, 255, 255));
  ::BitBlt(pic, 0, 0, w, h, mask, 0, 0, SRCAND);
  ::SelectObject(mask, oldMask);
  ::SelectObject(pic, oldPic);
  ::DeleteDC(mask);
  ::DeleteDC(pic);
}

void CCustomButtonST::DrawPicture(HDC hdc, const RECT& area) {
  const int w = m_nPictureWidth, h = m_nPictureHeight;
  HDC mem = ::CreateCompatibleDC(hdc);
  HBITMAP surface = ::CreateCompatibleBitmap(hdc, w, h);
  HGDIOBJ old = ::SelectObject(mem, surface);
  RECT all = {0, 0, w, h};
  HBRUSH back = ::CreateSolidBrush(m_crPictureBack);
  ::FillRect(mem, &all, back);
  ::DeleteObject(back);
  if (m_hMask) keydraw::Blit(mem, 0, 0, w, h, m_hMask, SRCAND);
  keydraw::Blit(mem, 0, 0, w, h, m_hPicture, SRCPAINT);
  const int x = area.left + (area.right - area.left - w) / 2;
  const int y = area.top + (area.bottom - area.top - h) / 2;
  ::BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(surface);
  ::DeleteDC(mem);
}

void CCustomButtonST::DrawLamp(HDC hdc, const RECT& r) {
  const int press = m_bDrawPressed ? 1 : 0;
  const int d = 2 * m_nLampRadius + 1;
  RECT l = {r.left, r.top, r.left + d, r.top + d};
  ::OffsetRect(&l, m_nLampOffsetX - 1 + press, m_nLampOffsetY + press);
  if (m_nLampShape == 2) l.right += 2;
  const COLORREF c = m_bLampOn ? m_crLampOn : m_crLampOff;
  HBRUSH brush = ::CreateSolidBrush(c);
  HPEN pen = ::CreatePen(PS_SOLID, 1, c);
  HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
  HGDIOBJ oldPen = ::SelectObject(hdc, pen);
  if (m_nLampShape == 0)
    ::Ellipse(hdc, l.left, l.top, l.right, l.bottom);
  else
    ::Rectangle(hdc, l.left, l.top, l.right, l.bottom);
  ::SelectObject(hdc, oldPen);
  ::SelectObject(hdc, oldBrush);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
}

void CCustomButtonST::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  HDC hdc = lpDIS->hDC;
  if (!hdc) return;
  CDC* pDC = CDC::FromHandle(hdc);
  m_bDrawPressed = (lpDIS->itemState & ODS_SELECTED) || m_bPressed ? 1 : 0;
  m_bDisabled = (lpDIS->itemState & ODS_DISABLED) ? 1 : 0;
  const RECT r = lpDIS->rcItem;
  const int saved = ::SaveDC(hdc);

  const int w = r.right - r.left;
  RECT area;
  area.top = r.top + m_nPictureOffsetY;
  area.left = static_cast<int>((w - 0.8 * w) * 0.5 + r.left + m_nPictureOffsetX);
  area.bottom = static_cast<int>(area.top + 0.8 * w);
  area.right = static_cast<int>(area.left + 0.8 * w + 2.0);
  if (m_bDrawPressed) ::OffsetRect(&area, 1, 1);

  // The bed behind the rounded corners is the panel's own picture: the parent paints it.
  keydraw::FillShape(hdc, r, m_crFace, false, 4, 4);
  if (m_hPicture) DrawPicture(hdc, area);

  CString text;
  GetWindowText(text);
  if (!text.IsEmpty()) {
    RECT c = r;
    c.top += m_nCaptionTop;
    DrawCaption(pDC, text, c);
  }
  if (m_bLampShown) DrawLamp(hdc, r);
  ::RestoreDC(hdc, saved);
}

void CCustomButtonST::DrawCaption(CDC* pDC, const CString& text, RECT rect) {
  if (!m_bCaptionShown) return;
  HDC hdc = pDC->GetSafeHdc();
  ::SetBkMode(hdc, TRANSPARENT);
  if (m_pFont && m_pFont->GetSafeHandle()) ::SelectObject(hdc, m_pFont->GetSafeHandle());
  ::SetTextColor(hdc, m_crText);
  if (m_bDisabled) return;
  const int press = m_bDrawPressed ? 1 : 0;
  if (m_bMultiLine) {
    RECT area = rect;
    area.top = (rect.bottom - rect.top) / 2;
    ::OffsetRect(&area, press, press);
    const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (m_captionLines.size() == 2) {
      RECT upper = area, lower = area;
      upper.bottom = area.top + (area.bottom - area.top) / 2;
      lower.top = upper.bottom;
      ::DrawTextW(hdc, m_captionLines[0].GetString(), -1, &upper, flags);
      ::DrawTextW(hdc, m_captionLines[1].GetString(), -1, &lower, flags);
    } else if (!m_captionLines.empty()) {
      ::DrawTextW(hdc, m_captionLines[0].GetString(), -1, &area, flags);
    }
    return;
  }
  RECT measured = rect;
  ::DrawTextW(hdc, text.GetString(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
  const int mw = measured.right - measured.left, mh = measured.bottom - measured.top;
  RECT centred;
  centred.left = rect.left + (rect.right - rect.left - mw) / 2 + m_nCaptionOffsetX + press;
  centred.top = rect.top + (rect.bottom - rect.top - mh) / 2 + m_nCaptionOffsetY + press;
  centred.right = centred.left + mw;
  centred.bottom = centred.top + mh;
  ::DrawTextW(hdc, text.GetString(), -1, &centred, DT_WORDBREAK | DT_CENTER);
}

void CCustomButtonST::OnDestroy() {
  CWnd::OnDestroy();
  FreePicture();
}

BOOL CCustomButtonST::OnEraseBkgnd(CDC*) { return FALSE; }
