// How config.ini's texts turn into the host's settings, and what missing or broken values give.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "HostConfig.h"
#include "testsupport.h"

using namespace hostcfg;

namespace {

// A reader over an in-memory file: section and key names ignore case, as the profile functions do.
struct FakeIni {
  // Keyed by "section|key" in lower case, so setting the same key again in another case replaces
  // the value.
  std::map<std::wstring, std::wstring> values;
  static std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = (wchar_t)towlower(c);
    return s;
  }
  FakeIni& Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    values[Lower(section) + L"|" + Lower(key)] = value;
    return *this;
  }
  // The returned reader holds a pointer to this object, so the FakeIni must outlive it. An absent
  // key and a key with an empty value both read as an empty string.
  Reader reader() const {
    return [this](const wchar_t* section, const wchar_t* key) {
      auto it = values.find(Lower(section) + L"|" + Lower(key));
      return it == values.end() ? std::wstring() : it->second;
    };
  }
};

}  // namespace

// Leading spaces and one sign are accepted, and reading stops at the first character that is no
// digit, so "5abc" is 5 and "1.9" is 1. A sign must touch its digits: "- 3" is 0. Values too large
// for an int stop at its limits instead of wrapping round.
TEST(HostConfigNumbers, IntegersReadLikeTheRuntime) {
  struct Case {
    const wchar_t* text;
    int value;
  } cases[] = {
      {L"", 0},          {L"0", 0},         {L"12", 12},      {L"  7", 7},      {L"-3", -3},
      {L"+4", 4},        {L"5abc", 5},      {L"abc", 0},      {L"1.9", 1},      {L"- 3", 0},
      {L"99999999999", 2147483647},          {L"-99999999999", -2147483647 - 1},
  };
  // The message gives only the length of the text, enough to narrow down the failing row.
  for (const Case& c : cases) EXPECT_EQ(c.value, ToInt(c.text)) << std::wstring(c.text).size();
}

