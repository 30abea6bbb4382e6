// The run-information, title and status lines and the small position pane of the Vantor panels,
// through the real plug-in in the test host: controller notices sent to the panel window, the
// cells read through the inspection export and the drawn colours read back from the screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using v70btest::TestDll;
using v70btest::Section;

using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;

// The controller's notices used here.
enum : UINT {
  kAbsPos = WM_SYS_ABS_POS,
  kCutTime = WM_SYS_CUT_TIME,
  kSpindleTool = WM_SYS_SPINDLE_TOOL,
  kAlarm = WM_SYS_ALARM,
  kFeedRate = WM_SYS_FEED_RATE,
  kBlockNumber = WM_SYS_BLOCK_NUMBER,
};

// Look colours as drawn.
const COLORREF kScreen = RGB(65, 65, 65);
const COLORREF kBlue = RGB(53, 153, 214);   // title line, separator
const COLORREF kWhite = RGB(250, 250, 250);  // V50E title line
const COLORREF kAlarmBack = RGB(200, 0, 0);
const COLORREF kHighlight = RGB(0, 0, 200);
const COLORREF kModeBack = RGB(7, 217, 170);

// The text of one described cell line ("name row,col<TAB>text<TAB>fg<TAB>bg"), or "<none>".
std::wstring CellLine(const std::wstring& section, const std::wstring& cell) {
  size_t at = section.find(L"\n" + cell + L"\t");
  if (at == std::wstring::npos) return L"<none>";
  at += cell.size() + 2;
  size_t end = section.find(L'\n', at);
  return section.substr(at, end - at);
}
std::wstring CellText(const std::wstring& section, const std::wstring& cell) {
  std::wstring line = CellLine(section, cell);
  return line.substr(0, line.find(L'\t'));
}

HWND PageWindow(const std::wstring& describe, const wchar_t* page) {
  std::wstring sec = Section(describe, page);
  size_t at = sec.find(L"hwnd=");
  if (at == std::wstring::npos) return nullptr;
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoull(sec.c_str() + at + 5, nullptr, 16)));
}

// Pixels of a rectangle of a window's client area that differ from `back`.
int InkIn(HWND hwnd, const RECT& r, COLORREF back) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  if (!testsupport::CaptureClient(hwnd, w, h, px)) return -1;
  int n = 0;
  for (int y = r.top; y < r.bottom && y < h; ++y)
    for (int x = r.left; x < r.right && x < w; ++x) {
      DWORD p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      if (c != back) ++n;
    }
  return n;
}

class VantorPages : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("pages_");
    ASSERT_TRUE(v70btest::StartCore(dir_));
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(TestDll(), true, host_, boxes_, parent_));
  }
  void TearDown() override {
    conOnPowerOnControllor(0);
    testsupport::PumpUntil([] { return conTestOutstandingBlocks() == 0; });
    if (!HasFatalFailure()) {
      EXPECT_EQ(conTestOutstandingBlocks(), 0);
    }
    v70btest::EndPanelTest(host_, boxes_, parent_);
  }
  // Starts the model and powers it on with the power key's command.
  void StartPowered(uint8_t model) {
    host_->StartPanel(parent_, model, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
    if (conIsEStop()) conEmergencyStop();  // released first: a pressed one is an alarm over the title
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(3050, BN_CLICKED), 0);
    testsupport::PumpMessages();  // the power-on notices come from this thread
    ASSERT_TRUE(conIsPowerOn());
  }
  std::wstring Page(const wchar_t* name) { return Section(host_->Describe(), name); }

  std::wstring dir_;
  PluginHost* host_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

TEST_F(VantorPages, V70BSpindleToolFeedAndCutTimeReachTheirCells) {
  StartPowered(1);
  SendMessageW(panel_, kSpindleTool, 1200, 0x1205);
  EXPECT_EQ(CellText(Page(L"runinfo"), L"modal 2,2"), L"S1200");
  EXPECT_EQ(CellText(Page(L"status"), L"cell 0,1"), L"T05");
  EXPECT_EQ(CellText(Page(L"status"), L"cell 0,2"), L"S1200");

  // The feed value is drawn when the notice is handled, before any other message is pumped.
  HWND values = GetDlgItem(PageWindow(host_->Describe(), L"runinfo"), 1054);
  ASSERT_NE(values, nullptr);
  RECT rc;
  GetClientRect(values, &rc);
  const RECT feedCell = {rc.right / 2, 0, rc.right, rc.bottom / 7};
  // Power on selects JOG, whose cell shows the jog feed the core moves at.
  EXPECT_EQ(CellText(Page(L"runinfo"), L"value 0,1"), L"1200.00");
  const int before = InkIn(values, feedCell, kScreen);
  SendMessageW(panel_, kFeedRate, 1500, 0);
  const int after = InkIn(values, feedCell, kScreen);
  EXPECT_LT(after, before) << "\"1.50\" draws less than \"1200.00\"";
  EXPECT_EQ(CellText(Page(L"runinfo"), L"value 0,1"), L"1.50");

  // The cutting-time notice carries two texts; both go back to the core.
  ASSERT_EQ(conTestOutstandingBlocks(), 0);
  ASSERT_TRUE(conTestNotify(kCutTime, 0, L"00H01M02S", 1));
  EXPECT_EQ(conTestOutstandingBlocks(), 0);
  EXPECT_EQ(CellText(Page(L"runinfo"), L"value 6,1"), L"00H01M02S");
}

