// CString members and the Microsoft-style formatter.
#include "afxstr.h"

#include <clocale>
#include <cstdio>
#include <cwctype>
#include <vector>

// Converts in two passes: the first call, with no buffer, only measures, and the second fills a
// string of exactly that size. A negative len means s is null-terminated. The length passed on
// leaves the terminator out, so the result holds no extra null. Null, empty or unconvertible input
// all give an empty string.
std::wstring AfxA2WString(const char* s, int len, UINT codePage) {
  if (!s) return std::wstring();
  if (len < 0) len = (int)strlen(s);
  if (len == 0) return std::wstring();
  int n = MultiByteToWideChar(codePage, 0, s, len, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out((size_t)n, L'\0');
  MultiByteToWideChar(codePage, 0, s, len, &out[0], n);
  return out;
}

std::string AfxW2AString(const wchar_t* s, int len, UINT codePage) {
  if (!s) return std::string();
  if (len < 0) len = (int)wcslen(s);
  if (len == 0) return std::string();
  // The byte count must be asked for rather than taken from len, since one wide character can need
  // several bytes: U+00E9 takes two in UTF-8.
  int n = WideCharToMultiByte(codePage, 0, s, len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out((size_t)n, '\0');
  WideCharToMultiByte(codePage, 0, s, len, &out[0], n, nullptr, nullptr);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Formatter

namespace afx_fmt {
namespace {

enum Len { kLenNone, kLenHH, kLenH, kLenL, kLenLL, kLenLD, kLenSizeT, kLenW };

// Where argument values come from: a typed list or a C va_list.
class Source {
 public:
  virtual ~Source() = default;
  virtual long long Signed(Len len) = 0;
  virtual unsigned long long Unsigned(Len len) = 0;
  virtual double Double(Len len) = 0;
  virtual const void* Pointer() = 0;
  // A string for %s/%S; narrow says what the format asked for.
  virtual std::wstring String(bool narrow, bool& isNull) = 0;
  virtual wchar_t Char(bool narrow) = 0;
};

wchar_t NarrowCharToWide(char c) {
  wchar_t w = 0;
  // When the code page does not give exactly one wide character, the byte value itself is used.
  // Going through unsigned char keeps a byte such as 0xE9 from being sign-extended to 0xFFE9.
  if (MultiByteToWideChar(CP_ACP, 0, &c, 1, &w, 1) != 1) w = (wchar_t)(unsigned char)c;
  return w;
}

// Serves arguments that carry their own type, so a conversion that disagrees with its argument is
// turned into the requested kind instead of reinterpreting memory. It keeps a pointer to the
// caller's array, which must stay alive while Run works.
class ListSource : public Source {
 public:
  ListSource(const Arg* args, size_t count) : m_args(args), m_count(count) {}
  long long Signed(Len) override {
    const Arg& a = Next();
    switch (a.kind) {
      case Arg::kInt: return a.i;
      // A 32-bit or smaller unsigned value is reinterpreted as int, as C would do for %d:
      // 4294967295 prints as -1. Wider values keep all their bits.
      case Arg::kUInt: return a.size <= 4 ? (long long)(int)(unsigned)a.u : (long long)a.u;
      case Arg::kDouble: return (long long)a.d;
      case Arg::kPtr: case Arg::kWStr: case Arg::kAStr: return (long long)(intptr_t)a.p;
      default: return 0;
    }
  }
  unsigned long long Unsigned(Len len) override {
    const Arg& a = Next();
    // Decides how a negative int is shown by an unsigned conversion. With -1 in a 4-byte argument,
    // %u gives 4294967295, while %llu keeps the sign extension and gives 18446744073709551615.
    bool wide = len == kLenLL || len == kLenSizeT;
    switch (a.kind) {
      case Arg::kInt: return (a.size <= 4 && !wide) ? (unsigned long long)(unsigned)a.i : (unsigned long long)a.i;
      case Arg::kUInt: return a.u;
      case Arg::kDouble: return (unsigned long long)(long long)a.d;
      case Arg::kPtr: case Arg::kWStr: case Arg::kAStr: return (unsigned long long)(uintptr_t)a.p;
      default: return 0;
    }
  }
  double Double(Len) override {
    const Arg& a = Next();
    switch (a.kind) {
      case Arg::kDouble: return a.d;
      case Arg::kInt: return (double)a.i;
      case Arg::kUInt: return (double)a.u;
      default: return 0.0;
    }
  }
  const void* Pointer() override {
    const Arg& a = Next();
    if (a.kind == Arg::kInt) return (const void*)(intptr_t)a.i;
    if (a.kind == Arg::kUInt) return (const void*)(uintptr_t)a.u;
    return a.kind == Arg::kNone || a.kind == Arg::kDouble ? nullptr : a.p;
  }
  std::wstring String(bool, bool& isNull) override {
    // The argument's own type decides, whatever the format said.
    const Arg& a = Next();
    isNull = false;
    if (a.kind == Arg::kWStr) {
      if (a.ws) return a.ws;
    } else if (a.kind == Arg::kAStr) {
      if (a.as) return AfxA2WString(a.as);
    } else if (a.kind == Arg::kInt || a.kind == Arg::kUInt) {
      // A character given for %s (a common slip): show it rather than read wild memory.
      return std::wstring(1, (wchar_t)a.u);
    }
    isNull = true;
    return std::wstring();
  }
  wchar_t Char(bool narrow) override {
    const Arg& a = Next();
    long long v = a.kind == Arg::kInt ? a.i : a.kind == Arg::kUInt ? (long long)a.u : 0;
    if (narrow) return NarrowCharToWide((char)v);
    return (wchar_t)v;
  }

 private:
  const Arg& Next() {
    // Stands in once the list is used up, so a format with more conversions than arguments does
    // not read past m_args. It is static because Next returns a reference.
    static const Arg none;
    return m_index < m_count ? m_args[m_index++] : none;
  }
  const Arg* m_args;
  size_t m_count;
  size_t m_index = 0;
};

// Serves a C va_list, which carries no type information. The conversion and length modifier alone
// choose the va_arg type, so the format must match what the caller passed, in the same order.
class VaSource : public Source {
 public:
  // Works on a copy, so the caller's va_list is not advanced. The destructor's va_end is the
  // required partner of va_copy.
  explicit VaSource(va_list ap) { va_copy(m_ap, ap); }
  ~VaSource() override { va_end(m_ap); }
  long long Signed(Len len) override {
    switch (len) {
      case kLenLL: return va_arg(m_ap, long long);
      case kLenL: return va_arg(m_ap, long);
      case kLenSizeT: return (long long)va_arg(m_ap, intptr_t);
      // Also covers h and hh: char and short are promoted to int when passed through an ellipsis,
      // so int is the type to read. Run narrows the value afterwards.
      default: return va_arg(m_ap, int);
    }
  }
  unsigned long long Unsigned(Len len) override {
    switch (len) {
      case kLenLL: return va_arg(m_ap, unsigned long long);
      case kLenL: return va_arg(m_ap, unsigned long);
      case kLenSizeT: return (unsigned long long)va_arg(m_ap, uintptr_t);
      default: return va_arg(m_ap, unsigned int);
    }
  }
  double Double(Len len) override {
    if (len == kLenLD) return (double)va_arg(m_ap, long double);
    return va_arg(m_ap, double);
  }
  const void* Pointer() override { return va_arg(m_ap, const void*); }
  std::wstring String(bool narrow, bool& isNull) override {
    const void* p = va_arg(m_ap, const void*);
    isNull = p == nullptr;
    if (!p) return std::wstring();
    return narrow ? AfxA2WString(static_cast<const char*>(p)) : std::wstring(static_cast<const wchar_t*>(p));
  }
  wchar_t Char(bool narrow) override {
    // Narrow and wide characters alike are read as int because of argument promotion, then cut
    // down to the requested type.
    int v = va_arg(m_ap, int);
    return narrow ? NarrowCharToWide((char)v) : (wchar_t)v;
  }

 private:
  va_list m_ap;
};

// One parsed conversion. Width and precision use -1 for "not given", which must stay distinct from
// 0: %.0s prints nothing, while %s prints the whole string.
struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  Len len = kLenNone;
  wchar_t conv = 0;
  bool Has(char f) const { return flags.find(f) != std::string::npos; }
};

// Pads body to the field width but never cuts it: width 5 with "abc" adds two characters. The fill
// character applies only on the left, since left-justified text is followed by spaces.
void Pad(std::wstring& out, const std::wstring& body, const Spec& s, wchar_t fill = L' ') {
  int padding = s.width > (int)body.size() ? s.width - (int)body.size() : 0;
  if (s.Has('-')) {
    out += body;
    out.append((size_t)padding, L' ');
  } else {
    out.append((size_t)padding, fill);
    out += body;
  }
}

std::wstring Widen(const char* s, int n) {
  std::wstring w;
  w.reserve((size_t)n);
  // The cast through unsigned char keeps bytes of 0x80 and above from turning into negative values
  // before they are widened.
  for (int i = 0; i < n; ++i) w += (wchar_t)(unsigned char)s[i];
  return w;
}

// Delegates one number to snprintf and fixes the decimal point to '.'.
template <class T>
std::wstring Number(const Spec& s, const char* lenMod, char conv, T value, bool isFloat) {
  // Rebuilds a narrow format from the parsed parts. The caller must pair lenMod and conv with T,
  // because snprintf trusts them to describe the value: "ll" goes with the 64-bit integers and ""
  // with double.
  std::string f = "%" + s.flags;
  if (s.width >= 0) f += std::to_string(s.width);
  if (s.precision >= 0) f += "." + std::to_string(s.precision);
  f += lenMod;
  f += conv;
  char small[128];
  int n = snprintf(small, sizeof small, f.c_str(), value);
  if (n < 0) return std::wstring();
  std::vector<char> big;
  char* text = small;
  // snprintf returns the length it needed, without the terminator, even when it cut the text. A
  // width of 200 gives n = 200, so the number is printed again into 201 bytes.
  if (n >= (int)sizeof small) {
    big.resize((size_t)n + 1);
    snprintf(big.data(), big.size(), f.c_str(), value);
    text = big.data();
  }
  if (isFloat) {
    // snprintf follows the C locale, so 1.5 could come out as "1,5". Only floating-point output is
    // patched, and the text keeps its length.
    const lconv* lc = localeconv();
    char dp = (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
    if (dp != '.')
      for (int i = 0; i < n; ++i)
        if (text[i] == dp) text[i] = '.';
  }
  return Widen(text, n);
}

// Copies plain text through and handles one conversion at a time, drawing from src strictly in
// format order: a '*' width, then a '*' precision, then the value. Taking these in another order
// would shift every later argument. With wideDefault set, %s and %c mean wide text and %S and %C
// narrow; otherwise it is the reverse. A null format gives an empty string.
std::wstring Run(const wchar_t* format, Source& src, bool wideDefault) {
  std::wstring out;
  if (!format) return out;
  const wchar_t* p = format;
  while (*p) {
    if (*p != L'%') {
      const wchar_t* q = p;
      while (*q && *q != L'%') ++q;
      out.append(p, (size_t)(q - p));
      p = q;
      continue;
    }
    // Remembers the '%' so that an incomplete or unknown conversion can be copied out exactly as
    // written.
    const wchar_t* start = p++;
    if (*p == L'%') {
      out += L'%';
      ++p;
      continue;
    }
    Spec s;
    // A leading zero is taken here as a flag, before the width is read: %05d becomes flag '0' and
    // width 5. Repeated flags are stored once. The test on *p is needed because wcschr also finds
    // the terminator.
    while (*p && wcschr(L"-+ #0", *p)) {
      if (s.flags.find((char)*p) == std::string::npos) s.flags += (char)*p;
      ++p;
    }
    if (*p == L'*') {
      int w = (int)src.Signed(kLenNone);
      // A negative '*' width means left-justify in the absolute width, as in C: -8 becomes flag
      // '-' and width 8.
      if (w < 0) {
        if (!s.Has('-')) s.flags += '-';
        w = -w;
      }
      s.width = w;
      ++p;
    } else if (*p >= L'0' && *p <= L'9') {
      s.width = 0;
      while (*p >= L'0' && *p <= L'9') s.width = s.width * 10 + (*p++ - L'0');
    }
    if (*p == L'.') {
      ++p;
      // A dot with no digits means precision 0, not a missing precision.
      s.precision = 0;
      if (*p == L'*') {
        s.precision = (int)src.Signed(kLenNone);
        // A negative '*' precision counts as not given, so it goes back to -1 and leaves the text
        // uncut.
        if (s.precision < 0) s.precision = -1;
        ++p;
      } else {
        while (*p >= L'0' && *p <= L'9') s.precision = s.precision * 10 + (*p++ - L'0');
      }
    }
    // Length modifiers, Microsoft's included.
    if (p[0] == L'h' && p[1] == L'h') { s.len = kLenHH; p += 2; }
    else if (*p == L'h') { s.len = kLenH; ++p; }
    else if (p[0] == L'l' && p[1] == L'l') { s.len = kLenLL; p += 2; }
    else if (*p == L'l') { s.len = kLenL; ++p; }
    else if (*p == L'L') { s.len = kLenLD; ++p; }
    else if (*p == L'w') { s.len = kLenW; ++p; }
    else if (*p == L'z' || *p == L't' || *p == L'j') { s.len = *p == L'j' ? kLenLL : kLenSizeT; ++p; }
    else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') { s.len = kLenLL; p += 3; }
    else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') { s.len = kLenNone; p += 3; }
    else if (*p == L'I') { s.len = kLenSizeT; ++p; }
    s.conv = *p;
    if (!s.conv) {
      out.append(start);  // dangling '%': keep the text
      break;
    }
    ++p;
    switch (s.conv) {
      case L'd':
      case L'i': {
        long long v = src.Signed(s.len);
        // Without a size the value keeps the width it was given with (a C va_list gave an int).
        if (s.len == kLenH) v = (short)v;
        else if (s.len == kLenHH) v = (signed char)v;
        // The value is 64 bits wide by now, so "ll" is right whatever modifier the format had. The
        // casts above have already applied h and hh: %hd of 70000 prints 4464.
        out += Number(s, "ll", 'd', v, false);
        break;
      }
      case L'u':
      case L'x':
      case L'X':
      case L'o': {
        unsigned long long v = src.Unsigned(s.len);
        if (s.len == kLenH) v = (unsigned short)v;
        else if (s.len == kLenHH) v = (unsigned char)v;
        // The conversion letter is passed on as it stands, so x and X keep their case. With hh
        // only the low byte remains: %hhx of -1 prints ff.
        out += Number(s, "ll", (char)s.conv, v, false);
        break;
      }
      case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A': {
        double v = src.Double(s.len);
        out += Number(s, "", (char)s.conv, v, true);
        break;
      }
      case L'p': {
        // Microsoft style: upper-case hex, zero-filled to the pointer's width, no "0x".
        uintptr_t v = (uintptr_t)src.Pointer();
        wchar_t buf[2 * sizeof(void*) + 1];
        // Fills from the last digit back, four bits at a time, so leading zeros come by
        // themselves. With 8-byte pointers 0x1A2B prints as 0000000000001A2B.
        for (int i = (int)(2 * sizeof(void*)) - 1; i >= 0; --i) {
          buf[i] = L"0123456789ABCDEF"[v & 0xF];
          v >>= 4;
        }
        buf[2 * sizeof(void*)] = 0;
        Pad(out, buf, s);
        break;
      }
      case L's':
      case L'S': {
        // An explicit h, l or w settles the width of the text. Otherwise the letter is weighed
        // against wideDefault: with it true, %s gives (true != true), so wide, and %S gives (false
        // != true), so narrow.
        bool narrow = s.len == kLenH ? true : (s.len == kLenL || s.len == kLenW) ? false
                                                                                  : ((s.conv == L's') != wideDefault);
        bool isNull = false;
        std::wstring v = src.String(narrow, isNull);
        if (isNull) v = L"(null)";
        // Precision counts wide characters after conversion, not source bytes. It also applies to
        // the null text, so %.3s with a null pointer prints "(nu".
        if (s.precision >= 0 && (int)v.size() > s.precision) v.resize((size_t)s.precision);
        Pad(out, v, s);
        break;
      }
      case L'c':
      case L'C': {
        bool narrow = s.len == kLenH ? true : (s.len == kLenL || s.len == kLenW) ? false
                                                                                  : ((s.conv == L'c') != wideDefault);
        wchar_t c = src.Char(narrow);
        Pad(out, std::wstring(1, c), s);
        break;
      }
      case L'n':
        // Writing through a format argument is a classic hole: consume it, write nothing.
        src.Pointer();
        break;
      default:
        // An unknown conversion is echoed from its '%' through its letter. No value is taken for
        // it, though any '*' has already used up an argument.
        out.append(start, (size_t)(p - start));
        break;
    }
  }
  return out;
}

}  // namespace

// Formats from a typed argument list; args must hold at least count entries.
std::wstring FormatArgs(const wchar_t* format, const Arg* args, size_t count, bool wideDefault) {
  ListSource src(args, count);
  return Run(format, src, wideDefault);
}

std::wstring FormatVa(const wchar_t* format, va_list ap, bool wideDefault) {
  VaSource src(ap);
  return Run(format, src, wideDefault);
}

}  // namespace afx_fmt

// ---------------------------------------------------------------------------------------------
// CString

wchar_t* CString::GetBuffer(int minLength) {
  // Grows the string itself, so GetLength reports the enlarged size, with nulls in the new part,
  // until ReleaseBuffer cuts it back. A smaller minLength never shortens the text. The pointer is
  // good only until the string is next changed.
  if (minLength > GetLength()) m_str.resize((size_t)minLength);
  return &m_str[0];
}

wchar_t* CString::GetBufferSetLength(int length) {
  // Unlike GetBuffer this also shortens the text, and a negative length counts as zero.
  m_str.resize(length > 0 ? (size_t)length : 0);
  return &m_str[0];
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length means "up to the first null", searched only within the current size. After
  // GetBuffer(10) and writing "abc", the length becomes 3. A newLength beyond the current length
  // changes nothing.
  if (newLength < 0) newLength = (int)wcsnlen(m_str.c_str(), m_str.size());
  if (newLength < GetLength()) m_str.resize((size_t)newLength);
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  // substr limits count to what is there, so asking for more than the length returns the whole
  // string.
  return CString(m_str.substr(0, (size_t)count));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // A negative first moves to 0 without reducing count: Mid(-2, 3) of "abcdef" gives "abc". The
  // check of first against the length must come before substr, which throws when the position is
  // past the end.
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= GetLength()) return CString();
  return CString(m_str.substr((size_t)first, (size_t)count));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  // Must come before the subtraction below, which would wrap around for a count larger than the
  // size.
  if (count >= GetLength()) return *this;
  return CString(m_str.substr(m_str.size() - (size_t)count));
}

CString CString::SpanIncluding(const wchar_t* charSet) const {
  // A null set matches no character, so the leading span is empty; in SpanExcluding the same
  // reasoning returns the whole string.
  if (!charSet) return CString();
  return Left((int)wcsspn(m_str.c_str(), charSet));
}

CString CString::SpanExcluding(const wchar_t* charSet) const {
  if (!charSet) return *this;
  return Left((int)wcscspn(m_str.c_str(), charSet));
}

// Returns the next token and moves start past it, so the caller passes the same variable back
// until it becomes -1. For "a,b" split at ",", start goes 0, 2, 4, then -1. An empty result alone
// does not mark the end; start does.
CString CString::Tokenize(const wchar_t* tokens, int& start) const {
  if (start >= 0 && start < GetLength()) {
    if (!tokens || !*tokens) {
      CString r = Mid(start);
      start = GetLength();  // the rest was one token; the next call ends
      return r;
    }
    const wchar_t* from = m_str.c_str() + start;
    // Skips delimiters in front of the token, so runs of them give no empty tokens: ",,a" yields
    // just "a".
    size_t skip = wcsspn(from, tokens);
    if (start + (int)skip < GetLength()) {
      size_t count = wcscspn(from + skip, tokens);
      int tokenStart = start + (int)skip;
      // The extra 1 steps over the delimiter that ended the token. After the last token this lands
      // beyond the length, which the range check at the top treats as the end.
      start = tokenStart + (int)count + 1;
      return Mid(tokenStart, (int)count);
    }
  }
  start = -1;
  return CString();
}

int CString::Find(wchar_t ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  size_t i = m_str.find(ch, (size_t)start);
  return i == std::wstring::npos ? -1 : (int)i;
}

int CString::Find(const wchar_t* sub, int start) const {
  // Here start may equal the length, unlike in the single-character search, because an empty sub
  // matches at the very end.
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t i = m_str.find(sub, (size_t)start);
  return i == std::wstring::npos ? -1 : (int)i;
}

int CString::ReverseFind(wchar_t ch) const {
  size_t i = m_str.rfind(ch);
  return i == std::wstring::npos ? -1 : (int)i;
}

int CString::FindOneOf(const wchar_t* charSet) const {
  if (!charSet) return -1;
  size_t i = m_str.find_first_of(charSet);
  return i == std::wstring::npos ? -1 : (int)i;
}

int CString::Insert(int index, wchar_t ch) {
  // Out-of-range positions are moved to the nearest end, since the insert below would throw for an
  // index past the length.
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  m_str.insert((size_t)index, 1, ch);
  return GetLength();
}

int CString::Insert(int index, const wchar_t* s) {
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  // A null s inserts nothing, but the current length is still returned.
  if (s) m_str.insert((size_t)index, s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  // erase stops at the end of the string, so a count that is too large removes the rest. An index
  // at or past the end leaves the text alone.
  if (count > 0 && index < GetLength()) m_str.erase((size_t)index, (size_t)count);
  return GetLength();
}

int CString::Replace(wchar_t oldCh, wchar_t newCh) {
  int n = 0;
  // Replacing a character by itself reports 0, even if it occurs in the string.
  if (oldCh == newCh) return 0;
  for (auto& c : m_str)
    if (c == oldCh) { c = newCh; ++n; }
  return n;
}

int CString::Replace(const wchar_t* oldStr, const wchar_t* newStr) {
  if (!oldStr || !*oldStr) return 0;
  // Copies both arguments first, so they may point into this string's own buffer, which the loop
  // changes. A null newStr acts as empty, which deletes the matches.
  std::wstring from(oldStr), to(newStr ? newStr : L"");
  int n = 0;
  size_t pos = 0;
  while ((pos = m_str.find(from, pos)) != std::wstring::npos) {
    m_str.replace(pos, from.size(), to);
    // Continues after the inserted text. Without this step, replacing "a" with "aa" would keep
    // finding its own output and never finish.
    pos += to.size();
    ++n;
  }
  return n;
}

int CString::Remove(wchar_t ch) {
  size_t before = m_str.size();
  std::wstring kept;
  kept.reserve(before);
  for (wchar_t c : m_str)
    if (c != ch) kept += c;
  m_str.swap(kept);
  // After the swap m_str holds the kept characters, so the difference in size is the number
  // removed.
  return (int)(before - m_str.size());
}

static bool IsSpace(wchar_t c) { return iswspace(c) != 0; }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_str.size() && IsSpace(m_str[i])) ++i;
  m_str.erase(0, i);
  return *this;
}
CString& CString::TrimRight() {
  size_t n = m_str.size();
  while (n > 0 && IsSpace(m_str[n - 1])) --n;
  m_str.resize(n);
  return *this;
}
CString& CString::TrimLeft(const wchar_t* chars) {
  if (!chars) return *this;
  size_t i = m_str.find_first_not_of(chars);
  // npos means that every character is in the set, or that the string is empty, so everything
  // goes. An empty set finds position 0 and removes nothing.
  m_str.erase(0, i == std::wstring::npos ? m_str.size() : i);
  return *this;
}
CString& CString::TrimRight(const wchar_t* chars) {
  if (!chars) return *this;
  size_t i = m_str.find_last_not_of(chars);
  // i is the last character to keep, so the new size is i + 1: trimming "ab--" of "-" finds i = 1
  // and leaves 2 characters.
  m_str.resize(i == std::wstring::npos ? 0 : i + 1);
  return *this;
}
CString& CString::TrimLeft(wchar_t ch) { const wchar_t s[2] = {ch, 0}; return TrimLeft(s); }
CString& CString::TrimRight(wchar_t ch) { const wchar_t s[2] = {ch, 0}; return TrimRight(s); }
// Cutting the right end first leaves fewer characters to shift when the left end is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::MakeUpper() {
  // The call takes a length rather than stopping at a null, so text after an embedded null is
  // converted too. The change is made in place and the length stays the same.
  if (!m_str.empty()) CharUpperBuffW(&m_str[0], (DWORD)m_str.size());
  return *this;
}
CString& CString::MakeLower() {
  if (!m_str.empty()) CharLowerBuffW(&m_str[0], (DWORD)m_str.size());
  return *this;
}
CString& CString::MakeReverse() {
  m_str.assign(m_str.rbegin(), m_str.rend());
  return *this;
}

int CString::CompareNoCase(const wchar_t* s) const {
  // A null argument compares as an empty string. Both sides are read up to their first null, so
  // anything after an embedded null is ignored.
  return _wcsicmp(m_str.c_str(), s ? s : L"");
}

// ---------------------------------------------------------------------------------------------
// CStringA

char* CStringA::GetBuffer(int minLength) {
  // Works as in CString, but minLength counts bytes, so a multi-byte character uses up more than
  // one.
  if (minLength > GetLength()) m_str.resize((size_t)minLength);
  return &m_str[0];
}

void CStringA::ReleaseBuffer(int newLength) {
  // Looks for the first null within the current size only; an explicit length can shorten the
  // string but never lengthen it.
  if (newLength < 0) newLength = (int)strnlen(m_str.c_str(), m_str.size());
  if (newLength < GetLength()) m_str.resize((size_t)newLength);
}
