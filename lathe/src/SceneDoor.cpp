#include "SceneDoor.h"

#include <controllor.h>
#include <Rigdex.h>

#include <algorithm>

#include "DerivedMachineModel.h"

namespace {

const int kLeftDoor = 4;           // the catalogue's left-door assembly
const float kDoorSeconds = 0.6f;   // a full slide
const float kDoorOverlap = 40.0f;  // the door's frame overlaps the opening by 20 mm each side

struct DoorSlide {
  void* frame = nullptr;  // the door's first part when the values below were taken
  float travel = 0;       // how far it slides open: its width less its overlaps
  float target = 0;       // where the core's state puts it (0 shut, travel open)
  float applied = 0;      // how far its parts stand left of where the model file put them
} g_doorSlide;

D3DXFRAME_EXTENDED* DoorPart(int index) {
  const int type = kLeftDoor;
  return static_cast<D3DXFRAME_EXTENDED*>(Rigdx_GetAssemblyFrame(type, index));
}

float DoorTravel(D3DXFRAME_EXTENDED* door) {
  D3DXVECTOR3 lower, upper;
  if (!GetFrameMeshBox(door, lower, upper)) return 0;
  return std::max(0.0f, upper.x - lower.x - kDoorOverlap);
}

}  // namespace

// Read at idle: the core is asked only in frames that are drawn (its toggle draws one).
void ForgetDoorSlide() { g_doorSlide = DoorSlide{}; }

bool DoorSliding() { return g_doorSlide.frame != nullptr && g_doorSlide.applied != g_doorSlide.target; }

void SlideDoor(float dt) {
  D3DXFRAME_EXTENDED* door = DoorPart(0);
  if (door == nullptr) return;
  // A machine's model just loaded stands as its file put it; the door takes its place at once.
  const bool fresh = door != g_doorSlide.frame;
  if (fresh) g_doorSlide = DoorSlide{door, DoorTravel(door), 0, 0};
  DoorSlide& d = g_doorSlide;
  d.target = conGetDoorState() ? d.travel : 0;
  if (d.applied == d.target) return;
  const float step = !fresh && dt > 0 ? d.travel * dt / kDoorSeconds : d.travel;
  const float next = d.target > d.applied ? std::min(d.target, d.applied + step) : std::max(d.target, d.applied - step);
  for (int i = 0; D3DXFRAME_EXTENDED* part = DoorPart(i); ++i) part->PartMatrix._41 -= next - d.applied;
  d.applied = next;
}
