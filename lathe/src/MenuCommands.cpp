// The machine menu and the dispatcher of the popup-menu commands with their enable and check rules.
#include <afx.h>
#include <controllor.h>
#include <Rigdex.h>

#include "DerivedMachineModel.h"
#include "Lathe.h"
#include "MainFrm.h"
#include "Menus.h"
#include "SceneCommands.h"
#include "TimeReport.h"
#include "Views.h"
#include "resource.h"

namespace {

// Number of machines in the last built menu. It is 0 until BuildMachineMenu runs, and machine ids
// are then neither enabled nor acted on.
int g_machineCount = 0;
// Stands in for the frame's field while the main window is not a CMainFrame.
int g_checkedFallback = -1;

double MacProperty(int index, const char* key) {
  char name[32];
  // strncpy adds no terminator when the key fills the buffer, so the last byte is set by hand and
  // a key is cut at 31 characters.
  strncpy(name, key, sizeof(name) - 1);
  name[sizeof(name) - 1] = 0;
  return Rigdx_GetMacProperty(index, name);
}

bool IsMachineId(UINT id) { return id >= ID_MACHINE_FIRST && id <= ID_MACHINE_LAST; }

// The dialog object can exist without a window, so the handle is checked before its visibility.
bool ToolMagazineShown() {
  CDerivedMachineModel* m = g_pMachineModel;
  return m != nullptr && m->m_pToolMagDlg != nullptr && m->m_pToolMagDlg->GetSafeHwnd() != nullptr &&
         m->m_pToolMagDlg->IsWindowVisible();
}

}  // namespace

// Returns a reference, so callers both read the checked item and clear it by assigning -1.
int& CheckedMeasureId() {
  if (CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) return frame->m_nCheckedMeasureID;
  return g_checkedFallback;
}

int MachineMenuCount() { return g_machineCount; }

HMENU BuildMachineMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  const int n = g_pMachineModel != nullptr ? g_pMachineModel->LoadMachineCatalogue() : 0;
  // No model or a negative result counts as an empty catalogue.
  g_machineCount = n > 0 ? n : 0;
  // The id carries the catalogue index: the third machine, i = 2, gets ID_MACHINE_FIRST + 2, and
  // subtracting the base gives 2 back. Machines beyond the id range get no item.
  for (int i = 0; i < g_machineCount && ID_MACHINE_FIRST + i <= ID_MACHINE_LAST; ++i) {
    const int stations = (int)MacProperty(i, "station");
    const int reverse = (int)MacProperty(i, "xaxis_reverse");
    menu.AppendMenu(MF_STRING, ID_MACHINE_FIRST + i, MachineItemText(reverse == 1, stations));
  }
  return menu.GetSafeHmenu();
}

// The result tells whether the id belongs to these menus, not whether something happened: an id in
// range without a case still gives true.
bool DispatchPopupCommand(UINT id) {
  if (IsMachineId(id)) {
    // Every machine the catalogue lists; ids past it are not the menu's.
    if ((int)(id - ID_MACHINE_FIRST) < g_machineCount) HandleSceneCommand(AfxGetMainWnd(), id);
    return true;
  }
  if (id < ID_DISPATCH_FIRST || id > ID_DISPATCH_LAST) return false;
  switch (id) {
    case 49899: RunInstantMachining(); break;
    case 49900: ExportTimeReport(); break;
    case 49901:
      // The mode is tested before the call that quits it, so the check mark is cleared only if
      // that mode was on.
      if (conIsMeasureMode()) CheckedMeasureId() = -1;
      QuitMeasureMode();
      break;
    case 49902:
      if (conIsInstantMode()) CheckedMeasureId() = -1;
      QuitMeasureMode();
      break;
    case 49903:
    case 49904: HandleSceneCommand(AfxGetMainWnd(), id); break;
    case 49905: conWPTurnaround(); break;
    case 49906: conWPChuckFlange(); break;
    case 49907: conWPRenderInSectionWire(); break;
    case 49908: conWPRenderInSectionSolid(); break;
    case 49909: {
      // Flips the current state, and the view then follows what the core reports rather than the
      // value requested.
      const uint8_t on = conIsShowIn2D() ? 0 : 1;
      conSetShowIn2D(&on);
      SwitchView2D(conIsShowIn2D());
      break;
    }
    case 50000: ReadyNearestTool(); break;
    case 50001: RemoveNearestTool(false); break;
    case 50002: RemoveNearestTool(true); break;
    // The plane numbers do not follow the order of the ids: 50003, 50004 and 50005 give 0, 2 and
    // 1.
    case 50003: ResetViewPlane(0); break;
    case 50004: ResetViewPlane(2); break;
    case 50005: ResetViewPlane(1); break;
    case 50006: SetShowBody(!conIniIsNeedShowBody()); break;
    case 50009: conOnOpenDoor(); break;
    case 50101:
    case 50102:
    case 50103:
    case 50104:
    // The kind of measurement is the offset from the first id, so 50103 gives 2, and the id goes
    // along with it.
    case 50105: EnterMeasureMode((int)(id - 50101), (int)id); break;
    case 50106:
    case 50107: {
      const uint8_t all = id == 50107 ? 1 : 0;
      conWPMeasureCancelPT(&all);
      break;
    }
    case 50108: conWatchVariables(); break;
    case 50109:
    case 50110: {
      const int where = id == 50110 ? 1 : 0;
      conLocate(&where);
      break;
    }
    default: break;
  }
  return true;
}

