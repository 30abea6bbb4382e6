// Every panel plug-in staged in the program folder's sysdlls, as the host meets it: loaded with
// LoadLibraryW, its seventeen entry points bound by their plain names, its menu built, and each
// model of its menu started with the host's six pointers and the real controller core, then
// stopped. Plug-ins are found in the folder, so a new one is covered as soon as it is staged; run
// in both builds, this is where a 32-bit plug-in's calling convention or record layout would show.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::PluginHost;

std::vector<std::wstring> StagedPlugins() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((testsupport::StageDir() + L"\\sysdlls\\*.dll").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(fd.cFileName);
  while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The core on a folder of the test's own: the language tables and the panel font of the program.
class Plugins : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::ScratchDir(L"plugin_contract");
    for (const wchar_t* sub : {L"\\language", L"\\font", L"\\programs"}) CreateDirectoryW((dir_ + sub).c_str(), nullptr);
    for (const wchar_t* f : {L"\\language\\strings_zh.ini", L"\\language\\strings_en.ini", L"\\font\\lcd.ttf"})
      CopyFileW((testsupport::StageDir() + f).c_str(), (dir_ + f).c_str(), FALSE);
    conTestSetProgPath(dir_.c_str());
    conTestSetStoreRoot(nullptr);
    conTestSetMachineKind(0);
    conSysInitializeSysController();
    uint32_t word = 0;
    ASSERT_TRUE(conInitializeController(&word));
    parent_ = PluginHost::CreateHostWindow(1000, 800);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    testsupport::PumpMessages();
    conSetSystemHwnd(nullptr);
    conQuitControllerThreads();
    conUninitializeController();
    conSysUninitializeSysController();
  }
  std::wstring dir_;
  HWND parent_ = nullptr;
};

TEST_F(Plugins, EveryStagedPluginBuildsItsMenuAndStartsEachOfItsModels) {
  const std::vector<std::wstring> plugins = StagedPlugins();
  ASSERT_FALSE(plugins.empty()) << "no plug-in staged in sysdlls";
  EXPECT_NE(std::find(plugins.begin(), plugins.end(), L"VantorV70B.dll"), plugins.end());
  for (const std::wstring& name : plugins) {
    SCOPED_TRACE(Narrow(name));
    PluginHost host(testsupport::StageDir() + L"\\sysdlls\\" + name);
    ASSERT_TRUE(host.Loaded());
    EXPECT_TRUE(host.Missing().empty());
    EXPECT_EQ(host.sysTestCommand, nullptr) << "a shipped plug-in has no inspection export";

    SysPluginInfo info;
    std::memset(&info, 0xCD, sizeof info);
    PluginHost::ClearRecords();
    host.MenuOrder(true, &info);
    const size_t familyLength = wcsnlen(info.family, 32);
    EXPECT_GT(familyLength, 0u);
    EXPECT_LT(familyLength, 32u) << "the family caption is zero-terminated";
    ASSERT_GT(info.count, 0) << "a plug-in offers at least one model";
    ASSERT_NE(info.entries, nullptr);
    std::set<int> models;
    for (int i = 0; i < info.count; ++i) {
      const SysModelEntry& e = info.entries[i];
      const size_t n = wcsnlen(e.name, 16);
      EXPECT_GT(n, 0u) << i;
      EXPECT_LT(n, 16u) << "entry " << i << " is zero-terminated";
      models.insert(e.subSysId);
    }
    delete[] info.entries;

    for (int model : models) {
      SCOPED_TRACE(model);
      auto s = host.StartPanel(parent_, static_cast<uint8_t>(model), 0, 0, 0, 0, true,
                               conGetController(conSysGetSysController()));
      host.PumpAsHost();
      ASSERT_NE(s.panel, nullptr);
      HWND panel = PluginHost::PanelWindow(parent_);
      EXPECT_TRUE(IsWindow(panel));
      EXPECT_NE(s.childRectResult, 0);
      EXPECT_GT(s.childRect.right - s.childRect.left, 100);
      EXPECT_GT(s.childRect.bottom - s.childRect.top, 100);
      // Whatever lamps the start reported came through the callback whole.
      for (const auto& r : PluginHost::s_lamps) {
        EXPECT_EQ(r.reserved1, 0);
        EXPECT_EQ(r.on & ~1, 0) << int(r.code);
      }
      PluginHost::ClearRecords();
      host.StopPanel();
      testsupport::PumpMessages();
      EXPECT_FALSE(IsWindow(panel));
      EXPECT_EQ(host.sysGetSYSInstance(), nullptr);
    }
  }
}

}  // namespace
