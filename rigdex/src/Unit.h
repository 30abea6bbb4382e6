// Assemblies of the opened machine: named frames of the machine model grouped by component,
// with bounding boxes, moves along X, Z and the slanted bed, and a box-overlap test.
#pragma once

#include <map>
#include <vector>

#include "EngineRecords.h"

struct cJSON;

namespace rigdex {

struct AssemblyPart {
  std::vector<AssemblyPart> children;
  float boxMax[3] = {-999999.0f, -999999.0f, -999999.0f};  // x, y, z
  float boxMin[3] = {999999.0f, 999999.0f, 999999.0f};
  double half[3] = {0.0, 0.0, 0.0};  // x, z, y
  double value = 0.0;
  D3DXMATRIX* matrix = nullptr;
  D3DXFRAME_EXTENDED* frame = nullptr;
  float built[3] = {0.0f, 0.0f, 0.0f};  // the matrix's translation as the model placed it
  unsigned char id = 0;

  void MoveX(double d);
  void MoveZ(double d);
  void MoveSlope(double dy, double dz);
  // Where the model placed it, moved by `offset` (children by 0.6 of it a level, as the moves do).
  void PlaceAt(const double offset[3]);
  // Square of half size r around (x, z), at height y.
  bool Overlaps(double x, double z, double y, double r) const;
};

struct Assembly {
  double x = 0.0, y = 0.0, z = 0.0;
  double slope = 0.0;  // radians
  double lastDy = 0.0, lastDz = 0.0;
  double slopeTravel = 0.0;
  std::vector<AssemblyPart> parts;

  void Clear();
  void MoveX(double d);
  void MoveZ(double d);
  void MoveSlope(double d);
};

// Frame lookup by name without regard to ASCII case; null when absent.
D3DXFRAME_EXTENDED* FindFrame(D3DXFRAME_EXTENDED* root, const char* name);

class CUnit {
 public:
  CUnit() = default;
  CUnit(const CUnit&) = delete;
  CUnit& operator=(const CUnit&) = delete;
  virtual ~CUnit();
  virtual void Reset();
  // Moves and the box test visit every assembly, whatever its number, so numbers need not be
  // dense from 0 and no lookup creates assemblies as a side effect.
  virtual void MoveX(float d);
  virtual void MoveSlope(float d);
  virtual void MoveZ(float d);
  // True when a top-level part with part id `id` overlaps the square of half size r
  // around (x, z) at height y.
  virtual bool BoxTest(double x, double z, double y, double r, unsigned char id);

  // Builds the assemblies of `machine` from the model under `root`, after dropping all.
  void Open(const cJSON* machine, D3DXFRAME_EXTENDED* root);
  // Places the assemblies the machine's "axis_units" move along its axes so that the first part
  // of the turret or spindle (type 3) stands as near `holder` as those axes let it: each unit
  // moves by the holder's travel from that part's place in the model, along its axes only.
  // False when the machine moves no unit (then nothing moves).
  bool PlaceAxisUnits(const double holder[3]);
  // Those units back where the model put them (before the model is dropped: it may be opened again).
  void ReturnAxisUnits();
  Assembly& Get(int type);  // created empty when absent
  bool Empty() const { return m_assemblies.empty(); }

 private:
  void BuildComponent(const cJSON* component, D3DXFRAME_EXTENDED* root);

  std::map<int, Assembly> m_assemblies;
  struct AxisUnits {
    double along[3];         // unit direction of the axis in the model
    std::vector<int> units;  // assembly types that move along it
  };
  std::vector<AxisUnits> m_axes;
};

}  // namespace rigdex
