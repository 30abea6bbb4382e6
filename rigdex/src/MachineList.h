// The machine list read from machines.json and the machine made current. Plain C++ over cJSON,
// so it builds and is tested natively as well.
#pragma once

#include <string>

#include "Rigdex.h"

struct cJSON;

namespace rigdex {

// Exact-name member of a JSON object; null for anything that is not an object.
const cJSON* JsonMember(const cJSON* object, const char* key);
// The value of a number, 0 for any other kind.
double JsonNumber(const cJSON* item);
// The JSON reader's integer: a number truncated toward zero (saturated to the int range),
// 1 for true, 0 for any other kind.
int JsonInt(const cJSON* item);
// Member key of component `type` (0 ... 9) in a machine object; null outside that range.
const char* ComponentKey(int type);
// The motion data of a machine object (null: none), as Rigdx_ReadMachineMotion describes.
RigdxMachineMotion MachineMotionOf(const cJSON* machine, int kind);

class MachineList {
 public:
  MachineList() = default;
  ~MachineList();
  MachineList(const MachineList&) = delete;
  MachineList& operator=(const MachineList&) = delete;

  // Replaces the tree with the file's; returns the number of machines.
  int Load(const wchar_t* path);
  // Replaces the tree with one parsed from `text` (up to its first zero byte).
  int LoadText(const std::string& text);
  int Count() const;

  // False (nothing changes) for a machine member that is a string.
  bool MakeCurrent(int index);
  // True when MakeCurrent(index) would change nothing: that index was made current since the
  // tree was last replaced.
  bool IsCurrent(int index) const { return m_madeCurrent == m_loads && index == m_index; }
  int CurrentIndex() const { return m_index; }
  const cJSON* Current() const { return m_current; }
  // The member named for `index`, null without one.
  const cJSON* Machine(int index) const;

  double CurrentNumber(const char* key) const;
  std::wstring CurrentText(const char* key) const;
  double MachineNumber(int index, const char* key) const;
  double ComponentInt(int component, const char* key) const;
  // Allocates `angles` (new[]) unless the key is absent; returns the element count.
  int Orientation(const char* key, ToolRotAngle*& angles) const;

 private:
  void Drop();

  cJSON* m_tree = nullptr;
  const cJSON* m_current = nullptr;
  int m_index = 0;
  unsigned m_loads = 1;        // counts the trees
  unsigned m_madeCurrent = 0;  // m_loads when MakeCurrent last succeeded
};

}  // namespace rigdex
