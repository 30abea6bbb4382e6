/*
 * Stands in for a Direct3D mesh by keeping vertices in one byte array and counting what is asked
 * of it. The constructor lays the positions out at the stride of the vertex format, and locking
 * the vertex buffer hands out that array directly. Locks and unlocks have separate counters so a
 * test can compare them, while calls that answer with an error code raise a shared one. Simple
 * queries such as the face count answer without being counted.
 */
#include "fake_mesh.h"

#include <cstring>

FakeMesh::FakeMesh(const std::vector<D3DXVECTOR3>& positions, DWORD fvf)
    : m_count(static_cast<DWORD>(positions.size())), m_fvf(fvf), m_stride(D3DXGetFVFVertexSize(fvf)) {
  // Filler bytes between positions, so a wrong stride reads nonsense.
  m_data.assign(static_cast<size_t>(m_count) * m_stride, 0x7f);
  // Each position goes at the start of its vertex, so the format must be at least 12 bytes wide.
  // With a 24-byte stride, vertex 1 starts at byte 24 and bytes 12 to 23 stay filler.
  for (DWORD i = 0; i < m_count; ++i) memcpy(&m_data[i * m_stride], &positions[i], sizeof(D3DXVECTOR3));
}

HRESULT FakeMesh::QueryInterface(REFIID, void** out) {
  ++otherCalls;
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}
ULONG FakeMesh::AddRef() { return ++refs; }
// Reaching zero doesn't delete the object; whoever created it still owns it, and can read the
// count afterwards.
ULONG FakeMesh::Release() { return --refs; }

HRESULT FakeMesh::DrawSubset(DWORD) { ++otherCalls; return E_NOTIMPL; }
DWORD FakeMesh::GetNumFaces() { return 0; }
DWORD FakeMesh::GetNumVertices() { return m_count; }
DWORD FakeMesh::GetFVF() { return m_fvf; }
HRESULT FakeMesh::GetDeclaration(D3DVERTEXELEMENT9[MAX_FVF_DECL_SIZE]) { ++otherCalls; return E_NOTIMPL; }
DWORD FakeMesh::GetNumBytesPerVertex() { return m_stride; }
DWORD FakeMesh::GetOptions() { return 0; }
HRESULT FakeMesh::GetDevice(IDirect3DDevice9**) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::CloneMeshFVF(DWORD, DWORD, IDirect3DDevice9*, ID3DXMesh**) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::CloneMesh(DWORD, const D3DVERTEXELEMENT9*, IDirect3DDevice9*, ID3DXMesh**) {
  ++otherCalls;
  return E_NOTIMPL;
}
HRESULT FakeMesh::GetVertexBuffer(IDirect3DVertexBuffer9**) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::GetIndexBuffer(IDirect3DIndexBuffer9**) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::LockVertexBuffer(DWORD flags, void** data) {
  ++locks;
  lastLockFlags = flags;
  *data = m_data.empty() ? nullptr : m_data.data();
  return S_OK;
}
HRESULT FakeMesh::UnlockVertexBuffer() {
  ++unlocks;
  return S_OK;
}
HRESULT FakeMesh::LockIndexBuffer(DWORD, void**) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::UnlockIndexBuffer() { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::GetAttributeTable(D3DXATTRIBUTERANGE*, DWORD*) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::ConvertPointRepsToAdjacency(const DWORD*, DWORD*) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::ConvertAdjacencyToPointReps(const DWORD*, DWORD*) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::GenerateAdjacency(FLOAT, DWORD*) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::UpdateSemantics(D3DVERTEXELEMENT9[MAX_FVF_DECL_SIZE]) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::LockAttributeBuffer(DWORD, DWORD**) { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::UnlockAttributeBuffer() { ++otherCalls; return E_NOTIMPL; }
HRESULT FakeMesh::Optimize(DWORD, const DWORD*, DWORD*, DWORD*, ID3DXBuffer**, ID3DXMesh**) {
  ++otherCalls;
  return E_NOTIMPL;
}
HRESULT FakeMesh::OptimizeInplace(DWORD, const DWORD*, DWORD*, DWORD*, ID3DXBuffer**) {
  ++otherCalls;
  return E_NOTIMPL;
}
HRESULT FakeMesh::SetAttributeTable(const D3DXATTRIBUTERANGE*, DWORD) { ++otherCalls; return E_NOTIMPL; }
