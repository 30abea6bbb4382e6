// CCustomButton: owner-drawn key of the machine operator panels. Its face is a picture from a
// ".bmp" file (one colour made transparent, showing the face colour) or a plain shape, with
// caption lines, an optional status lamp (SetLed), a dark label box, a jog arrow, 3-D edges and
// a frame. Presses, press modes, auto-repeat and double clicks are CPanelKey's.
//
// SetLed may be called from any thread: it only stores the flag and invalidates the window
// through the system (no framework object or per-thread state is touched).
#pragma once

#include <vector>

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"
#include "PanelKey.h"

class CCustomButton : public CPanelKey {
 public:
  CCustomButton();
  ~CCustomButton() override;

  // Appends caption lines: a line break or a colon ends a line (the colon is dropped).
  void SetCaption(const CString& text);
  void SetLed(BOOL bOn);
  // Loads the picture when the file exists and masks out crTransparent; FALSE otherwise (the
  // key keeps its face colour and captions).
  BOOL LoadBitmapFile(const CString& path, COLORREF crTransparent);
  // Drops the picture and its mask.
  void FreePicture();

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  virtual void DrawCaption(CDC* pDC, const CString& text, const RECT& r);
  virtual void DrawFace(CDC* pDC);
  virtual void DrawFrame(CDC* pDC, const RECT& r);

  BOOL m_bFocused = 0;
  BOOL m_bDisabled = 0;
  BOOL m_bFlat = 0;
  BOOL m_bCaptionsAtTop = 0;
  BOOL m_bCaptions = 1;
  BOOL m_bLed = 0;
  volatile LONG m_bLedOn = 0;
  int m_nCaptionY = 0;
  BOOL m_bArrow = 0;
  BOOL m_bFrame = 0;
  BOOL m_bMouseOver = 0;
  BOOL m_bTrackAlways = 0;
  BOOL m_bFaceByToggle = 0;
  BOOL m_bInnerShape = 0;
  BOOL m_bLabelBox = 0;
  BOOL m_bSplitCaption = 0;
  BOOL m_bEllipse = 0;
  BOOL m_bEdges = 0;
  // With both a picture and a caption: the picture at the top (scaled down to fit when the key
  // is short) and the caption below it, so that neither covers the other.
  BOOL m_bPictureOverCaption = 0;
  // The part of the picture that is not transparent (the whole picture when unknown).
  RECT m_rcPictureInk = {0, 0, 0, 0};
  int m_nArrowDir = -1;
  int m_nLedSize = 3;
  int m_nCaptionTop = 12;
  int m_nCaptionLeft = 0;
  int m_nTextTop = 0;
  int m_nCaptionX = 0;
  int m_nLedX = 3;
  int m_nLedY = 2;
  COLORREF m_crText = RGB(255, 255, 255);
  COLORREF m_crFace = RGB(0, 0, 0);
  COLORREF m_crInner = RGB(0x40, 0x40, 0x40);
  COLORREF m_crLedOff = 0x0F301B;
  COLORREF m_crLedOn = 0x00FF00;
  COLORREF m_crTransparent = RGB(255, 0, 255);
  COLORREF m_crPictureBk = RGB(255, 255, 255);  // white lets the mask keep the face
  CBitmap m_bmpFace[2];
  HBITMAP m_hLedBitmap[2] = {nullptr, nullptr};
  BITMAP m_bmPicture;
  HBITMAP m_hPictureMask = nullptr;
  HBITMAP m_hPicture = nullptr;
  CFont* m_pFont = nullptr;
  CFont* m_pFont2 = nullptr;
  std::vector<CString> m_captionLines;
  UINT m_nButtonType = BS_PUSHBUTTON;
  int m_nLedShape = 0;
  CPen m_penEdge[4];

 protected:
  void PreSubclassWindow() override;
  // Stored atomically: the lamp may also be set from another thread (SetLed).
  void SetPressLamp(bool on) override { ::InterlockedExchange(&m_bLedOn, on ? 1 : 0); }

  afx_msg void OnDestroy();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
