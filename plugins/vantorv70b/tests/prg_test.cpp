// The program page through the plug-in in the test host: the MDI keyboard's clicks on the V70B
// and V50E panels against a program store in the test's own folder, read back through the
// inspection export, the controller core's call log and the stored files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using v70btest::TestDll;
using v70btest::AlarmText;
using v70btest::CoreCalls;
using v70btest::SlowMachine;
using v70btest::Narrow;

using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;


std::string ReadBytes(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "<missing>";
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  fclose(f);
  return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) { ASSERT_TRUE(testsupport::WriteAll(path, bytes)); }

// Keys of the panels.
enum Key {
  kO = 2008, kN = 2009, kG = 2010, kX = 2013, kEob = 2027, k7 = 2028, k8, k9, k4, k5, k6, k1, k2, k3, k0 = 2038,
  kSign = 2037, kPrg = 2041, kInsert = 2047, kDel = 2048, kCan = 2050, kIn = 2051, kF1 = 2002, kF5 = 2006,
  kDown = 3002, kUp = 3003, kLeft = 3004, kRight = 3005,
  kEdit = 3031, kAuto = 3032, kMdi = 3033, kPowerOn = 3050, kCycleStart = 3047, kReset = 3006,
};

int DigitKey(wchar_t d) {
  static const int keys[] = {k0, k1, k2, k3, k4, k5, k6, k7, k8, k9};
  return keys[d - L'0'];
}

class PrgPage : public ::testing::Test {
 protected:
  // Programs stored before the core starts, as "number" -> text.
  virtual std::vector<std::pair<int, std::string>> Programs() { return {}; }
  virtual uint8_t Model() { return 1; }
  virtual void BeforeStart() {}

  void SetUp() override {
    dir_ = v70btest::ProgramFolder("prg_", {L"\\programs"});
    for (const auto& p : Programs()) {
      wchar_t name[32];
      swprintf(name, 32, L"\\programs\\O%04d.cnc", p.first);
      WriteBytes(dir_ + name, p.second);
    }
    BeforeStart();
    ASSERT_TRUE(v70btest::StartCore(dir_));
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(TestDll(), false, host_, boxes_, parent_));
    host_->StartPanel(parent_, Model(), 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
    if (conIsEStop()) conEmergencyStop();
    Click(kPowerOn);
    conTestClearLog();
  }
  void TearDown() override {
    v70btest::EndPanelTest(host_, boxes_, parent_);
  }

  void Click(int id) {
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    testsupport::PumpMessages();
  }
  // Letters, digits, ';' (EOB) and '\b' (CAN) as key clicks.
  void Type(const wchar_t* keys) {
    for (const wchar_t* k = keys; *k; ++k) {
      if (*k >= L'0' && *k <= L'9') Click(DigitKey(*k));
      else if (*k == L'O') Click(kO);
      else if (*k == L'G') Click(kG);
      else if (*k == L'N') Click(kN);
      else if (*k == L'X') Click(kX);
      else if (*k == L';') Click(kEob);
      else if (*k == L'\b') Click(kCan);
      else if (*k == L'-') {
        // The sign key's second tap within a second: '+' becomes '-'.
        clock_ += 5000;
        for (int tap = 0; tap < 2; ++tap) {
          host_->Command(L"clock", clock_ + 100 * tap);
          Click(kSign);
        }
      }
      else ADD_FAILURE() << "no key for " << static_cast<int>(*k);
    }
  }
  // The program page's description: "key=value" and "key<TAB>value" lines, repeated keys joined
  // with '\n'.
  std::wstring Prg(const std::wstring& key) {
    std::wstring d = host_->Describe();
    size_t at = d.find(L"[prg]");
    if (at == std::wstring::npos) return L"<no page>";
    size_t end = d.find(L"\n[", at + 1);
    std::wstring sec = d.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
    std::wstring out;
    size_t pos = 0;
    while (pos < sec.size()) {
      size_t eol = sec.find(L'\n', pos);
      if (eol == std::wstring::npos) eol = sec.size();
      std::wstring line = sec.substr(pos, eol - pos);
      pos = eol + 1;
      if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
          (line[key.size()] == L'=' || line[key.size()] == L'\t')) {
        if (!out.empty()) out += L'\n';
        out += line.substr(key.size() + 1);
      }
    }
    return out;
  }
  std::wstring InputLine() { return Prg(L"input"); }
  // DEL with a name typed deletes that program, whatever the grid's cursor sits on (the open
  // program); a text naming no stored program is refused with the warning. The line empties.
  struct TypedDelete {
    const wchar_t* typed;
    int deleted;  // 0: none, refused with the warning
  };
  void ExpectTypedDeletes(const wchar_t* openTyped, int open, std::initializer_list<TypedDelete> cases) {
    Click(kEdit);
    Type(openTyped);
    Click(kDown);
    Click(kF5);
    const std::wstring openName = NameOf(open);
    ASSERT_EQ(Prg(L"name"), openName);
    for (const TypedDelete& c : cases) {
      SCOPED_TRACE(Narrow(c.typed));
      const std::string before = Stored(c.deleted);
      Type(c.typed);
      ASSERT_EQ(InputLine(), c.typed);
      Click(kDel);
      EXPECT_EQ(InputLine(), L"");
      EXPECT_EQ(Prg(L"name"), openName);
      EXPECT_NE(Stored(open), "<missing>");
      EXPECT_NE(Prg(L"grid").find(openName), std::wstring::npos);
      if (c.deleted) {
        EXPECT_NE(before, "<missing>");
        EXPECT_EQ(Stored(c.deleted), "<missing>");
        EXPECT_EQ(Prg(L"grid").find(NameOf(c.deleted)), std::wstring::npos);
        EXPECT_TRUE(TakeBoxes().empty());
      } else {
        EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>{conSysLoadLanString2(L"APP_WARNING_PRG")});
      }
    }
  }
  static std::wstring NameOf(int number) {
    wchar_t name[16];
    swprintf(name, 16, L"O%04d", number);
    return name;
  }
  std::string Stored(int number) { return v70btest::StoredProgram(dir_, number); }
  std::vector<std::wstring> TakeBoxes() { return boxes_->TakeTexts(); }

  std::wstring dir_;
  int clock_ = 1000000;
  PluginHost* host_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

