// Assemblies built from an in-memory frame tree with fake meshes, through the DLL's exports;
// the moves and the box test (no caller in the host) on the catalogue's own classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EngineRecords.h"
#include "Rigdex.h"
#include "Unit.h"
#include "MachineList.h"
#include "cJSON.h"
#include "fake_mesh.h"
#include "testsupport.h"

namespace {

// A machine model as the engine would load it: frames with names, part matrices and meshes.
class Model {
 public:
  Model() { m_root = NewFrame("root", 0, 0, 0); }
  D3DXFRAME_EXTENDED* Root() { return m_root; }

  // Appends a frame as the last child of `parent`.
  D3DXFRAME_EXTENDED* Child(D3DXFRAME_EXTENDED* parent, const char* name, float x = 0, float y = 0, float z = 0) {
    D3DXFRAME_EXTENDED* f = NewFrame(name, x, y, z);
    D3DXFRAME** slot = &parent->pFrameFirstChild;
    while (*slot) slot = &(*slot)->pFrameSibling;
    *slot = f;
    return f;
  }
  D3DXFRAME_EXTENDED* Part(const char* name, float x = 0, float y = 0, float z = 0) { return Child(m_root, name, x, y, z); }

  // Gives `frame` a mesh container holding these positions.
  FakeMesh* Mesh(D3DXFRAME_EXTENDED* frame, std::vector<D3DXVECTOR3> positions,
                 DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1) {
    m_meshes.push_back(std::make_unique<FakeMesh>(positions, fvf));
    frame->pMeshContainer = EmptyContainer();
    frame->pMeshContainer->MeshData.Type = D3DXMESHTYPE_MESH;
    frame->pMeshContainer->MeshData.pMesh = m_meshes.back().get();
    return m_meshes.back().get();
  }
  D3DXMESHCONTAINER* EmptyContainer() {
    m_containers.emplace_back();
    return &m_containers.back();
  }

 private:
  D3DXFRAME_EXTENDED* NewFrame(const char* name, float x, float y, float z) {
    m_names.emplace_back(name ? name : "");
    m_frames.emplace_back();
    D3DXFRAME_EXTENDED* f = &m_frames.back();
    f->Name = name ? &m_names.back()[0] : nullptr;
    D3DXMatrixIdentity(&f->TransformationMatrix);
    D3DXMatrixTranslation(&f->PartMatrix, x, y, z);
    f->bVisible = 1;
    return f;
  }

  std::deque<D3DXFRAME_EXTENDED> m_frames;
  std::deque<std::string> m_names;
  std::deque<D3DXMESHCONTAINER> m_containers;
  std::vector<std::unique_ptr<FakeMesh>> m_meshes;
  D3DXFRAME_EXTENDED* m_root;
};

std::wstring WriteJson(const std::string& json) {
  static const std::wstring dir = testsupport::ScratchDir(L"rigdex_assembly");
  static int serial = 0;
  const std::wstring path = dir + L"\\m" + std::to_wstring(++serial) + L".json";
  FILE* f = _wfopen(path.c_str(), L"wb");
  EXPECT_NE(f, nullptr);
  if (f) {
    fwrite(json.data(), 1, json.size(), f);
    fclose(f);
  }
  return path;
}

// Loads the catalogue and makes machine 0 current.
void UseMachine(const std::string& machineObject) {
  ASSERT_EQ(Rigdx_LoadMachines(WriteJson("{\"machine0\": " + machineObject + "}").c_str()), 1);
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));
}

// Makes a machine without a member current, which drops the assemblies before a test frees
// the model they point into.
void ForgetModel() {
  ASSERT_TRUE(Rigdx_MakeCurrentMac(-1000));
  ASSERT_TRUE(Rigdx_IsMachineEmpty());
}

const rigdex::Assembly& AssemblyOf(int type) { return *static_cast<rigdex::Assembly*>(Rigdx_GetAssembly(type)); }
void* Frame(int type, int index) { return Rigdx_GetAssemblyFrame(type, index); }

TEST(Assembly, ArrayPartsInOrderPositionedAtTheFirstFrame) {
  Model m;
  auto* a = m.Part("turret", 10, 20, 30);
  auto* b = m.Part("turret_cover", 1, 2, 3);
  UseMachine(R"({"ComponentType_R": {"type": 3, "parts": ["turret", "turret_cover"]}})");
  EXPECT_TRUE(Rigdx_OpenCurMachine(m.Root()));
  EXPECT_FALSE(Rigdx_IsMachineEmpty());
  EXPECT_EQ(Frame(3, 0), a);
  EXPECT_EQ(Frame(3, 1), b);
  EXPECT_EQ(Rigdx_GetPartMatrix(3, 0), &a->PartMatrix);
  EXPECT_EQ(Rigdx_GetPartMatrix(3, 1), &b->PartMatrix);
  const rigdex::Assembly& r = AssemblyOf(3);
  ASSERT_EQ(r.parts.size(), 2u);
  EXPECT_EQ(r.parts[0].id, 0);
  EXPECT_EQ(r.parts[1].id, 1);
  EXPECT_EQ(r.x, 10.0);
  EXPECT_EQ(r.y, 20.0);
  EXPECT_EQ(r.z, 30.0);
}

