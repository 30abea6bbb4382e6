// CCtrlMenuBar: the strip of soft-key captions beside an emulated screen. The panel lays the
// cells out once (the layout calls append), then writes captions, colours and pressed flags into
// m_cells and invalidates the cell it changed. Clicks are the panel's own key buttons' business.
#pragma once

#include <vector>

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"

class CCtrlMenuBar : public CStatic {
 public:
  struct UpdateCell {
    RECT rect = {0, 0, 0, 0};
    CString strText;
    COLORREF crText = 0;
    BYTE bPressed = 0;
  };

  CCtrlMenuBar();
  ~CCtrlMenuBar() override;

  // One cell per proportion of the client width (vertical 0) or height, each ceil(p * extent)
  // long; the last cell of the array then ends at the client edge.
  void LayoutCells(const std::vector<float>& proportions, const int& vertical);
  // count cells of (extent / count + 0.5) each; the last one ends at the client edge.
  void LayoutEqualCells(const int& count, const int& vertical);

  CFont* m_pFont = nullptr;
  int m_nCaptionMode = 0;  // 0 one line, 1 split when too wide, other: nothing drawn
  COLORREF m_crFill = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_crDefaultText = RGB(0, 0, 0);
  COLORREF m_crPressedFill = RGB(0xFA, 0xFA, 0xFA);
  COLORREF m_crPressedText = 0xC9A133;
  CArray<UpdateCell> m_cells;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void AppendCell(int from, int extent, bool vertical, const RECT& client);
  void StretchLastCell(bool vertical, const RECT& client);
};
