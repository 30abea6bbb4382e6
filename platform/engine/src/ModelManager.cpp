// Meshes, their matrices and named object coordinates.
#include "EngineInternal.h"

#include <cstring>

// Keeps a list of loaded meshes, each with a set of matrices, and works out from them where a mesh
// and its named frames stand. Methods that load, reset or scale change slots 1 to 3 of matMesh and
// then call UpdateMeshMatrices, which multiplies them into slot 0. Meshes without a parent carry
// the orientation and count as main views; a child follows its parent's slot 0. The same update
// refreshes the frame matrices handed out by GetObjectCoord, so pointers held by callers stay
// current.
static bool IsMainView(const CMeshInfo* m) { return !m->pParent; }

// A main mesh first shows from a little to the left and above, so that it reads as a solid;
// RotationReset gives the exact planes.
static D3DXMATRIX DefaultOrientation() {
  D3DXMATRIX ry, rx;
  D3DXMatrixRotationY(&ry, D3DXToRadian(-22.0f));
  D3DXMatrixRotationX(&rx, D3DXToRadian(-14.0f));
  // With Direct3D's row vectors the left factor acts first: the turn about Y, then the tilt about
  // X.
  return ry * rx;
}

CModelManager::CModelManager() : m_dwNodeState() {}

// The matrices handed out by GetObjectCoord are freed only here, so those pointers must not be
// used beyond the manager's life.
CModelManager::~CModelManager() {
  DeleteNode();
  for (D3DXMATRIX* m : m_objectCoords) delete m;
  m_objectCoords.clear();
}

// Returns null without a device or file, or when loading fails, and the list is then unchanged.
// The returned entry belongs to the manager and lives until DeleteMesh or DeleteNode.
CMeshInfo* CModelManager::InsertChildMesh(CMeshInfo* parent, const wchar_t* file, const wchar_t* name, bool main,
                                          bool ownView) {
  InvalidateScene();
  EngineLog("InsertChildMesh(%ls,%ls,%d,%d)", file ? file : L"", name ? name : L"", main ? 1 : 0, ownView ? 1 : 0);
  if (!m_pDevice || !file) return nullptr;
  // A parent that is not in the list is dropped, and the new mesh becomes a top-level one.
  if (parent && std::find(m_meshes.begin(), m_meshes.end(), parent) == m_meshes.end()) parent = nullptr;
  CMachineMesh* mesh = new CMachineMesh();
  if (!mesh->Load(m_pDevice, file)) {
    delete mesh;
    return nullptr;
  }
  CMeshInfo* info = new CMeshInfo();
  // The zeroed struct also ends the name, since the copy below stops at 63 characters and adds no
  // terminator to a longer one.
  memset(static_cast<void*>(info), 0, sizeof *info);
  if (name) wcsncpy(info->szName, name, 63);
  // Points into the tree owned by pMesh, so it is gone once pMesh is deleted.
  info->pFrameRoot = mesh->m_pRoot;
  info->pMesh = mesh;
  info->pParent = parent;
  info->bMain = main ? 1 : 0;
  info->bOwnView = ownView ? 1 : 0;
  for (auto& m : info->matMesh) D3DXMatrixIdentity(&m);
  if (!parent) info->matMesh[2] = DefaultOrientation();
  // Appending puts a child after its parent, which UpdateMeshMatrices relies on to have the
  // parent's slot 0 ready in a single pass.
  m_meshes.push_back(info);
  UpdateMeshMatrices();
  return info;
}

// Empties the list but leaves the object coordinates allocated, with their last values.
void CModelManager::DeleteNode() {
  InvalidateScene();
  EngineLog("DeleteNode()");
  for (CMeshInfo* m : m_meshes) {
    delete m->pMesh;
    delete m;
  }
  m_meshes.clear();
  m_dwNodeState[0] = m_dwNodeState[1] = m_dwNodeState[2] = 0;
  UpdateMeshMatrices();
}

