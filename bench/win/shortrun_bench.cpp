// A run of very short blocks on every lathe panel, under Wine:
//   build/x86_64/bench/shortrun_bench.exe [blocks] [holds]      (run with tools/wine-run)
// For each panel (V50E, V70B, V70C, V70TI of VantorV70B.dll, C5T of Caldex.dll, V70 of
// VantorV70.dll) the shipped plug-in runs in the test host on the controller core, powered on
// with its key. The core runs a program of `blocks` (5000) blocks of 0.008 mm each, as CAM output
// with fine arcs looks, in AUTO, while this thread pumps as the host does, one message at a time,
// with a 16 ms timer standing for the 3-D view's frame loop. Every 250 ms of the run the host's
// feed-hold request (WM_SYS_FEED_HOLD, posted to the panel window, behind whatever the core has
// posted) is timed to the core's hold; the run then goes on (cycle start), `holds` (40) times
// or until the run ends. At the run's end the time until the panel has taken the last notice the
// core posted (its queue holds no posted message) is the age of the screen at the end.
// Prints, per panel, p50 and p99 of request -> hold, that age, and the frame timer's ticks per
// second during the run. Goal: p99 under 50 ms, the screen current within a frame (16 ms) of the
// end, the timer near 60 a second.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "controllor_records.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

double Ms(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
  return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[i];
}

std::wstring Program(int blocks) {
  std::wstring t = L"O0001\r\nG99 M03 S600 T0101\r\nG00 X52. Z2.\r\n";
  wchar_t line[64];
  for (int i = 1; i <= blocks; ++i) {
    swprintf(line, 64, L"G01 X%.2f Z%.3f F0.2\r\n", i % 2 ? 49.0 : 48.98, -0.008 * i);
    t += line;
  }
  return t + L"G00 X100. Z100.\r\nM30\r\n";
}

int g_ticks = 0;
LRESULT CALLBACK CountTicks(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER && w == 77) ++g_ticks;
  return DefWindowProcW(h, m, w, l);
}

struct Panel {
  const wchar_t* dll;
  uint8_t model;
  const char* name;
};

}  // namespace

int main(int argc, char** argv) {
  const int blocks = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int holds = argc > 2 ? std::atoi(argv[2]) : 40;
  const std::wstring text = Program(blocks);
  const Panel panels[] = {{L"VantorV70B.dll", 0, "V50E"}, {L"VantorV70B.dll", 1, "V70B"}, {L"VantorV70B.dll", 2, "V70C"},
                          {L"VantorV70B.dll", 3, "V70TI"}, {L"Caldex.dll", 0, "C5T"},     {L"VantorV70.dll", 0, "V70"}};
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  std::printf("%d blocks of 0.008 mm, feed hold requested every 250 ms (at most %d times)\n", blocks, holds);
  for (const Panel& p : panels) {
    const std::string name = p.name;
    std::wstring dir = testsupport::ScratchDir(L"shortrun_bench_" + std::wstring(name.begin(), name.end()));
    for (const wchar_t* sub : {L"\\language", L"\\font", L"\\programs", L"\\ncdata"})
      CreateDirectoryW((dir + sub).c_str(), nullptr);
    for (const wchar_t* n : {L"strings_zh.ini", L"strings_en.ini"})
      CopyFileW((testsupport::SourceDir() + L"\\data\\prog\\language\\" + n).c_str(), (dir + L"\\language\\" + n).c_str(),
                FALSE);
    CopyFileW((testsupport::StageDir() + L"\\font\\lcd.ttf").c_str(), (dir + L"\\font\\lcd.ttf").c_str(), FALSE);
    // The work zero inside the travel, as a trainee's offsets put it.
    testsupport::WriteAll(dir + L"\\ncdata\\workcoord.ini", "[WORK]\r\nG54=-200,0,-300\r\n");
    conTestSetProgPath(dir.c_str());
    conTestSetMachineKind(0);
    conSysInitializeSysController();
    uint32_t word = 0;
    if (!conInitializeController(&word)) return std::printf("controller did not start\n"), 1;
    conTestSetAcceleration(2000);
    {
      testsupport::PluginHost host(testsupport::StageDir() + L"\\sysdlls\\" + p.dll);
      if (!host.Loaded()) return std::printf("%ls did not load\n", p.dll), 1;
      HWND parent = testsupport::PluginHost::CreateHostWindow(1000, 800);
      host.StartPanel(parent, p.model, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
      HWND panel = testsupport::PluginHost::PanelWindow(parent);
      testsupport::PluginHost::CommandKey(panel, 3050);  // power on
      if (conIsEStop()) conEmergencyStop();
      host.PumpAsHost();
      conSysModeSelect(SYSMODE_AUTO);
      int kind = 0;
      conSysAnalysis(&kind, L"O0001", text.c_str());
      host.PumpAsHost();
      const HWND frame = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountTicks));
      SetTimer(frame, 77, 16, nullptr);
      g_ticks = 0;
      std::vector<double> toHold;
      LARGE_INTEGER start, t0, t1, now;
      conOnCycStart();
      QueryPerformanceCounter(&start);
      LARGE_INTEGER lastHold = start;
      auto pumpOne = [&host] {
        if (host.PumpAsHost(1) == 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
      };
      while (conIsAutoRun()) {
        pumpOne();
        QueryPerformanceCounter(&now);
        if (static_cast<int>(toHold.size()) >= holds || Ms(lastHold, now, f) < 250) continue;
        QueryPerformanceCounter(&t0);
        PostMessageW(panel, WM_SYS_FEED_HOLD, 0, 0);
        while (!conIsFeedHold() && conIsAutoRun() && Ms(t0, now, f) < 60000) {
          pumpOne();
          QueryPerformanceCounter(&now);
        }
        QueryPerformanceCounter(&t1);
        if (conIsFeedHold()) toHold.push_back(Ms(t0, t1, f));
        conOnCycStart();
        QueryPerformanceCounter(&lastHold);
      }
      LARGE_INTEGER end;
      QueryPerformanceCounter(&end);
      const double runMs = Ms(start, end, f);
      const int ticks = g_ticks;
      // What the core posted before the end, the panel takes now.
      while (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) pumpOne();
      QueryPerformanceCounter(&t1);
      std::printf("%-6s run %.1f s  request -> hold p50 %.3f ms  p99 %.3f ms  (%zu holds)  screen at the end %.1f ms old"
                  "  frame timer %.0f/s\n",
                  p.name, runMs / 1000.0, Percentile(toHold, 0.5), Percentile(toHold, 0.99), toHold.size(),
                  Ms(end, t1, f), ticks * 1000.0 / runMs);
      KillTimer(frame, 77);
      DestroyWindow(frame);
      host.StopPanel();
      DestroyWindow(parent);
      host.PumpAsHost();
    }
    conQuitControllerThreads();
    conUninitializeController();
    conSysUninitializeSysController();
  }
  return 0;
}
