// A small MDI application on the framework's application, frame, document/view, docking,
// ribbon and status-bar classes, driven with real window messages: start-up, command routing
// from ribbon drop-downs, command UI, docking and floating of the pane, the registry profile,
// the shell command, the message loop and failed start-up, and a screenshot of the frame.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "afx.h"
#include "afxappex.h"
#include "afxcdlg.h"
#include "afxdoc.h"
#include "afxdock.h"
#include "afxframe.h"
#include "afxribbon.h"
#include "app_test_res.h"
#include "testsupport.h"

using testsupport::PumpFor;
using testsupport::PumpMessages;

namespace {

// Command ids of the test application (chosen like the host's).
enum : UINT {
  ID_T_MEASURE_TOP = 50101,
  ID_T_MEASURE_FRONT = 50104,
  ID_T_RUN = 49899,
  // The "greyed" in the test depends on this id appearing in a menu while having no ON_COMMAND
  // entry in the view, document, frame or application map. Adding a handler for it at any level
  // would enable the item and change what UpdateHandlersGreyAndCheckDropDownItems and the
  // QueryCommandState check expect.
  ID_T_EXPORT_REPORT = 49900,  // no handler anywhere: greyed by the framework
  ID_T_QUIT_MEASURE = 49901,
  ID_T_FILE_EXPORT = 161,
  ID_T_FILE_IMPORT = 164,
  ID_T_HELP = 163,
  ID_T_LOCKED = 170,
  // The two panel ids must stay adjacent and in this order: the frame covers them with one
  // ON_COMMAND_RANGE and one ON_UPDATE_COMMAND_UI_RANGE, so an id placed between them would be
  // taken by the same handlers.
  ID_T_PANEL_A = 40000,
  ID_T_PANEL_B = 40001,
  ID_T_LINK = 153,
  ID_T_VIDEO = 154,
  ID_T_READY = 155,
  // The next five ids differ in which levels have a handler. 302 is handled by view, document and
  // frame, 303 by frame and application, the others by one level each, so the name written to
  // g_log tells who won the routing.
  ID_T_DOC_ONLY = 300,
  ID_T_VIEW_ONLY = 301,
  ID_T_VIEW_DOC_FRAME = 302,
  ID_T_FRAME_APP = 303,
  ID_T_APP_ONLY = 304,
};

// Given to SetRegistryKey by the application and also used to build the raw registry paths below.
// Both uses must name the same key, otherwise the tests would delete, seed and read a different
// place from the one the profile functions write.
const wchar_t kRegKey[] = L"Lathe_AfxAppTest";

// Cleared in SetUp and compared as a whole vector, so an extra call fails a test just as a missing
// one does.
std::vector<std::string> g_log;            // handler calls, "who:id"
// Filled before the base class routes the command, so an id is recorded here even when no handler
// takes it.
std::vector<UINT> g_frameOnCommand;        // ids seen by the frame's OnCommand override
int g_newDocuments = 0;
// Raised and lowered only by CTestDoc's constructor and destructor and not reset by StartApp. A
// value other than 0 after the frame has closed therefore means that a document outlived it.
int g_docsAlive = 0;
int g_initialUpdates = 0;
// Must hold the path before the frame is created, because CMainFrame::OnCreate loads the file.
// SetUpTestSuite sets it, and the image test sets it for itself when it finds it empty.
std::wstring g_toolbarBmp;                 // written once per process

// Builds the text the tests compare with: Log("doc", 300) appends "doc:300".
void Log(const char* who, UINT id) { g_log.push_back(std::string(who) + ":" + std::to_string(id)); }

// ---- document, view, child frame -----------------------------------------------------------

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
 public:
  CTestDoc() { ++g_docsAlive; }
  ~CTestDoc() override { --g_docsAlive; }
  // Counts only documents the base class accepted, so g_newDocuments is the number of successful
  // creations, not of attempts.
  BOOL OnNewDocument() override {
    if (!CDocument::OnNewDocument()) return FALSE;
    ++g_newDocuments;
    return TRUE;
  }

 protected:
  afx_msg void OnDocOnly() { Log("doc", ID_T_DOC_ONLY); }
  afx_msg void OnShared() { Log("doc", ID_T_VIEW_DOC_FRAME); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
  ON_COMMAND(ID_T_DOC_ONLY, OnDocOnly)
  ON_COMMAND(ID_T_VIEW_DOC_FRAME, OnShared)
END_MESSAGE_MAP()

class CTestView : public CScrollView {
  DECLARE_DYNCREATE(CTestView)
 public:
  void OnInitialUpdate() override {
    CScrollView::OnInitialUpdate();
    // The content is larger than the 1000 x 700 frame, so the view is a truly scrolling one. The
    // start-up test reads this size back through GetTotalSize.
    SetScrollSizes(MM_TEXT, CSize(1600, 1200));
    ++g_initialUpdates;
  }
  // The screenshot test samples this drawing. The white mark covers x 20 to 120 and y 20 to 80, so
  // its probe at (40, 40) is white and the one at (200, 150) is grey. Moving or recolouring either
  // rectangle means changing those probes.
  void OnDraw(CDC* pDC) override {
    pDC->FillSolidRect(0, 0, 1600, 1200, RGB(64, 64, 64));
    pDC->FillSolidRect(20, 20, 100, 60, RGB(255, 255, 255));
  }
  // The border bit is removed before the base class runs, and the start-up test checks on the
  // finished window that nothing brought it back.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.style &= ~WS_BORDER;
    return CScrollView::PreCreateWindow(cs);
  }

 protected:
  afx_msg void OnViewOnly() { Log("view", ID_T_VIEW_ONLY); }
  afx_msg void OnShared() { Log("view", ID_T_VIEW_DOC_FRAME); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CScrollView)
BEGIN_MESSAGE_MAP(CTestView, CScrollView)
  ON_COMMAND(ID_T_VIEW_ONLY, OnViewOnly)
  ON_COMMAND(ID_T_VIEW_DOC_FRAME, OnShared)
END_MESSAGE_MAP()

class CChildFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CChildFrame)
 public:
  // Here the base class goes first and the bit is cleared afterwards, so that a client edge the
  // base puts into the structure does not survive.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    if (!CMDIChildWndEx::PreCreateWindow(cs)) return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWndEx)

// ---- the docking pane with a child dialog ----------------------------------------------------

class CPanelPane : public CDockablePane {
 public:
  // One switch drives both answers below: TRUE lets the pane float and forbids auto-hide, FALSE
  // does the reverse. OnAfterDock sets it back to FALSE, so a test must set it again before each
  // FloatPane call.
  BOOL m_bFloatAllowed = FALSE;  // the host's second-monitor mode
  int m_nAfterDock = 0;
  int m_nAfterFloat = 0;
  // Created as a child of the pane in OnCreate and stretched over its client area in OnSize. As a
  // member it lives exactly as long as the pane object.
  CDialog m_dlg;

  BOOL CanFloat() const override { return m_bFloatAllowed; }
  BOOL CanAutoHide() const override { return !m_bFloatAllowed; }
  // Counts the dock and withdraws the permission to float. The docking test checks both effects,
  // after a double click on the floating window's caption has docked the pane.
  void OnAfterDock(CBasePane*, LPCRECT, AFX_DOCK_METHOD) override {
    ++m_nAfterDock;
    m_bFloatAllowed = FALSE;
  }
  void OnAfterFloat() override { ++m_nAfterFloat; }

 protected:
  // Returning -1 from WM_CREATE makes the window's creation fail, so a pane never exists with its
  // base part or its dialog missing; the frame's own OnCreate then fails in turn.
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CDockablePane::OnCreate(lpcs) == -1) return -1;
    if (!m_dlg.Create(IDD_APPPANEL, this)) return -1;
    return 0;
  }
  afx_msg void OnSize(UINT nType, int cx, int cy) {
    CDockablePane::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the pane is still being created and the dialog has no window yet,
    // hence the test of the handle. The width and height given are those of the client area, so
    // the dialog leaves the caption strip free.
    if (m_dlg.GetSafeHwnd() != nullptr) m_dlg.MoveWindow(0, 0, cx, cy);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPanelPane, CDockablePane)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

// ---- main frame ----------------------------------------------------------------------------

HBITMAP MakeOrbImage() {
  // Paints the application button's picture in memory: a 24 x 24 magenta field with a white square
  // in the middle. The screen's device context is needed because a bitmap made compatible with a
  // fresh memory context would be monochrome.
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 24, 24);
  // The context's first bitmap is kept and selected back before the context is deleted, since a
  // bitmap can be selected into only one device context at a time and this one has to be usable by
  // the ribbon.
  HGDIOBJ old = ::SelectObject(mem, bmp);
  RECT all = {0, 0, 24, 24};
  HBRUSH key = ::CreateSolidBrush(RGB(255, 0, 255));
  ::FillRect(mem, &all, key);
  ::DeleteObject(key);
  // The square runs from 6 to 18 in both directions, so the centre of the image, at 12, is white.
  // The screenshot test reads the pixel at the middle of the button and expects exactly that.
  RECT mark = {6, 6, 18, 18};
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(mem, &mark, white);
  ::DeleteObject(white);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  // The bitmap is not deleted here; the caller receives the handle and passes it on to the
  // application button.
  return bmp;
}

