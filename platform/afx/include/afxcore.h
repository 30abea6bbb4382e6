// The window layer without the frame/document/docking headers: CCmdTarget, CWnd, controls,
// dialogs and the application object.
#pragma once
#include "afxtypes.h"
#include "afxobj.h"
#include "afxstr.h"
#include "afxexcept.h"
#include "afxgdi.h"
#include "afxmsg.h"
#include "afxwnd.h"
#include "afxctrl.h"
#include "afxdlg.h"
#include "afxapp.h"
