// GDI wrappers and CDC: drawings read back as pixels from a memory DC, ownership, and handle leaks.
#include <gtest/gtest.h>

#include <string>

#include "afxgdi.h"

// Readable failures for geometry.
void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
// Has to stay at global scope beside the geometry types: gtest finds PrintTo by argument-dependent
// lookup, so in the unnamed namespace below it would not be picked up for CPoint.
void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace {

// A 32-bit DIB section selected into a memory DC: drawing target with readable pixels.
class Canvas {
 public:
  // A new memory DC holds only a 1x1 monochrome bitmap, so the DIB section must be selected before
  // the first fill. That fill also leaves the DC's background colour set to the canvas background.
  Canvas(int w, int h, COLORREF background = RGB(255, 255, 255)) : w_(w), h_(h) {
    dc.CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap.CreateDIBSection32(w, h, &bits, true);
    old_ = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, w, h, background);
  }
  // Members are destroyed in reverse order, the bitmap before the DC. GDI does not delete a bitmap
  // that is still selected into a DC, so it has to be swapped out here first.
  ~Canvas() { dc.SelectObject(old_); }
  // Coordinates are logical, so a moved origin shifts what is read, and a point outside the
  // current clip region yields CLR_INVALID instead of a colour.
  COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
  // How many pixels in the rectangle have this colour.
  int Count(const CRect& r, COLORREF c) const {
    // Right and bottom are exclusive, as in GDI, so an empty or inverted rectangle counts 0. Only
    // exact colour matches count; blended or antialiased pixels do not.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
    return n;
  }
  CDC dc;
  CBitmap bitmap;

 private:
  int w_, h_;
  CBitmap* old_;
};

// The 32-bit surface stores these values unchanged, which is what allows exact comparison with the
// pixels read back.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// Covers the whole process, not just objects made by a test, so only differences between two
// readings mean anything.
DWORD GdiCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

}  // namespace

TEST(Dc, SolidFillsAndThreeDFrames) {
  Canvas c(40, 30);
  c.dc.FillSolidRect(CRect(2, 2, 12, 12), kRed);
  EXPECT_EQ(kRed, c.dc.GetBkColor());  // callers rely on the fill colour becoming the background
  // 2 to 12 is 10 pixels each way, hence 100. Counting over the whole canvas also shows that
  // nothing spilled outside the rectangle.
  EXPECT_EQ(100, c.Count(CRect(0, 0, 40, 30), kRed));
  c.dc.FillSolidRect(20, 20, -5, -5, kBlue);  // negative extents are normalised
  EXPECT_EQ(25, c.Count(CRect(0, 0, 40, 30), kBlue));

  Canvas f(20, 20);
  f.dc.Draw3dRect(CRect(2, 2, 12, 10), kWhite == 0 ? 0 : RGB(255, 255, 0), RGB(55, 55, 55));
  const COLORREF tl = RGB(255, 255, 0), br = RGB(55, 55, 55);
  // The rectangle (2,2,12,10) has its last column at x = 11 and its last row at y = 9. The top
  // edge therefore stops at x = 10 and the left edge at y = 8.
  const struct { int x, y; COLORREF expected; } px[] = {
      {2, 2, tl},   {10, 2, tl},  {2, 8, tl},    // top and left edges
      {11, 2, br},  {11, 9, br},  {2, 9, br},    // right and bottom edges own their corners
      {5, 5, kWhite}, {12, 5, kWhite}, {5, 10, kWhite},  // inside and outside untouched
  };
  for (auto& p : px) EXPECT_EQ(p.expected, f.At(p.x, p.y)) << p.x << "," << p.y;
}

