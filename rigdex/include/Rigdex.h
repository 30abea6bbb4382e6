// Machine catalogue: the list of simulated machines read from machines.json, the current
// machine, and the movable assemblies of its 3-D model.
//
// The host links against Rigdex.dll and calls these functions from one thread at a time (its
// user-interface thread, or its scene-load thread while it holds the model mutex).
//
// machines.json: the root object holds one member per machine, "machine0", "machine1", ...;
// text values are in the system's ANSI code page. Keys are matched case-sensitively.
//
// Answers for inputs the file format leaves open:
// - A second Rigdx_LoadMachines that replaces the tree looks the current index up again in the
//   new tree, so the current machine follows its number; when the new tree has no such member,
//   or only a string, there is no current machine until the next Rigdx_MakeCurrentMac. A file
//   that cannot be read (or is larger than 64 MiB) changes nothing. A file whose root is not an
//   object loads as no tree (result 0).
// - Rigdx_MakeCurrentMac builds the member name as "machine" followed by the index in decimal
//   (machine-1 for -1). When it makes another machine current it drops every assembly: the host
//   frees the old model after it, and assemblies must never point into a freed model;
//   Rigdx_OpenCurMachine then builds them for the new model. A refused string member, or the
//   machine that is already current, leaves the assemblies as they are.
// - A key given twice in one object (a machine member, or a key inside a machine) reads as its
//   first value, everywhere: the catalogue's getters and Rigdx_ReadMachineMotion.
// - Rigdx_GetPropertyD with a component number outside 0 ... 9 answers 0.
// - Rigdx_GetHToolOrientation: a member named other than X, Y or Z (any case), and each element
//   of an array value, gives an element with axis -1 (no axis) and its angle converted; a value
//   with no members (a number, a string) gives count 0 and an empty array.
// - A component object without a number (or true) `type` builds nothing. A part whose name is
//   not a string, or names a frame the model lacks, keeps its place in the list (so the indices
//   of the parts after it do not shift) with no frame and no matrix:
//   Rigdx_GetAssemblyFrame and Rigdx_GetPartMatrix give null for it and nothing moves or shows
//   it. A frame with neither a mesh nor a first child keeps the empty box (half extents 999999).
// - Frames are searched along each sibling chain and the first child of its last frame; a name
//   not found that way is then searched in the whole tree (depth first), so every frame of the
//   model can be named.
// - Rigdx_OpenCurMachine empties the assemblies before it builds, so no assembly of an earlier
//   model survives it; a null root frame leaves only parts without frames.
#pragma once

#ifdef _WIN32
#ifdef RIGDEX_BUILD
#define RIGDEX_API __declspec(dllexport)
#else
#define RIGDEX_API __declspec(dllimport)
#endif
#else
#define RIGDEX_API
#endif

// One tool orientation angle.
struct ToolRotAngle {
  int axis;      // 0 = X, 1 = Y, 2 = Z, -1 = none
  double angle;  // radians
};

// Assembly numbers: the value of a component's `type` key.
enum ComponentType {
  ComponentType_H_LR = 0,
  ComponentType_H_FB = 1,
  ComponentType_V = 2,
  ComponentType_R = 3,           // turret; part 0's frame is the turret origin
  ComponentType_DoorL = 4,
  ComponentType_DoorR = 5,
  ComponentType_ToolMag = 6,
  ComponentType_Enclosure = 7,
  ComponentType_Coolant = 8,
  ComponentType_AlarmLight = 9,
  ComponentType_Count = 10
};

// Loads machines.json; returns the number of machines (0 without a usable file).
RIGDEX_API int Rigdx_LoadMachines(const wchar_t* path);
// Makes machine `index` current; false only for a machine member that is a string.
RIGDEX_API bool Rigdx_MakeCurrentMac(const int& index);
RIGDEX_API int Rigdx_GetCurMacIndex();
// Number member of the current machine; 0 when absent or not a number.
RIGDEX_API double Rigdx_GetCurMacPropertyD(char* key);
// Text member of the current machine as wide text: at most size-1 characters and a zero.
RIGDEX_API void Rigdx_GetCurMacProperty(char* key, wchar_t* out, const int& size);
// Number member of machine `index`, which need not be current.
RIGDEX_API double Rigdx_GetMacProperty(const int& index, char* key);
// Integer value of a member of the current machine's component object `component`.
RIGDEX_API double Rigdx_GetPropertyD(const int& component, char* key);
// Tool orientation named `key`: allocates the array (free it with Rigdx_Free), returns its size.
RIGDEX_API int Rigdx_GetHToolOrientation(char* key, ToolRotAngle*& angles);
RIGDEX_API void Rigdx_Free(ToolRotAngle* angles);

