#include "PrgCoreStore.h"

#include "CtrlPrgEdit.h"
#include "PrgPageRules.h"
#include "controllor.h"

void CPrgCoreStore::MarkStored(CCtrlPrgEdit& editor, bool coreInStep) {
  editor.m_vecLines.TakeChange();
  const std::size_t n = editor.m_vecLines.size();
  m_bLastLineEmpty = n == 0 || editor.m_vecLines[n - 1].strText.empty();
  m_bCoreInStep = coreInStep;
}

bool CPrgCoreStore::Store(CCtrlPrgEdit& editor, const std::wstring& name, int number) {
  if (!PrgNameCreatable(name, number) || !editor.GetSafeHwnd()) return false;
  PrgLineStore& lines = editor.m_vecLines;
  const std::size_t count = lines.size();
  const bool lastEmpty = count == 0 || lines[count - 1].strText.empty();
  if (m_bCoreInStep && count > static_cast<std::size_t>(kWholeTextLines)) {
    const bool emptyBefore = m_bLastLineEmpty;
    if (!lines.Changed()) return true;
    const PrgCoreSplice s = PrgSpliceForCore(lines.TakeChange(), count, emptyBefore, lastEmpty);
    m_bLastLineEmpty = lastEmpty;
    std::wstring text;
    for (std::size_t i = 0; i < s.added; ++i) {
      if (i) text += L'\n';
      const PrgString& t = lines[s.first + i].strText;
      text.append(t.begin(), t.end());
    }
    // The editor's empty last line is the stored text's final line end.
    if (conSysWriteLinesForChar(name.c_str(), static_cast<int>(s.first), static_cast<int>(s.removed),
                                static_cast<int>(s.added), text.c_str(), static_cast<int>(s.coreBefore),
                                lastEmpty && count > 1 ? 1 : 0))
      return true;
  }
  const bool stored = conSysWriteFileForChar(name.c_str(), editor.GetText().c_str(), 0);
  MarkStored(editor, stored);
  return stored;
}
