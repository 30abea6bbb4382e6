// Frame windows: CFrameWnd, the MDI frame (CMDIFrameWnd, CMDIFrameWndEx) and MDI child frames
// (CMDIChildWnd, CMDIChildWndEx).
//
// What they do:
// - LoadFrame(id, style) creates the window with the title from string resource `id` (text before
//   the first '\n'), its icon, menu and accelerators when such resources exist. PreCreateWindow
//   fills in a registered frame class ("AfxFrameOrView" / "AfxMDIFrame") that derived frames may
//   copy under a name of their own.
// - Layout: the ribbon bar sits on top, the status bar at the bottom, docked panes along their
//   edge (see afxdock.h), the MDI client (with a tab strip when tabbed groups are on) or the view
//   in what is left. RecalcLayout runs on every WM_SIZE and whenever a bar or pane changes.
// - Command routing (OnCmdMsg), in this order: MDI frame -> active child frame -> its active view
//   -> the view's document -> the child frame -> the MDI frame -> the application. The same walk
//   answers ON_UPDATE_COMMAND_UI: popup menus (WM_INITMENUPOPUP, the ribbon's drop-downs and the
//   context-menu manager) grey items that nobody handles and let update handlers enable, check
//   and radio-mark them. Ribbon and status-bar elements are refreshed the same way when they paint
//   and when the application is idle.
// - Closing the main frame closes every document; destroying it posts WM_QUIT when it is the
//   application's main window. Frames delete themselves after WM_NCDESTROY.
// - Tabbed MDI (EnableMDITabbedGroups): child frames are kept maximized and a strip of tabs above
//   the MDI client shows one tab per child; clicking a tab activates it.
// What they do not do:
// - No saved window placement or workspace state (CWinAppEx::CleanState removes old keys only).
// - No toolbars, menu bar customisation, split MDI tab groups, tab dragging or tab icons;
//   CMDITabInfo's style, icon, close-button and colour options are stored and otherwise ignored.
// - No auto-hide: EnableAutoHidePanes only records the allowed sides.
// - No OLE in-place frames, no print preview.
#pragma once

#include <vector>
#include "afxwnd.h"
#include "afxdoc.h"

class CBasePane;
class CDockablePane;
class CDockingManager;
class CMDIChildWnd;
class CMenu;

#ifndef FWS_ADDTOTITLE
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L
#endif
#ifndef AFX_IDW_PANE_FIRST
#define AFX_IDW_PANE_FIRST 0xE900
#endif
#ifndef ID_APP_EXIT
#define ID_APP_EXIT 0xE141
#endif
#ifndef ID_FILE_NEW
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#endif
#ifndef AFX_IDW_DOCKBAR_TOP
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#endif

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  static const RECT rectDefault;

  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);

  // Views and documents.
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void ActivateFrame(int nCmdShow = -1);

  // Title.
  CString GetTitle() const { return m_strTitle; }
  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : L""; }
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);

  // Layout of bars, docked panes and the client area.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  // Where the view / MDI client went at the last layout (frame client coordinates).
  CRect GetClientAreaRect() const { return m_rectClientArea; }
  void AddPane(CBasePane* pPane);
  void RemovePane(CBasePane* pPane);
  const std::vector<CBasePane*>& GetPanes() const { return m_panes; }

  // Docking (frames that host dockable panes).
  BOOL EnableDocking(DWORD dwDockStyle);
  BOOL EnableAutoHidePanes(DWORD dwDockStyle);
  void DockPane(CBasePane* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void ShowPane(CBasePane* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate);
  CDockingManager* GetDockingManager() { return m_pDockManager; }
  DWORD GetEnabledDockAlignment() const { return m_dwDockStyle; }
  DWORD GetAutoHideAlignment() const { return m_dwAutoHideStyle; }

  // Command UI: updates every item of a popup menu through the command routing.
  void UpdateMenuCmdUI(HMENU hMenu, BOOL bRecursive = TRUE);
  // Enabled/checked state of one command as the routing answers it (checked: 0, 1 or 2).
  BOOL QueryCommandState(UINT nID, BOOL* pbEnabled, int* pnCheck, BOOL* pbRadio = nullptr,
                         CString* pText = nullptr);
  virtual void OnIdleUpdateCmdUI();
  BOOL m_bAutoMenuEnable = TRUE;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PostNcDestroy() override;

  UINT m_nIDHelp = 0;
  HMENU m_hMenuDefault = nullptr;
  HACCEL m_hAccelTable = nullptr;

 protected:
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  // Places the view (or MDI client) in what the bars and panes left over.
  virtual void PlaceClientArea(const CRect& rect);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  BOOL LoadFrameResources(UINT nIDResource);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  CString m_strTitle;
  CView* m_pViewActive = nullptr;
  CCreateContext* m_pCreateContext = nullptr;  // the context of the creation under way
  std::vector<CBasePane*> m_panes;
  CDockingManager* m_pDockManager = nullptr;
  DWORD m_dwDockStyle = 0;
  DWORD m_dwAutoHideStyle = 0;
  BOOL m_bInRecalcLayout = FALSE;
  // Set while the window is being created: a frame whose creation fails is not deleted by
  // PostNcDestroy, so the caller that made it deletes it (once).
  BOOL m_bInCreate = FALSE;
  CRect m_rectClientArea{0, 0, 0, 0};
  friend class CDockablePane;
  friend class CBasePane;
  HICON m_hIconLoaded[2] = {nullptr, nullptr};
};

