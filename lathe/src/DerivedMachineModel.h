// The host's scene: the engine's machine model with the lathe's own behaviour (hooks the engine's
// frame loop calls, the controller core's callbacks, loading and switching machines).
//
// Threads: the engine's frame loop and the render window run on the user-interface thread, and
// only it draws; the splash dialog's load thread runs LoadScene, which builds every Direct3D
// object through m_runOnSceneThread (on the user-interface thread); the controller core's threads
// call the callbacks, which never draw: the redraw callback asks the loop for a frame, and the
// coolant, chips and spindle-lamp callbacks leave their latest value for the next frame to take.
// Whoever changes meshes or frames holds the model mutex (GetMutex); the load thread never waits
// for the user-interface thread while it holds it (its status texts are posted, not sent).
#pragma once
#include <afx.h>
#include <Engine.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CMachineSprinkler;
class CMachineChips;
class CMachineTool;
class CMachineToolBar;

// Messages to the splash dialog that the load step posts (never sends).
#define WM_PROGRESS_TEXT 2036    // lParam: new[]-allocated wide text for control 1343; the receiver deletes it
#define WM_PROGRESS_FAILED 2037  // the scene load stopped short; the reason is LoadError()
#define WM_PROGRESS_SYNC 2039    // sent on the dialog's own thread only: show the steps done so far now

// ---- 3-D utility routines ------------------------------------------------------------------------
// The frame named `name` (any case): a frame's sibling first, else its first child.
D3DXFRAME_EXTENDED* FindFrameByName(D3DXFRAME_EXTENDED* frame, const wchar_t* name);
void ComputeMeshBox(ID3DXMesh* mesh, D3DXVECTOR3& lower, D3DXVECTOR3& upper);
bool GetFrameMeshBox(D3DXFRAME_EXTENDED* frame, D3DXVECTOR3& lower, D3DXVECTOR3& upper);
void RenderFrameMesh(IDirect3DDevice9* device, D3DXFRAME_EXTENDED* frame, const D3DXMATRIX* modelMatrix);
void RotateFrameAboutX(D3DXFRAME_EXTENDED* frame, float angle);
void MoveButtonFrame(D3DXFRAME_EXTENDED* frame, bool in);

// One drag step of a handwheel selector whose value is `value` (radians) and whose drag turned
// by `delta`: the selector snaps into the detents pi/4, 0, -pi/4, -pi/2.
struct SelectorStep {
  float value;     // the selector's new value
  float rotation;  // how far its two frames turn
  bool report;     // the new value goes to the controller core
};
SelectorStep StepSelector(float value, float delta);

// The alarm lamp: green while all is well, dark with the power off, red blinking (0.8 s on,
// 0.2 s off) on emergency stop, over-travel or a zero feed override.
struct AlarmLampState {
  enum Action { None, GreenOff, GreenOn, RedOn, RedOff } action;
};
AlarmLampState::Action StepAlarmLamp(bool powerOn, bool alarm, float dt, float& blinkTime);

// ---- controller callbacks ------------------------------------------------------------------------
// The coolant switch the core is given unless the program names its own (the main frame's).
void __cdecl SceneCoolantCallBack(int on);
int __cdecl RedrawCallBack(double dt);
void __cdecl SoundVolCallBack(uint8_t sound, long volume);
void __cdecl SoundCtrlCallBack(uint8_t sound, int on);
void __cdecl ChipsCallBack(int on);
void __cdecl MSDirectionCallBack(const uint8_t* direction);

// Makes the tool magazine dialog (modeless, owned by `owner`, not yet shown); null on failure.
typedef CDialog* (*ToolMagazineFactory)(CWnd* owner);

class CDerivedMachineModel : public CMachineModel {
 public:
  CDerivedMachineModel();
  ~CDerivedMachineModel() override;

