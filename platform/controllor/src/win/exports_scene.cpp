// Workpiece, clamp, measuring and the 3-D hooks (drawing and picking in scene.cpp). Whatever the
// frame loop draws changes under the host's model mutex (CON_SCENE_LOCK) and the core's lock.
#include <d3d9.h>

#include <cmath>

#include "core.h"
#include "fileio.h"
#include "run.h"
#include "scene.h"
#include "text.h"
#include "workpiece.h"

using namespace con;

bool CONCALL conReadWP(const wchar_t* path) {
  CON_LOG(path);
  CON_SCENE_LOCK;
  CON_LOCK;
  std::string bytes;
  if (!path || !ReadFileBytes(path, bytes, 1u << 20)) return false;
  // A blank that WPBuild would replace by its defaults is not the one the file meant to hold.
  WorkpieceRecord r = G().workpiece;
  if (!ParseWorkpiece(DecodeText(bytes), r) || !WPRecordSane(r)) return false;
  G().workpiece = r;
  if (!RunUnderWay()) WPBuild();
  return true;
}

bool CONCALL conWriteWP(const wchar_t* path) {
  CON_LOG(path);
  CON_LOCK;
  if (!path || !*path) return false;
  // The blank in force, whether the dialog, a file or the defaults made it.
  return WriteFileAtomic(path, ToUtf8(WorkpieceText(WPRecord())));
}

void CONCALL conWPReset(const D3DMATERIAL9* a, const D3DMATERIAL9* b, const D3DMATERIAL9* c,
                        const WorkpieceRecord* record) {
  CON_LOG(static_cast<const void*>(a), static_cast<const void*>(b), static_cast<const void*>(c),
          static_cast<const void*>(record));
  CON_SCENE_LOCK;
  CON_LOCK;
  SceneSetMaterials(a, b, c);
  if (record) G().workpiece = *record;
  // A new blank during a run would vanish under the tool: it waits for the next conWPSet.
  if (!RunUnderWay()) WPBuild();
}

bool CONCALL conWPGetRecord(WorkpieceRecord* record) {
  CON_LOG(static_cast<const void*>(record));
  CON_LOCK;
  if (!record) return false;
  *record = WPRecord();
  return true;
}

void CONCALL conWPSet(void) {
  CON_LOG();
  CON_SCENE_LOCK;
  CON_LOCK;
  if (!RunUnderWay()) WPBuild();
}

void CONCALL conWPSetWPColor(const D3DMATERIAL9* a, const D3DMATERIAL9* b, const D3DMATERIAL9* c) {
  CON_LOG(static_cast<const void*>(a), static_cast<const void*>(b), static_cast<const void*>(c));
  CON_SCENE_LOCK;
  CON_LOCK;
  SceneSetMaterials(a, b, c);
}

void CONCALL conWPSetSupportedIndex(bool index32) { CON_LOG(index32); CON_LOCK; G().index32 = index32; }

void CONCALL conWPTurnaround(void) {
  CON_LOG();
  CON_SCENE_LOCK;
  CON_LOCK;
  if (RunUnderWay()) return;
  G().turnaround = !G().turnaround;
  WPTurnaround();
}

void CONCALL conWPChuckFlange(void) {
  CON_LOG();
  CON_SCENE_LOCK;
  CON_LOCK;
  G().chuckFlange = !G().chuckFlange;
  WPPlaceChuck();
}
bool CONCALL conWPIsChuckFlange(void) { CON_LOG(); CON_LOCK; return G().chuckFlange; }
bool CONCALL conWPIsDisplayTypeOf(const int* type) { CON_LOG(type); CON_LOCK; return type && G().displayType == *type; }
void CONCALL conWPRenderInSectionWire(void) {
  CON_LOG();
  CON_SCENE_LOCK;
  CON_LOCK;
  G().displayType = G().displayType == 4 ? 0 : 4;
}
void CONCALL conWPRenderInSectionSolid(void) {
  CON_LOG();
  CON_SCENE_LOCK;
  CON_LOCK;
  G().displayType = G().displayType == 5 ? 0 : 5;
}

