// Start-up of Lathe.exe to "system ready" against a trivial Direct3D 9 program, both whole
// processes started under the same Wine with a warm wineserver, alternating, so that a busy
// machine slows both alike. Where the time goes: the program's own timeline of each run (the
// switch LATHE_TEST_TIMING: frame, plug-in start, engine, every load step, first frame), printed
// as the median length of each stretch.
//
//   bash tools/winebed.sh start build/x86_64
//   tools/wine-run build/x86_64 $PWD/build/x86_64/Lathe build/x86_64/bench/startup_bench.exe [runs]
//
// The figures depend on where the scheduler puts the program and the bed's wineserver: each of
// the program's ten thousand or so server requests waits for the server, and a wake-up across
// cores costs far more than one on the same core. Say which way it ran: unpinned; pinned with
// taskset together with the wineserver (as on a two-core machine); or the benchmark alone pinned
// (the server on other cores: every request crosses). On an idle 8-core machine here the ratio
// read about 3.0-3.2, 1.8-1.9 and 3.4 in those three ways.
//
// The program is Lathe_test.exe in the test program folder (the shipped program with the tests'
// switches); its first drawn frame after the scene load is seen through the back-buffer file of
// the switch LATHE_TEST_CAPTURE (written when the splash closes, right after conSystemReady). The trivial program is this file run with --trivial: a window, a
// device, one cleared frame presented, the device released.
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

int Trivial() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TrivialD3D9";
  ::RegisterClassW(&wc);
  HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, wc.hInstance,
                                nullptr);
  ::SetWindowPos(hwnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return 2;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.hDeviceWindow = hwnd;
  IDirect3DDevice9* dev = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                               &dev)))
    return 3;
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
  dev->BeginScene();
  dev->EndScene();
  dev->Present(nullptr, nullptr, nullptr, nullptr);
  dev->Release();
  d3d->Release();
  ::DestroyWindow(hwnd);
  return 0;
}

std::wstring Folder(const wchar_t* path) {
  std::wstring p = path;
  size_t s = p.find_last_of(L"\\/");
  return s == std::wstring::npos ? L"." : p.substr(0, s);
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) { return double(b.QuadPart - a.QuadPart) / f.QuadPart; }

double RunTrivial(const std::wstring& self) {
  LARGE_INTEGER f, t0, t1;
  ::QueryPerformanceFrequency(&f);
  std::wstring cmd = L"\"" + self + L"\" --trivial";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ::QueryPerformanceCounter(&t0);
  if (!::CreateProcessW(self.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  ::WaitForSingleObject(pi.hProcess, 60000);
  ::QueryPerformanceCounter(&t1);
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return code == 0 ? Seconds(t0, t1, f) : -1;
}

// One moment of the program's timeline: seconds since its process was created.
struct Moment {
  std::string what;
  double at;
};

std::vector<Moment> ReadTimeline(const std::wstring& path) {
  std::vector<Moment> out;
  std::ifstream in(path.c_str());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Moment m;
    if (!(fields >> m.at)) continue;
    std::getline(fields >> std::ws, m.what);
    out.push_back(m);
  }
  return out;
}

double RunLathe(const std::wstring& stage, const std::wstring& capture, const std::wstring& timing,
                std::vector<Moment>& timeline) {
  ::DeleteFileW(capture.c_str());
  ::DeleteFileW(timing.c_str());
  ::SetEnvironmentVariableW(L"LATHE_TEST_CAPTURE", capture.c_str());
  ::SetEnvironmentVariableW(L"LATHE_TEST_TIMING", timing.c_str());
  LARGE_INTEGER f, t0, t1;
  ::QueryPerformanceFrequency(&f);
  std::wstring exe = stage + L"\\Lathe_test.exe", cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ::QueryPerformanceCounter(&t0);
  if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, stage.c_str(), &si, &pi)) return -1;
  double took = -1;
  for (int i = 0; i < 60000; ++i) {
    if (::GetFileAttributesW(capture.c_str()) != INVALID_FILE_ATTRIBUTES) {
      ::QueryPerformanceCounter(&t1);
      took = Seconds(t0, t1, f);
      break;
    }
    if (::WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
  }
  testsupport::CloseLathe(pi);
  ::SetEnvironmentVariableW(L"LATHE_TEST_CAPTURE", nullptr);
  ::SetEnvironmentVariableW(L"LATHE_TEST_TIMING", nullptr);
  timeline = ReadTimeline(timing);
  if (took > 0) timeline.push_back({"seen by this benchmark", took});
  return took;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--trivial") == 0) return Trivial();
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring stage = Folder(self) + L"\\..\\testprogram";
  const std::wstring capture = Folder(self) + L"\\startup_bench_capture.bmp";
  const std::wstring timing = Folder(self) + L"\\startup_bench_timing.txt";
  std::vector<double> trivial, lathe;
  // Stretches of the timeline in the order of the last run, each with its lengths over the runs.
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> stretches;
  std::vector<Moment> timeline;
  RunTrivial(self);  // warms the server and the disk cache for both
  RunLathe(stage, capture, timing, timeline);
  for (int i = 0; i < runs; ++i) {
    trivial.push_back(RunTrivial(self));
    lathe.push_back(RunLathe(stage, capture, timing, timeline));
    wprintf(L"run %d: trivial D3D9 %.3f s, Lathe to system ready %.3f s\n", i + 1, trivial.back(), lathe.back());
    order.clear();
    double last = 0;
    std::string lastWhat = "process created";
    for (const Moment& m : timeline) {
      const std::string name = lastWhat + " -> " + m.what;
      order.push_back(name);
      stretches[name].push_back(m.at - last);
      last = m.at;
      lastWhat = m.what;
    }
  }
  wprintf(L"where the time goes (median over the runs, seconds):\n");
  for (const std::string& name : order) wprintf(L"  %6.3f  %hs\n", Median(stretches[name]), name.c_str());
  const double t = Median(trivial), l = Median(lathe);
  wprintf(L"median of %d: trivial %.3f s, Lathe %.3f s, ratio %.2f (goal <= 3)\n", runs, t, l, t > 0 ? l / t : 0);
  return 0;
}
