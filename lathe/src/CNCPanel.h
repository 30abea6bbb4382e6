// The docking pane that hosts the panel plug-in: finds the plug-ins in sysdlls\, builds the panel
// menu from what each reports, loads one at a time, starts its panel inside a scroll view (or the
// second-monitor dialog), switches on a menu command and ends it when the program closes.
//
// Threads: everything runs on the UI thread except ForwardDeviceKey, which the serial listen
// thread calls. The plug-in module and its entry points change only under an exclusive lock the
// key path shares, so a key arriving during a switch never reaches a freed module.
#pragma once
#include <afx.h>

#include <SysPlugin.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "HostConfig.h"
#include "device/DeviceLink.h"

typedef void (*DualMonitorOffFn)();

// The parent of the panel dialog inside the pane.
class CExScrollView : public CScrollView {
  DECLARE_DYNAMIC(CExScrollView)
 public:
  static const UINT kControlId = 65537;
  BOOL CreateIn(CWnd* pParent);

 protected:
  void OnDraw(CDC*) override {}
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};

// The parent of the panel on the second monitor (dialog template 335). Enter and Escape never
// close it.
class CCNCPanel4VMC : public CDialog {
 public:
  enum { IDD = 335 };
  explicit CCNCPanel4VMC(CWnd* pParent) : CDialog(IDD, pParent) {}
  ~CCNCPanel4VMC() override;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
  HBRUSH m_hBlack = nullptr;
};

// The seventeen entry points of the bound plug-in; all null while none is bound.
struct SysEntryPoints {
  PFN_sysDestroyDlg sysDestroyDlg = nullptr;
  PFN_sysGetSYSInstance sysGetSYSInstance = nullptr;
  PFN_sysSetMachineControllorInstance sysSetMachineControllorInstance = nullptr;
  PFN_sysCreatDlg sysCreatDlg = nullptr;
  PFN_sysDllPreTranslateMessage sysDllPreTranslateMessage = nullptr;
  PFN_sysSetCoolantCallBack sysSetCoolantCallBack = nullptr;
  PFN_sysPlugin sysPlugin = nullptr;
  PFN_sysCreatSubSysPanel sysCreatSubSysPanel = nullptr;
  PFN_sysGetSubSysPanelInstance sysGetSubSysPanelInstance = nullptr;
  PFN_sysDestroySubSysPanel sysDestroySubSysPanel = nullptr;
  PFN_sysImportCnc sysImportCnc = nullptr;
  PFN_sysExprotCnc sysExprotCnc = nullptr;
  PFN_sysSetFont sysSetFont = nullptr;
  PFN_sysCheckIfFileOpened sysCheckIfFileOpened = nullptr;
  PFN_sysVMC2PC sysVMC2PC = nullptr;
  PFN_sysPC2VMC sysPC2VMC = nullptr;
  PFN_sysGetChildRect sysGetChildRect = nullptr;
};

class CCNCPanel : public CDockablePane, public IDeviceLinkOwner {
 public:
  CCNCPanel(CoolantCallBack coolant, DualMonitorOffFn dualOff, HWND postTarget);
  ~CCNCPanel() override;

  // The panel menu from every plug-in in `folder` (program folder + "\sysdlls").
  void BuildPanelMenu(HMENU& hMenu, LPCWSTR folder);
  // Last command id the panel menu assigned (below the first id while the menu is empty).
  UINT LastPanelCommand() const { return m_nNextCommand - 1; }

  bool LoadPlugin(const std::wstring& file);
  void StartPlugin(HWND parent, const std::wstring& file, uint8_t* subSysId, int* x, int* y, int* lamps,
                   int* width, int* height);
  void OpenPanel(uint8_t subSysId, int width, CWnd* host, const std::wstring& file, int lamps, int height);
  void CreateSubPanel(CWnd* host, int panel);
  void SetScrollArea(int cx, int cy);
  void CreateScrollView();
  void SwitchPanel(UINT nID);
  // The models a plug-in offers depend on the machine kind: after a switch to a machine of
  // another kind the panel ends, the menu is built again and the panel last used on that kind
  // starts (else the same plug-in's first model for the kind, else the menu's first).
  void FollowMachineKind(HMENU& hMenu);
  bool IsCurrentPanelCommand(UINT nID) const;
  int GetPanelWidth() const;
  // With the hardware link off the docked pane takes the panel's width (with room for a vertical
  // scroll bar when the panel is taller than the pane), the view the rest.
  void FitPaneToPanel();
  // After the frame gave the pane another height (docked, maximized, restored): fitted again, as
  // the panel may need a vertical scroll bar beside it now or no longer. A width dragged stays.
  void FollowPaneHeight();
  std::wstring GetPluginFileName() const { return m_strPluginFile; }
  BOOL IsDeviceLinkEnabled() const { return m_deviceLink.IsEnabled() ? TRUE : FALSE; }

