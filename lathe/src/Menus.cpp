/*
 * Fills popup menus for the ribbon and the 3-D view from fixed command ids and language keys. A
 * builder expects a CMenu with nothing attached, creates the popup in it and appends the items in
 * display order. Texts, greying and check marks are settled from the core's state at that moment,
 * so a menu has to be built again to show a later state. The HMENU some builders return still
 * belongs to the caller's CMenu and dies with it unless it is detached.
 */
#include "Menus.h"

#include <controllor.h>

#include <cwchar>

namespace {
void Item(CMenu& m, UINT id, LPCWSTR key) { m.AppendMenu(MF_STRING, id, conSysLoadLanString(key)); }
void Separator(CMenu& m) { m.AppendMenu(MF_SEPARATOR); }
// Without machine parameters the answer is false, so the menus then take their shorter lathe form.
bool IsMillingMachine() {
  const ConMachineParams* p = conGetMachineParams();
  return p != nullptr && p->machineKind == 1;
}
}  // namespace

// On a lathe only the front side and the quit item appear, whatever `forRibbon` says, because the
// cancel and remove-points items sit inside the milling branch.
void BuildMeasureMenu(CMenu& menu, int checkedMeasureId, bool forRibbon) {
  menu.CreatePopupMenu();
  const bool milling = IsMillingMachine();
  if (milling) {
    Item(menu, 50101, L"DLL_MEASURE_TOP");
    Item(menu, 50102, L"DLL_MEASURE_LEFT");
    Item(menu, 50103, L"DLL_MEASURE_RIGHT");
  }
  Item(menu, 50104, L"DLL_MEASURE_FRONT");
  if (milling) {
    Item(menu, 50105, L"DLL_MEASURE_BACK");
    if (!forRibbon) {
      Separator(menu);
      Item(menu, 50106, L"DLL_MEASURE_CANCEL");
      Item(menu, 50107, L"DLL_MEASURE_REMOVEPOINTS");
    }
  }
  Item(menu, 49901, L"ID_QUITMEASURE");
  // The range test keeps -1 (no side) and the ids of the other items from being marked. On a lathe
  // an id such as 50102 passes the test but has no item, and CheckMenuItem then changes nothing.
  if (checkedMeasureId >= 50101 && checkedMeasureId <= 50105)
    menu.CheckMenuItem((UINT)checkedMeasureId, MF_BYCOMMAND | MF_CHECKED);
}

HMENU BuildMeasureRibbonMenu(CMenu& menu, int checkedMeasureId) {
  menu.CreatePopupMenu();
  CMenu sides;
  BuildMeasureMenu(sides, checkedMeasureId, true);
  // Detach hands the submenu to the parent, which destroys it along with itself. Without it the
  // destructor of `sides` would destroy the handle while the parent still shows it.
  menu.AppendMenu(MF_POPUP, (UINT_PTR)sides.Detach(), conSysLoadLanString(L"DLL_MEASURE_SEL"));
  Item(menu, 49899, L"ID_INSTANTMACHINING");
  Item(menu, 49900, L"ID_EXPORTREPORT");
  Item(menu, 49902, L"ID_QUITCALCULATE");
  Item(menu, 49909, L"APP_MENU_SHOWIN2D");
  return menu.GetSafeHmenu();
}

HMENU BuildFileMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  Item(menu, 164, L"APP_IMPORT_CNC");
  Item(menu, 161, L"APP_EXPORT_CNC");
  Item(menu, 178, L"APP_SAVEWP");
  Item(menu, 179, L"APP_READWP");
  Item(menu, 181, L"APP_SAVETOOL");
  Item(menu, 180, L"APP_READTOOL");
  return menu.GetSafeHmenu();
}

HMENU BuildViewMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  Item(menu, 165, L"ID_VIEW_PANEL");
  Item(menu, 167, L"ID_VIEW_DUALMONITOR");
  Item(menu, 50108, L"DLL_DISPLAY_VAR_WND");
  return menu.GetSafeHmenu();
}

