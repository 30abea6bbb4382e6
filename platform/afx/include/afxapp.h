// Application object, threads, module state and the module's message pump.
#pragma once
#include "afxwnd.h"

class CWinApp;

// One per module (the executable and each DLL built with this framework): the module's
// instance, where its resources are looked up, and its application object. The permanent
// window-handle map is the module's too (see afx.h).
struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle;
  HINSTANCE m_hCurrentResourceHandle;
  CWinApp* m_pCurrentWinApp;
  LPCWSTR m_lpszCurrentAppName;
  BOOL m_bDLL;
  BOOL m_bInitDone;  // the DLL's InitInstance has run
};

// The module's own state (the object every export hands to AFX_MANAGE_STATE).
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The state the calling thread currently works with in this module.
AFX_MODULE_STATE* AfxGetModuleState();
inline AFX_MODULE_STATE* AfxGetAppModuleState() { return AfxGetStaticModuleState(); }
// Makes pNew the thread's current state; returns the previous one.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pNew);

// Scope guard: the current state is pNew until the end of the scope.
class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNew);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;
 private:
  AFX_MODULE_STATE* m_pPrev;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _afxManageState_(p);

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// The module that holds the resource: the current resource handle when it has it, else the
// current instance; the current resource handle when neither has it.
HINSTANCE AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType);
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCWSTR AfxGetAppName();

// Window classes. The names returned stay valid while the module is loaded.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
// Registers the class in this module (already registered counts as success).
BOOL AfxRegisterClass(WNDCLASSW* lpWndClass);
// Common controls are initialised once per module on first use of a control class.
void AfxInitCommonControls();

// Message boxes. Every AfxMessageBox and CWnd::MessageBox goes through one hook when set; the
// hook is process-wide (set in any module built with this framework, seen by all of them, found
// through a message-only window of the process, never through the environment) so tests can
// record texts and answer boxes raised inside plug-ins. Returns the box's answer.
typedef int (*AFX_MESSAGEBOX_HOOK)(HWND hOwner, LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType,
                                   void* pContext);
void AfxSetMessageBoxHook(AFX_MESSAGEBOX_HOOK pfn, void* pContext = nullptr);
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// The box (or the hook's answer). A box closed by a click of the left button takes the rest of
// that click: for the double-click time after it closes, left-button messages of the thread near
// where the button went up are dropped (a thread mouse hook), so that a double click on OK or a
// bouncing button never reaches the control that lay under the box.
int AfxShowMessageBox(HWND hOwner, LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType);
// A module whose windows live inside another program's window (a plug-in's panel) names that
// window: this module's AfxMessageBox boxes are then owned by its top-level window and appear
// centred over it, where the user is working. Asked at every box; null, a hidden or a dead
// window leaves the ordinary owner and place. Per module.
typedef HWND (*AFX_MESSAGEBOX_ANCHOR)();
void AfxSetMessageBoxAnchor(AFX_MESSAGEBOX_ANCHOR pfn);
// The box of AfxMessageBox for a module whose main window is hMain (null: none), with the
// module's anchor applied.
int AfxShowModuleMessageBox(HWND hMain, LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType);

typedef UINT(__cdecl* AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};

  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
  BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
  int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
  }
  operator HANDLE() const { return m_hThread; }
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance();
  // The message loop: idle processing while the queue is empty, then PumpMessage.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual void Delete();

  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;
 protected:
  POINT m_ptCursorLast{-1, -1};
  UINT m_nMsgLast = 0;
};

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

// The application object: one per module, constructed as a global. In the executable
// AfxWinMain runs InitInstance/Run/ExitInstance; in a DLL InitInstance runs the first time an
// export opens AFX_MANAGE_STATE(AfxGetStaticModuleState()) (never inside DllMain) and
// ExitInstance when the DLL is unloaded.
class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCWSTR lpszAppName = nullptr);
  ~CWinApp() override;

  HINSTANCE m_hInstance = nullptr;
  LPWSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCWSTR m_pszAppName = nullptr;
  LPCWSTR m_pszExeName = nullptr;
  LPCWSTR m_pszRegistryKey = nullptr;
  LPCWSTR m_pszProfileName = nullptr;

  virtual BOOL InitApplication() { return TRUE; }
  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;

  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadIcon(LPCWSTR lpszResourceName) const;
  HICON LoadStandardIcon(LPCWSTR lpszIconName) const { return ::LoadIconW(nullptr, lpszIconName); }
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCWSTR lpszCursorName) const { return ::LoadCursorW(nullptr, lpszCursorName); }
  virtual int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt);

  DECLARE_MESSAGE_MAP()
 private:
  CString m_strAppName;
};

// The executable's entry (WinMain/wWinMain of this library call it).
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
