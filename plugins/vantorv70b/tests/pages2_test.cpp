// The position, tool-offset, parameter and setting pages of the Vantor panels, driven through
// the panel's real keys in the test host, with the real controller core and its call log.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using v70btest::TestDll;
using v70btest::CoreCalls;
using v70btest::Narrow;
using v70btest::Section;
// "key=value" and "key<TAB>value" lines.
std::map<std::wstring, std::wstring> FieldsOf(const std::wstring& text) { return v70btest::Fields(text, L"=\t"); }

using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;


// Keys of the V70B panel.
enum Key {
  kPos = 2040, kPrg = 2041, kOft = 2042, kSet = 2046,
  kIn = 2051, kCan = 2050, kDel = 2048,
  kDown = 3002, kUp = 3003, kLeft = 3004, kRight = 3005, kPageDown = 3001,
  kX = 2013, kU = 2014, kZ = 2015, kW = 2016, kPQ = 2011, kRV = 2012, kTeq = 2025, kSign = 2037, kPoint = 2039,
  kPowerOn = 3050,
};
int Digit(wchar_t d) {
  static const int ids[] = {2038, 2034, 2035, 2036, 2031, 2032, 2033, 2028, 2029, 2030};
  return ids[d - L'0'];
}

class VantorPages : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("pages_");
    InitCore();
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(TestDll(), true, host_, boxes_, parent_));
  }
  void TearDown() override {
    host_->Command(L"clock", -1);
    delete host_;
    for (const auto& b : boxes_->boxes) ADD_FAILURE() << "unexpected box: " << Narrow(b.text);
    delete boxes_;
    DestroyWindow(parent_);
    testsupport::PumpMessages();
    UninitCore();
  }
  void InitCore() { ASSERT_TRUE(v70btest::StartCore(dir_)); }
  void UninitCore() { v70btest::StopCore(); }
  // Starts a panel and powers it on.
  void Start(uint8_t model = 1) {
    host_->StartPanel(parent_, model, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
    if (GetDlgItem(panel_, kPowerOn)) {
      Click(kPowerOn);
    } else {
      conOnPowerOnControllor(1);
      host_->Command(L"show-page", 1);
    }
    testsupport::PumpMessages();  // the power-on notices come from this thread
  }
  void Click(int id) { ASSERT_TRUE(host_->ClickKey(panel_, id)) << id; }
  // Types text on the MDI keys: letters, digits, '-' and '.' (multi-tap keys tapped in time).
  void Type(const std::wstring& text) {
    int clock = 100000;
    for (wchar_t ch : text) {
      clock += 5000;  // a new key press each time
      host_->Command(L"clock", clock);
      struct Tap {
        int key, taps;
      } tap = {0, 1};
      if (ch >= L'0' && ch <= L'9') tap = {Digit(ch), 1};
      else if (ch == L'X') tap = {kX, 1};
      else if (ch == L'U') tap = {kU, 1};
      else if (ch == L'Z') tap = {kZ, 1};
      else if (ch == L'W') tap = {kW, 1};
      else if (ch == L'P') tap = {kPQ, 1};
      else if (ch == L'Q') tap = {kPQ, 2};
      else if (ch == L'R') tap = {kRV, 1};
      else if (ch == L'V') tap = {kRV, 2};
      else if (ch == L'T') tap = {kTeq, 1};
      else if (ch == L'-') tap = {kSign, 2};
      else if (ch == L'.') tap = {kPoint, 2};
      ASSERT_NE(tap.key, 0) << char(ch);
      for (int i = 0; i < tap.taps; ++i) {
        host_->Command(L"clock", clock + 100 * i);
        Click(tap.key);
      }
    }
  }
  void PcKey(UINT vk) {
    PostMessageW(panel_, WM_KEYDOWN, vk, 0);
    host_->PumpAsHost();
  }
  std::wstring Describe() { return host_->Describe(); }
  std::map<std::wstring, std::wstring> Page(const wchar_t* name) { return FieldsOf(Section(Describe(), name)); }
  std::wstring Input() { return FieldsOf(Describe())[L"input"]; }
  HWND PageWindow(const wchar_t* name) {
    std::wstring sec = Section(Describe(), name);
    size_t at = sec.find(L"hwnd=");
    void* p = nullptr;
    if (at != std::wstring::npos) swscanf(sec.c_str() + at + 5, L"%p", &p);
    return static_cast<HWND>(p);
  }

  std::wstring dir_;
  PluginHost* host_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

// ---- tool-offset page ----------------------------------------------------------------------------

RECT CellRect(const std::wstring& text) {
  RECT rc = {0, 0, 0, 0};
  swscanf(text.c_str(), L"%ld,%ld,%ld,%ld", &rc.left, &rc.top, &rc.right, &rc.bottom);
  return rc;
}

TEST_F(VantorPages, OffsetWearRowStoresTheTypedValue) {
  Start();
  Click(kOft);
  auto p = Page(L"offset");
  EXPECT_EQ(p[L"cur"], L"0,1");
  EXPECT_EQ(p[L"rowline"], L"序号1");
  EXPECT_EQ(Page(L"title")[L"title"], L"刀具补正(偏置)");
  Click(kDown);
  p = Page(L"offset");
  EXPECT_EQ(p[L"cur"], L"1,1");
  EXPECT_EQ(p[L"wear"], L"1");
  EXPECT_EQ(p[L"rowline"], L"序号1");
  EXPECT_EQ(Page(L"title")[L"title"], L"刀具补正(磨耗)");
  conTestClearLog();
  Type(L"X25");
  EXPECT_EQ(Input(), L"X25");
  Click(kIn);
  EXPECT_EQ(CoreCalls({L"conSysSetOffsetValue", L"conOffsetMeasure", L"conSysAddOffsetValue"}),
            std::vector<std::wstring>{L"conSysSetOffsetValue(&201, &0, &25.0000)"});
  p = Page(L"offset");
  EXPECT_EQ(p[L"cell 1,1"], L"   25.000");
  EXPECT_EQ(p[L"cur"], L"1,1");
  EXPECT_EQ(Input(), L"");
  const int n = 201, axis = 0;
  EXPECT_EQ(conSysGetOffsetValue(&n, &axis), 25.0);
  // The cursor cell is drawn reversed: page text colour behind it, the screen colour around.
  HWND list = GetDlgItem(PageWindow(L"offset"), 1069);
  ASSERT_NE(list, nullptr);
  RECT rc = CellRect(p[L"cellrect"]);
  ASSERT_GT(rc.right - rc.left, 4);
  EXPECT_EQ(testsupport::ClientPixel(list, rc.left + 2, rc.top + 2), RGB(0xFA, 0xFA, 0xFA));
  EXPECT_EQ(testsupport::ClientPixel(list, rc.left + 2, rc.bottom + 2), RGB(0x41, 0x41, 0x41));
}

TEST_F(VantorPages, OffsetGeometryXAndZAreMeasured) {
  Start();
  conTestSetMachinePos(0, 100.0);
  conTestSetMachinePos(2, -40.0);
  Click(kOft);
  conTestClearLog();
  Type(L"X25");
  Click(kIn);
  Click(kRight);
  Type(L"Z-12.5");
  Click(kIn);
  auto calls = CoreCalls({L"conSysSetOffsetValue", L"conOffsetMeasure"});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], L"conOffsetMeasure(0, &1, &0, &25.0000)");
  EXPECT_EQ(calls[1], L"conOffsetMeasure(2, &1, &1, &-12.5000)");
  auto p = Page(L"offset");
  const int n1 = 1, ax0 = 0;
  EXPECT_DOUBLE_EQ(conSysGetOffsetValue(&n1, &ax0), conTestGetMachinePos(0) - 25.0);
  // What the core made of the measured dimension.
  const int n = 1;
  for (int axis : {0, 1}) {
    wchar_t want[32];
    swprintf(want, 32, L"%9.3lf", conSysGetOffsetValue(&n, &axis));
    EXPECT_EQ(p[L"cell 0," + std::to_wstring(axis + 1)], want);
  }
  EXPECT_EQ(p[L"cur"], L"0,2");
}

