/*
 * Ties the components of a machine's JSON description to frames of a loaded model and moves them
 * by writing the translation of their matrices. Open builds the assemblies through BuildComponent,
 * MakePart and FindFrame, then adds slopes and axis directions. The Move methods add to the
 * current position, while PlaceAxisUnits sets positions counted from the built one. Parts hold
 * bare pointers into the frame tree, so the assemblies must be reset before the model is freed.
 */
#include "Unit.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "MachineList.h"
#include "cJSON.h"

namespace rigdex {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Folds ASCII letters only; other bytes must be equal. Neither argument may be null.
bool SameNameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

bool Matches(const D3DXFRAME* f, const char* name) { return f->Name && SameNameNoCase(f->Name, name); }

// The cast is unchecked: each frame of the tree must have been allocated as a D3DXFRAME_EXTENDED.
D3DXFRAME_EXTENDED* Ext(D3DXFRAME* f) { return static_cast<D3DXFRAME_EXTENDED*>(f); }

// Uses the frame's own mesh container, or else its first child's. Without a plain or progressive
// mesh the box keeps its initial values.
void MeasureBox(const D3DXFRAME_EXTENDED* frame, AssemblyPart& part) {
  const D3DXMESHCONTAINER* mc = frame->pMeshContainer;
  if (!mc && frame->pFrameFirstChild) mc = frame->pFrameFirstChild->pMeshContainer;
  if (!mc || mc->MeshData.Type == D3DXMESHTYPE_PATCHMESH || !mc->MeshData.pMesh) return;
  // Meshes and progressive meshes share the base interface the box needs.
  ID3DXBaseMesh* mesh = mc->MeshData.pMesh;
  const DWORD count = mesh->GetNumVertices();
  DWORD stride = D3DXGetFVFVertexSize(mesh->GetFVF());
  // A mesh whose layout has no FVF code reports a size of 0, so the mesh itself is asked.
  if (stride == 0) stride = mesh->GetNumBytesPerVertex();
  if (count == 0 || stride < 3 * sizeof(float)) return;
  void* data = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, &data))) return;
  if (data) {
    const BYTE* p = static_cast<const BYTE*>(data);
    for (DWORD i = 0; i < count; ++i, p += stride) {
      float v[3];
      // The position is read as the first three floats of each vertex, which is why a stride under
      // 12 bytes is refused above.
      memcpy(v, p, sizeof v);
      for (int k = 0; k < 3; ++k) {
        part.boxMin[k] = std::min(part.boxMin[k], v[k]);
        part.boxMax[k] = std::max(part.boxMax[k], v[k]);
      }
    }
  }
  mesh->UnlockVertexBuffer();
}

// A name that is null or not found still gives a part, with no matrix, so the parts after it keep
// their positions as ids.
AssemblyPart MakePart(const char* name, size_t position, double value, D3DXFRAME_EXTENDED* root) {
  AssemblyPart part;
  part.id = static_cast<unsigned char>(position);
  part.value = value;
  part.frame = name ? FindFrame(root, name) : nullptr;
  if (part.frame) {
    part.matrix = &part.frame->PartMatrix;
    // Taken before any move: PlaceAt counts its offsets from this position.
    part.built[0] = part.matrix->_41;
    part.built[1] = part.matrix->_42;
    part.built[2] = part.matrix->_43;
    MeasureBox(part.frame, part);
  }
  // The order is x, z, y, and Overlaps reads it that way. A box from -10 to 30 in x gives 20.
  part.half[0] = std::fabs(static_cast<double>(part.boxMax[0]) - part.boxMin[0]) * 0.5;
  part.half[1] = std::fabs(static_cast<double>(part.boxMax[2]) - part.boxMin[2]) * 0.5;
  part.half[2] = std::fabs(static_cast<double>(part.boxMax[1]) - part.boxMin[1]) * 0.5;
  return part;
}

const char* NameOf(const cJSON* item) { return cJSON_IsString(item) ? item->valuestring : nullptr; }

}  // namespace

