/*
 * Shows one picture, a GDI bitmap or a CImage, with the window text in a static control that
 * composes itself off screen. The setters drop or replace the picture, recompute m_rcPicture and
 * repaint on request; DrawItem then draws from the stored picture. A non-null m_hBitmap outranks
 * the CImage in both layout and painting, so the PNG setters call FreeBitmap first. WindowProc
 * keeps the rectangles and m_strCaption in step with the window, while PreTranslateMessage counts
 * clicks before they are dispatched.
 */
#include "CtrlStaticDisplay.h"

#include <cstring>
#include <cwchar>

#include "PngBitmap.h"

// Works in place, so it must run once per loaded picture; a second pass would darken it again. A
// colour byte of 200 with alpha 128 becomes 25600 / 255 = 100, and alpha 0 turns the pixel black.
void PremultiplyImageAlpha(CImage& image) {
  if (image.IsNull() || image.GetBPP() != 32) return;
  const int width = image.GetWidth(), height = image.GetHeight();
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      BYTE* p = static_cast<BYTE*>(image.GetPixelAddress(x, y));
      const unsigned alpha = p[3];
      p[0] = static_cast<BYTE>(p[0] * alpha / 255);
      p[1] = static_cast<BYTE>(p[1] * alpha / 255);
      p[2] = static_cast<BYTE>(p[2] * alpha / 255);
    }
  }
}

namespace {

bool PathHas(LPCWSTR path, const wchar_t* ext) {
  CString lower(path);
  lower.MakeLower();
  return lower.Find(ext) >= 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCtrlStaticDisplay, CStatic)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CCtrlStaticDisplay::CCtrlStaticDisplay() { std::memset(&m_bmInfo, 0, sizeof m_bmInfo); }

CCtrlStaticDisplay::~CCtrlStaticDisplay() { FreeBitmap(); }

// m_bmpResource deletes its own handle; only a handle it does not own is deleted directly, so
// nothing is deleted twice. Clearing m_hBitmap afterwards lets layout and painting fall through to
// the PNG picture.
void CCtrlStaticDisplay::FreeBitmap() {
  // m_hBitmap is the handle m_bmpResource owns.
  if (m_hBitmap && m_hBitmap != (HBITMAP)m_bmpResource.GetSafeHandle()) ::DeleteObject(m_hBitmap);
  m_bmpResource.DeleteObject();
  m_hBitmap = nullptr;
  std::memset(&m_bmInfo, 0, sizeof m_bmInfo);
}

void CCtrlStaticDisplay::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  // The type bits hold a number, not flags, so the old type has to be cleared: SS_RIGHT (2)
  // combined with SS_OWNERDRAW (13) would give 15, another type.
  ModifyStyle(WS_TABSTOP | SS_TYPEMASK, SS_OWNERDRAW | SS_NOTIFY, 0);
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  HDC hdc = ::GetDC(m_hWnd);
  HFONT font = (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0);
  SIZE size = {0, 0};
  {
    CScopedSelect useFont(hdc, font);
    ::GetTextExtentPoint32W(hdc, L"人", 1, &size);
  }
  ::ReleaseDC(m_hWnd, hdc);
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  if (client.bottom < size.cy) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, client.right, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetClientRect(m_hWnd, &client);
  }
  m_rcKey = client;
  m_rcClient = client;
  m_rcPicture = client;
  GetWindowText(m_strCaption);
}

BOOL CCtrlStaticDisplay::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~(WS_TABSTOP | WS_BORDER | SS_TYPEMASK);
  cs.style |= SS_OWNERDRAW | SS_NOTIFY;
  return CStatic::PreCreateWindow(cs);
}

// The caption copy is taken before the base class stores the text and the repaint is requested
// after it, so a later paint finds the new text in both places. A null lParam counts as empty
// text.
LRESULT CCtrlStaticDisplay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) m_strCaption = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
  LRESULT result = CStatic::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) {
    ::GetClientRect(m_hWnd, &m_rcClient);
    m_rcKey = m_rcClient;
    RecalcPictureRect();
  } else if (message == WM_SETTEXT && m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  return result;
}

