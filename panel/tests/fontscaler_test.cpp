// The dialog-font scaler CDialogFontScaler on this program's dialog templates: fonts, sizes and
// places of the children, restoring, and a framework dialog that applies it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFontScaler.h"
#include "testsupport.h"

namespace {

using testsupport::PumpMessages;

// Resource ids of fontscaler_test.rc.
enum {
  kDlgExtended = 401,
  kDlgClassic = 402,
  kDlgNoFont = 403,
  kDlgPopup = 404,
};

// Returns TRUE for WM_INITDIALOG only, and leaves every other message to the dialog manager. The
// dialogs get their first fonts and places from the template alone.
INT_PTR CALLBACK PlainDlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// A hidden top-level window that holds the child dialogs of the scaler tests.
class ScalerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 1000, 800, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, host);
  }
  // Destroying the host takes its child and owned dialogs with it, so a test that stops early at
  // an ASSERT leaves no dialog behind.
  void TearDown() override { ::DestroyWindow(host); }

  // Without a parent the dialog goes on the hidden host. The check is an EXPECT because ASSERT
  // needs a void function; a failed creation is reported with its id and null is returned.
  HWND MakeDialog(int id, HWND parent = nullptr) {
    HWND h = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), parent ? parent : host,
                                  PlainDlgProc, 0);
    EXPECT_NE(nullptr, h) << id;
    return h;
  }

  static HFONT FontOf(HWND h) { return reinterpret_cast<HFONT>(::SendMessageW(h, WM_GETFONT, 0, 0)); }
  // GetObjectW writes nothing for a handle that is no longer a font, so the result then stays all
  // zero.
  static LOGFONTW LogFontOf(HFONT f) {
    LOGFONTW lf = {};
    ::GetObjectW(f, sizeof lf, &lf);
    return lf;
  }
  // The base units the scaler measures for a font.
  static void Units(HWND h, HFONT f, int* ux, int* uy) {
    // The width is the average over 52 letters, rounded to the nearest pixel: 312 px gives 312 /
    // 26 = 12 and (12 + 1) / 2 = 6, while 338 px (6.5 a letter) gives 13 and then 7. The height is
    // the font's full height.
    HDC dc = ::GetDC(h);
    HGDIOBJ old = ::SelectObject(dc, f);
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(dc, &tm);
    SIZE ext = {};
    ::GetTextExtentPoint32A(dc, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &ext);
    ::SelectObject(dc, old);
    ::ReleaseDC(h, dc);
    *ux = (ext.cx / 26 + 1) / 2;
    *uy = tm.tmHeight;
  }
  // Place of a control in the dialog's client pixels, the coordinates a child window is placed in.
  // The two points mapped from the screen are the rectangle's corners.
  static RECT ChildRect(HWND dlg, int id) {
    HWND c = ::GetDlgItem(dlg, id);
    RECT r = {};
    ::GetWindowRect(c, &r);
    ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Rounds halves up, for the zero or positive values used here: 571 units at a base width of 6
  // are 856.5, which gives 857.
  static int Px(double v) { return static_cast<int>(v + 0.5); }

  HWND host = nullptr;
};

