// The plug-in host pane through the real host program (Lathe_test.exe, Lathe.exe with the test
// switches): a program folder of the tests' own whose
// sysdlls\ holds copies of the recording plug-in (each with its own ini) and broken files. What
// the host did is read from the plug-ins' call log, the controller core's call log, the panel
// menu as the frame marks it, the message boxes and config.ini.
#include <gtest/gtest.h>
#include <windows.h>

#include <SysPlugin.h>
#include <controllor_test.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

// The contract's records are laid out the same in every module.
static_assert(sizeof(SysModelEntry) == 34, "SysModelEntry");
static_assert(offsetof(SysPluginInfo, count) == 64 + sizeof(void*), "SysPluginInfo");

const wchar_t kFrameClass[] = L"QzCutvora_ClassName";

std::wstring HostDir() { return testsupport::BinaryDir() + L"\\tests\\hostpane"; }
std::wstring Prog() { return HostDir() + L"\\prog"; }
std::wstring Sysdlls() { return Prog() + L"\\sysdlls"; }
std::wstring Config() { return Prog() + L"\\config.ini"; }
std::wstring Scratch() {
  static const std::wstring dir = testsupport::ScratchDir(L"hostpane_logs");
  return dir;
}

using testsupport::ReadAll;

using testsupport::WriteAll;

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

std::wstring Lan(const wchar_t* key) {
  static bool init = [] {
    conTestSetProgPath(testsupport::StageDir().c_str());
    conSysInitializeSysController();
    return true;
  }();
  (void)init;
  return conSysLoadLanString(key);
}

// ---- the recording plug-ins' log ---------------------------------------------------------------

struct Call {
  std::string dll, fn, args;
  int core = -1;
  unsigned long tid = 0;
  std::string Text() const { return dll + " " + fn + "(" + args + ")"; }
};

std::vector<Call> ReadCalls(const std::wstring& path) {
  std::vector<Call> out;
  for (const std::string& line : Lines(ReadAll(path))) {
    Call c;
    size_t sp = line.find(' ');
    size_t open = line.find('(', sp);
    size_t close = line.rfind(')');
    if (sp == std::string::npos || open == std::string::npos || close == std::string::npos) continue;
    c.dll = line.substr(0, sp);
    c.fn = line.substr(sp + 1, open - sp - 1);
    c.args = line.substr(open + 1, close - open - 1);
    size_t t = line.find(" tid=", close);
    if (t != std::string::npos) c.tid = std::stoul(line.substr(t + 5));
    size_t k = line.find(" core=", close);
    if (k != std::string::npos) c.core = std::stoi(line.substr(k + 6));
    out.push_back(c);
  }
  return out;
}

// The calls after the last call matching (dll, fn), or after index `from`.
std::vector<std::string> Texts(const std::vector<Call>& calls, size_t from = 0, size_t to = (size_t)-1) {
  std::vector<std::string> out;
  for (size_t i = from; i < calls.size() && i < to; ++i) out.push_back(calls[i].Text());
  return out;
}

int IndexOf(const std::vector<Call>& calls, const std::string& dll, const std::string& fn, size_t from = 0) {
  for (size_t i = from; i < calls.size(); ++i)
    if (calls[i].dll == dll && calls[i].fn == fn) return (int)i;
  return -1;
}

int LastIndexOf(const std::vector<Call>& calls, const std::string& dll, const std::string& fn) {
  for (size_t i = calls.size(); i-- > 0;)
    if (calls[i].dll == dll && calls[i].fn == fn) return (int)i;
  return -1;
}

// Keeps only what a host decided: the panel's own messages are left out.
std::vector<std::string> WithoutMessages(const std::vector<std::string>& in) {
  std::vector<std::string> out;
  for (const std::string& s : in)
    if (s.find(" sysDllPreTranslateMessage(") == std::string::npos) out.push_back(s);
  return out;
}

// Drops " parent=<hex>" and the scroll report from the texts so rows compare as tables.
std::string Plain(std::string s) {
  size_t p = s.find("parent=");
  if (p != std::string::npos) {
    size_t e = s.find(' ', p);
    s.erase(p, (e == std::string::npos ? s.size() : e + 1) - p);
  }
  p = s.find(" hmax=");
  if (p != std::string::npos) s.erase(p, s.find(')', p) - p);
  return s;
}

std::vector<std::string> Plain(const std::vector<std::string>& in) {
  std::vector<std::string> out;
  for (const std::string& s : in) out.push_back(Plain(s));
  return out;
}

std::string Arg(const std::string& args, const std::string& key) {
  size_t p = args.find(key + "=");
  if (p == std::string::npos) return std::string();
  p += key.size() + 1;
  return args.substr(p, args.find(' ', p) - p);
}

// ---- the panel menu as the frame marks it ------------------------------------------------------

struct Item {
  int depth = 0;
  std::string text, flags;
  unsigned id = 0;
};
typedef std::vector<Item> Menu;

std::vector<Menu> ReadMenus(const std::wstring& path) {
  std::vector<Menu> out(1);
  for (const std::string& line : Lines(ReadAll(path))) {
    if (line == "--") {
      out.emplace_back();
      continue;
    }
    Item it;
    size_t d = 0;
    while (d < line.size() && line[d] == ' ') ++d;
    it.depth = (int)d / 2;
    size_t a = line.find('|', d), b = line.find('|', a + 1);
    it.text = line.substr(d, a - d);
    it.id = (unsigned)std::stoul(line.substr(a + 1, b - a - 1));
    it.flags = line.substr(b + 1);
    out.back().push_back(it);
  }
  out.pop_back();
  return out;
}

std::string Show(const Menu& m) {
  std::string s;
  for (const Item& it : m) s += std::string((size_t)it.depth * 2, ' ') + it.text + "|" + std::to_string(it.id) + "|" + it.flags + "\n";
  return s;
}

unsigned IdOf(const Menu& m, const std::string& text) {
  for (const Item& it : m)
    if (it.text == text && it.id != 0) return it.id;
  return 0;
}

std::vector<std::string> Marked(const Menu& m) {
  std::vector<std::string> out;
  for (const Item& it : m)
    if (it.flags.find('C') != std::string::npos) out.push_back(it.text + (it.flags.find('R') != std::string::npos ? "(radio)" : ""));
  return out;
}

// ---- the program folder -----------------------------------------------------------------------

