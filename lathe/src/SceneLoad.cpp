// Building the scene of the current machine and rebuilding it for another machine.
#include <controllor.h>
#include <Kpz.h>
#include <Rigdex.h>

#include <cwchar>

#include "DerivedMachineModel.h"
#include "ConfigReaders.h"
#include "HostConfig.h"
#include "Lathe.h"
#include "MachineOverlays.h"
#include "MachineParticles.h"
#include "SceneDoor.h"
#include "SceneText.h"

namespace {

const int kClampPlaceKind = 2;

// The model's own program path wins over the core's when it is set.
CString Folder(const CDerivedMachineModel* model) {
  return CString(model->m_pszProgPath != nullptr ? model->m_pszProgPath : conSysGetProgPath());
}

// Reads the machine that is current in the catalogue, so Rigdx_MakeCurrentMac has to come first.
// The buffer starts zeroed, so a property that writes nothing gives an empty name.
CString CurrentModelFile() {
  wchar_t file[1024] = {0};
  char key[] = "file_name";
  Rigdx_GetCurMacProperty(key, file, 1024);
  file[1023] = 0;
  return CString(file);
}

D3DXFRAME_EXTENDED* Assembly(int type, int index) {
  return static_cast<D3DXFRAME_EXTENDED*>(Rigdx_GetAssemblyFrame(type, index));
}

// A model file the engine can read; the scene is left alone while another one is tried.
bool ModelReadable(IDirect3DDevice9* device, const wchar_t* path, CString& why) {
  // The whole frame tree is loaded and freed again just for the answer, so a caller that then uses
  // the model loads it twice. On failure `why` holds the path and the loader's message.
  std::string error;
  D3DXFRAME_EXTENDED* root = LoadFrameTree(device, path, &error);
  if (root == nullptr) {
    why.Format(L"%ls: %hs", path, error.c_str());
    return false;
  }
  FreeFrameTree(root);
  return true;
}

}  // namespace

CString SceneText(const wchar_t* key) {
  CString text = conSysLoadLanString(key);
  // A lookup that gives back the key itself counts as not found, and the second text source is
  // asked.
  if (text == key) text = conSysLoadLanString2(key);
  return text;
}

float ReadClampHeightProfile(const wchar_t* progPath, int index) {
  return (float)hostcfg::ReadClampHeight(ProfileConfigReader(progPath), index);
}

float ReadClampHeightCore(int index) { return (float)hostcfg::ReadClampHeight(CoreConfigReader(260), index); }

// Reports progress in two separate ways: a text for the splash and a count in `steps`. A null key
// leaves the text as it is and only counts; without a splash or a counter that part is skipped.
void CDerivedMachineModel::Status(const wchar_t* key, volatile LONG* steps, int add) {
  const HWND splash = m_hProgressWnd;
  // On the splash's own thread (the part of the load that makes the device's objects) a post
  // would wait until the load is done: the splash is told and drawn now.
  const bool own = splash != nullptr && ::GetWindowThreadProcessId(splash, nullptr) == ::GetCurrentThreadId();
  if (splash != nullptr && key != nullptr) {
    CString text = SceneText(key);
    const int n = text.GetLength();
    // The text travels as a heap copy because a posted message is read after this function has
    // returned. Once it is sent or posted this side no longer frees it; only a failed post deletes
    // it here.
    wchar_t* copy = new wchar_t[(size_t)n + 1];
    wmemcpy(copy, text, (size_t)n + 1);
    if (own)
      ::SendMessageW(splash, WM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(copy));
    else if (!::PostMessageW(splash, WM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(copy)))
      delete[] copy;
  }
  if (steps != nullptr && add != 0) ::InterlockedExchangeAdd(steps, add);
  // Sent after the count has moved, so the splash handles it with the new value already in place.
  if (own) ::SendMessageW(splash, WM_PROGRESS_SYNC, 0, 0);
}

// ---- engine ------------------------------------------------------------------------------------------------

void CDerivedMachineModel::CreateSounds() {
  struct Wave {
    const wchar_t* file;
    int loop;
    // A negative volume means that none is set after the sound is created.
    long volume;
  } waves[] = {{L"\\wav\\ms.wav", 1, -1},
               {L"\\wav\\door.wav", 0, -1},
               {L"\\wav\\turret.wav", 0, -1},
               {L"\\wav\\jog.wav", 1, 90},
               {L"\\wav\\machining.wav", 1, 40}};
  for (const Wave& w : waves) {
    const int index = CreateSound(m_strSoundFolder + w.file, w.loop);
    if (w.volume >= 0) SetVolume((BYTE)index, w.volume);
  }
}