// Removes the first mesh with this name, ignoring case. The caller may receive a copy of its data,
// for example to give its matrices to a new mesh through RestoreMatrixFromOthers.
bool CModelManager::DeleteMesh(const wchar_t* name, CMeshInfo* removed) {
  InvalidateScene();
  EngineLog("DeleteMesh(%ls)", name ? name : L"");
  if (!name) return false;
  for (size_t i = 0; i < m_meshes.size(); i++) {
    CMeshInfo* m = m_meshes[i];
    if (_wcsicmp(m->szName, name) != 0) continue;
    if (removed) {
      *removed = *m;
      // These pointers would refer to freed or unrelated objects, so the copy keeps only plain
      // data.
      removed->pFrameRoot = nullptr;
      removed->pPickedFrame = nullptr;
      removed->pMesh = nullptr;
      removed->pParent = nullptr;
    }
    m_meshes.erase(m_meshes.begin() + (long)i);
    // Meshes hung below the removed one go with it.
    for (size_t j = 0; j < m_meshes.size();) {
      // After an erase the next entry moves into position j, so j advances only when nothing was
      // removed.
      if (m_meshes[j]->pParent == m) {
        CMeshInfo* c = m_meshes[j];
        m_meshes.erase(m_meshes.begin() + (long)j);
        delete c->pMesh;
        delete c;
      } else {
        j++;
      }
    }
    delete m->pMesh;
    delete m;
    UpdateMeshMatrices();
    return true;
  }
  return false;
}

CMeshInfo* CModelManager::GetMeshInfo(int index, bool) {
  return (index >= 0 && index < (int)m_meshes.size()) ? m_meshes[(size_t)index] : nullptr;
}

D3DXFRAME_EXTENDED* CModelManager::GetMeshData(int index) {
  CMeshInfo* m = GetMeshInfo(index, false);
  return m ? m->pFrameRoot : nullptr;
}

// Valid slots are 0 to 6. A change to slots 1 to 3 takes effect with the next UpdateMeshMatrices,
// which overwrites slot 0.
D3DXMATRIX* CModelManager::GetMeshMatrix(int mesh, int which) {
  CMeshInfo* m = GetMeshInfo(mesh, false);
  if (!m || which < 0 || which >= 7) return nullptr;
  return &m->matMesh[which];
}

// Model-space matrix of the named frame (part matrices multiplied down from the root).
static bool FrameModelMatrix(D3DXFRAME_EXTENDED* f, const char* name, const D3DXMATRIX& parent, D3DXMATRIX& out) {
  // Siblings share the parent matrix, while children get the product m. The search goes depth
  // first, and the first match wins, ignoring case.
  for (; f; f = static_cast<D3DXFRAME_EXTENDED*>(f->pFrameSibling)) {
    D3DXMATRIX m = f->PartMatrix * parent;
    if (f->Name && _stricmp(f->Name, name) == 0) {
      out = m;
      return true;
    }
    if (FrameModelMatrix(static_cast<D3DXFRAME_EXTENDED*>(f->pFrameFirstChild), name, m, out)) return true;
  }
  return false;
}

// Does not return null: an unknown name gets an identity matrix, which is filled in once a main
// mesh has such a frame. The manager owns the matrix.
D3DXMATRIX* CModelManager::GetObjectCoord(const wchar_t* frameName) {
  std::string name = Narrow(frameName ? frameName : L"");
  D3DXMATRIX* slot = nullptr;
  for (size_t i = 0; i < m_objectCoordNames.size(); i++)
    if (_stricmp(m_objectCoordNames[i].c_str(), name.c_str()) == 0) slot = m_objectCoords[i];
  if (!slot) {
    // Kept for the life of the model: callers hold the pointer across machine switches.
    slot = new D3DXMATRIX();
    D3DXMatrixIdentity(slot);
    m_objectCoords.push_back(slot);
    // Names and matrices are matched by index, so both lists must grow together.
    m_objectCoordNames.push_back(name);
  }
  D3DXMATRIX id, m;
  D3DXMatrixIdentity(&id);
  for (CMeshInfo* mi : m_meshes) {
    if (IsMainView(mi) && FrameModelMatrix(mi->pFrameRoot, name.c_str(), id, m)) {
      *slot = m;
      break;
    }
  }
  return slot;
}

static D3DXMATRIX PlaneRotation(BYTE plane) {
  D3DXMATRIX r;
  switch (plane) {
    case 0: D3DXMatrixRotationX(&r, -D3DX_PI / 2); break;  // XOZ: seen from above
    case 2: D3DXMatrixRotationY(&r, D3DX_PI / 2); break;   // YOZ: seen from the side
    default: D3DXMatrixIdentity(&r); break;                // XOY: seen from the front
  }
  return r;
}