class SevenPrograms : public PrgPage {
 protected:
  std::vector<std::pair<int, std::string>> Programs() override {
    std::vector<std::pair<int, std::string>> out;
    for (int n : {1, 2, 3, 5, 8, 13, 21}) out.push_back({n, "O" + std::to_string(n) + "\r\nG00 X" + std::to_string(n) + "\r\n%"});
    return out;
  }
};

TEST_F(SevenPrograms, DirectoryShowsTheGridTheCountsAndTheFiles) {
  Click(kEdit);
  EXPECT_EQ(Prg(L"view"), L"1");
  EXPECT_EQ(Prg(L"grid"), L"O0001\tO0002\tO0003\tO0005\tO0008\tO0013\nO0021\t\t\t\t\t");
  EXPECT_EQ(Prg(L"counts"), L"7\t137");
  EXPECT_EQ(Prg(L"file"), L"O0001.cnc\nO0002.cnc\nO0003.cnc\nO0005.cnc\nO0008.cnc\nO0013.cnc\nO0021.cnc");
  EXPECT_NE(Prg(L"shown").find(L"grid"), std::wstring::npos);
  // PRG again cycles directory -> MDI -> program -> files -> directory.
  for (const wchar_t* view : {L"7", L"0", L"8", L"1"}) {
    Click(kPrg);
    EXPECT_EQ(Prg(L"view"), view);
  }
}

// The trainee's road: create a program in EDIT, type it, run it in AUTO.
TEST_F(SevenPrograms, CreateTypeAndRunAProgram) {
  Click(kEdit);
  Type(L"O12");
  EXPECT_EQ(InputLine(), L"O12");
  Type(L";");
  EXPECT_EQ(Prg(L"name"), L"O0012");
  EXPECT_EQ(Prg(L"view"), L"4");
  EXPECT_EQ(Prg(L"text"), L"O0012|%");
  EXPECT_EQ(InputLine(), L"");
  EXPECT_EQ(Stored(12), "O0012\n%");  // the editor's text, stored at once
  EXPECT_EQ(Prg(L"counts"), L"8\t136");
  EXPECT_NE(Prg(L"grid").find(L"O0012"), std::wstring::npos);
  // The caret to the end of the first line, a new block, "G01": each key is stored at once.
  for (int i = 0; i < 5; ++i) Click(kRight);
  conTestClearLog();
  Type(L";G01");
  EXPECT_EQ(Prg(L"text"), L"O0012|G01|%");
  std::vector<std::wstring> writes = CoreCalls({L"conSysWriteFileForChar"});
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes.back(), L"conSysWriteFileForChar(\"O0012\", \"O0012 G01 %\", 0)");  // the log shows line ends as spaces
  EXPECT_EQ(Stored(12), "O0012\nG01\n%");
  // AUTO and cycle start analyse and run the program shown.
  Click(kAuto);
  EXPECT_EQ(Prg(L"view"), L"9");
  conTestClearLog();
  Click(kCycleStart);
  std::vector<std::wstring> run = CoreCalls({L"conSysAnalysis", L"conOnCycStart"});
  ASSERT_GE(run.size(), 1u);
  EXPECT_EQ(run[0], L"conSysAnalysis(&0, \"O0012\", \"O0012 G01 %\")");
  // The executing line moves the editor's caret.
  conTestNotify(WM_SYS_EXEC_LINE, 1, nullptr, 1);
  EXPECT_EQ(Prg(L"caret"), L"1");
  conOnReset();
  testsupport::PumpUntil([] { return !conIsAutoRun(); });
}

TEST_F(SevenPrograms, MdiTextRunsUnderO0000) {
  Click(kMdi);
  EXPECT_EQ(Prg(L"view"), L"7");
  Type(L"G00X1");
  EXPECT_EQ(Prg(L"mdi"), L"G00X1");
  conTestClearLog();
  Click(kCycleStart);
  std::vector<std::wstring> run = CoreCalls({L"conSysAnalysis"});
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0], L"conSysAnalysis(&1, \"O0000\", \"G00X1\")");
  EXPECT_EQ(Prg(L"mdicursor"), L"0");
  // Nothing was stored under the MDI program's name.
  EXPECT_EQ(Stored(0), "<missing>");
  EXPECT_TRUE(CoreCalls({L"conSysWriteFileForChar", L"conSysWriteLinesForChar"}).empty());
  conOnReset();
  testsupport::PumpUntil([] { return !conIsAutoRun(); });
}

// The MDI block that ran to its end is gone: the next one typed starts on its own, never merged
// into it (as "G00X0" typed before "M03..." would give one block of both). RESET keeps the text.
TEST_F(SevenPrograms, AnMdiBlockThatRanIsGoneBeforeTheNextIsTyped) {
  Click(kMdi);
  Type(L"G00X0");
  conTestSetMachinePos(0, -20);  // the block moves the tool
  Click(kCycleStart);
  testsupport::PumpUntil([&] { return !conIsAutoRun() && Prg(L"mdi") == L""; });
  EXPECT_EQ(Prg(L"mdi"), L"") << "the block that ran is cleared";
  EXPECT_EQ(Prg(L"mdicursor"), L"1");
  Type(L"G01");
  EXPECT_EQ(Prg(L"mdi"), L"G01");
  conOnReset();
  testsupport::PumpMessages();  // the reset's notices come from this thread
  EXPECT_EQ(Prg(L"mdi"), L"G01") << "RESET leaves the text typed";
}

