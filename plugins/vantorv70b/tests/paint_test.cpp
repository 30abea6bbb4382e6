// What the Vantor panels print and draw on their keys, read from the pixels: the names of the
// power and cycle keys, the axis letters, tick marks and ruler under the axis lamps, the names of
// the override keys, and the MDI keys' two captions each in its own part of the key.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using v70btest::ControlRect;

using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;

struct Model {
  uint8_t byte;
  const char* name;
  bool axisCaptions;  // V70B and V70C print X, Y, Z, 4th under their lamps
};
const Model kModels[] = {{0, "v50e", false}, {1, "v70b", true}, {2, "v70c", true}, {3, "v70i", false}};

// One capture of a window's client area.
struct Shot {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  bool Take(HWND hwnd) { return testsupport::CaptureClient(hwnd, w, h, px); }
  COLORREF At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
    DWORD v = px[static_cast<size_t>(y) * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // White caption ink (anti-aliased edges count from a light grey on).
  bool White(int x, int y) const {
    COLORREF c = At(x, y);
    return c != CLR_INVALID && GetRValue(c) > 180 && GetGValue(c) > 180 && GetBValue(c) > 180;
  }
  // The white pixels of a rectangle as a mask, row by row.
  std::string WhiteMask(const RECT& r) const {
    std::string m;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) m += White(x, y) ? '#' : '.';
    return m;
  }
  int WhiteCount(const RECT& r) const {
    int n = 0;
    for (char c : WhiteMask(r)) n += c == '#';
    return n;
  }
};

bool Visible(HWND panel, int id) {
  HWND c = GetDlgItem(panel, id);
  return c && IsWindowVisible(c);
}

// The strip of panel above a control (or a pair of controls side by side) where its name stands:
// 15 pixels high, the keys' width and 18 pixels more on each side.
RECT BandAbove(HWND panel, int first, int last) {
  RECT a = ControlRect(panel, first), b = ControlRect(panel, last);
  return {a.left - 18, a.top - 15, b.right + 18, a.top - 1};
}

// The band under an axis lamp: as high as the lamp and 3 pixels more.
RECT BandBelow(HWND panel, int id) {
  RECT r = ControlRect(panel, id);
  const int h = r.bottom - r.top;
  return {r.left - 18, r.bottom, r.right + 18, r.bottom + h + 3};
}

class VantorPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("paint_", {L"\\programs"});
    ASSERT_TRUE(v70btest::StartCore(dir_));
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(v70btest::TestDll(), false, host_, boxes_, parent_));
  }
  void TearDown() override {
    if (conIsPowerOn()) conOnPowerOnControllor(0);
    v70btest::EndPanelTest(host_, boxes_, parent_);
  }
  HWND Start(uint8_t model) {
    host_->StartPanel(parent_, model, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    return PluginHost::PanelWindow(parent_);
  }
  void Click(HWND panel, int id) {
    HWND key = GetDlgItem(panel, id);
    ASSERT_NE(key, nullptr) << id;
    PostMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    testsupport::PumpMessages();
  }
  std::wstring dir_;
  PluginHost* host_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
};

