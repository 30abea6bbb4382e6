// Command targets and message maps.
//
// A message map is a static table per class, chained to the base class's table; lookup walks
// from the most derived table to CCmdTarget's, so a derived class's entry wins. Each entry holds
// a small captureless lambda ("thunk") that cracks WPARAM/LPARAM and calls the handler with its
// usual signature, so handler signatures are checked by the compiler and no member-function
// pointer casts are needed.
#pragma once
#include "afxobj.h"
#include "afxstr.h"

// Turns window messages, commands, notifications and update-UI requests into calls on typed member
// functions, by way of static tables. BEGIN_MESSAGE_MAP opens a function holding one class's
// table, the ON_ macros add rows, and END_MESSAGE_MAP closes it and links it to the base class's
// table. A row pairs its match keys with a thunk; the dispatcher fills an AFX_MSGCALL, calls the
// thunk with the target object, then reads the return value and bHandled. The ON_WM_ macros fix
// the handler's name, so a class using one must have a member of that name which accepts those
// arguments.
class CCmdTarget;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
class CCmdUI;

// Everything a thunk may need about the message being dispatched.
struct AFX_MSGCALL {
  HWND hWnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT nID;          // command / control id (commands, notifications, update UI)
  // The colour thunks read it too: WM_CTLCOLOR uses wParam for the device context and lParam for
  // the window, so the control type travels here.
  UINT nCode;        // notification code
  // Thunks cast this without a check, so its type has to agree with the entry's nSig. For
  // notifications it is the bare NMHDR*, whereas OnCmdMsg receives an AFX_NOTIFY*; the two
  // pointers in that struct belong in pExtra and pResult here.
  void* pExtra;      // CCmdUI* for update UI, NMHDR* for notifications
  // Notification thunks return 0 whatever the handler did, so a result meant for the control has
  // to be written through this pointer.
  LRESULT* pResult;  // notifications: where the handler's result goes
  // Only the _EX thunks and ON_WM_CTLCOLOR_REFLECT write this. The others leave it as they found
  // it, so it must be TRUE before the call or a plain handler would look as if it had declined.
  BOOL bHandled;     // a thunk clears it when the handler declined (the _EX forms)
};

// A captureless lambda converts to this plain function pointer, which lets rows be static data.
// The thunk downcasts pTarget with static_cast, so it must be given an object of the class whose
// map holds the entry, or of a class derived from it.
typedef LRESULT (*AFX_MSGTHUNK)(CCmdTarget* pTarget, AFX_MSGCALL& call);

// Entry kinds (nSig).
enum AfxSigKind : UINT {
  // The ON_ macros all use a nonzero kind, so nSig alone is enough to recognise the closing row.
  AfxSig_end = 0,
  AfxSig_msg = 1,         // a window message (nMessage)
  AfxSig_regmsg = 2,      // a registered message (*pnMessage)
  // Covers control notifications as well as menu commands; ON_CONTROL and ON_COMMAND rows differ
  // only in nCode.
  AfxSig_cmd = 3,         // WM_COMMAND with nCode and nID..nLastID
  AfxSig_cmdui = 4,       // update-UI request for nID..nLastID
  AfxSig_notify = 5,      // WM_NOTIFY with nCode and nID..nLastID
  // The ids in these rows are 0 and mean nothing, since the object being asked is itself the
  // control that sent the message.
  AfxSig_reflect = 6,     // a reflected message: nMessage is the original message, nCode the code
};

struct AFX_MSGMAP_ENTRY {
  // For a registered message this is only the placeholder 0xC000; the real number is read through
  // pnMessage.
  UINT nMessage;
  UINT nCode;
  UINT nID;
  // The last id is part of the range. Single-id macros store the same id in nID and nLastID, so
  // one range test serves both forms.
  UINT nLastID;
  UINT nSig;
  AFX_MSGTHUNK pfn;
  // Holds an address and not a value because a registered message gets its number at run time,
  // possibly after the table was built.
  const UINT* pnMessage;  // registered messages only
};

struct AFX_MSGMAP {
  // A function and not a table address, because each table is a local static of its
  // GetThisMessageMap and can be reached only by calling it.
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Codes for OnCmdMsg.
#define CN_COMMAND 0
// As an int, the type of OnCmdMsg's nCode, this is -1; converted to UINT it equals the 0xFFFFFFFF
// stored in the update-UI rows.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define CN_NOTIFY_BASE 0x10000  // internal: OnCmdMsg nCode for WM_NOTIFY is CN_NOTIFY_BASE | code
// Reflect rows do not include this base: they store the plain message, such as WM_COMMAND, and are
// told apart by AfxSig_reflect.
#define WM_REFLECT_BASE 0xBC00
#define WM_IDLEUPDATECMDUI 0x0363
#ifndef WM_CTLCOLOR
// Win32 sends a separate message for each control type (WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC and so
// on). A single number lets one map entry cover them, with the type passed in nCode.
#define WM_CTLCOLOR 0x0019
#endif

// Bundles the two pointers a notification needs, because OnCmdMsg has just one pExtra argument.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  const AFX_MSGMAP_ENTRY* pEntry;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Routes a command, an update-UI request or a control notification through this object's
  // message map. nCode: CN_COMMAND, CN_UPDATE_COMMAND_UI, a control notification code, or
  // CN_NOTIFY_BASE|code with pExtra an AFX_NOTIFY*.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // Looks up the first entry for a window message (registered messages included).
  static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT message);
  // Looks up a command/notify/update entry.
  static const AFX_MSGMAP_ENTRY* FindCommandEntry(const AFX_MSGMAP* pMap, UINT nSig, UINT nCode,
                                                  UINT nID);

  // Static, so it names the table of one particular class; END_MESSAGE_MAP uses it to link to the
  // base. The virtual GetMessageMap gives the table of the object's most derived class that has a
  // map, which is where a lookup has to start.
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // There is a single slot for the previous cursor, so calls do not nest: finish one Begin/End
  // pair before starting the next.
  void BeginWaitCursor() { m_hOldCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }
  // SetCursor returns null when no cursor was showing, and the slot is also null before any
  // BeginWaitCursor; in both cases the arrow is shown.
  void EndWaitCursor() { ::SetCursor(m_hOldCursor ? m_hOldCursor : ::LoadCursorW(nullptr, IDC_ARROW)); }
  // Leaves the saved cursor alone, so it can be called between Begin and End when something else,
  // such as a dialog, has changed the cursor.
  void RestoreWaitCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }

 private:
  HCURSOR m_hOldCursor = nullptr;
};

// Update-UI carrier: one per command id being asked about.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  UINT m_nIndexMax = 0;
  // These pointers are borrowed; the destructor frees nothing.
  CMenu* m_pMenu = nullptr;     // set when updating a menu item
  CMenu* m_pSubMenu = nullptr;
  CWnd* m_pOther = nullptr;     // set when updating a control window
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  // Recorded state (also applied to the menu item / window when there is one).
  BOOL m_bEnabled = TRUE;
  int m_nCheck = 0;
  BOOL m_bRadio = FALSE;
  BOOL m_bTextSet = FALSE;
  CString m_strText;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCWSTR lpszText);
  // Only raises the flag, for a handler that was reached but does not want to settle the answer.
  // Nothing in this class declaration lowers it again, so a carrier used for a second query needs
  // it reset.
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Asks pTarget's routing whether anyone handles the update; returns TRUE when handled.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

#define afx_msg

// Leaves the access level at protected, so members declared after it need their own specifier.
// Protected is enough for the base link because END_MESSAGE_MAP names the base's function from
// inside a member of the derived class.
#define DECLARE_MESSAGE_MAP()                  \
 protected:                                    \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

// Leaves the function and the array open, so it needs a matching END_MESSAGE_MAP. The rows are
// expanded inside a member function, which gives their lambdas access to private and protected
// handlers. The functions it defines are not inline, so for an ordinary class it belongs in one
// source file and not in a header.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                 \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    typedef theClass ThisClass;                                                 \
    typedef baseClass TheBaseClass;                                             \
    static_assert(sizeof(ThisClass) >= sizeof(TheBaseClass), "map of a derived class"); \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// If baseClass declares no map of its own, the name GetThisMessageMap resolves to its nearest
// ancestor that has one, so the chain skips classes without a map. Both tables are static, so the
// returned pointer stays valid for the life of the program.
#define END_MESSAGE_MAP()                                                        \
  { 0, 0, 0, 0, AfxSig_end, nullptr, nullptr } };                                \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                         \
  }

// Thunk helpers: T is ThisClass inside the map function.
#define AFX_THUNK(body) \
  [](CCmdTarget* pT_, AFX_MSGCALL& c_) -> LRESULT { (void)c_; ThisClass* p_ = static_cast<ThisClass*>(pT_); (void)p_; body }
