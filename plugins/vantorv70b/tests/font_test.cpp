// The panel font "White Rabbit" (font\lcd.ttf of the program folder) as the panel's start-up
// installs it. Runs only in a throw-away copy of the Wine prefix (tools/with-scratch-prefix.sh):
// it removes the font from that prefix's font folder and font key first.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;

const wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const wchar_t kValue[] = L"White Rabbit (TrueType)";

std::wstring InstalledFile() {
  wchar_t windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  return std::wstring(windows) + L"\\Fonts\\lcd.ttf";
}

bool Installed() { return GetFileAttributesW(InstalledFile().c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring RegistryValue() {
  wchar_t data[64] = {};
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kFontsKey, kValue, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return L"<none>";
  return data;
}

// Whether a font made with the face gets that face (GDI substitutes a missing one).
bool FaceUsable() {
  HFONT font = CreateFontW(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"White Rabbit");
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  wchar_t face[64] = {};
  GetTextFaceW(dc, 64, face);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return std::wstring(face) == L"White Rabbit";
}

int g_fontChanges = 0;
LRESULT CALLBACK CountFontChanges(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_FONTCHANGE) ++g_fontChanges;
  return DefWindowProcW(h, m, w, l);
}

class PanelFont : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* throwaway = std::getenv("LATHE_THROWAWAY_PREFIX");
    if (!throwaway || std::string(throwaway) != "1") GTEST_SKIP() << "needs a throw-away Wine prefix";
    RemoveFontResourceW(InstalledFile().c_str());
    DeleteFileW(InstalledFile().c_str());
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kFontsKey, kValue);
    dir_ = v70btest::ProgramFolder("v70b_font_");
    ASSERT_TRUE(v70btest::StartCore(dir_));
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountFontChanges;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FontChangeCounter";
    RegisterClassW(&wc);
    listener_ = CreateWindowExW(0, L"FontChangeCounter", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    parent_ = PluginHost::CreateHostWindow(1000, 800);
    g_fontChanges = 0;
  }
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    if (listener_) DestroyWindow(listener_);
    v70btest::StopCore();
  }
  // One plug-in start and stop, as the host does at each panel start; answers the font source
  // the panel reported (0 none, 1 machine-wide, 2 this program only).
  int StartAndStop(int elevated, int failStep) {
    PluginHost host(v70btest::TestDll());
    EXPECT_TRUE(host.Loaded());
    host.Command(L"font-elevated", elevated);
    host.Command(L"font-fail", failStep);
    host.StartPanel(parent_, 1);
    std::wstring d = host.Describe();
    usable_ = FaceUsable();
    host.StopPanel();
    size_t at = d.find(L"font=");
    return at == std::wstring::npos ? -1 : _wtoi(d.c_str() + at + 5);
  }
  std::wstring dir_;
  HWND listener_ = nullptr, parent_ = nullptr;
  bool usable_ = false;
};

// Run first: the machine-wide install below leaves the face loaded in this process.
TEST_F(PanelFont, UnelevatedStartUsesAPrivateFontWithoutBoxes) {
  MessageBoxRecorder boxes;
  EXPECT_EQ(StartAndStop(/*elevated=*/0, 0), 2);
  EXPECT_TRUE(usable_);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_FALSE(Installed());
  EXPECT_EQ(RegistryValue(), L"<none>");
  EXPECT_EQ(g_fontChanges, 0);
}

TEST_F(PanelFont, AFailureAfterTheCopyIsShownAndUndone) {
  for (int step : {5, 6, 7}) {
    MessageBoxRecorder boxes;
    EXPECT_EQ(StartAndStop(-1, step), 2) << step;
    ASSERT_EQ(boxes.boxes.size(), 1u) << step;
    EXPECT_EQ(boxes.boxes[0].caption, L"提示");
    EXPECT_EQ(boxes.boxes[0].type, static_cast<UINT>(MB_ICONHAND | MB_OK));
    EXPECT_TRUE(usable_) << step;
    // Not counted as installed: the next start tries again.
    EXPECT_FALSE(Installed()) << step;
  }
  EXPECT_EQ(g_fontChanges, 0);
}

TEST_F(PanelFont, FirstStartInstallsSecondDoesNothing) {
  MessageBoxRecorder boxes;
  EXPECT_EQ(StartAndStop(-1, 0), 1);
  EXPECT_TRUE(usable_);
  EXPECT_TRUE(Installed());
  EXPECT_EQ(RegistryValue(), L"lcd.ttf");
  EXPECT_GE(g_fontChanges, 1);
  EXPECT_TRUE(boxes.boxes.empty());

  // Whatever the registry holds, a present file means installed: nothing is copied or written.
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kFontsKey, kValue);
  HANDLE f = CreateFileW(InstalledFile().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME old = {0x10000000, 0x01C00000};
  SetFileTime(f, nullptr, nullptr, &old);
  CloseHandle(f);
  g_fontChanges = 0;
  EXPECT_EQ(StartAndStop(-1, 0), 1);
  EXPECT_EQ(RegistryValue(), L"<none>");
  EXPECT_EQ(g_fontChanges, 0);
  WIN32_FILE_ATTRIBUTE_DATA a{};
  GetFileAttributesExW(InstalledFile().c_str(), GetFileExInfoStandard, &a);
  EXPECT_EQ(a.ftLastWriteTime.dwHighDateTime, old.dwHighDateTime);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
