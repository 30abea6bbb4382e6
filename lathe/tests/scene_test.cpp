// The host's scene in-process: the real controller core and engine, a copy of the program
// folder, one render window and one device for the whole program. The scene is loaded once on a
// thread of its own, as the splash dialog does it; the hooks are then driven directly.
#include <gtest/gtest.h>
#include <windows.h>

#include <controllor_test.h>
#include <Rigdex.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DerivedMachineModel.h"
#include "Lathe.h"
#include "MachineOverlays.h"
#include "MachineParticles.h"
#include "SceneText.h"
#include "SplashLayout.h"
#include "TurretPick.h"
#include "WindowJob.h"
#include "testsupport.h"

namespace {

const float kQuarter = 0.7853982f, kHalf = 1.5707964f, kDeg = 0.017453298f;

std::wstring g_prog;
HWND g_render = nullptr, g_status = nullptr, g_panel = nullptr;
std::vector<std::wstring> g_statusTexts;
std::vector<std::wstring> g_boxes;

using testsupport::CopyTree;

// The program folder's data and the handwheel decoder, without the program's own modules.
std::wstring MakeProgramFolder() {
  std::wstring stage = testsupport::StageDir(), dir = testsupport::ScratchDir(L"scene_prog");
  for (const wchar_t* f : {L"config.ini", L"machines.json", L"contact.ini", L"Kpz.dll"})
    ::CopyFileW((stage + L"\\" + f).c_str(), (dir + L"\\" + f).c_str(), FALSE);
  for (const wchar_t* d : {L"language", L"models", L"res", L"wav", L"coolant", L"effect", L"icon", L"media", L"programs"})
    CopyTree(stage + L"\\" + d, dir + L"\\" + d);
  return dir;
}

LRESULT CALLBACK RenderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  CDerivedMachineModel* model = g_pMachineModel;
  if (model != nullptr && model->sceneLoaded && model->GetRenderWindow() == h) {
    if (model->HandleSceneMessage(h, m, w, l) == 0) return 0;
  }
  return ::DefWindowProcW(h, m, w, l);
}

const UINT kLoadJob = WM_APP + 7;  // the part of the load that makes the device's objects

LRESULT CALLBACK StatusProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kLoadJob) {
    RunPostedWindowJob(l);
    return 0;
  }
  if (m == WM_PROGRESS_TEXT) {
    wchar_t* text = reinterpret_cast<wchar_t*>(l);
    g_statusTexts.push_back(text);
    delete[] text;
    return 0;
  }
  return ::DefWindowProcW(h, m, w, l);
}

HWND MakeWindow(const wchar_t* cls, WNDPROC proc, DWORD style, int w, int h) {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = cls;
  ::RegisterClassW(&wc);
  return ::CreateWindowExW(0, cls, L"", style, 0, 0, w, h, nullptr, nullptr, wc.hInstance, nullptr);
}

int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT, void*) {
  g_boxes.push_back(text != nullptr ? text : L"");
  return IDOK;
}

void Pump(DWORD ms) {
  const DWORD t0 = ::GetTickCount();
  MSG msg;
  do {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (::GetTickCount() - t0 < ms);
}

std::vector<std::wstring> CoreCalls(const wchar_t* name) {
  std::vector<std::wstring> out;
  wchar_t n[128], args[1024];
  DWORD thread = 0;
  for (int i = 0; conTestLogEntry(i, n, 128, args, 1024, &thread); ++i)
    if (wcscmp(n, name) == 0) out.push_back(args);
  return out;
}

// What the load recorded, read by the tests below.
struct LoadRecord {
  bool ok = false;
  LONG steps = 0;
  int probesRefused = 0, probesTakenWhileLoading = 0;
  DWORD loadThread = 0;
  std::vector<std::wstring> loadThreadCalls;  // con* calls of the load thread, in order
  std::vector<std::wstring> deviceCalls;      // con* calls handed the device, with their threads
  std::vector<std::string> meshes;            // the engine's meshes made, with their threads
} g_load;

LONG DeviceRefs(IDirect3DDevice9* dev) {
  dev->AddRef();
  return (LONG)dev->Release();
}

class Scene : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    g_prog = MakeProgramFolder();
    conTestSetProgPath(g_prog.c_str());
    conSysInitializeSysController();
    AfxSetMessageBoxHook(RecordBox);
    EngineLog_Enable(true);
    g_render = MakeWindow(L"SceneTestRender", RenderProc, WS_POPUP, 640, 480);
    ::SetWindowPos(g_render, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    g_status = MakeWindow(L"SceneTestStatus", StatusProc, WS_POPUP, 10, 10);
    g_panel = MakeWindow(L"SceneTestPanel", ::DefWindowProcW, WS_POPUP, 10, 10);
    auto* model = new CDerivedMachineModel();
    g_pMachineModel = model;
    model->m_pszProgPath = conSysGetProgPath();
    model->m_hRenderWnd = g_render;
    ASSERT_TRUE(model->InitEngine(g_render));
    model->m_hProgressWnd = g_status;
    // As the splash does it: the load's thread hands what makes Direct3D objects to the thread
    // of the render window (and of the status window), this one.
    model->m_runOnSceneThread = [](const std::function<bool()>& job) {
      return RunOnWindowThread(g_status, kLoadJob, nullptr, job);
    };
    conTestClearLog();
    EngineLog_Take();

    volatile LONG steps = 0;
    std::atomic<bool> done{false};
    std::thread loader([&] {
      g_load.loadThread = ::GetCurrentThreadId();
      g_load.ok = model->LoadScene(&steps);
      done = true;
    });
    // A probe for the model mutex from the moment the load has taken it until it is done.
    std::thread probe([&] {
      while (steps == 0 && !done) ::Sleep(0);
      while (!done) {
        const BYTE loadedBefore = model->sceneLoaded;
        DWORD r = ::WaitForSingleObject(g_hModelMutex, 0);
        if (r == WAIT_OBJECT_0) {
          if (!loadedBefore && !model->sceneLoaded) g_load.probesTakenWhileLoading++;
          ::ReleaseMutex(g_hModelMutex);
        } else {
          g_load.probesRefused++;
        }
        ::Sleep(1);
      }
    });
    while (!done) Pump(20);
    loader.join();
    probe.join();
    Pump(100);
    g_load.steps = steps;
    model->m_hProgressWnd = nullptr;
    model->m_runOnSceneThread = nullptr;
    wchar_t n[128], args[256];
    DWORD thread = 0;
    for (int i = 0; conTestLogEntry(i, n, 128, args, 256, &thread); ++i) {
      if (thread == g_load.loadThread) g_load.loadThreadCalls.push_back(n);
      for (const wchar_t* d : {L"conSetDevice", L"conTurretCreat", L"conInitCtrlData"})
        if (wcscmp(n, d) == 0) g_load.deviceCalls.push_back(std::wstring(n) + L" @" + std::to_wstring(thread));
    }
    for (const std::string& e : EngineLog_Take())
      if (e.compare(0, 16, "InsertChildMesh(") == 0) g_load.meshes.push_back(e);
    // The hooks are driven by the tests, not by the frame timer.
    model->QuitEngine();
    ::WaitForSingleObject(g_hModelMutex, INFINITE);
    model->RunFrameNow();
    ::ReleaseMutex(g_hModelMutex);
    conSetSystemHwnd(g_panel);
  }

  static void TearDownTestSuite() {
    CDerivedMachineModel* model = g_pMachineModel;
    if (model != nullptr) {
      model->QuitEngine();
      conQuitControllerThreads();
      model->ReleaseScene();
      g_pMachineModel = nullptr;
      delete model;
    }
    for (HWND h : {g_render, g_status, g_panel})
      if (h) ::DestroyWindow(h);
    conUninitializeController();
    conSysUninitializeSysController();
    AfxSetMessageBoxHook(nullptr);
    conTestSetProgPath(nullptr);
  }

 protected:
  void SetUp() override {
    model = g_pMachineModel;
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(g_load.ok) << (const wchar_t*)model->LoadError();
    g_boxes.clear();
  }
  // One frame of the scene, as the engine's loop or the controller's redraw draws it.
  void Frame(float dt = 0.016f) {
    ::WaitForSingleObject(g_hModelMutex, INFINITE);
    model->FrameMove(dt);
    model->Render();
    ::ReleaseMutex(g_hModelMutex);
  }
  // The pixels of the last of `frames` frames drawn now.
  bool Capture(int& w, int& h, std::vector<DWORD>& px, int frames = 1) {
    model->SetCaptureFrames(true);
    for (int i = 0; i < frames; ++i) Frame();
    const bool ok = model->GetLastCapture(w, h, px);
    model->SetCaptureFrames(false);
    return ok;
  }
  CDerivedMachineModel* model = nullptr;
};

