// The helpers that stand in for a system function answer as it does.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testsupport.h"

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

}  // namespace

// IniValue and IniInt read a file as the profile functions read a file they have not seen before:
// sections and keys in any case, blanks around names and values, a last line without its end.
TEST(IniValue, AnswersAsTheProfileFunctions) {
  const std::wstring path = testsupport::ScratchDir(L"testsupport_ini") + L"\\t.ini";
  ASSERT_TRUE(testsupport::WriteAll(path,
                                    "; a comment\r\n[SYSTEM]\r\nsystem=VantorV70B.dll\r\n  Panel = 3 \r\nempty=\r\n"
                                    "word=abc\r\nnegative=-4\r\n[machine]\r\nindex=2\r\n[OTHER]\r\nindex=9\nlast=7"));
  const struct {
    const char* section;
    const char* key;
  } cases[] = {{"SYSTEM", "system"}, {"system", "PANEL"},   {"SYSTEM", "empty"},    {"SYSTEM", "word"},
               {"SYSTEM", "negative"}, {"MACHINE", "index"}, {"OTHER", "index"},    {"OTHER", "last"},
               {"SYSTEM", "missing"},  {"NONE", "index"},    {"SYSTEM", "comment"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    wchar_t buf[64] = {0};
    ::GetPrivateProfileStringW(Wide(c.section).c_str(), Wide(c.key).c_str(), L"<none>", buf, 64, path.c_str());
    EXPECT_EQ(Narrow(buf), testsupport::IniValue(path, c.section, c.key, "<none>"));
    EXPECT_EQ((int)::GetPrivateProfileIntW(Wide(c.section).c_str(), Wide(c.key).c_str(), -1, path.c_str()),
              testsupport::IniInt(path, c.section, c.key, -1));
  }
}