TEST_F(VantorPaint, PowerCycleOverrideAndAxisCaptionsArePrintedOnEveryPanel) {
  for (const Model& m : kModels) {
    SCOPED_TRACE(m.name);
    HWND panel = Start(m.byte);
    ASSERT_NE(panel, nullptr);
    Shot s;
    ASSERT_TRUE(s.Take(panel));
    // The power and cycle keys: a name over each, and the two green keys (power on, cycle
    // start) and the two red ones (power off, cycle stop) named apart.
    std::string masks[4];
    const int keys[4] = {3050, 3051, 3052, 3053};
    for (int i = 0; i < 4; ++i) {
      const RECT band = BandAbove(panel, keys[i], keys[i]);
      EXPECT_GT(s.WhiteCount(band), 12) << keys[i];
      RECT centred = ControlRect(panel, keys[i]);
      const int cx = (centred.left + centred.right) / 2;
      masks[i] = s.WhiteMask({cx - 30, band.top, cx + 30, band.bottom});
    }
    EXPECT_NE(masks[0], masks[3]) << "power on and cycle start read the same";
    EXPECT_NE(masks[1], masks[2]) << "power off and cycle stop read the same";
    // The override keys: a name over each +/- pair (side by side, or one above the other on the
    // V50E), where the panel has the pair.
    int named = 0;
    for (auto pair : {std::make_pair(3012, 3010), std::make_pair(3056, 3057), std::make_pair(3018, 3016)}) {
      if (!Visible(panel, pair.first)) continue;
      ++named;
      RECT first = ControlRect(panel, pair.first), second = ControlRect(panel, pair.second);
      const int last = first.top == second.top ? pair.second : pair.first;
      EXPECT_GT(s.WhiteCount(BandAbove(panel, pair.first, last)), 20) << pair.first;
    }
    EXPECT_GE(named, 2);
    // Axis letters, tick marks and the ruler.
    const RECT lamp0 = ControlRect(panel, 4000), lamp3 = ControlRect(panel, 4003);
    for (int i = 0; i < 4; ++i) {
      const RECT band = BandBelow(panel, 4000 + i);
      if (m.axisCaptions) {
        EXPECT_GT(s.WhiteCount(band), 3) << "lamp " << 4000 + i;
      }
    }
    if (m.axisCaptions) {
      EXPECT_NE(s.WhiteMask(BandBelow(panel, 4000)), s.WhiteMask(BandBelow(panel, 4002))) << "X and Z read the same";
      for (int i = 0; i < 4; ++i) {
        const RECT r = ControlRect(panel, 4000 + i);
        EXPECT_TRUE(s.White((r.left + r.right) / 2, r.top + 29)) << "tick under lamp " << 4000 + i;
      }
      const int x0 = (lamp0.left + lamp0.right) / 2, x1 = (lamp3.left + lamp3.right) / 2;
      for (int x : {x0, (x0 + x1) / 2, x1 - 1}) EXPECT_TRUE(s.White(x, lamp0.top + 33)) << "ruler at " << x;
      EXPECT_FALSE(s.White(x1 + 3, lamp0.top + 33)) << "the ruler ends at the last lamp";
    }
    // Powered, as a trainee sees it.
    Click(panel, 3050);  // its notices come from this thread: the click's pump has handled them
    const std::wstring shots = testsupport::BinaryDir() + L"\\screenshots";
    CreateDirectoryW(shots.c_str(), nullptr);
    std::wstring name(m.name, m.name + strlen(m.name));
    EXPECT_TRUE(testsupport::SaveClientBmp(panel, shots + L"\\" + name + L"_panel_power_on.bmp"));
    Click(panel, 3051);
    host_->StopPanel();
    testsupport::PumpMessages();
  }
}

// Caption ink on a key face: pixels much darker than the face, inside the key's edge lines.
RECT InkBox(HWND key, const std::wstring& text, int* count) {
  SetWindowTextW(key, text.c_str());
  Shot s;
  s.Take(key);
  const COLORREF face = s.At(4, s.h - 5);
  const int faceLight = GetRValue(face) + GetGValue(face) + GetBValue(face);
  RECT box = {s.w, s.h, -1, -1};
  *count = 0;
  // The black edge lines on the right and at the bottom are not ink.
  for (int y = 2; y < s.h - 1; ++y)
    for (int x = 2; x < s.w - 1; ++x) {
      COLORREF c = s.At(x, y);
      const int light = GetRValue(c) + GetGValue(c) + GetBValue(c);
      if (light > faceLight - 150 || light < 40) continue;
      ++*count;
      box.left = (std::min)(box.left, static_cast<LONG>(x));
      box.top = (std::min)(box.top, static_cast<LONG>(y));
      box.right = (std::max)(box.right, static_cast<LONG>(x + 1));
      box.bottom = (std::max)(box.bottom, static_cast<LONG>(y + 1));
    }
  return box;
}

