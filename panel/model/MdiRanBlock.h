// The MDI block a cycle start handed to the core, as the MDI page showed it. A block that runs to
// its end leaves the page with the core's notice; one cut short by an alarm or by RESET would
// stay, and the block typed after RESET would be run behind it or joined to it. RESET takes it
// off the page instead, unless the trainee edited it since: a mended block stays to be run.
// Portable: no Windows header.
#pragma once

#include <string>

class MdiRanBlock {
 public:
  // Cycle start analysed `text` for a run (whether the core took it or raised an alarm).
  void Started(const std::wstring& text);
  // The block ran to its end (the page is emptied by the core's notice).
  void Ended();
  // RESET, with the text the MDI page shows now: true when the page is to be emptied. The block
  // is forgotten either way.
  bool TakeOnReset(const std::wstring& shown);

 private:
  std::wstring m_text;
  bool m_started = false;
};
