// The catalogue's list and property exports, called as the host calls them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Rigdex.h"
#include "testsupport.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Copies each wide character into one char, so it only suits paths whose characters fit in a byte.
// The Windows branches open files with _wfopen and don't call it, hence maybe_unused.
[[maybe_unused]] std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Binary mode and an explicit length put the bytes on disk exactly as given, including \r\n, an
// embedded NUL and 0x1a. The path is returned so that the call can be nested inside a load.
std::wstring WriteFile(const std::wstring& path, const std::string& bytes) {
#ifdef _WIN32
  FILE* f = _wfopen(path.c_str(), L"wb");
#else
  FILE* f = fopen(Narrow(path).c_str(), "wb");
#endif
  EXPECT_NE(f, nullptr);
  // EXPECT_NE records a failure but doesn't leave the function, so the null check is still needed
  // before writing.
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return path;
}

std::wstring Join(const std::wstring& dir, const wchar_t* name) {
#ifdef _WIN32
  return dir + L"\\" + name;
#else
  return dir + L"/" + name;
#endif
}

// The loaded tree and the current index live behind the exports, not in this fixture, and nothing
// resets them between tests. A test that asks about the current machine therefore loads its own
// JSON and selects an index first.
class Catalogue : public ::testing::Test {
 protected:
  static std::wstring Dir() {
    // The static makes one scratch folder serve the whole run, so a file written under the same
    // name replaces the one from an earlier test.
    static const std::wstring dir = testsupport::ScratchDir(L"rigdex_catalogue");
    return dir;
  }
  // Loads `json` as the catalogue; returns the count.
  static int Load(const std::string& json, const wchar_t* name = L"machines.json") {
    // The path string is a temporary that lives until the end of the full expression, so its
    // c_str() stays valid for the whole call.
    return Rigdx_LoadMachines(WriteFile(Join(Dir(), name), json).c_str());
  }
  static double Cur(const char* key) { return Rigdx_GetCurMacPropertyD(const_cast<char*>(key)); }
  static double Mac(int index, const char* key) { return Rigdx_GetMacProperty(index, const_cast<char*>(key)); }
  static double Comp(int c, const char* key) { return Rigdx_GetPropertyD(c, const_cast<char*>(key)); }
  static std::wstring Text(const char* key, int size = 1024) {
    // The buffer is always 1024 characters, while `size` is only what the export is told, so
    // `size` must not exceed 1024. Because it starts zeroed, a call that writes nothing also reads
    // back as an empty string.
    std::vector<wchar_t> buf(1024, L'\0');
    Rigdx_GetCurMacProperty(const_cast<char*>(key), buf.data(), size);
    return buf.data();
  }
  static bool MakeCurrent(int i) { return Rigdx_MakeCurrentMac(i); }
};

// Must stay first: it looks at the state before any load.
TEST_F(Catalogue, StartsEmptyAndAMissingFirstFileReportsNothing) {
  EXPECT_EQ(Rigdx_GetCurMacIndex(), 0);
  EXPECT_EQ(Rigdx_LoadMachines(Join(Dir(), L"absent.json").c_str()), 0);
  // Selecting a machine succeeds even with nothing loaded; the getters then answer 0 or empty
  // text.
  EXPECT_TRUE(MakeCurrent(0));
  EXPECT_EQ(Cur("slope_angle"), 0.0);
  EXPECT_EQ(Mac(0, "station"), 0.0);
  EXPECT_EQ(Text("file_name"), L"");
  // A marker address that is never dereferenced. It shows that a failed lookup leaves the caller's
  // pointer alone and doesn't set it to null.
  ToolRotAngle* angles = reinterpret_cast<ToolRotAngle*>(0x1);
  EXPECT_EQ(Rigdx_GetHToolOrientation(const_cast<char*>("tool_orientation"), angles), 0);
  EXPECT_EQ(angles, reinterpret_cast<ToolRotAngle*>(0x1));
}

