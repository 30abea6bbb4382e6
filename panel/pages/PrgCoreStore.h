// CPrgCoreStore: keeps a program editor's text stored in the controller core after every edit.
// A long program's edit travels as the lines it changed, once the core's copy is known to match
// the editor; otherwise (short programs, or after the core sent a text it may have analysed) the
// whole text goes. Every program page that edits a stored program uses one of these.
#pragma once

#include <string>

class CCtrlPrgEdit;

class CPrgCoreStore {
 public:
  // Programs longer than this store the lines an edit changed instead of the whole text.
  static constexpr int kWholeTextLines = 1000;

  // The editor now holds exactly the core's copy (coreInStep) or something the core may not know.
  void MarkStored(CCtrlPrgEdit& editor, bool coreInStep);
  // Stores the editor's edit under name (a program the store may hold); false when the core
  // refused it or the name is none it can hold.
  bool Store(CCtrlPrgEdit& editor, const std::wstring& name, int number);

  bool m_bCoreInStep = false;
  bool m_bLastLineEmpty = false;
};
