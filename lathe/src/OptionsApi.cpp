#include "OptionsApi.h"

#include "Lathe.h"

const OptionsLibrary& Options() {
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
