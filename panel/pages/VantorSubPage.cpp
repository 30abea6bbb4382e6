#include "VantorSubPage.h"

#include "PageStyle.h"

IMPLEMENT_DYNAMIC(CVantorSubPage, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorSubPage, CVantorPageBase)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
END_MESSAGE_MAP()

CVantorSubPage::CVantorSubPage(UINT nIDTemplate) : CVantorPageBase(nIDTemplate) {
  m_penSeparator.CreatePen(PS_SOLID, 1, PageColors[16]);
}

CVantorSubPage::~CVantorSubPage() {
  m_penSeparator.DeleteObject();
  m_scaler2.Restore();
}

BOOL CVantorSubPage::OnInitDialog() {
  CVantorPageBase::OnInitDialog();
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_PAGE_RUNINFO), RT_DIALOG);
  m_scaler2.Apply(module, m_hWnd, IDD_PAGE_RUNINFO, 96);
  return TRUE;
}

HBRUSH CVantorSubPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CVantorSubPage::OnPaint() {
  CPaintDC dc(this);
  if (!m_bSeparator) return;
  CRect rc;
  GetClientRect(&rc);
  CPen* old = dc.SelectObject(&m_penSeparator);
  dc.MoveTo(1, 0);
  dc.LineTo(1, rc.Height());
  dc.SelectObject(old);
}
