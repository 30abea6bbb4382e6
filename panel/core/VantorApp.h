// The plug-in's application object: one global per plug-in, made first at library load and
// destroyed last at unload. The look globals (layout, colours, fonts) are made after it and gone
// before it; the framework runs InitInstance on the first export that enters the module state.
#pragma once

#include "afx.h"

class CVantorApp : public CWinApp {
 public:
  CVantorApp();
  BOOL InitInstance() override;
  DECLARE_MESSAGE_MAP()
};

extern CVantorApp theApp;