  // ---- hooks (slot order) ----
  bool IsHandwheelShown() override;
  void FrameMoveScene(float dt) override;
  void RenderScene() override;
  void ResizeScene(int width, int height) override;
  void RestoreDeviceObjects() override;
  bool HoverTurret(POINT pt, float& distance) override;
  void Render2D() override;
  void HoldOrResumeCycle(const bool& resume) override;
  bool ClickPart(CMeshInfo* mesh, POINT pt, const wchar_t* frame) override;
  bool DoubleClickPart(CMeshInfo* mesh, POINT pt, const wchar_t* frame) override;
  bool HitTestHandwheel(POINT pt, float& distance, bool& hit) override;
  bool ReleasePart(CMeshInfo* mesh, POINT pt, const wchar_t* frame) override;
  bool DragPart(CMeshInfo* mesh, POINT pt, const wchar_t* frame) override;
  bool SetPartCursor(CMeshInfo* mesh, POINT pt, const wchar_t* frame) override;
  void NoOpHook(WPARAM a, LPARAM b) override;
  void LostDeviceScene() override;
  void ResetDeviceScene() override;
  // A frame only when the core changed something, particles fly, an overlay folds, the door
  // slides or the alarm lamp's blink turns (the engine adds input, paint, size and its own changes).
  bool NeedsFrame(float elapsed) override;
  // The hardware panel turned a selector to `angle` (any thread): the on-screen knob shows the
  // same position from the next frame on.
  void FollowSelector(bool axis, float angle) { (axis ? m_pendantAxis : m_pendantInc).store(angle); }
  // A plug-in's start sets the core's axis and step its own way: the knobs on the screen stay
  // where they are, so the core hears their positions again.
  void RetellSelectors();

  // ---- render window ----
  LRESULT HandleSceneMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // ---- loading and switching ----
  // The device alone, made before the engine starts (see PrepareSceneDevice); InitEngine takes it.
  void PrepareDevice(HWND renderWindow);
  bool InitEngine(HWND renderWindow);
  int LoadMachineCatalogue();
  bool LoadScene(volatile LONG* steps);
  bool BuildScene(volatile LONG* steps);  // LoadScene's part that makes the device's objects
  bool LoadMachineModel(volatile LONG* steps, const wchar_t* modelPath);
  bool LoadHandwheel(const wchar_t* file);
  void PlaceHandwheelAtRack();
  void RestoreHandwheelAtRack();
  void PlaceHandwheelView();
  // False when nothing changed: the index is the current machine, or the new machine could not
  // be loaded (the previous one is then shown again and LoadError() says why).
  bool SwitchMachine(const int* index);
  void ReloadClamp(const wchar_t* fileName);
  void ApplyWorkpieceSettings(float f1, float f2, float f3, float f4, float f5, uint8_t b6, float f7);
  void PlaceToolNumberMesh();
  void ShowSpindleDirection(uint8_t direction);
  void DrawOverTravelNotice();
  void DrawTurretTip();

  // Why the last load or switch failed ("" when it did not).
  CString LoadError() const;
  // A load step: the splash's status text := the language text of `key` (posted), steps += add.
  void Status(const wchar_t* key, volatile LONG* steps, int add);
  // Every scene object and then the device go (before the render window does); idempotent.
  void ReleaseScene();

