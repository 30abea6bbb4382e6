/*
 * Builds, lays out and draws two dialogs inside the 3-D view: a column of clickable tool models,
 * and a tips panel with a picture, text and a check box. Each Create function builds its dialog
 * once, gives it the device and hangs it on the model; the device must be there before the Init
 * calls, which create buffers with it. Layout turns a position measured from the viewport centre
 * with y up into pixel rectangles with y down, which hit testing and text drawing then use.
 */
#include "MachineOverlays.h"

#include <controllor.h>

#include <cwchar>

#include "DerivedMachineModel.h"
#include "ConfigReaders.h"
#include "HostConfig.h"
#include "SceneText.h"

namespace {

// Matches D3DFVF_XYZ | D3DFVF_DIFFUSE, the format m_grip is created with; the two must change
// together.
struct GripVertex {
  float x, y, z;
  D3DCOLOR c;
};

// The field order follows kPictureFVF. One vertex takes 24 bytes, so the 96 bytes asked for in
// InitTips hold exactly four.
struct PictureVertex {
  float x, y, z;
  D3DCOLOR c;
  float u, v;
};
constexpr DWORD kPictureFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace

hostcfg::Scene ReadSceneConfig() { return hostcfg::ReadScene(CoreConfigReader()); }

// ---- tool overlay -----------------------------------------------------------------------------------------

CMachineTool::CMachineTool() {
  memset(&m_material, 0, sizeof(m_material));
  m_material.Diffuse = D3DXCOLOR(0, 0, 1.0f, 0.5f);
  m_material.Ambient = D3DXCOLOR(0, 0, 1.0f, 0.5f);
  D3DXMatrixIdentity(&m_matGrip);
}

// Items hold raw pointers and copying an Item copies only the pointer, so the meshes are deleted
// here and not by Item itself.
CMachineTool::~CMachineTool() {
  for (Item& item : m_items) delete item.mesh;
  m_items.clear();
}

void CMachineTool::InitToolOverlay() {
  const hostcfg::Scene config = ReadSceneConfig();
  m_crGrip1 = config.gripColor1;
  m_crGrip2 = config.gripColor2;
  InitVerBuf(68);
  SetCaption(SceneText(L"APP_TOOL"));
  if (m_grip.CreateVB(m_pDevice, 4, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT)) {
    m_hCursor = ::LoadCursorW(nullptr, IDC_HAND);
    // Filled now too: the first frames may come before any device reset refills it.
    FillGripQuad();
    // The grip marks the row under the pointer; the dialog draws it while the pointer is over.
    SetGrip(&m_grip, &m_matGrip);
  }
}

// The item is added even when the file does not load, so its row still counts in layout and hit
// testing; the result only reports the load.
bool CMachineTool::AddOverlayMesh(const wchar_t* file) {
  auto* mesh = new CMachineSimpleMesh();
  mesh->m_bLit = 1;
  const bool ok = mesh->LoadSimply(file, m_pDevice);
  Item item;
  D3DXMatrixIdentity(&item.matrix);
  item.rect = RECT{0, 0, 0, 0};
  item.mesh = mesh;
  m_items.push_back(item);
  return ok;
}

// Must run again after any change of size, position or item count, as the rectangles and matrices
// are stored and not worked out when used.
void CMachineTool::LayoutOverlayItems() {
  float w = 0, h = 0;
  GetWindowInfo(w, h);
  for (size_t i = 0; i < m_items.size(); ++i) {
    Item& it = m_items[i];
    const int idx = (int)i;
    it.rect.left = m_nVPWidth / 2 + (int)m_x;
    // With a viewport height of 600, h = 80 and m_y = 200, row 0 spans 20 to 100 and row 1 spans
    // 100 to 180.
    it.rect.top = 80 * idx + m_nVPHeight / 2 - (int)(h + m_y);
    it.rect.right = (int)w + it.rect.left;
    it.rect.bottom = it.rect.top + 80;
    it.matrix = m_matWorld;
    it.matrix._41 += w * 0.5f + (float)::GetSystemMetrics(SM_CXEDGE);
    // Matrices have y up, so later rows go down by subtraction: with h = 80, row 0 adds 0 and row
    // 1 adds -80.
    it.matrix._42 += h - 80.0f * (float)(idx + 1);
  }
  // The grip uses the row formula with the hovered index, so it covers the same row as that item.
  m_matGrip = m_matWorld;
  m_matGrip._42 += h - 80.0f * (float)(m_nHovered + 1);
}

void CMachineTool::OnMoved(float, float) { LayoutOverlayItems(); }

void CMachineTool::ResizeToolOverlay(int width, int height) {
  Resize(width, height);
  // The caption bar sits above the body: the body goes under it, so the caption shows in the view.
  SetWindowPos(::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE) + kCaptionHeight, m_nPanelWidth,
               m_nPanelWidth);
  LayoutOverlayItems();
  POINT pt;
  if (::GetCursorPos(&pt)) {
    m_cursorX = pt.x;
    m_cursorY = pt.y;
  }
  // A default-pool buffer must be released before the device can be reset; OnOverlayDeviceReset
  // fills the quad again.
  m_grip.onLostDevice();
  LostDevice();
}

