// CVantorSubPage: base of the small panes (run information, title and status lines, small
// position pane): a second re-fonting pass with dialog 1008's template, a table font chosen by
// the panel, and a separator line on the left edge.
#pragma once

#include "VantorPageBase.h"

class CVantorSubPage : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorSubPage)
 public:
  explicit CVantorSubPage(UINT nIDTemplate);
  ~CVantorSubPage() override;

  CDialogFontScaler m_scaler2;
  CFont* m_pTableFont = nullptr;
  CPen m_penSeparator;
  bool m_bSeparator = true;

 protected:
  BOOL OnInitDialog() override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
