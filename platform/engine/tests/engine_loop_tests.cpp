// Engine.dll under Wine: the frame loop and the model mutex, device resets, broken model files,
// mesh records, highlights, particles, sounds, in-scene dialogs and the picking arithmetic.
#include "engine_fixture.h"
#include <cmath>

namespace enginetest {
namespace {

// The handwheel drawn and picked in its own sub-view the way the host does it: camera 1, a
// viewport over the lower right 60 % of the scene, points mapped with SubViewToScreen.
// Text, shadow, axes and particles together, as the host's hooks draw them; kept as a screenshot.
TEST_F(Scene, FrameLoopCallsTheHooksInOrderAndStopsOnQuit) {
  ASSERT_NE(Load(L"\\models\\mill.x"), nullptr);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(5));
  std::vector<std::string> frames;
  for (const auto& s : model->Log())
    if (s == "FrameMoveScene" || s == "RenderScene" || s == "Render2D") frames.push_back(s);
  ASSERT_GE(frames.size(), 15u);
  for (size_t i = 0; i + 2 < frames.size(); i += 3) {
    EXPECT_EQ(frames[i], "FrameMoveScene");
    EXPECT_EQ(frames[i + 1], "RenderScene");
    EXPECT_EQ(frames[i + 2], "Render2D");
  }
  model->QuitEngine();
  EXPECT_FALSE(model->IsEngineRunning());
  long n = model->GetFrameCount();
  Pump(200);
  EXPECT_EQ(model->GetFrameCount(), n);
  EXPECT_TRUE(model->RunFrameNow());
  EXPECT_FALSE(model->IsEngineRunning());
  n++;
  // The window's own thread can still draw a frame at once, holding the mutex.
  WaitForSingleObject(model->GetMutex(), INFINITE);
  model->FrameMove(0.016f);
  model->Render();
  ReleaseMutex(model->GetMutex());
  EXPECT_EQ(model->GetFrameCount(), n + 1);
}

// Another thread (the controller's) never draws: it asks, and the loop draws on the window's
// thread, woken from its idle ticking by one posted message however often it is asked, the frame
// moved on by the machine time handed since the last one.
TEST_F(Scene, AFrameAskedByAnotherThreadIsDrawnOnTheWindowsThreadAtTheMachinesPace) {
  ASSERT_NE(Load(L"\\models\\mill.x"), nullptr);
  model->needsFrame = [](float) { return false; };
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(1));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return model->Slowed(); })) << "the idle loop never slowed down";
  const long n = model->GetFrameCount();
  std::thread core([&] {
    model->RequestFrame(0.25);
    model->RequestFrame(0.5);
  });
  core.join();
  EXPECT_EQ(model->GetFrameCount(), n) << "a frame was drawn on the asking thread";
  const UINT wake = RegisterWindowMessageW(L"LatheEngineFrameWake");
  MSG m;
  int wakes = 0;
  while (PeekMessageW(&m, hwnd, wake, wake, PM_REMOVE)) {
    ++wakes;
    DispatchMessageW(&m);
  }
  EXPECT_EQ(wakes, 1) << "a wake for each request";
  EXPECT_FALSE(model->Slowed()) << "the wake left the loop ticking slowly";
  ASSERT_TRUE(WaitFrames(1));
  EXPECT_EQ(model->lastFrameThread, GetCurrentThreadId());
  EXPECT_FLOAT_EQ(model->lastDt, 0.75f) << "the frame did not take the machine's time";
  // Without machine time handed, the frame goes by the wall clock again.
  model->RequestFrame(0);
  ASSERT_TRUE(WaitFrames(1));
  EXPECT_LT(model->lastDt, 0.7f);
  model->QuitEngine();
}

// Frames that cost much are spaced so that drawing takes about a quarter of the time, not the
// whole window thread; once they are cheap again the loop goes back to its own pace.
TEST_F(Scene, CostlyFramesAreSpacedAtFourTimesTheirLength) {
  ASSERT_NE(Load(L"\\models\\mill.x"), nullptr);
  model->needsFrame = [](float) { return true; };
  std::atomic<bool> costly{true};
  model->onRenderScene = [&] {
    if (costly) Sleep(30);
  };
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(3));
  EXPECT_GE(model->FrameInterval(), 120u) << "a frame of 30 ms or more left the next one closer than 120 ms";
  EXPECT_LE(model->FrameInterval(), 250u);
  costly = false;
  EXPECT_TRUE(testsupport::PumpUntil([&] { return model->FrameInterval() < 120u; }))
      << "cheap frames kept the slow pace: " << model->FrameInterval() << " ms";
  model->QuitEngine();
}

