/*
 * Runs one panel plug-in DLL from sysdlls at a time, in a scroll view inside a dockable pane or in
 * a black dialog on a second monitor. BuildPanelMenu gives menu ids to the models the plug-ins
 * report; SwitchPanel looks an id up and starts its panel through OpenPanel, StartPlugin and
 * LoadPlugin, then CreateSubPanel. The serial thread enters through ForwardDeviceKey and shares
 * m_sys and m_pPanelInstance with the window thread, which replaces both under an exclusive lock.
 * OnCreate chooses the stored panel against the menu's maps, so the menu has to be built first.
 * The choice goes back to config.ini.
 */
#include "CNCPanel.h"

#include "Placement.h"

#include <controllor.h>

#include <cwchar>
#include <type_traits>

#include "ConfigReaders.h"
#include "HostConfig.h"
#include "DerivedMachineModel.h"
#include "Lathe.h"
#include "Monitors.h"
#include "TestSwitches.h"
#include "resource.h"

namespace {

// Scroll area in pixels for when no panel instance runs or the plug-in reports no rectangle.
const int kNoPanelWidth = 640;
const int kNoPanelHeight = 600;
// Posted by the serial listen thread: the hardware panel was lost or is back.
const UINT kDeviceLinkNotice = WM_APP + 0x182;

void DebugLog(const std::wstring& text) { ::OutputDebugStringW((text + L"\n").c_str()); }

// Windows file names ignore case, so "Panel.DLL" in config.ini has to match "panel.dll" found on
// disk.
bool SameFileName(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// A plug-in is named by its bare file name; anything that could leave sysdlls\ names none.
bool IsBareFileName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  // The separators stop "..\x.dll" and "sub\x.dll"; the colon stops a drive form such as
  // "C:x.dll", which has no separator at all.
  return name.find_first_of(L"\\/:") == std::wstring::npos;
}

// Sizes of the window the panel lives in: the client rectangle the plug-in reports.
bool ChildRect(const SysEntryPoints& sys, RECT& rc) {
  // Zeroed before the export is tested: CreateSubPanel ignores the result and then reckons with a
  // main panel of height 0.
  rc = RECT{0, 0, 0, 0};
  if (sys.sysGetChildRect == nullptr) return false;
  int l = 0, t = 0, r = 0, b = 0;
  sys.sysGetChildRect(&l, &t, &r, &b);
  rc = RECT{l, t, r, b};
  return true;
}

// The dialog on the second monitor is no CScrollView, so the cast gives null and the position is
// (0,0). Callers negate the result: a view scrolled down by 120 puts the panel's top at -120,
// which keeps it at the origin of the scrolled content.
CPoint ScrollPosition(CWnd* host) {
  CScrollView* view = DYNAMIC_DOWNCAST(CScrollView, host);
  return view != nullptr ? view->GetScrollPosition() : CPoint(0, 0);
}

}  // namespace

// ---- CExScrollView -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CExScrollView, CScrollView)

BEGIN_MESSAGE_MAP(CExScrollView, CScrollView)
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

BOOL CExScrollView::CreateIn(CWnd* pParent) {
  CRect rc;
  pParent->GetClientRect(&rc);
  // With a null class name, MFC's view code registers and fills in its own window class.
  return CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rc, pParent, kControlId);
}

BOOL CExScrollView::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, (COLORREF)hostcfg::ReadPanelColor(CoreConfigReader()));
  // TRUE tells Windows the background is done, so it does not erase again with the class brush.
  return TRUE;
}

// Clicking the panel must not activate the view or its frame.
int CExScrollView::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }

// ---- CCNCPanel4VMC -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCNCPanel4VMC, CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCNCPanel4VMC::~CCNCPanel4VMC() {
  // The dialog owns the brush. It is deleted here and not in OnCtlColor, because Windows paints
  // with the returned handle after the handler has ended.
  if (m_hBlack != nullptr) ::DeleteObject(m_hBlack);
}

HBRUSH CCNCPanel4VMC::OnCtlColor(CDC*, CWnd*, UINT) {
  // Made on first use and then kept, so repeated colour requests do not each create a GDI object.
  if (m_hBlack == nullptr) m_hBlack = ::CreateSolidBrush(RGB(0, 0, 0));
  return m_hBlack;
}

BOOL CCNCPanel4VMC::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, RGB(0, 0, 0));
  return TRUE;
}

// ---- CCNCPanel ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCNCPanel, CDockablePane)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_CONTEXTMENU()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(kDeviceLinkNotice, OnDeviceLinkNotice)
END_MESSAGE_MAP()

CCNCPanel::CCNCPanel(CoolantCallBack coolant, DualMonitorOffFn dualOff, HWND postTarget)
    : m_pfnCoolant(coolant),
      m_pfnDualMonitorOff(dualOff),
      m_hPostTarget(postTarget),
      m_deviceLink(this),
      m_nNextCommand(ID_PANEL_MENU_FIRST) {
  m_szPluginFolder[0] = 0;
  lstrcpynW(m_szPluginFolder, conSysGetProgPath(), 1024);
  const size_t used = wcslen(m_szPluginFolder);
  // lstrcpynW counts the terminating null, so the room left is 1024 - used: a program path of 20
  // characters leaves 1004. The closing backslash lets the other methods append a bare file name
  // directly.
  if (used < 1023) lstrcpynW(m_szPluginFolder + used, L"\\sysdlls\\", (int)(1024 - used));
}

CCNCPanel::~CCNCPanel() {
  // The plug-in goes first: once its pointers are cleared under the lock, a key still arriving
  // over the link is dropped in ForwardDeviceKey. The link itself is closed last.
  UnloadPlugin();
  // Without a finished read in OnCreate the members do not hold the stored choice, and writing
  // them would overwrite it.
  if (m_bSystemRead) StoreSystemKeys(hostcfg::PanelKeys{L"system", L"panel", L"SubSysID"});
  if (m_pPanel4VMC != nullptr) {
    if (::IsWindow(m_pPanel4VMC->GetSafeHwnd())) m_pPanel4VMC->DestroyWindow();
    delete m_pPanel4VMC;
    m_pPanel4VMC = nullptr;
  }
  m_deviceLink.Close();
}

