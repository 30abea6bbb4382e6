// CKovCoordinateStatic: the cell table of the emulated screens (coordinates, modal values,
// header bars, title and status rows). Rows of cells, each with its own text, colours, font,
// DrawText format and optional icon, drawn into the persistent image of CStaticEx; the window
// only copies that image. A changed cell invalidates its rectangle (the window paints when its
// queue is empty, once for every change meanwhile); a text set again unchanged draws nothing. One cell at a time may blink (window timer 1, 1000 ms); the blink
// phase is shared by every table of the module.
//
// A cell address outside the table (row or column past its end) throws CInvalidArgException
// from the cell operations; WM_SETTEXT with such an address is ignored.
#pragma once

#include <vector>

#include "PngBitmap.h"
#include "StaticEx.h"

class CKovCoordinateStatic : public CStaticEx {
 public:
  struct CoordCell {
    COLORREF crText = 0;
    COLORREF crBack = 0;
    RECT rect{};
    CString text;
    UINT format = DT_CENTER;
    CFont* pFont = nullptr;
    CDC* pIconDC = nullptr;        // owned by the table
    CPngBitmap* pIcon = nullptr;   // owned by the table
    // What the image holds of the cell: a text set again that would look the same draws nothing.
    struct Shown {
      CString text;
      COLORREF crText = 0, crBack = 0;
      UINT format = 0;
      CFont* pFont = nullptr;
      CPngBitmap* pIcon = nullptr;
      unsigned image = 0;  // CStaticEx::m_nImage it was drawn into; 0: never drawn
    } shown;
  };

  CKovCoordinateStatic();
  ~CKovCoordinateStatic() override;

  virtual void SetCellBlink(int row, int col, bool on);
  virtual void SetCellText(const CString& text, const int& row, const int& col);
  virtual CString GetCellText(const int& row, const int& col);

  void BuildGrid(const std::vector<float>& fractions, int rows);
  void BuildEqualGrid(int rows, int cols);
  void RelayoutColumns(const std::vector<float>& fractions);
  void PaintAll(CDC* dc);
  // Outlines the client rectangle in the image (one-pixel solid pen); the next paint shows it.
  void DrawFrame(const COLORREF& colour);
  // Stretches cell (row, col) down to the bottom of the last row; the cells below it in that
  // column get empty rectangles. Throws CInvalidArgException outside the table.
  void MergeDown(const int& row, const int& col);
  void DrawCell(CoordCell& cell);

  // The cell at (row, col); throws CInvalidArgException outside the table.
  CoordCell& Cell(int row, int col);

  std::vector<std::vector<CoordCell>> m_rows;
  COLORREF m_crBackground = RGB(0, 255, 0);
  CFont* m_pFont = nullptr;
  COLORREF m_crText = 0;
  COLORREF m_crBlink = RGB(255, 0, 0);
  UINT_PTR m_nBlinkTimerId = 0;
  int m_nBlinkRow = -1;
  int m_nBlinkCol = -1;
  bool m_bMergeFirstRow = false;
  bool m_bCellFrames = false;
  bool m_bFramed = false;

  static BYTE s_bBlinkPhase;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  RECT InnerRect();
  void MergeFirstRow();
  void DrawTableFrame(HDC hdc);
  bool RowHasCells(int row) const;
  void FreeCells();
  void NoteShown(CoordCell& cell) const;
  bool LooksShown(const CoordCell& cell) const;
};
