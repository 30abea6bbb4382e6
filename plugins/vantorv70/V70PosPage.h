// The V70 panel's position page: the absolute or relative view (one coordinate system in the LCD
// font with the program name and block number) or the combined view (relative, absolute, machine
// and distance to go at once), and nine run fields below them.
#pragma once

#include <string>

#include "DialogFontScaler.h"
#include "KovCoordinateStatic.h"
#include "StaticEx.h"
#include "V70Pages.h"
#include "VantorBaseStatic.h"

enum V70PosView { POS_VIEW_ABSOLUTE = 0, POS_VIEW_RELATIVE = 1, POS_VIEW_COMBINED = 2 };

// CPosStatic: the combined view: 8 rows x 4 columns of cells drawn into the persistent image.
class CPosStatic : public CStaticEx {
 public:
  struct PosCell {
    COLORREF crText = 0;
    COLORREF crBack = 0;
    RECT rect{};
    CString text;
    int flags = 1;
  };
  void BuildCells(int kind);
  void SetCellText(int row, int column, const CString& text);
  CString GetCellText(int row, int column) const { return m_cells[row * 4 + column].text; }
  void DrawAll();

  RECT m_client{};
  COLORREF m_crBackground = 0;
  COLORREF m_crText = 0;
  CFont* m_pFont = nullptr;
  PosCell m_cells[32];

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawCell(int index);
};

class CVantorV70Pos : public CVantorV70Page {
 public:
  CVantorV70Pos() : CVantorV70Page(IDD_V70_POS) {}

  void NextView();
  void ShowAbsoluteView();
  void ShowView();
  void OnModeChanged();
  void SetProgramName(const CString& name);
  // A position notice: axis 0 X, 1 Y, 2 Z.
  void SetAbsolute(int axis, const wchar_t* text);
  void SetRelative(int axis, const wchar_t* text);
  void SetMachine(int axis, const wchar_t* text);
  void SetDistanceToGo(int axis, const wchar_t* text);
  // One of the run fields (controls 1054-1060, 1038, 1039).
  void SetField(int id, const CString& text);
  // The part-count field from the core's count.
  void ShowPartCount();
  // The G-code field from the core's modal-codes notice: its motion and feed-mode groups (a
  // group the text does not carry keeps its code).
  void SetModalCodes(const wchar_t* text);
  CString FieldText(int id);

  CDialogFontScaler m_scaler;
  CPosStatic m_combined;
  CKovCoordinateStatic m_table;
  CVantorBaseStatic m_fields[9];
  int m_nView = POS_VIEW_ABSOLUTE;
  std::wstring m_gMotion = L"G01";
  std::wstring m_gFeedMode = L"G98";

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void SetTableCell(int row, int column, const wchar_t* text);
  void SetTitle(const wchar_t* text, int highlight);
};
