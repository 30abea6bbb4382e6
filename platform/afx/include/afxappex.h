// The extended application object CWinAppEx: per-user profile, document templates, command line,
// and the thin managers of the extended framework. Also AfxOleInit, AfxInitRichEdit(2),
// AfxEnableControlContainer.
//
// What it does:
// - Profile: after SetRegistryKey(key) every Get/WriteProfile* call works on
//   HKCU\Software\<key>\<profile name>\<section> (the profile name is the application name);
//   without a registry key it uses "<application name>.INI" through the Windows profile
//   functions. GetInt/WriteInt, GetString/WriteString and GetSectionInt/WriteSectionInt work under
//   the registry base (SetRegistryBase, default "Workspace") below that root. A value of the
//   wrong type or size reads as the default. CleanState deletes the registry base (or a section
//   below it) with everything under it; CleanState(<base name>) means the whole base.
// - Documents: AddDocTemplate keeps templates (deleted by ExitInstance); ParseCommandLine reads
//   the process command line into a CCommandLineInfo; ProcessShellCommand opens one new document
//   for an empty command line or the named file, and fails when no main window results.
//   ID_APP_EXIT closes the main window.
// - ExitInstance ends OLE if AfxOleInit started it, deletes the managers and the templates.
// What it does not do:
// - No most-recently-used file list (LoadStdProfileSettings only reads nothing and remembers the
//   count), no saved workspace/window state, no DDE, no /Register, no restart manager, no
//   keyboard customisation (the keyboard manager only exists), no shell namespace browsing.
// - AfxEnableControlContainer is a no-op: ActiveX controls are not hosted.
#pragma once

#include <vector>
#include "afxapp.h"
#include "afxcoll.h"

class CDocTemplate;
class CDocument;
class CContextMenuManager;
class CTooltipManager;

class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileDDENoShow,
         RestartByRestartManager, FileNothing = -1 } m_nShellCommand = FileNew;
  CCommandLineInfo() = default;
  // Called for each argument after the program name; bFlag when it started with '/' or '-'
  // (the prefix removed).
  virtual void ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;
};

// Thin managers: they exist so start-up code reads as usual.
class CShellManager : public CObject {};
class CKeyboardManager : public CObject {
 public:
  static BOOL IsKeyPrintable(UINT nChar) { return nChar >= 0x20 && nChar != 0x7F; }
};

class CWinAppEx : public CWinApp {
  DECLARE_DYNAMIC(CWinAppEx)
 public:
  explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE);
  ~CWinAppEx() override;

  // ---- profile ----
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  // HKCU\Software\<key>\<profile> (created); null without a registry key. Caller closes it.
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCTSTR lpszSection);
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  // A null value deletes the entry; a null entry deletes the whole section.
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);

  LPCTSTR SetRegistryBase(LPCTSTR lpszSectionName = nullptr);
  LPCTSTR GetRegistryBase() const { return m_strRegistryBase; }
  // "<registry base>\<section>" relative to the profile root.
  CString GetRegSectionPath(LPCTSTR szSectionAdd = L"") const;
  int GetInt(LPCTSTR lpszEntry, int nDefault = 0);
  BOOL WriteInt(LPCTSTR lpszEntry, int nValue);
  CString GetString(LPCTSTR lpszEntry, LPCTSTR lpszDefault = L"");
  BOOL WriteString(LPCTSTR lpszEntry, LPCTSTR lpszVal);
  int GetSectionInt(LPCTSTR lpszSubSection, LPCTSTR lpszEntry, int nDefault = 0);
  BOOL WriteSectionInt(LPCTSTR lpszSubSection, LPCTSTR lpszEntry, int nValue);
  CString GetSectionString(LPCTSTR lpszSubSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = L"");
  BOOL WriteSectionString(LPCTSTR lpszSubSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  BOOL CleanState(LPCTSTR lpszSectionName = nullptr);
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  UINT m_nMaxMRU = 0;
  BOOL m_bSaveState = TRUE;

  // ---- managers ----
  BOOL InitContextMenuManager();
  BOOL InitShellManager();
  BOOL InitKeyboardManager();
  BOOL InitTooltipManager();
  CContextMenuManager* GetContextMenuManager();
  CShellManager* GetShellManager() { return m_pShellManager; }
  CKeyboardManager* GetKeyboardManager() { return m_pKeyboardManager; }
  CTooltipManager* GetTooltipManager();
  void EnableTaskbarInteraction(BOOL = TRUE) {}
  void EnableHtmlHelp() {}

  // ---- documents ----
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  int GetOpenDocumentCount() const;
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
  void CloseAllDocuments(BOOL bEndSession);
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  int ExitInstance() override;

  afx_msg void OnFileNew();
  afx_msg void OnAppExit();

 protected:
  CString m_strRegistryKeyStore;
  CString m_strProfileNameStore;
  CString m_strRegistryBase = L"Workspace";
  std::vector<CDocTemplate*> m_templates;
  CContextMenuManager* m_pContextMenuManager = nullptr;
  CTooltipManager* m_pTooltipManager = nullptr;
  CShellManager* m_pShellManager = nullptr;
  CKeyboardManager* m_pKeyboardManager = nullptr;
  BOOL m_bResourceSmartUpdate;
  DECLARE_MESSAGE_MAP()
};

// OLE for this thread (balanced by CWinAppEx::ExitInstance).
BOOL AfxOleInit();
// Loads the rich edit control libraries.
BOOL AfxInitRichEdit();
BOOL AfxInitRichEdit2();
// ActiveX controls are not hosted; kept so start-up code reads as usual.
void AfxEnableControlContainer();