HMENU BuildWorkpieceMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  Item(menu, 49903, L"ID_WP_OPTION");
  Item(menu, 49904, L"ID_CLAMP_OPTION");
  Item(menu, 49905, L"ID_WP_TURNAROUND");
  Item(menu, 49906, L"ID_WP_CHUCKFLANGE");
  return menu.GetSafeHmenu();
}

static void AppendTurretItems(CMenu& menu) {
  // While a program is under way the core keeps its turret: the items are there, greyed.
  const UINT state = conIsAutoRun() || conIsFeedHold() ? MF_GRAYED : 0u;
  menu.AppendMenu(MF_STRING | state, 50001, conSysLoadLanString(L"APP_MENU_REMOVETL"));
  menu.AppendMenu(MF_STRING | state, 50002, conSysLoadLanString(L"APP_MENU_REMOVEALLTL"));
  menu.AppendMenu(MF_STRING | state, 50000, conSysLoadLanString(L"TOOLDLG_READY"));
}

void BuildTurretMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  AppendTurretItems(menu);
}

void BuildDisplayMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  AppendTurretItems(menu);
  Separator(menu);
  Item(menu, 49909, L"APP_MENU_SHOWIN2D");
  Item(menu, 49907, L"APP_MENU_SECTIONWIRE");
  Item(menu, 49908, L"APP_MENU_SECTION");
  Separator(menu);
  Item(menu, 49905, L"ID_WP_TURNAROUND");
  Separator(menu);
  Item(menu, 50003, L"APP_MENU_XOZ");
  Item(menu, 50004, L"APP_MENU_YOZ");
  Item(menu, 50005, L"APP_MENU_XOY");
  Separator(menu);
  // The caption names what a click will do: a body now shown gets the hide text.
  Item(menu, 50006, conIniIsNeedShowBody() ? L"APP_MENU_HIDE" : L"APP_MENU_SHOW");
  Separator(menu);
  // While a program runs or waits in AUTO the tool may not be moved to a location.
  if (conIsAutoRun() || conIsFeedHold() || conSysModeCmp(2)) {
    menu.AppendMenu(MF_STRING | MF_GRAYED, 50007, conSysLoadLanString(L"APP_MENU_LOCATION"));
  } else {
    // The submenu is only built when the command is allowed; otherwise a greyed plain item with
    // the same caption holds its place. As with the measure sides, Detach passes the handle to the
    // parent menu.
    CMenu where;
    where.CreatePopupMenu();
    Item(where, 50109, L"APP_MENU_LOCATION_CENTER");
    Item(where, 50110, L"APP_MENU_LOCATION_EXTERNAL");
    menu.AppendMenu(MF_POPUP, (UINT_PTR)where.Detach(), conSysLoadLanString(L"APP_MENU_LOCATION"));
  }
  Item(menu, 50009, conGetDoorState() ? L"APP_MENU_DOOROPEN" : L"APP_MENU_DOORCLOSE");
  Separator(menu);
  Item(menu, 50108, L"DLL_DISPLAY_VAR_WND");
}

void BuildContextMenu(CMenu& menu, int checkedMeasureId) {
  if (conIsMeasureMode())
    BuildMeasureMenu(menu, checkedMeasureId, false);
  else
    BuildDisplayMenu(menu);
}

CString MachineItemText(bool rearTurret, int stations) {
  // Language texts are arguments, never the format.
  wchar_t buf[512];
  swprintf(buf, 512, L"%ls %d-%ls %ls",
           conSysLoadLanString(rearTurret ? L"TURRET_POSITION_REAR" : L"TURRET_POSITION_FRONT"), stations,
           conSysLoadLanString(L"TOOLDLG_TOOLSN"), conSysLoadLanString(L"TOOLDLG_TURRET"));
  // Ends the text inside the buffer even when the language texts are too long for its 512
  // characters.
  buf[511] = 0;
  return CString(buf);
}