TEST(Dc, SelectObjectReturnsPreviousWrappers) {
  Canvas c(40, 40);
  CPen pen(PS_SOLID, 1, kBlue);
  CBrush brush(kGreen);
  CPen* oldPen = c.dc.SelectObject(&pen);
  CBrush* oldBrush = c.dc.SelectObject(&brush);
  ASSERT_NE(nullptr, oldPen);
  // A fresh DC starts with the stock black pen and white brush, so those are the previous objects
  // reported by the first selections.
  EXPECT_EQ(GetStockObject(BLACK_PEN), oldPen->GetSafeHandle());
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), oldBrush->GetSafeHandle());
  EXPECT_EQ(&pen, c.dc.GetCurrentPen());  // the owning wrapper, not a temporary
  c.dc.Rectangle(5, 5, 15, 15);
  EXPECT_EQ(kBlue, c.At(5, 5));
  // Rectangle leaves out its right and bottom coordinates: the outline of (5,5,15,15) ends at 14,
  // and 15 is still canvas.
  EXPECT_EQ(kBlue, c.At(14, 14));
  EXPECT_EQ(kGreen, c.At(10, 10));
  EXPECT_EQ(kWhite, c.At(15, 15));
  c.dc.Ellipse(CRect(20, 20, 40, 40));
  EXPECT_EQ(kGreen, c.At(30, 30));
  EXPECT_EQ(kWhite, c.At(20, 20));  // the corner is outside the ellipse
  // Selecting the old objects back returns the test's own wrappers by address. It also releases
  // the pen and brush, which are destroyed before the canvas and could not be deleted while
  // selected.
  EXPECT_EQ(&pen, c.dc.SelectObject(oldPen));
  EXPECT_EQ(&brush, c.dc.SelectObject(oldBrush));
  CGdiObject* stock = c.dc.SelectStockObject(NULL_BRUSH);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), stock->GetSafeHandle());
  c.dc.SelectObject(stock);
  // Null wrappers give null handles instead of crashing (MFC code passes them around freely).
  CFont* none = nullptr;
  EXPECT_EQ(nullptr, none->GetSafeHandle());
  CDC* noDc = nullptr;
  EXPECT_EQ(nullptr, noDc->GetSafeHdc());
}

TEST(Dc, ScopedSelectionsRestoreInReverseOrder) {
  Canvas c(20, 20);
  CPen red(PS_SOLID, 1, kRed);
  CPen blue(PS_SOLID, 1, kBlue);
  {
    CScopedSelect outer(&c.dc, &red);
    EXPECT_EQ(red.GetSafeHandle(), ::GetCurrentObject(c.dc, OBJ_PEN));
    {
      // Uses the raw handle form, nested inside the wrapper form, to show that both restore what
      // was current when they were constructed.
      CScopedSelect inner(c.dc.GetSafeHdc(), blue.GetSafeHandle());
      EXPECT_EQ(blue.GetSafeHandle(), ::GetCurrentObject(c.dc, OBJ_PEN));
    }
    EXPECT_EQ(red.GetSafeHandle(), ::GetCurrentObject(c.dc, OBJ_PEN));
    // Nothing to select (a widget without a font): the DC keeps what it has.
    CScopedSelect none(&c.dc, static_cast<CFont*>(nullptr));
    // With no DC there is nothing to select into, so the blue pen must not turn up in the canvas
    // either.
    CScopedSelect noDc(static_cast<CDC*>(nullptr), &blue);
    EXPECT_EQ(red.GetSafeHandle(), ::GetCurrentObject(c.dc, OBJ_PEN));
  }
  // By now the two empty selections and the outer one have been unwound, and only the outer one
  // had a pen to put back.
  EXPECT_EQ(GetStockObject(BLACK_PEN), ::GetCurrentObject(c.dc, OBJ_PEN));
}

