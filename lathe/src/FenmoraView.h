// The document's view and the render window the engine draws into. The scene is not drawn into
// the view: the view keeps a borderless popup, CRenderWnd, exactly over itself, starts the engine
// on it and opens the splash dialog that loads the scene.
#pragma once
#include <afx.h>

// Messages to the view.
#define WM_SHOW_SPLASH 2025    // open the splash dialog (scene load)
#define WM_SHOW_ANALYSIS 2026  // open the instant-analysis dialog

class CRenderWnd : public CWnd {
 public:
  // A popup of `owner`, 800 x 800 at the origin until the view sizes it; hidden until the scene is loaded.
  BOOL CreateRenderWindow(CWnd* owner);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The one render window of the program.
extern CRenderWnd g_wndRender;

// Puts the render window back directly above the frame that owns it, without activating it, when
// anything came between them. Windows keeps an owned popup above its owner; under Wine's X driver
// a click on the frame (unmanaged windows) raises the frame's X window over the popup and copies
// that order back, and a window manager stacks its managed dialogs under the unmanaged popup. The
// frame calls this whenever its own place in the stacking or its activation changes, the app's
// message loop when the keyboard focus moved inside the frame, the render window on a timer. The
// frame's other visible windows (dialogs it owns) that it came over go back above it and the
// render window too. The render window's region also leaves out the program's windows above it:
// a window manager keeps its managed dialogs under the unmanaged popup whatever the stacking says.
void KeepRenderAboveFrame(HWND frame, bool restacked);

class CFenmoraView : public CView {
  DECLARE_DYNCREATE(CFenmoraView)
 public:
  CFenmoraView() = default;
  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// Makes the 3-D device on the render window, fitted over the view, once the frame is shown and
// before it paints: the driver's first set-up then runs on the device's own thread while the
// frame and the panel paint. The splash's engine start takes this device (or makes one when this
// failed). Does nothing without a render window.
void PrepareSceneDevice();

// Stops the engine's frame loop and the controller core's threads, then releases the scene and
// its device and destroys the render window, in that order. Safe to call more than once.
void ShutdownScene();
// The splash's outcome: shows why the scene could not be loaded (the program stays usable).
void ReportSceneLoadFailure(CWnd* owner);
