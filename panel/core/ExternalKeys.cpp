// The hardware panel's keys on the Vantor panels: the code table of KeyDispatch run on the
// panel's thread, as the on-screen keys run.
#include "KeyDispatch.h"
#include "VantorPrg.h"
#include "VantorV70BSys.h"
#include "controllor.h"

void CVantorV70BSys::VMC2PC(const uint8_t*, const uint8_t* keyCode, const uint8_t*, const uint8_t* state) {
  if (!keyCode || !state) return;
  // A key posted to a panel that is gone by then is simply dropped with its window.
  PostPanelKeyCode(m_hWnd, *keyCode, *state);
}

void CVantorV70BSys::RunExternalKey(int code, uint8_t state) {
  using namespace keydispatch;
  const Action a = ActionOf(code);
  if (!Acts(a, state)) return;
  // A key this panel does not have does nothing, as a click could not reach it.
  if (a.key && !::GetDlgItem(m_hWnd, a.key)) return;
  switch (a.kind) {
    case Kind::kKey: {
      const int id = a.value;
      // As a click on it: each physical key is its own multi-tap sequence. The handler itself
      // decides whether it acts without power, as it does for a click.
      NoteKeyPress(id);
      // The V70B actions, whatever a derived panel maps these ids to.
      if (id == 3032) OnAutoMode();
      else if (id == 2046) OnSetKey();
      else if (!OnMdiKey(id)) CVantorV70BSys::OnCommand(MAKEWPARAM(id, BN_CLICKED), 0);
      break;
    }
    case Kind::kReset: {
      std::wstring shown;
      if (m_pPrgPage) m_pPrgPage->GetMdiText(shown);
      conOnReset();
      DropRanMdiBlock(shown);
      break;
    }
    case Kind::kToolChange: conOnChangeTool(); break;
    case Kind::kSpindle: conOnRotateMainSpindle(a.value); break;
    case Kind::kCycleStart: OnCycleStart(); break;
    case Kind::kFeedHold:
      if (conIsPowerOn()) conOnFeedHold();
      break;
    case Kind::kHold: {
      const uint8_t s = state ? 1 : 0;
      switch (a.value) {
        case kXPlus: OnJogXPlusKey(&s); break;
        case kXMinus: OnJogXMinusKey(&s); break;
        case kYPlus: OnJogYPlusKey(&s); break;
        case kYMinus: OnJogYMinusKey(&s); break;
        case kZPlus: OnJogZPlusKey(&s); break;
        case kZMinus: OnJogZMinusKey(&s); break;
        case kJogPlus: OnJogPlusKey(&s); break;
        case kJogMinus: OnJogMinusKey(&s); break;
        case kSpindleJog: OnJogSpindleKey(&s); break;
        default: break;
      }
      break;
    }
    case Kind::kNone: break;
  }
}
