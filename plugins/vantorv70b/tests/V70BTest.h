// What the VantorV70B plug-in's tests share: a program folder of the test's own, the controller
// core brought up and down around each test, and readers of the core's call log and of the
// plug-in's inspection description.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace v70btest {

// The test build of the plug-in (with its inspection export).
std::wstring TestDll();
// A fresh folder named after the running test (prefix + suite + name) holding the language tables
// and the panel font, plus the given empty sub-folders ("\\programs").
std::wstring ProgramFolder(const char* prefix, std::initializer_list<const wchar_t*> extra = {});
// The core on `dir` as a lathe with the default program store; false when it does not start.
bool StartCore(const std::wstring& dir);
void StopCore();

// Calls of the named core functions since the log was cleared, as "name(args)".
std::vector<std::wstring> CoreCalls(std::initializer_list<const wchar_t*> names);
// "key<sep>value" lines of a description (lines starting with '[' are section heads).
std::map<std::wstring, std::wstring> Fields(const std::wstring& text, const wchar_t* separators = L"=");
std::string Narrow(const std::wstring& w);
// One page's part of the description ("[pos] ..." up to the next "["), or "<no page>".
std::wstring Section(const std::wstring& d, const wchar_t* page);

}  // namespace v70btest
