// The base widgets under Wine: the registered messages, the PNG picture holder on resources of
// this program, the dialog-font scaler on its test templates, the panel look tables, and the
// input line CCtrlEdit driven by key codes, posted keys and mouse messages, with its
// notifications recorded at the owner window and its colours read back from the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CtrlEdit.h"
#include "DialogFontScaler.h"
#include "PageStyle.h"
#include "PngBitmap.h"
#include "RegisteredMessages.h"
#include "msgrecord.h"
#include "testsupport.h"

namespace {

using testsupport::ClientPixel;
using testsupport::PumpMessages;

// Resource ids of widgets1_test.rc.
enum {
  kPngPixels = 301,  // 3 x 2, 32-bit with alpha
  kPngPanel = 302,   // 850 x 520, 24-bit, red top-left pixel
  kPngRgb = 303,     // 20 x 10, 24-bit
  kPngBroken = 304,  // does not decode
  kDlgExtended = 401,
  kDlgClassic = 402,
  kDlgNoFont = 403,
  kDlgPopup = 404,
  kDlgEditHost = 405,
};

// ---- registered messages ----------------------------------------------------------------

// The test module (panel_testmodule.dll), loaded once: a second module with its own copies of
// the registered messages, the picture holder and the operator key.
HMODULE TestModule() {
  static HMODULE module = ::LoadLibraryW(L"panel_testmodule.dll");
  return module;
}

template <class F>
F ModuleExport(const char* name) {
  HMODULE module = TestModule();
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

TEST(RegisteredMessages, EveryModuleGetsTheSameDistinctNumbers) {
  const UINT ours[] = {WM_CTRLEDIT_KILL_FOCUS, WM_CTRLEDIT_VK_ESCAPE, WM_CTRLEDIT_VK_RETURN, WM_LC_COMBO_SELECTION,
                       WM_LC_EDIT_END,         WM_LC_CHECKBOX_CLICKED, WM_LC_SCROLLDOWN,     WM_LC_SCROLLUP,
                       WM_LC_SYNCCLICKDOWN,    WM_LC_SYNCCLICKUP,      WM_LC_SETVISIBLEITEM};
  auto messages = ModuleExport<void (*)(UINT*)>("TestModule_Messages");
  ASSERT_NE(nullptr, messages) << "panel_testmodule.dll";
  UINT theirs[11] = {};
  messages(theirs);
  for (size_t i = 0; i < 11; ++i) {
    // A plug-in loaded later talks to windows of another module with the same numbers.
    EXPECT_EQ(ours[i], theirs[i]) << "message " << i;
    // In the registered range: no panel's or page's WM_USER or WM_APP message can collide.
    EXPECT_GE(ours[i], 0xC000u) << "message " << i;
    EXPECT_LE(ours[i], 0xFFFFu) << "message " << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(ours[j], ours[i]) << "messages " << j << " and " << i;
  }
  EXPECT_TRUE(IsListCellEventMessage(WM_LC_EDIT_END));
  EXPECT_TRUE(IsListCellEventMessage(WM_LC_CHECKBOX_CLICKED));
  for (UINT plain : {WM_LC_SCROLLDOWN, WM_LC_SETVISIBLEITEM, WM_CTRLEDIT_VK_RETURN})
    EXPECT_FALSE(IsListCellEventMessage(plain)) << plain;
  const int alive = ListCellEvent::Alive();
  DeleteListCellEvent(0);  // a null record is fine
  DeleteListCellEvent(reinterpret_cast<WPARAM>(new ListCellEvent));
  EXPECT_EQ(alive, ListCellEvent::Alive());
}

// ---- PNG picture holder -----------------------------------------------------------------

const BYTE* Pixel(CImage& image, int x, int y) { return static_cast<const BYTE*>(image.GetPixelAddress(x, y)); }

TEST(PngBitmap, ResourcesComeFromTheModuleThatHoldsTheWidget) {
  // Both modules have a picture 302: the program's is the 850 x 520 panel face, the module's a
  // 20 x 10 one. Each holder reads its own module's.
  auto pngSize = ModuleExport<BOOL (*)(UINT, SIZE*)>("TestModule_PngSize");
  ASSERT_NE(nullptr, pngSize) << "panel_testmodule.dll";
  SIZE theirs = {0, 0};
  ASSERT_TRUE(pngSize(kPngPanel, &theirs));
  EXPECT_EQ(20, theirs.cx);
  EXPECT_EQ(10, theirs.cy);
  CPngBitmap png;
  SIZE ours = {0, 0};
  ASSERT_TRUE(png.LoadFromResource(kPngPanel, &ours));
  EXPECT_EQ(850, ours.cx);
  EXPECT_EQ(520, ours.cy);
  // A picture only the program has is missing in the module.
  SIZE none = {7, 7};
  EXPECT_FALSE(pngSize(kPngPixels, &none));
  EXPECT_EQ(7, none.cx);
}

TEST(KeyModule, TheOperatorKeyLinksWithoutTheKeyboardKey) {
  // The module holds CCustomButton and not CButtonEx: it loads, and its key has its lamp colour.
  auto lamp = ModuleExport<COLORREF (*)()>("TestModule_KeyLampColour");
  ASSERT_NE(nullptr, lamp) << "panel_testmodule.dll";
  EXPECT_EQ(0x00FF00u, lamp());
}

TEST(PngBitmap, OpaquePanelPictureKeepsItsColours) {
  CPngBitmap png;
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
  HGDIOBJ old = nullptr;
  DWORD* bits = nullptr;
  int w, h;
  Surface(int width, int height) : w(width), h(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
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
  EXPECT_FALSE(png.LoadFromResource(0u, &size));
  EXPECT_EQ(7, size.cx);
  EXPECT_TRUE(png.IsLoaded());
  EXPECT_EQ(20, png.m_nWidth);
  EXPECT_EQ(static_cast<UINT>(kPngRgb), png.m_nResId);
}

TEST(PngBitmap, FailuresLeaveNoPictureAndKeepTheSize) {
  for (UINT id : {999u, static_cast<UINT>(kPngBroken)}) {
    CPngBitmap png;
    ASSERT_TRUE(png.LoadFromResource(kPngRgb, nullptr));
    SIZE size = {7, 7};
    EXPECT_FALSE(png.LoadFromResource(id, &size)) << id;
    EXPECT_EQ(7, size.cx) << id;
    EXPECT_EQ(7, size.cy) << id;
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
  EXPECT_EQ(3, png.m_image.GetWidth());
  EXPECT_EQ(3, png.m_nWidth);
  EXPECT_EQ(2, png.m_nHeight);
  EXPECT_EQ(static_cast<UINT>(kPngPixels), png.m_nResId);
}

TEST(PngBitmap, ResourceStream) {
  IStream* stream = reinterpret_cast<IStream*>(1);
  HGLOBAL mem = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(static_cast<HRESULT>(-1), CreatePngResourceStream(::GetModuleHandleW(nullptr), 999, &stream, &mem));
  EXPECT_EQ(nullptr, stream);
  EXPECT_EQ(nullptr, mem);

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
  EXPECT_EQ(nullptr, ::GlobalFree(mem));
}

// ---- dialog-font scaler -----------------------------------------------------------------

INT_PTR CALLBACK PlainDlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// A hidden top-level window that holds the child dialogs of the scaler tests.
class ScalerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 1000, 800, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, host);
  }
  void TearDown() override { ::DestroyWindow(host); }

  HWND MakeDialog(int id, HWND parent = nullptr) {
    HWND h = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), parent ? parent : host,
                                  PlainDlgProc, 0);
    EXPECT_NE(nullptr, h) << id;
    return h;
  }

  static HFONT FontOf(HWND h) { return reinterpret_cast<HFONT>(::SendMessageW(h, WM_GETFONT, 0, 0)); }
  static LOGFONTW LogFontOf(HFONT f) {
    LOGFONTW lf = {};
    ::GetObjectW(f, sizeof lf, &lf);
    return lf;
  }
  // The base units the scaler measures for a font.
  static void Units(HWND h, HFONT f, int* ux, int* uy) {
    HDC dc = ::GetDC(h);
    HGDIOBJ old = ::SelectObject(dc, f);
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(dc, &tm);
    SIZE ext = {};
    ::GetTextExtentPoint32A(dc, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &ext);
    ::SelectObject(dc, old);
    ::ReleaseDC(h, dc);
    *ux = (ext.cx / 26 + 1) / 2;
    *uy = tm.tmHeight;
  }
  static RECT ChildRect(HWND dlg, int id) {
    HWND c = ::GetDlgItem(dlg, id);
    RECT r = {};
    ::GetWindowRect(c, &r);
    ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static int Px(double v) { return static_cast<int>(v + 0.5); }

  HWND host = nullptr;
};

