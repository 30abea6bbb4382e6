// GDI wrappers: CGdiObject and its kinds (CPen, CBrush, CFont, CBitmap, CRgn, CPalette), and CDC.
//
// Ownership: a wrapper owns the handle it created or was given with Attach and deletes it in its
// destructor (Attach on a wrapper that already owns a different handle deletes the old one first).
// FromHandle returns the owning wrapper when one exists, otherwise a temporary wrapper that never
// deletes the handle. Temporaries belong to the calling thread and are reused for the same handle;
// AfxDeleteTempGdiObjects() (called by the framework at idle time) frees them.
//
// CDC frees only a DC it made itself (CreateCompatibleDC, CreateDC, CreateIC); a DC given with
// Attach is left to its owner (CPaintDC, CClientDC and CWindowDC release theirs).
#pragma once
#include <initializer_list>

#include "afxobj.h"
#include "afxstr.h"
#include "afxtypes.h"

// Gives C++ objects a thin layer over Win32 GDI, where most drawing calls forward straight to the
// global function with the stored handle. The creation helpers pass a new handle to Attach, so
// ownership starts there, and the typed conversion operators hand it back to raw API calls. A
// drawing call takes its target from the CDC's m_hDC and turns wrapper arguments into handles
// through AfxGdiHandle or AfxDCHandle, which map a null pointer to a null handle. The DC only
// refers to a selected pen, brush, font or bitmap, so that object must outlive its selection.
// CScopedSelect ties the selection to a C++ scope for this reason.
class CDC;

// Lets GetSafeHandle/GetSafeHdc be called through a null pointer, as MFC code does: the compiler
// may otherwise assume "this" is never null and drop the test.
template <class T>
inline const T* AfxLaunderThis(const T* p) {
  // The empty asm emits no instruction, but naming p as a read-write operand makes the compiler
  // assume its value may have changed. A null test on the returned pointer is therefore really
  // performed instead of being folded away.
  asm("" : "+r"(p));
  return p;
}

// Base of the GDI object wrappers. It adds just one field, the untyped handle, and the derived
// classes cast that handle to their own type, so the handle stored here must match the kind of the
// wrapper.
class CGdiObject : public CObject {
  DECLARE_DYNAMIC(CGdiObject)
 public:
  CGdiObject() : m_hObject(nullptr) {}
  ~CGdiObject() override;
  // Copying is disabled because two wrappers holding one handle would both try to delete it. Pass
  // wrappers by pointer or reference, or move a handle over with Detach and Attach.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject;
  // Unlike GetSafeHandle, this conversion reads the member directly and needs a real object behind
  // the pointer.
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const {
    // The test has to go through the laundered copy, since a plain comparison of this with null
    // may be removed by the optimizer. A null wrapper gives a null handle.
    const CGdiObject* self = AfxLaunderThis(this);
    return self ? self->m_hObject : nullptr;
  }

  static CGdiObject* FromHandle(HGDIOBJ hObject);
  BOOL Attach(HGDIOBJ hObject);
  // Gives up the handle without deleting it, so the caller becomes responsible for it.
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int nIndex);
  BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }
  // Returns the number of bytes GDI stored, or 0 on failure. The typed getters of the derived
  // classes make the same call with the size of their own structure.
  int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectW(m_hObject, nCount, lpObject); }
  UINT GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
  // Compares handle identity, not contents: two pens created with the same style, width and colour
  // are unequal, while two empty wrappers are equal.
  BOOL operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
  BOOL operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }

 protected:
  // Finds or makes the wrapper for a handle; make creates a wrapper of the wanted class.
  static CGdiObject* LookupOrMakeTemp(HGDIOBJ h, CRuntimeClass* cls, CGdiObject* (*make)());
};

// Being a free function, it can test its argument for null in the ordinary way, without the
// laundering that a member function needs.
inline HGDIOBJ AfxGdiHandle(const CGdiObject* p) { return p ? p->m_hObject : nullptr; }

