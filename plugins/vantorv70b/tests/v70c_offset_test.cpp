// The V70C offset page in the test host with the real plug-in and core: the tool view and the
// work-coordinate view, their soft keys, and input through the panel's prompt popup, by real
// clicks and PC keys as the host delivers them.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor.h"
#include "controllor_records.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::PluginHost;
using v70btest::CoreCalls;
using v70btest::Fields;
using v70btest::Narrow;
using v70btest::Section;

class V70COffset : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("v70coffset_");
    ASSERT_TRUE(v70btest::StartCore(dir_));
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70btest::TestDll(), false, host_, boxes_, parent_));
    // Offsets the page reads when it is made: tool 4 geometry X 10, wear X 1.
    for (auto o : {std::make_pair(4, 10.0), std::make_pair(204, 1.0)}) {
      const int axis = 0;
      ASSERT_TRUE(conSysSetOffsetValue(&o.first, &axis, &o.second));
    }
    auto s = host_->StartPanel(parent_, 2, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    ASSERT_NE(s.panel, nullptr);
    panel_ = PluginHost::PanelWindow(parent_);
    host_->PumpAsHost();
    Clicks({3049, 3050, 2042});
    ASSERT_EQ(Fields(host_->Describe())[L"page"], L"3");
  }
  void TearDown() override { v70btest::EndPanelTest(host_, boxes_, parent_); }
  void Click(int id) { ASSERT_TRUE(host_->ClickKey(panel_, id)) << id; }
  void Clicks(std::initializer_list<int> ids) {
    for (int id : ids) Click(id);
  }
  // PC keys: letters and digits type, the keypad point is the decimal point, arrows move.
  void Keys(std::initializer_list<UINT> vks) {
    for (UINT vk : vks) {
      PostMessageW(panel_, WM_KEYDOWN, vk, 0);
      host_->PumpAsHost();
    }
  }
  std::wstring Page() { return Section(host_->Describe(), L"offset"); }
  std::map<std::wstring, std::wstring> PageFields(const wchar_t* sep = L"=") { return Fields(Page(), sep); }
  std::wstring Popup() { return Fields(Section(host_->Describe(), L"popup"))[L"prompt"]; }
  static std::wstring Fixed(double v, const wchar_t* format = L"%3.3lf") {
    wchar_t buf[64];
    swprintf(buf, 64, format, v);
    return buf;
  }
  std::wstring dir_;
  PluginHost* host_ = nullptr;
  testsupport::MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

