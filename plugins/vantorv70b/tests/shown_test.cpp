// What the Vantor panels show is true and readable, through the real plug-in and core in the test
// host: each operator key shows its picture above its caption; the run lamp, the spindle keys and
// the rates follow the core; each text has one form; the feed caption follows the mode on every
// page; the alarm line is whole, in the page's text size. Read back through the inspection export
// and the drawn pixels; the screenshots vantor_<panel>_*.bmp are kept to be looked at.
#include <gtest/gtest.h>
#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using v70btest::ControlRect;

using testsupport::PluginHost;
using v70btest::Narrow;
using v70btest::Section;

enum Model : uint8_t { kV50E = 0, kV70B = 1, kV70C = 2, kV70I = 3 };
const wchar_t* const kNames[] = {L"V50E", L"V70B", L"V70C", L"V70I"};

enum Key {
  kF5 = 2006, kSet = 2046, kEdit = 3031, kAuto = 3032, kMdi = 3033, kRef = 3034, kJog = 3036, kStep = 3013,
  kCw = 3009, kStop = 3008, kFeedPlus = 3056, kPowerOn = 3050, kCycleStart = 3053,
};

// The text of a described cell ("name r,c<TAB>text<TAB>...") or "<none>".
std::wstring CellOf(const std::wstring& section, const std::wstring& cell) {
  const std::wstring head = L"\n" + cell + L"\t";
  size_t at = section.find(head);
  if (at == std::wstring::npos) return L"<none>";
  at += head.size();
  return section.substr(at, section.find_first_of(L"\t\n", at) - at);
}

