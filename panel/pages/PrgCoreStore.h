// CPrgCoreStore: keeps a program editor's text stored in the controller core after every edit.
// A long program's edit travels as the lines it changed, once the core's copy is known to match
// the editor; otherwise (short programs, after a failed store, or after the core sent a text it
// may have analysed) the whole text goes. A store that fails is told to the trainee once per
// spell of failures, beside the panel and without taking a key; the editor keeps the text, and the
// next edit, a page or mode left, or the program's close stores it again. Every program page that
// edits a stored program uses one.
#pragma once

#include <string>

#include "PrgUnsaved.h"

class CCtrlPrgEdit;

class CPrgCoreStore {
 public:
  // Programs longer than this store the lines an edit changed instead of the whole text.
  static constexpr int kWholeTextLines = 1000;

  // The editor now holds exactly the core's copy (coreInStep) or something the core may not know;
  // either way nothing of it is the trainee's unsaved text.
  void MarkStored(CCtrlPrgEdit& editor, bool coreInStep);
  // Stores the editor's edit under name (a program the store may hold); false when the core
  // refused it or the name is none it can hold. A failure is told (once per spell).
  bool Store(CCtrlPrgEdit& editor, const std::wstring& name, int number);
  // The whole text under name, told like an edit's store (a program just created).
  bool StoreWhole(CCtrlPrgEdit& editor, const std::wstring& name);
  // The editor took a whole text the store holds under name (stored) or refused (an import):
  // refused, it is unsaved and told, and the core takes back the stored copy of name where there
  // is one, as after an edit the store refused. Either way the next store sends the whole text.
  void TakeText(CCtrlPrgEdit& editor, const std::wstring& name, int number, bool stored);
  // An unsaved text stored again (a page or mode left); true when nothing is left unsaved.
  bool StorePending(CCtrlPrgEdit& editor, const std::wstring& name, int number);
  // The program closes: an unsaved text is stored again, and while that fails the trainee is
  // asked to store it again or discard it. False when it was discarded.
  bool Settle(CCtrlPrgEdit& editor, const std::wstring& name, int number);
  // The same before the whole program closes, where the trainee may also keep working.
  PrgSettled SettleBeforeClose(CCtrlPrgEdit& editor, const std::wstring& name, int number);
  bool Unsaved() const { return m_unsaved.Unsaved(); }
  // The text a run takes: the stored one while the editor's is not stored.
  std::wstring RunText(const CCtrlPrgEdit& editor) const;

  bool m_bCoreInStep = false;
  bool m_bLastLineEmpty = false;
  PrgUnsaved m_unsaved;

 private:
  bool Record(bool stored);
};

// A store's result recorded in its state and told: the first failure of a spell (why it failed, in
// the panel's language) beside the panel, in a notice that takes no key, so that what the trainee
// types goes on reaching the editor; the notice goes once every store that failed has gone
// through. Answers `stored`.
bool PrgStoreResult(PrgUnsaved& state, bool stored);
// The question at the close of a program with unsaved text (true: store again): a box, since the
// trainee closed the program and waits for it. failedAgain: the last "store again" failed too.
bool PrgAskStoreAgain(const std::wstring& name, bool failedAgain);
// The question before the whole program closes: store again, discard or keep working.
PrgCloseAnswer PrgAskBeforeClose(const std::wstring& name, bool failedAgain);
// A program that could not be created or deleted: told, in the panel's language.
void PrgTellNotCreated();
void PrgTellNotDeleted();
// The unsaved mark, in the panel's language.
std::wstring PrgUnsavedMark();
// The page title with the unsaved mark when `unsaved`.
std::wstring PrgTitleWithMark(const std::wstring& title, bool unsaved);
