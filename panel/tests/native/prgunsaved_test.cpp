// The unsaved program text: when a failed store is told, and what a close does with the text.
#include <gtest/gtest.h>

#include <string>

#include "PrgUnsaved.h"

namespace {

// Events: 'f' a store failed, 's' a store went through, 'r' the shown text is the stored one again.
// Per event: '!' the trainee is told now, '.' not; and whether the text is unsaved after it.
TEST(PrgUnsaved, AFailureIsToldOncePerSpell) {
  struct Case {
    const char* events;
    const char* told;
    const char* unsaved;
  } table[] = {
      {"s", ".", "0"},
      {"f", "!", "1"},
      {"fff", "!..", "111"},          // every key of a spell fails: told at the first only
      {"ffsf", "!..!", "1101"},       // a store that went through ends the spell
      {"frf", "!..", "101"},          // a program opened while the fault lasts is the same spell
      {"sfsfs", ".!.!.", "01010"},
  };
  for (const Case& c : table) {
    PrgUnsaved state;
    std::string told, unsaved;
    for (const char* e = c.events; *e; ++e) {
      bool tell = false;
      if (*e == 'r') state.Reset();
      else tell = state.StoreResult(*e == 's');
      told += tell ? '!' : '.';
      unsaved += state.Unsaved() ? '1' : '0';
    }
    EXPECT_EQ(told, c.told) << c.events;
    EXPECT_EQ(unsaved, c.unsaved) << c.events;
  }
}

// At a close: stores tried and questions asked until the text is stored or discarded; a question
// after a "store again" that failed too says so ('!' in `told`, '.' a first question).
TEST(PrgUnsaved, CloseStoresAgainOrAsks) {
  struct Case {
    bool unsaved;
    const char* stores;   // each store's result in turn: 's' through, 'f' failed
    const char* answers;  // each question's answer in turn: 'y' store again, 'n' discard
    bool kept;
    int storesTried;
    const char* told;
  } table[] = {
      {false, "", "", true, 0, ""},           // nothing unsaved: no store, no question
      {true, "s", "", true, 1, ""},           // the fault is gone: stored without a question
      {true, "f", "n", false, 1, "."},        // discarded: nothing unsaved after
      {true, "ffs", "yy", true, 3, ".!"},     // stored again at the trainee's word
      {true, "fff", "yyn", false, 3, ".!!"},  // every retry that failed is told as failed
  };
  for (const Case& c : table) {
    PrgUnsaved state;
    if (c.unsaved) state.StoreResult(false);
    int stores = 0;
    std::string told;
    const bool kept = PrgSettleUnsaved(
        state,
        [&] {
          const bool ok = c.stores[stores++] == 's';
          state.StoreResult(ok);
          return ok;
        },
        [&](bool failedAgain) {
          const char answer = c.answers[told.size()];
          told += failedAgain ? '!' : '.';
          return answer == 'y';
        });
    EXPECT_EQ(kept, c.kept) << c.stores << "/" << c.answers;
    EXPECT_EQ(stores, c.storesTried) << c.stores;
    EXPECT_EQ(told, c.told) << c.stores << "/" << c.answers;
    EXPECT_FALSE(state.Unsaved()) << c.stores;
  }
}

// Before the whole program closes the trainee may also keep working: the close is called off, the
// text stays unsaved and is neither stored nor discarded; asked again at the next close.
TEST(PrgUnsaved, BeforeTheProgramClosesTheTraineeMayKeepWorking) {
  struct Case {
    bool unsaved;
    const char* stores;
    const char* answers;  // 'y' store again, 'n' discard, 'k' keep working
    PrgSettled settled;
    int storesTried;
    const char* told;
    bool unsavedAfter;
  } table[] = {
      {false, "", "", PrgSettled::Kept, 0, "", false},
      {true, "s", "", PrgSettled::Kept, 1, "", false},
      {true, "f", "k", PrgSettled::KeepWorking, 1, ".", true},
      {true, "ff", "yk", PrgSettled::KeepWorking, 2, ".!", true},  // the failed retry told, then kept
      {true, "ffs", "yy", PrgSettled::Kept, 3, ".!", false},
      {true, "ff", "yn", PrgSettled::Discarded, 2, ".!", false},
      {true, "f", "n", PrgSettled::Discarded, 1, ".", false},
  };
  for (const Case& c : table) {
    PrgUnsaved state;
    if (c.unsaved) state.StoreResult(false);
    int stores = 0;
    std::string told;
    const PrgSettled settled = PrgSettleBeforeClose(
        state,
        [&] {
          const bool ok = c.stores[stores++] == 's';
          state.StoreResult(ok);
          return ok;
        },
        [&](bool failedAgain) {
          const char answer = c.answers[told.size()];
          told += failedAgain ? '!' : '.';
          return answer == 'y' ? PrgCloseAnswer::StoreAgain
                 : answer == 'n' ? PrgCloseAnswer::Discard
                                 : PrgCloseAnswer::KeepWorking;
        });
    EXPECT_EQ(settled, c.settled) << c.stores << "/" << c.answers;
    EXPECT_EQ(stores, c.storesTried) << c.stores << "/" << c.answers;
    EXPECT_EQ(told, c.told) << c.stores << "/" << c.answers;
    EXPECT_EQ(state.Unsaved(), c.unsavedAfter) << c.stores << "/" << c.answers;
  }
}

}  // namespace