// ---- the load -------------------------------------------------------------------------------------

TEST_F(Scene, LoadReachesItsStepsWithTheStatusTextsInOrderHoldingTheMutex) {
  EXPECT_EQ(g_load.steps, 25);
  EXPECT_EQ(model->sceneLoaded, 1);
  const wchar_t* keys[] = {L"APP_LOAD_INIENGINE", L"APP_LOAD_CREATEMODLE", L"APP_LOAD_CREATETM",
                           L"APP_LOAD_CREATETLLIST", L"APP_LOAD_READPAR", L"APP_LOAD_SETCTRL",
                           L"APP_LOAD_CREATEWP", L"APP_LOAD_INICOOL", L"APP_LOAD_READFILE",
                           L"APP_LOAD_READFILE", L"APP_LOAD_CREATEWH"};
  std::vector<std::wstring> expected;
  for (const wchar_t* k : keys) expected.push_back((const wchar_t*)SceneText(k));
  EXPECT_EQ(g_statusTexts, expected);
  EXPECT_GT(g_load.probesRefused, 0) << "the probe never met the load holding the mutex";
  EXPECT_EQ(g_load.probesTakenWhileLoading, 0) << "the mutex was free while the scene was half built";
  // Every Direct3D object was made on the render window's thread, none on the load's: a device
  // used on another thread while this one places a window (a menu) froze the program under Wine.
  const std::string here = " @" + std::to_string(::GetWindowThreadProcessId(g_render, nullptr));
  ASSERT_GE(g_load.meshes.size(), 2u) << "the machine and the handwheel";
  for (const std::string& m : g_load.meshes) EXPECT_NE(m.find(here), std::string::npos) << m;
  ASSERT_EQ(g_load.deviceCalls.size(), 3u);
  for (const std::wstring& c : g_load.deviceCalls)
    EXPECT_EQ(c.substr(c.find(L'@')), std::wstring(here.begin() + 1, here.end())) << c;
  // The controller hears "ready" last, after the positions.
  const auto& calls = g_load.loadThreadCalls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], L"conInitPos");
  EXPECT_EQ(calls.back(), L"conSystemReady");
  // The handwheel came from the decoder, the machine from the catalogue.
  EXPECT_NE(model->m_pHandwheel, nullptr);
  EXPECT_NE(model->m_pMachine, nullptr);
  EXPECT_NE(model->m_pAlarmLamp, nullptr);
  EXPECT_NE(model->m_pLampCW, nullptr);
  EXPECT_NE(model->m_pTurret, nullptr);
  EXPECT_NE(model->m_pSprinkler, nullptr);
  EXPECT_NE(model->m_pChips, nullptr);
  EXPECT_NE(model->m_pToolOverlay, nullptr);
  EXPECT_NE(model->m_pTipsOverlay, nullptr);
  // The clamp of machine 0 is placed at its stored height.
  auto place = CoreCalls(L"conClampPlace");
  ASSERT_FALSE(place.empty());
  EXPECT_NE(place.back().find(L"30"), std::wstring::npos) << place.back();
}

TEST_F(Scene, TheMachineIsDrawnOverTheBackground) {
  int w = 0, h = 0;
  std::vector<DWORD> px;
  ASSERT_TRUE(Capture(w, h, px));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  const DWORD bg = model->m_dwBkColor & 0xFFFFFF;
  size_t other = 0;
  for (DWORD p : px)
    if ((p & 0xFFFFFF) != bg) other++;
  EXPECT_GT(other, px.size() / 5) << "little of the machine is drawn";
  EXPECT_NE(px[(size_t)(h / 2) * w + w / 2] & 0xFFFFFF, bg) << "nothing at the centre of the view";
}

// ---- machine switching ----------------------------------------------------------------------------

TEST_F(Scene, SwitchingToEachMachineAndBackLeavesNoDeviceObjectsBehind) {
  Frame();
  const LONG refs = DeviceRefs(model->m_pDevice);
  const int meshes = model->GetMeshCount();
  int switches = (int)CoreCalls(L"conSwitchMachine").size();
  for (int index : {1, 2, 0, 2, 0}) {
    ASSERT_TRUE(model->SwitchMachine(&index)) << index << ": " << (const wchar_t*)model->LoadError();
    EXPECT_EQ(Rigdx_GetCurMacIndex(), index);
    EXPECT_EQ(conIniReadInt(L"MACHINE", L"index"), index);
    EXPECT_EQ(model->GetMeshCount(), meshes) << "machine and handwheel";
    EXPECT_EQ((int)CoreCalls(L"conSwitchMachine").size(), ++switches);
    EXPECT_NE(model->m_pHandwheel, nullptr);
    EXPECT_FLOAT_EQ(model->m_axisAngle, kQuarter) << "the selectors start again";
    Frame();
  }
  EXPECT_EQ(DeviceRefs(model->m_pDevice), refs);
  // The current machine again: nothing happens.
  const int same = 0;
  EXPECT_FALSE(model->SwitchMachine(&same));
  EXPECT_EQ((int)CoreCalls(L"conSwitchMachine").size(), switches);
}

TEST_F(Scene, AMissingModelFileKeepsThePreviousMachine) {
  const std::wstring model1 = g_prog + L"\\models\\lathe_slant.x", aside = model1 + L".aside";
  ASSERT_TRUE(::MoveFileW(model1.c_str(), aside.c_str()));
  CMeshInfo* machine = model->m_pMachine;
  CMeshInfo* wheel = model->m_pHandwheel;
  const int index = 1;
  EXPECT_FALSE(model->SwitchMachine(&index));
  ::MoveFileW(aside.c_str(), model1.c_str());
  EXPECT_NE(model->LoadError().Find(L"lathe_slant.x"), -1) << (const wchar_t*)model->LoadError();
  EXPECT_EQ(Rigdx_GetCurMacIndex(), 0);
  EXPECT_EQ(conIniReadInt(L"MACHINE", L"index"), 0);
  EXPECT_EQ(model->m_pMachine, machine);
  EXPECT_EQ(model->m_pHandwheel, wheel);
  EXPECT_EQ(model->GetMeshData(0), machine->pFrameRoot);
  EXPECT_NE(Rigdx_GetAssemblyFrame(ComponentType_R, 0), nullptr) << "the catalogue points into the shown model";
  Frame();
  // And the machine comes back once its file does.
  EXPECT_TRUE(model->SwitchMachine(&index));
  const int back = 0;
  EXPECT_TRUE(model->SwitchMachine(&back));
}

// The view's pixel under a model point (before the machine's matrix), with camera 0.
DWORD PixelAt(CDerivedMachineModel* model, const std::vector<DWORD>& px, int w, int h, const D3DXVECTOR3& p) {
  _CAMERA* cam = model->GetCamera(0);
  D3DVIEWPORT9 vp = {0, 0, (DWORD)w, (DWORD)h, 0.0f, 1.0f};
  D3DXVECTOR3 s;
  D3DXVec3Project(&s, &p, &vp, &cam->matProj, &cam->matView, model->GetMeshMatrix(0, 0));
  const int x = (int)s.x, y = (int)s.y;
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  return px[(size_t)y * w + x] & 0xFFFFFF;
}

