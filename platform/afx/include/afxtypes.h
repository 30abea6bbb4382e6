// Basic value types of the framework: CPoint, CSize, CRect, plus ASSERT/VERIFY/TRACE.
#pragma once

#include <windows.h>
#include <cstdarg>

#ifndef AFX_INLINE
// Each of these words is defined only when nothing has defined it yet, so an earlier header or a
// build setting can supply its own meaning.
#define AFX_INLINE inline
#endif
// Calling-convention and export words that MFC-style declarations carry; this framework is a
// static library with the default convention, so they expand to nothing.
#ifndef AFXAPI
#define AFXAPI
#endif
#ifndef AFX_CDECL
#define AFX_CDECL
#endif
#ifndef AFX_EXT_CLASS
#define AFX_EXT_CLASS
#endif
#ifndef AFX_STATIC
#define AFX_STATIC static
#endif
#ifndef DEBUG_NEW
// A source that redefines new as DEBUG_NEW still gets plain new, because the preprocessor does not
// expand new again inside its own expansion.
#define DEBUG_NEW new
#endif

// Debug helpers. ASSERT and TRACE vanish in release builds; VERIFY always evaluates.
#ifndef ASSERT
#ifdef _DEBUG
void AfxAssertFailed(const char* file, int line, const char* expr);
// The do/while wrapper makes the macro a single statement, so it can stand before an else with its
// usual semicolon. #e passes the source text of the condition.
#define ASSERT(e) do { if (!(e)) AfxAssertFailed(__FILE__, __LINE__, #e); } while (0)
#else
// The condition is not evaluated here, so a call whose effect is needed belongs in VERIFY.
#define ASSERT(e) ((void)0)
#endif
#endif
#ifndef VERIFY
#ifdef _DEBUG
#define VERIFY(e) ASSERT(e)
#else
#define VERIFY(e) ((void)(e))
#endif
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif

// TRACE lives in afxstr.h (it formats like CString::Format).

class CSize;
// CPoint comes first and returns both types by value, so the members that do so are defined
// further down, once the types are complete.
class CRect;

// Adds no data member and no virtual function to tagPOINT and so keeps its layout. CRect::TopLeft
// and BottomRight rely on that when they view two LONGs as a CPoint.
class CPoint : public tagPOINT {
 public:
  CPoint() { x = 0; y = 0; }
  CPoint(int ix, int iy) { x = ix; y = iy; }
  CPoint(POINT pt) { x = pt.x; y = pt.y; }
  CPoint(SIZE sz) { x = sz.cx; y = sz.cy; }
  // The casts to short restore the sign that LOWORD and HIWORD drop: a low word of 0xFFFB becomes
  // -5, not 65531. Mouse messages carry such values for points left of or above the origin.
  explicit CPoint(LPARAM lp) { x = (short)LOWORD(lp); y = (short)HIWORD(lp); }

  void Offset(int dx, int dy) { x += dx; y += dy; }
  void Offset(POINT pt) { x += pt.x; y += pt.y; }
  void Offset(SIZE sz) { x += sz.cx; y += sz.cy; }
  void SetPoint(int ix, int iy) { x = ix; y = iy; }

  bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
  bool operator!=(POINT pt) const { return !(*this == pt); }
  void operator+=(SIZE sz) { x += sz.cx; y += sz.cy; }
  void operator-=(SIZE sz) { x -= sz.cx; y -= sz.cy; }
  void operator+=(POINT pt) { x += pt.x; y += pt.y; }
  void operator-=(POINT pt) { x -= pt.x; y -= pt.y; }
  CPoint operator+(SIZE sz) const { return CPoint(x + sz.cx, y + sz.cy); }
  CPoint operator-(SIZE sz) const { return CPoint(x - sz.cx, y - sz.cy); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
  // The difference of two points is a distance, hence CSize: (10,10) - (4,3) gives 6 by 7.
  // Subtracting a SIZE gives another point.
  inline CSize operator-(POINT pt) const;
  inline CRect operator+(const RECT* r) const;
  inline CRect operator-(const RECT* r) const;
};

class CSize : public tagSIZE {
 public:
  CSize() { cx = 0; cy = 0; }
  CSize(int w, int h) { cx = w; cy = h; }
  CSize(SIZE sz) { cx = sz.cx; cy = sz.cy; }
  CSize(POINT pt) { cx = pt.x; cy = pt.y; }
  // Width comes from the low word and height from the high word, both sign-extended as in
  // CPoint(LPARAM).
  explicit CSize(DWORD dw) { cx = (short)LOWORD(dw); cy = (short)HIWORD(dw); }

