/*
 * Switches the scene between the 3-D view, the 2-D view and measure mode, and starts instant
 * machining. A switch changes three things together: the camera whose matrices the model and the
 * core share, the mesh records and the two m_ViewMode flags, which are opposites of each other.
 * The 2-D view saves mesh records 0 and 1 on the way in and puts them back on the way out. Measure
 * mode leaves the 2-D view first and notes in m_restore2D that QuitMeasureMode has to return to
 * it.
 */
#include "Views.h"

#include <controllor.h>
#include <Rigdex.h>

#include <cfloat>
#include <cwchar>

#include "DerivedMachineModel.h"
#include "FenmoraView.h"
#include "Lathe.h"
#include "Menus.h"
#include "tools/DlgToolMagazine.h"
#include "tools/ToolCommands.h"

namespace {

// Mesh records 0 and 1 as they were when the 2-D view took over.
CMeshInfo g_savedMesh0, g_savedMesh1;

// Holds the model's mutex for a scope, so early returns release it too. A null model or a null
// mutex makes it do nothing.
class SceneLock {
 public:
  explicit SceneLock(CDerivedMachineModel* m) : h_(m != nullptr ? m->GetMutex() : nullptr) {
    if (h_ != nullptr) ::WaitForSingleObject(h_, INFINITE);
  }
  ~SceneLock() {
    if (h_ != nullptr) ::ReleaseMutex(h_);
  }
  SceneLock(const SceneLock&) = delete;
  SceneLock& operator=(const SceneLock&) = delete;

 private:
  HANDLE h_;
};

double MacProperty(const char* key) {
  char name[32];
  strncpy(name, key, sizeof(name) - 1);
  name[sizeof(name) - 1] = 0;
  return Rigdx_GetCurMacPropertyD(name);
}

// Points the model at the camera's own matrices, not at copies, and hands the same pointers to the
// core. When the camera does not exist, the previous pointers are passed again. Callers hold the
// scene lock.
void UseCamera(CDerivedMachineModel& m, int camera) {
  m.SetAsCurCam(camera);
  if (_CAMERA* cam = m.GetCamera(camera)) {
    m.m_pCurView = &cam->matView;
    m.m_pCurProj = &cam->matProj;
  }
  conSet3DMatrix(m.m_pCurView, m.m_pCurProj);
}

void WarnStopFirst() { AfxMessageBox(conSysLoadLanString2(L"APP_WARNING_STOP"), MB_OK | MB_ICONWARNING); }

}  // namespace

CDlgToolMagazine* ToolMagazineWindow() {
  CDerivedMachineModel* m = g_pMachineModel;
  // The dialog object can exist without a window, so the window handle is checked as well as the
  // pointer.
  if (m == nullptr || m->m_pToolMagDlg == nullptr || m->m_pToolMagDlg->GetSafeHwnd() == nullptr) return nullptr;
  return static_cast<CDlgToolMagazine*>(m->m_pToolMagDlg);
}

void ReadyNearestTool() { toolcmd::ReadyNearestTool(ToolMagazineWindow()); }

bool RemoveNearestTool(bool all) { return toolcmd::RemoveNearestTool(all, ToolMagazineWindow()); }

void SetShowBody(bool show) {
  conIniWriteInt(L"MODEL", L"showbody", show ? 1 : 0);
  const int bodyAssembly = 7;
  Rigdx_ShowAssembly(bodyAssembly, show);
}

void SwitchView2D(bool on) {
  CDerivedMachineModel* m = g_pMachineModel;
  if (m == nullptr || !m->sceneLoaded) return;
  SceneLock lock(m);
  if (on) {
    const double slope = MacProperty("slope_angle");
    // Copied before the camera, rotation and scale change, because the way back restores from
    // these copies. A record that is not found leaves the earlier copy in place.
    if (CMeshInfo* a = m->GetMeshInfo(0, false)) g_savedMesh0 = *a;
    if (CMeshInfo* b = m->GetMeshInfo(1, true)) g_savedMesh1 = *b;
    UseCamera(*m, 4);
    // Degrees to radians, measured from 90: a slope of 45 gives -45 degrees, about -0.785, and a
    // slope of 90 gives no turn.
    m->RotationReset((float)((slope - 90.0) * 0.017453292));
    m->InitilizeScalingMatrix(5.0f, 20.0f);
    m->m_ViewMode[0] = 0;
    m->m_ViewMode[1] = 1;
    // The core centres on the machine as it stands now, turned and scaled, not as last drawn.
    const double now = 0;
    conOnFrameMove(&now, m->GetMeshMatrix(0, 0));
    double x = 0, y = 0, z = 0;
    conGetWpCenter(&x, &y, &z);
    m->MoveViewToCenter(4, x, y, z);
  } else {
    m->m_Cameras.ResetViewMatrix(0);
    UseCamera(*m, 0);
    m->RestoreMatrixFromOthers(0, false, g_savedMesh0);
    m->RestoreMatrixFromOthers(1, true, g_savedMesh1);
    m->m_ViewMode[0] = 1;
    m->m_ViewMode[1] = 0;
  }
}