// On the milling machine the head, the spindle and the coolant pipe go where the machine position
// puts the tool: the spindle's nose holds the tool drawn at the machine position less the part's
// zero, at the reference, after X, Y and Z moves and at the block's top; the head moves by what
// the axes moved, and the view shows it there.
TEST_F(Scene, OnTheMillTheHeadStandsWhereTheMachinePositionPutsIt) {
  const int mill = 2, lathe = 0;
  ASSERT_TRUE(model->SwitchMachine(&mill));
  const int head = ComponentType_V, spindle = ComponentType_R, coolant = ComponentType_Coolant;
  auto at = [](int type, int part) {
    const D3DXMATRIX* m = static_cast<const D3DXMATRIX*>(Rigdx_GetPartMatrix(type, part));
    return m ? D3DXVECTOR3(m->_41, m->_42, m->_43) : D3DXVECTOR3(NAN, NAN, NAN);
  };
  // The head as the model builds it: x -220..220, y 100..700, z from -160, over the nose at y -80.
  const D3DXVECTOR3 nose0(0, -80, 0), headLowFront(0, 100, -160), headLeftMid(-220, 400, -160);
  // The block stands in the middle of the travel (X-300 Y-200): the moves go from over its centre.
  // At the reference the head stands at the back right, behind the enclosure's frame from this
  // camera: there the view is not looked at.
  struct Case {
    double x, y, z;
    const char* what;
    bool seen;
  } cases[] = {
      {-300, -200, 0, "over the block", true},      {-400, -200, 0, "X -100", true},
      {-300, -260, 0, "Y -60", true},               {-300, -200, -50, "Z -50", true},
      {-380, -240, -30, "X, Y and Z", true},        {-300, -200, -100, "Z at the block's top", true},
      {0, 0, 0, "the reference", false},
  };
  D3DXVECTOR3 headRef(0, 0, 0), tipRef(0, 0, 0);
  for (const Case& c : cases) {
    conTestSetMachinePos(0, c.x);
    conTestSetMachinePos(1, c.y);
    conTestSetMachinePos(2, c.z);
    int w = 0, h = 0;
    std::vector<DWORD> px, bare;  // the view, and the view without the head
    ASSERT_TRUE(Capture(w, h, px, 2)) << c.what;
    Rigdx_ShowAssembly(head, false);
    ASSERT_TRUE(Capture(w, h, bare)) << c.what;
    Rigdx_ShowAssembly(head, true);
    D3DVECTOR holder{};
    ASSERT_TRUE(conGetToolHolder(&holder));
    float a = 0, b = 0, t = 0;
    uint8_t flag = 0;
    conTurretGetToolTip(&a, &b, &t, &flag);
    EXPECT_EQ(flag, 1);
    const D3DXVECTOR3 nose = at(spindle, 0), hd = at(head, 0);
    // The nose holds the tool: right over its point, as far as the tool reaches.
    EXPECT_NEAR(nose.x, holder.x, 1e-3) << c.what;
    EXPECT_NEAR(nose.y, holder.y, 1e-3) << c.what;
    EXPECT_NEAR(nose.z, holder.z, 1e-3) << c.what;
    const D3DXVECTOR3 tip(t, a, b);  // from the clamp origin
    if (&c == cases) {
      headRef = hd;
      tipRef = tip;
    }
    // The head, the spindle and the coolant pipe moved by what the axes did (model x, y, z are the
    // machine's X, Z and Y), as the tool did.
    const D3DXVECTOR3 moved((float)(c.x - cases[0].x), (float)(c.z - cases[0].z), (float)(c.y - cases[0].y));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR((&hd.x)[k] - (&headRef.x)[k], (&moved.x)[k], 1e-3) << c.what << " head axis " << k;
      EXPECT_NEAR((&tip.x)[k] - (&tipRef.x)[k], (&moved.x)[k], 1e-3) << c.what << " tool tip axis " << k;
      const D3DXVECTOR3 mouth = at(coolant, 2), mouthFromHead(180, -480, -200);  // as the model places them
      EXPECT_NEAR((&mouth.x)[k] - (&hd.x)[k], (&mouthFromHead.x)[k], 1e-3) << c.what << " coolant mouth axis " << k;
    }
    // The view: the head drawn just inside its lower and left edges where the position puts them,
    // and not just below (where a head left higher would still show).
    if (!c.seen) continue;
    const D3DXVECTOR3 shift = nose - nose0;
    const struct {
      D3DXVECTOR3 p;
      bool head;
      const char* where;
    } probes[] = {{headLowFront + shift + D3DXVECTOR3(0, 25, 0), true, "above its lower edge"},
                  {headLowFront + shift - D3DXVECTOR3(0, 25, 0), false, "below its lower edge"},
                  {headLeftMid + shift + D3DXVECTOR3(25, 0, 0), true, "inside its left edge"}};
    for (const auto& pr : probes) {
      const DWORD with = PixelAt(model, px, w, h, pr.p), without = PixelAt(model, bare, w, h, pr.p);
      EXPECT_EQ(with != without, pr.head) << c.what << ": the head " << pr.where << ", pixel " << std::hex << with
                                          << " without it " << without;
    }
  }
  for (int axis = 0; axis < 3; ++axis) conTestSetMachinePos(axis, 0);
  ASSERT_TRUE(model->SwitchMachine(&lathe));
  Frame();
}

