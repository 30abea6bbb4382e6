#include "VantorPar.h"

IMPLEMENT_DYNAMIC(CVantorPar, CVantorPageBase)

CVantorPar::CVantorPar() : CVantorPageBase(IDD_PAGE_PAR) {}

void CVantorPar::ShowPage() {}
void CVantorPar::OnCursorUp() {}
void CVantorPar::OnCursorDown() {}
void CVantorPar::OnCursorLeft() {}
void CVantorPar::OnCursorRight() {}