TEST_F(ScalerTest, ExtendedTemplateFontSizeAndChildren) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT before = FontOf(dlg);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  // A dialog answers WM_GETFONT with its template font whatever it was sent since, so the
  // created font is read from the record and from the children.
  const HFONT font = scaler.m_hFont;
  ASSERT_NE(nullptr, font);
  EXPECT_NE(before, font);
  EXPECT_EQ(before, scaler.m_hOldFont);
  const LOGFONTW lf = LogFontOf(font);
  EXPECT_EQ(-11, lf.lfHeight);
  EXPECT_EQ(400, lf.lfWeight);
  EXPECT_EQ(0, lf.lfItalic);
  EXPECT_EQ(DEFAULT_CHARSET, lf.lfCharSet);
  EXPECT_STREQ(L"Microsoft Sans Serif", lf.lfFaceName);

  int ux = 0, uy = 0;
  Units(dlg, font, &ux, &uy);
  ASSERT_GT(ux, 0);
  RECT rc;
  ::GetClientRect(dlg, &rc);
  EXPECT_EQ(Px(571 * ux / 4.0), rc.right);
  EXPECT_EQ(Px(364 * uy / 8.0), rc.bottom);

  struct Item {
    int id, x, y, cx, cy;
  };
  const Item items[] = {{1001, 10, 10, 40, 12}, {1002, 60, 21, 50, 14}, {1003, 121, 30, 101, 15}, {1004, 7, 300, 203, 21}};
  for (const Item& it : items) {
    const RECT r = ChildRect(dlg, it.id);
    EXPECT_EQ(Px(it.x * ux / 4.0), r.left) << it.id;
    EXPECT_EQ(Px(it.y * uy / 8.0), r.top) << it.id;
    EXPECT_EQ(Px(it.cx * ux / 4.0), r.right - r.left) << it.id;
    EXPECT_EQ(Px(it.cy * uy / 8.0), r.bottom - r.top) << it.id;
    EXPECT_EQ(font, FontOf(::GetDlgItem(dlg, it.id))) << it.id;
  }
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, ScaleChangesTheHeight) {
  HWND dlg = MakeDialog(kDlgExtended);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 144.0));
  EXPECT_EQ(-16, LogFontOf(scaler.m_hFont).lfHeight);  // 8 * 144 / 72 = 16
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, ClassicTemplateSameFontWithoutWeight) {
  HWND dlg = MakeDialog(kDlgClassic);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgClassic, 96.0));
  const HFONT font = scaler.m_hFont;
  const LOGFONTW lf = LogFontOf(font);
  EXPECT_EQ(-11, lf.lfHeight);
  EXPECT_EQ(0, lf.lfWeight);
  EXPECT_EQ(0, lf.lfItalic);
  EXPECT_STREQ(L"Microsoft Sans Serif", lf.lfFaceName);
  // Classic templates are laid out too, with their own item layout.
  int ux = 0, uy = 0;
  Units(dlg, font, &ux, &uy);
  RECT rc;
  ::GetClientRect(dlg, &rc);
  EXPECT_EQ(Px(571 * ux / 4.0), rc.right);
  const RECT r = ChildRect(dlg, 1004);
  EXPECT_EQ(Px(300 * uy / 8.0), r.top);
  EXPECT_EQ(font, FontOf(::GetDlgItem(dlg, 1004)));
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, TemplateWithoutFontUsesTahoma) {
  HWND dlg = MakeDialog(kDlgNoFont);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgNoFont, 96.0));
  const LOGFONTW lf = LogFontOf(scaler.m_hFont);
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1001)));
  EXPECT_EQ(-11, lf.lfHeight);
  EXPECT_EQ(400, lf.lfWeight);
  EXPECT_STREQ(L"Tahoma", lf.lfFaceName);
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, TopLevelDialogClientTakesTheTemplateSize) {
  HWND dlg = MakeDialog(kDlgPopup);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgPopup, 96.0));
  int ux = 0, uy = 0;
  Units(dlg, scaler.m_hFont, &ux, &uy);
  RECT rc;
  ::GetClientRect(dlg, &rc);
  EXPECT_EQ(Px(300 * ux / 4.0), rc.right);
  EXPECT_EQ(Px(200 * uy / 8.0), rc.bottom);
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, RunTimeChildBetweenTemplateControlsIsLeftAlone) {
  HWND dlg = MakeDialog(kDlgExtended);
  HWND extra = ::CreateWindowExW(0, L"STATIC", L"extra", WS_CHILD, 3, 4, 55, 66, dlg,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(5555)), nullptr, nullptr);
  ASSERT_NE(nullptr, extra);
  // In Z order right after the first template control.
  ::SetWindowPos(extra, ::GetDlgItem(dlg, 1001), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const HFONT extraFont = reinterpret_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT));
  ::SendMessageW(extra, WM_SETFONT, reinterpret_cast<WPARAM>(extraFont), FALSE);

  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  EXPECT_EQ(extraFont, FontOf(extra));
  const RECT r = ChildRect(dlg, 5555);
  EXPECT_EQ(3, r.left);
  EXPECT_EQ(4, r.top);
  EXPECT_EQ(55, r.right - r.left);
  // The controls after it were still found.
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1002)));
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1004)));
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, MissingControlStopsTheWalk) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(::GetDlgItem(dlg, 1004));
  const RECT before = ChildRect(dlg, 1004);
  ::DestroyWindow(::GetDlgItem(dlg, 1002));
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1001)));
  EXPECT_EQ(original, FontOf(::GetDlgItem(dlg, 1004)));
  const RECT after = ChildRect(dlg, 1004);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
  scaler.Restore();
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, ApplyTwiceRestoresFirst) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(dlg);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  const HFONT first = scaler.m_hFont;
  ASSERT_TRUE(CDialogFontScaler::Apply(&scaler, ::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  EXPECT_NE(first, scaler.m_hFont);
  EXPECT_EQ(0u, ::GetObjectType(first));  // deleted
  // The second application remembers the original font, not the first application's.
  EXPECT_EQ(original, scaler.m_hOldFont);
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1003)));
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, RestoreGivesBackFontsAndDeletesTheCreatedOne) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(dlg);
  const HFONT childOriginal = FontOf(::GetDlgItem(dlg, 1003));
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  const HFONT created = scaler.m_hFont;
  RECT sized;
  ::GetClientRect(dlg, &sized);
  scaler.Restore();
  EXPECT_FALSE(scaler.IsApplied());
  EXPECT_EQ(original, FontOf(dlg));
  EXPECT_EQ(original, FontOf(::GetDlgItem(dlg, 1003)));
  EXPECT_EQ(childOriginal, original);
  EXPECT_EQ(0u, ::GetObjectType(created));
  RECT after;
  ::GetClientRect(dlg, &after);
  EXPECT_EQ(sized.right, after.right);  // sizes stay
  scaler.Restore();                     // idle: nothing
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, TwoRecordsOnOneWindowRestoreInReverse) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(::GetDlgItem(dlg, 1001));
  {
    // A second record with another template (holding control 1001 only) on the same window.
    CDialogFontScaler outer;
    CDialogFontScaler inner;
    ASSERT_TRUE(outer.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
    ASSERT_TRUE(inner.Apply(::GetModuleHandleW(nullptr), dlg, kDlgNoFont, 96.0));
    EXPECT_EQ(inner.m_hFont, FontOf(::GetDlgItem(dlg, 1001)));
    EXPECT_EQ(outer.m_hFont, FontOf(::GetDlgItem(dlg, 1002)));
    inner.Restore();
    EXPECT_EQ(outer.m_hFont, FontOf(::GetDlgItem(dlg, 1002)));
    EXPECT_NE(0u, ::GetObjectType(outer.m_hFont));
    // outer is restored by its destructor.
  }
  for (int id : {1001, 1002, 1003, 1004}) EXPECT_EQ(original, FontOf(::GetDlgItem(dlg, id))) << id;
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, IdleAndFailedRecords) {
  { CDialogFontScaler idle; }  // destruction of an idle record does nothing
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(dlg);
  CDialogFontScaler scaler;
  EXPECT_FALSE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, 777, 96.0));
  EXPECT_FALSE(scaler.IsApplied());
  EXPECT_EQ(original, FontOf(dlg));
  EXPECT_FALSE(scaler.Apply(::GetModuleHandleW(nullptr), nullptr, kDlgExtended, 96.0));
  // A window destroyed before the record: restoring only frees the font.
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  const HFONT created = scaler.m_hFont;
  ::DestroyWindow(dlg);
  scaler.Restore();
  EXPECT_EQ(0u, ::GetObjectType(created));
}

