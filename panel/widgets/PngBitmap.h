// CPngBitmap: a panel picture from a "PNG" resource of the current module (the plug-in's own
// file while the plug-in's module state is current), decoded through CImage. 32-bit pictures
// are premultiplied by their alpha so that CImage::Draw can blend them per pixel.
//
// A picture that cannot be found or decoded is a failure: LoadFromResource returns FALSE, the
// image stays empty and the holder must draw no picture (Draw does nothing then). The size
// members keep the values of the last successful load.
#pragma once

#include "afx.h"
#include "atlimage.h"

#include <objidl.h>

// Copies the "PNG" resource nResId of hModule into a new fixed global memory block and opens a
// stream on it that does not free the block. On success (S_OK) the caller owns *ppStream
// (Release) and *phMem (GlobalFree). -1 when the resource is missing or the block cannot be
// made; then nothing is left for the caller to free and both outputs are null.
HRESULT CreatePngResourceStream(HMODULE hModule, UINT nResId, IStream** ppStream, HGLOBAL* phMem);

class CPngBitmap : public CBitmap {
 public:
  CPngBitmap();
  ~CPngBitmap() override;

  // Loads resource nResId (type "PNG") of AfxGetInstanceHandle(). TRUE with *pSize (may be null)
  // and the members set to the picture's size; FALSE for id 0 (nothing changes), a missing
  // resource or data that does not decode (the old picture is gone in those two cases).
  BOOL LoadFromResource(UINT nResId, SIZE* pSize);
  // The same with the size in two integers (either may be null).
  BOOL LoadFromResource(int nResId, int* pWidth, int* pHeight);

  bool IsLoaded() const { return !m_image.IsNull(); }
  // Draws the picture at (x, y) at its own size; nothing when no picture is loaded.
  BOOL Draw(HDC hDC, int x, int y) const;

  CImage m_image;
  int m_nWidth = 0;
  int m_nHeight = 0;
  UINT m_nResId = 0;
};
