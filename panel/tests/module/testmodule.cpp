// A plug-in-like module for the widget tests: its own copy of a few widget sources (the operator
// key without the keyboard key, as a plug-in replacing CButtonEx would have it), its own
// resources under ids the test program also uses, and its own application object.
#include "afx.h"
#include "CustomButton.h"
#include "PngBitmap.h"
#include "RegisteredMessages.h"

#define TESTMODULE_API extern "C" __declspec(dllexport)

namespace {

class CTestModuleApp : public CWinApp {};
CTestModuleApp theApp;

}  // namespace

// The module's eleven message numbers, in the order of registration.
TESTMODULE_API void TestModule_Messages(UINT* out) {
  const UINT numbers[] = {WM_CTRLEDIT_KILL_FOCUS, WM_CTRLEDIT_VK_ESCAPE, WM_CTRLEDIT_VK_RETURN,
                          WM_LC_COMBO_SELECTION,  WM_LC_EDIT_END,        WM_LC_CHECKBOX_CLICKED,
                          WM_LC_SCROLLDOWN,       WM_LC_SCROLLUP,        WM_LC_SYNCCLICKDOWN,
                          WM_LC_SYNCCLICKUP,      WM_LC_SETVISIBLEITEM};
  for (UINT n : numbers) *out++ = n;
}

// Loads a "PNG" resource as the module's widgets do, with the module's state current.
TESTMODULE_API BOOL TestModule_PngSize(UINT id, SIZE* size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPngBitmap png;
  return png.LoadFromResource(id, size);
}

// The operator key's lit lamp colour, from a key made in the module (the module links the key
// and its drawing pieces without the keyboard key's source).
TESTMODULE_API COLORREF TestModule_KeyLampColour() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CCustomButton key;
  return key.m_crLedOn;
}