TEST(Assembly, OutOfRangeLookupsAreNull) {
  Model m;
  m.Part("turret");
  m.Part("turret_cover");
  UseMachine(R"({"ComponentType_R": {"type": 3, "parts": ["turret", "turret_cover"]}})");
  Rigdx_OpenCurMachine(m.Root());
  for (int index : {2, -1, 1000, INT_MIN}) {
    EXPECT_EQ(Frame(3, index), nullptr) << index;
    EXPECT_EQ(Rigdx_GetPartMatrix(3, index), nullptr) << index;
  }
  // Asking for an absent type creates it empty.
  EXPECT_EQ(Frame(6, 0), nullptr);
  EXPECT_TRUE(AssemblyOf(6).parts.empty());
}

TEST(Assembly, ObjectPartsCarryValuesAndChildren) {
  Model m;
  auto* carriage = m.Part("carriage", 5, 0, 0);
  auto* c1 = m.Part("cover_1");
  auto* c2 = m.Part("cover_2");
  auto* c3 = m.Part("cover_3");
  auto* apron = m.Part("apron");
  UseMachine(R"({"ComponentType_H_LR": {"type": 0, "parts": {
      "carriage": ["cover_1", "cover_2", "cover_3"], "apron": 12.5, "missing": "text"}}})");
  Rigdx_OpenCurMachine(m.Root());
  const rigdex::Assembly& a = AssemblyOf(0);
  ASSERT_EQ(a.parts.size(), 3u);
  EXPECT_EQ(a.parts[0].frame, carriage);
  EXPECT_EQ(a.parts[0].value, 0.0);
  ASSERT_EQ(a.parts[0].children.size(), 3u);
  D3DXFRAME_EXTENDED* want[] = {c1, c2, c3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.parts[0].children[i].id, i);
    EXPECT_EQ(a.parts[0].children[i].frame, want[i]);
    EXPECT_EQ(a.parts[0].children[i].matrix, &want[i]->PartMatrix);
  }
  EXPECT_EQ(a.parts[1].frame, apron);
  EXPECT_EQ(a.parts[1].value, 12.5);
  EXPECT_TRUE(a.parts[1].children.empty());
  EXPECT_EQ(a.parts[1].id, 1);
  EXPECT_EQ(a.parts[2].frame, nullptr);
  EXPECT_EQ(a.parts[2].value, 0.0);
  EXPECT_EQ(a.x, 5.0);
}

TEST(Assembly, SlopeUnitsGetTheSlopeAndExistEvenWhenNotBuilt) {
  Model m;
  m.Part("cross_slide");
  UseMachine(R"({"slope_angle": 30, "slope_unit": [1, 2],
                 "ComponentType_H_FB": {"type": 1, "parts": ["cross_slide"]},
                 "ComponentType_H_LR": {"type": 0, "parts": []}})");
  Rigdx_OpenCurMachine(m.Root());
  EXPECT_DOUBLE_EQ(AssemblyOf(1).slope, 0.5235987755982988);
  EXPECT_EQ(AssemblyOf(1).slope, 30 / 360.0 * 6.283185307179586);
  EXPECT_EQ(AssemblyOf(0).slope, 0.0);
  EXPECT_EQ(AssemblyOf(1).parts.size(), 1u);
  EXPECT_TRUE(AssemblyOf(0).parts.empty());
  EXPECT_EQ(AssemblyOf(2).slope, AssemblyOf(1).slope);
  EXPECT_TRUE(AssemblyOf(2).parts.empty());
}

TEST(Assembly, ShowAssemblyLeavesLockedFramesAndChildren) {
  Model m;
  auto* body = m.Part("enclosure");
  auto* roof = m.Part("roof");
  auto* child = m.Part("panel");
  roof->bLock = 1;
  UseMachine(R"({"ComponentType_Enclosure": {"type": 7, "parts": {"enclosure": ["panel"], "roof": 0, "gone": 0}}})");
  Rigdx_OpenCurMachine(m.Root());
  Rigdx_ShowAssembly(7, false);
  EXPECT_EQ(body->bVisible, 0);
  EXPECT_EQ(roof->bVisible, 1);
  EXPECT_EQ(child->bVisible, 1);
  Rigdx_ShowAssembly(7, true);
  EXPECT_EQ(body->bVisible, 1);
  roof->bVisible = 0;
  Rigdx_ShowAssembly(7, true);
  EXPECT_EQ(roof->bVisible, 0);
  Rigdx_ShowAssembly(5, false);  // absent type: nothing to show, nothing breaks
}