// The row ends with its own comma, so entries are written one after another without separators.
// The body must return a value, and any comma in it has to sit inside parentheses or the
// preprocessor would split it into another argument.
#define AFX_MSG_ENTRY(msg, body) { (UINT)(msg), 0, 0, 0, AfxSig_msg, AFX_THUNK(body), nullptr },
// The casts to short keep the sign, needed for monitors left of or above the primary one: lParam
// 0x0014FFF6 gives (-10, 20), where a plain LOWORD would give 65526. Coordinates are passed on as
// the message has them, client or screen.
#define AFX_PT_ CPoint((short)LOWORD(c_.lParam), (short)HIWORD(c_.lParam))
#define AFX_WND_(h) CWnd::FromHandle((HWND)(h))

// ---- window messages --------------------------------------------------------------------
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, return (LRESULT)p_->OnCreate((LPCREATESTRUCT)c_.lParam);)
// Handlers without a result follow this pattern: call, then return 0, which for most messages
// tells Windows it was processed.
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, p_->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, p_->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, p_->OnClose(); return 0;)
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, p_->OnPaint(); return 0;)
#define ON_WM_NCPAINT() AFX_MSG_ENTRY(WM_NCPAINT, p_->OnNcPaint(); return 0;)
// The handler's answer matters: nonzero says the background is erased, while 0 leaves it marked
// for erasing when painting begins.
#define ON_WM_ERASEBKGND() \
  AFX_MSG_ENTRY(WM_ERASEBKGND, return (LRESULT)p_->OnEraseBkgnd(CDC::FromHandle((HDC)c_.wParam));)
// Returns the handler's brush as it is. Unlike the reflected form, a null brush does not clear
// bHandled.
#define ON_WM_CTLCOLOR()                                                                  \
  AFX_MSG_ENTRY(WM_CTLCOLOR, return (LRESULT)p_->OnCtlColor(CDC::FromHandle((HDC)c_.wParam), \
                                                            AFX_WND_(c_.lParam), c_.nCode);)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, p_->OnTimer((UINT_PTR)c_.wParam); return 0;)
#define ON_WM_SIZE() \
  AFX_MSG_ENTRY(WM_SIZE, p_->OnSize((UINT)c_.wParam, (short)LOWORD(c_.lParam), (short)HIWORD(c_.lParam)); return 0;)
#define ON_WM_MOVE() \
  AFX_MSG_ENTRY(WM_MOVE, p_->OnMove((short)LOWORD(c_.lParam), (short)HIWORD(c_.lParam)); return 0;)
// wParam means different things here: MK_ key flags for client-area messages, but a hit-test code
// such as HTCAPTION for the WM_NC ones.
#define AFX_MOUSE_ENTRY_(msg, fn) AFX_MSG_ENTRY(msg, p_->fn((UINT)c_.wParam, AFX_PT_); return 0;)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY_(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY_(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY_(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY_(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY_(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_MOUSE_ENTRY_(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY_(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY_(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, p_->OnMouseLeave(); return 0;)
// The high word is a signed distance: 0xFF88 becomes -120, one notch towards the user. The point
// is in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                   \
  AFX_MSG_ENTRY(WM_MOUSEWHEEL, return (LRESULT)p_->OnMouseWheel(LOWORD(c_.wParam),           \
                                                               (short)HIWORD(c_.wParam), AFX_PT_);)
#define ON_WM_MOUSEHWHEEL()                                                                  \
  AFX_MSG_ENTRY(WM_MOUSEHWHEEL, p_->OnMouseHWheel(LOWORD(c_.wParam), (short)HIWORD(c_.wParam), \
                                                 AFX_PT_); return 0;)
// lParam is 0 when the window's own scroll bar sent the message, so the handler gets a null
// pointer. The position has only 16 bits; larger ranges need GetScrollInfo.
#define ON_WM_HSCROLL()                                                                        \
  AFX_MSG_ENTRY(WM_HSCROLL, p_->OnHScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam),         \
                                          (CScrollBar*)(c_.lParam ? AFX_WND_(c_.lParam) : nullptr)); return 0;)
#define ON_WM_VSCROLL()                                                                        \
  AFX_MSG_ENTRY(WM_VSCROLL, p_->OnVScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam),         \
                                          (CScrollBar*)(c_.lParam ? AFX_WND_(c_.lParam) : nullptr)); return 0;)
