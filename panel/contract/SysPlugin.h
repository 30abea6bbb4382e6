// The panel plug-in contract: what a plug-in DLL in the host's sysdlls\ folder exports and what
// the host (CCNCPanel) and every plug-in rely on. Included by the host and by every plug-in.
//
// Exports: seventeen plain functions with undecorated names (extern "C", __cdecl, listed in a
// .def file on i686 so no "@n" or "_" decoration appears), bound by name with GetProcAddress.
// A DLL without sysCreatDlg counts as not loaded.
//
// Memory: SysPluginInfo::entries is allocated by the plug-in with new[] and released by the host
// with delete[]. Both meet one heap because every module links the C++ runtime as a DLL
// (libstdc++-6.dll and libgcc beside Lathe.exe): operator new[]/delete[] resolve to the same
// runtime in host and plug-in. Every other record is freed by the side that made it.
//
// Calling orders (host side; the plug-in may rely on them):
//  - building the panel menu, per plug-in file:
//      sysPC2VMC, sysSetMachineControllorInstance(nullptr), sysPlugin
//  - starting a panel:
//      old plug-in: sysDestroyDlg, sysDestroySubSysPanel, then it is freed;
//      new plug-in: sysPC2VMC (only when lamps are wanted), sysSetFont(0),
//      sysSetMachineControllorInstance(controller), sysCreatDlg, sysSetCoolantCallBack,
//      sysGetSYSInstance, (the host's conSystemReady,) sysGetChildRect, sysCreatSubSysPanel,
//      sysGetSubSysPanelInstance.
//  - sysPC2VMC always comes before sysPlugin and sysCreatDlg: the lamp callback may decide the
//    model list and the panel's behaviour.
//  - sysDllPreTranslateMessage, sysCheckIfFileOpened, sysVMC2PC and sysImportCnc are called only
//    while a panel exists.
//  - before its frame closes, while a panel exists: the message registered under
//    SYS_PANEL_CLOSE_QUERY sent to the panel's window (the window sysCreatDlg made in the host's
//    window), wParam and lParam 0. The panel settles what it must before the program ends (a text
//    the store refused: stored again, or discarded, at the trainee's word) and answers 0 to let the
//    close go on, as a window that does not know the message does; non-zero calls the close off
//    (the trainee keeps working). No export is called for it.
//
// Threads: every function is called on the host's UI thread except sysVMC2PC, which the serial
// listen thread also calls.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifndef _WINDEF_
struct HWND__;
typedef HWND__* HWND;
#endif
struct tagMSG;

#pragma pack(push, 2)
// 34 bytes; entries lie 34 bytes apart.
struct SysModelEntry {
  wchar_t name[16];      // menu item text, zero-terminated
  uint8_t variantCount;  // 0: one menu item; n > 0: a submenu of items 1..n
  uint8_t subSysId;      // model number handed back to sysCreatDlg, kept in config.ini
};
#pragma pack(pop)

static_assert(sizeof(wchar_t) == 2, "the contract's texts are UTF-16");
static_assert(sizeof(SysModelEntry) == 34, "SysModelEntry is 34 bytes");
static_assert(offsetof(SysModelEntry, variantCount) == 32, "SysModelEntry layout");
static_assert(offsetof(SysModelEntry, subSysId) == 33, "SysModelEntry layout");

// Owned by the host; sysPlugin fills it. Natural alignment.
struct SysPluginInfo {
  wchar_t family[32];      // submenu caption, zero-terminated
  SysModelEntry* entries;  // new[] by the plug-in, delete[] by the host; null when count is 0
  uint8_t count;
};

static_assert(offsetof(SysPluginInfo, entries) == 64, "SysPluginInfo layout");
static_assert(offsetof(SysPluginInfo, count) == 64 + sizeof(void*), "SysPluginInfo layout");

// Lamp report: (lamp code, reserved 0, reserved 0 / data, on 1 or off 0). Result unused.
typedef void (*LampCallBack)(uint8_t* code, uint8_t* reserved1, uint8_t* reserved2, uint8_t* on);
// Coolant switch: low byte non-zero for on.
typedef void (*CoolantCallBack)(int on);