TEST_F(VantorPages, OffsetLettersClearAddAndRefuse) {
  Start();
  const int tool3 = 3, x = 0, z = 1, t = 3;
  const double five = 5.0, one = 1.0;
  conSysSetOffsetValue(&tool3, &x, &five);
  conSysSetOffsetValue(&tool3, &z, &one);
  host_->StopPanel();
  Start();
  Click(kOft);
  for (int i = 0; i < 4; ++i) Click(kDown);  // tool 3's geometry row
  ASSERT_EQ(Page(L"offset")[L"cur"], L"4,1");
  EXPECT_EQ(Page(L"offset")[L"cell 4,1"], L"    5.000");
  conTestClearLog();
  Type(L"X");
  Click(kIn);
  Click(kRight);
  Type(L"W-0.5");
  Click(kIn);
  Click(kRight);
  Click(kRight);
  Type(L"T5");
  Click(kIn);
  EXPECT_EQ(CoreCalls({L"conSysSetOffsetValue", L"conSysAddOffsetValue", L"conOffsetMeasure"}),
            (std::vector<std::wstring>{L"conSysSetOffsetValue(&3, &0, &0.0000)", L"conSysAddOffsetValue(&3, &1, &-0.5000)",
                                       L"conSysSetOffsetValue(&3, &3, &5.0000)"}));
  auto p = Page(L"offset");
  EXPECT_EQ(p[L"cell 4,1"], L"0.000");
  EXPECT_EQ(p[L"cell 4,2"], L"    0.500");
  EXPECT_EQ(p[L"cell 4,4"], L"    5.000");
  EXPECT_EQ(conSysGetOffsetValue(&tool3, &t), 5.0);
  // Q3 and a lone Q: the format warning, no offset touched, the input line emptied.
  for (const wchar_t* bad : {L"Q3", L"Q"}) {
    conTestClearLog();
    Type(bad);
    Click(kIn);
    ASSERT_EQ(boxes_->boxes.size(), 1u) << Narrow(bad);
    EXPECT_EQ(boxes_->boxes[0].text, conSysLoadLanString2(L"APP_WARNING_FORMAT"));
    boxes_->boxes.clear();
    EXPECT_EQ(CoreCalls({L"conSysSetOffsetValue", L"conSysAddOffsetValue", L"conOffsetMeasure"}).size(), 0u);
    EXPECT_EQ(Input(), L"");
  }
}

