// What a second module sees, as a plug-in beside the host: panel_testmodule.dll has its own
// copies of the registered messages, the picture holder and the operator key (without the
// keyboard key) and its own resources under ids this program also uses.
#include <gtest/gtest.h>

#include <cstddef>

#include "PngBitmap.h"
#include "RegisteredMessages.h"
#include "testsupport.h"

namespace {

// Resource ids of second_module_test.rc.
enum {
  kPngPixels = 301,  // only in this program
  kPngPanel = 302,   // here 850 x 520; the module's is 20 x 10
};

// The test module (panel_testmodule.dll), loaded once: a second module with its own copies of
// the registered messages, the picture holder and the operator key.
HMODULE TestModule() {
  static HMODULE module = ::LoadLibraryW(L"panel_testmodule.dll");
  return module;
}

template <class F>
F ModuleExport(const char* name) {
  HMODULE module = TestModule();
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

TEST(RegisteredMessages, EveryModuleGetsTheSameDistinctNumbers) {
  const UINT ours[] = {WM_CTRLEDIT_KILL_FOCUS, WM_CTRLEDIT_VK_ESCAPE, WM_CTRLEDIT_VK_RETURN, WM_LC_COMBO_SELECTION,
                       WM_LC_EDIT_END,         WM_LC_CHECKBOX_CLICKED, WM_LC_SCROLLDOWN,     WM_LC_SCROLLUP,
                       WM_LC_SYNCCLICKDOWN,    WM_LC_SYNCCLICKUP,      WM_LC_SETVISIBLEITEM};
  auto messages = ModuleExport<void (*)(UINT*)>("TestModule_Messages");
  ASSERT_NE(nullptr, messages) << "panel_testmodule.dll";
  UINT theirs[11] = {};
  messages(theirs);
  for (size_t i = 0; i < 11; ++i) {
    // A plug-in loaded later talks to windows of another module with the same numbers.
    EXPECT_EQ(ours[i], theirs[i]) << "message " << i;
    // In the registered range: no panel's or page's WM_USER or WM_APP message can collide.
    EXPECT_GE(ours[i], 0xC000u) << "message " << i;
    EXPECT_LE(ours[i], 0xFFFFu) << "message " << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(ours[j], ours[i]) << "messages " << j << " and " << i;
  }
  EXPECT_TRUE(IsListCellEventMessage(WM_LC_EDIT_END));
  EXPECT_TRUE(IsListCellEventMessage(WM_LC_CHECKBOX_CLICKED));
  for (UINT plain : {WM_LC_SCROLLDOWN, WM_LC_SETVISIBLEITEM, WM_CTRLEDIT_VK_RETURN})
    EXPECT_FALSE(IsListCellEventMessage(plain)) << plain;
  const int alive = ListCellEvent::Alive();
  DeleteListCellEvent(0);  // a null record is fine
  DeleteListCellEvent(reinterpret_cast<WPARAM>(new ListCellEvent));
  EXPECT_EQ(alive, ListCellEvent::Alive());
}


TEST(PngBitmap, ResourcesComeFromTheModuleThatHoldsTheWidget) {
  // Both modules have a picture 302: the program's is the 850 x 520 panel face, the module's a
  // 20 x 10 one. Each holder reads its own module's.
  auto pngSize = ModuleExport<BOOL (*)(UINT, SIZE*)>("TestModule_PngSize");
  ASSERT_NE(nullptr, pngSize) << "panel_testmodule.dll";
  SIZE theirs = {0, 0};
  ASSERT_TRUE(pngSize(kPngPanel, &theirs));
  EXPECT_EQ(20, theirs.cx);
  EXPECT_EQ(10, theirs.cy);
  CPngBitmap png;
  SIZE ours = {0, 0};
  ASSERT_TRUE(png.LoadFromResource(kPngPanel, &ours));
  EXPECT_EQ(850, ours.cx);
  EXPECT_EQ(520, ours.cy);
  // A picture only the program has is missing in the module.
  SIZE none = {7, 7};
  EXPECT_FALSE(pngSize(kPngPixels, &none));
  EXPECT_EQ(7, none.cx);
}

TEST(KeyModule, TheOperatorKeyLinksWithoutTheKeyboardKey) {
  // The module holds CCustomButton and not CButtonEx: it loads, and its key has its lamp colour.
  auto lamp = ModuleExport<COLORREF (*)()>("TestModule_KeyLampColour");
  ASSERT_NE(nullptr, lamp) << "panel_testmodule.dll";
  EXPECT_EQ(0x00FF00u, lamp());
}

}  // namespace
