/*
 * Runs the main window from creation to teardown: it builds the ribbon, status bar and panel pane,
 * routes commands and keys, and keeps the separate 3-D render window in step with the frame.
 * OnCreate depends on its order, since the panel menu must exist before the ribbon copies it and
 * the pane is docked before PlacePanelAtStart may move it. OnCommand hands panel and popup ids to
 * their dispatchers before the message map sees them. The dual-monitor methods share
 * placement::Mode, m_rcMonitor, m_rcSavedPane and the stored DualMonitor setting.
 */
#include "MainFrm.h"

#include <optional>
#include <vector>

#include "Placement.h"

#include <controllor.h>
#include <Rigdex.h>
#include <shellapi.h>

#include "DerivedMachineModel.h"
#include "FenmoraView.h"
#include "ConfigReaders.h"
#include "HostConfig.h"
#include "Lathe.h"
#include "Menus.h"
#include "Monitors.h"
#include "OptionsApi.h"
#include "TestSwitches.h"
#include "Views.h"
#include "tools/ToolCommands.h"
#include "resource.h"

namespace {

// Six text buffers of 1024 characters filled by the core. They live on the caller's stack, so a
// pointer to a field is good only while the object is in scope.
struct ContactFields {
  wchar_t f[6][1024];
  ContactFields() {
    // Cleared first, so a field the core leaves untouched reads as an empty string.
    memset(f, 0, sizeof(f));
    conSysReadContact(f[0], f[1], f[2], f[3], f[4], f[5]);
  }
};

void LanguageMessage(LPCWSTR key) { AfxMessageBox(conSysLoadLanString(key), MB_OK); }

// The core refused a file (it keeps its scene and leaves the file as it was): say so, with the file.
void RefusedFileMessage(LPCWSTR key, const CString& path) {
  AfxMessageBox(CString(conSysLoadLanString(key)) + L"\n" + path, MB_OK | MB_ICONWARNING);
}

// The primary monitor's work area (the screen less task bars).
CRect PrimaryWorkArea() {
  // Starts as the whole screen, which leaves a usable rectangle should the work area query fail.
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return CRect(work);
}

// Saving must be able to create a file, so only open dialogs insist that the file exists.
const DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
const DWORD kSaveFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
// A filter is made of label and pattern pairs split by bars, and the double bar ends the list.
const wchar_t kCncFilter[] = L"CNC (*.cnc)|*.cnc|NC (*.nc)|*.nc|Text (*.txt)|*.txt||";
const wchar_t kWpFilter[] = L"Workpiece (*.wp)|*.wp||";
const wchar_t kToolFilter[] = L"Tools (*.tls)|*.tls||";

// Returns true only with a path to use. On cancel it returns false and leaves path and fileName as
// they were, so callers can simply stop.
bool AskFile(BOOL bOpen, LPCWSTR defExt, LPCWSTR filter, CString& path, CString* fileName = nullptr) {
  CFileDialog dlg(bOpen, defExt, nullptr, bOpen ? kOpenFlags : kSaveFlags, filter, nullptr, 0, TRUE);
  if (dlg.DoModal() != IDOK) return false;
  path = dlg.GetPathName();
  if (fileName != nullptr) *fileName = dlg.GetFileName();
  return !path.IsEmpty();
}

// Puts a popup menu on the ribbon's tab row. The menu passed in is used up: afterwards the CMenu
// is empty and may be created again, as BuildRibbon does with m_menuView.
void AddDropDown(CMFCRibbonBar& bar, LPCWSTR caption, CMenu& menu, BOOL bSplit) {
  // The button gets -1 as its id because the commands belong to the items of its menu. The ribbon
  // takes ownership of the button.
  auto* btn = new CMFCRibbonButton((UINT)-1, caption);
  btn->SetMenu(menu.GetSafeHmenu(), bSplit);
  bar.AddToTabs(btn);
  // The button keeps its own copy.
  menu.DestroyMenu();
}

}  // namespace

// ---- visual manager ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMFCVisualManagerOffice2007OwnerDraw, CMFCVisualManagerOffice2007)

BOOL CMFCVisualManagerOffice2007OwnerDraw::DrawTextOnGlass(CDC* pDC, CString strText, CRect rect, DWORD dwFlags,
                                                           int nGlowSize, COLORREF) {
  return CMFCVisualManagerOffice2007::DrawTextOnGlass(pDC, strText, rect, dwFlags, nGlowSize, RGB(0, 0, 0));
}

// ---- coolant -----------------------------------------------------------------------------------

