// Cell statics of the panel screens on one test dialog: text static, cell table, work-coordinate
// table, program-directory header, setting-switch table and title cells.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CoordinateStatic.h"
#include "HeadStatic.h"
#include "KovCoordinateStatic.h"
#include "SetIndexStatic.h"
#include "TitleStatic.h"
#include "VantorBaseStatic.h"
#include "testsupport.h"

namespace {

// The tests compare these values for exact equality with captured pixels, so a colour that is off
// by one step in one channel counts as different.
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// FALSE leaves messages to the dialog's default handling; for WM_INITDIALOG it also keeps the
// system from setting the keyboard focus while the controls are being attached.
INT_PTR CALLBACK DlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? FALSE : FALSE; }

// One captured client area, stored row by row from the top without padding: pixel (x, y) is
// element y * w + x.
struct Shot {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  // Captured pixels hold red in bits 16 to 23, while a COLORREF holds it in the low byte, so the
  // channels are swapped here: 0x00FF0000 becomes RGB(255, 0, 0). The coordinates are not checked
  // and must lie inside the capture.
  COLORREF At(int x, int y) const {
    const DWORD v = px[static_cast<size_t>(y) * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // Counts the pixels in r that equal c, or those that differ from it when equal is false. The
  // right and bottom edges are exclusive and cut to the capture; left and top are used as given
  // and must not be negative.
  int Count(const RECT& r, COLORREF c, bool equal) const {
    int n = 0;
    for (int y = r.top; y < r.bottom && y < h; ++y)
      for (int x = r.left; x < r.right && x < w; ++x)
        if ((At(x, y) == c) == equal) ++n;
    return n;
  }
  int CountNot(const RECT& r, COLORREF c) const { return Count(r, c, false); }
};

// A failed capture is reported without ending the test, so the caller still gets a Shot, whose
// contents then mean nothing.
Shot Take(HWND h) {
  Shot s;
  EXPECT_TRUE(testsupport::CaptureClient(h, s.w, s.h, s.px));
  return s;
}

// Counts the paints a widget receives.
template <class Base>
class Counted : public Base {
 public:
  int paints = 0;

 protected:
  // The count goes up before the base class handles the message. Windows merges pending
  // invalidations into one WM_PAINT, so this counts real paints and not requests for them.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++paints;
    return Base::WindowProc(message, wParam, lParam);
  }
};

// True only when f throws CInvalidArgException. No exception and other MFC exceptions both give
// false; an exception outside the CException family passes through to the test framework.
template <class F>
bool ThrowsInvalidArg(F f) {
  // MFC exceptions are thrown as pointers, so each handler releases its object with Delete(). The
  // derived type must be caught first, because the CException handler would take it too.
  try {
    f();
  } catch (CInvalidArgException* e) {
    e->Delete();
    return true;
  } catch (CException* e) {
    e->Delete();
  }
  return false;
}

bool SameRect(const RECT& a, int l, int t, int r, int b) {
  return a.left == l && a.top == t && a.right == r && a.bottom == b;
}

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it, with the actual edges. It evaluates rc several times, so pass an expression without side
// effects.
#define EXPECT_RECT(rc, l, t, r, b) \
  EXPECT_TRUE(SameRect(rc, l, t, r, b)) << (rc).left << "," << (rc).top << "," << (rc).right << "," << (rc).bottom

class StaticsTest : public ::testing::Test {
 protected:
  // Builds the dialog for each test anew. A fatal failure here skips the test body but still runs
  // TearDown.
  void SetUp() override {
    dlg = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(100), nullptr, DlgProc, 0);
    ASSERT_NE(nullptr, dlg);
    ::SetWindowPos(dlg, HWND_TOP, 0, 0, 760, 560, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Without antialiasing the glyph pixels have exactly the text colour, which the tests rely on
    // when they count pixels of one colour.
    font.Attach(::CreateFontW(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                              L"Arial"));
    // The blink phases are static and outlast a test. Both start at 0 here, since the blink tests
    // expect the first tick to show the normal colour and leave phase 1.
    CKovCoordinateStatic::s_bBlinkPhase = 0;
    CVantorBaseStatic::s_bBlinkPhase = 0;
  }
  void TearDown() override {
    // dlg is null when SetUp could not create it. Widgets that are locals of a test body are
    // already destroyed by now, while their parent dialog still existed.
    if (dlg) ::DestroyWindow(dlg);
    testsupport::PumpMessages();
  }
  // Places control id at (x, y) with the given client size and attaches w to it.
  HWND Attach(CWnd& w, int id, int x, int y, int cx, int cy) {
    // The control is moved and sized before it is subclassed, so the widget does not see the size
    // messages of this step.
    HWND h = ::GetDlgItem(dlg, id);
    EXPECT_NE(nullptr, h);
    ::SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(w.SubclassWindow(h));
    return h;
  }
  // A cell table of rows x cols equal cells on control 1002 (200 x 30), in the test's font.
  HWND Table(CKovCoordinateStatic& k, int rows, int cols) {
    // The client rectangle and the image must exist before the grid is built and drawn. With 3
    // rows and 2 columns the cells are 100 x 10, with 1 row and 2 columns 100 x 30.
    HWND h = Attach(k, 1002, 0, 0, 200, 30);
    k.m_pFont = &font;
    k.m_rcClient = RECT{0, 0, 200, 30};
    k.CreateMemoryDC(k.m_rcClient);
    k.BuildEqualGrid(rows, cols);
    return h;
  }

