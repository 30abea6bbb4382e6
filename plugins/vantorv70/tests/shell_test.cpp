// The VantorV70 plug-in as the host sees it: loaded in the test host, its seventeen exports called
// in the host's orders, with the real controller core, its call log and the drawn pixels.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "V70Panel.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;
using v70btest::CoreCalls;
using v70btest::Fields;

using v70test::TestDll;
std::wstring ShippedDll() { return testsupport::StageDir() + L"\\sysdlls\\VantorV70.dll"; }

void WriteText(const std::wstring& path, const std::string& utf8) { ASSERT_TRUE(testsupport::WriteAll(path, utf8)); }

class V70Shell : public v70test::V70Panel {};

TEST(V70Exports, ShippedDllHasTheSeventeenEntryPointsAndNoInspection) { v70btest::ExpectExports(ShippedDll(), TestDll()); }

TEST_F(V70Shell, OneModelForLatheAndMillWithAndWithoutLamps) {
  for (int kind : {0, 1}) {
    for (bool lamps : {false, true}) {
      conTestSetMachineKind(kind);
      SysPluginInfo info;
      memset(&info, 0xCD, sizeof info);
      host_->MenuOrder(lamps, &info);
      EXPECT_EQ(std::wstring(info.family), L"Vantor");
      ASSERT_EQ(info.count, 1) << kind << lamps;
      EXPECT_EQ(std::wstring(info.entries[0].name), L"V70");
      EXPECT_EQ(info.entries[0].subSysId, 0);
      EXPECT_EQ(info.entries[0].variantCount, 0);
      EXPECT_EQ(info.entries[0].name[15], L'\0');
      delete[] info.entries;
    }
  }
}

TEST_F(V70Shell, OwnSizeWithoutAHostSizeAndAnyModelByte) {
  const std::pair<int, int> sizes[] = {{0, 0}, {0, 700}, {900, 0}};
  const uint8_t models[] = {0, 7, 255};
  for (int i = 0; i < 3; ++i) {
    auto s = Start(models[i], sizes[i].first, sizes[i].second);
    ASSERT_NE(s.panel, nullptr);
    RECT rc;
    GetWindowRect(panel_, &rc);
    EXPECT_EQ(rc.right - rc.left, 710);
    EXPECT_EQ(rc.bottom - rc.top, 645);
    auto f = State();
    EXPECT_EQ(f[L"layout"], L"710,645,240,30,214,15,41,184,15,14,0");
    EXPECT_EQ(f[L"panelid"], L"1000");
    EXPECT_EQ(f[L"page"], L"1");
    EXPECT_EQ(f[L"powered"], L"0");
    EXPECT_EQ(f[L"lcd"], L"30,41,270,255");
    // Text, heavy, soft-key, key, Verdana, bold, screen, fixed fonts; the LCD font a tenth of
    // the page area.
    EXPECT_EQ(f[L"fonts"], L"15,14,18,18,15,15,15,15,18");
    // The title row is the child rectangle the host asks for.
    int l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(host_->sysGetChildRect(&l, &t, &r, &b), 710);
    // The soft keys lie under the screen: a person reaches every page with the mouse.
    for (int id : {3050, 3051, 3052, 3053, 3049, 4000, 4002, 2008, 2054, 3031, 3025, 2001, 2004, 2007})
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel_, id))) << id;
    // Hidden in the template: ALT, GRA, IND, the Y and corner jog keys, lamps 4001/4003.
    for (int id : {2050, 2046, 2048, 3023, 3029, 4001, 4003})
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel_, id))) << id;
    // Unpowered: the screen shows nothing yet.
    EXPECT_EQ(f[L"shown"], L"title:0 ref:0 strip:0 input:0");
    EXPECT_EQ(f[L"pages"], L"");
    host_->StopPanel();
  }
}

