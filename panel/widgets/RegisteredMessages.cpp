#include "RegisteredMessages.h"

// Defined in one translation unit, in this order, so they are registered once per module at
// static initialisation, before any window of the module exists.
const UINT WM_CTRLEDIT_KILL_FOCUS = ::RegisterWindowMessageW(L"WM_CTRLEDIT_KILL_FOCUS");
const UINT WM_CTRLEDIT_VK_ESCAPE = ::RegisterWindowMessageW(L"WM_CTRLEDIT_VK_ESCAPE");
const UINT WM_CTRLEDIT_VK_RETURN = ::RegisterWindowMessageW(L"WM_CTRLEDIT_VK_RETURN");
const UINT WM_LC_COMBO_SELECTION = ::RegisterWindowMessageW(L"WM_LC_COMBO_SELECTION");
const UINT WM_LC_EDIT_END = ::RegisterWindowMessageW(L"WM_LC_EDIT_END");
const UINT WM_LC_CHECKBOX_CLICKED = ::RegisterWindowMessageW(L"WM_LC_CHECKBOX_CLICKED");
const UINT WM_LC_SCROLLDOWN = ::RegisterWindowMessageW(L"WM_LC_SCROLLDOWN");
const UINT WM_LC_SCROLLUP = ::RegisterWindowMessageW(L"WM_LC_SCROLLUP");
const UINT WM_LC_SYNCCLICKDOWN = ::RegisterWindowMessageW(L"WM_LC_SYNCCLICKDOWN");
const UINT WM_LC_SYNCCLICKUP = ::RegisterWindowMessageW(L"WM_LC_SYNCCLICKUP");
const UINT WM_LC_SETVISIBLEITEM = ::RegisterWindowMessageW(L"WM_LC_SETVISIBLEITEM");
