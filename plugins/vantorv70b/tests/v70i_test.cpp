// The V70I panel (model byte 3: V70TI on a lathe, V70MI on a milling machine) in the test host
// with the real plug-in and controller core: its folder by machine kind, the lamp strip, the side
// caption bar and side keys, and its layout when a host gives it an area.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;
using v70btest::CoreCalls;
using v70btest::Narrow;

std::map<std::wstring, std::wstring> Fields(const std::wstring& text) { return v70btest::Fields(text, L"="); }

// Soft keys F1 to F4 of the position page: absolute, coordinates and program, relative, combined.
enum PosSoftKey { kF1 = 2002, kF2 = 2003, kF3 = 2004, kF4 = 2005, kRelativeView = kF3 };
enum Key { kCan = 2050, kEdit = 3031, kIn = 2051, kDown = 3002, kPowerOn = 3050, kPowerOff = 3051, kPos = 2040, kPrg = 2041, kOft = 2042, kSet = 2046, kReturn = 4017 };
const uint8_t kModelV70I = 3;

using testsupport::PumpUntil;

class V70IPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("v70i_", {L"\\programs"});
    ASSERT_TRUE(v70btest::StartCore(dir_));
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70btest::TestDll(), true, host_, boxes_, parent_));
  }
  void TearDown() override {
    delete host_;
    for (const auto& b : boxes_->boxes) ADD_FAILURE() << "unexpected box: " << Narrow(b.text);
    delete boxes_;
    DestroyWindow(parent_);
    testsupport::PumpMessages();
    conTestSetMachineKind(0);
    v70btest::StopCore();
  }
  void Start(int width = 0, int height = 0) {
    host_->StartPanel(parent_, kModelV70I, 0, 0, width, height, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
  }
  void Click(int id) { ASSERT_TRUE(host_->ClickKey(panel_, id)) << id; }
  std::map<std::wstring, std::wstring> Panel() { return Fields(host_->Describe()); }
  std::wstring Strip() { return Panel()[L"strip"]; }
  // The colour in the middle of lamp `item` of the strip, as drawn.
  COLORREF LampPixel(int item) {
    HWND strip = GetDlgItem(panel_, 1072);
    RECT rc;
    GetClientRect(strip, &rc);
    const int share = rc.right / 6;
    return testsupport::ClientPixel(strip, item * share + share / 2, 2 + 3);
  }

  std::wstring dir_;
  PluginHost* host_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

const wchar_t kAllDark[] = L"X0 Y0 Z0 ALM0 READY0 RUN0";

// From the panel menu as the host builds it, on each machine kind: the model offered, the
// controller folder its panel selects, and how it looks powered on (kept as a screenshot).
TEST_F(V70IPanel, MenuModelStartsWithTheFolderOfItsMachineKind) {
  struct Case {
    int kind;
    const wchar_t* model;
    const wchar_t* folder;
  } cases[] = {{0, L"V70TI", L"vantor\\V70TI"}, {1, L"V70MI", L"vantor\\V70MI"}};
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  for (const Case& c : cases) {
    conTestSetMachineKind(c.kind);
    SysPluginInfo info;
    host_->MenuOrder(false, &info);
    int subSys = -1;
    for (int i = 0; i < info.count; ++i)
      if (std::wstring(info.entries[i].name) == c.model) subSys = info.entries[i].subSysId;
    delete[] info.entries;
    ASSERT_EQ(subSys, kModelV70I) << Narrow(c.model);
    conTestClearLog();
    Start();
    EXPECT_EQ(Panel()[L"panelid"], L"1015");
    auto calls = CoreCalls({L"conSwitchSystem"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], L"conSwitchSystem(\"" + std::wstring(c.folder) +
                            L"\", \"coderule\\melvar.cmt\", \"coderule\\melvar_macro.cmt\")")
        << Narrow(calls[0]);
    if (conIsEStop()) conEmergencyStop();  // released first: a pressed one lights ALM
    Click(kPowerOn);
    ASSERT_TRUE(PumpUntil([&] { return Panel()[L"strip"] == L"X0 Y0 Z0 ALM0 READY1 RUN0"; })) << Narrow(Strip());
    EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\vantor_" + c.model + L"_power_on.bmp"));
    Click(kPowerOff);
    host_->StopPanel();
  }
}

TEST_F(V70IPanel, PowerOnLightsReadyAndShowsTheSideBarPowerOffDarkensAndHidesBoth) {
  Start();
  EXPECT_EQ(Strip(), kAllDark);
  EXPECT_EQ(Panel()[L"sidebar"].substr(0, 1), L"0");
  HWND sideBar = GetDlgItem(panel_, 1331);
  ASSERT_NE(sideBar, nullptr);
  if (conIsEStop()) conEmergencyStop();  // released first: a pressed one lights ALM
  Click(kPowerOn);
  ASSERT_TRUE(PumpUntil([&] { return Strip() == L"X0 Y0 Z0 ALM0 READY1 RUN0"; })) << Narrow(Strip());
  // Eight caption cells, beside the screen and over its whole page height.
  const std::wstring bar = Panel()[L"sidebar"];
  EXPECT_EQ(bar.substr(0, 1), L"1");
  EXPECT_EQ(std::count(bar.begin(), bar.end(), L'|'), 8) << Narrow(bar);
  EXPECT_TRUE(IsWindowVisible(sideBar));
  RECT rc;
  GetWindowRect(sideBar, &rc);
  EXPECT_EQ(rc.right - rc.left, 47);
  // READY drawn lit (yellow), X dark green.
  EXPECT_EQ(LampPixel(4), RGB(0xFF, 0xFF, 0x00));
  EXPECT_EQ(LampPixel(0), RGB(0x00, 0x5A, 0x00));
  // Every lamp goes dark with the power, and both caption bars go.
  PostMessageW(panel_, WM_SYS_REF_LAMP, 2, 1);
  ASSERT_TRUE(PumpUntil([&] { return Strip() == L"X0 Y0 Z1 ALM0 READY1 RUN0"; })) << Narrow(Strip());
  Click(kPowerOff);
  ASSERT_TRUE(PumpUntil([&] { return Strip() == kAllDark; })) << Narrow(Strip());
  EXPECT_FALSE(IsWindowVisible(sideBar));
  EXPECT_EQ(LampPixel(4), RGB(0xAB, 0x97, 0x00));
}

// An alarm the core raises lights ALM, powered or not; the title line is not involved.
TEST_F(V70IPanel, CoreAlarmLightsAlmWithOrWithoutPower) {
  for (bool powered : {false, true}) {
    Start();
    if (powered) {
      Click(kPowerOn);
      ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"READY1") != std::wstring::npos; }));
    }
    const int mdi = 1;
    EXPECT_FALSE(conSysAnalysis(&mdi, L"O0000", L"M77\n"));
    ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"ALM1") != std::wstring::npos; })) << Narrow(Strip());
    EXPECT_EQ(LampPixel(3), RGB(0xFF, 0x00, 0x00));
    // The alarm lowered: ALM dark again.
    PostMessageW(panel_, WM_SYS_ALARM, 66, 0);
    ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"ALM0") != std::wstring::npos; })) << Narrow(Strip());
    host_->StopPanel();
  }
}

