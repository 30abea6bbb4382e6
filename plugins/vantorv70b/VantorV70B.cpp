// The VantorV70B plug-in's own bodies of sysPlugin and sysCreatDlg: the model list of the Vantor
// family and the creation of the panel of a model.
#include <cstring>
#include <cwchar>

#include "PageStyle.h"
#include "PluginGlobals.h"
#include "VantorPanels.h"
#include "VantorV70ISys.h"

namespace {

struct ModelRow {
  const wchar_t* name;
  uint8_t id;
};

void FillModels(SysPluginInfo* info, const ModelRow* rows, uint8_t count) {
  info->entries = new SysModelEntry[count];
  info->count = count;
  for (uint8_t i = 0; i < count; ++i) {
    SysModelEntry& e = info->entries[i];
    std::memset(&e, 0, sizeof e);
    wcsncpy(e.name, rows[i].name, 15);
    e.variantCount = 0;
    e.subSysId = rows[i].id;
  }
}

}  // namespace

uint8_t g_nMachineKind = 0;

void FillPluginInfo(SysPluginInfo* info) {
  std::memset(info->family, 0, sizeof info->family);
  wcsncpy(info->family, L"Vantor", 31);
  static const ModelRow kMill[] = {{L"V70MI", 3}};
  static const ModelRow kLamps[] = {{L"V70B", 1}};
  static const ModelRow kAll[] = {{L"V50E", 0}, {L"V70B", 1}, {L"V70C", 2}, {L"V70TI", 3}};
  if (g_nMachineKind == 1)
    FillModels(info, kMill, 1);
  else if (g_pfnLamp.load())
    FillModels(info, kLamps, 1);
  else
    FillModels(info, kAll, 4);
}

void CreatePanel(HWND* parent, int* x, int* y, const uint8_t* model, int* width, int* height) {
  // A model byte this family does not know (a hand-edited config.ini) makes no panel at all.
  const uint8_t m = model ? *model : 0xFF;
  if (m > 3) return;
  const int w = width ? *width : 0;
  const int h = height ? *height : 0;
  if (w != 0 && h != 0 && PageLayoutFromHostSize(w, h)) {
    g_nWindowWidth = w + 150;
    g_nWindowHeight = h + 150;
    g_bHostLayout = 1;
  }
  // The host always destroys the old panel first; a second call without it must not leave two
  // panels registered with the core.
  if (g_pSysInstance) {
    CSystemBase* old = g_pSysInstance;
    g_pSysInstance = nullptr;
    if (old->GetSafeHwnd()) old->DestroyWindow();
    delete old;
  }
  CVantorV70BSys* panel = nullptr;
  switch (m) {
    case 0: panel = new CVantorV50ESys(); break;
    case 1: panel = new CVantorV70BSys(IDD_VANTOR_V70B); break;
    case 2: panel = new CVantorV70CSys(IDD_VANTOR_V70C); break;
    default: panel = new CVantorV70ISys(); break;
  }
  // Stored first: the panel's start-up may already ask sysGetSYSInstance.
  g_pSysInstance = panel;
  if (!panel->Create(static_cast<UINT>(panel->m_nDialogId), CWnd::FromHandle(parent ? *parent : nullptr))) {
    g_pSysInstance = nullptr;
    delete panel;
    return;
  }
  int imageWidth = 0, imageHeight = 0;
  panel->GetPanelSize(&imageWidth, &imageHeight);
  if (!g_bHostLayout) {
    g_nWindowWidth = imageWidth;
    g_nWindowHeight = imageHeight + 110;
  }
  panel->SetWindowPos(nullptr, x ? *x : 0, y ? *y : 0, g_nWindowWidth, g_nWindowHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
  if (g_bHostLayout) HideStandardControls();
}
