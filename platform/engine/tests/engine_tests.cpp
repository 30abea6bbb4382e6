// Engine.dll under Wine: models and their frame names, drawing read back from the back buffer,
// picking through real mouse messages, the frame loop, the model mutex and device resets.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "testsupport.h"

namespace {

// Joins the two parts as they are, so rel has to bring its own leading backslash, as the callers
// in these tests do.
std::wstring Stage(const std::wstring& rel) { return testsupport::StageDir() + rel; }

// Dispatches messages for `ms` milliseconds. The frame timer keeps a message waiting whenever
// frames are slow, so the queue is never "empty": the deadline is checked per message.
void Pump(DWORD ms) {
  // Subtracting unsigned tick counts gives the right elapsed time even when GetTickCount wraps
  // past zero between the two readings.
  DWORD t0 = GetTickCount();
  MSG m;
  while (GetTickCount() - t0 < ms) {
    while (GetTickCount() - t0 < ms && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    // Sleeps until new input arrives or 5 ms pass, so an idle queue does not spin the processor
    // and the deadline is still looked at often.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// The host's frame search: a frame's sibling first, else its first child (only the first level of
// each sibling chain's last frame is entered). The models must keep every name findable this way.
D3DXFRAME_EXTENDED* HostFind(D3DXFRAME* f, const std::string& name) {
  // For a root whose children are A, B and C the walk is root, A, B, C, then C's first child.
  // Children of A or B are never reached, so a model that hangs a needed frame there fails the
  // lookup although the frame exists.
  while (f) {
    // Frames without a name are stepped over, and case is ignored in the comparison.
    if (f->Name && _stricmp(f->Name, name.c_str()) == 0) return static_cast<D3DXFRAME_EXTENDED*>(f);
    f = f->pFrameSibling ? f->pFrameSibling : f->pFrameFirstChild;
  }
  return nullptr;
}

// Every string inside each machine's "parts" values, per file_name, read from machines.json.
std::map<std::string, std::set<std::string>> CatalogueFrames() {
  // A file that cannot be opened leaves the text empty, so the map comes back empty and the
  // caller's check on its size fails.
  std::ifstream in(std::string(LATHE_STAGE_DIR) + "/machines.json");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  std::map<std::string, std::set<std::string>> out;
  size_t pos = 0;
  std::string file;
  // Takes the index of an opening quote and sets end to the index just past the closing one. An
  // escape loses its backslash and keeps the next character, so two backslashes in the JSON become
  // one in the result. That is enough for paths, but an escape such as \n would come out as the
  // letter n.
  auto readString = [&](size_t at, size_t& end) {
    std::string v;
    size_t i = at + 1;
    while (i < s.size() && s[i] != '"') {
      if (s[i] == '\\' && i + 1 < s.size()) i++;
      v += s[i++];
    }
    end = i + 1;
    return v;
  };
  while (pos < s.size()) {
    size_t fn = s.find("\"file_name\"", pos);
    size_t pa = s.find("\"parts\"", pos);
    if (fn == std::string::npos && pa == std::string::npos) break;
    // Whichever key comes next in the text is handled first. A "file_name" only updates the
    // current file, and a "parts" value is then credited to it, so in the JSON each machine's file
    // name has to stand before its parts.
    if (fn != std::string::npos && (pa == std::string::npos || fn < pa)) {
      // The search starts from the colon, so the quote it finds opens the value and not the rest
      // of the key.
      size_t q = s.find('"', s.find(':', fn));
      size_t end;
      file = readString(q, end);
      pos = end;
      continue;
    }
    // The value is walked by bracket depth until its opening bracket is closed again. Nested
    // arrays and objects are included, and in an object the keys are collected along with the
    // values.
    size_t i = s.find_first_of("[{", pa);
    int depth = 0;
    do {
      if (s[i] == '[' || s[i] == '{') depth++;
      else if (s[i] == ']' || s[i] == '}') depth--;
      else if (s[i] == '"') {
        size_t end;
        out[file].insert(readString(i, end));
        // The i++ below then lands just past the closing quote. Skipping the whole string this way
        // also keeps brackets inside it out of the depth count.
        i = end - 1;
      }
      i++;
    } while (depth > 0 && i < s.size());
    pos = i;
  }
  return out;
}

// ---- a scene like the host's -----------------------------------------------------------------
class TestModel : public CMachineModel {
 public:
  // Guards log and parts while the hooks append to them. It is separate from the engine's own
  // mutex, which GetMutex returns.
  std::mutex lock;
  std::vector<std::string> log;
  std::vector<std::pair<std::string, std::string>> parts;  // hook, frame
  // The last size handed to ResizeScene. The resize test polls both values to learn when the
  // engine has taken a new window size.
  std::atomic<int> resizeW{0}, resizeH{0};
  std::atomic<int> lost{0}, reset{0};
  // Silences only the three per-frame notes; resize and device notes are logged whatever its
  // value.
  bool recordFrames = true;

  void Note(const std::string& s) {
    std::lock_guard<std::mutex> g(lock);
    // The cap bounds memory when frames run for long. Once it is reached new notes are dropped, so
    // the log keeps the earliest ones.
    if (log.size() < 20000) log.push_back(s);
  }
  void Part(const char* hook, const wchar_t* frame) {
    std::lock_guard<std::mutex> g(lock);
    // A null frame name is recorded as an empty string. The narrowing copies character by
    // character, which is enough for the plain ASCII frame names used here.
    std::wstring w(frame ? frame : L"");
    parts.emplace_back(hook, std::string(w.begin(), w.end()));
  }
  void FrameMoveScene(float) override { if (recordFrames) Note("FrameMoveScene"); }
  // Optional per-test bodies for the hooks. The tests fill them with lambdas that capture locals
  // by reference, so SetUp empties them before the next test draws with its own scene.
  std::function<void()> onRenderScene;
  std::function<void()> onRender2D;
  std::function<bool(POINT, float&, bool&)> onHitTestHandwheel;
  void RenderScene() override {
    if (recordFrames) Note("RenderScene");
    if (onRenderScene) onRenderScene();
  }
  bool HitTestHandwheel(POINT pt, float& d, bool& hit) override {
    // Without a callback the base class decides, so tests that have no handwheel get the engine's
    // default picking.
    return onHitTestHandwheel ? onHitTestHandwheel(pt, d, hit) : CMachineModel::HitTestHandwheel(pt, d, hit);
  }
  void Render2D() override {
    if (recordFrames) Note("Render2D");
    if (onRender2D) onRender2D();
  }
  void ResizeScene(int w, int h) override {
    Note("ResizeScene");
    resizeW = w;
    resizeH = h;
    CMachineModel::ResizeScene(w, h);
  }
  void LostDeviceScene() override { lost++; Note("LostDeviceScene"); }
  void ResetDeviceScene() override { reset++; Note("ResetDeviceScene"); }
  // The four part hooks record their name and the frame they were given, in order of arrival, and
  // return true. The mesh and the point are not kept.
  bool ClickPart(CMeshInfo*, POINT, const wchar_t* f) override { Part("click", f); return true; }
  bool ReleasePart(CMeshInfo*, POINT, const wchar_t* f) override { Part("release", f); return true; }
  bool DoubleClickPart(CMeshInfo*, POINT, const wchar_t* f) override { Part("double", f); return true; }
  bool DragPart(CMeshInfo*, POINT, const wchar_t* f) override { Part("drag", f); return true; }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> g(lock);
    return log;
  }
};

// The way from the window procedure to the model. It is null while the window is being created and
// again before the model is deleted, and in those spans RenderProc falls back to the default
// handling.
TestModel* g_model = nullptr;

LRESULT CALLBACK RenderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_model && g_model->m_hWnd == h) {
    LRESULT r = g_model->HandleMessages(h, m, w, l);
    // Zero from the model means the message was dealt with; any other result passes it on to
    // Windows.
    if (r == 0) return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

HWND MakeWindow(int w, int h) {
  // The class is registered once per process, because a second registration under the same name
  // would fail.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    // Without this style Windows delivers the second press of a double click as another
    // WM_LBUTTONDOWN.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RenderProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"EngineTestRender";
    RegisterClassW(&wc);
    registered = true;
  }
  // A popup without a border has a client area equal to its window size. The tests rely on that
  // when they compare the w and h they set with scene and capture sizes.
  return CreateWindowExW(0, L"EngineTestRender", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, w, h, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Coverage counts the pixels that differ from this colour, so model parts drawn in exactly this
// shade would count as background.
constexpr D3DCOLOR kClear = 0xFF203040;

// One window and one device for the whole program (creating a device costs seconds under Wine);
// each test starts from an empty scene of 640 x 480.
class Scene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_hwnd = MakeWindow(640, 480);
    ASSERT_NE(s_hwnd, nullptr);
    s_model = new TestModel();
    // Set before the device is created, so messages that arrive meanwhile can reach the model as
    // soon as its m_hWnd matches the window.
    g_model = s_model;
    ASSERT_TRUE(s_model->CreateTheD3DDevice(s_hwnd, false));
    s_model->m_dwBkColor = kClear;
    D3DLIGHT9 l{};
    l.Type = D3DLIGHT_POINT;
    l.Diffuse = D3DXCOLOR(0.9f, 0.9f, 0.9f, 1.0f);
    l.Specular = D3DXCOLOR(0.4f, 0.4f, 0.4f, 0.5f);
    l.Ambient = D3DXCOLOR(0.5f, 0.5f, 0.5f, 0.5f);
    l.Range = 10000;
    l.Attenuation0 = 1;
    l.Position = D3DXVECTOR3(0, 500, -3500);
    s_model->CreateLight(l);
    l.Position = D3DXVECTOR3(1000, 200, -50);
    s_model->CreateLight(l);
    D3DXVECTOR3 at(0, 0, 0), up(0, 1, 0);
    // Tests fetch cameras by index, 0 for the machine and 1 for the handwheel's sub-view, so the
    // order of these calls matters.
    s_model->CreateCamera(D3DXVECTOR3(0, 0, -5000), at, up, 50, 30000, false, 0, 0);
    s_model->CreateCamera(D3DXVECTOR3(0, 0, -250), at, up, 1, 30000, false, 0, 0);
    s_model->CreateCamera(D3DXVECTOR3(0, 0, -250), at, up, 1, 30000, false, 0, 0);
    s_model->CreateCamera(D3DXVECTOR3(0, 0, -350), at, up, 1, 3000, false, 0, 0);
    s_model->CreateCamera(D3DXVECTOR3(0, 0, -500), at, up, -5000, 5000, true, 0, 0);
    s_model->SetMainCamera(0);
    s_model->SetAsCurCam(0);
  }
  static void TearDownTestSuite() {
    if (s_model) {
      // The frame loop stops first, then the window procedure loses its pointer, and only then
      // does the model go. In another order a late message could reach a model that is being
      // destroyed.
      s_model->QuitEngine();
      g_model = nullptr;
      delete s_model;  // the device goes before its window
      s_model = nullptr;
    }
    if (s_hwnd) DestroyWindow(s_hwnd);
    s_hwnd = nullptr;
    // Lets the messages left over from destroying the window drain before the program goes on.
    Pump(20);
  }
  void SetUp() override {
    hwnd = s_hwnd;
    model = s_model;
    ASSERT_NE(model, nullptr);
    // The loop has to stand still before the scene is emptied, so that no frame runs while meshes
    // and callbacks are being changed.
    model->QuitEngine();
    model->DeleteNode();
    model->ClearHighlightElement();
    model->SetCaptureFrames(false);
    model->RestoreMatrix();
    model->m_Cameras.ResetViewMatrix(0);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The resize test leaves a window of 420 x 300. The size is put back here because later tests
    // use fixed pixel positions and share one model.
    if (rc.right != 640 || rc.bottom != 480) {
      SetWindowPos(hwnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
      // Render is called directly here, outside the frame loop, so the caller takes the model
      // mutex itself.
      WaitForSingleObject(model->GetMutex(), INFINITE);
      model->Render();  // takes the new size
      ReleaseMutex(model->GetMutex());
    }
    std::lock_guard<std::mutex> g(model->lock);
    model->log.clear();
    model->parts.clear();
    model->onRenderScene = nullptr;
    model->onRender2D = nullptr;
    model->ShowShadowVolume(false);
    model->CancelCoord();
    model->onHitTestHandwheel = nullptr;
  }
  void TearDown() override {
    // Runs after a failed ASSERT too, so a test that ends early does not leave the frame loop
    // running into the next one.
    if (model) model->QuitEngine();
  }
  static HWND s_hwnd;
  static TestModel* s_model;

  // Inserts the model without a parent. SetUp has emptied the scene, so the first mesh loaded this
  // way is mesh 0, which ProjectedCentre and the matrix checks use. The result is null when the
  // file is refused.
  CMeshInfo* Load(const wchar_t* rel) { return model->InsertChildMesh(nullptr, Stage(rel).c_str(), L"machine", true, false); }
  // Pumps until at least n more frames were drawn (bounded).
  bool WaitFrames(long n, DWORD ms = 8000) {
    // Counts from the moment of the call, because the frame counter runs on across tests. Pumping
    // is what lets the frame timer fire, and after ms milliseconds the wait ends with false
    // instead of hanging the run.
    long start = model->GetFrameCount();
    DWORD t0 = GetTickCount();
    while (model->GetFrameCount() - start < n && GetTickCount() - t0 < ms) Pump(10);
    return model->GetFrameCount() - start >= n;
  }
  // Share of captured pixels that differ from the clear colour.
  double Coverage(int* w = nullptr, int* h = nullptr) {
    int cw = 0, ch = 0;
    std::vector<DWORD> px;
    // With no capture the share is 0 and w and h stay as they were, so a test that asks for a
    // minimum coverage fails. SetCaptureFrames(true) and a drawn frame have to come first.
    if (!model->GetLastCapture(cw, ch, px)) return 0;
    if (w) *w = cw;
    if (h) *h = ch;
    size_t other = 0;
    // The masks leave out the top byte, so a different alpha value alone does not make a pixel
    // count as drawn.
    for (DWORD p : px)
      if ((p & 0xFFFFFF) != (kClear & 0xFFFFFF)) other++;
    return (double)other / px.size();
  }
  // Takes the bounding box of the frame's vertices and projects the middle of its front side with
  // the current matrices of mesh 0 and camera 0. A missing frame or one without a mesh gives (-1,
  // -1). The result holds only until the machine is turned or the scene is resized.
  POINT ProjectedCentre(const char* name) {
    D3DXFRAME_EXTENDED* f = FindFrame(model->GetMeshData(0), name);
    POINT p = {-1, -1};
    if (!f || !f->pMeshContainer) return p;
    auto* mc = static_cast<D3DXMESHCONTAINER_EXTENDED*>(f->pMeshContainer);
    // The box starts inside out, so the first vertex sets both corners.
    D3DXVECTOR3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const auto& v : *mc->pPositions) {
      D3DXVec3Minimize(&lo, &lo, &v);
      D3DXVec3Maximize(&hi, &hi, &v);
    }
    D3DXVECTOR3 c = (lo + hi) * 0.5f, s;
    // The face toward the viewer, so a shallow part is hit on its front.
    c.z = lo.z;
    // Direct3D multiplies row vectors from the left, so the vertex passes through the frame's own
    // transform first and the mesh's world matrix second.
    D3DXMATRIX world = f->CombinedTransformationMatrix * *model->GetMeshMatrix(0, 0);
    _CAMERA* cam = model->GetCamera(0);
    D3DXVec3Project(&s, &c, &model->m_MainViewport, &cam->matProj, &cam->matView, &world);
    p.x = (LONG)lroundf(s.x);
    p.y = (LONG)lroundf(s.y);
    return p;
  }
  HWND hwnd = nullptr;
  TestModel* model = nullptr;
};
HWND Scene::s_hwnd = nullptr;
TestModel* Scene::s_model = nullptr;

// Names asked of every machine on top of those in machines.json.
const char* const kHostFrames[] = {"HandleRack", "CW", "CCW", "doorknob", "knobleft", "knobright", "worktable",
                                   "coolantmouth", "mainspindle"};

TEST_F(Scene, EveryShippedModelLoadsWithEveryFrameNameTheHostAndCatalogueUse) {
  auto catalogue = CatalogueFrames();
  ASSERT_EQ(catalogue.size(), 3u) << "machines.json should name three model files";
  for (const auto& entry : catalogue) {
    // The text is joined without a separator, so each file_name has to start with one.
    std::wstring rel = L"\\models" + std::wstring(entry.first.begin(), entry.first.end());
    CMeshInfo* mesh = Load(rel.c_str());
    ASSERT_NE(mesh, nullptr) << entry.first;
    std::set<std::string> wanted(entry.second);
    wanted.insert(std::begin(kHostFrames), std::end(kHostFrames));
    // Only models with "lathe" in their file name have to carry this frame; the mill is not asked
    // for it.
    if (entry.first.find("lathe") != std::string::npos) wanted.insert("station1");
    for (const std::string& name : wanted) {
      // Looked up with HostFind and not FindFrame, so a frame that exists but hangs where the
      // host's walk does not reach it fails as well.
      D3DXFRAME_EXTENDED* f = HostFind(mesh->pFrameRoot, name);
      EXPECT_NE(f, nullptr) << entry.first << " lacks frame " << name;
      // These two have to be found but may be bare frames that mark a place. The other names need
      // a mesh with at least one face.
      if (f && name != "worktable" && name != "coolantmouth") {
        ASSERT_NE(f->pMeshContainer, nullptr) << name;
        ID3DXMesh* m = f->pMeshContainer->MeshData.pMesh;
        ASSERT_NE(m, nullptr) << name;
        EXPECT_GT(m->GetNumFaces(), 0u) << name;
        // 32 bytes are eight floats, as taken by a position, a normal and one pair of texture
        // coordinates.
        EXPECT_EQ(D3DXGetFVFVertexSize(m->GetFVF()), 32u);
      }
    }
    // The host's object coordinates resolve to the frames' places.
    D3DXMATRIX* spindle = model->GetObjectCoord(L"mainspindle");
    D3DXFRAME_EXTENDED* sf = HostFind(mesh->pFrameRoot, "mainspindle");
    ASSERT_NE(sf, nullptr);
    // In a Direct3D matrix _41 and _43 hold the x and z of the translation, so these lines compare
    // places and not rotations.
    EXPECT_FLOAT_EQ(spindle->_41, sf->PartMatrix._41);
    EXPECT_FLOAT_EQ(spindle->_43, sf->PartMatrix._43);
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

TEST_F(Scene, RenderedFrameOfEachMachineShowsTheMachineAndIsKept) {
  std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  for (const wchar_t* name : {L"lathe_flat", L"lathe_slant", L"mill"}) {
    ASSERT_NE(Load((std::wstring(L"\\models\\") + name + L".x").c_str()), nullptr);
    // The frames are counted after the load, so the capture shows this model and not the one
    // before it.
    ASSERT_TRUE(WaitFrames(3));
    double cover = Coverage();
    // At 640 x 480 there are 307200 pixels: the machine has to cover more than 76800 of them and
    // leave a little over 300 as background.
    EXPECT_GT(cover, 0.25) << "machine barely visible";
    EXPECT_LT(cover, 0.999) << "nothing but the machine: the camera is inside it";
    EXPECT_TRUE(model->SaveLastCaptureBmp((shots + L"\\" + name + L".bmp").c_str()));
    model->DeleteNode();
  }
  ASSERT_TRUE(WaitFrames(2));
  EXPECT_LT(Coverage(), 0.02) << "an empty scene shows only the background";
}

TEST_F(Scene, PickingAtAPartsProjectedCentreReportsItsFrameName) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  ASSERT_TRUE(model->StartEngine());
  // One drawn frame brings the matrices and the viewport up to date before ProjectedCentre reads
  // them.
  ASSERT_TRUE(WaitFrames(1));
  for (const char* name : {"doorknob", "CW", "knobleft", "estop", "alarm_lamp"}) {
    POINT p = ProjectedCentre(name);
    ASSERT_GE(p.x, 0) << name;
    model->parts.clear();
    // The window belongs to this thread, so SendMessageW runs the window procedure at once and
    // parts can be read right after the calls return.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x + 1, p.y));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x + 1, p.y));
    ASSERT_EQ(model->parts.size(), 3u) << name;
    EXPECT_EQ(model->parts[0], std::make_pair(std::string("click"), std::string(name)));
    // The drag and the release have to name the part that was pressed. The move is one pixel,
    // enough to count as a drag.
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
  // Copied by value, because the pointer leads to the live matrix that the drag is about to
  // change.
  D3DXMATRIX before = *model->GetMeshMatrix(0, 1);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 3));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(40, 3));
  EXPECT_TRUE(model->parts.empty());
  EXPECT_NE(memcmp(&before, model->GetMeshMatrix(0, 1), sizeof before), 0);

  // A hidden part is not picked: the ray goes on to what lies behind it.
  model->RestoreMatrix();
  POINT knob = ProjectedCentre("doorknob");
  FindFrame(model->GetMeshData(0), "doorknob")->bVisible = 0;
  CMeshInfo* mesh = nullptr;
  D3DXFRAME_EXTENDED* frame = nullptr;
  // Finding nothing behind the hidden knob is accepted too; the one wrong answer is the knob
  // itself.
  if (model->PickAt(knob, &mesh, &frame)) {
    EXPECT_STRNE(frame->Name, "doorknob");
  }
}

// The handwheel drawn and picked in its own sub-view the way the host does it: camera 1, a
// viewport over the lower right 60 % of the scene, points mapped with SubViewToScreen.
TEST_F(Scene, HandwheelSubViewDrawsAndPicksItsButtons) {
  CMeshInfo* machine = Load(L"\\models\\lathe_flat.x");
  ASSERT_NE(machine, nullptr);
  CMeshInfo* wheel = model->InsertChildMesh(machine, Stage(L"\\models\\qvz.x").c_str(), L"wheelhandle", false, true);
  ASSERT_NE(wheel, nullptr);
  const int W = 640, H = 480;
  D3DVIEWPORT9 vp;
  // For 640 x 480 this gives a viewport of 384 x 288 whose corner is at (256, 192), so it ends
  // exactly at the lower right of the scene.
  vp.Width = (DWORD)(0.6 * W);
  vp.Height = (DWORD)(0.6 * H);
  vp.X = W - vp.Width;
  vp.Y = H - vp.Height;
  // The range still spans 1 but lies 0.888 lower than the usual 0 to 1, so the same projected
  // depth comes out nearer to the viewer than in the main view.
  vp.MinZ = -0.888f;
  vp.MaxZ = 0.112f;
  _CAMERA* cam = model->GetCamera(1);
  D3DXMATRIX id, ry, rx, rz, t, world;
  D3DXMatrixIdentity(&id);
  // Works out to (384 + 153, 288 + 43) = (537, 331). ScreenToWorld turns this pixel into the place
  // where the wheel is put.
  POINT at = {(LONG)vp.Width + (LONG)(0.4 * vp.Width), (LONG)vp.Height + (LONG)(0.15 * vp.Height)};
  D3DXVECTOR3 q = ScreenToWorld(at, &vp, &cam->matProj, &cam->matView, &id, cam->vEye.z);
  D3DXMatrixRotationY(&ry, -D3DX_PI / 2);
  D3DXMatrixRotationX(&rx, D3DX_PI / 8);
  D3DXMatrixRotationZ(&rz, D3DX_PI / 16);
  D3DXMatrixTranslation(&t, q.x, q.y, q.z);
  // The turns come before the translation, so the wheel rotates about its own origin and is then
  // moved. With the translation earlier the turns would swing it around the world's origin.
  world = id * ry * rx * rz * t;
  wheel->pMesh->FrameMove(0.0, &world, &cam->matProj, &cam->matView);
  model->onRenderScene = [&] {
    // Camera and viewport are set before the draw, since the wheel is rendered with whatever view
    // is current on the device.
    model->SelCamera(1);
    model->m_pDevice->SetViewport(&vp);
    wheel->pMesh->Render(false);
  };
  model->onHitTestHandwheel = [&](POINT pt, float& d, bool& hit) {
    // Points left of or above the sub-view cannot hit the wheel, so they are answered before any
    // picking.
    if (pt.x < (LONG)vp.X || pt.y < (LONG)vp.Y) return false;
    // Stretches the sub-view to the full scene before picking. The pixel (448, 336), the middle of
    // the sub-view, becomes (320, 240), the middle of the scene.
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
  // The viewport reaches the right and bottom edges, so scanning from its corner to the end of the
  // capture covers just the sub-view.
  for (int y = (int)vp.Y; y < h; y++)
    for (int x = (int)vp.X; x < w; x++) {
      DWORD c = px[(size_t)y * w + x];
      // Strong red and green with little blue counts as yellow; the thresholds leave room for
      // shading by the lights.
      if (((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) > 110 && (c & 0xFF) < 90) yellow++;
    }
  EXPECT_GT(yellow, 500) << "the pendant body is not in its sub-view";
  for (const char* name : {"cycstart", "feedhold", "wheel", "switch1"}) {
    D3DXFRAME_EXTENDED* f = FindFrame(wheel->pFrameRoot, name);
    ASSERT_NE(f, nullptr);
    auto* mc = static_cast<D3DXMESHCONTAINER_EXTENDED*>(f->pMeshContainer);
    D3DXVECTOR3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX), c, s;
    for (const auto& v : *mc->pPositions) {
      D3DXVec3Minimize(&lo, &lo, &v);
      D3DXVec3Maximize(&hi, &hi, &v);
    }
    c = (lo + hi) * 0.5f;
    // The quarter turn of -90 degrees about Y takes (-1, 0, 0) to (0, 0, -1), which points toward
    // the camera at negative z. The side at lo.x is therefore the one the mouse can hit.
    c.x = lo.x;  // the face looks to negative x
    D3DXMATRIX fw = f->CombinedTransformationMatrix * world;
    D3DXVec3Project(&s, &c, &vp, &cam->matProj, &cam->matView, &fw);
    model->parts.clear();
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(lroundf(s.x), lroundf(s.y)));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(lroundf(s.x), lroundf(s.y)));
    // A press and a release without a move between them give two records, both naming the button.
    ASSERT_EQ(model->parts.size(), 2u) << name;
    std::string got = model->parts[0].second;
    if (std::string(name) == "switch1")  // the pointer lies on its knob; the host treats both alike
      EXPECT_TRUE(got == "switch1" || got == "point1") << got;
    else
      EXPECT_EQ(got, name);
  }
}