// The core reports reference points for axes 0 to 3; only X, Y and Z have lamps, and the fourth
// axis never touches the ALM item beside them.
TEST_F(V70IPanel, ReferenceLampsLightXYZAndNothingElse) {
  Start();
  if (conIsEStop()) conEmergencyStop();  // released first: a pressed one lights ALM
  Click(kPowerOn);
  ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"READY1") != std::wstring::npos; }));
  struct Case {
    int axis, on;
    const wchar_t* strip;
  } cases[] = {
      {0, 1, L"X1 Y0 Z0 ALM0 READY1 RUN0"}, {1, 1, L"X1 Y1 Z0 ALM0 READY1 RUN0"}, {2, 1, L"X1 Y1 Z1 ALM0 READY1 RUN0"},
      {3, 1, L"X1 Y1 Z1 ALM0 READY1 RUN0"}, {5, 1, L"X1 Y1 Z1 ALM0 READY1 RUN0"}, {-1, 1, L"X1 Y1 Z1 ALM0 READY1 RUN0"},
      {1, 0, L"X1 Y0 Z1 ALM0 READY1 RUN0"}, {3, 0, L"X1 Y0 Z1 ALM0 READY1 RUN0"},
  };
  for (const Case& c : cases) {
    SendMessageW(panel_, WM_SYS_REF_LAMP, static_cast<WPARAM>(c.axis), c.on);
    EXPECT_EQ(Strip(), c.strip) << "axis " << c.axis << " on " << c.on;
  }
}

