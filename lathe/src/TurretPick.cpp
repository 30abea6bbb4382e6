/*
 * Turns a mouse position into a lit turret station and its description. HoverTurretAt builds the
 * world matrix and viewport for the core's pick; on a hit BuildTurretTip reads the holder's record
 * and FormatTurretTip writes it into the model's hover text. The core remembers the picked holder,
 * so the pick must come before the nearest-holder query and the highlight call.
 */
#include "TurretPick.h"

#include <controllor.h>

#include <cfloat>
#include <cwchar>

#include "DerivedMachineModel.h"

void FormatTurretTip(const wchar_t* typeText, int toolNumber, int station, double diameter, double length,
                     double width, wchar_t* buffer, size_t cap) {
  if (buffer == nullptr || cap == 0) return;
  wmemset(buffer, 0, cap);
  // The captions are arguments; no language text is ever a format.
  wchar_t head[130], tail[130];
  swprintf(head, 130, L"%ls:%d \n%ls:%d \n", conSysLoadLanString(L"TOOLDLG_TOOLNO"), toolNumber,
           conSysLoadLanString(L"TOOLDLG_TOOLSN"), station);
  swprintf(tail, 130, L"%ls \n%ls:%.3f \n%ls:%.3f \n%ls:%.3f", typeText != nullptr ? typeText : L"",
           conSysLoadLanString(L"TOOLDLG_DIA"), diameter, conSysLoadLanString(L"TOOLDLG_LEN"), length,
           conSysLoadLanString(L"TOOLDLG_WID"), width);
  head[129] = tail[129] = 0;
  // The head goes in first and the tail gets what room is left, one character being kept for the
  // terminator. With cap 64 and a head of 20, up to 63 - 20 = 43 characters of the tail fit.
  wcsncpy(buffer, head, cap - 1);
  const size_t used = wcslen(buffer);
  if (used < cap - 1) wcsncat(buffer, tail, cap - 1 - used);
  buffer[cap - 1] = 0;
}

void BuildTurretTip(CDerivedMachineModel& model, uint8_t holder) {
  ToolRecord r{};
  const TurretHolder h{holder};
  conTurretGetToolInfo2(&h, &r);
  const int type = r.type;
  FormatTurretTip(conToolMagGetToolTypeText(&type), r.toolNumber, r.station, r.diameter, r.length, r.width,
                  model.m_szHoverText, sizeof(model.m_szHoverText) / sizeof(model.m_szHoverText[0]));
}

bool HoverTurretAt(CDerivedMachineModel& m, POINT pt, float& distance) {
  // In measure mode or without a turret nothing is touched: highlight, hover flag and distance
  // keep their values.
  if (conIsMeasureMode() || conTurretGetInstance() == nullptr) return false;
  if (!m.m_overHandwheel && m.m_pCurView != nullptr && m.m_pCurProj != nullptr) {
    D3DXMATRIX world;
    D3DVIEWPORT9 vp = m.m_MainViewport;
    const D3DXMATRIX* m0 = m.GetMeshMatrix(0, 0);
    const D3DXMATRIX* m1 = m.GetMeshMatrix(0, 1);
    const D3DXMATRIX* m2 = m.GetMeshMatrix(0, 2);
    bool haveWorld = false;
    if (conIsShowIn2D()) {
      if (m0 != nullptr) {
        world = *m0;
        haveWorld = true;
      }
      // Only the local copy of the viewport gets this depth range; m_MainViewport stays as it is.
      vp.MinZ = -1.0f;
      vp.MaxZ = 1.0f;
    } else if (m1 != nullptr && m2 != nullptr) {
      // D3DX matrices act on row vectors, so m2 is applied first and m1 after it.
      world = *m2 * *m1;
      haveWorld = true;
    }
    if (haveWorld) {
      const D3DVECTOR p = {(float)pt.x, (float)pt.y, 0.0f};
      int w = m.m_nSceneWidth, h = m.m_nSceneHeight;
      if (conTurretPickTool(&p, &vp, &world, m.m_pCurView, m.m_pCurProj, &w, &h)) {
        const uint8_t holder = conTurretGetNearestHolderIndex();
        BuildTurretTip(m, holder);
        conTurretSetNearestHighlightTool();
        conTurretSetMouseOnPocket(1);
        m.m_bTurretHover = 1;
        return true;
      }
    }
  }
  conTurretSetMouseOnPocket(0);
  conTurretSetNearestHolderIndex(255);
  if (m.m_pTurret != nullptr) m.SharedHighLight(m.m_pTurret, m.m_matGreen, false);
  // Written only on a miss; a hit leaves the caller's distance alone.
  distance = FLT_EPSILON;
  m.m_bTurretHover = 0;
  return false;
}

