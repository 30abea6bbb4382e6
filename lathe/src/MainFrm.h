// The main window: MDI frame with the ribbon, the status bar and the panel pane.
#pragma once
#include <afx.h>

#include <vector>

#include "CNCPanel.h"

class CMFCRibbonBarEx : public CMFCRibbonBar {};

// Draws the ribbon caption over the glass frame always in black.
class CMFCVisualManagerOffice2007OwnerDraw : public CMFCVisualManagerOffice2007 {
  DECLARE_DYNCREATE(CMFCVisualManagerOffice2007OwnerDraw)
 public:
  BOOL DrawTextOnGlass(CDC* pDC, CString strText, CRect rect, DWORD dwFlags, int nGlowSize = 0,
                       COLORREF clrText = (COLORREF)-1) override;
};

// One step of the splash dialog's loading, run as a thread.
struct LoadStep {
  HANDLE hThread = nullptr;
  AFX_THREADPROC pfnThread = nullptr;
  CWnd* pDialog = nullptr;
  DWORD dwThreadId = 0;
};
// The main frame's window class: another start of the program finds the running one by it.
constexpr wchar_t kMainFrameClass[] = L"QzCutvora_ClassName";

UINT __cdecl AnalysisStepThread(LPVOID pParam);
UINT __cdecl SceneLoadStepThread(LPVOID pParam);
UINT __cdecl ProgressStepThread(LPVOID pParam);

class CMainFrame : public CMDIFrameWndEx {
  DECLARE_DYNAMIC(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The host's coolant switch, called by the controller core and by the panel plug-ins. A member
  // because the plug-in contract's type of the same name is in scope here.
  static void CoolantCallBack(int on);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;

  CCNCPanel& GetPanelPane() { return m_wndPanel; }
  CMFCRibbonBarEx& GetRibbonBar() { return m_wndRibbonBar; }
  const std::vector<LoadStep*>& GetLoadSteps() const { return m_loadSteps; }
  HMENU GetPanelMenu() const { return m_hPanelMenu; }
  // After a machine switch to a machine of another kind: the panel menu and the panel follow.
  void FollowMachineKind();

  HMENU m_hPanelMenu = nullptr;
  CMFCRibbonButton* m_pPanelButton = nullptr;  // the ribbon's panel tab, owned by the ribbon
  CMenu m_menuMeasure, m_menuFile, m_menuView, m_menuWorkpiece, m_menuOptions, m_menuUpdate;
  std::vector<LoadStep*> m_loadSteps;
  CCNCPanel m_wndPanel;
  int m_nCheckedMeasureID = -1;
  CRect m_rcMonitor;    // the second monitor (narrowed to the panel when the pane floats there)
  CRect m_rcSavedPane;  // the pane's client rectangle before it floated
  CMFCRibbonBarEx m_wndRibbonBar;
  CMFCRibbonApplicationButton m_MainButton;
  CMFCToolBarImages m_PanelImages;
  CMFCRibbonStatusBar m_wndStatusBar;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void BuildRibbon();
  CString m_strStoredTitle;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnMove(int x, int y);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnStatusWebsite();
  afx_msg void OnStatusVideo();
  afx_msg void OnExportCnc();
  afx_msg void OnImportCnc();
  afx_msg void OnViewPanel();
  afx_msg void OnOptions();
  afx_msg void OnViewDualMonitor();
  afx_msg void OnCheckForUpdate();
  afx_msg void OnNoAction();
  afx_msg void OnSaveWorkpiece();
  afx_msg void OnReadWorkpiece();
  afx_msg void OnReadTool();
  afx_msg void OnSaveTool();
  afx_msg void OnPanelCommand(UINT nID);
  afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
  afx_msg void OnUpdateViewPanel(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOptions(CCmdUI* pCmdUI);
  afx_msg void OnUpdateViewDualMonitor(CCmdUI* pCmdUI);
  afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
  void PlacePanelAtStart();
  void FloatPanelOnSecondMonitor();
  void DockPanelBack();
  afx_msg void OnUpdatePanelCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
