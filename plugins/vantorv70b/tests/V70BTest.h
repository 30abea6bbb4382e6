// What the VantorV70B plug-in's tests share: a program folder of the test's own, the controller
// core brought up and down around each test, and readers of the core's call log and of the
// plug-in's inspection description.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "PluginHost.h"

namespace v70btest {

// The test build of the plug-in (with its inspection export).
std::wstring TestDll();
// A fresh folder named after the running test (prefix + suite + name) holding the language tables
// and the panel font, plus the given empty sub-folders ("\\programs").
std::wstring ProgramFolder(const char* prefix, std::initializer_list<const wchar_t*> extra = {});
// The core on `dir` as a lathe with the default program store; false when it does not start.
bool StartCore(const std::wstring& dir);
void StopCore();

// A fixture's start once the core is up: a recorder answering every message box with OK, the
// plug-in `dll` loaded (with its inspection export when `inspection`) and the host window
// (1000 x 800). Fails fatally when the plug-in does not load.
void HostPlugin(const std::wstring& dll, bool inspection, testsupport::PluginHost*& host,
                testsupport::MessageBoxRecorder*& boxes, HWND& parent);
// A fixture's end: the plug-in freed first, then every box no test took a failure (a test checks
// and clears the boxes it expects), then the host window and the core.
void EndPanelTest(testsupport::PluginHost*& host, testsupport::MessageBoxRecorder*& boxes, HWND& parent);
// The same for a fixture that records no boxes.
void EndPanelTest(testsupport::PluginHost*& host, HWND& parent);
// The shipped build of a plug-in exports the seventeen entry points and no inspection; its test
// build the seventeen and the inspection export.
void ExpectExports(const std::wstring& shippedDll, const std::wstring& testDll);
// The bytes of program O<number> in the folder's program store, "<missing>" without the file.
std::string StoredProgram(const std::wstring& dir, int number);

// A store that fails while this lives (or until Clear) for program O<number> of the folder:
// kHeld, its file held open by another program (reading, sharing neither deletion nor
// replacement); kFolder, the folder takes no new file for it (a directory where the save writes
// its new file: this stops an administrator too, where a read-only attribute would not).
class StoreFault {
 public:
  // kHeld: another program holds the file; kHeldDeletable: it holds it and lets it be deleted, so a
  // delete answers yes while the file stays until it lets go; kFolder: the save's new file cannot
  // be made.
  enum Kind { kHeld, kHeldDeletable, kFolder };
  StoreFault(const std::wstring& dir, int number, Kind kind);
  ~StoreFault() { Clear(); }
  StoreFault(const StoreFault&) = delete;
  StoreFault& operator=(const StoreFault&) = delete;
  bool Active() const { return m_held != INVALID_HANDLE_VALUE || !m_folder.empty(); }
  void Clear();

 private:
  HANDLE m_held = INVALID_HANDLE_VALUE;
  std::wstring m_folder;
};

// Calls of the named core functions since the log was cleared, as "name(args)".
std::vector<std::wstring> CoreCalls(std::initializer_list<const wchar_t*> names);
// "key<sep>value" lines of a description (lines starting with '[' are section heads).
std::map<std::wstring, std::wstring> Fields(const std::wstring& text, const wchar_t* separators = L"=");
std::string Narrow(const std::wstring& w);
// A long feed move between blocks that set modal codes (O0001): a run held mid-way, never raced.
inline constexpr char kRunScreensProgram[] =
    "O0001\r\n"
    "G98 G00 W-1.\r\n"
    "M03 S500\r\n"
    "G01 W-50. F300.\r\n"
    "M30\r\n"
    "%";
// The alarm the core holds, for a failure's message.
std::string AlarmText();
// Machine time crawls while a test looks at a run under way; back to real time at the end.
struct SlowMachine {
  SlowMachine();
  ~SlowMachine();
};
// One page's part of the description ("[pos] ..." up to the next "["), or "<no page>".
std::wstring Section(const std::wstring& d, const wchar_t* page);
// The core's workpiece: a bar of 50 x 100 mm whose face is the work zero.
void SetBar50x100();
// Where the panel's control `id` lies in the panel's client area (empty when there is none).
RECT ControlRect(HWND panel, int id);

}  // namespace v70btest
