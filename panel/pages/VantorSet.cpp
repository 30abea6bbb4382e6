#include "VantorSet.h"

IMPLEMENT_DYNAMIC(CVantorSet, CVantorPageBase)

CVantorSet::CVantorSet() : CVantorPageBase(IDD_PAGE_SET) {}

void CVantorSet::NextView() {}
void CVantorSet::ShowPage() {}
void CVantorSet::RefreshWorkCoords() {}
void CVantorSet::OnCursorDown() {}
void CVantorSet::OnCursorUp() {}
void CVantorSet::OnCursorLeft() {}
void CVantorSet::OnCursorRight() {}
void CVantorSet::ClearWorkCoord() {}
void CVantorSet::MeasureWorkCoord() {}
void CVantorSet::ReplaceLastChar(wchar_t) {}
void CVantorSet::PageUp() {}
void CVantorSet::PageDown() {}
