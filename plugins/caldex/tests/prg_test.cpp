// The Caldex program page through the test host with the real core, driven by the panel's keys
// and the soft keys of the shipped menu: programs created, opened, typed (each key stored),
// searched, deleted and run; the MDI text run under "O0000".
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CaldexBed.h"

namespace {

using v70btest::AlarmText;
using v70btest::CoreCalls;
using v70btest::SlowMachine;
using v70btest::Narrow;

// Keys of the Caldex 5 panel.
enum Key {
  kF1 = 2002, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kLeftSoft = 2001,
  kO = 2011, kN = 2012, kG = 2013, kX = 2016, kZ = 2018, kEob = 2030, kPoint = 2042, kMinus = 2040,
  kDown = 2046, kUp = 2047, kInput = 2053, kProg = 2069, kOfs = 2070, kReset = 2043,
  kEdit = 3031, kAuto = 3032, kMdi = 3033, kJog = 3036, kPowerOn = 3050, kCycleStart = 3053,
};

int CharKey(wchar_t c) {
  static const std::map<wchar_t, int> keys = {
      {L'O', kO},   {L'N', kN},   {L'G', kG},   {L'X', kX},   {L'Z', kZ},   {L';', kEob}, {L'.', kPoint},
      {L'-', kMinus}, {L'7', 2031}, {L'8', 2032}, {L'9', 2033}, {L'4', 2034}, {L'5', 2035}, {L'6', 2036},
      {L'1', 2037}, {L'2', 2038}, {L'3', 2039}, {L'0', 2041}, {L'F', 2020}, {L'M', 2026}, {L'S', 2027},
      {L'T', 2028}};
  auto it = keys.find(c);
  return it == keys.end() ? 0 : it->second;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

class CaldexPrgPage : public caldextest::CaldexBed<::testing::Test> {
 protected:
  virtual std::vector<std::pair<int, std::string>> Programs() { return {}; }
  // The program folder made, the panel not yet started.
  virtual void BeforeStart() {}

  void SetUp() override {
    MakeFolder("caldexprg_");
    for (const auto& p : Programs()) {
      wchar_t name[32];
      swprintf(name, 32, L"\\programs\\O%04d.cnc", p.first);
      WriteBytes(dir_ + name, p.second);
    }
    BeforeStart();
    ASSERT_NO_FATAL_FAILURE(StartPanel(0, true));
    ASSERT_NO_FATAL_FAILURE(PowerOnAndSettle());
  }
  // Characters on the panel's keys, each far enough from the last for no multi-tap.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) {
      const int key = CharKey(c);
      ASSERT_NE(key, 0) << static_cast<int>(c);
      clock_ += 5000;
      host_->Command(L"clock", clock_);
      Click(key);
    }
  }
  // The PRG key: the program page and its menu.
  void OpenProgramMenu() {
    Click(kProg);
    ASSERT_EQ(D()[L"page"], L"2");
    ASSERT_EQ(host_->Command(L"at-root"), 0);
  }
  // F1 (open/new), the number typed into the popup, F1 (confirm).
  void CreateOrOpen(const wchar_t* digits) {
    Click(kF1);
    ASSERT_EQ(D()[L"popup"], L"1");
    Type(digits);
    Click(kF1);
  }
  std::string Stored(int number) { return v70btest::StoredProgram(dir_, number); }
  int Count(const wchar_t* call) { return conTestCountCalls(call); }

  int clock_ = 100000;
};

// PRG, F1, "12", F1 creates O0012; every key typed afterwards is stored at once; AUTO and cycle
// start run the program shown. The core stays in the mode the lamps show (EDIT).
TEST_F(CaldexPrgPage, CreateTypeStoreAndRun) {
  Click(kEdit);
  OpenProgramMenu();
  ASSERT_TRUE(conSysModeCmp(0));
  conTestClearLog();
  CreateOrOpen(L"12");
  auto d = D();
  EXPECT_EQ(d[L"popup"], L"0");
  EXPECT_EQ(d[L"prgname"], L"O0012");
  EXPECT_EQ(d[L"prgview"], L"0");
  EXPECT_EQ(d[L"editorshown"], L"1");
  EXPECT_EQ(d[L"filesshown"], L"0");
  EXPECT_EQ(d[L"editor"], L"O0012|%");
  EXPECT_EQ(d[L"caret"], L"0,5");
  // The title: program 12 on its first line, which has no N word (N0000), and the page's name.
  EXPECT_EQ(d[L"titlecells"].substr(0, 26), L"G54|0012 N0000 L0000|程序编辑|") << d[L"titlecells"];
  // Created: the menu is back at its root, the root's four keys captioned and no others.
  EXPECT_EQ(d[L"softkeys"], L"位置|程序|补正|监控|||||");
  EXPECT_EQ(d[L"files"], L"O0012:1K ");
  EXPECT_EQ(d[L"prgstatus"].substr(0, 11), L"程序名:|O0012|");
  EXPECT_EQ(Count(L"conSysCreatCodeForChar"), 1);
  EXPECT_TRUE(conSysModeCmp(0)) << "the core left EDIT after the creation";
  for (const std::wstring& c : CoreCalls({L"conSysModeSelect"})) EXPECT_NE(c.find(L"0"), std::wstring::npos) << Narrow(c);
  EXPECT_EQ(D()[L"lamps"].substr(12, 1), L"1");

  conTestClearLog();
  Type(L";G0X1.5");
  EXPECT_EQ(Count(L"conSysWriteFileForChar") + Count(L"conSysWriteLinesForChar"), 7);
  EXPECT_EQ(D()[L"editor"], L"O0012|G0X1.5|%");
  EXPECT_EQ(Stored(12), "O0012\nG0X1.5\n%");
  Type(L";G1Z-20.F0.2;M30");
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\caldex_prg_open.bmp"));

  Click(kAuto);
  conTestClearLog();
  Click(kCycleStart);
  const auto runs = CoreCalls({L"conSysAnalysis"});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].find(L"O0012"), std::wstring::npos) << Narrow(runs[0]);
  EXPECT_NE(runs[0].find(L"O0012 G0X1.5 G1Z-20.F0.2 M30 %"), std::wstring::npos) << Narrow(runs[0]);
  conOnReset();
}

class CaldexPrgStored : public CaldexPrgPage {
 protected:
  std::vector<std::pair<int, std::string>> Programs() override {
    return {{5, "O0005\r\nG0X5\r\n%"}, {12, "O0012\r\nG0X12\r\nG1Z-3\r\nM30\r\n%"}, {40, "O0040\r\nG0X40\r\n%"}};
  }
};

