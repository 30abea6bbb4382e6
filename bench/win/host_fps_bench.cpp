// Frames per second of the host's scene at 1280 x 720: idle, then while a part program cuts,
// each beside the frame rate of a trivial Direct3D 9 loop (clear and present, same size) measured
// just before it, so that a busy machine shows in both. The scene is the host's own (lathe_scene)
// on the real engine and controller core, loaded from a copy of the staged program folder as the
// splash dialog loads it. The cutting figure is printed only when the program ran and material
// came off throughout the measurement. Last, the whole program idle (its frame, panel and message
// loop around the same scene), its view at the size the program gives it on this display, beside
// a trivial loop of that size.
//
//   bash tools/winebed.sh start build/x86_64
//   tools/wine-run build/x86_64 $PWD/build/x86_64/Lathe build/x86_64/bench/host_fps_bench.exe [seconds]
#include <windows.h>

#include <controllor_test.h>

#include <d3d9.h>
#include <shellapi.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>

#include "DerivedMachineModel.h"
#include "Lathe.h"
#include "testsupport.h"

namespace {

LRESULT CALLBACK RenderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  CDerivedMachineModel* model = g_pMachineModel;
  if (model != nullptr && model->sceneLoaded && model->GetRenderWindow() == h) {
    if (model->HandleSceneMessage(h, m, w, l) == 0) return 0;
  }
  return ::DefWindowProcW(h, m, w, l);
}

void Pump(DWORD ms) {
  const DWORD t0 = ::GetTickCount();
  MSG msg;
  do {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  } while (::GetTickCount() - t0 < ms);
}

double Fps(CDerivedMachineModel* model, DWORD ms) {
  const long n0 = model->GetFrameCount();
  LARGE_INTEGER f, a, b;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&a);
  Pump(ms);
  ::QueryPerformanceCounter(&b);
  return (model->GetFrameCount() - n0) / (double(b.QuadPart - a.QuadPart) / f.QuadPart);
}

// Tool 1's offsets are measured at the reference position as a trainee does (the tool point at
// X200 Z100 of the part); the program then turns the bar at a slow feed: one pass along Z-40
// takes about a minute and a half, longer than any measurement window here.
const wchar_t kProgram[] =
    L"O0001\n"
    L"G21 G18 G40 G97 G99\n"
    L"T0101\n"
    L"M03 S500\n"
    L"M08\n"
    L"G00 X54 Z2\n"
    L"G01 X47 F0.3\n"
    L"G01 Z-40 F0.05\n"
    L"X54\n"
    L"G00 Z2\n"
    L"X44\n"
    L"G01 Z-40 F0.05\n"
    L"G00 X200 Z100\n"
    L"M09\n"
    L"M05\n"
    L"M30\n";

// Frames per second of a trivial Direct3D 9 loop on a window of its own: clear and present.
double TrivialFps(DWORD ms, int w = 1280, int h = 720) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TrivialD3D9";
  ::RegisterClassW(&wc);
  HWND hwnd =
      ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, w, h, nullptr, nullptr, wc.hInstance, nullptr);
  ::SetWindowPos(hwnd, HWND_TOP, 0, 0, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (d3d == nullptr) {
    ::DestroyWindow(hwnd);
    return 0;
  }
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferWidth = w;
  pp.BackBufferHeight = h;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.hDeviceWindow = hwnd;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9* dev = nullptr;
  double fps = 0;
  if (SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                  &dev))) {
    LARGE_INTEGER f, a, b;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&a);
    long frames = 0;
    const DWORD t0 = ::GetTickCount();
    while (::GetTickCount() - t0 < ms) {
      dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u + (DWORD)(frames & 0xFF), 1.0f, 0);
      dev->BeginScene();
      dev->EndScene();
      dev->Present(nullptr, nullptr, nullptr, nullptr);
      ++frames;
    }
    ::QueryPerformanceCounter(&b);
    fps = frames / (double(b.QuadPart - a.QuadPart) / f.QuadPart);
    dev->Release();
  }
  d3d->Release();
  ::DestroyWindow(hwnd);
  return fps;
}

