// Coverage-guided fuzzing of the machine list (native, clang, -DLATHE_FUZZ=ON):
//   <build>/Lathe/rigdex_fuzz -max_total_time=600 corpus/
// Every input is loaded as machines.json and every getter is asked about a few machines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MachineList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rigdex::MachineList list;
  list.LoadText(std::string(reinterpret_cast<const char*>(data), size));
  for (int i = -1; i < 3; ++i) {
    list.MakeCurrent(i);
    list.CurrentText("file_name");
    list.CurrentNumber("slope_angle");
    list.MachineNumber(i, "station");
    for (int c = -1; c <= 10; ++c) list.ComponentInt(c, "type");
    ToolRotAngle* a = nullptr;
    list.Orientation("tool_orientation", a);
    delete[] a;
  }
  return 0;
}