D3DXFRAME_EXTENDED* FindFrame(D3DXFRAME_EXTENDED* root, const char* name) {
  if (!root || !name) return nullptr;
  // Along each sibling chain, then down through the first child of its last frame.
  for (D3DXFRAME* f = root; f; f = f->pFrameSibling ? f->pFrameSibling : f->pFrameFirstChild) {
    if (Matches(f, name)) return Ext(f);
  }
  // The rest of the tree, depth first; an explicit stack keeps deep models off the call stack.
  std::vector<D3DXFRAME*> stack{root};
  while (!stack.empty()) {
    D3DXFRAME* f = stack.back();
    stack.pop_back();
    if (Matches(f, name)) return Ext(f);
    // The sibling goes on first so that the child is popped first and its subtree is searched
    // before the sibling.
    if (f->pFrameSibling) stack.push_back(f->pFrameSibling);
    if (f->pFrameFirstChild) stack.push_back(f->pFrameFirstChild);
  }
  return nullptr;
}

// Children follow at 0.6 of the distance: 10 for the part means 6 for its children. They move even
// when the part itself has no matrix.
void AssemblyPart::MoveX(double d) {
  for (AssemblyPart& c : children) c.MoveX(0.6 * d);
  if (matrix) matrix->_41 += static_cast<float>(d);
}

void AssemblyPart::MoveZ(double d) {
  for (AssemblyPart& c : children) c.MoveZ(0.6 * d);
  if (matrix) matrix->_43 += static_cast<float>(d);
}

// Children take half of each component here, not 0.6.
void AssemblyPart::MoveSlope(double dy, double dz) {
  for (AssemblyPart& c : children) c.MoveSlope(0.5 * dy, 0.5 * dz);
  if (matrix) {
    matrix->_42 += static_cast<float>(dy);
    matrix->_43 += static_cast<float>(dz);
  }
}

// Writes positions instead of adding to them, so repeating a call changes nothing and earlier
// moves are lost. Children get 0.6 of the offset from their own built position.
void AssemblyPart::PlaceAt(const double offset[3]) {
  const double child[3] = {0.6 * offset[0], 0.6 * offset[1], 0.6 * offset[2]};
  for (AssemblyPart& c : children) c.PlaceAt(child);
  if (!matrix) return;
  matrix->_41 = static_cast<float>(built[0] + offset[0]);
  matrix->_42 = static_cast<float>(built[1] + offset[1]);
  matrix->_43 = static_cast<float>(built[2] + offset[2]);
}

// Note the order x, z, y. The part's top must reach height `y`, with no test of its underside. In
// x and z the tool counts as a square of half-width `r`, and touching is enough: a part at 0 with
// half-width 20 meets x = 25, r = 5.
bool AssemblyPart::Overlaps(double x, double z, double y, double r) const {
  if (!matrix) return false;
  const double px = matrix->_41, py = matrix->_42, pz = matrix->_43;
  const double hx = half[0], hz = half[1], hy = half[2];
  const double top = py + hy;
  if (!(top > y || std::fabs(top - y) < static_cast<double>(FLT_EPSILON))) return false;
  return std::max(px - hx, x - r) <= std::min(px + hx, x + r) &&
         std::max(pz - hz, z - r) <= std::min(pz + hz, z + r);
}

// The slope is cleared too, which is why Open sets slopes only after the components are built.
void Assembly::Clear() {
  x = y = z = 0.0;
  slope = lastDy = lastDz = slopeTravel = 0.0;
  parts.clear();
}

void Assembly::MoveX(double d) {
  for (AssemblyPart& p : parts) p.MoveX(d);
  x += d;
}

void Assembly::MoveZ(double d) {
  for (AssemblyPart& p : parts) p.MoveZ(d);
  z += d;
}

// `slope` is in radians. At 30 degrees a move of 10 gives about 5 in y and 8.66 in z; at 0 all of
// it goes to z.
void Assembly::MoveSlope(double d) {
  lastDy = std::sin(slope) * d;
  lastDz = std::cos(slope) * d;
  slopeTravel += d;
  for (AssemblyPart& p : parts) p.MoveSlope(lastDy, lastDz);
  y += lastDy;
  z += lastDz;
}

