// The Options library's dialogs, bound at run time so the host still starts where Options.dll is
// missing (the options and update commands then do nothing).
#pragma once
#include <windows.h>
#include <cstdint>

typedef void(__cdecl* PFN_SetLanguage)(uint8_t languageCode, const wchar_t* progPath);
typedef int(__cdecl* PFN_OpenOptionsDlg)(int* sound, uint8_t* showBody, int* showTrace, int* shadow,
                                         bool shadowSupported, int* antiAlias, bool antiAliasSupported);
typedef int(__cdecl* PFN_CheckForUpdate)(const wchar_t* f1, const wchar_t* f2, const wchar_t* f3,
                                         const wchar_t* f4, const wchar_t* f5);

struct OptionsLibrary {
  HMODULE module = nullptr;
  PFN_SetLanguage SetLanguage = nullptr;
  PFN_OpenOptionsDlg OpenOptionsDlg = nullptr;
  PFN_CheckForUpdate CheckForUpdate = nullptr;
};

// Loads Options.dll from the program folder once; the functions it lacks stay null.
const OptionsLibrary& Options();
