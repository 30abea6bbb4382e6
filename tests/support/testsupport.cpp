/*
 * Helpers for tests that drive windows and whole processes: build-tree paths, message pumping,
 * pixel capture, window search, simulated typing, program runs, serial traffic and small file
 * tools. Pixel captures share one blit routine that delivers top-down 32-bit pixels, which the BMP
 * writer and the pixel readers take as they are. Window lookups share one enumeration callback
 * that stops at the first match. Waits are bounded by tick-count deadlines, and those on the
 * test's own thread keep pumping messages so its windows stay alive. Outside Windows only the path
 * helpers and the scratch directory are built.
 */
#include "testsupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>
#ifdef _WIN32
#include <atomic>
#include <mutex>
#include <thread>
#include <shlobj.h>
#else
#include <sys/stat.h>
#include <filesystem>
#endif

namespace testsupport {
namespace {

// Widens byte by byte without decoding UTF-8. The cast to unsigned char keeps a byte above 0x7F
// from being sign-extended into an unrelated wide character.
std::wstring Widen(const char* s) {
  std::wstring w;
  for (; *s; ++s) w.push_back(static_cast<unsigned char>(*s));
  return w;
}

std::wstring HostPath(const char* unixPath) {
  std::wstring w = Widen(unixPath);
#ifdef _WIN32
  // Wine maps the Unix root to drive Z:.
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  // Only an absolute path gets the drive: "/tmp/a" becomes "Z:\tmp\a", while a relative path just
  // has its slashes turned.
  if (!w.empty() && w[0] == L'\\') w = L"Z:" + w;
#endif
  return w;
}

}  // namespace

std::wstring SourceDir() { return HostPath(LATHE_SOURCE_DIR); }
std::wstring StageDir() { return HostPath(LATHE_STAGE_DIR); }
std::wstring BinaryDir() { return HostPath(LATHE_BINARY_DIR); }

// Returns an emptied directory, so a second call with the same name discards what the first one
// left there.
std::wstring ScratchDir(const std::wstring& name) {
#ifdef _WIN32
  std::wstring dir = BinaryDir() + L"\\scratch\\" + name;
  // Empty it: SHFileOperation wants a double-null-terminated list.
  std::wstring from = dir;
  // The pushed null is part of the string and c_str() adds another, which makes the double ending
  // the list needs.
  from.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
  // Creates missing parent folders too, so "scratch" need not exist beforehand.
  SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr);
  return dir;
#else
  std::string n(name.begin(), name.end());
  std::filesystem::path dir = std::filesystem::path(LATHE_BINARY_DIR) / "scratch" / n;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return Widen(dir.string().c_str());
#endif
}

