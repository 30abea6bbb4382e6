/*
 * Runs the machine scene: each frame it turns the controller core's state into moving parts,
 * lamps, particles and texts, and it turns mouse work on the door, the handwheel and the overlays
 * back into core calls. The core's callbacks come in through g_pMachineModel. Coolant, chips and
 * spindle direction arriving on another thread are parked in atomics with a request for a frame,
 * and FrameMoveScene applies them on the window's thread. RenderScene and Render2D share the
 * drawing between them by the core's instant, measure and 2D modes. ReleaseScene takes the scene
 * down under the model mutex.
 */
#include "DerivedMachineModel.h"

#include <Rigdex.h>
#include <controllor.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwchar>

#include "AlarmText.h"
#include "Lathe.h"
#include "MachineOverlays.h"
#include "MachineParticles.h"
#include "SceneDoor.h"
#include "SceneText.h"
#include "TurretPick.h"

// Position in the alarm lamp's blink cycle. StepAlarmLamp advances it through FrameMoveScene;
// NeedsFrame only reads it.
float blinkTime = 0.0f;

namespace {

const float kPi = 3.14159265f;
const float kQuarter = 0.7853982f;  // pi/4
const float kHalf = 1.5707964f;     // pi/2
// The angles ending in 1, 4 or 6 lie one degree off a detent of the selector knobs. StepSelector
// uses them as open bounds, so a knob must leave its detent by more than a degree before it jumps
// to the next.
const float kDeg1 = 0.017453298f;
const float kDeg44 = 0.7679449f;
const float kDeg46 = 0.8028515f;
const float kDeg91 = 1.5882497f;

D3DMATERIAL9 Material(D3DXCOLOR d, D3DXCOLOR a, D3DXCOLOR s, D3DXCOLOR e, float power) {
  D3DMATERIAL9 m;
  m.Diffuse = d;
  m.Ambient = a;
  m.Specular = s;
  m.Emissive = e;
  m.Power = power;
  return m;
}

bool Named(const wchar_t* a, const wchar_t* b) { return a != nullptr && _wcsicmp(a, b) == 0; }

bool MeshNamed(const CMeshInfo* mesh, const wchar_t* name) { return mesh != nullptr && _wcsicmp(mesh->szName, name) == 0; }

bool OneOf(const wchar_t* frame, std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* n : names)
    if (Named(frame, n)) return true;
  return false;
}

// Frame names are narrow in the mesh but compared wide, so the name is widened first. It must fit
// 63 characters and the terminator.
D3DXFRAME_EXTENDED* FindNarrow(D3DXFRAME_EXTENDED* root, const char* name) {
  wchar_t w[64];
  ::MultiByteToWideChar(CP_ACP, 0, name, -1, w, 64);
  return FindFrameByName(root, w);
}

}  // namespace

// ---- utilities ------------------------------------------------------------------------------------

D3DXFRAME_EXTENDED* FindFrameByName(D3DXFRAME_EXTENDED* frame, const wchar_t* name) {
  while (frame != nullptr && name != nullptr) {
    wchar_t wide[257] = {0};
    // The buffer starts as zeros, so a frame without a name compares as an empty string instead of
    // being read through a null pointer.
    if (frame->Name != nullptr) ::MultiByteToWideChar(CP_ACP, 0, frame->Name, -1, wide, 256);
    if (_wcsicmp(wide, name) == 0) return frame;
    frame = static_cast<D3DXFRAME_EXTENDED*>(frame->pFrameSibling != nullptr ? frame->pFrameSibling
                                                                             : frame->pFrameFirstChild);
  }
  return nullptr;
}

// With no mesh, or when the vertex buffer can't be locked, both corners stay at the origin. The
// box is read with the vertex size as stride from the start of each vertex, so the position must
// be its first element.
void ComputeMeshBox(ID3DXMesh* mesh, D3DXVECTOR3& lower, D3DXVECTOR3& upper) {
  lower = upper = D3DXVECTOR3(0, 0, 0);
  if (mesh == nullptr) return;
  void* data = nullptr;
  if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return;
  D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(data), mesh->GetNumVertices(),
                         D3DXGetFVFVertexSize(mesh->GetFVF()), &lower, &upper);
  mesh->UnlockVertexBuffer();
}

// True says that the frame has a mesh. It doesn't say that the mesh could be read: after a failed
// lock the box is a single point at the origin.
bool GetFrameMeshBox(D3DXFRAME_EXTENDED* frame, D3DXVECTOR3& lower, D3DXVECTOR3& upper) {
  if (frame == nullptr || frame->pMeshContainer == nullptr || frame->pMeshContainer->MeshData.pMesh == nullptr)
    return false;
  ComputeMeshBox(frame->pMeshContainer->MeshData.pMesh, lower, upper);
  return true;
}

void RenderFrameMesh(IDirect3DDevice9* device, D3DXFRAME_EXTENDED* frame, const D3DXMATRIX* modelMatrix) {
  if (device == nullptr || frame == nullptr || modelMatrix == nullptr || frame->pMeshContainer == nullptr) return;
  D3DXMESHCONTAINER* mc = frame->pMeshContainer;
  if (mc->MeshData.pMesh == nullptr) return;
  // Direct3D multiplies row vectors from the left, so the part's own placement comes first and the
  // model's after it. Swapped, the part would be moved in the wrong space.
  D3DXMATRIX world = frame->PartMatrix * *modelMatrix;
  device->SetTransform(D3DTS_WORLD, &world);
  if (mc->NumMaterials > 0 && mc->pMaterials != nullptr) device->SetMaterial(&mc->pMaterials[0].MatD3D);
  mc->MeshData.pMesh->DrawSubset(0);
}

// Turns the frame in place: its position is moved to the origin, the turn is made about the x
// direction, and the position is put back. The angle is added to what the matrix already holds, so
// callers pass differences and not absolute angles.
void RotateFrameAboutX(D3DXFRAME_EXTENDED* frame, float angle) {
  if (frame == nullptr) return;
  D3DXMATRIX& m = frame->PartMatrix;
  D3DXMATRIX to, rot, back;
  D3DXMatrixTranslation(&to, -m._41, -m._42, -m._43);
  D3DXMatrixRotationX(&rot, angle);
  D3DXMatrixTranslation(&back, m._41, m._42, m._43);
  m = m * to * rot * back;
}