TEST(Fonts, FirstInstalledFaceSkipsMissingOnes) {
  const wchar_t* missing = L"No Such Face 7f3a";
  EXPECT_FALSE(AfxFontFaceInstalled(missing));
  EXPECT_FALSE(AfxFontFaceInstalled(L""));
  EXPECT_FALSE(AfxFontFaceInstalled(nullptr));
  EXPECT_EQ(nullptr, AfxFirstInstalledFace({missing}));
  // Any family the system lists is installed by definition; take the first it offers.
  LOGFONTW any = {};
  // DEFAULT_CHARSET with an empty face name makes the enumeration cover the installed families in
  // every character set.
  any.lfCharSet = DEFAULT_CHARSET;
  std::wstring listed;
  HDC screen = ::GetDC(nullptr);
  struct Take {
    static int CALLBACK First(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM out) {
      // Returning 1 carries on with the next family, while the 0 below stops the enumeration, so
      // the string ends up with the first acceptable name.
      if (lf->lfFaceName[0] == L'@') return 1;  // vertical variants are not faces of their own
      *reinterpret_cast<std::wstring*>(out) = lf->lfFaceName;
      return 0;
    }
  };
  ::EnumFontFamiliesExW(screen, &any, Take::First, reinterpret_cast<LPARAM>(&listed), 0);
  ::ReleaseDC(nullptr, screen);
  ASSERT_FALSE(listed.empty());
  EXPECT_TRUE(AfxFontFaceInstalled(listed.c_str()));
  // The installed face sits between two missing ones, so the search has to pass over a failure and
  // then stop at the first match.
  const wchar_t* chosen = AfxFirstInstalledFace({missing, listed.c_str(), L"Another Missing Face"});
  ASSERT_NE(nullptr, chosen);
  // Compares text, not pointers, because one side is a std::wstring.
  EXPECT_EQ(listed, chosen);
}

TEST(Dc, LinesPolygonsAndPaths) {
  Canvas c(60, 60);
  CPen pen(PS_SOLID, 1, kRed);
  CPen* old = c.dc.SelectObject(&pen);
  // MoveTo returns the position it replaces, which is the origin in a new DC.
  EXPECT_EQ(CPoint(0, 0), c.dc.MoveTo(5, 5));
  c.dc.LineTo(25, 5);
  EXPECT_EQ(CPoint(25, 5), c.dc.GetCurrentPosition());
  EXPECT_EQ(kRed, c.At(15, 5));
  EXPECT_EQ(kWhite, c.At(25, 5));  // the end point is not drawn
  c.dc.SelectObject(old);

  CBrush black(kBlack);
  CBrush* oldBrush = c.dc.SelectObject(&black);
  POINT tri[] = {{10, 20}, {30, 20}, {20, 40}};
  c.dc.Polygon(tri, 3);
  EXPECT_EQ(kBlack, c.At(20, 25));
  // At y = 38 the triangle has narrowed to about x = 19 to 21, so x = 11 is well outside even
  // though it lies within the bounding box.
  EXPECT_EQ(kWhite, c.At(11, 38));
  c.dc.SelectObject(oldBrush);

  // A filled region made from a path (the way keys draw their arrow heads).
  c.dc.BeginPath();
  // Between BeginPath and EndPath these calls are recorded rather than drawn. The figure has to be
  // closed and the bracket ended before a region can be made from it.
  c.dc.MoveTo(40, 40);
  c.dc.LineTo(58, 40);
  c.dc.LineTo(49, 58);
  c.dc.CloseFigure();
  c.dc.EndPath();
  CRgn rgn;
  ASSERT_TRUE(rgn.CreateFromPath(&c.dc));
  EXPECT_TRUE(rgn.PtInRegion(49, 45));
  // The left edge runs from (40,40) to (49,58) and is near x = 48 at y = 56, so x = 41 falls
  // outside.
  EXPECT_FALSE(rgn.PtInRegion(41, 56));
  CBrush blue(kBlue);
  c.dc.FillRgn(&rgn, &blue);
  EXPECT_EQ(kBlue, c.At(49, 45));
  EXPECT_EQ(kWhite, c.At(41, 56));
}

