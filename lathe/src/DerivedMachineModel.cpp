#include "DerivedMachineModel.h"

#include <controllor.h>

#include "HostConfig.h"
#include "Lathe.h"

CDerivedMachineModel::CDerivedMachineModel() {
  g_hModelMutex = GetMutex();
  conSetMutex(&g_hModelMutex);
  m_bToolbarHide = conIniReadInt(L"Model", L"toolbarhide") != 0;
}

CDerivedMachineModel::~CDerivedMachineModel() {
  conIniWriteInt(L"MODEL", L"toolbarhide", m_bToolbarHide ? 1 : 0);
  g_hModelMutex = nullptr;
}