TEST_F(VantorPages, V70BTitleBackgroundAndSubPageSeparatorByPixel) {
  StartPowered(1);
  // The title line's own background above its cells.
  for (int x : {60, 200, 380}) EXPECT_EQ(testsupport::ClientPixel(panel_, x, 70), kBlue) << x;
  // The run-information page starts at x 269; its separator is its second column.
  EXPECT_EQ(testsupport::ClientPixel(panel_, 269, 95), kScreen);
  EXPECT_EQ(testsupport::ClientPixel(panel_, 270, 95), kBlue);
  EXPECT_EQ(testsupport::ClientPixel(panel_, 270, 250), kBlue);
  EXPECT_EQ(testsupport::ClientPixel(panel_, 272, 95), kScreen);
  // The status line lies below the input line.
  EXPECT_EQ(testsupport::ClientPixel(panel_, 60, 296), kBlue);
  testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\scratch\\v70b_pages_powered.bmp");
}

TEST_F(VantorPages, V50EAlarmZeroAndTheStatusHighlight) {
  StartPowered(0);
  HWND title = GetDlgItem(PageWindow(host_->Describe(), L"title"), 1053);
  ASSERT_NE(title, nullptr);
  // Cells 0.2, 0.1, 0.1, 0.1, 0.2 of 339 before the alarm cell: it runs from 229 to 328 with its
  // text at the left, so its right part shows the background.
  const int alarmX = 320, midY = 8;
  EXPECT_EQ(testsupport::ClientPixel(title, 5, 0), kWhite);
  struct Step {
    WPARAM wParam;
    const wchar_t* text;
    COLORREF back;
  } steps[] = {
      {(1u << 16) | 0, L"急停报警", kAlarmBack},
      {(1u << 16) | 7, L"急停报警", kAlarmBack},  // other alarms leave the cell alone
      {0, L"", kWhite},
      {(1u << 16) | 0, L"急停报警", kAlarmBack},
      {7, L"急停报警", kAlarmBack},
      {0, L"", kWhite},
  };
  for (const Step& s : steps) {
    SendMessageW(panel_, kAlarm, s.wParam, 0);
    EXPECT_EQ(CellText(Page(L"title"), L"cell 0,5"), s.text) << std::hex << s.wParam;
    EXPECT_EQ(testsupport::ClientPixel(title, alarmX, midY), s.back) << std::hex << s.wParam;
  }

  // The status line's mode cells: 59 pixels each; the highlight moves with its colours.
  HWND status = GetDlgItem(PageWindow(host_->Describe(), L"status"), 1061);
  ASSERT_NE(status, nullptr);
  auto cellPixel = [&](int cell) { return testsupport::ClientPixel(status, 58 * cell + 3, 8); };
  EXPECT_EQ(cellPixel(1), kModeBack);
  EXPECT_EQ(cellPixel(4), kHighlight);
  EXPECT_EQ(host_->Command(L"status-select", 4), 0);
  EXPECT_EQ(cellPixel(1), kHighlight);
  EXPECT_EQ(cellPixel(4), kModeBack);
  EXPECT_NE(Page(L"status").find(L"modecell=4"), std::wstring::npos);
  EXPECT_EQ(host_->Command(L"status-select", 6), -2);
  EXPECT_EQ(cellPixel(4), kModeBack);
}

TEST_F(VantorPages, V70CTitleShowsBlockSpindleAndTool) {
  StartPowered(2);
  struct Step {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const wchar_t* cell;
    const wchar_t* text;
  } steps[] = {
      {kBlockNumber, 42, 0, L"cell 0,3", L"N00042"},
      {kSpindleTool, 800, 0x0107, L"cell 0,2", L"S0800"},
      {kSpindleTool, 800, 0x0107, L"cell 0,3", L"T0007"},
      {kBlockNumber, 123456, 0, L"cell 0,3", L"N123456"},
  };
  for (const Step& s : steps) {
    SendMessageW(panel_, s.message, s.wParam, s.lParam);
    EXPECT_EQ(CellText(Page(L"title"), s.cell), s.text) << s.message;
  }
  // The V70C run information has its feed box.
  SendMessageW(panel_, kFeedRate, 250, 0);
  EXPECT_EQ(CellText(Page(L"runinfo"), L"feedbox 1,0"), L"0.25");
  EXPECT_EQ(CellText(Page(L"runinfo"), L"value 1,1"), L"0.25");
}

TEST_F(VantorPages, SmallPositionPaneShowsTheOffsetPagesCoordinates) {
  StartPowered(1);
  SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(2042, BN_CLICKED), 0);  // OFT
  ASSERT_TRUE(conTestNotify(kAbsPos, 2, L"-12.500", 1));
  const std::wstring pane = Page(L"subpos");
  EXPECT_EQ(CellText(pane, L"abs 3,1"), L"-12.500");
  // A lathe labels the relative rows U and W.
  EXPECT_EQ(CellText(pane, L"abs 1,0"), L"X");
  EXPECT_EQ(CellText(pane, L"rel 1,0"), L"U");
  EXPECT_EQ(CellText(pane, L"rel 3,0"), L"W");
  EXPECT_EQ(CellText(pane, L"rel 2,0"), L"");
  EXPECT_EQ(CellText(pane, L"rel 0,0"), L"[相对坐标]");
}

TEST_F(VantorPages, PagesWithoutWindowsTakeEveryOperation) {
  StartPowered(1);
  EXPECT_EQ(host_->Command(L"orphan-pages"), 20);
  // A page's list record is freed whether or not the page handles it.
  EXPECT_EQ(host_->Command(L"list-record"), 0);
}

}  // namespace
