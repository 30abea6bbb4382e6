// Small helpers shared by the test programs. Window tests record messages with msgrecord.h.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

namespace testsupport {

// Folders as this process should name them (Windows form under Wine: "Z:\work\...").
std::wstring SourceDir();   // the repository root
std::wstring StageDir();    // the staged program folder (Lathe.exe, DLLs, sysdlls, data)
std::wstring BinaryDir();   // the build folder
// A fresh empty folder under the build folder, for tests that write files.
std::wstring ScratchDir(const std::wstring& name);

#ifdef _WIN32
// Dispatches queued messages of this thread until the queue is empty (bounded).
void PumpMessages(int maxMessages = 10000);
// Dispatches messages for about `ms` milliseconds.
void PumpFor(DWORD ms);
// Dispatches this thread's messages until `done` answers true (asked at once, then every 10 ms or
// as soon as a message comes) or `ms` pass; answers whether it came. What another thread or
// process, a timer or a paint does is waited for so, never for a fixed time: a busy machine may
// take seconds for what is instant on an idle one.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 30000);
// Copies a window's client area into memory and returns the colour at (x, y),
// read with BitBlt from the window DC after a synchronous repaint (the window must be visible).
COLORREF ClientPixel(HWND hwnd, int x, int y);
// The first top-level window of process `pid`, or the first descendant of `parent`, that `match`
// accepts; null when none does.
HWND FindTopWindow(DWORD pid, const std::function<bool(HWND)>& match);
HWND FindChildWindow(HWND parent, const std::function<bool(HWND)>& match);
// A control of process `pid` (its control id and window class, case ignored) in any of its
// top-level windows; null when there is none.
HWND FindControl(DWORD pid, int id, const wchar_t* cls);
// A window's class name and text.
std::wstring ClassOf(HWND hwnd);
std::wstring TextOf(HWND hwnd);

// Typed as a person types: each character's key pressed and released through the system's input
// (SendInput), so that it goes wherever the keyboard focus is, a box included. Letters go without
// SHIFT (the panels' letter keys), other characters as the US layout types them.
void TypeOnKeyboard(const std::wstring& text);
// A panel's notice beside it (window class "PanelNotice") while it is on the screen; null, and an
// empty text, without one.
HWND ShownNoticeWindow();
std::wstring ShownNotice();
// While alive, every message box of this process that comes up is recorded and closed from a
// thread of its own: a box raised where none should be would otherwise hold the test in its modal
// loop.
class BoxCloser {
 public:
  BoxCloser();
  ~BoxCloser();
  BoxCloser(const BoxCloser&) = delete;
  BoxCloser& operator=(const BoxCloser&) = delete;
  // The texts of the boxes closed so far.
  std::vector<std::wstring> Texts();

 private:
  struct State;
  State* m_state;
};

// Counts the moves and resizes (WM_WINDOWPOSCHANGING that changes a place or a size) each of the
// windows receives while it lives, through their window procedures.
class MoveCounter {
 public:
  explicit MoveCounter(const std::vector<HWND>& windows);
  ~MoveCounter();
  MoveCounter(const MoveCounter&) = delete;
  MoveCounter& operator=(const MoveCounter&) = delete;
  int Moves(HWND hwnd) const;