// The main window under test. OnCreate builds ribbon, pane and status bar as members, the message
// map sends commands to handlers that only write to g_log, and the update handlers decide which
// items are checked or greyed.
class CMainFrame : public CMDIFrameWndEx {
  DECLARE_DYNAMIC(CMainFrame)
 public:
  CMFCRibbonBar m_wndRibbonBar;
  // The ribbon is given the address of this member, so unlike the buttons made with new it must
  // not be treated as a heap object.
  CMFCRibbonApplicationButton m_MainButton;
  CMFCToolBarImages m_PanelImages;
  CMFCRibbonStatusBar m_wndStatusBar;
  CPanelPane m_wndPane;
  // Any value but 0 greys the "Locked" button through OnUpdateLocked. SetUp puts it back to 0, so
  // one test cannot leave the button disabled for the next.
  int m_nLocked = 0;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    if (!CMDIFrameWndEx::PreCreateWindow(cs)) return FALSE;
    // A copy of the framework's frame class under a name of our own, as the host does.
    WNDCLASSW wc{};
    // Works only after the base call above, which has filled in lpszClass. The framework's window
    // procedure, cursor and brush are copied along with the rest of the class; only the name and
    // the icon are changed.
    if (!::GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &wc)) return FALSE;
    wc.lpszClassName = L"AfxAppTest_Frame";
    wc.hIcon = nullptr;
    if (!AfxRegisterClass(&wc)) return FALSE;
    cs.lpszClass = L"AfxAppTest_Frame";
    // A fixed place and size make the layout independent of the defaults of the window system. The
    // frame has to be wide enough for a 260 pixel pane with room beside it for the view, as the
    // docking and screenshot tests expect.
    cs.x = 10;
    cs.y = 10;
    cs.cx = 1000;
    cs.cy = 700;
    return TRUE;
  }
  // Ignores the flag that asks for the document's name to be added and sets the stored title as it
  // is, so the caption stays the same whichever document is active.
  void OnUpdateFrameTitle(BOOL) override { SetWindowText(m_strTitle); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The low word of wParam is the command id; the high word, which holds the notification code,
    // is dropped.
    g_frameOnCommand.push_back(LOWORD(wParam));
    return CMDIFrameWndEx::OnCommand(wParam, lParam);
  }

 protected:
  // Builds the frame's parts in sequence and returns -1 if the base, the ribbon, the pane or the
  // status bar cannot be made, which makes the frame's creation fail. The bars come first; docking
  // is enabled and the pane is docked once they all exist.
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIFrameWndEx::OnCreate(lpcs) == -1) return -1;
    // The look is chosen before the first bar is created, so the bars are drawn with the right
    // colours from the start.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
    CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_LunaBlue);
    CDockingManager::SetDockingMode(DT_SMART);
    CMDITabInfo tabs;
    tabs.m_style = CMDITabInfo::STYLE_3D_ONENOTE;
    tabs.m_bActiveTabCloseButton = FALSE;
    tabs.m_bTabIcons = FALSE;
    tabs.m_bDocumentMenu = TRUE;
    tabs.m_nTabBorderSize = 0;
    EnableMDITabbedGroups(TRUE, tabs);

    if (!m_wndRibbonBar.Create(this)) return -1;
    // The image size has to be known before Load, because it determines how the strip is cut: the
    // 32 x 16 file yields two images of 16 x 16.
    m_PanelImages.SetImageSize(CSize(16, 16));
    m_PanelImages.Load(g_toolbarBmp.c_str());
    m_MainButton.SetImage(MakeOrbImage());
    // The text before the line break is the label, here none; what follows it is the key tip. The
    // help test reads back "f" through GetKeys.
    m_MainButton.SetText(L"\nf");
    m_MainButton.SetToolTipText(L"Exit");
    m_wndRibbonBar.SetApplicationButton(&m_MainButton, CSize(45, 45));
    // The items of the main category form the menu that opens from the application button. The
    // exit command is the only one, so that menu has exactly one entry.
    CMFCRibbonMainPanel* main = m_wndRibbonBar.AddMainCategory(L"File", 0, 0);
    main->Add(new CMFCRibbonButton(ID_APP_EXIT, L"E&xit", 1));

    // Drop-down menus are built, handed over and destroyed by the caller, as the host does.
    CMenu measure, sides;
    // The frame builds its drop-down menus with plain CMenu objects. Each goes the same way: fill
    // it, hand it to a button with SetMenu, add the button to the tabs, then destroy the menu.
    measure.CreatePopupMenu();
    sides.CreatePopupMenu();
    sides.AppendMenu(MF_STRING, ID_T_MEASURE_TOP, L"Top");
    sides.AppendMenu(MF_STRING, ID_T_MEASURE_FRONT, L"Front");
    // Detach releases the handle from the CMenu object, because the parent menu owns a submenu
    // once it is appended. Without it the destructor of sides would destroy a menu that measure
    // has already taken over.
    measure.AppendMenu(MF_POPUP, (UINT_PTR)sides.Detach(), L"Sides");
    measure.AppendMenu(MF_STRING, ID_T_RUN, L"Run");
    measure.AppendMenu(MF_STRING, ID_T_EXPORT_REPORT, L"Export report");
    measure.AppendMenu(MF_STRING, ID_T_QUIT_MEASURE, L"Quit measuring");
    // An id of -1 gives the button no command of its own; only the items of its menu send
    // anything.
    auto* btn = new CMFCRibbonButton((UINT)-1, L"Measure");
    // The TRUE makes this a split button, with an arrow area apart from the button's face. The two
    // menus below are set without it and open wherever the button is clicked.
    btn->SetMenu(measure.GetSafeHmenu(), TRUE);
    // The tests find these buttons by position, so the order of the calls counts: GetTabElement(0)
    // is this one, 1 is the file menu and 2 the panel menu.
    m_wndRibbonBar.AddToTabs(btn);
    // Destroying the menu right after handing it over is part of the test: the ribbon has to work
    // from a copy, and the nested menu goes with its parent here.
    measure.DestroyMenu();

    CMenu file;
    file.CreatePopupMenu();
    file.AppendMenu(MF_STRING, ID_T_FILE_IMPORT, L"Import program");
    file.AppendMenu(MF_STRING, ID_T_FILE_EXPORT, L"Export program");
    btn = new CMFCRibbonButton((UINT)-1, L"File");
    btn->SetMenu(file.GetSafeHmenu());
    m_wndRibbonBar.AddToTabs(btn);
    file.DestroyMenu();

    CMenu panels, family;
    panels.CreatePopupMenu();
    family.CreatePopupMenu();
    family.AppendMenu(MF_STRING, ID_T_PANEL_A, L"V70B");
    family.AppendMenu(MF_STRING, ID_T_PANEL_B, L"V70C");
    // The two items sit one level down, which lets the tests check that commands, radio marks and
    // picks reach into nested menus.
    panels.AppendMenu(MF_POPUP, (UINT_PTR)family.Detach(), L"Vantor");
    btn = new CMFCRibbonButton((UINT)-1, L"面板");
    btn->SetMenu(panels.GetSafeHmenu());
    m_wndRibbonBar.AddToTabs(btn);
    panels.DestroyMenu();

    m_wndRibbonBar.AddToTabs(new CMFCRibbonButton(ID_T_LOCKED, L"Locked"));
    // The label is empty and only the key tip and the icon remain. The help test expects a button
    // made this way at the right end of the ribbon, not in line with the tabs.
    m_wndRibbonBar.AddToTabs(new CMFCRibbonButton(ID_T_HELP, L"\na", m_PanelImages.ExtractIcon(0), FALSE, nullptr, TRUE));

    if (!m_wndPane.Create(L"Panel", this, CRect(0, 0, 600, 200), TRUE, 298,
                          WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_RIGHT | CBRS_FLOAT_MULTI,
                          AFX_CBRS_REGULAR_TABS, AFX_DEFAULT_DOCKING_PANE_STYLE))
      return -1;
    // The panel's own size, as the host sizes the pane to its panel.
    m_wndPane.SetWindowPos(nullptr, 0, 0, 260, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);

    if (!m_wndStatusBar.Create(this)) return -1;
    // The last argument of the pane's constructor makes it a plain label. It is FALSE for the link
    // and the video, which send their id when clicked, and TRUE for "Ready", whose click must
    // produce nothing even though the frame has a handler for it.
    m_wndStatusBar.AddElement(new CMFCRibbonStatusBarPane(ID_T_LINK, L"www.example.com", FALSE), L"www.example.com");
    m_wndStatusBar.AddElement(new CMFCRibbonStatusBarPane(ID_T_READY, L"Ready", TRUE), L"Ready");
    // Extended elements are counted and placed apart from the ordinary ones: the status bar test
    // finds two of those, one of these, and this one at the right edge.
    m_wndStatusBar.AddExtendedElement(new CMFCRibbonStatusBarPane(ID_T_VIDEO, L"Watch the video", FALSE), L"video");

    // The frame has to accept docking before DockPane can work. It allows all sides, while the
    // pane itself allows only the right one.
    EnableDocking(CBRS_ALIGN_ANY);
    EnableAutoHidePanes(CBRS_ALIGN_ANY);
    m_wndPane.SetMinSize(CSize(200, 200));
    m_wndPane.EnableDocking(CBRS_ALIGN_RIGHT);
    DockPane(&m_wndPane);
    return 0;
  }
  afx_msg void OnTop() { Log("frame", ID_T_MEASURE_TOP); }
  afx_msg void OnFront() { Log("frame", ID_T_MEASURE_FRONT); }
  afx_msg void OnRun() { Log("frame", ID_T_RUN); }
  afx_msg void OnQuitMeasure() { Log("frame", ID_T_QUIT_MEASURE); }
  afx_msg void OnFileExport() { Log("frame", ID_T_FILE_EXPORT); }
  afx_msg void OnFileImport() { Log("frame", ID_T_FILE_IMPORT); }
  // One handler for the whole range, told which id was chosen, so the log reads "frame:40000" for
  // the first panel and "frame:40001" for the second.
  afx_msg void OnPanel(UINT id) { Log("frame", id); }
  afx_msg void OnLocked() { Log("frame", ID_T_LOCKED); }
  afx_msg void OnLink() { Log("frame", ID_T_LINK); }
  afx_msg void OnVideo() { Log("frame", ID_T_VIDEO); }
  afx_msg void OnReady() { Log("frame", ID_T_READY); }
  // The view and the document handle this id too. With a view active the frame's entry should not
  // be reached, and "frame:302" in the log would reveal a wrong routing order.
  afx_msg void OnShared() { Log("frame", ID_T_VIEW_DOC_FRAME); }
  afx_msg void OnFrameApp() { Log("frame", ID_T_FRAME_APP); }
  afx_msg void OnUpdateTop(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
  afx_msg void OnUpdateRun(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  // Called once for each item of the range. For 40000 the comparison is false and the mark is
  // cleared; for 40001 it is true and the item gets the radio mark.
  afx_msg void OnUpdatePanel(CCmdUI* pCmdUI) { pCmdUI->SetRadio(pCmdUI->m_nID == ID_T_PANEL_B); }
  afx_msg void OnUpdateLocked(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nLocked == 0); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWndEx)
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWndEx)
  ON_WM_CREATE()
  ON_COMMAND(ID_T_MEASURE_TOP, OnTop)
  ON_COMMAND(ID_T_MEASURE_FRONT, OnFront)
  ON_COMMAND(ID_T_RUN, OnRun)
  ON_COMMAND(ID_T_QUIT_MEASURE, OnQuitMeasure)
  ON_COMMAND(ID_T_FILE_EXPORT, OnFileExport)
  ON_COMMAND(ID_T_FILE_IMPORT, OnFileImport)
  ON_COMMAND_RANGE(ID_T_PANEL_A, ID_T_PANEL_B, OnPanel)
  ON_COMMAND(ID_T_LOCKED, OnLocked)
  ON_COMMAND(ID_T_LINK, OnLink)
  ON_COMMAND(ID_T_VIDEO, OnVideo)
  ON_COMMAND(ID_T_READY, OnReady)
  ON_COMMAND(ID_T_VIEW_DOC_FRAME, OnShared)
  ON_COMMAND(ID_T_FRAME_APP, OnFrameApp)
  ON_UPDATE_COMMAND_UI(ID_T_MEASURE_TOP, OnUpdateTop)
  ON_UPDATE_COMMAND_UI(ID_T_RUN, OnUpdateRun)
  ON_UPDATE_COMMAND_UI_RANGE(ID_T_PANEL_A, ID_T_PANEL_B, OnUpdatePanel)
  ON_UPDATE_COMMAND_UI(ID_T_LOCKED, OnUpdateLocked)
END_MESSAGE_MAP()

// ---- application ---------------------------------------------------------------------------

class CTestApp : public CWinAppEx {
 public:
  CTestApp() : CWinAppEx(TRUE) {}
  // Makes InitInstance return FALSE after the registry key is set but before any window or
  // document exists, which lets a test follow the path of a failed start.
  BOOL m_bFailInit = FALSE;
  // Makes InitInstance post WM_CLOSE to the new frame, so that a call of AfxWinMain comes back by
  // itself instead of waiting for a user.
  BOOL m_bCloseAfterInit = FALSE;
  int m_nExitCalls = 0;
  int m_nInitCalls = 0;
  // Worked out again on each full run of InitInstance, so it describes the latest start and not
  // the process as a whole.
  BOOL m_bFirstRun = FALSE;

  // Goes through the start-up of a real program in its usual order: libraries, registry key,
  // first-run check, managers, document template, main frame, shell command. StartApp calls it
  // directly, while the life cycle tests reach it through AfxWinMain.
  BOOL InitInstance() override {
    ++m_nInitCalls;
    CWinAppEx::InitInstance();
    AfxInitRichEdit2();
    if (!AfxOleInit()) return FALSE;
    AfxEnableControlContainer();
    // Must come before any of the profile calls below, since it directs them to the registry key
    // that the tests inspect.
    SetRegistryKey(kRegKey);
    if (m_bFailInit) return FALSE;
    // -1 serves as the default because the program itself only ever writes 1 here. A missing value
    // thus reads as -1 and marks a first run. The cast is needed because the function returns an
    // unsigned number.
    m_bFirstRun = (int)GetProfileInt(L"Settings", L"First", -1) == -1;
    if (m_bFirstRun) {
      // On a first run, saved window states left from before are thrown away before the frame is
      // created. Writing the value afterwards makes the next start an ordinary one that keeps its
      // states.
      CleanState(L"WindowPlacement");
      CleanState();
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
    // Ties together the three classes that are created for each document: the document, its child
    // frame and the view inside it. The shell command below relies on this template to make the
    // first document.
    AddDocTemplate(new CMultiDocTemplate(IDR_APPDOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CChildFrame),
                                         RUNTIME_CLASS(CTestView)));
    CMainFrame* pMainFrame = new CMainFrame;
    if (!pMainFrame->LoadFrame(IDR_APPFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
      delete pMainFrame;
      return FALSE;
    }
    // Set before the shell command is handled, so that the document and child frame it creates
    // find the main window in place.
    m_pMainWnd = pMainFrame;
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // With no file on the command line this stands for "new file" and creates the single document
    // that the first test counts. If it fails, for instance on a file that cannot be opened, the
    // start fails as well.
    if (!ProcessShellCommand(cmdInfo)) return FALSE;
    pMainFrame->ShowWindow(m_nCmdShow);
    pMainFrame->UpdateWindow();
    // Posted and not sent: the message waits in the queue until InitInstance has returned TRUE and
    // the message loop is running, so the test sees the loop end and not a start cut short.
    if (m_bCloseAfterInit) pMainFrame->PostMessage(WM_CLOSE);
    return TRUE;
  }
  // Counts its calls so the tests can tell that it ran exactly once per AfxWinMain, after a failed
  // start too.
  int ExitInstance() override {
    ++m_nExitCalls;
    CMFCVisualManager::DestroyInstance();
    return CWinAppEx::ExitInstance();
  }

 protected:
  afx_msg void OnHelpButton() { Log("app", ID_T_HELP); }
  // The frame handles this id as well and comes earlier in the route, so the routing test expects
  // "frame:303" and no entry from here.
  afx_msg void OnFrameApp() { Log("app", ID_T_FRAME_APP); }
  afx_msg void OnAppOnly() { Log("app", ID_T_APP_ONLY); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinAppEx)
  ON_COMMAND(ID_T_HELP, OnHelpButton)
  ON_COMMAND(ID_T_FRAME_APP, OnFrameApp)
  ON_COMMAND(ID_T_APP_ONLY, OnAppOnly)
END_MESSAGE_MAP()

CTestApp theApp;

// ---- helpers -------------------------------------------------------------------------------

// 32 x 16: image 0 red inside a grey (transparent) border, image 1 blue.
std::wstring WriteToolbarBmp() {
  std::wstring path = testsupport::ScratchDir(L"afx_app_test") + L"\\toolbar.bmp";
  // Rows in a bitmap file are padded to a multiple of four bytes. 32 pixels of 3 bytes give 96,
  // which already is one, so no padding has to be written; another width would need it.
  const int w = 32, h = 16, stride = w * 3;
  std::vector<BYTE> file(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + stride * h);
  auto* fh = reinterpret_cast<BITMAPFILEHEADER*>(file.data());
  auto* ih = reinterpret_cast<BITMAPINFOHEADER*>(file.data() + sizeof(BITMAPFILEHEADER));
  // The two letters "BM" as a little-endian word, the mark every bitmap file starts with.
  fh->bfType = 0x4D42;
  fh->bfSize = (DWORD)file.size();
  fh->bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  ih->biSize = sizeof(BITMAPINFOHEADER);
  ih->biWidth = w;
  // A positive height means that the bottom row is stored first, which is why the pixel loop turns
  // the rows round.
  ih->biHeight = h;
  ih->biPlanes = 1;
  ih->biBitCount = 24;
  BYTE* px = file.data() + fh->bfOffBits;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The top row, y = 0, lands in the last stored row: (16 - 1 - 0) * 96 = 1440 bytes into the
      // pixel data.
      BYTE* p = px + (h - 1 - y) * stride + x * 3;  // bottom-up, BGR
      // Taking x modulo 16 gives each of the two images its own frame, two pixels wide, around a
      // coloured centre from 2 to 13. The image test samples (8, 8) for the colour and (0, 0) and
      // (1, 1) for the frame.
      bool border = (x % 16) < 2 || (x % 16) >= 14 || y < 2 || y >= 14;
      if (border) p[0] = p[1] = p[2] = 192;
      else if (x < 16) p[0] = 0, p[1] = 0, p[2] = 255;
      else p[0] = 255, p[1] = 0, p[2] = 0;
    }
  }
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(f, file.data(), (DWORD)file.size(), &written, nullptr);
  ::CloseHandle(f);
  return path;
}