#ifdef _WIN32
// The limit ends the loop even when handlers keep posting new messages.
void PumpMessages(int maxMessages) {
  MSG msg;
  for (int i = 0; i < maxMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps round to zero.
  while (GetTickCount() - start < ms) {
    PumpMessages();
    // Sleeps until input arrives, but for 10 ms at most, so the deadline is checked regularly on a
    // silent queue as well.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  PumpMessages();
}

// The condition is asked after each pump and before the deadline, so it is tested at least once
// even with `ms` 0, and success on the last pass still counts.
bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    PumpMessages();
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

namespace {

// `width` x `height` pixels of `dc` from its origin, top-down 0x??RRGGBB (BitBlt from the window's
// surface: Wine's PrintWindow only sends WM_PRINT, which windows that paint in WM_PAINT alone ignore,
// so the window must be visible and uncovered).
bool BlitDC(HDC dc, int width, int height, std::basic_string<DWORD>& pixels) {
  HDC mem = CreateCompatibleDC(dc);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so pixel (x, y) is at index y * width + x.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BOOL ok = BitBlt(mem, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  // GDI may batch drawing calls; the flush completes the blit before the bits are read directly
  // from memory.
  GdiFlush();
  // Copies the pixels out now because the section's memory goes with DeleteObject. Rows of 32-bit
  // pixels have no padding, so one block of width * height covers them all.
  pixels.assign(static_cast<const DWORD*>(bits), static_cast<size_t>(width) * static_cast<size_t>(height));
  // The bitmap must be out of the memory DC before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  return ok != FALSE;
}

}  // namespace

bool CaptureClient(HWND hwnd, int& width, int& height, std::basic_string<DWORD>& pixels) {
  RECT rc;
  if (!GetClientRect(hwnd, &rc)) return false;
  width = rc.right - rc.left;
  height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0) return false;
  // Makes the window and its children paint before the call returns, so the capture shows their
  // present state and not an earlier one.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  HDC dc = GetDC(hwnd);
  const bool ok = BlitDC(dc, width, height, pixels);
  ReleaseDC(hwnd, dc);
  return ok;
}

namespace {
const wchar_t kMoveCounterProp[] = L"testsupport.MoveCounter";
}  // namespace

// Subclasses each window. The property is set before the procedure is swapped, because Proc finds
// the old procedure through it. List each window once: a second entry would save Proc itself as
// the old procedure and call it without end.
MoveCounter::MoveCounter(const std::vector<HWND>& windows) {
  watched_.reserve(windows.size());  // the windows' property points into it: no reallocation
  for (HWND h : windows) {
    watched_.push_back({h, reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC)), 0});
    ::SetPropW(h, kMoveCounterProp, &watched_.back());
    ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
  }
}

// Puts the old procedure back before removing the property; in the reverse order a message between
// the two steps would reach Proc without its entry and bypass the window's own procedure.
MoveCounter::~MoveCounter() {
  for (const Watched& w : watched_) {
    ::SetWindowLongPtrW(w.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w.old));
    ::RemovePropW(w.hwnd, kMoveCounterProp);
  }
}

// Gives -1 for a window that is not watched, to tell it from a watched one that had no moves.
int MoveCounter::Moves(HWND hwnd) const {
  for (const Watched& w : watched_)
    if (w.hwnd == hwnd) return w.moves;
  return -1;
}

LRESULT CALLBACK MoveCounter::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* w = static_cast<Watched*>(::GetPropW(hwnd, kMoveCounterProp));
  if (w == nullptr) return ::DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_WINDOWPOSCHANGING) {
    const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lp);
    // Counts a request unless it excludes both moving and sizing. A pure move carries SWP_NOSIZE
    // alone and counts; a change of stacking order that sets both flags does not.
    if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) ++w->moves;
  }
  return ::CallWindowProcW(w->old, hwnd, msg, wp, lp);
}

COLORREF ClientPixel(HWND hwnd, int x, int y) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  if (!CaptureClient(hwnd, w, h, px) || x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
  DWORD v = px[static_cast<size_t>(y) * w + x];
  // The capture holds 0xRRGGBB while COLORREF keeps red in the low byte, so 0xFF8000 comes back as
  // 0x0080FF.
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

bool SaveClientBmp(HWND hwnd, const std::wstring& path) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  return CaptureClient(hwnd, w, h, px) && SaveBmp(path, w, h, px);
}

// Takes the whole window with its frame. Unlike CaptureClient it forces no repaint, so it shows
// what is on the surface at that moment.
bool CaptureWindow(HWND hwnd, int& width, int& height, std::basic_string<DWORD>& pixels) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return false;
  width = r.right - r.left;
  height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  HDC dc = GetWindowDC(hwnd);
  const bool ok = BlitDC(dc, width, height, pixels);
  ReleaseDC(hwnd, dc);
  // Clears the unused high byte so that pixels can be compared as plain colours.
  for (DWORD& p : pixels) p &= 0xFFFFFF;
  return ok;
}

bool SaveWindowBmp(HWND hwnd, const std::wstring& path) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  return CaptureWindow(hwnd, w, h, px) && SaveBmp(path, w, h, px);
}

