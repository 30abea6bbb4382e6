/*
 * Reads a parameter file into a buffer and shows it as a table with a movable cursor. OnInitDialog
 * loads the file, styles the controls and fills the table; after that the cursor handlers all go
 * through Step, which moves the table's cursor and may copy a parameter number into the panel's
 * input line. The reading, filling and stepping are free functions that take the table and buffer
 * as arguments, so they do not depend on this page class.
 */
#include "VantorPar.h"

#include <cwchar>

#include "PageStyle.h"
#include "VantorTitle.h"
#include "VantorV70BSys.h"
#include "afxfile.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorPar, CVantorPageBase)

BEGIN_MESSAGE_MAP(CVantorPar, CVantorPageBase)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

void Colour(CVantorBaseStatic& s) {
  s.m_crBackground = PageColors[0];
  s.m_crText = PageColors[3];
  s.m_crNormalText = PageColors[3];
  s.m_pFont = &PageTableFont;
}

}  // namespace

CVantorPar::CVantorPar() : CVantorPageBase(IDD_PAGE_PAR) {}

void CVantorPar::DoDataExchange(CDataExchange* pDX) {
  CVantorPageBase::DoDataExchange(pDX);
  // DDX_Control fails on an id the template lacks, so just the controls that exist are bound. The
  // others keep a null window handle, which the later GetSafeHwnd tests skip.
  struct Bind {
    int id;
    CWnd& control;
  } binds[] = {{IDC_PAR_NUMBER_HEAD, m_numberHead}, {IDC_PAR_VALUE_HEAD, m_valueHead},
               {IDC_PAR_BITNAMES, m_bitNames},      {IDC_PAR_TABLE, m_table}};
  for (Bind& b : binds)
    if (::GetDlgItem(m_hWnd, b.id)) DDX_Control(pDX, b.id, b.control);
}

void ReadPanelParFile(const wchar_t* relative, parfile::Buffer& buffer) {
  // Reset first, so that each early return below leaves a fresh buffer and not the values of an
  // earlier load.
  buffer = parfile::Buffer();
  const wchar_t* prog = conSysGetProgPath();
  wchar_t path[1024];
  const int n = swprintf(path, 1024, L"%ls%ls", prog ? prog : L"", relative ? relative : L"");
  // swprintf returns a negative number when the text does not fit, so a cut-off path is never
  // opened.
  if (n < 0 || n >= 1024) {
    OutputDebugStringW(L"par.ofs: path too long, parameters shown as 0\n");
    return;
  }
  unsigned char bytes[parfile::kFileBytes];
  std::size_t got = 0;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return;
  try {
    // Read may deliver less than asked for, so the loop goes on until the array is full or a read
    // returns 0. A longer file is read up to kFileBytes.
    while (got < sizeof bytes) {
      const UINT r = file.Read(bytes + got, static_cast<UINT>(sizeof bytes - got));
      if (r == 0) break;
      got += r;
    }
  } catch (CException* e) {
    // The bytes of the reads that succeeded still count in got and are decoded below.
    e->Delete();
  }
  // Abort closes the file without throwing, unlike Close, which matters here outside the try
  // block.
  file.Abort();
  parfile::Decode(bytes, got, buffer);
}

void FillParTable(CListStatic& table, const parfile::Buffer& buffer) {
  if (table.m_rows.empty()) table.BuildCells();
  // Bounded by the file's table and by the cells the control really has, so a smaller control
  // takes just the part that fits.
  for (int r = 0; r < parfile::kRows && r < static_cast<int>(table.m_rows.size()); ++r)
    for (int c = 0; c < parfile::kColumns && c < static_cast<int>(table.m_rows[static_cast<size_t>(r)].size()); ++c)
      table.m_rows[static_cast<size_t>(r)][static_cast<size_t>(c)].strText = parfile::CellText(buffer, r, c).c_str();
  // The old cursor cell is deselected while m_nCurRow and m_nCurCol still name it; then the cursor
  // goes to the first cell. The texts were written straight into the cells, hence the Invalidate.
  table.SetCellSelected(FALSE, table.m_nCurRow, table.m_nCurCol);
  table.SetCellSelected(TRUE, 0, 0);
  table.Invalidate();
}

// Without a window it returns before the move, and cell keeps the caller's text. Otherwise the bit
// names follow the text of the cell reached, not its row or column.
bool StepParTable(CListStatic& table, CVantorBaseStatic& bitNames, void (CListStatic::*move)(), CString& cell) {
  if (!table.GetSafeHwnd()) return false;
  (table.*move)();
  cell = table.GetCurrentCellText();
  if (bitNames.GetSafeHwnd()) bitNames.ShowWindow(cell == L"004" ? SW_SHOW : SW_HIDE);
  return true;
}

