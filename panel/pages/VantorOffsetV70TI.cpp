#include "VantorOffsetV70TI.h"

IMPLEMENT_DYNAMIC(CVantorOffsetV70TI, CVantorOffset)

CVantorOffsetV70TI::CVantorOffsetV70TI() = default;
