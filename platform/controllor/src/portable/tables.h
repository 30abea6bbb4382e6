// Tool offsets, work coordinates, the tool magazine and the workpiece as the core keeps them,
// with their text file forms (ini files, numbers in the "C" locale).
#pragma once
#include <string>
#include <vector>

#include "controllor_records.h"
#include "nc/interp.h"

namespace con {

class OffsetTable {
 public:
  enum { kTools = 200, kAxes = 4, kSystems = 7, kWorkAxes = 3 };
  OffsetTable() { Clear(); }
  void Clear();
  // number 1..200 geometry, 201..400 wear; axis 0 X, 1 Z, 2 R, 3 T.
  static bool ValidOffset(int number, int axis) { return number >= 1 && number <= 2 * kTools && axis >= 0 && axis < kAxes; }
  static bool ValidWork(int system, int axis) { return system >= 0 && system < kSystems && axis >= 0 && axis < kWorkAxes; }
  double Offset(int number, int axis) const { return ValidOffset(number, axis) ? offsets_[number][axis] : 0.0; }
  bool SetOffset(int number, int axis, double value);
  double Work(int system, int axis) const { return ValidWork(system, axis) ? work_[system][axis] : 0.0; }
  bool SetWork(int system, int axis, double value);

  std::wstring OffsetsText() const;
  std::wstring WorkText() const;
  void ParseOffsets(const std::wstring& text);  // bad lines are skipped
  void ParseWork(const std::wstring& text);

 private:
  double offsets_[2 * kTools + 1][kAxes];
  double work_[kSystems][kWorkAxes];
};

struct ToolMagazine {
  std::vector<ToolRecord> tools;
  std::vector<int> stations;  // tool index per station, -1 empty
  int ready = -1;             // station index of the ready tool

  // A lathe's turret starts with turning, grooving, threading, boring tools and a drill; a
  // milling machine's magazine with end mills and a drill, the first in the spindle.
  void Defaults(int stationCount, bool mill = false);
  // Another machine's turret: the stations it shares with this one keep their tools.
  void Fit(int stationCount);
  // Whether a T word may call `tool`: a station of that number, or a station holding a tool of
  // that number (the turret turns to it). Every number while no station is known.
  bool Callable(int tool) const;
  std::wstring Serialize() const;
  bool Parse(const std::wstring& text, int stationCount);  // false when it holds no magazine
};

// What a magazine tool cuts and what of it must not touch: its edge from the insert's shape and
// angle, nose radius, blade width or drill diameter and point angle as the tool editor stores
// them, and its holder or bar. Fills the shape fields of 'out' and leaves its offsets.
void ToolCuttingShape(const ToolRecord& t, bool mill, nc::ToolInfo& out);

std::wstring WorkpieceText(const WorkpieceRecord& wp);
bool ParseWorkpiece(const std::wstring& text, WorkpieceRecord& wp);

}  // namespace con