// The workpiece's centre in the scene's world (where the 2-D view centres).
void CONCALL conGetWpCenter(double* x, double* y, double* z) {
  CON_LOG();
  CON_LOCK;
  double cx = 0, cy = 0, cz = 0;
  SceneWorkpieceCentre(cx, cy, cz);
  if (x) *x = cx;
  if (y) *y = cy;
  if (z) *z = cz;
}

void CONCALL conClampPlace(const int* kind, const float* height) {
  CON_LOG(kind, height);
  CON_SCENE_LOCK;
  CON_LOCK;
  if (kind) G().clampKind = *kind;
  if (height && std::isfinite(*height)) G().clampHeight = *height;
  WPPlaceChuck();  // the mill's table lies the clamp's height under the block
  SceneWorkpieceChanged();
}

void CONCALL conClampRange(float* first, float* second) {
  CON_LOG();
  CON_LOCK;
  if (first) *first = G().clampHeight;
  if (second) *second = 0;
}

void CONCALL conClampTrans(const float* x, const float* z, const float* y) {
  CON_LOG(x, z, y);
  CON_SCENE_LOCK;
  CON_LOCK;
  Core& c = G();
  c.clampPos[0] = x && std::isfinite(*x) ? *x : 0;
  c.clampPos[1] = y && std::isfinite(*y) ? *y : 0;
  c.clampPos[2] = z && std::isfinite(*z) ? *z : 0;
  SceneSetClampOrigin(c.clampPos[0], c.clampPos[1], c.clampPos[2]);
}

void CONCALL conClampLoad(void) { CON_LOG(); CON_SCENE_LOCK; CON_LOCK; G().clampLoaded = true; }
void CONCALL conClampClear(void) { CON_LOG(); CON_SCENE_LOCK; CON_LOCK; G().clampLoaded = false; }

// ---- Measuring ------------------------------------------------------------------------------------

namespace {
const wchar_t kNoMeasure[] = L"X: -  Z: -";
struct Measure {
  std::vector<std::wstring> points;  // picked points, newest last
};
Measure& M() {
  static Measure* m = new Measure();
  return *m;
}
}  // namespace

bool CONCALL conIsMeasureMode(void) { CON_LOG(); CON_LOCK; return G().measureMode; }

void CONCALL conWPSelMeasurePanel(int side) {
  CON_LOG(side);
  CON_SCENE_LOCK;
  CON_LOCK;
  G().measureMode = true;
  SceneSetMeasureSide(side);
  M().points.clear();
}

void CONCALL conQuitMeasure(int flag) {
  CON_LOG(flag);
  CON_SCENE_LOCK;
  CON_LOCK;
  G().measureMode = false;
  // The instant run's picture is left the same way (its menu's quit item).
  G().instantMode = false;
  M().points.clear();
}

// Cancels the last picked point, or every point.
void CONCALL conWPMeasureCancelPT(const uint8_t* all) {
  CON_LOG(all);
  CON_LOCK;
  if (all && *all) M().points.clear();
  else if (!M().points.empty()) M().points.pop_back();
}

const wchar_t* CONCALL conWPGetMeasureInfo(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  if (!c.measureMode) c.measureInfo.clear();
  else c.measureInfo = M().points.empty() ? std::wstring(kNoMeasure) : M().points.back();
  return c.measureInfo.c_str();
}

// A left click on the workpiece picks the point under the mouse; its coordinates (X a diameter,
// Z, and Y on a mill, in the work system) become the measure text.
bool CONCALL conWPCheckIntersectTri(HWND* hwnd, UINT* message, WPARAM* wParam, LPARAM* lParam, const D3DMATRIX* world,
                                    const D3DMATRIX* view, const D3DMATRIX* projection, const int* width,
                                    const int* height) {
  CON_LOG(static_cast<const void*>(hwnd), message ? static_cast<unsigned>(*message) : 0u, width, height);
  (void)wParam;
  CON_LOCK;
  Core& c = G();
  D3DMATRIX v{}, p{};
  bool camera = SceneCamera(v, p);
  if (!c.measureMode || !message || *message != WM_LBUTTONDOWN || !lParam || !width || !height) return false;
  if ((!view || !projection) && !camera) return false;
  if (!view) view = &v;
  if (!projection) projection = &p;
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  int x = static_cast<short>(LOWORD(*lParam)), y = static_cast<short>(HIWORD(*lParam));
  double wx = 0, wy = 0, wz = 0;
  if (!ScenePickWorkpiece(x, y, world ? *world : identity, *view, *projection, *width, *height, wx, wy, wz))
    return false;
  // the work system: the stock's own zero is the work zero (the face, the block's top)
  wchar_t buf[96];
  if (IsMill()) swprintf(buf, 96, L"X: %.3f  Y: %.3f  Z: %.3f", wx, wy, wz);
  else swprintf(buf, 96, L"X: %.3f  Z: %.3f", wx, wz);
  M().points.push_back(buf);
  if (M().points.size() > 64) M().points.erase(M().points.begin());
  return true;
}