// The shift is relative, so each push in needs one release. Two pushes in a row would leave the
// button 10 units in, and one release would bring back only 5 of them.
void MoveButtonFrame(D3DXFRAME_EXTENDED* frame, bool in) {
  if (frame == nullptr) return;
  frame->PartMatrix._41 += in ? 5.0f : -5.0f;
}

// One drag step of a selector knob at angle S, turned by d. The result holds the new angle, the
// turn to give the frames and whether a detent was reached that the core must hear of. The detents
// are pi/4, 0, -pi/4 and -pi/2.
SelectorStep StepSelector(float S, float d) {
  // At either end a drag further outwards is swallowed. The exact comparison holds because a knob
  // in a detent was set from these same constants.
  if ((d > 0 && S == kQuarter) || (d < 0 && S == -kHalf)) return {S, 0.0f, false};
  struct Row {
    int sign;
    float lo, hi, to;
  };
  // Each row gives a drag direction, the open range the knob must be in and the detent it jumps
  // to. From 0, a drag of +0.01 matches no row and turns freely to 0.01; another makes 0.02, which
  // is past one degree (0.0175), so the next plus drag jumps to 0.785, a turn of 0.765, and is
  // reported.
  static const Row rows[] = {
      {+1, kDeg1, kQuarter, kQuarter},   {-1, 0.0f, kDeg44, 0.0f},           {-1, -kQuarter, -kDeg1, -kQuarter},
      {+1, -kDeg44, 0.0f, 0.0f},         {-1, -kHalf, -kDeg46, -kHalf},      {+1, -kDeg91, -kQuarter, -kQuarter},
  };
  for (const Row& r : rows) {
    if ((r.sign > 0 ? d > 0 : d < 0) && S > r.lo && S < r.hi) return {r.to, r.to - S, true};
  }
  // A quick drag over the small knob turns it far in one event: it stops in the first detent on
  // its way, so no position is passed unreported and the knob never turns beyond its ends.
  const float to = S + d;
  // Listed from the highest to the lowest, so the downward loop and the reversed upward loop both
  // meet the nearest detent first. From 0.785 with d = -2 the knob would end at -1.215, but it
  // stops at 0 and reports that. A drag of 0 passes no stop and changes nothing.
  const float stops[] = {kQuarter, 0.0f, -kQuarter, -kHalf};
  if (d < 0) {
    for (float stop : stops)
      if (stop < S && to <= stop) return {stop, stop - S, true};
  } else {
    for (int i = 3; i >= 0; --i)
      if (stops[i] > S && to >= stops[i]) return {stops[i], stops[i] - S, true};
  }
  return {to, d, false};
}

// Power off leaves t alone; power without an alarm sets it to 0, so the next alarm begins with the
// lamp red. During an alarm the lamp is red below 0.8 and dark from there to 1. From t = 0.95 a
// step of 0.1 gives 1.05: t returns to 0 and None leaves the lamp as it is for that one step.
AlarmLampState::Action StepAlarmLamp(bool powerOn, bool alarm, float dt, float& t) {
  if (!powerOn) return AlarmLampState::GreenOff;
  if (!alarm) {
    t = 0.0f;
    return AlarmLampState::GreenOn;
  }
  t += dt;
  if (t > 1.0f) {
    t = 0.0f;
    return AlarmLampState::None;
  }
  if (t >= 0.8f) return AlarmLampState::RedOff;
  return AlarmLampState::RedOn;
}

// ---- controller callbacks ----------------------------------------------------------------------------

// The core's thread only asks: drawing there, on a window the user-interface thread owns, froze
// the program for good when a menu opened during a run (both threads waiting on one X display).
int __cdecl RedrawCallBack(double dt) {
  CDerivedMachineModel* model = g_pMachineModel;
  if (model == nullptr) return 0;
  model->RequestFrame(dt);
  return 1;
}

void __cdecl SceneCoolantCallBack(int on) {
  // Just the low byte of the value counts as the switch: 0x100 means off, 0x101 means on.
  if (g_pMachineModel != nullptr) g_pMachineModel->CoolantOn((on & 0xFF) != 0);
}

void __cdecl SoundVolCallBack(uint8_t sound, long volume) {
  if (g_pMachineModel != nullptr) g_pMachineModel->SetVolume(sound, volume);
}

void __cdecl SoundCtrlCallBack(uint8_t sound, int on) {
  if (g_pMachineModel != nullptr) g_pMachineModel->sdPlay(sound, on);
}

void __cdecl ChipsCallBack(int on) {
  if (g_pMachineModel != nullptr) g_pMachineModel->ChipsOn((on & 0xFF) != 0);
}

void __cdecl MSDirectionCallBack(const uint8_t* direction) {
  if (g_pMachineModel != nullptr && direction != nullptr) g_pMachineModel->ShowSpindleDirection(*direction);
}

// ---- construction ------------------------------------------------------------------------------------

CDerivedMachineModel::CDerivedMachineModel() {
  ::InitializeCriticalSection(&m_errLock);
  D3DXMatrixIdentity(&m_matHandwheel);
  m_strToolNo = conSysLoadLanString(L"TOOLDLG_TOOLNO");
  m_strToolSn = conSysLoadLanString(L"TOOLDLG_TOOLSN");
  const D3DXCOLOR zero(0, 0, 0, 0);
  m_matWpA = Material(D3DXCOLOR(0.1f, 0.75f, 1.0f, 1.0f), D3DXCOLOR(0.1f, 0.1f, 0.1f, 1.0f),
                      D3DXCOLOR(0.9f, 0.9f, 0.9f, 1.0f), D3DXCOLOR(0, 0, 0.1f, 1.0f), 50.0f);
  m_matWpC = Material(D3DXCOLOR(1.0f, 0.75f, 0.15f, 1.0f), D3DXCOLOR(0.2f, 0.2f, 0.2f, 1.0f), zero, zero, 0.0f);
  m_matWpB = Material(D3DXCOLOR(0.9f, 0.5f, 0, 1.0f), D3DXCOLOR(0.9f, 0.9f, 0.9f, 0), D3DXCOLOR(0.4f, 0.1f, 0.9f, 1.0f),
                      zero, 0.0f);
  m_matRed = Material(D3DXCOLOR(1.0f, 0, 0, 0.6f), D3DXCOLOR(0.3f, 0, 0, 0.1f), D3DXCOLOR(0.8f, 0.8f, 0.8f, 0.6f),
                      zero, 0.0f);
  m_matGreen = Material(D3DXCOLOR(0, 1.0f, 0, 0.6f), D3DXCOLOR(0, 0.3f, 0, 0.1f), D3DXCOLOR(0.8f, 0.8f, 0.8f, 0.6f),
                        zero, 0.0f);
  // The global handle and the core both get this model's mutex, so all of them lock the same one.
  // The core receives the address of the handle variable, not a copy of the handle.
  g_hModelMutex = GetMutex();
  conSetMutex(&GetMutex());
}

