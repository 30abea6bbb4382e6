// The VantorV70B plug-in as the host sees it: loaded with LoadLibraryW in the test host, its
// seventeen exports called in the host's orders, with the real controller core and its call log.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using v70btest::TestDll;
using v70btest::CoreCalls;
using v70btest::Fields;
using v70btest::Section;

using testsupport::LampReport;
using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;

std::wstring ShippedDll() { return testsupport::StageDir() + L"\\sysdlls\\VantorV70B.dll"; }

std::wstring ReadUtf8(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return L"<missing>";
  std::string bytes;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  fclose(f);
  int wn = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(wn), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], wn);
  return w;
}

void WriteUtf8(const std::wstring& path, const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::wstring Lamps() {
  std::wstring s;
  for (const LampReport& r : PluginHost::s_lamps) {
    s += static_cast<wchar_t>(r.code);
    s += r.on ? L'1' : L'0';
    s += L' ';
    EXPECT_EQ(r.reserved1, 0);
    EXPECT_EQ(r.reserved2, 0);
  }
  return s;
}

// A program folder of its own for every test: language tables and the panel font.
class V70BShell : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("v70b_");
    ASSERT_TRUE(v70btest::StartCore(dir_));
    PluginHost::ClearRecords();
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(TestDll(), true, host_, boxes_, parent_));
  }
  void TearDown() override {
    v70btest::EndPanelTest(host_, boxes_, parent_);
  }
  PluginHost::Started Start(uint8_t model, int w = 0, int h = 0, bool lamps = false) {
    auto s = host_->StartPanel(parent_, model, 0, 0, w, h, lamps, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    return s;
  }
  std::wstring dir_;
  PluginHost* host_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
};

TEST(V70BExports, ShippedDllHasTheSeventeenEntryPointsAndNoInspection) { v70btest::ExpectExports(ShippedDll(), TestDll()); }

TEST_F(V70BShell, ModelTablesByMachineKindAndLampCallback) {
  struct Case {
    int kind;
    bool lamps;
    std::wstring models;  // "name:id " per entry
  } cases[] = {
      {0, false, L"V50E:0 V70B:1 V70C:2 V70TI:3 "},
      {0, true, L"V70B:1 "},
      {1, false, L"V70MI:3 "},
      {1, true, L"V70MI:3 "},
  };
  for (const Case& c : cases) {
    conTestSetMachineKind(c.kind);
    SysPluginInfo info;
    memset(&info, 0xCD, sizeof info);
    host_->MenuOrder(c.lamps, &info);
    std::wstring got;
    for (int i = 0; i < info.count; ++i) {
      got += std::wstring(info.entries[i].name) + L":" + std::to_wstring(info.entries[i].subSysId) + L" ";
      EXPECT_EQ(info.entries[i].variantCount, 0);
      // The two bytes behind a short name are cleared.
      EXPECT_EQ(info.entries[i].name[15], L'\0');
    }
    EXPECT_EQ(std::wstring(info.family), L"Vantor");
    EXPECT_EQ(got, c.models) << "kind " << c.kind << " lamps " << c.lamps;
    delete[] info.entries;  // as the host does: one heap for host and plug-in
  }
}

TEST_F(V70BShell, PanelKeepsItsOwnSizeWithoutAHostSize) {
  for (auto size : {std::make_pair(0, 0), std::make_pair(0, 700), std::make_pair(900, 0)}) {
    auto s = Start(1, size.first, size.second);
    ASSERT_NE(s.panel, nullptr);
    HWND panel = PluginHost::PanelWindow(parent_);
    RECT rc;
    GetWindowRect(panel, &rc);
    // The panel picture is 780 x 560; the window is 110 taller.
    EXPECT_EQ(rc.right - rc.left, 780);
    EXPECT_EQ(rc.bottom - rc.top, 670);
    EXPECT_EQ(s.childRectResult, 780);
    EXPECT_EQ(s.childRect.right, 780);
    EXPECT_EQ(s.childRect.bottom, 670);
    EXPECT_EQ(s.subPanel, nullptr);
    auto f = Fields(host_->Describe());
    EXPECT_EQ(f[L"layout"], L"220,194,49,16,16,339,5,220,119,49,242,339,15,70,16,16,15,14");
    EXPECT_EQ(f[L"hostlayout"], L"0");
    EXPECT_EQ(f[L"panelid"], L"998");
    EXPECT_EQ(f[L"page"], L"1");
    // Standard controls stay visible.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, 3050)));
    host_->StopPanel();
  }
}

TEST_F(V70BShell, HostSizeRecomputesTheLayoutAndHidesStandardControls) {
  auto s = Start(1, 1280, 1024);
  ASSERT_NE(s.panel, nullptr);
  HWND panel = PluginHost::PanelWindow(parent_);
  RECT rc;
  GetWindowRect(panel, &rc);
  EXPECT_EQ(rc.right - rc.left, 1430);
  EXPECT_EQ(rc.bottom - rc.top, 1174);
  EXPECT_EQ(s.childRectResult, 1430);
  auto f = Fields(host_->Describe());
  EXPECT_EQ(f[L"layout"], L"972,781,0,81,16,339,5,962,308,0,1024,1280,15,0,16,81,73,53");
  EXPECT_EQ(f[L"hostlayout"], L"1");
  for (int id : {1049, 4000, 4003, 3050, 3051}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, id))) << id;
  // Page dialogs are left as they are: a shown page stays shown.
  ASSERT_EQ(host_->Command(L"show-page", 1), 0);
  std::wstring before = host_->Describe();
  ASSERT_EQ(host_->Command(L"hide-controls"), 0);
  EXPECT_EQ(host_->Describe(), before);
}

TEST_F(V70BShell, EveryModelByteMakesItsPanelAndOthersMakeNone) {
  const int ids[] = {997, 998, 999, 1015};
  for (uint8_t model = 0; model < 4; ++model) {
    auto s = Start(model);
    ASSERT_NE(s.panel, nullptr) << int(model);
    EXPECT_TRUE(IsWindow(PluginHost::PanelWindow(parent_)));
    EXPECT_EQ(Fields(host_->Describe())[L"panelid"], std::to_wstring(ids[model]));
    host_->StopPanel();
    EXPECT_EQ(PluginHost::PanelWindow(parent_), nullptr);
  }
  for (uint8_t model : {uint8_t(4), uint8_t(255)}) {
    auto s = Start(model);
    EXPECT_EQ(s.panel, nullptr);
    EXPECT_EQ(s.childRectResult, 0);
    EXPECT_EQ(s.scroll.cx, 640);
    EXPECT_EQ(PluginHost::PanelWindow(parent_), nullptr);
    host_->StopPanel();
  }
}

TEST_F(V70BShell, ChildRectWithoutAPanelWritesNothingAndDestroyTwiceIsHarmless) {
  int l = -7, t = -7, r = -7, b = -7;
  EXPECT_EQ(host_->sysGetChildRect(&l, &t, &r, &b), 0);
  EXPECT_EQ(l + t + r + b, -28);
  host_->sysDestroyDlg();  // as the host's first start does on a plug-in that made no panel
  host_->sysDestroySubSysPanel();
  auto s = Start(1);
  HWND panel = PluginHost::PanelWindow(parent_);
  ASSERT_TRUE(IsWindow(panel));
  host_->sysDestroyDlg();
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_EQ(host_->sysGetSYSInstance(), nullptr);
  host_->sysDestroyDlg();
  EXPECT_EQ(host_->sysGetChildRect(&l, &t, &r, &b), 0);
  (void)s;
}

