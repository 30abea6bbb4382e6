// Engine.dll under Wine: the shipped models and their frame names, frames read back from the
// back buffer (screenshots kept in <build>/screenshots), picking through real mouse messages and
// the handwheel sub-view.
#include "engine_fixture.h"

namespace enginetest {
namespace {

// Every machine model must contain these names, whatever the catalogue lists for it. The test adds
// station1 for lathes, and it exempts worktable and coolantmouth from the mesh checks.
const char* const kHostFrames[] = {"HandleRack", "CW", "CCW", "doorknob", "knobleft", "knobright", "worktable",
                                   "coolantmouth", "mainspindle"};

TEST_F(Scene, EveryShippedModelLoadsWithEveryFrameNameTheHostAndCatalogueUse) {
  auto catalogue = CatalogueFrames();
  ASSERT_EQ(catalogue.size(), 3u) << "machines.json should name three model files";
  for (const auto& entry : catalogue) {
    // Widening copies one char to one wchar_t with no decoding, so it suits only model names in
    // plain ASCII.
    std::wstring rel = L"\\models" + std::wstring(entry.first.begin(), entry.first.end());
    CMeshInfo* mesh = Load(rel.c_str());
    ASSERT_NE(mesh, nullptr) << entry.first;
    // Going through a set merges names that both the catalogue and the host list hold, so each is
    // looked up once per model.
    std::set<std::string> wanted(entry.second);
    wanted.insert(std::begin(kHostFrames), std::end(kHostFrames));
    if (entry.first.find("lathe") != std::string::npos) wanted.insert("station1");
    for (const std::string& name : wanted) {
      D3DXFRAME_EXTENDED* f = HostFind(mesh->pFrameRoot, name);
      EXPECT_NE(f, nullptr) << entry.first << " lacks frame " << name;
      // worktable and coolantmouth only have to exist as frames. Any other wanted frame must carry
      // a mesh with at least one face.
      if (f && name != "worktable" && name != "coolantmouth") {
        ASSERT_NE(f->pMeshContainer, nullptr) << name;
        ID3DXMesh* m = f->pMeshContainer->MeshData.pMesh;
        ASSERT_NE(m, nullptr) << name;
        EXPECT_GT(m->GetNumFaces(), 0u) << name;
        // Only the size of a vertex is compared, so any 32-byte layout passes, for example 12 for
        // a position, 12 for a normal and 8 for one texture pair.
        EXPECT_EQ(D3DXGetFVFVertexSize(m->GetFVF()), 32u);
      }
    }
    // The host's object coordinates resolve to the frames' places.
    D3DXMATRIX* spindle = model->GetObjectCoord(L"mainspindle");
    D3DXFRAME_EXTENDED* sf = HostFind(mesh->pFrameRoot, "mainspindle");
    ASSERT_NE(sf, nullptr);
    // _41 and _43 are the x and z of the translation row. The height in _42 is not compared.
    EXPECT_FLOAT_EQ(spindle->_41, sf->PartMatrix._41);
    EXPECT_FLOAT_EQ(spindle->_43, sf->PartMatrix._43);
    // Emptying the scene here lets the next model load alone. The mesh, sf and spindle pointers
    // belong to this pass and must not be used after it.
    model->DeleteNode();
    EXPECT_EQ(model->GetMeshCount(), 0);
  }
  CMeshInfo* wheel = model->InsertChildMesh(nullptr, Stage(L"\\models\\qvz.x").c_str(), L"wheelhandle", false, true);
  ASSERT_NE(wheel, nullptr);
  for (const char* name : {"wheel", "scale", "text", "switch1", "point1", "switch2", "point2", "cycstart", "feedhold"})
    EXPECT_NE(HostFind(wheel->pFrameRoot, name), nullptr) << "qvz.x lacks " << name;
  for (const wchar_t* rel : {L"\\models\\screw.x", L"\\res\\clamp_3jaw.x", L"\\res\\clamp_4jaw.x", L"\\res\\vise.x"}) {
    CMachineSimpleMesh simple;
    simple.m_bLit = 1;
    EXPECT_TRUE(simple.LoadSimply(Stage(rel).c_str(), model->m_pDevice));
  }
}

// Model files write '.' for the decimal point: a user's comma locale must not change a frame's
// place or a mesh's size.
TEST_F(Scene, ModelsLoadAlikeUnderACommaLocale) {
  // An ASSERT inside the lambda returns from the lambda alone, not from the test. A failed read
  // therefore leaves its vector empty or short, which the checks on the two vectors have to catch.
  auto read = [&](std::vector<float>& out) {
    CMeshInfo* mesh = Load(L"\\models\\lathe_flat.x");
    ASSERT_NE(mesh, nullptr);
    for (const char* name : {"turret", "mainspindle", "door_left"}) {
      D3DXFRAME_EXTENDED* f = HostFind(mesh->pFrameRoot, name);
      ASSERT_NE(f, nullptr) << name;
      for (float v : {f->PartMatrix._41, f->PartMatrix._42, f->PartMatrix._43}) out.push_back(v);
      if (f->pMeshContainer && f->pMeshContainer->MeshData.pMesh) {
        ID3DXMesh* m = f->pMeshContainer->MeshData.pMesh;
        D3DXVECTOR3 lo, hi;
        void* vb = nullptr;
        ASSERT_TRUE(SUCCEEDED(m->LockVertexBuffer(D3DLOCK_READONLY, &vb)));
        // The cast works because the position comes first in an FVF vertex. The stride taken from
        // the FVF steps over the normals and other fields between positions.
        D3DXComputeBoundingBox(static_cast<D3DXVECTOR3*>(vb), m->GetNumVertices(), D3DXGetFVFVertexSize(m->GetFVF()),
                               &lo, &hi);
        m->UnlockVertexBuffer();
        for (float v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) out.push_back(v);
      }
    }
    model->DeleteNode();
  };
  std::vector<float> plain, comma;
  read(plain);
  {
    // The inner block limits the comma locale's lifetime to the second read, so the locale object
    // is gone before the comparisons run.
    testsupport::CommaLocale locale;
    ASSERT_TRUE(locale.ok()) << "the test bed has no comma locale";
    read(comma);
  }
  ASSERT_FALSE(plain.empty());
  // Exact equality is intended: the same digits parsed in the same way give the same floats, so no
  // tolerance is needed.
  EXPECT_EQ(plain, comma);
  bool fractional = false;
  // A parser that stops at '.' would turn 12.5 into 12 but leave 12.0 unharmed. At least one value
  // with a fraction is needed for the comparison to prove anything.
  for (float v : plain) fractional = fractional || v != std::floor(v);
  EXPECT_TRUE(fractional) << "the check needs numbers with decimals";
}

TEST_F(Scene, RenderedFrameOfEachMachineShowsTheMachineAndIsKept) {
  std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  // The result is ignored because the call also fails when the folder is already there. The save
  // further down is what gets checked.
  CreateDirectoryW(shots.c_str(), nullptr);
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  for (const wchar_t* name : {L"lathe_flat", L"lathe_slant", L"mill"}) {
    ASSERT_NE(Load((std::wstring(L"\\models\\") + name + L".x").c_str()), nullptr);
    // The engine is already running when the model is loaded, so the test waits for new frames
    // before measuring; an older capture could still show the previous scene.
    ASSERT_TRUE(WaitFrames(3));
    double cover = Coverage();
    EXPECT_GT(cover, 0.25) << "machine barely visible";
    EXPECT_LT(cover, 0.999) << "nothing but the machine: the camera is inside it";
    EXPECT_TRUE(model->SaveLastCaptureBmp((shots + L"\\" + name + L".bmp").c_str()));
    model->DeleteNode();
  }
  // The last pass has deleted its model, so these frames must show almost pure background. This
  // also shows that the coverage measured above came from the machines.
  ASSERT_TRUE(WaitFrames(2));
  EXPECT_LT(Coverage(), 0.02) << "an empty scene shows only the background";
}

TEST_F(Scene, PickingAtAPartsProjectedCentreReportsItsFrameName) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(1));
  for (const char* name : {"doorknob", "CW", "knobleft", "estop", "alarm_lamp"}) {
    POINT p = ProjectedCentre(name);
    // A negative x is treated as no usable point, and the test stops before sending the mouse
    // there.
    ASSERT_GE(p.x, 0) << name;
    model->parts.clear();
    // SendMessageW returns only after the window procedure has handled the message, so the parts
    // list can be read straight after the third message without waiting for a frame.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x + 1, p.y));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x + 1, p.y));
    ASSERT_EQ(model->parts.size(), 3u) << name;
    EXPECT_EQ(model->parts[0], std::make_pair(std::string("click"), std::string(name)));
    EXPECT_EQ(model->parts[1], std::make_pair(std::string("drag"), std::string(name)));
    EXPECT_EQ(model->parts[2], std::make_pair(std::string("release"), std::string(name)));
  }
  // A double click arrives as press, release, double click, release: two releases in all.
  POINT p = ProjectedCentre("CW");
  model->parts.clear();
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
    SendMessageW(hwnd, m, m == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
  std::vector<std::string> hooks;
  for (auto& e : model->parts) hooks.push_back(e.first);
  EXPECT_EQ(hooks, (std::vector<std::string>{"click", "release", "double", "release"}));

  // The background picks nothing; dragging there turns the machine instead.
  model->parts.clear();
  // The matrix is copied by value, because the drag changes what the pointer refers to and the
  // comparison needs the old numbers.
  D3DXMATRIX before = *model->GetMeshMatrix(0, 1);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 3));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(40, 3));
  EXPECT_TRUE(model->parts.empty());
  EXPECT_NE(memcmp(&before, model->GetMeshMatrix(0, 1), sizeof before), 0);

  // A hidden part is not picked: the ray goes on to what lies behind it.
  model->RestoreMatrix();
  // The knob's place is worked out while it is still visible, and only then is it hidden, so the
  // ray passes through the spot where it would have been hit.
  POINT knob = ProjectedCentre("doorknob");
  FindFrame(model->GetMeshData(0), "doorknob")->bVisible = 0;
  CMeshInfo* mesh = nullptr;
  D3DXFRAME_EXTENDED* frame = nullptr;
  // Picking nothing is accepted too. The only wrong outcome is to get the hidden doorknob back.
  if (model->PickAt(knob, &mesh, &frame)) {
    EXPECT_STRNE(frame->Name, "doorknob");
  }
}