TEST_F(VantorPages, OffsetDecimalPointIsNeverLost) {
  // The V70B's '.' key (second tap of its key), and the PC keyboard's two point keys on the
  // V70B and the V50E panels.
  struct Case {
    uint8_t model;
    int how;  // 0 panel key, 1 VK_DECIMAL, 2 VK_OEM_PERIOD
  } cases[] = {{1, 0}, {1, 1}, {0, 1}, {0, 2}};
  for (const Case& c : cases) {
    Start(c.model);
    if (c.model == 1) {
      Click(kOft);
    } else {
      host_->Command(L"show-page", 3);
      PcKey(VK_DOWN);
    }
    if (c.model == 1) Click(kDown);
    if (c.how == 0) {
      Type(L"X12.5");
    } else {
      for (UINT vk : {UINT('X'), UINT('1'), UINT('2'), c.how == 1 ? UINT(VK_DECIMAL) : UINT(VK_OEM_PERIOD), UINT('5')}) PcKey(vk);
    }
    EXPECT_EQ(Input(), L"X12.5") << int(c.model) << " " << c.how;
    conTestClearLog();
    // The V50E panel has no key windows here: its IN key's command.
    if (c.model == 1) Click(kIn); else SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(kIn, BN_CLICKED), 0);
    EXPECT_EQ(CoreCalls({L"conSysSetOffsetValue"}), std::vector<std::wstring>{L"conSysSetOffsetValue(&201, &0, &12.5000)"})
        << int(c.model) << " " << c.how;
    host_->StopPanel();
  }
}

TEST_F(VantorPages, OffsetRAndTShowWhatWasStoredAfterARestart) {
  Start();
  Click(kOft);
  Type(L"R0.4");
  Click(kIn);
  Click(kDown);
  Type(L"T7");
  Click(kIn);
  host_->StopPanel();
  UninitCore();
  InitCore();
  Start();
  auto p = Page(L"offset");
  EXPECT_EQ(p[L"cell 0,3"], L"    0.400");
  EXPECT_EQ(p[L"cell 1,4"], L"7");
  EXPECT_EQ(p[L"cell 2,3"], L"    0.000");
}