// A block that went to a run and did not end there (an alarm, RESET) leaves the MDI page with
// RESET: the block typed next runs alone, never behind it or joined to it.
TEST_F(SevenPrograms, AfterResetTheNextMdiBlockRunsAlone) {
  if (conIsEStop()) conEmergencyStop();
  SlowMachine slow;
  Click(kMdi);
  const struct {
    const char* how;
    const wchar_t* block;
    bool alarm;     // raised by the block; else the block is under way when RESET comes
    bool hardware;  // the hardware panel's RESET (its code 75) instead of the panel's key
  } cases[] = {{"an alarm", L"G00X1X2", true, false},
               {"RESET during the run", L"G00X0", false, false},
               {"the hardware panel's RESET after an alarm", L"G00X1X2", true, true}};
  for (const auto& c : cases) {
    conTestSetMachinePos(0, -20);  // X0 is 20 mm away
    Type(c.block);
    ASSERT_EQ(Prg(L"mdi"), c.block) << c.how << " " << AlarmText();
    Click(kCycleStart);
    ASSERT_EQ(conGetAlarmInfo(nullptr, 0) > 0, c.alarm) << c.how << " " << AlarmText();
    ASSERT_EQ(conIsAutoRun(), !c.alarm) << c.how << " " << AlarmText();
    if (c.hardware) host_->KeysFromListenThread({{75, 1}, {75, 0}});
    else Click(kReset);
    testsupport::PumpUntil([&] { return !conIsAutoRun() && Prg(L"mdi").empty(); });
    EXPECT_FALSE(conIsAutoRun()) << c.how << " " << AlarmText();
    EXPECT_EQ(Prg(L"mdi"), L"") << c.how << " " << AlarmText();
    Type(L"G00X0");
    EXPECT_EQ(Prg(L"mdi"), L"G00X0") << c.how << " " << AlarmText();
    conTestClearLog();
    Click(kCycleStart);
    EXPECT_EQ(CoreCalls({L"conSysAnalysis"}), std::vector<std::wstring>{L"conSysAnalysis(&1, \"O0000\", \"G00X0\")"})
        << c.how << " " << AlarmText();
    EXPECT_EQ(conGetAlarmInfo(nullptr, 0), 0) << c.how << " " << AlarmText();
    EXPECT_TRUE(conIsAutoRun()) << c.how << " " << AlarmText();
    Click(kReset);
    testsupport::PumpUntil([&] { return !conIsAutoRun() && Prg(L"mdi").empty(); });
    EXPECT_EQ(Prg(L"mdi"), L"") << c.how << " " << AlarmText();
  }
  // A block the trainee changed after its alarm is a block of their own: RESET leaves it.
  Type(L"G00X1X2");
  Click(kCycleStart);
  ASSERT_GT(conGetAlarmInfo(nullptr, 0), 0);
  Type(L"0");
  const std::wstring changed = Prg(L"mdi");
  ASSERT_NE(changed, L"G00X1X2");
  Click(kReset);
  testsupport::PumpUntil([] { return conGetAlarmInfo(nullptr, 0) == 0; });
  testsupport::PumpMessages();  // the reset's notices come from this thread
  EXPECT_EQ(Prg(L"mdi"), changed);
}

// While the core holds a run (here held by leaving AUTO for EDIT), the program page shows the
// program it runs: an import and an export are refused with the reason until RESET ends the run.
TEST_F(SevenPrograms, ImportAndExportWaitForTheHeldRunToEnd) {
  if (conIsEStop()) conEmergencyStop();
  SlowMachine slow;
  WriteBytes(dir_ + L"\\part.nc", "O9\r\nG00 X9\r\nM30\r\n");
  ASSERT_TRUE(conSysWriteFileForChar(L"O0005", L"O5\r\nG00 X0\r\nM30", 0));
  conTestSetMachinePos(0, -20);  // X0 is 20 mm away
  Click(kEdit);
  Type(L"O5");
  Click(kDown);
  ASSERT_EQ(Prg(L"name"), L"O0005");
  Click(kAuto);
  Click(kCycleStart);
  ASSERT_TRUE(conIsAutoRun()) << AlarmText();
  Click(kEdit);
  ASSERT_TRUE(conIsAutoRun()) << AlarmText();
  ASSERT_NE(host_->sysCheckIfFileOpened(), 0) << "the program page in EDIT takes an import";
  const std::wstring shown = Prg(L"text");
  const std::string stored = Stored(5);
  conTestClearLog();
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  EXPECT_EQ(host_->sysExprotCnc((dir_ + L"\\out.cnc").c_str()), 0);
  EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>(2, conSysLoadLanString2(L"APP_WARNING_STOP")));
  EXPECT_EQ(conTestCountCalls(L"conSysOpenFile") + conTestCountCalls(L"conSysWriteFile"), 0);
  EXPECT_EQ(Prg(L"name"), L"O0005");
  EXPECT_EQ(Prg(L"text"), shown);
  EXPECT_EQ(Stored(5), stored);
  EXPECT_EQ(ReadBytes(dir_ + L"\\out.cnc"), "<missing>");
  EXPECT_TRUE(conIsAutoRun());
  // RESET ends the run: the import goes in (kept beside O0005, as the box's OK leaves it).
  Click(kReset);
  testsupport::PumpUntil([] { return !conIsAutoRun(); });
  ASSERT_FALSE(conIsAutoRun());
  host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_NE(Prg(L"text").find(L"G00 X9"), std::wstring::npos) << Narrow(Prg(L"text"));
  EXPECT_EQ(host_->sysExprotCnc((dir_ + L"\\out.cnc").c_str()), 1);
  EXPECT_NE(ReadBytes(dir_ + L"\\out.cnc").find("G00 X9"), std::string::npos);
}

