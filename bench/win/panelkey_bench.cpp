// From a click on a panel key to the controller call and the repainted key, under Wine:
//   build/x86_64/bench/panelkey_bench.exe [clicks]      (run with tools/wine-run)
// Loads the shipped VantorV70B.dll in the test host, powers the panel on with its key, then
// clicks the single-block key (a toggle whose LED follows the core) as posted mouse messages,
// pumping as the host does. Prints p50 and p99 of (a) post to the core call and (b) post to the
// key painted again. Goal: (b) under 16 ms at p99.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

double Ms(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
  return (b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  const int clicks = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::wstring dir = testsupport::ScratchDir(L"panelkey_bench");
  CreateDirectoryW((dir + L"\\language").c_str(), nullptr);
  CreateDirectoryW((dir + L"\\font").c_str(), nullptr);
  for (const wchar_t* f : {L"strings_zh.ini", L"strings_en.ini"})
    CopyFileW((testsupport::SourceDir() + L"\\data\\prog\\language\\" + f).c_str(),
              (dir + L"\\language\\" + f).c_str(), FALSE);
  CopyFileW((testsupport::StageDir() + L"\\font\\lcd.ttf").c_str(), (dir + L"\\font\\lcd.ttf").c_str(), FALSE);
  conTestSetProgPath(dir.c_str());
  conSysInitializeSysController();
  uint32_t word = 0;
  if (!conInitializeController(&word)) return std::printf("controller did not start\n"), 1;

  testsupport::PluginHost host(testsupport::StageDir() + L"\\sysdlls\\VantorV70B.dll");
  if (!host.Loaded()) return std::printf("VantorV70B.dll did not load\n"), 1;
  HWND parent = testsupport::PluginHost::CreateHostWindow(1000, 800);
  host.StartPanel(parent, 1, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
  HWND panel = testsupport::PluginHost::PanelWindow(parent);
  auto click = [&](HWND key) {
    PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  };
  click(GetDlgItem(panel, 3050));
  host.PumpAsHost();
  testsupport::PumpFor(200);

  HWND key = GetDlgItem(panel, 3039);
  LARGE_INTEGER f, t0, t1, t2;
  QueryPerformanceFrequency(&f);
  std::vector<double> toCall, toPaint;
  for (int i = 0; i < clicks; ++i) {
    const int before = conTestCountCalls(L"conSbk");
    QueryPerformanceCounter(&t0);
    click(key);
    do {
      host.PumpAsHost(1);
    } while (conTestCountCalls(L"conSbk") == before);
    QueryPerformanceCounter(&t1);
    host.PumpAsHost();
    UpdateWindow(key);
    GdiFlush();
    QueryPerformanceCounter(&t2);
    toCall.push_back(Ms(t0, t1, f));
    toPaint.push_back(Ms(t0, t2, f));
  }
  std::printf("clicks %d\n", clicks);
  std::printf("click -> core call     p50 %.3f ms  p99 %.3f ms\n", Percentile(toCall, 0.5), Percentile(toCall, 0.99));
  std::printf("click -> key repainted p50 %.3f ms  p99 %.3f ms\n", Percentile(toPaint, 0.5), Percentile(toPaint, 0.99));
  host.StopPanel();
  DestroyWindow(parent);
  conQuitControllerThreads();
  conUninitializeController();
  conSysUninitializeSysController();
  return 0;
}