// Removes all that an earlier run of the tests wrote. Without it the value "First" would still be
// there and the start would not count as a first run.
void DeleteTestRegistryKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(L"Software\\") + kRegKey).c_str()); }

// For the section "Settings" this gives Software, then the test's key, the application's profile
// name and "Settings", the place where WriteProfileInt and its relatives store their values.
std::wstring ProfileKeyPath(const wchar_t* section) {
  return std::wstring(L"Software\\") + kRegKey + L"\\" + theApp.m_pszProfileName + L"\\" + section;
}

// A WM_QUIT left by a closed main window must not end a later message loop.
void DrainQuit() {
  MSG msg;
  // The filter names WM_QUIT alone, so other waiting messages stay in the queue. The loop body is
  // empty because taking the message out is all that is wanted.
  while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// Yields null both before the start and after the frame has closed, which SetUp and StartApp use
// to tell whether the application is up.
CMainFrame* MainFrame() { return DYNAMIC_DOWNCAST(CMainFrame, theApp.m_pMainWnd); }

// Gives a window's outer rectangle in the client coordinates of hParent, so rectangles of
// different bars can be compared edge by edge. The rectangle is mapped as two points, its top left
// and its bottom right corner.
CRect WindowRectIn(HWND hWnd, HWND hParent) {
  CRect r;
  ::GetWindowRect(hWnd, &r);
  ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

LPARAM PointParam(CPoint pt) { return MAKELPARAM(pt.x, pt.y); }

// The messages are sent, not posted, so their whole effect has happened on return. That includes a
// drop-down menu, which opens, is answered and sends its command inside this call.
void Click(HWND hWnd, CPoint pt) {
  ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, PointParam(pt));
  ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(pt));
  ::SendMessageW(hWnd, WM_LBUTTONUP, 0, PointParam(pt));
}

// The popup-menu seam: records every item's state and picks an id.
struct MenuAnswer {
  // The id the hook returns as the user's choice; 0 means the menu was closed without one.
  UINT pick = 0;
  int calls = 0;
  // Keyed by command id over all levels of the menu. Reading an id that did not occur adds an
  // entry of 0, which looks like an enabled item without a mark.
  std::map<UINT, UINT> states;   // id -> GetMenuState flags
  // Holds the captions in the order shown, a submenu's own caption directly before those of its
  // items.
  std::vector<std::wstring> texts;
};
MenuAnswer g_menu;

void RecordMenu(HMENU h) {
  int n = ::GetMenuItemCount(h);
  for (int i = 0; i < n; ++i) {
    wchar_t text[128] = {0};
    ::GetMenuStringW(h, (UINT)i, text, 127, MF_BYPOSITION);
    g_menu.texts.push_back(text);
    // An item that opens a submenu has no command id of its own, so its items are recorded by a
    // nested call and the state lookup is skipped for it.
    if (HMENU sub = ::GetSubMenu(h, i)) {
      RecordMenu(sub);
      continue;
    }
    UINT id = ::GetMenuItemID(h, i);
    // An id of 0 belongs to a separator and -1 to an item without a command; neither could serve
    // as a key.
    if (id != 0 && id != (UINT)-1) g_menu.states[id] = ::GetMenuState(h, id, MF_BYCOMMAND);
  }
}

// Stands in for the modal menu: the framework hands over the menu it was about to show, already
// updated, and takes the return value as the picked id. Nothing appears on the screen and the test
// does not block.
UINT AnswerMenu(HMENU hMenu, POINT, HWND, void*) {
  ++g_menu.calls;
  RecordMenu(hMenu);
  return g_menu.pick;
}

// Starts each scope with an empty record and the given pick, and removes the hook at its end, even
// when an ASSERT leaves the test early. A hook left behind would answer the menus of later tests,
// among them the one that wants the real menu.
class PopupHookScope {
 public:
  explicit PopupHookScope(UINT pick) {
    g_menu = MenuAnswer();
    g_menu.pick = pick;
    AfxSetPopupMenuHook(AnswerMenu);
  }
  ~PopupHookScope() { AfxSetPopupMenuHook(nullptr); }
};

// ---- fixture: one application for the suite (closing a managed top-level window costs Wine
// about two seconds under Xvfb without a window manager, so the frame is not rebuilt per test) --

void StartApp() {
  theApp.m_bFailInit = FALSE;
  theApp.m_bCloseAfterInit = FALSE;
  // AfxWinMain would store the show command; here InitInstance is called directly, so it has to be
  // set by hand.
  theApp.m_nCmdShow = SW_SHOWNORMAL;
  // Set to zero just before the start, so that the first test can expect exactly one document and
  // one initial update.
  g_newDocuments = 0;
  g_initialUpdates = 0;
  ASSERT_TRUE(theApp.InitInstance());
  // A failed ASSERT returns only from this helper, not from the test that called it, which is why
  // SetUp asks again whether the frame exists.
  ASSERT_NE(MainFrame(), nullptr);
  PumpFor(100);
}

void CloseApp() {
  // The pointer is already null when the exit test has closed the frame; the rest of the clean-up
  // is needed all the same.
  if (theApp.m_pMainWnd != nullptr) theApp.m_pMainWnd->SendMessage(WM_CLOSE);
  PumpMessages();
  // Closing the main window puts a WM_QUIT in the queue. The life cycle tests run real message
  // loops in the same thread, and one left here would end such a loop at once.
  DrainQuit();
  // No message loop ran that would call this at its end, so the helper does it, as the counterpart
  // of the direct InitInstance call in StartApp.
  theApp.ExitInstance();
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  EXPECT_EQ(g_docsAlive, 0) << "closing the main frame closes every document";
}

// Uses the application's name and not the profile name, because SetUpTestSuite needs this path
// before InitInstance has called SetRegistryKey.
std::wstring WindowPlacementKey() {
  return std::wstring(L"Software\\") + kRegKey + L"\\" + AfxGetAppName() + L"\\Workspace\\WindowPlacement";
}

class AppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The order matters: the bitmap must exist before the frame is created, and the old key must
    // be gone before the saved state is planted below, or it would be deleted along with it.
    g_toolbarBmp = WriteToolbarBmp();
    DeleteTestRegistryKey();
    // A saved state from an earlier life of the program, before its first run for this user.
    HKEY h = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, WindowPlacementKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                          nullptr) == ERROR_SUCCESS) {
      // The number itself means nothing; FirstRunCleanedTheSavedStates asks only whether the value
      // is still there.
      DWORD v = 5;
      ::RegSetValueExW(h, L"MainWindowRect", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof(v));
      ::RegCloseKey(h);
    }
  }
  static void TearDownTestSuite() { CloseApp(); }
  void SetUp() override {
    g_log.clear();
    g_frameOnCommand.clear();
    // Starts the application for the first test of the suite and again if an earlier test closed
    // it; otherwise the running one is shared. Tests must therefore leave the frame, the pane and
    // the ribbon as they found them.
    if (theApp.m_pMainWnd == nullptr) StartApp();
    ASSERT_NE(MainFrame(), nullptr);
    F()->m_nLocked = 0;
  }
  CMainFrame* F() { return MainFrame(); }
  HWND Ribbon() { return F()->m_wndRibbonBar.GetSafeHwnd(); }
  CPoint Center(CMFCRibbonBaseElement* e) { return e->GetRect().CenterPoint(); }
  HWND RibbonTips();
  // Puts the pointer on the element's centre; returns that point in the ribbon's coordinates.
  CPoint PointerOn(CMFCRibbonBaseElement* e) {
    // Moves the real cursor and not just a message's coordinates, so code that asks the system
    // where the pointer is gets the same answer. The tests still send the mouse message themselves
    // with the point returned here.
    const CPoint at = Center(e);
    CPoint screen = at;
    ::ClientToScreen(Ribbon(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    return at;
  }
};

// ---- start-up: one document, one view ------------------------------------------------------

TEST_F(AppTest, EmptyCommandLineMakesExactlyOneDocumentAndView) {
  int templates = 0, docs = 0, views = 0;
  CView* found = nullptr;
  // GetNextDocTemplate, GetNextDoc and GetNextView each move the position on before they return,
  // so the loops have no step of their own and end when the position becomes null.
  for (POSITION tp = theApp.GetFirstDocTemplatePosition(); tp != nullptr;) {
    CDocTemplate* t = theApp.GetNextDocTemplate(tp);
    ++templates;
    for (POSITION dp = t->GetFirstDocPosition(); dp != nullptr;) {
      CDocument* d = t->GetNextDoc(dp);
      ++docs;
      EXPECT_TRUE(d->IsKindOf(RUNTIME_CLASS(CTestDoc)));
      EXPECT_EQ(d->GetDocTemplate(), t);
      for (POSITION vp = d->GetFirstViewPosition(); vp != nullptr;) {
        CView* v = d->GetNextView(vp);
        ++views;
        found = v;
        EXPECT_EQ(v->GetDocument(), d);
      }
    }
  }
  EXPECT_EQ(templates, 1);
  EXPECT_EQ(docs, 1);
  EXPECT_EQ(views, 1);
  EXPECT_EQ(g_newDocuments, 1);
  EXPECT_EQ(g_initialUpdates, 1);
  // An ASSERT and not an EXPECT, because the checks that follow use the pointer.
  ASSERT_NE(found, nullptr);
  ASSERT_TRUE(found->IsKindOf(RUNTIME_CLASS(CTestView)));
  // The view sits in a child frame of our class inside the MDI client; it lost its border.
  CFrameWnd* child = found->GetParentFrame();
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->IsKindOf(RUNTIME_CLASS(CChildFrame)));
  EXPECT_EQ(::GetParent(child->GetSafeHwnd()), F()->m_hWndMDIClient);
  EXPECT_EQ(F()->MDIGetActive(), child);
  EXPECT_EQ(found->GetStyle() & WS_BORDER, 0u);
  EXPECT_EQ(child->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
  EXPECT_EQ(static_cast<CTestView*>(found)->GetTotalSize(), CSize(1600, 1200));
  // The title is the stored one alone (our OnUpdateFrameTitle), the class our copy.
  wchar_t text[128] = {0}, cls[64] = {0};
  ::GetWindowTextW(F()->GetSafeHwnd(), text, 127);
  ::GetClassNameW(F()->GetSafeHwnd(), cls, 63);
  EXPECT_STREQ(text, L"车床训练");
  EXPECT_STREQ(cls, L"AfxAppTest_Frame");
}

TEST_F(AppTest, CommandLineArgumentsChooseTheShellCommand) {
  struct Case {
    std::vector<std::wstring> args;
    int command;
    const wchar_t* file;
  } cases[] = {
      {{}, CCommandLineInfo::FileNew, L""},
      {{L"part.cnc"}, CCommandLineInfo::FileOpen, L"part.cnc"},
      {{L"-gtest_color=no", L"part.cnc"}, CCommandLineInfo::FileOpen, L"part.cnc"},
      {{L"dde"}, CCommandLineInfo::FileOpen, L"dde"},
      {{L"/dde"}, CCommandLineInfo::FileDDE, L""},
      {{L"/p", L"a.nc"}, CCommandLineInfo::FilePrint, L"a.nc"},
  };
  // Feeds the arguments in the way ParseCommandLine does: a leading - or / is cut off and reported
  // as a flag, and the final argument is marked as the last. With no arguments at all the object
  // keeps its initial command, a new file.
  for (const Case& c : cases) {
    CCommandLineInfo info;
    for (size_t i = 0; i < c.args.size(); ++i) {
      const wchar_t* p = c.args[i].c_str();
      // This is what sets "dde" apart from "/dde": the first is taken as a file name, the second
      // as a switch. An unknown switch such as the test runner's own is passed over and the file
      // after it still counts.
      BOOL flag = (*p == L'-' || *p == L'/');
      info.ParseParam(flag ? p + 1 : p, flag, i + 1 == c.args.size());
    }
    EXPECT_EQ((int)info.m_nShellCommand, c.command) << c.args.size();
    EXPECT_STREQ((LPCWSTR)info.m_strFileName, c.file);
  }
  // Opening a file that does not exist makes no document.
  CCommandLineInfo missing;
  // The drive and path are expected not to exist, so opening fails; the count afterwards shows
  // that no half-made document stayed behind.
  missing.ParseParam(L"Z:\\no\\such\\file.cnc", FALSE, TRUE);
  EXPECT_FALSE(theApp.ProcessShellCommand(missing));
  EXPECT_EQ(theApp.GetOpenDocumentCount(), 1);
}

// ---- ribbon drop-downs and command UI ------------------------------------------------------

TEST_F(AppTest, RibbonDropDownCommandReachesTheFrameHandler) {
  CMFCRibbonButton* measure = DYNAMIC_DOWNCAST(CMFCRibbonButton, F()->m_wndRibbonBar.GetTabElement(0));
  ASSERT_NE(measure, nullptr);
  ASSERT_TRUE(measure->HasMenu());
  ASSERT_FALSE(measure->GetMenuRect().IsRectEmpty()) << "a split button has a separate arrow";
  {
    PopupHookScope hook(ID_T_MEASURE_FRONT);
    // The hook picks 50104, the second item of the nested menu. The ribbon turns it into a command
    // for the frame, whose OnCommand records it before the handler logs it.
    Click(Ribbon(), measure->GetMenuRect().CenterPoint());
    EXPECT_EQ(g_menu.calls, 1);
  }
  EXPECT_EQ(g_log, std::vector<std::string>{"frame:50104"});
  ASSERT_FALSE(g_frameOnCommand.empty());
  EXPECT_EQ(g_frameOnCommand.back(), (UINT)ID_T_MEASURE_FRONT) << "OnCommand overrides see ribbon commands";

  // The split button's own part carries id -1: clicking it opens nothing and sends nothing.
  g_log.clear();
  {
    PopupHookScope hook(ID_T_MEASURE_FRONT);
    CRect r = measure->GetRect();
    // Four pixels in from the left edge lies on the button's face, well away from the arrow area
    // at which the first click was aimed.
    Click(Ribbon(), CPoint(r.left + 4, r.top + r.Height() / 2));
    EXPECT_EQ(g_menu.calls, 0);
  }
  EXPECT_TRUE(g_log.empty());

  // A plain drop-down button opens its menu anywhere; nested menus are reachable.
  g_log.clear();
  {
    // This item sits inside a submenu, so the pick also shows that ids from a nested level are
    // accepted.
    PopupHookScope hook(ID_T_PANEL_A);
    Click(Ribbon(), Center(F()->m_wndRibbonBar.GetTabElement(2)));
    EXPECT_EQ(g_menu.calls, 1);
  }
  EXPECT_EQ(g_log, std::vector<std::string>{"frame:40000"});
}

TEST_F(AppTest, UpdateHandlersGreyAndCheckDropDownItems) {
  CMFCRibbonButton* measure = DYNAMIC_DOWNCAST(CMFCRibbonButton, F()->m_wndRibbonBar.GetTabElement(0));
  {
    // A pick of 0 opens the menu only to look at it: the hook records the states and no command
    // follows.
    PopupHookScope hook(0);
    Click(Ribbon(), measure->GetMenuRect().CenterPoint());
    ASSERT_EQ(g_menu.calls, 1);
    EXPECT_TRUE(g_menu.states[ID_T_MEASURE_TOP] & MF_CHECKED) << "SetCheck from the update handler";
    EXPECT_FALSE(g_menu.states[ID_T_MEASURE_TOP] & MF_GRAYED);
    // This item has a command handler but no update handler, and that alone keeps it enabled and
    // unmarked.
    EXPECT_FALSE(g_menu.states[ID_T_MEASURE_FRONT] & (MF_GRAYED | MF_CHECKED));
    EXPECT_TRUE(g_menu.states[ID_T_RUN] & MF_GRAYED) << "Enable(FALSE) from the update handler";
    EXPECT_TRUE(g_menu.states[ID_T_EXPORT_REPORT] & MF_GRAYED) << "no handler anywhere";
    EXPECT_FALSE(g_menu.states[ID_T_QUIT_MEASURE] & MF_GRAYED);
  }
  // A greyed item cannot be chosen.
  {
    // The hook insists on an item that was greyed, so it is up to the framework to refuse it. An
    // empty log proves that the pick was dropped.
    PopupHookScope hook(ID_T_RUN);
    Click(Ribbon(), measure->GetMenuRect().CenterPoint());
  }
  EXPECT_TRUE(g_log.empty());
  // Radio marks from an update-handler range.
  {
    PopupHookScope hook(0);
    Click(Ribbon(), Center(F()->m_wndRibbonBar.GetTabElement(2)));
    EXPECT_FALSE(g_menu.states[ID_T_PANEL_A] & MF_CHECKED);
    EXPECT_TRUE(g_menu.states[ID_T_PANEL_B] & MF_CHECKED);
  }
  // The caller destroyed its menus; the ribbon kept its own copies with their texts.
  {
    PopupHookScope hook(0);
    Click(Ribbon(), Center(F()->m_wndRibbonBar.GetTabElement(1)));
    // The size is asserted first because the next line indexes the vector.
    ASSERT_EQ(g_menu.texts.size(), 2u);
    EXPECT_EQ(g_menu.texts[0], L"Import program");
  }
  // A ribbon button follows its update handler: greyed buttons ignore clicks.
  CMFCRibbonBaseElement* locked = F()->m_wndRibbonBar.FindByID(ID_T_LOCKED);
  ASSERT_NE(locked, nullptr);
  Click(Ribbon(), Center(locked));
  EXPECT_EQ(g_log, std::vector<std::string>{"frame:170"});
  g_log.clear();
  F()->m_nLocked = 1;
  // The tests run no idle loop that would refresh the buttons, so the message is sent by hand. It
  // makes the ribbon ask OnUpdateLocked, which now sees m_nLocked at 1.
  F()->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(locked->IsDisabled());
  Click(Ribbon(), Center(locked));
  EXPECT_TRUE(g_log.empty());
}

// The real modal menu (no hook): keys typed into it pick the first item.
int g_menuTicks = 0;
// A timer callback, so it still runs while the menu's own message loop holds the test inside
// Click. It types the keys on the second tick, when the menu has had time to open, and closes the
// menu by force after more than 40 ticks of 50 ms, about two seconds.
void CALLBACK TypeIntoMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ++g_menuTicks;
  if (g_menuTicks == 2) {
    // The keys go to the window with the focus, or to the frame if there is none, so that they
    // reach the thread's queue from which the menu loop reads.
    HWND target = ::GetFocus() ? ::GetFocus() : MainFrame()->GetSafeHwnd();
    ::PostMessageW(target, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(target, WM_KEYUP, VK_DOWN, 0xC0000001);
    ::PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0);
    ::PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC0000001);
  }
  if (g_menuTicks > 40) {
    ::EndMenu();  // never hang the test
    ::KillTimer(nullptr, id);
  }
}

TEST_F(AppTest, RealDropDownMenuDeliversTheChosenItem) {
  g_menuTicks = 0;
  // A timer without a window ignores the id passed in and returns a new one, which is the one
  // needed to stop it.
  UINT_PTR timer = ::SetTimer(nullptr, 0, 50, TypeIntoMenu);
  Click(Ribbon(), Center(F()->m_wndRibbonBar.GetTabElement(1)));
  ::KillTimer(nullptr, timer);
  EXPECT_LE(g_menuTicks, 40) << "the menu closed by itself";
  // The down key selects the first entry and the return key chooses it, which is the import
  // command, 164.
  EXPECT_EQ(g_log, std::vector<std::string>{"frame:164"});
}

// The pair carries both directions: first is the ribbon to look for, second receives the tooltip
// window found. A tooltip may be owned by the ribbon or by the top-level window above it, so both
// are accepted. The search always runs to the end, so the last match stays.
BOOL CALLBACK FindTipsOf(HWND h, LPARAM found) {
  wchar_t cls[32] = {};
  ::GetClassNameW(h, cls, 32);
  auto* want = reinterpret_cast<std::pair<HWND, HWND>*>(found);
  const HWND owner = ::GetWindow(h, GW_OWNER);
  if (lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0 && (owner == want->first || owner == ::GetAncestor(want->first, GA_ROOT)))
    want->second = h;
  return TRUE;
}

HWND AppTest::RibbonTips() {
  std::pair<HWND, HWND> tips{Ribbon(), nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), FindTipsOf, reinterpret_cast<LPARAM>(&tips));
  return tips.second;
}

// Whether the tip shows (its delay runs on a timer), pumping meanwhile.
bool TipShows(HWND tips) {
  return testsupport::PumpUntil([tips] { return ::IsWindowVisible(tips) != FALSE; });
}