void CMainFrame::CoolantCallBack(int on) {
  // Only the low byte of the switch counts: 0x101 turns the coolant on, while 0x100 masks to 0 and
  // turns it off.
  if (g_pMachineModel != nullptr) g_pMachineModel->CoolantOn((on & 0xFF) != 0);
}

// Handed to the panel in the frame's constructor. It clears just the stored setting that
// PlacePanelAtStart reads at the next start; placement::Mode and the windows are left alone.
static void DualMonitorOffCallBack() {
  theApp.WriteProfileInt(L"Settings", L"DualMonitor", 0);
}

static int MonitorCount() { return static_cast<int>(SystemMonitors().size()); }

// Gives an empty rectangle when there is no second monitor, which callers can test with
// IsRectEmpty.
static CRect SecondMonitorRect() {
  std::optional<placement::Rect> r = placement::FindSecondMonitor(SystemMonitors());
  return r ? CRect(r->left, r->top, r->right, r->bottom) : CRect(0, 0, 0, 0);
}

// ---- frame -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWndEx)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWndEx)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_MOVE()
  ON_WM_GETMINMAXINFO()
  ON_COMMAND(ID_STATUS_WEBSITE, OnStatusWebsite)
  ON_COMMAND(ID_STATUS_VIDEO, OnStatusVideo)
  ON_COMMAND(ID_FILE_EXPORT_CNC, OnExportCnc)
  ON_COMMAND(ID_FILE_IMPORT_CNC, OnImportCnc)
  ON_COMMAND(ID_VIEW_PANEL, OnViewPanel)
  ON_COMMAND(ID_OPTIONS, OnOptions)
  ON_COMMAND(ID_VIEW_DUALMONITOR, OnViewDualMonitor)
  ON_COMMAND(ID_CHECK_FOR_UPDATE, OnCheckForUpdate)
  ON_COMMAND(ID_NO_ACTION, OnNoAction)
  ON_COMMAND(ID_FILE_SAVE_WP, OnSaveWorkpiece)
  ON_COMMAND(ID_FILE_READ_WP, OnReadWorkpiece)
  ON_COMMAND(ID_FILE_READ_TOOL, OnReadTool)
  ON_COMMAND(ID_FILE_SAVE_TOOL, OnSaveTool)
  ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT_CNC, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(ID_FILE_IMPORT_CNC, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(ID_NO_ACTION, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_SAVE_WP, ID_FILE_SAVE_TOOL, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(ID_VIEW_PANEL, OnUpdateViewPanel)
  ON_UPDATE_COMMAND_UI(ID_OPTIONS, OnUpdateOptions)
  ON_UPDATE_COMMAND_UI(ID_VIEW_DUALMONITOR, OnUpdateViewDualMonitor)
  ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PANEL_MENU_FIRST, ID_PANEL_MENU_LAST, OnUpdatePanelCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_MACHINE_FIRST, ID_MACHINE_LAST, OnUpdatePanelCommand)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
    : m_wndPanel(CoolantCallBack, DualMonitorOffCallBack,
                 g_pMachineModel != nullptr ? g_pMachineModel->m_hRenderWnd : nullptr) {
  // -1 equals no command id, so no measuring item starts out checked.
  m_nCheckedMeasureID = -1;
}

// Frees the steps allocated in OnCreate. Closing a thread handle does not stop or wait for the
// thread, so no step may still be in use by now.
CMainFrame::~CMainFrame() {
  for (LoadStep* step : m_loadSteps) {
    if (step->hThread != nullptr) ::CloseHandle(step->hThread);
    delete step;
  }
  m_loadSteps.clear();
}

// Maximized, the whole frame (borders and status bar included) lies on the work area: without a
// window manager nothing else would keep the borders and the status bar on the screen.
void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  // The base fills in its values first; if the monitor query fails, those stand.
  CMDIFrameWndEx::OnGetMinMaxInfo(info);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  HMONITOR mon = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY);
  if (mon == nullptr || !::GetMonitorInfoW(mon, &mi)) return;
  // The position is relative to the monitor, not to the desktop. On a monitor whose left edge is
  // 1920 with a 48 pixel bar at its top, this gives x = 1920 - 1920 = 0 and y = 48.
  info->ptMaxPosition.x = mi.rcWork.left - mi.rcMonitor.left;
  info->ptMaxPosition.y = mi.rcWork.top - mi.rcMonitor.top;
  info->ptMaxSize.x = mi.rcWork.right - mi.rcWork.left;
  info->ptMaxSize.y = mi.rcWork.bottom - mi.rcWork.top;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CMDIFrameWndEx::PreCreateWindow(cs)) return FALSE;
  // Kept in its own member because OnUpdateFrameTitle puts this text back whenever MFC wants to
  // change the caption.
  m_strStoredTitle = conSysLoadLanString(L"APP_TITLE");
  m_strTitle = m_strStoredTitle;
  cs.style |= WS_MAXIMIZE;
  // Shown maximized over the work area (OnGetMinMaxInfo); this is the frame a restore gives, well
  // inside the work area, so that a restored frame is plainly not the maximized one.
  const CRect work = PrimaryWorkArea();
  // A work area of 1920 by 1040 at the origin gives a frame of 1440 by 780, centred at 240, 130.
  cs.cx = work.Width() * 3 / 4;
  cs.cy = work.Height() * 3 / 4;
  cs.x = work.left + (work.Width() - cs.cx) / 2;
  cs.y = work.top + (work.Height() - cs.cy) / 2;
  // This points into the member's own buffer, so m_strStoredTitle must not change before the
  // window has been created.
  cs.lpszName = m_strStoredTitle;
  WNDCLASSW wc{};
  // Copies the window class the base chose and registers it again under the fixed name, so the
  // behaviour stays the same and only name and icon differ. The icon is left null here; OnCreate
  // sets it from a file.
  if (!::GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &wc)) return FALSE;
  wc.lpszClassName = kMainFrameClass;
  wc.hIcon = nullptr;
  if (!AfxRegisterClass(&wc)) return FALSE;
  cs.lpszClass = kMainFrameClass;
  return TRUE;
}

