// The PNG picture holder CPngBitmap on "PNG" resources of this program: sizes, premultiplied
// alpha, drawing, failures and the resource stream.
#include <gtest/gtest.h>

#include <cstring>

#include "PngBitmap.h"
#include "testsupport.h"

namespace {

// Resource ids of pngbitmap_test.rc.
enum {
  kPngPixels = 301,  // 3 x 2, 32-bit with alpha
  kPngPanel = 302,   // 850 x 520, 24-bit, red top-left pixel
  kPngRgb = 303,     // 20 x 10, 24-bit
  kPngBroken = 304,  // does not decode
};

// GetPixelAddress allows for the image's pitch, which is negative for a bottom-up bitmap, so x and
// y count from the top left whichever way the rows are stored.
const BYTE* Pixel(CImage& image, int x, int y) { return static_cast<const BYTE*>(image.GetPixelAddress(x, y)); }
TEST(PngBitmap, OpaquePanelPictureKeepsItsColours) {
  CPngBitmap png;
  // Starts at a size no picture can have, so the checks below prove that the load wrote both
  // fields.
  SIZE size = {-1, -1};
  ASSERT_TRUE(png.LoadFromResource(kPngPanel, &size));
  EXPECT_EQ(850, size.cx);
  EXPECT_EQ(520, size.cy);
  EXPECT_EQ(850, png.m_nWidth);
  EXPECT_EQ(520, png.m_nHeight);
  EXPECT_EQ(static_cast<UINT>(kPngPanel), png.m_nResId);
  EXPECT_EQ(24, png.m_image.GetBPP());
  EXPECT_TRUE(png.IsLoaded());
  EXPECT_EQ(RGB(255, 0, 0), png.m_image.GetPixel(0, 0));
  // The last pixel of the last row shows up a wrong row order or stride: 850 pixels of 3 bytes are
  // 2550 bytes, which a DIB row pads to 2552.
  EXPECT_EQ(RGB(128, 128, 128), png.m_image.GetPixel(849, 519));
}

TEST(PngBitmap, AlphaPicturePremultiplied) {
  CPngBitmap png;
  int w = 0, h = 0;
  ASSERT_TRUE(png.LoadFromResource(static_cast<int>(kPngPixels), &w, &h));
  EXPECT_EQ(3, w);
  EXPECT_EQ(2, h);
  ASSERT_EQ(32, png.m_image.GetBPP());
  struct Want {
    int x, y;
    BYTE b, g, r, a;
  };
  // Source pixels (r, g, b, a): (50,100,200,128) (50,100,200,255) (50,100,200,0) / white, black,
  // (10,20,30,64); bytes are blue, green, red, alpha.
  const Want wants[] = {
      {0, 0, 100, 50, 25, 128}, {1, 0, 200, 100, 50, 255}, {2, 0, 0, 0, 0, 0},
      {0, 1, 255, 255, 255, 255}, {1, 1, 0, 0, 0, 255},   {2, 1, 7, 5, 2, 64},
  };
  // Each colour is stored as colour * alpha / 255 with the fraction dropped: 200 at alpha 128
  // gives 100, and 30 at alpha 64 gives 7.53, stored as 7. Alpha 0 clears the colour as well, so
  // the third pixel is all zeros.
  for (const Want& want : wants) {
    const BYTE* p = Pixel(png.m_image, want.x, want.y);
    EXPECT_EQ(want.b, p[0]) << want.x << "," << want.y;
    EXPECT_EQ(want.g, p[1]) << want.x << "," << want.y;
    EXPECT_EQ(want.r, p[2]) << want.x << "," << want.y;
    EXPECT_EQ(want.a, p[3]) << want.x << "," << want.y;
  }
}

// Draws the holder onto a white 32-bit surface and reads the result back.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  // The DC's first bitmap, put back by the destructor because a bitmap still selected into a DC
  // must not be deleted.
  HGDIOBJ old = nullptr;
  // Points into the memory of bmp and is valid only as long as that bitmap exists.
  DWORD* bits = nullptr;
  int w, h;
  Surface(int width, int height) : w(width), h(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so At can index it as y * w + x. At 32 bits a row
    // needs no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc = ::CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<DWORD*>(p);
    old = ::SelectObject(dc, bmp);
    for (int i = 0; i < w * h; ++i) bits[i] = 0x00FFFFFF;
  }
  ~Surface() {
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
  }
  // 0x00RRGGBB as the DIB holds it.
  DWORD At(int x, int y) {
    ::GdiFlush();
    // The flush above finishes batched GDI drawing before the memory is read directly. The top
    // byte is masked off because blending may leave an alpha value there.
    return bits[y * w + x] & 0x00FFFFFF;
  }
};

