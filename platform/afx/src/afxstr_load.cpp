// CString::LoadString lives apart so only callers of it need the module's resource handle.
#include "afxstr.h"

HINSTANCE AfxGetResourceHandle();

BOOL CString::LoadString(HINSTANCE instance, UINT id) {
  const wchar_t* text = nullptr;
  // With a zero buffer size LoadStringW hands back a pointer into the resource itself.
  int n = ::LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0 || !text) {
    Empty();
    return FALSE;
  }
  m_str.assign(text, (size_t)n);
  return TRUE;
}

BOOL CString::LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }
