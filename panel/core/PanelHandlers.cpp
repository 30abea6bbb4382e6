/*
 * Carries out shared panel key actions on the controller core, shows the emergency stop on its
 * key, and returns notice text blocks to the core.
 */
#include "PanelHandlers.h"

#include "CtrlStaticKey.h"
#include "controllor.h"

namespace {

void ShowStop(CCtrlStaticKey* key, bool down, const CString& downImage, const CString& upImage) {
  if (key && key->GetSafeHwnd()) key->SetImageFile(down ? downImage : upImage, TRUE);
}

}  // namespace

void PostPanelKeyCode(HWND panel, uint8_t code, uint8_t state) {
  // Posting returns at once, so the sending thread does not wait for the panel to handle the key.
  if (panel) ::PostMessageW(panel, WM_PANEL_EXTERNAL_KEY, code, state);
}

void RotateSpindleFromKey(SpindleKey key) { conOnRotateMainSpindle(static_cast<int>(key)); }

bool ToggleEmergencyStop(CCtrlStaticKey* key, const CString& downImage, const CString& upImage) {
  const bool down = conEmergencyStop();
  ShowStop(key, down, downImage, upImage);
  return down;
}

bool StartInEmergencyStop(CCtrlStaticKey* key, const CString& downImage, const CString& upImage) {
  // The core call is a toggle: made while the stop is active, it would release it. The state is
  // then read back for the image.
  if (!conIsEStop()) conEmergencyStop();
  const bool down = conIsEStop();
  ShowStop(key, down, downImage, upImage);
  return down;
}

void GiveBackNoticeTexts(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYS_ABS_POS:
    case WM_SYS_REL_POS:
    case WM_SYS_DIST_TO_GO:
    case WM_SYS_SPARE_TEXT:
    case WM_SYS_MACH_POS:
    case WM_SYS_MODAL_CODES:
      conFree(reinterpret_cast<void*>(lParam));
      break;
    case WM_SYS_CUT_TIME:
      // This notice carries two blocks, one in each parameter, and both must be freed.
      conFree(reinterpret_cast<void*>(wParam));
      conFree(reinterpret_cast<void*>(lParam));
      break;
    default:
      break;
  }
}