std::wstring RecLog() { return Scratch() + L"\\rec.log"; }

void ClearSysdlls() {
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((Sysdlls() + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    ::DeleteFileW((Sysdlls() + L"\\" + fd.cFileName).c_str());
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
}

// A recording plug-in named `file` with these [PLUGIN] lines.
void AddPlugin(const std::wstring& file, const std::string& settings) {
  ASSERT_TRUE(::CopyFileW((HostDir() + L"\\RecPlugin.dll").c_str(), (Sysdlls() + L"\\" + file).c_str(), FALSE));
  std::wstring ini = Sysdlls() + L"\\" + file.substr(0, file.size() - 4) + L".ini";
  WriteAll(ini, "[PLUGIN]\r\n" + settings + "\r\nlog=" + Utf8(RecLog()) + "\r\n");
}

// The broken files a user's sysdlls\ may hold.
void AddBrokenFiles() {
  WriteAll(Sysdlls() + L"\\Empty.dll", "");
  WriteAll(Sysdlls() + L"\\Text.dll", "this is not a program\r\n");
  // A DLL without the entry points.
  ASSERT_TRUE(::CopyFileW((testsupport::StageDir() + L"\\libwinpthread-1.dll").c_str(),
                          (Sysdlls() + L"\\NoExports.dll").c_str(), FALSE));
  // A plug-in built for another processor.
  std::string pe = ReadAll(HostDir() + L"\\RecPlugin.dll");
  ASSERT_GT(pe.size(), 0x100u);
  uint32_t lfanew = 0;
  memcpy(&lfanew, &pe[0x3C], 4);
  ASSERT_LT(lfanew + 6, pe.size());
  const uint16_t i386 = 0x014C;
  memcpy(&pe[lfanew + 4], &i386, 2);
  WriteAll(Sysdlls() + L"\\OtherCpu.dll", pe);
  WriteAll(Sysdlls() + L"\\OtherCpu.ini", "[PLUGIN]\r\nfamily=Other\r\nmodels=O1:0:0\r\n");
}

void SetSystem(const wchar_t* system, const wchar_t* panel, const wchar_t* sub) {
  ::WritePrivateProfileStringW(L"SYSTEM", L"system", system, Config().c_str());
  ::WritePrivateProfileStringW(L"SYSTEM", L"panel", panel, Config().c_str());
  ::WritePrivateProfileStringW(L"SYSTEM", L"SubSysID", sub, Config().c_str());
}

// What the program left in [SYSTEM], read from the file's bytes (see IniValue).
std::string ReadSystem(const char* key) { return testsupport::IniValue(Config(), "SYSTEM", key, "<none>"); }

// The colour at a client point of a window inside the frame, read from the frame's surface.
COLORREF PixelAt(HWND frame, HWND hwnd, int x, int y) {
  POINT pt{x, y};
  ::MapWindowPoints(hwnd, frame, &pt, 1);
  return testsupport::ClientPixel(frame, pt.x, pt.y);
}

// The pixel once it is the wanted colour, or what it still is after the deadline.
COLORREF WaitPixel(HWND frame, HWND hwnd, int x, int y, COLORREF want, DWORD ms = 15000) {
  const DWORD start = ::GetTickCount();
  COLORREF got = PixelAt(frame, hwnd, x, y);
  while (got != want && ::GetTickCount() - start < ms) {
    ::Sleep(50);
    got = PixelAt(frame, hwnd, x, y);
  }
  return got;
}

// One run of Lathe_test.exe from the test program folder.
class Host {
 public:
  Host() {
    ::DeleteFileW(RecLog().c_str());
    ::DeleteFileW(CoreLog().c_str());
    ::DeleteFileW(MenuLog().c_str());
    ::DeleteFileW(MessageLog().c_str());
  }
  ~Host() { Close(); }

  static std::wstring CoreLog() { return Scratch() + L"\\core.log"; }
  static std::wstring MenuLog() { return Scratch() + L"\\menu.log"; }
  static std::wstring MessageLog() { return Scratch() + L"\\messages.log"; }

  bool Start(const std::wstring& fileAnswer = L"", bool keyStorm = false) {
    ::SetEnvironmentVariableW(L"LATHE_TEST_KEY_STORM", keyStorm ? L"1" : nullptr);
    ::SetEnvironmentVariableW(L"LATHE_TEST_CORE_LOG", CoreLog().c_str());
    ::SetEnvironmentVariableW(L"LATHE_TEST_MENU_LOG", MenuLog().c_str());
    ::SetEnvironmentVariableW(L"LATHE_TEST_MESSAGE_LOG", MessageLog().c_str());
    ::SetEnvironmentVariableW(L"LATHE_TEST_FILE_ANSWER", fileAnswer.empty() ? nullptr : fileAnswer.c_str());
    std::wstring exe = Prog() + L"\\Lathe_test.exe";  // the program with the test switches
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    ok_ = ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, Prog().c_str(), &si, &pi_) != FALSE;
    for (const wchar_t* v : {L"LATHE_TEST_KEY_STORM", L"LATHE_TEST_CORE_LOG", L"LATHE_TEST_MENU_LOG", L"LATHE_TEST_MESSAGE_LOG", L"LATHE_TEST_FILE_ANSWER"})
      ::SetEnvironmentVariableW(v, nullptr);
    if (!ok_) return false;
    // The frame and its menus come before the scene; a busy machine can take a minute for them.
    DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 90000) {
      HWND found = testsupport::FindTopWindow(pi_.dwProcessId,
                                              [](HWND h) { return testsupport::ClassOf(h) == kFrameClass; });
      if (found != nullptr && ::IsWindowVisible(found) && Menus().size() >= 1) {
        frame_ = found;
        return true;
      }
      if (::WaitForSingleObject(pi_.hProcess, 50) == WAIT_OBJECT_0) return false;
    }
    return false;
  }

  HWND frame() const { return frame_; }
  bool Running() const { return ok_ && ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  // Menu records so far (one at start-up, one per panel-menu command).
  size_t MenuCount() const {
    std::string text = ReadAll(MenuLog());
    size_t n = 0;
    for (size_t p = text.find("--\n"); p != std::string::npos; p = text.find("--\n", p + 3)) ++n;
    return n;
  }
  bool WaitMenuCount(size_t count, DWORD ms) const {
    DWORD start = ::GetTickCount();
    while (MenuCount() < count) {
      if (::GetTickCount() - start > ms || !Running()) return false;
      ::Sleep(100);
    }
    return true;
  }
  std::vector<Menu> Menus() const { return ReadMenus(MenuLog()); }

  // A panel-menu command, waited for through the menu record it leaves.
  void Command(unsigned id) {
    size_t before = Menus().size();
    ::PostMessageW(frame_, WM_COMMAND, id, 0);
    DWORD start = ::GetTickCount();
    while (Menus().size() == before && ::GetTickCount() - start < 20000) ::Sleep(20);
  }

  // Lets the UI thread handle what was posted before.
  void Settle() {
    DWORD_PTR r = 0;
    ::SendMessageTimeoutW(frame_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
  }

  HWND Panel() const {
    return testsupport::FindChildWindow(frame_, [](HWND h) { return testsupport::ClassOf(h) == L"RecPanel"; });
  }

  // Ended as a crash or a task manager ends it: nothing of the program's own shutdown runs.
  void Kill() {
    if (ok_ && ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(pi_.hProcess, 1);
      ::WaitForSingleObject(pi_.hProcess, 20000);
    }
    Close();
  }

  DWORD Close() {
    if (!ok_) return 99;
    DWORD code = 98;
    if (::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      if (frame_ != nullptr) ::PostMessageW(frame_, WM_CLOSE, 0, 0);
      testsupport::EndProcess(pi_.hProcess, 20000);
    }
    ::GetExitCodeProcess(pi_.hProcess, &code);
    ::CloseHandle(pi_.hThread);
    ::CloseHandle(pi_.hProcess);
    ok_ = false;
    // Whatever a test expects of the ending, a crash is never it.
    if ((code & 0xF0000000u) == 0xC0000000u) ADD_FAILURE() << "the program crashed: exception 0x" << std::hex << code;
    return code;
  }

 private:
  PROCESS_INFORMATION pi_{};
  bool ok_ = false;
  HWND frame_ = nullptr;
};

std::vector<std::string> CoreLines() { return Lines(ReadAll(Host::CoreLog())); }

int CoreIndex(const std::vector<std::string>& log, const std::string& name, int from = 0) {
  for (int i = from; i < (int)log.size(); ++i)
    if (StartsWith(log[i], name + "(")) return i;
  return -1;
}

// Starts the host and waits until its scene has kept its first frame (written to SCRATCH\name.bmp).
void StartUntilTheSceneStands(Host& host, const wchar_t* name) {
  const std::wstring capture = Scratch() + L"\\" + name + L".bmp";
  ::DeleteFileW(capture.c_str());
  ::SetEnvironmentVariableW(L"LATHE_TEST_CAPTURE", capture.c_str());
  const bool started = host.Start();
  ::SetEnvironmentVariableW(L"LATHE_TEST_CAPTURE", nullptr);
  ASSERT_TRUE(started);
  const DWORD start = ::GetTickCount();
  while (::GetFileAttributesW(capture.c_str()) == INVALID_FILE_ATTRIBUTES && ::GetTickCount() - start < 120000 &&
         host.Running())
    ::Sleep(100);
  ASSERT_NE(::GetFileAttributesW(capture.c_str()), INVALID_FILE_ATTRIBUTES) << "the scene never stood";
}

class HostPane : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((Prog() + L"\\Lathe_test.exe").c_str()))
        << "the test program folder is missing";
    ::CreateDirectoryW(Sysdlls().c_str(), nullptr);
    ClearSysdlls();
    ASSERT_TRUE(::CopyFileW((testsupport::StageDir() + L"\\config.ini").c_str(), Config().c_str(), FALSE));
  }
  void TearDown() override { ClearSysdlls(); }
};

}  // namespace

