// Numbers read and written in one form, also while the process runs under a comma locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commalocale.h"
#include "numtext.h"

namespace {

// A read of 0 means no number starts there, and the check then expects the caller's value
// unchanged.
struct PrefixCase {
  const char* text;
  std::size_t read;
  double value;
};
const PrefixCase kPrefixes[] = {
    {"12.5", 4, 12.5},      {"  -3.25mm", 7, -3.25}, {"+.5", 3, 0.5},     {"7.", 2, 7.0},
    {"1e3", 3, 1000.0},     {"2.5E-2x", 6, 0.025},   {"4e", 1, 4.0},      {"4e+", 1, 4.0},
    {"1,5", 1, 1.0},        {".", 0, 0},             {"-", 0, 0},         {"", 0, 0},
    {"abc", 0, 0},          {"0x10", 1, 0.0},        {"inf", 0, 0},       {"nan", 0, 0},
    {"-1e999", 6, -HUGE_VAL},        {"1e-999", 6, 0.0},      {"\t\n 9", 4, 9.0},  {"00012.500", 9, 12.5},
    {"-0.0000001", 10, -1e-7}, {"123456789012345678901234567890", 30, 1.2345678901234568e29},
};

// A plain function, as are the whole-text and writing checks, so the comma-locale test can run the
// same cases again.
void CheckPrefixes() {
  for (const auto& c : kPrefixes) {
    // -99 appears in no case, so it shows whether value was written.
    double v = -99;
    EXPECT_EQ(numtext::ReadPrefix(std::string_view(c.text), v), c.read) << c.text;
    EXPECT_EQ(v, c.read ? c.value : -99.0) << c.text;
    const std::string s = c.text;
    double w = -99;
    EXPECT_EQ(numtext::ReadPrefix(std::wstring(s.begin(), s.end()), w), c.read) << c.text;
    EXPECT_EQ(w, v) << c.text;
  }
}

// Beyond the double range, whether or not an exponent was read: the magnitude decides, as with
// strtod (the C locale's).
void CheckOutOfRange() {
  // The zeros alone push numbers out of range: 1 and 311 zeros is 1e311, above the largest double
  // of about 1.8e308, and 324 zeros before the 5 make 5e-325, which rounds to 0. Exponents of -400
  // and +400 bring two of the texts back into range, at 1e-89 and 5e75.
  const std::string z311(311, '0'), z324(324, '0');
  const std::string texts[] = {
      "1" + z311 + "e-",   "." + z324 + "5",        "-1" + z311,          "1" + z311 + "e-2",
      "-." + z324 + "5e+", "0." + z324 + "1e-999",  "1" + z311 + "e-400", "." + z324 + "5e+400",
  };
  for (const std::string& text : texts) {
    double v = -99;
    const std::size_t read = numtext::ReadPrefix(std::string_view(text), v);
    char* end = nullptr;
    // strtod follows the process locale, so this comparison holds only while '.' is the decimal
    // point.
    const double expected = std::strtod(text.c_str(), &end);
    EXPECT_EQ(read, static_cast<std::size_t>(end - text.c_str())) << text.substr(0, 8) << "... " << text.size();
    EXPECT_EQ(v, expected) << text.substr(0, 8) << "... " << text.size();
    // -0.0 == 0.0 holds, so only the sign bit shows that a negative underflow kept its sign.
    EXPECT_EQ(std::signbit(v), std::signbit(expected)) << text.substr(0, 8);
  }
}

void CheckWhole() {
  const struct {
    const wchar_t* text;
    bool ok;
    double value;
  } cases[] = {{L" 1.25\t", true, 1.25}, {L"1.25x", false, 0}, {L"", false, 0},      {L"  ", false, 0},
               {L"1,25", false, 0},      {L"-7", true, -7},    {L"1 2", false, 0},   {L"1e400", false, 0},   {L"5e-1", true, 0.5},
               {L"\u0661", false, 0},    {L"+", false, 0}};
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(numtext::Parse(std::wstring_view(c.text), v), c.ok) << c.text;
    // On refusal only the return value is checked.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

void CheckWriting() {
  EXPECT_EQ(numtext::General(0.1, 15), L"0.1");
  EXPECT_EQ(numtext::General(1234567.0, 6), L"1.23457e+06");
  EXPECT_EQ(numtext::General(-2.5, 6), L"-2.5");
  // Asking for 0 digits counts as 1, so 100 needs the exponent form.
  EXPECT_EQ(numtext::General(100, 0), L"1e+02");
  EXPECT_EQ(numtext::Fixed(1.25, 3), L"1.250");
  EXPECT_EQ(numtext::Fixed(-0.0004, 3), L"-0.000");
  EXPECT_EQ(numtext::FixedA(2.0 / 3.0, 1), "0.7");
  // 1e300 has 301 integer digits, all written out, none replaced by an exponent.
  EXPECT_EQ(numtext::FixedA(1e300, 0).size(), 301u);
  // What is written reads back exactly.
  for (double d : {0.1, -123.456, 1e-7, 6.02214076e23, 3.0}) {
    double back = 0;
    // 17 significant digits are enough to identify every double exactly.
    ASSERT_TRUE(numtext::Parse(numtext::General(d, 17), back));
    EXPECT_EQ(back, d);
  }
}

}  // namespace

TEST(NumText, ReadsTheLeadingNumber) { CheckPrefixes(); }
TEST(NumText, OutOfRangeFollowsTheMagnitude) { CheckOutOfRange(); }
TEST(NumText, ParsesAWholeText) { CheckWhole(); }
TEST(NumText, WritesPrintfForms) { CheckWriting(); }

#ifdef _WIN32
// The C runtime's own readers follow the comma locale; ours do not.
TEST(NumText, CommaLocaleChangesNothing) {
  // The object lives to the end of the test, so all three checks run under it.
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << "the test bed has no comma locale";
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.1f", 1.5);
  EXPECT_STREQ(printed, "1,5") << "the locale is in force";
  CheckPrefixes();
  CheckWhole();
  CheckWriting();
}
#endif