CDerivedMachineModel::~CDerivedMachineModel() {
  // Must come before the toolbar state is written, because it reads that state from the overlay it
  // deletes.
  ReleaseScene();
  if (m_bToolbarStateKnown) conIniWriteInt(L"MODEL", L"toolbarhide", m_nToolbarState);
  if (m_pToolMagDlg != nullptr) {
    if (::IsWindow(m_pToolMagDlg->GetSafeHwnd())) m_pToolMagDlg->DestroyWindow();
    delete m_pToolMagDlg;
    m_pToolMagDlg = nullptr;
  }
  // The global is cleared only while it still names this model's mutex, so a handle that another
  // model has put there stays.
  if (g_hModelMutex == GetMutex()) g_hModelMutex = nullptr;
  ::DeleteCriticalSection(&m_errLock);
}

void CDerivedMachineModel::ReleaseScene() {
  WaitForSounds();
  ::WaitForSingleObject(GetMutex(), INFINITE);
  // Set inside the mutex, so whoever holds the same mutex sees the scene either whole or closing,
  // never half taken down. Each owned pointer is set to null after its delete, which lets the
  // destructor call this again after an earlier release.
  m_bClosing = true;
  sceneLoaded = 0;
  delete m_pTipTexts;
  m_pTipTexts = nullptr;
  delete m_pBannerTexts;
  m_pBannerTexts = nullptr;
  delete m_pSprinkler;
  m_pSprinkler = nullptr;
  delete m_pChips;
  m_pChips = nullptr;
  // The fold state lives in the overlay, so it is copied out before the delete. The destructor
  // writes it to the ini file only when an overlay existed to read it from.
  if (m_pToolOverlay != nullptr) {
    m_bToolbarStateKnown = true;
    m_nToolbarState = m_pToolOverlay->m_bFolded;
    delete m_pToolOverlay;
    m_pToolOverlay = nullptr;
  }
  delete m_pTipsOverlay;
  m_pTipsOverlay = nullptr;
  // These point at parts of the scene and own nothing, so they are cleared and not deleted. That
  // happens before DeleteNode, so none of them is left pointing at a node that is gone.
  m_pHandwheel = m_pMachine = nullptr;
  m_pCoolant0 = m_pCoolant1 = m_pAlarmLamp = m_pTurret = m_pLampCW = m_pLampCCW = m_pDoorPart2 = nullptr;
  DeleteNode();
  ClearHighlightElement();
  ReleaseDevice();
  ::ReleaseMutex(GetMutex());
}

// Compares the thread that owns the window with the calling one. While there is no window any
// thread passes, so a switch then acts at once and isn't parked.
bool CDerivedMachineModel::OnSceneThread() const {
  const HWND hwnd = m_hWnd;
  return hwnd == nullptr || ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId();
}

void CDerivedMachineModel::CoolantOn(bool on) {
  if (!OnSceneThread()) {
    // The slot holds one value and the last one wins: on and off between two frames leave just the
    // off.
    m_pendingCoolant.store(on ? 1 : 0);
    RequestFrame(0);
    return;
  }
  // Kept even when there is no sprinkler, so the state is known without one.
  m_bCoolantOn = on;
  if (m_pSprinkler == nullptr) return;
  if (on)
    m_pSprinkler->Start();
  else
    m_pSprinkler->Stop();
}

void CDerivedMachineModel::ChipsOn(bool on) {
  if (!OnSceneThread()) {
    m_pendingChips.store(on ? 1 : 0);
    RequestFrame(0);
    return;
  }
  if (m_pChips == nullptr) return;
  if (on)
    m_pChips->Start();
  else
    m_pChips->Stop();
}

// Each exchange reads a slot and empties it in one step, so a switch stored a moment later waits
// for the next frame and isn't lost. The values go back through the public methods, which act
// directly only on the window's thread; called from another thread they would park the value
// again.
void CDerivedMachineModel::TakePendingSwitches() {
  const int coolant = m_pendingCoolant.exchange(-1), chips = m_pendingChips.exchange(-1);
  const int direction = m_pendingDirection.exchange(-1);
  if (coolant >= 0) CoolantOn(coolant != 0);
  if (chips >= 0) ChipsOn(chips != 0);
  if (direction >= 0) ShowSpindleDirection((uint8_t)direction);
}

CString CDerivedMachineModel::LoadError() const {
  ::EnterCriticalSection(&m_errLock);
  // The copy is made while the lock is held, so a SetLoadError on another thread can't change the
  // string halfway through.
  CString s = m_strLoadError;
  ::LeaveCriticalSection(&m_errLock);
  return s;
}

void CDerivedMachineModel::SetLoadError(const CString& why) {
  ::EnterCriticalSection(&m_errLock);
  m_strLoadError = why;
  ::LeaveCriticalSection(&m_errLock);
}

// The lamp of the direction the spindle turns, the controller core's meaning of the byte.
void CDerivedMachineModel::ShowSpindleDirection(uint8_t direction) {
  if (!OnSceneThread()) {
    m_pendingDirection.store(direction);
    RequestFrame(0);
    return;
  }
  ConSpindleLamps lamps;
  // For a direction byte without a lamp meaning, both lamps keep what they show.
  if (!ConSpindleLampsFor(direction, lamps)) return;
  ExclusiveHighLight(1, m_matRed, lamps.cw);
  ExclusiveHighLight(2, m_matRed, lamps.ccw);
}

