#include "CellGrid.h"

namespace cellgrid {

HGDIOBJ TableFont(CFont* pFont) {
  if (pFont && pFont->GetSafeHandle()) return pFont->GetSafeHandle();
  return ::GetStockObject(OEM_FIXED_FONT);
}

void RedrawNow(HWND hWnd) {
  if (hWnd && ::IsWindow(hWnd)) ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void Fill(HDC hdc, const RECT& r, COLORREF colour) {
  ::SetBkColor(hdc, colour);
  ::ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void DrawTextIn(HDC hdc, const CString& text, RECT r, UINT format) {
  if (text.IsEmpty()) return;
  ::DrawTextW(hdc, text.GetString(), text.GetLength(), &r, format);
}

}  // namespace cellgrid
