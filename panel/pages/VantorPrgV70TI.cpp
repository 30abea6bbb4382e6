/*
 * Turns the keys of the program page into changes of two fields, m_nView and m_bMacroEdit, and
 * redraws from them. The bottom-key handlers set the fields and then call AfterKey; OnSoftKey
 * reads them to pick what a side key does, and UpdateSoftKeys reads them to pick the labels. The
 * label tables and the switch cases must therefore change together. Popups, saving and the other
 * characters are left to the base page.
 */
#include "VantorPrgV70TI.h"

#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorPrgV70TI, CVantorPrgV70C)

CVantorPrgV70TI::CVantorPrgV70TI() = default;

// The view fields must hold their new values before this call, since the labels are chosen from
// them.
void CVantorPrgV70TI::AfterKey(bool closePopup) {
  if (closePopup) ClosePopup();
  ShowView();
  UpdateTitle();
  UpdateSoftKeys();
}

void CVantorPrgV70TI::OnSoftKeyF1() {
  if (m_nView == PRG_VIEW_DIRECTORY) {
    m_nView = PRG_VIEW_PROGRAM;
    AfterKey(true);
    return;
  }
  // In the program view this key ends macro editing, where it is labelled as return; from the MDI
  // view it goes back to the program.
  if (m_nView == PRG_VIEW_PROGRAM)
    m_bMacroEdit = false;
  else
    m_nView = PRG_VIEW_PROGRAM;
  AfterKey(false);
}

void CVantorPrgV70TI::OnSoftKeyF2() {
  if (m_nView == PRG_VIEW_PROGRAM) {
    // Macro editing shows no MDI label on the bottom bar, so the key is ignored until that editing
    // ends.
    if (m_bMacroEdit) return;
    m_nView = PRG_VIEW_MDI;
    AfterKey(true);
    return;
  }
  m_nView = PRG_VIEW_MDI;
  ClosePopup();
  if (m_pOwner) m_pOwner->OnMdiMode();
  AfterKey(false);
}

void CVantorPrgV70TI::OnSoftKeyF3() {
  if (m_nView == PRG_VIEW_PROGRAM && m_bMacroEdit) return;
  m_nView = PRG_VIEW_DIRECTORY;
  AfterKey(true);
}

void CVantorPrgV70TI::OnSoftKeyF4() {}
void CVantorPrgV70TI::OnSoftKeyF5() {}
void CVantorPrgV70TI::OnSoftKeyPrev() {}

void CVantorPrgV70TI::OnSoftKeyReturn() {
  if (m_nView == PRG_VIEW_DIRECTORY || m_nView == PRG_VIEW_MDI) return;
  m_bMacroEdit = true;
  AfterKey(true);
}

void CVantorPrgV70TI::InsertKeyword(const wchar_t* keyword) {
  if (!m_editor.GetSafeHwnd()) return;
  for (const wchar_t* c = keyword; *c; ++c) m_editor.InputKey(*c);
}

// n counts from 1 and the labels from 0. The range check also keeps kKeywords[n - 1] inside its
// five entries: in macro editing key 4 reads entry 3 and types WHILE.
void CVantorPrgV70TI::OnSoftKey(const int& n) {
  if (n < 1 || n > 5) return;
  if (m_nView == PRG_VIEW_DIRECTORY) {
    switch (n) {
      case 1: {
        // The first character of the listed name is dropped, so "O1234" passes "1234"; a name of
        // one character or none passes an empty string.
        const CString file = SelectedFile();
        OpenOrCreateProgram(file.GetLength() > 1 ? CString(file.GetString() + 1) : CString());
        break;
      }
      case 2: AskInPopup(PRG_POPUP_OPEN_NEW, L"打开&&新建 O"); break;
      case 3: {
        CString prompt;
        prompt.Format(L"是否要删除程序 %s ?\r\n是:按[输入]键\r\n否:按[取消]键", SelectedFile().GetString());
        AskInPopup(PRG_POPUP_DELETE, prompt.GetString());
        break;
      }
      case 5: AskInPopup(PRG_POPUP_FIND_NUMBER, L"查找(P)"); break;
      default: break;
    }
    return;
  }
  if (m_nView != PRG_VIEW_PROGRAM) return;
  if (m_bMacroEdit) {
    static const wchar_t* const kKeywords[5] = {L"IF", L"GOTO", L"THEN", L"WHILE", L"DO"};
    InsertKeyword(kKeywords[n - 1]);
    return;
  }
  switch (n) {
    case 1: AskInPopup(PRG_POPUP_FIND_NUMBER, L"程序名 O "); break;
    case 2: AskInPopup(PRG_POPUP_FIND_TEXT, L"查找 "); break;
    case 5:
      // SaveEdit has to follow the deletion, or the core would keep the text with the line still
      // in it.
      if (EditMode() && m_editor.GetSafeHwnd()) {
        m_editor.DeleteCurrentLine();
        SaveEdit();
      }
      break;
    default: break;
  }
}

