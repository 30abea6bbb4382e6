// The frame commands that act on the scene: the machine items (182-186) and the workpiece and
// clamp dialogs (49903, 49904).
#pragma once
#include <afx.h>

#define ID_WP_OPTION 49903
#define ID_CLAMP_OPTION 49904

// True when `id` is one of these commands (it was acted on when allowed).
bool HandleSceneCommand(CWnd* frame, UINT id);
// True when `id` is one of these commands; enable and check say how its menu item shows.
bool SceneCommandState(UINT id, bool& enable, bool& check);
