// CImage: GDI+ decoding from resources, streams and files, pixel layout, and drawing by pixels
// (per-pixel alpha for 32-bit pictures, plain copies for 24-bit ones).
#include <gtest/gtest.h>

#include "afxgdi.h"
#include "afximage.h"
#include "testsupport.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Ids of resources of type "PNG" in the test executable itself; ResourceBytes looks them up by
// number, so they must agree with the resource script that is linked in.
enum { kAlphaPng = 101, kRgbPng = 102, kPixelsPng = 103, kPanelPng = 104, kBrokenPng = 105 };

std::string ResourceBytes(int id) {
  HMODULE mod = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(mod, MAKEINTRESOURCEW(id), L"PNG");
  if (!res) return std::string();
  // The pointer leads into the loaded module, so there is nothing to free. The copy takes its
  // length from SizeofResource because PNG data contains zero bytes, which would end a copy made
  // from the pointer alone.
  const char* data = static_cast<const char*>(LockResource(LoadResource(mod, res)));
  return std::string(data, SizeofResource(mod, res));
}

// A stream over a copy of a PNG resource, as the panels read their pictures.
IStream* ResourceStream(int id) {
  std::string bytes = ResourceBytes(id);
  if (bytes.empty()) return nullptr;
  // CreateStreamOnHGlobal needs a movable block, and such a block has an address only between
  // GlobalLock and GlobalUnlock, hence the lock around the copy.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  memcpy(GlobalLock(mem), bytes.data(), bytes.size());
  GlobalUnlock(mem);
  IStream* stream = nullptr;
  // TRUE hands the memory block to the stream, which frees it at its last Release. The caller owns
  // the one reference returned, as LoadResourcePng shows.
  CreateStreamOnHGlobal(mem, TRUE, &stream);
  return stream;
}

HRESULT LoadResourcePng(CImage& image, int id) {
  IStream* s = ResourceStream(id);
  if (!s) return E_FAIL;
  HRESULT hr = image.Load(s);
  // Our reference goes right after the load, whether it succeeded or not, so the pixels that the
  // tests read later must not depend on the caller keeping the stream.
  s->Release();
  return hr;
}

// The panel picture loader's premultiplication, column by column.
void Premultiply(CImage& image) {
  for (int x = 0; x < image.GetWidth(); ++x)
    for (int y = 0; y < image.GetHeight(); ++y) {
      // Four bytes per pixel in the order blue, green, red, alpha. The loop is meant for 32-bit
      // pictures: in a 24-bit one p[3] would already be the next pixel's blue.
      BYTE* p = static_cast<BYTE*>(image.GetPixelAddress(x, y));
      // Integer division cuts the fraction off: 200 at alpha 128 gives 25600 / 255 = 100. The
      // result is written back in place, so a second pass would darken the picture again.
      for (int i = 0; i < 3; ++i) p[i] = (BYTE)(p[i] * p[3] / 255);
    }
}

// A memory DC with a 32-bit bitmap selected and filled with a known background. Tests draw into dc
// and then read single pixels through At or whole areas through Count.
class Canvas {
 public:
  Canvas(int w, int h, COLORREF background) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateDIBSection32(w, h, nullptr, true);
    old_ = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, w, h, background);
  }
  // Members are destroyed in reverse order, so bitmap goes before dc. GDI does not delete a bitmap
  // that is still selected into a DC, which is why the old one is put back first.
  ~Canvas() { dc.SelectObject(old_); }
  COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
  // Right and bottom edges are excluded, as usual for a CRect: (0, 0, 10, 5) covers 50 pixels.
  int Count(const CRect& r, COLORREF c) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
    return n;
  }
  CDC dc;
  CBitmap bitmap;

 private:
  CBitmap* old_;
};

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

}  // namespace

// First on purpose: GDI+ starts lazily, and several threads asking at once must start it once.
TEST(ImageLoad, FirstUseFromSeveralThreadsAtOnce) {
  std::atomic<int> ok{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  // The threads spin until go is set, so that their first loads fall close together. Without the
  // gate the first thread could be done with its load before the last one was even created.
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      CImage image;
      if (SUCCEEDED(LoadResourcePng(image, kAlphaPng)) && image.GetWidth() == 16) ++ok;
    });
  go = true;
  // The lambdas hold references to ok and go, so they must be finished before these go out of
  // scope; joining also makes the count final.
  for (auto& t : threads) t.join();
  EXPECT_EQ(4, ok.load());
}