TEST_F(Scene, AThreadHoldingTheModelMutexDelaysFramesWithoutHangingTheWindow) {
  ASSERT_NE(Load(L"\\models\\lathe_slant.x"), nullptr);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(2));
  std::atomic<bool> holding{false}, release{false};
  HANDLE mutex = model->GetMutex();
  std::thread loader([&] {
    WaitForSingleObject(mutex, INFINITE);
    holding = true;
    while (!release) Sleep(5);
    ReleaseMutex(mutex);
  });
  while (!holding) Sleep(1);
  long n = model->GetFrameCount();
  DWORD worst = 0;
  for (int i = 0; i < 20; i++) {
    DWORD t0 = GetTickCount();
    DWORD_PTR r = 0;
    EXPECT_NE(SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &r), 0);
    worst = std::max(worst, GetTickCount() - t0);
    Pump(25);
  }
  EXPECT_LT(worst, 250u) << "the window stopped answering";
  EXPECT_EQ(model->GetFrameCount(), n) << "a frame was drawn while another thread held the scene";
  // A press on a part while the scene is busy is dropped rather than waited for.
  POINT p = ProjectedCentre("CW");
  model->parts.clear();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  EXPECT_TRUE(model->parts.empty());
  release = true;
  loader.join();
  EXPECT_TRUE(WaitFrames(3));
}

TEST_F(Scene, BrokenModelFilesAreRefusedWithoutHarm) {
  std::wstring dir = testsupport::ScratchDir(L"engine_bad_models");
  const char* bad[] = {
      "",
      "xof 0303bin 0032\n",
      "xof 0303txt 0032\nFrame A {\n",
      "xof 0303txt 0032\nFrame A { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; } }\n",
      "xof 0303txt 0032\nFrame A { Mesh { 99999999999; } }\n",
      "xof 0303txt 0032\nFrame A { FrameTransformMatrix { 1,2,3; } }\n",
      "xof 0303txt 0032\n}}}}{{{{\n",
  };
  int i = 0;
  for (const char* text : bad) {
    std::wstring path = dir + L"\\bad" + std::to_wstring(i++) + L".x";
    FILE* fp = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(fp, nullptr);
    fwrite(text, 1, strlen(text), fp);
    fclose(fp);
    std::string err;
    EXPECT_EQ(LoadFrameTree(model->m_pDevice, path.c_str(), &err), nullptr) << text;
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(model->InsertChildMesh(nullptr, path.c_str(), L"machine", true, false), nullptr);
  }
  EXPECT_EQ(model->InsertChildMesh(nullptr, (dir + L"\\missing.x").c_str(), L"machine", true, false), nullptr);
  EXPECT_EQ(model->GetMeshCount(), 0);
  // A frame without a mesh and an unknown block are fine.
  std::wstring ok = dir + L"\\ok.x";
  FILE* fp = _wfopen(ok.c_str(), L"wb");
  fputs("xof 0303txt 0032\ntemplate Foo { <01234567-0000-0000-0000-000000000000> DWORD a; }\n"
        "Frame Root { Foo { 1; } Frame empty { } Frame tri { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } } }\n",
        fp);
  fclose(fp);
  CMeshInfo* m = model->InsertChildMesh(nullptr, ok.c_str(), L"machine", true, false);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(HostFind(m->pFrameRoot, "tri"), nullptr);
}

