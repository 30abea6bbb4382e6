// Whether the program text a page shows is stored, and when a store that failed is told to the
// trainee: at the first failure of a spell of failures, not at every key; a store that goes
// through ends the spell. A page keeps one per program editor.
#pragma once

#include <functional>

class PrgUnsaved {
 public:
  // The result of a store of the shown text; true when the trainee is to be told now.
  bool StoreResult(bool stored);
  // The shown text is the stored one again (another program opened, the text discarded); a
  // spell of failures goes on until a store goes through.
  void Reset() { m_bUnsaved = false; }
  bool Unsaved() const { return m_bUnsaved; }

 private:
  bool m_bUnsaved = false;
  bool m_bTold = false;
};

// What to do with an unsaved text when its program closes (another program opened, the page or
// the panel closed): store it again and, while that fails, ask the trainee whether to store it
// again (true) or discard it (false); the question after a "store again" that failed too says so
// (failedAgain). Answers true when nothing is lost: nothing was unsaved or the text is stored now;
// false when the trainee discarded it.
bool PrgSettleUnsaved(PrgUnsaved& state, const std::function<bool()>& store,
                      const std::function<bool(bool failedAgain)>& askStoreAgain);

// The trainee's answer at the program's close when the close may still be called off.
enum class PrgCloseAnswer { StoreAgain, Discard, KeepWorking };
enum class PrgSettled { Kept, Discarded, KeepWorking };
// The same before the whole program closes, with a third way: keep working (the close is called
// off, the text stays unsaved and nothing is stored or discarded).
PrgSettled PrgSettleBeforeClose(PrgUnsaved& state, const std::function<bool()>& store,
                                const std::function<PrgCloseAnswer(bool failedAgain)>& ask);
