// Engine.dll under Wine: device resets after the render window changes size.
#include "engine_fixture.h"

#include <float.h>

namespace enginetest {
namespace {

TEST_F(Scene, DeviceResetAfterAResizeKeepsDrawing) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(2));
  int lost0 = model->lost, reset0 = model->reset;
  for (SIZE s : {SIZE{800, 520}, SIZE{700, 500}, SIZE{640, 480}, SIZE{700, 500}}) {
    SetWindowPos(hwnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOMOVE);
    DWORD t0 = GetTickCount();
    while ((model->resizeW != s.cx || model->resizeH != s.cy) && GetTickCount() - t0 < 30000) Pump(10);
    EXPECT_EQ(model->resizeW, s.cx);
    EXPECT_EQ(model->resizeH, s.cy);
    ASSERT_TRUE(WaitFrames(3));
    int w = 0, h = 0;
    EXPECT_GT(Coverage(&w, &h), 0.25);
    // Still lit: a few resets once used up Wine's light slots and left the machine dark.
    std::vector<DWORD> px;
    model->GetLastCapture(w, h, px);
    size_t bright = 0;
    for (DWORD c : px)
      if (((c >> 16) & 0xFF) > 120 && ((c >> 8) & 0xFF) > 120) bright++;
    EXPECT_GT(bright, px.size() / 5) << s.cx << "x" << s.cy;
    EXPECT_EQ(w, s.cx);
    EXPECT_EQ(h, s.cy);
    EXPECT_EQ((int)model->m_MainViewport.Width, s.cx);
  }
  EXPECT_GE(model->lost - lost0, 1);
  EXPECT_EQ(model->lost - lost0, model->reset - reset0);
  // Minimising holds the drawing; it carries on after the restore.
  SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(700, 500));
  EXPECT_TRUE(WaitFrames(2));
}

// The main thread's precision as the runtime set it, read before any test made a device.
const unsigned kStartPrecision = _controlfp(0, 0) & _MCW_PC;

// Direct3D 9 switches a 32-bit process's x87 unit to single precision when it creates a device,
// unless told to leave it: the core's geometry, computed on the same thread, would round apart.
TEST_F(Scene, TheDeviceLeavesDoublePrecisionAlone) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(2));
  EXPECT_EQ(_controlfp(0, 0) & _MCW_PC, kStartPrecision) << "the device changed the x87 precision";
  volatile double one = 1, three = 3;
  volatile double third = one / three;
  EXPECT_EQ(third, 1.0 / 3.0);
  volatile double step = 0.05, fifty = 50;
  volatile double samples = fifty / step;
  EXPECT_EQ(samples, 1000.0);
}

TEST_F(Scene, ASizeChangeTheSceneNeverHeardOfStillResizesTheBackBuffer) {
  ASSERT_NE(Load(L"\\models\\mill.x"), nullptr);
  ASSERT_TRUE(model->StartEngine());
  g_forward = false;
  SetWindowPos(hwnd, nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE);
  DWORD t0 = GetTickCount();
  while (model->resizeW != 700 && GetTickCount() - t0 < 30000) Pump(10);
  EXPECT_EQ(model->resizeW, 700);
  EXPECT_EQ(model->resizeH, 500);
  EXPECT_EQ(model->m_nSceneWidth, 700);
  g_forward = true;
}

// The host makes its device as soon as the frame is shown and fits it to the view when the engine
// starts: the fitted device must draw over the whole final size, and a fit the device refuses
// (an object still held in video memory) must say so.
TEST(SceneDevice, ADeviceMadeEarlyIsFittedToItsWindowsFinalSize) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"EngineTestEarlyDevice";
  ::RegisterClassW(&wc);
  HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                  wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  {
    CSceneManager scene;
    ASSERT_TRUE(scene.CreateTheD3DDevice(window, false));
    auto backBuffer = [&] {
      IDirect3DSurface9* surface = nullptr;
      D3DSURFACE_DESC desc{};
      if (SUCCEEDED(scene.m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        surface->GetDesc(&desc);
        surface->Release();
      }
      return SIZE{(LONG)desc.Width, (LONG)desc.Height};
    };
    EXPECT_EQ(backBuffer().cx, 320);
    EXPECT_TRUE(scene.FitDeviceToWindow()) << "a device already fitted";

    ::SetWindowPos(window, nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_TRUE(scene.FitDeviceToWindow());
    EXPECT_EQ(backBuffer().cx, 600);
    EXPECT_EQ(backBuffer().cy, 400);
    EXPECT_EQ(scene.m_nSceneWidth, 600);
    EXPECT_EQ(scene.m_nSceneHeight, 400);
    EXPECT_EQ((int)scene.m_MainViewport.Width, 600);
    EXPECT_EQ((int)scene.m_MainViewport.Height, 400);
    // The reset device still draws and presents: the far corner shows the frame's colour.
    const D3DCOLOR red = D3DCOLOR_XRGB(0xE0, 0x20, 0x30);
    ASSERT_TRUE(SUCCEEDED(scene.m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, red, 1.0f, 0)));
    ASSERT_TRUE(SUCCEEDED(scene.m_pDevice->Present(nullptr, nullptr, nullptr, nullptr)));
    COLORREF corner = CLR_INVALID;
    for (const DWORD t0 = ::GetTickCount(); corner != RGB(0xE0, 0x20, 0x30) && ::GetTickCount() - t0 < 30000;) {
      ::Sleep(20);
      HDC dc = ::GetDC(window);
      corner = ::GetPixel(dc, 590, 390);
      ::ReleaseDC(window, dc);
    }
    EXPECT_EQ(corner, RGB(0xE0, 0x20, 0x30));

    IDirect3DVertexBuffer9* held = nullptr;
    ASSERT_TRUE(SUCCEEDED(scene.m_pDevice->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFVF_XYZ,
                                                              D3DPOOL_DEFAULT, &held, nullptr)));
    ::SetWindowPos(window, nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_FALSE(scene.FitDeviceToWindow()) << "a reset with a video-memory object held cannot succeed";
    held->Release();
    EXPECT_TRUE(scene.FitDeviceToWindow());
    EXPECT_EQ(backBuffer().cx, 500);
    EXPECT_EQ(scene.m_nSceneWidth, 500);
  }
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace enginetest
