// The host program driven from outside: window messages in, the controller core's call log,
// message-box texts, the registry and files out. The tests run Lathe_test.exe (the program with
// the test switches of src/TestSwitches.h) from the test program folder, which mirrors the staged
// one; one test runs the shipped Lathe.exe from the staged folder to see that it has none.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <controllor_test.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

const wchar_t kFrameClass[] = L"QzCutvora_ClassName";
const unsigned kRibbonId = 0xE806;

// Emptied once per run; each test names its own files.
std::wstring Scratch() {
  static const std::wstring dir = testsupport::ScratchDir(L"lathe_e2e");
  return dir;
}

using testsupport::IniInt;
using testsupport::ReadAll;

std::string Utf8(const std::wstring& w) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// How many lines start with "name(".
int Count(const std::vector<std::string>& log, const std::string& name) {
  int n = 0;
  for (const std::string& line : log) n += line.compare(0, name.size() + 1, name + "(") == 0 ? 1 : 0;
  return n;
}

// Index of the first (or last) line that starts with "name(".
int Find(const std::vector<std::string>& log, const std::string& name, bool last = false) {
  int found = -1;
  for (int i = 0; i < (int)log.size(); ++i) {
    if (log[i].compare(0, name.size() + 1, name + "(") == 0) {
      found = i;
      if (!last) break;
    }
  }
  return found;
}

// What loads a scene (the program's start, a machine switch) takes seconds on a quiet machine and
// can take minutes on a slow one kept busy by others.
constexpr DWORD kSceneLimit = 180000;

struct Env {
  std::wstring coreLog, messageLog, fileAnswer, capture, engineLog, popupLog;
  std::wstring timing;  // moments the program notes as they happen (the core's log comes at its end)
  std::wstring programDir;  // Lathe_test.exe's folder when not the test program folder
};

// Lathe_test.exe's folder: copies of the staged program folder's files.
std::wstring ProgramDir() { return testsupport::BinaryDir() + L"\\testprogram"; }

using testsupport::CopyTree;

// A program folder of the test's own: a copy of the staged one (small) with Lathe_test.exe, less
// the file `without`.
std::wstring OwnProgramFolder(const std::wstring& name, const std::wstring& without) {
  const std::wstring dir = testsupport::ScratchDir(name);
  CopyTree(testsupport::StageDir(), dir, without);
  ::CopyFileW((ProgramDir() + L"\\Lathe_test.exe").c_str(), (dir + L"\\Lathe_test.exe").c_str(), FALSE);
  return dir;
}

class Lathe {
 public:
  enum Build { kTest, kShipped };
  explicit Lathe(const Env& env, Build build = kTest) {
    ::SetEnvironmentVariableW(L"LATHE_TEST_CORE_LOG", env.coreLog.empty() ? nullptr : env.coreLog.c_str());
    ::SetEnvironmentVariableW(L"LATHE_TEST_MESSAGE_LOG", env.messageLog.empty() ? nullptr : env.messageLog.c_str());
    ::SetEnvironmentVariableW(L"LATHE_TEST_FILE_ANSWER", env.fileAnswer.empty() ? nullptr : env.fileAnswer.c_str());
    ::SetEnvironmentVariableW(L"LATHE_TEST_CAPTURE", env.capture.empty() ? nullptr : env.capture.c_str());
    ::SetEnvironmentVariableW(L"LATHE_TEST_ENGINE_LOG", env.engineLog.empty() ? nullptr : env.engineLog.c_str());
    ::SetEnvironmentVariableW(L"LATHE_TEST_POPUP_LOG", env.popupLog.empty() ? nullptr : env.popupLog.c_str());
    ::SetEnvironmentVariableW(L"LATHE_TEST_TIMING", env.timing.empty() ? nullptr : env.timing.c_str());
    const std::wstring dir = !env.programDir.empty() ? env.programDir
                             : build == kTest     ? ProgramDir()
                                                  : testsupport::StageDir();
    std::wstring exe = dir + (build == kTest ? L"\\Lathe_test.exe" : L"\\Lathe.exe");
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    ok_ = ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi_) !=
          FALSE;
    ::SetEnvironmentVariableW(L"LATHE_TEST_CORE_LOG", nullptr);
    ::SetEnvironmentVariableW(L"LATHE_TEST_MESSAGE_LOG", nullptr);
    ::SetEnvironmentVariableW(L"LATHE_TEST_FILE_ANSWER", nullptr);
    ::SetEnvironmentVariableW(L"LATHE_TEST_CAPTURE", nullptr);
    ::SetEnvironmentVariableW(L"LATHE_TEST_ENGINE_LOG", nullptr);
    ::SetEnvironmentVariableW(L"LATHE_TEST_POPUP_LOG", nullptr);
    ::SetEnvironmentVariableW(L"LATHE_TEST_TIMING", nullptr);
  }
  ~Lathe() {
    if (!ok_) return;
    if (::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      if (HWND h = Window()) ::PostMessageW(h, WM_CLOSE, 0, 0);
      testsupport::EndProcess(pi_.hProcess, 30000);
    }
    // Whatever a test expects of the ending, a crash is never it.
    DWORD code = 0;
    ::GetExitCodeProcess(pi_.hProcess, &code);
    if ((code & 0xF0000000u) == 0xC0000000u) ADD_FAILURE() << "the program crashed: exception 0x" << std::hex << code;
    ::CloseHandle(pi_.hThread);
    ::CloseHandle(pi_.hProcess);
  }
  bool started() const { return ok_; }
  // The main window of this process once it is visible.
  HWND WaitWindow(DWORD ms = 30000) {
    DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < ms) {
      if (HWND h = Window()) {
        if (::IsWindowVisible(h)) return h;
      }
      if (::WaitForSingleObject(pi_.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  HWND Window() const {
    return testsupport::FindTopWindow(pi_.dwProcessId,
                                      [](HWND h) { return testsupport::ClassOf(h) == kFrameClass; });
  }
  // Closed from its frame, the program ends cleanly within `ms`.
  void CloseAndExpectCleanExit(HWND frame, DWORD ms) {
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(WaitExit(ms, &code));
    EXPECT_EQ(0u, code);
  }
  bool WaitExit(DWORD ms, DWORD* code) {
    if (::WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return false;
    ::GetExitCodeProcess(pi_.hProcess, code);
    return true;
  }
  bool Running() const { return ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  DWORD pid() const { return pi_.dwProcessId; }

 private:
  PROCESS_INFORMATION pi_{};
  bool ok_ = false;
};

// The window's pixels read through its window DC. Saved as a 32-bit BMP; pixels returned
// top-down, 0x00RRGGBB.
bool ScreenShot(HWND hwnd, const std::wstring& path, int& w, int& h, std::vector<DWORD>& px) {
  std::basic_string<DWORD> pixels;
  if (!testsupport::CaptureWindow(hwnd, w, h, pixels)) return false;
  px.assign(pixels.begin(), pixels.end());
  return testsupport::SaveBmp(path, w, h, pixels);
}

bool WaitFile(const std::wstring& path, DWORD ms) {
  DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    ::Sleep(50);
  }
  return false;
}

DWORD RegistryFirst() {
  HKEY root = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvanto_Lathe", 0, KEY_READ, &root) != ERROR_SUCCESS) return 0;
  DWORD value = 0;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD n = 256;
    if (::RegEnumKeyExW(root, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    DWORD size = sizeof(value), type = 0;
    std::wstring sub = std::wstring(name) + L"\\Settings";
    if (::RegGetValueW(root, sub.c_str(), L"First", RRF_RT_REG_DWORD, &type, &value, &size) == ERROR_SUCCESS) break;
  }
  ::RegCloseKey(root);
  return value;
}

// The language texts the program shows, read from the staged folder as the program does.
std::wstring Lan(const wchar_t* key) {
  static bool init = [] {
    conTestSetProgPath(testsupport::StageDir().c_str());
    conSysInitializeSysController();
    return true;
  }();
  (void)init;
  return conSysLoadLanString(key);
}

std::wstring Lan2(const wchar_t* key) {
  Lan(L"APP_TITLE");
  return conSysLoadLanString2(key);
}

}  // namespace

TEST(LatheE2E, FirstRunShowsTheFrameAndShutsDownInOrder) {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvanto_Lathe");
  ASSERT_EQ(0u, RegistryFirst());
  Env env;
  env.coreLog = Scratch() + L"\\core.log";
  env.messageLog = Scratch() + L"\\messages.log";
  env.fileAnswer = Scratch() + L"\\saved.wp";
  env.capture = Scratch() + L"\\first_capture.bmp";
  ::DeleteFileW(env.capture.c_str());
  Lathe app(env);
  ASSERT_TRUE(app.started());
  HWND frame = app.WaitWindow();
  ASSERT_NE(nullptr, frame) << "no visible window of class QzCutvora_ClassName";
  // The scene's first frame ends the load, whose own clamp placement would otherwise follow the
  // one sent below on a slow machine.
  ASSERT_TRUE(WaitFile(env.capture, 60000)) << "the scene never drew";

  wchar_t title[256] = {0};
  ::GetWindowTextW(frame, title, 256);
  EXPECT_EQ(Lan(L"APP_TITLE"), std::wstring(title));
  HWND ribbon = ::GetDlgItem(frame, kRibbonId);
  ASSERT_NE(nullptr, ribbon) << "no ribbon bar";
  RECT rf, rr;
  ::GetClientRect(frame, &rf);
  ::GetWindowRect(ribbon, &rr);
  EXPECT_TRUE(::IsWindowVisible(ribbon));
  EXPECT_GE(rr.right - rr.left, rf.right - rf.left - 4) << "the ribbon spans the frame";
  EXPECT_EQ(1u, RegistryFirst()) << "first run writes Settings/First = 1";

  // The screenshot is kept as an artifact; a few pixels say the parts are where they belong.
  std::wstring shot = testsupport::BinaryDir() + L"\\lathe_e2e_screenshot.bmp";
  HWND paneWnd = ::GetDlgItem(frame, 298);
  ASSERT_NE(nullptr, paneWnd) << "no panel pane";
  int w = 0, h = 0;
  std::vector<DWORD> px;
  RECT wr, cr, pane;
  auto at = [&](int x, int y) { return px[(size_t)(y - wr.top) * w + (x - wr.left)] & 0xFFFFFF; };
  // The 3-D view's place, between the ribbon and the pane, is dark: black until the scene draws
  // there, the scene's own dark ground once it has. The ribbon is drawn in the light look.
  auto view = [&] { return at((wr.left + pane.left) / 2, (rr.bottom + wr.bottom) / 2); };
  auto rib = [&] { return at(rr.left + (rr.right - rr.left) * 3 / 4, rr.bottom - 4); };
  auto dark = [](DWORD c) { return std::max({c & 0xFF, (c >> 8) & 0xFF, c >> 16}) < 0x60u; };
  bool shotTaken = false;
  // Shot again until the frame shows painted (its parts may paint a moment apart).
  testsupport::PumpUntil([&] {
    ::GetWindowRect(frame, &wr);
    ::GetWindowRect(ribbon, &rr);
    ::GetWindowRect(paneWnd, &pane);
    shotTaken = ScreenShot(frame, shot, w, h, px) && w == wr.right - wr.left && h == wr.bottom - wr.top;
    return shotTaken && dark(view()) && (rib() & 0xFF) > 0xA0u;
  });
  ASSERT_TRUE(shotTaken);
  EXPECT_TRUE(::IsWindowVisible(paneWnd));
  EXPECT_GE(pane.right - pane.left, 200);
  EXPECT_GE(pane.right, wr.right - 16) << "the pane docks on the right";
  ::GetClientRect(frame, &cr);
  EXPECT_TRUE(dark(view())) << std::hex << view();
  EXPECT_GT((rib() & 0xFF), 0xA0u) << std::hex << rib();

  // F4 reaches the core's section-wire mode; the key goes no further.
  ::PostMessageW(frame, WM_KEYDOWN, VK_F4, 0x003E0001);
  ::PostMessageW(frame, WM_KEYDOWN, VK_F3, 0x003D0001);
  ::PostMessageW(frame, WM_KEYDOWN, VK_F5, 0x003F0001);
  // The clamp dialog's placement message: kind in wParam, height in lParam.
  ::SendMessageW(frame, 2104, 2, 35);
  // The help button's command goes to the core.
  ::PostMessageW(frame, WM_COMMAND, 163, 0);
  // Saving the workpiece through the ribbon command writes the file the dialog answered.
  ::PostMessageW(frame, WM_COMMAND, 178, 0);
  EXPECT_TRUE(WaitFile(env.fileAnswer, 30000)) << "workpiece file not written";

  ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 30000));

  std::vector<std::string> log = Lines(ReadAll(env.coreLog));
  ASSERT_FALSE(log.empty()) << "no core log";
  EXPECT_EQ(0, Find(log, "conSysInitializeSysController"));
  int wire = Find(log, "conWPRenderInSectionWire");
  int write = Find(log, "conWriteWP");
  int quitThreads = Find(log, "conQuitControllerThreads");
  int uninit = Find(log, "conUninitializeController");
  int sysUninit = Find(log, "conSysUninitializeSysController", true);
  EXPECT_GE(wire, 0);
  EXPECT_GT(Find(log, "conRenderInWireframe"), wire);
  EXPECT_GT(Find(log, "conWPRenderInSectionSolid"), wire);
  int clamp = Find(log, "conClampPlace", true);
  ASSERT_GE(clamp, 0);
  EXPECT_NE(std::string::npos, log[clamp].find("2")) << log[clamp];
  EXPECT_NE(std::string::npos, log[clamp].find("35")) << log[clamp];
  EXPECT_GE(Find(log, "conSysOpenHelp"), 0);
  ASSERT_GE(write, 0);
  EXPECT_NE(std::string::npos, log[write].find("saved.wp"));
  ASSERT_GE(quitThreads, 0);
  EXPECT_GT(quitThreads, write);
  EXPECT_LT(quitThreads, uninit);
  EXPECT_EQ((int)log.size() - 1, sysUninit) << "the system part goes last";
  EXPECT_EQ(1, Find(log, "conInitializeController") - Find(log, "conSysInitializeSysController") > 0 ? 1 : 0);
  EXPECT_EQ(std::string(), ReadAll(env.messageLog)) << "no message box on a clean start";
}

TEST(LatheE2E, SecondStartSaysItRunsAndLeavesTheFirst) {
  Env env1;
  Lathe first(env1);
  ASSERT_TRUE(first.started());
  HWND frame = first.WaitWindow();
  ASSERT_NE(nullptr, frame);

  Env env2;
  env2.messageLog = Scratch() + L"\\second_messages.log";
  env2.coreLog = Scratch() + L"\\second_core.log";
  Lathe second(env2);
  ASSERT_TRUE(second.started());
  DWORD code = 0;
  ASSERT_TRUE(second.WaitExit(30000, &code)) << "the second start did not end";
  EXPECT_EQ(Utf8(Lan(L"APP_STARTEDUP")) + "\n", ReadAll(env2.messageLog));
  std::vector<std::string> log = Lines(ReadAll(env2.coreLog));
  ASSERT_FALSE(log.empty());
  EXPECT_LT(Find(log, "conInitializeController"), 0) << "the controller proper stays down";
  EXPECT_EQ((int)log.size() - 1, Find(log, "conSysUninitializeSysController", true));

  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(::IsWindow(frame));
  EXPECT_TRUE(::IsWindowVisible(frame));
}

// The three ways the host reaches config.ini (the core's text and integer calls and the Windows
// profile functions) see one file: the shipped one, copied.
TEST(LatheConfigFile, ThreeRoadsShareOneFile) {
  std::wstring dir = testsupport::ScratchDir(L"lathe_config_roads");
  ASSERT_TRUE(::CopyFileW((testsupport::StageDir() + L"\\config.ini").c_str(), (dir + L"\\config.ini").c_str(), FALSE));
  conTestSetProgPath(dir.c_str());
  std::wstring path = dir + L"\\config.ini";

  wchar_t buf[260] = {0};
  ASSERT_TRUE(conSysReadConfig(L"\\config.ini", L"SYSTEM", L"system", buf, 128));
  EXPECT_STREQ(L"VantorV70B.dll", buf);
  ::GetPrivateProfileStringW(L"CLAMP0", L"posz", L"", buf, 260, path.c_str());
  EXPECT_STREQ(L"30", buf);
  EXPECT_EQ(1, conIniReadInt(L"MODEL", L"showbody"));

  // Written by one road, read by the others.
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MODEL", L"showtip", L"0", path.c_str()));
  EXPECT_EQ(0, conIniReadInt(L"MODEL", L"showtip"));
  ASSERT_TRUE(conIniWriteInt(L"MODEL", L"showbody", 0));
  ::GetPrivateProfileStringW(L"MODEL", L"showbody", L"", buf, 260, path.c_str());
  EXPECT_STREQ(L"0", buf);
  ASSERT_TRUE(conSysWriteConfig(L"\\config.ini", L"SYSTEM", L"panel", L"3"));
  EXPECT_EQ(3, (int)::GetPrivateProfileIntW(L"SYSTEM", L"panel", -1, path.c_str()));
  EXPECT_EQ(3, conIniReadInt(L"SYSTEM", L"panel"));
  conTestSetProgPath(nullptr);
}

namespace {

HWND WaitDialog(DWORD pid, int controlId, DWORD ms) {
  DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    HWND found = testsupport::FindTopWindow(pid, [&](HWND h) {
      return testsupport::ClassOf(h) == L"#32770" && ::IsWindowVisible(h) && ::GetDlgItem(h, controlId);
    });
    if (found) return found;
    ::Sleep(50);
  }
  return nullptr;
}

}  // namespace