TEST(Assembly, FramesAreFoundWithoutRegardToCaseAndAnywhereInTheTree) {
  Model m;
  auto* upper = m.Part("TURRET");
  // Below a frame that is not the last of its chain: off the sibling/first-child path.
  auto* head = m.Part("Head");
  auto* deep = m.Child(m.Child(head, "holder"), "Alarm_Lamp");
  m.Part("last");
  UseMachine(R"({"ComponentType_R": {"type": 3, "parts": ["turret"]},
                 "ComponentType_AlarmLight": {"type": 9, "parts": ["alarm_lamp", "nowhere", "HEAD"]}})");
  Rigdx_OpenCurMachine(m.Root());
  EXPECT_EQ(Frame(3, 0), upper);
  EXPECT_EQ(Frame(9, 0), deep);
  EXPECT_EQ(Frame(9, 1), nullptr);  // a missing frame keeps its place
  EXPECT_EQ(Frame(9, 2), head);
  EXPECT_EQ(Rigdx_GetPartMatrix(9, 1), nullptr);
}

TEST(Assembly, SiblingChainIsSearchedBeforeTheRest) {
  Model m;
  auto* first = m.Part("a");
  auto* hidden = m.Child(first, "door");  // under a non-last frame
  auto* last = m.Part("b");
  auto* onPath = m.Child(last, "door");    // under the last frame of the chain
  UseMachine(R"({"ComponentType_DoorL": {"type": 4, "parts": ["door"]}})");
  Rigdx_OpenCurMachine(m.Root());
  EXPECT_EQ(Frame(4, 0), onPath);
  EXPECT_NE(Frame(4, 0), hidden);
}

TEST(Assembly, BoundingBoxFromTheMeshVertices) {
  Model m;
  auto* turret = m.Part("turret");
  FakeMesh* mesh = m.Mesh(turret, {{1, 2, 3}, {-4, 5, 0.5f}, {2, -6, 9}});
  auto* group = m.Part("group");       // no mesh of its own: its first child's
  auto* inner = m.Child(group, "inner");
  m.Mesh(inner, {{0, 0, 0}, {10, 20, 30}}, D3DFVF_XYZ);
  auto* empty = m.Part("empty");       // a container without a mesh
  empty->pMeshContainer = m.EmptyContainer();
  m.Part("bare");                      // no container, no child
  auto* none = m.Part("nomesh_vertices");
  m.Mesh(none, {});
  UseMachine(R"({"ComponentType_R": {"type": 3, "parts": ["turret", "group", "empty", "bare", "nomesh_vertices"]}})");
  Rigdx_OpenCurMachine(m.Root());
  const rigdex::Assembly& a = AssemblyOf(3);
  ASSERT_EQ(a.parts.size(), 5u);
  const rigdex::AssemblyPart& t = a.parts[0];
  EXPECT_EQ(t.boxMin[0], -4.0f);
  EXPECT_EQ(t.boxMin[1], -6.0f);
  EXPECT_EQ(t.boxMin[2], 0.5f);
  EXPECT_EQ(t.boxMax[0], 2.0f);
  EXPECT_EQ(t.boxMax[1], 5.0f);
  EXPECT_EQ(t.boxMax[2], 9.0f);
  EXPECT_EQ(t.half[0], 3.0);   // x
  EXPECT_EQ(t.half[1], 4.25);  // z
  EXPECT_EQ(t.half[2], 5.5);   // y
  EXPECT_EQ(mesh->locks, 1);
  EXPECT_EQ(mesh->unlocks, 1);
  EXPECT_EQ(mesh->lastLockFlags, 0u);
  EXPECT_EQ(mesh->otherCalls, 0);
  const rigdex::AssemblyPart& g = a.parts[1];
  EXPECT_EQ(g.half[0], 5.0);
  EXPECT_EQ(g.half[1], 15.0);
  EXPECT_EQ(g.half[2], 10.0);
  for (int i = 2; i < 5; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.parts[i].half[k], 999999.0) << i;
    EXPECT_EQ(a.parts[i].boxMin[0], 999999.0f);
    EXPECT_EQ(a.parts[i].boxMax[0], -999999.0f);
  }
}

