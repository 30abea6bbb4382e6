// CButtonEx: owner-drawn key of the emulated MDI keyboards. A flat face (colour or face bitmaps),
// one or two captions from the window text ("first\nsecond"; without a line break the text is
// the second caption), optional 3-D edges, arrow, pulse symbol and a small lamp. Presses, press
// modes, auto-repeat and double clicks are CPanelKey's; the click reaches the parent as the
// ordinary BN_CLICKED.
#pragma once

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"
#include "PanelKey.h"

class CButtonEx : public CPanelKey {
 public:
  CButtonEx();
  ~CButtonEx() override;

  // Caption method 1 with both caption rectangles the client rectangle.
  void SetSingleCaption();
  // Stores the layout style (0, 3 or other) and places the two caption rectangles for it.
  void SetCaptionLayout(int nStyle);

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  virtual void DrawFrame(CDC* pDC, const RECT& r);
  virtual void DrawFace(CDC* pDC, const RECT& r);
  virtual void DrawTwoAreaCaption(CDC* pDC, const CString& text, const RECT& r);
  virtual void DrawLayoutCaption(CDC* pDC, const CString& text, const RECT& r);

  CFont* m_pFontA = nullptr;
  CFont* m_pFontB = nullptr;
  BOOL m_bFocused = 0;
  BOOL m_bDisabled = 0;
  BOOL m_bFlat = 0;
  BOOL m_bLedOn = 0;
  BOOL m_bInnerShape = 0;
  BOOL m_bEllipse = 0;
  BOOL m_bFrame = 0;
  BOOL m_bFaceByToggle = 0;
  BOOL m_bCaptions = 1;
  BOOL m_bLed = 0;
  BOOL m_bArrow = 0;
  BOOL m_bPulse = 0;
  BOOL m_bWhiteOutline = 0;
  BOOL m_bEdges = 0;
  int m_nCaptionStyle = -1;
  int m_nCaptionTop = 12;
  int m_nCaptionLeft = 0;
  int m_nTextTop = 0;
  int m_nLedX = 3;
  int m_nLedY = 2;
  int m_nLedShape = 0;
  int m_nCaptionMethod = 0;
  int m_nLedSize = 3;
  int m_nArrowDir = -1;  // 1 down, 2 right, 3 left, other up
  int m_nCornerW = 8;
  int m_nCornerH = 8;
  RECT m_rcCaption1 = {0, 0, 0, 0};
  RECT m_rcCaption2 = {0, 0, 0, 0};
  COLORREF m_crText = 0x192C65;
  COLORREF m_crFace = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_crInner = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_crLedOff = 0x0F301B;
  COLORREF m_crLedOn = 0x00FF00;
  COLORREF m_crIconBk = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_crPulse = RGB(0, 0, 0);
  CBitmap m_bmpFace[2];
  HBITMAP m_hLedBitmap[2] = {nullptr, nullptr};  // unlit, lit
  BITMAP m_bmIconInfo;
  HBITMAP m_hIconMask = nullptr;
  HBITMAP m_hIconImage = nullptr;
  CPen m_penEdge[4];

 protected:
  void SetPressLamp(bool on) override { m_bLedOn = on; }

  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
