#include "PanelPaint.h"

bool ControlRectInPanel(CWnd* panel, int controlId, CRect* rect) {
  if (!panel || !panel->GetSafeHwnd()) return false;
  HWND control = ::GetDlgItem(panel->GetSafeHwnd(), controlId);
  if (!control) return false;
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, panel->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
  *rect = r;
  return true;
}

void DrawControlCaption(CWnd* panel, CDC* dc, const wchar_t* text, int controlId, int gap, CaptionSide side) {
  CRect r;
  if (!dc || !text || !ControlRectInPanel(panel, controlId, &r)) return;
  if (side == CaptionSide::Above)
    r.OffsetRect(0, -(gap + 13));
  else
    r.OffsetRect(0, r.Height() + gap);
  r.InflateRect(18, 0, 18, 3);
  dc->DrawText(text, -1, &r, DT_CENTER);
}

void DrawTickMark(CWnd* panel, CDC* dc, int controlId) {
  CRect r;
  if (!dc || !ControlRectInPanel(panel, controlId, &r)) return;
  const int x = r.left + r.Width() / 2;
  dc->MoveTo(x, r.top + 25);
  dc->LineTo(x, r.top + 33);
}