// The MDI keys' second captions (HELP, GRA, CAN) are wider than the corner the key gives them:
// they are drawn smaller, whole, clear of the key's edges, instead of cut at its right edge.
TEST_F(V70IPanel, KeyCaptionsStayWholeInsideTheirKeys) {
  Start();
  for (int id : {4005, 4007, static_cast<int>(kCan)}) {
    HWND key = GetDlgItem(panel_, id);
    ASSERT_NE(key, nullptr) << id;
    wchar_t text[64] = L"";
    GetWindowTextW(key, text, 64);
    const std::wstring caption = text;
    const size_t nl = caption.find(L'\n');
    ASSERT_NE(nl, std::wstring::npos) << id;
    auto grab = [&](std::basic_string<DWORD>& px, int& w, int& h) {
      RedrawWindow(key, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      testsupport::PumpMessages();
      ASSERT_TRUE(testsupport::CaptureClient(key, w, h, px));
    };
    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::basic_string<DWORD> with, without;
    grab(with, w, h);
    // The same key without its second caption: the pixels that differ are that caption's.
    SetWindowTextW(key, caption.substr(0, nl + 1).c_str());
    grab(without, w2, h2);
    SetWindowTextW(key, caption.c_str());
    ASSERT_EQ(w, w2);
    int right = -1, ink = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((with[y * w + x] & 0xFFFFFF) != (without[y * w + x] & 0xFFFFFF)) {
          ++ink;
          right = std::max(right, x);
        }
    EXPECT_GT(ink, 10) << id;
    // The key's right edge line is its last column; the caption keeps a column clear of it.
    EXPECT_LT(right, w - 2) << Narrow(caption) << " reaches column " << right << " of " << w;
  }
}

// Side keys reach the page shown only where that page has them; the return key only the
// program page. The extra MDI keys (HELP, GRA, PLC, the space key) act nowhere.
TEST_F(V70IPanel, SideKeysReachOnlyThePagesThatHaveThem) {
  Start();
  Click(kPowerOn);
  ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"READY1") != std::wstring::npos; }));
  struct Case {
    int pageKey;
    const wchar_t* taken;  // side keys 1 to 8 the page receives, then the return key ('R')
  } cases[] = {{kPos, L"123"}, {kPrg, L"12345678R"}, {kOft, L"12345"}};
  for (const Case& c : cases) {
    Click(c.pageKey);
    std::wstring got;
    for (int n = 1; n <= 9; ++n) {
      const std::wstring before = Panel()[L"sidekeys"];
      Click(n <= 8 ? 4008 + n : kReturn);
      if (Panel()[L"sidekeys"] != before) got += n <= 8 ? std::to_wstring(n) : L"R";
      // A prompt a key opened goes again (CAN), so that the next page key is taken.
      for (int i = 0; i < 3 && Panel()[L"popup"] == L"1"; ++i) Click(kCan);
    }
    EXPECT_EQ(got, c.taken) << "page key " << c.pageKey;
  }
  const std::wstring before = host_->Describe();
  conTestClearLog();
  for (int id : {4005, 4006, 4007, 4008}) Click(id);
  EXPECT_EQ(host_->Describe(), before);
  for (const wchar_t* acting : {L"conSysModeSelect", L"conSetPosDisplayMode", L"conSysWriteFile"})
    EXPECT_EQ(conTestCountCalls(acting), 0) << Narrow(acting);
}