// A stored number typed in the popup opens it, once per INPUT; the list shows every program with
// its size; a number beyond four digits or 0 does nothing.
TEST_F(CaldexPrgStored, OpenByPopupAndInputOnce) {
  OpenProgramMenu();
  Click(kF1);
  // The confirm level's two keys; no caption of the level before stays on the others.
  EXPECT_EQ(D()[L"softkeys"], L"确定|取消|||||||");
  EXPECT_EQ(D()[L"files"], L"O0005:1K O0012:1K O0040:1K ");
  EXPECT_EQ(D()[L"filesshown"], L"1");
  for (const wchar_t* bad : {L"0", L"12345"}) {
    Type(bad);
    conTestClearLog();
    Click(kInput);
    EXPECT_EQ(Count(L"conSysOpenNCForFormattedStr") + Count(L"conSysCreatCodeForChar"), 0) << Narrow(bad);
    EXPECT_EQ(D()[L"popup"], L"1");
    host_->Command(L"clear-input");
  }
  Type(L"12");
  conTestClearLog();
  Click(kInput);
  EXPECT_EQ(Count(L"conSysOpenNCForFormattedStr"), 1);
  auto d = D();
  EXPECT_EQ(d[L"prgname"], L"O0012");
  EXPECT_EQ(d[L"editor"], L"O0012|G0X12|G1Z-3|M30|%|");
  EXPECT_EQ(d[L"prgview"], L"0");
  EXPECT_EQ(d[L"popup"], L"0");
  EXPECT_EQ(d[L"filesel"], L"O0012");
}

// Delete: the selected other program goes and the current one stays; deleting the current one
// opens the row now under the cursor. Delete all asks; cancelled nothing goes; confirmed, no
// program is current and typing writes nothing back.
TEST_F(CaldexPrgStored, DeleteOtherCurrentAndAll) {
  OpenProgramMenu();
  CreateOrOpen(L"12");
  ASSERT_EQ(D()[L"prgname"], L"O0012");
  // F4: the delete level with the file list; the cursor on O0005 (row 0).
  Click(kF4);
  EXPECT_EQ(D()[L"prgview"], L"1");
  Click(kUp);
  ASSERT_EQ(D()[L"filesel"], L"O0005");
  Click(kF1);
  auto d = D();
  EXPECT_EQ(Stored(5), "<missing>");
  EXPECT_EQ(d[L"files"], L"O0012:1K O0040:1K ");
  EXPECT_EQ(conSysFindCNC(5), false);
  // The row now under the cursor is current.
  EXPECT_EQ(d[L"prgname"], L"O0012");
  // The current program: the next row is opened.
  Click(kF4);
  ASSERT_EQ(D()[L"filesel"], L"O0012");
  Click(kF1);
  d = D();
  EXPECT_FALSE(conSysFindCNC(12));
  EXPECT_EQ(d[L"prgname"], L"O0040");
  EXPECT_EQ(d[L"editor"], L"O0040|G0X40|%|");
  EXPECT_TRUE(boxes_->boxes.empty());

  // Delete all, cancelled (F5 then F2): nothing goes.
  Click(kF5);
  conTestClearLog();
  Click(kF2);
  EXPECT_EQ(Count(L"conSysDelCncNumInArray"), 0);
  EXPECT_TRUE(conSysFindCNC(40));
  // Confirmed (F5 then F1).
  Click(kF5);
  Click(kF1);
  d = D();
  EXPECT_EQ(conSysGetCncSize(), 0);
  EXPECT_EQ(d[L"files"], L"");
  EXPECT_EQ(d[L"prgname"], L"");
  EXPECT_EQ(d[L"prgnumber"], L"0");
  EXPECT_EQ(d[L"editor"], L"");
  // Later keys write nothing back under the deleted name.
  Click(kF2);  // the program level again: the editor view
  conTestClearLog();
  Type(L"G1");
  EXPECT_EQ(Count(L"conSysWriteFileForChar") + Count(L"conSysWriteLinesForChar"), 0);
  EXPECT_FALSE(conSysFindCNC(40));
  EXPECT_EQ(Stored(40), "<missing>");
}

// A program whose file will not go (another program holds it, letting it be deleted only once it
// lets go) is told as not deleted, by the delete and by delete all; it stays listed, stored and
// open. Delete all takes the others.
TEST_F(CaldexPrgStored, ADeleteTheStoreCannotDoIsToldAndKeepsTheProgram) {
  OpenProgramMenu();
  CreateOrOpen(L"12");
  ASSERT_EQ(D()[L"prgname"], L"O0012");
  const std::wstring file = dir_ + L"\\programs\\O0012.cnc";
  HANDLE holder = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const std::vector<std::wstring> told(1, conSysLoadLanString2(L"APP_PRG_NOT_DELETED"));
  Click(kF4);
  ASSERT_EQ(D()[L"filesel"], L"O0012");
  Click(kF1);
  EXPECT_EQ(boxes_->TakeTexts(), told);
  auto d = D();
  EXPECT_EQ(d[L"files"], L"O0005:1K O0012:1K O0040:1K ");
  EXPECT_EQ(d[L"prgname"], L"O0012");
  EXPECT_EQ(d[L"editor"], L"O0012|G0X12|G1Z-3|M30|%|");
  EXPECT_TRUE(conSysFindCNC(12));
  Click(kLeftSoft);
  Click(kF5);
  Click(kF1);
  EXPECT_EQ(boxes_->TakeTexts(), told);
  d = D();
  EXPECT_EQ(d[L"files"], L"O0012:1K ");
  EXPECT_EQ(d[L"prgname"], L"O0012");
  EXPECT_EQ(d[L"editor"], L"O0012|G0X12|G1Z-3|M30|%|");
  EXPECT_EQ(Stored(5), "<missing>");
  CloseHandle(holder);
}

