#include "Menus.h"

#include <controllor.h>

namespace {
void Item(CMenu& m, UINT id, LPCWSTR key) { m.AppendMenu(MF_STRING, id, conSysLoadLanString(key)); }
void Item2(CMenu& m, UINT id, LPCWSTR key) { m.AppendMenu(MF_STRING, id, conSysLoadLanString2(key)); }
}  // namespace

void BuildMeasureRibbonMenu(CMenu& menu, int checkedMeasureId) {
  menu.CreatePopupMenu();
  CMenu sides;
  sides.CreatePopupMenu();
  Item2(sides, 50104, L"DLL_MEASURE_FRONT");
  Item(sides, 49901, L"ID_QUITMEASURE");
  if (checkedMeasureId > 0) sides.CheckMenuItem((UINT)checkedMeasureId, MF_BYCOMMAND | MF_CHECKED);
  menu.AppendMenu(MF_POPUP, (UINT_PTR)sides.Detach(), conSysLoadLanString2(L"DLL_MEASURE_SEL"));
  Item(menu, 49899, L"ID_INSTANTMACHINING");
  Item(menu, 49900, L"ID_EXPORTREPORT");
  Item(menu, 49902, L"ID_QUITCALCULATE");
  Item(menu, 49909, L"APP_MENU_SHOWIN2D");
}

void BuildFileMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  Item(menu, 164, L"APP_IMPORT_CNC");
  Item(menu, 161, L"APP_EXPORT_CNC");
  Item(menu, 178, L"APP_SAVEWP");
  Item(menu, 179, L"APP_READWP");
  Item(menu, 181, L"APP_SAVETOOL");
  Item(menu, 180, L"APP_READTOOL");
}

void BuildViewMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  Item(menu, 165, L"ID_VIEW_PANEL");
  Item(menu, 167, L"ID_VIEW_DUALMONITOR");
  Item2(menu, 50108, L"DLL_DISPLAY_VAR_WND");
}

void BuildMachineMenu(CMenu& menu) { menu.CreatePopupMenu(); }

void BuildWorkpieceMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  Item(menu, 49903, L"ID_WP_OPTION");
  Item(menu, 49904, L"ID_CLAMP_OPTION");
  Item(menu, 49905, L"ID_WP_TURNAROUND");
  Item(menu, 49906, L"ID_WP_CHUCKFLANGE");
}

void BuildTurretMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  Item(menu, 50001, L"APP_MENU_REMOVETL");
  Item(menu, 50002, L"APP_MENU_REMOVEALLTL");
  Item(menu, 50000, L"TOOLDLG_READY");
}

bool DispatchCommand(CWnd*, UINT) { return false; }
