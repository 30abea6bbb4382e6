// Strings, runtime classes and exceptions of the framework's base layer.
#include <gtest/gtest.h>

#include "afxcoll.h"
#include "afxexcept.h"
#include "afxfile.h"
#include "afxobj.h"
#include "afxstr.h"
#include "afxtypes.h"

#include <clocale>
#include <map>
#include <set>

#include "testsupport.h"

// ---------------------------------------------------------------------------------------------
// Geometry

TEST(Types, RectMembers) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(100, r.Width());
  EXPECT_EQ(50, r.Height());
  EXPECT_EQ(CPoint(60, 45), r.CenterPoint());
  EXPECT_EQ(CPoint(10, 20), r.TopLeft());
  // BottomRight returns a reference into the rectangle, so assigning to it moves the right and
  // bottom edges and leaves the top left corner at (10, 20).
  r.BottomRight() = CPoint(30, 40);
  EXPECT_EQ(CRect(10, 20, 30, 40), r);
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));  // right and bottom edges are outside
  r.OffsetRect(5, -5);
  EXPECT_EQ(CRect(15, 15, 35, 35), r);
  r.InflateRect(1, 2);
  EXPECT_EQ(CRect(14, 13, 36, 37), r);
  // The four-argument form shrinks the sides in the order left, top, right, bottom: 14+1, 13+2,
  // 36-3 and 37-4 give (15, 15, 33, 33).
  r.DeflateRect(1, 2, 3, 4);
  EXPECT_EQ(CRect(15, 15, 33, 33), r);
  CRect n(50, 60, 10, 20);
  // Left 50 lies beyond right 10, so the width is negative and the rectangle counts as empty until
  // NormalizeRect swaps the reversed edges.
  EXPECT_TRUE(n.IsRectEmpty());
  n.NormalizeRect();
  EXPECT_EQ(CRect(10, 20, 50, 60), n);
  CRect i;
  EXPECT_TRUE(i.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
  EXPECT_EQ(CRect(5, 5, 10, 10), i);
  // The two rectangles touch at x = 10 but share no point, since a right edge is exclusive. The
  // call returns false and also overwrites the earlier result with an empty rectangle.
  EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
  EXPECT_TRUE(i.IsRectEmpty());
  CRect u;
  u.UnionRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20));
  EXPECT_EQ(CRect(0, 0, 20, 20), u);
  RECT raw = CRect(1, 2, 3, 4);
  LPCRECT pr = CRect(1, 2, 3, 4);  // conversion used by Win32 calls
  (void)pr;
  EXPECT_EQ(3, raw.right);
  EXPECT_EQ(CSize(4, 6), CPoint(5, 7) - CPoint(1, 1));
  EXPECT_EQ(CRect(2, 2, 4, 4), CRect(0, 0, 2, 2) + CPoint(2, 2));
  // The | operator yields the bounding rectangle, so the gap between x = 2 and x = 3 is filled.
  EXPECT_EQ(CRect(0, 0, 5, 5), CRect(0, 0, 2, 5) | CRect(3, 0, 5, 5));
}

// ---------------------------------------------------------------------------------------------
// CString::Format with Microsoft's wide conventions

struct FormatCase {
  const wchar_t* expected;
  // Holds finished text: the formatting runs while the table is built, and the loop afterwards
  // just compares.
  CString actual;
};

static CString Fmt0(const wchar_t* f) { CString s; s.Format(f); return s; }
// Arguments keep their own types up to the call of Format, so a case can pass a CString, a short
// or a 64-bit value as it is.
template <class... A>
static CString Fmt(const wchar_t* f, const A&... a) { CString s; s.Format(f, a...); return s; }

// Goes through C variable arguments, where the types are lost and the conversion letters alone say
// how to read each value. The format must therefore match the arguments exactly, as %I64d does for
// a long long.
static CString FormatV(const wchar_t* f, ...) {
  va_list ap;
  va_start(ap, f);
  CString s;
  s.FormatV(f, ap);
  va_end(ap);
  return s;
}

