// Module state, handle maps, the window procedure and CWnd.
#include "afxcore.h"
#include "popupplace.h"

#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Ties window handles to C++ objects and carries window messages to those objects' message maps.
// Creation arms a thread hook that attaches the waiting object and installs AfxWndProc; from then
// on a message runs through AfxCallWndProc, WindowProc and OnWndMsg, and falls back to the
// previous window procedure when nothing handles it. Attached objects sit in one map per module,
// guarded by a lock, while temporary wrappers, the current message and the creation hook are kept
// per thread. Message boxes, painting into a borrowed device context and command routing build on
// the same state.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// Made by Thread() on a thread's first use and owned by ModuleData::threads. It is freed when the
// module goes, not when the thread ends. The temporary maps need no lock because while the module
// lives their own thread alone works on them.
struct ThreadData {
  AFX_MODULE_STATE* pCurrentState = nullptr;  // null: the module's static state
  MSG lastSentMsg{};                           // the message Default() passes on
  CWnd* pWndInit = nullptr;                    // the object the next created window belongs to
  HHOOK hHookCbt = nullptr;
  // Counts nested AfxCallWndProc calls. Temporary wrappers are freed at depth 0, because an outer
  // handler may still hold a pointer that FromHandle gave it.
  int nDispatchDepth = 0;
  MSG preTranslated{};                         // last message offered to PreTranslateMessage
  bool bPreTranslated = false;
  // Set and restored together with hPrintWnd. AfxBeginPaint hands this context out for that one
  // window; other windows painted meanwhile get a real BeginPaint.
  HDC hPrintDC = nullptr;                      // WM_PRINTCLIENT in progress
  HWND hPrintWnd = nullptr;
  std::unordered_map<HWND, CWnd*> tempWnds;
  std::unordered_map<HMENU, CMenu*> tempMenus;
};

struct ModuleData {
  CRITICAL_SECTION cs;
  DWORD tlsIndex;
  // Filled by Attach and emptied by Detach, under cs. The map does not own the objects; an object
  // takes itself out when its window or the object goes.
  std::unordered_map<HWND, CWnd*> permanent;
  std::vector<ThreadData*> threads;
  // Names of classes registered under this module's handle. AfxRegisterWndClass returns pointers
  // into these strings, so entries must stay until the destructor runs: a set never moves its
  // elements.
  std::set<std::wstring> classes;
  ModuleData() {
    InitializeCriticalSection(&cs);
    tlsIndex = TlsAlloc();
  }
  ~ModuleData() {
    // The module is going away: free temporaries and our window classes.
    for (ThreadData* t : threads) {
      for (auto& kv : t->tempWnds) {
        // With the handle cleared, the wrapper's destructor leaves the window alone.
        kv.second->m_hWnd = nullptr;
        delete kv.second;
      }
      for (auto& kv : t->tempMenus) {
        kv.second->m_hMenu = nullptr;
        delete kv.second;
      }
      if (t->hHookCbt) UnhookWindowsHookEx(t->hHookCbt);
      delete t;
    }
    for (const std::wstring& c : classes) UnregisterClassW(c.c_str(), (HINSTANCE)&__ImageBase);
    TlsFree(tlsIndex);
    DeleteCriticalSection(&cs);
  }
};

// Built on the first call, so code that runs while other statics are being constructed already
// finds the maps and the lock ready.
ModuleData& Module() {
  static ModuleData data;
  return data;
}

// Holds the module lock for a scope. A thread that has it may take it again, but no message should
// be sent while holding it: the receiver may be on another thread that needs the lock to look up
// its object.
struct Lock {
  Lock() { EnterCriticalSection(&Module().cs); }
  ~Lock() { LeaveCriticalSection(&Module().cs); }
};

// The thread's slot is read without the lock because it is private to the thread; the lock is
// needed just to add the new block to the shared list.
ThreadData* Thread() {
  ModuleData& m = Module();
  auto* t = static_cast<ThreadData*>(TlsGetValue(m.tlsIndex));
  if (!t) {
    t = new ThreadData;
    TlsSetValue(m.tlsIndex, t);
    Lock lock;
    m.threads.push_back(t);
  }
  return t;
}

AFX_MODULE_STATE g_moduleState = {(HINSTANCE)&__ImageBase, (HINSTANCE)&__ImageBase, nullptr, nullptr, FALSE, FALSE};
AFX_WNDPROC_EXCEPTION_HOOK g_pfnExceptionHook = nullptr;
// Goes from 0 to 1 in one atomic step, so of several threads making the first export call just one
// runs InitInstance.
LONG g_nDllInit = 0;

// Registered with atexit after InitInstance has run. The application pointer is tested again
// because it may have been cleared by then.
void CallExitInstanceAtUnload() {
  if (g_moduleState.m_pCurrentWinApp) g_moduleState.m_pCurrentWinApp->ExitInstance();
}

// WM_MOUSELEAVE and WM_MOUSEHOVER lie outside the WM_MOUSEFIRST to WM_MOUSELAST range and have to
// be named.
bool IsInputMessage(UINT m) {
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
         m == WM_MOUSELEAVE || m == WM_MOUSEHOVER;
}

// The time tells two otherwise equal messages apart, such as repeats of a held key. The point is
// left out because AfxCallWndProc rebuilds the message without one, and a comparison of it would
// fail.
bool SameMsg(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
         a.time == b.time;
}

}  // namespace

// ---- module state ---------------------------------------------------------------------------

AFX_MODULE_STATE* AfxGetStaticModuleState() {
  // In an executable the image base equals the process module handle; in a DLL the two differ.
  g_moduleState.m_bDLL = (HINSTANCE)&__ImageBase != GetModuleHandleW(nullptr);
  if (g_moduleState.m_bDLL && g_moduleState.m_pCurrentWinApp && !g_moduleState.m_bInitDone &&
      InterlockedCompareExchange(&g_nDllInit, 1, 0) == 0) {
    // First export call into the DLL: run its InitInstance here, never in DllMain.
    g_moduleState.m_bInitDone = TRUE;
    // m_bInitDone is already set here, so an InitInstance that calls back into this function does
    // not start itself again.
    g_moduleState.m_pCurrentWinApp->InitInstance();
    // Registered after InitInstance, so ExitInstance runs before the destruction of static objects
    // that were complete by now; exit handlers run in reverse order.
    atexit(CallExitInstanceAtUnload);
  }
  return &g_moduleState;
}

AFX_MODULE_STATE* AfxGetModuleState() {
  ThreadData* t = Thread();
  return t->pCurrentState ? t->pCurrentState : &g_moduleState;
}

// The returned state is never null: a thread without a state of its own reports the static one.
// Passing null puts the thread back on the static state.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pNew) {
  ThreadData* t = Thread();
  AFX_MODULE_STATE* prev = t->pCurrentState ? t->pCurrentState : &g_moduleState;
  t->pCurrentState = pNew;
  return prev;
}

// Switches the thread's module state for the life of the object. Nested guards must end in reverse
// order, each putting back what it found; automatic variables do this by themselves, also when an
// exception leaves the scope.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNew) : m_pPrev(AfxSetModuleState(pNew)) {}
AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrev); }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
void AfxSetResourceHandle(HINSTANCE h) { AfxGetModuleState()->m_hCurrentResourceHandle = h; }
CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app ? app->GetMainWnd() : nullptr;
}
LPCWSTR AfxGetAppName() {
  LPCWSTR n = AfxGetModuleState()->m_lpszCurrentAppName;
  return n ? n : L"";
}

