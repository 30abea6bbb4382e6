// The host program's application object and the process-wide objects its parts share.
#pragma once
#include <afx.h>
#include <cstdint>

class CDerivedMachineModel;
class CFenmoraView;

// The value handed to conInitializeController at start-up and again by the scene load.
constexpr uint32_t kControllerInitWord = 0x4C415448u;

// The scene model (null before InitInstance creates it and after ExitInstance deletes it) and
// the model mutex its constructor copied.
extern CDerivedMachineModel* g_pMachineModel;
extern HANDLE g_hModelMutex;
// The main view's window, set by its OnInitialUpdate.
extern HWND g_hMainViewWnd;

// Program folder + relPath (relPath starts with '\').
CString ProgPath(LPCWSTR relPath = L"");
// The controller core's kind of the current machine: 1 a milling machine, 0 a lathe.
int MachineKind();

class CMachiningApp : public CWinAppEx {
 public:
  CMachiningApp();
  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL IsIdleMessage(MSG* pMsg) override;
  BOOL OnIdle(LONG lCount) override;
  BOOL PumpMessage() override;

  HANDLE m_hSingleInstance = nullptr;
  // True when this start found "Settings"/"First" absent.
  BOOL m_bFirstRun = FALSE;

 protected:
  afx_msg void OnAppHelp();
  DECLARE_MESSAGE_MAP()
};

extern CMachiningApp theApp;

// The first view of class CFenmoraView over every template and document, or null.
CFenmoraView* FindMainView();

class CFenmoraDoc : public CDocument {
  DECLARE_DYNCREATE(CFenmoraDoc)
 public:
  CFenmoraDoc() = default;
};

class CChildFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CChildFrame)
 public:
  CChildFrame() = default;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};
