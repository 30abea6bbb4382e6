// The workpiece, the turret and the tool path as the host sees them: programs run through the
// DLL cut the stock, and a real Direct3D 9 device draws the result (pixels read from the back
// buffer before Present). Screenshots of a cut part go to <build>/screenshots.
#include <gtest/gtest.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CoreTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

const int kW = 320, kH = 240;
const DWORD kClear = 0x000028;
// Emissive-only materials and no lights: every surface shows its material's exact colour.
const DWORD kA = 0xFF0000, kB = 0x00FF00, kC = 0x0000FF;  // RGB as read back

D3DMATERIAL9 Emissive(DWORD c) {
  D3DMATERIAL9 m{};
  m.Emissive = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1};
  m.Diffuse.a = 1;
  return m;
}

std::vector<std::pair<UINT, WPARAM>> g_msgs;  // (message, wParam)
std::vector<LPARAM> g_workCoord;
LRESULT CALLBACK PanelProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m >= WM_SYS_EXEC_LINE && m <= WM_SYS_BLOCK_NUMBER) {
    if (m >= WM_SYS_ABS_POS && m <= WM_SYS_CUT_TIME) {
      if (m == WM_SYS_CUT_TIME) conFree(reinterpret_cast<void*>(wp));
      conFree(reinterpret_cast<void*>(lp));
    }
    if (m == WM_SYS_WORK_COORD) g_workCoord.push_back(lp);
    g_msgs.emplace_back(m, wp);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

std::vector<std::pair<int, int>> g_sounds;  // (sound, on)
void CONCALL SoundCb(uint8_t sound, int on) { g_sounds.emplace_back(sound, on); }
std::vector<std::pair<int, long>> g_volumes;  // (sound, volume)
void CONCALL VolumeCb(uint8_t sound, long volume) { g_volumes.emplace_back(sound, volume); }

void WriteText(const std::wstring& path, const std::string& bytes) { ASSERT_TRUE(testsupport::WriteAll(path, bytes)); }

class Scene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_wnd = CreateWindowExW(0, L"STATIC", L"scene", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(s_wnd, nullptr);
    s_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(s_d3d, nullptr);
    s_pp = D3DPRESENT_PARAMETERS{};
    s_pp.Windowed = TRUE;
    s_pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    s_pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    s_pp.BackBufferWidth = kW;
    s_pp.BackBufferHeight = kH;
    s_pp.EnableAutoDepthStencil = TRUE;
    s_pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    s_pp.hDeviceWindow = s_wnd;
    // As the engine creates it: without FPU_PRESERVE a 32-bit process computes in single precision.
    HRESULT hr = s_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, s_wnd,
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE,
                                     &s_pp, &s_dev);
    ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  }
  static void TearDownTestSuite() {
    conSetDevice(nullptr);
    if (s_dev) s_dev->Release();
    if (s_d3d) s_d3d->Release();
    if (s_wnd) DestroyWindow(s_wnd);
    s_dev = nullptr;
    s_d3d = nullptr;
    s_wnd = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(s_dev, nullptr);
    dir_ = coretest::CoreFolder("scene_");
    // G54 at the part's zero: machine X-200 Z-100 is where the tool's point meets X0 Z0 of the bar.
    WriteText(dir_ + L"\\ncdata\\workcoord.ini", "[WORK]\r\nG54=-200,0,-100\r\nG55=-180,0,-110\r\n");
    ASSERT_TRUE(coretest::StartCore(dir_, 0));
    panel_ = coretest::MakeWindow(L"ControllorScenePanel", PanelProc);
    conSetSystemHwnd(panel_);
    conSetCallBackSoundCtrl(SoundCb);
    conToolCreateToolMag(L"Tool.ini");
    conSetDevice(s_dev);
    conTurretCreat(s_dev);
    // the flat lathe's turret box: below and in front of the spindle axis
    D3DVECTOR up{30, -70, -170}, lo{-130, -190, -330};
    conInitCtrlData(s_dev, up, up, up, lo);
    D3DMATERIAL9 a = Emissive(kA), b = Emissive(kB), c = Emissive(kC);
    WorkpieceRecord wp{};
    wp.values[0] = 100;  // length
    wp.values[1] = 25;   // outer radius
    conWPReset(&a, &b, &c, &wp);
    if (conIsMstLock()) conMstLock();
    double one = 1.0;
    conSetFeedrate(&one);
    conSetSpRate(&one);
    conSel_100P();
    conOnPowerOnControllor(1);
    conOnReset();
    conTestSetMachinePos(0, 0);  // machine zero: work X200 Z100, clear of the bar
    conTestSetMachinePos(2, 0);
    conTestSetTimeScale(100);
    testsupport::PumpFor(20);
    g_msgs.clear();
    g_workCoord.clear();
    g_sounds.clear();
    // Camera: the operator's side, looking at the middle of the bar (model x -390).
    D3DXVECTOR3 eye(-390, 0, -400), at(-390, 0, 0), upv(0, 1, 0);
    D3DXMatrixLookAtLH(&view_, &eye, &at, &upv);
    D3DXMatrixPerspectiveFovLH(&proj_, D3DX_PI / 4, float(kW) / kH, 10, 5000);
  }
  void TearDown() override {
    conOnReset();
    testsupport::PumpFor(20);
    conSetCallBackSoundCtrl(nullptr);
    conSetSystemHwnd(nullptr);
    DestroyWindow(panel_);
    conTestSetTimeScale(1);
    conQuitControllerThreads();
    conUninitializeController();
    conSysUninitializeSysController();
  }

  // One frame as the host draws it: frame move with the machine matrix, then the core's render.
  // lit: diffuse materials under a light, as the host draws them (for the screenshots)
  void Frame(bool measure = false, bool lit = false) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    double dt = 0.016;
    s_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    ASSERT_TRUE(SUCCEEDED(s_dev->BeginScene()));
    s_dev->SetTransform(D3DTS_VIEW, &view_);
    s_dev->SetTransform(D3DTS_PROJECTION, &proj_);
    s_dev->SetRenderState(D3DRS_AMBIENT, lit ? 0x00505050 : 0);
    if (lit) {
      D3DLIGHT9 l{};
      l.Type = D3DLIGHT_DIRECTIONAL;
      l.Diffuse = {0.9f, 0.9f, 0.9f, 1};
      l.Direction = {0.4f, -0.6f, 0.7f};
      s_dev->SetLight(0, &l);
    }
    s_dev->LightEnable(0, lit ? TRUE : FALSE);
    if (measure) {
      conOnFrameMoveWP(&dt, &identity);
      conOnRender2D();
    } else {
      conOnFrameMove(&dt, &identity);
      conOnRender();
    }
    s_dev->EndScene();
    Capture();
    s_dev->Present(nullptr, nullptr, nullptr, nullptr);
  }
  void Capture() {
    pixels_.assign(size_t(kW) * kH, 0);
    IDirect3DSurface9 *back = nullptr, *sys = nullptr;
    ASSERT_TRUE(SUCCEEDED(s_dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)));
    if (SUCCEEDED(s_dev->CreateOffscreenPlainSurface(kW, kH, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr)) &&
        SUCCEEDED(s_dev->GetRenderTargetData(back, sys))) {
      D3DLOCKED_RECT lr;
      if (SUCCEEDED(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            pixels_[size_t(y) * kW + x] = static_cast<const DWORD*>(lr.pBits)[y * (lr.Pitch / 4) + x] & 0xFFFFFF;
        sys->UnlockRect();
      }
    }
    if (sys) sys->Release();
    back->Release();
  }
  // Screen pixel of a model point under the test camera.
  POINT Screen(float x, float y, float z) {
    D3DVIEWPORT9 vp{0, 0, kW, kH, 0, 1};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 in(x, y, z), out;
    D3DXVec3Project(&out, &in, &vp, &proj_, &view_, &identity);
    return POINT{lroundf(out.x), lroundf(out.y)};
  }
  size_t Count(DWORD colour) const {
    size_t n = 0;
    for (DWORD p : pixels_) n += p == colour;
    return n;
  }
  DWORD At(POINT p) const {
    if (p.x < 0 || p.y < 0 || p.x >= kW || p.y >= kH) return 0xDEADBEEF;
    return pixels_[size_t(p.y) * kW + p.x];
  }
  void SaveShot(const wchar_t* name) {
    std::wstring folder = testsupport::BinaryDir() + L"\\screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    FILE* f = _wfopen((folder + L"\\" + name).c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = kW;
    ih.biHeight = -kH;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + DWORD(pixels_.size() * 4);
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    fwrite(pixels_.data(), 4, pixels_.size(), f);
    fclose(f);
  }
  // AUTO run to its end (machine time runs 100 times faster than real time).
  bool Run(const wchar_t* text) {
    int kind = 0;
    conSysModeSelect(2);
    if (!conSysAnalysis(&kind, L"O0001", text)) return false;
    conOnCycStart();
    const bool ended = testsupport::PumpUntil([] { return !conIsAutoRun(); });
    testsupport::PumpMessages();
    return ended;
  }
  bool Alarmed(int code) const {
    for (auto& m : g_msgs)
      if (m.first == WM_SYS_ALARM && (m.second & 0xFFFF) == WPARAM(code) && (m.second >> 16)) return true;
    return false;
  }

  static HWND s_wnd;
  static IDirect3D9* s_d3d;
  static IDirect3DDevice9* s_dev;
  static D3DPRESENT_PARAMETERS s_pp;
  std::wstring dir_;
  HWND panel_ = nullptr;
  D3DXMATRIX view_, proj_;
  std::vector<DWORD> pixels_;
};
HWND Scene::s_wnd = nullptr;
IDirect3D9* Scene::s_d3d = nullptr;
IDirect3DDevice9* Scene::s_dev = nullptr;
D3DPRESENT_PARAMETERS Scene::s_pp{};