// Text, shadow, axes and particles together, as the host's hooks draw them; kept as a screenshot.
TEST_F(Scene, TextsShadowAxesAndParticlesDraw) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  bool fx = model->InitializeEffect(Stage(L"\\effect\\shadowvolume.fx").c_str());
  printf("shadow effect %s\n", fx ? "loaded" : "not loaded: fixed-function shadow");
  // A missing file has to give false. The real effect is loaded again afterwards, so the drawing
  // below does not depend on what the failed call left behind.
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
    // The mouth's matrix places the spray on the machine and the machine's world matrix then moves
    // both. It is rebuilt each frame, so the spray stays at the mouth when the machine turns.
    coolant.mWorld = *coolant.m_pAttach * *model->GetMeshMatrix(0, 0);
    // A fixed step per frame keeps the spray's progress tied to the number of frames and not to
    // how fast they are drawn.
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
  // The baseline already holds the machine, the text and the spray, so the rise that follows is
  // put down to the shadow.
  double without = Coverage();
  model->ShowShadowVolume(true);
  ASSERT_TRUE(WaitFrames(3));
  EXPECT_GT(Coverage(), without) << "the shadow should darken floor around the machine";
  EXPECT_GT(coolant.LiveCount(), 0);
  std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  model->SaveLastCaptureBmp((shots + L"\\extras.bmp").c_str());
  // Stops the frames while the text, the spray and the captured locals still exist; they are
  // destroyed as this function returns.
  model->QuitEngine();
}

