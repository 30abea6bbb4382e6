// Kpz.dll: x_data_qvz(name, buffer) leaves in `buffer` (1024 wide characters) the full path of
// the handwheel mesh: the models folder beside this library, plus `name` ("\qvz.x").
#include <windows.h>

#include <cwchar>

namespace {
constexpr size_t kBufferChars = 1024;

HMODULE ThisModule() {
  HMODULE h = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &h);
  return h;
}
}  // namespace

// Returns 1 when the path fits and the file exists, 0 otherwise (the buffer is then left empty, so
// the host loads no handwheel rather than a wrong file).
extern "C" __declspec(dllexport) int x_data_qvz(const wchar_t* name, wchar_t* buffer) {
  if (!buffer) return 0;
  buffer[0] = L'\0';
  if (!name || !*name || wcsstr(name, L"..") || wcschr(name, L':')) return 0;
  wchar_t dir[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(ThisModule(), dir, (DWORD)(sizeof dir / sizeof dir[0]));
  if (n == 0 || n >= sizeof dir / sizeof dir[0]) return 0;
  wchar_t* slash = wcsrchr(dir, L'\\');
  if (!slash) return 0;
  *slash = L'\0';
  wchar_t path[kBufferChars];
  const wchar_t* sep = (name[0] == L'\\' || name[0] == L'/') ? L"" : L"\\";
  int len = swprintf(path, kBufferChars, L"%ls\\models%ls%ls", dir, sep, name);
  if (len <= 0 || (size_t)len >= kBufferChars) return 0;
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return 0;
  wcscpy(buffer, path);
  return 1;
}
