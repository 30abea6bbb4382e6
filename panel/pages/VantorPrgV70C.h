// CVantorPrgV70C: the program page of the V70C panel (dialog 1002) and the base of the V70I
// page. Three views: the program text ("本地程序"), the directory ("本地目录": a capacity line, a
// file list of name, size and time, the selected program's text beside it) and the MDI block
// ("MDI程序", on the MDI sub-page). Two soft-key levels: the view tabs, and the operations of the
// view. Typed numbers, searches and the delete confirmation go through the panel's prompt popup;
// what EOB, IN and the cursor keys then do is the pending popup action.
//
// The V70C position page embeds one more instance that only shows the running program.
#pragma once

#include "KovCoordinateStatic.h"
#include "VantorPrg.h"

// What the open popup is for.
enum PrgPopupAction {
  PRG_POPUP_NONE = -1,
  PRG_POPUP_OPEN_NEW = 0,
  PRG_POPUP_FIND_NUMBER = 1,
  PRG_POPUP_DELETE = 2,
  PRG_POPUP_FIND_TEXT = 3,
};

// The MDI block of the V70C program page (dialog 1013): its editor (control 1067).
class CVantorPrgMdiV70C : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorPrgMdiV70C)
 public:
  CVantorPrgMdiV70C();

  virtual void OnCursorDown();
  virtual void OnCursorUp();
  virtual void OnCursorLeft();
  virtual void OnCursorRight();
  virtual void InputChar(wchar_t code);
  virtual void OnPageDown();
  virtual void OnPageUp();
  virtual void ReloadEditor(const std::vector<std::wstring>* lines);
  virtual void ReplaceLastChar(wchar_t code);
  virtual void LayOut(CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  // The cursor goes off while the block is read for a run.
  void GetMdiText(std::wstring& text);

  CCtrlPrgEdit m_editor;

 protected:
  BOOL OnInitDialog() override;
};

class CVantorPrgV70C : public CVantorPrg {
  DECLARE_DYNAMIC(CVantorPrgV70C)
 public:
  CVantorPrgV70C();

  void SelectProgramInList(const int& number) override;
  void ParseProgramName(const CString& text, CString& name, int& number) override;
  bool CreateProgram(const CString& name, const int& number) override;
  void UpdateProgramCounts() override;
  void RefreshDirectory() override;
  void UpdateSoftKeys() override;
  void OnPageKeyAgain() override;
  void OnSoftKeyF1() override;
  void OnSoftKeyF2() override;
  void OnSoftKeyF3() override;
  void OnSoftKeyF4() override;
  void OnSoftKeyF5() override;
  void OnSoftKeyReturn() override;
  void OnSoftKeyExtra() override;
  void OnSoftKeyPrev() override;
  void OnCursorDown() override;
  void OnCursorUp() override;
  void OnCursorLeft() override;
  void OnCursorRight() override;
  void ShowView() override;
  void ReplaceLastChar(wchar_t code) override;
  void InputChar(wchar_t code) override;
  void OnPageDown() override;
  void OnPageUp() override;
  void OnModeChanged() override;
  void RefuseMdiKey() override;
  void OnInputKey() override;
  bool AcceptsPopupInput() override;
  void UpdateTitle() override;
  void SetAbsoluteCoord(const int& axis, const wchar_t* text) override;
  void SetMachineCoord(const int& axis, const wchar_t* text) override;
  void SetRelativeCoord(const int& axis, const wchar_t* text) override;
  void OnAutoMode() override;
  void OnAutoRunLine(const int& line) override;
  void OnMdiRunLine(const int& line) override;
  void ReloadEditor(const std::vector<std::wstring>* lines) override;
  void ShowEditorOnly(int view) override;
  void OnBufferReset() override;
  void OnMdiProgramEnd() override;
  void GetMdiText(std::wstring& text) override;
  void OnPageShown() override;
  virtual bool DeleteAndSelectNext(CString name, CString& nextName, int& nextNumber);

  // Loads a stored program into the editor without making it current.
  bool LoadProgram(CString name, int number);
  // The next (1) or previous (0) stored program becomes current.
  bool StepProgram(const int& direction);
  // The program whose number the popup holds becomes current; false when it is not stored.
  bool FindProgramFromPopup(const bool& reportMissing);
  // Opens the program of that number, or creates it, and shows its text.
  void OpenOrCreateProgram(CString numberText);
  // The popup says a typed text names no program number; the text stays for mending.
  void RefuseTypedNumber();
  void DeleteListedProgram(CString name);
  void SearchText();
  void FillFileList();
  // The current program's size cell, as the store holds it now.
  void RefreshCurrentSize();
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  CVantorPrgMdiV70C m_mdiPage;
  CString m_strDeleteName;
  bool m_bMacroEdit = false;
  int m_nPopupAction = PRG_POPUP_NONE;
  int m_nSearchDirection = 0;
  CKovCoordinateStatic m_capacity;

 protected:
  void CursorVertically(bool down);
  BOOL OnInitDialog() override;

  // Opens the panel's popup with a prompt and an input field.
  void AskInPopup(int action, const wchar_t* prompt);
  bool PopupOpen() const;
  CString PopupInput() const;
  void ClosePopup();
  CString SelectedFile();
  void Refresh();
  // The current program's text goes to the core after an edit.
  void SaveEdit();
  void SetTitleNumber(int number);
  int KeyAreaWidth() const;
  void PlaceSelf(int width);
  bool EditMode() const;
};