TEST_F(Catalogue, CountIsTheNumberOfRootMembersWhateverTheyAreCalled) {
  struct Case {
    const char* json;
    int count;
  } cases[] = {
      {R"({"machine0": {}, "lathe": 3, "x": "y"})", 3},
      {"{}", 0},
      {R"({"machine0": {"station": 8}})", 1},
      {"[1, 2, 3]", 0},    // not an object: no machines
      {"42", 0},
      {"", 0},             // empty file: parse error
      {R"({"machine0": {}} trailing)", 1},  // nothing is demanded after the value
      {"{\"machine0\": {}}\n\n", 1},
      {"{\r\n\"machine0\": {},\r\n\"machine1\": {}\r\n}\r\n", 2},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    // The failing message prints the JSON, which identifies the case. Standard error is captured
    // around the load because a parse error is reported there.
    EXPECT_EQ(Load(c.json), c.count) << c.json;
    ::testing::internal::GetCapturedStderr();
  }
}

TEST_F(Catalogue, UnreadableFileKeepsTheTreeParseErrorDropsIt) {
  ASSERT_EQ(Load(R"({"machine0": {"station": 6}, "machine1": {}})"), 2);
  // The return value is the size of the tree now held, not a success flag: a file that can't be
  // read still answers 2 because the earlier tree stays.
  EXPECT_EQ(Rigdx_LoadMachines(Join(Dir(), L"no_such.json").c_str()), 2);
  EXPECT_EQ(Mac(0, "station"), 6.0);
  EXPECT_EQ(Rigdx_LoadMachines(Dir().c_str()), 2);  // a folder is not a file
  EXPECT_EQ(Rigdx_LoadMachines(nullptr), 2);

  ::testing::internal::CaptureStderr();
  // Here the file can be read but not parsed, so the old tree is dropped and the count falls to 0.
  EXPECT_EQ(Load("{\"machine0\": nope}"), 0);
  // The message quotes the rest of the text from the token that stopped the parser, so here it
  // begins at "nope" and includes the closing brace.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error before: nope}\n");
  EXPECT_EQ(Mac(0, "station"), 0.0);
  EXPECT_TRUE(MakeCurrent(0));
  EXPECT_EQ(Text("file_name"), L"");
  // The same unreadable path that answered 2 above answers 0 now, since there is no tree left to
  // keep.
  EXPECT_EQ(Rigdx_LoadMachines(Join(Dir(), L"no_such.json").c_str()), 0);
}

TEST_F(Catalogue, MakeCurrentLooksUpMachineFollowedByTheIndex) {
  ASSERT_EQ(Load(R"({"machine0": {"station": 1}, "machine12": {"station": 12},
                     "machine-1": {"station": -1}, "machine3": 7, "machine4": "x"})"),
            5);
  // Index 5 has no member and index 3 names a plain number, yet both can be selected and read as
  // 0. Index 1 is also absent: "machine12" must not match it by its beginning. The string
  // "machine4" is left out because strings are refused, as the next test shows.
  struct Case {
    int index;
    double station;
  } cases[] = {{0, 1}, {12, 12}, {-1, -1}, {5, 0}, {3, 0}, {1, 0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(MakeCurrent(c.index)) << c.index;
    EXPECT_EQ(Rigdx_GetCurMacIndex(), c.index);
    EXPECT_EQ(Cur("station"), c.station) << c.index;
  }
}

TEST_F(Catalogue, StringMachineIsRefusedAndLeavesTheCurrentMachine) {
  ASSERT_EQ(Load(R"({"machine0": {"station": 4}, "machine1": "x", "machine2": "Fine \"one\""})"), 3);
  ASSERT_TRUE(MakeCurrent(0));
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(MakeCurrent(1));
  // The refused string is printed between quotes with its JSON escapes already resolved, which is
  // why the second message below contains bare inner quotes.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Checking monitor \"x\"\n");
  // A refusal changes neither the index nor the machine behind it, so station still reads 4 from
  // machine0.
  EXPECT_EQ(Rigdx_GetCurMacIndex(), 0);
  EXPECT_EQ(Cur("station"), 4.0);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(MakeCurrent(2));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Checking monitor \"Fine \"one\"\"\n");
}