// Turns the end to a 40 mm diameter over 20 mm and faces it at Z0 (work zero on the bar's face).
const wchar_t kTurnAndFace[] =
    L"G54 G99 T0101\r\nM03 S800\r\nG00 X52. Z2.\r\nG01 X40. F0.3\r\nZ-20.\r\nX52.\r\nG00 Z0.\r\n"
    L"G01 X-1. F0.2\r\nG00 Z50.\r\nX100.\r\nM05\r\nM30\r\n";

// Model x of work Z on the 100 mm bar gripped 0 mm at the clamp origin x -440.
float ModelX(double z) { return float(-440 + z + 100); }

TEST_F(Scene, ARunCutsTheStockAndTheDrawingFollows) {
  Frame();
  // the bar stands in front of the camera: its surface colour above the axis at Z-10
  POINT shoulder = Screen(ModelX(-10), 22.5f, 0), kept = Screen(ModelX(-60), 22.5f, 0);
  EXPECT_EQ(At(shoulder), kA);
  EXPECT_EQ(At(kept), kA);
  unsigned before = conTestStockVersion();
  ASSERT_TRUE(Run(kTurnAndFace));
  EXPECT_FALSE(Alarmed(600));
  EXPECT_NE(conTestStockVersion(), before);
  // the stock: turned to radius 20 to Z-20, untouched behind, faced at Z0
  struct { double z, outer; } want[] = {{-0.5, 20}, {-10, 20}, {-19.5, 20}, {-20.5, 25}, {-60, 25}, {0, 0}};
  for (auto& w : want) {
    double outer = -1, inner = -1;
    ASSERT_TRUE(conTestStockRadius(w.z, &outer, &inner)) << w.z;
    EXPECT_NEAR(outer, w.outer, 0.01) << "Z" << w.z;  // the 0.4 mm nose sweeps in short steps
  }
  Frame();
  EXPECT_NE(At(shoulder), kA) << "the cut shoulder is gone from the picture";
  EXPECT_EQ(At(kept), kA);
  EXPECT_EQ(At(Screen(ModelX(-10), 17.5f, 0)), kA) << "the turned diameter";
  // Screenshots as the host would show the part: lit, the section solid and the 2-D view.
  D3DMATERIAL9 steel{}, bore{}, cut{};
  steel.Diffuse = {0.55f, 0.75f, 0.95f, 1};
  steel.Ambient = {0.3f, 0.3f, 0.35f, 1};
  bore.Diffuse = {0.9f, 0.55f, 0.2f, 1};
  bore.Ambient = {0.3f, 0.2f, 0.1f, 1};
  cut.Diffuse = {1.0f, 0.8f, 0.3f, 1};
  cut.Ambient = {0.5f, 0.4f, 0.15f, 1};
  conWPSetWPColor(&steel, &bore, &cut);
  D3DXMATRIX straight = view_;
  D3DXVECTOR3 eye(-330, 160, -260), at(-390, 0, 0), upv(0, 1, 0);
  D3DXMatrixLookAtLH(&view_, &eye, &at, &upv);
  Frame(false, true);
  SaveShot(L"controllor_cut_solid.bmp");
  conWPRenderInSectionSolid();
  Frame(false, true);
  SaveShot(L"controllor_cut_section.bmp");
  conWPRenderInSectionSolid();
  view_ = straight;
  uint8_t on = 1, off = 0;
  conSetShowIn2D(&on);
  conSetShowTrace(true);
  Frame(false, true);
  SaveShot(L"controllor_cut_2d.bmp");
  Frame();
  // the tool path: feed moves green, rapids red; gone when the trace is off
  const DWORD feed = 0x28E650, rapid = 0xFF3C28;
  EXPECT_GT(Count(feed), 20u);
  EXPECT_GT(Count(rapid), 20u);
  conSetShowTrace(false);
  Frame();
  EXPECT_EQ(Count(feed), 0u);
  EXPECT_EQ(Count(rapid), 0u);
  conSetShowIn2D(&off);
}

