// Device, cameras, lights, sounds, effects and coordinate axes.
#include "EngineInternal.h"

#include <dsound.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// ---- shared drawing helpers ----------------------------------------------------------------

void DrawFrameTree(IDirect3DDevice9* dev, D3DXFRAME_EXTENDED* f, const D3DXMATRIX& world,
                   const std::vector<HighlightRef>* highlights, const D3DMATERIAL9* forced, int pass) {
  // Siblings are walked by the loop and children by recursion, so skipping a hidden frame also
  // hides everything below it. Pass 0 draws the opaque subsets and pass 1 the translucent ones,
  // which lets a caller blend glass over solid parts already drawn.
  for (; f; f = static_cast<D3DXFRAME_EXTENDED*>(f->pFrameSibling)) {
    if (!f->bVisible) continue;
    const D3DMATERIAL9* mat = forced;
    // A material handed down from above wins, so the highlight list is searched only while none is
    // in force. If a frame is listed twice, the last entry counts.
    if (!mat && highlights) {
      for (const auto& h : *highlights)
        if (h.frame == f) mat = &h.material;
    }
    // Vectors are rows here, so the left matrix applies first: frame to model, then model to
    // world. UpdateFrameMatrices must have filled the combined matrix before.
    D3DXMATRIX w = f->CombinedTransformationMatrix * world;
    for (D3DXMESHCONTAINER* m = f->pMeshContainer; m; m = m->pNextMeshContainer) {
      auto* mc = static_cast<D3DXMESHCONTAINER_EXTENDED*>(m);
      if (!mc->MeshData.pMesh) continue;
      dev->SetTransform(D3DTS_WORLD, &w);
      for (DWORD i = 0; i < mc->NumMaterials; i++) {
        const D3DMATERIAL9* use = mat ? mat : &mc->pMaterials[i].MatD3D;
        // The pass is chosen per material, not per mesh: alpha 1.0 draws in pass 0 and alpha 0.5
        // in pass 1, so one mesh can take part in both.
        bool translucent = use->Diffuse.a < 0.99f;
        if ((pass == 0 && translucent) || (pass == 1 && !translucent)) continue;
        dev->SetMaterial(use);
        // An overriding material is drawn without the texture, so that its plain colour shows.
        dev->SetTexture(0, (!mat && mc->ppTextures) ? mc->ppTextures[i] : nullptr);
        mc->MeshData.pMesh->DrawSubset(i);
      }
      dev->SetTexture(0, nullptr);
    }
    // Hands down mat, not forced, so a highlighted frame colours its whole subtree.
    DrawFrameTree(dev, static_cast<D3DXFRAME_EXTENDED*>(f->pFrameFirstChild), world, highlights, mat, pass);
  }
}