// The serial thread may be inside the plug-in: wait for it to leave, serving what it sends this
// thread meanwhile (a plug-in may hand a key over with SendMessage), and let no new key in.
void CCNCPanel::LockExclusive() {
  // Set before the first try for the lock. Key calls that come later wait on this flag instead of
  // taking the shared lock again, so a steady stream of keys cannot keep the exclusive lock out of
  // reach. The SRW lock is not recursive: a method holding it must not call LoadPlugin or
  // UnloadPlugin, which take it themselves.
  m_bSwitching.store(true);
  while (!::TryAcquireSRWLockExclusive(&m_lock)) {
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_SENDMESSAGE, 0);
    // Peeking is what delivers the waiting sent messages; msg itself is not used. The filter
    // leaves posted messages in the queue, so no click or menu command runs in the middle of a
    // plug-in change.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// The lock is released before the flag falls, so a key call leaving its wait loop does not meet a
// lock this thread still holds.
void CCNCPanel::UnlockExclusive() {
  ::ReleaseSRWLockExclusive(&m_lock);
  m_bSwitching.store(false);
}

// Hands one key packet from the link to the running plug-in. The shared lock is held for the whole
// of sysVMC2PC, so LoadPlugin or UnloadPlugin cannot free the DLL while its code is running.
void CCNCPanel::ForwardDeviceKey(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2,
                                 const uint8_t* state) {
  while (m_bSwitching.load()) ::Sleep(1);
  ::AcquireSRWLockShared(&m_lock);
  // A null instance means the plug-in is not fully started or is already ending; the key is
  // dropped, not kept for later.
  if (m_pPanelInstance != nullptr && m_sys.sysVMC2PC != nullptr) m_sys.sysVMC2PC(b0, keyCode, b2, state);
  ::ReleaseSRWLockShared(&m_lock);
}

// exchange returns the earlier value, and -1 stands for "nothing waiting". If Lost and then
// PortOpen arrive before the window thread runs, the first call gets -1 and posts, the second gets
// Lost and posts nothing, and the handler shows PortOpen.
void CCNCPanel::DeviceLinkChanged(PendantNotice notice) {
  // One message at most waits; it shows whatever state is latest when it is handled.
  if (m_linkNotice.exchange(static_cast<int>(notice)) == -1) PostDeviceLinkNotice();
}

void CCNCPanel::SelectorTurned(bool axis, float angle) {
  if (g_pMachineModel != nullptr) g_pMachineModel->FollowSelector(axis, angle);
}

void CCNCPanel::PostDeviceLinkNotice() {
  // Null before OnCreate and after OnDestroy. A notice given before the window exists stays in
  // m_linkNotice, and OnCreate posts for it.
  const HWND hwnd = m_hNoticeWnd.load();
  if (hwnd != nullptr) ::PostMessageW(hwnd, kDeviceLinkNotice, 0, 0);
}

// The status bar, not a message box: the trainee keeps working, and the listen thread never
// waits for a person.
LRESULT CCNCPanel::OnDeviceLinkNotice(WPARAM, LPARAM) {
  // Taking the notice also sets -1 again, which lets the next DeviceLinkChanged post. It has to
  // happen before the early returns, or one notice without a main window would silence the later
  // ones.
  const int state = m_linkNotice.exchange(-1);
  CWnd* main = AfxGetMainWnd();
  if (state < 0 || main == nullptr) return 0;
  // An empty language code selects the Chinese texts; a code with at least one character selects
  // English.
  const bool english = conSysGetLanguageCode()[0] != 0;
  const wchar_t* text = nullptr;
  switch (static_cast<PendantNotice>(state)) {
    case PendantNotice::Answered:
      text = english ? L"Hardware panel connected" : L"硬件面板已连接";
      break;
    case PendantNotice::PortOpen:
      text =
          english ? L"Hardware panel port open again: waiting for the panel" : L"硬件面板端口已重新打开，等待面板应答";
      break;
    case PendantNotice::Lost:
    default:
      text = english ? L"Hardware panel lost: its keys were released" : L"硬件面板已断开，其按键已松开";
      break;
  }
  // FromHandlePermanent gives only a CWnd that MFC already keeps for the handle, so no temporary
  // wrapper is made, and a missing bar or one of another class ends as null.
  auto* bar = DYNAMIC_DOWNCAST(CMFCRibbonStatusBar,
                               CWnd::FromHandlePermanent(::GetDlgItem(main->GetSafeHwnd(), AFX_IDW_STATUS_BAR)));
  if (bar == nullptr) return 0;
  CMFCRibbonBaseElement* pane = bar->FindByID(ID_STATUS_DEVICE);
  if (pane == nullptr) {
    // The pane is added with the first notice and found by its id afterwards; the status bar owns
    // the element.
    bar->AddElement(new CMFCRibbonStatusBarPane(ID_STATUS_DEVICE, text, TRUE), L"device");
  } else {
    pane->SetText(text);
  }
  // The bar's own text names the latest notice too, for readers of window text.
  bar->SetWindowText(text);
  // The texts differ in length, so the panes have to be laid out again before the repaint.
  bar->RecalcLayout();
  bar->Invalidate();
  return 0;
}

bool CCNCPanel::IsSceneLoaded() const { return g_pMachineModel != nullptr && g_pMachineModel->sceneLoaded; }

// Ends the panel and frees its DLL. The destroy exports must run before FreeLibrary, and m_sys is
// cleared afterwards because its pointers lead into the unmapped module. With nothing loaded the
// pointers are null and the call does no harm.
void CCNCPanel::UnloadPlugin() {
  LockExclusive();
  m_pPanelInstance = nullptr;
  if (m_sys.sysDestroyDlg != nullptr) m_sys.sysDestroyDlg();
  if (m_sys.sysDestroySubSysPanel != nullptr) m_sys.sysDestroySubSysPanel();
  m_pSubPanel = nullptr;
  if (m_hPlugin != nullptr) ::FreeLibrary(m_hPlugin);
  m_hPlugin = nullptr;
  m_sys = SysEntryPoints();
  UnlockExclusive();
}

// True for a plain file in sysdlls; a folder that happens to be named like a DLL does not count.
bool CCNCPanel::PluginFileExists(const std::wstring& file) const {
  if (!IsBareFileName(file)) return false;
  const DWORD attr = ::GetFileAttributesW((std::wstring(m_szPluginFolder) + file).c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Replaces the loaded DLL and binds its exports. It frees the old DLL without calling its destroy
// exports, so a running panel must first be ended by StartPlugin or UnloadPlugin. On failure
// m_hPlugin and the m_sys pointers are null; on success m_pPanelInstance is still null until
// StartPlugin sets it.
bool CCNCPanel::LoadPlugin(const std::wstring& file) {
  LockExclusive();
  m_pPanelInstance = nullptr;
  m_pSubPanel = nullptr;
  if (m_hPlugin != nullptr) ::FreeLibrary(m_hPlugin);
  m_hPlugin = nullptr;
  m_sys = SysEntryPoints();

  bool ok = false;
  std::wstring path = std::wstring(m_szPluginFolder) + file;
  if (!IsBareFileName(file) || path.size() >= 1024) {
    DebugLog(L"plug-in \"" + file + L"\" skipped: not a file name inside sysdlls");
  } else {
    // No system dialog for a broken file or a missing dependency: the caller reports it.
    DWORD oldMode = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE h = ::LoadLibraryW(path.c_str());
    // Read at once, since restoring the error mode is another system call that may change the last
    // error.
    const DWORD err = ::GetLastError();
    ::SetThreadErrorMode(oldMode, nullptr);
    if (h == nullptr) {
      DebugLog(L"plug-in \"" + path + L"\" skipped: not a loadable DLL for this program (error " +
               std::to_wstring(err) + L")");
    } else {
      // Takes the function type from the field it fills. A missing export leaves null, which is
      // why the optional entry points are tested before they are called.
      auto bind = [h](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(::GetProcAddress(h, name)));
      };
      // Bound into a local copy first, so a DLL refused below leaves m_sys empty and not pointing
      // into a freed module.
      SysEntryPoints sys;
      bind(sys.sysDestroyDlg, "sysDestroyDlg");
      bind(sys.sysSetMachineControllorInstance, "sysSetMachineControllorInstance");
      bind(sys.sysCreatDlg, "sysCreatDlg");
      bind(sys.sysGetSYSInstance, "sysGetSYSInstance");
      bind(sys.sysDllPreTranslateMessage, "sysDllPreTranslateMessage");
      bind(sys.sysSetCoolantCallBack, "sysSetCoolantCallBack");
      bind(sys.sysPlugin, "sysPlugin");
      bind(sys.sysCreatSubSysPanel, "sysCreatSubSysPanel");
      bind(sys.sysGetSubSysPanelInstance, "sysGetSubSysPanelInstance");
      bind(sys.sysDestroySubSysPanel, "sysDestroySubSysPanel");
      bind(sys.sysImportCnc, "sysImportCnc");
      bind(sys.sysExprotCnc, "sysExprotCnc");
      bind(sys.sysSetFont, "sysSetFont");
      bind(sys.sysCheckIfFileOpened, "sysCheckIfFileOpened");
      bind(sys.sysVMC2PC, "sysVMC2PC");
      bind(sys.sysPC2VMC, "sysPC2VMC");
      bind(sys.sysGetChildRect, "sysGetChildRect");
      // The one export a plug-in cannot do without: StartPlugin calls it with no null test.
      if (sys.sysCreatDlg == nullptr) {
        DebugLog(L"plug-in \"" + path + L"\" skipped: it does not export sysCreatDlg");
        ::FreeLibrary(h);
      } else {
        m_hPlugin = h;
        m_sys = sys;
        ok = true;
      }
    }
  }
  UnlockExclusive();
  return ok;
}

// Loads the folder's DLLs one after another and asks each for its family and models, giving menu
// ids in sequence. Loading replaces the current plug-in, so no panel may be running, and the last
// DLL loaded stays in m_hPlugin. The folder comes without a closing backslash. With no DLL found
// the menu exists but is empty.
void CCNCPanel::BuildPanelMenu(HMENU& hMenu, LPCWSTR folder) {
  hMenu = ::CreatePopupMenu();
  std::wstring pattern = std::wstring(folder) + L"\\*.dll";
  WIN32_FIND_DATAW fd;
  HANDLE hFind = ::FindFirstFileW(pattern.c_str(), &fd);
  if (hFind == INVALID_HANDLE_VALUE) return;

  std::vector<std::wstring> families;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L".." || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (!LoadPlugin(name)) continue;
    if (m_sys.sysPlugin == nullptr) {
      DebugLog(L"plug-in \"" + name + L"\" skipped: it does not export sysPlugin");
      continue;
    }
    if (m_sys.sysPC2VMC != nullptr) m_sys.sysPC2VMC(m_deviceLink.IsEnabled() ? CDeviceLink::DeviceLampCallBack : nullptr);
    // No controller is handed over here, because the plug-in is asked for its models only;
    // StartPlugin passes the real one.
    if (m_sys.sysSetMachineControllorInstance != nullptr) m_sys.sysSetMachineControllorInstance(nullptr);
    SysPluginInfo info;
    memset(&info, 0, sizeof(info));
    m_sys.sysPlugin(&info);
    // The plug-in filled this buffer, so the end is forced before it is read as a string; the
    // entry names below get the same treatment.
    info.family[31] = 0;
    const int count = info.entries != nullptr ? info.count : 0;
    if (m_strFirstPlugin.empty()) m_strFirstPlugin = name;
    // Records that the DLL loads and answers sysPlugin. OnCreate uses this to tell a model no
    // longer offered from a plug-in that could not be loaded.
    m_acceptedPlugins.push_back(name);

    const std::wstring family = info.family;
    HMENU familyMenu = ::CreatePopupMenu();
    HMENU target = familyMenu;
    bool known = false;
    for (int i = 0; i < count; ++i) {
      SysModelEntry& entry = info.entries[i];
      entry.name[15] = 0;
      const int variants = entry.variantCount;
      // The last id a model needs is next + variants - 1, and a model without variants needs one.
      // With next 100 and a last id of 105, six variants end at 105 and fit; seven would end at
      // 106, and the loop stops there, leaving out this model and the plug-in's later ones.
      if (m_nNextCommand + (UINT)(variants > 0 ? variants : 1) - 1 > ID_PANEL_MENU_LAST) {
        DebugLog(L"panel menu full: model \"" + std::wstring(entry.name) + L"\" of \"" + name + L"\" left out");
        break;
      }
      // This plug-in's own family enters the map only after the loop, so a hit means an earlier
      // DLL brought the same family. The models then join that popup, and the empty one made above
      // is destroyed.
      auto it = m_familyMenus.find(family);
      if (it != m_familyMenus.end()) {
        known = true;
        target = it->second;
      }
      m_idSubSysID[m_nNextCommand] = entry.subSysId;
      // Only the first id of a model gets its name. The file, panel and sub-system maps get an
      // entry for each variant id as well, which OfferedCommand relies on.
      m_idModelName[m_nNextCommand] = entry.name;
      if (variants > 0) {
        HMENU modelMenu = ::CreatePopupMenu();
        for (int k = 1; k <= variants; ++k) {
          ::AppendMenuW(modelMenu, MF_STRING, m_nNextCommand, std::to_wstring(k).c_str());
          m_idFile[m_nNextCommand] = name;
          // Variants count from 1; panel 0 is kept for a model without variants.
          m_idPanel[m_nNextCommand] = k;
          m_idSubSysID[m_nNextCommand] = entry.subSysId;
          ++m_nNextCommand;
        }
        ::AppendMenuW(target, MF_POPUP | MF_STRING, (UINT_PTR)modelMenu, entry.name);
      } else {
        ::AppendMenuW(target, MF_STRING, m_nNextCommand, entry.name);
        m_idFile[m_nNextCommand] = name;
        m_idPanel[m_nNextCommand] = 0;
        ++m_nNextCommand;
      }
    }
    if (!known) {
      ::AppendMenuW(hMenu, MF_POPUP | MF_STRING, (UINT_PTR)familyMenu, family.c_str());
      families.push_back(family);
      m_familyMenus[family] = familyMenu;
    } else {
      ::DestroyMenu(familyMenu);
    }
    // The entry array passes to the caller, so it is released with delete[] once its names and
    // numbers have been copied into the menu and the maps.
    delete[] info.entries;
  } while (::FindNextFileW(hFind, &fd));
  ::FindClose(hFind);

  // Pointers are taken only after the families list is complete: growing the vector would move its
  // strings and leave earlier pointers dangling.
  std::vector<const wchar_t*> names;
  for (const std::wstring& f : families) names.push_back(f.c_str());
  const int n = (int)names.size();
  conCopySysData(names.data(), &n);
}

// Ends the running panel, loads the file and takes the new plug-in through its start calls. If the
// load fails it returns with m_pPanelInstance null, which is how OpenPanel learns of it.
void CCNCPanel::StartPlugin(HWND parent, const std::wstring& file, uint8_t* subSysId, int* x, int* y, int* lamps,
                            int* width, int* height) {
  LockExclusive();
  m_pPanelInstance = nullptr;
  if (m_sys.sysDestroyDlg != nullptr) m_sys.sysDestroyDlg();
  if (m_sys.sysDestroySubSysPanel != nullptr) m_sys.sysDestroySubSysPanel();
  m_pSubPanel = nullptr;
  // Released here because LoadPlugin takes the same lock itself and would otherwise wait for its
  // own thread without end.
  UnlockExclusive();

  NoteStartupTime("plug-in start");
  if (!LoadPlugin(file)) {
    AfxMessageBox(L"Failed to load system's DLL", MB_OK);
    return;
  }
  NoteStartupTime("plug-in loaded");
  // Lamp states of the panel that ended are dropped before the new plug-in is given the callback
  // through which it reports its own.
  m_deviceLink.ForgetLamps();
  if (*lamps != 0 && m_sys.sysPC2VMC != nullptr) m_sys.sysPC2VMC(CDeviceLink::DeviceLampCallBack);
  if (m_sys.sysSetFont != nullptr) m_sys.sysSetFont(0);
  if (m_sys.sysSetMachineControllorInstance != nullptr)
    m_sys.sysSetMachineControllorInstance(conGetController(conSysGetSysController()));
  // sysCreatDlg takes the address of the parent handle, so it gets a local copy.
  HWND hParent = parent;
  m_sys.sysCreatDlg(&hParent, x, y, subSysId, width, height);
  NoteStartupTime("plug-in dialog created");
  if (g_pMachineModel != nullptr) g_pMachineModel->RetellSelectors();
  if (m_sys.sysSetCoolantCallBack != nullptr) m_sys.sysSetCoolantCallBack(m_pfnCoolant);
  void* instance = m_sys.sysGetSYSInstance != nullptr ? m_sys.sysGetSYSInstance() : nullptr;
  // The instance is published as the last step of the start. Until then hardware keys are dropped,
  // so none reaches a half-built dialog. A plug-in without sysGetSYSInstance leaves it null and is
  // treated as not running.
  LockExclusive();
  m_pPanelInstance = instance;
  UnlockExclusive();
  conSystemReady();
  NoteStartupTime("plug-in started");
}

// Starts the plug-in in the host and sizes the scroll area to what it reports. The value
// parameters serve as storage whose addresses StartPlugin hands on.
void CCNCPanel::OpenPanel(uint8_t subSysId, int width, CWnd* host, const std::wstring& file, int lamps, int height) {
  const CPoint pos = ScrollPosition(host);
  int x = -pos.x, y = -pos.y;
  StartPlugin(host->GetSafeHwnd(), file, &subSysId, &x, &y, &lamps, &width, &height);
  RECT rc;
  if (m_pPanelInstance != nullptr && ChildRect(m_sys, rc))
    SetScrollArea(rc.right - rc.left, rc.bottom - rc.top);
  else
    SetScrollArea(kNoPanelWidth, kNoPanelHeight);
}

// Puts the sub-panel directly below the main panel. With a main panel 500 high and the view
// scrolled down by 40, it is created at y = 460, and a sub-panel 200 high makes the scroll area
// 700. The plug-in must have been started first, since its rectangle sets the position.
void CCNCPanel::CreateSubPanel(CWnd* host, int panel) {
  if (m_hPlugin == nullptr) return;
  RECT rc;
  ChildRect(m_sys, rc);
  const CPoint pos = ScrollPosition(host);
  if (m_sys.sysCreatSubSysPanel != nullptr)
    m_sys.sysCreatSubSysPanel(host->GetSafeHwnd(), -pos.x, (rc.bottom - rc.top) - pos.y, 0, 0, panel);
  m_pSubPanel = m_sys.sysGetSubSysPanelInstance != nullptr
                    ? static_cast<CWnd*>(m_sys.sysGetSubSysPanelInstance())
                    : nullptr;
  // Without a sub-panel the scroll area stays as OpenPanel set it.
  if (m_pSubPanel != nullptr) {
    CRect sub;
    ::GetClientRect(m_pSubPanel->m_hWnd, &sub);
    SetScrollArea(rc.right - rc.left, (rc.bottom - rc.top) + sub.Height());
  }
}

void CCNCPanel::SetScrollArea(int cx, int cy) {
  // On the second monitor there is no scroll view, and the call does nothing.
  if (m_pScrollView == nullptr || !::IsWindow(m_pScrollView->GetSafeHwnd())) return;
  CRect rc;
  GetClientRect(&rc);
  m_pScrollView->SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
  // Set after the view has its new size, because SetScrollSizes works out the scroll bars from the
  // view's current client area.
  m_pScrollView->SetScrollSizes(MM_TEXT, CSize(cx, cy));
}

void CCNCPanel::CreateScrollView() {
  if (m_pScrollView != nullptr && ::IsWindow(m_pScrollView->GetSafeHwnd())) m_pScrollView->DestroyWindow();
  m_pScrollView = new CExScrollView;
  if (!m_pScrollView->CreateIn(this)) {
    delete m_pScrollView;
    // Callers test for null: OnCreate then fails the window, and MovePanelToPane skips the
    // restart.
    m_pScrollView = nullptr;
    return;
  }
  m_pScrollView->BringWindowToTop();
}

bool CCNCPanel::SecondMonitorHosting() const {
  return m_deviceLink.IsEnabled() && SystemMonitors().size() >= 2;
}

// Handles a menu choice. A different DLL or sub-system number restarts the plug-in; going from
// variant 1 to variant 2 of the same model keeps it running and only makes the sub-panel again.
void CCNCPanel::SwitchPanel(UINT nID) {
  auto file = m_idFile.find(nID);
  auto panel = m_idPanel.find(nID);
  auto sub = m_idSubSysID.find(nID);
  const std::wstring idFile = file != m_idFile.end() ? file->second : std::wstring();
  const int idPanel = panel != m_idPanel.end() ? panel->second : 0;
  const uint8_t idSub = sub != m_idSubSysID.end() ? sub->second : 0;
  if (idFile.empty()) return;  // not an item of the panel menu

  // The dialog may have failed to open or been closed again, so the monitors alone do not decide
  // the host.
  const bool hosting = SecondMonitorHosting() && m_pPanel4VMC != nullptr;
  CWnd* host = hosting ? static_cast<CWnd*>(m_pPanel4VMC) : static_cast<CWnd*>(m_pScrollView);
  const int width = hosting ? m_rcMonitor.Width() : 0;
  const int height = hosting ? m_rcMonitor.Height() : 0;
  if (host == nullptr) return;

  // FollowMachineKind clears m_strPluginFile beforehand so that this test succeeds even when the
  // same file is picked again.
  if (!SameFileName(idFile, m_strPluginFile) || idSub != m_nSubSysID) {
    // The running panel goes: it settles a text the store refused while it still stands, or the
    // trainee keeps working and nothing switches.
    if (!PanelLetsClose()) return;
    m_strPluginFile = idFile;
    m_nSubSysID = idSub;
    OpenPanel(m_nSubSysID, width, host, m_strPluginFile, m_deviceLink.IsEnabled() ? 1 : 0, height);
  }
  if (nID != m_nCurrentCommand) {
    m_nCurrentCommand = nID;
    m_nPanel = idPanel;
    CreateSubPanel(host, m_nPanel);
  }
  // A hardware panel follows the panel it drives, docked or on the second monitor.
  if (m_deviceLink.IsEnabled()) m_deviceLink.LoadDeviceTable(m_nPanel, m_nSubSysID, m_strPluginFile);
  FitPaneToPanel();
  StorePanel();
}

// Rebuilds the menu after the kind of machine changed and starts a panel that fits it.
void CCNCPanel::FollowMachineKind(HMENU& hMenu) {
  const std::wstring file = m_strPluginFile;
  // The menu build loads every plug-in in turn: the running panel ends first.
  UnloadPlugin();
  // Destroying the menu also destroys its popups, so the handles in m_familyMenus are dead and the
  // map has to be cleared before the rebuild.
  if (hMenu != nullptr) ::DestroyMenu(hMenu);
  hMenu = nullptr;
  m_idFile.clear();
  m_idPanel.clear();
  m_idSubSysID.clear();
  m_idModelName.clear();
  m_familyMenus.clear();
  // Ids start again from the first one; without this each rebuild would use up more of the range
  // until models were left out.
  m_nNextCommand = ID_PANEL_MENU_FIRST;
  m_strFirstPlugin.clear();
  m_acceptedPlugins.clear();
  std::wstring folder = m_szPluginFolder;
  // BuildPanelMenu adds the backslash itself.
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  BuildPanelMenu(hMenu, folder.c_str());
  // The panel last used on a machine of this kind, else the running plug-in's first model for it,
  // else the menu's first.
  const hostcfg::SystemSection last = hostcfg::ReadKindPanel(CoreConfigReader(), MachineKind());
  UINT pick = OfferedCommand(last.system, last.subSysId, last.panel);
  for (const auto& item : m_idFile)
    if (pick == 0 && SameFileName(item.second, file)) pick = item.first;
  if (pick == 0 && !m_idFile.empty()) pick = m_idFile.begin()->first;
  // The old plug-in has been unloaded and the menu build left some other DLL loaded. Clearing the
  // name and the command makes SwitchPanel start the plug-in and create the sub-panel even if the
  // choice equals the former one.
  m_strPluginFile.clear();
  m_nCurrentCommand = 0;
  if (pick != 0) SwitchPanel(pick);
}

// Finds the menu id for a stored panel, or 0 for none. If variants 1 to 3 have ids 10 to 12, panel
// 2 gives 11, while panel 9 falls back to the first match.
UINT CCNCPanel::OfferedCommand(const std::wstring& file, uint8_t subSysId, int panel) const {
  UINT found = 0;
  for (const auto& item : m_idFile) {
    // at() throws for a missing id, so BuildPanelMenu has to fill the sub-system and panel maps
    // for each id it enters in m_idFile.
    if (!SameFileName(item.second, file) || m_idSubSysID.at(item.first) != subSysId) continue;
    // A model's variants share its number: the variant of the panel number, else the model's first.
    if (m_idPanel.at(item.first) == panel) return item.first;
    if (found == 0) found = item.first;
  }
  return found;
}

bool CCNCPanel::IsAcceptedPlugin(const std::wstring& file) const {
  for (const std::wstring& name : m_acceptedPlugins)
    if (SameFileName(name, file)) return true;
  return false;
}

// Writes file, panel and sub-system number under the given key names. m_storedSystem remembers
// what was written by key name alone, since the section is the same for all. A failed write is not
// remembered, so the next call tries it again.
void CCNCPanel::StoreSystemKeys(const hostcfg::PanelKeys& keys) {
  const std::wstring values[3] = {m_strPluginFile, std::to_wstring(m_nPanel), std::to_wstring((int)m_nSubSysID)};
  const wchar_t* names[3] = {keys.system, keys.panel, keys.subSysId};
  for (int i = 0; i < 3; ++i) {
    // The file is written again only where a value changed: switches may come one after another.
    auto it = m_storedSystem.find(names[i]);
    if (it != m_storedSystem.end() && it->second == values[i]) continue;
    if (conSysWriteConfig(L"\\config.ini", L"SYSTEM", names[i], values[i].c_str()))
      m_storedSystem[names[i]] = values[i];
    else
      DebugLog(L"config.ini [SYSTEM] " + std::wstring(names[i]) + L" not stored");
  }
}

void CCNCPanel::StorePanel() {
  // Until OnCreate has read config.ini the members hold no stored choice worth writing.
  if (!m_bSystemRead) return;
  StoreSystemKeys(hostcfg::PanelKeys{L"system", L"panel", L"SubSysID"});
  // Only a panel that runs is worth bringing back on this kind of machine.
  if (m_pPanelInstance != nullptr) StoreSystemKeys(hostcfg::KindPanelKeys(MachineKind()));
}

void CCNCPanel::FollowPaneHeight() {
  if (m_hWnd == nullptr) return;
  CRect pane;
  GetWindowRect(&pane);
  // Refits only while the pane still has the width the last fit asked for. If that was 810 by 600,
  // a pane now 810 by 500 is fitted again, but one dragged to 900 wide keeps its width.
  if (pane.Width() == m_sizeFitted.cx && pane.Height() != m_sizeFitted.cy) FitPaneToPanel();
}

// Sets the docked pane's width so the panel shows without sideways scrolling. It does nothing
// while the link is enabled, no panel runs or the pane floats. SetScrollArea must have run before,
// because the content height is read back from the view.
void CCNCPanel::FitPaneToPanel() {
  RECT panel;
  if (m_deviceLink.IsEnabled() || m_pPanelInstance == nullptr || !ChildRect(m_sys, panel)) return;
  if (m_pScrollView == nullptr || !::IsWindow(m_pScrollView->GetSafeHwnd()) || IsFloating()) return;
  CRect pane, paneClient, view, viewClient;
  GetWindowRect(&pane);
  GetClientRect(&paneClient);
  m_pScrollView->GetWindowRect(&view);
  m_pScrollView->GetClientRect(&viewClient);
  // The scroll view's own edges, without the scroll bars it shows now.
  const DWORD style = m_pScrollView->GetStyle();
  int edges = view.Width() - viewClient.Width();
  if (style & WS_VSCROLL) edges -= ::GetSystemMetrics(SM_CXVSCROLL);
  // Example: a panel 800 wide, a view 21 wider than its client area with a 17-pixel bar showing,
  // and a pane frame of 6 give edges of 4 and a width of 810. If the panel is too tall, the bar is
  // added back, making 827.
  int width = (panel.right - panel.left) + edges + (pane.Width() - paneClient.Width());
  // A panel taller than the pane scrolls up and down only: its bar takes room beside it.
  CSize total, page, line;
  int mode = 0;
  m_pScrollView->GetDeviceScrollSizes(mode, total, page, line);
  // The height the view would have without its horizontal bar, since the new width is meant to
  // make that bar unnecessary.
  const int rows = paneClient.Height() - (view.Height() - viewClient.Height()) +
                   ((style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
  if (total.cy > rows) width += ::GetSystemMetrics(SM_CXVSCROLL);
  // Keeps the width asked for, not the one the frame grants; FollowPaneHeight compares against it.
  m_sizeFitted = CSize(width, pane.Height());
  // The frame keeps the view a sliver when it is too narrow; the pane then scrolls.
  if (width != pane.Width()) SetWindowPos(nullptr, 0, 0, width, pane.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Compares file, panel and sub-system number and not m_nCurrentCommand, because OnCreate starts a
// panel without setting a command.
bool CCNCPanel::IsCurrentPanelCommand(UINT nID) const {
  auto file = m_idFile.find(nID);
  if (file == m_idFile.end() || !SameFileName(file->second, m_strPluginFile)) return false;
  auto panel = m_idPanel.find(nID);
  auto sub = m_idSubSysID.find(nID);
  return (panel != m_idPanel.end() ? panel->second : 0) == m_nPanel &&
         (sub != m_idSubSysID.end() ? sub->second : 0) == m_nSubSysID;
}

int CCNCPanel::GetPanelWidth() const {
  RECT rc;
  if (m_pPanelInstance == nullptr || !ChildRect(m_sys, rc)) return 0;
  return rc.right - rc.left;
}

void CCNCPanel::OfferKey(MSG* pMsg) {
  if (m_pPanelInstance != nullptr && m_sys.sysDllPreTranslateMessage != nullptr) m_sys.sysDllPreTranslateMessage(pMsg);
}

// Asks the panel's windows whether the plug-in may end; any non-zero answer refuses. With no panel
// running the answer is yes.
bool CCNCPanel::PanelLetsClose() {
  if (m_pPanelInstance == nullptr) return true;
  // A panel may run its own message loop while it answers, for instance to show a question. A
  // second switch asked for meanwhile is refused instead of asking again.
  if (m_bAskingClose) return false;
  static const UINT query = ::RegisterWindowMessageW(SYS_PANEL_CLOSE_QUERY);
  // The panel is a window the plug-in made in its host: the scroll view or the second monitor's
  // dialog. A window that does not know the question answers 0.
  std::vector<HWND> windows;
  // The windows are collected before any is asked, because answering can create or destroy
  // siblings and upset a walk in progress. Each handle is checked again just before its turn.
  for (CWnd* host : {static_cast<CWnd*>(m_pScrollView), static_cast<CWnd*>(m_pPanel4VMC)}) {
    if (host == nullptr || !::IsWindow(host->GetSafeHwnd())) continue;
    for (HWND w = ::GetWindow(host->GetSafeHwnd(), GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT))
      windows.push_back(w);
  }
  m_bAskingClose = true;
  bool lets = true;
  for (HWND w : windows)
    if (lets && ::IsWindow(w) && ::SendMessageW(w, query, 0, 0) != 0) lets = false;
  m_bAskingClose = false;
  return lets;
}

bool CCNCPanel::CheckIfFileOpened() {
  return m_pPanelInstance != nullptr && m_sys.sysCheckIfFileOpened != nullptr && m_sys.sysCheckIfFileOpened() != 0;
}

void CCNCPanel::ImportCnc(const wchar_t* fullPath, const wchar_t* fileName) {
  if (m_pPanelInstance != nullptr && m_sys.sysImportCnc != nullptr) m_sys.sysImportCnc(fullPath, fileName);
}

int CCNCPanel::ExportCnc(const wchar_t* fullPath) {
  if (m_pPanelInstance == nullptr || m_sys.sysExprotCnc == nullptr) return 0;
  return m_sys.sysExprotCnc(fullPath);
}

// WM_KEYDOWN is left out here because offering it a second time would give the plug-in one
// keystroke twice.
BOOL CCNCPanel::PreTranslateMessage(MSG* pMsg) {
  // Keys reach the plug-in through the main frame.
  if (pMsg->message != WM_KEYDOWN) OfferKey(pMsg);
  return CDockablePane::PreTranslateMessage(pMsg);
}

int CCNCPanel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDockablePane::OnCreate(lpCreateStruct) == -1) return -1;
  // The handle is set before the test. A notice that came earlier found no window and is posted
  // for here; one that comes later posts itself. If both happen, the second message finds -1 and
  // does nothing.
  m_hNoticeWnd = m_hWnd;
  if (m_linkNotice.load() != -1) PostDeviceLinkNotice();

  const hostcfg::SystemSection system = hostcfg::ReadSystem(CoreConfigReader());
  m_strPluginFile = system.system;
  m_nPanel = system.panel;
  m_nSubSysID = system.subSysId;
  m_bSystemRead = true;

  // The panel fits the machine: a stored panel the menu does not offer for this machine's kind
  // (another kind's model, a plug-in no longer in sysdlls) gives way to the one last used on this
  // kind, else to the menu's first. A plug-in the menu could not load is started as stored, so
  // its failure is told.
  bool start = true;
  const bool exists = PluginFileExists(m_strPluginFile);
  // A file that exists but was not accepted skips this block and is started as stored. A missing
  // file, or an accepted one whose model is not in the menu, goes through the fallbacks.
  if ((!exists || IsAcceptedPlugin(m_strPluginFile)) && OfferedCommand(m_strPluginFile, m_nSubSysID, m_nPanel) == 0) {
    const hostcfg::SystemSection last = hostcfg::ReadKindPanel(CoreConfigReader(), MachineKind());
    UINT pick = OfferedCommand(last.system, last.subSysId, last.panel);
    if (pick == 0 && !m_idFile.empty()) pick = m_idFile.begin()->first;
    if (pick != 0) {
      DebugLog(L"config.ini [SYSTEM] system=\"" + m_strPluginFile + L"\" SubSysID=" + std::to_wstring(m_nSubSysID) +
               L" is no panel offered for this machine; starting \"" + m_idFile[pick] + L"\" SubSysID=" +
               std::to_wstring(m_idSubSysID[pick]));
      m_strPluginFile = m_idFile[pick];
      m_nPanel = m_idPanel[pick];
      m_nSubSysID = m_idSubSysID[pick];
    } else if (!exists && !m_strFirstPlugin.empty()) {
      DebugLog(L"config.ini [SYSTEM] system=\"" + m_strPluginFile + L"\" names no plug-in in sysdlls; starting \"" +
               m_strFirstPlugin + L"\"");
      // Reached only when the menu holds no item although a plug-in answered sysPlugin, so there
      // is no model to take the numbers from and both start at 0.
      m_strPluginFile = m_strFirstPlugin;
      m_nPanel = 0;
      m_nSubSysID = 0;
    } else if (!exists) {
      // Nothing to start: the pane stays empty, as before any plug-in was installed.
      DebugLog(L"config.ini [SYSTEM] system=\"" + m_strPluginFile + L"\" names no plug-in, and sysdlls has none");
      start = false;
    }
  }

  const int lamps = m_deviceLink.IsEnabled() ? 1 : 0;
  CWnd* host = nullptr;
  int width = 0, height = 0;
  if (SecondMonitorHosting()) {
    const placement::Rect mon = placement::FindSecondMonitor(SystemMonitors()).value_or(placement::Rect{});
    // Kept as a member because SwitchPanel later passes the same width and height when it restarts
    // a panel in the dialog.
    m_rcMonitor = CRect(mon.left, mon.top, mon.right, mon.bottom);
    m_pPanel4VMC = new CCNCPanel4VMC(this);
    if (m_pPanel4VMC->Create(CCNCPanel4VMC::IDD, this)) {
      m_pPanel4VMC->SetWindowPos(nullptr, m_rcMonitor.left, m_rcMonitor.top, m_rcMonitor.Width(), m_rcMonitor.Height(),
                                 SWP_NOZORDER | SWP_SHOWWINDOW);
      width = m_rcMonitor.Width();
      height = m_rcMonitor.Height();
      m_deviceLink.LoadDeviceTable(m_nPanel, m_nSubSysID, m_strPluginFile);
      host = m_pPanel4VMC;
    } else {
      // With the dialog gone, host is still null, and the panel goes to the scroll view in the
      // pane below.
      delete m_pPanel4VMC;
      m_pPanel4VMC = nullptr;
    }
  }
  if (host == nullptr) {
    CreateScrollView();
    host = m_pScrollView;
  }
  // Returning -1 makes Windows abandon the creation of the pane.
  if (host == nullptr) return -1;

  if (start) {
    OpenPanel(m_nSubSysID, width, host, m_strPluginFile, lamps, height);
    CreateSubPanel(host, m_nPanel);
    NoteStartupTime("plug-in panel created");
    // Docked with the link on, the hardware panel still needs the key table of its panel.
    if (m_deviceLink.IsEnabled() && host == m_pScrollView)
      m_deviceLink.LoadDeviceTable(m_nPanel, m_nSubSysID, m_strPluginFile);
  } else {
    SetScrollArea(kNoPanelWidth, kNoPanelHeight);
  }

  // With the link enabled the pane keeps its width, just as FitPaneToPanel itself declines.
  if (!m_deviceLink.IsEnabled() && m_pPanelInstance != nullptr) {
    FitPaneToPanel();
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  if (start) StorePanel();
  return 0;
}

void CCNCPanel::OnDestroy() {
  // Cleared first, so the serial thread stops posting to a window that is going away. The plug-in
  // stays loaded until the destructor.
  m_hNoticeWnd = nullptr;
  if (m_pScrollView != nullptr && ::IsWindow(m_pScrollView->GetSafeHwnd())) m_pScrollView->DestroyWindow();
  m_pScrollView = nullptr;
  CDockablePane::OnDestroy();
}

void CCNCPanel::OnSize(UINT nType, int cx, int cy) {
  CDockablePane::OnSize(nType, cx, cy);
  // A pane slid away in auto-hide mode has a collapsed size that the view should not take over.
  if (IsAutoHideMode() && IsHideInAutoHideMode()) return;
  if (m_pScrollView != nullptr && ::IsWindow(m_pScrollView->GetSafeHwnd()))
    m_pScrollView->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_SHOWWINDOW);
}

// The render window over the view learns the room the pane leaves it.
void CCNCPanel::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDockablePane::OnShowWindow(bShow, nStatus);
  if (!bShow || m_hPostTarget == nullptr || g_hMainViewWnd == nullptr) return;
  RECT view, pane;
  ::GetWindowRect(g_hMainViewWnd, &view);
  GetWindowRect(&pane);
  // With a main view 1600 wide and a pane 500 wide, the target is posted a size of 1100 by the
  // full view height.
  const int width = (view.right - view.left) - (pane.right - pane.left);
  ::PostMessageW(m_hPostTarget, WM_SIZE, 0, MAKELPARAM(width, view.bottom - view.top));
}

// Left empty without calling the base class, so MFC's docking menu does not open on a right click.
void CCNCPanel::OnContextMenu(CWnd*, CPoint) {}

BOOL CCNCPanel::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_WINDOW));
  return TRUE;
}

