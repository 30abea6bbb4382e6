// Drop-down menus of the ribbon, the 3-D view's context menu and the command dispatcher.
//
// Menus.cpp builds menus from the controller core's language texts and state only (the tool
// magazine dialog shares the turret menu); MenuCommands.cpp holds what needs the scene: the
// machine menu, the dispatcher and its enable and check rules.
#pragma once
#include <afx.h>

// Measure sides, milling machines only for all but the front; not for the ribbon: the cancel
// and remove-points items as well. The side whose id is `checkedMeasureId` is checked.
void BuildMeasureMenu(CMenu& menu, int checkedMeasureId, bool forRibbon);
HMENU BuildMeasureRibbonMenu(CMenu& menu, int checkedMeasureId);
HMENU BuildFileMenu(CMenu& menu);
HMENU BuildViewMenu(CMenu& menu);
HMENU BuildWorkpieceMenu(CMenu& menu);
// Remove, remove all, ready: the turret commands of the 3-D view and the tool magazine dialog.
void BuildTurretMenu(CMenu& menu);
// The 3-D view's context menu outside measure mode.
void BuildDisplayMenu(CMenu& menu);
// The 3-D view's context menu: the measure menu in measure mode, else the display menu.
void BuildContextMenu(CMenu& menu, int checkedMeasureId);
// "%s %d-%s %s": turret position, stations, the two captions; every argument its own part.
CString MachineItemText(bool rearTurret, int stations);

// One item per catalogue machine, command 182 + index (MenuCommands.cpp).
HMENU BuildMachineMenu(CMenu& menu);
// The machines the menu was built with (0 before).
int MachineMenuCount();

// Commands 49899-50110 and 182 + machine index; true when the id is one of them.
bool DispatchPopupCommand(UINT nID);
bool DispatchCommand(CWnd* pFrame, UINT nID);
// True when `id` is one of the dispatcher's; enable and check say how its item shows.
bool PopupCommandState(UINT id, bool& enable, bool& check);
// The frame's mark on the measure side (-1: none).
int& CheckedMeasureId();
// Builds the context menu, shows it at screen point `pt` over `wnd` (its owner) and sends the
// choice to the main frame.
void ShowSceneContextMenu(CWnd* wnd, CPoint pt);
