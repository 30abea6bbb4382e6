// The host program with the shipped config.ini and both Vantor plug-ins in sysdlls\: the panel
// menu lists V70 in the Vantor family beside the V70B models, choosing it puts the V70 panel in the
// pane (marked current), and choosing V70B brings that panel back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testsupport.h"

namespace {

// The panel window of the process: the parent of the key with control id 3050.
HWND FindPanel(DWORD pid) {
  HWND key = testsupport::FindControl(pid, 3050, L"Button");
  return key ? GetParent(key) : nullptr;
}

// The panel whose client area has that size, waited for.
HWND WaitForPanel(HANDLE process, DWORD pid, int w, int h) {
  HWND found = nullptr;
  testsupport::PumpUntil(
      [&] {
        HWND panel = FindPanel(pid);
        RECT rc;
        if (panel && GetClientRect(panel, &rc) && rc.right == w && rc.bottom == h) found = panel;
        return found != nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
      },
      60000);
  return found;
}

// The command id of a model in the last menu recorded ("  name|id|flags"), 0 when missing.
int ModelCommand(const std::string& log, const std::string& model, std::string* flags = nullptr) {
  const size_t end = log.rfind("--\n");
  const size_t prev = end == std::string::npos || end == 0 ? std::string::npos : log.rfind("--\n", end - 1);
  const size_t begin = prev == std::string::npos ? 0 : prev + 3;
  size_t at = log.find(" " + model + "|", begin);
  if (at == std::string::npos) return 0;
  size_t bar = log.find('|', at);
  size_t bar2 = log.find('|', bar + 1);
  if (flags) *flags = log.substr(bar2 + 1, log.find('\n', bar2) - bar2 - 1);
  return std::stoi(log.substr(bar + 1, bar2 - bar - 1));
}

// A pixel of another process's window, read from its top-level window's DC as it shows.
COLORREF PixelOf(HWND hwnd, int x, int y) { return testsupport::ScreenPixel(hwnd, x, y); }

TEST(V70InLathe, TheVantorMenuListsV70AndSwitchesToItAndBack) {
  std::wstring scratch = testsupport::ScratchDir(L"v70_lathe");
  std::wstring menuLog = scratch + L"\\menu.log";
  DeleteFileW(menuLog.c_str());
  testsupport::LatheRun lathe(menuLog);
  PROCESS_INFORMATION& pi = lathe.pi;
  ASSERT_TRUE(lathe.Started());
  HWND v70b = WaitForPanel(pi.hProcess, pi.dwProcessId, 780, 670);
  if (!v70b) {
    lathe.Terminate();
    FAIL() << "no V70B panel in Lathe.exe";
  }
  HWND frame = GetAncestor(v70b, GA_ROOT);

  // One Vantor family holding the V70B models and V70, in the menu logged once the frame has
  // built it (a loaded machine takes a while).
  std::string menu;
  testsupport::PumpUntil([&] {
    menu = testsupport::ReadAll(menuLog);
    return ModelCommand(menu, "V70") != 0 && ModelCommand(menu, "V70B") != 0;
  });
  size_t family = menu.find("Vantor|0|");
  EXPECT_NE(family, std::string::npos) << menu;
  EXPECT_EQ(menu.find("Vantor|0|", family + 1), std::string::npos) << menu;
  std::string flags;
  const int v70 = ModelCommand(menu, "V70", &flags);
  const int v70bId = ModelCommand(menu, "V70B");
  ASSERT_NE(v70, 0) << menu;
  ASSERT_NE(v70bId, 0) << menu;
  EXPECT_EQ(flags.find('C'), std::string::npos) << menu;

  PostMessageW(frame, WM_COMMAND, MAKEWPARAM(v70, 0), 0);
  HWND panel = WaitForPanel(pi.hProcess, pi.dwProcessId, 710, 645);
  ASSERT_NE(panel, nullptr) << "the V70 panel did not come";
  // The menu's marks and the panel's first paint follow the switch; a loaded machine is slow.
  testsupport::PumpUntil([&] {
    menu = testsupport::ReadAll(menuLog);
    ModelCommand(menu, "V70", &flags);
    return flags.find('C') != std::string::npos;
  });
  EXPECT_NE(flags.find('C'), std::string::npos) << menu;
  // Its power key makes the screen live: the LCD turns from its dark blue to the screen colour.
  HWND power = GetDlgItem(panel, 3050);
  COLORREF lcd = CLR_INVALID;
  const bool dark = testsupport::PumpUntil([&] { return (lcd = PixelOf(panel, 31, 250)) == RGB(0x3D, 0x59, 0xAB); });
  EXPECT_TRUE(dark) << std::hex << lcd;
  PostMessageW(power, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(power, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  const bool live = testsupport::PumpUntil([&] { return (lcd = PixelOf(panel, 31, 250)) == RGB(0x33, 0xA1, 0xC9); });
  EXPECT_TRUE(live) << std::hex << lcd;
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  testsupport::SaveClientBmp(frame, testsupport::BinaryDir() + L"\\screenshots\\v70_in_lathe.bmp");

  PostMessageW(frame, WM_COMMAND, MAKEWPARAM(v70bId, 0), 0);
  EXPECT_NE(WaitForPanel(pi.hProcess, pi.dwProcessId, 780, 670), nullptr) << "the V70B panel did not come back";
  PostMessageW(frame, WM_CLOSE, 0, 0);
}

}  // namespace
