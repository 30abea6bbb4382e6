#include "PanelKey.h"

BEGIN_MESSAGE_MAP(CPanelKey, CButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CPanelKey::StartRepeat() {
  if (!m_pTargetWnd) return;
  m_nTimerId = ::SetTimer(m_hWnd, 1, m_nRepeatPeriod, nullptr);
}

void CPanelKey::StopRepeat() {
  if (m_nTimerId) ::KillTimer(m_hWnd, m_nTimerId);
  m_nTimerId = 0;
}

void CPanelKey::PressDown(bool buttonRepaints) {
  m_bToggle = !m_bToggle;
  m_bPressed = 1;
  if (m_nPressMode == 0 || m_nPressMode == 1) SetPressLamp(true);
  if (m_nPressMode == 1 || m_nPressMode == 2) StartRepeat();
  if (!buttonRepaints) Redraw();
}

// An owner-drawn button has itself drawn at once whenever it goes down or pops up; invalidating
// it besides would paint the key a second time on every press.
bool CPanelKey::Pushed() const { return (GetState() & BST_PUSHED) != 0; }

void CPanelKey::OnLButtonDown(UINT, CPoint) {
  PressDown(!Pushed());
  Default();
}

void CPanelKey::OnLButtonUp(UINT, CPoint) {
  // Released off the key, the button has popped up already, with the key still held.
  const bool popsUp = Pushed();
  m_bPressed = 0;
  if (m_nPressMode == 0 || m_nPressMode == 1) SetPressLamp(false);
  if (m_nPressMode >= 0 && m_nPressMode <= 2) StopRepeat();
  if (!popsUp) Redraw();
  Default();
}

void CPanelKey::OnLButtonDblClk(UINT, CPoint) {
  // The button does not go down for the second click of an owner-drawn pair.
  PressDown(false);
  // The second click of a quick pair is a key press like the first: the parent sees it as a
  // click (an owner-drawn button itself only reports BN_DOUBLECLICKED).
  HWND parent = ::GetParent(m_hWnd);
  if (parent) ::PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), (LPARAM)m_hWnd);
  Default();
}

void CPanelKey::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == m_nTimerId && m_nTimerId && m_pTargetWnd && ::IsWindow(m_pTargetWnd->GetSafeHwnd())) {
    ::PostMessageW(m_pTargetWnd->GetSafeHwnd(), m_nMessage, (WPARAM)GetDlgCtrlID(), 0);
    return;
  }
  Default();
}

void CPanelKey::OnKillFocus(CWnd*) {
  Default();
  StopRepeat();
}