// Ignores the flag that asks for the document name in the caption, so the caption stays the stored
// title.
void CMainFrame::OnUpdateFrameTitle(BOOL) { SetWindowText(m_strStoredTitle); }

// Returning -1 from here makes the creation of the window fail, which is how a missing ribbon,
// pane or status bar is reported.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  NoteStartupTime("frame");
  if (CMDIFrameWndEx::OnCreate(lpCreateStruct) == -1) return -1;

  // The steps are only prepared here: each gets its thread function, while its handle, dialog and
  // thread id stay empty. GetLoadSteps gives them out in this order.
  AFX_THREADPROC procs[3] = {AnalysisStepThread, SceneLoadStepThread, ProgressStepThread};
  for (AFX_THREADPROC proc : procs) {
    auto* step = new LoadStep;
    step->pfnThread = proc;
    m_loadSteps.push_back(step);
  }

  ContactFields contact;

  CString iconPath = ProgPath(L"\\icon\\machining.ico");
  // A missing icon file is no error; the frame then just goes without this icon. The one handle
  // serves as both the small and the big icon, so it must stay alive as long as the window uses
  // it.
  if (HICON hIcon = (HICON)::LoadImageW(nullptr, iconPath, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE)) {
    SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)hIcon);
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)hIcon);
  }

  m_MainButton.SetImage(IDB_APPBUTTON);
  // In a ribbon text the part after the newline is the key tip, so this button has no caption and
  // answers to the key f.
  m_MainButton.SetText(L"\nf");
  m_MainButton.SetToolTipText(L"Exit");

  const hostcfg::Look look = hostcfg::ReadLook(CoreConfigReader());
  const int style = look.style;
  const int tab = look.tab;
  // The visual manager class is set before its colour style and before the bars are created below.
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007OwnerDraw));
  CDockingManager::SetDockingMode(DT_SMART, AFX_SDT_DEFAULT);
  CMFCVisualManagerOffice2007::SetStyle((CMFCVisualManagerOffice2007::Style)style);
  RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ERASE);

  CMDITabInfo mdiTabParams;
  mdiTabParams.m_style = tab;
  mdiTabParams.m_bTabIcons = FALSE;
  mdiTabParams.m_bTabCloseButton = FALSE;
  mdiTabParams.m_bActiveTabCloseButton = FALSE;
  mdiTabParams.m_bAutoColor = TRUE;
  mdiTabParams.m_bDocumentMenu = TRUE;
  mdiTabParams.m_bFlatFrame = TRUE;
  mdiTabParams.m_nTabBorderSize = 0;
  EnableMDITabbedGroups(TRUE, mdiTabParams);

  if (!m_wndRibbonBar.Create(this)) return -1;
  // The ribbon stands in for the menu bar; the frame keeps its menu resource.
  ::SetMenu(m_hWnd, nullptr);

  // Must come before BuildRibbon, which copies this menu into the panel tab.
  m_wndPanel.BuildPanelMenu(m_hPanelMenu, ProgPath(L"\\sysdlls"));

  if (!m_wndPanel.Create(conSysLoadLanString(L"IDS_PROPERTIES_WND"), this, CRect(0, 0, 600, 200), TRUE,
                         IDC_PANEL_PANE,
                         WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_RIGHT | CBRS_FLOAT_MULTI,
                         AFX_CBRS_REGULAR_TABS, AFX_DEFAULT_DOCKING_PANE_STYLE))
    return -1;
  UpdateMDITabbedBarsIcons();

  BuildRibbon();

  if (!m_wndStatusBar.Create(this)) return -1;
  // The text shown is the same contact field that OnStatusWebsite opens, so the two stay in
  // agreement.
  m_wndStatusBar.AddElement(new CMFCRibbonStatusBarPane(ID_STATUS_WEBSITE, contact.f[1], FALSE), contact.f[1]);
  m_wndStatusBar.AddElement(
      new CMFCRibbonStatusBarPane(ID_STATUS_VIDEO, conSysLoadLanString(L"APP_WATCHVIDEO"), FALSE), contact.f[5]);

  EnableAutoHidePanes(CBRS_ALIGN_ANY);
  // Both the frame and the pane must allow docking on the right before DockPane can put the pane
  // there.
  EnableDocking(CBRS_ALIGN_RIGHT);
  m_wndPanel.SetMinSize(CSize(200, 200));
  m_wndPanel.EnableDocking(CBRS_ALIGN_RIGHT);
  DockPane(&m_wndPanel);
  m_wndPanel.ShowPane(TRUE, FALSE, FALSE);
  // Starts from the docked pane: the docked case has nothing left to do, and the other two hide or
  // float it.
  PlacePanelAtStart();
  RecordPanelMenuIfAsked(this, m_hPanelMenu);
  StartKeyStormIfAsked(&m_wndPanel);
  StartPanelTextIfAsked();
  NoteStartupTime("frame created");
  return 0;
}

