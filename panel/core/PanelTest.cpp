/*
 * Test builds only: exports one function that runs a named command against the live panel and
 * returns a number, with text in the caller's buffer for some commands. Settings that need no
 * panel are handled first, then the commands for a panel, and names not matched go to the panel's
 * own TestCommand. Commands that need a CVantorV70BSys find it by dynamic_cast and return -1 on
 * another panel.
 */
#include "PanelTest.h"

#ifdef LATHE_PANEL_TEST

#include <cwchar>
#include <string>

#include "PluginGlobals.h"
#include "SystemBase.h"
#include "RegisteredMessages.h"
#include "VantorRuninfo.h"
#include "VantorStatus.h"
#include "VantorV70BSys.h"

extern int g_panelClockForTest;
int VantorOrphanPagesForTest(CWnd* parent);

namespace {

int Answer(const std::wstring& text, wchar_t* out, int capacity, int result) {
  if (out && capacity > 0) {
    // Copies at most capacity - 1 characters and always terminates; the result is passed through
    // unchanged, whatever was cut.
    wcsncpy(out, text.c_str(), static_cast<size_t>(capacity) - 1);
    out[capacity - 1] = L'\0';
  }
  return result;
}

}  // namespace

SYS_PLUGIN_EXPORT int sysTestCommand(const wchar_t* command, int arg, wchar_t* out, int capacity) {
  // Switches MFC to this module's state for the call, as an exported DLL function must before it
  // uses MFC resources or windows.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Cleared first, so commands that give no text and early returns leave an empty string.
  if (out && capacity > 0) out[0] = L'\0';
  if (!command) return -1;
  const std::wstring c = command;
  // The comma makes the assignment first and then returns 0; the same form is used for the void
  // calls below.
  if (c == L"font-elevated") return g_panelFontTest.elevated = arg, 0;
  if (c == L"font-fail") return g_panelFontTest.failStep = arg, 0;
  if (c == L"clock") return g_panelClockForTest = arg, 0;
  CSystemBase* panel = g_pSysInstance;
  if (!panel) return -1;
  // Only the low byte of arg reaches the lamp and key calls: 257 arrives as 1.
  const uint8_t b = static_cast<uint8_t>(arg);
  if (c == L"describe") {
    std::wstring text;
    panel->DescribeForTest(text);
    // Returns the full length, so a caller can see a cut: 40 characters into a buffer of 16 give
    // 15 characters and the result 40.
    return Answer(text, out, capacity, static_cast<int>(text.size()));
  }
  if (c == L"mode-lamps") return panel->ReportModeLamps(&b), 0;
  if (c == L"step-lamps") return panel->ReportStepLamps(&b), 0;
  if (c == L"spindle-lamps") return ReportSpindleLamps(&b), 0;
  if (c == L"switch-lamp") return ReportSwitchLamp(arg), 0;
  if (c == L"program-lock") return panel->OnProgramLockKey(&b), 0;
  if (c == L"jog-plus") return panel->OnJogPlusKey(&b), 0;
  if (c == L"jog-minus") return panel->OnJogMinusKey(&b), 0;
  if (c == L"jog-x-plus") return panel->OnJogXPlusKey(&b), 0;
  if (c == L"jog-x-minus") return panel->OnJogXMinusKey(&b), 0;
  if (c == L"jog-y-plus") return panel->OnJogYPlusKey(&b), 0;
  if (c == L"jog-y-minus") return panel->OnJogYMinusKey(&b), 0;
  if (c == L"jog-z-plus") return panel->OnJogZPlusKey(&b), 0;
  if (c == L"jog-z-minus") return panel->OnJogZMinusKey(&b), 0;
  if (c == L"jog-spindle") return panel->OnJogSpindleKey(&b), 0;
  if (c == L"spindle-cw") return panel->SpindleCW(), 0;
  if (c == L"spindle-stop") return panel->SpindleStop(), 0;
  if (c == L"spindle-ccw") return panel->SpindleCCW(), 0;
  if (c == L"turret-cw") return panel->TurretCW(), 0;
  if (c == L"turret-ccw") return panel->TurretCCW(), 0;
  if (c == L"hook-a") return panel->CallHookA(), 0;
  if (c == L"hook-b") return panel->CallHookB(), 0;
  if (c == L"power-on") return panel->IsPowerOn() ? 1 : 0;
  if (c == L"hide-controls") return HideStandardControls(), 0;
  if (c == L"set-program") {
    wchar_t name[16];
    swprintf(name, 16, L"O%04d", arg);
    panel->SetCurrentProgramName(name);
    return 0;
  }
  if (c == L"orphan-pages") return VantorOrphanPagesForTest(dynamic_cast<CWnd*>(panel));
  if (c == L"list-record") {
    // A record sent to a page that does not handle list messages: the page frees it.
    auto* v = dynamic_cast<CVantorV70BSys*>(panel);
    if (!v || !v->m_pRuninfoPage || !v->m_pRuninfoPage->GetSafeHwnd()) return -1;
    const int before = ListCellEvent::Alive();
    // SendMessage returns only after the page has handled the message, so the count below is taken
    // at the right time; 0 means both records were freed.
    for (UINT m : {WM_LC_EDIT_END, WM_LC_CHECKBOX_CLICKED})
      ::SendMessageW(v->m_pRuninfoPage->GetSafeHwnd(), m, reinterpret_cast<WPARAM>(new ListCellEvent), 0);
    return ListCellEvent::Alive() - before;
  }
  if (c == L"status-select") {
    auto* v = dynamic_cast<CVantorV70BSys*>(panel);
    if (!v || !v->m_pStatusPage) return -1;
    try {
      v->m_pStatusPage->SelectModeCell(arg);
    } catch (CException* e) {
      e->Delete();
      // Tells an MFC exception from the -1 of a missing page.
      return -2;
    }
    return 0;
  }
  // "open-popup:<prompt>" (arg: with input) and "popup-text:<text>": the panel's popup operations.
  if (c.compare(0, 11, L"open-popup:") == 0 || c.compare(0, 11, L"popup-text:") == 0) {
    auto* v = dynamic_cast<CVantorV70BSys*>(panel);
    if (!v) return -1;
    // Both prefixes are 11 characters long, so the text starts at the same offset, and the first
    // letter tells them apart.
    if (c[0] == L'o') v->OpenPopup(0, c.c_str() + 11, arg);
    else v->SetPopupText(c.c_str() + 11);
    return v->IsPopupOpen() ? 1 : 0;
  }
  if (c == L"show-page") {
    auto* v = dynamic_cast<CVantorV70BSys*>(panel);
    if (!v) return -1;
    // The index is set before ShowPage runs, since the call itself takes no page number.
    v->m_nPageIndex = arg;
    v->ShowPage();
    return 0;
  }
  std::wstring answer;
  const int result = panel->TestCommand(c, arg, answer);
  return Answer(answer, out, capacity, result);
}

#endif
