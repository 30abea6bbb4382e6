// CString (UTF-16), CStringA (ANSI code page) and the conversion helpers CT2A/CA2T/CW2A/CA2W.
//
// Format/AppendFormat follow the Microsoft wide conventions: in a wide format %s and %c take wide
// arguments, %S and %C narrow ones (%hs/%ls and %hc/%lc say it explicitly). The arguments are
// captured with their types, so a CString may be passed straight to Format (as MFC code does) and
// a narrow string given for %s is still converted correctly. FormatV takes a va_list and trusts
// the format, as C does. Numbers always use '.' as the decimal point, whatever the locale.
#pragma once
#include "afxtypes.h"

#include <tchar.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>

// Holds wide and narrow text in two value classes, each wrapping its own standard string, and
// converts between them whenever one width is assigned to or built from the other. Formatting
// first turns each argument into a small tagged record, then hands the records to one shared wide
// formatter. The narrow class widens its format, uses the same formatter and converts the result
// back. The conversion helpers own a converted copy for as long as they live, while the same-width
// helper only passes the caller's pointer through. Trace output builds on the same formatting.
class CString;
class CStringA;

namespace afx_fmt {
// One captured Format argument.
struct Arg {
  // Tells which union member is valid; reading another one would misinterpret the bits. Only the
  // integer kinds set size, so it stays 0 for strings, doubles and pointers.
  enum Kind { kNone, kInt, kUInt, kDouble, kWStr, kAStr, kPtr } kind = kNone;
  int size = 0;  // bytes of the original integer, so %x of -1 stays 32-bit
  union {
    long long i;
    unsigned long long u;
    double d;
    const wchar_t* ws;
    const char* as;
    const void* p;
  };
  Arg() : i(0) {}
};
// Formats with captured arguments. wideDefault: %s/%c mean wide (CString) or narrow (CStringA).
std::wstring FormatArgs(const wchar_t* format, const Arg* args, size_t count, bool wideDefault);
std::wstring FormatVa(const wchar_t* format, va_list ap, bool wideDefault);
template <class T>
Arg MakeArg(const T& v);
}  // namespace afx_fmt

// ANSI/UTF-16 conversions (code page CP_ACP unless told).
std::wstring AfxA2WString(const char* s, int len = -1, UINT codePage = CP_ACP);
// The default length is used below for terminated strings. CString and CStringA pass their own
// length instead, so text behind an embedded null is handed over as well.
std::string AfxW2AString(const wchar_t* s, int len = -1, UINT codePage = CP_ACP);

