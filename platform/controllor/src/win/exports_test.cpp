// Inspection interface (controllor_test.h).
#include <cmath>

#include "controllor_test.h"
#include "core.h"
#include "run.h"
#include "scene.h"
#include "workpiece.h"
#include "fileio.h"

using namespace con;

// A negative kind clears the override to -1, 1 is kept, and every other value becomes 0, so 5 acts
// like 0. The override is stored before the kind and its tables are read again.
void CONCALL conTestSetMachineKind(int kind) {
  CON_LOCK;
  G().kindOverride = kind < 0 ? -1 : (kind == 1 ? 1 : 0);
  ReadMachineKind(G().machineIndex);
  FollowMachineKindTables();  // as on a machine switch
  G().magazine.Fit(G().params.stationCount);  // the turret follows, as on a machine switch
}

// An axis outside 0 to 2 is ignored, and nothing is posted for it. The position is not checked
// against the axis limits.
void CONCALL conTestSetMachinePos(int axis, double value) {
  CON_LOCK;
  if (axis < 0 || axis > 2) return;
  G().mac[axis] = value;
  PostPositions();
}

double CONCALL conTestGetMachinePos(int axis) {
  CON_LOCK;
  return axis >= 0 && axis <= 2 ? G().mac[axis] : 0.0;
}

void CONCALL conTestSetProgPath(const wchar_t* folder) {
  CON_LOCK;
  G().progPathOverride = folder ? folder : L"";
}

void CONCALL conTestSetStoreRoot(const wchar_t* folder) {
  CON_LOCK;
  G().storeRootOverride = folder ? folder : L"";
}

void CONCALL conTestFailWrites(int count) { FailNextWrites(count); }

void CONCALL conTestFoldJournals(void) {
  CON_LOCK;
  Core& c = G();
  for (int n : c.store.Journaled()) c.store.Fold(n);
}

bool CONCALL conTestNotify(UINT message, WPARAM wParam, const wchar_t* text, int send) {
  // The lock covers only the read of the window handle. SendMessageW waits for the panel's thread,
  // which could itself be waiting for the core's lock.
  HWND w;
  {
    CON_LOCK;
    w = G().panel;
  }
  if (!w || !IsWindow(w)) return false;
  LPARAM lp = 0;
  wchar_t* first = nullptr;
  wchar_t* second = nullptr;
  if (text) {
    first = AllocBlock(text);
    lp = reinterpret_cast<LPARAM>(first);
    // The cut time message carries a text block in each parameter, so the caller's wParam is
    // replaced here.
    if (message == WM_SYS_CUT_TIME) {
      second = AllocBlock(text);
      wParam = reinterpret_cast<WPARAM>(second);
    }
  }
  if (send) {
    SendMessageW(w, message, wParam, lp);
    return true;
  }
  if (PostMessageW(w, message, wParam, lp)) return true;
  // A message that was not posted has no receiver to release its blocks, so they are released
  // here.
  FreeBlock(first);
  FreeBlock(second);
  return false;
}

int CONCALL conTestOutstandingBlocks(void) { return OutstandingBlocks() + PendingTexts(); }
int CONCALL conTestRefusedFrees(void) { return RefusedFrees(); }
bool CONCALL conTestCoreThreadRunning(void) {
  CON_LOCK;
  return G().threadRunning;
}

bool CONCALL conTestManualMotion(void) {
  CON_LOCK;
  return G().jogAxis >= 0 || G().refAxisMask != 0;
}

void CONCALL conTestSetTimeScale(double scale) {
  CON_LOCK;
  // NaN, infinities, zero, negatives and values above 10000 leave the scale as it was.
  if (std::isfinite(scale) && scale > 0 && scale <= 10000) G().timeScale = scale;
}

bool CONCALL conTestStockRadius(double z, double* outer, double* inner) {
  CON_LOCK;
  const nc::LatheStock* l = WP().lathe.get();
  if (!l) return false;
  // Distance from the face in slices, rounded to the nearest: with the face at 0 and a step of
  // 0.1, z = -0.26 gives 2.6 and so slice 3. The small tolerance keeps rounding errors at either
  // end from failing the lookup.
  double f = (l->zFace() - z) / l->step();
  if (f < -1e-9 || f > double(l->count() - 1) + 1e-9) return false;
  size_t i = static_cast<size_t>(f + 0.5);
  if (outer) *outer = l->outer()[i];
  if (inner) *inner = l->inner()[i];
  return true;
}

bool CONCALL conTestStockHeight(double x, double y, double* height) {
  CON_LOCK;
  const nc::MillStock* m = WP().mill.get();
  if (!m || !height) return false;
  *height = m->heightAt(x, y);
  return true;
}

unsigned CONCALL conTestStockVersion(void) {
  CON_LOCK;
  return WP().version();
}

bool CONCALL conTestStationPoint(int station, D3DVECTOR* point) {
  CON_LOCK;
  return point && SceneStationPoint(station, *point);
}

void CONCALL conTestSetAcceleration(double mmPerS2) {
  CON_LOCK;
  G().acceleration = mmPerS2;
  RunForget();  // the next run builds its machine with it
}

int CONCALL conTestToolPathSize(void) {
  CON_LOCK;
  std::vector<nc::PathPoint> none;
  // The largest size_t as start index lies past every point, so nothing is copied and just the
  // count comes back.
  return static_cast<int>(RunToolPath(static_cast<size_t>(-1), none));
}