TEST_F(Catalogue, KindsOfJsonValues) {
  // Number getters take numbers only; the component getter takes the reader's integer.
  struct Case {
    const char* value;
    // Expected from both the current-machine getter and the by-index getter: the value unchanged
    // if it is a JSON number, otherwise 0, even for true.
    double number;
    // Expected from the component getter. Fractions are cut toward zero (12.75 gives 12, -3.9
    // gives -3), true counts as 1, and values beyond int stop at its limits, so 1e300 gives
    // INT_MAX.
    double integer;
  } cases[] = {
      {"12.75", 12.75, 12},  {"-3.9", -3.9, -3},  {"true", 0, 1},     {"false", 0, 0},
      {"null", 0, 0},        {"\"7\"", 0, 0},     {"[1]", 0, 0},      {"{}", 0, 0},
      {"1e300", 1e300, INT_MAX}, {"-1e300", -1e300, INT_MIN}, {"0", 0, 0},
  };
  for (const Case& c : cases) {
    // The same value is placed twice, once directly in the machine and once inside a component of
    // type 3, so one load exercises both kinds of getter.
    std::string json = std::string("{\"machine0\": {\"xaxis_reverse\": ") + c.value +
                       ", \"ComponentType_R\": {\"type\": 3, \"station\": " + c.value + "}}}";
    ASSERT_EQ(Load(json), 1) << json;
    ASSERT_TRUE(MakeCurrent(0));
    EXPECT_EQ(Cur("xaxis_reverse"), c.number) << c.value;
    EXPECT_EQ(Mac(0, "xaxis_reverse"), c.number) << c.value;
    EXPECT_EQ(Comp(3, "station"), c.integer) << c.value;
  }
}

TEST_F(Catalogue, ComponentPropertiesAndOutOfRangeComponents) {
  // A component is found by the number in its "type" member. "ComponentType_V" is a bare 5 with no
  // such member, so asking for component 2 gives 0.
  ASSERT_EQ(Load(R"({"machine0": {"ComponentType_H_LR": {"type": 0, "speed": 250.9},
      "ComponentType_AlarmLight": {"type": 9}, "ComponentType_V": 5}})"),
            1);
  ASSERT_TRUE(MakeCurrent(0));
  // Component 0 has type 0, which looks the same as not found; its speed, 250.9 cut to 250, is
  // what proves the lookup worked. Component numbers on either side of 0 to 9, and a null key,
  // must answer 0.
  struct Case {
    int component;
    const char* key;
    double value;
  } cases[] = {{0, "speed", 250}, {0, "type", 0},  {9, "type", 9},   {0, "Speed", 0},
               {2, "type", 0},    {3, "type", 0},  {-1, "type", 0},  {10, "type", 0},
               {INT_MAX, "type", 0}, {0, nullptr, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Comp(c.component, c.key), c.value) << c.component << " " << (c.key ? c.key : "null");
  }
}

TEST_F(Catalogue, KeysAreCaseSensitive) {
  ASSERT_EQ(Load(R"({"machine0": {"File_Name": "\\upper.x", "SLOPE_ANGLE": 30, "slope_angle": 45}})"), 1);
  ASSERT_TRUE(MakeCurrent(0));
  EXPECT_EQ(Text("file_name"), L"");
  EXPECT_EQ(Text("File_Name"), L"\\upper.x");
  EXPECT_EQ(Cur("slope_angle"), 45.0);
  EXPECT_EQ(Cur(nullptr), 0.0);
}

TEST_F(Catalogue, TextPropertyIsTruncatedToTheBuffer) {
  ASSERT_EQ(Load(R"({"machine0": {"file_name": "abcdefg", "station": 8, "empty": ""}})"), 1);
  ASSERT_TRUE(MakeCurrent(0));
  struct Case {
    const char* key;
    // Counts characters including the terminator: for "abcdefg", size 4 leaves room for "abc",
    // size 7 for "abcdef", and size 8 is the first that holds it all.
    int size;
    const wchar_t* text;
  } cases[] = {{"file_name", 4, L"abc"}, {"file_name", 1, L""},   {"file_name", 8, L"abcdefg"},
               {"file_name", 7, L"abcdef"}, {"file_name", 1024, L"abcdefg"}, {"station", 1024, L""},
               {"empty", 1024, L""},     {"absent", 1024, L""}};
  for (const Case& c : cases) {
    // The buffer really holds 16 characters although some cases claim 1024. That works only
    // because the export writes the text and its terminator and doesn't pad up to the claimed
    // size, so texts added here must stay short.
    std::vector<wchar_t> buf(16, L'#');
    Rigdx_GetCurMacProperty(const_cast<char*>(c.key), buf.data(), c.size);
    EXPECT_EQ(std::wstring(buf.data()), c.text) << c.key << " " << c.size;
    // Checks the element just after the terminator. For size 4 that is index 4, the first one
    // outside the room the export was given.
    EXPECT_EQ(buf[std::wcslen(c.text) + 1], L'#') << "wrote past the terminator";
  }
  // No room at all: nothing is written.
  wchar_t one = L'#';
  Rigdx_GetCurMacProperty(const_cast<char*>("file_name"), &one, 0);
  EXPECT_EQ(one, L'#');
  // Nothing can be compared here; the test passes if a null buffer is tolerated.
  Rigdx_GetCurMacProperty(const_cast<char*>("file_name"), nullptr, 1024);
}