// The menu from every plug-in in sysdlls (broken files skipped), the calling orders of the menu
// build and of the start, and what the core hears.
TEST_F(HostPane, MenuFromEveryPluginAndTheStartOrder) {
  AddPlugin(L"PA.dll", "family=Alpha\r\nmodels=A1:0:0,A2:3:1\r\nwidth=900\r\nheight=1200\r\nsubpanel=150");
  AddPlugin(L"PB.dll", "family=Alpha\r\nmodels=B1:0:2");
  AddPlugin(L"PC.dll", "family=Gamma\r\nmodels=");
  AddBrokenFiles();
  SetSystem(L"PA.dll", L"0", L"0");

  Host host;
  ASSERT_TRUE(host.Start());
  HWND panel = host.Panel();
  ASSERT_NE(nullptr, panel) << "no panel window";
  host.Settle();
  EXPECT_EQ(0u, host.Close());

  std::vector<Call> calls = ReadCalls(RecLog());
  // Menu build: each plug-in, in the order the folder search gave them, gets exactly these.
  std::vector<std::string> order;
  for (const Call& c : calls)
    if (c.fn == "sysPlugin") order.push_back(c.dll);
  std::vector<std::string> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ((std::vector<std::string>{"PA.dll", "PB.dll", "PC.dll"}), sorted) << "every good plug-in, once";
  for (const std::string& dll : order) {
    int at = IndexOf(calls, dll, "sysPC2VMC");
    ASSERT_GE(at, 0);
    EXPECT_EQ((std::vector<std::string>{dll + " sysPC2VMC(fn=null)", dll + " sysSetMachineControllorInstance(controller=null)",
                                        dll + " sysPlugin(entries=null count=0)"}),
              Texts(calls, (size_t)at, (size_t)at + 3));
  }
  EXPECT_LT(IndexOf(calls, "OtherCpu.dll", "load"), 0) << "the other processor's DLL never loads";

  // The menu: families merged, ids from 40000 in search order, variants as submenus.
  std::vector<Menu> menus = ReadMenus(Host::MenuLog());
  ASSERT_FALSE(menus.empty());
  const Menu& menu = menus[0];
  std::map<std::string, std::vector<std::string>> models = {
      {"PA.dll", {"A1", "A2"}}, {"PB.dll", {"B1"}}, {"PC.dll", {}}};
  std::map<std::string, unsigned> ids;
  unsigned next = 40000;
  for (const std::string& dll : order) {
    for (const std::string& m : models[dll]) {
      ids[m] = next;
      next += m == "A2" ? 3 : 1;
    }
  }
  bool alphaFirst = std::find(order.begin(), order.end(), "PC.dll") > std::find(order.begin(), order.end(), "PA.dll") ||
                    std::find(order.begin(), order.end(), "PC.dll") > std::find(order.begin(), order.end(), "PB.dll");
  std::string alpha = "Alpha|0|\n";
  bool aBeforeB = std::find(order.begin(), order.end(), "PA.dll") < std::find(order.begin(), order.end(), "PB.dll");
  std::string a = "  A1|" + std::to_string(ids["A1"]) + "|RC\n  A2|0|\n" + "    1|" + std::to_string(ids["A2"]) + "|\n" +
                  "    2|" + std::to_string(ids["A2"] + 1) + "|\n" + "    3|" + std::to_string(ids["A2"] + 2) + "|\n";
  std::string b = "  B1|" + std::to_string(ids["B1"]) + "|\n";
  alpha += aBeforeB ? a + b : b + a;
  std::string gamma = "Gamma|0|\n";
  EXPECT_EQ(alphaFirst ? alpha + gamma : gamma + alpha, Show(menu));

  std::vector<std::string> core = CoreLines();
  int copy = CoreIndex(core, "conCopySysData");
  ASSERT_GE(copy, 0);
  EXPECT_NE(std::string::npos, core[copy].find("2")) << core[copy] << ": Alpha and Gamma";
  EXPECT_LT(CoreIndex(core, "conCopySysData", copy + 1), 0) << "once";
  EXPECT_GE(copy, calls[LastIndexOf(calls, order.back(), "sysPlugin")].core) << "after the last plug-in";

  // The start: a plug-in still bound from the menu build is ended first (a broken file found
  // after it has already unbound it), then PA loads and gets the start sequence.
  int menuEnd = LastIndexOf(calls, order.back(), "sysPlugin");
  int load = LastIndexOf(calls, "PA.dll", "load");
  ASSERT_GT(load, menuEnd);
  std::vector<std::string> between = Texts(calls, (size_t)menuEnd + 1, (size_t)load);
  std::vector<std::string> ended = {order.back() + " sysDestroyDlg(panel=null vmc=0)",
                                    order.back() + " sysDestroySubSysPanel()", order.back() + " unload()"};
  if (between.size() == 1) ended.erase(ended.begin(), ended.begin() + 2);
  EXPECT_EQ(ended, between);
  std::vector<std::string> start = Plain(WithoutMessages(Texts(calls, (size_t)load + 1)));
  start.resize(std::min<size_t>(start.size(), 9));
  EXPECT_EQ((std::vector<std::string>{
                "PA.dll sysSetFont(value=0)", "PA.dll sysSetMachineControllorInstance(controller=set)",
                "PA.dll sysCreatDlg(x=0 y=0 model=0 width=0 height=0)", "PA.dll sysSetCoolantCallBack(fn=set)",
                "PA.dll sysGetSYSInstance()", "PA.dll sysGetChildRect(panel=set)", "PA.dll sysGetChildRect(panel=set)",
                "PA.dll sysCreatSubSysPanel(x=0 y=1200 r1=0 r2=0 panel=0)", "PA.dll sysGetSubSysPanelInstance()"}),
            start);
  int inst = IndexOf(calls, "PA.dll", "sysGetSYSInstance", (size_t)load);
  int rect = IndexOf(calls, "PA.dll", "sysGetChildRect", (size_t)load);
  int ready = CoreIndex(core, "conSystemReady");
  ASSERT_GE(ready, 0);
  EXPECT_GE(ready, calls[inst].core);
  EXPECT_LT(ready, calls[rect].core) << "conSystemReady comes between sysGetSYSInstance and sysGetChildRect";
  int sub = IndexOf(calls, "PA.dll", "sysCreatSubSysPanel", (size_t)load);
  EXPECT_EQ("899", Arg(calls[sub].args, "hmax"));
  EXPECT_EQ("1199", Arg(calls[sub].args, "vmax")) << "the scroll area is the panel's size";
  // Then the sub-panel below it adds its height.
  int after = IndexOf(calls, "PA.dll", "sysGetChildRect", (size_t)sub);
  ASSERT_GT(after, sub);
  EXPECT_EQ("899", Arg(calls[after].args, "hmax"));
  EXPECT_EQ("1349", Arg(calls[after].args, "vmax")) << "panel and sub-panel";
  EXPECT_EQ("", ReadAll(Host::MessageLog())) << "no message box";
}

