// What the machine tells every panel alike, each plug-in hosted in turn over one core as the host
// switches panels (the panel running stopped and its plug-in freed, the next one started): the
// actual feed the axes move at, and the part count, which belongs to the machine.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

std::wstring Dll(const wchar_t* name) { return testsupport::BinaryDir() + L"\\tests\\" + name + L"_test.dll"; }

// Where each panel shows the count, read from its plug-in's description.
std::wstring VantorRuninfo(const std::wstring& d) {
  const std::wstring s = v70btest::Section(d, L"runinfo");
  const size_t at = s.find(L"parts\t");
  return at == std::wstring::npos ? L"<none>" : s.substr(at + 6, s.find(L'\n', at) - at - 6);
}
std::wstring CaldexPos(const std::wstring& d) {
  const auto f = v70btest::Fields(d);
  return f.count(L"parts") ? f.at(L"parts") : L"<none>";
}
std::wstring V70Pos(const std::wstring& d) {
  const std::wstring f = v70btest::Fields(d)[L"posfields"];
  const size_t at = f.find(L"加工件数:");
  if (at == std::wstring::npos) return L"<none>";
  const std::wstring cell = f.substr(at + 5, f.find(L'|', at) - at - 5);
  return cell.substr(cell.find_first_not_of(L' ') == std::wstring::npos ? cell.size() : cell.find_first_not_of(L' '));
}

// Where each panel shows the actual feed.
std::wstring VantorActualFeed(const std::wstring& d) {
  const std::wstring s = v70btest::Section(d, L"runinfo");
  const size_t at = s.find(L"actfeed\t");
  return at == std::wstring::npos ? L"<none>" : s.substr(at + 8, s.find(L'\n', at) - at - 8);
}
std::wstring CaldexActualFeed(const std::wstring& d) {
  const std::wstring row = v70btest::Fields(d)[L"feed.1"];  // "|value|unit|..."
  return row.size() < 2 ? L"<none>" : row.substr(1, row.find(L'|', 1) - 1);
}
std::wstring V70ActualFeed(const std::wstring& d) {
  const std::wstring f = v70btest::Fields(d)[L"posfields"];
  const size_t at = f.find(L"实际速率:");
  return at == std::wstring::npos ? L"<none>" : f.substr(at + 5, f.find(L'|', at) - at - 5);
}

struct Panel {
  const char* name;
  const wchar_t* dll;
  uint8_t model;
  std::function<std::wstring(const std::wstring&)> count;
};

class PanelSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("switch_", {L"\\language\\caldex", L"\\programs"});
    CopyFileW((testsupport::SourceDir() + L"\\data\\prog\\language\\caldex\\menu.json").c_str(),
              (dir_ + L"\\language\\caldex\\menu.json").c_str(), FALSE);
    ASSERT_TRUE(v70btest::StartCore(dir_));
    testsupport::PluginHost::ClearRecords();
    boxes_ = std::make_unique<testsupport::MessageBoxRecorder>(IDOK);
    parent_ = testsupport::PluginHost::CreateHostWindow(1000, 800);
  }
  void TearDown() override {
    host_.reset();
    for (const auto& b : boxes_->boxes) ADD_FAILURE() << "unexpected box: " << v70btest::Narrow(b.text);
    boxes_.reset();
    DestroyWindow(parent_);
    v70btest::StopCore();
  }
  // The host's switch: the panel running stopped and its plug-in freed, then `p` started.
  void Pick(const Panel& p) {
    host_.reset();
    testsupport::PumpMessages();
    host_ = std::make_unique<testsupport::PluginHost>(Dll(p.dll));
    ASSERT_TRUE(host_->Loaded()) << p.name;
    ASSERT_NE(host_->StartPanel(parent_, p.model, 0, 0, 0, 0, false, conGetController(conSysGetSysController())).panel,
              nullptr)
        << p.name;
    panel_ = testsupport::PluginHost::PanelWindow(parent_);
  }
  void PowerOn() {
    ASSERT_TRUE(host_->ClickKey(panel_, 3050));
    if (conIsEStop()) conEmergencyStop();
    ASSERT_TRUE(conIsPowerOn());
  }
  // One part made: an MDI program that ends with M30.
  void MakePart() {
    const int before = conGetPartCount(), mdi = 1;
    conSysModeSelect(1);
    ASSERT_TRUE(conSysAnalysis(&mdi, L"O0000", L"G98 G01 W-1. F600.\r\nM30\r\n")) << v70btest::AlarmText();
    conOnCycStart();
    ASSERT_TRUE(host_->PumpAsHostUntil([&] { return conGetPartCount() == before + 1 && !conIsAutoRun(); }))
        << conGetPartCount();
  }
  std::wstring Shown(const Panel& p) { return p.count(host_->Describe()); }
  static void Overrides(double feed, double spindle) {
    conSetFeedrate(&feed);
    conSetSpRate(&spindle);
  }

  std::wstring dir_;
  std::unique_ptr<testsupport::PluginHost> host_;
  std::unique_ptr<testsupport::MessageBoxRecorder> boxes_;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

