// The hardware panel on a serial port, end to end: Lathe_test.exe with com.ini enabling the link
// on COM11 and the real VantorV70B.dll; this test plays the hardware panel on COM12 (the other end
// of a pseudo-terminal pair). Keys reach the panel, lamps come back as packets, the handwheel
// moves the axis, and serial garbage changes nothing. The port pair pulled out under a held jog
// stops the jog and is told; a new pair is served without a restart and gets every lamp again
// before any key is pressed, as does a pendant program that restarts. The core's call log, written
// when the program ends, says what reached the controller.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "device/DeviceProtocol.h"
#include "testsupport.h"

namespace {

std::wstring ProgDir() { return testsupport::BinaryDir() + L"\\tests\\serial\\prog"; }

void WriteText(const std::wstring& path, const char* text) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  WriteFile(h, text, static_cast<DWORD>(strlen(text)), &n, nullptr);
  CloseHandle(h);
}

using testsupport::ReadAll;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The hardware panel's end of the port pair.
struct Panel {
  testsupport::SerialEnd port{L"\\\\.\\COM12"};
  std::vector<uint8_t> received;
  void Send(const std::vector<uint8_t>& bytes) { port.Send(bytes); }
  // A key of the Vantor key tables: device bytes A0 <code>.
  void Key(uint8_t code) {
    Send({0xA0, code, 0x00, 0x01});
    Send({0xA0, code, 0x00, 0x00});
  }
  void Listen(DWORD ms) {
    std::vector<uint8_t> got = port.Receive(ms);
    received.insert(received.end(), got.begin(), got.end());
  }
  // Listens until the packet came (true) or the time is up.
  bool ListenFor(const device::Packet& p, DWORD ms = 30000) {
    for (const DWORD t0 = GetTickCount(); !Got(p);) {
      if (GetTickCount() - t0 > ms) return false;
      Listen(100);
    }
    return true;
  }
  // Sends the key's press until its echo (Power On is an echo key) shows the link is served.
  bool WaitServed(uint8_t echoKey) {
    for (int i = 0; i < 120; ++i) {
      Send({0xA0, echoKey, 0x00, 0x01});
      Listen(500);
      if (Got({0x40, echoKey, 0x00, 0x01})) {
        Send({0xA0, echoKey, 0x00, 0x00});
        return true;
      }
    }
    return false;
  }
  // For a failure: what came back so far.
  std::string Seen() const {
    std::string s = std::to_string(received.size()) + " bytes came back";
    char hex[4];
    for (size_t i = 0; i < received.size() && i < 24; ++i) {
      std::snprintf(hex, sizeof hex, " %02x", received[i]);
      s += (i == 0 ? ":" : "") + std::string(hex);
    }
    return s;
  }
  // At any offset: bytes left in the port by the previous test would shift the packets.
  bool Got(const device::Packet& p) const {
    for (size_t i = 0; i + 4 <= received.size(); ++i)
      if (received[i] == p[0] && received[i + 1] == p[1] && received[i + 2] == p[2] && received[i + 3] == p[3]) return true;
    return false;
  }
};

// The status bar's latest notice (the bar keeps it as its window text too).
std::wstring StatusNotice(HWND frame) {
  wchar_t text[256] = {};
  GetWindowTextW(GetDlgItem(frame, 0xE801), text, 256);
  return text;
}

bool WaitNotice(HWND frame, const std::wstring& part, DWORD ms = 30000) {
  for (const DWORD t0 = GetTickCount(); StatusNotice(frame).find(part) == std::wstring::npos; Sleep(50))
    if (GetTickCount() - t0 > ms) return false;
  return true;
}

HWND FindFrame(DWORD pid) {
  return testsupport::FindTopWindow(pid, [](HWND h) { return testsupport::ClassOf(h) == L"QzCutvora_ClassName"; });
}

// For a failure: whether the program still runs and shows its frame.
std::string ProgramState(const PROCESS_INFORMATION& pi) {
  DWORD code = 0;
  if (GetExitCodeProcess(pi.hProcess, &code) && code != STILL_ACTIVE)
    return "the program ended with code " + std::to_string(code);
  HWND frame = FindFrame(pi.dwProcessId);
  if (frame == nullptr) return "the program runs without its frame";
  return std::string("the program runs, its frame ") + (IsWindowVisible(frame) ? "shown" : "hidden");
}

}  // namespace