// Remove line (F2, F1) deletes the editor's line and the store's; search (F3, text, F1) moves
// the caret to the next line holding the text.
TEST_F(CaldexPrgStored, RemoveLineIsStoredAndSearchFinds) {
  OpenProgramMenu();
  CreateOrOpen(L"12");
  Click(kDown);
  ASSERT_EQ(D()[L"caret"].substr(0, 2), L"1,");
  Click(kF2);  // the edit level
  conTestClearLog();
  Click(kF1);  // remove line
  EXPECT_EQ(D()[L"editor"], L"O0012|G1Z-3|M30|%|");
  EXPECT_EQ(Stored(12), "O0012\nG1Z-3\nM30\n%\n");
  EXPECT_EQ(Count(L"conSysWriteFileForChar") + Count(L"conSysWriteLinesForChar"), 1);
  // The remove's cancel removes nothing and goes back to the program level.
  Click(kF2);
  Click(kF2);
  EXPECT_EQ(D()[L"editor"], L"O0012|G1Z-3|M30|%|");

  // Search from the top for "M3".
  Click(kUp);
  Click(kF3);
  ASSERT_EQ(D()[L"popup"], L"1") << v70btest::Section(host_->Describe(), L"prg");
  Type(L"M3");
  std::wstring typed;
  host_->Command(L"input-text", 0, &typed);
  EXPECT_EQ(typed, L"M3");
  EXPECT_EQ(D()[L"caret"].substr(0, 2), L"0,");
  Click(kF1);
  EXPECT_EQ(D()[L"caret"].substr(0, 2), L"2,");
}

// MDI: the MDI key shows the MDI page; typed text stays out of the store until cycle start runs
// it under "O0000". Reading the text for RESET leaves the cursor on; cycle start turns it off
// until the core's buffer reset.
// The MDI text that ran to its end is gone: the next block typed is never merged into it.
TEST_F(CaldexPrgStored, AnMdiBlockThatRanIsGoneBeforeTheNextIsTyped) {
  if (conIsEStop()) Click(3049);  // released: the block may run
  Click(kMdi);
  Click(kProg);
  Type(L"G0X0");
  ASSERT_EQ(D()[L"mdi"], L"G0X0");
  conTestSetMachinePos(0, -20);  // the block moves the tool
  Click(kCycleStart);
  testsupport::PumpUntil([&] { return !conIsAutoRun() && D()[L"mdi"] == L""; });
  EXPECT_EQ(D()[L"mdi"], L"") << "the block that ran is cleared";
  Type(L"G1");
  EXPECT_EQ(D()[L"mdi"], L"G1");
  conOnReset();
  testsupport::PumpUntil([] { return !conIsAutoRun(); });
}

// A block that went to a run and did not end there (an alarm, RESET) leaves the MDI page with
// RESET: the block typed next runs alone, not the old one as the page's first line.
TEST_F(CaldexPrgStored, AfterResetTheNextMdiBlockRunsAlone) {
  if (conIsEStop()) Click(3049);
  SlowMachine slow;
  Click(kMdi);
  Click(kProg);
  const struct {
    const char* how;
    const wchar_t* block;
    bool alarm;  // raised by the block; else the block is under way when RESET comes
  } cases[] = {{"an alarm", L"G0X1X2", true}, {"RESET during the run", L"G0X0", false}};
  for (const auto& c : cases) {
    conTestSetMachinePos(0, -20);  // X0 is 20 mm away
    Type(c.block);
    ASSERT_EQ(D()[L"mdi"], c.block) << c.how << " " << AlarmText();
    Click(kCycleStart);
    ASSERT_EQ(conGetAlarmInfo(nullptr, 0) > 0, c.alarm) << c.how << " " << AlarmText();
    ASSERT_EQ(conIsAutoRun(), !c.alarm) << c.how << " " << AlarmText();
    Click(kReset);
    testsupport::PumpUntil([&] { return !conIsAutoRun() && D()[L"mdi"].empty(); });
    EXPECT_FALSE(conIsAutoRun()) << c.how << " " << AlarmText();
    EXPECT_EQ(D()[L"mdi"], L"") << c.how << " " << AlarmText();
    Type(L"G0X0");
    conTestClearLog();
    Click(kCycleStart);
    EXPECT_EQ(CoreCalls({L"conSysAnalysis"}), std::vector<std::wstring>{L"conSysAnalysis(&1, \"O0000\", \"G0X0\")"})
        << c.how;
    EXPECT_EQ(conGetAlarmInfo(nullptr, 0), 0) << c.how << " " << AlarmText();
    EXPECT_TRUE(conIsAutoRun()) << c.how << " " << AlarmText();
    Click(kReset);
    testsupport::PumpUntil([&] { return !conIsAutoRun() && D()[L"mdi"].empty(); });
    EXPECT_EQ(D()[L"mdi"], L"") << c.how << " " << AlarmText();
  }
}