// Deleting the current program in the middle of the list opens the one that took its place; the
// grid and the file list follow the store.
TEST_F(SevenPrograms, DeletingTheCurrentMiddleProgramOpensTheNext) {
  Click(kEdit);
  Type(L"O3");
  Click(kDown);  // opens O0003 (typed), full view
  EXPECT_EQ(Prg(L"name"), L"O0003");
  EXPECT_EQ(Prg(L"text"), L"O3|G00 X3|%|");
  Click(kF5);
  EXPECT_EQ(Prg(L"gridcursor"), L"0,2");
  Click(kDel);
  EXPECT_EQ(Stored(3), "<missing>");
  EXPECT_EQ(Prg(L"name"), L"O0005");
  EXPECT_EQ(Prg(L"text"), L"O5|G00 X5|%|");
  EXPECT_EQ(Prg(L"grid"), L"O0001\tO0002\tO0005\tO0008\tO0013\tO0021");
  EXPECT_EQ(Prg(L"counts"), L"6\t138");
  EXPECT_EQ(Prg(L"file"), L"O0001.cnc\nO0002.cnc\nO0005.cnc\nO0008.cnc\nO0013.cnc\nO0021.cnc");
  // Moving in the grid opens the program under the cursor; DEL deletes that one. The last of
  // the list gone, no program is current.
  for (int i = 0; i < 3; ++i) Click(kRight);
  EXPECT_EQ(Prg(L"gridcursor"), L"0,5");
  EXPECT_EQ(Prg(L"name"), L"O0021");
  Click(kDel);
  EXPECT_EQ(Stored(21), "<missing>");
  EXPECT_EQ(Stored(13), "O13\r\nG00 X13\r\n%");
  EXPECT_EQ(Prg(L"name"), L"O0000");
  EXPECT_EQ(Prg(L"text"), L"");
  EXPECT_EQ(Prg(L"open"), L"0");
  EXPECT_EQ(Prg(L"file"), L"O0001.cnc\nO0002.cnc\nO0005.cnc\nO0008.cnc\nO0013.cnc");
  // Typing now stores nothing: there is no program to store under, and each key says so.
  conTestClearLog();
  Click(kPrg);
  Click(kPrg);  // program view
  Type(L"G1");
  EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>(2, conSysLoadLanString2(L"APP_WARNING_SWITCH")));
  EXPECT_EQ(Prg(L"text"), L"");
  EXPECT_TRUE(CoreCalls({L"conSysWriteFileForChar", L"conSysWriteLinesForChar"}).empty());
  EXPECT_EQ(Stored(0), "<missing>");
}

// No key creates or stores a name the store cannot hold, and a name that exists gives the
// warning with the name put in.
TEST_F(SevenPrograms, InvalidAndExistingNamesCreateNothing) {
  Click(kEdit);
  struct Case {
    const wchar_t* typed;
    int key;
  } cases[] = {
      {L"O", kEob},       {L"O0", kEob},     {L"O0000", kEob}, {L"O12345", kEob}, {L"OO12", kEob},
      {L"O0", kIn},       {L"O", kIn},       {L"O0000", kIn},  {L"O12345", kIn},
      {L"O", kInsert},    {L"O0000", kInsert}, {L"O12345", kInsert},
  };
  for (const Case& c : cases) {
    conTestClearLog();
    Type(c.typed);
    Click(c.key);
    EXPECT_TRUE(CoreCalls({L"conSysCreatCodeForChar", L"conSysWriteFileForChar"}).empty()) << Narrow(c.typed);
    EXPECT_EQ(Prg(L"counts"), L"7\t137") << Narrow(c.typed);
    for (int i = 0; i < 8; ++i) Click(kCan);
    EXPECT_EQ(InputLine(), L"");
  }
  EXPECT_EQ(Stored(0), "<missing>");
  EXPECT_TRUE(TakeBoxes().empty());
  Type(L"O5;");
  std::vector<std::wstring> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"程序已经存在！");
  EXPECT_EQ(Stored(5), "O5\r\nG00 X5\r\n%");
  // IN on a stored program opens it; INSERT creates a new one.
  for (int i = 0; i < 4; ++i) Click(kCan);
  Type(L"O8");
  Click(kIn);
  EXPECT_EQ(Prg(L"name"), L"O0008");
  EXPECT_EQ(Prg(L"view"), L"4");
  Click(kF5);
  Type(L"O9");
  Click(kInsert);
  EXPECT_EQ(Prg(L"name"), L"O0009");
  EXPECT_EQ(Stored(9), "O0009\n%");
}

TEST_F(SevenPrograms, DelDeletesTheTypedProgramNotTheOpenOne) {
  ExpectTypedDeletes(L"O8", 8, {{L"O0002", 2}, {L"O-9999", 0}, {L"O4", 0}, {L"O0000", 0}, {L"O13", 13}});
  EXPECT_EQ(Prg(L"counts"), L"5\t139");
  // Nothing typed: the program under the grid's cursor, the open one.
  Click(kDel);
  EXPECT_EQ(Stored(8), "<missing>");
}

TEST_F(PrgPage, DelOnAnEmptyStoreWarns) {
  Click(kEdit);
  EXPECT_EQ(Prg(L"counts"), L"0\t144");
  EXPECT_EQ(Prg(L"grid"), L"");
  Type(L"O1");
  Click(kDel);
  std::vector<std::wstring> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"程序列表为空！");
  EXPECT_EQ(InputLine(), L"");
}

// A language text is data: conversions in it are shown, never run.
class FormatWarning : public SevenPrograms {
 protected:
  void BeforeStart() override {
    std::wstring path = dir_ + L"\\language\\strings_zh.ini";
    std::string text = ReadBytes(path);
    size_t at = text.find("APP_WARNING_EXIST=");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, "APP_WARNING_EXIST=%d%s%n%s%x");
    WriteBytes(path, text);
  }
};

TEST_F(FormatWarning, WarningTextWithConversionsIsShownAsText) {
  Click(kEdit);
  Type(L"O5;");
  std::vector<std::wstring> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"%dO0005%n%s%x");
}

// A full store refuses the next program with a message, and the counts stay at 0 left.
class FullStore : public PrgPage {
 protected:
  std::vector<std::pair<int, std::string>> Programs() override {
    std::vector<std::pair<int, std::string>> out;
    for (int n = 1; n <= 150; ++n) out.push_back({n, "%"});
    return out;
  }
};

TEST_F(FullStore, CreatingBeyondTheCapacityIsRefused) {
  Click(kEdit);
  EXPECT_EQ(Prg(L"counts"), L"150\t0");
  // Every stored program has its cell.
  std::wstring grid = Prg(L"grid");
  EXPECT_NE(grid.find(L"O0150"), std::wstring::npos);
  Type(L"O999;");
  std::vector<std::wstring> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"程序存储已满！");
  EXPECT_EQ(Stored(999), "<missing>");
}

// A long program's key travels to the core as the line it changed.
class LongProgram : public PrgPage {
 protected:
  std::vector<std::pair<int, std::string>> Programs() override {
    std::string text = "O0007\r\n";
    for (int i = 1; i <= 1500; ++i) text += "N" + std::to_string(i) + " G01 X" + std::to_string(i) + "\r\n";
    return {{7, text + "%"}};
  }
};

