// The portable parts of the controller core, natively: text decoding, ini files, language tables,
// program names and word edits, offset and tool tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fileio.h"
#include "ini.h"
#include "language.h"
#include "nc/program.h"
#include "progstore.h"
#include "tables.h"
#include "text.h"
#include "testsupport.h"

using namespace con;

TEST(Text, DecodesEveryEncodingAndNeverFails) {
  TextEncoding e;
  bool bad = false;
  EXPECT_EQ(DecodeText(std::string("\xFF\xFEG\x00" "0\x00", 6), &e, &bad), L"G0");
  EXPECT_EQ(e, TextEncoding::Utf16LE);
  EXPECT_FALSE(bad);
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xE4\xB8\xAD", &e, &bad), L"\u4E2D");
  EXPECT_EQ(e, TextEncoding::Utf8Bom);
  EXPECT_EQ(DecodeText("\xE4\xB8\xAD", &e, &bad), L"\u4E2D");
  EXPECT_EQ(e, TextEncoding::Utf8);
  EXPECT_EQ(DecodeText("caf\xE9", &e, &bad), L"caf\u00E9");  // 8-bit fallback
  EXPECT_EQ(e, TextEncoding::Ansi);
  std::wstring w = DecodeText(std::string("a\0b", 3), &e, &bad);
  EXPECT_TRUE(bad);
  EXPECT_EQ(w.find(L'\0'), std::wstring::npos);
  DecodeText(std::string("\xFF\xFE\x00\xD8", 4), &e, &bad);  // lone surrogate
  EXPECT_TRUE(bad);
  DecodeText("\xFF\xFE\x41", &e, &bad);  // odd length
  EXPECT_TRUE(bad);
  // Round trips of the encodings the core writes back.
  std::wstring text = L"[A]\r\nk=\u4E2D\u6587";
  for (TextEncoding enc : {TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE})
    EXPECT_EQ(DecodeText(EncodeText(text, enc)), text);
  EXPECT_EQ(DecodeText(EncodeText(text, TextEncoding::Ansi)), text);  // not representable: UTF-8 with a mark
}

// Only well-formed UTF-8 is read as UTF-8: encoded surrogates and code points beyond U+10FFFF make
// the file an ANSI one, read byte for byte rather than turned into replacement characters.
TEST(Text, OnlyWellFormedUtf8IsReadAsUtf8) {
  const struct {
    const char* bytes;
    TextEncoding encoding;
  } cases[] = {
      {"a\xF6\xAB\xA0\xAD", TextEncoding::Ansi}, {"a\xF4\x90\x80\x80", TextEncoding::Ansi},  // > U+10FFFF
      {"a\xED\xA0\x80", TextEncoding::Ansi},      {"a\xED\xBF\xBF", TextEncoding::Ansi},      // surrogates
      {"a\xF4\x8F\xBF\xBF", TextEncoding::Utf8}, {"a\xED\x9F\xBF", TextEncoding::Utf8},      // U+10FFFF, U+D7FF
      {"a\xEE\x80\x80", TextEncoding::Utf8},      {"a\xC0\x80", TextEncoding::Ansi},           // U+E000, overlong
  };
  for (const auto& c : cases) {
    TextEncoding e = TextEncoding::Utf16LE;
    bool bad = true;
    const std::wstring w = DecodeText(c.bytes, &e, &bad);
    EXPECT_EQ(e, c.encoding) << c.bytes;
    EXPECT_EQ(w.find(L'\uFFFD'), std::wstring::npos) << c.bytes;
    if (c.encoding == TextEncoding::Ansi) {
      EXPECT_EQ(w.size(), std::string(c.bytes).size()) << "byte for byte: " << c.bytes;
    }
  }
}

