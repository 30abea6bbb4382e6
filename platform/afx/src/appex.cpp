// CWinAppEx: profile in the registry, document templates, command line, managers.
#include "afxappex.h"

#include <ole2.h>
#include <shellapi.h>

#include <algorithm>

#include "afxdoc.h"
#include "afxframe.h"
#include "afxribbon.h"

namespace {

// Extends the application object with persistent settings, document templates, command-line
// handling and lazily created managers. Settings calls add the registry base to the section name
// and end in the four profile methods, which use the registry when SetRegistryKey has given a key
// and an ini file otherwise. ParseCommandLine feeds each argument to ParseParam, and
// ProcessShellCommand acts on the command that results, opening documents through the first
// template. The application owns its templates and managers: ExitInstance frees them after closing
// the documents, and also balances the OLE initialisations counted on its thread.
POSITION IndexToPos(size_t i) { return reinterpret_cast<POSITION>(static_cast<INT_PTR>(i + 1)); }
// Positions are the index plus one, so that index 0 does not look like the null that ends an
// iteration. A null position wraps round to the largest size_t, which callers must reject.
size_t PosToIndex(POSITION pos) { return static_cast<size_t>(reinterpret_cast<INT_PTR>(pos)) - 1; }

// OLE started by AfxOleInit on this thread and not yet ended.
thread_local int t_oleInits = 0;

// Opens (creating) "root\path" under HKCU; null on failure.
HKEY CreateKeyPath(const CString& path) {
  HKEY h = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        &h, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return h;
}

// Reads a DWORD value; anything else (missing, wrong type or size) gives the default.
int ReadDword(HKEY h, LPCWSTR entry, int nDefault) {
  if (h == nullptr) return nDefault;
  DWORD type = 0, value = 0, size = sizeof(value);
  if (::RegQueryValueExW(h, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value))
    return nDefault;
  return (int)value;
}

CString ReadString(HKEY h, LPCWSTR entry, LPCWSTR def) {
  CString fallback = def ? def : L"";
  if (h == nullptr) return fallback;
  DWORD type = 0, size = 0;
  // The first query only asks for type and size. Values over 1 MB are refused before any buffer is
  // allocated, and REG_EXPAND_SZ text is returned with its variables unexpanded.
  if (::RegQueryValueExW(h, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size > 1024 * 1024)
    return fallback;
  // Two spare characters leave room for a terminator even with an odd byte count: "abc" stored
  // without one is 6 bytes and gets 5 characters. If the value outgrows the buffer before the
  // second query, that query fails and the default is returned.
  std::vector<wchar_t> buf(size / sizeof(wchar_t) + 2, 0);
  DWORD got = (DWORD)(buf.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(h, entry, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got) != ERROR_SUCCESS)
    return fallback;
  buf.back() = 0;  // registry strings need not be terminated
  return CString(buf.data());
}

BOOL WriteDword(HKEY h, LPCWSTR entry, int value) {
  if (h == nullptr) return FALSE;
  DWORD v = (DWORD)value;
  return ::RegSetValueExW(h, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v)) == ERROR_SUCCESS;
}

BOOL WriteStringValue(HKEY h, LPCWSTR entry, LPCWSTR value) {
  if (h == nullptr) return FALSE;
  // The size is in bytes and includes the terminator, so "abc" is written as 8 bytes. The value
  // must not be null; WriteProfileString handles null as a deletion before it gets here.
  DWORD bytes = (DWORD)((wcslen(value) + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(h, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes) == ERROR_SUCCESS;
}

CString IniPath(LPCWSTR profileName) { return CString(profileName ? profileName : L"app.ini"); }

}  // namespace

// ---- CCommandLineInfo ----------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL) {
  if (pszParam == nullptr) return;
  if (bFlag) {
    if (_wcsicmp(pszParam, L"nologo") == 0) m_bShowSplash = FALSE;
    else if (_wcsicmp(pszParam, L"embedding") == 0) { m_bRunEmbedded = TRUE; m_bShowSplash = FALSE; }
    else if (_wcsicmp(pszParam, L"automation") == 0) { m_bRunAutomated = TRUE; m_bShowSplash = FALSE; }
    else if (_wcsicmp(pszParam, L"dde") == 0) m_nShellCommand = FileDDE;
    else if (_wcsicmp(pszParam, L"p") == 0) m_nShellCommand = FilePrint;
    else if (_wcsicmp(pszParam, L"pt") == 0) m_nShellCommand = FilePrintTo;
    else if (_wcsicmp(pszParam, L"register") == 0 || _wcsicmp(pszParam, L"regserver") == 0)
      m_nShellCommand = AppRegister;
    else if (_wcsicmp(pszParam, L"unregister") == 0 || _wcsicmp(pszParam, L"unregserver") == 0)
      m_nShellCommand = AppUnregister;
    // Other flags are not ours (test runners pass their own); they are ignored.
    return;
  }
  // With "/pt doc.txt Printer Driver Port" the file name is still empty at doc.txt, so that falls
  // through to the code below; the next three arguments then fill printer, driver and port in that
  // order, and further ones are dropped.
  if (m_nShellCommand == FilePrintTo && m_strFileName.IsEmpty() == FALSE) {
    if (m_strPrinterName.IsEmpty()) m_strPrinterName = pszParam;
    else if (m_strDriverName.IsEmpty()) m_strDriverName = pszParam;
    else if (m_strPortName.IsEmpty()) m_strPortName = pszParam;
    return;
  }
  if (m_strFileName.IsEmpty()) {
    m_strFileName = pszParam;
    // Only the default command turns into an open. After "/p" the file name is stored but the
    // command stays FilePrint.
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  }
}

// ---- CWinAppEx -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)
BEGIN_MESSAGE_MAP(CWinAppEx, CWinApp)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinAppEx::CWinAppEx(BOOL bResourceSmartUpdate) : m_bResourceSmartUpdate(bResourceSmartUpdate) {}

// After ExitInstance the list is empty and the manager pointers are null, so this frees only what
// was created later, or everything if ExitInstance did not run.
CWinAppEx::~CWinAppEx() {
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  delete m_pContextMenuManager;
  delete m_pTooltipManager;
  delete m_pShellManager;
  delete m_pKeyboardManager;
}

void CWinAppEx::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  m_strRegistryKeyStore = lpszRegistryKey ? lpszRegistryKey : L"";
  // The pointer borrows the stored string. An empty key leaves it null, which is the test the
  // profile methods use to choose the ini file.
  m_pszRegistryKey = m_strRegistryKeyStore.IsEmpty() ? nullptr : (LPCWSTR)m_strRegistryKeyStore;
  // The profile is named after the application.
  m_strProfileNameStore = AfxGetAppName() ? AfxGetAppName() : L"";
  // The object's own name wins over the global one, and "Application" is the last resort, so the
  // profile name is never empty after this call.
  if (m_pszAppName != nullptr && *m_pszAppName) m_strProfileNameStore = m_pszAppName;
  if (m_strProfileNameStore.IsEmpty()) m_strProfileNameStore = L"Application";
  m_pszProfileName = m_strProfileNameStore;
}

