#include "PanelAlarm.h"

#include "AlarmText.h"
#include "controllor.h"

std::wstring PanelAlarmLine() {
  wchar_t buf[512] = {0};
  conGetAlarmInfo(buf, 512);
  vantor::AlarmInfo alarm;
  if (!vantor::ParseCoreAlarm(buf, alarm)) return L"";
  std::wstring translated;
  if (alarm.number != 0) {
    const std::wstring key = vantor::AlarmTextKey(alarm.number);
    const wchar_t* t = conSysLoadLanString2(key.c_str());
    if (t && key != t) translated = t;
  }
  const wchar_t* code = conSysGetLanguageCode();
  return vantor::AlarmLine(alarm, translated, code && code[0]);
}
