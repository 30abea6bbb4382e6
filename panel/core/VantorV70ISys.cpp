/*
 * Drives one machine panel on top of CVantorV70CSys. The constructor adjusts the shared PageLayout
 * and PageColors, and LayoutMenuBar and CreatePages read them later. Machine state comes in
 * through the power, alarm, run and reference calls, which end in SetLamp and address strip items
 * by number, so InitLamps has to make those items first. Clicks go the other way: OnCommand
 * filters them by power, OnSideKey or OnReturnKey finds the page shown, and that page receives the
 * key. Captions for the side keys come in through SetSideKeyLabel.
 */
#include "VantorV70ISys.h"

#include <cwchar>
#include <vector>

#include "PageStyle.h"
#include "PluginGlobals.h"
#include "VantorLook.h"
#include "VantorOffsetV70TI.h"
#include "VantorPosV70TI.h"
#include "VantorPrgV70TI.h"
#include "VantorRuninfo.h"
#include "VantorStatus.h"
#include "VantorTitle.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorV70ISys, CVantorV70CSys)

namespace {

// One strip item before it is copied into a CLed::LedItem. Colours are COLORREF values, blue in
// the high byte, so 0x0000FF is red and 0x00FFFF is yellow.
struct LampSpec {
  const wchar_t* label;
  COLORREF on, off;
};
// The order must follow V70ILamp, because SetLamp uses the enum value as the item's index. A row
// moved here alone would light the wrong lamp.
const LampSpec kLamps[V70I_LAMP_COUNT] = {
    {L"X", 0x00FF00, 0x005A00},   {L"Y", 0x00FF00, 0x005A00},     {L"Z", 0x00FF00, 0x005A00},
    {L"ALM", 0x0000FF, 0x00005A}, {L"READY", 0x00FFFF, 0x0097AB}, {L"RUN", 0x00FF00, 0x005A00},
};

// The MDI keys this panel adds: "┗┛", "图形/GRA", "梯图/PLC", "帮助/HELP". They have no actions.
const int kExtraKeyIds[4] = {4006, 4007, 4008, 4005};

// A failure is only reported to the debugger. CreatePages goes on without testing the result, so a
// page object can exist without a window, and the key handlers check the handle before they use a
// page.
bool CreatePage(CVantorPageBase* page, UINT id, CWnd* parent) {
  if (page->Create(id, parent) && page->GetSafeHwnd()) return true;
  wchar_t text[96];
  swprintf(text, 96, L"Vantor page %u could not be created\n", id);
  ::OutputDebugStringW(text);
  return false;
}

}  // namespace

LRESULT CV70ILedStrip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Here wParam carries the device context to paint on. Returning 1 tells Windows the background
  // is done, so the default erase does not follow.
  if (message == WM_ERASEBKGND) {
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    // The brush is made for each erase and deleted again after the fill; without the delete every
    // repaint would leak a GDI handle.
    HBRUSH brush = ::CreateSolidBrush(m_crBack);
    ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
    ::DeleteObject(brush);
    return 1;
  }
  return CLed::WindowProc(message, wParam, lParam);
}

// Sets the layout that the pages and bars are placed by, so it must be complete before
// LayoutMenuBar and CreatePages run. With the default widths of 220 and 119, the status line
// becomes 339 wide and the screen 339 + 47 = 386. PageLayout and PageColors are globals, so the
// values outlive this object until something resets them.
CVantorV70ISys::CVantorV70ISys() : CVantorV70CSys(IDD_VANTOR_V70I) {
  m_nPanelImageId = 1223;
  CPageLayout& L = PageLayout;
  if (g_bHostLayout) {
    // Hosted on a second monitor the pages fill the host's area, whatever the panel's own
    // screen looks like.
    PageLayoutFromHostSize(g_nWindowWidth - 150, g_nWindowHeight - 150);
    // PageLayoutFromHostSize leaves the status width alone, so it is derived here. After a
    // successful call the two widths add up to the whole host width.
    L.nStatusWidth = L.nPageWidth + L.nRuninfoWidth;
  } else {
    L.nPageLeft = 50;
    L.nScreenLeft = 50;
    L.nScreenTop = 58;
    L.nPageHeight = 244;
    L.nStatusWidth = L.nPageWidth + L.nRuninfoWidth;
    // The side caption bar stands right of the run-information page, inside the screen.
    L.nScreenWidth = L.nPageWidth + L.nRuninfoWidth + 47;
  }
  PageColors[8] = 0xFFFFFF;
  PageColors[12] = 0xFF0000;
}

