// CCtrlStaticDisplay: owner-drawn static showing a bitmap (resource or ".bmp" file) centred on a
// background colour with the window text beside it, or a PNG picture (resource, stream or
// ".png" file; 32-bit pictures premultiplied for per-pixel alpha).
//
// Clicks: every left button-down advances m_nClickCount through 0 .. m_nClickStates - 1 and
// sends message 6035 (WM_STATIC_CLICK_COUNT: wParam control id, lParam the new count) to the
// parent; with m_bPostClick the button-up posts WM_COMMAND (control id, code 0, lParam 0) to the
// parent. The control is made SS_NOTIFY so that real mouse clicks reach it.
#pragma once

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"
#include "atlimage.h"

enum { WM_STATIC_CLICK_COUNT = 6035 };

// Premultiplies a 32-bit picture's colour bytes by its alpha (byte * alpha / 255, truncated).
void PremultiplyImageAlpha(CImage& image);

class CCtrlStaticDisplay : public CStatic {
 public:
  CCtrlStaticDisplay();
  ~CCtrlStaticDisplay() override;

  // Bitmap resource nResId (0 keeps the current bitmap), centred in the key area.
  virtual BOOL SetBitmap(UINT nResId, BOOL bRedraw);
  // Null removes the bitmap; a ".bmp" path shows that file as the bitmap, a ".png" path as the
  // PNG picture (the control then takes the picture's size, top-left corner kept).
  virtual BOOL SetImageFile(LPCWSTR lpszPath, BOOL bRedraw);
  // "PNG" resource of this module; with bResize the control takes the picture's size.
  virtual BOOL SetPngResource(UINT nResId, BOOL bRedraw, BOOL bResize);
  virtual void DrawCaption(CDC* pDC, const RECT& rc, int nOffset);

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  HBITMAP m_hBitmap = nullptr;
  BITMAP m_bmInfo;
  CBitmap m_bmpResource;
  CImage m_image;
  CFont* m_pFont = nullptr;
  BYTE m_bPngShown = 0;
  RECT m_rcKey = {0, 0, 0, 0};
  RECT m_rcPicture = {0, 0, 0, 0};
  RECT m_rcClient = {0, 0, 0, 0};
  COLORREF m_crBackground = 0xEBE1D7;
  COLORREF m_crCaption = RGB(0, 0, 0);
  CString m_strCaption;
  int m_nClickCount = 0;
  int m_nClickStates = 2;
  BYTE m_bPostClick = 0;

 protected:
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void FreeBitmap();
  void RecalcPictureRect();
  void RedrawIf(BOOL bRedraw);
  // Loads a PNG stream into m_image (premultiplied); TRUE when it decoded.
  BOOL LoadPngStream(IStream* pStream);
  BOOL LoadPngResourceImage(UINT nResId);
  void ResizeToPicture();

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
