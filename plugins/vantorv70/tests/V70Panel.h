// What the VantorV70 panel's tests share: the test build of the plug-in in the test host over a
// fresh core, the panel started in it, and clicks on its keys.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace v70test {

inline std::wstring TestDll() { return testsupport::BinaryDir() + L"\\tests\\VantorV70_test.dll"; }

// A program folder with programs\, the core on it, the plug-in with its inspection export and
// the host window, around each test; a message box no test took fails it.
class V70Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("v70_", {L"\\programs"});
    ASSERT_TRUE(v70btest::StartCore(dir_));
    testsupport::PluginHost::ClearRecords();
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(TestDll(), true, host_, boxes_, parent_));
  }
  void TearDown() override { v70btest::EndPanelTest(host_, boxes_, parent_); }
  testsupport::PluginHost::Started Start(uint8_t model = 0, int w = 0, int h = 0, bool lamps = false) {
    auto s = host_->StartPanel(parent_, model, 0, 0, w, h, lamps, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = testsupport::PluginHost::PanelWindow(parent_);
    return s;
  }
  std::map<std::wstring, std::wstring> State() { return v70btest::Fields(host_->Describe()); }
  // One field of the position page's "posfields" line, from its label to the next '|'.
  std::wstring PosField(const wchar_t* label) {
    const std::wstring f = State()[L"posfields"];
    const size_t at = f.find(label);
    return f.substr(at, f.find(L'|', at) - at);
  }
  // A press and release sent straight to the key, then this thread's queue pumped.
  void Click(int id) {
    HWND key = GetDlgItem(panel_, id);
    ASSERT_NE(key, nullptr) << id;
    SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    testsupport::PumpMessages();
  }
  std::wstring dir_;
  testsupport::PluginHost* host_ = nullptr;
  testsupport::MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

}  // namespace v70test