// ---- 3-D hooks ------------------------------------------------------------------------------------

void CONCALL conSetDevice(void* device) {
  CON_LOG(static_cast<const void*>(device));
  CON_SCENE_LOCK;
  CON_LOCK;
  G().device = device;
  SceneSetDevice(static_cast<IDirect3DDevice9*>(device));
}

void CONCALL conInitCtrlData(void* device, D3DVECTOR a, D3DVECTOR b, D3DVECTOR c, D3DVECTOR d) {
  CON_LOG(static_cast<const void*>(device), static_cast<double>(a.x), static_cast<double>(b.y),
          static_cast<double>(c.z), static_cast<double>(d.x));
  CON_SCENE_LOCK;
  CON_LOCK;
  if (device) {
    G().device = device;
    SceneSetDevice(static_cast<IDirect3DDevice9*>(device));
  }
  // a, b and c are the turret box's upper corner, d its lower corner
  SceneInitCtrlData(a, d);
}

void CONCALL conSet3DMatrix(const D3DMATRIX* view, const D3DMATRIX* projection) {
  CON_LOG(static_cast<const void*>(view), static_cast<const void*>(projection));
  CON_LOCK;
  SceneSetMatrices(view, projection);
}

unsigned CONCALL conGetViewVersion(void) { return G().viewVersion.load(std::memory_order_relaxed); }

void CONCALL conOnFrameMove(const double* dt, const D3DMATRIX* machine) {
  CON_LOG(dt, static_cast<const void*>(machine));
  CON_LOCK;
  SceneFrameMove(machine, false);
}

void CONCALL conOnFrameMoveTrace(const D3DMATRIX* machine) {
  CON_LOG(static_cast<const void*>(machine));
  CON_LOCK;
  SceneFrameMove(machine, true);
}

void CONCALL conOnFrameMoveWP(const double* dt, const D3DMATRIX* machine) {
  CON_LOG(dt, static_cast<const void*>(machine));
  CON_LOCK;
  SceneFrameMove(machine, false);
}

void CONCALL conOnRender(void) { CON_LOG(); CON_LOCK; SceneRender(); }
void CONCALL conOnRender2D(void) { CON_LOG(); CON_LOCK; SceneRender2D(); }
void CONCALL conOnLostDevice(void) { CON_LOG(); CON_LOCK; SceneLostDevice(); }
void CONCALL conOnResetDevice(void) { CON_LOG(); }
void CONCALL conOnResize(const int* width, const int* height) {
  CON_LOG(width, height);
  CON_LOCK;
  SceneResize(width ? *width : 0, height ? *height : 0);
}
void CONCALL conRenderInWireframe(void) {
  CON_LOG();
  CON_SCENE_LOCK;
  CON_LOCK;
  G().wireframe = !G().wireframe;
}
void CONCALL conSetShowTrace(bool on) { CON_LOG(on); CON_SCENE_LOCK; CON_LOCK; G().showTrace = on; }
bool CONCALL conIsShowTrace(void) {
  CON_LOG();
  CON_LOCK;
  return G().showTrace;
}
void CONCALL conSetShowIn2D(const uint8_t* on) {
  CON_LOG(on);
  CON_SCENE_LOCK;
  CON_LOCK;
  if (on) G().showIn2D = *on != 0;
}
bool CONCALL conIsShowIn2D(void) { CON_LOG(); CON_LOCK; return G().showIn2D; }