void CMachineTool::OnOverlayDeviceLost() {
  m_grip.onLostDevice();
  LostDevice();
}

void CMachineTool::OnOverlayDeviceReset() {
  m_grip.onResetDevice();
  ResetDevice();
  FillGripQuad();
}

// Writes the quad one row high and one panel wide, shaded from m_crQuad2 at the top edge to
// m_crQuad1 at the bottom. Returns false, with nothing written, when there is no buffer or the
// lock fails.
bool CMachineTool::FillGripQuad() {
  void* data = nullptr;
  // D3DLOCK_DISCARD needs the dynamic usage the buffer was created with and drops the old
  // contents, so all four vertices are written each time.
  if (m_grip.m_pVB == nullptr || FAILED(m_grip.Lock(0, 0, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK)) || !data)
    return false;
  auto* v = static_cast<GripVertex*>(data);
  const float rh = (float)m_nRowHeight, pw = (float)m_nPanelWidth;
  v[0] = {0, rh, 0.4f, m_crQuad2};
  v[1] = {pw, rh, 0.4f, m_crQuad2};
  v[2] = {0, 0, 0.4f, m_crQuad1};
  v[3] = {pw, 0, 0.4f, m_crQuad1};
  m_grip.Unlock();
  return true;
}

void CMachineTool::OnRenderContent() {
  if (m_pDevice == nullptr) return;
  m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
  m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  for (Item& it : m_items) {
    D3DXMATRIX scale, world;
    // A z scale of 0 flattens the model to the depth of its matrix. The scale is multiplied in
    // first, so it halves the model but not its offset in the panel.
    D3DXMatrixScaling(&scale, 0.5f, 0.5f, 0.0f);
    world = scale * it.matrix;
    m_pDevice->SetTransform(D3DTS_WORLD, &world);
    if (it.mesh != nullptr) it.mesh->RenderSimpleMesh(m_pDevice);
  }
}

// Edges are inclusive and the first match wins, so a point on the border of two rows belongs to
// the upper one.
int CMachineTool::HitTestOverlayItem(int x, int y) const {
  for (size_t i = 0; i < m_items.size(); ++i) {
    const RECT& r = m_items[i].rect;
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return (int)i;
  }
  return -1;
}

LRESULT CMachineTool::HandleToolOverlayMouse(LPARAM lParam, HWND hwnd, UINT message, WPARAM wParam) {
  // The casts through short keep coordinates left of or above the window negative.
  const int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
  if (message == WM_MOUSEMOVE) {
    if (m_bFolded == 1 && m_bTransition == 0) {
      const int i = HitTestOverlayItem(x, y);
      if (i >= 0) m_nHovered = (BYTE)i;
    }
  } else if (message == WM_LBUTTONUP) {
    const int i = HitTestOverlayItem(x, y);
    // A release during a transition or off the items clears the click. The first release on row 0
    // sets m_bClicked and leaves m_nSelected at 255 (none); a second one finds m_bClicked set and
    // leaves m_nSelected at 0.
    if (m_bTransition != 0 || i < 0) {
      m_bClicked = 0;
    } else {
      m_nSelected = (BYTE)i;
      if (m_bClicked == 0) {
        m_bClicked = 1;
        m_nSelected = 255;
      }
    }
  }
  // The dialog's own handler gets every message, whatever was done with it above.
  return HandleMouseMessages(hwnd, message, wParam, lParam);
}