// What the program reader takes as a program file: text in a readable encoding with no control
// character but tab, CR and LF; nothing else, and nothing empty.
TEST(Text, ProgramFilesAreTextAndNothingElse) {
  using P = ProgramBytes;
  struct Case {
    const char* what;
    std::string bytes;
    P expected;
  } cases[] = {
      {"plain", "O0001\r\nG00 X10 Z-5;\r\nM30\r\n", P::kText},
      {"tabs and a lone LF", "G01\tX1\nM30", P::kText},
      {"UTF-8 comment", "(\xE5\x88\x80\xE5\x85\xB7)\nM30\n", P::kText},
      {"UTF-8 with mark", "\xEF\xBB\xBFG00\n", P::kText},
      {"UTF-16LE with mark", std::string("\xFF\xFEG\x00" "0\x00\n\x00", 8), P::kText},
      {"UTF-16BE with mark", std::string("\xFE\xFF\x00G\x00" "0", 6), P::kText},
      {"empty", "", P::kEmpty},
      {"mark only", "\xEF\xBB\xBF", P::kEmpty},
      {"blank lines", "  \r\n\t\r\n", P::kEmpty},
      {"NUL inside", std::string("G00\x00X1", 7), P::kNotText},
      {"NUL at the end", std::string("G00\n\x00", 5), P::kNotText},
      {"bell", "G00\x07X1", P::kNotText},
      {"escape", "\x1B[0mG00", P::kNotText},
      {"end-of-file mark", "G00\r\n\x1A", P::kNotText},
      {"form feed", "G00\x0CX1", P::kNotText},
      {"DEL", "G00\x7F", P::kNotText},
      {"C1 control in UTF-8", "G00\xC2\x85X1", P::kNotText},
      {"broken UTF-8 after its mark", "\xEF\xBB\xBFG\xC3", P::kNotText},
      {"odd UTF-16", std::string("\xFF\xFEG\x00X", 5), P::kNotText},
      {"UTF-16 NUL", std::string("\xFF\xFEG\x00\x00\x00", 6), P::kNotText},
      {"lone surrogate", std::string("\xFF\xFE\x00\xD8G\x00", 6), P::kNotText},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckProgramBytes(c.bytes), c.expected) << c.what;

  // Pseudo-random bytes (a fixed seed) are never a program; a long program always is.
  std::string noise;
  unsigned x = 12345;
  for (int i = 0; i < 3000; ++i) noise.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 16));
  EXPECT_EQ(CheckProgramBytes(noise), P::kNotText);
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 50) + " Z-1.5 F0.2\r\n";
  EXPECT_EQ(CheckProgramBytes(big), P::kText);
}

TEST(Text, NumbersIgnoreTheLocale) {
  EXPECT_EQ(FormatFixed(-12.3456, 3), L"-12.346");
  EXPECT_EQ(FormatFixed(-0.0001, 3), L"0.000");
  EXPECT_EQ(FormatFixed(0.5, 2), L"0.50");
  double v = 0;
  EXPECT_TRUE(ParseDouble(L" -1.5e2 ", v));
  EXPECT_EQ(v, -150.0);
  EXPECT_TRUE(ParseDouble(L"+2", v));
  EXPECT_FALSE(ParseDouble(L"1,5", v));
  EXPECT_FALSE(ParseDouble(L"1e999", v));
  EXPECT_FALSE(ParseDouble(L"", v));
  EXPECT_EQ(ToIntLoose(L"42abc"), 42);
  EXPECT_EQ(ToIntLoose(L"x"), 0);
  EXPECT_EQ(ToIntLoose(L"99999999999"), 2147483647);
}

// The store, the panel's text and the interpreter count lines alike, whatever the line ends.
TEST(Text, LinesSplitAsTheInterpreterSplitsThem) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\n\nc\n", {"a", "b", "", "c"}},
      {"a\rb\r\rc", {"a", "b", "", "c"}},
      {"a\r\r\nb\r", {"a", "", "b"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const auto& k : cases) {
    const std::string text = k.text;
    EXPECT_EQ(nc::splitLines(text), k.lines) << testing::PrintToString(text);
    std::vector<std::wstring> want;
    for (const std::string& l : k.lines) want.emplace_back(l.begin(), l.end());
    EXPECT_EQ(SplitLines(std::wstring(text.begin(), text.end())), want) << testing::PrintToString(text);
  }
}

