// The two panels drawn inside the 3-D view: the tool overlay (a tool model that opens the tool
// magazine when clicked) and the tips overlay (mouse-usage picture, tips text and a check box
// that turns the panel off for later starts).
#pragma once
#include <afx.h>
#include <Engine.h>

#include <vector>

#include "HostConfig.h"

class CDerivedMachineModel;

class CMachineTool : public CD3DDialog {
 public:
  CMachineTool();
  ~CMachineTool() override;
  virtual void OnOverlayDeviceLost();
  virtual void OnOverlayDeviceReset();
  void OnRenderContent() override;          // RenderOverlayItems
  void OnMoved(float x, float y) override;  // LayoutOverlayItems
  void OnPanelShow(const bool&, const POINT&) override {}

  void InitToolOverlay();
  bool AddOverlayMesh(const wchar_t* file);
  void ResizeToolOverlay(int width, int height);
  LRESULT HandleToolOverlayMouse(LPARAM lParam, HWND hwnd, UINT message, WPARAM wParam);
  void LayoutOverlayItems();
  bool FillGripQuad();
  int HitTestOverlayItem(int x, int y) const;  // -1 when no item is under the point

  struct Item {
    D3DXMATRIX matrix;
    RECT rect;
    CMachineSimpleMesh* mesh;
  };
  CModelVertextBuf m_grip;
  BYTE m_bClicked = 0;
  BYTE m_bSecond = 0;
  BYTE m_nSelected = 255;
  D3DCOLOR m_crQuad1 = 0xFF464646, m_crQuad2 = 0xFF787878;
  int m_nRowHeight = 80, m_nPanelWidth = 80;
  int m_cursorX = 0, m_cursorY = 0;
  D3DMATERIAL9 m_material;
  D3DXMATRIX m_matGrip;
  std::vector<Item> m_items;
  BYTE m_nHovered = 0;
};

class CMachineToolBar : public CD3DDialog {
 public:
  explicit CMachineToolBar(const wchar_t* progPath);
  ~CMachineToolBar() override;
  virtual void OnOverlayDeviceReset();
  virtual void OnOverlayDeviceLost();
  void OnRenderContent() override;          // RenderTips
  void OnMoved(float x, float y) override;  // MoveTips
  void OnResize(int width, int height) override;
  void OnChildCtrlClicked() override;

  bool InitTips(const wchar_t* folder);
  void LayoutTipsText();
  LRESULT HandleCheckBoxMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  CD3DCheckBox m_check;
  CString m_strTips;
  RECT m_rcText{};
  D3DCOLOR m_crTipText = 0;
  IDirect3DVertexBuffer9* m_pPictureVB = nullptr;
  IDirect3DTexture9* m_pPicture = nullptr;
  CString m_strProgPath;
  bool m_bHasCheckBox = false;
};

// The scene load's tool overlay: created, its tool model and tool list loaded, its stored
// folded state applied (13 steps).
void CreateToolOverlay(CDerivedMachineModel* model, volatile LONG* steps);
// The scene load's tips overlay, only when [MODEL] showtip is set.
void CreateTipsOverlay(CDerivedMachineModel* model);
// "%08X"-style ARGB text of a [MACHINE] key of config.ini (0 when missing or broken).
// [MACHINE] colours and [MODEL] switches of config.ini as they are now.
hostcfg::Scene ReadSceneConfig();
