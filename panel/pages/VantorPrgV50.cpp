/*
 * Fits the program page to a small screen and lets the input key open or create a program. The
 * base OnInitDialog runs first; the override then moves, restyles and hides the windows that exist
 * by then. ShowView later picks by m_nView which of them appear, relying on the rectangles and
 * shared heights set at init and placing only the editor and the prompt anew. OnInputKey takes a
 * name from the input line or the grid and has the core open or create it.
 */
#include "VantorPrgV50.h"

#include "PageStyle.h"
#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorPrgV50, CVantorPrg)

BEGIN_MESSAGE_MAP(CVantorPrgV50, CVantorPrg)
END_MESSAGE_MAP()

namespace {

// The V50E screen's program editor and prompt line have fixed sizes.
constexpr int kEditorWidth = 220;
constexpr int kPromptHeight = 15;

// Negative sizes are clamped to 0. The window is shown as well as placed, so a caller that only
// wants the position hides it afterwards.
void Place(CWnd& w, int x, int y, int cx, int cy) {
  if (!w.GetSafeHwnd()) return;
  w.SetWindowPos(nullptr, x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0, SWP_NOZORDER | SWP_NOACTIVATE);
  w.ShowWindow(SW_SHOW);
}

void Hide(CWnd& w) {
  if (w.GetSafeHwnd()) w.ShowWindow(SW_HIDE);
}

}  // namespace

CVantorPrgV50::CVantorPrgV50() = default;

// The caller's name seeds the parse, so whatever the parser leaves alone comes back unchanged.
void CVantorPrgV50::ParseProgramName(const CString& text, CString& name, int& number) {
  std::wstring n = name.GetString();
  PrgParseDigitName(text.GetString(), n, number);
  name = n.c_str();
}

// Empty because the directory header that carries the counts is hidden on this page.
void CVantorPrgV50::UpdateProgramCounts() {}

BOOL CVantorPrgV50::OnInitDialog() {
  CVantorPrg::OnInitDialog();
  const CPageLayout& L = PageLayout;
  const int screenH = L.nPageHeight, inner = L.nPageInnerWidth, row = L.nRowHeight;
  // Fractions are cut off: a page height of 410 gives 131 (from 131.2) and 205.
  s_nDirectoryHeight = static_cast<int>(screenH * 0.32);
  s_nHalfHeight = static_cast<int>(screenH * 0.5);
  Hide(m_head);
  if (m_subPos.GetSafeHwnd()) m_subPos.LayOut(L.nPageMargin, 0, inner, s_nDirectoryHeight);
  Hide(m_subPos);
  if (m_grid.GetSafeHwnd()) {
    m_grid.m_pFont = &PageStyle.m_font[5];
    m_grid.SetFont(&PageStyle.m_font[5]);
    Place(m_grid, 0, 0, inner, screenH);
    Hide(m_grid);
  }
  if (m_files.GetSafeHwnd()) {
    Place(m_files, L.nPageMargin, 1, inner, screenH - row);
    Hide(m_files);
    LVCOLUMNW column = {};
    // Only the text bit is set, so the column keeps its width and alignment.
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(L"..\\Orvanto\\Lathe\\Vantor\\VantorV70B\\Program files");
    m_files.SetColumn(0, &column);
  }
  if (m_editor.GetSafeHwnd()) {
    Place(m_editor, L.nPageMargin, 1, inner, screenH);
    m_editor.m_crCaret = RGB(0, 0, 0);
    m_editor.UpdateLayout();
    m_editor.ResetView();
  }
  if (m_mdiEditor.GetSafeHwnd()) {
    Place(m_mdiEditor, L.nPageMargin, s_nDirectoryHeight + row + 3, inner, screenH - s_nDirectoryHeight - row);
    Hide(m_mdiEditor);
    m_mdiEditor.UpdateLayout();
    m_mdiEditor.ResetView();
  }
  if (m_autoPos.GetSafeHwnd()) m_autoPos.LayOut(nullptr, 0, 0, inner, s_nHalfHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  return TRUE;
}

void CVantorPrgV50::ShowView() {
  const CPageLayout& L = PageLayout;
  const int screenH = L.nPageHeight, inner = L.nPageInnerWidth;
  if (!HideViews()) return;
  switch (m_nView) {
    case PRG_VIEW_PROGRAM:
    // The AUTO view uses the same editor with another rectangle, so the place is set at every
    // switch.
    case PRG_VIEW_PROGRAM_FULL: Place(m_editor, 0, 1, kEditorWidth, screenH); break;
    case PRG_VIEW_DIRECTORY:
      if (m_grid.GetSafeHwnd()) m_grid.ShowWindow(SW_SHOW);
      break;
    case PRG_VIEW_MDI:
      if (m_mdiEditor.GetSafeHwnd()) m_mdiEditor.ShowWindow(SW_SHOW);
      if (m_subPos.GetSafeHwnd()) m_subPos.ShowWindow(SW_SHOW);
      Place(m_prompt, L.nPageMargin, s_nDirectoryHeight + 3, inner, kPromptHeight);
      if (m_prompt.GetSafeHwnd()) m_prompt.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"输入程序:"));
      break;
    case PRG_VIEW_FILES:
      if (m_files.GetSafeHwnd()) m_files.ShowWindow(SW_SHOW);
      Place(m_prompt, L.nPageMargin, screenH - kPromptHeight, inner, kPromptHeight);
      if (m_prompt.GetSafeHwnd()) m_prompt.SetText(L"提示:[DEL]删除 [EOB]打开");
      break;
    case PRG_VIEW_AUTO:
      if (m_autoPos.GetSafeHwnd()) m_autoPos.ShowWindow(SW_SHOW);
      Place(m_editor, 0, s_nHalfHeight + 2, inner, screenH - s_nHalfHeight - 2);
      break;
  }
}

// IN: the typed number, else the program under the grid's cursor; opened when stored, created
// when not. A name that is not a program name creates nothing.
void CVantorPrgV50::OnInputKey() {
  if (m_nView != PRG_VIEW_DIRECTORY) return;
  CString name;
  int number = 0;
  ParseInputLine(name, number);
  if (name.IsEmpty() && m_grid.GetSafeHwnd()) {
    name = m_grid.GetCurrentCellText();
    // The leading letter is skipped: "O0012" gives 12. An empty or one-letter cell gives 0.
    number = name.GetLength() > 1 ? _wtoi(name.GetString() + 1) : 0;
  }
  if (!PrgNameCreatable(name.GetString(), number) || !conSysIsValidPrgName(name.GetString())) return;
  if (!conSysFindCNC(number)) {
    if (CreateProgram(name, number)) {
      SetCurrentProgram(number);
      RefreshDirectory();
    }
    return;
  }
  // The input line is cleared only after a successful open, so a failed one skips this and the
  // steps before it.
  if (OpenProgram(name, number, true)) {
    SetCurrentProgram(number);
    SelectProgramInList(number);
    ClearInputLine();
  }
}