void DrawScreenQuad(IDirect3DDevice9* dev, float l, float t, float r, float b, D3DCOLOR top,
                    D3DCOLOR bottom, IDirect3DTexture9* tex) {
  // Direct3D 9 puts pixel centres on whole coordinates, hence the half-pixel shift: a quad from 0
  // to 16 spans -0.5 to 15.5 and its texels fall exactly on pixels. The corner order (top left,
  // top right, bottom left, bottom right) is what a triangle strip needs.
  ScreenVertex v[4] = {
      {l - 0.5f, t - 0.5f, 0, 1, top, 0, 0},
      {r - 0.5f, t - 0.5f, 0, 1, top, 1, 0},
      {l - 0.5f, b - 0.5f, 0, 1, bottom, 0, 1},
      {r - 0.5f, b - 0.5f, 0, 1, bottom, 1, 1},
  };
  dev->SetFVF(kScreenFVF);
  dev->SetTexture(0, tex);
  // With a texture, colour and alpha are multiplied by the vertex colour, so a white texel takes
  // the tint unchanged. Without one the stage must pass on the vertex colour alone.
  if (tex) {
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  } else {
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
  // The vertices are read during the call, so the array may live on the stack. Two triangles use
  // all four corners.
  dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
  dev->SetTexture(0, nullptr);
}

// Creating the block records the whole device state, and the states for flat 2D drawing are set
// after that. If recording fails, nothing is changed, because the destructor would have no way to
// undo it.
StateGuard::StateGuard(IDirect3DDevice9* dev) : dev_(dev), sb_(nullptr) {
  if (dev_ && SUCCEEDED(dev_->CreateStateBlock(D3DSBT_ALL, &sb_))) {
    dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    // Point sampling keeps text and images sharp when one texel covers one pixel.
    dev_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  }
}

StateGuard::~StateGuard() {
  if (sb_) {
    // Puts back everything recorded by the constructor, including states that the guarded code
    // changed itself.
    sb_->Apply();
    sb_->Release();
  }
}

// ---- free functions --------------------------------------------------------------------------

float GetRadian(const D3DXMATRIX* partMatrix, const D3DVIEWPORT9* vp, POINT pt, const D3DXMATRIX* proj,
                const D3DXMATRIX* view, const D3DXMATRIX* world) {
  // The angle is that of the pointer around the part's origin as projected on the screen. Missing
  // input gives 0, which callers can't tell from a real angle of 0; a null world matrix simply
  // means identity.
  if (!partMatrix || !vp || !proj || !view) return 0.0f;
  D3DXMATRIX w;
  D3DXMatrixIdentity(&w);
  if (world) w = *world;
  D3DXVECTOR3 centre(partMatrix->_41, partMatrix->_42, partMatrix->_43), sc;
  D3DXVec3Project(&sc, &centre, vp, proj, view, &w);
  // Screen y grows downwards, so it is negated to count angles anticlockwise. With the centre at
  // (100,100), a pointer at (100,50) gives atan2(50, 0), a quarter turn.
  const float a = atan2f(-((float)pt.y - sc.y), (float)pt.x - sc.x);
  // Counted against the parts' turn about x as the eye sees it: a part turned by the old angle
  // minus the new one stays under the pointer, whichever way the model faces.
  return XAxisPointsAway(view, &w) ? -a : a;
}

bool XAxisPointsAway(const D3DXMATRIX* view, const D3DXMATRIX* world) {
  if (!view) return false;
  D3DXMATRIX toView = *view;
  if (world) toView = *world * *view;
  D3DXVECTOR3 x(1, 0, 0);
  // Transforms a direction, so the translations of both matrices play no part. In the left-handed
  // view space used here, positive z leads away from the eye.
  D3DXVec3TransformNormal(&x, &x, &toView);
  return x.z > 0;
}

void CheckRadian(const float& reference, float& a) {
  const float pi = 3.14159265f;
  // Moves a by full turns until it lies within half a turn of the reference, so an angle can run
  // on past the seam at pi: reference 3 and a = -3 give about 3.28. An infinite value would keep
  // the loops below running for ever, so it is turned away first.
  if (!std::isfinite(a) || !std::isfinite(reference)) return;
  while (a - reference > pi) a -= 2 * pi;
  while (a - reference < -pi) a += 2 * pi;
}

POINT SubViewToScreen(POINT pt, const D3DVIEWPORT9* vp, int width, int height) {
  POINT r = pt;
  // A viewport without area would mean dividing by zero; the point then comes back as it was.
  if (!vp || vp->Width == 0 || vp->Height == 0) return r;
  // Stretches a position within the viewport to the full width. With X = 100, Width = 200 and
  // width = 800, x = 150 becomes 50 * 800 / 200 = 200. Working in double keeps the product from
  // overflowing a LONG.
  r.x = (LONG)(((double)pt.x - vp->X) * width / vp->Width);
  r.y = (LONG)(((double)pt.y - vp->Y) * height / vp->Height);
  return r;
}

D3DXVECTOR3 ScreenToWorld(POINT pt, const D3DVIEWPORT9* vp, const D3DXMATRIX* proj, const D3DXMATRIX* view,
                          const D3DXMATRIX* world, float depth) {
  D3DXVECTOR3 result(0, 0, 0);
  if (!vp || !proj || !view) return result;
  D3DXMATRIX w;
  D3DXMatrixIdentity(&w);
  if (world) w = *world;
  // The pixel is unprojected at depth 0 and depth 1, which gives the two ends of the line of sight
  // through it.
  D3DXVECTOR3 s0((float)pt.x, (float)pt.y, 0.0f), s1((float)pt.x, (float)pt.y, 1.0f), p0, p1;
  D3DXVec3Unproject(&p0, &s0, vp, proj, view, &w);
  D3DXVec3Unproject(&p1, &s1, vp, proj, view, &w);
  D3DXVECTOR3 v0, v1;
  // The depth asked for is a distance along the view's z axis, not along the ray, so both ends are
  // measured in view space.
  D3DXVec3TransformCoord(&v0, &p0, view);
  D3DXVec3TransformCoord(&v1, &p1, view);
  float d = fabsf(depth);
  // Both ends at the same depth would divide by nearly zero below, so the near point is returned.
  if (fabsf(v1.z - v0.z) < 1e-6f) return p0;
  // Near end at z 10, far end at 1010 and depth 260 give t = 0.25, a quarter of the way along. t
  // isn't clamped, so a depth outside the clip planes extends the line.
  float t = (d - v0.z) / (v1.z - v0.z);
  return p0 + (p1 - p0) * t;
}

// ---- cameras ---------------------------------------------------------------------------------

CModelCamera::CModelCamera() : m_width(800), m_height(800) {
  D3DXMatrixOrthoLH(&m_matOrtho, 800, 800, -5000, 5000);
}

void CModelCamera::Rebuild(Def& d) {
  // Both matrices are derived from eye, target, up vector and scale. Whatever changes one of these
  // must call this afterwards, or the camera keeps its old picture.
  D3DXMatrixLookAtLH(&d.cam.matView, &d.cam.vEye, &d.at, &d.up);
  // At least 1 each way, so the aspect ratio can't divide by zero.
  float w = (float)std::max(1, m_width), h = (float)std::max(1, m_height);
  // orthoScale is world units per pixel: at 800 pixels and scale 0.5 the view spans 400 units, so
  // a smaller scale looks closer. The perspective view has a fixed vertical angle of 36 degrees.
  if (d.ortho)
    D3DXMatrixOrthoLH(&d.cam.matProj, w * d.orthoScale, h * d.orthoScale, d.zn, d.zf);
  else
    D3DXMatrixPerspectiveFovLH(&d.cam.matProj, D3DX_PI / 5.0f, w / h, d.zn, d.zf);
}

int CModelCamera::Create(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up, float zn, float zf,
                         bool ortho) {
  Def d{};
  // The starting eye and target are kept apart from the live ones so that ResetViewMatrix can go
  // back to them.
  d.cam.vEye = d.eye0 = eye;
  d.at = d.at0 = at;
  d.up = up;
  d.zn = zn;
  d.zf = zf;
  d.ortho = ortho;
  d.orthoScale = 1.0f;
  Rebuild(d);
  m_cams.push_back(d);
  return (int)m_cams.size() - 1;
}

// The pointer leads into the vector, so creating another camera may leave it dangling. Fetch it
// anew by index rather than keeping it; a bad index gives null.
_CAMERA* CModelCamera::GetCamera(int i) {
  return (i >= 0 && i < (int)m_cams.size()) ? &m_cams[(size_t)i].cam : nullptr;
}

void CModelCamera::ResetViewMatrix(int i) {
  if (i < 0 || i >= (int)m_cams.size()) return;
  Def& d = m_cams[(size_t)i];
  d.cam.vEye = d.eye0;
  d.at = d.at0;
  d.orthoScale = 1.0f;
  Rebuild(d);
}

// The projection of each camera depends on the window size, so all are rebuilt, not just the one
// in use. Eye, target and zoom stay as they are.
void CModelCamera::SetAspect(int width, int height) {
  m_width = std::max(1, width);
  m_height = std::max(1, height);
  for (auto& d : m_cams) Rebuild(d);
  D3DXMatrixOrthoLH(&m_matOrtho, (float)m_width, (float)m_height, -5000, 5000);
}

void CModelCamera::Translate(int i, float dx, float dy) {
  if (i < 0 || i >= (int)m_cams.size()) return;
  Def& d = m_cams[(size_t)i];
  // Eye and target move together, which keeps direction and distance. The shift runs along the
  // world's x and y axes, not the screen's.
  D3DXVECTOR3 off(dx, dy, 0);
  d.cam.vEye += off;
  d.at += off;
  Rebuild(d);
}

void CModelCamera::Zoom(int i, float factor) {
  // A factor below 1 moves closer and one above 1 farther away. Zero or less would collapse or
  // turn round the view and is ignored.
  if (i < 0 || i >= (int)m_cams.size() || factor <= 0) return;
  Def& d = m_cams[(size_t)i];
  if (d.ortho) {
    // An orthographic picture doesn't change with distance, so the scale is altered instead,
    // within limits that keep it from reaching zero.
    d.orthoScale = std::min(50.0f, std::max(0.02f, d.orthoScale * factor));
  } else {
    D3DXVECTOR3 dir = d.cam.vEye - d.at;
    float len = D3DXVec3Length(&dir) * factor;
    // Keeps the target between the clip planes: with zn = 10 and zf = 5000 the distance stays
    // within 20 to 2500. The length has to be taken before the direction is normalised.
    len = std::max(d.zn * 2, std::min(d.zf * 0.5f, len));
    D3DXVec3Normalize(&dir, &dir);
    d.cam.vEye = d.at + dir * len;
  }
  Rebuild(d);
}

// ---- sounds ------------------------------------------------------------------------------

struct CSceneManager::Sound {
  // Null marks a silent slot, whose sound couldn't be loaded; the methods that use it check for
  // this.
  IDirectSoundBuffer* buf = nullptr;
  bool loop = false;
  // What was last asked for through sdPlay, kept even while sound is switched off so that
  // EnableSound can resume loops.
  bool playing = false;
  long volume = 100;
};

// Succeeds only for PCM data whose "fmt " chunk comes before a non-empty "data" chunk. Other
// chunks are stepped over.
static bool ReadWave(const wchar_t* file, WAVEFORMATEX& fmt, std::vector<BYTE>& data) {
  FILE* fp = _wfopen(file, L"rb");
  if (!fp) return false;
  std::vector<BYTE> all;
  BYTE b[8192];
  size_t n;
  while ((n = fread(b, 1, sizeof b, fp)) > 0 && all.size() < (32u << 20)) all.insert(all.end(), b, b + n);
  fclose(fp);
  if (all.size() < 12 || memcmp(all.data(), "RIFF", 4) || memcmp(all.data() + 8, "WAVE", 4)) return false;
  // The chunks begin after "RIFF", a four-byte size and "WAVE".
  size_t i = 12;
  bool haveFmt = false;
  while (i + 8 <= all.size()) {
    DWORD len;
    memcpy(&len, all.data() + i + 4, 4);
    // A length that runs past the end of the file is cut to the bytes that are left, so the copies
    // below stay inside the buffer.
    if (len > all.size() - i - 8) len = (DWORD)(all.size() - i - 8);
    if (!memcmp(all.data() + i, "fmt ", 4) && len >= 16) {
      // Only the 16 bytes common to wave formats are copied; clearing first leaves cbSize, which
      // follows them, at zero.
      memset(&fmt, 0, sizeof fmt);
      memcpy(&fmt, all.data() + i + 8, 16);
      haveFmt = fmt.wFormatTag == WAVE_FORMAT_PCM;
    } else if (!memcmp(all.data() + i, "data", 4)) {
      data.assign(all.begin() + (long)i + 8, all.begin() + (long)i + 8 + len);
      return haveFmt && !data.empty();
    }
    // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
    i += 8 + len + (len & 1);
  }
  return false;
}

int CSceneManager::CreateSound(const wchar_t* file, int loop) {
  EngineLog("CreateSound(%ls,%d)", file ? file : L"", loop);
  Sound* s = new Sound();
  s->loop = loop != 0;
  // The slot is added before anything can fail, so each call uses up one index and the numbers of
  // later sounds don't shift when a file is missing.
  m_sounds.push_back(s);
  int index = (int)m_sounds.size() - 1;
  // DirectSound starts with the first sound. If that fails, the pointer stays null and the next
  // CreateSound tries again.
  if (!m_pDS) {
    IDirectSound8* ds = nullptr;
    if (SUCCEEDED(DirectSoundCreate8(nullptr, &ds, nullptr))) {
      // A cooperative level needs a window. Sounds made before the device have none yet, so the
      // desktop's stands in.
      HWND h = m_hWnd ? m_hWnd : GetDesktopWindow();
      if (FAILED(ds->SetCooperativeLevel(h, DSSCL_PRIORITY))) {
        ds->Release();
        ds = nullptr;
      }
    }
    m_pDS = ds;
  }
  WAVEFORMATEX fmt;
  std::vector<BYTE> data;
  if (!m_pDS || !file || !ReadWave(file, fmt, data)) return index;  // a silent slot
  DSBUFFERDESC d{};
  d.dwSize = sizeof d;
  // Without the volume flag SetVolume would fail on the buffer; global focus keeps it audible
  // while another program has the focus.
  d.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
  d.dwBufferBytes = (DWORD)data.size();
  d.lpwfxFormat = &fmt;
  IDirectSoundBuffer* buf = nullptr;
  if (SUCCEEDED(static_cast<IDirectSound8*>(m_pDS)->CreateSoundBuffer(&d, &buf, nullptr))) {
    // A lock on a ring buffer may come back in two pieces. Locking all of it from the start
    // normally gives one, with p2 null.
    void* p1; DWORD n1; void* p2; DWORD n2;
    if (SUCCEEDED(buf->Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0))) {
      memcpy(p1, data.data(), n1);
      if (p2) memcpy(p2, data.data() + n1, n2);
      buf->Unlock(p1, n1, p2, n2);
    }
    s->buf = buf;
  }
  return index;
}

