// CCtrlPrgEdit: the part-program editor and viewer of the controller screens (program and MDI
// editors). An owner-drawn static; the text, editing rules and view arithmetic live in
// PrgEditModel (portable, tested natively), this class measures the font, paints double-buffered,
// keeps its own scroll bar and turns the model's cycle report into WM_PRGEDIT_CYCLE.
//
// Font: the owner's m_pFont is used for measuring and drawing whenever it is set (UpdateLayout
// keeps it); without one the stock OEM fixed font is used. The program pages set no font, so
// they get the fixed font as before.
#pragma once

#include <string>
#include <vector>

#include "afx.h"
#include "afxctrl.h"
#include "afxwnd.h"
#include "PrgText.h"

// <commdlg.h> maps FindText to FindTextW; the editor's search is named FindText everywhere.
#ifdef FindText
#undef FindText
#endif

// Private message to the parent: wParam = current line, lParam = its cycle code (0 for none).
#define WM_PRGEDIT_CYCLE 5023

// Control id of the editor's own scroll bar.
#define PRGEDIT_SCROLLBAR_ID 16000

class CCtrlPrgEdit : public CStatic, public PrgEditModel {
  DECLARE_DYNAMIC(CCtrlPrgEdit)
 public:
  CCtrlPrgEdit();
  ~CCtrlPrgEdit() override;

  // Text in the window's wide characters.
  void SetText(const wchar_t* text);
  void SetText(const std::wstring& text) { SetText(text.c_str()); }
  void SetLines(const std::vector<std::wstring>& lines);
  std::wstring GetText() const;
  std::wstring GetLineText(int line) const;
  int GetLineCount() const { return static_cast<int>(m_vecLines.size()); }
  // direction 0 forward, 1 backward; option bit 0: whole word.
  bool FindText(int direction, const std::wstring& text, int option = 0);
  bool FindText(const std::wstring& text, int direction) { return FindText(direction, text, 0); }
  using PrgEditModel::Clear;
  using PrgEditModel::InputKey;
  // The line a run executes: the band moves there and the window paints once its thread is free
  // (a run of short blocks moves it many times a frame); the same line again paints nothing.
  void ShowRunLine(int line);

  // Re-reads the client rectangle, places the scroll bar, measures the font and resets the view.
  void UpdateLayout();
  // Measures m_pFont (or the OEM fixed font) in a device context of the window.
  void RecalcMetrics() override;

  CScrollBar* m_pScrollBar = nullptr;
  CFont* m_pFont = nullptr;
  RECT m_rcArrow = {0, 0, 0, 0};
  CPen m_penLight, m_penShade, m_penBlack;
  CBrush m_brArrow;
  COLORREF m_crBk = RGB(0, 255, 0);
  COLORREF m_crText = RGB(0, 0, 0);
  COLORREF m_crBand = RGB(255, 168, 0);
  COLORREF m_crBandText = RGB(255, 255, 255);
  COLORREF m_crCaret = RGB(0, 0, 0);
  bool m_bScrollBar = false;

  // Colours the painting uses besides the owner's.
  static constexpr COLORREF kSelectionColor = RGB(252, 218, 165);
  static constexpr COLORREF kProtectedColor = RGB(230, 238, 246);

 protected:
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  void OnInvalidate(bool now) override;
  void OnScrollChanged() override;
  void OnCycle(int line, int code) override;

  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnMouseHWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  bool m_bLazyPaint = false;  // ShowRunLine under way: invalidate, never paint now
  void ReadClientRect();
  void PlaceScrollBar();
  HFONT DrawingFont() const;
  void DrawLineText(HDC dc, const PrgLine& line, int y);
  void DrawSelectionCells(HDC dc, std::size_t index, const PrgLine& line, int y);
  void DrawBand(HDC dc, const PrgLine& line, int y);
  void DrawArrowBox(HDC dc);
};