// A fresh copy of the staged program folder: the run stores offsets and tools in it.
std::wstring CopyOfStage(const std::wstring& stage, const std::wstring& copy) {
  std::wstring from = stage + L"\\*", to = copy;
  from.push_back(L'\0');
  std::wstring old = copy;
  old.push_back(L'\0');
  SHFILEOPSTRUCTW del{};
  del.wFunc = FO_DELETE;
  del.pFrom = old.c_str();
  del.fFlags = FOF_NO_UI;
  ::SHFileOperationW(&del);
  ::CreateDirectoryW(copy.c_str(), nullptr);
  to.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_COPY;
  op.pFrom = from.c_str();
  op.pTo = to.c_str();
  op.fFlags = FOF_NO_UI;
  ::SHFileOperationW(&op);
  return copy;
}

std::wstring Folder(const wchar_t* path) {
  std::wstring p = path;
  size_t s = p.find_last_of(L"\\/");
  return s == std::wstring::npos ? L"." : p.substr(0, s);
}

// The whole program idle: Lathe_test.exe (the shipped program with the tests' switches) with its
// frame, panel and message loop, its view at the size its layout gives on this display. Its frames
// are counted by the switch LATHE_TEST_PANEL_TEXT's window, which answers WM_APP+4 with the number
// the view has drawn (the back-buffer capture the other switches offer would cost each frame a
// copy). False when the program drew nothing within a minute.
bool ProgramFps(const std::wstring& testprogram, const std::wstring& scratch, DWORD ms, double& fps, SIZE& view) {
  ::SetEnvironmentVariableW(L"LATHE_TEST_PANEL_TEXT", (scratch + L"\\host_fps_panel.txt").c_str());
  std::wstring exe = testprogram + L"\\Lathe_test.exe", cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const bool started =
      ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, testprogram.c_str(), &si, &pi);
  ::SetEnvironmentVariableW(L"LATHE_TEST_PANEL_TEXT", nullptr);
  if (!started) return false;
  auto frames = [&]() -> long {
    HWND counter = testsupport::FindTopWindow(pi.dwProcessId,
                                              [](HWND h) { return testsupport::ClassOf(h) == L"LatheTestPanelText"; });
    DWORD_PTR r = 0;
    return counter != nullptr && ::SendMessageTimeoutW(counter, WM_APP + 4, 0, 0, SMTO_NORMAL, 5000, &r) ? (long)r : -1;
  };
  bool ok = false;
  for (DWORD t0 = ::GetTickCount(); ::GetTickCount() - t0 < 60000 && frames() <= 0; ::Sleep(50))
    if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
  if (frames() > 0) {
    ::Sleep(2000);  // the splash gone, the first frames have taken the size
    // The render window: the program's large visible popup over the view.
    RECT rc{};
    if (testsupport::FindTopWindow(pi.dwProcessId, [&](HWND h) {
          return ::IsWindowVisible(h) && (::GetWindowLongW(h, GWL_STYLE) & WS_POPUP) && ::GetClientRect(h, &rc) &&
                 rc.right > 300 && rc.bottom > 300;
        }) != nullptr)
      view = SIZE{rc.right, rc.bottom};
    LARGE_INTEGER f, a, b;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&a);
    const long n0 = frames();
    ::Sleep(ms);
    const long n1 = frames();
    ::QueryPerformanceCounter(&b);
    fps = (n1 - n0) / (double(b.QuadPart - a.QuadPart) / f.QuadPart);
    ok = n0 > 0 && n1 >= n0 && view.cx > 0;
  }
  testsupport::CloseLathe(pi);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const DWORD seconds = argc > 1 ? (DWORD)atoi(argv[1]) : 5;
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring stage = CopyOfStage(Folder(self) + L"\\..\\Lathe", Folder(self) + L"\\host_fps_prog");
  conTestSetProgPath(stage.c_str());
  conSysInitializeSysController();

  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = RenderProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SceneBench";
  ::RegisterClassW(&wc);
  HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1280, 720, nullptr, nullptr, wc.hInstance,
                                nullptr);
  ::SetWindowPos(hwnd, nullptr, 0, 0, 1280, 720, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  auto* model = new CDerivedMachineModel();
  g_pMachineModel = model;
  model->m_pszProgPath = conSysGetProgPath();
  model->m_hRenderWnd = hwnd;
  LARGE_INTEGER qf, q0, q1, q2;
  ::QueryPerformanceFrequency(&qf);
  ::QueryPerformanceCounter(&q0);
  if (!model->InitEngine(hwnd)) {
    wprintf(L"no Direct3D device\n");
    return 1;
  }
  volatile LONG steps = 0;
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread loader([&] {
    ok = model->LoadScene(&steps);
    done = true;
  });
  ::QueryPerformanceCounter(&q1);
  while (!done) Pump(1);
  loader.join();
  ::QueryPerformanceCounter(&q2);
  wprintf(L"engine start %.3f s, scene load %.3f s\n", double(q1.QuadPart - q0.QuadPart) / qf.QuadPart,
          double(q2.QuadPart - q1.QuadPart) / qf.QuadPart);
  if (!ok) {
    wprintf(L"the scene did not load: %ls\n", (const wchar_t*)model->LoadError());
    return 1;
  }
  Pump(1000);  // the first frames take the size and warm the caches
  const double trivialIdle = TrivialFps(seconds * 1000);
  const double idle = Fps(model, seconds * 1000);

  conOnPowerOnControllor(1);
  if (conIsEStop()) conEmergencyStop();
  const int tool = 1, axisX = 0, axisZ = 1;
  const double x = 200, z = 100;
  conOffsetMeasure(0, &tool, &axisX, &x, nullptr);
  conOffsetMeasure(2, &tool, &axisZ, &z, nullptr);
  conSysModeSelect(SYSMODE_AUTO);
  const int kind = 0;
  const bool analysed = conSysAnalysis(&kind, L"O0001", kProgram);
  conOnCycStart();
  // Until the tool is in the bar: the rapid approach and the plunge take a few seconds.
  const unsigned before = conTestStockVersion();
  for (DWORD t0 = ::GetTickCount(); conIsAutoRun() && conTestStockVersion() == before && ::GetTickCount() - t0 < 30000;)
    Pump(50);
  const bool cuttingAtStart = conIsAutoRun() && conTestStockVersion() != before;
  const double trivialCutting = TrivialFps(seconds * 1000);
  const unsigned atStart = conTestStockVersion();
  const double cutting = Fps(model, seconds * 1000);
  const bool cutThroughout = cuttingAtStart && conIsAutoRun() && conTestStockVersion() != atStart;
  wchar_t alarm[256] = {0};
  conGetAlarmInfo(alarm, 256);
  conOnReset();

  wprintf(L"scene 1280 x 720: idle %.1f fps (a trivial Direct3D 9 loop just before: %.1f fps)\n", idle, trivialIdle);
  if (analysed && cutThroughout)
    wprintf(L"scene 1280 x 720: while a program cuts %.1f fps (a trivial Direct3D 9 loop just before: %.1f fps)\n",
            cutting, trivialCutting);
  else
    wprintf(L"no cutting figure: the program %ls (%ls)\n",
            !analysed ? L"was refused" : !cuttingAtStart ? L"never cut" : L"did not cut throughout the measurement",
            alarm[0] ? alarm : L"no alarm");
  model->QuitEngine();
  conQuitControllerThreads();
  model->ReleaseScene();
  g_pMachineModel = nullptr;
  delete model;
  ::DestroyWindow(hwnd);
  conUninitializeController();
  conSysUninitializeSysController();

  double program = 0;
  SIZE view{};
  if (ProgramFps(Folder(self) + L"\\..\\testprogram", Folder(self), seconds * 1000, program, view)) {
    const double trivialView = TrivialFps(seconds * 1000, view.cx, view.cy);
    wprintf(
        L"whole program, view %ld x %ld: idle %.1f fps (a trivial Direct3D 9 loop of that size just after: %.1f fps)\n",
        view.cx, view.cy, program, trivialView);
  } else {
    wprintf(L"no whole-program figure: Lathe_test.exe did not draw its view\n");
  }
  return 0;
}
