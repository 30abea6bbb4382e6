// The Caldex plug-in's own bodies of sysPlugin and sysCreatDlg: one family with one model (C5M on
// a milling machine, C5T otherwise) and its one panel, at the size of its picture.
#include <cstring>
#include <cwchar>

#include "Caldex5Sys.h"
#include "PluginGlobals.h"

// Before the host asks, the plug-in takes the machine for a milling machine.
uint8_t g_nMachineKind = 1;

void FillPluginInfo(SysPluginInfo* info) {
  std::memset(info->family, 0, sizeof info->family);
  wcsncpy(info->family, L"CALDEX", 31);
  info->entries = new SysModelEntry[1];
  info->count = 1;
  SysModelEntry& e = info->entries[0];
  std::memset(&e, 0, sizeof e);
  wcsncpy(e.name, g_nMachineKind == 1 ? L"C5M" : L"C5T", 15);
  e.variantCount = 0;
  e.subSysId = 0;
}

// The host hands every plug-in the six arguments of the contract; a host-given width and height
// (second-monitor hosting) do not apply: the panel keeps the size of its picture.
void CreatePanel(HWND* parent, int* x, int* y, const uint8_t* model, int*, int*) {
  const uint8_t m = model ? *model : 0xFF;
  if (m != 0) return;
  // The host destroys the old panel first; a second call without it must not leave two panels.
  if (g_pSysInstance) {
    CSystemBase* old = g_pSysInstance;
    g_pSysInstance = nullptr;
    if (old->GetSafeHwnd()) old->DestroyWindow();
    delete old;
  }
  auto* panel = new CCaldex5Sys();
  // Stored first: the panel's start-up may already ask sysGetSYSInstance.
  g_pSysInstance = panel;
  if (!panel->Create(static_cast<UINT>(panel->m_nDialogId), CWnd::FromHandle(parent ? *parent : nullptr))) {
    g_pSysInstance = nullptr;
    delete panel;
    return;
  }
  int w = 0, h = 0;
  panel->GetPanelSize(&w, &h);
  g_nWindowWidth = w;
  g_nWindowHeight = h;
  panel->SetWindowPos(&CWnd::wndTop, x ? *x : 0, y ? *y : 0, w, h, SWP_SHOWWINDOW);
}
