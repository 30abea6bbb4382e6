// CImage: DIB sections decoded and encoded through the GDI+ flat API.
#include "afximage.h"

#include <gdiplus.h>
#include <shlwapi.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Started on first use; see the header for why it is never shut down.
bool EnsureGdiplus() {
  // Several threads may load their first image at once, so the startup is serialized. If it fails,
  // started stays false and the next call tries again.
  static std::mutex lock;
  static bool started = false;
  std::lock_guard<std::mutex> guard(lock);
  if (!started) {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    started = GdiplusStartup(&token, &input, nullptr) == Ok;
    // GDI+ keeps a thread of its own running. A plug-in that started it may be unloaded, taking
    // the last reference to gdiplus.dll with it; pinning the DLL keeps that thread's code mapped.
    HMODULE pinned = nullptr;
    if (started) GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"gdiplus.dll", &pinned);
  }
  return started;
}

const GUID kFormatBmp = {0xb96b3cab, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID kFormatJpeg = {0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID kFormatPng = {0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID kFormatGif = {0xb96b3cb0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID kFormatTiff = {0xb96b3cb1, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

bool FindEncoder(const GUID& format, CLSID& clsid) {
  UINT count = 0, size = 0;
  if (GdipGetImageEncodersSize(&count, &size) != Ok || size == 0) return false;
  // size covers more than count structures: the strings they point to sit in the same block, which
  // is why this is a buffer of bytes.
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  if (GdipGetImageEncoders(count, size, codecs) != Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].FormatID == format) {
      // Copied out, because the buffer is gone when the function returns.
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

GUID FormatFromName(const wchar_t* name) {
  // A name without an extension yields an empty one and so ends up as PNG, like an unknown
  // extension.
  const wchar_t* ext = name ? PathFindExtensionW(name) : L"";
  if (!lstrcmpiW(ext, L".bmp") || !lstrcmpiW(ext, L".dib")) return kFormatBmp;
  if (!lstrcmpiW(ext, L".jpg") || !lstrcmpiW(ext, L".jpeg") || !lstrcmpiW(ext, L".jpe")) return kFormatJpeg;
  if (!lstrcmpiW(ext, L".gif")) return kFormatGif;
  if (!lstrcmpiW(ext, L".tif") || !lstrcmpiW(ext, L".tiff")) return kFormatTiff;
  return kFormatPng;
}

}  // namespace

CImage::~CImage() { Destroy(); }

BOOL CImage::Create(int nWidth, int nHeight, int nBPP, DWORD dwFlags) {
  return CreateEx(nWidth, nHeight, nBPP, BI_RGB, nullptr, dwFlags);
}

BOOL CImage::CreateEx(int nWidth, int nHeight, int nBPP, DWORD eCompression, const DWORD* pdwBitmasks,
                      DWORD dwFlags) {
  // The old picture goes first, so every failure below leaves the image empty rather than
  // unchanged.
  Destroy();
  // A negative height is allowed and asks for top-down rows; zero is not.
  if (nWidth <= 0 || nHeight == 0) return FALSE;
  if (nBPP != 1 && nBPP != 4 && nBPP != 8 && nBPP != 16 && nBPP != 24 && nBPP != 32) return FALSE;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = nWidth;
  info.header.biHeight = nHeight;
  info.header.biPlanes = 1;
  info.header.biBitCount = (WORD)nBPP;
  info.header.biCompression = eCompression;
  if (eCompression == BI_BITFIELDS) {
    if (!pdwBitmasks) return FALSE;
    // For BI_BITFIELDS the three channel masks take the place of the colour table, right behind
    // the header.
    memcpy(info.colors, pdwBitmasks, 3 * sizeof(DWORD));
  } else if (nBPP <= 8) {
    // A grey ramp until the caller sets its own colour table.
    int n = 1 << nBPP;
    info.header.biClrUsed = (DWORD)n;
    for (int i = 0; i < n; ++i) {
      // Dividing by n - 1 makes the last entry full white: at 4 bits entry 1 is 255 / 15 = 17 and
      // entry 15 is 255; at 1 bit the two entries are 0 and 255.
      BYTE v = (BYTE)(i * 255 / (n - 1));
      info.colors[i] = RGBQUAD{v, v, v, 0};
    }
  }
  void* bits = nullptr;
  HBITMAP h = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!h) return FALSE;
  m_hBitmap = h;
  UpdateBitmapInfo(nHeight < 0 ? DIBOR_TOPDOWN : DIBOR_BOTTOMUP);
  // The flag is ignored at other depths, where a pixel has no fourth byte to hold alpha.
  m_bHasAlphaChannel = nBPP == 32 && (dwFlags & createAlphaChannel) != 0;
  return TRUE;
}

// Draws one pixel at (0, 0) through GDI and looks which memory row changed; the bytes are restored.
CImage::DIBOrientation CImage::ProbeOrientation(BYTE* base, int stride) const {
  // A row is at least 4 bytes; those hold pixel 0 (and perhaps a few more) in every format.
  BYTE* first = base;
  // The start of the last row in memory: with three rows of 16 bytes that is base + 32. The caller
  // ensures at least two rows, as otherwise first and last would coincide and the test could tell
  // nothing.
  BYTE* last = base + (size_t)stride * (size_t)(m_nHeight - 1);
  BYTE keepFirst[4], keepLast[4];
  memcpy(keepFirst, first, 4);
  memcpy(keepLast, last, 4);
  HDC dc = ::CreateCompatibleDC(nullptr);
  // A bitmap can be selected into only one DC at a time, so it must not be selected elsewhere
  // during the probe.
  HGDIOBJ old = ::SelectObject(dc, m_hBitmap);
  DIBOrientation result = DIBOR_BOTTOMUP;
  // Two colours are needed because a pixel that is already black doesn't change when black is
  // drawn; white then does. The flushes make GDI finish its queued drawing before memory is read
  // or written directly.
  for (COLORREF probe : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
    ::GdiFlush();
    memcpy(first, keepFirst, 4);
    memcpy(last, keepLast, 4);
    ::SetPixelV(dc, 0, 0, probe);
    ::GdiFlush();
    bool firstChanged = memcmp(first, keepFirst, 4) != 0, lastChanged = memcmp(last, keepLast, 4) != 0;
    // Exactly one row may differ for a verdict. If neither colour settles it, the result stays
    // bottom-up.
    if (firstChanged != lastChanged) {
      result = firstChanged ? DIBOR_TOPDOWN : DIBOR_BOTTOMUP;
      break;
    }
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::GdiFlush();
  // The DC is gone and GDI is flushed, so nothing can overwrite the restored bytes.
  memcpy(first, keepFirst, 4);
  memcpy(last, keepLast, 4);
  return result;
}

void CImage::UpdateBitmapInfo(DIBOrientation eOrientation) {
  DIBSECTION ds = {};
  // GetObjectW fills the larger structure only for a DIB section; for a device-dependent bitmap it
  // returns a smaller size, which selects the other branch.
  if (::GetObjectW(m_hBitmap, sizeof ds, &ds) == sizeof ds) {
    m_bIsDIBSection = true;
    m_nWidth = ds.dsBm.bmWidth;
    m_nHeight = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    m_nBPP = ds.dsBmih.biBitCount;
    // Rows are padded to whole groups of four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 groups, so 16 bytes.
    int stride = ((m_nWidth * m_nBPP + 31) / 32) * 4;
    BYTE* base = static_cast<BYTE*>(ds.dsBm.bmBits);
    if (eOrientation == DIBOR_DEFAULT) {
      eOrientation = ds.dsBmih.biHeight < 0 ? DIBOR_TOPDOWN : DIBOR_BOTTOMUP;
      // Not every GDI keeps the sign of the height it was made with: ask the pixels.
      if (ds.dsBmih.biHeight > 0 && base && m_nHeight > 1) eOrientation = ProbeOrientation(base, stride);
    }
    if (eOrientation == DIBOR_BOTTOMUP) {
      // m_pBits points at the top visible row in both layouts and the pitch leads downwards from
      // there. With three bottom-up rows of 16 bytes it is base + 32 with a pitch of -16, so row 2
      // lands on base. Pixel access and Save both rely on this.
      m_nPitch = -stride;
      m_pBits = base ? base + (size_t)stride * (size_t)(m_nHeight - 1) : nullptr;
    } else {
      m_nPitch = stride;
      m_pBits = base;
    }
  } else {
    BITMAP bm = {};
    ::GetObjectW(m_hBitmap, sizeof bm, &bm);
    m_bIsDIBSection = false;
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight;
    m_nBPP = bm.bmBitsPixel;
    // No direct pixel access for this kind. A null m_pBits sends GetPixel and SetPixel through GDI
    // and makes Save refuse.
    m_nPitch = 0;
    m_pBits = nullptr;
  }
}

void CImage::Attach(HBITMAP hBitmap, DIBOrientation eOrientation) {
  // The handle now belongs to the image and is deleted with it. Don't pass the handle already
  // held, since Destroy would delete it before it is stored.
  Destroy();
  if (!hBitmap) return;
  m_hBitmap = hBitmap;
  UpdateBitmapInfo(eOrientation);
  // The alpha channel is not assumed even at 32 bits, so Draw copies such a bitmap as opaque.
  m_bHasAlphaChannel = false;
}

HBITMAP CImage::Detach() {
  while (m_nDCRefCount > 0) ReleaseDC();
  // By now the loop above has dropped all outstanding DC references, so the bitmap is no longer
  // selected and the caller can use or delete it freely.
  HBITMAP h = m_hBitmap;
  m_hBitmap = nullptr;
  m_pBits = nullptr;
  m_nWidth = m_nHeight = m_nPitch = m_nBPP = 0;
  m_bIsDIBSection = false;
  m_bHasAlphaChannel = false;
  // -1 means no transparent colour.
  m_iTransparentColor = -1;
  return h;
}

void CImage::Destroy() {
  HBITMAP h = Detach();
  if (h) ::DeleteObject(h);
}

HRESULT CImage::Load(const wchar_t* pszFileName) {
  Destroy();
  if (!pszFileName || !EnsureGdiplus()) return E_FAIL;
  // Read through a stream so the file is not held open while the image lives.
  IStream* stream = nullptr;
  if (FAILED(SHCreateStreamOnFileEx(pszFileName, STGM_READ | STGM_SHARE_DENY_NONE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                    nullptr, &stream)) ||
      !stream)
    return E_FAIL;
  // The stream is released only after decoding is finished, because GDI+ may read from it for as
  // long as its bitmap exists.
  HRESULT hr = Load(stream);
  stream->Release();
  return hr;
}

HRESULT CImage::Load(IStream* pStream) {
  Destroy();
  if (!pStream || !EnsureGdiplus()) return E_FAIL;
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromStream(pStream, &bitmap) != Ok || !bitmap) return E_FAIL;
  UINT w = 0, h = 0;
  PixelFormat format = 0;
  GdipGetImageWidth(bitmap, &w);
  GdipGetImageHeight(bitmap, &h);
  GdipGetImagePixelFormat(bitmap, &format);
  // Stays a failure until the pixels are copied, so the steps between need no error paths of their
  // own.
  HRESULT hr = E_FAIL;
  if (w > 0 && h > 0 && w <= 0x7FFF && h <= 0x7FFF) {
    const bool alpha = (format & (PixelFormatAlpha | PixelFormatPAlpha)) != 0;
    // Whatever the source depth, the result has 32 bits with alpha or 24 without; an 8-bit palette
    // file without alpha becomes 24-bit.
    const int bpp = alpha ? 32 : 24;
    if (Create((int)w, (int)h, bpp, alpha ? createAlphaChannel : 0)) {
      BitmapData data = {};
      GpRect rect(0, 0, (INT)w, (INT)h);
      const PixelFormat want = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
      // GDI+ converts to the wanted format while locking, so the rows can be copied byte for byte.
      if (GdipBitmapLockBits(bitmap, &rect, ImageLockModeRead, want, &data) == Ok) {
        const size_t rowBytes = (size_t)w * (size_t)(bpp / 8);
        for (UINT y = 0; y < h; ++y) {
          const BYTE* from = static_cast<const BYTE*>(data.Scan0) + (ptrdiff_t)y * data.Stride;
          // Copied row by row because the two pitches can differ in size and in sign; Create with
          // a positive height makes bottom-up rows. Padding is left out: 5 pixels at 24 bits copy
          // 15 of 16 bytes.
          memcpy(GetPixelAddress(0, (int)y), from, rowBytes);
        }
        GdipBitmapUnlockBits(bitmap, &data);
        hr = S_OK;
      }
    }
  }
  GdipDisposeImage(bitmap);
  // A half-built image isn't kept: Create may have succeeded although locking failed.
  if (FAILED(hr)) Destroy();
  return hr;
}

void CImage::LoadFromResource(HINSTANCE hInstance, const wchar_t* pszResourceName) {
  // LR_CREATEDIBSECTION asks for a DIB section, which gives the image pixels it can address
  // directly. If loading fails, the previous picture is dropped as well.
  HBITMAP h = (HBITMAP)::LoadImageW(hInstance, pszResourceName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (h) Attach(h);
  else Destroy();
}

void CImage::LoadFromResource(HINSTANCE hInstance, UINT nIDResource) {
  LoadFromResource(hInstance, MAKEINTRESOURCEW(nIDResource));
}

HRESULT CImage::Save(const wchar_t* pszFileName, REFGUID guidFileType) const {
  if (!pszFileName) return E_INVALIDARG;
  // An empty type means the file extension decides; a given type wins over the extension.
  GUID format = IsEqualGUID(guidFileType, GUID_NULL) ? FormatFromName(pszFileName) : guidFileType;
  IStream* stream = nullptr;
  if (FAILED(SHCreateStreamOnFileEx(pszFileName, STGM_CREATE | STGM_WRITE | STGM_SHARE_DENY_WRITE,
                                    FILE_ATTRIBUTE_NORMAL, TRUE, nullptr, &stream)) ||
      !stream)
    return E_FAIL;
  HRESULT hr = Save(stream, format);
  stream->Release();
  return hr;
}

HRESULT CImage::Save(IStream* pStream, REFGUID guidFileType) const {
  // The encoder reads the pixels in place, so a bitmap without addressable memory can't be saved.
  if (IsNull() || !pStream || !m_bIsDIBSection || !m_pBits) return E_FAIL;
  if (m_nBPP != 24 && m_nBPP != 32) return E_FAIL;
  if (!EnsureGdiplus()) return E_FAIL;
  CLSID encoder;
  if (!FindEncoder(IsEqualGUID(guidFileType, GUID_NULL) ? kFormatPng : guidFileType, encoder)) return E_FAIL;
  // Without an alpha channel the fourth byte of a 32-bit pixel is declared unused, so its contents
  // don't make the saved picture transparent.
  PixelFormat format = m_nBPP == 24 ? PixelFormat24bppRGB
                       : m_bHasAlphaChannel ? PixelFormat32bppARGB
                                            : PixelFormat32bppRGB;
  GpBitmap* bitmap = nullptr;
  // This wraps the image's own memory without copying. m_pBits and m_nPitch already have the form
  // GDI+ expects, top row first and a negative step for bottom-up rows. The wrapper must be
  // disposed before that memory goes away.
  if (GdipCreateBitmapFromScan0(m_nWidth, m_nHeight, m_nPitch, format, static_cast<BYTE*>(m_pBits), &bitmap) != Ok)
    return E_FAIL;
  HRESULT hr = GdipSaveImageToStream(bitmap, pStream, &encoder, nullptr) == Ok ? S_OK : E_FAIL;
  GdipDisposeImage(bitmap);
  return hr;
}

// 256 at 8 bits, 16 at 4, 2 at 1, and 0 for images without a colour table.
int CImage::GetMaxColorTableEntries() const { return IsIndexed() ? 1 << m_nBPP : 0; }

void CImage::GetColorTable(UINT iFirstColor, UINT nColors, RGBQUAD* prgbColors) const {
  if (!IsIndexed() || !prgbColors) return;
  ::GetDIBColorTable(GetDC(), iFirstColor, nColors, prgbColors);
  // The colour table can be reached only through a DC that has the bitmap selected, so GetDC
  // supplies one and this call gives it back.
  ReleaseDC();
}

void CImage::SetColorTable(UINT iFirstColor, UINT nColors, const RGBQUAD* prgbColors) {
  if (!IsIndexed() || !prgbColors) return;
  ::SetDIBColorTable(GetDC(), iFirstColor, nColors, prgbColors);
  ReleaseDC();
}

void* CImage::GetPixelAddress(int x, int y) {
  return const_cast<void*>(static_cast<const CImage*>(this)->GetPixelAddress(x, y));
}

const void* CImage::GetPixelAddress(int x, int y) const {
  if (!m_pBits || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return nullptr;
  // The division rounds down to the byte holding the pixel: at 4 bits, x = 5 gives 20 / 8 = 2, the
  // byte shared with pixel 4. The negative pitch of bottom-up images works here unchanged.
  return static_cast<const BYTE*>(m_pBits) + (ptrdiff_t)y * m_nPitch + (ptrdiff_t)x * m_nBPP / 8;
}

COLORREF CImage::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return CLR_INVALID;
  // These two depths are read straight from memory as blue, green, red. Others go through GDI,
  // which resolves palettes and 16-bit formats.
  if (m_pBits && (m_nBPP == 24 || m_nBPP == 32)) {
    const BYTE* p = static_cast<const BYTE*>(GetPixelAddress(x, y));
    return RGB(p[2], p[1], p[0]);
  }
  COLORREF c = ::GetPixel(GetDC(), x, y);
  ReleaseDC();
  return c;
}

void CImage::SetPixel(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
  if (m_pBits && (m_nBPP == 24 || m_nBPP == 32)) {
    BYTE* p = static_cast<BYTE*>(GetPixelAddress(x, y));
    // At 32 bits the fourth byte keeps its old value, so setting a colour doesn't change the
    // pixel's alpha.
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
    return;
  }
  ::SetPixelV(GetDC(), x, y, color);
  ReleaseDC();
}

void CImage::SetPixelIndexed(int x, int y, int iIndex) {
  if (!IsIndexed() || !m_pBits) return;
  BYTE* row = static_cast<BYTE*>(m_pBits) + (ptrdiff_t)y * m_nPitch;
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
  const int bit = x * m_nBPP;
  BYTE& b = row[bit / 8];
  // The leftmost pixel sits in the highest bits. At 4 bits, x = 4 gives bit 16 and shift 4, the
  // upper half of byte 2; x = 5 gives bit 20 and shift 0, the lower half.
  const int shift = 8 - m_nBPP - bit % 8;
  const BYTE mask = (BYTE)(((1 << m_nBPP) - 1) << shift);
  // Only this pixel's bits change, and index bits too large for the depth are masked off.
  b = (BYTE)((b & ~mask) | ((iIndex << shift) & mask));
}

HDC CImage::GetDC() const {
  if (!m_hBitmap) return nullptr;
  // Calls may nest: the first one creates the DC and selects the bitmap, later ones share it. Each
  // successful call needs its own ReleaseDC.
  if (m_nDCRefCount++ == 0) {
    m_hDC = ::CreateCompatibleDC(nullptr);
    m_hOldBitmap = (HBITMAP)::SelectObject(m_hDC, m_hBitmap);
  }
  return m_hDC;
}

void CImage::ReleaseDC() const {
  // GetDC doesn't count when there is no bitmap, so the matching release must do nothing too.
  if (m_nDCRefCount <= 0) return;
  // The last release puts the original bitmap back before the DC is deleted, leaving m_hBitmap
  // free to be selected or deleted again.
  if (--m_nDCRefCount == 0) {
    ::SelectObject(m_hDC, m_hOldBitmap);
    ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    m_hOldBitmap = nullptr;
  }
}

LONG CImage::SetTransparentColor(LONG iTransparentColor) {
  LONG old = m_iTransparentColor;
  // Stored without a check. The number is a colour table index for indexed images and a COLORREF
  // for others; a negative one turns transparency off.
  m_iTransparentColor = iTransparentColor;
  return old;
}

COLORREF CImage::GetTransparentRGB() const {
  if (m_iTransparentColor < 0) return CLR_INVALID;
  if (IsIndexed()) {
    RGBQUAD q = {};
    // TransparentBlt needs a real colour, so the index is looked up in the current table; a table
    // changed later changes the transparent colour too.
    GetColorTable((UINT)m_iTransparentColor, 1, &q);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  return (COLORREF)m_iTransparentColor;
}

// ---------------------------------------------------------------------------------------------
// Drawing

BOOL CImage::Draw(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight) const {
  if (IsNull() || !hDestDC) return FALSE;
  // The transparent colour is tested first, so an image that also has alpha is drawn by colour key
  // and its alpha is ignored.
  if (m_iTransparentColor >= 0)
    return TransparentBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth, nSrcHeight);
  if (m_bHasAlphaChannel)
    return AlphaBlend(hDestDC, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth, nSrcHeight);
  return StretchBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, SRCCOPY);
}

BOOL CImage::Draw(HDC hDestDC, const RECT& d, const RECT& s) const {
  return Draw(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left,
              s.bottom - s.top);
}

BOOL CImage::Draw(HDC hDestDC, int xDest, int yDest) const {
  return Draw(hDestDC, xDest, yDest, m_nWidth, m_nHeight, 0, 0, m_nWidth, m_nHeight);
}

BOOL CImage::Draw(HDC hDestDC, const POINT& p) const { return Draw(hDestDC, p.x, p.y); }

BOOL CImage::Draw(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight) const {
  return Draw(hDestDC, xDest, yDest, nDestWidth, nDestHeight, 0, 0, m_nWidth, m_nHeight);
}

BOOL CImage::Draw(HDC hDestDC, const RECT& d) const {
  return Draw(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top);
}

BOOL CImage::BitBlt(HDC hDestDC, int xDest, int yDest, DWORD dwROP) const {
  // The short forms fill in the whole image as the source and pass on to the full one, where the
  // checks and the DC handling are.
  return BitBlt(hDestDC, xDest, yDest, m_nWidth, m_nHeight, 0, 0, dwROP);
}

BOOL CImage::BitBlt(HDC hDestDC, const POINT& p, DWORD dwROP) const { return BitBlt(hDestDC, p.x, p.y, dwROP); }

BOOL CImage::BitBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                    DWORD dwROP) const {
  if (IsNull() || !hDestDC) return FALSE;
  // GetDC is called inside the argument list, so the release must follow on every path, including
  // a failed blit. BitBlt doesn't scale; the size applies to both sides.
  BOOL ok = ::BitBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, GetDC(), xSrc, ySrc, dwROP);
  ReleaseDC();
  return ok;
}

BOOL CImage::BitBlt(HDC hDestDC, const RECT& d, const POINT& s, DWORD dwROP) const {
  return BitBlt(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, s.x, s.y, dwROP);
}

BOOL CImage::StretchBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, DWORD dwROP) const {
  return StretchBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, 0, 0, m_nWidth, m_nHeight, dwROP);
}

