// CDialog and dialog data exchange.
#include "afxcore.h"
#include "numtext.h"

#include <cwchar>

// Runs dialogs from creation to result and moves values between their controls and variables.
// DoModal disables the owner, creates the window through CreateIndirect and pumps messages in
// RunModalLoop until EndModalLoop sets the end flag; the outcome travels back in m_nModalResult.
// OnInitDialog fills the controls with UpdateData(FALSE), and OnOK reads them back with
// UpdateData(TRUE) before closing. During an exchange the DDX functions record the current control
// in CDataExchange and the DDV checks after them rely on that record; a rejected value ends in
// Fail, which throws.
void AfxHookWindowCreate(CWnd* p);
bool AfxUnhookWindowCreate();

namespace {
// Bit in m_nFlags that is set while RunModalLoop runs. Both bits are changed by mask so the rest
// of the word survives.
constexpr UINT kInModalLoop = 0x10;
// Set by EndModalLoop and tested by ContinueModal. It can be set before the loop starts, when a
// dialog ends itself while it is being created.
constexpr UINT kEndModal = 0x20;
}  // namespace

// ---- modal loop (CWnd) ------------------------------------------------------------------------
// CWnd's loop lives here with the dialog code that uses it.

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

// A numeric template id also becomes the help id. MAKEINTRESOURCEW packs the number into the
// pointer value, so there is no string to keep alive.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // The window is destroyed just when the permanent map names this object for it; an object that
  // merely carries the handle leaves it alone.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

// Dialog behaviour such as the default button lives in DefDlgProcW, so unhandled messages must go
// there rather than to DefWindowProcW.
WNDPROC CDialog::GetDefaultSuperProc() const { return DefDlgProcW; }

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_lpszTemplateName = MAKEINTRESOURCEW(nIDTemplate);
  // A help id set earlier is kept.
  if (!m_nIDHelp) m_nIDHelp = nIDTemplate;
  return CreateFromResource(m_lpszTemplateName, pParentWnd);
}

BOOL CDialog::Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  return CreateFromResource(lpszTemplateName, pParentWnd);
}

BOOL CDialog::CreateFromResource(LPCWSTR lpszTemplateName, CWnd* pParentWnd) {
  HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
  HRSRC hRes = hInst ? ::FindResourceW(hInst, lpszTemplateName, RT_DIALOG) : nullptr;
  if (!hRes) return FALSE;
  HGLOBAL hMem = ::LoadResource(hInst, hRes);
  // The locked memory belongs to the module, so nothing is freed here or after the window is
  // created.
  auto tmpl = static_cast<LPCDLGTEMPLATE>(hMem ? ::LockResource(hMem) : nullptr);
  if (!tmpl) return FALSE;
  return CreateIndirect(tmpl, pParentWnd, hInst);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  // An object that already has a window can't create a second one; destroy the first before
  // calling again.
  if (m_hWnd || !lpDialogTemplate) return FALSE;
  AfxInitCommonControls();
  if (pParentWnd) m_pParentWnd = pParentWnd;
  if (!hInst) hInst = AfxGetResourceHandle();
  // The hook has to be in place first, because messages such as WM_INITDIALOG arrive inside the
  // create call and their handlers need this object bound to the window. It comes off right
  // afterwards so it can't apply to a later window.
  AfxHookWindowCreate(this);
  HWND h = ::CreateDialogIndirectParamW(hInst, lpDialogTemplate, m_pParentWnd->GetSafeHwnd(), AfxDlgProc, 0);
  AfxUnhookWindowCreate();
  if (!h) {
    // The binding may have taken place before creation failed, so a leftover handle is dropped.
    if (m_hWnd) Detach();
    return FALSE;
  }
  // Success also requires that this object was bound to the very window just made.
  return m_hWnd == h;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  // The pointer is stored and the template isn't copied, so it must stay valid until DoModal has
  // created the window. DoModal prefers it to a resource name.
  m_lpDialogTemplate = lpDialogTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return TRUE;
}

