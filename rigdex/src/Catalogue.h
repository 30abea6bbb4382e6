// The library's process-wide state, shared by the export files.
#pragma once

#include "MachineList.h"

namespace rigdex {

MachineList& Machines();
// Forgets every assembly (they point into the model of the machine that was current).
void DropAssemblies();

}  // namespace rigdex
