// Frame loop, picking, mouse handling, highlighting and shadows.
#include "EngineInternal.h"

#include <windowsx.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT_PTR kFrameTimer = 0x3D01;
constexpr UINT kFrameMs = 16;
// Without frames the loop ticks slowly: it only asks whether anything wants one.
constexpr UINT kIdleMs = 100;
constexpr int kIdleTicksBeforeSlow = 30;

// Posted by RequestFrame to a render window whose loop ticks slowly.
UINT WakeMessage() {
  static const UINT message = RegisterWindowMessageW(L"LatheEngineFrameWake");
  return message;
}

CRITICAL_SECTION* RunningLock() {
  static CRITICAL_SECTION cs;
  static bool init = [] {
    InitializeCriticalSection(&cs);
    return true;
  }();
  (void)init;
  return &cs;
}
std::vector<CMachineModel*>& Running() {
  static std::vector<CMachineModel*> v;
  return v;
}

// Ray-triangle test (Moller-Trumbore); t along dir.
bool RayTriangle(const D3DXVECTOR3& o, const D3DXVECTOR3& d, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                 const D3DXVECTOR3& c, float& t) {
  D3DXVECTOR3 e1 = b - a, e2 = c - a, p, q, s;
  D3DXVec3Cross(&p, &d, &e2);
  float det = D3DXVec3Dot(&e1, &p);
  if (fabsf(det) < 1e-12f) return false;
  float inv = 1.0f / det;
  s = o - a;
  float u = D3DXVec3Dot(&s, &p) * inv;
  if (u < 0 || u > 1) return false;
  D3DXVec3Cross(&q, &s, &e1);
  float v = D3DXVec3Dot(&d, &q) * inv;
  if (v < 0 || u + v > 1) return false;
  t = D3DXVec3Dot(&e2, &q) * inv;
  return t >= 0;
}

}  // namespace

CMachineModel::CMachineModel()
    : m_hMutex(CreateMutexW(nullptr, FALSE, nullptr)), m_bRunning(false), m_timer(0), m_lastTick(0), m_nFrames(0),
      m_nCanBeHL(0), m_bMeshTip(false), m_bShadow(false), m_bResizePending(false), m_pendingW(0), m_pendingH(0),
      m_bMinimized(false), m_pDragMesh(nullptr), m_bLeftDown(false), m_bRightDown(false), m_bViewDrag(false),
      m_lastMouse() {}

CMachineModel::~CMachineModel() {
  QuitEngine();
  DeleteNode();
  ReleaseDevice();
  if (m_hMutex) CloseHandle(m_hMutex);
}

// ---- hooks: the engine's defaults ------------------------------------------------------------
void CMachineModel::OnModelEventRender() {}
void CMachineModel::OnModelEventFrameMove(float) {}
void CMachineModel::OnModelEventClick(CMeshInfo*, POINT, const wchar_t*) {}
void CMachineModel::OnModelEventMeshRotate(float dx, float dy) {
  D3DXMATRIX ry, rx;
  D3DXMatrixRotationY(&ry, -dx * 0.008f);
  D3DXMatrixRotationX(&rx, -dy * 0.008f);
  for (CMeshInfo* m : m_meshes)
    if (!m->pParent && m->bMain) m->matMesh[1] = m->matMesh[1] * ry * rx;
  UpdateMeshMatrices();
}
void CMachineModel::OnModelEventMeshTranslate(float dx, float dy) {
  _CAMERA* c = m_Cameras.GetCamera(m_nCurCamera);
  float scale = c ? std::max(0.05f, fabsf(c->vEye.z) / 700.0f) : 1.0f;
  m_Cameras.Translate(m_nCurCamera, -dx * scale, dy * scale);
}
void CMachineModel::OnModelEventBegin() {}
bool CMachineModel::IsHandwheelShown() { return true; }
void CMachineModel::FrameMoveScene(float) {}
void CMachineModel::RenderScene() {}
void CMachineModel::ResizeScene(int width, int height) {
  m_nLastWidth = width;
  m_nLastHeight = height;
}
void CMachineModel::RestoreDeviceObjects() {}
bool CMachineModel::HoverTurret(POINT, float&) { return false; }
void CMachineModel::Render2D() {}
void CMachineModel::HoldOrResumeCycle(const bool&) {}
bool CMachineModel::ClickPart(CMeshInfo*, POINT, const wchar_t*) { return false; }
bool CMachineModel::DoubleClickPart(CMeshInfo*, POINT, const wchar_t*) { return false; }
bool CMachineModel::HitTestHandwheel(POINT, float&, bool& hit) {
  hit = false;
  return false;
}
bool CMachineModel::ReleasePart(CMeshInfo*, POINT, const wchar_t*) { return false; }
bool CMachineModel::DragPart(CMeshInfo*, POINT, const wchar_t*) { return false; }
bool CMachineModel::SetPartCursor(CMeshInfo*, POINT, const wchar_t*) { return false; }
void CMachineModel::NoOpHook(WPARAM, LPARAM) {}
void CMachineModel::LostDeviceScene() {}
void CMachineModel::ResetDeviceScene() {}
bool CMachineModel::NeedsFrame(float) { return true; }

