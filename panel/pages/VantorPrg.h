// CVantorPrg: the program page (dialog 1002): the directory of the core's program store (header
// with counts, grid of names, file list), the program editor, the MDI editor and the run view
// with an embedded position page. The panel reads the current program's name and text (AUTO
// cycle start) and the MDI text (MDI cycle start, RESET) from here.
//
// Every change of the store goes through the core: creating, opening, deleting, and storing the
// edited text after each key. A long program's edit travels as the lines it changed.
// The rules without window code (views, names, counts, the warning text) are in PrgPageRules.
#pragma once

#include <string>
#include <vector>

#include "CtrlListCustomized.h"
#include "CtrlPrgEdit.h"
#include "HeadStatic.h"
#include "PrgCoreStore.h"
#include "PrgPageRules.h"
#include "VantorBaseStatic.h"
#include "VantorPageBase.h"
#include "VantorPos.h"
#include "VantorSubPos.h"

enum {
  IDC_PRG_PROMPT = 1064,
  IDC_PRG_EDITOR = 1065,
  IDC_PRG_HEAD = 1066,
  IDC_PRG_MDI = 1067,
  IDC_PRG_GRID = 1068,
  IDC_PRG_FILES = 1070,
};

class CVantorPrg : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorPrg)
 public:
  CVantorPrg();
  ~CVantorPrg() override;

  virtual void SelectProgramInList(const int& number);
  virtual void ParseProgramName(const CString& text, CString& name, int& number);
  virtual bool DeleteProgram(CString name);
  virtual bool CreateProgram(const CString& name, const int& number);
  virtual void UpdateProgramCounts();
  virtual void RefreshDirectory();
  virtual void UpdateSoftKeys();
  virtual void OnPageKeyAgain();
  virtual void OnSoftKeyF1();
  virtual void OnSoftKeyF2();
  virtual void OnSoftKeyF3();
  virtual void OnSoftKeyF4();
  virtual void OnSoftKeyF5();
  virtual void OnSoftKeyReturn();
  virtual void OnSoftKeyExtra();
  virtual void OnSoftKeyPrev();
  virtual void OnCursorDown();
  virtual void OnCursorUp();
  virtual void OnCursorLeft();
  virtual void OnCursorRight();
  virtual void ShowView();
  virtual void ReplaceLastChar(wchar_t code);
  virtual void InputChar(wchar_t code);
  virtual void OnPageDown();
  virtual void OnPageUp();
  virtual void OnModeChanged();
  virtual void OnInputKey();
  virtual bool AcceptsPopupInput();
  virtual void UpdateTitle();
  virtual void SetAbsoluteCoord(const int& axis, const wchar_t* text);
  virtual void SetMachineCoord(const int& axis, const wchar_t* text);
  virtual void SetRelativeCoord(const int& axis, const wchar_t* text);
  virtual void SetDistanceToGo(const int& axis, const wchar_t* text);
  virtual void OnAutoMode();
  virtual void OnAutoRunLine(const int& line);
  virtual void OnMdiRunLine(const int& line);
  // Loads a program text of the controller core (ConProgramText) into the program editor.
  virtual void ReloadEditor(const std::vector<std::wstring>* lines);
  virtual void ShowEditorOnly(int view);
  virtual void OnBufferReset();
  // The MDI program ran to its end and is gone (the core's buffer reset with wParam 1): the MDI
  // editor empties, so what is typed next starts a block of its own.
  virtual void OnMdiProgramEnd();
  virtual void GetProgramText(std::wstring& text);
  virtual void GetMdiText(std::wstring& text);
  // The page is shown again with the view it had.
  virtual void OnPageShown();

  void GetProgramName(std::wstring& name);
  void OnRunLine(int line);
  void ReopenLastProgram();
  void OnInsertKey();
  bool OpenProgram(CString name, int number, bool toFullView);
  bool OpenSelectedProgram();
  // DEL in the directory: the program the input line names, else the one under the grid's cursor.
  void DeleteTypedOrSelectedProgram();
  void ParseInputLine(CString& name, int& number);
  bool IsProgramNameShapeValid(const CString& name);
  void WarnProgramExists(const CString& name);
  void FillProgramGrid();
  void RefillProgramGrid();
  void FillFileList();
  // The current program: number 1..9999 named "O%04d"; 0 for none (empty name).
  void SetCurrentProgram(int number);
  // Another program view made `number` current: this one shows it too (0: none).
  void FollowProgram(int number);
  // The title line's program cell.
  void SetTitleProgram(int number);
  // An imported text in the editor as the current program's, stored or not (then unsaved, told,
  // and stored whole under the current name at the next store).
  void ShowImported(const std::vector<std::wstring>& lines, bool stored);
  // At the program's close an unsaved edit is stored again or, at the trainee's word, discarded.
  void SettleProgram();
  // Before the whole program closes, where the trainee may also keep working: false then.
  bool SettleBeforeClose();
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  CVantorSubPos m_subPos;
  CCtrlPrgEdit m_editor;
  CCtrlPrgEdit m_mdiEditor;
  CHeadStatic m_head;
  CVantorBaseStatic m_prompt;
  CCtrlListCustomized m_grid;
  CCtrlListCustomized m_files;
  CVantorPos m_autoPos;
  int m_nProgramNumber = 0;
  std::wstring m_strProgramName;
  bool m_bProgramOpen = false;
  int m_nView = PRG_VIEW_DIRECTORY;

  // Layout shared by the program pages, recomputed by each page's OnInitDialog.
  static int s_nDirectoryHeight;
  static int s_nHalfHeight;

 protected:
  BOOL OnInitDialog() override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // Sets the list's colours and font as the directory's lists have them.
  void SetUpList(CCtrlListCustomized& list, CFont* font);
  void SetUpEditor(CCtrlPrgEdit& editor, bool caretColour);
  int HeaderHeight() const;
  // Hides every view's windows; false for a view number the page does not have.
  bool HideViews();
  // The cursor keys in every view: the directory's grid, the MDI editor, the file list, the editor.
  enum class PrgCursor { kUp, kDown, kLeft, kRight };
  void MoveCursor(PrgCursor key);
  // During an automatic run or feed hold in AUTO the directory keeps its place.
  bool DirectoryLockedByRun() const;
  CString InputLineText() const;
  void ClearInputLine();
  void ShowInputLine();
  void MessageBoxKey(const wchar_t* key);
  bool EditorVisible() const;
  void ShowBlockOfCaret();
  // Stores the program editor's edit under the current name: the lines it changed when the
  // core's copy is known to match, else the whole text.
  void StoreEditedProgram();
  // An unsaved edit stored again (a page or mode left).
  void StorePendingEdit();
  bool SettleUnsaved(bool mayKeepWorking);
  // The edit's text became unsaved or stored: the title's mark, and the lists of stored programs.
  void OnStoredOrNot();
  // The editor now holds exactly the core's current program (or nothing the core knows).
  void MarkStored(bool coreInStep);
  // Loads the core's lines of the opened program into the program editor.
  void LoadOpened(const std::vector<std::wstring>* lines);

  // A program to edit is current; without one an edit is refused with the warning (true).
  bool HasCurrentProgram() const;
  bool RefuseEditWithoutProgram();
  // The MDI editor takes keys in MDI mode only: the view shows in other modes too, and what it
  // took there would be gone at the next mode change.
  bool MdiEditable() const;
  // A key refused by the MDI view outside MDI mode: the view's prompt names the mode to select.
  virtual void RefuseMdiKey();
  UINT InputLineCode(wchar_t ch) const;
  // INSERT with a text that is no program name: the text at the caret of the editor shown.
  void InsertTypedText(const CString& typed);

  CPrgCoreStore m_store;

 public:
  // Programs longer than this store the lines an edit changed instead of the whole text.
  static constexpr int kWholeTextLines = CPrgCoreStore::kWholeTextLines;
};
