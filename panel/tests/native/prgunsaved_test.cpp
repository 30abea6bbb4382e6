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

// At a close: stores tried and questions asked until the text is stored or discarded.
TEST(PrgUnsaved, CloseStoresAgainOrAsks) {
  struct Case {
    bool unsaved;
    const char* stores;   // each store's result in turn: 's' through, 'f' failed
    const char* answers;  // each question's answer in turn: 'y' store again, 'n' discard
    bool kept;
    int storesTried, asked;
  } table[] = {
      {false, "", "", true, 0, 0},           // nothing unsaved: no store, no question
      {true, "s", "", true, 1, 0},           // the fault is gone: stored without a question
      {true, "f", "n", false, 1, 1},         // discarded: nothing unsaved after
      {true, "ffs", "yy", true, 3, 2},       // stored again at the trainee's word
      {true, "fff", "yyn", false, 3, 3},
  };
  for (const Case& c : table) {
    PrgUnsaved state;
    if (c.unsaved) state.StoreResult(false);
    int stores = 0, asked = 0;
    const bool kept = PrgSettleUnsaved(
        state,
        [&] {
          const bool ok = c.stores[stores++] == 's';
          state.StoreResult(ok);
          return ok;
        },
        [&] { return c.answers[asked++] == 'y'; });
    EXPECT_EQ(kept, c.kept) << c.stores << "/" << c.answers;
    EXPECT_EQ(stores, c.storesTried) << c.stores;
    EXPECT_EQ(asked, c.asked) << c.answers;
    EXPECT_FALSE(state.Unsaved()) << c.stores;
  }
}

}  // namespace
