// The Caldex panel's screen pages: their own base (back pointer to the Caldex panel), the title
// line (work system, program/block/line, date, clock, login) and the one-cell status line, and
// the position, program and offset pages as the panel drives them (what the panel hands them is
// recorded; their screens come with their own classes).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "CaldexDisp.h"
#include "DialogFontScaler.h"
#include "CtrlListCustomized.h"
#include "CtrlPrgEdit.h"
#include "KovCoordinateStatic.h"
#include "PrgCoreStore.h"
#include "TitleStatic.h"
#include "afx.h"
#include "afxdlg.h"

class CCaldexSys;

class CCaldexPage : public CDialog {
 public:
  explicit CCaldexPage(UINT id) : CDialog(id), m_nDialogId(id) {}
  ~CCaldexPage() override = default;
  BOOL PlacePage(CWnd* after, int x, int y, int cx, int cy, UINT flags);
  // Records one call the panel made (test descriptions).
  void Note(const std::wstring& call);
  // The panel's LCD digits face, the page font until the panel has made it.
  CFont* LcdFont() const;

  // What the panel hands every page (recorded here; the pages proper come with their classes).
  virtual void OnSoftKeyF(int k);
  // One step of the panel's soft-key menu at key k (1..8): true when it entered a submenu.
  bool StepMenu(int k, std::string& id);
  virtual void OnSoftKeyPrev() { Note(L"prev"); }
  virtual void OnPageKey() { Note(L"page-key"); }
  virtual void OnPageKeyAgain() { Note(L"page-key-again"); }
  virtual void OnCursor(UINT vk) { Note(L"cursor " + std::to_wstring(vk)); }
  virtual void OnInputKey() { Note(L"input-key"); }
  virtual void ReplaceLastChar(wchar_t c) { Note(std::wstring(L"replace ") + c); }
  virtual void OnModeChanged() { Note(L"mode"); }
  virtual void InputChar(const wchar_t& c) { Note(L"char " + CharName(c)); }
  virtual void SetFeedOverride(const float& v) { Note(L"feed " + Num(v)); }
  virtual void SetSpindleOverride(const float& v) { Note(L"spindle " + Num(v)); }
  virtual void SetRapidOverride(const float& v) { Note(L"rapid " + Num(v)); }
  virtual void SetCoord(int kind, int axis, const wchar_t* text);
  virtual void SetCycleTime(const wchar_t* text) { Note(std::wstring(L"cycle-time ") + text); }
  virtual void SetRunTime(const wchar_t* text) { Note(std::wstring(L"run-time ") + text); }
  virtual void SetSpindleSpeed(const wchar_t* text) { Note(std::wstring(L"speed ") + text); }
  virtual void SetToolNumber(const wchar_t* text) { Note(std::wstring(L"tool ") + text); }
  virtual void ReloadEditor(const void* text) { Note(text ? L"reload" : L"reload null"); }
  virtual void OnRunLine(int line) { Note(L"run-line " + std::to_wstring(line)); }
  virtual void OnBufferReset() { Note(L"buffer-reset"); }
  // The MDI program ran to its end and is gone: the MDI editor empties.
  virtual void OnMdiProgramEnd() { Note(L"mdi-end"); }
  virtual void SetPartCount(const wchar_t* text) { Note(std::wstring(L"parts ") + text); }
  virtual void SetFeedRate(const float& v) { Note(L"feedrate " + Num(v)); }
  virtual void SetActualFeedRate(const float& v) { Note(L"actual " + Num(v)); }
  virtual void SetFeedPerRevolution(bool) {}
  static std::wstring Num(float v);
  static std::wstring CharName(wchar_t c);

  CCaldexSys* m_pSys = nullptr;
  CFont* m_pFont = nullptr;
  UINT m_nDialogId;
  std::vector<std::wstring> m_calls;
  CDialogFontScaler m_scaler;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
  CBrush m_brush;
};