void CWinAppEx::SetRegistryKey(UINT nIDRegistryKey) {
  CString key;
  // If the string resource is missing, LoadString leaves key empty and the settings go to the ini
  // file.
  key.LoadString(nIDRegistryKey);
  SetRegistryKey(key);
}

// Key "Vendor" and profile "Editor" give HKCU\Software\Vendor\Editor, which is created if absent.
// The caller must close the handle; null means no registry key is set or the key could not be
// opened.
HKEY CWinAppEx::GetAppRegistryKey() {
  if (m_pszRegistryKey == nullptr || m_pszProfileName == nullptr) return nullptr;
  CString path = L"Software\\";
  path += m_pszRegistryKey;
  path += L"\\";
  path += m_pszProfileName;
  return CreateKeyPath(path);
}

// The section may hold backslashes, as in "Workspace\Bars", because RegCreateKeyExW creates the
// levels in between. Since the key is created when absent, even reading a setting leaves its
// section behind. The caller closes the result.
HKEY CWinAppEx::GetSectionKey(LPCTSTR lpszSection) {
  if (lpszSection == nullptr) return nullptr;
  HKEY hApp = GetAppRegistryKey();
  if (hApp == nullptr) return nullptr;
  HKEY h = nullptr;
  if (::RegCreateKeyExW(hApp, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
    h = nullptr;
  ::RegCloseKey(hApp);
  return h;
}

UINT CWinAppEx::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (lpszSection == nullptr || lpszEntry == nullptr) return (UINT)nDefault;
  if (m_pszRegistryKey != nullptr) {
    HKEY h = GetSectionKey(lpszSection);
    // A null handle is fine here: ReadDword answers it with the default, so a registry failure
    // looks the same as a missing value.
    int v = ReadDword(h, lpszEntry, nDefault);
    if (h) ::RegCloseKey(h);
    return (UINT)v;
  }
  return ::GetPrivateProfileIntW(lpszSection, lpszEntry, nDefault, IniPath(m_pszProfileName));
}

BOOL CWinAppEx::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  if (lpszSection == nullptr || lpszEntry == nullptr) return FALSE;
  if (m_pszRegistryKey != nullptr) {
    HKEY h = GetSectionKey(lpszSection);
    BOOL ok = WriteDword(h, lpszEntry, nValue);
    if (h) ::RegCloseKey(h);
    return ok;
  }
  // The longest int, "-2147483648", takes 11 characters plus the terminator, so 16 is enough.
  wchar_t buf[16];
  _snwprintf(buf, 16, L"%d", nValue);
  buf[15] = 0;
  return ::WritePrivateProfileStringW(lpszSection, lpszEntry, buf, IniPath(m_pszProfileName));
}