TEST_F(Scene, HandwheelSubViewDrawsAndPicksItsButtons) {
  CMeshInfo* machine = Load(L"\\models\\lathe_flat.x");
  ASSERT_NE(machine, nullptr);
  CMeshInfo* wheel = model->InsertChildMesh(machine, Stage(L"\\models\\qvz.x").c_str(), L"wheelhandle", false, true);
  ASSERT_NE(wheel, nullptr);
  const int W = 640, H = 480;
  D3DVIEWPORT9 vp;
  // For the 640 x 480 window this gives a 384 x 288 sub-view whose corner is at (256, 192), so it
  // ends exactly at the window's right and bottom edges.
  vp.Width = (DWORD)(0.6 * W);
  vp.Height = (DWORD)(0.6 * H);
  vp.X = W - vp.Width;
  vp.Y = H - vp.Height;
  vp.MinZ = -0.888f;
  vp.MaxZ = 0.112f;
  _CAMERA* cam = model->GetCamera(1);
  D3DXMATRIX id, ry, rx, rz, t, world;
  D3DXMatrixIdentity(&id);
  // With those sizes the point is (384 + 153, 288 + 43) = (537, 331), the fractions being cut off,
  // which lies inside the sub-view.
  POINT at = {(LONG)vp.Width + (LONG)(0.4 * vp.Width), (LONG)vp.Height + (LONG)(0.15 * vp.Height)};
  D3DXVECTOR3 q = ScreenToWorld(at, &vp, &cam->matProj, &cam->matView, &id, cam->vEye.z);
  D3DXMatrixRotationY(&ry, -D3DX_PI / 2);
  D3DXMatrixRotationX(&rx, D3DX_PI / 8);
  D3DXMatrixRotationZ(&rz, D3DX_PI / 16);
  D3DXMatrixTranslation(&t, q.x, q.y, q.z);
  // D3DX matrices apply from left to right: the wheel is turned about its own origin first and
  // then moved to q. With the translation earlier, the rotations would swing it away from that
  // point.
  world = id * ry * rx * rz * t;
  wheel->pMesh->FrameMove(0.0, &world, &cam->matProj, &cam->matView);
  model->onRenderScene = [&] {
    model->SelCamera(1);
    model->m_pDevice->SetViewport(&vp);
    wheel->pMesh->Render(false);
  };
  model->onHitTestHandwheel = [&](POINT pt, float& d, bool& hit) {
    // Two bounds are enough because the sub-view reaches the window's right and bottom edges. A
    // point outside leaves d and hit as they were.
    if (pt.x < (LONG)vp.X || pt.y < (LONG)vp.Y) return false;
    // DisplayFrameName is given no viewport, so the point is first converted from the sub-view to
    // the full scene's size.
    POINT p = SubViewToScreen(pt, &vp, model->m_nSceneWidth, model->m_nSceneHeight);
    model->DisplayFrameName(wheel->pFrameRoot, &cam->matView, &cam->matProj, D3DXVECTOR3((float)p.x, (float)p.y, 0), d,
                            &wheel->pPickedFrame, hit);
    return hit;
  };
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(3));
  std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  model->SaveLastCaptureBmp((shots + L"\\handwheel.bmp").c_str());
  int w, h;
  std::vector<DWORD> px;
  ASSERT_TRUE(model->GetLastCapture(w, h, px));
  int yellow = 0;
  for (int y = (int)vp.Y; y < h; y++)
    for (int x = (int)vp.X; x < w; x++) {
      DWORD c = px[(size_t)y * w + x];
      if (((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) > 110 && (c & 0xFF) < 90) yellow++;
    }
  EXPECT_GT(yellow, 500) << "the pendant body is not in its sub-view";
  for (const char* name : {"cycstart", "feedhold", "wheel", "switch1"}) {
    D3DXFRAME_EXTENDED* f = FindFrame(wheel->pFrameRoot, name);
    ASSERT_NE(f, nullptr);
    auto* mc = static_cast<D3DXMESHCONTAINER_EXTENDED*>(f->pMeshContainer);
    // The box starts inside out, so the first vertex sets both corners and the later ones only
    // widen it.
    D3DXVECTOR3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX), c, s;
    for (const auto& v : *mc->pPositions) {
      D3DXVec3Minimize(&lo, &lo, &v);
      D3DXVec3Maximize(&hi, &hi, &v);
    }
    c = (lo + hi) * 0.5f;
    c.x = lo.x;  // the face looks to negative x
    // The frame's own matrix comes first and the wheel's placement second, matching the world
    // matrix handed to FrameMove.
    D3DXMATRIX fw = f->CombinedTransformationMatrix * world;
    D3DXVec3Project(&s, &c, &vp, &cam->matProj, &cam->matView, &fw);
    model->parts.clear();
    // The projection already includes the sub-view's offset, so s is in window pixels and can go
    // straight into a mouse message after rounding.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(lroundf(s.x), lroundf(s.y)));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(lroundf(s.x), lroundf(s.y)));
    ASSERT_EQ(model->parts.size(), 2u) << name;
    std::string got = model->parts[0].second;
    if (std::string(name) == "switch1")  // the pointer lies on its knob; the host treats both alike
      EXPECT_TRUE(got == "switch1" || got == "point1") << got;
    else
      EXPECT_EQ(got, name);
  }
}