HWND CDialog::PreModal() {
  HWND h = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  // Without a usable parent the main window is taken, or the active window if there is no main
  // window object. The climb below then leaves child windows for their top-level ancestor, since a
  // child can't own the dialog.
  if (!h) {
    CWnd* main = AfxGetMainWnd();
    h = main ? main->GetSafeHwnd() : ::GetActiveWindow();
  }
  while (h && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return h;
}

void CDialog::PostModal() { m_bModal = FALSE; }

INT_PTR CDialog::DoModal() {
  LPCDLGTEMPLATE tmpl = m_lpDialogTemplate;
  HINSTANCE hInst = nullptr;
  if (!tmpl) {
    // -1 reports that the dialog could not start. Both early exits come before the owner is
    // disabled, so there is nothing to undo.
    if (!m_lpszTemplateName) return -1;
    hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC hRes = hInst ? ::FindResourceW(hInst, m_lpszTemplateName, RT_DIALOG) : nullptr;
    HGLOBAL hMem = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    tmpl = static_cast<LPCDLGTEMPLATE>(hMem ? ::LockResource(hMem) : nullptr);
    if (!tmpl) return -1;
  }
  HWND hOwner = PreModal();
  bool reEnable = false;
  // An owner that is already disabled, for example by an outer modal dialog, is left so and not
  // enabled at the end.
  if (hOwner && ::IsWindowEnabled(hOwner)) {
    ::EnableWindow(hOwner, FALSE);
    reEnable = true;
  }
  m_bModal = TRUE;
  m_nModalResult = -1;
  // Old flags are cleared before creation, not after, because OnInitDialog can call EndDialog
  // inside CreateIndirect and that request must survive.
  m_nFlags &= ~(kInModalLoop | kEndModal);
  CWnd* pSavedParent = m_pParentWnd;
  // CreateIndirect takes a CWnd, so the bare owner handle gets a temporary wrapper for the time of
  // the call.
  CWnd ownerWrap(hOwner);
  m_pParentWnd = hOwner ? &ownerWrap : nullptr;
  BOOL created = CreateIndirect(tmpl, m_pParentWnd, hInst);
  // Restored before the local wrapper goes out of scope, or the member would point to a dead
  // object.
  m_pParentWnd = pSavedParent;
  // The wrapper merely borrowed the owner's handle; once cleared, its destructor has no window to
  // act on.
  ownerWrap.m_hWnd = nullptr;
  if (created) {
    // A dialog that ended itself during creation already has its result and is neither shown nor
    // pumped.
    if (!(m_nFlags & kEndModal)) {
      ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
      RunModalLoop(0);
    }
    if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // The owner must be enabled before the dialog is destroyed. Windows won't activate a disabled
  // window, so another application could come to the front instead.
  if (reEnable) ::EnableWindow(hOwner, TRUE);
  if (hOwner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hOwner);
  if (m_hWnd) DestroyWindow();
  PostModal();
  m_nFlags &= ~(kInModalLoop | kEndModal);
  return m_nModalResult;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  // TRUE lets the system set the initial focus; an override that sets it itself returns FALSE.
  return TRUE;
}

void CDialog::OnOK() {
  // A failed exchange leaves the dialog open so the user can correct the entry.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult) {
  if (m_bModal) {
    // Just raises the end flag; the window lives on until DoModal destroys it after the loop.
    EndModalLoop(nResult);
  } else if (m_hWnd) {
    ::EndDialog(m_hWnd, nResult);
  }
}

// IsDialogMessageW dispatches what it handles, so TRUE tells the caller that the message is used
// up and must not be dispatched again.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // Keyboard navigation (Tab, arrows, Enter, Esc) inside the dialog.
  if (m_hWnd && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    return ::IsDialogMessageW(m_hWnd, pMsg);
  return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

HBRUSH CDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CWnd::OnCtlColor(pDC, pWnd, nCtlColor); }

DWORD CDialog::GetDefID() const { return (DWORD)::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0); }
void CDialog::SetDefID(UINT nID) { ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0); }

BOOL CWnd::ContinueModal() { return (m_nFlags & kEndModal) == 0; }

void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  m_nFlags |= kEndModal;
  // The loop may be waiting in GetMessageW, for instance when this call came from a sent message.
  // The empty message wakes it so it tests the flag.
  if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

int CWnd::RunModalLoop(DWORD) {
  m_nFlags |= kInModalLoop;
  // Kept apart from m_hWnd, which may be cleared when a handler destroys the window; the IsWindow
  // test below still needs the old value.
  HWND hSelf = m_hWnd;
  MSG msg;
  while (ContinueModal()) {
    BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) {
      // Quit arrived: end the dialog and let the outer loop see it too.
      ::PostQuitMessage((int)msg.wParam);
      m_nModalResult = -1;
      break;
    }
    if (r < 0) break;
    // A true result means the message was consumed, so it is neither translated nor dispatched.
    if (!AfxWalkPreTranslateTree(hSelf, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (!::IsWindow(hSelf)) break;
    // Temporary objects are cleaned up when the queue is empty rather than after each message of a
    // burst.
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      CWnd::DeleteTempMap();
      AfxDeleteTempGdiObjects();
    }
  }
  m_nFlags &= ~kInModalLoop;
  return m_nModalResult;
}