// What a window shows now, read from the screen without repainting it first (CaptureClient
// repaints, which would draw a window that was left unpainted).
struct Shown {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  explicit Shown(HWND hwnd) { testsupport::CaptureWindow(hwnd, w, h, px); }
  COLORREF At(int x, int y) const {
    const DWORD v = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // The pixels of r (window coordinates, clipped) for which test holds.
  template <class Test>
  int Count(RECT r, Test test) const {
    int n = 0;
    for (int y = std::max(0L, r.top); y < std::min<long>(h, r.bottom); ++y)
      for (int x = std::max(0L, r.left); x < std::min<long>(w, r.right); ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
};

// Text of colour `text` on a screen of colour `screen`: pixels nearer the text's colour than the
// screen's. A blank list's white is never text unless the text is white.
struct Ink {
  COLORREF text, screen;
  static int Distance(COLORREF a, COLORREF b) {
    return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) + abs(GetBValue(a) - GetBValue(b));
  }
  bool operator()(COLORREF c) const {
    if (c == RGB(255, 255, 255) && c != text) return false;
    return Distance(c, text) < Distance(c, screen);
  }
};

// The offset list and the small position pane beside it are drawn as soon as OFT shows the page,
// on every Vantor panel, and again at OFT on the page shown: the list's rows (no blank list over
// them), the page's screen colour around them, and the axes' values the core holds (the axes
// stood still since power on, on the position page).
TEST_F(VantorPages, OftShowsTheOffsetRowsAndThePositionsAtOnce) {
  const struct {
    uint8_t model;
    const char* name;
  } panels[] = {{0, "V50E"}, {1, "V70B"}, {2, "V70C"}, {3, "V70I"}};
  for (const auto& panel : panels) {
    SCOPED_TRACE(panel.name);
    Start(panel.model);
    conTestSetMachinePos(0, 100.0);
    conTestSetMachinePos(2, -40.0);
    host_->PumpAsHost();
    for (int press = 0; press < 2; ++press) {
      SCOPED_TRACE(press ? "OFT again" : "OFT");
      if (GetDlgItem(panel_, kOft))
        Click(kOft);
      else
        PluginHost::CommandKey(panel_, kOft);  // the V50E panel has no key windows here
      testsupport::PumpUntil([&] { return FieldsOf(Describe())[L"page"] == L"3"; });
      ASSERT_EQ(FieldsOf(Describe())[L"page"], L"3");
      // The panel's text and screen colours: those of the position pane's X value cell
      // ("abs 1,1<TAB>text<TAB>text colour<TAB>screen colour").
      const std::wstring pane = Section(Describe(), L"subpos");
      const size_t at = pane.find(L"\nabs 1,1\t");
      ASSERT_NE(at, std::wstring::npos);
      const size_t fg = pane.find(L'\t', pane.find(L'\t', at + 1) + 1) + 1;
      const COLORREF screen = wcstoul(pane.c_str() + pane.find(L'\t', fg) + 1, nullptr, 16);
      const Ink ink{wcstoul(pane.c_str() + fg, nullptr, 16), screen};
      HWND list = GetDlgItem(PageWindow(L"offset"), 1069);
      ASSERT_TRUE(list && IsWindowVisible(list));
      const Shown shot(list);
      RECT client, first, second;
      GetClientRect(list, &client);
      ASSERT_TRUE(ListView_GetItemRect(list, 0, &first, LVIR_BOUNDS));
      ASSERT_TRUE(ListView_GetItemRect(list, 1, &second, LVIR_BOUNDS));
      const RECT body = {client.left, first.top, client.right, client.bottom};
      const int area = (body.right - body.left) * (body.bottom - body.top);
      ASSERT_GT(area, 0);
      EXPECT_EQ(shot.Count(body, [&](COLORREF c) { return c == RGB(255, 255, 255) && c != screen; }), 0);
      EXPECT_GT(shot.Count(body, [&](COLORREF c) { return c == screen; }), area / 2);
      EXPECT_GT(shot.Count(first, ink), 60) << "tool 1's geometry row";
      EXPECT_GT(shot.Count(second, ink), 60) << "tool 1's wear row";

      HWND paneWindow = PageWindow(L"subpos");
      ASSERT_TRUE(paneWindow && IsWindowVisible(paneWindow));
      const auto cells = FieldsOf(pane);
      EXPECT_EQ(cells.at(L"abs0"), L"100.000");
      EXPECT_EQ(cells.at(L"abs2"), L"-40.000");
      EXPECT_EQ(cells.at(L"rel0"), L"100.000");
      EXPECT_EQ(cells.at(L"rel2"), L"-40.000");
      // Each table: a label and a value column, rows 1 and 3 the X and Z axes.
      for (int table : {1076, 1077}) {
        HWND t = GetDlgItem(paneWindow, table);
        ASSERT_NE(t, nullptr) << table;
        const Shown values(t);
        for (int row : {1, 3}) {
          const RECT cell = {values.w / 2, values.h * row / 4, values.w, values.h * (row + 1) / 4};
          EXPECT_GT(values.Count(cell, ink), 40) << "table " << table << " row " << row;
        }
      }
    }
    conOnPowerOnControllor(0);  // the next panel starts with its power off
    host_->PumpAsHost();
    host_->StopPanel();
  }
}

// ---- position page -------------------------------------------------------------------------------

TEST_F(VantorPages, PosKeyWalksTheViewsAndNoticesLandInTheirCells) {
  Start();
  ASSERT_EQ(FieldsOf(Describe())[L"page"], L"1");
  struct Step {
    const wchar_t* title;
    const wchar_t* view;
    const wchar_t* singleShown;
  } steps[] = {{L"现在位置", L"2", L"0"}, {L"现在位置(相对坐标)", L"1", L"1"}, {L"现在位置(绝对坐标)", L"0", L"1"}};
  for (const Step& st : steps) {
    conTestClearLog();
    Click(kPos);
    auto p = Page(L"pos");
    EXPECT_EQ(Page(L"title")[L"title"], st.title);
    EXPECT_EQ(p[L"view"], st.view);
    EXPECT_EQ(p[L"singleshown"], st.singleShown);
    EXPECT_EQ(p[L"combinedshown"], st.singleShown[0] == L'1' ? L"0" : L"1");
  }
  // Absolute view: X and Z rows, an absolute notice in its cell, a relative one nowhere.
  ASSERT_TRUE(conTestNotify(WM_SYS_ABS_POS, 0, L"12.345", 1));
  ASSERT_TRUE(conTestNotify(WM_SYS_REL_POS, 2, L"-7.000", 1));
  auto p = Page(L"pos");
  EXPECT_EQ(p[L"single 1,0"], L"X");
  EXPECT_EQ(p[L"single 1,1"], L"12.345");
  EXPECT_EQ(p[L"single 3,0"], L"Z");
  EXPECT_NE(p[L"single 3,1"], L"-7.000");
  EXPECT_EQ(p[L"single 0,0"], L"O0000");
  // Combined view: each notice in its own column and row.
  Click(kPos);
  struct Notice {
    UINT message;
    int axis;
    const wchar_t* text;
    const wchar_t* cell;
  } notices[] = {{WM_SYS_REL_POS, 0, L"1.500", L"combined 1,1"},   {WM_SYS_ABS_POS, 2, L"-2.500", L"combined 3,4"},
                 {WM_SYS_MACH_POS, 0, L"100.000", L"combined 6,1"}, {WM_SYS_DIST_TO_GO, 2, L"4.250", L"combined 8,4"}};
  for (const Notice& n : notices) {
    ASSERT_TRUE(conTestNotify(n.message, static_cast<WPARAM>(n.axis), n.text, 1));
    EXPECT_EQ(Page(L"pos")[n.cell], n.text) << Narrow(n.cell);
  }
  p = Page(L"pos");
  EXPECT_EQ(p[L"combined 0,0"], L"[相对坐标]");
  EXPECT_EQ(p[L"combined 1,0"], L"U");
  EXPECT_EQ(p[L"combined 5,3"], L"[余量移动]");
}

// Positions reach the pages shown only: the position page shown again after the machine moved
// under the program page (an MDI run watched there) shows where the machine now is, in the view
// it had.
TEST_F(VantorPages, PosKeyShowsWhereTheMachineMovedMeanwhile) {
  Start();
  // The core's notices come as posted messages: each is waited for, not a fixed time.
  auto shows = [this](const std::wstring& want) {
    return testsupport::PumpUntil([&] {
      host_->PumpAsHost();
      return Page(L"pos")[L"single 3,1"] == want;
    });
  };
  ASSERT_EQ(Page(L"pos")[L"view"], L"0");
  conTestSetMachinePos(2, -10.0);
  EXPECT_TRUE(shows(L"-10.000")) << "the page shown follows the machine: " << Page(L"pos")[L"single 3,1"];
  Click(kPrg);
  conTestSetMachinePos(2, -25.0);
  testsupport::PumpMessages();
  host_->PumpAsHost();
  Click(kPos);
  EXPECT_TRUE(shows(L"-25.000")) << "shown again, the page shows where the machine moved: "
                                 << Page(L"pos")[L"single 3,1"];
  EXPECT_EQ(Page(L"pos")[L"view"], L"0");
}

// The mode keys that bring the position page up show where the machine stands too: JOG after
// an AUTO run watched on the program page (a pendant's RESET and JOG after its emergency stop).
TEST_F(VantorPages, JogShowsWhereTheMachineMovedUnderTheProgramPage) {
  Start();
  Click(3032);  // AUTO: the program page
  ASSERT_EQ(FieldsOf(Describe())[L"page"], L"2");
  conTestSetMachinePos(2, -36.159);
  testsupport::PumpMessages();
  host_->PumpAsHost();
  Click(3036);  // JOG: the position page
  ASSERT_EQ(FieldsOf(Describe())[L"page"], L"1");
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    host_->PumpAsHost();
    return Page(L"pos")[L"single 3,1"] == L"-36.159";
  })) << "the position page shows " << Narrow(Page(L"pos")[L"single 3,1"].c_str());
}