TEST_F(PanelSwitch, EveryPanelShowsTheMachinesPartCountFromItsFirstScreenOn) {
  const Panel v70b{"V70B", L"VantorV70B", 1, VantorRuninfo};
  const Panel order[] = {
      {"C5T", L"Caldex", 0, CaldexPos},       v70b, {"V70C", L"VantorV70B", 2, VantorRuninfo},
      {"V70TI", L"VantorV70B", 3, VantorRuninfo}, {"V50E", L"VantorV70B", 0, VantorRuninfo},
      {"V70", L"VantorV70", 0, V70Pos},
  };
  ASSERT_NO_FATAL_FAILURE(Pick(v70b));
  ASSERT_NO_FATAL_FAILURE(PowerOn());
  ASSERT_NO_FATAL_FAILURE(MakePart());
  ASSERT_TRUE(host_->PumpAsHostUntil([&] { return Shown(v70b) == L"1"; })) << v70btest::Narrow(Shown(v70b));
  int count = 1;
  for (const Panel& p : order) {
    SCOPED_TRACE(p.name);
    ASSERT_NO_FATAL_FAILURE(Pick(p));
    // Its first screen, before any notice of the core: the count is there.
    EXPECT_EQ(Shown(p), std::to_wstring(count));
    ASSERT_NO_FATAL_FAILURE(PowerOn());
    host_->PumpAsHost();
    EXPECT_EQ(Shown(p), std::to_wstring(count)) << "powered on";
    ASSERT_NO_FATAL_FAILURE(MakePart());
    ++count;
    EXPECT_TRUE(host_->PumpAsHostUntil([&] { return Shown(p) == std::to_wstring(count); }))
        << v70btest::Narrow(Shown(p)) << " after the run, not " << count;
  }
}

