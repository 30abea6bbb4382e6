/*
 * Lets a test drive and observe the running program through environment variables.
 * InstallTestSwitches copies most settings into globals and installs the answering hooks, so it
 * has to run before the scene capture and the menu and core logs, which look only at those
 * globals; the other switches read their variable when called. Key storm, scene capture and
 * load-step watch each run a thread whose stop function waits for it to end, while the panel text
 * is served by a hidden window's message procedure.
 */
#include "TestSwitches.h"

#ifndef LATHE_TEST_SWITCHES
#error "the test switches belong to Lathe_test.exe only"
#endif

#include <afx.h>
#include <controllor_test.h>
#include <Engine.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CNCPanel.h"
#include "DerivedMachineModel.h"
#include "Lathe.h"

namespace {

// An unset variable and one of 2048 or more characters both give an empty string, which the
// callers take as the switch being off. When the buffer is too small the call returns the size it
// needs, so n is then no length to copy.
std::wstring Env(const wchar_t* name) {
  wchar_t buf[2048];
  DWORD n = ::GetEnvironmentVariableW(name, buf, 2048);
  if (n == 0 || n >= 2048) return std::wstring();
  return std::wstring(buf, n);
}

std::string Utf8(const std::wstring& w) {
  // Empty input leaves early because the conversion rejects a zero length. Otherwise the first
  // pass counts the bytes and the second fills them in; with the length given, no terminator is
  // counted.
  if (w.empty()) return std::string();
  int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

void Append(const std::wstring& path, const std::string& text) {
  // Append access alone makes the system put each write at the current end of the file, and
  // sharing lets a test read the log meanwhile. A file that can't be opened drops the text
  // silently.
  HANDLE h = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(h, text.data(), (DWORD)text.size(), &written, nullptr);
  ::CloseHandle(h);
}

std::wstring g_fileAnswer, g_messageLog, g_coreLog, g_menuLog, g_capture, g_engineLog, g_popupLog;
size_t g_nextAnswer = 0;
HANDLE g_captureStop = nullptr, g_captureThread = nullptr;

DWORD WINAPI CaptureLoop(LPVOID param) {
  auto* scene = static_cast<CSceneManager*>(param);
  const std::wstring temp = g_capture + L".tmp";
  // The first frame is written as soon as it is drawn, later ones every 300 ms.
  DWORD wait = 5;
  // The stop event doubles as the timer: a timeout means another round, a signal ends the thread
  // without sitting out the 300 ms.
  while (::WaitForSingleObject(g_captureStop, wait) == WAIT_TIMEOUT) {
    // The picture is renamed over the target once complete, so a reader doesn't meet a
    // half-written one. Until both steps succeed once the wait stays at 5 ms, which also limits
    // the time note to the first frame.
    if (scene->SaveLastCaptureBmp(temp.c_str()) &&
        ::MoveFileExW(temp.c_str(), g_capture.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      if (wait != 300) NoteStartupTime("first frame");
      wait = 300;
    }
  }
  return 0;
}

// Answers in turn ('|' separates them); the last one answers every later dialog.
INT_PTR AnswerFileDialog(CFileDialog&, CString& rPath, void*) {
  size_t end = g_fileAnswer.find(L'|', g_nextAnswer);
  if (end == std::wstring::npos) end = g_fileAnswer.size();
  rPath = g_fileAnswer.substr(g_nextAnswer, end - g_nextAnswer).c_str();
  // With "a|b" the first dialog gets a and the offset moves to 2; the second gets b and, no
  // separator being left, the offset stays there.
  if (end < g_fileAnswer.size()) g_nextAnswer = end + 1;
  return IDOK;
}

void DumpMenu(HMENU menu, int depth, std::string& out);
UINT AnswerPopupMenu(HMENU menu, POINT, HWND, void*) {
  std::string out;
  DumpMenu(menu, 0, out);
  Append(g_popupLog, out + "--\n");
  return 0;
}

int AnswerMessageBox(HWND, LPCWSTR text, LPCWSTR, UINT, void*) {
  Append(g_messageLog, Utf8(text ? text : L"") + "\n");
  return IDOK;
}

}  // namespace

void InstallTestSwitches() {
  g_fileAnswer = Env(L"LATHE_TEST_FILE_ANSWER");
  g_messageLog = Env(L"LATHE_TEST_MESSAGE_LOG");
  g_coreLog = Env(L"LATHE_TEST_CORE_LOG");
  g_menuLog = Env(L"LATHE_TEST_MENU_LOG");
  g_capture = Env(L"LATHE_TEST_CAPTURE");
  g_engineLog = Env(L"LATHE_TEST_ENGINE_LOG");
  g_popupLog = Env(L"LATHE_TEST_POPUP_LOG");
  if (!g_engineLog.empty()) EngineLog_Enable(true);
  if (!g_popupLog.empty()) AfxSetPopupMenuHook(AnswerPopupMenu);
  if (!g_fileAnswer.empty()) CFileDialog::SetTestHook(AnswerFileDialog);
  if (!g_messageLog.empty()) AfxSetMessageBoxHook(AnswerMessageBox);
}

void WriteCoreLogIfAsked() {
  // Handled before the early return below, so either log can be asked for without the other.
  if (!g_engineLog.empty()) {
    std::string lines;
    for (const std::string& line : EngineLog_Take()) lines += line + "\n";
    Append(g_engineLog, lines);
  }
  if (g_coreLog.empty()) return;
  std::string out;
  const int count = conTestLogCount();
  std::vector<wchar_t> name(256), args(4096);
  for (int i = 0; i < count; ++i) {
    DWORD thread = 0;
    if (!conTestLogEntry(i, name.data(), 256, args.data(), 4096, &thread)) break;
    out += Utf8(name.data()) + "(" + Utf8(args.data()) + ")\n";
  }
  Append(g_coreLog, out);
}

namespace {

// Walks the menu depth first, a submenu's items following its own line. A checked, greyed radio
// item 101 named Open at depth 1 gives "  Open|101|RCG". The count of -1 for an invalid menu skips
// the loop.
void DumpMenu(HMENU menu, int depth, std::string& out) {
  const int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    wchar_t text[256] = {0};
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    mii.dwTypeData = text;
    mii.cch = 256;
    if (!::GetMenuItemInfoW(menu, (UINT)i, TRUE, &mii)) continue;
    std::string flags;
    if (mii.fType & MFT_RADIOCHECK) flags += 'R';
    if (mii.fState & MFS_CHECKED) flags += 'C';
    if (mii.fState & MFS_DISABLED) flags += 'G';
    out += std::string((size_t)depth * 2, ' ') + Utf8(text) + "|" + std::to_string(mii.hSubMenu ? 0u : mii.wID) + "|" +
           flags + "\n";
    if (mii.hSubMenu != nullptr) DumpMenu(mii.hSubMenu, depth + 1, out);
  }
}

}  // namespace

void RecordPanelMenuIfAsked(CFrameWnd* frame, HMENU menu) {
  if (g_menuLog.empty() || frame == nullptr || menu == nullptr) return;
  // The marks a user would see when the menu opens.
  frame->UpdateMenuCmdUI(menu, TRUE);
  std::string out;
  DumpMenu(menu, 0, out);
  Append(g_menuLog, out + "--\n");
}

namespace {
std::atomic<bool> g_stormStop{false};
std::thread g_storm;
}  // namespace

void StartKeyStormIfAsked(CCNCPanel* pane) {
  // A joinable thread means a storm is already running. The thread keeps the bare pane pointer, so
  // StopKeyStorm has to return before the pane is destroyed.
  if (Env(L"LATHE_TEST_KEY_STORM").empty() || pane == nullptr || g_storm.joinable()) return;
  g_stormStop = false;
  g_storm = std::thread([pane] {
    uint8_t b0 = 0x86, key = 0, b2 = 0, state = 1;
    while (!g_stormStop.load()) {
      pane->ForwardDeviceKey(&b0, &key, &b2, &state);
      key = (uint8_t)((key + 1) % 130);
      state ^= 1;
    }
  });
}

void StopKeyStorm() {
  if (!g_storm.joinable()) return;
  g_stormStop = true;
  // Joining also empties g_storm, which permits a later start; destroying a thread object that is
  // still joinable would call std::terminate.
  g_storm.join();
}

void StartSceneCaptureIfAsked(CSceneManager* scene) {
  if (g_capture.empty() || scene == nullptr || g_captureThread != nullptr) return;
  scene->SetCaptureFrames(true);
  g_captureStop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_captureThread = ::CreateThread(nullptr, 0, CaptureLoop, scene, 0, nullptr);
}

void StopSceneCapture() {
  // Returns only after CaptureLoop has ended, so the scene must outlive this call. Clearing the
  // handles lets the capture be started again.
  if (g_captureThread == nullptr) return;
  ::SetEvent(g_captureStop);
  ::WaitForSingleObject(g_captureThread, INFINITE);
  ::CloseHandle(g_captureThread);
  ::CloseHandle(g_captureStop);
  g_captureThread = g_captureStop = nullptr;
}

namespace {

HWND g_panelText = nullptr;
WPARAM g_lastMark = 0;
LONG g_idleUpdates = 0;

// The plug-in's test build is whichever loaded module exports the inspection command.
using TestCommandFn = int (*)(const wchar_t*, int, wchar_t*, int);
// Searches a snapshot of this process's modules and stops at the first export found; null when
// there is none.
TestCommandFn FindTestCommand() {
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, ::GetCurrentProcessId());
  if (snap == INVALID_HANDLE_VALUE) return nullptr;
  TestCommandFn fn = nullptr;
  MODULEENTRY32W me{};
  me.dwSize = sizeof(me);
  for (BOOL more = ::Module32FirstW(snap, &me); more && fn == nullptr; more = ::Module32NextW(snap, &me))
    fn = reinterpret_cast<TestCommandFn>(reinterpret_cast<void*>(::GetProcAddress(me.hModule, "sysTestCommand")));
  ::CloseHandle(snap);
  return fn;
}

// Runs on the thread that created the window, so a posted mark is handled in turn with the other
// messages posted to that thread.
LRESULT CALLBACK PanelTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP + 1) g_lastMark = wp;
  if (msg == WM_APP + 2) return (LRESULT)g_lastMark;
  if (msg == WM_APP + 3) return g_idleUpdates;
  if (msg == WM_APP + 4) return g_pMachineModel != nullptr ? g_pMachineModel->GetFrameCount() : -1;
  if (msg == WM_APP + 5) {
    FILETIME created, ended, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user)) return -1;
    const ULONGLONG k = ((ULONGLONG)kernel.dwHighDateTime << 32) | kernel.dwLowDateTime;
    const ULONGLONG u = ((ULONGLONG)user.dwHighDateTime << 32) | user.dwLowDateTime;
    // Process times count in 100 ns units, 10,000 to the millisecond: 25,000,000 units give 2500.
    return (LRESULT)((k + u) / 10000);
  }
  if (msg == WM_APP + 6) {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof(pmc);
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof(pmc)) ? (LRESULT)(pmc.WorkingSetSize / 1024) : -1;
  }
  if (msg != WM_APP) return ::DefWindowProcW(hwnd, msg, wp, lp);
  TestCommandFn fn = FindTestCommand();
  if (fn == nullptr) return -2;
  std::vector<wchar_t> out(1 << 20);
  const int r = fn(L"describe", 0, out.data(), (int)out.size());
  // Append adds to what exists, so a leftover temporary file is deleted first; the rename then
  // shows the test the finished text in one step.
  const std::wstring path = Env(L"LATHE_TEST_PANEL_TEXT"), temp = path + L".tmp";
  ::DeleteFileW(temp.c_str());
  Append(temp, Utf8(out.data()));
  ::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  return r;
}

}  // namespace

