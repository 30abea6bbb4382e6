// Engine.dll: the 3-D engine the host draws its machine with (Direct3D 9, D3DX 9).
//
// Class chain of the scene: CSceneManager (device, cameras, lights, sounds) < CModelManager
// (meshes and their frames) < CMachineModel (behaviour, picking, highlighting, frame loop,
// model mutex). The host derives its scene from CMachineModel and overrides the hooks.
//
// Threads: the frame loop runs on the thread that called StartEngine, driven by a timer of the
// render window. It draws on demand: a tick draws only when the scene was invalidated
// (InvalidateScene, RequestFrame), the render window had mouse input, paint or a new size, or the
// NeedsFrame hook answers true (the engine's default: every tick); after half a second without a
// frame the timer slows to a few ticks a second, and input or a frame brings it back. Each frame
// it TRIES the model mutex and skips the frame when another thread holds it, so a long scene load
// never freezes the window. No other thread draws: under Wine a thread presenting on a window
// that another thread moves (a popup menu being placed) can freeze both for good. Another thread
// asks for a frame with RequestFrame, handing the time its machine moved on, which the frame
// animates by.
//
// Mesh matrices of a CMeshInfo (index 0..6), recomputed into 0 by the engine every frame:
//   main mesh (no parent):  0 = 2 x 3 x 1
//     1 user view (rotation, pan and zoom by the mouse; RotationReset clears it)
//     2 model orientation (RotationReset sets it)
//     3 scaling of the 2-D view (InitilizeScalingMatrix; RotationReset clears it)
//   child mesh:             0 = 3 x 1 x parent's 0
//     3 placement in the parent (the handwheel at its rack; RotationReset clears it)
//     1 extra local transform
//   4..6 are kept for the owner (RestoreMatrixFromOthers copies them with the rest).
// A main mesh starts with 1 and 3 the identity and 2 a three-quarter view from the front left and
// above; RestoreMatrix puts them back, RotationReset (plane) gives an exact front, top or side view.
//
// Inspection for tests: CMachineModel::GetFrameCount and RunFrameNow (one frame at once, if the
// mutex is free), CSceneManager::SetCaptureFrames / GetLastCapture / SaveLastCaptureBmp (back
// buffer read with GetRenderTargetData before Present), CMachineModel::PickAt (what a click at a
// point would pick), and the call log: EngineLog_Enable(true), then EngineLog_Take() returns and
// clears entries such as "sdPlay(0,1) @1234" (call, arguments, calling thread id) for the sound,
// highlight, camera, mesh, view and engine start/stop calls.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <string>
#include <vector>

#include "EngineRecords.h"

#ifdef ENGINE_BUILD
#define ENGINE_API __declspec(dllexport)
#else
#define ENGINE_API __declspec(dllimport)
#endif

class CMachineMesh;
class CMachineTexts;

// A loaded mesh hierarchy as the model manager keeps it.
struct ENGINE_API CMeshInfo {
  wchar_t szName[64];                   // "machine", "wheelhandle", "clamp", ...
  D3DXFRAME_EXTENDED* pFrameRoot;       // root of the frame tree
  BYTE bHidden;                         // not drawn in the main view when set
  D3DXMATRIX matMesh[7];                // see the header comment
  DWORD dwState[8];                     // free for the owner; copied with the matrices
  D3DXFRAME_EXTENDED* pPickedFrame;     // frame slot DisplayFrameName fills
  CMachineMesh* pMesh;                  // the drawable hierarchy (owned by the engine)
  CMeshInfo* pParent;                   // null for a main mesh
  BYTE bMain;                           // user rotation applies (InsertChildMesh's 4th argument)
  BYTE bOwnView;                        // drawn by its owner in a sub-view unless hidden
};

// Extended mesh container: the engine keeps a CPU copy for picking.
struct D3DXMESHCONTAINER_EXTENDED : public D3DXMESHCONTAINER {
  std::vector<D3DXVECTOR3>* pPositions;
  std::vector<DWORD>* pIndices;
  IDirect3DTexture9** ppTextures;
};