// Title line: cells "G54", program/block/line, page title, date, time, login.
class CCaldex5Title : public CCaldexPage {
 public:
  CCaldex5Title() : CCaldexPage(1011) {}
  ~CCaldex5Title() override = default;
  virtual void SetCellText(const CString& text, const int& column);
  virtual void SetProgramNumber(const int& n);
  virtual void SetBlockNumber(const int& n);
  virtual void SetLineNumber(const int& line);
  virtual void SetMode(const int&) {}
  virtual void SetAlarmState(const int&, const bool&) {}
  virtual void SetToolText(const wchar_t*) {}
  virtual void SetSpindleText(const wchar_t*) {}
  virtual void SetRunState(const int&) {}
  // Writes the date and time cells from t.
  void ShowClock(time_t t);

  CKovCoordinateStatic m_table;
  int m_nProgram = 0;
  int m_nBlock = 0;
  int m_nLine = 0;
  UINT_PTR m_nTimer = 0;
#ifdef LATHE_PANEL_TEST
  // Test builds: the clock reads this instead of the time (-1: the real time).
  static long long s_testNow;
#endif

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void RewriteProgramCell();
};

// Status line: one cell, the panel's message line; tool, spindle and mode texts do not show here.
class CCaldex5Status : public CCaldexPage {
 public:
  CCaldex5Status() : CCaldexPage(1012) {}
  virtual void SetCellText(const CString&, const int&) {}
  virtual void SelectModeCell(const int&) {}
  virtual void SetSpindleText(const wchar_t*) {}
  virtual void SetToolText(const wchar_t*) {}
  // The alarm line in the alarm colours; empty gives the line back its own empty cell.
  void ShowAlarmLine(const std::wstring& text);
  CTitleStatic m_line;

 protected:
  BOOL OnInitDialog() override;
};

// The three small coordinate panes beside the position page's large table: each shows one of
// the four coordinate kinds; the view kind rotates which three. While frozen nothing is written.
class CCaldexSubPos {
 public:
  void Create(CWnd* parent, UINT firstId);
  void LayOut(int x, int y, int width, int height);
  void SetView(const int& viewKind);
  // kind: caldexdisplay::Kind; axis 0..2.
  void SetCoord(int kind, int axis, const wchar_t* text);
  CString PaneText(int pane, int row, int col);

  bool m_bFrozen = false;
  int m_nLayoutMode = 0;
  int m_nViewKind = 0;
  CKovCoordinateStatic m_panes[3];

 private:
  void Label(int pane);
};

// Position page: one coordinate kind in large digits, the three small panes beside it; soft
// keys cycle the kind and set relative axes through the core.
class CCaldexPos : public CCaldexPage {
 public:
  CCaldexPos();
  virtual void ShowView() { Note(L"view"); }
  virtual void ResetView();
  virtual void OnSoftKeyNext() { Note(L"next"); }
  void OnSoftKeyF(int k) override;
  void OnSoftKeyPrev() override;
  // POS names the page in the title, as its first soft key does (not the page left).
  void OnPageKey() override;
  void OnModeChanged() override;
  void SetCoord(int kind, int axis, const wchar_t* text) override;
  void SetFeedRate(const float& v) override;
  void SetActualFeedRate(const float& v) override;
  void SetFeedPerRevolution(bool perRevolution) override { m_feed.SetFeedPerRevolution(perRevolution); }
  void SetFeedOverride(const float& v) override;
  void SetSpindleOverride(const float& v) override;
  void SetSpindleSpeed(const wchar_t* text) override;
  void SetToolNumber(const wchar_t* text) override;
  void SetPartCount(const wchar_t* text) override;
  void SetCycleTime(const wchar_t* text) override;
  // Where the panel lays the page out (screen width and page height).
  void LayOut(int w, int h);

  CKovCoordinateStatic m_table;
  CCaldexSubPos m_sub;
  CDispF m_feed;
  CDispS m_spindle;
  CDispT m_tool;
  CDispTimer m_timer;
  CDispPtCnt m_parts;
  int m_nView = 0;  // 0 machine, 1 relative, 2 absolute, 3 distance to go
  bool m_bEnglish = false;

 protected:
  BOOL OnInitDialog() override;

 private:
  void ShowLetters();
  bool Milling() const;
};

class CCaldexMonitor;

// The MDI page (dialog 1013): one editor, the MDI text run under "O0000".
class CCaldex5PrgMdi : public CCaldexPage {
 public:
  CCaldex5PrgMdi() : CCaldexPage(1013) {}
  CCtrlPrgEdit m_editor;

