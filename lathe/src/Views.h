// The scene's other ways of looking at the machine (2-D section view, measure mode, instant
// analysis, the view-plane resets), turret picking and the turret's tool commands.
//
// Everything here runs on the user-interface thread; camera and matrix switches hold the model
// mutex while the engine's frame loop and the controller's redraw callback draw.
#pragma once
#include <afx.h>

#include <cstdint>

class CDlgToolMagazine;

// The tool magazine dialog while its window exists, else null.
CDlgToolMagazine* ToolMagazineWindow();
void ReadyNearestTool();
bool RemoveNearestTool(bool all);
void SetShowBody(bool show);
void SwitchView2D(bool on);
void ResetViewPlane(uint8_t plane);
void EnterMeasureMode(int side, int commandId);
void QuitMeasureMode();
void RunInstantMachining();