// Picking the running model changes nothing; another model or file restarts; [SYSTEM] is written
// back at exit.
TEST_F(HostPane, SwitchingRestartsOnlyForAnotherFileOrModel) {
  AddPlugin(L"SA.dll", "family=Alpha\r\nmodels=A1:0:0,A2:0:1");
  AddPlugin(L"SB.dll", "family=Beta\r\nmodels=B1:0:0");
  SetSystem(L"SA.dll", L"0", L"0");

  Host host;
  ASSERT_TRUE(host.Start());
  Menu first = host.Menus()[0];
  const unsigned a1 = IdOf(first, "A1"), a2 = IdOf(first, "A2"), b1 = IdOf(first, "B1");
  ASSERT_TRUE(a1 && a2 && b1) << Show(first);
  EXPECT_EQ((std::vector<std::string>{"A1(radio)"}), Marked(first));

  struct Step {
    unsigned id;
    const char* restarts;  // the plug-in that loads again, or ""
    const char* marked;
  } steps[] = {
      {a1, "", "A1(radio)"}, {a2, "SA.dll", "A2(radio)"}, {b1, "SB.dll", "B1(radio)"},
      {b1, "", "B1(radio)"}, {a2, "SA.dll", "A2(radio)"},
  };
  for (const Step& step : steps) {
    size_t before = ReadCalls(RecLog()).size();
    host.Command(step.id);
    host.Settle();
    std::vector<Call> calls = ReadCalls(RecLog());
    std::vector<std::string> after = Plain(WithoutMessages(Texts(calls, before)));
    std::string what = "command " + std::to_string(step.id);
    int loads = 0;
    for (size_t i = before; i < calls.size(); ++i) loads += calls[i].fn == "load";
    EXPECT_EQ(*step.restarts ? 1 : 0, loads) << what;
    if (*step.restarts) {
      ASSERT_GE(after.size(), 3u) << what;
      EXPECT_EQ(std::string(step.restarts), calls[IndexOf(calls, step.restarts, "load", before)].dll);
      int create = IndexOf(calls, step.restarts, "sysCreatDlg", before);
      ASSERT_GE(create, 0) << what;
      EXPECT_EQ(step.id == a2 ? "1" : "0", Arg(calls[create].args, "model")) << what;
    }
    EXPECT_EQ(std::vector<std::string>{step.marked}, Marked(host.Menus().back())) << what;
  }
  // The first pick of the running model only made the sub-panel call.
  EXPECT_EQ(0u, host.Close());
  EXPECT_EQ("SA.dll", ReadSystem("system"));
  EXPECT_EQ("0", ReadSystem("panel"));
  EXPECT_EQ("1", ReadSystem("SubSysID"));
}

