#pragma once

#include <vector>

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"

// CLed: the strip of labelled status lamps under a panel's screen. Each item gets an equal
// share of the width; its lamp (m_rcLamp's size) sits centred 2 pixels below the top, its label
// in white under it. SetItemOn may be called from any thread.
class CLed : public CStatic {
 public:
  struct LedItem {
    int nShape = 0;  // 0 ellipse, 1 and 2 filled rectangle, other none
    BYTE bOn = 0;
    COLORREF crOn = RGB(0, 255, 0);
    COLORREF crOff = RGB(0x30, 0x30, 0x30);
    CString strLabel;
    CFont* pFont = nullptr;
  };

  CLed();
  ~CLed() override;

  // Switches one item and invalidates the strip; out-of-range indices are ignored.
  void SetItemOn(int nIndex, BOOL bOn);
  // Lamp rectangle of item i in client coordinates.
  RECT LampRect(int nIndex) const;

  RECT m_rcLamp = {0, 0, 12, 6};
  std::vector<LedItem> m_items;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