TEST_F(VantorPages, ModeChangesSetTheFeedLabelAndMpgKeepsIt) {
  Start();  // JOG
  EXPECT_EQ(Page(L"pos")[L"feedlabel"], L"手动速率:");
  struct Step {
    int key;
    const wchar_t* label;
  } steps[] = {{3013, L"单步速率:"}, {3058, L"单步速率:"}, {3034, L"手动速率:"}};
  for (const Step& st : steps) {
    conTestClearLog();
    Click(st.key);
    EXPECT_EQ(Page(L"pos")[L"feedlabel"], st.label) << st.key;
    EXPECT_NE(Section(Describe(), L"runinfo").find(st.label), std::wstring::npos) << st.key;
    // The feed rate is read and written back in every mode.
    EXPECT_EQ(conTestCountCalls(L"conSetFeedrate"), 1) << st.key;
  }
}

TEST_F(VantorPages, RelativeAxisIsClearedWithCanAndVTouchesNoLatheAxis) {
  Start();
  Click(kPos);
  Click(kPos);  // relative view
  ASSERT_EQ(Page(L"pos")[L"view"], L"1");
  EXPECT_EQ(Page(L"pos")[L"single 1,0"], L"U");
  struct Step {
    std::wstring typed;  // letters, then CAN
    std::vector<std::wstring> calls;
    const wchar_t* blink;
  } steps[] = {
      {L"", {}, L"-1"},                                              // CAN before any letter
      {L"V", {}, L"-1"},                                             // a lathe has no Y
      {L"U", {L"conSetRelPos(&0, &0.0000, 1)"}, L"-1"},
      {L"", {L"conSetRelPos(&0, &0.0000, 1)"}, L"-1"},              // again: the same axis
      {L"W", {L"conSetRelPos(&2, &0.0000, 1)"}, L"-1"},
      {L"WV", {L"conSetRelPos(&2, &0.0000, 1)"}, L"-1"},
  };
  for (const Step& st : steps) {
    // Letters from the PC keyboard: the panel hands them to the page as typed.
    for (wchar_t ch : st.typed) PcKey(static_cast<UINT>(ch));
    if (!st.typed.empty()) {
      EXPECT_NE(Page(L"pos")[L"blink"], L"2") << Narrow(st.typed);
    }
    conTestClearLog();
    Click(kCan);
    EXPECT_EQ(CoreCalls({L"conSetRelPos"}), st.calls) << Narrow(st.typed);
    EXPECT_EQ(Page(L"pos")[L"blink"], st.blink);
  }
  PcKey('U');
  EXPECT_EQ(Page(L"pos")[L"blink"], L"1");
  // Letters outside the relative view do nothing.
  Click(kPos);
  conTestClearLog();
  Click(kCan);
  EXPECT_EQ(conTestCountCalls(L"conSetRelPos"), 0);
}

