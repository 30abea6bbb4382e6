// The VantorV70 plug-in's own bodies of sysPlugin and sysCreatDlg: one model, "V70", of the
// Vantor family, whatever the machine kind, and its one panel for every model byte.
#include <cstring>
#include <cwchar>

#include "PluginGlobals.h"
#include "V70Layout.h"
#include "VantorV70Sys.h"

uint8_t g_nMachineKind = 0;

void FillPluginInfo(SysPluginInfo* info) {
  std::memset(info->family, 0, sizeof info->family);
  wcsncpy(info->family, L"Vantor", 31);
  info->count = 1;
  info->entries = new SysModelEntry[1];
  SysModelEntry& e = info->entries[0];
  std::memset(&e, 0, sizeof e);
  wcsncpy(e.name, L"V70", 15);
  e.variantCount = 0;
  e.subSysId = 0;
}

void CreatePanel(HWND* parent, int* x, int* y, const uint8_t*, int* width, int* height) {
  CWnd* parentWnd = CWnd::FromHandle(parent ? *parent : nullptr);
  const int w = width ? *width : 0;
  const int h = height ? *height : 0;
  if (w != 0 && h != 0) SizeLayoutToHost(w, h);
  // The host destroys the old panel first; a second call without it must not leave two panels
  // registered with the core.
  if (g_pSysInstance) {
    CSystemBase* old = g_pSysInstance;
    g_pSysInstance = nullptr;
    if (old->GetSafeHwnd()) old->DestroyWindow();
    delete old;
  }
  auto* panel = new CVantorV70SYS();
  // Stored first: the panel's start-up may already ask sysGetSYSInstance.
  g_pSysInstance = panel;
  if (!panel->Create(IDD_VANTOR_V70, parentWnd)) {
    g_pSysInstance = nullptr;
    delete panel;
    return;
  }
  g_nWindowWidth = WindowWidth;
  g_nWindowHeight = WindowHeight;
  g_bHostLayout = HostSized;
  panel->SetWindowPos(&CWnd::wndTop, x ? *x : 0, y ? *y : 0, WindowWidth, WindowHeight, SWP_SHOWWINDOW);
  // Second-monitor hosting: only the LCD screen fills the monitor; the keys lie outside it.
  if (HostSized == 1) HideStandardControls(panel);
}