TEST_F(Catalogue, TextIsConvertedFromTheAnsiCodePage) {
  // A hex escape takes in every hex digit that follows it, so each one here must be followed by a
  // character such as h or m, or by the end of the literal.
  const std::string bytes = "\\Dr\xe9hbank \xb5m\xa0";
  // The added backslash pairs with the one that starts `bytes`, forming the JSON escape for a
  // single backslash. The parsed text then equals `bytes`.
  ASSERT_EQ(Load("{\"machine0\": {\"file_name\": \"\\" + bytes + "\"}}"), 1);
  ASSERT_TRUE(MakeCurrent(0));
  std::wstring expected;
#ifdef _WIN32
  wchar_t buf[64] = {};
  // The length passed excludes the terminator, so none is written; the zeroed buffer supplies it.
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), buf, 64);
  expected = buf;
#else
  // Going through unsigned char keeps bytes above 0x7f in the range 0x80 to 0xff; a signed char
  // would be sign-extended into a different character.
  for (unsigned char c : bytes) expected += static_cast<wchar_t>(c);
#endif
  EXPECT_EQ(Text("file_name"), expected);
  EXPECT_EQ(Text("file_name").substr(0, 3), L"\\Dr");
}

TEST_F(Catalogue, ToolOrientationArrays) {
  ASSERT_EQ(Load(R"({"machine0": {
      "o1": {"X": 90, "y": 180, "Z": -45},
      "o2": {"W": 360, "XX": 1, "z": "text"},
      "o3": {},
      "o4": [30, 60],
      "o5": 12}})"),
            1);
  ASSERT_TRUE(MakeCurrent(0));
  // A full turn in radians: the file's degrees are divided by 360 and multiplied by this, so 90
  // becomes about 1.5708.
  const double k = 6.283185307179586;
  struct Case {
    const char* key;
    // Entries are expected in file order. X, Y and Z in either case give axis 0, 1 and 2; other
    // names such as "W" or "XX", and unnamed array elements, give -1. A value that isn't a number
    // keeps its entry with angle 0.
    std::vector<ToolRotAngle> want;
  } cases[] = {
      {"o1", {{0, 90 / 360.0 * k}, {1, 180 / 360.0 * k}, {2, -45 / 360.0 * k}}},
      {"o2", {{-1, k}, {-1, 1 / 360.0 * k}, {2, 0}}},
      {"o3", {}},
      {"o4", {{-1, 30 / 360.0 * k}, {-1, 60 / 360.0 * k}}},
      {"o5", {}},
  };
  for (const Case& c : cases) {
    ToolRotAngle* a = nullptr;
    // The array comes back through the second argument and its length through the return value. A
    // key that exists but has no elements, even the plain number in "o5", still yields an array
    // that has to be freed.
    const int n = Rigdx_GetHToolOrientation(const_cast<char*>(c.key), a);
    ASSERT_EQ(n, static_cast<int>(c.want.size())) << c.key;
    ASSERT_NE(a, nullptr) << c.key << ": an empty array is still handed out";
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(a[i].axis, c.want[i].axis) << c.key << "[" << i << "]";
      EXPECT_DOUBLE_EQ(a[i].angle, c.want[i].angle) << c.key << "[" << i << "]";
    }
    Rigdx_Free(a);
  }
  ToolRotAngle* untouched = nullptr;
  EXPECT_EQ(Rigdx_GetHToolOrientation(const_cast<char*>("absent"), untouched), 0);
  EXPECT_EQ(untouched, nullptr);
  Rigdx_Free(nullptr);
  // Exactly the documented factor, in the documented order.
  ToolRotAngle* a = nullptr;
  ASSERT_EQ(Rigdx_GetHToolOrientation(const_cast<char*>("o1"), a), 3);
  // EXPECT_EQ compares the doubles exactly, while EXPECT_DOUBLE_EQ above allows a few units of
  // rounding. Multiplying before dividing could therefore fail here.
  EXPECT_EQ(a[0].angle, 90 / 360.0 * k);
  Rigdx_Free(a);
}

