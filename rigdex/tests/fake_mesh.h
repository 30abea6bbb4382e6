// A mesh that only holds vertices: enough for the catalogue, which reads vertex positions.
// Every other method answers E_NOTIMPL or 0, so a call the catalogue should not make shows up.
#pragma once

#include <d3dx9.h>

#include <vector>

class FakeMesh : public ID3DXMesh {
 public:
  // Positions (x, y, z per vertex), laid out with the stride of `fvf`.
  FakeMesh(const std::vector<D3DXVECTOR3>& positions, DWORD fvf);
  virtual ~FakeMesh() = default;

  int locks = 0;
  int unlocks = 0;
  DWORD lastLockFlags = 0xffffffff;
  int otherCalls = 0;
  ULONG refs = 1;

  // IUnknown
  STDMETHOD(QueryInterface)(REFIID, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  // ID3DXBaseMesh
  STDMETHOD(DrawSubset)(DWORD) override;
  STDMETHOD_(DWORD, GetNumFaces)() override;
  STDMETHOD_(DWORD, GetNumVertices)() override;
  STDMETHOD_(DWORD, GetFVF)() override;
  STDMETHOD(GetDeclaration)(D3DVERTEXELEMENT9[MAX_FVF_DECL_SIZE]) override;
  STDMETHOD_(DWORD, GetNumBytesPerVertex)() override;
  STDMETHOD_(DWORD, GetOptions)() override;
  STDMETHOD(GetDevice)(IDirect3DDevice9**) override;
  STDMETHOD(CloneMeshFVF)(DWORD, DWORD, IDirect3DDevice9*, ID3DXMesh**) override;
  STDMETHOD(CloneMesh)(DWORD, const D3DVERTEXELEMENT9*, IDirect3DDevice9*, ID3DXMesh**) override;
  STDMETHOD(GetVertexBuffer)(IDirect3DVertexBuffer9**) override;
  STDMETHOD(GetIndexBuffer)(IDirect3DIndexBuffer9**) override;
  STDMETHOD(LockVertexBuffer)(DWORD flags, void** data) override;
  STDMETHOD(UnlockVertexBuffer)() override;
  STDMETHOD(LockIndexBuffer)(DWORD, void**) override;
  STDMETHOD(UnlockIndexBuffer)() override;
  STDMETHOD(GetAttributeTable)(D3DXATTRIBUTERANGE*, DWORD*) override;
  STDMETHOD(ConvertPointRepsToAdjacency)(const DWORD*, DWORD*) override;
  STDMETHOD(ConvertAdjacencyToPointReps)(const DWORD*, DWORD*) override;
  STDMETHOD(GenerateAdjacency)(FLOAT, DWORD*) override;
  STDMETHOD(UpdateSemantics)(D3DVERTEXELEMENT9[MAX_FVF_DECL_SIZE]) override;
  // ID3DXMesh
  STDMETHOD(LockAttributeBuffer)(DWORD, DWORD**) override;
  STDMETHOD(UnlockAttributeBuffer)() override;
  STDMETHOD(Optimize)(DWORD, const DWORD*, DWORD*, DWORD*, ID3DXBuffer**, ID3DXMesh**) override;
  STDMETHOD(OptimizeInplace)(DWORD, const DWORD*, DWORD*, DWORD*, ID3DXBuffer**) override;
  STDMETHOD(SetAttributeTable)(const D3DXATTRIBUTERANGE*, DWORD) override;

 private:
  std::vector<BYTE> m_data;
  DWORD m_count;
  DWORD m_fvf;
  DWORD m_stride;
};
