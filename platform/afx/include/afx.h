// The framework's umbrella header: every module includes this (or one of the aliases afxwin.h,
// afxext.h, afxdialogex.h, afxcmn.h).
//
// Decisions that hold the window layer together
// ------------------------------------------------
// Modules. The library is linked statically into each module (Lathe.exe, each DLL), so each has
// its own copy of the framework's globals: module state (instance, resource handle, application
// object), permanent window-handle map, registered window classes, temporary maps and
// AfxWndProc. A window belongs to the module that attached it (created it through CWnd, or
// subclassed it); other modules see it only as a foreign HWND (FromHandle gives them a
// temporary wrapper). AFX_MANAGE_STATE(AfxGetStaticModuleState()) at the top of an export makes
// the module's own state current for the calling thread for that scope; dialog templates,
// bitmaps, menus and strings are then found in that module's file. A DLL's InitInstance runs on
// the first such call (never inside DllMain) and its ExitInstance when it is unloaded.
//
// Pre-translation across modules. A module's own pump (CWinThread::Run, the modal loop of
// CDialog::DoModal) walks from msg.hwnd outward through the module's handle map calling
// PreTranslateMessage (CDialog: IsDialogMessage for keys). A plug-in's windows are not in the
// host's map, and the plug-in is reached only through its exported hook (the panel's
// PreTranslateMessage). So AfxWndProc also offers posted keyboard and mouse input to
// PreTranslateMessage when no pump of this module has done so for that message: it walks from
// the target window up through the module's windows, stopping below the module's top window
// when that window is hosted inside another module's window (the host reaches that one through
// the exported hook). A TRUE answer swallows the message. A per-thread marker (the last message
// offered) keeps a message from being offered twice (the module's own pump, IsDialogMessage
// re-dispatching). Widgets whose behaviour must never depend on any pump also act on the
// message in their window procedure.
//
// Temporary objects. CWnd::FromHandle and CMenu::FromHandle give a temporary wrapper when the
// handle has no permanent object in this module. Temporaries belong to the calling thread and
// module, are reused for the same handle, and live as long as the window (menu) exists: they
// are freed after it is gone, at the module's idle time, in the modal loop's idle moments and
// when an outermost window-procedure call returns. Do not keep one past its window's
// destruction. GDI temporaries (CDC::FromHandle, CFont::FromHandle...) are freed at idle time.
//
// Threads. Windows are created, touched and destroyed only on the thread that created them
// (the user-interface thread); other threads use PostMessage/SendMessage. The permanent handle
// map is per module and guarded by a lock, so FromHandlePermanent is safe from any thread, but
// calling members of a window object from another thread is not. Current module state, the
// message being dispatched (Default()) and temporaries are per thread.
//
// Exceptions never leave AfxWndProc: CException*, std::exception and anything else are caught,
// reported through OutputDebugString and AfxSetWndProcExceptionHook, and the message answers 0
// (-1 for WM_CREATE, which fails the creation).
//
// Message boxes: AfxMessageBox and CWnd::MessageBox go through AfxSetMessageBoxHook's hook,
// which is process-wide, so tests can record and answer boxes raised in any module.
#pragma once
#include "afxcore.h"
#include "afxcoll.h"
#include "afxfile.h"
#if __has_include("afximage.h")
#include "afximage.h"
#endif
#if __has_include("afxframe.h")
#include "afxframe.h"
#endif
#if __has_include("afxdoc.h")
#include "afxdoc.h"
#endif
#if __has_include("afxdock.h")
#include "afxdock.h"
#endif
#if __has_include("afxappex.h")
#include "afxappex.h"
#endif
#if __has_include("afxribbon.h")
#include "afxribbon.h"
#endif
#if __has_include("afxcdlg.h")
#include "afxcdlg.h"
#endif