TEST_F(Catalogue, MachinePropertyDoesNotChangeTheCurrentMachine) {
  ASSERT_EQ(Load(R"({"machine0": {"station": 4, "xaxis_reverse": 0},
                     "machine1": {"station": 12, "xaxis_reverse": 1}})"),
            2);
  ASSERT_TRUE(MakeCurrent(0));
  EXPECT_EQ(Mac(1, "station"), 12.0);
  EXPECT_EQ(Mac(1, "xaxis_reverse"), 1.0);
  // An index without a machine, whether too high or negative, reads as 0.
  EXPECT_EQ(Mac(2, "station"), 0.0);
  EXPECT_EQ(Mac(-7, "station"), 0.0);
  EXPECT_EQ(Rigdx_GetCurMacIndex(), 0);
  EXPECT_EQ(Cur("station"), 4.0);
}

TEST_F(Catalogue, SecondLoadLooksTheCurrentIndexUpInTheNewTree) {
  ASSERT_EQ(Load(R"({"machine0": {}, "machine1": {"file_name": "old"}})", L"a.json"), 2);
  ASSERT_TRUE(MakeCurrent(1));
  EXPECT_EQ(Text("file_name"), L"old");
  ASSERT_EQ(Load(R"({"machine0": {}, "machine1": {"file_name": "new"}, "machine2": {}})", L"b.json"), 3);
  // No new selection is made after the load, so what persists is the index 1, resolved again in
  // the new tree.
  EXPECT_EQ(Text("file_name"), L"new");
  ASSERT_EQ(Load(R"({"machine0": {"file_name": "zero"}})", L"c.json"), 1);
  // The new tree has no machine1, yet the index isn't reset to 0; the text below is empty and not
  // "zero".
  EXPECT_EQ(Rigdx_GetCurMacIndex(), 1);
  EXPECT_EQ(Text("file_name"), L"");
  // MakeCurrent would refuse a string machine, but a load can still leave the current index
  // pointing at one. It then reads as having no properties.
  ASSERT_EQ(Load(R"({"machine1": "refused"})", L"d.json"), 1);
  EXPECT_EQ(Text("file_name"), L"");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Load("{", L"e.json"), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Cur("station"), 0.0);
}

