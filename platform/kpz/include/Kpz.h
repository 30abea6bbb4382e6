// Kpz.dll's one entry, bound at run time by name:
//   HMODULE lib = LoadLibraryW(L"Kpz.dll");
//   auto qvz = (KpzQvzProc)GetProcAddress(lib, "x_data_qvz");
// x_data_qvz(L"\\qvz.x", buffer) fills `buffer` (1024 wide characters, zeroed by the caller) with
// the full path of the handwheel mesh in the program folder's models folder and returns 1; it
// returns 0 and leaves the buffer empty when the name is unsafe or the file is missing.
#pragma once

typedef int (*KpzQvzProc)(const wchar_t* name, wchar_t* buffer);
#define KPZ_QVZ_BUFFER_CHARS 1024
