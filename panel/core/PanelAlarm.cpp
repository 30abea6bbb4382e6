/*
 * Builds the alarm line from the core's alarm text, the language table and the current language
 * code.
 */
#include "PanelAlarm.h"

#include "AlarmText.h"
#include "controllor.h"

std::wstring PanelAlarmLine() {
  wchar_t buf[512] = {0};
  conGetAlarmInfo(buf, 512);
  const wchar_t* code = conSysGetLanguageCode();
  return vantor::AlarmLineFor(
      buf,
      [](const std::wstring& key) {
        const wchar_t* t = conSysLoadLanString2(key.c_str());
        // Getting the key pointer itself back counts as no entry, and gives an empty string.
        return t && key != t ? std::wstring(t) : std::wstring();
      },
      code && code[0]);
}
