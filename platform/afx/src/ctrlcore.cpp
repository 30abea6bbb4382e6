// Control wrappers.
#include "afxcore.h"

// Turns calls on menu, control and image list objects into the Win32 calls and messages that carry
// them out. Control creation generally goes through CreateControl, which prepares the common
// controls library before the window is made; the objects then work by sending messages to m_hWnd.
// Owner-draw traffic comes the other way: OnChildNotify hands the parent's message to
// OwnerDrawNotify, and from there it reaches a map entry or a virtual. CMenu and CImageList hold a
// raw handle instead of a window, and their Attach accepts one only while the object is empty, so
// an earlier handle has to be detached or destroyed first.
IMPLEMENT_DYNCREATE(CMenu, CObject)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {
// Reflection for controls that draw or measure their own items: a map entry wins, else the
// virtual DrawItem / MeasureItem.
BOOL OwnerDrawNotify(CWnd* self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult, bool measure) {
  // When a map entry handles the message, the work ends here and the entry's own result in pResult
  // stands.
  if (self->ReflectChildNotify(message, wParam, lParam, pResult)) return TRUE;
  if (message == WM_DRAWITEM) {
    self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // pResult may be null when the caller has no use for the message result.
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  // Callers without a measuring step pass measure as false; WM_MEASUREITEM then falls through to
  // FALSE and counts as unhandled.
  if (measure && message == WM_MEASUREITEM) {
    self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return FALSE;
}

BOOL CreateControl(CWnd* self, LPCWSTR cls, LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   DWORD exStyle = 0) {
  // The library registers classes such as the list view and the progress bar, so it must be
  // initialised before CreateEx can find them by name. Standard classes like BUTTON take the same
  // path.
  AfxInitCommonControls();
  return self->CreateEx(exStyle, cls, text, style, rect, parent, id);
}
}  // namespace

// ---- CMenu ------------------------------------------------------------------------------------

CMenu::~CMenu() {
  // A menu attached to a window is destroyed with the window; only free free-standing ones.
  if (m_hMenu && ::IsMenu(m_hMenu)) ::DestroyMenu(m_hMenu);
  m_hMenu = nullptr;
}

// A null object gives a null HMENU, so an optional menu can be passed straight on to an API call.
HMENU CMenu::AfxSafeHmenu(const CMenu* p) {
  p = AfxLaunderThis(p);
  return p ? p->m_hMenu : nullptr;
}

// Refuses a null handle, and refuses to replace a menu already held, so the current handle can't
// be overwritten unnoticed. To reuse the object, call Detach or DestroyMenu first.
BOOL CMenu::Attach(HMENU hMenu) {
  if (!hMenu || m_hMenu) return FALSE;
  m_hMenu = hMenu;
  return TRUE;
}

// Passes ownership to the caller, who must now destroy the menu; with m_hMenu cleared, the
// destructor has nothing to free.
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEW(nIDResource)); }

BOOL CMenu::LoadMenu(LPCWSTR lpszResourceName) {
  HINSTANCE h = AfxFindResourceHandle(lpszResourceName, RT_MENU);
  // A failed load gives Attach a null handle, which it turns into FALSE, so no separate test is
  // needed.
  return Attach(::LoadMenuW(h, lpszResourceName));
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  BOOL ok = ::DestroyMenu(m_hMenu);
  // Cleared even when the call fails, so the destructor won't try the same handle again.
  m_hMenu = nullptr;
  return ok;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // Without a buffer the call just reports the length, which sizes the real read. An empty string
  // and a missing item both end in the branch below, with rString emptied and 0 returned.
  int n = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (n <= 0) {
    rString.Empty();
    return 0;
  }
  // The extra element holds the terminator: a 5-character caption needs 6, and the limit passed to
  // the second call counts the terminator too.
  std::wstring buf((size_t)n + 1, L'\0');
  n = ::GetMenuStringW(m_hMenu, nIDItem, &buf[0], n + 1, nFlags);
  buf.resize((size_t)(n > 0 ? n : 0));
  rString = buf.c_str();
  return n;
}

// ---- buttons and statics ----------------------------------------------------------------------