// ---- per frame ------------------------------------------------------------------------------------------

bool CDerivedMachineModel::IsHandwheelShown() { return !(m_pHandwheel != nullptr && m_pHandwheel->bHidden); }

// Tells whether a new frame could differ from the one on the screen, so an idle scene costs no
// drawing. Whatever moves or changes the scene by itself needs a test here; without one its change
// would show only when something else asks for a frame.
bool CDerivedMachineModel::NeedsFrame(float elapsed) {
  if (!sceneLoaded || conGetViewVersion() != m_nDrawnVersion || DoorSliding()) return true;
  if (m_pendantAxis.load() != kNoTurn || m_pendantInc.load() != kNoTurn) return true;
  // Particles already in the air still move after the emitter stops, so frames go on until the
  // last one is gone.
  for (const PSystem* p : {static_cast<PSystem*>(m_pSprinkler), static_cast<PSystem*>(m_pChips)})
    if (p != nullptr && (p->IsEmitting() || p->LiveCount() > 0)) return true;
  for (const CD3DDialog* d : {static_cast<CD3DDialog*>(m_pToolOverlay), static_cast<CD3DDialog*>(m_pTipsOverlay)})
    if (d != nullptr && d->m_bTransition != 0) return true;
  if (m_bLampBlinks) {
    const float t = blinkTime + elapsed;
    if ((blinkTime < 0.8f && t >= 0.8f) || t > 1.0f) return true;
  }
  return false;
}

// Turns the drawn knobs to the angles the hardware pendant reported. The frames take relative
// turns, so each gets the difference: from 0 to 0.785 the switch and its pointer both turn by
// 0.785, and the new angle is stored for the next difference. The core isn't told from here.
void CDerivedMachineModel::TurnKnobsToPendant() {
  struct Knob {
    std::atomic<float>& pending;
    const char* sw;
    const char* pointer;
    float& value;
  } knobs[] = {{m_pendantAxis, "switch1", "point1", m_axisAngle}, {m_pendantInc, "switch2", "point2", m_incAngle}};
  for (Knob& k : knobs) {
    const float to = k.pending.exchange(kNoTurn);
    if (to == kNoTurn || m_pHandwheel == nullptr || to == k.value) continue;
    RotateFrameAboutX(FindNarrow(m_pHandwheel->pFrameRoot, k.sw), to - k.value);
    RotateFrameAboutX(FindNarrow(m_pHandwheel->pFrameRoot, k.pointer), to - k.value);
    k.value = to;
  }
}

void CDerivedMachineModel::FrameMoveScene(float dt) {
  // Noted before any of the work below, so a change made while this frame is computed leaves the
  // versions different and NeedsFrame asks for another one.
  m_nDrawnVersion = conGetViewVersion();
  // Taken before the early returns of the instant and measure modes, so switches and knob turns
  // don't wait until those modes end.
  TakePendingSwitches();
  TurnKnobsToPendant();
  D3DXMATRIX* M = GetMeshMatrix(0, 0);
  if (M == nullptr) return;
  if (conIsInstantMode()) {
    conOnFrameMoveTrace(M);
    return;
  }
  if (conIsMeasureMode()) {
    double d = dt;
    conOnFrameMoveWP(&d, M);
    return;
  }
  SlideDoor(dt);
  // The handwheel is placed and picked with camera 1 (its sub-view), so it is drawn with it too.
  if (m_pHandwheel != nullptr && !m_pHandwheel->bHidden && m_pHandwheel->pMesh != nullptr) {
    _CAMERA* cam = GetCamera(1);
    if (cam != nullptr) m_pHandwheel->pMesh->FrameMove(0.0, &m_matHandwheel, &cam->matProj, &cam->matView);
  }
  if (m_pToolOverlay != nullptr) m_pToolOverlay->FrameMove(dt);
  if (m_pSprinkler != nullptr) {
    m_pSprinkler->PlaceSprinklerEmitter(*M);
    m_pSprinkler->update(dt);
  }
  const bool controller = conGetController() != nullptr;
  if (controller) {
    double d = dt;
    conOnFrameMove(&d, M);
    // The units that carry the tool (a mill's head) stand where the machine position puts the tool.
    D3DVECTOR holder;
    if (conGetToolHolder(&holder)) Rigdx_PlaceAxisUnits(holder.x, holder.y, holder.z);
    // The chips are moved only with a controller, because they spring from the tool tip the core
    // reports. The sprinkler above needs just the machine's matrix and runs without one.
    if (m_pChips != nullptr) {
      float a = 0, b = 0, c = 0;
      uint8_t flag = 0;
      conTurretGetToolTip(&a, &b, &c, &flag);
      m_pChips->PlaceChipsEmitter(*M, a, b, c, flag);
      m_pChips->update(dt);
    }
    // Emergency stop, over-travel and a feed rate of zero all blink the same lamp.
    const bool alarm = conIsEStop() || conIsOverTravel() || conIsFeedrate0();
    const bool power = conIsPowerOn();
    m_bLampBlinks = power && alarm;
    switch (StepAlarmLamp(power, alarm, dt, blinkTime)) {
      case AlarmLampState::GreenOff: ExclusiveHighLight(0, m_matGreen, false); break;
      case AlarmLampState::GreenOn: ExclusiveHighLight(0, m_matGreen, true); break;
      case AlarmLampState::RedOn: ExclusiveHighLight(0, m_matRed, true); break;
      case AlarmLampState::RedOff: ExclusiveHighLight(0, m_matRed, false); break;
      case AlarmLampState::None: break;
    }
  }
}