TEST_F(V70Shell, HostSizeRecomputesTheLayoutAndHidesTheStandardControls) {
  auto s = Start(0, 1920, 1080);
  ASSERT_NE(s.panel, nullptr);
  RECT rc;
  GetWindowRect(panel_, &rc);
  EXPECT_EQ(rc.right - rc.left, 2070);
  EXPECT_EQ(rc.bottom - rc.top, 1230);
  auto f = State();
  EXPECT_EQ(f[L"layout"], L"2070,1230,1920,0,1080,86,0,908,79,38,1");
  EXPECT_EQ(f[L"lcd"], L"0,0,1920,1080");
  for (int id : {3050, 3051, 3049, 4000, 2008, 2054, 3031, 3025, 1053})
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel_, id))) << id;
  // The screen fills the host's size from the corner, unpowered.
  EXPECT_EQ(testsupport::ClientPixel(panel_, 2, 2), RGB(0x3D, 0x59, 0xAB));
  EXPECT_EQ(testsupport::ClientPixel(panel_, 900, 700), RGB(0x3D, 0x59, 0xAB));
}

TEST_F(V70Shell, StartSequenceInOrderAndAlwaysInEmergencyStop) {
  // The core may come up released or already stopped; the panel starts stopped either way and
  // never releases a stop the core already has.
  for (bool stoppedBefore : {false, true}) {
    if (conIsEStop() != stoppedBefore) conEmergencyStop();
    conTestClearLog();
    Start();
    const auto calls = CoreCalls({L"conSwitchSystem", L"conSetSystemHwnd", L"conSetSystem", L"conSetRapid",
                                  L"conSysModeSelect", L"conSetCurAxis", L"conSetFeedrate", L"conSel_100P",
                                  L"conSel_X1000", L"conSetSpRate", L"conInitPos", L"conResetCodeParam",
                                  L"conResetControlParam", L"conEmergencyStop"});
    std::wstring got;
    for (const auto& c : calls) got += (c.compare(0, 16, L"conSetSystemHwnd") == 0 ? L"conSetSystemHwnd" : c) + L" ";
    EXPECT_EQ(got,
              L"conSwitchSystem(\"vantor\\V70\", \"coderule\\melvar.cmt\", \"coderule\\melvar_macro.cmt\") "
              L"conSetSystemHwnd conSetSystem(2) conSetRapid(0) conSysModeSelect(-1) conSetCurAxis(0) "
              L"conSetFeedrate(&1.0000) conSel_100P() conSel_X1000() conSetSpRate(&1.0000) conInitPos() "
              L"conResetCodeParam() conResetControlParam() " +
                  std::wstring(stoppedBefore ? L"" : L"conEmergencyStop() "));
    EXPECT_TRUE(conIsEStop());
    // The key shows it: a click releases the stop.
    Click(3049);
    EXPECT_FALSE(conIsEStop());
    host_->StopPanel();
  }
}

TEST_F(V70Shell, NoticeTextsAreGivenBackOnce) {
  Start();
  const int before = conTestOutstandingBlocks();
  for (UINT m : {WM_SYS_ABS_POS, WM_SYS_REL_POS, WM_SYS_DIST_TO_GO, WM_SYS_SPARE_TEXT, WM_SYS_MACH_POS, WM_SYS_CUT_TIME})
    conTestNotify(m, 0, L"12.500", 1);
  testsupport::PumpMessages();
  EXPECT_EQ(conTestOutstandingBlocks(), before);
  EXPECT_EQ(conTestRefusedFrees(), 0);
}

TEST_F(V70Shell, ThePictureLiesUnderTheKeys) {
  Start();
  // Each key sits on its dark bed of the picture, one pixel wider on every side.
  for (int id : {2008, 2039, 2054, 2047, 3006, 3003, 3031, 3042, 3046, 3016, 3012, 3009, 3021, 3048, 3025, 3030}) {
    RECT rc;
    HWND key = GetDlgItem(panel_, id);
    GetWindowRect(key, &rc);
    MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(testsupport::ClientPixel(panel_, rc.left - 1, rc.top + 10), RGB(40, 44, 50)) << id;
    EXPECT_EQ(testsupport::ClientPixel(panel_, rc.right, rc.bottom - 10), RGB(40, 44, 50)) << id;
  }
}