TEST_F(V70BShell, StartUpRegistersThePanelAndResetsTheOperatorState) {
  conTestClearLog();
  Start(1);
  HWND panel = PluginHost::PanelWindow(parent_);
  EXPECT_EQ(conGetSysHwnd(), panel);
  auto calls = CoreCalls({L"conSwitchSystem", L"conSetSystemHwnd", L"conSysModeSelect", L"conSel_X1000"});
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], L"conSwitchSystem(\"vantor\\V70B\", \"coderule\\melvar.cmt\", \"coderule\\melvar_macro.cmt\")");
  EXPECT_EQ(calls[2], L"conSysModeSelect(-1)");
  auto f = Fields(host_->Describe());
  // The panel font is usable and the LCD font made from it.
  EXPECT_NE(f[L"font"], L"0");
  EXPECT_EQ(f[L"lcdfont"], L"1");
}

TEST_F(V70BShell, ImportWithoutAnEditorShowsTheBox) {
  host_->sysImportCnc((dir_ + L"\\x.nc").c_str(), L"x.nc");
  ASSERT_EQ(boxes_->boxes.size(), 1u);
  EXPECT_EQ(boxes_->boxes[0].text, conSysLoadLanString2(L"APP_WARNING_SWITCH"));
  boxes_->boxes.clear();
}

TEST_F(V70BShell, ImportTheCoreRefusesChangesNothing) {
  Start(1);
  conSysWriteFileForChar(L"O0005", L"O0005\nG00 X1", 0);
  host_->Command(L"set-program", 5);
  WriteUtf8(dir_ + L"\\prog.xyz", L"G01 X5\n");
  conTestClearLog();
  for (const wchar_t* file : {L"prog.xyz", L"missing.nc"})
    host_->sysImportCnc((dir_ + L"\\" + file).c_str(), file);
  EXPECT_EQ(conTestCountCalls(L"conSysWriteFile"), 0);
  EXPECT_EQ(conTestCountCalls(L"conResetCodeParam"), 0);
  EXPECT_EQ(Fields(host_->Describe())[L"name\t"], L"");
  EXPECT_EQ(ReadUtf8(dir_ + L"\\programs\\O0005.cnc").find(L"G00 X1") != std::wstring::npos, true);
  // The user hears which file was not imported.
  const std::vector<std::wstring> texts = boxes_->TakeTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find(L"prog.xyz"), std::wstring::npos);
  EXPECT_NE(texts[1].find(L"missing.nc"), std::wstring::npos);
}

// A file that is no program text (empty, binary, control characters) is refused with a message
// naming it; nothing is stored and the program open stays as it was.
TEST_F(V70BShell, ImportRefusesFilesThatAreNoProgram) {
  Start(1);
  ASSERT_TRUE(conSysWriteFileForChar(L"O0005", L"O0005\nG00 X1", 0));
  host_->Command(L"set-program", 5);
  std::string noise;
  unsigned x = 7;
  for (int i = 0; i < 3000; ++i) noise.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 16));
  const struct {
    const wchar_t* file;
    std::string bytes;
    const wchar_t* key;
  } cases[] = {{L"empty.nc", "", L"APP_IMPORT_EMPTY"},
               {L"noise.nc", noise, L"APP_IMPORT_NOT_PROGRAM"},
               {L"bell.txt", "G00 X1\x07\r\nM30\r\n", L"APP_IMPORT_NOT_PROGRAM"},
               {L"blank.cnc", "\r\n \r\n", L"APP_IMPORT_NOT_PROGRAM"}};
  const std::wstring before = host_->Describe();
  for (const auto& c : cases) {
    ASSERT_TRUE(testsupport::WriteAll(dir_ + L"\\" + c.file, c.bytes));
    conTestClearLog();
    host_->sysImportCnc((dir_ + L"\\" + c.file).c_str(), c.file);
    const std::vector<std::wstring> texts = boxes_->TakeTexts();
    ASSERT_EQ(texts.size(), 1u) << v70btest::Narrow(c.file);
    std::wstring expected = conSysLoadLanString2(c.key);
    expected.replace(expected.find(L"%1"), 2, c.file);
    EXPECT_EQ(texts[0], expected);
    EXPECT_EQ(conTestCountCalls(L"conSysWriteFile"), 0) << v70btest::Narrow(c.file);
    EXPECT_EQ(host_->Describe(), before) << v70btest::Narrow(c.file);
  }
  EXPECT_EQ(conSysGetCncSize(), 1);
  EXPECT_NE(ReadUtf8(dir_ + L"\\programs\\O0005.cnc").find(L"G00 X1"), std::wstring::npos);
}

const wchar_t kProgram[] = L"O1234\n(粗车 外圆 φ40)\nG00 X42 Z2\nG01 Z-30 F0.2 (切削)\nM30\n";

TEST_F(V70BShell, ImportThenExportRoundTripsChineseComments) {
  Start(1);
  WriteUtf8(dir_ + L"\\part.nc", kProgram);
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  // No current program: the import is kept under the first free name, without asking.
  std::wstring d = host_->Describe();
  EXPECT_NE(d.find(L"name\tO0001\n"), std::wstring::npos) << d;
  EXPECT_NE(d.find(L"|(粗车 外圆 φ40)|G00 X42 Z2|"), std::wstring::npos) << d;
  EXPECT_NE(ReadUtf8(dir_ + L"\\programs\\O0001.cnc").find(L"(粗车 外圆 φ40)"), std::wstring::npos);
  std::wstring out = dir_ + L"\\导出.cnc";
  EXPECT_EQ(host_->sysExprotCnc(out.c_str()), 1);
  std::wstring exported = ReadUtf8(out);
  std::wstring expected = L"O0001" + std::wstring(kProgram).substr(5);  // its O line names it as stored
  for (size_t at = 0; (at = expected.find(L'\n', at)) != std::wstring::npos; at += 2) expected.replace(at, 1, L"\r\n");
  EXPECT_EQ(exported, expected);
}

