// The executable's entry when it is built as a GUI program (pulled in only when referenced).
#include "afxcore.h"

// The command line without the program's own name, as InitInstance expects it.
static LPWSTR ArgumentsOnly(LPWSTR p) {
  bool quoted = false;
  while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
    if (*p == L'"') quoted = !quoted;
    ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int nCmdShow) {
  return AfxWinMain(hInstance, hPrevInstance, ArgumentsOnly(GetCommandLineW()), nCmdShow);
}