// ---- free functions used with picking and the handwheel ------------------------------------
// Angle (radians) of the mouse point around the centre of the part whose part matrix is given,
// the part drawn with world `world` in viewport `vp`: counter-clockwise on the screen when the
// model's x axis faces the eye, clockwise when it points away. It grows as a turn of the part by
// a negative angle about x shows, so a part turned about x by the old angle minus the new one
// follows the pointer.
ENGINE_API float GetRadian(const D3DXMATRIX* partMatrix, const D3DVIEWPORT9* vp, POINT pt,
                           const D3DXMATRIX* proj, const D3DXMATRIX* view, const D3DXMATRIX* world);
// Whether the model's x axis, drawn with world `world` and seen through `view`, points away from
// the eye (GetRadian then counts clockwise): a part turned about x by a positive angle shows
// counter-clockwise on the screen when it does, clockwise when it faces the eye.
ENGINE_API bool XAxisPointsAway(const D3DXMATRIX* view, const D3DXMATRIX* world);
// Unwraps `a` so that it lies within pi of `reference` (no jump of 2 pi across the seam).
ENGINE_API void CheckRadian(const float& reference, float& a);
// A point in a sub-view (client pixels) mapped to where the same relative position lies in the
// whole scene of width x height.
ENGINE_API POINT SubViewToScreen(POINT pt, const D3DVIEWPORT9* vp, int width, int height);
// The world point under screen point `pt` (absolute pixels) at view depth |depth| from the eye.
ENGINE_API D3DXVECTOR3 ScreenToWorld(POINT pt, const D3DVIEWPORT9* vp, const D3DXMATRIX* proj,
                                     const D3DXMATRIX* view, const D3DXMATRIX* world, float depth);

// ---- call log for tests --------------------------------------------------------------------
ENGINE_API void EngineLog_Enable(bool on);
ENGINE_API std::vector<std::string> EngineLog_Take();

// ---- mesh hierarchy loading -------------------------------------------------------------------
// Loads a text .x file into a frame tree. Returns null (and a reason) when the file is missing or
// broken; never throws. Free the tree with FreeFrameTree.
ENGINE_API D3DXFRAME_EXTENDED* LoadFrameTree(IDirect3DDevice9* dev, const wchar_t* path,
                                             std::string* error = nullptr);
ENGINE_API void FreeFrameTree(D3DXFRAME_EXTENDED* root);
ENGINE_API D3DXFRAME_EXTENDED* FindFrame(D3DXFRAME_EXTENDED* root, const char* name);  // full tree, any case
ENGINE_API void UpdateFrameMatrices(D3DXFRAME_EXTENDED* frame, const D3DXMATRIX* parent);

// ---- cameras ------------------------------------------------------------------------------------
class ENGINE_API CModelCamera {
 public:
  CModelCamera();
  int Create(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up, float zn,
             float zf, bool ortho);
  int Count() const { return (int)m_cams.size(); }
  _CAMERA* GetCamera(int index);
  void ResetViewMatrix(int index);      // back to the eye and target it was made with
  void SetAspect(int width, int height);  // projections follow the scene's size
  D3DXMATRIX* GetOrthoMatrix() { return &m_matOrtho; }  // pixels, origin at the centre, y up
  void Translate(int index, float dx, float dy);
  void Zoom(int index, float factor);

  struct Def {
    _CAMERA cam;
    D3DXVECTOR3 eye0, at0, up;
    D3DXVECTOR3 at;
    float zn, zf;
    bool ortho;
    float orthoScale;
  };
  std::vector<Def> m_cams;
  D3DXMATRIX m_matOrtho;
  int m_width, m_height;

 private:
  void Rebuild(Def& d);
};

// ---- scene manager -------------------------------------------------------------------------
class ENGINE_API CSceneManager {
 public:
  CSceneManager();
  virtual ~CSceneManager();
  virtual void OnSceneCreate();

  // Device on a window; false when Direct3D is not available.
  bool CreateTheD3DDevice(HWND hwnd, bool fullScreen);
  // Starts making the Direct3D object (most of a device's creation under Wine: the renderer is
  // probed) on a thread of its own, so that a program can build its windows meanwhile; the next
  // CreateTheD3DDevice takes it. EndPrepareDirect3D waits for that thread and frees an object
  // no device took (call it before the program ends).
  static void PrepareDirect3D();
  static void EndPrepareDirect3D();
  void EnableAntiAlias(bool on);
  bool IsAntiAliasSupport();
  void ReleaseDevice();
  // A device made before its window took its final size, fitted to it (a reset) before any
  // object is made on it; false when the reset failed.
  bool FitDeviceToWindow();