int Channel(DWORD rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

TEST(PngBitmap, DrawBlendsPremultipliedPixels) {
  CPngBitmap png;
  ASSERT_TRUE(png.LoadFromResource(kPngPixels, nullptr));
  Surface s(3, 2);
  ASSERT_TRUE(png.Draw(s.dc, 0, 0));
  // Half-transparent (50, 100, 200) over white, opaque, and fully transparent.
  const DWORD half = s.At(0, 0);
  // Premultiplied source plus the white left over by alpha 128: 25 + 127 = 152 for red, 50 + 127 =
  // 177 for green, 100 + 127 = 227 for blue. The tolerance of 2 allows for different rounding in
  // the blend.
  EXPECT_NEAR(152, Channel(half, 16), 2);
  EXPECT_NEAR(177, Channel(half, 8), 2);
  EXPECT_NEAR(227, Channel(half, 0), 2);
  EXPECT_EQ(0x003264C8u, s.At(1, 0));
  EXPECT_EQ(0x00FFFFFFu, s.At(2, 0));
}

TEST(PngBitmap, IdZeroChangesNothing) {
  CPngBitmap png;
  ASSERT_TRUE(png.LoadFromResource(kPngRgb, nullptr));
  SIZE size = {7, 7};
  // Id 0 is refused before the present picture is touched, unlike the failing ids in the next
  // test, which drop it.
  EXPECT_FALSE(png.LoadFromResource(0u, &size));
  EXPECT_EQ(7, size.cx);
  EXPECT_TRUE(png.IsLoaded());
  EXPECT_EQ(20, png.m_nWidth);
  EXPECT_EQ(static_cast<UINT>(kPngRgb), png.m_nResId);
}

TEST(PngBitmap, FailuresLeaveNoPictureAndKeepTheSize) {
  // One id has no resource and the other has one that does not decode; both must end in the same
  // state.
  for (UINT id : {999u, static_cast<UINT>(kPngBroken)}) {
    CPngBitmap png;
    ASSERT_TRUE(png.LoadFromResource(kPngRgb, nullptr));
    SIZE size = {7, 7};
    EXPECT_FALSE(png.LoadFromResource(id, &size)) << id;
    EXPECT_EQ(7, size.cx) << id;
    EXPECT_EQ(7, size.cy) << id;
    // The picture is gone, yet width, height and id still describe the last successful load.
    // Callers must therefore ask IsLoaded and not test the width.
    EXPECT_FALSE(png.IsLoaded()) << id;
    EXPECT_EQ(20, png.m_nWidth) << id;
    EXPECT_EQ(10, png.m_nHeight) << id;
    EXPECT_EQ(static_cast<UINT>(kPngRgb), png.m_nResId) << id;
    // Nothing is drawn for a picture that is not there.
    Surface s(4, 4);
    EXPECT_FALSE(png.Draw(s.dc, 0, 0));
    EXPECT_EQ(0x00FFFFFFu, s.At(0, 0));
  }
}

TEST(PngBitmap, SecondLoadReplacesTheFirst) {
  CPngBitmap png;
  ASSERT_TRUE(png.LoadFromResource(kPngPanel, nullptr));
  SIZE size = {0, 0};
  ASSERT_TRUE(png.LoadFromResource(kPngPixels, &size));
  EXPECT_EQ(3, size.cx);
  EXPECT_EQ(2, size.cy);
  // The image itself is checked besides the recorded size, since the two can differ, as they do
  // after a failed load.
  EXPECT_EQ(3, png.m_image.GetWidth());
  EXPECT_EQ(3, png.m_nWidth);
  EXPECT_EQ(2, png.m_nHeight);
  EXPECT_EQ(static_cast<UINT>(kPngPixels), png.m_nResId);
}

TEST(PngBitmap, ResourceStream) {
  // Non-null starting values prove that a failed call sets both outputs to null rather than
  // leaving them alone.
  IStream* stream = reinterpret_cast<IStream*>(1);
  HGLOBAL mem = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(static_cast<HRESULT>(-1), CreatePngResourceStream(::GetModuleHandleW(nullptr), 999, &stream, &mem));
  EXPECT_EQ(nullptr, stream);
  EXPECT_EQ(nullptr, mem);

  // On success the caller receives two things to give back: a reference on the stream and the
  // memory block beneath it. The stream is released first because it reads from that block.
  ASSERT_EQ(S_OK, CreatePngResourceStream(::GetModuleHandleW(nullptr), kPngPixels, &stream, &mem));
  ASSERT_NE(nullptr, stream);
  BYTE head[8] = {};
  ULONG read = 0;
  EXPECT_EQ(S_OK, stream->Read(head, 8, &read));
  EXPECT_EQ(8u, read);
  EXPECT_EQ(0, std::memcmp(head, "\x89PNG\r\n\x1a\n", 8));
  stream->Release();
  // The stream did not own the block: it is still ours to free.
  EXPECT_GE(::GlobalSize(mem), 8u);
  ::GlobalUnlock(mem);
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(nullptr, ::GlobalFree(mem));
}

}  // namespace
