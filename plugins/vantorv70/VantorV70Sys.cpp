/*
 * Runs the V70 panel as one dialog: it lays out the screen and keys, turns input into calls on the
 * controller core and shows what the core reports back. Clicks, PC keys and hardware key codes
 * meet in the same handlers, by way of OnCommand, PreTranslateMessage and RunExternalKey. What a
 * key does there depends on shared state: the power flag, the page index, the soft-key menu and
 * the CHG flag. Core notices come in through WindowProc and OnSysNotify, which pass them to the
 * pages, LEDs and title line. The layout has to be sized before the panel is constructed, and no
 * page is visible until OnPowerOn has run.
 */
#include "VantorV70Sys.h"

#include <cmath>
#include <cwchar>

#include "PanelAlarm.h"
#include "PanelHandlers.h"
#include "PanelPaint.h"
#include "PluginGlobals.h"
#include "PrgPageRules.h"
#include "V70KeyCodes.h"
#include "V70Widgets.h"
#include "V70Layout.h"
#include "V70Operator.h"
#include "controllor.h"

// Shared by the whole module but made and deleted by the panel object. An old panel must therefore
// be deleted before the next one is constructed, as CreatePanel does; in the other order the old
// destructor would take the font away from the new panel.
CFont V70TextFont;

IMPLEMENT_DYNCREATE(CVantorV70SYS, CSystemBase)

BEGIN_MESSAGE_MAP(CVantorV70SYS, CSystemBase)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

const COLORREF kScreenColour = v70colour::kScreen;
// COLORREF holds its bytes as blue, green, red from the top: 0xAB593D is red 0x3D, green 0x59,
// blue 0xAB. Read as a web colour it would come out with red and blue exchanged; the same goes for
// the other literals here.
const COLORREF kScreenOff = 0xAB593D;
const COLORREF kPanelColour = 0x404040;
const COLORREF kGreen = 0x80E0B0;
const COLORREF kIvory = 0xD1EEEE;
const COLORREF kDark = 0x212429;

// Releases the old font first, because Attach expects an empty CFont; that is what lets a font be
// made again. When CreateFontW fails the CFont stays without a handle, so code that needs a real
// font tests GetSafeHandle, as the REF field measurement in OnInitDialog does.
void MakeFont(CFont& font, int height, int weight, const wchar_t* face) {
  font.DeleteObject();
  HFONT h = ::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH, face);
  if (h) font.Attach(h);
}

// Operator keys by group: picture area offset (kKeep: left as constructed), caption font, face and
// picture background, text colour, caption lines from the window text, lamp, press mode.
enum KeyFont { FONT_NONE, FONT_BOLD, FONT_KEY };
// Lies outside the offsets in use (0 and -4), so CreateKeys can tell "do not touch" from a real
// offset. The groups 3022 to 3025 and 3027 to 3030 carry it; the jog table in CreateKeys later
// sets -4 on the four of them that get an arrow.
const int kKeep = 1000;
// One row styles the ids first to last, both included. The ids are turned into indexes of m_opKeys
// by subtracting 3000, so a row must stay within the 3000 to 3048 that OperatorKey accepts.
struct OperatorGroup {
  int first, last;
  int offsetY, offsetX;
  KeyFont font;
  COLORREF face, text;
  bool lines, lamp;
  int pressMode;
};
// The rows cover 3000 to 3048 with no gap and no overlap. CreateKeys subclasses a key while
// walking this table, so an id dropped from it would get no window in m_opKeys, and OperatorKey
// would return null for it. The order of the rows does not matter.
const OperatorGroup kOperatorGroups[] = {
    {3000, 3005, 0, 0, FONT_NONE, kIvory, 0x000000, true, false, 2},
    {3006, 3006, 0, 0, FONT_NONE, kDark, kIvory, false, false, 2},
    {3007, 3007, -4, 0, FONT_BOLD, kIvory, 0x000000, true, true, 2},
    {3009, 3009, -4, 0, FONT_BOLD, kIvory, 0x000000, true, true, 2},
    {3008, 3008, -4, 0, FONT_BOLD, kDark, kIvory, true, true, 2},
    {3010, 3010, 0, 0, FONT_BOLD, kIvory, 0x000000, true, false, 2},
    {3012, 3012, 0, 0, FONT_BOLD, kIvory, 0x000000, true, false, 2},
    {3011, 3011, 0, 0, FONT_BOLD, kIvory, 0x000000, true, true, 2},
    {3013, 3015, -4, 0, FONT_BOLD, kIvory, 0x000000, true, false, 2},
    {3016, 3016, -4, 0, FONT_KEY, kGreen, 0x000000, true, false, 2},
    {3018, 3018, -4, 0, FONT_KEY, kGreen, 0x000000, true, false, 2},
    {3017, 3017, -4, 0, FONT_BOLD, kGreen, 0x000000, true, true, 2},
    {3019, 3020, -4, 0, FONT_BOLD, kGreen, 0x000000, true, true, 2},
    {3021, 3021, -4, 0, FONT_BOLD, kDark, kIvory, true, true, 1},
    {3022, 3025, kKeep, 0, FONT_KEY, kIvory, 0x000000, false, true, 2},
    {3027, 3030, kKeep, 0, FONT_KEY, kIvory, 0x000000, false, true, 2},
    {3026, 3026, 0, 0, FONT_NONE, kDark, kIvory, false, true, 2},
    {3031, 3036, -4, 0, FONT_BOLD, kGreen, 0x000000, true, true, 2},
    {3037, 3042, -4, 0, FONT_BOLD, kDark, kIvory, true, true, 2},
    {3043, 3046, 0, 0, FONT_NONE, kGreen, 0x000000, false, true, 2},
    {3047, 3047, 0, 0, FONT_NONE, kIvory, 0x000000, false, true, 2},
    // The cycle-start picture is white: a dark face, as the other white pictures have.
    {3048, 3048, 0, 0, FONT_NONE, kDark, kIvory, false, true, 2},
};

// File names without folder or extension; CreateKeys completes them. The ids 3022, 3025, 3027 and
// 3030 are missing on purpose of the layout: their arrows come from the jog table, together with
// an axis letter. Several keys may share one picture, as 3016, 3017 and 3018 do.
const struct {
  int id;
  const wchar_t* name;
} kPictures[] = {{3000, L"pageup"},       {3001, L"pagedown"},   {3002, L"down"},        {3003, L"up"},
                 {3004, L"right"},        {3005, L"left"},       {3006, L"reset_white"}, {3007, L"tlccw"},
                 {3008, L"tlkome_white"}, {3009, L"tlcw"},       {3010, L"spdown"},      {3011, L"sp100"},
                 {3012, L"spup"},         {3015, L"spinc"},      {3016, L"rapid"},       {3017, L"rapid"},
                 {3018, L"rapid"},        {3019, L"lub"},        {3020, L"cool_small"},  {3021, L"tool_white"},
                 {3026, L"rapid1"},       {3031, L"edit"},       {3032, L"auto"},        {3033, L"mdi"},
                 {3034, L"ref"},          {3035, L"inc"},        {3036, L"jog"},         {3037, L"dnc_white"},
                 {3038, L"skip_white"},   {3039, L"sbk_white"},  {3040, L"dry_white"},   {3041, L"mst_white"},
                 {3042, L"MLock_white"},  {3043, L"f0"},         {3044, L"25p"},         {3045, L"50p"},
                 {3046, L"100p"},         {3047, L"cycstop"},    {3048, L"cycstart"}};

// Magenta, the colour treated as see-through in the key pictures. Its red and blue bytes are
// equal, so it reads the same in RGB and in COLORREF order.
const COLORREF kTransparent = 0xFF00FF;

// The position in this list is the soft key's number less one, and OnSoftKey tests those numbers
// for menu page 0: entry 1 is key 2 and opens the program page. Moving a label means changing the
// tests there. CaptionSoftKeys trims the blanks for the key caps.
const wchar_t* const kMenu0[5] = {L" 位置 ", L" 程序 ", L" 偏置 ", L" 参数 ", L" 诊断 "};

void DrawLampGroupLine(const wchar_t* caption, CWnd* panel, CDC* dc) {
  CRect a, b;
  if (!ControlRectInPanel(panel, 4000, &a) || !ControlRectInPanel(panel, 4002, &b)) return;
  const int left = (a.left + a.right) / 2, right = (b.left + b.right) / 2;
  dc->MoveTo(left, a.top + 33);
  dc->LineTo(right, a.top + 33);
  if (caption && *caption) {
    RECT r = {left, a.top + 13, right, a.top + 33};
    dc->DrawText(caption, -1, &r, DT_CENTER | DT_SINGLELINE);
  }
}

}  // namespace

// Five is the least number of digits, not the most: 25 gives N00025 and 123456 gives N123456.
// Negative numbers become N00000. The longest int has ten digits, so the text fits the 16
// characters with its end mark.
std::wstring V70BlockNumberText(int number) {
  wchar_t text[16];
  swprintf(text, 16, L"N%05d", number < 0 ? 0 : number);
  return text;
}

// Runs before the dialog window exists, so only things that need no window may be done here. The
// title colour is a first value that OnInitDialog replaces.
CVantorV70SYS::CVantorV70SYS() : CSystemBase(IDD_VANTOR_V70) {
  m_title.m_crBackground = 0xC0C0C0;
  CreateFonts();
}

// Reads the layout heights as they stand at this moment. CreatePanel sizes the layout before it
// constructs the panel for this reason; a layout changed later would not reach these fonts.
// m_lcdFont is made in OnInitDialog instead, since its face has to be installed first.
void CVantorV70SYS::CreateFonts() {
  MakeFont(V70TextFont, TextFontHeight, 400, L"Arial");
  MakeFont(m_heavyFont, HeavyFontHeight, 900, L"Arial");
  MakeFont(m_softKeyFont, 18, 400, L"STHeiti");
  MakeFont(m_softLabelFont, 12, 400, L"STHeiti");
  MakeFont(m_keyFont, 18, 400, L"Verdana");
  MakeFont(m_verdanaFont, TextFontHeight, 400, L"Verdana");
  MakeFont(m_boldFont, TextFontHeight, 700, L"Arial");
  MakeFont(m_screenFont, TextFontHeight, 400, L"Arial");
  MakeFont(m_fixedFont, RowHeight, 600, L"Courier New");
}

// The pages are members, so their C++ objects live until after this body; just their windows are
// ended here. The handle test covers a page that was never created or whose window is already
// gone. The casts are needed because a braced list in a range-for must have one element type.
CVantorV70SYS::~CVantorV70SYS() {
  for (CVantorV70Page* page : {static_cast<CVantorV70Page*>(&m_posPage), static_cast<CVantorV70Page*>(&m_prgPage),
                               static_cast<CVantorV70Page*>(&m_graPage), static_cast<CVantorV70Page*>(&m_parPage),
                               static_cast<CVantorV70Page*>(&m_setPage), static_cast<CVantorV70Page*>(&m_indexPage),
                               static_cast<CVantorV70Page*>(&m_offsetPage)}) {
    if (page->GetSafeHwnd()) page->DestroyWindow();
  }
  m_panelScaler.Restore();
  // The four lamps share these two bitmaps, so the panel owns them and deletes them once, here. A
  // lamp must not delete its picture.
  if (m_hLedOff) ::DeleteObject(m_hLedOff);
  if (m_hLedOn) ::DeleteObject(m_hLedOn);
  V70TextFont.DeleteObject();
}

// DDX_Control raises an error for a control that the dialog template lacks, so each id is looked
// up first. A missing control leaves its member without a window, which is why the rest of the
// class tests GetSafeHwnd before using the title, REF field, strip or input line.
void CVantorV70SYS::DoDataExchange(CDataExchange* pDX) {
  CSystemBase::DoDataExchange(pDX);
  const struct {
    int id;
    CWnd* control;
  } bound[] = {{1053, &m_title}, {1061, &m_refField}, {1062, &m_softKeys}, {1049, &m_inputLine}};
  for (const auto& b : bound)
    if (::GetDlgItem(m_hWnd, b.id)) DDX_Control(pDX, b.id, *b.control);
}

