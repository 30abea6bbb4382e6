// The other Vantor panels, built on the V70B panel: V50E (model 0, dialog 997) and V70C (model 2,
// dialog 999); the V70I (model 3, VantorV70ISys.h) builds on the V70C. Each has its own files.
#pragma once

#include "VantorV50ESys.h"
#include "VantorV70CSys.h"