// T02, the 3 mm grooving blade, cuts two grooves as wide as itself and parts a tube off; the
// screenshots show the part solid and in section.
TEST_F(Scene, TheGroovingBladeCutsGroovesAndPartsOff) {
  D3DMATERIAL9 a = Emissive(kA), b = Emissive(kB), c = Emissive(kC);
  WorkpieceRecord wp{};
  wp.values[0] = 100;
  wp.values[1] = 15;   // a 30 mm tube
  wp.values[2] = 5;    // with a 10 mm bore through
  wp.values[4] = 100;
  conWPReset(&a, &b, &c, &wp);
  ASSERT_TRUE(Run(L"G54 G99 T0202\r\nM03 S600\r\nG00 X34. Z-20.\r\nG01 X24. F0.05\r\nG00 X34.\r\nZ-30.\r\n"
                  L"G01 X26. F0.05\r\nG00 X34.\r\nZ-60.\r\nG01 X8. F0.05\r\nG00 X100.\r\nZ50.\r\nM05\r\nM30\r\n"));
  EXPECT_FALSE(Alarmed(600));
  struct { double z, outer; } want[] = {{-19.5, 12}, {-18.5, 12}, {-17.5, 12}, {-20.3, 15}, {-16.7, 15},
                                        {-29.5, 13}, {-27.5, 13}, {-30.3, 15}, {-26.7, 15}, {-56.5, 15}, {-61, 15}};
  for (auto& w : want) {
    double outer = -1, inner = -1;
    ASSERT_TRUE(conTestStockRadius(w.z, &outer, &inner)) << w.z;
    EXPECT_NEAR(outer, w.outer, 0.01) << "Z" << w.z;
  }
  for (double z : {-59.5, -58.5, -57.5}) {
    double outer = -1, inner = -1;
    ASSERT_TRUE(conTestStockRadius(z, &outer, &inner));
    EXPECT_LE(outer, inner + 1e-3) << "parted off at Z" << z;
  }
  D3DMATERIAL9 steel{}, bore{}, cut{};
  steel.Diffuse = {0.55f, 0.75f, 0.95f, 1};
  steel.Ambient = {0.3f, 0.3f, 0.35f, 1};
  bore.Diffuse = {0.9f, 0.55f, 0.2f, 1};
  bore.Ambient = {0.3f, 0.2f, 0.1f, 1};
  cut.Diffuse = {1.0f, 0.8f, 0.3f, 1};
  cut.Ambient = {0.5f, 0.4f, 0.15f, 1};
  conWPSetWPColor(&steel, &bore, &cut);
  D3DXVECTOR3 eye(-330, 140, -230), at(-380, 0, 0), upv(0, 1, 0);
  D3DXMatrixLookAtLH(&view_, &eye, &at, &upv);
  Frame(false, true);
  SaveShot(L"controllor_groove_solid.bmp");
  conWPRenderInSectionSolid();
  Frame(false, true);
  SaveShot(L"controllor_groove_section.bmp");
  conWPRenderInSectionSolid();
  // the blade drawn as it cuts, beside the part
  ASSERT_TRUE(Run(L"G54 T0202\r\nG00 X40. Z-40.\r\nM30\r\n"));
  D3DVECTOR p{};
  ASSERT_TRUE(conTestStationPoint(1, &p));
  D3DXVECTOR3 close(p.x + 45, p.y - 15, p.z - 60), blade(p.x - 5, p.y + 8, p.z);
  D3DXMatrixLookAtLH(&view_, &close, &blade, &upv);
  Frame(false, true);
  SaveShot(L"controllor_groove_tool.bmp");
  // every tool of the magazine on the turret, each drawn as the stock sees it
  D3DXVECTOR3 mid(0, 0, 0);
  int n = 0;
  for (int st = 0; st < 5; ++st)
    if (conTestStationPoint(st, &p)) {
      mid += D3DXVECTOR3(p.x, p.y, p.z);
      ++n;
    }
  ASSERT_GT(n, 0);
  mid /= float(n);
  D3DXVECTOR3 away = mid + D3DXVECTOR3(330, 120, -280);
  D3DXMatrixLookAtLH(&view_, &away, &mid, &upv);
  Frame(false, true);
  SaveShot(L"controllor_turret_tools.bmp");
}

// The default magazine's inner tools through a run: T05, the 10 mm drill, leaves a 10 mm bore;
// T04, the 16 mm boring bar, cannot enter a 12 mm bore and says so.
TEST_F(Scene, TheDrillAndTheBoringBarOfTheMagazine) {
  D3DMATERIAL9 a = Emissive(kA), b = Emissive(kB), c = Emissive(kC);
  WorkpieceRecord wp{};
  wp.values[0] = 100;
  wp.values[1] = 25;
  conWPReset(&a, &b, &c, &wp);
  ASSERT_TRUE(Run(L"G54 G99 T0505\r\nM03 S600\r\nG00 X0. Z5.\r\nG01 Z-30. F0.2\r\nG00 Z50.\r\nX100.\r\nM30\r\n"));
  EXPECT_FALSE(Alarmed(600));
  double outer = 0, inner = 0;
  ASSERT_TRUE(conTestStockRadius(-15, &outer, &inner));
  EXPECT_NEAR(inner, 5, 1e-3);
  EXPECT_NEAR(outer, 25, 1e-3);
  wp.values[2] = 6;  // a 12 mm bore through
  wp.values[4] = 100;
  conWPReset(&a, &b, &c, &wp);
  g_msgs.clear();
  ASSERT_TRUE(Run(L"G54 G99 T0404\r\nM03 S600\r\nG00 X10. Z5.\r\nG01 Z-20. F0.1\r\nM30\r\n"));
  EXPECT_TRUE(Alarmed(603)) << "the bar's own alarm";
  EXPECT_FALSE(Alarmed(600)) << "a feed move is no rapid";
  wchar_t text[128] = {};
  conGetAlarmInfo(text, 128);
  EXPECT_NE(std::wstring(text).find(L"BORING BAR HIT WORKPIECE"), std::wstring::npos) << text;
  EXPECT_GT(conTestGetMachinePos(2), -100.0 - 2) << "stopped as the bar reached the face";
}

// The jaws grip the bar's last 30 mm: a feed along the bar above it runs into them.
TEST_F(Scene, AMoveIntoTheJawsRaisesTheCollisionAlarm) {
  D3DMATERIAL9 a = Emissive(kA), b = Emissive(kB), c = Emissive(kC);
  WorkpieceRecord wp{};
  wp.values[0] = 100;
  wp.values[1] = 25;
  wp.values[3] = 30;  // grip
  conWPReset(&a, &b, &c, &wp);
  ASSERT_TRUE(Run(L"G54 G99 T0101\r\nM03 S800\r\nG00 X60. Z-60.\r\nG01 Z-90. F0.3\r\nM30\r\n"));
  EXPECT_TRUE(Alarmed(604)) << "the chuck's own alarm";
  EXPECT_FALSE(Alarmed(600)) << "a feed move is no rapid";
  wchar_t text[128] = {};
  conGetAlarmInfo(text, 128);
  EXPECT_NE(std::wstring(text).find(L"TOOL HIT CHUCK"), std::wstring::npos) << text;
  // stopped at the jaws' face, 1 mm in front of the gripped length
  EXPECT_NEAR(conTestGetMachinePos(2), -71.0 - 100, 0.05);  // machine zero at work Z100
}

TEST_F(Scene, TurnaroundPutsTheChuckEndAtTheFace) {
  ASSERT_TRUE(Run(kTurnAndFace));
  conWPTurnaround();
  struct { double z, outer; } want[] = {{-100, 0}, {-99.9, 20}, {-90, 20}, {-80.5, 20}, {-79.5, 25}, {-10, 25}, {0, 25}};
  for (auto& w : want) {
    double outer = -1;
    ASSERT_TRUE(conTestStockRadius(w.z, &outer, nullptr));
    EXPECT_NEAR(outer, w.outer, 0.01) << "Z" << w.z;
  }
  Frame();
  EXPECT_EQ(At(Screen(ModelX(-10), 22.5f, 0)), kA) << "the uncut end now faces the turret";
  EXPECT_NE(At(Screen(ModelX(-90), 22.5f, 0)), kA) << "the turned end sits at the chuck";
}