// The way the panels and pages hold a record: a framework dialog applying it in OnInitDialog
// with the module that holds its template, restoring it in its destructor.
class ScaledPage : public CDialog {
 public:
  ScaledPage() : CDialog(kDlgExtended) {}
  ~ScaledPage() override {
    m_scaler.Restore();
    DestroyWindow();
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    const UINT id = kDlgExtended;
    m_scaler.Apply(AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_DIALOG), m_hWnd, id, 96.0);
    return TRUE;
  }
  CDialogFontScaler m_scaler;
};

TEST_F(ScalerTest, FrameworkDialogAppliesInInitDialog) {
  CWnd* parent = CWnd::FromHandle(host);
  HFONT created = nullptr;
  {
    ScaledPage page;
    ASSERT_TRUE(page.Create(kDlgExtended, parent));
    ASSERT_TRUE(page.m_scaler.IsApplied());
    created = page.m_scaler.m_hFont;
    EXPECT_EQ(-11, LogFontOf(created).lfHeight);
    for (int id : {1001, 1002, 1003, 1004}) EXPECT_EQ(created, FontOf(::GetDlgItem(page.m_hWnd, id))) << id;
    int ux = 0, uy = 0;
    Units(page.m_hWnd, created, &ux, &uy);
    RECT rc;
    page.GetClientRect(&rc);
    EXPECT_EQ(Px(571 * ux / 4.0), rc.right);
    EXPECT_EQ(Px(364 * uy / 8.0), rc.bottom);
  }
  EXPECT_EQ(0u, ::GetObjectType(created));
}

// Builds an extended header by hand: style, size, font.
std::vector<BYTE> ExtendedHeader(DWORD style, WORD point, WORD weight, BYTE italic, const wchar_t* face) {
  std::vector<BYTE> b;
  auto w16 = [&](WORD v) {
    b.push_back(static_cast<BYTE>(v & 0xFF));
    b.push_back(static_cast<BYTE>(v >> 8));
  };
  auto w32 = [&](DWORD v) {
    w16(static_cast<WORD>(v & 0xFFFF));
    w16(static_cast<WORD>(v >> 16));
  };
  w16(1);
  w16(0xFFFF);
  w32(0);      // help id
  w32(0);      // ex style
  w32(style);  // style
  w16(0);      // items
  w16(0);
  w16(0);
  w16(120);  // cx
  w16(80);   // cy
  w16(0xFFFF);  // menu by ordinal
  w16(7);
  w16(0);   // class
  w16('T');  // title
  w16(0);
  w16(point);
  w16(weight);
  b.push_back(italic);
  b.push_back(1);
  for (const wchar_t* p = face; *p; ++p) w16(static_cast<WORD>(*p));
  w16(0);
  return b;
}