  HWND dlg = nullptr;
  // Widgets keep only a pointer to this font, so it has to outlive them. As a member of the base
  // fixture it is destroyed after test locals and after members of derived fixtures.
  CFont font;
};

// ---- title cells ------------------------------------------------------------------------

TEST_F(StaticsTest, TitleCellsFromFractions) {
  CTitleStatic t;
  HWND h = Attach(t, 1007, 10, 400, 100, 20);
  t.m_crBackground = kBlue;
  // The expected edges fit an inner width of 98, the field less one pixel on each side: the shares
  // are 49, 24 and 24, and each cell gives up its last pixel as a gap. The first cell thus runs
  // from 1 to 49, the second from 50 to 73.
  t.LayoutCells({0.5, 0.25, 0.25});
  ASSERT_EQ(3, t.m_cells.GetSize());
  EXPECT_RECT(t.m_cells[0].rect, 1, 1, 49, 19);
  EXPECT_RECT(t.m_cells[1].rect, 50, 1, 73, 19);
  EXPECT_RECT(t.m_cells[2].rect, 74, 1, 97, 19);
  EXPECT_EQ(kBlue, t.m_cells[1].crBack);
  for (INT_PTR i = 0; i < 3; ++i) t.m_cells[i].crBack = kRed;
  Shot s = Take(h);
  // Right edges are exclusive, so x = 49, 73 and 97 are gaps in the background colour, and 48, 72
  // and 96 are the last pixels of the cells.
  for (int x : {0, 49, 73, 97, 98, 99}) EXPECT_EQ(kBlue, s.At(x, 10)) << x;
  for (int x : {1, 48, 50, 72, 74, 96}) EXPECT_EQ(kRed, s.At(x, 10)) << x;
  EXPECT_EQ(kBlue, s.At(10, 0));
  EXPECT_EQ(kBlue, s.At(10, 19));

  t.SetCellText(1, L"O0001");
  EXPECT_EQ(CString(L"O0001"), t.m_cells[1].text);
  // Index 3 equals the number of cells and is the first one past the end.
  EXPECT_TRUE(ThrowsInvalidArg([&] { t.SetCellText(3, L"x"); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { t.SetCellText(-1, L"x"); }));
}

TEST_F(StaticsTest, TitleWithoutCellsPaintsOnlyItsBackground) {
  CTitleStatic t;
  HWND h = Attach(t, 1007, 10, 400, 100, 20);
  t.m_crBackground = kBlue;
  t.LayoutCells({});
  EXPECT_EQ(0, t.m_cells.GetSize());
  // With an empty layout an index is ignored instead of refused, so callers may set texts before
  // any cells are laid out.
  EXPECT_FALSE(ThrowsInvalidArg([&] { t.SetCellText(5, L"x"); }));
  Shot s = Take(h);
  EXPECT_EQ(0, s.CountNot(RECT{0, 0, 100, 20}, kBlue));
}

// A run changes cells many times a frame: a change invalidates (the window paints once, when its
// thread is free), a text set again that looks the same invalidates nothing, and a new colour or
// a new image draws it again.
TEST_F(StaticsTest, CellsRepaintByInvalidationAndUnchangedOnesNotAtAll) {
  // Both widgets go through the same steps by way of two callbacks: set changes a text through the
  // widget's method, and recolour writes the colour field directly, which takes effect with the
  // next set.
  Counted<CKovCoordinateStatic> k;
  HWND hk = Table(k, 1, 2);
  Counted<CTitleStatic> t;
  HWND ht = Attach(t, 1007, 10, 400, 100, 20);
  t.m_pFont = &font;
  t.m_crBackground = kBlue;
  t.LayoutCells({0.5, 0.5});
  struct Widget {
    const char* name;
    HWND h;
    int* paints;
    std::function<void(const wchar_t*)> set;
    std::function<void(COLORREF)> recolour;
    // Lies one pixel or more inside the first cell, so borders and gaps do not count as cell
    // colour.
    RECT cell;
  } widgets[] = {
      {"cell table", hk, &k.paints, [&](const wchar_t* x) { k.SetCellText(x, 0, 0); },
       [&](COLORREF c) { k.Cell(0, 0).crBack = c; }, RECT{2, 2, 98, 28}},
      {"title cells", ht, &t.paints, [&](const wchar_t* x) { t.SetCellText(0, x); },
       [&](COLORREF c) { t.m_cells[0].crBack = c; }, RECT{2, 2, 48, 18}},
  };
  auto invalid = [](HWND h) { return ::GetUpdateRect(h, nullptr, FALSE) != FALSE; };
  for (Widget& w : widgets) {
    SCOPED_TRACE(w.name);
    // Brings the widget to a known text with nothing left to paint; paints up to this point are
    // then taken out of the count.
    w.set(L"0.000");
    testsupport::PumpMessages();
    *w.paints = 0;
    wchar_t text[16];
    // The texts run from 0.001 to 0.050, so each call is a real change. No messages are pumped in
    // the loop, and a paint counted after it could only have been made inside set.
    for (int i = 1; i <= 50; ++i) {
      swprintf(text, 16, L"%d.%03d", i / 1000, i % 1000);
      w.set(text);
    }
    EXPECT_EQ(0, *w.paints) << "painted at once";
    EXPECT_TRUE(invalid(w.h));
    testsupport::PumpMessages();
    EXPECT_EQ(1, *w.paints) << "fifty changes, one paint";
    EXPECT_FALSE(invalid(w.h));
    // The buffer still holds 0.050, the text already shown.
    w.set(text);
    EXPECT_FALSE(invalid(w.h)) << "the same text invalidated the cell";
    // The same text in a new colour is a change.
    w.recolour(kRed);
    w.set(text);
    EXPECT_TRUE(invalid(w.h));
    Shot s = Take(w.h);
    EXPECT_GT(s.Count(w.cell, kRed, true), 0);
  }
  // A new image holds nothing of what the old one showed: the same text is drawn again.
  k.CreateMemoryDC(k.m_rcClient);
  // Clears whatever is still waiting to be painted, so an invalid area seen below comes from the
  // SetCellText call.
  testsupport::PumpMessages();
  k.SetCellText(k.GetCellText(0, 0), 0, 0);
  EXPECT_TRUE(invalid(hk));
  Shot s = Take(hk);
  EXPECT_GT(s.CountNot(RECT{2, 2, 98, 28}, kBlack), 0);
}

// ---- cell table -------------------------------------------------------------------------

TEST_F(StaticsTest, GridRectanglesAndStripBeyondTheFractions) {
  CKovCoordinateStatic k;
  HWND h = Attach(k, 1002, 0, 0, 200, 40);
  RECT rc{0, 0, 200, 40};
  k.m_rcClient = rc;
  k.CreateMemoryDC(rc);
  // Of 200 pixels the columns take 100, 50 and 40, which leaves a strip from 190 to 200. The 4
  // rows are 40 / 4 = 10 high.
  k.BuildGrid({0.5f, 0.25f, 0.2f}, 4);
  ASSERT_EQ(4u, k.m_rows.size());
  EXPECT_RECT(k.m_rows[0][0].rect, 0, 0, 100, 10);
  EXPECT_RECT(k.m_rows[0][1].rect, 100, 0, 150, 10);
  EXPECT_RECT(k.m_rows[3][2].rect, 150, 30, 190, 40);
  EXPECT_EQ(UINT(DT_CENTER), k.m_rows[1][1].format);
  for (auto& row : k.m_rows)
    for (auto& cell : row) cell.crBack = kRed;
  // The colours were written straight into the cells, so the image has to be redrawn before they
  // can show. The strip belongs to no cell and stays green.
  k.PaintAll(&k.m_memDC);
  Shot s = Take(h);
  EXPECT_EQ(kRed, s.At(189, 35));
  EXPECT_EQ(kGreen, s.At(190, 35));
  EXPECT_EQ(kGreen, s.At(199, 5));

  // A second build appends rows over the first ones.
  k.BuildGrid({1.0f}, 2);
  ASSERT_EQ(6u, k.m_rows.size());
  EXPECT_RECT(k.m_rows[4][0].rect, 0, 0, 200, 20);
}

TEST_F(StaticsTest, FramedEqualGridMergedHeadingAndRelayout) {
  CKovCoordinateStatic k;
  HWND h = Attach(k, 1003, 0, 50, 200, 40);
  // The frame and the merged heading change the cell rectangles, so both flags are set before the
  // grid is built.
  k.m_bFramed = true;
  k.m_bMergeFirstRow = true;
  k.m_crBackground = kBlue;
  RECT rc{0, 0, 200, 40};
  k.m_rcClient = rc;
  k.CreateMemoryDC(rc);
  k.BuildEqualGrid(3, 4);  // inner 196 x 36: cells 49 x 12 from (2, 2)
  ASSERT_EQ(3u, k.m_rows.size());
  // The heading's first cell spans the inner width from 2 to 198; the others in that row stay in
  // place with empty rectangles, so column numbers do not shift.
  EXPECT_RECT(k.m_rows[0][0].rect, 2, 2, 198, 14);
  EXPECT_RECT(k.m_rows[0][1].rect, 0, 0, 0, 0);
  EXPECT_RECT(k.m_rows[1][0].rect, 2, 14, 51, 26);
  EXPECT_RECT(k.m_rows[2][3].rect, 149, 26, 198, 38);
  Shot s = Take(h);
  // The outline lies one pixel inside the client edge, white at the left and top and dark grey at
  // the right and bottom. The outermost pixel keeps the background.
  EXPECT_EQ(kWhite, s.At(1, 20));
  EXPECT_EQ(kWhite, s.At(20, 1));
  EXPECT_EQ(RGB(0x40, 0x40, 0x40), s.At(198, 20));
  EXPECT_EQ(RGB(0x40, 0x40, 0x40), s.At(20, 38));
  EXPECT_EQ(kBlue, s.At(0, 0));
  EXPECT_EQ(kBlue, s.At(100, 20));

  // Texts stay, the merged heading gets its cells back.
  k.SetCellText(L"abc", 1, 1);
  ::SetWindowPos(h, nullptr, 0, 0, 300, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT wide{0, 0, 300, 40};
  k.m_rcClient = wide;
  k.CreateMemoryDC(wide);
  // The new client rectangle and image must be in place first. The inner width is now 296, so two
  // halves of 148 give 2 to 150 and 150 to 298; cells beyond the given fractions keep the
  // rectangle they had.
  k.RelayoutColumns({0.5f, 0.5f});
  EXPECT_RECT(k.m_rows[0][0].rect, 2, 2, 150, 14);
  EXPECT_RECT(k.m_rows[0][1].rect, 150, 2, 298, 14);
  EXPECT_RECT(k.m_rows[0][2].rect, 0, 0, 0, 0);
  EXPECT_RECT(k.m_rows[1][3].rect, 149, 14, 198, 26);  // no fraction for it
  EXPECT_EQ(CString(L"abc"), k.GetCellText(1, 1));
}

// A cell merged down over the rows below it, and the outline drawn into the image.
TEST_F(StaticsTest, MergeDownAndFrameOutline) {
  CKovCoordinateStatic k;
  HWND h = Attach(k, 1003, 0, 50, 200, 40);
  k.m_crBackground = kBlue;
  RECT rc{0, 0, 200, 40};
  k.m_rcClient = rc;
  k.CreateMemoryDC(rc);
  k.BuildEqualGrid(4, 2);  // cells 100 x 10
  // The cell is stretched to the bottom of the last row, 40, and the cells below it in that column
  // get empty rectangles. The other column is not touched.
  k.MergeDown(1, 0);
  EXPECT_RECT(k.m_rows[1][0].rect, 0, 10, 100, 40);
  EXPECT_RECT(k.m_rows[2][0].rect, 0, 0, 0, 0);
  EXPECT_RECT(k.m_rows[3][0].rect, 0, 0, 0, 0);
  EXPECT_RECT(k.m_rows[2][1].rect, 100, 20, 200, 30);
  k.MergeDown(3, 1);  // the last row: only its own edge, which it already has
  EXPECT_RECT(k.m_rows[3][1].rect, 100, 30, 200, 40);
  EXPECT_TRUE(ThrowsInvalidArg([&] { k.MergeDown(4, 0); }));
  // The cells reach the client edges, so they are painted before the outline; the other way round
  // they would cover it. DrawFrame changes only the image, hence the invalidation that follows.
  k.PaintAll(&k.m_memDC);
  k.DrawFrame(kWhite);
  ::InvalidateRect(h, nullptr, FALSE);
  Shot s = Take(h);
  EXPECT_EQ(kWhite, s.At(0, 20));
  EXPECT_EQ(kWhite, s.At(199, 20));
  EXPECT_EQ(kWhite, s.At(100, 0));
  EXPECT_EQ(kWhite, s.At(100, 39));
  EXPECT_EQ(kBlue, s.At(100, 20));
}

TEST_F(StaticsTest, SetTextMessageAddressesCells) {
  CKovCoordinateStatic k;
  HWND h = Table(k, 3, 2);
  EXPECT_EQ(0, ::SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"A")));
  // wParam carries the row in its low word and the column in its high word: 2 | (1 << 16) is row
  // 2, column 1.
  EXPECT_EQ(0, ::SendMessageW(h, WM_SETTEXT, 2 | (1 << 16), reinterpret_cast<LPARAM>(L"B")));
  EXPECT_EQ(CString(L"A"), k.GetCellText(0, 0));
  EXPECT_EQ(CString(L"B"), k.GetCellText(2, 1));
  EXPECT_EQ(CString(), k.GetCellText(2, 0));
  wchar_t buf[16] = L"?";
  ::GetWindowTextW(h, buf, 16);
  EXPECT_STREQ(L"", buf);  // the window's own text never changes

  // Addresses outside the table are dropped by the window procedure.
  EXPECT_EQ(0, ::SendMessageW(h, WM_SETTEXT, 5, reinterpret_cast<LPARAM>(L"C")));
  EXPECT_EQ(0, ::SendMessageW(h, WM_SETTEXT, 0 | (7 << 16), reinterpret_cast<LPARAM>(L"C")));
  // A null text for an existing cell is dropped too, and the cell stays empty.
  EXPECT_EQ(0, ::SendMessageW(h, WM_SETTEXT, 1, 0));
  EXPECT_EQ(CString(), k.GetCellText(1, 0));
  // Direct calls throw for the same kind of address that the message ignores, since an exception
  // must not leave through the window procedure.
  EXPECT_TRUE(ThrowsInvalidArg([&] { k.SetCellText(L"x", 9, 0); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { k.GetCellText(0, 9); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { k.SetCellBlink(0, 2, true); }));

  // A row without cells ignores texts and reads empty.
  k.m_rows.emplace_back();
  EXPECT_FALSE(ThrowsInvalidArg([&] { k.SetCellText(L"x", 3, 0); }));
  EXPECT_EQ(CString(), k.GetCellText(3, 5));

  // The text is drawn into the image at once.
  Shot s = Take(h);
  EXPECT_GT(s.CountNot(RECT{0, 0, 100, 10}, kGreen), 0);
  EXPECT_EQ(0, s.CountNot(RECT{100, 0, 200, 10}, kGreen));
  // An empty text must wipe the old glyphs: the cell is filled with its background again.
  k.SetCellText(L"", 0, 0);
  s = Take(h);
  EXPECT_EQ(0, s.CountNot(RECT{0, 0, 100, 10}, kGreen));
}

TEST_F(StaticsTest, BlinkTimerStartStopAndSharedPhase) {
  CKovCoordinateStatic a, b;
  HWND ha = Attach(a, 1002, 0, 0, 200, 40);
  HWND hb = Attach(b, 1003, 0, 50, 200, 40);
  for (CKovCoordinateStatic* k : {&a, &b}) {
    k->m_pFont = &font;
    k->m_crText = kBlack;
    RECT rc{0, 0, 200, 40};
    k->m_rcClient = rc;
    k->CreateMemoryDC(rc);
    k->BuildEqualGrid(2, 2);
    k->SetCellText(L"888", 1, 1);
    k->SetCellText(L"888", 0, 1);
  }
  // A colour that no code under test sets, so a cell that still holds it has not been recoloured.
  const COLORREF sentinel = RGB(1, 2, 3);
  a.m_rows[0][0].crText = sentinel;
  a.SetCellBlink(0, 0, false);  // before any start: nothing, not even a recolour
  EXPECT_EQ(sentinel, a.m_rows[0][0].crText);
  EXPECT_EQ(0u, a.m_nBlinkTimerId);

  // Starting shows the blink colour at once, without waiting for a tick. Ticks are then sent by
  // hand, which makes the order of the phase changes exact.
  a.SetCellBlink(1, 1, true);
  EXPECT_EQ(1u, a.m_nBlinkTimerId);
  EXPECT_EQ(kRed, a.m_rows[1][1].crText);
  Shot s = Take(ha);
  EXPECT_GT(s.Count(RECT{100, 20, 200, 40}, kRed, true), 0);

  ::SendMessageW(ha, WM_TIMER, 1, 0);  // phase 0: normal colour, phase becomes 1
  EXPECT_EQ(kBlack, a.m_rows[1][1].crText);
  EXPECT_EQ(1, CKovCoordinateStatic::s_bBlinkPhase);
  b.SetCellBlink(0, 1, true);
  ::SendMessageW(hb, WM_TIMER, 1, 0);  // B sees A's flip: blink colour, phase back to 0
  EXPECT_EQ(kRed, b.m_rows[0][1].crText);
  ::SendMessageW(ha, WM_TIMER, 1, 0);  // so A shows the normal colour twice running
  EXPECT_EQ(kBlack, a.m_rows[1][1].crText);
  ::SendMessageW(ha, WM_TIMER, 2, 0);  // other timers only reach the default processing
  EXPECT_EQ(kBlack, a.m_rows[1][1].crText);
  // Ends B's timer, so the real ticks awaited below come from A alone.
  b.SetCellBlink(0, 1, false);

  // Stopping another cell recolours it and leaves the timer running.
  a.SetCellBlink(0, 0, false);
  EXPECT_EQ(kBlack, a.m_rows[0][0].crText);
  EXPECT_EQ(1u, a.m_nBlinkTimerId);
  // Either phase overwrites the sentinel, so the wait ends at the next tick whichever colour it
  // brings.
  a.m_rows[1][1].crText = sentinel;
  testsupport::PumpUntil([&] { return a.m_rows[1][1].crText != sentinel; });  // the blink timer's next tick
  EXPECT_NE(sentinel, a.m_rows[1][1].crText);

  a.SetCellBlink(1, 1, false);
  // The id tells three states apart: 0 before any start, 1 while the timer runs, -1 after a stop.
  EXPECT_EQ(static_cast<UINT_PTR>(-1), a.m_nBlinkTimerId);
  EXPECT_EQ(kBlack, a.m_rows[1][1].crText);
  s = Take(ha);
  EXPECT_EQ(0, s.Count(RECT{100, 20, 200, 40}, kRed, true));
  EXPECT_GT(s.Count(RECT{100, 20, 200, 40}, kBlack, true), 0);
  // A tick that arrives after the stop must leave the cell alone.
  a.m_rows[1][1].crText = sentinel;
  ::SendMessageW(ha, WM_TIMER, 1, 0);
  EXPECT_EQ(sentinel, a.m_rows[1][1].crText);
}

TEST_F(StaticsTest, CellIconDrawnAtTheLeftAndOwnedByTheTable) {
  // Held on the heap so that the table can be destroyed at a chosen point, after its window.
  auto k = std::make_unique<CKovCoordinateStatic>();
  HWND h = Attach(*k, 1002, 0, 0, 100, 20);
  RECT rc{0, 0, 100, 20};
  k->m_rcClient = rc;
  k->CreateMemoryDC(rc);
  k->BuildEqualGrid(2, 1);
  // A reference into m_rows: adding rows or cells may invalidate it, and it ends with the table.
  auto& cell = k->m_rows[0][0];
  cell.crBack = kRed;
  cell.pIcon = new CPngBitmap;
  ASSERT_TRUE(cell.pIcon->LoadFromResource(301, nullptr, nullptr));
  // The cell takes over both objects made with new; the test must not delete them.
  cell.pIconDC = new CDC;
  // The icon was put into the cell's fields directly; this call gets the cell drawn with it,
  // though the text stays empty.
  k->SetCellText(L"", 0, 0);
  Shot s = Take(h);
  EXPECT_EQ(kRed, s.At(0, 4));              // the icon's place keeps the cell colour
  EXPECT_EQ(RGB(50, 100, 200), s.At(2, 4)); // drawn at (left + 1, (10 - 2) / 2)
  EXPECT_EQ(kWhite, s.At(1, 5));
  EXPECT_EQ(kBlack, s.At(2, 5));
  // Still red because the icon is transparent at this pixel.
  EXPECT_EQ(kRed, s.At(3, 4));
  EXPECT_EQ(kGreen, s.At(50, 15));
  ::DestroyWindow(h);
  k.reset();  // frees the icon and its DC
}

// ---- work-coordinate table ---------------------------------------------------------------

struct Pos {
  int row, col, page;
};

// Collects each marked cell in row order, so a mark left behind on an old cell shows up as an
// extra entry.
std::vector<std::pair<int, int>> Selected(const CCoordinateStatic& c) {
  std::vector<std::pair<int, int>> out;
  for (int r = 0; r < CCoordinateStatic::kMaxRows; ++r)
    for (INT_PTR j = 0; j < c.m_rows[r].GetSize(); ++j)
      if (c.m_rows[r][j].selected == 1) out.emplace_back(r, static_cast<int>(j));
  return out;
}

class CoordinateTest : public StaticsTest {
 protected:
  void SetUp() override {
    StaticsTest::SetUp();
    h = Attach(c, 1004, 220, 0, 200, 200);
    c.m_crBackground = kWhite;
    c.m_crText = kBlack;
    c.m_pFont = &font;
    c.BuildCells(20, 13, 4);
    // The mark in the cell and the pair m_nSelRow, m_nSelCol describe the same selection and must
    // agree. BuildCells does not set the mark for the test, so both are set here.
    c.m_rows[0][0].selected = 1;
    c.m_nSelRow = c.m_nSelCol = 0;
  }
  void Expect(const Pos& p, const char* what) {
    EXPECT_EQ(p.row, c.m_nSelRow) << what;
    EXPECT_EQ(p.col, c.m_nSelCol) << what;
    EXPECT_EQ(p.page, c.m_nPage) << what;
    // A page is 10 rows of 20 pixels, so page 1 is scrolled by 200.
    EXPECT_EQ(p.page * 200, c.m_nScrollY) << what;
    std::vector<std::pair<int, int>> want{{p.row, p.col}};
    EXPECT_EQ(want, Selected(c)) << what;
  }
  CCoordinateStatic c;
  HWND h = nullptr;
};

TEST_F(CoordinateTest, CellsOfTheTable) {
  EXPECT_EQ(10, c.m_nRowsPerPage);
  EXPECT_EQ(200, c.m_nPageHeight);
  EXPECT_EQ(4, c.m_rows[12].GetSize());
  // Row 13 exists in the fixed row array but has no cells; 13 rows use indices 0 to 12.
  EXPECT_EQ(0, c.m_rows[13].GetSize());
  // Rectangles are positions in the whole table, not on the visible page: row 12 starts at 12 * 20
  // = 240, beyond the 200 pixels of the window.
  EXPECT_RECT(c.m_rows[12][3].rect, 150, 240, 200, 260);
  EXPECT_TRUE(ThrowsInvalidArg([&] { c.BuildCells(20, 16, 4); }));
}

TEST_F(CoordinateTest, MovesAcrossBlocksAndPages) {
  // Selectable cells are columns 0 and 2 of rows 0, 5 and 10. From column 2 the move goes on to
  // column 0 of the next block, and at the last cell it stays put.
  const Pos right[] = {{0, 2, 0}, {5, 0, 0}, {5, 2, 0}, {10, 0, 1}, {10, 2, 1}, {10, 2, 1}};
  for (const Pos& p : right) {
    c.MoveRight();
    Expect(p, "right");
  }
  const Pos left[] = {{10, 0, 1}, {5, 2, 0}, {5, 0, 0}, {0, 2, 0}, {0, 0, 0}, {0, 0, 0}};
  for (const Pos& p : left) {
    c.MoveLeft();
    Expect(p, "left");
  }
  // Down and up step by a block of 5 rows and keep the column; row 10 is the first of page 1, so
  // the page changes with it.
  const Pos down[] = {{5, 0, 0}, {10, 0, 1}, {10, 0, 1}};
  for (const Pos& p : down) {
    c.MoveDown();
    Expect(p, "down");
  }
  const Pos up[] = {{5, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (const Pos& p : up) {
    c.MoveUp();
    Expect(p, "up");
  }
}

TEST_F(CoordinateTest, PageKeysMoveTheSelectionWithThePage) {
  c.PageDown();
  Expect({10, 0, 1}, "page down from row 0");
  c.PageDown();
  Expect({10, 0, 1}, "second page down");
  c.PageUp();
  Expect({0, 0, 0}, "page up");
  c.MoveRight();
  c.MoveRight();
  c.MoveRight();
  Expect({5, 2, 0}, "to (5, 2)");
  // The selection goes to the first row of the new page, not 10 rows down: from row 5 it lands on
  // 10, with the column kept.
  c.PageDown();
  Expect({10, 2, 1}, "page down from row 5");
  c.MoveUp();
  Expect({5, 2, 0}, "back up");
  c.PageUp();  // on page 0 the mark follows the row to 0
  Expect({0, 2, 0}, "page up on page 0");
}

TEST_F(CoordinateTest, ParseInputGivesAxisBlockAndValue) {
  // The expected block is row / 5 * 2 + col / 2, so (5, 2) gives 2 + 1 = 3. A leading X, Y or Z
  // sets axis 0, 1 or 2, otherwise the axis stays. The number is read after the first character,
  // so "12" gives 2, and text behind it is ignored.
  struct Case {
    int row, col;
    const wchar_t* input;
    int axisBefore, axis, block;
    float value;
  } cases[] = {
      {5, 2, L"Z-3.25", 0, 2, 3, -3.25f}, {5, 2, L"12", 1, 1, 3, 2.0f}, {10, 0, L"X12.5", 2, 0, 4, 12.5f},
      {0, 2, L"Y", 0, 1, 1, 0.0f},        {0, 0, L"", 2, 2, 0, 0.0f},   {10, 2, L"Z 7.5abc", 0, 2, 5, 7.5f},
      {1, 0, L"X1", 0, 0, 7, 1.0f},  // not a label cell: block unchanged
  };
  for (const Case& k : cases) {
    c.m_nSelRow = k.row;
    c.m_nSelCol = k.col;
    // Start values that differ from the expected results, so an output left unwritten is noticed;
    // only the case outside a label cell expects block 7 to remain.
    int axis = k.axisBefore, block = 7;
    float value = 99.0f;
    c.ParseInput(k.input, axis, block, value);
    EXPECT_EQ(k.axis, axis) << k.row << "," << k.col;
    EXPECT_EQ(k.block, block) << k.row << "," << k.col;
    EXPECT_FLOAT_EQ(k.value, value) << k.row << "," << k.col;
  }
  c.m_nSelRow = 5;
  c.m_nSelCol = 0;
  int axis = 0;
  float value = 0;
  // This overload returns the block instead of storing it: row 5, column 0 is block 2.
  EXPECT_EQ(2, c.ParseInput(L"Z4", axis, value));
  EXPECT_EQ(2, axis);
  EXPECT_FLOAT_EQ(4.0f, value);
}

TEST_F(CoordinateTest, PaintsThePageAndTheSelectionMarker) {
  Shot s = Take(h);
  EXPECT_GT(s.CountNot(RECT{0, 0, 50, 20}, kWhite), 0);  // "_" of the selected empty cell
  EXPECT_EQ(0, s.CountNot(RECT{100, 0, 150, 20}, kWhite));
  // Row 10 lies at y = 200, below the first page, and becomes visible only after the two moves
  // down.
  c.SetCellText(10, 1, L"123");
  c.SetCellText(3, 1, L"456");
  s = Take(h);
  EXPECT_GT(s.CountNot(RECT{50, 60, 100, 80}, kWhite), 0);
  c.MoveDown();
  c.MoveDown();  // page 1: row 10 at the top, nothing below row 14
  s = Take(h);
  EXPECT_GT(s.CountNot(RECT{50, 0, 100, 20}, kWhite), 0);
  EXPECT_GT(s.CountNot(RECT{0, 0, 50, 20}, kWhite), 0);
  // Rows 10 to 12 fill y = 0 to 60 on page 1.
  EXPECT_EQ(0, s.CountNot(RECT{0, 60, 200, 200}, kWhite));

  // The row counts from the selected one and the value goes one column to its right: selection
  // (10, 0) with offset 2 writes cell (12, 1), drawn at y = 240 - 200 = 40. Offset 5 would be row
  // 15, which has no cells.
  c.SetSelectedValueText(2, L"9.500");
  EXPECT_EQ(CString(L"9.500"), c.GetCellText(12, 1));
  s = Take(h);
  EXPECT_GT(s.CountNot(RECT{50, 40, 100, 60}, kWhite), 0);
  EXPECT_TRUE(ThrowsInvalidArg([&] { c.SetSelectedValueText(5, L"x"); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { c.SetCellText(13, 0, L"x"); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { c.SetCellText(0, 4, L"x"); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { c.SetCellText(-1, 0, L"x"); }));
}

// ---- program-directory header ------------------------------------------------------------

TEST_F(StaticsTest, HeaderLayoutTextsAndNumbers) {
  CHeadStatic hd;
  HWND h = Attach(hd, 1005, 0, 300, 401, 83);
  hd.m_crBackground = kWhite;
  hd.m_crText = kRed;
  hd.BuildCells();
  ASSERT_EQ(2, hd.m_rows[0].GetSize());
  ASSERT_EQ(4, hd.m_rows[1].GetSize());
  ASSERT_EQ(4, hd.m_rows[2].GetSize());
  ASSERT_EQ(1, hd.m_rows[3].GetSize());
  // Sizes that do not divide evenly show the rounding: edges are cut down from the exact position,
  // so 83 / 4 gives 20, 41, 62 and 83, and the last cell takes the remainder.
  EXPECT_RECT(hd.m_rows[0][1].rect, 133, 0, 401, 20);
  EXPECT_RECT(hd.m_rows[1][1].rect, 133, 20, 200, 41);
  EXPECT_RECT(hd.m_rows[1][2].rect, 200, 20, 300, 41);
  EXPECT_RECT(hd.m_rows[2][3].rect, 300, 41, 401, 62);
  EXPECT_RECT(hd.m_rows[3][0].rect, 0, 62, 401, 83);
  EXPECT_EQ(CString(L"系统版本号："), hd.m_rows[0][0].text);
  EXPECT_EQ(CString(L"已存程序数："), hd.m_rows[1][0].text);
  EXPECT_EQ(CString(L"剩余："), hd.m_rows[1][2].text);
  EXPECT_EQ(CString(L"398128"), hd.m_rows[2][3].text);
  EXPECT_EQ(UINT(DT_RIGHT), hd.m_rows[1][3].format);
  EXPECT_EQ(UINT(DT_CENTER), hd.m_rows[2][2].format);

  Shot s = Take(h);  // no font: nothing drawn
  EXPECT_EQ(0, s.Count(RECT{0, 0, 401, 83}, kRed, true));

  hd.m_pFont = &font;
  hd.m_rows[1][1].text = L"12";
  hd.m_rows[1][3].text = L"132";
  s = Take(h);
  EXPECT_GT(s.Count(RECT{180, 20, 200, 41}, kRed, true), 0);
  EXPECT_EQ(0, s.Count(RECT{133, 20, 165, 41}, kRed, true));  // right-aligned
  EXPECT_GT(s.Count(RECT{370, 20, 401, 41}, kRed, true), 0);
  EXPECT_GT(s.Count(RECT{0, 0, 133, 20}, kRed, true), 0);
}

// ---- setting-switch table ----------------------------------------------------------------

TEST_F(StaticsTest, SwitchTableMovesAndReads) {
  Counted<CSetIndexStatic> si;
  EXPECT_TRUE(ThrowsInvalidArg([&] { si.GetCurrentText(); }));
  // Without items a move does nothing, while reading the current text throws.
  si.MoveDown();
  HWND h = Attach(si, 1006, 440, 0, 200, 160);
  si.m_crBackground = kWhite;
  si.m_crText = kBlack;
  si.m_pFont = &font;
  si.BuildItems();
  ASSERT_EQ(8u, si.m_rows.size());
  // The four columns take 80, 20, 80 and 20 of the 200 pixels, and the 8 rows are 160 / 8 = 20
  // high.
  EXPECT_RECT(si.m_rows[3][0].rect, 0, 60, 80, 80);
  EXPECT_RECT(si.m_rows[3][1].rect, 80, 60, 100, 80);
  EXPECT_RECT(si.m_rows[3][2].rect, 100, 60, 180, 80);
  EXPECT_RECT(si.m_rows[3][3].rect, 180, 60, 200, 80);
  EXPECT_EQ(CString(L"(0:EIA 1:IOS)"), si.m_rows[3][2].text);
  si.m_rows[0][0].selected = 1;
  EXPECT_EQ(CString(L"X 轴镜向 = "), si.GetCurrentText());
  EXPECT_EQ(CString(L"0"), si.GetCurrentValueText());
  Shot s = Take(h);
  EXPECT_GT(s.CountNot(RECT{0, 0, 80, 20}, kWhite), 0);

  si.paints = 0;
  si.MoveUp();
  EXPECT_EQ(0, si.paints);
  EXPECT_EQ(0, si.m_nSelRow);
  for (int i = 0; i < 3; ++i) si.MoveDown();
  // No messages were pumped since the count was cleared, so these paints happened inside MoveDown.
  // At either end of the table a move returns without painting.
  EXPECT_GT(si.paints, 0);
  EXPECT_EQ(CString(L"1"), si.GetCurrentValueText());
  EXPECT_EQ(CString(L"ISO  代码 = "), si.GetCurrentText());
  EXPECT_EQ(0, si.m_rows[0][0].selected);
  EXPECT_EQ(1, si.m_rows[3][0].selected);
  for (int i = 0; i < 4; ++i) si.MoveDown();
  EXPECT_EQ(7, si.m_nSelRow);
  si.paints = 0;
  si.MoveDown();
  EXPECT_EQ(0, si.paints);
  EXPECT_EQ(7, si.m_nSelRow);
  // The value is read from the cell to the right of the selected column, and column 3 is the last.
  si.m_nSelCol = 3;
  EXPECT_TRUE(ThrowsInvalidArg([&] { si.GetCurrentValueText(); }));
  si.m_nSelCol = 0;

  // An unselected text's leading "_" is hidden.
  si.m_rows[5][2].text = L"_";
  s = Take(h);
  EXPECT_EQ(0, s.CountNot(RECT{100, 100, 180, 120}, kWhite));
}

// ---- text static --------------------------------------------------------------------------

TEST_F(StaticsTest, TextStaticTakesTextThroughItsOwnMessage) {
  WNDCLASSW wc{};
  CVantorBaseStatic t;
  EXPECT_TRUE(::GetClassInfoW(AfxGetInstanceHandle(), CVantorBaseStatic::kClassName, &wc));
  HWND h = Attach(t, 1001, 0, 100, 150, 20);
  const LONG style = ::GetWindowLongW(h, GWL_STYLE);
  EXPECT_EQ(0, style & 0x7);
  EXPECT_NE(0, style & WS_CLIPCHILDREN);
  t.m_crBackground = kBlue;
  t.m_crText = kWhite;
  t.m_pFont = &font;
  t.SetText(L"ABC");
  EXPECT_EQ(CString(L"ABC"), t.m_strText);
  // The message is taken over completely: it changes m_strText, and the window's own text stays as
  // the dialog template set it.
  EXPECT_EQ(0, ::SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"XYZ")));
  EXPECT_EQ(CString(L"XYZ"), t.m_strText);
  wchar_t buf[16] = L"";
  ::GetWindowTextW(h, buf, 16);
  EXPECT_STREQ(L"orig", buf);
  Shot s = Take(h);
  EXPECT_GT(s.Count(RECT{0, 0, 150, 20}, kWhite, true), 0);
  t.m_pFont = nullptr;  // the OEM fixed font still draws
  s = Take(h);
  EXPECT_GT(s.Count(RECT{0, 0, 150, 20}, kWhite, true), 0);
  t.SetText(L"");
  s = Take(h);
  EXPECT_EQ(0, s.CountNot(RECT{0, 0, 150, 20}, kBlue));

  HWND direct = ::CreateWindowExW(0, CVantorBaseStatic::kClassName, L"", WS_CHILD, 0, 0, 10, 10, dlg, nullptr,
                                  AfxGetInstanceHandle(), nullptr);
  EXPECT_NE(nullptr, direct);
}

TEST_F(StaticsTest, TextStaticCellsWithMark) {
  Counted<CVantorBaseStatic> t;
  HWND h = Attach(t, 1008, 0, 130, 150, 20);
  t.m_crBackground = kBlue;
  t.m_crText = kWhite;
  t.m_pFont = &font;
  t.m_strMark = L"√";
  t.BuildCells();
  ASSERT_EQ(1u, t.m_rows.size());
  EXPECT_RECT(t.m_rows[0][2].rect, 100, 0, 150, 20);
  t.m_rows[0][0].text = L"关";
  t.m_rows[0][1].text = L"开";
  t.m_rows[0][2].text = L"√";
  // The selected flag and m_nCurCell name the same cell and are set together, as SelectPrevCell
  // later moves both.
  t.m_rows[0][1].selected = 1;
  t.m_nCurCell = 1;
  t.m_bCellMode = 1;
  Shot s = Take(h);
  EXPECT_EQ(0, s.CountNot(RECT{100, 0, 150, 20}, kBlue));  // the mark's character is hidden
  EXPECT_GT(s.CountNot(RECT{50, 0, 100, 20}, kBlue), 0);

  t.SelectPrevCell();
  EXPECT_EQ(0, t.m_nCurCell);
  EXPECT_EQ(1, t.m_rows[0][0].selected);
  EXPECT_EQ(0, t.m_rows[0][1].selected);
  t.paints = 0;
  // At the first cell the selection does not wrap around and nothing is repainted.
  t.SelectPrevCell();
  EXPECT_EQ(0, t.paints);
  EXPECT_EQ(0, t.m_nCurCell);
  EXPECT_EQ(1, t.m_rows[0][0].selected);

  // With the last cell selected its mark is drawn, in the same area that was plain background
  // before.
  t.m_rows[0][0].selected = 0;
  t.m_rows[0][2].selected = 1;
  s = Take(h);
  EXPECT_GT(s.CountNot(RECT{100, 0, 150, 20}, kBlue), 0);
  // Building again appends another row of cells instead of replacing the first.
  t.BuildCells();
  EXPECT_EQ(2u, t.m_rows.size());
}

TEST_F(StaticsTest, TextStaticBlinkPhaseIsShared) {
  CVantorBaseStatic a, b;
  HWND ha = Attach(a, 1001, 0, 100, 150, 20);
  HWND hb = Attach(b, 1008, 0, 130, 150, 20);
  for (CVantorBaseStatic* t : {&a, &b}) {
    // The id is only stored and no timer is started, so the phase changes just with the messages
    // sent below.
    t->m_nBlinkTimerId = 7;
    t->m_crNormalText = kWhite;
    t->m_crText = kBlack;
  }
  ::SendMessageW(ha, WM_TIMER, 7, 0);
  EXPECT_EQ(kWhite, a.m_crText);
  EXPECT_EQ(1, CVantorBaseStatic::s_bBlinkPhase);
  ::SendMessageW(hb, WM_TIMER, 7, 0);
  // B finds phase 1, left by A's tick, so it takes the blink colour and sets the phase back to 0.
  // A message with another id changes neither colour nor phase.
  EXPECT_EQ(kRed, b.m_crText);
  EXPECT_EQ(0, CVantorBaseStatic::s_bBlinkPhase);
  ::SendMessageW(ha, WM_TIMER, 8, 0);
  EXPECT_EQ(kWhite, a.m_crText);
  EXPECT_EQ(0, CVantorBaseStatic::s_bBlinkPhase);
}

}  // namespace
