// CVantorBaseStatic: the panel's plain text line. Either one text (m_strText) or, in cell mode,
// rows of option cells of which one carries a mark ("√" on the setting page). Painted through
// an off-screen bitmap. Owners subclass a static of their template, set the public members and
// push text through WM_SETTEXT (SetText). Blinking is driven by a window timer the owner starts
// with the id in m_nBlinkTimerId; the blink phase is shared by every instance of the module.
#pragma once

#include <vector>

#include "afx.h"
#include "afxwnd.h"

class CVantorBaseStatic : public CWnd {
 public:
  struct TextCell {
    RECT rect{};
    CString text;
    BYTE selected = 0;
  };

  CVantorBaseStatic();
  ~CVantorBaseStatic() override;

  void SetText(CString text);
  // Appends one row of three equal cells covering the client area.
  void BuildCells();
  // Selection one cell to the left in row m_nCurRow; not below cell 0.
  void SelectPrevCell();

  UINT m_nTextFormat = 0;
  COLORREF m_crBackground = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_crBlink = RGB(255, 0, 0);
  COLORREF m_crText = RGB(0, 0, 0);
  COLORREF m_crNormalText = RGB(0, 0, 0);
  CFont* m_pFont = nullptr;
  CString m_strText;
  // One line drawn in two colours: from this character on in m_crTail (-1: the whole text in
  // m_crText). The line is placed as one text, so the parts meet where the text would.
  int m_nTailFrom = -1;
  COLORREF m_crTail = RGB(255, 0, 0);
  UINT m_nBlinkTimerId = 0;
  BOOL m_bCellMode = 0;
  CString m_strMark;
  int m_nCurRow = 0;
  int m_nCurCell = 0;
  std::vector<std::vector<TextCell>> m_rows;

  static BYTE s_bBlinkPhase;
  static const wchar_t kClassName[];

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  static void RegisterClassOnce();
  void Paint(HDC hdc, const RECT& rc);
  void PaintTwoColours(HDC hdc, const RECT& rc);
};
