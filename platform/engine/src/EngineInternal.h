// Engine internals shared by its source files.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Engine.h"

constexpr DWORD kMeshFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

char* DupName(const std::string& s);
std::wstring Widen(const std::string& s);
std::string Narrow(const std::wstring& w);
D3DXFRAME_EXTENDED* NewFrame(const std::string& name);

// Draws a frame tree whose combined matrices are current, each frame's world = combined x world.
// `highlights` replace the material of the listed frames (and their sub-trees). pass 0 draws only
// opaque materials, pass 1 only translucent ones (alpha below 1), -1 everything.
struct HighlightRef {
  const D3DXFRAME_EXTENDED* frame;
  D3DMATERIAL9 material;
};
void DrawFrameTree(IDirect3DDevice9* dev, D3DXFRAME_EXTENDED* f, const D3DXMATRIX& world,
                   const std::vector<HighlightRef>* highlights, const D3DMATERIAL9* forced = nullptr,
                   int pass = -1);

// Screen-space coloured and textured quads for the 2-D parts.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR c;
  float u, v;
};
constexpr DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
void DrawScreenQuad(IDirect3DDevice9* dev, float l, float t, float r, float b, D3DCOLOR top,
                    D3DCOLOR bottom, IDirect3DTexture9* tex = nullptr);

// Saves and restores the device states the 2-D drawing changes.
class StateGuard {
 public:
  explicit StateGuard(IDirect3DDevice9* dev);
  ~StateGuard();

 private:
  IDirect3DDevice9* dev_;
  IDirect3DStateBlock9* sb_;
};

// Appends to the test call log when it is on (printf format).
void EngineLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