TEST_F(LongProgram, AKeyStoresOnlyTheChangedLine) {
  Click(kEdit);
  Type(L"O7");
  Click(kDown);
  ASSERT_EQ(Prg(L"name"), L"O0007");
  conTestClearLog();
  Click(kPrg);  // files view
  Click(kPrg);  // directory
  Click(kF5);
  Type(L"O7");
  Click(kDown);
  // Down to the "%" line and type a block before it.
  for (int i = 0; i < 1501; ++i) Click(kDown);
  conTestClearLog();
  Type(L"G0;");
  std::vector<std::wstring> whole = CoreCalls({L"conSysWriteFileForChar"});
  std::vector<std::wstring> lines = CoreCalls({L"conSysWriteLinesForChar"});
  EXPECT_TRUE(whole.empty());
  ASSERT_EQ(lines.size(), 3u);
  // The editor's empty last line is the stored text's final line end, as with a short program.
  EXPECT_EQ(lines[0], L"conSysWriteLinesForChar(\"O0007\", 1501, 1, 1, \"G%\", 1502, 1)");
  std::string stored = Stored(7);
  EXPECT_EQ(stored.substr(stored.size() - 21), "N1500 G01 X1500\nG0\n%\n");
  // Every key at the end of the program is on the disk as soon as it is typed (EOB's new last
  // line too): the program file with its journal, read as after a power cut, is the editor's text.
  Click(kDown);
  ASSERT_EQ(Prg(L"caret"), L"1503");
  for (const wchar_t* key : {L"G", L"0", L"1", L";", L"G", L"0", L";"}) {
    Type(key);
    std::wstring text = Prg(L"text");
    for (wchar_t& c : text)
      if (c == L'|') c = L'\n';
    EXPECT_EQ(Stored(7), Narrow(text)) << "after the key " << Narrow(key);
  }
}

// The V50E page: digits-only names; IN opens the typed number or the program under the cursor.
class V50Page : public SevenPrograms {
 protected:
  uint8_t Model() override { return 0; }
};

TEST_F(V50Page, DigitNamesAndIn) {
  Click(kEdit);
  EXPECT_EQ(Prg(L"view"), L"1");
  EXPECT_EQ(Prg(L"counts"), L"\t");  // this panel shows no counts
  // An empty input line: IN opens the program under the grid's cursor.
  Click(kIn);
  EXPECT_EQ(Prg(L"name"), L"O0001");
  EXPECT_EQ(Prg(L"view"), L"4");
  Click(kF5);
  // One digit behaves as an empty line; invalid names create nothing.
  Type(L"7");
  Click(kIn);
  EXPECT_EQ(Prg(L"name"), L"O0001");
  for (const wchar_t* typed : {L"00", L"12345", L"O12"}) {
    Click(kF5);
    for (int i = 0; i < 8; ++i) Click(kCan);
    conTestClearLog();
    Type(typed);
    Click(kIn);
    EXPECT_TRUE(CoreCalls({L"conSysCreatCodeForChar"}).empty()) << Narrow(typed);
  }
  Click(kF5);
  for (int i = 0; i < 8; ++i) Click(kCan);
  // 0012 creates O0012; EOB with digits creates too.
  Type(L"0012");
  Click(kIn);
  EXPECT_EQ(Prg(L"name"), L"O0012");
  EXPECT_EQ(Stored(12), "O0012\n%");
  Click(kF5);
  Type(L"14;");
  EXPECT_EQ(Prg(L"name"), L"O0014");
  EXPECT_EQ(Stored(14), "O0014\n%");
}

TEST_F(V50Page, DelDeletesTheTypedNumberNotTheOpenProgram) {
  ExpectTypedDeletes(L"08", 8, {{L"0002", 2}, {L"O3", 0}, {L"04", 0}, {L"13", 13}});
  EXPECT_EQ(Stored(3), "O3\r\nG00 X3\r\n%");
}

// A store that fails: the trainee is told once per spell, in the panel's language; the typed text
// stays on the screen and the title marks it unsaved; a run takes the stored text; leaving the mode
// stores it once the fault is gone.
class FailingStore : public SevenPrograms {
 protected:
  std::string Bytes(const std::wstring& described) {
    std::wstring t = described;
    for (wchar_t& ch : t)
      if (ch == L'|') ch = L'\n';
    return Narrow(t);
  }
  // The stored text as the core's call log shows a run of it: lines ended by a blank.
  static std::wstring AsRun(const std::string& stored) {
    std::wstring t;
    for (char c : stored)
      if (c != '\r') t += static_cast<wchar_t>(c);
    if (!t.empty() && t.back() == L'\n') t.pop_back();
    t += L'\n';
    for (wchar_t& ch : t)
      if (ch == L'\n') ch = L' ';
    return t;
  }
  bool TitleMarked() { return host_->Describe().find(conSysLoadLanString2(L"APP_PRG_UNSAVED")) != std::wstring::npos; }
};

TEST_F(FailingStore, AnEditNotStoredIsToldKeptAndStoredOnceItCan) {
  const std::wstring notStored = conSysLoadLanString2(L"APP_PRG_NOT_STORED");
  ASSERT_NE(notStored, L"APP_PRG_NOT_STORED");
  for (v70btest::StoreFault::Kind kind : {v70btest::StoreFault::kFolder, v70btest::StoreFault::kHeld}) {
    SCOPED_TRACE(kind == v70btest::StoreFault::kHeld ? "held open" : "folder");
    Click(kEdit);
    Type(L"O3");
    Click(kDown);
    ASSERT_EQ(Prg(L"name"), L"O0003");
    const std::string stored = Stored(3);
    v70btest::StoreFault fault(dir_, 3, kind);
    ASSERT_TRUE(fault.Active());
    Type(L"G1");
    const std::wstring typed = Prg(L"text");
    EXPECT_NE(typed.find(L"G1"), std::wstring::npos);
    // Told beside the panel, in a notice that takes no key: no box.
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(testsupport::ShownNotice(), notStored);
    EXPECT_EQ(Prg(L"unsaved"), L"1");
    EXPECT_TRUE(TitleMarked());
    EXPECT_EQ(Stored(3), stored);
    // Leaving EDIT tries again, in silence while the fault lasts; the run takes the stored text.
    Click(kAuto);
    EXPECT_TRUE(TakeBoxes().empty());
    conTestClearLog();
    Click(kCycleStart);
    std::vector<std::wstring> run = CoreCalls({L"conSysAnalysis"});
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0], L"conSysAnalysis(&0, \"O0003\", \"" + AsRun(stored) + L"\")");
    conOnReset();
    testsupport::PumpUntil([] { return !conIsAutoRun(); });
    EXPECT_EQ(Prg(L"text"), typed);
    // The fault gone, leaving AUTO stores the text; the mark goes.
    fault.Clear();
    Click(kEdit);
    EXPECT_EQ(Prg(L"unsaved"), L"0");
    EXPECT_FALSE(TitleMarked());
    EXPECT_EQ(Stored(3), Bytes(typed));
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(testsupport::ShownNotice(), L"");  // the store went through: the notice goes
    conTestClearLog();
  }
}

