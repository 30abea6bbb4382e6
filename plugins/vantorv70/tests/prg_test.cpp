// The VantorV70 plug-in as the host sees it: loaded in the test host, its seventeen exports called
// in the host's orders, with the real controller core, its call log and the drawn pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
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
using v70btest::AlarmText;
using v70btest::CoreCalls;
using v70btest::Fields;

using v70test::TestDll;


class V70Prg : public v70test::V70Panel {};



TEST_F(V70Prg, TypedKeysGiveTheInputLineTexts) {
  Start();
  Click(3050);
  Click(3031);  // EDIT
  Click(2041);  // PRG
  EXPECT_EQ(State()[L"input"], L"地址");
  struct Step {
    int key;
    const wchar_t* input;
  } steps[] = {
      {2013, L"数字X "},     {2034, L"数字X 1"},    {2038, L"数字X 10"},
      {2039, L"数字X 10."}, {2039, L"数字X 10."}, {2032, L"数字X 10.5"},
      {2015, L"数字X 10.5"}, {2032, L"数字X 10.5"},  // a letter in digit mode: refused, and what follows it
      {2053, L"地址"},       // CAN
      {2028, L"地址"},       // a digit before the letter: nothing
      {2052, L"地址"},       {2011, L"数字Q "},    // CHG: the second letter
      {2053, L"地址"},       {2011, L"数字P "},    // CHG lasts one key
  };
  for (const Step& s : steps) {
    Click(s.key);
    EXPECT_EQ(State()[L"input"], s.input) << s.key;
  }
}

TEST_F(V70Prg, LetterOAndCursorDownCreateAProgramTheDirectoryShows) {
  Start();
  Click(3050);
  Click(3031);
  Click(2041);
  Click(2008);  // O
  Click(3002);  // cursor down
  auto f = State();
  const std::wstring name = f[L"prg"].substr(0, 5);
  ASSERT_EQ(name.size(), 5u) << f[L"prg"];
  EXPECT_EQ(name[0], L'O');
  const int number = _wtoi(name.c_str() + 1);
  EXPECT_TRUE(conSysFindCNC(number));
  EXPECT_NE(f[L"directory"].find(name), std::wstring::npos) << f[L"directory"];
  EXPECT_EQ(f[L"title"].substr(f[L"title"].find(L'|') + 1, 5), name);

  // The open keeps the typed "O" in the input line; CAN, then X10 and EOB: inserted with ";" at
  // the cursor and written to the program's file at once.
  EXPECT_EQ(f[L"input"], L"数字O ");
  for (int key : {2053, 2013, 2034, 2038, 2027}) Click(key);
  f = State();
  // The ";" ends the block: the core keeps X10 as a line of its own after the cursor's.
  EXPECT_EQ(f[L"prgtext"], L"%|X10");
  EXPECT_EQ(f[L"cursor"].substr(0, 2), L"1,");
  EXPECT_EQ(f[L"input"], L"地址");
  wchar_t file[64];
  swprintf(file, 64, L"\\programs\\%ls.cnc", name.c_str());
  EXPECT_NE(testsupport::ReadAll(dir_ + file).find("X10"), std::string::npos) << v70btest::Narrow(dir_ + file);
  // Z-2 and INSERT: inserted without ";".
  for (int key : {2015, 2037, 2035, 2049}) Click(key);
  f = State();
  // Into the cursor's line, after its item.
  EXPECT_EQ(f[L"prgtext"], L"%|X10 Z-2");
}

TEST_F(V70Prg, MdiBlockFromTheTableRunsUnderO0000) {
  Start();
  Click(3050);
  Click(3049);  // the emergency stop released
  Click(3033);  // MDI: the program page's MDI table
  EXPECT_EQ(State()[L"prgview"], L"11");
  for (int key : {2010, 2038, 2035, 2054}) Click(key);                // G02 IN
  for (int key : {2015, 2037, 2032, 2039, 2032, 2054}) Click(key);    // Z-5.5 IN
  EXPECT_EQ(State()[L"mdi"], L"G02 Z-5.5 ");
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_mdi.bmp"));
  conTestClearLog();
  Click(3053);
  const auto calls = CoreCalls({L"conSysAnalysis", L"conOnCycStart"});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], L"conSysAnalysis(&1, \"O0000\", \"G02Z-5.5\")");
  // The table is back to its defaults.
  EXPECT_EQ(State()[L"mdi"], L"");
}

