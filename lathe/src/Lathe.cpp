#include "Lathe.h"

#include <commctrl.h>
#include <controllor.h>

#include "DerivedMachineModel.h"
#include "FenmoraView.h"
#include "MainFrm.h"
#include "TestSwitches.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CFenmoraDoc, CDocument)
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWndEx)

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CMDIChildWndEx::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

BEGIN_MESSAGE_MAP(CMachiningApp, CWinAppEx)
  ON_COMMAND(ID_APP_HELP_BUTTON, OnAppHelp)
END_MESSAGE_MAP()

CMachiningApp theApp;

CMachiningApp::CMachiningApp() : CWinAppEx(TRUE) {}

BOOL CMachiningApp::InitInstance() {
  InstallTestSwitches();
  NoteStartupTime("instance");
  conSysInitializeSysController();

  m_hSingleInstance = ::CreateMutexW(nullptr, TRUE, L"Quorvex_Turning");
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    // The running program comes forward (its 3-D view then leaves room for windows above it) and
    // the box stays over it: under a window manager an ordinary box opened behind that view.
    if (HWND running = ::FindWindowW(kMainFrameClass, nullptr)) {
      // Restored as the window manager restores it (its 3-D view comes back with it), and done
      // before the box opens, which then keeps the activation.
      if (::IsIconic(running))
        ::SendMessageTimeoutW(running, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
      ::SetForegroundWindow(::GetLastActivePopup(running));
    }
    AfxMessageBox(conSysLoadLanString(L"APP_STARTEDUP"), MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
    conSysUninitializeSysController();
    return FALSE;
  }

  // The renderer is probed while the frame and the panel are built.
  CSceneManager::PrepareDirect3D();

  const uint32_t initWord = kControllerInitWord;
  conInitializeController(&initWord);

  // The splash dialog's template names a copy of the standard dialog class.
  WNDCLASSW wc{};
  if (::GetClassInfoW(AfxGetInstanceHandle(), L"#32770", &wc) || ::GetClassInfoW(nullptr, L"#32770", &wc)) {
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = L"ProgressBarDlg_Quorvex";
    ::RegisterClassW(&wc);
  }

  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);

  CWinAppEx::InitInstance();
  AfxInitRichEdit();
  if (!AfxOleInit()) {
    AfxMessageBox(IDS_OLE_INIT_FAILED);
    return FALSE;
  }
  AfxEnableControlContainer();

  SetRegistryKey(L"Orvanto_Lathe");
  m_bFirstRun = (int)GetProfileInt(L"Settings", L"First", -1) == -1;
  if (m_bFirstRun) {
    CleanState(L"WindowPlacement");
    CleanState(L"Workspace");
    WriteProfileInt(L"Settings", L"First", 1);
  }

  LoadStdProfileSettings(0);
  InitContextMenuManager();
  InitShellManager();
  InitKeyboardManager();
  InitTooltipManager();
  CMFCToolTipInfo ttParams;
  ttParams.m_bVislManagerTheme = TRUE;
  GetTooltipManager()->SetTooltipParams(AFX_TOOLTIP_TYPE_ALL, RUNTIME_CLASS(CMFCToolTipCtrl), &ttParams);

  AddDocTemplate(new CMultiDocTemplate(IDR_FENMORATYPE, RUNTIME_CLASS(CFenmoraDoc), RUNTIME_CLASS(CChildFrame),
                                       RUNTIME_CLASS(CFenmoraView)));

  // The pane's constructor reads the model, so it exists before the frame.
  g_pMachineModel = new CDerivedMachineModel;

  CMainFrame* pMainFrame = new CMainFrame;
  if (!pMainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    delete pMainFrame;
    return FALSE;
  }
  m_pMainWnd = pMainFrame;

  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  if (!ProcessShellCommand(cmdInfo)) return FALSE;

  // The frame starts maximized (its restored size is smaller) unless started minimized.
  const bool minimized = m_nCmdShow == SW_SHOWMINIMIZED || m_nCmdShow == SW_MINIMIZE ||
                         m_nCmdShow == SW_SHOWMINNOACTIVE || m_nCmdShow == SW_HIDE;
  pMainFrame->ShowWindow(minimized ? m_nCmdShow : SW_SHOWMAXIMIZED);
  PrepareSceneDevice();
  pMainFrame->UpdateWindow();
  return TRUE;
}

int CMachiningApp::ExitInstance() {
  CSceneManager::EndPrepareDirect3D();
  CMFCVisualManager::DestroyInstance();
  conUninitializeController();
  delete g_pMachineModel;
  g_pMachineModel = nullptr;
  conSysUninitializeSysController();
  if (m_hSingleInstance != nullptr) {
    ::ReleaseMutex(m_hSingleInstance);
    ::CloseHandle(m_hSingleInstance);
    m_hSingleInstance = nullptr;
  }
  WriteCoreLogIfAsked();
  return CWinAppEx::ExitInstance();
}

// The 3-D view's timers tick every frame and change no command's state; taken as activity they
// would run the command UI update of the frame and its windows after each frame.
BOOL CMachiningApp::IsIdleMessage(MSG* pMsg) {
  if (pMsg->message == WM_TIMER && pMsg->hwnd != nullptr && pMsg->hwnd == g_wndRender.GetSafeHwnd()) return FALSE;
  return CWinAppEx::IsIdleMessage(pMsg);
}

BOOL CMachiningApp::OnIdle(LONG lCount) {
  if (lCount == 0) NoteIdleCommandUpdate();  // the first idle pass updates the command UI
  return CWinAppEx::OnIdle(lCount);
}

// Wine's X driver raises a frame's X window over every other whenever the keyboard focus moves
// inside it (unmanaged windows): a click on a panel key, which takes the focus, put the frame over
// the 3-D view's popup, and the view showed the frame's grey until its next frame. The popup goes
// back on top before the loop reads the X events that would paint the frame there.
BOOL CMachiningApp::PumpMessage() {
  const HWND focus = ::GetFocus();
  const BOOL result = CWinAppEx::PumpMessage();
  const HWND now = ::GetFocus();
  const HWND frame = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
  if (now != focus && now != nullptr && frame != nullptr && ::GetAncestor(now, GA_ROOT) == frame)
    KeepRenderAboveFrame(frame, true);
  return result;
}

void CMachiningApp::OnAppHelp() { conSysOpenHelp(); }

CFenmoraView* FindMainView() {
  POSITION posTemplate = theApp.GetFirstDocTemplatePosition();
  while (posTemplate != nullptr) {
    CDocTemplate* pTemplate = theApp.GetNextDocTemplate(posTemplate);
    POSITION posDoc = pTemplate->GetFirstDocPosition();
    while (posDoc != nullptr) {
      CDocument* pDoc = pTemplate->GetNextDoc(posDoc);
      POSITION posView = pDoc->GetFirstViewPosition();
      while (posView != nullptr) {
        CView* pView = pDoc->GetNextView(posView);
        if (pView != nullptr && pView->IsKindOf(RUNTIME_CLASS(CFenmoraView))) return static_cast<CFenmoraView*>(pView);
      }
    }
  }
  return nullptr;
}

// The framework's entry, named here so the linker takes it from this program.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow) {
  return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