TEST_F(Scene, AMillCutsItsBlockAndTheDrawingFollows) {
  conTestSetMachineKind(1);
  conSysInitializeSysController();
  conSetSystemHwnd(panel_);
  ToolRecord mill{};
  mill.toolNumber = 9;
  mill.type = CON_TOOL_END_MILL;
  mill.diameter = 10;
  ASSERT_TRUE(conToolAppendTool(&mill));
  D3DMATERIAL9 a = Emissive(kA), b = Emissive(kB), c = Emissive(kC);
  WorkpieceRecord wp{};
  wp.values[0] = 100;  // X
  wp.values[6] = 50;   // Y
  wp.values[7] = 50;   // Z
  conWPReset(&a, &b, &c, &wp);
  conTestSetMachinePos(0, 0);
  conTestSetMachinePos(1, 0);
  conTestSetMachinePos(2, 0);
  // the block's front face (work Y-25, model z -25) from the front, 5 mm below its top
  D3DXVECTOR3 eye(0, -395, -400), at(0, -395, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view_, &eye, &at, &up);
  Frame();
  POINT notch = Screen(0, -395, -25), beside = Screen(20, -395, -25);
  EXPECT_EQ(At(notch), kB);
  EXPECT_EQ(At(beside), kB);
  // a 10 mm slot, 10 mm deep, across the block along Y at X0 (G54 puts the work zero on the
  // block's top centre, machine X-300 Y-200: at the reference the cutter's point stands 100 mm
  // above it)
  conInputWorkCoord(1, 0, -300, nullptr, 1);
  conInputWorkCoord(1, 1, -200, nullptr, 1);
  conInputWorkCoord(1, 2, -100, nullptr, 1);
  ASSERT_TRUE(Run(L"G54 G90 G94 T9 M06\r\nM03 S1000\r\nG00 X0. Y-40. Z5.\r\nG01 Z-10. F600\r\nY40.\r\n"
                  L"G00 Z20.\r\nM30\r\n"));
  EXPECT_FALSE(Alarmed(600));
  double h = 0;
  ASSERT_TRUE(conTestStockHeight(0, 0, &h));
  EXPECT_NEAR(h, -10, 1e-3);
  ASSERT_TRUE(conTestStockHeight(20, 0, &h));
  EXPECT_NEAR(h, 0, 1e-3);
  Frame();
  EXPECT_NE(At(notch), kB) << "the slot opens the front face";
  EXPECT_EQ(At(beside), kB);
  // the cutter drawn round, as wide as the slot it left
  D3DVECTOR p{};
  ASSERT_TRUE(conTestStationPoint(0, &p));
  D3DXVECTOR3 eye2(p.x + 60, p.y + 40, p.z - 110), tool(p.x, p.y + 10, p.z);
  D3DXMatrixLookAtLH(&view_, &eye2, &tool, &up);
  Frame(false, true);
  SaveShot(L"controllor_mill_tool.bmp");
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

// A groove inside the block's top, cut by the end mill the spindle holds (the program calls no
// tool), shows from above in the cut faces' colour, in the 3-D view and in the 2-D one alike; the
// top beside it keeps its own.
TEST_F(Scene, AGrooveInTheTopShowsFromAbove) {
  conTestSetMachineKind(1);
  conSysInitializeSysController();
  conSetSystemHwnd(panel_);
  ToolRecord mill{};
  mill.toolNumber = 9;
  mill.type = CON_TOOL_END_MILL;
  mill.diameter = 10;
  ASSERT_TRUE(conToolAppendTool(&mill));
  const int index = conToolGetToolCount() - 1;
  uint8_t first = 1, flag = 1;
  ASSERT_TRUE(conPutToolNoMesh(&index, &first, &flag));
  const TurretHolder station{0};
  ASSERT_TRUE(conTurretToolReady(&station));
  D3DMATERIAL9 a = Emissive(kA), b = Emissive(kB), c = Emissive(kC);
  WorkpieceRecord wp{};
  wp.values[0] = 100;  // X
  wp.values[6] = 50;   // Y
  wp.values[7] = 50;   // Z
  conWPReset(&a, &b, &c, &wp);
  conTestSetMachinePos(0, 0);
  conTestSetMachinePos(1, 0);
  conTestSetMachinePos(2, 0);
  conInputWorkCoord(1, 0, -300, nullptr, 1);  // work X0 Y0 at the block's centre
  conInputWorkCoord(1, 1, -200, nullptr, 1);
  conInputWorkCoord(1, 2, -100, nullptr, 1);  // work Z0 on the block's top
  // straight down on the top (model y -390), work Y up the picture
  D3DXVECTOR3 eye(0, -150, 0), at(0, -390, 0), up(0, 0, 1);
  D3DXMatrixLookAtLH(&view_, &eye, &at, &up);
  const POINT groove = Screen(0, -392, 0), beside = Screen(0, -390, 12), end = Screen(-42, -390, 0);
  ASSERT_TRUE(Run(L"G54 G90 G00 X-30. Y0. Z5.\r\nM03 S1000\r\nG01 Z-2. F600\r\nX30.\r\nG00 Z20.\r\nM30\r\n"));
  EXPECT_FALSE(Alarmed(600));
  double h = 0;
  ASSERT_TRUE(conTestStockHeight(0, 4, &h));
  EXPECT_NEAR(h, -2, 1e-3) << "as wide as the cutter";
  ASSERT_TRUE(conTestStockHeight(0, 6, &h));
  EXPECT_NEAR(h, 0, 1e-3);
  for (uint8_t twoD : {0, 1}) {
    SCOPED_TRACE(twoD ? "2-D" : "3-D");
    conSetShowIn2D(&twoD);
    Frame();
    EXPECT_EQ(At(groove), kC) << "the groove's floor";
    EXPECT_EQ(At(beside), kA) << "the top beside it";
    EXPECT_EQ(At(end), kA) << "past the groove's end";
  }
  const uint8_t off = 0;
  conSetShowIn2D(&off);
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

TEST_F(Scene, InstantAnalysisDrawsItsOwnCutAndPath) {
  Frame();
  POINT shoulder = Screen(ModelX(-10), 22.5f, 0);
  ASSERT_EQ(At(shoulder), kA);
  unsigned before = conTestStockVersion();
  int kind = 0;
  conSysModeSelect(2);
  ASSERT_TRUE(conSysAnalysis(&kind, L"O0001", kTurnAndFace));
  ASSERT_TRUE(conSysInstantAnalysis(nullptr));
  ASSERT_TRUE(conIsInstantMode());
  EXPECT_EQ(conTestStockVersion(), before) << "the workpiece itself stays uncut";
  // the host's instant-analysis frame: conOnFrameMoveTrace, then conOnRender
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  s_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
  ASSERT_TRUE(SUCCEEDED(s_dev->BeginScene()));
  s_dev->SetTransform(D3DTS_VIEW, &view_);
  s_dev->SetTransform(D3DTS_PROJECTION, &proj_);
  s_dev->SetRenderState(D3DRS_AMBIENT, 0);
  s_dev->LightEnable(0, FALSE);
  conOnFrameMoveTrace(&identity);
  conOnRender();
  s_dev->EndScene();
  Capture();
  s_dev->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(At(shoulder), kA) << "the preview's cut";
  EXPECT_GT(Count(0x28E650), 5u) << "its feed moves";
  conOnReset();
  EXPECT_FALSE(conIsInstantMode());
  Frame();
  EXPECT_EQ(At(shoulder), kA) << "back to the real workpiece";
  // Its menu's quit item leaves it as well.
  ASSERT_TRUE(conSysInstantAnalysis(nullptr));
  ASSERT_TRUE(conIsInstantMode());
  conQuitMeasure(0);
  EXPECT_FALSE(conIsInstantMode()) << "the quit item left instant machining on";
  Frame();
  EXPECT_EQ(At(shoulder), kA) << "back to the real workpiece after the quit item";
}

TEST_F(Scene, SectionViewShowsTheBore) {
  D3DMATERIAL9 a = Emissive(kA), b = Emissive(kB), c = Emissive(kC);
  for (int bored = 0; bored < 2; ++bored) {
    WorkpieceRecord wp{};
    wp.values[0] = 100;
    wp.values[1] = 25;
    wp.values[2] = bored ? 10.0f : 0.0f;  // bore radius
    wp.values[4] = bored ? 60.0f : 0.0f;  // bore depth
    conWPReset(&a, &b, &c, &wp);
    int section = 5;
    conWPRenderInSectionSolid();
    ASSERT_TRUE(conWPIsDisplayTypeOf(&section));
    Frame();
    // the cut face in the plane of the axis; the bore leaves the axis open to the far half's wall
    EXPECT_EQ(At(Screen(ModelX(-30), 17.5f, 0)), kC) << bored;
    EXPECT_EQ(At(Screen(ModelX(-30), 0, 0)), bored ? kB : kC) << bored;
    EXPECT_EQ(At(Screen(ModelX(-80), 0, 0)), kC) << "behind the bore's depth " << bored;
    conWPRenderInSectionSolid();
    Frame();
    EXPECT_EQ(At(Screen(ModelX(-30), 0, 0)), kA) << "whole part again " << bored;
  }
}

TEST_F(Scene, RapidIntoTheStockRaisesTheCollisionAlarm) {
  ASSERT_TRUE(Run(L"G54 T0101\r\nG00 X100. Z5.\r\nG00 X20. Z-10.\r\nM30\r\n"));
  EXPECT_TRUE(Alarmed(600));
  wchar_t text[128] = {};
  conGetAlarmInfo(text, 128);
  EXPECT_NE(std::wstring(text), L"");
  // the rapid stopped on contact: the stock keeps its diameter
  double outer = 0;
  ASSERT_TRUE(conTestStockRadius(-10, &outer, nullptr));
  EXPECT_NEAR(outer, 25, 1e-3);
}

TEST_F(Scene, AHolderPlungedDeeperThanItsInsertRaisesTheCollisionAlarm) {
  // T01, a turning tool: its holder begins 8 mm beyond the tip; a plunge to X20 would bury it
  ASSERT_TRUE(Run(L"G54 G99 T0101\r\nM03 S800\r\nG00 X52. Z-50.\r\nG01 X20. F0.3\r\nM30\r\n"));
  EXPECT_TRUE(Alarmed(602)) << "the holder's own alarm";
  EXPECT_FALSE(Alarmed(600)) << "a feed move is no rapid";
  double outer = 0;
  ASSERT_TRUE(conTestStockRadius(-50, &outer, nullptr));
  EXPECT_GT(outer, 16.0) << "stopped where the holder met the material (17 at the tip)";
  EXPECT_GT(conTestGetMachinePos(0), -200 + 33.0);
  EXPECT_LT(outer, 25.0) << "the insert cut until then";
}

TEST_F(Scene, PickingAStationAndMeasuringAPoint) {
  Frame();
  D3DVIEWPORT9 vp{0, 0, kW, kH, 0, 1};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  int w = kW, h = kH;
  // Stations 0 and 1 hold tools (the default magazine); the ready one sits at the tool point.
  for (int station : {0, 1}) {
    D3DVECTOR p{};
    ASSERT_TRUE(conTestStationPoint(station, &p)) << station;
    POINT s = Screen(p.x, p.y, p.z);
    D3DVECTOR mouse{float(s.x), float(s.y), 0};
    ASSERT_TRUE(conTurretPickTool(&mouse, &vp, &identity, &view_, &proj_, &w, &h)) << station;
    EXPECT_EQ(conTurretGetNearestHolderIndex(), station);
    // without matrices of its own the pick takes the camera given with conSet3DMatrix
    conTurretSetNearestHolderIndex(255);
    conSet3DMatrix(&view_, &proj_);
    ASSERT_TRUE(conTurretPickTool(&mouse, &vp, &identity, nullptr, nullptr, &w, &h)) << station;
    EXPECT_EQ(conTurretGetNearestHolderIndex(), station);
  }
  // the picked station's tool in the highlight material, until the mouse leaves the turret
  const DWORD kHighlight = 0xFF00FF;
  conTurretSetHLMaterial(Emissive(kHighlight));
  D3DVECTOR p{};
  ASSERT_TRUE(conTestStationPoint(1, &p));
  D3DXMATRIX saved = view_;
  {
    D3DXVECTOR3 from(p.x, p.y, p.z - 300), to(p.x, p.y, p.z), upv(0, 1, 0);
    D3DXMatrixLookAtLH(&view_, &from, &to, &upv);
  }
  conTurretSetNearestHighlightTool();
  Frame();
  EXPECT_GT(Count(kHighlight), 50u);
  conTurretSetMouseOnPocket(0);
  Frame();
  EXPECT_EQ(Count(kHighlight), 0u);
  view_ = saved;
  D3DVECTOR nowhere{2, 2, 0};
  EXPECT_FALSE(conTurretPickTool(&nowhere, &vp, &identity, &view_, &proj_, &w, &h));
  conTurretSetNearestHighlightTool();
  ToolRecord r{};
  const TurretHolder st{conTurretGetNearestHolderIndex()};
  conTurretGetToolInfo2(&st, &r);
  EXPECT_EQ(r.toolNumber, 2);
  float a, b, c;
  uint8_t flag = 9;
  EXPECT_TRUE(conTurretGetToolTip(&a, &b, &c, &flag));
  EXPECT_EQ(flag, 0);

  // Measure from the front after turning: orthographic camera along +z, the part centred.
  ASSERT_TRUE(Run(kTurnAndFace));
  conWPSelMeasurePanel(3);
  EXPECT_STREQ(conWPGetMeasureInfo(), L"X: -  Z: -");
  D3DXVECTOR3 eye(0, 0, -500), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view_, &eye, &at, &up);
  D3DXMatrixOrthoLH(&proj_, 160, 120, -5000, 5000);
  Frame(true);
  SaveShot(L"controllor_measure_front.bmp");
  // the bar's middle (Z-50) is the centre, where the camera looks, its 100 mm at 70 % of the view's
  // height; aim at Z-10 on the turned part and at Z-60
  const float fit = 0.7f * std::min(kW, kH) / 100.0f;
  struct { double z, diameter; } want[] = {{-10, 40}, {-60, 50}};
  for (auto& t : want) {
    POINT s = Screen(float(t.z + 50) * fit, 5 * fit, 0);
    EXPECT_EQ(At(s), kA) << t.z;
    HWND hwnd = s_wnd;
    UINT msg = WM_LBUTTONDOWN;
    WPARAM wp = MK_LBUTTON;
    LPARAM lp = MAKELPARAM(s.x, s.y);
    ASSERT_TRUE(conWPCheckIntersectTri(&hwnd, &msg, &wp, &lp, &identity, &view_, &proj_, &w, &h)) << t.z;
    double x = 0, z = 0;
    ASSERT_EQ(swscanf(conWPGetMeasureInfo(), L"X: %lf Z: %lf", &x, &z), 2) << conWPGetMeasureInfo();
    EXPECT_NEAR(x, t.diameter, 0.1) << t.z;
    EXPECT_NEAR(z, t.z, 0.5) << t.z;  // a pixel of this view
  }
  uint8_t one = 0;
  conWPMeasureCancelPT(&one);  // the last point goes, the first is shown again
  double firstX = 0, firstZ = 0;
  ASSERT_EQ(swscanf(conWPGetMeasureInfo(), L"X: %lf Z: %lf", &firstX, &firstZ), 2);
  EXPECT_NEAR(firstX, 40, 0.1);
  EXPECT_NEAR(firstZ, -10, 0.5);
  conQuitMeasure(0);
  EXPECT_STREQ(conWPGetMeasureInfo(), L"");
}

TEST_F(Scene, ManualStepsCutWithTheSpindleOnAndStopAtThePartWithout) {
  ASSERT_TRUE(Run(L"G54 T0101\r\nG00 X52. Z-10.\r\nM30\r\n"));
  conSysModeSelect(4);  // STEP
  conSel_X1000();       // 1 mm a step
  conOnRotateMainSpindle(1);
  // the 0.4 mm nose centred 0.4 mm beyond the imaginary tip leaves Z-9.6 at the tip's radius
  for (int i = 0; i < 8; ++i) conOnTravelAxis(0, 1);  // X52 -> X44
  double outer = 0;
  ASSERT_TRUE(conTestStockRadius(-9.6, &outer, nullptr));
  EXPECT_NEAR(outer, 22, 1e-3);
  EXPECT_NEAR(conTestGetMachinePos(0), -200 + 44, 1e-6);
  conOnRotateMainSpindle(0);
  conOnTravelAxis(0, 1);  // into the part with the spindle stopped
  testsupport::PumpUntil([this] { return Alarmed(601); });
  EXPECT_TRUE(Alarmed(601)) << "the manual move's own alarm, not the rapid's";
  EXPECT_FALSE(Alarmed(600));
  EXPECT_NEAR(conTestGetMachinePos(0), -200 + 44, 1e-3) << "stopped at the contact";
  ASSERT_TRUE(conTestStockRadius(-9.6, &outer, nullptr));
  EXPECT_NEAR(outer, 22, 1e-3);
}

// Jogging in JOG with the spindle stopped until the move ends, from starts with and without a
// tool offset in force. The tool meets the part where it physically is: X200 Z100 of the part at
// the reference position (machine 0, 0), whatever the control believes of it. Here T0101 makes it
// believe the point 50 mm further out in X (geometry X-50 on top of G54).
TEST_F(Scene, JogStopsWhereTheToolMeetsTheStock) {
  struct Case {
    const char* what;
    const wchar_t* program;  // run first (null: none, no offset in force)
    double startX, startZ;   // machine position
    int axis, dir;           // 0 X, 2 Z; 1 minus
    double stopX, stopZ;     // machine position where the move ended
    int alarm;               // raised: 601 the tool's edge, 602 its holder (0: none)
  };
  // The bar: diameter 50, face at Z0, at machine X-200 Z-100 from the tool's point.
  const Case cases[] = {
      {"reference, no offset, -X in front of the face", nullptr, 0, 0, 0, 1, -300, 0, 0},
      {"reference, no offset, -Z beside the bar", nullptr, 0, 0, 2, 1, 0, -600, 0},
      {"no offset, -Z onto the face at X40", nullptr, -160, 0, 2, 1, -160, -100, 601},
      {"no offset, -X onto the diameter at Z-10", nullptr, 0, -110, 0, 1, -150, -110, 601},
      {"offset cancelled (T0100), -Z onto the face", L"G54 T0100\r\nM30\r\n", -160, 0, 2, 1, -160, -100, 601},
      {"offset in force, -Z onto the face at X40", L"G54 T0101\r\nM30\r\n", -160, 0, 2, 1, -160, -100, 601},
      {"offset in force, -X onto the diameter", L"G54 T0101\r\nM30\r\n", 0, -110, 0, 1, -150, -110, 601},
      {"offset in force, point inside the bar: no move", L"G54 T0101\r\nM30\r\n", -180, -110, 0, 1, -180, -110, 602},
      {"offset in force, +X out of reach of the bar", L"G54 T0101\r\nM30\r\n", -100, -110, 0, 0, 0, -110, 0},
      // Stuck inside the bar (the stock grew under the tool): backing out is allowed.
      {"offset in force, point inside the bar: +X backs out", L"G54 T0101\r\nM30\r\n", -180, -110, 0, 0, 0, -110, 0},
      {"offset in force, point inside the bar: +Z backs out", L"G54 T0101\r\nM30\r\n", -180, -110, 2, 0, -180, 0, 0},
      {"offset in force, point inside the bar: -Z stays", L"G54 T0101\r\nM30\r\n", -180, -110, 2, 1, -180, -110, 602},
  };
  const int one = 1, x = 0;
  const double geomX = -50;
  ASSERT_TRUE(conSysSetOffsetValue(&one, &x, &geomX));
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    conOnReset();
    conTestSetMachinePos(0, 0);
    conTestSetMachinePos(2, 0);
    if (t.program) {
      ASSERT_TRUE(Run(t.program));
    }
    conSysModeSelect(6);  // JOG
    conTestSetMachinePos(0, t.startX);
    conTestSetMachinePos(2, t.startZ);
    testsupport::PumpFor(20);
    g_msgs.clear();
    conOnTravelAxis(t.axis, t.dir);
    // until the jog stops by itself (at the stock or at the end of its travel)
    EXPECT_TRUE(testsupport::PumpUntil([] { return !conTestManualMotion(); }))
        << "still going at X" << conTestGetMachinePos(0) << " Z" << conTestGetMachinePos(2);
    conStopTravelAxis(0);
    testsupport::PumpMessages();
    EXPECT_NEAR(conTestGetMachinePos(0), t.stopX, 1.0);
    EXPECT_NEAR(conTestGetMachinePos(2), t.stopZ, 1.0);
    EXPECT_EQ(Alarmed(601), t.alarm == 601);
    EXPECT_EQ(Alarmed(602), t.alarm == 602) << "a holder buried in the bar says so";
    EXPECT_FALSE(Alarmed(600)) << "a jog is no rapid move";
  }
  double outer = 0;
  ASSERT_TRUE(conTestStockRadius(-10, &outer, nullptr));
  EXPECT_NEAR(outer, 25, 1e-3) << "touching with the spindle stopped cuts nothing";
}