TEST_F(V70BShell, ImportOverAStoredProgramAsksAndNeverLosesEitherText) {
  WriteUtf8(dir_ + L"\\part.nc", kProgram);
  struct Case {
    int answer;
    std::wstring keptAs;          // where the import is stored
    std::wstring o5AfterContains;  // what O0005 holds afterwards
  } cases[] = {{IDNO, L"O0006", L"G00 X1"}, {IDYES, L"O0005", L"(粗车 外圆 φ40)"}};
  for (const Case& c : cases) {
    boxes_->answer = c.answer;
    Start(1);
    ASSERT_TRUE(conSysWriteFileForChar(L"O0005", L"O0005\nG00 X1", 0));
    conSysDelCncNumInArray(L"O0006");
    host_->Command(L"set-program", 5);
    const std::wstring prg = v70btest::Section(host_->Describe(), L"prg");
    std::wstring atQuestion;
    boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) {
      atQuestion = v70btest::Section(host_->Describe(), L"prg");
      return boxes_->answer;
    };
    host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
    boxes_->respond = nullptr;
    // The question first: behind it the program page as it was, not the file's text.
    EXPECT_EQ(atQuestion, prg);
    EXPECT_EQ(atQuestion.find(L"G00 X42 Z2"), std::wstring::npos);
    ASSERT_EQ(boxes_->boxes.size(), 1u);
    EXPECT_NE(boxes_->boxes[0].text.find(L"O0005"), std::wstring::npos);
    EXPECT_NE(boxes_->boxes[0].text.find(L"O0006"), std::wstring::npos);
    boxes_->boxes.clear();
    EXPECT_NE(ReadUtf8(dir_ + L"\\programs\\" + c.keptAs + L".cnc").find(L"(粗车 外圆 φ40)"), std::wstring::npos);
    EXPECT_NE(ReadUtf8(dir_ + L"\\programs\\O0005.cnc").find(c.o5AfterContains), std::wstring::npos);
    const std::wstring d = host_->Describe();
    EXPECT_NE(d.find(L"name\t" + c.keptAs + L"\n"), std::wstring::npos);
    // Every stored program listed at once: the directory grid and the file list.
    std::wstring grid;
    for (size_t at = 0; (at = d.find(L"\ngrid\t", at)) != std::wstring::npos; ++at)
      grid += d.substr(at + 6, d.find(L'\n', at + 1) - at - 6);
    for (const std::wstring& listed : {std::wstring(L"O0005"), c.keptAs}) {
      EXPECT_NE(grid.find(listed), std::wstring::npos) << v70btest::Narrow(grid);
      EXPECT_NE(d.find(std::wstring(L"\nfile\t") + listed + L".cnc\n"), std::wstring::npos) << v70btest::Narrow(listed);
    }
    host_->StopPanel();
  }
}

BOOL CALLBACK FindOwnBox(HWND h, LPARAM p) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  if (pid != GetCurrentProcessId() || !IsWindowVisible(h) || wcscmp(cls, L"#32770") != 0) return TRUE;
  *reinterpret_cast<HWND*>(p) = h;
  return FALSE;
}

// A message box of the panel stands over the panel, owned by the host's window, not wherever
// the system puts it (the middle of the host's 3-D view).
TEST_F(V70BShell, APanelsMessageBoxIsCentredOverThePanel) {
  Start(1);
  HWND panel = PluginHost::PanelWindow(parent_);
  ASSERT_TRUE(IsWindowVisible(panel));
  ASSERT_TRUE(testsupport::WriteAll(dir_ + L"\\empty.nc", ""));
  delete boxes_;  // a real box this time
  boxes_ = nullptr;
  struct Seen {
    HWND box = nullptr, owner = nullptr;
    RECT rect = {};
  } seen;
  RECT p;
  GetWindowRect(panel, &p);
  // The box shows before it is placed (as it is activated): its place is read once it stands
  // over the panel's middle, or when it has not got there within the limit.
  std::thread watcher([&seen, p] {
    testsupport::PumpUntil([&] {
      if (!seen.box) EnumWindows(FindOwnBox, reinterpret_cast<LPARAM>(&seen.box));
      if (!seen.box) return false;
      GetWindowRect(seen.box, &seen.rect);
      return std::abs((seen.rect.left + seen.rect.right) / 2 - (p.left + p.right) / 2) <= 1 &&
             std::abs((seen.rect.top + seen.rect.bottom) / 2 - (p.top + p.bottom) / 2) <= 1;
    });
    if (!seen.box) return;
    seen.owner = GetWindow(seen.box, GW_OWNER);
    PostMessageW(seen.box, WM_COMMAND, IDOK, 0);
  });
  host_->sysImportCnc((dir_ + L"\\empty.nc").c_str(), L"empty.nc");
  watcher.join();
  ASSERT_NE(seen.box, nullptr);
  EXPECT_EQ(seen.owner, GetAncestor(panel, GA_ROOT));
  EXPECT_NEAR((seen.rect.left + seen.rect.right) / 2, (p.left + p.right) / 2, 1);
  EXPECT_NEAR((seen.rect.top + seen.rect.bottom) / 2, (p.top + p.bottom) / 2, 1);
}

TEST_F(V70BShell, ExportRefusesAPathTooLongForItsBuffer) {
  Start(1);
  conSysWriteFileForChar(L"O0001", L"O0001\nM30", 0);
  conSysOpenNCForFormattedStr(L"O0001", 1, 0);
  std::wstring longPath = dir_ + L"\\" + std::wstring(1100, L'a') + L".cnc";
  conTestClearLog();
  EXPECT_EQ(host_->sysExprotCnc(longPath.c_str()), 0);
  EXPECT_EQ(conTestCountCalls(L"conSysWriteFile"), 0);
  std::wstring fits = dir_ + L"\\fits.cnc";
  EXPECT_EQ(host_->sysExprotCnc(fits.c_str()), 1);
  EXPECT_EQ(ReadUtf8(fits), L"O0001\r\nM30\r\n");
}

TEST_F(V70BShell, LampReportersReportTheirSequences) {
  Start(1, 0, 0, /*lamps=*/true);
  struct Case {
    const wchar_t* command;
    int arg;
    std::wstring lamps;
  } cases[] = {
      {L"mode-lamps", '@', L"@1 B0 D0 C0 E0 F0 "},
      {L"mode-lamps", 'E', L"@0 B0 D0 C0 E1 F0 "},
      {L"mode-lamps", 'A', L"@0 B0 D0 C0 E0 F0 "},
      {L"step-lamps", 0x60, L"_0 `1 a0 b0 "},
      {L"spindle-lamps", 2, L"\\0 ]0 ^1 "},
      {L"spindle-lamps", 0, L"\\0 ]1 ^0 "},
      {L"switch-lamp", 0, L"G0 "},
      {L"switch-lamp", 6, L"M0 N1 h0 "},
      {L"switch-lamp", 7, L"M0 N1 "},
      {L"switch-lamp", 10, L"Q0 "},
      {L"switch-lamp", 32, L"g0 "},
      {L"switch-lamp", 2, L""},
      {L"switch-lamp", 33, L""},
      {L"switch-lamp", -1, L""},
  };
  for (const Case& c : cases) {
    PluginHost::ClearRecords();
    ASSERT_EQ(host_->Command(c.command, c.arg), 0);
    EXPECT_EQ(Lamps(), c.lamps) << c.command << " " << c.arg;
  }
  // Switch lamps read the core's present state.
  conWater();
  conSbk();
  PluginHost::ClearRecords();
  host_->Command(L"switch-lamp", 6);
  host_->Command(L"switch-lamp", 0);
  EXPECT_EQ(Lamps(), L"M1 N0 h1 G1 ");
  conWater();
  conSbk();
}

TEST_F(V70BShell, JogKeysTravelWithOrWithoutLamps) {
  for (bool lamps : {true, false}) {
    host_->sysPC2VMC(nullptr);
    Start(1, 0, 0, lamps);
    conSetCurAxis(2);
    PluginHost::ClearRecords();
    conTestClearLog();
    host_->Command(L"jog-plus", 1);
    host_->Command(L"jog-plus", 0);
    host_->Command(L"jog-minus", 1);
    host_->Command(L"jog-minus", 0);
    host_->Command(L"jog-x-minus", 1);
    host_->Command(L"jog-x-minus", 0);
    EXPECT_EQ(Lamps(), lamps ? L"Z1 Z0 [1 [0 " : L"");
    auto calls = CoreCalls({L"conOnTravelAxis", L"conStopTravelAxis"});
    std::vector<std::wstring> expected = {L"conOnTravelAxis(2, 0)", L"conStopTravelAxis(1)", L"conOnTravelAxis(2, 1)",
                                          L"conStopTravelAxis(1)", L"conOnTravelAxis(0, 1)", L"conStopTravelAxis(1)"};
    EXPECT_EQ(calls, expected);
    host_->StopPanel();
  }
}