// While the core holds a run (here held by leaving AUTO for EDIT), the program page shows the
// program it runs: an import and an export are refused with the reason until RESET ends the run.
TEST_F(V70Prg, ImportAndExportWaitForTheHeldRunToEnd) {
  Start();
  Click(3050);
  if (conIsEStop()) Click(3049);
  v70btest::SlowMachine slow;
  ASSERT_TRUE(testsupport::WriteAll(dir_ + L"\\part.nc", "O0301\r\nG00 X9\r\nM30\r\n"));
  ASSERT_TRUE(conSysWriteFileForChar(L"O0100", L"O0100\r\nG00 X0\r\nM30", 0));
  conTestSetMachinePos(0, -20);  // X0 is 20 mm away
  Click(3031);  // EDIT
  Click(2041);  // PRG
  for (int key : {2008, 2034, 2038, 2038, 3002}) Click(key);  // O100, cursor down: opened
  ASSERT_EQ(State()[L"prg"].substr(0, 5), L"O0100");
  Click(3032);  // AUTO
  Click(3053);
  ASSERT_TRUE(conIsAutoRun()) << AlarmText();
  Click(3031);  // EDIT: the run is held
  ASSERT_TRUE(conIsAutoRun()) << AlarmText();
  ASSERT_NE(host_->sysCheckIfFileOpened(), 0) << "the program text in EDIT takes an import";
  const std::wstring before = host_->Describe();
  const std::string stored = testsupport::ReadAll(dir_ + L"\\programs\\O0100.cnc");
  conTestClearLog();
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  EXPECT_EQ(host_->sysExprotCnc((dir_ + L"\\out.cnc").c_str()), 0);
  EXPECT_EQ(boxes_->TakeTexts(), std::vector<std::wstring>(2, conSysLoadLanString2(L"APP_WARNING_STOP")));
  EXPECT_EQ(conTestCountCalls(L"conSysOpenFile") + conTestCountCalls(L"conSysWriteFile"), 0);
  EXPECT_EQ(host_->Describe(), before);
  EXPECT_EQ(testsupport::ReadAll(dir_ + L"\\programs\\O0100.cnc"), stored);
  EXPECT_EQ(GetFileAttributesW((dir_ + L"\\out.cnc").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(conIsAutoRun());
  // RESET ends the run: the import goes in (kept beside O0100, as the box's OK leaves it).
  Click(3006);
  testsupport::PumpUntil([] { return !conIsAutoRun(); });
  ASSERT_FALSE(conIsAutoRun());
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  EXPECT_EQ(boxes_->TakeTexts().size(), 1u);
  EXPECT_EQ(State()[L"prglines"], L"3");
  EXPECT_EQ(host_->sysExprotCnc((dir_ + L"\\out.cnc").c_str()), 1);
  EXPECT_NE(testsupport::ReadAll(dir_ + L"\\out.cnc").find("G00 X9"), std::string::npos);
}

// The table gives its block to the run at cycle start and starts afresh: after an alarm or a RESET
// that cut a block short, the block built next runs alone.
TEST_F(V70Prg, AfterResetTheNextMdiBlockRunsAlone) {
  Start();
  Click(3050);
  if (conIsEStop()) Click(3049);
  v70btest::SlowMachine slow;
  Click(3033);  // MDI
  const struct {
    const char* how;
    std::vector<int> keys;
    bool alarm;  // raised by the block; else the block is under way when RESET comes
  } cases[] = {
      {"an alarm", {2010, 2038, 2034, 2054, 2013, 2034, 2038, 2054}, true},           // G01 IN X10 IN: no feed
      {"RESET during the run", {2010, 2038, 2038, 2054, 2013, 2038, 2054}, false},  // G00 IN X0 IN
  };
  for (const auto& c : cases) {
    conTestSetMachinePos(0, -20);  // X0 is 20 mm away
    for (int key : c.keys) Click(key);
    Click(3053);
    ASSERT_EQ(conGetAlarmInfo(nullptr, 0) > 0, c.alarm) << c.how << " " << AlarmText();
    ASSERT_EQ(conIsAutoRun(), !c.alarm) << c.how << " " << AlarmText();
    Click(3006);  // RESET
    testsupport::PumpUntil([&] { return !conIsAutoRun() && State()[L"mdi"].empty(); });
    EXPECT_FALSE(conIsAutoRun()) << c.how << " " << AlarmText();
    EXPECT_EQ(State()[L"mdi"], L"") << c.how << " " << AlarmText();
    for (int key : {2010, 2038, 2038, 2054, 2013, 2038, 2054}) Click(key);  // G00 IN X0 IN
    conTestClearLog();
    Click(3053);
    EXPECT_EQ(CoreCalls({L"conSysAnalysis"}), std::vector<std::wstring>{L"conSysAnalysis(&1, \"O0000\", \"G00X0\")"})
        << c.how << " " << AlarmText();
    EXPECT_EQ(conGetAlarmInfo(nullptr, 0), 0) << c.how << " " << AlarmText();
    Click(3006);
    testsupport::PumpUntil([] { return !conIsAutoRun(); });
  }
}

// A word whose address has no row in the table (a lathe's U and W) is not dropped in silence: the
// trainee is told, the word stays on the input line, and the block keeps only what was taken.
TEST_F(V70Prg, AnMdiWordWithoutARowIsToldAndKeptOnTheInputLine) {
  Start();
  Click(3050);
  if (conIsEStop()) Click(3049);
  Click(3033);  // MDI
  for (int key : {2010, 2038, 2038, 2054}) Click(key);  // G00 IN
  const struct {
    std::vector<int> keys;
    const wchar_t* word;
    const wchar_t* input;
  } words[] = {
      {{2016, 2037, 2034, 2038}, L"W-10", L"数字W -10"},
      {{2014, 2037, 2032}, L"U-5", L"数字U -5"},
      {{2010, 2035, 2029}, L"G28", L"数字G 28"},
  };
  std::wstring shown = State()[L"mdi"];
  EXPECT_EQ(shown, L"G00 ");
  for (const auto& w : words) {
    for (int key : w.keys) Click(key);
    ASSERT_EQ(State()[L"input"], w.input);
    Click(2054);  // IN
    std::wstring expected = conSysLoadLanString2(L"APP_MDI_NOT_TAKEN");
    expected.replace(expected.find(L"%s"), 2, w.word);
    EXPECT_EQ(boxes_->TakeTexts(), std::vector<std::wstring>{expected}) << v70btest::Narrow(w.word);
    EXPECT_EQ(State()[L"input"], w.input);
    EXPECT_EQ(State()[L"mdi"], shown);
    Click(2053);  // CAN
  }
  // A word the table takes goes in without a word said.
  for (int key : {2015, 2037, 2032, 2054}) Click(key);  // Z-5 IN
  EXPECT_TRUE(boxes_->TakeTexts().empty());
  EXPECT_EQ(State()[L"mdi"], L"G00 Z-5 ");
  EXPECT_EQ(State()[L"input"], L"地址");
}

TEST_F(V70Prg, CursorAndPageKeysMoveThroughALongProgram) {
  std::string text = "O0042\n";
  for (int i = 1; i <= 40; ++i) text += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i) + " Z-" + std::to_string(i) + "\n";
  ASSERT_TRUE(testsupport::WriteAll(dir_ + L"\\programs\\O0042.cnc", text));
  conSysReadPrgNameFile();
  Start();
  Click(3050);
  Click(3031);
  Click(2041);
  for (int key : {2008, 2036, 2035}) Click(key);  // typed "O32" is not there; O42 is
  Click(2053);
  for (int key : {2008, 2031, 2035}) Click(key);  // O42
  Click(3002);
  auto f = State();
  EXPECT_EQ(f[L"prg"].substr(0, 5), L"O0042");
  EXPECT_EQ(f[L"cursor"], L"0,0");
  Click(3002);
  Click(3004);
  Click(3004);
  EXPECT_EQ(State()[L"cursor"], L"1,2");
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70_program.bmp"));
  Click(3001);  // page down
  f = State();
  const int line = _wtoi(f[L"cursor"].c_str());
  EXPECT_GT(line, 5) << f[L"cursor"];
  EXPECT_EQ(f[L"cursor"].substr(f[L"cursor"].find(L',')), L",0");
  Click(3000);  // page up
  EXPECT_LT(_wtoi(State()[L"cursor"].c_str()), line);
  // The block number of the cursor line in the title.
  Click(3002);
  const std::wstring title = State()[L"title"];
  EXPECT_NE(title.find(L"|N"), std::wstring::npos);
  EXPECT_EQ(title.find(L"N-"), std::wstring::npos) << v70btest::Narrow(title);
}

TEST_F(V70Prg, PositionPageViewsFieldsAndCoordinateNotices) {
  Start();
  auto f = State();
  EXPECT_EQ(f[L"posview"], L"0");
  EXPECT_EQ(f[L"postable"], L"O0000|N0000|X|0.000|Z|0.000");
  // The start texts (the actual feed follows the core's first notice at once).
  const std::wstring start = L"手动速率:|G功能码:  G01,G98|实际速率:";
  EXPECT_EQ(f[L"posfields"].substr(0, start.size()), start);
  EXPECT_NE(f[L"posfields"].find(L"|进给倍率:100%|快速倍率:F0|加工件数:       0|切削时间:0H00M00S|"), std::wstring::npos);
  if (conIsEStop()) Click(3049);  // released first: a pressed one is an alarm in the title
  Click(3050);
  f = State();
  EXPECT_EQ(f[L"posfields"].find(L"快速倍率:100%"), f[L"posfields"].find(L"快速倍率"));
  // Absolute: the X and Z notices into the table; every notice into the combined view.
  conTestNotify(WM_SYS_ABS_POS, 0, L"12.500", 1);
  conTestNotify(WM_SYS_ABS_POS, 2, L"-3.000", 1);
  conTestNotify(WM_SYS_REL_POS, 0, L"7.000", 1);
  conTestNotify(WM_SYS_MACH_POS, 2, L"100.000", 1);
  conTestNotify(WM_SYS_DIST_TO_GO, 0, L"1.250", 1);
  testsupport::PumpMessages();
  f = State();
  EXPECT_EQ(f[L"postable"], L"O0000|N0000|X|12.500|Z|-3.000");
  EXPECT_EQ(f[L"poscombined"],
            L"(相对坐标)|(绝对坐标)|||U|7.000|X|12.500|||||W|0.000|Z|-3.000|(机械坐标)|(余量移动)|||X|0.000|X|0.000|||||Z|0.000|Z|0.000");
  // POS cycles absolute, combined, relative (labels U, W and the relative soft keys), absolute.
  struct Step {
    const wchar_t* view;
    const wchar_t* title;
  } steps[] = {{L"2", L"现在位置"}, {L"1", L"现在位置(相对坐标)"}, {L"0", L"现在位置(绝对坐标)"}};
  for (const Step& st : steps) {
    Click(2040);
    f = State();
    EXPECT_EQ(f[L"posview"], st.view);
    EXPECT_EQ(f[L"title"].substr(0, f[L"title"].find(L'|')), st.title);
    if (std::wstring(st.view) == L"2") {
      // Machine positions and distances to go only while the combined view shows.
      conTestNotify(WM_SYS_MACH_POS, 2, L"100.000", 1);
      conTestNotify(WM_SYS_DIST_TO_GO, 0, L"1.250", 1);
      testsupport::PumpMessages();
      const std::wstring c = State()[L"poscombined"];
      EXPECT_NE(c.find(L"(余量移动)|||X|0.000|X|1.250|||||Z|100.000|Z|0.000"), std::wstring::npos) << v70btest::Narrow(c);
    }
    if (std::wstring(st.view) == L"1") {
      // The view change has the core send its positions again: the relative values it holds
      // (the notices above were not its own), not the absolute ones the table showed.
      EXPECT_EQ(f[L"postable"], L"O0000|N0000|U|0.000|W|0.000");
      EXPECT_EQ(f[L"softkeys"], L" 相对 | 绝对 | 综合 |   |   ");
      EXPECT_EQ(f[L"highlights"], L"10000");
      conTestNotify(WM_SYS_REL_POS, 0, L"2.000", 1);
      testsupport::PumpMessages();
      EXPECT_EQ(State()[L"postable"], L"O0000|N0000|U|2.000|W|0.000");
    }
  }
  // The feed label follows the mode.
  for (auto mode : {std::make_pair(3031, L"编程速率:"), std::make_pair(3035, L"单步速率:"), std::make_pair(3034, L"手动速率:")}) {
    Click(mode.first);
    f = State();
    EXPECT_EQ(f[L"posfields"].substr(0, f[L"posfields"].find(L'|')), mode.second) << mode.first;
  }
  // A program opened on the program page names itself on the position page.
  Click(3031);
  Click(2041);
  Click(2008);
  Click(3002);
  EXPECT_EQ(State()[L"postable"].substr(0, 11), State()[L"prg"].substr(0, 5) + L"|N0000");
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
}

TEST_F(V70Prg, PcKeysTypeAndJogKeysMoveWhileHeld) {
  Start();
  Click(3050);
  Click(3031);
  Click(2041);
  // Key-downs as the host hands them over: X, 1, numeric keypad 5, '.', a second '.', Backspace.
  struct Step {
    UINT vk;
    const wchar_t* input;
  } steps[] = {{'X', L"数字X "}, {'1', L"数字X 1"}, {VK_NUMPAD5, L"数字X 15"}, {VK_OEM_PERIOD, L"数字X 15."},
               {VK_DECIMAL, L"数字X 15."}, {'Z', L"数字X 15."}, {VK_BACK, L"地址"}};
  for (const Step& st : steps) {
    PostMessageW(panel_, WM_KEYDOWN, st.vk, 0);
    host_->PumpAsHost();
    EXPECT_EQ(State()[L"input"], st.input) << st.vk;
  }
  // A jog key travels while the left button is held on it; the release anywhere stops it. The
  // jog-spindle key turns the spindle while held.
  Click(3049);
  Click(3036);
  struct Jog {
    int id;
    const wchar_t* call;
  } jogs[] = {{3025, L"conOnTravelAxis(0, 0)"}, {3027, L"conOnTravelAxis(0, 1)"},
              {3022, L"conOnTravelAxis(2, 0)"}, {3030, L"conOnTravelAxis(2, 1)"},
              {3015, L"conOnRotateMainSpindle(1)"}};
  for (const Jog& j : jogs) {
    conTestClearLog();
    HWND key = GetDlgItem(panel_, j.id);
    PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    host_->PumpAsHost();
    auto calls = CoreCalls({L"conOnTravelAxis", L"conOnRotateMainSpindle", L"conStopTravelAxis"});
    ASSERT_EQ(calls.size(), 1u) << j.id;
    EXPECT_EQ(calls[0], j.call);
    ReleaseCapture();
    // The spindle key is released on itself; a jog key's release anywhere on the panel stops it.
    PostMessageW(j.id == 3015 ? key : panel_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    host_->PumpAsHost();
    calls = CoreCalls({L"conStopTravelAxis", L"conOnRotateMainSpindle"});
    std::wstring after;
    for (const auto& c : calls) after += c + L" ";
    EXPECT_EQ(after, j.id == 3015 ? L"conOnRotateMainSpindle(1) conStopTravelAxis(1) conOnRotateMainSpindle(0) "
                                  : L"conStopTravelAxis(1) ") << j.id;
  }
  // Unpowered, a jog key does not travel.
  Click(3051);
  conTestClearLog();
  PostMessageW(GetDlgItem(panel_, 3025), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  host_->PumpAsHost();
  PostMessageW(GetDlgItem(panel_, 3025), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  host_->PumpAsHost();
  EXPECT_EQ(conTestCountCalls(L"conOnTravelAxis"), 0);
}

TEST_F(V70Prg, CoreNoticesReachLampsFieldsAndTheTextView) {
  Start(0, 0, 0, true);
  Click(3049);  // the emergency stop it starts in released first: pressed, it is shown as an alarm
  Click(3050);
  // The core's own notices after power on first (posted from this thread).
  testsupport::PumpMessages();
  PluginHost::ClearRecords();
  struct Notice {
    UINT message;
    WPARAM wParam;
    const wchar_t* text;
  } notices[] = {
      {WM_SYS_SPINDLE_STATE, 2, nullptr}, {WM_SYS_M_CODE, 8, nullptr}, {WM_SYS_RUN_STATE, 1, nullptr},
      {WM_SYS_CUT_TIME, 0, L"0H01M05S"},   {WM_SYS_FEED_RATE, 150000, nullptr}, {WM_SYS_ACTUAL_FEED, 2500, nullptr},
      {WM_SYS_BLOCK_NUMBER, 12, nullptr},  // JOG: not shown
  };
  for (const Notice& n : notices) conTestNotify(n.message, n.wParam, n.text, 1);
  conTestNotify(WM_SYS_SPINDLE_TOOL, 800, nullptr, 1);
  SendMessageW(panel_, WM_SYS_REF_LAMP, 2, 1);
  testsupport::PumpMessages();
  auto f = State();
  EXPECT_EQ(f[L"leds"], L"3007,3017,3020,3036,3046,3048");
  EXPECT_EQ(f[L"posfields"],
            L"手动速率:|G功能码:  G00,G99|实际速率:2.50|进给倍率:100%|快速倍率:100%|加工件数:       0|切削时间:0H01M05S|S:  800  T:    0|150.00")
      << "the G codes are the core's at power on";
  EXPECT_EQ(f[L"title"], L"现在位置(绝对坐标)|O0000|N0000");
  // The reference lamp of axis 2 lights on the panel and is reported as 'k'.
  std::wstring lamps;
  for (const auto& r : PluginHost::s_lamps) lamps += std::wstring(1, static_cast<wchar_t>(r.code)) + (r.on ? L"1 " : L"0 ");
  EXPECT_NE(lamps.find(L"k1"), std::wstring::npos) << v70btest::Narrow(lamps);
  EXPECT_NE(lamps.find(L"^1"), std::wstring::npos) << v70btest::Narrow(lamps);
  // The run ends with the controller powered: cycle stop lit, cycle start dark.
  conTestNotify(WM_SYS_RUN_STATE, 0, nullptr, 1);
  conTestNotify(WM_SYS_M_CODE, 9, nullptr, 1);
  testsupport::PumpMessages();
  EXPECT_EQ(State()[L"leds"], L"3007,3017,3036,3046,3047");
  // In EDIT the block number reaches the title; the executing line moves the program's cursor.
  Click(3031);
  conTestNotify(WM_SYS_BLOCK_NUMBER, 12, nullptr, 1);
  testsupport::PumpMessages();
  EXPECT_EQ(State()[L"title"], L"现在位置(绝对坐标)|O0000|N00012");
  // A line without an N word: the core says -1.
  conTestNotify(WM_SYS_BLOCK_NUMBER, static_cast<WPARAM>(-1), nullptr, 1);
  testsupport::PumpMessages();
  EXPECT_EQ(State()[L"title"], L"现在位置(绝对坐标)|O0000|N00000");
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
}

TEST_F(V70Prg, HardwareKeyCodesRunTheKeys) {
  Start();
  Click(3049);  // the emergency stop it starts in released first: pressed, it is shown as an alarm
  // Power on (99), EDIT (65), PRG (36), X (3), 1 (24), '.' (34), F/E with CHG (41, 20).
  for (uint8_t code : {99, 65, 36, 3, 24, 34}) {
    const uint8_t b = 0, pressed = 1, released = 0;
    host_->sysVMC2PC(&b, &code, &b, &pressed);
    host_->sysVMC2PC(&b, &code, &b, &released);
  }
  testsupport::PumpMessages();
  auto f = State();
  EXPECT_EQ(f[L"powered"], L"1");
  EXPECT_EQ(f[L"ref"], L"编辑方式");
  EXPECT_EQ(f[L"input"], L"数字X 1.");
  for (uint8_t code : {42, 41, 20}) {
    const uint8_t b = 0, pressed = 1;
    host_->sysVMC2PC(&b, &code, &b, &pressed);
  }
  testsupport::PumpMessages();
  EXPECT_EQ(State()[L"input"], L"数字E ");
  // Codes the V70 has no key for do nothing.
  conTestClearLog();
  for (uint8_t code : {95, 124, 200}) {
    const uint8_t b = 0, pressed = 1;
    host_->sysVMC2PC(&b, &code, &b, &pressed);
  }
  testsupport::PumpMessages();
  EXPECT_EQ(conTestCountCalls(L"conSel_X1"), 0);
  EXPECT_EQ(conTestCountCalls(L"conSel_F0"), 0);
  EXPECT_EQ(State()[L"input"], L"数字E ");
  // Jog X+ while held (84).
  conTestClearLog();
  for (uint8_t state : {1, 0}) {
    const uint8_t b = 0, code = 84;
    host_->sysVMC2PC(&b, &code, &b, &state);
  }
  testsupport::PumpMessages();
  EXPECT_EQ(conTestCountCalls(L"conOnTravelAxis"), 1);
  EXPECT_EQ(conTestCountCalls(L"conStopTravelAxis"), 1);
}

TEST_F(V70Prg, OverridesSwitchesCoolantAndRapid) {
  Start();
  Click(3050);
  auto feedField = [this] { return PosField(L"进给倍率:"); };
  for (int i = 0; i < 11; ++i) Click(3016);
  EXPECT_NEAR(conGetFeedRate(), 0.0, 1e-9);
  EXPECT_EQ(feedField(), L"进给倍率:0%");
  Click(3017);
  for (int i = 0; i < 6; ++i) Click(3018);
  EXPECT_NEAR(conGetFeedRate(), 1.5, 1e-6);
  EXPECT_EQ(feedField(), L"进给倍率:150%");
  EXPECT_EQ(host_->Command(L"led", 3017), 0);
  for (int i = 0; i < 11; ++i) Click(3010);
  EXPECT_NEAR(conGetSpRate(), 0.0, 1e-9);
  Click(3011);
  EXPECT_NEAR(conGetSpRate(), 1.0, 1e-9);
  EXPECT_EQ(host_->Command(L"led", 3011), 1);
  // Switches toggle in the core and their lamps follow.
  for (int id : {3038, 3039, 3040, 3041, 3042}) {
    Click(id);
    EXPECT_EQ(host_->Command(L"led", id), 1) << id;
  }
  EXPECT_TRUE(conIsSbk());
  Click(3039);
  EXPECT_FALSE(conIsSbk());
  EXPECT_EQ(host_->Command(L"led", 3039), 0);
  // Coolant: the core, the lamp and the host's callback; rapid is refused under the axis lock.
  PluginHost::ClearRecords();
  Click(3020);
  EXPECT_TRUE(conIsWater());
  EXPECT_EQ(host_->Command(L"led", 3020), 1);
  ASSERT_EQ(PluginHost::s_coolant.size(), 1u);
  EXPECT_EQ(PluginHost::s_coolant[0], 1);
  Click(3026);
  EXPECT_EQ(host_->Command(L"led", 3026), conIsLatheLock() ? 0 : 1);
  Click(3042);  // axis lock off
  EXPECT_FALSE(conIsLatheLock());
  Click(3026);
  EXPECT_EQ(host_->Command(L"led", 3026), conIsRapid() ? 1 : 0);
}

// AUTO runs the program shown: cycle start analyses it under its name first (the core starts only
// an analysed program); one the core refuses raises the alarm and does not start; mended, it runs.
TEST_F(V70Prg, AutoCycleStartAnalysesTheProgramShownThenRuns) {
  Start();
  Click(3050);
  if (conIsEStop()) Click(3049);
  // A word typed on the panel's keys, then EOB (a new block) or INSERT (into the cursor's block).
  auto type = [this](const wchar_t* word, int end) {
    static const std::wstring letters = L"ONGPRXUZWF", digits = L"789456123-0.";
    static const std::map<wchar_t, int> more = {{L'M', 2023}, {L'S', 2024}, {L'T', 2025}};
    for (const wchar_t* c = word; *c; ++c) {
      const size_t l = letters.find(*c), d = digits.find(*c);
      Click(l != std::wstring::npos   ? 2008 + static_cast<int>(l)
            : d != std::wstring::npos ? 2028 + static_cast<int>(d)
                                      : more.at(*c));
    }
    Click(end);
  };
  const int eob = 2027, insert = 2049;
  Click(3031);  // EDIT
  Click(2041);  // PRG
  type(L"O0100", insert);
  // The fourth block's feed word without its value.
  struct Word {
    const wchar_t* text;
    int end;
  } words[] = {{L"M03", eob}, {L"S1000", insert}, {L"G00", eob},  {L"U-2", insert}, {L"W-2", insert},
               {L"G01", eob}, {L"U-1", insert},   {L"F", insert}, {L"W-1", eob},    {L"M30", eob}};
  for (const Word& w : words) type(w.text, w.end);
  EXPECT_EQ(State()[L"prgtext"], L"%|M03 S1000|G00 U-2 W-2|G01 U-1 F|W-1|M30");
  Click(3032);  // AUTO
  conTestClearLog();
  Click(3053);
  auto calls = CoreCalls({L"conSysAnalysis", L"conOnCycStart"});
  ASSERT_EQ(calls.size(), 1u) << v70btest::Narrow(calls.empty() ? L"" : calls.back());
  EXPECT_EQ(calls[0].rfind(L"conSysAnalysis(&0, \"O0100\", \"%", 0), 0u) << v70btest::Narrow(calls[0]);
  EXPECT_FALSE(conIsAutoRun());
  wchar_t alarm[256] = {};
  ASSERT_GT(conGetAlarmInfo(alarm, 256), 0);
  EXPECT_EQ(State()[L"alarm"], L"1");
  EXPECT_NE(State()[L"title"].find(L"005"), std::wstring::npos) << v70btest::Narrow(State()[L"title"]);
  // RESET, the F word replaced (CHG makes INSERT the ALTER key), AUTO: the run starts.
  Click(3006);
  Click(3031);
  for (int key : {3002, 3002, 3002, 3004, 3004}) Click(key);
  EXPECT_EQ(State()[L"cursor"], L"3,2");
  for (int key : {2017, 2038, 2039, 2036, 2052, 2049}) Click(key);
  EXPECT_EQ(State()[L"prgtext"], L"%|M03 S1000|G00 U-2 W-2|G01 U-1 F0.3|W-1|M30");
  Click(3032);
  // Held at its first feed (a 0 % feed override) until the RESET below: however slow the machine,
  // the run is seen under way, and it makes no part for the tests after this one.
  const double held = 0.0, full = 1.0;
  conSetFeedrate(&held);
  conTestClearLog();
  Click(3053);
  calls = CoreCalls({L"conSysAnalysis", L"conOnCycStart"});
  ASSERT_EQ(calls.size(), 2u) << v70btest::Narrow(calls[0]);
  // The log shows the line ends as blanks.
  EXPECT_EQ(calls[0], L"conSysAnalysis(&0, \"O0100\", \"% M03 S1000 G00 U-2 W-2 G01 U-1 F0.3 W-1 M30 \")");
  EXPECT_EQ(calls[1], L"conOnCycStart()");
  EXPECT_EQ(conGetAlarmInfo(alarm, 256), 0) << v70btest::Narrow(alarm);
  EXPECT_TRUE(conIsAutoRun());
  Click(3006);
  conSetFeedrate(&full);
}

// The part count follows the core's notices (signed, its low 16 bits), in the start text's form.
TEST_F(V70Prg, PartCountFieldFollowsTheCore) {
  Start();
  Click(3050);
  auto countField = [this] { return PosField(L"加工件数:"); };
  EXPECT_EQ(countField(), L"加工件数:       0");  // the core's count: no part made yet
  const struct {
    WPARAM count;
    const wchar_t* text;
  } cases[] = {{0, L"加工件数:       0"},
               {1, L"加工件数:       1"},
               {2, L"加工件数:       2"},
               {12345, L"加工件数:   12345"},
               {0x1FFFF, L"加工件数:      -1"}};
  for (const auto& c : cases) {
    conTestNotify(WM_SYS_PART_COUNT, c.count, nullptr, 1);
    testsupport::PumpMessages();
    EXPECT_EQ(countField(), c.text) << c.count;
  }
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
}

// One rule for every input path: an unpowered panel takes no key, whether clicked, sent as a
// hardware code or typed on the PC keyboard (letters, digits, the keypad, EOB, cursor keys).
TEST_F(V70Prg, AnUnpoweredPanelTakesNoKeyFromAnyPath) {
  Start();
  Click(3050);
  Click(3031);  // EDIT
  Click(2041);  // PRG
  Click(3051);  // power off: the program page stays the page
  ASSERT_EQ(State()[L"powered"], L"0");
  const std::wstring before = host_->Describe();
  conTestClearLog();
  for (UINT vk : {UINT('X'), UINT('1'), UINT(VK_NUMPAD5), UINT(VK_OEM_MINUS), UINT(VK_OEM_PERIOD), UINT(VK_OEM_1),
                  UINT(VK_RETURN), UINT(VK_DOWN), UINT(VK_DELETE)}) {
    PostMessageW(panel_, WM_KEYDOWN, vk, 0);
    host_->PumpAsHost();
    EXPECT_EQ(host_->Describe(), before) << vk;
  }
  SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(2013, BN_CLICKED), 0);
  testsupport::PumpMessages();
  EXPECT_EQ(host_->Describe(), before);
  EXPECT_EQ(conTestCountCalls(L"conSysInsertEdit") + conTestCountCalls(L"conSysWriteFile"), 0);
  // Powered again, the same PC key types.
  Click(3050);
  Click(3031);
  Click(2041);
  PostMessageW(panel_, WM_KEYDOWN, 'X', 0);
  host_->PumpAsHost();
  EXPECT_EQ(State()[L"input"], L"数字X ");
}

// EDIT with no program open: EOB, INSERT, ALTER and DEL refuse with the warning and the core's
// nameless buffer stays untouched; nothing is written.
TEST_F(V70Prg, EditingWithNoProgramOpenIsRefusedWithTheWarning) {
  Start();
  Click(3050);
  Click(3031);
  Click(2041);
  ASSERT_EQ(State()[L"prg"].substr(0, 1), L":") << "a program is open";
  const std::wstring warning = conSysLoadLanString2(L"APP_WARNING_SWITCH");
  for (int key : {2027, 2049, 2050, 2051}) {
    conTestClearLog();
    for (int k : {2053, 2013, 2034, 2038}) Click(k);  // CAN, then X10
    Click(key);
    const std::vector<std::wstring> texts = boxes_->TakeTexts();
    EXPECT_EQ(conTestCountCalls(L"conSysInsertEdit") + conTestCountCalls(L"conSysReplaceEdit") +
                  conTestCountCalls(L"conSysDelteEdit") + conTestCountCalls(L"conSysWriteFile"),
              0)
        << key;
    if (key == 2027) {
      EXPECT_EQ(texts.size(), 1u);
    }
    for (const std::wstring& t : texts) {
      EXPECT_EQ(t, warning) << key;
    }
  }
  const int zero = 0;
  const ConProgramText* buffer = conSysGetCode(&zero);
  EXPECT_TRUE(buffer == nullptr || buffer->empty());
}

// A store that fails: told once per spell in the panel's language, the text kept on the screen
// and the title marking it unsaved; stored once the fault is gone and the mode is left. Closing
// the program with unsaved text asks: "store again" after the fault is mended stores it, and at
// the panel's close "discard" leaves the stored text.
TEST_F(V70Prg, AnEditNotStoredIsToldKeptAndStoredOnceItCan) {
  Start();
  Click(3050);
  ASSERT_TRUE(conSysWriteFileForChar(L"O0100", L"O0100\r\nG00 X0\r\nM30", 0));
  ASSERT_TRUE(conSysWriteFileForChar(L"O0200", L"O0200\r\nG00 X0\r\nM30", 0));
  const std::wstring file = dir_ + L"\\programs\\O0100.cnc";
  const std::wstring mark = conSysLoadLanString2(L"APP_PRG_UNSAVED");
  Click(3031);  // EDIT
  Click(2041);  // PRG
  for (int key : {2008, 2034, 2038, 2038, 3002, 2053}) Click(key);  // O100, cursor down: opened; CAN
  ASSERT_EQ(State()[L"prg"].substr(0, 5), L"O0100");
  for (v70btest::StoreFault::Kind kind : {v70btest::StoreFault::kHeld, v70btest::StoreFault::kFolder}) {
    SCOPED_TRACE(kind == v70btest::StoreFault::kHeld ? "held open" : "folder");
    const std::string stored = testsupport::ReadAll(file);
    v70btest::StoreFault fault(dir_, 100, kind);
    ASSERT_TRUE(fault.Active());
    for (int key : {2013, 2034, 2038, 2027}) Click(key);  // X10 EOB
    for (int key : {2015, 2037, 2035, 2049}) Click(key);  // Z-2 INSERT
    auto f = State();
    const std::wstring typed = f[L"prgtext"];
    EXPECT_NE(typed.find(L"X10"), std::wstring::npos) << v70btest::Narrow(typed);
    // Told beside the panel, in a notice that takes no key: no box.
    EXPECT_TRUE(boxes_->TakeTexts().empty());
    EXPECT_EQ(testsupport::ShownNotice(), conSysLoadLanString2(L"APP_PRG_NOT_STORED"));
    EXPECT_NE(f[L"title"].find(mark), std::wstring::npos) << v70btest::Narrow(f[L"title"]);
    EXPECT_EQ(testsupport::ReadAll(file), stored);
    // Leaving EDIT tries again, in silence while the fault lasts; once it is gone, leaving AUTO
    // stores the text.
    Click(3032);
    EXPECT_TRUE(boxes_->TakeTexts().empty());
    EXPECT_EQ(State()[L"prgtext"], typed);
    fault.Clear();
    Click(3031);
    f = State();
    EXPECT_EQ(f[L"title"].find(mark), std::wstring::npos) << v70btest::Narrow(f[L"title"]);
    EXPECT_NE(testsupport::ReadAll(file).find("X10 Z-2"), std::string::npos) << testsupport::ReadAll(file);
    EXPECT_TRUE(boxes_->TakeTexts().empty());
    EXPECT_EQ(testsupport::ShownNotice(), L"");  // the store went through: the notice goes
    // The next round types again over a stored text.
    for (int key : {2053}) Click(key);
    boxes_->TakeTexts();
  }

  // The close of a program with unsaved text: another program opened asks; the trainee mends the
  // fault and answers "store again".
  {
    v70btest::StoreFault fault(dir_, 100, v70btest::StoreFault::kFolder);
    for (int key : {2013, 2035, 2027}) Click(key);  // X2 EOB
    ASSERT_TRUE(boxes_->TakeTexts().empty());
    ASSERT_NE(testsupport::ShownNotice(), L"");
    const std::wstring typed = State()[L"prgtext"];
    boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) {
      fault.Clear();
      return IDYES;
    };
    for (int key : {2008, 2035, 2038, 2038, 3002, 2053}) Click(key);  // O200 opened
    boxes_->respond = nullptr;
    const std::vector<std::wstring> asked = boxes_->TakeTexts();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"O0100"), std::wstring::npos);
    EXPECT_EQ(State()[L"prg"].substr(0, 5), L"O0200");
    EXPECT_NE(testsupport::ReadAll(file).find("X2"), std::string::npos) << testsupport::ReadAll(file);
  }
  // The panel closed with unsaved text: asked; discarded, the stored text stays.
  const std::wstring file200 = dir_ + L"\\programs\\O0200.cnc";
  const std::string stored200 = testsupport::ReadAll(file200);
  v70btest::StoreFault fault(dir_, 200, v70btest::StoreFault::kFolder);
  for (int key : {2013, 2035, 2027}) Click(key);
  ASSERT_TRUE(boxes_->TakeTexts().empty());
  ASSERT_NE(testsupport::ShownNotice(), L"");
  boxes_->answer = IDNO;
  host_->sysDestroyDlg();
  const std::vector<std::wstring> asked = boxes_->TakeTexts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(L"O0200"), std::wstring::npos);
  EXPECT_EQ(testsupport::ReadAll(file200), stored200);
}