TEST_F(Scene, FrameLoopCallsTheHooksInOrderAndStopsOnQuit) {
  ASSERT_NE(Load(L"\\models\\mill.x"), nullptr);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(5));
  std::vector<std::string> frames;
  // Notes of other kinds, such as resizes and device resets, are left out so that they cannot
  // shift the groups of three.
  for (const auto& s : model->Log())
    if (s == "FrameMoveScene" || s == "RenderScene" || s == "Render2D") frames.push_back(s);
  // Five frames with three hooks each make at least 15 entries. SetUp cleared the log while the
  // engine stood still, so the first entry begins a frame.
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
  // The controller's redraw callback still draws on demand, holding the mutex.
  WaitForSingleObject(model->GetMutex(), INFINITE);
  model->FrameMove(0.016f);
  model->Render();
  ReleaseMutex(model->GetMutex());
  // Nothing was counted while the engine stood still, so the one direct FrameMove and Render
  // account for the whole difference.
  EXPECT_EQ(model->GetFrameCount(), n + 1);
}

TEST_F(Scene, AThreadHoldingTheModelMutexDelaysFramesWithoutHangingTheWindow) {
  ASSERT_NE(Load(L"\\models\\lathe_slant.x"), nullptr);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(2));
  std::atomic<bool> holding{false}, release{false};
  HANDLE mutex = model->GetMutex();
  // The mutex has to be held by another thread. A Windows mutex can be taken again by its owner,
  // so holding it on this thread would not keep the frames out.
  std::thread loader([&] {
    WaitForSingleObject(mutex, INFINITE);
    holding = true;
    while (!release) Sleep(5);
    ReleaseMutex(mutex);
  });
  while (!holding) Sleep(1);
  // Read only after the loader has reported that it holds the mutex, so frames drawn before that
  // moment are already in the number.
  long n = model->GetFrameCount();
  DWORD worst = 0;
  for (int i = 0; i < 20; i++) {
    DWORD t0 = GetTickCount();
    DWORD_PTR r = 0;
    EXPECT_NE(SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &r), 0);
    worst = std::max(worst, GetTickCount() - t0);
    // Twenty rounds of 25 ms give the frame timer about half a second in which a frame could slip
    // through.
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
  // The loader lets go of the mutex only once it sees this flag, so it has to be set before join
  // or the join would never return.
  release = true;
  loader.join();
  EXPECT_TRUE(WaitFrames(3));
}

