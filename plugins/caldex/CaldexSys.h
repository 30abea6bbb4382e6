// CCaldexSys: the base of the Caldex family's panel: one modeless dialog holding the LCD screen
// (title line, pages, status line, input line, mode bar, soft-key bar), the keyboard, the
// operator keys with their lamps, the emergency stop and the power and cycle buttons. The
// concrete panel (CCaldex5Sys) supplies the look and most of the virtual operations below.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include <objidl.h>

#include "CaldexKeys.h"
#include "CaldexPages.h"
#include "CtrlButtonCustom.h"
#include "CtrlEdit.h"
#include "CtrlMenuBar.h"
#include "CtrlStaticDisplay.h"
#include "CtrlStaticKey.h"
#include "MdiRanBlock.h"
#include "ModeBar.h"
#include "PngBitmap.h"
#include "SoftKeyMenu.h"
#include "SystemBase.h"
#include "VantorV70BSys.h"

// The Caldex look beyond the shared tables: the input line's width (the Caldex layout's 17th
// value) and the colour of a lit soft key (its 18th colour).
namespace CaldexLook {
extern int nInputWidth;
extern COLORREF crSoftKeyLit;
}  // namespace CaldexLook

// Lamp colours of the operator keys.
enum : COLORREF { kCaldexLampLit = 0x00FF00, kCaldexLampDark = 0x002800 };

// The core's current mode (0..7, no 3), -1 for none.
int CaldexCoreMode();

class CCaldexSys : public CSystemBase {
  DECLARE_DYNAMIC(CCaldexSys)
 public:
  explicit CCaldexSys(UINT nIDTemplate = 998);
  ~CCaldexSys() override;

  // Mode captions and lamps.
  virtual void ShowAutoMode() {}
  virtual void ShowMdiMode() {}
  virtual void ShowJogMode() {}
  virtual void ShowMpgMode() {}
  virtual void ShowIncJogMode() {}
  virtual void ShowHomeMode() {}
  virtual void ShowEditMode() {}
  virtual void InitLamps() {}
  virtual void ShowPowerOff();
  virtual void ResetRapidLamp() {}
  virtual void ShowExecuting() {}
  virtual void ShowPause() {}
  virtual void ShowReady() {}
  virtual void ShowReadyState(const int& code, const bool& on);
  virtual void SetIndicatorLamp(const int& axis, const bool& on);
  virtual void SetSoftKey(int index, const wchar_t* text, const bool* unused, const bool& pressed);
  virtual void SetSideKey(int, const wchar_t*, const bool*, const bool&) {}
  virtual void ShowPage() {}
  virtual void CreateKeys() {}
  virtual void SwitchSystem() {}
  virtual void CreatePages() {}
  virtual int PlaceInputLine();
  virtual void OpenPopup(CWnd* anchor, const wchar_t* title, const wchar_t* prompt, bool withInput, bool centred);
  virtual bool IsPopupOpen() { return false; }
  virtual void ClosePopup() {}
  virtual void ClearInput() {}
  virtual void PopupChar(wchar_t) {}
  virtual void RouteChar(wchar_t) {}
  virtual CString GetInputText() { return CString(); }
  virtual CString GetPopupText() { return CString(); }
  virtual int SetPopupText(const wchar_t*) { return 0; }
  virtual void PopupEditKey(wchar_t) {}
  // The open popup's field takes letters too (a search text), not only a number.
  virtual void SetPopupLetters(bool) {}
  virtual void RefreshSoftKeys() {}
  virtual void LayoutInputLine() {}
  virtual bool SoftKeyBack(std::string&) { return false; }
  virtual bool IsAtRootMenu() { return false; }
  virtual void PressSoftKey(const int&) {}
  virtual bool OnSoftKey(const int&, std::string&, int&) { return false; }
  virtual void SetSoftKeyLamp(int, const bool&) {}

  CCtrlPrgEdit* GetProgramEditor() override;
  bool IsFileOpened() override;
  void GetCurrentProgram(wchar_t* path, wchar_t* name) override;
  void SetCurrentProgramName(const wchar_t* name) override;
  void SettleOpenProgram() override;
  bool SettleBeforeClose() override;
  void ShowImportedProgram(const std::vector<std::wstring>& lines, bool stored) override;
  void OnProgramStored() override;
  void GetChildRect(int* left, int* top, int* right, int* bottom) override;
  void GetPanelSize(int* width, int* height) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Power, emergency stop and cycle keys.
  void OnPowerOn();
  void OnPowerOff();
  void OnEmergencyStop();
  void OnCycleStop();
  void OnCycleStart();