TEST(Ini, CaseInsensitiveNamesAndKeptLines) {
  IniDoc d;
  d.Parse(L"; head\r\n[System]\r\nPanel = 2\r\nbroken line\r\n[MODEL]\r\nshowbody=1\r\n");
  std::wstring v;
  ASSERT_TRUE(d.Get(L"SYSTEM", L"panel", v));
  EXPECT_EQ(v, L"2");
  EXPECT_FALSE(d.Get(L"SYSTEM", L"showbody", v));
  d.Set(L"system", L"SubSysID", L"1");
  d.Set(L"MODEL", L"SHOWBODY", L"0");
  d.Set(L"NEW", L"k", L"a\nb");  // no line breaks inside a value
  d.Set(L"NEW", L"", L"x");
  std::wstring out = d.Serialize();
  EXPECT_NE(out.find(L"; head"), std::wstring::npos);
  EXPECT_NE(out.find(L"broken line"), std::wstring::npos);
  EXPECT_NE(out.find(L"SubSysID=1"), std::wstring::npos);
  EXPECT_LT(out.find(L"SubSysID=1"), out.find(L"[MODEL]"));
  EXPECT_NE(out.find(L"showbody=0"), std::wstring::npos);
  IniDoc again;
  again.Parse(out);
  ASSERT_TRUE(again.Get(L"new", L"K", v));
  EXPECT_EQ(v, L"a b");
}

TEST(Ini, BrokenFilesAreSetAsideBeforeWriting) {
  std::wstring dir = testsupport::ScratchDir(L"ini_broken");
  std::wstring path = PathJoin(dir, L"config.ini");
  std::string garbage("\x01\x02\x00\x03[A]\nk=1", 11);
  ASSERT_TRUE(WriteFileAtomic(path, garbage));
  IniFile f(path);
  EXPECT_FALSE(f.Load());
  EXPECT_TRUE(f.broken());
  f.doc().Set(L"A", L"k", L"2");
  ASSERT_TRUE(f.Save());
  std::string kept;
  ASSERT_TRUE(ReadFileBytes(path + L".broken", kept));
  EXPECT_EQ(kept, garbage);
  IniFile g(path);
  ASSERT_TRUE(g.Load());
  std::wstring v;
  ASSERT_TRUE(g.doc().Get(L"a", L"K", v));
  EXPECT_EQ(v, L"2");
}

TEST(Files, AtomicWriteFailureKeepsTheOldContent) {
  std::wstring dir = testsupport::ScratchDir(L"atomic");
  std::wstring path = PathJoin(dir, L"f.txt");
  ASSERT_TRUE(WriteFileAtomic(path, "old"));
  FailNextWrites(1);
  EXPECT_FALSE(WriteFileAtomic(path, "new content"));
  std::string b;
  ASSERT_TRUE(ReadFileBytes(path, b));
  EXPECT_EQ(b, "old");
  EXPECT_FALSE(FileExists(path + L".tmp~"));
  EXPECT_TRUE(WriteFileAtomic(path, "new"));
  ASSERT_TRUE(ReadFileBytes(path, b));
  EXPECT_EQ(b, "new");
}

TEST(Language, LookupFallsBackAcrossTablesThenToTheKey) {
  std::wstring dir = testsupport::ScratchDir(L"lang");
  std::wstring path = PathJoin(dir, LanguageFileName(L""));
  ASSERT_TRUE(WriteFileAtomic(path, "[Strings]\nA_KEY=one\\ntwo\n[Messages]\nM_KEY=msg\n"));
  LanguageTable t;
  ASSERT_TRUE(t.Load(path));
  EXPECT_STREQ(t.Lookup(L"a_key", 1), L"one\ntwo");
  EXPECT_STREQ(t.Lookup(L"M_KEY", 1), L"msg");
  EXPECT_STREQ(t.Lookup(L"A_KEY", 2), L"one\ntwo");
  const wchar_t* unknown = t.Lookup(L"NOPE", 2);
  EXPECT_STREQ(unknown, L"NOPE");
  EXPECT_EQ(t.Lookup(L"NOPE", 1), unknown);
  EXPECT_EQ(LanguageFileName(L"EN"), L"strings_en.ini");
  EXPECT_EQ(LanguageFileName(L"..\\x"), L"strings_x.ini");
}