  // ---- state the rest of the host reads ----
  volatile BYTE sceneLoaded = 0;
  HWND m_hProgressWnd = nullptr;      // splash dialog that shows the load's status texts
  // Runs a part of the load on the render window's thread and gives its result (unset: on the
  // calling thread, which then is that thread).
  std::function<bool(const std::function<bool()>&)> m_runOnSceneThread;
  const wchar_t* m_pszProgPath = nullptr;
  HWND m_hRenderWnd = nullptr;
  BYTE m_heldByScene = 0;
  CDialog* m_pToolMagDlg = nullptr;
  void(__cdecl* m_pfnCoolant)(int on) = SceneCoolantCallBack;
  ToolMagazineFactory m_pfnNewToolMagazine = nullptr;  // the program's dialog
  D3DXMATRIX* m_pCurView = nullptr;
  D3DXMATRIX* m_pCurProj = nullptr;
  CString m_strToolNo, m_strToolSn;
  D3DVIEWPORT9 m_handwheelViewport{};
  CMeshInfo* m_pHandwheel = nullptr;
  CMeshInfo* m_pMachine = nullptr;
  D3DXMATRIX m_matHandwheel;
  float m_dragAngle = 0, m_axisAngle = 0, m_incAngle = 0;
  static constexpr float kNoTurn = 100.0f;  // no selector turned on the hardware panel
  std::atomic<float> m_pendantAxis{kNoTurn}, m_pendantInc{kNoTurn};
  void TurnKnobsToPendant();
  D3DMATERIAL9 m_matWpA{}, m_matWpC{}, m_matWpB{}, m_matRed{}, m_matGreen{};
  BYTE m_bTurretHover = 0;
  D3DXFRAME_EXTENDED* m_pCoolant0 = nullptr;
  D3DXFRAME_EXTENDED* m_pCoolant1 = nullptr;
  D3DXFRAME_EXTENDED* m_pAlarmLamp = nullptr;
  D3DXFRAME_EXTENDED* m_pTurret = nullptr;
  D3DXFRAME_EXTENDED* m_pLampCW = nullptr;
  D3DXFRAME_EXTENDED* m_pLampCCW = nullptr;
  D3DXFRAME_EXTENDED* m_pDoorPart2 = nullptr;
  CMachineSprinkler* m_pSprinkler = nullptr;
  CMachineChips* m_pChips = nullptr;
  CMachineTool* m_pToolOverlay = nullptr;
  CMachineToolBar* m_pTipsOverlay = nullptr;
  CMachineTexts* m_pTipTexts = nullptr;
  CMachineTexts* m_pBannerTexts = nullptr;
  // The banner's line and its extent, worked out again only when the core's text or the language
  // changes rather than every frame.
  std::wstring m_bannerSource, m_bannerLine;
  SIZE m_bannerExtent = {250, 30};
  int m_nMachineIndex = 0;
  wchar_t m_szHandwheelFile[1024] = {0};
  BYTE m_overHandwheel = 0;
  BYTE m_restore2D = 0;

  // The coolant system's switch (the coolant callback, the panel's coolant key), the chips' and
  // the spindle lamps': at once on the scene's thread, from any other at the next frame.
  void CoolantOn(bool on);
  bool IsCoolantOn() const { return m_bCoolantOn; }
  void ChipsOn(bool on);

 private:
  void SetLoadError(const CString& why);
  void TakeMachineFrames();
  void ApplyBodySwitch();
  void SetupTurretAndWorkpiece(float clampHeight);
  bool BuildMachine(int index, const wchar_t* modelPath);
  float PointAngle(D3DXFRAME_EXTENDED* part, POINT pt);
  void DragSelector(CMeshInfo* mesh, POINT pt, const char* switchName, const char* pointName, float& value,
                    bool axis);
  void OpenToolMagazine();
  // The engine's sounds, made on a thread of their own at the engine's start.
  void CreateSounds();
  static DWORD WINAPI CreateSoundsThread(LPVOID model);
  void WaitForSounds();
  HANDLE m_hSoundThread = nullptr;
  CString m_strSoundFolder;
  bool m_bCoolantOn = false;
  // What another thread switched, for the next frame: -1 nothing, else the latest value.
  std::atomic<int> m_pendingCoolant{-1}, m_pendingChips{-1}, m_pendingDirection{-1};
  bool OnSceneThread() const;
  void TakePendingSwitches();
  unsigned m_nDrawnVersion = 0;  // the core's view version the last frame showed
  bool m_bLampBlinks = false;    // the last frame found the alarm lamp blinking
  // The tool overlay's folded state, kept when the overlay goes before the model does.
  bool m_bToolbarStateKnown = false;
  int m_nToolbarState = 0;
  volatile LONG* m_pSteps = nullptr;
  volatile bool m_bClosing = false;  // the scene was released: a load still under way stops
  bool m_bCatalogueLoaded = false;
  int m_nMachineCount = 0;
  CString m_strModelPath;
  mutable CRITICAL_SECTION m_errLock;
  CString m_strLoadError;
};

extern float blinkTime;
// Bad input on a profile line reads as the safe default; these read [CLAMP<index>] posz.
float ReadClampHeightProfile(const wchar_t* progPath, int index);
float ReadClampHeightCore(int index);
