// Resource and command ids of Lathe.exe.
#pragma once

#define IDR_MAINFRAME 200           // frame menu, icon and title
#define IDR_FENMORATYPE 129         // document template strings
#define IDB_APPBUTTON 128           // application button image
#define IDB_TOOLBAR16 140           // 16 x 16 tab-row images; 0 is the help button
#define IDB_FILE_LARGE 220          // application menu, 32 x 32
#define IDB_FILE_SMALL 221          // application menu, 16 x 16
#define IDS_OLE_INIT_FAILED 151     // left empty on purpose
#define IDS_MAIN_CATEGORY 260       // "File"
#define IDS_APP_EXIT_ITEM 273       // "E&xit"

// Frame commands.
#define ID_STATUS_WEBSITE 153
#define ID_STATUS_VIDEO 154
#define ID_STATUS_DEVICE 155  // the hardware panel's notices (static)
#define ID_FILE_EXPORT_CNC 161
#define ID_APP_HELP_BUTTON 163
#define ID_FILE_IMPORT_CNC 164
#define ID_VIEW_PANEL 165
#define ID_OPTIONS 166
#define ID_VIEW_DUALMONITOR 167
#define ID_CHECK_FOR_UPDATE 168
#define ID_NO_ACTION 169
#define ID_FILE_SAVE_WP 178
#define ID_FILE_READ_WP 179
#define ID_FILE_READ_TOOL 180
#define ID_FILE_SAVE_TOOL 181

// Ranges routed elsewhere.
#define ID_MACHINE_FIRST 182
#define ID_MACHINE_LAST 39999  // one item per catalogue machine, up to the panel menu
#define ID_DISPATCH_FIRST 49899
#define ID_DISPATCH_LAST 50110
#define ID_PANEL_MENU_FIRST 40000
#define ID_PANEL_MENU_LAST 61439

#define IDC_PANEL_PANE 298

// Messages from the clamp dialog of Options.
#define WM_CLAMP_PLACE 2104
#define WM_CLAMP_RELOAD 2105
// Posted by the frame to itself: the render window back above the frame (FenmoraView.h).
#define WM_KEEP_RENDER_ABOVE 2106
