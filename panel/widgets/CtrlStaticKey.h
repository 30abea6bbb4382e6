// CCtrlStaticKey: the picture key of the panels (emergency stop, override dials). The picture
// (PNG or bitmap) lies on a key area painted with per-state brushes; m_nState 0 normal,
// 1 greyed caption, 2 highlighted (second face pattern, dark blue plain fill, white caption).
//
// A PNG key whose picture failed to load shows the text "没加载成功" in the key (once reported to
// the debugger output too) rather than a message box from inside painting.
#pragma once

#include "CtrlStaticDisplay.h"

class CCtrlStaticKey : public CCtrlStaticDisplay {
 public:
  CCtrlStaticKey();
  ~CCtrlStaticKey() override;

  BOOL SetBitmap(UINT nResId, BOOL bRedraw) override;
  BOOL SetImageFile(LPCWSTR lpszPath, BOOL bRedraw) override;
  BOOL SetPngResource(UINT nResId, BOOL bRedraw, BOOL bResize) override;
  void DrawCaption(CDC* pDC, const RECT& rc, int nOffset) override;
  // Decodes a PNG from pStream (not released here).
  virtual BOOL SetImageStream(IStream* pStream, BOOL bRedraw, BOOL bResize);

  // Sets the state and rebuilds the brushes and caption colour for it.
  void SetState(int nState, COLORREF crFace = 0);

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  CBitmap m_bmpPattern[2];
  int m_nState = 0;
  int m_nCaptionPlace = 0;  // 0 right of the picture, 1 lower half, other none
  CBrush m_brFace;
  CBrush m_brPlain;
  CPen m_penOutline;
  COLORREF m_crStateCaption = RGB(0, 0, 0);
  bool m_bReportedMissing = false;

 protected:
  void PreSubclassWindow() override;
  void RebuildBrushes(COLORREF crFace);
  void Outline(HDC hdc, int w, int h);
};