// A program that cannot be created is told and not shown; one that cannot be deleted is told and
// stays listed; an export that cannot be written is told.
TEST_F(FailingStore, CreateDeleteAndExportThatFailAreTold) {
  Click(kEdit);
  {
    v70btest::StoreFault fault(dir_, 12, v70btest::StoreFault::kFolder);
    Type(L"O12;");
    EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>{conSysLoadLanString2(L"APP_PRG_NOT_CREATED")});
    EXPECT_NE(Prg(L"name"), L"O0012");
    EXPECT_EQ(Prg(L"grid").find(L"O0012"), std::wstring::npos);
    EXPECT_EQ(Stored(12), "<missing>");
  }
  for (int i = 0; i < 8; ++i) Click(kCan);
  Type(L"O5");
  Click(kDown);
  ASSERT_EQ(Prg(L"name"), L"O0005");
  Click(kF5);  // the directory, its cursor on the current program
  ASSERT_EQ(Prg(L"gridcursor"), L"0,3");
  const std::wstring file5 = dir_ + L"\\programs\\O0005.cnc";
  // The delete answers no, or yes while the file stays (the last: the file goes once let go).
  for (auto kind : {v70btest::StoreFault::kHeld, v70btest::StoreFault::kHeldDeletable}) {
    v70btest::StoreFault held(dir_, 5, kind);
    Click(kDel);
    EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>{conSysLoadLanString2(L"APP_PRG_NOT_DELETED")}) << kind;
    EXPECT_NE(Prg(L"grid").find(L"O0005"), std::wstring::npos) << kind;
    EXPECT_NE(GetFileAttributesW(file5.c_str()), INVALID_FILE_ATTRIBUTES) << kind;
    EXPECT_TRUE(conSysFindCNC(5)) << kind;
  }
  const std::wstring out = dir_ + L"\\out.cnc";
  ASSERT_TRUE(CreateDirectoryW((out + L".tmp~").c_str(), nullptr));
  EXPECT_EQ(host_->sysExprotCnc(out.c_str()), 0);
  EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>{conSysLoadLanString2(L"APP_WRITEFAILED")});
  RemoveDirectoryW((out + L".tmp~").c_str());
}

// Closing a program with unsaved text asks: store again (the trainee mended the fault first)
// stores it; discard leaves the stored text; closing the panel asks too.
TEST_F(FailingStore, ClosingAnUnsavedProgramAsks) {
  Click(kEdit);
  Type(L"O3");
  Click(kDown);
  v70btest::StoreFault fault(dir_, 3, v70btest::StoreFault::kFolder);
  Type(L"G1");
  const std::wstring typed = Prg(L"text");
  ASSERT_TRUE(TakeBoxes().empty());
  ASSERT_NE(testsupport::ShownNotice(), L"");
  // Another program opened: the question; "store again" after the fault is mended.
  boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) {
    fault.Clear();
    return IDYES;
  };
  Click(kF5);
  Type(L"O5");
  Click(kDown);
  boxes_->respond = nullptr;
  std::vector<std::wstring> asked = TakeBoxes();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(L"O0003"), std::wstring::npos);
  EXPECT_EQ(Stored(3), Bytes(typed));
  EXPECT_EQ(Prg(L"name"), L"O0005");
  // Discarded: the stored text stays, and the program shows it again.
  const std::string stored5 = Stored(5);
  EXPECT_EQ(testsupport::ShownNotice(), L"");  // stored again: the notice went
  v70btest::StoreFault fault5(dir_, 5, v70btest::StoreFault::kFolder);
  Type(L"G1");
  ASSERT_TRUE(TakeBoxes().empty());
  ASSERT_NE(testsupport::ShownNotice(), L"");  // a new spell, told again
  boxes_->answer = IDNO;
  Click(kF5);
  Type(L"O3");
  Click(kDown);
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_EQ(Prg(L"name"), L"O0003");
  EXPECT_EQ(Stored(5), stored5);
  // The panel closed with unsaved text: asked before it goes (the fault's spell goes on: the
  // failed store is not told again).
  const std::string stored3 = Stored(3);
  v70btest::StoreFault fault3(dir_, 3, v70btest::StoreFault::kFolder);
  Type(L"G1");
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(Prg(L"unsaved"), L"1");
  host_->sysDestroyDlg();
  asked = TakeBoxes();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(L"O0003"), std::wstring::npos);
  EXPECT_EQ(Stored(3), stored3);
}

