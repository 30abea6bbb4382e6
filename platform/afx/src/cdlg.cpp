// Open and save file dialogs.
#include "afxcdlg.h"

#include "afxapp.h"
#include "popupplace.h"

namespace {
AFX_FILEDIALOG_HOOK g_pfnHook = nullptr;
void* g_pHookContext = nullptr;

// The part after the last separator.
const wchar_t* NamePart(const wchar_t* p) {
  const wchar_t* name = p;
  for (; *p; ++p)
    if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
  return name;
}
}  // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CCmdTarget)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog), m_hWndOwner(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr) {
  ZeroMemory(&m_ofn, sizeof(m_ofn));
  ZeroMemory(m_szFile, sizeof(m_szFile));
  ZeroMemory(m_szFileTitle, sizeof(m_szFileTitle));
  // Callers write the extension with or without its dot; the system wants it without.
  if (lpszDefExt != nullptr) m_strDefExt = (*lpszDefExt == L'.') ? lpszDefExt + 1 : lpszDefExt;
  if (lpszFileName != nullptr) lstrcpynW(m_szFile, lpszFileName, 4096);
  if (lpszFilter != nullptr) {
    m_strFilterText = lpszFilter;
    m_filter = lpszFilter;
    for (wchar_t& c : m_filter)
      if (c == L'|') c = L'\0';
    m_filter.push_back(L'\0');
    m_filter.push_back(L'\0');
  }
  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.hwndOwner = m_hWndOwner;
  m_ofn.hInstance = AfxGetInstanceHandle();
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = m_szFile;
  m_ofn.nMaxFile = 4096;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = MAX_PATH;
  m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : (LPCWSTR)m_strDefExt;
  m_ofn.Flags = (dwFlags & ~OFN_ALLOWMULTISELECT) | OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  // Saving to a new file must stay possible even when the caller passes the open dialog's flag.
  if (!bOpenFileDialog) m_ofn.Flags &= ~OFN_FILEMUSTEXIST;
}

CFileDialog::~CFileDialog() = default;

void CFileDialog::SetTestHook(AFX_FILEDIALOG_HOOK pfn, void* pContext) {
  g_pfnHook = pfn;
  g_pHookContext = pContext;
}

BOOL CFileDialog::AcceptPath(CString path) {
  path.Trim();
  if (path.IsEmpty()) return FALSE;
  const wchar_t* name = NamePart(path);
  if (*name == 0) return FALSE;
  if (!m_strDefExt.IsEmpty() && wcschr(name, L'.') == nullptr) {
    path += L".";
    path += m_strDefExt;
  }
  if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) &&
      ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
    return FALSE;
  m_strPathName = path;
  lstrcpynW(m_szFile, path, 4096);
  lstrcpynW(m_szFileTitle, NamePart(path), MAX_PATH);
  return TRUE;
}

INT_PTR CFileDialog::DoModal() {
  m_strPathName.Empty();
  if (g_pfnHook != nullptr) {
    CString answer = m_szFile;
    INT_PTR r = g_pfnHook(*this, answer, g_pHookContext);
    if (r != IDOK) return IDCANCEL;
    return AcceptPath(answer) ? IDOK : IDCANCEL;
  }
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : (LPCWSTR)m_strDefExt;
  m_ofn.lpstrFile = m_szFile;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  // Owned by the main window like every other modal dialog: an unowned one lets the frame be
  // clicked over it, and when it closes the system activates whatever window lies under it.
  HWND owner = m_hWndOwner;
  if (owner == nullptr) {
    CWnd* main = AfxGetMainWnd();
    owner = main != nullptr ? main->GetSafeHwnd() : nullptr;
  }
  while (owner != nullptr && (::GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
  m_ofn.hwndOwner = owner;
  // Over the frame it belongs to, not where the system would put it (the screen's corner).
  CCentreNextPopup place(owner);
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  if (!ok) return IDCANCEL;
  m_szFile[4095] = 0;
  m_strPathName = m_szFile;
  return IDOK;
}

CString CFileDialog::GetFileName() const { return CString(NamePart(m_strPathName)); }

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(L'.');
  return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(L'.');
  return dot >= 0 ? name.Left(dot) : name;
}

CString CFileDialog::GetFolderPath() const {
  CString name = GetFileName();
  return m_strPathName.Left(m_strPathName.GetLength() - name.GetLength());
}