  // Cameras
  int CreateCamera(D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up, float zn, float zf, bool ortho,
                   int reserved1, int reserved2);
  void SetMainCamera(int index);
  void SetAsCurCam(int index);
  void SelCamera(int index);            // sets the device's view and projection
  _CAMERA* GetCamera(int index);
  void ResetViewMatrix();               // main camera back to its start
  void MoveViewToCenter(int camera, double x, double y, double z);

  // Lights (returns the index, -1 on failure)
  int CreateLight(const D3DLIGHT9& light);

  // Sounds: index in creation order; loop 1 repeats the sound while it plays.
  int CreateSound(const wchar_t* file, int loop);
  void SetVolume(BYTE sound, long volume);   // 0..100
  void sdPlay(BYTE sound, int on);
  void EnableSound(bool on);
  bool IsSoundPlaying(BYTE sound);

  // Effects and coordinate axes
  bool InitializeEffect(const wchar_t* file);
  void CreateCoord(const char* a, const char* b, const char* c);
  void CancelCoord();

  // Drawing on demand: the frame loop draws again at its next tick. Any thread may call it; the
  // engine's own changes of what it draws (meshes, matrices, cameras, highlights) call it.
  void InvalidateScene() { InterlockedExchange(&m_nDirty, 1); }

  // Test inspection: the back buffer of each drawn frame is kept while capture is on.
  void SetCaptureFrames(bool on);        // turning it on forgets the last capture (and draws)
  bool GetLastCapture(int& width, int& height, std::vector<DWORD>& pixels);
  bool SaveLastCaptureBmp(const wchar_t* path);

  // ---- state the host reads and writes directly ----
  IDirect3D9* m_pD3D;
  IDirect3DDevice9* m_pDevice;
  HWND m_hWnd;
  D3DPRESENT_PARAMETERS m_d3dpp;
  CModelCamera m_Cameras;
  D3DVIEWPORT9 m_MainViewport;
  int m_nSceneWidth, m_nSceneHeight;
  int m_nLastWidth, m_nLastHeight;
  D3DMATERIAL9 m_HLMaterial;
  wchar_t m_szHoverText[130];
  BYTE m_ViewMode[2];
  D3DCOLOR m_dwBkColor;
  BYTE m_bEngineReady;

  int m_nMainCamera, m_nCurCamera;
  bool m_bAntiAlias;
  bool m_bSound;
  ID3DXEffect* m_pShadowEffect;
  bool m_bShowCoord;
  std::string m_coordNames[3];

 protected:
  bool ResetDevice();                   // after a resize or a lost device
  void TakeSceneSize(int w, int h);     // the scene's size, main viewport and cameras' aspect
  void CaptureBackBuffer();
  void DrawCoord();
  // Software GL clears a large block of memory for the first vertex buffer of each kind (static
  // and dynamic) on the device's thread, and every later call that waits for that thread waits
  // for it. One buffer of each kind, made with the device, starts that clearing at once, so a
  // program that makes its device early has it done by the time it loads its scene.
  void PrimeBufferMemory();

  volatile LONG m_nDirty = 1;           // InvalidateScene
  bool m_bCapture;
  std::vector<DWORD> m_capture;
  int m_capW, m_capH;
  CRITICAL_SECTION m_capLock;
  struct Sound;
  std::vector<Sound*> m_sounds;
  void* m_pDS;                          // IDirectSound8*, null without audio
  std::vector<D3DLIGHT9> m_lights;
  CMachineTexts* m_pCoordText;
};

// ---- model manager --------------------------------------------------------------------------
class ENGINE_API CModelManager : public CSceneManager {
 public:
  CModelManager();
  ~CModelManager() override;

  // Loads a mesh hierarchy as a child of `parent` (null: a main mesh). main: the user's rotation
  // applies; ownView: the owner draws it in a sub-view while it is not hidden.
  CMeshInfo* InsertChildMesh(CMeshInfo* parent, const wchar_t* file, const wchar_t* name, bool main,
                             bool ownView);
  void DeleteNode();                                    // every mesh goes
  bool DeleteMesh(const wchar_t* name, CMeshInfo* removed);  // fills `removed` with its state
  int GetMeshCount() const { return (int)m_meshes.size(); }
  CMeshInfo* GetMeshInfo(int index, bool child);        // child: index among child meshes
  D3DXFRAME_EXTENDED* GetMeshData(int index);           // root frame of mesh `index`
  D3DXMATRIX* GetMeshMatrix(int mesh, int which);
  D3DXMATRIX* GetObjectCoord(const wchar_t* frameName); // model-space matrix of a frame
  void RotationReset(BYTE plane);                       // 0 XOZ, 1 XOY, 2 YOZ
  void RotationReset(float angle);                      // 2-D view: turn about Y
  void ResetModel();
  void InitilizeScalingMatrix(float scale, float step);
  void RestoreMatrix();
  void RestoreMatrixFromOthers(int index, bool child, const CMeshInfo& from);
  bool Is32IndexSupported();
  void UpdateMeshMatrices();

