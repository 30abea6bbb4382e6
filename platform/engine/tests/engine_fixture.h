// Shared by the engine test programs: one render window and one device per program, a model
// that records the hooks the engine calls, and helpers to wait for frames and read them back.
#pragma once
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
#include "commalocale.h"
#include "testsupport.h"

namespace enginetest {

inline std::wstring Stage(const std::wstring& rel) { return testsupport::StageDir() + rel; }

// Dispatches messages for `ms` milliseconds. The frame timer keeps a message waiting whenever
// frames are slow, so the queue is never "empty": the deadline is checked per message.
inline void Pump(DWORD ms) {
  DWORD t0 = GetTickCount();
  MSG m;
  while (GetTickCount() - t0 < ms) {
    while (GetTickCount() - t0 < ms && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// The host's frame search: a frame's sibling first, else its first child (only the first level of
// each sibling chain's last frame is entered). The models must keep every name findable this way.
inline D3DXFRAME_EXTENDED* HostFind(D3DXFRAME* f, const std::string& name) {
  while (f) {
    if (f->Name && _stricmp(f->Name, name.c_str()) == 0) return static_cast<D3DXFRAME_EXTENDED*>(f);
    f = f->pFrameSibling ? f->pFrameSibling : f->pFrameFirstChild;
  }
  return nullptr;
}

// Every string inside each machine's "parts" values, per file_name, read from machines.json.
inline std::map<std::string, std::set<std::string>> CatalogueFrames() {
  std::ifstream in(std::string(LATHE_STAGE_DIR) + "/machines.json");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  std::map<std::string, std::set<std::string>> out;
  size_t pos = 0;
  std::string file;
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
    if (fn != std::string::npos && (pa == std::string::npos || fn < pa)) {
      size_t q = s.find('"', s.find(':', fn));
      size_t end;
      file = readString(q, end);
      pos = end;
      continue;
    }
    size_t i = s.find_first_of("[{", pa);
    int depth = 0;
    do {
      if (s[i] == '[' || s[i] == '{') depth++;
      else if (s[i] == ']' || s[i] == '}') depth--;
      else if (s[i] == '"') {
        size_t end;
        out[file].insert(readString(i, end));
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
  std::mutex lock;
  std::vector<std::string> log;
  std::vector<std::pair<std::string, std::string>> parts;  // hook, frame
  std::atomic<int> resizeW{0}, resizeH{0};
  std::atomic<int> lost{0}, reset{0};
  bool recordFrames = true;

  void Note(const std::string& s) {
    std::lock_guard<std::mutex> g(lock);
    if (log.size() < 20000) log.push_back(s);
  }
  void Part(const char* hook, const wchar_t* frame) {
    std::lock_guard<std::mutex> g(lock);
    std::wstring w(frame ? frame : L"");
    parts.emplace_back(hook, std::string(w.begin(), w.end()));
  }
  std::atomic<float> lastDt{0};
  std::atomic<DWORD> lastFrameThread{0};
  void FrameMoveScene(float dt) override {
    lastDt = dt;
    lastFrameThread = GetCurrentThreadId();
    if (recordFrames) Note("FrameMoveScene");
  }
  std::function<bool(float)> needsFrame;  // unset: the engine's own answer
  bool NeedsFrame(float elapsed) override { return needsFrame ? needsFrame(elapsed) : CMachineModel::NeedsFrame(elapsed); }
  bool Slowed() const { return m_bSlowTimer != 0; }
  UINT FrameInterval() const { return m_interval; }
  std::function<void()> onRenderScene;
  std::function<void()> onRender2D;
  std::function<bool(POINT, float&, bool&)> onHitTestHandwheel;
  void RenderScene() override {
    if (recordFrames) Note("RenderScene");
    if (onRenderScene) onRenderScene();
  }
  bool HitTestHandwheel(POINT pt, float& d, bool& hit) override {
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
  bool ClickPart(CMeshInfo*, POINT, const wchar_t* f) override { Part("click", f); return true; }
  bool ReleasePart(CMeshInfo*, POINT, const wchar_t* f) override { Part("release", f); return true; }
  bool DoubleClickPart(CMeshInfo*, POINT, const wchar_t* f) override { Part("double", f); return true; }
  bool DragPart(CMeshInfo*, POINT, const wchar_t* f) override { Part("drag", f); return true; }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> g(lock);
    return log;
  }
};

inline TestModel* g_model = nullptr;
inline bool g_forward = true;  // false: the window keeps its messages from the scene

inline LRESULT CALLBACK RenderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_forward && g_model && g_model->m_hWnd == h) {
    LRESULT r = g_model->HandleMessages(h, m, w, l);
    if (r == 0) return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

inline HWND MakeWindow(int w, int h) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RenderProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"EngineTestRender";
    RegisterClassW(&wc);
    registered = true;
  }
  return CreateWindowExW(0, L"EngineTestRender", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, w, h, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

inline constexpr D3DCOLOR kClear = 0xFF203040;

// One window and one device for the whole program (creating a device costs seconds under Wine);
// each test starts from an empty scene of 640 x 480.
class Scene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_hwnd = MakeWindow(640, 480);
    ASSERT_NE(s_hwnd, nullptr);
    s_model = new TestModel();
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
      s_model->QuitEngine();
      g_model = nullptr;
      delete s_model;  // the device goes before its window
      s_model = nullptr;
    }
    if (s_hwnd) DestroyWindow(s_hwnd);
    s_hwnd = nullptr;
    Pump(20);
  }
  void SetUp() override {
    hwnd = s_hwnd;
    model = s_model;
    ASSERT_NE(model, nullptr);
    model->QuitEngine();
    model->DeleteNode();
    model->ClearHighlightElement();
    model->SetCaptureFrames(false);
    model->RestoreMatrix();
    model->m_Cameras.ResetViewMatrix(0);
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (rc.right != 640 || rc.bottom != 480) {
      SetWindowPos(hwnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
      WaitForSingleObject(model->GetMutex(), INFINITE);
      model->Render();  // takes the new size
      ReleaseMutex(model->GetMutex());
    }
    std::lock_guard<std::mutex> g(model->lock);
    model->log.clear();
    model->parts.clear();
    model->onRenderScene = nullptr;
    model->onRender2D = nullptr;
    g_forward = true;
    model->ShowShadowVolume(false);
    model->CancelCoord();
    model->onHitTestHandwheel = nullptr;
    model->needsFrame = nullptr;
  }
  void TearDown() override {
    if (model) model->QuitEngine();
  }
  static HWND s_hwnd;
  static TestModel* s_model;

  CMeshInfo* Load(const wchar_t* rel) { return model->InsertChildMesh(nullptr, Stage(rel).c_str(), L"machine", true, false); }
  // Pumps until at least n more frames were drawn (bounded).
  bool WaitFrames(long n, DWORD ms = 30000) {
    long start = model->GetFrameCount();
    DWORD t0 = GetTickCount();
    while (model->GetFrameCount() - start < n && GetTickCount() - t0 < ms) Pump(10);
    return model->GetFrameCount() - start >= n;
  }
  // Share of captured pixels that differ from the clear colour.
  double Coverage(int* w = nullptr, int* h = nullptr) {
    int cw = 0, ch = 0;
    std::vector<DWORD> px;
    if (!model->GetLastCapture(cw, ch, px)) return 0;
    if (w) *w = cw;
    if (h) *h = ch;
    size_t other = 0;
    for (DWORD p : px)
      if ((p & 0xFFFFFF) != (kClear & 0xFFFFFF)) other++;
    return (double)other / px.size();
  }
  POINT ProjectedCentre(const char* name) {
    D3DXFRAME_EXTENDED* f = FindFrame(model->GetMeshData(0), name);
    POINT p = {-1, -1};
    if (!f || !f->pMeshContainer) return p;
    auto* mc = static_cast<D3DXMESHCONTAINER_EXTENDED*>(f->pMeshContainer);
    D3DXVECTOR3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const auto& v : *mc->pPositions) {
      D3DXVec3Minimize(&lo, &lo, &v);
      D3DXVec3Maximize(&hi, &hi, &v);
    }
    D3DXVECTOR3 c = (lo + hi) * 0.5f, s;
    // The face toward the viewer, so a shallow part is hit on its front.
    c.z = lo.z;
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
inline HWND Scene::s_hwnd = nullptr;
inline TestModel* Scene::s_model = nullptr;

}  // namespace enginetest
