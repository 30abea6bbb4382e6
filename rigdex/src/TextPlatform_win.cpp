/*
 * Reads a file through the wide-character C runtime and converts ANSI text with the Windows API.
 * Both functions build their result in a local string, so a failed read leaves the caller's text
 * as it was.
 */
#include "TextPlatform.h"

#include <windows.h>

#include <cstdio>
#include <new>

namespace rigdex {

bool ReadWholeFile(const wchar_t* path, std::string& text) {
  FILE* f = _wfopen(path, L"rt");
  if (!f) return false;
  bool ok = false;
  if (_fseeki64(f, 0, SEEK_END) == 0) {
    long long size = _ftelli64(f);
    if (size >= 0 && size <= kMaxCatalogueBytes && _fseeki64(f, 0, SEEK_SET) == 0) {
      try {
        // Text mode drops carriage returns, so fewer bytes than `size` may arrive; the zero
        // fill keeps the text terminated either way.
        std::string buf(static_cast<size_t>(size) + 1, '\0');
        size_t got = fread(&buf[0], 1, buf.size(), f);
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
  if (bytes.empty()) return std::wstring();
  const int len = bytes.size() > 0x7fffffff ? 0x7fffffff : static_cast<int>(bytes.size());
  // The first call only measures. As the length is passed explicitly, `n` counts no terminating
  // zero and the string gets exactly the converted characters.
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), len, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), len, &out[0], n);
  return out;
}

}  // namespace rigdex
