// Windows and GDI under Wine + Xvfb: a top-level window with a child, both painting known
// colours, read back through the test support capture.
#include <gtest/gtest.h>
#include <windows.h>

#include "testsupport.h"

namespace {

// Fills the client area with the colour kept in the window's user data, so one class serves
// windows of different colours.
LRESULT CALLBACK SolidProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it WM_PAINT would come again and again.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    auto colour = static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &rc, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND MakeSolid(const wchar_t* cls, DWORD style, HWND parent, int x, int y, int w, int h, COLORREF c) {
  HWND hwnd = CreateWindowExW(0, cls, L"smoke", style, x, y, w, h, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  // The colour is set only once the window exists; a paint before this would read 0, which is
  // black.
  if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  return hwnd;
}

}  // namespace

TEST(Window, TopLevelAndChildPaintTheirColours) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = SolidProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SmokeSolid";
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_TRUE(RegisterClassW(&wc));

  // Created hidden, so that the child exists and both colours are set before the first paint.
  HWND top = MakeSolid(L"SmokeSolid", WS_OVERLAPPEDWINDOW, nullptr, 50, 50, 300, 200, RGB(200, 30, 40));
  ASSERT_NE(top, nullptr);
  HWND child = MakeSolid(L"SmokeSolid", WS_CHILD | WS_VISIBLE, top, 100, 50, 80, 60, RGB(10, 180, 90));
  ASSERT_NE(child, nullptr);
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  // The wait's result is not checked here: the expectations below read the pixels again and report
  // the actual colours.
  testsupport::PumpUntil([&] {
    return testsupport::ClientPixel(top, 10, 10) == RGB(200, 30, 40) &&
           testsupport::ClientPixel(child, 5, 5) == RGB(10, 180, 90);
  });

  EXPECT_EQ(testsupport::ClientPixel(top, 10, 10), RGB(200, 30, 40));
  EXPECT_EQ(testsupport::ClientPixel(child, 5, 5), RGB(10, 180, 90));
  // The child's pixels also appear in the parent's own capture at the child's place.
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  ASSERT_TRUE(testsupport::CaptureClient(top, w, h, px));
  HDC screen = GetDC(top);
  // The child starts at (100, 50) and is 80 by 60, so the parent's (120, 70) is the child's (20,
  // 20).
  COLORREF viaScreen = GetPixel(screen, 120, 70);
  ReleaseDC(top, screen);
  EXPECT_EQ(viaScreen, RGB(10, 180, 90));

  // Destroying a parent destroys its children too, which the last check confirms.
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(child));
}
