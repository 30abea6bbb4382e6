/*
 * Keeps a memory DC and its bitmap as a pair that is replaced or freed together. CreateMemoryDC
 * frees the old pair before making the new one, and the destructor frees the last.
 */
#include "StaticEx.h"

#include "CellGrid.h"

CStaticEx::CStaticEx() = default;

CStaticEx::~CStaticEx() { FreeMemoryDC(); }

void CStaticEx::FreeMemoryDC() {
  if (m_memDC.GetSafeHdc()) {
    // The framework's temporary wrapper behind m_pOldBitmap may be gone by now: use the handle.
    if (m_hOldBitmap) ::SelectObject(m_memDC.GetSafeHdc(), m_hOldBitmap);
    m_memDC.DeleteDC();
  }
  m_pOldBitmap = nullptr;
  m_hOldBitmap = nullptr;
  // GDI does not delete a bitmap that is still selected into a DC, so this follows the deselection
  // above.
  if (m_hMemBitmap) ::DeleteObject(m_hMemBitmap);
  m_hMemBitmap = nullptr;
}

void CStaticEx::CreateMemoryDC(const RECT& rect) {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  HDC wnd = ::GetDC(m_hWnd);
  if (!wnd) return;
  FreeMemoryDC();
  CDC* pWnd = CDC::FromHandle(wnd);
  if (m_memDC.CreateCompatibleDC(pWnd)) {
    const int w = rect.right - rect.left > 0 ? rect.right - rect.left : 1;
    const int h = rect.bottom - rect.top > 0 ? rect.bottom - rect.top : 1;
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would yield
    // another.
    m_hMemBitmap = ::CreateCompatibleBitmap(wnd, w, h);
    if (m_hMemBitmap) {
      HGDIOBJ old = ::SelectObject(m_memDC.GetSafeHdc(), m_hMemBitmap);
      m_hOldBitmap = old;
      m_pOldBitmap = CGdiObject::FromHandle(old);
      ++m_nImage;
      cellgrid::Fill(m_memDC.GetSafeHdc(), rect, m_crMemBackground);
    } else {
      m_memDC.DeleteDC();
    }
  }
  ::ReleaseDC(m_hWnd, wnd);
}