// Reads from a capture of the top-level window, so whatever is drawn over `hwnd` inside it is
// seen. Client point (5, 5) lying at screen (105, 130), with the top window at (100, 100), is read
// at (5, 30).
COLORREF ScreenPixel(HWND hwnd, int x, int y) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  RECT tr;
  POINT p = {x, y};
  if (!top || !GetWindowRect(top, &tr) || !ClientToScreen(hwnd, &p)) return CLR_INVALID;
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  if (!CaptureWindow(top, w, h, px)) return CLR_INVALID;
  const int cx = p.x - tr.left, cy = p.y - tr.top;
  if (cx < 0 || cy < 0 || cx >= w || cy >= h) return CLR_INVALID;
  const DWORD v = px[static_cast<size_t>(cy) * static_cast<size_t>(w) + static_cast<size_t>(cx)];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Writes the pixels unchanged: the negative height declares them top-down, and 32-bit rows need no
// padding. `px` must hold w * h entries. The headers take 14 + 40 = 54 bytes, so a 2 x 2 picture
// gives a file of 70.
bool SaveBmp(const std::wstring& path, int w, int h, const std::basic_string<DWORD>& px) {
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof(ih);
  ih.biWidth = w;
  ih.biHeight = -h;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  ih.biCompression = BI_RGB;
  DWORD dataSize = static_cast<DWORD>(px.size() * 4);
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = fh.bfOffBits + dataSize;
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  fwrite(&fh, sizeof(fh), 1, f);
  fwrite(&ih, sizeof(ih), 1, f);
  fwrite(px.data(), 1, dataSize, f);
  fclose(f);
  return true;
}
#endif

}  // namespace testsupport

#ifdef _WIN32
namespace testsupport {
namespace {
// What one enumeration carries through its LPARAM. A pid of 0 accepts windows of any process, and
// `match` is borrowed for the length of the call.
struct WindowSearch {
  DWORD pid;
  const std::function<bool(HWND)>* match;
  HWND found;
};
BOOL CALLBACK MatchWindow(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<WindowSearch*>(lp);
  if (s->pid != 0) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid != s->pid) return TRUE;
  }
  if (!(*s->match)(h)) return TRUE;
  s->found = h;
  // Returning FALSE ends the enumeration at the first match, which also makes the enumerating call
  // itself return FALSE; callers therefore look at `found` and not at that result.
  return FALSE;
}
}  // namespace

