/*
 * Builds the surroundings of a panel test and reads back what the core and the plug-in did. A
 * fixture makes a folder, starts the core on it, then loads the plug-in and opens the host window;
 * the end runs the other way, with the plug-in freed while the core is still up. The core is one
 * per process, so its path, time scale and call log are shared by whatever runs in that process.
 * The remaining helpers turn stored programs, log entries and description text into strings and
 * maps a test can compare.
 */
#include "V70BTest.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <cstdio>
#include <cwchar>

#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace v70btest {

std::wstring TestDll() { return testsupport::BinaryDir() + L"\\tests\\VantorV70B_test.dll"; }

std::wstring ProgramFolder(const char* prefix, std::initializer_list<const wchar_t*> extra) {
  // Null outside a running test, so call this from a test body or SetUp. With prefix "alarm_",
  // test V50E of PanelAlarms gets "alarm_PanelAlarms_V50E".
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string n = std::string(prefix) + info->test_suite_name() + "_" + info->name();
  // Parameterised tests name themselves "Prefix/Suite" and "Name/Param": one folder each.
  for (char& c : n)
    if (c == '/') c = '_';
  const std::wstring dir = testsupport::ScratchDir(std::wstring(n.begin(), n.end()));
  CreateDirectoryW((dir + L"\\language").c_str(), nullptr);
  CreateDirectoryW((dir + L"\\font").c_str(), nullptr);
  // Each extra name brings its own leading backslash, as it is appended to the folder unchanged.
  for (const wchar_t* sub : extra) CreateDirectoryW((dir + sub).c_str(), nullptr);
  for (const wchar_t* f : {L"strings_zh.ini", L"strings_en.ini"}) {
    std::wstring src = testsupport::SourceDir() + L"\\data\\prog\\language\\" + f;
    CopyFileW(src.c_str(), (dir + L"\\language\\" + f).c_str(), FALSE);
  }
  CopyFileW((testsupport::StageDir() + L"\\font\\lcd.ttf").c_str(), (dir + L"\\font\\lcd.ttf").c_str(), FALSE);
  return dir;
}

bool StartCore(const std::wstring& dir) {
  conTestSetProgPath(dir.c_str());
  conTestSetStoreRoot(nullptr);
  conTestSetMachineKind(0);
  conSysInitializeSysController();
  uint32_t word = 0;
  return conInitializeController(&word);
}

void StopCore() {
  // The window goes first and the threads end before the controller they work on is torn down.
  conSetSystemHwnd(nullptr);
  conQuitControllerThreads();
  conUninitializeController();
  conSysUninitializeSysController();
}

void HostPlugin(const std::wstring& dll, bool inspection, testsupport::PluginHost*& host,
                testsupport::MessageBoxRecorder*& boxes, HWND& parent) {
  // Both objects are stored in the caller's pointers before the first assertion, so a teardown can
  // still free them after a failure. An ASSERT leaves only this function: the caller needs
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  boxes = new testsupport::MessageBoxRecorder(IDOK);
  host = new testsupport::PluginHost(dll);
  ASSERT_TRUE(host->Loaded());
  if (inspection) {
    ASSERT_NE(host->sysTestCommand, nullptr);
  }
  parent = testsupport::PluginHost::CreateHostWindow(1000, 800);
}

void EndPanelTest(testsupport::PluginHost*& host, testsupport::MessageBoxRecorder*& boxes, HWND& parent) {
  delete host;
  host = nullptr;
  if (boxes)
    for (const auto& b : boxes->boxes) ADD_FAILURE() << "unexpected box: " << Narrow(b.text);
  delete boxes;
  boxes = nullptr;
  DestroyWindow(parent);
  parent = nullptr;
  // Handles what is still queued for this thread while the core is up.
  testsupport::PumpMessages();
  StopCore();
}

void ExpectExports(const std::wstring& shippedDll, const std::wstring& testDll) {
  testsupport::PluginHost shipped(shippedDll);
  ASSERT_TRUE(shipped.Loaded());
  EXPECT_TRUE(shipped.Missing().empty());
  EXPECT_EQ(shipped.sysTestCommand, nullptr);
  testsupport::PluginHost test(testDll);
  ASSERT_TRUE(test.Loaded());
  EXPECT_TRUE(test.Missing().empty());
  EXPECT_NE(test.sysTestCommand, nullptr);
}

void EndPanelTest(testsupport::PluginHost*& host, HWND& parent) {
  // The parameter is a reference to a pointer, so a null needs a variable to bind to.
  testsupport::MessageBoxRecorder* none = nullptr;
  EndPanelTest(host, none, parent);
}

