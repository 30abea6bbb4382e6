// Records the 3-D engine shares with the modules that read and write its scene: the frame record
// of a loaded mesh hierarchy and the camera record. Every module is built by the same compiler,
// so the layout is the same everywhere; change it only together with the engine.
#pragma once

#include <d3dx9.h>

// One frame of a loaded mesh hierarchy. The engine allocates and frees these; other modules keep
// pointers only while the mesh that owns them is loaded.
struct D3DXFRAME_EXTENDED : public D3DXFRAME {
  // The engine's own: the frame's combined world matrix of the last drawn frame and the
  // transformation the frame was loaded with (for restoring moved parts).
  D3DXMATRIX CombinedTransformationMatrix;
  D3DXMATRIX OriginalTransformationMatrix;
  // Where the engine places the part; its translation row (_41, _42, _43) is the part's position.
  D3DXMATRIX PartMatrix;
  BYTE bVisible;   // drawn when non-zero
  BYTE bReserved;  // not used outside the engine
  BYTE bLock;      // non-zero: moving the part is refused
};

// A camera as the engine reports it: view matrix, projection matrix, eye position.
struct _CAMERA {
  D3DXMATRIX matView;
  D3DXMATRIX matProj;
  D3DXVECTOR3 vEye;
};