TEST_F(ScalerTest, ExtendedTemplateFontSizeAndChildren) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT before = FontOf(dlg);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  // A dialog answers WM_GETFONT with its template font whatever it was sent since, so the
  // created font is read from the record and from the children.
  const HFONT font = scaler.m_hFont;
  ASSERT_NE(nullptr, font);
  EXPECT_NE(before, font);
  EXPECT_EQ(before, scaler.m_hOldFont);
  const LOGFONTW lf = LogFontOf(font);
  // 8 points at 96 pixels per inch are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign asks for
  // character height without the internal leading.
  EXPECT_EQ(-11, lf.lfHeight);
  EXPECT_EQ(400, lf.lfWeight);
  EXPECT_EQ(0, lf.lfItalic);
  EXPECT_EQ(DEFAULT_CHARSET, lf.lfCharSet);
  EXPECT_STREQ(L"Microsoft Sans Serif", lf.lfFaceName);

  int ux = 0, uy = 0;
  Units(dlg, font, &ux, &uy);
  // With a base width of 0 each expected horizontal place and width below would be 0 as well, and
  // the comparison would mean nothing.
  ASSERT_GT(ux, 0);
  RECT rc;
  ::GetClientRect(dlg, &rc);
  // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
  // base height. The units must come from the created font, not from the one the dialog was made
  // with.
  EXPECT_EQ(Px(571 * ux / 4.0), rc.right);
  EXPECT_EQ(Px(364 * uy / 8.0), rc.bottom);

  struct Item {
    int id, x, y, cx, cy;
  };
  // Id, place and size of the template's controls in dialog units. These must be kept in step with
  // the dialog resource.
  const Item items[] = {{1001, 10, 10, 40, 12}, {1002, 60, 21, 50, 14}, {1003, 121, 30, 101, 15}, {1004, 7, 300, 203, 21}};
  for (const Item& it : items) {
    const RECT r = ChildRect(dlg, it.id);
    EXPECT_EQ(Px(it.x * ux / 4.0), r.left) << it.id;
    EXPECT_EQ(Px(it.y * uy / 8.0), r.top) << it.id;
    // Width and height are rounded on their own, not taken between rounded edges. For 1003 at a
    // base width of 6, 101 units are 151.5 and give 152, whereas its edges, 182 and 333, lie only
    // 151 apart.
    EXPECT_EQ(Px(it.cx * ux / 4.0), r.right - r.left) << it.id;
    EXPECT_EQ(Px(it.cy * uy / 8.0), r.bottom - r.top) << it.id;
    EXPECT_EQ(font, FontOf(::GetDlgItem(dlg, it.id))) << it.id;
  }
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, ScaleChangesTheHeight) {
  HWND dlg = MakeDialog(kDlgExtended);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 144.0));
  EXPECT_EQ(-16, LogFontOf(scaler.m_hFont).lfHeight);  // 8 * 144 / 72 = 16
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, OnlyControlsOutOfPlaceAreMoved) {
  HWND dlg = MakeDialog(kDlgExtended);
  {
    // Every control at the scale's place (sizes and places stay after a restore).
    CDialogFontScaler first;
    ASSERT_TRUE(first.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  }
  // Read after the first record has placed the controls, so this is the place the second Apply has
  // to bring 1003 back to.
  const RECT home = ChildRect(dlg, 1003);
  ::SetWindowPos(::GetDlgItem(dlg, 1003), nullptr, home.left + 7, home.top + 5, 20, 9, SWP_NOZORDER | SWP_NOACTIVATE);
  std::vector<HWND> controls;
  for (int id : {1001, 1002, 1003, 1004}) controls.push_back(::GetDlgItem(dlg, id));
  CDialogFontScaler scaler;
  {
    // Made after the test has displaced 1003 itself, so that this move is not counted.
    testsupport::MoveCounter counter(controls);
    ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
    for (HWND c : controls) {
      // One move for 1003 although both its place and its size are wrong: the two are set in a
      // single step. The controls already in place get none.
      EXPECT_EQ(c == ::GetDlgItem(dlg, 1003) ? 1 : 0, counter.Moves(c)) << ::GetDlgCtrlID(c);
      // Moved or not, each control has the scaler's font.
      EXPECT_EQ(scaler.m_hFont, FontOf(c)) << ::GetDlgCtrlID(c);
    }
  }
  const RECT back = ChildRect(dlg, 1003);
  EXPECT_TRUE(::EqualRect(&home, &back) != FALSE);
  scaler.Restore();
  ::DestroyWindow(dlg);
}

// On a dialog on screen the controls show the new font after Apply and the old one after Restore:
// every control is due for a repaint, though each font is set without asking for one.
TEST_F(ScalerTest, AShownDialogRepaintsEveryControlAfterApplyAndRestore) {
  ::ShowWindow(host, SW_SHOWNOACTIVATE);
  HWND dlg = MakeDialog(kDlgExtended);
  ::ShowWindow(dlg, SW_SHOWNA);
  // Paints only what is already due, since RDW_INVALIDATE is not given. Once it has run, a new
  // update region can come only from the call under test.
  const auto paintAll = [&] {
    ::RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
  };
  // Asks whether an update region exists without validating it. No messages may be pumped between
  // Apply or Restore and this check, because painting would clear the regions.
  const auto expectAllDue = [&](const char* when) {
    EXPECT_TRUE(::GetUpdateRect(dlg, nullptr, FALSE)) << when << ": the dialog";
    for (int id : {1001, 1002, 1003, 1004})
      EXPECT_TRUE(::GetUpdateRect(::GetDlgItem(dlg, id), nullptr, FALSE)) << when << ": " << id;
  };
  paintAll();
  // A control still unpainted from being shown would let the checks after Apply pass without Apply
  // doing anything.
  ASSERT_FALSE(::GetUpdateRect(::GetDlgItem(dlg, 1001), nullptr, FALSE)) << "not painted before the test";
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 144.0));
  expectAllDue("after Apply");
  paintAll();
  scaler.Restore();
  expectAllDue("after Restore");
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, ClassicTemplateSameFontWithoutWeight) {
  HWND dlg = MakeDialog(kDlgClassic);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgClassic, 96.0));
  const HFONT font = scaler.m_hFont;
  const LOGFONTW lf = LogFontOf(font);
  EXPECT_EQ(-11, lf.lfHeight);
  // A classic template stores only a point size and a face name, so the weight stays 0 (no
  // preference), where the extended template gives 400.
  EXPECT_EQ(0, lf.lfWeight);
  EXPECT_EQ(0, lf.lfItalic);
  EXPECT_STREQ(L"Microsoft Sans Serif", lf.lfFaceName);
  // Classic templates are laid out too, with their own item layout.
  int ux = 0, uy = 0;
  Units(dlg, font, &ux, &uy);
  RECT rc;
  ::GetClientRect(dlg, &rc);
  EXPECT_EQ(Px(571 * ux / 4.0), rc.right);
  const RECT r = ChildRect(dlg, 1004);
  EXPECT_EQ(Px(300 * uy / 8.0), r.top);
  EXPECT_EQ(font, FontOf(::GetDlgItem(dlg, 1004)));
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, TemplateWithoutFontUsesTahoma) {
  HWND dlg = MakeDialog(kDlgNoFont);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgNoFont, 96.0));
  const LOGFONTW lf = LogFontOf(scaler.m_hFont);
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1001)));
  // The height matches that of the 8-point templates at 96, so the fallback is Tahoma at 8 points
  // and normal weight.
  EXPECT_EQ(-11, lf.lfHeight);
  EXPECT_EQ(400, lf.lfWeight);
  EXPECT_STREQ(L"Tahoma", lf.lfFaceName);
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, TopLevelDialogClientTakesTheTemplateSize) {
  HWND dlg = MakeDialog(kDlgPopup);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgPopup, 96.0));
  int ux = 0, uy = 0;
  Units(dlg, scaler.m_hFont, &ux, &uy);
  RECT rc;
  ::GetClientRect(dlg, &rc);
  // The template size is that of the client area; caption and border come on top of it. At a base
  // width of 6 the 300 units are 450 px.
  EXPECT_EQ(Px(300 * ux / 4.0), rc.right);
  EXPECT_EQ(Px(200 * uy / 8.0), rc.bottom);
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, RunTimeChildBetweenTemplateControlsIsLeftAlone) {
  HWND dlg = MakeDialog(kDlgExtended);
  // Id 5555 is not in the template. Placed after 1001, this window stands where a walk pairing
  // children with template items one for one would expect 1002.
  HWND extra = ::CreateWindowExW(0, L"STATIC", L"extra", WS_CHILD, 3, 4, 55, 66, dlg,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(5555)), nullptr, nullptr);
  ASSERT_NE(nullptr, extra);
  // In Z order right after the first template control.
  ::SetWindowPos(extra, ::GetDlgItem(dlg, 1001), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const HFONT extraFont = reinterpret_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT));
  ::SendMessageW(extra, WM_SETFONT, reinterpret_cast<WPARAM>(extraFont), FALSE);

  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  EXPECT_EQ(extraFont, FontOf(extra));
  const RECT r = ChildRect(dlg, 5555);
  EXPECT_EQ(3, r.left);
  EXPECT_EQ(4, r.top);
  EXPECT_EQ(55, r.right - r.left);
  // The controls after it were still found.
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1002)));
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1004)));
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, MissingControlStopsTheWalk) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(::GetDlgItem(dlg, 1004));
  const RECT before = ChildRect(dlg, 1004);
  ::DestroyWindow(::GetDlgItem(dlg, 1002));
  CDialogFontScaler scaler;
  // A missing control is not a failure: Apply still returns TRUE and has made its font. Controls
  // before the gap are handled, while 1004 after it keeps its font and place.
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1001)));
  EXPECT_EQ(original, FontOf(::GetDlgItem(dlg, 1004)));
  const RECT after = ChildRect(dlg, 1004);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
  scaler.Restore();
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, ApplyTwiceRestoresFirst) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(dlg);
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  const HFONT first = scaler.m_hFont;
  // The static form takes the record as its first argument. Since the record is already applied,
  // the earlier font has to be given back and deleted before the new one is remembered.
  ASSERT_TRUE(CDialogFontScaler::Apply(&scaler, ::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  EXPECT_NE(first, scaler.m_hFont);
  EXPECT_EQ(0u, ::GetObjectType(first));  // deleted
  // The second application remembers the original font, not the first application's.
  EXPECT_EQ(original, scaler.m_hOldFont);
  EXPECT_EQ(scaler.m_hFont, FontOf(::GetDlgItem(dlg, 1003)));
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, RestoreGivesBackFontsAndDeletesTheCreatedOne) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(dlg);
  const HFONT childOriginal = FontOf(::GetDlgItem(dlg, 1003));
  CDialogFontScaler scaler;
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  const HFONT created = scaler.m_hFont;
  RECT sized;
  ::GetClientRect(dlg, &sized);
  scaler.Restore();
  EXPECT_FALSE(scaler.IsApplied());
  EXPECT_EQ(original, FontOf(dlg));
  EXPECT_EQ(original, FontOf(::GetDlgItem(dlg, 1003)));
  EXPECT_EQ(childOriginal, original);
  // GetObjectType returns 0 for a handle that no longer names a GDI object, which is how these
  // tests see that a font was deleted.
  EXPECT_EQ(0u, ::GetObjectType(created));
  RECT after;
  ::GetClientRect(dlg, &after);
  EXPECT_EQ(sized.right, after.right);  // sizes stay
  scaler.Restore();                     // idle: nothing
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, TwoRecordsOnOneWindowRestoreInReverse) {
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(::GetDlgItem(dlg, 1001));
  {
    // A second record with another template (holding control 1001 only) on the same window.
    CDialogFontScaler outer;
    CDialogFontScaler inner;
    ASSERT_TRUE(outer.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
    // This template covers 1001 only, so 1001 changes to the inner font while 1002 goes on using
    // the outer one.
    ASSERT_TRUE(inner.Apply(::GetModuleHandleW(nullptr), dlg, kDlgNoFont, 96.0));
    EXPECT_EQ(inner.m_hFont, FontOf(::GetDlgItem(dlg, 1001)));
    EXPECT_EQ(outer.m_hFont, FontOf(::GetDlgItem(dlg, 1002)));
    inner.Restore();
    // Restoring the inner record must leave alone both the controls outside its template and the
    // outer font, which 1002 still draws with.
    EXPECT_EQ(outer.m_hFont, FontOf(::GetDlgItem(dlg, 1002)));
    EXPECT_NE(0u, ::GetObjectType(outer.m_hFont));
    // outer is restored by its destructor.
  }
  for (int id : {1001, 1002, 1003, 1004}) EXPECT_EQ(original, FontOf(::GetDlgItem(dlg, id))) << id;
  ::DestroyWindow(dlg);
}

TEST_F(ScalerTest, IdleAndFailedRecords) {
  { CDialogFontScaler idle; }  // destruction of an idle record does nothing
  HWND dlg = MakeDialog(kDlgExtended);
  const HFONT original = FontOf(dlg);
  CDialogFontScaler scaler;
  // No template has the id 777. The record stays idle and the dialog untouched, and the same
  // record can still be applied further down.
  EXPECT_FALSE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, 777, 96.0));
  EXPECT_FALSE(scaler.IsApplied());
  EXPECT_EQ(original, FontOf(dlg));
  EXPECT_FALSE(scaler.Apply(::GetModuleHandleW(nullptr), nullptr, kDlgExtended, 96.0));
  // A window destroyed before the record: restoring only frees the font.
  ASSERT_TRUE(scaler.Apply(::GetModuleHandleW(nullptr), dlg, kDlgExtended, 96.0));
  const HFONT created = scaler.m_hFont;
  ::DestroyWindow(dlg);
  scaler.Restore();
  EXPECT_EQ(0u, ::GetObjectType(created));
}

