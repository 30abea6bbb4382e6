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
void DrawTextIn(HDC hdc, const CString& text, RECT r, UINT format);

}  // namespace cellgrid