// The host's question before its frame closes, answered by the panel's window: a text the store
// refused is settled first. Rounds in turn on one unsaved text: the trainee keeps working (the
// close called off; the text, its mark and the notice stay), asks to store again while the fault
// lasts (told that it failed, then keeps working), and at last stores it once the fault is mended;
// then a new unsaved text discarded. Nothing unsaved: no question.
TEST_F(FailingStore, TheHostsCloseAsksFirstAndMayBeCalledOff) {
  const UINT query = RegisterWindowMessageW(SYS_PANEL_CLOSE_QUERY);
  const std::wstring failedAgain = conSysLoadLanString2(L"APP_PRG_STORE_FAILED_AGAIN");
  ASSERT_NE(failedAgain, L"APP_PRG_STORE_FAILED_AGAIN");
  Click(kEdit);
  Type(L"O3");
  Click(kDown);
  const std::string stored = Stored(3);
  auto fault = std::make_unique<v70btest::StoreFault>(dir_, 3, v70btest::StoreFault::kFolder);
  Type(L"G1");
  ASSERT_EQ(Prg(L"unsaved"), L"1");
  ASSERT_TRUE(TakeBoxes().empty());
  struct Round {
    const char* what;
    std::vector<int> answers;  // the boxes' answers in turn
    int mendBefore;            // the fault mended before this answer (-1: never)
    LRESULT callsOff;
    const char* told;  // per box: '.' the question, '!' it says the last retry failed
    bool unsaved;
  } rounds[] = {
      {"keep working", {IDCANCEL}, -1, 1, ".", true},
      {"store again, failing", {IDYES, IDCANCEL}, -1, 1, ".!", true},
      {"store again, mended", {IDYES}, 0, 0, ".", false},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.what);
    size_t at = 0;
    boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) {
      if (static_cast<int>(at) == r.mendBefore) fault.reset();
      return at < r.answers.size() ? r.answers[at++] : IDCANCEL;
    };
    const LRESULT answer = SendMessageW(panel_, query, 0, 0);
    testsupport::PumpMessages();
    boxes_->respond = nullptr;
    EXPECT_EQ(answer, r.callsOff);
    const std::vector<std::wstring> boxes = TakeBoxes();
    std::string told;
    for (const std::wstring& b : boxes) {
      EXPECT_NE(b.find(L"O0003"), std::wstring::npos) << Narrow(b);
      told += b.find(failedAgain) == 0 ? '!' : '.';
    }
    EXPECT_EQ(told, r.told);
    EXPECT_EQ(Prg(L"unsaved"), r.unsaved ? L"1" : L"0");
    EXPECT_EQ(TitleMarked(), r.unsaved);
    EXPECT_EQ(testsupport::ShownNotice().empty(), !r.unsaved);
    if (r.unsaved) {
      // Still open and taking keys; nothing stored.
      const std::wstring before = Prg(L"text");
      Type(L"1");
      EXPECT_NE(Prg(L"text"), before);
      EXPECT_EQ(Stored(3), stored);
    }
  }
  EXPECT_EQ(Stored(3), Bytes(Prg(L"text")));
  // Discarded: the stored text stays and the editor shows it again.
  const std::string kept = Stored(3);
  const std::wstring shown = Prg(L"text");
  fault = std::make_unique<v70btest::StoreFault>(dir_, 3, v70btest::StoreFault::kFolder);
  Type(L"X");
  ASSERT_EQ(Prg(L"unsaved"), L"1");
  boxes_->answer = IDNO;
  EXPECT_EQ(SendMessageW(panel_, query, 0, 0), 0);
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_EQ(Prg(L"unsaved"), L"0");
  EXPECT_EQ(Stored(3), kept);
  EXPECT_EQ(Prg(L"text"), shown);
  // Nothing unsaved: the close goes on without a question.
  EXPECT_EQ(SendMessageW(panel_, query, 0, 0), 0);
  EXPECT_TRUE(TakeBoxes().empty());
}

