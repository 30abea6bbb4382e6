// One key typed at the end of a long program on the program page, from the key to the store,
// under Wine:
//   build/x86_64/bench/prgkey_bench.exe [lines] [keys]      (run with tools/wine-run)
// Loads the shipped VantorV70B.dll in the test host with a program of `lines` lines (10000) in
// the store, powers on, selects EDIT, opens the program from the directory and pages to its
// end, then types "G", "0", "1", EOB over and over as posted clicks on the keys, pumping as the
// host does, one message at a time. Each key is timed from the post to two moments: the core
// has stored the change (its store call appears in the core's call log), and the panel has
// handled every message the key brought, the repaints of the screen and the keys among them.
// After each key, outside the timing, the program as the store reads it back (its file with the
// journal of its edits) must have changed; a key that left it as it was is counted. Prints p50
// and p99, and for comparison the core storing one line and the program's whole text.
// Goal: key -> stored p99 under 8 ms, every key stored.
//
// Under Wine every window call that asks the server (focus, capture, paint regions) is a round
// trip to the wineserver process, a few dozen of them for every key. Where that process sleeps
// on another core of a virtual machine, each trip waits for that core to wake, which can cost
// more than the panel's own work; the first line printed is that trip, back to back and after
// some work. To see the panel's own cost, give the benchmark its own server on the same core:
//   taskset -c 2 tools/with-scratch-prefix.sh build/x86_64 bench --
//     tools/wine-run build/x86_64 $PWD/build/x86_64/Lathe build/x86_64/bench/prgkey_bench.exe
// (one command line).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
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

