// A plug-in-like module for the window-layer tests. Every export opens the module guard, as
// the panel plug-ins' exports do.
#include "afx.h"
#include "../wnd_test_res.h"

#define TESTDLL_API extern "C" __declspec(dllexport)

namespace {

int g_nInitInstance = 0;
bool g_bInitInDllMain = false;

class CTestDllApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    ++g_nInitInstance;
    return CWinApp::InitInstance();
  }
};
CTestDllApp theApp;

// A widget that counts the input offered to its PreTranslateMessage and swallows right clicks.
class CCountingEdit : public CEdit {
 public:
  int m_nPreLButton = 0;
  int m_nWndLButton = 0;
  int m_nWndRButton = 0;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_LBUTTONDOWN) ++m_nPreLButton;
    if (pMsg->message == WM_RBUTTONDOWN) return TRUE;
    return CEdit::PreTranslateMessage(pMsg);
  }
 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt) {
    ++m_nWndLButton;
    CEdit::OnLButtonDown(nFlags, pt);
  }
  afx_msg void OnRButtonDown(UINT, CPoint) { ++m_nWndRButton; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingEdit, CEdit)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

class CDllPanel : public CDialog {
 public:
  CDllPanel() : CDialog(IDD_COLLIDE) {}
  CCountingEdit m_edit;
  int m_nPre = 0;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_LBUTTONDOWN) ++m_nPre;
    return CDialog::PreTranslateMessage(pMsg);
  }
 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PAGE_EDIT, m_edit);
  }
};

CDllPanel* g_pPanel = nullptr;

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH && g_nInitInstance != 0) g_bInitInDllMain = true;
  return TRUE;
}

TESTDLL_API int TestDll_InitCount() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return g_bInitInDllMain ? -1 : g_nInitInstance;
}

// Creates the DLL's dialog IDD_COLLIDE as a child of parent; returns its window.
TESTDLL_API HWND TestDll_CreatePanel(HWND parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  delete g_pPanel;
  g_pPanel = new CDllPanel;
  CWnd host;
  host.m_hWnd = parent;  // a foreign window: wrapped, not attached
  BOOL ok = g_pPanel->Create(IDD_COLLIDE, &host);
  host.m_hWnd = nullptr;
  if (!ok) return nullptr;
  g_pPanel->ShowWindow(SW_SHOW);
  return g_pPanel->m_hWnd;
}

TESTDLL_API void TestDll_DestroyPanel() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (g_pPanel) g_pPanel->DestroyWindow();
  delete g_pPanel;
  g_pPanel = nullptr;
}

// Counts: [0] panel PreTranslateMessage(WM_LBUTTONDOWN), [1] edit PreTranslateMessage(WM_LBUTTONDOWN),
// [2] edit WM_LBUTTONDOWN handler, [3] edit WM_RBUTTONDOWN handler.
TESTDLL_API void TestDll_Counts(int* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  out[0] = g_pPanel ? g_pPanel->m_nPre : -1;
  out[1] = g_pPanel ? g_pPanel->m_edit.m_nPreLButton : -1;
  out[2] = g_pPanel ? g_pPanel->m_edit.m_nWndLButton : -1;
  out[3] = g_pPanel ? g_pPanel->m_edit.m_nWndRButton : -1;
}

// The panel's PreTranslateMessage, as a plug-in's exported message hook offers it.
TESTDLL_API BOOL TestDll_PreTranslate(MSG* pMsg) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return g_pPanel ? g_pPanel->PreTranslateMessage(pMsg) : FALSE;
}

TESTDLL_API int TestDll_MessageBox(LPCWSTR text) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxMessageBox(text, MB_YESNO);
}

// Whether this module sees hWnd as one of its own windows.
TESTDLL_API BOOL TestDll_IsPermanent(HWND hWnd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CWnd::FromHandlePermanent(hWnd) != nullptr;
}

TESTDLL_API HINSTANCE TestDll_ResourceHandle() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetResourceHandle();
}