  // The frame's roads into the plug-in; each does nothing (false, 0) without a panel.
  bool HasPanel() const { return m_pPanelInstance != nullptr; }
  void OfferKey(MSG* pMsg);
  bool CheckIfFileOpened();
  // Asked before the frame closes and before the running panel gives way to another (a panel
  // picked, a machine of the other kind): false when the panel calls that off (the trainee keeps
  // working on a text the store refused). A close asked for while the panel asks is called off.
  bool PanelLetsClose();
  void ImportCnc(const wchar_t* fullPath, const wchar_t* fileName);
  int ExportCnc(const wchar_t* fullPath);
  // The serial listen thread's road: any thread.
  void ForwardDeviceKey(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2, const uint8_t* state);

  // What the device link asks of its pane.
  bool IsSceneLoaded() const override;
  void PassKeyToPlugin(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2, const uint8_t* state) override {
    ForwardDeviceKey(b0, keyCode, b2, state);
  }
  // Coalesced to the latest state and shown on the status bar by the UI thread.
  void DeviceLinkChanged(PendantNotice notice) override;
  // The handwheel drawn in the view turns its knob with the pendant's.
  void SelectorTurned(bool axis, float angle) override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Moving a running panel between the pane and the second monitor's dialog (the plug-in is
  // restarted in its new host).
  void MovePanelToPane();
  void MovePanelToSecondMonitor(const CRect& monitor);
  // The pane floats only in second-monitor mode and auto-hides only outside it; docking it back
  // by hand ends the mode.
  BOOL CanFloat() const override;
  BOOL CanAutoHide() const override;
  void OnAfterDock(CBasePane* pBar, LPCRECT lpRect, AFX_DOCK_METHOD dockMethod) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnDeviceLinkNotice(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  void PostDeviceLinkNotice();
  // Second-monitor hosting: the device link is on and a second monitor exists.
  bool SecondMonitorHosting() const;
  void UnloadPlugin();
  void LockExclusive();
  void UnlockExclusive();
  bool PluginFileExists(const std::wstring& file) const;
  // The panel-menu command that starts this model of this plug-in (the variant of `panel` when the
  // model has several), 0 when the menu offers none.
  UINT OfferedCommand(const std::wstring& file, uint8_t subSysId, int panel) const;
  // Loaded and listed by the menu build (a broken file in sysdlls is not).
  bool IsAcceptedPlugin(const std::wstring& file) const;
  // The running panel, stored in [SYSTEM] as it is chosen: as the current one and, once it runs, as
  // the one last used on this kind of machine.
  void StorePanel();
  void StoreSystemKeys(const hostcfg::PanelKeys& keys);

  CExScrollView* m_pScrollView = nullptr;
  CoolantCallBack m_pfnCoolant;
  DualMonitorOffFn m_pfnDualMonitorOff;
  HWND m_hPostTarget;
  std::atomic<int> m_linkNotice{-1};  // the latest PendantNotice not yet shown, -1 none
  std::atomic<HWND> m_hNoticeWnd{nullptr};
  CDeviceLink m_deviceLink;
  CCNCPanel4VMC* m_pPanel4VMC = nullptr;
  HMODULE m_hPlugin = nullptr;
  void* m_pPanelInstance = nullptr;
  CWnd* m_pSubPanel = nullptr;
  wchar_t m_szPluginFolder[1024];
  UINT m_nCurrentCommand = 0;
  int m_nPanel = 0;
  uint8_t m_nSubSysID = 0;
  std::wstring m_strPluginFile = L"Melvar0.dll";
  std::map<UINT, std::wstring> m_idFile;
  std::map<UINT, int> m_idPanel;
  std::map<UINT, uint8_t> m_idSubSysID;
  std::map<UINT, std::wstring> m_idModelName;
  std::map<std::wstring, HMENU> m_familyMenus;
  SysEntryPoints m_sys;

  UINT m_nNextCommand;
  std::wstring m_strFirstPlugin;  // first plug-in the menu build accepted
  std::vector<std::wstring> m_acceptedPlugins;
  std::map<std::wstring, std::wstring> m_storedSystem;  // [SYSTEM] values as last written
  bool m_bSystemRead = false;     // [SYSTEM] is written back only when it was read
  CRect m_rcMonitor;
  CSize m_sizeFitted{0, 0};  // the pane's size when it last took the panel's width

  SRWLOCK m_lock = SRWLOCK_INIT;
  std::atomic<bool> m_bSwitching{false};
  bool m_bAskingClose = false;
};
