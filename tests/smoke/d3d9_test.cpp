// Direct3D 9 and D3DX 9 under Wine with Mesa: a device on a window, a clear colour and a D3DX
// mesh, read back from the back buffer before Present (with DISCARD it is gone after).
#include <gtest/gtest.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include "testsupport.h"

namespace {

struct Device {
  // Members start null, so a test that leaves early on a failed ASSERT releases just what it had
  // created.
  HWND hwnd = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* dev = nullptr;
  ~Device() {
    // Release before the window goes: exits crashed otherwise.
    if (dev) dev->Release();
    if (d3d) d3d->Release();
    if (hwnd) DestroyWindow(hwnd);
  }
};

// A back buffer made without the lockable flag can't be locked, so its pixels are copied to a
// system-memory surface and read there. GetRenderTargetData demands equal size and format, hence
// the description taken from the back buffer.
D3DCOLOR ReadBack(IDirect3DDevice9* dev, int x, int y) {
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* sys = nullptr;
  D3DSURFACE_DESC desc;
  // A successful read has its top byte masked to zero, so this value can't equal an expected
  // colour and a failed read fails the test.
  D3DCOLOR out = 0xDEADBEEF;
  if (FAILED(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return out;
  back->GetDesc(&desc);
  if (SUCCEEDED(dev->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &sys, nullptr)) &&
      SUCCEEDED(dev->GetRenderTargetData(back, sys))) {
    D3DLOCKED_RECT lr;
    if (SUCCEEDED(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
      // Pitch counts bytes and may exceed the row's width, so it is divided by 4 to step in
      // pixels: with a pitch of 800, (100, 100) is index 100 * 200 + 100 = 20100. The mask drops
      // the X byte, which holds no colour.
      out = static_cast<const D3DCOLOR*>(lr.pBits)[y * (lr.Pitch / 4) + x] & 0x00FFFFFF;
      sys->UnlockRect();
    }
  }
  if (sys) sys->Release();
  back->Release();
  return out;
}

}  // namespace

TEST(Direct3D9, ClearsAndDrawsAD3DXMeshReadBackBeforePresent) {
  Device d;
  d.hwnd = CreateWindowExW(0, L"STATIC", L"d3d", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(d.hwnd, nullptr);
  d.d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d.d3d, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferWidth = 200;
  pp.BackBufferHeight = 200;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.hDeviceWindow = d.hwnd;
  HRESULT hr = d.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, d.hwnd,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &d.dev);
  ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;

  ID3DXMesh* box = nullptr;
  ASSERT_TRUE(SUCCEEDED(D3DXCreateBox(d.dev, 1.0f, 1.0f, 1.0f, &box, nullptr)));

  D3DXMATRIX view, proj, world;
  // The box's front face is 2.5 from the eye, where the 60 degree view reaches 1.44 up and
  // sideways. Its half width of 0.5 therefore covers about 35 of 100 pixels: the centre is hit and
  // the corner stays clear.
  D3DXVECTOR3 eye(0, 0, -3), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, 1.0f, 0.1f, 100.0f);
  D3DXMatrixIdentity(&world);
  d.dev->SetTransform(D3DTS_VIEW, &view);
  d.dev->SetTransform(D3DTS_PROJECTION, &proj);
  d.dev->SetTransform(D3DTS_WORLD, &world);
  d.dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  // With lighting off and stage 0 taking the texture factor, the box gets one flat colour without
  // light, material or texture.
  d.dev->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_XRGB(250, 200, 0));
  d.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);

  d.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 128), 1.0f, 0);
  ASSERT_TRUE(SUCCEEDED(d.dev->BeginScene()));
  box->DrawSubset(0);
  d.dev->EndScene();

  EXPECT_EQ(ReadBack(d.dev, 2, 2), D3DCOLOR_XRGB(0, 0, 128) & 0xFFFFFFu) << "corner keeps the clear colour";
  EXPECT_EQ(ReadBack(d.dev, 100, 100), D3DCOLOR_XRGB(250, 200, 0) & 0xFFFFFFu) << "centre shows the box";
  EXPECT_TRUE(SUCCEEDED(d.dev->Present(nullptr, nullptr, nullptr, nullptr)));
  box->Release();
}
