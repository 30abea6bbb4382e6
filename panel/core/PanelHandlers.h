// Operator-panel handlers every panel shares whatever its key widgets: the spindle keys and the
// emergency-stop key.
#pragma once

#include <cstdint>

#include "afx.h"

class CCtrlStaticKey;

// A hardware panel key handed from another thread: wParam the key code, lParam the press state.
enum { WM_PANEL_EXTERNAL_KEY = WM_APP + 0x170 };

// The hardware panel's key codes arrive on the host's serial thread: each is posted to the panel's
// own thread, in arrival order, and runs there as the on-screen keys run. A panel without a
// window drops it.
void PostPanelKeyCode(HWND panel, uint8_t code, uint8_t state);

// The spindle keys' directions as the core counts them. An enum so that a key id or a state
// passed by mistake does not compile.
enum class SpindleKey { Stop = 0, Clockwise = 1, CounterClockwise = 2 };

// Turns (or stops) the main spindle; no power test, the core refuses what it cannot do.
void RotateSpindleFromKey(SpindleKey key);

// Toggles the core's emergency stop and shows the result on the key (downImage while the stop is
// active, upImage when released; a key without a window is left alone). Returns whether the stop
// is now active.
bool ToggleEmergencyStop(CCtrlStaticKey* key, const CString& downImage, const CString& upImage);

// A panel starts in emergency stop: the core's stop is set when it is not active yet (never
// released behind the user's back) and the key shows it. Returns whether the stop is active.
bool StartInEmergencyStop(CCtrlStaticKey* key, const CString& downImage, const CString& upImage);

// Gives the core back the text blocks a notice carries (positions, the spare text, the cutting
// times, the modal codes), once; for a panel that does not show them (yet). Other notices carry no text.
void GiveBackNoticeTexts(UINT message, WPARAM wParam, LPARAM lParam);