TEST_F(Scene, DeviceResetAfterAResizeKeepsDrawing) {
  ASSERT_NE(Load(L"\\models\\lathe_flat.x"), nullptr);
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  ASSERT_TRUE(WaitFrames(2));
  // The counters run on across tests because the model is shared, so only the differences from
  // here are compared.
  int lost0 = model->lost, reset0 = model->reset;
  // One size larger than the starting window and one smaller, so the back buffer has to change
  // both ways.
  for (SIZE s : {SIZE{800, 520}, SIZE{420, 300}}) {
    SetWindowPos(hwnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOMOVE);
    DWORD t0 = GetTickCount();
    while ((model->resizeW != s.cx || model->resizeH != s.cy) && GetTickCount() - t0 < 5000) Pump(10);
    EXPECT_EQ(model->resizeW, s.cx);
    EXPECT_EQ(model->resizeH, s.cy);
    ASSERT_TRUE(WaitFrames(3));
    int w = 0, h = 0;
    // Coverage also hands back the capture's own size, which shows that the back buffer itself has
    // changed and not just the numbers the engine stores.
    EXPECT_GT(Coverage(&w, &h), 0.25);
    EXPECT_EQ(w, s.cx);
    EXPECT_EQ(h, s.cy);
    EXPECT_EQ((int)model->m_MainViewport.Width, s.cx);
  }
  // At least one lost device for each of the two sizes. The next check wants every loss matched by
  // a reset, or resources given up would not come back.
  EXPECT_GE(model->lost - lost0, 2);
  EXPECT_EQ(model->lost - lost0, model->reset - reset0);
  // Minimising holds the drawing; it carries on after the restore.
  SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
  // The message is sent by hand with the size the window already has, 420 x 300 from the last
  // round above, so the window itself is never minimised.
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(420, 300));
  EXPECT_TRUE(WaitFrames(2));
}

