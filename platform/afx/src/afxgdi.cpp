// GDI wrappers: handle maps, construction helpers and the CDC members that do more than forward.
#include "afxgdi.h"

#include "afxexcept.h"

#include <mutex>
#include <unordered_map>

// Lets code move between raw GDI handles and C++ wrappers. A wrapper that takes a handle through
// Attach is entered in a process-wide map under a lock; FromHandle looks there first and otherwise
// hands out a per-thread temporary that doesn't own its handle. Create functions feed their result
// to Attach, which refuses null and so leaves the previous object in place on failure. Device
// contexts have only the temporary map and carry their own ownership flag. Temporary pointers are
// good only until AfxDeleteTempGdiObjects runs on their thread, so they shouldn't be stored.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

// Owning wrappers by handle, so FromHandle finds the object that owns a handle. Never destroyed:
// global wrappers (a plug-in's shared fonts) unregister in their destructors at unload, possibly
// after any ordinary static would be gone.
std::mutex g_permanentLock;
// Callers hold g_permanentLock for as long as they use the map or an iterator into it.
std::unordered_map<HGDIOBJ, CGdiObject*>& PermanentGdi() {
  static auto* map = new std::unordered_map<HGDIOBJ, CGdiObject*>;
  return *map;
}

// Per-thread temporaries; they never own their handle. Held through a plain thread-local pointer
// (no thread-exit destructor that could point into an unloaded plug-in); a thread's maps are
// emptied by AfxDeleteTempGdiObjects.
struct TempMaps {
  std::unordered_map<HGDIOBJ, CGdiObject*> gdi;
  std::unordered_map<HDC, CDC*> dcs;
  void Clear() {
    for (auto& kv : gdi) {
      // With the handle cleared, the destructor finds nothing to delete, and the GDI object, which
      // belongs to someone else, survives.
      kv.second->m_hObject = nullptr;
      delete kv.second;
    }
    gdi.clear();
    for (auto& kv : dcs) {
      // Clearing m_hDC also matters for the loop: ~CDC would otherwise erase its own entry from
      // dcs while the map is being walked.
      kv.second->m_hDC = nullptr;
      kv.second->m_hAttribDC = nullptr;
      delete kv.second;
    }
    dcs.clear();
  }
};
thread_local TempMaps* t_temps = nullptr;
TempMaps& Temps() {
  // Created on a thread's first FromHandle that needs a temporary.
  if (!t_temps) t_temps = new TempMaps;
  return *t_temps;
}

void Register(HGDIOBJ h, CGdiObject* owner) {
  if (!h) return;
  std::lock_guard<std::mutex> lock(g_permanentLock);
  // The latest owner wins if two wrappers hold the same handle, as can happen with a stock object.
  PermanentGdi()[h] = owner;
}

void Unregister(HGDIOBJ h, CGdiObject* owner) {
  if (!h) return;
  std::lock_guard<std::mutex> lock(g_permanentLock);
  auto it = PermanentGdi().find(h);
  // The owner is compared so that a wrapper whose entry was taken over by another doesn't remove
  // the newer one. With two wrappers on one stock font, destroying the first leaves the second
  // findable.
  if (it != PermanentGdi().end() && it->second == owner) PermanentGdi().erase(it);
}

template <class T>
CGdiObject* Make() {
  // Gives LookupOrMakeTemp a plain function pointer that builds the right class.
  return new T;
}

// Stock objects are not owned by anyone; deleting them is harmless but pointless.
bool IsStock(HGDIOBJ h) {
  static const int kStock[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                               WHITE_PEN, BLACK_PEN, NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT,
                               SYSTEM_FONT, DEVICE_DEFAULT_FONT, DEFAULT_PALETTE, SYSTEM_FIXED_FONT,
                               DEFAULT_GUI_FONT, DC_BRUSH, DC_PEN};
  // Stock objects have no mark of their own, so the handle is compared with each known one.
  for (int i : kStock)
    if (GetStockObject(i) == h) return true;
  return false;
}

}  // namespace

void AfxDeleteTempGdiObjects() {
  if (t_temps) t_temps->Clear();
}

