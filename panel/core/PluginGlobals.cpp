#include "PluginGlobals.h"

#include "SystemBase.h"

CSystemBase* g_pSysInstance = nullptr;
CWnd* g_pSubSysPanel = nullptr;
CoolantCallBack g_pfnCoolant = nullptr;
std::atomic<LampCallBack> g_pfnLamp{nullptr};
int g_bHostLayout = 0;
int g_nWindowWidth = 0;
int g_nWindowHeight = 0;

namespace {
// The panel's message boxes belong to the panel: centred over it, not over the host's 3-D view.
HWND PanelWindow() { return g_pSysInstance ? g_pSysInstance->GetSafeHwnd() : nullptr; }
struct AnchorBoxesToThePanel {
  AnchorBoxesToThePanel() { AfxSetMessageBoxAnchor(&PanelWindow); }
} g_anchorBoxes;
}  // namespace
