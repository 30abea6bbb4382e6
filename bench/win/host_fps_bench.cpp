// Frames per second of the host's scene at 1280 x 720, and what the program costs while idle.
// The scene draws on demand, so its figures are: frames drawn while nothing changes (none is the
// aim); the frame rate when every tick asks for a frame (a view turned by the mouse); the frame
// rate while a part program cuts (the core's notices ask for every frame). Each rate stands
// beside the frame rate of a trivial Direct3D 9 loop (clear and present, same size) measured
// before it, with nothing else running: the cutting anchor before the program starts, since a
// loop measured while the core cuts on the same cores runs slower and flatters the ratio. The
// scene is the host's own (lathe_scene) on the real engine and controller core, loaded from a
// copy of the staged program folder as the splash dialog loads it. The cutting figure is printed
// only when the program ran and material came off throughout the measurement. Last, the whole
// program idle (Lathe_test.exe: its frame, panel and message loop around the same scene): its
// share of one core over a fixed window (processor time of every thread of the process over
// wall time), its working set at both ends of the window and the frames its view drew.
//
//   bash tools/winebed.sh start build/x86_64
//   tools/wine-run build/x86_64 $PWD/build/x86_64/Lathe build/x86_64/bench/host_fps_bench.exe [seconds] [idle seconds]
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
#include "WindowJob.h"
#include "testsupport.h"

namespace {

const UINT kLoadJob = WM_APP + 7;  // the part of the load that makes the device's objects

LRESULT CALLBACK RenderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kLoadJob) {
    RunPostedWindowJob(l);
    return 0;
  }
  CDerivedMachineModel* model = g_pMachineModel;
  if (model != nullptr && model->sceneLoaded && model->GetRenderWindow() == h) {
    if (model->HandleSceneMessage(h, m, w, l) == 0) return 0;
  }
  return ::DefWindowProcW(h, m, w, l);
}

// Pumps messages for ms; `invalidate` asks the scene for a frame at every turn.
void Pump(DWORD ms, CDerivedMachineModel* invalidate = nullptr) {
  const DWORD t0 = ::GetTickCount();
  MSG msg;
  do {
    if (invalidate != nullptr) invalidate->InvalidateScene();
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  } while (::GetTickCount() - t0 < ms);
}

double Fps(CDerivedMachineModel* model, DWORD ms, bool everyTick = false) {
  const long n0 = model->GetFrameCount();
  LARGE_INTEGER f, a, b;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&a);
  Pump(ms, everyTick ? model : nullptr);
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
// frame, panel and message loop. The switch LATHE_TEST_PANEL_TEXT's window answers WM_APP+4 with
// the frames the view drew, WM_APP+5 with the process's processor time (ms) and WM_APP+6 with
// its working set (KB). The window starts once the view has drawn and the start-up has settled.
struct IdleFigures {
  double share = 0;           // of one core
  long frames = 0;            // drawn in the window
  long kbBefore = 0, kbAfter = 0;
  double seconds = 0;
};