TEST_F(Scene, TextsShadowAxesAndParticlesDraw) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  // The effect is loaded, then asked for from a missing path, then loaded again, so drawing goes
  // on after a refused load. Whether the real file loads is printed, not required.
  bool fx = model->InitializeEffect(Stage(L"\\effect\\shadowvolume.fx").c_str());
  printf("shadow effect %s\n", fx ? "loaded" : "not loaded: fixed-function shadow");
  EXPECT_FALSE(model->InitializeEffect(L"Z:\\nowhere\\shadowvolume.fx"));
  fx = model->InitializeEffect(Stage(L"\\effect\\shadowvolume.fx").c_str());
  model->CreateCoord("Z", "Y", "X");
  CMachineTexts text;
  ASSERT_TRUE(text.Create(model->m_pDevice, L"Arial", 25, true, 250, 45));
  text.m_bShadowText = 0;
  D3DXVECTOR3 lo(-FLT_MAX, -FLT_MAX, -FLT_MAX), hi(FLT_MAX, FLT_MAX, FLT_MAX);
  PSystem coolant(model->m_pDevice, hwnd, Stage(L"\\coolant\\sprinkler.fx").c_str(), L"SprinklerTech",
                  Stage(L"\\coolant\\bolt.dds").c_str(), D3DXVECTOR3(0, 0, 0), lo, hi, 200, 0.03f);
  coolant.setWorldMtx(model->GetObjectCoord(L"coolantmouth"));
  coolant.Start();
  model->onRenderScene = [&] {
    // The matrix is rebuilt each frame, the nozzle's place first and then the machine's, so the
    // spray follows the machine. The update step is a fixed 0.05 per frame, independent of the
    // clock.
    coolant.mWorld = *coolant.m_pAttach * *model->GetMeshMatrix(0, 0);
    coolant.update(0.05f);
    _CAMERA* c = model->GetCamera(0);
    coolant.draw(c->matView, c->matProj, c->vEye);
  };
  RECT box = {195, 10, 445, 55};
  model->onRender2D = [&] { text.DrawText(L"OVER TRAVEL", box, 0, 0xFFFF0000); };
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(3));
  int w, h;
  std::vector<DWORD> px;
  ASSERT_TRUE(model->GetLastCapture(w, h, px));
  int red = 0;
  for (int y = box.top; y < box.bottom; y++)
    for (int x = box.left; x < box.right; x++) {
      DWORD c = px[(size_t)y * w + x];
      if (((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) < 80) red++;
    }
  EXPECT_GT(red, 100) << "the text did not show";
  // Coverage is taken before the shadow is switched on, and the wait that follows makes sure the
  // second measurement comes from frames drawn with it.
  double without = Coverage();
  model->ShowShadowVolume(true);
  ASSERT_TRUE(WaitFrames(3));
  EXPECT_GT(Coverage(), without) << "the shadow should darken floor around the machine";
  EXPECT_GT(coolant.LiveCount(), 0);
  std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  model->SaveLastCaptureBmp((shots + L"\\extras.bmp").c_str());
  // The hooks hold text, coolant and box by reference, so drawing is stopped while these locals
  // still exist.
  model->QuitEngine();
}