TEST(Programs, NamesWordsAndNNumbers) {
  int n = 0;
  EXPECT_TRUE(ParseProgramName(L"O0012", n));
  EXPECT_EQ(n, 12);
  EXPECT_FALSE(ParseProgramName(L"O0000", n));
  EXPECT_FALSE(ParseProgramName(L"O00001", n));
  EXPECT_EQ(ProgramName(7), L"O0007");
  auto w = SplitWords(L"N10G01X-1.5 Z2.(A B);#1=2");
  std::vector<std::wstring> expect = {L"N10", L"G01", L"X-1.5", L"Z2.", L"(A B)", L";", L"#1=2"};
  EXPECT_EQ(w, expect);
  EXPECT_EQ(ExtractNNumber(L"  N0050 G0"), 50);
  EXPECT_EQ(ExtractNNumber(L"N"), -1);
  EXPECT_EQ(ExtractNNumber(L"N999999999"), -1);
}

TEST(Programs, WordEditsKeepTheCursorInside) {
  std::vector<std::wstring> lines;
  int line = 5, item = 5;
  DeleteWord(lines, line, item);
  EXPECT_EQ(lines.size(), 1u);
  lines = {L"G00 X1", L"M30"};
  line = 0;
  item = 9;
  InsertWords(lines, L"Z2", line, item);  // a cursor past the end inserts at the end
  EXPECT_EQ(lines[0], L"G00 X1 Z2");
  EXPECT_EQ(item, 2);
  line = 0;
  item = 1;
  InsertWords(lines, L"A1;B2;", line, item);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], L"A1");
  EXPECT_EQ(lines[2], L"B2");
  EXPECT_EQ(line, 2);
  ReplaceWord(lines, L"", line, item);  // nothing to put in: unchanged
  EXPECT_EQ(lines[2], L"B2");
  DeleteWord(lines, line, item);  // the emptied line goes
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], L"M30");
}

TEST(Programs, StoreFollowsTheFolder) {
  std::wstring dir = testsupport::ScratchDir(L"store");
  ProgramStore s;
  s.SetRoot(dir);
  EXPECT_EQ(s.Reload(), 0);
  ASSERT_TRUE(s.Save(9, L"O0009"));
  ASSERT_TRUE(s.Save(3, L"O0003"));
  s.SetLastOpened(9);
  ASSERT_TRUE(WriteFileAtomic(PathJoin(dir, L"O0005.cnc"), "O0005"));  // added behind the core's back
  ASSERT_TRUE(WriteFileAtomic(PathJoin(dir, L"O5.cnc"), "x"));         // not a store name
  EXPECT_EQ(s.Reload(), 3);
  EXPECT_EQ(s.NumberAt(1), 5);
  EXPECT_EQ(s.lastOpened(), 9);
  EXPECT_EQ(s.Next(9), 3);
  EXPECT_EQ(s.Prev(3), 9);
  RemoveFile(PathJoin(dir, L"O0009.cnc"));
  EXPECT_EQ(s.Reload(), 2);
  EXPECT_EQ(s.lastOpened(), 0);
}

