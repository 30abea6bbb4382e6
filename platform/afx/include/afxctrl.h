// Control wrappers: buttons, statics, edits, lists, headers, combo boxes, scroll bars, image
// lists, menus and a few common controls. Owner-drawn controls get WM_DRAWITEM and
// WM_MEASUREITEM reflected to their own object (DrawItem / MeasureItem).
#pragma once
#include "afxwnd.h"

// Wraps Windows menus, standard controls, common controls and image lists in thin objects. Each
// object holds a handle, and most methods turn directly into one API call or one SendMessageW on
// it, so the state lives in Windows and results, error codes included, come back as Windows gives
// them. The handle must therefore exist, through Create, Attach or a load, before the other
// methods are useful. Owner-drawn controls work the other way round: OnChildNotify receives what
// the parent was sent, and the virtual DrawItem is where a subclass paints.
class CImageList;

// ---- CMenu ---------------------------------------------------------------------------------
class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)
 public:
  HMENU m_hMenu = nullptr;
  CMenu() = default;
  ~CMenu() override;
  // Copying is barred because two wrappers would then hold the same HMENU.
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // Temporary wrapper owned by the module (freed after the menu is destroyed).
  static CMenu* FromHandle(HMENU hMenu);
  BOOL Attach(HMENU hMenu);
  HMENU Detach();
  HMENU GetSafeHmenu() const { return AfxSafeHmenu(this); }
  static HMENU AfxSafeHmenu(const CMenu* p);
  operator HMENU() const { return GetSafeHmenu(); }

  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(UINT nIDResource);
  BOOL LoadMenu(LPCWSTR lpszResourceName);
  BOOL DestroyMenu();
  // With MF_POPUP in nFlags, nIDNewItem carries the handle of the submenu instead of a command ID.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr) {
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
  }
  // nPosition is a command ID unless nFlags contains MF_BYPOSITION; the same holds for the other
  // calls here that take an item and flags.
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr) {
    return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
  }
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr) {
    return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
  }
  // Also destroys a submenu attached to the item. RemoveMenu only detaches it, so the submenu can
  // be used again and must be destroyed separately.
  BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
  BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
  CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  // Gives (UINT)-1 for an item that opens a submenu, so compare with that before using the result
  // as a command.
  UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
  // Gives (UINT)-1 when the item does not exist, which would otherwise look like every flag being
  // set. For an item with a submenu the high-order byte holds its item count.
  UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
  int GetMenuString(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const {
    return ::GetMenuStringW(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
  }
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  DWORD CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    return (UINT)::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
  }
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
  }
  BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
  // The caller must set cbSize and fMask first. The last two arguments are in the opposite order
  // to the Windows function.
  BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFOW lpMenuItemInfo, BOOL fByPos = FALSE) const {
    return ::GetMenuItemInfoW(m_hMenu, uItem, fByPos, lpMenuItemInfo);
  }
  BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFOW lpMenuItemInfo, BOOL fByPos = FALSE) {
    return ::SetMenuItemInfoW(m_hMenu, uItem, fByPos, lpMenuItemInfo);
  }
  // Blocks until the menu closes. With TPM_RETURNCMD in nFlags the result is the chosen command
  // ID, or 0 for none, despite the BOOL type. Coordinates are screen coordinates.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd->GetSafeHwnd(), lpRect);
  }
  BOOL TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm) {
    return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, pWnd->GetSafeHwnd(), lptpm);
  }
};