// Every program run meets the part where the tool physically is: at the reference the lathe's
// tool point stands at X200 Z100 of the bar, the mill's cutter 100 mm over the block's top centre.
// The offsets in force only tell the control where it believes the tool is: measured at the
// reference (X200, Z100; the mill's length -100, as a trainee measures them) every cut lands where
// the program says; measured 5 mm off, the cut is off by as much; with none, moves from the
// reference run free. Each row runs from the reference after a power cycle, in MDI and in AUTO:
// where the machine stops, the alarm it raises and the volume the stock loses.
TEST_F(Scene, ProgramRunsMeetThePartWhereTheToolPhysicallyIs) {
  const double kPi = 3.14159265358979;
  auto ring = [kPi](double r0, double r1, double length) { return kPi * (r0 * r0 - r1 * r1) * length; };
  enum Part { kBar, kTube, kBlock };
  const double kBlockCentre[2] = {-300, -200};
  struct Row {
    const char* what;
    Part part;
    int offset;             // offset number given the geometry below (0: none)
    double geomX, geomZ;    // lathe X (diameter) and Z; the mill's length in geomZ
    const wchar_t* program; // M30 follows
    double endX, endY, endZ;  // machine position at the end
    int alarm;              // the alarm raised (0: none)
    double removed, within; // mm3 the stock loses, give or take
  };
  // The finishing pass of the roads: rapid in front of the face, 20 mm along the bar, out.
  const wchar_t* finish = L"G99 T0101 M03 S800\r\nG00 X40. Z2.\r\nG01 Z-20. F0.3\r\nX54.\r\nG00 X150. Z50.\r\n";
  // The 16 mm boring bar opening the 30 mm bore to 34 mm over 20 mm.
  const wchar_t* bore = L"G99 T0404 M03 S600\r\nG00 X34. Z2.\r\nG01 Z-20. F0.2\r\nX28.\r\nG00 Z2.\r\nX150. Z50.\r\n";
  // The C5M road's step along the block's front edge with the 10 mm end mill (H1: its length).
  const wchar_t* step = L"G90 G94 G54 G43 H1 T9 M06\r\nM03 S1000\r\nG00 X-60. Y-25. Z5.\r\nG01 Z-10. F600\r\n"
                        L"X-10.\r\nG00 Z50.\r\n";
  const double stepArea = 40 * 5 + kPi * 25 / 4;  // 5 mm of the cutter over the edge, its round end
  const Row rows[] = {
      {"no offset: G00 W-10 from the reference", kBar, 0, 0, 0, L"G00 W-10.\r\n", 0, 0, -10, 0, 0, 1},
      {"no offset: G00 U-10 from the reference", kBar, 0, 0, 0, L"G00 U-10.\r\n", -10, 0, 0, 0, 0, 1},
      {"no offset: G00 X-100. Z-50.", kBar, 0, 0, 0, L"G00 X-100. Z-50.\r\n", -100, 0, -50, 0, 0, 1},
      {"no offset: a feed where the face would be, then a rapid", kBar, 0, 0, 0,
       L"G98 M03 S500\r\nG01 W-1. F300\r\nG00 W-10.\r\n", 0, 0, -11, 0, 0, 1},
      {"offsets measured at the reference", kBar, 1, -200, -100, finish, -50, 0, -50, 0, ring(25, 20, 20), 0.01},
      {"X offset 5 mm over: 2.5 mm shallower", kBar, 1, -195, -100, finish, -45, 0, -50, 0, ring(25, 22.5, 20), 0.01},
      {"X offset 5 mm under: 2.5 mm deeper", kBar, 1, -205, -100, finish, -55, 0, -50, 0, ring(25, 17.5, 20), 0.01},
      {"Z offset 5 mm over: 5 mm shorter", kBar, 1, -200, -95, finish, -50, 0, -45, 0, ring(25, 20, 15), 0.01},
      // The rapid to X40 Z2 ends 3 mm inside the bar: it stops at the face.
      {"Z offset 5 mm under: the rapid enters the face", kBar, 1, -200, -105, finish, -155.3, 0, -100, 600, 0, 1},
      // The holder, 8 mm beyond the tip, meets the bar at X34: a feed move, no rapid. The insert
      // cut until then, a ring a few millimetres wide under its edge.
      {"a feed plunge buries the holder", kBar, 1, -200, -100, L"G99 T0101 M03 S800\r\nG00 X52. Z-50.\r\nG01 X20. F0.3\r\n",
       -166, 0, -150, 602, ring(25, 17, 4.5), 0.75},
      {"bore tool, offsets measured", kTube, 4, -200, -100, bore, -50, 0, -50, 0, ring(17, 15, 20), 0.01},
      {"bore tool, X offset 5 mm over: 2.5 mm wider", kTube, 4, -195, -100, bore, -45, 0, -50, 0, ring(19.5, 15, 20), 0.01},
      {"bore tool, no offset: G00 W-10", kTube, 0, 0, 0, L"T0400\r\nG00 W-10.\r\n", 0, 0, -10, 0, 0, 1},
      // The mill's G54 stands at the block's place, X-300 Y-200, the middle of the travel.
      {"mill, no length: G91 G00 Z-10", kBlock, 0, 0, 0, L"G91 G00 Z-10.\r\n", 0, 0, -10, 0, 0, 1},
      {"mill, no length: G00 X-30. Y-10. Z-60.", kBlock, 0, 0, 0, L"G90 G00 X-30. Y-10. Z-60.\r\n", -330, -210, -60, 0, 0, 1},
      {"mill, no length: a rapid 5 mm into the block", kBlock, 0, 0, 0, L"G90 G00 X0. Y0.\r\nZ-105.\r\n", -300, -200,
       -100, 600, 0, 1},
      {"mill, length measured", kBlock, 1, 0, -100, step, -310, -225, -50, 0, stepArea * 10, 0.02},
      {"mill, length 5 mm over: 5 mm shallower", kBlock, 1, 0, -95, step, -310, -225, -45, 0, stepArea * 5, 0.02},
  };
  D3DMATERIAL9 a = Emissive(kA), b = Emissive(kB), c = Emissive(kC);
  auto volume = [](bool mill) {
    double v = 0;
    if (mill) {
      for (double x = -49.75; x < 50; x += 0.5)
        for (double y = -24.75; y < 25; y += 0.5) {
          double h = 0;
          if (conTestStockHeight(x, y, &h)) v += (h + 50) * 0.25;
        }
      return v;
    }
    for (int i = 0; i <= 2000; ++i) {
      double outer = 0, inner = 0;
      if (conTestStockRadius(-0.05 * i, &outer, &inner) && outer > inner)
        v += 3.14159265358979 * (outer * outer - inner * inner) * 0.05;
    }
    return v;
  };
  bool mill = false;
  for (const Row& r : rows) {
    if ((r.part == kBlock) != mill) {
      mill = r.part == kBlock;
      conTestSetMachineKind(mill ? 1 : 0);
      conSysInitializeSysController();
      conSetSystemHwnd(panel_);
      if (mill) {
        ToolRecord cutter{};
        cutter.toolNumber = 9;
        cutter.type = CON_TOOL_END_MILL;
        cutter.diameter = 10;
        ASSERT_TRUE(conToolAppendTool(&cutter));
      }
    }
    // No work offsets but the mill's G54 at the block's centre, where a fresh mill keeps it: the
    // tool offsets alone, as on the roads.
    for (int system : {0, 1})
      for (int axis = 0; axis < 3; ++axis)
        conInputWorkCoord(system, axis, mill && system == 1 && axis < 2 ? kBlockCentre[axis] : 0, nullptr, 1);
    for (int number : {1, 4})
      for (int axis : {0, 1}) {
        const double v = number == r.offset ? (axis ? r.geomZ : r.geomX) : 0;
        ASSERT_TRUE(conSysSetOffsetValue(&number, &axis, &v));
      }
    for (int kind : {1, 0}) {
      SCOPED_TRACE(std::string(r.what) + (kind ? " (MDI)" : " (AUTO)"));
      WorkpieceRecord wp{};
      wp.values[0] = 100;
      wp.values[1] = 25;
      wp.values[2] = r.part == kTube ? 15.0f : 0.0f;  // a 30 mm bore through
      wp.values[4] = r.part == kTube ? 100.0f : 0.0f;
      wp.values[6] = 50;
      wp.values[7] = 50;
      conWPReset(&a, &b, &c, &wp);
      // Power off and on: no T word and no offset in force, the spindle stopped; at the reference.
      conOnPowerOnControllor(0);
      conOnPowerOnControllor(1);
      conOnReset();
      for (int axis = 0; axis < 3; ++axis) conTestSetMachinePos(axis, 0);
      testsupport::PumpFor(20);
      const double before = volume(mill);
      g_msgs.clear();
      conSysModeSelect(kind == 1 ? 1 : 2);
      ASSERT_TRUE(conSysAnalysis(&kind, L"O0001", (std::wstring(r.program) + L"M30\r\n").c_str()));
      conOnCycStart();
      DWORD t0 = GetTickCount();
      while (conIsAutoRun() && GetTickCount() - t0 < 20000) testsupport::PumpFor(10);
      testsupport::PumpFor(20);
      ASSERT_FALSE(conIsAutoRun());
      int raised = 0;
      for (auto& m : g_msgs)
        if (m.first == WM_SYS_ALARM && (m.second >> 16) && !raised) raised = int(m.second & 0xFFFF);
      wchar_t text[128] = {};
      conGetAlarmInfo(text, 128);
      EXPECT_EQ(raised, r.alarm) << std::string(text, text + wcslen(text));
      EXPECT_NEAR(conTestGetMachinePos(0), r.endX, 0.5);
      if (mill) {
        EXPECT_NEAR(conTestGetMachinePos(1), r.endY, 0.5);
      }
      EXPECT_NEAR(conTestGetMachinePos(2), r.endZ, 0.5);
      const double removed = before - volume(mill);
      EXPECT_NEAR(removed, r.removed, r.removed * r.within + 1) << "mm3 removed";
      conOnReset();
    }
  }
  conTestSetMachineKind(0);
  conSysInitializeSysController();
}