TEST_F(Scene, BrokenModelFilesAreRefusedWithoutHarm) {
  std::wstring dir = testsupport::ScratchDir(L"engine_bad_models");
  // In order: an empty file, a binary header without content, a frame that is never closed, a face
  // using vertex 7 of 3, a vertex count too large for 32 bits, a matrix with 3 of its 16 numbers,
  // and braces that close before they open.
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
    // Binary mode keeps the line ends exactly as they are written in the array.
    FILE* fp = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(fp, nullptr);
    fwrite(text, 1, strlen(text), fp);
    fclose(fp);
    std::string err;
    // Each file goes through the bare loader, which has to explain itself in err, and then through
    // the engine's own entry, which has to return null.
    EXPECT_EQ(LoadFrameTree(model->m_pDevice, path.c_str(), &err), nullptr) << text;
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(model->InsertChildMesh(nullptr, path.c_str(), L"machine", true, false), nullptr);
  }
  EXPECT_EQ(model->InsertChildMesh(nullptr, (dir + L"\\missing.x").c_str(), L"machine", true, false), nullptr);
  // Shows that none of the refused files left a half-made mesh record in the scene.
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
  // Built with the same factors in the same order as the engine, because memcmp asks for equal
  // bits and floating-point products depend on the order.
  D3DXMATRIX expect = wheel->matMesh[3] * wheel->matMesh[1] * machine->matMesh[0];
  EXPECT_EQ(memcmp(&expect, &wheel->matMesh[0], sizeof expect), 0);
  // The clamp goes and leaves its matrices behind; the other meshes stay.
  clamp->dwState[3] = 77;
  D3DXMatrixTranslation(&clamp->matMesh[3], 5, 6, 7);
  CMeshInfo removed;
  EXPECT_TRUE(model->DeleteMesh(L"clamp", &removed));
  EXPECT_EQ(removed.dwState[3], 77u);
  EXPECT_FLOAT_EQ(removed.matMesh[3]._43, 7.0f);
  // The copy handed back carries states and matrices but no pointer to a frame tree, so the caller
  // cannot reach the deleted frames through it.
  EXPECT_EQ(removed.pFrameRoot, nullptr);
  EXPECT_EQ(model->GetMeshCount(), 2);
  // Deleting a name that is no longer there reports false and does not touch another mesh.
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
  // Elements are numbered from 0 in the order they are added, so the index 1 used below means the
  // CW lamp.
  ASSERT_EQ(model->AddHighlightElement(HostFind(model->GetMeshData(0), "alarm_lamp")), 0);
  ASSERT_EQ(model->AddHighlightElement(lamp), 1);
  model->SetCaptureFrames(true);
  ASSERT_TRUE(model->StartEngine());
  POINT p = ProjectedCentre("CW");
  auto pixel = [&] {
    // Two further frames make sure the capture was drawn after the last change to the highlight.
    WaitFrames(2);
    int w, h;
    std::vector<DWORD> px;
    model->GetLastCapture(w, h, px);
    return px[(size_t)p.y * w + p.x];
  };
  DWORD off = pixel();
  D3DMATERIAL9 red{};
  red.Diffuse = D3DXCOLOR(1, 0, 0, 1);
  red.Ambient = D3DXCOLOR(0.3f, 0, 0, 1);
  red.Emissive = D3DXCOLOR(0.6f, 0, 0, 1);
  model->ExclusiveHighLight(1, red, true);
  DWORD on = pixel();
  EXPECT_GE((on >> 16) & 0xFF, 200u);
  // Red light alone could also brighten the pixel, so green has to fall by more than 40 as proof
  // that the material was replaced.
  EXPECT_GT((off >> 8) & 0xFF, ((on >> 8) & 0xFF) + 40) << std::hex << off << " " << on;
  model->ExclusiveHighLight(1, red, false);
  // The scene stands still, so switching the highlight off has to give back exactly the same
  // colour.
  EXPECT_EQ(pixel(), off);
  model->ExclusiveHighLight(7, red, true);  // no such element: ignored
}