// Pen wrapper with two creation routes: CreatePen for simple pens, and the LOGBRUSH form, which
// uses ExtCreatePen for geometric, cosmetic and user-styled lines.
class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr);
  static CPen* FromHandle(HPEN hPen);
  // The new pen is created before Attach sees it, and Attach then deletes a different pen already
  // owned here. Select the old pen out of every DC before reusing the object, because GDI does not
  // delete a pen that is still selected.
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
  // nStyleCount and lpStyle describe a custom dash pattern and go with PS_USERSTYLE; for other
  // styles leave them at 0 and null. The int arguments are cast to DWORD, so a negative width
  // would turn into a huge one.
  BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr) {
    return Attach(::ExtCreatePen((DWORD)nPenStyle, (DWORD)nWidth, pLogBrush, (DWORD)nStyleCount, lpStyle));
  }
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
  int GetLogPen(LOGPEN* pLogPen) const { return ::GetObjectW(m_hObject, sizeof(LOGPEN), pLogPen); }
  int GetExtLogPen(EXTLOGPEN* pLogPen) const { return ::GetObjectW(m_hObject, sizeof(EXTLOGPEN), pLogPen); }
  operator HPEN() const { return (HPEN)m_hObject; }
};

class CBitmap;

// Brush wrapper. The one-argument constructors are explicit so that a bare colour value or a
// bitmap pointer is not silently turned into a temporary brush when passed as an argument.
class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  explicit CBrush(COLORREF crColor);
  CBrush(int nIndex, COLORREF crColor);
  explicit CBrush(CBitmap* pBitmap);
  static CBrush* FromHandle(HBRUSH hBrush);
  BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
  BOOL CreatePatternBrush(CBitmap* pBitmap);
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
  BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
  int GetLogBrush(LOGBRUSH* pLogBrush) const { return ::GetObjectW(m_hObject, sizeof(LOGBRUSH), pLogBrush); }
  operator HBRUSH() const { return (HBRUSH)m_hObject; }
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  static CFont* FromHandle(HFONT hFont);
  BOOL CreateFontIndirect(const LOGFONTW* lpLogFont) { return Attach(::CreateFontIndirectW(lpLogFont)); }
  // A negative nHeight asks for a character height and a positive one for a cell height, which
  // includes internal leading. The angles are in tenths of a degree, so 900 runs text upwards. The
  // font mapper substitutes a near match for a missing face, so success does not prove that
  // lpszFacename is installed; AfxFontFaceInstalled answers that.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, const wchar_t* lpszFacename) {
    return Attach(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
  }
  // nPointSize in tenths of a point; the height is converted for pDC (the screen when null).
  BOOL CreatePointFont(int nPointSize, const wchar_t* lpszFaceName, CDC* pDC = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC = nullptr);
  // Reports the attributes the font was requested with. For the face and metrics really in use,
  // select the font and ask the DC with GetTextFace or GetTextMetrics.
  int GetLogFont(LOGFONTW* pLogFont) const { return ::GetObjectW(m_hObject, sizeof(LOGFONTW), pLogFont); }
  operator HFONT() const { return (HFONT)m_hObject; }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* FromHandle(HBITMAP hBitmap);
  // From the current module's resources (AfxGetResourceHandle).
  BOOL LoadBitmap(UINT nIDResource);
  BOOL LoadBitmap(const wchar_t* lpszResourceName);
  // The null module handle makes Windows look among its own predefined bitmaps, not in the
  // program's resources.
  BOOL LoadOEMBitmap(UINT nIDBitmap) { return Attach(::LoadBitmapW(nullptr, MAKEINTRESOURCEW(nIDBitmap))); }
  // lpBits may be null, which leaves the pixels undefined. Otherwise each scan line must be padded
  // to a 16-bit boundary: a 1-bit bitmap 20 pixels wide needs 4 bytes a row, not 3.
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
  }
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  // Makes an ordinary compatible bitmap, so the system never discards its contents and it has to
  // be released like any other bitmap.
  BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) { return CreateCompatibleBitmap(pDC, nWidth, nHeight); }
  // A 32-bit DIB section (top-down when topDown); *ppBits receives the pixels (BGRA rows).
  BOOL CreateDIBSection32(int nWidth, int nHeight, void** ppBits, bool topDown = true);
  // This is the way to get the size in pixels: bmWidth and bmHeight of the filled structure.
  // GetBitmapDimension returns something else.
  int GetBitmap(BITMAP* pBitMap) const { return ::GetObjectW(m_hObject, sizeof(BITMAP), pBitMap); }
  // dwCount is a number of bytes, not pixels, and the result is the number of bytes copied, 0 on
  // failure.
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, dwCount, lpBits); }
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const { return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)dwCount, lpBits); }
  // Stores a size in units of 0.1 mm as a note for applications; it neither resizes the bitmap nor
  // affects drawing. The previous size is returned, and old starts at zero so that a failed call
  // yields 0 by 0.
  CSize SetBitmapDimension(int nWidth, int nHeight) {
    SIZE old = {0, 0};
    ::SetBitmapDimensionEx((HBITMAP)m_hObject, nWidth, nHeight, &old);
    return old;
  }
  CSize GetBitmapDimension() const {
    SIZE s = {0, 0};
    ::GetBitmapDimensionEx((HBITMAP)m_hObject, &s);
    return s;
  }
  operator HBITMAP() const { return (HBITMAP)m_hObject; }
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  static CPalette* FromHandle(HPALETTE hPalette);
  BOOL CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
  BOOL CreateHalftonePalette(CDC* pDC);
  // For a palette GetObject writes a single WORD holding the number of entries. n starts at 0, so
  // a missing or invalid palette counts as empty.
  int GetEntryCount() const {
    WORD n = 0;
    ::GetObjectW(m_hObject, sizeof n, &n);
    return n;
  }
  UINT GetPaletteEntries(UINT nStart, UINT nCount, LPPALETTEENTRY lpEntries) const {
    return ::GetPaletteEntries((HPALETTE)m_hObject, nStart, nCount, lpEntries);
  }
  // Changes the logical palette only. A DC that uses it shows the new colours after RealizePalette
  // is called again.
  UINT SetPaletteEntries(UINT nStart, UINT nCount, LPPALETTEENTRY lpEntries) {
    return ::SetPaletteEntries((HPALETTE)m_hObject, nStart, nCount, lpEntries);
  }
  operator HPALETTE() const { return (HPALETTE)m_hObject; }
};

