// Drawable meshes, vertex buffers and 2-D text.
#include "EngineInternal.h"

#include <algorithm>
#include <cstring>

// ---- CMachineMesh ----------------------------------------------------------------------------
CMachineMesh::CMachineMesh() : m_pDevice(nullptr), m_pRoot(nullptr), m_pHighlights(nullptr) {
  D3DXMatrixIdentity(&m_matWorld);
  D3DXMatrixIdentity(&m_matView);
  D3DXMatrixIdentity(&m_matProj);
}

CMachineMesh::~CMachineMesh() { FreeFrameTree(m_pRoot); }

// Returns false when the tree can't be loaded, and the mesh then has no root and Render draws
// nothing. The device is stored without AddRef, so it must outlive this object or be replaced by
// another Load.
bool CMachineMesh::Load(IDirect3DDevice9* dev, const wchar_t* file) {
  // The old tree has to go before m_pRoot is overwritten, or a second Load would leak it.
  FreeFrameTree(m_pRoot);
  m_pDevice = dev;
  m_pRoot = LoadFrameTree(dev, file);
  if (m_pRoot) UpdateFrameMatrices(m_pRoot, nullptr);
  return m_pRoot != nullptr;
}

// A null matrix means "unchanged", so a caller can pass just the ones that moved. The time
// argument has no effect.
void CMachineMesh::FrameMove(double, const D3DXMATRIX* world, const D3DXMATRIX* proj, const D3DXMATRIX* view) {
  if (world) m_matWorld = *world;
  if (proj) m_matProj = *proj;
  if (view) m_matView = *view;
  UpdateFrameMatrices(m_pRoot, nullptr);
}

void CMachineMesh::Render(bool wireframe) {
  if (!m_pDevice || !m_pRoot) return;
  m_pDevice->SetTransform(D3DTS_VIEW, &m_matView);
  m_pDevice->SetTransform(D3DTS_PROJECTION, &m_matProj);
  // A depth range outside 0..1 (a sub-view drawn "in front") is not valid for every driver: the
  // depth buffer is cleared below instead, which keeps the sub-view in front as well.
  D3DVIEWPORT9 vp;
  // A range such as -0.5..0.5, or a reversed one, becomes 0..1; a valid part range such as 0..0.5
  // is kept.
  if (SUCCEEDED(m_pDevice->GetViewport(&vp)) && (vp.MinZ < 0 || vp.MaxZ > 1 || vp.MinZ > vp.MaxZ)) {
    vp.MinZ = 0;
    vp.MaxZ = 1;
    m_pDevice->SetViewport(&vp);
  }
  // The sub-view has a depth range of its own; start it clean so the machine never hides it.
  m_pDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  if (wireframe) m_pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  // Lighting and blending stay as set here when the call returns; only the fill mode is put back.
  m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
  m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  DrawFrameTree(m_pDevice, m_pRoot, m_matWorld, nullptr);
  if (wireframe) m_pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}

// Draws the same tree under another world matrix. View, projection, depth buffer and render states
// are used as they stand on the device, so the caller sets them first.
void CMachineMesh::RenderWith(const D3DXMATRIX& world) {
  if (m_pDevice && m_pRoot) DrawFrameTree(m_pDevice, m_pRoot, world, nullptr);
}

// ---- CMachineSimpleMesh --------------------------------------------------------------------
CMachineSimpleMesh::CMachineSimpleMesh() : m_bLit(0), m_pRoot(nullptr) {}
CMachineSimpleMesh::~CMachineSimpleMesh() { FreeFrameTree(m_pRoot); }

// The device is used for loading only and is not kept; RenderSimpleMesh gets its own.
bool CMachineSimpleMesh::LoadSimply(const wchar_t* file, IDirect3DDevice9* dev) {
  FreeFrameTree(m_pRoot);
  m_pRoot = LoadFrameTree(dev, file);
  if (m_pRoot) UpdateFrameMatrices(m_pRoot, nullptr);
  return m_pRoot != nullptr;
}

