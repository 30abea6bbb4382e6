// The V70 panel's input line: one address per entry. What is typed after a refused letter never
// joins the word typed before it, on the panel's keys and the PC keyboard alike, and the line
// shows the refusal until the entry is ended or cancelled.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "V70BTest.h"
#include "V70Panel.h"
#include "controllor.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using v70btest::CoreCalls;
using v70btest::Narrow;

// In the typed strings: '\r' INSERT (Enter on the PC), '\b' CAN (Backspace), '\n' IN (the
// panel's key on both: the PC keyboard has none), ';' EOB.
int PanelKey(wchar_t c) {
  static const struct {
    wchar_t c;
    int id;
  } kKeys[] = {{L'O', 2008}, {L'N', 2009}, {L'G', 2010}, {L'X', 2013}, {L'U', 2014}, {L'Z', 2015}, {L'W', 2016},
               {L'M', 2023}, {L'S', 2024}, {L'T', 2025}, {L'F', 2017}, {L'7', 2028}, {L'8', 2029}, {L'9', 2030},
               {L'4', 2031}, {L'5', 2032}, {L'6', 2033}, {L'1', 2034}, {L'2', 2035}, {L'3', 2036}, {L'-', 2037},
               {L'0', 2038}, {L'.', 2039}, {L';', 2027}, {L'\r', 2049}, {L'\b', 2053}, {L'\n', 2054}};
  for (const auto& k : kKeys)
    if (k.c == c) return k.id;
  return 0;  // no such key: the blank of a PC-typed string
}

UINT PcKey(wchar_t c) {
  if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return c;
  switch (c) {
    case L' ': return VK_SPACE;
    case L'-': return VK_OEM_MINUS;
    case L'.': return VK_OEM_PERIOD;
    case L';': return VK_OEM_1;
    case L'\r': return VK_RETURN;
    case L'\b': return VK_BACK;
    default: return 0;
  }
}

class V70Input : public v70test::V70Panel {
 protected:
  void Type(const std::wstring& keys, bool pc) {
    for (wchar_t c : keys) {
      if (pc && c != L'\n') {
        const UINT vk = PcKey(c);
        ASSERT_NE(vk, 0u) << int(c);
        PostMessageW(panel_, WM_KEYDOWN, vk, 0);
        host_->PumpAsHost();
      } else if (const int id = PanelKey(c)) {
        Click(id);
      }
    }
  }
  // Red text on the input line: the refusal as the trainee sees it.
  int RedPixelsOfInputLine() {
    HWND line = GetDlgItem(panel_, 1049);
    int w = 0, h = 0;
    std::basic_string<DWORD> px;
    if (!line || !testsupport::CaptureClient(line, w, h, px)) return -1;
    int red = 0;
    for (DWORD p : px) red += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
    return red;
  }
  // Where the input line's own colour (near white) and the alarm red are drawn: counts and the
  // columns the own colour ends and the red starts.
  struct LineColours {
    int own = 0, red = 0, ownRight = -1, redLeft = 1 << 30;
  };
  LineColours ColoursOfInputLine() {
    LineColours out;
    HWND line = GetDlgItem(panel_, 1049);
    int w = 0, h = 0;
    std::basic_string<DWORD> px;
    if (!line || !testsupport::CaptureClient(line, w, h, px)) return out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const DWORD p = px[static_cast<size_t>(y) * w + x];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r > 180 && g < 80 && b < 80) {
          ++out.red;
          out.redLeft = std::min(out.redLeft, x);
        } else if (r > 200 && g > 200 && b > 200) {
          ++out.own;
          out.ownRight = std::max(out.ownRight, x);
        }
      }
    }
    return out;
  }
  void OpenProgramInEdit() {
    Start();
    Click(3050);
    ASSERT_TRUE(conSysWriteFileForChar(L"O0100", L"O0100\r\nG00 X0\r\nM30", 0));
    Click(3031);  // EDIT
    Click(2041);  // PRG
    Type(L"O100", false);
    Click(3002);  // cursor down: opened
    Click(2053);
    ASSERT_EQ(State()[L"prg"].substr(0, 5), L"O0100");
  }
};

