// The host program with the shipped config.ini and the real plug-ins: the panel menu lists the
// Caldex family with its lathe model; choosing C5T starts the Caldex panel in the pane, at the
// size of its picture, and choosing V70B again brings the Vantor panel back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testsupport.h"

namespace {

using testsupport::ReadAll;

using testsupport::FindControl;

// The command id of a menu item "name|id|flags" in the recorded menu; 0 when absent.
unsigned MenuId(const std::string& menu, const std::string& name) {
  size_t at = menu.rfind(" " + name + "|");
  if (at == std::string::npos) return 0;
  at += name.size() + 2;
  return static_cast<unsigned>(std::stoul(menu.substr(at, menu.find('|', at) - at)));
}

// A pixel as the screen shows it, read from the top-level window's DC; the panel grey it is
// compared with reads the same as a COLORREF.
using testsupport::ScreenPixel;

TEST(CaldexInLathe, PanelMenuListsTheFamilyAndSwitchesToC5TAndBack) {
  std::wstring scratch = testsupport::ScratchDir(L"caldex_lathe");
  std::wstring menuLog = scratch + L"\\menu.log";
  DeleteFileW(menuLog.c_str());
  testsupport::LatheRun lathe(menuLog);
  PROCESS_INFORMATION& pi = lathe.pi;
  ASSERT_TRUE(lathe.Started());
  // The shipped config starts the V70B panel (its soft-key strip is not the Caldex mode bar).
  HWND power = lathe.WaitForControl(3050, L"Button");
  if (!power) {
    lathe.Terminate();
    FAIL() << "no panel in Lathe.exe";
  }
  HWND frame = GetAncestor(power, GA_ROOT);
  // The menu is logged once the frame has built it; a loaded machine takes a while.
  std::string menu;
  testsupport::PumpUntil([&] {
    menu = ReadAll(menuLog);
    return menu.find("Vantor|0|") != std::string::npos && menu.find("--\n") != std::string::npos;
  });
  EXPECT_NE(menu.find("CALDEX|0|"), std::string::npos) << menu;
  const unsigned c5t = MenuId(menu, "C5T"), v70b = MenuId(menu, "V70B");
  ASSERT_NE(c5t, 0u) << menu;
  ASSERT_NE(v70b, 0u) << menu;

  PostMessageW(frame, WM_COMMAND, MAKEWPARAM(c5t, 0), 0);
  HWND modeBar = lathe.WaitForControl(1075, L"Static", 30000);
  ASSERT_NE(modeBar, nullptr) << "the Caldex panel did not start";
  HWND panel = GetParent(modeBar);
  // Found while the panel is still being made: wait until the host shows it at its size.
  RECT rc{};
  testsupport::PumpUntil([&] {
    return IsWindowVisible(panel) && GetClientRect(panel, &rc) && rc.right == 857 && rc.bottom == 735 &&
           FindControl(pi.dwProcessId, 2068, L"Button");
  });
  EXPECT_EQ(rc.right, 857);
  EXPECT_EQ(rc.bottom, 735);
  // The soft-key row of the Caldex panel is there; the menu marks C5T current (logged after the
  // command).
  EXPECT_NE(FindControl(pi.dwProcessId, 2068, L"Button"), nullptr);
  std::string after, c5tLine;
  testsupport::PumpUntil([&] {
    after = ReadAll(menuLog);
    const size_t at = after.rfind("C5T|");
    c5tLine = at == std::string::npos ? "" : after.substr(at, after.find('\n', at) - at);
    return c5tLine.find('C', 3) != std::string::npos;
  });
  ASSERT_NE(after.rfind("C5T|"), std::string::npos);
  EXPECT_NE(c5tLine.find('C', 3), std::string::npos) << after;

  // Power on with a click on the panel's own key: the screen shows the page's own background (below
  // the position page's coordinate table, above its display blocks), not the dark glass.
  HWND caldexPower = GetDlgItem(panel, 3050);
  ASSERT_NE(caldexPower, nullptr);
  const DWORD glass = ScreenPixel(panel, 300, 237);
  EXPECT_NE(glass, 0x000000u);
  PostMessageW(caldexPower, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(caldexPower, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  DWORD screen = glass;
  testsupport::PumpUntil([&] { return (screen = ScreenPixel(panel, 300, 237)) == 0x000000u; });
  EXPECT_EQ(screen, 0x000000u);
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  const std::wstring shot = shots + L"\\caldex_lathe_c5t.bmp";
  testsupport::SaveWindowBmp(GetAncestor(panel, GA_ROOT), shot);

  PostMessageW(frame, WM_COMMAND, MAKEWPARAM(v70b, 0), 0);
  const bool back = testsupport::PumpUntil(
      [&] { return !FindControl(pi.dwProcessId, 1075, L"Static") && FindControl(pi.dwProcessId, 3050, L"Button"); },
      60000);
  EXPECT_TRUE(back) << "the V70B panel did not come back";
  PostMessageW(frame, WM_CLOSE, 0, 0);
}

}  // namespace