// As a trainee found it: AUTO and cycle start, then the file manager (F8) holds the run in EDIT.
// While the core holds the run the page shows the program it runs: an import and an export are
// refused with the reason until RESET ends the run.
TEST_F(CaldexPrgStored, ImportAndExportWaitForTheHeldRunToEnd) {
  if (conIsEStop()) Click(3049);
  SlowMachine slow;
  WriteBytes(dir_ + L"\\part.nc", "O0301\r\nG0X9\r\nM30\r\n");
  ASSERT_TRUE(conSysWriteFileForChar(L"O0005", L"O0005\r\nG0X0\r\nM30", 0));
  conTestSetMachinePos(0, -20);  // X0 is 20 mm away
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"5");
  ASSERT_EQ(D()[L"prgname"], L"O0005");
  Click(kAuto);
  Click(kCycleStart);
  ASSERT_TRUE(conIsAutoRun()) << AlarmText();
  OpenProgramMenu();
  Click(kF8);
  ASSERT_TRUE(conSysModeCmp(0)) << "the file manager is an EDIT page";
  ASSERT_TRUE(conIsAutoRun()) << AlarmText();
  ASSERT_TRUE(host_->sysCheckIfFileOpened()) << "the host offers the import and export";
  const auto before = D();
  const std::string stored = Stored(5);
  conTestClearLog();
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  EXPECT_EQ(host_->sysExprotCnc((dir_ + L"\\out.cnc").c_str()), 0);
  EXPECT_EQ(boxes_->TakeTexts(), std::vector<std::wstring>(2, conSysLoadLanString2(L"APP_WARNING_STOP")));
  EXPECT_EQ(Count(L"conSysOpenFile") + Count(L"conSysWriteFile"), 0);
  const auto after = D();
  for (const wchar_t* field : {L"prgname", L"editor", L"files"})
    EXPECT_EQ(after.at(field), before.at(field)) << Narrow(field);
  EXPECT_EQ(Stored(5), stored);
  EXPECT_EQ(GetFileAttributesW((dir_ + L"\\out.cnc").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(conIsAutoRun());
  // RESET ends the run: the import goes in.
  Click(kReset);
  testsupport::PumpUntil([] { return !conIsAutoRun(); });
  ASSERT_FALSE(conIsAutoRun());
  ASSERT_TRUE(host_->sysCheckIfFileOpened());
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  EXPECT_EQ(boxes_->TakeTexts().size(), 1u);  // O0005 is stored: kept or replaced, as asked
  EXPECT_NE(D()[L"editor"].find(L"G0X9"), std::wstring::npos) << Narrow(D()[L"editor"]);
}

TEST_F(CaldexPrgStored, MdiRunsUnderO0000) {
  Click(kMdi);
  ASSERT_TRUE(conSysModeCmp(1));
  Click(kProg);
  auto d = D();
  EXPECT_EQ(d[L"page"], L"2");
  EXPECT_EQ(d[L"prgview"], L"3");
  EXPECT_EQ(d[L"mdishown"], L"1");
  conTestClearLog();
  Type(L"G1X2.");
  EXPECT_EQ(D()[L"mdi"], L"G1X2.");
  EXPECT_EQ(Count(L"conSysWriteFileForChar"), 0);
  Click(kReset);
  EXPECT_EQ(D()[L"mdicursor"], L"1");
  conTestClearLog();
  Click(kCycleStart);
  const auto runs = CoreCalls({L"conSysAnalysis"});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].find(L"O0000"), std::wstring::npos) << Narrow(runs[0]);
  EXPECT_NE(runs[0].find(L"G1X2."), std::wstring::npos) << Narrow(runs[0]);
  EXPECT_EQ(D()[L"mdicursor"], L"0");
  SendMessageW(panel_, 1344, 0, 0);
  EXPECT_EQ(D()[L"mdicursor"], L"1");
  conOnReset();
  // Remove line on the MDI page (F2 edit, F1): the MDI text loses its current line.
  Type(L";G0Z1");
  ASSERT_EQ(D()[L"mdi"], L"G1X2.|G0Z1");
  Click(kF2);
  EXPECT_EQ(D()[L"softpressed"].substr(0, 1), L"0");
  conTestClearLog();
  Click(kF1);
  EXPECT_EQ(D()[L"mdi"], L"G1X2.");
  const auto writes = CoreCalls({L"conSysWriteFileForChar"});
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_NE(writes[0].find(L"\"O0000\""), std::wstring::npos) << Narrow(writes[0]);
}

}  // namespace

namespace {

class CaldexPrgLong : public CaldexPrgPage {
 protected:
  std::vector<std::pair<int, std::string>> Programs() override {
    std::string text = "O0077\r\n";
    for (int i = 1; i <= 1500; ++i) text += "N" + std::to_string(i) + " G1X" + std::to_string(i) + "\r\n";
    return {{77, text + "%"}};
  }
};

// A long program's edit travels to the core as the lines it changed, and the store ends with the
// editor's text.
TEST_F(CaldexPrgLong, LongProgramsStoreTheChangedLines) {
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"77");
  ASSERT_EQ(D()[L"prgname"], L"O0077");
  Click(kDown);
  conTestClearLog();
  Type(L"Z5");
  EXPECT_EQ(Count(L"conSysWriteLinesForChar"), 2);
  EXPECT_EQ(Count(L"conSysWriteFileForChar"), 0);
  const std::string stored = Stored(77);
  EXPECT_EQ(stored.substr(0, 16), "O0077\nZ5N1 G1X1\n") << stored.substr(0, 40);
  // 1501 lines and the final line end of the editor's empty last line, as a short program stores it.
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 1502);
}

}  // namespace

namespace {

// The file manager (F8) lists the store; a row picked with the cursor and "开启监控" (F5) is
// opened and becomes what AUTO's cycle start runs; the left key goes back a level.
TEST_F(CaldexPrgStored, FileManagerOpensWhatCycleStartRuns) {
  Click(kEdit);
  OpenProgramMenu();
  Click(kF8);
  auto d = D();
  EXPECT_EQ(d[L"prgview"], L"1");
  EXPECT_EQ(d[L"filesshown"], L"1");
  EXPECT_EQ(d[L"titlecells"].find(L"档案管理") != std::wstring::npos, true) << d[L"titlecells"];
  Click(kDown);
  Click(kDown);
  ASSERT_EQ(D()[L"filesel"], L"O0040");
  const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
  CreateDirectoryW(shots.c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\caldex_prg_files.bmp"));
  conTestClearLog();
  Click(kF5);  // "开启监控"
  d = D();
  EXPECT_EQ(d[L"prgname"], L"O0040");
  EXPECT_EQ(d[L"editor"], L"O0040|G0X40|%|");
  EXPECT_EQ(d[L"prgview"], L"4");
  EXPECT_EQ(Count(L"conSysOpenNCForFormattedStr"), 1);
  Click(kAuto);
  conTestClearLog();
  Click(kCycleStart);
  const auto runs = CoreCalls({L"conSysAnalysis"});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].find(L"\"O0040\", \"O0040 G0X40 %"), std::wstring::npos) << Narrow(runs[0]);
  conOnReset();
}

// Every soft key of the file manager (PRG, F8), and the run menu's F4, is captioned for the view
// it shows, in either language, or has no caption and shows nothing new: the editor of the
// program open, the MDI page, the monitor of the program picked in the list.
class CaldexFileManagerKeys : public CaldexPrgStored, public ::testing::WithParamInterface<bool> {
 protected:
  void BeforeStart() override {
    if (GetParam()) testsupport::WriteAll(dir_ + L"\\config.ini", "[SYSTEM]\r\nlanguage=en\r\n");
  }
  std::wstring Caption(int key) {
    std::wstring keys = D()[L"softkeys"];
    for (int i = 0; i < key; ++i) keys = keys.substr(keys.find(L'|') + 1);
    return keys.substr(0, keys.find(L'|'));
  }
};