TEST(Dc, RegionsAndClipping) {
  CRgn a, b, both;
  a.CreateRectRgn(0, 0, 20, 20);
  b.CreateEllipticRgn(10, 10, 30, 30);
  // CombineRgn needs a destination region that already exists; its contents are overwritten, so an
  // empty one will do.
  both.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(COMPLEXREGION, both.CombineRgn(&a, &b, RGN_OR));
  EXPECT_TRUE(both.PtInRegion(CPoint(2, 2)));
  EXPECT_TRUE(both.PtInRegion(CPoint(25, 20)));
  // The ellipse is centred on (20,20) with a radius of 10. (25,20) is inside it, while (29,2) is
  // in neither shape.
  EXPECT_FALSE(both.PtInRegion(CPoint(29, 2)));
  CRect box;
  both.GetRgnBox(&box);
  EXPECT_EQ(CPoint(0, 0), box.TopLeft());
  EXPECT_NEAR(30, box.right, 1);  // the ellipse's last row and column depend on the rasteriser
  EXPECT_NEAR(30, box.bottom, 1);
  // Replaces the whole contents of the region, so (2,2), which was inside the union, no longer is.
  both.SetRectRgn(CRect(5, 5, 6, 6));
  EXPECT_TRUE(both.PtInRegion(5, 5));
  EXPECT_FALSE(both.PtInRegion(2, 2));
  CRgn round;
  round.CreateRoundRectRgn(0, 0, 20, 20, 8, 8);
  EXPECT_FALSE(round.PtInRegion(0, 0));
  EXPECT_TRUE(round.PtInRegion(10, 10));
  POINT diamond[] = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
  CRgn poly;
  poly.CreatePolygonRgn(diamond, 4, ALTERNATE);
  EXPECT_TRUE(poly.PtInRegion(10, 10));
  // The diamond covers points whose horizontal and vertical distances from (10,10) add up to at
  // most 10; for (1,1) the sum is 18.
  EXPECT_FALSE(poly.PtInRegion(1, 1));

  Canvas c(40, 40);
  int saved = c.dc.SaveDC();
  c.dc.IntersectClipRect(10, 10, 20, 20);
  c.dc.ExcludeClipRect(CRect(10, 10, 12, 12));
  CRect clip;
  c.dc.GetClipBox(&clip);
  // The clip box is the bounding rectangle of the clip region, so cutting a 2x2 corner out does
  // not shrink it. The fill count below does show the hole.
  EXPECT_EQ(CRect(10, 10, 20, 20), clip);
  c.dc.FillSolidRect(0, 0, 40, 40, kRed);
  EXPECT_EQ(100 - 4, c.Count(CRect(0, 0, 40, 40), kRed));
  // Drops both clip changes at once; otherwise the region selected next would be tested against a
  // DC whose state was still altered.
  c.dc.RestoreDC(saved);
  CRgn clipRgn;
  clipRgn.CreateRectRgn(30, 30, 35, 35);
  c.dc.SelectClipRgn(&clipRgn);
  c.dc.FillSolidRect(0, 0, 40, 40, kBlue);
  // 5x5 pixels. The clip region is still selected while counting, so points outside it read as
  // CLR_INVALID and cannot match blue.
  EXPECT_EQ(25, c.Count(CRect(0, 0, 40, 40), kBlue));
}

