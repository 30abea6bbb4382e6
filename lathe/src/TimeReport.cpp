/*
 * Saves the controller's time report to a file the user picks, as plain text or as a small HTML
 * page. ExportTimeReport runs the dialog, lets the extension choose the form, has ReportFileText
 * turn the report into that form and WriteUtf16File store it. An unsupported extension or a failed
 * write ends in a message box, a cancelled dialog in nothing.
 */
#include "TimeReport.h"

#include <afx.h>
#include <controllor.h>

#include <cwctype>

namespace {

std::wstring LowerExtension(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const size_t dot = path.find_last_of(L'.');
  // A dot before the last slash belongs to a folder: "C:\jobs.v2\part" has no extension, while
  // "part.HTML" gives "html".
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return std::wstring();
  std::wstring ext = path.substr(dot + 1);
  for (wchar_t& c : ext) c = (wchar_t)towlower(c);
  return ext;
}

// Every line end as CR LF, the last line included when it has one.
std::wstring CrLf(const std::wstring& s, const wchar_t* lineEnd) {
  std::wstring out;
  out.reserve(s.size() + s.size() / 16 + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'\r' || s[i] == L'\n') {
      // CR LF counts as one line end, so "a\r\nb\rc" gets two lineEnd strings, not three.
      if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n') ++i;
      out += lineEnd;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::wstring HtmlEscape(const std::wstring& s) {
  std::wstring out;
  for (wchar_t c : s) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void Tell(const wchar_t* key) { AfxMessageBox(conSysLoadLanString2(key), MB_OK | MB_ICONWARNING); }

}  // namespace

ReportForm ReportFormOf(const std::wstring& path) {
  const std::wstring ext = LowerExtension(path);
  if (ext == L"html") return ReportForm::kHtml;
  if (ext == L"txt") return ReportForm::kText;
  return ReportForm::kNone;
}

std::wstring ReportFileText(const std::wstring& report, ReportForm form) {
  if (form == ReportForm::kText) return CrLf(report, L"\r\n");
  if (form != ReportForm::kHtml) return std::wstring();
  // Escaping comes first, otherwise the inserted line-break tags would be escaped too.
  return L"<body>" + CrLf(HtmlEscape(report), L"<br>\r\n") + L"</body>";
}

bool WriteUtf16File(const std::wstring& path, const std::wstring& text) {
  // Written beside the target first, so a failed write leaves an existing report as it was.
  const std::wstring part = path + L".part";
  HANDLE h = ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  bytes.reserve(2 + text.size() * 2);
  // Byte order mark FF FE, then each character low byte first: U+00E9 is stored as E9 00.
  bytes += '\xFF';
  bytes += '\xFE';
  for (wchar_t c : text) {
    bytes += (char)(c & 0xFF);
    bytes += (char)((c >> 8) & 0xFF);
  }
  DWORD written = 0;
  bool ok = ::WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size();
  // CloseHandle stands on the left so that it runs even after a failed write; the file was opened
  // without sharing and can't be renamed until it is closed.
  ok = (::CloseHandle(h) != FALSE) && ok;
  ok = ok && ::MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) ::DeleteFileW(part.c_str());
  return ok;
}

void ExportTimeReport() {
  CFileDialog dlg(FALSE, L".html", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                  L"html (*.html)|*.html|Text (*.txt)|*.txt||", nullptr, 0, TRUE);
  if (dlg.DoModal() != IDOK) return;
  const std::wstring path = (LPCWSTR)dlg.GetPathName();
  if (path.empty()) return;
  const ReportForm form = ReportFormOf(path);
  if (form == ReportForm::kNone) {
    Tell(L"APP_REPORT_TYPE");
    return;
  }
  // A null report still gives a file, with empty text or an empty body.
  const wchar_t* report = conGetTimeReport();
  if (!WriteUtf16File(path, ReportFileText(report != nullptr ? report : L"", form))) Tell(L"APP_WRITEFAILED");
}
