// The soft-key menu navigator on small fixture menus and on the shipped menu file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "SoftKeyMenu.h"

namespace {

// Two roots; a submenu with a leaf without id, a third level, an array "child" (a leaf) and
// members that are not strings.
const char* kFixture = R"({
 "menus": {"id": "root", "child": {
   "a": {"id": "prog", "name": "程序", "child": {
     "a1": {"id": "open", "name": "开启", "exec": 100},
     "a2": {"name": "无", "exec": 7.9},
     "a3": {"id": "deep", "name": "下层", "child": {"d1": {"id": "x", "name": "X"}}}}},
   "b": {"id": "leaf", "name": "单", "exec": "no"},
   "c": {"id": "arr", "name": "阵列", "child": [1, 2]},
   "d": {"id": 5, "name": 6}}},
 "menus1": {"child": {
   "a": {"id": "prog", "name": "Program", "child": {"a1": {"id": "open", "name": "Open"}}}}}
})";

struct Press {
  int n;
  bool entered;
  int count;  // childCount after the press (-1 untouched)
  int exec;   // exec after the press (-1 untouched)
  const char* id;
};

TEST(SoftKeyMenu, PressesAndBackOnTheFixture) {
  CSoftKeyMenu m;
  ASSERT_TRUE(m.LoadText(kFixture, "menus"));
  EXPECT_TRUE(m.IsAtRoot());
  EXPECT_EQ(m.RootCount(), 4);
  EXPECT_EQ(m.ItemName(0), L"程序");
  EXPECT_EQ(m.ItemName(3), L"");  // a name that is no string
  EXPECT_EQ(m.ItemName(4), L"");
  EXPECT_EQ(m.ItemName(-1), L"");
  const Press cases[] = {
      {1, false, -1, 0, "leaf"},  // exec that is no number reads 0
      {2, false, -1, -1, "arr"},  // a "child" array is a leaf
      {3, false, -1, -1, ""},     // an id that is no string says nothing
      {9, false, -1, -1, ""},     // no such item
      {0, true, 3, -1, ""},       // submenu: count, id untouched
      {1, false, -1, 7, ""},      // leaf without id, exec truncated
      {0, false, -1, 100, "open"},
      {2, true, 1, -1, ""},
      {0, false, -1, -1, "x"},
  };
  for (const Press& p : cases) {
    int count = -1, exec = -1;
    std::string id;
    EXPECT_EQ(m.Enter(p.n, count, exec, id), p.entered) << p.n;
    EXPECT_EQ(count, p.count) << p.n;
    EXPECT_EQ(exec, p.exec) << p.n;
    EXPECT_EQ(id, p.id) << p.n;
  }
  std::string id;
  m.CurrentId(id);
  EXPECT_EQ(id, "deep");
  // One level back reports the second level's own id; then the root's.
  id.clear();
  EXPECT_TRUE(m.Back(id));
  EXPECT_EQ(id, "prog");
  EXPECT_FALSE(m.IsAtRoot());
  EXPECT_TRUE(m.Back(id));
  EXPECT_EQ(id, "root");
  EXPECT_TRUE(m.IsAtRoot());
  // Back at the root changes nothing; CurrentId leaves the argument alone there.
  id = "keep";
  EXPECT_TRUE(m.Back(id));
  m.CurrentId(id);
  EXPECT_EQ(id, "keep");
  // Entering again after Back works; Reset returns to the root.
  int count = 0, exec = 0;
  EXPECT_TRUE(m.Enter(0, count, exec, id));
  m.Reset();
  EXPECT_TRUE(m.IsAtRoot());
  EXPECT_EQ(m.ItemName(0), L"程序");
}