BOOL CButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, L"BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// Empty default: an owner-draw button paints nothing until a derived class overrides this or a map
// entry handles WM_DRAWITEM.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawNotify(this, message, wParam, lParam, pResult, false);
}

CBitmapButton::~CBitmapButton() { FreeBitmaps(); }

// Deletes the images and nulls their handles, so LoadBitmaps and later the destructor can both run
// it without deleting a bitmap twice.
void CBitmapButton::FreeBitmaps() {
  for (HBITMAP* p : {&m_hBitmap, &m_hBitmapSel, &m_hBitmapFocus, &m_hBitmapDisabled}) {
    if (*p) ::DeleteObject(*p);
    *p = nullptr;
  }
}

BOOL CBitmapButton::LoadBitmaps(UINT a, UINT b, UINT c, UINT d) {
  // A zero for one of the last three ids means there is no such image and becomes a null name. The
  // first id is converted as it stands, because the normal image is required.
  return LoadBitmaps(MAKEINTRESOURCEW(a), b ? MAKEINTRESOURCEW(b) : nullptr, c ? MAKEINTRESOURCEW(c) : nullptr,
                     d ? MAKEINTRESOURCEW(d) : nullptr);
}

BOOL CBitmapButton::LoadBitmaps(LPCWSTR a, LPCWSTR b, LPCWSTR c, LPCWSTR d) {
  // The old set goes first, so a failed load leaves the button without its former images rather
  // than with a mix of old and new.
  FreeBitmaps();
  auto load = [](LPCWSTR name) -> HBITMAP {
    if (!name) return nullptr;
    HINSTANCE h = AfxFindResourceHandle(name, RT_BITMAP);
    return (HBITMAP)::LoadImageW(h, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  };
  m_hBitmap = load(a);
  // Without the normal image the others are not tried. A missing optional image further down makes
  // the result FALSE but keeps whatever did load, which AutoLoad relies on.
  if (!m_hBitmap) return FALSE;
  BOOL ok = TRUE;
  m_hBitmapSel = load(b);
  if (b && !m_hBitmapSel) ok = FALSE;
  m_hBitmapFocus = load(c);
  if (c && !m_hBitmapFocus) ok = FALSE;
  m_hBitmapDisabled = load(d);
  if (d && !m_hBitmapDisabled) ok = FALSE;
  return ok;
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
  // Attaching comes first because the caption read below belongs to the real window.
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  CString name;
  GetWindowText(name);
  if (name.IsEmpty()) return FALSE;
  // The caption is the base of the resource names: a button titled OK looks for OKU, OKD, OKF and
  // OKX as its normal, pressed, focused and disabled images.
  CString u = name + L"U", d = name + L"D", f = name + L"F", x = name + L"X";
  // LoadBitmaps also returns FALSE when an optional image is absent, so m_hBitmap is tested as
  // well, and just a missing normal image counts as failure.
  if (!LoadBitmaps(u, d, f, x) && !m_hBitmap) return FALSE;
  SizeToContent();
  return TRUE;
}

void CBitmapButton::PreSubclassWindow() {
  DWORD style = GetStyle();
  // The button type is a number held in the BS_TYPEMASK bits, not a set of flags, so the old type
  // is cleared before BS_OWNERDRAW goes in. Without that type the parent gets no WM_DRAWITEM for
  // the button and DrawItem is not reached.
  if ((style & BS_TYPEMASK) != BS_OWNERDRAW)
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (LONG_PTR)((style & ~(DWORD)BS_TYPEMASK) | BS_OWNERDRAW));
  CButton::PreSubclassWindow();
}

