// In-scene panels: a caption bar that drags and folds the panel, a body its owner draws into.
#include "EngineInternal.h"

#include <windowsx.h>

#include <cmath>

namespace {
constexpr float kCaption = (float)CD3DDialog::kCaptionHeight;
constexpr float kFoldSpeed = 4.0f;  // folds in a quarter second
}  // namespace

CD3DDialog::CD3DDialog()
    : m_pDevice(nullptr), m_x(0), m_y(0), m_nVPWidth(0), m_nVPHeight(0), m_pText(nullptr), m_crGrip1(0),
      m_crGrip2(0), m_crText(0), m_bShown(1), m_bFolded(0), m_bTransition(0), m_hCursor(nullptr),
      m_crBk(0xC0303030), m_w(200), m_h(100), m_captionH(0), m_pParent(nullptr), m_fold(0), m_bDragging(false),
      m_dragStart(), m_dragX(0), m_dragY(0), m_bPressed(false), m_bHover(false), m_pGrip(nullptr),
      m_pGripAt(nullptr) {
  D3DXMatrixIdentity(&m_matWorld);
}

// Only the text object is owned. The parent is a plain pointer that moving and mouse handling
// read, so it must outlive its children.
CD3DDialog::~CD3DDialog() { delete m_pText; }

void CD3DDialog::OnFrameMove(float) {}
void CD3DDialog::OnRenderContent() {}
void CD3DDialog::OnMoved(float, float) {}
void CD3DDialog::OnInitBuf() {}
void CD3DDialog::OnLostDevice() {}
void CD3DDialog::OnResetDevice() {}
void CD3DDialog::OnResize(int, int) {}
void CD3DDialog::OnChildCtrlClicked() {}
void CD3DDialog::OnPanelShow(const bool&, const POINT&) {}

// Without a device this returns false, though parent and text object are already set. The viewport
// size read here turns centre-based positions into client pixels until Resize replaces it.
bool CD3DDialog::Create(IDirect3DDevice9* dev, CD3DDialog* parent) {
  m_pDevice = dev;
  m_pParent = parent;
  if (!m_pText) m_pText = new CMachineTexts();
  m_pText->Create(dev, L"Arial", 14, true, 512, 24);
  if (dev) {
    D3DVIEWPORT9 vp;
    if (SUCCEEDED(dev->GetViewport(&vp))) {
      m_nVPWidth = (int)vp.Width;
      m_nVPHeight = (int)vp.Height;
    }
  }
  return dev != nullptr;
}

bool CD3DDialog::InitVerBuf(int captionHeight) {
  m_captionH = captionHeight;
  OnInitBuf();
  return true;
}

void CD3DDialog::SetCaption(const wchar_t* text) { m_caption = text ? text : L""; }

// The position is kept relative to the centre, so a panel shifts with it: widening the viewport
// from 800 to 1000 moves the panel 100 pixels right on the screen.
void CD3DDialog::Resize(int width, int height) {
  m_nVPWidth = width;
  m_nVPHeight = height;
  OnResize(width, height);
}

void CD3DDialog::UpdateMatrix() { D3DXMatrixTranslation(&m_matWorld, m_x, m_y, 0); }

// Turns a top-left corner with y down into the stored lower-left corner with y up. In an 800 x 600
// viewport, (10, 30) with size 200 x 100 gives m_x = 10 - 400 = -390 and m_y = 300 - 30 - 100 =
// 170.
void CD3DDialog::SetWindowPos(int x, int y, int width, int height) {
  m_w = (float)width;
  m_h = (float)height;
  if (m_pParent) {  // relative to the parent's top-left corner
    // A child is not dragged itself, so its drag fields hold the offset from the parent's top-left
    // corner, which MoveWindow needs later.
    m_dragX = (float)x;
    m_dragY = (float)y;
    float ptop = m_pParent->m_y + m_pParent->m_h;
    m_x = m_pParent->m_x + (float)x;
    m_y = ptop - (float)y - m_h;
  } else {
    m_x = (float)x - m_nVPWidth / 2.0f;
    m_y = m_nVPHeight / 2.0f - (float)y - m_h;
  }
  UpdateMatrix();
  OnMoved(m_x, m_y);
}

// A child ignores x and y and is placed again from its stored offset, so calling this after the
// parent has moved makes the child follow.
void CD3DDialog::MoveWindow(float x, float y) {
  if (m_pParent) {
    float ptop = m_pParent->m_y + m_pParent->m_h;
    m_x = m_pParent->m_x + m_dragX;
    m_y = ptop - m_dragY - m_h;
  } else {
    m_x = x;
    m_y = y;
  }
  UpdateMatrix();
  OnMoved(m_x, m_y);
}

void CD3DDialog::GetWindowInfo(float& w, float& h) {
  w = m_w;
  h = m_h;
}