// Several steps rely on earlier ones: the module folder must be known before CreateKeys builds
// picture paths, the strip needs its cells before it gets labels, the lamps need their bitmaps,
// and the emergency key needs its two texts before StartInEmergencyStop uses them. Keep the order
// when adding a step.
BOOL CVantorV70SYS::OnInitDialog() {
  CSystemBase::OnInitDialog();
  // A tenth of the page height: a page 300 high gives a font of 30. If the face cannot be
  // installed m_lcdFont stays empty, and whoever uses it must allow for that.
  if (InstallFont(this, L"White Rabbit")) MakeFont(m_lcdFont, static_cast<int>(PageHeight * 0.1), 400, L"White Rabbit");
  m_panelImage.LoadFromResource(1220, &m_nImageWidth, &m_nImageHeight);
  // The dialog template may sit in a DLL and not in the main program, so the module that holds it
  // is looked up instead of assumed.
  HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_VANTOR_V70), RT_DIALOG);
  m_panelScaler.Apply(module, m_hWnd, IDD_VANTOR_V70, 96);
  conSwitchSystem(L"vantor\\V70", L"coderule\\melvar.cmt", L"coderule\\melvar_macro.cmt");

  CVantorV70Page* pages[] = {&m_posPage, &m_prgPage, &m_graPage, &m_parPage, &m_setPage, &m_indexPage, &m_offsetPage};
  for (CVantorV70Page* page : pages) page->m_pPanel = this;
  // A second loop on purpose: by the time the first page is created, every page already has its
  // panel pointer, so start-up code in a page can use it.
  for (CVantorV70Page* page : pages) page->Create(this);
  // The seven pages lie on the same rectangle and start hidden. ShowPage later shows one and hides
  // the others; two visible pages would cover each other.
  for (CVantorV70Page* page : pages) {
    if (page->GetSafeHwnd())
      page->SetWindowPos(nullptr, ScreenLeft, ScreenTop + RowHeight, ScreenWidth, PageHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  }
  const int inputTop = ScreenTop + RowHeight + PageHeight;
  // The REF field is a fifth of the row, or as wide as its longest text ("手动方式" in the screen
  // font is wider than a fifth of the 240-pixel screen); the input line has the rest.
  int refWidth = static_cast<int>(ScreenWidth * 0.2);
  // The width is measured with the font the field will use. With a screen 240 wide a fifth is 48;
  // a text measuring 60 asks for 64 with its margin of 4, which leaves 176 for the input line.
  // Without a DC the plain fifth is kept. The old font goes back before the DC is released.
  if (HDC dc = ::GetDC(m_hWnd)) {
    HGDIOBJ old = ::SelectObject(dc, m_screenFont.GetSafeHandle() ? m_screenFont.GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
    for (const wchar_t* text : {L"手动方式", L"机械回零", L"录入方式"}) {
      SIZE size{};
      if (::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size) && size.cx + 4 > refWidth)
        refWidth = size.cx + 4;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
  }
  // Keeps at least half of the row for typing, however wide the texts come out: 120 of 240.
  if (refWidth > ScreenWidth / 2) refWidth = ScreenWidth / 2;
  const int inputWidth = ScreenWidth - refWidth;
  if (m_title.GetSafeHwnd())
    m_title.SetWindowPos(nullptr, ScreenLeft, ScreenTop, ScreenWidth, RowHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  if (m_inputLine.GetSafeHwnd())
    m_inputLine.SetWindowPos(nullptr, ScreenLeft, inputTop, inputWidth, RowHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  if (m_refField.GetSafeHwnd())
    m_refField.SetWindowPos(nullptr, ScreenLeft + inputWidth, inputTop, refWidth, RowHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  // The soft-key strip shares the input row: it shows where the input line is not.
  if (m_softKeys.GetSafeHwnd())
    m_softKeys.SetWindowPos(nullptr, ScreenLeft, inputTop, ScreenWidth, RowHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
  // The screen is a title row, a page and an input row. With ScreenTop 10, RowHeight 20 and
  // PageHeight 200 the page starts at 30, the input row at 230, and this rectangle ends at 250.
  // OnPaint fills it, and power changes invalidate it.
  m_lcdRect = {ScreenLeft, ScreenTop, ScreenLeft + ScreenWidth, ScreenTop + PageHeight + 2 * RowHeight};
  for (CWnd* w : {static_cast<CWnd*>(&m_title), static_cast<CWnd*>(&m_inputLine), static_cast<CWnd*>(&m_softKeys),
                  static_cast<CWnd*>(&m_refField)}) {
    if (w->GetSafeHwnd()) w->ShowWindow(SW_HIDE);
  }

  m_title.m_crBackground = kScreenColour;
  m_title.m_crText = 0x00D7FF;
  // Shares of the row's width. Cell 0 holds the page title or the alarm text, cell 1 starts as the
  // program number and cell 2 holds the block number. SetPageTitle, ShowAlarm and OnSysNotify
  // address the cells by these positions.
  m_title.LayoutCells({0.6, 0.2, 0.2});
  m_title.m_pFont = &m_screenFont;
  m_title.SetCellText(0, L"现在位置(绝对坐标)");
  m_title.SetCellText(1, L"O0000");
  m_title.SetCellText(2, L"N0000");
  if (m_title.GetSafeHwnd()) m_title.RedrawWindow();

  m_refField.m_crBackground = kScreenColour;
  m_refField.m_crText = 0x00D7FF;
  m_refField.m_pFont = &m_screenFont;
  if (m_refField.GetSafeHwnd()) {
    m_refField.RedrawWindow();
    m_refField.SetText(L"机械回零");
  }
  m_inputLine.m_crBackground = kScreenColour;
  m_inputLine.SetTextColour(0xFAFAFA);
  m_inputLine.m_pFont = &m_screenFont;
  if (m_inputLine.GetSafeHwnd()) m_inputLine.RedrawWindow();

  // Must come before SetLabels, which needs cells to write to. The captions sit in every third
  // cell from index 1, as the copy loop further down expects.
  m_softKeys.BuildCells();
  m_softKeys.m_pFont = &V70TextFont;
  m_softKeys.m_crBackground = kScreenColour;
  m_softKeys.m_crText = 0xFAFAFA;
  m_softKeys.SetLabels(kMenu0[0], kMenu0[1], kMenu0[2], kMenu0[3], kMenu0[4]);

  LoadModuleFolder();
  CreateKeys();
  // Installed after CreateKeys, because the hook writes on keys 2002 to 2006 and those have
  // windows only from then on. The labels set above came too early for it, so the block below
  // copies them to the keys once by hand.
  m_softKeys.m_onLabels = [this](const wchar_t* const* labels) { CaptionSoftKeys(labels); };
  {
    const wchar_t* labels[5] = {};
    // Caption i is in cell 1 + 3 * i: cell 1 for the first, 13 for the fifth. A strip with fewer
    // cells gives empty text. The pointers refer to the cells' own strings, so the cells must not
    // change until CaptionSoftKeys has returned.
    for (int i = 0; i < 5; ++i) labels[i] = 1 + 3 * i < m_softKeys.m_cells.GetSize() ? m_softKeys.m_cells[1 + 3 * i].text.GetString() : L"";
    CaptionSoftKeys(labels);
  }
  LoadLampBitmaps(&m_hLedOff, &m_hLedOn);
  SetUpEmergencyKey(&m_emergencyKey, kPanelColour, &m_strEStopDown, &m_strEStopUp);
  SetUpPowerAndCycleKeys(&m_btnPowerOn, &m_btnPowerOff, &m_btnCycleStart, &m_btnCycleStop);
  for (int i = 0; i < 4; ++i) {
    if (::GetDlgItem(m_hWnd, 4000 + i) && m_lamps[i].SubclassDlgItem(static_cast<UINT>(4000 + i), this))
      m_lamps[i].SetBitmap(m_hLedOff);
  }
  // The position page will be the first one seen. ShowPage shows nothing while the power flag is
  // off, so this takes effect at power on.
  m_nPageIndex = 1;

  ResetOperatorState(2);
  // The panel starts in emergency stop; a stop the core already has is never released here.
  StartInEmergencyStop(&m_emergencyKey, m_strEStopDown, m_strEStopUp);
  return TRUE;
}

// Binds and styles the two key blocks: the MDI keys by ranges of ids, the operator keys by
// kOperatorGroups, then the pictures. A key missing from the template is skipped and has no window
// afterwards; OperatorKey and MdiKey report it as null, so the rest of the code needs no list of
// missing keys.
void CVantorV70SYS::CreateKeys() {
  for (int i = 0; i < 55; ++i) {
    const int id = 2001 + i;
    CButtonEx& key = m_mdiKeys[i];
    if (!::GetDlgItem(m_hWnd, id) || !key.SubclassDlgItem(static_cast<UINT>(id), this)) continue;
    key.SetSingleCaption();
    key.m_bEdges = TRUE;
    // The ranges are tested in rising order, so each branch needs just its upper limit. A new
    // range has to be put in at its place, or an earlier branch will catch its ids.
    if (id <= 2007) {
      key.m_pFontA = key.m_pFontB = &m_softKeyFont;
      key.m_crFace = kGreen;
      // The two ends of the soft-key row are arrows that open and page the menu. The five keys
      // between them get the smaller font, since CaptionSoftKeys writes the strip's labels on
      // them.
      if (id == 2001 || id == 2007) {
        key.m_bArrow = TRUE;
        key.m_nArrowDir = id == 2001 ? 3 : 2;
      }
      else
        key.m_pFontA = key.m_pFontB = &m_softLabelFont;
    } else if (id <= 2026) {
      key.m_pFontA = &m_keyFont;
      key.m_pFontB = &m_verdanaFont;
      key.m_crFace = kGreen;
      // These are the ids that have a second letter in kLetterKeys, 2011 with P and Q for one. If
      // a key gains or loses its second letter there, this test has to follow.
      if (id == 2011 || id == 2012 || (id >= 2017 && id <= 2022) || id == 2026) key.SetCaptionLayout(3);
    } else if (id == 2027) {
      key.m_pFontA = key.m_pFontB = &m_verdanaFont;
      key.m_crFace = kGreen;
    } else if (id <= 2039) {
      key.m_pFontA = &m_keyFont;
      key.m_pFontB = &m_verdanaFont;
      key.m_crFace = kIvory;
    } else if (id <= 2048) {
      key.m_pFontA = key.m_pFontB = &m_boldFont;
      key.m_crFace = kIvory;
      key.SetCaptionLayout(0);
    } else {
      key.m_pFontA = &m_verdanaFont;
      key.m_pFontB = &m_boldFont;
      key.m_crFace = 0x323232;
      key.m_bWhiteOutline = TRUE;
      key.m_crLedOff = 0xFFFFFF;
      // White captions: the edit keys are the dark ones.
      key.m_crText = 0xFFFFFF;
      key.SetCaptionLayout(0);
    }
    // Set after the branches, because each of them chooses its own face colour; earlier the icon
    // would stand on the constructed colour.
    key.m_crIconBk = key.m_crFace;
  }

  for (const OperatorGroup& g : kOperatorGroups) {
    for (int id = g.first; id <= g.last; ++id) {
      CCustomButtonST& key = m_opKeys[id - 3000];
      // The window test comes first so that a key already subclassed is not subclassed again,
      // which MFC does not allow. A key that is neither bound nor present in the template is
      // passed over.
      if (!key.GetSafeHwnd() && (!::GetDlgItem(m_hWnd, id) || !key.SubclassDlgItem(static_cast<UINT>(id), this))) continue;
      if (g.offsetY != kKeep) {
        key.m_nPictureOffsetY = g.offsetY;
        key.m_nPictureOffsetX = g.offsetX;
      }
      if (g.font == FONT_BOLD) key.m_pFont = &m_boldFont;
      if (g.font == FONT_KEY) key.m_pFont = &m_keyFont;
      key.m_crFace = key.m_crPictureBack = g.face;
      key.m_crText = g.text;
      if (g.lines) key.CaptionFromWindowText();
      if (g.lamp) {
        key.EnableLamp();
        key.m_crLampOff = 0x0F5E38;
        key.m_crLampOn = 0x00FF00;
      }
      // This is the press mode without power. OnPowerOn sets the ids in kPressModeKeys to 1 and
      // OnPowerOff puts them back to 2, the value they have in the table; changing the table for
      // one of them means looking at those two methods as well.
      key.m_nPressMode = g.pressMode;
    }
  }
  CString folder;
  folder.Format(L"%s%s", m_szModuleFolder, L"\\media\\pic");
  auto picture = [&](int id, const wchar_t* name) {
    CString path;
    path.Format(L"%s\\%s.bmp", folder.GetString(), name);
    m_opKeys[id - 3000].LoadBitmapFile(path, kTransparent);
  };
  // Runs after the styling loop, so each key already has its picture offsets and background colour
  // when the picture is loaded.
  for (const auto& p : kPictures) picture(p.id, p.name);
  // These four keys show an axis letter and an arrow together, so their captions are set here and
  // not taken from the window text. The offsets written here also replace the ones that kKeep left
  // alone.
  const struct {
    int id;
    const wchar_t* caption;
    const wchar_t* picture;
  } jog[] = {{3025, L"X", L"up"}, {3027, L"X", L"down"}, {3022, L"Z", L"right"}, {3030, L"Z", L"left"}};
  for (const auto& j : jog) {
    CCustomButtonST& key = m_opKeys[j.id - 3000];
    if (!key.GetSafeHwnd()) continue;
    key.m_nPictureOffsetY = -4;
    key.m_nPictureOffsetX = 0;
    key.m_bCaptionShown = 1;
    key.m_bMultiLine = 1;
    key.SetWindowText(j.caption);
    key.m_captionLines.clear();
    key.SetCaption(j.caption);
    picture(j.id, j.picture);
  }
}

// The one checked way from a control id to its key: 3048 becomes index 48, and an id out of range
// or a key without a window gives null. SetLed and SetPressMode build on it, so calling them for a
// missing key does nothing.
CCustomButtonST* CVantorV70SYS::OperatorKey(int id) {
  if (id < 3000 || id > 3048) return nullptr;
  CCustomButtonST& key = m_opKeys[id - 3000];
  return key.GetSafeHwnd() ? &key : nullptr;
}

// The counterpart for the MDI block: 2001 is index 0 and 2055 is index 54. CaptionSoftKeys relies
// on the null result to pass over missing keys.
CButtonEx* CVantorV70SYS::MdiKey(int id) {
  if (id < 2001 || id > 2055) return nullptr;
  CButtonEx& key = m_mdiKeys[id - 2001];
  return key.GetSafeHwnd() ? &key : nullptr;
}

void CVantorV70SYS::SetLed(int id, bool on) {
  if (CCustomButtonST* key = OperatorKey(id)) key->SetLed(on ? 1 : 0);
}

void CVantorV70SYS::SetPressMode(int id, int mode) {
  if (CCustomButtonST* key = OperatorKey(id)) key->m_nPressMode = mode;
}

// ---- painting ---------------------------------------------------------------------------------

void CVantorV70SYS::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.FillSolidRect(&client, kPanelColour);
  if (!HostSized) {
    m_panelImage.Draw(mem.GetSafeHdc(), 0, 0);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(RGB(255, 255, 255));
    CFont* oldFont = mem.SelectObject(&m_boldFont);
    // The captions are placed from the controls' own positions, so they follow when the dialog is
    // scaled. Nothing here holds fixed coordinates for a key or lamp.
    DrawControlCaption(this, &mem, L"X", 4000, 0, CaptionSide::Below);
    DrawControlCaption(this, &mem, L"Z", 4002, 0, CaptionSide::Below);
    mem.SelectObject(&m_verdanaFont);
    DrawControlCaption(this, &mem, L"电源开", 3050, 2, CaptionSide::Above);
    DrawControlCaption(this, &mem, L"电源关", 3051, 2, CaptionSide::Above);
    DrawControlCaption(this, &mem, L"循环停止", 3052, 2, CaptionSide::Above);
    DrawControlCaption(this, &mem, L"循环启动", 3053, 2, CaptionSide::Above);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* oldPen = mem.SelectObject(&pen);
    DrawTickMark(this, &mem, 4000);
    DrawTickMark(this, &mem, 4002);
    DrawLampGroupLine(L"", this, &mem);
    // The pen and font go back before the block ends, because the CPen is destroyed there and GDI
    // will not delete an object that is still selected into a DC.
    mem.SelectObject(oldPen);
    mem.SelectObject(oldFont);
  }
  // Asks the core for the power state and not m_bPowered. OnPowerOn and OnPowerOff invalidate this
  // rectangle after they have switched the core, so the new colour appears with the change.
  mem.FillSolidRect(&m_lcdRect, conIsPowerOn() ? kScreenColour : kScreenOff);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap is declared after the memory DC and so is destroyed before it. It must be
  // deselected by then, or its deletion fails and each repaint leaves a bitmap behind.
  mem.SelectObject(old);
}

// Windows goes on using the returned brush after this call, so it cannot be a local one. It is
// created on the first request and shared from then on; making one per message would use up GDI
// handles.
HBRUSH CVantorV70SYS::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_DLG) {
    static HBRUSH brush = ::CreateSolidBrush(kPanelColour);
    return brush;
  }
  return CSystemBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- pages ------------------------------------------------------------------------------------

void CVantorV70SYS::ShowPage() {
  CVantorV70Page* byIndex[8] = {&m_posPage, &m_posPage, &m_prgPage, &m_offsetPage,
                                &m_parPage, &m_graPage, &m_setPage, &m_indexPage};
  CVantorV70Page* shown = nullptr;
  if (m_bPowered && m_nPageIndex >= 0 && m_nPageIndex <= 7) shown = byIndex[m_nPageIndex];
  for (CVantorV70Page* page : {static_cast<CVantorV70Page*>(&m_posPage), static_cast<CVantorV70Page*>(&m_prgPage),
                               static_cast<CVantorV70Page*>(&m_graPage), static_cast<CVantorV70Page*>(&m_parPage),
                               static_cast<CVantorV70Page*>(&m_setPage), static_cast<CVantorV70Page*>(&m_indexPage),
                               static_cast<CVantorV70Page*>(&m_offsetPage)}) {
    if (page->GetSafeHwnd()) page->ShowWindow(page == shown ? SW_SHOW : SW_HIDE);
  }
}

// Copies five strip labels to the keys 2002 to 2006. The blanks that pad them on the strip are
// cut, so " 位置 " becomes "位置". A null list or a null entry clears the key's caption.
void CVantorV70SYS::CaptionSoftKeys(const wchar_t* const* labels) {
  for (int i = 0; i < 5; ++i) {
    CButtonEx* key = MdiKey(2002 + i);
    if (!key) continue;
    CString text = labels && labels[i] ? labels[i] : L"";
    text.Trim();
    key->SetWindowTextW(text);
    key->Invalidate(FALSE);
  }
}

// Counts from 0, while OnSoftKey counts from 1, so callers there pass n - 1. A number outside 0 to
// 4 falls back to the first key.
void CVantorV70SYS::HighlightSoftKey(int n) {
  if (n < 0 || n > 4) n = 0;
  m_softKeys.SetHighlights(n == 0, n == 1, n == 2, n == 3, n == 4);
}

// ---- host queries -----------------------------------------------------------------------------

CCtrlPrgEdit* CVantorV70SYS::GetProgramEditor() { return nullptr; }

// True only while the program text is on view and the core is in mode 0, the one OnEditMode
// selects. A program that is loaded but covered by another page does not count.
bool CVantorV70SYS::IsFileOpened() {
  return m_prgPage.m_text.GetSafeHwnd() && m_prgPage.m_text.IsWindowVisible() && conSysModeCmp(0);
}

// The panel keeps a name and no path, so both buffers receive the program name. The caller must
// supply room for 1024 characters in path and 32 in name; either may be null.
void CVantorV70SYS::GetCurrentProgram(wchar_t* path, wchar_t* name) {
  if (path) swprintf(path, 1024, L"%ls", m_prgPage.m_strProgramName.GetString());
  if (name) swprintf(name, 32, L"%ls", m_prgPage.m_strProgramName.GetString());
}

void CVantorV70SYS::SetCurrentProgramName(const wchar_t* name) { m_prgPage.AdoptProgramName(name ? name : L""); }

void CVantorV70SYS::OnProgramStored() { m_prgPage.RefreshDirectory(); }

// The child meant is the title line. Its rectangle is given in the panel's client coordinates;
// without a title window it is four zeros. Null pointers are passed over one by one.
void CVantorV70SYS::GetChildRect(int* left, int* top, int* right, int* bottom) {
  CRect r(0, 0, 0, 0);
  if (m_title.GetSafeHwnd()) {
    m_title.GetWindowRect(&r);
    ScreenToClient(&r);
  }
  if (left) *left = r.left;
  if (top) *top = r.top;
  if (right) *right = r.right;
  if (bottom) *bottom = r.bottom;
}

// Reports the size of the panel picture as loaded in OnInitDialog, not that of the window, so the
// values mean nothing before the dialog has been initialised.
void CVantorV70SYS::GetPanelSize(int* width, int* height) {
  if (width) *width = m_nImageWidth;
  if (height) *height = m_nImageHeight;
}

// Import needs both ends: the core's code store to take the program and the program page's window
// to show it.
bool CVantorV70SYS::CanImportProgram() {
  const int zero = 0;
  return conSysGetCode(&zero) != nullptr && m_prgPage.GetSafeHwnd() != nullptr;
}

void CVantorV70SYS::SettleOpenProgram() { m_prgPage.SettleProgram(); }
bool CVantorV70SYS::SettleBeforeClose() { return m_prgPage.SettleBeforeClose(); }

void CVantorV70SYS::ShowImportedProgram(const std::vector<std::wstring>& lines, bool stored) {
  m_prgPage.ShowLines(lines, stored);
}

void CVantorV70SYS::RedrawImportedProgram() {
  // The text view is a child: without it the page's redraw leaves the old text on screen.
  if (m_prgPage.GetSafeHwnd())
    m_prgPage.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---- operator panel ---------------------------------------------------------------------------

BOOL CVantorV70SYS::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  switch (id) {
    case 3049: OnEmergencyStop(); return TRUE;
    case 3050: OnPowerOn(); return TRUE;
    case 3051: OnPowerOff(); return TRUE;
    case 3007: OnSpindleCCW(); return TRUE;
    case 3008: OnSpindleStop(); return TRUE;
    case 3009: OnSpindleCW(); return TRUE;
    case 3011: OnSpindleOverride100(); return TRUE;
    case 3017: OnFeedOverride100(); return TRUE;
    case 3031: OnEditMode(); return TRUE;
    case 3032: OnAutoMode(); return TRUE;
    case 3033: OnMdiMode(); return TRUE;
    case 3034: OnRefMode(); return TRUE;
    case 3035: OnStepMode(); return TRUE;
    case 3036: OnJogMode(); return TRUE;
    case 3043:
    case 3044:
    case 3045:
    // The four rate keys become 0 to 3: 3045 gives 2, which OnRateKey takes as 50 % or as the
    // third step size, depending on the mode.
    case 3046: OnRateKey(id - 3043); return TRUE;
    // The first argument chooses spindle or feed, the second up or down. The key between each
    // pair, 3011 and 3017, sets the same override straight to 100 %.
    case 3010: OnOverrideStep(true, false); return TRUE;
    case 3012: OnOverrideStep(true, true); return TRUE;
    case 3016: OnOverrideStep(false, false); return TRUE;
    case 3018: OnOverrideStep(false, true); return TRUE;
    case 3038:
    case 3039:
    case 3040:
    case 3041:
    case 3042: OnSwitchKey(id); return TRUE;
    case 3020: OnCoolant(); return TRUE;
    case 3026: OnRapid(); return TRUE;
    case 3048:
    case 3053: OnCycleStart(); return TRUE;
    case 3047:
    case 3052: OnFeedHold(); return TRUE;
    case 3006: OnReset(); return TRUE;
    case 3021: conOnChangeTool(); return TRUE;
    case 2040: OnPageKeyPos(); return TRUE;
    case 2041: OnPageKeyPrg(); return TRUE;
    case 2042: OnPageKeyOft(); return TRUE;
    case 2043: OnPageKeyPar(); return TRUE;
    case 2046: OnPageKeyGra(); return TRUE;
    case 2047: OnPageKeySet(); return TRUE;
    case 2048: OnPageKeyInd(); return TRUE;
    case 2001: OnSoftKeyPrev(); return TRUE;
    case 2007: OnSoftKeyNext(); return TRUE;
    default: break;
  }
  // The handler returns nothing, so the comma supplies the TRUE. Soft keys are numbered from 1:
  // 2002 is 1 and 2006 is 5. The arrows 2001 and 2007 have their own cases above.
  if (id >= 2002 && id <= 2006) return OnSoftKey(id - 2001), TRUE;
  // An unpowered panel takes no MDI, edit or cursor keys: the handlers refuse them for the mouse,
  // the hardware panel and the PC keyboard alike (as on the V70B panels).
  if (id >= 3000 && id <= 3005) return OnCursorKey(id), TRUE;
  // The gap from 2040 to 2048 is the block of page keys; those in use have cases in the switch.
  // Key 2055 is not in either range and goes to the base class.
  if ((id >= 2008 && id <= 2039) || (id >= 2049 && id <= 2054)) return OnMdiKey(id), TRUE;
  return CSystemBase::OnCommand(wParam, lParam);
}

void CVantorV70SYS::OnEmergencyStop() { ToggleEmergencyStop(&m_emergencyKey, m_strEStopDown, m_strEStopUp); }
void CVantorV70SYS::OnSpindleCCW() { RotateSpindleFromKey(SpindleKey::CounterClockwise); }
void CVantorV70SYS::OnSpindleStop() { RotateSpindleFromKey(SpindleKey::Stop); }
void CVantorV70SYS::OnSpindleCW() { RotateSpindleFromKey(SpindleKey::Clockwise); }

namespace {
// Keys that have press mode 1 while the panel is powered and 2 while it is not. OnPowerOn and
// OnPowerOff walk the same list, so a key added here is switched in both directions.
const int kPressModeKeys[] = {3007, 3009, 3011, 3017, 3019, 3022, 3023, 3024, 3025, 3027, 3028,
                              3029, 3030, 3043, 3044, 3045, 3046, 3047, 3048};
}

// What SelectMode needs to know about one mode key: the key whose LED lights, the core's mode
// number, the text for the REF field and the lamp to report. The numbers in use are 0 edit, 1 MDI,
// 2 auto, 4 step, 5 reference and 6 jog, and other methods compare with them directly.
struct CVantorV70SYS::ModeKey {
  int id;
  int mode;
  const wchar_t* refText;
  uint8_t lamp;
};

// The power flag is set before ShowPage, which shows nothing without it, and the core is switched
// on before the mode, rate and override are chosen, because those methods return at once while
// conIsPowerOn is false. When the core already has power the call does nothing.
void CVantorV70SYS::OnPowerOn() {
  if (conIsPowerOn()) return;
  for (int id : kPressModeKeys) SetPressMode(id, 1);
  if (m_btnPowerOn.GetSafeHwnd()) {
    m_btnPowerOn.LoadBitmaps(1206, 1207);
    m_btnPowerOn.RedrawWindow();
  }
  m_bPowered = 1;
  if (m_title.GetSafeHwnd()) m_title.ShowWindow(SW_SHOW);
  if (m_refField.GetSafeHwnd()) m_refField.ShowWindow(SW_SHOW);
  if (m_softKeys.GetSafeHwnd()) m_softKeys.ShowWindow(SW_HIDE);
  if (m_inputLine.GetSafeHwnd()) m_inputLine.ShowWindow(SW_HIDE);
  ShowPage();
  conSetSpindleV(60.0);
  conInitPos();
  conOnPowerOnControllor(1);
  m_posPage.ShowPartCount();
  // A core found in MDI mode stays there; otherwise jog is selected. Jog is forced because
  // SelectMode would skip a mode the core already has, and the LEDs and the REF text would stay
  // unset. MDI needs no forcing, since SelectMode does not skip it.
  if (conSysModeCmp(1))
    OnMdiMode();
  else
    SelectMode({3036, 6, L"手动方式", LAMP_JOG}, /*evenWhenSame=*/true);
  // The mode is now MDI or jog, not step, so this chooses the 100 % rapid rate and not the largest
  // step. It has to stay after the choice of mode.
  OnRateKey(3);
  OnFeedOverride100();
  // The page's view number and the core's display mode are different numberings: view 0 is mode 1,
  // view 1 is mode 0 and view 2 is mode 5. The core is told again so that its positions match the
  // view the page was left in.
  switch (m_posPage.m_nView) {
    case 0: conSetPosDisplayMode(1); break;
    case 1: conSetPosDisplayMode(0); break;
    case 2: conSetPosDisplayMode(5); break;
    default: break;
  }
  InvalidateRect(&m_lcdRect, FALSE);
  // Numbers below 1 mean there is nothing to open again. Otherwise the number becomes a name with
  // at least four digits: 12 gives O0012.
  const int last = conSysGetLastOpenedCNC();
  if (last >= 1) {
    wchar_t name[16];
    swprintf(name, 16, L"O%04d", last);
    m_prgPage.OpenProgram(name, last, true);
  }
}

// The flag goes down first, so key handlers that test m_bPowered refuse input from here on. The
// cycle is stopped while the core still has power, and then the core is switched off. The LEDs are
// put out by hand afterwards, as the keys keep their own lamp state.
void CVantorV70SYS::OnPowerOff() {
  if (!conIsPowerOn()) return;
  if (m_btnPowerOn.GetSafeHwnd()) {
    m_btnPowerOn.LoadBitmaps(1204, 1205);
    m_btnPowerOn.RedrawWindow();
  }
  m_bPowered = 0;
  conOnCycStop();
  conOnPowerOnControllor(0);
  for (CWnd* w : {static_cast<CWnd*>(&m_title), static_cast<CWnd*>(&m_refField), static_cast<CWnd*>(&m_softKeys),
                  static_cast<CWnd*>(&m_inputLine)}) {
    if (w->GetSafeHwnd()) w->ShowWindow(SW_HIDE);
  }
  for (int id : {3009, 3007, 3008}) SetLed(id, false);
  for (int i = 0; i < 3; ++i)
    if (m_lamps[i].GetSafeHwnd()) m_lamps[i].SetBitmap(m_hLedOff);
  // Undoes what OnPowerOn did with the same list, so the keys behave as they did before the first
  // power on.
  for (int id : kPressModeKeys) SetPressMode(id, 2);
  SetPressMode(3020, 2);
  for (int id : {3017, 3020, 3026, 3031, 3032, 3033, 3034, 3035, 3036, 3037, 3038, 3039, 3040, 3043, 3044, 3045,
                 3046, 3047, 3048, 3011})
    SetLed(id, false);
  // With the power flag down this hides every page. The screen area is then painted again in its
  // unpowered colour.
  ShowPage();
  InvalidateRect(&m_lcdRect, FALSE);
}

// Common path of the six mode keys. A mode the core already has is skipped, except MDI: pressing
// that key again must bring the MDI view back when another page is open. The core changes first,
// because NotifyModeChanged asks it for the new mode.
void CVantorV70SYS::SelectMode(const ModeKey& key, bool evenWhenSame) {
  if (!conIsPowerOn()) return;
  if (key.mode != 1 && !evenWhenSame && conSysModeCmp(key.mode)) return;
  conSysModeSelect(key.mode);
  NotifyModeChanged();
  m_strModeText = key.refText;
  ShowRefText();
  // The mode LEDs work as a radio group: for key 3033 the loop lights 3033 and puts out the other
  // five, whatever was lit before.
  for (int id = 3031; id <= 3036; ++id) SetLed(id, id == key.id);
  ReportModeLamps(&key.lamp);
  // MDI is the one mode that also changes the page: it goes to the program page, closes an open
  // soft-key menu and shows the MDI view.
  if (key.mode == 1) {
    m_nPageIndex = 2;
    m_bMenuLevel = 0;
    m_prgPage.ShowMdiView();
    ShowPage();
  }
}

void CVantorV70SYS::OnEditMode() { SelectMode({3031, 0, L"编辑方式", LAMP_EDIT}); }
void CVantorV70SYS::OnAutoMode() { SelectMode({3032, 2, L"自动方式", LAMP_AUTO}); }
void CVantorV70SYS::OnMdiMode() { SelectMode({3033, 1, L"录入方式", LAMP_MDI}); }
void CVantorV70SYS::OnRefMode() { SelectMode({3034, 5, L"机械回零", LAMP_REF}); }
void CVantorV70SYS::OnStepMode() { SelectMode({3035, 4, L"单步方式", LAMP_STEP}); }
void CVantorV70SYS::OnJogMode() { SelectMode({3036, 6, L"手动方式", LAMP_JOG}); }

// Stores the pending edit first, before the views are altered for the new mode. The running line
// is marked in mode 2, auto, and not in the others. DrawRows prepares the text again, and the
// redraw then puts it on screen, so the two stay in this order.
void CVantorV70SYS::NotifyModeChanged() {
  m_prgPage.StorePendingEdit();
  m_posPage.OnModeChanged();
  m_prgPage.m_text.SetLineHighlight(conSysModeCmp(2));
  m_prgPage.m_text.DrawRows();
  if (m_prgPage.m_text.GetSafeHwnd()) m_prgPage.m_text.RedrawWindow();
}

// ---- MDI keyboard, page and soft keys ---------------------------------------------------------

namespace {

// A second letter of 0 means the key has none; CHG then makes no difference and the first letter
// is typed.
struct LetterKey {
  int id;
  wchar_t first, second;
};
const LetterKey kLetterKeys[] = {
    {2008, L'O', 0},    {2009, L'N', 0},    {2010, L'G', 0},    {2011, L'P', L'Q'}, {2012, L'R', L'V'},
    {2013, L'X', 0},    {2014, L'U', 0},    {2015, L'Z', 0},    {2016, L'W', 0},    {2017, L'F', L'E'},
    {2018, L'I', L'A'}, {2019, L'J', L'B'}, {2020, L'K', L'C'}, {2021, L'L', L'D'}, {2022, L'H', L'Y'},
    {2023, L'M', 0},    {2024, L'S', 0},    {2025, L'T', 0},    {2026, L'/', L'#'},
};
// Indexed by id - 2028, in the order of the key pad: 2028 is 7, 2037 is the minus sign, 2038 is 0
// and 2039 is the point. kPad in PreTranslateMessage holds the reverse of this order for the
// digits and must agree with it.
const wchar_t kDigitKeys[12] = {L'7', L'8', L'9', L'4', L'5', L'6', L'1', L'2', L'3', L'-', L'0', L'.'};

}  // namespace

// Where a key goes depends on the page: 2 is the program, 3 the offsets, 4 the parameters and 6
// the settings; other pages take nothing. CHG lasts for one key and is cleared at the end. A
// branch that returns early leaves CHG as it is.
void CVantorV70SYS::OnMdiKey(int id) {
  if (!m_bPowered) return;  // one rule for clicks, hardware codes and the PC keyboard
  const bool prg = m_nPageIndex == 2;
  // The keys that would change something. CHG (2052) and CAN (2053) are left out, so CAN still
  // works while the MDI view refuses input and can clear the message from the input line.
  const bool edits = (id >= 2008 && id <= 2039) || id == 2049 || id == 2050 || id == 2051 || id == 2054;
  if (edits && RefusedByMdiView()) {
    m_bChg = 0;
    return;
  }
  if (id >= 2008 && id <= 2026) {
    for (const LetterKey& k : kLetterKeys) {
      if (k.id != id) continue;
      // With CHG on, 2011 types Q in place of P; 2013 has no second letter and types X either way.
      const wchar_t c = m_bChg && k.second ? k.second : k.first;
      InputLetter(c);
    }
  } else if (id >= 2028 && id <= 2039) {
    const wchar_t c = kDigitKeys[id - 2028];
    // On the program page a digit counts only once the line is in digit mode, that is after an
    // address letter; before that it is dropped. The next tests give the same character to the
    // page that is open, and the parameter page takes 0 to 9 but neither sign nor point.
    if (prg && m_inputLine.IsDigitMode()) m_inputLine.AppendChar(c);
    if (m_nPageIndex == 3) m_inputLine.AppendRaw(c);
    if (m_nPageIndex == 4 && c >= L'0' && c <= L'9') m_inputLine.AppendOffsetDigit(c);
    if (m_nPageIndex == 6) m_setPage.InputChar(c);
  } else if (id == 2027) {
    // EOB in MDI mode does nothing and keeps CHG.
    if (conSysModeCmp(1)) return;
    if (prg) m_prgPage.OnEob();
  } else if (id == 2049) {
    // With CHG on, the insert key alters instead. It returns before the common ending, so CHG
    // stays on.
    if (m_bChg) {
      if (prg) m_prgPage.OnAlter();
      return;
    }
    // While the soft-key menu is open this key clears the line and inserts nothing into the
    // program; 2054 does the same below.
    if (m_bMenuLevel)
      m_inputLine.SetTextValue(L"");
    else if (prg)
      m_prgPage.OnInsert();
  } else if (id == 2050) {
    if (prg) m_prgPage.OnAlter();
  } else if (id == 2051) {
    if (prg) m_prgPage.OnDelete();
  } else if (id == 2052) {
    // Returns at once, because the ending of this method would switch CHG off again.
    m_bChg = !m_bChg;
    return;
  } else if (id == 2053) {
    if (prg || m_nPageIndex == 6) m_inputLine.Reset();
    if (m_nPageIndex == 3) m_inputLine.SetTextValue(L"");
  } else if (id == 2054) {
    if (m_bMenuLevel) {
      m_inputLine.SetTextValue(L"");
    } else if (prg) {
      m_prgPage.OnInputKey();
    } else if (m_nPageIndex == 3) {
      // A refused entry that took nothing ends without a value: an empty line would measure 0.
      if (!m_inputLine.Refused() || !m_inputLine.Text().empty()) {
        // The value starts at 0, so that is what gets measured if the line yields no number. The
        // test above keeps a refused and empty line from getting this far. A refusal that still
        // shows is cleared after the measurement.
        double value = 0.0;
        m_inputLine.GetDouble(&value);
        m_offsetPage.MeasureOffset(value);
      }
      if (m_inputLine.Refused()) m_inputLine.SetTextValue(L"");
    } else if (m_nPageIndex == 6) {
      if (m_setPage.IsDigitInput()) m_setPage.MeasureWorkCoord();
    }
  }
  m_bChg = 0;
}

// The page keys share one pattern: set the index, close the menu, let the page prepare its view,
// then call ShowPage, so a page is up to date before it becomes visible. This page steps to its
// next view on each press, also when it is reached from another page.
void CVantorV70SYS::OnPageKeyPos() {
  if (!m_bPowered) return;
  m_nPageIndex = 1;
  m_bMenuLevel = 0;
  m_posPage.NextView();
  ShowPage();
}

void CVantorV70SYS::OnPageKeyPrg() {
  if (!m_bPowered) return;
  m_nPageIndex = 2;
  m_bMenuLevel = 0;
  if (m_inputLine.GetSafeHwnd()) m_inputLine.ShowWindow(SW_SHOW);
  m_prgPage.OnPrgKey();
  ShowPage();
}

// The core's position display mode is set to 2 on this path, for the machine position row that
// OnSysNotify fills while the offset page is visible.
void CVantorV70SYS::OnPageKeyOft() {
  if (!m_bPowered) return;
  m_nPageIndex = 3;
  m_bMenuLevel = 0;
  m_offsetPage.ShowPage();
  ShowPage();
  conSetPosDisplayMode(2);
}

void CVantorV70SYS::OnPageKeyPar() {
  if (!m_bPowered) return;
  m_nPageIndex = 4;
  m_bMenuLevel = 0;
  m_parPage.ShowPage();
  ShowPage();
}

void CVantorV70SYS::OnPageKeyGra() {
  if (!m_bPowered) return;
  m_nPageIndex = 5;
  m_bMenuLevel = 0;
  m_graPage.ShowPage();
  ShowPage();
}

void CVantorV70SYS::OnPageKeySet() {
  if (!m_bPowered) return;
  m_nPageIndex = 6;
  m_bMenuLevel = 0;
  m_setPage.NextView();
  ShowPage();
}

void CVantorV70SYS::OnPageKeyInd() {
  if (!m_bPowered) return;
  m_nPageIndex = 7;
  m_bMenuLevel = 0;
  ShowIndexLabels();
  if (m_inputLine.GetSafeHwnd()) m_inputLine.ShowWindow(SW_HIDE);
  ShowPage();
}

// Shared by the page key and the soft-key menu, so both ways to the index page give the same
// labels and title. During an alarm SetPageTitle holds the title back until the alarm is gone.
void CVantorV70SYS::ShowIndexLabels() {
  m_softKeys.SetLabels(L" 方式- ", L" 方式+ ", L" 单程段 ", L" 回零 ", L" 空运行 ");
  m_softKeys.SetHighlights(false, false, false, false, false);
  SetPageTitle(L"机床面板");
}

// A soft key has two meanings. With the menu open, m_nMenuPage and n choose a page and the menu
// closes: menu page 1 with key 3 gives index 6, the settings. With it closed, the key picks a view
// within the current page, and pages without such views ignore it.
void CVantorV70SYS::OnSoftKey(int n) {
  if (!conIsPowerOn()) return;
  if (m_bMenuLevel) {
    m_bMenuLevel = 0;
    // The parameter page keeps the input line: its number prefix and typed digits show there.
    const bool hideInput = m_nMenuPage != 0 || n == 5;
    if (hideInput && m_inputLine.GetSafeHwnd()) m_inputLine.ShowWindow(SW_HIDE);
    if (m_nMenuPage == 0 && n == 2) {
      m_nPageIndex = 2;
      m_prgPage.OnPrgKey();
    } else if (m_nMenuPage == 0 && n == 1) {
      m_nPageIndex = 1;
      m_posPage.NextView();
    } else if (m_nMenuPage == 0 && n == 3) {
      m_nPageIndex = 3;
      m_offsetPage.ShowPage();
    } else if (m_nMenuPage == 0 && n == 4) {
      m_nPageIndex = 4;
      m_parPage.ShowPage();
    } else if (m_nMenuPage == 1 && n == 2) {
      m_nPageIndex = 5;
      m_graPage.ShowPage();
    } else if (m_nMenuPage == 1 && n == 3) {
      m_nPageIndex = 6;
      m_setPage.NextView();
    } else if (m_nMenuPage == 1 && n == 5) {
      m_nPageIndex = 7;
      ShowIndexLabels();
    } else {
      // No page: no title and no key that would promise one.
      m_nPageIndex = 8;
      m_softKeys.SetLabels(L"", L"", L"", L"", L"");
      SetPageTitle(L"");
    }
    if (n == 1 || n == 5) HighlightSoftKey(n - 1);
    ShowPage();
    return;
  }
  if (m_nPageIndex == 1 || m_nPageIndex == 0) {
    if (n == 1) m_posPage.NextView();
    if (n == 2) m_posPage.ShowAbsoluteView();
    if (n == 3) {
      // The view and the core's display mode are changed together. OnSysNotify passes on distance
      // to go and machine position only while this view is set.
      m_posPage.m_nView = POS_VIEW_COMBINED;
      conSetPosDisplayMode(5);
      m_posPage.ShowView();
    }
    if (n <= 3 && m_title.GetSafeHwnd()) m_title.RedrawWindow();
    return;
  }
  if (m_nPageIndex == 6) {
    // 设置3 shows the third view, as 设置1 and 设置2 show theirs.
    if (n == 1) m_setPage.ShowSwitchView();
    if (n == 2) m_setPage.ShowParameterSwitchView();
    if (n == 3) m_setPage.ShowWorkCoordView();
    return;
  }
  if (m_nPageIndex != 2) return;
  switch (n) {
    case 1: m_prgPage.ShowMdiView(); break;
    case 2: m_prgPage.OnPrgKey(); break;
    case 3: m_prgPage.ShowCurrentModal(); break;
    case 4: m_prgPage.ShowNextModal(); break;
    case 5: m_prgPage.ShowDirectoryView(); break;
    default: break;
  }
}

// The first press opens the menu and later ones page back, stopping at menu page 0. The menu opens
// on the page it was last left at, because m_nMenuPage is not reset. While it is open the index is
// 0, so the position page stands behind it.
void CVantorV70SYS::OnSoftKeyPrev() {
  static const wchar_t* const kMenu1[5] = {L" 报警 ", L" 图形 ", L" 设置 ", L" 机床 ", L" 索引 "};
  if (m_bMenuLevel) {
    if (m_nMenuPage > 0) --m_nMenuPage;
  } else {
    m_bMenuLevel = 1;
    if (m_nPageIndex == 2) {
      m_prgPage.UpdateEditSoftKeys();
      m_prgPage.ShowView();
    }
    if (m_nPageIndex == 1 || m_nPageIndex == 0) {
      m_posPage.m_nView = POS_VIEW_RELATIVE;
      m_posPage.ShowView();
    }
    // Only the stored view is changed here; the page is being left, so nothing is drawn.
    if (m_nPageIndex == 6) m_setPage.m_nView = SET_VIEW_LEFT;
    m_nPageIndex = 0;
    // The position page comes back: its title, not the title of the page left.
    m_posPage.ShowView();
    if (m_inputLine.GetSafeHwnd()) m_inputLine.ShowWindow(SW_HIDE);
    ShowPage();
  }
  const wchar_t* const* labels = m_nMenuPage == 0 ? kMenu0 : kMenu1;
  m_softKeys.SetLabels(labels[0], labels[1], labels[2], labels[3], labels[4]);
  m_softKeys.SetHighlights(false, false, false, false, false);
}

// Works only while the menu is open. There are two menu pages and the step stops at the second: 0
// becomes 1, and 1 stays 1. The label list repeats the one in OnSoftKeyPrev, so the two have to be
// changed together.
void CVantorV70SYS::OnSoftKeyNext() {
  static const wchar_t* const kMenu1[5] = {L" 报警 ", L" 图形 ", L" 设置 ", L" 机床 ", L" 索引 "};
  if (!m_bMenuLevel) return;
  m_nMenuPage = m_nMenuPage <= 0 ? m_nMenuPage + 1 : 1;
  const wchar_t* const* labels = m_nMenuPage == 0 ? kMenu0 : kMenu1;
  m_softKeys.SetLabels(labels[0], labels[1], labels[2], labels[3], labels[4]);
  m_softKeys.SetHighlights(false, false, false, false, false);
}

// Gives the cursor and page keys to the open page. Pages with no branch here ignore them, and the
// parameter page takes the four arrows but not the page keys.
void CVantorV70SYS::OnCursorKey(int id) {
  if (!m_bPowered) return;
  if (m_nPageIndex == 3) {
    CCtrlListCustomized& list = m_offsetPage.m_list;
    if (!list.GetSafeHwnd()) return;
    switch (id) {
      // Sent, not posted: PreTranslateMessage sees queued messages and would turn a posted VK_DOWN
      // back into a call of this method. Sending also means the list has moved by the time
      // ShowRowNumber reads its row.
      case 3002: list.SendMessage(WM_KEYDOWN, VK_DOWN, 0); break;
      case 3003: list.SendMessage(WM_KEYDOWN, VK_UP, 0); break;
      case 3004: list.MoveRight(); break;
      case 3005: list.MoveLeft(); break;
      case 3000: list.PageUp(-1); break;
      case 3001: list.PageDown(-1); break;
      default: break;
    }
    m_offsetPage.ShowRowNumber();
    return;
  }
  if (m_nPageIndex == 4) {
    switch (id) {
      case 3002: m_parPage.OnCursorDown(); break;
      case 3003: m_parPage.OnCursorUp(); break;
      case 3004: m_parPage.OnCursorRight(); break;
      case 3005: m_parPage.OnCursorLeft(); break;
      default: break;
    }
    return;
  }
  if (m_nPageIndex == 6) {
    switch (id) {
      case 3002: m_setPage.OnCursorDown(); break;
      case 3003: m_setPage.OnCursorUp(); break;
      case 3004: m_setPage.OnCursorRight(); break;
      case 3005: m_setPage.OnCursorLeft(); break;
      case 3000: m_setPage.PageUp(); break;
      case 3001: m_setPage.PageDown(); break;
      default: break;
    }
    return;
  }
  if (m_nPageIndex != 2) return;
  switch (id) {
    case 3002: m_prgPage.OnCursorDown(); break;
    case 3003: m_prgPage.OnCursorUp(); break;
    case 3004: m_prgPage.OnCursorRight(); break;
    case 3005: m_prgPage.OnCursorLeft(); break;
    case 3000: m_prgPage.OnPageUp(); break;
    case 3001: m_prgPage.OnPageDown(); break;
    default: break;
  }
}

// One address letter, from the panel's keys or the PC keyboard alike. An entry holds one address:
// a second one is refused. The offset page's values are digits only: the cell's own address
// before them is passed over (X200. on an X cell), any other letter refused (Z-5. on an X cell).
void CVantorV70SYS::InputLetter(wchar_t c) {
  if (m_nPageIndex == 2) {
    if (m_inputLine.IsDigitMode())
      m_inputLine.RefuseLetter(c);
    else
      m_inputLine.AppendChar(c);
  } else if (m_nPageIndex == 3) {
    // The cell's own letter is passed over just while the line is empty. After a digit has been
    // typed even that letter is refused, so X counts before 200. but not behind it.
    if (c != m_offsetPage.CellLetter() || !m_inputLine.Text().empty()) m_inputLine.RefuseLetter(c);
  } else if (m_nPageIndex == 6) {
    m_setPage.InputChar(c);
  }
}

// The MDI table takes its words in MDI mode only. Reached by its soft key in another mode, its
// view refuses what would be typed for it and names the mode on the input line (CAN clears it).
bool CVantorV70SYS::RefusedByMdiView() {
  // The refusal is shown from here, so a caller has only to stop when this returns true. OnMdiKey
  // and TypeChar also drop CHG then. An open soft-key menu is let through, since its keys are not
  // meant for the table.
  if (m_nPageIndex != 2 || m_bMenuLevel || m_prgPage.m_nView != CVantorV70Prg::VIEW_MDI || conSysModeCmp(1)) return false;
  m_inputLine.RefuseWithSign(kPrgSelectMdiMode);
  return true;
}

// The PC keyboard's way in. It follows the same page rules as OnMdiKey, but the character is
// already known, so CHG chooses no second letter: Q arrives as Q. CHG is still cleared afterwards,
// except after a semicolon in MDI mode.
void CVantorV70SYS::TypeChar(wchar_t c) {
  if (!m_bPowered) return;
  if (c != L' ' && RefusedByMdiView()) {
    m_bChg = 0;
    return;
  }
  switch (m_nPageIndex) {
    case 2:
      if ((c >= L'A' && c <= L'Z') || c == L'#' || c == L'/') {
        InputLetter(c);
      } else if ((c >= L'0' && c <= L'9') || c == L'-' || c == L'.') {
        if (m_inputLine.IsDigitMode()) m_inputLine.AppendChar(c);
      } else if (c == L';') {
        if (conSysModeCmp(1)) return;
        m_prgPage.OnEob();
      }
      break;
    case 3:
      if ((c >= L'0' && c <= L'9') || c == L'.' || c == L'-') m_inputLine.AppendRaw(c);
      if ((c >= L'A' && c <= L'Z') || c == L'#' || c == L'/') InputLetter(c);
      break;
    case 4:
      if (c >= L'0' && c <= L'9') m_inputLine.AppendOffsetDigit(c);
      break;
    case 6:
      m_setPage.InputChar(c);
      break;
    default:
      break;
  }
  m_bChg = 0;
}

// Translates PC keys into panel keys, and runs the keys that act while the mouse button is held.
// Jogging and turning the spindle have to start at the press and stop at the release, which the
// click command in OnCommand cannot do.
BOOL CVantorV70SYS::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg) return FALSE;
  if (pMsg->message == WM_KEYDOWN) {
    const UINT vk = static_cast<UINT>(pMsg->wParam);
    // Maps each number pad digit to the panel key with the same digit: entry 0 is 2038 and entry 7
    // is 2028, the ids at which kDigitKeys gives 0 and 7.
    static const int kPad[10] = {2038, 2034, 2035, 2036, 2031, 2032, 2033, 2028, 2029, 2030};
    // For digits and letters the virtual key code equals the ASCII code of the digit or capital
    // letter, so the cast gives the character. Shift makes no difference: letters arrive as
    // capitals.
    if ((vk >= L'0' && vk <= L'9') || (vk >= L'A' && vk <= L'Z')) return TypeChar(static_cast<wchar_t>(vk)), TRUE;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return OnMdiKey(kPad[vk - VK_NUMPAD0]), TRUE;
    switch (vk) {
      case VK_BACK: return OnMdiKey(2053), TRUE;
      case VK_RETURN:
      case VK_INSERT: return OnMdiKey(2049), TRUE;
      case VK_DELETE: return OnMdiKey(2051), TRUE;
      case VK_PRIOR: return OnCursorKey(3000), TRUE;
      case VK_NEXT: return OnCursorKey(3001), TRUE;
      case VK_LEFT: return OnCursorKey(3005), TRUE;
      case VK_UP: return OnCursorKey(3003), TRUE;
      case VK_RIGHT: return OnCursorKey(3004), TRUE;
      case VK_DOWN: return OnCursorKey(3002), TRUE;
      case VK_SUBTRACT: return TypeChar(L'-'), TRUE;
      case VK_DECIMAL: return TypeChar(L'.'), TRUE;
      case VK_DIVIDE: return TypeChar(L'/'), TRUE;
      case VK_OEM_1: return OnMdiKey(2027), TRUE;
      case VK_OEM_MINUS: return OnMdiKey(2037), TRUE;
      case VK_OEM_PERIOD: return OnMdiKey(2039), TRUE;
      default: break;
    }
  }
  const int id = pMsg->hwnd ? ::GetDlgCtrlID(pMsg->hwnd) : 0;
  // Only the panel's own keys jog: another window of the host may carry the same id.
  const bool ours = pMsg->hwnd && m_hWnd && ::IsChild(m_hWnd, pMsg->hwnd);
  if (pMsg->message == WM_LBUTTONDOWN) {
    wchar_t cls[256] = {};
    if (pMsg->hwnd) ::GetClassNameW(pMsg->hwnd, cls, 255);
    // Without power a press on a button goes no further than the base class, so no axis can start.
    // The emergency stop and the two power keys are excepted, as they have to work on a dark
    // panel.
    if (wcscmp(cls, L"Button") == 0 && id != 3049 && id != 3050 && id != 3051 && !m_bPowered)
      return CSystemBase::PreTranslateMessage(pMsg);
    if (!conGetController()) return FALSE;
    if (!ours) return TRUE;
    // Axis 0 belongs to the keys that CreateKeys labels X and axis 2 to those labelled Z. The two
    // keys of an axis differ only in the direction.
    static const struct {
      int id, axis, direction;
    } kJog[] = {{3025, 0, 0}, {3027, 0, 1}, {3023, 1, 0}, {3029, 1, 1}, {3022, 2, 0}, {3030, 2, 1}};
    for (const auto& j : kJog) {
      if (j.id == id) {
        conOnTravelAxis(j.axis, j.direction);
        return TRUE;
      }
    }
    if (id == 3015) conOnRotateMainSpindle(1);
    return TRUE;
  }
  if (pMsg->message == WM_LBUTTONUP) {
    if (!conGetController()) return FALSE;
    // Does not ask which window received the release: an axis started by a key must stop even if
    // the button is let go elsewhere.
    conStopTravelAxis(1);
    if (ours && id == 3015) conOnRotateMainSpindle(0);
    return TRUE;
  }
  return TRUE;
}

// The program is prepared only for a fresh start. When the cycle is in feed hold or already
// running, reading it in again would disturb the program in progress, so the core is just told to
// go on. In MDI mode the table's words are joined into one block and analysed under the name
// O0000.
void CVantorV70SYS::OnCycleStart() {
  if (!m_bPowered) return;
  if (!conIsFeedHold() && !conIsAutoRun()) {
    if (conSysModeCmp(2)) {
      m_prgPage.ReloadFromCore();
      // The core runs only an analysed program: the one shown, under its name. One it refuses
      // does not start; the core raises the alarm.
      if (!m_prgPage.AnalyseCurrent()) return;
    } else if (conSysModeCmp(1)) {
      const int kind = 1;
      const std::wstring block = m_prgPage.BuildMdiBlock();
      conSysAnalysis(&kind, L"O0000", block.c_str());
    }
  }
  // Switches on the marking of the running line for any start, also in MDI mode, where
  // NotifyModeChanged had it off.
  m_prgPage.m_text.SetLineHighlight(true);
  m_prgPage.m_text.DrawRows();
  if (m_prgPage.m_text.GetSafeHwnd()) m_prgPage.m_text.RedrawWindow();
  conOnCycStart();
}

void CVantorV70SYS::OnFeedHold() {
  if (m_bPowered) conOnFeedHold();
}

// One row of keys with two uses: index 2 selects the step X100 in mode 4 and the 50 % rapid rate
// in other modes. The kStep, kRapid, kText and kLamp tables share the index, so their order must
// stay the same. The LEDs form a radio group over 3043 to 3046.
void CVantorV70SYS::OnRateKey(int index) {
  if (!conIsPowerOn() || index < 0 || index > 3) return;
  static void(CONCALL* const kStep[4])() = {conSel_X1, conSel_X10, conSel_X100, conSel_X1000};
  static void(CONCALL* const kRapid[4])() = {conSel_F0, conSel_25P, conSel_50P, conSel_100P};
  static const wchar_t* const kText[4] = {L"快速倍率:F0", L"快速倍率:25%", L"快速倍率:50%", L"快速倍率:100%"};
  static const uint8_t kLamp[4] = {LAMP_STEP_1, LAMP_STEP_10, LAMP_STEP_100, LAMP_STEP_1000};
  if (conSysModeCmp(4))
    kStep[index]();
  else
    kRapid[index]();
  for (int i = 0; i < 4; ++i) SetLed(3043 + i, i == index);
  m_posPage.SetField(1058, kText[index]);
  ReportStepLamps(&kLamp[index]);
}

void CVantorV70SYS::OnFeedOverride100() {
  if (!conIsPowerOn()) return;
  const double one = 1.0;
  conSetFeedrate(&one);
  // This LED stands for the key having been pressed: OnOverrideStep puts it out on a change and
  // does not light it again when the steps come back to 100 %.
  SetLed(3017, true);
  m_posPage.SetField(1057, L"进给倍率:100%");
}

// Moves an override by a tenth within 0 to 1.5. From 1.5 upwards x is 1.6, and from 0 downwards it
// is -0.1; both return with nothing changed. The limits have a tolerance because repeated steps of
// 0.1 are not exact in binary, and an exact comparison could miss the end of the range.
void CVantorV70SYS::OnOverrideStep(bool spindle, bool up) {
  const double x = (spindle ? conGetSpRate() : conGetFeedRate()) + (up ? 0.1 : -0.1);
  // At 0 % down and at 150 % up nothing changes.
  if (std::fabs(x + 0.1) < 1e-7 || std::fabs(x - 1.6) < 1e-6 || x < -1e-6 || x > 1.5 + 1e-6) return;
  // A step down to zero can end a hair below it, which the tolerance above lets through; the core
  // then gets a clean 0.
  const double v = x < 0.0 ? 0.0 : x;
  if (spindle) {
    conSetSpRate(&v);
    SetLed(3011, false);
    return;
  }
  SetLed(3017, false);
  conSetFeedrate(&v);
  // Rounded: the tenth steps add up to 0.8999... or 1.0999....
  m_posPage.SetField(1057, v70ops::FeedOverrideText(v).c_str());
}

// The LED shows what the core's toggle call returned, so the panel keeps no copy that could drift
// from the core. The last number in each row is the lamp to report; it does not follow the order
// of the keys.
void CVantorV70SYS::OnSwitchKey(int id) {
  static const struct {
    int id;
    bool(CONCALL* toggle)();
    int lamp;
  } kSwitches[] = {{3038, conSkip, 1}, {3039, conSbk, 0}, {3040, conDry, 5}, {3041, conMstLock, 8}, {3042, conZal, 9}};
  for (const auto& k : kSwitches) {
    if (k.id != id) continue;
    SetLed(id, k.toggle());
    ReportSwitchLamp(k.lamp);
  }
}

// The LED follows the state the core returns. The coolant callback is optional and is called only
// if one has been set. M codes 8 and 9 switch the same LED from OnSysNotify.
void CVantorV70SYS::OnCoolant() {
  const bool on = conWater();
  SetLed(3020, on);
  if (g_pfnCoolant) g_pfnCoolant(on ? 1 : 0);
  ReportSwitchLamp(6);
}

void CVantorV70SYS::OnRapid() {
  if (!conIsPowerOn() || conIsLatheLock()) return;
  SetLed(3026, conIn_EnableRapid());
  ReportSwitchLamp(12);
}

void CVantorV70SYS::OnSpindleOverride100() {
  if (!conIsPowerOn()) return;
  const double one = 1.0;
  conSetSpRate(&one);
  SetLed(3011, true);
}

void CVantorV70SYS::OnReset() {
  // Reset comes first, so the alarm line read next shows what is still in force. If that line has
  // text, the alarm stays on the panel.
  conOnReset();
  // RESET takes the alarm off the panel, as on the other panels; a pressed emergency stop stays.
  if (PanelAlarmLine().empty()) ClearAlarm();
}

// The field has two uses, and the alarm has priority. The mode text is kept in m_strModeText
// meanwhile, so it comes back when the alarm ends. As COLORREF values 0x0000FF is red and 0x00D7FF
// is a golden yellow.
void CVantorV70SYS::ShowRefText() {
  if (!m_refField.GetSafeHwnd()) return;
  m_refField.m_crText = m_bAlarm ? 0x0000FF : 0x00D7FF;
  m_refField.SetText(m_bAlarm ? L"报警" : m_strModeText.c_str());
}

// Every alarm notice re-reads the core's alarm, as every panel does: the panel shows what is in
// force and clears when nothing is left (another alarm's clearing leaves one still in force).
void CVantorV70SYS::ShowAlarm(unsigned number, bool raised) {
  // The core's own line is preferred. The number serves as a substitute when an alarm is raised
  // and the line is still empty: 1000 gives "报警 1000". A clearing notice with an empty line leaves
  // the text empty, which takes the alarm down.
  std::wstring text = PanelAlarmLine();
  if (text.empty() && raised) text = L"报警 " + std::to_wstring(number);
  const bool up = !text.empty();
  if (!up && !m_bAlarm) return;
  const bool hasTitle = m_title.m_cells.GetSize() > 0;
  // The page title is saved only on the change from no alarm to alarm. When a second alarm
  // follows, cell 0 already holds the first alarm's text, and saving that would bring it back
  // later as the title.
  if (up && !m_bAlarm && hasTitle) m_strTitleText = m_title.m_cells[0].text.GetString();
  // Set before ShowRefText, which reads the flag to choose between alarm and mode text.
  m_bAlarm = up;
  m_nAlarm = number;
  ShowRefText();
  if (hasTitle) {
    m_title.SetCellText(0, up ? text.c_str() : m_strTitleText.c_str());
    if (m_title.GetSafeHwnd()) m_title.RedrawWindow();
  }
  // Outside tools read the alarm from the title line's own window text (it paints only its cells).
  if (m_title.GetSafeHwnd()) m_title.SetWindowTextW(up ? text.c_str() : L"");
}

// RESET: the alarm comes off here at once (the core's cleared notice then finds nothing shown).
void CVantorV70SYS::ClearAlarm() {
  // Without this test a RESET with no alarm would write the saved title, possibly that of an older
  // page, over the current one.
  if (!m_bAlarm) return;
  m_bAlarm = false;
  ShowRefText();
  if (m_title.m_cells.GetSize() > 0) {
    m_title.SetCellText(0, m_strTitleText.c_str());
    if (m_title.GetSafeHwnd()) m_title.RedrawWindow();
  }
  if (m_title.GetSafeHwnd()) m_title.SetWindowTextW(L"");
}

// During an alarm cell 0 belongs to the alarm text, so a new title is just remembered. ShowAlarm
// or ClearAlarm shows it later: if the index page is opened during an alarm, its title appears
// once the alarm ends. Null counts as empty.
void CVantorV70SYS::SetPageTitle(const wchar_t* text) {
  if (m_bAlarm) {
    m_strTitleText = text ? text : L"";
    return;
  }
  if (m_title.m_cells.GetSize() == 0) return;
  m_title.SetCellText(0, text ? text : L"");
  if (m_title.GetSafeHwnd()) m_title.RedrawWindow();
}


// ---- controller notices -----------------------------------------------------------------------

LRESULT CVantorV70SYS::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PANEL_EXTERNAL_KEY) {
    RunExternalKey(static_cast<int>(wParam), static_cast<uint8_t>(lParam));
    return 0;
  }
  // Relies on the notice numbers forming one run from WM_SYS_EXEC_LINE to WM_SYS_BLOCK_NUMBER. A
  // new notice has to lie within it to reach OnSysNotify. Unlike the external key, a notice is
  // passed on to the base class as well.
  if (message >= WM_SYS_EXEC_LINE && message <= WM_SYS_BLOCK_NUMBER) OnSysNotify(message, wParam, lParam);
  return CSystemBase::WindowProc(message, wParam, lParam);
}

