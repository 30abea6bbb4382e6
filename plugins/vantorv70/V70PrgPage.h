// The V70 panel's program page: the directory of the core's program store, the program text with
// its word cursor, and the MDI table in which one block is built word by word. Every edit goes to
// the core at the cursor's (line, item) and is written to the program file at once.
#pragma once

#include <string>
#include <vector>

#include "CtrlListCustomized.h"
#include "EditStatic.h"
#include "HeadStatic.h"
#include "PrgUnsaved.h"
#include "V70MdiTable.h"
#include "V70Pages.h"
#include "controllor.h"

// CPrgStatic: the MDI table's window: two title cells over 12 rows of 6 cells.
class CPrgStatic : public CStatic {
 public:
  struct ProgCell {
    RECT rect{};
    CString text;
  };
  void BuildCells();
  void SetCellText(int row, int column, const CString& text);
  CString GetCellText(int row, int column) const;

  COLORREF m_crBackground = 0;
  COLORREF m_crText = 0;
  CFont* m_pFont = nullptr;
  CArray<ProgCell> m_titles;
  std::vector<std::vector<ProgCell>> m_rows;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CVantorV70Prg : public CVantorV70Page {
 public:
  enum View { VIEW_TEXT = 0, VIEW_DIRECTORY = 1, VIEW_OPENED = 6, VIEW_MDI = 11 };

  CVantorV70Prg() : CVantorV70Page(IDD_V70_PRG) {}
  ~CVantorV70Prg() override;

  // Opens `name` (creating it when missing) and shows it; false (input line reset) when the core
  // refuses; number -1 opens nothing.
  bool OpenProgram(const wchar_t* name, int number, bool resetInput);
  bool CreateProgram(const std::wstring& name, int number);
  void DeleteProgram(const std::wstring& text);
  // The lines of an imported file, shown at the cursor's start; the core's buffer holds them,
  // stored or not (then unsaved, told, and stored under the current name at the next store).
  void ShowLines(const std::vector<std::wstring>& lines, bool stored);

  void OnPrgKey();
  void ShowDirectoryView();
  void ShowMdiView();
  void ShowCurrentModal();
  void ShowNextModal();
  void UpdateEditSoftKeys();
  void ShowView();
  void OnCursorDown();
  void OnCursorUp();
  void OnCursorRight();
  void OnCursorLeft();
  void OnPageUp();
  void OnPageDown();
  void OnEob();
  void OnInsert();
  void OnAlter();
  void OnDelete();
  void OnInputKey();
  // The block of the MDI table for cycle start; the table goes back to its defaults.
  std::wstring BuildMdiBlock();
  // The cycle-start reload in AUTO: the core's current program into the view.
  void ReloadFromCore();
  // The core's current program analysed for an AUTO run under the page's program name; false
  // when the core refuses it.
  bool AnalyseCurrent();
  void ResetMdiTable();
  // The machine's modal codes (the core's text), spindle speed and tool for the current modal
  // view, shown at once when it is up.
  void SetMachineModal(const wchar_t* codes);
  void SetMachineSpindleTool(int speed, int tool);
  void RefreshDirectory();
  // An imported program kept under `name`: current program, title and position page name it.
  void AdoptProgramName(const CString& name);
  // Editing needs an open program: without one the warning is shown and true returned.
  bool RefuseEditWithoutProgram();
  // The core's buffer holds an edit the store did not take: stored again when a page or mode is
  // left, and at the program's close stored or, at the trainee's word, discarded.
  void StorePendingEdit();
  void SettleProgram();
  // Before the whole program closes: false when the trainee keeps working.
  bool SettleBeforeClose();

  CEditStatic m_text;
  CHeadStatic m_head;
  CCtrlListCustomized m_list;
  CPrgStatic m_mdi;
  v70mdi::MdiTable m_table;
  int m_nProgramNumber = 0;
  CString m_strProgramName;
  bool m_bProgramOpen = false;
  int m_nLastReopened = -1;
  int m_nView = VIEW_DIRECTORY;
  std::wstring m_mdiBlock;
  PrgUnsaved m_unsaved;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  bool SettleUnsaved(bool mayKeepWorking);
  DECLARE_MESSAGE_MAP()

 private:
  std::wstring InputText() const;
  void ResetInput();
  void ShowInput(bool show);
  void SetLabels(int highlighted);
  void ParseName(const std::wstring& text, std::wstring& name, int& number) const;
  bool WarnIfProgramExists(int number, const std::wstring& name);
  void FillDirectoryList();
  void RefreshDirectoryCells();
  void UpdateDirectoryHeader();
  void ShowBlockNumber();
  void ShowEdit(const ConProgramText* lines, int line, int item);
  // Stores the core's buffer under the current name; a failure is told once per spell.
  bool WriteCurrent();
  void SetTitleProgram(const CString& name);
  void ShowTable();
};
