// CPopupWnd: the Caldex panel's small input or confirmation popup (dialog 1336): a title row, a
// prompt with an input field, and "是Yes" / "否No" under it for a confirmation. It is a child
// window of its anchor; Enter and Escape do not close it (its owner does).
#pragma once

#include "CtrlEdit.h"
#include "KovCoordinateStatic.h"
#include "afx.h"
#include "afxdlg.h"

class CPopupWnd : public CDialog {
 public:
  CPopupWnd() : CDialog(1336) {}
  // Places the popup over its anchor (centred: over the middle, with the yes/no row) or at the
  // anchor's top right corner (only title, prompt and field), and shows it.
  void Show(const wchar_t* prompt, const wchar_t* title, CWnd* anchor, bool withInput, bool centred);
  CString GetText() const { return m_input.m_strText; }
  // Where Show puts the popup for an anchor: in the client coordinates of the popup's parent.
  static RECT Placement(const RECT& anchorInParent, int clientWidth, int clientHeight, bool centred);

  CKovCoordinateStatic m_title;
  CStatic m_prompt;
  CStatic m_spare;
  CCtrlEdit m_input;
  CCtrlEdit m_input2;
  CStatic m_yes;
  CStatic m_no;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
};
