// The panel look: the layout, colours and fonts every page reads, their reset, and the layout
// for a host-given size.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "PageStyle.h"

namespace {

// Puts the shared look back to its defaults before and after each test. The layout, colours, style
// and table font are globals, so a host size or a font set left by one test would change the
// numbers the next one expects. Tests that need both set the size first and create the fonts after
// it, because the font heights follow the layout.
class LookTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPageLook(); }
  void TearDown() override { ResetPageLook(); }
  // Reads the height stored in the font object. GDI takes a positive value as a cell height, so
  // the results compare directly with layout entries.
  static int FontHeight(CFont& f) {
    LOGFONTW lf = {};
    f.GetLogFont(&lf);
    return lf.lfHeight;
  }
};

// The look as the module had it at load, taken before the first test runs.
struct LoadedLook : ::testing::Environment {
  // Static, so the tests can read the copy without the instance, which googletest owns and
  // deletes.
  static CPageLayout layout;
  static COLORREF colours[kPageColorCount];
  // Environments are set up before any fixture, so this copy precedes the first ResetPageLook.
  // Taken later, it would only compare the reset with its own result.
  void SetUp() override {
    layout = PageLayout;
    std::memcpy(colours, PageColors, sizeof colours);
  }
};
CPageLayout LoadedLook::layout;
COLORREF LoadedLook::colours[kPageColorCount];
::testing::Environment* const g_loadedLook = ::testing::AddGlobalTestEnvironment(new LoadedLook);

TEST_F(LookTest, ResetGivesBackTheLookOfAFreshLoad) {
  // Layout, fonts, one colour and the flag all leave their defaults first, so a reset that forgets
  // one of them fails below.
  ASSERT_TRUE(PageLayoutFromHostSize(1280, 1024));
  CreateVantorPageFonts();
  PageColors[3] = RGB(1, 2, 3);
  PageStyle.m_bFlag = 1;
  // Raw handles are kept because the reset empties the CFont objects, and the last check still
  // needs the old values.
  std::vector<HGDIOBJ> fonts = {PageTableFont.GetSafeHandle()};
  for (CFont& f : PageStyle.m_font)
    if (f.GetSafeHandle()) fonts.push_back(f.GetSafeHandle());
  // PageTableFont plus m_font[1] to m_font[9]; m_font[0] stays empty.
  ASSERT_EQ(10u, fonts.size());

  ResetPageLook();
  for (int i = 0; i < CPageLayout::kCount; ++i) EXPECT_EQ(LoadedLook::layout[i], PageLayout[i]) << "layout " << i;
  for (int i = 0; i < kPageColorCount; ++i) EXPECT_EQ(LoadedLook::colours[i], PageColors[i]) << "colour " << i;
  EXPECT_EQ(0, PageStyle.m_bFlag);
  EXPECT_EQ(nullptr, PageTableFont.GetSafeHandle());
  for (CFont& f : PageStyle.m_font) EXPECT_EQ(nullptr, f.GetSafeHandle());
  // GetObjectType gives 0 once a handle names no GDI object, which tells a deleted font from one
  // that was merely detached.
  for (HGDIOBJ h : fonts) EXPECT_EQ(0u, ::GetObjectType(h)) << "a font of the old look is still alive";
}

TEST_F(LookTest, TitlePagesAndLinesFillTheScreen) {
  // Whatever the size, the title line, the pages and the input and status lines stack up to the
  // screen's height, and the pages and the run information fill its width.
  const std::pair<int, int> sizes[] = {{0, 0}, {1280, 1024}, {1920, 1080}, {1366, 768}, {800, 600}, {3840, 2160},
                                       {333, 211}};
  for (const auto& size : sizes) {
    ResetPageLook();
    // The 0x0 entry stands for the default look, for which only the two sums are checked.
    if (size.first > 0) {
      ASSERT_TRUE(PageLayoutFromHostSize(size.first, size.second));
    }
    const CPageLayout& L = PageLayout;
    // At 1280x1024 this is 81 + 781 + 2 * 81 = 1024. Sizes like 333x211 do not divide evenly, so a
    // pixel lost to rounding would break the sum.
    EXPECT_EQ(L.nScreenHeight, L.nTitleHeight + L.nPageHeight + 2 * L.nLineHeight) << size.first << "x" << size.second;
    EXPECT_EQ(L.nScreenWidth, L.nPageWidth + L.nRuninfoWidth) << size.first << "x" << size.second;
    if (size.first > 0) {
      EXPECT_EQ(size.first, L.nScreenWidth);
      EXPECT_EQ(size.second, L.nScreenHeight);
      EXPECT_GT(L.nSmallFontHeight, 0) << size.first << "x" << size.second;
      EXPECT_LE(L.nFontHeight, L.nLineHeight) << size.first << "x" << size.second;
    }
  }
}