void CreateToolOverlay(CDerivedMachineModel* model, volatile LONG* steps) {
  if (model == nullptr || model->m_pToolOverlay != nullptr) return;
  const hostcfg::Scene config = ReadSceneConfig();
  const D3DCOLOR colour = config.toolbarColor;
  auto* tool = new CMachineTool();
  tool->SetBkColor(colour);
  tool->Create(model->m_pDevice, nullptr);
  tool->InitToolOverlay();
  model->m_pToolOverlay = tool;
  if (steps != nullptr) ::InterlockedExchangeAdd(steps, 11);
  model->Status(L"APP_LOAD_CREATETLLIST", steps, 1);
  wchar_t path[1024];
  swprintf(path, 1024, L"%ls\\models\\screw.x", model->m_pszProgPath ? model->m_pszProgPath : L"");
  tool->AddOverlayMesh(path);
  conToolCreateToolMag(L"Tool.ini");
  const int stored = config.toolbarHide ? 1 : 0;
  // The fold state and its transition are set as a pair, 1 with 2 and 0 with 1; when the stored
  // state already holds, neither is touched.
  if (stored != 0 && tool->m_bFolded == 0) {
    tool->m_bFolded = 1;
    tool->m_bTransition = 2;
  } else if (stored == 0 && tool->m_bFolded != 0) {
    tool->m_bFolded = 0;
    tool->m_bTransition = 1;
  }
}

// ---- tips overlay -------------------------------------------------------------------------------------------

CMachineToolBar::CMachineToolBar(const wchar_t* progPath) : m_strProgPath(progPath ? progPath : L"") {
  m_strTips = conSysLoadLanString2(L"APP_USERTIPS");
  m_crTipText = ReadSceneConfig().tipTextColor;
}

CMachineToolBar::~CMachineToolBar() {
  if (m_pPictureVB != nullptr) m_pPictureVB->Release();
  if (m_pPicture != nullptr) m_pPicture->Release();
}

// Stops at the first failure and leaves the failed pointer null, which the destructor and the
// drawing both test. The panel then works without picture or check box.
bool CMachineToolBar::InitTips(const wchar_t* folder) {
  if (m_pDevice == nullptr) return false;
  CString file = CString(folder ? folder : L"") + L"\\media\\pic\\mice.bmp";
  if (FAILED(D3DXCreateTextureFromFileW(m_pDevice, file, &m_pPicture))) {
    m_pPicture = nullptr;
    return false;
  }
  if (FAILED(m_pDevice->CreateVertexBuffer(96, 0, kPictureFVF, D3DPOOL_MANAGED, &m_pPictureVB, nullptr))) {
    m_pPictureVB = nullptr;
    return false;
  }
  void* data = nullptr;
  if (SUCCEEDED(m_pPictureVB->Lock(0, 0, &data, 0)) && data) {
    // The v coordinate runs against y, so the top of the bitmap lands on the upper edge, y = 128.
    PictureVertex v[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 1},
                          {0, 128, 0, 0xFFFFFFFF, 0, 0},
                          {128, 0, 0, 0xFFFFFFFF, 1, 1},
                          {128, 128, 0, 0xFFFFFFFF, 1, 0}};
    memcpy(data, v, sizeof(v));
    m_pPictureVB->Unlock();
  }
  m_crText = m_crTipText;
  m_check.m_crText = m_crTipText;
  m_check.Create(m_pDevice, this);
  m_check.InitVerBuf(66);
  m_check.SetCaption(SceneText(L"APP_NOSHOWAGAIN"));
  // Set last: the other methods touch m_check only once this is true.
  m_bHasCheckBox = true;
  return true;
}

