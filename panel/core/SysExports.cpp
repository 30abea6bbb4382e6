// The seventeen exports every panel plug-in shares. sysPlugin and sysCreatDlg hand over to the
// plug-in's own FillPluginInfo and CreatePanel; everything else reaches the panel through its
// CSystemBase operations. The exports that make, destroy or route to windows enter the plug-in's
// module state, so templates, pictures and hooks resolve in the plug-in's file.
#include <cstdint>

#include "ImportCnc.h"
#include "PluginGlobals.h"
#include "SystemBase.h"
#include "controllor.h"

SYS_PLUGIN_EXPORT void sysPlugin(SysPluginInfo* info) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // A null info is ignored, so FillPluginInfo can count on a real record.
  if (info) FillPluginInfo(info);
}

SYS_PLUGIN_EXPORT uint8_t sysSetMachineControllorInstance(void*) {
  const ConMachineParams* params = conGetMachineParams();
  // The kind is the byte at offset 65 of the core's parameter block, read raw. Without a block it
  // becomes 0, which the shared code takes as a lathe.
  g_nMachineKind = params ? reinterpret_cast<const uint8_t*>(params)[65] : 0;
  return g_nMachineKind;
}

SYS_PLUGIN_EXPORT void sysCreatDlg(HWND* parent, int* x, int* y, const uint8_t* model, int* width, int* height) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CreatePanel(parent, x, y, model, width, height);
}

SYS_PLUGIN_EXPORT void* sysGetSYSInstance() { return g_pSysInstance; }

SYS_PLUGIN_EXPORT void sysDestroyDlg() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CSystemBase* panel = g_pSysInstance;
  if (!panel) return;
  // The global goes null before the window does, so an export called while DestroyWindow sends its
  // messages finds no panel, and a second destroy returns above. The window is destroyed before
  // the delete because its handlers still need the whole object.
  g_pSysInstance = nullptr;
  if (panel->GetSafeHwnd()) panel->DestroyWindow();
  delete panel;
}

SYS_PLUGIN_EXPORT void sysCreatSubSysPanel(HWND, int, int, int, int, int) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

SYS_PLUGIN_EXPORT void* sysGetSubSysPanelInstance() { return g_pSubSysPanel; }

SYS_PLUGIN_EXPORT void sysDestroySubSysPanel() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CWnd* sub = g_pSubSysPanel;
  if (!sub) return;
  // Same order as in sysDestroyDlg: forget the pointer, destroy the window, then free the object.
  g_pSubSysPanel = nullptr;
  if (sub->GetSafeHwnd()) sub->DestroyWindow();
  delete sub;
}

SYS_PLUGIN_EXPORT int sysDllPreTranslateMessage(tagMSG* msg) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // FALSE tells the host that the message was not consumed and still needs its normal dispatch.
  if (!g_pSysInstance || !msg) return FALSE;
  return g_pSysInstance->PreTranslateMessage(msg);
}

SYS_PLUGIN_EXPORT void sysSetCoolantCallBack(CoolantCallBack fn) { g_pfnCoolant = fn; }

SYS_PLUGIN_EXPORT void sysPC2VMC(LampCallBack fn) { g_pfnLamp.store(fn); }

SYS_PLUGIN_EXPORT void sysVMC2PC(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2, const uint8_t* state) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // b0 and b2 are passed on unchecked, so an override of VMC2PC must allow null in them.
  if (g_pSysInstance && keyCode && state) g_pSysInstance->VMC2PC(b0, keyCode, b2, state);
}

SYS_PLUGIN_EXPORT int sysGetChildRect(int* left, int* top, int* right, int* bottom) {
  CSystemBase* panel = g_pSysInstance;
  if (!panel || !panel->GetSafeHwnd()) return 0;
  // A client rectangle starts at 0,0, so right and bottom are the width and height: a client area
  // of 800 by 600 gives 0, 0, 800, 600 and returns 800. Each out pointer may be null; without a
  // panel window none is written and the answer is 0.
  RECT rc = {0, 0, 0, 0};
  ::GetClientRect(panel->GetSafeHwnd(), &rc);
  if (left) *left = rc.left;
  if (top) *top = rc.top;
  if (right) *right = rc.right;
  if (bottom) *bottom = rc.bottom;
  return rc.right;
}

SYS_PLUGIN_EXPORT int sysCheckIfFileOpened() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return g_pSysInstance && g_pSysInstance->IsFileOpened() ? TRUE : FALSE;
}

SYS_PLUGIN_EXPORT void sysImportCnc(const wchar_t* fullPath, const wchar_t* fileName) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ImportCncFile(fullPath, fileName);
}

SYS_PLUGIN_EXPORT int sysExprotCnc(const wchar_t* fullTargetPath) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // its refusal is a box of the plug-in's
  return ExportCncFile(fullTargetPath);
}

SYS_PLUGIN_EXPORT void sysSetFont(int) {}