// Fills the ribbon created in OnCreate. The tabs appear in the order they are added here.
void CMainFrame::BuildRibbon() {
  m_PanelImages.SetImageSize(CSize(16, 16));
  m_PanelImages.Load(IDB_TOOLBAR16);

  if (hostcfg::ReadLook(CoreConfigReader()).ApplicationButton()) {
    m_wndRibbonBar.SetApplicationButton(&m_MainButton, CSize(45, 45));
    CString category, exitText;
    category.LoadString(IDS_MAIN_CATEGORY);
    exitText.LoadString(IDS_APP_EXIT_ITEM);
    CMFCRibbonMainPanel* main = m_wndRibbonBar.AddMainCategory(category, IDB_FILE_SMALL, IDB_FILE_LARGE);
    // The 1 is the index of the exit image in the category's image lists.
    if (main != nullptr) main->Add(new CMFCRibbonButton(ID_APP_EXIT, exitText, 1));
  }

  BuildMeasureRibbonMenu(m_menuMeasure, m_nCheckedMeasureID);
  AddDropDown(m_wndRibbonBar, conSysLoadLanString2(L"DLL_MEASURE"), m_menuMeasure, TRUE);

  BuildFileMenu(m_menuFile);
  AddDropDown(m_wndRibbonBar, conSysLoadLanString(L"APP_FILE"), m_menuFile, FALSE);

  m_menuOptions.CreatePopupMenu();
  m_menuOptions.AppendMenu(MF_STRING, ID_OPTIONS, conSysLoadLanString(L"IDS_OPTION_WND"));
  AddDropDown(m_wndRibbonBar, conSysLoadLanString(L"IDS_OPTION_WND"), m_menuOptions, FALSE);

  BuildViewMenu(m_menuView);
  AddDropDown(m_wndRibbonBar, conSysLoadLanString(L"IDS_RIBBON_VIEWS"), m_menuView, FALSE);

  // m_menuView can be created a second time because AddDropDown has just destroyed the view menu
  // it held. This call also sets the machine count that the popup commands are checked against.
  BuildMachineMenu(m_menuView);
  AddDropDown(m_wndRibbonBar, conSysLoadLanString2(L"IDS_SWITCH_MAC"), m_menuView, FALSE);

  {
    // Not done through AddDropDown, which would destroy the menu: m_hPanelMenu is used again by
    // FollowMachineKind and is freed in OnDestroy.
    auto* btn = new CMFCRibbonButton((UINT)-1, conSysLoadLanString2(L"IDS_RIBBON_PANEL"));
    btn->SetMenu(m_hPanelMenu, FALSE);
    m_wndRibbonBar.AddToTabs(btn);
    // Remembered so that FollowMachineKind can give the tab a fresh copy of the menu.
    m_pPanelButton = btn;
  }

  BuildWorkpieceMenu(m_menuWorkpiece);
  AddDropDown(m_wndRibbonBar, conSysLoadLanString(L"IDS_RIBBON_OPTIONS"), m_menuWorkpiece, FALSE);

  m_menuUpdate.CreatePopupMenu();
  m_menuUpdate.AppendMenu(MF_STRING, ID_CHECK_FOR_UPDATE, conSysLoadLanString(L"IDS_CHECK_FOR_UPDATE"));
  AddDropDown(m_wndRibbonBar, conSysLoadLanString(L"IDS_CHECK_FOR_UPDATE"), m_menuUpdate, TRUE);

  // Again no caption, just the key tip a. The last TRUE makes the button destroy the extracted
  // icon itself.
  m_wndRibbonBar.AddToTabs(
      new CMFCRibbonButton(ID_APP_HELP_BUTTON, L"\na", m_PanelImages.ExtractIcon(0), FALSE, nullptr, TRUE));
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
  // A call nested in a running layout still finds m_bInRecalcLayout set after this line, and
  // leaves the width to the outer call.
  CMDIFrameWndEx::RecalcLayout(bNotify);
  // The pane's height is the frame's to give; its width then follows the panel. Outside the
  // layout, so the frame takes the new width as the pane's own.
  if (!m_bInRecalcLayout) m_wndPanel.FollowPaneHeight();
}