CVantorV70ISys::~CVantorV70ISys() = default;

void CVantorV70ISys::DoDataExchange(CDataExchange* pDX) {
  CVantorV70CSys::DoDataExchange(pDX);
  // Each control is bound only if the dialog really has it, since DDX_Control fails on a missing
  // one. This is why the side bar's handle is tested before the bar is shown, hidden or labelled.
  if (::GetDlgItem(m_hWnd, IDC_V70I_LED_STRIP)) DDX_Control(pDX, IDC_V70I_LED_STRIP, m_ledStrip);
  if (::GetDlgItem(m_hWnd, IDC_V70I_SIDE_BAR)) DDX_Control(pDX, IDC_V70I_SIDE_BAR, m_sideKeyBar);
}

// Kind 1 selects the V70MI data and any other value V70TI; both use the same two code rule files.
void CVantorV70ISys::SwitchSystem() {
  conSwitchSystem(g_nMachineKind == 1 ? L"vantor\\V70MI" : L"vantor\\V70TI", L"coderule\\melvar.cmt",
                  L"coderule\\melvar_macro.cmt");
}

void CVantorV70ISys::ShowPosSoftKeys() {}

// Places both bars hidden and fills in their look. With the default sizes and this panel's own
// values, the side bar starts at x 220 + 119 + 50 = 389, y 16 + 58 = 74, and is 260 high. It
// therefore ends at y 334, exactly where the soft-key row begins, and its right edge 436 is also
// the right edge of that row.
void CVantorV70ISys::LayoutMenuBar() {
  const CPageLayout& L = PageLayout;
  if (m_softKeyBar.GetSafeHwnd()) {
    // One cell over each key of the row: F1 to F5, return, previous, next.
    m_softKeyBar.SetWindowPos(nullptr, L.nScreenLeft, L.nPageHeight + L.nLineHeight + L.nScreenTop + L.nTitleHeight,
                              L.nScreenWidth, L.nTitleHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
    m_softKeyBar.m_pFont = &PageStyle.m_font[3];
    // Emptying the cells first lets the method run again without keeping cells of an earlier
    // layout. Eight shares of 0.125 fill the row's whole width.
    m_softKeyBar.m_cells.RemoveAll();
    m_softKeyBar.LayoutCells(std::vector<float>(8, 0.125f), 0);
    m_softKeyBar.m_crFill = PageColors[0];
    m_softKeyBar.m_crDefaultText = PageColors[3];
    m_softKeyBar.m_crPressedFill = 0xB0A078;
    m_softKeyBar.m_crPressedText = PageColors[3];
    m_softKeyBar.Invalidate(TRUE);
  }
  if (!m_sideKeyBar.GetSafeHwnd()) return;
  m_sideKeyBar.m_pFont = &PageStyle.m_font[3];
  m_sideKeyBar.SetWindowPos(nullptr, L.nPageWidth + L.nRuninfoWidth + L.nScreenLeft, L.nTitleHeight + L.nScreenTop, 47,
                            L.nPageHeight + L.nRowHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  m_sideKeyBar.m_crFill = PageColors[0];
  m_sideKeyBar.m_crDefaultText = PageColors[12];
  m_sideKeyBar.m_crPressedText = PageColors[12];
  m_sideKeyBar.m_crPressedFill = 0xB0A078;
  m_sideKeyBar.m_nCaptionMode = 1;  // long captions on two lines
  m_sideKeyBar.m_cells.RemoveAll();
  const int cells = 8, vertical = 1;
  m_sideKeyBar.LayoutEqualCells(cells, vertical);
  m_sideKeyBar.Invalidate(TRUE);
}

// May be called again: the items are then kept and all lamps are merely switched off.
void CVantorV70ISys::InitLamps() {
  m_ledStrip.m_rcLamp = {0, 0, 12, 6};
  // The items are made once, before any thread may switch them.
  if (m_ledStrip.m_items.empty()) {
    for (const LampSpec& s : kLamps) {
      CLed::LedItem item;
      item.strLabel = s.label;
      item.crOn = s.on;
      item.crOff = s.off;
      item.pFont = &PageStyle.m_font[3];
      m_ledStrip.m_items.push_back(item);
    }
  }
  for (int i = 0; i < V70I_LAMP_COUNT; ++i) m_ledStrip.SetItemOn(i, FALSE);
}

void CVantorV70ISys::SetLamp(V70ILamp lamp, bool on) { m_ledStrip.SetItemOn(lamp, on ? TRUE : FALSE); }

void CVantorV70ISys::ShowPowerOn() {
  SetLamp(V70I_LAMP_READY, true);
  if (m_sideKeyBar.GetSafeHwnd()) m_sideKeyBar.ShowWindow(SW_SHOW);
}

// Switches off all six lamps, then lets the base class do its part. The side bar is only hidden
// here; its cells are not emptied.
void CVantorV70ISys::ShowPowerOff() {
  for (V70ILamp lamp : {V70I_LAMP_RUN, V70I_LAMP_READY, V70I_LAMP_ALM, V70I_LAMP_Z, V70I_LAMP_Y, V70I_LAMP_X})
    SetLamp(lamp, false);
  CVantorV70CSys::ShowPowerOff();
  if (m_sideKeyBar.GetSafeHwnd()) m_sideKeyBar.ShowWindow(SW_HIDE);
}

// The strip shows the alarm with or without power; the title line is not told.
void CVantorV70ISys::ShowAlarm(const unsigned* number, const uint8_t* raised) {
  if (raised) SetLamp(V70I_LAMP_ALM, *raised != 0);
  CVantorV70CSys::ShowAlarm(number, raised);
}

void CVantorV70ISys::ShowRunState(bool running) { SetLamp(V70I_LAMP_RUN, running); }

// Only X, Y and Z have a lamp: a fourth axis (the core reports axes 0 to 3) would otherwise
// switch the ALM item.
void CVantorV70ISys::SetReferenceLamp(const int* axis, const uint8_t* on) {
  // The axis number serves directly as the lamp index, which works because X, Y and Z are the
  // first three items. A null pointer leaves the lamps as they are.
  if (!axis || !on || *axis < V70I_LAMP_X || *axis > V70I_LAMP_Z) return;
  SetLamp(static_cast<V70ILamp>(*axis), *on != 0);
}

// The index counts from 0, while OnSideKey counts keys from 1. A null text empties the caption, a
// null selected flag means not pressed, and the active flag is ignored. Only the changed cell is
// redrawn.
void CVantorV70ISys::SetSideKeyLabel(int index, const wchar_t* text, const bool*, const bool* selected) {
  if (!m_sideKeyBar.GetSafeHwnd() || index < 0 || index >= m_sideKeyBar.m_cells.GetSize()) return;
  CCtrlMenuBar::UpdateCell& cell = m_sideKeyBar.m_cells[index];
  cell.strText = text ? text : L"";
  cell.bPressed = selected && *selected ? 1 : 0;
  m_sideKeyBar.InvalidateRect(&cell.rect, TRUE);
}

void CVantorV70ISys::CreateKeys() {
  for (int i = 0; i < 4; ++i) {
    CButtonEx& key = m_extraKeys[i];
    const int id = kExtraKeyIds[i];
    // Skips a key that is already subclassed, so a second call does no harm, and one the dialog
    // lacks.
    if (key.GetSafeHwnd() || !::GetDlgItem(m_hWnd, id) || !key.SubclassDlgItem(static_cast<UINT>(id), this)) continue;
    key.SetSingleCaption();
    key.m_nCornerW = key.m_nCornerH = 0;
    // The key with the bracket sign gets its own caption layout and two different fonts; the other
    // three share one font.
    if (id == 4006) {
      key.SetCaptionLayout(3);
      key.m_pFontA = &PageStyle.m_font[2];
      key.m_pFontB = &PageStyle.m_font[3];
    } else {
      key.SetCaptionLayout(0);
      key.m_pFontA = key.m_pFontB = &PageStyle.m_font[4];
    }
    key.m_crFace = key.m_crIconBk = m_keyColors[3];
  }
  auto softKey = [this](CButtonEx& key, int id) {
    if (key.GetSafeHwnd() || !::GetDlgItem(m_hWnd, id) || !key.SubclassDlgItem(static_cast<UINT>(id), this)) return;
    key.SetSingleCaption();
    key.m_nCornerW = key.m_nCornerH = 2;
    key.m_pFontA = key.m_pFontB = &PageStyle.m_font[1];
    key.m_crFace = key.m_crIconBk = m_keyColors[2];
  };
  softKey(m_returnKey, IDC_V70I_RETURN_KEY);
  for (int i = 0; i < 8; ++i) softKey(m_sideKeys[i], IDC_V70I_SIDE_KEY_FIRST + i);
  // The V70B keys in this panel's colours: its first two key colours are this panel's fourth
  // and third, and RESET has a colour of its own.
  const COLORREF saved[5] = {m_keyColors[0], m_keyColors[1], m_keyColors[2], m_keyColors[3], m_keyColors[4]};
  m_keyColors[0] = saved[3];
  m_keyColors[1] = saved[2];
  m_keyColors[4] = 0xDCC692;
  CVantorV70CSys::CreateKeys();
  for (int i = 0; i < 5; ++i) m_keyColors[i] = saved[i];
  // No rapid override keys on this panel.
  for (int id : {3016, 3018})
    if (CWnd* key = GetDlgItem(id)) key->ShowWindow(SW_HIDE);
  // Square lamps, smaller and nearer the corner.
  for (auto& k : m_keys) {
    k.second->m_nLedSize = 2;
    k.second->m_nLedX = k.second->m_nLedY = 2;
    k.second->m_nLedShape = 2;
  }
}

// Owner, font and header flag are set before each window is created, so that they are in place for
// code that runs during creation.
void CVantorV70ISys::CreatePages() {
  m_pRuninfoPage = new CVantorRuninfoV70C();
  m_pRuninfoPage->m_pOwner = this;
  m_pRuninfoPage->m_pTableFont = &PageStyle.m_font[8];
  CreatePage(m_pRuninfoPage, IDD_PAGE_RUNINFO, this);
  m_pTitlePage = new CVantorTitleV70C();
  m_pTitlePage->m_pOwner = this;
  CFont* titleFont = &PageStyle.m_font[0];
  // CreateVantorPageFonts makes fonts 1 to 9 but not font 0. Unless something else has made it,
  // the title uses font 6.
  if (!titleFont->GetSafeHandle()) titleFont = &PageStyle.m_font[6];
  m_pTitlePage->m_pTableFont = titleFont;
  CreatePage(m_pTitlePage, IDD_PAGE_TITLE, this);
  m_pStatusPage = new CVantorStatusV70TI();
  m_pStatusPage->m_pOwner = this;
  m_pStatusPage->m_pTableFont = &PageStyle.m_font[6];
  CreatePage(m_pStatusPage, IDD_PAGE_STATUS, this);
  m_parPage.m_bHeader = true;
  m_setPage.m_bHeader = true;
  m_pPosPage = new CVantorPosV70TI();
  m_pPrgPage = new CVantorPrgV70TI();
  m_pOffsetPage = new CVantorOffsetV70TI();
  const struct {
    CVantorPageBase* page;
    UINT id;
  } pages[] = {{m_pPosPage, IDD_PAGE_POS}, {m_pPrgPage, IDD_PAGE_PRG}, {m_pOffsetPage, IDD_PAGE_OFFSET}};
  for (const auto& p : pages) {
    p.page->m_pOwner = this;
    p.page->m_bHeader = true;
    CreatePage(p.page, p.id, this);
  }
  const CPageLayout& L = PageLayout;
  m_subPosPage.m_bHeader = true;
  m_subPosPage.m_pTableFont = &PageStyle.m_font[6];
  m_subPosPage.Create(IDD_PAGE_SUBPOS, this);
  // Takes the column right of the main pages: x 220 + 50 = 270 and y 16 + 58 = 74 with the default
  // sizes.
  m_subPosPage.LayOut(L.nPageWidth + L.nPageLeft, L.nTitleHeight + L.nScreenTop, L.nRuninfoWidth, L.nPageHeight);
  m_subPosPage.SetHeaderTitle(L"坐标信息");
}

// Passes key n to the page shown if that page uses it: keys 1 to 3 on the position page, all eight
// on the program page, 1 to 5 on the offset page. Page index 0 counts as the position page. On
// other pages the key does nothing.
void CVantorV70ISys::OnSideKey(int n) {
  if (n < 1 || n > 8) return;
  CVantorPageBase* page = nullptr;
  switch (m_nPageIndex) {
    case 0:
    case PAGE_POS:
      if (n <= 3) page = m_pPosPage;
      break;
    case PAGE_PRG: page = m_pPrgPage; break;
    case PAGE_OFFSET:
      if (n <= 5) page = m_pOffsetPage;
      break;
    default: break;
  }
  if (!page || !page->GetSafeHwnd()) return;
#ifdef LATHE_PANEL_TEST
  ++m_nSideKeysTaken;
  // Records page index and key, so key 6 on page index 2 reads "2:6".
  m_lastSideKey = std::to_wstring(m_nPageIndex) + L":" + std::to_wstring(n);
#endif
  page->OnSoftKey(n);
}

// Only the program page has a use for this key; on every other page it is ignored.
void CVantorV70ISys::OnReturnKey() {
  if (m_nPageIndex != PAGE_PRG || !m_pPrgPage || !m_pPrgPage->GetSafeHwnd()) return;
#ifdef LATHE_PANEL_TEST
  ++m_nSideKeysTaken;
  m_lastSideKey = L"2:return";
#endif
  m_pPrgPage->OnSoftKeyReturn();
}

// Turns button ids into key numbers: 4009 becomes key 1 and 4012 key 4. Returning TRUE marks the
// click as handled, also when the power is off and nothing happens. Everything else, including
// notifications other than clicks, goes to the base class.
BOOL CVantorV70ISys::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    // The side keys and the return key act on the screen's pages: nothing while it is black.
    const bool screenKey = (id >= IDC_V70I_SIDE_KEY_FIRST && id < IDC_V70I_SIDE_KEY_FIRST + 8) || id == IDC_V70I_RETURN_KEY;
    if (screenKey && !conIsPowerOn()) return TRUE;
    if (id >= IDC_V70I_SIDE_KEY_FIRST && id < IDC_V70I_SIDE_KEY_FIRST + 8) {
      OnSideKey(id - IDC_V70I_SIDE_KEY_FIRST + 1);
      return TRUE;
    }
    if (id == IDC_V70I_RETURN_KEY) {
      OnReturnKey();
      return TRUE;
    }
  }
  return CVantorV70CSys::OnCommand(wParam, lParam);
}

