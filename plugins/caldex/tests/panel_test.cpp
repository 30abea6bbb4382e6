// The Caldex plug-in as the host sees it: loaded in the test host, its exports called in the
// host's orders, with the real controller core and its call log; the panel's keys driven by
// window messages and its screen read back as pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::PluginHost;
using v70btest::CoreCalls;
using v70btest::Fields;

std::wstring TestDll() { return testsupport::BinaryDir() + L"\\tests\\Caldex_test.dll"; }
std::wstring ShippedDll() { return testsupport::StageDir() + L"\\sysdlls\\Caldex.dll"; }
std::wstring ShippedMenu() { return testsupport::SourceDir() + L"\\data\\prog\\language\\caldex\\menu.json"; }

enum class Menu { Shipped, Broken, None, NoRoots };

class CaldexPanel : public ::testing::Test {
 protected:
  // A program folder with the language tables, the panel font and the menu file asked for.
  void Prepare(bool english, Menu menu) {
    dir_ = v70btest::ProgramFolder("caldex_", {L"\\language\\caldex"});
    if (english) testsupport::WriteAll(dir_ + L"\\config.ini", "[SYSTEM]\r\nlanguage=en\r\n");
    const std::wstring target = dir_ + L"\\language\\caldex\\menu.json";
    if (menu == Menu::Shipped) CopyFileW(ShippedMenu().c_str(), target.c_str(), FALSE);
    if (menu == Menu::Broken) testsupport::WriteAll(target, "{\"menus\": {\"child\": {\"a\": ");
    if (menu == Menu::NoRoots) testsupport::WriteAll(target, "{\"other\": {}}");
    ASSERT_TRUE(v70btest::StartCore(dir_));
    PluginHost::ClearRecords();
    host_ = new PluginHost(TestDll());
    ASSERT_TRUE(host_->Loaded());
    ASSERT_NE(host_->sysTestCommand, nullptr);
    parent_ = PluginHost::CreateHostWindow(1000, 800);
  }
  void TearDown() override {
    delete host_;
    if (parent_) DestroyWindow(parent_);
    testsupport::PumpMessages();
    v70btest::StopCore();
  }
  HWND Start(int kind = 0, bool lamps = false) {
    conTestSetMachineKind(kind);
    auto s = host_->StartPanel(parent_, 0, 0, 0, 0, 0, lamps, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    return s.panel ? PluginHost::PanelWindow(parent_) : nullptr;
  }
  std::map<std::wstring, std::wstring> Describe() { return Fields(host_->Describe()); }
  void Click(HWND panel, int id) { PluginHost::CommandKey(panel, id); }
  std::wstring dir_;
  PluginHost* host_ = nullptr;
  HWND parent_ = nullptr;
};

// The test build has its inspection export besides.
TEST(CaldexExports, ShippedDllHasTheSeventeenEntryPointsAndNoInspection) { v70btest::ExpectExports(ShippedDll(), TestDll()); }

// One model named by the machine kind; before the host tells a kind the plug-in offers the
// milling model. The lamp callback changes nothing.
TEST_F(CaldexPanel, ModelTableByMachineKindAndLampCallback) {
  Prepare(false, Menu::Shipped);
  struct Case {
    int kind;  // -2: the host never told one
    bool lamps;
    const wchar_t* model;
  } cases[] = {{-2, false, L"C5M"}, {-2, true, L"C5M"}, {1, false, L"C5M"}, {1, true, L"C5M"},
               {0, false, L"C5T"},  {0, true, L"C5T"},  {2, false, L"C5T"}, {2, true, L"C5T"}};
  for (const Case& c : cases) {
    SysPluginInfo info;
    memset(&info, 0xCD, sizeof info);
    if (c.kind == -2) {
      // A fresh load, as the host's menu builder would see it without the kind call.
      PluginHost fresh(TestDll());
      fresh.sysPC2VMC(c.lamps ? &PluginHost::LampRecorder : nullptr);
      fresh.sysPlugin(&info);
    } else {
      conTestSetMachineKind(c.kind);
      host_->MenuOrder(c.lamps, &info);
    }
    ASSERT_EQ(info.count, 1) << c.kind;
    EXPECT_EQ(std::wstring(info.family), L"CALDEX");
    EXPECT_EQ(std::wstring(info.entries[0].name), c.model) << c.kind << " " << c.lamps;
    EXPECT_EQ(info.entries[0].variantCount, 0);
    EXPECT_EQ(info.entries[0].subSysId, 0);
    EXPECT_EQ(info.entries[0].name[15], L'\0');
    delete[] info.entries;
  }
}

// The panel is the size of its picture whatever the host asks; another model byte makes none;
// a second creation without destruction leaves one panel.
TEST_F(CaldexPanel, PanelIsItsPictureSizeAndOnlyOne) {
  Prepare(false, Menu::Shipped);
  for (auto size : {std::make_pair(0, 0), std::make_pair(1280, 1024)}) {
    auto s = host_->StartPanel(parent_, 0, 5, 7, size.first, size.second, false, nullptr);
    ASSERT_NE(s.panel, nullptr);
    HWND panel = PluginHost::PanelWindow(parent_);
    RECT rc;
    GetWindowRect(panel, &rc);
    EXPECT_EQ(rc.right - rc.left, 857);
    EXPECT_EQ(rc.bottom - rc.top, 735);
    POINT at = {rc.left, rc.top};
    ScreenToClient(parent_, &at);
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 7);
    EXPECT_EQ(s.childRectResult, 857);
    host_->StopPanel();
  }
  for (uint8_t model : {uint8_t(1), uint8_t(255)}) {
    auto s = host_->StartPanel(parent_, model);
    EXPECT_EQ(s.panel, nullptr);
    EXPECT_EQ(PluginHost::PanelWindow(parent_), nullptr);
    host_->StopPanel();
  }
  HWND p = parent_;
  int x = 0, y = 0;
  const uint8_t zero = 0;
  host_->sysCreatDlg(&p, &x, &y, &zero, nullptr, nullptr);
  void* first = host_->sysGetSYSInstance();
  host_->sysCreatDlg(&p, &x, &y, &zero, nullptr, nullptr);
  EXPECT_NE(host_->sysGetSYSInstance(), nullptr);
  int panels = 0;
  for (HWND c = GetWindow(parent_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++panels;
  EXPECT_EQ(panels, 1);
  (void)first;
  host_->sysDestroyDlg();
  EXPECT_EQ(GetWindow(parent_, GW_CHILD), nullptr);
}

TEST_F(CaldexPanel, StartSequenceInOrderWithOneEmergencyStop) {
  Prepare(false, Menu::Shipped);
  for (int kind : {0, 1}) {
    // The core comes up in emergency stop; the second round starts with the stop released.
    if (kind == 1 && conIsEStop()) conEmergencyStop();
    const bool released = !conIsEStop();
    conTestClearLog();
    HWND panel = Start(kind);
    ASSERT_NE(panel, nullptr);
    const auto calls = CoreCalls({L"conSwitchSystem", L"conSetSystemHwnd", L"conSetSystem", L"conSetRapid",
                                  L"conSysModeSelect", L"conSetCurAxis", L"conSetFeedrate", L"conSel_X1000",
                                  L"conSetSpRate", L"conInitPos", L"conResetCodeParam", L"conResetControlParam",
                                  L"conEmergencyStop"});
    std::wstring names;
    for (const auto& c : calls) names += c.substr(0, c.find(L'(')) + L" ";
    // A released stop is engaged with one call; one the core already has is left alone (one
    // toggle would release it while the key showed it engaged).
    EXPECT_EQ(names, std::wstring(L"conSwitchSystem conSetSystemHwnd conSetSystem conSetRapid conSysModeSelect "
                                  L"conSetCurAxis conSetFeedrate conSel_X1000 conSetSpRate conInitPos "
                                  L"conResetCodeParam conResetControlParam ") +
                         (released ? L"conEmergencyStop " : L""));
    ASSERT_GE(calls.size(), 12u);
    const std::wstring folder = kind == 1 ? L"C5M" : L"C5T";
    EXPECT_EQ(calls[0], L"conSwitchSystem(\"caldex\\" + folder +
                            L"\", \"coderule\\melvar.cmt\", \"coderule\\melvar_macro.cmt\")");
    EXPECT_EQ(calls[4], L"conSysModeSelect(-1)");
    EXPECT_EQ(conGetSysHwnd(), panel);
    EXPECT_TRUE(conIsEStop());
    auto f = Describe();
    EXPECT_EQ(f[L"page"], L"1");
    for (const wchar_t* w : {L"pos", L"prg", L"offset", L"title", L"status", L"input", L"modebar", L"softbar"})
      EXPECT_EQ(f[w], L"0") << w;
    EXPECT_EQ(f[L"streams"], L"3");
    EXPECT_EQ(f[L"knobs"], L"111");
    EXPECT_EQ(f[L"knobbitmaps"], L"33");
    EXPECT_NE(v70btest::Section(host_->Describe(), L"pos").find(L"feed 1.00\nspindle 1.00\nview"), std::wstring::npos);
    host_->StopPanel();
  }
}

}  // namespace

namespace {

COLORREF Pixel(HWND w, int x, int y) { return testsupport::ClientPixel(w, x, y); }

// Power on shows the screen (its colour by pixel), the title, status, position page and soft
// keys captioned from the menu; the mode lamps follow the core, which has no mode yet. Power off
// hides them again and darkens every lamp.
TEST_F(CaldexPanel, PowerOnAndOffWithTheSoftKeysFromTheMenu) {
  Prepare(false, Menu::Shipped);
  HWND panel = Start(0);
  ASSERT_NE(panel, nullptr);
  RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The position page's gap between its coordinate table and its display blocks (hidden while
  // off) shows the picture's dark glass while off.
  const int sx = 300, sy = 237;
  EXPECT_NE(Pixel(panel, sx, sy), 0xC0C0C0u);
  if (conIsEStop()) Click(panel, 3049);  // released first: a pressed one is shown as an alarm
  Click(panel, 3050);
  RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  testsupport::PumpMessages();
  EXPECT_TRUE(conIsPowerOn());
  EXPECT_EQ(Pixel(panel, sx, sy), 0x000000u);  // the page's own background
  auto f = Describe();
  for (const wchar_t* w : {L"pos", L"title", L"status", L"input", L"modebar", L"softbar"}) EXPECT_EQ(f[w], L"1") << w;
  EXPECT_EQ(f[L"prg"], L"0");
  // No mode lamp: the core has no mode yet. The spindle's STOP lamp follows the core's notice.
  EXPECT_EQ(f[L"lamps"], L"000000000010000000000000");
  EXPECT_EQ(f[L"softkeys"], L"位置|程序|补正|监控|||||");
  EXPECT_EQ(f[L"modetexts"], L"就绪|||警报|");  // no mode caption: the core has no mode yet
  // The title's date and time fill at the first tick.
  ASSERT_EQ(host_->Command(L"title-tick", 86400 * 365 + 43200), 0);
  const std::wstring cells = Fields(host_->Describe())[L"titlecells"];
  EXPECT_NE(cells.find(L"|1971/01/0"), std::wstring::npos) << cells;
  // The position page names itself in the title at power on.
  EXPECT_EQ(cells.size(), std::wstring(L"G54||机台坐标|1971/01/02|12:00:00|未登入|").size()) << cells;
  // The knob labels (spindle, rapid, feed) found their pictures in the program folder.
  EXPECT_EQ(Describe()[L"labels"], L"111");
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel, shots + L"\\caldex_c5t_powered.bmp"));