// A list that cannot be written keeps the program: nothing leaves the store, its file or the list
// file, and a store read afresh (a restart) shows the same. Once the list can be written the
// delete goes through, and the program stays gone after a restart.
TEST(Programs, ADeleteTheListCannotTakeKeepsTheProgram) {
  const std::wstring dir = testsupport::ScratchDir(L"store_delete");
  ProgramStore s;
  s.SetRoot(dir);
  s.Reload();
  ASSERT_TRUE(s.Save(100, L"O0100"));
  ASSERT_TRUE(s.Save(200, L"O0200"));
  s.SetLastOpened(200);
  std::string list;
  ASSERT_TRUE(ReadFileBytes(PathJoin(dir, L"programs.lst"), list));
  const std::wstring blocked = PathJoin(dir, L"programs.lst.tmp~");
  ASSERT_TRUE(MakeDirs(blocked));  // where the list's new text would be written
  auto restarted = [&] {
    ProgramStore again;
    again.SetRoot(dir);
    again.Reload();
    return again;
  };
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "every program" : "one program");
    if (all) EXPECT_EQ(s.RemoveAll(), 0);
    else EXPECT_FALSE(s.Remove(200));
    EXPECT_EQ(s.Count(), 2);
    EXPECT_TRUE(s.Exists(200));
    EXPECT_EQ(s.lastOpened(), 200);
    EXPECT_TRUE(FileExists(s.PathOf(200)));
    std::string now;
    ASSERT_TRUE(ReadFileBytes(PathJoin(dir, L"programs.lst"), now));
    EXPECT_EQ(now, list);
    ProgramStore again = restarted();
    EXPECT_EQ(again.Count(), 2);
    EXPECT_EQ(again.lastOpened(), 200);
  }
  ASSERT_TRUE(RemoveFile(blocked));
  EXPECT_TRUE(s.Remove(200));
  EXPECT_FALSE(FileExists(s.PathOf(200)));
  EXPECT_EQ(s.Count(), 1);
  EXPECT_EQ(s.lastOpened(), 0);
  ProgramStore again = restarted();
  EXPECT_EQ(again.Count(), 1);
  EXPECT_FALSE(again.Exists(200));
  EXPECT_EQ(again.lastOpened(), 0);
}

// A program taken in under a name says that name on its leading O line; the rest of the text,
// and a text without an O line, stay as they are.
TEST(Programs, TheLeadingOLineNamesTheProgram) {
  struct Case {
    const wchar_t* text;
    int number;
    const wchar_t* then;
  } cases[] = {
      {L"O0100|G00 X1|M30", 101, L"O0101|G00 X1|M30"},
      {L"%|O1234 (PART A)|M30|%", 101, L"%|O0101 (PART A)|M30|%"},
      {L"  o55|M30", 7, L"  O0007|M30"},
      {L"O0101|M30", 101, L"O0101|M30"},
      {L"O101|M30", 101, L"O101|M30"},    // the same program
      {L"G00 X1|O0100", 101, L"G00 X1|O0100"},  // no leading O line
      {L"OFFSET|M30", 101, L"OFFSET|M30"},
      {L"||%", 101, L"||%"},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> lines;
    std::wstring t = c.text;
    for (size_t at = 0;;) {
      const size_t bar = t.find(L'|', at);
      lines.push_back(t.substr(at, bar == std::wstring::npos ? std::wstring::npos : bar - at));
      if (bar == std::wstring::npos) break;
      at = bar + 1;
    }
    std::wstring then;
    const bool changed = NameProgramLine(lines, c.number);
    for (size_t i = 0; i < lines.size(); ++i) then += (i ? L"|" : L"") + lines[i];
    EXPECT_EQ(then, c.then) << std::string(t.begin(), t.end());
    EXPECT_EQ(changed, then != t);
  }
}