TEST_F(Scene, MeshRecordsMatricesAndChildMeshes) {
  CMeshInfo* machine = Load(L"\\models\\lathe_flat.x");
  ASSERT_NE(machine, nullptr);
  CMeshInfo* wheel = model->InsertChildMesh(machine, Stage(L"\\models\\qvz.x").c_str(), L"wheelhandle", false, true);
  CMeshInfo* clamp = model->InsertChildMesh(machine, Stage(L"\\res\\clamp_3jaw.x").c_str(), L"clamp", false, false);
  ASSERT_NE(wheel, nullptr);
  ASSERT_NE(clamp, nullptr);
  EXPECT_EQ(model->GetMeshInfo(1, true), wheel);
  EXPECT_EQ(model->GetMeshData(1), wheel->pFrameRoot);
  // A child follows its parent: placement x parent's world.
  D3DXMatrixTranslation(&wheel->matMesh[3], 100, 20, 0);
  D3DXMatrixRotationY(&machine->matMesh[1], 0.5f);
  model->UpdateMeshMatrices();
  D3DXMATRIX expect = wheel->matMesh[3] * wheel->matMesh[1] * machine->matMesh[0];
  EXPECT_EQ(memcmp(&expect, &wheel->matMesh[0], sizeof expect), 0);
  // The clamp goes and leaves its matrices behind; the other meshes stay.
  clamp->dwState[3] = 77;
  D3DXMatrixTranslation(&clamp->matMesh[3], 5, 6, 7);
  CMeshInfo removed;
  EXPECT_TRUE(model->DeleteMesh(L"clamp", &removed));
  EXPECT_EQ(removed.dwState[3], 77u);
  EXPECT_FLOAT_EQ(removed.matMesh[3]._43, 7.0f);
  EXPECT_EQ(removed.pFrameRoot, nullptr);
  EXPECT_EQ(model->GetMeshCount(), 2);
  EXPECT_FALSE(model->DeleteMesh(L"clamp", &removed));
  // The view-plane reset clears the user's turn and the child placement.
  model->RotationReset((BYTE)1);
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  EXPECT_EQ(memcmp(&id, model->GetMeshMatrix(0, 0), sizeof id), 0);
  EXPECT_EQ(memcmp(&id, &wheel->matMesh[3], sizeof id), 0);
  // Object coordinates keep their address across a reload.
  D3DXMATRIX* mouth = model->GetObjectCoord(L"coolantmouth");
  model->DeleteNode();
  ASSERT_NE(Load(L"\\models\\mill.x"), nullptr);
  EXPECT_EQ(model->GetObjectCoord(L"COOLANTMOUTH"), mouth);
  EXPECT_FLOAT_EQ(mouth->_41, HostFind(model->GetMeshData(0), "coolantmouth")->PartMatrix._41);
}

TEST_F(Scene, HighlightElementsRepaintTheirFrame) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  D3DXFRAME_EXTENDED* lamp = HostFind(model->GetMeshData(0), "CW");
  ASSERT_EQ(model->AddHighlightElement(HostFind(model->GetMeshData(0), "alarm_lamp")), 0);
  ASSERT_EQ(model->AddHighlightElement(lamp), 1);
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  POINT p = ProjectedCentre("CW");
  auto pixel = [&]() -> DWORD {
    model->QuitEngine();  // frames drawn here, one at a time
    EXPECT_TRUE(model->RunFrameNow());
    int w, h;
    std::vector<DWORD> px;
    if (!model->GetLastCapture(w, h, px) || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return 0;
    return px[(size_t)p.y * w + p.x];
  };
  DWORD off = pixel();
  D3DMATERIAL9 red{};
  red.Diffuse = D3DXCOLOR(1, 0, 0, 1);
  red.Ambient = D3DXCOLOR(0.3f, 0, 0, 1);
  red.Emissive = D3DXCOLOR(1.0f, 0, 0, 1);  // bright whatever the lights do
  model->ExclusiveHighLight(1, red, true);
  DWORD on = pixel();
  EXPECT_GE((on >> 16) & 0xFF, 240u) << std::hex << on;
  EXPECT_LT((on >> 8) & 0xFF, 40u) << std::hex << on;
  EXPECT_NE(on, off);
  model->ExclusiveHighLight(1, red, false);
  EXPECT_EQ(pixel(), off);
  model->ExclusiveHighLight(7, red, true);  // no such element: ignored
}

// Under Wine the device shows a frame from a thread of its own; the program moves and restacks
// windows once a frame returns, and the two must not meet on the X connection. So a frame is on
// the screen when the frame call returns: read from the screen at once, each of a run of frames
// in a new colour shows its own, never the one before.
TEST_F(Scene, AFrameIsOnTheScreenWhenItsCallReturns) {
  ASSERT_TRUE(model->StartEngine());
  model->QuitEngine();  // frames drawn here, one at a time
  RECT rc;
  ASSERT_TRUE(::GetWindowRect(hwnd, &rc));
  const POINT at = {rc.left + 20, rc.top + 20};
  HDC screen = ::GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  int late = 0;
  for (int i = 0; i < 24; ++i) {
    const BYTE r = static_cast<BYTE>(i % 2 ? 0xE0 : 0x10), g = static_cast<BYTE>(i * 10), b = static_cast<BYTE>(0xF0 - i * 8);
    model->m_dwBkColor = D3DCOLOR_XRGB(r, g, b);
    ASSERT_TRUE(model->RunFrameNow());
    const COLORREF seen = ::GetPixel(screen, at.x, at.y);
    if (std::abs(GetRValue(seen) - r) > 8 || std::abs(GetGValue(seen) - g) > 8 || std::abs(GetBValue(seen) - b) > 8) ++late;
  }
  ::ReleaseDC(nullptr, screen);
  model->m_dwBkColor = kClear;
  EXPECT_EQ(late, 0) << "frames not yet on the screen when their call returned";
}