// A plug-in's start sets the core's axis and step its own way while the handwheel's knobs stay
// where they are: after every start the core hears both knobs again, before the panel runs.
TEST_F(HostPane, EveryPanelStartRetellsTheHandwheelsKnobs) {
  AddPlugin(L"WA.dll", "family=Alpha\r\nmodels=A1:0:0,A2:0:1");
  AddPlugin(L"WB.dll", "family=Beta\r\nmodels=B1:0:0");
  SetSystem(L"WA.dll", L"0", L"0");
  // The scene stands once its first frame is kept: the handwheel is there by then.
  Host host;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheSceneStands(host, L"wheel_scene"));
  Menu first = host.Menus()[0];
  const unsigned a2 = IdOf(first, "A2"), b1 = IdOf(first, "B1");
  ASSERT_TRUE(a2 && b1) << Show(first);
  struct Step {
    unsigned id;
    const char* dll;
  } steps[] = {{b1, "WB.dll"}, {a2, "WA.dll"}};
  const size_t before = ReadCalls(RecLog()).size();
  for (const Step& step : steps) {
    host.Command(step.id);
    host.Settle();
  }
  EXPECT_EQ(0u, host.Close());
  // The core's log is written at the end.
  std::vector<Call> calls = ReadCalls(RecLog());
  std::vector<std::string> core = CoreLines();
  ASSERT_GE(CoreIndex(core, "conOnSelIncRate"), 0) << "no handwheel in the scene";
  size_t from = before;
  for (const Step& step : steps) {
    const int create = IndexOf(calls, step.dll, "sysCreatDlg", from);
    const int instance = IndexOf(calls, step.dll, "sysGetSYSInstance", (size_t)std::max(create, 0));
    ASSERT_GE(create, 0) << step.dll;
    ASSERT_GT(instance, create) << step.dll;
    from = (size_t)instance;
    for (const char* fn : {"conOnSelAxis", "conOnSelIncRate"}) {
      const int told = CoreIndex(core, fn, calls[create].core);
      EXPECT_GE(told, calls[create].core) << step.dll << " " << fn;
      EXPECT_LT(told, calls[instance].core) << step.dll << " " << fn << ": not told before the panel runs";
    }
  }
}

// The models on offer follow the machine's kind: a switch to the milling machine builds the menu
// again and starts the running plug-in's first model for a mill (none was used on one yet); a
// switch back brings the lathe panel used before, the next switch to the mill the mill panel
// picked there; a switch between two lathes leaves menu and panel as they are. Each panel is in
// config.ini as soon as it runs: a program killed on the mill starts there with that panel again.
TEST_F(HostPane, MenuAndPanelFollowTheMachineKind) {
  AddPlugin(L"KA.dll", "family=Alpha\r\nmodels=L1:0:0,L2:0:1\r\nmillmodels=M1:0:3,M2:0:4");
  AddPlugin(L"KB.dll", "family=Beta\r\nmodels=B1:0:0");
  SetSystem(L"KA.dll", L"0", L"1");
  Host host;
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(std::vector<std::string>{"L2(radio)"}, Marked(host.Menus()[0]));
  // The machine menu's commands: the catalogue's flat lathe, slant lathe and milling machine; a
  // step's "pick" is a panel chosen from the menu afterwards.
  const unsigned flat = 182, slant = 183, mill = 184;
  struct Step {
    unsigned machine;
    const char* offered;  // models in the menu, in order
    const char* model;    // the plug-in's model started, "" none
    const char* marked;
    const char* pick;     // then chosen from the panel menu, "" none
  } steps[] = {
      {mill, "M1 M2 B1", "3", "M1(radio)", "M2"},
      {flat, "L1 L2 B1", "1", "L2(radio)", ""},
      {slant, "L1 L2 B1", "", "L2(radio)", ""},
      {mill, "M1 M2 B1", "4", "M2(radio)", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.machine);
    size_t before = ReadCalls(RecLog()).size(), menus = host.Menus().size();
    // The scene takes commands once it has loaded: the first switch is asked again until it shows.
    DWORD start = ::GetTickCount();
    do {
      ::PostMessageW(host.frame(), WM_COMMAND, step.machine, 0);
      host.Settle();
      for (int i = 0; i < 10 && host.Menus().size() == menus; ++i) ::Sleep(100);
    } while (*step.model && host.Menus().size() == menus && ::GetTickCount() - start < 60000);
    std::vector<Call> calls = ReadCalls(RecLog());
    std::vector<Menu> after = host.Menus();
    if (!*step.model) {
      EXPECT_EQ(menus, after.size()) << "no new menu";
      EXPECT_EQ(before, calls.size()) << "no plug-in call";
      continue;
    }
    ASSERT_GT(after.size(), menus) << "the menu built again";
    std::string offered;
    for (const char* m : {"L1", "L2", "M1", "M2", "B1"})
      if (IdOf(after.back(), m)) offered += std::string(offered.empty() ? "" : " ") + m;
    EXPECT_EQ(step.offered, offered) << Show(after.back());
    ASSERT_GT(calls.size(), before);
    ASSERT_GT(calls.size(), before + 1);
    EXPECT_EQ("KA.dll closequery", calls[before].dll + " " + calls[before].fn) << "the running panel is asked first";
    EXPECT_EQ("KA.dll sysDestroyDlg", calls[before + 1].dll + " " + calls[before + 1].fn) << "then it ends first";
    int create = IndexOf(calls, "KA.dll", "sysCreatDlg", before);
    ASSERT_GE(create, 0);
    EXPECT_EQ(step.model, Arg(calls[create].args, "model"));
    EXPECT_LT(IndexOf(calls, "KB.dll", "sysCreatDlg", before), 0);
    EXPECT_EQ(std::vector<std::string>{step.marked}, Marked(after.back()));
    if (*step.pick) {
      host.Command(IdOf(after.back(), step.pick));
      host.Settle();
      EXPECT_EQ(std::vector<std::string>{std::string(step.pick) + "(radio)"}, Marked(host.Menus().back()));
    }
  }
  // Killed on the mill with M2: no clean close wrote config.ini.
  EXPECT_EQ("KA.dll", ReadSystem("system"));
  EXPECT_EQ("4", ReadSystem("SubSysID"));
  host.Kill();
  Host again;
  ASSERT_TRUE(again.Start());
  EXPECT_EQ(std::vector<std::string>{"M2(radio)"}, Marked(again.Menus()[0]));
  EXPECT_EQ(0u, again.Close());
}