  // With a mode selected, power on again lights its lamp only.
  Click(panel, 3051);
  EXPECT_FALSE(conIsPowerOn());
  f = Describe();
  for (const wchar_t* w : {L"pos", L"title", L"status", L"input", L"modebar", L"softbar"}) EXPECT_EQ(f[w], L"0") << w;
  RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_NE(Pixel(panel, sx, sy), 0xC0C0C0u);
  conSysModeSelect(6);
  Click(panel, 3050);
  EXPECT_EQ(Describe()[L"lamps"], L"000000000010010000000000");
  host_->StopPanel();
}

}  // namespace

namespace {

// The mode lamps (AUTO, MDI, HOME, EDIT, JOG, INC, MPG) as indexes into the "lamps" field.
const int kModeLampIndex[] = {4, 5, 6, 12, 13, 14, 15};

// The lit mode lamps of a "lamps" field, as their indexes.
std::vector<int> LitModeLamps(const std::wstring& lamps) {
  std::vector<int> lit;
  for (int i : kModeLampIndex)
    if (i < static_cast<int>(lamps.size()) && lamps[static_cast<size_t>(i)] == L'1') lit.push_back(i);
  return lit;
}

COLORREF KeyPixel(HWND panel, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(panel, id), &r);
  MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
  return testsupport::ClientPixel(panel, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

// On both models the lamps, the mode bar, the title's page name and the soft keys follow the
// core's mode and the page shown, key after key; the cycle lamp is dark without power; the input
// line edits; the pages have their own background.
TEST_F(CaldexPanel, LampsTextsAndColoursFollowTheCoreAndThePage) {
  Prepare(false, Menu::Shipped);
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    HWND panel = Start(kind);
    ASSERT_NE(panel, nullptr);
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const COLORREF stopDark = KeyPixel(panel, 3052);
    Click(panel, 3050);
    ASSERT_TRUE(conIsPowerOn());
    EXPECT_EQ(Describe()[L"inputstate"], L"2") << "the input line edits: what is typed shows";
    // An ended run lights the cycle-stop key; power off puts it out.
    ASSERT_TRUE(conTestNotify(1336, 0, nullptr, 1));
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_NE(KeyPixel(panel, 3052), stopDark);
    Click(panel, 3051);
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(KeyPixel(panel, 3052), stopDark);
    Click(panel, 3050);
    // The position page's gap between its table and its display blocks: the page's own colour.
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(testsupport::ClientPixel(panel, 300, 237), 0x000000u);
    // A click on a label of the soft-key bar presses the key under it: 程序 shows the program page.
    HWND bar = GetDlgItem(panel, 1021);
    RECT br;
    GetClientRect(bar, &br);
    const LPARAM label = MAKELPARAM(br.right * 3 / 16, br.bottom / 2);
    PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, label);
    PostMessageW(bar, WM_LBUTTONUP, 0, label);
    host_->PumpAsHost();
    EXPECT_EQ(Describe()[L"page"], L"2");
    Click(panel, 2068);

    struct Row {
      std::vector<int> keys;
      int lamp;                // the one lit mode lamp (index)
      const wchar_t* mode;     // the mode bar's mode cell
      const wchar_t* page;     // the title's page name
      const wchar_t* pageIdx;  // the page index
    } rows[] = {
        {{3036}, 13, L"连续寸动", nullptr, L"1"},
        {{2069}, 12, L"编辑", L"程序编辑", L"2"},  // PROG: EDIT, lamps and bar too
        {{2068}, 12, L"编辑", L"机台坐标", L"1"},  // POS names its page
        {{2070}, 12, L"编辑", L"偏置/设定", L"3"},
        {{3033, 2069}, 5, L"MDI", L"程序编辑", L"2"},  // PROG in MDI stays MDI
        {{2068}, 5, L"MDI", L"机台坐标", L"1"},
        {{3031}, 12, L"编辑", nullptr, L"2"},
    };
    std::wstring posKeys;
    for (const Row& r : rows) {
      for (int id : r.keys) Click(panel, id);
      SCOPED_TRACE(r.keys.back());
      auto f = Describe();
      EXPECT_EQ(LitModeLamps(f[L"lamps"]), std::vector<int>{r.lamp}) << v70btest::Narrow(f[L"lamps"]);
      const std::wstring bar = f[L"modetexts"];
      const size_t from = bar.find(L'|') + 1;
      EXPECT_EQ(bar.substr(from, bar.find(L'|', from) - from), r.mode) << v70btest::Narrow(bar);
      if (r.page) {
        const std::wstring cells = f[L"titlecells"];
        EXPECT_NE(cells.find(std::wstring(L"|") + r.page + L"|"), std::wstring::npos) << v70btest::Narrow(cells);
      }
      EXPECT_EQ(f[L"page"], r.pageIdx);
      // POS shows its own soft keys, whatever page or lit key it left.
      if (r.keys.back() == 2068) {
        if (posKeys.empty()) posKeys = f[L"softkeys"];
        EXPECT_EQ(f[L"softkeys"], posKeys);
        EXPECT_EQ(f[L"softpressed"].find(L'1'), std::wstring::npos) << v70btest::Narrow(f[L"softpressed"]);
      }
    }
    // Colours: the offset list's header, the monitor's program band.
    Click(panel, 2071);
    auto f = Describe();
    EXPECT_EQ(f[L"ofsheadcolours"], L"000000/FFCC66");
    EXPECT_EQ(f[L"monitorband"], L"00C8C8/0037FF");
    Click(panel, 3051);
    host_->StopPanel();
  }
}

