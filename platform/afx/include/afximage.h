// CImage in the ATL manner: a DIB section with GDI+ decoding (PNG, BMP, JPEG, GIF, TIFF) and
// GDI drawing.
//
// Pixel layout: like ATL, Create with a positive height and Load make bottom-up DIBs; GetBits()
// points at the TOP row and GetPitch() is negative, so GetBits() + y * GetPitch() is row y either
// way (a negative height given to Create makes a top-down DIB with a positive pitch).
//
// Loading: images whose format has alpha become 32-bit with an alpha channel, holding GDI+'s
// straight (not premultiplied) ARGB values; every other format becomes 24-bit. A missing or
// undecodable file or stream fails with E_FAIL and leaves the image null.
//
// Drawing (Draw): with a transparent colour set, a transparent copy; else a 32-bit image with an
// alpha channel goes through AlphaBlend with per-pixel alpha, which expects PREMULTIPLIED pixels
// (callers that load straight alpha premultiply it first, as the panel picture loader does);
// otherwise a stretching copy (SRCCOPY).
//
// GDI+ is started lazily, once per module (this library is linked into each module), under a
// lock, on the first Load or Save; never from DllMain. It is never shut down: shutting it down at
// process or DLL exit would run inside the loader lock, and the OS frees it with the process.
// gdiplus.dll is pinned once started, so unloading a plug-in that started it is safe.
#pragma once
#include "afxstr.h"
#include "afxtypes.h"

#include <cguid.h>
#include <objidl.h>

class CImage {
 public:
  enum { createAlphaChannel = 0x01 };
  enum DIBOrientation { DIBOR_DEFAULT, DIBOR_BOTTOMUP, DIBOR_TOPDOWN };

  CImage() = default;
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  operator HBITMAP() const { return m_hBitmap; }
  static BOOL IsTransparencySupported() { return TRUE; }

  // Creation and ownership
  BOOL Create(int nWidth, int nHeight, int nBPP, DWORD dwFlags = 0);
  BOOL CreateEx(int nWidth, int nHeight, int nBPP, DWORD eCompression, const DWORD* pdwBitmasks = nullptr,
                DWORD dwFlags = 0);
  void Attach(HBITMAP hBitmap, DIBOrientation eOrientation = DIBOR_DEFAULT);
  HBITMAP Detach();
  void Destroy();
  bool IsNull() const { return m_hBitmap == nullptr; }

  HRESULT Load(const wchar_t* pszFileName);
  HRESULT Load(IStream* pStream);
  // A BITMAP resource (not PNG) of a module.
  void LoadFromResource(HINSTANCE hInstance, const wchar_t* pszResourceName);
  void LoadFromResource(HINSTANCE hInstance, UINT nIDResource);
  // Saves as PNG, BMP, JPEG, GIF or TIFF: by guidFileType (a GDI+ ImageFormat GUID) or, when that
  // is GUID_NULL, by the file extension (PNG when unknown).
  HRESULT Save(const wchar_t* pszFileName, REFGUID guidFileType = GUID_NULL) const;
  HRESULT Save(IStream* pStream, REFGUID guidFileType) const;

  // Facts
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetBPP() const { return m_nBPP; }
  int GetPitch() const { return m_nPitch; }
  void* GetBits() { return m_pBits; }
  const void* GetBits() const { return m_pBits; }
  bool IsDIBSection() const { return m_bIsDIBSection; }
  bool IsIndexed() const { return m_nBPP <= 8 && m_nBPP > 0; }
  bool HasAlphaChannel() const { return m_bHasAlphaChannel; }
  // Marks whether a 32-bit image's fourth byte is alpha (for bitmaps given with Attach).
  void SetHasAlphaChannel(bool hasAlpha) { m_bHasAlphaChannel = hasAlpha && m_nBPP == 32; }
  int GetMaxColorTableEntries() const;
  void GetColorTable(UINT iFirstColor, UINT nColors, RGBQUAD* prgbColors) const;
  void SetColorTable(UINT iFirstColor, UINT nColors, const RGBQUAD* prgbColors);