void CMainFrame::FollowMachineKind() {
  // The menu is brought up to date first, because the tab's copy is taken from it on the next
  // step.
  m_wndPanel.FollowMachineKind(m_hPanelMenu);
  // The tab keeps its own copy of the menu.
  if (m_pPanelButton != nullptr) m_pPanelButton->SetMenu(m_hPanelMenu, FALSE);
  RecordPanelMenuIfAsked(this, m_hPanelMenu);
}

// The panel is asked first, while everything still stands: a text the store refused is stored
// again, discarded, or kept with the close called off.
void CMainFrame::OnClose() {
  // Returning without the base call keeps the window open, since it is the base's handling of
  // WM_CLOSE that destroys it.
  if (!m_wndPanel.PanelLetsClose()) return;
  CMDIFrameWndEx::OnClose();
}

void CMainFrame::OnDestroy() {
  // The helpers are stopped before the scene is shut down and while the pane still exists, as the
  // key storm was given a pointer to it.
  StopKeyStorm();
  StopPanelText();
  ShutdownScene();
  if (m_hPanelMenu != nullptr) {
    ::DestroyMenu(m_hPanelMenu);
    // Cleared so that GetPanelMenu does not give out a destroyed handle.
    m_hPanelMenu = nullptr;
  }
  CMDIFrameWndEx::OnDestroy();
}