bool ProgramIdle(const std::wstring& testprogram, const std::wstring& scratch, DWORD ms, IdleFigures& out) {
  ::SetEnvironmentVariableW(L"LATHE_TEST_PANEL_TEXT", (scratch + L"\\host_fps_panel.txt").c_str());
  std::wstring exe = testprogram + L"\\Lathe_test.exe", cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const bool started =
      ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, testprogram.c_str(), &si, &pi);
  ::SetEnvironmentVariableW(L"LATHE_TEST_PANEL_TEXT", nullptr);
  if (!started) return false;
  auto ask = [&](UINT what) -> long {
    HWND counter = testsupport::FindTopWindow(pi.dwProcessId,
                                              [](HWND h) { return testsupport::ClassOf(h) == L"LatheTestPanelText"; });
    DWORD_PTR r = 0;
    return counter != nullptr && ::SendMessageTimeoutW(counter, WM_APP + what, 0, 0, SMTO_NORMAL, 5000, &r) ? (long)r
                                                                                                          : -1;
  };
  bool ok = false;
  for (DWORD t0 = ::GetTickCount(); ::GetTickCount() - t0 < 60000 && ask(4) <= 0; ::Sleep(50))
    if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
  if (ask(4) > 0) {
    ::Sleep(5000);  // the splash gone, the first frames drawn, the start-up's work done
    LARGE_INTEGER f, a, b;
    ::QueryPerformanceFrequency(&f);
    const long n0 = ask(4), kb0 = ask(6), cpu0 = ask(5);
    ::QueryPerformanceCounter(&a);
    ::Sleep(ms);
    const long cpu1 = ask(5);
    ::QueryPerformanceCounter(&b);
    const long n1 = ask(4), kb1 = ask(6);
    out.seconds = double(b.QuadPart - a.QuadPart) / f.QuadPart;
    out.share = (cpu1 - cpu0) / 1000.0 / out.seconds;
    out.frames = n1 - n0;
    out.kbBefore = kb0;
    out.kbAfter = kb1;
    ok = n0 > 0 && cpu0 >= 0 && cpu1 >= cpu0;
  }
  testsupport::CloseLathe(pi);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const DWORD seconds = argc > 1 ? (DWORD)atoi(argv[1]) : 5;
  const DWORD idleSeconds = argc > 2 ? (DWORD)atoi(argv[2]) : 30;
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
  // As the splash does: the device's objects are made on the window's thread, this one.
  model->m_runOnSceneThread = [hwnd](const std::function<bool()>& job) {
    return RunOnWindowThread(hwnd, kLoadJob, nullptr, job);
  };
  std::thread loader([&] {
    ok = model->LoadScene(&steps);
    done = true;
  });
  ::QueryPerformanceCounter(&q1);
  while (!done) Pump(1);
  loader.join();
  model->m_runOnSceneThread = nullptr;
  ::QueryPerformanceCounter(&q2);
  wprintf(L"engine start %.3f s, scene load %.3f s\n", double(q1.QuadPart - q0.QuadPart) / qf.QuadPart,
          double(q2.QuadPart - q1.QuadPart) / qf.QuadPart);
  if (!ok) {
    wprintf(L"the scene did not load: %ls\n", (const wchar_t*)model->LoadError());
    return 1;
  }
  Pump(1000, model);  // the first frames take the size and warm the caches
  Pump(1000);         // the scene settles: nothing left to draw
  const double idle = Fps(model, seconds * 1000);
  const double trivialIdle = TrivialFps(seconds * 1000);
  const double everyTick = Fps(model, seconds * 1000, true);
  const double trivialCutting = trivialIdle;  // before the run: nothing else runs then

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
  const unsigned atStart = conTestStockVersion();
  const double cutting = Fps(model, seconds * 1000);
  const bool cutThroughout = cuttingAtStart && conIsAutoRun() && conTestStockVersion() != atStart;
  wchar_t alarm[256] = {0};
  conGetAlarmInfo(alarm, 256);
  conOnReset();

  wprintf(L"scene 1280 x 720: idle %.1f frames/s drawn (nothing changes)\n", idle);
  wprintf(L"scene 1280 x 720: a frame asked at every tick %.1f fps (a trivial Direct3D 9 loop just before: %.1f fps)\n",
          everyTick, trivialIdle);
  if (analysed && cutThroughout)
    wprintf(L"scene 1280 x 720: while a program cuts %.1f fps (a trivial Direct3D 9 loop before the run: %.1f fps)\n",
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

  IdleFigures fig;
  if (ProgramIdle(Folder(self) + L"\\..\\testprogram", Folder(self), idleSeconds * 1000, fig))
    wprintf(L"whole program idle over %.1f s: %.1f %% of one core (every thread), %.2f frames/s drawn, working set "
            L"%.1f -> %.1f MB\n",
            fig.seconds, fig.share * 100.0, fig.frames / fig.seconds, fig.kbBefore / 1024.0, fig.kbAfter / 1024.0);
  else
    wprintf(L"no whole-program figure: Lathe_test.exe did not draw its view\n");
  return 0;
}