// The frame is drawn at the render window's own size whatever size a message said (the pane's
// size posted as it shows, before the window moved): a back buffer of another size is presented
// stretched. The handwheel's sub-view and its camera keep one aspect, the window's, through real
// resizes and such messages alike, so the handwheel is drawn in its own proportions.
TEST_F(Scene, TheHandwheelKeepsItsAspectAtTheWindowsOwnSize) {
  ASSERT_NE(model->m_pHandwheel, nullptr);
  struct Step {
    int width, height;  // the window's
    int saidW, saidH;   // a size message's (0: none)
  } steps[] = {{800, 600, 0, 0},   {640, 480, 900, 300}, {960, 400, 0, 0},
               {960, 400, 500, 700}, {500, 560, 0, 0},   {640, 480, 640, 200}};
  for (const Step& s : steps) {
    ::SetWindowPos(g_render, nullptr, 0, 0, s.width, s.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    if (s.saidW > 0) ::SendMessageW(g_render, WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.saidW, s.saidH));
    int w = 0, h = 0;
    std::vector<DWORD> px;
    ASSERT_TRUE(Capture(w, h, px, 2));
    const std::string what = std::to_string(s.width) + "x" + std::to_string(s.height) + ", said " +
                             std::to_string(s.saidW) + "x" + std::to_string(s.saidH);
    EXPECT_EQ(w, s.width) << what;
    EXPECT_EQ(h, s.height) << what;
    EXPECT_EQ((int)model->m_MainViewport.Width, s.width) << what;
    const D3DVIEWPORT9& vp = model->m_handwheelViewport;
    EXPECT_EQ(vp.Width, (DWORD)(0.6 * s.width)) << what;
    EXPECT_EQ(vp.Height, (DWORD)(0.6 * s.height)) << what;
    const D3DXMATRIX& proj = model->GetCamera(1)->matProj;
    EXPECT_NEAR(proj._22 / proj._11, double(vp.Width) / vp.Height, 0.01) << what << ": the handwheel's camera";
  }
  ::SetWindowPos(g_render, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  Frame();
}

// ---- clamp and workpiece ----------------------------------------------------------------------------

TEST_F(Scene, TheFirstClampSitsAtTheWorktableAndLaterOnesKeepItsPlace) {
  model->ReloadClamp(L"clamp_3jaw.x");
  CMeshInfo* clamp = nullptr;
  for (int i = 0; i < model->GetMeshCount(); ++i)
    if (wcscmp(model->GetMeshInfo(i, false)->szName, L"clamp") == 0) clamp = model->GetMeshInfo(i, false);
  ASSERT_NE(clamp, nullptr);
  const D3DXMATRIX table = *model->GetObjectCoord(L"worktable");
  EXPECT_FLOAT_EQ(clamp->matMesh[3]._41, table._41);
  clamp->matMesh[3]._42 += 7.0f;
  clamp->dwState[2] = 5;
  model->ReloadClamp(L"clamp_4jaw.x");
  CMeshInfo* again = nullptr;
  for (int i = 0; i < model->GetMeshCount(); ++i)
    if (wcscmp(model->GetMeshInfo(i, false)->szName, L"clamp") == 0) again = model->GetMeshInfo(i, false);
  ASSERT_NE(again, nullptr);
  EXPECT_FLOAT_EQ(again->matMesh[3]._42, table._42 + 7.0f);
  EXPECT_EQ(again->dwState[2], 5u);
  auto trans = CoreCalls(L"conClampTrans");
  ASSERT_FALSE(trans.empty());
  EXPECT_GE(CoreCalls(L"conClampLoad").size(), 2u);
  Frame();
}

// ---- hooks ------------------------------------------------------------------------------------------

TEST(SceneRules, SelectorDetents) {
  struct Case {
    float value, delta, expectValue;
    bool report;
  } cases[] = {
      {10 * kDeg, 5 * kDeg, kQuarter, true},        // into the pi/4 stop
      {kQuarter, 5 * kDeg, kQuarter, false},        // against the end
      {-kHalf, -5 * kDeg, -kHalf, false},           // against the other end
      {0.0f, -0.5f * kDeg, -0.5f * kDeg, false},    // 0 is no detent of a negative drag: free
      {-3 * kDeg, -1 * kDeg, -kQuarter, true},      // into -pi/4
      {20 * kDeg, -1 * kDeg, 0.0f, true},           // back into 0
      {-20 * kDeg, 1 * kDeg, 0.0f, true},           // from below into 0
      {-60 * kDeg, -1 * kDeg, -kHalf, true},        // into -pi/2
      {-80 * kDeg, 1 * kDeg, -kQuarter, true},      // up into -pi/4
      {0.5f * kDeg, 0.2f * kDeg, 0.7f * kDeg, false},  // below 1 degree: free
      // A quick drag turns far in one event: the first detent on the way holds it.
      {kQuarter, -1.5f, 0.0f, true},
      {kQuarter, -3.0f, 0.0f, true},
      {0.0f, -2.0f, -kQuarter, true},
      {-kQuarter, -1.0f, -kHalf, true},
      {-kHalf, 3.0f, -kQuarter, true},
      {-10 * kDeg, 2.0f, 0.0f, true},
      {30 * kDeg, 1.0f, kQuarter, true},
  };
  for (const Case& c : cases) {
    SelectorStep s = StepSelector(c.value, c.delta);
    EXPECT_NEAR(s.value, c.expectValue, 1e-6f) << c.value << " " << c.delta;
    EXPECT_EQ(s.report, c.report) << c.value << " " << c.delta;
    EXPECT_NEAR(s.rotation, s.value - c.value, 1e-6f);
  }
  // From 10 to 30 degrees in positive steps: pi/4 is reported once, then nothing.
  float S = 10 * kDeg;
  int reports = 0;
  for (int i = 0; i < 20; ++i) {
    SelectorStep s = StepSelector(S, 1 * kDeg);
    S = s.value;
    reports += s.report ? 1 : 0;
  }
  EXPECT_FLOAT_EQ(S, kQuarter);
  EXPECT_EQ(reports, 1);
  // Dragged both ways in steps of any size, the knob reports every position once on its way, in
  // order, and stays within its ends.
  for (float step : {0.3f * kDeg, 7 * kDeg, 0.6f, 2.5f}) {
    std::vector<float> reported;
    S = kQuarter;
    for (float sign : {-1.0f, 1.0f}) {
      for (int i = 0; i < 2000 && reported.size() < (sign < 0 ? 3u : 6u); ++i) {
        SelectorStep s = StepSelector(S, sign * step);
        S = s.value;
        EXPECT_GE(S, -kHalf) << step;
        EXPECT_LE(S, kQuarter) << step;
        if (s.report) reported.push_back(S);
      }
    }
    EXPECT_EQ(reported, (std::vector<float>{0.0f, -kQuarter, -kHalf, -kQuarter, 0.0f, kQuarter})) << step;
  }
}

TEST(SceneRules, AlarmLampBlinksEightTenthsOfEverySecond) {
  float t = 0;
  EXPECT_EQ(StepAlarmLamp(false, true, 0.25f, t), AlarmLampState::GreenOff);
  EXPECT_EQ(StepAlarmLamp(true, false, 0.25f, t), AlarmLampState::GreenOn);
  using A = AlarmLampState;
  const A::Action expected[] = {A::RedOn, A::RedOn, A::RedOn, A::RedOff, A::None, A::RedOn, A::RedOn};
  for (A::Action e : expected) EXPECT_EQ(StepAlarmLamp(true, true, 0.25f, t), e);
  t = 0.7f;
  EXPECT_EQ(StepAlarmLamp(true, true, 0.1f, t), A::RedOff) << "0.8 s is dark";
}

TEST_F(Scene, TheAlarmLampFollowsPowerAndFeedOverride) {
  if (conIsEStop()) conEmergencyStop();
  conOnPowerOnControllor(1);
  const double zero = 0.0, full = 1.0;
  conSetFeedrate(&zero);
  ASSERT_TRUE(conIsFeedrate0());
  blinkTime = 0;
  EngineLog_Take();
  std::vector<std::string> lamp;
  for (int i = 0; i < 6; ++i) {
    ::WaitForSingleObject(g_hModelMutex, INFINITE);
    model->FrameMoveScene(0.25f);
    ::ReleaseMutex(g_hModelMutex);
    std::string seen = "-";
    for (const std::string& e : EngineLog_Take())
      if (e.compare(0, 21, "ExclusiveHighLight(0,") == 0) seen = e.substr(21, 1);
    lamp.push_back(seen);
  }
  EXPECT_EQ(lamp, (std::vector<std::string>{"1", "1", "1", "0", "-", "1"}));
  conSetFeedrate(&full);
  conOnPowerOnControllor(0);
  ::WaitForSingleObject(g_hModelMutex, INFINITE);
  model->FrameMoveScene(0.25f);
  ::ReleaseMutex(g_hModelMutex);
  bool dark = false;
  for (const std::string& e : EngineLog_Take()) dark = dark || e.compare(0, 22, "ExclusiveHighLight(0,0") == 0;
  EXPECT_TRUE(dark);
}

// The frame loop draws on demand: nothing while nothing changes, and a frame soon after each of
// the things that change the view (a notice of the core, the mouse over the view, paint, the
// scene invalidated by a command, coolant that flies until its particles are gone).
TEST_F(Scene, TheLoopDrawsOnlyWhenSomethingChanges) {
  conOnPowerOnControllor(0);  // no blinking lamp
  model->CoolantOn(false);
  if (model->m_pChips != nullptr) model->m_pChips->Stop();
  ASSERT_TRUE(model->StartEngine());
  // Quiet: no frame for 0.6 s (what was flying lands first).
  auto quiet = [&](DWORD within) {
    long n = model->GetFrameCount();
    DWORD still = ::GetTickCount();
    for (DWORD t0 = ::GetTickCount(); ::GetTickCount() - t0 < within;) {
      Pump(50);
      if (model->GetFrameCount() != n) {
        n = model->GetFrameCount();
        still = ::GetTickCount();
      } else if (::GetTickCount() - still >= 600) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(quiet(10000)) << "the loop kept drawing with nothing changing";
  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"a notice of the core", [] { conTestSetMachinePos(0, conTestGetMachinePos(0)); }},  // posts the positions
      {"the mouse over the view", [] { ::PostMessageW(g_render, WM_MOUSEMOVE, 0, MAKELPARAM(200, 150)); }},
      {"paint", [] { ::InvalidateRect(g_render, nullptr, FALSE); }},
      {"a command", [&] { model->InvalidateScene(); }},
      {"coolant", [&] { model->CoolantOn(true); }},
  };
  for (const Change& c : changes) {
    const long before = model->GetFrameCount();
    c.make();
    for (DWORD t0 = ::GetTickCount(); model->GetFrameCount() == before && ::GetTickCount() - t0 < 3000;) Pump(10);
    EXPECT_GT(model->GetFrameCount(), before) << c.what;
    if (c.what == std::string("coolant")) {
      Pump(1000);
      EXPECT_GT(model->GetFrameCount(), before + 3) << "flying coolant is drawn as it flies";
      model->CoolantOn(false);
    }
    EXPECT_TRUE(quiet(10000)) << "still drawing after " << c.what;
  }
  model->QuitEngine();
}

CMeshInfo* Mesh(CDerivedMachineModel* m, const wchar_t* name) {
  for (int i = 0; i < m->GetMeshCount(); ++i)
    if (wcscmp(m->GetMeshInfo(i, false)->szName, name) == 0) return m->GetMeshInfo(i, false);
  return nullptr;
}

TEST_F(Scene, TheDoorOpensOnlyWithThePowerOnAndNoEmergencyStop) {
  CMeshInfo* machine = Mesh(model, L"machine");
  ASSERT_NE(machine, nullptr);
  conOnPowerOnControllor(1);
  if (!conIsEStop()) conEmergencyStop();
  const bool door = conGetDoorState();
  model->ClickPart(machine, POINT{10, 10}, L"doorknob");
  EXPECT_EQ(conGetDoorState(), door) << "the door moved under emergency stop";
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], (const wchar_t*)SceneText(L"APP_OPENDOORWARNING"));
  conEmergencyStop();
  // The knob's click slides the door, knob and glass with it, and the view draws until it stands.
  const int leftDoor = 4;
  std::vector<D3DXFRAME_EXTENDED*> parts;
  for (int i = 0; void* f = Rigdx_GetAssemblyFrame(leftDoor, i); ++i)
    parts.push_back(static_cast<D3DXFRAME_EXTENDED*>(f));
  ASSERT_EQ(parts.size(), 3u);
  auto at = [&] {
    std::vector<float> x;
    for (D3DXFRAME_EXTENDED* f : parts) x.push_back(f->PartMatrix._41);
    return x;
  };
  Frame();
  const std::vector<float> shut = at();
  model->ClickPart(machine, POINT{10, 10}, L"DoorKnob");
  EXPECT_NE(conGetDoorState(), door);
  EXPECT_EQ(g_boxes.size(), 1u);
  EXPECT_TRUE(model->NeedsFrame(0)) << "the view does not draw the door's slide";
  for (int i = 0; i < 200 && (i == 0 || model->NeedsFrame(0)); ++i) Frame(0.05f);
  const std::vector<float> open = at();
  for (size_t i = 0; i < parts.size(); ++i) {
    const float moved = open[i] - shut[i];
    EXPECT_LT(moved, -100.0f) << "part " << i << " of the door did not slide left";
    EXPECT_NEAR(moved, open[0] - shut[0], 0.01f) << "part " << i << " left the door";
  }
  EXPECT_FALSE(model->NeedsFrame(0)) << "the open door keeps the view drawing";
  conOnOpenDoor();
  for (int i = 0; i < 200 && (i == 0 || model->NeedsFrame(0)); ++i) Frame(0.05f);
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_NEAR(at()[i], shut[i], 0.01f) << "part " << i << " not back";
  conOnPowerOnControllor(0);
}