// Fits the window to the normal image while position, z-order and activation stay as they are.
// Does nothing until an image is loaded.
void CBitmapButton::SizeToContent() {
  if (!m_hBitmap) return;
  BITMAP bm{};
  ::GetObjectW(m_hBitmap, sizeof(bm), &bm);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  HBITMAP bmp = m_hBitmap;
  UINT state = lpDIS->itemState;
  // Pressed wins over focused and focused over disabled, and a state whose image is missing falls
  // through to the next test. A pressed, focused button with no pressed image shows the focus
  // image; if no test matches, the normal image stays.
  if ((state & ODS_SELECTED) && m_hBitmapSel)
    bmp = m_hBitmapSel;
  else if ((state & ODS_FOCUS) && m_hBitmapFocus)
    bmp = m_hBitmapFocus;
  else if ((state & ODS_DISABLED) && m_hBitmapDisabled)
    bmp = m_hBitmapDisabled;
  if (!bmp) return;
  HDC mem = ::CreateCompatibleDC(lpDIS->hDC);
  // The previous bitmap is selected back before the DC is deleted, so bmp is free of any DC when
  // FreeBitmaps deletes it later.
  HGDIOBJ old = ::SelectObject(mem, bmp);
  // The copy is pixel for pixel from the image's top left corner. A smaller item rectangle crops
  // the image; nothing is scaled.
  const RECT& r = lpDIS->rcItem;
  ::BitBlt(lpDIS->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

BOOL CStatic::Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, L"STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawNotify(this, message, wParam, lParam, pResult, false);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, L"EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, L"LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int i, CString& s) const {
  // LB_GETTEXTLEN answers LB_ERR, which is -1, for an index outside the list. That case empties s
  // instead of sizing a buffer from it.
  int n = (int)::SendMessageW(m_hWnd, LB_GETTEXTLEN, (WPARAM)i, 0);
  if (n < 0) {
    s.Empty();
    return;
  }
  // LB_GETTEXT takes no buffer size, so the room must come from the length just fetched, plus one
  // for the terminator.
  std::wstring buf((size_t)n + 1, L'\0');
  ::SendMessageW(m_hWnd, LB_GETTEXT, (WPARAM)i, (LPARAM)&buf[0]);
  // Copying through c_str stops at the terminator, which matters because the reported length may
  // exceed the real text.
  s = buf.c_str();
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawNotify(this, message, wParam, lParam, pResult, true);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, L"COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int i, CString& s) const {
  // Works like CListBox::GetText: a negative length means a bad index, and otherwise it sizes a
  // buffer for a message that takes no limit.
  int n = GetLBTextLen(i);
  if (n < 0) {
    s.Empty();
    return;
  }
  std::wstring buf((size_t)n + 1, L'\0');
  ::SendMessageW(m_hWnd, CB_GETLBTEXT, (WPARAM)i, (LPARAM)&buf[0]);
  s = buf.c_str();
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawNotify(this, message, wParam, lParam, pResult, true);
}

BOOL CComboBoxEx::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, WC_COMBOBOXEXW, nullptr, dwStyle, rect, pParentWnd, nID);
}

// A null pImageList sends a null handle, which takes the images away from the control.
CImageList* CComboBoxEx::SetImageList(CImageList* pImageList) {
  ::SendMessageW(m_hWnd, CBEM_SETIMAGELIST, 0, (LPARAM)(pImageList ? pImageList->m_hImageList : nullptr));
  return nullptr;
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, L"SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CScrollBar::GetScrollLimit() {
  SCROLLINFO si{};
  if (!GetScrollInfo(&si, SIF_RANGE | SIF_PAGE)) return 0;
  // A page covers several units, so the last reachable position lies below nMax: a range of 0 to
  // 99 with a page of 10 gives 99 - 9 = 90. Without a page size the limit is nMax itself.
  int limit = si.nMax - (si.nPage > 0 ? (int)si.nPage - 1 : 0);
  // A page larger than the range would put the limit before the start, so it is held at nMin: 0 to
  // 5 with a page of 10 gives -4 and returns 0.
  return limit < si.nMin ? si.nMin : limit;
}

