// The host program with the shipped config.ini and the real VantorV70B.dll in sysdlls\ (the
// test program folder mirrors the staged one; its Lathe_test.exe is Lathe.exe with the test
// switches that record the panel menu): the panel menu lists the Vantor family, the V70B panel
// starts in the pane, and a click on its real power key powers the controller and lights the
// mode lamp. The screenshot is kept in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "testsupport.h"

namespace {

using testsupport::ReadAll;

// A key of the panel (a Button with that control id) among the windows of the process.
HWND FindKey(DWORD pid, int id) { return testsupport::FindControl(pid, id, L"Button"); }

// Whether a lit (green) LED shows in the key's top-left corner, read from the top-level window
// the key is drawn in.
bool LedLit(HWND key) {
  HWND top = GetAncestor(key, GA_ROOT);
  RECT kr, tr;
  GetWindowRect(key, &kr);
  GetWindowRect(top, &tr);
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  if (!testsupport::CaptureWindow(top, w, h, px)) return false;
  for (int y = kr.top - tr.top; y < kr.top - tr.top + 14 && y < h; ++y)
    for (int x = kr.left - tr.left; x < kr.left - tr.left + 14 && x < w; ++x) {
      if (x < 0 || y < 0) continue;
      DWORD c = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      if (((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) < 80 && (c & 0xFF) < 80) return true;
    }
  return false;
}

// For a failure: the window the screen shows at the key's middle (another over it reads as the
// frame's pixels in a capture).
std::string WhatCoversKey(HWND key, DWORD pid) {
  RECT r{};
  GetWindowRect(key, &r);
  const POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  HWND top = GetAncestor(WindowFromPoint(mid), GA_ROOT);
  DWORD owner = 0;
  GetWindowThreadProcessId(top, &owner);
  char cls[64] = "", title[64] = "";
  GetClassNameA(top, cls, sizeof cls);
  GetWindowTextA(top, title, sizeof title);
  return std::string("the key's middle shows window ") + cls + " \"" + title + "\" of " +
         (owner == pid ? "the program" : "process " + std::to_string(owner)) +
         (top == GetAncestor(key, GA_ROOT) ? " (the key's own frame)" : "");
}

TEST(V70BInLathe, ShippedConfigStartsTheV70BPanelAndPowerOnLightsTheModeLamp) {
  std::wstring scratch = testsupport::ScratchDir(L"v70b_lathe");
  std::wstring menuLog = scratch + L"\\menu.log";
  testsupport::LatheRun lathe(menuLog);
  PROCESS_INFORMATION& pi = lathe.pi;
  ASSERT_TRUE(lathe.Started());
  HWND power = lathe.WaitForControl(3050, L"Button");
  if (!power) {
    lathe.Terminate();
    FAIL() << "no V70B panel in Lathe.exe";
  }
  HWND panel = GetParent(power);
  // Found while the panel may still be being made: its size, waited for.
  RECT rc{};
  testsupport::PumpUntil([&] { return GetClientRect(panel, &rc) && rc.right == 780 && rc.bottom == 670; });
  EXPECT_EQ(rc.right, 780);
  EXPECT_EQ(rc.bottom, 670);

  // The panel menu: the Vantor family with its four lathe models, V70B marked current (logged once
  // the frame has built it; a loaded machine takes a while).
  std::string menu;
  testsupport::PumpUntil([&] {
    menu = ReadAll(menuLog);
    const size_t at = menu.find("V70B|");
    return at != std::string::npos && menu.substr(at, menu.find('\n', at) - at).find('C') != std::string::npos &&
           menu.find("--\n") != std::string::npos;
  });
  EXPECT_NE(menu.find("Vantor|0|"), std::string::npos) << menu;
  for (const char* model : {"V50E|", "V70C|", "V70TI|"}) EXPECT_NE(menu.find(model), std::string::npos) << menu;
  EXPECT_NE(menu.find("V70B|"), std::string::npos) << menu;
  size_t v70b = menu.find("V70B|");
  if (v70b != std::string::npos) {
    EXPECT_NE(menu.substr(v70b, menu.find('\n', v70b) - v70b).find('C'), std::string::npos) << menu;
  }

  // Power on with a click on the real key: the JOG mode lamp lights.
  HWND jog = FindKey(pi.dwProcessId, 3036);
  if (!jog) {
    lathe.Terminate();
    FAIL() << "no JOG key";
  }
  EXPECT_FALSE(LedLit(jog));
  PostMessageW(power, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(power, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  const bool lit = testsupport::PumpUntil([&] { return LedLit(jog); });
  EXPECT_TRUE(lit) << WhatCoversKey(jog, pi.dwProcessId);
  HWND frame = GetAncestor(panel, GA_ROOT);
  testsupport::SaveWindowBmp(frame, testsupport::BinaryDir() + L"\\v70b_lathe_screenshot.bmp");

  PostMessageW(frame, WM_CLOSE, 0, 0);
}

}  // namespace
