// What the Vantor screens tell a trainee, through the real plug-in and core in the test host: the
// title's program cell names what is open or running, the feed caption follows the mode on every
// page, the program shown is the program run, and no key typed on a program page vanishes
// without effect or message. Read back through the inspection export, the core's call log, the
// stored files and the drawn pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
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
using v70btest::Section;

enum Model : uint8_t { kV50E = 0, kV70B = 1, kV70C = 2, kV70I = 3 };

enum Key {
  kF1 = 2002, kF2 = 2003, kF3 = 2004, kF5 = 2006, kLeftSoft = 2001,
  kO = 2008, kN = 2009, kG = 2010, kX = 2013, kZ = 2015, kEob = 2027, kSign = 2037, kPoint = 2039,
  kPos = 2040, kPrg = 2041, kPar = 2043, kInsert = 2047, kDel = 2048, kCan = 2050, kIn = 2051,
  kDown = 3002, kRight = 3005,
  kEdit = 3031, kAuto = 3032, kMdi = 3033, kJog = 3036, kPowerOn = 3050, kCycleStart = 3053,
};

int DigitKey(wchar_t d) {
  static const int keys[] = {2038, 2034, 2035, 2036, 2031, 2032, 2033, 2028, 2029, 2030};
  return keys[d - L'0'];
}

void WriteBytes(const std::wstring& path, const std::string& bytes) { ASSERT_TRUE(testsupport::WriteAll(path, bytes)); }

// The text of cell "0,<n>" of a title or status description ("cell 0,1<TAB>text<TAB>...").
std::wstring CellText(const std::wstring& section, int n) {
  const std::wstring head = L"\ncell 0," + std::to_wstring(n) + L"\t";
  size_t at = section.find(head);
  if (at == std::wstring::npos) return L"<no cell>";
  at += head.size();
  return section.substr(at, section.find_first_of(L"\t\n", at) - at);
}

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("screens_", {L"\\programs"});
    for (int n : {1, 2, 3, 5}) {
      wchar_t name[32];
      swprintf(name, 32, L"\\programs\\O%04d.cnc", n);
      WriteBytes(dir_ + name, "O" + std::to_string(n) + "\r\nG00 X" + std::to_string(n) + "\r\n%");
    }
    ASSERT_TRUE(v70btest::StartCore(dir_));
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70btest::TestDll(), false, host_, boxes_, parent_));
  }
  void TearDown() override {
    conOnReset();
    testsupport::PumpUntil([] { return !conIsAutoRun(); });
    host_->Command(L"clock", -1);
    v70btest::EndPanelTest(host_, boxes_, parent_);
  }
  // Starts a panel of `model` and powers it on.
  void Start(uint8_t model) {
    model_ = model;
    host_->StartPanel(parent_, model, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
    if (conIsEStop()) conEmergencyStop();
    Click(kPowerOn);
    ASSERT_TRUE(conIsPowerOn());
    conTestClearLog();
  }
  void Click(int id) {
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    testsupport::PumpMessages();
  }
  void PcKey(UINT vk) {
    PostMessageW(panel_, WM_KEYDOWN, vk, 0);
    host_->PumpAsHost();
  }
  // Letters, digits, ';' (EOB) as key clicks, each a new press (no multi-tap).
  void Type(const wchar_t* keys) {
    for (const wchar_t* k = keys; *k; ++k) {
      clock_ += 5000;
      host_->Command(L"clock", clock_);
      if (*k >= L'0' && *k <= L'9') Click(DigitKey(*k));
      else if (*k == L'O') Click(kO);
      else if (*k == L'G') Click(kG);
      else if (*k == L'N') Click(kN);
      else if (*k == L'X') Click(kX);
      else if (*k == L'Z') Click(kZ);
      else if (*k == L';') Click(kEob);
      else ADD_FAILURE() << "no key for " << static_cast<int>(*k);
    }
  }
  std::wstring Describe() { return host_->Describe(); }
  std::map<std::wstring, std::wstring> Page(const wchar_t* name) {
    return v70btest::Fields(Section(Describe(), name), L"=\t");
  }
  std::wstring TitleProgram() {
    const std::wstring t = Section(Describe(), L"title");
    return CellText(t, model_ == kV50E ? 3 : model_ == kV70B ? 1 : 2);
  }
  // The title's program cell for `number` on this panel.
  std::wstring TitleOf(int number) {
    wchar_t text[16];
    if (model_ == kV50E) swprintf(text, 16, L"%%%02d", number);
    else swprintf(text, 16, L"O%04d", number);
    return text;
  }
  std::wstring Input() { return v70btest::Fields(Describe())[L"input"]; }
  std::string Stored(int number) { return v70btest::StoredProgram(dir_, number); }
  std::vector<std::wstring> TakeBoxes() { return boxes_->TakeTexts(); }
  // What cycle start handed the core to analyse.
  std::wstring Analysed() {
    std::vector<std::wstring> calls = CoreCalls({L"conSysAnalysis"});
    return calls.empty() ? L"<none>" : calls.front();
  }

  std::wstring dir_;
  PluginHost* host_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
  uint8_t model_ = kV70B;
  int clock_ = 100000;
};

