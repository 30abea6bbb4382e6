/*
 * Gives the side keys a job that depends on the view and keeps the base page's second soft-key
 * level switched off. OnSoftKey decides by m_nView what a key does and UpdateSoftKeys writes the
 * captions for the same keys, so a change to one needs the other.
 */
#include "VantorPosV70TI.h"

#include "PluginGlobals.h"
#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorPosV70TI, CVantorPosV70C)

CVantorPosV70TI::CVantorPosV70TI() = default;

namespace {

bool Mill() { return g_nMachineKind == 1; }

// The relative axis a side key clears: its letter, or 0 for none.
wchar_t ClearLetter(int n) {
  // Key n goes with caption side[n - 1]: with two axes key 2 clears W, and key 3 has neither
  // letter nor caption.
  const bool mill = Mill();
  switch (n) {
    case 1: return L'U';
    case 2: return mill ? L'V' : L'W';
    case 3: return mill ? L'W' : 0;
    default: return 0;
  }
}

}  // namespace

void CVantorPosV70TI::OnSoftKeyF3() {
  CVantorPosV70C::OnSoftKeyF3();
  // The base turns the level on at a second press. Its caption update has run by then, but
  // UpdateSoftKeys here does not read the level.
  m_bInputLevel = false;
}

void CVantorPosV70TI::OnSoftKeyF4() {
  CVantorPosV70C::OnSoftKeyF4();
  m_bInputLevel = false;
}

void CVantorPosV70TI::OnSoftKey(const int& n) {
  if (m_nView == POS_VIEW_ABSOLUTE) {
    if (n == 1) conResetPartCount();
    if (n == 2) conResetCycleTime();
  } else if (m_nView == POS_VIEW_RELATIVE) {
    if (const wchar_t letter = ClearLetter(n)) {
      InputChar(letter);
      // 3 is CAN: the letter picks the axis, CAN then clears it.
      InputChar(3);
    }
  }
}

void CVantorPosV70TI::UpdateSoftKeys() {
  CVantorV70BSys* panel = m_pOwner;
  if (!panel) return;
  const wchar_t* side[8] = {L"", L"", L"", L"", L"", L"", L"", L""};
  int marked = -1;
  switch (m_nView) {
    case POS_VIEW_ABSOLUTE:
      side[0] = L"件数清零";
      side[1] = L"工时清零";
      marked = 0;
      break;
    case POS_VIEW_RELATIVE:
      side[0] = Mill() ? L"X轴清零" : L"U轴清零";
      side[1] = Mill() ? L"Y轴清零" : L"W轴清零";
      side[2] = Mill() ? L"Z轴清零" : L"";
      marked = 2;
      break;
    case POS_VIEW_COMBINED: marked = 3; break;
    case POS_VIEW_COORD_PROGRAM: marked = 1; break;
    default: return;
  }
  const bool no = false, yes = true;
  // All labels are written each time, empty ones too, so none is left over from the previous view.
  for (int i = 0; i < 8; ++i) panel->SetSideKeyLabel(i, side[i], &no, &no);
  static const wchar_t* const kSoft[6] = {L"绝对坐标", L"坐标程序", L"相对坐标", L"综合坐标", L"", L""};
  for (int i = 0; i < 6; ++i) panel->SetSoftKeyLabel(i, kSoft[i], &no, i == marked ? &yes : &no);
}