// ---- setting page --------------------------------------------------------------------------------

std::wstring Fixed3(double v) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%3.3f", v);
  return buf;
}

double Work(int system, uint8_t axis) { return conSysGetWorkcoord(&system, &axis); }

TEST_F(VantorPages, SetMeasuresTheSelectedSystemAndANoticeRefreshesEveryCell) {
  Start();
  conTestSetMachinePos(0, 80.0);
  conTestSetMachinePos(2, -30.0);
  Click(kSet);
  auto p = Page(L"set");
  EXPECT_EQ(p[L"view"], L"3");
  EXPECT_EQ(p[L"tableshown"], L"1");
  EXPECT_EQ(Page(L"title")[L"title"], L"设置");
  EXPECT_EQ(p[L"work 5,0"], L"G56 X");
  Click(kDown);  // G56
  ASSERT_EQ(Page(L"set")[L"sel"], L"5,0");
  conTestClearLog();
  Type(L"Z-12.5");
  Click(kIn);
  EXPECT_EQ(CoreCalls({L"conWCSMeasure"}), std::vector<std::wstring>{L"conWCSMeasure(3, 2, -12.5000)"});
  EXPECT_EQ(Page(L"set")[L"work 7,1"], Fixed3(Work(3, 2)));
  EXPECT_NE(Work(3, 2), 0.0);
  EXPECT_EQ(Input(), L"");
  // The typed value reaches the core in double precision.
  Click(kUp);
  Type(L"X-0.123456789");
  Click(kIn);
  EXPECT_DOUBLE_EQ(Work(1, 0), conTestGetMachinePos(0) + 0.123456789 - Work(0, 0));
  // Changes made elsewhere arrive with the core's notice, also while the switches are shown.
  Click(kSet);
  ASSERT_EQ(Page(L"set")[L"view"], L"1");
  for (int s = 1; s <= 6; ++s)
    for (int axis : {0, 2}) {
      double r = 0;
      conInputWorkCoord(s, axis, s * 10.0 + axis + 0.25, &r, 1);
    }
  const int rows[6] = {0, 0, 5, 5, 10, 10}, cols[6] = {1, 3, 1, 3, 1, 3};
  testsupport::PumpUntil([&] {
    p = Page(L"set");
    for (int s = 1; s <= 6; ++s) {
      const std::wstring at = std::to_wstring(rows[s - 1]) + L"," + std::to_wstring(cols[s - 1]);
      const std::wstring below = std::to_wstring(rows[s - 1] + 2) + L"," + std::to_wstring(cols[s - 1]);
      if (p[L"work " + at] != Fixed3(s * 10.0 + 0.25) || p[L"work " + below] != Fixed3(s * 10.0 + 2.25)) return false;
    }
    return true;
  });
  for (int s = 1; s <= 6; ++s) {
    const std::wstring at = std::to_wstring(rows[s - 1]) + L"," + std::to_wstring(cols[s - 1]);
    const std::wstring below = std::to_wstring(rows[s - 1] + 2) + L"," + std::to_wstring(cols[s - 1]);
    EXPECT_EQ(p[L"work " + at], Fixed3(s * 10.0 + 0.25)) << s;
    EXPECT_EQ(p[L"work " + below], Fixed3(s * 10.0 + 2.25)) << s;
  }
}