// A real D3DX mesh (a box 2 x 4 x 6 about the origin) on a device of a hidden window.
TEST(Assembly, BoundingBoxOfARealD3DXMesh) {
  struct Device {
    HWND hwnd = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    ID3DXMesh* mesh = nullptr;
    ~Device() {
      // The device goes before its window.
      if (mesh) mesh->Release();
      if (dev) dev->Release();
      if (d3d) d3d->Release();
      if (hwnd) DestroyWindow(hwnd);
    }
  } d;
  d.hwnd = CreateWindowExW(0, L"STATIC", L"rigdex", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(d.hwnd, nullptr);
  d.d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d.d3d, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferWidth = 64;
  pp.BackBufferHeight = 64;
  pp.hDeviceWindow = d.hwnd;
  // As the engine creates it: without FPU_PRESERVE a 32-bit process computes in single precision.
  HRESULT hr = d.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, d.hwnd,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE,
                                   &pp, &d.dev);
  ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  ASSERT_TRUE(SUCCEEDED(D3DXCreateBox(d.dev, 2.0f, 4.0f, 6.0f, &d.mesh, nullptr)));

  Model m;
  auto* turret = m.Part("turret", 100, 0, 0);
  turret->pMeshContainer = m.EmptyContainer();
  turret->pMeshContainer->MeshData.Type = D3DXMESHTYPE_MESH;
  turret->pMeshContainer->MeshData.pMesh = d.mesh;
  UseMachine(R"({"ComponentType_R": {"type": 3, "parts": ["turret"]}})");
  Rigdx_OpenCurMachine(m.Root());
  const rigdex::AssemblyPart& p = AssemblyOf(3).parts.at(0);
  EXPECT_FLOAT_EQ(p.boxMin[0], -1.0f);
  EXPECT_FLOAT_EQ(p.boxMax[1], 2.0f);
  EXPECT_FLOAT_EQ(p.boxMin[2], -3.0f);
  EXPECT_DOUBLE_EQ(p.half[0], 1.0);
  EXPECT_DOUBLE_EQ(p.half[1], 3.0);
  EXPECT_DOUBLE_EQ(p.half[2], 2.0);
  EXPECT_EQ(AssemblyOf(3).x, 100.0);
  ForgetModel();
}

TEST(Assembly, ComponentsWithoutTypeAndSharedTypes) {
  Model m;
  auto* mag = m.Part("tool_magazine");
  auto* door = m.Part("door_right");
  m.Part("x");
  // ToolMag is built before DoorR: the later one owns assembly 5.
  UseMachine(R"({"ComponentType_ToolMag": {"type": 5, "parts": ["tool_magazine"]},
                 "ComponentType_DoorR": {"type": 5, "parts": ["door_right"]},
                 "ComponentType_V": {"parts": ["x"]},
                 "ComponentType_H_FB": {"type": "1", "parts": ["x"]},
                 "ComponentType_H_LR": {"type": true, "parts": ["x"]},
                 "ComponentType_Coolant": [1, 2]})");
  Rigdx_OpenCurMachine(m.Root());
  EXPECT_EQ(Frame(5, 0), door);
  EXPECT_EQ(Frame(5, 1), nullptr);
  EXPECT_NE(Frame(5, 0), mag);
  EXPECT_NE(Frame(1, 0), nullptr);  // `true` reads as 1
  EXPECT_EQ(Frame(6, 0), nullptr);
  EXPECT_EQ(Frame(2, 0), nullptr);
  EXPECT_EQ(Frame(8, 0), nullptr);
}

TEST(Assembly, NoCurrentMachineOrNoModelBuildsNothingHarmful) {
  Model m;
  m.Part("turret");
  ASSERT_EQ(Rigdx_LoadMachines(WriteJson(R"({"machine0": {"ComponentType_R": {"type": 3, "parts": ["turret"]}}})").c_str()), 1);
  ASSERT_TRUE(Rigdx_MakeCurrentMac(4));  // no such machine
  EXPECT_TRUE(Rigdx_OpenCurMachine(m.Root()));
  EXPECT_TRUE(Rigdx_IsMachineEmpty());
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));
  EXPECT_TRUE(Rigdx_OpenCurMachine(nullptr));
  EXPECT_EQ(AssemblyOf(3).parts.size(), 1u);
  EXPECT_EQ(Frame(3, 0), nullptr);
  Rigdx_ShowAssembly(3, false);
}

