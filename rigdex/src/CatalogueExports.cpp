// The catalogue's list and property exports.
#include <algorithm>
#include <string>

#include "Catalogue.h"
#include "Rigdex.h"

namespace rigdex {

MachineList& Machines() {
  static MachineList list;
  return list;
}

#ifndef _WIN32
// Native builds have no assemblies.
void DropAssemblies() {}
#endif

}  // namespace rigdex

using rigdex::Machines;

RIGDEX_API int Rigdx_LoadMachines(const wchar_t* path) { return Machines().Load(path); }

RIGDEX_API bool Rigdx_MakeCurrentMac(const int& index) {
  rigdex::MachineList& list = Machines();
  const bool same = list.IsCurrent(index);
  if (!list.MakeCurrent(index)) return false;  // refused: nothing changes, the assemblies neither
  // Another machine means another model: the host frees the old one right after this call.
  if (!same) rigdex::DropAssemblies();
  return true;
}

RIGDEX_API int Rigdx_GetCurMacIndex() { return Machines().CurrentIndex(); }

RIGDEX_API double Rigdx_GetCurMacPropertyD(char* key) { return Machines().CurrentNumber(key); }

RIGDEX_API void Rigdx_GetCurMacProperty(char* key, wchar_t* out, const int& size) {
  if (!out || size <= 0) return;
  const std::wstring text = Machines().CurrentText(key);
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = L'\0';
}

RIGDEX_API double Rigdx_GetMacProperty(const int& index, char* key) {
  return Machines().MachineNumber(index, key);
}

RIGDEX_API double Rigdx_GetPropertyD(const int& component, char* key) {
  return Machines().ComponentInt(component, key);
}

RIGDEX_API int Rigdx_GetHToolOrientation(char* key, ToolRotAngle*& angles) {
  return Machines().Orientation(key, angles);
}

RIGDEX_API void Rigdx_Free(ToolRotAngle* angles) { delete[] angles; }

extern "C" RIGDEX_API int Rigdx_ReadMachineMotion(const wchar_t* path, int index, int kind,
                                                  RigdxMachineMotion* out) {
  if (!out) return 0;
  rigdex::MachineList file;  // a list of its own: the catalogue's state stays as it is
  if (path) file.Load(path);
  *out = rigdex::MachineMotionOf(file.Machine(index), kind);
  return out->found;
}