// Works on the model from its own thread, so the model has to outlive it; WaitForSounds is the
// join.
DWORD WINAPI CDerivedMachineModel::CreateSoundsThread(LPVOID model) {
  static_cast<CDerivedMachineModel*>(model)->CreateSounds();
  return 0;
}

// A null handle means the sounds were made without a thread or were already waited for. Clearing
// the handle at the end makes a repeated call return at once.
void CDerivedMachineModel::WaitForSounds() {
  if (m_hSoundThread == nullptr) return;
  ::WaitForSingleObject(m_hSoundThread, INFINITE);
  ::CloseHandle(m_hSoundThread);
  m_hSoundThread = nullptr;
}

// Creates the device ahead of InitEngine, which then fits it to the window instead of making
// another. Antialiasing is set first because the device is created with it. With a device already
// there the call does nothing.
void CDerivedMachineModel::PrepareDevice(HWND renderWindow) {
  if (m_pDevice != nullptr) return;
  EnableAntiAlias(ReadSceneConfig().antialias);
  CreateTheD3DDevice(renderWindow, false);
}

bool CDerivedMachineModel::InitEngine(HWND renderWindow) {
  const hostcfg::Scene config = ReadSceneConfig();
  EnableAntiAlias(config.antialias);
  // A device made early is fitted to the window's size now (a reset, before any object exists).
  const bool early = m_pDevice != nullptr && m_hWnd == renderWindow;
  // An early device is reused only when it was made for this same window; otherwise the device is
  // created here.
  const bool device = early ? FitDeviceToWindow() : CreateTheD3DDevice(renderWindow, false);
  if (!device) {
    SetLoadError(L"Direct3D 9");
    return false;
  }
  m_dwBkColor = config.bgColor;
  // Nothing sounds before the scene stands: the sound device opens and the waves are read
  // while the frame is shown and the scene loads (LoadScene waits for them).
  m_strSoundFolder = Folder(this);
  // The folder above must be set before the thread starts, since CreateSounds reads it there. If
  // no thread can be made the waves are read on the spot, and the null handle tells WaitForSounds
  // there is nothing to wait for.
  m_hSoundThread = ::CreateThread(nullptr, 0, CreateSoundsThread, this, 0, nullptr);
  if (m_hSoundThread == nullptr) CreateSounds();
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = D3DXCOLOR(0.9f, 0.9f, 0.9f, 1.0f);
  light.Specular = D3DXCOLOR(0.4f, 0.4f, 0.4f, 0.5f);
  light.Ambient = D3DXCOLOR(0.5f, 0.5f, 0.5f, 0.5f);
  light.Range = 10000.0f;
  light.Attenuation0 = 1.0f;
  light.Position = D3DXVECTOR3(0, 500, -3500);
  CreateLight(light);
  // The second light differs from the first in position only, so the same structure is used again.
  light.Position = D3DXVECTOR3(1000, 200, -50);
  CreateLight(light);
  const D3DXVECTOR3 at(0, 0, 0), up(0, 1, 0);
  // The cameras are fetched by number later, 0 as the main view and 1 for the handwheel, so the
  // order of these calls must stay.
  CreateCamera(D3DXVECTOR3(0, 0, -5000), at, up, 50, 30000, false, 0, 0);
  CreateCamera(D3DXVECTOR3(0, 0, -250), at, up, 1, 30000, false, 0, 0);
  CreateCamera(D3DXVECTOR3(0, 0, -250), at, up, 1, 30000, false, 0, 0);
  CreateCamera(D3DXVECTOR3(0, 0, -350), at, up, 1, 3000, false, 0, 0);
  CreateCamera(D3DXVECTOR3(0, 0, -500), at, up, -5000, 5000, true, 0, 0);
  SetMainCamera(0);
  SetAsCurCam(0);
  if (_CAMERA* cam = GetCamera(0)) {
    // These are addresses inside camera 0, not copies: the core is handed the live matrices, so
    // the camera must stay where it is while they are in use.
    m_pCurView = &cam->matView;
    m_pCurProj = &cam->matProj;
    conSet3DMatrix(m_pCurView, m_pCurProj);
  }
  CanBeHL(5);
  HasMeshTip(1);
  m_bEngineReady = 1;
  StartEngine();
  return true;
}

