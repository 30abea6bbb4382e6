// CEditStatic: the V70 program page's text view. The layout and the cursor are the model's
// (V70TextView.h) with the core's item splitting; this window draws what it lays out into a
// memory bitmap and copies it on WM_PAINT.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "V70TextView.h"
#include "afx.h"
#include "afxwnd.h"

class CEditStatic : public CStatic {
 public:
  CEditStatic();
  ~CEditStatic() override;

  // A new version of the program (the core's vector, not owned; kept as a copy of its lines so
  // that a later core call cannot change what is drawn under the view).
  void SetLines(const std::vector<std::wstring>* lines);
  void Clear();
  void Reformat();
  void DrawRows();
  void SetCursor(int line, int item);
  void MoveCursorDown();
  void MoveCursorUp();
  void MoveCursorLeft();
  void MoveCursorRight();
  void PageUp();
  void PageDown();
  int CursorLine() const { return m_view.m_nCursorLine; }
  int CursorItem() const { return m_view.m_nCursorItem; }
  bool HasLines() const { return m_view.Lines() != nullptr; }
  void SetLineHighlight(bool on) { m_view.m_bLineHighlight = on; }
  bool LineHighlight() const { return m_view.m_bLineHighlight; }
  const v70text::TextView& View() const { return m_view; }

  CFont* m_pFont = nullptr;
  COLORREF m_crBackground = 0;
  COLORREF m_crText = 0;
  COLORREF m_crCursor = 0;
  COLORREF m_crCursorText = 0;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void Repaint();
  void Paint();
  v70text::TextView m_view;
  std::vector<std::wstring> m_lines;
  bool m_bHasLines = false;
  HDC m_memDC = nullptr;
  HBITMAP m_memBitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
};
