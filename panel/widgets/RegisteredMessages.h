// Notification messages of the widget library. Their numbers come from the system by name
// (RegisterWindowMessageW at module load), so they never collide with the panels' and pages'
// own WM_USER messages, and every plug-in that registers the same name gets the same number.
//
// All are sent with SendMessageW (the sender waits):
//   WM_CTRLEDIT_KILL_FOCUS, WM_CTRLEDIT_VK_ESCAPE, WM_CTRLEDIT_VK_RETURN
//       CCtrlEdit -> its m_pNotifyWnd (only when set and still a window); wParam 0, lParam 0
//   WM_LC_EDIT_END, WM_LC_CHECKBOX_CLICKED
//       CCtrlListCustomized -> its parent (else owner); wParam = new ListCellEvent*,
//       lParam = the list's HWND. The receiver owns the record and deletes it.
//   WM_LC_SCROLLDOWN      list -> parent; wParam control id, lParam signed scroll change
//   WM_LC_SETVISIBLEITEM  list -> parent; wParam control id, lParam top visible row
//   WM_LC_COMBO_SELECTION, WM_LC_SCROLLUP, WM_LC_SYNCCLICKDOWN, WM_LC_SYNCCLICKUP
//       registered only; nothing sends them.
//
// Use them with ON_REGISTERED_MESSAGE in a message map, or compare in a window procedure.
#pragma once

#include "afx.h"

extern const UINT WM_CTRLEDIT_KILL_FOCUS;
extern const UINT WM_CTRLEDIT_VK_ESCAPE;
extern const UINT WM_CTRLEDIT_VK_RETURN;
extern const UINT WM_LC_COMBO_SELECTION;
extern const UINT WM_LC_EDIT_END;
extern const UINT WM_LC_CHECKBOX_CLICKED;
extern const UINT WM_LC_SCROLLDOWN;
extern const UINT WM_LC_SCROLLUP;
extern const UINT WM_LC_SYNCCLICKDOWN;
extern const UINT WM_LC_SYNCCLICKUP;
extern const UINT WM_LC_SETVISIBLEITEM;

// The record behind wParam of WM_LC_EDIT_END and WM_LC_CHECKBOX_CLICKED. Allocated with new by
// the list; whoever handles the message deletes it (DeleteListCellEvent) before returning.
struct ListCellEvent {
  int nRow = 0;
  int nColumn = 0;
  DWORD nTag = 0;      // the row's RowData::nTag
  float fValue = 0.f;  // edit end: the text read as a number (0 when it starts with none);
                       // check box: the new state, 0 or 1
  CString strText;     // edit end: the committed text; check box: empty

#if defined(LATHE_WIDGET_TESTS) || defined(LATHE_PANEL_TEST)
  // Widget and plug-in test builds count the records alive, so a test sees one that nobody freed.
  ListCellEvent() { ++Alive(); }
  ListCellEvent(const ListCellEvent& other)
      : nRow(other.nRow), nColumn(other.nColumn), nTag(other.nTag), fValue(other.fValue), strText(other.strText) {
    ++Alive();
  }
  ListCellEvent& operator=(const ListCellEvent&) = default;
  ~ListCellEvent() { --Alive(); }
  static int& Alive() {
    static int s_alive = 0;
    return s_alive;
  }
#endif
};

// Frees the record a list message carried (null is fine). For handlers that only want to
// release it, such as a page base's default handler.
inline void DeleteListCellEvent(WPARAM wParam) { delete reinterpret_cast<ListCellEvent*>(wParam); }

// True for the two list messages whose wParam is a ListCellEvent* owned by the receiver.
inline bool IsListCellEventMessage(UINT message) {
  return message == WM_LC_EDIT_END || message == WM_LC_CHECKBOX_CLICKED;
}