// ---------------------------------------------------------------------------------------------
// CGdiObject

CGdiObject::~CGdiObject() { DeleteObject(); }

// Finds the wrapper for a handle or makes a temporary one. cls is the least specific class the
// caller accepts, and make builds a wrapper of that class.
CGdiObject* CGdiObject::LookupOrMakeTemp(HGDIOBJ h, CRuntimeClass* cls, CGdiObject* (*make)()) {
  if (!h) return nullptr;
  {
    // The lock covers just the shared map; the temporaries below belong to this thread and need
    // none.
    std::lock_guard<std::mutex> lock(g_permanentLock);
    auto it = PermanentGdi().find(h);
    if (it != PermanentGdi().end()) return it->second;
  }
  auto& temps = Temps().gdi;
  auto it = temps.find(h);
  if (it != temps.end()) {
    // A more derived wrapper is fine: asking for CGdiObject may return a CPen. The reverse
    // replaces the wrapper, and pointers to the old one become invalid.
    if (it->second->IsKindOf(cls)) return it->second;
    // The handle value was reused for an object of another kind: give it a fitting wrapper.
    it->second->m_hObject = nullptr;
    delete it->second;
    temps.erase(it);
  }
  CGdiObject* obj = make();
  // Set directly rather than through Attach, which would register the temporary as an owner.
  obj->m_hObject = h;
  temps[h] = obj;
  return obj;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
  // Picks the wrapper class from the kind of object the handle refers to. Null and kinds without a
  // class of their own take the default, where null comes back as nullptr.
  switch (hObject ? ::GetObjectType(hObject) : 0) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return CPen::FromHandle((HPEN)hObject);
    case OBJ_BRUSH: return CBrush::FromHandle((HBRUSH)hObject);
    case OBJ_FONT: return CFont::FromHandle((HFONT)hObject);
    case OBJ_BITMAP: return CBitmap::FromHandle((HBITMAP)hObject);
    case OBJ_PAL: return CPalette::FromHandle((HPALETTE)hObject);
    case OBJ_REGION: return CRgn::FromHandle((HRGN)hObject);
    default: return LookupOrMakeTemp(hObject, RUNTIME_CLASS(CGdiObject), &Make<CGdiObject>);
  }
}

CPen* CPen::FromHandle(HPEN h) { return static_cast<CPen*>(LookupOrMakeTemp(h, RUNTIME_CLASS(CPen), &Make<CPen>)); }
CBrush* CBrush::FromHandle(HBRUSH h) {
  return static_cast<CBrush*>(LookupOrMakeTemp(h, RUNTIME_CLASS(CBrush), &Make<CBrush>));
}
CFont* CFont::FromHandle(HFONT h) { return static_cast<CFont*>(LookupOrMakeTemp(h, RUNTIME_CLASS(CFont), &Make<CFont>)); }
CBitmap* CBitmap::FromHandle(HBITMAP h) {
  return static_cast<CBitmap*>(LookupOrMakeTemp(h, RUNTIME_CLASS(CBitmap), &Make<CBitmap>));
}
CPalette* CPalette::FromHandle(HPALETTE h) {
  return static_cast<CPalette*>(LookupOrMakeTemp(h, RUNTIME_CLASS(CPalette), &Make<CPalette>));
}
CRgn* CRgn::FromHandle(HRGN h) { return static_cast<CRgn*>(LookupOrMakeTemp(h, RUNTIME_CLASS(CRgn), &Make<CRgn>)); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  // A failed creation arrives here as null and returns FALSE before the handle already held is
  // touched.
  if (!hObject) return FALSE;
  // Without this test, attaching the same handle again would delete it first and then store a dead
  // value.
  if (m_hObject == hObject) return TRUE;
  // Re-attaching (a font re-created for a new size, say) frees the handle held before.
  DeleteObject();
  m_hObject = hObject;
  Register(hObject, this);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  // Unregistering comes before the handle is given up; from then on the caller is responsible for
  // deleting it.
  Unregister(h, this);
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // The map entry goes before the GDI object does. In the other order the system could reuse the
  // handle value while the map still led to this wrapper.
  HGDIOBJ h = Detach();
  if (IsStock(h)) return TRUE;
  return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int nIndex) {
  HGDIOBJ h = ::GetStockObject(nIndex);
  if (!h) return FALSE;
  // The wrapper can be used and destroyed like any other, because DeleteObject skips stock
  // handles.
  return Attach(h);
}

