// CWnd: the C++ object behind a window, and the paint/client/window device contexts.
#pragma once
#include "afxmsg.h"
#include "afxgdi.h"
#include <commctrl.h>
#include <shellapi.h>

// winuser.h's two-argument macro would swallow the member of the same name.
#ifdef GetNextWindow
#undef GetNextWindow
#endif

class CWnd;
class CMenu;
class CScrollBar;
class CFont;

// The one window procedure of this module: finds the CWnd of a window in the module's handle
// map and dispatches through the message map chain.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Calls pWnd->WindowProc with the framework's bookkeeping (current message for Default(),
// exception barrier, WM_NCDESTROY clean-up).
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// BeginPaint/EndPaint that honour a WM_PRINTCLIENT in progress (the print DC, whole client).
HDC AfxBeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
void AfxEndPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
// Dialog procedure used for dialogs created by the framework (dispatch happens in AfxWndProc).
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Walks from pMsg->hwnd up to (and including) hWndStop, offering the message to each window of
// this module's handle map. TRUE when one of them took it.
BOOL AfxWalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
// The module's pre-translation as its own message pump does it (walk + main window).
BOOL AfxPreTranslateMessage(MSG* pMsg);

// Reports an exception stopped at the window procedure: (window, message, description).
typedef void (*AFX_WNDPROC_EXCEPTION_HOOK)(HWND hWnd, UINT nMsg, LPCWSTR lpszWhat);
AFX_WNDPROC_EXCEPTION_HOOK AfxSetWndProcExceptionHook(AFX_WNDPROC_EXCEPTION_HOOK pfn);