// A tab's tip shows while the pointer rests on the tab, and names that tab.
TEST_F(AppTest, ATabsTipShowsWhileThePointerRestsOnIt) {
  const HWND tips = RibbonTips();
  ASSERT_NE(tips, nullptr);
  CMFCRibbonBaseElement* tab = F()->m_wndRibbonBar.GetTabElement(1);
  ASSERT_NE(tab, nullptr);
  const CPoint at = PointerOn(tab);
  ::SendMessageW(Ribbon(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  EXPECT_TRUE(TipShows(tips)) << "no tip with the pointer resting on the tab";
  TTTOOLINFOW ti{};
  // The size field must be set before the message is sent, since the control uses it to tell which
  // form of the structure it was given.
  ti.cbSize = sizeof(ti);
  ASSERT_TRUE(::SendMessageW(tips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(ti.hwnd, Ribbon());
  // The active tool's area is the tab's own rectangle in the ribbon's coordinates, which proves
  // that the tip belongs to this tab and not to a neighbour or the whole bar.
  EXPECT_EQ(CRect(ti.rect), tab->GetRect());
  ::SendMessageW(tips, TTM_POP, 0, 0);
}

// A tab's tip never stands over the menu the tab opens (it is topmost and would hide the first
// items), and is gone when the menu closes, however it closes.
HWND g_tipWindow = nullptr;
bool g_tipSeenOverMenu = false;
// Plays the part of an open menu for 16 rounds of 50 ms, about 0.8 seconds. It keeps pumping
// messages, so a tip whose timer is still running gets its chance to appear.
UINT WatchTipOverMenu(HMENU, POINT, HWND, void*) {
  ++g_menu.calls;
  for (int i = 0; i < 16; ++i) {  // the pointer rests on the tab, longer than a tip's delay
    PumpMessages();
    // Once set the flag stays set, so a tip that shows only briefly between two rounds' checks of
    // a later state is not forgotten.
    g_tipSeenOverMenu = g_tipSeenOverMenu || ::IsWindowVisible(g_tipWindow);
    ::Sleep(50);
  }
  return 0;  // closed without a choice, as by Esc
}

TEST_F(AppTest, NoTipOverAnOpenMenuAndNoneLeftWhenItCloses) {
  const HWND tips = RibbonTips();
  ASSERT_NE(tips, nullptr);
  CMFCRibbonBaseElement* tab = F()->m_wndRibbonBar.GetTabElement(1);
  ASSERT_NE(tab, nullptr);
  const CPoint at = PointerOn(tab);
  // Pressed while the tip already shows, and pressed as soon as the pointer arrives (its tip still
  // on the way).
  for (bool tipFirst : {true, false}) {
    ::SendMessageW(tips, TTM_POP, 0, 0);
    ::SendMessageW(Ribbon(), WM_MOUSELEAVE, 0, 0);
    PumpMessages();
    ::SendMessageW(Ribbon(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    // In the second round the left side is false and TipShows is not called at all, so the press
    // below follows the pointer's arrival without any wait.
    const bool shown = tipFirst && TipShows(tips);
    ASSERT_EQ(shown, tipFirst) << "no tip with the pointer resting on the tab";
    // PopupHookScope would install its own answer, so this test clears the record and sets and
    // removes its special hook by hand.
    g_menu = MenuAnswer();
    g_tipWindow = tips;
    g_tipSeenOverMenu = false;
    AfxSetPopupMenuHook(WatchTipOverMenu);
    ::SendMessageW(Ribbon(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    AfxSetPopupMenuHook(nullptr);
    EXPECT_EQ(g_menu.calls, 1);
    EXPECT_FALSE(g_tipSeenOverMenu) << "the tip stood over the open menu (tip first: " << tipFirst << ")";
    EXPECT_FALSE(::IsWindowVisible(tips)) << "the tip stayed after the menu closed";
  }
  // Off its button, the tip goes at once.
  ::SendMessageW(Ribbon(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  // Only gives the tip time to appear; its result is not checked, because what counts is that it
  // is gone after the pointer leaves.
  TipShows(tips);
  ::SendMessageW(Ribbon(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(tips)) << "the tip stayed with the pointer off its tab";
  ::SendMessageW(tips, TTM_POP, 0, 0);
}

TEST_F(AppTest, HelpButtonAndApplicationMenuRouteToTheApplication) {
  CMFCRibbonBaseElement* help = F()->m_wndRibbonBar.FindByID(ID_T_HELP);
  ASSERT_NE(help, nullptr);
  CRect ribbon;
  ::GetClientRect(Ribbon(), &ribbon);
  // The left edge of the button has to lie beyond the middle of the ribbon, a check that holds
  // whatever the exact widths of the tabs are.
  EXPECT_GT(help->GetRect().left, ribbon.Width() / 2) << "icon buttons sit at the right end";
  // Neither view, document nor frame has an entry for this id, so the command travels the whole
  // route and ends in the application's handler.
  Click(Ribbon(), Center(help));
  EXPECT_EQ(g_log, std::vector<std::string>{"app:163"});

  // The application button shows the main category's items.
  CMFCRibbonApplicationButton* orb = F()->m_wndRibbonBar.GetApplicationButton();
  ASSERT_NE(orb, nullptr);
  EXPECT_EQ(orb->GetRect().Width(), 45);
  EXPECT_EQ(orb->GetKeys(), CString(L"f"));
  {
    PopupHookScope hook(0);
    Click(Ribbon(), Center(orb));
    ASSERT_EQ(g_menu.calls, 1);
    ASSERT_EQ(g_menu.texts.size(), 1u);
    EXPECT_EQ(g_menu.texts[0], L"E&xit");
    EXPECT_FALSE(g_menu.states[ID_APP_EXIT] & MF_GRAYED) << "the application handles the exit command";
  }
}

TEST_F(AppTest, CommandsRouteViewThenDocumentThenFrameThenApplication) {
  struct Case {
    UINT id;
    const char* expected;
  } cases[] = {
      {ID_T_VIEW_DOC_FRAME, "view:302"},
      {ID_T_VIEW_ONLY, "view:301"},
      {ID_T_DOC_ONLY, "doc:300"},
      {ID_T_FRAME_APP, "frame:303"},
      {ID_T_APP_ONLY, "app:304"},
  };
  // The log is cleared for each id and compared as a whole, so a command that reached a second
  // handler after the first would fail here. 302 has three candidates and only the view may
  // answer.
  for (const Case& c : cases) {
    g_log.clear();
    F()->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    EXPECT_EQ(g_log, std::vector<std::string>{c.expected}) << c.id;
  }
  // Update UI walks the same road: a command only the document handles is enabled.
  BOOL enabled = FALSE;
  // Asks for the state without sending the command: a handler at any level of the route makes it
  // enabled, and the report export, which has none, comes back disabled.
  F()->QueryCommandState(ID_T_DOC_ONLY, &enabled, nullptr);
  EXPECT_TRUE(enabled);
  F()->QueryCommandState(ID_T_EXPORT_REPORT, &enabled, nullptr);
  EXPECT_FALSE(enabled);
}

TEST_F(AppTest, StatusBarClickablePanesSendTheirCommandLabelsDoNot) {
  CMFCRibbonStatusBar& bar = F()->m_wndStatusBar;
  ASSERT_EQ(bar.GetCount(), 2);
  ASSERT_EQ(bar.GetExCount(), 1);
  CRect client;
  ::GetClientRect(bar.GetSafeHwnd(), &client);
  EXPECT_EQ(bar.GetExElement(0)->GetRect().right, client.right - 2) << "extended panes sit on the right";
  EXPECT_EQ(bar.GetLabel(bar.GetExElement(0)), CString(L"video"));
  Click(bar.GetSafeHwnd(), bar.FindByID(ID_T_LINK)->GetRect().CenterPoint());
  Click(bar.GetSafeHwnd(), bar.FindByID(ID_T_READY)->GetRect().CenterPoint());
  Click(bar.GetSafeHwnd(), bar.FindByID(ID_T_VIDEO)->GetRect().CenterPoint());
  // Three clicks but only two entries: the middle click, on the "Ready" label, leaves no trace.
  EXPECT_EQ(g_log, (std::vector<std::string>{"frame:153", "frame:154"}));
}

TEST_F(AppTest, ContextMenuManagerShowsUpdatedMenuAndDeliversToOwner) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, ID_T_RUN, L"Run");
  ::AppendMenuW(menu, MF_STRING, ID_T_QUIT_MEASURE, L"Quit");
  {
    PopupHookScope hook(ID_T_QUIT_MEASURE);
    // The menu is handed over as it is, with no button behind it. The run item is greyed by the
    // frame's update handler before it is shown, and the pick goes as a command to the frame given
    // as owner.
    EXPECT_TRUE(theApp.GetContextMenuManager()->ShowPopupMenu(menu, 100, 100, F(), TRUE));
    EXPECT_TRUE(g_menu.states[ID_T_RUN] & MF_GRAYED);
  }
  ::DestroyMenu(menu);
  EXPECT_EQ(g_log, std::vector<std::string>{"frame:49901"});
}

// ---- docking -------------------------------------------------------------------------------

TEST_F(AppTest, PaneDocksRightFloatsToARectangleAndDocksBack) {
  // Takes the pane through its whole life: docked, refused, floated, docked again by double click,
  // by call and by drag, hidden and shown. The rectangle measured first is the reference for every
  // return, all in the frame's client coordinates.
  CPanelPane& pane = F()->m_wndPane;
  HWND hFrame = F()->GetSafeHwnd();
  CRect client;
  ::GetClientRect(hFrame, &client);
  CRect ribbon = WindowRectIn(Ribbon(), hFrame);
  CRect status = WindowRectIn(F()->m_wndStatusBar.GetSafeHwnd(), hFrame);
  CRect docked = WindowRectIn(pane.GetSafeHwnd(), hFrame);
  CRect mdi = WindowRectIn(F()->m_hWndMDIClient, hFrame);
  // Together the following checks fix the arrangement: the ribbon across the top, the status bar
  // at the bottom, the pane between them at the right edge, and the MDI client ending where the
  // pane begins.
  EXPECT_EQ(ribbon.top, 0);
  EXPECT_EQ(ribbon.Width(), client.Width());
  EXPECT_EQ(status.bottom, client.bottom);
  EXPECT_EQ(docked.right, client.right);
  EXPECT_EQ(docked.Width(), 260) << "the size the pane was given";
  EXPECT_EQ(docked.top, ribbon.bottom);
  EXPECT_EQ(docked.bottom, status.top);
  EXPECT_EQ(mdi.right, docked.left);
  EXPECT_TRUE(pane.IsDocked());
  EXPECT_TRUE(pane.IsVisible());
  // The child dialog fills the pane's work area below the caption.
  CRect work, dlg;
  ::GetClientRect(pane.GetSafeHwnd(), &work);
  ::GetClientRect(pane.m_dlg.GetSafeHwnd(), &dlg);
  EXPECT_EQ(dlg.Size(), work.Size());
  // The caption is part of the window but not of its client area, so the two heights differ by
  // exactly the caption's height.
  EXPECT_EQ(work.Height(), docked.Height() - pane.GetCaptionHeight());

  // Floating is refused while the pane says it cannot float.
  EXPECT_FALSE(pane.FloatPane(CRect(600, 40, 900, 540)));
  EXPECT_TRUE(pane.IsDocked());

  // Counters are compared with their values before the step, because earlier docking, including
  // the one at start-up, may have raised them already.
  int docksBefore = pane.m_nAfterDock;
  int floatsBefore = pane.m_nAfterFloat;
  pane.m_bFloatAllowed = TRUE;
  // Screen coordinates, and the outer rectangle of the floating window, not the pane's inner area:
  // the mini frame has to cover exactly this.
  CRect target(620, 60, 900, 560);
  ASSERT_TRUE(pane.FloatPane(target));
  PumpMessages();
  EXPECT_TRUE(pane.IsFloating());
  EXPECT_EQ(pane.m_nAfterFloat, floatsBefore + 1);
  CPaneFrameWnd* mini = pane.GetParentMiniFrame();
  ASSERT_NE(mini, nullptr);
  CRect miniRect;
  ::GetWindowRect(mini->GetSafeHwnd(), &miniRect);
  EXPECT_EQ(miniRect, target);
  EXPECT_EQ(::GetParent(pane.GetSafeHwnd()), mini->GetSafeHwnd());
  EXPECT_EQ(::GetWindow(mini->GetSafeHwnd(), GW_OWNER), hFrame);
  EXPECT_TRUE(::IsWindowVisible(mini->GetSafeHwnd()));
  CRect miniClient, paneWindow;
  ::GetClientRect(mini->GetSafeHwnd(), &miniClient);
  ::GetWindowRect(pane.GetSafeHwnd(), &paneWindow);
  // While floating, the pane fills the mini frame's client area completely.
  EXPECT_EQ(paneWindow.Size(), miniClient.Size());
  EXPECT_EQ(pane.GetCaptionHeight(), 0) << "the mini frame's caption replaces the pane's";
  EXPECT_EQ(WindowRectIn(F()->m_hWndMDIClient, hFrame).right, client.right) << "the client area takes the room";

  // Double-clicking the mini frame's caption docks the pane back at its old width.
  ::SendMessageW(mini->GetSafeHwnd(), WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(miniRect.left + 20, miniRect.top + 5));
  PumpMessages();
  EXPECT_TRUE(pane.IsDocked());
  EXPECT_EQ(pane.GetParentMiniFrame(), nullptr);
  EXPECT_EQ(::GetParent(pane.GetSafeHwnd()), hFrame);
  EXPECT_EQ(pane.m_nAfterDock, docksBefore + 1) << "the end-of-dock hook runs";
  EXPECT_FALSE(pane.m_bFloatAllowed) << "the hook switched floating off again";
  CRect back = WindowRectIn(pane.GetSafeHwnd(), hFrame);
  EXPECT_EQ(back, docked);
  EXPECT_EQ(WindowRectIn(F()->m_hWndMDIClient, hFrame).right, back.left);

  // The same through the frame, after a float, and hiding/showing re-lays the frame.
  pane.m_bFloatAllowed = TRUE;
  ASSERT_TRUE(pane.FloatPane(target));
  // Docks straight from the floating state by a call on the frame. The comparison with the first
  // rectangle shows that the floating size of 280 x 500 did not replace the docked width.
  F()->DockPane(&pane, AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(WindowRectIn(pane.GetSafeHwnd(), hFrame), docked);
  F()->ShowPane(&pane, FALSE, FALSE, FALSE);
  EXPECT_FALSE(pane.IsVisible());
  EXPECT_EQ(WindowRectIn(F()->m_hWndMDIClient, hFrame).right, client.right);
  F()->ShowPane(&pane, TRUE, FALSE, TRUE);
  EXPECT_EQ(WindowRectIn(pane.GetSafeHwnd(), hFrame), docked);

  // Dragging the floating window over the frame's right edge docks it when the drag ends.
  pane.m_bFloatAllowed = TRUE;
  ASSERT_TRUE(pane.FloatPane(target));
  mini = pane.GetParentMiniFrame();
  ASSERT_NE(mini, nullptr);
  // Turned into screen coordinates because the cursor is placed with them, 10 pixels inside the
  // frame's right edge. The three messages that follow play the start, one step and the end of a
  // drag by the window's caption.
  CRect frameClient;
  ::GetClientRect(hFrame, &frameClient);
  ::MapWindowPoints(hFrame, nullptr, reinterpret_cast<POINT*>(&frameClient), 2);
  ::SetCursorPos(frameClient.right - 10, frameClient.top + frameClient.Height() / 2);
  ::SendMessageW(mini->GetSafeHwnd(), WM_ENTERSIZEMOVE, 0, 0);
  ::SendMessageW(mini->GetSafeHwnd(), WM_MOVE, 0, MAKELPARAM(700, 100));
  ::SendMessageW(mini->GetSafeHwnd(), WM_EXITSIZEMOVE, 0, 0);
  PumpMessages();
  EXPECT_TRUE(pane.IsDocked());
  EXPECT_EQ(WindowRectIn(pane.GetSafeHwnd(), hFrame), docked);

  // The caption's close button hides the pane; the client area takes the room.
  CRect paneScreen;
  ::GetWindowRect(pane.GetSafeHwnd(), &paneScreen);
  ::SendMessageW(pane.GetSafeHwnd(), WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(paneScreen.right - 8, paneScreen.top + 8));
  EXPECT_FALSE(pane.IsVisible());
  EXPECT_EQ(WindowRectIn(F()->m_hWndMDIClient, hFrame).right, client.right);
  // Asks the pane which part lies at the point that was just pressed. Messages to the non-client
  // area carry screen coordinates, so the same pair of numbers serves for both.
  EXPECT_EQ((UINT)::SendMessageW(pane.GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(paneScreen.right - 8, paneScreen.top + 8)),
            (UINT)HTCLOSE);
  // Brings the pane back, since the tests that follow expect to find it docked and visible.
  F()->ShowPane(&pane, TRUE, FALSE, FALSE);
  EXPECT_EQ(WindowRectIn(pane.GetSafeHwnd(), hFrame), docked);
}

BOOL CALLBACK CollectMonitor(HMONITOR h, HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(h);
  // TRUE asks for the next monitor, so the list ends up complete.
  return TRUE;
}

// Runs its checks only on a display with two monitors (tools/with-two-monitors.sh).
TEST_F(AppTest, PaneFloatsOntoTheSecondMonitorAndComesBack) {
  std::vector<HMONITOR> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  MONITORINFO second{};
  second.cbSize = sizeof(second);
  HMONITOR hSecond = nullptr;
  // Picks a monitor that is not the primary one; with more than two the last of them is used. The
  // handle stays null when there is none, and the test is skipped.
  for (HMONITOR h : monitors) {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (::GetMonitorInfoW(h, &mi) && !(mi.dwFlags & MONITORINFOF_PRIMARY)) {
      second = mi;
      hSecond = h;
    }
  }
  if (hSecond == nullptr) GTEST_SKIP() << "one monitor";
  CPanelPane& pane = F()->m_wndPane;
  HWND hFrame = F()->GetSafeHwnd();
  CRect docked = WindowRectIn(pane.GetSafeHwnd(), hFrame);
  // As wide as the docked pane and as high as the whole monitor, which resembles a panel moved
  // over to a second screen.
  CRect target(second.rcMonitor.left, second.rcMonitor.top, second.rcMonitor.left + docked.Width(),
               second.rcMonitor.bottom);
  pane.m_bFloatAllowed = TRUE;
  ASSERT_TRUE(pane.FloatPane(target));
  ASSERT_NE(pane.GetParentMiniFrame(), nullptr);
  HWND mini = pane.GetParentMiniFrame()->GetSafeHwnd();
  CRect r;
  ::GetWindowRect(mini, &r);
  EXPECT_EQ(r, target);
  CRect onSecond;
  onSecond.IntersectRect(&r, &second.rcMonitor);
  // The intersection equals the rectangle itself only if no part of the window lies outside the
  // monitor.
  EXPECT_EQ(onSecond, r) << "the floating pane lies wholly on the second monitor";
  EXPECT_TRUE(::IsWindowVisible(mini));
  F()->DockPane(&pane, AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_TRUE(pane.IsDocked());
  EXPECT_EQ(WindowRectIn(pane.GetSafeHwnd(), hFrame), docked);
}

TEST_F(AppTest, ResizedPaneKeepsItsNewWidth) {
  CPanelPane& pane = F()->m_wndPane;
  HWND hFrame = F()->GetSafeHwnd();
  // Of the requested 330 x 100 only the width is used. A docked pane takes its height from the
  // frame, and the layout keeps its right edge on the frame's.
  pane.SetWindowPos(nullptr, 0, 0, 330, 100, SWP_NOMOVE | SWP_NOZORDER);
  CRect client;
  ::GetClientRect(hFrame, &client);
  CRect r = WindowRectIn(pane.GetSafeHwnd(), hFrame);
  EXPECT_EQ(r.Width(), 330);
  EXPECT_EQ(r.right, client.right);
  EXPECT_EQ(r.top, WindowRectIn(Ribbon(), hFrame).bottom) << "the height stays the frame's";
  // Restores the width that the other docking tests expect.
  pane.SetWindowPos(nullptr, 0, 0, 260, 100, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(WindowRectIn(pane.GetSafeHwnd(), hFrame).Width(), 260);
}

// The splitter's drag ends where the button comes up, though the cursor, read when the messages
// are handled, still stands where an earlier motion left it (a busy machine handles them late).
TEST_F(AppTest, ASplitterDragReleasedRightAfterItsLastMoveEndsAtThePointer) {
  CPanelPane& pane = F()->m_wndPane;
  HWND hPane = pane.GetSafeHwnd();
  CRect before;
  ::GetWindowRect(hPane, &before);
  // One pixel inside the left edge, where a pane docked on the right has its splitter; the hit
  // test below confirms that before anything is dragged.
  const CPoint grip(before.left + 1, before.top + before.Height() / 2);
  ASSERT_EQ((UINT)::SendMessageW(hPane, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), (UINT)HTLEFT);
  // Turns a screen point into the pane's client coordinates, which mouse messages for the client
  // area carry, unlike the press on the border further down.
  auto at = [&](int x, int y) {
    POINT p{x, y};
    ::ScreenToClient(hPane, &p);
    return MAKELPARAM(p.x, p.y);
  };
  // Offsets from the starting point of the last move and of the release. In the first drag the
  // cursor rests at -40 but the button comes up at -120, so the edge has to end 120 to the left.
  // From 260 wide the pane goes to 380, 460 and 430.
  const struct {
    int lastMove, release;
  } drags[] = {{-40, -120}, {-200, -80}, {30, 0}};
  for (const auto& d : drags) {
    CRect from;
    ::GetWindowRect(hPane, &from);
    const CPoint g(from.left + 1, grip.y);
    ::SetCursorPos(g.x + d.lastMove, g.y);
    // Handles the mouse messages caused by placing the cursor, so they do not mix with the posted
    // ones. The moves and the release are queued before the press is sent, because the press runs
    // the whole drag before it returns and takes them from the queue.
    PumpMessages();
    ::PostMessageW(hPane, WM_MOUSEMOVE, MK_LBUTTON, at(g.x + d.lastMove / 2, g.y));
    ::PostMessageW(hPane, WM_MOUSEMOVE, MK_LBUTTON, at(g.x + d.lastMove, g.y));
    ::PostMessageW(hPane, WM_LBUTTONUP, 0, at(g.x + d.release, g.y));
    ::SendMessageW(hPane, WM_NCLBUTTONDOWN, HTLEFT, MAKELPARAM(g.x, g.y));
    // The drag is over by now, and each round starts again from where the last one left the edge.
    // Only the left edge may have moved, by exactly the release offset.
    CRect to;
    ::GetWindowRect(hPane, &to);
    EXPECT_EQ(to.left, from.left + d.release) << "last move " << d.lastMove << ", released at " << d.release;
    EXPECT_EQ(to.right, from.right);
    EXPECT_EQ(::GetCapture(), nullptr) << "the drag is over";
  }
  pane.SetWindowPos(nullptr, 0, 0, before.Width(), before.Height(), SWP_NOMOVE | SWP_NOZORDER);
  PumpMessages();
}

// A layout that finds every bar and the client area in place moves none of them; a narrower
// frame moves each.
TEST_F(AppTest, ALayoutMovesOnlyWhatIsOutOfPlace) {
  HWND hFrame = F()->GetSafeHwnd();
  const std::vector<HWND> placed = {Ribbon(), F()->m_wndStatusBar.GetSafeHwnd(), F()->m_wndPane.GetSafeHwnd(),
                                    F()->m_hWndMDIClient};
  CRect frame;
  ::GetWindowRect(hFrame, &frame);
  {
    // The counts run from here to the end of the block and are not reset in between. As the first
    // layout must leave them at 0, any move seen later comes from the resize.
    testsupport::MoveCounter counter(placed);
    F()->RecalcLayout();
    for (HWND h : placed) EXPECT_EQ(0, counter.Moves(h)) << "in place: " << ::GetDlgCtrlID(h);
    ::SetWindowPos(hFrame, nullptr, 0, 0, frame.Width() - 40, frame.Height() - 30,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // At least one and not exactly one, because a single resize may lead to more than one layout.
    for (HWND h : placed) EXPECT_LE(1, counter.Moves(h)) << "the frame narrower: " << ::GetDlgCtrlID(h);
  }
  CRect client;
  ::GetClientRect(hFrame, &client);
  EXPECT_EQ(WindowRectIn(Ribbon(), hFrame).right, client.right);
  EXPECT_EQ(WindowRectIn(F()->m_wndStatusBar.GetSafeHwnd(), hFrame).bottom, client.bottom);
  EXPECT_EQ(WindowRectIn(F()->m_wndPane.GetSafeHwnd(), hFrame).right, client.right);
  ::SetWindowPos(hFrame, nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The host's panel view: a scroll view created straight in the pane, deleting itself.
class CPaneScrollView : public CScrollView {
 public:
  // Counts living objects, so the test can tell after DestroyWindow that the view has deleted
  // itself; it must not delete it as well.
  static int s_alive;
  CPaneScrollView() { ++s_alive; }
  ~CPaneScrollView() override { --s_alive; }
  void OnDraw(CDC*) override {}
};
int CPaneScrollView::s_alive = 0;

TEST_F(AppTest, ScrollViewInThePaneScrollsItsChildAndDeletesItself) {
  CPanelPane& pane = F()->m_wndPane;
  CRect work;
  ::GetClientRect(pane.GetSafeHwnd(), &work);
  auto* view = new CPaneScrollView;
  ASSERT_TRUE(view->CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, work, &pane, 65537));
  HWND hView = view->GetSafeHwnd();
  // The content is 640 wide and the pane about 260, so a horizontal scroll bar has to appear.
  view->SetScrollSizes(MM_TEXT, CSize(640, 600));
  EXPECT_TRUE(view->GetStyle() & WS_HSCROLL) << "a 640-wide panel does not fit the pane";
  HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, hView, nullptr, nullptr, nullptr);
  CRect before = WindowRectIn(child, hView);
  ::SendMessageW(hView, WM_HSCROLL, SB_LINEDOWN, 0);
  ::SendMessageW(hView, WM_HSCROLL, SB_LINEDOWN, 0);
  // The step for one line is left open; the test asks for the position reached and uses that
  // number for the scroll bar and for the child window alike.
  CPoint pos = view->GetScrollPosition();
  EXPECT_GT(pos.x, 0);
  EXPECT_EQ(::GetScrollPos(hView, SB_HORZ), pos.x);
  EXPECT_EQ(WindowRectIn(child, hView).left, before.left - pos.x) << "children move with the content";
  ::SendMessageW(hView, WM_HSCROLL, SB_BOTTOM, 0);
  CRect client;
  ::GetClientRect(hView, &client);
  // Scrolling to the end stops when the right edge of the content meets the right edge of the
  // client area, not at 640.
  EXPECT_EQ(view->GetScrollPosition().x, 640 - client.Width());
  view->ScrollToPosition(CPoint(0, 0));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));

  // A click makes it the frame's active view; once it is gone, commands still route safely.
  ::SendMessageW(hView, WM_MOUSEACTIVATE, (WPARAM)F()->GetSafeHwnd(), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  ::DestroyWindow(hView);
  EXPECT_EQ(CPaneScrollView::s_alive, 0);
  // The frame must not keep a pointer to the deleted view. The command sent next then goes to the
  // document's view again.
  EXPECT_EQ(F()->GetActiveView(), nullptr);
  F()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_T_VIEW_ONLY, 0), 0);
  EXPECT_EQ(g_log, std::vector<std::string>{"view:301"});
}

// ---- profile -------------------------------------------------------------------------------

DWORD ReadDword(const std::wstring& key, const wchar_t* value, bool* found) {
  // The lookup accepts only a DWORD, so a missing value and one of another type both report found
  // as false. Callers need that flag, since 0 can also be a stored value.
  DWORD v = 0, size = sizeof(v);
  *found = ::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &v, &size) == ERROR_SUCCESS;
  return v;
}

TEST_F(AppTest, ProfileValuesLandInTheRegistry) {
  bool found = false;
  EXPECT_EQ(ReadDword(ProfileKeyPath(L"Settings"), L"First", &found), 1u);
  EXPECT_TRUE(found) << "the first run wrote Settings/First";

  EXPECT_TRUE(theApp.WriteProfileInt(L"Settings", L"DualMonitor", 1));
  EXPECT_EQ(ReadDword(ProfileKeyPath(L"Settings"), L"DualMonitor", &found), 1u);
  EXPECT_TRUE(found);
  EXPECT_EQ(theApp.GetProfileInt(L"Settings", L"DualMonitor", 0), 1u);

  EXPECT_TRUE(theApp.WriteProfileString(L"Settings", L"Panel", L"车床 V70B"));
  wchar_t text[64] = {0};
  // The registry function counts in bytes, so the size of the whole array is passed and not its
  // number of characters.
  DWORD size = sizeof(text);
  ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, ProfileKeyPath(L"Settings").c_str(), L"Panel", RRF_RT_REG_SZ, nullptr,
                           text, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(text, L"车床 V70B");
  EXPECT_EQ(theApp.GetProfileString(L"Settings", L"Panel"), CString(L"车床 V70B"));

  // The workspace values live under the registry base.
  EXPECT_TRUE(theApp.WriteInt(L"Zoom", 7));
  EXPECT_EQ(ReadDword(ProfileKeyPath(L"Workspace"), L"Zoom", &found), 7u);
  EXPECT_EQ(theApp.GetInt(L"Zoom", 0), 7);
  EXPECT_TRUE(theApp.WriteSectionInt(L"WindowPlacement", L"Flags", 2));
  EXPECT_EQ(ReadDword(ProfileKeyPath(L"Workspace\\WindowPlacement"), L"Flags", &found), 2u);

  // A value of the wrong type reads as the default; missing ones too.
  EXPECT_TRUE(theApp.WriteProfileString(L"Settings", L"Broken", L"abc"));
  EXPECT_EQ((int)theApp.GetProfileInt(L"Settings", L"Broken", -1), -1);
  EXPECT_EQ((int)theApp.GetProfileInt(L"Settings", L"Missing", -1), -1);
  EXPECT_EQ(theApp.GetProfileString(L"Settings", L"Missing", L"dflt"), CString(L"dflt"));

  // Deleting an entry and a section.
  EXPECT_TRUE(theApp.WriteProfileString(L"Settings", L"Panel", nullptr));
  EXPECT_EQ(theApp.GetProfileString(L"Settings", L"Panel", L"gone"), CString(L"gone"));
  // Removes the workspace key with its subkeys, here both the zoom value and the window placement
  // flags, while "Settings" beside it stays.
  EXPECT_TRUE(theApp.CleanState());
  EXPECT_EQ(theApp.GetInt(L"Zoom", -5), -5);
  EXPECT_EQ(theApp.GetSectionInt(L"WindowPlacement", L"Flags", -5), -5);
  EXPECT_EQ(theApp.GetProfileInt(L"Settings", L"DualMonitor", 0), 1u) << "CleanState keeps other sections";
}

TEST_F(AppTest, FirstRunCleanedTheSavedStates) {
  // Holds as long as the application was started only once since SetUpTestSuite deleted the key. A
  // restart finds "First" written and sets the member to FALSE, so this test has to run before the
  // one that closes the frame.
  EXPECT_TRUE(theApp.m_bFirstRun);
  // Starts as true, so only a lookup that really fails to find the value can satisfy the check.
  bool found = true;
  ReadDword(WindowPlacementKey(), L"MainWindowRect", &found);
  EXPECT_FALSE(found);
}

// ---- life cycle ----------------------------------------------------------------------------

TEST(AppLifeCycle, ExitInstanceRunsAfterInitInstanceReturnsFalse) {
  // The counters go up with each start and end in the process, so the test compares with their
  // values from before and not with fixed numbers.
  int exits = theApp.m_nExitCalls, inits = theApp.m_nInitCalls;
  theApp.m_bFailInit = TRUE;
  // Runs the framework's complete entry path, as the executable's entry point does, and returns at
  // once because the start fails.
  AfxWinMain(::GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOWNORMAL);
  theApp.m_bFailInit = FALSE;
  EXPECT_EQ(theApp.m_nInitCalls, inits + 1);
  EXPECT_EQ(theApp.m_nExitCalls, exits + 1);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  EXPECT_EQ(g_docsAlive, 0);
}

TEST(AppLifeCycle, MessageLoopEndsWhenTheMainFrameCloses) {
  int exits = theApp.m_nExitCalls;
  theApp.m_bCloseAfterInit = TRUE;
  // A WM_QUIT still in the queue would end the loop before the posted WM_CLOSE is handled, and the
  // frame would still be open.
  DrainQuit();
  AfxWinMain(::GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOWNORMAL);
  theApp.m_bCloseAfterInit = FALSE;
  EXPECT_EQ(theApp.m_nExitCalls, exits + 1);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  EXPECT_EQ(g_docsAlive, 0) << "the document went with its view";
  EXPECT_FALSE(theApp.m_bFirstRun) << "Settings/First was written by the first run";
}

// ---- message boxes -------------------------------------------------------------------------

HWND g_boxOwner = nullptr;
// Stands in for the message box: it notes the owner the framework has chosen and answers OK, so no
// window opens and the test does not wait.
int RecordBoxOwner(HWND owner, LPCWSTR, LPCWSTR, UINT, void*) {
  g_boxOwner = owner;
  return IDOK;
}

// A box asked for while a modeless dialog of the main frame is active (owned through another
// popup, as the host's tool dialog is owned by its 3-D view's popup) belongs to that dialog; with
// the frame itself or another program's window active it belongs to the frame.
TEST_F(AppTest, AMessageBoxBelongsToTheActiveWindowOfTheMainFrame) {
  const HWND frame = F()->GetSafeHwnd();
  // Builds the chain from frame to popup to dialog through the owner argument. The search for the
  // box's owner has to follow more than one step to see that the dialog belongs to the frame.
  const HWND popup = ::CreateWindowExW(0, L"STATIC", L"popup", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, frame, nullptr,
                                       nullptr, nullptr);
  const HWND dialog = ::CreateWindowExW(0, L"STATIC", L"dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 80, 80,
                                        popup, nullptr, nullptr, nullptr);
  // Has no owner, so although it is in the same thread it stands for a window that has nothing to
  // do with the frame.
  const HWND stranger = ::CreateWindowExW(0, L"STATIC", L"stranger", WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 30, 80,
                                          80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(popup && dialog && stranger);
  AfxSetMessageBoxHook(RecordBoxOwner);
  const struct {
    HWND active, owner;
    const char* what;
  } cases[] = {{dialog, dialog, "the frame's dialog"}, {frame, frame, "the frame"}, {stranger, frame, "a stranger"}};
  for (const auto& c : cases) {
    ::SetActiveWindow(c.active);
    PumpMessages();
    // Makes sure the starting situation was really reached; otherwise a wrong owner could not be
    // told from a failed activation.
    ASSERT_EQ(::GetActiveWindow(), c.active) << c.what;
    // Cleared for each case so that an owner from the previous round cannot pass as this round's
    // result.
    g_boxOwner = nullptr;
    AfxMessageBox(L"box", MB_OK);
    EXPECT_EQ(g_boxOwner, c.owner) << c.what << " active";
  }
  AfxSetMessageBoxHook(nullptr);
  ::DestroyWindow(stranger);
  ::DestroyWindow(dialog);
  ::DestroyWindow(popup);
  ::SetActiveWindow(frame);
  PumpMessages();
}

// ---- file dialogs --------------------------------------------------------------------------

struct DialogAnswer {
  // Carries data both ways: result and path are what the hook is to answer, the other fields
  // record what the hook saw of the dialog.
  INT_PTR result;
  std::wstring path;
  BOOL sawOpen = FALSE;
  std::wstring defExt;
  std::wstring filter;
};

// Answers in place of the system's dialog. The path is set even when the result is a cancel, which
// lets the test check that a cancelled dialog does not take it over.
INT_PTR AnswerFileDialog(CFileDialog& dlg, CString& path, void* ctx) {
  auto* a = static_cast<DialogAnswer*>(ctx);
  a->sawOpen = dlg.IsOpenDialog();
  a->defExt = (LPCWSTR)dlg.GetDefExt();
  a->filter = (LPCWSTR)dlg.GetFilterText();
  path = a->path.c_str();
  return a->result;
}

// A frame that sets its own icon while it is created, as the program's frame does from its icon file.
class CIconFrame : public CFrameWnd {
 public:
  // Has to be set before LoadFrame, because OnCreate reads it while the window is being made.
  HICON m_hOwn = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (m_hOwn != nullptr) {
      // Happens inside WM_CREATE, before LoadFrame has finished. The frame's resource icon must
      // therefore not be written over an icon that is already there.
      SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)m_hOwn);
      SendMessage(WM_SETICON, ICON_BIG, (LPARAM)m_hOwn);
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CIconFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(AppFrameIcons, TheResourceIconIsTheDefaultAndTheFramesOwnIconStays) {
  // An icon shared by the system, so it is not destroyed here. It differs from the resource's
  // icon, which is what the comparison below needs.
  const HICON own = ::LoadIconW(nullptr, IDI_WARNING);
  for (const bool setsItsOwn : {false, true}) {
    SCOPED_TRACE(setsItsOwn ? "a frame with its own icon" : "a frame without");
    auto* frame = new CIconFrame;  // deleted by the window's end
    if (setsItsOwn) frame->m_hOwn = own;
    ASSERT_TRUE(frame->LoadFrame(IDR_APPFRAME, WS_OVERLAPPEDWINDOW));
    const HWND hwnd = frame->GetSafeHwnd();
    for (const WPARAM kind : {ICON_SMALL, ICON_BIG}) {
      const HICON shown = (HICON)::SendMessageW(hwnd, WM_GETICON, kind, 0);
      ASSERT_NE(nullptr, shown);
      if (setsItsOwn) EXPECT_EQ(own, shown);
      else EXPECT_NE(own, shown);
    }
    ::DestroyWindow(hwnd);
  }
}

TEST(AppFileDialog, HookAnswersOpenAndSaveDialogs) {
  std::wstring dir = testsupport::ScratchDir(L"afx_app_dialogs");
  // Really created, because an open dialog with OFN_FILEMUSTEXIST has to tell this name from one
  // that does not exist.
  std::wstring existing = dir + L"\\part.cnc";
  HANDLE f = ::CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(f);
  // Pairs of description and pattern separated by bars, with two bars at the end. The hook must
  // get the text back unchanged.
  const wchar_t* filter = L"CNC (*.cnc)|*.cnc|NC (*.nc)|*.nc|Text (*.txt)|*.txt||";
  // Each case gives the typed name and the expected outcome. Saving "new" becomes "new.cnc" while
  // "new.nc" keeps its ending; opening a missing file, an explicit cancel and a name of blanks all
  // end as a cancel with empty names.
  struct Case {
    BOOL open;
    INT_PTR answer;
    std::wstring typed;
    INT_PTR expected;
    std::wstring path;
    const wchar_t* name;
  } cases[] = {
      {FALSE, IDOK, dir + L"\\new", IDOK, dir + L"\\new.cnc", L"new.cnc"},
      {FALSE, IDOK, dir + L"\\new.nc", IDOK, dir + L"\\new.nc", L"new.nc"},
      {TRUE, IDOK, existing, IDOK, existing, L"part.cnc"},
      {TRUE, IDOK, dir + L"\\missing.cnc", IDCANCEL, L"", L""},
      {TRUE, IDCANCEL, existing, IDCANCEL, L"", L""},
      {FALSE, IDOK, L"   ", IDCANCEL, L"", L""},
  };
  for (const Case& c : cases) {
    DialogAnswer a;
    a.result = c.answer;
    a.path = c.typed;
    // The hook keeps a pointer to this round's local answer, so it is set anew in each round and
    // removed after the loop.
    CFileDialog::SetTestHook(AnswerFileDialog, &a);
    // The default extension is given with a dot, and the hook's record expects it without one.
    CFileDialog dlg(c.open, L".cnc", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter);
    EXPECT_EQ(dlg.DoModal(), c.expected) << c.typed.c_str();
    EXPECT_EQ(std::wstring((LPCWSTR)dlg.GetPathName()), c.path);
    EXPECT_STREQ((LPCWSTR)dlg.GetFileName(), c.name);
    EXPECT_EQ(a.sawOpen, c.open);
    EXPECT_EQ(a.defExt, L"cnc");
    EXPECT_EQ(a.filter, filter);
  }
  CFileDialog::SetTestHook(nullptr);
}

// The system's own file dialog, seen from a second thread: whom it belongs to and whether the frame
// takes clicks while it is up; it is then cancelled.
struct SeenDialog {
  HWND dialog = nullptr, owner = nullptr;
  // Begins as TRUE, so the later check for a disabled frame passes only if the watching thread
  // really saw it disabled.
  BOOL frameEnabled = TRUE;
  RECT rect = {};
};

// Finds a visible window of this process with the system's standard dialog class, which file
// dialogs and message boxes share. FALSE ends the search at the first match, TRUE moves on to the
// next window.
BOOL CALLBACK FindOwnDialog(HWND h, LPARAM param) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  wchar_t cls[16] = {};
  ::GetClassNameW(h, cls, 16);
  if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(h) || lstrcmpW(cls, L"#32770") != 0) return TRUE;
  *reinterpret_cast<HWND*>(param) = h;
  return FALSE;
}

// Runs in a second thread because the first is held inside the modal dialog. It looks up to 400
// times, 50 ms apart, for about 20 seconds, records what it sees and then cancels the dialog,
// which lets the first thread go on.
DWORD WINAPI WatchFileDialog(LPVOID param) {
  auto* seen = static_cast<std::pair<SeenDialog*, HWND>*>(param);
  for (int i = 0; i < 400 && seen->first->dialog == nullptr; ++i) {
    HWND found = nullptr;
    ::EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&found));
    if (found != nullptr) {
      // The dialog's owner is disabled once the dialog stands.
      for (int j = 0; j < 600 && ::IsWindowEnabled(seen->second); ++j) ::Sleep(50);
      seen->first->owner = ::GetWindow(found, GW_OWNER);
      seen->first->frameEnabled = ::IsWindowEnabled(seen->second);
      ::GetWindowRect(found, &seen->first->rect);
      // Filled in last, after owner, state and rectangle: it ends the search loop and is the sign
      // by which the test knows that a dialog was found.
      seen->first->dialog = found;
      ::PostMessageW(found, WM_COMMAND, IDCANCEL, 0);
      return 0;
    }
    ::Sleep(50);
  }
  return 0;
}

// Given no owner (as the program's own commands ask), a file dialog belongs to the main frame like
// every modal dialog: the frame takes no click under it, and when it closes the frame is activated,
// not whatever window lies under the dialog. Given a view, the view's frame.
TEST_F(AppTest, AFileDialogBelongsToTheMainFrame) {
  const HWND frame = F()->GetSafeHwnd();
  CFrameWnd* child = F()->MDIGetActive();
  CView* view = child != nullptr ? child->GetActiveView() : nullptr;
  ASSERT_NE(view, nullptr);
  const struct {
    BOOL open;
    CWnd* owner;
    const char* what;
  } cases[] = {{TRUE, nullptr, "open, no owner"}, {FALSE, nullptr, "save, no owner"}, {TRUE, view, "open, the view"}};
  for (const auto& c : cases) {
    SeenDialog seen;
    // Both objects live on this thread's stack and the watcher writes to them, so each round waits
    // for the thread before they go out of scope.
    std::pair<SeenDialog*, HWND> param(&seen, frame);
    // Started before DoModal, which does not return until someone closes the dialog.
    HANDLE watcher = ::CreateThread(nullptr, 0, WatchFileDialog, &param, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    CFileDialog dlg(c.open, L".cnc", nullptr, OFN_HIDEREADONLY, L"CNC (*.cnc)|*.cnc||", c.owner);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.what;
    ::WaitForSingleObject(watcher, 30000);
    ::CloseHandle(watcher);
    ASSERT_NE(seen.dialog, nullptr) << c.what;
    // Holds for the view as well: the owner of a dialog is a top-level window, so the view inside
    // the child frame leads to the main frame too.
    EXPECT_EQ(seen.owner, frame) << c.what;
    EXPECT_FALSE(seen.frameEnabled) << c.what;
    // Once the dialog is closed the frame must accept input again.
    EXPECT_TRUE(::IsWindowEnabled(frame)) << c.what;
    PumpMessages();
  }
}

// A file dialog and a box anchored to a window stand centred over the window they belong to, not
// at the screen's corner or centre: the frame moved away from both first.
TEST_F(AppTest, FileDialogsAndAnchoredBoxesStandOverTheirWindow) {
  const HWND frame = F()->GetSafeHwnd();
  RECT old;
  ::GetWindowRect(frame, &old);
  ::SetWindowPos(frame, nullptr, 260, 140, 760, 560, SWP_NOZORDER);
  PumpMessages();
  RECT fr;
  ::GetWindowRect(frame, &fr);
  auto centre = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  {
    SeenDialog seen;
    std::pair<SeenDialog*, HWND> param(&seen, frame);
    HANDLE watcher = ::CreateThread(nullptr, 0, WatchFileDialog, &param, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    CFileDialog dlg(TRUE, L".cnc", nullptr, OFN_HIDEREADONLY, L"CNC (*.cnc)|*.cnc||", nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ::WaitForSingleObject(watcher, 30000);
    ::CloseHandle(watcher);
    ASSERT_NE(seen.dialog, nullptr);
    // The dialog may still fit its own size after it was placed: near the centre is enough.
    EXPECT_NEAR(centre(seen.rect).x, centre(fr).x, 16);
    EXPECT_NEAR(centre(seen.rect).y, centre(fr).y, 16);
    PumpMessages();
  }
  // A child window of the frame anchors this module's boxes (as a plug-in's panel does).
  static HWND s_anchor = nullptr;
  // Placed off the middle on purpose. Its centre is at (570, 240) in the frame's client area,
  // while the 760 wide frame has its middle near 380, so a box centred on the frame would miss by
  // far more than the one pixel allowed.
  s_anchor = ::CreateWindowExW(0, L"STATIC", L"anchor", WS_CHILD | WS_VISIBLE, 420, 40, 300, 400, frame, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(s_anchor, nullptr);
  AfxSetMessageBoxAnchor([]() -> HWND { return s_anchor; });
  {
    SeenDialog seen;
    std::pair<SeenDialog*, HWND> param(&seen, frame);
    HANDLE watcher = ::CreateThread(nullptr, 0, WatchFileDialog, &param, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    // The cancel button is needed because the watcher closes the box with IDCANCEL.
    AfxMessageBox(L"anchored", MB_OKCANCEL);
    ::WaitForSingleObject(watcher, 30000);
    ::CloseHandle(watcher);
    ASSERT_NE(seen.dialog, nullptr);
    // The anchor decides only the place; the owner is still the main frame, not the child window.
    EXPECT_EQ(seen.owner, frame);
    RECT ar;
    ::GetWindowRect(s_anchor, &ar);
    EXPECT_NEAR(centre(seen.rect).x, centre(ar).x, 1);
    EXPECT_NEAR(centre(seen.rect).y, centre(ar).y, 1);
  }
  // Removed before the window is destroyed, so no later box is placed by a handle that is no
  // longer valid.
  AfxSetMessageBoxAnchor(nullptr);
  ::DestroyWindow(s_anchor);
  ::SetWindowPos(frame, nullptr, old.left, old.top, old.right - old.left, old.bottom - old.top, SWP_NOZORDER);
  PumpMessages();
}

// ---- images --------------------------------------------------------------------------------

TEST(AppImages, ToolBarImagesCutAStripWithTransparentKey) {
  if (g_toolbarBmp.empty()) g_toolbarBmp = WriteToolbarBmp();
  CMFCToolBarImages images;
  images.SetImageSize(CSize(16, 16));
  ASSERT_TRUE(images.Load(g_toolbarBmp.c_str()));
  EXPECT_EQ(images.GetCount(), 2);
  EXPECT_FALSE(images.Load(L"Z:\\no\\such.bmp"));
  // Loaded again after the failed attempt, so the drawing below does not depend on what a failed
  // Load leaves in the list.
  ASSERT_TRUE(images.Load(g_toolbarBmp.c_str()));

  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 40, 20);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  RECT all = {0, 0, 40, 20};
  ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(images.DrawEx(mem, 0, 0, 0));
  // Image 1 is drawn 20 pixels to the right, so its centre (8, 8) is found at (28, 8). Index 2 is
  // one past the end and must be refused.
  EXPECT_TRUE(images.DrawEx(mem, 20, 0, 1));
  EXPECT_FALSE(images.DrawEx(mem, 0, 0, 2));
  EXPECT_EQ(::GetPixel(mem, 8, 8), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(mem, 0, 0), RGB(255, 255, 255)) << "the grey border is transparent";
  EXPECT_EQ(::GetPixel(mem, 28, 8), RGB(0, 0, 255));
  // The icon belongs to the caller and is destroyed at the end. It is drawn on a fresh white
  // ground, so the white at (1, 1) shows that the grey border became transparent in the icon too.
  HICON icon = images.ExtractIcon(1);
  ASSERT_NE(icon, nullptr);
  ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ::DrawIconEx(mem, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(::GetPixel(mem, 8, 8), RGB(0, 0, 255));
  EXPECT_EQ(::GetPixel(mem, 1, 1), RGB(255, 255, 255));
  ::DestroyIcon(icon);
  EXPECT_EQ(images.ExtractIcon(5), nullptr);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
}

TEST(AppLook, VisualManagerStylesAndBadStyleFallsBack) {
  EXPECT_TRUE(CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_ObsidianBlack));
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
  COLORREF black = CMFCVisualManager::GetInstance()->GetColors().barTop;
  // A number outside the known styles reports failure and also switches back to the blue look. The
  // colour compared below comes from the manager in use, so the change has to reach it at once.
  EXPECT_FALSE(CMFCVisualManagerOffice2007::SetStyle((CMFCVisualManagerOffice2007::Style)17));
  EXPECT_EQ(CMFCVisualManagerOffice2007::GetStyle(), CMFCVisualManagerOffice2007::Office2007_LunaBlue);
  EXPECT_NE(CMFCVisualManager::GetInstance()->GetColors().barTop, black);
  CMFCVisualManager::DestroyInstance();
  EXPECT_NE(CMFCVisualManager::GetInstance(), nullptr) << "a default manager is made on demand";
  // Leaves no manager behind, so a later one starts afresh.
  CMFCVisualManager::DestroyInstance();
}

// ---- what the user sees --------------------------------------------------------------------

bool Near(COLORREF a, COLORREF b, int tol) {
  // Compares each channel by itself: a colour is near only if red, green and blue are all within
  // the tolerance, so a large error in one is not balanced by the others.
  return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

TEST_F(AppTest, ScreenshotShowsRibbonViewAndDockedPane) {
  HWND hFrame = F()->GetSafeHwnd();
  ::SetForegroundWindow(hFrame);
  CView* view = F()->MDIGetActive()->GetActiveView();
  ASSERT_NE(view, nullptr);
  ::SetFocus(view->GetSafeHwnd());  // the pane's caption is drawn inactive
  // The activation comes back through the X server.
  testsupport::PumpUntil([&] { return ::GetForegroundWindow() == hFrame && ::GetFocus() == view->GetSafeHwnd(); });
  // Kept beside the test program for a person to look at; the checks below work on a second
  // capture held in memory.
  std::wstring bmp = testsupport::BinaryDir() + L"\\afx_app_frame.bmp";
  ASSERT_TRUE(testsupport::SaveClientBmp(hFrame, bmp));

  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  ASSERT_TRUE(testsupport::CaptureClient(hFrame, w, h, px));
  auto at = [&](CPoint p) {
    // The pixels lie row by row with red in the third byte, while a COLORREF has red in the
    // lowest, so the channels are taken apart and put together again.
    DWORD v = px[(size_t)p.y * w + p.x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  CRect ribbon = WindowRectIn(Ribbon(), hFrame);
  CRect pane = WindowRectIn(F()->m_wndPane.GetSafeHwnd(), hFrame);
  CRect status = WindowRectIn(F()->m_wndStatusBar.GetSafeHwnd(), hFrame);
  CRect viewRect = WindowRectIn(view->GetSafeHwnd(), hFrame);

  // Ribbon: the blue look's light top and the orb's dark blue rim.
  COLORREF ribbonTop = at(CPoint(ribbon.left + ribbon.Width() / 2, ribbon.top + 1));
  // Only the character of the colour is tested, a bright blue above 230 with less red than blue,
  // so small changes in the gradient do not matter.
  EXPECT_TRUE(GetBValue(ribbonTop) > 230 && GetRValue(ribbonTop) < GetBValue(ribbonTop)) << std::hex << ribbonTop;
  CRect orb = F()->m_wndRibbonBar.GetApplicationButton()->GetRect();
  // The button's rectangle is relative to the ribbon, so the ribbon's own corner is added to reach
  // the frame's coordinates.
  EXPECT_EQ(at(orb.CenterPoint() + ribbon.TopLeft()), RGB(255, 255, 255)) << "the orb's image";
  // View: dark grey with the white mark the view drew.
  EXPECT_EQ(at(CPoint(viewRect.left + 200, viewRect.top + 150)), RGB(64, 64, 64));
  EXPECT_EQ(at(CPoint(viewRect.left + 40, viewRect.top + 40)), RGB(255, 255, 255));
  // Docked pane on the right: its caption strip, then the child dialog.
  EXPECT_EQ(pane.right, w);
  COLORREF caption = at(CPoint(pane.left + pane.Width() / 2, pane.top + 3));
  EXPECT_TRUE(Near(caption, RGB(222, 235, 252), 24)) << std::hex << caption;
  COLORREF dlg = at(CPoint(pane.right - 10, pane.bottom - 10));
  EXPECT_EQ(dlg, ::GetSysColor(COLOR_BTNFACE));
  // Status bar along the bottom.
  COLORREF bar = at(CPoint(status.left + status.Width() / 2, status.bottom - 2));
  EXPECT_TRUE(Near(bar, RGB(170, 200, 240), 30)) << std::hex << bar;
}

TEST_F(AppTest, ExitCommandClosesTheMainFrame) {
  // Kept because F() gives null once the frame is gone, and the handle is still needed to ask
  // whether the window exists.
  HWND hFrame = F()->GetSafeHwnd();
  {
    PopupHookScope hook(ID_APP_EXIT);
    // The hook picks the exit command from the main menu, and the frame is closed and destroyed
    // before this call returns.
    Click(Ribbon(), Center(F()->m_wndRibbonBar.GetApplicationButton()));
  }
  EXPECT_FALSE(::IsWindow(hFrame));
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  MSG msg;
  // Only looks at the message and leaves it in the queue; CloseApp removes it with DrainQuit when
  // the suite ends.
  EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the message loop is told to end";
}

}  // namespace
