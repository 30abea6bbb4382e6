// CBitmap::LoadBitmap reads the current module's resources; kept apart so only its callers need
// the module's resource handle.
#include "afxgdi.h"

HINSTANCE AfxGetResourceHandle();

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource)));
}

BOOL CBitmap::LoadBitmap(const wchar_t* lpszResourceName) {
  return Attach(::LoadBitmapW(AfxGetResourceHandle(), lpszResourceName));
}