// Measure mode from the front as the view's command sets it up (the orthographic camera, the
// machine scaled): the part alone fills the view, and a click on its middle reads its diameter and
// the Z of its middle.
TEST_F(Scene, MeasuringShowsThePartAndAClickOnItReadsThePoint) {
  ::WaitForSingleObject(g_hModelMutex, INFINITE);
  model->SetAsCurCam(4);
  _CAMERA* cam = model->GetCamera(4);
  conSet3DMatrix(&cam->matView, &cam->matProj);
  model->InitilizeScalingMatrix(5.0f, 20.0f);
  conWPSelMeasurePanel(3);
  ::ReleaseMutex(g_hModelMutex);
  int w = 0, h = 0;
  std::vector<DWORD> px;
  ASSERT_TRUE(Capture(w, h, px, 2));
  const DWORD bg = model->m_dwBkColor & 0xFFFFFF;
  size_t part = 0;
  for (DWORD p : px) part += (p & 0xFF) > 150 && (p & 0xFF) > ((p >> 16) & 0xFF) + 60 ? 1 : 0;
  EXPECT_GT(part, px.size() / 10) << "the part does not fill the view";
  EXPECT_NE(px[(size_t)(h / 2) * w + w / 2] & 0xFFFFFF, bg) << "nothing in the middle of the view";
  EXPECT_STREQ(conWPGetMeasureInfo(), L"X: -  Z: -");
  model->HandleSceneMessage(g_render, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w / 2, h / 2));
  model->HandleSceneMessage(g_render, WM_LBUTTONUP, 0, MAKELPARAM(w / 2, h / 2));
  double x = 0, z = 0;
  EXPECT_EQ(swscanf(conWPGetMeasureInfo(), L"X: %lf Z: %lf", &x, &z), 2) << conWPGetMeasureInfo();
  WorkpieceRecord bar{};
  ASSERT_TRUE(conWPGetRecord(&bar));
  EXPECT_NEAR(x, 2 * bar.values[1], 0.5);
  EXPECT_NEAR(z, -bar.values[0] / 2, 1.0);
  ::WaitForSingleObject(g_hModelMutex, INFINITE);
  conQuitMeasure(0);
  model->SetAsCurCam(0);
  cam = model->GetCamera(0);
  conSet3DMatrix(&cam->matView, &cam->matProj);
  model->RestoreMatrix();
  ::ReleaseMutex(g_hModelMutex);
}

// The mouse over a station's tool lights it and describes it; off the turret all of it goes.
TEST_F(Scene, HoveringAStationShowsItsTipAndLeavingClearsIt) {
  int station = -1;
  ToolRecord tool{};
  D3DVECTOR point{};
  for (int k = 0; k < conGetTurretStationCount() && station < 0; ++k) {
    const TurretHolder h{(uint8_t)k};
    ToolRecord r{};
    conTurretGetToolInfo2(&h, &r);
    if (r.toolNumber > 0 && conTestStationPoint(k, &point)) {
      station = k;
      tool = r;
    }
  }
  ASSERT_GE(station, 0) << "no station holds a drawn tool";
  ::WaitForSingleObject(g_hModelMutex, INFINITE);
  D3DXMATRIX world = *model->GetMeshMatrix(0, 2) * *model->GetMeshMatrix(0, 1);
  D3DXVECTOR3 screen, p(point.x, point.y, point.z);
  D3DXVec3Project(&screen, &p, &model->m_MainViewport, model->m_pCurProj, model->m_pCurView, &world);
  float distance = 0;
  const bool hit = model->HoverTurret(POINT{(LONG)screen.x, (LONG)screen.y}, distance);
  const std::wstring tip = model->m_szHoverText;
  ::ReleaseMutex(g_hModelMutex);
  ASSERT_TRUE(hit) << "at " << screen.x << ", " << screen.y;
  EXPECT_EQ(model->m_bTurretHover, 1);
  EXPECT_EQ(conTurretGetNearestHolderIndex(), station);
  wchar_t head[130];
  swprintf(head, 130, L"%ls:%d \n%ls:%d \n", (const wchar_t*)SceneText(L"TOOLDLG_TOOLNO"), tool.toolNumber,
           (const wchar_t*)SceneText(L"TOOLDLG_TOOLSN"), station + 1);
  EXPECT_EQ(0u, tip.find(head)) << tip;
  const int type = tool.type;
  EXPECT_NE(std::wstring::npos, tip.find(conToolMagGetToolTypeText(&type))) << tip;

  conTestClearLog();
  const bool off = model->HoverTurret(POINT{1, 1}, distance);
  EXPECT_FALSE(off);
  EXPECT_EQ(model->m_bTurretHover, 0);
  EXPECT_EQ(conTurretGetNearestHolderIndex(), 255);
  EXPECT_EQ(distance, FLT_EPSILON);
  EXPECT_EQ(conTestCountCalls(L"conTurretSetMouseOnPocket"), 1);
}

// A language text is never the format: a caption holding "%s" and "%n" comes out as written, and
// a long text is cut at the buffer's end.
TEST(SceneRules, TheTurretTipTakesLanguageTextsAsTextOnly) {
  wchar_t buf[130];
  FormatTurretTip(L"%s%n%d", 7, 3, 12.5, 80.0, 4.0, buf, 130);
  EXPECT_NE(std::wstring::npos, std::wstring(buf).find(L"%s%n%d"));
  EXPECT_NE(std::wstring::npos, std::wstring(buf).find(L"12.500"));
  std::wstring longType(400, L'x');
  FormatTurretTip(longType.c_str(), 7, 3, 1, 2, 3, buf, 130);
  EXPECT_EQ(129u, wcslen(buf));
  wchar_t small[8];
  FormatTurretTip(L"T", 7, 3, 1, 2, 3, small, 8);
  EXPECT_EQ(7u, wcslen(small));
}

int CountPosted(HWND wnd, UINT message) {
  int n = 0;
  MSG msg;
  while (::PeekMessageW(&msg, wnd, message, message, PM_REMOVE)) n++;
  return n;
}