TEST_F(V70Shell, PowerTurnsTheScreenOnAndOff) {
  Start();
  const int x = 150, y = 150;  // inside the LCD rectangle, outside every page
  EXPECT_EQ(testsupport::ClientPixel(panel_, 20, 20) == RGB(0xAB, 0x59, 0x3D), false);
  EXPECT_EQ(testsupport::ClientPixel(panel_, x, 248), RGB(0x3D, 0x59, 0xAB));  // 0xAB593D
  Click(3049);  // the emergency stop it starts in released first: pressed, it is shown as an alarm
  Click(3050);
  auto f = State();
  EXPECT_EQ(f[L"powered"], L"1");
  EXPECT_EQ(f[L"shown"], L"title:1 ref:1 strip:0 input:0");
  EXPECT_EQ(f[L"pages"], L"pos");
  EXPECT_EQ(f[L"title"], L"现在位置(绝对坐标)|O0000|N0000");
  // JOG mode, rate 100 %, feed override 100 %: their lamps lit.
  EXPECT_EQ(f[L"ref"], L"手动方式");
  // (The spindle-stop lamp 3008 follows the core's spindle notice, whenever that comes.)
  std::wstring leds = f[L"leds"];
  if (leds.compare(0, 5, L"3008,") == 0) leds.erase(0, 5);
  EXPECT_EQ(leds, L"3017,3036,3046");
  EXPECT_TRUE(conSysModeCmp(6));
  // The screen's own colour where no page covers it: the REF row's neighbour is the input row.
  EXPECT_EQ(testsupport::ClientPixel(panel_, 31, 250), RGB(0x33, 0xA1, 0xC9));  // 0xC9A133
  Click(3051);
  f = State();
  EXPECT_EQ(f[L"powered"], L"0");
  EXPECT_EQ(f[L"pages"], L"");
  EXPECT_EQ(f[L"shown"], L"title:0 ref:0 strip:0 input:0");
  EXPECT_EQ(f[L"leds"], L"");
  EXPECT_EQ(testsupport::ClientPixel(panel_, 31, 250), RGB(0x3D, 0x59, 0xAB));
  (void)x;
  (void)y;
}