void CSceneManager::SetVolume(BYTE sound, long volume) {
  EngineLog("SetVolume(%d,%ld)", sound, volume);
  if (sound >= m_sounds.size()) return;
  Sound* s = m_sounds[sound];
  // The clamped level is stored even for a silent slot.
  s->volume = std::max(0L, std::min(100L, volume));
  if (s->buf) {
    // 0..100 onto hundredths of a decibel, 0 silent.
    long db = s->volume <= 0 ? DSBVOLUME_MIN : (long)(2000.0 * log10(s->volume / 100.0));
    // Level 50 gives 2000 * log10(0.5), about -602, or 6 dB quieter; level 100 gives 0, the
    // unchanged sound. The floor is applied once more before the call.
    s->buf->SetVolume(std::max((long)DSBVOLUME_MIN, db));
  }
}

void CSceneManager::sdPlay(BYTE sound, int on) {
  EngineLog("sdPlay(%d,%d)", sound, on);
  if (sound >= m_sounds.size()) return;
  Sound* s = m_sounds[sound];
  // Recorded before the checks below, so the request is remembered even when nothing can be heard
  // now.
  s->playing = on != 0;
  if (!s->buf) return;
  if (on && m_bSound) {
    // Play on a running buffer would just let it go on, so it is rewound to start from the
    // beginning.
    s->buf->SetCurrentPosition(0);
    s->buf->Play(0, 0, s->loop ? DSBPLAY_LOOPING : 0);
  } else {
    s->buf->Stop();
  }
}

