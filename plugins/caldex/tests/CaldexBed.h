// What the Caldex panel's page and key tests share: a program folder with the shipped soft-key
// menu, the core on it, the test build of the plug-in in the test host with its panel started,
// and clicks on the panel's keys.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace caldextest {

inline std::wstring TestDll() { return testsupport::BinaryDir() + L"\\tests\\Caldex_test.dll"; }
inline std::wstring ShippedMenu() {
  return testsupport::SourceDir() + L"\\data\\prog\\language\\caldex\\menu.json";
}

// Base: ::testing::Test, or ::testing::TestWithParam<int> for tests on both machine kinds.
template <class Base>
class CaldexBed : public Base {
 protected:
  // A program folder (its name begins with prefix) with language\caldex\menu.json and programs\.
  void MakeFolder(const char* prefix) {
    dir_ = v70btest::ProgramFolder(prefix, {L"\\language\\caldex", L"\\programs"});
    CopyFileW(ShippedMenu().c_str(), (dir_ + L"\\language\\caldex\\menu.json").c_str(), FALSE);
  }
  // The core on the folder, the plug-in hosted (message boxes recorded and answered when
  // boxes), the panel started for the machine kind (0 lathe, 1 milling) with its lamps.
  void StartPanel(int kind, bool boxes = false) {
    ASSERT_TRUE(v70btest::StartCore(dir_));
    testsupport::PluginHost::ClearRecords();
    if (boxes) {
      ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(TestDll(), false, host_, boxes_, parent_));
    } else {
      host_ = new testsupport::PluginHost(TestDll());
      ASSERT_TRUE(host_->Loaded());
      parent_ = testsupport::PluginHost::CreateHostWindow(1000, 800);
    }
    conTestSetMachineKind(kind);
    auto s = host_->StartPanel(parent_, 0, 0, 0, 0, 0, true, conGetController(conSysGetSysController()));
    ASSERT_NE(s.panel, nullptr);
    testsupport::PumpMessages();
    panel_ = testsupport::PluginHost::PanelWindow(parent_);
  }
  // The power-on key; the core posts its power-on notices from this thread as the key is handled:
  // they land before the test's keys.
  void PowerOnAndSettle() {
    Click(3050);
    ASSERT_TRUE(conIsPowerOn());
    testsupport::PumpMessages();
  }
  void TearDown() override {
    if (boxes_) v70btest::EndPanelTest(host_, boxes_, parent_);
    else v70btest::EndPanelTest(host_, parent_);
  }
  void Click(int id) { testsupport::PluginHost::CommandKey(panel_, id); }
  std::map<std::wstring, std::wstring> D() { return v70btest::Fields(host_->Describe()); }

  std::wstring dir_;
  testsupport::PluginHost* host_ = nullptr;
  testsupport::MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

}  // namespace caldextest