// The position page's side keys: part count and cycle time in the absolute view, the relative
// axes in the relative view (on a lathe U and W, on a milling machine X, Y and Z).
TEST_F(V70IPanel, PositionSideKeysResetCountsAndClearRelativeAxes) {
  struct Case {
    int kind;
    const wchar_t* relativeBar;
    std::vector<std::wstring> cleared;  // by side keys 4009, 4010, 4011
  } cases[] = {
      {0, L"1|U轴清零|W轴清零||||||", {L"conSetRelPos(&0, &0.0000, 1)", L"conSetRelPos(&2, &0.0000, 1)"}},
      {1, L"1|X轴清零|Y轴清零|Z轴清零|||||", {L"conSetRelPos(&0, &0.0000, 1)", L"conSetRelPos(&1, &0.0000, 1)", L"conSetRelPos(&2, &0.0000, 1)"}},
  };
  for (const Case& c : cases) {
    conTestSetMachineKind(c.kind);
    SysPluginInfo info;
    host_->MenuOrder(false, &info);
    delete[] info.entries;
    Start();
    Click(kPowerOn);
    ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"READY1") != std::wstring::npos; }));
    Click(kPos);
    EXPECT_EQ(Panel()[L"sidebar"], L"1|件数清零|工时清零||||||");
    conTestClearLog();
    for (int id : {4009, 4010, 4011}) Click(id);
    EXPECT_EQ(CoreCalls({L"conResetPartCount", L"conResetCycleTime", L"conSetRelPos"}),
              (std::vector<std::wstring>{L"conResetPartCount()", L"conResetCycleTime()"}));
    Click(kRelativeView);
    EXPECT_EQ(Panel()[L"sidebar"], c.relativeBar);
    conTestClearLog();
    for (int id : {4009, 4010, 4011}) Click(id);
    EXPECT_EQ(CoreCalls({L"conResetPartCount", L"conResetCycleTime", L"conSetRelPos"}), c.cleared);
    Click(kPowerOff);
    host_->StopPanel();
  }
}

// The relative view's second soft-key level is never shown on this panel, so it never acts:
// F3 again in the relative view, then F1, shows the absolute view and clears nothing.
TEST_F(V70IPanel, PositionSoftKeysAlwaysSwitchViews) {
  Start();
  Click(kPowerOn);
  ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"READY1") != std::wstring::npos; }));
  Click(kPos);
  auto pos = [&] { return Fields(v70btest::Section(host_->Describe(), L"pos")); };
  conTestClearLog();
  Click(kF3);
  Click(kF3);
  EXPECT_EQ(pos()[L"view"], L"1");
  Click(kF1);
  EXPECT_EQ(pos()[L"view"], L"0");
  for (int key : {kF4, kF4, kF2}) Click(key);
  EXPECT_EQ(pos()[L"view"], L"3");
  EXPECT_EQ(conTestCountCalls(L"conSetRelPos"), 0);
}

// The text of one cell line ("abs 1,1", "cell 0,0") of a page's description, or "<none>".
std::wstring CellText(const std::wstring& section, const std::wstring& cell) {
  const size_t at = section.find(L"\n" + cell + L"\t");
  if (at == std::wstring::npos) return L"<none>";
  const size_t from = at + cell.size() + 2;
  return section.substr(from, section.find(L'\t', from) - from);
}