TEST_F(VantorPages, SetClearsEachAxisAndInOutsideTheTableChangesNothing) {
  Start();
  double r = 0;
  conInputWorkCoord(2, 0, 5.0, &r, 1);
  conInputWorkCoord(2, 2, 7.0, &r, 1);
  Click(kSet);
  Click(kRight);  // G55
  ASSERT_EQ(Page(L"set")[L"sel"], L"0,2");
  EXPECT_EQ(Page(L"set")[L"work 0,3"], L"5.000");
  conTestClearLog();
  Click(kDel);
  EXPECT_EQ(CoreCalls({L"conInputWorkCoord"}),
            (std::vector<std::wstring>{L"conInputWorkCoord(2, 0, 0.0000, 1)", L"conInputWorkCoord(2, 2, 0.0000, 1)"}));
  auto p = Page(L"set");
  EXPECT_EQ(p[L"work 0,3"], L"0.000");
  EXPECT_EQ(p[L"work 2,3"], L"0.000");
  // Switches, parameter switch, back to the table; IN and DEL do nothing away from it.
  struct View {
    const wchar_t* view;
    const wchar_t* table;
    const wchar_t* switches;
    const wchar_t* param;
  } views[] = {{L"1", L"0", L"1", L"0"}, {L"2", L"0", L"0", L"1"}, {L"3", L"1", L"0", L"0"}};
  for (const View& v : views) {
    Click(kSet);
    p = Page(L"set");
    EXPECT_EQ(p[L"view"], v.view);
    EXPECT_EQ(p[L"tableshown"], v.table);
    EXPECT_EQ(p[L"switchesshown"], v.switches);
    EXPECT_EQ(p[L"paramshown"], v.param);
    if (v.view[0] == L'3') break;
    conTestClearLog();
    Type(L"X5");
    Click(kIn);
    Click(kDel);
    EXPECT_EQ(conTestCountCalls(L"conWCSMeasure") + conTestCountCalls(L"conInputWorkCoord"), 0) << Narrow(v.view);
    if (v.view[0] == L'1') {
      Click(kDown);
      EXPECT_EQ(Page(L"set")[L"switchname"], L"Y 轴镜向 = ");
      EXPECT_EQ(Page(L"set")[L"switchvalue"], L"0");
    } else {
      Click(kLeft);
      EXPECT_EQ(Page(L"set")[L"paramcell"], L"1");
      Click(kRight);
      Click(kRight);
      Click(kRight);
      EXPECT_EQ(Page(L"set")[L"paramcell"], L"2");
    }
  }
}

// ---- parameter page ------------------------------------------------------------------------------