// ---------------------------------------------------------------------------------------------
// Kinds

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
  // A constructor can't return FALSE, so failure is thrown here; the Create functions report it by
  // value.
  if (!CreatePen(nPenStyle, nWidth, crColor)) AfxThrowResourceException();
}

CPen::CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle) {
  if (!CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle)) AfxThrowResourceException();
}

CBrush::CBrush(COLORREF crColor) {
  if (!CreateSolidBrush(crColor)) AfxThrowResourceException();
}

CBrush::CBrush(int nIndex, COLORREF crColor) {
  if (!CreateHatchBrush(nIndex, crColor)) AfxThrowResourceException();
}

CBrush::CBrush(CBitmap* pBitmap) {
  if (!CreatePatternBrush(pBitmap)) AfxThrowResourceException();
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  HBITMAP h = pBitmap ? (HBITMAP)pBitmap->m_hObject : nullptr;
  if (!h) return FALSE;
  return Attach(::CreatePatternBrush(h));
}

BOOL CFont::CreatePointFont(int nPointSize, const wchar_t* lpszFaceName, CDC* pDC) {
  LOGFONTW lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  // Holds tenths of a point for now; CreatePointFontIndirect turns it into a real height.
  lf.lfHeight = nPointSize;
  if (lpszFaceName) lstrcpynW(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
  return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC) {
  if (!lpLogFont) return FALSE;
  HDC hdc = pDC ? pDC->m_hDC : ::GetDC(nullptr);
  // Works on a copy, so the caller's structure keeps its tenths of a point.
  LOGFONTW lf = *lpLogFont;
  // Tenths of a point to logical units of the DC.
  POINT pt = {0, ::MulDiv(::GetDeviceCaps(hdc, LOGPIXELSY), lf.lfHeight, 720)};
  POINT org = {0, 0};
  ::DPtoLP(hdc, &pt, 1);
  ::DPtoLP(hdc, &org, 1);
  // Subtracting the converted origin removes any viewport or window offset. The negative sign asks
  // GDI for character height rather than cell height, so the example ends as -12 in a pixel-mapped
  // DC.
  lf.lfHeight = -abs(pt.y - org.y);
  if (!pDC) ::ReleaseDC(nullptr, hdc);
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  HDC hdc = pDC ? pDC->m_hDC : nullptr;
  // The format follows whatever is selected in the DC: a fresh memory DC holds a monochrome bitmap
  // and yields a monochrome one. Without a DC the screen decides.
  if (hdc) return Attach(::CreateCompatibleBitmap(hdc, nWidth, nHeight));
  HDC screen = ::GetDC(nullptr);
  BOOL ok = Attach(::CreateCompatibleBitmap(screen, nWidth, nHeight));
  ::ReleaseDC(nullptr, screen);
  return ok;
}

BOOL CBitmap::CreateDIBSection32(int nWidth, int nHeight, void** ppBits, bool topDown) {
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = nWidth;
  // A negative height makes the first row in memory the top row of the picture.
  bmi.bmiHeader.biHeight = topDown ? -nHeight : nHeight;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP h = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The pixels belong to the bitmap, so this pointer dies with it. Null is stored on failure.
  if (ppBits) *ppBits = h ? bits : nullptr;
  return Attach(h);
}

BOOL CPalette::CreateHalftonePalette(CDC* pDC) {
  HDC hdc = pDC ? pDC->m_hDC : ::GetDC(nullptr);
  BOOL ok = Attach(::CreateHalftonePalette(hdc));
  if (!pDC) ::ReleaseDC(nullptr, hdc);
  return ok;
}

BOOL CRgn::CreateFromPath(CDC* pDC) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  // The DC needs a closed path, and a successful conversion uses it up.
  return Attach(::PathToRegion(pDC->m_hDC));
}

// ---------------------------------------------------------------------------------------------
// CDC