// The offset page records the X machine coordinate on the small position pane, which then keeps
// it against position notices; cancelling every record gives the pane back to the position.
TEST_F(V70IPanel, OffsetSideKeysRecordTheMachineCoordinateAndCancelIt) {
  Start();
  Click(kPowerOn);
  ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"READY1") != std::wstring::npos; }));
  conTestSetMachinePos(0, 50.0);
  Click(kOft);
  EXPECT_EQ(Panel()[L"sidebar"], L"1|测量输入|+输入|记录X坐标|记录Z坐标|取消全部记录|||");
  Click(4011);
  auto pane = [&] { return v70btest::Section(host_->Describe(), L"subpos"); };
  auto status = [&] { return CellText(v70btest::Section(host_->Describe(), L"status"), L"cell 0,0"); };
  EXPECT_EQ(CellText(pane(), L"abs 0,0"), L"[记录坐标]");
  EXPECT_EQ(CellText(pane(), L"abs 1,0"), L"X");
  EXPECT_EQ(CellText(pane(), L"abs 1,1"), L"50.000");
  EXPECT_EQ(CellText(pane(), L"abs 3,0"), L"");
  EXPECT_EQ(status(), L"当前X坐标已被记录");
  EXPECT_EQ(Panel()[L"sidebar"], L"1|测量输入|+输入|取消记录X坐标|记录Z坐标|取消全部记录|||");
  // The record asks for the X measured there at once.
  EXPECT_EQ(Panel()[L"prompt"], L"X");
  // Frozen: the next position notices leave the record in place.
  conTestSetMachinePos(0, 60.0);
  testsupport::PumpMessages();  // the notices, posted from this thread
  EXPECT_EQ(CellText(pane(), L"abs 1,1"), L"50.000");
  conTestClearLog();
  Click(4013);
  EXPECT_EQ(CellText(pane(), L"abs 0,0"), L"[绝对坐标]");
  EXPECT_EQ(CellText(pane(), L"abs 1,0"), L"X");
  EXPECT_EQ(CellText(pane(), L"abs 3,0"), L"Z");
  EXPECT_EQ(status(), L"");
  EXPECT_EQ(CoreCalls({L"conSetPosDisplayMode"}), std::vector<std::wstring>{L"conSetPosDisplayMode(1)"});
  // Following the position again.
  conTestSetMachinePos(0, 70.0);
  ASSERT_TRUE(PumpUntil([&] { return CellText(pane(), L"abs 1,1") != L"50.000"; })) << Narrow(pane());
}

// A recorded X and the diameter measured there set tool 1's X offset (machine X minus the
// measured value minus twice the work X); a wear row takes nothing.
TEST_F(V70IPanel, RecordedCoordinateAndMeasuredValueSetTheOffset) {
  Start();
  Click(kPowerOn);
  ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"READY1") != std::wstring::npos; }));
  conTestSetMachinePos(0, 50.0);
  Click(kOft);
  struct Case {
    int downs;          // rows below tool 1's geometry row
    int offsetNumber;   // the offset the core is given, 0 for none
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.downs; ++i) Click(kDown);
    conTestClearLog();
    Click(4011);
    ASSERT_EQ(Panel()[L"prompt"], L"X");
    for (int key : {2034, 2031}) Click(key);  // "1", "4": 14 measured
    Click(kIn);
    const int stores = conTestCountCalls(L"conSysSetOffsetValue");
    if (c.offsetNumber) {
      EXPECT_EQ(stores, 1);
      const int number = c.offsetNumber, axis = 0;
      const int system = conGetPartZeroIdx();
      const uint8_t x = 0;
      EXPECT_NEAR(conSysGetOffsetValue(&number, &axis), 50.0 - 14.0 - 2 * conSysGetWorkcoord(&system, &x), 1e-9);
    } else {
      EXPECT_EQ(stores, 0);
    }
    Click(4013);
  }
}

