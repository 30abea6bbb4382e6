// CVantorV70BSys: the V70B panel (model 1, dialog 998) and the base of the other Vantor panels.
// One modeless dialog: the panel picture, the LCD screen on which the pages are placed, the
// keyboards and the operator panel. This holds the start-up, the pages and the operations the
// pages and the plug-in's exports use; the keys arrive with the panel's key handling.
#pragma once

#include <map>
#include <vector>
#include <memory>
#include <string>

#include "ButtonEx.h"
#include "CtrlEdit.h"
#include "CtrlStaticKey.h"
#include "CustomButton.h"
#include "MdiRanBlock.h"
#include "PanelHandlers.h"
#include "PngBitmap.h"
#include "SystemBase.h"
#include "VantorPar.h"
#include "VantorSet.h"
#include "VantorSubPos.h"

class CVantorPos;
class CVantorPrg;
class CVantorOffset;
class CVantorRuninfo;
class CVantorTitle;
class CVantorStatus;

enum { IDC_PANEL_INPUT_LINE = 1049, IDC_PANEL_LAMP_X = 4000 };

// The decimal point as the panel hands it to its pages and input line (46 is DEL there).
enum : wchar_t { kDecimalPoint = 5001 };

// A PC key's meaning on the panel: a typed character (*ch) or an MDI key's command (*key).
// False for keys the panel does not map.
// `shift`: the PC SHIFT key is down.
bool PcKeyAction(UINT vk, bool shift, wchar_t* ch, int* key);

// PageIndex: the page the panel shows.
enum VantorPageIndex { PAGE_POS = 1, PAGE_PRG = 2, PAGE_OFFSET = 3, PAGE_PAR = 4, PAGE_SET = 6 };


// The emergency-stop key: a picture key on the panel's colour that reports its click to the
// panel as a command (the key's post-click member).
class CEmergencyStopKey : public CCtrlStaticKey {
 public:
  void SetUp(COLORREF background) {
    m_crBackground = background;
    m_bPostClick = 1;
  }
};

// How an MDI key (2001 to 2052, 3000 to 3005) is drawn: look fonts of its two captions, key
// colour index, caption layout style (-1: one caption over the whole key) and arrow direction
// (0: none, 2 right, 3 left).
struct MdiKeyLook {
  int fontA = 2, fontB = 3;
  int color = 0;
  int style = -1;
  int arrow = 0;
};
MdiKeyLook MdiKeyLookOf(int id);

class CVantorV70BSys : public CSystemBase {
  DECLARE_DYNAMIC(CVantorV70BSys)
 public:
  explicit CVantorV70BSys(UINT nIDTemplate = IDD_VANTOR_V70B);
  ~CVantorV70BSys() override;

  virtual void InitLamps();
  virtual void ShowPowerOff();
  virtual void ShowPowerOn();
  virtual void ShowAlarm(const unsigned* number, const uint8_t* raised);
  virtual void SetReferenceLamp(const int* axis, const uint8_t* on);
  virtual void SetSoftKeyLabel(int index, const wchar_t* text, const bool* active, const bool* selected);
  virtual void SetSideKeyLabel(int index, const wchar_t* text, const bool* active, const bool* selected);
  // A program run started (true) or ended; panels with a run lamp light it.
  virtual void ShowRunState(bool running);
  // Shows the page of m_nPageIndex (while powered) and hides the others.
  virtual void ShowPage();
  virtual void CreateKeys();
  virtual void SwitchSystem();
  virtual void CreatePages();
  virtual int PlaceInputLine();
  virtual void OpenPopup(int kind, const wchar_t* prompt, int withInput);
  virtual bool IsPopupOpen();
  virtual void ClosePopup();
  virtual void ClearPopupInput();
  virtual void PopupChar(const wchar_t* code);
  virtual void RouteChar(wchar_t code);
  virtual CString GetPopupInput();
  virtual CString GetPopupText();
  virtual void SetPopupText(const wchar_t* text);
  virtual void ReplacePopupChar(wchar_t code);

