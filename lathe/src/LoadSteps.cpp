// The splash dialog's load steps. The dialog that runs them arrives with the view's work; until
// then each step has nothing to do.
#include "MainFrm.h"

UINT __cdecl AnalysisStepThread(LPVOID) { return 0; }
UINT __cdecl SceneLoadStepThread(LPVOID) { return 0; }
UINT __cdecl ProgressStepThread(LPVOID) { return 0; }
