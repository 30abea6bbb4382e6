/*
 * Keeps one parsed JSON tree and answers number, text and motion lookups from it. Load passes the
 * file's text to LoadText, which frees the old tree, parses the new one and finds the member for
 * the remembered index again. The lookups pass through JsonMember, which accepts null, so a
 * missing machine or key ends as 0, empty text or null. m_current and the pointers from Machine
 * lie inside m_tree, so they must not be used after the tree is replaced.
 */
#include "MachineList.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "TextPlatform.h"
#include "cJSON.h"

namespace rigdex {

namespace {

constexpr double kTwoPi = 6.283185307179586;

std::string MachineKey(int index) {
  char name[32];
  snprintf(name, sizeof name, "machine%d", index);
  return name;
}

// `axis` must be an upper-case letter, as the lower-case form is computed from it. "X" and "x"
// match 'X'; "X1" does not.
bool IsAxisName(const char* name, char axis) {
  return name && (name[0] == axis || name[0] == axis - 'A' + 'a') && name[1] == '\0';
}

}  // namespace

// Nested calls chain without checks between them because a null object gives null. With duplicate
// keys the first one wins.
const cJSON* JsonMember(const cJSON* object, const char* key) {
  if (!object || !key || !cJSON_IsObject(object)) return nullptr;
  for (const cJSON* c = object->child; c; c = c->next) {
    if (c->string && strcmp(c->string, key) == 0) return c;
  }
  return nullptr;
}

double JsonNumber(const cJSON* item) {
  return item && cJSON_IsNumber(item) ? item->valuedouble : 0.0;
}

// The limits are tested before the cast because converting an out-of-range double to int is
// undefined. 2.9 gives 2, 1e12 gives INT_MAX.
int JsonInt(const cJSON* item) {
  if (!item) return 0;
  if (cJSON_IsTrue(item)) return 1;
  if (!cJSON_IsNumber(item)) return 0;
  const double v = item->valuedouble;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

const char* ComponentKey(int type) {
  static const char* const kKeys[ComponentType_Count] = {
      "ComponentType_H_LR",  "ComponentType_H_FB",      "ComponentType_V",
      "ComponentType_R",     "ComponentType_DoorL",     "ComponentType_DoorR",
      "ComponentType_ToolMag", "ComponentType_Enclosure", "ComponentType_Coolant",
      "ComponentType_AlarmLight"};
  return type >= 0 && type < ComponentType_Count ? kKeys[type] : nullptr;
}

// A null machine still gets a full set of default values; only `found` tells the two cases apart.
RigdxMachineMotion MachineMotionOf(const cJSON* machine, int kind) {
  RigdxMachineMotion m{};
  const bool object = machine && cJSON_IsObject(machine);
  m.found = object ? 1 : 0;
  // Any kind but 0 and 1 means "work it out". A "kind" member decides alone; without one, a
  // component of type ComponentType_V gives 1. The result must be 0 or 1, since it indexes
  // kDefaults below.
  if (kind != 0 && kind != 1) {
    kind = 0;
    if (const cJSON* k = JsonMember(machine, "kind")) {
      kind = cJSON_IsNumber(k) && k->valuedouble == 1 ? 1 : 0;
    } else {
      for (int t = 0; t < ComponentType_Count; ++t)
        if (JsonInt(JsonMember(JsonMember(machine, ComponentKey(t)), "type")) == ComponentType_V) kind = 1;
    }
  }
  m.mill = kind;
  const double station = JsonNumber(JsonMember(machine, "station"));
  const double acceleration = JsonNumber(JsonMember(machine, "acceleration"));
  m.acceleration = acceleration >= 1 && acceleration <= 100000 ? acceleration : 2000;
  // The range is tested before truncation: 12.7 stations become 12, while 0.5 falls back to the
  // default for the kind.
  m.stations = station >= 1 && station <= 999 ? static_cast<int>(station) : (kind == 1 ? 12 : 8);
  static const double kDefaults[2][3][2] = {{{-300, 0}, {0, 0}, {-600, 0}}, {{-600, 0}, {-400, 0}, {-500, 0}}};
  static const char* const kAxes[3] = {"X", "Y", "Z"};
  const cJSON* travel = JsonMember(machine, "travel");
  const cJSON* reference = JsonMember(machine, "reference");
  for (int a = 0; a < 3; ++a) {
    double lo = kDefaults[kind][a][0], hi = kDefaults[kind][a][1];
    const cJSON* range = JsonMember(travel, kAxes[a]);
    // A range is taken whole or not at all, so one bad end brings back both defaults.
    if (range && cJSON_IsArray(range) && cJSON_GetArraySize(range) == 2) {
      const cJSON* first = cJSON_GetArrayItem(range, 0);
      const cJSON* second = cJSON_GetArrayItem(range, 1);
      if (cJSON_IsNumber(first) && cJSON_IsNumber(second) && first->valuedouble < second->valuedouble &&
          first->valuedouble > -1e6 && second->valuedouble < 1e6) {
        lo = first->valuedouble;
        hi = second->valuedouble;
      }
    }
    m.travel[a][0] = lo;
    m.travel[a][1] = hi;
    const cJSON* ref = JsonMember(reference, kAxes[a]);
    // Without a reference the upper end of the travel is used. Values outside are clamped: with
    // travel -300 to 0, a reference of 50 becomes 0.
    double r = ref && cJSON_IsNumber(ref) ? ref->valuedouble : hi;
    m.reference[a] = r < lo ? lo : r > hi ? hi : r;
  }
  return m;
}

MachineList::~MachineList() { Drop(); }

void MachineList::Drop() {
  // A new count makes IsCurrent false for each index, so choosing the same number again after a
  // load counts as a change.
  ++m_loads;
  m_current = nullptr;
  if (m_tree) cJSON_Delete(m_tree);
  m_tree = nullptr;
}

int MachineList::Load(const wchar_t* path) {
  std::string text;
  // An unreadable file keeps the old tree, and the count returned is that tree's.
  if (!path || !ReadWholeFile(path, text)) return Count();
  return LoadText(text);
}

int MachineList::LoadText(const std::string& text) {
  Drop();
  const char* buf = text.c_str();
  // The length includes the terminating zero. The last argument, 0, lets other text follow the
  // root value.
  cJSON* root = cJSON_ParseWithLengthOpts(buf, strlen(buf) + 1, nullptr, 0);
  if (!root) {
    // The error position points into `text`, so it is printed before that goes out of scope.
    const char* where = cJSON_GetErrorPtr();
    if (where) {
      fprintf(stderr, "Error before: %s\n", where);
      fflush(stderr);
    }
    return 0;
  }
  if (!cJSON_IsObject(root)) {
    cJSON_Delete(root);
    return 0;
  }
  m_tree = root;
  // The current machine follows its number into the new tree.
  const cJSON* m = Machine(m_index);
  // m_madeCurrent is left alone, so IsCurrent stays false until MakeCurrent is called, even though
  // a machine is current again.
  m_current = (m && !cJSON_IsString(m)) ? m : nullptr;
  return Count();
}

int MachineList::Count() const {
  int n = 0;
  if (m_tree) {
    for (const cJSON* c = m_tree->child; c; c = c->next) ++n;
  }
  return n;
}

const cJSON* MachineList::Machine(int index) const {
  return JsonMember(m_tree, MachineKey(index).c_str());
}

bool MachineList::MakeCurrent(int index) {
  const cJSON* m = Machine(index);
  if (m && cJSON_IsString(m)) {
    printf("Checking monitor \"%s\"\n", m->valuestring ? m->valuestring : "");
    fflush(stdout);
    return false;
  }
  // An index without a member is accepted too: m_current becomes null and the lookups give 0 or
  // empty text.
  m_index = index;
  m_current = m;
  m_madeCurrent = m_loads;
  return true;
}

double MachineList::CurrentNumber(const char* key) const {
  return JsonNumber(JsonMember(m_current, key));
}

std::wstring MachineList::CurrentText(const char* key) const {
  const cJSON* v = JsonMember(m_current, key);
  if (!v || !cJSON_IsString(v) || !v->valuestring) return std::wstring();
  return AnsiToWide(v->valuestring);
}

double MachineList::MachineNumber(int index, const char* key) const {
  return JsonNumber(JsonMember(Machine(index), key));
}

double MachineList::ComponentInt(int component, const char* key) const {
  const char* name = ComponentKey(component);
  if (!name) return 0.0;
  // The value passes through JsonInt, so 12.7 comes back as 12.0 and true as 1.0.
  return JsonInt(JsonMember(JsonMember(m_current, name), key));
}

int MachineList::Orientation(const char* key, ToolRotAngle*& angles) const {
  const cJSON* v = JsonMember(m_current, key);
  if (!v) return 0;
  const bool hasMembers = cJSON_IsObject(v) || cJSON_IsArray(v);
  int n = 0;
  if (hasMembers) {
    for (const cJSON* c = v->child; c && n < INT_MAX; c = c->next) ++n;
  }
  // A value without members still gets an array of length zero, so the caller has something to
  // free although the count is 0.
  ToolRotAngle* out = new (std::nothrow) ToolRotAngle[n > 0 ? n : 0];
  if (!out) return 0;
  int i = 0;
  if (hasMembers) {
    for (const cJSON* c = v->child; c && i < n; c = c->next, ++i) {
      const char* name = cJSON_IsObject(v) ? c->string : nullptr;
      // Array elements have no names, so their axis is -1.
      out[i].axis = IsAxisName(name, 'X') ? 0 : IsAxisName(name, 'Y') ? 1 : IsAxisName(name, 'Z') ? 2 : -1;
      // Degrees to radians: 90 / 360 * kTwoPi is about 1.5708.
      out[i].angle = JsonNumber(c) / 360.0 * kTwoPi;
    }
  }
  angles = out;
  return n;
}

}  // namespace rigdex