TEST_F(V70BShell, ProgramLockFollowsTheKeyAndHooksWithoutOwnerDoNothing) {
  Start(1);
  ASSERT_FALSE(conIsPrgLock());
  conTestClearLog();
  host_->Command(L"program-lock", 0);  // released while off: nothing
  EXPECT_EQ(conTestCountCalls(L"conPrgLock"), 0);
  host_->Command(L"program-lock", 1);
  EXPECT_TRUE(conIsPrgLock());
  host_->Command(L"program-lock", 1);  // pressed while on: nothing
  EXPECT_TRUE(conIsPrgLock());
  host_->Command(L"program-lock", 0);
  EXPECT_FALSE(conIsPrgLock());
  EXPECT_EQ(host_->Command(L"hook-a"), 0);
  EXPECT_EQ(host_->Command(L"hook-b"), 0);
}

TEST_F(V70BShell, SpindleKeysNeedPowerTurretKeysDoNot) {
  Start(1);
  conTestClearLog();
  host_->Command(L"spindle-cw");
  host_->Command(L"turret-cw");
  EXPECT_EQ(conTestCountCalls(L"conOnRotateMainSpindle"), 0);
  EXPECT_EQ(conTestCountCalls(L"conOnRotateTurretCW"), 1);
  conOnPowerOnControllor(1);
  conTestClearLog();
  host_->Command(L"spindle-ccw");
  host_->Command(L"jog-spindle", 1);
  host_->Command(L"jog-spindle", 0);
  EXPECT_EQ(CoreCalls({L"conOnRotateMainSpindle"}),
            (std::vector<std::wstring>{L"conOnRotateMainSpindle(2)", L"conOnRotateMainSpindle(1)",
                                       L"conOnRotateMainSpindle(0)"}));
  conOnPowerOnControllor(0);
}


// Controller notices reach the pages shown; every core text comes back exactly once.
class V70BNotify : public V70BShell {
 protected:
  void SetUp() override {
    V70BShell::SetUp();
    Start(1, 0, 0, /*lamps=*/true);
    panel_ = PluginHost::PanelWindow(parent_);
    conOnPowerOnControllor(1);
    testsupport::PumpMessages();  // the power-on notices, posted from this thread
    refused_ = conTestRefusedFrees();
  }
  void TearDown() override {
    conOnPowerOnControllor(0);
    // Once whatever the core posted has been handled, each text has been given back once.
    testsupport::PumpUntil([] { return conTestOutstandingBlocks() == 0; });
    if (!HasFatalFailure()) {
      EXPECT_EQ(conTestOutstandingBlocks(), 0);
      EXPECT_EQ(conTestRefusedFrees(), refused_);
    }
    V70BShell::TearDown();
  }
  void Page(int index) { ASSERT_EQ(host_->Command(L"show-page", index), 0); }
  void Text(UINT message, WPARAM wParam, const wchar_t* text) { ASSERT_TRUE(conTestNotify(message, wParam, text, 1)); }
  HWND panel_ = nullptr;
  int refused_ = 0;
};

TEST_F(V70BNotify, PositionTextsGoToTheVisiblePages) {
  struct Case {
    int page;  // shown page index; 0: powered off, nothing shown
    UINT message;
    int axis;
    const wchar_t* text;
    const wchar_t* section;
    std::wstring expected;  // line in that section, or a line that must be missing ("!...")
  } cases[] = {
      {1, WM_SYS_ABS_POS, 0, L"12.345", L"pos", L"abs0\t12.345\n"},
      {1, WM_SYS_REL_POS, 2, L"-1.000", L"pos", L"rel2\t-1.000\n"},
      {1, WM_SYS_DIST_TO_GO, 0, L"3.000", L"pos", L"dist0\t3.000\n"},
      {1, WM_SYS_MACH_POS, 2, L"-100.000", L"pos", L"mach2\t-100.000\n"},
      {3, WM_SYS_ABS_POS, 0, L"7.000", L"subpos", L"abs0\t7.000\n"},
      {3, WM_SYS_REL_POS, 0, L"8.000", L"subpos", L"rel0\t8.000\n"},
      {3, WM_SYS_DIST_TO_GO, 1, L"9.000", L"pos", L"!dist1"},
      {0, WM_SYS_ABS_POS, 1, L"5.000", L"pos", L"!abs1"},
      {1, WM_SYS_SPARE_TEXT, 0, L"spare", L"pos", L"!spare"},
      {1, WM_SYS_CUT_TIME, 0, L"00:01:02", L"runinfo", L"cycletime\t00:01:02\n"},
  };
  for (const Case& c : cases) {
    if (c.page) {
      conOnPowerOnControllor(1);
      Page(c.page);
    } else {
      conOnPowerOnControllor(0);
      Page(1);
    }
    Text(c.message, static_cast<WPARAM>(c.axis), c.text);
    std::wstring sec = Section(host_->Describe(), c.section);
    if (c.expected[0] == L'!')
      EXPECT_EQ(sec.find(c.expected.substr(1)), std::wstring::npos) << c.message << "\n" << std::string(sec.begin(), sec.end());
    else
      EXPECT_NE(sec.find(c.expected), std::wstring::npos) << c.message << "\n" << std::string(sec.begin(), sec.end());
  }
}

TEST_F(V70BNotify, NumbersAreFormattedForTheirPages) {
  Page(1);
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const wchar_t* section;
    const wchar_t* line;
  } cases[] = {
      {WM_SYS_SPINDLE_TOOL, 1200, 0x1205, L"runinfo", L"spindle\tS1200\n"},
      {WM_SYS_SPINDLE_TOOL, 1200, 0x1205, L"status", L"tool\tT05\n"},
      {WM_SYS_SPINDLE_TOOL, 1200, 0x1205, L"status", L"spindle\tS1200\n"},
      {WM_SYS_PART_COUNT, 0xFFFFFFFFu, 0, L"runinfo", L"parts\t-1\n"},
      {WM_SYS_PART_COUNT, 0x12340005u, 0, L"runinfo", L"parts\t5\n"},
      {WM_SYS_FEED_RATE, 1500, 0, L"runinfo", L"feed\t1.50\n"},
      // The actual rate is that of a run moving the axes.
      {WM_SYS_RUN_STATE, 1, 0, L"title", L"\n"},
      {WM_SYS_ACTUAL_FEED, 250, 0, L"runinfo", L"actfeed\t0.25\n"},
      {WM_SYS_RUN_STATE, 0, 0, L"runinfo", L"actfeed\t0.00\n"},
      // One block-number form on the title and the position page.
      {WM_SYS_BLOCK_NUMBER, 42, 0, L"title", L"block\tN00042\n"},
      {WM_SYS_BLOCK_NUMBER, 42, 0, L"pos", L"block\tN00042\n"},
      {WM_SYS_M_CODE, 0x108, 0, L"runinfo", L"mcode\tM08\n"},
  };
  for (const Case& c : cases) {
    SendMessageW(panel_, c.message, c.wParam, c.lParam);
    std::wstring sec = Section(host_->Describe(), c.section);
    EXPECT_NE(sec.find(c.line), std::wstring::npos) << c.message << "\n" << std::string(sec.begin(), sec.end());
  }
}

