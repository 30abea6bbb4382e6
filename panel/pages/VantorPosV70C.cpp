#include "VantorPosV70C.h"

IMPLEMENT_DYNAMIC(CVantorPosV70C, CVantorPos)

CVantorPosV70C::CVantorPosV70C() = default;
