// Tool magazine, turret stations, tool files.
#include "core.h"
#include "scene.h"
#include "fileio.h"
#include "text.h"

using namespace con;

namespace {
// Stations hold zero-based indices into the tool list, or -1 when empty. These two checks guard
// the two kinds of index before either vector is read.
bool ValidTool(int i) { return i >= 0 && i < static_cast<int>(G().magazine.tools.size()); }
bool ValidStation(int s) { return s >= 0 && s < static_cast<int>(G().magazine.stations.size()); }
// autoRun stays set while a program is held or stopped, so edits guarded by this are refused until
// the run ends, not just while the axes move.
bool Busy() { return G().autoRun || G().feedHold; }
}  // namespace

bool CONCALL conToolCreateToolMag(const wchar_t* iniName) {
  CON_LOG(iniName);
  CON_LOCK;
  Core& c = G();
  // A folder in the argument is dropped, and null or empty falls back to the default name. The
  // name must be stored before LoadMagazine runs.
  std::wstring name = iniName && *iniName ? FileNameOf(iniName) : L"Tool.ini";
  c.toolMagIni = name;
  c.magazineUnsaved[0] = c.magazineUnsaved[1] = false;  // a magazine created anew reads its files
  LoadMagazine();
  return true;
}

int CONCALL conToolGetToolCount(void) { CON_LOG(); CON_LOCK; return static_cast<int>(G().magazine.tools.size()); }

bool CONCALL conToolGetToolInfo(const int* index, ToolRecord* record) {
  CON_LOG(index);
  CON_LOCK;
  if (!index || !record || !ValidTool(*index)) return false;
  *record = G().magazine.tools[*index];
  return true;
}

bool CONCALL conToolAppendTool(const ToolRecord* record) {
  CON_LOG(static_cast<const void*>(record));
  CON_LOCK;
  // The list is capped at 999 tools. A new tool goes to the end, so the indices held by the
  // stations stay right, and it is not mounted anywhere yet.
  if (!record || G().magazine.tools.size() >= 999) return false;
  G().magazine.tools.push_back(*record);
  SaveMagazine();
  return true;
}

bool CONCALL conToolDelTool(const int* index) {
  CON_LOG(index);
  CON_LOCK;
  Core& c = G();
  if (!index || !ValidTool(*index) || Busy()) return false;
  int i = *index;
  c.magazine.tools.erase(c.magazine.tools.begin() + i);
  // Erasing shifts later tools down by one, so the stations must follow. Deleting index 2 turns
  // stations 0, 2, 3 into 0, -1, 2; without this they would point at the wrong tools.
  for (int& t : c.magazine.stations) {
    if (t == i) t = -1;
    else if (t > i) --t;
  }
  SaveMagazine();
  return true;
}

bool CONCALL conToolModifyTool(const int* index, const ToolRecord* record) {
  CON_LOG(index);
  CON_LOCK;
  if (!index || !record || !ValidTool(*index)) return false;
  // The tool keeps its index, so any station holding it shows the new data without being touched.
  G().magazine.tools[*index] = *record;
  SaveMagazine();
  return true;
}

int CONCALL conToolMagTypeCount(void) { CON_LOG(); return CON_TOOL_TYPE_COUNT; }

const wchar_t* CONCALL conToolMagGetToolTypeText(const int* type) {
  CON_LOG(type);
  if (!type || *type < 0 || *type >= CON_TOOL_TYPE_COUNT) return L"";
  // Type 3 looks up the key TOOLTYPE_3 in the language strings.
  std::wstring key = L"TOOLTYPE_" + std::to_wstring(*type);
  return conSysLoadLanString(key.c_str());
}

int CONCALL conGetTurretStationCount(void) { CON_LOG(); CON_LOCK; return static_cast<int>(G().magazine.stations.size()); }

bool CONCALL conTurretGetToolInfo2(const TurretHolder* holder, ToolRecord* record) {
  const uint8_t* station = holder ? &holder->index : nullptr;
  CON_LOG(station);
  CON_LOCK;
  Core& c = G();
  // The record is cleared first, so an empty or invalid station leaves no old tool data in it.
  if (record) *record = ToolRecord{};
  if (!station || !record || !ValidStation(*station)) return false;
  int t = c.magazine.stations[*station];
  if (t >= 0 && ValidTool(t)) {
    *record = c.magazine.tools[t];
    // The holder index counts from 0, but the station number in the record counts from 1.
    record->station = static_cast<uint8_t>(*station + 1);
  }
  // The result says whether this is the ready station, not whether a tool was found: a filled
  // record can come back with false, and an empty one with true.
  return c.magazine.ready == *station;
}

