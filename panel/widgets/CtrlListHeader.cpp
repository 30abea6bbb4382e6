/*
 * Paints a list's column header itself, scales its height and keeps the mouse from resizing
 * columns. The layout handler lets the control compute its own size first, then changes the
 * result, so the list's rows start below the scaled header. Painting rereads the client size and
 * the captions each time, and one item structure and text buffer serve all columns in turn.
 */
#include "CtrlListHeader.h"

BEGIN_MESSAGE_MAP(CCtrlListHeader, CHeaderCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(HDM_LAYOUT, OnLayout)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CCtrlListHeader::CCtrlListHeader() : m_hdItem(), m_rcClient(), m_sizeMark(), m_szCaption() {
  m_hdItem.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_ORDER;
  m_hdItem.pszText = m_szCaption;
  m_hdItem.cchTextMax = 255;
  m_penSeparator.CreatePen(PS_SOLID, 1, RGB(153, 173, 185));
}

CCtrlListHeader::~CCtrlListHeader() {
  if (m_dcMark.GetSafeHdc()) {
    // The DC's former object goes back in before the DC is deleted, so the mark's bitmap is not
    // left selected, a state in which GDI cannot delete it.
    if (m_pOldMarkObject) m_dcMark.SelectObject(m_pOldMarkObject);
    m_dcMark.DeleteDC();
  }
  m_pOldMarkObject = nullptr;
}

void CCtrlListHeader::PreSubclassWindow() {
  CHeaderCtrl::PreSubclassWindow();
  ::GetClientRect(m_hWnd, &m_rcClient);
}

bool CCtrlListHeader::IsSwallowedMouseMessage(UINT message) {
  return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
         message == WM_MOUSEWHEEL;
}

BOOL CCtrlListHeader::PreTranslateMessage(MSG* pMsg) {
  if (pMsg && IsSwallowedMouseMessage(pMsg->message)) return TRUE;
  return CHeaderCtrl::PreTranslateMessage(pMsg);
}

// The same messages are dropped here as well: a host whose message loop never calls
// PreTranslateMessage (or a message sent straight to the window) must not resize a column either.
void CCtrlListHeader::OnMouseMove(UINT, CPoint) {}
void CCtrlListHeader::OnLButtonDown(UINT, CPoint) {}
void CCtrlListHeader::OnRButtonDown(UINT, CPoint) {}
BOOL CCtrlListHeader::OnMouseWheel(UINT, short, CPoint) { return TRUE; }

// Nothing is erased here because OnPaint fills the whole client area, which avoids flicker.
BOOL CCtrlListHeader::OnEraseBkgnd(CDC*) { return FALSE; }

LRESULT CCtrlListHeader::OnLayout(WPARAM, LPARAM lParam) {
  // Default must run first: it fills in the position and rectangle that are adjusted below.
  LRESULT result = Default();
  auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
  if (result && layout && layout->pwpos && layout->prc) {
    // The product is truncated: a height of 21 at scale 1.5 gives 31, and the rows' area then
    // starts at y + 31.
    const int cy = static_cast<int>(static_cast<float>(layout->pwpos->cy) * m_fHeightScale);
    layout->pwpos->cy = cy;
    layout->prc->top = layout->pwpos->y + cy;
  }
  ::GetClientRect(m_hWnd, &m_rcClient);
  return result;
}

void CCtrlListHeader::OnPaint() {
  CPaintDC dc(this);
  // The list resizes the header after the layout request, so the size read there may be stale.
  ::GetClientRect(m_hWnd, &m_rcClient);
  dc.FillSolidRect(&m_rcClient, m_crBk);
  CScopedSelect useFont(&dc, m_pFont);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_crText);

  const int nItems = GetItemCount();
  for (int i = 0; i < nItems; ++i) {
    CRect rcItem;
    if (!GetItemRect(i, &rcItem)) continue;
    CRect rcFill = rcItem;
    // Text is centred in this shortened rectangle, so it sits one pixel lower: for an item from 0
    // to 20 the middle is 11, not 10.
    rcFill.top += 2;
    dc.FillSolidRect(&rcFill, m_crBk);

    m_szCaption[0] = L'\0';
    // GetItem may change the structure, so pointer and size are set again for each column.
    m_hdItem.pszText = m_szCaption;
    m_hdItem.cchTextMax = 255;
    if (!GetItem(i, &m_hdItem)) m_szCaption[0] = L'\0';
    m_szCaption[255] = L'\0';
    UINT nAlign = DT_LEFT;
    if ((m_hdItem.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
      nAlign = DT_RIGHT;
    else if ((m_hdItem.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
      nAlign = DT_CENTER;
    CRect rcText = rcFill;
    dc.DrawText(m_szCaption, -1, &rcText, DT_SINGLELINE | DT_VCENTER | nAlign);

    if (m_bSeparators) {
      CScopedSelect usePen(&dc, &m_penSeparator);
      dc.MoveTo(rcItem.right - 1, rcItem.top);
      dc.LineTo(rcItem.right - 1, rcItem.bottom);
    }

    if (i == m_nMarkedItem && m_dcMark.GetSafeHdc()) {
      const int w = dc.GetTextExtent(m_szCaption, static_cast<int>(wcslen(m_szCaption))).cx;
      // This is the right edge of a centred caption: left 100, width 80 and text 40 give 100 + 20
      // + 40 = 160.
      const int x = rcItem.left + (rcItem.Width() - w) / 2 + w;
      const int y = static_cast<int>((rcItem.Height() - m_sizeMark.cy) * 0.5);
      dc.BitBlt(x, y, m_sizeMark.cx, m_sizeMark.cy, &m_dcMark, 0, 0, SRCCOPY);
    }
  }
}