// ---- frame loop -------------------------------------------------------------------------------
bool CMachineModel::StartEngine() {
  EngineLog("StartEngine()");
  if (m_bRunning) return true;
  if (!m_pDevice || !m_hWnd) return false;
  EnterCriticalSection(RunningLock());
  Running().push_back(this);
  LeaveCriticalSection(RunningLock());
  m_lastTick = GetTickCount();
  m_interval = kFrameMs;
  InterlockedExchange(&m_bSlowTimer, 0);
  m_nIdleTicks = 0;
  InvalidateScene();
  m_timer = SetTimer(m_hWnd, kFrameTimer, m_interval, FrameTimer);
  m_bRunning = m_timer != 0;
  if (m_bRunning) OnModelEventBegin();
  return m_bRunning;
}

void CMachineModel::QuitEngine() {
  EngineLog("QuitEngine()");
  if (m_timer && m_hWnd && IsWindow(m_hWnd)) KillTimer(m_hWnd, kFrameTimer);
  m_timer = 0;
  m_bRunning = false;
  EnterCriticalSection(RunningLock());
  auto& v = Running();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  LeaveCriticalSection(RunningLock());
}

void CALLBACK CMachineModel::FrameTimer(HWND hwnd, UINT, UINT_PTR, DWORD) {
  CMachineModel* model = nullptr;
  EnterCriticalSection(RunningLock());
  for (CMachineModel* m : Running())
    if (m->m_hWnd == hwnd) model = m;
  LeaveCriticalSection(RunningLock());
  if (model) model->Tick();
}

// One tick of the loop: a frame when something asked for one, else nothing (and after a while
// the timer slows down).
void CMachineModel::Tick() {
  if (!m_bRunning) return;
  InterlockedExchange(&m_nWakePosted, 0);  // a wake lost on the way only costs this tick
  RECT rc;
  const bool resized = m_bResizePending || (m_hWnd && GetClientRect(m_hWnd, &rc) && rc.right > 0 && rc.bottom > 0 &&
                                            ((UINT)rc.right != m_d3dpp.BackBufferWidth ||
                                             (UINT)rc.bottom != m_d3dpp.BackBufferHeight));
  const float elapsed = (float)(GetTickCount() - m_lastTick) / 1000.0f;
  const bool dirty = InterlockedExchange(&m_nDirty, 0) != 0;
  if (!dirty && !resized && !NeedsFrame(elapsed)) {
    if (!m_bSlowTimer && ++m_nIdleTicks >= kIdleTicksBeforeSlow && m_timer && m_hWnd) {
      InterlockedExchange(&m_bSlowTimer, 1);
      SetTimer(m_hWnd, kFrameTimer, kIdleMs, FrameTimer);
    }
    return;
  }
  m_nIdleTicks = 0;
  const long before = m_nFrames;
  RunOneFrame();
  if (m_nFrames == before && (dirty || resized)) InvalidateScene();  // skipped (the scene was busy): next tick
  WakeTimer();
}

void CMachineModel::WakeTimer() {
  m_nIdleTicks = 0;
  if (!m_bSlowTimer || !m_bRunning || !m_timer || !m_hWnd) return;
  InterlockedExchange(&m_bSlowTimer, 0);
  SetTimer(m_hWnd, kFrameTimer, m_interval, FrameTimer);
}

