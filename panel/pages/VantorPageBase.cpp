/*
 * Gives the screen pages their common window behaviour: fonts scaled from the page's own template,
 * an optional header bar, list messages turned into a virtual call, and a shared colour handler.
 * m_bHeader decides at window creation whether the bar is made; PlacePage then sizes it and fills
 * in its one row of three cells before it places the page. The soft key and list handlers are
 * empty here, so a page overrides just what it needs.
 */
#include "VantorPageBase.h"

#include "VantorLook.h"
#include "VantorRuninfo.h"
#include "VantorV70BSys.h"
#include "controllor.h"

using vantor::LookColor;

IMPLEMENT_DYNAMIC(CVantorPageBase, CDialog)

CVantorPageBase::CVantorPageBase(UINT nIDTemplate) : CDialog(nIDTemplate), m_nDialogId(nIDTemplate) {}

CVantorPageBase::~CVantorPageBase() {
  if (m_header.GetSafeHwnd()) m_header.DestroyWindow();
  m_scaler.Restore();
}

// Modes 0, 1 and 2 share one label, 4 has its own, 5 and 6 share another. With no match the label
// stays null, the run-information page is left alone, and the caller can tell from the null to
// keep its old text.
const wchar_t* CVantorPageBase::ShowFeedLabelOfMode() {
  const wchar_t* label = nullptr;
  if (conSysModeCmp(2) || conSysModeCmp(0) || conSysModeCmp(1))
    label = L"编程速率:";
  else if (conSysModeCmp(4))
    label = L"单步速率:";
  else if (conSysModeCmp(5) || conSysModeCmp(6))
    label = L"手动速率:";
  if (label && m_pOwner && m_pOwner->m_pRuninfoPage) m_pOwner->m_pRuninfoPage->SetFeedLabel(label);
  return label;
}

BOOL CVantorPageBase::OnInitDialog() {
  CDialog::OnInitDialog();
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(m_nDialogId), RT_DIALOG);
  m_scaler.Apply(module, m_hWnd, m_nDialogId, 96);
  if (m_bHeader) {
    // A placeholder size; PlacePage later gives the bar the page's width and one line of height.
    CRect rc(0, 0, 100, 10);
    m_header.Create(L"", WS_CHILD | WS_VISIBLE, rc, this, IDC_PAGE_HEADER);
  }
  return TRUE;
}

BOOL CVantorPageBase::PlacePage(CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  if (!GetSafeHwnd()) return FALSE;  // a page that was never made has nothing to place
  if (m_bHeader && m_header.GetSafeHwnd()) {
    const int h = PageLayout.nLineHeight;  // header-bar height
    m_header.CreateMemoryDC(CRect(0, 0, cx, h));
    m_header.MoveWindow(0, 0, cx, h);
    m_header.ShowWindow(SW_SHOW);
    m_header.m_crBackground = LookColorRef(LookColor::Highlight);
    m_header.m_crText = LookColorRef(LookColor::Text);
    const std::vector<float> fractions = {0.6f, 0.2f, 0.2f};
    // Cells and their styles are made on the first placement. A later one passes just the column
    // shares again: of a width of 500 they stand for 300, 100 and 100.
    if (m_header.m_rows.empty()) {
      m_header.BuildGrid(fractions, 1);
      for (int c = 0; c < 3; ++c) {
        CKovCoordinateStatic::CoordCell& cell = m_header.Cell(0, c);
        cell.pFont = LookFontPtr(vantor::LookFont::Verdana);
        cell.crText = LookColorRef(LookColor::HeaderText);
        cell.format = c == 0 ? 0 : DT_RIGHT;
      }
    } else {
      m_header.RelayoutColumns(fractions);
    }
  }
  return SetWindowPos(pInsertAfter, x, y, cx, cy, nFlags);
}

void CVantorPageBase::SetHeaderTitle(const wchar_t* text) {
  if (!m_bHeader || !m_header.GetSafeHwnd()) return;
  m_header.SetCellText(CString(text ? text : L""), 0, 0);
}

void CVantorPageBase::OnSoftKey(const int&) {}

void CVantorPageBase::OnListCellEvent(UINT, const ListCellEvent&, HWND) {}

LRESULT CVantorPageBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsListCellEventMessage(message)) {
    // The record is the receiver's whatever the page does with it.
    struct Owner {
      WPARAM record;
      // Runs on every way out of the block, also when the handler throws, so an override must copy
      // whatever it wants to keep from the event.
      ~Owner() { DeleteListCellEvent(record); }
    } owner{wParam};
    if (const auto* event = reinterpret_cast<const ListCellEvent*>(wParam))
      OnListCellEvent(message, *event, reinterpret_cast<HWND>(lParam));
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

#ifdef LATHE_PANEL_TEST
void CVantorPageBase::DescribeForTest(std::wstring& out) { out += L"view=0\n"; }
#endif

HBRUSH VantorPageCtlColor(CDialog* dlg, CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  static CBrush screen;
  static COLORREF made = CLR_INVALID;
  const COLORREF back = LookColorRef(LookColor::Screen);
  // The brush is made again when the screen colour no longer matches the one it was made with.
  if (!screen.GetSafeHandle() || made != back) {
    screen.DeleteObject();
    screen.CreateSolidBrush(back);
    made = back;
  }
  if (nCtlColor == CTLCOLOR_DLG) return static_cast<HBRUSH>(screen.GetSafeHandle());
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetTextColor(RGB(255, 255, 255));
    pDC->SetBkColor(back);
    pDC->SetBkMode(TRANSPARENT);
    // The null brush paints nothing, so the dialog's background stays visible behind the text.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  (void)dlg;
  (void)pWnd;
  return nullptr;
}