// A fresh start switched to the milling machine holds the mill's own magazine, an end mill in the
// spindle: a program without a T word cuts a groove as wide as that cutter. Back on the lathe, the
// turret holds the lathe's tools again.
TEST_F(Scene, AFreshMillCutsAGrooveAsWideAsTheCutterInItsSpindle) {
  conTestSetMachineKind(1);
  conSysInitializeSysController();
  conSetSystemHwnd(panel_);
  const TurretHolder spindle{0};
  ToolRecord inSpindle{};
  ASSERT_TRUE(conTurretGetToolInfo2(&spindle, &inSpindle));
  EXPECT_EQ(inSpindle.type, CON_TOOL_END_MILL);
  const double width = inSpindle.diameter;
  ASSERT_GT(width, 4.0);
  D3DMATERIAL9 a = Emissive(kA), b = Emissive(kB), c = Emissive(kC);
  WorkpieceRecord wp{};
  wp.values[0] = 100;
  wp.values[6] = 50;
  wp.values[7] = 50;
  conWPReset(&a, &b, &c, &wp);
  conOnReset();
  // At the reference the cutter's end stands 100 mm over the block's top; G54 is its centre.
  const int kind = 0;
  conSysModeSelect(2);
  ASSERT_TRUE(conSysAnalysis(&kind, L"O0001",
                             L"G90 G54 G00 X-30. Y0. Z-95.\r\nM03 S1000\r\nG01 Z-102. F600\r\nX30.\r\nG00 Z0.\r\nM30\r\n"));
  conOnCycStart();
  ASSERT_TRUE(testsupport::PumpUntil([] { return !conIsAutoRun(); }, 30000));
  wchar_t alarm[128] = {};
  conGetAlarmInfo(alarm, 128);
  EXPECT_STREQ(alarm, L"");
  const double half = width / 2;
  const struct {
    double y;
    double depth;  // below the top
  } across[] = {{0, 2}, {half - 0.5, 2}, {-(half - 0.5), 2}, {half + 0.5, 0}, {-(half + 0.5), 0}};
  for (const auto& p : across) {
    double h = 1;
    ASSERT_TRUE(conTestStockHeight(0, p.y, &h)) << p.y;
    double top = 1;
    ASSERT_TRUE(conTestStockHeight(45, p.y, &top)) << "beside the groove's end";
    EXPECT_NEAR(top - h, p.depth, 0.05) << "y " << p.y;
  }
  conTestSetMachineKind(0);
  conSysInitializeSysController();
  ASSERT_TRUE(conTurretGetToolInfo2(&spindle, &inSpindle));
  EXPECT_EQ(inSpindle.type, CON_TOOL_TURNING) << "the lathe's turret is its own";
}