  void SetSize(int w, int h) { cx = w; cy = h; }
  bool operator==(SIZE sz) const { return cx == sz.cx && cy == sz.cy; }
  bool operator!=(SIZE sz) const { return !(*this == sz); }
  void operator+=(SIZE sz) { cx += sz.cx; cy += sz.cy; }
  void operator-=(SIZE sz) { cx -= sz.cx; cy -= sz.cy; }
  CSize operator+(SIZE sz) const { return CSize(cx + sz.cx, cy + sz.cy); }
  CSize operator-(SIZE sz) const { return CSize(cx - sz.cx, cy - sz.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  CPoint operator+(POINT pt) const { return CPoint(cx + pt.x, cy + pt.y); }
  CPoint operator-(POINT pt) const { return CPoint(cx - pt.x, cy - pt.y); }
};

inline CSize CPoint::operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }

class CRect : public tagRECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  CRect(LPCRECT r) { left = r->left; top = r->top; right = r->right; bottom = r->bottom; }
  // The second argument's type decides its meaning: (10,20) with the size 30 by 40 ends at
  // (40,60), while a POINT there is taken as the bottom right corner itself.
  CRect(POINT pt, SIZE sz) { left = pt.x; top = pt.y; right = pt.x + sz.cx; bottom = pt.y + sz.cy; }
  CRect(POINT tl, POINT br) { left = tl.x; top = tl.y; right = br.x; bottom = br.y; }

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // Returns a reference into the rectangle, so writing to it moves this corner alone and changes
  // the size. It depends on left and top being adjacent and in the order of x and y.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division rounds towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // An inverted rectangle counts as empty too. 5,5,5,5 is empty, yet not null for IsRectNull.
  BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Right and bottom edges are outside: 0,0,10,10 contains (9,9) but not (10,10). An inverted
  // rectangle contains no point until NormalizeRect has run.
  BOOL PtInRect(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
  BOOL EqualRect(LPCRECT r) const {
    return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
  }

  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRect(POINT tl, POINT br) { SetRect(tl.x, tl.y, br.x, br.y); }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void CopyRect(LPCRECT r) { *this = CRect(r); }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
  void OffsetRect(SIZE sz) { OffsetRect(sz.cx, sz.cy); }
  // right has to move first, since the shift is taken from the old left: 10..30 moved to 50 gives
  // right = 30 + 40 = 70, then left = 50. The width stays 20.
  void MoveToX(int x) { right += x - left; left = x; }
  void MoveToY(int y) { bottom += y - top; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  void MoveToXY(POINT pt) { MoveToXY(pt.x, pt.y); }
  // Both sides move, so the width grows by twice dx. Negative values shrink, and shrinking by more
  // than half the size leaves the rectangle inverted.
  void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
  void InflateRect(SIZE sz) { InflateRect(sz.cx, sz.cy); }
  // The fields of r are read as four margins, not as coordinates: 10,10,20,20 with margins 1,2,3,4
  // becomes 9,8,23,24.
  void InflateRect(LPCRECT r) { left -= r->left; top -= r->top; right += r->right; bottom += r->bottom; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(SIZE sz) { InflateRect(-sz.cx, -sz.cy); }
  void DeflateRect(LPCRECT r) { left += r->left; top += r->top; right -= r->right; bottom -= r->bottom; }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void NormalizeRect() {
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
  }
  // Returns FALSE and sets this rectangle to all zeros when the two do not overlap.
  BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
  // Win32 ignores an empty source rectangle here, so uniting with one gives back the other.
  BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
  // Cuts b out of a only where b spans a's full width or height, because the result must be one
  // rectangle. Otherwise a comes back unchanged.
  BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

  CRect& operator=(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; return *this; }
  bool operator==(const RECT& r) const { return EqualRect(&r) != FALSE; }
  bool operator!=(const RECT& r) const { return !EqualRect(&r); }
  void operator+=(POINT pt) { OffsetRect(pt); }
  void operator+=(SIZE sz) { OffsetRect(sz); }
  // A rectangle operand means margins and resizes, while a point or size operand moves. For the
  // bounding box of two rectangles use |=.
  void operator+=(LPCRECT r) { InflateRect(r); }
  void operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); }
  void operator-=(SIZE sz) { OffsetRect(-sz.cx, -sz.cy); }
  void operator-=(LPCRECT r) { DeflateRect(r); }
  void operator&=(const RECT& r) { ::IntersectRect(this, this, &r); }
  void operator|=(const RECT& r) { ::UnionRect(this, this, &r); }
  CRect operator+(POINT pt) const { CRect c(*this); c.OffsetRect(pt); return c; }
  CRect operator-(POINT pt) const { CRect c(*this); c.OffsetRect(-pt.x, -pt.y); return c; }
  CRect operator+(SIZE sz) const { CRect c(*this); c.OffsetRect(sz); return c; }
  CRect operator-(SIZE sz) const { CRect c(*this); c.OffsetRect(-sz.cx, -sz.cy); return c; }
  CRect operator+(LPCRECT r) const { CRect c(*this); c.InflateRect(r); return c; }
  CRect operator-(LPCRECT r) const { CRect c(*this); c.DeflateRect(r); return c; }
  CRect operator&(const RECT& r) const { CRect c; ::IntersectRect(&c, this, &r); return c; }
  CRect operator|(const RECT& r) const { CRect c; ::UnionRect(&c, this, &r); return c; }
};

inline CRect CPoint::operator+(const RECT* r) const { CRect c(r); c.OffsetRect(x, y); return c; }
// The point is the offset here as well: the result is a copy of the rectangle moved by -x and -y.
inline CRect CPoint::operator-(const RECT* r) const { CRect c(r); c.OffsetRect(-x, -y); return c; }