TEST(ImageLoad, AlphaPictureKeepsStraightAlpha) {
  CImage image;
  ASSERT_EQ(S_OK, LoadResourcePng(image, kAlphaPng));
  EXPECT_FALSE(image.IsNull());
  EXPECT_EQ(16, image.GetWidth());
  EXPECT_EQ(16, image.GetHeight());
  EXPECT_EQ(32, image.GetBPP());
  EXPECT_TRUE(image.HasAlphaChannel());
  EXPECT_EQ(kRed, image.GetPixel(2, 2));
  // Column 12 lies in the half-transparent blue right half. Straight alpha keeps blue at 255
  // beside alpha 128; premultiplied data would show 128 here.
  const BYTE* p = static_cast<const BYTE*>(image.GetPixelAddress(12, 2));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(255, p[0]);  // blue, not premultiplied
  EXPECT_EQ(0, p[2]);
  EXPECT_EQ(128, p[3]);
}

TEST(ImageLoad, PremultiplyingKnownPixels) {
  CImage image;
  ASSERT_EQ(S_OK, LoadResourcePng(image, kPixelsPng));
  ASSERT_EQ(32, image.GetBPP());
  const BYTE* p = static_cast<const BYTE*>(image.GetPixelAddress(0, 0));
  EXPECT_EQ(200, p[0]);
  EXPECT_EQ(100, p[1]);
  EXPECT_EQ(50, p[2]);
  EXPECT_EQ(128, p[3]);
  Premultiply(image);
  // Values in memory order after Premultiply. The first pixel goes from 200, 100, 50 at alpha 128
  // to 100, 50, 25; alpha 255 changes nothing and alpha 0 clears the colour. The last one has blue
  // 30 at alpha 64: 1920 / 255 is 7.5, stored as 7, so rounding instead of truncating would fail.
  const struct { int x, y; BYTE b, g, r, a; } expected[] = {
      {0, 0, 100, 50, 25, 128}, {1, 0, 200, 100, 50, 255}, {2, 0, 0, 0, 0, 0},
      {0, 1, 255, 255, 255, 255}, {1, 1, 0, 0, 0, 255}, {2, 1, 7, 5, 2, 64},
  };
  for (auto& e : expected) {
    const BYTE* q = static_cast<const BYTE*>(image.GetPixelAddress(e.x, e.y));
    EXPECT_EQ(e.b, q[0]) << e.x << "," << e.y;
    EXPECT_EQ(e.g, q[1]) << e.x << "," << e.y;
    EXPECT_EQ(e.r, q[2]) << e.x << "," << e.y;
    EXPECT_EQ(e.a, q[3]) << e.x << "," << e.y;
  }
}

TEST(ImageLoad, OpaquePicturesAreTwentyFourBitAndOrientedAsAtl) {
  CImage image;
  ASSERT_EQ(S_OK, LoadResourcePng(image, kRgbPng));
  EXPECT_EQ(24, image.GetBPP());
  EXPECT_FALSE(image.HasAlphaChannel());
  EXPECT_EQ(kBlue, image.GetPixel(0, 0));  // the top row
  EXPECT_EQ(kGreen, image.GetPixel(0, 9));
  EXPECT_EQ(kRed, image.GetPixel(19, 9));
  // Bottom-up DIB: negative pitch, GetBits is the top row, rows step by the pitch.
  EXPECT_LT(image.GetPitch(), 0);
  // A row needs 20 * 3 = 60 bytes, and DIB rows are padded to a multiple of four.
  EXPECT_GE(-image.GetPitch(), 20 * 3);
  EXPECT_EQ(0, -image.GetPitch() % 4);
  EXPECT_EQ(image.GetBits(), image.GetPixelAddress(0, 0));
  EXPECT_EQ(static_cast<BYTE*>(image.GetPixelAddress(0, 0)) + image.GetPitch(), image.GetPixelAddress(0, 1));
  // Columns run from 0 to 19, so 20 is the first one outside. Out-of-range coordinates must give a
  // null address and CLR_INVALID, not a neighbour's memory.
  EXPECT_EQ(nullptr, image.GetPixelAddress(20, 0));
  EXPECT_EQ(CLR_INVALID, image.GetPixel(-1, 0));

  // Here the padding matters: 850 * 3 = 2550 bytes are rounded up to 2552. A wrong pitch would
  // shift the rows further with each step, which the check of the last pixel would show.
  CImage panel;
  ASSERT_EQ(S_OK, LoadResourcePng(panel, kPanelPng));
  EXPECT_EQ(850, panel.GetWidth());
  EXPECT_EQ(520, panel.GetHeight());
  EXPECT_EQ(24, panel.GetBPP());
  EXPECT_EQ(kRed, panel.GetPixel(0, 0));
  EXPECT_EQ(RGB(128, 128, 128), panel.GetPixel(849, 519));
}