// The axis and text are read ahead for all notices, but they mean something just for those that
// carry them; converting the pointer does no harm as long as it is not followed. The cases must
// end with break and not return, because the texts are given back after the switch.
void CVantorV70SYS::OnSysNotify(UINT message, WPARAM wParam, LPARAM lParam) {
  const int axis = static_cast<int>(wParam);
  const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
  const bool posShown = m_posPage.GetSafeHwnd() && m_posPage.IsWindowVisible();
  // Rates arrive as whole thousandths in 32 bits: 1500 stands for 1.5 and is shown as 1.50.
  auto rate = [](WPARAM w) { return static_cast<double>(static_cast<float>(static_cast<uint32_t>(w)) * 0.001f); };
  // The offset page's machine-position row, while it is shown.
  if (text && axis >= 0 && axis <= 2 && m_offsetPage.GetSafeHwnd() && m_offsetPage.IsWindowVisible()) {
    if (message == WM_SYS_ABS_POS || message == WM_SYS_MACH_POS) m_offsetPage.SetMachineCell(axis, text);
    if (message == WM_SYS_REL_POS && !posShown) {
      wchar_t cell[40];
      // Builds a cell such as "X 12.500". At most 31 characters of the text are taken, which with
      // letter, blank and end mark makes 34 of the 40.
      swprintf(cell, 40, L"%lc %.31ls", L"XYZ"[axis], text);
      m_offsetPage.SetMachineCell(axis, cell);
    }
  }
  wchar_t buf[64];
  switch (message) {
    case WM_SYS_EXEC_LINE:
      if (m_prgPage.GetSafeHwnd() && m_prgPage.IsWindowVisible()) m_prgPage.m_text.SetCursor(static_cast<int>(wParam), 0);
      break;
    case WM_SYS_ABS_POS:
      if (posShown && text) m_posPage.SetAbsolute(axis, text);
      break;
    case WM_SYS_REL_POS:
      if (posShown && text) m_posPage.SetRelative(axis, text);
      break;
    case WM_SYS_DIST_TO_GO:
      // Distance to go is shown in the combined view alone, as is the machine position below; in
      // the other views the notice is dropped.
      if (posShown && text && m_posPage.m_nView == POS_VIEW_COMBINED) m_posPage.SetDistanceToGo(axis, text);
      break;
    case WM_SYS_MACH_POS:
      if (posShown && text && m_posPage.m_nView == POS_VIEW_COMBINED) m_posPage.SetMachine(axis, text);
      break;
    case WM_SYS_CUT_TIME:
      if (text) {
        swprintf(buf, 64, L"切削时间:%ls", text);
        m_posPage.SetField(1060, buf);
      }
      break;
    // The count is the low 16 bits of wParam, read as a signed number and set to a width of eight.
    case WM_SYS_PART_COUNT:
      // The core's count in the start text's form: a field left at its start text showed one part
      // whatever had been cut.
      swprintf(buf, 64, L"加工件数:%8d", static_cast<int>(static_cast<int16_t>(wParam & 0xFFFF)));
      m_posPage.SetField(1059, buf);
      break;
    case WM_SYS_SPINDLE_TOOL:
      // The speed is all of wParam and the tool the low byte of lParam: 800 and 3 give "S:  800
      // T:    3". The program page gets the same two numbers for its own display.
      swprintf(buf, 64, L"S:%5d  T:%5d", static_cast<int>(wParam), static_cast<int>(lParam & 0xFF));
      m_posPage.SetField(1038, buf);
      m_prgPage.SetMachineSpindleTool(static_cast<int>(wParam), static_cast<int>(lParam & 0xFF));
      break;
    case WM_SYS_REF_LAMP:
      if (axis >= 0 && axis < 4 && m_lamps[axis].GetSafeHwnd()) m_lamps[axis].SetBitmap(lParam ? m_hLedOn : m_hLedOff);
      // Adds the axis to LAMP_REF_AXIS0, so the reported lamp numbers must follow one another in
      // axis order. The range test keeps axis within the four entries of m_lamps.
      if (axis >= 0 && axis < 4) ReportLamp(static_cast<uint8_t>(LAMP_REF_AXIS0 + axis), (lParam & 0xFF) != 0);
      break;
    case WM_SYS_SPINDLE_STATE: {
      // A panel without power shows no spindle LED: the stop the core reports at power off must
      // not light the dark panel again (as on the V70B panels).
      const bool powered = conIsPowerOn();
      // State 1 is clockwise, 0 stopped and 2 counterclockwise. Writing the three LEDs from one
      // value keeps two of them from being lit together.
      SetLed(3009, powered && wParam == 1);
      SetLed(3008, powered && wParam == 0);
      SetLed(3007, powered && wParam == 2);
      const uint8_t state = static_cast<uint8_t>(wParam);
      ReportSpindleLamps(&state);
      break;
    }
    case WM_SYS_RUN_STATE:
      if (wParam) {
        SetLed(3048, true);
        SetLed(3047, false);
        // The comma keeps both calls under the one test, so a missing button is neither loaded nor
        // redrawn.
        if (m_btnCycleStart.GetSafeHwnd()) m_btnCycleStart.LoadBitmaps(1206, 1207), m_btnCycleStart.RedrawWindow();
        if (m_btnCycleStop.GetSafeHwnd()) m_btnCycleStop.LoadBitmaps(1209, 1208), m_btnCycleStop.RedrawWindow();
      } else {
        if (m_btnCycleStart.GetSafeHwnd()) m_btnCycleStart.LoadBitmaps(1204, 1205), m_btnCycleStart.RedrawWindow();
        // A cycle that ends with the power on lights the stop key. One that ends because the power
        // went leaves it dark, so the core is asked here.
        const bool on = conIsPowerOn();
        if (m_btnCycleStop.GetSafeHwnd()) {
          m_btnCycleStop.LoadBitmaps(on ? 1211 : 1209, on ? 1210 : 1208);
          m_btnCycleStop.RedrawWindow();
        }
        if (on) SetLed(3048, false);
        SetLed(3047, on);
      }
      break;
    case WM_SYS_PROGRAM_RESET:
      m_prgPage.m_text.SetLines(reinterpret_cast<const ConProgramText*>(wParam));
      break;
    case WM_SYS_PROGRAM_TEXT:
      // New program text starts from an empty view, while the reset notice above sets its lines
      // without clearing first. In both, wParam carries the address of the text.
      m_prgPage.m_text.Clear();
      m_prgPage.m_text.SetLines(reinterpret_cast<const ConProgramText*>(wParam));
      break;
    case WM_SYS_M_CODE:
      // M8 switches the coolant on and M9 off, so the LED follows the program as well as the key.
      if ((wParam & 0xFF) == 8) SetLed(3020, true);
      if ((wParam & 0xFF) == 9) SetLed(3020, false);
      break;
    case WM_SYS_ALARM:
      // wParam holds two values: the low word is the alarm number and the high word tells whether
      // it was raised. 0x103E8 is alarm 1000, raised.
      ShowAlarm(static_cast<unsigned>(wParam & 0xFFFF), ((wParam >> 16) & 0xFFFF) != 0);
      break;
    case WM_SYS_WORKCOORD_CHANGED:
      m_setPage.RefreshWorkCoords();
      break;
    case WM_SYS_CYCLE_START:
      OnCycleStart();
      break;
    case WM_SYS_FEED_HOLD:
      OnFeedHold();
      break;
    case WM_SYS_FEED_RATE:
      swprintf(buf, 64, L"%0.2lf", rate(wParam));
      m_posPage.SetField(1039, buf);
      break;
    case WM_SYS_ACTUAL_FEED:
      swprintf(buf, 64, L"实际速率:%0.2lf", rate(wParam));
      m_posPage.SetField(1056, buf);
      break;
    case WM_SYS_MODAL_CODES:
      if (text) m_posPage.SetModalCodes(text);
      if (text) m_prgPage.SetMachineModal(text);
      break;
    case WM_SYS_BLOCK_NUMBER:
      // The block number is shown in auto and edit mode; elsewhere cell 2 keeps its last text. The
      // size test is there because the title may have no cells.
      if ((conSysModeCmp(2) || conSysModeCmp(0)) && m_title.m_cells.GetSize() > 2) {
        m_title.SetCellText(2, V70BlockNumberText(static_cast<int>(wParam)).c_str());
      }
      break;
    default:
      break;
  }
  // Has to stay last: the text pointers are read in the cases above and must not be used once the
  // texts have been given back.
  GiveBackNoticeTexts(message, wParam, lParam);
}