// The render window does not move along with the frame, so it is put back over the main view here.
// Its size, stacking and activation stay as they are.
void CMainFrame::OnMove(int x, int y) {
  CMDIFrameWndEx::OnMove(x, y);
  // Moves also arrive while the frame is being created, before there is a view or a render window.
  if (g_pMachineModel == nullptr || g_pMachineModel->m_hRenderWnd == nullptr || g_hMainViewWnd == nullptr) return;
  RECT rc;
  ::GetWindowRect(g_hMainViewWnd, &rc);
  ::SetWindowPos(g_pMachineModel->m_hRenderWnd, nullptr, rc.left, rc.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Panel and popup ids are acted on here and then still go to the base. An ON_COMMAND entry for one
// of those ids would therefore run in addition to the dispatcher.
BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A command may change what the view shows (views, machines, display switches): it draws again.
  if (g_pMachineModel != nullptr) g_pMachineModel->InvalidateScene();
  // The upper bound is asked of the pane rather than taken from ID_PANEL_MENU_LAST. A switch is
  // refused with a message while the automatic run is on.
  if (id >= ID_PANEL_MENU_FIRST && id <= m_wndPanel.LastPanelCommand()) {
    if (conIsAutoRun())
      LanguageMessage(L"APP_STOPAUTO");
    else
      m_wndPanel.SwitchPanel(id);
    RecordPanelMenuIfAsked(this, m_hPanelMenu);
  } else if ((id >= ID_DISPATCH_FIRST && id <= ID_DISPATCH_LAST) || (id >= ID_MACHINE_FIRST && id <= ID_MACHINE_LAST)) {
    DispatchCommand(this, id);
  }
  const BOOL handled = CMDIFrameWndEx::OnCommand(wParam, lParam);
  if (g_pMachineModel != nullptr) g_pMachineModel->InvalidateScene();  // and once it is done
  return handled;
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  // Alt combinations and F10 arrive as WM_SYSKEYDOWN, so they miss this branch and keep their
  // normal handling.
  if (pMsg->message == WM_KEYDOWN) {
    switch (pMsg->wParam) {
      // F3 to F5 change the rendering and are still offered to the panel below.
      case VK_F3: conRenderInWireframe(); break;
      case VK_F4: conWPRenderInSectionWire(); break;
      case VK_F5: conWPRenderInSectionSolid(); break;
      default: break;
    }
    m_wndPanel.OfferKey(pMsg);
    // The panel is the only receiver of the PC keyboard: no WM_CHAR, no accelerators.
    return TRUE;
  }
  return CMDIFrameWndEx::PreTranslateMessage(pMsg);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLAMP_PLACE) {
    int kind = (int)wParam;
    // The height travels as a whole number: an lParam of 25 becomes 25.0, and a fraction cannot be
    // sent this way.
    float height = (float)lParam;
    conClampPlace(&kind, &height);
  } else if (message == WM_CLAMP_RELOAD && g_pMachineModel != nullptr && lParam != 0) {
    // lParam carries a pointer to text, so the sender must be in this process and keep the text
    // alive until the message has been handled.
    g_pMachineModel->ReloadClamp(reinterpret_cast<const wchar_t*>(lParam));
  } else if (message == WM_KEEP_RENDER_ABOVE) {
    KeepRenderAboveFrame(m_hWnd, wParam != 0);
    return 0;
  }
  const LRESULT result = CMDIFrameWndEx::WindowProc(message, wParam, lParam);
  // After the frame moved in the stacking or was activated (a click, a dialog closed): the 3-D
  // view's window back above it, once the driver has settled the order.
  const bool restacked = message == WM_WINDOWPOSCHANGED && lParam != 0 &&
                         !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER);
  // Posted rather than called, so it runs after the current message is finished. WM_ACTIVATE also
  // comes when the frame loses activation, so the request goes out then as well.
  if (restacked || message == WM_ACTIVATE || message == WM_ACTIVATEAPP) PostMessage(WM_KEEP_RENDER_ABOVE, 1, 0);
  return result;
}

// ---- commands ----------------------------------------------------------------------------------

void CMainFrame::OnStatusWebsite() {
  ContactFields contact;
  ::ShellExecuteW(nullptr, L"open", contact.f[1], nullptr, nullptr, SW_SHOWMAXIMIZED);
}

void CMainFrame::OnStatusVideo() {
  // Opens the sixth contact field, the one OnCreate also gives to the video pane.
  ContactFields contact;
  ::ShellExecuteW(nullptr, L"open", contact.f[5], nullptr, nullptr, SW_SHOWMAXIMIZED);
}

void CMainFrame::OnExportCnc() {
  // The menu item is always enabled, so the check for an open program is made here, before the
  // user is asked for a file.
  if (!m_wndPanel.CheckIfFileOpened()) {
    LanguageMessage(L"APP_IE_CNC_WARNING");
    return;
  }
  CString path;
  if (!AskFile(FALSE, L".cnc", kCncFilter, path)) return;
  m_wndPanel.ExportCnc(path);
}

void CMainFrame::OnImportCnc() {
  if (!m_wndPanel.CheckIfFileOpened()) {
    LanguageMessage(L"APP_IE_CNC_WARNING");
    return;
  }
  CString path, name;
  // The pane gets both the full path and the bare file name.
  if (!AskFile(TRUE, L".cnc", kCncFilter, path, &name)) return;
  m_wndPanel.ImportCnc(path, name);
}

void CMainFrame::OnViewPanel() { ShowPane(&m_wndPanel, TRUE, FALSE, TRUE); }

