// The Wine test bed (tools/prefix.sh): the prefix sees exactly the pinned fonts that tools/setup.sh
// installs, whatever else the host has; every Windows face the program, its dialogs and the panel
// ask for lands on a metric-compatible installed face; Chinese text renders under the Latin faces
// through font links; top-level windows are unmanaged.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

bool UnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string Narrow(const std::wstring& w) {
  std::string s(::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], (int)s.size(), nullptr, nullptr);
  if (!s.empty()) s.pop_back();
  return s;
}

int CALLBACK AddFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
  // Vertical ("@") twins come and go with their horizontal family.
  if (lf->lfFaceName[0] != L'@') reinterpret_cast<std::set<std::wstring>*>(param)->insert(lf->lfFaceName);
  return 1;
}

std::set<std::wstring> Families() {
  std::set<std::wstring> names;
  HDC dc = ::GetDC(nullptr);
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  ::EnumFontFamiliesExW(dc, &lf, AddFamily, reinterpret_cast<LPARAM>(&names), 0);
  ::ReleaseDC(nullptr, dc);
  return names;
}

// A 32-bit memory canvas with one font selected.
class Canvas {
 public:
  Canvas(const wchar_t* face, int height, int weight) {
    dc_ = ::CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = kW;
    bi.bmiHeader.biHeight = -kH;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bmp_ = ::CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    oldBmp_ = ::SelectObject(dc_, bmp_);
    font_ = ::CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, face);
    oldFont_ = ::SelectObject(dc_, font_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() {
    ::SelectObject(dc_, oldFont_);
    ::DeleteObject(font_);
    ::SelectObject(dc_, oldBmp_);
    ::DeleteObject(bmp_);
    ::DeleteDC(dc_);
  }
  // The installed face behind the selected font (its full name names the family it comes from).
  std::wstring FullName() const {
    UINT size = ::GetOutlineTextMetricsW(dc_, 0, nullptr);
    if (size == 0) return L"";
    std::vector<char> buf(size);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
    if (!::GetOutlineTextMetricsW(dc_, size, otm)) return L"";
    return reinterpret_cast<const wchar_t*>(buf.data() + reinterpret_cast<size_t>(otm->otmpFullName));
  }
  TEXTMETRICW Metrics() const {
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc_, &tm);
    return tm;
  }
  // The pixels of one string drawn black on white.
  std::vector<DWORD> Draw(const std::wstring& text) {
    std::fill(bits_, bits_ + kW * kH, 0x00FFFFFFu);
    ::GdiFlush();
    ::SetTextColor(dc_, RGB(0, 0, 0));
    ::SetBkMode(dc_, TRANSPARENT);
    ::TextOutW(dc_, 2, 2, text.c_str(), (int)text.size());
    ::GdiFlush();
    return std::vector<DWORD>(bits_, bits_ + kW * kH);
  }

 private:
  static constexpr int kW = 80, kH = 48;
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ oldBmp_ = nullptr, oldFont_ = nullptr;
  HFONT font_ = nullptr;
  DWORD* bits_ = nullptr;
};

int Ink(const std::vector<DWORD>& px) {
  return (int)std::count_if(px.begin(), px.end(), [](DWORD p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
}

class TestBed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UnderWine()) GTEST_SKIP() << "the test bed's settings are Wine's";
  }
};

TEST_F(TestBed, PrefixSeesOnlyThePinnedFonts) {
  // Pinned files, Wine's own fonts and the stand-in names; the panel font once a test installed it.
  const std::set<std::wstring> pinned = {
      L"Liberation Sans", L"Liberation Serif", L"Liberation Mono", L"WenQuanYi Micro Hei",
      L"WenQuanYi Micro Hei Mono", L"DejaVu Sans", L"Courier", L"Fixedsys", L"MS Sans Serif", L"Marlett",
      L"Small Fonts", L"Symbol", L"System", L"Tahoma", L"Webdings", L"Wingdings", L"Arial", L"Helvetica",
      L"Times New Roman", L"Courier New", L"Microsoft Sans Serif", L"Verdana", L"SimSun", L"宋体", L"NSimSun",
      L"新宋体", L"SimHei", L"黑体", L"Microsoft YaHei", L"微软雅黑", L"Microsoft YaHei UI", L"STHeiti",
      L"MS Gothic"};
  const std::set<std::wstring> optional = {L"White Rabbit"};
  const std::set<std::wstring> seen = Families();
  std::string list;
  for (const auto& name : seen) list += (list.empty() ? "" : ", ") + Narrow(name);
  printf("families the prefix sees: %s\n", list.c_str());
  for (const auto& name : seen) {
    EXPECT_TRUE(pinned.count(name) || optional.count(name)) << "a font from outside the pinned set: " << Narrow(name);
  }
  for (const auto& name : pinned) EXPECT_TRUE(seen.count(name)) << "missing: " << Narrow(name);
}