// The options command: the values accepted in the Options dialog reach config.ini and the core.
TEST(LatheE2E, OptionsRoundTripIntoConfig) {
  std::wstring folder = ProgramDir();
  if (::GetFileAttributesW((folder + L"\\Options.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "Options.dll is not built";
  std::wstring config = folder + L"\\config.ini";
  std::string original = ReadAll(config);
  ASSERT_FALSE(original.empty());
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MODEL", L"showbody", L"1", config.c_str()));

  Env env;
  env.coreLog = Scratch() + L"\\options_core.log";
  env.capture = Scratch() + L"\\options_capture.bmp";
  {
    Lathe app(env);
    ASSERT_TRUE(app.started());
    HWND frame = app.WaitWindow();
    ASSERT_NE(nullptr, frame);
    // The options are for a program that stands: the scene load writes its own switches first.
    ASSERT_TRUE(WaitFile(env.capture, 60000)) << "the scene did not load";
    DWORD pid = 0;
    ::GetWindowThreadProcessId(frame, &pid);
    ::PostMessageW(frame, WM_COMMAND, 166, 0);
    const int kShowBody = 1002;
    HWND dlg = WaitDialog(pid, kShowBody, 30000);
    ASSERT_NE(nullptr, dlg) << "the options dialog did not open";
    EXPECT_EQ(BST_CHECKED, (int)::SendMessageW(::GetDlgItem(dlg, kShowBody), BM_GETCHECK, 0, 0))
        << "the dialog starts from the stored value";
    ::SendMessageW(::GetDlgItem(dlg, kShowBody), BM_CLICK, 0, 0);
    ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    DWORD start = ::GetTickCount();
    while (::IsWindow(dlg) && ::GetTickCount() - start < 15000) ::Sleep(50);
    EXPECT_FALSE(::IsWindow(dlg));
    testsupport::PumpUntil(
        [&] { return IniInt(config, "MODEL", "showbody", -1) == 0; });
    EXPECT_EQ(0, IniInt(config, "MODEL", "showbody", -1));
    // Every option reopens as it was accepted, whether config.ini holds it or not.
    auto reopen = [&] {
      ::PostMessageW(frame, WM_COMMAND, 166, 0);
      return WaitDialog(pid, kShowBody, 30000);
    };
    auto close = [&](HWND d, int button) {
      ::PostMessageW(d, WM_COMMAND, button, 0);
      const DWORD t0 = ::GetTickCount();
      while (::IsWindow(d) && ::GetTickCount() - t0 < 15000) ::Sleep(50);
    };
    const int boxes[] = {1001, kShowBody, 1003, 1004, 1005};
    int accepted[5] = {0};
    dlg = reopen();
    ASSERT_NE(nullptr, dlg);
    for (int i = 0; i < 5; ++i) {
      HWND box = ::GetDlgItem(dlg, boxes[i]);
      if (::IsWindowEnabled(box)) ::SendMessageW(box, BM_CLICK, 0, 0);
      accepted[i] = (int)::SendMessageW(box, BM_GETCHECK, 0, 0);
    }
    close(dlg, IDOK);
    dlg = reopen();
    ASSERT_NE(nullptr, dlg);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(accepted[i], (int)::SendMessageW(::GetDlgItem(dlg, boxes[i]), BM_GETCHECK, 0, 0))
          << "option " << boxes[i] << " did not reopen as it was accepted";
    close(dlg, IDCANCEL);
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    DWORD code = 0;
    EXPECT_TRUE(app.WaitExit(30000, &code));
  }
  std::vector<std::string> log = Lines(ReadAll(env.coreLog));
  // The scene load writes show-body back as it read it; the dialog's values follow: 0, then 1 again.
  std::vector<int> writes;
  for (int i = 0; i < (int)log.size(); ++i)
    if (log[i].compare(0, 15, "conIniWriteInt(") == 0 && log[i].find("showbody") != std::string::npos)
      writes.push_back(i);
  ASSERT_GE(writes.size(), 2u) << "showbody not written through the core";
  const int write = writes.back();
  EXPECT_NE(std::string::npos, log[writes[writes.size() - 2]].find(", 0)"));
  EXPECT_NE(std::string::npos, log[write].find(", 1)"));
  EXPECT_GT(Find(log, "conSetShowTrace", true), write) << "the trace switch follows";

  std::ofstream restore(config.c_str(), std::ios::binary | std::ios::trunc);
  restore << original;
}

namespace {

// The splash (and analysis) dialog of process `pid`, or null.
HWND Splash(DWORD pid) {
  return testsupport::FindTopWindow(pid, [](HWND h) { return testsupport::ClassOf(h) == L"ProgressBarDlg_Quorvex"; });
}

bool ShowsText(HWND dialog, const std::wstring& text) {
  return testsupport::FindChildWindow(dialog, [&](HWND h) { return testsupport::TextOf(h) == text; }) != nullptr;
}

bool WaitGone(HWND h, DWORD ms) {
  DWORD start = ::GetTickCount();
  while (::IsWindow(h) && ::GetTickCount() - start < ms) ::Sleep(50);
  return !::IsWindow(h);
}

}  // namespace

// The shipped Lathe.exe has no test switches: with every test variable set, and a message-box
// hook address in the environment of the kind the framework once published, it asks a person
// through real dialogs, writes no log and follows no address.
TEST(LatheE2E, ShippedProgramIgnoresTheTestVariables) {
  Env env;
  env.coreLog = Scratch() + L"\\shipped_core.log";
  env.messageLog = Scratch() + L"\\shipped_messages.log";
  env.fileAnswer = Scratch() + L"\\shipped_saved.wp";
  env.capture = Scratch() + L"\\shipped_capture.bmp";
  // The staged folder as a user copies it, but a copy: other tests read the staged one meanwhile.
  env.programDir = testsupport::ScratchDir(L"lathe_e2e_shipped");
  CopyTree(testsupport::StageDir(), env.programDir, L"");
  ::SetEnvironmentVariableW(L"LATHE_AFX_MSGBOX_HOOK", L"10");
  Lathe first(env, Lathe::kShipped);
  ASSERT_TRUE(first.started());
  HWND frame = first.WaitWindow();
  ASSERT_NE(nullptr, frame);

  // The save command opens the real file dialog; the planted answer is not taken.
  ::PostMessageW(frame, WM_COMMAND, 178, 0);
  HWND files = WaitDialog(first.pid(), IDCANCEL, 30000);
  ASSERT_NE(nullptr, files) << "no file dialog for a person";
  ::PostMessageW(files, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitGone(files, 15000));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(env.fileAnswer.c_str()));

  // A second start shows its message box to a person.
  {
    Lathe second(env, Lathe::kShipped);
    ASSERT_TRUE(second.started());
    HWND box = WaitDialog(second.pid(), IDOK, 30000);
    ASSERT_NE(nullptr, box) << "no message box for a person";
    EXPECT_TRUE(ShowsText(box, Lan(L"APP_STARTEDUP")));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    DWORD code = 0;
    ASSERT_TRUE(second.WaitExit(30000, &code));
    EXPECT_LT(code, 0xC0000000u) << std::hex << code;
  }
  ::SetEnvironmentVariableW(L"LATHE_AFX_MSGBOX_HOOK", nullptr);

  ASSERT_NO_FATAL_FAILURE(first.CloseAndExpectCleanExit(frame, 15000));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(env.coreLog.c_str())) << "a core log was written";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(env.messageLog.c_str())) << "a message log was written";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(env.capture.c_str())) << "a scene capture was written";
}