void StartPanelTextIfAsked() {
  if (Env(L"LATHE_TEST_PANEL_TEXT").empty() || g_panelText != nullptr) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = PanelTextProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"LatheTestPanelText";
  ::RegisterClassW(&wc);
  // Without WS_VISIBLE it stays hidden, yet as a top-level window it can be found by its class
  // name.
  g_panelText = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
}

void NoteIdleCommandUpdate() { ++g_idleUpdates; }

void StopPanelText() {
  if (g_panelText != nullptr) ::DestroyWindow(g_panelText);
  g_panelText = nullptr;
}

bool TestMonitorsIfAsked(std::vector<placement::Monitor>& out) {
  const std::wstring list = Env(L"LATHE_TEST_MONITORS");
  if (list.empty()) return false;
  out.clear();
  size_t at = 0;
  // "0,0,1920,1080;1920,0,3840,1080" gives two monitors side by side. An entry without four
  // numbers is skipped, and the first one accepted becomes primary.
  while (at < list.size()) {
    size_t end = list.find(L';', at);
    if (end == std::wstring::npos) end = list.size();
    long v[4] = {0, 0, 0, 0};
    if (swscanf(list.substr(at, end - at).c_str(), L"%ld,%ld,%ld,%ld", &v[0], &v[1], &v[2], &v[3]) == 4) {
      placement::Monitor m;
      m.area = {v[0], v[1], v[2], v[3]};
      m.primary = out.empty();
      out.push_back(m);
    }
    at = end + 1;
  }
  return !out.empty();
}