TEST_F(V70BNotify, ProgramTextReloadsTheEditorExceptAResetInMdi) {
  std::vector<std::wstring> first = {L"O0007", L"G00 X1 (快速)"};
  std::vector<std::wstring> second = {L"O0008", L"M30"};
  SendMessageW(panel_, WM_SYS_PROGRAM_TEXT, reinterpret_cast<WPARAM>(&first), 0);
  EXPECT_NE(Section(host_->Describe(), L"prg").find(L"text\tO0007|G00 X1 (快速)"), std::wstring::npos);
  conSysModeSelect(1);
  SendMessageW(panel_, WM_SYS_PROGRAM_RESET, reinterpret_cast<WPARAM>(&second), 0);
  SendMessageW(panel_, WM_SYS_PROGRAM_RESET, 0, 0);
  EXPECT_NE(Section(host_->Describe(), L"prg").find(L"text\tO0007|"), std::wstring::npos);
  SendMessageW(panel_, WM_SYS_PROGRAM_TEXT, reinterpret_cast<WPARAM>(&second), 0);
  EXPECT_NE(Section(host_->Describe(), L"prg").find(L"text\tO0008|M30"), std::wstring::npos);
  conSysModeSelect(0);
  SendMessageW(panel_, WM_SYS_PROGRAM_RESET, reinterpret_cast<WPARAM>(&first), 0);
  EXPECT_NE(Section(host_->Describe(), L"prg").find(L"text\tO0007|"), std::wstring::npos);
}

TEST_F(V70BNotify, SpindleAndReferenceLampsAreReported) {
  PluginHost::ClearRecords();
  SendMessageW(panel_, WM_SYS_SPINDLE_STATE, 0x102, 0);
  SendMessageW(panel_, WM_SYS_REF_LAMP, 3, 1);
  SendMessageW(panel_, WM_SYS_REF_LAMP, 0, 0);
  EXPECT_EQ(Lamps(), L"\\0 ]0 ^1 l1 i0 ");
  // The lamps' pictures: 4003 lit, 4000 dark.
  auto centre = [&](int id) {
    RECT r;
    GetWindowRect(GetDlgItem(panel_, id), &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(panel_, &p);
    return testsupport::ClientPixel(panel_, p.x, p.y);
  };
  EXPECT_GT(GetGValue(centre(4003)), 200) << std::hex << centre(4003);
  EXPECT_LT(GetGValue(centre(4000)), 100) << std::hex << centre(4000);
  SendMessageW(panel_, WM_SYS_REF_LAMP, 0, 1);
  EXPECT_GT(GetGValue(centre(4000)), 200);
  host_->sysPC2VMC(nullptr);
  PluginHost::ClearRecords();
  SendMessageW(panel_, WM_SYS_SPINDLE_STATE, 1, 0);
  EXPECT_EQ(Lamps(), L"");
  // Power off darkens the X, Y and Z lamps; the fourth keeps its picture.
  conOnPowerOnControllor(0);
  SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(3051, BN_CLICKED), 0);
  conOnPowerOnControllor(1);
  SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(3051, BN_CLICKED), 0);
  EXPECT_LT(GetGValue(centre(4000)), 100);
  EXPECT_GT(GetGValue(centre(4003)), 200);
}

TEST_F(V70BNotify, FeedHoldAndCycleStartRequests) {
  // JOG: started without analysis.
  conSysModeSelect(6);
  conTestClearLog();
  PostMessageW(panel_, WM_SYS_CYCLE_START, 0, 0);
  testsupport::PumpMessages();
  EXPECT_EQ(CoreCalls({L"conSysAnalysis", L"conOnCycStart"}), std::vector<std::wstring>{L"conOnCycStart()"});
  conOnReset();
  // AUTO: the program page's program is analysed; one the core refuses is not started.
  host_->Command(L"set-program", 1);
  struct Case {
    std::vector<std::wstring> program;
    bool starts;
  } cases[] = {{{L"O0001", L"G01 X10 Z", L"M30"}, false}, {{L"O0001", L"G00 X10 Z2", L"M30"}, true}};
  for (const Case& c : cases) {
    conSysModeSelect(2);
    SendMessageW(panel_, WM_SYS_PROGRAM_TEXT, reinterpret_cast<WPARAM>(&c.program), 0);
    conTestClearLog();
    SendMessageW(panel_, WM_SYS_CYCLE_START, 0, 0);
    auto calls = CoreCalls({L"conSysAnalysis", L"conOnCycStart"});
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0].substr(0, 26), L"conSysAnalysis(&0, \"O0001\"");
    EXPECT_EQ(calls.size(), c.starts ? 2u : 1u) << c.program[1];
    conOnReset();
    testsupport::PumpUntil([] { return !conIsAutoRun(); });
  }
  // Feed hold only while powered.
  conSysModeSelect(6);
  conTestClearLog();
  SendMessageW(panel_, WM_SYS_FEED_HOLD, 0, 0);
  conOnPowerOnControllor(0);
  SendMessageW(panel_, WM_SYS_FEED_HOLD, 0, 0);
  SendMessageW(panel_, WM_SYS_CYCLE_START, 0, 0);
  EXPECT_EQ(CoreCalls({L"conOnFeedHold", L"conOnCycStart"}), std::vector<std::wstring>{L"conOnFeedHold()"});
}

TEST_F(V70BNotify, TextsStillQueuedAtDestructionAreFreed) {
  conOnPowerOnControllor(0);
  testsupport::PumpUntil([] { return conTestOutstandingBlocks() == 0; });
  ASSERT_EQ(conTestOutstandingBlocks(), 0);
  for (UINT m : {WM_SYS_ABS_POS, WM_SYS_REL_POS, WM_SYS_CUT_TIME, WM_SYS_SPARE_TEXT})
    ASSERT_TRUE(conTestNotify(m, 0, L"queued", 0));
  EXPECT_EQ(conTestOutstandingBlocks(), 5);  // the cutting time carries two
  host_->StopPanel();
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
}


// The operator panel through real clicks on its keys: the core calls, the key LEDs, the lamp
// reports and the page shown.
class V70BKeys : public V70BNotify {
 protected:
  void SetUp() override {
    V70BNotify::SetUp();
    // Off through the panel's key, so that its LEDs go dark with the core (its notices come
    // from this thread: the click's pump has handled them).
    Click(3051);
  }
  void Click(int id) {
    HWND key = GetDlgItem(panel_, id);
    ASSERT_NE(key, nullptr) << id;
    PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    testsupport::PumpMessages();
  }
  std::map<std::wstring, std::wstring> State() { return Fields(host_->Describe()); }
};

const std::initializer_list<const wchar_t*> kKeyCalls = {
    L"conSysModeSelect", L"conSel_X1",     L"conSel_X10",        L"conSel_X100",    L"conSel_X1000",
    L"conSel_F0",        L"conSel_25P",    L"conSel_50P",        L"conSel_100P",    L"conOnRotateMainSpindle",
    L"conSbk",           L"conOnPowerOnControllor", L"conOnCycStart", L"conOnFeedHold", L"conWater",
    L"conZal",           L"conIn_EnableRapid", L"conOnReset",    L"conSysAnalysis", L"conOnCycStop",
    L"conEmergencyStop", L"conOnChangeTool",  L"conMstLock"};