TEST_F(V70Shell, KeyLampFollowsTheMouseByPressMode) {
  Start();
  Click(3050);
  // After power on the rate keys light while held (mode 1); mode keys keep their lamp (mode 2).
  struct Case {
    int id, mode;
    int heldLed, releasedLed;
  } cases[] = {{3043, 1, 1, 0}, {3031, 2, 0, 0}, {3036, 2, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(host_->Command(L"press-mode", c.id), c.mode) << c.id;
    HWND key = GetDlgItem(panel_, c.id);
    SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(host_->Command(L"led", c.id), c.heldLed) << c.id;
    // The lamp (a 5-pixel circle at (31, 1) from the key's corner) as drawn.
    UpdateWindow(key);
    const COLORREF lit = testsupport::ClientPixel(key, 33, 4);
    EXPECT_EQ(lit == RGB(0, 0xFF, 0), c.heldLed == 1) << c.id;
    ReleaseCapture();
    SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(host_->Command(L"led", c.id), c.releasedLed) << c.id;
    testsupport::PumpMessages();
  }
  // Power off puts the power-on keys back to mode 2: a click leaves their lamp dark.
  Click(3051);
  EXPECT_EQ(host_->Command(L"press-mode", 3043), 2);
  HWND key = GetDlgItem(panel_, 3043);
  SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(host_->Command(L"led", 3043), 0);
  SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

TEST_F(V70Shell, SoftKeyStripCellsAndHighlight) {
  Start();
  std::wstring cells;
  EXPECT_EQ(host_->Command(L"strip-cells", 0, &cells), 15);
  EXPECT_EQ(cells, L"4-43 52-91 100-139 148-187 196-235");  // left and right edges
  auto f = State();
  EXPECT_EQ(f[L"softkeys"], L" 位置 | 程序 | 偏置 | 参数 | 诊断 ");
  EXPECT_EQ(f[L"highlights"], L"00000");
  host_->Command(L"show-strip");
  HWND strip = GetDlgItem(panel_, 1062);
  // Columns x0..x1 of the strip as drawn.
  auto columns = [strip](int x0, int x1) {
    int w = 0, h = 0;
    std::basic_string<DWORD> px;
    EXPECT_TRUE(testsupport::CaptureClient(strip, w, h, px));
    std::basic_string<DWORD> out;
    for (int y = 0; y < h; ++y) out += px.substr(static_cast<size_t>(y * w + x0), static_cast<size_t>(x1 - x0));
    return out;
  };
  host_->Command(L"highlight", 7);  // out of range: F1
  EXPECT_EQ(State()[L"highlights"], L"10000");
  const auto f2Plain = columns(52, 91), f2Brackets = columns(43, 52);
  host_->Command(L"highlight", 1);
  EXPECT_EQ(State()[L"highlights"], L"01000");
  // Only the caption cell of F2 changes: inverted, its brackets as they were.
  EXPECT_NE(columns(52, 91), f2Plain);
  EXPECT_EQ(columns(43, 52), f2Brackets);
  EXPECT_EQ(testsupport::ClientPixel(strip, 53, 0), RGB(0xFA, 0xFA, 0xFA));
  EXPECT_EQ(testsupport::ClientPixel(strip, 5, 0), RGB(0x33, 0xA1, 0xC9));
  EXPECT_EQ(testsupport::ClientPixel(strip, 101, 0), RGB(0x33, 0xA1, 0xC9));
}

// The soft-key buttons are hidden: the strip's slots are where a pointer reaches F1 to F5. A click
// on a slot does what the key's command does, so the parameter page and 设置1-3 need no command.
TEST_F(V70Shell, ClicksOnTheSoftKeyStripActAsTheSoftKeys) {
  Start();
  Click(3050);
  if (conIsEStop()) Click(3049);
  ASSERT_TRUE(conIsPowerOn());
  host_->Command(L"show-strip");
  HWND strip = GetDlgItem(panel_, 1062);
  ASSERT_NE(strip, nullptr);
  RECT rc{};
  GetClientRect(strip, &rc);
  // Middle of key k's caption cell; the pointer finds the strip there, not the panel under it.
  auto at = [&](int k) { return POINT{rc.right * (10 * k + 5) / 50, rc.bottom / 2}; };
  auto press = [&](POINT down, POINT up) {
    SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    SendMessageW(strip, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    testsupport::PumpMessages();
  };
  auto command = [&](int id) {
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel_, id)));
    testsupport::PumpMessages();
  };
  auto seen = [&]() {
    auto f = State();
    // Highlights and title left out: the position and program pages show the view they kept,
    // which each visit moves on.
    return f[L"page"] + L"/" + f[L"pages"] + L"/" + f[L"menu"] + L"/" + f[L"softkeys"] + L"/" + f[L"shown"];
  };
  for (int k = 0; k < 5; ++k) {
    POINT p = at(k);
    ClientToScreen(strip, &p);
    EXPECT_EQ(WindowFromPoint(p), strip) << k;
  }
  // The parameter page by clicks alone: after power on the soft keys choose pages; F4 of the first menu.
  EXPECT_EQ(State()[L"menu"], L"0,1");
  press(at(3), at(3));
  auto f = State();
  EXPECT_EQ(f[L"page"], L"4");
  EXPECT_EQ(f[L"pages"], L"par");
  // Menu level, first menu: each slot against its command (2002 + k), from the same start.
  for (int k = 0; k < 5; ++k) {
    command(2001);
    const std::wstring menu = seen();
    press(at(k), at(k));
    const std::wstring clicked = seen();
    EXPECT_NE(clicked, menu) << k;
    command(2001);
    command(2002 + k);
    EXPECT_EQ(seen(), clicked) << k;
  }
  // Released over another slot, or pressed on nothing: no key.
  command(2001);
  const std::wstring menu = seen();
  press(at(0), at(1));
  EXPECT_EQ(seen(), menu);
  press(POINT{rc.right + 5, 1}, POINT{rc.right + 5, 1});
  EXPECT_EQ(seen(), menu);
  // F1 at menu level: the position page, F1 lit.
  press(at(0), at(0));
  f = State();
  EXPECT_EQ(f[L"pages"], L"pos");
  EXPECT_EQ(f[L"menu"], L"0,0");
  EXPECT_EQ(f[L"highlights"], L"10000");
  // The setting page's views through its F1 to F3 slots.
  Click(2047);
  host_->Command(L"show-strip");
  for (int k : {2, 0, 1, 2}) {
    press(at(k), at(k));
    f = State();
    EXPECT_EQ(f[L"pages"], L"set") << k;
    EXPECT_EQ(f[L"highlights"].substr(0, 3), std::wstring(L"000").replace(static_cast<size_t>(k), 1, L"1")) << k;
  }
}