TEST(StringFormat, Table) {
  const CString word(L"abc");
  // Some results worked out: -1.5 with %9.3lf is six characters, so three blanks fill it to nine.
  // With %hd, 61072 keeps its low 16 bits and reads as 61072 - 65536 = -4464. A negative * width
  // means left alignment, so -5 puts the blanks after 42. With %llx the int -1 is sign-extended to
  // 64 bits, which gives sixteen f digits.
  const FormatCase cases[] = {
      {L"abc", Fmt(L"%s", L"abc")},
      {L"abc", Fmt(L"%s", word)},                // a CString passed as MFC code does
      {L"x=abc.", Fmt(L"x=%s.", "abc")},        // a narrow string still comes out right
      {L"-42", Fmt(L"%d", -42)},
      {L"0007", Fmt(L"%04d", 7)},
      {L"-007", Fmt(L"%04d", -7)},
      {L"3.142", Fmt(L"%0.3lf", 3.14159)},
      {L"   -1.500", Fmt(L"%9.3lf", -1.5)},
      {L"12.35", Fmt(L"%0.2lf", 12.345678)},
      {L"50%", Fmt(L"%d%%", 50)},
      {L"ab   |", Fmt(L"%-5s|", L"ab")},
      {L"   ab|", Fmt(L"%5s|", L"ab")},
      {L"ff", Fmt(L"%x", 255)},
      {L"FF", Fmt(L"%X", 255)},
      {L"0x1f", Fmt(L"%#x", 31)},
      {L"ffffffff", Fmt(L"%x", -1)},             // int stays 32-bit
      {L"17", Fmt(L"%o", 15)},
      {L"Z", Fmt(L"%c", L'Z')},
      {L"\x4e2d", Fmt(L"%c", (wchar_t)0x4e2d)},
      {L"narrow", Fmt(L"%S", "narrow")},
      {L"narrow", Fmt(L"%hs", "narrow")},
      {L"wide", Fmt(L"%ls", L"wide")},
      {L"4294967295", Fmt(L"%u", 0xFFFFFFFFu)},
      {L"-5", Fmt(L"%ld", -5L)},
      {L"4000000000", Fmt(L"%lu", 4000000000UL)},
      {L"-9000000000", Fmt(L"%lld", -9000000000LL)},
      {L"9000000000", Fmt(L"%I64d", 9000000000LL)},
      {L"+3", Fmt(L"%+d", 3)},
      {L" 3", Fmt(L"% d", 3)},
      {L"1.500000", Fmt(L"%f", 1.5)},
      {L"1.500000e+00", Fmt(L"%e", 1.5)},
      {L"0.0001", Fmt(L"%g", 0.0001)},
      {L"   42", Fmt(L"%*d", 5, 42)},
      {L"42   |", Fmt(L"%*d|", -5, 42)},
      {L"3.14", Fmt(L"%.*f", 2, 3.14159)},
      {L"ab", Fmt(L"%.2s", L"abcdef")},
      {L"(null)", Fmt(L"%s", (const wchar_t*)nullptr)},
      {L"100%", Fmt0(L"100%%")},
      {L"\x4e2d\x6587 7", Fmt(L"%s %d", L"\x4e2d\x6587", 7)},
      {L"-4464", Fmt(L"%hd", 61072)},            // h truncates to short
      {L"1 2 3", Fmt(L"%d %d %d", (short)1, (unsigned char)2, 3LL)},
      {L"5000000000", Fmt(L"%d", 5000000000LL)},          // a 64-bit value is not cut
      {L"5000000000", Fmt(L"%u", (unsigned long long)5000000000ULL)},
      {L"-1", Fmt(L"%d", 0xFFFFFFFFu)},                  // 32-bit unsigned read as int
      {L"ffffffffffffffff", Fmt(L"%llx", -1)},
      // The same conversions through a C va_list.
      {L"abc 12 narrow Q 0.500", FormatV(L"%s %d %S %c %0.3lf", L"abc", 12, "narrow", L'Q', 0.5)},
      {L"x 9000000000 ff", FormatV(L"%hs %I64d %x", "x", 9000000000LL, 255)},
  };
  // EXPECT_STREQ compares the characters; EXPECT_EQ on two wchar_t pointers would compare
  // addresses.
  for (const auto& c : cases) EXPECT_STREQ(c.expected, c.actual.GetString());
}

TEST(StringFormat, PointerIsUpperHexFullWidth) {
  CString s;
  s.Format(L"%p", (void*)(uintptr_t)0xAB);
  // Two hex digits per byte: with 8-byte pointers 0xAB prints as fourteen zeros followed by AB.
  EXPECT_EQ((int)(2 * sizeof(void*)), s.GetLength());
  EXPECT_EQ(CString(L"AB"), s.Right(2));
  EXPECT_EQ(CString(L"00"), s.Left(2));
}

TEST(StringFormat, DecimalPointIgnoresLocale) {
  const char* old = setlocale(LC_NUMERIC, nullptr);
  // The text returned by setlocale may be overwritten by the next setlocale call, so it is copied
  // before the locale changes.
  std::string saved = old ? old : "C";
  // The second name is tried when the first is refused. A refused setlocale leaves the locale as
  // it was, so the skip has nothing to restore.
  if (!setlocale(LC_NUMERIC, "German_Germany.1252") && !setlocale(LC_NUMERIC, "de-DE"))
    GTEST_SKIP() << "no German locale";
  CString s;
  s.Format(L"%0.3lf", 1.25);
  // The locale is process-wide and has to go back, or later tests would format numbers with a
  // decimal comma.
  setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(CString(L"1.250"), s);
}

TEST(StringFormat, AppendFormatAndLongOutput) {
  CString s(L"X=");
  s.AppendFormat(L"%9.3lf", 12.5);
  EXPECT_EQ(CString(L"X=   12.500"), s);
  CString big;
  // The number fills indexes 0 to 299 with its 1 at the very end, then come the bar and 500
  // letters, 801 characters in total. The temporary CString lives until the end of the statement,
  // so its pointer stays valid during the call.
  big.Format(L"%0300d|%s", 1, CString(L'y', 500).GetString());
  EXPECT_EQ(300 + 1 + 500, big.GetLength());
  EXPECT_EQ(L'1', big[299]);
}

TEST(StringFormat, NarrowFormatMeansNarrowStrings) {
  CStringA a;
  // The meaning of the string letters follows the format's own width: in a narrow format %s takes
  // char text and %S takes wide text, the reverse of the wide table above.
  a.Format("%s=%d %S", "key", 5, L"wide");
  EXPECT_STREQ("key=5 wide", a.GetString());
}

