// CCustomButtonST: a key of the V70 operator panel. A face with rounded corners, a picture from
// a .bmp file with one see-through colour, a caption of one or two lines and a small lamp the
// panel switches. Presses, press modes and double clicks are CPanelKey's: in modes 0 and 1 the
// lamp is lit while the left button is held, in mode 2 a press leaves it alone.
#pragma once

#include <vector>

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"
#include "PanelKey.h"

class CCustomButtonST : public CPanelKey {
 public:
  CCustomButtonST();
  ~CCustomButtonST() override;

  void SetLed(int on);
  // Appends the pieces of caption (split at every '\n' and ':') to the caption lines.
  void SetCaption(CString caption);
  // Caption shown, multi-line, lines appended from the key's window text.
  void CaptionFromWindowText();
  // The lamp of the operator keys: a circle of radius 2 at (32, 1) from the key's corner.
  void EnableLamp();
  // Loads the picture when the file exists (the key keeps its face otherwise).
  void LoadBitmapFile(CString path, COLORREF transparent);
  bool HasPicture() const { return m_hPicture != nullptr; }

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  virtual void DrawCaption(CDC* pDC, const CString& text, RECT rect);
  virtual void DrawFaceBitmap(CDC*) {}
  virtual void DrawFrame(CDC*) {}

  int m_bDrawPressed = 0;
  int m_bDisabled = 0;
  int m_bCaptionShown = 1;
  int m_bLampShown = 0;
  int m_bLampOn = 0;
  int m_nCaptionOffsetY = 0;
  int m_nCaptionOffsetX = 0;
  int m_bMultiLine = 0;
  int m_nLampRadius = 3;
  int m_nPictureOffsetY = 12;
  int m_nPictureOffsetX = 0;
  int m_nCaptionTop = 0;
  int m_nLampOffsetX = 3;
  int m_nLampOffsetY = 2;
  COLORREF m_crText = 0xFFFFFF;
  COLORREF m_crFace = 0;
  COLORREF m_crLampOff = 0x0F301B;
  COLORREF m_crLampOn = 0x00FF00;
  COLORREF m_crTransparent = 0;
  COLORREF m_crPictureBack = 0;
  HBITMAP m_hPicture = nullptr;
  int m_nPictureWidth = 0;
  int m_nPictureHeight = 0;
  HBITMAP m_hMask = nullptr;
  CFont* m_pFont = nullptr;
  std::vector<CString> m_captionLines;
  int m_nLampShape = 0;  // 0 circle, 1 square, 2 square two pixels wider

 protected:
  void SetPressLamp(bool on) override;
  void PreSubclassWindow() override;
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void FreePicture();
  void DrawPicture(HDC hdc, const RECT& area);
  void DrawLamp(HDC hdc, const RECT& r);
};
