/*
 * Supplies what a controller panel has before its model adds anything: neutral answers for the
 * operations the exports call, and the start-up services for folder, font, keys and core state. A
 * derived panel overrides the operations it supports; the import defaults all work through
 * GetProgramEditor, which is null here. LoadModuleFolder has to run before SetUpEmergencyKey,
 * which builds its picture paths from the folder. InstallFont leaves its outcome in m_nFontSource,
 * while a privately added font belongs to a static object that outlives the single panel.
 */
#include "SystemBase.h"

#include <cwchar>

#include "CtrlPrgEdit.h"
#include "CtrlStaticKey.h"
#include "afxctrl.h"
#include "PanelHandlers.h"
#include "PluginGlobals.h"
#include "SysPlugin.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CSystemBase, CDialog)

static const UINT s_nCloseQuery = ::RegisterWindowMessageW(SYS_PANEL_CLOSE_QUERY);

BEGIN_MESSAGE_MAP(CSystemBase, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(s_nCloseQuery, OnCloseQuery)
END_MESSAGE_MAP()

LRESULT CSystemBase::OnCloseQuery(WPARAM, LPARAM) { return SettleBeforeClose() ? 0 : 1; }

// Takes the panel's own notices out of the queue one at a time and hands each to
// GiveBackNoticeTexts. This has to happen while m_hWnd is still valid, since it is the filter of
// both loops; the second loop fetches WM_SYS_MODAL_CODES by itself, apart from the range of the
// first.
void CSystemBase::OnDestroy() {
  MSG msg;
  while (::PeekMessageW(&msg, m_hWnd, WM_SYS_ABS_POS, WM_SYS_CUT_TIME, PM_REMOVE))
    GiveBackNoticeTexts(msg.message, msg.wParam, msg.lParam);
  while (::PeekMessageW(&msg, m_hWnd, WM_SYS_MODAL_CODES, WM_SYS_MODAL_CODES, PM_REMOVE))
    GiveBackNoticeTexts(msg.message, msg.wParam, msg.lParam);
  CDialog::OnDestroy();
}

// The template id doubles as the panel id until SetPanelId gives another. The folder stays empty
// until LoadModuleFolder is called.
CSystemBase::CSystemBase(UINT nIDTemplate) : CDialog(nIDTemplate), m_nPanelId(static_cast<int>(nIDTemplate)) {
  m_szModuleFolder[0] = L'\0';
}

CSystemBase::~CSystemBase() {
  m_lcdFont.DeleteObject();
  m_scaler.Restore();
}

void CSystemBase::SetPanelId(const int* id) {
  if (id) m_nPanelId = *id;
}
int CSystemBase::GetPanelId() { return m_nPanelId; }
CCtrlPrgEdit* CSystemBase::GetProgramEditor() { return nullptr; }
bool CSystemBase::IsFileOpened() { return false; }
void CSystemBase::GetCurrentProgram(wchar_t*, wchar_t*) {}
void CSystemBase::SetCurrentProgramName(const wchar_t*) {}
void CSystemBase::OnControlHookA() {}
void CSystemBase::OnControlHookB() {}
void CSystemBase::VMC2PC(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) {}
void CSystemBase::GetChildRect(int*, int*, int*, int*) {}
void CSystemBase::GetPanelSize(int*, int*) {}

// With the base's null editor this is false; a panel that overrides GetProgramEditor can import as
// soon as that returns an editor.
bool CSystemBase::CanImportProgram() { return GetProgramEditor() != nullptr; }

void CSystemBase::SettleOpenProgram() {}
bool CSystemBase::SettleBeforeClose() { return true; }

void CSystemBase::ShowImportedProgram(const std::vector<std::wstring>& lines, bool) {
  CCtrlPrgEdit* editor = GetProgramEditor();
  if (!editor) return;
  // The view is reset before the new lines go in, so no position from the previous text is applied
  // to them. The stored flag is not used here.
  editor->ResetView();
  editor->SetLines(lines);
}

void CSystemBase::RedrawImportedProgram() {
  CCtrlPrgEdit* editor = GetProgramEditor();
  // RDW_UPDATENOW paints before the call returns instead of waiting for the next WM_PAINT.
  if (editor && editor->GetSafeHwnd()) editor->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSystemBase::OnProgramStored() {}

#ifdef LATHE_PANEL_TEST
void CSystemBase::DescribeForTest(std::wstring&) {}
int CSystemBase::TestCommand(const std::wstring&, int, std::wstring&) { return -1; }
#endif

// Goes straight to the default window procedure and bypasses CDialog's own size handling.
void CSystemBase::OnSize(UINT, int, int) { Default(); }

void CSystemBase::LoadModuleFolder() {
  wchar_t path[1024] = {};
  // A null module means the running program, not this DLL, so the folder is the host's.
  DWORD n = ::GetModuleFileNameW(nullptr, path, 1024);
  // A path that does not fit returns the full buffer size, 1024, which would put the terminator
  // one past the end.
  if (n >= 1024) n = 1023;
  path[n] = L'\0';
  wchar_t* slash = std::wcsrchr(path, L'\\');
  // Cutting at the last backslash turns C:\Lathe\bin\host.exe into C:\Lathe\bin.
  if (slash) *slash = L'\0';
  wcsncpy(m_szModuleFolder, path, 1023);
  // wcsncpy adds no terminator when the source fills the count, so the last element is set by
  // hand.
  m_szModuleFolder[1023] = L'\0';
}

// ---- panel font -------------------------------------------------------------------------------

#ifdef LATHE_PANEL_TEST
PanelFontTestHooks g_panelFontTest;
#endif

namespace {

const wchar_t kFontFile[] = L"lcd.ttf";
const wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

bool FailsHere(int step) {
#ifdef LATHE_PANEL_TEST
  return g_panelFontTest.failStep == step;
#else
  (void)step;
  return false;
#endif
}

// Whether this process may write the Windows font folder and the machine's font key.
bool IsElevated() {
#ifdef LATHE_PANEL_TEST
  if (g_panelFontTest.elevated >= 0) return g_panelFontTest.elevated != 0;
#endif
  // A token that cannot be opened or queried counts as not elevated, which leads InstallFont to
  // the private font.
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  BOOL ok = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  ::CloseHandle(token);
  return ok && elevation.TokenIsElevated;
}

// The private copy is added once per load of the plug-in and taken away when it is unloaded.
struct PrivateFont {
  wchar_t path[MAX_PATH] = {};
  bool added = false;
  ~PrivateFont() {
    if (added) ::RemoveFontResourceExW(path, FR_PRIVATE, nullptr);
  }
  bool Add(const wchar_t* file) {
    // A font already added counts as success whatever file is named, so a panel made again in the
    // same load does not add it twice.
    if (added) return true;
    if (::AddFontResourceExW(file, FR_PRIVATE, nullptr) <= 0) return false;
    // The path is kept because removal must name the same file with the same flag as the add.
    // Copying at most MAX_PATH - 1 characters leaves the zero from the initializer at the end.
    wcsncpy(path, file, MAX_PATH - 1);
    added = true;
    return true;
  }
} g_privateFont;

void ShowFontError(CWnd* owner, const wchar_t* text) {
  AfxShowMessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, L"提示", MB_ICONHAND | MB_OK);
}

}  // namespace

// Tries the machine-wide font first: found in the Windows folder, else copied, loaded and
// registered. Missing rights or a failed step lead to the private font, so the result is false
// only when that fails too or a path cannot be built.
bool CSystemBase::InstallFont(CWnd* owner, const wchar_t* faceName) {
  m_nFontSource = PANEL_FONT_NONE;
  wchar_t source[MAX_PATH];
  wchar_t target[MAX_PATH];
  const wchar_t* prog = conSysGetProgPath();
  int n = swprintf(source, MAX_PATH, L"%ls\\font\\%ls", prog ? prog : L"", kFontFile);
  // swprintf returns a negative number when the text does not fit; a cut path is never used.
  if (n < 0 || n >= MAX_PATH) return false;
  wchar_t windows[MAX_PATH] = {};
  UINT w = ::GetWindowsDirectoryW(windows, MAX_PATH);
  if (w == 0 || w >= MAX_PATH) return false;
  n = swprintf(target, MAX_PATH, L"%ls\\Fonts\\%ls", windows, kFontFile);
  if (n < 0 || n >= MAX_PATH) return false;

  // Tested before the rights and before the source file, so a font that is already there needs
  // neither.
  if (::GetFileAttributesW(target) != INVALID_FILE_ATTRIBUTES) {
    m_nFontSource = PANEL_FONT_MACHINE;
    return true;
  }

  auto usePrivate = [&]() {
    if (g_privateFont.Add(source)) m_nFontSource = PANEL_FONT_PRIVATE;
    // The answer comes from the source field, set to NONE at the start, so a failed Add yields
    // false.
    return m_nFontSource != PANEL_FONT_NONE;
  };
  // Without the rights the machine-wide install would only fail: the font is for us alone.
  if (!IsElevated()) return usePrivate();

  if (!::CopyFileW(source, target, FALSE)) {
    // Even an elevated process can be refused; that case falls back without a message, while other
    // copy errors are shown first.
    if (::GetLastError() == ERROR_ACCESS_DENIED) return usePrivate();
    ShowFontError(owner, L"复制字体文件失败！");
    return usePrivate();
  }
  // From here a failure takes the copy away again: the file's presence is what counts as
  // installed at the next start.
  bool added = false;
  // The font is unloaded before its file is deleted, since a loaded font can keep the file in use.
  // A null message undoes silently, and the private font is then tried from the source file.
  auto undo = [&](const wchar_t* message) {
    if (added) ::RemoveFontResourceW(target);
    ::DeleteFileW(target);
    if (message) ShowFontError(owner, message);
    return usePrivate();
  };
  if (FailsHere(5) || ::AddFontResourceW(target) <= 0) return undo(L"AddFontResource失败！");
  added = true;

  HKEY key = nullptr;
  LONG rc = FailsHere(6) ? ERROR_CANTWRITE
                         : ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, const_cast<wchar_t*>(L"REG_SZ"),
                                             REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return undo(rc == ERROR_ACCESS_DENIED ? nullptr : L"注册表键值创建失败！");
  wchar_t valueName[128];
  // For a face named Panel the value is "Panel (TrueType)", the form Windows uses for entries in
  // this key.
  swprintf(valueName, 128, L"%ls (TrueType)", faceName ? faceName : L"");
  // The size of a REG_SZ value is in bytes and includes the terminator: sizeof the array covers
  // the seven characters of lcd.ttf and the zero, 16 bytes with Windows' two-byte wchar_t.
  rc = FailsHere(7) ? ERROR_CANTWRITE
                    : ::RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(kFontFile),
                                       sizeof kFontFile);
  if (rc != ERROR_SUCCESS) {
    ::RegCloseKey(key);
    return undo(L"注册表键值设置失败！");
  }
  if (::RegCloseKey(key) != ERROR_SUCCESS) return undo(L"注册表键值关闭失败！");

  // Never wait on a hung window: each top-level window gets a bounded synchronous send.
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, 1000, nullptr);
  m_nFontSource = PANEL_FONT_MACHINE;
  return true;
}

