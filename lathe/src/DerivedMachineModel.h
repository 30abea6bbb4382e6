// The host's scene model on the engine's CMachineModel. This start-up form owns the model mutex
// hand-over to the controller core and the lasting tool-overlay switch; the scene hooks arrive
// with the scene loading.
#pragma once
#include <windows.h>
#include <Engine.h>

class CDerivedMachineModel : public CMachineModel {
 public:
  CDerivedMachineModel();
  ~CDerivedMachineModel() override;

  // Set once the splash dialog's load thread has built the scene.
  volatile bool sceneLoaded = false;
  // The tool overlay is folded; written back to [MODEL] toolbarhide when the model goes.
  bool m_bToolbarHide = false;
  // The popup render window once the view created it.
  HWND m_hRenderWnd = nullptr;
  // The coolant particle system switch (the particles arrive with the scene load).
  void CoolantOn(bool on) { m_bCoolantOn = on; }
  bool IsCoolantOn() const { return m_bCoolantOn; }

 private:
  volatile bool m_bCoolantOn = false;
};
