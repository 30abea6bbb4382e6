// CSystemBase: the base of every emulated controller panel: a modeless child dialog of the
// host's pane with CCNCControl as its second base. The plug-in's exports reach a panel through
// its virtual operations without knowing the model. It also carries the start-up services every
// panel uses: the folder of the running program (key pictures), the panel's LCD font, and hiding
// the standard controls when the host lays the panel out itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CNCControl.h"
#include "DialogFontScaler.h"
#include "NoticeWnd.h"
#include "afx.h"

class CBitmapButton;
class CCtrlPrgEdit;
class CCtrlStaticKey;

// How the panel font reached this program.
enum PanelFontSource {
  PANEL_FONT_NONE = 0,     // not available: the panel draws without it
  PANEL_FONT_MACHINE = 1,  // in the Windows font folder (found there or installed now)
  PANEL_FONT_PRIVATE = 2,  // added for this program only (no rights for the machine-wide install)
};

class CSystemBase : public CDialog, public CCNCControl {
  DECLARE_DYNAMIC(CSystemBase)
 public:
  explicit CSystemBase(UINT nIDTemplate);
  ~CSystemBase() override;

  virtual void SetPanelId(const int* id);
  virtual int GetPanelId();
  virtual CCtrlPrgEdit* GetProgramEditor();
  // True when a program is open for editing, so that an import may go into it.
  virtual bool IsFileOpened();
  // The current program: path (1024 characters) and name (32); both zero-terminated.
  virtual void GetCurrentProgram(wchar_t* path, wchar_t* name);
  // The current program became another one (an import kept under a new name).
  virtual void SetCurrentProgramName(const wchar_t* name);
  virtual void OnControlHookA();
  virtual void OnControlHookB();
  // External (hardware panel) key: PanelKeyCode in *keyCode, *state 1 pressed / 0 released.
  virtual void VMC2PC(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2, const uint8_t* state);
  virtual void GetChildRect(int* left, int* top, int* right, int* bottom);
  virtual void GetPanelSize(int* width, int* height);

  // Import of a program file (sysImportCnc): whether the panel has somewhere to show it now (the
  // base: a program editor); the open program's unsaved text stored, or at the trainee's word
  // discarded, before the file's text takes its place; showing the file's lines there as the
  // current program's, stored or not (then unsaved, and stored at the next store); and redrawing
  // it afterwards.
  virtual bool CanImportProgram();
  virtual void SettleOpenProgram();
  // The host's frame is about to close: an unsaved text is stored again or, at the trainee's
  // word, discarded (true: the close goes on) or kept on the screen (false: the trainee keeps
  // working and the host calls the close off).
  virtual bool SettleBeforeClose();
  virtual void ShowImportedProgram(const std::vector<std::wstring>& lines, bool stored);
  virtual void RedrawImportedProgram();
  // The store gained a program: every list of stored programs the panel shows takes it at once.
  virtual void OnProgramStored();

#ifdef LATHE_PANEL_TEST
  // Test builds: the panel's state as text, and the panel's own inspection commands (-1 for a
  // command it does not know).
  virtual void DescribeForTest(std::wstring& out);
  virtual int TestCommand(const std::wstring& command, int arg, std::wstring& answer);
#endif

  // m_szModuleFolder := folder of the running program's file (the host's), no trailing '\'.
  void LoadModuleFolder();
  // Makes the panel font (program folder's font\lcd.ttf) usable under faceName. Machine-wide
  // when the program may write the Windows font folder and the machine's font key, otherwise
  // for this program only, silently. Each failure of a machine-wide install is shown (caption
  // "提示") and undone so that the next start tries again. True when the face can be used.
  bool InstallFont(CWnd* owner, const wchar_t* faceName);

  // The start-up the Vantor panels share. The lamp pictures (resources 1201 dark, 1200 lit; the
  // caller deletes them). The emergency-stop key 3049 on `background`, its click posted to the
  // panel, showing the pressed image: the images are the program folder's media\pic\eb_down.png
  // and eb_up.png (LoadModuleFolder first). The bitmap keys power on 3050, power off 3051, cycle
  // start 3053 and cycle stop 3052. The core's operator state every start begins from, for the
  // panel's system kind.
  void LoadLampBitmaps(HBITMAP* off, HBITMAP* on);
  void SetUpEmergencyKey(CCtrlStaticKey* key, COLORREF background, CString* downImage, CString* upImage);
  void SetUpPowerAndCycleKeys(CBitmapButton* powerOn, CBitmapButton* powerOff, CBitmapButton* cycleStart,
                              CBitmapButton* cycleStop);
  void ResetOperatorState(int system);

  CDialogFontScaler m_scaler;
  int m_nPanelId;
  wchar_t m_szModuleFolder[1024];
  CFont m_lcdFont;
  PanelFontSource m_nFontSource = PANEL_FONT_NONE;
  // What the trainee reads beside the panel while typing goes on (a store that failed); it goes
  // with the panel.
  CNoticeWnd m_notice;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  // Notices still queued when the window goes carry core texts nobody else will free.
  afx_msg void OnDestroy();
  // The host's question before its frame closes (SYS_PANEL_CLOSE_QUERY): non-zero keeps it open.
  afx_msg LRESULT OnCloseQuery(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// Hides the panel's first-level standard controls ("Edit", "Static", "Button", "ComboBox",
// "SysListView32", "SysTreeView32", "RichEdit20W", any case) so only the screen pages remain.
void HideStandardControls(CWnd* panel);
// The same on the panel in g_pSysInstance; nothing without one.
void HideStandardControls();

#ifdef LATHE_PANEL_TEST
// Test builds only: how the font installer sees this process.
struct PanelFontTestHooks {
  int elevated = -1;  // -1 ask the process token, 0 not elevated, 1 elevated
  int failStep = 0;   // 5 AddFontResource, 6 creating the key, 7 writing the value fail
};
extern PanelFontTestHooks g_panelFontTest;
#endif