TEST(DialogTemplate, HeaderFields) {
  DialogTemplateFont f;
  std::vector<BYTE> t = ExtendedHeader(DS_SETFONT | WS_CHILD, 9, 700, 1, L"Arial");
  ASSERT_TRUE(CDialogFontScaler::ReadTemplateFont(t.data(), t.size(), &f));
  EXPECT_TRUE(f.bExtended);
  EXPECT_TRUE(f.bHasMenu);
  EXPECT_EQ(120, f.cx);
  EXPECT_EQ(80, f.cy);
  EXPECT_EQ(9, f.nPointSize);
  EXPECT_EQ(700, f.nWeight);
  EXPECT_EQ(1, f.bItalic);
  EXPECT_EQ(L"Arial", f.strFace);

  // A negative point size counts as its negation.
  t = ExtendedHeader(DS_SETFONT, static_cast<WORD>(-8), 400, 0, L"Arial");
  ASSERT_TRUE(CDialogFontScaler::ReadTemplateFont(t.data(), t.size(), &f));
  EXPECT_EQ(8, f.nPointSize);

  // Cut short anywhere: refused, never read past the end.
  t = ExtendedHeader(DS_SETFONT, 8, 400, 0, L"Microsoft Sans Serif");
  for (size_t n = 0; n < t.size(); ++n) {
    DialogTemplateFont g;
    EXPECT_FALSE(CDialogFontScaler::ReadTemplateFont(t.data(), n, &g)) << n;
  }
  EXPECT_FALSE(CDialogFontScaler::ReadTemplateFont(nullptr, 10, &f));
}

// ---- panel look -------------------------------------------------------------------------

class LookTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPageLook(); }
  void TearDown() override { ResetPageLook(); }
  static int FontHeight(CFont& f) {
    LOGFONTW lf = {};
    f.GetLogFont(&lf);
    return lf.lfHeight;
  }
};

// The look as the module had it at load, taken before the first test runs.
struct LoadedLook : ::testing::Environment {
  static CPageLayout layout;
  static COLORREF colours[kPageColorCount];
  void SetUp() override {
    layout = PageLayout;
    std::memcpy(colours, PageColors, sizeof colours);
  }
};
CPageLayout LoadedLook::layout;
COLORREF LoadedLook::colours[kPageColorCount];
::testing::Environment* const g_loadedLook = ::testing::AddGlobalTestEnvironment(new LoadedLook);

TEST_F(LookTest, ResetGivesBackTheLookOfAFreshLoad) {
  ASSERT_TRUE(PageLayoutFromHostSize(1280, 1024));
  CreateVantorPageFonts();
  PageColors[3] = RGB(1, 2, 3);
  PageStyle.m_bFlag = 1;
  std::vector<HGDIOBJ> fonts = {PageTableFont.GetSafeHandle()};
  for (CFont& f : PageStyle.m_font)
    if (f.GetSafeHandle()) fonts.push_back(f.GetSafeHandle());
  ASSERT_EQ(10u, fonts.size());

  ResetPageLook();
  for (int i = 0; i < CPageLayout::kCount; ++i) EXPECT_EQ(LoadedLook::layout[i], PageLayout[i]) << "layout " << i;
  for (int i = 0; i < kPageColorCount; ++i) EXPECT_EQ(LoadedLook::colours[i], PageColors[i]) << "colour " << i;
  EXPECT_EQ(0, PageStyle.m_bFlag);
  EXPECT_EQ(nullptr, PageTableFont.GetSafeHandle());
  for (CFont& f : PageStyle.m_font) EXPECT_EQ(nullptr, f.GetSafeHandle());
  for (HGDIOBJ h : fonts) EXPECT_EQ(0u, ::GetObjectType(h)) << "a font of the old look is still alive";
}

TEST_F(LookTest, TitlePagesAndLinesFillTheScreen) {
  // Whatever the size, the title line, the pages and the input and status lines stack up to the
  // screen's height, and the pages and the run information fill its width.
  const std::pair<int, int> sizes[] = {{0, 0}, {1280, 1024}, {1920, 1080}, {1366, 768}, {800, 600}, {3840, 2160},
                                       {333, 211}};
  for (const auto& size : sizes) {
    ResetPageLook();
    if (size.first > 0) {
      ASSERT_TRUE(PageLayoutFromHostSize(size.first, size.second));
    }
    const CPageLayout& L = PageLayout;
    EXPECT_EQ(L.nScreenHeight, L.nTitleHeight + L.nPageHeight + 2 * L.nLineHeight) << size.first << "x" << size.second;
    EXPECT_EQ(L.nScreenWidth, L.nPageWidth + L.nRuninfoWidth) << size.first << "x" << size.second;
    if (size.first > 0) {
      EXPECT_EQ(size.first, L.nScreenWidth);
      EXPECT_EQ(size.second, L.nScreenHeight);
      EXPECT_GT(L.nSmallFontHeight, 0) << size.first << "x" << size.second;
      EXPECT_LE(L.nFontHeight, L.nLineHeight) << size.first << "x" << size.second;
    }
  }
}

TEST_F(LookTest, HostSizeRecomputesTheLayout) {
  ASSERT_TRUE(PageLayoutFromHostSize(1280, 1024));
  struct Want {
    int index, value;
  };
  const Want wants[] = {
      {0, 972}, {3, 81}, {1, 781}, {7, 962}, {6, 5}, {8, 308}, {10, 1024}, {11, 1280}, {2, 0}, {9, 0}, {13, 0},
      {15, 81}, {16, 73}, {17, 53},
      // untouched
      {4, 16}, {5, 339}, {12, 15}, {14, 16},
  };
  for (const Want& w : wants) EXPECT_EQ(w.value, PageLayout[w.index]) << w.index;

  CreateVantorPageFonts();
  EXPECT_EQ(73, FontHeight(PageTableFont));
  EXPECT_EQ(53, FontHeight(PageStyle.m_font[5]));
  EXPECT_EQ(73, FontHeight(PageStyle.m_font[6]));
  EXPECT_EQ(71, FontHeight(PageStyle.m_font[7]));
  EXPECT_EQ(53, FontHeight(PageStyle.m_font[8]));
  EXPECT_EQ(73, FontHeight(PageStyle.m_font[9]));
}

TEST_F(LookTest, NoHostSizeKeepsTheDefaults) {
  const std::pair<int, int> sizes[] = {{0, 1024}, {1280, 0}, {0, 0}, {-1280, 1024}, {1280, -5}};
  for (const auto& s : sizes) {
    EXPECT_FALSE(PageLayoutFromHostSize(s.first, s.second)) << s.first << "x" << s.second;
    EXPECT_EQ(220, PageLayout.nPageWidth);
    EXPECT_EQ(15, PageLayout.nFontHeight);
  }
}