// Program page, EDIT: the line before the key that ends or cancels the entry, whether it refused,
// and the word that key puts into the program ("" for none).
TEST_F(V70Input, ALetterRefusedEndsTheWordOnTheProgramPage) {
  struct Case {
    const wchar_t* typed;
    bool pc;
    const wchar_t* line;   // the entry
    const wchar_t* shown;  // the line as drawn: the entry and the letter refused
    const wchar_t* end;
    const wchar_t* word;
  } cases[] = {
      {L"M05 S123 G00 X70", true, L"数字M 05", L"数字M 05S", L"\r", L"M05"},
      {L"M1G0", false, L"数字M 1", L"数字M 1G", L"\r", L"M1"},
      {L"M1G0", false, L"数字M 1", L"数字M 1G", L"\b", L""},
      {L"X10Z-2.5", true, L"数字X 10", L"数字X 10Z", L";", L"X10"},
      {L"T0101M3", false, L"数字T 0101", L"数字T 0101M", L";", L"T0101"},
      {L"Z-2.5", false, L"数字Z -2.5", L"数字Z -2.5", L"\r", L"Z-2.5"},
  };
  ASSERT_NO_FATAL_FAILURE(OpenProgramInEdit());
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.typed) + (c.pc ? " on the PC keyboard" : " on the panel's keys"));
    const std::wstring before = State()[L"prgtext"];
    ASSERT_NO_FATAL_FAILURE(Type(c.typed, c.pc));
    auto f = State();
    const bool refused = std::wstring(c.line) != c.shown;
    EXPECT_EQ(f[L"input"], c.line);
    EXPECT_EQ(f[L"inputshown"], c.shown);
    EXPECT_EQ(f[L"inputrefused"], refused ? L"1" : L"0");
    if (refused) {
      EXPECT_GT(RedPixelsOfInputLine(), 0);
    }
    ASSERT_NO_FATAL_FAILURE(Type(c.end, c.pc));
    f = State();
    const std::wstring after = f[L"prgtext"];
    if (*c.word) {
      // The word and its separator (a blank, or the line break of EOB), nothing else.
      EXPECT_EQ(after.size(), before.size() + wcslen(c.word) + 1) << Narrow(after);
      EXPECT_NE(after.find(c.word), std::wstring::npos) << Narrow(after);
    } else {
      EXPECT_EQ(after, before);
    }
    EXPECT_EQ(f[L"input"], L"地址");
    EXPECT_EQ(f[L"inputrefused"], L"0");
    EXPECT_EQ(RedPixelsOfInputLine(), 0);
    // A new entry takes its letter and digits again.
    ASSERT_NO_FATAL_FAILURE(Type(L"W3", c.pc));
    EXPECT_EQ(State()[L"input"], L"数字W 3");
    Click(2053);
  }
}

// MDI mode: the word before the refused letter goes into the block; nothing after it does.
TEST_F(V70Input, ALetterRefusedEndsTheWordOfTheMdiBlock) {
  Start();
  Click(3050);
  Click(3049);
  Click(3033);  // MDI
  ASSERT_NO_FATAL_FAILURE(Type(L"X12Z-5.\n", true));
  EXPECT_EQ(State()[L"mdi"], L"X12 ");
  EXPECT_EQ(State()[L"inputrefused"], L"0");
  ASSERT_NO_FATAL_FAILURE(Type(L"Z-5.\n", false));
  EXPECT_EQ(State()[L"mdi"], L"X12 Z-5. ");
  ASSERT_NO_FATAL_FAILURE(Type(L"Z7X1\n", false));
  EXPECT_EQ(State()[L"mdi"], L"X12 Z7 ");
}