// ---------------------------------------------------------------------------------------------
// CString members

TEST(String, PiecesAndSearch) {
  CString s(L"G01 X10.5 Z-3");
  EXPECT_EQ(CString(L"G01"), s.Left(3));
  EXPECT_EQ(CString(L"X10.5"), s.Mid(4, 5));
  EXPECT_EQ(CString(L"Z-3"), s.Mid(10));
  EXPECT_EQ(CString(L"Z-3"), s.Right(3));
  // Out-of-range counts and positions are clamped instead of failing: too large a count gives the
  // whole string, while a negative count or a start past the end gives an empty one.
  EXPECT_EQ(s, s.Left(100));
  EXPECT_EQ(CString(), s.Mid(100));
  EXPECT_EQ(CString(), s.Left(-1));
  EXPECT_EQ(4, s.Find(L'X'));
  EXPECT_EQ(-1, s.Find(L'X', 5));
  EXPECT_EQ(10, s.Find(L"Z-"));
  EXPECT_EQ(-1, s.Find(L"Q"));
  EXPECT_EQ(-1, s.Find(L'G', 99));
  EXPECT_EQ(10, s.ReverseFind(L' ') + 1);
  // The earliest match in the string wins, not the first character of the set: X at 4 comes before
  // Z at 10.
  EXPECT_EQ(4, s.FindOneOf(L"ZX"));
  EXPECT_EQ(CString(L"G01"), s.SpanExcluding(L" "));
  // Takes the leading run of characters that belong to the set and stops at the 1.
  EXPECT_EQ(CString(L"G0"), s.SpanIncluding(L"G0"));
  EXPECT_EQ(L'G', s[0]);
  EXPECT_EQ(L'1', s[(size_t)2]);
  // Reading past the 13 characters gives a null character, whereas the arrays tested further down
  // throw on a bad index.
  EXPECT_EQ(L'\0', s.GetAt(100));
}

TEST(String, Changes) {
  CString s(L"a,b,,c");
  EXPECT_EQ(3, s.Replace(L',', L';'));
  EXPECT_EQ(CString(L"a;b;;c"), s);
  // The result counts replacements, not characters. The single semicolon after a does not match
  // the pair and stays.
  EXPECT_EQ(1, s.Replace(L";;", L"--"));
  EXPECT_EQ(CString(L"a;b--c"), s);
  EXPECT_EQ(2, s.Remove(L'-'));
  EXPECT_EQ(CString(L"a;bc"), s);
  EXPECT_EQ(5, s.Insert(1, L'X'));
  // An index past the end is pulled back to the end, so this appends. Insert returns the new
  // length, 5 + 2 = 7.
  EXPECT_EQ(7, s.Insert(100, L"YZ"));
  EXPECT_EQ(CString(L"aX;bcYZ"), s);
  // Delete also returns the new length: removing "X;" from the seven characters leaves five.
  EXPECT_EQ(5, s.Delete(1, 2));
  EXPECT_EQ(CString(L"abcYZ"), s);
  s.SetAt(0, L'Q');
  EXPECT_EQ(CString(L"QbcYZ"), s);
  s.MakeUpper();
  EXPECT_EQ(CString(L"QBCYZ"), s);
  // MakeLower returns the string itself, so the chained MakeReverse works on s and not on a copy.
  s.MakeLower().MakeReverse();
  EXPECT_EQ(CString(L"zycbq"), s);
  CString t(L"  \t pad \r\n");
  // Trim changes its object in place, so each check works on a fresh copy and t keeps its blanks
  // for the next one.
  EXPECT_EQ(CString(L"pad"), CString(t).Trim());
  EXPECT_EQ(CString(L"pad \r\n"), CString(t).TrimLeft());
  EXPECT_EQ(CString(L"  \t pad"), CString(t).TrimRight());
  EXPECT_EQ(CString(L"mid"), CString(L"xxmidxx").Trim(L'x'));
  // The argument is a set of characters, not a prefix or suffix, so "yx" at the end goes as well
  // as "xy" at the start.
  EXPECT_EQ(CString(L"mid"), CString(L"xymidyx").Trim(L"xy"));
  EXPECT_EQ(CString(L""), CString(L"xxxx").TrimLeft(L"x"));
  EXPECT_EQ(0, CString(L"abc").CompareNoCase(L"ABC"));
  EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
  EXPECT_TRUE(CString(L"a") < CString(L"b"));
  EXPECT_TRUE(CString(L"a") != L"b");
  EXPECT_TRUE(L"a" == CString(L"a"));
  CString cat = CString(L"x") + L"y" + CString(L"z") + L'!';
  EXPECT_EQ(CString(L"xyz!"), cat);
  cat += "narrow";
  EXPECT_EQ(CString(L"xyz!narrow"), cat);
}

