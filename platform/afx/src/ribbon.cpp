// Ribbon bar, status bar, image strips, visual managers, context menus and tooltips.
#include "afxribbon.h"

#include <algorithm>

#include "afxapp.h"
#include "afxframe.h"

namespace {

// While set, this replaces the system menu loop: AfxTrackPopupMenu asks it for a command id
// instead of showing a menu.
AFX_POPUPMENU_HOOK g_pfnPopupHook = nullptr;
// Passed to the hook as it is; nothing here reads or frees what it points to.
void* g_pPopupHookContext = nullptr;

// A deep copy of a menu (items, states, submenus); the copy is the caller's.
HMENU CopyMenuDeep(HMENU hSrc) {
  // A null source yields an empty popup menu, not null; null comes back only when CreatePopupMenu
  // fails.
  HMENU hDst = ::CreatePopupMenu();
  if (hSrc == nullptr || hDst == nullptr) return hDst;
  int n = ::GetMenuItemCount(hSrc);
  for (int i = 0; i < n; ++i) {
    wchar_t text[512] = {0};
    MENUITEMINFOW mii{};
    // The structure is set up again for each item because GetMenuItemInfo overwrites cch with the
    // caption's length. Captions are cut to what the 512-character buffer holds.
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA;
    mii.dwTypeData = text;
    mii.cch = 511;
    if (!::GetMenuItemInfoW(hSrc, i, TRUE, &mii)) continue;
    // A menu owns its submenus, so the item gets a copy of its own. With the source's handle
    // shared, destroying either menu would destroy the submenu of both.
    if (mii.hSubMenu != nullptr) mii.hSubMenu = CopyMenuDeep(mii.hSubMenu);
    mii.dwTypeData = text;
    mii.fMask &= ~MIIM_BITMAP;
    if (mii.fType & MFT_SEPARATOR) mii.fMask &= ~MIIM_STRING;
    ::InsertMenuItemW(hDst, (UINT)i, TRUE, &mii);
  }
  return hDst;
}

// COLORREF channels have 8 bits and TRIVERTEX channels 16, so each is moved up a byte: 227 (0xE3)
// becomes 0xE300. The GRADIENT_RECT names the two vertices as opposite corners of the rectangle.
void GradientV(HDC hdc, const RECT& r, COLORREF top, COLORREF bottom) {
  TRIVERTEX v[2] = {{r.left, r.top, (COLOR16)(GetRValue(top) << 8), (COLOR16)(GetGValue(top) << 8),
                     (COLOR16)(GetBValue(top) << 8), 0xFF00},
                    {r.right, r.bottom, (COLOR16)(GetRValue(bottom) << 8), (COLOR16)(GetGValue(bottom) << 8),
                     (COLOR16)(GetBValue(bottom) << 8), 0xFF00}};
  GRADIENT_RECT g = {0, 1};
  ::GradientFill(hdc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

void FrameColor(HDC hdc, const RECT& r, COLORREF c) {
  HBRUSH b = ::CreateSolidBrush(c);
  ::FrameRect(hdc, &r, b);
  ::DeleteObject(b);
}

void FillColor(HDC hdc, const RECT& r, COLORREF c) {
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(hdc, &r, b);
  ::DeleteObject(b);
}

// The menu font's size, in a face that also has Chinese glyphs when one is installed (captions
// come from language tables, the first language being Chinese).
HFONT UiFont() {
  // Made on the first call and kept for the life of the process. Callers select it and put the old
  // font back, but must not delete it.
  static HFONT s_font = nullptr;
  if (s_font == nullptr) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    LOGFONTW lf{};
    // The negative height asks for 12-pixel characters when the system metrics cannot be read.
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) lf = ncm.lfMenuFont;
    else lf.lfHeight = -12;
    if (const wchar_t* face = AfxFirstInstalledFace({L"Microsoft YaHei UI", L"Microsoft YaHei", L"SimSun",
                                                     L"WenQuanYi Micro Hei", L"Droid Sans Fallback"})) {
      // Only the face is swapped, so the menu font's height and weight stay. DEFAULT_CHARSET keeps
      // the old charset from steering the font mapper away from the new face.
      lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
      lf.lfCharSet = DEFAULT_CHARSET;
    }
    s_font = ::CreateFontIndirectW(&lf);
    if (s_font == nullptr) s_font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  }
  return s_font;
}

// Removes mnemonic marks for measuring and for tips: "&File" becomes "File", and "A && B" becomes
// "A & B", since a doubled ampersand stands for a literal one. A single one at the end is dropped.
CString StripAmpersand(const CString& s) {
  CString out;
  const wchar_t* p = s;
  for (; *p; ++p) {
    if (*p == L'&') {
      if (p[1] == L'&') out += L'&', ++p;
      continue;
    }
    out += *p;
  }
  return out;
}

// Rejects 0, which a dismissed menu also returns, and -1, so that neither is queried on a frame or
// sent as WM_COMMAND.
bool ValidCommand(UINT id) { return id != 0 && id != (UINT)-1; }

// Bars draw off-screen and copy the result in one blit, so they never flicker.
template <class Draw>
void PaintBuffered(HWND hWnd, CDC* pDC, Draw draw) {
  CRect rc;
  ::GetClientRect(hWnd, &rc);
  HDC target = pDC->GetSafeHdc();
  HDC mem = ::CreateCompatibleDC(target);
  // At least 1 by 1, so a bar without a size still gets a bitmap. It is made from target, not mem:
  // a new memory DC holds a monochrome bitmap, and one compatible with it would be monochrome too.
  HBITMAP bmp = ::CreateCompatibleBitmap(target, std::max(1, rc.Width()), std::max(1, rc.Height()));
  HGDIOBJ old = ::SelectObject(mem, bmp);
  // The buffer has the same origin as the client area, so element rectangles can be used in it
  // unchanged.
  draw(CDC::FromHandle(mem), rc);
  ::BitBlt(target, 0, 0, rc.Width(), rc.Height(), mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
}

}  // namespace

// ---- popup menus ---------------------------------------------------------------------------

void AfxSetPopupMenuHook(AFX_POPUPMENU_HOOK pfn, void* pContext) {
  // A null pfn brings the system menu back. The context is kept as a bare pointer, so what it
  // points to must live as long as the hook is set.
  g_pfnPopupHook = pfn;
  g_pPopupHookContext = pContext;
}

// The common end of ribbon menus and context menus. It returns the chosen id, or 0 when the menu
// is null, dismissed, or the hook's choice is refused. It sends no WM_COMMAND itself; the caller
// must act on the result.
UINT AfxTrackPopupMenu(HMENU hMenu, int x, int y, HWND hOwner, CFrameWnd* pTarget, BOOL bRightAlign) {
  if (hMenu == nullptr) return 0;
  // Runs before the hook as well, because the hook's answer is checked against the item states as
  // they stand after this call.
  if (pTarget != nullptr && ::IsWindow(pTarget->GetSafeHwnd())) pTarget->UpdateMenuCmdUI(hMenu, TRUE);
  if (g_pfnPopupHook != nullptr) {
    UINT id = g_pfnPopupHook(hMenu, POINT{x, y}, hOwner, g_pPopupHookContext);
    // A hook may only pick an item that is there and enabled, as a user could.
    if (id == 0) return 0;
    // The search by command also goes into submenus, and gives -1 for an id the menu does not
    // hold.
    UINT state = ::GetMenuState(hMenu, id, MF_BYCOMMAND);
    if (state == (UINT)-1 || (state & (MF_GRAYED | MF_DISABLED))) return 0;
    return id;
  }
  // TrackPopupMenu needs its owner in the foreground; otherwise the menu does not close when the
  // user clicks outside it.
  if (hOwner != nullptr) ::SetForegroundWindow(hOwner);
  // TPM_RETURNCMD makes the call return the id instead of posting WM_COMMAND to the owner. Without
  // it the callers could not choose the window that gets the command.
  UINT flags = TPM_RETURNCMD | TPM_LEFTBUTTON | TPM_RIGHTBUTTON | (bRightAlign ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
  UINT id = (UINT)::TrackPopupMenuEx(hMenu, flags, x, y, hOwner, nullptr);
  // The known companion of the SetForegroundWindow call above: a message to the owner makes it run
  // its queue, without which the next menu may vanish as soon as it opens.
  if (hOwner != nullptr) ::PostMessageW(hOwner, WM_NULL, 0, 0);
  return id;
}

// ---- CMFCToolBarImages ---------------------------------------------------------------------

CMFCToolBarImages::CMFCToolBarImages() = default;
CMFCToolBarImages::~CMFCToolBarImages() { Clear(); }

// The count goes to 0 with the bitmap, so DrawEx and ExtractIcon refuse each index until a new
// strip is attached. The image size is kept.
void CMFCToolBarImages::Clear() {
  if (m_hbmImageWell != nullptr) ::DeleteObject(m_hbmImageWell);
  m_hbmImageWell = nullptr;
  m_nCount = 0;
}

void CMFCToolBarImages::SetImageSize(SIZE sizeImage, BOOL) {
  // Clamped to at least 1 by 1, which keeps the division in UpdateCount defined. A new size
  // divides an attached strip anew and leaves its pixels alone.
  m_sizeImage = CSize(std::max(1L, sizeImage.cx), std::max(1L, sizeImage.cy));
  UpdateCount();
}

void CMFCToolBarImages::UpdateCount() {
  m_nCount = 0;
  if (m_hbmImageWell == nullptr) return;
  BITMAP bm{};
  ::GetObjectW(m_hbmImageWell, sizeof(bm), &bm);
  // Only whole images count: a strip 100 pixels wide with 16-pixel images gives 6, and its last 4
  // pixels cannot be reached by index.
  m_nCount = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
}

// Converts any bitmap into a 32-bit premultiplied strip; key-coloured pixels become transparent.
BOOL CMFCToolBarImages::Attach(HBITMAP hbm) {
  // Takes over hbm, which is deleted on success and on failure, so the caller must not use it
  // afterwards. The current strip is replaced only when the new one is complete.
  if (hbm == nullptr) return FALSE;
  BITMAP bm{};
  if (!::GetObjectW(hbm, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    ::DeleteObject(hbm);
    return FALSE;
  }
  int w = bm.bmWidth, h = bm.bmHeight;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  // A negative height asks for rows from the top down, so px[0] is the top left pixel. ExtractIcon
  // relies on the same row order when it reads the strip.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  // 32-bit rows need no padding, so width times height is the exact size GetDIBits fills.
  std::vector<DWORD> px((size_t)w * h);
  HDC screen = ::GetDC(nullptr);
  int lines = ::GetDIBits(screen, hbm, 0, h, px.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // A 32-bit bitmap counts as having alpha only if some pixel has a nonzero top byte. Where that
  // byte is 0 throughout, taking it for alpha would make the whole strip invisible, so colour keys
  // are used instead.
  bool hasAlpha = false;
  if (bm.bmBitsPixel == 32)
    for (DWORD p : px)
      if (p >> 24) { hasAlpha = true; break; }
  ::DeleteObject(hbm);
  if (lines == 0) return FALSE;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr) return FALSE;
  DWORD* out = static_cast<DWORD*>(bits);
  for (size_t i = 0; i < px.size(); ++i) {
    DWORD p = px[i];
    BYTE r = (BYTE)(p >> 16), g = (BYTE)(p >> 8), b = (BYTE)p;
    BYTE a;
    if (hasAlpha) {
      a = (BYTE)(p >> 24);
    } else {
      COLORREF c = RGB(r, g, b);
      // Light grey (192, 192, 192) and magenta (255, 0, 255) are keys whether or not
      // m_clrTransparent is set, so opaque parts of a strip without alpha must avoid both.
      bool key = c == RGB(192, 192, 192) || c == RGB(255, 0, 255) ||
                 (m_clrTransparent != (COLORREF)-1 && c == m_clrTransparent);
      a = key ? 0 : 255;
    }
    // AlphaBlend expects channels already multiplied by alpha: red 200 at alpha 128 is stored as
    // 200 * 128 / 255 = 100. Key-coloured pixels become 0 in all four channels.
    out[i] = ((DWORD)a << 24) | ((DWORD)(r * a / 255) << 16) | ((DWORD)(g * a / 255) << 8) | (DWORD)(b * a / 255);
  }
  ::GdiFlush();
  Clear();
  m_hbmImageWell = dib;
  // A size of 16 by 15 gives way to the strip's real height, so 16 by 16 images do not lose their
  // last row. Other sizes stay as the caller set them.
  if (m_sizeImage.cy != h && m_sizeImage.cx == 16 && m_sizeImage.cy == 15) m_sizeImage.cy = h;
  UpdateCount();
  return TRUE;
}

BOOL CMFCToolBarImages::Load(UINT uiResID, HINSTANCE hinstRes, BOOL bAdd) {
  LPCWSTR name = MAKEINTRESOURCEW(uiResID);
  // A null module leaves the choice of module to AfxFindResourceHandle.
  HINSTANCE h = hinstRes ? hinstRes : AfxFindResourceHandle(name, RT_BITMAP);
  HBITMAP hbm = (HBITMAP)::LoadImageW(h, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (hbm == nullptr) return FALSE;
  // With no strip to extend, bAdd makes no difference. Attach also takes care of deleting hbm.
  if (!bAdd || m_hbmImageWell == nullptr) return Attach(hbm);
  // Append the new images to the right of the existing strip.
  BITMAP a{}, b{};
  ::GetObjectW(m_hbmImageWell, sizeof(a), &a);
  ::GetObjectW(hbm, sizeof(b), &b);
  HDC screen = ::GetDC(nullptr);
  HDC dst = ::CreateCompatibleDC(screen), src = ::CreateCompatibleDC(screen);
  HBITMAP joined = ::CreateCompatibleBitmap(screen, a.bmWidth + b.bmWidth, std::max(a.bmHeight, b.bmHeight));
  HGDIOBJ od = ::SelectObject(dst, joined);
  HGDIOBJ os = ::SelectObject(src, m_hbmImageWell);
  RECT all = {0, 0, a.bmWidth + b.bmWidth, std::max(a.bmHeight, b.bmHeight)};
  FillColor(dst, all, RGB(255, 0, 255));
  // The existing strip is premultiplied: draw it back over the key colour.
  BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dst, 0, 0, a.bmWidth, a.bmHeight, src, 0, 0, a.bmWidth, a.bmHeight, bf);
  ::SelectObject(src, hbm);
  ::BitBlt(dst, a.bmWidth, 0, b.bmWidth, b.bmHeight, src, 0, 0, SRCCOPY);
  ::SelectObject(src, os);
  ::SelectObject(dst, od);
  ::DeleteDC(src);
  ::DeleteDC(dst);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(hbm);
  return Attach(joined);
}

BOOL CMFCToolBarImages::Load(LPCTSTR lpszBmpFileName, DWORD dwMaxFileSize) {
  if (lpszBmpFileName == nullptr) return FALSE;
  WIN32_FILE_ATTRIBUTE_DATA fa{};
  // The size is checked before the file is decoded. A file of 4 GB or more has a nonzero high part
  // and is refused whatever the limit is.
  if (!::GetFileAttributesExW(lpszBmpFileName, GetFileExInfoStandard, &fa) || fa.nFileSizeHigh != 0 ||
      fa.nFileSizeLow > dwMaxFileSize)
    return FALSE;
  HBITMAP hbm = (HBITMAP)::LoadImageW(nullptr, lpszBmpFileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  // A failed load needs no test here, since Attach returns FALSE for null.
  return Attach(hbm);
}

BOOL CMFCToolBarImages::DrawEx(HDC hdc, int x, int y, int iImageIndex, BOOL bDisabled) {
  if (m_hbmImageWell == nullptr || iImageIndex < 0 || iImageIndex >= m_nCount) return FALSE;
  HDC mem = ::CreateCompatibleDC(hdc);
  HGDIOBJ old = ::SelectObject(mem, m_hbmImageWell);
  // The constant alpha multiplies each pixel's own, so a disabled image is drawn at 96 / 255,
  // about 38 per cent of its strength.
  BLENDFUNCTION bf = {AC_SRC_OVER, 0, (BYTE)(bDisabled ? 96 : 255), AC_SRC_ALPHA};
  // Images lie side by side in the strip: with a width of 16, index 3 starts at x = 48.
  BOOL ok = ::AlphaBlend(hdc, x, y, m_sizeImage.cx, m_sizeImage.cy, mem, iImageIndex * m_sizeImage.cx, 0,
                         m_sizeImage.cx, m_sizeImage.cy, bf);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  return ok;
}

BOOL CMFCToolBarImages::Draw(CDC* pDC, int x, int y, int iImageIndex, BOOL bDisabled) {
  return pDC != nullptr && DrawEx(pDC->GetSafeHdc(), x, y, iImageIndex, bDisabled);
}

// Copies one image into a colour bitmap and a 1-bit mask and makes an icon of them. The caller
// owns the icon and must destroy it; an index outside the strip gives null.
HICON CMFCToolBarImages::ExtractIcon(int nIndex) {
  if (m_hbmImageWell == nullptr || nIndex < 0 || nIndex >= m_nCount) return nullptr;
  DIBSECTION ds{};
  // GetObject fills a whole DIBSECTION only for a DIB section, which is what Attach stores. The
  // size test guards the direct reading through bmBits below.
  if (::GetObjectW(m_hbmImageWell, sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBits == nullptr) return nullptr;
  int cx = m_sizeImage.cx, cy = std::min<int>(m_sizeImage.cy, ds.dsBm.bmHeight);
  const DWORD* src = static_cast<const DWORD*>(ds.dsBm.bmBits);
  // Counted in pixels, since src is a DWORD pointer and 32-bit rows have no padding.
  int stride = ds.dsBm.bmWidth;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = cx;
  bi.bmiHeader.biHeight = -cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP color = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (color == nullptr) return nullptr;
  DWORD* dst = static_cast<DWORD*>(bits);
  // CreateBitmap wants each mask row padded to 16 bits: 20 pixels take (20 + 15) / 16 * 2 = 4
  // bytes.
  int maskStride = ((cx + 15) / 16) * 2;
  std::vector<BYTE> mask((size_t)maskStride * cy, 0);
  for (int y = 0; y < cy; ++y) {
    for (int x = 0; x < cx; ++x) {
      DWORD p = src[(size_t)y * stride + (size_t)nIndex * cx + x];
      BYTE a = (BYTE)(p >> 24);
      BYTE r = (BYTE)(p >> 16), g = (BYTE)(p >> 8), b = (BYTE)p;
      // This undoes the multiplication done in Attach: 100 at alpha 128 gives 100 * 255 / 128 =
      // 199, one off the original 200 through rounding. Alpha 0 would divide by zero, and 255
      // needs no change.
      if (a != 0 && a != 255) {  // icons want straight alpha
        r = (BYTE)std::min(255, r * 255 / a);
        g = (BYTE)std::min(255, g * 255 / a);
        b = (BYTE)std::min(255, b * 255 / a);
      }
      dst[(size_t)y * cx + x] = ((DWORD)a << 24) | ((DWORD)r << 16) | ((DWORD)g << 8) | b;
      // A set mask bit keeps the screen, and the highest bit is the leftmost pixel: a transparent
      // pixel at x = 10 sets 0x20 in byte 1 of its row.
      if (a == 0) mask[(size_t)y * maskStride + x / 8] |= (BYTE)(0x80 >> (x % 8));
    }
  }
  HBITMAP hMask = ::CreateBitmap(cx, cy, 1, 1, mask.data());
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = color;
  ii.hbmMask = hMask;
  // The icon gets its own copies of both bitmaps, so they are deleted here whether the call
  // succeeds or not.
  HICON icon = ::CreateIconIndirect(&ii);
  ::DeleteObject(color);
  ::DeleteObject(hMask);
  return icon;
}

// ---- visual managers -----------------------------------------------------------------------

namespace {
// The class GetInstance creates its object from; null stands for CMFCVisualManager itself.
CRuntimeClass* g_pVisualManagerClass = nullptr;
// The one shared manager, made on demand. Ask GetInstance each time instead of keeping the
// pointer, because SetDefaultManager deletes the object.
CMFCVisualManager* g_pVisualManager = nullptr;

// The palettes are filled by position, in the order of the groups noted here. A colour added to
// AFX_RIBBON_COLORS must go to the same place in all four tables.
const AFX_RIBBON_COLORS kBlue = {
    RGB(227, 239, 255), RGB(190, 214, 248), RGB(141, 178, 227),  // bar
    RGB(21, 66, 139),   RGB(141, 141, 141),                      // text
    RGB(255, 246, 215), RGB(255, 213, 140), RGB(219, 190, 120),  // hot
    RGB(252, 200, 130), RGB(247, 150, 70),  RGB(194, 139, 87),   // pressed
    RGB(221, 234, 251), RGB(170, 200, 240), RGB(21, 66, 139),    // status
    RGB(205, 224, 250), RGB(21, 66, 139),   RGB(141, 178, 227),  // pane caption
    RGB(40, 80, 160),   RGB(150, 195, 245),                      // orb
    RGB(101, 147, 207)};
// The hot and pressed rows are the same in all four palettes; the palettes differ in the other
// colours.
const AFX_RIBBON_COLORS kBlack = {
    RGB(96, 96, 96),    RGB(56, 56, 56),    RGB(30, 30, 30),
    RGB(240, 240, 240), RGB(150, 150, 150),
    RGB(255, 246, 215), RGB(255, 213, 140), RGB(219, 190, 120),
    RGB(252, 200, 130), RGB(247, 150, 70),  RGB(194, 139, 87),
    RGB(90, 90, 90),    RGB(50, 50, 50),    RGB(240, 240, 240),
    RGB(80, 80, 80),    RGB(240, 240, 240), RGB(40, 40, 40),
    RGB(20, 20, 20),    RGB(120, 120, 120),
    RGB(60, 60, 60)};
const AFX_RIBBON_COLORS kAqua = {
    RGB(230, 241, 250), RGB(188, 212, 234), RGB(140, 170, 200),
    RGB(40, 70, 110),   RGB(141, 141, 141),
    RGB(255, 246, 215), RGB(255, 213, 140), RGB(219, 190, 120),
    RGB(252, 200, 130), RGB(247, 150, 70),  RGB(194, 139, 87),
    RGB(226, 238, 248), RGB(180, 206, 230), RGB(40, 70, 110),
    RGB(205, 225, 242), RGB(40, 70, 110),   RGB(140, 170, 200),
    RGB(40, 110, 150),  RGB(150, 210, 235),
    RGB(120, 160, 190)};
const AFX_RIBBON_COLORS kSilver = {
    RGB(245, 246, 248), RGB(206, 211, 220), RGB(160, 167, 180),
    RGB(76, 83, 92),    RGB(150, 150, 150),
    RGB(255, 246, 215), RGB(255, 213, 140), RGB(219, 190, 120),
    RGB(252, 200, 130), RGB(247, 150, 70),  RGB(194, 139, 87),
    RGB(236, 238, 242), RGB(200, 205, 214), RGB(76, 83, 92),
    RGB(225, 228, 234), RGB(76, 83, 92),    RGB(160, 167, 180),
    RGB(90, 96, 110),   RGB(200, 205, 215),
    RGB(150, 155, 165)};
}  // namespace

IMPLEMENT_DYNCREATE(CMFCVisualManager, CObject)

CMFCVisualManager::CMFCVisualManager() : m_colors(kBlue) {}
CMFCVisualManager::~CMFCVisualManager() {
  // Keeps the global from dangling when the object is deleted directly. DestroyInstance has
  // cleared it already by the time it gets here.
  if (g_pVisualManager == this) g_pVisualManager = nullptr;
}

void CMFCVisualManager::SetDefaultManager(CRuntimeClass* pRTI) {
  // The class must be stored and the old object destroyed before GetInstance runs, since that
  // returns an existing object whatever its class. Manager pointers obtained earlier are dead
  // afterwards.
  g_pVisualManagerClass = pRTI;
  DestroyInstance();
  GetInstance();
  RedrawAll();
}

CMFCVisualManager* CMFCVisualManager::GetInstance() {
  if (g_pVisualManager == nullptr) {
    CObject* o = nullptr;
    // A null class, one not derived from CMFCVisualManager, and one that cannot create an object
    // all end in the plain manager, so callers need not test the result for null.
    if (g_pVisualManagerClass != nullptr && g_pVisualManagerClass->IsDerivedFrom(RUNTIME_CLASS(CMFCVisualManager)))
      o = g_pVisualManagerClass->CreateObject();
    g_pVisualManager = DYNAMIC_DOWNCAST(CMFCVisualManager, o);
    if (g_pVisualManager == nullptr) {
      delete o;
      g_pVisualManager = new CMFCVisualManager;
    }
  }
  return g_pVisualManager;
}

void CMFCVisualManager::DestroyInstance(BOOL) {
  CMFCVisualManager* p = g_pVisualManager;
  g_pVisualManager = nullptr;
  delete p;
}

static BOOL CALLBACK RedrawThreadWindow(HWND h, LPARAM) {
  ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  // TRUE keeps the enumeration going to the next window.
  return TRUE;
}

// Reaches the top-level windows of the calling thread and, through RDW_ALLCHILDREN, what is inside
// them. Windows of other threads are not repainted.
void CMFCVisualManager::RedrawAll() { ::EnumThreadWindows(::GetCurrentThreadId(), RedrawThreadWindow, 0); }

const AFX_RIBBON_COLORS& CMFCVisualManager::GetColors() const { return m_colors; }

void CMFCVisualManager::OnFillBarBackground(CDC* pDC, const CRect& rect, BOOL bStatusBar) {
  const AFX_RIBBON_COLORS& c = GetColors();
  HDC hdc = pDC->GetSafeHdc();
  GradientV(hdc, rect, bStatusBar ? c.statusTop : c.barTop, bStatusBar ? c.statusBottom : c.barBottom);
  HPEN pen = ::CreatePen(PS_SOLID, 1, c.barBorder);
  HGDIOBJ old = ::SelectObject(hdc, pen);
  // The border runs along the edge that faces the middle of the frame: the top of a status bar,
  // the bottom of a ribbon. GDI rectangles leave out their bottom row, hence bottom - 1.
  if (bStatusBar) {
    ::MoveToEx(hdc, rect.left, rect.top, nullptr);
    ::LineTo(hdc, rect.right, rect.top);
  } else {
    ::MoveToEx(hdc, rect.left, rect.bottom - 1, nullptr);
    ::LineTo(hdc, rect.right, rect.bottom - 1);
  }
  ::SelectObject(hdc, old);
  ::DeleteObject(pen);
}

// The state is 1 for hot, 2 for pressed and 3 for checked; the last two look alike. With any other
// value nothing is drawn and the bar's background shows through.
void CMFCVisualManager::OnFillButton(CDC* pDC, const CRect& rect, int state) {
  const AFX_RIBBON_COLORS& c = GetColors();
  HDC hdc = pDC->GetSafeHdc();
  if (state == 1) {
    GradientV(hdc, rect, c.hotTop, c.hotBottom);
    FrameColor(hdc, rect, c.hotBorder);
  } else if (state == 2 || state == 3) {
    GradientV(hdc, rect, c.pressedTop, c.pressedBottom);
    FrameColor(hdc, rect, c.pressedBorder);
  }
}

void CMFCVisualManager::OnDrawApplicationButton(CDC* pDC, const CRect& rect, BOOL bHot, BOOL bPressed) {
  const AFX_RIBBON_COLORS& c = GetColors();
  HDC hdc = pDC->GetSafeHdc();
  COLORREF outer = bPressed ? RGB(200, 110, 30) : bHot ? RGB(230, 150, 50) : c.orbOuter;
  COLORREF inner = bPressed ? RGB(255, 190, 110) : bHot ? RGB(255, 220, 150) : c.orbInner;
  // Concentric discs give the round button its depth.
  for (int i = 0; i < 4; ++i) {
    // Over the four discs t is 0, 85, 170 and 255, so the colour goes from outer on the largest to
    // inner on the smallest.
    int t = i * 255 / 3;
    COLORREF col = RGB((GetRValue(outer) * (255 - t) + GetRValue(inner) * t) / 255,
                       (GetGValue(outer) * (255 - t) + GetGValue(inner) * t) / 255,
                       (GetBValue(outer) * (255 - t) + GetBValue(inner) * t) / 255);
    HBRUSH b = ::CreateSolidBrush(col);
    // Only the largest disc is outlined in the border colour; the others use their own fill, so no
    // rings show between the steps.
    HPEN p = ::CreatePen(PS_SOLID, 1, i == 0 ? c.barBorder : col);
    HGDIOBJ ob = ::SelectObject(hdc, b), op = ::SelectObject(hdc, p);
    // Each disc is inset by a further tenth of the width: 0, 4, 8 and 12 pixels for a button 40
    // wide. The same inset is used vertically, so the rectangle should be about square.
    int d = i * rect.Width() / 10;
    ::Ellipse(hdc, rect.left + d, rect.top + d, rect.right - d, rect.bottom - d);
    ::SelectObject(hdc, ob);
    ::SelectObject(hdc, op);
    ::DeleteObject(b);
    ::DeleteObject(p);
  }
}

void CMFCVisualManager::OnDrawPaneCaption(CDC* pDC, const CRect& rect, BOOL bActive, LPCTSTR lpszCaption) {
  const AFX_RIBBON_COLORS& c = GetColors();
  HDC hdc = pDC->GetSafeHdc();
  // An active caption takes the hot colours; captionActive is the lower colour of an inactive one.
  GradientV(hdc, rect, bActive ? c.hotTop : c.barTop, bActive ? c.hotBottom : c.captionActive);
  FrameColor(hdc, rect, c.paneBorder);
  HGDIOBJ of = ::SelectObject(hdc, UiFont());
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, c.captionText);
  CRect t = rect;
  t.left += 6;
  // Keeps a square at the right end, as wide as the caption is high, free of text; a longer
  // caption ends in an ellipsis.
  t.right -= rect.Height();
  ::DrawTextW(hdc, lpszCaption ? lpszCaption : L"", -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(hdc, of);
}

// Draws ordinary text with no glow, and the unnamed int is ignored. A colour of -1 means the
// palette's text colour. The font is the one the caller has selected, while mode and colour are
// put back.
BOOL CMFCVisualManager::DrawTextOnGlass(CDC* pDC, CString strText, CRect rect, DWORD dwFlags, int, COLORREF clrText) {
  if (pDC == nullptr) return FALSE;
  HDC hdc = pDC->GetSafeHdc();
  int oldMode = ::SetBkMode(hdc, TRANSPARENT);
  COLORREF oldColor = ::SetTextColor(hdc, clrText == (COLORREF)-1 ? GetColors().text : clrText);
  ::DrawTextW(hdc, strText, -1, &rect, dwFlags);
  ::SetTextColor(hdc, oldColor);
  ::SetBkMode(hdc, oldMode);
  return TRUE;
}

IMPLEMENT_DYNCREATE(CMFCVisualManagerOffice2003, CMFCVisualManager)
IMPLEMENT_DYNCREATE(CMFCVisualManagerOffice2007, CMFCVisualManagerOffice2003)

CMFCVisualManagerOffice2007::Style CMFCVisualManagerOffice2007::m_Style = CMFCVisualManagerOffice2007::Office2007_LunaBlue;

CMFCVisualManagerOffice2007::CMFCVisualManagerOffice2007() = default;

// The style is static, so it holds for all objects of the class, and GetColors reads it at each
// call. Nothing is repainted here. A value out of range falls back to Office2007_LunaBlue and
// returns FALSE.
BOOL CMFCVisualManagerOffice2007::SetStyle(Style style, LPCTSTR) {
  int s = (int)style;
  if (s < Office2007_LunaBlue || s > Office2007_Silver) {
    m_Style = Office2007_LunaBlue;
    return FALSE;
  }
  m_Style = style;
  return TRUE;
}

CMFCVisualManagerOffice2007::Style CMFCVisualManagerOffice2007::GetStyle() { return m_Style; }

// Office2007_LunaBlue has no case of its own and takes the default.
const AFX_RIBBON_COLORS& CMFCVisualManagerOffice2007::GetColors() const {
  switch (m_Style) {
    case Office2007_ObsidianBlack: return kBlack;
    case Office2007_Aqua: return kAqua;
    case Office2007_Silver: return kSilver;
    default: return kBlue;
  }
}

// ---- tooltips ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMFCToolTipCtrl, CToolTipCtrl)

CMFCToolTipCtrl::CMFCToolTipCtrl(CMFCToolTipInfo* pParams) { SetParams(pParams); }

// The settings are copied, so pParams may be a local of the caller. Null restores the defaults.
void CMFCToolTipCtrl::SetParams(CMFCToolTipInfo* pParams) { m_Params = pParams ? *pParams : CMFCToolTipInfo(); }

BOOL CTooltipManager::SetTooltipParams(UINT nTypes, CRuntimeClass* pRTC, CMFCToolTipInfo* pParams) {
  m_nTypes = nTypes;
  m_pRTC = pRTC;
  // Also a copy; null resets the parameters instead of keeping the former ones.
  m_params = pParams ? *pParams : CMFCToolTipInfo();
  return TRUE;
}

// ---- CContextMenuManager -------------------------------------------------------------------

namespace {
// Climbs from the window to the nearest frame and falls back to the main window. GetParent gives
// the owner of a popup window, so the climb also leads out of a dialog. Only the permanent map
// yields the real frame object; a temporary CWnd would fail the downcast.
CFrameWnd* FrameFor(CWnd* pWnd) {
  for (HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr; h != nullptr; h = ::GetParent(h)) {
    CFrameWnd* f = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(h));
    if (f != nullptr) return f;
  }
  return DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
}
}  // namespace

// Returns the choice without sending it. The frame found here refreshes the item states and also
// serves as owner when none is given.
UINT CContextMenuManager::TrackPopupMenu(HMENU hmenuPopup, int x, int y, CWnd* pWndOwner, BOOL bRightAlign) {
  CFrameWnd* f = FrameFor(pWndOwner);
  HWND owner = pWndOwner ? pWndOwner->GetSafeHwnd() : (f ? f->GetSafeHwnd() : nullptr);
  return AfxTrackPopupMenu(hmenuPopup, x, y, owner, f, bRightAlign);
}

BOOL CContextMenuManager::ShowPopupMenu(HMENU hmenuPopup, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage,
                                        BOOL bRightAlign) {
  if (hmenuPopup == nullptr) return FALSE;
  UINT id = TrackPopupMenu(hmenuPopup, x, y, pWndOwner, bRightAlign);
  // TRUE reports that the menu was shown, even if the user dismissed it without a choice.
  if (id == 0) return TRUE;
  // With bOwnMessage the command goes to the owner; otherwise to the main window, or to the owner
  // if there is no main window.
  CWnd* target = bOwnMessage ? pWndOwner : AfxGetMainWnd();
  if (target == nullptr) target = pWndOwner;
  if (target != nullptr && ::IsWindow(target->GetSafeHwnd()))
    ::SendMessageW(target->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return TRUE;
}

BOOL CContextMenuManager::AddMenu(LPCTSTR lpszName, UINT uiMenuResId) {
  if (lpszName == nullptr) return FALSE;
  // Names stay unique: adding one again changes its resource id in place. Only the id is stored,
  // and the menu is loaded when asked for.
  for (Entry& e : m_menus)
    if (e.name == lpszName) {
      e.id = uiMenuResId;
      return TRUE;
    }
  m_menus.push_back(Entry{CString(lpszName), uiMenuResId});
  return TRUE;
}

HMENU CContextMenuManager::GetMenuByName(LPCTSTR lpszName, UINT* puiOrigResID) const {
  for (const Entry& e : m_menus) {
    if (lpszName != nullptr && e.name == lpszName) {
      // The id is reported as soon as the name matches, even if the load below then fails. For an
      // unknown name it is left untouched.
      if (puiOrigResID) *puiOrigResID = e.id;
      // Each call loads a new menu, which the caller must destroy.
      HMENU h = ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCEW(e.id), RT_MENU), MAKEINTRESOURCEW(e.id));
      return h;
    }
  }
  return nullptr;
}

BOOL CContextMenuManager::ShowPopupMenu(UINT uiMenuResId, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage,
                                        BOOL bRightAlign) {
  HMENU h = ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCEW(uiMenuResId), RT_MENU), MAKEINTRESOURCEW(uiMenuResId));
  if (h == nullptr) return FALSE;
  // In a menu resource the items usually sit in the first submenu and the outer menu is just a
  // holder. A resource without a submenu is passed on as it is.
  HMENU popup = ::GetSubMenu(h, 0);
  // Returns only after the menu has closed and the command, if any, has been handled. Then h can
  // be destroyed, and popup goes with it.
  BOOL ok = ShowPopupMenu(popup ? popup : h, x, y, pWndOwner, bOwnMessage, bRightAlign);
  ::DestroyMenu(h);
  return ok;
}

// ---- ribbon elements -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMFCRibbonBaseElement, CObject)

CMFCRibbonBaseElement::CMFCRibbonBaseElement() = default;
CMFCRibbonBaseElement::~CMFCRibbonBaseElement() = default;

// The text may carry the keys after a line feed: "Open\nO" gives the caption "Open" and the keys
// "O". Without one, keys set earlier remain.
void CMFCRibbonBaseElement::SetText(LPCTSTR lpszText) {
  CString s = lpszText ? lpszText : L"";
  int nl = s.Find(L'\n');
  if (nl >= 0) {
    m_strKeys = s.Mid(nl + 1);
    s = s.Left(nl);
  }
  m_strText = s;
}

void CMFCRibbonBaseElement::SetKeys(LPCTSTR lpszKeys, LPCTSTR) { m_strKeys = lpszKeys ? lpszKeys : L""; }

CSize CMFCRibbonBaseElement::GetRegularSize(CDC*) { return CSize(22, 22); }
void CMFCRibbonBaseElement::OnDraw(CDC*) {}

void CMFCRibbonBaseElement::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
  // With no usable frame or command id the element keeps the state it has, so separators and pure
  // menu buttons are not greyed here.
  if (pTarget == nullptr || !ValidCommand(m_nID) || !::IsWindow(pTarget->GetSafeHwnd())) return;
  BOOL enabled = TRUE;
  int check = 0;
  pTarget->QueryCommandState(m_nID, &enabled, &check);
  m_bIsDisabled = !enabled;
  m_bIsChecked = check != 0;
}