CString CWinAppEx::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  if (lpszSection == nullptr || lpszEntry == nullptr) return CString(lpszDefault ? lpszDefault : L"");
  if (m_pszRegistryKey != nullptr) {
    HKEY h = GetSectionKey(lpszSection);
    CString v = ReadString(h, lpszEntry, lpszDefault);
    if (h) ::RegCloseKey(h);
    return v;
  }
  // The ini route cuts values to 4095 characters, while the registry route allows up to 1 MB.
  wchar_t buf[4096] = {0};
  ::GetPrivateProfileStringW(lpszSection, lpszEntry, lpszDefault ? lpszDefault : L"", buf, 4096,
                             IniPath(m_pszProfileName));
  return CString(buf);
}

// A null entry deletes the whole section and a null value deletes one entry, the same meaning
// WritePrivateProfileStringW gives them, so callers need not know which store is in use.
BOOL CWinAppEx::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  if (lpszSection == nullptr) return FALSE;
  if (m_pszRegistryKey != nullptr) {
    if (lpszEntry == nullptr) {
      HKEY hApp = GetAppRegistryKey();
      if (hApp == nullptr) return FALSE;
      LONG r = ::RegDeleteTreeW(hApp, lpszSection);
      ::RegCloseKey(hApp);
      // Deleting something that is not there counts as success, since the wanted state is reached.
      return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    HKEY h = GetSectionKey(lpszSection);
    if (h == nullptr) return FALSE;
    BOOL ok;
    if (lpszValue == nullptr) {
      LONG r = ::RegDeleteValueW(h, lpszEntry);
      ok = r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    } else {
      ok = WriteStringValue(h, lpszEntry, lpszValue);
    }
    ::RegCloseKey(h);
    return ok;
  }
  return ::WritePrivateProfileStringW(lpszSection, lpszEntry, lpszValue, IniPath(m_pszProfileName));
}

LPCTSTR CWinAppEx::SetRegistryBase(LPCTSTR lpszSectionName) {
  m_strRegistryBase = (lpszSectionName != nullptr && *lpszSectionName) ? lpszSectionName : L"Workspace";
  return m_strRegistryBase;
}

// With base "Workspace", "Bars" gives "Workspace\Bars", and a null or empty argument gives the
// base alone; GetInt, GetString and their writers rely on the latter by passing an empty
// subsection.
CString CWinAppEx::GetRegSectionPath(LPCTSTR szSectionAdd) const {
  CString path = m_strRegistryBase;
  if (szSectionAdd != nullptr && *szSectionAdd) {
    path += L"\\";
    path += szSectionAdd;
  }
  return path;
}

int CWinAppEx::GetInt(LPCTSTR lpszEntry, int nDefault) { return GetSectionInt(L"", lpszEntry, nDefault); }
BOOL CWinAppEx::WriteInt(LPCTSTR lpszEntry, int nValue) { return WriteSectionInt(L"", lpszEntry, nValue); }
CString CWinAppEx::GetString(LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  return GetSectionString(L"", lpszEntry, lpszDefault);
}
BOOL CWinAppEx::WriteString(LPCTSTR lpszEntry, LPCTSTR lpszVal) { return WriteSectionString(L"", lpszEntry, lpszVal); }