TEST(String, TokenizeWalksAllTokens) {
  CString s(L"  a, b,,c  ");
  int pos = 0;
  std::vector<CString> tokens;
  // Tokenize keeps its place in pos and sets it to -1 when no token is left. Testing pos before
  // storing keeps the empty result of that last call out of the list. Runs of separators are
  // skipped, so ",," yields no empty token.
  for (CString t = s.Tokenize(L", ", pos); pos != -1; t = s.Tokenize(L", ", pos)) tokens.push_back(t);
  ASSERT_EQ(3u, tokens.size());
  EXPECT_EQ(CString(L"a"), tokens[0]);
  EXPECT_EQ(CString(L"b"), tokens[1]);
  EXPECT_EQ(CString(L"c"), tokens[2]);
  // Empty token set: the rest is one token, and the walk still ends.
  pos = 1;
  EXPECT_EQ(CString(L"bc"), CString(L"abc").Tokenize(L"", pos));
  // Continues from the pos that the previous call advanced to the end, finds nothing more and
  // reports that with -1.
  CString(L"abc").Tokenize(L"", pos);
  EXPECT_EQ(-1, pos);
}

TEST(String, BufferAccess) {
  CString s(L"keep");
  // The returned buffer has room for 64 characters and still holds the old text. After writing
  // through it, ReleaseBuffer must run before s is used again, because the stored length is stale
  // until then.
  wchar_t* p = s.GetBuffer(64);
  EXPECT_EQ(0, wcsncmp(p, L"keep", 4));
  wcscpy(p, L"written by an API");
  // Without an argument the length is found by looking for the terminating null, so the writer
  // must have left one.
  s.ReleaseBuffer();
  EXPECT_EQ(CString(L"written by an API"), s);
  p = s.GetBufferSetLength(3);
  s.ReleaseBuffer();
  EXPECT_EQ(CString(L"wri"), s);
  DWORD n = GetModuleFileNameW(nullptr, s.GetBuffer(MAX_PATH), MAX_PATH);
  // The API has returned the number of characters it copied, so the length is passed in and no
  // search for the terminator is needed.
  s.ReleaseBuffer((int)n);
  EXPECT_EQ((int)n, s.GetLength());
  EXPECT_NE(-1, s.Find(L".exe"));
}

TEST(String, AnsiConversions) {
  CString w("plain ascii");
  EXPECT_EQ(CString(L"plain ascii"), w);
  CStringA a(w);
  EXPECT_STREQ("plain ascii", a.GetString());
  CString back(a);
  EXPECT_EQ(w, back);
  // The converter object owns the converted text and dies at the end of the statement, so the
  // pointer is used within the same expression and not kept.
  EXPECT_STREQ("tool", (const char*)CT2A(L"tool"));
  EXPECT_STREQ(L"tool", (const wchar_t*)CA2T("tool"));
  EXPECT_EQ(nullptr, (const char*)CT2A(nullptr));
  // UTF-8 round trip through an explicit code page.
  const wchar_t chinese[] = L"\x4e2d\x6587";
  // A named object keeps the UTF-8 bytes alive for the next line. The code page must be given in
  // both directions, since the default one may have no Chinese characters.
  CW2A utf8(chinese, CP_UTF8);
  EXPECT_STREQ(chinese, (const wchar_t*)CA2W(utf8, CP_UTF8));
  EXPECT_TRUE(CString((const wchar_t*)nullptr).IsEmpty());
}

// String table entries of this test program (base_test.rc).
void AfxSetResourceHandle(HINSTANCE);
HINSTANCE AfxGetResourceHandle();

TEST(String, LoadStringFromTheModule) {
  HINSTANCE self = GetModuleHandleW(nullptr);
  CString s;
  ASSERT_TRUE(s.LoadString(self, 1002));
  EXPECT_EQ(CString(L"\x4e2d\x6587\x6587\x672c"), s);
  // A failed load also clears the string, which still held the text of the previous load.
  EXPECT_FALSE(s.LoadString(self, 4242));
  EXPECT_TRUE(s.IsEmpty());
  HINSTANCE saved = AfxGetResourceHandle();
  // The overloads that take just an id look in the module set here; the calls above named their
  // module directly.
  AfxSetResourceHandle(self);
  ASSERT_TRUE(s.LoadString(1001));
  EXPECT_EQ(CString(L"Tool %d of %s"), s);
  // The number picks the string table entry used as the format, so entry 1001, "Tool %d of %s",
  // receives 3 and T1.
  s.Format(1001, 3, L"T1");
  EXPECT_EQ(CString(L"Tool 3 of T1"), s);
  // The setting outlives this test, so the earlier handle is put back for those that follow.
  AfxSetResourceHandle(saved);
}

// ---------------------------------------------------------------------------------------------
// Runtime classes

class CShape : public CObject {
  // Gives the class run-time type information but no way to create it by class object, which is
  // why CreateObject on it returns null below.
  DECLARE_DYNAMIC(CShape)
};
// The second argument must name the real base class, because IsKindOf and IsDerivedFrom follow the
// chain recorded here.
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
  // Adds creation through the runtime class, which needs a constructor without arguments.
  DECLARE_DYNCREATE(CCircle)
 public:
  // The non-zero start value lets the test see that CreateObject really ran the constructor.
  int radius = 7;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CSquare : public CShape {
  DECLARE_DYNCREATE(CSquare)
};
IMPLEMENT_DYNCREATE(CSquare, CShape)