// When wParam is FALSE, lParam really points to a single RECT. That overlaps rgrc[0], so the
// handler may then touch only that member. The thunk returns 0, so WVR_ flags cannot be passed
// back.
#define ON_WM_NCCALCSIZE() \
  AFX_MSG_ENTRY(WM_NCCALCSIZE, p_->OnNcCalcSize((BOOL)c_.wParam, (NCCALCSIZE_PARAMS*)c_.lParam); return 0;)
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY(WM_NCHITTEST, return (LRESULT)p_->OnNcHitTest(AFX_PT_);)
#define ON_WM_NCLBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_MOUSE_ENTRY_(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_MOUSE_ENTRY_(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCMOUSEMOVE() AFX_MOUSE_ENTRY_(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCACTIVATE() AFX_MSG_ENTRY(WM_NCACTIVATE, return (LRESULT)p_->OnNcActivate((BOOL)c_.wParam);)
// The low word is the repeat count and the high word the flags, so bit 31 of lParam (key going up)
// is seen by the handler as 0x8000.
#define AFX_KEY_ENTRY_(msg, fn) \
  AFX_MSG_ENTRY(msg, p_->fn((UINT)c_.wParam, LOWORD(c_.lParam), HIWORD(c_.lParam)); return 0;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY_(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY_(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY_(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY_(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY_(WM_CHAR, OnChar)
#define ON_WM_SYSCHAR() AFX_KEY_ENTRY_(WM_SYSCHAR, OnSysChar)
// wParam may be a null handle, when no window is known to have lost the focus.
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, p_->OnSetFocus(AFX_WND_(c_.wParam)); return 0;)
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, p_->OnKillFocus(AFX_WND_(c_.wParam)); return 0;)
// Opened from the keyboard, the message has lParam -1, which arrives as the point (-1, -1); the
// handler then has to choose a position itself.
#define ON_WM_CONTEXTMENU() \
  AFX_MSG_ENTRY(WM_CONTEXTMENU, p_->OnContextMenu(AFX_WND_(c_.wParam), AFX_PT_); return 0;)
#define ON_WM_SHOWWINDOW() \
  AFX_MSG_ENTRY(WM_SHOWWINDOW, p_->OnShowWindow((BOOL)c_.wParam, (UINT)c_.lParam); return 0;)
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, p_->OnEnable((BOOL)c_.wParam); return 0;)
#define ON_WM_MOUSEACTIVATE()                                                                 \
  AFX_MSG_ENTRY(WM_MOUSEACTIVATE, return (LRESULT)p_->OnMouseActivate(AFX_WND_(c_.wParam),    \
                                                                     LOWORD(c_.lParam), HIWORD(c_.lParam));)
#define ON_WM_MEASUREITEM() \
  AFX_MSG_ENTRY(WM_MEASUREITEM, p_->OnMeasureItem((int)c_.wParam, (LPMEASUREITEMSTRUCT)c_.lParam); return TRUE;)
#define ON_WM_DRAWITEM() \
  AFX_MSG_ENTRY(WM_DRAWITEM, p_->OnDrawItem((int)c_.wParam, (LPDRAWITEMSTRUCT)c_.lParam); return TRUE;)
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, return (LRESULT)p_->OnGetDlgCode();)
#define ON_WM_SETCURSOR()                                                                 \
  AFX_MSG_ENTRY(WM_SETCURSOR, return (LRESULT)p_->OnSetCursor(AFX_WND_(c_.wParam),        \
                                                             LOWORD(c_.lParam), HIWORD(c_.lParam));)
#define ON_WM_ACTIVATE()                                                                  \
  AFX_MSG_ENTRY(WM_ACTIVATE, p_->OnActivate(LOWORD(c_.wParam), AFX_WND_(c_.lParam),       \
                                            (BOOL)HIWORD(c_.wParam)); return 0;)
#define ON_WM_ACTIVATEAPP() \
  AFX_MSG_ENTRY(WM_ACTIVATEAPP, p_->OnActivateApp((BOOL)c_.wParam, (DWORD)c_.lParam); return 0;)
#define ON_WM_WINDOWPOSCHANGED() \
  AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, p_->OnWindowPosChanged((WINDOWPOS*)c_.lParam); return 0;)
#define ON_WM_WINDOWPOSCHANGING() \
  AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, p_->OnWindowPosChanging((WINDOWPOS*)c_.lParam); return 0;)