struct Shot {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  bool Take(HWND hwnd) { return testsupport::CaptureClient(hwnd, w, h, px); }
  COLORREF At(int x, int y) const {
    DWORD v = px[static_cast<size_t>(y) * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
};

int Distance(COLORREF a, COLORREF b) {
  return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) + abs(GetBValue(a) - GetBValue(b));
}

class Shown : public ::testing::TestWithParam<uint8_t> {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("shown_", {L"\\programs", L"\\ncdata"});
    testsupport::WriteAll(dir_ + L"\\programs\\O0123.cnc", "O0123\r\nG00 X10.\r\nM30\r\n%");
    // G54 on the bar's face, where the tool's point meets it (machine X-200 Z-100).
    testsupport::WriteAll(dir_ + L"\\ncdata\\workcoord.ini", "[WORK]\r\nG54=-200,0,-100\r\n");
    ASSERT_TRUE(v70btest::StartCore(dir_));
    v70btest::SetBar50x100();
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70btest::TestDll(), false, host_, boxes_, parent_));
  }
  void TearDown() override {
    conOnReset();
    testsupport::PumpUntil([] { return !conIsAutoRun(); });
    conTestSetTimeScale(1);
    v70btest::EndPanelTest(host_, boxes_, parent_);
  }
  void Start() {
    host_->StartPanel(parent_, GetParam(), 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
    if (conIsEStop()) conEmergencyStop();
    Click(kPowerOn);
    host_->PumpAsHost();
    ASSERT_TRUE(conIsPowerOn());
  }
  void Click(int id) {
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    host_->PumpAsHost();
    testsupport::PumpMessages();
  }
  // Lets the core's notices reach the panel: those about what this thread asked of it, and those
  // of a tick that has ended (the tick holds the core while it posts), are in the queue already.
  void Settle() {
    testsupport::PumpMessages();
    host_->PumpAsHost();
  }
  std::wstring Describe() { return host_->Describe(); }
  std::wstring Runinfo(const wchar_t* cell) { return CellOf(Section(Describe(), L"runinfo"), cell); }
  std::wstring Title(int n) {
    return CellOf(Section(Describe(), L"title"), L"cell 0," + std::to_wstring(n));
  }
  std::wstring Leds() { return v70btest::Fields(Describe())[L"leds"]; }
  bool Lit(int id) { return (L" " + Leds()).find(L" " + std::to_wstring(id) + L" ") != std::wstring::npos; }
  void Save(const wchar_t* what) {
    const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
    CreateDirectoryW(shots.c_str(), nullptr);
    EXPECT_TRUE(testsupport::SaveClientBmp(panel_, shots + L"\\vantor_" + kNames[GetParam()] + L"_" + what + L".bmp"));
  }
  // Analyses and runs `program` in AUTO until the core says it ended (or `until` holds).
  bool Run(const wchar_t* program, const std::function<bool()>& until = nullptr) {
    conSysModeSelect(2);
    const int kind = 0;
    // A program the analysis refuses raises its alarm without a run.
    if (conSysAnalysis(&kind, L"O0100", program))
      conOnCycStart();
    else if (!until)
      return false;
    return testsupport::PumpUntil(
        [&] {
          Settle();
          return until ? until() : !conIsAutoRun();
        },
        60000);
  }

  std::wstring dir_;
  PluginHost* host_ = nullptr;
  testsupport::MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

std::string ModelName(const ::testing::TestParamInfo<uint8_t>& info) { return Narrow(kNames[info.param]); }

// Each operator key shows its picture above its caption: the key's top rows hold ink (a caption
// alone sits lower, centred), and keys of different pictures look different there.
using KeyPictures = Shown;
TEST_P(KeyPictures, EachOperatorKeyShowsItsPicture) {
  ASSERT_NO_FATAL_FAILURE(Start());
  static const struct {
    int id;
    const char* picture;
  } kKeys[] = {
      {3006, "reset"}, {3031, "edit"}, {3032, "Auto"}, {3036, "jog"}, {3034, "ref"}, {3033, "mdi"}, {3058, "hnd"},
      {3038, "skip"}, {3039, "sbk"}, {3042, "mlock"}, {3041, "mst"}, {3040, "dry"}, {3043, "f0"}, {3044, "25p"},
      {3045, "50p"}, {3046, "100p"}, {3054, "opt"}, {3013, "inc"}, {3030, "left"}, {3022, "right"}, {3027, "down"},
      {3025, "up"}, {3026, "rapid"}, {3020, "cool"}, {3019, "lub"}, {3015, "spinc"}, {3021, "tool"}, {3009, "cw"},
      {3007, "ccw"}, {3008, "stop"}, {3012, "rtsp"}, {3010, "rtsp"}, {3056, "rtfd"}, {3057, "rtfd"}, {3018, "rtrp"},
      {3016, "rtrp"}, {3047, "cycstart"}, {3048, "cycstop"},
  };
  std::map<std::string, std::set<std::basic_string<DWORD>>> looks;  // picture -> top rows seen
  int shown = 0;
  for (const auto& k : kKeys) {
    HWND key = GetDlgItem(panel_, k.id);
    if (!key || !IsWindowVisible(key)) continue;
    ++shown;
    Shot s;
    ASSERT_TRUE(s.Take(key)) << k.id;
    // The face: the key's lower corner inside its edges.
    const COLORREF face = s.At(4, s.h - 4);
    int ink = 0;
    std::basic_string<DWORD> band;
    // The top rows, right of the lamp and inside the edges.
    for (int y = 2; y < 9; ++y)
      for (int x = 9; x < s.w - 3; ++x) {
        const bool mark = Distance(s.At(x, y), face) > 150;
        ink += mark;
        band += mark ? 1u : 0u;
      }
    EXPECT_GT(ink, 5) << k.id << " (" << k.picture << ") shows no picture above its caption";
    looks[k.picture].insert(band);
  }
  EXPECT_GE(shown, 30);
  // Different pictures, different marks (keys of one picture may differ by their width only).
  std::set<std::basic_string<DWORD>> all;
  size_t bands = 0;
  for (const auto& l : looks) {
    bands += l.second.size();
    all.insert(l.second.begin(), l.second.end());
  }
  EXPECT_EQ(all.size(), bands) << "two keys of different pictures look alike";
  Save(L"keys");
}
INSTANTIATE_TEST_SUITE_P(Panels, KeyPictures, ::testing::Values(kV70B, kV70C, kV70I), ModelName);

bool ClockForm(const std::wstring& t) {  // "00H00M00S"
  return t.size() == 9 && iswdigit(t[0]) && iswdigit(t[1]) && t[2] == L'H' && iswdigit(t[3]) && iswdigit(t[4]) &&
         t[5] == L'M' && iswdigit(t[6]) && iswdigit(t[7]) && t[8] == L'S';
}

// Per panel: the cell of the actual rate, the cycle time, the feed box unit ("" none).
struct Cells {
  const wchar_t* actual;
  const wchar_t* still;  // what it reads while nothing moves
  const wchar_t* cycle;
  const wchar_t* unit;
};
Cells CellsOf(uint8_t model) {
  switch (model) {
    case kV50E: return {nullptr, nullptr, L"v50 7,1", nullptr};
    case kV70B: return {L"value 1,1", L"0.00", L"value 6,1", nullptr};
    default: return {L"feedbox 0,0", L"F0", L"value 6,1", L"feedbox 1,1"};
  }
}

// The texts and lamps of every panel at power on, in JOG, with the spindle turned by its keys,
// and through a program run by the real core to its M30.
using Texts = Shown;
TEST_P(Texts, AndLampsFollowTheCore) {
  const uint8_t model = GetParam();
  const Cells cells = CellsOf(model);
  ASSERT_NE(conSysOpenNCForFormattedStr(L"O0123", 123, 0), nullptr);
  ASSERT_NO_FATAL_FAILURE(Start());
  // Power on: nothing has run, nothing moves, the cycle time has its one form.
  if (model == kV50E) {
    EXPECT_EQ(Title(4), L"") << "no run has finished at power on";
    EXPECT_EQ(Runinfo(L"v50 3,1"), L"0");
  }
  EXPECT_TRUE(ClockForm(Runinfo(cells.cycle))) << Narrow(Runinfo(cells.cycle));
  if (cells.actual) {
    EXPECT_EQ(Runinfo(cells.actual), cells.still);
  }
  if (model == kV70B) {
    EXPECT_EQ(Title(1), L"O0123");
    EXPECT_EQ(Title(2), L"N00000");
    EXPECT_EQ(CellOf(Section(Describe(), L"pos"), L"single 0,1"), Title(2)) << "one block-number form";
  }
  // JOG: the jog rate is per minute; an override change moves nothing.
  Click(kJog);
  Settle();
  if (cells.unit) {
    EXPECT_EQ(Runinfo(cells.unit), L"mm/min");
  }
  Click(kFeedPlus);
  Settle();
  if (cells.actual) {
    EXPECT_EQ(Runinfo(cells.actual), cells.still) << "the override alone moves no axis";
  }
  // The spindle keys: the LEDs and the programmed speed follow the core.
  Click(kCw);
  Settle();
  EXPECT_TRUE(conIsMSRotating());
  EXPECT_TRUE(Lit(kCw));
  if (model == kV50E) {
    EXPECT_EQ(Runinfo(L"v50 3,1"), L"60") << "the speed power on sets, not a feed";
  }
  Click(kStop);
  Settle();
  EXPECT_FALSE(Lit(kCw));
  // A run to M30: the run lamp while the axes move, the actual rate while they move only.
  if (model == kV70C || model == kV70I) {
    Click(kMdi);
    EXPECT_EQ(Title(2), L"O0000") << "the MDI block is not the program open";
  }
  conTestSetTimeScale(4);
  // The feed crawls at a 1 % override until the lamp and the rate have been seen, however slow
  // the machine; then it goes on at the rate the keys set.
  const double rate = conGetFeedRate(), crawl = 0.01;
  conSetFeedrate(&crawl);
  bool sawRun = false, sawRate = false;
  ASSERT_TRUE(Run(L"N10 G54 G00 X100. Z50. M03 S500\r\nN20 G98 G01 Z40. F300\r\nN30 M30\r\n", [&] {
    const std::wstring d = Describe();
    if (conIsAutoRun()) {
      if (model == kV70I) sawRun |= v70btest::Fields(d)[L"strip"].find(L"RUN1") != std::wstring::npos;
      if (cells.actual) sawRate |= CellOf(Section(d, L"runinfo"), cells.actual) != cells.still;
      if ((model != kV70I || sawRun) && (!cells.actual || sawRate) && conGetFeedRate() != rate) conSetFeedrate(&rate);
    }
    return !conIsAutoRun();
  }));
  conSetFeedrate(&rate);
  Settle();
  Save(L"after_m30");
  if (model == kV70I) {
    EXPECT_TRUE(sawRun) << "RUN lamp dark during the run";
    EXPECT_NE(v70btest::Fields(Describe())[L"strip"].find(L"RUN0"), std::wstring::npos);
  }
  if (cells.actual) {
    EXPECT_TRUE(sawRate) << "no actual rate while the axes moved";
    EXPECT_EQ(Runinfo(cells.actual), cells.still) << "the run ended: nothing moves";
  }
  EXPECT_TRUE(ClockForm(Runinfo(cells.cycle))) << Narrow(Runinfo(cells.cycle));
  // The spindle LEDs say what the core says after M30.
  EXPECT_EQ(Lit(kCw), conIsMSRotating());
  EXPECT_TRUE(Lit(kStop) || conIsMSRotating());
  if (model == kV50E) {
    EXPECT_EQ(Runinfo(L"v50 3,1") == L"0", !conIsMSRotating()) << Narrow(Runinfo(L"v50 3,1"));
    // The value column ends inside the page: its right-aligned values are not cut.
    const std::wstring d = Describe();
    const std::wstring head = L"[runinfo] hwnd=";
    const size_t at = d.find(head);
    ASSERT_NE(at, std::wstring::npos);
    HWND page = reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoull(d.c_str() + at + head.size(), nullptr, 16)));
    ASSERT_TRUE(IsWindow(page));
    Shot p;
    ASSERT_TRUE(p.Take(page));
    int inside = 0, atEdge = 0;
    for (int y = 8; y < p.h / 2; ++y) {
      inside += p.At(p.w - 8, y) == RGB(0x43, 0x9C, 0xC5);
      atEdge += p.At(p.w - 1, y) == RGB(0x43, 0x9C, 0xC5) || p.At(p.w - 1, y) == RGB(0xC8, 0xC8, 0x32);
    }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(atEdge, 0) << "the value column runs to the page's edge";
  }
  if (model == kV70B) {
    EXPECT_EQ(Title(2), L"N00030");
    EXPECT_EQ(CellOf(Section(Describe(), L"pos"), L"single 0,1"), L"N00030");
  }
}
INSTANTIATE_TEST_SUITE_P(Panels, Texts, ::testing::Values(kV50E, kV70B, kV70C, kV70I), ModelName);

