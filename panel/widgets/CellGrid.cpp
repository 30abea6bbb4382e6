/*
 * Fills cells and draws text that shrinks to fit them. DrawTextIn asks FittedFont for a smaller
 * font when the text is a single line, and otherwise draws with the font as it is. Both work from
 * the font selected in the DC, so callers must select theirs first.
 */
#include "CellGrid.h"

namespace cellgrid {

// The caller does not own the result and must not delete it.
HGDIOBJ TableFont(CFont* pFont) {
  if (pFont && pFont->GetSafeHandle()) return pFont->GetSafeHandle();
  return ::GetStockObject(OEM_FIXED_FONT);
}

void RedrawNow(HWND hWnd) {
  if (hWnd && ::IsWindow(hWnd)) ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// An opaque text call without text fills the rectangle without needing a brush.
void Fill(HDC hdc, const RECT& r, COLORREF colour) {
  ::SetBkColor(hdc, colour);
  ::ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

namespace {

int LineWidth(HDC hdc, const wchar_t* text, int length) {
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(hdc, text, length, &size);
  return size.cx;
}

// Text that may span lines, or is only being measured, cannot be judged by one line's width.
bool OneLine(const CString& text, UINT format) {
  return (format & (DT_WORDBREAK | DT_CALCRECT)) == 0 && text.Find(L'\n') < 0 && text.Find(L'\r') < 0;
}

}  // namespace

HFONT FittedFont(HDC hdc, const wchar_t* text, int length, int width) {
  if (!hdc || !text || length <= 0 || width <= 0) return nullptr;
  const int wide = LineWidth(hdc, text, length);
  if (wide <= width) return nullptr;
  LOGFONTW lf{};
  if (::GetObjectW(::GetCurrentObject(hdc, OBJ_FONT), sizeof lf, &lf) != sizeof lf) return nullptr;
  TEXTMETRICW tm{};
  ::GetTextMetricsW(hdc, &tm);
  const int height = lf.lfHeight != 0 ? (lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight) : tm.tmHeight;
  // A negative lfHeight means character height, a positive one cell height; the sign is kept so
  // the copy is measured the same way.
  const int sign = lf.lfHeight > 0 ? 1 : -1;
  lf.lfWidth = 0;
  // Below this a text is no longer readable anyway: it is cut instead.
  const int smallest = 6;
  // A height of 20 with 80 pixels of text in 60 starts at 15, then steps down to 8 at the latest.
  int h = height * width / wide;
  for (int tries = 0; tries < 8 && h >= smallest; ++tries, --h) {
    lf.lfHeight = sign * h;
    HFONT font = ::CreateFontIndirectW(&lf);
    if (!font) return nullptr;
    // Selected only for measuring; the DC's font is put back before this one is returned or
    // deleted.
    HGDIOBJ old = ::SelectObject(hdc, font);
    const int now = LineWidth(hdc, text, length);
    ::SelectObject(hdc, old);
    if (now <= width) return font;
    ::DeleteObject(font);
  }
  return nullptr;
}

void DrawTextIn(HDC hdc, const CString& text, RECT r, UINT format) {
  if (text.IsEmpty()) return;
  // The 2 pixels match the one-pixel inset on each side below; a 50-pixel cell asks for 48.
  HFONT fitted = OneLine(text, format) ? FittedFont(hdc, text.GetString(), text.GetLength(), r.right - r.left - 2)
                                       : nullptr;
  if (!fitted) {
    ::DrawTextW(hdc, text.GetString(), text.GetLength(), &r, format);
    return;
  }
  HGDIOBJ old = ::SelectObject(hdc, fitted);
  r.left += 1;
  r.right -= 1;
  ::DrawTextW(hdc, text.GetString(), text.GetLength(), &r, format);
  ::SelectObject(hdc, old);
  ::DeleteObject(fitted);
}

}  // namespace cellgrid