std::string StoredProgram(const std::wstring& dir, int number) {
  conTestFoldJournals();  // a long program's last edits may still be in its journal only
  wchar_t name[32];
  // Pads to four digits: 100 gives O0100.cnc.
  swprintf(name, 32, L"\\programs\\O%04d.cnc", number);
  FILE* f = _wfopen((dir + name).c_str(), L"rb");
  if (!f) return "<missing>";
  std::string bytes;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  fclose(f);
  return bytes;
}

StoreFault::StoreFault(const std::wstring& dir, int number, Kind kind) {
  wchar_t name[32];
  swprintf(name, 32, L"\\programs\\O%04d.cnc", number);
  const std::wstring file = dir + name;
  if (kind == kHeld || kind == kHeldDeletable) {
    // Without FILE_SHARE_DELETE, Windows refuses to delete or rename the file while this handle is
    // open.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (kind == kHeldDeletable ? FILE_SHARE_DELETE : 0);
    // A missing file leaves the handle invalid, so Active() tells whether the fault took hold.
    m_held = CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  } else if (CreateDirectoryW((file + L".tmp~").c_str(), nullptr)) {
    // Kept only when the directory was made here, so Clear never removes one that already existed.
    m_folder = file + L".tmp~";
  }
}

// Both members are reset, so the destructor may follow an explicit Clear.
void StoreFault::Clear() {
  if (m_held != INVALID_HANDLE_VALUE) CloseHandle(m_held);
  m_held = INVALID_HANDLE_VALUE;
  if (!m_folder.empty()) RemoveDirectoryW(m_folder.c_str());
  m_folder.clear();
}

std::vector<std::wstring> CoreCalls(std::initializer_list<const wchar_t*> names) {
  std::vector<std::wstring> out;
  for (int i = 0, n = conTestLogCount(); i < n; ++i) {
    wchar_t name[64], args[512];
    DWORD thread = 0;
    if (!conTestLogEntry(i, name, 64, args, 512, &thread)) continue;
    for (const wchar_t* want : names)
      if (wcscmp(name, want) == 0) out.push_back(std::wstring(name) + L"(" + args + L")");
  }
  return out;
}

std::map<std::wstring, std::wstring> Fields(const std::wstring& text, const wchar_t* separators) {
  std::map<std::wstring, std::wstring> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(L'\n', at);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(at, end - at);
    size_t sep = line.find_first_of(separators);
    // Splits at the first separator, so "a=b=c" gives key "a" and value "b=c"; emplace keeps the
    // first of repeated keys.
    if (sep != std::wstring::npos && !line.empty() && line[0] != L'[') out.emplace(line.substr(0, sep), line.substr(sep + 1));
    at = end + 1;
  }
  return out;
}

std::string Narrow(const std::wstring& w) {
  // The explicit length leaves the terminator out of the count; empty text gives 0 and an empty
  // string.
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

std::string AlarmText() {
  wchar_t text[256] = {};
  conGetAlarmInfo(text, 256);
  return Narrow(text);
}

SlowMachine::SlowMachine() { conTestSetTimeScale(0.01); }
// Sets real time, not the earlier scale, so a test that chose another must set it again.
SlowMachine::~SlowMachine() { conTestSetTimeScale(1); }

std::wstring Section(const std::wstring& d, const wchar_t* page) {
  std::wstring head = L"[" + std::wstring(page) + L"]";
  size_t at = d.find(head);
  if (at == std::wstring::npos) return L"<no " + std::wstring(page) + L">";
  size_t end = d.find(L"\n[", at + 1);
  // Keeps the section's last newline: in "[a]\nx=1\n[b]" the next head is found at 7, so 8
  // characters are returned.
  return d.substr(at, end == std::wstring::npos ? std::wstring::npos : end + 1 - at);
}

void SetBar50x100() {
  D3DMATERIAL9 m{};
  WorkpieceRecord wp{};
  wp.values[0] = 100;
  // The radius, 25 for a diameter of 50.
  wp.values[1] = 25;
  conWPReset(&m, &m, &m, &wp);
}

RECT ControlRect(HWND panel, int id) {
  RECT r = {0, 0, 0, 0};
  HWND c = GetDlgItem(panel, id);
  if (!c) return r;
  GetWindowRect(c, &r);
  // Converts the RECT from screen to panel coordinates as two points, its top left and bottom
  // right corners.
  MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace v70btest