class ScreensOf : public Screens, public ::testing::WithParamInterface<uint8_t> {};

std::string ModelName(const ::testing::TestParamInfo<uint8_t>& info) {
  static const char* const names[] = {"V50E", "V70B", "V70C", "V70I"};
  return names[info.param];
}

// The title's program cell on the V70B and V50E panels: nothing open at power on, then each
// open, create, mode change, run and delete.
using TitleProgramCell = ScreensOf;
TEST_P(TitleProgramCell, NamesWhatIsOpenOrRunning) {
  const bool v50 = GetParam() == kV50E;
  ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
  EXPECT_EQ(TitleProgram(), TitleOf(0)) << "nothing is open";
  Click(kEdit);
  ASSERT_EQ(Page(L"prg")[L"view"], L"1");
  // Opening: the typed name and the open key of each panel.
  Type(v50 ? L"03" : L"O3");
  Click(v50 ? kIn : kDown);
  ASSERT_EQ(Page(L"prg")[L"name"], L"O0003");
  EXPECT_EQ(TitleProgram(), TitleOf(3));
  Click(kF5);  // the directory
  Type(v50 ? L"12;" : L"O12;");
  ASSERT_EQ(Page(L"prg")[L"name"], L"O0012");
  EXPECT_EQ(TitleProgram(), TitleOf(12));
  Click(kMdi);
  EXPECT_EQ(TitleProgram(), TitleOf(0));
  Click(kAuto);
  EXPECT_EQ(TitleProgram(), TitleOf(12));
  // A run names its program: the MDI block runs as program 0, the AUTO program as itself.
  Click(kMdi);
  Type(L"G00X1");
  conTestClearLog();
  Click(kCycleStart);
  EXPECT_EQ(Analysed(), L"conSysAnalysis(&1, \"O0000\", \"G00X1\")");
  EXPECT_EQ(TitleProgram(), TitleOf(0));
  conOnReset();
  testsupport::PumpUntil([] { return !conIsAutoRun(); });
  Click(kAuto);
  conTestClearLog();
  Click(kCycleStart);
  EXPECT_EQ(Analysed().find(L"conSysAnalysis(&0, \"O0012\""), 0u) << Narrow(Analysed());
  EXPECT_EQ(TitleProgram(), TitleOf(12));
  conOnReset();
  testsupport::PumpUntil([] { return !conIsAutoRun(); });
  // Deleting the current program, the last of the list, leaves none.
  Click(kEdit);
  Click(kF5);
  Click(kDel);
  ASSERT_EQ(Stored(12), "<missing>");
  EXPECT_EQ(TitleProgram(), TitleOf(0));
}
INSTANTIATE_TEST_SUITE_P(Panels, TitleProgramCell, ::testing::Values(kV70B, kV50E), ModelName);