TEST_P(CaldexFileManagerKeys, EachKeyIsCaptionedForTheViewItShows) {
  const bool english = GetParam();
  // The view each caption names; any other view is named by no caption.
  const std::map<std::wstring, std::wstring> views = {
      {L"0", english ? L"Editor" : L"编辑画面"},
      {L"3", english ? L"MDI View" : L"MDI画面"},
      {L"4", english ? L"Open+Monitor" : L"开启监控"},
      {L"1", L""}};
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"12");
  ASSERT_EQ(D()[L"prgname"], L"O0012");
  for (int key = 0; key < 8; ++key) {
    SCOPED_TRACE("file manager key " + std::to_string(key + 1));
    OpenProgramMenu();
    Click(kF8);
    ASSERT_EQ(D()[L"prgview"], L"1");
    Click(kDown);
    Click(kDown);
    ASSERT_EQ(D()[L"filesel"], L"O0040");
    const std::wstring caption = Caption(key);
    Click(kF1 + key);
    auto d = D();
    const std::wstring view = d[L"prgview"];
    ASSERT_EQ(views.count(view), 1u) << Narrow(view);
    EXPECT_EQ(caption, views.at(view)) << "view " << Narrow(view);
    // The monitor shows the program picked; the editor and the MDI page do not open it.
    EXPECT_EQ(d[L"prgname"], view == L"4" ? L"O0040" : L"O0012") << Narrow(view);
    if (view == L"4") {
      Click(kEdit);
      OpenProgramMenu();
      CreateOrOpen(L"12");
      ASSERT_EQ(D()[L"prgname"], L"O0012");
    }
  }
  // The run menu's fourth key shows the MDI page.
  OpenProgramMenu();
  Click(kLeftSoft);
  ASSERT_EQ(host_->Command(L"at-root"), 1);
  Click(kF4);
  ASSERT_EQ(D()[L"prgview"], L"4");
  const std::wstring caption = Caption(3);
  Click(kF4);
  EXPECT_EQ(D()[L"prgview"], L"3");
  EXPECT_EQ(caption, views.at(L"3"));
}

INSTANTIATE_TEST_SUITE_P(Languages, CaldexFileManagerKeys, ::testing::Values(false, true));

// Power on opens the program opened last; the INSERT key with a typed number creates it.
TEST_F(CaldexPrgStored, PowerOnReopensTheLastProgram) {
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"5");
  ASSERT_EQ(D()[L"prgname"], L"O0005");
  Click(3051);  // power off
  Click(kPowerOn);
  auto d = D();
  EXPECT_EQ(d[L"prgname"], L"O0005");
  EXPECT_EQ(d[L"editor"], L"O0005|G0X5|%|");
}

}  // namespace

namespace {

// F6 of the program menu ("刀具补正") shows the offset page in the program page's place: typed
// values, the point key and INPUT reach its list; F6 again ("补正画面" of the run menu) is not
// needed: the PRG key goes back to the editor.
TEST_F(CaldexPrgStored, OffsetViewInTheProgramPagesPlace) {
  Click(kEdit);
  OpenProgramMenu();
  Click(kF6);
  auto d = D();
  EXPECT_EQ(d[L"page"], L"2");
  EXPECT_EQ(d[L"prgview"], L"6");
  EXPECT_EQ(d[L"prg"], L"0");
  EXPECT_EQ(d[L"offset"], L"1");
  EXPECT_EQ(d[L"ofsview"], L"0");
  Click(kDown);
  Type(L"1.5");
  std::wstring typed;
  host_->Command(L"input-text", 0, &typed);
  EXPECT_EQ(typed, L"1.5");
  conTestClearLog();
  Click(kInput);
  const auto calls = CoreCalls({L"conSysSetOffsetValue"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], L"conSysSetOffsetValue(&202, &0, &1.5000)");
  Click(kProg);
  d = D();
  EXPECT_EQ(d[L"prgview"], L"0");
  EXPECT_EQ(d[L"prg"], L"1");
  EXPECT_EQ(d[L"offset"], L"0");
}

// INSERT with two or more digits in the input line creates that program in EDIT; a stored number
// warns; a single digit or a text that is no number does nothing.
TEST_F(CaldexPrgStored, InsertCreatesFromTheInputLine) {
  Click(kEdit);
  OpenProgramMenu();
  conTestClearLog();
  for (const wchar_t* text : {L"5", L"G01X10"}) {
    host_->Command((std::wstring(L"set-input:") + text).c_str());
    Click(4020);
    EXPECT_EQ(Count(L"conSysCreatCodeForChar"), 0) << Narrow(text);
  }
  host_->Command(L"set-input:0012");
  Click(4020);
  ASSERT_EQ(boxes_->boxes.size(), 1u);
  // The core's warning (its "%s", if it has one, takes the name).
  EXPECT_EQ(boxes_->boxes[0].text, conSysLoadLanString2(L"APP_WARNING_EXIST"));
  boxes_->boxes.clear();
  // From the file list too: the new program shows in the editor.
  Click(kF8);
  ASSERT_EQ(D()[L"filesshown"], L"1");
  host_->Command(L"set-input:0077");
  Click(4020);
  EXPECT_EQ(Count(L"conSysCreatCodeForChar"), 1);
  EXPECT_TRUE(conSysFindCNC(77));
  EXPECT_EQ(D()[L"prgname"], L"O0077");
  EXPECT_EQ(D()[L"prgview"], L"0");
  EXPECT_EQ(D()[L"editorshown"], L"1");
  EXPECT_TRUE(conSysModeCmp(0));
}

}  // namespace

namespace {

// The run menu (root F4): the monitor view; its F6 ("补正画面") toggles between the offset page
// in the program page's place and the monitor. Left soft key back to the program level in MDI:
// the MDI view with the first key lit.
TEST_F(CaldexPrgStored, MonitorOffsetToggleAndBackInMdi) {
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"12");
  Click(kLeftSoft);  // opened: the program level; back to the root
  ASSERT_EQ(host_->Command(L"at-root"), 1);
  Click(kF4);
  EXPECT_EQ(D()[L"prgview"], L"4");
  Click(kF6);
  auto d = D();
  EXPECT_EQ(d[L"prgview"], L"6");
  EXPECT_EQ(d[L"offset"], L"1");
  Click(kF6);
  d = D();
  EXPECT_EQ(d[L"prgview"], L"4");
  EXPECT_EQ(d[L"offset"], L"0");
  EXPECT_EQ(d[L"prg"], L"1");

  Click(kMdi);
  Click(kProg);
  Click(kF2);  // the edit level
  Click(kLeftSoft);
  d = D();
  EXPECT_EQ(d[L"prgview"], L"3");
  EXPECT_EQ(d[L"softpressed"].substr(0, 1), L"1");
}