  // Keys: one character into the panel, the multi-tap step, a character key by its table row.
  void CharKey(wchar_t c);
  void MultiTapKey(const caldexkeys::CharKey& key);
  void TypeKey(const caldexkeys::CharKey& key);
  void OnModeKey(const caldexkeys::ModeKey& key);
  // Soft key k (1..8), the left soft key, the page keys, cursor and edit keys.
  void OnSoftKeyPressed(int k);
  void OnSoftKeyLeft();
  void OnPageKey(int id);
  void OnCursorKey(int id);
  void OnEditChar(wchar_t c);
  void OnHomeEnd();
  void OnBackSpace();
  void OnReset();
  // RESET (the key or the hardware panel's code) took the MDI block that went to a run off the
  // MDI page, unless it was edited since; `shown` is the page's MDI text.
  void DropRanMdiBlock(const CString& shown);
  // The alarm in force on the status line (the panel's message line); nothing once cleared.
  void ShowAlarmLine();
  void OnSwitchKey(int id);
  void OnCoolant();
  void OnRapid();
  void OverrideRapid(bool up);
  void OverrideSpindle(bool up);
  void NotifyModeChanged();
  // The hardware panel's keys, from any thread: each runs on the panel's own thread.
  void VMC2PC(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2, const uint8_t* state) override;
  void RunExternalKey(int code, uint8_t state);
  void OnSysNotify(UINT message, WPARAM wParam, LPARAM lParam);
  void OnRunState(bool running);
  // The programmed feed's form (per revolution or per minute) from the modal codes in force and
  // the mode, to the pages that show it.
  void ShowFeedForm();
  // The page of the page index (1..3), else null.
  CCaldexPage* CurrentPage();
  // Ticks of the multi-tap clock (test builds may set it).
  long TapClock();
  // Sets lamp k (0..23) lit or dark and redraws it.
  void SetLamp(int k, bool lit);
  bool IsLampLit(int k) const;
  CCtrlButtonCustom* Key(int id);

#ifdef LATHE_PANEL_TEST
  int TestCommand(const std::wstring& command, int arg, std::wstring& answer) override;
  void DescribeForTest(std::wstring& out) override;
  void DescribeMonitor(std::wstring& out);
  // The last key release reported by a key button (its lParam), -1 before any.
  LPARAM m_lastRelease = -1;
#endif

  CPngBitmap m_background;
  std::map<unsigned, std::pair<HGLOBAL, IStream*>> m_pngStreams;
  uint8_t m_refFlags[3] = {0, 0, 0};
  CString m_emergencyImages[2];
  CEmergencyStopKey m_emergencyKey;
  CBitmapButton m_btnPowerOn, m_btnPowerOff, m_btnCycleStart, m_btnCycleStop;
  // Every key button of the dialog by control id (keyboard, soft keys, function and operator keys).
  std::map<int, std::unique_ptr<CCtrlButtonCustom>> m_keys;
  CCtrlStaticDisplay m_lamps[24];
  CCaldexPos* m_pPosPage = nullptr;
  CCaldexPrg* m_pPrgPage = nullptr;
  CCaldexOffset* m_pOffsetPage = nullptr;
  int m_nPageIndex = 0;
  int m_nShift = 0;
  MdiRanBlock m_mdiRan;
  CCaldex5Title* m_pTitlePage = nullptr;
  CCaldex5Status* m_pStatusPage = nullptr;
  CCtrlEdit m_inputLine;
  CModeBar m_modeBar;
  CCtrlMenuBar m_softKeyBar;
  CSoftKeyMenu m_menu;
  CDialogFontScaler m_panelScaler;
  RECT m_screenRect = {0, 0, 0, 0};
  int m_nDialogId;
  int m_nBackgroundId = 0;
  long m_nLastTapTime = 0;
  int m_nTapIndex = 0;
  int m_nLastKeyId = 0;
  CCtrlStaticKey m_pictureKeys[3];
  std::wstring m_modalText;  // the core's last modal codes

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A command of the panel's keys; false when the id is none of this panel's.
  virtual bool OnKeyCommand(int id);
  afx_msg void OnPaint();
  // The knobs' names and the core's rates under their pictures, repainted.
  void ShowOverrideCaptions();
  // The soft key (0..7) whose label in the soft-key bar holds a click (a point of the bar's or
  // the panel's own message), or -1.
  int SoftKeyAtLabel(HWND hwnd, LPARAM point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  CBrush m_dialogBrush;
};

// The lamp index (0..23) of a key's control id; -1 for a key without a lamp.
int CaldexLampOfKey(int id);