// AUTO, EDIT and MDI move to the program page, which then hears the mode change: the run
// information's feed caption follows on every page that shows it.
using FeedCaption = ScreensOf;
TEST_P(FeedCaption, FollowsTheModeWhicheverPageHearsIt) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
  struct Step {
    int key;
    const wchar_t* label;
  } steps[] = {{kJog, L"手动速率:"}, {kEdit, L"编程速率:"}, {kJog, L"手动速率:"}, {kMdi, L"编程速率:"},
               {kJog, L"手动速率:"}, {kAuto, L"编程速率:"}};
  for (const Step& s : steps) {
    Click(s.key);
    EXPECT_EQ(Page(L"runinfo")[L"feedlabel"], s.label) << s.key;
  }
}
INSTANTIATE_TEST_SUITE_P(Panels, FeedCaption, ::testing::Values(kV70B, kV70C), ModelName);

// The program page of each panel with a program open and running, kept as a screenshot: the
// title's program cell and the editor show the program the run analysed.
using RunningProgram = ScreensOf;
TEST_P(RunningProgram, ProgramPageShowsTheProgramRun) {
  // The program opened last is opened again at power on.
  ASSERT_NE(conSysOpenNCForFormattedStr(L"O0003", 3, 0), nullptr);
  ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
  ASSERT_EQ(Page(L"prg")[L"name"], L"O0003");
  Click(kAuto);
  conTestClearLog();
  Click(kCycleStart);
  EXPECT_EQ(Analysed().find(L"conSysAnalysis(&0, \"O0003\", \"O3 G00 X3"), 0u) << Narrow(Analysed());
  // The core's short run ends and its notices are handled before the page is shown running.
  testsupport::PumpUntil([] { return !conIsAutoRun(); });
  conTestNotify(WM_SYS_RUN_STATE, 1, nullptr, 1);
  // AUTO shows the program page on the V70B and V50E, the position page on the others.
  if (v70btest::Fields(Describe())[L"page"] != L"2") Click(kPrg);
  // V70C and V70I: the program text view.
  if (Page(L"prg")[L"view"] == L"1") Click(kF1);
  conTestNotify(WM_SYS_EXEC_LINE, 1, nullptr, 1);
  EXPECT_EQ(Page(L"prg")[L"caret"], L"1");
  EXPECT_EQ(TitleProgram(), TitleOf(3));
  // The running line has no N word: no block number, never a negative one.
  if (GetParam() != kV50E) {
    EXPECT_EQ(CellText(Section(Describe(), L"title"), GetParam() == kV70B ? 2 : 3), L"N00000");
  }
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  static const wchar_t* const names[] = {L"V50E", L"V70B", L"V70C", L"V70I"};
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\vantor_" + names[GetParam()] + L"_program_running.bmp"));
  conTestNotify(WM_SYS_RUN_STATE, 0, nullptr, 1);
}
INSTANTIATE_TEST_SUITE_P(Panels, RunningProgram, ::testing::Values(kV50E, kV70B, kV70C, kV70I), ModelName);

// V70B: at power on the title names the page shown.
TEST_F(Screens, TitleNamesThePageShownAtPowerOn) {
  ASSERT_NO_FATAL_FAILURE(Start(kV70B));
  ASSERT_EQ(v70btest::Fields(Describe())[L"page"], L"1");
  EXPECT_EQ(Page(L"title")[L"title"], L"现在位置(绝对坐标)");
}

// V70C and V70I: a program picked in the position page's coordinates-and-program view is the
// one cycle start runs.
using PickedProgram = ScreensOf;
TEST_P(PickedProgram, OnThePositionPageIsTheProgramRun) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
  Click(kAuto);
  ASSERT_EQ(Page(L"pos")[L"prgshown"], L"1");
  Type(L"O");
  ASSERT_EQ(v70btest::Fields(Describe())[L"popup"], L"1");
  Type(L"2;");
  EXPECT_EQ(Page(L"pos")[L"panetext"], L"O2|G00 X2|%|");
  EXPECT_EQ(Page(L"prg")[L"name"], L"O0002");
  EXPECT_EQ(Page(L"prg")[L"text"], L"O2|G00 X2|%|");
  conTestClearLog();
  Click(kCycleStart);
  EXPECT_EQ(Analysed().find(L"conSysAnalysis(&0, \"O0002\", \"O2 G00 X2"), 0u) << Narrow(Analysed());
}
INSTANTIATE_TEST_SUITE_P(Panels, PickedProgram, ::testing::Values(kV70C, kV70I), ModelName);