bool DispatchCommand(CWnd*, UINT nID) { return DispatchPopupCommand(nID); }

// Gives the state of a menu item. Unless a rule below says otherwise, an item is enabled and
// unchecked; false means the id is not one of these menus' and leaves those defaults.
bool PopupCommandState(UINT id, bool& enable, bool& check) {
  enable = true;
  check = false;
  if (IsMachineId(id)) {
    // Switching needs a listed machine and a loaded scene, and is barred while measuring, in the
    // 2D view, in the automatic run or with the tool magazine open.
    enable = (int)(id - ID_MACHINE_FIRST) < g_machineCount && g_pMachineModel != nullptr &&
             g_pMachineModel->sceneLoaded && !conIsMeasureMode() && !conIsShowIn2D() && !conIsAutoRun() &&
             !ToolMagazineShown();
    // With machine 2 current, the item ID_MACHINE_FIRST + 2 is checked.
    check = Rigdx_GetCurMacIndex() + ID_MACHINE_FIRST == (int)id;
    return true;
  }
  if (id < ID_DISPATCH_FIRST || id > ID_DISPATCH_LAST) return false;
  // Read once, so the rules below work from the same answers.
  const bool measure = conIsMeasureMode(), instant = conIsInstantMode(), autoRun = conIsAutoRun();
  switch (id) {
    case 49899: enable = !instant && !measure && !conIsShowIn2D(); break;
    case 49900:
    case 49902: enable = instant; break;
    case 49901: enable = measure; break;
    case 49903:
    case 49904:
    case 49905: enable = !measure && !instant && !autoRun; break;
    case 49906:
      enable = !measure && !instant && !autoRun;
      check = conWPIsChuckFlange();
      break;
    case 49907: {
      // The core takes the display type by address, hence the named constant.
      const int wire = 4;
      check = conWPIsDisplayTypeOf(&wire);
      break;
    }
    case 49908: {
      const int solid = 0;
      enable = !autoRun;
      check = conWPIsDisplayTypeOf(&solid);
      break;
    }
    case 49909:
      enable = !instant && !measure;
      check = conIsShowIn2D();
      break;
    case 50007: enable = !autoRun && !conIsFeedHold() && !conSysModeCmp(2) && !conIsToolChanging(); break;
    case 50101:
    case 50102:
    case 50103:
    case 50104:
    case 50105:
      enable = !instant;
      // At most one of the five is checked, because they are compared with a single stored id.
      check = CheckedMeasureId() == (int)id;
      break;
    default: break;
  }
  return true;
}

void ShowSceneContextMenu(CWnd* wnd, CPoint pt) {
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (frame == nullptr || wnd == nullptr) return;
  if (pt.x == -1 && pt.y == -1) ::GetCursorPos(&pt);  // from the keyboard
  CMenu menu;
  // Built anew for each click, with the measuring item now in force.
  BuildContextMenu(menu, CheckedMeasureId());
  // The window clicked owns the menu (the frame still updates and receives its commands): the
  // click has usually made it the foreground window already. Making another window foreground
  // just before the menu (the frame, as before) left X focus events behind that Wine's X driver
  // handled inside the menu's loop, and its focus-out of the foreground window cancelled the menu
  // the moment it showed.
  const UINT id = AfxTrackPopupMenu(menu.GetSafeHmenu(), pt.x, pt.y, wnd->GetSafeHwnd(), frame);
  menu.DestroyMenu();
  // 0 means the menu was dismissed. A chosen id goes to the frame as an ordinary command, so it
  // takes the same path through OnCommand as a ribbon item.
  if (id != 0) frame->SendMessage(WM_COMMAND, id, 0);
}