namespace {

// Seconds since this process was created, as the benchmark that started it counts.
double SinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER a, b;
  a.LowPart = created.dwLowDateTime;
  a.HighPart = created.dwHighDateTime;
  b.LowPart = now.dwLowDateTime;
  b.HighPart = now.dwHighDateTime;
  // Both times count 100 ns units from the same epoch; a difference of 15,000,000 is 1.5 seconds.
  return double(b.QuadPart - a.QuadPart) / 1e7;
}

std::atomic<bool> g_stepsStop{false};
std::thread g_stepsWatch;

}  // namespace

void NoteStartupTime(const char* what) {
  // Read once, at the first call. The initialisation of a local static is thread-safe, which
  // matters as the capture and step threads call this too.
  static const std::wstring path = Env(L"LATHE_TEST_TIMING");
  if (path.empty()) return;
  char line[160];
  snprintf(line, sizeof(line), "%.4f %s\n", SinceProcessStart(), what);
  Append(path, line);
}

void WatchLoadStepsIfAsked(volatile LONG* steps) {
  if (Env(L"LATHE_TEST_TIMING").empty() || steps == nullptr || g_stepsWatch.joinable()) return;
  g_stepsStop = false;
  // Read here and not in the thread, so steps counted while the thread starts up are still noted.
  const LONG first = *steps;
  g_stepsWatch = std::thread([steps, first] {
    LONG seen = first;
    while (!g_stepsStop.load()) {
      const LONG now = *steps;
      if (now != seen) {
        // The counter can rise by more than one between two looks: from 3 to 6, lines for 4, 5 and
        // 6 are written with nearly the same time.
        for (LONG k = seen + 1; k <= now; ++k) NoteStartupTime(("load step " + std::to_string(k)).c_str());
        seen = now;
      }
      ::Sleep(1);
    }
  });
}

void StopWatchingLoadSteps() {
  // Has to return before the counter goes away, because the thread reads it through the pointer.
  if (!g_stepsWatch.joinable()) return;
  g_stepsStop = true;
  g_stepsWatch.join();
}
