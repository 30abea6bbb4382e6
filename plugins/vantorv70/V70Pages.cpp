/*
 * Fills the ground of a page in the screen colour before its controls draw.
 */
#include "V70Pages.h"

#include <cwchar>

#include "controllor.h"

BEGIN_MESSAGE_MAP(CVantorV70Page, CDialog)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CVantorV70Page::OnEraseBkgnd(CDC* pDC) {
  RECT r;
  GetClientRect(&r);
  pDC->FillSolidRect(&r, 0xC9A133);
  return TRUE;
}