// Looks in the resource module first and in the module's own image second, so a resource module
// may hold just part of the resources. When neither has the item the resource handle is returned,
// and the caller's own load then reports the failure.
HINSTANCE AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType) {
  AFX_MODULE_STATE* s = AfxGetModuleState();
  if (s->m_hCurrentResourceHandle && FindResourceW(s->m_hCurrentResourceHandle, lpszName, lpszType))
    return s->m_hCurrentResourceHandle;
  if (s->m_hCurrentInstanceHandle && FindResourceW(s->m_hCurrentInstanceHandle, lpszName, lpszType))
    return s->m_hCurrentInstanceHandle;
  return s->m_hCurrentResourceHandle;
}

void AfxInitCommonControls() {
  static LONG done = 0;
  if (InterlockedCompareExchange(&done, 1, 0) == 0) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_USEREX_CLASSES |
                                              ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
  }
}

// An existing class counts as success. The test for ERROR_CLASS_ALREADY_EXISTS covers another
// thread registering the name between the lookup and the call. Classes of other instances are not
// recorded, since the module's destructor unregisters under its own handle.
BOOL AfxRegisterClass(WNDCLASSW* lpWndClass) {
  WNDCLASSW existing;
  if (GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
  if (!RegisterClassW(lpWndClass)) return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  if (lpWndClass->hInstance == (HINSTANCE)&__ImageBase) {
    Lock lock;
    Module().classes.insert(lpWndClass->lpszClassName);
  }
  return TRUE;
}

// The name is made from the arguments, so equal arguments share one class and different ones never
// collide. CS_DBLCLKS, for instance, has the value 8 and appears in the name as the field :8:
// after the module address.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  wchar_t name[128];
  swprintf(name, 128, L"Afx:%p:%x:%p:%p:%p", (void*)&__ImageBase, nClassStyle, (void*)hCursor,
           (void*)hbrBackground, (void*)hIcon);
  {
    Lock lock;
    auto it = Module().classes.find(name);
    if (it != Module().classes.end()) return it->c_str();
  }
  WNDCLASSW wc{};
  wc.style = nClassStyle;
  wc.lpfnWndProc = DefWindowProcW;  // windows are subclassed to AfxWndProc at creation
  wc.hInstance = (HINSTANCE)&__ImageBase;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.hIcon = hIcon;
  wc.lpszClassName = name;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  Lock lock;
  // AfxRegisterClass may already have put the name in; insert then returns the existing element.
  // Either way the result points into the set and not at the local buffer, which ends with this
  // call.
  return Module().classes.insert(name).first->c_str();
}

// ---- message boxes --------------------------------------------------------------------------

namespace {
// Read directly by other modules of the process through the pointer in the hook window, so its
// layout has to be the same in each of them.
struct MessageBoxHookSlot {
  AFX_MESSAGEBOX_HOOK pfn;
  void* pContext;
};
MessageBoxHookSlot g_msgBoxHook = {nullptr, nullptr};
HWND g_hookWindow = nullptr;
const wchar_t kHookClass[] = L"AfxMessageBoxHookSlot";

// The other modules of the process (each has its own copy of this framework) find the hook
// through a message-only window of this process that carries the setting module's slot. Nothing
// of it leaves the process: no other process, and no child, can hand a module a hook.
const MessageBoxHookSlot* FindHook() {
  // A hook set by this module wins over one published by another, and needs no window search.
  if (g_msgBoxHook.pfn) return &g_msgBoxHook;
  const DWORD self = GetCurrentProcessId();
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, kHookClass, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, kHookClass, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // The search also finds windows of other processes. The stored pointer means something in its
    // own address space alone, so the process is compared before the pointer is read.
    if (pid != self) continue;
    const auto* slot = reinterpret_cast<const MessageBoxHookSlot*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    // The slot is null between the window's creation and the store that follows it, and again once
    // the hook is being withdrawn.
    if (slot && slot->pfn) return slot;
  }
  return nullptr;
}

void WithdrawHookWindow() {
  if (!g_hookWindow) return;
  // The pointer is cleared before the window is destroyed, so a search that still finds the window
  // passes over it.
  SetWindowLongPtrW(g_hookWindow, GWLP_USERDATA, 0);
  DestroyWindow(g_hookWindow);  // fails harmlessly on another thread; the slot is gone anyway
  g_hookWindow = nullptr;
}

// A module that set the hook withdraws it when it is unloaded.
struct HookWithdrawal {
  ~HookWithdrawal() { WithdrawHookWindow(); }
} g_hookWithdrawal;
}  // namespace