// The seventeen entry points. Each function type is declared once here: the host binds
// pointers of these types by name, and every plug-in's definition (SYS_PLUGIN_EXPORT) must match
// the declaration below, so a plug-in whose signature drifts from the host's does not compile.
extern "C" {
typedef void FN_sysPlugin(SysPluginInfo* info);
typedef uint8_t FN_sysSetMachineControllorInstance(void* controller);
typedef void FN_sysCreatDlg(HWND* parent, int* x, int* y, const uint8_t* model, int* width, int* height);
typedef void* FN_sysGetSYSInstance();
typedef void FN_sysDestroyDlg();
typedef void FN_sysCreatSubSysPanel(HWND parent, int x, int y, int reserved1, int reserved2, int panel);
typedef void* FN_sysGetSubSysPanelInstance();
typedef void FN_sysDestroySubSysPanel();
typedef int FN_sysDllPreTranslateMessage(tagMSG* msg);  // BOOL; the host ignores it
typedef void FN_sysSetCoolantCallBack(CoolantCallBack fn);
typedef void FN_sysPC2VMC(LampCallBack fn);
typedef void FN_sysVMC2PC(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2, const uint8_t* state);
typedef int FN_sysGetChildRect(int* left, int* top, int* right, int* bottom);
typedef int FN_sysCheckIfFileOpened();  // BOOL
typedef void FN_sysImportCnc(const wchar_t* fullPath, const wchar_t* fileName);
typedef int FN_sysExprotCnc(const wchar_t* fullTargetPath);
typedef void FN_sysSetFont(int value);

typedef FN_sysPlugin* PFN_sysPlugin;
typedef FN_sysSetMachineControllorInstance* PFN_sysSetMachineControllorInstance;
typedef FN_sysCreatDlg* PFN_sysCreatDlg;
typedef FN_sysGetSYSInstance* PFN_sysGetSYSInstance;
typedef FN_sysDestroyDlg* PFN_sysDestroyDlg;
typedef FN_sysCreatSubSysPanel* PFN_sysCreatSubSysPanel;
typedef FN_sysGetSubSysPanelInstance* PFN_sysGetSubSysPanelInstance;
typedef FN_sysDestroySubSysPanel* PFN_sysDestroySubSysPanel;
typedef FN_sysDllPreTranslateMessage* PFN_sysDllPreTranslateMessage;
typedef FN_sysSetCoolantCallBack* PFN_sysSetCoolantCallBack;
typedef FN_sysPC2VMC* PFN_sysPC2VMC;
typedef FN_sysVMC2PC* PFN_sysVMC2PC;
typedef FN_sysGetChildRect* PFN_sysGetChildRect;
typedef FN_sysCheckIfFileOpened* PFN_sysCheckIfFileOpened;
typedef FN_sysImportCnc* PFN_sysImportCnc;
typedef FN_sysExprotCnc* PFN_sysExprotCnc;
typedef FN_sysSetFont* PFN_sysSetFont;

// Declared for the plug-ins' definitions to be checked against; the host never links them.
FN_sysPlugin sysPlugin;
FN_sysSetMachineControllorInstance sysSetMachineControllorInstance;
FN_sysCreatDlg sysCreatDlg;
FN_sysGetSYSInstance sysGetSYSInstance;
FN_sysDestroyDlg sysDestroyDlg;
FN_sysCreatSubSysPanel sysCreatSubSysPanel;
FN_sysGetSubSysPanelInstance sysGetSubSysPanelInstance;
FN_sysDestroySubSysPanel sysDestroySubSysPanel;
FN_sysDllPreTranslateMessage sysDllPreTranslateMessage;
FN_sysSetCoolantCallBack sysSetCoolantCallBack;
FN_sysPC2VMC sysPC2VMC;
FN_sysVMC2PC sysVMC2PC;
FN_sysGetChildRect sysGetChildRect;
FN_sysCheckIfFileOpened sysCheckIfFileOpened;
FN_sysImportCnc sysImportCnc;
FN_sysExprotCnc sysExprotCnc;
FN_sysSetFont sysSetFont;
}

// The name of the host's question before its frame closes (RegisterWindowMessageW).
#define SYS_PANEL_CLOSE_QUERY L"SysPanelCloseQuery"

// A plug-in defines each export as: SYS_PLUGIN_EXPORT void sysPlugin(SysPluginInfo* info) { ... }
#define SYS_PLUGIN_EXPORT extern "C" __declspec(dllexport)
