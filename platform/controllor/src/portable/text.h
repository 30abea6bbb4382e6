// Text helpers of the core: decoding outside bytes, UTF-8, case-insensitive compares, numbers in
// the "C" locale. No Windows header.
#pragma once
#include <string>
#include <vector>

namespace con {

enum class TextEncoding { Ansi, Utf8, Utf8Bom, Utf16LE, Utf16BE };

// Optional decoder/encoder for the system's 8-bit code page (installed by the Windows build);
// without one, 8-bit text is read and written as Latin-1.
typedef std::wstring (*AnsiDecoder)(const std::string&);
typedef bool (*AnsiEncoder)(const std::wstring&, std::string&);
// Whether bytes are valid text in the 8-bit code page; without one every byte is.
typedef bool (*AnsiValidator)(const std::string&);
void SetAnsiCodec(AnsiDecoder decoder, AnsiEncoder encoder, AnsiValidator validator = nullptr);

// Decodes file bytes: UTF-16 with a byte-order mark, UTF-8 (with or without mark), else the 8-bit
// code page. Never fails: NUL and broken surrogates become U+FFFD. `suspicious` is set when the
// bytes do not look like text (NULs, control bytes, decoding errors).
std::wstring DecodeText(const std::string& bytes, TextEncoding* encoding = nullptr, bool* suspicious = nullptr);
std::string EncodeText(const std::wstring& text, TextEncoding encoding);

// The program reader's rule for a file's bytes. A program file is text in one of the encodings
// DecodeText reads (UTF-16 with a byte-order mark, UTF-8, the 8-bit code page), with no NUL, no
// byte that is not valid in its encoding and no control character but tab, CR and LF; a file with
// nothing but blanks and line ends is empty.
enum class ProgramBytes { kText, kEmpty, kNotText };
ProgramBytes CheckProgramBytes(const std::string& bytes);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text, bool* ok = nullptr);

bool IEquals(const std::wstring& a, const std::wstring& b);  // ASCII letters ignore case
std::wstring Trim(const std::wstring& s);
std::wstring ToUpperAscii(std::wstring s);

// Numbers in the "C" locale.
std::wstring FormatFixed(double value, int decimals);
bool ParseDouble(const std::wstring& text, double& value);   // whole text (spaces trimmed)
bool ParseInt(const std::wstring& text, long long& value);    // leading integer, like atoi but checked
int ToIntLoose(const std::wstring& text);                      // atoi-like: 0 when not a number

// Lines of a text, split as the part-program parser splits them (nc/lines.h): at "\r\n", "\n" or
// a lone "\r". An empty text has no lines.
std::vector<std::wstring> SplitLines(const std::wstring& text);
std::wstring JoinLines(const std::vector<std::wstring>& lines, const wchar_t* eol = L"\r\n");

}  // namespace con