// Sets or, with a null function, withdraws the hook. The window publishes the address of
// g_msgBoxHook and not its contents, so a later call with another function or context takes effect
// without touching the window.
void AfxSetMessageBoxHook(AFX_MESSAGEBOX_HOOK pfn, void* pContext) {
  g_msgBoxHook.pfn = pfn;
  g_msgBoxHook.pContext = pContext;
  if (!pfn) {
    WithdrawHookWindow();
    return;
  }
  if (g_hookWindow) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = (HINSTANCE)&__ImageBase;
  wc.lpszClassName = kHookClass;
  RegisterClassW(&wc);  // a second registration in this module fails harmlessly
  g_hookWindow = CreateWindowExW(0, kHookClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (g_hookWindow) SetWindowLongPtrW(g_hookWindow, GWLP_USERDATA, (LONG_PTR)&g_msgBoxHook);
}

namespace {
// A box that closes on the release of its button leaves whatever follows of the click (the second
// click of a double click, a bouncing button) to the window under the pointer, which is often the
// owner's control that lay under the button: a panel key. A thread hook of the thread that shows
// the box notes where the left button last went up while the box is open; when the box closed on
// such a release, for the double-click time after it the left button's messages near that place
// are dropped, and so is the release of any press dropped. A box closed from the keyboard drops
// nothing. The hook goes once the time is up (or with the module).
struct ClickGuard {
  // Set from the opening of a box until Disarm. While watching is true the hook records; once
  // watching is false and the hook still stands, it filters.
  HHOOK hook = nullptr;
  bool watching = false;  // the box is open: note releases, drop nothing
  bool released = false;  // the left button went up while it was open
  // Screen position of the last release seen while the box was open; meaningful once released is
  // true.
  POINT at = {0, 0};
  // Tick count at which the box closed; read by the hook after watching has been turned off.
  DWORD closedAt = 0;
  // A press was swallowed and its release is still to come. It keeps the hook in place even after
  // the double-click time is over.
  bool dropRelease = false;
  ~ClickGuard() { Disarm(); }
  // The position and the closing time may keep old values: both are written again before the hook
  // next reads them.
  void Disarm() {
    if (hook) ::UnhookWindowsHookEx(hook);
    hook = nullptr;
    watching = released = dropRelease = false;
  }
} g_clickGuard;

bool IsLeftButton(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK || msg == WM_NCLBUTTONDOWN ||
         msg == WM_NCLBUTTONUP || msg == WM_NCLBUTTONDBLCLK;
}

// Runs for mouse messages the thread takes from its queue. Returning 1 drops the message;
// otherwise it goes on to the next hook.
LRESULT CALLBACK GuardClicks(int code, WPARAM wParam, LPARAM lParam) {
  ClickGuard& g = g_clickGuard;
  const HHOOK self = g.hook;
  // A negative code must be passed on without being processed, by the rules for hooks.
  if (code < 0 || !lParam) return ::CallNextHookEx(self, code, wParam, lParam);
  const UINT msg = static_cast<UINT>(wParam);
  const POINT pt = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;
  const bool release = msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP;
  if (g.watching) {
    if (release) {
      g.released = true;
      g.at = pt;
    }
    return ::CallNextHookEx(self, code, wParam, lParam);
  }
  // The unsigned difference stays right when the tick count wraps: with closedAt 0xFFFFFF00 and
  // now 0x64 it is 0x164, that is 356 ms, which is within a double-click time of 500.
  const bool soon = ::GetTickCount() - g.closedAt <= ::GetDoubleClickTime();
  if (IsLeftButton(msg)) {
    // A message dropped here is gone for peeks as for gets: what it starts or ends goes with it.
    if (release && g.dropRelease) {
      g.dropRelease = false;
      if (!soon) g.Disarm();
      return 1;
    }
    // The system metrics give the full size of a rectangle centred on the click, so twice the
    // distance is compared. With a width of 4, a distance of 2 passes (4 <= 4) and a distance of 3
    // does not (6 > 4).
    const bool nearby = std::abs(pt.x - g.at.x) * 2 <= ::GetSystemMetrics(SM_CXDOUBLECLK) &&
                        std::abs(pt.y - g.at.y) * 2 <= ::GetSystemMetrics(SM_CYDOUBLECLK);
    if (soon && nearby) {
      // A press or double click makes its release due as well. A lone release is dropped without
      // leaving anything due.
      if (!release) g.dropRelease = true;
      return 1;
    }
  }
  if (!soon && !g.dropRelease) {
    g.Disarm();
    // The hook handle is gone by now. CallNextHookEx ignores that argument, so null serves.
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  return ::CallNextHookEx(self, code, wParam, lParam);
}

// Begins by ending any earlier guard, so there is never more than one hook. An inner box thereby
// takes the guard over from the outer one, which GuardClicksAfterBox recognises by watching being
// false.
void WatchClicksDuringBox() {
  ClickGuard& g = g_clickGuard;
  g.Disarm();
  g.hook = ::SetWindowsHookExW(WH_MOUSE, GuardClicks, nullptr, ::GetCurrentThreadId());
  // If the hook could not be set, watching stays false and GuardClicksAfterBox does nothing.
  g.watching = g.hook != nullptr;
}

void GuardClicksAfterBox() {
  ClickGuard& g = g_clickGuard;
  if (!g.watching) return;  // a box opened inside this one's loop took the hook over
  g.watching = false;
  // No button release was seen, so no rest of a click can follow and the hook can go at once.
  if (!g.released) {
    g.Disarm();
    return;
  }
  g.closedAt = ::GetTickCount();
}
}  // namespace

// A hook replaces the system box entirely, click guard included, and its return value is the
// answer. It gets empty strings in place of null text or caption, so it need not test for them.
int AfxShowMessageBox(HWND hOwner, LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) {
  if (const MessageBoxHookSlot* h = FindHook()) {
    if (h->pfn) return h->pfn(hOwner, lpszText ? lpszText : L"", lpszCaption ? lpszCaption : L"", nType, h->pContext);
  }
  WatchClicksDuringBox();
  const int answer = ::MessageBoxW(hOwner, lpszText, lpszCaption, nType);
  GuardClicksAfterBox();
  return answer;
}

// The calling thread's active window when `hMain` owns it (directly or through other popups), else
// `hMain`; the active window when there is no main window.
HWND AfxMessageBoxOwner(HWND hMain) {
  // GetActiveWindow knows the calling thread's windows alone; on a thread without an active window
  // it gives null, and the main window becomes the owner.
  const HWND active = ::GetActiveWindow();
  if (!hMain) return active;
  // A window the main window owns, directly or through another popup (a modeless dialog), owns
  // the box while the user works in it: the box then disables it, and its closing gives the
  // activation back to it. Owned by the main window instead, the box left that dialog usable
  // behind it and activated the main window on closing, raising it over the dialog's owner.
  if (active && active != hMain && ::GetAncestor(active, GA_ROOTOWNER) == hMain) return active;
  return hMain;
}

namespace {
AFX_MESSAGEBOX_ANCHOR g_pfnMessageBoxAnchor = nullptr;
}

void AfxSetMessageBoxAnchor(AFX_MESSAGEBOX_ANCHOR pfn) { g_pfnMessageBoxAnchor = pfn; }

// The anchor, when the callback supplies one that exists and is visible, decides both the place of
// the box and its owner: its root window then stands in for hMain. Without an anchor hMain is
// used.
int AfxShowModuleMessageBox(HWND hMain, LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) {
  HWND anchor = g_pfnMessageBoxAnchor ? g_pfnMessageBoxAnchor() : nullptr;
  if (anchor && (!::IsWindow(anchor) || !::IsWindowVisible(anchor))) anchor = nullptr;
  const HWND owner = AfxMessageBoxOwner(anchor ? ::GetAncestor(anchor, GA_ROOT) : hMain);
  // Must live until the box has closed, so it is a named local and not a temporary.
  CCentreNextPopup place(anchor);
  return AfxShowMessageBox(owner, lpszText, lpszCaption, nType);
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT nIDHelp) {
  CWinApp* app = AfxGetApp();
  if (app) return app->DoMessageBox(lpszText, nType, nIDHelp);
  CWnd* main = AfxGetMainWnd();
  return AfxShowModuleMessageBox(main ? main->GetSafeHwnd() : nullptr, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString s;
  s.LoadString(nIDPrompt);
  // A help ID of -1 means none was given, and the prompt's own ID is used. Prompt 500 with help ID
  // -1 asks for help on 500.
  return AfxMessageBox(s, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}

// ---- handle maps ------------------------------------------------------------------------------

HWND CWnd::AfxSafeHwnd(const CWnd* p) {
  // Reached through "this" of a possibly null pointer: hide the pointer's origin from the optimiser.
  p = AfxLaunderThis(p);
  return p ? p->m_hWnd : nullptr;
}

// Finds attached objects of this module and never creates one. A null result means the window is
// unknown here, though another module in the process may have an object for it.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  Lock lock;
  auto& m = Module().permanent;
  auto it = m.find(hWnd);
  return it == m.end() ? nullptr : it->second;
}

// Prefers the attached object, then this thread's wrapper, then makes a new wrapper. A wrapper
// must not be kept beyond the current message: DeleteTempMap frees it once its window is gone. Two
// threads asking for the same unattached window get different wrappers.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  ThreadData* t = Thread();
  auto it = t->tempWnds.find(hWnd);
  if (it != t->tempWnds.end()) return it->second;
  CWnd* p = new CWnd;
  // The handle is set directly and not through Attach. Since the wrapper is not in the permanent
  // map, deleting it does not destroy the window.
  p->m_hWnd = hWnd;
  t->tempWnds.emplace(hWnd, p);
  return p;
}

// Temporary wrappers live as long as their window; this frees those whose window is gone.
void CWnd::DeleteTempMap() {
  ThreadData* t = Thread();
  for (auto it = t->tempWnds.begin(); it != t->tempWnds.end();) {
    if (!::IsWindow(it->first)) {
      it->second->m_hWnd = nullptr;
      delete it->second;
      // erase returns the next valid position, so the loop advances in the other branch alone.
      it = t->tempWnds.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = t->tempMenus.begin(); it != t->tempMenus.end();) {
    if (!::IsMenu(it->first)) {
      it->second->m_hMenu = nullptr;
      delete it->second;
      it = t->tempMenus.erase(it);
    } else {
      ++it;
    }
  }
}

// Works like CWnd::FromHandle but without a permanent map: the result is this thread's wrapper,
// freed by DeleteTempMap after the menu is gone.
CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  ThreadData* t = Thread();
  auto it = t->tempMenus.find(hMenu);
  if (it != t->tempMenus.end()) return it->second;
  CMenu* p = new CMenu;
  p->m_hMenu = hMenu;
  t->tempMenus.emplace(hMenu, p);
  return p;
}

// Keeps handle and object one to one: it refuses a null handle, an object that already has a
// window and a window that already has an object. The window procedure is not touched here;
// callers install it themselves.
BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd) return FALSE;
  Lock lock;
  auto& m = Module().permanent;
  if (m.count(hWndNew)) return FALSE;
  m[hWndNew] = this;
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    Lock lock;
    auto& m = Module().permanent;
    auto it = m.find(h);
    // Removes the entry only if it is this object's own, so a temporary wrapper for the same
    // window cannot detach the real object.
    if (it != m.end() && it->second == this) m.erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

// ---- creation hook ---------------------------------------------------------------------------

static void ReportException(HWND hWnd, UINT nMsg, const wchar_t* what) {
  // Large enough for the longest text: the callers pass at most 511 characters, and the fixed part
  // with the message number adds fewer than 70.
  wchar_t buf[600];
  swprintf(buf, 600, L"Exception stopped at the window procedure (message 0x%04X): %ls\n", nMsg, what);
  OutputDebugStringW(buf);
  if (g_pfnExceptionHook) g_pfnExceptionHook(hWnd, nMsg, what);
}


static bool IsImeClass(LPCWSTR cls) {
  // A class may be given as an atom in place of a string; comparing that as text would read from
  // an invalid address.
  if (!cls || IS_INTRESOURCE(cls)) return false;
  return lstrcmpiW(cls, L"IME") == 0 || lstrcmpiW(cls, L"MSCTFIME UI") == 0;
}

// The system calls this before the new window gets its first message. Attaching here lets the
// object see WM_NCCREATE and WM_CREATE, which arrive before CreateWindowExW returns.
LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  ThreadData* t = Thread();
  const HHOOK hook = t->hHookCbt;
  bool attached = false;
  if (code == HCBT_CREATEWND && t->pWndInit) {
    auto* cbt = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
    // The system can create input method windows on its own in the middle of another creation.
    // They are let through so that they do not take the waiting object.
    if (!IsImeClass(cbt->lpcs->lpszClass)) {
      HWND hWnd = (HWND)wParam;
      CWnd* p = t->pWndInit;
      // Cleared before PreSubclassWindow runs, so that a window created in there is not taken for
      // this object. A null value is also how UnhookWindowCreate knows that the object was taken.
      t->pWndInit = nullptr;
      if (p->Attach(hWnd)) {
        attached = true;
        WNDPROC old = (WNDPROC)GetWindowLongPtrW(hWnd, GWLP_WNDPROC);
        // If AfxWndProc is already installed, m_pfnSuper stays null. Storing it would make
        // DefWindowProc call back into AfxWndProc without end.
        if (old != AfxWndProc) {
          SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
          p->m_pfnSuper = old;
        }
        // Nothing may unwind through the system's hook caller.
        try {
          p->PreSubclassWindow();
        } catch (CException* e) {
          e->Delete();
          ReportException(hWnd, WM_NCCREATE, L"exception in PreSubclassWindow");
        } catch (...) {
          ReportException(hWnd, WM_NCCREATE, L"exception in PreSubclassWindow");
        }
      }
    }
  }
  const LRESULT result = CallNextHookEx(hook, code, wParam, lParam);
  // Its window attached, the hook has nothing left to do; left in place it would cost every
  // window made meanwhile (a dialog's controls, a page's children) a trip through the hook chain.
  if (attached && hook != nullptr && t->hHookCbt == hook) {
    UnhookWindowsHookEx(hook);
    t->hHookCbt = nullptr;
  }
  return result;
}

