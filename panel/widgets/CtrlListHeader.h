// CCtrlListHeader: the flat header over the columns of a cell-cursor list. It subclasses the
// list's own header control, paints captions on one flat colour (optionally with separators and
// a mark bitmap after one caption), scales its height by m_fHeightScale when the list lays it
// out, and ignores the mouse: presses, moves and the wheel are swallowed both before dispatch
// (PreTranslateMessage) and in its window procedure, so no column can be clicked or resized.
#pragma once

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"

class CCtrlListHeader : public CHeaderCtrl {
 public:
  CCtrlListHeader();
  ~CCtrlListHeader() override;
  CCtrlListHeader(const CCtrlListHeader&) = delete;
  CCtrlListHeader& operator=(const CCtrlListHeader&) = delete;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // True for the mouse messages the header never lets through.
  static bool IsSwallowedMouseMessage(UINT message);

  HDITEMW m_hdItem;                // reused to read each caption and format
  CPen m_penSeparator;             // 1 px RGB(153, 173, 185)
  CDC m_dcMark;                    // the owner selects its mark bitmap in here
  CGdiObject* m_pOldMarkObject = nullptr;  // put back into m_dcMark before it is deleted
  COLORREF m_crBk = RGB(197, 210, 218);
  COLORREF m_crText = RGB(0, 0, 0);
  CFont* m_pFont = nullptr;        // not owned; null keeps the DC's font
  RECT m_rcClient;
  bool m_bSeparators = false;
  SIZE m_sizeMark;
  int m_nMarkedItem = -1;          // caption followed by the mark; -1 none
  float m_fHeightScale = 1.0f;

 protected:
  void PreSubclassWindow() override;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  wchar_t m_szCaption[256];
};
