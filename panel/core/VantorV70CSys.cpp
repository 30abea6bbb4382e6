/*
 * Sets up a panel variant by writing its colours, fixed layout and title font into the shared
 * PageColors, PageLayout and PageStyle, which its pages and soft-key strip then draw from. The
 * constructor must therefore run before CreatePages and LayoutMenuBar read them. After start-up,
 * m_nPageIndex drives the display: a handler sets it and ShowPage turns it into shown and hidden
 * windows. Typed characters come in through RouteChar, which picks the page or the popup. The
 * popup's window exists only while a prompt is open, so most code here tests for a window before
 * using one.
 */
#include "VantorV70CSys.h"

#include "PageStyle.h"
#include "PluginGlobals.h"
#include "VantorLook.h"
#include "VantorOffsetV70C.h"
#include "VantorPosV70C.h"
#include "VantorPrgV70C.h"
#include "VantorRuninfo.h"
#include "VantorStatus.h"
#include "VantorTitle.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorV70CSys, CVantorV70BSys)

CVantorV70CSys::CVantorV70CSys(UINT nIDTemplate) : CVantorV70BSys(nIDTemplate) {
  // Any template other than IDD_VANTOR_V70C, such as that of a derived panel, gets picture 1223.
  m_nPanelImageId = nIDTemplate == IDD_VANTOR_V70C ? 1222 : 1223;
  m_keyColors[0] = 0xC8C8C8;
  m_keyColors[1] = 0x899A9D;
  m_keyColors[4] = 0xF4CC12;
  // Pairs of palette index and colour. COLORREF holds blue in the high byte, so 0xDC0000 is a
  // blue, not a red. Indices not listed (9 to 11, 13 to 15) keep the values they had.
  const std::pair<int, COLORREF> colors[] = {{0, 0xD6D1CE}, {1, 0xD6D1CE}, {2, 0},        {3, 0},
                                             {4, 0xDC0000}, {5, 0},        {6, 0xFA3232}, {7, 0x7D7D7D},
                                             {8, 0x7D7D7D}, {12, 0xF88160}, {16, 0xD6D1CE}};
  for (const auto& c : colors) PageColors[c.first] = c.second;
  // Hosted on a second monitor the panel fills the monitor: the layout computed from the host's
  // size stands, the fixed V70C layout is for the panel's own picture.
  if (!g_bHostLayout) {
    // L is a reference, so these lines change the layout for all its readers. The widths depend on
    // each other: page 240 + run info 119 = screen 359. A change to one needs the others adjusted.
    CPageLayout& L = PageLayout;
    L.nPageWidth = 240;
    L.nPageHeight = 214;
    L.nPageLeft = 51;
    L.nTitleHeight = 28;
    L.nStatusWidth = 359;
    L.nPageMargin = 0;
    L.nPageInnerWidth = 240;
    L.nRuninfoWidth = 119;
    L.nScreenLeft = 51;
    L.nScreenHeight = 270;
    L.nScreenWidth = 359;
    L.nSpare1 = 17;
    L.nScreenTop = 60;
    L.nSpare2 = 28;
    L.nLineHeight = 16;
    L.nFontHeight = 15;
    L.nSmallFontHeight = 14;
  }
  PageStyle.m_bFlag = 1;
  CFont& title = PageStyle.m_font[0];
  // The old font must go first: a CFont that still holds a handle cannot take a new one, and the
  // old handle would leak.
  title.DeleteObject();
  title.CreateFontW(18, 0, 0, 0, 600, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                    0, L"Arial");
}

CVantorV70CSys::~CVantorV70CSys() {
  // Destroyed here while the member objects are still whole; CWnd's own destructor would do it
  // only after their derived parts are gone.
  if (m_popup.GetSafeHwnd()) m_popup.DestroyWindow();
  if (m_softKeyBar.GetSafeHwnd()) m_softKeyBar.DestroyWindow();
}

void CVantorV70CSys::DoDataExchange(CDataExchange* pDX) {
  CVantorV70BSys::DoDataExchange(pDX);
  // DDX_Control fails on a control the dialog template lacks, so a derived panel without this
  // strip skips the binding. m_softKeyBar then has no window, and the GetSafeHwnd tests elsewhere
  // cover that.
  if (::GetDlgItem(m_hWnd, IDC_PANEL_MENU_BAR)) DDX_Control(pDX, IDC_PANEL_MENU_BAR, m_softKeyBar);
}

