/*
 * Draws captions, tick marks and the axis ruler at places worked out from the panel's live
 * controls. Each drawing function first gets its rectangles from ControlRectInPanel and draws
 * nothing if that fails, so positions follow the controls when they move.
 */
#include "PanelPaint.h"

bool ControlRectInPanel(CWnd* panel, int controlId, CRect* rect) {
  if (!panel || !panel->GetSafeHwnd()) return false;
  HWND control = ::GetDlgItem(panel->GetSafeHwnd(), controlId);
  // On failure the caller's rectangle is left unwritten, so it must not be used after a false
  // result.
  if (!control) return false;
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, panel->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
  *rect = r;
  return true;
}

namespace {

void DrawCaptionBeside(CDC* dc, const wchar_t* text, CRect r, int gap, CaptionSide side) {
  if (side == CaptionSide::Above)
    r.OffsetRect(0, -(gap + 13));
  else
    r.OffsetRect(0, r.Height() + gap);
  // Widens the band so a caption may be broader than its key: a control from x 100 to 140 gives a
  // band from 82 to 158.
  r.InflateRect(18, 0, 18, 3);
  dc->DrawText(text, -1, &r, DT_CENTER);
}

}  // namespace

void DrawControlCaption(CWnd* panel, CDC* dc, const wchar_t* text, int controlId, int gap, CaptionSide side) {
  CRect r;
  if (!dc || !text || !ControlRectInPanel(panel, controlId, &r)) return;
  DrawCaptionBeside(dc, text, r, gap, side);
}

void DrawGroupCaption(CWnd* panel, CDC* dc, const wchar_t* text, int firstId, int lastId, int gap, CaptionSide side) {
  CRect first, last;
  if (!dc || !text || !ControlRectInPanel(panel, firstId, &first) || !ControlRectInPanel(panel, lastId, &last)) return;
  // Both controls are known to exist here, since their rectangles were found above; a hidden one
  // still has a rectangle, so visibility needs its own test.
  for (int id : {firstId, lastId})
    if (!::IsWindowVisible(::GetDlgItem(panel->GetSafeHwnd(), id))) return;
  CRect both;
  both.UnionRect(&first, &last);
  // The band is as high as one key: two keys one above the other keep the first key's height.
  both.bottom = both.top + first.Height();
  DrawCaptionBeside(dc, text, both, gap, side);
}

void DrawTickMark(CWnd* panel, CDC* dc, int controlId) {
  CRect r;
  if (!dc || !ControlRectInPanel(panel, controlId, &r)) return;
  const int x = r.left + r.Width() / 2;
  dc->MoveTo(x, r.top + 25);
  dc->LineTo(x, r.top + 33);
}

void DrawAxisRuler(CWnd* panel, CDC* dc, const wchar_t* label, int firstLampId, int lastLampId) {
  CRect first, last;
  if (!dc || !ControlRectInPanel(panel, firstLampId, &first) || !ControlRectInPanel(panel, lastLampId, &last)) return;
  const int x0 = first.left + first.Width() / 2;
  const int x1 = last.left + last.Width() / 2;
  dc->MoveTo(x0, first.top + 33);
  dc->LineTo(x1, first.top + 33);
  if (label && *label) {
    // The band's lower edge is the ruler line itself, so the label stands just above it.
    CRect band(x0, first.top + 13, x1, first.top + 33);
    dc->DrawText(label, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}