// ---- CImageList -----------------------------------------------------------------------------------

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  // Image lists don't pass through CreateControl, so the library is initialised here.
  AfxInitCommonControls();
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  AfxInitCommonControls();
  HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEW(nBitmapID), RT_BITMAP);
  // cx is the width of one image and the bitmap is cut into as many as fit: a strip 64 pixels wide
  // with cx 16 gives 4 images. Pixels of colour crMask become transparent.
  return Attach(ImageList_LoadImageW(h, MAKEINTRESOURCEW(nBitmapID), cx, nGrow, crMask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

// Follows the same rule as CMenu::Attach: a null handle or an object already in use gives FALSE,
// and the held handle stays.
BOOL CImageList::Attach(HIMAGELIST h) {
  if (!h || m_hImageList) return FALSE;
  m_hImageList = h;
  return TRUE;
}

// The caller owns the list from here on and must destroy it.
HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  BOOL ok = ImageList_Destroy(m_hImageList);
  // With the handle cleared, a second call returns FALSE instead of destroying the list twice.
  m_hImageList = nullptr;
  return ok;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  // A null mask is passed on as null, for lists made without masks. The result is the index of the
  // first new image, or -1 on failure.
  return ImageList_Add(m_hImageList, pbmImage ? (HBITMAP)pbmImage->GetSafeHandle() : nullptr,
                       pbmMask ? (HBITMAP)pbmMask->GetSafeHandle() : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  // The mask is built from the pixels of colour crMask, so no second bitmap is needed.
  return ImageList_AddMasked(m_hImageList, pbmImage ? (HBITMAP)pbmImage->GetSafeHandle() : nullptr, crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Replace(m_hImageList, nImage, pbmImage ? (HBITMAP)pbmImage->GetSafeHandle() : nullptr,
                           pbmMask ? (HBITMAP)pbmMask->GetSafeHandle() : nullptr);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  return ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}

// ---- header and list view --------------------------------------------------------------------------

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, WC_HEADERW, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList) {
  Header_SetImageList(m_hWnd, pImageList ? pImageList->m_hImageList : nullptr);
  return nullptr;
}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawNotify(this, message, wParam, lParam, pResult, false);
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, WC_LISTVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!Create(dwStyle, rect, pParentWnd, nID)) return FALSE;
  // These are list view styles set by message, not window styles for the creation call, so the
  // window has to exist first.
  if (dwExStyle) SetExtendedStyle(dwExStyle);
  return TRUE;
}

int CListCtrl::InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMNW col{};
  col.mask = LVCF_FMT | LVCF_TEXT;
  col.fmt = nFormat;
  col.pszText = const_cast<LPWSTR>(lpszColumnHeading);
  // -1 means the caller gave no value. The mask bit then stays clear and the control ignores the
  // zero in the struct; the same goes for nSubItem below.
  if (nWidth != -1) {
    col.mask |= LVCF_WIDTH;
    col.cx = nWidth;
  }
  if (nSubItem != -1) {
    col.mask |= LVCF_SUBITEM;
    col.iSubItem = nSubItem;
  }
  return ListView_InsertColumn(m_hWnd, nCol, &col);
}

int CListCtrl::InsertItem(int nItem, LPCWSTR lpszItem) {
  LVITEMW it{};
  it.mask = LVIF_TEXT;
  it.iItem = nItem;
  it.pszText = const_cast<LPWSTR>(lpszItem);
  // The result is the index the item really got, which in a sorted list can differ from nItem. Use
  // it for later calls on the item.
  return ListView_InsertItem(m_hWnd, &it);
}