// The next window this thread creates is given to p, so call this directly before the creation and
// follow it with UnhookWindowCreate. A hook already in place is reused.
static void HookWindowCreate(CWnd* p) {
  ThreadData* t = Thread();
  if (!t->hHookCbt) t->hHookCbt = SetWindowsHookExW(WH_CBT, AfxCbtFilterHook, nullptr, GetCurrentThreadId());
  t->pWndInit = p;
}

// Returns true when the object was taken by a window. It must also run after a failed creation: an
// object left waiting would be attached to the next, unrelated window.
static bool UnhookWindowCreate() {
  ThreadData* t = Thread();
  bool attached = t->pWndInit == nullptr;
  t->pWndInit = nullptr;
  if (t->hHookCbt) {
    UnhookWindowsHookEx(t->hHookCbt);
    t->hHookCbt = nullptr;
  }
  return attached;
}

// Used by CDialog: the dialog window is attached the same way as any other.
void AfxHookWindowCreate(CWnd* p) { HookWindowCreate(p); }
bool AfxUnhookWindowCreate() { return UnhookWindowCreate(); }

// ---- the window procedure ---------------------------------------------------------------------

AFX_WNDPROC_EXCEPTION_HOOK AfxSetWndProcExceptionHook(AFX_WNDPROC_EXCEPTION_HOOK pfn) {
  AFX_WNDPROC_EXCEPTION_HOOK old = g_pfnExceptionHook;
  g_pfnExceptionHook = pfn;
  return old;
}


// The window of this module from which a fallback walk stops: the highest ancestor still in the
// module's map whose parent is not a window of another module.
static HWND ModuleWalkStop(HWND hWnd, bool* pHosted) {
  HWND stop = nullptr;
  *pHosted = false;
  // Climbs child links alone, since GetParent of a popup returns its owner. For a button on our
  // page inside another module's frame, the page is the stop and hosted is true; for a button in
  // our own popup, the popup is the stop and hosted is false.
  for (HWND h = hWnd; h; h = (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr) {
    if (!CWnd::FromHandlePermanent(h)) {
      *pHosted = stop != nullptr;
      break;
    }
    stop = h;
  }
  return stop;
}

// Offers input to pre-translation, runs WindowProc, stops exceptions and finishes the object's
// side of WM_NCDESTROY. No exception may pass from here into the system code that called the
// window procedure.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  ThreadData* t = Thread();
  // Messages nest, as when a handler sends another one. Putting the outer message back at the end
  // keeps Default() right for the rest of the outer handler.
  MSG saved = t->lastSentMsg;
  t->lastSentMsg.hwnd = hWnd;
  t->lastSentMsg.message = nMsg;
  t->lastSentMsg.wParam = wParam;
  t->lastSentMsg.lParam = lParam;
  ++t->nDispatchDepth;
  LRESULT lResult = 0;
  try {
    bool handled = false;
    // Input dispatched by a pump that did not offer it to this module's PreTranslateMessage
    // (the host's pump, a system modal loop): offer it now, from the target window up.
    if (IsInputMessage(nMsg) && !InSendMessage()) {
      // GetMessageTime gives the time of the message last taken from the queue, so a message that
      // AfxWalkPreTranslateTree has already seen compares equal here.
      MSG cur{hWnd, nMsg, wParam, lParam, (DWORD)GetMessageTime(), {0, 0}};
      if (!(t->bPreTranslated && SameMsg(t->preTranslated, cur))) {
        // Noted before the walk, so that a handler which dispatches the same message again does
        // not have it offered a second time.
        t->preTranslated = cur;
        t->bPreTranslated = true;
        bool hosted = false;
        HWND stop = ModuleWalkStop(hWnd, &hosted);
        if (stop) {
          for (HWND h = hWnd; h; h = GetParent(h)) {
            // In a hosted tree the topmost window of ours is skipped here; otherwise the stop
            // window is offered the message before the walk ends.
            if (hosted && h == stop) break;  // reached through its host's exported hook
            CWnd* p = CWnd::FromHandlePermanent(h);
            if (p && p->PreTranslateMessage(&cur)) {
              handled = true;
              break;
            }
            if (h == stop) break;
          }
        }
      }
    }
    // A pre-translation handler may have destroyed the window and deleted its object (an
    // owner closing an in-place editor on Enter): then there is nothing left to dispatch to.
    if (!::IsWindow(hWnd) || CWnd::FromHandlePermanent(hWnd) != pWnd)
      pWnd = nullptr;
    else if (!handled)
      lResult = pWnd->WindowProc(nMsg, wParam, lParam);
  } catch (CException* e) {
    wchar_t what[512] = L"";
    if (!e->GetErrorMessage(what, 512)) lstrcpynW(what, L"framework exception", 512);
    e->Delete();
    ReportException(hWnd, nMsg, what);
    // For WM_CREATE -1 makes the creation fail, and 0 does the same for WM_NCCREATE. For other
    // messages 0 is a plain result.
    lResult = nMsg == WM_CREATE ? -1 : 0;
  } catch (const std::exception& e) {
    wchar_t what[512];
    MultiByteToWideChar(CP_ACP, 0, e.what(), -1, what, 512);
    // A text too long for the buffer fills it without a terminator, so the end is set by hand.
    what[511] = 0;
    ReportException(hWnd, nMsg, what);
    lResult = nMsg == WM_CREATE ? -1 : 0;
  } catch (...) {
    ReportException(hWnd, nMsg, L"unknown exception");
    lResult = nMsg == WM_CREATE ? -1 : 0;
  }
  // The message is tested before the object is read: a handler of another message may have deleted
  // its object, and then pWnd must not be followed.
  if (pWnd && nMsg == WM_NCDESTROY && pWnd->m_hWnd == hWnd) {
    // The window is gone: detach, restore the class procedure, let the object clean up.
    if (pWnd->m_pfnSuper) SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)pWnd->m_pfnSuper);
    pWnd->m_pfnSuper = nullptr;
    // Detached before PostNcDestroy because an override may delete the object there. Nothing below
    // touches pWnd again.
    pWnd->Detach();
    try {
      pWnd->PostNcDestroy();
    } catch (...) {
      ReportException(hWnd, nMsg, L"exception in PostNcDestroy");
    }
  }
  --t->nDispatchDepth;
  t->lastSentMsg = saved;
  // The sweep waits for the outermost message, when no handler of this thread is still running in
  // this function. It runs after a window's end or once more than 32 wrappers have gathered, not
  // for every message.
  if (t->nDispatchDepth == 0 && (t->tempWnds.size() > 32 || nMsg == WM_NCDESTROY)) CWnd::DeleteTempMap();
  return lResult;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  CWnd* p = CWnd::FromHandlePermanent(hWnd);
  // Reached when the object has been detached while the window still uses this procedure.
  if (!p) return DefWindowProcW(hWnd, nMsg, wParam, lParam);
  return AfxCallWndProc(p, hWnd, nMsg, wParam, lParam);
}