TEST_F(VantorPaint, EachTwoCaptionMdiKeyShowsBothCaptionsApart) {
  for (const Model& m : kModels) {
    if (m.byte == 0) continue;  // the V50E's keys are operator keys
    SCOPED_TRACE(m.name);
    HWND panel = Start(m.byte);
    ASSERT_NE(panel, nullptr);
    int keys = 0;
    std::vector<int> ids;
    for (int id = 2008; id <= 2052; ++id) ids.push_back(id);
    for (int id : {4005, 4007, 4008}) ids.push_back(id);  // the V70I's HELP, GRA, PLC
    for (int id : ids) {
      HWND key = GetDlgItem(panel, id);
      if (!key || !IsWindowVisible(key)) continue;
      const std::wstring text = testsupport::TextOf(key);
      const size_t br = text.find(L'\n');
      if (br == std::wstring::npos) continue;
      ++keys;
      int n1 = 0, n2 = 0;
      const RECT first = InkBox(key, text.substr(0, br) + L"\n", &n1);
      const RECT second = InkBox(key, L"\n" + text.substr(br + 1), &n2);
      SetWindowTextW(key, text.c_str());
      EXPECT_GT(n1, 2) << id << " first caption not shown";
      EXPECT_GT(n2, 2) << id << " second caption not shown";
      RECT client{};
      GetClientRect(key, &client);
      // A word that runs into the edge lines has lost its end.
      EXPECT_LT(second.right, client.right - 2) << id << " second caption cut at the right edge: ends at "
                                                << second.right << " of " << client.right;
      RECT both;
      EXPECT_FALSE(IntersectRect(&both, &first, &second))
          << id << " captions overlap: (" << first.left << "," << first.top << ")-(" << first.right << ","
          << first.bottom << ") and (" << second.left << "," << second.top << ")-(" << second.right << ","
          << second.bottom << ")";
    }
    EXPECT_GE(keys, 24);
    // The soft-key row's ends carry arrows: left on 2001, right on 2007.
    for (auto arrow : {std::make_pair(2001, -1), std::make_pair(2007, 1)}) {
      HWND key = GetDlgItem(panel, arrow.first);
      ASSERT_NE(key, nullptr);
      Shot s;
      ASSERT_TRUE(s.Take(key));
      const int cx = s.w / 2, cy = s.h / 2;
      auto dark = [&](int x, int y) {
        COLORREF c = s.At(x, y);
        return GetRValue(c) + GetGValue(c) + GetBValue(c) < 120;
      };
      EXPECT_TRUE(dark(cx, cy)) << arrow.first;
      // The tip on the pointing side, the wide end on the other.
      EXPECT_TRUE(dark(cx + 4 * arrow.second, cy)) << arrow.first;
      EXPECT_TRUE(dark(cx - 4 * arrow.second, cy - 4)) << arrow.first;
      EXPECT_FALSE(dark(cx + 4 * arrow.second, cy - 4)) << arrow.first;
    }
    host_->StopPanel();
    testsupport::PumpMessages();
  }
}

// The feed override dial turns with the override: its picture at 100 %, 50 % and 150 % differs
// each time, and going back to 100 % shows the first picture again.
TEST_F(VantorPaint, OverrideDialsTurnWithTheOverride) {
  for (const Model& m : kModels) {
    SCOPED_TRACE(m.name);
    HWND panel = Start(m.byte);
    ASSERT_NE(panel, nullptr);
    Click(panel, 3050);
    // Every dial the panel has is shown with its picture (the V50E has no spindle dial).
    for (int id = 1041; id <= 1043; ++id) {
      if (m.byte == 0 && id == 1041) continue;
      EXPECT_TRUE(Visible(panel, id)) << id;
    }
    HWND dial = GetDlgItem(panel, 1043);
    ASSERT_NE(dial, nullptr);
    auto picture = [&] {
      Shot s;
      s.Take(dial);
      return s.px;
    };
    auto pointer = [&] {  // the feed dial's blue pointer is drawn
      Shot s;
      s.Take(dial);
      int n = 0;
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          COLORREF c = s.At(x, y);
          n += GetBValue(c) > 180 && GetRValue(c) < 100;
        }
      return n;
    };
    const auto at100 = picture();
    EXPECT_GT(pointer(), 10);
    for (int i = 0; i < 5; ++i) Click(panel, 3057);
    ASSERT_NEAR(conGetFeedRate(), 0.5, 1e-6);
    const auto at50 = picture();
    for (int i = 0; i < 10; ++i) Click(panel, 3056);
    ASSERT_NEAR(conGetFeedRate(), 1.5, 1e-6);
    const auto at150 = picture();
    EXPECT_NE(at100, at50);
    EXPECT_NE(at50, at150);
    EXPECT_NE(at100, at150);
    for (int i = 0; i < 5; ++i) Click(panel, 3057);
    EXPECT_EQ(picture(), at100);
    Click(panel, 3051);
    host_->StopPanel();
    testsupport::PumpMessages();
  }
}

}  // namespace