TEST_F(LookTest, DefaultFonts) {
  CreateVantorPageFonts();
  EXPECT_EQ(nullptr, PageStyle.m_font[0].GetSafeHandle());
  struct Want {
    int font;
    int height;
    int weight;
    const wchar_t* face;
    BYTE quality;
    BYTE pitch;
  };
  const Want wants[] = {
      {1, 18, 400, L"STHeiti", 5, 0}, {2, 18, 400, L"Arial", 5, 0},   {3, 14, 400, L"Arial", 5, 0},
      {4, 15, 400, L"Arial", 5, 0},   {5, 14, 900, L"Arial", 5, 0},   {6, 15, 500, L"Verdana", 0, 0},
      {7, 13, 600, L"MS Gothic", 5, 0x20}, {8, 14, 400, L"Arial", 5, 0}, {9, 15, 600, L"MS Gothic", 5, 0x20},
  };
  for (const Want& w : wants) {
    LOGFONTW lf = {};
    ASSERT_NE(nullptr, PageStyle.m_font[w.font].GetSafeHandle()) << w.font;
    PageStyle.m_font[w.font].GetLogFont(&lf);
    EXPECT_EQ(w.height, lf.lfHeight) << w.font;
    EXPECT_EQ(w.weight, lf.lfWeight) << w.font;
    EXPECT_STREQ(w.face, lf.lfFaceName) << w.font;
    EXPECT_EQ(w.quality, lf.lfQuality) << w.font;
    EXPECT_EQ(w.pitch, lf.lfPitchAndFamily) << w.font;
    EXPECT_EQ(0, lf.lfCharSet) << w.font;
  }
  EXPECT_EQ(15, FontHeight(PageTableFont));

  // A second panel replaces the fonts and frees the first ones.
  HGDIOBJ first = PageStyle.m_font[7].GetSafeHandle();
  CreateVantorPageFonts();
  EXPECT_NE(first, PageStyle.m_font[7].GetSafeHandle());
  EXPECT_EQ(0u, ::GetObjectType(first));
}

// ---- input line -------------------------------------------------------------------------

// Owner of the fields; may destroy a field when it reports Enter, as a popup closing on Enter
// does.
class EditOwner : public CWnd {
 public:
  CCtrlEdit* deleteOnReturn = nullptr;

 protected:
  LRESULT OnReturn(WPARAM, LPARAM) {
    if (deleteOnReturn) {
      deleteOnReturn->DestroyWindow();
      delete deleteOnReturn;
      deleteOnReturn = nullptr;
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EditOwner, CWnd)
  ON_REGISTERED_MESSAGE(WM_CTRLEDIT_VK_RETURN, OnReturn)
END_MESSAGE_MAP()

// One visible top-level window for every input-line test (showing one costs time under Xvfb).
class EditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::SetCursorPos(1000, 900);  // keep the real pointer away from the fields
    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    owner = new EditOwner;
    owner->CreateEx(0, cls, L"edit", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 160, nullptr, nullptr);
    PumpMessages();
  }
  static void TearDownTestSuite() {
    owner->DestroyWindow();
    delete owner;
    owner = nullptr;
  }
  void TearDown() override {
    for (CCtrlEdit* e : edits) {
      if (e->GetSafeHwnd()) e->DestroyWindow();
      delete e;
    }
    edits.clear();
    owner->deleteOnReturn = nullptr;
    notes.reset();
    PumpMessages();
  }

  // A field in the owner whose width holds exactly `visible` characters of the OEM fixed font.
  CCtrlEdit* MakeEdit(int visible = 5, CWnd* notify = nullptr) {
    auto* e = new CCtrlEdit;
    edits.push_back(e);
    EXPECT_TRUE(e->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), owner, 100 + static_cast<int>(edits.size())));
    e->RecalcVisibleWidth();
    cw = e->m_tm.tmAveCharWidth;
    EXPECT_GT(cw, 4);
    e->MoveWindow(10, 10 + 30 * static_cast<int>(edits.size() - 1) % 120, 2 + visible * cw + cw / 2, 24);
    e->RecalcVisibleWidth();
    EXPECT_EQ(visible, e->m_nVisibleChars);
    e->m_pNotifyWnd = notify;
    return e;
  }
  static void Set(CCtrlEdit* e, BOOL alpha, int state, const wchar_t* text, int caret, int first, int anchor) {
    e->m_bAlphaMode = alpha;
    e->m_nState = state;
    e->m_strText = text;
    e->m_nCaret = caret;
    e->m_nFirstVisible = first;
    e->m_nAnchor = anchor;
  }
  static void Post(CCtrlEdit* e, UINT msg, WPARAM w, LPARAM l) {
    ::PostMessageW(e->GetSafeHwnd(), msg, w, l);
    PumpMessages();
  }
  static LPARAM At(int x, int y = 10) { return MAKELPARAM(x, y); }

  void SetUp() override {
    notes = std::make_unique<testsupport::NotificationRecorder<>>(
        owner->GetSafeHwnd(), std::initializer_list<UINT>{WM_CTRLEDIT_KILL_FOCUS, WM_CTRLEDIT_VK_ESCAPE,
                                                          WM_CTRLEDIT_VK_RETURN});
  }

  static EditOwner* owner;
  // The three input-line notifications as the owner gets them.
  std::unique_ptr<testsupport::NotificationRecorder<>> notes;
  std::vector<CCtrlEdit*> edits;
  int cw = 0;
};

EditOwner* EditTest::owner = nullptr;

struct KeyCase {
  const char* name;
  BOOL alpha;
  int state;
  const wchar_t* text;
  int caret, first, anchor;
  std::vector<UINT> codes;
  const wchar_t* wantText;
  int wantCaret, wantFirst, wantState;
};