// V70C: a program opened on the program page is the one the position page's view shows.
TEST_F(Screens, ProgramOpenedOnTheProgramPageIsShownOnThePositionPage) {
  ASSERT_NO_FATAL_FAILURE(Start(kV70C));
  Click(kEdit);
  Click(kLeftSoft);
  Click(kF3);  // the directory
  ASSERT_EQ(Page(L"prg")[L"view"], L"1");
  Type(L"O");
  Type(L"5");
  Click(kIn);
  ASSERT_EQ(Page(L"prg")[L"name"], L"O0005");
  Click(kAuto);
  EXPECT_EQ(Page(L"pos")[L"panetext"], L"O5|G00 X5|%|");
}

// The MDI view outside MDI mode (a second PRG in EDIT on V70B and V50E; on V70C and V70I the view
// kept from MDI mode by AUTO and PRG) takes no key: its prompt names the mode to select instead,
// and the text typed before stays as it was. In MDI mode the prompt is back and the keys go in.
using MdiViewOutsideMdi = ScreensOf;
TEST_P(MdiViewOutsideMdi, TakesNoKeyAndNamesTheModeToSelect) {
  struct Case {
    Model model;
    std::vector<int> reach;
    const wchar_t* prompt;  // the field of the MDI view's prompt
    const wchar_t* text;    // the field of its editor's text
  } cases[] = {
      {kV70B, {kEdit, kPrg}, L"prompt", L"mdi"},
      {kV50E, {kEdit, kPrg}, L"prompt", L"mdi"},
      {kV70C, {kAuto, kPrg}, L"mdiprompt", L"mditext"},
      {kV70I, {kAuto, kPrg}, L"mdiprompt", L"mditext"},
  };
  for (const Case& c : cases) {
    if (c.model != GetParam()) continue;
    ASSERT_NO_FATAL_FAILURE(Start(c.model));
    Click(kMdi);
    Type(L"G00X1");
    auto prg = Page(L"prg");
    ASSERT_EQ(prg[c.text], L"G00X1");
    EXPECT_EQ(prg[c.prompt], L"输入程序:");
    for (int key : c.reach) Click(key);
    ASSERT_FALSE(conSysModeCmp(1));
    ASSERT_EQ(Page(L"prg")[L"view"], L"7");
    Type(L"Z2;");
    Click(kCan);
    prg = Page(L"prg");
    EXPECT_EQ(prg[c.text], L"G00X1");
    EXPECT_EQ(prg[c.prompt], L"请选择录入方式");
    Click(kMdi);
    prg = Page(L"prg");
    EXPECT_EQ(prg[c.prompt], L"输入程序:");
    Type(L"Z2");
    EXPECT_EQ(Page(L"prg")[c.text], L"G00X1Z2");
    conTestClearLog();
    Click(kCycleStart);
    EXPECT_EQ(Analysed(), L"conSysAnalysis(&1, \"O0000\", \"G00X1Z2\")");
  }
}
INSTANTIATE_TEST_SUITE_P(Panels, MdiViewOutsideMdi, ::testing::Values(kV50E, kV70B, kV70C, kV70I), ModelName);