// What the controller core needs to move machine `index` of a catalogue file, read by the
// catalogue's own reader without touching the catalogue's state (no current machine, no tree).
// Keys of the machine object beyond the host's:
//   "kind"       1: a milling machine, any other number: a lathe; without it a machine with a
//                component of type 2 (the vertical assembly) is a milling machine
//   "station"    turret or magazine stations (the host's key); 8 on a lathe, 12 on a mill when
//                absent or not a count from 1 to 999
//   "travel"     {"X": [lowest, highest], "Y": [...], "Z": [...]}: machine travel per axis in mm
//                (X in diameter on a lathe); an axis missing, or not two numbers rising, takes
//                the default: lathe X -300..0, Z -600..0 (no Y); mill X -600..0, Y -400..0,
//                Z -500..0
//   "reference"  {"X": x, "Y": y, "Z": z}: the reference point in machine coordinates; an axis
//                missing takes the highest end of its travel, a point outside the travel is
//                brought to its nearer end
//   "acceleration" mm/s^2 of every programmed move (the executor and the time report); missing,
//                not a number or outside 1..100000: 2000
// The host's clamp keys ("xmin" ... "zmax") are the clamp's range, not the machine's travel.
struct RigdxMachineMotion {
  int found;              // 1: the file holds this machine as an object
  int mill;               // 1: milling machine
  int stations;
  double travel[3][2];    // X, Y, Z: lowest, highest
  double reference[3];    // X, Y, Z
  double acceleration;    // mm/s^2
};
// `kind` -1 takes the machine's own kind; 0 (lathe) or 1 (mill) imposes one, whose defaults
// then apply. Always fills `out`; returns out->found.
extern "C" RIGDEX_API int Rigdx_ReadMachineMotion(const wchar_t* path, int index, int kind,
                                                  RigdxMachineMotion* out);

// Builds the current machine's assemblies from the model whose root frame is given
// (a D3DXFRAME_EXTENDED*). Always true.
RIGDEX_API bool Rigdx_OpenCurMachine(void* rootFrame);
// The assembly record of `type` (created empty when absent); opaque.
RIGDEX_API void* Rigdx_GetAssembly(const int& type);
// The frame record (D3DXFRAME_EXTENDED*) of top-level part `index`; null when out of range.
RIGDEX_API void* Rigdx_GetAssemblyFrame(const int& type, const int& index);
// The part matrix (D3DXMATRIX*) of top-level part `index`; null when out of range.
RIGDEX_API void* Rigdx_GetPartMatrix(const int& type, const int& index);
RIGDEX_API bool Rigdx_IsMachineEmpty();
// Shows or hides the unlocked top-level parts of an assembly.
RIGDEX_API void Rigdx_ShowAssembly(const int& type, const bool& show);
// The machine's moving units follow its axes: `x, y, z` is where the spindle (or turret) holds the
// tool now, in the model's coordinates. The machine object's key
//   "axis_units": {"X": {"along": [x, y, z], "units": [types]}, "Y": ..., "Z": ...}
// names, per axis, its direction in the model and the assemblies that move along it. Each of those
// is placed where the model put it, moved by the holder's travel from part 0 of assembly 3 (the
// turret or spindle, as the model placed it) along that assembly's axes (children by 0.6 of it a
// level, as the unit's moves). Absolute: a place depends on the holder alone, never on earlier
// calls. False, and nothing moves, when the machine has no such key or assembly 3 no part 0.
// Another machine made current puts them back where the model put them before it drops them (a
// refused switch opens the same model again).
RIGDEX_API bool Rigdx_PlaceAxisUnits(const float& x, const float& y, const float& z);
