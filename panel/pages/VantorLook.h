// The panel look as the pages read it: by name, never by a table position (see SubPageModel.h
// for the names). Also the page-side forms of the sub-page models' colours and alignments.
#pragma once

#include "PageStyle.h"
#include "SubPageModel.h"

static_assert(vantor::kLookColorCount == kPageColorCount, "one name per look colour");

inline COLORREF LookColorRef(vantor::LookColor c) { return PageColors[vantor::IndexOf(c)]; }

inline COLORREF ColorOf(const vantor::CellColor& c) { return c.fixed ? static_cast<COLORREF>(c.rgb) : LookColorRef(c.look); }

inline CFont* LookFontPtr(vantor::LookFont f) {
  if (f == vantor::LookFont::Table) return &PageTableFont;
  return &PageStyle.m_font[vantor::IndexOf(f)];
}

// DrawText flags of a cell alignment in a cell table (single-line where the text is centred
// vertically; a left-aligned value sits at the top).
inline UINT TableFlags(vantor::Align a) {
  switch (a) {
    case vantor::Align::Center: return DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    case vantor::Align::Right: return DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
    case vantor::Align::Bottom: return DT_BOTTOM | DT_SINGLELINE;
    case vantor::Align::Left: break;
  }
  return 0;
}
