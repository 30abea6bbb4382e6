#include "VantorPrgV70TI.h"

IMPLEMENT_DYNAMIC(CVantorPrgV70TI, CVantorPrg)

CVantorPrgV70TI::CVantorPrgV70TI() = default;