// flag 1: `tool` is an index into the magazine (the tool magazine dialog); flag 0: a tool number
// (the scene load's remembered tool). Mounting what is already there writes nothing.
bool CONCALL conPutToolNoMesh(const int* tool, const uint8_t* station, const uint8_t* flag) {
  CON_LOG(tool, station, flag);
  // Functions here that need both locks take the scene lock first. Taking them in the opposite
  // order could deadlock against another thread.
  CON_SCENE_LOCK;
  CON_LOCK;
  Core& c = G();
  // The station counts from 1 here, unlike the holder index of the other turret calls, so station
  // 1 is stations[0] and 0 is refused.
  if (!tool || !station || !ValidStation(*station - 1) || Busy()) return false;
  int index = *tool;
  if (flag && *flag == 0) {
    // The first tool with this number wins. With no match, or a number of 0 or less, the index
    // stays -1 and the check below refuses it.
    index = -1;
    for (size_t i = 0; i < c.magazine.tools.size(); ++i)
      if (c.magazine.tools[i].toolNumber == *tool && *tool > 0) {
        index = static_cast<int>(i);
        break;
      }
  }
  if (!ValidTool(index)) return false;
  if (c.magazine.stations[*station - 1] == index) return true;
  c.magazine.stations[*station - 1] = index;
  SaveMagazine();
  // Only a change at the ready station alters the tool in use, so only then is the panel told.
  if (c.magazine.ready == *station - 1) PostSpindle();
  return true;
}

bool CONCALL conRemoveTool(const TurretHolder* holder, const uint8_t* all) {
  const uint8_t* station = holder ? &holder->index : nullptr;
  CON_LOG(station, all);
  CON_SCENE_LOCK;
  CON_LOCK;
  Core& c = G();
  if (Busy()) return false;
  // With the all flag set the holder is not looked at and may be null. Without it, removing from
  // an empty station fails and saves nothing. Tools leave their stations but stay in the magazine
  // list.
  if (all && *all) {
    for (int& t : c.magazine.stations) t = -1;
  } else {
    if (!station || !ValidStation(*station) || c.magazine.stations[*station] < 0) return false;
    c.magazine.stations[*station] = -1;
  }
  SaveMagazine();
  return true;
}

bool CONCALL conTurretToolReady(const TurretHolder* holder) {
  const uint8_t* station = holder ? &holder->index : nullptr;
  CON_LOG(station);
  CON_SCENE_LOCK;
  CON_LOCK;
  Core& c = G();
  // An empty station may be made ready; only its index is checked.
  if (!station || !ValidStation(*station) || Busy()) return false;
  c.magazine.ready = *station;
  // The station's tool is the one in use now, as after a T word: a tool an earlier program
  // selected no longer stands for it (nor for its offset when cutting).
  c.runTool = 0;
  c.toolChanging = false;  // a turn still under way would end at another station
  c.toolChangeTarget = -1;
  PostSpindle();
  return true;
}

bool CONCALL conReadTool(const wchar_t* path) {
  CON_LOG(path);
  CON_LOCK;
  Core& c = G();
  std::string bytes;
  // Files above 4 MiB (4u << 20 bytes) are refused.
  if (!path || Busy() || !ReadFileBytes(path, bytes, 4u << 20)) return false;
  // Parsing goes into a separate magazine, so a file that fails to parse leaves the current one
  // untouched.
  ToolMagazine m;
  if (!m.Parse(DecodeText(bytes), c.params.stationCount)) return false;
  c.magazine = m;
  SaveMagazine();
  return true;
}

bool CONCALL conWriteTool(const wchar_t* path) {
  CON_LOG(path);
  CON_LOCK;
  if (!path || !*path) return false;
  // This writes a copy to the given path; the magazine's own file name does not change.
  return WriteFileAtomic(path, ToUtf8(G().magazine.Serialize()));
}

bool CONCALL conTurretCreat(void* device) {
  CON_LOG(static_cast<const void*>(device));
  CON_SCENE_LOCK;
  CON_LOCK;
  // A null device still marks the turret as created and leaves the device set earlier in place.
  if (device) {
    G().device = device;
    SceneSetDevice(static_cast<IDirect3DDevice9*>(device));
  }
  G().turretCreated = true;
  return true;
}

void CONCALL conTurretDestroy(void) {
  CON_LOG();
  CON_SCENE_LOCK;
  CON_LOCK;
  // Only the created flag and the highlight are reset; the magazine and the device stay.
  G().turretCreated = false;
  G().highlightStation = -1;
}