// Region wrapper. The Create functions make a new handle, while SetRectRgn, CombineRgn, CopyRgn
// and OffsetRgn rewrite the region already held, so they need one to exist first.
class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* FromHandle(HRGN hRgn);
  // The right and bottom edges lie outside the region: (0, 0, 10, 10) covers pixels 0 to 9 both
  // ways, so PtInRegion(10, 5) is false.
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
  BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
  BOOL CreateEllipticRgnIndirect(LPCRECT lpRect) { return Attach(::CreateEllipticRgnIndirect(lpRect)); }
  // nMode is ALTERNATE or WINDING and decides which parts of a self-crossing outline count as
  // inside. The figure is closed automatically, so the first point need not be repeated.
  BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) {
    return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
  }
  // nCount is the number of polygons, and lpPoints must hold the sum of their counts. With
  // lpPolyCounts {3, 4} and nCount 2, seven points are read: the first three form a triangle, the
  // next four a quadrilateral.
  BOOL CreatePolyPolygonRgn(const POINT* lpPoints, const INT* lpPolyCounts, int nCount, int nPolyFillMode) {
    return Attach(::CreatePolyPolygonRgn(lpPoints, lpPolyCounts, nCount, nPolyFillMode));
  }
  // x3 and y3 are the full width and height of the corner ellipse, so corners with a radius of 5
  // need 10 and 10.
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
    return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
  }
  // The region of the path last closed in pDC (the path is used up, as PathToRegion does).
  BOOL CreateFromPath(CDC* pDC);
  // nCount is the size of pRgnData in bytes, not the number of rectangles. A null lpXForm leaves
  // the coordinates as they are.
  BOOL CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData) {
    return Attach(::ExtCreateRegion(lpXForm, (DWORD)nCount, pRgnData));
  }
  // Reshapes the existing region in place, so the handle stays the same and nothing is attached or
  // deleted.
  void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
  void SetRectRgn(LPCRECT lpRect) { ::SetRectRgn((HRGN)m_hObject, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  // Combines two regions into this one (which must exist already, as in Win32).
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn((HRGN)m_hObject, (HRGN)AfxGdiHandle(pRgn1), (HRGN)AfxGdiHandle(pRgn2), nCombineMode);
  }
  // RGN_COPY reads only the first source, so the second one is null. The result is the region
  // kind, with ERROR (0) for failure.
  int CopyRgn(const CRgn* pRgnSrc) { return ::CombineRgn((HRGN)m_hObject, (HRGN)AfxGdiHandle(pRgnSrc), nullptr, RGN_COPY); }
  BOOL EqualRgn(const CRgn* pRgn) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)AfxGdiHandle(pRgn)); }
  int OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
  int OffsetRgn(POINT point) { return ::OffsetRgn((HRGN)m_hObject, point.x, point.y); }
  int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
  BOOL PtInRegion(POINT point) const { return ::PtInRegion((HRGN)m_hObject, point.x, point.y); }
  BOOL RectInRegion(LPCRECT lpRect) const { return ::RectInRegion((HRGN)m_hObject, lpRect); }
  // Call it first with a null buffer to learn the size needed in bytes, then again with a buffer
  // of that size. A result of 0 means failure.
  int GetRegionData(LPRGNDATA lpRgnData, int nCount) const {
    return (int)::GetRegionData((HRGN)m_hObject, (DWORD)nCount, lpRgnData);
  }
  operator HRGN() const { return (HRGN)m_hObject; }
};

