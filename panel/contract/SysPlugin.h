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
//      sysGetSYSInstance, sysGetChildRect, sysCreatSubSysPanel, sysGetSubSysPanelInstance.
//  - sysPC2VMC always comes before sysPlugin and sysCreatDlg: the lamp callback may decide the
//    model list and the panel's behaviour.
//  - sysDllPreTranslateMessage, sysCheckIfFileOpened, sysVMC2PC and sysImportCnc are called only
//    while a panel exists.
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

// The seventeen entry points, as the host binds them.
extern "C" {
typedef void (*PFN_sysPlugin)(SysPluginInfo* info);
typedef uint8_t (*PFN_sysSetMachineControllorInstance)(void* controller);
typedef void (*PFN_sysCreatDlg)(HWND* parent, int* x, int* y, const uint8_t* model, int* width,
                                int* height);
typedef void* (*PFN_sysGetSYSInstance)();
typedef void (*PFN_sysDestroyDlg)();
typedef void (*PFN_sysCreatSubSysPanel)(HWND parent, int x, int y, int reserved1, int reserved2,
                                        int panel);
typedef void* (*PFN_sysGetSubSysPanelInstance)();
typedef void (*PFN_sysDestroySubSysPanel)();
typedef int (*PFN_sysDllPreTranslateMessage)(tagMSG* msg);  // BOOL; the host ignores it
typedef void (*PFN_sysSetCoolantCallBack)(CoolantCallBack fn);
typedef void (*PFN_sysPC2VMC)(LampCallBack fn);
typedef void (*PFN_sysVMC2PC)(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2,
                              const uint8_t* state);
typedef int (*PFN_sysGetChildRect)(int* left, int* top, int* right, int* bottom);
typedef int (*PFN_sysCheckIfFileOpened)();  // BOOL
typedef void (*PFN_sysImportCnc)(const wchar_t* fullPath, const wchar_t* fileName);
typedef int (*PFN_sysExprotCnc)(const wchar_t* fullTargetPath);
typedef void (*PFN_sysSetFont)(int value);
}

// Declarations a plug-in implements (with SYS_PLUGIN_EXPORT in its own sources).
#define SYS_PLUGIN_EXPORT extern "C" __declspec(dllexport)
