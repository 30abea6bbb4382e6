#include "PageStyle.h"

#include <cstring>

const CPageLayout kDefaultPageLayout = {
    220,  // nPageWidth
    194,  // nPageHeight
    49,   // nPageLeft
    16,   // nTitleHeight
    16,   // nRowHeight
    339,  // nStatusWidth
    5,    // nPageMargin
    220,  // nPageInnerWidth
    119,  // nRuninfoWidth
    49,   // nScreenLeft
    242,  // nScreenHeight
    339,  // nScreenWidth
    15,   // nSpare1
    70,   // nScreenTop
    16,   // nSpare2
    16,   // nLineHeight
    15,   // nFontHeight
    14,   // nSmallFontHeight
};

const COLORREF kDefaultPageColors[kPageColorCount] = {
    RGB(65, 65, 65),     // 0  screen background
    RGB(53, 153, 214),   // 1  title line
    RGB(250, 250, 250),  // 2  title line
    RGB(250, 250, 250),  // 3  screen text
    RGB(250, 250, 0),    // 4  position and program pages
    RGB(53, 153, 214),   // 5  run information
    RGB(53, 153, 214),   // 6  position page
    RGB(53, 153, 214),   // 7  status line
    RGB(250, 250, 250),  // 8  status line
    RGB(250, 250, 250),  // 9  input line, parameter page
    RGB(250, 250, 250),  // 10 header bars, title and status lines
    RGB(200, 0, 0),      // 11 alarm cell
    RGB(0, 0, 200),      // 12 header bars, pages
    RGB(0, 0, 0),        // 13 title line
    RGB(200, 200, 0),    // 14 title line, MDI page
    RGB(7, 217, 170),    // 15 status line's mode cells
    RGB(53, 153, 214),   // 16 sub-page separator
};

// Layout first, then colours, then the style, as the plug-in sets them up at load.
CPageLayout PageLayout = kDefaultPageLayout;
COLORREF PageColors[kPageColorCount] = {
    kDefaultPageColors[0],  kDefaultPageColors[1],  kDefaultPageColors[2],  kDefaultPageColors[3],
    kDefaultPageColors[4],  kDefaultPageColors[5],  kDefaultPageColors[6],  kDefaultPageColors[7],
    kDefaultPageColors[8],  kDefaultPageColors[9],  kDefaultPageColors[10], kDefaultPageColors[11],
    kDefaultPageColors[12], kDefaultPageColors[13], kDefaultPageColors[14], kDefaultPageColors[15],
    kDefaultPageColors[16],
};
CPageStyle PageStyle;
CFont PageTableFont;

void ResetPageLook() {
  PageLayout = kDefaultPageLayout;
  std::memcpy(PageColors, kDefaultPageColors, sizeof PageColors);
  PageStyle.m_bFlag = 0;
  for (CFont& font : PageStyle.m_font) font.DeleteObject();
  PageTableFont.DeleteObject();
}

bool PageLayoutFromHostSize(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  CPageLayout& L = PageLayout;
  L.nPageWidth = static_cast<int>(width * 0.76);
  L.nTitleHeight = static_cast<int>(height * 0.08);
  L.nPageHeight = height - 3 * L.nTitleHeight;
  L.nPageInnerWidth = static_cast<int>(L.nPageWidth * 0.99);
  L.nPageMargin = (L.nPageWidth - L.nPageInnerWidth) / 2;
  L.nRuninfoWidth = width - L.nPageWidth;
  L.nScreenHeight = height;
  L.nScreenWidth = width;
  L.nPageLeft = 0;
  L.nScreenLeft = 0;
  L.nScreenTop = 0;
  L.nLineHeight = L.nTitleHeight;
  L.nFontHeight = static_cast<int>(L.nTitleHeight * 0.91);
  L.nSmallFontHeight = static_cast<int>(L.nTitleHeight * 0.66);
  return true;
}

namespace {

void MakeFont(CFont& font, const wchar_t* face, int height, int weight, BYTE quality, BYTE pitchAndFamily) {
  // Attach replaces (and deletes) a handle an earlier panel left behind.
  font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality,
                  pitchAndFamily, face);
}

}  // namespace

void CreateVantorPageFonts() {
  const int big = PageLayout.nFontHeight;
  const int smallHeight = PageLayout.nSmallFontHeight;
  const BYTE kClearType = CLEARTYPE_QUALITY;  // 5
  MakeFont(PageTableFont, L"Arial", big, 400, kClearType, 0);
  CFont* f = PageStyle.m_font;
  MakeFont(f[1], L"STHeiti", 18, 400, kClearType, 0);
  MakeFont(f[2], L"Arial", 18, 400, kClearType, 0);
  MakeFont(f[3], L"Arial", 14, 400, kClearType, 0);
  MakeFont(f[4], L"Arial", 15, 400, kClearType, 0);
  MakeFont(f[5], L"Arial", smallHeight, 900, kClearType, 0);
  MakeFont(f[6], L"Verdana", big, 500, DEFAULT_QUALITY, 0);
  MakeFont(f[7], L"MS Gothic", big - 2, 600, kClearType, FF_SWISS);
  MakeFont(f[8], L"Arial", smallHeight, 400, kClearType, 0);
  MakeFont(f[9], L"MS Gothic", big, 600, kClearType, FF_SWISS);
}