bool CSceneManager::IsSoundPlaying(BYTE sound) {
  // Answers from the last request, not from the buffer: a sound played once still counts as
  // playing until sdPlay switches it off.
  return sound < m_sounds.size() && m_sounds[sound]->playing && m_bSound;
}

void CSceneManager::EnableSound(bool on) {
  EngineLog("EnableSound(%d)", on ? 1 : 0);
  m_bSound = on;
  // Switching off stops the buffers but leaves their playing flags. Switching on resumes just the
  // loops, from where they stopped; a one-shot sound isn't started late.
  for (Sound* s : m_sounds) {
    if (!s->buf) continue;
    if (!on) s->buf->Stop();
    else if (s->playing && s->loop) s->buf->Play(0, 0, DSBPLAY_LOOPING);
  }
}

// ---- scene manager -------------------------------------------------------------------------

CSceneManager::CSceneManager()
    : m_pD3D(nullptr), m_pDevice(nullptr), m_hWnd(nullptr), m_d3dpp(), m_MainViewport(), m_nSceneWidth(0),
      m_nSceneHeight(0), m_nLastWidth(0), m_nLastHeight(0), m_HLMaterial(), m_szHoverText(), m_ViewMode(),
      m_dwBkColor(0xFF404040), m_bEngineReady(0), m_nMainCamera(0), m_nCurCamera(0), m_bAntiAlias(false),
      m_bSound(true), m_pShadowEffect(nullptr), m_bShowCoord(false), m_bCapture(false), m_capW(0), m_capH(0),
      m_pDS(nullptr), m_pCoordText(nullptr) {
  // Guards the captured picture and its size, so another thread can fetch them while frames are
  // drawn.
  InitializeCriticalSection(&m_capLock);
  m_HLMaterial.Diffuse = D3DXCOLOR(1.0f, 0.85f, 0.1f, 1.0f);
  m_HLMaterial.Ambient = D3DXCOLOR(0.6f, 0.5f, 0.0f, 1.0f);
  m_HLMaterial.Emissive = D3DXCOLOR(0.3f, 0.25f, 0.0f, 1.0f);
  m_ViewMode[0] = 1;
}