// A start whose config.ini names a panel the machine's kind is not offered: the panel last used on
// that kind starts, else the menu's first; what starts is in config.ini at once.
TEST_F(HostPane, AStoredPanelOfAnotherKindGivesWay) {
  struct Case {
    const char* name;
    const wchar_t* index;   // [MACHINE] index: 0 a lathe, 2 the milling machine
    const wchar_t* system;  // [SYSTEM] system and SubSysID
    const wchar_t* sub;
    const wchar_t* last[3];  // the kind's last panel: file, panel, SubSysID (null: none stored)
    const char* started;     // plug-in and model started ("first": the menu's first model)
    const char* model;
  } cases[] = {
      {"a lathe model on the mill, none used there", L"2", L"KA.dll", L"1", {}, "first", ""},
      {"a lathe model on the mill, M2 used there", L"2", L"KA.dll", L"1", {L"KA.dll", L"0", L"4"}, "KA.dll", "4"},
      {"a mill model on a lathe, L2 used there", L"0", L"KA.dll", L"3", {L"KA.dll", L"0", L"1"}, "KA.dll", "1"},
      {"a model both kinds offer stays", L"2", L"KB.dll", L"0", {L"KA.dll", L"0", L"4"}, "KB.dll", "0"},
      {"the kind's last is gone from sysdlls", L"2", L"KA.dll", L"1", {L"Gone.dll", L"0", L"4"}, "first", ""},
      {"the kind's last is another kind's", L"2", L"KA.dll", L"1", {L"KA.dll", L"0", L"0"}, "first", ""},
      {"broken values", L"2", L"x\\..", L"-7", {L"", L"zz", L"999"}, "first", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    AddPlugin(L"KA.dll", "family=Alpha\r\nmodels=L1:0:0,L2:0:1\r\nmillmodels=M1:0:3,M2:0:4");
    AddPlugin(L"KB.dll", "family=Beta\r\nmodels=B1:0:0");
    ::WritePrivateProfileStringW(L"MACHINE", L"index", c.index, Config().c_str());
    SetSystem(c.system, L"0", c.sub);
    const bool mill = wcscmp(c.index, L"2") == 0;
    const std::wstring kind = mill ? L"mill_" : L"lathe_";
    const wchar_t* keys[3] = {L"system", L"panel", L"SubSysID"};
    for (int i = 0; i < 3; ++i)
      ::WritePrivateProfileStringW(L"SYSTEM", (kind + keys[i]).c_str(), c.last[0] ? c.last[i] : nullptr,
                                   Config().c_str());
    Host host;
    ASSERT_TRUE(host.Start());
    host.Settle();
    const Menu menu = host.Menus()[0];
    // Stored before any close.
    const std::string system = ReadSystem("system"), sub = ReadSystem("SubSysID");
    const std::string kindSystem = ReadSystem(mill ? "mill_system" : "lathe_system");
    const std::string kindSub = ReadSystem(mill ? "mill_SubSysID" : "lathe_SubSysID");
    host.Kill();
    std::vector<Call> calls = ReadCalls(RecLog());
    int create = -1;
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].fn == "sysCreatDlg") create = (int)i;
    ASSERT_GE(create, 0) << "no panel started";
    std::string started = c.started, model = c.model;
    if (started == "first") {
      // The menu's first model: the first item of its first family.
      ASSERT_GE(menu.size(), 2u);
      started = menu[1].text == "B1" ? "KB.dll" : "KA.dll";
      model = menu[1].text == "B1" ? "0" : mill ? "3" : "0";
    }
    EXPECT_EQ(started, calls[create].dll);
    EXPECT_EQ(model, Arg(calls[create].args, "model"));
    EXPECT_EQ(1u, Marked(menu).size()) << Show(menu);
    EXPECT_EQ(started, system);
    EXPECT_EQ(model, sub);
    EXPECT_EQ(started, kindSystem) << "the panel is the kind's last now";
    EXPECT_EQ(model, kindSub);
  }
}

// A panel-menu command during an automatic run is refused and the running panel stays.
TEST_F(HostPane, SwitchIsRefusedDuringAnAutomaticRun) {
  AddPlugin(L"RA.dll", "family=Alpha\r\nmodels=A1:0:0\r\nautorun=1");
  AddPlugin(L"RB.dll", "family=Beta\r\nmodels=B1:0:0");
  SetSystem(L"RA.dll", L"0", L"0");
  Host host;
  ASSERT_TRUE(host.Start());
  const unsigned b1 = IdOf(host.Menus()[0], "B1");
  ASSERT_NE(0u, b1);
  host.Command(b1);
  host.Settle();
  EXPECT_EQ(std::vector<std::string>{"A1(radio)"}, Marked(host.Menus().back()));
  host.Close();
  EXPECT_EQ(Utf8(Lan(L"APP_STOPAUTO")) + "\n", ReadAll(Host::MessageLog()));
  std::vector<Call> calls = ReadCalls(RecLog());
  EXPECT_LT(IndexOf(calls, "RB.dll", "sysCreatDlg"), 0);
  EXPECT_EQ("RA.dll", ReadSystem("system"));
}

