#include "FenmoraView.h"

#include <controllor.h>

#include "DerivedMachineModel.h"
#include "Lathe.h"

IMPLEMENT_DYNCREATE(CFenmoraView, CView)
BEGIN_MESSAGE_MAP(CFenmoraView, CView)
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CFenmoraView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  g_hMainViewWnd = GetSafeHwnd();
}

void CFenmoraView::OnDraw(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, RGB(0, 0, 0));
}

BOOL CFenmoraView::OnEraseBkgnd(CDC*) { return TRUE; }

void CFenmoraView::OnDestroy() {
  // The engine's frame loop calls into the core, so it stops before the core's threads do.
  if (g_pMachineModel != nullptr) g_pMachineModel->QuitEngine();
  conQuitControllerThreads();
  if (g_hMainViewWnd == GetSafeHwnd()) g_hMainViewWnd = nullptr;
  CView::OnDestroy();
}