// A machine switch: the host makes another machine current, frees the old model, loads the new
// one and opens it. Nothing may still point into the old model.
TEST(Assembly, MachineSwitchLeavesNoFrameOfTheOldModel) {
  ASSERT_EQ(Rigdx_LoadMachines(WriteJson(R"({
      "machine0": {"ComponentType_DoorL": {"type": 4, "parts": ["door_left", "doorknob", "door_left_glass"]},
                   "ComponentType_Enclosure": {"type": 7, "parts": ["enclosure"]},
                   "ComponentType_ToolMag": {"type": 6, "parts": ["tool_magazine"]},
                   "ComponentType_R": {"type": 3, "parts": ["turret"]}},
      "machine1": {"ComponentType_R": {"type": 3, "parts": ["turret"]}},
      "machine2": "refused"})").c_str()),
            3);
  auto oldModel = std::make_unique<Model>();
  for (const char* n : {"door_left", "doorknob", "door_left_glass", "enclosure", "tool_magazine", "turret"})
    oldModel->Part(n);
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));
  Rigdx_OpenCurMachine(oldModel->Root());
  auto* oldEnclosure = static_cast<D3DXFRAME_EXTENDED*>(Frame(7, 0));
  ASSERT_NE(oldEnclosure, nullptr);
  ASSERT_NE(Frame(4, 2), nullptr);

  ASSERT_TRUE(Rigdx_MakeCurrentMac(1));
  // Between the switch and the new model (or when it fails to load) nothing refers to the old one.
  EXPECT_TRUE(Rigdx_IsMachineEmpty());
  Rigdx_ShowAssembly(7, false);
  EXPECT_EQ(oldEnclosure->bVisible, 1);
  EXPECT_EQ(Frame(4, 2), nullptr);

  Model newModel;
  auto* turret = newModel.Part("turret");
  Rigdx_OpenCurMachine(newModel.Root());
  EXPECT_EQ(Frame(3, 0), turret);
  for (int type : {4, 6, 7}) {
    EXPECT_EQ(Frame(type, 0), nullptr) << type;
    EXPECT_TRUE(AssemblyOf(type).parts.empty()) << type;
  }
  Rigdx_ShowAssembly(7, false);
  EXPECT_EQ(oldEnclosure->bVisible, 1);

  // Opening a model again without a switch also starts from nothing.
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));
  Rigdx_OpenCurMachine(oldModel->Root());
  ASSERT_NE(Frame(7, 0), nullptr);
  Rigdx_OpenCurMachine(newModel.Root());
  EXPECT_EQ(Frame(7, 0), nullptr);
  EXPECT_EQ(Frame(4, 2), nullptr);

  // A refused switch changes nothing, the assemblies included; so does the current machine
  // made current again.
  Rigdx_OpenCurMachine(oldModel->Root());
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(Rigdx_MakeCurrentMac(2));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Rigdx_GetCurMacIndex(), 0);
  EXPECT_EQ(Frame(7, 0), oldEnclosure);
  EXPECT_NE(Frame(4, 2), nullptr);
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));
  EXPECT_EQ(Frame(7, 0), oldEnclosure);
  Rigdx_ShowAssembly(7, false);
  EXPECT_EQ(oldEnclosure->bVisible, 0);
  Rigdx_ShowAssembly(7, true);
  // A machine number without a member is another machine: its model will not load, so nothing
  // may be left pointing into the old one.
  ASSERT_TRUE(Rigdx_MakeCurrentMac(9));
  EXPECT_TRUE(Rigdx_IsMachineEmpty());
  oldModel.reset();
  Rigdx_ShowAssembly(7, true);
  Rigdx_ShowAssembly(4, true);
}

using testsupport::ReadAll;

const std::wstring& ShippedCatalogue() {
  static const std::wstring path = testsupport::SourceDir() + L"\\data\\prog\\machines.json";
  return path;
}

struct ShippedMachine {
  std::string file;                // file_name
  std::vector<std::string> frames;  // every frame its components name
};

std::vector<ShippedMachine> ShippedMachines() {
  std::vector<ShippedMachine> out;
  cJSON* root = cJSON_Parse(ReadAll(ShippedCatalogue()).c_str());
  for (int i = 0;; ++i) {
    const cJSON* machine = rigdex::JsonMember(root, ("machine" + std::to_string(i)).c_str());
    if (!machine) break;
    ShippedMachine sm;
    const cJSON* file = rigdex::JsonMember(machine, "file_name");
    sm.file = cJSON_IsString(file) ? file->valuestring : "";
    for (int t = 0; t < ComponentType_Count; ++t) {
      const cJSON* parts = rigdex::JsonMember(rigdex::JsonMember(machine, rigdex::ComponentKey(t)), "parts");
      for (const cJSON* p = parts ? parts->child : nullptr; p; p = p->next) {
        sm.frames.push_back(p->string ? p->string : p->valuestring);
        for (const cJSON* c = cJSON_IsArray(p) ? p->child : nullptr; c; c = c->next) sm.frames.push_back(c->valuestring);
      }
    }
    out.push_back(sm);
  }
  cJSON_Delete(root);
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The shipped machines against a model that has every frame they name.
TEST(Assembly, ShippedMachinesGiveTheHostItsFrames) {
  const int count = Rigdx_LoadMachines(ShippedCatalogue().c_str());
  ASSERT_GE(count, 3);
  const std::vector<ShippedMachine> shipped = ShippedMachines();
  ASSERT_EQ(static_cast<int>(shipped.size()), count);
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(Rigdx_MakeCurrentMac(i));
    Model m;
    for (const std::string& name : shipped[i].frames) m.Mesh(m.Part(name.c_str()), {{0, 0, 0}, {1, 1, 1}});
    Rigdx_OpenCurMachine(m.Root());
    EXPECT_NE(Frame(3, 0), nullptr) << "turret origin, machine " << i;
    EXPECT_NE(Frame(4, 2), nullptr) << "left door part 2, machine " << i;
    EXPECT_NE(Frame(7, 0), nullptr) << "enclosure, machine " << i;
    EXPECT_NE(Frame(8, 0), nullptr) << "coolant 0, machine " << i;
    EXPECT_NE(Frame(8, 1), nullptr) << "coolant 1, machine " << i;
    EXPECT_NE(Frame(9, 0), nullptr) << "alarm lamp, machine " << i;
    for (int t = 0; t < ComponentType_Count; ++t)
      for (const rigdex::AssemblyPart& p : AssemblyOf(t).parts) EXPECT_NE(p.frame, nullptr) << t;
    ForgetModel();
  }
}

