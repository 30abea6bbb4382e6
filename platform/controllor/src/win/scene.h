// The core's part of the 3-D scene: the workpiece, the tools on the turret, the clamp and the tool
// path, drawn with the host's Direct3D 9 device; turret and workpiece picking; measuring.
//
// Placement (the machine model's own millimetres; the host's machine matrix from conOnFrameMove
// places the whole scene): the clamp origin O is the front of the chuck jaws on the spindle axis
// (lathe) or the top of the work table (mill); conClampTrans moves it, the default is that of the
// program folder's machine models. A lathe spindle runs along +x: the workpiece's chuck end is
// `grip` millimetres inside the jaws, its face at O.x - grip + L; work X (a diameter) runs from the
// axis towards the turret, whose side comes from the turret box of conInitCtrlData. A mill block
// stands on O with its top at O.y + height; work X is model x, work Y model z.
//
// Every function expects the core's lock to be held. The core creates no Direct3D objects: the
// workpiece's vertices live in its memory (a cut rewrites the rings it touched) and go to the
// device with each draw, so device loss, reset and resize lose nothing.
#pragma once
#include <d3d9.h>

#include <string>

namespace con {

void SceneSetDevice(IDirect3DDevice9* device);
void SceneInitCtrlData(const D3DVECTOR& turretUpper, const D3DVECTOR& turretLower);
void SceneSetMatrices(const D3DMATRIX* view, const D3DMATRIX* projection);
bool SceneCamera(D3DMATRIX& view, D3DMATRIX& projection);  // the last pair given; false before
void SceneSetMaterials(const D3DMATERIAL9* a, const D3DMATERIAL9* b, const D3DMATERIAL9* c);
void SceneSetHighlight(const D3DMATERIAL9& material);
void SceneSetClampOrigin(float x, float y, float z);
void SceneFrameMove(const D3DMATRIX* machine, bool instant);
void SceneRender();
void SceneRender2D();          // measure mode: the workpiece alone, seen from the chosen side
void SceneResize(int width, int height);
void SceneRelease();           // the device is forgotten (before the host releases it)
void SceneLostDevice();
void SceneWorkpieceChanged();  // a new stock object: rebuild everything

// Turret: the station under `point` (window pixels) within reach, or -1.
int ScenePickStation(const D3DVECTOR& point, const D3DVIEWPORT9& viewport, const D3DMATRIX& world,
                     const D3DMATRIX& view, const D3DMATRIX& projection);
bool SceneStationPoint(int station, D3DVECTOR& point);  // middle of its tool (tests)
// Tool tip of the ready tool relative to the clamp origin (model axes); false without a tool.
bool SceneToolTip(float& x, float& y, float& z);
// Where the spindle or the turret holds the ready tool (model axes, before the machine matrix).
bool SceneToolHolder(D3DVECTOR& point);
// Centre of the workpiece in the scene's world (the last machine matrix applied).
void SceneWorkpieceCentre(double& x, double& y, double& z);

// Measure mode: the point of the workpiece under (x, y) in a view of width by height pixels;
// true with the work coordinates of the hit (X a diameter, Z; Y on a mill).
bool ScenePickWorkpiece(int x, int y, const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection,
                        int width, int height, double& wx, double& wy, double& wz);
void SceneSetMeasureSide(int side);  // 0 top, 1 left, 2 right, 3 front, 4 back

}  // namespace con