  DWORD m_dwNodeState[3];
  std::vector<CMeshInfo*> m_meshes;
  std::vector<D3DXMATRIX*> m_objectCoords;
  std::vector<std::string> m_objectCoordNames;
};

// ---- machine model --------------------------------------------------------------------------
class ENGINE_API CMachineModel : public CModelManager {
 public:
  CMachineModel();
  ~CMachineModel() override;

  virtual void OnModelEventRender();
  virtual void OnModelEventFrameMove(float dt);
  virtual void OnModelEventClick(CMeshInfo* mesh, POINT pt, const wchar_t* frame);
  virtual void OnModelEventMeshRotate(float dx, float dy);
  virtual void OnModelEventMeshTranslate(float dx, float dy);
  virtual void OnModelEventBegin();
  virtual void FrameMove(float dt);
  virtual void Render();

  // Hooks the host overrides (this order is the slot order). When the engine calls them:
  //   every frame: FrameMove -> OnModelEventFrameMove, FrameMoveScene; Render -> RenderScene, Render2D
  //   after a size change (device reset first): LostDeviceScene, ResetDeviceScene, ResizeScene
  //   device lost / usable again without a reset: LostDeviceScene / RestoreDeviceObjects
  //   window minimised / restored: HoldOrResumeCycle(false) / HoldOrResumeCycle(true)
  //   mouse (HandleMessages): left press on a part -> ClickPart, moves while held -> DragPart,
  //   release -> ReleasePart, double click -> DoubleClickPart (its release -> ReleasePart again);
  //   HitTestHandwheel is asked first at every press and move (a hit picks the handwheel record's
  //   pPickedFrame), then the main view is picked; moves without a button -> HitTestHandwheel,
  //   HoverTurret; WM_SETCURSOR over a part -> SetPartCursor (true keeps the hook's cursor).
  //   A press on empty space turns the machine, the right button pans, the wheel zooms.
  // Part events get the mesh record, the client point and the nearest named frame's name.
  virtual bool IsHandwheelShown();
  virtual void FrameMoveScene(float dt);
  virtual void RenderScene();
  virtual void ResizeScene(int width, int height);
  virtual void RestoreDeviceObjects();
  virtual bool HoverTurret(POINT pt, float& distance);
  virtual void Render2D();
  virtual void HoldOrResumeCycle(const bool& resume);
  virtual bool ClickPart(CMeshInfo* mesh, POINT pt, const wchar_t* frame);
  virtual bool DoubleClickPart(CMeshInfo* mesh, POINT pt, const wchar_t* frame);
  virtual bool HitTestHandwheel(POINT pt, float& distance, bool& hit);
  virtual bool ReleasePart(CMeshInfo* mesh, POINT pt, const wchar_t* frame);
  virtual bool DragPart(CMeshInfo* mesh, POINT pt, const wchar_t* frame);
  virtual bool SetPartCursor(CMeshInfo* mesh, POINT pt, const wchar_t* frame);
  virtual void NoOpHook(WPARAM a, LPARAM b);
  virtual void LostDeviceScene();
  virtual void ResetDeviceScene();
  // Asked at every tick of the frame loop that nothing else made draw: true draws a frame.
  // `elapsed` is the time in seconds since the last frame. The default always draws.
  virtual bool NeedsFrame(float elapsed);

  HANDLE& GetMutex() { return m_hMutex; }
  bool StartEngine();
  void QuitEngine();
  bool IsEngineRunning() const { return m_bRunning; }
  LRESULT HandleMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Highlighting: elements numbered from 0 in the order they are added.
  int AddHighlightElement(D3DXFRAME_EXTENDED* frame);
  void ClearHighlightElement();
  void ExclusiveHighLight(int element, const D3DMATERIAL9& material, bool on);
  void SharedHighLight(D3DXFRAME_EXTENDED* frame, const D3DMATERIAL9& material, bool on);
  void CanBeHL(int n) { m_nCanBeHL = n; }
  void HasMeshTip(int on) { m_bMeshTip = on != 0; }

  // Picks the nearest part of the tree under screen point `pt` (x, y; z unused) seen with
  // view/proj in the main viewport. Fills `slot`, distance and hit; shows the frame name as hover
  // text when mesh tips are on.
  bool DisplayFrameName(D3DXFRAME_EXTENDED* root, const D3DXMATRIX* view, const D3DXMATRIX* proj,
                        D3DXVECTOR3 pt, float& distance, D3DXFRAME_EXTENDED** slot, bool& hit);
  // What a click at client point (x, y) picks in the main view (null mesh when nothing).
  bool PickAt(POINT pt, CMeshInfo** mesh, D3DXFRAME_EXTENDED** frame, float* distance = nullptr);

  void ShowShadowVolume(bool on) { m_bShadow = on; }
  bool IsShadowVolumeShown() const { return m_bShadow; }
  bool IsShadowVolumeSupported();

  long GetFrameCount() const { return m_nFrames; }
  // Any thread: the loop draws a frame soon (a slowed timer is woken by a posted message, at most
  // one waiting), animated by the machine time handed since the last frame instead of the wall
  // clock's. Nothing waits for the drawing.
  void RequestFrame(double machineSeconds);
  bool RunFrameNow();  // one frame of the loop now; false when another thread holds the scene
  HWND GetRenderWindow() const { return m_hWnd; }

 protected:
  static void CALLBACK FrameTimer(HWND, UINT, UINT_PTR, DWORD);
  void Tick();
  void WakeTimer();  // back to the frame interval (window thread)
  void RunOneFrame();
  static void WaitForPresent(IDirect3DDevice9* device);  // the frame just presented is on the screen
  void DrawMeshes();
  void DrawShadows();
  bool PickPart(POINT pt, CMeshInfo** mesh, std::wstring& name);
  bool PickTree(D3DXFRAME_EXTENDED* root, const D3DXMATRIX& world, const D3DXMATRIX& view,
                const D3DXMATRIX& proj, const D3DVIEWPORT9& vp, POINT pt, D3DXFRAME_EXTENDED** best,
                float& bestDist);

  HANDLE m_hMutex;
  bool m_bRunning;
  UINT_PTR m_timer;
  DWORD m_lastTick;
  long m_nFrames;
  int m_nCanBeHL;
  bool m_bMeshTip;
  bool m_bShadow;
  bool m_bResizePending;
  int m_pendingW, m_pendingH;
  bool m_bMinimized;
  bool m_bDeviceLost = false;
  UINT m_interval = 16;
  volatile LONG m_bSlowTimer = 0;       // ticking at the idle interval (read by RequestFrame)
  volatile LONG m_nWakePosted = 0;      // a wake message waits in the window's queue
  volatile LONG m_nMachineMicros = 0;   // machine time handed by RequestFrame, not yet drawn
  int m_nIdleTicks = 0;                 // ticks without a frame
  CMeshInfo* m_pLastDisplayMesh = nullptr;

  struct Highlight {
    D3DXFRAME_EXTENDED* frame;
    D3DMATERIAL9 material;
    bool on;
  };
  std::vector<Highlight> m_highlights;
  std::vector<Highlight> m_shared;

  // Mouse state of the picking
  CMeshInfo* m_pDragMesh;
  std::wstring m_dragFrame;
  bool m_bLeftDown, m_bRightDown, m_bViewDrag;
  POINT m_lastMouse;
  bool m_bRightDragged = false;  // the right button has panned since it went down: no context menu
  POINT m_rightPress{};
};

// ---- meshes ------------------------------------------------------------------------------------
// A drawable frame hierarchy with its own matrices (the handwheel's sub-view uses it).
class ENGINE_API CMachineMesh {
 public:
  CMachineMesh();
  ~CMachineMesh();
  bool Load(IDirect3DDevice9* dev, const wchar_t* file);
  void FrameMove(double time, const D3DXMATRIX* world, const D3DXMATRIX* proj, const D3DXMATRIX* view);
  void Render(bool wireframe);
  // Draws the tree with the device's current view and projection.
  void RenderWith(const D3DXMATRIX& world);