HWND FindTopWindow(DWORD pid, const std::function<bool(HWND)>& match) {
  WindowSearch s{pid, &match, nullptr};
  ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Searches descendants at every depth, not just direct children. It needs no process filter, as
// the parent already limits the search.
HWND FindChildWindow(HWND parent, const std::function<bool(HWND)>& match) {
  WindowSearch s{0, &match, nullptr};
  ::EnumChildWindows(parent, MatchWindow, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND FindControl(DWORD pid, int id, const wchar_t* cls) {
  HWND found = nullptr;
  // The outer predicate does the real work: it searches each top window's descendants and keeps
  // the control in `found`, and its true answer stops the search over the remaining windows.
  FindTopWindow(pid, [&](HWND top) {
    found = FindChildWindow(top, [&](HWND h) { return ::GetDlgCtrlID(h) == id && _wcsicmp(ClassOf(h).c_str(), cls) == 0; });
    return found != nullptr;
  });
  return found;
}

// Goes through the system's input, so the keys reach whichever window has the keyboard focus; the
// caller has to set that first.
void TypeOnKeyboard(const std::wstring& text) {
  std::vector<INPUT> in;
  auto key = [&in](WORD vk, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  };
  for (wchar_t ch : text) {
    WORD vk = 0;
    bool shift = false;
    if (ch >= L'A' && ch <= L'Z') {
      // A capital letter stands for its bare key, pressed without Shift. The other characters are
      // looked up in the keyboard layout.
      vk = ch;
    } else {
      const SHORT scan = VkKeyScanW(ch);
      // A character the layout has no key for is left out of the typed text.
      if (scan == -1) continue;
      vk = LOBYTE(scan);
      shift = (HIBYTE(scan) & 1) != 0;
    }
    if (shift) key(VK_SHIFT, false);
    key(vk, false);
    key(vk, true);
    if (shift) key(VK_SHIFT, true);
  }
  // One call for the whole batch keeps other keyboard input from slipping in between these events.
  if (!in.empty()) SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

HWND ShownNoticeWindow() {
  return FindTopWindow(GetCurrentProcessId(),
                       [](HWND h) { return IsWindowVisible(h) && ClassOf(h) == L"PanelNotice"; });
}

std::wstring ShownNotice() {
  HWND h = ShownNoticeWindow();
  return h ? TextOf(h) : std::wstring();
}

// Shared by the owner and the watcher thread: `lock` guards `texts`, and the atomic `stop` ends
// the loop.
struct BoxCloser::State {
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::vector<std::wstring> texts;
  std::thread watcher;
};

BoxCloser::BoxCloser() : m_state(new State) {
  State* s = m_state;
  // Watches from a thread of its own, because a modal box holds up the thread that raised it.
  s->watcher = std::thread([s] {
    while (!s->stop) {
      HWND box = FindTopWindow(GetCurrentProcessId(),
                               [](HWND h) { return IsWindowVisible(h) && ClassOf(h) == L"#32770"; });
      if (box) {
        // The box's text is its static (id 0xFFFF).
        wchar_t text[1024] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 1024);
        {
          std::lock_guard<std::mutex> g(s->lock);
          s->texts.push_back(text);
        }
        // Both answers are posted so that a box offering just one of them closes too; where both
        // exist, Cancel arrives first. Posting does not wait for the box's thread.
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        // Gone before it is looked for again.
        for (int i = 0; i < 500 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
      }
      Sleep(20);
    }
  });
}

// The thread uses the state until it ends, so it is joined before the delete. The join can take a
// few seconds while the watcher waits for a box to vanish.
BoxCloser::~BoxCloser() {
  m_state->stop = true;
  m_state->watcher.join();
  delete m_state;
}

std::vector<std::wstring> BoxCloser::Texts() {
  std::lock_guard<std::mutex> g(m_state->lock);
  return m_state->texts;
}

LatheRun::LatheRun(const std::wstring& menuLog) {
  // The child inherits the log path through the environment, so the variable is set just before
  // the launch and removed right after, which keeps it from programs started later. The command
  // line is passed as a writable buffer because CreateProcessW may modify it.
  const std::wstring program = BinaryDir() + L"\\testprogram";
  const std::wstring exe = program + L"\\Lathe_test.exe";
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  ::SetEnvironmentVariableW(L"LATHE_TEST_MENU_LOG", menuLog.c_str());
  started_ = ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, program.c_str(), &si, &pi) != FALSE;
  ::SetEnvironmentVariableW(L"LATHE_TEST_MENU_LOG", nullptr);
}

// Waits `graceMs` for a voluntary exit and terminates only after that; 0 terminates a running
// process at once. A null handle is accepted, and the handle stays open for the caller to close.
void EndProcess(HANDLE process, DWORD graceMs) {
  if (process == nullptr || ::WaitForSingleObject(process, graceMs) == WAIT_OBJECT_0) return;
  ::TerminateProcess(process, 3);
  // Termination is asynchronous; a minute covers a machine kept busy by others.
  ::WaitForSingleObject(process, 60000);
}

LatheRun::~LatheRun() {
  if (!pi.hProcess) return;
  EndProcess(pi.hProcess, 30000);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

bool LatheRun::Exited() const { return pi.hProcess && ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }

// Leaves the handles open, so Exited still works afterwards and the destructor closes them.
void LatheRun::Terminate() { EndProcess(pi.hProcess, 0); }

// Gives up early when the process exits, so a crashed program does not cost the full wait; null
// then means exited or timed out.
HWND LatheRun::WaitForControl(int id, const wchar_t* cls, DWORD ms) const {
  HWND found = nullptr;
  PumpUntil([&] { return (found = FindControl(pi.dwProcessId, id, cls)) != nullptr || Exited(); }, ms);
  return found;
}

// Asks the main window to close, allows 20 s and then terminates. Clearing `pi` makes a second
// call return at once.
void CloseLathe(PROCESS_INFORMATION& pi) {
  if (pi.hProcess == nullptr) return;
  if (HWND frame = FindTopWindow(pi.dwProcessId, [](HWND h) { return ClassOf(h) == L"QzCutvora_ClassName"; }))
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
  EndProcess(pi.hProcess, 20000);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  pi = PROCESS_INFORMATION{};
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t cls[256] = {};
  ::GetClassNameW(hwnd, cls, 256);
  return cls;
}

SerialEnd::SerialEnd(const wchar_t* device) {
  // Opened without sharing and for overlapped access, so every read and write must pass an
  // OVERLAPPED.
  h_ = ::CreateFileW(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (h_ == INVALID_HANDLE_VALUE) return;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ::GetCommState(h_, &dcb);
  dcb.BaudRate = CBR_9600;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  ::SetCommState(h_, &dcb);
  COMMTIMEOUTS to{};
  // A read ends once 10 ms pass between two bytes, or after 50 ms in all, so Receive gets back to
  // its own deadline regularly.
  to.ReadIntervalTimeout = 10;
  to.ReadTotalTimeoutConstant = 50;
  ::SetCommTimeouts(h_, &to);
}

SerialEnd::~SerialEnd() {
  if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
}

void SerialEnd::Send(const std::vector<uint8_t>& bytes) {
  OVERLAPPED ov{};
  ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD n = 0;
  // ERROR_IO_PENDING is the normal start of an overlapped write. Waiting for its end is required,
  // since `ov` and the caller's bytes must outlive the operation.
  if (!::WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, &ov) && ::GetLastError() == ERROR_IO_PENDING)
    ::GetOverlappedResult(h_, &ov, &n, TRUE);
  ::CloseHandle(ov.hEvent);
}

// Collects for the whole of `ms` and does not return early when data has come.
std::vector<uint8_t> SerialEnd::Receive(DWORD ms) {
  std::vector<uint8_t> out;
  const DWORD end = ::GetTickCount() + ms;
  // The signed difference keeps the deadline right across a wrap of the tick count.
  while (static_cast<int>(end - ::GetTickCount()) > 0) {
    uint8_t buf[256];
    OVERLAPPED ov{};
    ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD n = 0;
    BOOL ok = ::ReadFile(h_, buf, sizeof buf, &n, &ov);
    if (!ok && ::GetLastError() == ERROR_IO_PENDING) ok = ::GetOverlappedResult(h_, &ov, &n, TRUE);
    ::CloseHandle(ov.hEvent);
    // A read that timed out also succeeds, with n = 0, and adds nothing.
    if (ok) out.insert(out.end(), buf, buf + n);
    else ::Sleep(10);  // a broken port must not spin
  }
  return out;
}

// Puts a request as an empty file named `what` into the control directory and takes the file's
// disappearance as the answer, waiting about 30 s. Returns false when the environment variable is
// unset or too long for the buffer.
bool PortPair(const wchar_t* what) {
  char dir[1024] = {};
  const DWORD n = ::GetEnvironmentVariableA("LATHE_PTY_PAIR_CONTROL", dir, 1024);
  if (n == 0 || n >= 1024) return false;
  const std::wstring path = HostPath(dir) + L"\\" + what;
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  for (const DWORD t0 = ::GetTickCount(); ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; ::Sleep(50))
    if (::GetTickCount() - t0 > 30000) return false;
  return true;
}

// Cuts the text at 511 characters. For a window of another process GetWindowTextW gives the stored
// caption and does not ask the window, so the contents of an edit field there do not come through.
std::wstring TextOf(HWND hwnd) {
  wchar_t text[512] = {};
  ::GetWindowTextW(hwnd, text, 512);
  return text;
}
// A file that cannot be opened reads as empty, just like an empty one.
std::string ReadAll(const std::wstring& path) {
  std::string bytes;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return bytes;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  fclose(f);
  return bytes;
}

namespace {

// Drops the carriage return as well, which lets IniValue split CRLF files at '\n' alone.
std::string Trimmed(const std::string& s) {
  const size_t from = s.find_first_not_of(" \t\r"), to = s.find_last_not_of(" \t\r");
  return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters from `b` as `a` has.
  // The casts keep std::tolower away from negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
         });
}

}  // namespace

// The first matching key wins, and names are compared without regard to case. A key present with
// nothing after '=' returns an empty string and not the fallback.
std::string IniValue(const std::wstring& path, const std::string& section, const std::string& key,
                     const std::string& fallback) {
  const std::string text = ReadAll(path);
  bool inSection = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line[0] == '[') {
      const size_t close = line.find(']');
      // A header without its closing bracket ends the current section and opens none.
      inSection = close != std::string::npos && SameName(Trimmed(line.substr(1, close - 1)), section);
    } else if (inSection) {
      const size_t eq = line.find('=');
      // Splits at the first '=', so "k=a=b" yields "a=b".
      if (eq != std::string::npos && SameName(Trimmed(line.substr(0, eq)), key)) return Trimmed(line.substr(eq + 1));
    }
  }
  return fallback;
}

