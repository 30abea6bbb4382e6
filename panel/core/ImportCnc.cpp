// Import and export of part programs through the panel's program editor and the controller
// core's program store.
//
// Import never replaces a stored program behind the user's back: the file's text becomes the
// current program; when a program of the current name is already stored the user chooses between
// replacing it and keeping the import under the next free name, and only then does the editor
// show the text, under the name chosen. The imported text is never dropped: if storing fails it
// stays in the editor under that name, unsaved, and is stored there once the store takes it; the
// program kept is never written. With no name free the import is refused.
#include "ImportCnc.h"

#include <cwchar>
#include <string>
#include <vector>

#include "PluginGlobals.h"
#include "SystemBase.h"
#include "controllor.h"

namespace {

int ProgramNumber(const wchar_t* name) {
  return name && *name && conSysIsValidPrgName(name) ? _wtoi(name + 1) : 0;
}

int NextFreeProgram(int after) {
  for (int i = 1; i <= 9999; ++i) {
    int n = (after + i - 1) % 9999 + 1;
    if (!conSysFindCNC(n)) return n;
  }
  return 0;
}

std::wstring ProgramName(int number) {
  wchar_t buf[16];
  swprintf(buf, 16, L"O%04d", number);
  return buf;
}

std::wstring Substitute(std::wstring text, const wchar_t* token, const std::wstring& value) {
  size_t at = text.find(token);
  if (at != std::wstring::npos) text.replace(at, wcslen(token), value);
  return text;
}

void ShowMessage(const wchar_t* key, UINT type = MB_OK) { AfxMessageBox(conSysLoadLanString2(key), type); }

// The core refused the file (the program reader's rule): the user hears which file and why.
void ShowRefused(const wchar_t* fullPath, const wchar_t* fileName) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  const bool empty = ::GetFileAttributesExW(fullPath, GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
                     data.nFileSizeLow == 0;
  const std::wstring text =
      Substitute(conSysLoadLanString2(empty ? L"APP_IMPORT_EMPTY" : L"APP_IMPORT_NOT_PROGRAM"), L"%1", fileName);
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}

// The core holds a run (running, held, or stopped mid-program until RESET) on the program it read
// at cycle start: an import would show another one in its place, and an export would write a
// program the run may not match. Both wait for RESET, and the trainee hears why.
bool RefusedDuringARun() {
  if (!conIsAutoRun() && !conIsFeedHold()) return false;
  ShowMessage(L"APP_WARNING_STOP", MB_ICONEXCLAMATION);
  return true;
}

}  // namespace

void ImportCncFile(const wchar_t* fullPath, const wchar_t* fileName) {
  CSystemBase* panel = g_pSysInstance;
  if (!panel || !panel->CanImportProgram()) {
    ShowMessage(L"APP_WARNING_SWITCH");
    return;
  }
  if (!fullPath || !fileName || RefusedDuringARun()) return;
  // The file's text takes the editor's place whatever the answer below: what the editor holds
  // unsaved is stored first, or discarded at the trainee's word.
  panel->SettleOpenProgram();
  wchar_t path[1024] = {};
  wchar_t name[32] = {};
  panel->GetCurrentProgram(path, name);

  wchar_t folder[1024] = {};
  const wchar_t* slash = wcsrchr(fullPath, L'\\');
  size_t len = slash ? static_cast<size_t>(slash - fullPath) : 0;
  if (len > 1023) len = 1023;
  wcsncpy(folder, fullPath, len);
  folder[len] = L'\0';

  const uint8_t replace = 1, flag = 0;
  const ConProgramText* text = conSysOpenFile(folder, fileName, name, &replace, &flag);
  if (!text) {
    ShowRefused(fullPath, fileName);
    return;
  }
  // A copy: the question's message loop may hand the core other work before the text is shown.
  std::vector<std::wstring> lines = *text;

  const int current = ProgramNumber(name);
  int target = current;
  if (current == 0) {
    target = NextFreeProgram(0);
  } else if (conSysFindCNC(current)) {
    const int spare = NextFreeProgram(current);
    std::wstring ask = Substitute(conSysLoadLanString2(L"APP_IMPORT_OVERWRITE"), L"%1", ProgramName(current));
    ask = Substitute(ask, L"%2", spare ? ProgramName(spare) : std::wstring(L"-"));
    if (AfxMessageBox(ask.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) target = spare;
  }
  const std::wstring targetName = target ? ProgramName(target) : std::wstring();
  // The core's copy under the name chosen, so that no store of it, now or later, goes under the
  // name of the program kept.
  if (target != 0 && target != current) {
    text = conSysOpenFile(folder, fileName, targetName.c_str(), &replace, &flag);
    if (text) lines = *text;
  }
  if (target == 0 || !text) {
    // Refused (no name free, or the file gone meanwhile): the core takes back what the editor shows.
    const int zero = 0;
    if (current > 0 && conSysFindCNC(current)) conSysOpenNCForFormattedStr(name, current, 0);
    else conSysClearKeys(&zero);
    if (target == 0) ShowMessage(L"APP_WARNING_FULL", MB_ICONEXCLAMATION);
    else ShowRefused(fullPath, fileName);
    return;
  }
  conResetCodeParam();
  const bool stored = conSysWriteFile(targetName.c_str(), 0);
  if (target != current) panel->SetCurrentProgramName(targetName.c_str());
  panel->ShowImportedProgram(lines, stored);
  if (stored) panel->OnProgramStored();
  else ShowMessage(L"APP_WRITEFAILED", MB_ICONHAND);
  panel->RedrawImportedProgram();
}

int ExportCncFile(const wchar_t* fullTargetPath) {
  if (RefusedDuringARun()) return 0;
  const int flag = 0;
  conSysGetCode(&flag);
  // A path the buffer cannot hold is refused rather than written to a cut name.
  if (!fullTargetPath || wcsnlen(fullTargetPath, 1024) >= 1024) return 0;
  wchar_t buffer[1024] = {};
  swprintf(buffer, 1024, L"%ls", fullTargetPath);
  if (conSysWriteFile(buffer, 1)) return 1;
  ShowMessage(L"APP_WRITEFAILED", MB_ICONHAND);
  return 0;
}
