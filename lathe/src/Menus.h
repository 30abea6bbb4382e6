// Drop-down menus of the ribbon and the command dispatcher's entry.
#pragma once
#include <afx.h>

void BuildMeasureRibbonMenu(CMenu& menu, int checkedMeasureId);
void BuildFileMenu(CMenu& menu);
void BuildViewMenu(CMenu& menu);
void BuildMachineMenu(CMenu& menu);
void BuildWorkpieceMenu(CMenu& menu);
// Remove, remove all, ready: the turret commands of the 3-D view and the tool magazine dialog.
void BuildTurretMenu(CMenu& menu);
// Commands 49899-50110 and 182-186; true when the command was acted on.
bool DispatchCommand(CWnd* pFrame, UINT nID);