  IDirect3DDevice9* m_pDevice;
  D3DXFRAME_EXTENDED* m_pRoot;
  D3DXMATRIX m_matWorld, m_matView, m_matProj;
  const std::vector<std::pair<D3DXFRAME_EXTENDED*, D3DMATERIAL9>>* m_pHighlights;
};

// A whole file drawn as one model at the device's current world transform.
class ENGINE_API CMachineSimpleMesh {
 public:
  CMachineSimpleMesh();
  ~CMachineSimpleMesh();
  BYTE m_bLit;                          // the host sets it to 1 before loading
  bool LoadSimply(const wchar_t* file, IDirect3DDevice9* dev);
  void RenderSimpleMesh(IDirect3DDevice9* dev);
  D3DXFRAME_EXTENDED* m_pRoot;
};

// 2-D text lines drawn through a texture of w x h pixels ("vertices").
class ENGINE_API CMachineTexts {
 public:
  CMachineTexts();
  ~CMachineTexts();
  bool Create(IDirect3DDevice9* dev, const wchar_t* face, int height, bool bold, int width, int texHeight);
  HFONT m_hFont;
  BYTE m_bShadowText;                   // the flag after the font: draw a light outline
  void SetVertices(int width, int height);
  void Resize(int width, int height);
  void LostDevice();
  void ResetDevice();
  // Draws `text` wrapped into rect (client pixels) with the ARGB colour.
  void DrawText(const wchar_t* text, const RECT& rect, DWORD format, D3DCOLOR colour);

  IDirect3DDevice9* m_pDevice;
  IDirect3DTexture9* m_pTex;            // the texture of the text drawn last
  int m_w, m_h;

 private:
  // The last few texts drawn, each in its own texture (least recently drawn first): one object
  // often draws two or three texts a frame, and rewriting a texture the device still draws from
  // waits for the device to finish the frame so far.
  struct Cached {
    std::wstring text;
    D3DCOLOR colour;
    DWORD format;
    IDirect3DTexture9* tex;
  };
  std::vector<Cached> m_cache;
  void ReleaseCache();
};

// A vertex buffer that survives device resets.
class ENGINE_API CModelVertextBuf {
 public:
  CModelVertextBuf();
  ~CModelVertextBuf();
  bool CreateVB(IDirect3DDevice9* dev, UINT count, DWORD fvf, DWORD usage, D3DPOOL pool);
  // A write-only default-pool buffer is written through a CPU copy, so that what was written
  // comes back when the buffer is recreated (onResetDevice) without reading video memory.
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock();
  void onLostDevice();
  void onResetDevice();
  void Draw(D3DPRIMITIVETYPE type, UINT primitives);
  IDirect3DVertexBuffer9* m_pVB;
  IDirect3DDevice9* m_pDevice;
  UINT m_count, m_stride;
  DWORD m_fvf, m_usage;
  D3DPOOL m_pool;
  std::vector<BYTE> m_shadow;           // contents kept across a reset of a default-pool buffer

 private:
  bool KeepsCopy() const { return m_pool == D3DPOOL_DEFAULT && (m_usage & D3DUSAGE_WRITEONLY) != 0; }
  UINT m_lockOffset = 0, m_lockSize = 0;
  DWORD m_lockFlags = 0;
  bool m_bLockedCopy = false;
};

// ---- in-scene dialogs -------------------------------------------------------------------------
// Position (m_x, m_y): lower-left corner in pixels from the viewport centre, y up (the same space
// as GetOrthoMatrix). The caption bar on top drags the panel; a click on it folds the panel. The
// content hook draws in that space, over the scene (no depth test), whatever camera drew the scene.
class CD3DCheckBox;
class ENGINE_API CD3DDialog {
 public:
  CD3DDialog();
  virtual ~CD3DDialog();
  virtual void OnFrameMove(float dt);
  virtual void OnRenderContent();
  virtual void OnMoved(float x, float y);
  virtual void OnInitBuf();
  virtual void OnLostDevice();
  virtual void OnResetDevice();
  virtual void OnResize(int width, int height);
  virtual void OnChildCtrlClicked();
  virtual void OnPanelShow(const bool& shown, const POINT& pt);