// ---- placement ---------------------------------------------------------------------------------

BOOL CCNCPanel::CanFloat() const { return placement::Mode() ? CDockablePane::CanFloat() : FALSE; }

// The reverse of CanFloat: in placement mode the pane may float but not hide itself, and otherwise
// MFC's own rule decides hiding while floating is off.
BOOL CCNCPanel::CanAutoHide() const { return placement::Mode() ? FALSE : CDockablePane::CanAutoHide(); }

void CCNCPanel::OnAfterDock(CBasePane* pBar, LPCRECT lpRect, AFX_DOCK_METHOD dockMethod) {
  CDockablePane::OnAfterDock(pBar, lpRect, dockMethod);
  if (!placement::Mode()) return;
  // The mode is off before the callback runs, so code called from there already finds the pane in
  // its docked state.
  placement::SetMode(false);
  if (m_pfnDualMonitorOff != nullptr) m_pfnDualMonitorOff();
}

// Restarts the panel in the pane, then removes the dialog. OpenPanel ends the plug-in's old panel
// first, so the dialog is still standing while the plug-in takes its windows down.
void CCNCPanel::MovePanelToPane() {
  CreateScrollView();
  if (m_pScrollView != nullptr) {
    // The restarted plug-in keeps reporting lamps while the hardware panel is on the link.
    OpenPanel(m_nSubSysID, 0, m_pScrollView, m_strPluginFile, m_deviceLink.IsEnabled() ? 1 : 0, 0);
    CreateSubPanel(m_pScrollView, m_nPanel);
  }
  m_deviceLink.LoadDeviceTable(m_nPanel, m_nSubSysID, m_strPluginFile);
  if (m_pPanel4VMC != nullptr) {
    if (::IsWindow(m_pPanel4VMC->GetSafeHwnd())) m_pPanel4VMC->DestroyWindow();
    delete m_pPanel4VMC;
    m_pPanel4VMC = nullptr;
  }
}