// Edits of a few lines go to the program's journal, flushed at once; any reader of the store (a
// new store after a power cut included) gets the program with them, and a whole write folds them.
TEST(Programs, JournaledEditsSurviveAndFold) {
  std::wstring dir = testsupport::ScratchDir(L"journal");
  ProgramStore s;
  s.SetRoot(dir);
  s.Reload();
  ASSERT_TRUE(s.Save(7, L"O0007\r\nG00 X1\r\n%"));
  const std::string base = "O0007\r\nG00 X1\r\n%";
  std::string bytes;
  struct Step {
    int first, removed;
    std::vector<std::wstring> added;
    int before;
    bool eol;
    const wchar_t* then;  // the program as every reader sees it
  } steps[] = {
      {2, 0, {L"G01 Z-2"}, 3, false, L"O0007\nG00 X1\nG01 Z-2\n%"},
      {1, 1, {L"G00 X2", L"G04"}, 4, false, L"O0007\nG00 X2\nG04\nG01 Z-2\n%"},
      {4, 1, {}, 5, true, L"O0007\nG00 X2\nG04\nG01 Z-2\n"},  // a final line end is text too
      {4, 0, {L"M30 (\u4E2D)"}, 4, false, L"O0007\nG00 X2\nG04\nG01 Z-2\nM30 (\u4E2D)"},
  };
  for (const Step& st : steps) {
    ASSERT_TRUE(s.AppendSplice(7, st.first, st.removed, st.added, st.before, st.eol)) << st.first;
    ASSERT_TRUE(ReadFileBytes(PathJoin(dir, L"O0007.cnc"), bytes));
    EXPECT_EQ(bytes, base) << "the program file waits for the next whole write";
    ProgramStore after;  // what is on the disk, read as after a power cut
    after.SetRoot(dir);
    after.Reload();
    std::wstring text;
    ASSERT_TRUE(after.Load(7, text));
    EXPECT_EQ(text, st.then);
  }
  std::wstring text;
  // A torn record (the write cut off half way) hides nothing before it and is folded away.
  FailNextWrites(1);
  EXPECT_FALSE(s.AppendSplice(7, 0, 1, {L"O0008"}, 5, false));
  EXPECT_FALSE(s.HasJournal(7));
  ASSERT_TRUE(ReadFileBytes(PathJoin(dir, L"O0007.cnc"), bytes));
  EXPECT_EQ(FromUtf8(bytes), steps[3].then);
  // A journal whose program file was replaced behind the store's back no longer applies.
  ASSERT_TRUE(s.AppendSplice(7, 0, 1, {L"O0070"}, 5, false));
  ASSERT_TRUE(WriteFileAtomic(PathJoin(dir, L"O0007.cnc"), "O0007\r\nM30"));
  ASSERT_TRUE(s.Load(7, text));
  EXPECT_EQ(text, L"O0007\r\nM30");
  ASSERT_TRUE(s.AppendSplice(7, 1, 1, {L"M02"}, 2, false));
  ASSERT_TRUE(s.Load(7, text));
  EXPECT_EQ(text, L"O0007\nM02");
  // Folding writes the program whole and ends the journal; removing a program removes both.
  ASSERT_TRUE(s.Fold(7));
  EXPECT_FALSE(s.HasJournal(7));
  EXPECT_TRUE(s.Journaled().empty());
  ASSERT_TRUE(ReadFileBytes(PathJoin(dir, L"O0007.cnc"), bytes));
  EXPECT_EQ(bytes, "O0007\nM02");
  ASSERT_TRUE(s.AppendSplice(7, 1, 0, {L"M05"}, 2, false));
  EXPECT_TRUE(s.HasJournal(7));
  ASSERT_TRUE(s.Remove(7));
  EXPECT_FALSE(s.HasJournal(7));
  EXPECT_FALSE(FileExists(PathJoin(dir, L"O0007.cnc")));
}

// A T word calls a station by its number, or the station that holds a tool of its number.
TEST(Tables, TWordsCallStationsAndTheToolsMountedOnThem) {
  ToolMagazine m;
  EXPECT_TRUE(m.Callable(9999)) << "no turret known: every number";
  m.Defaults(4);  // tools 1 to 5, the first four on stations 1 to 4
  ASSERT_EQ(m.tools.size(), 5u);
  const struct {
    int tool;
    bool callable;
  } before[] = {{1, true}, {4, true}, {5, false}, {99, false}, {-1, false}};
  for (const auto& c : before) EXPECT_EQ(m.Callable(c.tool), c.callable) << c.tool;
  m.tools[4].toolNumber = 99;
  m.stations[1] = 4;  // tool 99 on station 2
  EXPECT_TRUE(m.Callable(99));
  EXPECT_TRUE(m.Callable(2)) << "station 2 is still station 2";
  m.stations[1] = -1;
  EXPECT_FALSE(m.Callable(99)) << "in the magazine, on no station";
  // Another machine's turret: twelve stations call up to twelve, the tools mounted stay.
  m.ready = 3;
  m.Fit(12);
  EXPECT_TRUE(m.Callable(12));
  EXPECT_FALSE(m.Callable(13));
  EXPECT_EQ(m.stations[3], 3);
  EXPECT_EQ(m.ready, 3);
  m.Fit(2);
  EXPECT_EQ(m.stations, (std::vector<int>{0, -1}));
  EXPECT_EQ(m.ready, -1) << "the ready station is gone";
  m.Fit(-5);
  EXPECT_TRUE(m.stations.empty());
}