CSceneManager::~CSceneManager() {
  ReleaseDevice();
  // Buffers are released before the DirectSound object that made them.
  for (Sound* s : m_sounds) {
    if (s->buf) {
      s->buf->Stop();
      s->buf->Release();
    }
    delete s;
  }
  m_sounds.clear();
  if (m_pDS) static_cast<IDirectSound8*>(m_pDS)->Release();
  DeleteCriticalSection(&m_capLock);
}

// Called by CreateTheD3DDevice as its last step, when the device, the scene size and the camera
// projections are ready.
void CSceneManager::OnSceneCreate() {}

void CSceneManager::ReleaseDevice() {
  // Objects made with the device go first, then the device, then Direct3D itself. Each pointer is
  // cleared, so a second call does nothing and a device can be created again.
  delete m_pCoordText;
  m_pCoordText = nullptr;
  if (m_pShadowEffect) {
    m_pShadowEffect->Release();
    m_pShadowEffect = nullptr;
  }
  if (m_pDevice) {
    m_pDevice->Release();
    m_pDevice = nullptr;
  }
  if (m_pD3D) {
    m_pD3D->Release();
    m_pD3D = nullptr;
  }
}

void CSceneManager::EnableAntiAlias(bool on) {
  InvalidateScene();
  EngineLog("EnableAntiAlias(%d)", on ? 1 : 0);
  // Read only when CreateTheD3DDevice fills in its parameters; a device that already exists keeps
  // its sample type.
  m_bAntiAlias = on;
}

bool CSceneManager::IsAntiAliasSupport() {
  // Can be asked before a device exists: a temporary Direct3D object is made for the question and
  // released below, while the scene's own one is left alone.
  IDirect3D9* d3d = m_pD3D ? m_pD3D : Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return false;
  DWORD q = 0;
  bool ok = SUCCEEDED(d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                      D3DMULTISAMPLE_4_SAMPLES, &q));
  if (d3d != m_pD3D) d3d->Release();
  return ok;
}

namespace {
// Non-null while a prepared object waits to be collected. The pointer below is written by the
// thread and read only after waiting for its end, so it needs no lock.
HANDLE g_hPrepareThread = nullptr;
IDirect3D9* g_pPreparedD3D = nullptr;

DWORD WINAPI PrepareThread(LPVOID) {
  g_pPreparedD3D = Direct3DCreate9(D3D_SDK_VERSION);
  return 0;
}

// The prepared object, or null when none was prepared or its making failed.
IDirect3D9* TakePreparedDirect3D() {
  // Waits for the thread to finish, then hands its object to the caller, who must release it. Both
  // globals are cleared, so a second call returns null.
  if (!g_hPrepareThread) return nullptr;
  WaitForSingleObject(g_hPrepareThread, INFINITE);
  CloseHandle(g_hPrepareThread);
  g_hPrepareThread = nullptr;
  IDirect3D9* d3d = g_pPreparedD3D;
  g_pPreparedD3D = nullptr;
  return d3d;
}
}  // namespace

void CSceneManager::PrepareDirect3D() {
  // One preparation at a time. If the thread can't be started the handle stays null, and
  // CreateTheD3DDevice makes the object itself.
  if (g_hPrepareThread) return;
  g_hPrepareThread = CreateThread(nullptr, 0, PrepareThread, nullptr, 0, nullptr);
}

void CSceneManager::EndPrepareDirect3D() {
  // For a program that ends without creating a device; otherwise CreateTheD3DDevice has already
  // taken the object and this does nothing.
  if (IDirect3D9* d3d = TakePreparedDirect3D()) d3d->Release();
}