// The unsaved mark shows where the notice says while an alarm covers the title line (the emergency
// stop's): drawn at the right of the alarm in a colour of its own, and read in the line's text;
// gone once the text is stored, the alarm still standing.
TEST_F(FailingStore, TheMarkShowsWhateverAlarmStands) {
  const std::wstring mark = conSysLoadLanString2(L"APP_PRG_UNSAVED");
  Click(kEdit);
  Type(L"O3");
  Click(kDown);
  ASSERT_TRUE(conEmergencyStop());
  testsupport::PumpUntil([&] {
    host_->PumpAsHost();
    return v70btest::Fields(v70btest::Section(host_->Describe(), L"title"), L"=\t")[L"banner"].substr(0, 2) == L"1,";
  });
  HWND title = nullptr;
  for (HWND w = GetWindow(panel_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (GetDlgItem(w, 1058)) title = w;
  ASSERT_NE(title, nullptr) << "no alarm over the title line";
  // Yellow ink in the right half of the alarm's first line.
  auto markInk = [&] {
    int w = 0, h = 0, ink = 0;
    std::basic_string<DWORD> px;
    if (!testsupport::CaptureClient(GetDlgItem(title, 1058), w, h, px)) return -1;
    for (int y = 0; y < h && y < 24; ++y)
      for (int x = w / 2; x < w; ++x) {
        const DWORD v = px[static_cast<size_t>(y) * w + x];
        if (((v >> 16) & 0xFF) > 200 && ((v >> 8) & 0xFF) > 200 && (v & 0xFF) < 80) ++ink;
      }
    return ink;
  };
  EXPECT_EQ(markInk(), 0);
  auto fault = std::make_unique<v70btest::StoreFault>(dir_, 3, v70btest::StoreFault::kFolder);
  Type(L"G1");
  ASSERT_EQ(Prg(L"unsaved"), L"1");
  std::map<std::wstring, std::wstring> f = v70btest::Fields(v70btest::Section(host_->Describe(), L"title"), L"=\t");
  EXPECT_EQ(f[L"banner"].substr(0, 2), L"1,") << "the alarm still stands";
  EXPECT_EQ(f[L"bannermark"], mark);
  // The line's text as outside tools read it.
  wchar_t line[512] = L"";
  GetWindowTextW(title, line, 512);
  EXPECT_NE(std::wstring(line).find(mark), std::wstring::npos) << Narrow(line);
  EXPECT_GT(markInk(), 20);
  fault.reset();
  Click(kAuto);
  ASSERT_EQ(Prg(L"unsaved"), L"0");
  f = v70btest::Fields(v70btest::Section(host_->Describe(), L"title"), L"=\t");
  EXPECT_EQ(f[L"banner"].substr(0, 2), L"1,");
  EXPECT_EQ(f[L"bannermark"], L"");
  EXPECT_EQ(markInk(), 0);
  conEmergencyStop();
}

// Typed on the PC keyboard while the store fails, all at once: every key reaches the editor (a box
// raised at the first would take the keys after it, its OK pressed by a blank); the failure is told
// beside the panel while the host keeps the keyboard; once the store works, leaving EDIT stores it.
TEST_F(FailingStore, EveryKeyTypedOnTheKeyboardReachesTheEditor) {
  Click(kEdit);
  Type(L"O3");
  Click(kDown);
  ASSERT_EQ(Prg(L"name"), L"O0003");
  delete boxes_;  // a real box, were one raised
  boxes_ = nullptr;
  testsupport::BoxCloser closer;
  v70btest::StoreFault fault(dir_, 3, v70btest::StoreFault::kFolder);
  ASSERT_TRUE(PluginHost::FocusHostWindow(parent_));
  testsupport::TypeOnKeyboard(L"M05 S123 G00 X70");
  EXPECT_TRUE(host_->PumpAsHostUntil([&] { return Prg(L"text").find(L"M05S123G00X70") != std::wstring::npos; }))
      << Narrow(Prg(L"text"));
  EXPECT_TRUE(closer.Texts().empty());
  EXPECT_EQ(testsupport::ShownNotice(), conSysLoadLanString2(L"APP_PRG_NOT_STORED"));
  EXPECT_EQ(GetForegroundWindow(), parent_);
  EXPECT_EQ(Prg(L"unsaved"), L"1");
  fault.Clear();
  Click(kAuto);
  EXPECT_NE(Stored(3).find("M05S123G00X70"), std::string::npos) << Stored(3);
  EXPECT_EQ(testsupport::ShownNotice(), L"");
}

// An import over the open program O0003 whose store fails: the imported text is shown under the
// name chosen (O0004 after "no", O0003 after "yes"), marked unsaved; a key typed then goes into it;
// once the store works it is stored under that name, and the program kept is never written.
class FailingImport : public FailingStore {
 protected:
  void ImportWithFault(int answer, int keptAs) {
    WriteBytes(dir_ + L"\\part.nc", "O1234\r\nG00 X42 Z2\r\nM30\r\n");
    Click(kEdit);
    Type(L"O3");
    Click(kDown);
    ASSERT_EQ(Prg(L"name"), L"O0003");
    const std::string kept = Stored(3);
    v70btest::StoreFault fault3(dir_, 3, v70btest::StoreFault::kFolder);
    v70btest::StoreFault fault4(dir_, 4, v70btest::StoreFault::kFolder);
    boxes_->answer = answer;
    host_->sysImportCnc((dir_ + L"\\part.nc").c_str(), L"part.nc");
    const std::vector<std::wstring> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(L"O0004"), std::wstring::npos) << Narrow(boxes[0]);  // the question
    EXPECT_EQ(boxes[1], conSysLoadLanString2(L"APP_WRITEFAILED"));
    const std::wstring name = answer == IDYES ? L"O0003" : L"O0004";
    EXPECT_EQ(Prg(L"name"), name);
    EXPECT_EQ(Prg(L"text").find(name + L"|G00 X42 Z2|M30"), 0u) << Narrow(Prg(L"text"));  // named as stored
    EXPECT_EQ(Prg(L"unsaved"), L"1");
    EXPECT_TRUE(TitleMarked());
    EXPECT_EQ(testsupport::ShownNotice(), conSysLoadLanString2(L"APP_PRG_NOT_STORED"));
    Type(L"N");
    EXPECT_EQ(Prg(L"text").find(L"N" + name + L"|G00 X42 Z2"), 0u) << Narrow(Prg(L"text"));
    EXPECT_EQ(Stored(3), kept);
    EXPECT_EQ(Stored(4), "<missing>");
    // The store works again: leaving EDIT stores the import under its name.
    fault3.Clear();
    fault4.Clear();
    Click(kAuto);
    EXPECT_EQ(Prg(L"unsaved"), L"0");
    EXPECT_EQ(Stored(keptAs).find("N" + Narrow(name) + "\nG00 X42 Z2"), 0u) << Stored(keptAs);
    if (keptAs != 3) {
      EXPECT_EQ(Stored(3), kept);
    }
    EXPECT_NE(Prg(L"grid").find(name), std::wstring::npos);
    EXPECT_EQ(testsupport::ShownNotice(), L"");
    EXPECT_TRUE(TakeBoxes().empty());
  }
};

TEST_F(FailingImport, AnsweredNoKeepsTheImportUnderTheNewName) { ImportWithFault(IDNO, 4); }
TEST_F(FailingImport, AnsweredYesKeepsTheImportUnderTheOpenName) { ImportWithFault(IDYES, 3); }

// An import refused after the question (the file gone meanwhile, as when no name is free): the
// editor and the core keep the program shown, nothing is written, and the trainee hears why.
TEST_F(FailingStore, AnImportRefusedAfterTheQuestionKeepsTheProgramShown) {
  Click(kEdit);
  Type(L"O3");
  Click(kDown);
  ASSERT_EQ(Prg(L"name"), L"O0003");
  const std::wstring shown = Prg(L"text");
  const std::wstring part = dir_ + L"\\part.nc";
  WriteBytes(part, "O1234\r\nG00 X42 Z2\r\nM30\r\n");
  boxes_->respond = [&](const testsupport::MessageBoxRecorder::Box&) {
    DeleteFileW(part.c_str());
    return IDNO;
  };
  conTestClearLog();
  host_->sysImportCnc(part.c_str(), L"part.nc");
  boxes_->respond = nullptr;
  const std::vector<std::wstring> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find(L"part.nc"), std::wstring::npos) << Narrow(boxes[1]);
  EXPECT_EQ(Prg(L"name"), L"O0003");
  EXPECT_EQ(Prg(L"text"), shown);
  EXPECT_EQ(Prg(L"unsaved"), L"0");
  EXPECT_EQ(conTestCountCalls(L"conSysWriteFile"), 0);
  EXPECT_EQ(Stored(4), "<missing>");
  const int zero = 0;
  const ConProgramText* core = conSysGetCode(&zero);
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->size() > 1 ? (*core)[1] : L"", L"G00 X3");
}

}  // namespace