#define ON_WM_GETMINMAXINFO() \
  AFX_MSG_ENTRY(WM_GETMINMAXINFO, p_->OnGetMinMaxInfo((MINMAXINFO*)c_.lParam); return 0;)
// The id is passed unmasked. Windows uses its low four bits internally, so a handler should
// compare nID & 0xFFF0 with the SC_ values.
#define ON_WM_SYSCOMMAND() \
  AFX_MSG_ENTRY(WM_SYSCOMMAND, p_->OnSysCommand((UINT)c_.wParam, c_.lParam); return 0;)
#define ON_WM_DROPFILES() AFX_MSG_ENTRY(WM_DROPFILES, p_->OnDropFiles((HDROP)c_.wParam); return 0;)
#define ON_WM_CAPTURECHANGED() \
  AFX_MSG_ENTRY(WM_CAPTURECHANGED, p_->OnCaptureChanged(AFX_WND_(c_.lParam)); return 0;)
#define ON_WM_CANCELMODE() AFX_MSG_ENTRY(WM_CANCELMODE, p_->OnCancelMode(); return 0;)
#define ON_WM_SETTINGCHANGE() \
  AFX_MSG_ENTRY(WM_SETTINGCHANGE, p_->OnSettingChange((UINT)c_.wParam, (LPCWSTR)c_.lParam); return 0;)
#define ON_WM_COPYDATA()                                                                 \
  AFX_MSG_ENTRY(WM_COPYDATA, return (LRESULT)p_->OnCopyData(AFX_WND_(c_.wParam),         \
                                                           (COPYDATASTRUCT*)c_.lParam);)
#define ON_WM_INITMENUPOPUP()                                                                \
  AFX_MSG_ENTRY(WM_INITMENUPOPUP, p_->OnInitMenuPopup(CMenu::FromHandle((HMENU)c_.wParam),  \
                                                     LOWORD(c_.lParam), (BOOL)HIWORD(c_.lParam)); return 0;)
#define ON_WM_DISPLAYCHANGE()                                                                 \
  AFX_MSG_ENTRY(WM_DISPLAYCHANGE, p_->OnDisplayChange((UINT)c_.wParam, LOWORD(c_.lParam), HIWORD(c_.lParam)); return 0;)
#define ON_WM_FONTCHANGE() AFX_MSG_ENTRY(WM_FONTCHANGE, p_->OnFontChange(); return 0;)
#define ON_WM_SYSCOLORCHANGE() AFX_MSG_ENTRY(WM_SYSCOLORCHANGE, p_->OnSysColorChange(); return 0;)
#define ON_WM_NCRBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_NCRBUTTONDOWN, OnNcRButtonDown)
// The handler adjusts the drag rectangle in place through the pointer; TRUE reports the message as
// processed.
#define ON_WM_SIZING() AFX_MSG_ENTRY(WM_SIZING, p_->OnSizing((UINT)c_.wParam, (LPRECT)c_.lParam); return TRUE;)

// ---- arbitrary messages -----------------------------------------------------------------
#define ON_MESSAGE(message, memberFxn) \
  AFX_MSG_ENTRY(message, return p_->memberFxn(c_.wParam, c_.lParam);)
// Takes the variable's address, so it needs a UINT variable that lives as long as the table, not a
// constant or a call. If the variable holds 0xC12A, the entry stands for message 0xC12A.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                  \
  { 0xC000, 0, 0, 0, AfxSig_regmsg, AFX_THUNK(return p_->memberFxn(c_.wParam, c_.lParam);), \
    &(nMessageVariable) },
// Drops whatever the handler returns, since a message posted to a thread has no sender waiting for
// a result.
#define ON_THREAD_MESSAGE(message, memberFxn) \
  AFX_MSG_ENTRY(message, p_->memberFxn(c_.wParam, c_.lParam); return 0;)

// ---- commands, notifications, update UI -------------------------------------------------
#define ON_COMMAND(id, memberFxn) \
  { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_cmd, AFX_THUNK(p_->memberFxn(); return 0;), nullptr },
// The handler receives the id and returns whether it took the command; FALSE clears bHandled.
#define ON_COMMAND_EX(id, memberFxn)                                                          \
  { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_cmd,                               \
    AFX_THUNK(c_.bHandled = p_->memberFxn(c_.nID) ? TRUE : FALSE; return 0;), nullptr },