// The way the panels and pages hold a record: a framework dialog applying it in OnInitDialog
// with the module that holds its template, restoring it in its destructor.
class ScaledPage : public CDialog {
 public:
  ScaledPage() : CDialog(kDlgExtended) {}
  ~ScaledPage() override {
    // Restored while the window still exists, so the controls get their old font back before the
    // created one is deleted. The member's own destructor runs only after this body, when the
    // window is gone.
    m_scaler.Restore();
    DestroyWindow();
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    const UINT id = kDlgExtended;
    // The template need not lie in the executable, so the module is looked up by resource id. The
    // base class has run first.
    m_scaler.Apply(AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_DIALOG), m_hWnd, id, 96.0);
    return TRUE;
  }
  CDialogFontScaler m_scaler;
};

TEST_F(ScalerTest, FrameworkDialogAppliesInInitDialog) {
  CWnd* parent = CWnd::FromHandle(host);
  HFONT created = nullptr;
  {
    ScaledPage page;
    // Create sends WM_INITDIALOG before it returns, so the scaler is already applied on the next
    // line.
    ASSERT_TRUE(page.Create(kDlgExtended, parent));
    ASSERT_TRUE(page.m_scaler.IsApplied());
    created = page.m_scaler.m_hFont;
    EXPECT_EQ(-11, LogFontOf(created).lfHeight);
    for (int id : {1001, 1002, 1003, 1004}) EXPECT_EQ(created, FontOf(::GetDlgItem(page.m_hWnd, id))) << id;
    int ux = 0, uy = 0;
    Units(page.m_hWnd, created, &ux, &uy);
    RECT rc;
    page.GetClientRect(&rc);
    EXPECT_EQ(Px(571 * ux / 4.0), rc.right);
    EXPECT_EQ(Px(364 * uy / 8.0), rc.bottom);
  }
  EXPECT_EQ(0u, ::GetObjectType(created));
}

