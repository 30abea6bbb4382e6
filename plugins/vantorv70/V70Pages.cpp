#include "V70Pages.h"

#include <cwchar>

#include "controllor.h"

BEGIN_MESSAGE_MAP(CVantorV70Page, CDialog)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CVantorV70Page::OnEraseBkgnd(CDC* pDC) {
  RECT r;
  GetClientRect(&r);
  pDC->FillSolidRect(&r, 0xC9A133);
  return TRUE;
}

void CVantorV70Prg::OpenProgram(const wchar_t* name, int number, bool resetInput) {
  Note(std::wstring(L"open ") + (name ? name : L"") + (resetInput ? L" reset" : L""));
  const ConProgramText* text = conSysOpenNCForFormattedStr(name, number, 0);
  if (!text) return;
  m_strProgramName = name;
  ShowLines(*text);
}

void CVantorV70Prg::ShowLines(const std::vector<std::wstring>& lines) {
  m_lines = lines;
  Note(L"lines " + std::to_wstring(lines.size()));
}