TEST_F(V70BKeys, ClicksDriveTheCoreLedsLampsAndPages) {
  struct Step {
    int key;
    std::vector<std::wstring> calls;
    std::wstring leds;   // keys lit afterwards
    std::wstring lamps;  // reports made by the click
    int page;            // PageIndex afterwards
  } steps[] = {
      // Unpowered: modes, steps, rapid and cycle start refuse; spindle and switches still work.
      {3031, {}, L"", L"", 1},
      {3043, {}, L"", L"", 1},
      {3047, {}, L"", L"", 1},
      {3009, {L"conOnRotateMainSpindle(1)"}, L"", L"", 1},
      {3039, {L"conSbk()"}, L"3039 ", L"G1 ", 1},
      {3039, {L"conSbk()"}, L"", L"G0 ", 1},
      // Power on: JOG and 100 % rapid; the core reports its stopped spindle, which lights STOP.
      {3050,
       {L"conOnPowerOnControllor(1)", L"conSysModeSelect(6)", L"conSel_100P()"},
       L"3008 3036 3046 ",
       L"@0 B0 D0 C0 E0 F1 A0 _0 `0 a0 b1 \\0 ]1 ^0 ",  // the core reports its stopped spindle
       1},
      {3031, {L"conSysModeSelect(0)"}, L"3008 3031 3046 ", L"@0 B0 D0 C0 E0 F0 A1 ", 2},
      {3031, {}, L"3008 3031 3046 ", L"", 2},  // already in EDIT
      {3013, {L"conSysModeSelect(4)"}, L"3008 3013 3046 ", L"@0 B0 D0 C1 E0 F0 A0 ", 2},
      {3045, {L"conSel_X100()"}, L"3008 3013 3045 ", L"_0 `0 a1 b0 ", 2},
      {3036, {L"conSysModeSelect(6)"}, L"3008 3036 3045 ", L"@0 B0 D0 C0 E0 F1 A0 ", 1},
      {3044, {L"conSel_25P()"}, L"3008 3036 3044 ", L"_0 `1 a0 b0 ", 1},
      {3032, {L"conSysModeSelect(2)"}, L"3008 3032 3044 ", L"@1 B0 D0 C0 E0 F0 A0 ", 2},
      {3032, {L"conSysModeSelect(2)"}, L"3008 3032 3044 ", L"@1 B0 D0 C0 E0 F0 A0 ", 2},  // AUTO runs again
      {3033, {L"conSysModeSelect(1)"}, L"3008 3033 3044 ", L"@0 B1 D0 C0 E0 F0 A0 ", 2},
      {3034, {L"conSysModeSelect(5)"}, L"3008 3034 3044 ", L"@0 B0 D0 C0 E1 F0 A0 ", 2},
      {3058, {L"conSysModeSelect(7)"}, L"3008 3044 3058 ", L"@0 B0 D1 C0 E0 F0 A0 ", 2},
      {3036, {L"conSysModeSelect(6)"}, L"3008 3036 3044 ", L"@0 B0 D0 C0 E0 F1 A0 ", 1},
      {3020, {L"conWater()"}, L"3008 3020 3036 3044 ", L"M1 N0 h1 ", 1},
      {3042, {L"conZal()"}, L"3008 3020 3036 3042 3044 ", L"Q1 ", 1},
      {3026, {}, L"3008 3020 3036 3042 3044 ", L"", 1},  // rapid refused under machine lock
      {3042, {L"conZal()"}, L"3008 3020 3036 3044 ", L"Q0 ", 1},
      {3026, {L"conIn_EnableRapid()"}, L"3008 3020 3026 3036 3044 ", L"S1 ", 1},
      {3047, {L"conOnCycStart()"}, L"3008 3020 3026 3036 3044 ", L"", 1},
      {3048, {L"conOnFeedHold()"}, L"3008 3020 3026 3036 3044 ", L"", 1},
      {3006, {L"conSysAnalysis(&1, \"O0000\", \"\")", L"conOnReset()"}, L"3008 3020 3026 3036 3044 ", L"", 1},
      {3021, {L"conOnChangeTool()"}, L"3008 3020 3026 3036 3044 ", L"", 1},
      // Power off: the LEDs go out except skip, rapid and step mode; the core stops the coolant,
      // and its LED goes out with it.
      {3051, {L"conOnCycStop()", L"conOnPowerOnControllor(0)"}, L"3026 ", L"e0 f0 ", 1},
      {3041, {L"conMstLock()"}, L"3026 3041 ", L"O1 ", 1},  // switches work unpowered
      {3032, {}, L"3026 3041 ", L"", 1},
  };
  int n = 0;
  for (const Step& st : steps) {
    ++n;
    conTestClearLog();
    PluginHost::ClearRecords();
    Click(st.key);
    auto calls = CoreCalls(kKeyCalls);
    auto f = State();
    EXPECT_EQ(calls, st.calls) << "step " << n << " key " << st.key;
    EXPECT_EQ(f[L"leds"], st.leds) << "step " << n << " key " << st.key;
    EXPECT_EQ(Lamps(), st.lamps) << "step " << n << " key " << st.key;
    EXPECT_EQ(f[L"page"], std::to_wstring(st.page)) << "step " << n << " key " << st.key;
  }
  // The coolant key also tells the host the state it switched to.
  PluginHost::ClearRecords();
  Click(3020);
  const bool on = conIsWater();
  EXPECT_EQ(PluginHost::s_coolant, std::vector<int>{on ? 1 : 0});
  EXPECT_EQ(Lamps(), on ? L"M1 N0 h1 " : L"M0 N1 h0 ");
  EXPECT_EQ(State()[L"leds"].find(L"3020") != std::wstring::npos, on);
  if (on) conWater();
  conMstLock();
  if (conIsRapid()) conIn_EnableRapid();
}

// The spindle and coolant LEDs show what the core reports, whoever started or stopped it.
TEST_F(V70BKeys, SpindleAndCoolantLedsFollowTheCoresNotices) {
  auto leds = [&] {
    testsupport::PumpMessages();  // the core's notices, posted from this thread
    std::wstring all = State()[L"leds"], out;
    for (const wchar_t* id : {L"3007", L"3008", L"3009", L"3020"})
      if (all.find(id) != std::wstring::npos) out += std::wstring(id) + L" ";
    return out;
  };
  Click(3050);
  EXPECT_EQ(leds(), L"3008 ");
  if (conIsEStop()) conEmergencyStop();  // the panel starts in emergency stop
  struct Step {
    void (*act)();
    const wchar_t* leds;
  } steps[] = {
      {[] { conOnRotateMainSpindle(1); }, L"3009 "},
      {[] { conOnRotateMainSpindle(2); }, L"3007 "},
      {[] { conOnRotateMainSpindle(0); }, L"3008 "},
      {[] { conWater(); }, L"3008 3020 "},  // M8
      {[] { conWater(); }, L"3008 "},       // M9
      {[] {
         conOnRotateMainSpindle(1);
         conWater();
       },
       L"3009 3020 "},
  };
  for (const Step& st : steps) {
    st.act();
    EXPECT_EQ(leds(), st.leds);
  }
  // Power off stops spindle and coolant: the panel goes dark, whatever the core reports after.
  Click(3051);
  EXPECT_EQ(leds(), L"");
  EXPECT_FALSE(conIsWater());
}