// Builds an extended header by hand: style, size, font.
std::vector<BYTE> ExtendedHeader(DWORD style, WORD point, WORD weight, BYTE italic, const wchar_t* face) {
  std::vector<BYTE> b;
  // Template words are stored low byte first: 700 is 0x02BC and goes in as BC, 02. The 32-bit form
  // below writes the low word first in the same way.
  auto w16 = [&](WORD v) {
    b.push_back(static_cast<BYTE>(v & 0xFF));
    b.push_back(static_cast<BYTE>(v >> 8));
  };
  auto w32 = [&](DWORD v) {
    w16(static_cast<WORD>(v & 0xFFFF));
    w16(static_cast<WORD>(v >> 16));
  };
  // Version 1 followed by 0xFFFF marks an extended template; a classic one begins directly with
  // its style.
  w16(1);
  w16(0xFFFF);
  w32(0);      // help id
  w32(0);      // ex style
  w32(style);  // style
  w16(0);      // items
  w16(0);
  w16(0);
  w16(120);  // cx
  w16(80);   // cy
  // 0xFFFF says that an ordinal follows instead of a name. A single 0 here would mean no menu, as
  // the 0 for the class below means the default dialog class.
  w16(0xFFFF);  // menu by ordinal
  w16(7);
  w16(0);   // class
  w16('T');  // title
  w16(0);
  // The font fields belong in the header only when the style has DS_SETFONT, so callers must pass
  // that flag. Italic and character set are one byte each, which keeps the face name on a word
  // boundary.
  w16(point);
  w16(weight);
  b.push_back(italic);
  b.push_back(1);
  for (const wchar_t* p = face; *p; ++p) w16(static_cast<WORD>(*p));
  w16(0);
  return b;
}