BOOL CVantorV70CSys::OnInitDialog() {
  CVantorV70BSys::OnInitDialog();
  // The popup opens over the pages; they must not paint over it.
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    child->ModifyStyle(0, WS_CLIPSIBLINGS);
  // The order matters: LayoutMenuBar makes the cells and ShowPosSoftKeys fills them. The other way
  // round, the captions would be dropped by the RemoveAll in LayoutMenuBar.
  LayoutMenuBar();
  ShowPosSoftKeys();
  if (m_pPosPage) m_pPosPage->UpdateTitle();
  return TRUE;
}

BOOL CVantorV70CSys::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      // OnAutoMode is not virtual, so a call from the base class's code runs the base version.
      // Taking the click here, before the base sees it, is what selects this panel's own.
      case 3032: OnAutoMode(); return TRUE;
      case 2046: return TRUE;  // SET: nothing on this panel
      default: break;
    }
  }
  return CVantorV70BSys::OnCommand(wParam, lParam);
}

void CVantorV70CSys::LayoutMenuBar() {
  if (!m_softKeyBar.GetSafeHwnd()) return;
  const CPageLayout& L = PageLayout;
  // With the fixed layout the strip lands at x 51, y 214 + 16 + 60 + 28 = 318, 359 wide and 28
  // high. It is placed hidden; ShowPage decides when it appears.
  m_softKeyBar.SetWindowPos(nullptr, L.nPageLeft, L.nPageHeight + L.nLineHeight + L.nScreenTop + L.nTitleHeight,
                            L.nScreenWidth, L.nTitleHeight, SWP_NOZORDER | SWP_HIDEWINDOW);
  m_softKeyBar.m_pFont = &PageStyle.m_font[3];
  m_softKeyBar.m_cells.RemoveAll();
  // Seven cells, matching indices 0 to 6 of SetSoftKeyLabel. The shares add up to 1: 2 x 0.075 for
  // the end keys and 5 x 0.17 for those between.
  m_softKeyBar.LayoutCells({0.075f, 0.17f, 0.17f, 0.17f, 0.17f, 0.17f, 0.075f}, 0);
  m_softKeyBar.m_crFill = PageColors[0];
  m_softKeyBar.m_crDefaultText = PageColors[3];
  m_softKeyBar.m_crPressedFill = 0xC6B70F;
  m_softKeyBar.m_crPressedText = PageColors[3];
  m_softKeyBar.UpdateWindow();
  m_softKeyBar.Invalidate(TRUE);
}

void CVantorV70CSys::ShowPosSoftKeys() {
  static const wchar_t* const kLabels[] = {L"绝对坐标", L"坐标&&程序", L"相对坐标", L"综合坐标", L""};
  const INT_PTR cells = m_softKeyBar.m_cells.GetSize();
  // Label i - 1 goes to cell i, so the end cells 0 and 6 keep their captions and the empty fifth
  // label clears cell 5. The test against the cell count makes this a no-op on a strip never laid
  // out.
  for (INT_PTR i = 1; i <= 5 && i < cells; ++i) m_softKeyBar.m_cells[i].strText = kLabels[i - 1];
  if (m_softKeyBar.GetSafeHwnd()) m_softKeyBar.Invalidate(TRUE);
}

void CVantorV70CSys::SetSoftKeyLabel(int index, const wchar_t* text, const bool* highlight, const bool* pressed) {
  // Also turns away every index while the strip has no cells.
  if (index < 0 || index >= m_softKeyBar.m_cells.GetSize()) return;
  CCtrlMenuBar::UpdateCell& cell = m_softKeyBar.m_cells[index];
  // A null highlight or pressed pointer counts as false, and a null text empties the caption. Each
  // call sets all three properties, so a state not passed again is lost.
  cell.crText = highlight && *highlight ? PageColors[12] : PageColors[3];
  cell.strText = text ? text : L"";
  cell.bPressed = pressed && *pressed ? 1 : 0;
  if (m_softKeyBar.GetSafeHwnd()) m_softKeyBar.InvalidateRect(&cell.rect, TRUE);
}