void CCNCPanel::MovePanelToSecondMonitor(const CRect& monitor) {
  if (m_pScrollView != nullptr && ::IsWindow(m_pScrollView->GetSafeHwnd())) m_pScrollView->DestroyWindow();
  // With no scroll view, the SetScrollArea calls made by OpenPanel and CreateSubPanel do nothing
  // for the dialog.
  m_pScrollView = nullptr;
  CCNCPanel4VMC* dlg = new CCNCPanel4VMC(this);
  if (!dlg->Create(CCNCPanel4VMC::IDD, this)) {
    delete dlg;
    CreateScrollView();  // the panel stays reachable in the pane
    if (m_pScrollView != nullptr)
      OpenPanel(m_nSubSysID, 0, m_pScrollView, m_strPluginFile, m_deviceLink.IsEnabled() ? 1 : 0, 0);
    return;
  }
  delete m_pPanel4VMC;
  m_pPanel4VMC = dlg;
  // SwitchPanel reads this rectangle for the size of later panels on the same monitor.
  m_rcMonitor = monitor;
  dlg->SetWindowPos(nullptr, monitor.left, monitor.top, monitor.Width(), monitor.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
  OpenPanel(m_nSubSysID, monitor.Width(), dlg, m_strPluginFile, m_deviceLink.IsEnabled() ? 1 : 0, monitor.Height());
  CreateSubPanel(dlg, m_nPanel);
  m_deviceLink.LoadDeviceTable(m_nPanel, m_nSubSysID, m_strPluginFile);
}