// Frees this thread's temporary GDI and DC wrappers (handles are never deleted by this).
void AfxDeleteTempGdiObjects();

class CDC;
// Declared ahead of CDC because the inline blits inside the class call it. Its body reads m_hDC
// and so can only follow the complete class.
inline HDC AfxDCHandle(const CDC* p);

// Device context wrapper. Some calls are virtual so that a derived DC can intercept them, and
// several convenience overloads go through those virtual forms; others call GDI directly and
// cannot be intercepted.
class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)
 public:
  CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bOwnsDC(FALSE) {}
  ~CDC() override;
  // Not copyable, because two wrappers made from one owned DC would each try to delete it.
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC;
  HDC m_hAttribDC;  // always the same as m_hDC here

  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const {
    const CDC* self = AfxLaunderThis(this);
    return self ? self->m_hDC : nullptr;
  }
  static CDC* FromHandle(HDC hDC);
  BOOL Attach(HDC hDC);
  HDC Detach();
  // This and the next three functions only change a stored handle; none of them deletes or
  // releases a DC. The inline calls in this class, queries included, go to m_hDC.
  virtual void SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
  virtual void SetOutputDC(HDC hDC) { m_hDC = hDC; }
  virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
  virtual void ReleaseOutputDC() { m_hDC = nullptr; }

  // A new memory DC starts with a monochrome bitmap of one pixel selected, so select a bitmap of
  // the wanted size before drawing, and select the old one back before either is deleted.
  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL CreateDC(const wchar_t* lpszDriverName, const wchar_t* lpszDeviceName, const wchar_t* lpszOutput, const void* lpInitData);
  // An information context answers queries such as GetDeviceCaps or text metrics but cannot be
  // drawn on.
  BOOL CreateIC(const wchar_t* lpszDriverName, const wchar_t* lpszDeviceName, const wchar_t* lpszOutput, const void* lpInitData);
  BOOL DeleteDC();

  // State
  virtual int SaveDC() { return ::SaveDC(m_hDC); }
  // Takes the value SaveDC returned, or a negative number counted back from the latest save, so -1
  // undoes the last one. States saved after the restored one are dropped too. Selected objects,
  // clipping, colours and mapping all come back together.
  virtual BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
  int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
  CPoint GetBrushOrg() const { POINT p; ::GetBrushOrgEx(m_hDC, &p); return p; }
  // Moves the point from which hatch and pattern brushes are tiled. It affects brushes selected
  // afterwards, so set it before selecting the brush.
  CPoint SetBrushOrg(int x, int y) { POINT p = {0, 0}; ::SetBrushOrgEx(m_hDC, x, y, &p); return p; }
  CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }

  // Selection; each returns a wrapper of what was selected before.
  CGdiObject* SelectStockObject(int nIndex);
  // Keep the returned pointer and select it back before the new pen is destroyed. It may be a
  // temporary wrapper that AfxDeleteTempGdiObjects frees at idle time, so do not store it beyond
  // the current piece of drawing.
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  // The only virtual overload of SelectObject, so a derived DC can react to a font change but not
  // to a change of pen, brush or bitmap.
  virtual CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  int SelectObject(CRgn* pRgn);  // region kind, as SelectClipRgn
  CGdiObject* SelectObject(CGdiObject* pObject);
  // Works on raw handles and so creates no temporary wrapper. For a region handle the result is
  // the region kind rather than a previous object.
  HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
  CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
  // Call it after SelectPalette: selecting alone does not map the palette's entries to the device.
  // Returns the number of entries mapped.
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;
  CPalette* GetCurrentPalette() const;

  // Colours and modes
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  // Returns the previous colour so the caller can put it back. The background colour fills text
  // cells and the gaps of styled pens and hatch brushes while the mode is OPAQUE.
  virtual COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  virtual COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  // Sets how pens and filled interiors mix with the pixels already there. With R2_NOT or
  // R2_XORPEN, drawing the same line twice restores the picture, which suits drag outlines.
  int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
  int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
  // Decides how StretchBlt drops or merges pixels when shrinking. After choosing HALFTONE, set the
  // brush origin again, or brush patterns may be misaligned.
  int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
  int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
  int SetPolyFillMode(int nPolyFillMode) { return ::SetPolyFillMode(m_hDC, nPolyFillMode); }
  COLORREF GetNearestColor(COLORREF crColor) const { return ::GetNearestColor(m_hDC, crColor); }

  // Coordinates
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  virtual int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
  CPoint GetViewportOrg() const { POINT p; ::GetViewportOrgEx(m_hDC, &p); return p; }
  // p starts at (0, 0), so a failed call returns the origin instead of garbage. The POINT overload
  // forwards here, so an override of this function sees both forms.
  virtual CPoint SetViewportOrg(int x, int y) { POINT p = {0, 0}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
  CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
  virtual CPoint OffsetViewportOrg(int nWidth, int nHeight) { POINT p = {0, 0}; ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &p); return p; }
  CSize GetViewportExt() const { SIZE s; ::GetViewportExtEx(m_hDC, &s); return s; }
  // Has an effect only in MM_ISOTROPIC and MM_ANISOTROPIC modes. In MM_ISOTROPIC set the window
  // extent first, because GDI then adjusts the viewport to keep both axes at the same scale.
  virtual CSize SetViewportExt(int cx, int cy) { SIZE s = {0, 0}; ::SetViewportExtEx(m_hDC, cx, cy, &s); return s; }
  CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
  CPoint GetWindowOrg() const { POINT p; ::GetWindowOrgEx(m_hDC, &p); return p; }
  CPoint SetWindowOrg(int x, int y) { POINT p = {0, 0}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
  CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
  CPoint OffsetWindowOrg(int nWidth, int nHeight) { POINT p = {0, 0}; ::OffsetWindowOrgEx(m_hDC, nWidth, nHeight, &p); return p; }
  CSize GetWindowExt() const { SIZE s; ::GetWindowExtEx(m_hDC, &s); return s; }
  virtual CSize SetWindowExt(int cx, int cy) { SIZE s = {0, 0}; ::SetWindowExtEx(m_hDC, cx, cy, &s); return s; }
  CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
  // A RECT is laid out as two consecutive POINTs, left/top and right/bottom, so it converts as an
  // array of two. In a mapping mode whose y axis points up, top can end up greater than bottom.
  void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
  void DPtoLP(LPSIZE lpSize) const;
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
  void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
  void LPtoDP(LPSIZE lpSize) const;

  // Clipping
  virtual int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
  // A null region removes the clip region, so drawing reaches the whole surface again. GDI clips
  // with a copy, so pRgn can be changed or deleted afterwards. Its coordinates are device units,
  // not logical ones.
  int SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, (HRGN)AfxGdiHandle(pRgn)); }
  // A null region is accepted only with RGN_COPY, where it resets the clipping; the other modes
  // need a real region to combine with.
  int SelectClipRgn(CRgn* pRgn, int nMode) { return ::ExtSelectClipRgn(m_hDC, (HRGN)AfxGdiHandle(pRgn), nMode); }
  int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
  int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  // Can only shrink the clip area, never widen it. To undo it, bracket the drawing with SaveDC and
  // RestoreDC.
  int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
  int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }
  // Consumes the path built between BeginPath and EndPath, combining it with the current clip
  // region as nMode says.
  BOOL SelectClipPath(int nMode) { return ::SelectClipPath(m_hDC, nMode); }

  // Lines and shapes
  CPoint GetCurrentPosition() const { POINT p; ::GetCurrentPositionEx(m_hDC, &p); return p; }
  CPoint MoveTo(int x, int y) { POINT p = {0, 0}; ::MoveToEx(m_hDC, x, y, &p); return p; }
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  // Draws from the current position up to, but not including, the end point, then moves the
  // position there. With a one-pixel pen, MoveTo(0, 5) and LineTo(10, 5) paint x from 0 to 9.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT point) { return ::LineTo(m_hDC, point.x, point.y); }
  // The first four values bound the ellipse. The last two points only give directions from its
  // centre, so they need not lie on the curve; the arc runs counterclockwise from the first to the
  // second unless the DC's arc direction was changed.
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
  BOOL Arc(LPCRECT r, POINT s, POINT e) { return ::Arc(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
  // Angles are in degrees, counterclockwise from the positive x axis. It also draws a line from
  // the current position to the start of the arc and leaves the position at its end, so call
  // MoveTo first if that line is unwanted.
  BOOL AngleArc(int x, int y, int nRadius, float fStartAngle, float fSweepAngle) {
    return ::AngleArc(m_hDC, x, y, (DWORD)nRadius, fStartAngle, fSweepAngle);
  }
  BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
  BOOL Chord(LPCRECT r, POINT s, POINT e) { return ::Chord(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
  BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
  BOOL Pie(LPCRECT r, POINT s, POINT e) { return ::Pie(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
  // Neither uses nor moves the current position, unlike PolylineTo, which starts there and leaves
  // it at the last point.
  BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
  BOOL PolylineTo(const POINT* lpPoints, int nCount) { return ::PolylineTo(m_hDC, lpPoints, (DWORD)nCount); }
  // Needs one start point plus three for each curve (two control points and an end point), so two
  // joined curves take nCount 7.
  BOOL PolyBezier(const POINT* lpPoints, int nCount) { return ::PolyBezier(m_hDC, lpPoints, (DWORD)nCount); }
  BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
  BOOL PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount) {
    return ::PolyPolygon(m_hDC, lpPoints, lpPolyCounts, nCount);
  }
  // nCount is the number of lines, while lpPolyPoints gives the points in each, at least two.
  // Unlike PolyPolygon, the figures are neither closed nor filled.
  BOOL PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount) {
    return ::PolyPolyline(m_hDC, lpPoints, lpPolyPoints, (DWORD)nCount);
  }
  // Outlines with the current pen and fills with the current brush, so select NULL_BRUSH for a
  // bare frame. In the default graphics mode the right and bottom edges are excluded: (0, 0, 10,
  // 10) covers 10 by 10 pixels.
  BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
  BOOL RoundRect(LPCRECT r, POINT pt) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, pt.x, pt.y); }
  BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
  BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }

  // Filled areas
  void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, (HBRUSH)AfxGdiHandle(pBrush)); }
  void FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, (HBRUSH)AfxGdiHandle(pBrush)); }
  // Inverting the same rectangle a second time restores the original pixels.
  void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
  // Solid fills leave the colour as the DC's background colour, as MFC does (callers rely on it).
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
  // Drawn with XOR, so a second call with the same rectangle erases it. Keep shows and hides
  // strictly paired.
  void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
  BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) { return ::DrawFrameControl(m_hDC, lpRect, nType, nState); }
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush) { return ::FillRgn(m_hDC, (HRGN)AfxGdiHandle(pRgn), (HBRUSH)AfxGdiHandle(pBrush)); }
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
    return ::FrameRgn(m_hDC, (HRGN)AfxGdiHandle(pRgn), (HBRUSH)AfxGdiHandle(pBrush), nWidth, nHeight);
  }
  BOOL InvertRgn(CRgn* pRgn) { return ::InvertRgn(m_hDC, (HRGN)AfxGdiHandle(pRgn)); }
  BOOL PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, (HRGN)AfxGdiHandle(pRgn)); }
  BOOL FloodFill(int x, int y, COLORREF crColor) { return ::FloodFill(m_hDC, x, y, crColor); }
  BOOL ExtFloodFill(int x, int y, COLORREF crColor, UINT nFillType) { return ::ExtFloodFill(m_hDC, x, y, crColor, nFillType); }
  // dwMode decides how pMesh is read: as GRADIENT_RECT for the two rectangle modes or as
  // GRADIENT_TRIANGLE. nMeshElements counts those entries, not vertices, so one rectangle takes
  // two vertices and a single mesh element {0, 1}.
  BOOL GradientFill(TRIVERTEX* pVertices, ULONG nVertices, void* pMesh, ULONG nMeshElements, DWORD dwMode) {
    return ::GradientFill(m_hDC, pVertices, nVertices, pMesh, nMeshElements, dwMode);
  }

  // Paths
  BOOL BeginPath() { return ::BeginPath(m_hDC); }
  // Ends the recording begun by BeginPath. Until then the drawing calls add to the path instead of
  // painting, and the functions that use a path need it closed.
  BOOL EndPath() { return ::EndPath(m_hDC); }
  BOOL AbortPath() { return ::AbortPath(m_hDC); }
  BOOL CloseFigure() { return ::CloseFigure(m_hDC); }
  BOOL FillPath() { return ::FillPath(m_hDC); }
  BOOL StrokePath() { return ::StrokePath(m_hDC); }
  // Filling or stroking uses the path up, so FillPath followed by StrokePath would find nothing
  // left to stroke. This call does both from one path.
  BOOL StrokeAndFillPath() { return ::StrokeAndFillPath(m_hDC); }
  BOOL FlattenPath() { return ::FlattenPath(m_hDC); }
  BOOL WidenPath() { return ::WidenPath(m_hDC); }

  // Pixels and blocks
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT point) const { return ::GetPixel(m_hDC, point.x, point.y); }
  // Returns the colour actually painted, which may differ from crColor on devices with few
  // colours. SetPixelV just reports success and saves working out that colour.
  COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
  COLORREF SetPixel(POINT point, COLORREF crColor) { return ::SetPixel(m_hDC, point.x, point.y, crColor); }
  BOOL SetPixelV(int x, int y, COLORREF crColor) { return ::SetPixelV(m_hDC, x, y, crColor); }
  BOOL SetPixelV(POINT point, COLORREF crColor) { return ::SetPixelV(m_hDC, point.x, point.y, crColor); }
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }
  // A null source DC is passed on as a null handle, which suits raster operations that read no
  // source, such as BLACKNESS or PATCOPY.
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, AfxDCHandle(pSrcDC), xSrc, ySrc, dwRop);
  }
  // Source and destination sizes of opposite sign mirror the image along that axis. The scaling
  // quality follows SetStretchBltMode.
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, AfxDCHandle(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
  }
  BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                      int nSrcWidth, int nSrcHeight, UINT clrTransparent) {
    return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, AfxDCHandle(pSrcDC), xSrc, ySrc, nSrcWidth,
                            nSrcHeight, clrTransparent);
  }
  // With AC_SRC_ALPHA the source must be a 32-bit bitmap whose colours are already multiplied by
  // their alpha: red 200 at alpha 128 has to be stored as 100 (200 * 128 / 255).
  // SourceConstantAlpha applies on top, and 255 leaves the pixel alpha unchanged.
  BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend) {
    return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, AfxDCHandle(pSrcDC), xSrc, ySrc, nSrcWidth,
                        nSrcHeight, blend);
  }
  // The mask must be monochrome. dwRop packs two raster operations, as MAKEROP4 does: the
  // foreground one is used where the mask bit is 1 and the background one where it is 0.
  BOOL MaskBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, CBitmap& maskBitmap,
               int xMask, int yMask, DWORD dwRop) {
    return ::MaskBlt(m_hDC, x, y, nWidth, nHeight, AfxDCHandle(pSrcDC), xSrc, ySrc, (HBITMAP)maskBitmap.GetSafeHandle(),
                     xMask, yMask, dwRop);
  }

  // Icons and state drawing
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
  BOOL DrawIcon(POINT point, HICON hIcon) { return ::DrawIcon(m_hDC, point.x, point.y, hIcon); }
  BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr);
  BOOL DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush = nullptr);
  BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush = nullptr);
  BOOL DrawState(CPoint pt, CSize size, const wchar_t* lpszText, UINT nFlags, BOOL bPrefixText = TRUE,
                 int nTextLen = 0, HBRUSH hBrush = nullptr);

  // Text
  virtual BOOL TextOut(int x, int y, const wchar_t* lpszString, int nCount) {
    return ::TextOutW(m_hDC, x, y, lpszString, nCount);
  }
  // Forwards to the virtual overload with the string's own length, so an override there also
  // receives CString text.
  BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str.GetString(), str.GetLength()); }
  // lpDxWidths, when given, holds the distance from each character cell to the next, one entry for
  // each of the nCount characters; null uses the font's own spacing. With ETO_OPAQUE and an empty
  // string it just fills lpRect with the background colour.
  virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const wchar_t* lpszString, UINT nCount,
                          LPINT lpDxWidths) {
    return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
  }
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths) {
    return ExtTextOut(x, y, nOptions, lpRect, str.GetString(), (UINT)str.GetLength(), lpDxWidths);
  }
  // nCount -1 means a zero-terminated string. Returns the text height (0 on failure).
  virtual int DrawText(const wchar_t* lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
  }
  // With DT_CALCRECT nothing is drawn and lpRect is resized to fit the text, so a common pattern
  // is to measure first and then draw into the adjusted rectangle.
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
  }
  // The buffer is writable because DT_MODIFYSTRING stores the shortened text back. Leave room for
  // four extra characters in that case.
  int DrawTextEx(LPWSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams) {
    return ::DrawTextExW(m_hDC, lpszString, nCount, lpRect, nFormat, lpDTParams);
  }
  CSize GetTextExtent(const wchar_t* lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const { return GetTextExtent(str.GetString(), str.GetLength()); }
  CSize GetOutputTextExtent(const wchar_t* lpszString, int nCount) const { return GetTextExtent(lpszString, nCount); }
  CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
  // GDI packs the size into one DWORD, width in the low word and height in the high word:
  // 0x00100064 becomes a CSize of 100 by 16. Each part is therefore limited to 16 bits.
  CSize GetTabbedTextExtent(const wchar_t* lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions) const {
    DWORD d = ::GetTabbedTextExtentW(m_hDC, lpszString, nCount, nTabPositions, lpnTabStopPositions);
    return CSize(LOWORD(d), HIWORD(d));
  }
  // Tab stops are measured from nTabOrigin, not from x, so a line drawn in several pieces keeps
  // its columns aligned if each piece passes the same origin. The packed result is split as in
  // GetTabbedTextExtent.
  CSize TabbedTextOut(int x, int y, const wchar_t* lpszString, int nCount, int nTabPositions,
                      LPINT lpnTabStopPositions, int nTabOrigin) {
    LONG d = ::TabbedTextOutW(m_hDC, x, y, lpszString, nCount, nTabPositions, lpnTabStopPositions, nTabOrigin);
    return CSize(LOWORD(d), HIWORD(d));
  }
  BOOL GetTextMetrics(LPTEXTMETRICW lpMetrics) const { return ::GetTextMetricsW(m_hDC, lpMetrics); }
  BOOL GetOutputTextMetrics(LPTEXTMETRICW lpMetrics) const { return ::GetTextMetricsW(m_hDC, lpMetrics); }
  int GetTextFace(int nCount, LPWSTR lpszFacename) const { return ::GetTextFaceW(m_hDC, nCount, lpszFacename); }
  int GetTextFace(CString& rString) const;
  UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
  // Changes what x and y mean in TextOut, for example the right edge with TA_RIGHT. With
  // TA_UPDATECP the coordinates passed are ignored and text continues from the current position,
  // so restore the returned flags afterwards.
  UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
  int GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hDC); }
  int SetTextCharacterExtra(int nCharExtra) { return ::SetTextCharacterExtra(m_hDC, nCharExtra); }
  // The range includes both ends, so lpBuffer needs nLastChar - nFirstChar + 1 entries: 26 for 'A'
  // to 'Z'.
  BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const {
    return ::GetCharWidth32W(m_hDC, nFirstChar, nLastChar, lpBuffer);
  }

 protected:
  // Starts FALSE, so a DC that was merely attached is not deleted here.
  BOOL m_bOwnsDC;  // the DC was made by this object and is deleted with it
};