// The units a machine moves along its axes follow the tool's holder, each along its own axes,
// from where the model put it; a machine without "axis_units" (the lathes) moves nothing.
TEST(Assembly, AxisUnitsFollowTheToolHolderAlongTheirAxes) {
  Model m;
  auto* nose = m.Part("nose", 0, -80, 0);
  auto* head = m.Part("head", 0, 400, 80);
  auto* knob = m.Child(head, "knob", 5, 5, 5);
  auto* table = m.Part("table", 0, -480, 0);
  auto* lamp = m.Part("lamp", 1, 2, 3);
  UseMachine(R"({"axis_units": {"X": {"along": [2, 0, 0], "units": [0]}, "Y": {"along": [0, 0, 1], "units": [0, 2]},
                                 "Z": {"along": [0, 1, 0], "units": [2, 3]}, "W": {"along": [0, 0, 0], "units": [9]},
                                 "V": {"along": [1, 0, 0], "units": []}, "U": 5},
                 "ComponentType_H_LR": {"type": 0, "parts": ["table"]},
                 "ComponentType_V": {"type": 2, "parts": {"head": ["knob"]}},
                 "ComponentType_R": {"type": 3, "parts": ["nose"]},
                 "ComponentType_AlarmLight": {"type": 9, "parts": ["lamp"]}})");
  Rigdx_OpenCurMachine(m.Root());
  struct Case {
    float holder[3];     // where the tool's holder is
    float nose[3], head[3], table[3];
  } cases[] = {
      {{0, -80, 0}, {0, -80, 0}, {0, 400, 80}, {0, -480, 0}},           // as the model stands
      {{0, -180, 0}, {0, -180, 0}, {0, 300, 80}, {0, -480, 0}},         // Z down 100: head and nose
      {{-50, -80, 0}, {0, -80, 0}, {0, 400, 80}, {-50, -480, 0}},       // X: the table alone
      {{0, -80, 30}, {0, -80, 0}, {0, 400, 110}, {0, -480, 30}},        // Y: the head and the table
      {{-50, -130, 30}, {0, -130, 0}, {0, 350, 110}, {-50, -480, 30}},  // all three, in one call
      {{0, -80, 0}, {0, -80, 0}, {0, 400, 80}, {0, -480, 0}},           // and back: nothing left over
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Rigdx_PlaceAxisUnits(c.holder[0], c.holder[1], c.holder[2]));
    const D3DXMATRIX* at[3] = {&nose->PartMatrix, &head->PartMatrix, &table->PartMatrix};
    const float* want[3] = {c.nose, c.head, c.table};
    for (int u = 0; u < 3; ++u)
      for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ((&at[u]->_41)[k], want[u][k]) << "unit " << u << " axis " << k << " holder " << c.holder[0] << ","
                                                      << c.holder[1] << "," << c.holder[2];
    // A child follows at six tenths, as the catalogue's moves take it; the lamp never moves.
    EXPECT_FLOAT_EQ(knob->PartMatrix._42, 5 + 0.6f * (c.head[1] - 400));
    EXPECT_FLOAT_EQ(lamp->PartMatrix._41, 1);
    EXPECT_NEAR(AssemblyOf(2).y, c.head[1], 1e-4);
  }
  EXPECT_FALSE(Rigdx_PlaceAxisUnits(NAN, 0, 0)) << "an unknown place moves nothing";
  EXPECT_FLOAT_EQ(head->PartMatrix._42, 400);
  // Another machine: the units go back where the model put them, so the same model opened again
  // (a refused switch) starts from there.
  ASSERT_TRUE(Rigdx_PlaceAxisUnits(-50, -130, 30));
  ForgetModel();
  EXPECT_FLOAT_EQ(head->PartMatrix._42, 400);
  EXPECT_FLOAT_EQ(table->PartMatrix._41, 0);
  EXPECT_FLOAT_EQ(nose->PartMatrix._42, -80);
  EXPECT_FLOAT_EQ(knob->PartMatrix._42, 5);
  // Without the key nothing moves, whatever the holder.
  Model lathe;
  auto* turret = lathe.Part("turret", 10, 20, 30);
  UseMachine(R"({"ComponentType_R": {"type": 3, "parts": ["turret"]}})");
  Rigdx_OpenCurMachine(lathe.Root());
  EXPECT_FALSE(Rigdx_PlaceAxisUnits(100, 100, 100));
  EXPECT_FLOAT_EQ(turret->PartMatrix._41, 10);
  ForgetModel();
  EXPECT_FALSE(Rigdx_PlaceAxisUnits(0, 0, 0)) << "no model";
}