// ---- the 3-D scene ----------------------------------------------------------------------------------

namespace {

// Puts a staged file back as it was when the test ends, however it ends. A copy beside it outlives
// a run killed half-way (a timeout), so the next run starts from the staged file, not from what the
// killed run had written.
class KeepFile {
 public:
  explicit KeepFile(const std::wstring& path) : path_(path), kept_(path + L".kept") {
    if (::GetFileAttributesW(kept_.c_str()) != INVALID_FILE_ATTRIBUTES)
      ::CopyFileW(kept_.c_str(), path_.c_str(), FALSE);
    text_ = ReadAll(path_);
    ::CopyFileW(path_.c_str(), kept_.c_str(), FALSE);
  }
  ~KeepFile() {
    {
      std::ofstream out(path_.c_str(), std::ios::binary | std::ios::trunc);
      out << text_;
    }
    ::DeleteFileW(kept_.c_str());
  }

 private:
  std::wstring path_, kept_;
  std::string text_;
};

// A file moved aside for the test and moved back afterwards.
class FileAside {
 public:
  explicit FileAside(const std::wstring& path) : path_(path), ok_(::MoveFileW(path.c_str(), (path + L".aside").c_str()) != FALSE) {}
  ~FileAside() {
    if (ok_) ::MoveFileW((path_ + L".aside").c_str(), path_.c_str());
  }
  bool ok() const { return ok_; }

 private:
  std::wstring path_;
  bool ok_;
};

bool ReadCapture(const std::wstring& path, int& w, int& h, std::vector<DWORD>& px) {
  std::string bytes = ReadAll(path);
  if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER ih;
  memcpy(&ih, bytes.data() + sizeof(BITMAPFILEHEADER), sizeof(ih));
  w = ih.biWidth;
  h = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  const size_t off = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  if (w <= 0 || h <= 0 || bytes.size() < off + (size_t)w * h * 4) return false;
  px.resize((size_t)w * h);
  memcpy(px.data(), bytes.data() + off, px.size() * 4);
  return true;
}

// Waits until the scene has drawn a frame (the capture file appears), noting every status text the
// splash shows on the way.
bool WaitScene(Lathe& app, const std::wstring& capture, std::vector<std::wstring>* texts, DWORD ms = kSceneLimit) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    if (::GetFileAttributesW(capture.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    if (!app.Running()) return false;
    // A program of an earlier test that had not gone yet: this one says so and waits for its OK.
    static const std::wstring runs = Lan(L"APP_STARTEDUP");
    auto saysItRuns = [](HWND h) {
      return testsupport::ClassOf(h) == L"#32770" &&
             testsupport::FindChildWindow(h, [](HWND c) { return testsupport::TextOf(c) == runs; }) != nullptr;
    };
    if (testsupport::FindTopWindow(app.pid(), saysItRuns) != nullptr) {
      ADD_FAILURE() << "the program says another one runs";
      return false;
    }
    const HWND splash = Splash(app.pid());
    if (splash != nullptr && texts != nullptr) {
      wchar_t text[256] = {0};
      DWORD_PTR r = 0;
      ::SendMessageTimeoutW(::GetDlgItem(splash, 1343), WM_GETTEXT, 256, (LPARAM)text, SMTO_ABORTIFHUNG, 500, &r);
      if (text[0] && (texts->empty() || texts->back() != text)) texts->push_back(text);
    }
    // Each look walks every window of the desktop: looked at too often, it takes the processor
    // from the program starting on a machine of two busy cores.
    ::Sleep(20);
  }
  return false;
}

// The frame of a started program once its scene has drawn a frame; null when either did not come.
HWND SceneFrame(Lathe& app, const Env& env) {
  return app.started() && WaitScene(app, env.capture, nullptr) ? app.WaitWindow() : nullptr;
}

// Load-step texts as the log names them, in the order they were asked for ("APP_LOAD_TIPS" is the
// tips panel's caption, not a step).
std::vector<std::string> LoadKeys(const std::vector<std::string>& log) {
  std::vector<std::string> keys;
  for (const std::string& line : log) {
    const std::string head = "conSysLoadLanString(\"APP_LOAD_";
    if (line.compare(0, head.size(), head) == 0 && line.find("APP_LOAD_TIPS") == std::string::npos) keys.push_back(line.substr(head.size() - 9, line.find('"', head.size()) - head.size() + 9));
  }
  return keys;
}

bool WaitIndex(const std::wstring& config, int index, DWORD ms) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    if (IniInt(config, "MACHINE", "index", -1) == index) return true;
    ::Sleep(50);
  }
  return false;
}

}  // namespace

TEST(LatheScene, TheSplashLoadsTheMachineAndTheMenuSwitchesMachines) {
  const std::wstring config = ProgramDir() + L"\\config.ini";
  KeepFile keep(config);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  Env env;
  env.coreLog = Scratch() + L"\\scene_core.log";
  env.messageLog = Scratch() + L"\\scene_messages.log";
  env.capture = Scratch() + L"\\scene_capture.bmp";
  Lathe app(env);
  ASSERT_TRUE(app.started());
  std::vector<std::wstring> shown;
  ASSERT_TRUE(WaitScene(app, env.capture, &shown)) << "no frame of the scene";
  HWND frame = app.WaitWindow();
  ASSERT_NE(nullptr, frame);

  // The machine is drawn where the view is: not the background colour. The capture is read again
  // until it shows (the first frames may come before the machine's).
  const DWORD bg = 0x3C4A5A;
  int w = 0, h = 0;
  std::vector<DWORD> px;
  size_t other = 0;
  bool read = false;
  testsupport::PumpUntil([&] {
    read = ReadCapture(env.capture, w, h, px);
    other = 0;
    for (DWORD p : px)
      if ((p & 0xFFFFFF) != bg) other++;
    return read && other > px.size() / 5 && (px[(size_t)(h / 2) * w + w / 2] & 0xFFFFFF) != bg;
  });
  ASSERT_TRUE(read);
  std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  ::CreateDirectoryW(shots.c_str(), nullptr);
  ::CopyFileW(env.capture.c_str(), (shots + L"\\lathe_scene.bmp").c_str(), FALSE);
  EXPECT_GT(w, 200);
  EXPECT_GT(h, 200);
  EXPECT_GT(other, px.size() / 5) << "the machine hardly shows";
  EXPECT_NE(px[(size_t)(h / 2) * w + w / 2] & 0xFFFFFF, bg);

  // Every status text the splash showed is a load step's, in the load's order.
  const wchar_t* order[] = {L"APP_LOAD_INIENGINE", L"APP_LOAD_CREATEMODLE", L"APP_LOAD_CREATETM",
                            L"APP_LOAD_CREATETLLIST", L"APP_LOAD_READPAR", L"APP_LOAD_SETCTRL",
                            L"APP_LOAD_CREATEWP", L"APP_LOAD_INICOOL", L"APP_LOAD_READFILE", L"APP_LOAD_CREATEWH"};
  size_t at = 0;
  for (const std::wstring& t : shown) {
    while (at < sizeof(order) / sizeof(order[0]) && Lan(order[at]) != t) at++;
    EXPECT_LT(at, sizeof(order) / sizeof(order[0])) << "unexpected or out-of-order status text";
  }

  // The machine menu's items switch machines and the choice is kept.
  for (int index : {1, 2, 0}) {
    ::PostMessageW(frame, WM_COMMAND, 182 + index, 0);
    EXPECT_TRUE(WaitIndex(config, index, kSceneLimit)) << "machine " << index;
  }
  ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
  EXPECT_EQ(std::string(), ReadAll(env.messageLog));

  std::vector<std::string> log = Lines(ReadAll(env.coreLog));
  const std::vector<std::string> keys = {"APP_LOAD_INIENGINE",   "APP_LOAD_CREATEMODLE", "APP_LOAD_CREATETM",
                                         "APP_LOAD_CREATETLLIST", "APP_LOAD_READPAR",     "APP_LOAD_SETCTRL",
                                         "APP_LOAD_CREATEWP",     "APP_LOAD_INICOOL",     "APP_LOAD_READFILE",
                                         "APP_LOAD_READFILE",     "APP_LOAD_CREATEWH"};
  EXPECT_EQ(LoadKeys(log), keys);
  // The scene's "ready" follows its last step and its positions (plug-in starts say "ready" too).
  int lastStep = -1;
  for (int i = 0; i < (int)log.size(); ++i)
    if (log[i].find("\"APP_LOAD_CREATEWH\"") != std::string::npos) lastStep = i;
  ASSERT_GE(lastStep, 0);
  int initPos = -1, ready = -1;
  for (int i = lastStep + 1; i < (int)log.size() && ready < 0; ++i) {
    if (initPos < 0 && log[i].compare(0, 11, "conInitPos(") == 0) initPos = i;
    if (initPos >= 0 && log[i].compare(0, 15, "conSystemReady(") == 0) ready = i;
  }
  EXPECT_GT(initPos, lastStep) << "no positions after the scene stood";
  EXPECT_GT(ready, initPos) << "no ready after the positions";
  int switches = 0;
  for (const std::string& line : log) switches += line.compare(0, 17, "conSwitchMachine(") == 0 ? 1 : 0;
  EXPECT_EQ(switches, 3);
}