// Clears slots 1 and 3 of children too, then turns the main meshes to the chosen plane and resets
// the main camera.
void CModelManager::RotationReset(BYTE plane) {
  InvalidateScene();
  EngineLog("RotationReset(plane %d)", plane);
  for (CMeshInfo* m : m_meshes) {
    D3DXMatrixIdentity(&m->matMesh[1]);
    D3DXMatrixIdentity(&m->matMesh[3]);
    if (!m->pParent) m->matMesh[2] = PlaneRotation(plane);
  }
  m_Cameras.ResetViewMatrix(m_nMainCamera);
  UpdateMeshMatrices();
}

// The angle is in radians, about X. Unlike the plane version, this leaves child meshes and the
// camera as they are.
void CModelManager::RotationReset(float angle) {
  InvalidateScene();
  EngineLog("RotationReset(angle %g)", angle);
  for (CMeshInfo* m : m_meshes) {
    if (m->pParent) continue;
    D3DXMatrixIdentity(&m->matMesh[1]);
    D3DXMatrixIdentity(&m->matMesh[3]);
    D3DXMatrixRotationX(&m->matMesh[2], angle);
  }
  UpdateMeshMatrices();
}

// Orientation and scale in slots 2 and 3 survive; only slot 1 of the main meshes and the camera go
// back.
void CModelManager::ResetModel() {
  InvalidateScene();
  EngineLog("ResetModel()");
  for (CMeshInfo* m : m_meshes)
    if (!m->pParent) D3DXMatrixIdentity(&m->matMesh[1]);
  m_Cameras.ResetViewMatrix(m_nMainCamera);
  UpdateMeshMatrices();
}

void CModelManager::InitilizeScalingMatrix(float scale, float step) {
  InvalidateScene();
  EngineLog("InitilizeScalingMatrix(%g,%g)", scale, step);
  (void)step;  // the wheel zoom step is the camera's
  // Written this way round so that NaN is caught along with zero and negative values.
  if (!(scale > 0)) scale = 1.0f;
  // The scale replaces the old one: calling with 2 twice gives 2, not 4.
  for (CMeshInfo* m : m_meshes)
    if (!m->pParent) D3DXMatrixScaling(&m->matMesh[3], scale, scale, scale);
  UpdateMeshMatrices();
}

// Children lose slot 1 but keep their scale in slot 3; the camera is not touched.
void CModelManager::RestoreMatrix() {
  InvalidateScene();
  EngineLog("RestoreMatrix()");
  for (CMeshInfo* m : m_meshes) {
    D3DXMatrixIdentity(&m->matMesh[1]);
    if (!m->pParent) {
      m->matMesh[2] = DefaultOrientation();
      D3DXMatrixIdentity(&m->matMesh[3]);
    }
  }
  UpdateMeshMatrices();
}

void CModelManager::RestoreMatrixFromOthers(int index, bool child, const CMeshInfo& from) {
  InvalidateScene();
  EngineLog("RestoreMatrixFromOthers(%d,%d)", index, child ? 1 : 0);
  CMeshInfo* m = GetMeshInfo(index, child);
  if (!m) return;
  // Name, parent and mesh pointers stay those of the target. The copied slot 0 is worked out again
  // below, as the parent may differ.
  memcpy(m->matMesh, from.matMesh, sizeof m->matMesh);
  memcpy(m->dwState, from.dwState, sizeof m->dwState);
  UpdateMeshMatrices();
}

bool CModelManager::Is32IndexSupported() {
  if (!m_pDevice) return false;
  D3DCAPS9 caps;
  if (FAILED(m_pDevice->GetDeviceCaps(&caps))) return false;
  // 16-bit indices reach 0xFFFF, so a higher limit means that 32-bit ones are usable.
  return caps.MaxVertexIndex > 0xFFFF;
}

void CModelManager::UpdateMeshMatrices() {
  for (CMeshInfo* m : m_meshes) {
    if (!m->pParent)
      m->matMesh[0] = m->matMesh[2] * m->matMesh[3] * m->matMesh[1];
    else
      m->matMesh[0] = m->matMesh[3] * m->matMesh[1] * m->pParent->matMesh[0];
    UpdateFrameMatrices(m->pFrameRoot, nullptr);
  }
  // Names not found in a main mesh keep their last matrix.
  for (size_t i = 0; i < m_objectCoords.size(); i++) {
    D3DXMATRIX id, mm;
    D3DXMatrixIdentity(&id);
    for (CMeshInfo* mi : m_meshes) {
      if (IsMainView(mi) && FrameModelMatrix(mi->pFrameRoot, m_objectCoordNames[i].c_str(), id, mm)) {
        *m_objectCoords[i] = mm;
        break;
      }
    }
  }
}
