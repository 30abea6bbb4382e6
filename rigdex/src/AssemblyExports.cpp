// The catalogue's assembly exports (they work on the engine's frame records).
#include "Catalogue.h"
#include "Rigdex.h"
#include "Unit.h"

namespace rigdex {

static CUnit& Unit() {
  static CUnit unit;
  return unit;
}

void DropAssemblies() {
  // The host frees the model after this, or opens it again when a switch is refused.
  Unit().ReturnAxisUnits();
  Unit().Reset();
}

static AssemblyPart* TopPart(int type, int index) {
  Assembly& a = Unit().Get(type);
  if (index < 0 || static_cast<size_t>(index) >= a.parts.size()) return nullptr;
  return &a.parts[static_cast<size_t>(index)];
}

}  // namespace rigdex

using namespace rigdex;

RIGDEX_API bool Rigdx_OpenCurMachine(void* rootFrame) {
  Unit().Open(Machines().Current(), static_cast<D3DXFRAME_EXTENDED*>(rootFrame));
  return true;
}

RIGDEX_API void* Rigdx_GetAssembly(const int& type) { return &Unit().Get(type); }

RIGDEX_API void* Rigdx_GetAssemblyFrame(const int& type, const int& index) {
  AssemblyPart* p = TopPart(type, index);
  return p ? p->frame : nullptr;
}

RIGDEX_API void* Rigdx_GetPartMatrix(const int& type, const int& index) {
  AssemblyPart* p = TopPart(type, index);
  return p ? p->matrix : nullptr;
}

RIGDEX_API bool Rigdx_IsMachineEmpty() { return Unit().Empty(); }

RIGDEX_API void Rigdx_ShowAssembly(const int& type, const bool& show) {
  for (AssemblyPart& p : Unit().Get(type).parts) {
    if (p.frame && p.frame->bLock == 0) p.frame->bVisible = show ? 1 : 0;
  }
}

RIGDEX_API bool Rigdx_PlaceAxisUnits(const float& x, const float& y, const float& z) {
  const double holder[3] = {x, y, z};
  return Unit().PlaceAxisUnits(holder);
}