TEST_F(V70COffset, WorkViewMeasureWritesTheResultIntoTheSystemsCell) {
  Click(2004);  // F3: the work view
  auto f = PageFields();
  EXPECT_EQ(f[L"view"], L"2");
  EXPECT_EQ(f[L"workvisible"], L"1");
  EXPECT_EQ(f[L"toolvisible"], L"0");
  EXPECT_EQ(f[L"workcur"], L"2,1");
  EXPECT_EQ(PageFields(L"\t")[L"header"], L"刀补-->工件坐标系");
  // Down twice skips the blank rows to G56 X, right goes on to G57 X.
  Keys({VK_DOWN, VK_DOWN, VK_RIGHT});
  ASSERT_EQ(PageFields()[L"workcur"], L"9,3");
  Keys({'X'});
  EXPECT_EQ(Popup(), L"X");
  EXPECT_EQ(PageFields()[L"kind"], L"0");
  Keys({'1', '0', '0'});
  conTestClearLog();
  Click(2051);  // IN
  auto calls = CoreCalls({L"conWCSMeasure", L"conInputWorkCoord"});
  ASSERT_EQ(calls.size(), 1u) << Narrow(calls.empty() ? L"" : calls[0]);
  EXPECT_EQ(calls[0].rfind(L"conWCSMeasure(4, 0, 100", 0), 0u) << Narrow(calls[0]);
  const uint8_t x = 0;
  const int g57 = 4;
  const double stored = conSysGetWorkcoord(&g57, &x);
  auto cells = PageFields(L"\t");
  EXPECT_EQ(cells[L"work 9,3"], Fixed(stored));
  EXPECT_EQ(PageFields()[L"workcur"], L"9,3");
  EXPECT_EQ(PageFields()[L"kind"], L"-1");
  EXPECT_EQ(Popup(), L"");
  // W then 0.5: added to G57 Z, shown in its cell, the cursor goes there.
  Keys({'W', '0', VK_DECIMAL, '5'});
  conTestClearLog();
  Click(2051);
  calls = CoreCalls({L"conWCSMeasure", L"conInputWorkCoord"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind(L"conInputWorkCoord(4, 2, 0.5", 0), 0u) << Narrow(calls[0]);
  const uint8_t z = 2;
  EXPECT_EQ(PageFields(L"\t")[L"work 11,3"], Fixed(conSysGetWorkcoord(&g57, &z)));
  EXPECT_EQ(PageFields()[L"workcur"], L"11,3");
  testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\scratch\\v70c_offset_work.bmp");
}

TEST_F(V70COffset, ClearAllSetsEveryAxisOfEverySystemAndRebuildsTheList) {
  Click(2004);
  Keys({VK_DOWN, VK_DOWN, VK_RIGHT});
  Click(2004);  // F3 again: the input level
  ASSERT_EQ(PageFields()[L"level"], L"1");
  conTestClearLog();
  Click(2005);  // F4: clear all
  auto calls = CoreCalls({L"conInputWorkCoord"});
  ASSERT_EQ(calls.size(), 21u);
  int n = 0;
  for (int s = 0; s < 7; ++s)
    for (int a = 0; a < 3; ++a)
      EXPECT_EQ(calls[static_cast<size_t>(n++)].rfind(L"conInputWorkCoord(" + std::to_wstring(s) + L", " + std::to_wstring(a) + L", 0", 0), 0u);
  auto f = PageFields();
  EXPECT_EQ(f[L"workcur"], L"2,1");
  EXPECT_EQ(f[L"workrows"], L"19");
  EXPECT_EQ(PageFields(L"\t")[L"work 9,3"], L"0.000");
  // The left key leaves the input level.
  Click(2001);
  EXPECT_EQ(PageFields()[L"level"], L"0");
}

TEST_F(V70COffset, ToolViewIncrementalLetterAddsToTheWearOffset) {
  // Tool 4's wear row is row 7.
  for (int i = 0; i < 7; ++i) Keys({VK_DOWN});
  ASSERT_EQ(PageFields()[L"cur"].substr(0, 2), L"7,");
  EXPECT_EQ(PageFields()[L"wear"], L"1");
  Keys({'U'});
  EXPECT_EQ(Popup(), L"U");
  EXPECT_EQ(PageFields()[L"kind"], L"4");
  Keys({'0', VK_DECIMAL, '2'});
  conTestClearLog();
  Click(2051);
  EXPECT_EQ(CoreCalls({L"conSysAddOffsetValue"}).size(), 1u);
  const int number = 204, axis = 0;
  EXPECT_NEAR(conSysGetOffsetValue(&number, &axis), 1.2, 1e-9);
  auto cells = PageFields(L"\t");
  EXPECT_EQ(cells[L"cell 7,2"], Fixed(1.2, L"%9.3lf"));
  EXPECT_EQ(PageFields()[L"cur"], L"7,2");
  EXPECT_EQ(Popup(), L"");
  // A value the core refuses (beyond a double's range) is not shown as stored.
  Keys({'X', '1', 'E', '9', '9', '9'});
  Click(2051);
  EXPECT_NEAR(conSysGetOffsetValue(&number, &axis), 1.2, 1e-9);
  EXPECT_EQ(PageFields(L"\t")[L"cell 7,2"], Fixed(1.2, L"%9.3lf"));
}

TEST_F(V70COffset, MachinePositionOnG59AndTheEditorsDecimalPoint) {
  Click(2004);
  // The typed point stays a point in the in-place editor on EXT X.
  Keys({'1', VK_DECIMAL, '5'});
  const std::wstring edit = PageFields(L"\t")[L"workedit=2,1"];
  ASSERT_GE(edit.size(), 3u) << Narrow(edit);
  EXPECT_EQ(edit.substr(edit.size() - 3), L"1.5");
  // Down to G59 X; right finds no value cell in the G59 band's other columns.
  Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN});
  ASSERT_EQ(PageFields()[L"workcur"], L"16,1");
  Keys({VK_RIGHT});
  EXPECT_EQ(PageFields()[L"workcur"], L"16,1");
  Click(2004);  // the input level
  conTestClearLog();
  Click(2006);  // F5: the machine position into G59 (a lathe: X and Z)
  auto calls = CoreCalls({L"conWCSMeasure"});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].rfind(L"conWCSMeasure(6, 0, 0", 0), 0u) << Narrow(calls[0]);
  EXPECT_EQ(calls[1].rfind(L"conWCSMeasure(6, 2, 0", 0), 0u) << Narrow(calls[1]);
  const int g59 = 6;
  const uint8_t x = 0, z = 2;
  auto cells = PageFields(L"\t");
  EXPECT_EQ(cells[L"work 16,1"], Fixed(conSysGetWorkcoord(&g59, &x)));
  EXPECT_EQ(cells[L"work 18,1"], Fixed(conSysGetWorkcoord(&g59, &z)));
  EXPECT_EQ(PageFields()[L"workcur"], L"16,1");
}

TEST_F(V70COffset, WorkListFollowsTheCoresNotice) {
  Click(2004);
  const int g54 = 1;
  double result = 0.0;
  // A program (or anything but this page) changes G54 X; the core's notice refreshes the list.
  conInputWorkCoord(g54, 0, 12.5, &result, 1);
  SendMessageW(panel_, WM_SYS_WORKCOORD_CHANGED, 0, 0);
  EXPECT_EQ(PageFields(L"\t")[L"work 2,3"], L"12.500");
  EXPECT_EQ(PageFields()[L"workcur"], L"2,1");
}

}  // namespace
