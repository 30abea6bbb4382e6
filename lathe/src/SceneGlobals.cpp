// The process-wide objects the host's parts share.
#include <controllor.h>

#include "DerivedMachineModel.h"
#include "Lathe.h"

CDerivedMachineModel* g_pMachineModel = nullptr;
HANDLE g_hModelMutex = nullptr;
HWND g_hMainViewWnd = nullptr;

// The path is appended as it stands, so `relPath` has to bring its own leading backslash.
CString ProgPath(LPCWSTR relPath) {
  CString path = conSysGetProgPath();
  path += relPath;
  return path;
}

// Kind 0 also stands for missing parameters.
int MachineKind() {
  const ConMachineParams* p = conGetMachineParams();
  return p != nullptr ? p->machineKind : 0;
}
