// Resource ids of the window-layer tests. The test DLL reuses IDD_COLLIDE on purpose.
#pragma once
#define IDD_COLLIDE 100
#define IDD_DRAW 101
#define IDD_PANEL 102
#define IDD_PAGE 103
#define IDD_CUSTOM 104
#define IDD_POPUP 105
#define IDD_DATA 106
#define IDD_MODAL 107
#define IDC_OWNERBTN 1001
#define IDC_OWNERSTATIC 1002
#define IDC_PUSH 1003
#define IDC_EDIT_INT 1004
#define IDC_EDIT_DBL 1005
#define IDC_EDIT_STR 1006
#define IDC_LIST 1007
#define IDC_PAGE_EDIT 1008
#define IDC_LABEL 1009
#define IDS_PROMPT 2001
