/*
 * Tracks whether a program's text still has to be stored, and at closing alternates store attempts
 * with questions to the trainee until the text is stored, discarded or kept open.
 */
#include "PrgUnsaved.h"

bool PrgUnsaved::StoreResult(bool stored) {
  m_bUnsaved = !stored;
  if (stored) {
    m_bTold = false;
    return false;
  }
  // In the sequence fail, fail, stored, fail, only the first and the last failure return true.
  if (m_bTold) return false;
  m_bTold = true;
  return true;
}

PrgSettled PrgSettleBeforeClose(PrgUnsaved& state, const std::function<bool()>& store,
                                const std::function<PrgCloseAnswer(bool failedAgain)>& ask) {
  bool failedAgain = false;
  while (state.Unsaved()) {
    // The store reports its own result to the state (and tells a first failure).
    if (store() && !state.Unsaved()) return PrgSettled::Kept;
    switch (ask(failedAgain)) {
      case PrgCloseAnswer::KeepWorking:
        return PrgSettled::KeepWorking;
      case PrgCloseAnswer::Discard:
        state.Reset();
        return PrgSettled::Discarded;
      case PrgCloseAnswer::StoreAgain:
        failedAgain = true;
        break;
    }
  }
  return PrgSettled::Kept;
}

bool PrgSettleUnsaved(PrgUnsaved& state, const std::function<bool()>& store,
                      const std::function<bool(bool failedAgain)>& askStoreAgain) {
  // The two-way question never yields KeepWorking, so every result other than Discarded means the
  // text is stored.
  return PrgSettleBeforeClose(state, store, [&](bool failedAgain) {
           return askStoreAgain(failedAgain) ? PrgCloseAnswer::StoreAgain : PrgCloseAnswer::Discard;
         }) != PrgSettled::Discarded;
}