void CMachineSimpleMesh::RenderSimpleMesh(IDirect3DDevice9* dev) {
  if (!dev || !m_pRoot) return;
  D3DXMATRIX world;
  // The caller places the mesh through the device's world transform, which serves as the base
  // matrix for the whole tree and is set again after drawing.
  dev->GetTransform(D3DTS_WORLD, &world);
  // A zero m_bLit leaves lighting as the device has it; it does not switch lighting off.
  if (m_bLit) dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  DrawFrameTree(dev, m_pRoot, world, nullptr);
  dev->SetTransform(D3DTS_WORLD, &world);
}

// ---- CModelVertextBuf ---------------------------------------------------------------------------
CModelVertextBuf::CModelVertextBuf()
    : m_pVB(nullptr), m_pDevice(nullptr), m_count(0), m_stride(0), m_fvf(0), m_usage(0), m_pool(D3DPOOL_MANAGED) {}

CModelVertextBuf::~CModelVertextBuf() {
  if (m_pVB) m_pVB->Release();
}

// Records the parameters before checking them, because onResetDevice builds the buffer again from
// these fields. The stride comes from the FVF code: position plus diffuse colour is 12 + 4 = 16
// bytes, so 100 vertices need 1600.
bool CModelVertextBuf::CreateVB(IDirect3DDevice9* dev, UINT count, DWORD fvf, DWORD usage, D3DPOOL pool) {
  if (m_pVB) {
    m_pVB->Release();
    m_pVB = nullptr;
  }
  m_pDevice = dev;
  m_count = count;
  m_fvf = fvf;
  m_usage = usage;
  m_pool = pool;
  m_stride = D3DXGetFVFVertexSize(fvf);
  if (!dev || !count || !m_stride) return false;
  return SUCCEEDED(dev->CreateVertexBuffer(count * m_stride, usage, fvf, pool, &m_pVB, nullptr));
}

// With KeepsCopy() the caller writes into m_shadow and Unlock carries the bytes to the real
// buffer; otherwise both calls go straight to Direct3D.
HRESULT CModelVertextBuf::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!m_pVB) return D3DERR_INVALIDCALL;
  if (!KeepsCopy()) return m_pVB->Lock(offset, size, data, flags);
  const UINT total = m_count * m_stride;
  // Only one lock on the copy can be open at a time; a second one before Unlock is refused.
  if (!data || offset > total || m_bLockedCopy) return D3DERR_INVALIDCALL;
  // Once the copy has its full size this changes nothing, so a partial lock still shows the bytes
  // written earlier.
  m_shadow.resize(total);
  m_lockOffset = offset;
  // Size 0 means "to the end", and a size that is too large is cut. With 1600 bytes in total and
  // offset 1200, both size 0 and size 1000 give 400.
  m_lockSize = size == 0 ? total - offset : std::min(size, total - offset);
  m_lockFlags = flags;
  m_bLockedCopy = true;
  *data = m_shadow.data() + offset;
  return D3D_OK;
}

HRESULT CModelVertextBuf::Unlock() {
  if (!m_pVB) return D3DERR_INVALIDCALL;
  if (!m_bLockedCopy) return m_pVB->Unlock();
  // Cleared before the device is touched, so a failed transfer does not block the next Lock.
  m_bLockedCopy = false;
  void* p = nullptr;
  // A discarding lock may hand out fresh memory: the whole buffer is written from the copy.
  const bool whole = (m_lockFlags & D3DLOCK_DISCARD) != 0;
  // For a lock at offset 1200 of 1600 bytes, a discard writes 0 to 1600, any other lock just its
  // own range.
  const UINT off = whole ? 0 : m_lockOffset, size = whole ? (UINT)m_shadow.size() : m_lockSize;
  HRESULT hr = m_pVB->Lock(off, size, &p, m_lockFlags);
  if (FAILED(hr) || !p) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
  memcpy(p, m_shadow.data() + off, size);
  return m_pVB->Unlock();
}