TEST_F(EditTest, KeyCodeTable) {
  const BOOL A = TRUE, N = FALSE;
  const KeyCase cases[] = {
      {"alpha armed: '0' replaces the text", A, 1, L"123", 3, 0, 3, {'0'}, L"0", 1, 0, 2},
      {"alpha: lower case is refused", A, 2, L"AB", 2, 0, 2, {'a', 'z'}, L"AB", 2, 0, 2},
      {"alpha: codes above 5000 only redraw", A, 2, L"AB", 2, 0, 2, {5001, 5002}, L"AB", 2, 0, 2},
      {"alpha: 190 is the decimal point", A, 2, L"AB", 2, 0, 2, {190}, L"AB.", 3, 0, 2},
      {"alpha: 46 deletes at the caret", A, 2, L"ABC", 1, 0, 1, {46}, L"AC", 1, 0, 2},
      {"alpha: 5000 clears and types 0", A, 2, L"AB", 2, 0, 2, {5000}, L"0", 1, 0, 2},
      {"alpha: 8 deletes before the caret", A, 2, L"ABC", 3, 0, 3, {8}, L"AB", 2, 0, 2},
      {"alpha: 12 clears", A, 2, L"ABC", 3, 0, 3, {12}, L"", 0, 0, 2},
      {"alpha: caret codes", A, 2, L"ABC", 3, 0, 3, {37, 37, 'X', 36, 'Y', 35, 'Z'}, L"YAXBCZ", 5, 1, 2},
      {"alpha armed: code 1 is ignored", A, 1, L"XYZ", 3, 0, 3, {1}, L"XYZ", 3, 0, 1},
      {"alpha armed: any other code empties", A, 1, L"XYZ", 3, 0, 3, {5002}, L"", 0, 0, 2},
      {"alpha selecting: the whole text goes", A, 3, L"ABCD", 2, 0, 0, {'Q'}, L"Q", 1, 0, 2},
      {"alpha: signs and space", A, 2, L"", 0, 0, 0, {'+', '-', '<', '>', ' '}, L"+-<> ", 5, 0, 2},
      {"alpha: other codes only redraw", A, 2, L"A", 1, 0, 1, {'*', 13, 27, 200, 9}, L"A", 1, 0, 2},
      {"numeric: letters are refused", N, 2, L"12", 2, 0, 2, {'A', 'x'}, L"12", 2, 0, 2},
      {"numeric: 46 types the decimal point", N, 2, L"12", 2, 0, 2, {46}, L"12.", 3, 0, 2},
      {"numeric armed: a digit replaces", N, 1, L"99", 2, 0, 2, {'5'}, L"5", 1, 0, 2},
      {"numeric selecting: the run is replaced", N, 3, L"12345", 3, 0, 1, {'9'}, L"1945", 2, 0, 2},
      {"numeric: codes 3 22 24 are taken", N, 2, L"", 0, 0, 0, {3, 22, 24}, L"\x03\x16\x18", 3, 0, 2},
      {"numeric: clear, 5000 and 190 are ignored", N, 2, L"12", 2, 0, 2, {12, 5000, 190, 1}, L"12", 2, 0, 2},
      {"numeric: backspace and caret codes", N, 2, L"123", 3, 0, 3, {8, 36, '7', 35}, L"712", 3, 0, 2},
      {"typing past the width scrolls", N, 2, L"", 0, 0, 0, {'1', '2', '3', '4', '5', '6', '7'}, L"1234567", 5, 2, 2},
      {"left at column 0 scrolls back", N, 2, L"1234567", 5, 2, 5, {37, 37, 37, 37, 37, 37, 37, 37}, L"1234567", 0,
       0, 2},
      {"right at the edge scrolls to the end", N, 2, L"1234567", 0, 0, 0, {39, 39, 39, 39, 39, 39, 39, 39, 39},
       L"1234567", 5, 2, 2},
      {"backspace in column 0 does nothing", N, 3, L"12345", 0, 0, 3, {8}, L"12345", 0, 0, 3},
      {"backspace while scrolled", N, 2, L"1234567", 5, 2, 5, {8}, L"123456", 5, 1, 2},
      {"backspace removes a selected run", N, 3, L"12345", 4, 0, 1, {8}, L"15", 1, 0, 2},
      {"backspace removes a run selected leftwards", N, 3, L"12345", 1, 0, 4, {8}, L"15", 1, 0, 2},
  };
  CCtrlEdit* e = MakeEdit(5);
  for (const KeyCase& c : cases) {
    Set(e, c.alpha, c.state, c.text, c.caret, c.first, c.anchor);
    for (UINT code : c.codes) e->InputChar(code);
    EXPECT_STREQ(c.wantText, e->m_strText.GetString()) << c.name;
    EXPECT_EQ(c.wantCaret, e->m_nCaret) << c.name;
    EXPECT_EQ(c.wantFirst, e->m_nFirstVisible) << c.name;
    EXPECT_EQ(c.wantState, e->m_nState) << c.name;
  }
}

TEST_F(EditTest, WithoutAWindowTheFieldHasNoWidthAndStillEdits) {
  // No window: no character fits, so the caret stays in column 0 and every insertion scrolls;
  // Backspace, which deletes before the caret column, finds nothing there.
  struct Step {
    const char* name;
    std::function<void(CCtrlEdit&)> op;
    const wchar_t* text;
    int first;
  };
  const Step steps[] = {
      {"type A B C", [](CCtrlEdit& e) { for (UINT c : {'A', 'B', 'C'}) e.InputChar(c); }, L"ABC", 3},
      {"backspace in column 0", [](CCtrlEdit& e) { e.Backspace(); }, L"ABC", 3},
      {"left, type X", [](CCtrlEdit& e) { e.HandleKey(VK_LEFT); e.InputChar('X'); }, L"ABXC", 3},
      {"delete at the caret", [](CCtrlEdit& e) { e.DeleteAtCaret(); }, L"ABX", 3},
      {"home, type 1", [](CCtrlEdit& e) { e.HandleKey(VK_HOME); e.InputChar('1'); }, L"1ABX", 1},
      {"end", [](CCtrlEdit& e) { e.MoveCaretToEnd(); }, L"1ABX", 4},
      {"5000 clears and types 0", [](CCtrlEdit& e) { e.InputChar(5000); }, L"0", 1},
      {"decimal point", [](CCtrlEdit& e) { e.InputChar(190); }, L"0.", 2},
      {"clear", [](CCtrlEdit& e) { e.Clear(); }, L"", 0},
  };
  CCtrlEdit e;
  e.RecalcVisibleWidth();
  EXPECT_EQ(0, e.m_nVisibleChars);
  e.m_bAlphaMode = TRUE;
  e.m_nState = kInputEditing;
  for (const Step& step : steps) {
    step.op(e);
    EXPECT_STREQ(step.text, e.m_strText.GetString()) << step.name;
    EXPECT_EQ(0, e.m_nCaret) << step.name;
    EXPECT_EQ(step.first, e.m_nFirstVisible) << step.name;
  }
  EXPECT_FALSE(e.HandleKey(VK_F5));
}

TEST_F(EditTest, DirectOperations) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, TRUE, 2, L"1234567", 0, 0, 0);
  e->MoveCaretToEnd();
  EXPECT_EQ(5, e->m_nCaret);
  EXPECT_EQ(2, e->m_nFirstVisible);
  e->m_strText = L"ABC";
  e->MoveCaretToEnd();
  EXPECT_EQ(3, e->m_nCaret);
  EXPECT_EQ(0, e->m_nFirstVisible);

  // ReplaceLastChar: the multi-letter keys pressed again.
  WORD code = 'C';
  e->ReplaceLastChar(code);
  EXPECT_STREQ(L"ABC", e->m_strText.GetString());
  code = 'D';
  e->ReplaceLastChar(code);
  EXPECT_STREQ(L"ABD", e->m_strText.GetString());
  e->ReplaceLastChar(5001);
  EXPECT_STREQ(L"AB.", e->m_strText.GetString());
  e->m_nCaret = 0;
  e->ReplaceLastChar('Z');
  EXPECT_STREQ(L"AB.", e->m_strText.GetString());

  // Delete at the end changes nothing; in a selection it removes the run.
  e->MoveCaretToEnd();
  e->DeleteAtCaret();
  EXPECT_STREQ(L"AB.", e->m_strText.GetString());
  Set(e, TRUE, 3, L"ABCDE", 1, 0, 3);
  EXPECT_TRUE(e->HandleKey(VK_DELETE));
  EXPECT_STREQ(L"ADE", e->m_strText.GetString());
  EXPECT_EQ(2, e->m_nState);
  EXPECT_EQ(1, e->m_nCaret);
  EXPECT_EQ(1, e->m_nAnchor);

  e->Clear();
  EXPECT_TRUE(e->m_strText.IsEmpty());
  EXPECT_EQ(0, e->m_nCaret);

  for (UINT key : {UINT(VK_UP), UINT(VK_DOWN), UINT(VK_HOME), UINT(VK_END)}) EXPECT_TRUE(e->HandleKey(key)) << key;
  for (UINT key : {UINT(VK_F1), UINT('A'), UINT(VK_TAB), UINT(VK_PRIOR)}) EXPECT_FALSE(e->HandleKey(key)) << key;
}