// V70B: the MDI view's position pane shows both tables whole, side by side above the prompt.
TEST_F(Screens, MdiViewShowsTheWholePositionPane) {
  ASSERT_NO_FATAL_FAILURE(Start(kV70B));
  Click(kMdi);
  ASSERT_EQ(Page(L"prg")[L"view"], L"7");
  const std::wstring prg = Section(Describe(), L"prg");
  void* p = nullptr;
  swscanf(prg.c_str() + prg.find(L"hwnd=") + 5, L"%p", &p);
  HWND page = static_cast<HWND>(p);
  ASSERT_NE(page, nullptr);
  HWND abs = nullptr, rel = nullptr, pane = nullptr;
  for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgItem(c, 1076) && GetDlgItem(c, 1077)) {
      pane = c;
      abs = GetDlgItem(c, 1076);
      rel = GetDlgItem(c, 1077);
    }
  }
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(IsWindowVisible(pane));
  RECT ra, rr, rp, prompt;
  GetWindowRect(abs, &ra);
  GetWindowRect(rel, &rr);
  GetWindowRect(pane, &rp);
  GetWindowRect(GetDlgItem(page, 1064), &prompt);
  EXPECT_EQ(ra.top, rr.top);
  EXPECT_EQ(ra.bottom - ra.top, rr.bottom - rr.top);
  EXPECT_LE(ra.right, rr.left) << "side by side";
  // Four rows (caption, X, Y, Z) of at least the table font's height, inside the pane and above
  // the prompt line.
  EXPECT_GE(ra.bottom - ra.top, 4 * 12) << "rows of " << (ra.bottom - ra.top) / 4 << " px";
  EXPECT_LE(ra.bottom, rp.bottom);
  EXPECT_LE(rp.bottom, prompt.top + 1);
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\vantor_V70B_mdi.bmp"));
}

// V70B: INSERT puts the input line's text at the caret of the program shown and stores it; a
// program name still creates.
TEST_F(Screens, InsertPutsTheTypedTextAtTheCaret) {
  ASSERT_NO_FATAL_FAILURE(Start(kV70B));
  Click(kEdit);
  Type(L"O3");
  Click(kDown);  // opens O0003 in the full view
  ASSERT_EQ(Page(L"prg")[L"text"], L"O3|G00 X3|%|");
  Click(kF5);  // the directory, the program below the grid
  ASSERT_EQ(Page(L"prg")[L"name"], L"O0003");
  Type(L"G01X");
  // A point and a minus from the PC keyboard: the point is a point in the program, not DEL.
  PcKey(VK_OEM_MINUS);
  Type(L"1");
  PcKey(VK_DECIMAL);
  Type(L"5");
  ASSERT_EQ(Input(), L"G01X-1.5");
  conTestClearLog();
  Click(kInsert);
  EXPECT_EQ(Page(L"prg")[L"text"], L"G01X-1.5O3|G00 X3|%|");
  EXPECT_EQ(Input(), L"");
  EXPECT_EQ(Stored(3), "G01X-1.5O3\nG00 X3\n%\n");
  EXPECT_EQ(CoreCalls({L"conSysCreatCodeForChar"}).size(), 0u);
  // A name creates a program as before.
  Type(L"O9");
  Click(kInsert);
  EXPECT_EQ(Page(L"prg")[L"name"], L"O0009");
  EXPECT_EQ(Stored(9), "O0009\n%");
}

// Text typed into the program view while no program is current is refused with the warning
// and changes nothing, on the V70B and on the V70C page.
TEST_F(Screens, TypingWithoutAProgramIsRefusedWithTheWarning) {
  const std::wstring warning = conSysLoadLanString2(L"APP_WARNING_SWITCH");
  ASSERT_FALSE(warning.empty());
  // V70B: PRG from the directory to the MDI view, then to the program view; no program is open.
  ASSERT_NO_FATAL_FAILURE(Start(kV70B));
  Click(kEdit);
  Click(kPrg);
  Click(kPrg);
  ASSERT_EQ(Page(L"prg")[L"view"], L"0");
  ASSERT_EQ(Page(L"prg")[L"name"], L"");
  conTestClearLog();
  Type(L"G1");
  EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>(2, warning));
  EXPECT_EQ(Page(L"prg")[L"text"], L"");
  EXPECT_TRUE(CoreCalls({L"conSysWriteFileForChar", L"conSysWriteLinesForChar"}).empty());
  host_->StopPanel();
  testsupport::PumpMessages();
  conOnPowerOnControllor(0);
  // V70C: EDIT with nothing open shows the program view on its operation level.
  ASSERT_NO_FATAL_FAILURE(Start(kV70C));
  Click(kEdit);
  Click(kLeftSoft);
  ASSERT_EQ(Page(L"prg")[L"view"], L"0");
  Type(L"G1");
  EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>(2, warning));
  EXPECT_EQ(Page(L"prg")[L"text"], L"");
}