TEST(EngineMath, RadiansSubViewsAndScreenPoints) {
  const float pi = 3.14159265f;
  struct Case { float ref, a, expect; } cases[] = {
      {0, 0.5f, 0.5f}, {3.0f, -3.0f, -3.0f + 2 * pi}, {-3.0f, 3.0f, 3.0f - 2 * pi}, {10.0f, 0.0f, 4 * pi}};
  for (const auto& c : cases) {
    float a = c.a;
    CheckRadian(c.ref, a);
    EXPECT_NEAR(a, c.expect, 1e-4f);
    EXPECT_LE(fabsf(a - c.ref), pi + 1e-4f);
  }
  D3DVIEWPORT9 sub = {400, 300, 600, 450, -0.888f, 0.112f};
  POINT p = SubViewToScreen(POINT{700, 525}, &sub, 1000, 750);
  EXPECT_EQ(p.x, 500);
  EXPECT_EQ(p.y, 375);
  // A point projected and brought back at its depth is where it was.
  D3DXMATRIX view, proj, id;
  D3DXVECTOR3 eye(0, 0, -250), at(0, 0, 0), up(0, 1, 0), world(12, -7, 0), screen;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, pi / 5, 4.0f / 3, 1, 30000);
  D3DXMatrixIdentity(&id);
  D3DVIEWPORT9 vp = {0, 0, 800, 600, 0, 1};
  D3DXVec3Project(&screen, &world, &vp, &proj, &view, &id);
  D3DXVECTOR3 back = ScreenToWorld(POINT{(LONG)lroundf(screen.x), (LONG)lroundf(screen.y)}, &vp, &proj, &view, &id, -250);
  EXPECT_NEAR(back.x, 12, 0.5);
  EXPECT_NEAR(back.y, -7, 0.5);
  EXPECT_NEAR(back.z, 0, 0.01);
  // The angle of a point straight right of a part's centre is 0, straight above pi/2.
  D3DXMATRIX part;
  D3DXMatrixTranslation(&part, 12, -7, 0);
  EXPECT_NEAR(GetRadian(&part, &vp, POINT{(LONG)screen.x + 50, (LONG)screen.y}, &proj, &view, &id), 0, 0.05);
  EXPECT_NEAR(GetRadian(&part, &vp, POINT{(LONG)screen.x, (LONG)screen.y - 50}, &proj, &view, &id), pi / 2, 0.05);
}