void CMainFrame::OnOptions() {
  const OptionsLibrary& lib = Options();
  // Without this entry in the options library the command ends here, before anything is read or
  // changed.
  if (!OptionsEntryOrSay(reinterpret_cast<const void*>(lib.OpenOptionsDlg), L"OpenOptionsDlg")) return;
  // SetLanguage is optional, and just the first character of the language code is passed.
  if (lib.SetLanguage != nullptr) lib.SetLanguage((uint8_t)conSysGetLanguageCode()[0], conSysGetProgPath());
  // The dialog opens on the settings in force (only show-body is stored when it is accepted).
  const hostcfg::Scene stored = hostcfg::ReadScene(CoreConfigReader());
  CDerivedMachineModel* model = g_pMachineModel;
  // The running model's state wins over the stored one, which is used only when there is no model.
  int sound = (model != nullptr ? model->m_bSound : stored.sound) ? 1 : 0;
  uint8_t showBody = stored.showBody ? 1 : 0;
  int showTrace = conIsShowTrace() ? 1 : 0;
  int shadow = (model != nullptr ? model->IsShadowVolumeShown() : stored.showShadow) ? 1 : 0;
  int antiAlias = (model != nullptr ? model->m_bAntiAlias : stored.antialias) ? 1 : 0;
  const bool shadowSupported = model != nullptr && model->IsShadowVolumeSupported();
  const bool aaSupported = model != nullptr && model->IsAntiAliasSupport();
  // The dialog edits these variables in place. A false result returns before any of them is
  // applied.
  if (!lib.OpenOptionsDlg(&sound, &showBody, &showTrace, &shadow, shadowSupported, &antiAlias, aaSupported)) return;
  if (model != nullptr) model->EnableSound(sound != 0);
  conIniWriteInt(L"MODEL", L"showbody", showBody);
  const int bodyAssembly = 7;
  const bool show = showBody != 0;
  // Applied to the scene at once, besides being stored for later.
  Rigdx_ShowAssembly(bodyAssembly, show);
  if (model != nullptr) {
    model->ShowShadowVolume(shadow != 0);
    model->EnableAntiAlias(antiAlias != 0);
  }
  conSetShowTrace(showTrace != 0);
}

// ---- panel placement ---------------------------------------------------------------------------

void CMainFrame::FloatPanelOnSecondMonitor() {
  // Holds the full monitor at first and is narrowed to the floating rectangle below.
  m_rcMonitor = SecondMonitorRect();
  // Taken before the pane floats, because DockPanelBack needs the docked width.
  m_wndPanel.GetClientRect(&m_rcSavedPane);
  placement::Rect f = placement::FloatRect({m_rcMonitor.left, m_rcMonitor.top, m_rcMonitor.right, m_rcMonitor.bottom},
                                           m_wndPanel.GetPanelWidth(), ::GetSystemMetrics(SM_CYFULLSCREEN));
  m_rcMonitor = CRect(f.left, f.top, f.right, f.bottom);
  m_wndPanel.FloatPane(m_rcMonitor);
}

