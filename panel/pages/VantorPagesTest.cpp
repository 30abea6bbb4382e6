// Test builds: the sub-pages without windows (never created, or with a template that does not
// exist) take every operation without harm.
#ifdef LATHE_PANEL_TEST

#include <memory>

#include "VantorRuninfo.h"
#include "VantorStatus.h"
#include "VantorSubPos.h"
#include "VantorTitle.h"

namespace {

void Exercise(CVantorSubPage& page) {
  const float f = 1.5f;
  const int n = 3;
  const uint8_t raised = 1, state = 2;
  const unsigned alarm = 0;
  page.PlacePage(nullptr, 0, 0, 100, 20, SWP_HIDEWINDOW);
  page.SetHeaderTitle(L"x");
  if (auto* r = dynamic_cast<CVantorRuninfo*>(&page)) {
    r->SetFeedRate(f);
    r->SetActualFeedRate(f);
    r->SetSpindleOverride(f);
    r->SetFeedOverride(f);
    r->SetRapidOverride(f);
    r->SetPartCount(L"1");
    r->SetCycleTime(nullptr);
    r->SetFeedLabel(L"l");
    r->SetMCode(L"M08");
    r->SetSpindleSpeed(L"S1");
    r->SetToolNumber(L"T01");
    r->SetSpindleState(state);
    r->SetCoolantState(static_cast<uint8_t>(8));
    r->SetSpindleState(static_cast<const uint8_t*>(nullptr));
  }
  if (auto* t = dynamic_cast<CVantorTitle*>(&page)) {
    t->SetCellText(L"c", n);
    t->SetProgramNumber(n);
    t->SetBlockNumber(n);
    t->SetSpindleText(L"S");
    t->SetToolText(L"T");
    t->SetPageTitle(L"P");
    t->SetAlarmState(&alarm, &raised);
    t->SetMode(n);
    t->SetRunState(n);
  }
  if (auto* s = dynamic_cast<CVantorStatus*>(&page)) {
    s->SetCellText(L"c", n);
    s->SelectModeCell(n);
    s->SetToolText(L"T");
    s->SetSpindleText(L"S");
  }
  if (auto* p = dynamic_cast<CVantorSubPos*>(&page)) {
    p->LayOut(0, 0, 100, 100);
    p->SetAbsoluteCoord(n, L"1");
    p->SetRelativeCoord(0, L"1");
    p->SetAbsoluteCell(0, 0, L"x");
  }
}

}  // namespace

// Returns the number of pages exercised. `parent` is a window the failing creations may name.
int VantorOrphanPagesForTest(CWnd* parent) {
  int count = 0;
  for (int failed = 0; failed < 2; ++failed) {
    std::unique_ptr<CVantorSubPage> pages[] = {
        std::make_unique<CVantorRuninfo>(),   std::make_unique<CVantorRuninfoV70C>(), std::make_unique<CVantorRuninfoV50>(),
        std::make_unique<CVantorTitle>(),     std::make_unique<CVantorTitleV50>(),    std::make_unique<CVantorTitleV70C>(),
        std::make_unique<CVantorStatus>(),    std::make_unique<CVantorStatusV50>(),   std::make_unique<CVantorStatusV70TI>(),
        std::make_unique<CVantorSubPos>()};
    for (auto& page : pages) {
      // A template id the plug-in does not have: the window is never made.
      if (failed && page->Create(4242, parent)) return -1;
      Exercise(*page);
      ++count;
    }
  }
  return count;
}

#endif
