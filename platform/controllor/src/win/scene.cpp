#include "scene.h"

#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core.h"
#include "nc/stock.h"
#include "run.h"
#include "tables.h"
#include "workpiece.h"

namespace con {
namespace {

struct VN {
  float x, y, z, nx, ny, nz;
};
struct VC {
  float x, y, z;
  DWORD c;
};
const DWORD kFvfVN = D3DFVF_XYZ | D3DFVF_NORMAL;
const DWORD kFvfVC = D3DFVF_XYZ | D3DFVF_DIFFUSE;
const int kSegments = 48;    // around the lathe part
const int kMaxRings = 512;   // rings drawn along it (one per stock sample up to this)
const float kPi = 3.14159265f;
// The workpiece's vertices stay in the core's memory and go to the device with each draw: a lock
// of a vertex buffer the device is still drawing from waits for it (8 to 12 ms a frame under
// Wine with software rendering), while a cut rewrites only the vertices of the rings it touched.

D3DMATERIAL9 Material(float r, float g, float b, float power = 20) {
  D3DMATERIAL9 m{};
  m.Diffuse = {r, g, b, 1};
  m.Ambient = {r * 0.4f, g * 0.4f, b * 0.4f, 1};
  m.Specular = {0.3f, 0.3f, 0.3f, 1};
  m.Power = power;
  return m;
}

struct Scene {
  IDirect3DDevice9* dev = nullptr;
  // Materials: A the turned surface, B the bore and the chuck end, C the section faces.
  D3DMATERIAL9 matA = Material(0.1f, 0.75f, 1.0f, 50), matB = Material(0.9f, 0.5f, 0.0f),
               matC = Material(1.0f, 0.75f, 0.15f), highlight = Material(0.0f, 1.0f, 0.0f),
               steel = Material(0.55f, 0.57f, 0.6f), insert = Material(0.85f, 0.7f, 0.2f),
               jaw = Material(0.25f, 0.27f, 0.3f);
  D3DXVECTOR3 origin{-440, 0, 0};        // clamp origin
  bool originSet = false;                // conClampTrans gave it; else the machine kind's
  D3DXVECTOR3 toolSide{0, -0.46f, -0.89f};  // unit, from the spindle axis to the turret
  D3DXMATRIX machine;                    // last machine matrix
  bool haveMachine = false;
  int width = 0, height = 0;
  int measureSide = 3;
  D3DMATRIX view{}, projection{};  // the host's camera (conSet3DMatrix), for picking without one
  bool haveCamera = false;

  // Lathe mesh: ring-major vertices, segment-major indices (the back half is one index range).
  std::vector<VN> outerV, innerV;
  std::vector<uint16_t> index;
  int rings = 0;
  std::vector<float> outer, inner;  // stock samples the mesh shows
  std::vector<VN> section;          // section faces (both halves), rebuilt when the stock changes
  std::vector<VN> section2d;        // the same in the plane of the axis and the turret (the 2-D view's)
  // Mill mesh: two triangles per cell, row-major (a cut cell's collapsed: it is drawn among the
  // cut faces); the cut faces and the walls, outside and inside, rebuilt with the cells.
  std::vector<VN> cellsV;
  std::vector<VN> cutV;
  int nx = 0, ny = 0;
  std::vector<float> heights;
  std::vector<VN> walls;

  const nc::Stock* drawn = nullptr;  // the stock the mesh belongs to
  unsigned generation = ~0u;
  unsigned version = ~0u;