TEST(Dc, TextMeasuredAndDrawn) {
  Canvas c(200, 60);
  CFont font;
  // A negative height asks for a character height without internal leading. That is why tmHeight
  // minus tmInternalLeading must come to 20 further down, not tmHeight itself.
  ASSERT_TRUE(font.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"));
  LOGFONTW lf;
  font.GetLogFont(&lf);
  EXPECT_EQ(-20, lf.lfHeight);
  EXPECT_EQ(FW_BOLD, lf.lfWeight);
  CFont* old = c.dc.SelectObject(&font);
  CSize one = c.dc.GetTextExtent(L"W", 1);
  CSize two = c.dc.GetTextExtent(CString(L"WW"));
  EXPECT_GT(one.cx, 0);
  // The extent is the sum of the advance widths, so repeated letters scale exactly; DT_CALCRECT
  // has to agree with four of them.
  EXPECT_EQ(2 * one.cx, two.cx);
  TEXTMETRICW tm;
  ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
  EXPECT_EQ(20, tm.tmHeight - tm.tmInternalLeading);
  CRect calc(0, 0, 0, 0);
  c.dc.DrawText(CString(L"WWWW"), &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(4 * one.cx, calc.Width());
  EXPECT_EQ(0, c.Count(CRect(0, 0, 200, 60), kBlack));  // DT_CALCRECT draws nothing
  c.dc.SetTextColor(kBlack);
  c.dc.SetBkMode(TRANSPARENT);
  CRect box(100, 0, 200, 60);
  c.dc.DrawText(L"WW", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Only fully black pixels count and antialiased edges are missed, so the bound is kept low. The
  // check after it shows that centring kept the text inside the right half.
  EXPECT_GT(c.Count(box, kBlack), 10);
  EXPECT_EQ(0, c.Count(CRect(0, 0, 100, 60), kBlack));
  c.dc.TextOut(2, 2, CString(L"W"));
  EXPECT_GT(c.Count(CRect(0, 0, 2 + one.cx, 40), kBlack), 5);
  c.dc.SetBkMode(OPAQUE);
  c.dc.SetBkColor(kGreen);
  CRect opaque(0, 40, 20, 60);
  // With ETO_OPAQUE the rectangle is filled with the background colour even though the string is
  // empty.
  c.dc.ExtTextOut(0, 40, ETO_OPAQUE, &opaque, CString(), nullptr);
  EXPECT_EQ(kGreen, c.At(10, 50));
  CString face;
  c.dc.GetTextFace(face);
  EXPECT_FALSE(face.IsEmpty());
  c.dc.SelectObject(old);

  CFont point;
  ASSERT_TRUE(point.CreatePointFont(120, L"Arial"));
  point.GetLogFont(&lf);
  HDC screen = GetDC(nullptr);
  // CreatePointFont takes tenths of a point, so 120 is 12 points. At 96 dpi that gives 96 * 12 /
  // 72 = 16, stored as -16.
  EXPECT_EQ(-MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 12, 72), lf.lfHeight);
  ReleaseDC(nullptr, screen);
}

TEST(Dc, BlitsStretchTransparencyAlphaAndGradient) {
  Canvas src(10, 10, kRed);
  src.dc.FillSolidRect(0, 0, 5, 10, kGreen);  // left half green, right half red
  Canvas dst(40, 40, kBlue);
  dst.dc.BitBlt(0, 0, 10, 10, &src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(kGreen, dst.At(1, 1));
  EXPECT_EQ(kRed, dst.At(8, 8));
  // COLORONCOLOR repeats pixels without blending, so the doubled image holds pure colours: the
  // green half becomes 10 x 20 = 200 pixels.
  dst.dc.SetStretchBltMode(COLORONCOLOR);
  dst.dc.StretchBlt(20, 0, 20, 20, &src.dc, 0, 0, 10, 10, SRCCOPY);
  EXPECT_EQ(100 * 2, dst.Count(CRect(20, 0, 40, 20), kGreen));
  // Transparent copy: the green key colour keeps the destination.
  Canvas t(10, 10, kBlue);
  t.dc.TransparentBlt(0, 0, 10, 10, &src.dc, 0, 0, 10, 10, kGreen);
  EXPECT_EQ(kBlue, t.At(1, 1));
  EXPECT_EQ(kRed, t.At(8, 1));
  // Constant alpha: half red over blue.
  Canvas a(10, 10, kBlue);
  // The last field is 0, so per-pixel alpha is ignored and only the constant 128 applies: red
  // becomes 255 * 128 / 255 = 128 and blue keeps 255 * 127 / 255 = 127.
  BLENDFUNCTION bf = {AC_SRC_OVER, 0, 128, 0};
  a.dc.AlphaBlend(0, 0, 10, 10, &src.dc, 0, 0, 10, 10, bf);
  COLORREF mixed = a.At(8, 5);
  EXPECT_NEAR(128, GetRValue(mixed), 2);
  EXPECT_NEAR(127, GetBValue(mixed), 2);
  // Horizontal gradient black to white.
  Canvas g(101, 4);
  // Vertex colours are 16 bits per channel with the visible value in the high byte, so 0xFF00 is
  // 255. At x = 50 of 101 the result is about 126.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {101, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT gr = {0, 1};
  ASSERT_TRUE(g.dc.GradientFill(v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
  EXPECT_LT(GetRValue(g.At(0, 1)), 8);
  EXPECT_GT(GetRValue(g.At(100, 1)), 245);
  EXPECT_NEAR(127, GetRValue(g.At(50, 1)), 6);
  // PatBlt with the selected brush, SetPixel/GetPixel.
  CBrush brush(kRed);
  CBrush* old = g.dc.SelectObject(&brush);
  g.dc.PatBlt(0, 0, 3, 3, PATCOPY);
  g.dc.SelectObject(old);
  EXPECT_EQ(kRed, g.At(2, 2));
  g.dc.SetPixel(CPoint(3, 3), kBlue);
  EXPECT_EQ(kBlue, g.dc.GetPixel(3, 3));
}

TEST(Dc, PatternAndHatchBrushes) {
  CBitmap pattern;
  // Monochrome rows are padded to 16 bits, which is why each row of 8 pixels takes one WORD.
  WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};  // checker board
  ASSERT_TRUE(pattern.CreateBitmap(8, 8, 1, 1, bits));
  BITMAP bm;
  pattern.GetBitmap(&bm);
  EXPECT_EQ(8, bm.bmWidth);
  CBrush checker(&pattern);
  Canvas c(16, 16);
  // A monochrome pattern brush has no colours of its own: 0 bits take the text colour and 1 bits
  // the background colour of the DC, so both are set before filling.
  c.dc.SetTextColor(kBlack);
  c.dc.SetBkColor(kWhite);
  c.dc.FillRect(CRect(0, 0, 16, 16), &checker);
  int black = c.Count(CRect(0, 0, 16, 16), kBlack);
  // Half of 16 x 16 pixels. The next check rules out solid blocks by requiring horizontal
  // neighbours to differ.
  EXPECT_EQ(128, black);
  EXPECT_NE(c.At(0, 0), c.At(1, 0));
  CBrush hatch(HS_CROSS, kRed);
  LOGBRUSH lb;
  hatch.GetLogBrush(&lb);
  EXPECT_EQ((UINT)BS_HATCHED, lb.lbStyle);
  c.dc.FillRect(CRect(0, 0, 16, 16), &hatch);
  EXPECT_GT(c.Count(CRect(0, 0, 16, 16), kRed), 8);
  c.dc.FrameRect(CRect(0, 0, 16, 16), CBrush::FromHandle((HBRUSH)GetStockObject(BLACK_BRUSH)));
  // The frame is one unit thick and drawn inside the rectangle, so row 15 belongs to it.
  EXPECT_EQ(kBlack, c.At(0, 15));
}

TEST(Dc, MappingAndOrigins) {
  Canvas c(40, 40);
  EXPECT_EQ(CPoint(0, 0), c.dc.SetViewportOrg(10, 10));
  c.dc.FillSolidRect(0, 0, 2, 2, kRed);
  EXPECT_EQ(kRed, c.At(0, 0));  // GetPixel takes logical coordinates too
  // Logical (-10,-10) is device (0,0) under this origin, which the fill did not touch.
  EXPECT_EQ(kWhite, c.At(-10, -10));
  CPoint p(5, 5);
  c.dc.LPtoDP(&p);
  EXPECT_EQ(CPoint(15, 15), p);
  CRect r(0, 0, 4, 4);
  c.dc.DPtoLP(&r);
  // Device to logical subtracts the viewport origin: 0 - 10 = -10 and 4 - 10 = -6.
  EXPECT_EQ(CRect(-10, -10, -6, -6), r);
  EXPECT_EQ(CPoint(10, 10), c.dc.GetViewportOrg());
  c.dc.SetViewportOrg(0, 0);
  // Device is logical minus window origin plus viewport origin. With the viewport back at 0,
  // logical 0 lands on 0 + 20 = 20, where the blue pixel is found after the reset.
  c.dc.SetWindowOrg(-20, -20);
  c.dc.FillSolidRect(0, 0, 1, 1, kBlue);
  c.dc.SetWindowOrg(0, 0);
  EXPECT_EQ(kBlue, c.At(20, 20));
  EXPECT_EQ(kRed, c.At(10, 10));
  EXPECT_EQ(MM_TEXT, c.dc.SetMapMode(MM_TEXT));
  EXPECT_GT(c.dc.GetDeviceCaps(LOGPIXELSY), 0);
  // Icons and disabled-state bitmaps draw through DrawIcon/DrawState.
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
  // Gives a known white ground, so any pixel the icon paints lowers the white count.
  c.dc.FillSolidRect(0, 0, 40, 40, kWhite);
  EXPECT_TRUE(c.dc.DrawIcon(0, 0, icon));
  EXPECT_LT(c.Count(CRect(0, 0, 32, 32), kWhite), 32 * 32);
  CBitmap mono;
  WORD ones[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  mono.CreateBitmap(8, 8, 1, 1, ones);
  c.dc.FillSolidRect(0, 0, 40, 40, kWhite);
  EXPECT_TRUE(c.dc.DrawState(CPoint(30, 30), CSize(8, 8), &mono, DSS_NORMAL));
  // The 0 bits of a monochrome bitmap are drawn in the text colour, black by default, and (33,33)
  // lies inside the 8x8 area starting at (30,30).
  EXPECT_EQ(kBlack, c.At(33, 33));
}

TEST(Ownership, FromHandleAttachDetachAndDcLifetime) {
  CFont owned;
  owned.CreatePointFont(100, L"Arial");
  HFONT h = (HFONT)owned.GetSafeHandle();
  // A handle owned by a wrapper maps back to that same wrapper, not to a temporary.
  EXPECT_EQ(&owned, CFont::FromHandle(h));
  CFont* temp = CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT));
  ASSERT_NE(nullptr, temp);
  EXPECT_EQ(temp, CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT)));  // reused
  // Asked through the base class, the lookup still builds a wrapper of the class that fits the
  // handle's kind.
  EXPECT_TRUE(CGdiObject::FromHandle(GetStockObject(BLACK_PEN))->IsKindOf(RUNTIME_CLASS(CPen)));

  // Attaching a new handle to a wrapper that owns one frees the old handle.
  HFONT second = CreateFontW(-30, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
  ASSERT_TRUE(owned.Attach(second));
  // GetObjectType returns 0 for a handle that no longer names an object; the tests below rely on
  // this to detect deletion.
  EXPECT_EQ(0u, (UINT)GetObjectType(h));
  EXPECT_EQ(second, (HFONT)owned);
  HGDIOBJ detached = owned.Detach();
  EXPECT_EQ((HGDIOBJ)second, detached);
  EXPECT_EQ(nullptr, owned.GetSafeHandle());
  EXPECT_NE(&owned, CFont::FromHandle(second));  // no longer the owner
  AfxDeleteTempGdiObjects();
  EXPECT_EQ((DWORD)OBJ_FONT, GetObjectType(detached));  // temporaries never delete handles
  // Detach passed ownership to the test, so it must delete the font itself.
  DeleteObject(detached);

  // A DC the wrapper created is deleted with it; an attached one is not.
  HDC made;
  {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    made = dc.GetSafeHdc();
    EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(made));
  }
  EXPECT_EQ(0u, (UINT)GetObjectType(made));
  HDC mine = CreateCompatibleDC(nullptr);
  {
    CDC dc;
    dc.Attach(mine);
    EXPECT_EQ(mine, (HDC)dc);
  }
  EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(mine));
  CDC* t = CDC::FromHandle(mine);
  EXPECT_EQ(t, CDC::FromHandle(mine));
  EXPECT_EQ(mine, t->GetSafeHdc());
  AfxDeleteTempGdiObjects();
  EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(mine));
  // Neither the attached wrapper nor the temporary one deleted this DC, so its creator does.
  DeleteDC(mine);
}

