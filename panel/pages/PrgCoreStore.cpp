#include "PrgCoreStore.h"

#include "CtrlPrgEdit.h"
#include "PluginGlobals.h"
#include "PrgPageRules.h"
#include "SystemBase.h"
#include "controllor.h"

void CPrgCoreStore::MarkStored(CCtrlPrgEdit& editor, bool coreInStep) {
  editor.m_vecLines.TakeChange();
  const std::size_t n = editor.m_vecLines.size();
  m_bLastLineEmpty = n == 0 || editor.m_vecLines[n - 1].strText.empty();
  m_bCoreInStep = coreInStep;
  m_unsaved.Reset();
}

bool CPrgCoreStore::Record(bool stored) { return PrgStoreResult(m_unsaved, stored); }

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
      return Record(true);
  }
  return StoreWhole(editor, name);
}

bool CPrgCoreStore::StoreWhole(CCtrlPrgEdit& editor, const std::wstring& name) {
  const bool stored = conSysWriteFileForChar(name.c_str(), editor.GetText().c_str(), 0);
  // A failed store leaves the core's copy behind the editor: the next one goes whole.
  editor.m_vecLines.TakeChange();
  const std::size_t n = editor.m_vecLines.size();
  m_bLastLineEmpty = n == 0 || editor.m_vecLines[n - 1].strText.empty();
  m_bCoreInStep = stored;
  return Record(stored);
}

void CPrgCoreStore::TakeText(CCtrlPrgEdit& editor, const std::wstring& name, int number, bool stored) {
  // The core's copy may end its lines otherwise than the editor's: the next store goes whole.
  MarkStored(editor, false);
  if (!stored && PrgNameCreatable(name, number) && conSysFindCNC(number))
    conSysOpenNCForFormattedStr(name.c_str(), number, 0);
  Record(stored);
}

bool CPrgCoreStore::StorePending(CCtrlPrgEdit& editor, const std::wstring& name, int number) {
  if (!Unsaved()) return true;
  if (!PrgNameCreatable(name, number) || !editor.GetSafeHwnd()) return false;
  return StoreWhole(editor, name);
}

bool CPrgCoreStore::Settle(CCtrlPrgEdit& editor, const std::wstring& name, int number) {
  return PrgSettleUnsaved(
      m_unsaved, [&] { return StorePending(editor, name, number); },
      [&](bool failedAgain) { return PrgAskStoreAgain(name, failedAgain); });
}

PrgSettled CPrgCoreStore::SettleBeforeClose(CCtrlPrgEdit& editor, const std::wstring& name, int number) {
  return PrgSettleBeforeClose(
      m_unsaved, [&] { return StorePending(editor, name, number); },
      [&](bool failedAgain) { return PrgAskBeforeClose(name, failedAgain); });
}

std::wstring CPrgCoreStore::RunText(const CCtrlPrgEdit& editor) const {
  if (!Unsaved()) return editor.GetText();
  // The core keeps the stored copy of the current program: a failed store changed none of it.
  const int zero = 0;
  std::wstring text;
  if (const ConProgramText* lines = conSysGetCode(&zero))
    for (const std::wstring& line : *lines) text += line + L"\n";
  return text;
}

namespace {
std::wstring LanguageText(const wchar_t* key) {
  const wchar_t* text = conSysLoadLanString2(key);
  return text ? text : L"";
}
}  // namespace

bool PrgStoreResult(PrgUnsaved& state, bool stored) {
  CSystemBase* panel = g_pSysInstance;
  if (state.StoreResult(stored)) {
    // The program protection refuses a store as a full disk does; the trainee's remedy differs.
    // A box here would take the keys typed after the one that failed.
    if (panel && panel->GetSafeHwnd())
      panel->m_notice.Tell(&state, LanguageText(conIsPrgLock() ? L"APP_PRG_LOCKED" : L"APP_PRG_NOT_STORED"),
                           panel->GetSafeHwnd());
  } else if (stored && panel) {
    panel->m_notice.Withdraw(&state);
  }
  return stored;
}

namespace {
// A "store again" that failed too opens the next question with that word.
std::wstring PrgStoreQuestion(const wchar_t* key, const std::wstring& name, bool failedAgain) {
  std::wstring text = PrgFormatWithName(LanguageText(key), name, 400);
  if (failedAgain) text = LanguageText(L"APP_PRG_STORE_FAILED_AGAIN") + L"\n\n" + text;
  return text;
}
}  // namespace

bool PrgAskStoreAgain(const std::wstring& name, bool failedAgain) {
  const std::wstring text = PrgStoreQuestion(L"APP_PRG_UNSAVED_CLOSE", name, failedAgain);
  return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

PrgCloseAnswer PrgAskBeforeClose(const std::wstring& name, bool failedAgain) {
  const std::wstring text = PrgStoreQuestion(L"APP_PRG_UNSAVED_EXIT", name, failedAgain);
  switch (AfxMessageBox(text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return PrgCloseAnswer::StoreAgain;
    case IDNO: return PrgCloseAnswer::Discard;
    default: return PrgCloseAnswer::KeepWorking;  // Cancel, Escape, the box's close button
  }
}

void PrgTellNotCreated() { AfxMessageBox(LanguageText(L"APP_PRG_NOT_CREATED").c_str(), MB_OK | MB_ICONEXCLAMATION); }

void PrgTellNotDeleted() { AfxMessageBox(LanguageText(L"APP_PRG_NOT_DELETED").c_str(), MB_OK | MB_ICONEXCLAMATION); }

std::wstring PrgUnsavedMark() { return LanguageText(L"APP_PRG_UNSAVED"); }

std::wstring PrgTitleWithMark(const std::wstring& title, bool unsaved) {
  return unsaved ? title + L" " + LanguageText(L"APP_PRG_UNSAVED") : title;
}
