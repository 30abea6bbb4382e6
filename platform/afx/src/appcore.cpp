// CWinThread, CWinApp and the message pump.
#include "afxcore.h"

#include <process.h>

// Runs threads and the application object on top of Win32 threads and message queues.
// AfxBeginThread starts a CWinThread suspended, and ThreadEntry then either calls the supplied
// procedure or goes through InitInstance and Run. Run alternates idle passes with PumpMessage.
// They share m_msgCur: PumpMessage fills it, Run judges it with IsIdleMessage, and ExitInstance
// takes the exit code from it. CWinApp registers itself in the module state when constructed, and
// AfxWinMain drives its start-up, loop and exit.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
  if (m_hThread) ::CloseHandle(m_hThread);
}

namespace {
// A thread with a procedure skips InitInstance, Run and ExitInstance. The exit code is kept in a
// local because Delete may destroy t, so nothing may touch the object after that call.
unsigned __stdcall ThreadEntry(void* p) {
  auto* t = static_cast<CWinThread*>(p);
  UINT code;
  if (t->m_pfnThreadProc) {
    code = t->m_pfnThreadProc(t->m_pThreadParams);
  } else if (t->InitInstance()) {
    code = (UINT)t->Run();
  } else {
    code = (UINT)t->ExitInstance();
  }
  CWnd::DeleteTempMap();
  if (t->m_bAutoDelete) t->Delete();
  return code;
}
}  // namespace

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  unsigned id = 0;
  // Suspended until the object knows its handle (the thread may delete the object when done).
  HANDLE h = (HANDLE)_beginthreadex(lpSecurityAttrs, nStackSize, ThreadEntry, this, dwCreateFlags | CREATE_SUSPENDED, &id);
  if (!h) return FALSE;
  m_hThread = h;
  m_nThreadID = id;
  // Once resumed, the thread may finish and delete this object at any moment, so no member may be
  // used below this line.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(h);
  return TRUE;
}

void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  // Repeated mouse moves at the same place and the caret blink do not restart idle work.
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // The first WM_MOUSEMOVE at (10,10) counts, an identical second one does not; WM_NCMOUSEMOVE
    // at the same point counts again because the message differs.
    if (m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y && pMsg->message == m_nMsgLast)
      return FALSE;
    m_ptCursorLast = pMsg->pt;
    m_nMsgLast = pMsg->message;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;  // WM_SYSTIMER
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  CWnd* main = GetMainWnd();
  HWND hMain = main ? main->GetSafeHwnd() : nullptr;
  if (AfxWalkPreTranslateTree(hMain, pMsg)) return TRUE;
  // Messages for windows that are neither the main window nor its descendants are still offered to
  // it here.
  if (main && pMsg->hwnd != hMain && !::IsChild(hMain, pMsg->hwnd) && main->PreTranslateMessage(pMsg)) return TRUE;
  return FALSE;
}

BOOL CWinThread::PumpMessage() {
  if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) return FALSE;
  // A WM_NULL posted to the thread itself only wakes the loop: it is not dispatched, yet
  // IsIdleMessage accepts it, so Run starts idle work afresh.
  if (m_msgCur.message == WM_NULL && !m_msgCur.hwnd) return TRUE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

// Idle work takes two passes: count 0 updates the command UI and returns TRUE for another call,
// count 1 frees the temporary objects and returns FALSE so that Run stops asking.
BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    // Let windows refresh their command UI.
    CWnd* main = GetMainWnd();
    if (main && main->GetSafeHwnd() && ::IsWindowVisible(main->GetSafeHwnd())) {
      main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
      main->SendMessageToPermanentDescendants(WM_IDLEUPDATECMDUI, TRUE, 0);
    }
    return TRUE;
  }
  CWnd::DeleteTempMap();
  AfxDeleteTempGdiObjects();
  return FALSE;
}

int CWinThread::Run() {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    while (bIdle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      // Blocks when the queue is empty. On WM_QUIT the message is already in m_msgCur, so
      // ExitInstance returns the value given to PostQuitMessage.
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  auto* t = new CWinThread(pfnThreadProc, pParam);
  // Start suspended so the priority is set before the thread runs (and before it may delete itself).
  if (!t->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    t->m_bAutoDelete = FALSE;
    delete t;
    return nullptr;
  }
  t->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) t->ResumeThread();
  return t;
}

void AfxEndThread(UINT nExitCode, BOOL) {
  // _endthreadex does not return to ThreadEntry, so the temporary map has to be cleared here.
  CWnd::DeleteTempMap();
  _endthreadex(nExitCode);
}

// ---- CWinApp ----------------------------------------------------------------------------------

CWinApp::CWinApp(LPCWSTR lpszAppName) {
  AFX_MODULE_STATE* s = AfxGetStaticModuleState();
  s->m_pCurrentWinApp = this;
  m_hInstance = s->m_hCurrentInstanceHandle;
  if (lpszAppName) {
    m_strAppName = lpszAppName;
  } else {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(m_hInstance, path, MAX_PATH);
    path[n < MAX_PATH ? n : MAX_PATH - 1] = 0;
    const wchar_t* name = wcsrchr(path, L'\\');
    name = name ? name + 1 : path;
    m_strAppName = name;
    // "C:\Tools\Editor.exe" has become "Editor.exe" and is cut to "Editor"; a dot in first
    // position is kept, as cutting there would leave an empty name.
    int dot = m_strAppName.ReverseFind(L'.');
    if (dot > 0) m_strAppName = m_strAppName.Left(dot);
  }
  // These pointers borrow the buffer of m_strAppName, so the string must have its final value by
  // now.
  m_pszAppName = m_strAppName;
  m_pszExeName = m_strAppName;
  s->m_lpszCurrentAppName = m_pszAppName;
  m_bAutoDelete = FALSE;
  m_nThreadID = ::GetCurrentThreadId();
}

CWinApp::~CWinApp() {
  AFX_MODULE_STATE* s = AfxGetStaticModuleState();
  if (s->m_pCurrentWinApp == this) {
    s->m_pCurrentWinApp = nullptr;
    s->m_lpszCurrentAppName = nullptr;
  }
  m_hThread = nullptr;  // not ours to close
}

int CWinApp::ExitInstance() { return (int)m_msgCur.wParam; }

int CWinApp::Run() {
  if (!m_pMainWnd && !AfxGetStaticModuleState()->m_bDLL) {
    // Nothing to run a loop for.
  }
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEW(nIDResource)); }

HICON CWinApp::LoadIcon(LPCWSTR lpszResourceName) const {
  return ::LoadIconW(AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON), lpszResourceName);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
  LPCWSTR name = MAKEINTRESOURCEW(nIDResource);
  return ::LoadCursorW(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
}

int CWinApp::DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT) {
  CWnd* main = GetMainWnd();
  return AfxShowModuleMessageBox(main ? main->GetSafeHwnd() : nullptr, lpszPrompt, m_pszAppName, nType);
}

int AfxWinMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_lpCmdLine = lpCmdLine;
  app->m_nCmdShow = nCmdShow;
  app->m_nThreadID = ::GetCurrentThreadId();
  int code;
  if (!app->InitApplication() || !app->InitInstance()) {
    // A failed start may already have created the main window; Run is skipped, so it is destroyed
    // here before ExitInstance supplies the code.
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    code = app->Run();
  }
  CWnd::DeleteTempMap();
  return code;
}
