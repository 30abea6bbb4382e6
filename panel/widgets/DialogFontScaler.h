// CDialogFontScaler: re-fonts a dialog and lays it and its template controls out again from
// the dialog's own resource template, with the template's font created for a fixed scale (the
// callers pass 96) instead of the display's DPI, so that the dialog-unit geometry becomes the
// same pixel geometry everywhere and lines up with the fixed-size panel pictures.
//
// A record is embedded in its holder and starts idle. Apply remembers the dialog's previous
// font; Restore (also run by the destructor and by a second Apply) gives it back to the dialog
// and its template controls and deletes the created font. Sizes and places are not restored.
// Several records may be applied to one window; restore them in reverse order.
//
// Controls are matched to template items by id, in item order, walking the dialog's children
// in Z order; a child between them with another id (created at run time) is left alone. When
// the children run out the walk stops. Both template forms are read (DIALOG and DIALOGEX).
#pragma once

#include <string>

#include "afx.h"

// The font and size a dialog template asks for.
struct DialogTemplateFont {
  bool bExtended = false;
  DWORD dwStyle = 0;
  DWORD dwExStyle = 0;
  bool bHasMenu = false;
  int cx = 0;  // dialog units
  int cy = 0;
  int nPointSize = 8;
  int nWeight = 400;
  BYTE bItalic = 0;
  BYTE bCharSet = 0;
  std::wstring strFace = L"Tahoma";
};

class CDialogFontScaler {
 public:
  CDialogFontScaler() = default;
  ~CDialogFontScaler();
  CDialogFontScaler(const CDialogFontScaler&) = delete;
  CDialogFontScaler& operator=(const CDialogFontScaler&) = delete;

  // Re-fonts and re-lays hDlg from template nDialogId (low 16 bits) of hModule at dScale.
  // False (and the record left idle) when the template is missing or unreadable.
  bool Apply(HMODULE hModule, HWND hDlg, UINT nDialogId, double dScale);
  void Restore();

  // The same as free-standing calls on a record (null is ignored).
  static bool Apply(CDialogFontScaler* pRecord, HMODULE hModule, HWND hDlg, UINT nDialogId, double dScale) {
    return pRecord ? pRecord->Apply(hModule, hDlg, nDialogId, dScale) : false;
  }
  static void Restore(CDialogFontScaler* pRecord) {
    if (pRecord) pRecord->Restore();
  }

  // Reads a template's header (both forms); false when the bytes are too short or malformed.
  static bool ReadTemplateFont(const void* pTemplate, size_t nSize, DialogTemplateFont* pFont);

  bool IsApplied() const { return m_hDlg != nullptr; }

  UINT m_nDialogId = 0;
  HMODULE m_hModule = nullptr;
  HWND m_hDlg = nullptr;
  HFONT m_hFont = nullptr;     // created by Apply, owned
  HFONT m_hOldFont = nullptr;  // the dialog's font before Apply (may be null)
};