TEST(SoftKeyMenu, LanguagesBrokenAndMissingRoots) {
  CSoftKeyMenu en;
  ASSERT_TRUE(en.LoadText(kFixture, "menus1"));
  EXPECT_EQ(en.ItemName(0), L"Program");
  EXPECT_EQ(en.RootCount(), 1);
  // A root without "id": Back from the first level leaves id untouched.
  int count = 0, exec = 0;
  std::string id = "keep";
  ASSERT_TRUE(en.Enter(0, count, exec, id));
  EXPECT_TRUE(en.Back(id));
  EXPECT_EQ(id, "keep");

  // Missing root, broken text, empty text: inert, no crash, Back refuses.
  for (const char* root : {"menus2", "m"}) {
    CSoftKeyMenu m;
    EXPECT_TRUE(m.LoadText(kFixture, root));
    EXPECT_EQ(m.RootCount(), 0);
    EXPECT_TRUE(m.IsAtRoot());
    EXPECT_FALSE(m.Enter(0, count, exec, id));
    EXPECT_FALSE(m.Back(id));
    EXPECT_EQ(m.ItemName(0), L"");
  }
  for (const char* text : {"{\"menus\": {\"child\": {", "", "[1,2"}) {
    CSoftKeyMenu m;
    EXPECT_FALSE(m.LoadText(text, "menus"));
    EXPECT_EQ(m.RootCount(), 0);
    EXPECT_FALSE(m.Enter(0, count, exec, id));
    EXPECT_EQ(m.ItemName(0), L"");
  }
  // A missing file leaves an earlier document in force; a broken one drops it.
  CSoftKeyMenu m;
  ASSERT_TRUE(m.LoadText(kFixture, "menus"));
  EXPECT_FALSE(m.Load(L"/nonexistent/menu.json", "menus"));
  EXPECT_EQ(m.ItemName(0), L"程序");
}

// An "exec" beyond the int range is a malformed entry, refused at load with the reader's error
// wherever it sits in the tree; the ends of the range load and are handed out whole.
TEST(SoftKeyMenu, AnExecOutsideTheIntRangeIsRefusedAtLoad) {
  const char* bad[] = {"1e10", "-1e10", "2147483648", "-2147483649", "1e999", "-1e999"};
  for (const char* v : bad)
    for (const char* where : {"{\"menus\": {\"child\": {\"a\": {\"id\": \"x\", \"exec\": %s}}}}",
                              "{\"menus\": {\"child\": {\"a\": {\"child\": {\"b\": {\"child\": "
                              "{\"c\": {\"exec\" :\n %s, \"id\": \"deep\"}}}}}}}}"}) {
      char text[256];
      std::snprintf(text, sizeof text, where, v);
      CSoftKeyMenu m;
      testing::internal::CaptureStderr();
      EXPECT_FALSE(m.LoadText(text, "menus")) << text;
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err.rfind(std::string("Error before: ") + v, 0), 0u) << err;
      EXPECT_EQ(m.RootCount(), 0);
      int count = -1, exec = -1;
      std::string id;
      EXPECT_FALSE(m.Enter(0, count, exec, id));
      EXPECT_EQ(exec, -1);
    }
  struct Good {
    const char* v;
    int exec;
  } good[] = {{"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483647.9", 2147483647},
              {"-2147483648.9", -2147483647 - 1}, {"-0.5", 0}};
  for (const Good& g : good) {
    const std::string text = std::string("{\"menus\": {\"child\": {\"a\": {\"exec\": ") + g.v + "}}}}";
    CSoftKeyMenu m;
    ASSERT_TRUE(m.LoadText(text, "menus")) << text;
    int count = -1, exec = -1;
    std::string id;
    EXPECT_FALSE(m.Enter(0, count, exec, id));
    EXPECT_EQ(exec, g.exec) << g.v;
  }
  // The root's own exec is never used and does not count.
  CSoftKeyMenu m;
  EXPECT_TRUE(m.LoadText("{\"menus\": {\"exec\": 1e10, \"child\": {}}}", "menus"));
}

