#include "PluginGlobals.h"

CSystemBase* g_pSysInstance = nullptr;
CWnd* g_pSubSysPanel = nullptr;
CoolantCallBack g_pfnCoolant = nullptr;
std::atomic<LampCallBack> g_pfnLamp{nullptr};
int g_bHostLayout = 0;
int g_nWindowWidth = 0;
int g_nWindowHeight = 0;