 private:
  struct Watched {
    HWND hwnd;
    WNDPROC old;
    int moves;
  };
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  std::vector<Watched> watched_;
};

// One end of a serial port pair as a device uses it: 9600 baud 8N1, whole writes, timed reads.
class SerialEnd {
 public:
  explicit SerialEnd(const wchar_t* device);  // "\\\\.\\COM8"
  ~SerialEnd();
  SerialEnd(const SerialEnd&) = delete;
  SerialEnd& operator=(const SerialEnd&) = delete;
  bool IsOpen() const { return h_ != INVALID_HANDLE_VALUE; }
  void Send(const std::vector<uint8_t>& bytes);
  // Everything that arrives within `ms`.
  std::vector<uint8_t> Receive(DWORD ms);

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};
// Under tools/with-pty-pair.sh: pulls the port pair out ("drop": both ends fail, the COM names
// vanish) or plugs a new one in under the same names ("make"); true once that is done.
bool PortPair(const wchar_t* what);
// Gives a program `graceMs` to end, ends it if it has not, and returns once it has gone: a program
// still dying holds its single-instance lock, and the next one started on the bed would stop at
// its "already running" box.
void EndProcess(HANDLE process, DWORD graceMs);
// Lathe_test.exe of the test program folder (Lathe.exe with the test switches), started with
// LATHE_TEST_MENU_LOG naming `menuLog` for it alone. However the test ends, the destructor gives
// it 30 s to end (a test closes its frame), then ends it (EndProcess).
class LatheRun {
 public:
  explicit LatheRun(const std::wstring& menuLog);
  ~LatheRun();
  LatheRun(const LatheRun&) = delete;
  LatheRun& operator=(const LatheRun&) = delete;
  bool Started() const { return started_; }
  bool Exited() const;
  // Ends it now and waits until it has gone.
  void Terminate();
  // The program's control (as FindControl), waited for up to `ms`; null when it did not come or
  // the program ended.
  HWND WaitForControl(int id, const wchar_t* cls, DWORD ms = 60000) const;
  PROCESS_INFORMATION pi{};

 private:
  bool started_ = false;
};
// Closes a Lathe program started by the caller as a person does (its frame's close), ends it
// when it does not go within 20 s, and closes its handles.
void CloseLathe(PROCESS_INFORMATION& pi);
// A whole file's bytes (empty when it cannot be read), and a whole file written anew.
std::string ReadAll(const std::wstring& path);
bool WriteAll(const std::wstring& path, const std::string& bytes);
// A value of an INI file as its bytes hold it now (trimmed; `fallback` without one), for files
// another process writes: the system's profile reader may answer from a copy it read before that
// process rewrote the file. Sections and keys match regardless of case, as the profile functions'.
std::string IniValue(const std::wstring& path, const std::string& section, const std::string& key,
                     const std::string& fallback = "");
// The value's leading integer (0 when it has none), `fallback` when it is missing or empty.
int IniInt(const std::wstring& path, const std::string& section, const std::string& key, int fallback);
// A folder copied with everything in it (files overwritten); `skip` names an entry of `from` itself
// left out.
void CopyTree(const std::wstring& from, const std::wstring& to, const std::wstring& skip = L"");
// Captures the client area into a 32-bit top-down buffer (width*height COLORREF-like BGRA),
// after repainting the window and its children: a window the program left unpainted, or covered
// by a sibling, looks drawn. CaptureWindow reads what shows without repainting.
bool CaptureClient(HWND hwnd, int& width, int& height, std::basic_string<DWORD>& pixels);
// Writes a capture as a BMP file (screenshots kept as artifacts).
bool SaveClientBmp(HWND hwnd, const std::wstring& path);
// The whole window, frame included, as it shows (BitBlt from its window DC; another process's
// window too): top-down 0x00RRGGBB, and a capture of either kind written as a BMP file.
bool CaptureWindow(HWND hwnd, int& width, int& height, std::basic_string<DWORD>& pixels);
bool SaveBmp(const std::wstring& path, int width, int height, const std::basic_string<DWORD>& pixels);
bool SaveWindowBmp(HWND hwnd, const std::wstring& path);
// The colour at a client point of `hwnd` as the screen shows it, read from its top-level
// window's DC; CLR_INVALID outside that window.
COLORREF ScreenPixel(HWND hwnd, int x, int y);
// Pointer and key events through the X server, as a person makes them: xdotool run on the test
// display with `args` (its command line after the program's name, for example
// "mousemove --sync 10 20 click 1"). Returns once it has finished (at most `timeoutMs`): true
// when it ran and succeeded. Safe from any thread; the events reach the windows when their
// threads next read their queues.
bool XdoTool(const std::string& args, DWORD timeoutMs = 30000);
#endif

}  // namespace testsupport