namespace {
// The texts of the panel's windows (the status line keeps the alarm it shows as its text).
std::wstring WindowTexts(HWND panel) {
  std::wstring all;
  EnumChildWindows(
      panel,
      [](HWND w, LPARAM out) {
        wchar_t t[256] = {};
        GetWindowTextW(w, t, 256);
        if (t[0]) *reinterpret_cast<std::wstring*>(out) += std::wstring(t) + L"|";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}
}  // namespace

// The emergency stop shows on the status line while it is in force (the panel starts in it),
// RESET leaves it, its release takes it away.
TEST_F(CaldexPanel, TheEmergencyStopIsShownWhileItIsInForce) {
  Prepare(false, Menu::Shipped);
  HWND panel = Start(0);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(conIsEStop());
  auto click = [&](int id) {
    Click(panel, id);  // the core's notices come from this thread: the click's pump handles them
  };
  auto shown = [&]() { return WindowTexts(panel).find(L"急停报警") != std::wstring::npos; };
  click(3050);
  EXPECT_TRUE(shown()) << "pressed at the start: " << v70btest::Narrow(WindowTexts(panel));
  click(2043);  // RESET while pressed
  EXPECT_TRUE(shown());
  click(3049);  // released
  ASSERT_FALSE(conIsEStop());
  EXPECT_FALSE(shown()) << v70btest::Narrow(WindowTexts(panel));
}