// ---- buttons and statics ---------------------------------------------------------------------
class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  UINT GetState() const { return (UINT)::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0); }
  // Changes only the pressed look; no click is reported to the parent. Click() simulates the real
  // thing.
  void SetState(BOOL bHighlight) { ::SendMessageW(m_hWnd, BM_SETSTATE, bHighlight, 0); }
  // 0 is unchecked, 1 checked and 2 indeterminate, the last for three-state buttons.
  int GetCheck() const { return (int)::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0); }
  void SetCheck(int nCheck) { ::SendMessageW(m_hWnd, BM_SETCHECK, (WPARAM)nCheck, 0); }
  // The low 16 bits of a window style belong to the control class, here the BS_ values; the upper
  // ones are general WS_ styles.
  UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { ::SendMessageW(m_hWnd, BM_SETSTYLE, nStyle, bRedraw); }
  // Returns the previous bitmap, or null. The button does not take ownership, so the caller keeps
  // the new bitmap alive while it is shown and frees the old one when done.
  HBITMAP SetBitmap(HBITMAP hBitmap) {
    return (HBITMAP)::SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap);
  }
  HBITMAP GetBitmap() const { return (HBITMAP)::SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0); }
  HICON SetIcon(HICON hIcon) { return (HICON)::SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_ICON, (LPARAM)hIcon); }
  HICON GetIcon() const { return (HICON)::SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0); }
  // The button acts as if pressed and released by the mouse, so the parent gets BN_CLICKED before
  // this returns.
  void Click() { ::SendMessageW(m_hWnd, BM_CLICK, 0, 0); }

  // Owner-drawn buttons (BS_OWNERDRAW) draw here; the parent's WM_DRAWITEM is reflected.
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Draws one of four bitmaps: up, down (selected), focused, disabled. The button becomes
// owner-drawn when it is attached.
class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)
 public:
  CBitmapButton() = default;
  ~CBitmapButton() override;
  BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                   UINT nIDBitmapResourceDisabled = 0);
  BOOL LoadBitmaps(LPCWSTR lpszBitmapResource, LPCWSTR lpszBitmapResourceSel = nullptr,
                   LPCWSTR lpszBitmapResourceFocus = nullptr, LPCWSTR lpszBitmapResourceDisabled = nullptr);
  BOOL AutoLoad(UINT nID, CWnd* pParent);
  // Sizes the button to its normal bitmap.
  void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  // Null means that no bitmap is held for that state.
  HBITMAP m_hBitmap = nullptr, m_hBitmapSel = nullptr, m_hBitmapFocus = nullptr, m_hBitmapDisabled = nullptr;
 protected:
  void PreSubclassWindow() override;
 private:
  void FreeBitmaps();
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  // The default ID 0xffff is the usual one for statics that the program never addresses by ID.
  BOOL Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
  // Needs the SS_BITMAP style to show the image. Returns the image set before, which stays the
  // caller's to free.
  HBITMAP SetBitmap(HBITMAP hBitmap) {
    return (HBITMAP)::SendMessageW(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap);
  }
  HBITMAP GetBitmap() const { return (HBITMAP)::SendMessageW(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0); }
  HICON SetIcon(HICON hIcon) { return (HICON)::SendMessageW(m_hWnd, STM_SETICON, (WPARAM)hIcon, 0); }
  HICON GetIcon() const { return (HICON)::SendMessageW(m_hWnd, STM_GETICON, 0, 0); }
  HENHMETAFILE SetEnhMetaFile(HENHMETAFILE h) {
    return (HENHMETAFILE)::SendMessageW(m_hWnd, STM_SETIMAGE, IMAGE_ENHMETAFILE, (LPARAM)h);
  }
  // Owner-drawn statics (SS_OWNERDRAW) draw here.
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // SetSel(0, -1) selects all the text, and a start of -1 removes the selection. The caret is
  // scrolled into view by a separate message, since EM_SETSEL alone does not scroll.
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE) {
    ::SendMessageW(m_hWnd, EM_SETSEL, (WPARAM)nStartChar, nEndChar);
    if (!bNoScroll) ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
  }
  // Takes start in the low word and end in the high word: 0x00050002 selects from 2 to 5.
  // Positions above 65535 do not fit and need the two-int overload.
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) {
    SetSel((int)LOWORD(dwSelection), (int)HIWORD(dwSelection), bNoScroll);
  }
  // Packs start and end into 16 bits each and gives (DWORD)-1 when either exceeds 65535; the
  // overload below has no such limit.
  DWORD GetSel() const { return (DWORD)::SendMessageW(m_hWnd, EM_GETSEL, 0, 0); }
  void GetSel(int& nStartChar, int& nEndChar) const {
    // The message writes through DWORD pointers, so the values arrive in full width before they
    // are converted.
    DWORD s = 0, e = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    nStartChar = (int)s;
    nEndChar = (int)e;
  }
  // Inserts at the caret when nothing is selected. Undo can take the change back only if bCanUndo
  // is TRUE.
  void ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo = FALSE) {
    ::SendMessageW(m_hWnd, EM_REPLACESEL, bCanUndo, (LPARAM)lpszNewText);
  }
  // Zero selects the control's default maximum. The limit applies to what the user enters; it
  // neither cuts existing text nor restricts text set by the program.
  void LimitText(int nChars = 0) { ::SendMessageW(m_hWnd, EM_LIMITTEXT, (WPARAM)nChars, 0); }
  void SetLimitText(UINT nMax) { ::SendMessageW(m_hWnd, EM_SETLIMITTEXT, nMax, 0); }
  UINT GetLimitText() const { return (UINT)::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return (BOOL)::SendMessageW(m_hWnd, EM_SETREADONLY, bReadOnly, 0); }
  int GetLineCount() const { return (int)::SendMessageW(m_hWnd, EM_GETLINECOUNT, 0, 0); }
  // EM_GETLINE expects the buffer's capacity in its first WORD, which is why it is written there
  // before the call and why a length below 1 is turned away. The copied text has no terminating
  // null, so the caller adds one at the returned length.
  int GetLine(int nIndex, LPWSTR lpszBuffer, int nMaxLength) const {
    if (nMaxLength < 1) return 0;
    *(WORD*)lpszBuffer = (WORD)nMaxLength;
    return (int)::SendMessageW(m_hWnd, EM_GETLINE, (WPARAM)nIndex, (LPARAM)lpszBuffer);
  }
  // Gives the character index at which a line starts; -1 means the line with the caret, and the
  // result is -1 past the last line.
  int LineIndex(int nLine = -1) const { return (int)::SendMessageW(m_hWnd, EM_LINEINDEX, (WPARAM)nLine, 0); }
  int LineLength(int nLine = -1) const { return (int)::SendMessageW(m_hWnd, EM_LINELENGTH, (WPARAM)nLine, 0); }
  int LineFromChar(int nIndex = -1) const { return (int)::SendMessageW(m_hWnd, EM_LINEFROMCHAR, (WPARAM)nIndex, 0); }
  // The message wants characters first and lines second, hence the swapped order. Only multiline
  // edits scroll this way.
  void LineScroll(int nLines, int nChars = 0) { ::SendMessageW(m_hWnd, EM_LINESCROLL, (WPARAM)nChars, nLines); }
  int GetFirstVisibleLine() const { return (int)::SendMessageW(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0); }
  BOOL GetModify() const { return (BOOL)::SendMessageW(m_hWnd, EM_GETMODIFY, 0, 0); }
  void SetModify(BOOL bModified = TRUE) { ::SendMessageW(m_hWnd, EM_SETMODIFY, bModified, 0); }
  // Passing 0 removes the masking character, so the text shows as typed.
  void SetPasswordChar(WCHAR ch) { ::SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, ch, 0); }
  void SetMargins(UINT nLeft, UINT nRight) {
    ::SendMessageW(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight));
  }
  // The undo itself can be undone, so a second call brings the change back.
  BOOL Undo() { return (BOOL)::SendMessageW(m_hWnd, EM_UNDO, 0, 0); }
  void Clear() { ::SendMessageW(m_hWnd, WM_CLEAR, 0, 0); }
  void Copy() { ::SendMessageW(m_hWnd, WM_COPY, 0, 0); }
  void Cut() { ::SendMessageW(m_hWnd, WM_CUT, 0, 0); }
  void Paste() { ::SendMessageW(m_hWnd, WM_PASTE, 0, 0); }
  // The message packs x into the low word and y into the high word, which the CPoint constructor
  // takes apart. A coordinate can be negative when the character is scrolled out of view.
  CPoint PosFromChar(UINT nChar) const {
    return CPoint((LPARAM)::SendMessageW(m_hWnd, EM_POSFROMCHAR, nChar, 0));
  }
  // The low word of the result is the character index and the high word the line, so split it with
  // LOWORD and HIWORD before use.
  int CharFromPos(CPoint pt) const {
    return (int)::SendMessageW(m_hWnd, EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y));
  }
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Returns the index where the string landed, which in a sorted list need not be the end, or a
  // negative error code. Use the result when attaching item data.
  int AddString(LPCWSTR s) { return (int)::SendMessageW(m_hWnd, LB_ADDSTRING, 0, (LPARAM)s); }
  // Places the string exactly at i even in a sorted list; -1 appends it.
  int InsertString(int i, LPCWSTR s) { return (int)::SendMessageW(m_hWnd, LB_INSERTSTRING, (WPARAM)i, (LPARAM)s); }
  // Returns the number of strings left. Later items move down by one, so delete several from the
  // highest index downwards.
  int DeleteString(UINT i) { return (int)::SendMessageW(m_hWnd, LB_DELETESTRING, i, 0); }
  void ResetContent() { ::SendMessageW(m_hWnd, LB_RESETCONTENT, 0, 0); }
  int GetCount() const { return (int)::SendMessageW(m_hWnd, LB_GETCOUNT, 0, 0); }
  int GetCurSel() const { return (int)::SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0); }
  // For single-selection lists. An index of -1 clears the selection and yields LB_ERR although
  // nothing went wrong. The parent gets no LBN_SELCHANGE, so follow-up work must be started by the
  // caller.
  int SetCurSel(int i) { return (int)::SendMessageW(m_hWnd, LB_SETCURSEL, (WPARAM)i, 0); }
  void GetText(int i, CString& s) const;
  // LB_ERR on failure cannot be told from a stored value of -1.
  DWORD_PTR GetItemData(int i) const { return (DWORD_PTR)::SendMessageW(m_hWnd, LB_GETITEMDATA, (WPARAM)i, 0); }
  int SetItemData(int i, DWORD_PTR d) { return (int)::SendMessageW(m_hWnd, LB_SETITEMDATA, (WPARAM)i, (LPARAM)d); }
  // The index counts only with LBS_OWNERDRAWVARIABLE; otherwise pass 0, and the height applies to
  // every item.
  int SetItemHeight(int i, UINT h) { return (int)::SendMessageW(m_hWnd, LB_SETITEMHEIGHT, (WPARAM)i, h); }
  int GetTopIndex() const { return (int)::SendMessageW(m_hWnd, LB_GETTOPINDEX, 0, 0); }
  int SetTopIndex(int i) { return (int)::SendMessageW(m_hWnd, LB_SETTOPINDEX, (WPARAM)i, 0); }
  // The search starts after iStart and wraps round, so -1 covers the whole list from the top. Case
  // is ignored.
  int FindStringExact(int iStart, LPCWSTR s) const {
    return (int)::SendMessageW(m_hWnd, LB_FINDSTRINGEXACT, (WPARAM)iStart, (LPARAM)s);
  }
  // Deliberately empty, so a list that is not owner-drawn needs no override; an owner-drawn
  // subclass paints its items here.
  void DrawItem(LPDRAWITEMSTRUCT) override {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int AddString(LPCWSTR s) { return (int)::SendMessageW(m_hWnd, CB_ADDSTRING, 0, (LPARAM)s); }
  int InsertString(int i, LPCWSTR s) { return (int)::SendMessageW(m_hWnd, CB_INSERTSTRING, (WPARAM)i, (LPARAM)s); }
  int DeleteString(UINT i) { return (int)::SendMessageW(m_hWnd, CB_DELETESTRING, i, 0); }
  void ResetContent() { ::SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0); }
  int GetCount() const { return (int)::SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0); }
  int GetCurSel() const { return (int)::SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0); }
  // As with list boxes, -1 clears the selection and returns CB_ERR, and no CBN_SELCHANGE is sent
  // to the parent.
  int SetCurSel(int i) { return (int)::SendMessageW(m_hWnd, CB_SETCURSEL, (WPARAM)i, 0); }
  // The copy is not bounded, so the buffer must hold GetLBTextLen(i) + 1 characters.
  int GetLBText(int i, LPWSTR s) const { return (int)::SendMessageW(m_hWnd, CB_GETLBTEXT, (WPARAM)i, (LPARAM)s); }
  void GetLBText(int i, CString& s) const;
  int GetLBTextLen(int i) const { return (int)::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, (WPARAM)i, 0); }
  void ShowDropDown(BOOL bShow = TRUE) { ::SendMessageW(m_hWnd, CB_SHOWDROPDOWN, bShow, 0); }
  BOOL GetDroppedState() const { return (BOOL)::SendMessageW(m_hWnd, CB_GETDROPPEDSTATE, 0, 0); }
  // An index of -1 sets the height of the selection field instead of the list items.
  int SetItemHeight(int i, UINT h) { return (int)::SendMessageW(m_hWnd, CB_SETITEMHEIGHT, (WPARAM)i, h); }
  int GetItemHeight(int i) const { return (int)::SendMessageW(m_hWnd, CB_GETITEMHEIGHT, (WPARAM)i, 0); }
  // Matches the beginning of an item, ignoring case, and selects the first hit after iStart,
  // wrapping round. On CB_ERR the selection stays as it was.
  int SelectString(int iStart, LPCWSTR s) {
    return (int)::SendMessageW(m_hWnd, CB_SELECTSTRING, (WPARAM)iStart, (LPARAM)s);
  }
  int FindString(int iStart, LPCWSTR s) const {
    return (int)::SendMessageW(m_hWnd, CB_FINDSTRING, (WPARAM)iStart, (LPARAM)s);
  }
  // Matches the whole text, whereas FindString accepts an item that merely begins with it.
  int FindStringExact(int iStart, LPCWSTR s) const {
    return (int)::SendMessageW(m_hWnd, CB_FINDSTRINGEXACT, (WPARAM)iStart, (LPARAM)s);
  }
  DWORD_PTR GetItemData(int i) const { return (DWORD_PTR)::SendMessageW(m_hWnd, CB_GETITEMDATA, (WPARAM)i, 0); }
  int SetItemData(int i, DWORD_PTR d) { return (int)::SendMessageW(m_hWnd, CB_SETITEMDATA, (WPARAM)i, (LPARAM)d); }
  BOOL LimitText(int n) { return (BOOL)::SendMessageW(m_hWnd, CB_LIMITTEXT, (WPARAM)n, 0); }
  int SetDroppedWidth(UINT w) { return (int)::SendMessageW(m_hWnd, CB_SETDROPPEDWIDTH, w, 0); }
  // Start and end are packed into 16 bits each; an end of -1 selects through to the end of the
  // text.
  BOOL SetEditSel(int s, int e) { return (BOOL)::SendMessageW(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(s, e)); }
  void DrawItem(LPDRAWITEMSTRUCT) override {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CComboBoxEx : public CComboBox {
  DECLARE_DYNAMIC(CComboBoxEx)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The position comes from pCBItem->iItem, where -1 appends, and only the fields named in its
  // mask are read.
  int InsertItem(const COMBOBOXEXITEMW* pCBItem) {
    return (int)::SendMessageW(m_hWnd, CBEM_INSERTITEMW, 0, (LPARAM)pCBItem);
  }
  int DeleteItem(int i) { return (int)::SendMessageW(m_hWnd, CBEM_DELETEITEM, (WPARAM)i, 0); }
  BOOL GetItem(COMBOBOXEXITEMW* p) { return (BOOL)::SendMessageW(m_hWnd, CBEM_GETITEMW, 0, (LPARAM)p); }
  BOOL SetItem(const COMBOBOXEXITEMW* p) { return (BOOL)::SendMessageW(m_hWnd, CBEM_SETITEMW, 0, (LPARAM)p); }
  CImageList* SetImageList(CImageList* pImageList);
  // The handle is null for a drop-down list, which has no edit field. The cast to CEdit is not
  // checked at run time.
  CEdit* GetEditCtrl() const { return (CEdit*)CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, CBEM_GETEDITCONTROL, 0, 0)); }
  CComboBox* GetComboBoxCtrl() const {
    return (CComboBox*)CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, CBEM_GETCOMBOCONTROL, 0, 0));
  }
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // SB_CTL says that m_hWnd is itself the scroll bar, not a window with a built-in one.
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos); }
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
    ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
  }
  void ShowScrollBar(BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }
  BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }
  // Overwrites cbSize, so the caller fills only fMask and the fields it names. The position that
  // Windows returns is dropped, and the result is TRUE whatever happens.
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
    return TRUE;
  }
  // Sets both cbSize and fMask in the caller's structure, replacing any mask put there. SIF_ALL
  // includes nTrackPos, the 32-bit position during a drag.
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
  }
  int GetScrollLimit();
};