bool CSceneManager::CreateTheD3DDevice(HWND hwnd, bool fullScreen) {
  (void)fullScreen;  // the scene always lives in a window
  // An existing device counts as success, whatever window is passed; without one, a bad window
  // handle is a failure.
  if (m_pDevice || !hwnd || !IsWindow(hwnd)) return m_pDevice != nullptr;
  m_hWnd = hwnd;
  m_pD3D = TakePreparedDirect3D();
  if (!m_pD3D) m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!m_pD3D) return false;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // A minimised window has an empty client area, so the size is raised to at least 1 by 1.
  int w = std::max(1L, rc.right - rc.left), h = std::max(1L, rc.bottom - rc.top);
  memset(&m_d3dpp, 0, sizeof m_d3dpp);
  m_d3dpp.Windowed = TRUE;
  m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  m_d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
  m_d3dpp.BackBufferWidth = (UINT)w;
  m_d3dpp.BackBufferHeight = (UINT)h;
  m_d3dpp.EnableAutoDepthStencil = TRUE;
  m_d3dpp.AutoDepthStencilFormat = D3DFMT_D24S8;
  m_d3dpp.hDeviceWindow = hwnd;
  // Present doesn't wait for the screen's refresh, so the pace of drawing is left to the caller.
  m_d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  if (m_bAntiAlias) {
    DWORD q = 0;
    // This asks about the colour format only. If the depth buffer can't take four samples,
    // CreateDevice fails and the second round below does without them.
    if (SUCCEEDED(m_pD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                     D3DMULTISAMPLE_4_SAMPLES, &q)))
      m_d3dpp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  }
  // FPU_PRESERVE, added below, stops Direct3D from lowering the thread's floating-point precision,
  // which would affect double arithmetic elsewhere. MULTITHREADED makes the device lock its calls.
  const DWORD flags[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING};
  HRESULT hr = E_FAIL;
  // Up to four tries: hardware and then software vertex processing with the wanted settings, then
  // both again with plain ones. The 16-bit depth format of the second round has no stencil bits.
  for (int attempt = 0; attempt < 2 && FAILED(hr); attempt++) {
    for (DWORD f : flags) {
      hr = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                f | D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE, &m_d3dpp, &m_pDevice);
      if (SUCCEEDED(hr)) break;
    }
    if (FAILED(hr)) {
      m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;  // try again without anti-aliasing
      m_d3dpp.AutoDepthStencilFormat = D3DFMT_D16;
    }
  }
  if (FAILED(hr)) {
    // Leaves no half-made state, so a later call can start again from the top.
    m_pD3D->Release();
    m_pD3D = nullptr;
    return false;
  }
  // The size must be known before OnSceneCreate runs, so that code there finds matching cameras
  // and viewport.
  TakeSceneSize(w, h);
  PrimeBufferMemory();
  OnSceneCreate();
  return true;
}

void CSceneManager::PrimeBufferMemory() {
  // Preloading is queued to the device's thread, not waited for.
  IDirect3DVertexBuffer9* vb = nullptr;
  // Nothing keeps these buffers, so failing to make one is ignored. The one in the default pool
  // has to be released before any device reset, which would fail while it lives.
  if (SUCCEEDED(m_pDevice->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT,
                                              &vb, nullptr))) {
    vb->PreLoad();
    vb->Release();
  }
  if (SUCCEEDED(m_pDevice->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb, nullptr))) {
    vb->PreLoad();
    vb->Release();
  }
}

// Keeps the stored size, the viewport and the cameras in step. Call it once the device really has
// that size, as the two callers here do.
void CSceneManager::TakeSceneSize(int w, int h) {
  m_nSceneWidth = w;
  m_nSceneHeight = h;
  m_MainViewport = {0, 0, (DWORD)w, (DWORD)h, 0.0f, 1.0f};
  m_Cameras.SetAspect(w, h);
}

bool CSceneManager::FitDeviceToWindow() {
  if (!m_pDevice || !m_hWnd) return false;
  RECT rc;
  if (!GetClientRect(m_hWnd, &rc)) return false;
  const int w = std::max(1L, rc.right - rc.left), h = std::max(1L, rc.bottom - rc.top);
  // A reset is slow and loses device state, so an unchanged size returns early.
  if ((UINT)w == m_d3dpp.BackBufferWidth && (UINT)h == m_d3dpp.BackBufferHeight) return true;
  const UINT oldW = m_d3dpp.BackBufferWidth, oldH = m_d3dpp.BackBufferHeight;
  m_d3dpp.BackBufferWidth = (UINT)w;
  m_d3dpp.BackBufferHeight = (UINT)h;
  if (!ResetDevice()) {
    // The device keeps its old buffers: a later fit must try again.
    m_d3dpp.BackBufferWidth = oldW;
    m_d3dpp.BackBufferHeight = oldH;
    return false;
  }
  TakeSceneSize(w, h);
  return true;
}

bool CSceneManager::ResetDevice() {
  EngineLog("ResetDevice(%u,%u)", m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight);
  if (!m_pDevice) return false;
  // The effect must let go of its default-pool resources before Reset, or Reset fails;
  // OnResetDevice takes them up again afterwards.
  if (m_pShadowEffect) m_pShadowEffect->OnLostDevice();
  // Lights switched off first: Wine keeps the slots of lights still enabled at a reset, and after
  // a few resets no slot is left for the lights of the frame (the scene goes dark).
  for (DWORD i = 0; i < std::max<DWORD>(8, (DWORD)m_lights.size()); i++) m_pDevice->LightEnable(i, FALSE);
  // Success returns the device to its default states, so transforms, lights and render states have
  // to be set again before drawing.
  HRESULT hr = m_pDevice->Reset(&m_d3dpp);
  if (FAILED(hr)) return false;
  if (m_pShadowEffect) m_pShadowEffect->OnResetDevice();
  return true;
}