// Handles nothing, so the dialog manager applies its default to each message.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// ---- pre-translation -------------------------------------------------------------------------

BOOL AfxWalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  ThreadData* t = Thread();
  // Recorded so that AfxCallWndProc does not offer the message again when the pump dispatches it.
  t->preTranslated = *pMsg;
  t->bPreTranslated = true;
  for (HWND h = pMsg->hwnd; h; h = GetParent(h)) {
    CWnd* p = CWnd::FromHandlePermanent(h);
    if (p && p->PreTranslateMessage(pMsg)) return TRUE;
    // Tested after the offer, so the stop window itself is asked as well. With a null stop the
    // walk goes to the top of the parent chain.
    if (h == hWndStop) break;
  }
  return FALSE;
}

// The walk covers the target and its parents. A target that is not below the main window, such as
// one in a popup, gets a further offer to the main window. A thread message without a window is
// offered to nobody.
BOOL AfxPreTranslateMessage(MSG* pMsg) {
  CWnd* main = AfxGetMainWnd();
  HWND hMain = main ? main->m_hWnd : nullptr;
  if (AfxWalkPreTranslateTree(hMain, pMsg)) return TRUE;
  if (main && pMsg->hwnd && !IsChild(hMain, pMsg->hwnd) && pMsg->hwnd != hMain &&
      main->PreTranslateMessage(pMsg))
    return TRUE;
  return FALSE;
}

// ---- CWnd ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These constants hold the special insert-after values of SetWindowPos and not real windows. They
// are not in the permanent map, so their destructors destroy nothing.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;
// Wraps a handle without attaching it: messages do not reach the object, and it does not own the
// window.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

// Only an attached object destroys its window. DestroyWindow normally brings WM_NCDESTROY back
// through AfxCallWndProc, which detaches; the second block covers the cases where it did not.
// Virtual calls made from here reach CWnd's versions, so a derived class whose handlers must see
// the destruction has to destroy the window in its own destructor.
CWnd::~CWnd() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // The object goes first: the window must not call into a dead object.
    HWND h = m_hWnd;
    if (::IsWindow(h)) {
      ::DestroyWindow(h);
    }
    if (m_hWnd) {
      if (m_pfnSuper && ::IsWindow(h)) SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
      Detach();
    }
  }
}

WNDPROC CWnd::GetDefaultSuperProc() const { return ::DefWindowProcW; }

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    // A system colour is passed as a brush by adding 1, so that the colour with number 0 differs
    // from no brush.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       (HBRUSH)(COLOR_WINDOW + 1));
  }
  return TRUE;
}

void CWnd::PostNcDestroy() {}
void CWnd::PreSubclassWindow() {}
void CWnd::DoDataExchange(CDataExchange*) {}

// Grows the client rectangle in place to the size of the whole window, from the window's current
// styles and counting no menu bar. The window has to exist already.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, GetExStyle());
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  if (m_hWnd) return FALSE;
  AfxInitCommonControls();
  CREATESTRUCTW cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = (LONG)dwStyle;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // An override may change any field of cs or refuse the creation. PostNcDestroy is then called
  // because an object that deletes itself there would otherwise be left over; do not use the
  // object afterwards.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // Armed after PreCreateWindow, so that a window made by an override is not mistaken for this
  // one.
  HookWindowCreate(this);
  HWND h = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                             cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  UnhookWindowCreate();
  if (!h) {
    // A failed WM_CREATE destroys the window, which already detached us.
    if (m_hWnd) Detach();
    return FALSE;
  }
  // True only if the hook attached this object and it still holds the new window.
  return m_hWnd == h;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // The position becomes a size: left 10 and right 110 give a width of 100. For a child window the
  // menu argument carries the control ID.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND h = m_hWnd;
  // Asked before the call, because destroying an attached window can end in PostNcDestroy deleting
  // this object. For such an object no member is read afterwards.
  bool perm = FromHandlePermanent(h) == this;
  BOOL ok = ::DestroyWindow(h);
  if (!perm && m_hWnd == h) m_hWnd = nullptr;  // a temporary wrapper forgets the handle
  return ok;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  // Runs with m_hWnd set but before the procedure is replaced, so an override can use the window
  // while no message reaches the object yet.
  PreSubclassWindow();
  WNDPROC old = (WNDPROC)SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
  // Left null if AfxWndProc was already there, so that DefWindowProc does not call back into it.
  if (old != AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND h = pParent ? ::GetDlgItem(pParent->m_hWnd, (int)nID) : nullptr;
  if (!h) return FALSE;
  return SubclassWindow(h);
}

// Gives the window back its former procedure before the object leaves the map. The window lives on
// and its handle goes to the caller.
HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
  m_pfnSuper = nullptr;
  return Detach();
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // CallWindowProcW is needed in place of a direct call, because the stored value may be a system
  // handle for a procedure of the other character set and not an address.
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  WNDPROC def = GetDefaultSuperProc();
  return def == ::DefWindowProcW ? ::DefWindowProcW(m_hWnd, message, wParam, lParam)
                               : ::CallWindowProcW(def, m_hWnd, message, wParam, lParam);
}