// m_bFolded flips only when the animation ends; until then it still holds the old state. With dt =
// 0.1 a folding panel goes 0.4, 0.8, then 1.0 after clamping, and is folded on the third call.
void CD3DDialog::FrameMove(float dt) {
  if (m_bTransition == 2) {
    m_fold = std::min(1.0f, m_fold + dt * kFoldSpeed);
    if (m_fold >= 1.0f) {
      m_bFolded = 1;
      m_bTransition = 0;
    }
  } else if (m_bTransition == 1) {
    m_fold = std::max(0.0f, m_fold - dt * kFoldSpeed);
    if (m_fold <= 0.0f) {
      m_bFolded = 0;
      m_bTransition = 0;
    }
  } else {
    // With no transition running m_fold follows the flag, so setting m_bFolded directly folds or
    // opens the panel at once.
    m_fold = m_bFolded ? 1.0f : 0.0f;
  }
  OnFrameMove(dt);
}

void CD3DDialog::DrawRect(float l, float t, float r, float b, D3DCOLOR top, D3DCOLOR bottom) {
  DrawScreenQuad(m_pDevice, l, t, r, b, top, bottom, nullptr);
}

void CD3DDialog::Render() {
  if (!m_pDevice || !m_bShown) return;
  float left = m_nVPWidth / 2.0f + m_x;
  float top = m_nVPHeight / 2.0f - (m_y + m_h);
  {
    StateGuard g(m_pDevice);
    // A colour of 0 counts as not set and selects the default.
    D3DCOLOR g1 = m_crGrip1 ? m_crGrip1 : 0xE0505A64, g2 = m_crGrip2 ? m_crGrip2 : 0xE0282C30;
    if (!m_pParent) {
      DrawRect(left, top - kCaption, left + m_w, top, g1, g2);
      if (m_pText && !m_caption.empty()) {
        RECT r = {(LONG)left + 6, (LONG)(top - kCaption) + 2, (LONG)(left + m_w), (LONG)top};
        m_pText->DrawText(m_caption.c_str(), r, DT_SINGLELINE | DT_LEFT, m_crText ? m_crText : 0xFFFFFFFF);
      }
    }
    // The top edge stays put and the bottom rises: a height of 100 at fold 0.25 leaves 75 pixels.
    float bodyH = m_h * (1.0f - m_fold);
    if (bodyH > 0.5f && (m_crBk >> 24)) DrawRect(left, top, left + m_w, top + bodyH, m_crBk, m_crBk);
  }
  if (m_fold < 0.999f) RenderContent();
}

void CD3DDialog::RenderContent() {
  // The scene's camera is still set, and its depth would hide the panel's models.
  D3DXMATRIX proj, view, ortho, id;
  DWORD z = TRUE;
  m_pDevice->GetTransform(D3DTS_PROJECTION, &proj);
  m_pDevice->GetTransform(D3DTS_VIEW, &view);
  m_pDevice->GetRenderState(D3DRS_ZENABLE, &z);
  // One unit is one pixel with the origin at the centre, so m_x and m_y can be used as they are.
  // The minimum of 1 avoids a division by zero while the viewport size is unknown.
  D3DXMatrixOrthoLH(&ortho, (float)std::max(1, m_nVPWidth), (float)std::max(1, m_nVPHeight), -5000, 5000);
  D3DXMatrixIdentity(&id);
  m_pDevice->SetTransform(D3DTS_PROJECTION, &ortho);
  m_pDevice->SetTransform(D3DTS_VIEW, &id);
  m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
  RenderGrip();
  OnRenderContent();
  // Only projection, view and depth test are put back here; the content hook has to restore
  // whatever else it changes.
  m_pDevice->SetTransform(D3DTS_PROJECTION, &proj);
  m_pDevice->SetTransform(D3DTS_VIEW, &view);
  m_pDevice->SetRenderState(D3DRS_ZENABLE, z);
}

void CD3DDialog::RenderGrip() {
  if (!m_bHover || m_fold > 0.0f || !m_pGrip || !m_pGripAt) return;
  // A resize lets the buffer go without a device reset to follow: it comes back with what was
  // last written to it.
  if (!m_pGrip->m_pVB) m_pGrip->onResetDevice();
  if (!m_pGrip->m_pVB) return;
  StateGuard g(m_pDevice);
  m_pDevice->SetTransform(D3DTS_WORLD, m_pGripAt);
  m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  m_pDevice->SetTexture(0, nullptr);
  m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  m_pGrip->Draw(D3DPT_TRIANGLESTRIP, 2);
}

bool CD3DDialog::HitTest(int x, int y) {
  float left = m_nVPWidth / 2.0f + m_x;
  float top = m_nVPHeight / 2.0f - (m_y + m_h);
  float bodyH = m_h * (1.0f - m_fold);
  float capTop = m_pParent ? top : top - kCaption;
  return x >= left && x <= left + m_w && y >= capTop && y <= top + bodyH;
}