TEST_F(TestBed, WindowsFacesLandOnTheirStandIns) {
  struct Case {
    const wchar_t* asked;
    const wchar_t* installed;  // part of the full name of the face that draws
  };
  const Case cases[] = {
      {L"Arial", L"Liberation Sans"},
      {L"Times New Roman", L"Liberation Serif"},
      {L"Courier New", L"Liberation Mono"},
      {L"Microsoft Sans Serif", L"Liberation Sans"},
      {L"Tahoma", L"Tahoma"},
      {L"MS Shell Dlg", L"Tahoma"},
      {L"MS Shell Dlg 2", L"Tahoma"},
      {L"Verdana", L"DejaVu Sans"},
      {L"SimSun", L"Micro Hei"},
      {L"宋体", L"Micro Hei"},
      {L"NSimSun", L"Micro Hei"},
      {L"Microsoft YaHei", L"Micro Hei"},
      {L"Microsoft YaHei UI", L"Micro Hei"},
      {L"STHeiti", L"Micro Hei"},
      {L"MS Gothic", L"Micro Hei"},
  };
  for (const Case& c : cases) {
    Canvas canvas(c.asked, -20, FW_NORMAL);
    EXPECT_NE(canvas.FullName().find(c.installed), std::wstring::npos)
        << Narrow(c.asked) << " is drawn by " << Narrow(canvas.FullName());
  }
  // Arial's metrics, which window layouts and text measurements rest on: a bold Arial asked for
  // 20 px of character height gets exactly that.
  Canvas arial(L"Arial", -20, FW_BOLD);
  const TEXTMETRICW tm = arial.Metrics();
  EXPECT_EQ(20, tm.tmHeight - tm.tmInternalLeading);
}

TEST_F(TestBed, ChineseTextRendersUnderTheLatinFaces) {
  for (const wchar_t* face : {L"Arial", L"Tahoma", L"MS Shell Dlg", L"MS Shell Dlg 2", L"Microsoft Sans Serif",
                              L"Times New Roman", L"Courier New", L"Verdana", L"SimSun", L"Microsoft YaHei"}) {
    for (int weight : {FW_NORMAL, FW_BOLD}) {
      Canvas canvas(face, -20, weight);
      // Two different characters draw the same box where no face has them.
      const std::vector<DWORD> one = canvas.Draw(L"数"), other = canvas.Draw(L"控");
      EXPECT_NE(one, other) << Narrow(face) << " weight " << weight;
      EXPECT_GT(Ink(one), 60) << Narrow(face) << " weight " << weight;
    }
  }
}

TEST_F(TestBed, TopLevelWindowsAreUnmanaged) {
  wchar_t value[8] = L"";
  DWORD size = sizeof(value);
  ASSERT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed",
                                          RRF_RT_REG_SZ, nullptr, value, &size));
  EXPECT_STREQ(L"N", value);
}

// A program that crashes ends with its exception code, promptly: it neither waits on a debugger
// nor leaves its test hanging until the time limit.
TEST_F(TestBed, ACrashEndsTheProgramWithItsExceptionCode) {
  wchar_t cmd[] = L"cmd.exe /c pause";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;  // no handles: nothing of ours is handed on
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                               &si, &pi));
  // A thread that starts at address 0 faults at once, with no handler of its own.
  HANDLE thread = ::CreateRemoteThread(pi.hProcess, nullptr, 0, nullptr, nullptr, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  const DWORD waited = ::WaitForSingleObject(pi.hProcess, 30000);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(thread);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  EXPECT_EQ(WAIT_OBJECT_0, waited) << "the crashed program was held";
  // 32-bit Wine runs under qemu's user-mode emulation here, which hands Wine its faults without
  // the processor's trap number: Wine reports every one as an illegal instruction.
  const DWORD expected = sizeof(void*) == 4 ? (DWORD)EXCEPTION_ILLEGAL_INSTRUCTION : (DWORD)EXCEPTION_ACCESS_VIOLATION;
  EXPECT_EQ(expected, code);
}

}  // namespace