// Ties one C++ object to one window through m_hWnd. Many members just forward to the Win32
// function of the same name; the leading :: in them is needed, since without it the name would
// resolve to the member itself. Incoming messages take the other direction and reach the object
// through the virtual WindowProc.
class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  // Null while no window is attached. The inline wrappers pass it on unchecked, and for some calls
  // Win32 gives null its own meaning: PostMessage then posts to the calling thread's queue, and
  // InvalidateRect redraws all windows.
  HWND m_hWnd = nullptr;

  // Stand for the special insert-after values of SetWindowPos, which reads just their m_hWnd. They
  // are not windows, so other calls on them make no sense.
  static const CWnd wndTop, wndBottom, wndTopMost, wndNoTopMost;

  CWnd();
  explicit CWnd(HWND hWnd);  // wraps without attaching (used for the wndTop... constants)
  ~CWnd() override;
  // The handle map finds one object for a window, so a copy holding the same handle would compete
  // with it.
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Lets a CWnd object be passed where Win32 expects an HWND. A CWnd pointer does not convert; use
  // GetSafeHwnd for that.
  operator HWND() const { return AfxSafeHwnd(this); }
  // Safe on a null pointer (callers rely on it, as they do with MFC).
  HWND GetSafeHwnd() const { return AfxSafeHwnd(this); }
  // The single place where the HWND conversion, GetSafeHwnd and IsWindow get their handle from.
  static HWND AfxSafeHwnd(const CWnd* p);
  // Compares handles, not objects: a temporary wrapper equals the permanent object of the same
  // window, and two objects without a window are equal too.
  bool operator==(const CWnd& w) const { return w.m_hWnd == m_hWnd; }
  bool operator!=(const CWnd& w) const { return w.m_hWnd != m_hWnd; }

  // ---- handle map ----
  // A permanent object when the window is attached in this module, else a temporary wrapper
  // owned by the module (deleted after the window is gone; see afx.h). Null for null.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);
  static void DeleteTempMap();
  BOOL Attach(HWND hWndNew);
  // Hands the window back to the caller without destroying it, as the counterpart of Attach.
  HWND Detach();

  // ---- creation ----
  virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
  // nIDorHMenu fills the one slot Win32 has for both: a child window's ID or a menu handle for
  // other windows. A derived class that overrides one CreateEx overload hides the other for
  // callers using the derived type.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                        int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                        LPVOID lpParam = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // cs is passed by reference so that an override can change class, styles or position before the
  // window exists.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // An override that does delete this must touch no member afterwards.
  virtual void PostNcDestroy();
  virtual void PreSubclassWindow();
  virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);

  // Pairs with UnsubclassWindow. m_pfnSuper holds the procedure the window had before, which still
  // has to receive the messages that this class does not handle.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // ---- messages ----
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The return value tells whether the message was handled, while the message's own result travels
  // through pResult. The two are separate because 0 is a valid result of a handled message.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // TRUE means the message is used up, so the pump must neither translate nor dispatch it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int nResult);
  // Works with the two methods above: ContinueModal decides whether the loop goes on, and
  // EndModalLoop supplies the value that this call returns.
  virtual int RunModalLoop(DWORD dwFlags = 0);
  // Reflection offers a notification that was sent to the parent back to the control it came from,
  // so that a control class can handle its own notifications.
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  // Works from the recorded message, not from a handler's arguments. An OnSize override that
  // changes its cx and calls Default still passes on the original lParam; use DefWindowProc to
  // forward other values.
  LRESULT Default();
  const MSG* GetCurrentMessage();

  // Returns after the receiver has processed the message, so wParam and lParam may point to the
  // caller's locals.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  // Returns before the message is handled, so a pointer passed here must stay valid until the
  // receiver has run.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  // Waits like SendMessage for a window of the calling thread, but returns at once for a window of
  // another thread.
  BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendNotifyMessageW(m_hWnd, message, wParam, lParam);
  }
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);
  // To every window of this module with a permanent object below this one, in no set order: for a
  // broadcast whose order does not matter (the idle command UI). Walking the window tree costs a
  // server round trip per window under Wine; this reads the handle map.
  void SendMessageToPermanentDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
  }
  int MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption = nullptr, UINT nType = MB_OK);

  // ---- styles ----
  DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_STYLE); }
  DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE); }
  // Win32 caches frame data, so a changed border or caption style shows only after SetWindowPos
  // with SWP_FRAMECHANGED; nFlags is there to pass such flags.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
  }
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
  }
  static BOOL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  static BOOL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

  // ---- text and font ----
  void SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
  // nMaxCount includes the terminating null: with 5, the text "abcdef" arrives as "abcd" and the
  // result is 4.
  int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
  }
  void GetWindowText(CString& rString) const;
  // Does not count the terminating null, so a buffer for GetWindowText needs one more character.
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  // A window does not take ownership of its font, so the font must outlive its use by the window.
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;

  // ---- geometry ----
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  // Win32 wants width and height, so the corners are converted: 10,10,110,60 becomes 100 by 50. A
  // child's position is relative to its parent's client area, a top-level window's to the screen.
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                 lpRect->bottom - lpRect->top, bRepaint);
  }
  // A null pWndInsertAfter equals HWND_TOP and raises the window, unless nFlags contains
  // SWP_NOZORDER.
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
  }
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  // Gives screen coordinates, whereas GetClientRect starts at 0,0. To move a child by this result,
  // convert it with the parent's ScreenToClient first.
  void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
  void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
  void ScreenToClient(LPRECT lpRect) const;
  // The rectangle is passed as two points, hence the count of 2. A null pwndTo converts to screen
  // coordinates.
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, (LPPOINT)lpRect, 2);
  }
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
  }
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  // Win32 requires length to be set before the call. It stays set, so the structure can be edited
  // and passed to SetWindowPlacement, which leaves filling it to the caller.
  BOOL GetWindowPlacement(WINDOWPLACEMENT* p) const { p->length = sizeof(*p); return ::GetWindowPlacement(m_hWnd, p); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }
  // After success the system owns hRgn, and the caller must neither use nor delete it.
  int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

  // ---- visibility, state, Z order ----
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  // Returns nonzero when the window was disabled before the call, not whether the call succeeded.
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindow() const { return ::IsWindow(AfxSafeHwnd(this)); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  // This and the other lookups through FromHandle may yield null or a temporary wrapper. Keep the
  // HWND, not the pointer, when the window is needed later.
  static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

  // ---- painting ----
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
  // A null rectangle validates the whole client area. Windows keeps generating WM_PAINT until the
  // update region has been validated.
  void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
  void ValidateRgn(CRgn* pRgn);
  // Sends WM_PAINT directly, past the message queue, and does nothing when the update region is
  // empty.
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  // With the default flags the window is repainted before the call returns. A region, when given,
  // takes precedence over the rectangle.
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  // Turning drawing on again does not repaint what changed meanwhile, so follow SetRedraw(TRUE)
  // with an Invalidate.
  void SetRedraw(BOOL bRedraw = TRUE) { ::SendMessageW(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
  // Call it before BeginPaint, which validates the update region and leaves nothing to report.
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
  CDC* GetDC();
  CDC* GetWindowDC();
  // Each DC from GetDC or GetWindowDC has to come back through here. One from BeginPaint goes
  // through EndPaint instead.
  int ReleaseDC(CDC* pDC);
  // Print-aware: during WM_PRINTCLIENT they hand out the given DC and paint the whole client.
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
  void EndPaint(LPPAINTSTRUCT lpPaint);
  BOOL ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr) {
    return ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
  }

  // ---- timers, focus, capture ----
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
  }
  // A WM_TIMER already in the queue is not removed, so OnTimer may still run once after this.
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
  static BOOL ReleaseCapture() { return ::ReleaseCapture(); }

  // ---- relatives ----
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  // Win32 does not adjust WS_CHILD or WS_POPUP here; the caller has to change them to fit the new
  // parent.
  CWnd* SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }
  CWnd* GetOwner() const;
  // Stores the handle and not the object, and leaves the owner known to Win32 alone. An owner
  // whose window does not exist yet is recorded as null.
  void SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }
  CWnd* GetTopLevelParent() const;
  CWnd* GetParentOwner() const;
  CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
  CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
  CWnd* GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
  // True for descendants at any depth, but not for the window itself. A null pWnd gives FALSE.
  BOOL IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
  // Takes client coordinates and returns this window when the point hits no child, null when it
  // lies outside. Hidden and disabled children count; the overload with flags can skip them.
  CWnd* ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
  CWnd* ChildWindowFromPoint(POINT point, UINT nFlags) const {
    return FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags));
  }
  // Takes screen coordinates, unlike ChildWindowFromPoint, and does not find hidden or disabled
  // windows.
  static CWnd* WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
  static CWnd* FindWindow(LPCWSTR lpszClassName, LPCWSTR lpszWindowName) {
    return FromHandle(::FindWindowW(lpszClassName, lpszWindowName));
  }

  // ---- dialog items ----
  CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
  // Gives the raw handle without going through the handle map, so no wrapper is involved.
  void GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID); }
  void SetDlgItemText(int nID, LPCWSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
  int GetDlgItemText(int nID, LPWSTR lpStr, int nMaxCount) const {
    return (int)::GetDlgItemTextW(m_hWnd, nID, lpStr, nMaxCount);
  }
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
  // 0 can mean zero or unreadable text; lpTrans tells which. A negative number comes back as
  // unsigned, -5 as 4294967291, so cast the result to int when bSigned is TRUE.
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
  }
  void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
  UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
  void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) {
    ::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck);
  }
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
  }
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
  }
  // TRUE means the message has been processed and must not go to TranslateMessage or
  // DispatchMessage.
  BOOL IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessageW(m_hWnd, lpMsg); }
  // TRUE moves data from the controls to the variables, FALSE the other way. One DoDataExchange
  // override serves both directions, told apart through pDX.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual void DoDataExchange(class CDataExchange* pDX);

  // ---- scroll bars ----
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
  int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
  }
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
    ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
  }
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
  // With a page size set, a scroll bar stops before its maximum: a range of 0 to 100 with a page
  // of 10 ends at 100 - (10 - 1) = 91.
  int GetScrollLimit(int nBar);
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, nBar, bShow); }
  BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH) {
    return ::EnableScrollBar(m_hWnd, nSBFlags, nArrowFlags);
  }
  // bEnable shows or hides the bar; to grey its arrows use EnableScrollBar.
  void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE) { ::ShowScrollBar(m_hWnd, nBar, bEnable); }

  // ---- menus, icons, misc ----
  BOOL SetMenu(CMenu* pMenu);
  CMenu* GetMenu() const;
  CMenu* GetSystemMenu(BOOL bRevert) const;
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  // Returns the previous icon. The window does not own hIcon, so it must stay valid while in use.
  HICON SetIcon(HICON hIcon, BOOL bBigIcon) {
    return (HICON)::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, (LPARAM)hIcon);
  }
  HICON GetIcon(BOOL bBigIcon) const {
    return (HICON)::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0);
  }
  void DragAcceptFiles(BOOL bAccept = TRUE) { ::DragAcceptFiles(m_hWnd, bAccept); }
  BOOL FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }
  DWORD_PTR GetWindowContextHelpId() const { return ::GetWindowContextHelpId(m_hWnd); }
  BOOL ExecuteDlgInit(LPCWSTR) { return TRUE; }
  static const MSG* GetCurrentMessageStatic();

  // Overridable handlers (reflected).
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}

 protected:
  WNDPROC m_pfnSuper = nullptr;  // the window's original procedure when subclassed
  HWND m_hWndOwner = nullptr;
  UINT m_nFlags = 0;
  int m_nModalResult = 0;
  // Friends, because the dispatcher needs the protected state below and above. Friendship is not
  // inherited by derived classes.
  friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK AfxCbtFilterHook(int, WPARAM, LPARAM);
  friend class CDialog;

  // Procedure used when the window has none of its own to fall back to.
  virtual WNDPROC GetDefaultSuperProc() const;
  // Called for WM_INITDIALOG (CDialog runs OnInitDialog).
  virtual LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  BOOL PrintClientThroughPaint(HDC hdc, LPARAM flags);

  // Default handlers: each passes the current message on.
  afx_msg int OnCreate(LPCREATESTRUCT) { return (int)Default(); }
  // Child windows still exist at this point; by OnNcDestroy they are gone.
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnNcDestroy() { Default(); }
  // The default destroys the window, so an override that returns without calling it keeps the
  // window open.
  afx_msg void OnClose() { Default(); }
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnNcPaint() { Default(); }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
  // The system does not free the returned brush, so an override must return one that outlives the
  // call, not one created afresh each time.
  afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return (HBRUSH)Default(); }
  afx_msg void OnTimer(UINT_PTR) { Default(); }
  afx_msg void OnSize(UINT, int, int) { Default(); }
  afx_msg void OnSizing(UINT, LPRECT) { Default(); }
  afx_msg void OnMove(int, int) { Default(); }
  afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
  afx_msg void OnMouseHover(UINT, CPoint) { Default(); }
  // Arrives only after a TrackMouseEvent request, which is used up by it and must be renewed.
  afx_msg void OnMouseLeave() { Default(); }
  // The point is in screen coordinates, unlike in the button and move handlers. The delta counts
  // 120 per notch, and fine wheels send less, so small deltas need adding up.
  afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
  afx_msg void OnMouseHWheel(UINT, short, CPoint) { Default(); }
  // The pointer is null when the message comes from the window's own scroll bar and not from a
  // control.
  afx_msg void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
  afx_msg LRESULT OnNcHitTest(CPoint) { return Default(); }
  afx_msg void OnNcLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnNcMouseMove(UINT, CPoint) { Default(); }
  afx_msg BOOL OnNcActivate(BOOL) { return (BOOL)Default(); }
  afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSetFocus(CWnd*) { Default(); }
  afx_msg void OnKillFocus(CWnd*) { Default(); }
  afx_msg void OnContextMenu(CWnd*, CPoint) { Default(); }
  afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
  afx_msg void OnEnable(BOOL) { Default(); }
  afx_msg int OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
  afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
  afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
  afx_msg UINT OnGetDlgCode() { return (UINT)Default(); }
  afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
  afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  afx_msg void OnActivateApp(BOOL, DWORD) { Default(); }
  // The default sends WM_SIZE and WM_MOVE from here, so an override that skips it stops OnSize and
  // OnMove.
  afx_msg void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  afx_msg void OnWindowPosChanging(WINDOWPOS*) { Default(); }
  // Can arrive before OnCreate, so an override must not rely on anything set up there.
  afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  // The system uses the low four bits of the command, so mask before comparing: 0xF012 & 0xFFF0 is
  // 0xF010, SC_MOVE.
  afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
  afx_msg void OnDropFiles(HDROP) { Default(); }
  afx_msg void OnCaptureChanged(CWnd*) { Default(); }
  afx_msg void OnCancelMode() { Default(); }
  afx_msg void OnSettingChange(UINT, LPCWSTR) { Default(); }
  // The data is valid only during the call; copy what is needed later.
  afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }
  afx_msg void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  afx_msg void OnDisplayChange(UINT, int, int) { Default(); }
  afx_msg void OnFontChange() { Default(); }
  afx_msg void OnSysColorChange() { Default(); }
  afx_msg void OnNcRButtonDown(UINT, CPoint) { Default(); }

  DECLARE_MESSAGE_MAP()
};

// Device contexts bound to a window for a scope.
class CPaintDC : public CDC {
 public:
  // For WM_PAINT handlers only: BeginPaint and EndPaint frame the object's lifetime, and an
  // override using it must not call the default OnPaint as well.
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};
 protected:
  HWND m_hWnd;
};

// For drawing outside WM_PAINT. It does not validate the update region, so using it in OnPaint
// instead of CPaintDC would make WM_PAINT repeat.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;
 protected:
  HWND m_hWnd;
};

// Covers the whole window with its frame, so 0,0 is the window's top left corner and not that of
// the client area.
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;
 protected:
  HWND m_hWnd;
};