// Offset page, the cursor on tool 1's X cell: digits only. The cell's own address before them is
// passed over; any other letter refuses the entry, and IN then measures nothing (the X offset
// kept) unless digits were taken before the letter.
TEST_F(V70Input, TheOffsetPageRefusesAnotherAxisAndWhatFollowsIt) {
  struct Case {
    const wchar_t* typed;
    bool pc;
    const wchar_t* line;   // the entry
    const wchar_t* shown;  // the line as drawn: the entry and the letter refused
    const wchar_t* measured;  // the call IN makes, "" for none
  } cases[] = {
      {L"Z-5.", true, L"", L"Z", L""},
      {L"Z-5.", false, L"", L"Z", L""},
      {L"U2", true, L"", L"U", L""},
      {L"X-1.5", true, L"-1.5", L"-1.5", L"conOffsetMeasure(0, &1, &0, &-1.5000"},
      {L"X200.", false, L"200.", L"200.", L"conOffsetMeasure(0, &1, &0, &200.0000"},
      {L"-1.5Z2", false, L"-1.5", L"-1.5Z", L"conOffsetMeasure(0, &1, &0, &-1.5000"},
      {L"3X4", true, L"3", L"3X", L"conOffsetMeasure(0, &1, &0, &3.0000"},
  };
  Start();
  Click(3050);
  Click(2042);  // OFT
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.typed) + (c.pc ? " on the PC keyboard" : " on the panel's keys"));
    ASSERT_EQ(State()[L"offsetcell"], L"0,1");
    const int tool = 1, axis = 0;
    const double before = conSysGetOffsetValue(&tool, &axis);
    ASSERT_NO_FATAL_FAILURE(Type(c.typed, c.pc));
    auto f = State();
    const bool refused = std::wstring(c.line) != c.shown;
    EXPECT_EQ(f[L"input"], c.line);
    EXPECT_EQ(f[L"inputshown"], c.shown);
    EXPECT_EQ(f[L"inputrefused"], refused ? L"1" : L"0");
    if (refused) {
      EXPECT_GT(RedPixelsOfInputLine(), 0);
    }
    conTestClearLog();
    Click(2054);  // IN
    const auto calls = CoreCalls({L"conOffsetMeasure"});
    if (*c.measured) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].rfind(c.measured, 0), 0u) << Narrow(calls[0]);
    } else {
      EXPECT_TRUE(calls.empty()) << Narrow(calls[0]);
      EXPECT_EQ(conSysGetOffsetValue(&tool, &axis), before);
    }
    f = State();
    EXPECT_EQ(f[L"input"], L"");
    EXPECT_EQ(f[L"inputrefused"], L"0");
    EXPECT_EQ(RedPixelsOfInputLine(), 0);
    // The next entry is taken.
    ASSERT_NO_FATAL_FAILURE(Type(L"2", c.pc));
    EXPECT_EQ(State()[L"input"], L"2");
    Click(2053);
  }
}