LONGLONG FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return -1;
  return (static_cast<LONGLONG>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int keys = argc > 2 ? std::atoi(argv[2]) : 1000;
  std::wstring dir = testsupport::ScratchDir(L"prgkey_bench");
  for (const wchar_t* sub : {L"\\language", L"\\font", L"\\programs"}) CreateDirectoryW((dir + sub).c_str(), nullptr);
  for (const wchar_t* f : {L"strings_zh.ini", L"strings_en.ini"})
    CopyFileW((testsupport::SourceDir() + L"\\data\\prog\\language\\" + f).c_str(),
              (dir + L"\\language\\" + f).c_str(), FALSE);
  CopyFileW((testsupport::StageDir() + L"\\font\\lcd.ttf").c_str(), (dir + L"\\font\\lcd.ttf").c_str(), FALSE);
  std::string text = "O0001\r\n";
  for (int i = 1; i <= lines; ++i)
    text += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 50) + ".5 Z-" + std::to_string(i % 70) + " F0.2\r\n";
  text += "%";
  const std::wstring file = dir + L"\\programs\\O0001.cnc";
  {
    FILE* f = _wfopen(file.c_str(), L"wb");
    if (!f) return std::printf("cannot write the program\n"), 1;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  conTestSetProgPath(dir.c_str());
  conSysInitializeSysController();
  uint32_t word = 0;
  if (!conInitializeController(&word)) return std::printf("controller did not start\n"), 1;

  testsupport::PluginHost host(testsupport::StageDir() + L"\\sysdlls\\VantorV70B.dll");
  if (!host.Loaded()) return std::printf("VantorV70B.dll did not load\n"), 1;
  HWND parent = testsupport::PluginHost::CreateHostWindow(1000, 800);
  host.StartPanel(parent, 1, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
  HWND panel = testsupport::PluginHost::PanelWindow(parent);
  if (conIsEStop()) conEmergencyStop();
  auto post = [&](HWND key) {
    PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  };
  auto click = [&](int id) {
    post(GetDlgItem(panel, id));
    host.PumpAsHost();
  };
  click(3050);  // power on
  click(3031);  // EDIT: the directory
  click(2008);  // "O"
  click(2034);  // "1"
  click(3002);  // opens O0001
  for (int i = 0; i < lines / 5; ++i) click(3001);  // page down to the end
  for (int i = 0; i < 40; ++i) click(3002);
  testsupport::PumpFor(200);

  LARGE_INTEGER f, t0, tStored, t1;
  QueryPerformanceFrequency(&f);
  {
    // A window property is kept by the server: one round trip, nothing else. Back to back the
    // server is awake; with the panel's work between (here half a millisecond of spinning) it
    // has gone to sleep when asked.
    std::vector<double> awake, asleep;
    for (int i = 0; i < 400; ++i) {
      QueryPerformanceCounter(&t0);
      GetPropW(panel, L"prgkey_bench");
      QueryPerformanceCounter(&t1);
      awake.push_back(Ms(t0, t1, f));
    }
    for (int i = 0; i < 400; ++i) {
      do QueryPerformanceCounter(&t0);
      while (Ms(t1, t0, f) < 0.5);
      GetPropW(panel, L"prgkey_bench");
      QueryPerformanceCounter(&t1);
      asleep.push_back(Ms(t0, t1, f));
    }
    std::printf("one server round trip          p50 %.3f ms  p99 %.3f ms  (after 0.5 ms of work: p50 %.3f ms  p99 %.3f ms)\n",
                Percentile(awake, 0.5), Percentile(awake, 0.99), Percentile(asleep, 0.5), Percentile(asleep, 0.99));
  }
  const int sequence[] = {2010, 2038, 2034, 2027};  // G 0 1 EOB
  HWND keyWindows[4];
  for (int k = 0; k < 4; ++k) keyWindows[k] = GetDlgItem(panel, sequence[k]);
  // The log is cleared before each key, so only this key's calls are looked at.
  int logSeen = 0;
  auto storeLogged = [&] {
    wchar_t name[64];
    for (const int n = conTestLogCount(); logSeen < n; ++logSeen)
      if (conTestLogEntry(logSeen, name, 64, nullptr, 0, nullptr) &&
          (!wcscmp(name, L"conSysWriteLinesForChar") || !wcscmp(name, L"conSysWriteFileForChar")))
        return true;
    return false;
  };
  std::vector<double> toStore, toDrawn;
  const int number = 1;
  int size = conSysGetCncCharLength(&number);
  int stale[4] = {0, 0, 0, 0};
  for (int i = 0; i < keys; ++i) {
    conTestClearLog();
    logSeen = 0;
    bool stored = false;
    QueryPerformanceCounter(&t0);
    post(keyWindows[i % 4]);
    while (host.PumpAsHost(1) == 1)
      if (!stored && storeLogged()) {
        QueryPerformanceCounter(&tStored);
        stored = true;
      }
    QueryPerformanceCounter(&t1);
    if (!stored) tStored = t1;
    const int now = conSysGetCncCharLength(&number);
    if (now == size || !stored) ++stale[i % 4];  // the key did not reach the store
    size = now;
    toStore.push_back(Ms(t0, tStored, f));
    toDrawn.push_back(Ms(t0, t1, f));
  }
  std::printf("program of %d lines, %d keys at its end (%d did not change the stored program: G %d, 0 %d, 1 %d, EOB %d)\n",
              lines, keys, stale[0] + stale[1] + stale[2] + stale[3], stale[0], stale[1], stale[2], stale[3]);
  std::printf("key -> stored               p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", Percentile(toStore, 0.5),
              Percentile(toStore, 0.99), *std::max_element(toStore.begin(), toStore.end()));
  std::printf("key -> handled and drawn    p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", Percentile(toDrawn, 0.5),
              Percentile(toDrawn, 0.99), *std::max_element(toDrawn.begin(), toDrawn.end()));
  const char* names[4] = {"G", "0", "1", "EOB"};
  for (int k = 0; k < 4; ++k) {
    std::vector<double> one, drawn;
    for (size_t i = static_cast<size_t>(k); i < toStore.size(); i += 4) {
      one.push_back(toStore[i]);
      drawn.push_back(toDrawn[i]);
    }
    if (!one.empty())
      std::printf("  key %-3s stored            p50 %.3f ms  p99 %.3f ms   drawn p50 %.3f ms  p99 %.3f ms\n", names[k],
                  Percentile(one, 0.5), Percentile(one, 0.99), Percentile(drawn, 0.5), Percentile(drawn, 0.99));
  }
  std::printf("program file %ld bytes, its journal %ld bytes\n", static_cast<long>(FileSize(file)),
              static_cast<long>(FileSize(file + L".jnl")));

  // The core's part of a key: one changed line stored (the program's journal).
  {
    const int zero = 0;
    const ConProgramText* code = conSysGetCode(&zero);
    const int count = code ? static_cast<int>(code->size()) : 0;
    std::vector<double> one;
    for (int i = 0; i < 200 && count > 0; ++i) {
      const std::wstring line = L"G01 X" + std::to_wstring(i);
      QueryPerformanceCounter(&t0);
      conSysWriteLinesForChar(L"O0001", count - 1, 1, 1, line.c_str(), count, 0);
      QueryPerformanceCounter(&t1);
      one.push_back(Ms(t0, t1, f));
    }
    if (!one.empty())
      std::printf("one line stored by the core    p50 %.3f ms  p99 %.3f ms\n", Percentile(one, 0.5), Percentile(one, 0.99));
  }

  // For comparison: the whole text handed to the core on every key.
  std::wstring whole;
  for (char c : text) whole += static_cast<wchar_t>(c);
  std::vector<double> wholeText;
  for (int i = 0; i < 100; ++i) {
    whole.insert(whole.size() - 1, 1, L'G');
    QueryPerformanceCounter(&t0);
    conSysWriteFileForChar(L"O0001", whole.c_str(), 0);
    QueryPerformanceCounter(&t1);
    wholeText.push_back(Ms(t0, t1, f));
  }
  std::printf("whole text stored by the core p50 %.3f ms  p99 %.3f ms\n", Percentile(wholeText, 0.5),
              Percentile(wholeText, 0.99));
  host.StopPanel();
  DestroyWindow(parent);
  conQuitControllerThreads();
  conUninitializeController();
  conSysUninitializeSysController();
  return 0;
}
