// Particle systems: a pool of particles moving under constant acceleration, drawn as camera-facing
// textured quads. The effect file's technique sets the blending; without it the same states are
// set directly.
#include "EngineInternal.h"

#include <cstdlib>
#include <random>

namespace {

// Member order and sizes must match kSpriteFVF: 12 bytes of position, 4 of colour and 8 of texture
// coordinates, 24 in all.
struct SpriteVertex {
  float x, y, z;
  D3DCOLOR c;
  float u, v;
};
constexpr DWORD kSpriteFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

std::mt19937& Rng() {
  // The fixed seed gives the same sequence on each run, and each thread has a generator of its
  // own.
  static thread_local std::mt19937 rng(12345u);
  return rng;
}

}  // namespace

// Effect and texture are optional: if either can't be loaded its pointer stays null and draw falls
// back. A time per particle of zero or less becomes 0.01, because the emission loop in update
// would not end with a zero step.
PSystem::PSystem(IDirect3DDevice9* dev, HWND hwnd, const wchar_t* effectFile, const wchar_t* technique,
                 const wchar_t* textureFile, const D3DXVECTOR3& accel, const D3DXVECTOR3& boxMin,
                 const D3DXVECTOR3& boxMax, int maxParticles, float timePerParticle)
    : mTime(0), m_pAttach(nullptr), m_pDevice(dev), m_hWnd(hwnd), m_pEffect(nullptr), m_hTech(nullptr),
      m_pTex(nullptr), m_pVB(nullptr), mAccel(accel), mBoxMin(boxMin), mBoxMax(boxMax),
      mMaxNumParticles(std::max(0, maxParticles)), mTimePerParticle(timePerParticle > 0 ? timePerParticle : 0.01f),
      mTimeAccum(0), m_bEmitting(false) {
  D3DXMatrixIdentity(&mWorld);
  if (dev && effectFile) {
    ID3DXBuffer* err = nullptr;
    if (SUCCEEDED(D3DXCreateEffectFromFileW(dev, effectFile, nullptr, nullptr, 0, nullptr, &m_pEffect, &err))) {
      std::string tech = Narrow(technique ? technique : L"");
      m_hTech = m_pEffect->GetTechniqueByName(tech.c_str());
      // An effect without the wanted technique is of no use, so it is dropped and draw sets the
      // states itself.
      if (!m_hTech || FAILED(m_pEffect->SetTechnique(m_hTech))) {
        m_pEffect->Release();
        m_pEffect = nullptr;
        m_hTech = nullptr;
      }
    } else {
      m_pEffect = nullptr;
    }
    // The compiler may return messages whether or not it succeeds, so the buffer is released on
    // both paths.
    if (err) err->Release();
  }
  if (dev && textureFile && FAILED(D3DXCreateTextureFromFileW(dev, textureFile, &m_pTex))) m_pTex = nullptr;
  mParticles.reserve((size_t)mMaxNumParticles);
}

PSystem::~PSystem() {
  if (m_pEffect) m_pEffect->Release();
  if (m_pTex) m_pTex->Release();
  if (m_pVB) m_pVB->Release();
}

// Only the effect has to be told: D3DX loads the texture into the managed pool, which survives a
// reset. Call this before the reset and onResetDevice after it.
void PSystem::onLostDevice() {
  if (m_pEffect) m_pEffect->OnLostDevice();
}

void PSystem::onResetDevice() {
  if (m_pEffect) m_pEffect->OnResetDevice();
}

// Position and velocity are launch values, which update and draw leave unchanged. _initTime has to
// be the current mTime, as the age is measured from it.
void PSystem::InitParticle(Attribute& out) {
  out._position = D3DXVECTOR3(0, 0, 0);
  out._velocity = D3DXVECTOR3(GetRandomFloat(-1, 1), GetRandomFloat(1, 2), GetRandomFloat(-1, 1));
  out._size = 10;
  out._initTime = mTime;
  out._lifeTime = 1;
  out._color = 0xFFFFFFFF;
}

float PSystem::GetRandomFloat(float lo, float hi) {
  // The distribution needs an ordered range, so an empty or reversed one simply gives lo.
  if (hi <= lo) return lo;
  std::uniform_real_distribution<float> d(lo, hi);
  return d(Rng());
}

void PSystem::Start() {
  EngineLog("PSystem::Start()");
  m_bEmitting = true;
}

// Stops new particles only; those in flight live out their time.
void PSystem::Stop() {
  EngineLog("PSystem::Stop()");
  m_bEmitting = false;
}

int PSystem::LiveCount() const { return (int)mParticles.size(); }

