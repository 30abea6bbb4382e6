// Small drawing helpers shared by the cell statics (text static, cell tables, title cells).
#pragma once

#include "afx.h"

namespace cellgrid {

// The widget's font, or the stock OEM fixed font when there is none or it has no handle.
HGDIOBJ TableFont(CFont* pFont);
// Invalidates (with erase) and repaints at once; nothing without a window.
void RedrawNow(HWND hWnd);
// Fills r with colour (which also becomes the DC's background colour for opaque text).
void Fill(HDC hdc, const RECT& r, COLORREF colour);
// Draws text in r. A single line wider than r is drawn in a smaller copy of the DC's font, with
// a pixel to spare either side, so that no character is cut at the cell's edge.
void DrawTextIn(HDC hdc, const CString& text, RECT r, UINT format);

// A smaller copy of the DC's current font in which one line of text is at most width pixels
// wide, or nullptr when the text fits as it is (or no smaller font helps). The caller deletes it.
HFONT FittedFont(HDC hdc, const wchar_t* text, int length, int width);

}  // namespace cellgrid
