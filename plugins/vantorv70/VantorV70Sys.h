// CVantorV70SYS: the V70 panel, the one panel of the VantorV70 plug-in. A modeless dialog
// (template 1000) with the panel picture, the LCD screen on which the pages, the title row, the
// REF field, the soft-key strip and the input line are placed, the MDI keyboard, the operator
// keys, the axis lamps, the emergency stop and the power and cycle keys.
#pragma once

#include <string>

#include "ButtonEx.h"
#include "CtrlStaticKey.h"
#include "CustomButtonST.h"
#include "MainStatic.h"
#include "PngBitmap.h"
#include "SystemBase.h"
#include "TitleStatic.h"
#include "V70Pages.h"
#include "V70FixedPages.h"
#include "V70OffsetPage.h"
#include "V70ParPage.h"
#include "V70PosPage.h"
#include "V70PrgPage.h"
#include "V70SetPage.h"
#include "VantorBaseStatic.h"
#include "VantorInputCtrl.h"

enum { IDD_VANTOR_V70 = 1000 };

// The title's block number: a line without an N word (the core's -1) shows N00000, not N-0001.
std::wstring V70BlockNumberText(int number);

// The panel's global text font (soft-key strip, pages), made with the panel.
extern CFont V70TextFont;

class CVantorV70SYS : public CSystemBase {
  DECLARE_DYNCREATE(CVantorV70SYS)
 public:
  CVantorV70SYS();
  ~CVantorV70SYS() override;

  CCtrlPrgEdit* GetProgramEditor() override;
  bool IsFileOpened() override;
  void GetCurrentProgram(wchar_t* path, wchar_t* name) override;
  void SetCurrentProgramName(const wchar_t* name) override;
  void OnProgramStored() override;
  void GetChildRect(int* left, int* top, int* right, int* bottom) override;
  // The hardware panel's key codes, from the host's serial thread: posted to the panel's thread.
  void VMC2PC(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2, const uint8_t* state) override;
  // One key code on the panel's thread, as the on-screen key acts.
  void RunExternalKey(int code, uint8_t state);
  void GetPanelSize(int* width, int* height) override;
  // Import: the program page shows the file's lines; only with a current program in the core.
  bool CanImportProgram() override;
  void SettleOpenProgram() override;
  bool SettleBeforeClose() override;
  void ShowImportedProgram(const std::vector<std::wstring>& lines, bool stored) override;
  void RedrawImportedProgram() override;

  // Shows the page of m_nPageIndex (while powered) and hides the others.
  void ShowPage();
  // Soft-key cell n (0..4 for F1..F5, anything else F1) highlighted, the others plain.
  void HighlightSoftKey(int n);
  // The soft keys under the screen carry the strip's captions (the strip itself stays hidden).
  void CaptionSoftKeys(const wchar_t* const* labels);
  // PAR: the parameter page, as F4 of the first page menu opens it.
  void OnPageKeyPar();

  void OnPowerOn();
  void OnPowerOff();
  void OnEmergencyStop();
  void OnSpindleCCW();
  void OnSpindleStop();
  void OnSpindleCW();
  void OnEditMode();
  void OnAutoMode();
  void OnMdiMode();
  void OnRefMode();
  void OnStepMode();
  void OnJogMode();
  // Rate keys 3043..3046 (index 0..3): step size in STEP mode, rapid override otherwise.
  void OnRateKey(int index);
  void OnFeedOverride100();
  // Feed (false) or spindle (true) override one step of 10 % down or up, within 0 % to 150 %.
  void OnOverrideStep(bool spindle, bool up);
  // Skip, single block, dry run, MST lock, axis lock: the core toggles, the LED follows.
  void OnSwitchKey(int id);
  void OnCoolant();
  void OnRapid();
  void OnSpindleOverride100();
  void OnReset();
  // The core's alarm notice: while the core has an alarm in force, "报警" in the REF field and the
  // alarm line in the title row; taken off when none is left, or by RESET (ClearAlarm).
  void ShowAlarm(unsigned number, bool raised);
  void ClearAlarm();
  unsigned m_nAlarm = 0;
  bool m_bAlarm = false;
  // The title row's first cell as a page names itself; under an alarm it is kept for RESET.
  void SetPageTitle(const wchar_t* text);
  // The index page's soft-key labels and title (page key IND and the menu's F5 alike).
  void ShowIndexLabels();
  void OnPageKeyOft();
  void OnPageKeyGra();
  void OnPageKeySet();
  void OnPageKeyInd();

  void NotifyModeChanged();
  void OnCycleStart();
  void OnFeedHold();
  // The MDI keyboard on the page shown (letters, digits, EOB, INSERT, ALT, DEL, CHG, CAN, IN).
  void OnMdiKey(int id);
  void OnPageKeyPos();
  void OnPageKeyPrg();
  void OnSoftKey(int n);
  void OnSoftKeyPrev();
  void OnSoftKeyNext();
  void OnCursorKey(int id);
  // A character typed on the PC keyboard, by the page's rules.
  void TypeChar(wchar_t c);
  void InputLetter(wchar_t c);
  bool RefusedByMdiView();
  // The PC keyboard mapped to the panel's keys, and the keys that act while held (jog, jog
  // spindle). The host offers every message of its pane here.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CCustomButtonST* OperatorKey(int id);
  CButtonEx* MdiKey(int id);

#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
  int TestCommand(const std::wstring& command, int arg, std::wstring& answer) override;
#endif

  CPngBitmap m_panelImage;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  CStatic m_lamps[4];
  HBITMAP m_hLedOff = nullptr;
  HBITMAP m_hLedOn = nullptr;
  CString m_strEStopDown;
  CString m_strEStopUp;
  CCtrlStaticKey m_emergencyKey;
  CBitmapButton m_btnPowerOn, m_btnPowerOff, m_btnCycleStart, m_btnCycleStop;
  CButtonEx m_mdiKeys[55];
  CCustomButtonST m_opKeys[50];
  CFont m_heavyFont;
  CFont m_softKeyFont;
  CFont m_softLabelFont;  // the soft keys' captions, small enough for their keys
  CFont m_keyFont;
  CFont m_verdanaFont;
  CFont m_boldFont;
  CFont m_screenFont;
  CFont m_fixedFont;
  CVantorV70Pos m_posPage;
  CVantorV70Prg m_prgPage;
  CVantorV70Gra m_graPage;
  CVantorV70Par m_parPage;
  CVantorV70Set m_setPage;
  CVantorV70Index m_indexPage;
  CVantorV70Offset m_offsetPage;
  int m_nPageIndex = 0;
  int m_bPowered = 0;
  int m_nMenuPage = 0;
  int m_bMenuLevel = 1;
  int m_bChg = 0;
  CTitleStatic m_title;
  CVantorBaseStatic m_refField;
  CMainStatic m_softKeys;
  CVantorInputCtrl m_inputLine;
  CDialogFontScaler m_panelScaler;
  RECT m_lcdRect = {0, 0, 0, 0};

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void CreateKeys();
  void CreateFonts();
  void SetLed(int id, bool on);
  void SetPressMode(int id, int mode);
  void OnSysNotify(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowRefText();
  std::wstring m_strModeText;   // what the REF field shows without an alarm
  std::wstring m_strTitleText;  // the title's first cell the alarm text covers
  struct ModeKey;
  // evenWhenSame: power on again in the mode the core kept still lights its key and lamps.
  void SelectMode(const ModeKey& key, bool evenWhenSame = false);
};
