// Resource ids of Options.dll. English templates and strings are the Chinese id + LANG_OFFSET.
#pragma once

#define OPTIONS_VERSION_TEXT L"1.0.0"
#define OPTIONS_VERSION_BIN 1, 0, 0, 0
#define OPTIONS_VERSION_STR "1.0.0"

#define LANG_OFFSET 100

#define IDD_OPTIONS 101
#define IDD_WORKPIECE 102
#define IDD_CLAMP 103
#define IDD_UPDATE 104

#define IDC_SOUND 1001
#define IDC_SHOWBODY 1002
#define IDC_SHOWTRACE 1003
#define IDC_SHADOW 1004
#define IDC_ANTIALIAS 1005

#define IDC_WP_INNER 1101
#define IDC_WP_LENGTH 1102
#define IDC_WP_RADIUS 1103
#define IDC_WP_GRIP 1104
#define IDC_WP_BORE 1105
#define IDC_WP_MATERIAL 1106
#define IDC_WP_CHAMFER 1107
#define IDC_WP_LIMITS 1108
#define IDC_WP_APPLY 1109

#define IDC_CLAMP_TYPE 1201
#define IDC_CLAMP_HEIGHT 1202
#define IDC_CLAMP_LIMITS 1203

#define IDC_UPD_VERSION 1301
#define IDC_UPD_F1 1302
#define IDC_UPD_F2 1303
#define IDC_UPD_F3 1304
#define IDC_UPD_F4 1305
#define IDC_UPD_F5 1306

// Strings (Chinese id; English = id + LANG_OFFSET).
#define IDS_RANGE 201          // "%s must be between %g and %g."
#define IDS_NOT_NUMBER 202     // "%s is not a number."
#define IDS_WP_INNER 203
#define IDS_WP_LENGTH 204
#define IDS_WP_RADIUS 205
#define IDS_WP_GRIP 206
#define IDS_WP_BORE 207
#define IDS_WP_CHAMFER 208
#define IDS_CLAMP_HEIGHT 209
#define IDS_MAT_STEEL 210
#define IDS_MAT_ALU 211
#define IDS_MAT_BRASS 212
#define IDS_CLAMP_3JAW 213
#define IDS_CLAMP_4JAW 214
#define IDS_CLAMP_VISE 215
#define IDS_WP_LIMITS 216      // "L: %g to %g   R: %g to %g"
#define IDS_CLAMP_LIMITS 217   // "Height: %d to %d mm   travel X %g  Y %g  Z %g"
#define IDS_VERSION 218        // "Version %s"
#define IDS_TITLE 219          // message box caption
#define IDS_NOT_INTEGER 220    // "%s must be a whole number."