#ifdef LATHE_PANEL_TEST
// Appends three lines to the base class's text, for example "strip=X0 Y0 Z0 ALM0 READY1 RUN0". In
// the sidebar line each caption follows a "|" and a pressed cell ends in "*".
void CVantorV70ISys::DescribeForTest(std::wstring& out) {
  CVantorV70CSys::DescribeForTest(out);
  out += L"strip=";
  for (size_t i = 0; i < m_ledStrip.m_items.size(); ++i) {
    const CLed::LedItem& item = m_ledStrip.m_items[i];
    out += (i ? L" " : L"") + std::wstring(item.strLabel.GetString()) + std::to_wstring(static_cast<int>(item.bOn));
  }
  out += L"\n";
  const bool shown = m_sideKeyBar.GetSafeHwnd() && m_sideKeyBar.IsWindowVisible();
  out += L"sidebar=" + std::to_wstring(shown ? 1 : 0);
  for (INT_PTR i = 0; i < m_sideKeyBar.m_cells.GetSize(); ++i)
    out += L"|" + std::wstring(m_sideKeyBar.m_cells[i].strText.GetString()) + (m_sideKeyBar.m_cells[i].bPressed ? L"*" : L"");
  out += L"\n";
  out += L"sidekeys=" + std::to_wstring(m_nSideKeysTaken) + L" " + m_lastSideKey + L"\n";
}
#endif