inline HDC AfxDCHandle(const CDC* p) { return p ? p->m_hDC : nullptr; }

// Selects a GDI object into a DC for the life of the scope and selects the one it replaced back
// on leaving, so every early return restores the DC. Declare it after the object it selects, so
// the object outlives the selection. A null DC or object selects nothing. Not for regions:
// selecting one sets the clip region and answers its kind, not the region it replaced.
class CScopedSelect {
 public:
  // Works on raw handles, so it creates no temporary wrappers that an idle-time cleanup could
  // free. m_hOld stays null when nothing was selected, and the destructor takes that as its sign
  // to do nothing.
  CScopedSelect(HDC hDC, HGDIOBJ hObject)
      : m_hDC(hDC), m_hOld(hDC && hObject ? ::SelectObject(hDC, hObject) : nullptr) {}
  CScopedSelect(const CDC* pDC, const CGdiObject* pObject) : CScopedSelect(AfxDCHandle(pDC), AfxGdiHandle(pObject)) {}
  ~CScopedSelect() {
    // A null handle means the selection was skipped or failed, and HGDI_ERROR is a failure value
    // too; neither can be selected back. Nested scopes unwind in reverse: if A was replaced by B
    // and then by C, the inner scope restores B and the outer one A.
    if (m_hOld != nullptr && m_hOld != HGDI_ERROR) ::SelectObject(m_hDC, m_hOld);
  }
  // A copy would select the old object back twice, the second time possibly over a newer
  // selection.
  CScopedSelect(const CScopedSelect&) = delete;
  CScopedSelect& operator=(const CScopedSelect&) = delete;

 private:
  // The DC is only borrowed and must still be valid when the scope ends, so declare this object
  // after the DC wrapper as well.
  HDC m_hDC;
  HGDIOBJ m_hOld;
};

// True when a font family of that face name is installed.
bool AfxFontFaceInstalled(const wchar_t* lpszFace);
// The first installed face of the list, or null when none is.
const wchar_t* AfxFirstInstalledFace(std::initializer_list<const wchar_t*> faces);