void CVantorPrgV70TI::InputChar(wchar_t code) {
  // A capital O opens a number prompt instead of reaching the base; in the MDI view it is passed
  // on like other characters.
  if (code == L'O' && (m_nView == PRG_VIEW_DIRECTORY || m_nView == PRG_VIEW_PROGRAM)) {
    if (m_nView == PRG_VIEW_DIRECTORY)
      AskInPopup(PRG_POPUP_OPEN_NEW, L"打开&&新建 O");
    else
      AskInPopup(PRG_POPUP_FIND_NUMBER, L"程序名 O ");
    UpdateTitle();
    UpdateSoftKeys();
    return;
  }
  CVantorPrgV70C::InputChar(code);
}

void CVantorPrgV70TI::UpdateSoftKeys() {
  CVantorV70BSys* panel = m_pOwner;
  if (!panel) return;
  struct Bars {
    const wchar_t* side[6];
    unsigned sideHighlight;  // bit i: side key i
    const wchar_t* bottom[6];
    int tab;                 // the bottom key marked, -1 none
    unsigned bottomHighlight;
  };
  static const Bars kMdi = {{L"", L"", L"", L"", L"", L""}, 0x3F,
                            {L"程序内容", L"MDI程序", L"本地目录", L"", L"", L""}, 1, 0};
  static const Bars kDirectory = {{L"打开选中", L"打开&&新建", L"删除(DEL)", L"", L"查找(P)", L""}, 0x3F,
                                  {L"程序内容", L"MDI程序", L"本地目录", L"", L"", L""}, 2, 0};
  static const Bars kMacro = {{L"IF", L"GOTO", L"THEN", L"WHILE", L"DO", L""}, 0x1F,
                              {L"⋀返回", L"", L"", L"", L"", L""}, -1, 0x1};
  static const Bars kProgram = {{L"程序检索", L"查找", L"", L"", L"删除段", L""}, 0x3F,
                                {L"程序内容", L"MDI程序", L"本地目录", L"", L"", L"宏编辑"}, 0, 0};
  const Bars* bars = nullptr;
  if (m_nView == PRG_VIEW_MDI) bars = &kMdi;
  else if (m_nView == PRG_VIEW_DIRECTORY) bars = &kDirectory;
  else if (m_nView == PRG_VIEW_PROGRAM) bars = m_bMacroEdit ? &kMacro : &kProgram;
  if (!bars) return;
  const bool no = false;
  for (int i = 0; i < 6; ++i) {
    // The macro mask 0x1F gives true for i = 0 to 4 and false for 5.
    const bool highlight = (bars->sideHighlight >> i) & 1u;
    panel->SetSideKeyLabel(i, bars->side[i], &highlight, &no);
  }
  for (int i = 6; i < 8; ++i) panel->SetSideKeyLabel(i, L"", &no, &no);
  for (int i = 0; i < 6; ++i) {
    const bool highlight = (bars->bottomHighlight >> i) & 1u;
    const bool tab = bars->tab == i;
    panel->SetSoftKeyLabel(i, bars->bottom[i], &highlight, &tab);
  }
}