TEST_F(Catalogue, ShippedMachines) {
  const std::wstring path = testsupport::SourceDir() +
#ifdef _WIN32
                            L"\\data\\prog\\machines.json";
#else
                            L"/data/prog/machines.json";
#endif
  // At least three, so further machines can be added to the shipped list without breaking this
  // test; the three checked below must keep their indices.
  ASSERT_GE(Rigdx_LoadMachines(path.c_str()), 3);
  struct Case {
    int index;
    const wchar_t* file;
    double reverse;
    bool slanted;
  } cases[] = {{0, L"\\lathe_flat.x", 0, false}, {1, L"\\lathe_slant.x", 1, true}, {2, L"\\mill.x", 0, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(MakeCurrent(c.index));
    EXPECT_EQ(Text("file_name"), c.file);
    EXPECT_EQ(Mac(c.index, "xaxis_reverse"), c.reverse);
    EXPECT_GT(Mac(c.index, "station"), 0.0);
    EXPECT_EQ(Cur("slope_angle") > 0, c.slanted);
    EXPECT_LT(Cur("WP_L_MIN"), Cur("WP_L_MAX"));
    EXPECT_LT(Cur("WP_R_MIN"), Cur("WP_R_MAX"));
    EXPECT_GT(Cur("xmax") - Cur("xmin"), 0.0);
    EXPECT_GT(Cur("zmax") - Cur("zmin"), 0.0);
    for (int t : {3, 4, 7, 8, 9}) EXPECT_EQ(Comp(t, "type"), t) << "machine " << c.index << " component " << t;
    // The travel is the machine's own, and the reference point its highest end on every axis.
    RigdxMachineMotion m;
    // Kind -1 leaves the choice between lathe and mill to the file.
    ASSERT_EQ(Rigdx_ReadMachineMotion(path.c_str(), c.index, -1, &m), 1);
    EXPECT_EQ(m.mill, c.index == 2 ? 1 : 0);
    EXPECT_EQ(m.stations, static_cast<int>(Mac(c.index, "station")));
    EXPECT_EQ(m.acceleration, Mac(c.index, "acceleration"));
    for (int a = 0; a < 3; ++a) {
      // A lathe's Y travel reads as 0 to 0, so the strict comparison below would fail for it.
      if (a == 1 && !m.mill) continue;
      EXPECT_LT(m.travel[a][0], m.travel[a][1]) << "machine " << c.index << " axis " << a;
      EXPECT_EQ(m.reference[a], m.travel[a][1]) << "machine " << c.index << " axis " << a;
    }
  }
}

// The controller core's view of a machine: kind, stations, travel and reference point, with
// their defaults; the clamp keys are not the travel.
TEST_F(Catalogue, MachineMotionForTheCore) {
  const std::wstring path = Join(Dir(), L"motion.json");
  WriteFile(path, R"({
      "machine0": {"xmin": 0, "xmax": 200, "zmin": -600, "zmax": 0},
      "machine1": {"ComponentType_V": {"type": 2}, "station": 10},
      "machine2": {"kind": 1, "travel": {"X": [-500, 100], "Y": [-300, 0], "Z": [-200, -10]},
                   "reference": {"X": 50, "Z": 40}, "acceleration": 800},
      "machine3": {"kind": 0, "ComponentType_V": {"type": 2}, "station": 0.5,
                   "travel": {"X": [0, -100], "Z": ["a", 0], "Y": [1, 2, 3]}, "reference": {"X": -900},
                   "acceleration": "fast"},
      "machine4": "text",
      "machine5": {"travel": {"X": [-1e9, 0]}, "station": 1000, "kind": true, "acceleration": 1e9}})");
  const struct {
    // -1 takes the kind from the file, while 0 or 1 overrides it. Machine 0 forced to 1 gets the
    // mill's 12 stations and travel, and machine 1 forced to 0 gets the lathe's travel but keeps
    // its own 10 stations.
    int index, kind;
    int found, mill, stations;
    // Low and high end for X, Y and Z. Reversed, non-numeric or far too large pairs fall back to
    // the default of the machine's kind.
    double travel[3][2];
    double reference[3];
  } cases[] = {
      {0, -1, 1, 0, 8, {{-300, 0}, {0, 0}, {-600, 0}}, {0, 0, 0}},
      {1, -1, 1, 1, 10, {{-600, 0}, {-400, 0}, {-500, 0}}, {0, 0, 0}},
      {2, -1, 1, 1, 12, {{-500, 100}, {-300, 0}, {-200, -10}}, {50, 0, -10}},
      {3, -1, 1, 0, 8, {{-300, 0}, {0, 0}, {-600, 0}}, {-300, 0, 0}},
      {4, -1, 0, 0, 8, {{-300, 0}, {0, 0}, {-600, 0}}, {0, 0, 0}},
      {5, -1, 1, 0, 8, {{-300, 0}, {0, 0}, {-600, 0}}, {0, 0, 0}},
      {9, -1, 0, 0, 8, {{-300, 0}, {0, 0}, {-600, 0}}, {0, 0, 0}},
      {0, 1, 1, 1, 12, {{-600, 0}, {-400, 0}, {-500, 0}}, {0, 0, 0}},
      {1, 0, 1, 0, 10, {{-300, 0}, {0, 0}, {-600, 0}}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    RigdxMachineMotion m;
    // The record is filled even when the machine isn't found, so the comparisons below hold for
    // indices 4 and 9 too, with lathe defaults.
    EXPECT_EQ(Rigdx_ReadMachineMotion(path.c_str(), c.index, c.kind, &m), c.found) << c.index;
    EXPECT_EQ(m.found, c.found) << c.index;
    EXPECT_EQ(m.mill, c.mill) << c.index;
    EXPECT_EQ(m.stations, c.stations) << c.index;
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(m.travel[a][0], c.travel[a][0]) << "machine " << c.index << " axis " << a;
      EXPECT_EQ(m.travel[a][1], c.travel[a][1]) << "machine " << c.index << " axis " << a;
      EXPECT_EQ(m.reference[a], c.reference[a]) << "machine " << c.index << " axis " << a;
    }
  }
  // Acceleration: its own value, else 2000 mm/s2 (missing, not a number, out of range).
  for (auto acc : {std::make_pair(2, 800.0), std::make_pair(0, 2000.0), std::make_pair(3, 2000.0),
                   std::make_pair(5, 2000.0)}) {
    RigdxMachineMotion m;
    Rigdx_ReadMachineMotion(path.c_str(), acc.first, -1, &m);
    EXPECT_EQ(m.acceleration, acc.second) << "machine " << acc.first;
  }
  RigdxMachineMotion none;
  EXPECT_EQ(Rigdx_ReadMachineMotion(Join(Dir(), L"absent.json").c_str(), 0, -1, &none), 0);
  // A missing file also leaves usable defaults: this is the low end of the lathe's Z travel.
  EXPECT_EQ(none.travel[2][0], -600.0);
  EXPECT_EQ(Rigdx_ReadMachineMotion(nullptr, 0, -1, &none), 0);
  EXPECT_EQ(Rigdx_ReadMachineMotion(path.c_str(), 0, -1, nullptr), 0);
}