void* CONCALL conTurretGetInstance(void) {
  CON_LOG();
  CON_LOCK;
  // The pointer refers to the core's own magazine, so the caller must not free it. The lock ends
  // with this call and does not cover later use of the pointer.
  return G().turretCreated ? &G().magazine : nullptr;
}

uint8_t CONCALL conTurretGetNearestHolderIndex(void) {
  CON_LOG();
  CON_LOCK;
  return static_cast<uint8_t>(G().nearestHolder);
}

void CONCALL conTurretSetNearestHolderIndex(int index) {
  CON_LOG(index);
  CON_LOCK;
  // 255 means no holder, which fits the byte returned by the getter. With 12 stations, index 12 is
  // stored as 255.
  G().nearestHolder = ValidStation(index) ? index : 255;
}

void CONCALL conTurretSetNearestHighlightTool(void) {
  CON_LOG();
  CON_LOCK;
  // The 255 of "no holder" fails the station check on a turret of up to 255 stations and becomes
  // -1, which means no highlight.
  G().highlightStation = ValidStation(G().nearestHolder) ? G().nearestHolder : -1;
}
void CONCALL conTurretSetMouseOnPocket(int on) {
  CON_LOG(on);
  CON_LOCK;
  G().mouseOnPocket = on != 0;
  // Leaving the pocket drops the highlight. Entering it does not set one; that takes
  // conTurretSetNearestHighlightTool.
  if (!on) G().highlightStation = -1;
}

bool CONCALL conTurretIfReadyForRemoveTool(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  // These are the conditions conRemoveTool checks for a single station, applied to the nearest
  // holder.
  return !Busy() && ValidStation(c.nearestHolder) && c.magazine.stations[c.nearestHolder] >= 0;
}

bool CONCALL conTurretIfReadyForRemoveAllTools(void) {
  CON_LOG();
  CON_LOCK;
  if (Busy()) return false;
  for (int t : G().magazine.stations)
    if (t >= 0) return true;
  return false;
}

// The ready tool's tip from the clamp origin (model axes x, y, z as c, a, b); flag 1 on a mill,
// whose chips fly around a vertical spindle.
bool CONCALL conTurretGetToolTip(float* a, float* b, float* c, uint8_t* flag) {
  CON_LOG();
  CON_LOCK;
  float x = 0, y = 0, z = 0;
  bool ok = SceneToolTip(x, y, z);
  // Each output pointer may be null, and those given are written even when the result is false.
  if (a) *a = y;
  if (b) *b = z;
  if (c) *c = x;
  if (flag) *flag = IsMill() ? 1 : 0;
  return ok;
}

bool CONCALL conGetToolHolder(D3DVECTOR* point) {
  CON_LOG(static_cast<const void*>(point));
  CON_LOCK;
  return point != nullptr && SceneToolHolder(*point);
}

// The core draws a mesh for every mounted tool: the host needs no tool-number mesh of its own.
bool CONCALL conTurretInitToolStationMesh(const D3DVECTOR* a, const D3DVECTOR* b) {
  CON_LOG(static_cast<const void*>(a), static_cast<const void*>(b));
  CON_LOCK;
  // Both points are only logged; the answer depends on the turret having been created.
  return G().turretCreated;
}

bool CONCALL conTurretPickTool(const D3DVECTOR* point, const D3DVIEWPORT9* viewport, const D3DMATRIX* world,
                               const D3DMATRIX* view, const D3DMATRIX* projection, const int* width, const int* height) {
  CON_LOG(static_cast<const void*>(point), width, height);
  CON_LOCK;
  // without matrices of its own the pick uses the camera last given to conSet3DMatrix
  D3DMATRIX v{}, p{};
  bool camera = SceneCamera(v, p);
  // The point, viewport and world matrix are required. The stored camera is needed only if the
  // view or projection is missing, and each of the two is replaced on its own.
  if (!point || !viewport || !world || ((!view || !projection) && !camera)) return false;
  int station = ScenePickStation(*point, *viewport, *world, view ? *view : v, projection ? *projection : p);
  // A miss leaves the nearest holder from the last hit in place.
  if (station < 0) return false;
  G().nearestHolder = station;
  return true;
}

void CONCALL conTurretSetHLMaterial(D3DMATERIAL9 material) {
  CON_LOG(static_cast<double>(material.Diffuse.r), static_cast<double>(material.Diffuse.g),
          static_cast<double>(material.Diffuse.b));
  CON_LOCK;
  SceneSetHighlight(material);
}
