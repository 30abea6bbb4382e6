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
    while ((model->resizeW != s.cx || model->resizeH != s.cy) && GetTickCount() - t0 < 5000) Pump(10);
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
  while (model->resizeW != 700 && GetTickCount() - t0 < 5000) Pump(10);
  EXPECT_EQ(model->resizeW, 700);
  EXPECT_EQ(model->resizeH, 500);
  EXPECT_EQ(model->m_nSceneWidth, 700);
  g_forward = true;
}


}  // namespace
}  // namespace enginetest