TEST_F(LookTest, HostSizeRecomputesTheLayout) {
  ASSERT_TRUE(PageLayoutFromHostSize(1280, 1024));
  struct Want {
    int index, value;
  };
  // Pairs of layout index and value; across the screen, 972 + 308 = 1280.
  const Want wants[] = {
      {0, 972}, {3, 81}, {1, 781}, {7, 962}, {6, 5}, {8, 308}, {10, 1024}, {11, 1280}, {2, 0}, {9, 0}, {13, 0},
      {15, 81}, {16, 73}, {17, 53},
      // untouched
      {4, 16}, {5, 339}, {12, 15}, {14, 16},
  };
  for (const Want& w : wants) EXPECT_EQ(w.value, PageLayout[w.index]) << w.index;

  CreateVantorPageFonts();
  // The heights come from entries 16 and 17, 73 and 53, except m_font[7], which is 2 lower: 71
  // here, 13 beside 15 by default.
  EXPECT_EQ(73, FontHeight(PageTableFont));
  EXPECT_EQ(53, FontHeight(PageStyle.m_font[5]));
  EXPECT_EQ(73, FontHeight(PageStyle.m_font[6]));
  EXPECT_EQ(71, FontHeight(PageStyle.m_font[7]));
  EXPECT_EQ(53, FontHeight(PageStyle.m_font[8]));
  EXPECT_EQ(73, FontHeight(PageStyle.m_font[9]));
}

TEST_F(LookTest, NoHostSizeKeepsTheDefaults) {
  const std::pair<int, int> sizes[] = {{0, 1024}, {1280, 0}, {0, 0}, {-1280, 1024}, {1280, -5}};
  for (const auto& s : sizes) {
    EXPECT_FALSE(PageLayoutFromHostSize(s.first, s.second)) << s.first << "x" << s.second;
    // A usable width with a bad height, as in 1280x-5, must not be half applied: the page width
    // stays 220.
    EXPECT_EQ(220, PageLayout.nPageWidth);
    EXPECT_EQ(15, PageLayout.nFontHeight);
  }
}

TEST_F(LookTest, DefaultFonts) {
  CreateVantorPageFonts();
  EXPECT_EQ(nullptr, PageStyle.m_font[0].GetSafeHandle());
  struct Want {
    int font;
    int height;
    int weight;
    const wchar_t* face;
    BYTE quality;
    BYTE pitch;
  };
  const Want wants[] = {
      {1, 18, 400, L"STHeiti", 5, 0}, {2, 18, 400, L"Arial", 5, 0},   {3, 14, 400, L"Arial", 5, 0},
      {4, 15, 400, L"Arial", 5, 0},   {5, 14, 900, L"Arial", 5, 0},   {6, 15, 500, L"Verdana", 0, 0},
      {7, 13, 600, L"MS Gothic", 5, 0x20}, {8, 14, 400, L"Arial", 5, 0}, {9, 15, 600, L"MS Gothic", 5, 0x20},
  };
  for (const Want& w : wants) {
    LOGFONTW lf = {};
    ASSERT_NE(nullptr, PageStyle.m_font[w.font].GetSafeHandle()) << w.font;
    // GetLogFont returns what was asked for at creation, not the face GDI substitutes, so the
    // named fonts need not be installed.
    PageStyle.m_font[w.font].GetLogFont(&lf);
    EXPECT_EQ(w.height, lf.lfHeight) << w.font;
    EXPECT_EQ(w.weight, lf.lfWeight) << w.font;
    EXPECT_STREQ(w.face, lf.lfFaceName) << w.font;
    EXPECT_EQ(w.quality, lf.lfQuality) << w.font;
    EXPECT_EQ(w.pitch, lf.lfPitchAndFamily) << w.font;
    EXPECT_EQ(0, lf.lfCharSet) << w.font;
  }
  EXPECT_EQ(15, FontHeight(PageTableFont));

  // A second panel replaces the fonts and frees the first ones.
  HGDIOBJ first = PageStyle.m_font[7].GetSafeHandle();
  CreateVantorPageFonts();
  EXPECT_NE(first, PageStyle.m_font[7].GetSafeHandle());
  EXPECT_EQ(0u, ::GetObjectType(first));
}

}  // namespace
