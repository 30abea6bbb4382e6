/*
 * Draws the parts of a key straight onto a device context with GDI: shapes, lamps, edges,
 * triangles, bitmaps and frames. The functions share no state. Where one makes its own pen or
 * brush, the scoped selection is declared after it, so it leaves the context before the object is
 * destroyed.
 */
#include "KeyDraw.h"

namespace keydraw {

// Only the first break counts: "A\nB\nC" gives "A" and "B\nC". The text must not be the same
// object as first, because it is read again after first has been written.
void SplitCaption(const CString& text, CString& first, CString& second) {
  const int br = text.Find(L'\n');
  if (br < 0) {
    first.Empty();
    second = text;
  } else {
    first = text.Left(br);
    second = text.Mid(br + 1);
  }
}

void FillShape(HDC hdc, const RECT& r, COLORREF colour, bool ellipse, int cornerW, int cornerH) {
  CBrush brush;
  brush.CreateSolidBrush(colour);
  CPen pen;
  // The pen has the fill's colour so that the outline blends in; otherwise the pen already in the
  // context would draw a border.
  pen.CreatePen(PS_SOLID, 1, colour);
  CScopedSelect useBrush(hdc, brush);
  CScopedSelect usePen(hdc, pen);
  ::SetBkColor(hdc, colour);
  if (ellipse) {
    ::Ellipse(hdc, r.left, r.top, r.right, r.bottom);
  } else {
    ::RoundRect(hdc, r.left, r.top, r.right, r.bottom, cornerW, cornerH);
  }
}

void DrawLamp(HDC hdc, int x, int y, int size, int shape, COLORREF colour) {
  // GDI leaves out the right and bottom edge, so x + side covers exactly side pixels: size 3 gives
  // 7, and shape 2 is then 9 wide and 7 high.
  const int side = 2 * size + 1;
  CBrush brush;
  brush.CreateSolidBrush(colour);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, colour);
  CScopedSelect useBrush(hdc, brush);
  CScopedSelect usePen(hdc, pen);
  switch (shape) {
    case 0:
      ::Ellipse(hdc, x, y, x + side, y + side);
      break;
    case 1:
      ::Rectangle(hdc, x, y, x + side, y + side);
      break;
    case 2:
      ::Rectangle(hdc, x, y, x + side + 2, y + side);
      break;
    default:
      break;
  }
}

// Raised, the left and top edges are white and the right and bottom black; pressed, the pens
// change places with the opposite side. The array must hold four pens.
void DrawEdgePens(HDC hdc, const RECT& r, bool pressed, CPen* pens) {
  // pens: 0 white, 1 white, 2 black 2 px, 3 black 1 px.
  HPEN left = pressed ? (HPEN)pens[3].GetSafeHandle() : (HPEN)pens[0].GetSafeHandle();
  HPEN top = pressed ? (HPEN)pens[2].GetSafeHandle() : (HPEN)pens[1].GetSafeHandle();
  HPEN right = pressed ? (HPEN)pens[0].GetSafeHandle() : (HPEN)pens[3].GetSafeHandle();
  HPEN bottom = pressed ? (HPEN)pens[1].GetSafeHandle() : (HPEN)pens[2].GetSafeHandle();
  // The plain SelectObject calls below replace this pen; leaving the scope puts the context's
  // first pen back, so none of the caller's pens stays selected.
  CScopedSelect keep(hdc, left);
  ::MoveToEx(hdc, r.left, r.bottom - 1, nullptr);
  ::LineTo(hdc, r.left, r.top);
  ::SelectObject(hdc, top);
  ::MoveToEx(hdc, r.left, r.top, nullptr);
  ::LineTo(hdc, r.right - 1, r.top);
  ::SelectObject(hdc, right);
  ::MoveToEx(hdc, r.right - 1, r.bottom - 1, nullptr);
  ::LineTo(hdc, r.right - 1, r.top);
  ::SelectObject(hdc, bottom);
  ::MoveToEx(hdc, r.left, r.bottom - 1, nullptr);
  ::LineTo(hdc, r.right - 1, r.bottom - 1);
}

// Reads three points. The lines between BeginPath and EndPath are only recorded; the last call
// outlines and fills them together.
void DrawFilledTriangle(HDC hdc, const POINT* pts, COLORREF colour) {
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, colour);
  CBrush brush;
  brush.CreateSolidBrush(colour);
  CScopedSelect usePen(hdc, pen);
  CScopedSelect useBrush(hdc, brush);
  ::BeginPath(hdc);
  ::MoveToEx(hdc, pts[0].x, pts[0].y, nullptr);
  ::LineTo(hdc, pts[1].x, pts[1].y);
  ::LineTo(hdc, pts[2].x, pts[2].y);
  ::LineTo(hdc, pts[0].x, pts[0].y);
  ::EndPath(hdc);
  ::StrokeAndFillPath(hdc);
}

void Blit(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, DWORD rop) {
  HDC mem = ::CreateCompatibleDC(hdc);
  if (mem == nullptr) return;
  {
    // The inner block ends before DeleteDC, so the bitmap is released from the memory context
    // first and can be selected again elsewhere.
    CScopedSelect use(mem, bitmap);
    ::BitBlt(hdc, x, y, w, h, mem, 0, 0, rop);
  }
  ::DeleteDC(mem);
}

void BlitWhole(HDC hdc, int x, int y, HBITMAP bitmap) {
  BITMAP bm;
  if (bitmap == nullptr || !::GetObjectW(bitmap, sizeof bm, &bm)) return;
  Blit(hdc, x, y, bm.bmWidth, bm.bmHeight, bitmap, SRCCOPY);
}

void DrawFaceBitmap(HDC hdc, CBitmap* faces, bool second) {
  int i = second ? 1 : 0;
  if (!faces[i].GetSafeHandle()) i = 0;
  BlitWhole(hdc, 0, 0, (HBITMAP)faces[i].GetSafeHandle());
}

void DrawFrame(HDC hdc, const RECT& r, bool flatAndPressed) {
  if (flatAndPressed) {
    CDC::FromHandle(hdc)->Draw3dRect(&r, ::GetSysColor(COLOR_3DSHADOW), ::GetSysColor(COLOR_3DHILIGHT));
    return;
  }
  CRgn rgn;
  rgn.CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, 8, 8);
  CBrush brush;
  // A COLORREF keeps blue in its high byte, so this is red 0xE0, green 0xE4 and blue 0xE4.
  brush.CreateSolidBrush(0xE4E4E0);
  ::FrameRgn(hdc, rgn, brush, 2, 2);
}

}  // namespace keydraw
