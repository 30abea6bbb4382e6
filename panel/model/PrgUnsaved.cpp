#include "PrgUnsaved.h"

bool PrgUnsaved::StoreResult(bool stored) {
  m_bUnsaved = !stored;
  if (stored) {
    m_bTold = false;
    return false;
  }
  if (m_bTold) return false;
  m_bTold = true;
  return true;
}

bool PrgSettleUnsaved(PrgUnsaved& state, const std::function<bool()>& store, const std::function<bool()>& askStoreAgain) {
  while (state.Unsaved()) {
    // The store reports its own result to the state (and tells a first failure).
    if (store() && !state.Unsaved()) return true;
    if (!askStoreAgain()) {
      state.Reset();
      return false;
    }
  }
  return true;
}