int CSceneManager::CreateCamera(D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up, float zn, float zf, bool ortho,
                                int, int) {
  EngineLog("CreateCamera(%g,%g,%g,%d)", eye.x, eye.y, eye.z, ortho ? 1 : 0);
  // Needs no device, since a camera is just matrices until SelCamera loads it. The two unnamed
  // parameters are ignored.
  return m_Cameras.Create(eye, at, up, zn, zf, ortho);
}

void CSceneManager::SetMainCamera(int index) {
  InvalidateScene();
  EngineLog("SetMainCamera(%d)", index);
  // An index out of range leaves the previous choice. The main camera is the one ResetViewMatrix
  // returns to its start.
  if (index >= 0 && index < m_Cameras.Count()) m_nMainCamera = index;
}

void CSceneManager::SetAsCurCam(int index) {
  InvalidateScene();
  EngineLog("SetAsCurCam(%d)", index);
  if (index >= 0 && index < m_Cameras.Count()) m_nCurCamera = index;
}

void CSceneManager::SelCamera(int index) {
  _CAMERA* c = m_Cameras.GetCamera(index);
  if (!c || !m_pDevice) return;
  // Loads the matrices into the device for the drawing that follows; the main and current camera
  // indices don't change.
  m_pDevice->SetTransform(D3DTS_VIEW, &c->matView);
  m_pDevice->SetTransform(D3DTS_PROJECTION, &c->matProj);
}

_CAMERA* CSceneManager::GetCamera(int index) { return m_Cameras.GetCamera(index); }

void CSceneManager::ResetViewMatrix() {
  InvalidateScene();
  EngineLog("ResetViewMatrix()");
  m_Cameras.ResetViewMatrix(m_nMainCamera);
}

void CSceneManager::MoveViewToCenter(int camera, double x, double y, double z) {
  InvalidateScene();
  EngineLog("MoveViewToCenter(%d,%g,%g,%g)", camera, x, y, z);
  if (camera < 0 || camera >= m_Cameras.Count()) return;
  auto& d = m_Cameras.m_cams[(size_t)camera];
  // The offset from target to eye is kept, so the view slides without turning or zooming: an eye
  // at (0,0,-100) looking at the origin and moved to (10,0,0) ends at (10,0,-100).
  D3DXVECTOR3 dir = d.cam.vEye - d.at;
  d.at = D3DXVECTOR3((float)x, (float)y, (float)z);
  d.cam.vEye = d.at + dir;
  // Setting the same size again is used here to rebuild the matrices.
  m_Cameras.SetAspect(m_Cameras.m_width, m_Cameras.m_height);
}

int CSceneManager::CreateLight(const D3DLIGHT9& light) {
  InvalidateScene();
  EngineLog("CreateLight(%d)", (int)light.Type);
  // The list position doubles as the device's light number. Without a device the light is just
  // stored.
  m_lights.push_back(light);
  int i = (int)m_lights.size() - 1;
  if (m_pDevice) {
    m_pDevice->SetLight((DWORD)i, &light);
    m_pDevice->LightEnable((DWORD)i, TRUE);
  }
  return i;
}

bool CSceneManager::InitializeEffect(const wchar_t* file) {
  EngineLog("InitializeEffect(%ls)", file ? file : L"");
  if (!m_pDevice || !file) return false;
  // The old effect goes before the new one is compiled, so after a failed load there is none.
  if (m_pShadowEffect) {
    m_pShadowEffect->Release();
    m_pShadowEffect = nullptr;
  }
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileW(m_pDevice, file, nullptr, nullptr, 0, nullptr, &m_pShadowEffect, &errors);
  if (errors) errors->Release();
  if (FAILED(hr)) m_pShadowEffect = nullptr;  // the planar shadow is drawn fixed-function instead
  return SUCCEEDED(hr);
}

void CSceneManager::CreateCoord(const char* a, const char* b, const char* c) {
  InvalidateScene();
  EngineLog("CreateCoord(%s,%s,%s)", a ? a : "", b ? b : "", c ? c : "");
  m_coordNames[0] = a ? a : "";
  m_coordNames[1] = b ? b : "";
  m_coordNames[2] = c ? c : "";
  m_bShowCoord = true;
}

void CSceneManager::CancelCoord() {
  InvalidateScene();
  EngineLog("CancelCoord()");
  m_bShowCoord = false;
}