// A panel's content hook draws in the panel's own space (pixels from the viewport's centre, y up)
// over a scene a perspective camera drew, and the scene's camera is back afterwards.
TEST_F(Scene, PanelContentDrawsInThePanelOverThe3DScene) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  struct Panel : CD3DDialog {
    void OnRenderContent() override {
      struct V {
        float x, y, z;
        D3DCOLOR c;
      } v[4] = {{0, 0, 0, 0xFF00FF00}, {0, m_h, 0, 0xFF00FF00}, {m_w, 0, 0, 0xFF00FF00}, {m_w, m_h, 0, 0xFF00FF00}};
      m_pDevice->SetTransform(D3DTS_WORLD, &m_matWorld);
      // With lighting off and no texture, the vertex colour reaches the screen unchanged, which
      // the exact match on green further down relies on.
      m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
      m_pDevice->SetTexture(0, nullptr);
      m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
      m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V));
    }
  } panel;
  ASSERT_TRUE(panel.Create(model->m_pDevice, nullptr));
  panel.SetBkColor(0xFF000080);
  panel.Resize(640, 480);
  panel.SetWindowPos(40, 60, 80, 80);
  bool cameraKept = true;
  model->onRender2D = [&] {
    D3DXMATRIX before, after;
    model->m_pDevice->GetTransform(D3DTS_PROJECTION, &before);
    panel.Render();
    model->m_pDevice->GetTransform(D3DTS_PROJECTION, &after);
    // The flag can only go from true to false, so one frame that loses the projection fails the
    // test even if later frames keep it.
    cameraKept = cameraKept && memcmp(&before, &after, sizeof before) == 0;
  };
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(3));
  int w, h;
  std::vector<DWORD> px;
  ASSERT_TRUE(model->GetLastCapture(w, h, px));
  auto green = [&](int x, int y) { return (px[(size_t)y * w + x] & 0xFFFFFF) == 0x00FF00; };
  int inside = 0, outside = 0, samples = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const bool in = x >= 40 && x < 120 && y >= 60 && y < 140;
      // The core is the panel less two pixels on each side, 76 x 76 = 5776 samples. The ring
      // between core and edge is not judged, so rounding at the border does not matter.
      const bool core = x >= 42 && x < 118 && y >= 62 && y < 138;
      if (core) samples++, inside += green(x, y) ? 1 : 0;
      if (!in) outside += green(x, y) ? 1 : 0;
    }
  EXPECT_EQ(inside, samples) << "the content did not cover the panel's body";
  EXPECT_EQ(outside, 0) << "the content drawn outside the panel";
  EXPECT_TRUE(cameraKept) << "the scene's projection was not given back";
  model->QuitEngine();
}