// Copies are independent, with no shared buffer between instances. Null pointers given to the
// inline constructors and assignments become an empty string, because std::wstring itself must not
// be built from null.
class CString {
 public:
  typedef wchar_t XCHAR;
  typedef const wchar_t* PCXSTR;

  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(const wchar_t* s) : m_str(s ? s : L"") {}
  // The caller must supply len readable characters. Embedded nulls within them are copied; a null
  // pointer or a length of zero or less gives an empty string.
  CString(const wchar_t* s, int len) : m_str(s && len > 0 ? std::wstring(s, (size_t)len) : std::wstring()) {}
  CString(const char* s) : m_str(s ? AfxA2WString(s) : std::wstring()) {}
  CString(const char* s, int len) : m_str(s && len > 0 ? AfxA2WString(s, len) : std::wstring()) {}
  CString(const unsigned char* s) : CString(reinterpret_cast<const char*>(s)) {}
  // Explicit, so a character never turns into a string by accident. L'x' with repeat 3 gives
  // "xxx", and a repeat of zero or less gives an empty string.
  explicit CString(wchar_t ch, int repeat = 1) : m_str(repeat > 0 ? (size_t)repeat : 0, ch) {}
  CString(const CStringA& s);
  CString(const std::wstring& s) : m_str(s) {}

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const wchar_t* s) { m_str = s ? s : L""; return *this; }
  CString& operator=(const char* s) { m_str = s ? AfxA2WString(s) : std::wstring(); return *this; }
  CString& operator=(wchar_t ch) { m_str.assign(1, ch); return *this; }
  CString& operator=(const CStringA& s);

  // Access
  int GetLength() const { return (int)m_str.size(); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  const wchar_t* GetString() const { return m_str.c_str(); }
  operator const wchar_t*() const { return m_str.c_str(); }
  // An index outside the text yields L'\0' instead of touching memory, so a loop may look one past
  // the last character and stop on the null.
  wchar_t GetAt(int i) const { return (i >= 0 && i < GetLength()) ? m_str[(size_t)i] : L'\0'; }
  // Replaces existing characters only; an index equal to the length is ignored and does not extend
  // the string.
  void SetAt(int i, wchar_t ch) { if (i >= 0 && i < GetLength()) m_str[(size_t)i] = ch; }
  // Several index types, so s[i] never competes with the built-in pointer subscript.
  wchar_t operator[](int i) const { return GetAt(i); }
  // An index above the int range turns negative in the cast, so 0xFFFFFFFF becomes -1 and GetAt
  // returns L'\0'.
  wchar_t operator[](unsigned int i) const { return GetAt((int)i); }
  wchar_t operator[](long i) const { return GetAt((int)i); }
  wchar_t operator[](unsigned long i) const { return GetAt((int)i); }
  wchar_t operator[](long long i) const { return GetAt((int)i); }
  wchar_t operator[](unsigned long long i) const { return GetAt((int)i); }
  const std::wstring& str() const { return m_str; }

  // Buffer access: the pointer stays valid until the next change of the string.
  wchar_t* GetBuffer() { return &m_str[0]; }
  wchar_t* GetBuffer(int minLength);
  wchar_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
  // Changes capacity only, so the length and the text stay as they are.
  void Preallocate(int length) { if (length > 0) m_str.reserve((size_t)length); }
  // Can only shorten: a length of 5 on a three-character string changes nothing.
  void Truncate(int length) { if (length >= 0 && length < GetLength()) m_str.resize((size_t)length); }

  // Pieces
  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const wchar_t* charSet) const;
  CString SpanExcluding(const wchar_t* charSet) const;
  CString Tokenize(const wchar_t* tokens, int& start) const;

  // Search (-1 when not found)
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(const wchar_t* charSet) const;

  // Changes (return the new length or the number of changes, as MFC does)
  int Insert(int index, wchar_t ch);
  int Insert(int index, const wchar_t* s);
  int Delete(int index, int count = 1);
  int Replace(wchar_t oldCh, wchar_t newCh);
  int Replace(const wchar_t* oldStr, const wchar_t* newStr);
  int Remove(wchar_t ch);
  CString& Trim();
  CString& Trim(wchar_t ch);
  CString& Trim(const wchar_t* chars);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t ch);
  CString& TrimLeft(const wchar_t* chars);
  CString& TrimRight();
  CString& TrimRight(wchar_t ch);
  CString& TrimRight(const wchar_t* chars);
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  void Append(const wchar_t* s) { if (s) m_str += s; }
  void Append(const wchar_t* s, int len) { if (s && len > 0) m_str.append(s, (size_t)len); }
  void Append(const CString& s) { m_str += s.m_str; }
  void AppendChar(wchar_t ch) { m_str += ch; }
  void SetString(const wchar_t* s) { *this = s; }
  // The text is copied into a temporary before the old contents go, so s may point into this very
  // string.
  void SetString(const wchar_t* s, int len) { *this = CString(s, len); }

  // Comparison
  int Compare(const wchar_t* s) const { return wcscmp(m_str.c_str(), s ? s : L""); }
  int CompareNoCase(const wchar_t* s) const;
  int Collate(const wchar_t* s) const { return wcscoll(m_str.c_str(), s ? s : L""); }

  // Appends the full stored length, embedded nulls included, whereas the pointer overloads stop at
  // the first null.
  CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
  CString& operator+=(const wchar_t* s) { Append(s); return *this; }
  CString& operator+=(wchar_t ch) { m_str += ch; return *this; }
  CString& operator+=(const char* s) { if (s) m_str += AfxA2WString(s); return *this; }

  // Formatting (see the header comment)
  template <class... A>
  void Format(const wchar_t* format, const A&... args);
  template <class... A>
  void Format(UINT formatId, const A&... args);
  template <class... A>
  void AppendFormat(const wchar_t* format, const A&... args);
  void FormatV(const wchar_t* format, va_list ap) { m_str = afx_fmt::FormatVa(format, ap, true); }
  void AppendFormatV(const wchar_t* format, va_list ap) { m_str += afx_fmt::FormatVa(format, ap, true); }

  // Loads a string table entry from the current module's resources (AfxGetResourceHandle).
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE instance, UINT id);

 private:
  std::wstring m_str;
};