  bool Create(IDirect3DDevice9* dev, CD3DDialog* parent);
  void SetBkColor(D3DCOLOR c) { m_crBk = c; }
  bool InitVerBuf(int captionHeight);
  void SetCaption(const wchar_t* text);
  void Resize(int width, int height);
  void SetWindowPos(int x, int y, int width, int height);  // x, y from the viewport's top-left
  void MoveWindow(float x, float y);                       // lower-left in centre space
  void GetWindowInfo(float& w, float& h);
  void FrameMove(float dt);
  void Render();
  LRESULT HandleMouseMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // 0 = consumed
  void LostDevice();
  void ResetDevice();
  bool HitTest(int x, int y);           // client pixels
  // The grip: a quad the owner fills (four XYZ | DIFFUSE vertices, a triangle strip, in the
  // content's space) and places with `at`; drawn under the content while the pointer is over the
  // open body. Both stay the owner's.
  void SetGrip(CModelVertextBuf* quad, const D3DXMATRIX* at) {
    m_pGrip = quad;
    m_pGripAt = at;
  }
  static constexpr int kCaptionHeight = 20;  // above the body of a dialog without a parent

  IDirect3DDevice9* m_pDevice;
  D3DXMATRIX m_matWorld;
  float m_x, m_y;
  int m_nVPWidth, m_nVPHeight;
  CMachineTexts* m_pText;
  D3DCOLOR m_crGrip1, m_crGrip2, m_crText;
  BYTE m_bShown;
  BYTE m_bFolded;
  BYTE m_bTransition;                   // 1 unfolding, 2 folding
  HCURSOR m_hCursor;
  D3DCOLOR m_crBk;
  float m_w, m_h;
  int m_captionH;
  std::wstring m_caption;
  CD3DDialog* m_pParent;
  float m_fold;                         // 0 open .. 1 folded
  bool m_bDragging;
  POINT m_dragStart;
  float m_dragX, m_dragY;
  bool m_bPressed;
  bool m_bHover;                        // the pointer is over the open body
  CModelVertextBuf* m_pGrip;
  const D3DXMATRIX* m_pGripAt;

 protected:
  void DrawRect(float l, float t, float r, float b, D3DCOLOR top, D3DCOLOR bottom);
  void UpdateMatrix();

 private:
  void RenderContent();
  void RenderGrip();
};

class ENGINE_API CD3DCheckBox : public CD3DDialog {
 public:
  CD3DCheckBox();
  ~CD3DCheckBox() override;
  void OnRenderContent() override;
  LRESULT HandleMouseMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  BYTE m_bChecked;
};

// ---- particles ------------------------------------------------------------------------------
struct ENGINE_API Attribute {
  D3DXVECTOR3 _position;
  D3DXVECTOR3 _velocity;
  float _size;
  float _initTime;
  float _lifeTime;
  D3DCOLOR _color;
  // engine's own
  float _age;
  bool _isAlive;
};

class ENGINE_API PSystem {
 public:
  PSystem(IDirect3DDevice9* dev, HWND hwnd, const wchar_t* effectFile, const wchar_t* technique,
          const wchar_t* textureFile, const D3DXVECTOR3& accel, const D3DXVECTOR3& boxMin,
          const D3DXVECTOR3& boxMax, int maxParticles, float timePerParticle);
  virtual ~PSystem();
  virtual void onLostDevice();
  virtual void onResetDevice();
  virtual void InitParticle(Attribute& out);
  virtual void update(float dt);
  virtual void draw(const D3DXMATRIX& view, const D3DXMATRIX& proj, const D3DXVECTOR3& eye);

  void Start();
  void Stop();
  void setWorldMtx(const D3DXMATRIX* m) { m_pAttach = m; }
  static float GetRandomFloat(float lo, float hi);
  int LiveCount() const;
  bool IsEmitting() const { return m_bEmitting; }

  float mTime;                          // seconds since creation
  std::vector<Attribute> mParticles;    // live particles only
  const D3DXMATRIX* m_pAttach;
  D3DXMATRIX mWorld;

 protected:
  IDirect3DDevice9* m_pDevice;
  HWND m_hWnd;
  ID3DXEffect* m_pEffect;
  D3DXHANDLE m_hTech;
  IDirect3DTexture9* m_pTex;
  IDirect3DVertexBuffer9* m_pVB;
  D3DXVECTOR3 mAccel, mBoxMin, mBoxMax;
  int mMaxNumParticles;
  float mTimePerParticle, mTimeAccum;
  bool m_bEmitting;
};