 protected:
  BOOL OnInitDialog() override;
};

// Program page (dialog 1002): the core's program store as a file list with sizes, the editor of
// the current program with its status line (name, line, column), and the MDI page. Its soft keys
// act on the ids of the menu's items; every edit is stored in the core at once.
class CCaldexPrg : public CCaldexPage {
 public:
  // View codes.
  enum { kEditor = 0, kFiles = 1, kNew = 2, kMdi = 3, kMonitor = 4, kOffset = 6 };
  // What the open popup is for.
  enum { kPopupNone = -1, kPopupOpenNew = 0, kPopupDelFile = 2, kPopupDelAll = 3, kPopupSearch = 4 };

  CCaldexPrg() : CCaldexPage(1002) {}
  ~CCaldexPrg() override;
  virtual CString GetProgramName() { return m_name; }
  virtual CString GetProgramText();
  // The MDI text; reading it changes nothing.
  virtual CString GetMdiText();
  // Cycle start ran the MDI text: its cursor is off until the core empties the buffer.
  void OnMdiStarted();
  virtual void OnAutoMode() { Note(L"auto"); }
  virtual void ShowMonitor(int view);
  virtual void OnInsertKey();
  virtual void ReopenLastProgram();
  void OnSoftKeyF(int k) override;
  void OnSoftKeyPrev() override;
  void OnPageKey() override;
  void OnCursor(UINT vk) override;
  void OnInputKey() override;
  void ReplaceLastChar(wchar_t c) override;
  void OnModeChanged() override;
  void InputChar(const wchar_t& c) override;
  void ReloadEditor(const void* text) override;
  void OnRunLine(int line) override;
  void OnBufferReset() override;
  void OnMdiProgramEnd() override;
  virtual void ShowView();

  bool OpenProgram(const std::wstring& name, int number);
  bool CreateProgram(const std::wstring& name, int number);
  // A typed program number: opened when stored, else created (editor view after either).
  bool OpenOrCreateProgram(const CString& text);
  bool DeleteSelectedFile();
  void DeleteAllPrograms();
  void FillFileList();
  // An imported program stored under `name`: current, named in the status line and the title,
  // listed and picked in the file list.
  void AdoptStoredProgram(const std::wstring& name);
  // An imported text in the editor as the current program's, stored or not (then unsaved, told,
  // and stored whole under the current name at the next store).
  void ShowImported(const std::vector<std::wstring>& lines, bool stored);
  // Test builds: sets the current program and the two editors' texts.
  void SetForTest(const std::wstring& name, const std::wstring& text, const std::wstring& mdi);
  // The editor's text and the store's copy of the current program in step.
  void StoreEdit();
  // An unsaved edit stored again (a page or mode left), and at the program's close stored or,
  // at the trainee's word, discarded.
  void StorePendingEdit();
  void SettleProgram();
  // Before the whole program closes, where the trainee may also keep working: false then.
  bool SettleBeforeClose();
  bool SettleUnsaved(bool mayKeepWorking);
  // The edit's text became unsaved or stored: the status line's mark, and the file list.
  void OnStoredOrNot();

  CCtrlPrgEdit m_editor;
  CCtrlListCustomized m_files;
  CKovCoordinateStatic m_status;
  CCaldex5PrgMdi m_mdi;
  CPrgCoreStore m_store;
  CString m_name;
  int m_nNumber = 0;
  int m_nView = kEditor;
  int m_nPopup = kPopupNone;
  int m_nSearchDirection = 0;
  bool m_bEnglish = false;