// Captions decode as the core's text reader decodes: what is no UTF-8 becomes U+FFFD.
TEST(SoftKeyMenu, CaptionsDecodeStrictly) {
  struct Case {
    const char* bytes;
    const wchar_t* text;
  } cases[] = {
      {"\xE7\xA8\x8B\xE5\xBA\x8F", L"程序"},
      {"A\xF0\x9F\x98\x80", L"A\U0001F600"},
      {"\xC0\xAF", L"\uFFFD\uFFFD"},                        // overlong '/'
      {"\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},             // overlong, three bytes
      {"\xED\xA0\x80x", L"\uFFFD\uFFFD\uFFFDx"},           // an encoded surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xC0\x80z", L"\uFFFD\uFFFDz"},                      // an overlong NUL ends nothing
      {"\xE7\xA8", L"\uFFFD\uFFFD"},                        // cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.bytes), c.text) << c.bytes;
    const std::string text = std::string("{\"menus\": {\"child\": {\"a\": {\"name\": \"") + c.bytes + "\"}}}}";
    CSoftKeyMenu m;
    ASSERT_TRUE(m.LoadText(text, "menus"));
    EXPECT_EQ(m.ItemName(0), c.text) << c.bytes;
  }
  // The text ends at a terminator.
  EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
}

// A "child" that is no object makes no menu level, at the root as for an item.
TEST(SoftKeyMenu, AChildArrayIsNoLevelAtTheRootEither) {
  CSoftKeyMenu m;
  ASSERT_TRUE(m.LoadText("{\"menus\": {\"id\": \"root\", \"child\": [{\"id\": \"a\", \"name\": \"A\"}]}}", "menus"));
  EXPECT_EQ(m.RootCount(), 0);
  EXPECT_EQ(m.CurrentCount(), 0);
  EXPECT_EQ(m.ItemName(0), L"");
  int count = -1, exec = -1;
  std::string id;
  EXPECT_FALSE(m.Enter(0, count, exec, id));
  EXPECT_EQ(id, "");
  EXPECT_TRUE(m.IsAtRoot());
}

// Every action id the pages act on is reachable in both languages of the shipped file, and both
// trees have the same shape and ids.
TEST(SoftKeyMenu, ShippedMenuReachesEveryActionId) {
  const std::string path = std::string(LATHE_SOURCE_DIR) + "/data/prog/language/caldex/menu.json";
  std::map<std::string, std::string> shapes;
  for (const char* root : {"menus", "menus1"}) {
    CSoftKeyMenu m;
    ASSERT_TRUE(m.Load(std::wstring(path.begin(), path.end()), root)) << root;
    std::set<std::string> ids;
    std::string shape;
    // Depth-first over the tree through the navigator itself.
    std::function<void(int)> walk = [&](int depth) {
      const int n = m.CurrentCount();
      for (int i = 0; i < n; ++i) {
        int count = 0, exec = -1;
        std::string id;
        const bool named = !m.ItemName(i).empty();
        if (m.Enter(i, count, exec, id)) {
          m.CurrentId(id);
          ids.insert(id);
          shape += std::string(static_cast<size_t>(depth), ' ') + "+" + id + "\n";
          walk(depth + 1);
          std::string back;
          ASSERT_TRUE(m.Back(back));
        } else {
          if (!id.empty()) ids.insert(id);
          // A key with an action has a caption; a placeholder has neither.
          EXPECT_EQ(named, !id.empty()) << root << " " << shape << i;
          shape += std::string(static_cast<size_t>(depth), ' ') + id + ":" + std::to_string(exec) + "\n";
        }
      }
    };
    walk(0);
    EXPECT_LE(m.RootCount(), 8);
    for (const char* want : {"program", "offset", "wear", "length", "teach_mac", "teach_inc", "inc", "work",
                             "open_new", "del_file", "remove_line", "del_all", "search", "execute", "monitor",
                             "file_manager"})
      EXPECT_TRUE(ids.count(want)) << root << " lacks " << want;
    shapes[root] = shape;
  }
  EXPECT_EQ(shapes["menus"], shapes["menus1"]);
}

}  // namespace
