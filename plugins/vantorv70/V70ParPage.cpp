#include "V70ParPage.h"

#include "VantorPar.h"
#include "VantorV70Sys.h"

namespace {
using v70colour::kScreen;
using v70colour::kText;

void Colour(CVantorBaseStatic& s, CFont* font) {
  s.m_crBackground = kScreen;
  s.m_crText = kText;
  s.m_crNormalText = kText;
  s.m_pFont = font;
}
}  // namespace

void CVantorV70Par::DoDataExchange(CDataExchange* pDX) {
  CVantorV70Page::DoDataExchange(pDX);
  const struct {
    int id;
    CWnd* control;
  } bound[] = {{1081, &m_numberHead}, {1082, &m_valueHead}, {1048, &m_bitNames}, {1083, &m_table}};
  for (const auto& b : bound)
    if (::GetDlgItem(m_hWnd, b.id)) DDX_Control(pDX, b.id, *b.control);
}

void CVantorV70Par::LoadParameterFile() { ReadPanelParFile(L"\\Vantor\\VantorV70\\par.ofs", m_buffer); }

BOOL CVantorV70Par::OnInitDialog() {
  CVantorV70Page::OnInitDialog();
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_V70_PAR), RT_DIALOG);
  m_scaler.Apply(module, m_hWnd, IDD_V70_PAR, 96);
  LoadParameterFile();
  CFont* screenFont = m_pPanel ? &m_pPanel->m_screenFont : &V70TextFont;
  // The table and the bit names in a font of the table's 12-pixel rows: eight digits in the screen
  // font do not fit a quarter of 210 pixels, nor the bit names the line.
  if (!m_tableFont.GetSafeHandle()) {
    HFONT h = ::CreateFontW(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
    if (h) m_tableFont.Attach(h);
  }
  CFont* tableFont = m_tableFont.GetSafeHandle() ? &m_tableFont : screenFont;
  const struct {
    CVantorBaseStatic* s;
    int x;
    const wchar_t* text;
  } heads[] = {{&m_numberHead, 22, L"序号"}, {&m_valueHead, 76, L"数据"}};
  for (const auto& h : heads) {
    if (!h.s->GetSafeHwnd()) continue;
    h.s->SetWindowPos(nullptr, h.x, 0, 30, 15, SWP_NOZORDER | SWP_SHOWWINDOW);
    Colour(*h.s, screenFont);
    h.s->SetText(h.text);
  }
  if (m_table.GetSafeHwnd()) {
    m_table.SetWindowPos(nullptr, 5, 15, 210, 125, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_table.m_nRowHeight = 12;
    m_table.m_pFont = tableFont;
    m_table.m_crFill = kScreen;
    m_table.m_crText = kText;
    m_table.m_crSelectedFill = kText;
    m_table.m_crSelectedText = kScreen;
    FillParTable(m_table, m_buffer);
  }
  if (m_bitNames.GetSafeHwnd()) {
    m_bitNames.SetWindowPos(nullptr, 5, 140, 210, 15, SWP_NOZORDER | SWP_HIDEWINDOW);
    Colour(m_bitNames, tableFont);
    m_bitNames.m_nTextFormat = DT_CENTER;
    m_bitNames.SetText(L"OTFP RDRN DECI IOF RS43 DCS  SCW");
  }
  return TRUE;
}

// The input line is where the number prefix and the typed digits go: it is shown with the page.
void CVantorV70Par::ShowPage() {
  if (!m_pPanel) return;
  if (m_pPanel->m_inputLine.GetSafeHwnd()) m_pPanel->m_inputLine.ShowWindow(SW_SHOW);
  m_pPanel->SetPageTitle(L"参数");
  // Display only: no soft key acts here, so none but the page's name is offered.
  m_pPanel->m_softKeys.SetLabels(L" 参数 ", L"", L"", L"", L"");
  m_pPanel->m_softKeys.SetHighlights(true, false, false, false, false);
}

// A step onto a parameter number makes it the input line's prefix.
void CVantorV70Par::Step(void (CListStatic::*move)()) {
  CString text;
  if (!StepParTable(m_table, m_bitNames, move, text)) return;
  if ((m_table.m_nCurCol % 2) == 0 && m_pPanel) m_pPanel->m_inputLine.SetIndexPrefix(text.GetString());
}

void CVantorV70Par::OnCursorUp() { Step(&CListStatic::MoveUp); }
void CVantorV70Par::OnCursorDown() { Step(&CListStatic::MoveDown); }
void CVantorV70Par::OnCursorLeft() { Step(&CListStatic::MoveLeft); }
void CVantorV70Par::OnCursorRight() { Step(&CListStatic::MoveRight); }