TEST(EngineMath, RadiansSubViewsAndScreenPoints) {
  const float pi = 3.14159265f;
  // CheckRadian shifts a by whole turns until it lies within half a turn of ref. For ref 3 and a
  // -3 the result is about 3.283, only 0.283 away. For ref 10 and a 0 two turns are needed: 12.566
  // is 2.566 away, while 6.283 would be 3.717 away, more than pi.
  struct Case { float ref, a, expect; } cases[] = {
      {0, 0.5f, 0.5f}, {3.0f, -3.0f, -3.0f + 2 * pi}, {-3.0f, 3.0f, 3.0f - 2 * pi}, {10.0f, 0.0f, 4 * pi}};
  for (const auto& c : cases) {
    float a = c.a;
    CheckRadian(c.ref, a);
    EXPECT_NEAR(a, c.expect, 1e-4f);
    EXPECT_LE(fabsf(a - c.ref), pi + 1e-4f);
  }
  D3DVIEWPORT9 sub = {400, 300, 600, 450, -0.888f, 0.112f};
  // The offset in the sub-view is scaled to the full scene: (700 - 400) * 1000 / 600 = 500 and
  // (525 - 300) * 750 / 450 = 375.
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
  // Rounding to whole pixels costs some accuracy. At distance 250 with this field of view a pixel
  // is about 0.27 units high, so half a pixel stays well inside the 0.5 allowed.
  EXPECT_NEAR(back.x, 12, 0.5);
  EXPECT_NEAR(back.y, -7, 0.5);
  EXPECT_NEAR(back.z, 0, 0.01);
  // The angle of a point straight right of a part's centre is 0, straight above pi/2.
  D3DXMATRIX part;
  D3DXMatrixTranslation(&part, 12, -7, 0);
  EXPECT_NEAR(GetRadian(&part, &vp, POINT{(LONG)screen.x + 50, (LONG)screen.y}, &proj, &view, &id), 0, 0.05);
  // Screen y grows downward, so the point above the centre has the smaller y. Cutting to whole
  // pixels can shift it by one in 50, about 0.02 radians, which the tolerance covers.
  EXPECT_NEAR(GetRadian(&part, &vp, POINT{(LONG)screen.x, (LONG)screen.y - 50}, &proj, &view, &id), pi / 2, 0.05);
}

