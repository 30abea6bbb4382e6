/*
 * Brings the core up on a per-test folder and copies what it posts to a panel window.
 * DescribePanelMessage copies texts into a Received, and PanelProc frees the originals on
 * dispatch, so tests read the copies. Both rely on IsTextMessage to tell which messages carry text
 * pointers.
 */
#include "CoreTest.h"

#include <gtest/gtest.h>

#include "testsupport.h"

namespace coretest {

std::wstring CoreFolder(const char* prefix) {
  // Needs a running test: outside one gtest returns null here.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string n = std::string(prefix) + info->name();
  const std::wstring dir = testsupport::ScratchDir(std::wstring(n.begin(), n.end()));
  CreateDirectoryW((dir + L"\\ncdata").c_str(), nullptr);
  CreateDirectoryW((dir + L"\\programs").c_str(), nullptr);
  return dir;
}

bool StartCore(const std::wstring& dir, uint32_t word) {
  conTestSetProgPath(dir.c_str());
  conTestSetStoreRoot(nullptr);
  conTestSetMachineKind(0);
  conSysInitializeSysController();
  return conInitializeController(&word);
}

bool IsPanelMessage(UINT m, WPARAM, LPARAM) { return m >= WM_SYS_EXEC_LINE && m <= WM_SYS_BLOCK_NUMBER; }
bool IsTextMessage(UINT m) { return (m >= WM_SYS_ABS_POS && m <= WM_SYS_CUT_TIME) || m == WM_SYS_MODAL_CODES; }

std::wstring Joined(const ConProgramText* t) {
  if (!t) return L"<null>";
  std::wstring out;
  // Lines "G0" and "G1" give "G0|G1"; an empty program gives "", distinct from "<null>".
  for (size_t i = 0; i < t->size(); ++i) out += (i ? L"|" : L"") + (*t)[i];
  return out;
}

namespace {
void DescribePanelMessage(UINT m, WPARAM wp, LPARAM lp, Received& r) {
  r.msg = m;
  r.wp = wp;
  // For a text message this pointer dangles once PanelProc has run; use `text` instead.
  r.lp = lp;
  if (IsTextMessage(m)) {
    if (lp) r.text = reinterpret_cast<const wchar_t*>(lp);
    if (m == WM_SYS_CUT_TIME && wp) r.text2 = reinterpret_cast<const wchar_t*>(wp);
  } else if (m == WM_SYS_PROGRAM_TEXT || m == WM_SYS_PROGRAM_RESET) {
    if (wp) r.text = Joined(reinterpret_cast<const ConProgramText*>(wp));
  }
}
}  // namespace

testsupport::NotificationRecorder<Received> g_received{nullptr, {}, DescribePanelMessage, IsPanelMessage};

LRESULT CALLBACK PanelProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (IsPanelMessage(m, wp, lp)) {
    if (IsTextMessage(m)) {
      // The cut time message carries a second text in wp; for other text messages wp is not freed.
      if (m == WM_SYS_CUT_TIME) conFree(reinterpret_cast<void*>(wp));
      conFree(reinterpret_cast<void*>(lp));
    }
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

HWND MakeWindow(const wchar_t* className, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  // Registering a name again fails harmlessly, but the window then keeps the first `proc`.
  RegisterClassW(&wc);
  return CreateWindowW(className, L"panel", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance,
                       nullptr);
}

}  // namespace coretest