TEST_F(V70Shell, EveryOperatorKeyOfThePanelHasItsPicture) {
  Start();
  // The shipped pictures of the family and this panel's own, found through the module folder.
  EXPECT_EQ(State()[L"pictures"],
            L"3000,3001,3002,3003,3004,3005,3006,3007,3008,3009,3010,3011,3012,3015,3016,3017,3018,3019,3020,3021,"
            L"3022,3025,3026,3027,3030,3031,3032,3033,3034,3035,3036,3037,3038,3039,3040,3041,3042,3043,3044,3045,"
            L"3046,3047,3048");
}

TEST_F(V70Shell, ImportWithoutAPanelShowsTheBoxAndChangesNothing) {
  WriteText(dir_ + L"\\part.nc", "O0001\nG00 X10\nM30\n");
  conTestClearLog();
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  ASSERT_EQ(boxes_->boxes.size(), 1u);
  EXPECT_EQ(boxes_->boxes[0].text, conSysLoadLanString2(L"APP_WARNING_SWITCH"));
  boxes_->boxes.clear();
  EXPECT_EQ(conTestCountCalls(L"conSysOpenFile"), 0);
  EXPECT_EQ(conTestCountCalls(L"conSysWriteFile"), 0);
}

TEST_F(V70Shell, ImportWithTheControllerProgramShowsTheLines) {
  Start();
  WriteText(dir_ + L"\\part.nc", "O0001\nG00 X10\nM30\n");
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  // No current program: kept under the first free name, without asking.
  EXPECT_TRUE(boxes_->boxes.empty());
  auto f = State();
  EXPECT_EQ(f[L"prglines"], L"3");
  EXPECT_EQ(f[L"prg"].substr(0, 5), L"O0001");
  EXPECT_NE(testsupport::ReadAll(dir_ + L"\\programs\\O0001.cnc").find("G00 X10"), std::string::npos);
}

TEST_F(V70Shell, ImportOverAStoredProgramAsksAndKeepsBothTexts) {
  WriteText(dir_ + L"\\part.nc", "O1234\nG00 X42 Z2\nM30\n");
  struct Case {
    int answer;
    std::wstring keptAs;
    std::wstring o5Holds;
  } cases[] = {{IDNO, L"O0006", L"G00 X1"}, {IDYES, L"O0005", L"G00 X42 Z2"}};
  for (const Case& c : cases) {
    boxes_->answer = c.answer;
    Start();
    ASSERT_TRUE(conSysWriteFileForChar(L"O0005", L"O0005\nG00 X1", 0));
    conSysDelCncNumInArray(L"O0006");
    ASSERT_NE(conSysOpenNCForFormattedStr(L"O0005", 5, 0), nullptr);
    host_->Command(L"set-program", 5);
    host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
    ASSERT_EQ(boxes_->boxes.size(), 1u);
    EXPECT_NE(boxes_->boxes[0].text.find(L"O0005"), std::wstring::npos);
    boxes_->boxes.clear();
    auto f = State();
    EXPECT_EQ(f[L"prglines"], L"3");
    EXPECT_EQ(f[L"prg"].substr(0, 5), c.keptAs);
    // The name where the panel shows it: the title, the position page's program cell, and the
    // directory lists every stored program.
    EXPECT_EQ(f[L"title"].substr(f[L"title"].find(L'|') + 1, 5), c.keptAs);
    EXPECT_EQ(f[L"postable"].substr(0, 5), c.keptAs);
    EXPECT_NE(f[L"directory"].find(L"O0005"), std::wstring::npos) << v70btest::Narrow(f[L"directory"]);
    EXPECT_NE(f[L"directory"].find(c.keptAs), std::wstring::npos) << v70btest::Narrow(f[L"directory"]);
    std::string kept = testsupport::ReadAll(dir_ + L"\\programs\\" + c.keptAs + L".cnc");
    EXPECT_NE(kept.find("G00 X42 Z2"), std::string::npos) << v70btest::Narrow(c.keptAs);
    std::string o5 = testsupport::ReadAll(dir_ + L"\\programs\\O0005.cnc");
    EXPECT_NE(o5.find(v70btest::Narrow(c.o5Holds)), std::string::npos);
    host_->StopPanel();
  }
}