BOOL CImage::StretchBlt(HDC hDestDC, const RECT& d, DWORD dwROP) const {
  return StretchBlt(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, dwROP);
}

BOOL CImage::StretchBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                        int nSrcWidth, int nSrcHeight, DWORD dwROP) const {
  if (IsNull() || !hDestDC) return FALSE;
  // Scaling quality follows the stretch mode set in the destination DC, which this call leaves
  // alone.
  BOOL ok = ::StretchBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, GetDC(), xSrc, ySrc, nSrcWidth, nSrcHeight,
                         dwROP);
  ReleaseDC();
  return ok;
}

BOOL CImage::StretchBlt(HDC hDestDC, const RECT& d, const RECT& s, DWORD dwROP) const {
  return StretchBlt(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left,
                    s.bottom - s.top, dwROP);
}

BOOL CImage::TransparentBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight,
                            UINT crTransparent) const {
  return TransparentBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, 0, 0, m_nWidth, m_nHeight, crTransparent);
}

BOOL CImage::TransparentBlt(HDC hDestDC, const RECT& d, UINT crTransparent) const {
  return TransparentBlt(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, crTransparent);
}

BOOL CImage::TransparentBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                            int nSrcWidth, int nSrcHeight, UINT crTransparent) const {
  if (IsNull() || !hDestDC) return FALSE;
  // An explicit value is an RGB colour, even for an indexed image; only the stored setting is
  // translated from an index.
  if (crTransparent == CLR_INVALID) crTransparent = GetTransparentRGB();
  BOOL ok;
  if (crTransparent == CLR_INVALID) {  // no transparent colour at all: a plain copy
    // StretchBlt rather than BitBlt, so differing source and destination sizes still scale as in
    // the transparent branch.
    ok = ::StretchBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, GetDC(), xSrc, ySrc, nSrcWidth, nSrcHeight,
                      SRCCOPY);
  } else {
    ok = ::TransparentBlt(hDestDC, xDest, yDest, nDestWidth, nDestHeight, GetDC(), xSrc, ySrc, nSrcWidth, nSrcHeight,
                          crTransparent);
  }
  ReleaseDC();
  return ok;
}