void CMachineModel::RequestFrame(double machineSeconds) {
  if (machineSeconds > 0 && machineSeconds < 3600)
    InterlockedExchangeAdd(&m_nMachineMicros, (LONG)(machineSeconds * 1e6 + 0.5));
  InvalidateScene();
  // The timer is fast while frames come; a slowed one is woken on the window's own thread.
  const HWND hwnd = m_hWnd;
  if (m_bSlowTimer && hwnd && InterlockedExchange(&m_nWakePosted, 1) == 0 &&
      !PostMessageW(hwnd, WakeMessage(), 0, 0))
    InterlockedExchange(&m_nWakePosted, 0);
}

bool CMachineModel::RunFrameNow() {
  long n = m_nFrames;
  bool running = m_bRunning;
  m_bRunning = true;
  RunOneFrame();
  m_bRunning = running;
  return m_nFrames != n;
}

void CMachineModel::RunOneFrame() {
  static thread_local bool inFrame = false;
  if (!m_bRunning || inFrame) return;
  // Never wait: a thread holding the scene (a scene load) only delays the next frame.
  DWORD w = WaitForSingleObject(m_hMutex, 0);
  if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) return;
  inFrame = true;
  // A size change that never reached HandleMessages (the window was resized before the scene
  // took its messages) still resizes the back buffer.
  RECT rc;
  if (m_hWnd && !m_bResizePending && GetClientRect(m_hWnd, &rc) && rc.right > 0 && rc.bottom > 0 &&
      ((UINT)rc.right != m_d3dpp.BackBufferWidth || (UINT)rc.bottom != m_d3dpp.BackBufferHeight)) {
    m_pendingW = rc.right;
    m_pendingH = rc.bottom;
    m_bResizePending = true;
  }
  DWORD now = GetTickCount();
  float dt = (float)(now - m_lastTick) / 1000.0f;
  // Frames come on demand, up to a second apart while a lamp blinks.
  if (dt > 1.0f) dt = 1.0f;
  m_lastTick = now;
  // While the machine runs, the scene moves as far as the machine did (its clock, not this
  // thread's frame rate, sets the pace).
  const LONG machine = InterlockedExchange(&m_nMachineMicros, 0);
  if (machine > 0) dt = std::min(10.0f, (float)machine / 1e6f);
  FrameMove(dt);
  Render();
  inFrame = false;
  ReleaseMutex(m_hMutex);
  // The view keeps to about a quarter of the time: a frame that takes longer than a quarter of the
  // interval (a large window on a software renderer, or a processor shared with other programs)
  // spaces the next at four times its length. Drawn back to back, such frames took a whole core
  // and the renderer's threads besides, from the controller core, the panel and the trainee's
  // other programs. Input, posted notices and paint still come first: a timer's message is only
  // made when none of them waits.
  DWORD took = GetTickCount() - now;
  UINT want = std::min<UINT>(250, std::max<UINT>(kFrameMs, 4 * took));
  if (m_bRunning && m_timer && m_hWnd && (want > m_interval + 4 || want + 4 < m_interval)) {
    m_interval = want;
    if (!m_bSlowTimer) SetTimer(m_hWnd, kFrameTimer, m_interval, FrameTimer);
  }
}

void CMachineModel::FrameMove(float dt) {
  UpdateMeshMatrices();
  OnModelEventFrameMove(dt);
  FrameMoveScene(dt);
}

static void ApplySceneStates(IDirect3DDevice9* dev, const std::vector<D3DLIGHT9>& lights) {
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  dev->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  dev->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  for (size_t i = 0; i < lights.size(); i++) {
    dev->SetLight((DWORD)i, &lights[i]);
    dev->LightEnable((DWORD)i, TRUE);
  }
  if (lights.empty()) {  // a scene without lights of its own still shows its shapes
    D3DLIGHT9 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = D3DXCOLOR(0.9f, 0.9f, 0.9f, 1.0f);
    l.Ambient = D3DXCOLOR(0.4f, 0.4f, 0.4f, 1.0f);
    l.Specular = D3DXCOLOR(0.3f, 0.3f, 0.3f, 1.0f);
    l.Direction = D3DXVECTOR3(0.3f, -0.6f, 0.75f);
    dev->SetLight(0, &l);
    dev->LightEnable(0, TRUE);
  }
}