// One text object drawing several texts a frame (a panel's caption and its body, the three axis
// names) keeps each text's own pixels, also once more texts than it keeps have come and gone.
TEST_F(Scene, OneTextObjectDrawsSeveralTextsEachFrame) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  CMachineTexts text;
  ASSERT_TRUE(text.Create(model->m_pDevice, L"Arial", 25, true, 200, 40));
  struct Line {
    const wchar_t* words;
    RECT box;
    D3DCOLOR colour;
  };
  // The first two lines share their words and differ only in colour, so a kept text looked up by
  // its words alone would appear in the wrong colour.
  std::vector<Line> lines = {{L"OVER TRAVEL", {20, 10, 220, 50}, 0xFFFF0000},
                             {L"OVER TRAVEL", {20, 60, 220, 100}, 0xFF00FF00},
                             {L"READY", {240, 10, 440, 50}, 0xFF0000FF}};
  bool crowd = false;  // more texts than are kept pass through before the three lines
  model->onRender2D = [&] {
    RECT corner = {0, 0, 1, 1};
    // Twelve different numbers go into a single corner pixel, outside the three boxes, so they
    // pass through the text object without disturbing the counts.
    for (int k = 0; crowd && k < 12; k++) text.DrawText(std::to_wstring(k).c_str(), corner, 0, 0xFFFFFFFF);
    for (const Line& l : lines) text.DrawText(l.words, l.box, 0, l.colour);
  };
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  auto count = [&](const RECT& box, int channel) {
    int w, h, n = 0;
    std::vector<DWORD> px;
    // With no capture the result is -1, which fails both the "more than" checks and the "equals 0"
    // checks.
    if (!model->GetLastCapture(w, h, px)) return -1;
    for (int y = box.top; y < box.bottom; y++)
      for (int x = box.left; x < box.right; x++) {
        DWORD c = px[(size_t)y * w + x];
        int v[3] = {(int)((c >> 16) & 0xFF), (int)((c >> 8) & 0xFF), (int)(c & 0xFF)};
        // A pixel counts when its own channel is above 180 and the other two are at most 90, so
        // 0xFF0000 counts as red while white counts for no channel.
        bool strong = v[channel] > 180;
        for (int k = 0; k < 3; k++)
          if (k != channel && v[k] > 90) strong = false;
        n += strong ? 1 : 0;
      }
    return n;
  };
  // Round 0 draws just the three lines. The flag set at its end makes round 1 draw them after the
  // twelve extra texts, and the wait brings in frames drawn that way.
  for (int round = 0; round < 2; round++) {
    ASSERT_TRUE(WaitFrames(3));
    EXPECT_GT(count(lines[0].box, 0), 50) << "round " << round << ": the red text did not show";
    EXPECT_GT(count(lines[1].box, 1), 50) << "round " << round << ": the same words in green did not show";
    EXPECT_GT(count(lines[2].box, 2), 30) << "round " << round << ": the second text did not show";
    EXPECT_EQ(count(lines[1].box, 0), 0) << "round " << round << ": the green line shows the red one's texture";
    EXPECT_EQ(count(lines[0].box, 1), 0) << "round " << round << ": the red line shows the green one's texture";
    crowd = true;
  }
  model->QuitEngine();
}

}  // namespace
}  // namespace enginetest
