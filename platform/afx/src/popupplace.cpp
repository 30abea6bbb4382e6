/*
 * Centres the next popup a thread activates over an anchor window. CCentreNextPopup stores the
 * anchor in thread-local state and installs a CBT hook if the thread has none; on activation
 * CentreProc uses up the anchor and passes both windows to AfxCentreWindowOver. Scopes may nest:
 * an inner one shares the outer hook and puts the previous anchor back when destroyed, so they
 * must end in reverse order, on the thread that opened them.
 */
#include "popupplace.h"

namespace {
// One anchor per thread: the hook runs on the thread that shows the popup.
thread_local HWND t_anchor = nullptr;
thread_local HHOOK t_hook = nullptr;

LRESULT CALLBACK CentreProc(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK hook = t_hook;
  if (code == HCBT_ACTIVATE && t_anchor) {
    const HWND popup = reinterpret_cast<HWND>(wParam);
    if (!(::GetWindowLongPtrW(popup, GWL_STYLE) & WS_CHILD) && popup != t_anchor &&
        ::GetAncestor(t_anchor, GA_ROOT) != popup) {
      const HWND anchor = t_anchor;
      t_anchor = nullptr;  // only the first popup; the ones it opens place themselves
      AfxCentreWindowOver(popup, anchor);
    }
  }
  return ::CallNextHookEx(hook, code, wParam, lParam);
}
}  // namespace

void AfxCentreWindowOver(HWND hWnd, HWND hAnchor) {
  RECT a, w;
  if (!::GetWindowRect(hAnchor, &a) || !::GetWindowRect(hWnd, &w)) return;
  const int width = w.right - w.left, height = w.bottom - w.top;
  int x = (a.left + a.right) / 2 - width / 2;
  int y = (a.top + a.bottom) / 2 - height / 2;
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  if (::GetMonitorInfoW(::MonitorFromWindow(hAnchor, MONITOR_DEFAULTTONEAREST), &mi)) {
    const RECT& r = mi.rcWork;
    if (x + width > r.right) x = r.right - width;
    if (y + height > r.bottom) y = r.bottom - height;
    // Left and top are clamped last, so a popup larger than the work area keeps its top left
    // corner in view.
    if (x < r.left) x = r.left;
    if (y < r.top) y = r.top;
  }
  ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CCentreNextPopup::CCentreNextPopup(HWND hAnchor) {
  if (!hAnchor || !::IsWindow(hAnchor) || !::IsWindowVisible(hAnchor)) return;
  if (!t_hook) {
    m_hHook = ::SetWindowsHookExW(WH_CBT, CentreProc, nullptr, ::GetCurrentThreadId());
    if (!m_hHook) return;
    t_hook = m_hHook;
  }
  m_bActive = true;
  m_hPrevAnchor = t_anchor;
  t_anchor = hAnchor;
}

CCentreNextPopup::~CCentreNextPopup() {
  if (m_bActive) t_anchor = m_hPrevAnchor;
  if (m_hHook) {
    ::UnhookWindowsHookEx(m_hHook);
    t_hook = nullptr;
  }
}
