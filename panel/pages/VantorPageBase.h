// CVantorPageBase: base of the Vantor screen pages, modeless child dialogs of the panel from the
// plug-in's dialog templates. The panel sets the owner pointer (full pages) before it creates
// the window; OnInitDialog re-fonts the page from its own template at scale 96 and, with the
// header flag set before creation, adds the header bar (control 9001).
//
// Pages never poll: the panel pushes values and keys into them through their operations.
#pragma once

#include <string>

#include "DialogFontScaler.h"
#include "KovCoordinateStatic.h"
#include "RegisteredMessages.h"
#include "afx.h"

class CVantorV70BSys;

// Dialog templates of the pages and panels.
enum VantorDialogId {
  IDD_VANTOR_V50E = 997,
  IDD_VANTOR_V70B = 998,
  IDD_VANTOR_V70C = 999,
  IDD_PAGE_POS = 1001,
  IDD_PAGE_PRG = 1002,
  IDD_PAGE_PAR = 1004,
  IDD_PAGE_OFFSET = 1005,
  IDD_PAGE_SET = 1006,
  IDD_PAGE_RUNINFO = 1008,
  IDD_PAGE_SUBPOS = 1009,
  IDD_PAGE_RUNINFO_V50 = 1010,
  IDD_PAGE_TITLE = 1011,
  IDD_PAGE_STATUS = 1012,
  IDD_PAGE_PRG_MDI = 1013,
  IDD_PAGE_POPUP = 1014,
  IDD_VANTOR_V70I = 1015,
  IDC_PAGE_HEADER = 9001,
};

class CVantorPageBase : public CDialog {
  DECLARE_DYNAMIC(CVantorPageBase)
 public:
  explicit CVantorPageBase(UINT nIDTemplate);
  ~CVantorPageBase() override;

  // SetWindowPos with exactly these arguments, after laying out the header bar when there is one.
  BOOL PlacePage(CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  // Cell (0, 0) of the header bar; nothing without the header flag.
  void SetHeaderTitle(const wchar_t* text);
  // Side soft key n (1..8) of the V70I panel.
  virtual void OnSoftKey(const int& n);
  // A list of the page reports a cell edit or check box (WM_LC_EDIT_END, WM_LC_CHECKBOX_CLICKED).
  // The base frees the record after this returns, so a page that ignores the message, or
  // handles it, never leaks or double-frees it.
  virtual void OnListCellEvent(UINT message, const ListCellEvent& event, HWND list);
  // The run-information page's feed caption for the current mode, written there and returned;
  // in MPG mode and before any mode it stays (null).
  const wchar_t* ShowFeedLabelOfMode();

#ifdef LATHE_PANEL_TEST
  // Test builds: "view=..." and the page's cells as lines "row,col<TAB>text<TAB>fg<TAB>bg".
  virtual void DescribeForTest(std::wstring& out);
#endif

  CVantorV70BSys* m_pOwner = nullptr;
  CDialogFontScaler m_scaler;
  UINT m_nDialogId;
  bool m_bHeader = false;
  bool m_bInputLevel = false;
  CKovCoordinateStatic m_header;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The shared colour handler of the pages and the panel: screen-coloured dialog background,
// white transparent static text. One brush for all, made on first use. Null for other kinds of
// control: the caller then answers with its dialog's own handler.
HBRUSH VantorPageCtlColor(CDialog* dlg, CDC* pDC, CWnd* pWnd, UINT nCtlColor);
