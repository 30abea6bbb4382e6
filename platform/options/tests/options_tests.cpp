// Options.dll loaded from the program folder as the host loads it; each dialog is driven from a
// second thread with real messages while the export runs its modal loop on the test thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <clocale>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "afx.h"
#include "Options.h"
#include "resource.h"
#include "msgrecord.h"
#include "testsupport.h"

namespace {

// Without a window manager Wine waits about 2 s for every managed top-level window that is hidden
// or destroyed while active (each dialog close). Under Wine, this test program's windows go
// unmanaged. Wine reads the setting when its display driver starts, before main runs, so the
// first run in a new prefix writes it and runs the tests in a fresh copy of itself.
bool UnderWine() {
  // Wine's ntdll exports wine_get_version and the Windows one does not, so the lookup alone tells
  // them apart. Every process has ntdll mapped already, so there is nothing to load or free.
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// True when the setting had to be written now.
bool MakeWindowsUnmanaged() {
  // Wine matches the AppDefaults subkey against the executable's file name, so renaming the test
  // program means changing this path too.
  const wchar_t* path = L"Software\\Wine\\AppDefaults\\options_tests.exe\\X11 Driver";
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
    return false;
  // The zeroed buffer keeps the text terminated even if the registry value was stored without its
  // terminator.
  wchar_t value[8] = L"";
  DWORD size = sizeof(value);
  bool written = false;
  // A missing, unreadable or different value is overwritten with "N"; the size of two characters
  // includes the terminator. Once "N" is stored the function returns false, and that keeps the
  // fresh copy from starting yet another one.
  if (::RegQueryValueExW(key, L"Managed", nullptr, nullptr, (BYTE*)value, &size) != ERROR_SUCCESS ||
      wcscmp(value, L"N") != 0)
    written = ::RegSetValueExW(key, L"Managed", 0, REG_SZ, (const BYTE*)L"N", 2 * sizeof(wchar_t)) == ERROR_SUCCESS;
  ::RegCloseKey(key);
  return written;
}

// Runs the same command line in a new process, waits for it and returns its exit code, or -1 when
// the process could not be started. Test flags such as a filter therefore reach the copy
// unchanged.
int RunAgain() {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into the command line buffer, so it gets a writable copy.
  std::wstring cmd = ::GetCommandLineW();
  if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return -1;
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  // Starts as a failure code, so a failed query of the exit code cannot pass for a successful run.
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return (int)code;
}

// These types are matched to the exports by hand. GetProcAddress returns an untyped address, so a
// wrong parameter or calling convention here would compile and only go wrong at the call.
typedef void(__cdecl* PFN_SetLanguage)(uint8_t, const wchar_t*);
typedef int(__cdecl* PFN_OpenOptionsDlg)(int*, uint8_t*, int*, int*, bool, int*, bool);
// The order is bore radius, length, outer radius, length in chuck, bore depth, material, chamfer,
// then the limits with each maximum before its minimum: length max, length min, radius max, radius
// min.
typedef int(__cdecl* PFN_OpenSetWPDlg)(float*, float*, float*, float*, float*, uint8_t*, float*, double*, double*,
                                       double*, double*, OptionsWorkpieceCallback);
typedef int(__cdecl* PFN_OpenClampDlg)(HWND*, int*, int*, double*, double*, double*, double*, double*);
typedef int(__cdecl* PFN_CheckForUpdate)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
                                         const wchar_t*);

struct Lib {
  HMODULE module = nullptr;
  PFN_SetLanguage SetLanguage = nullptr;
  PFN_OpenOptionsDlg OpenOptionsDlg = nullptr;
  PFN_OpenSetWPDlg OpenSetWPDlg = nullptr;
  PFN_OpenClampDlg OpenClampDlg = nullptr;
  PFN_CheckForUpdate CheckForUpdate = nullptr;
};

// A name the module does not export gives a null pointer rather than an error;
// ExportsEveryEntryTheHostBinds is the test that reports it.
template <typename T>
T Bind(HMODULE m, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

// The static is filled on the first call and the DLL then stays loaded for the whole run, so the
// pointers remain valid in later tests. If loading fails, module and all the entries stay null.
const Lib& Options() {
  static Lib lib = [] {
    Lib l;
    l.module = ::LoadLibraryW((testsupport::StageDir() + L"\\Options.dll").c_str());
    if (l.module != nullptr) {
      l.SetLanguage = Bind<PFN_SetLanguage>(l.module, "SetLanguage");
      l.OpenOptionsDlg = Bind<PFN_OpenOptionsDlg>(l.module, "OpenOptionsDlg");
      l.OpenSetWPDlg = Bind<PFN_OpenSetWPDlg>(l.module, "OpenSetWPDlg");
      l.OpenClampDlg = Bind<PFN_OpenClampDlg>(l.module, "OpenClampDlg");
      l.CheckForUpdate = Bind<PFN_CheckForUpdate>(l.module, "CheckForUpdate");
    }
    return l;
  }();
  return lib;
}

// Message boxes raised by the dialogs are recorded and answered at once.
std::mutex g_boxLock;
// Filled on the thread that runs the dialog and read from the script thread as well, so each
// access takes g_boxLock.
std::vector<std::wstring> g_boxes;
// Answers without showing anything. A real box would hold up the script, which is waiting inside
// SendMessage for the dialog's handler to return.
int BoxHook(HWND, LPCWSTR text, LPCWSTR, UINT, void*) {
  std::lock_guard<std::mutex> lock(g_boxLock);
  g_boxes.push_back(text ? text : L"");
  return IDOK;
}
size_t BoxCount() {
  std::lock_guard<std::mutex> lock(g_boxLock);
  return g_boxes.size();
}
// Returns a copy taken under the lock, or an empty string when no box has been raised since the
// test began.
std::wstring LastBox() {
  std::lock_guard<std::mutex> lock(g_boxLock);
  return g_boxes.empty() ? L"" : g_boxes.back();
}

// #32770 is the system's window class for dialogs. Hidden dialogs are passed over so that a script
// does not start before its dialog is shown; returning FALSE ends the enumeration at the first
// match.
BOOL CALLBACK FindDialogProc(HWND h, LPARAM p) {
  wchar_t cls[64] = L"";
  ::GetClassNameW(h, cls, 64);
  if (wcscmp(cls, L"#32770") == 0 && ::IsWindowVisible(h)) {
    *reinterpret_cast<HWND*>(p) = h;
    return FALSE;
  }
  return TRUE;
}

HWND FindDialogOf(DWORD threadId) {
  HWND found = nullptr;
  ::EnumThreadWindows(threadId, FindDialogProc, (LPARAM)&found);
  return found;
}

// Runs script on a second thread once the dialog of this thread is up; the script must close it.
class Driver {
 public:
  // Create the Driver on the thread that will call the export, and before that call: the
  // constructor notes the current thread id, and the export then blocks in its modal loop while
  // the new thread looks for the dialog.
  explicit Driver(std::function<void(HWND)> script) : m_script(std::move(script)) {
    const DWORD ui = ::GetCurrentThreadId();
    m_thread = std::thread([this, ui] {
      // Polls up to 3000 times with 10 ms pauses, about 30 seconds. If no dialog appears the
      // script is skipped and Dialog() stays null, which tests can check to tell "no dialog" from
      // wrong values.
      for (int i = 0; i < 3000 && m_dialog == nullptr; ++i) {
        m_dialog = FindDialogOf(ui);
        if (m_dialog == nullptr) ::Sleep(10);
      }
      if (m_dialog != nullptr) m_script(m_dialog);
    });
  }
  // Scripts capture the test's locals by reference, so the thread has to end before those locals
  // do. Declare the Driver after everything its script uses.
  ~Driver() {
    if (m_thread.joinable()) m_thread.join();
  }
  // Call it before reading anything the script wrote, as the join is what makes those writes
  // visible to the test thread. Call it once only: joining a finished std::thread again throws.
  void Join() { m_thread.join(); }
  HWND Dialog() const { return m_dialog; }

 private:
  std::function<void(HWND)> m_script;
  std::atomic<HWND> m_dialog{nullptr};
  std::thread m_thread;
};

// SendMessage to another thread's window returns only after that thread has handled the message,
// so the steps of a script take effect strictly in order. The other helpers here rely on the same
// thing.
void SetText(HWND dlg, int id, const wchar_t* text) { ::SendMessageW(::GetDlgItem(dlg, id), WM_SETTEXT, 0, (LPARAM)text); }
// Holds 511 characters and the terminator; longer text is cut off.
std::wstring Text(HWND w) {
  wchar_t buf[512] = L"";
  ::SendMessageW(w, WM_GETTEXT, 512, (LPARAM)buf);
  return buf;
}
std::wstring ItemText(HWND dlg, int id) { return Text(::GetDlgItem(dlg, id)); }
// Sends the button's notification straight to the dialog instead of clicking the control. When it
// returns, the handler has finished, so boxes it raised and callbacks it made can be checked at
// once.
void Press(HWND dlg, int id) { ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, id)); }
void SetCheck(HWND dlg, int id, bool on) { ::SendMessageW(::GetDlgItem(dlg, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
bool Checked(HWND dlg, int id) { return ::SendMessageW(::GetDlgItem(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool Enabled(HWND dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE; }

// Screenshots of the dialogs, kept for a look at layout and texts.
void Shot(HWND dlg, const wchar_t* name) {
  static const std::wstring dir = testsupport::ScratchDir(L"options_screens");
  testsupport::SaveClientBmp(dlg, dir + L"\\" + name);
}

class OptionsTest : public ::testing::Test {
 protected:
  // The assertion stops a test before it calls through null pointers. The hook has to be in place
  // before any dialog opens, and the list is cleared because it is shared by all tests.
  void SetUp() override {
    ASSERT_NE(Options().module, nullptr) << "Options.dll not loaded from the program folder";
    AfxSetMessageBoxHook(BoxHook);
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_boxes.clear();
  }
  void TearDown() override { AfxSetMessageBoxHook(nullptr); }
};

TEST_F(OptionsTest, ExportsEveryEntryTheHostBinds) {
  const Lib& l = Options();
  EXPECT_NE(l.SetLanguage, nullptr);
  EXPECT_NE(l.OpenOptionsDlg, nullptr);
  EXPECT_NE(l.OpenSetWPDlg, nullptr);
  EXPECT_NE(l.OpenClampDlg, nullptr);
  EXPECT_NE(l.CheckForUpdate, nullptr);
}

// ---- display options ----------------------------------------------------------------------------

TEST_F(OptionsTest, OptionsDialogReturnsTheSwitchesAsChecked) {
  Options().SetLanguage(0, testsupport::StageDir().c_str());
  // Antialiasing comes in switched on while the call below declares it unsupported, so the test
  // can see the dialog show it unchecked and return 0.
  int sound = 1, trace = 0, shadow = 0, aa = 1;
  uint8_t body = 0;
  std::wstring caption;
  bool aaEnabled = true, shadowEnabled = false, aaShownOn = true;
  Driver d([&](HWND dlg) {
    caption = Text(dlg);
    Shot(dlg, L"options_zh.bmp");
    aaEnabled = Enabled(dlg, IDC_ANTIALIAS);
    aaShownOn = Checked(dlg, IDC_ANTIALIAS);
    shadowEnabled = Enabled(dlg, IDC_SHADOW);
    SetCheck(dlg, IDC_SOUND, false);
    SetCheck(dlg, IDC_SHOWBODY, true);
    SetCheck(dlg, IDC_SHADOW, true);
    SetCheck(dlg, IDC_ANTIALIAS, true);  // unsupported: must come back 0 whatever the box says
    Press(dlg, IDOK);
  });
  // The bool after shadow and the bool after aa say whether that feature is supported: here
  // shadows are, antialiasing is not.
  const int r = Options().OpenOptionsDlg(&sound, &body, &trace, &shadow, true, &aa, false);
  d.Join();
  ASSERT_NE(d.Dialog(), nullptr);
  EXPECT_NE(r, 0);
  EXPECT_EQ(caption, L"选项");
  EXPECT_FALSE(aaEnabled);
  EXPECT_FALSE(aaShownOn);
  EXPECT_TRUE(shadowEnabled);
  EXPECT_EQ(sound, 0);
  EXPECT_EQ(body, 1);
  EXPECT_EQ(trace, 0);
  EXPECT_EQ(shadow, 1);
  EXPECT_EQ(aa, 0);
}

TEST_F(OptionsTest, OptionsDialogCancelWritesNothingAndSpeaksEnglish) {
  Options().SetLanguage('e', testsupport::StageDir().c_str());
  // 7 is neither 0 nor 1, so even writing back an unchanged check box would show up as a
  // difference. As a nonzero value it must still be displayed as checked.
  int sound = 7, trace = 7, shadow = 7, aa = 7;
  uint8_t body = 7;
  std::wstring caption;
  bool soundShown = false;
  Driver d([&](HWND dlg) {
    caption = Text(dlg);
    soundShown = Checked(dlg, IDC_SOUND);
    SetCheck(dlg, IDC_SOUND, false);
    Press(dlg, IDCANCEL);
  });
  const int r = Options().OpenOptionsDlg(&sound, &body, &trace, &shadow, true, &aa, true);
  d.Join();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(caption, L"Options");
  EXPECT_TRUE(soundShown);
  EXPECT_EQ(sound, 7);
  EXPECT_EQ(body, 7);
  EXPECT_EQ(trace, 7);
  EXPECT_EQ(shadow, 7);
  EXPECT_EQ(aa, 7);
}

// ---- workpiece ----------------------------------------------------------------------------------

struct WpCallRecord {
  // v holds the float arguments f1 to f5 and then f7 at index 5; the sixth argument is the
  // material and has its own field.
  int calls = 0;
  float v[6] = {};
  uint8_t material = 0;
};
// The callback has no context parameter, so its record must be global. The test that uses it
// resets it first.
WpCallRecord g_wpCall;
void __cdecl WpCallback(float* f1, float* f2, float* f3, float* f4, float* f5, uint8_t* b6, float* f7) {
  ++g_wpCall.calls;
  const float* in[6] = {f1, f2, f3, f4, f5, f7};
  // Null arguments are recorded as -1, and a null material as 255, values that no test expects.
  for (int i = 0; i < 6; ++i) g_wpCall.v[i] = in[i] ? *in[i] : -1;
  g_wpCall.material = b6 ? *b6 : 255;
}

// Every field is valid for length 10..300 and radius 5..100: bore radius 10 is below 25.5, bore
// depth 30 and chuck length 40 fit in 120, and chamfer 1.5 is below 25.5 - 10 = 15.5. Setting all
// six also wipes out a bad value left by the previous case.
void FillValidWorkpiece(HWND dlg) {
  SetText(dlg, IDC_WP_LENGTH, L"120");
  SetText(dlg, IDC_WP_RADIUS, L"25.5");
  SetText(dlg, IDC_WP_INNER, L"10");
  SetText(dlg, IDC_WP_BORE, L"30");
  SetText(dlg, IDC_WP_GRIP, L"40");
  SetText(dlg, IDC_WP_CHAMFER, L"1.5");
}

TEST_F(OptionsTest, WorkpieceDialogRefusesOutOfRangeAndReturnsTypedValues) {
  Options().SetLanguage('e', testsupport::StageDir().c_str());
  // Each entry spoils one field of the valid set. Besides the fixed limits, the cases cover empty
  // text, trailing letters, a number too large for a double, and limits that depend on other
  // fields: with length 120 a bore depth of 121 and a chuck length of exactly 120 are both
  // refused, and chamfer 16 exceeds 15.5.
  struct Bad {
    int id;
    const wchar_t* text;
    const wchar_t* named;  // the field the message must name
  };
  // Limits: L 10..300, R 5..100.
  const Bad bad[] = {
      {IDC_WP_LENGTH, L"300.5", L"Length L"}, {IDC_WP_LENGTH, L"9", L"Length L"},
      {IDC_WP_LENGTH, L"", L"Length L"},      {IDC_WP_LENGTH, L"12abc", L"Length L"},
      {IDC_WP_LENGTH, L"1e999", L"Length L"}, {IDC_WP_RADIUS, L"100.01", L"Outer radius R"},
      {IDC_WP_RADIUS, L"-25", L"Outer radius R"},
      {IDC_WP_INNER, L"25.5", L"Bore radius"},  // bore as wide as the bar
      {IDC_WP_BORE, L"121", L"Bore depth"},     {IDC_WP_GRIP, L"120", L"Length in chuck"},
      {IDC_WP_CHAMFER, L"16", L"End chamfer"},  // more than R - bore radius
  };
  const size_t n = sizeof(bad) / sizeof(bad[0]);
  std::vector<std::wstring> refusals(n);
  std::vector<bool> stayedOpen(n);
  std::wstring limits;
  int callsAfterApply = -1;
  bool openAfterApply = false;
  g_wpCall = WpCallRecord();

  float f[6] = {0, 0, 0, 0, 0, 0};  // f1..f5, f7 as the host passes them: 0
  uint8_t material = 0;
  double lMax = 300, lMin = 10, rMax = 100, rMin = 5;
  Driver d([&](HWND dlg) {
    limits = ItemText(dlg, IDC_WP_LIMITS);
    for (size_t i = 0; i < n; ++i) {
      FillValidWorkpiece(dlg);
      SetText(dlg, bad[i].id, bad[i].text);
      const size_t before = BoxCount();
      Press(dlg, IDOK);
      stayedOpen[i] = ::IsWindow(dlg) != FALSE;
      // With the window gone there is nothing left to drive. The remaining entries of stayedOpen
      // keep their false and fail in the loop after the call.
      if (!stayedOpen[i]) return;
      // Exactly one new box counts as a refusal. No box, or several, leaves an empty text, which
      // cannot contain the field name.
      refusals[i] = BoxCount() == before + 1 ? LastBox() : L"";
    }
    FillValidWorkpiece(dlg);
    ::SendDlgItemMessageW(dlg, IDC_WP_MATERIAL, CB_SETCURSEL, 2, 0);
    Press(dlg, IDC_WP_APPLY);
    // Read between Apply and OK, so that together with the final count it shows that Apply made
    // the one call and OK made none.
    callsAfterApply = g_wpCall.calls;
    openAfterApply = ::IsWindow(dlg) != FALSE;
    // The surrounding spaces must be tolerated. The new length also separates the result of OK,
    // 200, from the 120 that Apply reported.
    SetText(dlg, IDC_WP_LENGTH, L"  200 ");
    Press(dlg, IDOK);
  });
  const int r = Options().OpenSetWPDlg(&f[0], &f[1], &f[2], &f[3], &f[4], &material, &f[5], &lMax, &lMin, &rMax,
                                       &rMin, WpCallback);
  d.Join();
  ASSERT_NE(d.Dialog(), nullptr);
  EXPECT_NE(limits.find(L"300"), std::wstring::npos) << "limits shown: " << limits.size();
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(stayedOpen[i]);
    EXPECT_NE(refusals[i].find(bad[i].named), std::wstring::npos);
  }
  EXPECT_EQ(callsAfterApply, 1);
  EXPECT_TRUE(openAfterApply);
  EXPECT_FLOAT_EQ(g_wpCall.v[1], 120.0f);
  EXPECT_EQ(g_wpCall.material, 2);
  EXPECT_EQ(g_wpCall.calls, 1) << "OK leaves the final call to the host";
  EXPECT_NE(r, 0);
  EXPECT_FLOAT_EQ(f[0], 10.0f);   // bore radius
  EXPECT_FLOAT_EQ(f[1], 200.0f);  // length
  EXPECT_FLOAT_EQ(f[2], 25.5f);   // outer radius
  EXPECT_FLOAT_EQ(f[3], 40.0f);   // held in chuck
  EXPECT_FLOAT_EQ(f[4], 30.0f);   // bore depth
  EXPECT_FLOAT_EQ(f[5], 1.5f);    // chamfer
  EXPECT_EQ(material, 2);
}

TEST_F(OptionsTest, WorkpieceCancelAfterRefusalKeepsCallerValues) {
  Options().SetLanguage(0, testsupport::StageDir().c_str());
  float f[6] = {1, 50, 20, 5, 6, 0.5f};
  uint8_t material = 1;
  double lMax = 300, lMin = 10, rMax = 100, rMin = 5;
  std::wstring shownLength, refusal;
  Driver d([&](HWND dlg) {
    // The float 50 must appear as plain "50", without padding zeros.
    shownLength = ItemText(dlg, IDC_WP_LENGTH);
    Shot(dlg, L"workpiece_zh.bmp");
    SetText(dlg, IDC_WP_LENGTH, L"5000");
    Press(dlg, IDOK);
    // Taken before Cancel, so the text belongs to the refusal of 5000, which is above the maximum
    // of 300.
    refusal = LastBox();
    Press(dlg, IDCANCEL);
  });
  const int r = Options().OpenSetWPDlg(&f[0], &f[1], &f[2], &f[3], &f[4], &material, &f[5], &lMax, &lMin, &rMax,
                                       &rMin, nullptr);
  d.Join();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(shownLength, L"50");
  EXPECT_NE(refusal.find(L"长度 L"), std::wstring::npos);
  EXPECT_FLOAT_EQ(f[1], 50.0f);
  EXPECT_EQ(material, 1);
}

TEST_F(OptionsTest, WorkpieceBrokenLimitsFallBackToAUsableRange) {
  // A null folder is passed on purpose: the workpiece dialog must work without one.
  Options().SetLanguage('e', nullptr);
  float f[6] = {};
  uint8_t material = 0;
  // The length range is empty, 0..0, and the radius maximum is NaN, for which every ordered
  // comparison is false. Length 120 and radius 25.5 must still be accepted without a box.
  double lMax = 0, lMin = 0, rMax = std::nan(""), rMin = 3;  // a machine without the limit keys
  Driver d([&](HWND dlg) {
    FillValidWorkpiece(dlg);
    Press(dlg, IDOK);
  });
  const int r = Options().OpenSetWPDlg(&f[0], &f[1], &f[2], &f[3], &f[4], &material, &f[5], &lMax, &lMin, &rMax,
                                       &rMin, nullptr);
  d.Join();
  EXPECT_NE(r, 0);
  EXPECT_EQ(BoxCount(), 0u);
  EXPECT_FLOAT_EQ(f[1], 120.0f);
}

TEST_F(OptionsTest, WorkpieceNumbersIgnoreTheHostsLocale) {
  // The name of the locale differs between C runtimes, so two are tried. With a decimal comma in
  // force, locale-dependent code would print 50.25 as "50,25" and stop reading "120.5" at the
  // point, giving 120.
  if (setlocale(LC_NUMERIC, "German") == nullptr && setlocale(LC_NUMERIC, "de-DE") == nullptr)
    GTEST_SKIP() << "no comma-decimal locale";
  Options().SetLanguage('e', nullptr);
  float f[6] = {0, 50.25f, 20, 0, 0, 0};
  uint8_t material = 0;
  double lMax = 300, lMin = 10, rMax = 100, rMin = 5;
  std::wstring shown;
  Driver d([&](HWND dlg) {
    shown = ItemText(dlg, IDC_WP_LENGTH);
    SetText(dlg, IDC_WP_LENGTH, L"120.5");
    Press(dlg, IDOK);
    // An accepted OK leaves the window up until the modal loop ends: cancel only a refusal.
    if (BoxCount() != 0) Press(dlg, IDCANCEL);
  });
  const int r = Options().OpenSetWPDlg(&f[0], &f[1], &f[2], &f[3], &f[4], &material, &f[5], &lMax, &lMin, &rMax,
                                       &rMin, nullptr);
  d.Join();
  // The locale applies to the whole process, so it is put back before the checks and before later
  // tests run.
  setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(shown, L"50.25");
  EXPECT_NE(r, 0);
  EXPECT_FLOAT_EQ(f[1], 120.5f);
}

// ---- clamp --------------------------------------------------------------------------------------

// What the main frame learns from the clamp dialog: "wParam/lParam" of a placement, the file
// name of a reload (read while the message is delivered: the text belongs to the sender).
struct FrameNote {
  std::wstring text;
};
using FrameRecorder = testsupport::NotificationRecorder<FrameNote>;

void DescribeFrameMessage(UINT msg, WPARAM w, LPARAM l, FrameNote& note) {
  // A placement at height 750 with wParam 2 is noted as "2/750".
  if (msg == OPTIONS_WM_CLAMP_PLACE) note.text = std::to_wstring((long long)w) + L"/" + std::to_wstring((long long)l);
  // Copies the text during delivery, since the pointer need not be valid afterwards. A null
  // pointer becomes "(null)" so that it differs from an empty name.
  if (msg == OPTIONS_WM_CLAMP_RELOAD) note.text = l ? reinterpret_cast<const wchar_t*>(l) : L"(null)";
}

class ClampTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    WNDCLASSW wc = {};
    // The class is never unregistered, so from the second clamp test on the registration fails
    // because the name exists. The result is ignored and the window is created from the first
    // registration.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OptionsTestFrame";
    ::RegisterClassW(&wc);
    // Never shown: activating a top-level window is slow without a window manager.
    m_frame = ::CreateWindowExW(0, L"OptionsTestFrame", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
    ASSERT_NE(m_frame, nullptr);
    m_notes = std::make_unique<FrameRecorder>(
        m_frame, std::initializer_list<UINT>{OPTIONS_WM_CLAMP_PLACE, OPTIONS_WM_CLAMP_RELOAD}, DescribeFrameMessage);
    m_dir = testsupport::ScratchDir(L"options_clamp");
  }
  // The recorder is attached to the frame window, so it is released while that window still
  // exists.
  void TearDown() override {
    m_notes.reset();
    ::DestroyWindow(m_frame);
    OptionsTest::TearDown();
  }
  // A missing file, section or key reads as an empty string, which is how tests check that nothing
  // was written. The full path matters: a bare file name would be looked up in the Windows
  // directory.
  std::wstring Config(const wchar_t* section, const wchar_t* key) {
    wchar_t buf[260] = L"";
    ::GetPrivateProfileStringW(section, key, L"", buf, 260, (m_dir + L"\\config.ini").c_str());
    return buf;
  }
  HWND m_frame = nullptr;
  std::unique_ptr<FrameRecorder> m_notes;
  std::wstring m_dir;
};

TEST_F(ClampTest, LatheClampRefusesBadHeightsThenReportsPlacementAndFile) {
  Options().SetLanguage('e', m_dir.c_str());
  HWND owner = m_frame;
  // Kind 0 is the lathe. The index picks the settings section, here CLAMP3.
  int kind = 0, index = 3;
  // first is the height shown when the dialog opens. The Z travel of 200.7 allows whole heights up
  // to 200, so 200 is accepted below and 201 is refused.
  double first = 25, second = 0, x = 400, y = 0, z = 200.7;
  const wchar_t* bad[] = {L"201", L"-1", L"12.5", L"abc", L""};
  std::vector<std::wstring> refusals;
  int items = 0;
  std::wstring shown;
  Driver d([&](HWND dlg) {
    items = (int)::SendDlgItemMessageW(dlg, IDC_CLAMP_TYPE, CB_GETCOUNT, 0, 0);
    Shot(dlg, L"clamp_en.bmp");
    shown = ItemText(dlg, IDC_CLAMP_HEIGHT);
    ::SendDlgItemMessageW(dlg, IDC_CLAMP_TYPE, CB_SETCURSEL, 1, 0);
    for (const wchar_t* text : bad) {
      SetText(dlg, IDC_CLAMP_HEIGHT, text);
      const size_t before = BoxCount();
      Press(dlg, IDOK);
      // An accepted bad height may have closed the dialog. Stopping here leaves refusals short of
      // five, which the size check reports.
      if (!::IsWindow(dlg)) return;
      refusals.push_back(BoxCount() == before + 1 ? LastBox() : L"");
    }
    SetText(dlg, IDC_CLAMP_HEIGHT, L"200");
    Press(dlg, IDOK);
  });
  const int r = Options().OpenClampDlg(&owner, &kind, &index, &first, &second, &x, &y, &z);
  d.Join();
  EXPECT_NE(r, 0);
  EXPECT_TRUE(::IsWindowEnabled(m_frame)) << "the owner stays disabled after the dialog";
  EXPECT_EQ(items, 2);
  EXPECT_EQ(shown, L"25");
  ASSERT_EQ(refusals.size(), 5u) << "a bad height closed the dialog";
  for (const std::wstring& s : refusals) EXPECT_NE(s.find(L"Clamp height"), std::wstring::npos);
  using namespace testsupport;
  // Placement must come before reload. The reload's lParam is a pointer whose value cannot be
  // predicted, so its flag is left out and the text noted on delivery is compared instead.
  const ExpectedMessage reported[] = {
      {OPTIONS_WM_CLAMP_PLACE, kSent | kWParam | kLParam, OPTIONS_CLAMP_PLACE_KIND, 200},
      {OPTIONS_WM_CLAMP_RELOAD, kSent | kWParam, 0},
  };
  EXPECT_MESSAGES(*m_notes, reported);
  ASSERT_EQ(m_notes->size(), 2u);
  EXPECT_EQ((*m_notes)[1].text, L"clamp_4jaw.x");
  EXPECT_EQ(Config(L"CLAMP3", L"posz"), L"200");
  EXPECT_EQ(Config(L"CLAMP3", L"file"), L"clamp_4jaw.x");
  // The host reloads the named file from the program folder: it must be shipped there.
  EXPECT_NE(::GetFileAttributesW((testsupport::StageDir() + L"\\res\\clamp_4jaw.x").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ClampTest, MillingMachineOffersTheViseAndRemembersTheChoice) {
  Options().SetLanguage(0, m_dir.c_str());
  HWND owner = m_frame;
  // Kind 1 is the milling machine, which must offer the vise as its single choice. Index 0 leads
  // to section CLAMP0.
  int kind = 1, index = 0;
  double first = 0, second = 0, x = 500, y = 300, z = 0;  // no z travel: 0..1000 allowed
  std::vector<std::wstring> names;
  Driver d([&](HWND dlg) {
    const int n = (int)::SendDlgItemMessageW(dlg, IDC_CLAMP_TYPE, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      wchar_t buf[64] = L"";
      ::SendDlgItemMessageW(dlg, IDC_CLAMP_TYPE, CB_GETLBTEXT, i, (LPARAM)buf);
      names.push_back(buf);
    }
    // 750 lies within the 0..1000 used when there is no Z travel; taking the travel of 0 literally
    // would refuse it.
    SetText(dlg, IDC_CLAMP_HEIGHT, L"750");
    Press(dlg, IDOK);
  });
  Options().OpenClampDlg(&owner, &kind, &index, &first, &second, &x, &y, &z);
  d.Join();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], L"平口钳");
  ASSERT_EQ(m_notes->size(), 2u);
  EXPECT_EQ((*m_notes)[0].text, L"2/750");
  EXPECT_EQ((*m_notes)[1].text, L"vise.x");
  EXPECT_EQ(Config(L"CLAMP0", L"posz"), L"750");
  EXPECT_NE(::GetFileAttributesW((testsupport::StageDir() + L"\\res\\vise.x").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ClampTest, CancelOrNoMainWindowSendsNothing) {
  Options().SetLanguage(0, m_dir.c_str());
  int kind = 0, index = 1;
  double first = 10, second = 0, x = 100, y = 0, z = 100;
  HWND owner = m_frame;
  {
    // The Driver's destructor joins at the end of the block, so the script is done before the
    // notes are checked and owner is changed.
    Driver d([&](HWND dlg) {
      SetText(dlg, IDC_CLAMP_HEIGHT, L"50");
      Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(Options().OpenClampDlg(&owner, &kind, &index, &first, &second, &x, &y, &z), 0);
  }
  EXPECT_TRUE(m_notes->empty());
  // Empty means the key was never written, so Cancel saved neither the typed 50 nor the initial
  // 10.
  EXPECT_EQ(Config(L"CLAMP1", L"posz"), L"");
  owner = nullptr;  // the host passes a null handle when it has no main window
  {
    Driver d([&](HWND dlg) { Press(dlg, IDOK); });
    EXPECT_NE(Options().OpenClampDlg(&owner, &kind, &index, &first, &second, &x, &y, &z), 0);
  }
  EXPECT_TRUE(m_notes->empty());
  // Without a main window nothing is sent, yet OK still saves the height, here the untouched
  // initial 10.
  EXPECT_EQ(Config(L"CLAMP1", L"posz"), L"10");
}

// ---- update -------------------------------------------------------------------------------------

TEST_F(OptionsTest, CheckForUpdateShowsVersionAndContactsOffline) {
  const wchar_t* nets[] = {L"ws2_32.dll", L"wininet.dll", L"winhttp.dll", L"urlmon.dll"};
  bool loadedBefore[4];
  // Some of these libraries may already be in the process for other reasons. Noting that before
  // the call lets the check at the end cover just those that were absent.
  for (int i = 0; i < 4; ++i) loadedBefore[i] = ::GetModuleHandleW(nets[i]) != nullptr;
  Options().SetLanguage('e', testsupport::StageDir().c_str());
  std::wstring version, fields[5], caption;
  Driver d([&](HWND dlg) {
    caption = Text(dlg);
    Shot(dlg, L"update_en.bmp");
    version = ItemText(dlg, IDC_UPD_VERSION);
    const int ids[5] = {IDC_UPD_F1, IDC_UPD_F2, IDC_UPD_F3, IDC_UPD_F4, IDC_UPD_F5};
    for (int i = 0; i < 5; ++i) fields[i] = ItemText(dlg, ids[i]);
    Press(dlg, IDOK);
  });
  // The fourth text is null and must appear as an empty field without shifting the fifth.
  const int r = Options().CheckForUpdate(L"Training Dept.", L"https://example.invalid/lathe", L"电话 010-0000",
                                         nullptr, L"mail@example.invalid");
  d.Join();
  EXPECT_NE(r, 0);
  EXPECT_EQ(caption, L"Check for updates");
  EXPECT_EQ(version, L"Version 1.0.0");
  EXPECT_EQ(fields[0], L"Training Dept.");
  EXPECT_EQ(fields[1], L"https://example.invalid/lathe");
  EXPECT_EQ(fields[2], L"电话 010-0000");
  EXPECT_EQ(fields[3], L"");
  EXPECT_EQ(fields[4], L"mail@example.invalid");
  for (int i = 0; i < 4; ++i) {
    if (loadedBefore[i]) continue;
    EXPECT_EQ(::GetModuleHandleW(nets[i]), nullptr) << "network library loaded";
  }
}

}  // namespace

// On a first run under Wine the setting is written and a copy runs the tests, its exit code
// becoming this program's. If the copy cannot be started, the -1 falls through and the tests run
// here, only with slower window closing.
int main(int argc, char** argv) {
  if (UnderWine() && MakeWindowsUnmanaged()) {
    const int code = RunAgain();
    if (code != -1) return code;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