void CDerivedMachineModel::RenderScene() {
  // In these two modes Render2D draws the picture through the core with camera 4, so nothing is
  // drawn here.
  if (conIsMeasureMode() || conIsShowIn2D()) return;
  if (conIsInstantMode()) {
    SelCamera(2);
    conOnRender();
    return;
  }
  SelCamera(0);
  if (_CAMERA* cam = GetCamera(0)) {
    if (m_pSprinkler != nullptr) m_pSprinkler->draw(cam->matView, cam->matProj, cam->vEye);
    if (m_pChips != nullptr) m_pChips->draw(cam->matView, cam->matProj, cam->vEye);
  }
  conOnRender();
  D3DXMATRIX* M = GetMeshMatrix(0, 0);
  if (M != nullptr && m_pDevice != nullptr) {
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    // Blending is switched off at a different point in each branch. With the machine body shown
    // the door part is blended and the two coolant parts are solid; without the body the door part
    // is left out and the coolant parts are blended. Both branches leave blending off for what
    // follows.
    if (conIniIsNeedShowBody()) {
      RenderFrameMesh(m_pDevice, m_pDoorPart2, M);
      m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      RenderFrameMesh(m_pDevice, m_pCoolant0, M);
      RenderFrameMesh(m_pDevice, m_pCoolant1, M);
    } else {
      RenderFrameMesh(m_pDevice, m_pCoolant0, M);
      RenderFrameMesh(m_pDevice, m_pCoolant1, M);
      m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
  }
  // The handwheel comes last, with its own camera and its own viewport in the lower right of the
  // view.
  SelCamera(1);
  if (m_pHandwheel != nullptr && !m_pHandwheel->bHidden && m_pHandwheel->pMesh != nullptr && m_pDevice != nullptr) {
    m_pDevice->SetViewport(&m_handwheelViewport);
    m_pHandwheel->pMesh->Render(false);
  }
}

// The alarm in force over the middle of the view, in a box as large as its text: the core's
// text is read every frame, so a cleared or replaced alarm never stays. The core describes its
// alarm in English; the view shows it as the panels do, in the interface's language.
void CDerivedMachineModel::DrawOverTravelNotice() {
  wchar_t core[256];
  memset(core, 0, sizeof(core));
  if (conGetController() != nullptr) conGetAlarmInfo(core, 256);
  core[255] = 0;
  // Deleting the texts and clearing the source together makes the next alarm start from nothing,
  // even when it is the same one again.
  if (core[0] == 0 || m_pDevice == nullptr) {
    delete m_pBannerTexts;
    m_pBannerTexts = nullptr;
    m_bannerSource.clear();
    return;
  }
  if (m_pBannerTexts == nullptr) {
    m_pBannerTexts = new CMachineTexts();
    m_pBannerTexts->Create(m_pDevice, L"Arial", 25, false, 250, 45);
    m_bannerSource.clear();
  }
  const wchar_t* code = conSysGetLanguageCode();
  // Language code and core text together form the key, so a change of either builds the line
  // again. While both stay the same, the translation and the measuring below are skipped.
  const std::wstring source = std::wstring(code ? code : L"") + L'|' + core;
  if (source != m_bannerSource) {
    m_bannerSource = source;
    m_bannerLine = vantor::AlarmLineFor(
        core,
        [](const std::wstring& key) {
          const wchar_t* t = conSysLoadLanString2(key.c_str());
          // A text equal to its key counts as no translation, and an empty string is returned for
          // it.
          return t && key != t ? std::wstring(t) : std::wstring();
        },
        code && code[0]);
    // Used as it stands when no device context can be had to measure the text.
    m_bannerExtent = {250, 30};
    if (HDC dc = ::CreateCompatibleDC(nullptr)) {
      HGDIOBJ old = ::SelectObject(dc, m_pBannerTexts->m_hFont);
      ::GetTextExtentPoint32W(dc, m_bannerLine.c_str(), (int)m_bannerLine.size(), &m_bannerExtent);
      ::SelectObject(dc, old);
      ::DeleteDC(dc);
    }
  }
  const wchar_t* text = m_bannerLine.c_str();
  if (text[0] == 0) return;
  const int w = (int)m_MainViewport.Width, h = (int)m_MainViewport.Height;
  const SIZE extent = m_bannerExtent;
  // One line when the view is wide enough, else wrapped over as many as it needs.
  const int boxW = std::max(1, std::min(w, (int)extent.cx + 24));
  // Rounds up to whole lines, with 24 pixels of the box kept as margin. A text 600 wide and 25
  // high in a view 400 wide gets a box of 400, (600 + 375) / 376 = 2 lines and a height of 66. In
  // a view 1000 wide the box is 624, the text takes one line and the height is the minimum of 45.
  const int lines = boxW > 24 ? std::max(1, (int)((extent.cx + boxW - 25) / (boxW - 24))) : 1;
  const int boxH = std::max(45, lines * (int)extent.cy + 16);
  // A box as large as the view or larger starts at the edge, so its beginning stays visible.
  const int left = w > boxW ? (w - boxW) / 2 : 0;
  const int top = h > boxH ? (h - boxH) / 2 : 0;
  m_pBannerTexts->SetVertices(boxW, boxH);
  RECT rc = {left, top, left + boxW, top + boxH};
  m_pBannerTexts->DrawText(text, rc, lines > 1 ? DT_CENTER | DT_WORDBREAK : DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                           0xFFFF0000);
}

void CDerivedMachineModel::DrawTurretTip() {
  if (!m_bTurretHover || m_pTipTexts == nullptr || m_pDevice == nullptr) return;
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  _CAMERA* cam = GetCamera(4);
  if (cam != nullptr) {
    D3DVIEWPORT9 vp = m_MainViewport;
    vp.MinZ = -1.0f;
    vp.MaxZ = 1.0f;
    D3DXMATRIX id, t;
    D3DXMatrixIdentity(&id);
    // The same point, 15 pixels right of the cursor, is used here for the world position and below
    // for the text rectangle. A change to one offset needs the other changed with it.
    D3DXVECTOR3 s((float)(pt.x + 15), (float)pt.y, 0.0f), w;
    D3DXVec3Unproject(&w, &s, &vp, &cam->matProj, &cam->matView, &id);
    D3DXMatrixTranslation(&t, w.x, w.y, w.z);
    m_pDevice->SetTransform(D3DTS_WORLD, &t);
  }
  RECT rc = {pt.x + 15, pt.y, pt.x + 125, pt.y + 115};
  m_pTipTexts->DrawText(m_szHoverText, rc, 0, 0xFF000000);
}

void CDerivedMachineModel::Render2D() {
  if (m_pDevice == nullptr) return;
  if (conIsInstantMode()) {
    if (m_pBannerTexts == nullptr) {
      m_pBannerTexts = new CMachineTexts();
      m_pBannerTexts->Create(m_pDevice, L"Arial", 25, false, (int)m_MainViewport.Width, 80);
    }
    // The time report, the measure text and the alarm banner share one text object. It may have
    // been created for another mode's size, so the size is set on each draw.
    m_pBannerTexts->SetVertices((int)m_MainViewport.Width, 80);
    RECT rc = {0, 0, (LONG)m_MainViewport.Width, 80};
    m_pBannerTexts->DrawText(conGetTimeReport(), rc, 0, 0xFF00C800);
    return;
  }
  if (conIsShowIn2D()) {
    SelCamera(4);
    conOnRender();
    DrawOverTravelNotice();
    // Without depth test and lighting, the tip and the tool overlay lie over the drawing whatever
    // its depth, in their own colours.
    m_pDevice->SetRenderState(D3DRS_ZENABLE, 0);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, 0);
    DrawTurretTip();
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    // The overlay is laid out in screen coordinates, so the camera's matrices set for the core's
    // drawing give way to the orthographic one.
    m_pDevice->SetTransform(D3DTS_PROJECTION, m_Cameras.GetOrthoMatrix());
    m_pDevice->SetTransform(D3DTS_VIEW, &id);
    m_pDevice->SetTransform(D3DTS_WORLD, &id);
    if (m_pToolOverlay != nullptr) m_pToolOverlay->Render();
    return;
  }
  if (conIsMeasureMode()) {
    SelCamera(4);
    // The part alone: the machine drawn before it would stand in front of it.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, m_dwBkColor, 1.0f, 0);
    conOnRender2D();
    const int w = (int)m_MainViewport.Width;
    if (m_pBannerTexts == nullptr) {
      m_pBannerTexts = new CMachineTexts();
      m_pBannerTexts->Create(m_pDevice, L"Arial", 25, false, w > 120 ? w - 120 : 1, 80);
    }
    // The first 120 pixels are left free. In a view no wider than that the width is held at 1, so
    // it never becomes zero or negative.
    m_pBannerTexts->SetVertices(w > 120 ? w - 120 : 1, 80);
    RECT rc = {120, 0, w, 80};
    m_pBannerTexts->DrawText(conWPGetMeasureInfo(), rc, 0, 0xFF00C800);
    return;
  }
  DrawTurretTip();
  DrawOverTravelNotice();
  if (m_pToolOverlay != nullptr) m_pToolOverlay->Render();
  if (m_pTipsOverlay != nullptr) m_pTipsOverlay->Render();
}

