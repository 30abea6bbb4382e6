// The two places where the catalogue meets the operating system: reading a file named by a wide
// path, and turning 8-bit text of the system's ANSI code page into wide text.
#pragma once

#include <string>

namespace rigdex {

// Reads the whole file in text mode (line ends arrive as single line feeds). False when the
// file cannot be opened or is too large to be a machine list; `text` is then untouched.
bool ReadWholeFile(const wchar_t* path, std::string& text);

// 8-bit text of the ANSI code page as wide text. (Native builds read the bytes as Latin-1.)
std::wstring AnsiToWide(const std::string& bytes);

// Files above this size are refused like unreadable ones: a machine list is a few kilobytes.
constexpr long long kMaxCatalogueBytes = 64ll * 1024 * 1024;

}  // namespace rigdex
