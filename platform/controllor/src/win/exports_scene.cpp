// Workpiece, clamp, measuring and the 3-D hooks. Drawing and picking belong to the 3-D engine
// work; these keep the switches the host reads back and answer safely.
#include "core.h"
#include "fileio.h"
#include "text.h"

using namespace con;

bool CONCALL conReadWP(const wchar_t* path) {
  CON_LOG(path);
  CON_LOCK;
  std::string bytes;
  if (!path || !ReadFileBytes(path, bytes, 1u << 20)) return false;
  return ParseWorkpiece(DecodeText(bytes), G().workpiece);
}

bool CONCALL conWriteWP(const wchar_t* path) {
  CON_LOG(path);
  CON_LOCK;
  if (!path || !*path) return false;
  return WriteFileAtomic(path, ToUtf8(WorkpieceText(G().workpiece)));
}

void CONCALL conWPReset(const D3DMATERIAL9* a, const D3DMATERIAL9* b, const D3DMATERIAL9* c,
                        const WorkpieceRecord* record) {
  CON_LOG(static_cast<const void*>(a), static_cast<const void*>(b), static_cast<const void*>(c),
          static_cast<const void*>(record));
  CON_LOCK;
  if (record) G().workpiece = *record;
}

void CONCALL conWPSet(void) { CON_LOG(); }
void CONCALL conWPSetWPColor(const D3DMATERIAL9* a, const D3DMATERIAL9* b, const D3DMATERIAL9* c) {
  CON_LOG(static_cast<const void*>(a), static_cast<const void*>(b), static_cast<const void*>(c));
}
void CONCALL conWPSetSupportedIndex(bool index32) { CON_LOG(index32); CON_LOCK; G().index32 = index32; }
void CONCALL conWPTurnaround(void) { CON_LOG(); CON_LOCK; G().turnaround = !G().turnaround; }
void CONCALL conWPChuckFlange(void) { CON_LOG(); CON_LOCK; G().chuckFlange = !G().chuckFlange; }
bool CONCALL conWPIsChuckFlange(void) { CON_LOG(); CON_LOCK; return G().chuckFlange; }
bool CONCALL conWPIsDisplayTypeOf(const int* type) { CON_LOG(type); CON_LOCK; return type && G().displayType == *type; }
void CONCALL conWPRenderInSectionWire(void) { CON_LOG(); CON_LOCK; G().displayType = G().displayType == 4 ? 0 : 4; }
void CONCALL conWPRenderInSectionSolid(void) { CON_LOG(); CON_LOCK; G().displayType = G().displayType == 5 ? 0 : 5; }

void CONCALL conGetWpCenter(double* x, double* y, double* z) {
  CON_LOG();
  CON_LOCK;
  const WorkpieceRecord& wp = G().workpiece;
  if (x) *x = 0;
  if (y) *y = 0;
  if (z) *z = -wp.values[0] / 2.0;
}

void CONCALL conClampPlace(const int* kind, const float* height) {
  CON_LOG(kind, height);
  CON_LOCK;
  if (kind) G().clampKind = *kind;
  if (height) G().clampHeight = *height;
}

void CONCALL conClampRange(float* first, float* second) {
  CON_LOG();
  CON_LOCK;
  if (first) *first = G().clampHeight;
  if (second) *second = 0;
}

void CONCALL conClampTrans(const float* x, const float* z, const float* y) {
  CON_LOG(x, z, y);
  CON_LOCK;
  Core& c = G();
  c.clampPos[0] = x ? *x : 0;
  c.clampPos[1] = y ? *y : 0;
  c.clampPos[2] = z ? *z : 0;
}

void CONCALL conClampLoad(void) { CON_LOG(); CON_LOCK; G().clampLoaded = true; }
void CONCALL conClampClear(void) { CON_LOG(); CON_LOCK; G().clampLoaded = false; }

bool CONCALL conIsMeasureMode(void) { CON_LOG(); CON_LOCK; return G().measureMode; }
void CONCALL conWPSelMeasurePanel(int side) { CON_LOG(side); CON_LOCK; G().measureMode = true; }
void CONCALL conQuitMeasure(int flag) { CON_LOG(flag); CON_LOCK; G().measureMode = false; }
void CONCALL conWPMeasureCancelPT(const uint8_t* all) { CON_LOG(all); }
const wchar_t* CONCALL conWPGetMeasureInfo(void) {
  CON_LOG();
  CON_LOCK;
  G().measureInfo = G().measureMode ? L"X: -  Z: -" : L"";
  return G().measureInfo.c_str();
}

bool CONCALL conWPCheckIntersectTri(HWND* hwnd, UINT* message, WPARAM* wParam, LPARAM* lParam, const D3DMATRIX* world,
                                    const D3DMATRIX* view, const D3DMATRIX* projection, const int* width,
                                    const int* height) {
  CON_LOG(static_cast<const void*>(hwnd), width, height);
  (void)message; (void)wParam; (void)lParam; (void)world; (void)view; (void)projection;
  return false;
}

void CONCALL conSetDevice(void* device) { CON_LOG(static_cast<const void*>(device)); CON_LOCK; G().device = device; }
void CONCALL conInitCtrlData(void* device, D3DVECTOR a, D3DVECTOR b, D3DVECTOR c, D3DVECTOR d) {
  CON_LOG(static_cast<const void*>(device), static_cast<double>(a.x), static_cast<double>(b.y),
          static_cast<double>(c.z), static_cast<double>(d.x));
}
void CONCALL conSet3DMatrix(const D3DMATRIX* view, const D3DMATRIX* projection) {
  CON_LOG(static_cast<const void*>(view), static_cast<const void*>(projection));
}
void CONCALL conOnFrameMove(const double* dt, const D3DMATRIX* machine) {
  CON_LOG(dt, static_cast<const void*>(machine));
}
void CONCALL conOnFrameMoveTrace(const D3DMATRIX* machine) { CON_LOG(static_cast<const void*>(machine)); }
void CONCALL conOnFrameMoveWP(const double* dt, const D3DMATRIX* machine) {
  CON_LOG(dt, static_cast<const void*>(machine));
}
void CONCALL conOnRender(void) { CON_LOG(); }
void CONCALL conOnRender2D(void) { CON_LOG(); }
void CONCALL conOnLostDevice(void) { CON_LOG(); }
void CONCALL conOnResetDevice(void) { CON_LOG(); }
void CONCALL conOnResize(const int* width, const int* height) { CON_LOG(width, height); }
void CONCALL conRenderInWireframe(void) { CON_LOG(); CON_LOCK; G().wireframe = !G().wireframe; }
void CONCALL conSetShowTrace(bool on) { CON_LOG(on); CON_LOCK; G().showTrace = on; }
void CONCALL conSetShowIn2D(const uint8_t* on) { CON_LOG(on); CON_LOCK; if (on) G().showIn2D = *on != 0; }
bool CONCALL conIsShowIn2D(void) { CON_LOG(); CON_LOCK; return G().showIn2D; }
