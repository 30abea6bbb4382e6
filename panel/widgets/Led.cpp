/*
 * Draws a row of lamps with labels and lets their states be switched. SetItemOn stores a state and
 * asks for a repaint; OnPaint later reads it and takes each lamp's place from LampRect. Nothing
 * locks m_items, so it must not be resized while another thread is in SetItemOn.
 */
#include "Led.h"

BEGIN_MESSAGE_MAP(CLed, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CLed::CLed() = default;
CLed::~CLed() = default;

void CLed::SetItemOn(int nIndex, BOOL bOn) {
  if (nIndex < 0 || nIndex >= static_cast<int>(m_items.size())) return;
  // The release store pairs with the acquire load in OnPaint and comes before the invalidation, so
  // the paint that follows finds the new state.
  __atomic_store_n(&m_items[nIndex].bOn, static_cast<BYTE>(bOn ? 1 : 0), __ATOMIC_RELEASE);
  HWND hwnd = m_hWnd;
  if (hwnd) ::InvalidateRect(hwnd, nullptr, TRUE);
}

RECT CLed::LampRect(int nIndex) const {
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const int k = static_cast<int>(m_items.size());
  const int a = k > 0 ? (client.right - client.left) / k : 0;
  const int lw = m_rcLamp.right - m_rcLamp.left, lh = m_rcLamp.bottom - m_rcLamp.top;
  RECT r;
  // Shares are whole pixels: 4 items in 100 pixels get 25 each, so a 12-pixel lamp of item 1
  // starts at 25 + 13 / 2 = 31.
  r.left = client.left + nIndex * a + (a - lw) / 2;
  r.top = client.top + 2;
  r.right = r.left + lw;
  r.bottom = r.top + lh;
  return r;
}

void CLed::OnPaint() {
  CPaintDC dc(this);
  HDC hdc = dc.GetSafeHdc();
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const int k = static_cast<int>(m_items.size());
  // CPaintDC has already validated the window, so an empty strip does not keep getting WM_PAINT.
  if (k == 0) return;
  const int a = (client.right - client.left) / k;
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, RGB(255, 255, 255));
  for (int i = 0; i < k; ++i) {
    const LedItem& item = m_items[i];
    const RECT lamp = LampRect(i);
    const COLORREF colour = __atomic_load_n(&item.bOn, __ATOMIC_ACQUIRE) ? item.crOn : item.crOff;
    {
      CBrush brush;
      brush.CreateSolidBrush(colour);
      CPen pen;
      pen.CreatePen(PS_SOLID, 1, colour);
      CScopedSelect useBrush(hdc, brush);
      CScopedSelect usePen(hdc, pen);
      if (item.nShape == 0) {
        ::Ellipse(hdc, lamp.left, lamp.top, lamp.right, lamp.bottom);
      } else if (item.nShape == 1 || item.nShape == 2) {
        ::Rectangle(hdc, lamp.left, lamp.top, lamp.right, lamp.bottom);
      }
    }
    RECT label = {client.left + i * a, lamp.bottom, client.left + i * a + a, client.bottom};
    CScopedSelect useFont(hdc, item.pFont ? item.pFont->GetSafeHandle() : nullptr);
    ::DrawTextW(hdc, item.strLabel.GetString(), item.strLabel.GetLength(), &label, DT_CENTER | DT_SINGLELINE);
  }
}