// Direct3D 9 can't reset a device while default-pool resources exist, so the buffer is saved to
// m_shadow and released. Managed buffers are left alone. Call it before the reset, and
// onResetDevice after it.
void CModelVertextBuf::onLostDevice() {
  if (m_pool != D3DPOOL_DEFAULT || !m_pVB) return;
  m_shadow.resize((size_t)m_count * m_stride);
  void* p = nullptr;
  // A write-only buffer is not read back; m_shadow then keeps what copied locks left in it, with
  // zeros for bytes added by the resize.
  if (!(m_usage & D3DUSAGE_WRITEONLY) && SUCCEEDED(m_pVB->Lock(0, 0, &p, D3DLOCK_READONLY))) {
    memcpy(m_shadow.data(), p, m_shadow.size());
    m_pVB->Unlock();
  }
  m_pVB->Release();
  m_pVB = nullptr;
}

// Does nothing while a buffer exists, so managed buffers pass through untouched. Otherwise it
// creates the buffer with the values from CreateVB and refills it from m_shadow.
void CModelVertextBuf::onResetDevice() {
  if (m_pVB || !m_pDevice || !m_count) return;
  if (FAILED(m_pDevice->CreateVertexBuffer(m_count * m_stride, m_usage, m_fvf, m_pool, &m_pVB, nullptr))) {
    m_pVB = nullptr;
    return;
  }
  void* p = nullptr;
  if (!m_shadow.empty() && SUCCEEDED(m_pVB->Lock(0, 0, &p, 0))) {
    memcpy(p, m_shadow.data(), m_shadow.size());
    m_pVB->Unlock();
  }
}

// Draws from the first vertex on. The caller keeps the primitive count within m_count: a triangle
// list uses three vertices per primitive.
void CModelVertextBuf::Draw(D3DPRIMITIVETYPE type, UINT primitives) {
  if (!m_pVB || !m_pDevice) return;
  m_pDevice->SetStreamSource(0, m_pVB, 0, m_stride);
  m_pDevice->SetFVF(m_fvf);
  m_pDevice->DrawPrimitive(type, 0, primitives);
}

// ---- CMachineTexts ------------------------------------------------------------------------------
// Text is drawn with GDI into a bitmap and shown as a textured quad: the same look on every
// Direct3D implementation, and a texture in the managed pool survives device resets.
CMachineTexts::CMachineTexts()
    : m_hFont(nullptr), m_bShadowText(0), m_pDevice(nullptr), m_pTex(nullptr), m_w(0), m_h(0) {}

CMachineTexts::~CMachineTexts() {
  ReleaseCache();
  if (m_hFont) DeleteObject(m_hFont);
}

// m_pTex only points at a texture owned by the cache, so it is cleared here and not released on
// its own.
void CMachineTexts::ReleaseCache() {
  for (Cached& c : m_cache)
    if (c.tex) c.tex->Release();
  m_cache.clear();
  m_pTex = nullptr;
}

bool CMachineTexts::Create(IDirect3DDevice9* dev, const wchar_t* face, int height, bool bold, int width,
                           int texHeight) {
  m_pDevice = dev;
  if (m_hFont) DeleteObject(m_hFont);
  // A negative height asks GDI for the character height rather than the cell height, which
  // includes internal leading.
  m_hFont = CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face ? face : L"Arial");
  ReleaseCache();  // drawn with the old font (or on another device)
  SetVertices(width, texHeight);
  return m_hFont != nullptr;
}

// Sets the size of the text textures, held to 1..4096, so 0 becomes 1. An unchanged size keeps the
// cache; a new size must empty it, because DrawText reuses textures on the assumption that they
// are m_w by m_h.
void CMachineTexts::SetVertices(int width, int height) {
  width = std::max(1, std::min(4096, width));
  height = std::max(1, std::min(4096, height));
  if (width == m_w && height == m_h) return;
  m_w = width;
  m_h = height;
  ReleaseCache();
}

void CMachineTexts::Resize(int, int) { ReleaseCache(); }
void CMachineTexts::LostDevice() {}
void CMachineTexts::ResetDevice() { ReleaseCache(); }

