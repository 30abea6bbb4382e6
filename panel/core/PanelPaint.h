// Painting every panel shares over its picture: captions beside a control and tick marks under
// the axis lamps. Both draw with whatever text colour, font and pen the caller selected.
#pragma once

#include "afx.h"

// Which side of the control a caption stands on. An enum, not a bool, so that swapping it with
// the gap does not compile.
enum class CaptionSide { Below, Above };

// Draws text centred in the band beside control controlId of panel: below it, `gap` pixels under
// its bottom edge, or above it, gap + 13 pixels over its top; the band is the control's width
// plus 18 pixels on each side and 3 pixels taller. Nothing when the panel has no such control.
void DrawControlCaption(CWnd* panel, CDC* dc, const wchar_t* text, int controlId, int gap, CaptionSide side);

// A vertical line at the control's horizontal centre from its top + 25 to its top + 33.
void DrawTickMark(CWnd* panel, CDC* dc, int controlId);

// The control's window rectangle in the panel's client coordinates; false without the control.
bool ControlRectInPanel(CWnd* panel, int controlId, CRect* rect);

// The axis lamps' ruler: a horizontal line at firstLamp's top + 33 from the centre of firstLamp
// to the centre of lastLamp; a non-empty label centred on one line in the band from the lamps'
// top + 13 to their top + 33. Nothing when either lamp is missing.
void DrawAxisRuler(CWnd* panel, CDC* dc, const wchar_t* label, int firstLampId = 4000, int lastLampId = 4003);

// A caption over (or under) a group of keys side by side, from firstId to lastId: the band of
// DrawControlCaption over both keys' rectangles. Nothing when either key is missing or hidden.
void DrawGroupCaption(CWnd* panel, CDC* dc, const wchar_t* text, int firstId, int lastId, int gap, CaptionSide side);