// Small axis cross in the lower-left corner, drawn with the main camera's rotation.
void CSceneManager::DrawCoord() {
  if (!m_bShowCoord || !m_pDevice) return;
  _CAMERA* cam = m_Cameras.GetCamera(m_nCurCamera);
  if (!cam) return;
  StateGuard g(m_pDevice);
  const float len = 40.0f;
  // Origin 60 pixels in from the left and bottom edges: (60,740) for a scene 800 high.
  float ox = 60.0f, oy = (float)m_nSceneHeight - 60.0f;
  const D3DXVECTOR3 axes[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};  // named Z, Y, X by the host
  const D3DCOLOR cols[3] = {0xFF2060FF, 0xFF20D020, 0xFFFF3030};
  D3DXMATRIX rot = cam->matView;
  rot._41 = rot._42 = rot._43 = 0;
  for (int i = 0; i < 3; i++) {
    D3DXVECTOR3 v;
    D3DXVec3TransformNormal(&v, &axes[i], &rot);
    // The rotated axis is drawn flat by dropping its z, so one that points at the viewer shrinks
    // to a dot. Screen y grows downwards, hence the minus.
    ScreenVertex line[2] = {{ox, oy, 0, 1, cols[i], 0, 0}, {ox + v.x * len, oy - v.y * len, 0, 1, cols[i], 0, 0}};
    m_pDevice->SetFVF(kScreenFVF);
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_pDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ScreenVertex));
    // The text object is made on the first drawing and kept until ReleaseDevice.
    if (!m_pCoordText) {
      m_pCoordText = new CMachineTexts();
      m_pCoordText->Create(m_pDevice, L"Arial", 14, true, 16, 16);
    }
  }
  if (m_pCoordText) {
    for (int i = 0; i < 3; i++) {
      D3DXVECTOR3 v;
      D3DXVec3TransformNormal(&v, &axes[i], &rot);
      // The label sits 48 pixels out, 8 beyond the line's end. An axis pointing right from
      // (60,740) gets a 16-pixel box with its corner at (102,732).
      RECT r = {(LONG)(ox + v.x * (len + 8)) - 6, (LONG)(oy - v.y * (len + 8)) - 8, 0, 0};
      r.right = r.left + 16;
      r.bottom = r.top + 16;
      m_pCoordText->DrawText(Widen(m_coordNames[i]).c_str(), r, 0, cols[i]);
    }
  }
}

void CSceneManager::CaptureBackBuffer() {
  // Must run after the frame is drawn and before it is presented: with the discard swap effect the
  // back buffer's contents are undefined afterwards.
  if (!m_bCapture || !m_pDevice) return;
  IDirect3DSurface9* bb = nullptr;
  if (FAILED(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb))) return;
  D3DSURFACE_DESC d;
  bb->GetDesc(&d);
  IDirect3DSurface9* src = bb;
  IDirect3DSurface9* resolved = nullptr;
  // Multisampled surfaces can't be read back, so the picture is first resolved into a plain one.
  // If that can't be made, the read below fails and the earlier capture stays.
  if (d.MultiSampleType != D3DMULTISAMPLE_NONE &&
      SUCCEEDED(m_pDevice->CreateRenderTarget(d.Width, d.Height, d.Format, D3DMULTISAMPLE_NONE, 0, FALSE, &resolved,
                                              nullptr))) {
    m_pDevice->StretchRect(bb, nullptr, resolved, nullptr, D3DTEXF_NONE);
    src = resolved;
  }
  IDirect3DSurface9* sys = nullptr;
  if (SUCCEEDED(m_pDevice->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, D3DPOOL_SYSTEMMEM, &sys, nullptr))) {
    if (SUCCEEDED(m_pDevice->GetRenderTargetData(src, sys))) {
      D3DLOCKED_RECT lr;
      if (SUCCEEDED(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
        // Taken after the slow read from the graphics card, so a thread asking for the picture
        // waits for the copy alone.
        EnterCriticalSection(&m_capLock);
        m_capW = (int)d.Width;
        m_capH = (int)d.Height;
        m_capture.resize((size_t)m_capW * m_capH);
        // Rows are copied one by one, since Pitch may be larger than the width times four bytes.
        for (int y = 0; y < m_capH; y++)
          memcpy(&m_capture[(size_t)y * m_capW], (BYTE*)lr.pBits + (size_t)y * lr.Pitch, (size_t)m_capW * 4);
        LeaveCriticalSection(&m_capLock);
        sys->UnlockRect();
      }
    }
    sys->Release();
  }
  if (resolved) resolved->Release();
  bb->Release();
}

void CSceneManager::SetCaptureFrames(bool on) {
  InvalidateScene();
  EnterCriticalSection(&m_capLock);
  // Switching on afresh drops the old picture, so GetLastCapture reports false until a new frame
  // arrives. Switching off keeps the last one.
  if (on && !m_bCapture) {
    m_capture.clear();
    m_capW = m_capH = 0;
  }
  m_bCapture = on;
  LeaveCriticalSection(&m_capLock);
}

bool CSceneManager::GetLastCapture(int& width, int& height, std::vector<DWORD>& pixels) {
  EnterCriticalSection(&m_capLock);
  width = m_capW;
  height = m_capH;
  // Copied under the lock, so size and pixels belong to the same frame and the caller can use them
  // freely.
  pixels = m_capture;
  LeaveCriticalSection(&m_capLock);
  return !pixels.empty();
}

bool CSceneManager::SaveLastCaptureBmp(const wchar_t* path) {
  int w, h;
  std::vector<DWORD> px;
  if (!GetLastCapture(w, h, px) || !path) return false;
  FILE* fp = _wfopen(path, L"wb");
  if (!fp) return false;
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = w;
  // A negative height means rows from top to bottom, the order in which they were captured. Rows
  // of 32-bit pixels need no padding.
  ih.biHeight = -h;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  ih.biCompression = BI_RGB;
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  // A 2 by 2 picture gives 14 + 40 + 16 = 70 bytes.
  fh.bfSize = fh.bfOffBits + (DWORD)(px.size() * 4);
  fwrite(&fh, sizeof fh, 1, fp);
  fwrite(&ih, sizeof ih, 1, fp);
  fwrite(px.data(), 4, px.size(), fp);
  fclose(fp);
  return true;
}