class Chips : public PSystem {
 public:
  using PSystem::PSystem;
  void InitParticle(Attribute& a) override {
    a._position = D3DXVECTOR3(0, 0, 0);
    a._initTime = mTime;
    // The test below builds on both ends of this range: nothing dies before 1 s and nothing lives
    // past 1.5 s.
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
  // Fifty steps of 0.016 s make 0.8 s, less than the shortest life of 1 s. No particle has died by
  // then, so the pool of 12 has to be exactly full.
  for (int i = 0; i < 50; i++) {
    chips.update(0.016f);
    EXPECT_LE(chips.LiveCount(), 12);
  }
  EXPECT_EQ(chips.LiveCount(), 12);
  chips.Stop();
  // A hundred steps of 0.02 s make 2 s, longer than the longest life, so with emission stopped the
  // pool has to run empty.
  for (int i = 0; i < 100; i++) chips.update(0.02f);
  EXPECT_EQ(chips.LiveCount(), 0) << "particles outlive their 1.5 s";
  // Drawing with a missing effect and texture still works.
  Chips plain(model->m_pDevice, hwnd, L"Z:\\nowhere.fx", L"SprinklerTech", L"Z:\\nowhere.dds", D3DXVECTOR3(0, 0, 0), lo,
              hi, 200, 0.03f);
  plain.Start();
  plain.update(0.1f);
  EXPECT_GT(plain.LiveCount(), 0);
  _CAMERA* cam = model->GetCamera(0);
  // The frame loop is not running in this test, so the draws need their own BeginScene and
  // EndScene around them.
  ASSERT_EQ(model->m_pDevice->BeginScene(), D3D_OK);
  plain.draw(cam->matView, cam->matProj, cam->vEye);
  chips.Start();
  chips.update(0.1f);
  chips.draw(cam->matView, cam->matProj, cam->vEye);
  model->m_pDevice->EndScene();
}

TEST_F(Scene, SoundsKeepTheirIndicesAndMissingFilesStaySilent) {
  const wchar_t* files[] = {L"\\wav\\ms.wav", L"\\wav\\door.wav", L"\\wav\\turret.wav", L"\\wav\\jog.wav",
                            L"\\wav\\machining.wav"};
  // Other tests could have created sounds on the shared model, so the later indices are compared
  // with this one and not with 0.
  int first = model->CreateSound(Stage(files[0]).c_str(), 1);
  for (int i = 1; i < 5; i++) EXPECT_EQ(model->CreateSound(Stage(files[i]).c_str(), i >= 3), first + i);
  // A file that cannot be opened still takes the next index, so the numbers a caller counts on do
  // not shift.
  int missing = model->CreateSound(L"Z:\\nowhere.wav", 0);
  EXPECT_EQ(missing, first + 5);
  model->SetVolume(3, 90);
  model->sdPlay((BYTE)first, 1);
  model->sdPlay((BYTE)missing, 1);
  model->sdPlay(200, 1);  // no such sound
  EXPECT_TRUE(model->IsSoundPlaying((BYTE)first));
  // Switching sound off also has to end what is already playing, not just hold back new sounds.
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
  // Positions are kept relative to the middle of the 640 x 480 scene with y pointing up. The left
  // edge 10 becomes -310, and the bottom edge at 40 + 80 = 120 becomes 120 above the middle.
  EXPECT_FLOAT_EQ(dlg.m_x, 10 - 320.0f);
  EXPECT_FLOAT_EQ(dlg.m_y, 240 - 40 - 80.0f);
  // caption bar above the body: press and release without moving folds the panel
  EXPECT_EQ(dlg.HandleMouseMessages(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30)), 0);
  EXPECT_EQ(dlg.HandleMouseMessages(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 30)), 0);
  // The value 2 marks the folding under way. Twenty steps of 0.05 s, one second in all, have to
  // finish it and bring the value back to 0.
  EXPECT_EQ(dlg.m_bTransition, 2);
  for (int i = 0; i < 20; i++) dlg.FrameMove(0.05f);
  EXPECT_EQ(dlg.m_bFolded, 1);
  EXPECT_EQ(dlg.m_bTransition, 0);
  dlg.m_bFolded = 0;
  dlg.FrameMove(0.01f);
  EXPECT_EQ(dlg.HandleMouseMessages(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 80)), 0);
  // The body spans 10 to 90 across and 40 to 120 down, so (50, 80) lies inside it. The press is
  // taken, but the release comes back nonzero so that the click can be handled elsewhere; a press
  // outside the panel is refused from the start.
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
  // A child's position counts from its parent: 120 + 90 = 210 and 330 + 125 = 455. The box
  // therefore covers 210 to 360 by 455 to 475, and the click at (215, 465) falls inside.
  box.SetWindowPos(90, 125, 150, 20);
  EXPECT_EQ(box.HandleMouseMessages(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(215, 465)), 0);
  EXPECT_EQ(box.HandleMouseMessages(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(215, 465)), 0);
  EXPECT_EQ(box.m_bChecked, 1);
  EXPECT_EQ(parent.clicks, 1);
  // Nothing is checked in the picture here; the three dialogs only have to draw without trouble
  // inside a scene opened by hand.
  ASSERT_EQ(model->m_pDevice->BeginScene(), D3D_OK);
  parent.Render();
  box.Render();
  dlg.Render();
  model->m_pDevice->EndScene();
}

}  // namespace