// Fills the buffer only; the table shows new values after a call of FillParTable.
void CVantorPar::LoadParameterFile() { ReadPanelParFile(L"\\Vantor\\VantorV70B\\par.ofs", m_buffer); }

BOOL CVantorPar::OnInitDialog() {
  CVantorPageBase::OnInitDialog();
  const CPageLayout& L = PageLayout;
  LoadParameterFile();
  struct Head {
    CVantorBaseStatic& s;
    int x;
    const wchar_t* text;
  } heads[] = {{m_numberHead, 22, L"序号"}, {m_valueHead, 76, L"数据"}};
  for (Head& h : heads) {
    if (!h.s.GetSafeHwnd()) continue;
    h.s.SetWindowPos(nullptr, h.x, 0, 30, L.nTitleHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    Colour(h.s);
    h.s.SetText(h.text);
  }
  if (m_table.GetSafeHwnd()) {
    m_table.SetWindowPos(nullptr, L.nPageMargin, L.nTitleHeight, L.nPageWidth, 125, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Row height, font and colours are set before FillParTable, which builds the cells when there
    // are none yet.
    m_table.m_nRowHeight = 12;
    m_table.m_pFont = &PageTableFont;
    m_table.m_crFill = PageColors[0];
    m_table.m_crText = PageColors[3];
    m_table.m_crSelectedFill = PageColors[9];
    m_table.m_crSelectedText = PageColors[0];
    FillParTable(m_table, m_buffer);
  }
  if (m_bitNames.GetSafeHwnd()) {
    m_bitNames.SetWindowPos(nullptr, L.nPageMargin, 140, L.nPageWidth, L.nTitleHeight, SWP_NOZORDER | SWP_HIDEWINDOW);
    Colour(m_bitNames);
    m_bitNames.m_nTextFormat = 1;
    m_bitNames.SetText(L"OTFP RDRN DECI IOF RS43 DCS  SCW");
  }
  return TRUE;
}

// Sets up the panel around the page: the input line and the title. The page's own window is not
// shown here.
void CVantorPar::ShowPage() {
  if (m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd()) m_pOwner->m_inputLine.ShowWindow(SW_SHOW);
  if (m_pOwner && m_pOwner->m_pTitlePage) m_pOwner->m_pTitlePage->SetPageTitle(L"参数");
}

// A step onto a parameter number puts the number into the input line.
void CVantorPar::Step(void (CListStatic::*move)()) {
  CString text;
  if (!StepParTable(m_table, m_bitNames, move, text)) return;
  // Even columns hold the numbers and odd ones the values: a step to column 2 copies its text, a
  // step to column 1 leaves the input line as it was.
  if ((m_table.m_nCurCol % 2) == 0 && m_pOwner && m_pOwner->m_inputLine.GetSafeHwnd()) {
    CCtrlEdit& line = m_pOwner->m_inputLine;
    line.Clear();
    line.m_strText = text;
    line.MoveCaretToEnd();
  }
}

void CVantorPar::OnCursorUp() { Step(&CListStatic::MoveUp); }
void CVantorPar::OnCursorDown() { Step(&CListStatic::MoveDown); }
void CVantorPar::OnCursorLeft() { Step(&CListStatic::MoveLeft); }
void CVantorPar::OnCursorRight() { Step(&CListStatic::MoveRight); }

HBRUSH CVantorPar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH b = VantorPageCtlColor(this, pDC, pWnd, nCtlColor)) return b;
  return CVantorPageBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

#ifdef LATHE_PANEL_TEST
void CVantorPar::DescribeForTest(std::wstring& out) {
  out += L"view=0\n";
  out += L"sel=" + std::to_wstring(m_table.m_nCurRow) + L"," + std::to_wstring(m_table.m_nCurCol) + L"\n";
  out += L"bitnames=" + std::to_wstring(m_bitNames.GetSafeHwnd() && m_bitNames.IsWindowVisible() ? 1 : 0) + L"\n";
  for (size_t r = 0; r < m_table.m_rows.size(); ++r)
    for (size_t c = 0; c < m_table.m_rows[r].size(); ++c)
      out += L"par " + std::to_wstring(r) + L"," + std::to_wstring(c) + L"\t" + m_table.m_rows[r][c].strText.GetString() + L"\n";
}
#endif