// The V70B's setting page keeps no mode of its own: the run information beside it still names
// the rate of each mode chosen there.
using SettingPage = Shown;
TEST_P(SettingPage, FeedCaptionFollowsTheMode) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Click(kAuto);
  Click(kSet);
  ASSERT_EQ(v70btest::Fields(Describe())[L"page"], L"6");
  const struct {
    int key;
    const wchar_t* label;
  } steps[] = {{kRef, L"手动速率:"}, {kStep, L"单步速率:"}, {kRef, L"手动速率:"}};
  for (const auto& st : steps) {
    Click(st.key);
    EXPECT_EQ(Runinfo(L"value 0,0"), st.label) << st.key;
  }
}
INSTANTIATE_TEST_SUITE_P(Panels, SettingPage, ::testing::Values(kV70B), ModelName);

// The reference lamps stand whole on the panel with their axis letters under them (V70I: its lamp
// strip), and the soft keys F1 to F5 carry their names.
using Labels = Shown;
TEST_P(Labels, LampsAndSoftKeysAreNamed) {
  const uint8_t model = GetParam();
  host_->StartPanel(parent_, model, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
  testsupport::PumpMessages();
  panel_ = PluginHost::PanelWindow(parent_);
  ASSERT_NE(panel_, nullptr);
  Shot s;
  ASSERT_TRUE(s.Take(panel_));
  if (model != kV70I) {
    for (int i = 0; i < 4; ++i) {
      const int id = 4000 + i;
      HWND lamp = GetDlgItem(panel_, id);
      ASSERT_NE(lamp, nullptr) << id;
      EXPECT_TRUE(IsWindowVisible(lamp)) << id;
      const RECT r = ControlRect(panel_, id);
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= s.w && r.bottom <= s.h) << id << " outside the panel";
      // The dark lamp's green shows at its centre: nothing covers it.
      const COLORREF c = s.At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      EXPECT_GT(GetGValue(c), GetRValue(c) + 20) << id << " is covered";
      // Its letter under it.
      int ink = 0;
      for (int y = r.bottom; y < r.bottom + (r.bottom - r.top) + 3 && y < s.h; ++y)
        for (int x = r.left - 6; x < r.right + 6; ++x) {
          const COLORREF p = s.At(x, y);
          ink += GetRValue(p) > 180 && GetGValue(p) > 180 && GetBValue(p) > 180;
        }
      EXPECT_GT(ink, 3) << "no axis letter under lamp " << id;
    }
  }
  if (model == kV70B) {  // the others name them in the soft-key row on the screen
    for (int id = 2002; id <= 2006; ++id) {
      HWND key = GetDlgItem(panel_, id);
      ASSERT_NE(key, nullptr) << id;
      Shot k;
      ASSERT_TRUE(k.Take(key));
      const COLORREF face = k.At(3, k.h / 2);
      int ink = 0, bottom = -1;
      // Inside the key's edge lines (two dark rows at the bottom).
      for (int y = 1; y < k.h - 2; ++y)
        for (int x = 3; x < k.w - 3; ++x)
          if (Distance(k.At(x, y), face) > 200) {
            ++ink;
            bottom = y;
          }
      EXPECT_GT(ink, 8) << "soft key F" << id - 2001 << " has no name";
      int top = -1;
      for (int y = 1; y < k.h - 2 && top < 0; ++y)
        for (int x = 3; x < k.w - 3; ++x)
          if (Distance(k.At(x, y), face) > 200) top = y;
      // A whole name leaves a clear row inside the key above and below it; a cut one fills it.
      EXPECT_GE(top, 2) << "soft key F" << id - 2001 << "'s name is larger than the key";
      EXPECT_LE(bottom, k.h - 5) << "soft key F" << id - 2001 << "'s name is cut at the bottom";
    }
  }
  Save(L"panel");
}
INSTANTIATE_TEST_SUITE_P(Panels, Labels, ::testing::Values(kV50E, kV70B, kV70C, kV70I), ModelName);