// The setting page's work-coordinate entry follows the same rule: one address, then digits. The
// line draws what IN takes in its own colour and the refused letter after it in red, and IN
// measures exactly what is drawn in the own colour.
TEST_F(V70Input, TheWorkCoordinateEntryShowsWhatItTakesAndWhatItRefuses) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* line;   // the entry
    const wchar_t* shown;  // the line as drawn
    const wchar_t* measured;
  } cases[] = {
      {L"X10Z5", L"数字X 10", L"数字X 10Z", L"conWCSMeasure(1, 0, 10.0000)"},
      {L"Z-2.5X1", L"数字Z -2.5", L"数字Z -2.5X", L"conWCSMeasure(1, 2, -2.5000)"},
      {L"Z-7", L"数字Z -7", L"数字Z -7", L"conWCSMeasure(1, 2, -7.0000)"},
  };
  Start();
  Click(3050);
  Click(2047);  // SET
  Click(2004);  // 设置3: the work coordinates
  ASSERT_EQ(State()[L"input"], L"地址");
  for (const Case& c : cases) {
    for (bool pc : {true, false}) {
      SCOPED_TRACE(Narrow(c.typed) + (pc ? " on the PC keyboard" : " on the panel's keys"));
      ASSERT_NO_FATAL_FAILURE(Type(c.typed, pc));
      auto f = State();
      const bool refused = std::wstring(c.line) != c.shown;
      EXPECT_EQ(f[L"input"], c.line);
      EXPECT_EQ(f[L"inputshown"], c.shown);
      EXPECT_EQ(f[L"inputrefused"], refused ? L"1" : L"0");
      const LineColours colours = ColoursOfInputLine();
      EXPECT_GT(colours.own, 0);  // the entry, in the line's own colour
      if (refused) {
        ASSERT_GT(colours.red, 0);
        EXPECT_LT(colours.ownRight, colours.redLeft);  // red only after the entry
      } else {
        EXPECT_EQ(colours.red, 0);
      }
      conTestClearLog();
      Click(2054);  // IN
      EXPECT_EQ(CoreCalls({L"conWCSMeasure"}), std::vector<std::wstring>{c.measured});
      f = State();
      EXPECT_EQ(f[L"input"], L"地址");
      EXPECT_EQ(f[L"inputrefused"], L"0");
      EXPECT_EQ(ColoursOfInputLine().red, 0);
    }
  }
  // CAN ends a refusal too.
  ASSERT_NO_FATAL_FAILURE(Type(L"X10Z5\b", false));
  auto f = State();
  EXPECT_EQ(f[L"input"], L"地址");
  EXPECT_EQ(f[L"inputrefused"], L"0");
}

// CAN ends a refusal on the offset page too; so does leaving the page and coming back.
TEST_F(V70Input, CancelOrAnotherPageEndsTheRefusal) {
  Start();
  Click(3050);
  Click(2042);  // OFT
  Type(L"5Z", false);
  EXPECT_EQ(State()[L"inputrefused"], L"1");
  Click(2053);  // CAN
  EXPECT_EQ(State()[L"inputrefused"], L"0");
  Type(L"Z", true);
  EXPECT_EQ(State()[L"inputrefused"], L"1");
  Click(2041);  // PRG
  auto f = State();
  EXPECT_EQ(f[L"input"], L"地址");
  EXPECT_EQ(f[L"inputrefused"], L"0");
}

// The MDI table's view reached by its soft key outside MDI mode takes no word: the input line
// names the mode to select, in the alarm colour, on either keyboard; EOB puts nothing into the
// program. In MDI mode the same keys fill the table.
class V70MdiView : public V70Input, public ::testing::WithParamInterface<bool> {};
TEST_P(V70MdiView, TakesWordsOnlyInMdiMode) {
  const bool pc = GetParam();
  {
    ASSERT_NO_FATAL_FAILURE(OpenProgramInEdit());
    const std::wstring text = State()[L"prgtext"];
    Click(2002);  // the MDI table's soft key
    ASSERT_EQ(State()[L"prgview"], L"11");
    ASSERT_NO_FATAL_FAILURE(Type(L"X12;", pc));
    auto f = State();
    EXPECT_EQ(f[L"inputshown"], L"请选择录入方式");
    EXPECT_EQ(f[L"input"], L"地址");
    EXPECT_EQ(f[L"inputrefused"], L"1");
    EXPECT_GT(RedPixelsOfInputLine(), 0);
    EXPECT_EQ(f[L"prgtext"], text);
    EXPECT_EQ(f[L"mdi"], L"");
    ASSERT_NO_FATAL_FAILURE(Type(L"\b", pc));
    EXPECT_EQ(State()[L"input"], L"地址");
    Click(3049);
    Click(3033);  // MDI
    ASSERT_NO_FATAL_FAILURE(Type(L"X12\n", pc));
    f = State();
    EXPECT_EQ(f[L"mdi"], L"X12 ");
    EXPECT_EQ(f[L"inputrefused"], L"0");
  }
}
INSTANTIATE_TEST_SUITE_P(Keyboards, V70MdiView, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pc" : "Panel"; });

}  // namespace
