/*
 * Loads a plugin DLL, binds its exports to function pointers and plays the host program around it
 * for tests. StartPanel hands over the callbacks and creates both panels, the pump methods then
 * feed them messages as a host's loop would, and StopPanel or the destructor takes them down. The
 * lamp and coolant callbacks carry no context pointer, so they write to static lists shared by all
 * hosts, under one lock; ClearRecords empties them between uses. MessageBoxRecorder separately
 * catches message boxes and answers them.
 */
#include "PluginHost.h"

#include <afx.h>

#include <atomic>
#include <thread>

#include "testsupport.h"

namespace testsupport {

std::vector<LampReport> PluginHost::s_lamps;
std::vector<int> PluginHost::s_coolant;

namespace {
CRITICAL_SECTION* RecordLock() {
  static CRITICAL_SECTION cs;
  // The comma expression runs InitializeCriticalSection once, on the first call, before the lock
  // is handed out.
  static bool init = (InitializeCriticalSection(&cs), true);
  (void)init;
  return &cs;
}
}  // namespace

void PluginHost::ClearRecords() {
  EnterCriticalSection(RecordLock());
  s_lamps.clear();
  s_coolant.clear();
  LeaveCriticalSection(RecordLock());
}

// Copies the bytes at once, with 0xEE standing for a null pointer, and notes the calling thread so
// a test can tell where a report came from.
void PluginHost::LampRecorder(uint8_t* code, uint8_t* reserved1, uint8_t* reserved2, uint8_t* on) {
  LampReport r{code ? *code : uint8_t(0xEE), reserved1 ? *reserved1 : uint8_t(0xEE),
               reserved2 ? *reserved2 : uint8_t(0xEE), on ? *on : uint8_t(0xEE), GetCurrentThreadId()};
  EnterCriticalSection(RecordLock());
  s_lamps.push_back(r);
  LeaveCriticalSection(RecordLock());
}

void PluginHost::CoolantRecorder(int on) {
  EnterCriticalSection(RecordLock());
  s_coolant.push_back(on);
  LeaveCriticalSection(RecordLock());
}

PluginHost::PluginHost(const std::wstring& dllPath) {
  m_hModule = LoadLibraryW(dllPath.c_str());
  if (!m_hModule) return;
// The member's name doubles as the export's name, so the two must match exactly. An export that is
// not found leaves a null pointer.
#define BIND(name) name = reinterpret_cast<decltype(name)>(reinterpret_cast<void*>(GetProcAddress(m_hModule, #name)))
  BIND(sysPlugin);
  BIND(sysSetMachineControllorInstance);
  BIND(sysCreatDlg);
  BIND(sysGetSYSInstance);
  BIND(sysDestroyDlg);
  BIND(sysCreatSubSysPanel);
  BIND(sysGetSubSysPanelInstance);
  BIND(sysDestroySubSysPanel);
  BIND(sysDllPreTranslateMessage);
  BIND(sysSetCoolantCallBack);
  BIND(sysPC2VMC);
  BIND(sysVMC2PC);
  BIND(sysGetChildRect);
  BIND(sysCheckIfFileOpened);
  BIND(sysImportCnc);
  BIND(sysExprotCnc);
  BIND(sysSetFont);
  BIND(sysTestCommand);
#undef BIND
}

PluginHost::~PluginHost() {
  if (!m_hModule) return;
  // The teardown calls go into the DLL, so they must come before FreeLibrary.
  if (m_bStarted) StopPanel();
  FreeLibrary(m_hModule);
}

// Lists the exports that are null. sysTestCommand is left out because Command copes without it.
std::vector<std::string> PluginHost::Missing() const {
  std::vector<std::string> out;
  const std::pair<const char*, const void*> all[] = {
      {"sysPlugin", reinterpret_cast<const void*>(sysPlugin)},
      {"sysSetMachineControllorInstance", reinterpret_cast<const void*>(sysSetMachineControllorInstance)},
      {"sysCreatDlg", reinterpret_cast<const void*>(sysCreatDlg)},
      {"sysGetSYSInstance", reinterpret_cast<const void*>(sysGetSYSInstance)},
      {"sysDestroyDlg", reinterpret_cast<const void*>(sysDestroyDlg)},
      {"sysCreatSubSysPanel", reinterpret_cast<const void*>(sysCreatSubSysPanel)},
      {"sysGetSubSysPanelInstance", reinterpret_cast<const void*>(sysGetSubSysPanelInstance)},
      {"sysDestroySubSysPanel", reinterpret_cast<const void*>(sysDestroySubSysPanel)},
      {"sysDllPreTranslateMessage", reinterpret_cast<const void*>(sysDllPreTranslateMessage)},
      {"sysSetCoolantCallBack", reinterpret_cast<const void*>(sysSetCoolantCallBack)},
      {"sysPC2VMC", reinterpret_cast<const void*>(sysPC2VMC)},
      {"sysVMC2PC", reinterpret_cast<const void*>(sysVMC2PC)},
      {"sysGetChildRect", reinterpret_cast<const void*>(sysGetChildRect)},
      {"sysCheckIfFileOpened", reinterpret_cast<const void*>(sysCheckIfFileOpened)},
      {"sysImportCnc", reinterpret_cast<const void*>(sysImportCnc)},
      {"sysExprotCnc", reinterpret_cast<const void*>(sysExprotCnc)},
      {"sysSetFont", reinterpret_cast<const void*>(sysSetFont)},
  };
  for (const auto& e : all)
    if (!e.second) out.push_back(e.first);
  return out;
}

// Leaves m_bStarted alone, so the destructor makes no teardown calls on account of this sequence.
void PluginHost::MenuOrder(bool lamps, SysPluginInfo* info) {
  sysPC2VMC(lamps ? &LampRecorder : nullptr);
  sysSetMachineControllorInstance(nullptr);
  sysPlugin(info);
}

PluginHost::Started PluginHost::StartPanel(HWND parent, uint8_t model, int x, int y, int width, int height,
                                           bool lamps, void* controller) {
  Started s;
  // Registered before the dialog is created, so reports sent during creation are recorded too.
  if (lamps) sysPC2VMC(&LampRecorder);
  sysSetFont(0);
  sysSetMachineControllorInstance(controller);
  // The export takes addresses, so it gets local copies.
  HWND p = parent;
  int px = x, py = y, w = width, h = height;
  uint8_t m = model;
  sysCreatDlg(&p, &px, &py, &m, &w, &h);
  m_bStarted = true;
  sysSetCoolantCallBack(&CoolantRecorder);
  s.panel = sysGetSYSInstance();
  int l = 0, t = 0, r = 0, b = 0;
  s.childRectResult = sysGetChildRect(&l, &t, &r, &b);
  s.childRect = {l, t, r, b};
  // The first panel's size comes from its rectangle: top 20 and bottom 600 give a height of 580,
  // which is passed on to the second panel. Without a panel, 640 by 600 is used.
  s.scroll = s.panel ? SIZE{r - l, b - t} : SIZE{640, 600};
  sysCreatSubSysPanel(parent, 0, s.scroll.cy, 0, 0, 0);
  s.subPanel = sysGetSubSysPanelInstance();
  return s;
}

void PluginHost::StopPanel() {
  sysDestroyDlg();
  sysDestroySubSysPanel();
  m_bStarted = false;
}

int PluginHost::PumpAsHost(int maxMessages) {
  MSG msg;
  int taken = 0;
  // The limit is tested before PeekMessageW, so no message is removed and then left unhandled.
  for (; taken < maxMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++taken) {
    if (sysDllPreTranslateMessage) sysDllPreTranslateMessage(&msg);
    // Key presses end with the plugin's pre-translate call: they are not dispatched and produce no
    // WM_CHAR, yet they count as taken.
    if (msg.message == WM_KEYDOWN) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return taken;
}

bool PluginHost::PumpAsHostUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    PumpAsHost();
    // Tested after pumping and before the time check, so even a limit of 0 gets one full try.
    if (done()) return true;
    // Unsigned subtraction stays right when the tick count wraps.
    if (GetTickCount() - start >= ms) return false;
    // Wakes on a message, or after 10 ms because the condition may change without one.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

bool PluginHost::FocusHostWindow(HWND host) {
  SetForegroundWindow(host);
  SetFocus(host);
  return PumpUntil([host] { return GetForegroundWindow() == host; }, 10000);
}

// Posts the click rather than sending it, so it passes through PumpAsHost and the plugin's
// pre-translate call. True means the key exists, not that it reacted.
bool PluginHost::ClickKey(HWND panel, int id) {
  HWND key = GetDlgItem(panel, id);
  if (!key) return false;
  PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  PumpAsHost();
  return true;
}

// Skips the mouse path and sends the panel the notification a clicked button would.
void PluginHost::CommandKey(HWND panel, int id) {
  SendMessageW(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
  PumpMessages();
}

// Calls the plugin from a second thread while this one pumps; a message sent across to a window of
// this thread would otherwise block the sender.
void PluginHost::KeysFromListenThread(const std::vector<std::pair<uint8_t, uint8_t>>& keys) {
  std::atomic<bool> done(false);
  std::thread t([&] {
    // Taken by value because the export gets writable pointers and the caller's list is const.
    for (auto k : keys) {
      uint8_t b0 = 0xA0, b2 = 0;
      sysVMC2PC(&b0, &k.first, &b2, &k.second);
    }
    done = true;
  });
  const DWORD deadline = GetTickCount() + 20000;
  // The signed difference keeps the deadline right across a tick count wrap.
  while (!done && int(deadline - GetTickCount()) > 0) {
    PumpAsHost();
    Sleep(1);
  }
  t.join();
  // Handles whatever the last keys posted after the loop's final pump.
  PumpAsHost();
}

HWND PluginHost::PanelWindow(HWND parent) {
  // GW_CHILD gives the child at the top of the Z order, or null if there is none.
  HWND child = GetWindow(parent, GW_CHILD);
  return child;
}

HWND PluginHost::CreateHostWindow(int width, int height, const wchar_t* title) {
  static ATOM atom = 0;
  // The class is registered once per process; later windows reuse it.
  if (!atom) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"LathePluginTestHost";
    atom = RegisterClassW(&wc);
  }
  HWND h = CreateWindowExW(0, L"LathePluginTestHost", title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                           width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return h;
}

// Returns -1 with an empty answer if the export is absent. The buffer starts zeroed, so an
// untouched one also reads as empty.
int PluginHost::Command(const wchar_t* command, int arg, std::wstring* answer) {
  if (answer) answer->clear();
  if (!sysTestCommand) return -1;
  std::vector<wchar_t> buf(1 << 16);
  int r = sysTestCommand(command, arg, buf.data(), static_cast<int>(buf.size()));
  if (answer) *answer = buf.data();
  return r;
}

std::wstring PluginHost::Describe() {
  std::wstring s;
  Command(L"describe", 0, &s);
  return s;
}

namespace {
int RecordBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type, void* context) {
  auto* r = static_cast<MessageBoxRecorder*>(context);
  r->boxes.push_back({text ? text : L"", caption ? caption : L"", type});
  // The box is recorded first, so the respond function sees the stored entry; without one, the
  // fixed answer is returned.
  return r->respond ? r->respond(r->boxes.back()) : r->answer;
}
}  // namespace

// The hook keeps this pointer, so the recorder must stay at its address until the destructor
// clears the hook.
MessageBoxRecorder::MessageBoxRecorder(int a) : answer(a) { AfxSetMessageBoxHook(&RecordBox, this); }
MessageBoxRecorder::~MessageBoxRecorder() { AfxSetMessageBoxHook(nullptr, nullptr); }

// Empties the list as well, so the next call returns only newer boxes.
std::vector<std::wstring> MessageBoxRecorder::TakeTexts() {
  std::vector<std::wstring> out;
  for (const auto& b : boxes) out.push_back(b.text);
  boxes.clear();
  return out;
}

}  // namespace testsupport