// The generated models (staged with the program's data) have every frame the catalogue names.
TEST(Assembly, StagedModelsHaveTheFramesTheCatalogueNames) {
  int checked = 0;
  for (const ShippedMachine& sm : ShippedMachines()) {
    const std::string model = ReadAll(testsupport::StageDir() + L"\\models" + std::wstring(sm.file.begin(), sm.file.end()));
    if (model.empty()) continue;
    ++checked;
    std::vector<std::string> frames;
    for (size_t at = model.find("Frame"); at != std::string::npos; at = model.find("Frame", at + 5)) {
      size_t b = model.find_first_not_of(" \t\r\n", at + 5);
      if (at + 5 >= model.size() || !isspace(static_cast<unsigned char>(model[at + 5])) || b == std::string::npos) continue;
      size_t e = model.find_first_of(" \t\r\n{", b);
      frames.push_back(Lower(model.substr(b, e - b)));
    }
    for (const std::string& name : sm.frames) {
      EXPECT_NE(std::find(frames.begin(), frames.end(), Lower(name)), frames.end()) << sm.file << " lacks frame " << name;
    }
  }
  if (checked == 0) GTEST_SKIP() << "no generated models staged";
}

// Broken component descriptions build what they can and never touch the model wrongly.
TEST(Assembly, HostileComponentsOpenCleanly) {
  Model m;
  for (const char* n : {"turret", "door_left", "doorknob", "door_left_glass", "enclosure", "coolant_0",
                        "coolant_1", "alarm_lamp", "carriage", "apron", "cross_slide"})
    m.Mesh(m.Part(n), {{0, 0, 0}, {1, 2, 3}});
  const std::string shipped = [] {
    std::string all;
    FILE* f = _wfopen((testsupport::SourceDir() + L"\\data\\prog\\machines.json").c_str(), L"rb");
    if (f) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
      fclose(f);
    }
    return all;
  }();
  ASSERT_FALSE(shipped.empty());
  std::vector<std::string> texts = {
      R"({"machine0": {"slope_unit": [1e300, -1e300, true, "x", null, 3], "slope_angle": "45",
          "ComponentType_R": {"type": 3, "parts": [1, null, {"a": 1}, ["turret"], "turret"]},
          "ComponentType_DoorL": {"type": -7, "parts": {"door_left": [1, "doorknob", null], "": 2}},
          "ComponentType_Coolant": {"type": 8, "parts": "coolant_0"},
          "ComponentType_AlarmLight": {"type": 9.99, "parts": {}}}})",
  };
  std::mt19937 rng(7);
  for (int i = 0; i < 120; ++i) {
    std::string t = shipped;
    for (int e = 0, edits = 1 + static_cast<int>(rng() % 6); e < edits && !t.empty(); ++e) {
      const size_t at = rng() % t.size();
      // Index 10 is the literal's terminator: a zero byte cuts the text short.
      if (rng() % 2) t[at] = "{}[]\",:0x\\"[rng() % 11];
      else t.erase(at, 1 + rng() % 12);
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    Rigdx_LoadMachines(WriteJson(t).c_str());
    for (int i = -1; i < 4; ++i) {
      Rigdx_MakeCurrentMac(i);
      EXPECT_TRUE(Rigdx_OpenCurMachine(m.Root()));
      for (int type = -1; type < 11; ++type) {
        for (int part = -1; part < 4; ++part) {
          void* f = Frame(type, part);
          void* mat = Rigdx_GetPartMatrix(type, part);
          if (f) {
            EXPECT_EQ(mat, &static_cast<D3DXFRAME_EXTENDED*>(f)->PartMatrix);
          }
        }
        Rigdx_ShowAssembly(type, true);
      }
    }
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
  }
  // The odd description above, read exactly.
  Rigdx_LoadMachines(WriteJson(texts[0]).c_str());
  ASSERT_TRUE(Rigdx_MakeCurrentMac(0));
  Rigdx_OpenCurMachine(m.Root());
  const rigdex::Assembly& r = AssemblyOf(3);
  ASSERT_EQ(r.parts.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.parts[i].frame, nullptr) << i;
  EXPECT_NE(r.parts[4].frame, nullptr);
  EXPECT_EQ(r.x, 0.0);  // the first part has no frame: no position
  EXPECT_EQ(r.slope, 0.0);  // a text slope_angle reads 0
  EXPECT_EQ(AssemblyOf(-7).parts.size(), 2u);
  ASSERT_EQ(AssemblyOf(-7).parts[0].children.size(), 3u);
  EXPECT_NE(AssemblyOf(-7).parts[0].children[1].frame, nullptr);
  EXPECT_TRUE(AssemblyOf(8).parts.empty());
  EXPECT_TRUE(AssemblyOf(9).parts.empty());
  EXPECT_EQ(Frame(9, 0), nullptr);
  EXPECT_EQ(AssemblyOf(INT_MAX).slope, 0.0);
}

// ---- moves and the box test, on the catalogue's own classes ----

rigdex::AssemblyPart PartAt(D3DXMATRIX& mat, unsigned char id, double hx = 1, double hz = 1, double hy = 1) {
  rigdex::AssemblyPart p;
  p.matrix = &mat;
  p.id = id;
  p.half[0] = hx;
  p.half[1] = hz;
  p.half[2] = hy;
  return p;
}

D3DXMATRIX At(float x, float y, float z) {
  D3DXMATRIX mat;
  D3DXMatrixTranslation(&mat, x, y, z);
  return mat;
}

