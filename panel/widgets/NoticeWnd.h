// CNoticeWnd: a message read while the user goes on with what they were doing: a popup beside a
// window (the anchor: the panel) that is shown without being activated and never takes the focus
// or a key, so typing goes on reaching the window that had the keyboard. It stands while any of
// its causes lasts (Tell for a cause, Withdraw once that cause is over); a click puts it away until
// it is told again. Its window class is "PanelNotice"; its window text is the message.
#pragma once

#include <set>
#include <string>

#include "afx.h"
#include "afxwnd.h"

class CNoticeWnd : public CWnd {
 public:
  ~CNoticeWnd() override;

  // Shows `text` beside the visible part of `anchor` (owned by the anchor's top-level window),
  // for `cause`; a text already shown is replaced.
  void Tell(const void* cause, const std::wstring& text, HWND anchor);
  // `cause` is over: the notice goes once no cause is left.
  void Withdraw(const void* cause);
  bool Showing() const;

  // Where a notice of `size` stands beside `anchor` within `work` (screen coordinates): left of
  // the anchor when there is room, else right of it, top edges level; else over the anchor's
  // lower edge.
  static RECT PlaceBeside(const RECT& anchor, const RECT& work, SIZE size);

 protected:
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  bool Create(HWND owner);
  SIZE MeasureText(int width);

  std::set<const void*> m_causes;
  std::wstring m_text;
  CFont m_font;
};