// ---- host layout ------------------------------------------------------------------------------

void HideStandardControls(CWnd* panel) {
  HWND hPanel = panel ? panel->GetSafeHwnd() : nullptr;
  if (!hPanel) return;
  static const wchar_t* const kClasses[] = {L"Edit",          L"Static",        L"Button",     L"ComboBox",
                                            L"SysListView32", L"SysTreeView32", L"RichEdit20W"};
  // Hiding a window does not change its place among its siblings, so the walk can go on from the
  // child just hidden.
  for (HWND child = ::GetWindow(hPanel, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[257] = {};
    ::GetClassNameW(child, name, 256);
    for (const wchar_t* c : kClasses) {
      if (_wcsicmp(name, c) == 0) {
        ::ShowWindow(child, SW_HIDE);
        break;
      }
    }
  }
}

void HideStandardControls() { HideStandardControls(g_pSysInstance); }

// Both pictures are loaded from the module in which 1201 is found, so 1200 has to be in the same
// one. Either pointer may be null when that picture is not wanted.
void CSystemBase::LoadLampBitmaps(HBITMAP* off, HBITMAP* on) {
  HINSTANCE res = AfxFindResourceHandle(MAKEINTRESOURCEW(1201), RT_BITMAP);
  if (off) *off = static_cast<HBITMAP>(::LoadImageW(res, MAKEINTRESOURCEW(1201), IMAGE_BITMAP, 0, 0, 0));
  if (on) *on = static_cast<HBITMAP>(::LoadImageW(res, MAKEINTRESOURCEW(1200), IMAGE_BITMAP, 0, 0, 0));
}

// Both strings must exist: they are filled before the key is checked, so the caller has its paths
// even when the dialog has no control 3049.
void CSystemBase::SetUpEmergencyKey(CCtrlStaticKey* key, COLORREF background, CString* downImage, CString* upImage) {
  downImage->Format(L"%s\\media\\pic\\%s.png", m_szModuleFolder, L"eb_down");
  upImage->Format(L"%s\\media\\pic\\%s.png", m_szModuleFolder, L"eb_up");
  if (!key || !::GetDlgItem(m_hWnd, 3049) || !key->SubclassDlgItem(3049, this)) return;
  // The static sends no notification of its own: the click comes to the panel as command 3049.
  key->m_crBackground = background;
  key->m_bPostClick = 1;
  key->SetImageFile(*downImage, TRUE);
}

void CSystemBase::SetUpPowerAndCycleKeys(CBitmapButton* powerOn, CBitmapButton* powerOff, CBitmapButton* cycleStart,
                                         CBitmapButton* cycleStop) {
  // Each row gives a key, its control and its up and down pictures. The two start keys share one
  // pair and the two stop keys another.
  const struct {
    CBitmapButton* key;
    int id, up, down;
  } keys[] = {{powerOn, 3050, 1204, 1205}, {powerOff, 3051, 1209, 1208}, {cycleStart, 3053, 1204, 1205},
              {cycleStop, 3052, 1209, 1208}};
  for (const auto& k : keys) {
    // A null key, or a control the template lacks, is skipped, so a panel may carry just some of
    // these four.
    if (!k.key || !::GetDlgItem(m_hWnd, k.id) || !k.key->SubclassDlgItem(static_cast<UINT>(k.id), this)) continue;
    k.key->LoadBitmaps(static_cast<UINT>(k.up), static_cast<UINT>(k.down));
    k.key->SizeToContent();
  }
}

// The core learns the window and the system kind before anything else is reset. The two rates are
// passed by address, hence the named constant.
void CSystemBase::ResetOperatorState(int system) {
  conSetSystemHwnd(m_hWnd);
  conSetSystem(system);
  conSetRapid(0);
  conSysModeSelect(-1);
  conSetCurAxis(0);
  const double one = 1.0;
  conSetFeedrate(&one);
  conSel_100P();
  conSel_X1000();
  conSetSpRate(&one);
  conInitPos();
  conResetCodeParam();
  conResetControlParam();
}