// Typed on the PC keyboard while the store fails, all at once: every key reaches the program (a box
// raised at the first store would take the keys after it, its OK pressed by Return); the failure
// is told beside the panel while the host keeps the keyboard; once the store works, leaving EDIT
// stores it.
TEST_F(V70Prg, EveryKeyTypedOnTheKeyboardReachesTheProgram) {
  Start();
  Click(3050);
  ASSERT_TRUE(conSysWriteFileForChar(L"O0100", L"O0100\r\nG00 X0\r\nM30", 0));
  Click(3031);  // EDIT
  Click(2041);  // PRG
  for (int key : {2008, 2034, 2038, 2038, 3002, 2053}) Click(key);  // O100, cursor down: opened; CAN
  ASSERT_EQ(State()[L"prg"].substr(0, 5), L"O0100");
  delete boxes_;  // a real box, were one raised
  boxes_ = nullptr;
  testsupport::BoxCloser closer;
  v70btest::StoreFault fault(dir_, 100, v70btest::StoreFault::kFolder);
  ASSERT_TRUE(PluginHost::FocusHostWindow(parent_));
  testsupport::TypeOnKeyboard(L"X10;Z-2\r");  // X10 EOB, Z-2 INSERT
  EXPECT_TRUE(host_->PumpAsHostUntil([&] { return State()[L"prgtext"].find(L"X10 Z-2") != std::wstring::npos; }))
      << v70btest::Narrow(State()[L"prgtext"]);
  EXPECT_TRUE(closer.Texts().empty());
  EXPECT_EQ(testsupport::ShownNotice(), conSysLoadLanString2(L"APP_PRG_NOT_STORED"));
  EXPECT_EQ(GetForegroundWindow(), parent_);
  fault.Clear();
  Click(3032);  // AUTO
  EXPECT_NE(testsupport::ReadAll(dir_ + L"\\programs\\O0100.cnc").find("X10 Z-2"), std::string::npos);
  EXPECT_EQ(testsupport::ShownNotice(), L"");
}