  // Tool path in model coordinates.
  std::vector<VC> trace, trace2d;  // 3-D, and in the section plane for the 2-D view
  size_t traceSize = 0;
  bool traceInstant = false;
};

Scene& S() {
  static Scene* s = new Scene();
  // The program folder's models: the lathe's jaws face x -440 on the spindle axis, the mill's
  // table top is at y -440.
  if (!s->originSet) s->origin = IsMill() ? D3DXVECTOR3(0, -440, 0) : D3DXVECTOR3(-440, 0, 0);
  return *s;
}

void ReleaseMeshes() {
  Scene& s = S();
  s.outerV.clear();
  s.innerV.clear();
  s.index.clear();
  s.cellsV.clear();
  s.cutV.clear();
  s.rings = s.nx = s.ny = 0;
  s.drawn = nullptr;
  s.version = ~0u;
}

// ---- placement --------------------------------------------------------------------------------------

// Model x of a lathe stock position z (work coordinates).
float LatheX(double z) {
  const Workpiece& w = WP();
  return static_cast<float>(S().origin.x - w.grip + (z + w.length));
}

D3DXVECTOR3 LathePoint(double radius, double z) {
  Scene& s = S();
  D3DXVECTOR3 p = s.origin + s.toolSide * static_cast<float>(radius);
  p.x = LatheX(z);
  return p;
}

D3DXVECTOR3 MillPoint(double x, double y, double z) {
  const Workpiece& w = WP();
  Scene& s = S();
  return D3DXVECTOR3(static_cast<float>(s.origin.x + x), static_cast<float>(s.origin.y + G().clampHeight + w.height + z),
                     static_cast<float>(s.origin.z + y));
}

// Work position (operator units: lathe X a diameter) to model coordinates.
D3DXVECTOR3 WorkToModel(const nc::Vec3& p) {
  if (IsMill()) return MillPoint(p.x, p.y, p.z);
  return LathePoint(p.x / 2, p.z);
}

// Normal of the plane of the spindle axis and the turret, on the side the 2-D view looks at it from
// (that view turns the machine by the bed's slope so that this plane faces its camera).
D3DXVECTOR3 PlaneNormal() {
  D3DXVECTOR3 n, x(1, 0, 0);
  D3DXVec3Cross(&n, &x, &S().toolSide);
  return n;
}

// The 2-D view shows the lathe's section in the plane of the axis and the turret: work X on the
// turret's side of the axis, just in front of the section faces.
D3DXVECTOR3 WorkToPlane(const nc::Vec3& p) {
  if (IsMill()) return MillPoint(p.x, p.y, p.z);
  return LathePoint(p.x / 2, p.z) + PlaneNormal() * 0.5f;
}

const nc::Stock* ShownStock() {
  if (G().instantMode && RunInstantStock()) return RunInstantStock();
  return WP().stock();
}

// ---- lathe mesh --------------------------------------------------------------------------------------

size_t SampleOfRing(int j, size_t count) {
  Scene& s = S();
  if (static_cast<size_t>(s.rings) == count || s.rings < 2) return static_cast<size_t>(j);
  return static_cast<size_t>(std::lround(double(j) * double(count - 1) / double(s.rings - 1)));
}

// A ring shows the samples around it: the least outer and the greatest inner radius, so a groove
// narrower than the ring spacing still shows.
float RingRadius(const std::vector<float>& v, int j, size_t count, bool outer) {
  Scene& s = S();
  j = std::max(0, std::min(s.rings - 1, j));
  size_t i = SampleOfRing(j, count);
  if (static_cast<size_t>(s.rings) == count || s.rings < 2) return v[i];
  size_t half = static_cast<size_t>((count - 1) / static_cast<size_t>(s.rings - 1) / 2);
  size_t lo = i > half ? i - half : 0, hi = std::min(count - 1, i + half);
  float r = v[i];
  for (size_t k = lo; k <= hi; ++k) r = outer ? std::min(r, v[k]) : std::max(r, v[k]);
  return r;
}

void WriteRings(const nc::LatheStock& st, int j0, int j1, bool full) {
  Scene& s = S();
  (void)full;
  if (j0 > j1 || s.outerV.empty()) return;
  const int per = kSegments + 1;
  VN* o = &s.outerV[static_cast<size_t>(j0 * per)];
  VN* in = &s.innerV[static_cast<size_t>(j0 * per)];
  size_t count = st.count();
  for (int j = j0; j <= j1; ++j) {
    size_t i = SampleOfRing(j, count);
    float ro = RingRadius(s.outer, j, count, true), ri = RingRadius(s.inner, j, count, false);
    if (ro < ri) ro = ri;
    float x = LatheX(st.zAt(i));
    float xa = LatheX(st.zAt(SampleOfRing(std::max(0, j - 1), count)));
    float xb = LatheX(st.zAt(SampleOfRing(std::min(s.rings - 1, j + 1), count)));
    float dx = xa - xb;  // along +x
    if (dx <= 0) dx = 1;
    float dro = RingRadius(s.outer, j - 1, count, true) - RingRadius(s.outer, j + 1, count, true);
    float dri = RingRadius(s.inner, j - 1, count, false) - RingRadius(s.inner, j + 1, count, false);
    // outward normal of the outer profile: (-dr/dx, 1) in (axis, radial); the bore's points inwards
    float lo = std::sqrt(dro * dro + dx * dx), li = std::sqrt(dri * dri + dx * dx);
    float nox = -dro / lo, nor = dx / lo, nix = dri / li, nir = -dx / li;
    VN* ro_ = o + (j - j0) * per;
    VN* ri_ = in + (j - j0) * per;
    for (int k = 0; k <= kSegments; ++k) {
      float a = 2 * kPi * k / kSegments, cy = std::cos(a), sz = std::sin(a);
      ro_[k] = VN{x, s.origin.y + ro * cy, s.origin.z + ro * sz, nox, nor * cy, nor * sz};
      ri_[k] = VN{x, s.origin.y + ri * cy, s.origin.z + ri * sz, nix, nir * cy, nir * sz};
    }
  }
}

void BuildSection(const nc::LatheStock& st) {
  Scene& s = S();
  s.section.clear();
  s.section2d.clear();
  size_t count = st.count();
  s.section.reserve(static_cast<size_t>(s.rings) * 12);
  s.section2d.reserve(static_cast<size_t>(s.rings) * 12);
  const D3DXVECTOR3 n = PlaneNormal(), t = s.toolSide;
  for (int j = 0; j + 1 < s.rings; ++j) {
    size_t i0 = SampleOfRing(j, count), i1 = SampleOfRing(j + 1, count);
    float x0 = LatheX(st.zAt(i0)), x1 = LatheX(st.zAt(i1));
    float o0 = RingRadius(s.outer, j, count, true), o1 = RingRadius(s.outer, j + 1, count, true);
    float n0 = RingRadius(s.inner, j, count, false), n1 = RingRadius(s.inner, j + 1, count, false);
    if (o0 <= n0 && o1 <= n1) continue;
    for (float sign : {1.0f, -1.0f}) {
      float y = s.origin.y, z = s.origin.z;
      VN a{x0, y + sign * n0, z, 0, 0, -1}, b{x0, y + sign * o0, z, 0, 0, -1};
      VN c{x1, y + sign * o1, z, 0, 0, -1}, d{x1, y + sign * n1, z, 0, 0, -1};
      s.section.insert(s.section.end(), {a, b, c, a, c, d});
      auto flat = [&](float x, float r) {
        const D3DXVECTOR3 p = s.origin + t * (sign * r);
        return VN{x, p.y, p.z, n.x, n.y, n.z};
      };
      const VN fa = flat(x0, n0), fb = flat(x0, o0), fc = flat(x1, o1), fd = flat(x1, n1);
      s.section2d.insert(s.section2d.end(), {fa, fb, fc, fa, fc, fd});
    }
  }
}

bool CreateLatheMesh(const nc::LatheStock& st) {
  Scene& s = S();
  s.rings = static_cast<int>(std::min<size_t>(st.count(), kMaxRings));
  if (s.rings < 2) return false;
  const int per = kSegments + 1;
  s.outerV.assign(static_cast<size_t>(s.rings * per), VN{});
  s.innerV.assign(static_cast<size_t>(s.rings * per), VN{});
  s.index.clear();
  s.index.reserve(static_cast<size_t>(kSegments * (s.rings - 1) * 6));
  for (int k = 0; k < kSegments; ++k)
    for (int j = 0; j + 1 < s.rings; ++j) {
      uint16_t a = static_cast<uint16_t>(j * per + k), b = static_cast<uint16_t>((j + 1) * per + k);
      uint16_t c = static_cast<uint16_t>(b + 1), d = static_cast<uint16_t>(a + 1);
      s.index.insert(s.index.end(), {a, b, c, a, c, d});
    }
  s.outer = st.outer();
  s.inner = st.inner();
  WriteRings(st, 0, s.rings - 1, true);
  BuildSection(st);
  return true;
}

// Rewrites the rings whose samples changed (and their neighbours, whose normals follow).
void UpdateLatheMesh(const nc::LatheStock& st) {
  Scene& s = S();
  const std::vector<float>& o = st.outer();
  const std::vector<float>& in = st.inner();
  size_t n = std::min(o.size(), s.outer.size());
  size_t first = n, last = 0;
  for (size_t i = 0; i < n; ++i)
    if (o[i] != s.outer[i] || in[i] != s.inner[i]) {
      if (first == n) first = i;
      last = i;
    }
  if (first == n) return;
  std::copy(o.begin() + static_cast<long>(first), o.begin() + static_cast<long>(last) + 1,
            s.outer.begin() + static_cast<long>(first));
  std::copy(in.begin() + static_cast<long>(first), in.begin() + static_cast<long>(last) + 1,
            s.inner.begin() + static_cast<long>(first));
  double scale = s.rings > 1 ? double(s.rings - 1) / double(st.count() - 1) : 1;
  int j0 = static_cast<int>(std::floor(double(first) * scale)) - 1;
  int j1 = static_cast<int>(std::ceil(double(last) * scale)) + 1;
  WriteRings(st, std::max(0, j0), std::min(s.rings - 1, j1), false);
  BuildSection(st);
}

// ---- mill mesh ----------------------------------------------------------------------------------------

// The block's top is at part Z 0: a cell below it was cut.
bool CellCut(float h) { return h < -1e-3f; }

void WriteCells(const nc::MillStock& st, int row0, int row1, bool full) {
  Scene& s = S();
  (void)full;
  if (s.cellsV.empty() || row0 > row1) return;
  VN* v = &s.cellsV[static_cast<size_t>(row0) * static_cast<size_t>(s.nx) * 6];
  const Workpiece& w = WP();
  double c = st.cell();
  for (int j = row0; j <= row1; ++j)
    for (int i = 0; i < s.nx; ++i) {
      float h = s.heights[static_cast<size_t>(j) * static_cast<size_t>(s.nx) + static_cast<size_t>(i)];
      double x0 = -w.length / 2 + i * c, y0 = -w.width / 2 + j * c;
      D3DXVECTOR3 a = MillPoint(x0, y0, h), b = MillPoint(x0 + c, y0, h), cc = MillPoint(x0 + c, y0 + c, h),
                  d = MillPoint(x0, y0 + c, h);
      if (CellCut(h)) b = cc = d = a;
      VN q[4] = {{a.x, a.y, a.z, 0, 1, 0}, {b.x, b.y, b.z, 0, 1, 0}, {cc.x, cc.y, cc.z, 0, 1, 0}, {d.x, d.y, d.z, 0, 1, 0}};
      *v++ = q[0]; *v++ = q[1]; *v++ = q[2];
      *v++ = q[0]; *v++ = q[2]; *v++ = q[3];
    }
}

// The floors the cutter left, in the cut faces' colour, so that a pocket or a groove shows from
// above (the 2-D view looks down on the block) as well as from the side.
void BuildCutFaces(const nc::MillStock& st) {
  Scene& s = S();
  const Workpiece& w = WP();
  s.cutV.clear();
  const double c = st.cell();
  for (int j = 0; j < s.ny; ++j)
    for (int i = 0; i < s.nx; ++i) {
      float h = s.heights[static_cast<size_t>(j) * static_cast<size_t>(s.nx) + static_cast<size_t>(i)];
      if (!CellCut(h)) continue;
      double x0 = -w.length / 2 + i * c, y0 = -w.width / 2 + j * c;
      D3DXVECTOR3 a = MillPoint(x0, y0, h), b = MillPoint(x0 + c, y0, h), cc = MillPoint(x0 + c, y0 + c, h),
                  d = MillPoint(x0, y0 + c, h);
      VN q[4] = {{a.x, a.y, a.z, 0, 1, 0}, {b.x, b.y, b.z, 0, 1, 0}, {cc.x, cc.y, cc.z, 0, 1, 0}, {d.x, d.y, d.z, 0, 1, 0}};
      s.cutV.insert(s.cutV.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
}

void BuildWalls(const nc::MillStock& st) {
  Scene& s = S();
  const Workpiece& w = WP();
  s.walls.clear();
  double c = st.cell(), bottom = -w.height;
  auto quad = [&](double x0, double y0, double x1, double y1, float h, float nx, float nz) {
    D3DXVECTOR3 a = MillPoint(x0, y0, bottom), b = MillPoint(x1, y1, bottom), cc = MillPoint(x1, y1, h),
                d = MillPoint(x0, y0, h);
    VN q[4] = {{a.x, a.y, a.z, nx, 0, nz}, {b.x, b.y, b.z, nx, 0, nz}, {cc.x, cc.y, cc.z, nx, 0, nz}, {d.x, d.y, d.z, nx, 0, nz}};
    s.walls.insert(s.walls.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  };
  auto h = [&](int i, int j) { return s.heights[static_cast<size_t>(j) * static_cast<size_t>(s.nx) + static_cast<size_t>(i)]; };
  double x0 = -w.length / 2, y0 = -w.width / 2;
  for (int i = 0; i < s.nx; ++i) {
    quad(x0 + i * c, y0, x0 + (i + 1) * c, y0, h(i, 0), 0, -1);
    quad(x0 + i * c, y0 + s.ny * c, x0 + (i + 1) * c, y0 + s.ny * c, h(i, s.ny - 1), 0, 1);
  }
  for (int j = 0; j < s.ny; ++j) {
    quad(x0, y0 + j * c, x0, y0 + (j + 1) * c, h(0, j), -1, 0);
    quad(x0 + s.nx * c, y0 + j * c, x0 + s.nx * c, y0 + (j + 1) * c, h(s.nx - 1, j), 1, 0);
  }
  // Inside: the step between two neighbouring cells of different heights, facing the lower one.
  auto step = [&](double xa, double ya, double xb, double yb, float lo, float hi, float nx, float nz) {
    D3DXVECTOR3 a = MillPoint(xa, ya, lo), b = MillPoint(xb, yb, lo), cc = MillPoint(xb, yb, hi), d = MillPoint(xa, ya, hi);
    VN q[4] = {{a.x, a.y, a.z, nx, 0, nz}, {b.x, b.y, b.z, nx, 0, nz}, {cc.x, cc.y, cc.z, nx, 0, nz}, {d.x, d.y, d.z, nx, 0, nz}};
    s.walls.insert(s.walls.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  };
  for (int j = 0; j < s.ny; ++j)
    for (int i = 0; i < s.nx; ++i) {
      const float here = h(i, j);
      if (i + 1 < s.nx) {
        const float next = h(i + 1, j), x = static_cast<float>(x0 + (i + 1) * c);
        if (here != next)
          step(x, y0 + j * c, x, y0 + (j + 1) * c, std::min(here, next), std::max(here, next), here < next ? -1.0f : 1.0f, 0);
      }
      if (j + 1 < s.ny) {
        const float next = h(i, j + 1), y = static_cast<float>(y0 + (j + 1) * c);
        if (here != next)
          step(x0 + i * c, y, x0 + (i + 1) * c, y, std::min(here, next), std::max(here, next), 0, here < next ? -1.0f : 1.0f);
      }
    }
}

bool CreateMillMesh(const nc::MillStock& st) {
  Scene& s = S();
  s.nx = st.nx();
  s.ny = st.ny();
  s.cellsV.assign(static_cast<size_t>(s.nx) * static_cast<size_t>(s.ny) * 6, VN{});
  s.heights = st.heights();
  WriteCells(st, 0, s.ny - 1, true);
  BuildCutFaces(st);
  BuildWalls(st);
  return true;
}

void UpdateMillMesh(const nc::MillStock& st) {
  Scene& s = S();
  const std::vector<float>& h = st.heights();
  int r0 = s.ny, r1 = -1;
  for (int j = 0; j < s.ny; ++j) {
    size_t a = static_cast<size_t>(j) * static_cast<size_t>(s.nx);
    if (!std::equal(h.begin() + static_cast<long>(a), h.begin() + static_cast<long>(a + static_cast<size_t>(s.nx)),
                    s.heights.begin() + static_cast<long>(a))) {
      r0 = std::min(r0, j);
      r1 = j;
    }
  }
  if (r1 < 0) return;
  s.heights = h;
  WriteCells(st, r0, r1, false);
  BuildCutFaces(st);
  BuildWalls(st);
}

// Brings the mesh up to the stock's state: a new stock rebuilds, a cut rewrites what changed.
void SyncMesh() {
  Scene& s = S();
  if (!s.dev) return;
  const nc::Stock* st = ShownStock();
  if (st != s.drawn || WP().generation != s.generation) {
    ReleaseMeshes();
    s.generation = WP().generation;
    if (!st) return;
    bool ok = false;
    if (auto* l = dynamic_cast<const nc::LatheStock*>(st)) ok = CreateLatheMesh(*l);
    else if (auto* m = dynamic_cast<const nc::MillStock*>(st)) ok = CreateMillMesh(*m);
    if (!ok) {
      ReleaseMeshes();
      return;
    }
    s.drawn = st;
    s.version = st->version();
    return;
  }
  // Still no workpiece: the host draws before its load sets one.
  if (!st || st->version() == s.version) return;
  s.version = st->version();
  if (auto* l = dynamic_cast<const nc::LatheStock*>(st)) UpdateLatheMesh(*l);
  else if (auto* m = dynamic_cast<const nc::MillStock*>(st)) UpdateMillMesh(*m);
}

void SyncTrace() {
  Scene& s = S();
  bool instant = G().instantMode;
  std::vector<nc::PathPoint> fresh;
  size_t from = instant == s.traceInstant ? s.traceSize : 0;
  size_t size = RunToolPath(from, fresh);
  if (size < from || instant != s.traceInstant) {
    s.trace.clear();
    s.trace2d.clear();
    fresh.clear();
    size = RunToolPath(0, fresh);
    from = 0;
  }
  s.traceInstant = instant;
  for (const nc::PathPoint& p : fresh) {
    D3DXVECTOR3 m = WorkToModel(p.p), f = WorkToPlane(p.p);
    D3DCOLOR colour = p.rapid ? D3DCOLOR_XRGB(255, 60, 40) : D3DCOLOR_XRGB(40, 230, 80);
    s.trace.push_back(VC{m.x, m.y, m.z, colour});
    s.trace2d.push_back(VC{f.x, f.y, f.z, colour});
  }
  s.traceSize = size;
}

// ---- drawing -----------------------------------------------------------------------------------------

void Solid(std::vector<VN>& out, const D3DXVECTOR3& a, const D3DXVECTOR3& b, float half, const D3DXVECTOR3& side) {
  // a square bar from a to b, `half` wide each way, one pair of faces facing `side`
  D3DXVECTOR3 axis = b - a, u, v;
  D3DXVec3Normalize(&axis, &axis);
  D3DXVec3Cross(&u, &axis, &side);
  if (D3DXVec3LengthSq(&u) < 1e-6f) {
    D3DXVECTOR3 alt(0, 1, 0);
    D3DXVec3Cross(&u, &axis, &alt);
  }
  D3DXVec3Normalize(&u, &u);
  D3DXVec3Cross(&v, &axis, &u);
  D3DXVECTOR3 c[8];
  for (int i = 0; i < 8; ++i) {
    const D3DXVECTOR3& e = i < 4 ? a : b;
    float su = (i & 1) ? half : -half, sv = (i & 2) ? half : -half;
    c[i] = e + u * su + v * sv;
  }
  auto face = [&](int p, int q, int r, int t, const D3DXVECTOR3& n) {
    VN w[4] = {{c[p].x, c[p].y, c[p].z, n.x, n.y, n.z}, {c[q].x, c[q].y, c[q].z, n.x, n.y, n.z},
               {c[r].x, c[r].y, c[r].z, n.x, n.y, n.z}, {c[t].x, c[t].y, c[t].z, n.x, n.y, n.z}};
    out.insert(out.end(), {w[0], w[1], w[2], w[0], w[2], w[3]});
  };
  face(0, 1, 3, 2, -axis);
  face(4, 5, 7, 6, axis);
  face(0, 1, 5, 4, -v);
  face(2, 3, 7, 6, v);
  face(0, 2, 6, 4, -u);
  face(1, 3, 7, 5, u);
}

void DrawTriangles(const std::vector<VN>& v, const D3DMATERIAL9& m) {
  Scene& s = S();
  if (v.size() < 3) return;
  s.dev->SetMaterial(&m);
  s.dev->SetFVF(kFvfVN);
  const UINT kChunk = 30000;  // triangles per call
  UINT total = static_cast<UINT>(v.size() / 3);
  for (UINT at = 0; at < total; at += kChunk)
    s.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, std::min(kChunk, total - at), &v[at * 3], sizeof(VN));
}

// The tool sticks out of its holder by this much, from the holder's end (spindle nose, turret).
const float kToolReach = 60;
// From the tool's point towards its holder: up on a mill, towards the turret on a lathe.
D3DXVECTOR3 ToolSide() { return IsMill() ? D3DXVECTOR3(0, 1, 0) : S().toolSide; }

struct Station {
  int index;
  D3DXVECTOR3 tip, root;  // insert tip and the holder's end at the turret
  const ToolRecord* tool;
};

// The turret around the ready tool: each mounted tool on a disc, the ready one at the tool point.
std::vector<Station> Stations() {
  std::vector<Station> out;
  Core& c = G();
  int n = static_cast<int>(c.magazine.stations.size());
  if (n <= 0 || !c.turretCreated) return out;
  nc::Vec3 at;
  double point[3];
  RunToolPoint(c.mac, point);  // where jogging meets the stock
  for (int a = 0; a < 3; ++a) at[a] = point[a];
  D3DXVECTOR3 tip = WorkToModel(at);
  const float reach = kToolReach, ring = 90;
  D3DXVECTOR3 side = ToolSide();
  D3DXVECTOR3 centre = tip + side * (reach + ring);
  int ready = c.magazine.ready < 0 ? 0 : c.magazine.ready;
  for (int i = 0; i < n; ++i) {
    int t = c.magazine.stations[static_cast<size_t>(i)];
    if (t < 0 || t >= static_cast<int>(c.magazine.tools.size())) continue;
    if (IsMill() && i != ready) continue;  // the spindle holds one tool
    float a = 2 * kPi * static_cast<float>(i - ready) / static_cast<float>(n);
    // turn -side about the spindle axis (x) by a
    D3DXVECTOR3 d = -side;
    D3DXVECTOR3 r(d.x, d.y * std::cos(a) - d.z * std::sin(a), d.y * std::sin(a) + d.z * std::cos(a));
    Station st{i, centre + r * (reach + ring), centre + r * ring, &c.magazine.tools[static_cast<size_t>(t)]};
    out.push_back(st);
  }
  return out;
}

// A prism over a convex outline of the lathe's half-plane: the outline's z along the spindle
// axis (model +x), its x along 'up', 'half' thick each way across.
void Prism(std::vector<VN>& out, const nc::Outline& o, const D3DXVECTOR3& at, const D3DXVECTOR3& up, float half) {
  if (o.n < 3) return;
  // the outline's ring: its lower chain, then its upper one backwards
  std::vector<D3DXVECTOR2> ring;
  auto chain = [&](bool upper) {
    std::vector<D3DXVECTOR2> h;
    for (int i = 0; i < o.n; ++i) {
      D3DXVECTOR2 p(static_cast<float>(o.z[i]), static_cast<float>(o.x[i]));
      while (h.size() >= 2) {
        const D3DXVECTOR2 &a = h[h.size() - 2], &b = h.back();
        float cr = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (upper ? cr < 0 : cr > 0) break;
        h.pop_back();
      }
      h.push_back(p);
    }
    return h;
  };
  std::vector<D3DXVECTOR2> lo = chain(false), hi = chain(true);
  ring = lo;
  for (size_t i = hi.size() - 1; i-- > 1;) ring.push_back(hi[i]);
  if (ring.size() < 3) return;
  D3DXVECTOR3 axis(1, 0, 0), across;
  D3DXVec3Cross(&across, &axis, &up);
  D3DXVec3Normalize(&across, &across);
  auto at3 = [&](const D3DXVECTOR2& p, float side) { return at + axis * p.x + up * p.y + across * (side * half); };
  D3DXVECTOR2 mid(0, 0);
  for (const D3DXVECTOR2& p : ring) mid += p;
  mid /= static_cast<float>(ring.size());
  auto put = [&out](const D3DXVECTOR3& p, const D3DXVECTOR3& n) { out.push_back(VN{p.x, p.y, p.z, n.x, n.y, n.z}); };
  for (float side : {-1.0f, 1.0f}) {
    D3DXVECTOR3 n = across * side;
    for (size_t i = 1; i + 1 < ring.size(); ++i) {
      put(at3(ring[0], side), n);
      put(at3(ring[i], side), n);
      put(at3(ring[i + 1], side), n);
    }
  }
  for (size_t i = 0; i < ring.size(); ++i) {
    const D3DXVECTOR2 &a = ring[i], &b = ring[(i + 1) % ring.size()];
    D3DXVECTOR2 e = b - a, n2(e.y, -e.x), out2 = (a + b) * 0.5f - mid;
    if (D3DXVec2Dot(&n2, &out2) < 0) n2 = -n2;
    D3DXVECTOR3 n = axis * n2.x + up * n2.y;
    D3DXVec3Normalize(&n, &n);
    D3DXVECTOR3 p0 = at3(a, -1), p1 = at3(b, -1), p2 = at3(b, 1), p3 = at3(a, 1);
    for (const D3DXVECTOR3* p : {&p0, &p1, &p2, &p0, &p2, &p3}) put(*p, n);
  }
}

// A lathe tool drawn as the stock sees it: its edge, its holder or bar, and what joins them to
// the turret. False for tools the stock knows only by their point.
bool DrawLatheTool(const Station& st, std::vector<VN>& holder, std::vector<VN>& tip) {
  nc::ToolInfo ti;
  ToolCuttingShape(*st.tool, false, ti);
  if (ti.edge.kind == nc::EdgeKind::Nose) return false;
  nc::LatheToolShape sh = nc::latheToolShape(ti);
  D3DXVECTOR3 up = st.root - st.tip;
  D3DXVec3Normalize(&up, &up);
  const ToolRecord& t = *st.tool;
  float thick = static_cast<float>(t.insertThickness > 0.5 && t.insertThickness < 20 ? t.insertThickness / 2 : 2.5);
  if (sh.radial) {
    // a drill: its point, then its body along the axis to the turret's ring
    float r = static_cast<float>(ti.diameter / 2);
    Prism(tip, sh.edge, st.tip, up, r);
    float cone = static_cast<float>(sh.edge.z[sh.edge.n - 1]);
    D3DXVECTOR3 back = st.tip + D3DXVECTOR3(std::max(40.0f, static_cast<float>(t.length)), 0, 0);
    Solid(holder, st.tip + D3DXVECTOR3(cone, 0, 0), back, r, up);
    Solid(holder, back, st.root + D3DXVECTOR3(back.x - st.root.x, 0, 0), 12, up);
    return true;
  }
  Prism(tip, sh.edge, st.tip, up, thick);
  Prism(holder, sh.holder, st.tip, up, 10);
  if (sh.bar.n) {
    Prism(holder, sh.bar, st.tip, up, static_cast<float>(ti.barDiameter / 2));
    float end = static_cast<float>(sh.bar.z[sh.bar.n - 1]), mid = static_cast<float>((sh.bar.x[0] + sh.bar.x[sh.bar.n - 1]) / 2);
    D3DXVECTOR3 back = st.tip + D3DXVECTOR3(end, 0, 0) + up * mid;
    Solid(holder, back, st.root + D3DXVECTOR3(back.x - st.root.x, 0, 0), 12, up);
  } else if (!sh.holder.n) {
    Solid(holder, st.tip + up * 8, st.root, 10, D3DXVECTOR3(1, 0, 0));
  }
  return true;
}

// A milling cutter drawn as the stock sees it: its bottom (flat, ball, bull nose or a drill's
// point) and its flutes revolved about its axis, then the holder up to the spindle.
void DrawMillTool(const Station& st, std::vector<VN>& holder, std::vector<VN>& tip) {
  nc::ToolInfo ti;
  ToolCuttingShape(*st.tool, true, ti);
  float r = static_cast<float>(ti.diameter > 0 ? ti.diameter / 2 : 5);
  float flutes = std::max(10.0f, std::min(45.0f, 2.5f * 2 * r));
  std::vector<D3DXVECTOR2> prof;  // (height above the point, radius)
  prof.push_back(D3DXVECTOR2(0, 0));
  auto corner = [&](float rc) {  // a quarter round of radius rc at the bottom's rim
    for (int k = 0; k <= 6; ++k) {
      float a = kPi / 2 * k / 6;
      prof.push_back(D3DXVECTOR2(rc - rc * std::cos(a), r - rc + rc * std::sin(a)));
    }
  };
  switch (ti.edge.kind) {
    case nc::EdgeKind::Ball: corner(r); break;
    case nc::EdgeKind::Bull: corner(static_cast<float>(std::min<double>(r, std::max(0.0, ti.noseRadius)))); break;
    case nc::EdgeKind::Drill: {
      double th = ti.edge.angle > 0 ? ti.edge.angle : 118;
      prof.push_back(D3DXVECTOR2(th >= 179.9 ? 0 : static_cast<float>(r / std::tan(th / 2 * kPi / 180)), r));
      break;
    }
    default: prof.push_back(D3DXVECTOR2(0, r)); break;
  }
  prof.push_back(D3DXVECTOR2(flutes, r));
  prof.push_back(D3DXVECTOR2(flutes, 0));
  D3DXVECTOR3 axis = st.root - st.tip, u, v, ref(1, 0, 0);
  D3DXVec3Normalize(&axis, &axis);
  D3DXVec3Cross(&u, &axis, &ref);
  if (D3DXVec3LengthSq(&u) < 1e-6f) {
    D3DXVECTOR3 alt(0, 0, 1);
    D3DXVec3Cross(&u, &axis, &alt);
  }
  D3DXVec3Normalize(&u, &u);
  D3DXVec3Cross(&v, &axis, &u);
  const int kSeg = 24;
  auto at = [&](const D3DXVECTOR2& p, float a) {
    return st.tip + axis * p.x + (u * std::cos(a) + v * std::sin(a)) * p.y;
  };
  for (size_t i = 0; i + 1 < prof.size(); ++i) {
    D3DXVECTOR2 e = prof[i + 1] - prof[i], n2(-e.y, e.x);  // outwards: away from the axis, down at the bottom
    if (n2.y < 0 || (n2.y == 0 && n2.x > 0 && i == 0)) n2 = -n2;
    for (int k = 0; k < kSeg; ++k) {
      float a0 = 2 * kPi * k / kSeg, a1 = 2 * kPi * (k + 1) / kSeg;
      D3DXVECTOR3 p[4] = {at(prof[i], a0), at(prof[i + 1], a0), at(prof[i + 1], a1), at(prof[i], a1)};
      D3DXVECTOR3 radial = u * std::cos((a0 + a1) / 2) + v * std::sin((a0 + a1) / 2);
      D3DXVECTOR3 n = axis * n2.x + radial * n2.y;
      D3DXVec3Normalize(&n, &n);
      for (int q : {0, 1, 2, 0, 2, 3}) tip.push_back(VN{p[q].x, p[q].y, p[q].z, n.x, n.y, n.z});
    }
  }
  Solid(holder, st.tip + axis * flutes, st.root, std::max(10.0f, r), D3DXVECTOR3(1, 0, 0));
}

void DrawTools() {
  Scene& s = S();
  Core& c = G();
  for (const Station& st : Stations()) {
    std::vector<VN> holder, tip;
    int type = st.tool->type;
    if (IsMill() && st.tool->type != CON_TOOL_SETTER) {
      DrawMillTool(st, holder, tip);
      bool lit = st.index == c.highlightStation;
      DrawTriangles(holder, lit ? s.highlight : s.steel);
      DrawTriangles(tip, lit ? s.highlight : s.insert);
      continue;
    }
    if (!IsMill() && DrawLatheTool(st, holder, tip)) {
      bool lit = st.index == c.highlightStation;
      DrawTriangles(holder, lit ? s.highlight : s.steel);
      DrawTriangles(tip, lit ? s.highlight : s.insert);
      continue;
    }
    // boring bars and drills lie along the spindle axis
    bool axial = (ConToolIsInternal(type) || ConToolIsAxial(type)) && !IsMill();
    D3DXVECTOR3 side = IsMill() ? D3DXVECTOR3(0, 0, -1) : s.toolSide;
    if (axial) {
      D3DXVECTOR3 back = st.tip + D3DXVECTOR3(std::max(40.0f, static_cast<float>(st.tool->length)), 0, 0);
      float half = static_cast<float>(std::max(2.0, std::min(20.0, st.tool->diameter > 0 ? st.tool->diameter / 2 : 6)));
      Solid(tip, st.tip, st.tip + D3DXVECTOR3(8, 0, 0), half * 0.8f, side);
      Solid(holder, st.tip + D3DXVECTOR3(8, 0, 0), back, half, side);
      Solid(holder, back, st.root + D3DXVECTOR3(back.x - st.root.x, 0, 0), 12, side);
    } else {
      D3DXVECTOR3 dir = st.root - st.tip;
      D3DXVec3Normalize(&dir, &dir);
      Solid(tip, st.tip, st.tip + dir * 8, 4, D3DXVECTOR3(1, 0, 0));
      Solid(holder, st.tip + dir * 8, st.root, 10, D3DXVECTOR3(1, 0, 0));
    }
    bool lit = st.index == c.highlightStation;
    DrawTriangles(holder, lit ? s.highlight : s.steel);
    DrawTriangles(tip, lit ? s.highlight : s.insert);
  }
}

// The 2-D view: the tool point as a small triangle in the section plane.
void DrawToolMark() {
  Scene& s = S();
  Core& c = G();
  if (!c.turretCreated || c.instantMode) return;
  nc::Vec3 at;
  double point[3];
  RunToolPoint(c.mac, point);  // where jogging meets the stock
  for (int a = 0; a < 3; ++a) at[a] = point[a];
  // in front of the section and the path, pointing away from the axis
  const D3DXVECTOR3 out = IsMill() ? D3DXVECTOR3(0, 1, 0) : s.toolSide;
  const D3DXVECTOR3 front = IsMill() ? D3DXVECTOR3(0, 0, -1) : PlaneNormal(), x(1, 0, 0);
  const D3DXVECTOR3 p = WorkToPlane(at) + front, q = p + x * 4 + out * 8, r = p + x * 10 + out * 3;
  D3DCOLOR colour = D3DCOLOR_XRGB(255, 220, 0);
  VC tri[3] = {{p.x, p.y, p.z, colour}, {q.x, q.y, q.z, colour}, {r.x, r.y, r.z, colour}};
  DWORD lighting = 0;
  s.dev->GetRenderState(D3DRS_LIGHTING, &lighting);
  s.dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  s.dev->SetFVF(kFvfVC);
  s.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(VC));
  s.dev->SetRenderState(D3DRS_LIGHTING, lighting);
}

void DrawClamp() {
  Scene& s = S();
  Core& c = G();
  const Workpiece& w = WP();
  std::vector<VN> v;
  if (IsMill()) {
    // a vice: two jaws across Y holding the block
    D3DXVECTOR3 a = MillPoint(-w.length / 2, -w.width / 2 - 20, -w.height), b = MillPoint(w.length / 2, -w.width / 2 - 20, -w.height);
    float up = static_cast<float>(w.height * 0.6);
    Solid(v, a + D3DXVECTOR3(0, up / 2, 0), b + D3DXVECTOR3(0, up / 2, 0), 10, D3DXVECTOR3(0, 1, 0));
    a = MillPoint(-w.length / 2, w.width / 2 + 20, -w.height);
    b = MillPoint(w.length / 2, w.width / 2 + 20, -w.height);
    Solid(v, a + D3DXVECTOR3(0, up / 2, 0), b + D3DXVECTOR3(0, up / 2, 0), 10, D3DXVECTOR3(0, 1, 0));
  } else if (c.chuckFlange) {
    // a flange plate behind the part instead of jaws
    float r = static_cast<float>(w.radius + 30);
    D3DXVECTOR3 a = s.origin - D3DXVECTOR3(20, 0, 0);
    for (int k = 0; k < 8; ++k) {
      float ang = kPi * k / 8;
      D3DXVECTOR3 d(0, std::cos(ang), std::sin(ang));
      Solid(v, a - d * r, a + d * r, 10, D3DXVECTOR3(1, 0, 0));
    }
  } else {
    int jaws = c.clampKind == 4 ? 4 : 3;
    float r = static_cast<float>(w.radius);
    for (int k = 0; k < jaws; ++k) {
      float ang = 2 * kPi * k / jaws + kPi / 2;
      D3DXVECTOR3 d(0, std::cos(ang), std::sin(ang));
      D3DXVECTOR3 mid = s.origin - D3DXVECTOR3(16, 0, 0);
      Solid(v, mid + d * (r + 1), mid + d * (r + 40), 15, D3DXVECTOR3(1, 0, 0));
    }
  }
  DrawTriangles(v, s.jaw);
}

void DrawTrace(const std::vector<VC>& trace) {
  Scene& s = S();
  if (trace.size() < 2) return;
  DWORD lighting = 0;
  s.dev->GetRenderState(D3DRS_LIGHTING, &lighting);
  s.dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  s.dev->SetFVF(kFvfVC);
  s.dev->SetTexture(0, nullptr);
  const size_t kChunk = 60000;
  for (size_t at = 0; at + 1 < trace.size(); at += kChunk) {
    size_t n = std::min(kChunk, trace.size() - 1 - at);
    s.dev->DrawPrimitiveUP(D3DPT_LINESTRIP, static_cast<UINT>(n), &trace[at], sizeof(VC));
  }
  s.dev->SetRenderState(D3DRS_LIGHTING, lighting);
}

enum class Cut { Whole, Section, Flat };

void DrawWorkpiece(Cut cut, bool wire) {
  Scene& s = S();
  if (!s.drawn) return;
  s.dev->SetTexture(0, nullptr);
  s.dev->SetRenderState(D3DRS_FILLMODE, wire ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
  if (s.rings > 1 && !s.outerV.empty()) {
    const int per = kSegments + 1;
    UINT verts = static_cast<UINT>(s.rings * per);
    UINT tris = static_cast<UINT>((s.rings - 1) * 2 * (cut == Cut::Whole ? kSegments : kSegments / 2));
    if (cut != Cut::Flat) {
      s.dev->SetFVF(kFvfVN);
      s.dev->SetMaterial(&s.matA);
      s.dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, verts, tris, s.index.data(), D3DFMT_INDEX16,
                                    s.outerV.data(), sizeof(VN));
      s.dev->SetMaterial(&s.matB);
      s.dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, verts, tris, s.index.data(), D3DFMT_INDEX16,
                                    s.innerV.data(), sizeof(VN));
      // end faces: annuli between the bore and the outside
      const nc::LatheStock* st = dynamic_cast<const nc::LatheStock*>(s.drawn);
      for (int end = 0; end < 2 && st; ++end) {
        size_t i = end == 0 ? 0 : st->count() - 1;
        float ro = s.outer[i], ri = std::min(s.inner[i], ro), x = LatheX(st->zAt(i)), nx = end == 0 ? 1.0f : -1.0f;
        std::vector<VN> ring;
        int segs = cut == Cut::Whole ? kSegments : kSegments / 2;
        for (int k = 0; k < segs; ++k) {
          float a0 = 2 * kPi * k / kSegments, a1 = 2 * kPi * (k + 1) / kSegments;
          VN p[4] = {{x, s.origin.y + ri * std::cos(a0), s.origin.z + ri * std::sin(a0), nx, 0, 0},
                     {x, s.origin.y + ro * std::cos(a0), s.origin.z + ro * std::sin(a0), nx, 0, 0},
                     {x, s.origin.y + ro * std::cos(a1), s.origin.z + ro * std::sin(a1), nx, 0, 0},
                     {x, s.origin.y + ri * std::cos(a1), s.origin.z + ri * std::sin(a1), nx, 0, 0}};
          ring.insert(ring.end(), {p[0], p[1], p[2], p[0], p[2], p[3]});
        }
        DrawTriangles(ring, end == 0 ? s.matA : s.matB);
      }
    }
    if (cut != Cut::Whole) {
      s.dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
      DrawTriangles(cut == Cut::Flat ? s.section2d : s.section, s.matC);
    }
  } else if (!s.cellsV.empty()) {
    DrawTriangles(s.cellsV, s.matA);
    DrawTriangles(s.cutV, s.matC);
    DrawTriangles(s.walls, s.matB);
  }
  s.dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}

// Keeps the device's states as the engine left them.
class StateGuard {
 public:
  explicit StateGuard(IDirect3DDevice9* d) : d_(d) {
    d_->GetTransform(D3DTS_WORLD, &world_);
    d_->GetRenderState(D3DRS_CULLMODE, &cull_);
    d_->GetRenderState(D3DRS_LIGHTING, &light_);
    d_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend_);
    d_->GetRenderState(D3DRS_FILLMODE, &fill_);
    d_->GetRenderState(D3DRS_ZENABLE, &z_);
    d_->GetRenderState(D3DRS_NORMALIZENORMALS, &norm_);
  }
  ~StateGuard() {
    d_->SetTransform(D3DTS_WORLD, &world_);
    d_->SetRenderState(D3DRS_CULLMODE, cull_);
    d_->SetRenderState(D3DRS_LIGHTING, light_);
    d_->SetRenderState(D3DRS_ALPHABLENDENABLE, blend_);
    d_->SetRenderState(D3DRS_FILLMODE, fill_);
    d_->SetRenderState(D3DRS_ZENABLE, z_);
    d_->SetRenderState(D3DRS_NORMALIZENORMALS, norm_);
  }

 private:
  IDirect3DDevice9* d_;
  D3DMATRIX world_;
  DWORD cull_ = 0, light_ = 0, blend_ = 0, fill_ = 0, z_ = 0, norm_ = 0;
};

void Prepare(const D3DXMATRIX& world) {
  Scene& s = S();
  s.dev->SetTransform(D3DTS_WORLD, &world);
  s.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  s.dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  s.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  s.dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  s.dev->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  s.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  s.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  s.dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

D3DXMATRIX MachineWorld() {
  Scene& s = S();
  D3DXMATRIX m;
  if (s.haveMachine) m = s.machine;
  else D3DXMatrixIdentity(&m);
  return m;
}

// The 2-D view's turn of the section plane (the plane of the axis and the turret) about the spindle
// axis, so that it faces the camera square: the turret stands off the bed's plane, which the host
// turns to the camera, and a slanted plane would show the diameters shorter than the lengths.
D3DXMATRIX FacingCamera(const D3DXMATRIX& world, const D3DMATRIX& view) {
  Scene& s = S();
  D3DXMATRIX turn, inv;
  D3DXMatrixIdentity(&turn);
  if (IsMill() || !D3DXMatrixInverse(&inv, nullptr, &world)) return turn;
  // The camera's line of sight in the model's own coordinates, across the axis.
  const D3DXVECTOR3 sight(view._13, view._23, view._33);
  D3DXVECTOR3 m;
  D3DXVec3TransformNormal(&m, &sight, &inv);
  const float len = std::sqrt(m.y * m.y + m.z * m.z);
  if (len < 1e-6f) return turn;  // looking along the axis: no plane to face
  const float qy = -m.y / len, qz = -m.z / len;  // towards the camera
  const D3DXVECTOR3 n = PlaneNormal();
  const float angle = std::atan2(n.y * qz - n.z * qy, n.y * qy + n.z * qz);
  D3DXMATRIX to, back, r;
  D3DXMatrixTranslation(&to, 0, -s.origin.y, -s.origin.z);
  D3DXMatrixRotationX(&r, angle);
  D3DXMatrixTranslation(&back, 0, s.origin.y, s.origin.z);
  return to * r * back;
}

// Measure mode: the workpiece alone, turned so the chosen side faces the camera (which looks along
// +z), filling most of a view of width by height pixels, in the middle of what the camera `view`
// sees. Drawing and picking use the same matrix.
D3DXMATRIX MeasureWorld(const D3DMATRIX& view, int width, int height) {
  Scene& s = S();
  const Workpiece& w = WP();
  D3DXVECTOR3 centre;
  double extent;
  if (IsMill()) {
    centre = MillPoint(0, 0, -w.height / 2);
    extent = std::max(w.length, std::max(w.width, w.height));
  } else {
    centre = s.origin;
    centre.x = LatheX(-w.length / 2);
    extent = std::max(w.length, 2 * w.radius);
  }
  D3DXMATRIX t, r, k, at;
  D3DXMatrixTranslation(&t, -centre.x, -centre.y, -centre.z);
  switch (s.measureSide) {
    case 0: D3DXMatrixRotationX(&r, -kPi / 2); break;  // top: +y towards the camera
    case 1: D3DXMatrixRotationY(&r, -kPi / 2); break;  // left: -x towards the camera
    case 2: D3DXMatrixRotationY(&r, kPi / 2); break;   // right
    case 4: D3DXMatrixRotationY(&r, kPi); break;       // back
    default: D3DXMatrixIdentity(&r); break;            // front
  }
  const float fit = static_cast<float>(0.7 * std::max(1, std::min(width, height)) / std::max(1.0, extent));
  D3DXMatrixScaling(&k, fit, fit, fit);
  // the world point in the middle of the camera's sight
  D3DXMATRIX inv, v(view);
  D3DXVECTOR3 eyeOrigin(0, 0, 0), middle(0, 0, 0);
  if (D3DXMatrixInverse(&inv, nullptr, &v)) D3DXVec3TransformCoord(&middle, &eyeOrigin, &inv);
  D3DXMatrixTranslation(&at, middle.x, middle.y, middle.z);
  return t * r * k * at;
}

}  // namespace

// ---- exports' work ----------------------------------------------------------------------------------

void SceneSetDevice(IDirect3DDevice9* device) {
  Scene& s = S();
  if (device == s.dev) return;
  SceneRelease();
  s.dev = device;
}

void SceneRelease() {
  ReleaseMeshes();
  Scene& s = S();
  s.dev = nullptr;
  s.generation = ~0u;
}

void SceneWorkpieceChanged() { S().generation = ~0u; }

// The core holds no device objects that a loss takes away.
void SceneLostDevice() {}

void SceneInitCtrlData(const D3DVECTOR& upper, const D3DVECTOR& lower) {
  Scene& s = S();
  D3DXVECTOR3 c((upper.x + lower.x) / 2, (upper.y + lower.y) / 2, (upper.z + lower.z) / 2);
  D3DXVECTOR3 side(0, c.y - s.origin.y, c.z - s.origin.z);
  if (D3DXVec3LengthSq(&side) > 1e-6f) D3DXVec3Normalize(&s.toolSide, &side);
}

void SceneSetMatrices(const D3DMATRIX* view, const D3DMATRIX* projection) {
  Scene& s = S();
  if (view) s.view = *view;
  if (projection) s.projection = *projection;
  s.haveCamera = view && projection;
}

bool SceneCamera(D3DMATRIX& view, D3DMATRIX& projection) {
  Scene& s = S();
  if (!s.haveCamera) return false;
  view = s.view;
  projection = s.projection;
  return true;
}

void SceneSetMaterials(const D3DMATERIAL9* a, const D3DMATERIAL9* b, const D3DMATERIAL9* c) {
  Scene& s = S();
  if (a) s.matA = *a;
  if (b) s.matB = *b;
  if (c) s.matC = *c;
}

void SceneSetHighlight(const D3DMATERIAL9& m) { S().highlight = m; }

void SceneSetClampOrigin(float x, float y, float z) {
  S().origin = D3DXVECTOR3(x, y, z);
  S().originSet = true;
  SceneWorkpieceChanged();
}

void SceneFrameMove(const D3DMATRIX* machine, bool instant) {
  Scene& s = S();
  (void)instant;
  if (machine) {
    s.machine = *machine;
    s.haveMachine = true;
  }
  SyncMesh();
  if (G().showTrace || G().instantMode) SyncTrace();
}

void SceneRender() {
  Scene& s = S();
  if (!s.dev) return;
  SyncMesh();
  if (G().showTrace || G().instantMode) SyncTrace();
  StateGuard guard(s.dev);
  Prepare(MachineWorld());
  Core& c = G();
  if (c.showIn2D) {
    // Over whatever of the machine the 2-D camera meets in front of the axis.
    s.dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    D3DMATRIX view{};
    s.dev->GetTransform(D3DTS_VIEW, &view);
    const D3DXMATRIX world = MachineWorld();
    Prepare(FacingCamera(world, view) * world);
    DrawWorkpiece(Cut::Flat, false);
    if (c.showTrace || c.instantMode) DrawTrace(s.trace2d);
    DrawToolMark();
    return;
  }
  bool wire = c.wireframe || c.displayType == 4;
  DrawWorkpiece(c.displayType == 4 || c.displayType == 5 ? Cut::Section : Cut::Whole, wire && c.displayType != 4 ? true : false);
  if (c.displayType == 4) {
    // wire section: the half shell as lines over the solid cut face
    s.dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    DrawWorkpiece(Cut::Section, true);
  }
  if (!c.instantMode) {
    DrawClamp();
    DrawTools();
  }
  if (c.showTrace || c.instantMode) DrawTrace(s.trace);
}

void SceneRender2D() {
  Scene& s = S();
  if (!s.dev) return;
  SyncMesh();
  StateGuard guard(s.dev);
  D3DMATRIX view{};
  D3DVIEWPORT9 vp{};
  s.dev->GetTransform(D3DTS_VIEW, &view);
  s.dev->GetViewport(&vp);
  Prepare(MeasureWorld(view, static_cast<int>(vp.Width), static_cast<int>(vp.Height)));
  DrawWorkpiece(Cut::Whole, false);
}

void SceneResize(int width, int height) {
  S().width = width;
  S().height = height;
}

int ScenePickStation(const D3DVECTOR& point, const D3DVIEWPORT9& viewport, const D3DMATRIX& world,
                     const D3DMATRIX& view, const D3DMATRIX& projection) {
  const float kReach = 30;  // pixels
  int best = -1;
  float bestD = kReach * kReach;
  D3DXMATRIX w(world), v(view), p(projection);
  for (const Station& st : Stations()) {
    for (float t : {0.2f, 0.5f, 0.8f}) {
      D3DXVECTOR3 m = st.tip + (st.root - st.tip) * t, sc;
      D3DXVec3Project(&sc, &m, &viewport, &p, &v, &w);
      if (sc.z < 0 || sc.z > 1) continue;
      float dx = sc.x - point.x, dy = sc.y - point.y, d = dx * dx + dy * dy;
      if (d < bestD) {
        bestD = d;
        best = st.index;
      }
    }
  }
  return best;
}

bool SceneStationPoint(int station, D3DVECTOR& point) {
  for (const Station& st : Stations())
    if (st.index == station) {
      D3DXVECTOR3 m = st.tip + (st.root - st.tip) * 0.5f;
      point.x = m.x;
      point.y = m.y;
      point.z = m.z;
      return true;
    }
  return false;
}

bool SceneToolTip(float& x, float& y, float& z) {
  Scene& s = S();
  Core& c = G();
  for (const Station& st : Stations()) {
    if (st.index != (c.magazine.ready < 0 ? 0 : c.magazine.ready)) continue;
    x = st.tip.x - s.origin.x;
    y = st.tip.y - s.origin.y;
    z = st.tip.z - s.origin.z;
    return true;
  }
  x = y = z = 0;
  return false;
}

bool SceneToolHolder(D3DVECTOR& point) {
  if (!G().turretCreated) return false;
  double at[3];
  RunToolPoint(G().mac, at);
  const D3DXVECTOR3 p = WorkToModel(nc::Vec3{at[0], at[1], at[2]}) + ToolSide() * kToolReach;
  point.x = p.x;
  point.y = p.y;
  point.z = p.z;
  return true;
}

void SceneWorkpieceCentre(double& x, double& y, double& z) {
  const Workpiece& w = WP();
  D3DXVECTOR3 c;
  if (IsMill()) {
    c = MillPoint(0, 0, -w.height / 2);
  } else {
    c = S().origin;
    c.x = LatheX(-w.length / 2);
  }
  D3DXMATRIX m = MachineWorld();
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &c, &m);
  x = out.x;
  y = out.y;
  z = out.z;
}

void SceneSetMeasureSide(int side) { S().measureSide = side >= 0 && side <= 4 ? side : 3; }

bool ScenePickWorkpiece(int px, int py, const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection,
                        int width, int height, double& wx, double& wy, double& wz) {
  if (width <= 0 || height <= 0) return false;
  const nc::Stock* st = WP().stock();
  if (!st) return false;
  D3DVIEWPORT9 vp{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 1};
  D3DXMATRIX w = MeasureWorld(view, width, height) * D3DXMATRIX(world), v(view), p(projection);
  D3DXVECTOR3 a, b, sa(static_cast<float>(px), static_cast<float>(py), 0), sb(sa.x, sa.y, 1);
  D3DXVec3Unproject(&a, &sa, &vp, &p, &v, &w);
  D3DXVec3Unproject(&b, &sb, &vp, &p, &v, &w);
  const Workpiece& wp = WP();
  Scene& s = S();
  // march along the ray in model coordinates through the stock's box, then refine
  auto inside = [&](const D3DXVECTOR3& m, double& ox, double& oy, double& oz) {
    if (auto* l = dynamic_cast<const nc::LatheStock*>(st)) {
      double z = m.x - (s.origin.x - wp.grip) - wp.length;
      double r = std::hypot(m.y - s.origin.y, m.z - s.origin.z);
      double f = (l->zFace() - z) / l->step();
      if (f < -1e-6 || f > double(l->count() - 1) + 1e-6) return false;
      size_t i = static_cast<size_t>(std::max(0.0, std::min(double(l->count() - 1), std::floor(f + 0.5))));
      if (r > l->outer()[i] || r < l->inner()[i]) return false;
      ox = 2 * r;
      oy = 0;
      oz = z;
      return true;
    }
    auto* mi = dynamic_cast<const nc::MillStock*>(st);
    if (!mi) return false;
    double x = m.x - s.origin.x, y = m.z - s.origin.z, z = m.y - (s.origin.y + G().clampHeight + wp.height);
    if (std::fabs(x) > wp.length / 2 || std::fabs(y) > wp.width / 2 || z < -wp.height) return false;
    if (z > mi->heightAt(x, y)) return false;
    ox = x;
    oy = y;
    oz = z;
    return true;
  };
  D3DXVECTOR3 d = b - a;
  float len = D3DXVec3Length(&d);
  if (len <= 0) return false;
  d /= len;
  double stepMm = IsMill() ? 0.25 : kStockStep;
  // only the part of the ray near the workpiece is walked
  D3DXVECTOR3 centre;
  if (IsMill()) centre = MillPoint(0, 0, -wp.height / 2);
  else { centre = s.origin; centre.x = LatheX(-wp.length / 2); }
  double reach = std::hypot(wp.length, 2 * std::max(wp.radius, std::max(wp.width, wp.height))) / 2 + 1;
  D3DXVECTOR3 ac = centre - a;
  double tc = D3DXVec3Dot(&ac, &d);
  double t0 = tc - reach, t1 = tc + reach;
  double ox, oy, oz;
  for (double t = t0; t <= t1; t += stepMm) {
    D3DXVECTOR3 m = a + d * static_cast<float>(t);
    if (!inside(m, ox, oy, oz)) continue;
    double lo = t - stepMm, hi = t;
    for (int k = 0; k < 20; ++k) {
      double mid = (lo + hi) / 2;
      double tx, ty, tz;
      if (inside(a + d * static_cast<float>(mid), tx, ty, tz)) hi = mid;
      else lo = mid;
    }
    inside(a + d * static_cast<float>(hi), ox, oy, oz);
    wx = ox;
    wy = oy;
    wz = oz;
    return true;
  }
  return false;
}

}  // namespace con
