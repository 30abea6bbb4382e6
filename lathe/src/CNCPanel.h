// The docking pane that will host the panel plug-in. It already carries what the main frame
// needs of it: the plug-in's entry points the frame calls (all null while no plug-in is bound),
// the panel menu, the commands of that menu and the coolant callback handed to a plug-in.
// Loading, starting and switching plug-ins arrive with the plug-in host.
#pragma once
#include <afx.h>

#include <string>

typedef void (*CoolantCallBackFn)(int on);
typedef void (*DualMonitorOffCallBackFn)();

// Entry points of a panel plug-in the frame uses.
typedef BOOL (*PFN_sysDllPreTranslateMessage)(MSG* pMsg);
typedef bool (*PFN_sysCheckIfFileOpened)();
typedef bool (*PFN_sysImportCnc)(const wchar_t* fullPath, const wchar_t* fileName);
typedef bool (*PFN_sysExprotCnc)(const wchar_t* fullPath);

class CCNCPanel : public CDockablePane {
 public:
  CCNCPanel(CoolantCallBackFn coolant, DualMonitorOffCallBackFn dualOff);
  ~CCNCPanel() override;

  // The panel menu for the plug-ins in `folder`; empty while no plug-in can be hosted.
  static void BuildPanelMenu(HMENU& hMenu, LPCWSTR folder);
  // Last command id the panel menu assigned (below the first id while the menu is empty).
  static UINT LastPanelCommand() { return s_nLastPanelCommand; }
  void SwitchPanel(UINT nID);
  bool IsCurrentPanelCommand(UINT nID) const;
  int GetPanelWidth() const { return 0; }
  std::wstring GetPluginFileName() const { return m_strPluginFile; }
  BOOL IsDeviceLinkEnabled() const { return FALSE; }

  PFN_sysDllPreTranslateMessage m_pfnPreTranslate = nullptr;
  PFN_sysCheckIfFileOpened m_pfnCheckIfFileOpened = nullptr;
  PFN_sysImportCnc m_pfnImportCnc = nullptr;
  PFN_sysExprotCnc m_pfnExportCnc = nullptr;

 protected:
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  CoolantCallBackFn m_pfnCoolant;
  DualMonitorOffCallBackFn m_pfnDualOff;
  std::wstring m_strPluginFolder;
  std::wstring m_strPluginFile = L"Melvar0.dll";
  UINT m_nCurrentCommand = 0;
  static UINT s_nLastPanelCommand;
};