// Passes on the message as it arrived, even if the handler changed its own arguments. It relies on
// lastSentMsg and therefore belongs inside a handler.
LRESULT CWnd::Default() {
  ThreadData* t = Thread();
  return DefWindowProc(t->lastSentMsg.message, t->lastSentMsg.wParam, t->lastSentMsg.lParam);
}

// Points at the thread's live record, which changes with each nested message. Copy it if it is
// needed after sending something.
const MSG* CWnd::GetCurrentMessage() { return &Thread()->lastSentMsg; }
const MSG* CWnd::GetCurrentMessageStatic() { return &Thread()->lastSentMsg; }

LRESULT CWnd::HandleInitDialog(WPARAM, LPARAM) { return Default(); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

// Finds the control a parent's message is about, or null when there is none. Menu items are
// excluded where the structure can describe them, since no child window stands behind them.
static HWND ChildOfReflectable(HWND hParent, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      return (dis && dis->CtlType != ODT_MENU) ? dis->hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // This message names the control by ID alone, so the window has to be looked up in the
      // parent.
      return (mis && mis->CtlType != ODT_MENU) ? ::GetDlgItem(hParent, (int)mis->CtlID) : nullptr;
    }
    case WM_COMPAREITEM: {
      auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      return cis ? cis->hwndItem : nullptr;
    }
    case WM_DELETEITEM: {
      auto* dis = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      return dis ? dis->hwndItem : nullptr;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // For the window's own scroll bars lParam is 0, so nothing is reflected.
      return (HWND)lParam;
    case WM_PARENTNOTIFY:
      // Other events in this message carry mouse coordinates in lParam and not a window handle.
      return (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY) ? (HWND)lParam : nullptr;
    default:
      return nullptr;
  }
}

// Takes the message from the thread's record, so it has to be called while the parent is still
// handling that message.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* child = FromHandlePermanent(hWndChild);
  if (!child) return FALSE;
  const MSG* m = GetCurrentMessageStatic();
  return child->OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

// Tries the special routes first, then the child's own object, then this object's message map.
// FALSE tells WindowProc to run the default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    if (!OnNotify(wParam, lParam, &lResult)) return FALSE;
    *pResult = lResult;
    return TRUE;
  }
  if (message == WM_INITDIALOG) {
    *pResult = HandleInitDialog(wParam, lParam);
    return TRUE;
  }
  // Without a WM_PAINT handler or a device context this returns FALSE, and the message goes on to
  // the map like any other.
  if (message == WM_PRINTCLIENT && PrintClientThroughPaint((HDC)wParam, lParam)) {
    *pResult = 0;
    return TRUE;
  }
  // The child's own object sees its drawing, measuring, colour and scroll messages first.
  if (HWND hChild = ChildOfReflectable(m_hWnd, message, wParam, lParam)) {
    if (hChild != m_hWnd) {
      if (CWnd* child = FromHandlePermanent(hChild)) {
        if (message != WM_PARENTNOTIFY && child->OnChildNotify(message, wParam, lParam, &lResult)) {
          *pResult = lResult;
          return TRUE;
        }
      }
    }
  }
  const AFX_MSGMAP* map = GetMessageMap();
  UINT lookup = message;
  UINT nCtlColor = 0;
  // The seven colour messages share one map entry, and the handler gets the kind as a number from
  // 0. WM_CTLCOLORSTATIC is 0x138 and WM_CTLCOLORMSGBOX 0x132, so a static control gives 6.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    lookup = WM_CTLCOLOR;
    nCtlColor = message - WM_CTLCOLORMSGBOX;
  }
  const AFX_MSGMAP_ENTRY* e = CCmdTarget::FindMessageEntry(map, lookup);
  if (!e) return FALSE;
  AFX_MSGCALL call{m_hWnd, message, wParam, lParam, 0, nCtlColor, nullptr, nullptr, TRUE};
  *pResult = e->pfn(this, call);
  return TRUE;
}

// Runs the ordinary WM_PAINT handler with its output sent to hdc: AfxBeginPaint returns this
// context while hPrintDC and hPrintWnd are set.
BOOL CWnd::PrintClientThroughPaint(HDC hdc, LPARAM flags) {
  const AFX_MSGMAP* map = GetMessageMap();
  const AFX_MSGMAP_ENTRY* e = CCmdTarget::FindMessageEntry(map, WM_PAINT);
  if (!e || !hdc) return FALSE;
  ThreadData* t = Thread();
  // The old pair is kept because a handler may print another window before it returns.
  HDC oldDC = t->hPrintDC;
  HWND oldWnd = t->hPrintWnd;
  t->hPrintDC = hdc;
  t->hPrintWnd = m_hWnd;
  int saved = ::SaveDC(hdc);
  if (flags & PRF_ERASEBKGND) {
    LRESULT r = 0;
    if (!OnWndMsg(WM_ERASEBKGND, (WPARAM)hdc, 0, &r)) DefWindowProc(WM_ERASEBKGND, (WPARAM)hdc, 0);
  }
  AFX_MSGCALL call{m_hWnd, WM_PAINT, 0, 0, 0, 0, nullptr, nullptr, TRUE};
  MSG savedMsg = t->lastSentMsg;
  // Makes Default() inside the handler pass on WM_PAINT and not the print message.
  t->lastSentMsg.message = WM_PAINT;
  t->lastSentMsg.wParam = 0;
  t->lastSentMsg.lParam = 0;
  try {
    e->pfn(this, call);
  } catch (...) {
    // The thread's record must be put back before the exception goes on to AfxCallWndProc;
    // otherwise the next real paint of this window would draw into a context that is no longer
    // valid.
    t->lastSentMsg = savedMsg;
    ::RestoreDC(hdc, saved);
    t->hPrintDC = oldDC;
    t->hPrintWnd = oldWnd;
    throw;
  }
  t->lastSentMsg = savedMsg;
  ::RestoreDC(hdc, saved);
  t->hPrintDC = oldDC;
  t->hPrintWnd = oldWnd;
  return TRUE;
}

// During printing nothing is validated: the whole client area counts as the paint area. fErase is
// FALSE because PrintClientThroughPaint has already erased if the flags asked for it.
HDC AfxBeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  ThreadData* t = Thread();
  if (t->hPrintDC && t->hPrintWnd == hWnd) {
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = t->hPrintDC;
    ::GetClientRect(hWnd, &lpPaint->rcPaint);
    lpPaint->fErase = FALSE;
    return t->hPrintDC;
  }
  return ::BeginPaint(hWnd, lpPaint);
}

void AfxEndPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  ThreadData* t = Thread();
  // The borrowed context belongs to whoever sent the print message, and no BeginPaint was called
  // that would need an end.
  if (t->hPrintDC && t->hPrintWnd == hWnd && lpPaint->hdc == t->hPrintDC) return;
  ::EndPaint(hWnd, lpPaint);
}

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(AfxBeginPaint(m_hWnd, lpPaint)); }
void CWnd::EndPaint(LPPAINTSTRUCT lpPaint) { AfxEndPaint(m_hWnd, lpPaint); }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = (HWND)lParam;
  int nCode = HIWORD(wParam);
  if (hWndCtrl) {
    // The control's own object first (ON_CONTROL_REFLECT).
    if (hWndCtrl != m_hWnd) {
      if (CWnd* child = FromHandlePermanent(hWndCtrl)) {
        LRESULT r = 0;
        if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
      }
    }
    // A control without an ID cannot be matched to a map entry, so its message goes to default
    // processing.
    if (nID == 0) return FALSE;
  } else {
    // The high word is 0 for a menu item and 1 for an accelerator. Both become CN_COMMAND, so one
    // handler serves both.
    nCode = CN_COMMAND;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* nmh = reinterpret_cast<NMHDR*>(lParam);
  if (!nmh) return FALSE;
  if (nmh->hwndFrom && nmh->hwndFrom != m_hWnd) {
    if (CWnd* child = FromHandlePermanent(nmh->hwndFrom)) {
      if (child->OnChildNotify(WM_NOTIFY, (WPARAM)nmh->idFrom, lParam, pResult)) return TRUE;
    }
  }
  AFX_NOTIFY notify{pResult, nmh};
  // Notification codes are negative: NM_CLICK, -2, keeps 0xFFFE in the low half. The added flag
  // marks the kind, and OnCmdMsg reads the full code back from the header.
  return OnCmdMsg((UINT)nmh->idFrom, (int)(CN_NOTIFY_BASE | (nmh->code & 0xFFFF)), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks the message up among this (child) object's reflection entries.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  UINT lookup = message;
  UINT code = 0;
  UINT nCtlColor = 0;
  void* extra = nullptr;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    lookup = WM_CTLCOLOR;
    nCtlColor = message - WM_CTLCOLORMSGBOX;
  } else if (message == WM_COMMAND) {
    code = HIWORD(wParam);
  } else if (message == WM_NOTIFY) {
    auto* nmh = reinterpret_cast<NMHDR*>(lParam);
    code = nmh->code;
    extra = nmh;
  }
  // Goes from the most derived class to its bases, so the first entry that matches is the most
  // derived one.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nSig != AfxSig_reflect || e->nMessage != lookup) continue;
      // The code distinguishes entries for commands and notifications alone; other messages match
      // by number.
      if ((message == WM_COMMAND || message == WM_NOTIFY) && e->nCode != code) continue;
      LRESULT tmp = 0;
      AFX_MSGCALL call{m_hWnd, message, wParam, lParam, 0, lookup == WM_CTLCOLOR ? nCtlColor : code, extra,
                       pResult ? pResult : &tmp, TRUE};
      LRESULT r = e->pfn(this, call);
      // The handler declined. The search ends without trying base classes, and the message goes on
      // to the parent.
      if (!call.bHandled) return FALSE;
      // A notification handler writes its result through call.pResult itself, so its return value
      // must not overwrite it.
      if (pResult && message != WM_NOTIFY) *pResult = r;
      return TRUE;
    }
    if (map->pfnGetBaseMap == nullptr) break;
    // A root map that names itself as its base would otherwise keep the loop going for ever.
    if (map == map->pfnGetBaseMap()) break;
  }
  return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!bOnlyPerm) {
      ::SendMessageW(h, message, wParam, lParam);
    } else if (CWnd* p = FromHandlePermanent(h)) {
      p->SendMessage(message, wParam, lParam);
    }
    if (bDeep && ::GetTopWindow(h)) {
      // Lends the handle to the recursive call without attaching it, and gives it up again before
      // it ends.
      CWnd tmp(h);
      tmp.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
      tmp.m_hWnd = nullptr;
    }
  }
}

// Collects the receivers under the lock and sends without it, since handlers may create or destroy
// windows and may run on other threads. The map has no order, so receivers are called in no
// particular one.
void CWnd::SendMessageToPermanentDescendants(UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<std::pair<HWND, CWnd*>> found;
  {
    Lock lock;
    for (const auto& kv : Module().permanent) {
      if (::IsChild(m_hWnd, kv.first)) found.push_back(kv);
    }
  }
  for (const auto& kv : found) {
    // An earlier receiver may have destroyed or replaced it.
    if (FromHandlePermanent(kv.first) == kv.second && ::IsChild(m_hWnd, kv.first)) {
      kv.second->SendMessage(message, wParam, lParam);
    }
  }
}

int CWnd::MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) {
  if (!lpszCaption) lpszCaption = AfxGetAppName();
  return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = (DWORD)::GetWindowLongPtrW(hWnd, GWL_STYLE);
  // Removal comes before addition, so a bit named in both ends up set: style 5 with remove 1 and
  // add 3 gives 4 | 3 = 7.
  DWORD newStyle = (style & ~dwRemove) | dwAdd;
  if (style == newStyle) return FALSE;
  ::SetWindowLongPtrW(hWnd, GWL_STYLE, (LONG_PTR)newStyle);
  // Windows caches some frame styles, so a caller that changes the border passes SWP_FRAMECHANGED
  // here. With 0 the window is not touched further.
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = (DWORD)::GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
  DWORD newStyle = (style & ~dwRemove) | dwAdd;
  if (style == newStyle) return FALSE;
  ::SetWindowLongPtrW(hWnd, GWL_EXSTYLE, (LONG_PTR)newStyle);
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

void CWnd::GetWindowText(CString& rString) const {
  int n = ::GetWindowTextLengthW(m_hWnd);
  // One more than the length, for the terminator: a text of 5 characters needs 6. The real length
  // can come out smaller than announced, so the buffer is cut to what was copied.
  std::wstring buf((size_t)n + 1, L'\0');
  int got = ::GetWindowTextW(m_hWnd, &buf[0], n + 1);
  buf.resize((size_t)(got > 0 ? got : 0));
  rString = buf.c_str();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  HWND h = ::GetDlgItem(m_hWnd, nID);
  if (!h) {
    rString.Empty();
    return 0;
  }
  CWnd tmp(h);
  tmp.GetWindowText(rString);
  tmp.m_hWnd = nullptr;
  return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)(pFont ? (HFONT)pFont->GetSafeHandle() : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
  HFONT h = (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0);
  return h ? CFont::FromHandle(h) : nullptr;
}

// Treats the rectangle as two points, left-top and right-bottom, which lie one after the other in
// a RECT.
void CWnd::ClientToScreen(LPRECT r) const {
  ::ClientToScreen(m_hWnd, (LPPOINT)r);
  ::ClientToScreen(m_hWnd, ((LPPOINT)r) + 1);
}

void CWnd::ScreenToClient(LPRECT r) const {
  ::ScreenToClient(m_hWnd, (LPPOINT)r);
  ::ScreenToClient(m_hWnd, ((LPPOINT)r) + 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  RECT rcDlg, rcArea, rcCenter;
  ::GetWindowRect(m_hWnd, &rcDlg);
  HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
  DWORD style = GetStyle();
  // Without a given window a child is centred on its parent and a top-level window on its owner.
  if (!hCenter) hCenter = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  // A child is placed in its parent's client coordinates, so the rectangles are converted to
  // those. A top-level window stays in screen coordinates, within the work area of its monitor.
  if (style & WS_CHILD) {
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &rcArea);
    if (hCenter) {
      ::GetClientRect(hCenter, &rcCenter);
      ::MapWindowPoints(hCenter, parent, (LPPOINT)&rcCenter, 2);
    } else {
      rcCenter = rcArea;
    }
    ::MapWindowPoints(nullptr, parent, (LPPOINT)&rcDlg, 2);
  } else {
    HMONITOR mon = MonitorFromWindow(hCenter ? hCenter : m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(mon, &mi);
    rcArea = mi.rcWork;
    // A hidden or minimised owner has no useful place on the screen, so the work area is used
    // instead.
    if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter))
      ::GetWindowRect(hCenter, &rcCenter);
    else
      rcCenter = rcArea;
  }
  int w = rcDlg.right - rcDlg.left, h = rcDlg.bottom - rcDlg.top;
  // With a centre window from 100 to 900 and a width of 300 this gives 500 - 150 = 350.
  int x = (rcCenter.left + rcCenter.right) / 2 - w / 2;
  int y = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
  // The right edge is corrected before the left, so a window that is too large keeps its left edge
  // in view: width 1000 in an area from 0 to 800 gives -200 and then 0. Top and bottom work the
  // same way.
  if (x + w > rcArea.right) x = rcArea.right - w;
  if (x < rcArea.left) x = rcArea.left;
  if (y + h > rcArea.bottom) y = rcArea.bottom - h;
  if (y < rcArea.top) y = rcArea.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) {
  ::InvalidateRgn(m_hWnd, pRgn ? (HRGN)pRgn->GetSafeHandle() : nullptr, bErase);
}