// ---- image list ----------------------------------------------------------------------------------
class CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)
 public:
  HIMAGELIST m_hImageList = nullptr;
  CImageList() = default;
  // The object owns its image list; Detach first if the handle must outlive it.
  ~CImageList() override { DeleteImageList(); }
  // A copy would delete the same handle a second time.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Attach(HIMAGELIST h);
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }
  // The null test lets an object without a list report 0.
  int GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  int Add(CBitmap* pbmImage, COLORREF crMask);
  // The images are copied, so the caller still owns and frees both bitmaps. Returns the index of
  // the first new image, or -1.
  int Add(HBITMAP hbmImage, HBITMAP hbmMask) { return ImageList_Add(m_hImageList, hbmImage, hbmMask); }
  int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
  // Later images move down by one, so stored indexes must be adjusted. An index of -1 removes all
  // images.
  BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
  BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
  // Images added by enlarging the list have undefined content until Replace fills them.
  BOOL SetImageCount(UINT n) { return ImageList_SetImageCount(m_hImageList, n); }
  // Returns the previous colour. CLR_NONE makes the images draw transparently through their masks.
  COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
  BOOL GetImageInfo(int nImage, IMAGEINFO* pInfo) const { return ImageList_GetImageInfo(m_hImageList, nImage, pInfo); }
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
  // Creates a new icon on each call, which the caller must release with DestroyIcon.
  HICON ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }
};