BOOL AfxRegisterDialogClass(LPCWSTR lpszClassName, HICON hIcon) {
  WNDCLASSW wc{};
  if (!::GetClassInfoW(nullptr, MAKEINTRESOURCEW(0x8002), &wc)) return FALSE;
  wc.hInstance = AfxGetInstanceHandle();
  wc.lpszClassName = lpszClassName;
  // The other settings come from the class read above. The dialog procedure keeps its state in
  // these extra bytes, so the new class must reserve them.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  if (hIcon) wc.hIcon = hIcon;
  return AfxRegisterClass(&wc);
}

// ---- data exchange ------------------------------------------------------------------------------

static void DdxTrace(const wchar_t* fmt, int id) {
  wchar_t buf[160];
  swprintf(buf, 160, fmt, id);
  OutputDebugStringW(buf);
}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
  // Fail throws, so callers never receive a null handle and needn't test for one.
  if (!h) {
    DdxTrace(L"Data exchange: no control with id %d\n", nIDC);
    Fail();
  }
  // Remembered for Fail and the DDV checks. The edit flag is reset here, which is why
  // PrepareEditCtrl sets it after this call.
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() {
  // Focus moves just when reading from the controls, where the user has something to correct.
  // Selecting from 0 to -1 marks the whole edit text, so typing replaces it.
  if (m_bSaveAndValidate && m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  // Leaves the exchange at once: variables already read keep their new values and later ones stay
  // untouched.
  throw Failure{};
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // The first exchange attaches the control; later ones find the handle set and do nothing.
  if (rControl.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(h)) {
    DdxTrace(L"Data exchange: control %d is already attached\n", nIDC);
    pDX->Fail();
  }
}

static CString GetText(HWND h) {
  CWnd tmp(h);
  CString s;
  tmp.GetWindowText(s);
  // The control isn't this wrapper's to destroy, so the handle is taken out before the destructor
  // runs.
  tmp.m_hWnd = nullptr;
  return s;
}

// Whole-text integer parse; leading/trailing blanks allowed.
static bool ParseLong(const CString& s, long long& out, bool allowSign) {
  const wchar_t* p = s;
  while (*p == L' ' || *p == L'\t') ++p;
  // Unsigned targets refuse a minus up front; a plus sign still passes.
  if (!allowSign && *p == L'-') return false;
  wchar_t* end = nullptr;
  // wcstoll sets errno on overflow but doesn't clear it on success, so a stale ERANGE would reject
  // good input.
  errno = 0;
  long long v = wcstoll(p, &end, 10);
  // No digits read, as with an empty field, leaves end at p.
  if (end == p || errno == ERANGE) return false;
  while (*end == L' ' || *end == L'\t') ++end;
  // Anything left after the number rejects the whole text: 12 followed by blanks passes, 12abc
  // doesn't.
  if (*end) return false;
  out = v;
  return true;
}

static bool ParseDouble(const CString& s, double& out) {
  return numtext::Parse(std::wstring_view(s.GetString(), static_cast<size_t>(s.GetLength())), out);
}

template <class T>
static void DdxInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, bool isSigned) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    // The range is tested at full width before the cast, so 300 for a BYTE is refused here instead
    // of being cut to 44. Fail throws, which leaves value unchanged.
    if (!ParseLong(GetText(h), v, isSigned) || v < lo || v > hi) {
      AfxMessageBox(L"Please enter an integer.", MB_ICONEXCLAMATION);
      pDX->Fail();
    }
    value = (T)v;
  } else {
    // A 64-bit value takes at most 20 characters with its sign, so 32 elements leave room for the
    // terminator.
    wchar_t buf[32];
    if (isSigned)
      swprintf(buf, 32, L"%lld", (long long)value);
    else
      swprintf(buf, 32, L"%llu", (unsigned long long)value);
    ::SetWindowTextW(h, buf);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { DdxInteger(pDX, nIDC, value, INT_MIN, INT_MAX, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { DdxInteger(pDX, nIDC, value, 0, UINT_MAX, false); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { DdxInteger(pDX, nIDC, value, LONG_MIN, LONG_MAX, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) { DdxInteger(pDX, nIDC, value, 0, 0xFFFFFFFFll, false); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { DdxInteger(pDX, nIDC, value, SHRT_MIN, SHRT_MAX, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { DdxInteger(pDX, nIDC, value, 0, 255, false); }

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseDouble(GetText(h), v)) {
      AfxMessageBox(L"Please enter a number.", MB_ICONEXCLAMATION);
      pDX->Fail();
    }
    value = v;
  } else {
    ::SetWindowTextW(h, numtext::General(value, 15).c_str());
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseDouble(GetText(h), v)) {
      AfxMessageBox(L"Please enter a number.", MB_ICONEXCLAMATION);
      pDX->Fail();
    }
    value = (float)v;
  } else {
    ::SetWindowTextW(h, numtext::General(value, 6).c_str());
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = GetText(h);
  else
    ::SetWindowTextW(h, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = (int)::SendMessageW(h, BM_GETCHECK, 0, 0);
  else
    ::SendMessageW(h, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  // Stays -1 when no button in the group is checked.
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  // The group runs from the first button up to the next WS_GROUP.
  do {
    // Other controls in the group are passed over without taking an index. With three radio
    // buttons and a label among them, a check on the second button gives 1.
    if (::SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
      } else {
        ::SendMessageW(h, BM_SETCHECK, index == value, 0);
      }
      ++index;
    }
    // Siblings come in z-order, so the buttons must follow one another in the template. The first
    // button is handled before the style test, since it normally carries WS_GROUP itself.
    h = ::GetWindow(h, GW_HWNDNEXT);
  } while (h && !(::GetWindowLongPtrW(h, GWL_STYLE) & WS_GROUP));
}

// -1 stands for no selection in both directions: CB_GETCURSEL returns it, and setting it clears
// the list selection.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = (int)::SendMessageW(h, CB_GETCURSEL, 0, 0);
  else
    ::SendMessageW(h, CB_SETCURSEL, (WPARAM)index, 0);
}

// When loading, the list is searched from its first item; if nothing matches, the text goes to the
// window itself, which serves combo boxes with an edit field.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = GetText(h);
  } else if (::SendMessageW(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCWSTR)value) == CB_ERR) {
    ::SetWindowTextW(h, value);
  }
}

template <class T>
static void DdvRange(CDataExchange* pDX, T value, T lo, T hi, const wchar_t* fmt) {
  // Loading isn't checked, so a variable may start out of range and is refused when the user
  // confirms.
  if (!pDX->m_bSaveAndValidate) return;
  if (value < lo || value > hi) {
    wchar_t buf[200];
    // fmt must hold two conversions that fit T, because swprintf reads its arguments by the format
    // alone.
    swprintf(buf, 200, fmt, lo, hi);
    AfxMessageBox(buf, MB_ICONEXCLAMATION);
    // Fail returns the focus to the control prepared last, so a check belongs straight after the
    // DDX call for the same value.
    pDX->Fail();
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  DdvRange(pDX, value, minVal, maxVal, L"Please enter an integer between %d and %d.");
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  DdvRange(pDX, value, minVal, maxVal, L"Please enter an integer between %u and %u.");
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  DdvRange(pDX, value, minVal, maxVal, L"Please enter an integer between %ld and %ld.");
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) {
  // Widened to int so the limits agree with the %d conversions.
  DdvRange(pDX, (int)value, (int)minVal, (int)maxVal, L"Please enter an integer between %d and %d.");
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  DdvRange(pDX, (int)value, (int)minVal, (int)maxVal, L"Please enter an integer between %d and %d.");
}
static void DdvNumberRange(CDataExchange* pDX, double value, double lo, double hi, int digits) {
  // The test asks whether the value lies inside the range, so NaN, for which both comparisons are
  // false, is refused.
  if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi)) return;
  const std::wstring text = L"Please enter a number between " + numtext::General(lo, digits) + L" and " +
                            numtext::General(hi, digits) + L".";
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
  pDX->Fail();
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  // 15 digits here and 6 for float are the same counts DDX_Text uses, so the limits appear in the
  // field's own precision.
  DdvNumberRange(pDX, value, minVal, maxVal, 15);
}
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
  DdvNumberRange(pDX, (double)value, (double)minVal, (double)maxVal, 6);
}
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  // When loading, the edit control is told the limit so the user can't type past it. This needs
  // the preceding DDX call to have prepared an edit control.
  if (pDX->m_hWndLastControl && pDX->m_bEditLastControl && !pDX->m_bSaveAndValidate) {
    ::SendMessageW(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
    return;
  }
  // Checked again when saving, since EM_LIMITTEXT doesn't restrict text set by the program. A
  // limit of 10 accepts 10 characters and refuses 11.
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
    wchar_t buf[120];
    swprintf(buf, 120, L"Please enter no more than %d characters.", nChars);
    AfxMessageBox(buf, MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}