// CString is wide regardless of the UNICODE setting, so this is the same type and no conversion
// takes place.
typedef CString CStringW;

// Narrow string in the ANSI code page; just enough for conversions and narrow APIs.
class CStringA {
 public:
  CStringA() = default;
  CStringA(const char* s) : m_str(s ? s : "") {}
  CStringA(const char* s, int len) : m_str(s && len > 0 ? std::string(s, (size_t)len) : std::string()) {}
  CStringA(const wchar_t* s) : m_str(s ? AfxW2AString(s) : std::string()) {}
  CStringA(const CString& s) : m_str(AfxW2AString(s.GetString(), s.GetLength())) {}
  CStringA(const std::string& s) : m_str(s) {}
  CStringA& operator=(const char* s) { m_str = s ? s : ""; return *this; }
  CStringA& operator=(const wchar_t* s) { m_str = s ? AfxW2AString(s) : std::string(); return *this; }
  CStringA& operator=(const CString& s) { m_str = AfxW2AString(s.GetString(), s.GetLength()); return *this; }

  int GetLength() const { return (int)m_str.size(); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  const char* GetString() const { return m_str.c_str(); }
  operator const char*() const { return m_str.c_str(); }
  char GetAt(int i) const { return (i >= 0 && i < GetLength()) ? m_str[(size_t)i] : '\0'; }
  const std::string& str() const { return m_str; }
  char* GetBuffer(int minLength = 0);
  void ReleaseBuffer(int newLength = -1);
  CStringA& operator+=(const char* s) { if (s) m_str += s; return *this; }
  CStringA& operator+=(char ch) { m_str += ch; return *this; }
  CStringA& operator+=(const CStringA& s) { m_str += s.m_str; return *this; }
  int Compare(const char* s) const { return strcmp(m_str.c_str(), s ? s : ""); }
  template <class... A>
  void Format(const char* format, const A&... args);

 private:
  std::string m_str;
};

// Defined down here because the bodies need the complete CStringA, which is only declared when
// CString is defined.
inline CString::CString(const CStringA& s) : m_str(AfxA2WString(s.GetString(), s.GetLength())) {}
inline CString& CString::operator=(const CStringA& s) { m_str = AfxA2WString(s.GetString(), s.GetLength()); return *this; }

// Concatenation
inline CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
inline CString operator+(const CString& a, const wchar_t* b) { CString r(a); r += b; return r; }
inline CString operator+(const wchar_t* a, const CString& b) { CString r(a); r += b; return r; }
// Without this overload, adding a character would compile as pointer arithmetic: the string
// converts to const wchar_t* and L'A' would move that pointer by 65. The explicit character
// constructor keeps the CString overload from taking the call.
inline CString operator+(const CString& a, wchar_t b) { CString r(a); r += b; return r; }
inline CString operator+(wchar_t a, const CString& b) { CString r(a); r += b; return r; }
inline CStringA operator+(const CStringA& a, const CStringA& b) { CStringA r(a); r += b; return r; }
inline CStringA operator+(const CStringA& a, const char* b) { CStringA r(a); r += b; return r; }

// Comparison (ordinal, as wcscmp)
#define AFX_STR_CMP_(op)                                                                         \
  inline bool operator op(const CString& a, const CString& b) { return a.Compare(b) op 0; }      \
  inline bool operator op(const CString& a, const wchar_t* b) { return a.Compare(b) op 0; }      \
  inline bool operator op(const wchar_t* a, const CString& b) { return 0 op b.Compare(a); }      \
  inline bool operator op(const CStringA& a, const CStringA& b) { return a.Compare(b) op 0; }    \
  inline bool operator op(const CStringA& a, const char* b) { return a.Compare(b) op 0; }
// In the form with the pointer on the left, Compare runs on the right operand, so its result is
// tested against 0 from the other side. For L"a" < s with s holding "b", Compare returns a
// positive value and 0 < positive is true. All forms stop at the first embedded null, and a null
// pointer compares equal to an empty string.
AFX_STR_CMP_(==)
AFX_STR_CMP_(!=)
AFX_STR_CMP_(<)
AFX_STR_CMP_(>)
AFX_STR_CMP_(<=)
AFX_STR_CMP_(>=)
#undef AFX_STR_CMP_

namespace afx_fmt {
// Depends on T so that the assertion in MakeArg fires only when its last branch is instantiated; a
// plain false could be rejected in the template itself.
template <class T>
struct AlwaysFalse : std::false_type {};

// Selects the record kind at compile time from the decayed type, so a literal such as L"abc" is
// handled as a wide pointer. Text is borrowed, not copied: the record must not outlive the
// argument or see it change. The string pointer branches must come before the general pointer
// branch, or the address would be captured instead of the text.
template <class T>
Arg MakeArg(const T& v) {
  using D = std::decay_t<T>;
  Arg a;
  if constexpr (std::is_same_v<D, CString>) {
    a.kind = Arg::kWStr; a.ws = v.GetString();
  } else if constexpr (std::is_same_v<D, CStringA>) {
    a.kind = Arg::kAStr; a.as = v.GetString();
  } else if constexpr (std::is_same_v<D, std::wstring>) {
    a.kind = Arg::kWStr; a.ws = v.c_str();
  } else if constexpr (std::is_same_v<D, std::string>) {
    a.kind = Arg::kAStr; a.as = v.c_str();
  } else if constexpr (std::is_same_v<D, wchar_t*> || std::is_same_v<D, const wchar_t*>) {
    a.kind = Arg::kWStr; a.ws = v;
  } else if constexpr (std::is_same_v<D, char*> || std::is_same_v<D, const char*> ||
                       std::is_same_v<D, unsigned char*> || std::is_same_v<D, const unsigned char*>) {
    a.kind = Arg::kAStr; a.as = reinterpret_cast<const char*>(v);
  } else if constexpr (std::is_same_v<D, bool>) {
    a.kind = Arg::kInt; a.size = 4; a.i = v ? 1 : 0;
  } else if constexpr (std::is_enum_v<D>) {
    // The explicit cast is needed for scoped enums, which do not convert to integers by
    // themselves.
    a.kind = Arg::kInt; a.size = (int)sizeof(D); a.i = (long long)v;
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    // Types below four bytes are recorded as four, matching the promotion through "...". A short
    // of -1 is stored as i = -1 with size 4, while a long long keeps size 8.
    a.kind = Arg::kInt; a.size = (int)sizeof(D) < 4 ? 4 : (int)sizeof(D); a.i = v;
  } else if constexpr (std::is_integral_v<D>) {
    // Small unsigned types promote to int, as through "...".
    if constexpr (sizeof(D) < 4) { a.kind = Arg::kInt; a.size = 4; a.i = (long long)v; }
    else { a.kind = Arg::kUInt; a.size = (int)sizeof(D); a.u = v; }
  } else if constexpr (std::is_floating_point_v<D>) {
    a.kind = Arg::kDouble; a.d = (double)v;
  } else if constexpr (std::is_null_pointer_v<D>) {
    // nullptr has its own type, which is_pointer does not match, so it needs a separate branch.
    a.kind = Arg::kPtr; a.p = nullptr;
  } else if constexpr (std::is_pointer_v<D>) {
    a.kind = Arg::kPtr; a.p = (const void*)v;
  } else {
    // Turns an unsupported class argument into a compile error, where a C-style variadic call
    // could end in undefined behaviour.
    static_assert(AlwaysFalse<D>::value, "this type cannot be formatted");
  }
  return a;
}
}  // namespace afx_fmt

template <class... A>
void CString::Format(const wchar_t* format, const A&... args) {
  // The extra empty record keeps the array from having zero elements when there are no arguments.
  // It is not counted: two arguments make three records, and the formatter is told 2.
  const afx_fmt::Arg list[] = {afx_fmt::MakeArg(args)..., afx_fmt::Arg()};
  // The result is complete before m_str is replaced, so the string may be its own argument. With s
  // holding "ab", s.Format(L"%s!", s) reads the old buffer and gives "ab!".
  m_str = afx_fmt::FormatArgs(format, list, sizeof...(A), true);
}
template <class... A>
void CString::AppendFormat(const wchar_t* format, const A&... args) {
  const afx_fmt::Arg list[] = {afx_fmt::MakeArg(args)..., afx_fmt::Arg()};
  m_str += afx_fmt::FormatArgs(format, list, sizeof...(A), true);
}
template <class... A>
void CString::Format(UINT formatId, const A&... args) {
  // Loading into a separate string leaves this one untouched until formatting is done, so it can
  // still serve as an argument.
  CString format;
  format.LoadString(formatId);
  Format(format.GetString(), args...);
}
template <class... A>
void CStringA::Format(const char* format, const A&... args) {
  const afx_fmt::Arg list[] = {afx_fmt::MakeArg(args)..., afx_fmt::Arg()};
  std::wstring wideFormat = AfxA2WString(format ? format : "");
  // The false makes plain %s and %c mean narrow arguments, which callers of the narrow class
  // expect.
  std::wstring out = afx_fmt::FormatArgs(wideFormat.c_str(), list, sizeof...(A), false);
  m_str = AfxW2AString(out.c_str(), (int)out.size());
}

// Conversion helpers in the ATL manner: temporaries usable where a pointer is wanted.
class CW2A {
 public:
  // The pointer handed out belongs to this object. Used as a temporary, it is gone at the end of
  // the full expression, so keep a named helper if the pointer is needed longer.
  explicit CW2A(const wchar_t* s, UINT codePage = CP_ACP) : m_s(s ? AfxW2AString(s, -1, codePage) : std::string()), m_null(!s) {}
  // Writable, but changes reach only the converted copy and not the source text.
  operator char*() { return m_null ? nullptr : &m_s[0]; }
  operator const char*() const { return m_null ? nullptr : m_s.c_str(); }
 private:
  std::string m_s;
  // Keeps null apart from empty: a null source gives back null, while an empty source gives a
  // valid pointer to a terminator.
  bool m_null;
};
class CA2W {
 public:
  explicit CA2W(const char* s, UINT codePage = CP_ACP) : m_s(s ? AfxA2WString(s, -1, codePage) : std::wstring()), m_null(!s) {}
  operator wchar_t*() { return m_null ? nullptr : &m_s[0]; }
  operator const wchar_t*() const { return m_null ? nullptr : m_s.c_str(); }
 private:
  std::wstring m_s;
  bool m_null;
};
// The T names are tied to wide text here, so CT2A and CA2T really convert while CT2W below does
// not.
typedef CW2A CT2A;
typedef CW2A CT2CA;
typedef CW2A CW2CA;
typedef CA2W CA2T;
typedef CA2W CA2CT;
typedef CA2W CA2CW;
// Same-width "conversions" keep the pointer.
class CW2W {
 public:
  // Nothing is copied, so the source must outlive every use of the pointer. The code page is
  // accepted and ignored, letting call sites look the same as with the converting helpers.
  explicit CW2W(const wchar_t* s, UINT = CP_ACP) : m_p(s) {}
  operator const wchar_t*() const { return m_p; }
 private:
  const wchar_t* m_p;
};
typedef CW2W CT2W;
typedef CW2W CW2T;
typedef CW2W CT2CW;
typedef CW2W CW2CT;

// Debug output; compiled out (arguments unevaluated) unless _DEBUG.
template <class... A>
inline void AfxTrace(const wchar_t* format, const A&... args) {
  // The width of the format picks the overload, and with it how %s is read and which debug output
  // function receives the text.
  CString s;
  s.Format(format, args...);
  OutputDebugStringW(s);
}
template <class... A>
inline void AfxTrace(const char* format, const A&... args) {
  CStringA s;
  s.Format(format, args...);
  OutputDebugStringA(s);
}
#ifndef TRACE
#ifdef _DEBUG
#define TRACE(...) AfxTrace(__VA_ARGS__)
#else
// The dead branch still gets compiled, so format arguments are type-checked in release builds and
// variables used only for tracing remain referenced. The do/while makes the macro one statement,
// which keeps an unbraced if/else around it intact.
#define TRACE(...) do { if (false) AfxTrace(__VA_ARGS__); } while (0)
#endif
#define TRACE0(s) TRACE(s)
#define TRACE1(s, a) TRACE(s, a)
#define TRACE2(s, a, b) TRACE(s, a, b)
#define TRACE3(s, a, b, c) TRACE(s, a, b, c)
#endif
