/*
 * Turns the control's tables into ini text and back, and derives from a tool record the geometry a
 * cutting simulation needs. Reading goes through IniDoc, then a numeric parse, then a range check,
 * so a value that fails is dropped before it reaches a table. The offset and work tables merge
 * what they read into their present contents, while the magazine and the workpiece are built aside
 * and replace the old ones once the text has been accepted. Writers and readers share the same key
 * names, so a key changed in one place must be changed in the other.
 */
#include "tables.h"

#include <cmath>
#include <cctype>
#include <cstring>
#include <iterator>

#include "ini.h"
#include "text.h"

namespace con {

namespace {
// Indexed by work system, 0 for EXT up to 6 for G59. The same strings are the keys of the [WORK]
// section, so reordering them would move saved coordinates to another system.
const wchar_t* const kSystemNames[] = {L"EXT", L"G54", L"G55", L"G56", L"G57", L"G58", L"G59"};

// Answers exactly `count` numbers or an empty vector, which callers take as "skip this line". With
// a count of 3, "1,2" gives nothing, while "1,2,3,4" gives 1, 2, 3 because the loop stops before
// it looks at the fourth field.
std::vector<double> ParseList(const std::wstring& s, size_t count) {
  std::vector<double> out;
  size_t start = 0;
  while (out.size() < count) {
    size_t comma = s.find(L',', start);
    double v = 0;
    if (!ParseDouble(s.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start), v)) return {};
    out.push_back(v);
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  if (out.size() != count) return {};
  return out;
}

// Besides NaN and infinity this refuses magnitudes of 1e9 and above; the setters and parsers here
// share that limit.
bool Finite(double v) { return std::isfinite(v) && std::fabs(v) < 1e9; }
}  // namespace

void OffsetTable::Clear() {
  std::memset(offsets_, 0, sizeof offsets_);
  std::memset(work_, 0, sizeof work_);
}

// A refused value leaves the old one in place. Row 0 of the array exists but cannot be set, since
// numbers start at 1.
bool OffsetTable::SetOffset(int number, int axis, double value) {
  if (!ValidOffset(number, axis) || !Finite(value)) return false;
  offsets_[number][axis] = value;
  return true;
}

bool OffsetTable::SetWork(int system, int axis, double value) {
  if (!ValidWork(system, axis) || !Finite(value)) return false;
  work_[system][axis] = value;
  return true;
}

std::wstring OffsetTable::OffsetsText() const {
  std::wstring out = L"; tool offsets: number=X,Z,R,T (1-200 geometry, 201-400 wear)\r\n[OFFSET]\r\n";
  for (int n = 1; n <= 2 * kTools; ++n) {
    out += std::to_wstring(n) + L"=";
    for (int a = 0; a < kAxes; ++a) {
      if (a) out += L",";
      out += FormatFixed(offsets_[n][a], 4);
    }
    out += L"\r\n";
  }
  return out;
}

std::wstring OffsetTable::WorkText() const {
  std::wstring out = L"; work coordinates: system=X,Y,Z\r\n[WORK]\r\n";
  for (int s = 0; s < kSystems; ++s) {
    out += std::wstring(kSystemNames[s]) + L"=";
    for (int a = 0; a < kWorkAxes; ++a) {
      if (a) out += L",";
      out += FormatFixed(work_[s][a], 4);
    }
    out += L"\r\n";
  }
  return out;
}

// The table is not cleared first: a number missing from the text, or whose line does not parse,
// keeps its present offsets. Call Clear before this when the text should be the whole truth. Each
// axis is also checked alone, so one value out of range leaves that axis as it was and the others
// of the line still apply.
void OffsetTable::ParseOffsets(const std::wstring& text) {
  IniDoc doc;
  doc.Parse(text);
  for (int n = 1; n <= 2 * kTools; ++n) {
    std::wstring v;
    if (!doc.Get(L"OFFSET", std::to_wstring(n), v)) continue;
    std::vector<double> d = ParseList(v, kAxes);
    if (d.empty()) continue;
    for (int a = 0; a < kAxes; ++a) SetOffset(n, a, d[a]);
  }
}

// Merges like ParseOffsets: systems the text does not name keep their coordinates.
void OffsetTable::ParseWork(const std::wstring& text) {
  IniDoc doc;
  doc.Parse(text);
  for (int s = 0; s < kSystems; ++s) {
    std::wstring v;
    if (!doc.Get(L"WORK", kSystemNames[s], v)) continue;
    std::vector<double> d = ParseList(v, kWorkAxes);
    if (d.empty()) continue;
    for (int a = 0; a < kWorkAxes; ++a) SetWork(s, a, d[a]);
  }
}

// Works in stages: flags and diameter from the type, then the nose radius, then the edge, then the
// holder or bar. Later stages read what earlier ones put in `out`, so their order matters. Values
// that are missing or out of range are replaced by a usable default rather than reported.
void ToolCuttingShape(const ToolRecord& t, bool mill, nc::ToolInfo& out) {
  // Both ends are excluded, so a field left at 0 counts as not set and takes the fallback.
  auto sane = [](double v, double hi) { return std::isfinite(v) && v > 0 && v < hi; };
  int type = t.type;
  bool axial = ConToolIsAxial(type);
  // The flag is only ever raised here; one the caller has already set stays and steers the holder
  // and bar stages below.
  if (ConToolIsInternal(type)) out.internal = true;
  if (axial) {
    out.drill = true;
    out.diameter = sane(t.diameter, 500) ? t.diameter : 10;
  }
  if (ConToolIsMill(type)) out.diameter = sane(t.diameter, 500) ? t.diameter : 10;
  // A nose radius the caller has already filled in wins over the one in the record.
  if (out.noseRadius <= 0 && sane(t.noseRadius, 10)) out.noseRadius = t.noseRadius;
  nc::ToolEdge& e = out.edge;
  // A bad angle becomes 0, which lies outside every range tested below and so selects the default
  // of the tool's type.
  double angle = std::isfinite(t.insertAngle) ? t.insertAngle : 0;
  if (mill) {
    if (type == CON_TOOL_BALL_MILL) e.kind = nc::EdgeKind::Ball;
    else if (type == CON_TOOL_BULL_MILL) e.kind = nc::EdgeKind::Bull;
    else if (axial) e.kind = nc::EdgeKind::Drill;
    if (axial) e.angle = angle >= 60 && angle <= 180 ? angle : 118;
    // A lathe tool in the spindle turns as a flat cutter of the size it is drawn, never as a point
    // that leaves no groove.
    if (!axial && !ConToolIsMill(type) && type != CON_TOOL_SETTER) out.diameter = sane(t.diameter, 500) ? t.diameter : 10;
    // On a mill the work ends here: blade width, holder and bar fields keep what the caller had in
    // them.
    return;
  }
  // the editor keeps an insert's size in its width (the length follows it), a blade's reach in
  // its length
  double insert = sane(t.insertWidth, 100) ? t.insertWidth : 0;
  switch (type) {
    case CON_TOOL_TURNING: case CON_TOOL_FINISHING: case CON_TOOL_BORING: case CON_TOOL_BORING_HEAD:
    case CON_TOOL_FACING: case CON_TOOL_BACK_TURNING:
      e.kind = nc::EdgeKind::Insert;
      // An insert angle of 80 is kept; 0 or 150 gives 55.
      e.angle = angle >= 20 && angle <= 120 ? angle : 55;
      e.size = insert;
      e.approachFace = type == CON_TOOL_FACING;
      e.mirrored = type == CON_TOOL_BACK_TURNING;
      break;
    case CON_TOOL_PROFILING:
      e.kind = nc::EdgeKind::Neutral;
      e.angle = angle >= 20 && angle <= 120 ? angle : 35;
      e.size = insert;
      break;
    case CON_TOOL_GROOVING: case CON_TOOL_PARTING: case CON_TOOL_INNER_GROOVING:
      e.kind = nc::EdgeKind::Blade;
      // tools set up before the insert fields existed carry the blade's width as the tool's
      e.width = insert > 0 ? insert : sane(t.width, 20.5) ? t.width : 3;
      e.size = sane(t.insertLength, 100) ? t.insertLength : 15;
      break;
    case CON_TOOL_THREADING: case CON_TOOL_INNER_THREADING:
      e.kind = nc::EdgeKind::Point;
      e.angle = 60;
      e.size = insert;
      break;
    case CON_TOOL_FORM:
      e.kind = nc::EdgeKind::Point;
      e.angle = angle >= 20 && angle <= 150 ? angle : 60;
      e.size = sane(t.insertLength, 100) ? t.insertLength : insert;
      break;
    case CON_TOOL_ROUND_INSERT: case CON_TOOL_INNER_ROUND:
      e.kind = nc::EdgeKind::Round;
      // Without an insert size the size is twice the nose radius, taken as at least 3: a radius of
      // 0.4 gives 6, a radius of 5 gives 10.
      e.size = insert > 0 ? insert : 2 * std::max(out.noseRadius, 3.0);
      break;
    case CON_TOOL_DRILL: case CON_TOOL_CENTRE_DRILL:
      e.kind = nc::EdgeKind::Drill;
      e.angle = angle >= 60 && angle <= 180 ? angle : 118;
      break;
    case CON_TOOL_CHAMFER:  // a countersink: the angle list gives its half angle
      e.kind = nc::EdgeKind::Drill;
      // A stored 45 becomes a full angle of 90, a stored 60 becomes 120.
      e.angle = angle > 0 && angle <= 90 ? 2 * angle : 90;
      break;
    case CON_TOOL_TAP: case CON_TOOL_REAMER:
      e.kind = nc::EdgeKind::Drill;
      e.angle = type == CON_TOOL_TAP ? 120 : 160;
      break;
    default:  // the tool setter and milling cutters remove nothing on a lathe beyond their point
      break;
  }
  // The holder stands behind the insert: a turning, threading or grooving tool plunged deeper
  // than its insert reaches meets the material with its holder.
  if (!out.internal && !axial && !ConToolIsMill(type) && type != CON_TOOL_SETTER) {
    bool blade = type == CON_TOOL_GROOVING || type == CON_TOOL_PARTING;
    // The 15 for blades equals the default reach given to e.size above; change them together, or
    // the holder would start at another depth than the blade ends.
    out.holderClearance = sane(t.insertLength, 100) ? t.insertLength : (blade ? 15 : 8);
    out.holderWidth = sane(t.width, 100) ? t.width : 20;
  }
  // an inner tool's bar: the tool's diameter (its width where the diameter is not set)
  if (out.internal && !axial) {
    out.barDiameter = sane(t.diameter, 200) ? t.diameter : sane(t.width, 200) ? t.width : 16;
    out.barLength = sane(t.length, 1000) ? t.length : 120;
  }
}

// Discards the current tools and stations. Tools are numbered from 1 and placed in order: with 8
// stations a lathe's five tools fill the first five and the rest stay -1; with 3 stations the last
// two tools exist but sit in no station.
void ToolMagazine::Defaults(int stationCount, bool mill) {
  tools.clear();
  struct Default { int type; double length, width, diameter, nose; };
  static const Default kLathe[] = {
      {CON_TOOL_TURNING, 80, 20, 0, 0.4}, {CON_TOOL_GROOVING, 80, 3, 0, 0.2}, {CON_TOOL_THREADING, 80, 20, 0, 0.1},
      {CON_TOOL_BORING, 120, 16, 16, 0.4}, {CON_TOOL_DRILL, 100, 10, 10, 0}};
  static const Default kMill[] = {
      {CON_TOOL_END_MILL, 75, 10, 10, 0}, {CON_TOOL_END_MILL, 90, 16, 16, 0}, {CON_TOOL_END_MILL, 60, 6, 6, 0},
      {CON_TOOL_DRILL, 100, 8, 8, 0}};
  const Default* first = mill ? kMill : kLathe;
  const Default* last = mill ? std::end(kMill) : std::end(kLathe);
  int number = 1;
  for (const Default* d = first; d != last; ++d) {
    ToolRecord r{};
    r.length = d->length;
    r.width = d->width;
    r.diameter = d->diameter;
    r.noseRadius = d->nose;
    r.type = static_cast<uint8_t>(d->type);
    r.toolNumber = number++;
    r.feed = mill ? 200 : 0.2;
    r.rpm = mill ? 1500 : 800;
    r.placeRatio = 0.5;
    tools.push_back(r);
  }
  stations.assign(stationCount > 0 ? stationCount : 0, -1);
  for (int i = 0; i < static_cast<int>(stations.size()) && i < static_cast<int>(tools.size()); ++i) {
    stations[i] = i;
    // The record counts stations from 1, while `stations` and `ready` count from 0.
    tools[i].station = static_cast<uint8_t>(i + 1);
  }
  ready = stations.empty() ? -1 : 0;
}

// Stations cut off lose their assignment, but their tools stay in `tools`. If the ready station is
// among them, none is ready afterwards.
void ToolMagazine::Fit(int stationCount) {
  const size_t n = stationCount > 0 ? static_cast<size_t>(stationCount) : 0;
  stations.resize(n, -1);
  if (ready >= static_cast<int>(n)) ready = -1;
}

// With 8 stations T5 passes even if station 5 is empty, and T12 passes only if some station holds
// a tool numbered 12.
bool ToolMagazine::Callable(int tool) const {
  if (stations.empty() || (tool >= 1 && tool <= static_cast<int>(stations.size()))) return true;
  for (int t : stations)
    if (t >= 0 && t < static_cast<int>(tools.size()) && tools[static_cast<size_t>(t)].toolNumber == tool) return true;
  return false;
}

namespace {
// The order must be that of the record's doubles from `length` on, because DoubleField picks the
// value by the same index. The loops in Serialize and Parse run over these 12 entries.
const wchar_t* const kDoubleKeys[] = {L"T_L", L"T_UNUSED", L"T_D", L"T_W", L"T_INSERT_LENGTH", L"T_INSERT_WIDTH",
                                      L"T_INSERT_R", L"T_INSERT_THICKNESS", L"T_PlaceRatio", L"T_NoseR", L"T_Feed",
                                      L"T_RPM"};
double* DoubleField(ToolRecord& r, int i) { return &r.length + i; }
}  // namespace

std::wstring ToolMagazine::Serialize() const {
  std::wstring out = L"[MAGAZINE]\r\ncount=" + std::to_wstring(tools.size()) + L"\r\nstations=" +
                     std::to_wstring(stations.size()) + L"\r\nready=" + std::to_wstring(ready) + L"\r\n";
  for (size_t s = 0; s < stations.size(); ++s)
    out += L"station" + std::to_wstring(s + 1) + L"=" + std::to_wstring(stations[s]) + L"\r\n";
  for (size_t i = 0; i < tools.size(); ++i) {
    // A copy, because DoubleField needs a record it may write to and this method is const.
    ToolRecord r = tools[i];
    out += L"[TOOL" + std::to_wstring(i) + L"]\r\n";
    for (int k = 0; k < 12; ++k) out += std::wstring(kDoubleKeys[k]) + L"=" + FormatFixed(*DoubleField(r, k), 4) + L"\r\n";
    out += L"T_TN=" + std::to_wstring(r.toolNumber) + L"\r\n";
    out += L"T_Horizontal=" + std::to_wstring(r.horizontal) + L"\r\nT_CutDir=" + std::to_wstring(r.cutDirection) +
           L"\r\nT_SN=" + std::to_wstring(r.station) + L"\r\nT_TYPE=" + std::to_wstring(r.type) +
           L"\r\nT_INSERTTYPE=" + std::to_wstring(r.insertType) + L"\r\nT_Material=" + std::to_wstring(r.material) +
           L"\r\n";
  }
  return out;
}

// Returns false before touching the magazine when the count is missing or outside 0 to 1000. A
// count of 0 is valid and empties it. Fields that are absent or unreadable become 0.
bool ToolMagazine::Parse(const std::wstring& text, int stationCount) {
  IniDoc doc;
  doc.Parse(text);
  std::wstring v;
  if (!doc.Get(L"MAGAZINE", L"count", v)) return false;
  int count = ToIntLoose(v);
  if (count < 0 || count > 1000) return false;
  std::vector<ToolRecord> newTools;
  for (int i = 0; i < count; ++i) {
    std::wstring sec = L"TOOL" + std::to_wstring(i);
    ToolRecord r{};
    for (int k = 0; k < 12; ++k) {
      double d = 0;
      if (doc.Get(sec, kDoubleKeys[k], v) && ParseDouble(v, d) && Finite(d)) *DoubleField(r, k) = d;
    }
    auto byteOf = [&](const wchar_t* key) {
      // Clamped rather than wrapped: 300 is stored as 255 and -4 as 0.
      int n = doc.Get(sec, key, v) ? ToIntLoose(v) : 0;
      return static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
    };
    r.toolNumber = doc.Get(sec, L"T_TN", v) ? ToIntLoose(v) : 0;
    r.horizontal = byteOf(L"T_Horizontal");
    r.cutDirection = byteOf(L"T_CutDir");
    r.station = byteOf(L"T_SN");
    r.type = byteOf(L"T_TYPE");
    r.insertType = byteOf(L"T_INSERTTYPE");
    r.material = byteOf(L"T_Material");
    newTools.push_back(r);
  }
  tools = newTools;
  // The machine's station count decides here, not the "stations" value in the text. Entries that
  // point past the tools read leave their station empty.
  stations.assign(stationCount > 0 ? stationCount : 0, -1);
  for (size_t s = 0; s < stations.size(); ++s) {
    if (!doc.Get(L"MAGAZINE", L"station" + std::to_wstring(s + 1), v)) continue;
    int t = ToIntLoose(v);
    if (t >= 0 && t < static_cast<int>(tools.size())) stations[s] = t;
  }
  ready = doc.Get(L"MAGAZINE", L"ready", v) ? ToIntLoose(v) : -1;
  if (ready < -1 || ready >= static_cast<int>(stations.size())) ready = -1;
  return true;
}

std::wstring WorkpieceText(const WorkpieceRecord& wp) {
  std::wstring out = L"[WORKPIECE]\r\n";
  for (int i = 0; i < 8; ++i) out += L"v" + std::to_wstring(i) + L"=" + FormatFixed(wp.values[i], 4) + L"\r\n";
  out += L"segments=" + std::to_wstring(wp.segments) + L"\r\nflag=" + std::to_wstring(wp.flag) + L"\r\n";
  return out;
}

// All eight values must be present and in range, else false and `wp` is untouched. Segments and
// flag are optional and keep what `wp` held.
bool ParseWorkpiece(const std::wstring& text, WorkpieceRecord& wp) {
  IniDoc doc;
  doc.Parse(text);
  if (!doc.HasSection(L"WORKPIECE")) return false;
  WorkpieceRecord r = wp;
  std::wstring v;
  for (int i = 0; i < 8; ++i) {
    double d = 0;
    if (!doc.Get(L"WORKPIECE", L"v" + std::to_wstring(i), v) || !ParseDouble(v, d) || !Finite(d)) return false;
    r.values[i] = static_cast<float>(d);
  }
  if (doc.Get(L"WORKPIECE", L"segments", v)) r.segments = ToIntLoose(v);
  // Keeps the low eight bits, so 257 is read as 1, unlike the clamping in ToolMagazine::Parse.
  if (doc.Get(L"WORKPIECE", L"flag", v)) r.flag = static_cast<uint8_t>(ToIntLoose(v) & 0xFF);
  wp = r;
  return true;
}

}  // namespace con