// One handler serves the whole range and works out the item from the id: with 2001 to 2010,
// command 2005 calls it with 2005, which is offset 4.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                       \
  { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_cmd,                    \
    AFX_THUNK(p_->memberFxn(c_.nID); return 0;), nullptr },
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                 \
  { WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui,                 \
    AFX_THUNK(p_->memberFxn((CCmdUI*)c_.pExtra); return 0;), nullptr },
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                   \
  { WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdui,             \
    AFX_THUNK(p_->memberFxn((CCmdUI*)c_.pExtra); return 0;), nullptr },
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                         \
  { WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_cmd,               \
    AFX_THUNK(p_->memberFxn(); return 0;), nullptr },
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                           \
  { WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_cmd,           \
    AFX_THUNK(p_->memberFxn(c_.nID); return 0;), nullptr },
// BN_CLICKED is 0, the same as CN_COMMAND, so this builds the same keys as ON_COMMAND for that id.
// A button click and a menu command with one id are therefore interchangeable here.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                              \
  { WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify,                 \
    AFX_THUNK(p_->memberFxn((NMHDR*)c_.pExtra, c_.pResult); return 0;), nullptr },
// Unlike ON_NOTIFY, passes the id as the first argument, so the handler can tell which control of
// the range sent it.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                 \
  { WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_notify,              \
    AFX_THUNK(p_->memberFxn(c_.nID, (NMHDR*)c_.pExtra, c_.pResult); return 0;), nullptr },
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                            \
  { WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify,                  \
    AFX_THUNK(c_.bHandled = p_->memberFxn(c_.nID, (NMHDR*)c_.pExtra, c_.pResult) ? TRUE : FALSE; return 0;), nullptr },

// ---- reflected messages (handled by the child control's own object) ---------------------
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                     \
  { WM_COMMAND, (UINT)(wNotifyCode), 0, 0, AfxSig_reflect,                             \
    AFX_THUNK(p_->memberFxn(); return 0;), nullptr },
// FALSE from the handler clears bHandled, which reports that the control did not deal with its own
// notification.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                  \
  { WM_COMMAND, (UINT)(wNotifyCode), 0, 0, AfxSig_reflect,                             \
    AFX_THUNK(c_.bHandled = p_->memberFxn() ? TRUE : FALSE; return 0;), nullptr },
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                      \
  { WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, AfxSig_reflect,                              \
    AFX_THUNK(p_->memberFxn((NMHDR*)c_.pExtra, c_.pResult); return 0;), nullptr },
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                   \
  { WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, AfxSig_reflect,                              \
    AFX_THUNK(c_.bHandled = p_->memberFxn((NMHDR*)c_.pExtra, c_.pResult) ? TRUE : FALSE; return 0;), nullptr },
// A null brush counts as declining, so a control's CtlColor can return null for the cases it does
// not want to colour.
#define ON_WM_CTLCOLOR_REFLECT()                                                          \
  { WM_CTLCOLOR, 0, 0, 0, AfxSig_reflect,                                                 \
    AFX_THUNK(HBRUSH hbr_ = p_->CtlColor(CDC::FromHandle((HDC)c_.wParam), c_.nCode);     \
              c_.bHandled = hbr_ != nullptr; return (LRESULT)hbr_;), nullptr },
// No id is passed as in ON_WM_DRAWITEM, because the object called is the control to be drawn; the
// item's details are in the struct.
#define ON_WM_DRAWITEM_REFLECT()                                                          \
  { WM_DRAWITEM, 0, 0, 0, AfxSig_reflect,                                                 \
    AFX_THUNK(p_->DrawItem((LPDRAWITEMSTRUCT)c_.lParam); return TRUE;), nullptr },
#define ON_WM_MEASUREITEM_REFLECT()                                                       \
  { WM_MEASUREITEM, 0, 0, 0, AfxSig_reflect,                                              \
    AFX_THUNK(p_->MeasureItem((LPMEASUREITEMSTRUCT)c_.lParam); return TRUE;), nullptr },
// Has no scroll-bar argument, unlike ON_WM_HSCROLL: the receiving object is the scrolling control
// itself.
#define ON_WM_HSCROLL_REFLECT()                                                           \
  { WM_HSCROLL, 0, 0, 0, AfxSig_reflect,                                                  \
    AFX_THUNK(p_->HScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam)); return 0;), nullptr },
#define ON_WM_VSCROLL_REFLECT()                                                           \
  { WM_VSCROLL, 0, 0, 0, AfxSig_reflect,                                                  \
    AFX_THUNK(p_->VScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam)); return 0;), nullptr },
