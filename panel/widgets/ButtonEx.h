// CButtonEx: owner-drawn key of the emulated MDI keyboards. A flat face (colour or face bitmaps),
// one or two captions from the window text ("first\nsecond"; without a line break the text is
// the second caption), optional 3-D edges, arrow, pulse symbol and a small lamp. The key keeps
// m_bPressed while the left button is down on it and flips m_bToggle on every press; the click
// reaches the parent as the ordinary BN_CLICKED. With m_pTargetWnd set, a held key posts
// m_nMessage (wParam control id) every m_nRepeatPeriod ms.
//
// Press modes (m_nPressMode): 0 the lamp follows the button (on while held), 1 the same plus
// auto-repeat, 2 auto-repeat only (the lamp is left to the holder).
// A double click counts as a second press: the parent gets a second BN_CLICKED.
#pragma once

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"

// Drawing pieces the panel keys share.
namespace keydraw {
// The two captions of a key text: before and after the first "\n"; no break: ("", text).
void SplitCaption(const CString& text, CString& first, CString& second);
// Lamp of 2 * size + 1 pixels square at (x, y): 0 ellipse, 1 square, 2 square 2 pixels wider.
void DrawLamp(HDC hdc, int x, int y, int size, int shape, COLORREF colour);
// 3-D edge lines with pens {white 1, white 1, black 2, black 1}; sunken when pressed.
void DrawEdgePens(HDC hdc, const RECT& r, bool pressed, CPen* pens);
// Filled triangle with a 1-pixel black outline.
void DrawFilledTriangle(HDC hdc, const POINT* pts, COLORREF colour);
}  // namespace keydraw

class CButtonEx : public CButton {
 public:
  CButtonEx();
  ~CButtonEx() override;

  // Caption method 1 with both caption rectangles the client rectangle.
  void SetSingleCaption();
  // Stores the layout style (0, 3 or other) and places the two caption rectangles for it.
  void SetCaptionLayout(int nStyle);

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  virtual void DrawEdgeLines(CDC* pDC, const RECT& r);
  virtual void DrawFrame(CDC* pDC, const RECT& r);
  virtual void DrawPressedFace(CDC* pDC);
  virtual void DrawFace(CDC* pDC, const RECT& r);
  virtual void DrawTwoAreaCaption(CDC* pDC, const CString& text, const RECT& r);
  virtual void DrawLayoutCaption(CDC* pDC, const CString& text, const RECT& r);

  CFont* m_pFontA = nullptr;
  CFont* m_pFontB = nullptr;
  BOOL m_bPressed = 0;
  BOOL m_bFocused = 0;
  BOOL m_bDisabled = 0;
  BOOL m_bFlat = 0;
  BOOL m_bLedOn = 0;
  BOOL m_bInnerShape = 0;
  BOOL m_bEllipse = 0;
  BOOL m_bFrame = 0;
  BOOL m_bReserved = 0;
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
  int m_nReserved = 0;
  int m_nLedX = 3;
  int m_nLedY = 2;
  int m_nPressMode = 2;
  int m_nLedShape = 0;
  int m_nCaptionMethod = 0;
  int m_nLedSize = 3;
  BOOL m_bToggle = 0;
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
  COLORREF m_crReserved = 0;
  COLORREF m_crIconBk = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_crPulse = RGB(0, 0, 0);
  COLORREF m_crSys[6];
  BITMAP m_bmFaceInfo[2];
  CBitmap m_bmpFace[2];
  HBITMAP m_hLedBitmap[2] = {nullptr, nullptr};  // unlit, lit
  BITMAP m_bmIconInfo;
  HBITMAP m_hIconMask = nullptr;
  HBITMAP m_hIconImage = nullptr;
  CBitmap m_bmpSpare;
  UINT_PTR m_nTimerId = 0;
  CWnd* m_pTargetWnd = nullptr;
  UINT m_nRepeatPeriod = 100;
  UINT m_nMessage = WM_USER;
  CPen m_penEdge[4];

 protected:
  void StartRepeat();
  void StopRepeat();
  void Redraw() { ::InvalidateRect(m_hWnd, nullptr, FALSE); }

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void PressDown(bool doubleClick);
};