// A panel that gives way to another (a panel picked, a machine of the other kind) is asked first,
// as at a close, while it still stands: "keep working" calls the switch off and leaves the panel,
// its plug-in and the machine as they were; an answer that lets it go switches.
TEST_F(HostPane, ASwitchAsksTheRunningPanelFirst) {
  AddPlugin(L"QA.dll", "family=Alpha\r\nmodels=A1:0:0\r\nmillmodels=M1:0:3\r\ncloseanswer=1");
  AddPlugin(L"QB.dll", "family=Beta\r\nmodels=B1:0:0");
  SetSystem(L"QA.dll", L"0", L"0");
  // The scene takes machine commands once it has loaded: its first frame kept tells.
  Host host;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheSceneStands(host, L"ask_scene"));
  const unsigned b1 = IdOf(host.Menus()[0], "B1"), mill = 184;
  ASSERT_NE(0u, b1) << Show(host.Menus()[0]);
  const std::string machine = testsupport::IniValue(Config(), "MACHINE", "index", "<none>");
  const HWND panel = host.Panel();
  ASSERT_NE(nullptr, panel);
  struct Step {
    const char* what;
    unsigned command;
    int answer;          // what the running panel answers
    const char* marked;  // the panel menu's mark afterwards
    const char* created; // the plug-in started by the switch, "" none
  } steps[] = {
      {"another panel, keep working", b1, 1, "A1(radio)", ""},
      {"the milling machine, keep working", mill, 1, "A1(radio)", ""},
      {"the milling machine, let go", mill, 0, "M1(radio)", "QA.dll"},
      {"another panel, let go", b1, 0, "B1(radio)", "QB.dll"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    WriteAll(Sysdlls() + L"\\QA.ini", "[PLUGIN]\r\nfamily=Alpha\r\nmodels=A1:0:0\r\nmillmodels=M1:0:3\r\ncloseanswer=" +
                                          std::to_string(step.answer) + "\r\nlog=" + Utf8(RecLog()) + "\r\n");
    const size_t before = ReadCalls(RecLog()).size(), menus = host.Menus().size();
    auto asked = [&]() { return IndexOf(ReadCalls(RecLog()), "QA.dll", "closequery", before) >= 0; };
    ::PostMessageW(host.frame(), WM_COMMAND, step.command, 0);
    const DWORD posted = ::GetTickCount();
    while (!asked() && ::GetTickCount() - posted < 60000 && host.Running()) ::Sleep(50);
    ASSERT_TRUE(asked()) << "the running panel was not asked";
    if (*step.created) {
      ASSERT_TRUE(host.WaitMenuCount(menus + 1, 60000));
    }
    host.Settle();
    std::vector<Call> calls = ReadCalls(RecLog());
    const int query = IndexOf(calls, "QA.dll", "closequery", before);
    const int destroy = IndexOf(calls, "QA.dll", "sysDestroyDlg", before);
    const int create = IndexOf(calls, step.created, "sysCreatDlg", before);
    EXPECT_EQ(std::to_string(step.answer), Arg(calls[query].args, "answer"));
    EXPECT_EQ(std::vector<std::string>{step.marked}, Marked(host.Menus().back()));
    if (!*step.created) {
      EXPECT_LT(destroy, 0) << "the panel kept";
      EXPECT_LT(IndexOf(calls, "QA.dll", "unload", before), 0) << "the plug-in kept";
      EXPECT_LT(IndexOf(calls, "QB.dll", "sysCreatDlg", before), 0);
      EXPECT_EQ(panel, host.Panel()) << "the same panel window";
      EXPECT_EQ(machine, testsupport::IniValue(Config(), "MACHINE", "index", "<none>")) << "the machine kept";
    } else {
      EXPECT_GT(destroy, query) << "asked before it ends";
      EXPECT_GT(create, destroy);
    }
  }
  EXPECT_EQ(0u, host.Close());
  EXPECT_EQ("QB.dll", ReadSystem("system"));
}

// What [SYSTEM] says and what starts.
TEST_F(HostPane, ConfigurationTable) {
  struct Case {
    const char* name;
    const wchar_t* system;  // null: the key is removed; "(nofile)": config.ini is removed
    const wchar_t* panel;
    const char* started;    // plug-in that gets sysCreatDlg, "" for none
    const char* model;      // its model byte
    const char* subPanel;   // panel number handed to sysCreatSubSysPanel
    const char* message;    // language key or fixed text of the one message box, "" for none
  } cases[] = {
      {"named plug-in, negative panel reads 1", L"CB.dll", L"-5", "CB.dll", "0", "1", ""},
      {"empty system: the first plug-in found", L"", L"0", "first", "7", "0", ""},
      {"missing plug-in: the first found", L"Melvar0.dll", L"2", "first", "7", "0", ""},
      {"a path is no plug-in name", L"..\\sysdlls\\CB.dll", L"0", "first", "7", "0", ""},
      {"no config.ini at all", L"(nofile)", L"0", "first", "7", "0", ""},
      {"broken plug-in named", L"Text.dll", L"0", "", "", "", "Failed to load system's DLL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    AddPlugin(L"CA.dll", "family=Alpha\r\nmodels=A1:0:7");
    AddPlugin(L"CB.dll", "family=Alpha\r\nmodels=B1:2:0");
    AddBrokenFiles();
    if (wcscmp(c.system, L"(nofile)") == 0)
      ::DeleteFileW(Config().c_str());
    else
      SetSystem(c.system, c.panel, L"0");
    Host host;
    ASSERT_TRUE(host.Start());
    host.Settle();
    std::vector<std::string> marked = Marked(host.Menus()[0]);
    host.Close();
    std::vector<Call> calls = ReadCalls(RecLog());
    std::string first;
    for (const Call& call : calls)
      if (call.fn == "sysPlugin" && first.empty() && (call.dll == "CA.dll" || call.dll == "CB.dll")) first = call.dll;
    std::string started = c.started == std::string("first") ? first : c.started;
    std::string msg = ReadAll(Host::MessageLog());
    EXPECT_EQ(*c.message ? std::string(c.message) + "\n" : std::string(), msg);
    int create = -1;
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].fn == "sysCreatDlg") create = (int)i;
    if (started.empty()) {
      EXPECT_LT(create, 0);
      EXPECT_EQ(std::vector<std::string>{}, marked) << "no item is the running panel";
      continue;
    }
    ASSERT_GE(create, 0);
    EXPECT_EQ(started, calls[create].dll);
    std::string model = c.started == std::string("first") && first == "CB.dll" ? "0" : c.model;
    EXPECT_EQ(model, Arg(calls[create].args, "model"));
    int sub = IndexOf(calls, started, "sysCreatSubSysPanel", (size_t)create);
    ASSERT_GE(sub, 0);
    std::string subPanel = c.started == std::string("first") && first == "CB.dll" ? "1" : c.subPanel;
    EXPECT_EQ(subPanel, Arg(calls[sub].args, "panel"));
    // What ran is what config.ini says afterwards.
    EXPECT_EQ(ReadSystem("system"), started);
    EXPECT_EQ(ReadSystem("SubSysID"), model);
    EXPECT_EQ(ReadSystem("panel"), subPanel);
    // The radio mark sits on the item that started: B1's variant items carry their numbers.
    EXPECT_EQ(std::vector<std::string>{started == "CA.dll" ? "A1(radio)" : subPanel + "(radio)"}, marked);
  }
}