void CDerivedMachineModel::ResizeScene(int width, int height) {
  if (width == m_nLastWidth && height == m_nLastHeight) return;
  if (m_pTipTexts != nullptr) m_pTipTexts->Resize(width, height);
  if (m_pBannerTexts != nullptr) m_pBannerTexts->Resize(width, height);
  if (m_pToolOverlay != nullptr) m_pToolOverlay->ResizeToolOverlay(width, height);
  if (m_pTipsOverlay != nullptr) m_pTipsOverlay->Resize(width, height);
  // The handwheel's sub-view takes 60 percent of each side and sits in the lower right corner: a
  // view of 1000 by 800 gives 600 by 480 at (400, 320).
  const DWORD hw = (DWORD)(0.6 * width), hh = (DWORD)(0.6 * height);
  m_handwheelViewport.Width = hw;
  m_handwheelViewport.Height = hh;
  m_handwheelViewport.X = (DWORD)width - hw;
  m_handwheelViewport.Y = (DWORD)height - hh;
  m_handwheelViewport.MinZ = -0.888f;
  m_handwheelViewport.MaxZ = 0.112f;
  m_nLastWidth = width;
  m_nLastHeight = height;
  if (m_pSprinkler != nullptr) m_pSprinkler->onLostDevice();
  if (m_pChips != nullptr) m_pChips->onLostDevice();
  // The particles' effects lost their device objects above; they get them back at once so that
  // they keep drawing after the resize.
  if (m_pSprinkler != nullptr) m_pSprinkler->onResetDevice();
  if (m_pChips != nullptr) m_pChips->onResetDevice();
  if (conGetController() != nullptr) conOnResize(&width, &height);
  PlaceHandwheelView();
}

// Direct3D 9 refuses to reset a device while resources in its default memory pool are still held,
// so each holder lets go here. ResetDeviceScene gives them back; an object added to one of the two
// belongs in the other as well.
void CDerivedMachineModel::LostDeviceScene() {
  if (m_pTipTexts != nullptr) m_pTipTexts->LostDevice();
  if (m_pBannerTexts != nullptr) m_pBannerTexts->LostDevice();
  if (m_pToolOverlay != nullptr) m_pToolOverlay->OnOverlayDeviceLost();
  if (m_pTipsOverlay != nullptr) m_pTipsOverlay->OnOverlayDeviceLost();
  if (m_pSprinkler != nullptr) m_pSprinkler->onLostDevice();
  if (m_pChips != nullptr) m_pChips->onLostDevice();
  if (conGetController() != nullptr) conOnLostDevice();
}

void CDerivedMachineModel::ResetDeviceScene() {
  if (m_pTipTexts != nullptr) m_pTipTexts->ResetDevice();
  if (m_pBannerTexts != nullptr) m_pBannerTexts->ResetDevice();
  RestoreDeviceObjects();
}

void CDerivedMachineModel::RestoreDeviceObjects() {
  if (m_pToolOverlay != nullptr) m_pToolOverlay->OnOverlayDeviceReset();
  if (m_pTipsOverlay != nullptr) m_pTipsOverlay->OnOverlayDeviceReset();
  if (m_pSprinkler != nullptr) m_pSprinkler->onResetDevice();
  if (m_pChips != nullptr) m_pChips->onResetDevice();
  if (conGetController() != nullptr) conOnResetDevice();
}

// Turret picking and its tip text belong to the views' work; until then the turret shows no tip.
bool CDerivedMachineModel::HoverTurret(POINT pt, float& distance) { return HoverTurretAt(*this, pt, distance); }

