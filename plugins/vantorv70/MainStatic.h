// CMainStatic: the soft-key caption strip at the bottom of the V70 screen. Five slots, one per
// soft key F1 to F5, each "(" caption ")"; a highlighted caption is drawn inverted to show the
// active view. A click on a key's fifth of the strip sends that soft key's command (F1 to F5,
// 2002 to 2006) to the panel, as the key's own button under the screen does.
#pragma once

#include <functional>

#include "afx.h"
#include "afxcoll.h"
#include "afxwnd.h"

class CMainStatic : public CStatic {
 public:
  struct UpdateCell {
    RECT rect{};
    BYTE highlight = 0;
    CString text;
  };

  CMainStatic() = default;
  ~CMainStatic() override = default;

  // Appends the 15 cells (bracket, caption, bracket per key) over the current client rectangle.
  void BuildCells();
  // Captions of F1..F5 into cells 1, 4, 7, 10, 13 (those that exist), then redraws.
  void SetLabels(const wchar_t* f1, const wchar_t* f2, const wchar_t* f3, const wchar_t* f4, const wchar_t* f5);
  void SetHighlights(bool f1, bool f2, bool f3, bool f4, bool f5);

  CFont* m_pFont = nullptr;
  COLORREF m_crBackground = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_crText = RGB(0, 0, 0);
  COLORREF m_crHighlightBack = 0xFAFAFA;
  COLORREF m_crHighlightText = 0xC9A133;
  UINT_PTR m_nTimer1 = 0;
  UINT_PTR m_nTimer2 = 0;
  CArray<UpdateCell> m_cells;
  // Told the five captions each time they are set (the panel's soft keys carry them too).
  std::function<void(const wchar_t* const* labels)> m_onLabels;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void Redraw();
  // The soft key (0 for F1 .. 4 for F5) whose slot holds the client point, or -1.
  int KeyAt(CPoint point) const;
  int m_nPressedKey = -1;
};