void CVantorV70CSys::ShowPowerOff() {
  CVantorV70BSys::ShowPowerOff();
  if (m_softKeyBar.GetSafeHwnd()) m_softKeyBar.ShowWindow(SW_HIDE);
  // Any input typed so far goes with the popup, since closing destroys its window.
  ClosePopup();
}

void CVantorV70CSys::ShowPage() {
  if (!conIsPowerOn()) {
    ShowPowerOff();
    return;
  }
  enum { kHide, kShow, kKeep };
  struct Row {
    // The braced lists below fill these fields by position. A field added or moved here has to be
    // added or moved in each case, and matched in the windows table.
    int pos, runinfo, prg, par, set, offset, subpos, bar;
  };
  Row row;
  switch (m_nPageIndex) {
    case 0:
    case PAGE_POS: row = {kShow, kShow, kHide, kHide, kHide, kHide, kHide, kShow}; break;
    // kKeep leaves the run info as the previous page had it: still visible when coming from the
    // position page, hidden when coming from the offset page.
    case PAGE_PRG: row = {kHide, kKeep, kShow, kHide, kHide, kHide, kHide, kShow}; break;
    case PAGE_OFFSET: row = {kHide, kHide, kHide, kHide, kHide, kShow, kShow, kShow}; break;
    case PAGE_PAR: row = {kHide, kShow, kHide, kShow, kHide, kHide, kHide, kKeep}; break;
    case 5:
    case 7: row = {kHide, kHide, kHide, kHide, kHide, kHide, kHide, kShow}; break;
    case PAGE_SET: row = {kHide, kShow, kHide, kHide, kShow, kHide, kHide, kShow}; break;
    // An unknown index returns before any window is touched, so the screen stays as it was.
    default: return;
  }
  const std::pair<CWnd*, int> windows[] = {
      {m_pPosPage, row.pos},   {m_pRuninfoPage, row.runinfo}, {m_pPrgPage, row.prg},
      {&m_parPage, row.par},   {&m_setPage, row.set},         {m_pOffsetPage, row.offset},
      {&m_subPosPage, row.subpos}, {&m_softKeyBar, row.bar},
  };
  for (const auto& w : windows) {
    // Pages not yet made (null) or whose window could not be created are passed over.
    if (!w.first || !w.first->GetSafeHwnd() || w.second == kKeep) continue;
    // A caption strip never laid out (a derived panel with other captions) stays hidden.
    const bool show = w.second == kShow && (w.first != &m_softKeyBar || m_softKeyBar.m_cells.GetSize() > 0);
    w.first->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

void CVantorV70CSys::SwitchSystem() {
  conSwitchSystem(L"vantor\\V70C", L"coderule\\melvar.cmt", L"coderule\\melvar_macro.cmt");
}

namespace {

// On failure the page object stays in its member without a window; ShowPage then skips it and the
// panel runs on.
bool CreateChild(CVantorPageBase* page, UINT id, CWnd* parent) {
  if (page->Create(id, parent) && page->GetSafeHwnd()) return true;
  wchar_t text[96];
  swprintf(text, 96, L"Vantor page %u could not be created\n", id);
  ::OutputDebugStringW(text);
  return false;
}

}  // namespace

void CVantorV70CSys::CreatePages() {
  m_pRuninfoPage = new CVantorRuninfoV70C();
  // Owner, font and header flag are set before each Create, because Create runs the page's dialog
  // start-up before it returns.
  m_pRuninfoPage->m_pOwner = this;
  m_pRuninfoPage->m_pTableFont = &PageStyle.m_font[8];
  CreateChild(m_pRuninfoPage, IDD_PAGE_RUNINFO, this);
  m_pTitlePage = new CVantorTitleV70C();
  m_pTitlePage->m_pOwner = this;
  // Falls back to font 6 when the title font made in the constructor has no handle.
  m_pTitlePage->m_pTableFont = PageStyle.m_font[0].GetSafeHandle() ? &PageStyle.m_font[0] : &PageStyle.m_font[6];
  CreateChild(m_pTitlePage, IDD_PAGE_TITLE, this);
  if (m_nDialogId == IDD_VANTOR_V70I)
    m_pStatusPage = new CVantorStatusV70TI();
  else
    m_pStatusPage = new CVantorStatus();
  m_pStatusPage->m_pOwner = this;
  m_pStatusPage->m_pTableFont = &PageStyle.m_font[6];
  CreateChild(m_pStatusPage, IDD_PAGE_STATUS, this);
  // The embedded parameter and setting pages are made later by the V70B start-up.
  m_parPage.m_bHeader = true;
  m_setPage.m_bHeader = true;
  auto* pos = new CVantorPosV70C();
  m_pPosPage = pos;
  pos->m_pOwner = this;
  pos->m_bHeader = true;
  CreateChild(pos, IDD_PAGE_POS, this);
  auto* prg = new CVantorPrgV70C();
  m_pPrgPage = prg;
  prg->m_pOwner = this;
  prg->m_bHeader = true;
  CreateChild(prg, IDD_PAGE_PRG, this);
  auto* offset = new CVantorOffsetV70C();
  m_pOffsetPage = offset;
  offset->m_pOwner = this;
  offset->m_bHeader = true;
  CreateChild(offset, IDD_PAGE_OFFSET, this);
  const CPageLayout& L = PageLayout;
  m_subPosPage.m_pTableFont = &PageStyle.m_font[6];
  m_subPosPage.Create(IDD_PAGE_SUBPOS, this);
  // Fills the strip right of the page: with the fixed layout x = 240 + 51 = 291, y = 28 + 60 = 88,
  // 119 wide and 214 high. Its right edge, 410, is that of the screen (51 + 359).
  m_subPosPage.LayOut(L.nPageWidth + L.nPageLeft, L.nTitleHeight + L.nScreenTop, L.nRuninfoWidth, L.nPageHeight);
}

// No input line on this panel: the pages ask through the popup.
int CVantorV70CSys::PlaceInputLine() { return 0; }

void CVantorV70CSys::OpenPopup(int, const wchar_t* prompt, int withInput) {
  // The prompt already open wins; a second request is dropped, not queued. A caller that wants to
  // replace it must call ClosePopup first.
  if (IsPopupOpen()) return;
  if (!m_popup.Create(IDD_PAGE_POPUP, this) || !m_popup.GetSafeHwnd()) return;
  m_popup.ShowPrompt(prompt, m_pStatusPage, withInput != 0);
}

// Having a window is the open state itself, so closing must destroy the popup: one merely hidden
// would still count as open and block OpenPopup.
bool CVantorV70CSys::IsPopupOpen() { return m_popup.GetSafeHwnd() != nullptr; }

void CVantorV70CSys::ClosePopup() {
  if (IsPopupOpen()) m_popup.DestroyWindow();
}

void CVantorV70CSys::ClearPopupInput() {
  m_popup.m_input.Clear();
  if (m_popup.m_input.GetSafeHwnd()) m_popup.m_input.RedrawWindow();
}

namespace {
// The popup's line takes letters (alpha mode), where 190 is its point and 46 deletes.
UINT PopupCode(wchar_t ch) { return ch == kDecimalPoint ? 190u : static_cast<UINT>(ch); }
}  // namespace

void CVantorV70CSys::PopupChar(const wchar_t* code) {
  if (!code || !IsPopupOpen()) return;
  // Backspace on an empty line cancels the prompt; with text present it goes on to the input line.
  // Only the first character of code is read, as RouteChar passes the address of a single
  // character with no terminator.
  if (*code == 8 && m_popup.GetInputText().IsEmpty()) {
    ClosePopup();
    return;
  }
  if (m_popup.m_input.GetSafeHwnd()) m_popup.m_input.InputChar(PopupCode(*code));
}

void CVantorV70CSys::RouteChar(wchar_t code) {
  // A semicolon never reaches the popup: the program or position page takes it, and on other pages
  // it is dropped.
  if (code == L';') {
    if (m_nPageIndex == PAGE_PRG && m_pPrgPage) m_pPrgPage->InputChar(L';');
    else if ((m_nPageIndex == PAGE_POS || m_nPageIndex == 0) && m_pPosPage) m_pPosPage->InputChar(L';');
    return;
  }
  // The offset page receives characters itself. Elsewhere they go to the popup, and are lost when
  // none is open.
  if (m_nPageIndex == PAGE_OFFSET && m_pOffsetPage) m_pOffsetPage->InputChar(code);
  else PopupChar(&code);
}

CString CVantorV70CSys::GetPopupInput() { return m_popup.GetInputText(); }

CString CVantorV70CSys::GetPopupText() { return IsPopupOpen() ? m_popup.GetPromptText() : CString(); }

void CVantorV70CSys::SetPopupText(const wchar_t* text) { m_popup.SetPromptText(text); }

void CVantorV70CSys::ReplacePopupChar(wchar_t code) {
  // Uses the same translation as PopupChar, so a replacing decimal point also arrives as 190.
  if (m_popup.m_input.GetSafeHwnd()) m_popup.m_input.ReplaceLastChar(static_cast<WORD>(PopupCode(code)));
}

void CVantorV70CSys::OnAutoMode() {
  if (!conIsPowerOn()) return;
  // Set ahead of ShowPage, which reads it. Pressed on the program page, the key hides that page
  // and brings up the position page.
  m_nPageIndex = PAGE_POS;
  // The core changes mode before the pages are told, so a page that asks it finds the new mode.
  conSysModeSelect(2);
  if (m_pPosPage) m_pPosPage->OnModeChanged();
  const int cell0 = 0, mode = 2;
  if (m_pStatusPage) m_pStatusPage->SetCellText(CString(L"自动方式"), cell0);
  if (m_pTitlePage) m_pTitlePage->SetMode(mode);
  SetKeyLed(3032, true);
  // The mode LEDs exclude each other only because each handler darkens the rest by hand; a new
  // mode key has to join this list.
  for (int id : {3031, 3033, 3034, 3036, 3058, 3013, 3015}) SetKeyLed(id, false);
  ShowPage();
  if (m_pPosPage) m_pPosPage->OnAutoMode();
  conSetPosDisplayMode(5);
  const uint8_t lamp = LAMP_AUTO;
  ReportModeLampsAndEdit(&lamp);
}

#ifdef LATHE_PANEL_TEST
void CVantorV70CSys::DescribeForTest(std::wstring& out) {
  CVantorV70BSys::DescribeForTest(out);
  out += L"[popup]\n";
  // A prompt's line breaks written as \r and \n: one description line per field.
  const CString text = GetPopupText();
  std::wstring prompt;
  for (const wchar_t* p = text.GetString(); *p; ++p) prompt += *p == L'\r' ? L"\\r" : *p == L'\n' ? L"\\n" : std::wstring(1, *p);
  out += L"prompt=" + prompt + L"\n";
  out += std::wstring(L"popupinput=") + m_popup.GetInputText().GetString() + L"\n";
  out += L"withinput=" + std::to_wstring(m_popup.m_bWithInput ? 1 : 0) + L"\n";
  if (IsPopupOpen()) {
    CRect rc;
    m_popup.GetWindowRect(&rc);
    // Makes the place relative to the panel, so the description does not vary with where the host
    // window stands on the monitor.
    ScreenToClient(&rc);
    out += L"popuprect=" + std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) +
           L"," + std::to_wstring(rc.bottom) + L"\n";
    out += L"popupvisible=" + std::to_wstring(m_popup.IsWindowVisible() ? 1 : 0) + L"\n";
  }
  out += L"[softkeys]\n";
  out += L"barvisible=" + std::to_wstring(m_softKeyBar.GetSafeHwnd() && m_softKeyBar.IsWindowVisible() ? 1 : 0) + L"\n";
  for (INT_PTR i = 0; i < m_softKeyBar.m_cells.GetSize(); ++i) {
    const CCtrlMenuBar::UpdateCell& c = m_softKeyBar.m_cells[i];
    wchar_t colour[16];
    // Printed in COLORREF order, blue first: a highlighted caption reads F88160, a plain one
    // 000000.
    swprintf(colour, 16, L"%06X", static_cast<unsigned>(c.crText));
    out += L"key" + std::to_wstring(i) + L"\t" + c.strText.GetString() + L"\t" + colour + L"\t" +
           std::to_wstring(c.bPressed) + L"\t" + std::to_wstring(c.rect.left) + L"," + std::to_wstring(c.rect.top) + L"," +
           std::to_wstring(c.rect.right) + L"," + std::to_wstring(c.rect.bottom) + L"\n";
  }
}
#endif
