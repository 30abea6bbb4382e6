// CCtrlButtonCustom: the owner-drawn key of the Caldex panel (keyboard, soft keys, operator keys).
// A face picture (PNG from a stream) or a flat colour, an optional icon left, on top or over the
// face, and a caption of one or two lines ("\n" between them). Everything is drawn into the
// button's own memory bitmap when its state changes; painting only copies that bitmap.
#pragma once

#include <objidl.h>

#include "PngBitmap.h"
#include "afx.h"
#include "afxctrl.h"

// Sent to the parent on every release: wParam the control id, lParam (state << 16) | face id.
enum { WM_CUSTOM_BUTTON_RELEASED = WM_USER + 800 };

class CCtrlButtonCustom : public CButton {
 public:
  CCtrlButtonCustom();
  ~CCtrlButtonCustom() override;

  // Face from a PNG stream (null: no face); the button takes the picture's size plus one pixel.
  void SetImage(IStream* stream, UINT resId = 0);
  // Icon from a PNG file; mode -1 none, 0 left 30 %, 1 top half, 2 over the whole face.
  void SetIcon(const wchar_t* path, const int& mode);
  void SetText(const wchar_t* text);
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  // Redraws the memory bitmap in the current state and invalidates.
  void Redraw();

  CPngBitmap m_face;
  CPngBitmap* m_pIcon = nullptr;
  COLORREF m_crPressed = 0x000000;
  COLORREF m_crNormal = 0x7D7D00;
  COLORREF m_crFrame = 0x000000;
  COLORREF m_crText = 0x404040;
  HGDIOBJ m_hOwnedObject = nullptr;
  CFont* m_pSecondFont = nullptr;
  CFont* m_pFirstFont = nullptr;
  RECT m_rcClient = {0, 0, 0, 0};
  bool m_bTracking = false;
  bool m_bFrame = false;
  bool m_bPressed = false;
  bool m_bNormalColour = false;
  bool m_bToggle = false;
  int m_nSecondX = 0;
  int m_nSecondY = 0;
  int m_nIconMode = -1;
  UINT m_nFaceId = 0;

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void MakeBuffer();
  void DrawFace();
  HDC m_hMemDC = nullptr;
  HBITMAP m_hBuffer = nullptr;
  HGDIOBJ m_hOldBitmap = nullptr;
};
