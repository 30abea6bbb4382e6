// The Options library's dialogs, bound at run time so the host still starts where Options.dll is
// missing; a command that needs a missing file or entry says which instead of doing nothing.
#pragma once
#include <windows.h>
#include <cstdint>

typedef void(__cdecl* PFN_SetLanguage)(uint8_t languageCode, const wchar_t* progPath);
typedef int(__cdecl* PFN_OpenOptionsDlg)(int* sound, uint8_t* showBody, int* showTrace, int* shadow,
                                         bool shadowSupported, int* antiAlias, bool antiAliasSupported);
typedef void(__cdecl* PFN_WorkpieceCallback)(float* f1, float* f2, float* f3, float* f4, float* f5, uint8_t* b6,
                                              float* f7);
typedef int(__cdecl* PFN_OpenSetWPDlg)(float* f1, float* f2, float* f3, float* f4, float* f5, uint8_t* b6, float* f7,
                                       double* lMax, double* lMin, double* rMax, double* rMin,
                                       PFN_WorkpieceCallback callback);
typedef int(__cdecl* PFN_OpenClampDlg)(HWND* owner, int* machineKind, int* machineIndex, double* first,
                                       double* second, double* xRange, double* yRange, double* zRange);
typedef int(__cdecl* PFN_CheckForUpdate)(const wchar_t* f1, const wchar_t* f2, const wchar_t* f3,
                                         const wchar_t* f4, const wchar_t* f5);

struct OptionsLibrary {
  HMODULE module = nullptr;
  PFN_SetLanguage SetLanguage = nullptr;
  PFN_OpenOptionsDlg OpenOptionsDlg = nullptr;
  PFN_CheckForUpdate CheckForUpdate = nullptr;
  PFN_OpenSetWPDlg OpenSetWPDlg = nullptr;
  PFN_OpenClampDlg OpenClampDlg = nullptr;
};

// Loads Options.dll from the program folder once; the functions it lacks stay null.
const OptionsLibrary& Options();

// True when `entry` of the library is there; otherwise shows a message naming the missing file
// (or the file and the entry) and returns false.
bool OptionsEntryOrSay(const void* entry, const wchar_t* name);