TEST_F(EditTest, CharIndexFromX) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, TRUE, 2, L"ABC", 3, 0, 3);
  bool found = false;
  EXPECT_EQ(2, e->CharIndexFromX(2 * cw + 1, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(3, e->CharIndexFromX(3 * cw - 2, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(0, e->CharIndexFromX(cw / 2 + 3 > cw - 3 ? 3 : cw / 2 + 3, &found));
  EXPECT_FALSE(found);
  EXPECT_EQ(0, e->CharIndexFromX(5 * cw, &found));  // past the text
  EXPECT_FALSE(found);
}

TEST_F(EditTest, NotificationsReachTheOwner) {
  CCtrlEdit* e = MakeEdit(5, owner);
  Set(e, TRUE, 2, L"AB", 2, 0, 2);
  Post(e, WM_KEYDOWN, VK_RETURN, 0);
  Post(e, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(e->HandleKey(VK_RETURN));
  e->SetFocus();
  PumpMessages();
  owner->SetFocus();
  PumpMessages();
  using namespace testsupport;
  const ExpectedMessage expected[] = {
      {WM_CTRLEDIT_VK_RETURN, kSent | kWParam | kLParam, 0, 0},
      {WM_CTRLEDIT_VK_ESCAPE, kSent | kWParam | kLParam, 0, 0},
      {WM_CTRLEDIT_VK_RETURN, kSent | kWParam | kLParam, 0, 0},
      {WM_CTRLEDIT_KILL_FOCUS, kSent | kWParam | kLParam, 0, 0},
  };
  EXPECT_MESSAGES(*notes, expected);
  // Keys posted to the field were taken through pre-translation, not typed twice.
  Post(e, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(1, e->m_nCaret);
  EXPECT_STREQ(L"AB", e->m_strText.GetString());
}

TEST_F(EditTest, NoNotifyWindowSendsNothing) {
  CCtrlEdit* e = MakeEdit(5, nullptr);
  Post(e, WM_KEYDOWN, VK_RETURN, 0);
  Post(e, WM_KEYDOWN, VK_ESCAPE, 0);
  e->SetFocus();
  PumpMessages();
  owner->SetFocus();
  PumpMessages();
  EXPECT_TRUE(notes->empty());

  // A notify window that is gone.
  CWnd gone;
  gone.CreateEx(0, AfxRegisterWndClass(0), L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  e->m_pNotifyWnd = &gone;
  gone.DestroyWindow();
  EXPECT_TRUE(e->HandleKey(VK_RETURN));
  EXPECT_TRUE(e->HandleKey(VK_ESCAPE));
  EXPECT_TRUE(notes->empty());
}

TEST_F(EditTest, OwnerMayDestroyTheFieldOnEnter) {
  auto* e = new CCtrlEdit;  // not in `edits`: the owner deletes it
  ASSERT_TRUE(e->Create(WS_CHILD | WS_VISIBLE, CRect(10, 120, 100, 140), owner, 150));
  e->m_pNotifyWnd = owner;
  owner->deleteOnReturn = e;
  const HWND h = e->GetSafeHwnd();
  // The key as pre-translation sees it; the field must not touch itself after the notification.
  MSG msg = {h, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(e->PreTranslateMessage(&msg));
  EXPECT_EQ(1u, notes->Count(WM_CTRLEDIT_VK_RETURN));
  EXPECT_EQ(nullptr, owner->deleteOnReturn);
  EXPECT_FALSE(::IsWindow(h));
}

TEST_F(EditTest, CharactersFromTheKeyboard) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, TRUE, 1, L"OLD", 3, 0, 3);
  Post(e, WM_CHAR, 'G', 0);
  Post(e, WM_CHAR, '1', 0);
  Post(e, WM_CHAR, 'g', 0);
  EXPECT_STREQ(L"G1", e->m_strText.GetString());
  EXPECT_EQ(2, e->m_nState);
  // One Backspace key press, as the keyboard delivers it: key-down, then its character.
  Post(e, WM_KEYDOWN, VK_BACK, 0);
  Post(e, WM_CHAR, VK_BACK, 0);
  EXPECT_STREQ(L"G", e->m_strText.GetString());
  // Enter and Esc characters change nothing.
  Post(e, WM_CHAR, VK_RETURN, 0);
  Post(e, WM_CHAR, VK_ESCAPE, 0);
  EXPECT_STREQ(L"G", e->m_strText.GetString());
}

TEST_F(EditTest, MouseClicksAndSelection) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, FALSE, 0, L"12345", 0, 0, 0);
  // 0 -> 1 -> 2 with the caret at the clicked boundary.
  Post(e, WM_LBUTTONDOWN, MK_LBUTTON, At(2 * cw));
  Post(e, WM_LBUTTONUP, 0, At(2 * cw));
  EXPECT_EQ(1, e->m_nState);
  Post(e, WM_LBUTTONDOWN, MK_LBUTTON, At(2 * cw + 1));
  EXPECT_EQ(2, e->m_nState);
  EXPECT_EQ(2, e->m_nCaret);
  EXPECT_EQ(2, e->m_nAnchor);
  // Dragging selects from the caret to the boundary under the pointer.
  Post(e, WM_MOUSEMOVE, MK_LBUTTON, At(4 * cw));
  EXPECT_EQ(3, e->m_nState);
  EXPECT_EQ(4, e->m_nAnchor);
  EXPECT_EQ(2, e->m_nCaret);
  Post(e, WM_LBUTTONUP, 0, At(4 * cw));
  EXPECT_FALSE(e->m_bLButtonDown);
  // Typing replaces the selected run.
  e->InputChar('0');
  EXPECT_STREQ(L"1205", e->m_strText.GetString());
  EXPECT_EQ(2, e->m_nState);
  EXPECT_EQ(3, e->m_nCaret);
  // A click between two boundaries leaves the caret where it is.
  Post(e, WM_LBUTTONDOWN, MK_LBUTTON, At(cw + cw / 2));
  Post(e, WM_LBUTTONUP, 0, At(cw + cw / 2));
  EXPECT_EQ(3, e->m_nCaret);
  // Moving without the button selects nothing.
  Post(e, WM_MOUSEMOVE, 0, At(cw));
  EXPECT_EQ(2, e->m_nState);
  // Leaving the field forgets a held button.
  e->m_bLButtonDown = TRUE;
  e->m_bMouseTracking = TRUE;
  ::SendMessageW(e->GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(e->m_bLButtonDown);
  EXPECT_FALSE(e->m_bMouseTracking);
}

TEST_F(EditTest, ArmedClickPastTheTextGoesToTheEnd) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, TRUE, 1, L"1234567", 0, 0, 0);
  Post(e, WM_LBUTTONDOWN, MK_LBUTTON, At(5 * cw + cw / 2));
  Post(e, WM_LBUTTONUP, 0, At(5 * cw + cw / 2));
  EXPECT_EQ(2, e->m_nState);
  // Kept inside the field: the text scrolls instead.
  EXPECT_EQ(5, e->m_nCaret);
  EXPECT_EQ(2, e->m_nFirstVisible);
}

TEST_F(EditTest, DoubleClickSelectsTheWholeText) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, FALSE, 2, L"1234567", 5, 2, 5);
  Post(e, WM_LBUTTONDBLCLK, MK_LBUTTON, At(cw));
  Post(e, WM_LBUTTONUP, 0, At(cw));
  EXPECT_EQ(3, e->m_nState);
  EXPECT_EQ(0, e->m_nAnchor);
  EXPECT_EQ(7, e->m_nCaret);
  // Numeric: the next digit replaces everything, the scrolled-off part included.
  e->InputChar('9');
  EXPECT_STREQ(L"9", e->m_strText.GetString());

  Set(e, TRUE, 2, L"ABCDEFG", 5, 2, 5);
  Post(e, WM_LBUTTONDBLCLK, MK_LBUTTON, At(cw));
  Post(e, WM_LBUTTONUP, 0, At(cw));
  e->InputChar(5002);  // alpha: any code empties the selection
  EXPECT_TRUE(e->m_strText.IsEmpty());
}