// Pixels of a window's client area that differ from the colour at its right end (the line's
// background), in its middle row band.
int InkPixels(HWND hwnd) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  if (!hwnd || !testsupport::CaptureClient(hwnd, w, h, px) || w < 4 || h < 4) return -1;
  const DWORD back = px[static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w - 3)];
  int n = 0;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 3; ++x)
      if ((px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFF) != (back & 0xFFFFFF)) ++n;
  return n;
}

// A name typed for a new program shows in the line it goes to while it is typed: the panel's
// input line (V70B, V50E) or the popup's (V70C).
using TypedName = ScreensOf;
TEST_P(TypedName, ShowsWhileTyping) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
  Click(kEdit);
  HWND line = GetDlgItem(panel_, 1049);
  if (GetParam() == kV70C) {
    Click(kLeftSoft);
    Click(kF3);  // the directory
    Type(L"O");
    ASSERT_EQ(v70btest::Fields(Describe())[L"popup"], L"1");
    line = nullptr;
    for (HWND c = GetWindow(panel_, GW_CHILD); c && !line; c = GetWindow(c, GW_HWNDNEXT))
      if (IsWindowVisible(c) && GetDlgItem(c, 1054)) line = GetDlgItem(c, 1052);
  }
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(IsWindowVisible(line));
  testsupport::PumpMessages();
  const int empty = InkPixels(line);
  Type(GetParam() == kV70B ? L"O12" : L"12");
  testsupport::PumpUntil([&] { return InkPixels(line) > empty + 20; });
  EXPECT_GT(InkPixels(line), empty + 20) << "empty " << empty;
}
INSTANTIATE_TEST_SUITE_P(Panels, TypedName, ::testing::Values(kV70B, kV50E, kV70C), ModelName);

// The PC keyboard types the character on its key at once; the panel's multi-tap key keeps its
// turns ('+' first, '-' on the second tap within a second).
TEST_F(Screens, PcKeysTypeTheirOwnCharacter) {
  ASSERT_NO_FATAL_FAILURE(Start(kV70B));
  Click(kEdit);
  ASSERT_EQ(Page(L"prg")[L"view"], L"1");
  Type(L"X");
  PcKey(VK_OEM_MINUS);
  EXPECT_EQ(Input(), L"X-");
  PcKey(VK_SUBTRACT);
  PcKey(VK_ADD);
  EXPECT_EQ(Input(), L"X--+");
  Click(kCan);
  Click(kCan);
  Click(kCan);
  host_->Command(L"clock", 900000);
  Click(kSign);
  EXPECT_EQ(Input(), L"X+");
  host_->Command(L"clock", 900200);
  Click(kSign);
  EXPECT_EQ(Input(), L"X-");
}

// A PC key typed within a second of a two-legend key's click types its own character and ends
// that key's multi-tap: the next click starts the key's list again instead of replacing it.
TEST_F(Screens, APcKeyEndsTheMultiTapOfAPanelKey) {
  ASSERT_NO_FATAL_FAILURE(Start(kV70B));
  Click(kEdit);
  Type(L"X");
  const int t = 700000;
  host_->Command(L"clock", t);
  Click(kSign);
  host_->Command(L"clock", t + 20);
  PcKey('1');
  host_->Command(L"clock", t + 40);
  Click(kSign);
  host_->Command(L"clock", t + 60);
  PcKey(VK_OEM_MINUS);
  PcKey(VK_NUMPAD2);
  EXPECT_EQ(Input(), L"X+1+-2");
}

// V50E: digits on the parameter page go into an input line that is shown, after any page.
TEST_F(Screens, ParameterPageShowsTheLineItsDigitsGoTo) {
  ASSERT_NO_FATAL_FAILURE(Start(kV50E));
  Click(kPos);
  Click(kPar);
  ASSERT_EQ(v70btest::Fields(Describe())[L"page"], L"4");
  Type(L"12");
  EXPECT_EQ(Input(), L"12");
  HWND line = GetDlgItem(panel_, 1049);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(IsWindowVisible(line));
}

}  // namespace