// A G99 block started at a feed override of 0 %: as the overrides turn, each panel shows the mm/min
// the axes then move at (0.1 mm/rev at S1000), not the feed per revolution times the override.
TEST_F(PanelSwitch, EveryPanelShowsTheActualFeedOfAG99BlockAsItsOverridesTurn) {
  struct FeedPanel {
    const char* name;
    const wchar_t* dll;
    uint8_t model;
    std::function<std::wstring(const std::wstring&)> feed;
    const wchar_t* shown[3];  // at 150 % feed, then 50 % spindle, then 100 % both
  } const panels[] = {
      {"V70B", L"VantorV70B", 1, VantorActualFeed, {L"150.00", L"75.00", L"100.00"}},
      {"V70C", L"VantorV70B", 2, VantorActualFeed, {L"F150", L"F75", L"F100"}},
      {"C5T", L"Caldex", 0, CaldexActualFeed, {L"150.00", L"75.00", L"100.00"}},
      {"V70", L"VantorV70", 0, V70ActualFeed, {L"150.00", L"75.00", L"100.00"}},
  };
  const double overrides[3][2] = {{1.5, 1.0}, {1.5, 0.5}, {1.0, 1.0}};
  for (const FeedPanel& p : panels) {
    SCOPED_TRACE(p.name);
    ASSERT_NO_FATAL_FAILURE(Pick({p.name, p.dll, p.model, nullptr}));
    ASSERT_NO_FATAL_FAILURE(PowerOn());
    Overrides(0.0, 1.0);
    const int mdi = 1;
    conSysModeSelect(1);
    ASSERT_TRUE(conSysAnalysis(&mdi, L"O0000", L"G97 M03 S1000\r\nG99 G01 W-100. F0.1\r\nM30\r\n"))
        << v70btest::AlarmText();
    conOnCycStart();
    ASSERT_TRUE(host_->PumpAsHostUntil([] { return conIsAutoRun() && conIsMSRotating(); }));
    for (int i = 0; i < 3; ++i) {
      Overrides(overrides[i][0], overrides[i][1]);
      EXPECT_TRUE(host_->PumpAsHostUntil([&] { return p.feed(host_->Describe()) == p.shown[i]; }))
          << v70btest::Narrow(p.feed(host_->Describe())) << " shown, not " << v70btest::Narrow(p.shown[i]);
    }
    EXPECT_TRUE(conIsAutoRun()) << "the block ended before the overrides turned";
    conOnReset();
    ASSERT_TRUE(host_->PumpAsHostUntil([] { return !conIsAutoRun(); }));
  }
  Overrides(1.0, 1.0);
}

// A held jog key and a reference return move the axes at their own rates: each panel shows the
// rate as the actual feed while they move, and 0 once they stand.
TEST_F(PanelSwitch, EveryPanelShowsTheActualFeedOfAJogAndAReferenceReturn) {
  struct FeedPanel {
    const char* name;
    const wchar_t* dll;
    uint8_t model;
    std::function<std::wstring(const std::wstring&)> feed;
    const wchar_t* shown[3];  // jogging, the reference return at 10 %, standing
  } const panels[] = {
      {"V70B", L"VantorV70B", 1, VantorActualFeed, {L"1200.00", L"600.00", L"0.00"}},
      {"V70C", L"VantorV70B", 2, VantorActualFeed, {L"F1200", L"F600", L"F0"}},
      {"C5T", L"Caldex", 0, CaldexActualFeed, {L"1200.00", L"600.00", L"0.00"}},
      {"V70", L"VantorV70", 0, V70ActualFeed, {L"1200.00", L"600.00", L"0.00"}},
  };
  auto shows = [this](const FeedPanel& p, int i) {
    const bool ok = host_->PumpAsHostUntil([&] { return p.feed(host_->Describe()) == p.shown[i]; });
    if (!ok) ADD_FAILURE() << v70btest::Narrow(p.feed(host_->Describe())) << " shown, not " << v70btest::Narrow(p.shown[i]);
    return ok;
  };
  double start[3] = {0, 0, 0};
  bool first = true;
  for (const FeedPanel& p : panels) {
    SCOPED_TRACE(p.name);
    ASSERT_NO_FATAL_FAILURE(Pick({p.name, p.dll, p.model, nullptr}));
    ASSERT_NO_FATAL_FAILURE(PowerOn());
    for (int a = 0; a < 3; a += 2) {
      if (first) start[a] = conGetMacPos(a, 0, nullptr);  // where power on left it, clear of the part
      conTestSetMachinePos(a, start[a]);
    }
    first = false;
    Overrides(1.0, 1.0);
    conSetRapid(0);
    conSel_F0();
    conSysModeSelect(6);
    conOnTravelAxis(2, 1);  // Z minus, held
    shows(p, 0);
    conStopTravelAxis(1);
    shows(p, 2);
    // Far from the reference, so that the return is still under way when the panel is read.
    conTestSetMachinePos(0, start[0] - 300);
    conSysModeSelect(5);
    conOnTravelAxis(0, 0);
    shows(p, 1);
    EXPECT_TRUE(conTestManualMotion()) << "the return ended before the panel was read";
    conOnReset();  // stops the return
    shows(p, 2);
  }
  conSel_100P();
}

}  // namespace