BOOL CImage::TransparentBlt(HDC hDestDC, const RECT& d, const RECT& s, UINT crTransparent) const {
  return TransparentBlt(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left,
                        s.bottom - s.top, crTransparent);
}

BOOL CImage::AlphaBlend(HDC hDestDC, int xDest, int yDest, BYTE bSrcAlpha, BYTE bBlendOp) const {
  return AlphaBlend(hDestDC, xDest, yDest, m_nWidth, m_nHeight, 0, 0, m_nWidth, m_nHeight, bSrcAlpha, bBlendOp);
}

BOOL CImage::AlphaBlend(HDC hDestDC, const POINT& p, BYTE bSrcAlpha, BYTE bBlendOp) const {
  return AlphaBlend(hDestDC, p.x, p.y, bSrcAlpha, bBlendOp);
}

BOOL CImage::AlphaBlend(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                        int nSrcWidth, int nSrcHeight, BYTE bSrcAlpha, BYTE bBlendOp) const {
  if (IsNull() || !hDestDC) return FALSE;
  // bSrcAlpha applies to the picture as a whole, 255 leaving it at full strength. Per-pixel alpha
  // is added to that only when the image is known to have it; otherwise the fourth byte is
  // ignored.
  BLENDFUNCTION bf = {bBlendOp, 0, bSrcAlpha, (BYTE)(m_bHasAlphaChannel ? AC_SRC_ALPHA : 0)};
  // The source rectangle must lie inside the bitmap, or GDI rejects the call and FALSE is
  // returned.
  BOOL ok = ::AlphaBlend(hDestDC, xDest, yDest, nDestWidth, nDestHeight, GetDC(), xSrc, ySrc, nSrcWidth, nSrcHeight,
                         bf);
  ReleaseDC();
  return ok;
}

BOOL CImage::AlphaBlend(HDC hDestDC, const RECT& d, const RECT& s, BYTE bSrcAlpha, BYTE bBlendOp) const {
  // Edges become widths by subtraction, so (10, 10, 60, 30) is 50 wide and 20 high; the right and
  // bottom edges are not included.
  return AlphaBlend(hDestDC, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left,
                    s.bottom - s.top, bSrcAlpha, bBlendOp);
}