// The "0x" prefix is optional and the top byte is kept when eight digits are given. Reading stops
// at the first character that is not a hexadecimal digit, so "12g4" is 0x12, and a prefix without
// digits is 0.
TEST(HostConfigNumbers, ColoursAreHexadecimal) {
  struct Case {
    const wchar_t* text;
    uint32_t value;
  } cases[] = {
      {L"", 0u},
      {L"ff8000", 0xFF8000u},
      {L"0xFF202020", 0xFF202020u},
      {L"FF202020", 0xFF202020u},
      {L"  00ff00", 0x00FF00u},
      {L"zz", 0u},
      {L"0x", 0u},
      {L"12g4", 0x12u},
      {L"1FFFFFFFF", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, ToColor(c.text)) << std::wstring(c.text).size();
}

// The number at the start counts and what follows is ignored, so a unit such as "mm" does no harm;
// text with no number at its start is 0.
TEST(HostConfigNumbers, DecimalNumbersIgnoreTheLocale) {
  EXPECT_DOUBLE_EQ(12.5, ToDouble(L"12.5"));
  EXPECT_DOUBLE_EQ(-3.25, ToDouble(L" -3.25mm"));
  EXPECT_DOUBLE_EQ(0.0, ToDouble(L""));
  EXPECT_DOUBLE_EQ(0.0, ToDouble(L"abc"));
  EXPECT_DOUBLE_EQ(1.0, ToDouble(L"1,5"));  // a comma is not a decimal point here
}

TEST(HostConfigDefaults, MissingFileGivesEveryDefault) {
  FakeIni none;
  SystemSection s = ReadSystem(none.reader());
  EXPECT_EQ(L"", s.system);
  EXPECT_EQ(0, s.panel);
  EXPECT_EQ(0, s.subSysId);
  Look l = ReadLook(none.reader());
  EXPECT_EQ(0, l.style);
  EXPECT_EQ(0, l.tab);
  EXPECT_TRUE(l.ApplicationButton());
  Scene sc = ReadScene(none.reader());
  EXPECT_EQ(0, sc.machineIndex);
  EXPECT_EQ(0u, sc.panelColor);  // black behind the panel
  EXPECT_EQ(0u, sc.bgColor);
  EXPECT_FALSE(sc.antialias || sc.showTrace || sc.sound || sc.showShadow || sc.showBody || sc.showTip ||
               sc.toolbarHide);
  EXPECT_EQ(0, sc.toolNo);
  EXPECT_EQ(0, sc.holderNo);
  EXPECT_DOUBLE_EQ(0.0, ReadClampHeight(none.reader(), 0));
}

// Broken text takes the same path as a missing key and ends at 0, but numbers that parse are still
// adjusted: 258 is 256+2 and keeps 2, 513 is 2*256+1 and keeps 1. A panel of -3 becomes 1, whereas
// a missing panel stays 0. The unreadable oem_no counts as 0, so the application button stays.
TEST(HostConfigDefaults, BrokenValuesFallBackSafely) {
  FakeIni ini;
  ini.Set(L"SYSTEM", L"system", L"VantorV70B.dll")
      .Set(L"SYSTEM", L"panel", L"-3")
      .Set(L"SYSTEM", L"SubSysID", L"258")
      .Set(L"MACHINE", L"oem_no", L"x")
      .Set(L"MACHINE", L"panelcolor", L"not a colour")
      .Set(L"MODEL", L"showbody", L"5")
      .Set(L"TOOL", L"holderNO", L"513")
      .Set(L"CLAMP1", L"posz", L"garbage");
  SystemSection s = ReadSystem(ini.reader());
  EXPECT_EQ(L"VantorV70B.dll", s.system);
  EXPECT_EQ(1, s.panel);       // negative panel numbers read as 1
  EXPECT_EQ(2, s.subSysId);    // low byte
  EXPECT_TRUE(ReadLook(ini.reader()).ApplicationButton());
  Scene sc = ReadScene(ini.reader());
  EXPECT_EQ(0u, sc.panelColor);
  EXPECT_EQ(0u, ReadPanelColor(ini.reader()));
  EXPECT_TRUE(sc.showBody);    // any non-zero value shows the body
  EXPECT_EQ(1, sc.holderNo);
  EXPECT_DOUBLE_EQ(0.0, ReadClampHeight(ini.reader(), 1));
}

// Each kind keeps its own last panel; a kind byte other than 1 is a lathe's, as the menus read it.
TEST(HostConfigDefaults, EachMachineKindKeepsItsOwnPanel) {
  // The keys without a prefix are filled too, with a SubSysID of 1 that no case expects, so a
  // reader falling back to them would be caught. The lathe values also go through the usual
  // adjustments: panel -2 becomes 1, and SubSysID 256 keeps its low byte, 0.
  FakeIni ini;
  ini.Set(L"SYSTEM", L"system", L"VantorV70B.dll")
      .Set(L"SYSTEM", L"SubSysID", L"1")
      .Set(L"SYSTEM", L"lathe_system", L"Caldex.dll")
      .Set(L"SYSTEM", L"lathe_panel", L"-2")
      .Set(L"SYSTEM", L"lathe_SubSysID", L"256")
      .Set(L"SYSTEM", L"mill_system", L"VantorV70B.dll")
      .Set(L"SYSTEM", L"mill_panel", L"3")
      .Set(L"SYSTEM", L"mill_SubSysID", L"4");
  struct Case {
    int kind;
    const wchar_t* system;
    int panel;
    int subSysId;
  } cases[] = {{0, L"Caldex.dll", 1, 0}, {2, L"Caldex.dll", 1, 0}, {1, L"VantorV70B.dll", 3, 4}};
  for (const Case& c : cases) {
    const SystemSection s = ReadKindPanel(ini.reader(), c.kind);
    EXPECT_EQ(c.system, s.system) << c.kind;
    EXPECT_EQ(c.panel, s.panel) << c.kind;
    EXPECT_EQ(c.subSysId, s.subSysId) << c.kind;
  }
  FakeIni none;
  EXPECT_EQ(L"", ReadKindPanel(none.reader(), 1).system) << "nothing stored: no panel of the kind";
}

// Only the positive numbers tried here hide the button; -1 leaves it visible, as 0 does.
TEST(HostConfigDefaults, OemNumberHidesTheApplicationButton) {
  for (int oem : {1, 2, 40}) {
    FakeIni ini;
    ini.Set(L"MACHINE", L"oem_no", std::to_wstring(oem).c_str());
    EXPECT_FALSE(ReadLook(ini.reader()).ApplicationButton()) << oem;
  }
  FakeIni neg;
  neg.Set(L"MACHINE", L"oem_no", L"-1");
  EXPECT_TRUE(ReadLook(neg.reader()).ApplicationButton());
}

// The machine index picks the section by name, so index 2, which has no section here, gives 0
// rather than the height of another machine.
TEST(HostConfigDefaults, ClampHeightFollowsTheCurrentMachine) {
  FakeIni ini;
  ini.Set(L"CLAMP0", L"posz", L"10.5").Set(L"CLAMP1", L"posz", L"-42.25");
  EXPECT_EQ(L"CLAMP1", ClampSection(1));
  EXPECT_DOUBLE_EQ(10.5, ReadClampHeight(ini.reader(), 0));
  EXPECT_DOUBLE_EQ(-42.25, ReadClampHeight(ini.reader(), 1));
  EXPECT_DOUBLE_EQ(0.0, ReadClampHeight(ini.reader(), 2));
}

// The shipped config.ini has every key with a value that reads as what it says.
TEST(HostConfigShipped, EveryKeyIsPresentAndWorking) {
  std::string path = std::string(LATHE_SOURCE_DIR) + "/data/prog/config.ini";
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path;
  FakeIni ini;
  std::string line, section;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF line in place when the stream does not
    // translate line ends; it would otherwise become the last character of every value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Takes the text between the brackets: for "[MODEL]" the closing bracket is at 6, so five
      // characters are copied from position 1.
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    // The line is split at its first "=", so a value may itself contain one. Spaces around the key
    // or value are not trimmed, so a key written as "tab =" would not be found under "tab". Any
    // other line without "=" ends the test.
    auto eq = line.find('=');
    ASSERT_NE(std::string::npos, eq) << line;
    std::wstring k(line.begin(), line.begin() + (long)eq), v(line.begin() + (long)eq + 1, line.end());
    std::wstring s(section.begin(), section.end());
    ini.Set(s.c_str(), k.c_str(), v.c_str());
  }
  // A key listed here must have a value: the reader returns the same empty text for a key without
  // one as for a key that is absent.
  const wchar_t* required[][2] = {
      {L"SYSTEM", L"system"},        {L"SYSTEM", L"panel"},       {L"SYSTEM", L"SubSysID"},
      {L"MACHINE", L"index"},        {L"MACHINE", L"style"},      {L"MACHINE", L"tab"},
      {L"MACHINE", L"oem_no"},       {L"MACHINE", L"panelcolor"}, {L"MACHINE", L"bgcolor"},
      {L"MACHINE", L"toolbarcolor"}, {L"MACHINE", L"gripcolor1"}, {L"MACHINE", L"gripcolor2"},
      {L"MACHINE", L"tiptxtcolor"},  {L"MODEL", L"antialias"},    {L"MODEL", L"showtrace"},
      {L"MODEL", L"sound"},          {L"MODEL", L"showshadow"},   {L"MODEL", L"showbody"},
      {L"MODEL", L"showtip"},        {L"MODEL", L"toolbarhide"},  {L"TOOL", L"ToolNO"},
      {L"TOOL", L"holderNO"},        {L"CLAMP0", L"posz"},
  };
  for (auto& r : required)
    EXPECT_FALSE(ini.reader()(r[0], r[1]).empty()) << "[" << std::string(r[0], r[0] + wcslen(r[0])) << "] "
                                                   << std::string(r[1], r[1] + wcslen(r[1]));
  EXPECT_EQ(L"VantorV70B.dll", ReadSystem(ini.reader()).system);
  EXPECT_EQ(0, ReadScene(ini.reader()).machineIndex);
  // The shift leaves only the top byte, so a colour written with six digits, such as 202020, gives
  // 0 and fails, while FF202020 gives 0xFF and passes.
  EXPECT_NE(0u, ReadScene(ini.reader()).bgColor >> 24) << "the 3-D background is opaque";

  // One clamp section per shipped machine.
  std::ifstream js(std::string(LATHE_SOURCE_DIR) + "/data/prog/machines.json");
  std::stringstream all;
  all << js.rdbuf();
  std::string text = all.str();
  int machines = 0;
  // Counts machines by the quoted key "file_name", which must therefore appear once for each
  // machine. Stepping p past the match keeps the search from finding the same one again.
  for (size_t p = 0; (p = text.find("\"file_name\"", p)) != std::string::npos; ++p) ++machines;
  // Without this check an unreadable or empty machines.json would give a count of 0, and the loop
  // below would pass without testing anything.
  ASSERT_GT(machines, 0);
  // Sections must run from CLAMP0 without a gap: three machines need CLAMP0, CLAMP1 and CLAMP2.
  for (int i = 0; i < machines; ++i)
    EXPECT_FALSE(ini.reader()(ClampSection(i).c_str(), L"posz").empty()) << "CLAMP" << i;
}