// The text starts 10 pixels right of the 128 wide picture. In a 1000 by 600 viewport with m_x =
// -200 and m_y = -300, it spans 438 to 708 across and 474 to 562 down.
void CMachineToolBar::LayoutTipsText() {
  m_rcText.left = m_nVPWidth / 2 + (int)m_x + 138;
  m_rcText.right = m_rcText.left + 270;
  m_rcText.top = m_nVPHeight / 2 - (int)m_y - 126;
  m_rcText.bottom = m_rcText.top + 88;
  if (m_pText != nullptr) m_pText->SetVertices(270, 88);
}

// Keeps the 400 by 150 panel centred at the bottom edge: a 1000 by 600 view puts it at 300, 450.
// The text comes last because its rectangle depends on the panel's position.
void CMachineToolBar::OnResize(int width, int height) {
  SetWindowPos((width - 400) / 2, height - 150, 400, 150);
  if (m_bHasCheckBox) {
    m_check.Resize(width, height);
    m_check.SetWindowPos(90, 125, 150, 20);
    m_check.LostDevice();
  }
  LayoutTipsText();
}

void CMachineToolBar::OnMoved(float x, float y) {
  LayoutTipsText();
  if (m_bHasCheckBox) m_check.MoveWindow(x, y);
}

// The picture's texture and buffer are in the managed pool, which Direct3D restores itself, so
// they need no step here.
void CMachineToolBar::OnOverlayDeviceReset() {
  if (m_bHasCheckBox) m_check.ResetDevice();
  ResetDevice();
}

void CMachineToolBar::OnOverlayDeviceLost() {
  if (m_bHasCheckBox) m_check.LostDevice();
  LostDevice();
}

void CMachineToolBar::OnRenderContent() {
  if (m_pDevice == nullptr) return;
  m_pDevice->SetTransform(D3DTS_WORLD, &m_matWorld);
  if (m_pPictureVB != nullptr && m_pPicture != nullptr) {
    m_pDevice->SetStreamSource(0, m_pPictureVB, 0, sizeof(PictureVertex));
    m_pDevice->SetFVF(kPictureFVF);
    m_pDevice->SetTexture(0, m_pPicture);
    m_pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Takes the colour from the texture alone, so the white vertex colour has no effect.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    m_pDevice->SetTexture(0, nullptr);
  }
  if (m_pText != nullptr) m_pText->DrawText(m_strTips, m_rcText, 0, m_crTipText);
  if (m_bHasCheckBox) m_check.Render();
}

// Returns 1 when there is no check box to ask.
LRESULT CMachineToolBar::HandleCheckBoxMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return m_bHasCheckBox ? m_check.HandleMouseMessages(hwnd, message, wParam, lParam) : 1;
}

void CMachineToolBar::OnChildCtrlClicked() {
  wchar_t value[16];
  // The box says "do not show again" while the key says "show", so the value is inverted: checked
  // writes 0.
  swprintf(value, 16, L"%d", m_check.m_bChecked ? 0 : 1);
  CString ini = m_strProgPath + L"\\config.ini";
  if (!::WritePrivateProfileStringW(L"MODEL", L"showtip", value, ini))
    AfxMessageBox(SceneText(L"APP_WRITEFAILED"), MB_OK | MB_ICONERROR);
}

// showtip is not tested here, so the caller decides whether the panel is wanted. The panel is kept
// even when InitTips fails.
void CreateTipsOverlay(CDerivedMachineModel* model) {
  if (model == nullptr || model->m_pTipsOverlay != nullptr) return;
  auto* tips = new CMachineToolBar(model->m_pszProgPath);
  tips->Create(model->m_pDevice, nullptr);
  tips->InitVerBuf(1);
  tips->InitTips(model->m_pszProgPath);
  tips->SetCaption(SceneText(L"APP_LOAD_TIPS"));
  model->m_pTipsOverlay = tips;
}