// A part turned about x by the old angle minus the new one follows the pointer round its centre,
// whether the model's x axis points away from the eye (the handwheel's) or towards it.
TEST(EngineMath, APartTurnedByTheAngleDifferenceFollowsThePointer) {
  const float pi = 3.14159265f;
  D3DXMATRIX view, proj, part;
  D3DXVECTOR3 eye(0, 0, -250), at(0, 0, 0), up(0, 1, 0), centre(0, 0, 0), c;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, pi / 5, 4.0f / 3, 1, 30000);
  D3DXMatrixIdentity(&part);
  D3DVIEWPORT9 vp = {0, 0, 800, 600, 0, 1};
  for (float face : {-pi / 2, pi / 2}) {
    D3DXMATRIX world;
    D3DXMatrixRotationY(&world, face);
    D3DXVec3Project(&c, &centre, &vp, &proj, &view, &world);
    // The rim point under the pointer at the right of the centre.
    D3DXVECTOR3 rim(0, 0, 30), s;
    D3DXVec3Project(&s, &rim, &vp, &proj, &view, &world);
    if (s.x < c.x) rim.z = -30;
    // Turned by -pi/2 about y the model's x points away from the eye at -z.
    EXPECT_EQ(XAxisPointsAway(&view, &world), face < 0) << "face " << face;
    struct Move {
      POINT to;
      float dx, dy;  // where the rim point must be seen from the centre afterwards
    } moves[] = {{{(LONG)c.x, (LONG)c.y - 60}, 0, -1}, {{(LONG)c.x, (LONG)c.y + 60}, 0, 1}, {{(LONG)c.x - 60, (LONG)c.y}, -1, 0}};
    for (const Move& m : moves) {
      const float from = GetRadian(&part, &vp, POINT{(LONG)c.x + 60, (LONG)c.y}, &proj, &view, &world);
      float to = GetRadian(&part, &vp, m.to, &proj, &view, &world);
      CheckRadian(from, to);
      D3DXMATRIX turn;
      D3DXMatrixRotationX(&turn, from - to);
      D3DXVECTOR3 turned, seen;
      D3DXVec3TransformCoord(&turned, &rim, &turn);
      D3DXVec3Project(&seen, &turned, &vp, &proj, &view, &world);
      const float len = std::hypot(seen.x - c.x, seen.y - c.y);
      ASSERT_GT(len, 1.0f);
      const D3DXVECTOR2 dir((seen.x - c.x) / len, (seen.y - c.y) / len);
      EXPECT_NEAR(dir.x, m.dx, 0.05f) << "face " << face << " to " << m.to.x << "," << m.to.y;
      EXPECT_NEAR(dir.y, m.dy, 0.05f) << "face " << face << " to " << m.to.x << "," << m.to.y;
      // The turn the eye sees, clockwise from the right of the centre: the angle's step, its sign
      // set by the facing.
      const float clockwise = XAxisPointsAway(&view, &world) ? to - from : from - to;
      float shown = -std::atan2(-dir.y, dir.x);
      CheckRadian(clockwise, shown);
      EXPECT_NEAR(clockwise, shown, 0.05f) << "face " << face << " to " << m.to.x << "," << m.to.y;
    }
  }
}

class Chips : public PSystem {
 public:
  using PSystem::PSystem;
  void InitParticle(Attribute& a) override {
    a._position = D3DXVECTOR3(0, 0, 0);
    a._initTime = mTime;
    a._lifeTime = GetRandomFloat(1.0f, 1.5f);
    a._color = 0xFFFFFFFF;
    a._size = GetRandomFloat(180, 250);
    a._velocity = D3DXVECTOR3(GetRandomFloat(-85.5f, 85.5f), GetRandomFloat(80, 100), GetRandomFloat(-85.5f, 85.5f));
  }
};

TEST_F(Scene, ParticlesRespectTheirPoolAndLifetimeAndDraw) {
  D3DXVECTOR3 lo(-FLT_MAX, -FLT_MAX, -FLT_MAX), hi(FLT_MAX, FLT_MAX, FLT_MAX);
  Chips chips(model->m_pDevice, hwnd, Stage(L"\\coolant\\sprinkler.fx").c_str(), L"SprinklerTech",
              Stage(L"\\coolant\\chips.dds").c_str(), D3DXVECTOR3(0, 150, 0), lo, hi, 12, 0.001f);
  for (int i = 0; i < 10; i++) chips.update(0.016f);
  EXPECT_EQ(chips.LiveCount(), 0) << "no emission before Start";
  chips.Start();
  for (int i = 0; i < 50; i++) {
    chips.update(0.016f);
    EXPECT_LE(chips.LiveCount(), 12);
  }
  EXPECT_EQ(chips.LiveCount(), 12);
  chips.Stop();
  for (int i = 0; i < 100; i++) chips.update(0.02f);
  EXPECT_EQ(chips.LiveCount(), 0) << "particles outlive their 1.5 s";
  // Drawing with a missing effect and texture still works.
  Chips plain(model->m_pDevice, hwnd, L"Z:\\nowhere.fx", L"SprinklerTech", L"Z:\\nowhere.dds", D3DXVECTOR3(0, 0, 0), lo,
              hi, 200, 0.03f);
  plain.Start();
  plain.update(0.1f);
  EXPECT_GT(plain.LiveCount(), 0);
  // Both draw over an empty scene: without texture as plain squares, with it as chips.
  chips.Start();
  chips.update(0.1f);
  _CAMERA* cam = model->GetCamera(0);
  for (Chips* sys : {&plain, &chips}) {
    sys->mWorld = *D3DXMatrixScaling(&sys->mWorld, 5, 5, 5);
    model->onRenderScene = [&] { sys->draw(cam->matView, cam->matProj, cam->vEye); };
    model->SetCaptureFrames(true);
    ASSERT_TRUE(model->RunFrameNow());
    EXPECT_GT(Coverage(), 0.001) << (sys == &plain ? "plain" : "textured") << " particles left no mark";
  }
}