int CWinAppEx::GetSectionInt(LPCTSTR lpszSubSection, LPCTSTR lpszEntry, int nDefault) {
  return (int)GetProfileInt(GetRegSectionPath(lpszSubSection), lpszEntry, nDefault);
}
BOOL CWinAppEx::WriteSectionInt(LPCTSTR lpszSubSection, LPCTSTR lpszEntry, int nValue) {
  return WriteProfileInt(GetRegSectionPath(lpszSubSection), lpszEntry, nValue);
}
CString CWinAppEx::GetSectionString(LPCTSTR lpszSubSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  return GetProfileString(GetRegSectionPath(lpszSubSection), lpszEntry, lpszDefault);
}
BOOL CWinAppEx::WriteSectionString(LPCTSTR lpszSubSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  return WriteProfileString(GetRegSectionPath(lpszSubSection), lpszEntry, lpszValue);
}

BOOL CWinAppEx::CleanState(LPCTSTR lpszSectionName) {
  // Cleaning works only on the registry; with an ini file nothing is removed and the caller gets
  // FALSE.
  if (m_pszRegistryKey == nullptr) return FALSE;
  HKEY hApp = GetAppRegistryKey();
  if (hApp == nullptr) return FALSE;
  // Naming the registry base itself cleans the whole base.
  bool whole = lpszSectionName == nullptr || *lpszSectionName == 0 ||
               m_strRegistryBase.CompareNoCase(lpszSectionName) == 0;
  // "Bars" becomes "Workspace\Bars". The base name must turn into an empty addition, otherwise the
  // path would be "Workspace\Workspace" and the real base would stay.
  CString path = GetRegSectionPath(whole ? L"" : lpszSectionName);
  LONG r = ::RegDeleteTreeW(hApp, path);
  if (r == ERROR_SUCCESS) ::RegDeleteKeyW(hApp, path);
  ::RegCloseKey(hApp);
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

// Caps the recent file count at 16: a request for 40 stores 16, a request for 4 stores 4.
void CWinAppEx::LoadStdProfileSettings(UINT nMaxMRU) { m_nMaxMRU = std::min(nMaxMRU, 16u); }

BOOL CWinAppEx::InitContextMenuManager() {
  if (m_pContextMenuManager == nullptr) m_pContextMenuManager = new CContextMenuManager;
  return TRUE;
}
BOOL CWinAppEx::InitShellManager() {
  if (m_pShellManager == nullptr) m_pShellManager = new CShellManager;
  return TRUE;
}
BOOL CWinAppEx::InitKeyboardManager() {
  if (m_pKeyboardManager == nullptr) m_pKeyboardManager = new CKeyboardManager;
  return TRUE;
}
BOOL CWinAppEx::InitTooltipManager() {
  if (m_pTooltipManager == nullptr) m_pTooltipManager = new CTooltipManager;
  return TRUE;
}
CContextMenuManager* CWinAppEx::GetContextMenuManager() {
  // Code that forgets to initialise the manager still gets one.
  if (m_pContextMenuManager == nullptr) m_pContextMenuManager = new CContextMenuManager;
  return m_pContextMenuManager;
}
CTooltipManager* CWinAppEx::GetTooltipManager() {
  if (m_pTooltipManager == nullptr) m_pTooltipManager = new CTooltipManager;
  return m_pTooltipManager;
}

// ---- documents ----

void CWinAppEx::AddDocTemplate(CDocTemplate* pTemplate) {
  // The list owns its templates, so a duplicate must be kept out: it would be deleted twice at
  // exit.
  if (pTemplate != nullptr && std::find(m_templates.begin(), m_templates.end(), pTemplate) == m_templates.end())
    m_templates.push_back(pTemplate);
}

POSITION CWinAppEx::GetFirstDocTemplatePosition() const {
  return m_templates.empty() ? nullptr : IndexToPos(0);
}

CDocTemplate* CWinAppEx::GetNextDocTemplate(POSITION& pos) const {
  size_t i = PosToIndex(pos);
  // This test must come before any use of i, which is meaningless for a null position. It also
  // catches positions kept from before the list was cleared.
  if (pos == nullptr || i >= m_templates.size()) {
    pos = nullptr;
    return nullptr;
  }
  // With two templates, position 1 returns the first and moves to 2; position 2 returns the second
  // and becomes null, which ends the caller's loop.
  pos = (i + 1 < m_templates.size()) ? IndexToPos(i + 1) : nullptr;
  return m_templates[i];
}

int CWinAppEx::GetOpenDocumentCount() const {
  int n = 0;
  for (CDocTemplate* t : m_templates) {
    POSITION p = t->GetFirstDocPosition();
    // GetNextDoc moves p forward, so the loop ends when it sets p to null.
    while (p != nullptr) {
      if (t->GetNextDoc(p) != nullptr) ++n;
    }
  }
  return n;
}

CDocument* CWinAppEx::OpenDocumentFile(LPCTSTR lpszFileName) {
  if (m_templates.empty()) return nullptr;
  // The first template opens every file; the extension plays no part in the choice, so the order
  // of AddDocTemplate calls matters.
  return m_templates.front()->OpenDocumentFile(lpszFileName);
}

void CWinAppEx::OnFileNew() {
  if (m_templates.empty()) return;
  m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinAppEx::OnAppExit() {
  // Sending WM_CLOSE instead of destroying the window lets the frame's own close handling run
  // first.
  if (m_pMainWnd != nullptr && ::IsWindow(m_pMainWnd->GetSafeHwnd())) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinAppEx::CloseAllDocuments(BOOL bEndSession) {
  for (CDocTemplate* t : m_templates) t->CloseAllDocuments(bEndSession);
}

void CWinAppEx::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr) return;
  // Argument 0 is the program itself.
  for (int i = 1; i < argc; ++i) {
    const wchar_t* p = argv[i];
    BOOL bFlag = FALSE;
    // One leading dash or slash marks a flag and is stripped, so "-p" and "/p" both reach
    // ParseParam as "p".
    if (p[0] == L'-' || p[0] == L'/') {
      bFlag = TRUE;
      ++p;
    }
    rCmdInfo.ParseParam(p, bFlag, i == argc - 1);
  }
  ::LocalFree(argv);
}

BOOL CWinAppEx::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // Command routing goes first so that a mapped ID_FILE_NEW handler takes precedence;
      // OnFileNew is called directly only when nobody handled the command.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      // The outcome is judged by its effect, since a handled command does not prove that a
      // document was opened: there must be a main window and at least one open document.
      return m_pMainWnd != nullptr && GetOpenDocumentCount() > 0;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileDDENoShow:
    case CCommandLineInfo::RestartByRestartManager:
      return TRUE;
    default:
      // Printing and registration are not supported: nothing is done and start-up goes on.
      return TRUE;
  }
}