// The PC keyboard at typing speed (20 to 50 ms a key): every PC key types its own character,
// whatever two-legend key carries it ('-' and '+' share one, 'Z' and 'W' another) and whatever
// the panel's keys did just before.
TEST_F(CaldexPrgPage, PcTypingAtAnySpeedStoresExactlyWhatWasTyped) {
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"77");
  ASSERT_EQ(D()[L"editor"], L"O0077|%");
  auto shiftDown = [](bool down) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  };
  auto pc = [&](UINT vk, bool shift = false) {
    shiftDown(shift);
    MSG m = {panel_, WM_KEYDOWN, vk, 0, 0, {0, 0}};
    host_->sysDllPreTranslateMessage(&m);
    shiftDown(false);
    testsupport::PumpMessages();
  };
  auto vkOf = [](wchar_t c) -> UINT {
    switch (c) {
      case L' ': return VK_SPACE;
      case L'-': return VK_OEM_MINUS;
      case L';': return VK_OEM_1;
      case L'.': return VK_OEM_PERIOD;
      default: return c;
    }
  };
  const struct {
    int msPerKey;
    const wchar_t* typed;
    const wchar_t* line;
  } rows[] = {{20, L"X30 Z-25;", L"X30 Z-25"}, {35, L"Z-40;", L"Z-40"}, {50, L"G00 U-10 W-10;", L"G00 U-10 W-10"}};
  std::wstring lines = L"O0077";
  pc(VK_OEM_1);  // EOB: a new line after the name
  for (const auto& r : rows) {
    for (const wchar_t* c = r.typed; *c; ++c) {
      clock_ += r.msPerKey;
      host_->Command(L"clock", clock_);
      pc(vkOf(*c));
    }
    lines += std::wstring(L"|") + r.line;
  }
  // '+' with SHIFT, and a panel key's multi-tap broken off by a PC key: the next tap of the
  // panel's '-' key types '-' again instead of turning the PC key's 'Z' into '+'.
  clock_ += 30;
  host_->Command(L"clock", clock_);
  pc(VK_OEM_PLUS, true);
  clock_ += 30;
  host_->Command(L"clock", clock_);
  Click(kMinus);
  clock_ += 30;
  host_->Command(L"clock", clock_);
  pc('Z');
  clock_ += 30;
  host_->Command(L"clock", clock_);
  Click(kMinus);
  lines += L"|+-Z-";
  EXPECT_EQ(D()[L"editor"], lines + L"|%");
  std::string stored = Stored(77);
  for (char& ch : stored)
    if (ch == '\n') ch = '|';
  EXPECT_EQ(stored, v70btest::Narrow(lines + L"|%"));
}

// Import through the host's exports: into the program open in EDIT, kept under the next free name
// when the user keeps the stored one, listed in the file list at once, named on the page; what
// is typed afterwards is stored under that name.
TEST_F(CaldexPrgStored, ImportGoesIntoTheProgramPageAndIsListed) {
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"12");
  ASSERT_EQ(D()[L"prgname"], L"O0012");
  EXPECT_TRUE(host_->sysCheckIfFileOpened());
  WriteBytes(dir_ + L"\\part.nc", "O1234\r\nG00 X42 Z2\r\nM30\r\n");
  boxes_->answer = IDNO;
  const std::wstring open = D()[L"editor"];
  std::map<std::wstring, std::wstring> atQuestion;
  boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) {
    atQuestion = D();
    return boxes_->answer;
  };
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  boxes_->respond = nullptr;
  // The question first: behind it the open program under its name.
  EXPECT_EQ(atQuestion[L"prgname"], L"O0012");
  EXPECT_EQ(atQuestion[L"editor"], open);
  const std::vector<std::wstring> asked = boxes_->TakeTexts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(L"O0013"), std::wstring::npos);
  auto d = D();
  EXPECT_EQ(d[L"prgname"], L"O0013");
  EXPECT_EQ(d[L"editor"].substr(0, 21), L"O0013|G00 X42 Z2|M30|");  // named as stored
  EXPECT_EQ(d[L"files"], L"O0005:1K O0012:1K O0013:1K O0040:1K ");
  EXPECT_EQ(d[L"filesel"], L"O0013");
  EXPECT_NE(Stored(13).find("G00 X42 Z2"), std::string::npos);
  const std::string o12 = Stored(12);
  Type(L"N");
  EXPECT_EQ(Stored(12), o12);
  EXPECT_EQ(Stored(13).find("NO0013"), 0u) << Stored(13);
  // A file that is no program: refused with a message naming it, nothing changes.
  WriteBytes(dir_ + L"\\bin.nc", std::string("G00\0\x01\x02\xFF", 7));
  d = D();
  host_->sysImportCnc((dir_ + L"\\bin.nc").c_str(), L"bin.nc");
  const std::vector<std::wstring> refused = boxes_->TakeTexts();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find(L"bin.nc"), std::wstring::npos);
  auto after = D();
  for (const wchar_t* field : {L"prgname", L"editor", L"files"}) EXPECT_EQ(after[field], d[field]) << v70btest::Narrow(field);
  // Export writes what the page shows.
  const std::wstring out = dir_ + L"\\out.cnc";
  EXPECT_EQ(host_->sysExprotCnc(out.c_str()), 1);
  EXPECT_EQ(testsupport::ReadAll(out).find("NO0013\r\nG00 X42 Z2"), 0u);
}