// An import over the open program O0005 whose store fails: the imported text is shown under the
// name chosen (O0006 after "no", O0005 after "yes"), marked unsaved; once the store works it is
// stored under that name and listed, and the program kept is never written.
class V70FailingImport : public V70Prg {
 protected:
  void ImportWithFault(int answer, int keptAs) {
    Start();
    Click(3050);
    ASSERT_TRUE(conSysWriteFileForChar(L"O0005", L"O0005\r\nG00 X1\r\nM30", 0));
    Click(3031);  // EDIT
    Click(2041);  // PRG
    for (int key : {2008, 2038, 2038, 2038, 2032, 3002, 2053}) Click(key);  // O0005, cursor down: opened; CAN
    ASSERT_EQ(State()[L"prg"].substr(0, 5), L"O0005");
    const std::wstring file5 = dir_ + L"\\programs\\O0005.cnc";
    const std::wstring file6 = dir_ + L"\\programs\\O0006.cnc";
    const std::string kept = testsupport::ReadAll(file5);
    ASSERT_TRUE(testsupport::WriteAll(dir_ + L"\\part.nc", "O1234\r\nG00 X42 Z2\r\nM30\r\n"));
    v70btest::StoreFault fault5(dir_, 5, v70btest::StoreFault::kFolder);
    v70btest::StoreFault fault6(dir_, 6, v70btest::StoreFault::kFolder);
    boxes_->answer = answer;
    host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
    const std::vector<std::wstring> boxes = boxes_->TakeTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(L"O0006"), std::wstring::npos) << v70btest::Narrow(boxes[0]);  // the question
    EXPECT_EQ(boxes[1], conSysLoadLanString2(L"APP_WRITEFAILED"));
    const std::wstring name = answer == IDYES ? L"O0005" : L"O0006";
    auto f = State();
    EXPECT_EQ(f[L"prg"].substr(0, 5), name);
    EXPECT_EQ(f[L"prgtext"], name + L"|G00 X42 Z2|M30");  // named as stored
    EXPECT_NE(f[L"title"].find(name + L" " + conSysLoadLanString2(L"APP_PRG_UNSAVED")), std::wstring::npos)
        << v70btest::Narrow(f[L"title"]);
    EXPECT_EQ(testsupport::ShownNotice(), conSysLoadLanString2(L"APP_PRG_NOT_STORED"));
    EXPECT_EQ(testsupport::ReadAll(file5), kept);
    EXPECT_EQ(GetFileAttributesW(file6.c_str()), INVALID_FILE_ATTRIBUTES);
    // The store works again: leaving EDIT stores the import under its name.
    fault5.Clear();
    fault6.Clear();
    Click(3032);  // AUTO
    f = State();
    EXPECT_EQ(f[L"title"].find(conSysLoadLanString2(L"APP_PRG_UNSAVED")), std::wstring::npos);
    const std::wstring keptFile = keptAs == 5 ? file5 : file6;
    EXPECT_NE(testsupport::ReadAll(keptFile).find(v70btest::Narrow(name) + "\r\nG00 X42 Z2"), std::string::npos) << testsupport::ReadAll(keptFile);
    if (keptAs != 5) {
      EXPECT_EQ(testsupport::ReadAll(file5), kept);
    }
    EXPECT_NE(f[L"directory"].find(name), std::wstring::npos) << v70btest::Narrow(f[L"directory"]);
    EXPECT_EQ(testsupport::ShownNotice(), L"");
    EXPECT_TRUE(boxes_->TakeTexts().empty());
  }
};

TEST_F(V70FailingImport, AnsweredNoKeepsTheImportUnderTheNewName) { ImportWithFault(IDNO, 6); }
TEST_F(V70FailingImport, AnsweredYesKeepsTheImportUnderTheOpenName) { ImportWithFault(IDYES, 5); }

// A program that cannot be created is told and not opened.
TEST_F(V70Prg, ACreationThatFailsIsTold) {
  Start();
  Click(3050);
  Click(3031);
  Click(2041);
  v70btest::StoreFault fault(dir_, 300, v70btest::StoreFault::kFolder);
  for (int key : {2008, 2036, 2038, 2038, 3002}) Click(key);  // O300, cursor down
  EXPECT_EQ(boxes_->TakeTexts(), std::vector<std::wstring>{conSysLoadLanString2(L"APP_PRG_NOT_CREATED")});
  EXPECT_FALSE(conSysFindCNC(300));
  EXPECT_NE(State()[L"prg"].substr(0, 5), L"O0300");
}

}  // namespace
