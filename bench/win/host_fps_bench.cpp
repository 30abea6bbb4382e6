// Frames per second of the host's scene at 1280 x 720: idle, then while a part program cuts.
// The scene is the host's own (lathe_scene) on the real engine and controller core, loaded from
// the staged program folder as the splash dialog loads it.
//
//   bash tools/winebed.sh start build/x86_64
//   tools/wine-run build/x86_64 $PWD/build/x86_64/Lathe build/x86_64/bench/host_fps_bench.exe [seconds]
#include <windows.h>

#include <controllor_test.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>

#include "DerivedMachineModel.h"
#include "Lathe.h"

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

// A facing and turning program long enough to cut through the whole measurement.
const wchar_t kProgram[] =
    L"O0001\n"
    L"G21 G18 G40 G97 G99\n"
    L"T0101\n"
    L"M03 S800\n"
    L"M08\n"
    L"G00 X52 Z2\n"
    L"G01 Z-60 F0.08\n"
    L"X54\n"
    L"G00 Z2\n"
    L"X48\n"
    L"G01 Z-60 F0.08\n"
    L"X50\n"
    L"G00 Z2\n"
    L"X44\n"
    L"G01 Z-60 F0.08\n"
    L"G00 X100 Z100\n"
    L"M09\n"
    L"M05\n"
    L"M30\n";

std::wstring Folder(const wchar_t* path) {
  std::wstring p = path;
  size_t s = p.find_last_of(L"\\/");
  return s == std::wstring::npos ? L"." : p.substr(0, s);
}

}  // namespace

int main(int argc, char** argv) {
  const DWORD seconds = argc > 1 ? (DWORD)atoi(argv[1]) : 5;
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring stage = Folder(self) + L"\\..\\Lathe";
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
  const double idle = Fps(model, seconds * 1000);

  conOnPowerOnControllor(1);
  if (conIsEStop()) conEmergencyStop();
  conSysModeSelect(SYSMODE_AUTO);
  const int kind = 0;
  const bool analysed = conSysAnalysis(&kind, L"O0001", kProgram);
  conOnCycStart();
  Pump(300);
  const bool running = conIsAutoRun();
  const double cutting = Fps(model, seconds * 1000);
  const bool stillRunning = conIsAutoRun();
  conOnReset();

  wprintf(L"scene 1280 x 720: idle %.1f fps; while a program cuts %.1f fps (program %ls, %ls)\n", idle, cutting,
          analysed ? L"analysed" : L"refused", running && stillRunning ? L"ran throughout" : L"did not run throughout");
  model->QuitEngine();
  conQuitControllerThreads();
  model->ReleaseScene();
  g_pMachineModel = nullptr;
  delete model;
  ::DestroyWindow(hwnd);
  conUninitializeController();
  conSysUninitializeSysController();
  return 0;
}