int CListCtrl::InsertItem(int nItem, LPCWSTR lpszItem, int nImage) {
  LVITEMW it{};
  it.mask = LVIF_TEXT | LVIF_IMAGE;
  it.iItem = nItem;
  it.pszText = const_cast<LPWSTR>(lpszItem);
  it.iImage = nImage;
  return ListView_InsertItem(m_hWnd, &it);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCWSTR lpszText) {
  LVITEMW it{};
  // LVM_SETITEMTEXTW takes the row in wParam and needs no mask, so the column and the text are
  // enough.
  it.iSubItem = nSubItem;
  it.pszText = const_cast<LPWSTR>(lpszText);
  return (BOOL)::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, (WPARAM)nItem, (LPARAM)&it);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // The text length isn't known in advance, so the buffer grows until the text clearly fits.
  std::wstring buf(256, L'\0');
  for (;;) {
    LVITEMW it{};
    it.iSubItem = nSubItem;
    it.pszText = &buf[0];
    it.cchTextMax = (int)buf.size();
    int n = (int)::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, (WPARAM)nItem, (LPARAM)&it);
    // A copy that fills the buffer may have been cut, so it counts as complete when at least one
    // element besides the terminator is unused. With 256 elements a 254-character text is
    // accepted, and a 255-character one is retried with 512. Past 1048576 elements the result is
    // taken as it is, which bounds the loop.
    if (n < (int)buf.size() - 1 || buf.size() > (1u << 20)) {
      buf.resize((size_t)(n > 0 ? n : 0));
      return CString(buf.c_str());
    }
    buf.assign(buf.size() * 2, L'\0');
  }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const {
  LVITEMW it{};
  it.iSubItem = nSubItem;
  it.pszText = lpszText;
  // nLen counts the terminator, so longer text is cut to nLen - 1 characters; unlike the CString
  // form, there is no retry.
  it.cchTextMax = nLen;
  return (int)::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, (WPARAM)nItem, (LPARAM)&it);
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = nItem;
  it.lParam = (LPARAM)dwData;
  return ListView_SetItem(m_hWnd, &it);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = nItem;
  // The struct starts zeroed, so a failed lookup returns 0 and looks the same as an item whose
  // stored value is 0.
  ListView_GetItem(m_hWnd, &it);
  return (DWORD_PTR)it.lParam;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEMW it{};
  it.state = nState;
  // Just the bits in nMask change, so a caller can select an item without touching its focus. An
  // nItem of -1 applies the change to all items.
  it.stateMask = nMask;
  return (BOOL)::SendMessageW(m_hWnd, LVM_SETITEMSTATE, (WPARAM)nItem, (LPARAM)&it);
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO hti{};
  hti.pt = pt;
  int r = ListView_HitTest(m_hWnd, &hti);
  // The hit test call fills in the flags, so they are copied out after it. The result is -1 when
  // the point is on no item.
  if (pFlags) *pFlags = hti.flags;
  return r;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  ListView_SetImageList(m_hWnd, pImageList ? pImageList->m_hImageList : nullptr, nImageListType);
  return nullptr;
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawNotify(this, message, wParam, lParam, pResult, true);
}

// ---- small common controls ----------------------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, PROGRESS_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(this, TRACKBAR_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  AfxInitCommonControls();
  // A tooltip is a popup window without a control id or a set rectangle, so it bypasses
  // CreateControl and gives the parent as its owner.
  BOOL ok = CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr);
  return ok;
}

static void FillTool(TTTOOLINFOW& ti, CWnd* pWnd, UINT_PTR nIDTool, LPCRECT rc, LPCWSTR text) {
  ti = TTTOOLINFOW{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = pWnd->GetSafeHwnd();
  // TTF_SUBCLASS makes the tooltip watch the tool's mouse messages itself, so callers needn't
  // relay them.
  ti.uFlags = TTF_SUBCLASS;
  // An id of 0 means the tool is the whole window: its own handle serves as the id and its parent
  // is recorded as hwnd. Any other id names an area inside pWnd, usually given by rc.
  if (nIDTool == 0) {
    ti.uFlags |= TTF_IDISHWND;
    ti.uId = (UINT_PTR)pWnd->GetSafeHwnd();
    if (pWnd->GetSafeHwnd()) ti.hwnd = ::GetParent(pWnd->GetSafeHwnd());
    // A window without a parent stands in for it itself.
    if (!ti.hwnd) ti.hwnd = pWnd->GetSafeHwnd();
  } else {
    ti.uId = nIDTool;
  }
  if (rc) ti.rect = *rc;
  ti.lpszText = const_cast<LPWSTR>(text);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TTTOOLINFOW ti;
  FillTool(ti, pWnd, nIDTool, lpRectTool, lpszText);
  return (BOOL)::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TTTOOLINFOW ti;
  // The control finds a tool by hwnd and uId together, so pWnd and nIDTool must be those given to
  // AddTool; FillTool then derives the same pair. Text and rectangle play no part in the lookup.
  FillTool(ti, pWnd, nIDTool, nullptr, nullptr);
  ::SendMessageW(m_hWnd, TTM_DELTOOLW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TTTOOLINFOW ti;
  // Uses the same lookup as DelTool. The message replaces the text alone, so the tool keeps its
  // rectangle.
  FillTool(ti, pWnd, nIDTool, nullptr, lpszText);
  ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
}