void CMainFrame::DockPanelBack() {
  CRect c;
  GetClientRect(&c);
  // If the pane has never floated, the saved width is 0, and the panel's own width is passed along
  // for that case.
  int width = placement::DockBackWidth(m_rcSavedPane.Width(), m_wndPanel.GetPanelWidth());
  // The pane may be hidden, as it is when the panel sits directly on the second monitor.
  m_wndPanel.ShowPane(TRUE, FALSE, TRUE);
  m_wndPanel.SetWindowPos(nullptr, 0, 0, width, c.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
  DockPane(&m_wndPanel);
}

// Decides from the device link, the number of monitors and the stored setting where the panel
// starts, and records the outcome in placement::Mode for the menu check and the later toggles.
void CMainFrame::PlacePanelAtStart() {
  const bool link = m_wndPanel.IsDeviceLinkEnabled() != FALSE;
  const int monitors = MonitorCount();
  const bool setting = theApp.GetProfileInt(L"Settings", L"DualMonitor", 0) != 0;
  placement::StartPlace s = placement::DecideAtStart(link, static_cast<size_t>(monitors), setting);
  placement::SetMode(s.mode);
  switch (s.place) {
    case placement::Place::kHosted:
      // The pane created the panel on the second monitor; it stays out of the way.
      m_rcMonitor = SecondMonitorRect();
      m_wndPanel.ShowPane(FALSE, FALSE, FALSE);
      break;
    case placement::Place::kFloating:
      FloatPanelOnSecondMonitor();
      break;
    case placement::Place::kDocked:
      break;
  }
}

// Toggles between one and two monitors. With the device link the panel itself moves and the pane
// is hidden; without it the whole pane floats.
void CMainFrame::OnViewDualMonitor() {
  const bool link = m_wndPanel.IsDeviceLinkEnabled() != FALSE;
  const bool two = MonitorCount() >= 2;
  if (!two) return;
  if (link) {
    if (placement::Mode()) {
      placement::SetMode(false);
      // The pane is shown and docked before the panel moves back into it.
      DockPanelBack();
      m_wndPanel.MovePanelToPane();
    } else {
      placement::SetMode(true);
      // A rectangle kept from an earlier placement is used again; an empty one is looked up.
      if (m_rcMonitor.IsRectEmpty()) m_rcMonitor = SecondMonitorRect();
      m_wndPanel.ShowPane(FALSE, FALSE, FALSE);
      m_wndPanel.MovePanelToSecondMonitor(m_rcMonitor);
    }
    // Leaves before the profile is written, so the stored setting follows only the toggles made
    // without the device link.
    return;
  }
  int value;
  if (placement::Mode()) {
    placement::SetMode(false);
    DockPanelBack();
    value = 0;
  } else {
    placement::SetMode(true);
    FloatPanelOnSecondMonitor();
    value = 1;
  }
  theApp.WriteProfileInt(L"Settings", L"DualMonitor", value);
}

LRESULT CMainFrame::OnDisplayChange(WPARAM, LPARAM) {
  if (placement::Mode()) {
    // The monitor the pane floated on may be gone: dock it back. The frame keeps its size (taking
    // the pane's width off it on every change would shrink it each time).
    placement::SetMode(false);
    DockPanelBack();
    // Stored as off, so the next start does not read a setting that no longer matches.
    theApp.WriteProfileInt(L"Settings", L"DualMonitor", 0);
  }
  // Passes the same message on to the default handling.
  return Default();
}

void CMainFrame::OnCheckForUpdate() {
  const OptionsLibrary& lib = Options();
  if (!OptionsEntryOrSay(reinterpret_cast<const void*>(lib.CheckForUpdate), L"CheckForUpdate")) return;
  if (lib.SetLanguage != nullptr) lib.SetLanguage((uint8_t)conSysGetLanguageCode()[0], conSysGetProgPath());
  // The library gets pointers into this local object, which lasts until the call returns.
  ContactFields c;
  lib.CheckForUpdate(c.f[0], c.f[1], c.f[2], c.f[3], c.f[4]);
}

void CMainFrame::OnNoAction() {}

void CMainFrame::OnSaveWorkpiece() {
  // Saving is refused during the automatic run, before a file is asked for.
  if (conIsAutoRun()) {
    LanguageMessage(L"APP_SAVE_WP");
    return;
  }
  CString path;
  // Cancelling the dialog ends silently; the message appears only when a path was chosen and the
  // core refused it.
  if (AskFile(FALSE, L".wp", kWpFilter, path) && !conWriteWP(path)) RefusedFileMessage(L"APP_WRITEFAILED", path);
}

void CMainFrame::OnReadWorkpiece() {
  CString path;
  if (AskFile(TRUE, L".wp", kWpFilter, path) && !conReadWP(path)) RefusedFileMessage(L"APP_READWP_FAILED", path);
}

void CMainFrame::OnReadTool() {
  CString path;
  if (AskFile(TRUE, L".tls", kToolFilter, path)) toolcmd::ReadToolFile(path, ToolMagazineWindow());
}

void CMainFrame::OnSaveTool() {
  CString path;
  if (AskFile(FALSE, L".tls", kToolFilter, path) && !conWriteTool(path)) RefusedFileMessage(L"APP_WRITEFAILED", path);
}

void CMainFrame::OnPanelCommand(UINT) {}

// Update handlers like this one set the state of an item each time MFC asks for it.
void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CMainFrame::OnUpdateViewPanel(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  // With the device link the pane may be hidden while the panel is in use elsewhere, so the link
  // counts as shown too.
  pCmdUI->SetRadio(m_wndPanel.IsVisible() || m_wndPanel.IsDeviceLinkEnabled());
}

void CMainFrame::OnUpdateOptions(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetRadio(FALSE);
}

void CMainFrame::OnUpdateViewDualMonitor(CCmdUI* pCmdUI) {
  pCmdUI->Enable(MonitorCount() >= 2);
  pCmdUI->SetRadio(FALSE);
  pCmdUI->SetCheck(placement::Mode() ? 1 : 0);
}

void CMainFrame::OnUpdatePanelCommand(CCmdUI* pCmdUI) {
  bool enable = false, check = false;
  // Machine ids get their enable and check state from the shared rules. Ids those rules do not
  // know are panels: always enabled, with a radio mark on the current one.
  if (PopupCommandState(pCmdUI->m_nID, enable, check)) {
    pCmdUI->Enable(enable);
    pCmdUI->SetCheck(check ? 1 : 0);
    return;
  }
  pCmdUI->Enable(TRUE);
  pCmdUI->SetRadio(m_wndPanel.IsCurrentPanelCommand(pCmdUI->m_nID));
}
