// The globals every panel plug-in keeps from load to unload (all zero at load, so every start
// after the host freed the library sees them zero again), and the bodies each plug-in gives the
// shared exports in its own folder.
#pragma once

#include <atomic>
#include <cstdint>

#include "afx.h"
#include "SysPlugin.h"

class CSystemBase;

// The panel made by sysCreatDlg; null before it and after sysDestroyDlg.
extern CSystemBase* g_pSysInstance;
// The sub-panel: no plug-in of this family makes one, so it stays null.
extern CWnd* g_pSubSysPanel;
// The host's coolant callback (sysSetCoolantCallBack), called by the coolant key.
extern CoolantCallBack g_pfnCoolant;
// The lamp callback (sysPC2VMC); null stops every lamp report. Read at each report: the host's
// serial thread reports lamps too, and the host may replace it at any time.
extern std::atomic<LampCallBack> g_pfnLamp;
// Machine kind read by sysSetMachineControllorInstance: 1 milling machine, otherwise a lathe.
// Each plug-in defines it with the kind it takes before the host has told it one (the shared
// panel code is compiled once for every plug-in).
extern uint8_t g_nMachineKind;
// Set once sysCreatDlg received a width and a height (second-monitor hosting); kept until unload.
extern int g_bHostLayout;
// Size CreatePanel gave the panel window.
extern int g_nWindowWidth;
extern int g_nWindowHeight;

// Plug-in specific bodies of sysPlugin and sysCreatDlg (in the plug-in's own folder).
void FillPluginInfo(SysPluginInfo* info);
void CreatePanel(HWND* parent, int* x, int* y, const uint8_t* model, int* width, int* height);