IMPLEMENT_DYNAMIC(CMFCRibbonButton, CMFCRibbonBaseElement)

CMFCRibbonButton::CMFCRibbonButton() = default;

CMFCRibbonButton::CMFCRibbonButton(UINT nID, LPCTSTR lpszText, int nSmallImageIndex, int nLargeImageIndex, BOOL)
    : m_nSmallImageIndex(nSmallImageIndex), m_nLargeImageIndex(nLargeImageIndex) {
  m_nID = nID;
  SetText(lpszText);
}

// The button destroys the icons only if bAutoDestroyIcon is set. Otherwise the caller must keep
// them alive as long as the button, which draws from these handles.
CMFCRibbonButton::CMFCRibbonButton(UINT nID, LPCTSTR lpszText, HICON hIcon, BOOL, HICON hIconSmall,
                                   BOOL bAutoDestroyIcon, BOOL)
    : m_hIcon(hIcon), m_hIconSmall(hIconSmall), m_bAutoDestroyIcon(bAutoDestroyIcon) {
  m_nID = nID;
  SetText(lpszText);
}

CMFCRibbonButton::~CMFCRibbonButton() {
  // This is the copy made by SetMenu, never the caller's menu, and the sub-items were handed over
  // by AddSubItem, so both are freed here in any case.
  if (m_hMenu != nullptr) ::DestroyMenu(m_hMenu);
  for (CMFCRibbonBaseElement* e : m_subItems) delete e;
  if (m_bAutoDestroyIcon) {
    if (m_hIcon) ::DestroyIcon(m_hIcon);
    if (m_hIconSmall) ::DestroyIcon(m_hIconSmall);
  }
}