TEST_F(Scene, LocateAndTheVariablesWindow) {
  conSysModeSelect(6);  // JOG
  struct { int where; double x, z; } want[] = {{0, 0, 2}, {1, 60, 10}};  // the 50 mm bar
  for (auto& t : want) {
    conLocate(&t.where);
    EXPECT_NEAR(conTestGetMachinePos(0), -200 + t.x, 1e-6) << t.where;  // the part's zero at X-200 Z-100
    EXPECT_NEAR(conTestGetMachinePos(2), -100 + t.z, 1e-6) << t.where;
  }
  conSysModeSelect(2);  // not in AUTO
  int centre = 0;
  conLocate(&centre);
  EXPECT_NEAR(conTestGetMachinePos(0), -140, 1e-6);

  conWatchVariables();
  HWND w = FindWindowW(L"ConVariables", nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsWindowVisible(w));
  wchar_t text[1024] = {};
  GetWindowTextW(GetWindow(w, GW_CHILD), text, 1024);
  EXPECT_NE(std::wstring(text).find(L"G54"), std::wstring::npos);
  EXPECT_NE(std::wstring(text).find(L"-140.000"), std::wstring::npos) << "machine X";
  conWatchVariables();
  EXPECT_EQ(FindWindowW(L"ConVariables", nullptr), nullptr);
}