// Import over the open program, kept under the next free name: behind the question the page still
// shows the open program under its name, text and pixels; after it, the file's text under the name
// chosen, on the screen at once (not only once the page is shown again).
TEST_F(V70Shell, ImportAsksBeforeShowingAndThenShowsTheTextUnderTheChosenName) {
  Start();
  ASSERT_TRUE(conSysWriteFileForChar(L"O0005", L"O0005\nG00 X1", 0));
  conSysDelCncNumInArray(L"O0006");
  Click(3050);
  Click(3031);  // EDIT
  Click(2041);  // PRG
  for (int key : {2008, 2038, 2038, 2038, 2032, 3002}) Click(key);  // O0005, cursor down: opened
  ASSERT_EQ(State()[L"prg"].substr(0, 5), L"O0005");
  const std::wstring opened = State()[L"prgtext"];
  ASSERT_NE(opened.find(L"G00 X1"), std::wstring::npos) << v70btest::Narrow(opened);
  HWND text = testsupport::FindChildWindow(panel_, [](HWND h) { return GetDlgCtrlID(h) == 1065 && IsWindowVisible(h); });
  ASSERT_NE(text, nullptr);
  // Captures of what shows, without a repaint; the last after one.
  int w = 0, h = 0;
  std::basic_string<DWORD> before, asked, after, drawn;
  testsupport::PumpMessages();
  ASSERT_TRUE(testsupport::CaptureWindow(text, w, h, before));
  std::map<std::wstring, std::wstring> atQuestion;
  boxes_->answer = IDNO;
  boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) {
    atQuestion = State();
    testsupport::CaptureWindow(text, w, h, asked);
    return boxes_->answer;
  };
  WriteText(dir_ + L"\\part.nc", "O1234\nG00 X42 Z2\nM30\n");
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  boxes_->respond = nullptr;
  ASSERT_EQ(boxes_->TakeTexts().size(), 1u);
  EXPECT_EQ(atQuestion[L"prg"].substr(0, 5), L"O0005");
  EXPECT_EQ(atQuestion[L"prgtext"], opened) << "the question comes first";
  EXPECT_EQ(atQuestion[L"title"].substr(atQuestion[L"title"].find(L'|') + 1, 5), L"O0005");
  EXPECT_TRUE(asked == before) << "the open program's text on the screen behind the question";
  auto f = State();
  EXPECT_EQ(f[L"prg"].substr(0, 5), L"O0006");
  EXPECT_EQ(f[L"prgtext"], L"O0006|G00 X42 Z2|M30");  // named as stored
  EXPECT_EQ(f[L"title"].substr(f[L"title"].find(L'|') + 1, 5), L"O0006");
  // What shows without a repaint is the text the view holds.
  ASSERT_TRUE(testsupport::CaptureWindow(text, w, h, after));
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(testsupport::CaptureWindow(text, w, h, drawn));
  EXPECT_TRUE(after == drawn) << "the imported text on the screen";
  EXPECT_FALSE(after == before);
}

TEST_F(V70Shell, ImportRefusesAFileThatIsNoProgram) {
  Start();
  ASSERT_TRUE(testsupport::WriteAll(dir_ + L"\\part.nc", std::string("G00\0\x01\x02\xFE", 7)));
  const std::wstring before = host_->Describe();
  conTestClearLog();
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  const std::vector<std::wstring> texts = boxes_->TakeTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find(L"part.nc"), std::wstring::npos);
  EXPECT_EQ(conTestCountCalls(L"conSysWriteFile"), 0);
  EXPECT_EQ(host_->Describe(), before);
  EXPECT_EQ(conSysGetCncSize(), 0);
}