// A store that fails: told once per spell in the panel's language, the text kept on the screen
// and marked unsaved in the status line, the run on the stored text, and stored once the fault is
// gone and the mode is left.
class CaldexFailingStore : public CaldexPrgStored {
 protected:
  static std::string Bytes(const std::wstring& described) {
    std::wstring t = described;
    for (wchar_t& ch : t)
      if (ch == L'|') ch = L'\n';
    return Narrow(t);
  }
  void EditWithFault(v70btest::StoreFault::Kind kind) {
    const std::wstring notStored = conSysLoadLanString2(L"APP_PRG_NOT_STORED");
    ASSERT_NE(notStored, L"APP_PRG_NOT_STORED");
    Click(kEdit);
    OpenProgramMenu();
    CreateOrOpen(L"12");
    ASSERT_EQ(D()[L"prgname"], L"O0012");
    const std::string stored = Stored(12);
    v70btest::StoreFault fault(dir_, 12, kind);
    ASSERT_TRUE(fault.Active());
    Type(L"G1");
    auto d = D();
    const std::wstring typed = d[L"editor"];
    EXPECT_NE(typed.find(L"G1"), std::wstring::npos);
    // Told beside the panel, in a notice that takes no key: no box.
    EXPECT_TRUE(boxes_->TakeTexts().empty());
    EXPECT_EQ(testsupport::ShownNotice(), notStored);
    EXPECT_EQ(d[L"prgunsaved"], L"1");
    EXPECT_NE(d[L"prgstatus"].find(conSysLoadLanString2(L"APP_PRG_UNSAVED")), std::wstring::npos) << Narrow(d[L"prgstatus"]);
    EXPECT_EQ(Stored(12), stored);
    // Leaving EDIT tries again, in silence while the fault lasts; the run takes the stored text.
    Click(kAuto);
    EXPECT_TRUE(boxes_->TakeTexts().empty());
    conTestClearLog();
    Click(kCycleStart);
    const auto runs = CoreCalls({L"conSysAnalysis"});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0].find(L"\"O0012 G0X12 G1Z-3 M30 %"), std::wstring::npos) << Narrow(runs[0]);
    conOnReset();
    testsupport::PumpUntil([] { return !conIsAutoRun(); });
    EXPECT_EQ(D()[L"editor"], typed);
    fault.Clear();
    Click(kEdit);
    d = D();
    EXPECT_EQ(d[L"prgunsaved"], L"0");
    EXPECT_EQ(d[L"prgstatus"].find(conSysLoadLanString2(L"APP_PRG_UNSAVED")), std::wstring::npos);
    EXPECT_EQ(Stored(12), Bytes(typed));
    EXPECT_TRUE(boxes_->TakeTexts().empty());
    EXPECT_EQ(testsupport::ShownNotice(), L"");  // the store went through: the notice goes
  }
};

TEST_F(CaldexFailingStore, AnEditNotStoredInAFolderThatTakesNoFile) { EditWithFault(v70btest::StoreFault::kFolder); }
TEST_F(CaldexFailingStore, AnEditNotStoredInAFileHeldOpen) { EditWithFault(v70btest::StoreFault::kHeld); }

// Closing a program with unsaved text asks: "store again" once the fault is mended stores it; at
// the panel's close "discard" leaves the stored text.
TEST_F(CaldexFailingStore, ClosingAnUnsavedProgramAsks) {
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"12");
  {
    v70btest::StoreFault fault(dir_, 12, v70btest::StoreFault::kFolder);
    Type(L"G1");
    const std::wstring typed = D()[L"editor"];
    ASSERT_TRUE(boxes_->TakeTexts().empty());
    ASSERT_NE(testsupport::ShownNotice(), L"");
    boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) {
      fault.Clear();
      return IDYES;
    };
    OpenProgramMenu();
    CreateOrOpen(L"40");
    boxes_->respond = nullptr;
    const std::vector<std::wstring> asked = boxes_->TakeTexts();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"O0012"), std::wstring::npos);
    EXPECT_EQ(Stored(12), Bytes(typed));
    EXPECT_EQ(D()[L"prgname"], L"O0040");
  }
  const std::string stored40 = Stored(40);
  EXPECT_EQ(testsupport::ShownNotice(), L"");  // the store went through since
  v70btest::StoreFault fault(dir_, 40, v70btest::StoreFault::kFolder);
  Type(L"G1");
  ASSERT_EQ(D()[L"prgunsaved"], L"1");
  ASSERT_TRUE(boxes_->TakeTexts().empty());
  EXPECT_NE(testsupport::ShownNotice(), L"");  // a new spell, told again
  boxes_->answer = IDNO;
  host_->sysDestroyDlg();
  const std::vector<std::wstring> asked = boxes_->TakeTexts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(L"O0040"), std::wstring::npos);
  EXPECT_EQ(Stored(40), stored40);
}

// The host's question before its frame closes: keep working calls the close off with the text
// unsaved and still taking keys; store again while the fault lasts is told as failed; once mended
// it stores; a later unsaved text discarded leaves the stored one.
TEST_F(CaldexFailingStore, TheHostsCloseAsksFirstAndMayBeCalledOff) {
  const UINT query = RegisterWindowMessageW(SYS_PANEL_CLOSE_QUERY);
  const std::wstring failedAgain = conSysLoadLanString2(L"APP_PRG_STORE_FAILED_AGAIN");
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"12");
  const std::string stored = Stored(12);
  auto fault = std::make_unique<v70btest::StoreFault>(dir_, 12, v70btest::StoreFault::kFolder);
  Type(L"G1");
  ASSERT_EQ(D()[L"prgunsaved"], L"1");
  ASSERT_TRUE(boxes_->TakeTexts().empty());
  std::vector<int> answers = {IDCANCEL, IDYES, IDCANCEL};
  size_t at = 0;
  boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) { return answers[at++]; };
  EXPECT_EQ(SendMessageW(panel_, query, 0, 0), 1);  // keep working
  EXPECT_EQ(SendMessageW(panel_, query, 0, 0), 1);  // store again, failing; keep working
  std::vector<std::wstring> asked = boxes_->TakeTexts();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_NE(asked[0].find(L"O0012"), std::wstring::npos);
  EXPECT_NE(asked[1].find(L"O0012"), std::wstring::npos);
  EXPECT_EQ(asked[1].find(failedAgain), std::wstring::npos);
  EXPECT_EQ(asked[2].find(failedAgain), 0u) << Narrow(asked[2]);
  EXPECT_EQ(D()[L"prgunsaved"], L"1");
  EXPECT_NE(D()[L"prgstatus"].find(conSysLoadLanString2(L"APP_PRG_UNSAVED")), std::wstring::npos);
  EXPECT_NE(testsupport::ShownNotice(), L"");
  EXPECT_EQ(Stored(12), stored);
  const std::wstring before = D()[L"editor"];
  Type(L"1");
  EXPECT_NE(D()[L"editor"], before);  // still open and taking keys
  boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) {
    fault.reset();
    return IDYES;
  };
  EXPECT_EQ(SendMessageW(panel_, query, 0, 0), 0);
  EXPECT_EQ(boxes_->TakeTexts().size(), 1u);
  EXPECT_EQ(D()[L"prgunsaved"], L"0");
  EXPECT_EQ(Stored(12), Bytes(D()[L"editor"]));
  EXPECT_EQ(testsupport::ShownNotice(), L"");
  // Discarded.
  const std::string kept = Stored(12);
  const std::wstring shown = D()[L"editor"];
  fault = std::make_unique<v70btest::StoreFault>(dir_, 12, v70btest::StoreFault::kFolder);
  Type(L"G1");
  ASSERT_EQ(D()[L"prgunsaved"], L"1");
  boxes_->respond = nullptr;
  boxes_->answer = IDNO;
  EXPECT_EQ(SendMessageW(panel_, query, 0, 0), 0);
  EXPECT_EQ(boxes_->TakeTexts().size(), 1u);
  EXPECT_EQ(Stored(12), kept);
  EXPECT_EQ(D()[L"editor"], shown);
  EXPECT_EQ(SendMessageW(panel_, query, 0, 0), 0);  // nothing unsaved: no question
  EXPECT_TRUE(boxes_->TakeTexts().empty());
}