TEST(RuntimeClass, KindsAndCreation) {
  CCircle c;
  // Asking through a CObject pointer shows that the answer comes from the object's actual class
  // and not from the pointer's type.
  const CObject* o = &c;
  EXPECT_EQ(RUNTIME_CLASS(CCircle), o->GetRuntimeClass());
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(CSquare)));
  EXPECT_STREQ("CCircle", RUNTIME_CLASS(CCircle)->m_lpszClassName);
  EXPECT_EQ((int)sizeof(CCircle), RUNTIME_CLASS(CCircle)->m_nObjectSize);
  EXPECT_EQ(RUNTIME_CLASS(CShape), RUNTIME_CLASS(CCircle)->GetBaseClass());
  EXPECT_TRUE(RUNTIME_CLASS(CSquare)->IsDerivedFrom(RUNTIME_CLASS(CShape)));
  EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(RUNTIME_CLASS(CSquare)));

  // The new object belongs to the caller, who deletes it through the CObject pointer.
  CObject* made = RUNTIME_CLASS(CCircle)->CreateObject();
  ASSERT_NE(nullptr, made);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_EQ(7, static_cast<CCircle*>(made)->radius);
  // A checked cast: it gives null when the object is not of the wanted class, and the same pointer
  // when it is.
  EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CSquare, made));
  EXPECT_EQ(made, DYNAMIC_DOWNCAST(CShape, made));
  delete made;
  EXPECT_EQ(nullptr, RUNTIME_CLASS(CShape)->CreateObject());  // not creatable

  // Finds the class by its text name, given narrow or wide. An unknown name gives null and does
  // not throw.
  EXPECT_EQ(RUNTIME_CLASS(CSquare), CRuntimeClass::FromName("CSquare"));
  EXPECT_EQ(RUNTIME_CLASS(CSquare), CRuntimeClass::FromName(L"CSquare"));
  EXPECT_EQ(nullptr, CRuntimeClass::FromName("CNoSuchClass"));
  CObject* byName = CRuntimeClass::CreateObject(L"CSquare");
  ASSERT_NE(nullptr, byName);
  EXPECT_TRUE(byName->IsKindOf(RUNTIME_CLASS(CSquare)));
  delete byName;
}

// ---------------------------------------------------------------------------------------------
// Exceptions

TEST(Exceptions, ThrownAsPointersCaughtByBase) {
  int caught = 0;
  try {
    AfxThrowInvalidArgException();
  } catch (CException* e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
    EXPECT_FALSE(e->GetErrorMessage().IsEmpty());
    // The exception travels as a pointer, so whoever catches it must release it with Delete once
    // its details have been read.
    e->Delete();
    ++caught;
  }
  TRY {
    AfxThrowFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, L"C:\\nowhere.txt");
  }
  // The macro declares fe as a pointer to the named class, and END_CATCH closes the construct.
  CATCH(CFileException, fe) {
    EXPECT_EQ(CFileException::fileNotFound, fe->m_cause);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, fe->m_lOsError);
    EXPECT_NE(-1, fe->GetErrorMessage().Find(L"nowhere.txt"));
    fe->Delete();
    ++caught;
  }
  END_CATCH
  try {
    AfxThrowResourceException();
  } catch (CMemoryException* e) {
    e->Delete();
    ADD_FAILURE() << "wrong handler";
  } catch (CResourceException* e) {
    e->Delete();
    ++caught;
  }
  // One count from each of the three throws; a handler that was skipped would leave the total
  // short.
  EXPECT_EQ(3, caught);
}

