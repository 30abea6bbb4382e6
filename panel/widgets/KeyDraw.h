// Drawing pieces both panel key classes (CButtonEx, CCustomButton) use. They live apart from
// either class so that a plug-in replacing one key class still links the other.
#pragma once

#include "afx.h"

namespace keydraw {

// The two captions of a key text: before and after the first "\n"; no break: ("", text).
void SplitCaption(const CString& text, CString& first, CString& second);
// Fills r in one colour (brush, pen and background colour) as a rounded rectangle with a
// corner ellipse of cornerW x cornerH, or as an ellipse.
void FillShape(HDC hdc, const RECT& r, COLORREF colour, bool ellipse, int cornerW, int cornerH);
// Lamp of 2 * size + 1 pixels square at (x, y): 0 ellipse, 1 square, 2 square 2 pixels wider.
void DrawLamp(HDC hdc, int x, int y, int size, int shape, COLORREF colour);
// 3-D edge lines with pens {white 1, white 1, black 2, black 1}; sunken when pressed.
void DrawEdgePens(HDC hdc, const RECT& r, bool pressed, CPen* pens);
// Filled triangle with a 1-pixel outline, both in colour.
void DrawFilledTriangle(HDC hdc, const POINT* pts, COLORREF colour);
// Copies w x h pixels of a bitmap to (x, y) with the raster operation rop.
void Blit(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, DWORD rop);
// Copies a bitmap at its own size to (x, y); nothing when it is not a bitmap.
void BlitWhole(HDC hdc, int x, int y, HBITMAP bitmap);
// The face bitmap (the second one when `second` and it exists, else the first) at the origin.
void DrawFaceBitmap(HDC hdc, CBitmap* faces, bool second);
// The key's frame: a flat key while pressed gets a sunken 3-D rectangle, any other a 2-pixel
// light rounded frame.
void DrawFrame(HDC hdc, const RECT& r, bool flatAndPressed);

}  // namespace keydraw