CDC::~CDC() {
  // An attached DC isn't deleted here; only those made by the Create functions are owned.
  if (m_hDC && m_bOwnsDC) ::DeleteDC(m_hDC);
  if (m_hDC && t_temps) {
    auto& dcs = t_temps->dcs;
    auto it = dcs.find(m_hDC);
    // m_hDC serves just as a key here. The entry is removed only if it leads to this very object,
    // since a temporary for the same handle may be another wrapper.
    if (it != dcs.end() && it->second == this) dcs.erase(it);
  }
}

CDC* CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  auto& dcs = Temps().dcs;
  auto it = dcs.find(hDC);
  // Only temporaries are searched, so a DC held by another CDC object still gets a separate,
  // non-owning wrapper.
  if (it != dcs.end()) return it->second;
  CDC* dc = new CDC;
  dc->m_hDC = dc->m_hAttribDC = hDC;
  dcs[hDC] = dc;
  return dc;
}

BOOL CDC::Attach(HDC hDC) {
  if (!hDC) return FALSE;
  // An owned DC is deleted when it is replaced. Attaching the same handle again keeps it alive but
  // gives up ownership.
  if (m_hDC && m_bOwnsDC && m_hDC != hDC) ::DeleteDC(m_hDC);
  m_hDC = m_hAttribDC = hDC;
  m_bOwnsDC = FALSE;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  m_bOwnsDC = FALSE;
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
  HDC h = ::CreateCompatibleDC(AfxDCHandle(pDC));
  if (!h) return FALSE;
  Attach(h);
  // Must follow Attach, which clears the flag.
  m_bOwnsDC = TRUE;
  return TRUE;
}

BOOL CDC::CreateDC(const wchar_t* lpszDriverName, const wchar_t* lpszDeviceName, const wchar_t* lpszOutput,
                   const void* lpInitData) {
  HDC h = ::CreateDCW(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEW*>(lpInitData));
  if (!h) return FALSE;
  Attach(h);
  m_bOwnsDC = TRUE;
  return TRUE;
}

BOOL CDC::CreateIC(const wchar_t* lpszDriverName, const wchar_t* lpszDeviceName, const wchar_t* lpszOutput,
                   const void* lpInitData) {
  HDC h = ::CreateICW(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEW*>(lpInitData));
  if (!h) return FALSE;
  Attach(h);
  m_bOwnsDC = TRUE;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detach empties the wrapper first, so the destructor can't delete the DC again. The handle is
  // deleted whether or not it was owned.
  return ::DeleteDC(Detach());
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
  HGDIOBJ h = ::GetStockObject(nIndex);
  // Returns a wrapper for the object that was selected before, which the caller needs to restore
  // the DC later.
  return h ? CGdiObject::FromHandle(::SelectObject(m_hDC, h)) : nullptr;
}

CPen* CDC::SelectObject(CPen* pPen) {
  return CPen::FromHandle((HPEN)::SelectObject(m_hDC, AfxGdiHandle(pPen)));
}
CBrush* CDC::SelectObject(CBrush* pBrush) {
  return CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, AfxGdiHandle(pBrush)));
}
CFont* CDC::SelectObject(CFont* pFont) {
  return CFont::FromHandle((HFONT)::SelectObject(m_hDC, AfxGdiHandle(pFont)));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, AfxGdiHandle(pBitmap)));
}
// Returns the region complexity code, not a previous region. GDI copies the region, so the caller
// may delete pRgn afterwards.
int CDC::SelectObject(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, (HRGN)AfxGdiHandle(pRgn)); }
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  HGDIOBJ h = AfxGdiHandle(pObject);
  // For regions GDI answers with a code instead of the old object's handle, and wrapping that
  // number as a handle would be wrong; hence nullptr.
  if (h && ::GetObjectType(h) == OBJ_REGION) {
    ::SelectClipRgn(m_hDC, (HRGN)h);
    return nullptr;
  }
  return CGdiObject::FromHandle(::SelectObject(m_hDC, h));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
  return CPalette::FromHandle(::SelectPalette(m_hDC, (HPALETTE)AfxGdiHandle(pPalette), bForceBackground));
}