TEST_F(Scene, SoundsKeepTheirIndicesAndMissingFilesStaySilent) {
  const wchar_t* files[] = {L"\\wav\\ms.wav", L"\\wav\\door.wav", L"\\wav\\turret.wav", L"\\wav\\jog.wav",
                            L"\\wav\\machining.wav"};
  int first = model->CreateSound(Stage(files[0]).c_str(), 1);
  for (int i = 1; i < 5; i++) EXPECT_EQ(model->CreateSound(Stage(files[i]).c_str(), i >= 3), first + i);
  int missing = model->CreateSound(L"Z:\\nowhere.wav", 0);
  EXPECT_EQ(missing, first + 5);
  EngineLog_Enable(true);
  EngineLog_Take();
  model->SetVolume(3, 90);
  std::thread([&] { model->sdPlay((BYTE)first, 1); }).join();
  auto calls = EngineLog_Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "SetVolume(3,90) @" + std::to_string(GetCurrentThreadId()));
  EXPECT_EQ(calls[1].rfind("sdPlay(" + std::to_string(first) + ",1) @", 0), 0u) << calls[1];
  EXPECT_NE(calls[1], "sdPlay(" + std::to_string(first) + ",1) @" + std::to_string(GetCurrentThreadId()));
  EngineLog_Enable(false);
  model->sdPlay((BYTE)missing, 1);
  model->sdPlay(200, 1);  // no such sound
  EXPECT_TRUE(model->IsSoundPlaying((BYTE)first));
  model->EnableSound(false);
  EXPECT_FALSE(model->IsSoundPlaying((BYTE)first));
  model->EnableSound(true);
  model->sdPlay((BYTE)first, 0);
  EXPECT_FALSE(model->IsSoundPlaying((BYTE)first));
}

TEST_F(Scene, OverlayDialogFoldsFromItsCaptionAndPassesBodyClicksOn) {
  CD3DDialog dlg;
  ASSERT_TRUE(dlg.Create(model->m_pDevice, nullptr));
  dlg.Resize(640, 480);
  dlg.SetWindowPos(10, 40, 80, 80);
  EXPECT_FLOAT_EQ(dlg.m_x, 10 - 320.0f);
  EXPECT_FLOAT_EQ(dlg.m_y, 240 - 40 - 80.0f);
  // caption bar above the body: press and release without moving folds the panel
  EXPECT_EQ(dlg.HandleMouseMessages(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30)), 0);
  EXPECT_EQ(dlg.HandleMouseMessages(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 30)), 0);
  EXPECT_EQ(dlg.m_bTransition, 2);
  for (int i = 0; i < 20; i++) dlg.FrameMove(0.05f);
  EXPECT_EQ(dlg.m_bFolded, 1);
  EXPECT_EQ(dlg.m_bTransition, 0);
  dlg.m_bFolded = 0;
  dlg.FrameMove(0.01f);
  EXPECT_EQ(dlg.HandleMouseMessages(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 80)), 0);
  EXPECT_NE(dlg.HandleMouseMessages(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 80)), 0);
  EXPECT_NE(dlg.HandleMouseMessages(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 400)), 0);
  // a check box child toggles and tells its parent
  struct Parent : CD3DDialog {
    int clicks = 0;
    void OnChildCtrlClicked() override { clicks++; }
  } parent;
  parent.Create(model->m_pDevice, nullptr);
  parent.Resize(640, 480);
  parent.SetWindowPos(120, 330, 400, 150);
  CD3DCheckBox box;
  box.Create(model->m_pDevice, &parent);
  box.Resize(640, 480);
  box.SetWindowPos(90, 125, 150, 20);
  EXPECT_EQ(box.HandleMouseMessages(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(215, 465)), 0);
  EXPECT_EQ(box.HandleMouseMessages(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(215, 465)), 0);
  EXPECT_EQ(box.m_bChecked, 1);
  EXPECT_EQ(parent.clicks, 1);
  ASSERT_EQ(model->m_pDevice->BeginScene(), D3D_OK);
  parent.Render();
  box.Render();
  dlg.Render();
  model->m_pDevice->EndScene();
}

}  // namespace
}  // namespace enginetest
