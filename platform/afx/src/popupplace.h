// Placing the next popup window the calling thread activates (a message box, a file dialog)
// centred over an anchor window, kept inside the anchor's monitor work area. The system places
// such windows itself (at the screen's corner or centre, far from the window they belong to);
// a thread CBT hook moves the popup when it is first activated, before it is drawn.
#pragma once
#include <windows.h>

class CCentreNextPopup {
 public:
  // Nothing happens for a null, hidden or dead anchor.
  explicit CCentreNextPopup(HWND hAnchor);
  ~CCentreNextPopup();
  CCentreNextPopup(const CCentreNextPopup&) = delete;
  CCentreNextPopup& operator=(const CCentreNextPopup&) = delete;

 private:
  HHOOK m_hHook = nullptr;
  HWND m_hPrevAnchor = nullptr;
  bool m_bActive = false;
};

// Moves hWnd so that its centre is over hAnchor's centre, inside the anchor's work area.
void AfxCentreWindowOver(HWND hWnd, HWND hAnchor);