int CWinAppEx::ExitInstance() {
  // Documents are closed first, because this goes through the templates deleted just below.
  CloseAllDocuments(TRUE);
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  delete m_pContextMenuManager;
  // The pointers are cleared because the destructor deletes them again.
  m_pContextMenuManager = nullptr;
  delete m_pTooltipManager;
  m_pTooltipManager = nullptr;
  delete m_pShellManager;
  m_pShellManager = nullptr;
  delete m_pKeyboardManager;
  m_pKeyboardManager = nullptr;
  // The counter belongs to the thread, so this must run on the thread that called AfxOleInit; each
  // successful initialisation is paired with one OleUninitialize.
  while (t_oleInits > 0) {
    --t_oleInits;
    ::OleUninitialize();
  }
  return CWinApp::ExitInstance();
}

// ---- free functions ------------------------------------------------------------------------

BOOL AfxOleInit() {
  HRESULT hr = ::OleInitialize(nullptr);
  // S_FALSE, meaning OLE was already initialised on this thread, passes as success and is counted
  // too, since it also needs its own OleUninitialize.
  if (FAILED(hr)) return FALSE;
  ++t_oleInits;
  return TRUE;
}

BOOL AfxInitRichEdit2() {
  static HMODULE s_h = nullptr;
  // The handle is static and is not released here, so the library stays loaded for later calls;
  // loading is tried again only while the handle is null.
  if (s_h == nullptr) s_h = ::LoadLibraryW(L"riched20.dll");
  if (s_h == nullptr) s_h = ::LoadLibraryW(L"msftedit.dll");
  return s_h != nullptr;
}

BOOL AfxInitRichEdit() {
  static HMODULE s_h = nullptr;
  if (s_h == nullptr) s_h = ::LoadLibraryW(L"riched32.dll");
  // Both libraries are needed for success.
  return AfxInitRichEdit2() && s_h != nullptr;
}

void AfxEnableControlContainer() {}
