// Turret picking: the station under the mouse is lit and described in the scene's hover text.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

class CDerivedMachineModel;

// The scene's turret hook: picks the station under (x, y), lights it and fills the hover text.
bool HoverTurretAt(CDerivedMachineModel& model, POINT pt, float& distance);
// The hover text of `holder`: tool number and station, then type, diameter, length and width.
void BuildTurretTip(CDerivedMachineModel& model, uint8_t holder);
// The same text for any buffer of `cap` characters (cut at its end).
void FormatTurretTip(const wchar_t* typeText, int toolNumber, int station, double diameter, double length,
                     double width, wchar_t* buffer, size_t cap);