// Keeps a deep copy, so the caller still owns hMenu and may destroy it at once; null removes the
// menu. The old copy is destroyed first, so hMenu must not be that one. With bIsDefaultCommand
// only the arrow part opens the menu.
void CMFCRibbonButton::SetMenu(HMENU hMenu, BOOL bIsDefaultCommand, BOOL bRightAlign) {
  if (m_hMenu != nullptr) ::DestroyMenu(m_hMenu);
  m_hMenu = hMenu != nullptr ? CopyMenuDeep(hMenu) : nullptr;
  m_bIsDefaultCommand = bIsDefaultCommand;
  m_bRightAlign = bRightAlign;
}

// Takes ownership of the item. An index below 0 or past the end appends it. Sub-items make up the
// drop-down only when SetMenu has given no menu.
void CMFCRibbonButton::AddSubItem(CMFCRibbonBaseElement* pSubItem, int nIndex) {
  if (pSubItem == nullptr) return;
  if (nIndex < 0 || nIndex >= (int)m_subItems.size()) m_subItems.push_back(pSubItem);
  else m_subItems.insert(m_subItems.begin() + nIndex, pSubItem);
}

void CMFCRibbonButton::SetImageIndex(int nIndex, BOOL bLargeImage) {
  if (bLargeImage) m_nLargeImageIndex = nIndex;
  else m_nSmallImageIndex = nIndex;
}

