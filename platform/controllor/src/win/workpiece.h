// The workpiece the programs cut: a material model built from the workpiece record (conWPReset,
// conWPSet, conReadWP) for the machine kind in force, handed to every run. Guarded by the core's
// lock; the drawing copies what changed under that lock (scene.cpp).
//
// Record values (the host's workpiece dialog): 0 length L, 1 outer radius R, 2 bore radius,
// 3 grip length, 4 bore depth, 5 face chamfer, 6 and 7 the milling block's width (Y) and height
// (Z); byte flag: material. Zero or nonsense values fall back to a 100 x 50 mm bar (a 100 x 50 x
// 50 mm block on a milling machine).
// Part coordinates: the lathe stock's right face is at Z 0 and its chuck end at Z -L; the mill
// block's top is at Z 0, centred on X 0 Y 0, on its clamp on the table (where the part's zero
// stands in the machine: run.h).
#pragma once
#include <memory>

#include "controllor_records.h"
#include "nc/stock.h"

namespace con {

struct Workpiece {
  std::unique_ptr<nc::LatheStock> lathe;
  std::unique_ptr<nc::MillStock> mill;
  double length = 100, radius = 25, boreRadius = 0, boreDepth = 0, grip = 0, chamfer = 0;
  double width = 50, height = 50;  // milling block
  int material = 0;
  unsigned generation = 0;  // a new stock object (the drawing rebuilds everything)
  bool flipped = false;     // turned around since it was set

  nc::Stock* stock() const {
    return lathe ? static_cast<nc::Stock*>(lathe.get()) : static_cast<nc::Stock*>(mill.get());
  }
  unsigned version() const { return stock() ? stock()->version() : 0; }
};

Workpiece& WP();
// Builds a fresh stock from Core::workpiece for the machine kind in force and hands it to the
// run machine (lock held).
void WPBuild();
// Turns the part around: its chuck end becomes the face (lock held).
void WPTurnaround();
// Tells the lathe stock where the chuck's jaws or flange stand, the mill's where its table's top
// is (lock held).
void WPPlaceChuck();
// The blank in force as a record (what the workpiece dialog shows and a blank file holds).
WorkpieceRecord WPRecord();
// Whether a record describes a blank WPBuild takes as it stands (no value replaced by a default).
bool WPRecordSane(const WorkpieceRecord& r);
// Sample step of the lathe stock (mm).
constexpr double kStockStep = 0.05;

}  // namespace con
