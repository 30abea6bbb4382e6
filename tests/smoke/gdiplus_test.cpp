// GDI+ under Wine: a PNG with alpha decoded from a resource and drawn with alpha blending.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "testsupport.h"

namespace {

// Returns a stream over a copy of the resource, or null when the resource is not found. The caller
// must release it.
IStream* ResourceStream(int id, const wchar_t* type) {
  HMODULE mod = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(mod, MAKEINTRESOURCEW(id), type);
  if (!res) return nullptr;
  DWORD size = SizeofResource(mod, res);
  const void* data = LockResource(LoadResource(mod, res));
  // CreateStreamOnHGlobal needs a movable global block, so the resource bytes can't be used in
  // place.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(mem), data, size);
  GlobalUnlock(mem);
  IStream* stream = nullptr;
  // TRUE gives the block to the stream, which frees it on its last Release.
  CreateStreamOnHGlobal(mem, TRUE, &stream);
  return stream;
}

}  // namespace

TEST(GdiPlus, DecodesAlphaPngFromAResourceAndBlendsIt) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  {
    IStream* stream = ResourceStream(101, L"PNG");
    ASSERT_NE(stream, nullptr);
    Gdiplus::Bitmap bmp(stream);
    // The bitmap holds its own reference, so the local one can go before any pixel is decoded.
    stream->Release();
    ASSERT_EQ(bmp.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(bmp.GetWidth(), 16u);
    EXPECT_EQ(bmp.GetHeight(), 16u);
    EXPECT_TRUE(Gdiplus::IsAlphaPixelFormat(bmp.GetPixelFormat()));
    Gdiplus::Color c;
    bmp.GetPixel(12, 4, &c);
    EXPECT_EQ(c.GetA(), 128);
    EXPECT_EQ(c.GetB(), 255);

    // Draw over white: the opaque half stays red, the half-transparent half becomes light blue.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(mem, target);
    RECT rc{0, 0, 16, 16};
    FillRect(mem, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    {
      Gdiplus::Graphics g(mem);
      ASSERT_EQ(g.DrawImage(&bmp, 0, 0, 16, 16), Gdiplus::Ok);
    }
    COLORREF left = GetPixel(mem, 3, 3);
    COLORREF right = GetPixel(mem, 12, 3);
    EXPECT_EQ(left, RGB(255, 0, 0));
    // Alpha 128 over white leaves 255 - 128 = 127 of red and green, while blue adds up to 128 +
    // 127 = 255. The tolerance allows for rounding.
    EXPECT_NEAR(GetRValue(right), 127, 3);
    EXPECT_NEAR(GetGValue(right), 127, 3);
    EXPECT_EQ(GetBValue(right), 255);
    // A bitmap can't be deleted while it is selected into a DC.
    SelectObject(mem, old);
    DeleteObject(target);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
  // GDI+ objects must be destroyed before shutdown, which is why the bitmap lives in the inner
  // block.
  Gdiplus::GdiplusShutdown(token);
}