// A milling machine's magazine starts with milling tools, the first in the spindle; every tool in
// a mill's spindle cuts as wide as it is drawn (a lathe tool as a 10 mm flat cutter, not a point).
TEST(Tables, TheMillsMagazineAndWhatItsToolsCut) {
  ToolMagazine m;
  m.Defaults(10, true);
  ASSERT_FALSE(m.tools.empty());
  ASSERT_EQ(m.ready, 0);
  ASSERT_EQ(m.stations[0], 0);
  bool drill = false;
  for (const ToolRecord& t : m.tools) {
    EXPECT_TRUE(ConToolIsMill(t.type) || t.type == CON_TOOL_DRILL) << int(t.type);
    EXPECT_GT(t.diameter, 0) << int(t.type);
    drill = drill || t.type == CON_TOOL_DRILL;
  }
  EXPECT_TRUE(drill);
  EXPECT_EQ(m.tools[0].type, CON_TOOL_END_MILL);
  const struct {
    int type;
    double diameter;  // the record's
    double cuts;      // the diameter it cuts on a mill
  } shapes[] = {
      {CON_TOOL_END_MILL, 12, 12}, {CON_TOOL_BALL_MILL, 0, 10}, {CON_TOOL_DRILL, 8, 8},
      {CON_TOOL_TURNING, 0, 10},   {CON_TOOL_GROOVING, 0, 10},  {CON_TOOL_BORING, 16, 16},
      {CON_TOOL_THREADING, -3, 10}, {CON_TOOL_SETTER, 0, 0},
  };
  for (const auto& s : shapes) {
    ToolRecord r{};
    r.type = static_cast<uint8_t>(s.type);
    r.diameter = s.diameter;
    nc::ToolInfo info;
    ToolCuttingShape(r, true, info);
    EXPECT_EQ(info.diameter, s.cuts) << "type " << s.type;
  }
}

TEST(Tables, OffsetsAndToolsRoundTrip) {
  OffsetTable t;
  EXPECT_TRUE(t.SetOffset(400, 3, 1.25));
  EXPECT_FALSE(t.SetOffset(0, 0, 1));
  EXPECT_FALSE(t.SetOffset(1, 0, std::nan("")));
  EXPECT_TRUE(t.SetWork(6, 2, -123.4567));
  OffsetTable u;
  u.ParseOffsets(t.OffsetsText());
  u.ParseWork(t.WorkText());
  EXPECT_EQ(u.Offset(400, 3), 1.25);
  EXPECT_EQ(u.Work(6, 2), -123.4567);
  ToolMagazine m;
  m.Defaults(8);
  m.tools[1].noseRadius = 0.8;
  m.ready = 3;
  ToolMagazine back;
  ASSERT_TRUE(back.Parse(m.Serialize(), 8));
  ASSERT_EQ(back.tools.size(), m.tools.size());
  EXPECT_EQ(back.tools[1].noseRadius, 0.8);
  EXPECT_EQ(back.stations, m.stations);
  EXPECT_EQ(back.ready, 3);
  EXPECT_FALSE(back.Parse(L"[MAGAZINE]\ncount=-5\n", 8));
  WorkpieceRecord wp{};
  wp.values[2] = 3.5f;
  wp.segments = 40;
  WorkpieceRecord wb{};
  ASSERT_TRUE(ParseWorkpiece(WorkpieceText(wp), wb));
  EXPECT_EQ(wb.values[2], 3.5f);
  EXPECT_EQ(wb.segments, 40);
}

