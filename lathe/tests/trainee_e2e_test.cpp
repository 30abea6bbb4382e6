// A trainee's first part, end to end: Lathe_test.exe from a program folder of its own (the shipped
// files, the test build of VantorV70B in sysdlls, the hardware-panel link on COM13), driven only by
// what a trainee does (clicks on the panel's keys, PC keys through the pane, the hardware panel's
// packets on COM14, the far end of a port pair) and checked by what a trainee sees or gets (the
// window's pixels, the scene's back buffer, the files written, the panel's texts through the
// plug-in's inspection export). The core's call log, written when the program ends, explains a
// failure. Each stage leaves a screenshot under <build>\trainee\, joined into trainee.gif (the bad
// input on the same road: a program with an error, a broken config.ini and machines.json, serial
// garbage during a run, each with its own pictures).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GifWriter.h"
#include "testsupport.h"

namespace {

const wchar_t kFrameClass[] = L"QzCutvora_ClassName";
// A scene loads in seconds on a quiet machine; the emulated 32-bit program beside other tests can
// take minutes.
constexpr DWORD kSceneLimit = 180000;

std::wstring ProgDir() { return testsupport::BinaryDir() + L"\\tests\\trainee\\prog"; }
std::wstring ShotDir() { return testsupport::BinaryDir() + L"\\trainee"; }
std::wstring Scratch() {
  static const std::wstring dir = testsupport::ScratchDir(L"trainee_e2e");
  return dir;
}

using testsupport::IniInt;
using testsupport::IniValue;
using testsupport::ReadAll;
using testsupport::WriteAll;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Polls `cond` until it holds or `ms` pass.
bool WaitFor(const std::function<bool()>& cond, DWORD ms) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (::GetTickCount() - start > ms) return false;
    ::Sleep(50);
  }
}

// The program folder as shipped, with the hardware-panel link on COM13 and an empty store.
void FreshProgramFolder() {
  const std::wstring stage = testsupport::StageDir(), dir = ProgDir();
  for (const wchar_t* f : {L"\\config.ini", L"\\machines.json"})
    ::CopyFileW((stage + f).c_str(), (dir + f).c_str(), FALSE);
  WriteAll(dir + L"\\com\\com.ini",
           "[PARAM]\r\nENABLECOM=1\r\nCOMPORT=13\r\nDATABITS=8\r\nBAUD=9600\r\nPARITY=0\r\n\r\n[KEY]\r\ncount=0\r\n");
  ::CopyFileW((stage + L"\\programs\\programs.lst").c_str(), (dir + L"\\programs\\programs.lst").c_str(), FALSE);
  // No stored programs, and the core's offsets and tools as on a first start.
  for (const wchar_t* pattern : {L"\\programs\\O*", L"\\ncdata\\*"}) {
    const std::wstring folder = dir + std::wstring(pattern).substr(0, std::wstring(pattern).rfind(L'\\') + 1);
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((dir + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    do
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW((folder + fd.cFileName).c_str());
    while (::FindNextFileW(h, &fd));
    ::FindClose(h);
  }
}

struct Pixels {
  int w = 0, h = 0;
  std::vector<DWORD> px;  // top-down 0x00RRGGBB
  DWORD at(int x, int y) const { return px[(size_t)y * w + x] & 0xFFFFFF; }
};

bool ReadBmp(const std::wstring& path, Pixels& p) {
  const std::string bytes = ReadAll(path);
  const size_t off = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  if (bytes.size() < off) return false;
  BITMAPINFOHEADER ih;
  memcpy(&ih, bytes.data() + sizeof(BITMAPFILEHEADER), sizeof(ih));
  p.w = ih.biWidth;
  p.h = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  if (ih.biBitCount != 32 || p.w <= 0 || p.h <= 0 || bytes.size() < off + (size_t)p.w * p.h * 4) return false;
  p.px.resize((size_t)p.w * p.h);
  memcpy(p.px.data(), bytes.data() + off, p.px.size() * 4);
  if (ih.biHeight > 0)  // bottom-up
    for (int y = 0; y < p.h / 2; ++y)
      std::swap_ranges(p.px.begin() + (size_t)y * p.w, p.px.begin() + (size_t)(y + 1) * p.w,
                       p.px.begin() + (size_t)(p.h - 1 - y) * p.w);
  return true;
}

void WriteBmp(const std::wstring& path, const Pixels& p) {
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof(ih);
  ih.biWidth = p.w;
  ih.biHeight = -p.h;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = fh.bfOffBits + (DWORD)(p.px.size() * 4);
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&fh), sizeof(fh));
  out.write(reinterpret_cast<const char*>(&ih), sizeof(ih));
  out.write(reinterpret_cast<const char*>(p.px.data()), (std::streamsize)(p.px.size() * 4));
}

// A top-level window's pixels as the screen shows them.
Pixels Grab(HWND hwnd) {
  Pixels p;
  RECT r;
  ::GetWindowRect(hwnd, &r);
  p.w = r.right - r.left;
  p.h = r.bottom - r.top;
  if (p.w <= 0 || p.h <= 0) return p;
  HDC dc = ::GetWindowDC(hwnd), mem = ::CreateCompatibleDC(dc);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = p.w;
  bi.bmiHeader.biHeight = -p.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, p.w, p.h, dc, 0, 0, SRCCOPY);
  ::GdiFlush();
  p.px.assign(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + (size_t)p.w * p.h);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(hwnd, dc);
  ::DeleteObject(bmp);
  return p;
}