void CWnd::ValidateRgn(CRgn* pRgn) { ::ValidateRgn(m_hWnd, pRgn ? (HRGN)pRgn->GetSafeHandle() : nullptr); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? (HRGN)prgnUpdate->GetSafeHandle() : nullptr, flags);
}

CDC* CWnd::GetDC() {
  HDC h = ::GetDC(m_hWnd);
  return h ? CDC::FromHandle(h) : nullptr;
}

CDC* CWnd::GetWindowDC() {
  HDC h = ::GetWindowDC(m_hWnd);
  return h ? CDC::FromHandle(h) : nullptr;
}

int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->GetSafeHdc()) : 0; }

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
  // The system call returns the scroll position and not success, so its value is not passed on.
  return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  lpScrollInfo->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::GetScrollLimit(int nBar) {
  SCROLLINFO si{};
  if (!GetScrollInfo(nBar, &si, SIF_RANGE | SIF_PAGE)) return 0;
  // The last position that still shows a full page: a maximum of 99 and a page of 10 give 90. If
  // the page is larger than the range the minimum is returned.
  int limit = si.nMax - (si.nPage > 0 ? (int)si.nPage - 1 : 0);
  return limit < si.nMin ? si.nMin : limit;
}

// An owner set on the object comes first. Otherwise a child reports its parent and a top-level
// window its owner, possibly as a temporary wrapper.
CWnd* CWnd::GetOwner() const {
  if (m_hWndOwner) return FromHandle(m_hWndOwner);
  HWND h = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  return FromHandle(h);
}

// Stops at the first window that is not a child, the window itself included, and does not go on to
// that window's owner.
CWnd* CWnd::GetParentOwner() const {
  HWND h = m_hWnd;
  while (h && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return FromHandle(h);
}

// Unlike GetParentOwner this also follows owners: from a control in an owned dialog it reaches the
// window that owns the dialog.
CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  HWND next;
  while (h && (next = (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : ::GetWindow(h, GW_OWNER)))
    h = next;
  return FromHandle(h);
}

BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CDataExchange::Failure&) {
    return FALSE;
  }
  return TRUE;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---- device contexts ----------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { Attach(AfxBeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
  // The handle is taken out of the CDC first, because AfxEndPaint is what ends its use.
  Detach();
  AfxEndPaint(m_hWnd, &m_ps);
}

// A null window gives the context of the whole screen. The destructor returns the context to the
// same handle it was obtained for.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// ---- CCmdTarget and CCmdUI ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

static const AFX_MSGMAP_ENTRY g_cmdTargetEntries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};
// The root of the map chain: with no base getter, the searches end here.
static const AFX_MSGMAP g_cmdTargetMap = {nullptr, &g_cmdTargetEntries[0]};
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() { return &g_cmdTargetMap; }
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return &g_cmdTargetMap; }

// Searches the most derived map first, so a derived handler hides one of its base class for the
// same message.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT message) {
  for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nSig == AfxSig_msg && e->nMessage == message) return e;
      // The number of a registered message is known at run time alone, so the entry points to a
      // variable. While that is still 0 the entry matches nothing.
      if (e->nSig == AfxSig_regmsg && e->pnMessage && *e->pnMessage == message && message != 0) return e;
    }
  }
  return nullptr;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindCommandEntry(const AFX_MSGMAP* pMap, UINT nSig, UINT nCode, UINT nID) {
  for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
      // Both ends of the ID range count: an entry from 100 to 109 covers ten commands.
      if (e->nSig == nSig && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
    }
  }
  return nullptr;
}

// Turns the code into the kind of entry to look for, then searches from the derived class to its
// bases. With pHandlerInfo given it reports the first match and runs nothing.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT sig, code;
  if ((UINT)nCode == CN_UPDATE_COMMAND_UI) {
    sig = AfxSig_cmdui;
    code = CN_UPDATE_COMMAND_UI;
  } else if (nCode & CN_NOTIFY_BASE) {
    sig = AfxSig_notify;
    code = (UINT)nCode & 0xFFFF;
    // Notification codes are negative 32-bit values.
    auto* n = static_cast<AFX_NOTIFY*>(pExtra);
    // The code passed in kept 16 bits, while the map entries hold the full value, so it is read
    // again from the header.
    if (n && n->pNMHDR) code = n->pNMHDR->code;
  } else {
    sig = AfxSig_cmd;
    code = (UINT)nCode & 0xFFFF;
  }
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nSig != sig || e->nCode != code || nID < e->nID || nID > e->nLastID) continue;
      if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = e;
        return TRUE;
      }
      AFX_MSGCALL call{nullptr, WM_COMMAND, 0, 0, nID, code, nullptr, nullptr, TRUE};
      LRESULT dummy = 0;
      if (sig == AfxSig_cmdui) {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        call.pExtra = ui;
        // Cleared before the call; a handler that sets it has the command reported as not handled,
        // and this object's search ends all the same.
        ui->m_bContinueRouting = FALSE;
        e->pfn(this, call);
        return !ui->m_bContinueRouting;
      }
      if (sig == AfxSig_notify) {
        auto* n = static_cast<AFX_NOTIFY*>(pExtra);
        call.message = WM_NOTIFY;
        call.pExtra = n ? n->pNMHDR : nullptr;
        call.pResult = n && n->pResult ? n->pResult : &dummy;
      }
      e->pfn(this, call);
      if (!call.bHandled) continue;  // the _EX handler declined: keep looking
      return TRUE;
    }
  }
  return FALSE;
}

void CCmdUI::Enable(BOOL bOn) {
  // The values are stored whether or not there is a menu or control to change. m_bEnableChanged
  // tells DoUpdate that the handler has decided for itself.
  m_bEnabled = bOn;
  m_bEnableChanged = TRUE;
  if (m_pMenu) {
    ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    m_pOther->EnableWindow(bOn);
  }
}

void CCmdUI::SetCheck(int nCheck) {
  m_nCheck = nCheck;
  if (m_pMenu) {
    ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther) {
    m_pOther->SendMessage(BM_SETCHECK, (WPARAM)nCheck);
  }
}

void CCmdUI::SetRadio(BOOL bOn) {
  m_bRadio = bOn;
  SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCWSTR lpszText) {
  m_bTextSet = TRUE;
  m_strText = lpszText ? lpszText : L"";
  if (m_pMenu) {
    // ModifyMenuW replaces the item's state together with its text, so the current flags are read
    // and passed back to keep the check mark and greying. The type flags are removed because the
    // item becomes a plain string.
    UINT state = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION);
    state &= ~(UINT)(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
    ::ModifyMenuW(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, m_strText);
  } else if (m_pOther) {
    m_pOther->SetWindowText(m_strText);
  }
}

// Asks the target to update the item. If no update handler answers and automatic disabling is
// wanted, the item is greyed unless a command handler exists.
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  m_bEnableChanged = FALSE;
  BOOL handled = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
  if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    // Passing info makes this a mere question: the command handler is looked up but not run.
    if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info)) Enable(FALSE);
  }
  return handled;
}