// This and the getters below return the owning wrapper if one is registered, otherwise a
// temporary.
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
CPalette* CDC::GetCurrentPalette() const { return CPalette::FromHandle((HPALETTE)::GetCurrentObject(m_hDC, OBJ_PAL)); }

void CDC::DPtoLP(LPSIZE lpSize) const {
  // Converts two corners and subtracts, so origin offsets cancel. With a viewport origin of (10,
  // 10) in pixel mapping, size 50 x 20 becomes (-10, -10) and (40, 10), again 50 x 20. If an axis
  // is flipped the result is negative.
  POINT p[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
  ::DPtoLP(m_hDC, p, 2);
  lpSize->cx = p[1].x - p[0].x;
  lpSize->cy = p[1].y - p[0].y;
}

void CDC::LPtoDP(LPSIZE lpSize) const {
  POINT p[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
  ::LPtoDP(m_hDC, p, 2);
  lpSize->cx = p[1].x - p[0].x;
  lpSize->cy = p[1].y - p[0].y;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  if (!lpRect) return;
  CRect r(lpRect);
  // Accepts rectangles with swapped edges. The fill below is an opaque text call without text,
  // which needs no brush but leaves the DC's background colour set to clr.
  r.NormalizeRect();
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  CRect r(x, y, x + cx, y + cy);
  FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // lpRect must not be null, as it is read without a test.
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
             clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // Top and left edges in the first colour, bottom and right in the second; the top-right and
  // bottom-left corner pixels belong to the second colour, as MFC draws them.
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  // For a 10 x 10 frame at (0, 0) the first two strips stop at 8; this one covers x = 9 from y 0
  // to 9, and the next covers y = 9 from x 0 to 9.
  FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush) {
  // The kind of image is added here, so nFlags should carry only the state and drawing flags.
  return ::DrawStateW(m_hDC, hBrush, nullptr, (LPARAM)hBitmap, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush) {
  return DrawState(pt, size, (HBITMAP)AfxGdiHandle(pBitmap), nFlags, (HBRUSH)AfxGdiHandle(pBrush));
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush) {
  return ::DrawStateW(m_hDC, hBrush, nullptr, (LPARAM)hIcon, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_ICON);
}

BOOL CDC::DrawState(CPoint pt, CSize size, const wchar_t* lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    HBRUSH hBrush) {
  // A length of 0 tells DrawStateW to measure a terminated string itself. Prefix text treats & as
  // the mark for an underlined letter.
  return ::DrawStateW(m_hDC, hBrush, nullptr, (LPARAM)lpszText, (WPARAM)nTextLen, pt.x, pt.y, size.cx, size.cy,
                      nFlags | (bPrefixText ? DST_PREFIXTEXT : DST_TEXT));
}

CSize CDC::GetTextExtent(const wchar_t* lpszString, int nCount) const {
  SIZE s = {0, 0};
  // A negative count means the string is terminated. Null or empty text gives a size of 0 x 0.
  if (lpszString && nCount < 0) nCount = lstrlenW(lpszString);
  if (lpszString && nCount > 0) ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &s);
  return s;
}

int CDC::GetTextFace(CString& rString) const {
  wchar_t face[LF_FACESIZE] = {};
  int n = ::GetTextFaceW(m_hDC, LF_FACESIZE, face);
  rString = face;
  return n;
}

namespace {
int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Zero stops the enumeration, since one match answers the question.
  return 0;
}
}  // namespace

bool AfxFontFaceInstalled(const wchar_t* lpszFace) {
  if (lpszFace == nullptr || *lpszFace == 0) return false;
  LOGFONTW lf = {};
  // With this character set and a face name, the enumeration covers that face in every character
  // set it has.
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, lpszFace, LF_FACESIZE);
  bool found = false;
  HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(screen, &lf, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  return found;
}

const wchar_t* AfxFirstInstalledFace(std::initializer_list<const wchar_t*> faces) {
  for (const wchar_t* face : faces) {
    // The order of the list is the order of preference. The caller's own pointer is returned, so
    // its string must outlive the result.
    if (AfxFontFaceInstalled(face)) return face;
  }
  return nullptr;
}
