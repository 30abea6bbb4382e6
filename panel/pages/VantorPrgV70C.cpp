#include "VantorPrgV70C.h"

IMPLEMENT_DYNAMIC(CVantorPrgV70C, CVantorPrg)

CVantorPrgV70C::CVantorPrgV70C() = default;