// Macro editing: the return key starts it and side key 1 types "IF" at the caret, which is not
// stored yet; outside it side key 5 deletes the caret's line and the core stores the program.
TEST_F(V70IPanel, ProgramSideKeysTypeKeywordsAndDeleteLines) {
  ASSERT_TRUE(conSysWriteFileForChar(L"O0001", L"O0001\nG00 X10\nM30", 0));
  Start();
  Click(kPowerOn);
  ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"READY1") != std::wstring::npos; }));
  Click(kEdit);
  auto prg = [&] { return v70btest::Fields(v70btest::Section(host_->Describe(), L"prg"), L"=\t"); };
  // The program view's side key 1 asks for a program number; IN opens it.
  Click(kPrg);
  if (prg()[L"view"] != L"0") Click(kF1);
  ASSERT_EQ(prg()[L"view"], L"0");  // the program text
  Click(4009);
  EXPECT_EQ(Panel()[L"prompt"], L"程序名 O ");
  Click(2034);  // "1"
  Click(kIn);
  ASSERT_EQ(prg()[L"text"], L"O0001|G00 X10|M30|") << Narrow(v70btest::Section(host_->Describe(), L"prg"));
  EXPECT_EQ(Panel()[L"sidebar"], L"1|程序检索|查找|||删除段|||");
  Click(kDown);
  Click(kReturn);
  EXPECT_EQ(prg()[L"macro"], L"1");
  EXPECT_EQ(Panel()[L"sidebar"], L"1|IF|GOTO|THEN|WHILE|DO|||");
  auto writes = [] { return conTestCountCalls(L"conSysWriteFileForChar") + conTestCountCalls(L"conSysWriteLinesForChar"); };
  conTestClearLog();
  Click(4009);
  EXPECT_EQ(prg()[L"text"], L"O0001|IFG00 X10|M30|");
  EXPECT_EQ(writes(), 0);
  // F1 leaves macro editing; side key 5 then deletes the caret's line through the core.
  Click(kF1);
  EXPECT_EQ(prg()[L"macro"], L"0");
  Click(4013);
  EXPECT_EQ(prg()[L"text"], L"O0001|M30|");
  EXPECT_GE(writes(), 1);
  std::string stored;
  if (FILE* f = _wfopen((dir_ + L"\\programs\\O0001.cnc").c_str(), L"rb")) {
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) stored.append(buf, n);
    fclose(f);
  }
  EXPECT_NE(stored.find("M30"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("G00"), std::string::npos) << stored;
}

// The directory shows the size the store holds of a program edited since the list was filled.
TEST_F(V70IPanel, DirectoryShowsTheSizeOfTheEditedProgram) {
  ASSERT_TRUE(conSysWriteFileForChar(L"O0001", L"O0001\nG00 X10\nM30", 0));
  Start();
  Click(kPowerOn);
  ASSERT_TRUE(PumpUntil([&] { return Strip().find(L"READY1") != std::wstring::npos; }));
  Click(kEdit);
  auto prg = [&] { return v70btest::Fields(v70btest::Section(host_->Describe(), L"prg"), L"=\t"); };
  Click(kPrg);
  if (prg()[L"view"] != L"0") Click(kF1);
  Click(4009);  // 程序检索
  Click(2034);  // "1"
  Click(kIn);
  ASSERT_EQ(prg()[L"text"], L"O0001|G00 X10|M30|");
  const int number = 1;
  const int before = conSysGetCncCharLength(&number);
  Click(kDown);
  Click(4013);  // 删除段: the caret's line goes
  ASSERT_EQ(prg()[L"text"], L"O0001|M30|");
  const int after = conSysGetCncCharLength(&number);
  ASSERT_LT(after, before);
  Click(kF3);  // the directory
  ASSERT_EQ(prg()[L"view"], L"1");
  EXPECT_EQ(prg()[L"filesize"], L"O0001\t" + std::to_wstring(after) + L"K");
}

// Hosted on a second monitor the pages fill the host's area as on the other panels (the status
// line over the whole width), not the panel's own screen.
TEST_F(V70IPanel, HostAreaLayoutIsKeptByThePanel) {
  Start(1280, 1024);
  auto f = Panel();
  EXPECT_EQ(f[L"hostlayout"], L"1");
  // The fields a host size sets (row height and the two spare fields are the panel's own).
  const int expected[] = {972, 781, 0, 81, -1, 1280, 5, 962, 308, 0, 1024, 1280, -1, 0, -1, 81, 73, 53};
  std::vector<int> layout;
  for (const wchar_t* at = f[L"layout"].c_str(); *at;) {
    wchar_t* end = nullptr;
    layout.push_back(static_cast<int>(wcstol(at, &end, 10)));
    at = *end ? end + 1 : end;
  }
  ASSERT_EQ(layout.size(), 18u) << Narrow(f[L"layout"]);
  for (size_t i = 0; i < layout.size(); ++i) {
    if (expected[i] >= 0) {
      EXPECT_EQ(layout[i], expected[i]) << "field " << i;
    }
  }
  HWND panel = panel_;
  for (int id : {1072, 4009, 4017, 3050}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, id))) << id;
}

}  // namespace
