/*
 * Binds the entries of Options.dll on first use and reports a missing one to the user. Callers
 * test an entry with OptionsEntryOrSay before calling through it.
 */
#include "OptionsApi.h"

#include "Lathe.h"

#include <controllor.h>

const OptionsLibrary& Options() {
  // The static's initializer runs once, so a failed load is remembered too and is not tried again
  // until the program restarts.
  static OptionsLibrary lib = [] {
    OptionsLibrary l;
    l.module = ::LoadLibraryW(ProgPath(L"\\Options.dll"));
    if (l.module != nullptr) {
      l.SetLanguage = reinterpret_cast<PFN_SetLanguage>(reinterpret_cast<void*>(::GetProcAddress(l.module, "SetLanguage")));
      l.OpenOptionsDlg =
          reinterpret_cast<PFN_OpenOptionsDlg>(reinterpret_cast<void*>(::GetProcAddress(l.module, "OpenOptionsDlg")));
      l.OpenSetWPDlg =
          reinterpret_cast<PFN_OpenSetWPDlg>(reinterpret_cast<void*>(::GetProcAddress(l.module, "OpenSetWPDlg")));
      l.OpenClampDlg =
          reinterpret_cast<PFN_OpenClampDlg>(reinterpret_cast<void*>(::GetProcAddress(l.module, "OpenClampDlg")));
      l.CheckForUpdate =
          reinterpret_cast<PFN_CheckForUpdate>(reinterpret_cast<void*>(::GetProcAddress(l.module, "CheckForUpdate")));
    }
    return l;
  }();
  return lib;
}

bool OptionsEntryOrSay(const void* entry, const wchar_t* name) {
  if (entry != nullptr) return true;
  CString what = ProgPath(L"\\Options.dll");
  // The entry is named only when the library did load; otherwise the file itself is what is
  // missing.
  if (Options().module != nullptr) what += CString(L": ") + name;
  AfxMessageBox(CString(conSysLoadLanString(L"APP_OPTIONS_MISSING")) + L"\n" + what, MB_OK | MB_ICONERROR);
  return false;
}