TEST(LatheScene, AMissingModelFileLeavesThePreviousMachineAndSaysSo) {
  const std::wstring stage = ProgramDir(), config = stage + L"\\config.ini";
  KeepFile keep(config);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  FileAside aside(stage + L"\\models\\lathe_slant.x");
  ASSERT_TRUE(aside.ok());
  Env env;
  env.messageLog = Scratch() + L"\\missing_messages.log";
  env.capture = Scratch() + L"\\missing_capture.bmp";
  Lathe app(env);
  HWND frame = SceneFrame(app, env);
  ASSERT_NE(nullptr, frame);
  ::PostMessageW(frame, WM_COMMAND, 183, 0);
  ASSERT_TRUE(WaitFile(env.messageLog, 30000)) << "no word of the failed switch";
  testsupport::PumpUntil([&] {
    const std::string log = ReadAll(env.messageLog);
    return log.find(Utf8(Lan(L"APP_SWITCH_FAILED"))) != std::string::npos && log.find("lathe_slant.x") != std::string::npos;
  });
  const std::string said = ReadAll(env.messageLog);
  EXPECT_NE(std::string::npos, said.find(Utf8(Lan(L"APP_SWITCH_FAILED")))) << said;
  EXPECT_NE(std::string::npos, said.find("lathe_slant.x")) << said;
  EXPECT_EQ(0, IniInt(config, "MACHINE", "index", -1));
  // The scene keeps drawing the machine it had.
  ::DeleteFileW(env.capture.c_str());
  ASSERT_TRUE(WaitFile(env.capture, 30000));
  int w = 0, h = 0;
  std::vector<DWORD> px;
  bool read = false;
  testsupport::PumpUntil([&] {
    read = ReadCapture(env.capture, w, h, px);
    return read && (px[(size_t)(h / 2) * w + w / 2] & 0xFFFFFF) != 0x3C4A5Au;
  });
  ASSERT_TRUE(read);
  EXPECT_NE(px[(size_t)(h / 2) * w + w / 2] & 0xFFFFFF, 0x3C4A5Au);
  EXPECT_TRUE(app.Running());
  ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
}

