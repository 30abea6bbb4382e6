// CVantorPrg: the program page (dialog 1002): the program editor (control 1065) and the MDI
// editor (1067). What the panel reads for cycle start and import is real: the program text, the
// MDI text and the current program's name. Directory, views and keys come with the program page.
#pragma once

#include <string>

#include "CtrlPrgEdit.h"
#include "VantorPageBase.h"

enum { IDC_PRG_EDITOR = 1065, IDC_PRG_MDI = 1067 };

class CVantorPrg : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorPrg)
 public:
  CVantorPrg();
  ~CVantorPrg() override;

  virtual void InputChar(wchar_t code);
  void OnRunLine(int line);
  void SetAbsoluteCoord(const int& axis, const wchar_t* text);
  void SetRelativeCoord(const int& axis, const wchar_t* text);
  // Loads a program text of the controller core (ConProgramText) into the program editor.
  void ReloadEditor(const std::vector<std::wstring>* lines);
  void OnBufferReset();
  void ReopenLastProgram();
  void OnPageKeyAgain();
  void UpdateTitle();
  void UpdateSoftKeys();
  void ShowView();
  virtual void OnSoftKeyF1();
  virtual void OnSoftKeyF2();
  virtual void OnSoftKeyF3();
  virtual void OnSoftKeyF4();
  virtual void OnSoftKeyF5();
  virtual void OnSoftKeyPrev();
  virtual void OnSoftKeyReturn();
  virtual void OnCursorDown();
  virtual void OnCursorUp();
  virtual void OnCursorLeft();
  virtual void OnCursorRight();
  virtual void OnPageUp();
  virtual void OnPageDown();
  virtual void ReplaceLastChar(wchar_t code);
  virtual void OnInputKey();
  void OnInsertKey();
  virtual bool AcceptsPopupInput();
  virtual void OnModeChanged();
  virtual void OnAutoMode();
  virtual void GetProgramText(std::wstring& text);
  virtual void GetMdiText(std::wstring& text);
  void GetProgramName(std::wstring& name);
  // The current program: number 1..9999 named "O%04d"; 0 for none (empty name).
  void SetCurrentProgram(int number);
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  CCtrlPrgEdit m_editor;
  CCtrlPrgEdit m_mdiEditor;
  int m_nView = 0;
  int m_nProgramNumber = 0;
  std::wstring m_strProgramName;

 protected:
  BOOL OnInitDialog() override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void SetUpEditor(CCtrlPrgEdit& editor, UINT id);
};