void CDerivedMachineModel::HoldOrResumeCycle(const bool& resume) {
  if (!resume) {
    if (!conIsPowerOn()) return;
    // Remembers whether this call made the hold. A program that wasn't running is not held, and so
    // is not started on resume.
    m_heldByScene = conIsAutoRun() ? 1 : 0;
    if (m_heldByScene) conOnFeedHold();
    return;
  }
  // Resumes only what the scene itself held and what is still on hold. If the user has pressed
  // cycle start in the meantime, no second start is sent.
  if (conIsPowerOn() && m_heldByScene && conIsFeedHold()) conOnCycStart();
  // One resume per hold: a later minimise must not restart a program the user held himself.
  m_heldByScene = 0;
}

// ---- parts under the mouse ------------------------------------------------------------------------------

bool CDerivedMachineModel::SetPartCursor(CMeshInfo* mesh, POINT, const wchar_t* frame) {
  bool hand = false;
  if (MeshNamed(mesh, L"wheelhandle"))
    hand = OneOf(frame, {L"wheel", L"switch1", L"switch2", L"cycstart", L"feedhold", L"point1", L"point2"});
  else if (MeshNamed(mesh, L"machine"))
    hand = OneOf(frame, {L"knobleft", L"knobright"});
  if (hand) ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  return hand;
}

// Angle of the mouse about a part of the handwheel, measured in the sub-view with camera 1. It is
// 0 when the part or the camera is missing.
float CDerivedMachineModel::PointAngle(D3DXFRAME_EXTENDED* part, POINT pt) {
  _CAMERA* cam = GetCamera(1);
  if (part == nullptr || cam == nullptr) return 0.0f;
  return GetRadian(&part->PartMatrix, &m_handwheelViewport, pt, &cam->matProj, &cam->matView, &m_matHandwheel);
}

bool CDerivedMachineModel::ClickPart(CMeshInfo* mesh, POINT pt, const wchar_t* frame) {
  if (mesh == nullptr || conIsInstantMode()) return false;
  if (MeshNamed(mesh, L"machine")) {
    if (Named(frame, L"doorknob")) {
      // The door opens only with power on and no emergency stop; otherwise the user gets the
      // warning. A click elsewhere on the machine does nothing, but still counts as handled.
      if (conIsPowerOn() && !conIsEStop())
        conOnOpenDoor();
      else
        AfxMessageBox(SceneText(L"APP_OPENDOORWARNING"), MB_OK | MB_ICONWARNING);
    }
    return true;
  }
  if (!MeshNamed(mesh, L"wheelhandle")) return false;
  if (OneOf(frame, {L"wheel", L"switch1", L"point1", L"switch2", L"point2"})) {
    char name[64] = {0};
    ::WideCharToMultiByte(CP_ACP, 0, frame, -1, name, 63, nullptr, nullptr);
    // Sets the angle the drag starts from. DragPart and DragSelector measure each move against
    // m_dragAngle, so without this the part would jump at the first move by whatever the last drag
    // left.
    float a = PointAngle(FindNarrow(mesh->pFrameRoot, name), pt);
    CheckRadian(m_dragAngle, a);
    m_dragAngle = a;
  } else if (OneOf(frame, {L"cycstart", L"feedhold"})) {
    MoveButtonFrame(FindFrameByName(mesh->pFrameRoot, frame), true);
  }
  return true;
}

bool CDerivedMachineModel::DoubleClickPart(CMeshInfo* mesh, POINT, const wchar_t* frame) {
  if (!MeshNamed(mesh, L"wheelhandle")) return false;
  // Windows sends the second press of a quick pair as a double click and not as a button down. The
  // button therefore goes in here as well, to match the release that follows and moves it out.
  if (OneOf(frame, {L"cycstart", L"feedhold"})) {
    MoveButtonFrame(FindFrameByName(mesh->pFrameRoot, frame), true);
    return false;
  }
  if (mesh->bHidden) {
    mesh->bHidden = 0;
    return true;
  }
  mesh->bHidden = 1;
  // HitTestHandwheel returns early for a hidden handwheel and leaves this flag untouched, so it
  // has to be cleared here.
  m_overHandwheel = 0;
  return false;
}

bool CDerivedMachineModel::ReleasePart(CMeshInfo* mesh, POINT, const wchar_t* frame) {
  if (!MeshNamed(mesh, L"wheelhandle")) return false;
  if (Named(frame, L"cycstart")) {
    // The button acts on release. The message is posted, so the mouse handler returns without
    // waiting for the cycle to start.
    MoveButtonFrame(FindFrameByName(mesh->pFrameRoot, frame), false);
    ::PostMessageW(conGetSysHwnd(), WM_SYS_CYCLE_START, 0, 0);
    return true;
  }
  if (Named(frame, L"feedhold")) {
    MoveButtonFrame(FindFrameByName(mesh->pFrameRoot, frame), false);
    ::PostMessageW(conGetSysHwnd(), WM_SYS_FEED_HOLD, 0, 0);
    return true;
  }
  return false;
}

void CDerivedMachineModel::DragSelector(CMeshInfo* mesh, POINT pt, const char* switchName, const char* pointName,
                                        float& value, bool axis) {
  D3DXFRAME_EXTENDED* sw = FindNarrow(mesh->pFrameRoot, switchName);
  D3DXFRAME_EXTENDED* pointer = FindNarrow(mesh->pFrameRoot, pointName);
  // Measured about the switch even when the pointer is dragged, so both parts give the same turn.
  float a = PointAngle(sw, pt);
  CheckRadian(m_dragAngle, a);
  const float d = m_dragAngle - a;
  // Stored before the early return, so pushing against an end stop builds up no hidden turn and
  // the knob answers at once when dragged back.
  m_dragAngle = a;
  const SelectorStep step = StepSelector(value, d);
  if (step.rotation == 0.0f && !step.report && step.value == value) return;
  RotateFrameAboutX(sw, step.rotation);
  RotateFrameAboutX(pointer, step.rotation);
  value = step.value;
  // The core hears of detents only; the free turn between two of them is just drawn.
  if (!step.report) return;
  if (axis)
    conOnSelAxis(value);
  else
    conOnSelIncRate(value);
}