TEST(Exceptions, FileErrorMapping) {
  // The last row is a code without a mapping of its own and must fall back to the generic cause.
  const struct { LONG os; int cause; } table[] = {
      {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
      {ERROR_PATH_NOT_FOUND, CFileException::badPath},
      {ERROR_ACCESS_DENIED, CFileException::accessDenied},
      {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
      {ERROR_DISK_FULL, CFileException::diskFull},
      {ERROR_HANDLE_EOF, CFileException::endOfFile},
      {12345, CFileException::genericException},
  };
  for (auto& t : table) EXPECT_EQ(t.cause, CFileException::OsErrorToException(t.os)) << t.os;
}

TEST(Exceptions, StackObjectIsNotDeleted) {
  CInvalidArgException onStack;
  // Delete frees the object only while this flag is set, so an exception that was not made with
  // new has to clear it first.
  onStack.m_bAutoDelete = FALSE;
  onStack.Delete();  // must not free stack memory
  EXPECT_TRUE(onStack.IsKindOf(RUNTIME_CLASS(CException)));
}

// ---------------------------------------------------------------------------------------------
// Collections

template <>
inline UINT AFXAPI HashKey<const CPoint&>(const CPoint& p) {
  // Equal points must give equal hashes, or Lookup would search the wrong bucket. The order of the
  // coordinates matters: (1, 2) gives 33 and (2, 1) gives 63. The specialization has to match the
  // map's key argument type, const CPoint&, and stand before the first use of such a map.
  return (UINT)(p.x * 31 + p.y);
}

struct Cell {
  RECT rect;
  CString text;
  COLORREF colour;
  bool pressed;
};

TEST(Collections, ArrayOfRecordsWithStrings) {
  // The second parameter is the type in which elements are passed. As a non-const reference it
  // cannot bind a temporary, so the loop builds a named Cell before adding it.
  CArray<Cell, Cell&> cells;
  for (int i = 0; i < 5; ++i) {
    Cell c{{i * 10, 0, i * 10 + 10, 20}, CString(L"cell"), 0, false};
    c.text.AppendFormat(L"%d", i);
    EXPECT_EQ(i, cells.Add(c));
  }
  EXPECT_EQ(5, cells.GetSize());
  EXPECT_EQ(4, cells.GetUpperBound());
  cells[2].pressed = true;
  EXPECT_TRUE(cells.ElementAt(2).pressed);
  EXPECT_EQ(CString(L"cell4"), cells.GetAt(4).text);
  // Removes two elements from index 1 on, cell1 and cell2, so cell3 slides down to index 1.
  cells.RemoveAt(1, 2);
  ASSERT_EQ(3, cells.GetCount());
  EXPECT_EQ(CString(L"cell3"), cells[1].text);
  // Copied out first, because a reference to cells[0] would point into the storage that InsertAt
  // rearranges.
  Cell first = cells[0];
  cells.InsertAt(0, first, 2);
  EXPECT_EQ(5, cells.GetSize());
  EXPECT_EQ(CString(L"cell0"), cells[1].text);
  CArray<Cell, Cell&> copy;
  copy.Copy(cells);
  // Append returns the index of the first added element, which equals the old size of 5.
  EXPECT_EQ(5, copy.Append(cells));
  EXPECT_EQ(10, copy.GetSize());
  EXPECT_EQ(copy.GetData() + 10, copy.end());
  cells.RemoveAll();
  EXPECT_TRUE(cells.IsEmpty());
  EXPECT_EQ(nullptr, cells.GetData());
}

TEST(Collections, ArrayIndexErrorsThrow) {
  CUIntArray a;
  a.SetSize(3);
  EXPECT_EQ(0u, a[2]);
  // Writing at index 5 of a three-element array grows it to six elements.
  a.SetAtGrow(5, 9);
  EXPECT_EQ(6, a.GetSize());
  EXPECT_EQ(9u, a[5]);
  // The valid indexes are 0 to 5, so 6 is the first one past the end. Each bad index must throw
  // twice, once from GetAt and once from RemoveAt.
  const struct { int index; } bad[] = {{-1}, {6}, {100}};
  for (auto b : bad) {
    int thrown = 0;
    try {
      a.GetAt(b.index);
    } catch (CInvalidArgException* e) {
      e->Delete();
      ++thrown;
    }
    try {
      a.RemoveAt(b.index);
    } catch (CException* e) {
      e->Delete();
      ++thrown;
    }
    EXPECT_EQ(2, thrown) << b.index;
  }
  CStringArray s;
  s.Add(L"one");
  s.Add(CString(L"two"));
  s.InsertAt(1, L"between");
  EXPECT_EQ(CString(L"between"), s[1]);
  CPtrArray p;
  p.Add(&s);
  EXPECT_EQ(&s, p[0]);
  CDWordArray d;
  d.SetSize(2);
  d[1] = 0xFFFFFFFF;
  EXPECT_EQ(0xFFFFFFFFu, d.GetAt(1));
}

TEST(Collections, ListPositionsWalkBothWays) {
  CList<int, int> list;
  list.AddTail(2);
  list.AddTail(3);
  list.AddHead(1);
  POSITION p3 = list.Find(3);
  ASSERT_NE(nullptr, p3);
  list.InsertAfter(p3, 4);
  // With 4 already placed after 3, putting 15 before 2 gives 1, 15, 2, 3, 4.
  list.InsertBefore(list.Find(2), 15);
  std::vector<int> forward, backward;
  // GetNext returns the element at pos and then moves pos on, to null after the last one, so the
  // loop needs no step of its own.
  for (POSITION pos = list.GetHeadPosition(); pos;) forward.push_back(list.GetNext(pos));
  for (POSITION pos = list.GetTailPosition(); pos;) backward.push_back(list.GetPrev(pos));
  EXPECT_EQ((std::vector<int>{1, 15, 2, 3, 4}), forward);
  EXPECT_EQ((std::vector<int>{4, 3, 2, 15, 1}), backward);
  EXPECT_EQ(5, list.GetCount());
  list.RemoveAt(list.Find(15));
  EXPECT_EQ(1, list.RemoveHead());
  EXPECT_EQ(4, list.RemoveTail());
  EXPECT_EQ(2, list.GetHead());
  EXPECT_EQ(3, list.GetTail());
  EXPECT_EQ(nullptr, list.Find(99));
  // FindIndex counts from zero; the list is down to 2, 3, so index 1 is the 3.
  EXPECT_EQ(3, list.GetAt(list.FindIndex(1)));
  // Removing while walking: take the position first, then remove.
  for (int i = 0; i < 10; ++i) list.AddTail(i);
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    POSITION here = pos;
    // GetNext has already moved pos past this node, so removing it cannot break the walk. Of 2, 3,
    // 0 to 9 the values 2, 0, 2, 4, 6, 8 remain.
    if (list.GetNext(pos) % 2) list.RemoveAt(here);
  }
  for (POSITION pos = list.GetHeadPosition(); pos;) EXPECT_EQ(0, list.GetNext(pos) % 2);
  CPtrList ptrs;
  ptrs.AddTail(&list);
  EXPECT_EQ(&list, ptrs.GetHead());
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(nullptr, list.GetHeadPosition());
}

TEST(Collections, MapLookupIterateRemove) {
  CMap<int, int, CString, const CString&> map;
  // The table size is set while the map is still empty. Seven buckets for 200 entries make
  // collisions certain, so lookup and removal are tried on chains with several entries.
  map.InitHashTable(7);
  for (int i = 0; i < 200; ++i) map.SetAt(i * 3, CString(L'x', i % 5));
  EXPECT_EQ(200, map.GetCount());
  CString v;
  EXPECT_TRUE(map.Lookup(30, v));
  // Key 30 was stored for i = 10, and 10 % 5 = 0, so the value is an empty string. That is a found
  // entry all the same, which is why Lookup reports success separately.
  EXPECT_EQ(CString(L'x', 0), v);
  EXPECT_FALSE(map.Lookup(31, v));
  // Indexing with a missing key inserts it; 31 is not a multiple of 3, so the count rises to 201.
  map[31] = L"new";
  EXPECT_EQ(201, map.GetCount());
  EXPECT_TRUE(map.RemoveKey(31));
  EXPECT_FALSE(map.RemoveKey(31));
  std::set<int> seen;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    int key;
    CString value;
    // Fills in key and value and moves pos to the next entry before returning.
    map.GetNextAssoc(pos, key, value);
    // The insert fails if a key comes up a second time, so removal during the walk must not make
    // it revisit an entry.
    EXPECT_TRUE(seen.insert(key).second);
    EXPECT_EQ(CString(L'x', (key / 3) % 5), value);
    if (key % 2) map.RemoveKey(key);  // the current entry may go
  }
  EXPECT_EQ(200u, seen.size());
  // A key i * 3 is odd exactly when i is odd, so half of the 200 entries were removed.
  EXPECT_EQ(100, map.GetCount());
  map.RemoveAll();
  EXPECT_EQ(nullptr, map.GetStartPosition());

  CMapStringToPtr byName;
  int a = 1, b = 2;
  byName.SetAt(L"alpha", &a);
  byName[L"beta"] = &b;
  void* found = nullptr;
  EXPECT_TRUE(byName.Lookup(L"beta", found));
  EXPECT_EQ(&b, found);
  EXPECT_FALSE(byName.Lookup(L"Beta", found));  // keys are case-sensitive
  CMap<CString, const CString&, int, int> byKey;
  byKey[CString(L"x")] = 1;
  byKey.SetAt(CString(L"y"), 2);
  int iv = 0;
  EXPECT_TRUE(byKey.Lookup(CString(L"y"), iv));
  EXPECT_EQ(2, iv);
  CMapStringToString texts;
  texts.SetAt(L"key", L"value");
  CString sv;
  EXPECT_TRUE(texts.Lookup(L"key", sv));
  EXPECT_EQ(CString(L"value"), sv);
  CMap<CPoint, const CPoint&, int, int> byPoint;  // a key type with its own HashKey
  byPoint[CPoint(1, 2)] = 12;
  EXPECT_TRUE(byPoint.Lookup(CPoint(1, 2), iv));
  EXPECT_EQ(12, iv);
  EXPECT_FALSE(byPoint.Lookup(CPoint(2, 1), iv));
  CMapWordToPtr byWord;
  byWord.SetAt(7, &a);
  EXPECT_TRUE(byWord.Lookup(7, found));
  EXPECT_EQ(&a, found);
}

