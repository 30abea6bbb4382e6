#include "PluginGlobals.h"

CSystemBase* g_pSysInstance = nullptr;
CWnd* g_pSubSysPanel = nullptr;
CoolantCallBack g_pfnCoolant = nullptr;
std::atomic<LampCallBack> g_pfnLamp{nullptr};
// A plug-in may take another machine kind before the host has told it one.
#ifndef LATHE_DEFAULT_MACHINE_KIND
#define LATHE_DEFAULT_MACHINE_KIND 0
#endif
uint8_t g_nMachineKind = LATHE_DEFAULT_MACHINE_KIND;
int g_bHostLayout = 0;
int g_nWindowWidth = 0;
int g_nWindowHeight = 0;