TEST(Ownership, NoHandleLeaksOverManyCycles) {
  // Warm up: the first use of fonts and DCs allocates process-wide objects once.
  {
    Canvas warm(4, 4);
    CFont f;
    f.CreatePointFont(90, L"Arial");
    warm.dc.SelectObject(&f);
    warm.dc.GetTextExtent(L"x", 1);
    // Takes the font out of the DC, since f is destroyed before the canvas and a selected font
    // could not be freed.
    warm.dc.SelectStockObject(SYSTEM_FONT);
  }
  AfxDeleteTempGdiObjects();
  // GetGuiResources counts on Windows; Wine answers 0, so every handle made in a cycle is also
  // checked to be gone once the cycle's wrappers are destroyed.
  const DWORD before = GdiCount();
  std::vector<HGDIOBJ> made;
  HDC madeDc = nullptr;
  for (int i = 0; i < 300; ++i) {
    made.clear();
    {
    // Width, colour and font height vary with i so that successive cycles do not keep asking for
    // identical objects.
    CPen pen(PS_SOLID, 1 + i % 3, RGB(i, 0, 0));
    CPen pen2;
    pen2.CreatePen(PS_DASH, 1, kBlue);
    CBrush solid(RGB(0, i % 255, 0));
    CBrush hatch(HS_DIAGCROSS, kRed);
    CBitmap bmp;
    bmp.CreateBitmap(8, 8, 1, 1, nullptr);
    CBrush pattern(&bmp);
    CFont font;
    font.CreateFont(-10 - i % 5, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    font.Attach(CreateFontW(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial"));  // replaces
    CRgn r1, r2, r3, r4;
    r1.CreateRectRgn(0, 0, 10, 10);
    r2.CreateEllipticRgnIndirect(CRect(0, 0, 5, 5));
    r3.CreateRoundRectRgn(0, 0, 9, 9, 3, 3);
    r4.CreateRectRgn(0, 0, 0, 0);
    r4.CombineRgn(&r1, &r2, RGN_XOR);
    Canvas c(16, 16);
    CBitmap compatible;
    compatible.CreateCompatibleBitmap(&c.dc, 4, 4);
    CPen* op = c.dc.SelectObject(&pen);
    CBrush* ob = c.dc.SelectObject(&solid);
    CFont* of = c.dc.SelectObject(&font);
    c.dc.Rectangle(0, 0, 8, 8);
    c.dc.BeginPath();
    c.dc.Ellipse(0, 0, 8, 8);
    c.dc.EndPath();
    CRgn fromPath;
    fromPath.CreateFromPath(&c.dc);
    // GDI keeps its own copy of the clip region, so r3 can still be deleted while the DC is alive.
    c.dc.SelectClipRgn(&r3);
    c.dc.FillRgn(&r4, &hatch);
    // The three drawing objects must leave the DC before their wrappers are destroyed, or the
    // handle checks after the block could find them alive.
    c.dc.SelectObject(op);
    c.dc.SelectObject(ob);
    c.dc.SelectObject(of);
    CPalette pal;
    pal.CreateHalftonePalette(&c.dc);
    // Only handle values are kept, read while the wrappers still own them. An object left out of
    // this list is covered only by the overall count.
    for (CGdiObject* o : std::initializer_list<CGdiObject*>{&pen, &pen2, &solid, &hatch, &bmp, &pattern, &font, &r1,
                                                            &r2, &r3, &r4, &compatible, &fromPath, &pal,
                                                            &c.bitmap})
      made.push_back(o->GetSafeHandle());
    madeDc = c.dc.GetSafeHdc();
    if (i % 50 == 0) AfxDeleteTempGdiObjects();
    }
    for (size_t k = 0; k < made.size(); ++k) {
      // A null handle would also give type 0 and pass the next check, so a failed creation has to
      // be caught first.
      ASSERT_NE(nullptr, made[k]) << "cycle " << i << " object " << k;
      ASSERT_EQ(0u, (UINT)GetObjectType(made[k])) << "cycle " << i << " object " << k << " still alive";
    }
    ASSERT_EQ(0u, (UINT)GetObjectType(madeDc)) << "memory DC still alive";
  }
  AfxDeleteTempGdiObjects();
  const DWORD after = GdiCount();
  // Leaves room for two objects allocated by the system itself; losing even one handle per cycle
  // would add 300.
  EXPECT_LE(after, before + 2) << "before " << before << " after " << after;
}