void WriteParFile(const std::wstring& dir, const std::vector<int32_t>& ints, size_t bytes) {
  CreateDirectoryW((dir + L"\\Vantor").c_str(), nullptr);
  CreateDirectoryW((dir + L"\\Vantor\\VantorV70B").c_str(), nullptr);
  FILE* f = _wfopen((dir + L"\\Vantor\\VantorV70B\\par.ofs").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> b(ints.size() * 4);
  for (size_t i = 0; i < ints.size(); ++i)
    for (int k = 0; k < 4; ++k) b[i * 4 + static_cast<size_t>(k)] = static_cast<unsigned char>(static_cast<uint32_t>(ints[i]) >> (8 * k));
  fwrite(b.data(), 1, bytes < b.size() ? bytes : b.size(), f);
  fclose(f);
}

TEST_F(VantorPages, ParameterFileShowsOnTheV50EParPage) {
  std::vector<int32_t> ints(44, 0);
  ints[5] = 12;   // 001
  ints[17] = 5;   // 004
  ints[27] = -3;  // 016
  ints[41] = 9;   // 010
  ints[43] = 4;   // 020
  WriteParFile(dir_, ints, 176);
  Start(0);
  host_->Command(L"show-page", 4);
  auto p = Page(L"par");
  struct Cell {
    const wchar_t* at;
    const wchar_t* text;
  } cells[] = {{L"par 0,0", L"001"}, {L"par 0,1", L"12"},       {L"par 3,1", L"00000005"}, {L"par 5,3", L"-3"},
               {L"par 9,0", L"010"}, {L"par 9,1", L"00000009"}, {L"par 9,2", L"020"},      {L"par 9,3", L"4"},
               {L"par 1,1", L"0"},   {L"par 4,3", L"00000000"}};
  for (const Cell& c : cells) EXPECT_EQ(p[c.at], c.text) << Narrow(c.at);
  EXPECT_EQ(p[L"sel"], L"0,0");
  EXPECT_EQ(p[L"bitnames"], L"0");
  // The selected number cell is drawn in the selection colours.
  HWND table = GetDlgItem(PageWindow(L"par"), 1083);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(testsupport::ClientPixel(table, 3, 3), RGB(0xFA, 0xFA, 0xFA));
  EXPECT_EQ(testsupport::ClientPixel(table, 3, 15), RGB(0x41, 0x41, 0x41));
  // Cursor keys: right wraps to the next row and a number cell goes to the input line; the bit
  // names show on "004" only.
  struct Move {
    UINT vk;
    const wchar_t* sel;
    const wchar_t* input;
    const wchar_t* bits;
  } moves[] = {{VK_RIGHT, L"0,1", L"", L"0"}, {VK_RIGHT, L"0,2", L"011", L"0"}, {VK_RIGHT, L"0,3", L"011", L"0"},
               {VK_RIGHT, L"1,0", L"002", L"0"}, {VK_DOWN, L"2,0", L"003", L"0"},  {VK_DOWN, L"3,0", L"004", L"1"},
               {VK_RIGHT, L"3,1", L"004", L"0"}};
  for (const Move& m : moves) {
    PcKey(m.vk);
    p = Page(L"par");
    EXPECT_EQ(p[L"sel"], m.sel);
    EXPECT_EQ(Input(), m.input) << Narrow(m.sel);
    EXPECT_EQ(p[L"bitnames"], m.bits) << Narrow(m.sel);
  }
}

TEST_F(VantorPages, MissingShortOrBrokenParameterFilesShowZerosWithoutComplaint) {
  std::vector<int32_t> ints(44, 7);
  struct Case {
    size_t bytes;  // written; ~0: no file
    const wchar_t* p1;
    const wchar_t* p4;
  } cases[] = {{~size_t(0), L"0", L"00000000"}, {0, L"0", L"00000000"}, {23, L"0", L"00000000"},
               {24, L"7", L"00000000"},          {71, L"7", L"00000000"}, {72, L"7", L"00000007"}};
  for (const Case& c : cases) {
    DeleteFileW((dir_ + L"\\Vantor\\VantorV70B\\par.ofs").c_str());
    if (c.bytes != ~size_t(0)) WriteParFile(dir_, ints, c.bytes);
    Start(0);
    host_->Command(L"show-page", 4);
    auto p = Page(L"par");
    EXPECT_EQ(p[L"par 0,1"], c.p1) << c.bytes;
    EXPECT_EQ(p[L"par 3,1"], c.p4) << c.bytes;
    EXPECT_EQ(p[L"par 9,3"], L"0") << c.bytes;
    host_->StopPanel();
  }
  EXPECT_TRUE(boxes_->boxes.empty());
}

TEST(VantorParFile, ShippedFileHasSoundValues) {
  FILE* f = _wfopen((testsupport::StageDir() + L"\\Vantor\\VantorV70B\\par.ofs").c_str(), L"rb");
  ASSERT_NE(f, nullptr);
  unsigned char b[200];
  const size_t n = fread(b, 1, sizeof b, f);
  fclose(f);
  EXPECT_EQ(n, 176u);
  auto at = [&](int i) { return static_cast<int32_t>(b[i * 4] | b[i * 4 + 1] << 8 | b[i * 4 + 2] << 16 | static_cast<uint32_t>(b[i * 4 + 3]) << 24); };
  EXPECT_EQ(at(5), 1);          // 001
  EXPECT_EQ(at(7 + 4 * 5), 2000);  // 016: spindle upper speed
  // Bit parameters are eight binary digits.
  for (int p = 4; p <= 15; ++p) {
    const int32_t v = at(p <= 10 ? 5 + 4 * (p - 1) : 7 + 4 * (p - 11));
    EXPECT_GE(v, 0) << p;
    EXPECT_LT(v, 100000000) << p;
    for (int32_t d = v; d; d /= 10) EXPECT_LE(d % 10, 1) << p;
  }
}

}  // namespace