void CMachineModel::Render() {
  if (!m_pDevice) return;
  HRESULT hr = m_pDevice->TestCooperativeLevel();
  if (hr == D3DERR_DEVICELOST) {
    if (!m_bDeviceLost) {
      m_bDeviceLost = true;
      LostDeviceScene();
    }
    return;
  }
  bool needReset = hr == D3DERR_DEVICENOTRESET;
  int w = m_nSceneWidth, h = m_nSceneHeight;
  // The back buffer takes the window's own size, whatever size a message gave: one of another size
  // is presented stretched (the handwheel's sub-view squashed), and the scene, its viewports and
  // its cameras all follow the one size the frame is drawn at.
  RECT client;
  if (m_hWnd && GetClientRect(m_hWnd, &client) && client.right > 0 && client.bottom > 0 &&
      (m_bResizePending || (UINT)client.right != m_d3dpp.BackBufferWidth ||
       (UINT)client.bottom != m_d3dpp.BackBufferHeight || client.right != w || client.bottom != h)) {
    m_pendingW = client.right;
    m_pendingH = client.bottom;
    m_bResizePending = true;
  }
  if (m_bResizePending) {
    if (m_pendingW <= 0 || m_pendingH <= 0) return;  // minimised: nothing to draw into
    w = m_pendingW;
    h = m_pendingH;
    if ((UINT)w != m_d3dpp.BackBufferWidth || (UINT)h != m_d3dpp.BackBufferHeight) needReset = true;
  }
  if (needReset) {
    // Only the window's own thread resets the device; a frame drawn on another thread (which
    // nothing of the program does) leaves it to the next frame of the loop.
    if (m_hWnd && GetWindowThreadProcessId(m_hWnd, nullptr) != GetCurrentThreadId()) return;
    if (!m_bDeviceLost) LostDeviceScene();
    m_bDeviceLost = true;
    m_d3dpp.BackBufferWidth = (UINT)w;
    m_d3dpp.BackBufferHeight = (UINT)h;
    if (!ResetDevice()) return;  // resources still held; try again next frame
    m_bDeviceLost = false;
    ResetDeviceScene();
  }
  if (m_bResizePending || needReset) {
    m_bResizePending = false;
    TakeSceneSize(w, h);
    ResizeScene(w, h);
    // Under Wine the first frame shown after the window took a new size can go to the drawable
    // of the old one: a frame at rest after a maximize left the view's old picture on the screen.
    // One more frame at the new size follows at the next tick.
    InvalidateScene();
  }
  if (m_bDeviceLost) {  // lost earlier and usable again without a reset: managed objects survived
    m_bDeviceLost = false;
    RestoreDeviceObjects();
  }

  UpdateMeshMatrices();
  if (FAILED(m_pDevice->BeginScene())) return;
  m_pDevice->SetViewport(&m_MainViewport);
  m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, m_dwBkColor, 1.0f, 0);
  // The view first: lights are given in world space and some drivers place them with the view
  // that is current when they are set.
  SelCamera(m_nCurCamera);
  ApplySceneStates(m_pDevice, m_lights);
  DrawMeshes();
  if (m_bShadow) DrawShadows();
  OnModelEventRender();
  RenderScene();
  m_pDevice->SetViewport(&m_MainViewport);
  SelCamera(m_nCurCamera);
  DrawCoord();
  Render2D();
  m_pDevice->EndScene();
  CaptureBackBuffer();
  hr = m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
  if (hr == D3DERR_DEVICELOST) {
    m_bDeviceLost = true;
    LostDeviceScene();
  } else {
    WaitForPresent(m_pDevice);
  }
  InterlockedIncrement(&m_nFrames);
}

// Under Wine a frame is shown by the device's own command thread, through the X connection that
// the window system's calls of this thread use as well. A window moved, shown or restacked here
// while that thread presents can deadlock the two: an X error reaching the presenting thread waits
// for the connection's lock, held by the window call that waits for its reply. So the frame is
// shown before the program goes back to its messages (a second at most: a device that never
// answers only loses the wait).
void CMachineModel::WaitForPresent(IDirect3DDevice9* device) {
  IDirect3DQuery9* shown = nullptr;
  if (device == nullptr || FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &shown)) || shown == nullptr) return;
  if (SUCCEEDED(shown->Issue(D3DISSUE_END))) {
    const ULONGLONG until = ::GetTickCount64() + 1000;
    while (shown->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE && ::GetTickCount64() < until) ::Sleep(1);
  }
  shown->Release();
}

static bool DrawnInMainView(const CMeshInfo* m) {
  if (m->bOwnView) return m->bHidden != 0;  // parked at its rack while its own view is off
  return !m->bHidden;
}