void ResetViewPlane(uint8_t plane) {
  CDerivedMachineModel* m = g_pMachineModel;
  if (m == nullptr || !m->sceneLoaded) return;
  SceneLock lock(m);
  // A byte plane number here, where SwitchView2D passes a float angle in radians; keep the
  // argument types apart.
  m->RotationReset((BYTE)plane);
  m->RestoreHandwheelAtRack();
}

void EnterMeasureMode(int side, int commandId) {
  if (conIsAutoRun()) {
    WarnStopFirst();
    return;
  }
  CDerivedMachineModel* m = g_pMachineModel;
  // The 2-D view is left before measure mode sets its own camera and scale, so the saved mesh
  // records are back in place first. SwitchView2D takes and releases the scene lock itself.
  if (conIsShowIn2D()) {
    if (m != nullptr) m->m_restore2D = 1;
    const uint8_t off = 0;
    conSetShowIn2D(&off);
    SwitchView2D(false);
  }
  CheckedMeasureId() = commandId;
  // Without a loaded scene only the core's measure panel is chosen; there are no cameras or
  // matrices to switch.
  if (m == nullptr || !m->sceneLoaded) {
    conWPSelMeasurePanel(side);
    return;
  }
  SceneLock lock(m);
  UseCamera(*m, 4);
  m->InitilizeScalingMatrix(5.0f, 20.0f);
  conWPSelMeasurePanel(side);
  m->m_ViewMode[0] = 0;
  m->m_ViewMode[1] = 1;
  m->CancelCoord();
}

void QuitMeasureMode() {
  CDerivedMachineModel* m = g_pMachineModel;
  // Back to the 2-D view: the core leaves measure mode under the lock, then SwitchView2D sets up
  // camera, rotation and scale again under its own lock. The 3-D restore below is skipped.
  if (m != nullptr && m->m_restore2D) {
    {
      SceneLock lock(m);
      conQuitMeasure(0);
    }
    const uint8_t on = 1;
    conSetShowIn2D(&on);
    SwitchView2D(true);
    m->m_restore2D = 0;
    return;
  }
  if (m == nullptr || !m->sceneLoaded) {
    conQuitMeasure(0);
    return;
  }
  SceneLock lock(m);
  // Leaving instant machining gives back the main camera its analysis took.
  if (conIsInstantMode()) m->SetMainCamera(0);
  conQuitMeasure(0);
  m->m_Cameras.ResetViewMatrix(0);
  UseCamera(*m, 0);
  m->RestoreMatrix();
  m->m_ViewMode[0] = 1;
  m->m_ViewMode[1] = 0;
  m->CreateCoord("Z", "Y", "X");
}

void RunInstantMachining() {
  if (conIsAutoRun()) {
    WarnStopFirst();
    return;
  }
  CFileDialog dlg(TRUE, L".cnc", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  L"CNC (*.cnc)|*.cnc|NC (*.nc)|*.nc|Text (*.txt)|*.txt||", nullptr, 0, TRUE);
  if (dlg.DoModal() != IDOK) return;
  const CString path = dlg.GetPathName(), name = dlg.GetFileName();
  if (path.IsEmpty()) return;
  // Posted, not sent, so this function returns without waiting for the analysis to be shown.
  if (conSysInstantTracedCncCode(path, name) != 0 && g_hMainViewWnd != nullptr)
    ::PostMessageW(g_hMainViewWnd, WM_SHOW_ANALYSIS, 0, 0);
}