// "key<TAB>value" and "key=value" lines of one page's part of the panel's description.
std::map<std::string, std::string> Section(const std::string& d, const std::string& page) {
  std::map<std::string, std::string> out;
  size_t at = d.find("[" + page + "]");
  if (at == std::string::npos) return out;
  const size_t end = d.find("\n[", at + 1);
  std::istringstream in(d.substr(at, end == std::string::npos ? std::string::npos : end - at));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    size_t sep = line.find('\t');
    if (sep == std::string::npos) sep = line.find('=');
    if (sep == std::string::npos) continue;
    // A table cell's line goes on with its colours.
    const size_t stop = line.find('\t', sep + 1);
    std::string& v = out[line.substr(0, sep)];
    v += (v.empty() ? "" : "\n") + line.substr(sep + 1, stop == std::string::npos ? std::string::npos : stop - sep - 1);
  }
  return out;
}

// The hardware panel's end of the port pair.
struct HwPanel {
  testsupport::SerialEnd port{L"\\\\.\\COM14"};
  std::vector<uint8_t> received;
  void Send(const std::vector<uint8_t>& bytes) { port.Send(bytes); }
  void Key(uint8_t code) {
    Send({0xA0, code, 0x00, 0x01});
    Send({0xA0, code, 0x00, 0x00});
  }
  void Listen(DWORD ms) {
    std::vector<uint8_t> got = port.Receive(ms);
    received.insert(received.end(), got.begin(), got.end());
  }
  // The last state a lamp packet gave the lamp (-1: none came).
  int Lamp(uint8_t code) const {
    int state = -1;
    for (size_t i = 0; i + 4 <= received.size(); i += 4)
      if (received[i] == 0x4C && received[i + 1] == code) state = received[i + 3];
    return state;
  }
};

