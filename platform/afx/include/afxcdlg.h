// Common dialogs: CFileDialog (open and save).
//
// What it does: builds the system's open/save dialog from the MFC-style arguments (filter
// "Name|*.ext|...||", default extension, initial file name, OFN_* flags), runs it modally and
// gives back the chosen path (GetPathName, GetFileName, GetFileExt, GetFileTitle). A default
// extension is added when the user typed a name without one; it may be given with or without
// its dot. OFN_FILEMUSTEXIST applies to open dialogs only (a save dialog always accepts a new
// file). OFN_ALLOWMULTISELECT is not supported (only the first file is returned).
//
// Test seam: CFileDialog::SetTestHook(fn) makes every DoModal ask fn instead of a person. The hook
// sees the dialog (GetOFN(), IsOpenDialog(), GetDefExt(), the filter) and writes the path a user
// would have chosen; it returns IDOK or IDCANCEL. The answer goes through the same checks as a
// typed name (default extension; OFN_FILEMUSTEXIST refuses a missing file for open dialogs).
#pragma once

#include <string>

#include "afxdlg.h"
#include <commdlg.h>

class CFileDialog;
typedef INT_PTR (*AFX_FILEDIALOG_HOOK)(CFileDialog& dlg, CString& rPath, void* pContext);

class CFileDialog : public CCmdTarget {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
  ~CFileDialog() override;

  virtual INT_PTR DoModal();
  CString GetPathName() const { return m_strPathName; }
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  BOOL IsOpenDialog() const { return m_bOpenFileDialog; }
  CString GetDefExt() const { return m_strDefExt; }
  // The filter as given ("Name|*.ext|...||").
  CString GetFilterText() const { return m_strFilterText; }
  OPENFILENAMEW& GetOFN() { return m_ofn; }
  const OPENFILENAMEW& GetOFN() const { return m_ofn; }

  static void SetTestHook(AFX_FILEDIALOG_HOOK pfn, void* pContext = nullptr);

  OPENFILENAMEW m_ofn;

 protected:
  BOOL AcceptPath(CString path);
  BOOL m_bOpenFileDialog;
  CString m_strDefExt;
  CString m_strFilterText;
  std::wstring m_filter;  // '\0'-separated form
  CString m_strPathName;
  CString m_strTitle;
  wchar_t m_szFile[4096];
  wchar_t m_szFileTitle[MAX_PATH];
  HWND m_hWndOwner;
};