TEST_F(CaldexFailingStore, ACreationThatFailsIsToldAndNothingIsMadeCurrent) {
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"40");
  v70btest::StoreFault fault(dir_, 77, v70btest::StoreFault::kFolder);
  OpenProgramMenu();
  CreateOrOpen(L"77");
  EXPECT_EQ(boxes_->TakeTexts(), std::vector<std::wstring>{conSysLoadLanString2(L"APP_PRG_NOT_CREATED")});
  EXPECT_FALSE(conSysFindCNC(77));
  EXPECT_EQ(D()[L"prgname"], L"O0040");
  EXPECT_EQ(D()[L"files"].find(L"O0077"), std::wstring::npos);
}

// Typed on the PC keyboard while the store fails, all at once: every key reaches the editor (a box
// raised at the first would take the keys after it); the failure is told beside the panel while the
// host keeps the keyboard; once the store works, leaving EDIT stores it.
TEST_F(CaldexFailingStore, EveryKeyTypedOnTheKeyboardReachesTheEditor) {
  Click(kEdit);
  OpenProgramMenu();
  CreateOrOpen(L"12");
  ASSERT_EQ(D()[L"prgname"], L"O0012");
  delete boxes_;  // a real box, were one raised
  boxes_ = nullptr;
  testsupport::BoxCloser closer;
  v70btest::StoreFault fault(dir_, 12, v70btest::StoreFault::kFolder);
  ASSERT_TRUE(testsupport::PluginHost::FocusHostWindow(parent_));
  testsupport::TypeOnKeyboard(L"M05 S123 G00 X70");
  EXPECT_TRUE(host_->PumpAsHostUntil([&] { return D()[L"editor"].find(L"M05 S123 G00 X70") != std::wstring::npos; }))
      << Narrow(D()[L"editor"]);
  EXPECT_TRUE(closer.Texts().empty());
  EXPECT_EQ(testsupport::ShownNotice(), conSysLoadLanString2(L"APP_PRG_NOT_STORED"));
  EXPECT_EQ(GetForegroundWindow(), parent_);
  EXPECT_EQ(D()[L"prgunsaved"], L"1");
  fault.Clear();
  Click(kAuto);
  EXPECT_NE(Stored(12).find("M05 S123 G00 X70"), std::string::npos) << Stored(12);
  EXPECT_EQ(testsupport::ShownNotice(), L"");
}

// An import over the open program O0012 whose store fails: the imported text is shown under the
// name chosen (O0013 after "no", O0012 after "yes"), marked unsaved; a key typed then goes into it;
// once the store works it is stored under that name and listed, and the program kept is never
// written.
class CaldexFailingImport : public CaldexFailingStore {
 protected:
  void ImportWithFault(int answer, int keptAs) {
    WriteBytes(dir_ + L"\\part.nc", "O1234\r\nG00 X42 Z2\r\nM30\r\n");
    Click(kEdit);
    OpenProgramMenu();
    CreateOrOpen(L"12");
    ASSERT_EQ(D()[L"prgname"], L"O0012");
    const std::string kept = Stored(12);
    v70btest::StoreFault fault12(dir_, 12, v70btest::StoreFault::kFolder);
    v70btest::StoreFault fault13(dir_, 13, v70btest::StoreFault::kFolder);
    boxes_->answer = answer;
    host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
    const std::vector<std::wstring> boxes = boxes_->TakeTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(L"O0013"), std::wstring::npos) << Narrow(boxes[0]);  // the question
    EXPECT_EQ(boxes[1], conSysLoadLanString2(L"APP_WRITEFAILED"));
    const std::wstring name = answer == IDYES ? L"O0012" : L"O0013";
    auto d = D();
    EXPECT_EQ(d[L"prgname"], name);
    EXPECT_EQ(d[L"editor"].find(name + L"|G00 X42 Z2|M30"), 0u) << Narrow(d[L"editor"]);  // named as stored
    EXPECT_EQ(d[L"prgunsaved"], L"1");
    EXPECT_NE(d[L"prgstatus"].find(name + L" " + conSysLoadLanString2(L"APP_PRG_UNSAVED")), std::wstring::npos)
        << Narrow(d[L"prgstatus"]);
    EXPECT_EQ(testsupport::ShownNotice(), conSysLoadLanString2(L"APP_PRG_NOT_STORED"));
    Type(L"N");
    EXPECT_EQ(D()[L"editor"].find(L"N" + name + L"|G00 X42 Z2"), 0u) << Narrow(D()[L"editor"]);
    EXPECT_EQ(Stored(12), kept);
    EXPECT_EQ(Stored(13), "<missing>");
    // The store works again: leaving EDIT stores the import under its name.
    fault12.Clear();
    fault13.Clear();
    Click(kAuto);
    d = D();
    EXPECT_EQ(d[L"prgunsaved"], L"0");
    EXPECT_EQ(Stored(keptAs).find("N" + Narrow(name) + "\nG00 X42 Z2"), 0u) << Stored(keptAs);
    if (keptAs != 12) {
      EXPECT_EQ(Stored(12), kept);
    }
    EXPECT_NE(d[L"files"].find(name + L":"), std::wstring::npos) << Narrow(d[L"files"]);
    EXPECT_EQ(testsupport::ShownNotice(), L"");
    EXPECT_TRUE(boxes_->TakeTexts().empty());
  }
};

TEST_F(CaldexFailingImport, AnsweredNoKeepsTheImportUnderTheNewName) { ImportWithFault(IDNO, 13); }
TEST_F(CaldexFailingImport, AnsweredYesKeepsTheImportUnderTheOpenName) { ImportWithFault(IDYES, 12); }

}  // namespace