// Lathe_test.exe with the given test switches; closed (and, past a deadline, ended) however the
// test ends.
class Trainee {
 public:
  struct Env {
    std::wstring coreLog, messageLog, capture, panelText, fileAnswer;
  };
  explicit Trainee(const Env& env) : env_(env) {
    const std::pair<const wchar_t*, const std::wstring*> vars[] = {
        {L"LATHE_TEST_CORE_LOG", &env.coreLog},     {L"LATHE_TEST_MESSAGE_LOG", &env.messageLog},
        {L"LATHE_TEST_CAPTURE", &env.capture},      {L"LATHE_TEST_PANEL_TEXT", &env.panelText},
        {L"LATHE_TEST_FILE_ANSWER", &env.fileAnswer}};
    for (const auto& v : vars) ::SetEnvironmentVariableW(v.first, v.second->empty() ? nullptr : v.second->c_str());
    for (const auto& v : vars)
      if (!v.second->empty()) ::DeleteFileW(v.second->c_str());
    const std::wstring dir = ProgDir(), exe = dir + L"\\Lathe_test.exe";
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    ok_ = ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi_) != FALSE;
    for (const auto& v : vars) ::SetEnvironmentVariableW(v.first, nullptr);
  }
  ~Trainee() {
    if (!ok_) return;
    if (Running()) {
      if (HWND h = Frame()) ::PostMessageW(h, WM_CLOSE, 0, 0);
      testsupport::EndProcess(pi_.hProcess, 20000);
    }
    ::CloseHandle(pi_.hThread);
    ::CloseHandle(pi_.hProcess);
  }
  bool started() const { return ok_; }
  bool Running() const { return ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  DWORD pid() const { return pi_.dwProcessId; }
  bool WaitExit(DWORD ms, DWORD* code) {
    if (::WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return false;
    ::GetExitCodeProcess(pi_.hProcess, code);
    return true;
  }
  HWND Frame() const {
    return testsupport::FindTopWindow(pid(), [](HWND h) { return testsupport::ClassOf(h) == kFrameClass; });
  }
  HWND Splash() const {
    return testsupport::FindTopWindow(pid(),
                                      [](HWND h) { return testsupport::ClassOf(h) == L"ProgressBarDlg_Quorvex"; });
  }
  // A key of the panel: a button (the emergency stop: a picture) with that control id.
  HWND Key(int id) const {
    HWND key = nullptr;
    testsupport::FindTopWindow(pid(), [&](HWND top) {
      key = testsupport::FindChildWindow(top, [&](HWND h) {
        const std::wstring cls = testsupport::ClassOf(h);
        return ::GetDlgCtrlID(h) == id && (_wcsicmp(cls.c_str(), L"Button") == 0 || _wcsicmp(cls.c_str(), L"Static") == 0) &&
               ::IsWindowVisible(h);
      });
      return key != nullptr;
    });
    return key;
  }
  // A mouse click on the key, handled before this returns.
  bool Click(int id) {
    HWND key = Key(id);
    if (key == nullptr) return false;
    ::PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    ::PostMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    Sync(key);
    return true;
  }
  // PC keys as the frame gets them from the keyboard.
  void Type(const std::vector<UINT>& vks) {
    HWND frame = Frame();
    for (UINT vk : vks) {
      const UINT scan = ::MapVirtualKeyW(vk, 0);
      ::PostMessageW(frame, WM_KEYDOWN, vk, 1 | (scan << 16));
      ::PostMessageW(frame, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
    }
    Sync(frame);
  }
  // Program text typed on the PC keyboard: letters, digits, '.', '-', ' ' (skipped) and '\n' (EOB).
  void TypeText(const std::string& text) {
    std::vector<UINT> vks;
    for (char c : text) {
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) vks.push_back((UINT)c);
      else if (c == '.') vks.push_back(VK_OEM_PERIOD);
      else if (c == '-') vks.push_back(VK_SUBTRACT);
      else if (c == '\n') vks.push_back(VK_OEM_1);
      else if (c == '\b') vks.push_back(VK_BACK);
    }
    Type(vks);
  }
  // The panel's description, read through the plug-in's inspection export.
  std::string Describe() {
    HWND w = InspectionWindow();
    if (w == nullptr) return "<no inspection window>";
    DWORD_PTR r = 0;
    if (!::SendMessageTimeoutW(w, WM_APP, 0, 0, SMTO_NORMAL, 20000, &r)) return "<no answer>";
    return ReadAll(env_.panelText);
  }
  std::map<std::string, std::string> Page(const char* page) { return Section(Describe(), page); }
  // The test build's inspection window (see the test switches), null before it exists.
  HWND InspectionWindow() const {
    return testsupport::FindTopWindow(pid(), [](HWND h) { return testsupport::ClassOf(h) == L"LatheTestPanelText"; });
  }
  // A count the inspection window answers, -1 without an answer.
  long Inspect(UINT message) {
    HWND w = InspectionWindow();
    DWORD_PTR r = 0;
    return w != nullptr && ::SendMessageTimeoutW(w, message, 0, 0, SMTO_NORMAL, 5000, &r) ? (long)r : -1;
  }
  // The render window: a visible popup over the view, the only large one of the program.
  HWND Render() const {
    return testsupport::FindTopWindow(pid(), [](HWND h) {
      RECT rc{};
      ::GetWindowRect(h, &rc);
      return testsupport::ClassOf(h).rfind(L"Afx:", 0) == 0 && (::GetWindowLongW(h, GWL_STYLE) & WS_POPUP) &&
             ::IsWindowVisible(h) && rc.right - rc.left > 300 && rc.bottom - rc.top > 300;
    });
  }
  // The latest frame the engine drew, read from its back buffer.
  bool Scene(Pixels& p) const { return ReadBmp(env_.capture, p); }

 private:
  // Waits until the program's thread has handled what was posted to it before: a mark posted
  // after it comes back through the inspection window.
  void Sync(HWND) {
    HWND w = InspectionWindow();
    if (w == nullptr) return;
    const WPARAM mark = ++mark_;
    ::PostMessageW(w, WM_APP + 1, mark, 0);
    WaitFor([&] {
      DWORD_PTR r = 0;
      return ::SendMessageTimeoutW(w, WM_APP + 2, 0, 0, SMTO_NORMAL, 5000, &r) && r == mark;
    }, 20000);
  }
  WPARAM mark_ = 0;
  Env env_;
  PROCESS_INFORMATION pi_{};
  bool ok_ = false;
};

// Stage screenshots: the frame as the screen shows it with the scene's back buffer laid over the
// view (an X screenshot does not hold Direct3D content), kept as BMP and joined into a GIF.
class Album {
 public:
  explicit Album(const std::wstring& name) : name_(name) {
    ::CreateDirectoryW(ShotDir().c_str(), nullptr);
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((ShotDir() + L"\\" + name_ + L"_*.bmp").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do ::DeleteFileW((ShotDir() + L"\\" + fd.cFileName).c_str());
    while (::FindNextFileW(h, &fd));
    ::FindClose(h);
  }
  std::wstring Take(Trainee& app, const std::wstring& name) {
    HWND frame = app.Frame();
    if (frame == nullptr) return L"";
    Pixels p = Grab(frame), scene;
    HWND render = app.Render();
    if (render != nullptr && app.Scene(scene)) {
      RECT fr, rr;
      ::GetWindowRect(frame, &fr);
      ::GetClientRect(render, &rr);
      POINT o{0, 0};
      ::ClientToScreen(render, &o);
      for (int y = 0; y < scene.h && y < rr.bottom; ++y)
        for (int x = 0; x < scene.w && x < rr.right; ++x) {
          const int fx = o.x - fr.left + x, fy = o.y - fr.top + y;
          if (fx >= 0 && fy >= 0 && fx < p.w && fy < p.h) p.px[(size_t)fy * p.w + fx] = scene.at(x, y);
        }
    }
    const std::wstring path = ShotDir() + L"\\" + name_ + L"_" + name + L".bmp";
    WriteBmp(path, p);
    paths_.push_back(path);
    return path;
  }
  ~Album() {
    std::vector<gif::Frame> frames;
    for (const std::wstring& path : paths_) {
      Pixels p;
      if (!ReadBmp(path, p)) continue;
      gif::Frame f;
      f.width = p.w;
      f.height = p.h;
      f.pixels.assign(p.px.begin(), p.px.end());
      f = gif::Shrink(f, 3);
      if (!frames.empty() && (f.width != frames[0].width || f.height != frames[0].height)) continue;
      frames.push_back(std::move(f));
    }
    if (!frames.empty()) WriteAll(ShotDir() + L"\\" + name_ + L".gif", gif::Encode(frames, 150));
  }

 private:
  std::wstring name_;
  std::vector<std::wstring> paths_;
};

// Keys of the V70B panel.
enum Key {
  kCoolant = 3020, kEStop = 3049, kPowerOn = 3050, kEdit = 3031, kAuto = 3032, kMdi = 3033, kRef = 3034, kJog = 3036,
  kXPlus = 3025, kZPlus = 3022, kPrg = 2041, kOft = 2042, kPos = 2040, kIn = 2051, kCan = 2050, kDel = 2048,
  kCycleStart = 3047, kFeedHold = 3048, kReset = 3006, kLeft = 3004, kRight = 3005,
};

// REF mode, +X and +Z pressed: the reference lamps light (the hardware panel's lamp packets).
void ReferenceReturn(Trainee& app, HwPanel& hw) {
  ASSERT_TRUE(app.Click(kRef));
  for (int key : {kXPlus, kZPlus}) {
    HWND k = app.Key(key);
    ASSERT_NE(nullptr, k);
    ::PostMessageW(k, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    ::PostMessageW(k, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  }
  EXPECT_TRUE(WaitFor([&] { hw.Listen(100); return hw.Lamp(0x69) == 1 && hw.Lamp(0x6B) == 1; }, 30000))
      << "the reference lamps X and Z did not light";
}

// Whether the LED of key `id` is lit.
bool LedLit(Trainee& app, const char* id) {
  const std::string d = app.Describe();
  const size_t at = d.find("\nleds=");
  if (at == std::string::npos) return false;
  const std::string leds = " " + d.substr(at + 6, d.find('\n', at + 1) - at - 6);
  return leds.find(" " + std::string(id) + " ") != std::string::npos;
}

// The cycle-start key's lamp, lit while a program runs.
bool CycleLampLit(Trainee& app) { return LedLit(app, "3047"); }

// JOG, the offset page, "X200." and "Z100." each put in with IN on tool 1's row.
void MeasureOffsets(Trainee& app) {
  ASSERT_TRUE(app.Click(kJog));
  ASSERT_TRUE(app.Click(kOft));
  app.TypeText("X200.");
  ASSERT_TRUE(app.Click(kIn));
  app.TypeText("Z100.");
  ASSERT_TRUE(app.Click(kIn));
}

// The part program a trainee types: facing, two roughing passes (G71), finishing (G70), a groove,
// the part-off position, back to the start, M30. The offsets measured at the reference position
// put it at X200 Z100 of the part.
const char* const kProgram[] = {
    "G21G99T0101", "G97S2500M03", "G00X54Z2", "G01Z0F0.3", "X-1", "G00X54Z2", "G71U1R0.5",
    "G71P10Q20U0.4W0.1F0.3", "N10G00X46", "G01Z-20F0.2", "N20X52", "G70P10Q20", "G00X56Z-12",
    "G01X40F0.15", "G00X56", "Z-32", "X200Z100", "M30",
};
// The short leg's program: the facing pass of the full one, typed with the same two mends.
const char* const kShortProgram[] = {"T0101", "M03S2500", "G00X54Z2", "G01Z0F0.3", "X-1", "M30"};

}  // namespace

// LATHE_TRAINEE_LEG=short (the emulated 32-bit run, where every key and every motion tick is many
// times slower): the same start, reference return, typing with both mends and measuring, with a
// short program whose run is started and, once the tool moves, reset; no part, feed hold, report
// or second machine.
TEST(Trainee, FirstPartEndToEnd) {
  const char* leg = std::getenv("LATHE_TRAINEE_LEG");
  const bool shortLeg = leg != nullptr && std::string(leg) == "short";
  const std::vector<const char*> program =
      shortLeg ? std::vector<const char*>(std::begin(kShortProgram), std::end(kShortProgram))
               : std::vector<const char*>(std::begin(kProgram), std::end(kProgram));
  FreshProgramFolder();
  HwPanel hw;
  ASSERT_TRUE(hw.port.IsOpen()) << "COM14 should be the far end of the test's port pair";
  Trainee::Env env;
  env.coreLog = Scratch() + L"\\core.log";
  env.messageLog = Scratch() + L"\\messages.log";
  env.capture = Scratch() + L"\\scene.bmp";
  env.panelText = Scratch() + L"\\panel.txt";
  env.fileAnswer = Scratch() + L"\\O0100.html";
  Album album(L"trainee");
  Trainee app(env);
  ASSERT_TRUE(app.started());

  // 1. Splash, the machine in 3-D, the V70B panel.
  // The splash shows while the scene loads: watched closely until the scene's first frame.
  bool splash = false;
  Pixels first;
  const DWORD t0 = ::GetTickCount();
  while (!app.Scene(first) && app.Running() && ::GetTickCount() - t0 < kSceneLimit) {
    const HWND h = app.Splash();
    splash = splash || (h != nullptr && ::IsWindowVisible(h));
    // The splash stands for seconds; a look every few milliseconds took the processor from the
    // program starting on a machine of two busy cores.
    ::Sleep(20);
  }
  ASSERT_TRUE(app.Scene(first)) << "no frame of the scene";
  EXPECT_TRUE(splash) << "no splash";
  ASSERT_TRUE(WaitFor([&] { return app.Key(kPowerOn) != nullptr || !app.Running(); }, kSceneLimit)) << "no V70B panel";
  ASSERT_TRUE(WaitFor([&] { return app.Splash() == nullptr || !::IsWindowVisible(app.Splash()); }, 30000));
  album.Take(app, L"1_started");

  // 2. Emergency stop released, power on, reference return of X and Z.
  hw.Listen(300);
  ASSERT_TRUE(app.Click(kEStop));
  ASSERT_TRUE(app.Click(kPowerOn));
  ReferenceReturn(app, hw);
  album.Take(app, L"2_referenced");

  // 3. EDIT, a new program O0100 typed on the PC keyboard; one typing error mended with CAN, one
  // with the caret and DEL.
  ASSERT_TRUE(app.Click(kEdit));
  app.TypeText("O0100\n");
  EXPECT_EQ("O0100", app.Page("prg")["name"]);
  app.Type({VK_END});
  for (int i = 0; i < 5; ++i) app.Type({VK_RIGHT});
  for (const char* line : program) {
    const std::string text = line;
    if (text == "G01Z0F0.3") {
      app.TypeText("\nG01Z0F0.35\b");  // CAN takes the last character back
    } else if (text == "X-1") {
      app.TypeText("\nX-19");
      app.Type({VK_LEFT, VK_DELETE});  // DEL takes the character at the caret
    } else {
      app.TypeText("\n" + text);
    }
  }
  std::string expected = "O0100\n";
  for (const char* line : program) expected += std::string(line) + "\n";
  expected += "%";
  const std::wstring programFile = ProgDir() + L"\\programs\\O0100.cnc";
  const std::string stored = ReadAll(programFile);
  EXPECT_EQ(expected, stored);
  std::string shownText = app.Page("prg")["text"];
  std::replace(shownText.begin(), shownText.end(), '|', '\n');
  EXPECT_EQ(expected, shownText);
  album.Take(app, L"3_program_typed");

  // 4. Tool offsets of T0101 measured at the reference position: the tool point is at X200 Z100.
  MeasureOffsets(app);
  {
    std::map<std::string, std::string> oft = app.Page("offset");
    EXPECT_EQ("001", oft["cell 0,0"]);
    EXPECT_EQ("-200.000", Trim(oft["cell 0,1"])) << "X";
    EXPECT_EQ("-100.000", Trim(oft["cell 0,2"])) << "Z";
  }
  album.Take(app, L"4_offsets_measured");
  Pixels before;
  // The capture is replaced every 300 ms, and is briefly missing while it is.
  ASSERT_TRUE(WaitFor([&] { return app.Scene(before); }, 5000));

  // 5. AUTO, cycle start on the panel; halfway feed hold and cycle start from the hardware panel.
  ASSERT_TRUE(app.Click(kAuto));
  ASSERT_TRUE(app.Click(kPos));
  ASSERT_TRUE(app.Click(kCycleStart));
  std::map<std::string, std::string> info;
  if (shortLeg) {
    // The run under way: the tool leaves the reference position toward the part.
    const auto pos = [&] {
      std::map<std::string, std::string> page = app.Page("pos");
      return page["abs0"] + "|" + page["abs2"];
    };
    const std::string atStart = pos();
    // Emulated on two busy cores, the core's thread draws each tick's frame in software: the tool
    // change and the spindle's start before the first move took over two minutes there.
    EXPECT_TRUE(WaitFor([&] { return pos() != atStart; }, 300000)) << "the run never moved: " << atStart;
    album.Take(app, L"5_run_started");
    ASSERT_TRUE(app.Click(kReset));
    ::PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(app.WaitExit(60000, &code));
    EXPECT_EQ(0u, code);
    EXPECT_EQ(stored, ReadAll(programFile));
    const std::string log = ReadAll(env.coreLog);
    EXPECT_EQ(1u, Count(log, "\nconOnCycStart("));
    EXPECT_EQ(0u, Count(log, "\nconOnCycStop("));
    EXPECT_EQ(1u, Count(log, "\nconOnPowerOnControllor("));
    EXPECT_EQ("", ReadAll(env.messageLog));
    return;
  }
  auto absZ = [&] { return app.Page("pos")["abs2"]; };
  EXPECT_TRUE(WaitFor([&] { const std::string z = absZ(); return !z.empty() && z[0] == '-'; }, 30000))
      << "the run never reached the part";
  hw.Key(0x66);  // feed hold
  // Held once the shown position stays put for a second (the page refreshes on its own timer).
  std::string held = absZ();
  DWORD since = ::GetTickCount();
  EXPECT_TRUE(WaitFor([&] {
    const std::string z = absZ();
    if (z != held) held = z, since = ::GetTickCount();
    return ::GetTickCount() - since >= 1000;
  }, 15000)) << "the axes never stopped";
  ::Sleep(1000);
  EXPECT_EQ(held, absZ()) << "the axes move while held";
  album.Take(app, L"5_feed_hold");
  hw.Key(0x65);  // cycle start
  EXPECT_TRUE(WaitFor([&] { info = app.Page("runinfo"); return info["value 5,1"] == "1"; }, 180000)) << "no part made";
  EXPECT_NE("00H00M00S", info["value 6,1"]) << "no cycle time";
  printf("cycle time shown: %s\n", info["value 6,1"].c_str());
  album.Take(app, L"5_run_ended");

  // 6. The turned part and the trace on the scene; the time report saved as HTML and read back.
  // The capture is the engine's latest frame: it may still show the moment before the run ended.
  Pixels after;
  size_t changed = 0;
  WaitFor([&] {
    if (!app.Scene(after) || after.w != before.w || after.h != before.h) return false;
    changed = 0;
    for (size_t i = 0; i < after.px.size(); ++i) changed += (after.px[i] & 0xFFFFFF) != (before.px[i] & 0xFFFFFF);
    return changed > 100u;
  }, 20000);
  ASSERT_EQ(before.px.size(), after.px.size()) << "no capture of the scene after the run";
  // The tool stands where it stood before the run (X200 Z100): what changed is the turned part
  // and the tool's path.
  EXPECT_GT(changed, 100u) << "the scene did not change with the cut and its trace";
  WriteBmp(ShotDir() + L"\\trainee_6_scene_before.bmp", before);
  WriteBmp(ShotDir() + L"\\trainee_6_scene_after.bmp", after);
  const std::wstring report = Scratch() + L"\\O0100.html";
  ::PostMessageW(app.Frame(), WM_COMMAND, 49900, 0);
  EXPECT_TRUE(WaitFor([&] { return ::GetFileAttributesW(report.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
  {
    const std::string bytes = ReadAll(report);
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += (wchar_t)((unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8));
    EXPECT_EQ(0u, text.find(L"<body>"));
    EXPECT_NE(std::wstring::npos, text.find(L"O0100"));
    EXPECT_NE(std::wstring::npos, text.find(L"T01"));
  }
  album.Take(app, L"6_report");

  // 7. The slant-bed lathe from the machine menu; the program is still in the store and runs again.
  const std::wstring config = ProgDir() + L"\\config.ini";
  ::PostMessageW(app.Frame(), WM_COMMAND, 183, 0);
  EXPECT_TRUE(WaitFor([&] { return IniInt(config, "MACHINE", "index", -1) == 1; }, 30000));
  ASSERT_TRUE(WaitFor([&] { return app.Key(kPowerOn) != nullptr && app.Page("prg").count("grid") > 0; }, 30000));
  EXPECT_NE(std::string::npos, app.Page("prg")["grid"].find("O0100"));
  album.Take(app, L"7_slant_bed");
  ASSERT_TRUE(app.Click(kEdit));
  ASSERT_TRUE(app.Click(kAuto));
  ASSERT_TRUE(app.Click(kCycleStart));
  // 5,000 random bytes from the hardware panel during the run (none a key's first byte): the run
  // goes on to its end, and the core got no key a trainee did not give (checked at the end).
  std::mt19937 rng(32);
  std::vector<uint8_t> junk(5000);
  for (auto& b : junk) b = static_cast<uint8_t>(rng() % 0x80);
  hw.Send(junk);
  EXPECT_TRUE(WaitFor([&] { info = app.Page("runinfo"); return info["value 5,1"] == "2"; }, 180000)) << "no second part";
  EXPECT_NE("00H00M00S", info["value 6,1"]);
  album.Take(app, L"7_second_part");

  // 8. Closing: the shutdown order, the last machine and panel kept, the program file unchanged.
  ::PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
  DWORD code = 99;
  ASSERT_TRUE(app.WaitExit(30000, &code));
  EXPECT_EQ(0u, code);
  EXPECT_EQ(1, IniInt(config, "MACHINE", "index", -1));
  EXPECT_EQ("VantorV70B.dll", IniValue(config, "SYSTEM", "system"));
  EXPECT_EQ(0, IniInt(config, "SYSTEM", "panel", -1));
  EXPECT_EQ(1, IniInt(config, "SYSTEM", "SubSysID", -1));
  EXPECT_EQ(stored, ReadAll(programFile));
  const std::string log = ReadAll(env.coreLog);
  const size_t quit = log.find("conQuitControllerThreads("), uninit = log.find("conUninitializeController("),
               sysUninit = log.rfind("conSysUninitializeSysController(");
  EXPECT_LT(quit, uninit);
  EXPECT_LT(uninit, sysUninit);
  EXPECT_EQ(std::string::npos, log.find('\n', log.find('\n', sysUninit) + 1)) << "the system part goes last";
  // Exactly the run keys the trainee gave: one feed hold, three cycle starts (panel, hardware
  // panel, panel), no stop or reset, one power on.
  EXPECT_EQ(1u, Count(log, "\nconOnFeedHold("));
  EXPECT_EQ(3u, Count(log, "\nconOnCycStart("));
  EXPECT_EQ(0u, Count(log, "\nconOnCycStop(") + Count(log, "\nconOnReset("));
  EXPECT_EQ(1u, Count(log, "\nconOnPowerOnControllor("));
  EXPECT_EQ("", ReadAll(env.messageLog));
}

namespace {

// What the program writes with OutputDebugString, read as a debug-output viewer reads it.
class DebugOutput {
 public:
  DebugOutput() {
    mutex_ = ::CreateMutexW(nullptr, FALSE, L"DBWinMutex");
    ready_ = ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    data_ = ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    map_ = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER");
    view_ = map_ ? static_cast<const char*>(::MapViewOfFile(map_, FILE_MAP_READ, 0, 0, 4096)) : nullptr;
    stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ready_ && data_ && view_) thread_ = ::CreateThread(nullptr, 0, Loop, this, 0, nullptr);
  }
  ~DebugOutput() {
    ::SetEvent(stop_);
    if (thread_) {
      ::WaitForSingleObject(thread_, 5000);
      ::CloseHandle(thread_);
    }
    if (view_) ::UnmapViewOfFile(view_);
    for (HANDLE h : {map_, data_, ready_, mutex_, stop_})
      if (h) ::CloseHandle(h);
  }
  std::string Text() {
    ::EnterCriticalSection(&lock_);
    std::string t = text_;
    ::LeaveCriticalSection(&lock_);
    return t;
  }

 private:
  static DWORD WINAPI Loop(LPVOID p) {
    auto* self = static_cast<DebugOutput*>(p);
    HANDLE waits[] = {self->data_, self->stop_};
    for (;;) {
      ::SetEvent(self->ready_);
      if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return 0;
      ::EnterCriticalSection(&self->lock_);
      self->text_.append(self->view_ + sizeof(DWORD), strnlen(self->view_ + sizeof(DWORD), 4096 - sizeof(DWORD)));
      ::LeaveCriticalSection(&self->lock_);
    }
  }
  struct Lock {
    CRITICAL_SECTION cs;
    Lock() { ::InitializeCriticalSection(&cs); }
    ~Lock() { ::DeleteCriticalSection(&cs); }
  } lockHolder_;
  CRITICAL_SECTION& lock_ = lockHolder_.cs;
  HANDLE mutex_ = nullptr, ready_ = nullptr, data_ = nullptr, map_ = nullptr, stop_ = nullptr, thread_ = nullptr;
  const char* view_ = nullptr;
  std::string text_;
};

Trainee::Env BadInputEnv(const std::wstring& tag) {
  Trainee::Env env;
  env.coreLog = Scratch() + L"\\" + tag + L"_core.log";
  env.messageLog = Scratch() + L"\\" + tag + L"_messages.log";
  env.capture = Scratch() + L"\\" + tag + L"_scene.bmp";
  env.panelText = Scratch() + L"\\" + tag + L"_panel.txt";
  return env;
}

// Up to the powered V70B panel with the scene drawn.
bool StartToPanel(Trainee& app) {
  Pixels scene;
  return app.started() && WaitFor([&] { return app.Key(kPowerOn) != nullptr || !app.Running(); }, kSceneLimit) &&
         WaitFor([&] { return app.Scene(scene) || !app.Running(); }, kSceneLimit) && app.Running();
}

bool Close(Trainee& app) {
  ::PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
  DWORD code = 99;
  return app.WaitExit(30000, &code) && code == 0;
}

}  // namespace

// A program with an error in its third line: cycle start refuses it and nothing moves; after RESET
// the line mended in the editor runs.
TEST(TraineeBadInput, AProgramWithAnErrorInLineThreeIsRefusedUntilMended) {
  FreshProgramFolder();
  WriteAll(ProgDir() + L"\\programs\\O0200.cnc", "O0200\r\nG21G99T0101\r\nG00X60Z5Y3\r\nG00X200Z100\r\nM30\r\n%");
  Trainee::Env env = BadInputEnv(L"alarm");
  Album album(L"bad_program");
  HwPanel hw;
  Trainee app(env);
  ASSERT_TRUE(StartToPanel(app));
  ASSERT_TRUE(app.Click(kEStop));
  ASSERT_TRUE(app.Click(kPowerOn));
  ReferenceReturn(app, hw);
  MeasureOffsets(app);
  ASSERT_TRUE(app.Click(kEdit));
  app.TypeText("O0200");
  app.Type({VK_DOWN});
  EXPECT_EQ("O0200", app.Page("prg")["name"]);
  ASSERT_TRUE(app.Click(kAuto));
  ASSERT_TRUE(app.Click(kPos));
  const std::map<std::string, std::string> before = app.Page("pos");
  ASSERT_TRUE(app.Click(kCycleStart));
  // For two seconds, in which a run would have started: no cycle-start lamp, no motion, no part.
  EXPECT_FALSE(WaitFor([&] { return CycleLampLit(app); }, 2000)) << "the program ran";
  const std::map<std::string, std::string> after = app.Page("pos");
  EXPECT_EQ(before.at("mach0"), after.at("mach0"));
  EXPECT_EQ(before.at("mach2"), after.at("mach2"));
  EXPECT_EQ("0", app.Page("runinfo")["value 5,1"]);
  album.Take(app, L"refused");
  // RESET, the third line mended ("Y3" taken back with CAN), and the program runs to its end.
  ASSERT_TRUE(app.Click(kReset));
  ASSERT_TRUE(app.Click(kEdit));
  // To the start of the fourth line and one back: the end of the third.
  app.Type({VK_DOWN, VK_DOWN, VK_DOWN, VK_LEFT, VK_BACK, VK_BACK});
  std::string mended = ReadAll(ProgDir() + L"\\programs\\O0200.cnc");
  if (!mended.empty() && mended.back() == '\n') mended.pop_back();
  EXPECT_EQ("O0200\nG21G99T0101\nG00X60Z5\nG00X200Z100\nM30\n%", mended)
      << Section(app.Describe(), "prg")["text"] << " caret " << Section(app.Describe(), "prg")["caret"];
  ASSERT_TRUE(app.Click(kAuto));
  ASSERT_TRUE(app.Click(kCycleStart));
  EXPECT_TRUE(WaitFor([&] { return app.Page("runinfo")["value 5,1"] == "1"; }, 30000)) << "the mended program did not run";
  album.Take(app, L"mended_and_run");
  EXPECT_TRUE(Close(app));
  // The core held the alarm: the first analysis refused the program, the second ran it.
  const std::string log = ReadAll(env.coreLog);
  EXPECT_EQ(2u, Count(log, "conSysAnalysis(&0, \"O0200\""));
  EXPECT_GE(Count(log, "conOnReset("), 1u);
}

// Broken values in config.ini: defaults, a note in the debug output, the program starts with a panel.
TEST(TraineeBadInput, BrokenConfigValuesStartWithDefaults) {
  FreshProgramFolder();
  WriteAll(ProgDir() + L"\\config.ini",
           "[SYSTEM]\r\nsystem=..\\..\\nowhere.dll\r\npanel=x7\r\nSubSysID=-300\r\n\r\n[MACHINE]\r\nindex=zz\r\n"
           "panelcolor=notacolour\r\nbgcolor=\r\n\r\n[MODEL]\r\nshowtrace=yes\r\nsound=-1\r\n");
  DebugOutput debug;
  Trainee::Env env = BadInputEnv(L"config");
  Album album(L"bad_config");
  Trainee app(env);
  ASSERT_TRUE(StartToPanel(app)) << "no panel with a broken config.ini";
  album.Take(app, L"started");
  EXPECT_TRUE(WaitFor([&] { return debug.Text().find("config.ini [SYSTEM] system=") != std::string::npos; }, 5000))
      << debug.Text();
  // The first machine and the first plug-in's first model; the panel works.
  ASSERT_TRUE(app.Click(kEStop));
  ASSERT_TRUE(app.Click(kPowerOn));
  EXPECT_TRUE(WaitFor([&] { return LedLit(app, "3036"); }, 10000))
      << "power on did not select JOG";
  EXPECT_TRUE(Close(app));
  const std::wstring config = ProgDir() + L"\\config.ini";
  EXPECT_EQ("VantorV70B.dll", IniValue(config, "SYSTEM", "system"));
  EXPECT_EQ("", ReadAll(env.messageLog));
}

// The view's frames are no activity of the user: the program brings its command UI (a walk over
// every window of the frame and the panel) up to date after what the user or the core did, not
// after every frame. The view draws while something moves: here the coolant, once turned on.
TEST(Trainee, TheViewsFramesLeaveTheCommandUiAlone) {
  FreshProgramFolder();
  Trainee::Env env = BadInputEnv(L"idle");
  Trainee app(env);
  ASSERT_TRUE(StartToPanel(app));
  ASSERT_TRUE(app.Click(kEStop));
  ASSERT_TRUE(app.Click(kPowerOn));
  const long clicked = app.Inspect(WM_APP + 4);
  ASSERT_TRUE(app.Click(kCoolant));
  // The click's own updates are over a few frames after it.
  // A busy machine may draw a frame a second: the limits are those of the slowest.
  ASSERT_TRUE(WaitFor([&] { return app.Inspect(WM_APP + 4) - clicked >= 10; }, 60000)) << "the view drew no frames";
  const long frames0 = app.Inspect(WM_APP + 4), updates0 = app.Inspect(WM_APP + 3);
  ASSERT_TRUE(WaitFor([&] { return app.Inspect(WM_APP + 4) - frames0 >= 60; }, 120000)) << "the view drew no frames";
  const long frames = app.Inspect(WM_APP + 4) - frames0, updates = app.Inspect(WM_APP + 3) - updates0;
  EXPECT_LT(updates, frames / 4) << updates << " command UI updates for " << frames << " frames";
  EXPECT_TRUE(Close(app));
}

// One broken machine entry in machines.json: the others load and switch; the broken one is refused.
TEST(TraineeBadInput, ABrokenMachineEntryLeavesTheOthers) {
  FreshProgramFolder();
  const std::wstring catalogue = ProgDir() + L"\\machines.json";
  std::string json = ReadAll(catalogue);
  const size_t at = json.find("\"machine2\"");
  ASSERT_NE(std::string::npos, at);
  const size_t end = json.rfind('}');
  json = json.substr(0, at) + "\"machine2\": {\"file_name\": 42, \"station\": \"many\", \"travel\": [1]}\n" + json.substr(end);
  WriteAll(catalogue, json);
  Trainee::Env env = BadInputEnv(L"catalogue");
  Album album(L"bad_catalogue");
  Trainee app(env);
  ASSERT_TRUE(StartToPanel(app));
  const std::wstring config = ProgDir() + L"\\config.ini";
  ::PostMessageW(app.Frame(), WM_COMMAND, 183, 0);
  EXPECT_TRUE(WaitFor([&] { return IniInt(config, "MACHINE", "index", -1) == 1; }, 30000));
  // The broken one is refused with a word to the user; the slant-bed lathe stays.
  ::PostMessageW(app.Frame(), WM_COMMAND, 184, 0);
  EXPECT_TRUE(WaitFor([&] { return !ReadAll(env.messageLog).empty(); }, 20000)) << "no word to the user";
  album.Take(app, L"after_broken");
  EXPECT_EQ(1, IniInt(config, "MACHINE", "index", -1));
  EXPECT_NE(nullptr, app.Key(kPowerOn));
  EXPECT_TRUE(Close(app));
}