// Power off and on again in JOG: the JOG key and lamp show the mode the core is still in.
TEST_F(V70BKeys, PowerOnShowsTheModeTheCoreIsIn) {
  Click(3050);
  ASSERT_TRUE(conSysModeCmp(6));
  Click(3051);
  EXPECT_EQ(State()[L"leds"].find(L"3036"), std::wstring::npos);
  PluginHost::ClearRecords();
  Click(3050);
  EXPECT_NE(State()[L"leds"].find(L"3036"), std::wstring::npos) << v70btest::Narrow(State()[L"leds"]);
  EXPECT_NE(Lamps().find(L"F1"), std::wstring::npos) << v70btest::Narrow(Lamps());
  EXPECT_EQ(State()[L"page"], L"1");
}

TEST_F(V70BKeys, OverridesStopAtTheirBounds) {
  Click(3050);
  struct Case {
    int plus, minus;
    double (*rate)();
    const wchar_t* cell;  // run-information cell
  } cases[] = {{3056, 3057, conGetFeedRate, L"feedov\t"}, {3012, 3010, conGetSpRate, L"spindleov\t"}};
  for (const Case& c : cases) {
    for (int i = 0; i < 8; ++i) Click(c.plus);
    EXPECT_NEAR(c.rate(), 1.5, 1e-9);
    EXPECT_LE(c.rate(), 1.5 + 1e-9);
    EXPECT_NE(Section(host_->Describe(), L"runinfo").find(std::wstring(c.cell) + L"150%"), std::wstring::npos);
    for (int i = 0; i < 20; ++i) Click(c.minus);
    EXPECT_GE(c.rate(), 0.0);
    EXPECT_NEAR(c.rate(), 0.0, 1e-9);
    EXPECT_NE(Section(host_->Describe(), L"runinfo").find(std::wstring(c.cell) + L"0%"), std::wstring::npos);
    for (int i = 0; i < 10; ++i) Click(c.plus);
    EXPECT_NEAR(c.rate(), 1.0, 1e-9);
  }
}

TEST_F(V70BKeys, PageKeysShowTheirPagesOnlyWhilePowered) {
  auto visible = [&](const wchar_t* page) {
    return Section(host_->Describe(), page).find(L"visible=1") != std::wstring::npos;
  };
  Click(2041);
  EXPECT_EQ(State()[L"page"], L"1");
  EXPECT_FALSE(visible(L"pos"));
  Click(3050);
  EXPECT_TRUE(visible(L"pos"));
  EXPECT_TRUE(visible(L"runinfo"));
  EXPECT_TRUE(visible(L"title"));
  struct Case {
    int key;
    const wchar_t* page;
    const wchar_t* shown;
    const wchar_t* side;
  } cases[] = {{2041, L"2", L"prg", L"runinfo"},
               {2042, L"3", L"offset", L"subpos"},
               {2046, L"6", L"set", L"runinfo"},
               {2040, L"1", L"pos", L"runinfo"}};
  for (const Case& c : cases) {
    Click(c.key);
    EXPECT_EQ(State()[L"page"], c.page);
    for (const wchar_t* p : {L"pos", L"prg", L"offset", L"set", L"par", L"runinfo", L"subpos"})
      EXPECT_EQ(visible(p), wcscmp(p, c.shown) == 0 || wcscmp(p, c.side) == 0) << c.key << " " << std::wstring(p).size();
  }
  // POS again: the page changes its view first (absolute to combined).
  EXPECT_NE(Section(host_->Describe(), L"pos").find(L"view=0"), std::wstring::npos);
  Click(2040);
  EXPECT_NE(Section(host_->Describe(), L"pos").find(L"view=2"), std::wstring::npos);
  Click(3051);
  for (const wchar_t* p : {L"pos", L"prg", L"offset", L"set", L"par", L"runinfo", L"subpos", L"title", L"status"})
    EXPECT_FALSE(visible(p));
}

TEST_F(V70BKeys, ScreenIsBlackUnpoweredAndScreenColouredPowered) {
  // (60, 100) lies in the screen rectangle (49, 70, 339 x 242) below the title line; (10, 10) on
  // the panel's body.
  testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\scratch\\v70b_panel_unpowered.bmp");
  EXPECT_EQ(testsupport::ClientPixel(panel_, 60, 100), RGB(0, 0, 0));
  EXPECT_EQ(testsupport::ClientPixel(panel_, 10, 10), RGB(58, 60, 66));
  Click(3050);
  testsupport::PumpUntil([&] {
    return testsupport::ClientPixel(panel_, 60, 100) == RGB(65, 65, 65) &&
           testsupport::ClientPixel(panel_, 200, 150) == RGB(65, 65, 65);
  });
  EXPECT_EQ(testsupport::ClientPixel(panel_, 60, 100), RGB(65, 65, 65));
  EXPECT_EQ(testsupport::ClientPixel(panel_, 200, 150), RGB(65, 65, 65));
  Click(3051);
  testsupport::PumpUntil([&] { return testsupport::ClientPixel(panel_, 200, 150) == RGB(0, 0, 0); });
  EXPECT_EQ(testsupport::ClientPixel(panel_, 200, 150), RGB(0, 0, 0));
}

TEST_F(V70BKeys, EmergencyStopFollowsTheCore) {
  // The start-up leaves the core in emergency stop and the key shows it.
  EXPECT_TRUE(conIsEStop());
  EXPECT_EQ(State()[L"estop"], L"1");
  Click(3049);
  EXPECT_FALSE(conIsEStop());
  EXPECT_EQ(State()[L"estop"], L"0");
  // A start-up with the core already stopped does not release it.
  Click(3049);
  ASSERT_TRUE(conIsEStop());
  host_->StopPanel();
  Start(1);
  EXPECT_TRUE(conIsEStop());
  EXPECT_EQ(State()[L"estop"], L"1");
}

// The MDI keyboard and the PC keyboard, through the host's pump (which offers every message to
// the panel first), on the program page in EDIT mode.
class V70BKeyboard : public V70BKeys {
 protected:
  void SetUp() override {
    V70BKeys::SetUp();
    HostClick(3050);
    HostClick(3031);
    ASSERT_EQ(State()[L"page"], L"2");
    // EDIT opens the directory: type into an empty stored program opened from it.
    CreateDirectoryW((dir_ + L"\\programs").c_str(), nullptr);
    WriteUtf8(dir_ + L"\\programs\\O0001.cnc", L"");
    conSysReadPrgNameFile();
    for (int id : {2008, 2034, 3002}) HostClick(id);
    ASSERT_NE(Section(host_->Describe(), L"prg").find(L"name\tO0001\n"), std::wstring::npos);
  }
  void TearDown() override {
    host_->Command(L"clock", -1);
    V70BKeys::TearDown();
  }
  void HostClick(int id) {
    HWND key = GetDlgItem(panel_, id);
    ASSERT_NE(key, nullptr) << id;
    PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    host_->PumpAsHost();
  }
  void PcKey(UINT vk) {
    PostMessageW(panel_, WM_KEYDOWN, vk, 0);
    host_->PumpAsHost();
  }
  std::wstring Program() {
    std::wstring sec = Section(host_->Describe(), L"prg");
    size_t at = sec.find(L"text\t");
    return at == std::wstring::npos ? L"<none>" : sec.substr(at + 5, sec.find(L'\n', at) - at - 5);
  }
};