  // Operator panel handlers, also run by the hardware panel's keys.
  void OnPowerOn();
  void OnPowerOff();
  void OnEmergencyStop();
  void OnPosKey();
  void OnPrgKey();
  void OnOftKey();
  void OnSetKey();
  void OnEditMode();
  void OnAutoMode();
  void OnMdiMode();
  void OnRefMode();
  void OnJogMode();
  void OnMpgMode();
  void OnStepMode();
  // Step keys x1..x1000 (index 0..3): step size in STEP mode, rapid override otherwise.
  void OnStepKey(int index);
  void OnStep1000Key() { OnStepKey(3); }
  void OnSpindleCW();
  void OnSpindleStop();
  void OnSpindleCCW();
  // Spindle (spindle true) or feed override one step of 10 % up or down, within 0 % to 150 %.
  void OnOverride(bool spindle, bool plus);
  void OnRapidOverride(bool plus);
  // The dials show the overrides the core holds.
  void UpdateDials();
  // Single block, block skip, optional stop, dry run, auxiliary lock, machine lock (by key id).
  void OnSwitchKey(int id);
  void OnCoolant();
  void OnRapid();
  void OnToolChange();
  void OnProgramZero();
  void OnReset();
  // RESET (the key or the hardware panel's code) took the MDI block that went to a run off the
  // MDI page, unless it was edited since; `shown` is the page's MDI text.
  void DropRanMdiBlock(const std::wstring& shown);
  void OnFeedHold();
  // One character to the open popup or the current page (codes: see the pages).
  void InputChar(wchar_t ch);
  // A multi-letter key: its first letter, or within a second of the last press the next one in
  // place of the last typed.
  void TypeLetterKey(const std::vector<wchar_t>& letters);
  // An MDI keyboard key (soft, letter, digit, edit, cursor and page-scroll keys); false when the
  // id is none of them.
  bool OnMdiKey(int id);
  // The hardware panel's key codes, from any thread (the host's serial listen thread calls it):
  // each runs on the panel's own thread, in the order the codes arrive.
  void VMC2PC(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2, const uint8_t* state) override;
  void RunExternalKey(int code, uint8_t state);
  // A mouse press on a key: false while it must not act (no power); otherwise it ends the
  // multi-tap of another key.
  bool KeyTakesPress(int id);
  // A key of this id is about to act: the multi-tap of another key ends.
  void NoteKeyPress(int id);
  // The host offers every message of its pane here: PC keys map to the MDI keys, press-and-hold
  // jog runs from the mouse, a click on another key ends the multi-tap.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The LED of an operator key as it is shown.
  bool GetKeyLed(int id);

  // Cycle start (key, hardware panel and the host's WM_SYS_CYCLE_START): resumes a held run, or
  // analyses the program (AUTO) or the MDI text (MDI) and starts it when the core accepts it.
  void OnCycleStart();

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

#ifdef LATHE_PANEL_TEST
  // Test builds: page index, popup, font, the pages' window handles and their descriptions.
  void DescribeForTest(std::wstring& out) override;
#endif

  CPngBitmap m_panelImage;
  CStatic m_axisLamps[4];
  HBITMAP m_hLampOff = nullptr;
  HBITMAP m_hLampOn = nullptr;
  CString m_emergencyImages[2];  // "eb_down", "eb_up"
  CEmergencyStopKey m_emergencyKey;
  CBitmapButton m_btnPowerOn, m_btnPowerOff, m_btnCycleStart, m_btnCycleStop;
  CVantorPos* m_pPosPage = nullptr;
  CVantorPrg* m_pPrgPage = nullptr;
  CVantorOffset* m_pOffsetPage = nullptr;
  CVantorPar m_parPage;
  CVantorSet m_setPage;
  int m_nPageIndex = PAGE_POS;
  int m_bChgState = 0;
  CVantorTitle* m_pTitlePage = nullptr;
  CVantorStatus* m_pStatusPage = nullptr;
  CCtrlEdit m_inputLine;
  CVantorRuninfo* m_pRuninfoPage = nullptr;
  CVantorSubPos m_subPosPage;
  CDialogFontScaler m_panelScaler;
  RECT m_screenRect = {0, 0, 0, 0};
  int m_nDialogId;
  int m_nPanelImageId = 0;
  // Operator and page keys present in the dialog, by control id.
  std::map<int, std::unique_ptr<CCustomButton>> m_keys;
  CFont m_keyFont;
  CFont m_keyFonts[5];  // look fonts 1 to 4 with Chinese glyphs (0 unused)
  std::map<int, std::unique_ptr<CButtonEx>> m_mdiKeys;
  // Override dials 1041 (spindle), 1042 (rapid), 1043 (feed) and the picture each shows.
  CCtrlStaticKey m_imageKeys[3];
  CString m_dialImages[3];
  int m_lastLetterTick = 0;
  int m_nLetterIndex = 0;
  int m_nLastLetterKey = 0;
  COLORREF m_keyColors[5] = {0xB9B999, 0xE0E2DA, 0xDEE2E3, 0xC1C2C6, 0xAAE70C};
  // What the emergency-stop key shows: pressed (the core reports the stop active).
  bool m_bEStopDown = true;
  // The control bound to the spindle-jog key member, which EDIT, AUTO and JOG darken.
  int m_nSpindleJogKeyId = 3015;
  // Mode keys of a derived panel that every mode key darkens too.
  std::vector<int> m_otherModeKeys;
  // The core reports a program moving the axes (between its run-state notices).
  bool m_bRunning = false;
  MdiRanBlock m_mdiRan;
  // The line the run is on (the core's last line notice), -1 with no run under way: a text
  // reloaded during a held run shows it again, since the resumed block tells no line.
  int m_nRunLine = -1;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The controller core's notices (SysNotify) go to the pages; each text is given back once.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnSysNotify(UINT message, WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void ResetControllerState();
  void PaintCaptions(CDC* dc);
  void MakeKeyFonts();
  void LoadKeyPictures();
  // Key and caption font of look font `look` (1 to 4), in a face with Chinese glyphs.
  CFont* KeyFont(int look);
  void SetKeyLed(int id, bool on);
  struct ModeKey;
  void SelectMode(const ModeKey& key, bool evenWhenSame = false);
  static ModeKey JogModeKey();
  void TellPageModeChanged();
  void ReplaceLast(wchar_t ch, bool* replaced);
  UINT InputLineCode(wchar_t ch) const;
  // Milliseconds (the C clock); test builds may set it.
  int Clock();
};