CUnit::~CUnit() = default;

// Leaves the matrices as they are. ReturnAxisUnits needs both containers, so it has to run before
// this.
void CUnit::Reset() {
  m_assemblies.clear();
  m_axes.clear();
}

void CUnit::MoveX(float d) {
  for (auto& a : m_assemblies) a.second.MoveX(d);
}

void CUnit::MoveSlope(float d) {
  for (auto& a : m_assemblies) a.second.MoveSlope(d);
}

void CUnit::MoveZ(float d) {
  for (auto& a : m_assemblies) a.second.MoveZ(d);
}

// `id` is a position within an assembly, so one id can match a part in several assemblies.
// Children are not tested.
bool CUnit::BoxTest(double x, double z, double y, double r, unsigned char id) {
  for (const auto& a : m_assemblies) {
    for (const AssemblyPart& p : a.second.parts) {
      if (p.id == id && p.Overlaps(x, z, y, r)) return true;
    }
  }
  return false;
}

// Creates an empty assembly for a type not seen before; code that must not do so uses find.
Assembly& CUnit::Get(int type) { return m_assemblies[type]; }

void CUnit::Open(const cJSON* machine, D3DXFRAME_EXTENDED* root) {
  // Nothing of an earlier model may survive: its frames are freed or about to be.
  Reset();
  if (!machine) return;

  std::vector<int> slopeUnits;
  const cJSON* su = JsonMember(machine, "slope_unit");
  if (cJSON_IsArray(su)) {
    for (const cJSON* c = su->child; c; c = c->next) slopeUnits.push_back(JsonInt(c));
  }
  const double slopeAngle = JsonNumber(JsonMember(machine, "slope_angle"));

  static const int kOrder[] = {ComponentType_ToolMag, ComponentType_DoorL, ComponentType_DoorR,
                               ComponentType_V,       ComponentType_H_FB,  ComponentType_H_LR,
                               ComponentType_R,       ComponentType_AlarmLight,
                               ComponentType_Coolant, ComponentType_Enclosure};
  // The key only finds the component; its "type" member chooses the assembly. If two share a type,
  // the later one in this order replaces the earlier.
  for (int type : kOrder) {
    const cJSON* component = JsonMember(machine, ComponentKey(type));
    if (component) BuildComponent(component, root);
  }
  // Degrees to radians: 45 becomes about 0.7854.
  for (int t : slopeUnits) Get(t).slope = slopeAngle / 360.0 * kTwoPi;

  // "axis_units": {"X": {"along": [x, y, z], "units": [types]}, ...}; an axis without a direction
  // of some length, or without units, moves nothing.
  const cJSON* axes = JsonMember(machine, "axis_units");
  for (const cJSON* axis = cJSON_IsObject(axes) ? axes->child : nullptr; axis; axis = axis->next) {
    const cJSON* along = JsonMember(axis, "along");
    const cJSON* units = JsonMember(axis, "units");
    if (!cJSON_IsArray(along) || cJSON_GetArraySize(along) != 3 || !cJSON_IsArray(units)) continue;
    AxisUnits a{};
    double length = 0;
    for (int k = 0; k < 3; ++k) {
      a.along[k] = JsonNumber(cJSON_GetArrayItem(along, k));
      length += a.along[k] * a.along[k];
    }
    length = std::sqrt(length);
    // Written as a negated comparison so that NaN is rejected as well; the second test catches
    // squares that overflowed.
    if (!(length > 1e-9) || !std::isfinite(length)) continue;
    // PlaceAxisUnits projects onto this direction and needs length 1. [0, 3, 4] has length 5 and
    // becomes [0, 0.6, 0.8].
    for (double& v : a.along) v /= length;
    for (const cJSON* u = units->child; u; u = u->next)
      if (cJSON_IsNumber(u)) a.units.push_back(JsonInt(u));
    if (!a.units.empty()) m_axes.push_back(a);
  }
}

