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
    WriteText(dir_ + L"\\ncdata\\workcoord.ini", "[WORK]\r\nG54=-200,0,-300\r\nG55=-180,0,-310\r\n");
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
    conTestSetMachinePos(0, 0);  // machine zero: work X200 Z300, clear of the bar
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
  EXPECT_TRUE(Alarmed(600));
  wchar_t text[128] = {};
  conGetAlarmInfo(text, 128);
  EXPECT_NE(std::wstring(text).find(L"BORING BAR HIT WORKPIECE"), std::wstring::npos) << text;
  EXPECT_GT(conTestGetMachinePos(2), -300.0 - 2) << "stopped as the bar reached the face";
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
  EXPECT_TRUE(Alarmed(600));
  wchar_t text[128] = {};
  conGetAlarmInfo(text, 128);
  EXPECT_NE(std::wstring(text).find(L"TOOL HIT CHUCK"), std::wstring::npos) << text;
  // stopped at the jaws' face, 1 mm in front of the gripped length
  EXPECT_NEAR(conTestGetMachinePos(2), -71.0 - 300, 0.05);  // machine zero at work Z300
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
  // a 10 mm slot, 10 mm deep, across the block along Y at X0 (G54 puts the work zero at
  // machine X-200 Z-300; the block's top is the work Z0)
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
  EXPECT_TRUE(Alarmed(600));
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
  // the bar's middle (Z-50) is the centre; aim at Z-10 on the turned part and at Z-60
  struct { double z, diameter; } want[] = {{-10, 40}, {-60, 50}};
  for (auto& t : want) {
    POINT s = Screen(float(t.z + 50), 5, 0);
    EXPECT_EQ(At(s), kA) << t.z;
    HWND hwnd = s_wnd;
    UINT msg = WM_LBUTTONDOWN;
    WPARAM wp = MK_LBUTTON;
    LPARAM lp = MAKELPARAM(s.x, s.y);
    ASSERT_TRUE(conWPCheckIntersectTri(&hwnd, &msg, &wp, &lp, &identity, &view_, &proj_, &w, &h)) << t.z;
    double x = 0, z = 0;
    ASSERT_EQ(swscanf(conWPGetMeasureInfo(), L"X: %lf Z: %lf", &x, &z), 2) << conWPGetMeasureInfo();
    EXPECT_NEAR(x, t.diameter, 0.1) << t.z;
    EXPECT_NEAR(z, t.z, 0.5) << t.z;  // half a pixel of this view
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
// tool offset in force. Without one the tool's point is where the turret holds it: X200 Z100 of
// the part at the reference position (machine 0, 0), so a trainee jogs from there to the part.
TEST_F(Scene, JogStopsWhereTheToolMeetsTheStock) {
  struct Case {
    const char* what;
    const wchar_t* program;  // run first (null: none, no offset in force)
    double startX, startZ;   // machine position
    int axis, dir;           // 0 X, 2 Z; 1 minus
    double stopX, stopZ;     // machine position where the move ended
    bool alarm;
  };
  // With T0101 in force, tool 1's geometry (X-50 Z0) and G54 (X-200 Z-300): the point is at
  // machine + (250, 300). Without it: machine + (200, 100). The bar: diameter 50, face at Z0.
  const Case cases[] = {
      {"reference, no offset, -X in front of the face", nullptr, 0, 0, 0, 1, -300, 0, false},
      {"reference, no offset, -Z beside the bar", nullptr, 0, 0, 2, 1, 0, -600, false},
      {"no offset, -Z onto the face at X40", nullptr, -160, 0, 2, 1, -160, -100, true},
      {"no offset, -X onto the diameter at Z-10", nullptr, 0, -110, 0, 1, -150, -110, true},
      {"offset cancelled (T0100), -Z onto the face", L"G54 T0100\r\nM30\r\n", -160, 0, 2, 1, -160, -100, true},
      {"offset in force, -Z onto the face at X40", L"G54 T0101\r\nM30\r\n", -210, -290, 2, 1, -210, -300, true},
      {"offset in force, -X onto the diameter", L"G54 T0101\r\nM30\r\n", -100, -310, 0, 1, -200, -310, true},
      {"offset in force, point inside the bar: no move", L"G54 T0101\r\nM30\r\n", -230, -310, 0, 1, -230, -310, true},
      {"offset in force, +X out of reach of the bar", L"G54 T0101\r\nM30\r\n", -100, -310, 0, 0, 0, -310, false},
      // Stuck inside the bar (the stock grew under the tool): backing out is allowed.
      {"offset in force, point inside the bar: +X backs out", L"G54 T0101\r\nM30\r\n", -230, -310, 0, 0, 0, -310, false},
      {"offset in force, point inside the bar: +Z backs out", L"G54 T0101\r\nM30\r\n", -230, -310, 2, 0, -230, 0, false},
      {"offset in force, point inside the bar: -Z stays", L"G54 T0101\r\nM30\r\n", -230, -310, 2, 1, -230, -310, true},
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
    EXPECT_EQ(Alarmed(601), t.alarm);
    EXPECT_FALSE(Alarmed(600)) << "a jog is no rapid move";
  }
  double outer = 0;
  ASSERT_TRUE(conTestStockRadius(-10, &outer, nullptr));
  EXPECT_NEAR(outer, 25, 1e-3) << "touching with the spindle stopped cuts nothing";
}

TEST_F(Scene, LocateAndTheVariablesWindow) {
  conSysModeSelect(6);  // JOG
  struct { int where; double x, z; } want[] = {{0, 0, 2}, {1, 60, 10}};  // the 50 mm bar
  for (auto& t : want) {
    conLocate(&t.where);
    EXPECT_NEAR(conTestGetMachinePos(0), -200 + t.x, 1e-6) << t.where;  // G54 X-200 Z-300
    EXPECT_NEAR(conTestGetMachinePos(2), -300 + t.z, 1e-6) << t.where;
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
