// The panel look of this plug-in: one global each of
//   PageLayout     18 layout integers (places and sizes of the screen, its pages, the input line
//                  and the two screen font heights), named fields, also indexable 0..17
//   PageColors     17 COLORREF values (0x00BBGGRR), indexed 0..16
//   PageStyle      a flag byte and ten fonts (m_font[0..9])
//   PageTableFont  the panel's Arial table font
// read directly by the panel and every page. Defaults are set at load; a host-given size
// recomputes the layout (PageLayoutFromHostSize) before the panel exists, and the panel's
// constructor makes the fonts from the layout as it then stands (CreateVantorPageFonts).
// Each plug-in compiles its own copy; a plug-in with other tables replaces this file.
#pragma once

#include <cstddef>

#include "afx.h"

struct CPageLayout {
  int nPageWidth;        // 0  width of the main pages
  int nPageHeight;       // 1  height of the main pages and of the run-information page
  int nPageLeft;         // 2  left edge of the main pages
  int nTitleHeight;      // 3  title line height; the pages start this far below the screen top
  int nRowHeight;        // 4  row height of the pages' lists and tables
  int nStatusWidth;      // 5  width of the status line
  int nPageMargin;       // 6  inner margin of the pages
  int nPageInnerWidth;   // 7  inner width of the pages
  int nRuninfoWidth;     // 8  width of the run-information page, right of the main pages
  int nScreenLeft;       // 9  left edge of the screen
  int nScreenHeight;     // 10 height of the screen rectangle
  int nScreenWidth;      // 11 width of the screen, title line and input line
  int nSpare1;           // 12
  int nScreenTop;        // 13 top edge of the screen (title line)
  int nSpare2;           // 14
  int nLineHeight;       // 15 height of the input line and of the status line
  int nFontHeight;       // 16 height of the large screen fonts
  int nSmallFontHeight;  // 17 height of the small screen fonts

  enum { kCount = 18 };
  // Field by its number in the order above (0-based); the number must be below kCount.
  int& operator[](std::size_t i) { return this->*Field(i); }
  const int& operator[](std::size_t i) const { return this->*Field(i); }

 private:
  static int CPageLayout::*Field(std::size_t i) {
    static int CPageLayout::*const kFields[kCount] = {
        &CPageLayout::nPageWidth,   &CPageLayout::nPageHeight,     &CPageLayout::nPageLeft,
        &CPageLayout::nTitleHeight, &CPageLayout::nRowHeight,      &CPageLayout::nStatusWidth,
        &CPageLayout::nPageMargin,  &CPageLayout::nPageInnerWidth, &CPageLayout::nRuninfoWidth,
        &CPageLayout::nScreenLeft,  &CPageLayout::nScreenHeight,   &CPageLayout::nScreenWidth,
        &CPageLayout::nSpare1,      &CPageLayout::nScreenTop,      &CPageLayout::nSpare2,
        &CPageLayout::nLineHeight,  &CPageLayout::nFontHeight,     &CPageLayout::nSmallFontHeight,
    };
    return kFields[i];
  }
};
static_assert(sizeof(CPageLayout) == CPageLayout::kCount * sizeof(int), "layout is a plain row of ints");

enum { kPageColorCount = 17, kPageFontCount = 10 };

class CPageStyle {
 public:
  CPageStyle() = default;
  virtual ~CPageStyle() = default;
  CPageStyle(const CPageStyle&) = delete;
  CPageStyle& operator=(const CPageStyle&) = delete;

  // Set by the V70C and V70I panels; the pages then draw three-dimensional cell frames.
  BYTE m_bFlag = 0;
  CFont m_font[kPageFontCount];
};

extern CPageLayout PageLayout;
extern COLORREF PageColors[kPageColorCount];
extern CPageStyle PageStyle;
extern CFont PageTableFont;

// The load-time defaults (layout 220, 194, 49, ...; the dark screen colours).
extern const CPageLayout kDefaultPageLayout;
extern const COLORREF kDefaultPageColors[kPageColorCount];

// Puts the layout and the colours back to their defaults and deletes every look font, as a
// fresh load of the plug-in would have them.
void ResetPageLook();

// Recomputes the layout for a host-given panel area of width x height pixels (second-monitor
// hosting). Fields 4, 5, 12 and 14 keep their values. Only a positive width and height count as
// a host size: otherwise nothing changes and the result is false.
bool PageLayoutFromHostSize(int width, int height);

// The Vantor panels' fonts: PageTableFont and PageStyle fonts 1 to 9 from the current
// nFontHeight and nSmallFontHeight. Fonts made by an earlier panel are replaced (their handles
// deleted).
void CreateVantorPageFonts();