// Does not run the key itself. It hands code and state to PostPanelKeyCode for this window;
// WindowProc receives WM_PANEL_EXTERNAL_KEY and calls RunExternalKey. A null code or state is
// ignored.
void CVantorV70SYS::VMC2PC(const uint8_t*, const uint8_t* keyCode, const uint8_t*, const uint8_t* state) {
  if (keyCode && state) PostPanelKeyCode(m_hWnd, *keyCode, *state);
}

void CVantorV70SYS::RunExternalKey(int code, uint8_t state) {
  using keydispatch::Kind;
  const keydispatch::Action a = v70keys::ActionOf(code);
  // Decides whether this kind of action reacts to the given state, so press and release are told
  // apart here, before the switch.
  if (!keydispatch::Acts(a, state)) return;
  switch (a.kind) {
    case Kind::kKey:
      // Presented as a click, so a hardware key passes through the same routing and power checks
      // as the mouse.
      OnCommand(MAKEWPARAM(a.value, BN_CLICKED), 0);
      break;
    case Kind::kReset: OnReset(); break;
    case Kind::kToolChange: conOnChangeTool(); break;
    case Kind::kSpindle: conOnRotateMainSpindle(a.value); break;
    case Kind::kCycleStart: OnCycleStart(); break;
    case Kind::kFeedHold: OnFeedHold(); break;
    case Kind::kHold: {
      // The jog handlers get exactly 1 or 0, whatever non-zero value the hardware sends for
      // pressed. The release has to come through too, since it is what ends the movement.
      const uint8_t s = state ? 1 : 0;
      switch (a.value) {
        case keydispatch::kXPlus: OnJogXPlusKey(&s); break;
        case keydispatch::kXMinus: OnJogXMinusKey(&s); break;
        case keydispatch::kYPlus: OnJogYPlusKey(&s); break;
        case keydispatch::kYMinus: OnJogYMinusKey(&s); break;
        case keydispatch::kZPlus: OnJogZPlusKey(&s); break;
        case keydispatch::kZMinus: OnJogZMinusKey(&s); break;
        case keydispatch::kJogPlus: OnJogPlusKey(&s); break;
        case keydispatch::kJogMinus: OnJogMinusKey(&s); break;
        default: break;
      }
      break;
    }
    case Kind::kNone: break;
  }
}