// Centres the picture in coordinates relative to the key area's own corner. A 40 wide picture in a
// 100 wide key gets left 30 and right 70; a larger picture gets negative offsets and overhangs on
// both sides. Without a picture the whole key area is used.
void CCtrlStaticDisplay::RecalcPictureRect() {
  const int kw = m_rcKey.right - m_rcKey.left, kh = m_rcKey.bottom - m_rcKey.top;
  int w = 0, h = 0;
  if (m_hBitmap) {
    w = m_bmInfo.bmWidth;
    h = m_bmInfo.bmHeight;
  } else if (m_bPngShown && !m_image.IsNull()) {
    w = m_image.GetWidth();
    h = m_image.GetHeight();
  } else {
    m_rcPicture = {0, 0, kw, kh};
    return;
  }
  m_rcPicture.left = static_cast<int>((kw - w) * 0.5);
  m_rcPicture.top = static_cast<int>((kh - h) * 0.5);
  m_rcPicture.right = m_rcPicture.left + w;
  m_rcPicture.bottom = m_rcPicture.top + h;
}

void CCtrlStaticDisplay::RedrawIf(BOOL bRedraw) {
  if (!bRedraw || !m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

void CCtrlStaticDisplay::ResizeToPicture() {
  if (m_image.IsNull() || !m_hWnd) return;
  const int w = m_image.GetWidth(), h = m_image.GetHeight();
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_rcKey = {0, 0, w, h};
  m_rcClient = m_rcKey;
  m_rcPicture = m_rcKey;
}

BOOL CCtrlStaticDisplay::SetBitmap(UINT nResId, BOOL bRedraw) {
  if (nResId == 0) return m_hBitmap != nullptr;
  // The old bitmap goes before the load, so a failed load leaves none.
  FreeBitmap();
  BOOL ok = m_bmpResource.LoadBitmap(nResId);
  if (ok) {
    m_hBitmap = (HBITMAP)m_bmpResource.GetSafeHandle();
    m_bmpResource.GetBitmap(&m_bmInfo);
  }
  RecalcPictureRect();
  RedrawIf(bRedraw);
  return ok;
}

BOOL CCtrlStaticDisplay::LoadPngStream(IStream* pStream) {
  m_image.Destroy();
  if (!pStream || FAILED(m_image.Load(pStream))) return FALSE;
  PremultiplyImageAlpha(m_image);
  return !m_image.IsNull();
}

BOOL CCtrlStaticDisplay::LoadPngResourceImage(UINT nResId) {
  IStream* stream = nullptr;
  HGLOBAL mem = nullptr;
  m_image.Destroy();
  if (CreatePngResourceStream(AfxGetInstanceHandle(), nResId, &stream, &mem) != S_OK) return FALSE;
  BOOL ok = LoadPngStream(stream);
  stream->Release();
  ::GlobalUnlock(mem);
  ::GlobalFree(mem);
  return ok;
}

// Null clears both kinds of picture but still returns FALSE, since ok is set only after a
// successful load. A path with neither extension leaves the current picture alone.
BOOL CCtrlStaticDisplay::SetImageFile(LPCWSTR lpszPath, BOOL bRedraw) {
  BOOL ok = FALSE;
  if (!lpszPath) {
    FreeBitmap();
    m_image.Destroy();
    m_bPngShown = 0;
    RecalcPictureRect();
  } else if (PathHas(lpszPath, L".bmp")) {
    FreeBitmap();
    HBITMAP bmp = (HBITMAP)::LoadImageW(nullptr, lpszPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (bmp) {
      m_bmpResource.Attach(bmp);
      m_hBitmap = bmp;
      ::GetObjectW(bmp, sizeof m_bmInfo, &m_bmInfo);
      m_bPngShown = 0;
      ok = TRUE;
    }
    // The bitmap is centred in the key area; the control keeps its size so the whole area
    // (and the picture in it) stays visible.
    RecalcPictureRect();
  } else if (PathHas(lpszPath, L".png")) {
    FreeBitmap();
    m_image.Destroy();
    // Set before loading, so that a failed load still counts as a PNG key;
    // CCtrlStaticKey::DrawItem then paints its failure text.
    m_bPngShown = 1;
    if (SUCCEEDED(m_image.Load(lpszPath)) && !m_image.IsNull()) {
      PremultiplyImageAlpha(m_image);
      ResizeToPicture();
      ok = TRUE;
    } else {
      RecalcPictureRect();
    }
  }
  RedrawIf(bRedraw);
  return ok;
}

BOOL CCtrlStaticDisplay::SetPngResource(UINT nResId, BOOL bRedraw, BOOL bResize) {
  FreeBitmap();
  m_bPngShown = 1;
  BOOL ok = LoadPngResourceImage(nResId);
  if (ok && bResize) ResizeToPicture();
  RecalcPictureRect();
  RedrawIf(bRedraw);
  return ok;
}

void CCtrlStaticDisplay::DrawCaption(CDC* pDC, const RECT& rc, int nOffset) {
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) return;
  HDC hdc = pDC->GetSafeHdc();
  RECT box = {rc.left + nOffset, rc.top, rc.right, rc.bottom};
  RECT measure = {0, 0, box.right - box.left, 0};
  const UINT fmt = DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL;
  ::DrawTextW(hdc, text.GetString(), text.GetLength(), &measure, fmt | DT_CALCRECT);
  box.top = rc.top + ((rc.bottom - rc.top) - (measure.bottom - measure.top)) / 2;
  ::SetTextColor(hdc, m_crCaption);
  ::SetBkMode(hdc, TRANSPARENT);
  ::DrawTextW(hdc, text.GetString(), text.GetLength(), &box, fmt);
}

void CCtrlStaticDisplay::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  HDC hdc = lpDIS->hDC;
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const int cw = client.right, ch = client.bottom;
  if (cw <= 0 || ch <= 0) return;
  CDC memDC;
  memDC.CreateCompatibleDC(CDC::FromHandle(hdc));
  const HDC mem = memDC.GetSafeHdc();
  CBitmap surface;
  surface.Attach(::CreateCompatibleBitmap(hdc, cw, ch));
  CScopedSelect useSurface(mem, surface);
  HBRUSH bk = ::CreateSolidBrush(m_crBackground);
  ::FillRect(mem, &client, bk);
  ::DeleteObject(bk);
  CScopedSelect useFont(mem, m_pFont ? m_pFont->GetSafeHandle() : nullptr);
  int offset = 0;
  if (m_hBitmap) {
    const int w = m_bmInfo.bmWidth, h = m_bmInfo.bmHeight;
    CDC src;
    src.CreateCompatibleDC(CDC::FromHandle(hdc));
    CScopedSelect useBitmap(src.GetSafeHdc(), m_hBitmap);
    ::BitBlt(mem, static_cast<int>((cw - w) * 0.5), static_cast<int>((ch - h) * 0.5), w, h, src, 0, 0, SRCCOPY);
    offset = w;
  } else if (m_bPngShown && !m_image.IsNull()) {
    // Draw blends 32-bit pictures by their alpha and expects premultiplied colours, hence the
    // loaders' call to PremultiplyImageAlpha.
    m_image.Draw(mem, m_rcPicture);
    offset = m_rcPicture.right;
  }
  DrawCaption(CDC::FromHandle(mem), client, offset);
  ::BitBlt(hdc, 0, 0, cw, ch, mem, 0, 0, SRCCOPY);
}

// The message ends here, so OnLButtonDown is not reached for clicks from the message loop. With
// two states the count runs 1, 0, 1; a state count below 1 is taken as 1, which avoids a division
// by zero and keeps the count at 0.
BOOL CCtrlStaticDisplay::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_LBUTTONDOWN && pMsg->hwnd == m_hWnd) {
    const int states = m_nClickStates > 0 ? m_nClickStates : 1;
    m_nClickCount = (m_nClickCount + 1) % states;
    HWND parent = ::GetParent(m_hWnd);
    if (parent) ::SendMessageW(parent, WM_STATIC_CLICK_COUNT, (WPARAM)GetDlgCtrlID(), (LPARAM)m_nClickCount);
    return TRUE;
  }
  return CStatic::PreTranslateMessage(pMsg);
}

// DrawItem covers the whole client area, so erasing would only add flicker.
BOOL CCtrlStaticDisplay::OnEraseBkgnd(CDC*) { return FALSE; }

void CCtrlStaticDisplay::OnLButtonDown(UINT, CPoint) {}

void CCtrlStaticDisplay::OnLButtonUp(UINT, CPoint) {
  if (m_bPostClick) {
    // Posted rather than sent, so this handler does not wait for the parent. Code 0 equals
    // BN_CLICKED, so the parent can treat the key as a button.
    HWND parent = ::GetParent(m_hWnd);
    if (parent) ::PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), 0);
  }
  Default();
}
