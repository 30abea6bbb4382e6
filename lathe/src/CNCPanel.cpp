#include "CNCPanel.h"

#include <controllor.h>

#include "resource.h"

UINT CCNCPanel::s_nLastPanelCommand = ID_PANEL_MENU_FIRST - 1;

BEGIN_MESSAGE_MAP(CCNCPanel, CDockablePane)
  ON_WM_CONTEXTMENU()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCNCPanel::CCNCPanel(CoolantCallBackFn coolant, DualMonitorOffCallBackFn dualOff)
    : m_pfnCoolant(coolant), m_pfnDualOff(dualOff) {
  m_strPluginFolder = conSysGetProgPath();
  m_strPluginFolder += L"\\sysdlls\\";
}

CCNCPanel::~CCNCPanel() = default;

void CCNCPanel::BuildPanelMenu(HMENU& hMenu, LPCWSTR folder) {
  (void)folder;
  hMenu = ::CreatePopupMenu();
}

void CCNCPanel::SwitchPanel(UINT nID) { m_nCurrentCommand = nID; }

bool CCNCPanel::IsCurrentPanelCommand(UINT nID) const { return nID != 0 && nID == m_nCurrentCommand; }

void CCNCPanel::OnContextMenu(CWnd*, CPoint) {}

BOOL CCNCPanel::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_WINDOW));
  return TRUE;
}