// Looks the text up by content, format and colour, and draws it with GDI only on a miss. Either
// way the entry ends up last in m_cache and its texture is shown. Only the top left corner of rect
// counts; the area is m_w by m_h.
void CMachineTexts::DrawText(const wchar_t* text, const RECT& rect, DWORD format, D3DCOLOR colour) {
  if (!m_pDevice || !text) return;
  const size_t kKept = 8;
  auto hit = std::find_if(m_cache.begin(), m_cache.end(), [&](const Cached& c) {
    return c.colour == colour && c.format == format && c.text == text;
  });
  if (hit != m_cache.end()) {
    // With A, B, C in the cache, a hit on A gives B, C, A, so the front is always the next to be
    // dropped.
    std::rotate(hit, hit + 1, m_cache.end());  // now the most recently drawn
  } else {
    Cached entry{text, colour, format, nullptr};
    if (m_cache.size() >= kKept) {  // the least recently drawn text gives up its texture
      // The texture itself is reused for the new text, which saves creating one; its pixels are
      // overwritten below.
      entry.tex = m_cache.front().tex;
      m_cache.erase(m_cache.begin());
    }
    if (!entry.tex && FAILED(m_pDevice->CreateTexture((UINT)m_w, (UINT)m_h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                      &entry.tex, nullptr))) {
      m_pTex = nullptr;
      return;
    }
    m_cache.push_back(entry);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = m_w;
    // A negative height makes the bitmap top-down, so its rows run in the same order as the
    // texture's.
    bi.bmiHeader.biHeight = -m_h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The entry is already in the cache, so it must be taken out again with its texture, or a
    // later hit would show a text that was not drawn.
    if (!bmp || !bits) {
      if (bmp) DeleteObject(bmp);
      DeleteDC(dc);
      m_cache.back().tex->Release();
      m_cache.pop_back();
      m_pTex = nullptr;
      return;
    }
    HGDIOBJ ob = SelectObject(dc, bmp);
    HGDIOBJ of = SelectObject(dc, m_hFont ? (HGDIOBJ)m_hFont : GetStockObject(DEFAULT_GUI_FONT));
    memset(bits, 0, (size_t)m_w * m_h * 4);
    SetBkMode(dc, TRANSPARENT);
    // White on black makes a pixel's brightness its glyph coverage; the real colour is added
    // during the copy.
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r = {0, 0, m_w, m_h};
    ::DrawTextW(dc, text, -1, &r, (format ? format : DT_WORDBREAK) | DT_NOPREFIX);
    // GDI may batch its calls, and the bits must be finished before they are read directly.
    GdiFlush();
    SelectObject(dc, of);
    SelectObject(dc, ob);
    D3DLOCKED_RECT lr;
    if (SUCCEEDED(entry.tex->LockRect(0, &lr, nullptr, 0))) {
      const DWORD* src = (const DWORD*)bits;
      DWORD rgb = colour & 0x00FFFFFF;
      DWORD alpha = colour >> 24;
      for (int y = 0; y < m_h; y++) {
        // Texture rows may be wider than m_w pixels, so the step is the pitch.
        DWORD* dst = (DWORD*)((BYTE*)lr.pBits + (size_t)y * lr.Pitch);
        for (int x = 0; x < m_w; x++) {
          DWORD s = src[(size_t)y * m_w + x];
          DWORD cov = std::max(std::max(s & 0xFF, (s >> 8) & 0xFF), (s >> 16) & 0xFF);
          // Coverage scales the colour's alpha. For colour 0x80FF0000, coverage 128 gives 128 *
          // 128 / 255 = 64, so 0x40FF0000; full coverage gives back 0x80FF0000.
          dst[x] = ((cov * alpha / 255) << 24) | rgb;
        }
      }
      entry.tex->UnlockRect(0);
    }
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  m_pTex = m_cache.back().tex;
  StateGuard g(m_pDevice);
  float l = (float)rect.left, t = (float)rect.top;
  if (m_bShadowText) {  // a tooltip box keeps dark text readable over the machine
    DrawScreenQuad(m_pDevice, l - 3, t - 3, l + m_w + 3, t + m_h + 3, 0xD0FFFFE1, 0xD0FFFFE1, nullptr);
  }
  DrawScreenQuad(m_pDevice, l, t, l + m_w, t + m_h, 0xFFFFFFFF, 0xFFFFFFFF, m_pTex);
}