// ---------------------------------------------------------------------------------------------
// Files

TEST(Files, BinaryRoundTripSeekAndLength) {
  CString path = (testsupport::ScratchDir(L"afx_file") + L"\\data.bin").c_str();
  {
    CFile f;
    CFileException e;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &e));
    EXPECT_EQ(path.Right(8), f.GetFilePath().Right(8));
    EXPECT_EQ(CString(L"data.bin"), f.GetFileName());
    EXPECT_EQ(CString(L"data"), f.GetFileTitle());
    const char bytes[] = "0123456789";
    // The array has an eleventh byte, the terminator, so the length is given as 10 to keep it out
    // of the file.
    f.Write(bytes, 10);
    EXPECT_EQ(10u, f.GetLength());
    f.Seek(2, CFile::begin);
    // Overwrites in place at offset 2, giving 01AB456789; the position is then 2 + 2 = 4 and the
    // length is unchanged.
    f.Write("AB", 2);
    EXPECT_EQ(4u, f.GetPosition());
    EXPECT_EQ(10u, f.SeekToEnd());
    f.SetLength(6);
    EXPECT_EQ(6u, f.GetLength());
  }  // the destructor closes
  {
    CFile f(path, CFile::modeRead | CFile::shareDenyNone);
    // Zero-filled so that the six bytes read are followed by a null and can be compared as a
    // string.
    char buf[32] = {};
    EXPECT_EQ(6u, f.Read(buf, sizeof buf));
    EXPECT_STREQ("01AB45", buf);
    // Reading at the end of the file is not an error; it returns zero bytes.
    EXPECT_EQ(0u, f.Read(buf, sizeof buf));
    f.Seek(-2, CFile::end);
    EXPECT_EQ(2u, f.Read(buf, 2));
    EXPECT_EQ('4', buf[0]);
    f.SeekToBegin();
    EXPECT_EQ(0u, f.GetPosition());
    f.Close();
    EXPECT_EQ(CFile::hFileNull, f.m_hFile);
  }
  // modeNoTruncate keeps what is there.
  {
    // modeCreate on its own would cut the existing file to zero length.
    CFile f(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(6u, f.GetLength());
  }
  CFileStatus st;
  EXPECT_TRUE(CFile::GetStatus(path, st));
  EXPECT_EQ(6u, st.m_size);
  CString moved = path + L".moved";
  // Works on the path, not on an open object; the blocks above have closed their handles by now.
  CFile::Rename(path, moved);
  EXPECT_FALSE(CFile::GetStatus(path, st));
  CFile::Remove(moved);
  EXPECT_FALSE(CFile::GetStatus(moved, st));
}