// An empty value counts as missing and gives the fallback; text without a leading number gives 0.
int IniInt(const std::wstring& path, const std::string& section, const std::string& key, int fallback) {
  const std::string value = IniValue(path, section, key);
  return value.empty() ? fallback : std::atoi(value.c_str());
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write. Its result matters
  // because buffered bytes may only reach the disk then.
  return fclose(f) == 0 && ok;
}

// Overwrites existing files. `skip` is not handed down, so it names an entry of the top folder
// only. The parent of `to` must exist, because a single level is created.
void CopyTree(const std::wstring& from, const std::wstring& to, const std::wstring& skip) {
  ::CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((from + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L".." || name == skip) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CopyTree(from + L"\\" + name, to + L"\\" + name);
    else
      ::CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
}

bool XdoTool(const std::string& args, DWORD timeoutMs) {
  // Wine runs a Unix program as a process of its own whose handle cannot be waited on: it tells
  // its end through a file, written whole under its final name once xdotool has returned.
  static LONG counter = 0;
  // Process id and counter make the name unique, so parallel test programs and successive calls do
  // not take each other's result.
  const std::string marker = "/tmp/lathe_xdo_" + std::to_string(::GetCurrentProcessId()) + "_" +
                             std::to_string(::InterlockedIncrement(&counter));
  std::wstring windowsSeen = L"Z:" + std::wstring(marker.begin(), marker.end());
  for (wchar_t& c : windowsSeen)
    if (c == L'/') c = L'\\';
  // `args` goes into a double-quoted shell command as it stands, so it must hold no double quotes
  // of its own, and the shell expands what it contains.
  const std::string script = "xdotool " + args + "; echo $? > " + marker + ".part && mv " + marker + ".part " + marker;
  std::wstring cmd = L"Z:\\bin\\sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(L"Z:\\bin\\sh", &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  if (pi.hThread) ::CloseHandle(pi.hThread);
  if (pi.hProcess) ::CloseHandle(pi.hProcess);
  for (const DWORD t0 = ::GetTickCount(); ::GetTickCount() - t0 < timeoutMs; ::Sleep(20)) {
    if (::GetFileAttributesW(windowsSeen.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    const std::string code = ReadAll(windowsSeen);
    ::DeleteFileW(windowsSeen.c_str());
    // The file holds the exit status in decimal, and a non-zero status never starts with 0, so the
    // first character decides.
    return code.size() >= 1 && code[0] == '0';
  }
  return false;
}
}  // namespace testsupport
#endif
