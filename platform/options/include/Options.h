// Options.dll: the simulator's option dialogs (display options, workpiece, clamp, update info).
// Bound at run time by the host with LoadLibraryW/GetProcAddress; every export is extern "C",
// __cdecl, and runs its dialog modally on the calling (user-interface) thread.
#pragma once
#include <windows.h>
#include <cstdint>

#define OPTIONS_API extern "C" __declspec(dllexport)

// Messages the clamp dialog sends to the main frame (owner handle given to OpenClampDlg).
// 2104: place the clamp; wParam = placement kind (always OPTIONS_CLAMP_PLACE_KIND), lParam = the
//       clamp height in whole millimetres (a signed integer).
// 2105: reload the clamp mesh; lParam = const wchar_t* file name under the program's "res\"
//       folder, valid only during the SendMessage call.
#define OPTIONS_WM_CLAMP_PLACE 2104
#define OPTIONS_WM_CLAMP_RELOAD 2105
#define OPTIONS_CLAMP_PLACE_KIND 2

// Receives the workpiece values (five floats, a byte, a float), see OpenSetWPDlg.
typedef void(__cdecl* OptionsWorkpieceCallback)(float* f1, float* f2, float* f3, float* f4, float* f5,
                                                uint8_t* b6, float* f7);

// Chooses the dialogs' language (0 = Chinese, the first language; any other code = English) and
// the program folder (config.ini lives there). Call before each dialog.
OPTIONS_API void __cdecl SetLanguage(uint8_t languageCode, const wchar_t* progPath);

// Display options. The five switches are 0/1 (show-body is a byte). A switch whose feature is
// not supported is shown disabled and comes back as 0. Returns non-zero when accepted (the
// values are written back), 0 on cancel (nothing is written).
OPTIONS_API int __cdecl OpenOptionsDlg(int* sound, uint8_t* showBody, int* showTrace, int* shadow,
                                       bool shadowSupported, int* antiAlias, bool antiAliasSupported);

// Workpiece settings:
//   f1 inner (bore) radius, 0 = solid bar          0 <= f1 < f3
//   f2 length L                                    lMin <= f2 <= lMax
//   f3 outer radius R                              rMin <= R  <= rMax
//   f4 length held in the chuck                    0 <= f4 < f2
//   f5 bore depth                                  0 <= f5 <= f2
//   b6 material: 0 steel, 1 aluminium, 2 brass
//   f7 end chamfer                                 0 <= f7 <= f3 - f1
// Limits that make no range (max < min, max <= 0, not finite) fall back to L 1..1000 and
// R 1..500. Values outside their limits are refused with a message and never written back.
// "Apply" writes the values and calls callback; OK writes them and returns non-zero (the host
// then calls the callback itself); Cancel returns 0.
OPTIONS_API int __cdecl OpenSetWPDlg(float* f1, float* f2, float* f3, float* f4, float* f5, uint8_t* b6,
                                     float* f7, double* lMax, double* lMin, double* rMax, double* rMin,
                                     OptionsWorkpieceCallback callback);

// Clamp settings for the current machine: the clamp model (lathe: 3-jaw or 4-jaw chuck; milling
// machine, kind 1: vise) and its height (whole millimetres, 0..z range; 0..1000 when the z range
// is not positive). On OK it stores [CLAMP<index>] posz and file in <program>\config.ini, then
// sends 2105 (file name) and 2104 (height) to *owner. first is the current height; second and
// the x/y ranges are shown for information. Returns non-zero when accepted.
OPTIONS_API int __cdecl OpenClampDlg(HWND* owner, int* machineKind, int* machineIndex, double* first,
                                     double* second, double* xRange, double* yRange, double* zRange);

// Shows the program version and the five contact texts (any may be null). Works offline: it
// never opens a network connection. Returns non-zero once the box was shown.
OPTIONS_API int __cdecl CheckForUpdate(const wchar_t* f1, const wchar_t* f2, const wchar_t* f3,
                                       const wchar_t* f4, const wchar_t* f5);

// Clamp model files offered by the clamp dialog (under <program>\res\).
#define OPTIONS_CLAMP_3JAW L"clamp_3jaw.x"
#define OPTIONS_CLAMP_4JAW L"clamp_4jaw.x"
#define OPTIONS_CLAMP_VISE L"vise.x"
