// Workpiece mesh update per frame while cutting, through controllor.dll with a real Direct3D 9
// device of 1280 x 720 (Wine with software rendering here). A 200 mm bar is turned by a real run
// of the core (machine time 20 times real time, so every frame has fresh cuts); each frame times
// the core's frame move (the mesh update of what changed) and its render separately.
//
//   bash tools/winebed.sh start build/x86_64
//   tools/wine-run build/x86_64 build/x86_64/Lathe build/x86_64/bench/scene_bench.exe
#include <cstdio>

#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controllor_test.h"

namespace {
// Gives seconds from an arbitrary start, so only the difference of two readings means anything.
double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return double(c.QuadPart) / double(f.QuadPart);
}
}  // namespace

int main() {
  const int w = 1280, h = 720;
  HWND wnd = CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferWidth = w;
  pp.BackBufferHeight = h;
  // The frame loop clears with D3DCLEAR_ZBUFFER, which fails on a device without a depth surface.
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.hDeviceWindow = wnd;
  IDirect3DDevice9* dev = nullptr;
  // The tests short-circuit, so CreateDevice is not called through a null d3d.
  if (!wnd || !d3d ||
      FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, wnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev))) {
    std::printf("no Direct3D 9 device\n");
    return 1;
  }
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + L"scene_bench";
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"\\ncdata").c_str(), nullptr);
  conTestSetProgPath(dir.c_str());
  conTestSetMachineKind(0);
  conSysInitializeSysController();
  uint32_t word = 0;
  conInitializeController(&word);
  conToolCreateToolMag(L"Tool.ini");
  conSetDevice(dev);
  conTurretCreat(dev);
  D3DVECTOR up{30, -70, -170}, lo{-130, -190, -330};
  conInitCtrlData(dev, up, up, up, lo);
  WorkpieceRecord wp{};
  wp.values[0] = 200;
  wp.values[1] = 25;
  conWPReset(nullptr, nullptr, nullptr, &wp);
  conSetShowTrace(true);
  conOnPowerOnControllor(1);
  conOnReset();
  // G54 at the part's zero: at machine zero the tool's point stands at X200 Z100 of the bar.
  double r;
  conInputWorkCoord(1, 0, -200, &r, 1);
  conInputWorkCoord(1, 2, -100, &r, 1);
  // G99 makes F a feed per revolution: 0.3 mm at S1000 is 300 mm/min. A cut from Z2 to Z-190 is
  // 192 mm, about 38 s of machine time or 1.9 s at scale 20, so the twenty cuts need roughly 38 s
  // and fit the loop's 60 s limit.
  std::wstring prog = L"G54 G99 T0101\r\nM03 S1000\r\n";
  for (int pass = 0; pass < 20; ++pass) {
    wchar_t b[160];
    // Pass 0 cuts at X49.0 and pass 19 at X30.0, each 1 mm smaller in diameter, so no pass
    // retraces the last one. U2. backs off relative to the cut before the rapid return to Z2.,
    // which keeps G00 from the line above.
    swprintf(b, 160, L"G00 X%.1f Z2.\r\nG01 Z-190. F0.3\r\nG00 U2.\r\nZ2.\r\n", 49.0 - pass * 1.0);
    prog += b;
  }
  prog += L"M30\r\n";
  int kind = 0;
  conSysModeSelect(2);
  if (!conSysAnalysis(&kind, L"O0001", prog.c_str())) {
    std::printf("analysis failed\n");
    return 1;
  }
  conTestSetTimeScale(20);
  conOnCycStart();

  D3DXMATRIX view, proj, identity;
  // The eye is about 474 mm from the point it looks at, well between the near plane at 10 and the
  // far plane at 5000.
  D3DXVECTOR3 eye(-340, 150, -450), at(-340, 0, 0), upv(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &upv);
  // The cast comes before the division: 1280 / 720 in integers would give an aspect of 1 instead
  // of 1.78.
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, float(w) / h, 10, 5000);
  D3DXMatrixIdentity(&identity);
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {0.9f, 0.9f, 0.9f, 1};
  l.Ambient = {0.3f, 0.3f, 0.3f, 1};
  // Points towards +Z, as the camera looks, so the faces turned to the viewer are the lit ones.
  l.Direction = {0.3f, -0.5f, 1};
  dev->SetLight(0, &l);
  dev->LightEnable(0, TRUE);

  std::vector<double> update, render;
  unsigned lastVersion = conTestStockVersion();
  int changedFrames = 0;
  double t0 = Now();
  while (conIsAutoRun() && Now() - t0 < 60) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    // A fixed step, whatever time the frame really took.
    double dt = 1.0 / 60;
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(40, 50, 60), 1.0f, 0);
    dev->BeginScene();
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    // Clear and Present stay outside both spans, so waiting for the display is not counted as the
    // core's work.
    double a = Now();
    conOnFrameMove(&dt, &identity);
    double b = Now();
    conOnRender();
    double c = Now();
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    unsigned v = conTestStockVersion();
    // Frames without a new cut are left out of the update times, as they would pull the median
    // down; render times are kept for every frame.
    if (v != lastVersion) {
      lastVersion = v;
      ++changedFrames;
      update.push_back((b - a) * 1000);
    }
    render.push_back((c - b) * 1000);
  }
  // Takes the vector by value, so sorting leaves the caller's order alone. With 100 frames the
  // median is v[50] and the 95% figure v[95].
  auto stats = [](std::vector<double> v, const char* what) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    std::printf("%-38s frames %5zu  mean %.3f ms  median %.3f ms  95%% %.3f ms  max %.3f ms\n", what, v.size(),
                sum / v.size(), v[v.size() / 2], v[v.size() * 95 / 100], v.back());
  };
  std::printf("1280 x 720, 200 mm bar at 0.05 mm samples, 20 roughing passes\n");
  stats(update, "mesh update (frames with new cuts)");
  stats(render, "core render (workpiece, tools, trace)");
  // The core lets go of the device while it still exists; its release comes after the core has
  // shut down.
  conSetDevice(nullptr);
  conQuitControllerThreads();
  conUninitializeController();
  conSysUninitializeSysController();
  dev->Release();
  d3d->Release();
  DestroyWindow(wnd);
  // A run in which the stock never changed measured no mesh update, so it exits with 1.
  return changedFrames > 0 ? 0 : 1;
}