TEST_F(V70Shell, ImportWithTheCurrentProgramFreeStoresWithoutAsking) {
  Start();
  ASSERT_NE(conSysOpenAndCreate(L"O0007", 7, 0), nullptr);
  conSysDelCncNumInArray(L"O0007");
  host_->Command(L"set-program", 7);
  WriteText(dir_ + L"\\part.nc", "G01 X5\nM30\n");
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  EXPECT_TRUE(boxes_->boxes.empty());
  EXPECT_EQ(State()[L"prglines"], L"2");
  EXPECT_NE(testsupport::ReadAll(dir_ + L"\\programs\\O0007.cnc").find("G01 X5"), std::string::npos);
}

TEST_F(V70Shell, ScreenshotOfThePoweredPanel) {
  Start();
  Click(3050);
  Click(3049);  // emergency stop released; the clicks' pumps have handled the core's notices
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_powered.bmp"));
  // The picture behind the keys: the body colour left of the screen's bezel.
  EXPECT_EQ(testsupport::ClientPixel(panel_, 8, 200), RGB(52, 56, 62));
}

TEST_F(V70Shell, CoordinateTableRowsTakeThePanelsRowHeight) {
  for (auto size : {std::make_pair(0, 0), std::make_pair(1920, 1080)}) {
    Start(0, size.first, size.second);
    std::wstring answer;
    // 15 rows of 4 cells; the last cell one row height apart per row, a page of ten rows.
    EXPECT_EQ(host_->Command(L"coord-cells", 0, &answer), 60);
    EXPECT_EQ(answer, size.first ? L"180,1204,240,1290 page 860" : L"180,210,240,225 page 150");
    host_->StopPanel();
  }
}

// What a window shows now, in its client's coordinates, read from the screen without repainting.
struct Shown {
  int w = 0, h = 0;
  POINT client = {0, 0};  // the client's corner in the captured window
  std::basic_string<DWORD> px;
  explicit Shown(HWND hwnd) {
    testsupport::CaptureWindow(hwnd, w, h, px);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    ClientToScreen(hwnd, &client);
    client.x -= wr.left;
    client.y -= wr.top;
  }
  COLORREF At(int x, int y) const {
    x += client.x;
    y += client.y;
    if (x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
    const DWORD v = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // Pixels of the client rectangle r nearer `text` than `screen` (text drawn there).
  int Ink(RECT r, COLORREF text, COLORREF screen) const {
    auto dist = [](COLORREF a, COLORREF b) {
      return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) + abs(GetBValue(a) - GetBValue(b));
    };
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = At(x, y);
        n += c != CLR_INVALID && dist(c, text) < dist(c, screen) ? 1 : 0;
      }
    return n;
  }
};

