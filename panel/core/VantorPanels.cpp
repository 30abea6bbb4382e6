// The Vantor panels' classes live in their own files (VantorV50ESys, VantorV70CSys, VantorV70ISys).
#include "VantorPanels.h"
