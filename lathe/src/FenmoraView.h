// The document's view: the 3-D view's place in the MDI client. This form stops the engine and
// the controller core's threads when it goes; the render window and the splash progress dialog
// arrive with the view's own work.
#pragma once
#include <afx.h>

class CFenmoraView : public CView {
  DECLARE_DYNCREATE(CFenmoraView)
 public:
  CFenmoraView() = default;
  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;

 protected:
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
