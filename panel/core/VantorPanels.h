// The other Vantor panels, built on the V70B panel: V50E (model 0, dialog 997), V70C (model 2,
// dialog 999) and V70I (model 3, dialog 1015, V70TI on lathes, V70MI on milling machines). Their
// own keys, pages and looks arrive with their panels; the V50E has its own file.
#pragma once

#include "VantorV50ESys.h"
#include "VantorV70BSys.h"

class CVantorV70CSys : public CVantorV70BSys {
  DECLARE_DYNAMIC(CVantorV70CSys)
 public:
  explicit CVantorV70CSys(UINT nIDTemplate = IDD_VANTOR_V70C);
};

class CVantorV70ISys : public CVantorV70CSys {
  DECLARE_DYNAMIC(CVantorV70ISys)
 public:
  CVantorV70ISys();
};
