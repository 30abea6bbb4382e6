#include "VantorPanels.h"

IMPLEMENT_DYNAMIC(CVantorV70CSys, CVantorV70BSys)

CVantorV70CSys::CVantorV70CSys(UINT nIDTemplate) : CVantorV70BSys(nIDTemplate) {
  m_nPanelImageId = nIDTemplate == IDD_VANTOR_V70C ? 1222 : 1223;
}