TEST_F(Scene, CycleStartOnTheHandwheelPostsOneNoticePerRelease) {
  CMeshInfo* wheel = model->m_pHandwheel;
  ASSERT_NE(wheel, nullptr);
  D3DXFRAME_EXTENDED* button = FindFrameByName(wheel->pFrameRoot, L"cycstart");
  ASSERT_NE(button, nullptr);
  const float rest = button->PartMatrix._41;
  CountPosted(g_panel, WM_SYS_CYCLE_START);
  model->ClickPart(wheel, POINT{0, 0}, L"cycstart");
  EXPECT_FLOAT_EQ(button->PartMatrix._41, rest + 5.0f);
  EXPECT_EQ(CountPosted(g_panel, WM_SYS_CYCLE_START), 0) << "posted on release, not on press";
  model->ReleasePart(wheel, POINT{0, 0}, L"cycstart");
  EXPECT_FLOAT_EQ(button->PartMatrix._41, rest);
  EXPECT_EQ(CountPosted(g_panel, WM_SYS_CYCLE_START), 1);
  // A double click: press, release, double click, release.
  model->ClickPart(wheel, POINT{0, 0}, L"cycstart");
  model->ReleasePart(wheel, POINT{0, 0}, L"cycstart");
  EXPECT_FALSE(model->DoubleClickPart(wheel, POINT{0, 0}, L"cycstart"));
  model->ReleasePart(wheel, POINT{0, 0}, L"cycstart");
  EXPECT_EQ(CountPosted(g_panel, WM_SYS_CYCLE_START), 2);
  EXPECT_FLOAT_EQ(button->PartMatrix._41, rest);
  model->ClickPart(wheel, POINT{0, 0}, L"feedhold");
  model->ReleasePart(wheel, POINT{0, 0}, L"feedhold");
  EXPECT_EQ(CountPosted(g_panel, WM_SYS_FEED_HOLD), 1);
  EXPECT_EQ(CountPosted(g_panel, WM_SYS_CYCLE_START), 0);
}

// The wheel turns on the screen the way the pointer drags it, and the core hears the turn as the
// trainee sees it: a quarter turn clockwise jogs by +pi/2 (plus), counter-clockwise by -pi/2.
TEST_F(Scene, TurningTheHandwheelJogsByTheDraggedAngle) {
  CMeshInfo* wheel = model->m_pHandwheel;
  ASSERT_NE(wheel, nullptr);
  D3DXFRAME_EXTENDED* part = FindFrameByName(wheel->pFrameRoot, L"wheel");
  ASSERT_NE(part, nullptr);
  _CAMERA* cam = model->GetCamera(1);
  auto seen = [&](const D3DXVECTOR3& local) {
    D3DXVECTOR3 in, out;
    D3DXVec3TransformCoord(&in, &local, &part->PartMatrix);
    D3DXVec3Project(&out, &in, &model->m_handwheelViewport, &cam->matProj, &cam->matView, &model->m_matHandwheel);
    return out;
  };
  const D3DXVECTOR3 s = seen(D3DXVECTOR3(0, 0, 0));
  // The on-screen angle (counter-clockwise) of a mark on the wheel's rim round its centre.
  auto markAngle = [&] {
    const D3DXVECTOR3 m = seen(D3DXVECTOR3(0, 20, 0));
    return std::atan2(-(m.y - s.y), m.x - s.x);
  };
  const POINT right = {(LONG)s.x + 40, (LONG)s.y}, up = {(LONG)s.x, (LONG)s.y - 40},
              down = {(LONG)s.x, (LONG)s.y + 40};
  struct Drag {
    POINT to;
    float clockwise;  // the quarter turn the trainee sees
    const char* name;
  } drags[] = {{up, -kHalf, "right to top"}, {right, kHalf, "top to right"},
               {down, kHalf, "right to bottom"}, {right, -kHalf, "bottom to right"}};
  model->ClickPart(wheel, right, L"wheel");
  for (const Drag& drag : drags) {
    const size_t before = CoreCalls(L"conOnJogAxisByHnd").size();
    const float was = markAngle();
    model->DragPart(wheel, drag.to, L"wheel");
    auto jogs = CoreCalls(L"conOnJogAxisByHnd");
    ASSERT_EQ(jogs.size(), before + 1) << drag.name;
    EXPECT_NEAR(_wtof(jogs.back().c_str()), drag.clockwise, 0.05) << drag.name << ": " << jogs.back();
    float turned = was - markAngle();
    CheckRadian(0.0f, turned);
    // The wheel is seen at a slant: its mark turns by about the quarter, the pointer's way.
    EXPECT_NEAR(turned, drag.clockwise, 0.3) << drag.name << ": the wheel turned against the drag";
  }
}

// The axis knob dragged round by the pointer, in small steps or large: it turns the way the
// pointer goes and the core takes each of its positions in turn (X, Y, Z, the fourth), and back.
TEST_F(Scene, DraggingTheAxisKnobReachesEveryPositionInTurn) {
  CMeshInfo* wheel = model->m_pHandwheel;
  ASSERT_NE(wheel, nullptr);
  D3DXFRAME_EXTENDED* knob = FindFrameByName(wheel->pFrameRoot, L"switch1");
  ASSERT_NE(knob, nullptr);
  _CAMERA* cam = model->GetCamera(1);
  auto seen = [&](const D3DXVECTOR3& local) {
    D3DXVECTOR3 in, out;
    D3DXVec3TransformCoord(&in, &local, &knob->PartMatrix);
    D3DXVec3Project(&out, &in, &model->m_handwheelViewport, &cam->matProj, &cam->matView, &model->m_matHandwheel);
    return out;
  };
  const D3DXVECTOR3 c = seen(D3DXVECTOR3(0, 0, 0));
  auto markAngle = [&] {
    const D3DXVECTOR3 m = seen(D3DXVECTOR3(0, 9, 0));
    return std::atan2(-(m.y - c.y), m.x - c.x);
  };
  auto pointer = [&](float angle) {
    return POINT{(LONG)std::lround(c.x + 30 * std::cos(angle)), (LONG)std::lround(c.y - 30 * std::sin(angle))};
  };
  // To the first position (X) from wherever an earlier test left it.
  model->FollowSelector(true, kQuarter);
  model->TurnKnobsToPendant();
  conOnSelAxis(kQuarter);
  for (float stepDeg : {3.0f, 15.0f, 40.0f, 100.0f}) {
    const float step = stepDeg * kDeg;
    for (float sense : {-1.0f, 1.0f}) {  // clockwise on the screen, then back
      std::vector<int> axes = {conGetCurAxis()};
      float at = kHalf;
      model->ClickPart(wheel, pointer(at), L"switch1");
      for (int i = 0; i * stepDeg < 400; ++i) {
        const float mark = markAngle();
        at += sense * step;
        model->DragPart(wheel, pointer(at), L"switch1");
        float turned = markAngle() - mark;
        CheckRadian(0.0f, turned);
        EXPECT_GE(turned * sense, -1e-3f) << "the knob turned against the pointer, step " << stepDeg;
        const int axis = conGetCurAxis();
        if (axes.empty() || axes.back() != axis) axes.push_back(axis);
      }
      model->ReleasePart(wheel, pointer(at), L"switch1");
      const std::vector<int> expected = sense < 0 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{3, 2, 1, 0};
      EXPECT_EQ(axes, expected) << "step " << stepDeg << (sense < 0 ? " clockwise" : " back");
    }
  }
}

// A plug-in's start sets the core to X and the largest step while the knobs show what they show:
// told again, the core takes the axis and the step the knobs show.
TEST_F(Scene, AfterAPanelsStartTheCoreTakesTheKnobsAgain) {
  struct Knobs {
    float axis, inc;
    int coreAxis, increment;
  } cases[] = {{-kQuarter, -kQuarter, 2, 100}, {0.0f, kQuarter, 1, 1}, {kQuarter, 0.0f, 0, 10}};
  for (const Knobs& k : cases) {
    model->FollowSelector(true, k.axis);
    model->FollowSelector(false, k.inc);
    model->TurnKnobsToPendant();
    conSetCurAxis(0);  // a plug-in's start
    conSel_X1000();
    model->RetellSelectors();
    EXPECT_EQ(conGetCurAxis(), k.coreAxis) << k.axis;
    EXPECT_EQ(conGetStepIncrement(), k.increment) << k.inc;
  }
}

