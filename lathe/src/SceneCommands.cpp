#include "SceneCommands.h"

#include <controllor.h>
#include <Rigdex.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DerivedMachineModel.h"
#include "Lathe.h"
#include "MainFrm.h"
#include "OptionsApi.h"
#include "SceneText.h"
#include "resource.h"

namespace {

// The bar in force in the dialog's terms: inner radius, length, radius, grip, bore depth, chamfer;
// material.
struct DialogWorkpiece {
  float v[6] = {0, 0, 0, 0, 0, 0};
  uint8_t material = 0;
};

bool WorkpieceInForce(DialogWorkpiece& out) {
  WorkpieceRecord r{};
  if (!conWPGetRecord(&r)) return false;
  const float v[6] = {r.values[2], r.values[0], r.values[1], r.values[3], r.values[4], r.values[5]};
  for (int i = 0; i < 6; ++i) out.v[i] = v[i];
  out.material = r.flag;
  return true;
}

// The kind a machine of the catalogue has, read as the core reads it when the machine becomes
// current.
int CatalogueMachineKind(int index) {
  RigdxMachineMotion motion{};
  const CString path = CString(conSysGetProgPath()) + L"\\machines.json";
  Rigdx_ReadMachineMotion(path, index, -1, &motion);
  return motion.mill ? 1 : 0;
}

bool SameWorkpiece(const DialogWorkpiece& a, const DialogWorkpiece& b) {
  if (a.material != b.material) return false;
  for (int i = 0; i < 6; ++i)
    if (std::fabs(a.v[i] - b.v[i]) > 1e-3f * std::max(1.0f, std::fabs(b.v[i]))) return false;
  return true;
}

void __cdecl WorkpieceDialogCallBack(float* f1, float* f2, float* f3, float* f4, float* f5, uint8_t* b6, float* f7) {
  if (g_pMachineModel == nullptr || !f1 || !f2 || !f3 || !f4 || !f5 || !b6 || !f7) return;
  // The dialog shows the bar in force: accepting it unchanged must keep it, cuts included (a new
  // bar of the same size would put back the uncut stock).
  DialogWorkpiece now, given;
  const float v[6] = {*f1, *f2, *f3, *f4, *f5, *f7};
  for (int i = 0; i < 6; ++i) given.v[i] = v[i];
  given.material = *b6;
  if (WorkpieceInForce(now) && SameWorkpiece(now, given)) return;
  g_pMachineModel->ApplyWorkpieceSettings(*f1, *f2, *f3, *f4, *f5, *b6, *f7);
}

double MacProperty(const char* key) {
  char name[32];
  strncpy(name, key, sizeof(name) - 1);
  name[sizeof(name) - 1] = 0;
  return Rigdx_GetCurMacPropertyD(name);
}

void OpenWorkpieceDialog() {
  const OptionsLibrary& lib = Options();
  if (!OptionsEntryOrSay(reinterpret_cast<const void*>(lib.OpenSetWPDlg), L"OpenSetWPDlg")) return;
  if (lib.SetLanguage != nullptr) lib.SetLanguage((uint8_t)conSysGetLanguageCode()[0], conSysGetProgPath());
  float f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f7 = 0;
  uint8_t b6 = 0;
  // Opened on the bar, material and grip in force, not on the dialog's defaults.
  DialogWorkpiece now;
  if (WorkpieceInForce(now)) {
    f1 = now.v[0], f2 = now.v[1], f3 = now.v[2], f4 = now.v[3], f5 = now.v[4], f7 = now.v[5];
    b6 = now.material;
  }
  double lMax = MacProperty("WP_L_MAX"), lMin = MacProperty("WP_L_MIN");
  double rMax = MacProperty("WP_R_MAX"), rMin = MacProperty("WP_R_MIN");
  if (lib.OpenSetWPDlg(&f1, &f2, &f3, &f4, &f5, &b6, &f7, &lMax, &lMin, &rMax, &rMin, WorkpieceDialogCallBack))
    WorkpieceDialogCallBack(&f1, &f2, &f3, &f4, &f5, &b6, &f7);
}

void OpenClampDialog() {
  const OptionsLibrary& lib = Options();
  if (!OptionsEntryOrSay(reinterpret_cast<const void*>(lib.OpenClampDlg), L"OpenClampDlg")) return;
  if (lib.SetLanguage != nullptr) lib.SetLanguage((uint8_t)conSysGetLanguageCode()[0], conSysGetProgPath());
  CWnd* main = AfxGetMainWnd();
  HWND owner = main != nullptr ? main->GetSafeHwnd() : nullptr;
  uint8_t params[68] = {0};
  if (const ConMachineParams* p = conGetMachineParams()) memcpy(params, p, sizeof(params));
  int kind = params[65];
  double x = MacProperty("xmax") - MacProperty("xmin");
  double y = MacProperty("ymax") - MacProperty("ymin");
  double z = MacProperty("zmax") - MacProperty("zmin");
  float first = 0, second = 0;
  conClampRange(&first, &second);
  double d1 = first, d2 = second;
  int index = Rigdx_GetCurMacIndex();
  lib.OpenClampDlg(&owner, &kind, &index, &d1, &d2, &x, &y, &z);
}

bool WorkpieceCommandsAllowed() { return !conIsMeasureMode() && !conIsInstantMode() && !conIsAutoRun(); }

}  // namespace

bool HandleSceneCommand(CWnd*, UINT id) {
  if (id >= ID_MACHINE_FIRST && id <= ID_MACHINE_LAST) {
    CDerivedMachineModel* model = g_pMachineModel;
    if (model == nullptr || !model->sceneLoaded || conIsAutoRun()) return true;
    const int index = (int)(id - ID_MACHINE_FIRST);
    const int kind = MachineKind();
    // A machine of the other kind takes another panel: the running one is asked first, while it
    // stands, as at a close; the trainee keeping the text calls the switch off.
    CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (index != Rigdx_GetCurMacIndex() && CatalogueMachineKind(index) != kind && frame != nullptr &&
        !frame->GetPanelPane().PanelLetsClose())
      return true;
    if (!model->SwitchMachine(&index) && !model->LoadError().IsEmpty())
      AfxMessageBox(SceneText(L"APP_SWITCH_FAILED") + L"\n" + model->LoadError(), MB_OK | MB_ICONERROR);
    // The panels offered (and the one running) are those of a lathe or of a milling machine.
    if (MachineKind() != kind && frame != nullptr) frame->FollowMachineKind();
    return true;
  }
  if (id == ID_WP_OPTION || id == ID_CLAMP_OPTION) {
    if (!WorkpieceCommandsAllowed()) return true;
    if (id == ID_WP_OPTION)
      OpenWorkpieceDialog();
    else
      OpenClampDialog();
    return true;
  }
  return false;
}

bool SceneCommandState(UINT id, bool& enable, bool& check) {
  if (id >= ID_MACHINE_FIRST && id <= ID_MACHINE_LAST) {
    enable = g_pMachineModel != nullptr && g_pMachineModel->sceneLoaded && !conIsMeasureMode() && !conIsShowIn2D() &&
             !conIsAutoRun();
    check = Rigdx_GetCurMacIndex() + ID_MACHINE_FIRST == (int)id;
    return true;
  }
  if (id == ID_WP_OPTION || id == ID_CLAMP_OPTION) {
    enable = WorkpieceCommandsAllowed();
    check = false;
    return true;
  }
  return false;
}