// Reading for the core leaves the catalogue as the host left it.
TEST_F(Catalogue, MachineMotionLeavesTheCatalogueAlone) {
  ASSERT_EQ(Load(R"({"machine0": {"station": 3}, "machine1": {"station": 5}})"), 2);
  ASSERT_TRUE(MakeCurrent(1));
  RigdxMachineMotion m;
  // The second file needs a name of its own, and a station value found in neither catalogue
  // machine, so that a mix-up between the two trees would show.
  WriteFile(Join(Dir(), L"other.json"), R"({"machine0": {"station": 7}})");
  EXPECT_EQ(Rigdx_ReadMachineMotion(Join(Dir(), L"other.json").c_str(), 0, -1, &m), 1);
  EXPECT_EQ(m.stations, 7);
  EXPECT_EQ(Rigdx_GetCurMacIndex(), 1);
  EXPECT_EQ(Cur("station"), 5.0);
  EXPECT_EQ(Mac(0, "station"), 3.0);
}

// A key given twice reads as its first value, for the host's getters and the core's reader alike;
// so does a machine given twice.
TEST_F(Catalogue, AKeyGivenTwiceReadsAsItsFirstValue) {
  const std::string json = R"({"machine0": {"station": 4, "file_name": "a.x", "station": 9, "file_name": "b.x",
                                            "kind": 0, "kind": 1, "travel": {"Z": [-100, 0], "Z": [-50, 0]}},
                               "machine1": {"station": 6}, "machine1": {"station": 2}})";
  // The count includes duplicates: machine0 once and machine1 twice make 3.
  ASSERT_EQ(Load(json, L"twice.json"), 3);
  ASSERT_TRUE(MakeCurrent(0));
  EXPECT_EQ(Cur("station"), 4.0);
  EXPECT_EQ(Mac(0, "station"), 4.0);
  EXPECT_EQ(Text("file_name"), L"a.x");
  EXPECT_EQ(Mac(1, "station"), 6.0);
  RigdxMachineMotion m;
  ASSERT_EQ(Rigdx_ReadMachineMotion(Join(Dir(), L"twice.json").c_str(), 0, -1, &m), 1);
  EXPECT_EQ(m.stations, 4);
  EXPECT_EQ(m.mill, 0);
  // The rule reaches into nested objects as well: the first Z pair, -100 to 0, wins over -50 to 0.
  EXPECT_EQ(m.travel[2][0], -100.0);
  ASSERT_EQ(Rigdx_ReadMachineMotion(Join(Dir(), L"twice.json").c_str(), 1, -1, &m), 1);
  EXPECT_EQ(m.stations, 6);
}