// The pendant's selectors reach the core without the view: the knobs drawn on the handwheel turn
// with them at the next frame, and a frame is asked for.
TEST_F(Scene, ThePendantsSelectorsTurnTheDrawnKnobs) {
  CMeshInfo* wheel = model->m_pHandwheel;
  ASSERT_NE(wheel, nullptr);
  for (const bool axis : {true, false}) {
    D3DXFRAME_EXTENDED* knob = FindFrameByName(wheel->pFrameRoot, axis ? L"switch1" : L"switch2");
    ASSERT_NE(knob, nullptr);
    float& value = axis ? model->m_axisAngle : model->m_incAngle;
    const float was = value;
    const D3DXMATRIX start = knob->PartMatrix;
    model->FollowSelector(axis, -kHalf);
    EXPECT_TRUE(model->NeedsFrame(0.0f)) << axis;
    model->TurnKnobsToPendant();
    EXPECT_FLOAT_EQ(value, -kHalf) << axis;
    EXPECT_NE(memcmp(&start, &knob->PartMatrix, sizeof(start)), 0) << "the knob did not turn " << axis;
    const D3DXMATRIX turned = knob->PartMatrix;
    model->FollowSelector(axis, -kHalf);  // the same position again: nothing turns
    model->TurnKnobsToPendant();
    EXPECT_EQ(memcmp(&turned, &knob->PartMatrix, sizeof(turned)), 0) << axis;
    model->FollowSelector(axis, was);
    model->TurnKnobsToPendant();
    EXPECT_FLOAT_EQ(value, was) << axis;
    EXPECT_NEAR(knob->PartMatrix._22, start._22, 1e-4f) << "back where it was " << axis;
    EXPECT_NEAR(knob->PartMatrix._23, start._23, 1e-4f) << "back where it was " << axis;
  }
}

TEST_F(Scene, AResumeRestartsOnlyAProgramTheSceneHeld) {
  conOnPowerOnControllor(1);
  model->m_heldByScene = 1;
  const size_t starts = CoreCalls(L"conOnCycStart").size();
  bool resume = true;
  model->HoldOrResumeCycle(resume);
  EXPECT_EQ(model->m_heldByScene, 0) << "the flag outlives its resume";
  model->HoldOrResumeCycle(resume);
  EXPECT_EQ(CoreCalls(L"conOnCycStart").size(), starts);
  bool hold = false;
  model->HoldOrResumeCycle(hold);  // nothing runs: nothing is held
  EXPECT_EQ(model->m_heldByScene, 0);
  conOnPowerOnControllor(0);
}

TEST_F(Scene, SpindleDirectionLightsOneLamp) {
  EngineLog_Take();
  uint8_t d = 1;
  MSDirectionCallBack(&d);
  d = 2;
  MSDirectionCallBack(&d);
  d = 7;
  MSDirectionCallBack(&d);
  d = 0;
  MSDirectionCallBack(&d);
  std::vector<std::string> seen;
  for (const std::string& e : EngineLog_Take())
    if (e.compare(0, 19, "ExclusiveHighLight(") == 0) seen.push_back(e.substr(19, 3));
  EXPECT_EQ(seen, (std::vector<std::string>{"1,1", "2,0", "1,0", "2,1", "1,0", "2,0"})) << "1 lights CW, 2 CCW";
}

// The core's callbacks come on its own threads, which never draw nor change what a frame draws:
// the redraw asks for a frame, the coolant, chips and spindle lamps wait for the next frame on
// the window's thread (their latest value), and on that thread they act at once.
TEST_F(Scene, TheCoresCallbacksOnItsThreadLeaveTheDrawingToTheWindowsThread) {
  ASSERT_NE(model->m_pChips, nullptr);
  ASSERT_NE(model->m_pSprinkler, nullptr);
  EngineLog_Take();
  const long frames = model->GetFrameCount();
  std::thread core([] {
    RedrawCallBack(0.5);
    ChipsCallBack(0);
    ChipsCallBack(1);
    SceneCoolantCallBack(1);
    uint8_t d = 2;
    MSDirectionCallBack(&d);
  });
  core.join();
  EXPECT_EQ(model->GetFrameCount(), frames) << "a frame was drawn on the core's thread";
  EXPECT_FALSE(model->m_pChips->IsEmitting());
  EXPECT_FALSE(model->IsCoolantOn());
  for (const std::string& e : EngineLog_Take())
    EXPECT_NE(e.compare(0, 19, "ExclusiveHighLight("), 0) << "changed on the core's thread: " << e;
  Frame();
  EXPECT_TRUE(model->m_pChips->IsEmitting()) << "the chips' latest switch was not taken";
  EXPECT_TRUE(model->IsCoolantOn());
  EXPECT_TRUE(model->m_pSprinkler->IsEmitting());
  const std::string here = "@" + std::to_string(::GetCurrentThreadId());
  std::vector<std::string> lamps;
  for (const std::string& e : EngineLog_Take())
    if (e.compare(0, 19, "ExclusiveHighLight(") == 0 && e.compare(19, 1, "0") != 0) lamps.push_back(e);
  ASSERT_EQ(lamps.size(), 2u);
  EXPECT_EQ(lamps[0], "ExclusiveHighLight(1,0) " + here);
  EXPECT_EQ(lamps[1], "ExclusiveHighLight(2,1) " + here);
  // On the window's own thread the switches act at once.
  ChipsCallBack(0);
  SceneCoolantCallBack(0);
  EXPECT_FALSE(model->m_pChips->IsEmitting());
  EXPECT_FALSE(model->IsCoolantOn());
  uint8_t d = 0;
  MSDirectionCallBack(&d);
}

// ---- overlays ------------------------------------------------------------------------------------------

TEST_F(Scene, TheTipsCheckBoxWritesShowtip) {
  ASSERT_NE(model->m_pTipsOverlay, nullptr);
  model->ResizeScene(641, 480);
  model->ResizeScene(640, 480);
  const std::wstring ini = g_prog + L"\\config.ini";
  const int x = (640 - 400) / 2 + 90 + 20, y = 480 - 150 + 125 + 10;
  auto click = [&] {
    ::SendMessageW(g_render, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(g_render, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };
  click();
  EXPECT_EQ((int)::GetPrivateProfileIntW(L"MODEL", L"showtip", -1, ini.c_str()), 0);
  click();
  EXPECT_EQ((int)::GetPrivateProfileIntW(L"MODEL", L"showtip", -1, ini.c_str()), 1);
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Scene, TheOverlaysTakeTheirColoursFromConfig) {
  ASSERT_NE(model->m_pToolOverlay, nullptr);
  EXPECT_EQ(model->m_pToolOverlay->m_crGrip1, 0xFF7090B0u);
  EXPECT_EQ(model->m_pToolOverlay->m_crGrip2, 0xFF304860u);
  EXPECT_EQ(model->m_pToolOverlay->m_crBk, 0xC0203040u);
  EXPECT_EQ(model->m_pToolOverlay->m_crQuad1, 0xFF464646u);
  EXPECT_EQ(model->m_pTipsOverlay->m_crTipText, 0xFFFFFF80u);
  // A view 300 wide puts the tips panel at x = -50.
  model->m_pTipsOverlay->Resize(300, 400);
  model->m_pTipsOverlay->m_nVPWidth = 300;
  EXPECT_FLOAT_EQ(model->m_pTipsOverlay->m_x + 300 / 2.0f, -50.0f);
  model->ResizeScene(641, 480);
  model->ResizeScene(640, 480);
}

// The tool overlay marks the row under the pointer with its grip, a grey quad from 0x464646 at
// the foot to 0x787878 at the head, under the tool model; away from the body nothing marks it.
TEST_F(Scene, TheToolOverlayMarksTheRowUnderThePointer) {
  CMachineTool* tool = model->m_pToolOverlay;
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->m_items.size(), 1u);
  // A resize lets the grip's buffer go with no device reset after it: it must still be drawn.
  model->ResizeScene(641, 480);
  model->ResizeScene(640, 480);
  const RECT body = tool->m_items[0].rect;
  ASSERT_EQ(body.right - body.left, 80);
  const POINT inBody = {body.left + 10, body.top + 40}, onCaption = {body.left + 10, body.top - 8},
              away = {400, 300};
  auto move = [&](POINT p) { ::SendMessageW(g_render, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); };
  auto leave = [&](POINT) { ::SendMessageW(g_render, WM_MOUSELEAVE, 0, 0); };
  auto fold = [&](POINT p) {
    move(p);
    tool->m_bFolded = 1;
    tool->m_bTransition = 0;
  };
  struct Case {
    const char* what;
    std::function<void(POINT)> act;
    POINT at;
    bool marked;
  } cases[] = {
      {"pointer over the body", move, inBody, true},
      {"pointer on the caption", move, onCaption, false},
      {"pointer away over the scene", move, away, false},
      {"back over the body", move, inBody, true},
      {"pointer left the window over the body", leave, inBody, false},
      {"folded under the pointer", fold, inBody, false},
  };
  // Columns beside the tool model: its leftmost and rightmost few pixels of the body.
  auto grey = [](DWORD p, int level) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::abs(r - level) <= 6 && std::abs(g - level) <= 6 && std::abs(b - level) <= 6;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.act(k.at);
    int w = 0, h = 0;
    std::vector<DWORD> px;
    ASSERT_TRUE(Capture(w, h, px, 2));
    int head = 0, foot = 0, samples = 0;
    for (int x : {body.left + 2, body.left + 4, body.right - 4}) {
      samples++;
      head += grey(px[(size_t)(body.top + 2) * w + x], 0x77) ? 1 : 0;
      foot += grey(px[(size_t)(body.bottom - 3) * w + x], 0x47) ? 1 : 0;
    }
    if (k.marked) {
      EXPECT_EQ(head, samples) << "the grip's head is not drawn";
      EXPECT_EQ(foot, samples) << "the grip's foot is not drawn";
    } else {
      EXPECT_EQ(head + foot, 0) << "the grip is drawn with the pointer away";
    }
  }
  tool->m_bFolded = 0;
  tool->m_bTransition = 0;
  move(away);
  Frame();
}

