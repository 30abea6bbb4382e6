/*
 * Each reader is a closure that carries its own capacity or path by value, so it may outlive the
 * call that made it and its arguments.
 */
#include "ConfigReaders.h"

#include <windows.h>

#include <controllor.h>

#include <vector>

hostcfg::Reader CoreConfigReader(int capacity) {
  return [capacity](const wchar_t* section, const wchar_t* key) {
    // One element more than the capacity passed on, so the terminator set after the read stays
    // inside the buffer.
    std::vector<wchar_t> buf(static_cast<size_t>(capacity) + 1, L'\0');
    conSysReadConfig(L"\\config.ini", section, key, buf.data(), capacity);
    buf[static_cast<size_t>(capacity)] = 0;
    return std::wstring(buf.data());
  };
}

hostcfg::Reader ProfileConfigReader(const wchar_t* progPath) {
  const std::wstring ini = std::wstring(progPath != nullptr ? progPath : L"") + L"\\config.ini";
  return [ini](const wchar_t* section, const wchar_t* key) {
    wchar_t buf[260] = {0};
    ::GetPrivateProfileStringW(section, key, L"", buf, 260, ini.c_str());
    buf[259] = 0;
    return std::wstring(buf);
  };
}