TEST(DialogTemplate, HeaderFields) {
  DialogTemplateFont f;
  std::vector<BYTE> t = ExtendedHeader(DS_SETFONT | WS_CHILD, 9, 700, 1, L"Arial");
  ASSERT_TRUE(CDialogFontScaler::ReadTemplateFont(t.data(), t.size(), &f));
  EXPECT_TRUE(f.bExtended);
  EXPECT_TRUE(f.bHasMenu);
  EXPECT_EQ(120, f.cx);
  EXPECT_EQ(80, f.cy);
  EXPECT_EQ(9, f.nPointSize);
  EXPECT_EQ(700, f.nWeight);
  EXPECT_EQ(1, f.bItalic);
  EXPECT_EQ(L"Arial", f.strFace);

  // A negative point size counts as its negation.
  t = ExtendedHeader(DS_SETFONT, static_cast<WORD>(-8), 400, 0, L"Arial");
  // As a WORD, -8 is 0xFFF8, or 65528, so the reader has to take the field as signed to arrive at
  // 8.
  ASSERT_TRUE(CDialogFontScaler::ReadTemplateFont(t.data(), t.size(), &f));
  EXPECT_EQ(8, f.nPointSize);

  // Cut short anywhere: refused, never read past the end.
  t = ExtendedHeader(DS_SETFONT, 8, 400, 0, L"Microsoft Sans Serif");
  // Tries each length from 0 to one byte short of the whole. The longest cuts only into the face
  // name's closing zero, so a name without its full terminator is refused too.
  for (size_t n = 0; n < t.size(); ++n) {
    DialogTemplateFont g;
    EXPECT_FALSE(CDialogFontScaler::ReadTemplateFont(t.data(), n, &g)) << n;
  }
  // A null template is refused even when the size given with it is not zero.
  EXPECT_FALSE(CDialogFontScaler::ReadTemplateFont(nullptr, 10, &f));
}

}  // namespace