#ifdef LATHE_PANEL_TEST
namespace {

std::wstring Join(std::initializer_list<int> values) {
  std::wstring s;
  for (int v : values) s += (s.empty() ? L"" : L",") + std::to_wstring(v);
  return s;
}

// Returns 0 for a font that was never made, so a missing one stands out in the test text.
// m_lcdFont gives 0 when its face could not be installed.
int FontHeight(CFont& font) {
  LOGFONTW lf = {};
  if (!font.GetSafeHandle() || !::GetObjectW(font.GetSafeHandle(), sizeof lf, &lf)) return 0;
  return lf.lfHeight;
}

// IsWindowVisible also looks at the parents, so a control on a hidden page gives 0 even if it was
// shown itself.
std::wstring ShownFlag(CWnd& w) { return w.GetSafeHwnd() && w.IsWindowVisible() ? L"1" : L"0"; }

}  // namespace

// Appends the panel's state as lines of name=value; text already in out is kept. Cells are mostly
// parted by a bar and plain numbers by commas. Tests read these names and separators, so a change
// of format here has to be made there too.
void CVantorV70SYS::DescribeForTest(std::wstring& out) {
  out += L"layout=" + Join({WindowWidth, WindowHeight, ScreenWidth, ScreenLeft, ScreenHeight, RowHeight, ScreenTop,
                            PageHeight, TextFontHeight, HeavyFontHeight, HostSized}) + L"\n";
  out += L"panelid=" + std::to_wstring(m_nPanelId) + L"\n";
  out += L"page=" + std::to_wstring(m_nPageIndex) + L"\n";
  out += L"powered=" + std::to_wstring(m_bPowered) + L"\n";
  out += L"menu=" + std::to_wstring(m_nMenuPage) + L"," + std::to_wstring(m_bMenuLevel) + L"\n";
  out += L"fonts=" + Join({FontHeight(V70TextFont), FontHeight(m_heavyFont), FontHeight(m_softKeyFont),
                           FontHeight(m_keyFont), FontHeight(m_verdanaFont), FontHeight(m_boldFont),
                           FontHeight(m_screenFont), FontHeight(m_fixedFont), FontHeight(m_lcdFont)}) + L"\n";
  out += L"lcd=" + Join({m_lcdRect.left, m_lcdRect.top, m_lcdRect.right, m_lcdRect.bottom}) + L"\n";
  std::wstring title;
  for (int i = 0; i < m_title.m_cells.GetSize(); ++i) title += (i ? L"|" : L"") + std::wstring(m_title.m_cells[i].text.GetString());
  out += L"title=" + title + L"\n";
  out += L"ref=" + std::wstring(m_refField.m_strText.GetString()) + L"\n";
  out += L"inputrefused=" + std::to_wstring(m_inputLine.Refused() ? 1 : 0) + L"\n";
  out += L"inputshown=" + m_inputLine.Shown() + L"\n";
  std::wstring labels, highlights;
  // Starts at 1 and goes on by 3 because that is where the strip keeps its captions. The highlight
  // flags are written without separators, one digit for each caption.
  for (int i = 1; i < m_softKeys.m_cells.GetSize(); i += 3) {
    labels += (i > 1 ? L"|" : L"") + std::wstring(m_softKeys.m_cells[i].text.GetString());
    highlights += m_softKeys.m_cells[i].highlight ? L"1" : L"0";
  }
  out += L"softkeys=" + labels + L"\n";
  out += L"highlights=" + highlights + L"\n";
  out += L"shown=title:" + ShownFlag(m_title) + L" ref:" + ShownFlag(m_refField) + L" strip:" + ShownFlag(m_softKeys) +
         L" input:" + ShownFlag(m_inputLine) + L"\n";
  std::wstring pages;
  const struct {
    const wchar_t* name;
    CVantorV70Page* page;
  } all[] = {{L"pos", &m_posPage}, {L"prg", &m_prgPage},     {L"gra", &m_graPage},      {L"par", &m_parPage},
             {L"set", &m_setPage}, {L"ind", &m_indexPage}, {L"offset", &m_offsetPage}};
  for (const auto& p : all) {
    if (p.page->GetSafeHwnd() && p.page->IsWindowVisible()) pages += (pages.empty() ? L"" : L",") + std::wstring(p.name);
  }
  out += L"pages=" + pages + L"\n";
  std::wstring leds;
  for (int id = 3000; id <= 3048; ++id) {
    CCustomButtonST* key = OperatorKey(id);
    if (key && key->m_bLampOn) leds += (leds.empty() ? L"" : L",") + std::to_wstring(id);
  }
  out += L"leds=" + leds + L"\n";
  std::wstring pictures;
  for (int id = 3000; id <= 3048; ++id) {
    CCustomButtonST* key = OperatorKey(id);
    if (key && key->HasPicture()) pictures += (pictures.empty() ? L"" : L",") + std::to_wstring(id);
  }
  out += L"pictures=" + pictures + L"\n";
  std::wstring record;
  for (const std::wstring& r : m_prgPage.m_record) record += (record.empty() ? L"" : L"|") + r;
  out += L"prg=" + std::wstring(m_prgPage.m_strProgramName.GetString()) + L":" + record + L"\n";
  out += L"chg=" + std::to_wstring(m_bChg) + L"\n";
  out += L"posview=" + std::to_wstring(m_posPage.m_nView) + L"\n";
  std::wstring table;
  for (size_t r = 0; r < m_posPage.m_table.m_rows.size(); ++r)
    for (size_t c = 0; c < m_posPage.m_table.m_rows[r].size(); ++c)
      table += (table.empty() ? L"" : L"|") + std::wstring(m_posPage.m_table.m_rows[r][c].text.GetString());
  out += L"postable=" + table + L"\n";
  std::wstring combined;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 4; ++c) combined += (r || c ? L"|" : L"") + std::wstring(m_posPage.m_combined.GetCellText(r, c).GetString());
  out += L"poscombined=" + combined + L"\n";
  std::wstring fields;
  for (int id : {1054, 1055, 1056, 1057, 1058, 1059, 1060, 1038, 1039})
    fields += (fields.empty() ? L"" : L"|") + std::wstring(m_posPage.FieldText(id).GetString());
  out += L"posfields=" + fields + L"\n";
  // The view may have no text yet, which gives a null pointer; the count is then 0 and the text
  // empty.
  const auto* lines = m_prgPage.m_text.View().Lines();
  std::wstring text;
  if (lines)
    for (const std::wstring& l : *lines) text += (text.empty() ? L"" : L"|") + l;
  out += L"prglines=" + std::to_wstring(lines ? lines->size() : 0) + L"\n";
  out += L"prgtext=" + text + L"\n";
  out += L"prgview=" + std::to_wstring(m_prgPage.m_nView) + L"\n";
  out += L"cursor=" + std::to_wstring(m_prgPage.m_text.CursorLine()) + L"," + std::to_wstring(m_prgPage.m_text.CursorItem()) + L"\n";
  out += L"input=" + m_inputLine.Text() + L"\n";
  std::wstring dir;
  if (m_prgPage.m_list.GetSafeHwnd())
    for (int r = 0; r < m_prgPage.m_list.GetItemCount(); ++r)
      for (int c = 0; c < 6; ++c) {
        CString cell = m_prgPage.m_list.GetItemText(r, c);
        if (!cell.IsEmpty()) dir += (dir.empty() ? L"" : L",") + std::wstring(cell.GetString());
      }
  out += L"directory=" + dir + L"\n";
  std::wstring mdi;
  for (int r = 0; r < 12; ++r) {
    const std::wstring& g = m_prgPage.m_table.Cell(r, 0);
    const std::wstring& v = m_prgPage.m_table.Cell(r, 2);
    // Column 0 holds a whole word, while columns 1 and 2 hold an address and its value. The
    // address is written only together with a value: X and 10. give "X10. ", and a bare X gives
    // nothing.
    if (!g.empty()) mdi += g + L" ";
    if (!v.empty()) mdi += m_prgPage.m_table.Cell(r, 1) + v + L" ";
  }
  out += L"mdi=" + mdi + L"\n";
  // The modal half of the table as its window holds it: rows apart, columns 3 to 5 by commas.
  std::wstring modal;
  // The table is read only once it has its twelve rows; before it is built the cell indexes would
  // point past the end. The line is then written empty.
  if (m_prgPage.m_mdi.m_rows.size() == 12)
    for (int r = 0; r < 12; ++r)
      for (int c = 3; c < 6; ++c)
        modal += std::wstring(r || c > 3 ? (c == 3 ? L"|" : L",") : L"") + m_prgPage.m_mdi.GetCellText(r, c).GetString();
  out += L"mdimodal=" + modal + L"\n";
  out += L"mdishown=" + std::to_wstring(m_prgPage.m_mdi.GetSafeHwnd() && m_prgPage.m_mdi.IsWindowVisible() ? 1 : 0) + L"\n";
  out += L"feedfield=" + std::wstring(m_posPage.FieldText(1057).GetString()) + L"\n";
  out += L"rapidfield=" + std::wstring(m_posPage.FieldText(1058).GetString()) + L"\n";
  std::wstring notes;
  for (const CVantorV70Page* p : {static_cast<CVantorV70Page*>(&m_offsetPage), static_cast<CVantorV70Page*>(&m_graPage),
                                  static_cast<CVantorV70Page*>(&m_setPage)})
    notes += std::to_wstring(p->m_record.size()) + L" ";
  out += L"pagenotes=" + notes + L"\n";
  std::wstring gra;
  for (const CVantorBaseStatic& line : m_graPage.m_lines) gra += (gra.empty() ? L"" : L"|") + std::wstring(line.m_strText.GetString());
  out += L"gralines=" + gra + L"\n";
  std::wstring index;
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < m_indexPage.m_table.m_rows[r].GetSize(); ++c)
      index += (r || c ? L"|" : L"") + std::wstring(m_indexPage.m_table.CellText(r, c).GetString());
  out += L"indexrows=" + index + L"\n";
  // Without a list window these lines are left out altogether, not written empty, so a reader must
  // not count on them.
  if (m_offsetPage.m_list.GetSafeHwnd()) {
    CCtrlListCustomized& list = m_offsetPage.m_list;
    out += L"offsetcell=" + std::to_wstring(list.m_nItem) + L"," + std::to_wstring(list.m_nSubItem) + L"\n";
    std::wstring row;
    for (int c = 0; c < 5; ++c) row += (c ? L"|" : L"") + std::wstring(list.GetItemText(list.m_nItem, c).GetString());
    out += L"offsetrow=" + row + L"\n";
    out += L"offsetline=" + std::wstring(m_offsetPage.m_rowLine.m_strText.GetString()) + L"\n";
    std::wstring machine;
    for (int c = 0; c < 3; ++c) machine += (c ? L"|" : L"") + std::wstring(m_offsetPage.m_machine.Cell(0, c).text.GetString());
    out += L"offsetmachine=" + machine + L"\n";
  }
  out += L"alarm=" + std::wstring(m_bAlarm ? L"1" : L"0") + L"\n";
  CVantorV70Set& set = m_setPage;
  out += L"setview=" + std::to_wstring(set.m_nView) + L"\n";
  // Five flags in a row without separators, in the order switches, switch name, switch value,
  // parameter switch and work table.
  out += L"setshown=" + ShownFlag(set.m_switches) + ShownFlag(set.m_switchName) + ShownFlag(set.m_switchValue) +
         ShownFlag(set.m_paramSwitch) + ShownFlag(set.m_workTable) + L"\n";
  out += L"setsel=" + std::to_wstring(set.m_workTable.m_nSelRow) + L"," + std::to_wstring(set.m_workTable.m_nSelCol) +
         L" page " + std::to_wstring(set.m_workTable.m_nPage) + L"\n";
  out += L"setswitch=" + std::wstring(set.m_switchName.m_strText.GetString()) + L"|" +
         std::wstring(set.m_switchValue.m_strText.GetString()) + L"\n";
  out += L"setparam=" + std::to_wstring(set.m_paramSwitch.m_nCurCell) + L"\n";
  std::wstring cells;
  for (int r = 0; r < CCoordinateStatic::kMaxRows; ++r)
    for (int c = 0; c < set.m_workTable.m_rows[r].GetSize(); ++c)
      cells += (r || c ? L"|" : L"") + std::wstring(set.m_workTable.m_rows[r][c].text.GetString());
  out += L"setcells=" + cells + L"\n";
  CVantorV70Par& par = m_parPage;
  out += L"parsel=" + std::to_wstring(par.m_table.m_nCurRow) + L"," + std::to_wstring(par.m_table.m_nCurCol) + L"\n";
  out += L"parbits=" + ShownFlag(par.m_bitNames) + L"\n";
  std::wstring parCells;
  for (size_t r = 0; r < par.m_table.m_rows.size(); ++r)
    for (size_t c = 0; c < par.m_table.m_rows[r].size(); ++c)
      parCells += (r || c ? L"|" : L"") + std::wstring(par.m_table.m_rows[r][c].strText.GetString());
  out += L"parcells=" + parCells + L"\n";
}

