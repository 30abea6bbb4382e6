/*
 * Turns a PNG resource into a picture that can be drawn with per-pixel transparency.
 * CreatePngResourceStream copies the resource into memory and opens a stream on it;
 * LoadFromResource decodes that stream, frees both and prepares the alpha. Draw then uses the
 * decoded image and does nothing while it is empty.
 */
#include "PngBitmap.h"

#include <cstring>

HRESULT CreatePngResourceStream(HMODULE hModule, UINT nResId, IStream** ppStream, HGLOBAL* phMem) {
  if (ppStream) *ppStream = nullptr;
  if (phMem) *phMem = nullptr;
  if (!ppStream || !phMem) return (HRESULT)-1;
  HRSRC hRes = ::FindResourceW(hModule, MAKEINTRESOURCEW(nResId), L"PNG");
  if (!hRes) return (HRESULT)-1;
  DWORD size = ::SizeofResource(hModule, hRes);
  HGLOBAL hResData = ::LoadResource(hModule, hRes);
  const void* src = hResData ? ::LockResource(hResData) : nullptr;
  if (!src || size == 0) return (HRESULT)-1;
  // CreateStreamOnHGlobal needs a block from GlobalAlloc, which resource memory is not, hence the
  // copy.
  HGLOBAL hMem = ::GlobalAlloc(GMEM_FIXED, size);
  if (!hMem) return (HRESULT)-1;
  void* dst = ::GlobalLock(hMem);
  if (!dst) {
    ::GlobalFree(hMem);
    return (HRESULT)-1;
  }
  std::memcpy(dst, src, size);
  IStream* pStream = nullptr;
  // FALSE keeps the block alive after the stream's release, so freeing it stays with the caller.
  HRESULT hr = ::CreateStreamOnHGlobal(hMem, FALSE, &pStream);
  if (FAILED(hr)) {
    // Nobody else would free the block.
    ::GlobalUnlock(hMem);
    ::GlobalFree(hMem);
    return hr;
  }
  *ppStream = pStream;
  *phMem = hMem;
  return hr;
}

CPngBitmap::CPngBitmap() = default;

CPngBitmap::~CPngBitmap() {
  m_image.Destroy();
  // The base deletes a handle a holder may have attached.
}

namespace {

// Colour bytes times alpha / 255, truncated; alpha stays. CImage hands out straight alpha.
void PremultiplyAlpha(CImage& image) {
  const int width = image.GetWidth();
  const int height = image.GetHeight();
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

}  // namespace

BOOL CPngBitmap::LoadFromResource(UINT nResId, SIZE* pSize) {
  if (nResId == 0) return FALSE;
  IStream* pStream = nullptr;
  HGLOBAL hMem = nullptr;
  HRESULT hr = CreatePngResourceStream(AfxGetInstanceHandle(), nResId, &pStream, &hMem);
  // A new load always replaces the old picture, also when it fails.
  m_image.Destroy();
  if (hr != S_OK || !pStream) return FALSE;

  HRESULT hrLoad = m_image.Load(pStream);
  // The stream goes before the block it reads from.
  pStream->Release();
  ::GlobalUnlock(hMem);
  ::GlobalFree(hMem);
  if (FAILED(hrLoad) || m_image.IsNull() || m_image.GetWidth() <= 0 || m_image.GetHeight() <= 0) {
    // An undecodable resource is not a 0 x 0 picture: report it and draw nothing.
    m_image.Destroy();
    return FALSE;
  }
  // Only 32-bit pixels have a fourth byte to read as alpha.
  if (m_image.GetBPP() == 32) PremultiplyAlpha(m_image);

  // Set only after a successful decode, so a failed load leaves the previous values.
  m_nWidth = m_image.GetWidth();
  m_nHeight = m_image.GetHeight();
  m_nResId = nResId;
  if (pSize) {
    pSize->cx = m_nWidth;
    pSize->cy = m_nHeight;
  }
  return TRUE;
}

BOOL CPngBitmap::LoadFromResource(int nResId, int* pWidth, int* pHeight) {
  SIZE size = {0, 0};
  // Negative ids are refused before the cast would turn them into large unsigned ones. On failure
  // neither output is written.
  if (nResId <= 0 || !LoadFromResource(static_cast<UINT>(nResId), &size)) return FALSE;
  if (pWidth) *pWidth = size.cx;
  if (pHeight) *pHeight = size.cy;
  return TRUE;
}

BOOL CPngBitmap::Draw(HDC hDC, int x, int y) const {
  if (m_image.IsNull() || !hDC) return FALSE;
  return m_image.Draw(hDC, x, y, m_image.GetWidth(), m_image.GetHeight());
}
