#include "tools/ToolCommands.h"

#include <controllor.h>

#include <string>

#include "tools/DlgToolMagazine.h"

namespace toolcmd {

bool RefusedDuringRun() {
  if (!conIsAutoRun() && !conIsFeedHold()) return false;
  AfxMessageBox(conSysLoadLanString2(L"APP_WARNING_STOP"), MB_OK | MB_ICONWARNING);
  return true;
}

void ReadyNearestTool(CDlgToolMagazine* open) {
  if (RefusedDuringRun()) return;
  const TurretHolder holder{conTurretGetNearestHolderIndex()};
  if (!conTurretToolReady(&holder)) return;
  if (open != nullptr && open->GetSafeHwnd() != nullptr) open->MarkReadyStation(holder.index);
}

bool RemoveNearestTool(bool all, CDlgToolMagazine* open) {
  if (RefusedDuringRun()) return false;
  if (!conTurretIfReadyForRemoveAllTools() && !conTurretIfReadyForRemoveTool()) return false;
  const TurretHolder holder{conTurretGetNearestHolderIndex()};
  ToolRecord r{};
  conTurretGetToolInfo2(&holder, &r);
  const uint8_t allByte = all ? 1 : 0;
  if (!conRemoveTool(&holder, &allByte)) return false;
  if (open != nullptr && open->GetSafeHwnd() != nullptr) {
    if (all)
      open->RefreshLists(false);
    else
      open->RefreshStation(false, holder.index);
  }
  return true;
}

bool ReadToolFile(const wchar_t* path, CDlgToolMagazine* open) {
  if (!conReadTool(path)) {
    // The core keeps its tools when it refuses a file; the user learns why nothing changed.
    if (conIsAutoRun() || conIsFeedHold())
      AfxMessageBox(conSysLoadLanString2(L"APP_WARNING_STOP"), MB_OK | MB_ICONWARNING);
    else
      AfxMessageBox((std::wstring(conSysLoadLanString(L"APP_READTOOL_FAILED")) + L"\n" + (path ? path : L"")).c_str(),
                    MB_OK | MB_ICONWARNING);
    return false;
  }
  if (open == nullptr || !::IsWindow(open->GetSafeHwnd()) || !::IsWindowVisible(open->GetSafeHwnd())) return true;
  open->RefreshLists(false);
  // The editor showed the tool that sat at the selected row before the read: Modify would
  // otherwise write the old tool's values over the new one.
  if (open->SelectedTool() >= 0) open->ShowTool(open->SelectedTool());
  return true;
}

}  // namespace toolcmd
