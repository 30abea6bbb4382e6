// CPanelKey: what every owner-drawn panel key does with the mouse, whatever it looks like. The key
// keeps m_bPressed while the left button is down on it and flips m_bToggle on every press; with
// m_pTargetWnd set, a held key posts m_nMessage (wParam control id) every m_nRepeatPeriod ms.
// Press modes (m_nPressMode): 0 the lamp follows the button (on while held), 1 the same plus
// auto-repeat, 2 auto-repeat only (the lamp is left to the holder). A double click counts as a
// second press: the parent gets a second BN_CLICKED.
#pragma once

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"

class CPanelKey : public CButton {
 public:
  BOOL m_bPressed = 0;
  BOOL m_bToggle = 0;
  int m_nPressMode = 2;
  UINT_PTR m_nTimerId = 0;
  CWnd* m_pTargetWnd = nullptr;
  UINT m_nRepeatPeriod = 100;
  UINT m_nMessage = WM_USER;

 protected:
  // The key's lamp as the press mode drives it; each key keeps its lamp its own way.
  virtual void SetPressLamp(bool on) = 0;

  void StartRepeat();
  void StopRepeat();
  void Redraw() { ::InvalidateRect(m_hWnd, nullptr, FALSE); }
  // `buttonRepaints`: the button is about to go down and draws itself.
  void PressDown(bool buttonRepaints);
  bool Pushed() const;

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()
};