// Ages the particles, removes the dead and then emits new ones, so places freed in this step can
// be filled at once.
void PSystem::update(float dt) {
  if (dt < 0) dt = 0;
  mTime += dt;
  for (auto& p : mParticles) {
    p._age = mTime - p._initTime;
    // Worked out from the launch values, so rounding errors don't add up from step to step. With
    // velocity 2 and acceleration -2 along y, age 1 gives 2 - 1 = 1.
    D3DXVECTOR3 pos = p._position + p._velocity * p._age + mAccel * (0.5f * p._age * p._age);
    bool inBox = pos.x >= mBoxMin.x && pos.y >= mBoxMin.y && pos.z >= mBoxMin.z && pos.x <= mBoxMax.x &&
                 pos.y <= mBoxMax.y && pos.z <= mBoxMax.z;
    // The box is tested before mWorld is applied, so it is in the system's own coordinates.
    p._isAlive = p._age <= p._lifeTime && inBox;
  }
  mParticles.erase(std::remove_if(mParticles.begin(), mParticles.end(), [](const Attribute& a) { return !a._isAlive; }),
                   mParticles.end());
  if (!m_bEmitting) {
    // Time spent stopped must not count, or the next Start would begin with a burst.
    mTimeAccum = 0;
    return;
  }
  mTimeAccum += dt;
  // One particle is due per interval: at 0.01 a step of 0.035 emits three and carries about 0.005
  // over.
  while (mTimeAccum >= mTimePerParticle) {
    mTimeAccum -= mTimePerParticle;
    if ((int)mParticles.size() >= mMaxNumParticles) {
      // A full pool would let unpaid time pile up; holding it to one interval avoids a burst when
      // places come free.
      mTimeAccum = std::min(mTimeAccum, mTimePerParticle);
      break;
    }
    Attribute a{};
    InitParticle(a);
    // Set after InitParticle, which fills in neither of these fields.
    a._age = 0;
    a._isAlive = true;
    mParticles.push_back(a);
  }
}

// Builds the quads in world space on the CPU, then draws them in one call, through the effect if
// there is one.
void PSystem::draw(const D3DXMATRIX& view, const D3DXMATRIX& proj, const D3DXVECTOR3& eye) {
  (void)eye;
  if (!m_pDevice || mParticles.empty()) return;
  // Camera-facing quads: the view's right and up axes in world space.
  D3DXVECTOR3 right(view._11, view._21, view._31), up(view._12, view._22, view._32);
  std::vector<SpriteVertex> v;
  v.reserve(mParticles.size() * 6);
  for (const auto& p : mParticles) {
    // Uses the same path formula as update; the two must stay in step, or particles would die at
    // places other than those shown.
    float t = mTime - p._initTime;
    D3DXVECTOR3 local = p._position + p._velocity * t + mAccel * (0.5f * t * t), w;
    D3DXVec3TransformCoord(&w, &local, &mWorld);
    float fade = p._lifeTime > 0 ? std::max(0.0f, 1.0f - t / p._lifeTime) : 1.0f;
    // Alpha falls to 30 percent, not to zero. For a colour alpha of 255, half the lifetime gives
    // 0.65 * 255 = 165, and the end gives 76.
    DWORD a = (DWORD)((p._color >> 24) * (0.3f + 0.7f * fade));
    D3DCOLOR c = (a << 24) | (p._color & 0xFFFFFF);
    float h = p._size * 0.5f;
    D3DXVECTOR3 r = right * h, u = up * h;
    D3DXVECTOR3 q[4] = {w - r + u, w + r + u, w - r - u, w + r - u};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Corners are top left, top right, bottom left and bottom right; the two triangles share the
    // edge from 1 to 2.
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int k : order) v.push_back({q[k].x, q[k].y, q[k].z, c, uv[k][0], uv[k][1]});
  }
  IDirect3DStateBlock9* sb = nullptr;
  // Captures the device state, so that Apply at the end undoes the changes below.
  m_pDevice->CreateStateBlock(D3DSBT_ALL, &sb);
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  // The vertices already include mWorld, so the device must not apply a world matrix again.
  m_pDevice->SetTransform(D3DTS_WORLD, &id);
  m_pDevice->SetTransform(D3DTS_VIEW, &view);
  m_pDevice->SetTransform(D3DTS_PROJECTION, &proj);
  UINT passes = 0;
  // The effect need not save states, as the state block does so. Only its first pass is drawn.
  bool fx = m_pEffect && SUCCEEDED(m_pEffect->Begin(&passes, D3DXFX_DONOTSAVESTATE)) && passes > 0;
  if (fx) {
    m_pEffect->BeginPass(0);
  } else {
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Without depth writes, overlapping quads don't cut holes into one another.
    m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }
  if (!m_pTex) {  // no texture file: plain soft squares
    // Comes after the effect's pass has begun, so it overrides that pass's stage settings as well;
    // colour and alpha then come from the vertices alone.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
  m_pDevice->SetTexture(0, m_pTex);
  m_pDevice->SetFVF(kSpriteFVF);
  m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(v.size() / 3), v.data(), sizeof(SpriteVertex));
  m_pDevice->SetTexture(0, nullptr);
  if (fx) {
    m_pEffect->EndPass();
    m_pEffect->End();
  }
  if (sb) {
    sb->Apply();
    sb->Release();
  }
}