// ---- list view and header -------------------------------------------------------------------
class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetItemCount() const { return Header_GetItemCount(m_hWnd); }
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return Header_GetItemRect(m_hWnd, nIndex, lpRect); }
  // Set pHeaderItem->mask first; it tells the control which fields to fill.
  BOOL GetItem(int nPos, HDITEMW* pHeaderItem) const { return Header_GetItem(m_hWnd, nPos, pHeaderItem); }
  BOOL SetItem(int nPos, HDITEMW* pHeaderItem) { return Header_SetItem(m_hWnd, nPos, pHeaderItem); }
  int InsertItem(int nPos, HDITEMW* phdi) { return Header_InsertItem(m_hWnd, nPos, phdi); }
  BOOL DeleteItem(int nPos) { return Header_DeleteItem(m_hWnd, nPos); }
  // The caller supplies the available rectangle and a WINDOWPOS; the control fills in where the
  // header should go and shrinks the rectangle by its height.
  BOOL Layout(HDLAYOUT* pHeaderLayout) { return Header_Layout(m_hWnd, pHeaderLayout); }
  CImageList* SetImageList(CImageList* pImageList);
  // Turns a left-to-right place into an item index. The two differ once the user has dragged
  // columns.
  int OrderToIndex(int nOrder) const { return Header_OrderToIndex(m_hWnd, nOrder); }
  void DrawItem(LPDRAWITEMSTRUCT) override {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int InsertColumn(int nCol, const LVCOLUMNW* pColumn) { return ListView_InsertColumn(m_hWnd, nCol, pColumn); }
  int InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                   int nSubItem = -1);
  BOOL DeleteColumn(int nCol) { return ListView_DeleteColumn(m_hWnd, nCol); }
  BOOL GetColumn(int nCol, LVCOLUMNW* pColumn) const { return ListView_GetColumn(m_hWnd, nCol, pColumn); }
  BOOL SetColumn(int nCol, const LVCOLUMNW* pColumn) { return ListView_SetColumn(m_hWnd, nCol, pColumn); }
  int GetColumnWidth(int nCol) const { return ListView_GetColumnWidth(m_hWnd, nCol); }
  // Besides a pixel width, cx may be LVSCW_AUTOSIZE to fit the items or LVSCW_AUTOSIZE_USEHEADER
  // to fit the heading too.
  BOOL SetColumnWidth(int nCol, int cx) { return ListView_SetColumnWidth(m_hWnd, nCol, cx); }
  // Creates the row only, so iSubItem must be 0; other columns are set afterwards with SetItem or
  // SetItemText. A sorted list may choose another row than asked, so go on with the returned
  // index.
  int InsertItem(const LVITEMW* pItem) { return ListView_InsertItem(m_hWnd, pItem); }
  int InsertItem(int nItem, LPCWSTR lpszItem);
  int InsertItem(int nItem, LPCWSTR lpszItem, int nImage);
  // Later rows move up by one, so delete several from the highest index downwards.
  BOOL DeleteItem(int nItem) { return ListView_DeleteItem(m_hWnd, nItem); }
  BOOL DeleteAllItems() { return ListView_DeleteAllItems(m_hWnd); }
  int GetItemCount() const { return ListView_GetItemCount(m_hWnd); }
  // With LVS_OWNERDATA this sets the number of virtual rows; otherwise it only reserves memory and
  // adds none. TRUE is returned without looking at the message result.
  BOOL SetItemCount(int n) { ::SendMessageW(m_hWnd, LVM_SETITEMCOUNT, (WPARAM)n, 0); return TRUE; }
  BOOL GetItem(LVITEMW* pItem) const { return ListView_GetItem(m_hWnd, pItem); }
  BOOL SetItem(const LVITEMW* pItem) { return ListView_SetItem(m_hWnd, pItem); }
  BOOL SetItemText(int nItem, int nSubItem, LPCWSTR lpszText);
  CString GetItemText(int nItem, int nSubItem) const;
  int GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  DWORD_PTR GetItemData(int nItem) const;
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  // Only the bits in nMask are reported, for example LVIS_SELECTED to test whether the row is
  // selected.
  UINT GetItemState(int nItem, UINT nMask) const { return ListView_GetItemState(m_hWnd, nItem, nMask); }
  int GetTopIndex() const { return ListView_GetTopIndex(m_hWnd); }
  // Counts rows that fit completely, so a half-visible last row is left out. In icon views it is
  // the total number of items.
  int GetCountPerPage() const { return ListView_GetCountPerPage(m_hWnd); }
  BOOL EnsureVisible(int nItem, BOOL bPartialOK) { return ListView_EnsureVisible(m_hWnd, nItem, bPartialOK); }
  // Fill in pt in client coordinates; the flags and item index are written back, and the result is
  // -1 when no item is hit.
  int HitTest(LVHITTESTINFO* pHitTestInfo) const { return ListView_HitTest(m_hWnd, pHitTestInfo); }
  int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  int SubItemHitTest(LPLVHITTESTINFO pInfo) { return ListView_SubItemHitTest(m_hWnd, pInfo); }
  // The macro sends nCode to the control in lpRect->left, so the old content of the rectangle is
  // overwritten even before the answer arrives.
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const { return ListView_GetItemRect(m_hWnd, nItem, lpRect, nCode); }
  // nArea and iSubItem travel to the control inside ref, as left and top, before the answer
  // replaces them.
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
    return ListView_GetSubItemRect(m_hWnd, iItem, iSubItem, nArea, (LPRECT)&ref);
  }
  CHeaderCtrl* GetHeaderCtrl() const { return (CHeaderCtrl*)CWnd::FromHandle(ListView_GetHeader(m_hWnd)); }
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  HIMAGELIST GetImageList(int nImageListType) const { return ListView_GetImageList(m_hWnd, nImageListType); }
  // The zero mask makes this replace the whole extended style. To add one bit, pass
  // GetExtendedStyle() | bit; passing LVS_EX_FULLROWSELECT alone would switch off grid lines set
  // earlier.
  DWORD SetExtendedStyle(DWORD dwNewStyle) {
    return (DWORD)::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)dwNewStyle);
  }
  DWORD GetExtendedStyle() const { return (DWORD)::SendMessageW(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0); }
  BOOL Scroll(CSize size) { return ListView_Scroll(m_hWnd, size.cx, size.cy); }
  // Only marks the rows as needing paint; call UpdateWindow to see the change at once.
  BOOL RedrawItems(int nFirst, int nLast) { return ListView_RedrawItems(m_hWnd, nFirst, nLast); }
  BOOL Update(int nItem) { return ListView_Update(m_hWnd, nItem); }
  // The search begins after nItem, so start with -1 and feed each result back in until -1 returns.
  // With LVNI_SELECTED this visits the selected rows.
  int GetNextItem(int nItem, int nFlags) const { return ListView_GetNextItem(m_hWnd, nItem, nFlags); }
  UINT GetSelectedCount() const { return ListView_GetSelectedCount(m_hWnd); }
  int GetSelectionMark() const { return ListView_GetSelectionMark(m_hWnd); }
  int SetSelectionMark(int i) { return ListView_SetSelectionMark(m_hWnd, i); }
  COLORREF GetBkColor() const { return ListView_GetBkColor(m_hWnd); }
  BOOL SetBkColor(COLORREF cr) { return ListView_SetBkColor(m_hWnd, cr); }
  BOOL SetTextColor(COLORREF cr) { return ListView_SetTextColor(m_hWnd, cr); }
  BOOL SetTextBkColor(COLORREF cr) { return ListView_SetTextBkColor(m_hWnd, cr); }
  BOOL GetOrigin(LPPOINT lpPoint) const { return ListView_GetOrigin(m_hWnd, lpPoint); }
  // Measures the text alone without padding, so a column of exactly this width would cut it off.
  int GetStringWidth(LPCWSTR s) const { return ListView_GetStringWidth(m_hWnd, s); }

  // Owner-drawn rows (LVS_OWNERDRAWFIXED): WM_DRAWITEM and WM_MEASUREITEM of the parent come here.
  void DrawItem(LPDRAWITEMSTRUCT) override {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// ---- small common controls -------------------------------------------------------------------
class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Both limits are packed into 16 bits each; use SetRange32 for larger values.
  void SetRange(short nLower, short nUpper) { ::SendMessageW(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
  void SetRange32(int nLower, int nUpper) { ::SendMessageW(m_hWnd, PBM_SETRANGE32, (WPARAM)nLower, nUpper); }
  // Returns the previous position, not the new one.
  int SetPos(int nPos) { return (int)::SendMessageW(m_hWnd, PBM_SETPOS, (WPARAM)nPos, 0); }
  int GetPos() const { return (int)::SendMessageW(m_hWnd, PBM_GETPOS, 0, 0); }
  int OffsetPos(int n) { return (int)::SendMessageW(m_hWnd, PBM_DELTAPOS, (WPARAM)n, 0); }
  int SetStep(int n) { return (int)::SendMessageW(m_hWnd, PBM_SETSTEP, (WPARAM)n, 0); }
  // Advances by the SetStep amount and starts over from the minimum when the maximum is passed, so
  // it never settles at the end by itself.
  int StepIt() { return (int)::SendMessageW(m_hWnd, PBM_STEPIT, 0, 0); }
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The minimum is sent without redraw, so at most one repaint happens, after both limits are in
  // place.
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) {
    ::SendMessageW(m_hWnd, TBM_SETRANGEMIN, FALSE, nMin);
    ::SendMessageW(m_hWnd, TBM_SETRANGEMAX, bRedraw, nMax);
  }
  int GetPos() const { return (int)::SendMessageW(m_hWnd, TBM_GETPOS, 0, 0); }
  void SetPos(int nPos) { ::SendMessageW(m_hWnd, TBM_SETPOS, TRUE, nPos); }
  int GetRangeMin() const { return (int)::SendMessageW(m_hWnd, TBM_GETRANGEMIN, 0, 0); }
  int GetRangeMax() const { return (int)::SendMessageW(m_hWnd, TBM_GETRANGEMAX, 0, 0); }
  // Has an effect only with the TBS_AUTOTICKS style.
  void SetTicFreq(int n) { ::SendMessageW(m_hWnd, TBM_SETTICFREQ, (WPARAM)n, 0); }
  // Sets how far Page Up, Page Down or a click in the channel moves the thumb, and returns the
  // former value.
  int SetPageSize(int n) { return (int)::SendMessageW(m_hWnd, TBM_SETPAGESIZE, 0, n); }
};

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  BOOL AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  // Needed for tools that the tooltip does not subclass, as it cannot see their mouse messages
  // otherwise. Call it before the message is dispatched.
  void RelayEvent(LPMSG lpMsg) { ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
  void Activate(BOOL bActivate) { ::SendMessageW(m_hWnd, TTM_ACTIVATE, bActivate, 0); }
  // TTDT_AUTOMATIC derives all three delays from one number: 500 gives 500 ms before showing, 5000
  // ms on screen and 100 ms between tools.
  void SetDelayTime(UINT nDelay) { ::SendMessageW(m_hWnd, TTM_SETDELAYTIME, TTDT_AUTOMATIC, nDelay); }
  // Setting a width also allows line breaks in the tip text; -1 lifts the limit. Returns the
  // former width.
  int SetMaxTipWidth(int w) { return (int)::SendMessageW(m_hWnd, TTM_SETMAXTIPWIDTH, 0, w); }
  void Pop() { ::SendMessageW(m_hWnd, TTM_POP, 0, 0); }
};