TEST(SerialEndToEnd, KeysLampsHandwheelAndGarbageThroughTheRealProgram) {
  const std::wstring dir = ProgDir();
  WriteText(dir + L"\\com\\com.ini",
            "[PARAM]\r\nENABLECOM=1\r\nCOMPORT=11\r\nDATABITS=8\r\nBAUD=9600\r\nPARITY=0\r\n\r\n"
            "[KEY]\r\ncount=1\r\nkey1=63\r\n");
  WriteText(dir + L"\\config.ini",
            "[SYSTEM]\r\nsystem=VantorV70B.dll\r\npanel=0\r\nSubSysID=1\r\n\r\n[MACHINE]\r\nindex=0\r\n");
  const std::wstring coreLog = testsupport::ScratchDir(L"serial_e2e") + L"\\core.log";
  DeleteFileW(coreLog.c_str());

  Panel panel;
  ASSERT_TRUE(panel.port.IsOpen()) << "COM12 should be the far end of the test's port pair";

  SetEnvironmentVariableW(L"LATHE_TEST_CORE_LOG", coreLog.c_str());
  std::wstring exe = dir + L"\\Lathe_test.exe", cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
  SetEnvironmentVariableW(L"LATHE_TEST_CORE_LOG", nullptr);

  // Power On (code 99) is an echo key: once the scene is loaded and the panel's key table is in
  // force, its press comes back as {40 63 00 01}.
  ASSERT_TRUE(panel.WaitServed(99)) << "the program never served the hardware panel; " << ProgramState(pi) << "; "
                                    << panel.Seen();

  panel.received.clear();
  panel.Key(63);  // emergency stop released
  panel.Key(68);  // MPG mode: its lamp (code 68) comes back as {4C 44 00 01}
  EXPECT_TRUE(panel.ListenFor({0x4C, 68, 0x00, 0x01})) << "MPG lamp packet";

  panel.Send({0x86, 0x07, 0x00, 0x00});  // axis selector X
  panel.Send({0x86, 0x08, 0x00, 0x02});  // increment x10
  for (int i = 0; i < 5; ++i) panel.Send({0x87, 0x01, 0x00, 0x00});
  panel.Listen(500);

  // 10,000 random bytes, then a pause: the link must still decode a key exactly.
  std::mt19937 rng(2026);
  std::vector<uint8_t> junk(10000);
  for (auto& b : junk) b = static_cast<uint8_t>(rng() % 0x80);  // no 0x86/0x87 handwheel bytes
  panel.Send(junk);
  panel.Listen(600);
  HWND frame = FindFrame(pi.dwProcessId);
  ASSERT_NE(frame, nullptr);

  // Lamps the screen shows reach the pendant: EDIT has a lamp of its own (the six mode lamps
  // all go dark), and the four step lamps follow the step keys one by one.
  panel.received.clear();
  panel.Key(65);  // EDIT
  EXPECT_TRUE(panel.ListenFor({0x4C, 0x41, 0x00, 0x01})) << "EDIT lamp; " << panel.Seen();
  EXPECT_TRUE(panel.Got({0x4C, 0x44, 0x00, 0x00})) << "MPG lamp off in EDIT";
  for (uint8_t step = 0; step < 4; ++step) {
    panel.received.clear();
    panel.Key(uint8_t(95 + step));  // X1, X10, X100, X1000
    for (uint8_t lamp = 0; lamp < 4; ++lamp) {
      const device::Packet p{0x4C, uint8_t(0x5F + lamp), 0x00, uint8_t(lamp == step ? 1 : 0)};
      EXPECT_TRUE(panel.ListenFor(p, 10000)) << "step key " << int(step) << ", lamp " << int(lamp);
    }
  }

  // A dwell typed in MDI and run: the cycle-start lamp lights while it runs, the feed-hold lamp
  // when it is held, as the screen's two keys show.
  panel.received.clear();
  panel.Key(66);  // MDI
  EXPECT_TRUE(panel.ListenFor({0x4C, 0x42, 0x00, 0x01})) << "MDI lamp";
  EXPECT_TRUE(panel.ListenFor({0x4C, 0x41, 0x00, 0x00})) << "EDIT lamp off in MDI";
  for (uint8_t key : {2, 23, 27, 3, 28}) panel.Key(key);  // G04X5: a dwell of five seconds
  panel.received.clear();
  panel.Key(101);  // CYCLE START
  EXPECT_TRUE(panel.ListenFor({0x4C, 0x65, 0x00, 0x01})) << "cycle-start lamp; " << panel.Seen();
  EXPECT_TRUE(panel.ListenFor({0x4C, 0x66, 0x00, 0x00})) << "feed-hold lamp off while running";
  panel.received.clear();
  panel.Key(102);  // FEED HOLD
  EXPECT_TRUE(panel.ListenFor({0x4C, 0x65, 0x00, 0x00})) << "cycle-start lamp off when held";
  EXPECT_TRUE(panel.ListenFor({0x4C, 0x66, 0x00, 0x01})) << "feed-hold lamp when held";
  panel.Key(75);  // RESET

  // A jog held on the pendant when the port pair is pulled out stops at once, and the trainee
  // is told; the link comes back by itself on a new pair and sends every lamp again.
  panel.Key(70);  // JOG
  EXPECT_TRUE(panel.ListenFor({0x4C, 0x46, 0x00, 0x01})) << "JOG lamp";
  panel.Send({0xA0, 84, 0x00, 0x01});  // X+ down, never released
  panel.Listen(500);
  ASSERT_TRUE(testsupport::PortPair(L"drop")) << "the port pair could not be removed (run under tools/with-pty-pair.sh)";
  EXPECT_TRUE(WaitNotice(frame, L"硬件面板已断开")) << "the trainee was not told; status: " << StatusNotice(frame).size();
  panel.received.clear();
  ASSERT_TRUE(testsupport::PortPair(L"make"));
  {
    Panel again;  // the pendant plugged in again: no key pressed yet
    ASSERT_TRUE(again.port.IsOpen());
    // Every lamp the screen shows arrives as soon as the port is open again.
    EXPECT_TRUE(again.ListenFor({0x4C, 0x46, 0x00, 0x01})) << "JOG lamp without a key; " << again.Seen();
    for (uint8_t lamp : {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x65})
      EXPECT_TRUE(again.ListenFor({0x4C, lamp, 0x00, 0x00}, 5000)) << "lamp " << int(lamp) << " off sent again";
    EXPECT_TRUE(again.ListenFor({0x4C, 0x66, 0x00, 0x01}, 5000)) << "feed-hold lamp sent again";
    EXPECT_TRUE(WaitNotice(frame, L"硬件面板端口已重新打开，等待面板应答"))
        << "the trainee was not told the port is open again; status: " << StatusNotice(frame).size();
    // The pendant's first key: it answers.
    again.Key(35);  // POS: changes no lamp
    EXPECT_TRUE(WaitNotice(frame, L"硬件面板已连接")) << "the trainee was not told the pendant answers";
  }
  {
    // The pendant program alone restarts on the kept port: after its silence, its first packet
    // gets every lamp first.
    Panel restarted;
    ASSERT_TRUE(restarted.port.IsOpen());
    Sleep(3500);
    restarted.Key(35);
    EXPECT_TRUE(restarted.ListenFor({0x4C, 0x46, 0x00, 0x01}, 10000)) << "lamps after a pendant restart";
    restarted.Key(100);  // Power Off: keys work after all this
    restarted.Listen(600);
  }

  PostMessageW(frame, WM_CLOSE, 0, 0);
  testsupport::EndProcess(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  const std::string log = ReadAll(coreLog);
  ASSERT_FALSE(log.empty()) << "no core log";
  EXPECT_GE(Count(log, "conOnPowerOnControllor(1"), 1u);
  EXPECT_EQ(Count(log, "conSysModeSelect(7"), 1u) << "one MPG key press selects MPG once";
  EXPECT_EQ(Count(log, "conOnJogAxisByHnd("), 5u) << "every detent, no invented ones from the garbage";
  EXPECT_GE(Count(log, "conOnSelAxis("), 1u);
  EXPECT_GE(Count(log, "conOnSelIncRate("), 1u);
  EXPECT_GE(Count(log, "conOnPowerOnControllor(0"), 1u) << "keys work after the garbage and a new port pair";
  // The held X+ ended with the link: a stop after the last travel, before the pendant came back.
  const size_t travel = log.rfind("conOnTravelAxis(");
  ASSERT_NE(travel, std::string::npos) << "X+ never travelled";
  const size_t stop = log.find("conStopTravelAxis(", travel);
  EXPECT_NE(stop, std::string::npos) << "the held jog never stopped";
  EXPECT_EQ(Count(log.substr(0, stop == std::string::npos ? log.size() : stop), "conOnPowerOnControllor(0"), 0u)
      << "the jog stopped only with the power";
}

namespace {

struct HostedWindow {
  DWORD pid;
  long left;
  // A visible top-level window of the process that sits on the second monitor.
  HWND Find() const {
    return testsupport::FindTopWindow(pid, [this](HWND h) {
      RECT r{};
      return ::IsWindowVisible(h) && ::GetWindowRect(h, &r) && r.left == left;
    });
  }
};

}  // namespace

// With the hardware panel on and two monitors (a list given to the program) the panel starts in
// the dialog on the second monitor; command 167 brings it back into the docked pane. The plug-in
// is restarted there and must go on reporting lamps to the hardware panel.
TEST(SerialEndToEnd, DockingThePanelBackKeepsTheHardwareLamps) {
  const std::wstring dir = ProgDir();
  WriteText(dir + L"\\com\\com.ini",
            "[PARAM]\r\nENABLECOM=1\r\nCOMPORT=11\r\nDATABITS=8\r\nBAUD=9600\r\nPARITY=0\r\n\r\n"
            "[KEY]\r\ncount=1\r\nkey1=63\r\n");
  WriteText(dir + L"\\config.ini",
            "[SYSTEM]\r\nsystem=VantorV70B.dll\r\npanel=0\r\nSubSysID=1\r\n\r\n[MACHINE]\r\nindex=0\r\n");
  Panel panel;
  ASSERT_TRUE(panel.port.IsOpen()) << "COM12 should be the far end of the test's port pair";

  SetEnvironmentVariableW(L"LATHE_TEST_MONITORS", L"0,0,1024,768;1024,0,1824,600");
  std::wstring exe = dir + L"\\Lathe_test.exe", cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
  SetEnvironmentVariableW(L"LATHE_TEST_MONITORS", nullptr);
  struct Ender {
    PROCESS_INFORMATION& pi;
    ~Ender() {
      HWND frame = FindFrame(pi.dwProcessId);
      if (frame != nullptr) PostMessageW(frame, WM_CLOSE, 0, 0);
      testsupport::EndProcess(pi.hProcess, 30000);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  } ender{pi};

  ASSERT_TRUE(panel.WaitServed(99)) << "the program never served the hardware panel; " << ProgramState(pi) << "; "
                                    << panel.Seen();
  const HostedWindow hosted{pi.dwProcessId, 1024};
  EXPECT_NE(hosted.Find(), nullptr) << "the panel did not start on the second monitor";
  panel.received.clear();
  panel.Key(63);  // emergency stop released
  panel.Key(68);  // MPG
  EXPECT_TRUE(panel.ListenFor({0x4C, 68, 0x00, 0x01})) << "MPG lamp while on the second monitor";

  HWND frame = FindFrame(pi.dwProcessId);
  ASSERT_NE(frame, nullptr);
  // Sent, not posted: it returns once the frame has handled the command.
  DWORD_PTR r = 0;
  SendMessageTimeoutW(frame, WM_COMMAND, 167, 0, SMTO_NORMAL, 20000, &r);
  EXPECT_EQ(hosted.Find(), nullptr) << "the second-monitor dialog stayed";

  // The panel started anew on a powered machine, which powered off for it: power on again (power
  // on selects JOG, whose lamp comes on; the JOG key then keeps it).
  panel.received.clear();
  panel.Key(99);  // POWER ON
  panel.Key(70);  // JOG
  EXPECT_TRUE(panel.ListenFor({0x4C, 70, 0x00, 0x01})) << "no lamp packet after the panel was docked back";
}

// In English the status bar tells a replug the same way: lost, the port open again with every
// lamp sent before any key, and the pendant connected once it answers.
TEST(SerialEndToEnd, AReplugIsToldInEnglishToo) {
  const std::wstring dir = ProgDir();
  WriteText(dir + L"\\com\\com.ini",
            "[PARAM]\r\nENABLECOM=1\r\nCOMPORT=11\r\nDATABITS=8\r\nBAUD=9600\r\nPARITY=0\r\n\r\n"
            "[KEY]\r\ncount=1\r\nkey1=63\r\n");
  WriteText(dir + L"\\config.ini",
            "[SYSTEM]\r\nsystem=VantorV70B.dll\r\npanel=0\r\nSubSysID=1\r\nlanguage=en\r\n\r\n[MACHINE]\r\nindex=0\r\n");
  std::wstring exe = dir + L"\\Lathe_test.exe", cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  {
    Panel panel;
    ASSERT_TRUE(panel.port.IsOpen()) << "COM12 should be the far end of the test's port pair";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
    ASSERT_TRUE(panel.WaitServed(99)) << "the program never served the hardware panel; " << ProgramState(pi);
  }
  struct Ender {
    PROCESS_INFORMATION& pi;
    ~Ender() {
      HWND frame = FindFrame(pi.dwProcessId);
      if (frame != nullptr) PostMessageW(frame, WM_CLOSE, 0, 0);
      testsupport::EndProcess(pi.hProcess, 30000);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  } ender{pi};
  HWND frame = FindFrame(pi.dwProcessId);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(testsupport::PortPair(L"drop"));
  EXPECT_TRUE(WaitNotice(frame, L"Hardware panel lost: its keys were released"));
  ASSERT_TRUE(testsupport::PortPair(L"make"));
  Panel again;
  ASSERT_TRUE(again.port.IsOpen());
  EXPECT_TRUE(again.ListenFor({0x4C, 0x40, 0x00, 0x00})) << "AUTO lamp without a key; " << again.Seen();
  EXPECT_TRUE(WaitNotice(frame, L"Hardware panel port open again: waiting for the panel"));
  again.Key(35);  // POS
  EXPECT_TRUE(WaitNotice(frame, L"Hardware panel connected"));
}
