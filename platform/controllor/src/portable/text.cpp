/*
 * Turns file bytes into wide text and back, and supplies the compares, trimming and number
 * conversions that work on such text. DecodeText picks the encoding from a byte-order mark or by
 * trying UTF-8, and reports it so that EncodeText can write the same form again; CheckProgramBytes
 * builds on it with stricter character rules. Code points from UTF-8 and UTF-16 pass through
 * AppendCodePoint, which turns bad values into U+FFFD, and LooksBinary later takes that character
 * as a sign of damage. The 8-bit code page is reached through three shared function pointers that
 * SetAnsiCodec installs; each may be null.
 */
#include "text.h"

#include "nc/lines.h"
#include "numtext.h"

#include <cstdint>
#include <cstring>

namespace con {

namespace {
AnsiDecoder g_ansiDecoder = nullptr;
AnsiEncoder g_ansiEncoder = nullptr;
AnsiValidator g_ansiValidator = nullptr;
const wchar_t kReplacement = 0xFFFD;

// Zero is replaced as well as surrogates and values past U+10FFFF, so decoded text holds no NUL
// that would end a C string early.
void AppendCodePoint(std::wstring& out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  // A 16-bit wchar_t needs a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives 0xD800 +
  // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
  if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(cp));
  }
}

// The caller must make sure that start is not past the end, since the unsigned subtraction would
// wrap. bad is only ever raised here, so the caller sets it to false first.
std::wstring DecodeUtf16(const std::string& b, size_t start, bool bigEndian, bool& bad) {
  std::wstring out;
  size_t n = (b.size() - start) / 2;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    unsigned char c0 = static_cast<unsigned char>(b[start + 2 * i]);
    unsigned char c1 = static_cast<unsigned char>(b[start + 2 * i + 1]);
    uint32_t u = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
    // A high surrogate counts only together with the low one right after it; otherwise it falls
    // through, is marked bad and becomes U+FFFD, and the unit after it is still read on its own.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      unsigned char d0 = static_cast<unsigned char>(b[start + 2 * i + 2]);
      unsigned char d1 = static_cast<unsigned char>(b[start + 2 * i + 3]);
      uint32_t v = bigEndian ? (d0 << 8 | d1) : (d1 << 8 | d0);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u == 0 || (u >= 0xD800 && u <= 0xDFFF)) bad = true;
    AppendCodePoint(out, u);
  }
  // An odd last byte is half a unit: n leaves it out of the text, and only the flag tells of it.
  if ((b.size() - start) % 2) bad = true;
  return out;
}

// Tolerates 0x1A, which CheckProgramBytes refuses, so DecodeText does not call a file suspicious
// for that character alone.
bool LooksBinary(const std::wstring& s) {
  for (wchar_t c : s) {
    if (c == kReplacement) return true;
    if (c < 0x20 && c != L'\t' && c != L'\r' && c != L'\n' && c != 0x1A) return true;
  }
  return false;
}
}  // namespace

// The pointers are plain globals without a lock, so install them before other threads convert
// text. Each call replaces all three, and a validator left out clears the earlier one.
void SetAnsiCodec(AnsiDecoder decoder, AnsiEncoder encoder, AnsiValidator validator) {
  g_ansiDecoder = decoder;
  g_ansiEncoder = encoder;
  g_ansiValidator = validator;
}

ProgramBytes CheckProgramBytes(const std::string& bytes) {
  if (bytes.empty()) return ProgramBytes::kEmpty;
  TextEncoding encoding = TextEncoding::Ansi;
  bool suspicious = false;
  const std::wstring text = DecodeText(bytes, &encoding, &suspicious);
  if (suspicious) return ProgramBytes::kNotText;
  // Outside UTF-16 a NUL byte is never text (DecodeText marks it; this says it once more).
  if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE &&
      bytes.find('\0') != std::string::npos)
    return ProgramBytes::kNotText;
  // Pure ASCII is reported as Ansi too, so it also passes through the validator.
  if (encoding == TextEncoding::Ansi && g_ansiValidator && !g_ansiValidator(bytes)) return ProgramBytes::kNotText;
  // The answer waits until the loop has seen the whole text: a control character after a page of
  // blanks must still give kNotText, not kEmpty.
  bool blank = true;
  for (wchar_t c : text) {
    const bool lineChar = c == L'\t' || c == L'\r' || c == L'\n';
    if ((c < 0x20 && !lineChar) || (c >= 0x7F && c <= 0x9F) || c == kReplacement) return ProgramBytes::kNotText;
    if (!lineChar && c != L' ' && c != 0xFEFF) blank = false;
  }
  return blank ? ProgramBytes::kEmpty : ProgramBytes::kText;
}