// The result is a new menu that the caller must destroy. Sub-items are listed on one level; their
// own sub-items are not followed.
HMENU CMFCRibbonButton::BuildDropDownMenu() const {
  if (m_hMenu != nullptr) return CopyMenuDeep(m_hMenu);
  HMENU h = ::CreatePopupMenu();
  for (CMFCRibbonBaseElement* e : m_subItems) {
    if (e->IsSeparator()) ::AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
    else ::AppendMenuW(h, MF_STRING, e->GetID(), e->GetText());
  }
  return h;
}

// The 13 pixels at the right that open the menu of a split button. It is also empty when the whole
// button opens the menu, so use HasMenu to tell whether there is one.
CRect CMFCRibbonButton::GetMenuRect() const {
  if (!HasMenu() || !m_bIsDefaultCommand) return CRect(0, 0, 0, 0);
  return CRect(m_rect.right - 13, m_rect.top, m_rect.right, m_rect.bottom);
}

CSize CMFCRibbonButton::GetRegularSize(CDC* pDC) {
  // The width is 8, plus text and 8, plus 18 for an icon, plus 13 for the arrow: a 40-pixel
  // caption with both gives 8 + 48 + 18 + 13 = 87. OnDraw uses the same 18 and 13, so change them
  // together.
  int w = 8;
  // Measured without the ampersands, since DrawText in OnDraw shows them as underlines and gives
  // them no width.
  CString label = StripAmpersand(m_strText);
  if (!label.IsEmpty() && pDC != nullptr) {
    SIZE ext{0, 0};
    HGDIOBJ of = ::SelectObject(pDC->GetSafeHdc(), UiFont());
    ::GetTextExtentPoint32W(pDC->GetSafeHdc(), label, label.GetLength(), &ext);
    ::SelectObject(pDC->GetSafeHdc(), of);
    w += ext.cx + 8;
  }
  if (m_hIcon != nullptr || m_hIconSmall != nullptr) w += 18;
  if (HasMenu()) w += 13;
  return CSize(std::max(w, 24), 24);
}

