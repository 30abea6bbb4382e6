// CVantorSubPage: base of the small panes (run information, title and status lines, small
// position pane): a second re-fonting pass with dialog 1008's template, a table font chosen by
// the panel, and a separator line on the left edge.
//
// The panes' rules live in the sub-page models (SubPageModel.h); the panes apply the models'
// cell changes to their tables. A table whose window or cells were never made (a template or
// window that failed to create) takes no change, so later calls on such a pane do nothing.
#pragma once

#include <string>

#include "SubPageModel.h"
#include "TitleStatic.h"
#include "VantorPageBase.h"

class CVantorSubPage : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorSubPage)
 public:
  explicit CVantorSubPage(UINT nIDTemplate);
  ~CVantorSubPage() override;

  CDialogFontScaler m_scaler2;
  CFont* m_pTableFont = nullptr;
  CPen m_penSeparator;
  bool m_bSeparator = true;

  // A change to a cell the table has: text (and colours when the change carries them), drawn at
  // once. Nothing for a table without a window or without that cell.
  static void ApplyChange(CKovCoordinateStatic& table, const vantor::CellChange& change);
  static void ApplyChange(CTitleStatic& strip, const vantor::CellChange& change);
  // Binds a dialog control to a cell table and places it; false when the control is missing.
  bool BindTable(CKovCoordinateStatic& table, UINT id, const RECT& place, CFont* font);
  // Makes an empty strip of cells on a dialog control, placed at `place`.
  bool BindStrip(CTitleStatic& strip, UINT id, const RECT& place, CFont* font, COLORREF back, COLORREF text,
                 const std::vector<vantor::StripCell>& cells);

#ifdef LATHE_PANEL_TEST
  // Lines "name row,col<TAB>text<TAB>text colour<TAB>background" (colours as 6 hex digits).
  static void DescribeTable(std::wstring& out, const wchar_t* name, CKovCoordinateStatic& table);
  static void DescribeStrip(std::wstring& out, const wchar_t* name, CTitleStatic& strip);
#endif

 protected:
  BOOL OnInitDialog() override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