  // Pixels. GetPixel/SetPixel read and write the colour bytes directly for 24- and 32-bit DIBs
  // (SetPixel keeps a 32-bit pixel's alpha byte) and go through GDI otherwise.
  void* GetPixelAddress(int x, int y);
  const void* GetPixelAddress(int x, int y) const;
  COLORREF GetPixel(int x, int y) const;
  void SetPixel(int x, int y, COLORREF color);
  void SetPixelRGB(int x, int y, BYTE r, BYTE g, BYTE b) { SetPixel(x, y, RGB(r, g, b)); }
  void SetPixelIndexed(int x, int y, int iIndex);

  // A memory DC with the image selected; counted, so nested GetDC/ReleaseDC pairs share one DC.
  HDC GetDC() const;
  void ReleaseDC() const;

  // Transparent colour: a palette index for indexed images, a COLORREF otherwise; -1 for none.
  LONG SetTransparentColor(LONG iTransparentColor);
  LONG GetTransparentColor() const { return m_iTransparentColor; }
  COLORREF GetTransparentRGB() const;

  // Drawing
  BOOL Draw(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
            int nSrcHeight) const;
  BOOL Draw(HDC hDestDC, const RECT& rectDest, const RECT& rectSrc) const;
  BOOL Draw(HDC hDestDC, int xDest, int yDest) const;
  BOOL Draw(HDC hDestDC, const POINT& pointDest) const;
  BOOL Draw(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight) const;
  BOOL Draw(HDC hDestDC, const RECT& rectDest) const;

  BOOL BitBlt(HDC hDestDC, int xDest, int yDest, DWORD dwROP = SRCCOPY) const;
  BOOL BitBlt(HDC hDestDC, const POINT& pointDest, DWORD dwROP = SRCCOPY) const;
  BOOL BitBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
              DWORD dwROP = SRCCOPY) const;
  BOOL BitBlt(HDC hDestDC, const RECT& rectDest, const POINT& pointSrc, DWORD dwROP = SRCCOPY) const;

  BOOL StretchBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, DWORD dwROP = SRCCOPY) const;
  BOOL StretchBlt(HDC hDestDC, const RECT& rectDest, DWORD dwROP = SRCCOPY) const;
  BOOL StretchBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight, DWORD dwROP = SRCCOPY) const;
  BOOL StretchBlt(HDC hDestDC, const RECT& rectDest, const RECT& rectSrc, DWORD dwROP = SRCCOPY) const;

  // crTransparent CLR_INVALID uses the image's own transparent colour.
  BOOL TransparentBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight,
                      UINT crTransparent = CLR_INVALID) const;
  BOOL TransparentBlt(HDC hDestDC, const RECT& rectDest, UINT crTransparent = CLR_INVALID) const;
  BOOL TransparentBlt(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                      int nSrcWidth, int nSrcHeight, UINT crTransparent = CLR_INVALID) const;
  BOOL TransparentBlt(HDC hDestDC, const RECT& rectDest, const RECT& rectSrc, UINT crTransparent = CLR_INVALID) const;

  // Per-pixel alpha is used when the image has an alpha channel (pixels must be premultiplied).
  BOOL AlphaBlend(HDC hDestDC, int xDest, int yDest, BYTE bSrcAlpha = 0xff, BYTE bBlendOp = AC_SRC_OVER) const;
  BOOL AlphaBlend(HDC hDestDC, const POINT& pointDest, BYTE bSrcAlpha = 0xff, BYTE bBlendOp = AC_SRC_OVER) const;
  BOOL AlphaBlend(HDC hDestDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight, BYTE bSrcAlpha = 0xff, BYTE bBlendOp = AC_SRC_OVER) const;
  BOOL AlphaBlend(HDC hDestDC, const RECT& rectDest, const RECT& rectSrc, BYTE bSrcAlpha = 0xff,
                  BYTE bBlendOp = AC_SRC_OVER) const;

 private:
  void UpdateBitmapInfo(DIBOrientation eOrientation);
  DIBOrientation ProbeOrientation(BYTE* base, int stride) const;

  HBITMAP m_hBitmap = nullptr;
  void* m_pBits = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nPitch = 0;
  int m_nBPP = 0;
  bool m_bIsDIBSection = false;
  bool m_bHasAlphaChannel = false;
  LONG m_iTransparentColor = -1;
  mutable HDC m_hDC = nullptr;
  mutable int m_nDCRefCount = 0;
  mutable HBITMAP m_hOldBitmap = nullptr;
};