TEST_F(EditTest, SubclassedFromATemplateLosesItsBorder) {
  HWND dlg = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kDlgEditHost), owner->GetSafeHwnd(),
                                  PlainDlgProc, 0);
  ASSERT_NE(nullptr, dlg);
  HWND item = ::GetDlgItem(dlg, 1049);
  // The edit control turns a template border into the sunken client edge.
  ASSERT_TRUE((::GetWindowLongW(item, GWL_STYLE) & WS_BORDER) || (::GetWindowLongW(item, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
  CCtrlEdit e;
  ASSERT_TRUE(e.SubclassWindow(item));
  EXPECT_FALSE(::GetWindowLongW(item, GWL_STYLE) & WS_BORDER);
  EXPECT_FALSE(::GetWindowLongW(item, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  RECT rc;
  ::GetClientRect(item, &rc);
  EXPECT_EQ(rc.right, e.m_rcClient.right);
  EXPECT_NE(nullptr, e.m_rgnClip.GetSafeHandle());
  // Resizing replaces the clip region.
  ::SetWindowPos(item, nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(60, e.m_rcClient.right);
  RECT box;
  e.m_rgnClip.GetRgnBox(&box);
  EXPECT_EQ(60, box.right);
  ::DestroyWindow(dlg);
}

TEST_F(EditTest, PaintsStatesInTheirColours) {
  CCtrlEdit* e = MakeEdit(8);
  e->m_crEditBk = RGB(0, 0, 128);
  e->m_crIdleBk = RGB(0, 128, 0);
  e->m_crText = RGB(255, 255, 0);
  const HWND h = e->GetSafeHwnd();
  RECT rc;
  ::GetClientRect(h, &rc);
  const int right = rc.right - 2;
  const int mid = rc.bottom / 2;

  Set(e, FALSE, 0, L"", 0, 0, 0);
  EXPECT_EQ(RGB(255, 255, 255), ClientPixel(h, right, mid));

  Set(e, FALSE, 1, L"", 0, 0, 0);
  EXPECT_EQ(RGB(0, 128, 0), ClientPixel(h, right, mid));
  EXPECT_EQ(RGB(0, 128, 0), ClientPixel(h, 0, mid));  // no caret when armed

  // Editing: background, the black caret bar at the caret column, text in its colour.
  Set(e, FALSE, 2, L"888", 2, 0, 2);
  EXPECT_EQ(RGB(0, 0, 128), ClientPixel(h, right, mid));
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(h, 2 * cw, mid));
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(h, 2 * cw + 1, mid));
  EXPECT_EQ(RGB(0, 0, 128), ClientPixel(h, 2 * cw + 2, 0));
  int width = 0, height = 0;
  std::basic_string<DWORD> pixels;
  ASSERT_TRUE(testsupport::CaptureClient(h, width, height, pixels));
  int yellow = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 1; x < cw; ++x)
      if ((pixels[y * width + x] & 0xFFFFFF) == 0xFFFF00) ++yellow;
  EXPECT_GT(yellow, 3);
  // No frame unless asked for; then a 1 px black outline.
  EXPECT_EQ(RGB(0, 0, 128), ClientPixel(h, right + 1, 0));
  e->m_bDrawFrame = TRUE;
  e->Invalidate();
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(h, right + 1, mid));
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(h, right, 0));

  // Selecting: the field in light orange, the run in the idle colour, no caret.
  Set(e, FALSE, 3, L"", 1, 0, 4);
  e->Invalidate();
  EXPECT_EQ(RGB(255, 220, 165), ClientPixel(h, right, mid));
  EXPECT_EQ(RGB(0, 128, 0), ClientPixel(h, 2 * cw, mid));
  EXPECT_EQ(RGB(255, 220, 165), ClientPixel(h, cw - 1, mid));
}

TEST_F(EditTest, LongTextIsClippedToTheField) {
  // The field lies over a parent area painted in the window colour; drawing a long, scrolled
  // text must not paint outside the field.
  CCtrlEdit* e = MakeEdit(3);
  e->m_crEditBk = RGB(0, 0, 128);
  Set(e, FALSE, 2, L"", 0, 0, 0);
  for (int i = 0; i < 20; ++i) e->InputChar('8');
  EXPECT_EQ(3, e->m_nCaret);
  EXPECT_EQ(17, e->m_nFirstVisible);
  RECT rc;
  e->GetWindowRect(&rc);
  owner->ScreenToClient(&rc);
  e->RedrawWindow();
  const COLORREF outside = ClientPixel(owner->GetSafeHwnd(), rc.right + 2, (rc.top + rc.bottom) / 2);
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), outside);
}

}  // namespace
