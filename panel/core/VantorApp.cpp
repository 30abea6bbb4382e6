#include "VantorApp.h"

BEGIN_MESSAGE_MAP(CVantorApp, CWinApp)
END_MESSAGE_MAP()

CVantorApp::CVantorApp() : CWinApp(nullptr) {}

BOOL CVantorApp::InitInstance() {
  CWinApp::InitInstance();
  return TRUE;
}

// Made before every other static object of the plug-in (the look tables and fonts), so it is
// destroyed after them at unload.
CVantorApp theApp __attribute__((init_priority(1000)));
