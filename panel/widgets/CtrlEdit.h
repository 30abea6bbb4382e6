// CCtrlEdit: the one-line input field of the emulated screens (the panels' input line, the
// popups' prompt field, the lists' in-place editor). The native edit control only supplies the
// window: the field keeps its own text, caret, selection and horizontal scroll and paints
// everything itself with a fixed-pitch font (character i of the visible part starts at
// i * tmAveCharWidth).
//
// Columns: m_nCaret and m_nAnchor count from the first visible character m_nFirstVisible, so
// the character before the caret is m_strText[m_nFirstVisible + m_nCaret - 1]; the caret grows
// up to m_nVisibleChars, after which the text scrolls instead.
//
// Keys arrive as panel key codes through InputChar (the panels' MDI keys; 190 and 5001 are the
// decimal point, 5000 clears and types '0'), from WM_CHAR, and as virtual keys through
// PreTranslateMessage/HandleKey (a Backspace key deletes on its key-down only; its WM_CHAR is
// dropped). Enter, Esc and loss of focus are reported to m_pNotifyWnd
// with the registered WM_CTRLEDIT_* messages (nothing is sent without one). The receiver may
// destroy the field while handling them.
#pragma once

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"

// m_nState values.
enum InputLineState {
  kInputInactive = 0,   // white, no caret
  kInputArmed = 1,      // the next typed character replaces the whole text; a click edits
  kInputEditing = 2,    // caret shown
  kInputSelecting = 3,  // a run between anchor and caret is selected
};

class CCtrlEdit : public CEdit {
  DECLARE_DYNCREATE(CCtrlEdit)
 public:
  CCtrlEdit();
  ~CCtrlEdit() override;

  // Takes one key code into the text (by m_bAlphaMode and m_nState) and redraws.
  void InputChar(UINT nCode);
  // Replaces the character before the caret by the key's (5001 stands for '.'); nothing when
  // they are equal or no character stands before the caret.
  void ReplaceLastChar(const WORD& nCode);
  void MoveCaretToEnd();
  void Backspace();
  void DeleteAtCaret();
  void DeleteSelection();
  void Clear();
  // Reads the font's metrics and the visible width in characters; call after setting m_pFont
  // and after resizing.
  void RecalcVisibleWidth();
  // Backspace, Enter, Esc, End, Home, Left, Right, Up, Down, Delete; false for other keys.
  bool HandleKey(UINT nVirtKey);
  // The visible column whose boundary lies within 2 px of x; *pFound false (and 0) when none.
  int CharIndexFromX(int x, bool* pFound) const;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  TEXTMETRICW m_tm;
  RECT m_rcClient;
  CRgn m_rgnClip;
  CPen m_penFrame;
  CString m_strText;
  BOOL m_bAlphaMode = 0;
  BOOL m_bLButtonDown = 0;
  BOOL m_bMouseTracking = 0;
  BOOL m_bDrawFrame = 0;
  CWnd* m_pNotifyWnd = nullptr;
  CFont* m_pFont = nullptr;
  COLORREF m_crEditBk = RGB(255, 255, 255);
  COLORREF m_crAltText = RGB(0, 0, 0);  // kept for the owners; the field never draws with it
  COLORREF m_crIdleBk = RGB(255, 255, 255);
  COLORREF m_crText = RGB(0, 0, 0);
  int m_nState = kInputInactive;
  int m_nCaret = 0;
  int m_nAnchor = 0;
  int m_nFirstVisible = 0;
  int m_nVisibleChars = 0;

 protected:
  void PreSubclassWindow() override;

  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnMouseLeave();
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg void OnReflectSetFocus();
  DECLARE_MESSAGE_MAP()

 private:
  void InsertChar(wchar_t ch);
  void Notify(UINT nMessage);
  void RedrawNow();
  void RedrawLater();
  void UpdateClipRegion();
  int CharWidth() const { return m_tm.tmAveCharWidth; }
  int TextLength() const { return m_strText.GetLength(); }
};