std::wstring FromUtf8(const std::string& s, bool* ok) {
  std::wstring out;
  out.reserve(s.size());
  bool good = true;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    // The lead byte tells how many bytes follow and keeps its low bits as the start of the value:
    // E2 82 AC starts with 2, grows to 0x82 and ends as 0x20AC.
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { good = false; AppendCodePoint(out, kReplacement); ++i; continue; }
    bool seqOk = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) { seqOk = false; break; }
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) { seqOk = false; break; }
      cp = (cp << 6) | (d & 0x3F);
    }
    // Smallest value that needs each length. C0 AF decodes to 0x2F, below 0x80, and is refused
    // because one byte would have held it.
    static const uint32_t minForExtra[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms, encoded surrogates and code points beyond U+10FFFF are no UTF-8.
    if (!seqOk || cp < minForExtra[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      // Skips just the lead byte, so a valid character behind a broken sequence is not lost. C0 80
      // therefore gives two replacement characters.
      good = false; AppendCodePoint(out, kReplacement); ++i; continue;
    }
    // NUL is well-formed UTF-8 but not text here, so it clears the result although decoding goes
    // on.
    if (cp == 0) good = false;
    AppendCodePoint(out, cp);
    i += extra + 1;
  }
  if (ok) *ok = good;
  return out;
}

// Joins surrogate pairs first, because UTF-8 has to hold the whole code point in one sequence. A
// surrogate left without its partner is written as U+FFFD.
std::string ToUtf8(const std::wstring& w) {
  std::string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    uint32_t cp = static_cast<uint32_t>(w[i]);
    if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size()) {
      uint32_t lo = static_cast<uint32_t>(w[i + 1]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) { cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00); ++i; }
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) out.push_back(static_cast<char>(cp));
    else if (cp < 0x800) { out.push_back(static_cast<char>(0xC0 | (cp >> 6))); out.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
    else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::wstring DecodeText(const std::string& b, TextEncoding* encoding, bool* suspicious) {
  bool bad = false;
  std::wstring out;
  TextEncoding enc;
  if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xFE) {
    enc = TextEncoding::Utf16LE;
    out = DecodeUtf16(b, 2, false, bad);
  } else if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFE && static_cast<unsigned char>(b[1]) == 0xFF) {
    enc = TextEncoding::Utf16BE;
    out = DecodeUtf16(b, 2, true, bad);
  } else if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF && static_cast<unsigned char>(b[1]) == 0xBB &&
             static_cast<unsigned char>(b[2]) == 0xBF) {
    enc = TextEncoding::Utf8Bom;
    bool ok = true;
    out = FromUtf8(b.substr(3), &ok);
    bad = !ok;
  } else {
    bool ok = true;
    std::wstring u = FromUtf8(b, &ok);
    bool ascii = true;
    for (char c : b) if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    // Text counts as UTF-8 only if it decodes without error and has a byte from 0x80 up: C3 A9 is
    // UTF-8, a lone E9 goes to the code page. Pure ASCII reads the same either way and is reported
    // as Ansi.
    if (ok && !ascii) {
      enc = TextEncoding::Utf8;
      out = std::move(u);
    } else {
      enc = TextEncoding::Ansi;
      if (!ascii && g_ansiDecoder) {
        out = g_ansiDecoder(b);
      } else {
        out.reserve(b.size());
        for (char c : b) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
      }
      for (wchar_t& c : out) if (c == 0) { c = kReplacement; bad = true; }
    }
  }
  // A U+FFFD that was correctly encoded in the source also makes the text suspicious, as it looks
  // the same as one put in for an error.
  if (!bad) bad = LooksBinary(out);
  if (encoding) *encoding = enc;
  if (suspicious) *suspicious = bad;
  return out;
}