void CDerivedMachineModel::RetellSelectors() {
  if (m_pHandwheel == nullptr) return;  // the scene's load tells the core the knobs' first positions
  // A pendant angle not yet drawn counts before the stored one, because the knobs turn to it in
  // the next frame. Telling the core the old angle would undo the newer choice.
  const float axis = m_pendantAxis.load(), inc = m_pendantInc.load();
  conOnSelAxis(axis != kNoTurn ? axis : m_axisAngle);
  conOnSelIncRate(inc != kNoTurn ? inc : m_incAngle);
}

bool CDerivedMachineModel::DragPart(CMeshInfo* mesh, POINT pt, const wchar_t* frame) {
  if (!MeshNamed(mesh, L"wheelhandle")) return false;
  if (Named(frame, L"wheel")) {
    D3DXFRAME_EXTENDED* wheel = FindNarrow(mesh->pFrameRoot, "wheel");
    float a = PointAngle(wheel, pt);
    CheckRadian(m_dragAngle, a);
    const float d = m_dragAngle - a;
    // The wheel, its scale and its text are separate frames and must turn by the same angle to
    // stay together.
    RotateFrameAboutX(wheel, d);
    RotateFrameAboutX(FindNarrow(mesh->pFrameRoot, "scale"), d);
    RotateFrameAboutX(FindNarrow(mesh->pFrameRoot, "text"), d);
    // The frames turn by d about x to stay under the pointer; the core takes the turn the trainee
    // sees, clockwise plus, as a real handwheel moves the axis.
    _CAMERA* cam = GetCamera(1);
    const bool away = cam != nullptr && XAxisPointsAway(&cam->matView, &m_matHandwheel);
    conOnJogAxisByHnd(away ? -d : d);
    m_dragAngle = a;
    return true;
  }
  if (OneOf(frame, {L"switch2", L"point2"})) {
    DragSelector(mesh, pt, "switch2", "point2", m_incAngle, false);
    return true;
  }
  if (OneOf(frame, {L"switch1", L"point1"})) {
    DragSelector(mesh, pt, "switch1", "point1", m_axisAngle, true);
    return true;
  }
  return false;
}

bool CDerivedMachineModel::HitTestHandwheel(POINT pt, float& distance, bool& hit) {
  hit = false;
  // Refused while the handwheel is hidden or the view is in a mode that doesn't show it. These
  // early returns leave m_overHandwheel as it was.
  if (m_pHandwheel == nullptr || m_pHandwheel->bHidden || conIsInstantMode() || conIsShowIn2D() ||
      conIsMeasureMode())
    return false;
  // The sub-view reaches the right and lower edges of the view, so only its left and top need a
  // test.
  if (pt.x < (LONG)m_handwheelViewport.X || pt.y < (LONG)m_handwheelViewport.Y) return false;
  _CAMERA* cam = GetCamera(1);
  if (cam == nullptr) return false;
  POINT p = SubViewToScreen(pt, &m_handwheelViewport, m_nSceneWidth, m_nSceneHeight);
  DisplayFrameName(m_pHandwheel->pFrameRoot, &cam->matView, &cam->matProj, D3DXVECTOR3((float)p.x, (float)p.y, 0),
                   distance, &m_pHandwheel->pPickedFrame, hit);
  m_overHandwheel = hit ? 1 : 0;
  return hit;
}

void CDerivedMachineModel::NoOpHook(WPARAM, LPARAM) {}

// ---- render window messages ---------------------------------------------------------------------------------

LRESULT CDerivedMachineModel::HandleSceneMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Whatever takes the mouse below (an overlay, the engine's picking), the view shows it.
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    InvalidateScene();
    WakeTimer();
  }
  // The modes are tested before the overlays, so in instant and measure mode neither the tool
  // overlay nor the tips overlay sees the mouse.
  if (conIsInstantMode()) return HandleMessages(hwnd, message, wParam, lParam);
  if (conIsMeasureMode()) {
    if (message != WM_SIZE) {
      D3DXMATRIX id;
      D3DXMatrixIdentity(&id);
      ::WaitForSingleObject(GetMutex(), INFINITE);
      if (_CAMERA* cam = GetCamera(4))
        conWPCheckIntersectTri(&hwnd, &message, &wParam, &lParam, &id, &cam->matView, &cam->matProj, &m_nSceneWidth,
                               &m_nSceneHeight);
      ::ReleaseMutex(GetMutex());
    }
    return HandleMessages(hwnd, message, wParam, lParam);
  }
  // A result of 0 from an overlay means it used the message, which then must not reach the
  // engine's picking as well.
  if (m_pToolOverlay != nullptr && m_pToolOverlay->HandleToolOverlayMouse(lParam, hwnd, message, wParam) == 0) return 0;
  if (m_pTipsOverlay != nullptr) {
    m_pTipsOverlay->HandleCheckBoxMouse(hwnd, message, wParam, lParam);
    if (m_pTipsOverlay->HandleMouseMessages(hwnd, message, wParam, lParam) == 0) return 0;
  }
  if (message == WM_LBUTTONUP && m_pToolOverlay != nullptr && m_pToolOverlay->m_bShown &&
      m_pToolOverlay->m_bClicked)
    OpenToolMagazine();
  return HandleMessages(hwnd, message, wParam, lParam);
}

void CDerivedMachineModel::OpenToolMagazine() {
  // An open tool magazine is left as it is. One that was closed but still exists is destroyed and
  // made anew, window first and object after, so at most one exists at a time.
  if (m_pToolMagDlg != nullptr && ::IsWindowVisible(m_pToolMagDlg->GetSafeHwnd())) return;
  if (m_pfnNewToolMagazine == nullptr) return;
  if (m_pToolMagDlg != nullptr) {
    if (::IsWindow(m_pToolMagDlg->GetSafeHwnd())) m_pToolMagDlg->DestroyWindow();
    delete m_pToolMagDlg;
  }
  m_pToolMagDlg = m_pfnNewToolMagazine(CWnd::FromHandle(m_hRenderWnd));
  if (m_pToolMagDlg != nullptr) m_pToolMagDlg->ShowWindow(SW_SHOW);
}