TEST_F(Scene, DeviceResetAndResizeKeepTheDrawing) {
  ASSERT_TRUE(Run(kTurnAndFace));
  Frame();
  std::vector<DWORD> before = pixels_;
  conOnLostDevice();
  ASSERT_TRUE(SUCCEEDED(s_dev->Reset(&s_pp)));
  conOnResetDevice();
  int w = kW, h = kH;
  conOnResize(&w, &h);
  Frame();
  size_t differ = 0;
  for (size_t i = 0; i < before.size(); ++i) differ += before[i] != pixels_[i];
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(At(Screen(ModelX(-10), 17.5f, 0)), kA);
}

// The host draws from the moment it hands its device over, before the load sets the workpiece.
TEST_F(Scene, FramesBeforeTheWorkpieceIsSetDrawNoStock) {
  conQuitControllerThreads();
  conUninitializeController();
  uint32_t word = 0;
  ASSERT_TRUE(conInitializeController(&word));
  conSetSystemHwnd(panel_);
  conSetDevice(s_dev);
  for (int i = 0; i < 3; ++i) Frame();
  size_t stock = 0;
  for (DWORD p : pixels_) stock += p == kA || p == kB || p == kC;
  EXPECT_EQ(stock, 0u);
}

TEST_F(Scene, SceneChangesWaitForTheModelMutex) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  conSetMutex(&mutex);
  std::atomic<bool> held{false}, release{false}, done{false};
  std::thread holder([&]() {
    WaitForSingleObject(mutex, INFINITE);
    held = true;
    while (!release) Sleep(5);
    ReleaseMutex(mutex);
  });
  while (!held) Sleep(5);
  std::thread changer([&]() {
    conWPSet();
    done = true;
  });
  Sleep(150);
  EXPECT_FALSE(done) << "the workpiece changed while the frame loop held the scene";
  release = true;
  changer.join();
  holder.join();
  EXPECT_TRUE(done);
  HANDLE none = nullptr;
  conSetMutex(&none);
  CloseHandle(mutex);
}

TEST_F(Scene, TurretTurnsTimedWithItsSound) {
  conTestSetTimeScale(1);  // the turn takes its real 0.6 s, so it is seen turning
  TurretHolder station{0};
  ToolRecord r{};
  EXPECT_TRUE(conTurretGetToolInfo2(&station, &r));  // station 0 ready
  conOnChangeTool();
  EXPECT_TRUE(conIsToolChanging());
  EXPECT_TRUE(conTurretGetToolInfo2(&station, &r)) << "still turning";
  testsupport::PumpUntil([] { return !conIsToolChanging(); });
  EXPECT_FALSE(conIsToolChanging());
  station.index = 1;
  EXPECT_TRUE(conTurretGetToolInfo2(&station, &r));
  conSetCallBackSoundVol(VolumeCb);
  g_volumes.clear();
  conOnOpenDoor();
  conSetSpindleV(2000);  // half the machine's 4000 rpm
  conOnRotateMainSpindle(1);
  conOnRotateMainSpindle(0);
  testsupport::PumpFor(20);
  std::vector<std::pair<int, int>> want = {{2, 1}, {1, 1}, {0, 1}, {0, 0}};
  EXPECT_EQ(g_sounds, want);
  std::vector<std::pair<int, long>> volumes = {{0, 65}};
  EXPECT_EQ(g_volumes, volumes);
  conSetCallBackSoundVol(nullptr);
  conOnOpenDoor();
}

}  // namespace