void CMachineModel::DrawMeshes() {
  std::vector<HighlightRef> hl;
  for (const auto& h : m_highlights)
    if (h.on && h.frame) hl.push_back({h.frame, h.material});
  for (const auto& h : m_shared)
    if (h.on && h.frame) hl.push_back({h.frame, h.material});
  for (CMeshInfo* m : m_meshes)
    if (DrawnInMainView(m)) DrawFrameTree(m_pDevice, m->pFrameRoot, m->matMesh[0], &hl, nullptr, 0);
  // Glass and other translucent parts last, over what lies behind them.
  m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  m_pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  for (CMeshInfo* m : m_meshes)
    if (DrawnInMainView(m)) DrawFrameTree(m_pDevice, m->pFrameRoot, m->matMesh[0], &hl, nullptr, 1);
  m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

// Planar shadow on the floor under the machine, each pixel darkened once (stencil).
void CMachineModel::DrawShadows() {
  float floorY = FLT_MAX;
  for (CMeshInfo* m : m_meshes) {
    if (m->pParent || !DrawnInMainView(m)) continue;
    std::vector<D3DXFRAME_EXTENDED*> stack{m->pFrameRoot};
    while (!stack.empty()) {
      D3DXFRAME_EXTENDED* f = stack.back();
      stack.pop_back();
      if (!f) continue;
      stack.push_back(static_cast<D3DXFRAME_EXTENDED*>(f->pFrameSibling));
      stack.push_back(static_cast<D3DXFRAME_EXTENDED*>(f->pFrameFirstChild));
      for (D3DXMESHCONTAINER* c = f->pMeshContainer; c; c = c->pNextMeshContainer) {
        auto* mc = static_cast<D3DXMESHCONTAINER_EXTENDED*>(c);
        if (!mc->pPositions) continue;
        for (const auto& p : *mc->pPositions) {
          D3DXVECTOR3 q;
          D3DXVec3TransformCoord(&q, &p, &f->CombinedTransformationMatrix);
          floorY = std::min(floorY, q.y);
        }
      }
    }
  }
  if (floorY == FLT_MAX) return;
  D3DXVECTOR4 light(0.35f, 1.0f, -0.45f, 0.0f);
  D3DXPLANE plane(0, 1, 0, -(floorY + 1.0f));
  D3DXMATRIX shadow;
  D3DXMatrixShadow(&shadow, &light, &plane);
  D3DMATERIAL9 black{};
  black.Diffuse = D3DXCOLOR(0, 0, 0, 0.35f);
  black.Ambient = D3DXCOLOR(0, 0, 0, 0.35f);
  UINT passes = 0;
  bool fx = m_pShadowEffect && SUCCEEDED(m_pShadowEffect->Begin(&passes, 0)) && passes > 0;
  if (fx) {
    m_pShadowEffect->BeginPass(0);
  } else {
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_pDevice->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_pDevice->SetRenderState(D3DRS_STENCILREF, 0);
    m_pDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  }
  for (CMeshInfo* m : m_meshes) {
    if (m->pParent || !DrawnInMainView(m)) continue;
    D3DXMATRIX w = shadow * m->matMesh[0];
    DrawFrameTree(m_pDevice, m->pFrameRoot, w, nullptr, &black);
  }
  if (fx) {
    m_pShadowEffect->EndPass();
    m_pShadowEffect->End();
  }
  m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  m_pDevice->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

bool CMachineModel::IsShadowVolumeSupported() {
  if (!m_pDevice) return false;
  D3DCAPS9 caps;
  return SUCCEEDED(m_pDevice->GetDeviceCaps(&caps)) && (caps.StencilCaps & D3DSTENCILCAPS_INCR);
}

// ---- highlighting ---------------------------------------------------------------------------
int CMachineModel::AddHighlightElement(D3DXFRAME_EXTENDED* frame) {
  InvalidateScene();
  EngineLog("AddHighlightElement(%s)", frame && frame->Name ? frame->Name : "");
  m_highlights.push_back({frame, m_HLMaterial, false});
  return (int)m_highlights.size() - 1;
}

void CMachineModel::ClearHighlightElement() {
  InvalidateScene();
  EngineLog("ClearHighlightElement()");
  m_highlights.clear();
  m_shared.clear();
}

void CMachineModel::ExclusiveHighLight(int element, const D3DMATERIAL9& material, bool on) {
  EngineLog("ExclusiveHighLight(%d,%d)", element, on ? 1 : 0);
  if (element < 0 || element >= (int)m_highlights.size()) return;
  Highlight& h = m_highlights[(size_t)element];
  if (h.on != on || memcmp(&h.material, &material, sizeof material) != 0) InvalidateScene();
  h.material = material;
  h.on = on;
}

void CMachineModel::SharedHighLight(D3DXFRAME_EXTENDED* frame, const D3DMATERIAL9& material, bool on) {
  EngineLog("SharedHighLight(%s,%d)", frame && frame->Name ? frame->Name : "", on ? 1 : 0);
  if (!frame) return;
  for (auto& h : m_shared) {
    if (h.frame == frame) {
      if (h.on != on || memcmp(&h.material, &material, sizeof material) != 0) InvalidateScene();
      h.material = material;
      h.on = on;
      return;
    }
  }
  if (on) {
    InvalidateScene();
    m_shared.push_back({frame, material, true});
  }
}

// ---- picking -----------------------------------------------------------------------------------
static void PickFrames(D3DXFRAME_EXTENDED* f, const D3DXMATRIX& world, const D3DXVECTOR3& ro, const D3DXVECTOR3& rd,
                       D3DXFRAME_EXTENDED* named, D3DXFRAME_EXTENDED** best, float& bestDist) {
  for (; f; f = static_cast<D3DXFRAME_EXTENDED*>(f->pFrameSibling)) {
    if (!f->bVisible) continue;
    D3DXFRAME_EXTENDED* label = (f->Name && *f->Name) ? f : named;
    D3DXMATRIX m = f->CombinedTransformationMatrix * world, inv;
    if (f->pMeshContainer && D3DXMatrixInverse(&inv, nullptr, &m)) {
      D3DXVECTOR3 lo, ld;
      D3DXVec3TransformCoord(&lo, &ro, &inv);
      D3DXVec3TransformNormal(&ld, &rd, &inv);
      for (D3DXMESHCONTAINER* c = f->pMeshContainer; c; c = c->pNextMeshContainer) {
        auto* mc = static_cast<D3DXMESHCONTAINER_EXTENDED*>(c);
        if (!mc->pPositions || !mc->pIndices) continue;
        const auto& p = *mc->pPositions;
        const auto& ix = *mc->pIndices;
        for (size_t i = 0; i + 2 < ix.size(); i += 3) {
          float t;
          if (!RayTriangle(lo, ld, p[ix[i]], p[ix[i + 1]], p[ix[i + 2]], t)) continue;
          D3DXVECTOR3 hitLocal = lo + ld * t, hitWorld;
          D3DXVec3TransformCoord(&hitWorld, &hitLocal, &m);
          D3DXVECTOR3 diff = hitWorld - ro;
          float dist = D3DXVec3Length(&diff);
          if (dist < bestDist) {
            bestDist = dist;
            *best = label ? label : f;
          }
        }
      }
    }
    PickFrames(static_cast<D3DXFRAME_EXTENDED*>(f->pFrameFirstChild), world, ro, rd, label, best, bestDist);
  }
}

bool CMachineModel::PickTree(D3DXFRAME_EXTENDED* root, const D3DXMATRIX& world, const D3DXMATRIX& view,
                             const D3DXMATRIX& proj, const D3DVIEWPORT9& vp, POINT pt, D3DXFRAME_EXTENDED** best,
                             float& bestDist) {
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  D3DXVECTOR3 s0((float)pt.x, (float)pt.y, 0), s1((float)pt.x, (float)pt.y, 1), p0, p1;
  D3DXVec3Unproject(&p0, &s0, &vp, &proj, &view, &id);
  D3DXVec3Unproject(&p1, &s1, &vp, &proj, &view, &id);
  D3DXVECTOR3 dir = p1 - p0;
  D3DXVec3Normalize(&dir, &dir);
  D3DXFRAME_EXTENDED* found = nullptr;
  float d = bestDist;
  PickFrames(root, world, p0, dir, nullptr, &found, d);
  if (!found) return false;
  *best = found;
  bestDist = d;
  return true;
}

bool CMachineModel::DisplayFrameName(D3DXFRAME_EXTENDED* root, const D3DXMATRIX* view, const D3DXMATRIX* proj,
                                     D3DXVECTOR3 pt, float& distance, D3DXFRAME_EXTENDED** slot, bool& hit) {
  hit = false;
  if (!root || !view || !proj) return false;
  CMeshInfo* owner = nullptr;
  for (CMeshInfo* m : m_meshes)
    if (m->pFrameRoot == root) owner = m;
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  if (owner) world = (owner->bOwnView && !owner->bHidden && owner->pMesh) ? owner->pMesh->m_matWorld : owner->matMesh[0];
  POINT p = {(LONG)pt.x, (LONG)pt.y};
  D3DXFRAME_EXTENDED* best = nullptr;
  float dist = FLT_MAX;
  if (!PickTree(root, world, *view, *proj, m_MainViewport, p, &best, dist)) return false;
  hit = true;
  distance = dist;
  if (slot) *slot = best;
  m_pLastDisplayMesh = owner;
  if (m_bMeshTip && best->Name) {
    std::wstring n = Widen(best->Name);
    wcsncpy(m_szHoverText, n.c_str(), 129);
    m_szHoverText[129] = 0;
  }
  return true;
}

bool CMachineModel::PickAt(POINT pt, CMeshInfo** mesh, D3DXFRAME_EXTENDED** frame, float* distance) {
  if (mesh) *mesh = nullptr;
  if (frame) *frame = nullptr;
  _CAMERA* cam = m_Cameras.GetCamera(m_nCurCamera);
  if (!cam) return false;
  float best = FLT_MAX;
  CMeshInfo* bm = nullptr;
  D3DXFRAME_EXTENDED* bf = nullptr;
  for (CMeshInfo* m : m_meshes) {
    if (!DrawnInMainView(m)) continue;
    D3DXFRAME_EXTENDED* f = nullptr;
    float d = best;
    if (PickTree(m->pFrameRoot, m->matMesh[0], cam->matView, cam->matProj, m_MainViewport, pt, &f, d) && d < best) {
      best = d;
      bm = m;
      bf = f;
    }
  }
  if (!bm) return false;
  if (mesh) *mesh = bm;
  if (frame) *frame = bf;
  if (distance) *distance = best;
  return true;
}

// ---- window messages ------------------------------------------------------------------------
// Picks the part under the point: the handwheel's own view first (through the host's hook), then
// the main view.
bool CMachineModel::PickPart(POINT pt, CMeshInfo** mesh, std::wstring& name) {
  *mesh = nullptr;
  name.clear();
  float dist = FLT_MAX;
  bool hit = false;
  m_pLastDisplayMesh = nullptr;
  if (HitTestHandwheel(pt, dist, hit) && hit && m_pLastDisplayMesh && m_pLastDisplayMesh->pPickedFrame) {
    *mesh = m_pLastDisplayMesh;
    const char* n = m_pLastDisplayMesh->pPickedFrame->Name;
    name = n ? Widen(n) : std::wstring();
    return true;
  }
  D3DXFRAME_EXTENDED* f = nullptr;
  if (PickAt(pt, mesh, &f)) {
    name = (f && f->Name) ? Widen(f->Name) : std::wstring();
    return true;
  }
  return false;
}

LRESULT CMachineModel::HandleMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // Input over the view, paint, size and place: what is shown may change, so the loop draws.
  // A change of the stacking alone draws nothing: what it uncovers comes as paint.
  const bool restackOnly = msg == WM_WINDOWPOSCHANGED && lParam != 0 &&
                           (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & (SWP_NOSIZE | SWP_NOMOVE)) ==
                               (SWP_NOSIZE | SWP_NOMOVE) &&
                           !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW);
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_PAINT || msg == WM_SIZE || msg == WM_MOVE ||
      (msg == WM_WINDOWPOSCHANGED && !restackOnly) || msg == WM_SHOWWINDOW || msg == WM_CAPTURECHANGED ||
      msg == WM_MOUSELEAVE || msg == WM_ERASEBKGND || msg == WM_DISPLAYCHANGE) {
    InvalidateScene();
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) WakeTimer();
  }
  if (msg == WakeMessage()) {
    InterlockedExchange(&m_nWakePosted, 0);
    WakeTimer();
    return 0;
  }
  switch (msg) {
    case WM_SIZE: {
      int w = (short)LOWORD(lParam), h = (short)HIWORD(lParam);
      if (wParam == SIZE_MINIMIZED) {
        if (!m_bMinimized) {
          m_bMinimized = true;
          bool resume = false;
          HoldOrResumeCycle(resume);
        }
        return 1;
      }
      if (m_bMinimized) {
        m_bMinimized = false;
        bool resume = true;
        HoldOrResumeCycle(resume);
      }
      if (w > 0 && h > 0) {
        m_pendingW = w;
        m_pendingH = h;
        m_bResizePending = true;
      }
      return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetCapture(hwnd);
      m_bLeftDown = true;
      m_lastMouse = pt;
      CMeshInfo* mesh = nullptr;
      std::wstring name;
      DWORD w = WaitForSingleObject(m_hMutex, 50);
      if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) return 0;  // the scene is busy; drop the press
      bool picked = PickPart(pt, &mesh, name);
      if (picked) {
        m_pDragMesh = mesh;
        m_dragFrame = name;
        m_bViewDrag = false;
        if (msg == WM_LBUTTONDOWN) {
          OnModelEventClick(mesh, pt, name.c_str());
          ClickPart(mesh, pt, name.c_str());
        } else {
          DoubleClickPart(mesh, pt, name.c_str());
        }
      } else {
        m_pDragMesh = nullptr;
        m_dragFrame.clear();
        m_bViewDrag = true;
      }
      ReleaseMutex(m_hMutex);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd && !m_bRightDown) ReleaseCapture();
      m_bLeftDown = false;
      m_bViewDrag = false;
      if (m_pDragMesh) {
        CMeshInfo* mesh = m_pDragMesh;
        m_pDragMesh = nullptr;
        DWORD w = WaitForSingleObject(m_hMutex, 200);
        if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED) {
          if (std::find(m_meshes.begin(), m_meshes.end(), mesh) != m_meshes.end())
            ReleasePart(mesh, pt, m_dragFrame.c_str());
          ReleaseMutex(m_hMutex);
        }
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
      m_bRightDown = true;
      m_bRightDragged = false;
      m_lastMouse = m_rightPress = pt;
      SetCapture(hwnd);
      return 1;
    case WM_RBUTTONUP: {
      // A click opens the context menu (the default handling of the release); a pan does not.
      const bool dragged = m_bRightDown && m_bRightDragged;
      m_bRightDown = m_bRightDragged = false;
      if (GetCapture() == hwnd && !m_bLeftDown) ReleaseCapture();
      return dragged ? 0 : 1;
    }
    case WM_MOUSEMOVE: {
      int dx = pt.x - m_lastMouse.x, dy = pt.y - m_lastMouse.y;
      if (m_bRightDown && (wParam & MK_RBUTTON) &&
          (std::abs(pt.x - m_rightPress.x) > GetSystemMetrics(SM_CXDRAG) ||
           std::abs(pt.y - m_rightPress.y) > GetSystemMetrics(SM_CYDRAG)))
        m_bRightDragged = true;
      m_lastMouse = pt;
      DWORD w = WaitForSingleObject(m_hMutex, 0);
      if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) return 0;
      if (m_bLeftDown && m_pDragMesh) {
        if (std::find(m_meshes.begin(), m_meshes.end(), m_pDragMesh) != m_meshes.end())
          DragPart(m_pDragMesh, pt, m_dragFrame.c_str());
      } else if (m_bLeftDown && m_bViewDrag && (wParam & MK_LBUTTON)) {
        OnModelEventMeshRotate((float)dx, (float)dy);
      } else if (m_bRightDown && (wParam & MK_RBUTTON)) {
        OnModelEventMeshTranslate((float)dx, (float)dy);
      } else {
        float dist = FLT_MAX;
        bool hit = false;
        HitTestHandwheel(pt, dist, hit);
        HoverTurret(pt, dist);
      }
      ReleaseMutex(m_hMutex);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      m_Cameras.Zoom(m_nCurCamera, delta > 0 ? 0.9f : 1.0f / 0.9f);
      return 0;
    }
    case WM_SETCURSOR: {
      if (LOWORD(lParam) != HTCLIENT) return 1;
      POINT cp;
      GetCursorPos(&cp);
      ScreenToClient(hwnd, &cp);
      bool set = false;
      DWORD w = WaitForSingleObject(m_hMutex, 0);
      if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED) {
        CMeshInfo* mesh = nullptr;
        std::wstring name;
        if (PickPart(cp, &mesh, name)) set = SetPartCursor(mesh, cp, name.c_str());
        ReleaseMutex(m_hMutex);
      }
      if (!set) SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return 0;
    }
    case WM_CAPTURECHANGED:
      m_bLeftDown = m_bRightDown = m_bViewDrag = false;
      return 1;
    default:
      return 1;
  }
}
