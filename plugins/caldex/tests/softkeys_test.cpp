// The Caldex panel's soft keys, key buttons, mode bar, popup and title line, driven through the
// test host with the real core: menu files in both languages and broken ones, key messages, the
// mode bar's blink and the title's clock by their timer messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::PluginHost;
using v70btest::Fields;

std::wstring TestDll() { return testsupport::BinaryDir() + L"\\tests\\Caldex_test.dll"; }
std::wstring ShippedMenu() { return testsupport::SourceDir() + L"\\data\\prog\\language\\caldex\\menu.json"; }

class CaldexKeys : public ::testing::Test {
 protected:
  // menu: null copies the shipped file; "" leaves none; other text is the file.
  void Start(bool english, const char* menu = nullptr) {
    dir_ = v70btest::ProgramFolder("caldexkeys_", {L"\\language\\caldex"});
    if (english) testsupport::WriteAll(dir_ + L"\\config.ini", "[SYSTEM]\r\nlanguage=en\r\n");
    const std::wstring target = dir_ + L"\\language\\caldex\\menu.json";
    if (!menu) CopyFileW(ShippedMenu().c_str(), target.c_str(), FALSE);
    else if (*menu) testsupport::WriteAll(target, menu);
    ASSERT_TRUE(v70btest::StartCore(dir_));
    started_ = true;
    host_ = new PluginHost(TestDll());
    ASSERT_TRUE(host_->Loaded());
    parent_ = PluginHost::CreateHostWindow(1000, 800);
    conTestSetMachineKind(0);
    auto s = host_->StartPanel(parent_, 0, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    ASSERT_NE(s.panel, nullptr);
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    // Released first, as a trainee does: a pressed emergency stop is shown as an alarm.
    if (conIsEStop()) Click(3049);
    Click(3050);
    ASSERT_TRUE(conIsPowerOn());
  }
  void TearDown() override { Stop(); }
  void Stop() {
    if (!started_) return;
    started_ = false;
    delete host_;
    host_ = nullptr;
    if (parent_) DestroyWindow(parent_);
    parent_ = nullptr;
    testsupport::PumpMessages();
    v70btest::StopCore();
  }
  void Click(int id) { PluginHost::CommandKey(panel_, id); }
  std::map<std::wstring, std::wstring> Describe() { return Fields(host_->Describe()); }
  // What soft key n answers: "menu <id> <exec>" or "leaf <id> <exec>".
  std::wstring Soft(int n) {
    std::wstring a;
    const int r = host_->Command(L"soft-key", n, &a);
    return (r == 1 ? L"menu " : L"leaf ") + a;
  }
  std::wstring dir_;
  PluginHost* host_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
  bool started_ = false;
};

// Captions come from the language's root; submenus re-caption the keys; leaves answer their
// id and exec; a leaf without id answers its level's id; Back climbs one level.
TEST_F(CaldexKeys, MenuNavigationInBothLanguages) {
  struct Lang {
    bool english;
    const wchar_t* root;
    const wchar_t* program;
  } langs[] = {{false, L"位置|程序|补正|监控|||||", L"开启新档|编辑|搜寻|删除档案|全部删除|刀具补正||档案管理|"},
               {true, L"Position|Program|Offset|Monitor|||||",
                L"Open/New|Edit|Search|Delete File|Delete All|Offset||File Manager|"}};
  for (const Lang& l : langs) {
    SCOPED_TRACE(l.english ? "english" : "chinese");
    Start(l.english);
    EXPECT_EQ(Describe()[L"softkeys"], l.root);
    EXPECT_EQ(host_->Command(L"at-root"), 1);
    // The PROG key opens the program menu: its eight keys captioned.
    Click(2069);
    auto f = Describe();
    EXPECT_EQ(f[L"softkeys"], l.program);
    EXPECT_EQ(f[L"page"], L"2");
    EXPECT_EQ(f[L"prg"], L"1");
    EXPECT_EQ(host_->Command(L"at-root"), 0);
    const struct {
      int key;
      const wchar_t* answer;
    } presses[] = {
        {0, L"menu open_new -1"},  // submenu: its own id, exec untouched
        {1, L"leaf open_new 101"},
        {0, L"leaf open_new 100"},
    };
    for (const auto& p : presses) EXPECT_EQ(Soft(p.key), p.answer) << p.key;
    std::wstring id;
    EXPECT_EQ(host_->Command(L"soft-back", 0, &id), 1);
    EXPECT_EQ(id, L"program");
    // Back re-captions as many keys as the root has, from the level it reached.
    EXPECT_EQ(Describe()[L"softkeys"], l.program);
    // The placeholder of key 7 in the program menu: no id of its own, the level's id.
    host_->Command(L"press-soft-key", 1);
    EXPECT_EQ(Soft(6), L"leaf program -1");
    EXPECT_EQ(Soft(5), L"leaf offset -1");
    // Soft key 3 of the monitor page's menu through the real key (command 2002 + n).
    Click(2071);
    // The monitor's captions follow the language (the overrides block has Chinese labels only).
    auto m = Describe();
    EXPECT_EQ(m[L"monitor"], L"1");
    EXPECT_NE(m[L"titlecells"].find(l.english ? L"|Monitor|" : L"|加工监控|"), std::wstring::npos);
    EXPECT_EQ(m[L"mon.coords.0"], l.english ? L"[Relative]|||[Absolute]|||[Machine]||" : L"[相对坐标]|||[绝对坐标]|||[机械坐标]||");
    EXPECT_EQ(m[L"mon.gcode.0"], l.english ? L"G Codes||G1|" : L"G码状态||G1|");
    EXPECT_EQ(m[L"mon.8000.0"].find(l.english ? L"Cyc.Time|" : L"加工时间|"), 0u);
    EXPECT_EQ(m[L"mon.8001.0"].find(l.english ? L"RunTime|" : L"累计加工|"), 0u);
    EXPECT_EQ(m[L"mon.8005.0"].find(l.english ? L"PartCount|" : L"工件数|"), 0u);
    EXPECT_EQ(m[L"mon.rates.2"], L"主轴倍率:|100|%|");
    Click(2005);
    const std::wstring prg = v70btest::Section(host_->Describe(), L"prg");
    EXPECT_NE(prg.find(L"soft 3 leaf monitor 0"), std::wstring::npos) << prg;
    Stop();
  }
}

// Entering "program" in MDI mode lights key 0, which is then inert until the menu is left.
TEST_F(CaldexKeys, ProgramMenuInMdiLightsTheFirstKey) {
  Start(false);
  conSysModeSelect(1);
  host_->Command(L"press-soft-key", 1);
  auto f = Describe();
  EXPECT_EQ(f[L"softpressed"], L"10000000");
  EXPECT_EQ(f[L"softcolours"].substr(0, 6), L"939393");
  EXPECT_EQ(Soft(0), L"leaf  -1");  // pressed: nothing entered, nothing answered
  std::wstring id;
  host_->Command(L"soft-back", 0, &id);
  conSysModeSelect(0);
  host_->Command(L"press-soft-key", 1);
  EXPECT_EQ(Describe()[L"softpressed"], L"00000000");
  EXPECT_EQ(Soft(0), L"menu open_new -1");
}

// No menu, a broken one, one without the language's root: blank soft keys, keys answer nothing,
// the rest of the panel works. A caption that looks like a format is shown as it is.
TEST_F(CaldexKeys, MissingBrokenAndOddMenusLeaveTheKeysBlank) {
  const char* files[] = {"", "{\"menus\": {\"child\": {\"a\": ", "{\"menus1\": {\"child\": {}}}"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    Start(false, file);
    auto f = Describe();
    EXPECT_EQ(f[L"softkeys"], L"||||||||");
    EXPECT_EQ(host_->Command(L"at-root"), 1);
    EXPECT_EQ(Soft(0), L"leaf  -1");
    std::wstring id;
    EXPECT_EQ(host_->Command(L"soft-back", 0, &id), 0);
    Click(2069);
    f = Describe();
    EXPECT_EQ(f[L"prg"], L"1");
    EXPECT_EQ(f[L"softkeys"], L"||||||||");
    Stop();
  }
  Start(false, "{\"menus\": {\"child\": {\"a\": {\"id\": \"%s%n\", \"name\": \"%s%n%d\"}}}}");
  EXPECT_EQ(Describe()[L"softkeys"], L"%s%n%d||||||||");
  EXPECT_EQ(Soft(0), L"leaf %s%n -1");
}

// A key button: a double click gives two commands; a toggle key reports its state on release;
// captions of two lines are drawn in both halves of the face.
TEST_F(CaldexKeys, PushButtonClicksToggleAndCaptionHalves) {
  Start(false);
  host_->Command(L"press-soft-key", 0);
  HWND key = GetDlgItem(panel_, 2003);  // soft key 1
  const LPARAM at = MAKELPARAM(5, 5);
  SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(key, WM_LBUTTONUP, 0, at);
  SendMessageW(key, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(key, WM_LBUTTONUP, 0, at);
  testsupport::PumpMessages();
  const std::wstring pos = v70btest::Section(host_->Describe(), L"pos");
  size_t n = 0;
  for (size_t p = pos.find(L"soft 1 "); p != std::wstring::npos; p = pos.find(L"soft 1 ", p + 1)) ++n;
  EXPECT_EQ(n, 2u) << pos;
  // Release reports (state << 16) | face id; a toggle key alternates 1 and 0.
  EXPECT_EQ(host_->Command(L"last-release"), 1226);
  ASSERT_EQ(host_->Command(L"key-toggle", 2041), 0);
  HWND zero = GetDlgItem(panel_, 2041);
  std::vector<int> states;
  for (int i = 0; i < 2; ++i) {
    SendMessageW(zero, WM_LBUTTONUP, 0, at);
    states.push_back(host_->Command(L"last-release") >> 16);
  }
  EXPECT_EQ(states, (std::vector<int>{1, 0}));
  // "POS\nAPP": white caption pixels in the upper and the lower half; "0" only around the middle.
  auto whiteRows = [](HWND h) {
    int w = 0, ht = 0;
    std::basic_string<DWORD> px;
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(testsupport::CaptureClient(h, w, ht, px));
    std::vector<bool> rows(static_cast<size_t>(ht), false);
    for (int y = 0; y < ht; ++y)
      for (int x = 0; x < w; ++x)
        if (const DWORD c = px[static_cast<size_t>(y * w + x)];
            (c & 0xFF) > 0xD0 && ((c >> 8) & 0xFF) > 0xD0 && ((c >> 16) & 0xFF) > 0xD0)
          rows[static_cast<size_t>(y)] = true;
    return rows;
  };
  auto upper = [](const std::vector<bool>& r) {
    for (size_t y = 0; y < r.size() / 2 - 2; ++y)
      if (r[y]) return true;
    return false;
  };
  auto lower = [](const std::vector<bool>& r) {
    for (size_t y = r.size() / 2 + 2; y < r.size(); ++y)
      if (r[y]) return true;
    return false;
  };
  const auto twoLines = whiteRows(GetDlgItem(panel_, 2068));
  EXPECT_TRUE(upper(twoLines));
  EXPECT_TRUE(lower(twoLines));
  wchar_t text[32];
  GetWindowTextW(GetDlgItem(panel_, 2068), text, 32);
  EXPECT_EQ(std::wstring(text), L"POS\nAPP");
}

// The mode bar: an alarm blinks cell 3 between the blink and the steady pair, one phase per
// tick of its own timer; the cell table's blink timer stays unused; every alarm number counts
// (4 and 22 as much as 1).
TEST_F(CaldexKeys, ModeBarBlinkPhasesAndReadyTexts) {
  Start(true);
  auto cell3 = [&] {
    std::wstring a;
    host_->Command(L"modebar-cell", 3, &a);
    return a;
  };
  const std::wstring steady = cell3();
  EXPECT_EQ(steady, L"FAFAFA/000000");
  for (int code : {4, 22}) {
    host_->Command(L"ready-state", code | 0x100);
    EXPECT_EQ(Describe()[L"blinking"], L"1") << code;
    EXPECT_EQ(Describe()[L"modetexts"], L"Not Ready|||Alarm|") << code;
    host_->Command(L"ready-state", code);
    EXPECT_EQ(Describe()[L"blinking"], L"0") << code;
    EXPECT_EQ(Describe()[L"modetexts"], L"Ready|||Alarm|") << code;
  }
  host_->Command(L"ready-state", 1 | 0x100);
  auto f = Describe();
  EXPECT_EQ(f[L"blinking"], L"1");
  EXPECT_EQ(f[L"tableblink"], L"0");
  EXPECT_EQ(f[L"modetexts"], L"Not Ready|||Alarm|");
  const std::wstring blink = L"0037FF/000000";
  std::vector<std::wstring> phases = {cell3()};
  for (int i = 0; i < 3; ++i) {
    host_->Command(L"modebar-timer");
    phases.push_back(cell3());
  }
  EXPECT_EQ(phases, (std::vector<std::wstring>{blink, steady, blink, steady}));
  // The table's own blink timer id does not step the mode bar.
  SendMessageW(GetDlgItem(panel_, 1075), WM_TIMER, 1, 0);
  EXPECT_EQ(cell3(), steady);
  host_->Command(L"ready-state", 1);
  f = Describe();
  EXPECT_EQ(f[L"blinking"], L"0");
  EXPECT_EQ(cell3(), steady);
  EXPECT_EQ(f[L"modetexts"], L"Ready|||Alarm|");
  // Mode captions and lamps.
  host_->Command(L"mode:mdi");
  f = Describe();
  EXPECT_EQ(f[L"modetexts"], L"Ready|MDI||Alarm|");
  EXPECT_EQ(f[L"lamps"], L"000001000010000000000000");  // MDI and the spindle's STOP
  host_->Command(L"mode:edit");
  EXPECT_EQ(Describe()[L"lamps"], L"000000000010100000000000");
}

// The popup: centred over its anchor with yes/no, or at the anchor's top right without them;
// it exists only while open; its input routes the typed characters.
TEST_F(CaldexKeys, PopupPlacesAndLifetime) {
  Start(false);
  Click(2069);  // the program page: the anchor
  HWND prg = nullptr;
  RECT a = {0, 0, 0, 0};
  for (HWND c = GetWindow(panel_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT rc;
    GetClientRect(c, &rc);
    if (IsWindowVisible(c) && testsupport::ClassOf(c) == L"#32770" && rc.bottom == 240) prg = c, a = rc;
  }
  ASSERT_NE(prg, nullptr);
  EXPECT_EQ(host_->Command(L"caldex-popup:档案管理|输入文件名", 3), 1);
  auto f = Describe();
  EXPECT_EQ(f[L"popup"], L"1");
  EXPECT_EQ(f[L"popup.yes"], L"1");
  EXPECT_EQ(f[L"popup.input"], L"1");
  // Child of the anchor: centred in its client coordinates.
  int l = 0, t = 0, r = 0, b = 0;
  swscanf(f[L"rects.popup"].c_str(), L"%d,%d,%d,%d", &l, &t, &r, &b);
  EXPECT_NEAR((l + r) / 2, a.right / 2, 1);
  EXPECT_NEAR((t + b) / 2, a.bottom / 2, 1);
  const int fullHeight = b - t;
  // A second open while one is open changes nothing.
  EXPECT_EQ(host_->Command(L"caldex-popup:x|y", 1), 1);
  EXPECT_EQ(Describe()[L"rects.popup"], f[L"rects.popup"]);
  host_->Command(L"route-char", L'7');
  host_->Command(L"route-char", L'1');
  std::wstring typed;
  host_->Command(L"input-text", 0, &typed);
  EXPECT_EQ(typed, L"71");
  host_->Command(L"close-popup");
  EXPECT_EQ(Describe()[L"popup"], L"0");
  EXPECT_EQ(host_->Command(L"caldex-popup:搜寻|搜寻字符串", 1), 1);
  f = Describe();
  EXPECT_EQ(f[L"popup.yes"], L"0");
  swscanf(f[L"rects.popup"].c_str(), L"%d,%d,%d,%d", &l, &t, &r, &b);
  EXPECT_EQ(r, a.right);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(b - t, static_cast<int>(0.6 * fullHeight));
  // Power off closes it.
  Click(3051);
  EXPECT_EQ(Describe()[L"popup"], L"0");
}

// The title's cells: program, block and line in one cell; the date and time from the clock.
TEST_F(CaldexKeys, TitleCellsWithAnInjectedClock) {
  Start(true);
  auto cells = [&] {
    std::vector<std::wstring> out;
    std::wstring s = Describe()[L"titlecells"];
    size_t at = 0;
    for (size_t bar = s.find(L'|'); bar != std::wstring::npos; at = bar + 1, bar = s.find(L'|', at))
      out.push_back(s.substr(at, bar - at));
    return out;
  };
  host_->Command(L"title-program", 12);
  EXPECT_EQ(cells()[1], L"0012 N0000 L0000");
  host_->Command(L"title-block", 30);
  conSysModeSelect(2);  // AUTO: a line changes only L
  host_->Command(L"title-line", 7);
  EXPECT_EQ(cells()[1], L"0012 N0030 L0007");
  EXPECT_EQ(cells()[5], L"DEFAULT");
  // Two ticks a second apart: the time cell follows the clock.
  host_->Command(L"title-tick", 1000000000);
  const std::wstring first = cells()[4];
  host_->Command(L"title-tick", 1000000001);
  const std::wstring second = cells()[4];
  EXPECT_EQ(first.size(), 8u);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(3), L"46:40");  // 2001-09-09 01:46:40 UTC: minutes and seconds whatever the zone
  EXPECT_EQ(second.substr(3), L"46:41");
  EXPECT_EQ(cells()[3].size(), 10u);
}

}  // namespace