TEST_F(V70BKeyboard, MultiTapKeysWithinASecondReplaceTheirLetter) {
  struct Press {
    int key;
    int clock;  // ms
    const wchar_t* text;
  } presses[] = {
      {2011, 1000, L"P"},   {2011, 1500, L"Q"},   {2011, 1900, L"P"},      // P, Q, P again
      {2011, 3100, L"PP"},                                              // 1.2 s later: a new P
      {2037, 3200, L"PP+"}, {2037, 3300, L"PP-"}, {2037, 3400, L"PP "}, {2037, 3500, L"PP+"},
      {2011, 3600, L"PP+P"}, {2012, 3700, L"PP+PR"},                    // another key restarts
      {2008, 3800, L"PP+PRO"}, {2012, 3900, L"PP+PROR"},
      {2039, 5000, L"PP+PROR<"}, {2039, 5100, L"PP+PROR."},             // the key's decimal point
  };
  for (const Press& p : presses) {
    host_->Command(L"clock", p.clock);
    HostClick(p.key);
    EXPECT_EQ(Program(), p.text) << p.key << " at " << p.clock;
  }
}

TEST_F(V70BKeyboard, PcKeysTypeAndEditAndTheDecimalPointIsOneCode) {
  struct Step {
    UINT vk;
    const wchar_t* text;  // program afterwards
  } steps[] = {
      {'G', L"G"},          {'0', L"G0"},           {VK_NUMPAD1, L"G01"},      {' ', L"G01"},
      {'X', L"G01X"},       {VK_SUBTRACT, L"G01X-"}, {'1', L"G01X-1"},        {VK_DECIMAL, L"G01X-1."},
      {'5', L"G01X-1.5"},   {VK_OEM_PERIOD, L"G01X-1.5."}, {VK_BACK, L"G01X-1.5"},
  };
  for (const Step& st : steps) {
    PcKey(st.vk);
    EXPECT_EQ(Program(), st.text) << std::hex << st.vk;
  }
  // EOB ends the block on the program page.
  PcKey(VK_OEM_1);
  EXPECT_EQ(Program().find(L"G01X-1.5|"), 0u) << std::string(Program().begin(), Program().end());
  // On the setting page the decimal point reaches the input line as a point, DEL clears nothing
  // typed there; letters and digits go to the input line.
  HostClick(2046);
  ASSERT_EQ(State()[L"page"], L"6");
  for (UINT vk : {UINT('1'), UINT(VK_DECIMAL), UINT('5'), UINT(VK_OEM_PERIOD), UINT('2')}) PcKey(vk);
  EXPECT_EQ(State()[L"input"], L"1.5.2");
  PcKey(VK_BACK);
  EXPECT_EQ(State()[L"input"], L"1.5.");
}

TEST_F(V70BKeyboard, ChgBlocksInsertUntilACharacterIsTyped) {
  HostClick(2049);
  EXPECT_EQ(State()[L"chg"], L"1");
  HostClick(2049);
  EXPECT_EQ(State()[L"chg"], L"0");
  HostClick(2049);
  // INSERT while CHG is set does not reach the program page (which first asks the core's mode).
  conTestClearLog();
  HostClick(2047);
  EXPECT_EQ(CoreCalls({L"conSysModeCmp"}), std::vector<std::wstring>{});
  EXPECT_EQ(State()[L"chg"], L"1");
  HostClick(2013);
  EXPECT_EQ(State()[L"chg"], L"0");
  EXPECT_EQ(Program(), L"X");
  conTestClearLog();
  HostClick(2047);
  EXPECT_FALSE(CoreCalls({L"conSysModeCmp"}).empty()) << "INSERT did not reach the program page";
}

// A black screen takes no keys: neither the PC keyboard nor the MDI keys nor the hardware
// panel's codes type, delete or input anything while the panel is unpowered.
TEST_F(V70BKeyboard, AnUnpoweredPanelTakesNoKeys) {
  HostClick(2013);
  ASSERT_EQ(Program(), L"X");
  HostClick(3051);
  ASSERT_FALSE(conIsPowerOn());
  auto code = [&](uint8_t key) {
    uint8_t b0 = 0xA0, b2 = 0, pressed = 1;
    host_->sysVMC2PC(&b0, &key, &b2, &pressed);
    host_->PumpAsHost();
  };
  struct Press {
    const char* what;
    std::function<void()> press;
  } presses[] = {
      {"PC letter", [&] { PcKey('G'); }},     {"PC digit", [&] { PcKey(VK_NUMPAD1); }},
      {"PC backspace", [&] { PcKey(VK_BACK); }}, {"PC delete", [&] { PcKey(VK_DELETE); }},
      {"PC enter", [&] { PcKey(VK_RETURN); }}, {"MDI letter", [&] { HostClick(2010); }},
      {"MDI two letters", [&] { HostClick(2011); }}, {"MDI digit", [&] { HostClick(2028); }},
      {"EOB", [&] { HostClick(2027); }},       {"CAN", [&] { HostClick(2050); }},
      {"DEL", [&] { HostClick(2048); }},       {"IN", [&] { HostClick(2051); }},
      {"INSERT", [&] { HostClick(2047); }},    {"hardware letter", [&] { code(3); }},
      {"hardware DEL", [&] { code(45); }},     {"hardware IN", [&] { code(43); }},
      {"hardware CAN", [&] { code(42); }},
  };
  for (const Press& p : presses) {
    conTestClearLog();
    p.press();
    EXPECT_EQ(Program(), L"X") << p.what;
    EXPECT_EQ(State()[L"page"], L"2") << p.what;
    EXPECT_EQ(CoreCalls({L"conSysModeCmp", L"conSysDeleteCNC", L"conSysNewCNC"}), std::vector<std::wstring>{}) << p.what;
  }
}

TEST_F(V70BKeyboard, JogKeysTravelWhileHeldAndStopOnReleaseAnywhere) {
  HostClick(3036);  // JOG
  conTestClearLog();
  HWND plusX = GetDlgItem(panel_, 3025);
  PostMessageW(plusX, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  host_->PumpAsHost();
  EXPECT_EQ(CoreCalls({L"conOnTravelAxis", L"conStopTravelAxis"}), std::vector<std::wstring>{L"conOnTravelAxis(0, 0)"});
  // Released over another window of the panel.
  PostMessageW(panel_, WM_LBUTTONUP, 0, MAKELPARAM(700, 600));
  host_->PumpAsHost();
  EXPECT_EQ(CoreCalls({L"conOnTravelAxis", L"conStopTravelAxis"}),
            (std::vector<std::wstring>{L"conOnTravelAxis(0, 0)", L"conStopTravelAxis(1)"}));
  ReleaseCapture();
  host_->PumpAsHost();
  // Spindle jog: turns while held.
  conTestClearLog();
  HostClick(3015);
  EXPECT_EQ(CoreCalls({L"conOnRotateMainSpindle"}),
            (std::vector<std::wstring>{L"conOnRotateMainSpindle(1)", L"conOnRotateMainSpindle(0)"}));
  // Unpowered: no travel.
  HostClick(3051);
  conTestClearLog();
  HostClick(3030);
  EXPECT_EQ(conTestCountCalls(L"conOnTravelAxis"), 0);
}
}  // namespace
