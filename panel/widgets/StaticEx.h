// CStaticEx: a static that keeps a persistent off-screen image of its client area (a memory DC
// with a compatible bitmap). Derived widgets draw into the image; painting only copies it.
#pragma once

#include "afx.h"
#include "afxctrl.h"

class CStaticEx : public CStatic {
 public:
  CStaticEx();
  ~CStaticEx() override;

  // (Re)creates the image with rect's size, filled with m_crMemBackground; an earlier image is
  // freed. Needs a window; without one nothing is made.
  void CreateMemoryDC(const RECT& rect);

  CGdiObject* m_pOldBitmap = nullptr;
  CDC m_memDC;
  COLORREF m_crMemBackground = 0;
  RECT m_rcClient{};
  unsigned m_nImage = 0;  // counts the images made: what was drawn into an earlier one is gone

 private:
  void FreeMemoryDC();
  HBITMAP m_hMemBitmap = nullptr;
  HGDIOBJ m_hOldBitmap = nullptr;
};
