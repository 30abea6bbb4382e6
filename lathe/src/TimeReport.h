// Saving the controller core's machining-time report as an HTML page or a plain text file.
#pragma once
#include <string>

enum class ReportForm { kNone, kHtml, kText };

// By the path's extension, ignoring case: ".html" and ".txt"; anything else is kNone.
ReportForm ReportFormOf(const std::wstring& path);
// The file's characters: UTF-16 text with CR LF line ends (a lone LF or CR becomes CR LF); the
// HTML form escapes the report and breaks its lines so a browser shows them as written.
std::wstring ReportFileText(const std::wstring& report, ReportForm form);
// A byte-order mark and `text` as UTF-16 LE, replacing `path`; false when it was not written.
bool WriteUtf16File(const std::wstring& path, const std::wstring& text);

// Command 49900: asks for a file and saves the report; the user is told when nothing was saved.
void ExportTimeReport();