// Puts the units named by the axes back where the model was built. The assemblies' own x, y and z
// are not updated.
void CUnit::ReturnAxisUnits() {
  const double none[3] = {0.0, 0.0, 0.0};
  for (const AxisUnits& a : m_axes)
    for (int t : a.units) {
      auto found = m_assemblies.find(t);
      if (found == m_assemblies.end()) continue;
      for (AssemblyPart& p : found->second.parts) p.PlaceAt(none);
    }
}

// Returns false, with nothing moved, when there are no axes, the ComponentType_R assembly has no
// first part with a matrix, or a coordinate is not finite.
bool CUnit::PlaceAxisUnits(const double holder[3]) {
  if (m_axes.empty()) return false;
  auto spindle = m_assemblies.find(ComponentType_R);
  if (spindle == m_assemblies.end() || spindle->second.parts.empty() || !spindle->second.parts[0].matrix) return false;
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(holder[k])) return false;
  const float* from = spindle->second.parts[0].built;
  // Measured from the built position, not the present one, so the result depends on `holder`
  // alone.
  const double travel[3] = {holder[0] - from[0], holder[1] - from[1], holder[2] - from[2]};
  // Offsets are summed per unit before placing, because PlaceAt overwrites. With a travel of (30,
  // 0, 60), a unit listed under axes along x and z needs (30, 0, 60); placing it per axis would
  // keep only the last share.
  std::map<int, std::array<double, 3>> offsets;
  for (const AxisUnits& a : m_axes) {
    const double along = travel[0] * a.along[0] + travel[1] * a.along[1] + travel[2] * a.along[2];
    for (int t : a.units) {
      std::array<double, 3>& o = offsets[t];
      for (int k = 0; k < 3; ++k) o[k] += along * a.along[k];
    }
  }
  for (const auto& o : offsets) {
    auto found = m_assemblies.find(o.first);
    if (found == m_assemblies.end()) continue;
    Assembly& unit = found->second;
    for (AssemblyPart& p : unit.parts) p.PlaceAt(o.second.data());
    if (!unit.parts.empty()) {
      // Keeps the assembly's recorded position in step with its first part.
      unit.x = unit.parts[0].built[0] + o.second[0];
      unit.y = unit.parts[0].built[1] + o.second[1];
      unit.z = unit.parts[0].built[2] + o.second[2];
    }
  }
  return true;
}

void CUnit::BuildComponent(const cJSON* component, D3DXFRAME_EXTENDED* root) {
  const cJSON* type = JsonMember(component, "type");
  // JsonInt turns true into 1, so it is accepted as a type; any other kind skips the component.
  if (!cJSON_IsNumber(type) && !cJSON_IsTrue(type)) return;
  Assembly& a = Get(JsonInt(type));
  a.Clear();

  auto append = [&a](AssemblyPart&& part) {
    // Tested before push_back, so only the first part gives the assembly its position. If that
    // part has no frame, the position stays 0 from Clear.
    if (a.parts.empty() && part.matrix) {
      a.x = part.matrix->_41;
      a.y = part.matrix->_42;
      a.z = part.matrix->_43;
    }
    a.parts.push_back(std::move(part));
  };

  const cJSON* parts = JsonMember(component, "parts");
  size_t i = 0;
  if (cJSON_IsArray(parts)) {
    for (const cJSON* c = parts->child; c; c = c->next, ++i) append(MakePart(NameOf(c), i, 0.0, root));
  } else if (cJSON_IsObject(parts)) {
    // In the object form the key names the frame. A number becomes the part's value; an array
    // lists the frames of its children, numbered from 0 again for each part.
    for (const cJSON* m = parts->child; m; m = m->next, ++i) {
      AssemblyPart part = MakePart(m->string, i, JsonNumber(m), root);
      if (cJSON_IsArray(m)) {
        size_t j = 0;
        for (const cJSON* c = m->child; c; c = c->next, ++j) part.children.push_back(MakePart(NameOf(c), j, 0.0, root));
      }
      append(std::move(part));
    }
  }
}

}  // namespace rigdex