int CDerivedMachineModel::LoadMachineCatalogue() {
  CString path = CString(conSysGetProgPath()) + L"\\machines.json";
  m_nMachineIndex = ReadSceneConfig().machineIndex;
  m_nMachineCount = Rigdx_LoadMachines(path);
  // BuildScene reads the catalogue only while this flag is off, so an earlier call of this
  // function spares it the work.
  m_bCatalogueLoaded = true;
  return m_nMachineCount;
}

// ---- scene load ---------------------------------------------------------------------------------------------

bool CDerivedMachineModel::LoadScene(volatile LONG* steps) {
  // The core's sound callbacks set below reach the sounds.
  WaitForSounds();
  // When a runner is set the build is done through it, and its result is needed here, so the
  // runner has to finish the build before it returns.
  const bool built = m_runOnSceneThread ? m_runOnSceneThread([this, steps] { return BuildScene(steps); })
                                        : BuildScene(steps);
  // The program was closed while the scene was built: the controller hears of no ready scene.
  if (!built || m_bClosing) return false;

  // The size is posted after the build so that the overlays, which now exist, are laid out to the
  // main view. Without a main view the rectangle stays empty and the size sent is 0 by 0.
  if (m_hRenderWnd != nullptr) {
    RECT rc = {0, 0, 0, 0};
    if (g_hMainViewWnd != nullptr) ::GetClientRect(g_hMainViewWnd, &rc);
    ::PostMessageW(m_hRenderWnd, WM_SIZE, 0, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
    // Shown without taking the activation from the splash, which is still up.
    ::ShowWindowAsync(m_hRenderWnd, SW_SHOWNA);
  }
  conInitPos();
  conSystemReady();
  return true;
}

// Holds the model mutex from the first check to the end, so every way out has to release it. The
// order matters: catalogue, current machine, model file, machine model, then the handwheel, which
// hangs on the machine mesh.
bool CDerivedMachineModel::BuildScene(volatile LONG* steps) {
  ::WaitForSingleObject(GetMutex(), INFINITE);
  SetLoadError(L"");
  // Tested only once the mutex is held, because the program may have begun to close during the
  // wait.
  if (m_bClosing || m_pDevice == nullptr) {
    ::ReleaseMutex(GetMutex());
    return false;
  }
  if (!m_bCatalogueLoaded) LoadMachineCatalogue();
  const CString folder = Folder(this);
  // Made once and kept, so a second build uses the same text object.
  if (m_pTipTexts == nullptr) {
    m_pTipTexts = new CMachineTexts();
    m_pTipTexts->Create(m_pDevice, L"Arial", 16, true, 110, 115);
    m_pTipTexts->m_bShadowText = 1;
  }
  Status(L"APP_LOAD_INIENGINE", steps, 1);

  // An empty name means no handwheel. It stays empty when the decoder or its entry is not there,
  // and the load then goes on without one.
  wmemset(m_szHandwheelFile, 0, 1024);
  // Must precede CurrentModelFile, which reads the property of whichever machine is current.
  Rigdx_MakeCurrentMac(m_nMachineIndex);
  const CString file = CurrentModelFile();

  // The decoder is taken from the program folder only, and forgotten once it is freed.
  CString kpz = folder + L"\\Kpz.dll";
  if (HMODULE lib = ::LoadLibraryExW(kpz, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
    auto qvz = reinterpret_cast<KpzQvzProc>(reinterpret_cast<void*>(::GetProcAddress(lib, "x_data_qvz")));
    if (qvz != nullptr) qvz(L"\\qvz.x", m_szHandwheelFile);
    m_szHandwheelFile[1023] = 0;
    ::FreeLibrary(lib);
  }

  // No separator is put between the two parts, so the catalogue's file name has to begin with one.
  const CString modelPath = folder + L"\\models" + file;
  if (!LoadMachineModel(steps, modelPath)) {
    ::ReleaseMutex(GetMutex());
    return false;
  }
  if (m_szHandwheelFile[0] != 0) LoadHandwheel(m_szHandwheelFile);
  Status(L"APP_LOAD_CREATEWH", steps, 1);
  InitializeEffect(folder + L"\\effect\\shadowvolume.fx");
  CreateCoord("Z", "Y", "X");
  // A frame drawn before the load may already have taken the window's size, when the overlays
  // did not exist: forgetting it lets the size posted below lay them out (else the tool overlay
  // stays off the view and cannot be clicked).
  m_nLastWidth = m_nLastHeight = 0;
  // Set last and under the mutex: the machine commands test this flag before they touch the scene.
  sceneLoaded = 1;
  ::ReleaseMutex(GetMutex());
  return true;
}

// Refreshes the frame pointers the model keeps into the machine's tree. It has to run after each
// new model, before anything uses those pointers, because they point into the tree they were taken
// from.
void CDerivedMachineModel::TakeMachineFrames() {
  D3DXFRAME_EXTENDED* root = GetMeshData(0);
  // Ties the catalogue to the loaded tree; the assembly lookups below depend on it.
  Rigdx_OpenCurMachine(root);
  m_pTurret = Assembly(ComponentType_R, 0);
  m_pAlarmLamp = Assembly(ComponentType_AlarmLight, 0);
  m_pLampCW = FindFrameByName(root, L"CW");
  m_pLampCCW = FindFrameByName(root, L"CCW");
  m_pCoolant0 = Assembly(ComponentType_Coolant, 0);
  m_pCoolant1 = Assembly(ComponentType_Coolant, 1);
  m_pDoorPart2 = Assembly(ComponentType_DoorL, 2);
  // SlideDoor knows a new door by its frame address, and a new model may land on the address of
  // the old one. Dropping the record makes it measure the door afresh.
  ForgetDoorSlide();
  if (m_pCoolant0 != nullptr) m_pCoolant0->bVisible = 0;
  if (m_pCoolant1 != nullptr) m_pCoolant1->bVisible = 0;
  if (m_pDoorPart2 != nullptr) {
    m_pDoorPart2->bVisible = 0;
    m_pDoorPart2->bLock = 1;
  }
}

// Writes the setting back through the core and applies it to the enclosure. A newly loaded model
// needs this again, as its enclosure is a new assembly.
void CDerivedMachineModel::ApplyBodySwitch() {
  const bool show = ReadSceneConfig().showBody;
  conIniWriteInt(L"MODEL", L"showbody", show ? 1 : 0);
  const int body = ComponentType_Enclosure;
  Rigdx_ShowAssembly(body, show);
}

// Shared by the first load and the machine switch. It needs the device and the turret frame, so
// TakeMachineFrames comes before it. The clamp is placed after the workpiece has been set.
void CDerivedMachineModel::SetupTurretAndWorkpiece(float clampHeight) {
  // The corners start at zero so that a turret without a mesh box still passes defined values to
  // the core.
  D3DXVECTOR3 lower(0, 0, 0), upper(0, 0, 0);
  GetFrameMeshBox(m_pTurret, lower, upper);
  conInitCtrlData(m_pDevice, upper, upper, upper, lower);
  const D3DVECTOR zero = {0, 0, 0};
  const bool ok = conTurretInitToolStationMesh(&zero, &zero);
  // `m_pSteps` is set only while LoadMachineModel makes its call; during a machine switch it is
  // null and nothing is counted.
  Status(L"APP_LOAD_CREATEWP", m_pSteps, m_pSteps != nullptr ? 1 : 0);
  conWPSetWPColor(&m_matWpA, &m_matWpB, &m_matWpC);
  conWPSet();
  conClampPlace(&kClampPlaceKind, &clampHeight);
  // The configured tool's number mesh is put up only when the core reports that the station meshes
  // were not set up.
  if (!ok) PlaceToolNumberMesh();
}

// Builds everything that depends on the machine's mesh and, unlike BuildMachine, also what
// outlives a switch: the controller, the callbacks, the overlays and the particles. It runs with
// the mutex held by BuildScene and fails only at the mesh itself, before the core is touched.
bool CDerivedMachineModel::LoadMachineModel(volatile LONG* steps, const wchar_t* modelPath) {
  m_pMachine = InsertChildMesh(nullptr, modelPath, L"machine", true, false);
  if (m_pMachine == nullptr) {
    CString why;
    // Called for its message. If the file turns out to be readable on its own there is no message,
    // and the bare path is reported instead.
    if (ModelReadable(m_pDevice, modelPath, why)) why = modelPath;
    SetLoadError(why);
    return false;
  }
  m_strModelPath = modelPath;
  conWPSetSupportedIndex(Is32IndexSupported());
  const float clampHeight = ReadClampHeightProfile(Folder(this), Rigdx_GetCurMacIndex());
  // An existing controller is kept, so a second load does not initialize it again.
  if (conGetController() == nullptr) conInitializeController(&kControllerInitWord);
  conSetDevice(m_pDevice);
  Status(L"APP_LOAD_CREATEMODLE", steps, 1);

  TakeMachineFrames();
  AddHighlightElement(m_pAlarmLamp);
  AddHighlightElement(m_pLampCW);
  AddHighlightElement(m_pLampCCW);

  Status(L"APP_LOAD_CREATETM", steps, 2);
  CreateToolOverlay(this, steps);
  // An earlier turret is dropped before the new one is created on this device.
  conTurretDestroy();
  conTurretCreat(m_pDevice);
  conTurretSetHLMaterial(m_HLMaterial);

  conSetCallBackRedraw(RedrawCallBack);
  conSetCallBackSoundVol(SoundVolCallBack);
  conSetCallBackSoundCtrl(SoundCtrlCallBack);
  conSetCallBackCoolant(m_pfnCoolant);
  conSetCallBackChips(ChipsCallBack);
  conSetCallBackMSDirection(MSDirectionCallBack);

  Status(L"APP_LOAD_READPAR", steps, 1);
  Status(L"APP_LOAD_SETCTRL", steps, 1);
  const hostcfg::Scene config = ReadSceneConfig();
  conSetShowTrace(config.showTrace);
  EnableSound(config.sound);
  ApplyBodySwitch();
  ShowShadowVolume(config.showShadow);

  m_pSteps = steps;
  SetupTurretAndWorkpiece(clampHeight);
  m_pSteps = nullptr;

  if (config.showTip) CreateTipsOverlay(this);

  Status(L"APP_LOAD_INICOOL", steps, 1);
  CreateSprinkler(this, steps);
  // A null key counts the step and leaves the last text standing.
  Status(nullptr, steps, 1);
  CreateChips(this, steps);
  Status(nullptr, steps, 1);
  return true;
}

void CDerivedMachineModel::PlaceToolNumberMesh() {
  const hostcfg::Scene config = ReadSceneConfig();
  const int tool = config.toolNo;
  const uint8_t holder = config.holderNo;
  const uint8_t flag = 0;
  conPutToolNoMesh(&tool, &holder, &flag);
}

// ---- handwheel ---------------------------------------------------------------------------------------------------

bool CDerivedMachineModel::LoadHandwheel(const wchar_t* file) {
  // The handwheel hangs on the machine mesh as a child, so it has to be loaded again after each
  // new machine. Callers ignore a failure and go on without it.
  m_pHandwheel = InsertChildMesh(m_pMachine, file, L"wheelhandle", false, true);
  if (m_pHandwheel == nullptr) return false;
  PlaceHandwheelAtRack();
  RotateFrameAboutX(FindFrameByName(m_pHandwheel->pFrameRoot, L"switch1"), 0.7853982f);
  RotateFrameAboutX(FindFrameByName(m_pHandwheel->pFrameRoot, L"point1"), 0.7853982f);
  ResetModel();
  // 0.7853982 is a quarter of pi, or 45 degrees. The frames turned above, this stored angle and
  // the one told to the core must agree, or the knob would show another axis than the one
  // selected.
  m_axisAngle = 0.7853982f;
  m_overHandwheel = 0;
  m_incAngle = 0;
  m_dragAngle = 0;
  conOnSelAxis(0.7853982f);
  conOnSelIncRate(0.0f);
  return true;
}

// The engine places a child mesh in its parent through matrix 3.
void CDerivedMachineModel::PlaceHandwheelAtRack() {
  if (m_pHandwheel == nullptr) return;
  D3DXFRAME_EXTENDED* rack = FindFrameByName(GetMeshData(0), L"HandleRack");
  if (rack == nullptr) return;
  // The offset is 60 to the left of the rack and 30 above it: a rack at (100, 50, 0) puts the
  // handwheel at (40, 80, 0).
  D3DXMatrixTranslation(&m_pHandwheel->matMesh[3], rack->PartMatrix._41 - 60.0f, rack->PartMatrix._42 + 30.0f,
                        rack->PartMatrix._43);
  UpdateMeshMatrices();
}

void CDerivedMachineModel::RestoreHandwheelAtRack() {
  if (m_pHandwheel == nullptr) return;
  // Tested before the reset below, so that a machine without a rack leaves the handwheel untouched
  // instead of half reset.
  if (FindFrameByName(GetMeshData(0), L"HandleRack") == nullptr) return;
  D3DXMatrixIdentity(&m_pHandwheel->matMesh[1]);
  PlaceHandwheelAtRack();
}

void CDerivedMachineModel::PlaceHandwheelView() {
  _CAMERA* cam = GetCamera(1);
  if (cam == nullptr) return;
  const LONG w = (LONG)m_handwheelViewport.Width, h = (LONG)m_handwheelViewport.Height;
  // A viewport of 200 by 100 gives the point (280, 115), which ScreenToWorld turns into the mesh's
  // position.
  POINT pt = {w + (LONG)(0.4 * w), h + (LONG)(0.15 * h)};
  D3DXMATRIX id, ry, rx, rz, t;
  D3DXMatrixIdentity(&id);
  const D3DXVECTOR3 q = ScreenToWorld(pt, &m_handwheelViewport, &cam->matProj, &cam->matView, &id, cam->vEye.z);
  D3DXMatrixRotationY(&ry, -D3DX_PI / 2);
  D3DXMatrixRotationX(&rx, D3DX_PI / 8);
  D3DXMatrixRotationZ(&rz, D3DX_PI / 16);
  D3DXMatrixTranslation(&t, q.x, q.y, q.z);
  // The factors take effect from left to right: the turns about Y, X and Z come first and the
  // shift last, so the handwheel turns about its own origin and not about the world's.
  m_matHandwheel = id * ry * rx * rz * t;
  // A resize comes in the frame's Render, after FrameMoveScene gave the mesh its matrices: the
  // frame drawn at the new size would show the handwheel where the old size put it, and at idle
  // no other frame comes to mend it.
  if (m_pHandwheel != nullptr && m_pHandwheel->pMesh != nullptr)
    m_pHandwheel->pMesh->FrameMove(0.0, &m_matHandwheel, &cam->matProj, &cam->matView);
}

// ---- machine switch -------------------------------------------------------------------------------------------------

bool CDerivedMachineModel::BuildMachine(int index, const wchar_t* modelPath) {
  // The old tree goes before the new one is loaded, so a failure after this point leaves no
  // machine. SwitchMachine therefore tests the file beforehand and rebuilds the previous machine
  // if this still fails.
  DeleteNode();
  m_dwNodeState[0] = m_dwNodeState[1] = m_dwNodeState[2] = 0;
  // The handwheel was a child of the old machine; the pointer is cleared in case the insert fails
  // or no handwheel is loaded.
  m_pHandwheel = nullptr;
  m_pMachine = InsertChildMesh(nullptr, modelPath, L"machine", true, false);
  if (m_pMachine == nullptr) return false;
  // Changed only once the mesh is in, because SwitchMachine compares this path to see which model
  // stands.
  m_strModelPath = modelPath;
  TakeMachineFrames();
  conSwitchMachine();
  // The highlight list still holds frames of the old model, so it is emptied before the new ones
  // go in.
  ClearHighlightElement();
  AddHighlightElement(m_pAlarmLamp);
  AddHighlightElement(m_pLampCW);
  AddHighlightElement(m_pLampCCW);
  conTurretDestroy();
  conTurretCreat(m_pDevice);
  conTurretSetHLMaterial(m_HLMaterial);
  SetupTurretAndWorkpiece(ReadClampHeightProfile(Folder(this), index));
  if (m_szHandwheelFile[0] != 0) LoadHandwheel(m_szHandwheelFile);
  return true;
}

bool CDerivedMachineModel::SwitchMachine(const int* index) {
  if (index == nullptr || *index == Rigdx_GetCurMacIndex()) return false;
  SetLoadError(L"");
  const int previous = Rigdx_GetCurMacIndex();
  // Copied now because BuildMachine overwrites the member.
  const CString previousPath = m_strModelPath;
  // The frames place the catalogue's assemblies, which the new machine drops.
  ::WaitForSingleObject(GetMutex(), INFINITE);
  Rigdx_MakeCurrentMac(*index);
  const CString modelPath = Folder(this) + L"\\models" + CurrentModelFile();
  CString why;
  // The short circuit keeps the old scene in place until the new file has proved readable.
  bool ok = ModelReadable(m_pDevice, modelPath, why) && BuildMachine(*index, modelPath);
  if (!ok) {
    // The machine shown before comes back whole, so nothing points into a freed model.
    if (why.IsEmpty()) why = modelPath;
    SetLoadError(why);
    Rigdx_MakeCurrentMac(previous);
    // If the old mesh still stands, only the catalogue's link to it was lost and is made again;
    // otherwise the previous machine is built anew from its file.
    if (GetMeshData(0) != nullptr && m_strModelPath == previousPath)
      Rigdx_OpenCurMachine(GetMeshData(0));
    else
      BuildMachine(previous, previousPath);
  } else {
    // Stored only after success, so a failed switch leaves the saved choice alone.
    conIniWriteInt(L"MACHINE", L"index", *index);
    m_nMachineIndex = *index;
    ApplyBodySwitch();
  }
  // Done after a failed switch too, since the rollback may also have built a new tree and the
  // emitters need its coordinates.
  if (m_pSprinkler != nullptr) m_pSprinkler->setWorldMtx(GetObjectCoord(L"coolantmouth"));
  if (m_pChips != nullptr) m_pChips->setWorldMtx(GetObjectCoord(L"mainspindle"));
  ::ReleaseMutex(GetMutex());
  return ok;
}

// ---- clamp and workpiece ----------------------------------------------------------------------------------------------

void CDerivedMachineModel::ReloadClamp(const wchar_t* fileName) {
  ::WaitForSingleObject(GetMutex(), INFINITE);
  CMeshInfo removed;
  memset(static_cast<void*>(&removed), 0, sizeof(removed));
  // `removed` receives the old clamp's data, which is the source for placing its successor.
  const bool hadClamp = DeleteMesh(L"clamp", &removed);
  conClampClear();
  wchar_t path[1024];
  swprintf(path, 1024, L"%ls%ls%ls", (const wchar_t*)Folder(this), L"\\res\\", fileName != nullptr ? fileName : L"");
  CMeshInfo* clamp = m_pMachine != nullptr ? InsertChildMesh(m_pMachine, path, L"clamp", false, false) : nullptr;
  D3DXMATRIX table = *GetObjectCoord(L"worktable");
  if (clamp != nullptr) {
    if (hadClamp) {
      // The new clamp takes over the old one's matrices and states, so changing the clamp file
      // does not move it.
      memcpy(clamp->matMesh, removed.matMesh, sizeof(clamp->matMesh));
      memcpy(clamp->dwState, removed.dwState, sizeof(clamp->dwState));
    } else {
      // The first clamp sits where the machine holds its clamps.
      D3DXMatrixTranslation(&clamp->matMesh[3], table._41, table._42, table._43);
    }
    UpdateMeshMatrices();
  }
  // The height goes last: a table at (10, 20, 30) is passed as 10, 30, 20.
  conClampTrans(&table._41, &table._43, &table._42);
  conClampLoad();
  ::ReleaseMutex(GetMutex());
}

void CDerivedMachineModel::ApplyWorkpieceSettings(float f1, float f2, float f3, float f4, float f5, uint8_t b6,
                                                  float f7) {
  WorkpieceRecord record{};
  // The dialog's order is rearranged into the record's: f1 = 10, f2 = 100 and f3 = 25 become 100,
  // 25, 10. WorkpieceInForce in SceneCommands.cpp undoes this, so the two must change together.
  const float values[8] = {f2, f3, f1, f4, f5, f7, 50.0f, 50.0f};
  memcpy(record.values, values, sizeof(values));
  record.segments = 40;
  record.flag = b6;
  conWPReset(&m_matWpA, &m_matWpB, &m_matWpC, &record);
  // The clamp is placed again after the reset, with the height read through the core's
  // configuration and not the profile used at load.
  const float height = ReadClampHeightCore(Rigdx_GetCurMacIndex());
  conClampPlace(&kClampPlaceKind, &height);
}
