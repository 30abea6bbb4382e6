#include "workpiece.h"

#include <algorithm>
#include <cmath>

#include "core.h"
#include "run.h"

namespace con {

Workpiece& WP() {
  static Workpiece* w = new Workpiece();  // outlives exports called during process exit
  return *w;
}

namespace {
double Sane(double v, double lo, double hi, double fallback) {
  return std::isfinite(v) && v >= lo && v <= hi ? v : fallback;
}
}  // namespace

void WPBuild() {
  Workpiece& w = WP();
  const WorkpieceRecord& r = G().workpiece;
  w.length = Sane(r.values[0], 1, 5000, 100);
  w.radius = Sane(r.values[1], 0.5, 2500, 25);
  w.boreRadius = Sane(r.values[2], 0, w.radius - 0.1, 0);
  w.grip = Sane(r.values[3], 0, w.length, 0);
  w.boreDepth = w.boreRadius > 0 ? Sane(r.values[4], 0, w.length, w.length) : 0;
  if (w.boreRadius > 0 && w.boreDepth <= 0) w.boreDepth = w.length;
  w.chamfer = Sane(r.values[5], 0, w.radius - w.boreRadius, 0);
  w.width = Sane(r.values[6], 1, 5000, 50);
  w.height = Sane(r.values[7], 1, 5000, 50);
  w.material = r.flag;
  w.flipped = false;
  w.lathe.reset();
  w.mill.reset();
  if (IsMill()) {
    double cell = std::max(0.25, std::max(w.length, w.width) / 200.0);
    w.mill = std::make_unique<nc::MillStock>(-w.length / 2, -w.width / 2, w.length, w.width, -w.height, 0, cell);
  } else {
    w.lathe = std::make_unique<nc::LatheStock>(w.radius * 2, w.length, 0, 0, kStockStep);
    nc::ToolInfo t;
    if (w.boreRadius > 0) {
      // the bore from the face to its depth, as a drill of that diameter would leave it
      t.drill = true;
      t.diameter = w.boreRadius * 2;
      w.lathe->sweep(nc::Vec3{0, 0, 1}, nc::Vec3{0, 0, -w.boreDepth}, false, t);
    }
    if (w.chamfer > 0) {
      nc::ToolInfo sharp;
      w.lathe->sweep(nc::Vec3{w.radius - w.chamfer, 0, 0}, nc::Vec3{w.radius, 0, -w.chamfer}, false, sharp);
    }
  }
  WPPlaceChuck();
  w.generation++;
  RunSetStock(w.stock());
}

WorkpieceRecord WPRecord() {
  const Workpiece& w = WP();
  WorkpieceRecord r{};
  const double v[8] = {w.length, w.radius, w.boreRadius, w.grip, w.boreDepth, w.chamfer, w.width, w.height};
  for (int i = 0; i < 8; ++i) r.values[i] = static_cast<float>(v[i]);
  r.segments = G().workpiece.segments > 0 ? G().workpiece.segments : 40;
  r.flag = static_cast<uint8_t>(w.material);
  return r;
}

bool WPRecordSane(const WorkpieceRecord& r) {
  auto in = [](double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; };
  const float* v = r.values;
  return in(v[0], 1, 5000) && in(v[1], 0.5, 2500) && in(v[2], 0, v[1] - 0.1) && in(v[3], 0, v[0]) &&
         in(v[4], 0, v[0]) && in(v[5], 0, v[1] - v[2]) && in(v[6], 1, 5000) && in(v[7], 1, 5000);
}

void WPPlaceChuck() {
  Workpiece& w = WP();
  if (w.mill) {
    // the block stands on its clamp, the clamp on the table (where the drawing puts them)
    const double clamp = std::isfinite(G().clampHeight) && G().clampHeight > 0 ? G().clampHeight : 0;
    w.mill->setTable(-w.height - clamp);
  }
  if (!w.lathe) return;
  // where the drawing puts them: jaws 30 mm deep on the part from 1 to 40 mm beyond its radius,
  // or a flange plate 30 mm beyond it, 10 mm behind the chuck face
  double face = w.grip - w.length;
  if (G().chuckFlange) w.lathe->setChuck(face - 10, 0, w.radius + 30);
  else w.lathe->setChuck(face - 1, w.radius + 1, w.radius + 40);
}

void WPTurnaround() {
  Workpiece& w = WP();
  if (w.lathe) {
    w.lathe->flip();
    w.flipped = !w.flipped;
    w.generation++;
  }
}

}  // namespace con