// The alarm line is whole on every panel, in the page's text size at least, white on dark red;
// where the title line is short it wraps, and the title grows over the page while it lasts.
using AlarmLine = Shown;
TEST_P(AlarmLine, IsWholeAndReadable) {
  ASSERT_NO_FATAL_FAILURE(Start());
  conTestSetTimeScale(100);
  conTestSetMachinePos(0, 0);
  conTestSetMachinePos(2, 0);
  ASSERT_TRUE(Run(L"G21 G99\r\nG01 X20. Z-10. F0.2\r\nM30\r\n", [] {
    wchar_t info[256];
    return conGetAlarmInfo(info, 256) > 0;
  }));
  Settle();
  const std::wstring title = Section(Describe(), L"title");
  const std::map<std::wstring, std::wstring> f = v70btest::Fields(title, L"=\t");
  ASSERT_NE(f.at(L"alarm").find(L"O0100 第2行"), std::wstring::npos) << Narrow(f.at(L"alarm"));
  int shown = 0, lines = 0, lineHeight = 0, height = 0;
  ASSERT_EQ(swscanf(f.at(L"banner").c_str(), L"%d,%d,%d,%d", &shown, &lines, &lineHeight, &height), 4);
  EXPECT_EQ(shown, 1);
  EXPECT_GE(lines, 1);
  EXPECT_GE(lineHeight, 15) << "smaller than the page's text";
  EXPECT_GE(height, lines * lineHeight) << "a line of the alarm is cut";
  // The pixels: every line holds white ink on the dark red, and the ink is as tall as text.
  HWND page = nullptr;
  for (HWND w = GetWindow(panel_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (GetDlgItem(w, 1058)) page = w;
  ASSERT_NE(page, nullptr);
  Shot s;
  ASSERT_TRUE(s.Take(GetDlgItem(page, 1058)));
  EXPECT_EQ(s.At(s.w - 2, s.h - 2), RGB(120, 0, 0));
  for (int l = 0; l < lines; ++l) {
    int top = -1, bottom = -1, right = -1;
    for (int y = 1 + l * lineHeight; y < 1 + (l + 1) * lineHeight && y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const COLORREF c = s.At(x, y);
        if (GetRValue(c) < 230 || GetGValue(c) < 230 || GetBValue(c) < 230) continue;
        if (top < 0) top = y;
        bottom = y;
        right = std::max(right, x);
      }
    EXPECT_GE(bottom - top + 1, 10) << "line " << l << " has no text of the page's size";
    EXPECT_LT(right, s.w - 2) << "line " << l << " runs out of the line";
  }
  Save(L"alarm");
  conOnReset();
  Settle();
  const std::wstring after = v70btest::Fields(Section(Describe(), L"title"), L"=\t")[L"banner"];
  EXPECT_EQ(after.substr(0, 2), L"0,") << Narrow(after);
}
INSTANTIATE_TEST_SUITE_P(Panels, AlarmLine, ::testing::Values(kV50E, kV70B, kV70C, kV70I), ModelName);

}  // namespace