TEST(UnitMoves, ChildrenFollowAtSixTenths) {
  D3DXMATRIX top = At(0, 0, 0), child = At(0, 0, 0), grand = At(0, 0, 0);
  rigdex::CUnit unit;
  rigdex::AssemblyPart g = PartAt(grand, 0);
  rigdex::AssemblyPart c = PartAt(child, 0);
  c.children.push_back(g);
  rigdex::AssemblyPart t = PartAt(top, 0);
  t.children.push_back(c);
  rigdex::AssemblyPart orphan;  // no matrix: moves nothing
  unit.Get(0).parts = {t, orphan};
  unit.MoveX(10.0f);
  EXPECT_FLOAT_EQ(top._41, 10.0f);
  EXPECT_FLOAT_EQ(child._41, 6.0f);
  EXPECT_FLOAT_EQ(grand._41, 3.6f);
  EXPECT_EQ(unit.Get(0).x, 10.0);
  unit.MoveZ(-5.0f);
  EXPECT_FLOAT_EQ(top._43, -5.0f);
  EXPECT_FLOAT_EQ(child._43, -3.0f);
  EXPECT_FLOAT_EQ(grand._43, -1.8f);
  EXPECT_EQ(unit.Get(0).z, -5.0);
  EXPECT_FLOAT_EQ(top._42, 0.0f);
}

TEST(UnitMoves, SlopeSplitsIntoYAndZAndHalvesForChildren) {
  D3DXMATRIX top = At(0, 0, 0), child = At(0, 0, 0);
  rigdex::CUnit unit;
  rigdex::AssemblyPart t = PartAt(top, 0);
  t.children.push_back(PartAt(child, 0));
  rigdex::Assembly& a = unit.Get(1);
  a.parts = {t};
  a.slope = 30 / 360.0 * 6.283185307179586;
  unit.MoveSlope(4.0f);
  unit.MoveSlope(-1.0f);
  EXPECT_NEAR(a.lastDy, -0.5, 1e-12);
  EXPECT_NEAR(a.lastDz, -std::sqrt(3.0) / 2, 1e-12);
  EXPECT_EQ(a.slopeTravel, 3.0);
  EXPECT_NEAR(a.y, 1.5, 1e-12);
  EXPECT_NEAR(a.z, 3 * std::sqrt(3.0) / 2, 1e-12);
  EXPECT_NEAR(top._42, 1.5f, 1e-5);
  EXPECT_NEAR(top._43, 3 * std::sqrt(3.0f) / 2, 1e-5);
  EXPECT_NEAR(child._42, 0.75f, 1e-5);
  // Assemblies with no slope move along Z only.
  D3DXMATRIX flat = At(0, 0, 0);
  unit.Get(0).parts = {PartAt(flat, 0)};
  unit.MoveSlope(2.0f);
  EXPECT_FLOAT_EQ(flat._43, 2.0f);
  EXPECT_FLOAT_EQ(flat._42, 0.0f);
}

TEST(UnitMoves, MovesReachEveryAssemblyWhateverItsNumber) {
  D3DXMATRIX low = At(0, 0, 0), high = At(0, 0, 0);
  rigdex::CUnit unit;
  unit.Get(0).parts = {PartAt(low, 0)};
  unit.Get(9).parts = {PartAt(high, 0)};
  unit.MoveX(2.5f);
  EXPECT_FLOAT_EQ(low._41, 2.5f);
  EXPECT_FLOAT_EQ(high._41, 2.5f);
}

TEST(UnitMoves, BoxTest) {
  // Part at (10, 5, 20) with half extents x 2, z 3, y 1: top at height 6.
  D3DXMATRIX mat = At(10, 5, 20);
  rigdex::CUnit unit;
  unit.Get(3).parts = {PartAt(mat, 1, 2, 3, 1)};
  struct Case {
    double x, z, y, r;
    unsigned char id;
    bool hit;
  } cases[] = {
      {10, 20, 0, 0.5, 1, true},      // inside
      {13, 20, 0, 1, 1, true},        // touching in x (12 == 12)
      {13.01, 20, 0, 1, 1, false},
      {10, 24, 0, 1, 1, true},        // touching in z (23 == 23)
      {10, 24.5, 0, 1, 1, false},
      {10, 20, 6, 1, 1, true},        // exactly at the top
      {10, 20, 6.0000001, 1, 1, true},  // within float epsilon of the top
      {10, 20, 6.001, 1, 1, false},   // above the part
      {10, 20, 0, 1, 0, false},       // other part id
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unit.BoxTest(c.x, c.z, c.y, c.r, c.id), c.hit) << c.x << "," << c.z << "," << c.y << " id " << int(c.id);
  }
  rigdex::AssemblyPart loose;  // without a matrix: never overlaps
  loose.id = 2;
  unit.Get(3).parts.push_back(loose);
  EXPECT_FALSE(unit.BoxTest(0, 0, -1e9, 1e9, 2));
}

}  // namespace