struct CMDITabInfo {
  enum Style { STYLE_3D = 0, STYLE_3D_ONENOTE = 1, STYLE_3D_VS2005 = 2, STYLE_3D_SCROLLED = 3,
               STYLE_FLAT = 4, STYLE_3D_ROUNDED = 5 };
  CMDITabInfo() = default;
  int m_style = STYLE_3D_SCROLLED;
  int m_tabLocation = 0;  // 0: tabs on top
  BOOL m_bTabIcons = FALSE;
  BOOL m_bTabCloseButton = TRUE;
  BOOL m_bActiveTabCloseButton = FALSE;
  BOOL m_bTabCustomTooltips = FALSE;
  BOOL m_bAutoColor = FALSE;
  BOOL m_bDocumentMenu = FALSE;
  BOOL m_bEnableTabSwap = TRUE;
  BOOL m_bFlatFrame = TRUE;
  int m_nTabBorderSize = 1;
  BOOL m_bReuseRemovedTabGroups = FALSE;
};

class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)
 public:
  CMDIFrameWnd();

  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  virtual BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu);
  CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
  void MDIActivate(CWnd* pWndActivate);
  void MDINext();
  void MDICascade();
  void MDITile(int nType = MDITILE_HORIZONTAL);
  HWND m_hWndMDIClient = nullptr;

  CFrameWnd* GetActiveFrame() override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Tabbed MDI.
  void EnableMDITabbedGroups(BOOL bEnable, const CMDITabInfo& params);
  BOOL AreMDITabs() const { return m_bTabbed; }
  const CMDITabInfo& GetMDITabInfo() const { return m_tabInfo; }
  void UpdateMDITabbedBarsIcons() { RedrawMDITabs(); }
  void RedrawMDITabs();
  // Tabbed children fill the MDI client without being MDI-maximized (which would add the
  // child's title to the frame caption) and without a caption of their own.
  void LayoutTabbedChildren();
  int GetMDITabHeight() const { return m_bTabbed ? 24 : 0; }
  // The MDI children in tab order (creation order).
  std::vector<CMDIChildWnd*> GetMDIChildren() const;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void PlaceClientArea(const CRect& rect) override;
  friend class CMDIChildWnd;
  friend class CMDITabStrip;
  BOOL m_bTabbed = FALSE;
  CMDITabInfo m_tabInfo;
  CWnd* m_pTabStrip = nullptr;
  DECLARE_MESSAGE_MAP()
};

class CMDIFrameWndEx : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWndEx)
 public:
  CMDIFrameWndEx();
  // Kept for code written against the extended frame; painting of glass captions is left to
  // the system.
  void EnableFullScreenMode(UINT) {}
  void EnableWindowsDialog(UINT, LPCTSTR, BOOL = FALSE, BOOL = FALSE) {}
  BOOL IsFullScreen() const { return FALSE; }
  void SetupToolbarMenu(CMenu&, UINT, UINT) {}
  DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)
 public:
  CMDIChildWnd();

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
              CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  CMDIFrameWnd* GetMDIFrame() const;
  void MDIActivate();
  void MDIDestroy();
  void MDIMaximize();
  void MDIRestore();

  void ActivateFrame(int nCmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL DestroyWindow() override;
  // Active view, its document, this frame; the MDI frame and the application come after.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()
};

class CMDIChildWndEx : public CMDIChildWnd {
  DECLARE_DYNCREATE(CMDIChildWndEx)
 public:
  CMDIChildWndEx();
  DECLARE_MESSAGE_MAP()
};