// Hostile files load or fail cleanly; the catalogue keeps answering.
TEST_F(Catalogue, HostileFilesLoadOrFailCleanly) {
  std::vector<std::string> texts;
  texts.push_back(std::string(5000, '[') + std::string(5000, ']'));
  texts.push_back("{\"machine0\": " + std::string(3000, '{') );
  {
    std::string big = "{\"machine0\": {\"o\": [";
    for (int i = 0; i < 100000; ++i) big += (i ? ",1" : "1");
    big += "], \"file_name\": \"\\\\big.x\"}}";
    texts.push_back(big);
  }
  texts.push_back(std::string("{\"machine0\": {\"file_name\": \"a\xff\xfe\x80\x01\"}}"));
  {
    // The NUL is appended on its own because building a string from a literal would stop at it and
    // lose the rest.
    std::string nul = "{\"machine0\": {\"file_name\": \"a";
    nul += '\0';
    nul += "b\"}}";
    texts.push_back(nul);
  }
  // Byte 0x1a ends a file read in text mode on Windows, so what follows it may or may not reach
  // the parser.
  texts.push_back(std::string("{\"machine0\": {\"station\": 3}}\x1a garbage"));
  // A lone surrogate, an escaped NUL and an escape without hex digits, all in one string.
  texts.push_back("{\"machine0\": {\"file_name\": \"\\ud800\\u0000\\uzzzz\"}}");
  // A UTF-8 byte order mark in front of otherwise valid JSON.
  texts.push_back("\xef\xbb\xbf{\"machine0\": {}}");
  texts.push_back(std::string(200000, ' '));

  const std::string shipped = [] {
    std::string all;
#ifdef _WIN32
    FILE* f = _wfopen((testsupport::SourceDir() + L"\\data\\prog\\machines.json").c_str(), L"rb");
#else
    FILE* f = fopen((Narrow(testsupport::SourceDir()) + "/data/prog/machines.json").c_str(), "rb");
#endif
    if (f) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
      fclose(f);
    }
    return all;
  }();
  // This has to stop the test, because the edits below take a remainder by the text's length.
  ASSERT_FALSE(shipped.empty());
  // Cuts the shipped file at every 97th byte, starting with the empty text, so that it ends inside
  // many different constructs.
  for (size_t cut = 0; cut < shipped.size(); cut += 97) texts.push_back(shipped.substr(0, cut));
  // The fixed seed makes a build repeat the same edits on each run, so a failing text can be
  // produced again.
  std::mt19937 rng(20261214);
#ifdef _WIN32
  const int sweeps = 150;  // each load goes through a Wine file: keep the run short
#else
  const int sweeps = 3000;
#endif
  for (int i = 0; i < sweeps; ++i) {
    std::string t = shipped;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % t.size();
      // One edit overwrites a byte with any value, erases 1 to 20 bytes, or inserts 1 to 4 copies
      // of one of nine characters that matter to JSON.
      switch (rng() % 3) {
        case 0: t[at] = static_cast<char>(rng() & 0xff); break;
        case 1: t.erase(at, 1 + rng() % 20); break;
        default: t.insert(at, std::string(1 + rng() % 4, "{[\",:}]0\\"[rng() % 9])); break;
      }
      // Erasing may have removed everything, and the next edit would then divide by zero.
      if (t.empty()) t = "{";
    }
    texts.push_back(t);
  }

  for (size_t i = 0; i < texts.size(); ++i) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int n = Load(texts[i], L"hostile.json");
    // Mangled text may or may not parse, so no exact count can be expected. The getter results
    // below are ignored as well; those calls only have to return.
    EXPECT_GE(n, 0);
    for (int m = -1; m < 4; ++m) {
      MakeCurrent(m);
      Text("file_name");
      Cur("slope_angle");
      Mac(m, "station");
      for (int c = 0; c < 10; ++c) Comp(c, "type");
      // Reset for each machine, because a lookup that finds nothing leaves the pointer as it was
      // and the free below would otherwise get a stale one.
      ToolRotAngle* a = nullptr;
      Rigdx_GetHToolOrientation(const_cast<char*>("tool_orientation"), a);
      Rigdx_Free(a);
    }
    if (i % 8 == 0) {
      RigdxMachineMotion m;
      Rigdx_ReadMachineMotion(Join(Dir(), L"hostile.json").c_str(), static_cast<int>(i % 3), -1, &m);
      for (int a = 0; a < 3; ++a) {
        // Whatever the file holds, the reference point must lie within the travel. Equality is
        // allowed because a lathe's Y axis is 0 to 0.
        EXPECT_LE(m.travel[a][0], m.reference[a]);
        EXPECT_LE(m.reference[a], m.travel[a][1]);
      }
    }
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
  }
  // A sound file still loads afterwards.
  EXPECT_EQ(Load(R"({"machine0": {"station": 2}})"), 1);
  // The loop above ends by trying index 3, so machine 0 has to be selected again before it is
  // read.
  EXPECT_TRUE(MakeCurrent(0));
  EXPECT_EQ(Cur("station"), 2.0);
}

}  // namespace
