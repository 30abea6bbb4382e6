/*
 * Gives two particle systems their start values and emitter matrices, and creates each one once
 * for the model. Particles start in a local frame where they mainly move along +y; the Place
 * methods then build mWorld from a fixed turn, the attachment point and the model matrix, so
 * direction is set there and not in InitParticle. The Place methods leave mWorld alone while the
 * particle list is empty.
 */
#include "MachineParticles.h"

#include <controllor.h>

#include <cfloat>
#include <cwchar>

#include "DerivedMachineModel.h"

CMachineSprinkler::CMachineSprinkler(IDirect3DDevice9* dev, HWND hwnd, const wchar_t* effect, const wchar_t* technique,
                                     const wchar_t* texture, const D3DXVECTOR3& accel, const D3DXVECTOR3& boxMin,
                                     const D3DXVECTOR3& boxMax, int maxParticles, float timePerParticle)
    : PSystem(dev, hwnd, effect, technique, texture, accel, boxMin, boxMax, maxParticles, timePerParticle) {
  D3DXMatrixTranslation(&m_matOffset, 0, 0, 0);
  D3DXMATRIX z, x;
  D3DXMatrixRotationZ(&z, 0.4712389f);
  D3DXMatrixRotationX(&x, -D3DX_PI / 4);
  // Row vectors apply the z turn (27 degrees) first, then -45 degrees about x. The local +y axis
  // ends up at about (-0.45, 0.63, -0.63).
  m_matNozzle = z * x;
}

CMachineSprinkler::~CMachineSprinkler() = default;

void CMachineSprinkler::InitParticle(Attribute& out) {
  out._position.x = m_random(0.01f, 3.0f);
  out._position.y = m_random(0.01f, 3.0f);
  out._position.z = m_random(0.01f, 3.0f);
  // Age counts from this moment, so a reused slot starts a new life.
  out._initTime = mTime;
  out._lifeTime = m_random(4.0f, 5.0f);
  out._color = 0xFFFFFFFF;
  out._size = m_random(90.0f, 100.0f);
  // The sideways range is not centred on 0: its middle is 6.5, so the narrow jet leans a little
  // towards +x and +z.
  out._velocity.x = m_random(-2.5f, 15.5f);
  out._velocity.y = m_random(105.0f, 125.0f);
  out._velocity.z = m_random(-2.5f, 15.5f);
}

void CMachineSprinkler::PlaceSprinklerEmitter(const D3DXMATRIX& model) {
  if (mParticles.empty()) return;
  D3DXMATRIX attach;
  D3DXMatrixIdentity(&attach);
  // Read through the pointer on each call, so a moving attachment is followed; without one the
  // identity is used.
  if (m_pAttach != nullptr) attach = *m_pAttach;
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  mWorld = id * m_matNozzle * attach * m_matOffset * model;
}

CMachineChips::CMachineChips(IDirect3DDevice9* dev, HWND hwnd, const wchar_t* effect, const wchar_t* technique,
                             const wchar_t* texture, const D3DXVECTOR3& accel, const D3DXVECTOR3& boxMin,
                             const D3DXVECTOR3& boxMax, int maxParticles, float timePerParticle)
    : PSystem(dev, hwnd, effect, technique, texture, accel, boxMin, boxMax, maxParticles, timePerParticle) {
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  // The half turn about x sends the local +y spray to -y; the quarter turn about z below sends it
  // to -x.
  D3DXMatrixRotationX(&m_matRotA, D3DX_PI);
  m_matRotA = id * m_matRotA;
  D3DXMatrixRotationZ(&m_matRotB, D3DX_PI / 2);
  m_matRotB = id * m_matRotB;
}

CMachineChips::~CMachineChips() = default;

void CMachineChips::InitParticle(Attribute& out) {
  out._position = D3DXVECTOR3(0, 0, 0);
  out._initTime = mTime;
  out._lifeTime = m_random(1.0f, 1.5f);
  out._color = 0xFFFFFFFF;
  out._size = m_random(180.0f, 250.0f);
  // Even on both sides and nearly as fast as the y part, so the chips spread widely, unlike the
  // coolant jet.
  out._velocity.x = m_random(-85.5f, 85.5f);
  out._velocity.y = m_random(80.0f, 100.0f);
  out._velocity.z = m_random(-85.5f, 85.5f);
}

// Only the attachment's position is used, not its rotation. The offsets are not in x, y, z order:
// a goes to y, b to z and c to x.
void CMachineChips::PlaceChipsEmitter(const D3DXMATRIX& model, float a, float b, float c, uint8_t flag) {
  if (mParticles.empty()) return;
  float ax = 0, ay = 0, az = 0;
  if (m_pAttach != nullptr) {
    ax = m_pAttach->_41;
    ay = m_pAttach->_42;
    az = m_pAttach->_43;
  }
  D3DXMATRIX t, id;
  // An attachment at (100, 0, 50) with a = 10, b = 20, c = 5 gives (105, 10, 70).
  D3DXMatrixTranslation(&t, ax + c, ay + a, az + b);
  D3DXMatrixIdentity(&id);
  // The turn comes before the translation, so it changes the spray's direction and not the place
  // it starts from.
  mWorld = id * (flag == 0 ? m_matRotA : m_matRotB) * t * model;
}

namespace {

// The array references fix both sizes at 1024, matching the limit given to swprintf.
void Paths(const wchar_t* folder, const wchar_t* texture, wchar_t (&fx)[1024], wchar_t (&tex)[1024]) {
  swprintf(fx, 1024, L"%ls%ls", folder ? folder : L"", L"\\coolant\\sprinkler.fx");
  swprintf(tex, 1024, L"%ls%ls", folder ? folder : L"", texture);
}

}  // namespace

void CreateSprinkler(CDerivedMachineModel* model, volatile LONG* steps) {
  if (model == nullptr || model->m_pSprinkler != nullptr) return;
  model->Status(L"APP_LOAD_READFILE", steps, 1);
  wchar_t fx[1024], tex[1024];
  Paths(model->m_pszProgPath, L"\\coolant\\bolt.dds", fx, tex);
  // The box spans the whole float range, so it shuts out no finite position.
  const D3DXVECTOR3 lo(-FLT_MAX, -FLT_MAX, -FLT_MAX), hi(FLT_MAX, FLT_MAX, FLT_MAX);
  auto* s = new CMachineSprinkler(model->m_pDevice, model->m_hWnd, fx, L"SprinklerTech", tex, D3DXVECTOR3(0, 0, 0), lo,
                                  hi, 200, 0.03f);
  s->setWorldMtx(model->GetObjectCoord(L"coolantmouth"));
  model->m_pSprinkler = s;
  // The coolant may already be on when the system is created, so it is started to match.
  if (model->IsCoolantOn()) s->Start();
}

void CreateChips(CDerivedMachineModel* model, volatile LONG* steps) {
  if (model == nullptr || model->m_pChips != nullptr) return;
  model->Status(L"APP_LOAD_READFILE", steps, 1);
  wchar_t fx[1024], tex[1024];
  Paths(model->m_pszProgPath, L"\\coolant\\chips.dds", fx, tex);
  const D3DXVECTOR3 lo(-FLT_MAX, -FLT_MAX, -FLT_MAX), hi(FLT_MAX, FLT_MAX, FLT_MAX);
  auto* c = new CMachineChips(model->m_pDevice, model->m_hWnd, fx, L"SprinklerTech", tex, D3DXVECTOR3(0, 150.0f, 0), lo,
                              hi, 12, 0.001f);
  c->setWorldMtx(model->GetObjectCoord(L"mainspindle"));
  model->m_pChips = c;
}
