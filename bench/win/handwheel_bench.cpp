// Handwheel latency: from a handwheel packet written on the hardware panel's end of a serial
// port pair to the position notice at the panel window, through the real link and core.
// Run it between the two ends of a port pair, COM7 (the link) and COM8 (the panel), e.g.
//   tools/winebed.sh start build/x86_64
//   tools/with-pty-pair.sh build/x86_64 com7 com8 -- tools/wine-run build/x86_64
//     build/x86_64/Lathe build/x86_64/bench/handwheel_bench.exe [count]      (one line)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <controllor.h>
#include <controllor_records.h>
#include <controllor_test.h>

#include "device/DeviceLink.h"
#include "testsupport.h"

namespace {

// Drives the link and the core in one process and plays both outer ends itself: it sends packets
// as the hardware and receives notices as the panel window. Owner is a stub that reports a loaded
// scene and ignores keys and link changes. A packet goes from the serial end into CDeviceLink,
// through the DeviceMotion functions into the core, and comes back as a window message that main's
// loop picks up. The core must be set up and given the panel window before the link opens.
struct Owner : IDeviceLinkOwner {
  bool IsSceneLoaded() const override { return true; }
  void PassKeyToPlugin(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) override {}
  void DeviceLinkChanged(PendantNotice) override {}
};

// The lambda holds its own copy of the map, so the reader stays valid after the argument is gone.
// Keys are joined as section/key, and a missing one reads as an empty string.
device::Reader Ini(std::map<std::wstring, std::wstring> values) {
  return [values](const wchar_t* s, const wchar_t* k) {
    auto it = values.find(std::wstring(s) + L"/" + k);
    return it == values.end() ? std::wstring() : it->second;
  };
}

// The counter frequency is fixed while the system runs, so it is queried once and kept.
double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
  static LARGE_INTEGER f = [] {
    LARGE_INTEGER x;
    QueryPerformanceFrequency(&x);
    return x;
  }();
  return double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::wstring dir = testsupport::ScratchDir(L"handwheel_bench");
  conTestSetProgPath(dir.c_str());
  conSysInitializeSysController();
  uint32_t word = 0x4C415448;
  conInitializeController(&word);
  HWND panel = CreateWindowW(L"STATIC", L"panel", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  conSetSystemHwnd(panel);
  if (conEmergencyStop()) conEmergencyStop();  // leave emergency stop released
  conOnPowerOnControllor(1);
  conSysModeSelect(7);  // MPG
  conOnSelAxis(0.7853982f);
  conOnSelIncRate(0.7853982f);
  // Gives messages caused by the set-up time to be handled before the first packet is timed.
  testsupport::PumpFor(100);

  Owner owner;
  DeviceMotion motion;
  motion.jog = conOnJogAxisByHnd;
  motion.selectAxis = conOnSelAxis;
  motion.selectIncrement = conOnSelIncRate;
  CDeviceLink link(&owner,
                   Ini({{L"PARAM/ENABLECOM", L"1"}, {L"PARAM/COMPORT", L"7"}, {L"PARAM/BAUD", L"9600"},
                        {L"PARAM/DATABITS", L"8"}}),
                   motion);
  link.LoadDeviceTable(Ini({{L"DEVICETABLE/COUNT", L"1"}, {L"DEVICETABLE/Name0", L"A0.00,4C.00,x"}}));
  if (!link.IsListening()) {
    std::fprintf(stderr, "handwheel_bench: COM7 did not open (run it under tools/with-pty-pair.sh)\n");
    return 1;
  }
  testsupport::SerialEnd hw(L"\\\\.\\COM8");
  if (!hw.IsOpen()) {
    std::fprintf(stderr, "handwheel_bench: COM8 did not open\n");
    return 1;
  }

  std::vector<double> lat;
  int lost = 0;
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> packet = {0x87, 0x01, uint8_t(i % 2 ? 0xFF : 0x00), 0x00};
    // Clears notices still queued from the previous packet, which would otherwise count as an
    // answer to this one and give too short a time.
    testsupport::PumpMessages();
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    hw.Send(packet);
    bool seen = false;
    DWORD end = GetTickCount() + 1000;
    // The signed difference survives the wrap of the tick counter: a start at 0xFFFFFF00 gives an
    // end of 0x2E8, and the subtraction still yields 1000.
    while (!seen && int(end - GetTickCount()) > 0) {
      MSG m;
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // Sleeps until a message arrives or 5 ms pass, so the loop neither spins nor overshoots
        // the deadline by much.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        continue;
      }
      if (m.hwnd == panel && m.message >= WM_USER + 300 && m.message <= WM_USER + 329) {
        if (m.message == WM_SYS_ABS_POS || m.message == WM_SYS_MACH_POS) {
          if (!seen) QueryPerformanceCounter(&t1);
          seen = true;
        }
        // These notices carry allocated memory in lParam that the receiver must release, including
        // the kinds that are not timed.
        if (m.message == WM_SYS_ABS_POS || m.message == WM_SYS_REL_POS || m.message == WM_SYS_MACH_POS ||
            m.message == WM_SYS_DIST_TO_GO || m.message == WM_SYS_SPARE_TEXT)
          conFree(reinterpret_cast<void*>(m.lParam));
        continue;
      }
      DispatchMessageW(&m);
    }
    // t1 is set only when a notice was seen, so a lost packet is counted and never enters the
    // latencies.
    if (seen) lat.push_back(Ms(t0, t1));
    else ++lost;
    Sleep(5);
  }
  std::sort(lat.begin(), lat.end());
  // Needs the sorted list. With 200 samples p = 0.50 picks index 100; the clamp keeps p near 1
  // inside the list, and an empty list gives 0.
  auto pct = [&](double p) { return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, size_t(p * lat.size()))]; };
  std::printf("handwheel packet to position notice, %d packets at 9600 baud: p50 %.2f ms, p99 %.2f ms, max %.2f ms, "
              "no notice %d\n",
              count, pct(0.50), pct(0.99), lat.empty() ? 0.0 : lat.back(), lost);
  // The link goes first because it calls into the core. The core then lets go of the panel window
  // before that window is destroyed, and its threads end before the controller is taken down.
  link.Close();
  conSetSystemHwnd(nullptr);
  DestroyWindow(panel);
  conQuitControllerThreads();
  conUninitializeController();
  conSysUninitializeSysController();
  return 0;
}