  // The monitor view (CaldexMonitor.cpp): view 4 shows the monitor in the page's place, made at
  // its first showing; the page hands it the core's reports while it exists.
  void ShowMonitorWindow();
  bool MonitorShown() const;
  // The monitor once made, else null.
  CCaldexMonitor* LiveMonitor() const;
  void SetCoord(int kind, int axis, const wchar_t* text) override;
  void SetToolNumber(const wchar_t* text) override;
  void SetSpindleSpeed(const wchar_t* text) override;
  void SetFeedRate(const float& v) override;
  void SetActualFeedRate(const float& v) override;
  void SetSpindleOverride(const float& v) override;
  void SetFeedOverride(const float& v) override;
  void SetRapidOverride(const float& v) override;
  void SetPartCount(const wchar_t* text) override;
  void SetCycleTime(const wchar_t* text) override;
  void SetRunTime(const wchar_t* text) override;
  void SetFeedPerRevolution(bool perRevolution) override;
  // The core's modal codes, kept for the monitor's G-code block (also when it is made later).
  void SetModalCodes(const wchar_t* text);
  std::wstring m_modalCodes;
  // The core's last values, for a monitor made during a run (the core tells a change only).
  struct MonitorValues {
    std::wstring spindle, tool, parts, cycle, run;
    float feed = 0.0f, actual = 0.0f;
    bool feedSeen = false, actualSeen = false, perRev = false;
  } m_shown;
  CCaldexMonitor* m_pMonitor = nullptr;
  // The line the run executes last told (-1 none since the text was loaded): a monitor made or
  // shown mid-block shows it at once, not at the next block.
  int m_nRunLine = -1;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void SetCurrent(const std::wstring& name, int number);
  // The status line's program cell: the name, marked while the editor's text is not stored.
  void ShowProgramCell();
  void SelectListRow(int number);
  void ShowCaret();
  void ShowTitleCell(const wchar_t* chinese, const wchar_t* english);
  void SetTitleProgram(int number);
  void OpenFilePopup();
  void ToProgramView(bool programLevel);
  void ToOffsetView();
};

// Offset page as the panel drives it.
// Offset page (dialog 133): the tool-offset list (turning: the wear or the length set, X and Z;
// milling: H and D, geometry and wear) under the input-mode line, or the work-coordinate table
// (EXT, G54..G59); the coordinate panes beside. Values typed into the input line are set, added
// or measured with INPUT; every cell shows what the core holds afterwards.
class CCaldexOffset : public CCaldexPage {
 public:
  enum { kList = 0, kWork = 2 };
  CCaldexOffset() : CCaldexPage(133) {}
  virtual void SetView(const int& view);
  void OnSoftKeyF(int k) override;
  void OnSoftKeyPrev() override;
  void OnPageKey() override;
  void OnCursor(UINT vk) override;
  void OnInputKey() override;
  void InputChar(const wchar_t& c) override { Note(L"char " + CharName(c)); }
  // A multi-letter key pressed again in time: the input line's last character.
  void ReplaceLastChar(wchar_t c) override;
  void SetCoord(int kind, int axis, const wchar_t* text) override;
  void SetToolNumber(const wchar_t* text) override;
  // The column set (turning): its headings and its values, always together.
  void SetColumnSet(int set);
  void FillOffsetList();
  void FillWorkTable();
  void ShowTables();
  // The offset list with this column set.
  void ShowList(int set);
  // The page's name in the title.
  void ShowTitle();
  bool Milling() const;

  CKovCoordinateStatic m_mode;
  CCtrlListCustomized m_list;
  CCtrlListCustomized m_work;
  CCaldexSubPos m_sub;
  int m_nView = kList;
  int m_nSet = 0;
  int m_nInputMode = 0;  // 0 absolute, 1 incremental
  int m_nWorkRow = 2, m_nWorkColumn = 1;
  bool m_bEnglish = false;

 protected:
  BOOL OnInitDialog() override;

 private:
  // The typed value into the selected offset (or work value), set or added.
  void OffsetInput(bool add);
  void MeasureInput(int axis);
  // The work table's current value cell: measured, or set absolutely or incrementally.
  void WorkInput(bool measure, bool incremental);
  void TeachMachine();
  void ShowOffset(int row, int column);
  void ShowWork(int system, int axis);
  void SelectWork(int row, int column);
  CString Typed();
  void ClearTyped();
  // The typed value; false when it is not wholly a number the cells show whole: the trainee is
  // told and the text kept.
  bool TypedValue(double& value);
  // An entry the page does not take: told, the kept value and the typed text stay.
  void Refuse();
  // The typed text names no axis, or the cell's (axis 0 X, 2 Z; -1 a cell of no axis).
  bool LetterFits(int cellAxis);
};
