/*
 * Reads a file into a string and widens 8-bit text with POSIX and C library calls. The wide path
 * is encoded as UTF-8 first, because stat and fopen take narrow names.
 */
#include "TextPlatform.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>

namespace rigdex {

namespace {

// Each wchar_t is taken as one whole code point; surrogate pairs are not joined. 0x20AC becomes
// the bytes E2 82 AC.
std::string WideToUtf8(const wchar_t* s) {
  std::string out;
  for (; *s; ++s) {
    unsigned long c = static_cast<unsigned long>(*s);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

bool ReadWholeFile(const wchar_t* path, std::string& text) {
  const std::string name = WideToUtf8(path);
  struct stat st;
  // Opening a directory for reading can succeed and opening a pipe can block, so other kinds of
  // file are turned away first.
  if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  FILE* f = fopen(name.c_str(), "r");
  if (!f) return false;
  bool ok = false;
  if (fseek(f, 0, SEEK_END) == 0) {
    long size = ftell(f);
    if (size >= 0 && size <= kMaxCatalogueBytes && fseek(f, 0, SEEK_SET) == 0) {
      try {
        std::string buf(static_cast<size_t>(size) + 1, '\0');
        size_t got = fread(&buf[0], 1, buf.size(), f);
        // The spare byte is cut off again if the file grew after it was measured.
        buf.resize(got < buf.size() ? got : buf.size() - 1);
        text.swap(buf);
        ok = true;
      } catch (const std::bad_alloc&) {
        ok = false;
      }
    }
  }
  fclose(f);
  return ok;
}

std::wstring AnsiToWide(const std::string& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  // The loop variable is unsigned so that 0xE9 becomes 0x00E9 and is not sign-extended.
  for (unsigned char c : bytes) out += static_cast<wchar_t>(c);
  return out;
}

}  // namespace rigdex