TEST(LatheScene, WorkpieceAndClampDialogsReachTheScene) {
  const std::wstring stage = ProgramDir(), config = stage + L"\\config.ini";
  if (::GetFileAttributesW((stage + L"\\Options.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "Options.dll is not built";
  KeepFile keep(config);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  Env env;
  env.coreLog = Scratch() + L"\\dialogs_core.log";
  env.capture = Scratch() + L"\\dialogs_capture.bmp";
  env.fileAnswer = Scratch() + L"\\dialogs.wp";
  {
    Lathe app(env);
    HWND frame = SceneFrame(app, env);
    ASSERT_NE(nullptr, frame);
    DWORD pid = app.pid();

    ::PostMessageW(frame, WM_COMMAND, 49903, 0);
    HWND wp = WaitDialog(pid, 1102, 30000);
    ASSERT_NE(nullptr, wp) << "the workpiece dialog did not open";
    auto set = [&](HWND dlg, int id, const wchar_t* text) {
      ::SendMessageW(::GetDlgItem(dlg, id), WM_SETTEXT, 0, (LPARAM)text);
    };
    set(wp, 1102, L"120");
    set(wp, 1103, L"25");
    set(wp, 1101, L"0");
    set(wp, 1105, L"0");
    set(wp, 1104, L"40");
    set(wp, 1107, L"1");
    ::PostMessageW(wp, WM_COMMAND, IDOK, 0);
    DWORD start = ::GetTickCount();
    while (::IsWindow(wp) && ::GetTickCount() - start < 15000) ::Sleep(50);
    EXPECT_FALSE(::IsWindow(wp));

    ::PostMessageW(frame, WM_COMMAND, 49904, 0);
    HWND clamp = WaitDialog(pid, 1202, 30000);
    ASSERT_NE(nullptr, clamp) << "the clamp dialog did not open";
    ::SendMessageW(::GetDlgItem(clamp, 1201), CB_SETCURSEL, 1, 0);
    set(clamp, 1202, L"45");
    ::PostMessageW(clamp, WM_COMMAND, IDOK, 0);
    start = ::GetTickCount();
    while (::IsWindow(clamp) && ::GetTickCount() - start < 15000) ::Sleep(50);
    EXPECT_FALSE(::IsWindow(clamp));

    ::PostMessageW(frame, WM_COMMAND, 178, 0);
    EXPECT_TRUE(WaitFile(env.fileAnswer, 30000));
    // The frame handles its close after the command that writes the file.
    ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
  }
  std::vector<std::string> log = Lines(ReadAll(env.coreLog));
  const int reset = Find(log, "conWPReset", true);
  ASSERT_GE(reset, 0) << "the workpiece never reached the core";
  EXPECT_GT(Find(log, "conClampPlace", true), reset) << "the clamp follows the new workpiece";
  EXPECT_NE(std::string::npos, ReadAll(env.fileAnswer).find("120")) << ReadAll(env.fileAnswer);
  const int cleared = Find(log, "conClampClear", true);
  ASSERT_GE(cleared, 0) << "the clamp was not reloaded";
  EXPECT_GT(Find(log, "conClampTrans", true), cleared);
  EXPECT_GT(Find(log, "conClampLoad", true), cleared);
  const int placed = Find(log, "conClampPlace", true);
  ASSERT_GE(placed, 0);
  EXPECT_NE(std::string::npos, log[placed].find("45")) << log[placed];
}

namespace {

std::wstring ItemText(HWND dlg, int id) {
  wchar_t text[64] = {0};
  ::SendMessageW(::GetDlgItem(dlg, id), WM_GETTEXT, 64, (LPARAM)text);
  return text;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

// The workpiece dialog opens on the bar in force (not on its defaults) and OK with nothing changed
// leaves the bar alone; a workpiece or tool file the core refuses is told with the language's
// message and leaves the scene and the files as they were.
TEST(LatheScene, TheWorkpieceDialogKeepsTheBarAndRefusedFilesAreTold) {
  const std::wstring stage = ProgramDir(), config = stage + L"\\config.ini";
  if (::GetFileAttributesW((stage + L"\\Options.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "Options.dll is not built";
  KeepFile keep(config);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  const std::wstring saved = Scratch() + L"\\kept.wp", again = Scratch() + L"\\again.wp",
                     broken = Scratch() + L"\\broken.wp", nowhere = Scratch() + L"\\taken.wp",
                     tools = Scratch() + L"\\taken.tls";
  for (const std::wstring* f : {&saved, &again}) ::DeleteFileW(f->c_str());
  // A folder where the file would go: no file can be written there.
  for (const std::wstring* f : {&nowhere, &tools}) ::CreateDirectoryW(f->c_str(), nullptr);
  {
    std::ofstream out(broken.c_str(), std::ios::binary | std::ios::trunc);
    out << "not a workpiece\r\n";
  }
  Env env;
  env.coreLog = Scratch() + L"\\keepbar_core.log";
  env.messageLog = Scratch() + L"\\keepbar_messages.log";
  env.capture = Scratch() + L"\\keepbar_capture.bmp";
  env.fileAnswer = saved + L"|" + nowhere + L"|" + broken + L"|" + tools + L"|" + again;
  ::DeleteFileW(env.messageLog.c_str());
  {
    Lathe app(env);
    HWND frame = SceneFrame(app, env);
    ASSERT_NE(nullptr, frame);
    const DWORD pid = app.pid();
    auto set = [](HWND dlg, int id, const wchar_t* text) {
      ::SendMessageW(::GetDlgItem(dlg, id), WM_SETTEXT, 0, (LPARAM)text);
    };

    // The bar the scene starts with (the core's 100 x 25), then 150 x 30 of aluminium, gripped 20.
    ::PostMessageW(frame, WM_COMMAND, 49903, 0);
    HWND wp = WaitDialog(pid, 1102, 30000);
    ASSERT_NE(nullptr, wp) << "the workpiece dialog did not open";
    EXPECT_EQ(L"100", ItemText(wp, 1102));
    EXPECT_EQ(L"25", ItemText(wp, 1103));
    set(wp, 1102, L"150");
    set(wp, 1103, L"30");
    set(wp, 1104, L"20");
    ::SendMessageW(::GetDlgItem(wp, 1106), CB_SETCURSEL, 1, 0);
    ::PostMessageW(wp, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitGone(wp, 15000));

    // Opened again it shows that bar; OK as it stands changes nothing.
    ::PostMessageW(frame, WM_COMMAND, 49903, 0);
    wp = WaitDialog(pid, 1102, 30000);
    ASSERT_NE(nullptr, wp) << "the workpiece dialog did not open again";
    EXPECT_EQ(L"150", ItemText(wp, 1102));
    EXPECT_EQ(L"30", ItemText(wp, 1103));
    EXPECT_EQ(L"20", ItemText(wp, 1104));
    EXPECT_EQ(1, (int)::SendMessageW(::GetDlgItem(wp, 1106), CB_GETCURSEL, 0, 0));
    ::PostMessageW(wp, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitGone(wp, 15000));

    // Saved where it can be, then where it cannot; a broken file read; tools saved where they cannot be.
    ::PostMessageW(frame, WM_COMMAND, 178, 0);
    ASSERT_TRUE(WaitFile(saved, 30000));
    for (UINT id : {178u, 179u, 181u}) ::PostMessageW(frame, WM_COMMAND, id, 0);
    // The bar the refused read left, saved once more.
    ::PostMessageW(frame, WM_COMMAND, 178, 0);
    ASSERT_TRUE(WaitFile(again, 30000));
    // The frame handles its close after the command that writes the file.
    ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
  }
  std::vector<std::string> log = Lines(ReadAll(env.coreLog));
  int resets = 0;
  for (const std::string& line : log) resets += line.compare(0, 11, "conWPReset(") == 0 ? 1 : 0;
  EXPECT_EQ(1, resets) << "OK with nothing changed made the bar anew";
  const std::string bar = ReadAll(saved);
  EXPECT_NE(std::string::npos, bar.find("v0=150")) << bar;
  EXPECT_NE(std::string::npos, bar.find("v1=30")) << bar;
  EXPECT_NE(std::string::npos, bar.find("v3=20")) << bar;
  EXPECT_NE(std::string::npos, bar.find("flag=1")) << bar;
  EXPECT_EQ(bar, ReadAll(again)) << "the refused read changed the bar";
  EXPECT_EQ("not a workpiece\r\n", ReadAll(broken));
  EXPECT_NE(0u, ::GetFileAttributesW(nowhere.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << "the folder stays";
  EXPECT_NE(0u, ::GetFileAttributesW(tools.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << "the folder stays";
  const std::string messages = ReadAll(env.messageLog);
  EXPECT_EQ(2u, Count(messages, Utf8(Lan(L"APP_WRITEFAILED")))) << messages;
  EXPECT_EQ(1u, Count(messages, Utf8(Lan(L"APP_READWP_FAILED")))) << messages;
  EXPECT_NE(std::string::npos, messages.find(Utf8(nowhere))) << messages;
  EXPECT_NE(std::string::npos, messages.find(Utf8(broken))) << messages;
}

// Options, workpiece, clamp and check-for-update with Options.dll missing, and with a file of that
// name that lacks the entries: each says what is missing instead of doing nothing.
TEST(LatheScene, TheOptionsCommandsNameAMissingOptionsLibrary) {
  const std::wstring folder = OwnProgramFolder(L"options_missing_prog", L"Options.dll");
  const std::wstring dll = folder + L"\\Options.dll";
  const std::wstring text = Lan(L"APP_OPTIONS_MISSING");
  ASSERT_NE(L"APP_OPTIONS_MISSING", text);
  struct Case {
    bool present;  // a DLL of that name without the entries
    const wchar_t* log;
  } cases[] = {{false, L"\\options_missing.log"}, {true, L"\\options_lacking.log"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.present ? "lacking entries" : "missing");
    if (c.present) {
      ASSERT_TRUE(::CopyFileW((folder + L"\\Kpz.dll").c_str(), dll.c_str(), FALSE));
    }
    Env env;
    env.messageLog = Scratch() + c.log;
    env.programDir = folder;
    ::DeleteFileW(env.messageLog.c_str());
    {
      Lathe app(env);
      ASSERT_TRUE(app.started());
      HWND frame = app.WaitWindow();
      ASSERT_NE(nullptr, frame);
      for (unsigned id : {166u, 168u, 49903u, 49904u}) {
        DWORD_PTR r = 0;
        ::SendMessageTimeoutW(frame, WM_COMMAND, id, 0, SMTO_NORMAL, 20000, &r);
      }
      ::PostMessageW(frame, WM_CLOSE, 0, 0);
      DWORD code = 99;
      EXPECT_TRUE(app.WaitExit(30000, &code));
    }
    const std::string said = ReadAll(env.messageLog);
    auto occurrences = [&](const std::string& what) {
      int n = 0;
      for (size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(4, occurrences(Utf8(text))) << said;
    EXPECT_EQ(4, occurrences("Options.dll")) << said;
    if (c.present) {
      for (const char* entry : {"OpenOptionsDlg", "CheckForUpdate", "OpenSetWPDlg", "OpenClampDlg"})
        EXPECT_NE(std::string::npos, said.find(entry)) << entry;
    }
  }
}

TEST(LatheScene, ClosingTheProgramDuringTheSplashEndsItCleanly) {
  Env env;
  env.coreLog = Scratch() + L"\\splash_close_core.log";
  Lathe app(env);
  ASSERT_TRUE(app.started());
  bool closed = false;
  const DWORD start = ::GetTickCount();
  while (!closed && ::GetTickCount() - start < 30000 && app.Running()) {
    const HWND splash = Splash(app.pid());
    HWND frame = app.Window();
    if (splash != nullptr && frame != nullptr) {
      ::PostMessageW(frame, WM_CLOSE, 0, 0);
      closed = true;
    }
    ::Sleep(1);
  }
  ASSERT_TRUE(closed) << "the splash never showed";
  DWORD code = 99;
  ASSERT_TRUE(app.WaitExit(30000, &code)) << "the program did not end";
  EXPECT_EQ(0u, code);
  std::vector<std::string> log = Lines(ReadAll(env.coreLog));
  EXPECT_EQ((int)log.size() - 1, Find(log, "conSysUninitializeSysController", true));
}

namespace {

// Whether the program's `n`th instant analysis has ended and its dialog closed. The program notes
// each end in `env.timing` as it happens; the view opens the dialog with a message it posts
// itself, so neither a reply to the command nor a moment without the dialog says the analysis is over.
bool AnalysisEnded(Lathe& app, const Env& env, int n) {
  int ended = 0;
  for (const std::string& line : Lines(ReadAll(env.timing)))
    ended += line.find(" instant analysis ended") != std::string::npos ? 1 : 0;
  return ended >= n && Splash(app.pid()) == nullptr;
}

bool WaitAnalysis(Lathe& app, const Env& env, int n) {
  return testsupport::PumpUntil([&] { return AnalysisEnded(app, env, n); }, 60000);
}

}  // namespace

TEST(LatheScene, AnInstantAnalysisCanBeStartedAgain) {
  Env env;
  env.coreLog = Scratch() + L"\\analysis_core.log";
  env.capture = Scratch() + L"\\analysis_capture.bmp";
  env.timing = Scratch() + L"\\analysis_timing.log";
  {
    Lathe app(env);
    HWND frame = SceneFrame(app, env);
    ASSERT_NE(nullptr, frame);
    // The view: the window of the MDI child frame.
    const HWND view = testsupport::FindChildWindow(frame, [](HWND h) {
      return testsupport::ClassOf(h).rfind(L"Afx:", 0) == 0 && testsupport::ClassOf(::GetParent(h)) == L"AfxMDIChild";
    });
    ASSERT_NE(nullptr, view) << "no view";
    for (int round = 1; round <= 2; ++round) {
      ::PostMessageW(view, 2026, 0, 0);
      // The dialog runs until the analysis ends; Stop ends it at once. A quick analysis may end
      // before the dialog is seen: the program's note of its end says it ran.
      HWND dlg = nullptr;
      testsupport::PumpUntil([&] {
        dlg = Splash(app.pid());
        return dlg != nullptr || AnalysisEnded(app, env, round);
      });
      if (dlg != nullptr) ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(1214, BN_CLICKED), 0);
      ASSERT_TRUE(WaitAnalysis(app, env, round)) << "analysis " << round << " did not come and go";
    }
    ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
  }
  std::vector<std::string> log = Lines(ReadAll(env.coreLog));
  EXPECT_EQ(Count(log, "conSysInstantAnalysis"), 2) << "the second analysis did not start";
}

namespace {

// The render window: a visible popup over the view, the only large one of the program.
HWND RenderWindow(DWORD pid) {
  return testsupport::FindTopWindow(pid, [](HWND h) {
    RECT rc{};
    ::GetWindowRect(h, &rc);
    return testsupport::ClassOf(h).rfind(L"Afx:", 0) == 0 && (::GetWindowLongW(h, GWL_STYLE) & WS_POPUP) &&
           ::IsWindowVisible(h) && rc.right - rc.left > 300 && rc.bottom - rc.top > 300;
  });
}

}  // namespace

namespace {

// A list view row of another process, read through memory of that process (the list's messages
// carry pointers the list dereferences in its own address space).
struct RemoteRow {
  std::wstring text;
  int image = -1;
};
RemoteRow ReadRemoteRow(HWND list, DWORD pid, int row, int column) {
  RemoteRow out;
  HANDLE p = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (p == nullptr) return out;
  const SIZE_T size = sizeof(LVITEMW) + 256 * sizeof(wchar_t);
  char* mem = static_cast<char*>(::VirtualAllocEx(p, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  if (mem != nullptr) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(mem + sizeof(LVITEMW));
    item.cchTextMax = 256;
    ::WriteProcessMemory(p, mem, &item, sizeof(item), nullptr);
    DWORD_PTR r = 0;
    ::SendMessageTimeoutW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(mem), SMTO_NORMAL, 5000, &r);
    wchar_t text[256] = {};
    ::ReadProcessMemory(p, mem, &item, sizeof(item), nullptr);
    ::ReadProcessMemory(p, mem + sizeof(LVITEMW), text, sizeof(text) - sizeof(wchar_t), nullptr);
    out.text = text;
    out.image = item.iImage;
    ::VirtualFreeEx(p, mem, 0, MEM_RELEASE);
  }
  ::CloseHandle(p);
  return out;
}

}  // namespace

TEST(LatheScene, ClickingTheToolOverlayOpensTheToolMagazineOnce) {
  Env env;
  env.capture = Scratch() + L"\\toolmag_capture.bmp";
  const std::wstring saved = Scratch() + L"\\toolmag_saved.tls", other = Scratch() + L"\\toolmag_two.tls";
  ::DeleteFileW(saved.c_str());
  {
    // Two drills; station 3 holds the second one and is the ready station.
    std::ofstream f(other.c_str(), std::ios::binary);
    f << "[MAGAZINE]\r\ncount=2\r\nstations=1\r\nready=2\r\nstation3=1\r\n"
         "[TOOL0]\r\nT_L=60\r\nT_TN=61\r\nT_TYPE=4\r\n[TOOL1]\r\nT_L=70\r\nT_TN=62\r\nT_TYPE=4\r\n";
  }
  env.fileAnswer = saved + L"|" + other + L"|" + saved;
  Lathe app(env);
  HWND frame = SceneFrame(app, env);
  ASSERT_NE(nullptr, frame);
  const HWND render = RenderWindow(app.pid());
  ASSERT_NE(nullptr, render) << "no render window";
  // The tool overlay's item sits in the top-left corner of the view.
  auto click = [&] {
    ::PostMessageW(render, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    ::PostMessageW(render, WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
  };
  // The overlay is laid out with the first frame of the view's size, a moment after the splash.
  HWND mag = nullptr;
  for (const DWORD t0 = ::GetTickCount(); mag == nullptr && ::GetTickCount() - t0 < 30000;) {
    click();
    mag = WaitDialog(app.pid(), 1167, 1000);
  }
  RECT rr{};
  ::GetWindowRect(render, &rr);
  ASSERT_NE(nullptr, mag) << "the tool magazine did not open; render window " << rr.left << "," << rr.top << " "
                          << rr.right - rr.left << "x" << rr.bottom - rr.top;
  const int before = (int)::SendMessageW(::GetDlgItem(mag, 1167), LVM_GETITEMCOUNT, 0, 0);
  click();
  ::Sleep(500);
  HWND again = WaitDialog(app.pid(), 1167, 1000);
  EXPECT_EQ(mag, again) << "a second dialog opened over the visible one";

  // The file menu's tool-file read (command 180) while the dialog is open: the dialog shows the
  // file's tools and stations, not the rows it had. The tools of the program folder are saved
  // first (command 181) and read back at the end, as the core keeps them in its data folder.
  // Sent, not posted: each returns once the frame has handled it.
  auto command = [&](unsigned id) {
    DWORD_PTR r = 0;
    ::SendMessageTimeoutW(frame, WM_COMMAND, id, 0, SMTO_NORMAL, 20000, &r);
  };
  HWND tools = ::GetDlgItem(mag, 1167), turret = ::GetDlgItem(mag, 1169);
  command(181);
  ASSERT_TRUE(WaitFile(saved, 5000)) << "the tools were not saved";
  command(180);
  EXPECT_EQ(2, (int)::SendMessageW(tools, LVM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(L"61", ReadRemoteRow(tools, app.pid(), 0, 1).text);
  EXPECT_EQ(L"62", ReadRemoteRow(tools, app.pid(), 1, 1).text);
  EXPECT_EQ(L"62", ReadRemoteRow(turret, app.pid(), 2, 2).text);
  EXPECT_EQ(L"", ReadRemoteRow(turret, app.pid(), 0, 2).text);
  const int stations = (int)::SendMessageW(turret, LVM_GETITEMCOUNT, 0, 0);
  for (int s = 0; s < stations; ++s) EXPECT_EQ(s == 2 ? 0 : 1, ReadRemoteRow(turret, app.pid(), s, 0).image) << s;
  command(180);
  EXPECT_EQ(before, (int)::SendMessageW(tools, LVM_GETITEMCOUNT, 0, 0));
  ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
}

// ---- menus and the command dispatcher ------------------------------------------------------------

namespace {

// One shown menu of the popup log: "text|id|flags" lines, two spaces of indent per level.
struct MenuItemLine {
  int depth;
  std::string text;
  unsigned id;
  std::string flags;
};
using ShownMenu = std::vector<MenuItemLine>;

std::vector<ShownMenu> ReadMenus(const std::wstring& path) {
  std::vector<ShownMenu> menus(1);
  for (const std::string& line : Lines(ReadAll(path))) {
    if (line == "--") {
      menus.emplace_back();
      continue;
    }
    size_t depth = 0;
    while (depth < line.size() && line[depth] == ' ') depth++;
    const size_t a = line.rfind('|');
    const size_t b = line.rfind('|', a - 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    menus.back().push_back({(int)depth / 2, line.substr(depth, b - depth),
                            (unsigned)std::stoul(line.substr(b + 1, a - b - 1)), line.substr(a + 1)});
  }
  menus.pop_back();
  return menus;
}

// "id:flags" of every item, submenus after their caption as "[ ... ]".
std::string Shape(const ShownMenu& m) {
  std::string s;
  int depth = 0;
  for (const MenuItemLine& i : m) {
    for (; depth < i.depth; ++depth) s += "[ ";
    for (; depth > i.depth; --depth) s += "] ";
    if (i.id == 0 && i.text.empty())
      s += "- ";  // a separator
    else
      s += std::to_string(i.id) + (i.flags.empty() ? "" : ":" + i.flags) + " ";
  }
  for (; depth > 0; --depth) s += "] ";
  return s;
}

// The context menu as the render window shows it now (the popup hook dismisses it).
ShownMenu ContextMenu(Lathe& app, const std::wstring& popupLog) {
  const size_t before = ReadMenus(popupLog).size();
  HWND render = RenderWindow(app.pid());
  if (render == nullptr) return {};
  RECT rc{};
  ::GetWindowRect(render, &rc);
  ::PostMessageW(render, WM_CONTEXTMENU, (WPARAM)render, MAKELPARAM(rc.left + 50, rc.top + 50));
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 30000) {
    std::vector<ShownMenu> menus = ReadMenus(popupLog);
    if (menus.size() > before) return menus.back();
    ::Sleep(50);
  }
  return {};
}

// Posts a command and waits until the frame has handled it (a message sent after it returns).
void Command(HWND frame, unsigned id) {
  ::PostMessageW(frame, WM_COMMAND, id, 0);
  DWORD_PTR r = 0;
  ::SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &r);
}


}  // namespace

// The context menu in the states the enable table names that a user reaches from the menus: the
// 3-D view, the 2-D view, measure mode on a lathe and on the milling machine (entered from the
// 2-D view and back), instant analysis.
TEST(LatheMenus, TheContextMenuFollowsTheState) {
  const std::wstring config = ProgramDir() + L"\\config.ini";
  KeepFile keep(config);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  Env env;
  env.coreLog = Scratch() + L"\\ctx_core.log";
  env.timing = Scratch() + L"\\ctx_timing.log";
  env.engineLog = Scratch() + L"\\ctx_engine.log";
  env.popupLog = Scratch() + L"\\ctx_popup.log";
  env.capture = Scratch() + L"\\ctx_capture.bmp";
  env.fileAnswer = Scratch() + L"\\O0043.cnc";
  {
    std::ofstream out(env.fileAnswer.c_str(), std::ios::binary | std::ios::trunc);
    out << "O0043\r\nG00 X200. Z100.\r\nG01 Z50. F0.3\r\nM30\r\n";
  }
  Lathe app(env);
  HWND frame = SceneFrame(app, env);
  ASSERT_NE(nullptr, frame);

  // 3-D view, door closed, no program running: the location submenu, 49909 not checked.
  const std::string display3d =
      "50001 50002 50000 - 49909 49907 49908:C - 49905 - 50003 50004 50005 - 50006 - 0 [ 50109 50110 ] 50009 - "
      "50108 ";
  EXPECT_EQ(display3d, Shape(ContextMenu(app, env.popupLog)));
  Command(frame, 49909);
  EXPECT_EQ("50001 50002 50000 - 49909:C 49907 49908:C - 49905 - 50003 50004 50005 - 50006 - 0 [ 50109 50110 ] "
            "50009 - 50108 ",
            Shape(ContextMenu(app, env.popupLog)));
  // Measure mode from the 2-D view: a lathe measures from the front only.
  Command(frame, 50104);
  EXPECT_EQ("50104:C 49901 ", Shape(ContextMenu(app, env.popupLog)));
  Command(frame, 49901);
  EXPECT_EQ("50001 50002 50000 - 49909:C 49907 49908:C - 49905 - 50003 50004 50005 - 50006 - 0 [ 50109 50110 ] "
            "50009 - 50108 ",
            Shape(ContextMenu(app, env.popupLog)))
      << "quitting measure mode entered from 2-D goes back to 2-D";
  Command(frame, 49909);

  // The milling machine: five sides, and the context menu's cancel and remove-points items.
  Command(frame, 184);
  ASSERT_TRUE(WaitIndex(config, 2, kSceneLimit));
  Command(frame, 50101);
  EXPECT_EQ("50101:C 50102 50103 50104 50105 - 50106 50107 49901 ", Shape(ContextMenu(app, env.popupLog)));
  Command(frame, 50103);
  EXPECT_EQ("50101 50102 50103:C 50104 50105 - 50106 50107 49901 ", Shape(ContextMenu(app, env.popupLog)));
  Command(frame, 49901);
  Command(frame, 182);
  ASSERT_TRUE(WaitIndex(config, 0, kSceneLimit));

  // After an instant run and its quit the view is the 3-D one again.
  Command(frame, 49899);
  ASSERT_TRUE(WaitAnalysis(app, env, 1)) << "the instant run's analysis did not come and go";
  Command(frame, 49902);
  EXPECT_EQ(display3d, Shape(ContextMenu(app, env.popupLog)));

  ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));

  // Entering measure mode from 2-D leaves it first and the quit comes back to it.
  std::vector<std::string> log = Lines(ReadAll(env.coreLog));
  const int on2d = Find(log, "conSetShowIn2D");
  ASSERT_GE(on2d, 0);
  EXPECT_EQ("conSetShowIn2D(&1)", log[on2d]);
  const int sel = Find(log, "conWPSelMeasurePanel");
  ASSERT_GT(sel, on2d);
  EXPECT_EQ("conWPSelMeasurePanel(3)", log[sel]);
  int off2d = -1, quit = -1, back2d = -1;
  for (int i = on2d + 1; i < (int)log.size(); ++i) {
    if (off2d < 0 && log[i] == "conSetShowIn2D(&0)") off2d = i;
    if (quit < 0 && log[i] == "conQuitMeasure(0)") quit = i;
    if (quit >= 0 && back2d < 0 && log[i] == "conSetShowIn2D(&1)") back2d = i;
  }
  EXPECT_LT(off2d, sel);
  EXPECT_GT(off2d, on2d);
  EXPECT_GT(back2d, quit);
}

// The context menu's door item names what choosing it does, in either language: with the door
// shut it opens it, with the door open it shuts it.
TEST(LatheMenus, TheDoorItemNamesWhatItDoes) {
  const std::wstring config = ProgramDir() + L"\\config.ini";
  KeepFile keep(config);
  struct Row {
    const wchar_t* language;
    const char* opens;
    const char* shuts;
  } rows[] = {{L"", "开门", "关门"}, {L"en", "Open door", "Close door"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.opens);
    ASSERT_TRUE(::WritePrivateProfileStringW(L"SYSTEM", L"language", r.language, config.c_str()));
    Env env;
    env.popupLog = Scratch() + L"\\door_popup.log";
    env.capture = Scratch() + L"\\door_capture.bmp";
    ::DeleteFileW(env.popupLog.c_str());
    ::DeleteFileW(env.capture.c_str());
    Lathe app(env);
    HWND frame = SceneFrame(app, env);
    ASSERT_NE(nullptr, frame);
    auto door = [&] {
      for (const MenuItemLine& i : ContextMenu(app, env.popupLog))
        if (i.id == 50009) return i.text;
      return std::string("(no door item)");
    };
    EXPECT_EQ(r.opens, door()) << "the door shut";
    Command(frame, 50009);
    EXPECT_EQ(r.shuts, door()) << "the door open";
    Command(frame, 50009);
    EXPECT_EQ(r.opens, door()) << "the door shut again";
    ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
  }
}

namespace {

struct DispatchRow {
  unsigned id;
  const char* core;    // the call the core logs ("" none)
  const char* engine;  // the first engine call it makes ("" none)
};

// Index of the first line at or after `from` that starts with `text` (-1: none).
int FindFrom(const std::vector<std::string>& log, const std::string& text, int from) {
  for (int i = from < 0 ? 0 : from; i < (int)log.size(); ++i)
    if (log[i].compare(0, text.size(), text) == 0) return i;
  return -1;
}

}  // namespace

// Each command sent to the frame reaches the core and the engine as the dispatcher's table says,
// in the order the commands were sent.
TEST(LatheMenus, EachDispatcherIdReachesTheCoreAndTheEngine) {
  const std::wstring config = ProgramDir() + L"\\config.ini";
  KeepFile keep(config);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MODEL", L"showbody", L"1", config.c_str()));
  Env env;
  env.coreLog = Scratch() + L"\\dispatch_core.log";
  env.engineLog = Scratch() + L"\\dispatch_engine.log";
  env.capture = Scratch() + L"\\dispatch_capture.bmp";
  env.messageLog = Scratch() + L"\\dispatch_messages.log";
  const DispatchRow rows[] = {
      {49905, "conWPTurnaround()", ""},
      {49906, "conWPChuckFlange()", ""},
      {49907, "conWPRenderInSectionWire()", ""},
      {49908, "conWPRenderInSectionSolid()", ""},
      {50108, "conWatchVariables()", ""},
      {50109, "conLocate(&0)", ""},
      {50110, "conLocate(&1)", ""},
      {50009, "conOnOpenDoor()", ""},
      {50006, "conIniWriteInt(\"MODEL\", \"showbody\", 0)", ""},
      {50006, "conIniWriteInt(\"MODEL\", \"showbody\", 1)", ""},
      {50003, "", "RotationReset(plane 0)"},
      {50004, "", "RotationReset(plane 2)"},
      {50005, "", "RotationReset(plane 1)"},
      {50106, "conWPMeasureCancelPT(&0)", ""},
      {50107, "conWPMeasureCancelPT(&1)", ""},
      {50000, "conTurretToolReady(&255)", ""},
      {50002, "conTurretIfReadyForRemoveAllTools()", ""},
      {49909, "conSetShowIn2D(&1)", "SetAsCurCam(4)"},
      {49909, "conSetShowIn2D(&0)", "SetAsCurCam(0)"},
      {50104, "conWPSelMeasurePanel(3)", "SetAsCurCam(4)"},
      {49901, "conQuitMeasure(0)", "SetAsCurCam(0)"},
      {50007, "", ""},
  };
  {
    Lathe app(env);
    HWND frame = SceneFrame(app, env);
    ASSERT_NE(nullptr, frame);
    for (const DispatchRow& r : rows) Command(frame, r.id);
    ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
  }
  const std::vector<std::string> core = Lines(ReadAll(env.coreLog)), engine = Lines(ReadAll(env.engineLog));
  // The five sounds, with the jog's and the cut's volumes, stand before the scene load turns
  // sound on (they are made on a thread of their own while the frame is shown).
  const int soundOn = FindFrom(engine, "EnableSound(", 0);
  ASSERT_GE(soundOn, 0);
  int sounds = 0;
  for (int i = 0; i < soundOn; ++i) sounds += engine[(size_t)i].compare(0, 12, "CreateSound(") == 0 ? 1 : 0;
  EXPECT_EQ(5, sounds);
  EXPECT_EQ(-1, FindFrom(engine, "CreateSound(", soundOn));
  for (const char* volume : {"SetVolume(3,90)", "SetVolume(4,40)"}) {
    const int at = FindFrom(engine, volume, 0);
    EXPECT_GE(at, 0) << volume;
    EXPECT_LT(at, soundOn) << volume;
  }
  // The device is made at the view's size once the frame is shown: the loaded scene's first
  // frames need no reset (which would drop and restore every device object).
  const int firstCommand = FindFrom(engine, "RotationReset(plane 0)", 0);
  ASSERT_GE(firstCommand, 0);
  const int reset = FindFrom(engine, "ResetDevice(", 0);
  EXPECT_TRUE(reset < 0 || reset > firstCommand) << engine[(size_t)(reset < 0 ? 0 : reset)];
  int atCore = Find(core, "conSystemReady"), atEngine = 0;
  ASSERT_GE(atCore, 0);
  for (const DispatchRow& r : rows) {
    if (*r.core) {
      const int i = FindFrom(core, r.core, atCore);
      EXPECT_GE(i, 0) << r.id << ": " << r.core;
      if (i >= 0) atCore = i + 1;
    }
    if (*r.engine) {
      const int i = FindFrom(engine, r.engine, atEngine);
      EXPECT_GE(i, 0) << r.id << ": " << r.engine;
      if (i >= 0) atEngine = i + 1;
    }
  }
  // The 2-D view turns the machine by the bed's slope and centres the workpiece; back, it restores.
  const int to2d = FindFrom(engine, "RotationReset(angle", 0);
  EXPECT_GE(to2d, 0);
  EXPECT_GE(FindFrom(engine, "MoveViewToCenter(4,", to2d), 0);
  EXPECT_GE(FindFrom(engine, "RestoreMatrixFromOthers(1,1)", to2d), 0);
  EXPECT_GE(FindFrom(engine, "CreateCoord(Z,Y,X)", to2d), 0);
}

// A sixth machine of the catalogue is switched to as the first five are. The longer catalogue lives
// in a program folder of the test's own: the shared one links its machines.json to the staged
// program's, which a run killed half-way would leave changed for every later test.
TEST(LatheMenus, TheMachineMenuSwitchesToEveryCatalogueMachine) {
  const std::wstring folder = OwnProgramFolder(L"machines_prog", L"");
  const std::wstring config = folder + L"\\config.ini", catalogue = folder + L"\\machines.json";
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  // Machines 3 to 5 are copies of 0 to 2 under new names.
  std::string json = ReadAll(catalogue);
  const size_t end = json.rfind('}');
  ASSERT_NE(std::string::npos, end);
  std::string body = json.substr(json.find('{') + 1, end - json.find('{') - 1);
  std::string extra = body;
  for (int i = 0; i < 3; ++i) {
    const std::string from = "\"machine" + std::to_string(i) + "\"", to = "\"machine" + std::to_string(i + 3) + "\"";
    const size_t at = extra.find(from);
    ASSERT_NE(std::string::npos, at);
    extra.replace(at, from.size(), to);
  }
  {
    std::ofstream out(catalogue.c_str(), std::ios::binary | std::ios::trunc);
    out << "{" << body << "," << extra << "}";
  }
  Env env;
  env.coreLog = Scratch() + L"\\machines_core.log";
  env.capture = Scratch() + L"\\machines_capture.bmp";
  env.messageLog = Scratch() + L"\\machines_messages.log";
  env.programDir = folder;
  {
    Lathe app(env);
    HWND frame = SceneFrame(app, env);
    ASSERT_NE(nullptr, frame);
    for (int index : {5, 3, 4, 1, 2, 0}) {
      Command(frame, 182 + index);
      EXPECT_TRUE(WaitIndex(config, index, kSceneLimit)) << "machine " << index;
    }
    // Past the catalogue nothing happens.
    Command(frame, 188);
    ::Sleep(300);
    EXPECT_EQ(0, IniInt(config, "MACHINE", "index", -1));
    ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
  }
  int switches = 0;
  for (const std::string& line : Lines(ReadAll(env.coreLog))) switches += line.compare(0, 17, "conSwitchMachine(") == 0;
  EXPECT_EQ(6, switches);
  EXPECT_EQ(std::string(), ReadAll(env.messageLog));
}

namespace {

std::wstring Utf16File(const std::string& bytes) {
  std::wstring w;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    w += (wchar_t)((unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8));
  return w;
}

// Runs the program instantly, then saves the report through the answers; returns the messages.
std::string SaveReport(const std::wstring& program, const std::wstring& target, const std::wstring& tag) {
  Env env;
  env.capture = Scratch() + L"\\report_capture_" + tag + L".bmp";
  env.messageLog = Scratch() + L"\\report_messages_" + tag + L".log";
  env.timing = Scratch() + L"\\report_timing_" + tag + L".log";
  env.fileAnswer = program + L"|" + target;
  Lathe app(env);
  if (!app.started() || !WaitScene(app, env.capture, nullptr)) return "no scene";
  HWND frame = app.WaitWindow();
  if (frame == nullptr) return "no frame";
  Command(frame, 49899);
  if (!WaitAnalysis(app, env, 1)) return "the analysis did not come and go";
  Command(frame, 49900);
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  DWORD code = 99;
  app.WaitExit(20000, &code);
  return ReadAll(env.messageLog);
}

}  // namespace

// The report goes out as UTF-16 with a byte-order mark and CR LF line ends; ".htm" and a folder
// that does not exist are refused with a word to the user and leave no file.
TEST(LatheMenus, TheTimeReportIsSavedAsHtmlOrTextAndRefusedOtherwise) {
  const std::wstring program = Scratch() + L"\\O0042.cnc";
  {
    std::ofstream out(program.c_str(), std::ios::binary | std::ios::trunc);
    out << "O0042\r\nG50 S2000\r\nT0101\r\nG97 S800 M03\r\nG00 X200. Z2.\r\nX40.\r\nG01 Z-30. F0.2\r\nX120.\r\n"
           "G00 Z100.\r\nG04 X1.\r\nM30\r\n";
  }
  const std::wstring html = Scratch() + L"\\x.html", text = Scratch() + L"\\x.TXT", htm = Scratch() + L"\\x.htm",
                     nowhere = Scratch() + L"\\no such folder\\x.html";
  EXPECT_EQ("", SaveReport(program, html, L"html"));
  EXPECT_EQ("", SaveReport(program, text, L"txt"));
  EXPECT_EQ(Utf8(Lan2(L"APP_REPORT_TYPE")) + "\n", SaveReport(program, htm, L"htm"));
  EXPECT_EQ(Utf8(Lan2(L"APP_WRITEFAILED")) + "\n", SaveReport(program, nowhere, L"nowhere"));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(htm.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((htm + L".part").c_str()));

  const std::string h = ReadAll(html), t = ReadAll(text);
  ASSERT_GT(t.size(), 100u);
  EXPECT_EQ("\xFF\xFE", h.substr(0, 2));
  EXPECT_EQ("\xFF\xFE", t.substr(0, 2));
  const std::wstring hw = Utf16File(h), tw = Utf16File(t);
  // Every line ends in CR LF.
  for (const std::wstring* w : {&hw, &tw}) {
    for (size_t i = 0; i < w->size(); ++i) {
      if ((*w)[i] == L'\n') {
        EXPECT_TRUE(i > 0 && (*w)[i - 1] == L'\r') << "a bare LF at " << i;
      }
    }
  }
  // The text names the program and gives its times; the page shows the same lines.
  EXPECT_NE(std::wstring::npos, tw.find(L"O0042"));
  EXPECT_GE(std::count(tw.begin(), tw.end(), L'\n'), 8);
  ASSERT_EQ(0u, hw.find(L"<body>"));
  ASSERT_EQ(hw.size() - 7, hw.rfind(L"</body>"));
  std::wstring inner = hw.substr(6, hw.size() - 13), plain;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner.compare(i, 4, L"<br>") == 0) {
      i += 3;
      continue;
    }
    plain += inner[i];
  }
  EXPECT_EQ(tw, plain);
}

namespace {

// The latest capture of the 3-D view, and how it compares.
struct Shot {
  int w = 0, h = 0;
  std::vector<DWORD> px;
  // Pixels that differ from `o` by more than a little in any channel.
  size_t Differs(const Shot& o) const {
    if (o.w != w || o.h != h) return px.size();
    size_t n = 0;
    for (size_t i = 0; i < px.size(); ++i) {
      const DWORD a = px[i], b = o.px[i];
      for (int s = 0; s < 24; s += 8)
        if (std::abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)) > 24) {
          n++;
          break;
        }
    }
    return n;
  }
  // Pixels of a colour near (r, g, b) in the rectangle [x0, x1) x [y0, y1), and their middle.
  size_t Count(int r, int g, int b, POINT* middle = nullptr, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    if (x1 < 0) x1 = w;
    if (y1 < 0) y1 = h;
    size_t n = 0;
    long long sx = 0, sy = 0;
    for (int y = y0; y < y1 && y < h; ++y)
      for (int x = x0; x < x1 && x < w; ++x) {
        const DWORD p = px[(size_t)y * w + x];  // the capture is a top-down BMP
        if (std::abs((int)((p >> 16) & 0xFF) - r) < 40 && std::abs((int)((p >> 8) & 0xFF) - g) < 40 &&
            std::abs((int)(p & 0xFF) - b) < 40) {
          n++;
          sx += x;
          sy += y;
        }
      }
    if (middle != nullptr && n > 0) *middle = POINT{(LONG)(sx / (long long)n), (LONG)(sy / (long long)n)};
    return n;
  }
};

// Waits for a capture for which `ok` holds; the last one read is kept in `name`.bmp beside it.
bool WaitShot(const std::wstring& capture, const std::wstring& name, const std::function<bool(const Shot&)>& ok,
              Shot* out = nullptr, DWORD ms = 60000) {
  Shot s;
  bool found = false;
  const DWORD start = ::GetTickCount();
  while (!found && ::GetTickCount() - start < ms) {
    Shot now;
    if (ReadCapture(capture, now.w, now.h, now.px)) {
      s = now;
      found = ok(s);
    }
    if (!found) ::Sleep(100);
  }
  const std::wstring keep = capture.substr(0, capture.rfind(L'\\') + 1) + name + L".bmp";
  ::CopyFileW(capture.c_str(), keep.c_str(), FALSE);
  if (out != nullptr) *out = s;
  return found;
}

void PostMouse(HWND wnd, UINT message, WPARAM keys, int x, int y) {
  ::PostMessageW(wnd, message, keys, MAKELPARAM(x, y));
}

}  // namespace

// The view's commands change what the view shows as their captions say, and each comes back: the
// door slides open and shut, the 2-D view shows the part's section, measure mode shows the part and
// a click on it gives a reading, and a right-button drag pans without opening the context menu that
// a right click opens. (Instant machining needs the power on: the V70B road leaves it from its menu.)
TEST(LatheMenus, TheViewCommandsShowWhatTheirCaptionsSay) {
  const std::wstring config = ProgramDir() + L"\\config.ini";
  KeepFile keep(config);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  Env env;
  env.coreLog = Scratch() + L"\\views_core.log";
  env.popupLog = Scratch() + L"\\views_popup.log";
  env.capture = Scratch() + L"\\views_capture.bmp";
  Lathe app(env);
  HWND frame = SceneFrame(app, env);
  ASSERT_NE(nullptr, frame);
  HWND render = RenderWindow(app.pid());
  ASSERT_NE(nullptr, render);
  // The view at rest: captures a second apart alike.
  Shot start, last;
  DWORD lastAt = 0;
  auto still = [&](const Shot& s) {
    if (::GetTickCount() - lastAt < 1000) return false;
    const bool same = !last.px.empty() && s.Differs(last) == 0;
    last = s;
    lastAt = ::GetTickCount();
    return same;
  };
  ASSERT_TRUE(WaitShot(env.capture, L"views_start", still, &start));
  const size_t little = start.px.size() / 200, much = start.px.size() / 50;
  auto like = [&](const Shot& s) { return s.Differs(start) < little; };
  auto unlike = [&](const Shot& s) { return s.Differs(start) > much; };

  // The door slides open and shut.
  Command(frame, 50009);
  EXPECT_TRUE(WaitShot(env.capture, L"views_door_open", unlike)) << "the open door looks as the shut one";
  Command(frame, 50009);
  EXPECT_TRUE(WaitShot(env.capture, L"views_door_shut", like)) << "the door did not come back";

  // The 2-D view: the part's section in its colour, then the 3-D view as it was.
  Command(frame, 49909);
  EXPECT_TRUE(WaitShot(env.capture, L"views_2d", [](const Shot& s) { return s.Count(221, 180, 82) > 2000; }))
      << "no section of the part in the 2-D view";
  Command(frame, 49909);
  EXPECT_TRUE(WaitShot(env.capture, L"views_2d_back", like)) << "the 3-D view did not come back";

  // Measure mode from the front: the part is there, and a click on it reads its coordinates.
  Command(frame, 50104);
  Shot measure;
  POINT part{};
  EXPECT_TRUE(WaitShot(
      env.capture, L"views_measure", [&](const Shot& s) { return s.Count(26, 191, 255, &part) > 2000; }, &measure))
      << "no part in measure mode";
  const size_t readingBefore = measure.Count(0, 200, 0, nullptr, 120, 0, -1, 80);
  PostMouse(render, WM_LBUTTONDOWN, MK_LBUTTON, part.x, part.y);
  PostMouse(render, WM_LBUTTONUP, 0, part.x, part.y);
  EXPECT_TRUE(WaitShot(env.capture, L"views_measured", [&](const Shot& s) {
    return s.Count(0, 200, 0, nullptr, 120, 0, -1, 80) > readingBefore * 2 + 50;
  })) << "a click on the part gave no reading";
  Command(frame, 49901);
  EXPECT_TRUE(WaitShot(env.capture, L"views_measure_back", like)) << "the 3-D view did not come back";

  // A right-button drag pans and opens no menu; a right click opens one.
  const size_t menus = ReadMenus(env.popupLog).size();
  PostMouse(render, WM_RBUTTONDOWN, MK_RBUTTON, 300, 300);
  for (int i = 1; i <= 5; ++i) PostMouse(render, WM_MOUSEMOVE, MK_RBUTTON, 300 + 10 * i, 300 + 4 * i);
  PostMouse(render, WM_RBUTTONUP, 0, 350, 320);
  PostMouse(render, WM_RBUTTONDOWN, MK_RBUTTON, 350, 320);
  PostMouse(render, WM_RBUTTONUP, 0, 350, 320);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ReadMenus(env.popupLog).size() > menus; }, 30000))
      << "a right click opened no menu";
  EXPECT_EQ(menus + 1, ReadMenus(env.popupLog).size()) << "the drag opened a menu as well";
  EXPECT_TRUE(WaitShot(env.capture, L"views_panned", unlike)) << "the drag did not pan";

  ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
}

namespace {

FILETIME WrittenAt(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return FILETIME{};
  return a.ftLastWriteTime;
}

// A capture of the last frame drawn: the capture thread writes it every 300 ms, so the second
// write from now holds any frame drawn before this call. A read that meets the file while the
// next write replaces it is tried again.
bool LatestCapture(const std::wstring& capture, Shot& out) {
  FILETIME last = WrittenAt(capture);
  int writes = 0;
  return testsupport::PumpUntil(
      [&] {
        const FILETIME t = WrittenAt(capture);
        if (::CompareFileTime(&t, &last) != 0) {
          last = t;
          ++writes;
        }
        return writes >= 2 && ReadCapture(capture, out.w, out.h, out.px);
      },
      20000);
}

}  // namespace

// The view at rest shows the scene as it stands: a repaint then draws the same picture, at
// start-up and after the frame was restored and maximized again (each size's first frame places
// the handwheel's sub-view for that size).
TEST(LatheScene, ARepaintOfTheViewAtRestDrawsTheSamePicture) {
  const std::wstring config = ProgramDir() + L"\\config.ini";
  KeepFile keep(config);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  Env env;
  env.capture = Scratch() + L"\\rest_capture.bmp";
  // The test build's inspection window answers the engine's frame count.
  ::SetEnvironmentVariableW(L"LATHE_TEST_PANEL_TEXT", (Scratch() + L"\\rest_panel.txt").c_str());
  Lathe app(env);
  ::SetEnvironmentVariableW(L"LATHE_TEST_PANEL_TEXT", nullptr);
  HWND frame = SceneFrame(app, env);
  ASSERT_NE(nullptr, frame);
  HWND render = RenderWindow(app.pid());
  ASSERT_NE(nullptr, render);
  HWND inspect = nullptr;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    inspect =
        testsupport::FindTopWindow(app.pid(), [](HWND h) { return testsupport::ClassOf(h) == L"LatheTestPanelText"; });
    return inspect != nullptr;
  }));
  auto frames = [&] {
    DWORD_PTR r = 0;
    return ::SendMessageTimeoutW(inspect, WM_APP + 4, 0, 0, SMTO_NORMAL, 5000, &r) ? (long)r : -1;
  };
  // At rest: no frame drawn for a second.
  auto atRest = [&] {
    long seen = frames();
    DWORD since = ::GetTickCount();
    return testsupport::PumpUntil(
        [&] {
          const long now = frames();
          if (now != seen) {
            seen = now;
            since = ::GetTickCount();
          }
          return ::GetTickCount() - since >= 1000;
        },
        60000);
  };
  RECT maximized{};
  ::GetWindowRect(render, &maximized);
  auto renderSize = [&](bool same) {
    return [&, same] {
      RECT r{};
      ::GetWindowRect(render, &r);
      return (r.right - r.left == maximized.right - maximized.left &&
              r.bottom - r.top == maximized.bottom - maximized.top) == same;
    };
  };
  const struct {
    const char* what;
    int show;       // the frame's ShowWindow command, 0 for none
    bool sameSize;  // the view as large as at start-up after it
  } cases[] = {
      {"at start-up", 0, true},
      {"restored", SW_RESTORE, false},
      {"maximized again", SW_MAXIMIZE, true},
  };
  for (const auto& c : cases) {
    if (c.show != 0) ::ShowWindowAsync(frame, c.show);
    ASSERT_TRUE(testsupport::PumpUntil(renderSize(c.sameSize))) << c.what;
    ASSERT_TRUE(atRest()) << c.what << ": the view kept drawing";
    Shot rest;
    ASSERT_TRUE(LatestCapture(env.capture, rest)) << c.what;
    const long before = frames();
    ::InvalidateRect(render, nullptr, FALSE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frames() > before; })) << c.what << ": the repaint drew no frame";
    Shot again;
    ASSERT_TRUE(LatestCapture(env.capture, again)) << c.what;
    EXPECT_EQ(0u, again.Differs(rest)) << c.what << ": the repaint changed the view at rest";
    RECT r{};
    ::GetWindowRect(render, &r);
    EXPECT_EQ(r.right - r.left, rest.w) << c.what << ": the view drawn at another size";
    EXPECT_EQ(r.bottom - r.top, rest.h) << c.what << ": the view drawn at another size";
  }
  ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
}

// Another program's window that lies over the frame is over the view too, wherever the render
// window stands in the stacking: on a busy machine the frame's activation raised the render window
// over a second start's box that had just come up, and the box stayed hidden behind the view.
TEST(LatheScene, TheViewLeavesRoomForAnotherProgramsWindowOverTheFrame) {
  const std::wstring config = ProgramDir() + L"\\config.ini";
  KeepFile keep(config);
  ASSERT_TRUE(::WritePrivateProfileStringW(L"MACHINE", L"index", L"0", config.c_str()));
  Env env;
  env.capture = Scratch() + L"\\room_capture.bmp";
  Lathe app(env);
  HWND frame = SceneFrame(app, env);
  ASSERT_NE(nullptr, frame);
  HWND render = RenderWindow(app.pid());
  ASSERT_NE(nullptr, render);
  RECT view{};
  ASSERT_TRUE(::GetWindowRect(render, &view));
  // This program's box over the middle of the view, under the render window and over the frame:
  // the stacking the busy machine left.
  const int w = 160, h = 90, x = (view.left + view.right - w) / 2, y = (view.top + view.bottom - h) / 2;
  // Never activated: an activation would bring it to the top again in its own time.
  HWND box = ::CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"box", WS_POPUP | WS_BORDER, x, y, w, h, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(nullptr, box);
  // Shown right under the render window, never above it: the view never had a reason to leave room.
  auto stack = [&] {
    ::SetWindowPos(render, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetWindowPos(box, render, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  };
  auto order = [&] {
    std::string s;
    for (HWND t = ::GetTopWindow(nullptr); t != nullptr && s.size() < 3; t = ::GetWindow(t, GW_HWNDNEXT))
      s += t == render ? "r" : t == box ? "b" : t == frame ? "f" : "";
    return s;
  };
  // The frame's activation as the splash goes raises it over the box: the stacking is made once it
  // is done, and again if it still came after.
  testsupport::PumpUntil([&] {
    const HWND splash = Splash(app.pid());
    return (splash == nullptr || !::IsWindowVisible(splash)) && ::GetForegroundWindow() == frame;
  });
  stack();
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    if (order() == "rbf") return true;
    stack();
    return false;
  })) << "the render window above the box, the box above the frame: "
      << order();
  // The render window's region leaves the box's place out.
  auto roomForBox = [&] {
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    const bool shaped = ::GetWindowRgn(render, rgn) != ERROR;
    const bool hole = shaped && !::PtInRegion(rgn, x + w / 2 - view.left, y + h / 2 - view.top);
    ::DeleteObject(rgn);
    return hole;
  };
  EXPECT_TRUE(testsupport::PumpUntil(roomForBox, 20000)) << "the view covers the other program's box";
  ::DestroyWindow(box);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !roomForBox(); }, 20000)) << "the room stays after the box went";
  ASSERT_NO_FATAL_FAILURE(app.CloseAndExpectCleanExit(frame, 20000));
}
