#include "VantorPosV70TI.h"

IMPLEMENT_DYNAMIC(CVantorPosV70TI, CVantorPos)

CVantorPosV70TI::CVantorPosV70TI() = default;