// "highlight" (arg n), "show-strip" (the soft-key strip shown over the input row), "strip-cells"
// (the caption cells' x ranges), "press-mode" / "led" (arg: key id).
int CVantorV70SYS::TestCommand(const std::wstring& command, int arg, std::wstring& answer) {
  // Does its work and answers 0. Unknown commands, and keys that do not exist, answer -1.
  if (command == L"highlight") return HighlightSoftKey(arg), 0;
  if (command == L"show-strip") {
    if (m_inputLine.GetSafeHwnd()) m_inputLine.ShowWindow(SW_HIDE);
    if (m_softKeys.GetSafeHwnd()) m_softKeys.ShowWindow(SW_SHOW);
    return 0;
  }
  if (command == L"strip-cells") {
    for (int i = 1; i < m_softKeys.m_cells.GetSize(); i += 3)
      answer += (i > 1 ? L" " : L"") + std::to_wstring(m_softKeys.m_cells[i].rect.left) + L"-" +
                std::to_wstring(m_softKeys.m_cells[i].rect.right);
    // The return value is the number of cells on the strip, not of captions. The answer lists just
    // the caption cells, as left-right pairs such as "10-50 60-100".
    return static_cast<int>(m_softKeys.m_cells.GetSize());
  }
  if (command == L"coord-cells") {
    // The V70's work-coordinate table on a throw-away static of 240 x 150: 4 columns, 15 rows.
    HWND h = ::CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 240, 150, m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    CV70CoordinateStatic table;
    if (!h || !table.SubclassWindow(h)) return -1;
    table.BuildCells(4, 15);
    int cells = 0;
    for (const auto& row : table.m_rows) cells += static_cast<int>(row.GetSize());
    // The last cell of the 4 by 15 table, row 14 and column 3. Its rectangle shows whether the
    // rows and columns divide the 240 by 150 area as expected.
    const RECT r = table.m_rows[14][3].rect;
    answer = std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
             std::to_wstring(r.bottom) + L" page " + std::to_wstring(table.m_nPageHeight);
    // The window is ended before the local table object goes out of scope, while the object can
    // still handle its last messages.
    table.DestroyWindow();
    return cells;
  }
  CCustomButtonST* key = OperatorKey(arg);
  if (command == L"press-mode") return key ? key->m_nPressMode : -1;
  if (command == L"led") return key ? key->m_bLampOn : -1;
  return -1;
}
#endif