// Without a panel: the 640 x 600 scroll area, and the plug-in hears nothing that needs one; with
// a panel the keys, import and export reach it.
TEST_F(HostPane, KeysAndProgramsReachOnlyAPanel) {
  struct Case {
    const char* settings;
    bool panel;
  } cases[] = {{"family=Alpha\r\nmodels=A1:0:0\r\npanel=0\r\nfileopened=1", false},
               {"family=Alpha\r\nmodels=A1:0:0\r\nfileopened=1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel ? "panel" : "no panel");
    SetUp();
    AddPlugin(L"KA.dll", c.settings);
    SetSystem(L"KA.dll", L"0", L"0");
    std::wstring program = Scratch() + L"\\O1234.cnc";
    WriteAll(program, "O1234\r\nM30\r\n");
    Host host;
    ASSERT_TRUE(host.Start(program));
    HWND frame = host.frame();
    // The scroll view shows the panel, or [MACHINE] panelcolor where there is none.
    HWND view = ::GetDlgItem(::GetDlgItem(frame, 298), 65537);
    ASSERT_NE(nullptr, view) << "no scroll view in the pane";
    const COLORREF shown = c.panel ? RGB(0x20, 0xA0, 0x40) : RGB(0x30, 0x30, 0x30);
    EXPECT_EQ(shown, WaitPixel(frame, view, 10, 10, shown));
    ::PostMessageW(frame, WM_KEYDOWN, VK_F4, 0x003E0001);
    ::PostMessageW(frame, WM_KEYDOWN, 'A', 0x001E0001);
    if (HWND p = host.Panel()) ::PostMessageW(p, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    ::PostMessageW(frame, WM_COMMAND, 164, 0);  // import
    ::PostMessageW(frame, WM_COMMAND, 161, 0);  // export
    host.Settle();
    host.Settle();
    host.Close();
    std::vector<Call> calls = ReadCalls(RecLog());
    int load = LastIndexOf(calls, "KA.dll", "load");
    std::vector<std::string> seen;
    for (size_t i = (size_t)load + 1; i < calls.size(); ++i) {
      const Call& k = calls[i];
      if (k.fn == "sysDllPreTranslateMessage" || k.fn == "sysImportCnc" || k.fn == "sysExprotCnc" ||
          k.fn == "sysCheckIfFileOpened")
        seen.push_back(k.fn + "(" + k.args + ")");
    }
    int sub = IndexOf(calls, "KA.dll", "sysCreatSubSysPanel", (size_t)load);
    ASSERT_GE(sub, 0);
    if (!c.panel) {
      EXPECT_EQ("639", Arg(calls[sub].args, "hmax"));
      EXPECT_EQ("599", Arg(calls[sub].args, "vmax")) << "640 x 600 without a panel";
      EXPECT_EQ(std::vector<std::string>{}, seen);
      std::string warn = Utf8(Lan(L"APP_IE_CNC_WARNING")) + "\n";
      EXPECT_EQ(warn + warn, ReadAll(Host::MessageLog()));
      continue;
    }
    std::string path = Utf8(program);
    std::vector<std::string> expected = {
        "sysDllPreTranslateMessage(msg=256 wParam=115 panel=set)", "sysDllPreTranslateMessage(msg=256 wParam=65 panel=set)",
        "sysDllPreTranslateMessage(msg=513 wParam=0 panel=set)",   "sysCheckIfFileOpened()",
        "sysImportCnc(path=" + path + " name=O1234.cnc)",          "sysCheckIfFileOpened()",
        "sysExprotCnc(path=" + path + ")"};
    EXPECT_EQ(expected, seen);
    EXPECT_EQ("", ReadAll(Host::MessageLog()));
  }
}

// Device keys arrive on another thread while the panels switch a thousand times: no key reaches a
// plug-in without its panel or after it was freed, and nothing crashes. (A switch costs the
// program about 30 ms of a processor under Wine: a thousand keep the test near half a minute.)
TEST_F(HostPane, DeviceKeysDuringAThousandSwitches) {
  AddPlugin(L"TA.dll", "family=Alpha\r\nmodels=A1:0:0\r\nlogvmc=0");
  AddPlugin(L"TB.dll", "family=Beta\r\nmodels=B1:0:0\r\nlogvmc=0");
  SetSystem(L"TA.dll", L"0", L"0");
  Host host;
  ASSERT_TRUE(host.Start(L"", true));
  Menu first = host.Menus()[0];
  const unsigned a1 = IdOf(first, "A1"), b1 = IdOf(first, "B1");
  ASSERT_TRUE(a1 && b1) << Show(first);
  const int kSwitches = 1000, kBatch = 250;
  for (int i = 0; i < kSwitches; i += kBatch) {
    for (int k = i; k < i + kBatch; ++k) ::PostMessageW(host.frame(), WM_COMMAND, k % 2 == 0 ? b1 : a1, 0);
    ASSERT_TRUE(host.WaitMenuCount((size_t)(1 + i + kBatch), 120000))
        << (host.Running() ? "stuck" : "ended") << " after " << i << " switches";
  }
  EXPECT_EQ(0u, host.Close()) << "the program ended cleanly";

  std::vector<Call> calls = ReadCalls(RecLog());
  int creates = 0, faults = 0;
  long long keys = 0;
  for (const Call& c : calls) {
    creates += c.fn == "sysCreatDlg";
    faults += c.fn == "sysVMC2PC-without-panel";
    if (c.fn == "sysDestroyDlg") keys += std::stoll(Arg(c.args, "vmc"));
  }
  EXPECT_EQ(1 + kSwitches, creates) << "every pick of the other plug-in restarted";
  EXPECT_EQ(0, faults) << "a key reached a plug-in without its panel";
  EXPECT_GT(keys, (long long)kSwitches) << "the keys reached the panels meanwhile";
}