TEST(Files, ErrorsAreReported) {
  CString missing = (testsupport::ScratchDir(L"afx_file_err") + L"\\missing.txt").c_str();
  CFile f;
  CFileException e;
  // Open reports failure through its result and the exception object passed in, while the
  // constructor and Remove below throw.
  EXPECT_FALSE(f.Open(missing, CFile::modeRead, &e));
  EXPECT_EQ(CFileException::fileNotFound, e.m_cause);
  EXPECT_FALSE(f.Open(missing, CFile::modeRead));  // no exception object: just false
  int thrown = 0;
  try {
    CFile g(missing, CFile::modeRead);
  } catch (CFileException* fe) {
    EXPECT_EQ(CFileException::fileNotFound, fe->m_cause);
    fe->Delete();
    ++thrown;
  }
  try {
    CFile::Remove(missing);
  } catch (CFileException* fe) {
    fe->Delete();
    ++thrown;
  }
  EXPECT_EQ(2, thrown);
  // Exclusive sharing keeps a second opener out.
  CString locked = (testsupport::ScratchDir(L"afx_file_lock") + L"\\locked.txt").c_str();
  CFile owner(locked, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
  CFile other;
  // The refusal comes from the sharing mode of owner, which must still be open here; the generous
  // mode asked for by other does not help.
  EXPECT_FALSE(other.Open(locked, CFile::modeRead | CFile::shareDenyNone, &e));
  EXPECT_EQ(CFileException::sharingViolation, e.m_cause);
}

TEST(Files, StdioLinesInEveryEncoding) {
  std::wstring dir = testsupport::ScratchDir(L"afx_stdio");
  CString ansi = (dir + L"\\ansi.txt").c_str();
  {
    CStdioFile f(ansi, CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString(L"first line\n");
    f.WriteString(L"second\n\nlast without end");
  }
  {
    // A plain CFile returns the stored bytes, which shows that text mode wrote each \n as \r\n.
    CFile raw(ansi, CFile::modeRead);
    char buf[64] = {};
    raw.Read(buf, sizeof buf - 1);
    EXPECT_STREQ("first line\r\nsecond\r\n\r\nlast without end", buf);
  }
  CStdioFile f;
  ASSERT_TRUE(f.Open(ansi, CFile::modeRead | CFile::typeText));
  CString line;
  std::vector<CString> lines;
  while (f.ReadString(line)) lines.push_back(line);
  // The blank line counts as a line, and the last one is returned although no line end follows it.
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(CString(L"first line"), lines[0]);
  EXPECT_EQ(CString(L""), lines[2]);
  EXPECT_EQ(CString(L"last without end"), lines[3]);
  f.SeekToBegin();
  wchar_t small[6];
  // This form stores at most five characters plus the terminator and keeps the newline, unlike the
  // CString form. One line of eleven characters therefore arrives in three pieces: 5, 5 and 1.
  ASSERT_NE(nullptr, f.ReadString(small, 6));
  EXPECT_STREQ(L"first", small);
  ASSERT_NE(nullptr, f.ReadString(small, 6));
  EXPECT_STREQ(L" line", small);
  ASSERT_NE(nullptr, f.ReadString(small, 6));
  EXPECT_STREQ(L"\n", small);
  f.Close();

  // The second entry states its length of 12 because it contains zero bytes, at which the plain
  // constructor would stop.
  const struct { const char* name; std::string bytes; } encoded[] = {
      {"utf8.txt", std::string("\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\r\nX")},
      {"utf16.txt", std::string("\xFF\xFE\x2D\x4E\x87\x65\r\0\n\0X\0", 12)},
  };
  for (const auto& enc : encoded) {
    CString path = (dir + L"\\").c_str();
    path += enc.name;
    {
      CFile w(path, CFile::modeCreate | CFile::modeWrite);
      // Written through CFile so that the bytes reach the disk without text translation.
      w.Write(enc.bytes.data(), (UINT)enc.bytes.size());
    }
    CStdioFile r(path, CFile::modeRead);
    CString a, b, c;
    EXPECT_TRUE(r.ReadString(a)) << enc.name;
    EXPECT_TRUE(r.ReadString(b)) << enc.name;
    // Both encodings must give the same two lines, so the third read finds the end of the file.
    EXPECT_FALSE(r.ReadString(c)) << enc.name;
    EXPECT_EQ(CString(L"\x4e2d\x6587"), a) << enc.name;
    EXPECT_EQ(CString(L"X"), b) << enc.name;
  }
}