// The over-travel banner reads in the interface's language, as the panel's alarm line does: the
// core's English description is not what a trainee of the Chinese interface is shown.
TEST_F(Scene, TheOverTravelBannerReadsInTheInterfaceLanguage) {
  const wchar_t* code = conSysGetLanguageCode();
  ASSERT_TRUE(code == nullptr || code[0] == 0) << "the test folder's language is the first one";
  if (conIsEStop()) conEmergencyStop();
  conOnPowerOnControllor(1);
  conOnReset();
  Pump(20);
  int w = 0, h = 0;
  std::vector<DWORD> before, during;
  ASSERT_TRUE(Capture(w, h, before, 2));
  // A step past the end of the X travel raises the over-travel alarm of -X.
  conTestSetMachinePos(0, -299.95);
  conSysModeSelect(4);
  conSel_X1000();
  Pump(20);
  conOnTravelAxis(0, 1);
  Pump(60);
  conStopTravelAxis(1);
  Pump(20);
  ASSERT_TRUE(conIsOverTravel());
  wchar_t core[128] = {};
  conGetAlarmInfo(core, 128);
  ASSERT_STREQ(core, L"ALARM 501: OVER TRAVEL -X");
  ASSERT_TRUE(Capture(w, h, during, 2));
  ASSERT_NE(model->m_pBannerTexts, nullptr);
  auto red = [](DWORD p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80; };
  int left = w, right = -1;
  for (int y = h / 2 - 40; y < h / 2 + 40; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = (size_t)y * w + x;
      if (red(during[i]) && !red(before[i])) left = std::min(left, x), right = std::max(right, x);
    }
  ASSERT_GE(right, left) << "no banner drawn";
  const int inked = right - left + 1;
  auto extent = [&](const wchar_t* text) {
    SIZE s{};
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, model->m_pBannerTexts->m_hFont);
    ::GetTextExtentPoint32W(dc, text, (int)wcslen(text), &s);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return (int)s.cx;
  };
  const int chinese = extent(L"报警 501 超程 -X"), english = extent(core);
  ASSERT_GT(english - chinese, 40) << "the two texts are told apart by their width";
  EXPECT_LT(std::abs(inked - chinese), std::abs(inked - english))
      << "the banner is " << inked << " wide: the Chinese line " << chinese << ", the core's text " << english;
  EXPECT_LE(inked, chinese + 2);
  conOnReset();
  Pump(20);
  EXPECT_FALSE(conIsOverTravel());
  conSysModeSelect(-1);
  conOnPowerOnControllor(0);
  Frame();
  EXPECT_EQ(model->m_pBannerTexts, nullptr) << "the banner stays after RESET";
}

// ---- particles ------------------------------------------------------------------------------------------

std::vector<std::pair<float, float>> g_asked;
float Highest(float lo, float hi) {
  g_asked.emplace_back(lo, hi);
  return hi;
}

TEST(SceneParticles, InitParticleAsksForItsRangesInOrder) {
  const D3DXVECTOR3 zero(0, 0, 0);
  CMachineSprinkler coolant(nullptr, nullptr, nullptr, nullptr, nullptr, zero, zero, zero, 200, 0.03f);
  coolant.m_random = Highest;
  coolant.mTime = 2.5f;
  g_asked.clear();
  Attribute a{};
  coolant.InitParticle(a);
  const std::vector<std::pair<float, float>> coolantRanges = {{0.01f, 3}, {0.01f, 3}, {0.01f, 3}, {4, 5},
                                                              {90, 100},  {-2.5f, 15.5f}, {105, 125}, {-2.5f, 15.5f}};
  EXPECT_EQ(g_asked, coolantRanges);
  EXPECT_FLOAT_EQ(a._position.x, 3);
  EXPECT_FLOAT_EQ(a._lifeTime, 5);
  EXPECT_FLOAT_EQ(a._size, 100);
  EXPECT_FLOAT_EQ(a._velocity.y, 125);
  EXPECT_FLOAT_EQ(a._velocity.z, 15.5f);
  EXPECT_FLOAT_EQ(a._initTime, 2.5f);
  EXPECT_EQ(a._color, 0xFFFFFFFFu);

  CMachineChips chips(nullptr, nullptr, nullptr, nullptr, nullptr, zero, zero, zero, 12, 0.001f);
  chips.m_random = Highest;
  g_asked.clear();
  Attribute c{};
  c._position = D3DXVECTOR3(9, 9, 9);
  chips.InitParticle(c);
  const std::vector<std::pair<float, float>> chipRanges = {{1, 1.5f}, {180, 250}, {-85.5f, 85.5f}, {80, 100},
                                                           {-85.5f, 85.5f}};
  EXPECT_EQ(g_asked, chipRanges);
  EXPECT_FLOAT_EQ(c._position.x, 0);
  EXPECT_FLOAT_EQ(c._velocity.x, 85.5f);
}

TEST(SceneParticles, ChipsFollowTheToolTipOnlyWhileTheyFly) {
  const D3DXVECTOR3 zero(0, 0, 0);
  CMachineChips chips(nullptr, nullptr, nullptr, nullptr, nullptr, zero, zero, zero, 12, 0.001f);
  D3DXMATRIX attach, id;
  D3DXMatrixTranslation(&attach, 100, 200, 300);
  D3DXMatrixIdentity(&id);
  chips.setWorldMtx(&attach);
  const D3DXMATRIX before = chips.mWorld;
  chips.PlaceChipsEmitter(id, 1, 2, 3, 0);
  EXPECT_EQ(memcmp(&before, &chips.mWorld, sizeof(before)), 0) << "moved with no particle alive";
  chips.mParticles.push_back(Attribute{});
  chips.PlaceChipsEmitter(id, 1, 2, 3, 0);
  EXPECT_FLOAT_EQ(chips.mWorld._41, 103);
  EXPECT_FLOAT_EQ(chips.mWorld._42, 201);
  EXPECT_FLOAT_EQ(chips.mWorld._43, 302);
  EXPECT_NEAR(chips.mWorld._22, -1.0f, 1e-6f) << "flag 0: turned about X by pi";
  chips.PlaceChipsEmitter(id, 1, 2, 3, 1);
  EXPECT_NEAR(chips.mWorld._12, 1.0f, 1e-6f) << "flag 1: turned about Z by pi/2";
}

// ---- splash ------------------------------------------------------------------------------------------------

TEST(Splash, BarGeometryAndPercent) {
  SplashBar b = LayoutSplashBar(400, 180);
  EXPECT_EQ(b.width, 360);
  EXPECT_EQ(b.bar.left, 20);
  EXPECT_EQ(b.bar.top, 127);
  EXPECT_EQ(b.bar.right - b.bar.left, 360);
  EXPECT_EQ(b.bar.bottom - b.bar.top, 15);
  EXPECT_EQ(b.fill.left, b.fill.right) << "starts empty";
  EXPECT_EQ(SplashPercent(24, 25), 95);
  EXPECT_EQ(SplashPercent(25, 25), 100);
  EXPECT_EQ(SplashPercent(0, 25), 0);
  EXPECT_EQ(SplashPercent(1, 25), 3) << "0.04 as a 32-bit float is just below";
}

}  // namespace