TEST(ImageLoad, FailuresLeaveTheImageNull) {
  CImage image;
  ASSERT_EQ(S_OK, LoadResourcePng(image, kRgbPng));
  // Copies the handle value and nothing more; the image still owns the bitmap. After the failed
  // load GetObjectType returns 0 for it, which shows that the old picture was dropped and not
  // kept.
  HBITMAP before = image;
  EXPECT_EQ(E_FAIL, LoadResourcePng(image, kBrokenPng));
  EXPECT_TRUE(image.IsNull());
  EXPECT_EQ(0, image.GetWidth());
  EXPECT_EQ(0u, (UINT)GetObjectType(before));  // the old picture was freed
  std::wstring dir = testsupport::ScratchDir(L"afx_image_fail");
  EXPECT_EQ(E_FAIL, image.Load((dir + L"\\missing.png").c_str()));
  EXPECT_TRUE(image.IsNull());
  // The casts choose between the stream and the path overload, which a bare nullptr would leave
  // ambiguous.
  EXPECT_EQ(E_FAIL, image.Load((IStream*)nullptr));
  EXPECT_EQ(E_FAIL, image.Load((const wchar_t*)nullptr));
  // Zero bytes are not a picture either.
  std::wstring empty = dir + L"\\empty.png";
  // Creating and closing at once leaves a file of zero bytes. It was opened without sharing, so it
  // has to be closed before Load can open it.
  CloseHandle(CreateFileW(empty.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  EXPECT_EQ(E_FAIL, image.Load(empty.c_str()));
  EXPECT_TRUE(image.IsNull());
  EXPECT_FALSE(image.Draw(GetDC(nullptr), 0, 0));
}

TEST(ImageLoad, FromFileDoesNotHoldTheFile) {
  std::wstring path = testsupport::ScratchDir(L"afx_image_file") + L"\\alpha.png";
  std::string bytes = ResourceBytes(kAlphaPng);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(h);
  CImage image;
  ASSERT_EQ(S_OK, image.Load(path.c_str()));
  EXPECT_EQ(16, image.GetWidth());
  // Windows refuses to delete a file while somebody holds it open without delete sharing, so
  // success here shows that the loaded image keeps no such handle.
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(ImageDraw, AlphaPictureBlendsOverTheBackground) {
  CImage image;
  ASSERT_EQ(S_OK, LoadResourcePng(image, kAlphaPng));
  // Blending adds the source to the background scaled by 255 - alpha, so the colours must already
  // be multiplied by alpha. Left straight, blue 255 plus 127 of the white background would
  // overflow.
  Premultiply(image);
  Canvas white(16, 16, kWhite);
  ASSERT_TRUE(image.Draw(white.dc, 0, 0));
  EXPECT_EQ(kRed, white.At(3, 3));
  COLORREF mixed = white.At(12, 3);  // half blue over white
  EXPECT_NEAR(127, GetRValue(mixed), 2);
  EXPECT_NEAR(127, GetGValue(mixed), 2);
  EXPECT_EQ(255, GetBValue(mixed));
  Canvas green(32, 32, kGreen);
  ASSERT_TRUE(image.Draw(green.dc, CRect(0, 0, 32, 32)));  // stretched to twice the size
  EXPECT_EQ(kRed, green.At(6, 20));
  // Doubling maps this point back to (13, 10), in the blue half. Blue contributes 128 and the
  // green background 255 * 127 / 255 = 127.
  COLORREF overGreen = green.At(26, 20);
  EXPECT_EQ(0, GetRValue(overGreen));
  EXPECT_NEAR(127, GetGValue(overGreen), 2);
  EXPECT_NEAR(128, GetBValue(overGreen), 2);
  // Only part of the picture: the transparent half alone.
  Canvas part(8, 8, kWhite);
  // The second rectangle picks the source area. Columns 8 to 15 are the blue half, so no red may
  // appear.
  ASSERT_TRUE(image.Draw(part.dc, CRect(0, 0, 8, 8), CRect(8, 0, 16, 8)));
  EXPECT_EQ(0, part.Count(CRect(0, 0, 8, 8), kRed));
  EXPECT_NEAR(127, GetRValue(part.At(4, 4)), 2);
}

TEST(ImageDraw, OpaquePictureIsCopiedAndStretched) {
  CImage image;
  ASSERT_EQ(S_OK, LoadResourcePng(image, kRgbPng));
  Canvas c(60, 40, kWhite);
  ASSERT_TRUE(image.Draw(c.dc, CPoint(0, 0)));
  EXPECT_EQ(kBlue, c.At(5, 0));
  EXPECT_EQ(kGreen, c.At(5, 5));
  EXPECT_EQ(kRed, c.At(15, 5));
  EXPECT_EQ(kWhite, c.At(20, 5));
  // COLORONCOLOR repeats or drops pixels without mixing them, which makes exact counts possible.
  // At double size the blue top row becomes 2 rows of 40, and the ten green columns become 20
  // columns over the other 18 rows.
  c.dc.SetStretchBltMode(COLORONCOLOR);
  ASSERT_TRUE(image.Draw(c.dc, 20, 0, 40, 20));
  EXPECT_EQ(20 * 18, c.Count(CRect(20, 0, 60, 20), kGreen));
  EXPECT_EQ(40 * 2, c.Count(CRect(20, 0, 60, 20), kBlue));
  // The transparent colour takes part in Draw.
  image.SetTransparentColor((LONG)kGreen);
  EXPECT_EQ(kGreen, image.GetTransparentRGB());
  Canvas t(20, 10, kWhite);
  ASSERT_TRUE(image.Draw(t.dc, 0, 0));
  EXPECT_EQ(kWhite, t.At(5, 5));
  EXPECT_EQ(kRed, t.At(15, 5));
  // The setter returns the previous colour, and -1 turns transparency off, so that the BitBlt
  // below copies green again.
  EXPECT_EQ((LONG)kGreen, image.SetTransparentColor(-1));
  Canvas b(20, 10, kWhite);
  ASSERT_TRUE(image.BitBlt(b.dc, 0, 0));
  EXPECT_EQ(kGreen, b.At(5, 5));
  Canvas s(10, 5, kWhite);
  // Source and target are both 10 by 5, so nothing is scaled. Starting at column 10 and row 1
  // leaves out the green half and the blue row.
  ASSERT_TRUE(image.StretchBlt(s.dc, CRect(0, 0, 10, 5), CRect(10, 1, 20, 6)));
  EXPECT_EQ(50, s.Count(CRect(0, 0, 10, 5), kRed));
  Canvas tb(20, 10, kWhite);
  ASSERT_TRUE(image.TransparentBlt(tb.dc, 0, 0, 20, 10, kRed));
  EXPECT_EQ(kWhite, tb.At(15, 5));
  EXPECT_EQ(kGreen, tb.At(5, 5));
}

TEST(ImageCreate, CreatePixelsDcAndAttach) {
  CImage image;
  ASSERT_TRUE(image.Create(10, 6, 32, CImage::createAlphaChannel));
  EXPECT_TRUE(image.HasAlphaChannel());
  EXPECT_LT(image.GetPitch(), 0);
  image.SetPixel(3, 2, RGB(1, 2, 3));
  EXPECT_EQ(RGB(1, 2, 3), image.GetPixel(3, 2));
  static_cast<BYTE*>(image.GetPixelAddress(4, 2))[3] = 77;
  image.SetPixel(4, 2, kRed);
  EXPECT_EQ(77, static_cast<BYTE*>(image.GetPixelAddress(4, 2))[3]);  // alpha kept
  // GetDC is counted: both calls give the same DC, and it must survive until the second ReleaseDC.
  // After that its handle is dead, as the last check of this block shows.
  HDC first = image.GetDC();
  HDC second = image.GetDC();
  EXPECT_EQ(first, second);
  FillRect(first, CRect(0, 0, 2, 2), (HBRUSH)GetStockObject(WHITE_BRUSH));
  image.ReleaseDC();
  image.ReleaseDC();
  EXPECT_EQ(kWhite, image.GetPixel(1, 1));
  EXPECT_EQ(0u, (UINT)GetObjectType(first));

  CImage topDown;
  // A negative height asks for a top-down picture, where the pitch is positive: 8 * 3 = 24 bytes,
  // with no padding needed.
  ASSERT_TRUE(topDown.Create(8, -4, 24));
  EXPECT_GT(topDown.GetPitch(), 0);
  EXPECT_EQ(24, topDown.GetPitch());
  topDown.SetPixelRGB(7, 3, 9, 8, 7);
  EXPECT_EQ(RGB(9, 8, 7), topDown.GetPixel(7, 3));
  // Zero width is refused, and the picture held before the call is gone too.
  EXPECT_FALSE(topDown.Create(0, 4, 24));
  EXPECT_TRUE(topDown.IsNull());

  CImage grey;
  ASSERT_TRUE(grey.Create(4, 4, 8));
  EXPECT_TRUE(grey.IsIndexed());
  EXPECT_EQ(256, grey.GetMaxColorTableEntries());
  grey.SetPixelIndexed(1, 1, 255);
  EXPECT_EQ(kWhite, grey.GetPixel(1, 1));

  CBitmap dib;
  void* bits = nullptr;
  ASSERT_TRUE(dib.CreateDIBSection32(5, 5, &bits, true));
  static_cast<DWORD*>(bits)[0] = 0x00FF0000;  // top-left pixel red (BGRA)
  CImage attached;
  // Detach makes dib give up the bitmap, so its destructor cannot delete what attached now owns.
  // The later attached.Detach() passes ownership on to the test, which has to delete the handle
  // itself.
  attached.Attach((HBITMAP)dib.Detach());
  EXPECT_GT(attached.GetPitch(), 0);
  EXPECT_EQ(kRed, attached.GetPixel(0, 0));
  // 32 bits per pixel alone do not make an alpha picture; an attached bitmap is reported as having
  // no alpha.
  EXPECT_FALSE(attached.HasAlphaChannel());
  HBITMAP back = attached.Detach();
  EXPECT_TRUE(attached.IsNull());
  EXPECT_EQ((DWORD)OBJ_BITMAP, GetObjectType(back));
  DeleteObject(back);
}

TEST(ImageSave, PngAndBmpRoundTrips) {
  CImage image;
  ASSERT_EQ(S_OK, LoadResourcePng(image, kPixelsPng));
  std::wstring dir = testsupport::ScratchDir(L"afx_image_save");
  std::wstring png = dir + L"\\copy.png";
  ASSERT_EQ(S_OK, image.Save(png.c_str()));
  CImage again;
  ASSERT_EQ(S_OK, again.Load(png.c_str()));
  ASSERT_EQ(32, again.GetBPP());
  const BYTE* p = static_cast<const BYTE*>(again.GetPixelAddress(2, 1));
  // Blue 30 at alpha 64 comes back unchanged, so the file holds straight alpha. Had the colours
  // been multiplied on the way, this would be 7.
  EXPECT_EQ(30, p[0]);
  EXPECT_EQ(64, p[3]);

  CImage rgb;
  ASSERT_EQ(S_OK, LoadResourcePng(rgb, kRgbPng));
  std::wstring bmp = dir + L"\\copy.bmp";
  ASSERT_EQ(S_OK, rgb.Save(bmp.c_str()));
  // The two letters that open every BMP file show that the extension of the path chose the format.
  char magic[2] = {};
  HANDLE h = CreateFileW(bmp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD n = 0;
  ReadFile(h, magic, 2, &n, nullptr);
  CloseHandle(h);
  EXPECT_EQ('B', magic[0]);
  EXPECT_EQ('M', magic[1]);
  CImage fromBmp;
  ASSERT_EQ(S_OK, fromBmp.Load(bmp.c_str()));
  EXPECT_EQ(kBlue, fromBmp.GetPixel(3, 0));
  EXPECT_EQ(kRed, fromBmp.GetPixel(19, 9));
  CImage empty;
  EXPECT_EQ(E_FAIL, empty.Save((dir + L"\\none.png").c_str()));
}

TEST(ImageLoad, ManyLoadsFreeTheirBitmaps) {
  for (int i = 0; i < 200; ++i) {
    CImage image;
    ASSERT_EQ(S_OK, LoadResourcePng(image, i % 2 ? kAlphaPng : kRgbPng));
    // Both handle values are noted while alive and looked up after Destroy, which has to free the
    // bitmap and its DC. Odd rounds load the 32-bit picture and even ones the 24-bit one, so both
    // ways are covered.
    HBITMAP h = image;
    HDC dc = image.GetDC();
    image.ReleaseDC();
    image.Destroy();
    ASSERT_EQ(0u, (UINT)GetObjectType(h)) << i;
    ASSERT_EQ(0u, (UINT)GetObjectType(dc)) << i;
  }
}