void CMFCRibbonButton::OnDraw(CDC* pDC) {
  CMFCVisualManager* vm = CMFCVisualManager::GetInstance();
  const AFX_RIBBON_COLORS& c = vm->GetColors();
  HDC hdc = pDC->GetSafeHdc();
  // Disabled comes before pressed, pressed before checked, and checked before hot, so a checked
  // button looks the same with the pointer over it.
  int state = m_bIsDisabled ? 0 : m_bIsPressed ? 2 : m_bIsChecked ? 3 : m_bIsHighlighted ? 1 : 0;
  vm->OnFillButton(pDC, m_rect, state);
  CRect r = m_rect;
  r.left += 4;
  CRect menu = GetMenuRect();
  // The dividing line belongs to split buttons only, as GetMenuRect is empty for the others.
  if (!menu.IsRectEmpty() && (m_bIsHighlighted || m_bIsPressed) && !m_bIsDisabled) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, c.hotBorder);
    HGDIOBJ op = ::SelectObject(hdc, pen);
    ::MoveToEx(hdc, menu.left, menu.top + 2, nullptr);
    ::LineTo(hdc, menu.left, menu.bottom - 2);
    ::SelectObject(hdc, op);
    ::DeleteObject(pen);
  }
  // The small icon is preferred, but either one is drawn at 16 by 16; the 18 pixels added below
  // include a gap of 2.
  HICON icon = m_hIconSmall ? m_hIconSmall : m_hIcon;
  if (icon != nullptr) {
    int y = r.top + (r.Height() - 16) / 2;
    if (m_bIsDisabled) ::DrawStateW(hdc, nullptr, nullptr, (LPARAM)icon, 0, r.left, y, 16, 16, DST_ICON | DSS_DISABLED);
    else ::DrawIconEx(hdc, r.left, y, icon, 16, 16, 0, nullptr, DI_NORMAL);
    r.left += 18;
  }
  CString label = m_strText;
  if (!label.IsEmpty()) {
    HGDIOBJ of = ::SelectObject(hdc, UiFont());
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, m_bIsDisabled ? c.textDisabled : c.text);
    CRect t = r;
    if (HasMenu()) t.right -= 13;
    ::DrawTextW(hdc, label, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(hdc, of);
  }
  if (HasMenu()) {
    // The drop-down arrow: a small filled triangle.
    int cx = m_rect.right - 7, cy = m_rect.top + m_rect.Height() / 2 + 1;
    POINT tri[3] = {{cx - 3, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    HBRUSH b = ::CreateSolidBrush(m_bIsDisabled ? c.textDisabled : c.text);
    HPEN p = ::CreatePen(PS_SOLID, 1, m_bIsDisabled ? c.textDisabled : c.text);
    HGDIOBJ ob = ::SelectObject(hdc, b), op = ::SelectObject(hdc, p);
    ::Polygon(hdc, tri, 3);
    ::SelectObject(hdc, ob);
    ::SelectObject(hdc, op);
    ::DeleteObject(b);
    ::DeleteObject(p);
  }
}

IMPLEMENT_DYNAMIC(CMFCRibbonMainPanelButton, CMFCRibbonButton)
IMPLEMENT_DYNAMIC(CMFCRibbonSeparator, CMFCRibbonBaseElement)

void CMFCRibbonSeparator::OnDraw(CDC* pDC) {
  const AFX_RIBBON_COLORS& c = CMFCVisualManager::GetInstance()->GetColors();
  HDC hdc = pDC->GetSafeHdc();
  HPEN pen = ::CreatePen(PS_SOLID, 1, c.barBorder);
  HGDIOBJ op = ::SelectObject(hdc, pen);
  int x = m_rect.left + m_rect.Width() / 2;
  ::MoveToEx(hdc, x, m_rect.top + 3, nullptr);
  ::LineTo(hdc, x, m_rect.bottom - 3);
  ::SelectObject(hdc, op);
  ::DeleteObject(pen);
}

IMPLEMENT_DYNAMIC(CMFCRibbonApplicationButton, CMFCRibbonButton)

CMFCRibbonApplicationButton::CMFCRibbonApplicationButton() = default;

CMFCRibbonApplicationButton::~CMFCRibbonApplicationButton() {
  // The button owns the bitmap it was given through SetImage.
  if (m_hBitmap != nullptr) ::DeleteObject(m_hBitmap);
}

void CMFCRibbonApplicationButton::SetImage(UINT uiBmpResID) {
  LPCWSTR name = MAKEINTRESOURCEW(uiBmpResID);
  // If the load fails, null is passed on and the current image is removed.
  SetImage((HBITMAP)::LoadImageW(AfxFindResourceHandle(name, RT_BITMAP), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

void CMFCRibbonApplicationButton::SetImage(HBITMAP hBmp) {
  // Takes ownership of hBmp. Setting the same handle again must not delete it, as it is stored
  // again just below.
  if (m_hBitmap != nullptr && m_hBitmap != hBmp) ::DeleteObject(m_hBitmap);
  m_hBitmap = hBmp;
}

// ---- panels and categories ----

IMPLEMENT_DYNAMIC(CMFCRibbonPanel, CObject)

CMFCRibbonPanel::CMFCRibbonPanel(LPCTSTR lpszName, HICON) : m_strName(lpszName ? lpszName : L"") {}

CMFCRibbonPanel::~CMFCRibbonPanel() {
  for (CMFCRibbonBaseElement* e : m_elements) delete e;
}

// The panel owns the element from here on and deletes it, so it must come from new and belong to
// no other panel or bar.
void CMFCRibbonPanel::Add(CMFCRibbonBaseElement* pElem) {
  if (pElem != nullptr) m_elements.push_back(pElem);
}

void CMFCRibbonPanel::AddSeparator() { m_elements.push_back(new CMFCRibbonSeparator(TRUE)); }

CMFCRibbonBaseElement* CMFCRibbonPanel::GetElement(int nIndex) const {
  return (nIndex >= 0 && nIndex < (int)m_elements.size()) ? m_elements[(size_t)nIndex] : nullptr;
}

// The first match in the order added wins. Sub-items of the panel's buttons are not searched.
CMFCRibbonBaseElement* CMFCRibbonPanel::FindByID(UINT uiCmdID) const {
  for (CMFCRibbonBaseElement* e : m_elements)
    if (e->GetID() == uiCmdID) return e;
  return nullptr;
}

IMPLEMENT_DYNCREATE(CMFCRibbonMainPanel, CMFCRibbonPanel)
IMPLEMENT_DYNAMIC(CMFCRibbonCategory, CObject)

CMFCRibbonCategory::CMFCRibbonCategory(CMFCRibbonBar* pParentRibbonBar, LPCTSTR lpszName, UINT uiSmallImagesResID,
                                       UINT uiLargeImagesResID, CSize sizeSmallImage, CSize sizeLargeImage)
    : m_pParentRibbonBar(pParentRibbonBar), m_strName(lpszName ? lpszName : L"") {
  // The sizes are set before the strips are loaded, because Attach may raise a 16 by 15 size to
  // the bitmap's height; setting the size afterwards would undo that.
  m_SmallImages.SetImageSize(sizeSmallImage);
  m_LargeImages.SetImageSize(sizeLargeImage);
  if (uiSmallImagesResID) m_SmallImages.Load(uiSmallImagesResID);
  if (uiLargeImagesResID) m_LargeImages.Load(uiLargeImagesResID);
}

CMFCRibbonCategory::~CMFCRibbonCategory() {
  for (CMFCRibbonPanel* p : m_panels) delete p;
}

CMFCRibbonPanel* CMFCRibbonCategory::AddPanel(LPCTSTR lpszPanelName, HICON hIcon, CRuntimeClass* pRTI) {
  CMFCRibbonPanel* p = nullptr;
  // A panel made from a runtime class gets neither the name nor the icon. If the class is null or
  // gives no panel, a plain one is made with both.
  if (pRTI != nullptr) p = DYNAMIC_DOWNCAST(CMFCRibbonPanel, pRTI->CreateObject());
  if (p == nullptr) p = new CMFCRibbonPanel(lpszPanelName, hIcon);
  m_panels.push_back(p);
  return p;
}

CMFCRibbonPanel* CMFCRibbonCategory::GetPanel(int nIndex) const {
  return (nIndex >= 0 && nIndex < (int)m_panels.size()) ? m_panels[(size_t)nIndex] : nullptr;
}

CMFCRibbonBaseElement* CMFCRibbonCategory::FindByID(UINT uiCmdID) const {
  for (CMFCRibbonPanel* p : m_panels)
    if (CMFCRibbonBaseElement* e = p->FindByID(uiCmdID)) return e;
  return nullptr;
}

// ---- CMFCRibbonBar -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMFCRibbonBar, CPane)

CMFCRibbonBar::CMFCRibbonBar(BOOL) {}

CMFCRibbonBar::~CMFCRibbonBar() {
  // The bar deletes its tab elements and categories but not the application button, whose owner
  // must keep it alive while the bar uses it. m_pMainPanel belongs to the main category and is
  // only cleared.
  RemoveAllFromTabs();
  for (CMFCRibbonCategory* c : m_categories) delete c;
  m_categories.clear();
  delete m_pMainCategory;
  m_pMainCategory = nullptr;
  m_pMainPanel = nullptr;
}

BOOL CMFCRibbonBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (pParentWnd == nullptr) return FALSE;
  // The low 16 bits of dwStyle are control bar flags and are kept here. Only the rest are window
  // styles, so the low half is masked off before CreateEx.
  m_dwBarStyle = dwStyle & 0xFFFF;
  SetCurrentAlignment(CBRS_ALIGN_TOP);
  LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  DWORD style = (dwStyle & ~0xFFFFu) | WS_CHILD | WS_CLIPSIBLINGS;
  if (!CWnd::CreateEx(0, cls, L"Ribbon", style, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  // TTS_ALWAYSTIP shows tips even when the frame is inactive, and TTS_NOPREFIX leaves ampersands
  // in them alone. The tools are added by UpdateToolTips.
  m_hWndToolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                    AfxGetInstanceHandle(), nullptr);
  AttachToFrame(pParentWnd);
  // Must come after the tooltip window is made, because the layout ends in UpdateToolTips, which
  // does nothing without it.
  RecalcElements();
  RelayoutFrame();
  return TRUE;
}

BOOL CMFCRibbonBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID) { return Create(pParentWnd, dwStyle, nID); }

void CMFCRibbonBar::SetApplicationButton(CMFCRibbonApplicationButton* pButton, CSize sizeButton) {
  // The pointer is kept but not owned, so a former button is not deleted. The button's height also
  // decides the height of the bar, see GetRibbonHeight.
  m_pAppButton = pButton;
  m_sizeAppButton = pButton ? sizeButton : CSize(0, 0);
  if (pButton) pButton->SetParentRibbonBar(this);
  ForceRecalcLayout();
}

CMFCRibbonMainPanel* CMFCRibbonBar::AddMainCategory(LPCTSTR lpszName, UINT uiSmallImagesResID, UINT uiLargeImagesResID,
                                                    CSize sizeSmallImage, CSize sizeLargeImage) {
  // A second call discards the former main category with its panels and elements, so pointers into
  // it are dead afterwards.
  delete m_pMainCategory;
  m_pMainCategory = new CMFCRibbonCategory(this, lpszName, uiSmallImagesResID, uiLargeImagesResID, sizeSmallImage,
                                           sizeLargeImage);
  // The category owns its panels; the main panel is its first.
  m_pMainPanel = DYNAMIC_DOWNCAST(CMFCRibbonMainPanel,
                                  m_pMainCategory->AddPanel(lpszName, nullptr, RUNTIME_CLASS(CMFCRibbonMainPanel)));
  return m_pMainPanel;
}

CMFCRibbonCategory* CMFCRibbonBar::AddCategory(LPCTSTR lpszName, UINT uiSmallImagesResID, UINT uiLargeImagesResID,
                                               CSize sizeSmallImage, CSize sizeLargeImage, int nInsertAt, CRuntimeClass*) {
  CMFCRibbonCategory* c =
      new CMFCRibbonCategory(this, lpszName, uiSmallImagesResID, uiLargeImagesResID, sizeSmallImage, sizeLargeImage);
  // An index below 0 or past the end appends. The bar owns the category and deletes it.
  if (nInsertAt < 0 || nInsertAt >= (int)m_categories.size()) m_categories.push_back(c);
  else m_categories.insert(m_categories.begin() + nInsertAt, c);
  return c;
}

CMFCRibbonCategory* CMFCRibbonBar::GetCategory(int nIndex) const {
  return (nIndex >= 0 && nIndex < (int)m_categories.size()) ? m_categories[(size_t)nIndex] : nullptr;
}

// The bar takes ownership, and RemoveAllFromTabs deletes the element.
void CMFCRibbonBar::AddToTabs(CMFCRibbonBaseElement* pElement) {
  if (pElement == nullptr) return;
  pElement->SetParentRibbonBar(this);
  m_tabElements.push_back(pElement);
  ForceRecalcLayout();
}

void CMFCRibbonBar::RemoveAllFromTabs() {
  // Cleared before the deletes, since it may point to one of the elements and the next mouse move
  // would write through it.
  m_pHot = nullptr;
  for (CMFCRibbonBaseElement* e : m_tabElements) delete e;
  m_tabElements.clear();
  ForceRecalcLayout();
}

CMFCRibbonBaseElement* CMFCRibbonBar::GetTabElement(int nIndex) const {
  return (nIndex >= 0 && nIndex < (int)m_tabElements.size()) ? m_tabElements[(size_t)nIndex] : nullptr;
}

// Looks in the tab elements, the application button, the main category and then the other
// categories, and the first hit wins. bVisibleOnly holds for the tab elements alone.
CMFCRibbonBaseElement* CMFCRibbonBar::FindByID(UINT uiCmdID, BOOL bVisibleOnly) const {
  for (CMFCRibbonBaseElement* e : m_tabElements)
    if (e->GetID() == uiCmdID && (!bVisibleOnly || e->IsVisible())) return e;
  if (m_pAppButton != nullptr && m_pAppButton->GetID() == uiCmdID) return m_pAppButton;
  if (m_pMainCategory != nullptr)
    if (CMFCRibbonBaseElement* e = m_pMainCategory->FindByID(uiCmdID)) return e;
  for (CMFCRibbonCategory* c : m_categories)
    if (CMFCRibbonBaseElement* e = c->FindByID(uiCmdID)) return e;
  return nullptr;
}

void CMFCRibbonBar::EnableToolTips(BOOL bEnable, BOOL) {
  // Remembered because HideToolTip reads it to decide whether the tips may come back.
  m_bToolTips = bEnable;
  if (m_hWndToolTip) ::SendMessageW(m_hWndToolTip, TTM_ACTIVATE, bEnable, 0);
}

// At least 30 pixels, or the application button with 3 above and 3 below: a 42-pixel button makes
// a bar of 48.
int CMFCRibbonBar::GetRibbonHeight() const { return std::max<int>(30, m_sizeAppButton.cy + 6); }

CSize CMFCRibbonBar::CalcFixedLayout(BOOL, BOOL) { return CSize(0, GetRibbonHeight()); }

void CMFCRibbonBar::ForceRecalcLayout() {
  // Elements may be added before the window exists; Create then does the first layout itself.
  if (m_hWnd == nullptr) return;
  RecalcElements();
  RelayoutFrame();
  Invalidate(FALSE);
}

void CMFCRibbonBar::RecalcElements() {
  if (m_hWnd == nullptr) return;
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  int h = GetRibbonHeight();
  CClientDC dc(this);
  int x = 4;
  if (m_pAppButton != nullptr) {
    int top = (h - m_sizeAppButton.cy) / 2;
    m_pAppButton->SetRect(CRect(4, top, 4 + m_sizeAppButton.cx, top + m_sizeAppButton.cy));
    x += m_sizeAppButton.cx + 8;
  }
  // Left to right after the application button; icon-only buttons (help) at the far right.
  int right = rc.right - 4;
  // The first pass goes backwards and packs visible buttons with neither text nor menu against the
  // right edge. Starting with the last one keeps them on screen in the order they were added.
  for (auto it = m_tabElements.rbegin(); it != m_tabElements.rend(); ++it) {
    CMFCRibbonBaseElement* e = *it;
    CMFCRibbonButton* b = DYNAMIC_DOWNCAST(CMFCRibbonButton, e);
    if (!e->IsVisible() || b == nullptr || !b->GetText().IsEmpty() || b->HasMenu()) continue;
    CSize sz = e->GetRegularSize(&dc);
    int top = (h - sz.cy) / 2;
    e->SetRect(CRect(right - sz.cx, top, right, top + sz.cy));
    right -= sz.cx + 2;
  }
  for (CMFCRibbonBaseElement* e : m_tabElements) {
    CMFCRibbonButton* b = DYNAMIC_DOWNCAST(CMFCRibbonButton, e);
    if (!e->IsVisible()) {
      // UpdateToolTips looks at the rectangle and not at visibility, so a hidden element needs an
      // empty one to lose its tip.
      e->SetRect(CRect(0, 0, 0, 0));
      continue;
    }
    // Already placed by the first pass. The test must match the one there, or a button would be
    // placed twice or not at all.
    if (b != nullptr && b->GetText().IsEmpty() && !b->HasMenu()) continue;
    CSize sz = e->GetRegularSize(&dc);
    int top = (h - sz.cy) / 2;
    e->SetRect(CRect(x, top, x + sz.cx, top + sz.cy));
    x += sz.cx + 2;
  }
  // The tooltip control keeps its own copies of the rectangles, so the tools are rebuilt after
  // each layout.
  UpdateToolTips();
}

void CMFCRibbonBar::UpdateToolTips() {
  if (m_hWndToolTip == nullptr) return;
  int n = (int)::SendMessageW(m_hWndToolTip, TTM_GETTOOLCOUNT, 0, 0);
  // Counts down because deleting a tool moves the ones after it to lower indices.
  for (int i = n - 1; i >= 0; --i) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    if (::SendMessageW(m_hWndToolTip, TTM_ENUMTOOLSW, (WPARAM)i, (LPARAM)&ti))
      ::SendMessageW(m_hWndToolTip, TTM_DELTOOLW, 0, (LPARAM)&ti);
  }
  std::vector<CMFCRibbonBaseElement*> all;
  if (m_pAppButton != nullptr) all.push_back(m_pAppButton);
  all.insert(all.end(), m_tabElements.begin(), m_tabElements.end());
  UINT_PTR id = 1;
  for (CMFCRibbonBaseElement* e : all) {
    CString tip = e->GetToolTipText();
    // The tip falls back to the caption and then to the description; an element with none of the
    // three gets no tool.
    if (tip.IsEmpty()) tip = StripAmpersand(e->GetText());
    if (tip.IsEmpty()) tip = e->GetDescription();
    if (tip.IsEmpty() || e->GetRect().IsRectEmpty()) continue;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = 0;  // the bar relays its mouse messages itself (WindowProc)
    ti.hwnd = m_hWnd;
    // The control tells tools apart by window and id, so the ids need to be unique only within the
    // bar and can start from 1 at each rebuild.
    ti.uId = id++;
    ti.rect = e->GetRect();
    // The control copies the text during the call, so tip may go away at the end of this turn of
    // the loop.
    ti.lpszText = const_cast<LPWSTR>((LPCWSTR)tip);
    ::SendMessageW(m_hWndToolTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
  }
}

// Separators are passed over, but disabled elements are found, so a caller that acts on the result
// must test IsDisabled.
CMFCRibbonBaseElement* CMFCRibbonBar::HitTest(CPoint pt) const {
  if (m_pAppButton != nullptr && m_pAppButton->GetRect().PtInRect(pt)) return m_pAppButton;
  for (CMFCRibbonBaseElement* e : m_tabElements)
    if (e->IsVisible() && !e->IsSeparator() && e->GetRect().PtInRect(pt)) return e;
  return nullptr;
}

// May return null when there is neither a dock site nor a parent frame; SendCommand then uses the
// parent's handle.
CFrameWnd* CMFCRibbonBar::GetTargetFrame() const {
  if (m_pDockSite != nullptr) return m_pDockSite;
  return DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(m_hWnd ? ::GetParent(m_hWnd) : nullptr));
}

void CMFCRibbonBar::SendCommand(UINT nID) {
  if (!ValidCommand(nID)) return;
  CFrameWnd* f = GetTargetFrame();
  HWND target = f ? f->GetSafeHwnd() : ::GetParent(m_hWnd);
  // Sent, not posted, so the handler has finished when this returns and may have changed or closed
  // the bar; callers make it their last step. MAKEWPARAM keeps 16 bits, so command ids must fit in
  // them.
  if (target != nullptr) ::SendMessageW(target, WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

void CMFCRibbonBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  bool changed = false;
  for (CMFCRibbonBaseElement* e : m_tabElements) {
    // The states before and after are compared so that the bar is repainted only when one has
    // changed, not at each update.
    BOOL d = e->m_bIsDisabled, c = e->m_bIsChecked;
    e->OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    changed |= d != e->m_bIsDisabled || c != e->m_bIsChecked;
  }
  if (changed && m_hWnd) Invalidate(FALSE);
}

void CMFCRibbonBar::ExecuteElement(CMFCRibbonBaseElement* pElem) {
  // Tested again here, because the command may have been disabled between press and release.
  if (pElem == nullptr || pElem->IsDisabled()) return;
  SendCommand(pElem->GetID());
}

void CMFCRibbonBar::ShowElementMenu(CMFCRibbonBaseElement* pElem) {
  // The menu loop goes on dispatching messages to the bar. m_bInMenu stops a second menu from
  // opening meanwhile, and keeps WM_MOUSELEAVE and WM_CAPTURECHANGED from clearing the pressed or
  // hot look.
  if (pElem == nullptr || pElem->IsDisabled() || m_bInMenu) return;
  HMENU hMenu = nullptr;
  BOOL bRight = FALSE;
  // A menu does not own the bitmaps of its items, so they are collected here and deleted once the
  // menu is gone.
  std::vector<HBITMAP> itemBitmaps;
  if (pElem == m_pAppButton) {
    hMenu = ::CreatePopupMenu();
    if (m_pMainPanel != nullptr) {
      CMFCToolBarImages* images = m_pMainCategory ? &m_pMainCategory->GetSmallImages() : nullptr;
      for (int i = 0; i < m_pMainPanel->GetCount(); ++i) {
        CMFCRibbonBaseElement* e = m_pMainPanel->GetElement(i);
        if (e->IsSeparator()) {
          ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
          continue;
        }
        ::AppendMenuW(hMenu, MF_STRING, e->GetID(), e->GetText());
        CMFCRibbonButton* b = DYNAMIC_DOWNCAST(CMFCRibbonButton, e);
        int img = b ? b->GetImageIndex(FALSE) : -1;
        // An item with no image, or with an index outside the strip, stays text only.
        if (images != nullptr && img >= 0 && img < images->GetCount()) {
          // The item's small image, drawn over the menu colour.
          CSize sz = images->GetImageSize();
          HDC screen = ::GetDC(nullptr);
          HDC mem = ::CreateCompatibleDC(screen);
          HBITMAP bmp = ::CreateCompatibleBitmap(screen, sz.cx, sz.cy);
          HGDIOBJ old = ::SelectObject(mem, bmp);
          RECT r = {0, 0, sz.cx, sz.cy};
          ::FillRect(mem, &r, ::GetSysColorBrush(COLOR_MENU));
          images->DrawEx(mem, 0, 0, img);
          ::SelectObject(mem, old);
          ::DeleteDC(mem);
          ::ReleaseDC(nullptr, screen);
          MENUITEMINFOW mii{};
          mii.cbSize = sizeof(mii);
          mii.fMask = MIIM_BITMAP;
          // By now the bitmap has been selected out of mem; one still held by a DC could not be
          // drawn by the menu.
          mii.hbmpItem = bmp;
          ::SetMenuItemInfoW(hMenu, (UINT)(::GetMenuItemCount(hMenu) - 1), TRUE, &mii);
          itemBitmaps.push_back(bmp);
        }
      }
    }
  } else {
    CMFCRibbonButton* b = DYNAMIC_DOWNCAST(CMFCRibbonButton, pElem);
    if (b == nullptr || !b->HasMenu()) return;
    hMenu = b->BuildDropDownMenu();
    bRight = b->IsRightAlign();
  }
  if (hMenu == nullptr) return;
  // Painted at once by RDW_UPDATENOW, so the button already looks pressed when the menu opens.
  pElem->m_bIsPressed = TRUE;
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Turned into screen coordinates below, as the menu call needs them. The menu hangs from the
  // bottom edge, at the right corner if it is right-aligned.
  CRect r = pElem->GetRect();
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  CFrameWnd* f = GetTargetFrame();
  m_bInMenu = TRUE;
  // No tip over an open menu (the tip is topmost and would cover its first items), and none left
  // behind when the menu closes, by a choice or by Esc.
  HideToolTip(false);
  UINT id = AfxTrackPopupMenu(hMenu, bRight ? r.right : r.left, r.bottom, f ? f->GetSafeHwnd() : ::GetParent(m_hWnd),
                              f, bRight);
  m_bInMenu = FALSE;
  if (::IsWindow(m_hWnd)) HideToolTip(true);
  ::DestroyMenu(hMenu);
  for (HBITMAP bmp : itemBitmaps) ::DeleteObject(bmp);
  // A message handled during the menu loop may have destroyed the window, so the look is reset
  // only if it is still there.
  if (::IsWindow(m_hWnd)) {
    pElem->m_bIsPressed = FALSE;
    pElem->m_bIsHighlighted = FALSE;
    // The pointer may be anywhere after the menu closes; the next WM_MOUSEMOVE finds the hot
    // element anew.
    m_pHot = nullptr;
    Invalidate(FALSE);
  }
  // Comes last, after the menu and bitmaps are freed and the look is reset, because the command
  // may run for long or close the frame.
  if (id != 0) SendCommand(id);
}

void CMFCRibbonBar::Paint(CDC* pDC) {
  PaintBuffered(m_hWnd, pDC, [this](CDC* dc, const CRect& rc) {
    HDC mem = dc->GetSafeHdc();
    CMFCVisualManager* vm = CMFCVisualManager::GetInstance();
    vm->OnFillBarBackground(dc, rc, FALSE);
    if (m_pAppButton != nullptr) {
      CRect r = m_pAppButton->GetRect();
      vm->OnDrawApplicationButton(dc, r, m_pAppButton->m_bIsHighlighted, m_pAppButton->m_bIsPressed);
      HBITMAP img = m_pAppButton->GetImage();
      BITMAP bm{};
      if (img != nullptr && ::GetObjectW(img, sizeof(bm), &bm)) {
        HDC src = ::CreateCompatibleDC(mem);
        HGDIOBJ os = ::SelectObject(src, img);
        // The image is cut, not scaled, to leave 4 pixels on each side: source and target sizes
        // are the same, so a larger image shows its top left part.
        int w = std::min<int>(bm.bmWidth, r.Width() - 8), h = std::min<int>(bm.bmHeight, r.Height() - 8);
        // The top left pixel supplies the transparent colour, so that corner of the image must be
        // background.
        COLORREF key = ::GetPixel(src, 0, 0);
        ::TransparentBlt(mem, r.left + (r.Width() - w) / 2, r.top + (r.Height() - h) / 2, w, h, src, 0, 0, w, h, key);
        ::SelectObject(src, os);
        ::DeleteDC(src);
      }
    }
    for (CMFCRibbonBaseElement* e : m_tabElements)
      if (e->IsVisible() && !e->GetRect().IsRectEmpty()) e->OnDraw(dc);
  });
}

void CMFCRibbonBar::HideToolTip(bool thenActive) {
  if (m_hWndToolTip == nullptr) return;
  // The pointer told off every tool first: a tip still on its way (its delay running) is dropped,
  // which neither a pop nor deactivating does.
  MSG away{m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(-30000, -30000), (DWORD)::GetMessageTime(), {-30000, -30000}};
  ::SendMessageW(m_hWndToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&away));
  ::SendMessageW(m_hWndToolTip, TTM_POP, 0, 0);
  ::SendMessageW(m_hWndToolTip, TTM_ACTIVATE, thenActive && m_bToolTips, 0);
}

// Handles painting, the hot element and clicks. Cases that return have dealt with the message in
// full; those that break pass it on to CPane::WindowProc as well.
LRESULT CMFCRibbonBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tips see the pointer through this relay rather than the common controls' subclass of the
  // bar: under Wine that subclass reads a window property from the server for every message the
  // bar receives, the layouts and paints of start-up included.
  if (m_hWndToolTip != nullptr && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                                   message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ||
                                   message == WM_MBUTTONDOWN || message == WM_MBUTTONUP)) {
    MSG msg{m_hWnd, message, wParam, lParam, (DWORD)::GetMessageTime(), {}};
    const DWORD pos = ::GetMessagePos();
    // The position is in screen coordinates and signed: on a monitor left of or above the primary
    // one it is negative, which the casts to short preserve.
    msg.pt = {(short)LOWORD(pos), (short)HIWORD(pos)};
    ::SendMessageW(m_hWndToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  switch (message) {
    case WM_PAINT: {
      // Done before BeginPaint, so that what a changed state invalidates is covered by this paint
      // and no second WM_PAINT follows.
      OnUpdateCmdUI(GetTargetFrame(), TRUE);
      PAINTSTRUCT ps;
      HDC hdc = ::BeginPaint(m_hWnd, &ps);
      Paint(CDC::FromHandle(hdc));
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      // The sender supplies the DC, so there is no BeginPaint, and the element states are drawn as
      // they stand.
      Paint(CDC::FromHandle((HDC)wParam));
      return 0;
    case WM_ERASEBKGND:
      // Tells the system the background is done, since Paint covers the whole client area.
      return TRUE;
    case WM_SIZE:
      // The icon-only buttons are placed from the right edge, so they move with each change of
      // width.
      RecalcElements();
      Invalidate(FALSE);
      break;
    case WM_MOUSEMOVE: {
      // The coordinates are signed: while the mouse is captured the pointer can be left of or
      // above the bar, and 0xFFFB then means -5.
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      CMFCRibbonBaseElement* hot = HitTest(pt);
      if (hot != m_pHot) {
        if (m_pHot) m_pHot->m_bIsHighlighted = FALSE;
        m_pHot = hot;
        if (hot) hot->m_bIsHighlighted = TRUE;
        Invalidate(FALSE);
      }
      // A request yields a single WM_MOUSELEAVE, so it is made again after each leave; the flag
      // saves repeating it at each move.
      if (!m_bTracking) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
        m_bTracking = ::TrackMouseEvent(&tme);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      m_bTracking = FALSE;
      if (!m_bInMenu) HideToolTip(true);  // the tip goes with the pointer off its button
      if (m_pHot != nullptr && !m_bInMenu) {
        m_pHot->m_bIsHighlighted = FALSE;
        m_pHot = nullptr;
        Invalidate(FALSE);
      }
      return 0;
    // With CS_DBLCLKS the second press of a quick pair comes as WM_LBUTTONDBLCLK. It is treated as
    // a press so that fast clicking loses none.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      CMFCRibbonBaseElement* e = HitTest(pt);
      if (e == nullptr || e->IsDisabled()) return 0;
      CMFCRibbonButton* b = DYNAMIC_DOWNCAST(CMFCRibbonButton, e);
      bool onArrow = b != nullptr && b->GetMenuRect().PtInRect(pt);
      // The application button and plain menu buttons open their menu on the press, wherever they
      // are hit. A split button does so only on its arrow and otherwise acts as a command button.
      if (e == m_pAppButton || (b != nullptr && b->HasMenu() && (!b->IsDefaultCommand() || onArrow))) {
        ShowElementMenu(e);
        return 0;
      }
      // The capture below brings the release here even when the pointer has left the bar, so the
      // press can be ended.
      e->m_bIsPressed = TRUE;
      ::SetCapture(m_hWnd);
      Invalidate(FALSE);
      return 0;
    }
    case WM_LBUTTONUP: {
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      CMFCRibbonBaseElement* pressed = nullptr;
      // The pressed element must be found before ReleaseCapture, which sends WM_CAPTURECHANGED,
      // whose handler clears m_bIsPressed.
      for (CMFCRibbonBaseElement* e : m_tabElements)
        if (e->m_bIsPressed) pressed = e;
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      if (pressed == nullptr) return 0;
      pressed->m_bIsPressed = FALSE;
      Invalidate(FALSE);
      // The command runs only if the button is released over the element that was pressed; moving
      // off it cancels the click.
      if (HitTest(pt) == pressed) ExecuteElement(pressed);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the press. An element whose menu is open
      // keeps its pressed look.
      for (CMFCRibbonBaseElement* e : m_tabElements)
        if (!m_bInMenu) e->m_bIsPressed = FALSE;
      Invalidate(FALSE);
      break;
    case WM_SHOWWINDOW:
    case WM_CANCELMODE:
      if (message == WM_CANCELMODE || !wParam) HideToolTip(true);  // the buttons are gone or left
      break;
    case WM_DESTROY:
      if (m_hWndToolTip != nullptr) ::DestroyWindow(m_hWndToolTip);
      // With the handle cleared, a later HideToolTip or UpdateToolTips does nothing.
      m_hWndToolTip = nullptr;
      break;
  }
  return CPane::WindowProc(message, wParam, lParam);
}

// ---- status bar ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMFCRibbonStatusBarPane, CMFCRibbonButton)

CMFCRibbonStatusBarPane::CMFCRibbonStatusBarPane() = default;

CMFCRibbonStatusBarPane::CMFCRibbonStatusBarPane(UINT nCmdID, LPCTSTR lpszText, BOOL bIsStatic, HICON hIcon,
                                                 LPCTSTR lpszAlmostLargeText)
    : CMFCRibbonButton(nCmdID, lpszText, hIcon), m_bIsStatic(bIsStatic),
      m_strAlmostLargeText(lpszAlmostLargeText ? lpszAlmostLargeText : L"") {}

CSize CMFCRibbonStatusBarPane::GetRegularSize(CDC* pDC) {
  // A pane with m_strAlmostLargeText is as wide as that text whatever it shows, so its neighbours
  // stay in place when m_strText changes. OnDraw ends a text that does not fit in an ellipsis.
  CString text = m_strAlmostLargeText.IsEmpty() ? m_strText : m_strAlmostLargeText;
  SIZE ext{0, 0};
  if (pDC != nullptr) {
    HGDIOBJ of = ::SelectObject(pDC->GetSafeHdc(), UiFont());
    ::GetTextExtentPoint32W(pDC->GetSafeHdc(), text, text.GetLength(), &ext);
    ::SelectObject(pDC->GetSafeHdc(), of);
  }
  // The margins take 16 pixels and an icon 18: a 50-pixel text with an icon gives 50 + 16 + 18 =
  // 84.
  return CSize(ext.cx + 16 + (m_hIcon ? 18 : 0), 20);
}

void CMFCRibbonStatusBarPane::OnDraw(CDC* pDC) {
  CMFCVisualManager* vm = CMFCVisualManager::GetInstance();
  const AFX_RIBBON_COLORS& c = vm->GetColors();
  HDC hdc = pDC->GetSafeHdc();
  // Static and disabled panes get no button face, so they do not react to the pointer.
  if (!m_bIsStatic && !m_bIsDisabled) vm->OnFillButton(pDC, m_rect, m_bIsPressed ? 2 : m_bIsHighlighted ? 1 : 0);
  CRect r = m_rect;
  r.left += 8;
  if (m_hIcon != nullptr) {
    ::DrawIconEx(hdc, r.left, r.top + (r.Height() - 16) / 2, m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
    r.left += 18;
  }
  // DT_NOPREFIX below prints ampersands as they are, which agrees with GetRegularSize measuring
  // the raw text.
  HGDIOBJ of = ::SelectObject(hdc, UiFont());
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, m_bIsDisabled ? c.textDisabled : c.statusText);
  ::DrawTextW(hdc, m_strText, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(hdc, of);
}

IMPLEMENT_DYNAMIC(CMFCRibbonStatusBar, CPane)

CMFCRibbonStatusBar::CMFCRibbonStatusBar() = default;

CMFCRibbonStatusBar::~CMFCRibbonStatusBar() { RemoveAll(); }

BOOL CMFCRibbonStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (pParentWnd == nullptr) return FALSE;
  // Split as in CMFCRibbonBar::Create: bar flags in the low 16 bits, window styles in the rest.
  m_dwBarStyle = dwStyle & 0xFFFF;
  SetCurrentAlignment(CBRS_ALIGN_BOTTOM);
  LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  DWORD style = (dwStyle & ~0xFFFFu) | WS_CHILD | WS_CLIPSIBLINGS;
  if (!CWnd::CreateEx(0, cls, L"StatusBar", style, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  AttachToFrame(pParentWnd);
  RelayoutFrame();
  return TRUE;
}

BOOL CMFCRibbonStatusBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID) {
  return Create(pParentWnd, dwStyle, nID);
}

void CMFCRibbonStatusBar::AddElement(CMFCRibbonBaseElement* pElement, LPCTSTR lpszLabel, BOOL bIsVisible) {
  if (pElement == nullptr) return;
  pElement->SetVisible(bIsVisible);
  // The bar takes ownership. m_labels matches m_elements index for index, as m_exLabels does
  // m_exElements, and GetLabel depends on it, so both lists of a pair must grow together.
  m_elements.push_back(pElement);
  m_labels.push_back(CString(lpszLabel ? lpszLabel : L""));
  RecalcLayout();
}

void CMFCRibbonStatusBar::AddExtendedElement(CMFCRibbonBaseElement* pElement, LPCTSTR lpszLabel, BOOL bIsVisible) {
  if (pElement == nullptr) return;
  pElement->SetVisible(bIsVisible);
  m_exElements.push_back(pElement);
  m_exLabels.push_back(CString(lpszLabel ? lpszLabel : L""));
  RecalcLayout();
}

void CMFCRibbonStatusBar::AddSeparator() {
  m_elements.push_back(new CMFCRibbonSeparator);
  // An empty label keeps the two lists in step.
  m_labels.push_back(CString());
  RecalcLayout();
}

void CMFCRibbonStatusBar::RemoveAll() {
  // Cleared before the deletes, as both may point to an element in either list. The bar is not
  // repainted here.
  m_pHot = m_pPressed = nullptr;
  for (CMFCRibbonBaseElement* e : m_elements) delete e;
  for (CMFCRibbonBaseElement* e : m_exElements) delete e;
  m_elements.clear();
  m_exElements.clear();
  m_labels.clear();
  m_exLabels.clear();
}

CMFCRibbonBaseElement* CMFCRibbonStatusBar::GetElement(int nIndex) const {
  return (nIndex >= 0 && nIndex < (int)m_elements.size()) ? m_elements[(size_t)nIndex] : nullptr;
}

CMFCRibbonBaseElement* CMFCRibbonStatusBar::GetExElement(int nIndex) const {
  return (nIndex >= 0 && nIndex < (int)m_exElements.size()) ? m_exElements[(size_t)nIndex] : nullptr;
}

CMFCRibbonBaseElement* CMFCRibbonStatusBar::FindByID(UINT uiCmdID) const {
  for (CMFCRibbonBaseElement* e : m_elements)
    if (e->GetID() == uiCmdID) return e;
  for (CMFCRibbonBaseElement* e : m_exElements)
    if (e->GetID() == uiCmdID) return e;
  return nullptr;
}

// An element in neither list gives an empty string, the same as one added without a label.
CString CMFCRibbonStatusBar::GetLabel(CMFCRibbonBaseElement* pElement) const {
  for (size_t i = 0; i < m_elements.size(); ++i)
    if (m_elements[i] == pElement) return m_labels[i];
  for (size_t i = 0; i < m_exElements.size(); ++i)
    if (m_exElements[i] == pElement) return m_exLabels[i];
  return CString();
}

CSize CMFCRibbonStatusBar::CalcFixedLayout(BOOL, BOOL) { return CSize(0, 24); }

void CMFCRibbonStatusBar::RecalcLayout() {
  if (m_hWnd == nullptr) return;
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  CClientDC dc(this);
  int x = 2;
  for (CMFCRibbonBaseElement* e : m_elements) {
    if (!e->IsVisible()) {
      e->SetRect(CRect(0, 0, 0, 0));
      continue;
    }
    CSize sz = e->GetRegularSize(&dc);
    // Elements fill the height of the bar less 2 pixels above and 1 below, so 21 of 24; only the
    // width from GetRegularSize is used.
    e->SetRect(CRect(x, rc.top + 2, x + sz.cx, rc.bottom - 1));
    x += sz.cx + 2;
  }
  int right = rc.right - 2;
  // Extended elements are packed against the right edge from the last to the first, so they appear
  // in the order they were added.
  for (auto it = m_exElements.rbegin(); it != m_exElements.rend(); ++it) {
    CMFCRibbonBaseElement* e = *it;
    if (!e->IsVisible()) {
      e->SetRect(CRect(0, 0, 0, 0));
      continue;
    }
    CSize sz = e->GetRegularSize(&dc);
    e->SetRect(CRect(right - sz.cx, rc.top + 2, right, rc.bottom - 1));
    right -= sz.cx + 2;
  }
  Invalidate(FALSE);
}

// Separators and static panes are found too; WindowProc sorts them out with IsClickable.
CMFCRibbonBaseElement* CMFCRibbonStatusBar::HitTest(CPoint pt) const {
  for (CMFCRibbonBaseElement* e : m_elements)
    if (e->IsVisible() && e->GetRect().PtInRect(pt)) return e;
  for (CMFCRibbonBaseElement* e : m_exElements)
    if (e->IsVisible() && e->GetRect().PtInRect(pt)) return e;
  return nullptr;
}

CFrameWnd* CMFCRibbonStatusBar::GetTargetFrame() const {
  if (m_pDockSite != nullptr) return m_pDockSite;
  return DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(m_hWnd ? ::GetParent(m_hWnd) : nullptr));
}

void CMFCRibbonStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  bool changed = false;
  for (auto* list : {&m_elements, &m_exElements}) {
    for (CMFCRibbonBaseElement* e : *list) {
      CMFCRibbonStatusBarPane* p = DYNAMIC_DOWNCAST(CMFCRibbonStatusBarPane, e);
      if (p != nullptr && p->IsStatic()) continue;  // labels are never greyed
      BOOL d = e->m_bIsDisabled;
      e->OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
      changed |= d != e->m_bIsDisabled;
    }
  }
  if (changed && m_hWnd) Invalidate(FALSE);
}

// Accepts null, which HitTest gives over empty space. An element that is not a
// CMFCRibbonStatusBarPane counts as clickable if it is enabled, no separator, and has a valid
// command.
static bool IsClickable(CMFCRibbonBaseElement* e) {
  CMFCRibbonStatusBarPane* p = DYNAMIC_DOWNCAST(CMFCRibbonStatusBarPane, e);
  return e != nullptr && !e->IsSeparator() && !e->IsDisabled() && (p == nullptr || !p->IsStatic()) &&
         ValidCommand(e->GetID());
}

void CMFCRibbonStatusBar::Paint(CDC* pDC) {
  PaintBuffered(m_hWnd, pDC, [this](CDC* dc, const CRect& rc) {
    CMFCVisualManager::GetInstance()->OnFillBarBackground(dc, rc, TRUE);
    for (auto* list : {&m_elements, &m_exElements})
      for (CMFCRibbonBaseElement* e : *list)
        if (e->IsVisible() && !e->GetRect().IsRectEmpty()) e->OnDraw(dc);
  });
}

LRESULT CMFCRibbonStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      // Before BeginPaint, as in the ribbon bar, so the paint that follows already covers what the
      // update invalidates.
      OnUpdateCmdUI(GetTargetFrame(), TRUE);
      PAINTSTRUCT ps;
      HDC hdc = ::BeginPaint(m_hWnd, &ps);
      Paint(CDC::FromHandle(hdc));
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(CDC::FromHandle((HDC)wParam));
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SIZE:
      RecalcLayout();
      break;
    case WM_MOUSEMOVE: {
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      CMFCRibbonBaseElement* hot = HitTest(pt);
      // Labels, separators and disabled panes count as empty space here, so the highlight goes off
      // over them.
      if (!IsClickable(hot)) hot = nullptr;
      if (hot != m_pHot) {
        if (m_pHot) m_pHot->m_bIsHighlighted = FALSE;
        m_pHot = hot;
        if (hot) hot->m_bIsHighlighted = TRUE;
        // Asked for whenever the hot element changes, as WM_MOUSELEAVE is what clears the
        // highlight when the pointer leaves the bar.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
        Invalidate(FALSE);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      if (m_pHot) m_pHot->m_bIsHighlighted = FALSE;
      m_pHot = nullptr;
      Invalidate(FALSE);
      return 0;
    case WM_LBUTTONDOWN: {
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      CMFCRibbonBaseElement* e = HitTest(pt);
      if (!IsClickable(e)) return 0;
      m_pPressed = e;
      e->m_bIsPressed = TRUE;
      ::SetCapture(m_hWnd);
      Invalidate(FALSE);
      return 0;
    }
    case WM_LBUTTONUP: {
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      CMFCRibbonBaseElement* e = m_pPressed;
      // Cleared before the command goes out, so a release without a new press does nothing.
      m_pPressed = nullptr;
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      if (e == nullptr) return 0;
      e->m_bIsPressed = FALSE;
      Invalidate(FALSE);
      // IsClickable is asked again because an update may have disabled the pane while the button
      // was held down.
      if (HitTest(pt) == e && IsClickable(e)) {
        CFrameWnd* f = GetTargetFrame();
        HWND target = f ? f->GetSafeHwnd() : ::GetParent(m_hWnd);
        ::SendMessageW(target, WM_COMMAND, MAKEWPARAM(e->GetID(), 0), 0);
      }
      return 0;
    }
  }
  return CPane::WindowProc(message, wParam, lParam);
}