std::string EncodeText(const std::wstring& text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      bool be = encoding == TextEncoding::Utf16BE;
      std::string out = be ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
      std::wstring src = text;
      for (size_t i = 0; i < src.size(); ++i) {
        uint32_t cp = static_cast<uint32_t>(src[i]);
        uint16_t units[2];
        int n = 1;
        // Splits code points held in one wide wchar_t. Where wchar_t has 16 bits, pairs are
        // already two units and pass through one by one.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
          cp -= 0x10000;
          units[0] = static_cast<uint16_t>(0xD800 + (cp >> 10));
          units[1] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
          n = 2;
        } else {
          units[0] = static_cast<uint16_t>(cp > 0xFFFF ? 0xFFFD : cp);
        }
        for (int k = 0; k < n; ++k) {
          char hi = static_cast<char>(units[k] >> 8), lo = static_cast<char>(units[k] & 0xFF);
          if (be) { out.push_back(hi); out.push_back(lo); } else { out.push_back(lo); out.push_back(hi); }
        }
      }
      return out;
    }
    case TextEncoding::Utf8Bom:
      return "\xEF\xBB\xBF" + ToUtf8(text);
    case TextEncoding::Utf8:
      return ToUtf8(text);
    case TextEncoding::Ansi:
    default: {
      bool ascii = true;
      for (wchar_t c : text) if (c >= 0x80) { ascii = false; break; }
      std::string out;
      if (ascii) {
        for (wchar_t c : text) out.push_back(static_cast<char>(c));
        return out;
      }
      // Reached only with characters beyond ASCII; without an encoder they take the UTF-8 way
      // below, and the mark lets DecodeText recognise the result.
      if (g_ansiEncoder && g_ansiEncoder(text, out)) return out;
      // Characters the code page cannot hold: keep them all by writing UTF-8 with a mark.
      return "\xEF\xBB\xBF" + ToUtf8(text);
    }
  }
}

// Folds only a to z, so accented letters must match exactly.
bool IEquals(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - 32);
    if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::wstring ToUpperAscii(std::wstring s) {
  for (wchar_t& c : s) if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  return s;
}

// Drops U+FEFF at the front only. Text of nothing but blanks gives an empty string, since the
// second loop stops at b.
std::wstring Trim(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == L' ' || s[b] == L'\t' || s[b] == L'\r' || s[b] == L'\n' || s[b] == 0xFEFF)) ++b;
  while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t' || s[e - 1] == L'\r' || s[e - 1] == L'\n')) --e;
  return s.substr(b, e - b);
}

std::wstring FormatFixed(double value, int decimals) {
  // NaN is the one value that differs from itself, so it is caught before any formatting.
  if (value != value) return L"0.000";
  std::wstring out = numtext::Fixed(value, decimals);
  if (out.empty()) return L"0";
  if (out.size() > 1 && out[0] == L'-') {  // no "-0.000"
    bool allZero = true;
    for (size_t i = 1; i < out.size(); ++i) if (out[i] != L'0' && out[i] != L'.') { allZero = false; break; }
    if (allZero) out.erase(0, 1);
  }
  return out;
}

// value is written only on success, so a caller may put its default there first. The bounds also
// turn away infinities.
bool ParseDouble(const std::wstring& text, double& value) {
  std::wstring t = Trim(text);
  if (t.size() > 60) return false;
  double v = 0;
  if (!numtext::Parse(t, v) || v > 1e300 || v < -1e300) return false;
  value = v;
  return true;
}

// Stops at the first character that is not a digit: "12abc" gives 12, while "abc" or a lone sign
// fails and leaves value alone.
bool ParseInt(const std::wstring& text, long long& value) {
  std::wstring t = Trim(text);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == L'-' || t[i] == L'+')) { neg = t[i] == L'-'; ++i; }
  if (i >= t.size() || t[i] < L'0' || t[i] > L'9') return false;
  long long v = 0;
  for (; i < t.size() && t[i] >= L'0' && t[i] <= L'9'; ++i) {
    // Checked before multiplying, so v stays near 10^15 at most, far inside long long, and
    // negating it cannot overflow.
    if (v > 100000000000000LL) return false;
    v = v * 10 + (t[i] - L'0');
  }
  value = neg ? -v : v;
  return true;
}

// Values outside int stop at its limits: "3000000000" gives 2147483647.
int ToIntLoose(const std::wstring& text) {
  long long v = 0;
  if (!ParseInt(text, v)) return 0;
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483647LL - 1) return -2147483647 - 1;
  return static_cast<int>(v);
}

std::vector<std::wstring> SplitLines(const std::wstring& text) { return nc::linesOf(text); }

// Puts eol between lines only, so there is none after the last, and an empty list gives an empty
// text.
std::wstring JoinLines(const std::vector<std::wstring>& lines, const wchar_t* eol) {
  std::wstring out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += eol;
    out += lines[i];
  }
  return out;
}

}  // namespace con
