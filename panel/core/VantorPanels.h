// The other Vantor panels, built on the V70B panel: V50E (model 0, dialog 997) and V70C (model 2,
// dialog 999). Their own keys, pages and looks arrive with their panels; the V50E and the V70I
// (model 3, VantorV70ISys.h) have their own files.
#pragma once

#include "VantorV50ESys.h"
#include "VantorV70BSys.h"

class CVantorV70CSys : public CVantorV70BSys {
  DECLARE_DYNAMIC(CVantorV70CSys)
 public:
  explicit CVantorV70CSys(UINT nIDTemplate = IDD_VANTOR_V70C);
};
