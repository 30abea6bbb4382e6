// The coolant jet from the coolant nozzle and the chips flying off the tool tip: the engine's
// particle systems with the lathe's particle start values and emitter placement.
#pragma once
#include <Engine.h>

#include <cstdint>

// Where the particles' random numbers come from (low, high) -> value in [low, high].
typedef float (*ParticleRandom)(float low, float high);

class CMachineSprinkler : public PSystem {
 public:
  CMachineSprinkler(IDirect3DDevice9* dev, HWND hwnd, const wchar_t* effect, const wchar_t* technique,
                    const wchar_t* texture, const D3DXVECTOR3& accel, const D3DXVECTOR3& boxMin,
                    const D3DXVECTOR3& boxMax, int maxParticles, float timePerParticle);
  ~CMachineSprinkler() override;
  void InitParticle(Attribute& out) override;
  // Follows the nozzle only while particles fly.
  void PlaceSprinklerEmitter(const D3DXMATRIX& model);

  ParticleRandom m_random = &PSystem::GetRandomFloat;
  D3DXMATRIX m_matOffset, m_matNozzle;
};

class CMachineChips : public PSystem {
 public:
  CMachineChips(IDirect3DDevice9* dev, HWND hwnd, const wchar_t* effect, const wchar_t* technique,
                const wchar_t* texture, const D3DXVECTOR3& accel, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax,
                int maxParticles, float timePerParticle);
  ~CMachineChips() override;
  void InitParticle(Attribute& out) override;
  // At the tool tip (a, b, c from the turret), turned by the tool's flag, only while chips fly.
  void PlaceChipsEmitter(const D3DXMATRIX& model, float a, float b, float c, uint8_t flag);

  ParticleRandom m_random = &PSystem::GetRandomFloat;
  D3DXMATRIX m_matRotA, m_matRotB;
};

class CDerivedMachineModel;
// Both create their system once, after a status text and a step (the scene load's steps 22-25).
void CreateSprinkler(CDerivedMachineModel* model, volatile LONG* steps);
void CreateChips(CDerivedMachineModel* model, volatile LONG* steps);