LRESULT CD3DDialog::HandleMouseMessages(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (!m_bShown) return 1;
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  float left = m_nVPWidth / 2.0f + m_x;
  float top = m_nVPHeight / 2.0f - (m_y + m_h);
  bool onCaption = !m_pParent && x >= left && x <= left + m_w && y >= top - kCaption && y < top;
  // HitTest includes the caption bar, so it is taken out again here.
  bool onBody = HitTest(x, y) && !onCaption;
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (onCaption) {
        m_bDragging = true;
        m_bPressed = true;
        m_dragStart = {x, y};
        // Capture keeps the moves and the release coming when the pointer leaves the window during
        // a drag.
        SetCapture(hwnd);
        return 0;
      }
      return onBody ? 0 : 1;
    case WM_MOUSEMOVE:
      if (m_bDragging) {
        // Each move adds just the step since the last one, with y reversed because m_y grows
        // upwards: from (100, 50) to (103, 45) adds 3 to m_x and 5 to m_y.
        m_x += (float)(x - m_dragStart.x);
        m_y -= (float)(y - m_dragStart.y);
        // One pixel of movement makes the press a drag, so its release no longer folds the panel.
        // Windows can also send moves without any movement, and those keep the click.
        if (abs(x - m_dragStart.x) + abs(y - m_dragStart.y) > 0) m_bPressed = false;
        m_dragStart = {x, y};
        UpdateMatrix();
        OnMoved(m_x, m_y);
        return 0;
      }
      if (onBody && m_hCursor) SetCursor(m_hCursor);
      // A leave request is used up once it fires, so it is made anew at each entry to the body.
      if (onBody && !m_bHover && hwnd) {  // told when the pointer leaves the window over the body
        TRACKMOUSEEVENT t = {sizeof(t), TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&t);
      }
      m_bHover = onBody;
      return onBody || onCaption ? 0 : 1;
    case WM_MOUSELEAVE:
      m_bHover = false;
      return 1;
    case WM_LBUTTONUP:
      if (m_bDragging) {
        m_bDragging = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        // A click during the animation is ignored, since m_bFolded does not yet show where the
        // panel is heading.
        if (m_bPressed && onCaption && m_bTransition == 0) {  // a click on the caption folds or opens
          m_bTransition = m_bFolded ? 1 : 2;
          // The hook is told the coming state: true when a folded panel starts to open.
          bool shown = m_bFolded != 0;
          POINT p = {x, y};
          OnPanelShow(shown, p);
        }
        m_bPressed = false;
        return 0;
      }
      return 1;  // a click in the body is the owner's to act on
    // Where the window class asks for double clicks, this message replaces the second press. No
    // drag starts, so a double click on the caption folds the panel once, not twice.
    case WM_LBUTTONDBLCLK:
      return onBody || onCaption ? 0 : 1;
    default:
      return 1;
  }
}

void CD3DDialog::LostDevice() { OnLostDevice(); }
void CD3DDialog::ResetDevice() { OnResetDevice(); }

// ---- check box --------------------------------------------------------------------------------
CD3DCheckBox::CD3DCheckBox() : m_bChecked(0) {
  // Zero alpha makes Render skip the body rectangle, leaving the parent's background visible.
  m_crBk = 0;
  m_w = 150;
  m_h = 20;
}

CD3DCheckBox::~CD3DCheckBox() {}

void CD3DCheckBox::OnRenderContent() {
  if (!m_pDevice) return;
  float left = m_nVPWidth / 2.0f + m_x;
  float top = m_nVPHeight / 2.0f - (m_y + m_h);
  StateGuard g(m_pDevice);
  // The 14-pixel box is centred in the height: for m_h = 20 it starts 3 pixels below the top. The
  // smaller quads drawn over it leave a one-pixel border and an 8-pixel mark.
  float s = 14, bt = top + (m_h - s) / 2;
  DrawRect(left, bt, left + s, bt + s, 0xFFE0E0E0, 0xFFE0E0E0);
  DrawRect(left + 1, bt + 1, left + s - 1, bt + s - 1, 0xFF202020, 0xFF202020);
  if (m_bChecked) DrawRect(left + 3, bt + 3, left + s - 3, bt + s - 3, 0xFF40E040, 0xFF20A020);
  if (m_pText && !m_caption.empty()) {
    RECT r = {(LONG)(left + s + 6), (LONG)top + 1, (LONG)(left + m_w), (LONG)(top + m_h)};
    m_pText->DrawText(m_caption.c_str(), r, DT_SINGLELINE | DT_LEFT, m_crText ? m_crText : 0xFFFFFFFF);
  }
}

// This hides the base version rather than overriding it, as neither is virtual: call it through a
// CD3DCheckBox, or the panel handling runs instead.
LRESULT CD3DCheckBox::HandleMouseMessages(HWND, UINT msg, WPARAM, LPARAM lParam) {
  if (!m_bShown || (m_pParent && (m_pParent->m_bFolded || !m_pParent->m_bShown))) return 1;
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  if (!HitTest(x, y)) {
    // Leaving the box cancels the press, so a toggle needs press and release inside with no mouse
    // message outside between them.
    m_bPressed = false;
    return 1;
  }
  if (msg == WM_LBUTTONDOWN) {
    m_bPressed = true;
    return 0;
  }
  if (msg == WM_LBUTTONUP && m_bPressed) {
    m_bPressed = false;
    m_bChecked = m_bChecked ? 0 : 1;
    // The parent is told after the flip, so its hook reads the new value.
    if (m_pParent) m_pParent->OnChildCtrlClicked();
    return 0;
  }
  return 1;
}
