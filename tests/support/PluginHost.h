// A test host for panel plug-ins: loads a plug-in DLL with LoadLibraryW, binds its seventeen
// entry points by name (and, from a test build of the plug-in, its inspection export
// sysTestCommand) and performs the host's calling orders. Lamp and coolant callbacks record
// every report with its calling thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SysPlugin.h"

namespace testsupport {

struct LampReport {
  uint8_t code, reserved1, reserved2, on;
  DWORD thread;
};

typedef int (*PFN_sysTestCommand)(const wchar_t* command, int arg, wchar_t* out, int capacity);

class PluginHost {
 public:
  explicit PluginHost(const std::wstring& dllPath);
  ~PluginHost();  // stops a panel still running, then frees the library
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  bool Loaded() const { return m_hModule != nullptr; }
  // Names of the seventeen entry points the DLL does not export.
  std::vector<std::string> Missing() const;
  HMODULE Module() const { return m_hModule; }

  // Building the panel menu: sysPC2VMC (recorder or null), sysSetMachineControllorInstance(null),
  // sysPlugin. The caller frees info.entries with delete[], as the host does.
  void MenuOrder(bool lamps, SysPluginInfo* info);

  // Starting a panel: [sysPC2VMC(recorder) when lamps], sysSetFont(0),
  // sysSetMachineControllorInstance(controller), sysCreatDlg, sysSetCoolantCallBack(recorder),
  // sysGetSYSInstance, sysGetChildRect, sysCreatSubSysPanel, sysGetSubSysPanelInstance.
  struct Started {
    void* panel = nullptr;
    int childRectResult = 0;
    RECT childRect = {0, 0, 0, 0};
    void* subPanel = nullptr;
    SIZE scroll = {0, 0};  // the host's scroll size: the client rectangle, 640 x 600 without a panel
  };
  Started StartPanel(HWND parent, uint8_t model, int x = 0, int y = 0, int width = 0, int height = 0,
                     bool lamps = false, void* controller = nullptr);
  // sysDestroyDlg and sysDestroySubSysPanel.
  void StopPanel();
  // The host's message pump: every queued message is first offered to sysDllPreTranslateMessage
  // (whose answer the host ignores); key-downs stop there, as the host's main frame counts them
  // handled, the others are dispatched. Returns how many messages it took from the queue.
  int PumpAsHost(int maxMessages = 10000);
  // Pumps as the host until `done` answers true (asked at once, then as messages come or every
  // 10 ms) or `ms` pass; answers whether it came.
  bool PumpAsHostUntil(const std::function<bool()>& done, DWORD ms = 30000);
  // The host's window active with the keyboard focus, as after a person's click on it: what is
  // typed then reaches the panel through sysDllPreTranslateMessage. False when it did not come.
  static bool FocusHostWindow(HWND host);
  // A left click on the panel's key `id` as the host delivers it: press and release posted at
  // (4, 4), then pumped as the host. False when the panel has no such key.
  bool ClickKey(HWND panel, int id);
  // The panel's WM_COMMAND for its key `id` (BN_CLICKED, from the key's window) as a click on
  // the key sends it, then this thread's queue pumped.
  static void CommandKey(HWND panel, int id);
  // (code, state) pairs handed to sysVMC2PC from a second thread, as the hardware listener does,
  // while this thread pumps as the host; returns once that thread is done (given at most 20 s)
  // and everything it handed over has run.
  void KeysFromListenThread(const std::vector<std::pair<uint8_t, uint8_t>>& keys);

  // The plug-in's window for the panel object (the first child of `parent` made by the plug-in).
  static HWND PanelWindow(HWND parent);
  // A visible top-level window standing for the host's scroll view.
  static HWND CreateHostWindow(int width, int height, const wchar_t* title = L"plugin host");

  // sysTestCommand of a test build (empty answer and -1 without it).
  int Command(const wchar_t* command, int arg = 0, std::wstring* answer = nullptr);
  std::wstring Describe();

  // Recorded by the callbacks (process-wide; cleared by ClearRecords).
  static std::vector<LampReport> s_lamps;
  static std::vector<int> s_coolant;
  static void ClearRecords();
  static void LampRecorder(uint8_t* code, uint8_t* reserved1, uint8_t* reserved2, uint8_t* on);
  static void CoolantRecorder(int on);

  PFN_sysPlugin sysPlugin = nullptr;
  PFN_sysSetMachineControllorInstance sysSetMachineControllorInstance = nullptr;
  PFN_sysCreatDlg sysCreatDlg = nullptr;
  PFN_sysGetSYSInstance sysGetSYSInstance = nullptr;
  PFN_sysDestroyDlg sysDestroyDlg = nullptr;
  PFN_sysCreatSubSysPanel sysCreatSubSysPanel = nullptr;
  PFN_sysGetSubSysPanelInstance sysGetSubSysPanelInstance = nullptr;
  PFN_sysDestroySubSysPanel sysDestroySubSysPanel = nullptr;
  PFN_sysDllPreTranslateMessage sysDllPreTranslateMessage = nullptr;
  PFN_sysSetCoolantCallBack sysSetCoolantCallBack = nullptr;
  PFN_sysPC2VMC sysPC2VMC = nullptr;
  PFN_sysVMC2PC sysVMC2PC = nullptr;
  PFN_sysGetChildRect sysGetChildRect = nullptr;
  PFN_sysCheckIfFileOpened sysCheckIfFileOpened = nullptr;
  PFN_sysImportCnc sysImportCnc = nullptr;
  PFN_sysExprotCnc sysExprotCnc = nullptr;
  PFN_sysSetFont sysSetFont = nullptr;
  PFN_sysTestCommand sysTestCommand = nullptr;

 private:
  HMODULE m_hModule = nullptr;
  bool m_bStarted = false;
};

// Answers every message box raised in the process (any module) with `answer` and records its
// text and caption while alive.
class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int answer = IDOK);
  ~MessageBoxRecorder();
  struct Box {
    std::wstring text, caption;
    UINT type;
  };
  std::vector<Box> boxes;
  int answer;
  // When set, answers each box (once recorded) in place of `answer`: a trainee who acts first, or a
  // test that looks at the screen behind the box.
  std::function<int(const Box&)> respond;
  // The texts of the boxes recorded so far, which are then forgotten.
  std::vector<std::wstring> TakeTexts();
};

}  // namespace testsupport