// The offset page at the panel's own size and at hosts' sizes, as the trainee sees it: under the
// header the list shows whole rows only (none cut by its bottom edge), each with its values drawn,
// on the first page and on the last (tool 200 whole at the bottom); under the list the caption,
// the machine position the core reports and the row number are drawn.
TEST_F(V70Shell, OffsetPageShowsWholeRowsTheirValuesAndTheMachinePosition) {
  const COLORREF screen = 0xC9A133, text = 0xFFFFFF;
  const std::pair<int, int> sizes[] = {{0, 0}, {800, 600}, {1000, 700}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    Start(0, size.first, size.second);
    // The keys are hidden at a host's size: their commands, as the hardware panel's codes give.
    PluginHost::CommandKey(panel_, 3050);
    if (conIsEStop()) PluginHost::CommandKey(panel_, 3049);
    ASSERT_TRUE(conIsPowerOn());
    PluginHost::CommandKey(panel_, 2042);  // OFT
    ASSERT_EQ(State()[L"pages"], L"offset");
    conTestSetMachinePos(0, 100.0);
    conTestSetMachinePos(2, -40.0);
    host_->PumpAsHost();
    testsupport::PumpUntil([&] {
      const std::wstring machine = State()[L"offsetmachine"];
      return machine.find(L"100.000") != std::wstring::npos && machine.find(L"-40.000") != std::wstring::npos;
    });
    HWND list = testsupport::FindChildWindow(panel_, [](HWND h) {
      return GetDlgCtrlID(h) == 1069 && GetDlgItem(GetParent(h), 1075) != nullptr;
    });
    ASSERT_TRUE(list && IsWindowVisible(list));
    HWND page = GetParent(list);

    for (int end = 0; end < 2; ++end) {
      SCOPED_TRACE(end ? "last page" : "first page");
      if (end) {
        for (int i = 0; i < 50; ++i) PluginHost::CommandKey(panel_, 3001);  // page down
        for (int i = 0; i < 40; ++i) PluginHost::CommandKey(panel_, 3002);  // down
        ASSERT_EQ(State()[L"offsetline"], L"序号200");
        testsupport::PumpUntil([&] { return ListView_GetTopIndex(list) + ListView_GetCountPerPage(list) - 1 == 199; });
      }
      RECT client, header, row;
      GetClientRect(list, &client);
      GetWindowRect(ListView_GetHeader(list), &header);
      MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&header), 2);
      const int top = ListView_GetTopIndex(list);
      ASSERT_TRUE(ListView_GetItemRect(list, top, &row, LVIR_BOUNDS));
      const int R = row.bottom - row.top, perPage = ListView_GetCountPerPage(list);
      ASSERT_GT(R, 0);
      ASSERT_GT(perPage, 2);
      EXPECT_EQ(row.top, header.bottom) << "the first row right under the header";
      EXPECT_EQ(client.bottom - row.top, perPage * R) << "whole rows of " << R << " under a header of " << header.bottom;
      if (end) {
        EXPECT_EQ(top + perPage - 1, 199) << "tool 200 the last row shown";
      }

      const Shown shot(list);
      EXPECT_GT(shot.Ink(header, text, screen), 20) << "the column captions";
      // Text lines in the Z column, top to bottom: one per row, none sliced by the bottom edge.
      const int zLeft = client.right * 40 / 100, zRight = client.right * 65 / 100;
      std::vector<std::pair<int, int>> lines;
      for (int y = row.top; y < client.bottom; ++y) {
        const bool ink = shot.Ink(RECT{zLeft, y, zRight, y + 1}, text, screen) > 0;
        if (!ink) continue;
        if (lines.empty() || lines.back().second != y)
          lines.push_back({y, y + 1});
        else
          lines.back().second = y + 1;
      }
      EXPECT_EQ(static_cast<int>(lines.size()), perPage) << "text lines in the Z column";
      ASSERT_FALSE(lines.empty());
      EXPECT_LT(lines.back().second, client.bottom) << "the last line's text cut by the list's bottom";
      for (int k = 0; k < perPage; ++k) {
        // Z and R: never under the cursor, which stays in the X column here.
        const RECT values = {zLeft, row.top + k * R, client.right * 90 / 100, row.top + (k + 1) * R};
        EXPECT_GT(shot.Ink(values, text, screen), 30) << "row " << top + k + 1;
      }
    }

    // Under the list: the caption line, then the machine's X and Z, then the row number.
    const auto f = State();
    EXPECT_NE(f.at(L"offsetmachine").find(L"100.000"), std::wstring::npos) << v70btest::Narrow(f.at(L"offsetmachine"));
    EXPECT_NE(f.at(L"offsetmachine").find(L"-40.000"), std::wstring::npos) << v70btest::Narrow(f.at(L"offsetmachine"));
    for (int id : {1074, 1075, 1040}) {
      HWND line = GetDlgItem(page, id);
      ASSERT_TRUE(line && IsWindowVisible(line)) << id;
      RECT r, lr, listRect;
      GetClientRect(line, &r);
      GetWindowRect(line, &lr);
      GetWindowRect(list, &listRect);
      EXPECT_GE(lr.top, listRect.bottom) << id << " under the list";
      const Shown shown(line);
      if (id == 1075) {
        EXPECT_GT(shown.Ink(RECT{0, 0, r.right / 3, r.bottom}, 0xFAFAFA, screen), 40) << "machine X";
        EXPECT_GT(shown.Ink(RECT{r.right * 2 / 3, 0, r.right, r.bottom}, 0xFAFAFA, screen), 40) << "machine Z";
      } else {
        EXPECT_GT(shown.Ink(r, 0xFAFAFA, screen), 40) << id;
      }
    }
    CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
    testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_offset_" +
                                           std::to_wstring(size.first) + L".bmp");
    conOnPowerOnControllor(0);  // the next panel starts with its power off
    host_->PumpAsHost();
    host_->StopPanel();
  }
}

}  // namespace
