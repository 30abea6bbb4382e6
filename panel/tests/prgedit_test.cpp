// CCtrlPrgEdit as a window: layout from the font, its scroll bar, keys, wheel, clicks, the cycle
// notification, resizing, and the colours it paints.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CtrlPrgEdit.h"
#include "msgrecord.h"
#include "testsupport.h"

namespace {

using testsupport::ClientPixel;
using testsupport::PumpMessages;

// The colours differ from one another, so a single pixel tells which part of the editor painted
// it.
const COLORREF kBk = RGB(0, 0, 96);
const COLORREF kText = RGB(255, 255, 0);
const COLORREF kBand = RGB(81, 187, 251);
const COLORREF kCaret = RGB(255, 0, 0);

// Puts a cycle line after each tenth block, starting with the sixth, so line numbers run ahead of
// i: Program(100) has 100 + 10 lines of text. The final newline leaves one more, empty line at the
// end.
std::wstring Program(int lines) {
  std::wstring text;
  for (int i = 0; i < lines; ++i) {
    text += L"N" + std::to_wstring(i * 10) + L" G01 X" + std::to_wstring(i) + L"\n";
    if (i % 10 == 5) text += L"CYCLE81(10,0,2,-5)\n";
  }
  return text;
}

// One visible top-level window for the whole program (showing one costs seconds under Xvfb);
// each test gets fresh editors in it.
class PrgEditWindow : public ::testing::Test {
 protected:
  // Runs before the first fixture object is made, which the parent reference below relies on, as
  // it is bound from parentPtr during construction.
  static void SetUpTestSuite() {
    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    parentPtr = new CWnd;
    parentPtr->CreateEx(0, cls, L"prgedit", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 520, 360, nullptr,
                        nullptr);
    PumpMessages();
  }
  static void TearDownTestSuite() {
    parentPtr->DestroyWindow();
    delete parentPtr;
    parentPtr = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(::IsWindow(parent.m_hWnd));
    edit = MakeEditor(true, CRect(0, 0, 415, 300), 1065);
    ASSERT_NE(edit, nullptr);
  }
  // The window goes before its C++ object. An editor whose Create failed is in the list too, but
  // has no window to destroy.
  void TearDown() override {
    for (CCtrlPrgEdit* e : editors) {
      if (e->m_hWnd) e->DestroyWindow();
      delete e;
    }
  }
  CCtrlPrgEdit* MakeEditor(bool scrollBar, const CRect& rc, UINT id) {
    auto* e = new CCtrlPrgEdit;
    // Listed before Create, so that TearDown also frees an editor that fails to get a window.
    editors.push_back(e);
    e->m_bScrollBar = scrollBar;
    if (!e->Create(L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, rc, &parent, id)) return nullptr;
    // As the program page sets it up.
    e->m_crBk = kBk;
    e->m_crText = kText;
    e->m_crCaret = kCaret;
    e->m_crBand = kBand;
    e->m_crBandText = RGB(255, 255, 255);
    // The colours and the layout are set after Create; UpdateLayout measures the font and derives
    // the row and page sizes the tests read.
    e->UpdateLayout();
    return e;
  }
  // Null when the editor was made without a scroll bar.
  HWND Bar() const { return ::GetDlgItem(edit->m_hWnd, PRGEDIT_SCROLLBAR_ID); }
  SCROLLINFO BarInfo() const {
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ::GetScrollInfo(Bar(), SB_CTL, &si);
    return si;
  }
  // Sends what the bar itself would send to its parent: the code in the low word, the thumb
  // position in the high word and the bar's handle in lParam.
  void VScroll(int code, int pos = 0) {
    ::SendMessageW(edit->m_hWnd, WM_VSCROLL, MAKEWPARAM(code, pos), (LPARAM)Bar());
  }
  // Wheel messages carry screen coordinates, hence the window rectangle; the point lies just
  // inside the editor. The delta is the signed high word of wParam, and a negative one scrolls
  // towards the end.
  void WheelOn(CCtrlPrgEdit* e, int delta) {
    RECT r;
    ::GetWindowRect(e->m_hWnd, &r);
    ::SendMessageW(e->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(r.left + 5, r.top + 5));
  }
  // Forces a full paint before reading, so the pixel shows the editor's present state and not that
  // of an earlier paint.
  COLORREF Pixel(int x, int y) {
    ::RedrawWindow(edit->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return ClientPixel(edit->m_hWnd, x, y);
  }

  static CWnd* parentPtr;
  // Bound anew for each test's fixture object; valid because the suite's window outlives them all.
  CWnd& parent = *parentPtr;
  CCtrlPrgEdit* edit = nullptr;
  std::vector<CCtrlPrgEdit*> editors;
};

CWnd* PrgEditWindow::parentPtr = nullptr;

}  // namespace

TEST_F(PrgEditWindow, LayoutFollowsTheFontAndLeavesTheScrollBarStrip) {
  HWND bar = Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(::IsWindowVisible(bar));
  RECT br;
  ::GetWindowRect(bar, &br);
  ::MapWindowPoints(nullptr, edit->m_hWnd, reinterpret_cast<POINT*>(&br), 2);
  // The bar ends at the editor's right edge, 415, and the text area stops at 400, which leaves a
  // strip 15 pixels wide.
  EXPECT_EQ(br.right, 415);
  EXPECT_EQ(edit->m_rcClient.right, 400);

  HDC dc = ::GetDC(edit->m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(OEM_FIXED_FONT));
  TEXTMETRICW tm;
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  // A row is the font's height and external leading plus 3 pixels.
  const int h = tm.tmHeight + tm.tmExternalLeading + 3;
  EXPECT_EQ(edit->m_nRowHeight, h);
  EXPECT_EQ(edit->m_nCharWidth, tm.tmAveCharWidth);
  // One column is held back: cells 8 pixels wide would give 400 / 8 - 1 = 49.
  EXPECT_EQ(edit->m_nCharsPerRow, 400 / tm.tmAveCharWidth - 1);
  // A cut-off last row counts as visible once 15 pixels of it show. Rows of 18 leave 12 pixels
  // over and give 16; rows of 19 leave 15 over and give 15 + 1 = 16.
  EXPECT_EQ(edit->m_nVisibleRows, 300 / h + (300 % h >= 15 ? 1 : 0));
  EXPECT_EQ(edit->GetLineCount(), 1) << "an empty editor holds one empty line";

  // An owner's font is measured and kept through UpdateLayout.
  CFont big;
  big.CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH, L"Courier New");
  old = ::SelectObject(dc, big.GetSafeHandle());
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(edit->m_hWnd, dc);
  edit->m_pFont = &big;
  edit->UpdateLayout();
  EXPECT_EQ(edit->m_pFont, &big);
  EXPECT_EQ(edit->m_nRowHeight, tm.tmHeight + tm.tmExternalLeading + 3);
  EXPECT_EQ(edit->m_nCharWidth, tm.tmAveCharWidth);
  // The font is a local of this test, while the editor lives until TearDown, so the pointer must
  // be dropped before the font is destroyed.
  edit->m_pFont = nullptr;
  edit->UpdateLayout();
}

TEST_F(PrgEditWindow, CycleNotificationOnRightKeyAndArrowClick) {
  using namespace testsupport;
  // Both windows are watched in one recorder, so the order between the editor's mouse messages and
  // its reports to the parent is checked too.
  MessageRecorder seen({edit->m_hWnd, parent.m_hWnd}, {WM_PRGEDIT_CYCLE, WM_LBUTTONDOWN, WM_LBUTTONUP});
  edit->SetText(L"G00 X0\nCYCLE82(1,2)\nWORKPIECE(,,)\nM30");
  // On a plain line Right just moves the caret, here from column 0 to 1, and reports nothing.
  edit->InputKey(VK_RIGHT);
  EXPECT_EQ(0u, seen.Count(WM_PRGEDIT_CYCLE));
  EXPECT_EQ(edit->m_nCaretCol, 1);
  edit->SetCaret(1, 0);
  edit->InputKey(VK_RIGHT);
  edit->InputKey(VK_DOWN);
  edit->InputKey(VK_RIGHT);

  const PrgRect a = edit->ArrowRect();
  const LPARAM onArrow = MAKELPARAM((a.left + a.right) / 2, (a.top + a.bottom) / 2);
  ::SendMessageW(edit->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, onArrow);
  ::SendMessageW(edit->m_hWnd, WM_LBUTTONUP, 0, onArrow);
  ::SendMessageW(edit->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(edit->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // For the reports the first number is wParam, the zero-based line, and the second is lParam, the
  // cycle's code. The arrow's report stands between button down and button up: it is sent on the
  // press.
  const ExpectedMessage expected[] = {
      {WM_PRGEDIT_CYCLE, kSent | kParent | kWParam | kLParam, 1, 3},  // Right on the CYCLE82 line
      {WM_PRGEDIT_CYCLE, kSent | kParent | kWParam | kLParam, 2, 0},  // WORKPIECE reports code 0
      {WM_LBUTTONDOWN, kSent},
      {WM_PRGEDIT_CYCLE, kSent | kParent | kWParam, 2},  // a press on the arrow box
      {WM_LBUTTONUP, kSent},
      {WM_LBUTTONDOWN, kSent},  // a click off the arrow box reports nothing
      {WM_LBUTTONUP, kSent},
  };
  EXPECT_MESSAGES(seen, expected);
  EXPECT_EQ(edit->m_nCurLine, 2) << "clicks do not move the caret";
}

TEST_F(PrgEditWindow, CursorAndPageMovesKeepBandCaretAndScrollBarInStep) {
  edit->SetText(Program(100).c_str());
  const int h = edit->m_nRowHeight;
  const int V = edit->m_nVisibleRows;
  const int P = edit->m_nPageHeight;
  // Two steps more than the window has rows, so the view has to scroll.
  for (int i = 0; i < V + 2; ++i) edit->InputKey(VK_DOWN);
  EXPECT_EQ(edit->m_nCurLine, V + 2);
  EXPECT_LT(edit->m_nTopOfs, 0) << "the view followed the band down";
  EXPECT_EQ(edit->m_nHLTop, edit->m_nTopOfs + (V + 2) * h);
  EXPECT_EQ(edit->m_nCaretTop, edit->m_nHLTop);
  EXPECT_EQ(BarInfo().nPos, -edit->m_nTopOfs / h);

  edit->SetCaret(0, 0);
  // Page Down moves text and caret line by the same amount, so the band keeps its place in the
  // window while the line under it changes from 0 to V.
  edit->InputKey(VK_NEXT);
  EXPECT_EQ(edit->m_nTopOfs, -P);
  EXPECT_EQ(edit->m_nHLTop, 0);
  EXPECT_EQ(edit->m_nCurLine, V);
  EXPECT_EQ(BarInfo().nPos, V);
  // The range counts rows, not pixels, and nMax is the index of the last row: 111 rows would give
  // 110.
  EXPECT_EQ(BarInfo().nMax, edit->m_nTextHeight / h - 1);
  EXPECT_EQ(static_cast<int>(BarInfo().nPage), V);
  edit->InputKey(VK_PRIOR);
  EXPECT_EQ(edit->m_nTopOfs, 0);
  EXPECT_EQ(edit->m_nCurLine, 0);

  // Line -1 stands for the last line, which is why the band lands in the bottom row.
  edit->SetCaret(-1, 0);
  EXPECT_EQ(edit->m_nTopOfs, P - edit->m_nTextHeight) << "the text end meets the bottom";
  EXPECT_EQ(edit->m_nHLTop, P - h);
  edit->InputKey(VK_HOME);
  edit->InputKey('Z');
  // The last line is the empty one after the final newline, so the typed key is all it holds.
  EXPECT_EQ(edit->GetLineText(edit->GetLineCount() - 1), L"Z");
}

// The line a run executes moves the band many times a frame: each move invalidates, the window
// paints once its thread is free, and the line it shows already invalidates nothing.
TEST_F(PrgEditWindow, TheRunLineRepaintsByInvalidation) {
  edit->SetText(Program(100).c_str());
  // Paints what SetText left pending; otherwise the first check for an invalid area would pass
  // without ShowRunLine doing anything.
  PumpMessages();
  const int V = edit->m_nVisibleRows;
  // Only asks whether an area awaits painting; GetUpdateRect does not validate it, so asking
  // leaves the result unchanged.
  auto invalid = [this] { return ::GetUpdateRect(edit->m_hWnd, nullptr, FALSE) != FALSE; };
  // Two lines already in view and one below the last visible row, which also needs a scroll.
  for (int line : {1, 2, V + 3}) {
    SCOPED_TRACE(line);
    edit->ShowRunLine(line);
    EXPECT_EQ(edit->m_nCurLine, line);
    EXPECT_EQ(edit->m_nHLTop, edit->m_nTopOfs + line * edit->m_nRowHeight) << "the band is on it";
    EXPECT_TRUE(invalid()) << "painted at once, or not at all";
    PumpMessages();
    EXPECT_FALSE(invalid());
    edit->ShowRunLine(line);
    EXPECT_FALSE(invalid()) << "the line shown already was painted again";
  }
}

TEST_F(PrgEditWindow, ScrollBarMessages) {
  edit->SetText(Program(60).c_str());
  const int h = edit->m_nRowHeight;
  VScroll(SB_LINEDOWN);
  EXPECT_EQ(edit->m_nTopOfs, -h);
  EXPECT_EQ(edit->m_nHLTop, -h) << "the band scrolls with the text";
  EXPECT_EQ(BarInfo().nPos, 1);
  VScroll(SB_LINEUP);
  EXPECT_EQ(edit->m_nTopOfs, 0);
  VScroll(SB_LINEUP);
  EXPECT_EQ(edit->m_nTopOfs, 0);
  // The thumb position is a row number: 7 puts the text 7 rows up.
  VScroll(SB_THUMBTRACK, 7);
  EXPECT_EQ(edit->m_nTopOfs, -7 * h);
  EXPECT_EQ(BarInfo().nPos, 7);
  VScroll(SB_BOTTOM);
  // The lowest offset: the end of the text meets the end of the page, and no blank page can be
  // scrolled in.
  EXPECT_EQ(edit->m_nTopOfs, edit->m_nPageHeight - edit->m_nTextHeight);
  const int bottom = edit->m_nTopOfs;
  VScroll(SB_LINEDOWN);
  EXPECT_EQ(edit->m_nTopOfs, bottom) << "nothing past the end";
  VScroll(SB_TOP);
  EXPECT_EQ(edit->m_nTopOfs, 0);
  EXPECT_EQ(BarInfo().nPos, 0);
}

TEST_F(PrgEditWindow, WheelScrollsOnlyWithAScrollBar) {
  edit->SetText(Program(60).c_str());
  const int h = edit->m_nRowHeight;
  // One wheel notch scrolls one row.
  WheelOn(edit, -WHEEL_DELTA);
  EXPECT_EQ(edit->m_nTopOfs, -h);
  WheelOn(edit, -WHEEL_DELTA);
  WheelOn(edit, WHEEL_DELTA);
  EXPECT_EQ(edit->m_nTopOfs, -h);
  // The first of these two notches reaches the top, the second has nowhere to go.
  WheelOn(edit, WHEEL_DELTA);
  WheelOn(edit, WHEEL_DELTA);
  EXPECT_EQ(edit->m_nTopOfs, 0) << "stops at the top";

  // Stands to the right of the first editor in the same parent, so the two do not overlap.
  CCtrlPrgEdit* bare = MakeEditor(false, CRect(420, 0, 520, 200), 1067);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(::GetDlgItem(bare->m_hWnd, PRGEDIT_SCROLLBAR_ID), nullptr);
  bare->SetText(Program(60).c_str());
  WheelOn(bare, -WHEEL_DELTA);
  EXPECT_EQ(bare->m_nTopOfs, 0);
}

TEST_F(PrgEditWindow, ResizeReturnsToTheTopAndLineZero) {
  edit->SetText(Program(80).c_str());
  edit->SetCaret(40, 3);
  edit->InputKey('Q');
  const std::wstring line = edit->GetLineText(40);
  // The view must really be scrolled here, or the return to the top below would prove nothing.
  ASSERT_LT(edit->m_nTopOfs, 0);
  edit->MoveWindow(0, 0, 300, 200);
  PumpMessages();
  EXPECT_EQ(edit->m_rcClient.right, 285);
  // Resizing resets caret and view only; the text, including what was typed, stays.
  EXPECT_EQ(edit->GetLineText(40), line);
  EXPECT_EQ(edit->m_nCurLine, 0);
  EXPECT_EQ(edit->m_nCaretCol, 0);
  EXPECT_EQ(edit->m_nTopOfs, 0);
  EXPECT_EQ(edit->m_nHLTop, 0);
  EXPECT_EQ(BarInfo().nPos, 0);
  RECT br;
  ::GetWindowRect(Bar(), &br);
  ::MapWindowPoints(nullptr, edit->m_hWnd, reinterpret_cast<POINT*>(&br), 2);
  EXPECT_EQ(br.right, 300);
}

TEST_F(PrgEditWindow, PaintsBandProtectedLinesSelectionAndCaret) {
  edit->SetText(L"G00 X0\nCYCLE81(1)\nG01 X5 Z9\nM30");
  ::SetWindowPos(parent.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  PumpMessages();
  const int h = edit->m_nRowHeight;
  const int cw = edit->m_nCharWidth;
  const int right = edit->m_rcClient.right;
  const int below = h - 2;  // the bottom pixels of a row are below every glyph

  EXPECT_EQ(Pixel(right - 5, below), kBand) << "current line band";
  EXPECT_EQ(Pixel(edit->m_nCaretX, edit->m_nCaretTop + h / 2), kCaret);
  EXPECT_EQ(Pixel(right - 5, h + h / 2), RGB(230, 238, 246)) << "protected line";
  EXPECT_EQ(Pixel(right - 5, 2 * h + below), kBk) << "plain line";
  // Four lines of text end at 4 * h, so this point lies in the empty area.
  EXPECT_EQ(Pixel(right - 5, 6 * h), kBk) << "below the text";
  EXPECT_NE(Pixel(right + 7, 150), kBk) << "the scroll bar is not painted over";

  ASSERT_TRUE(edit->FindText(0, L"X5"));
  EXPECT_EQ(edit->m_nCurLine, 2);
  // One pixel into the cell of the X: the left edge, a margin of 2, four cells, plus 1. Cells 8
  // wide give 2 + 32 + 1 = 35 from the edge.
  const int selX = edit->m_rcClient.left + 2 + 4 * cw + 1;
  EXPECT_EQ(Pixel(selX, 2 * h + below), RGB(252, 218, 165)) << "selected cell on the current line";
  EXPECT_EQ(Pixel(right - 5, 2 * h + below), kBand);

  edit->SetCaret(1, 0);
  const PrgRect a = edit->ArrowRect();
  EXPECT_EQ(Pixel(a.left + 3, a.top + 3), RGB(192, 192, 192)) << "arrow box on the protected current line";
  // On the caret's line the band colour replaces the protected line's colour; left of the arrow
  // box the band shows.
  EXPECT_EQ(Pixel(right - 30, h + below), kBand);
  EXPECT_EQ(edit->m_rcArrow.top, edit->m_nHLTop + 1);

  // An empty line inside a LAB block is protected: no band of its own, the arrow box when current.
  edit->SetText(L"LAB1\n\nLAB2");
  EXPECT_EQ(Pixel(right - 5, h + h / 2), kBk);
  edit->SetCaret(1, 0);
  const PrgRect e = edit->ArrowRect();
  EXPECT_EQ(Pixel(e.left + 3, e.top + 3), RGB(192, 192, 192));
  // Brings back the first program with its cycle line current, so the saved picture shows band,
  // arrow box and plain lines together.
  edit->SetText(L"G00 X0\nCYCLE81(1)\nG01 X5 Z9\nM30");
  edit->SetCaret(1, 0);
  // Kept for a look by eye.
  testsupport::SaveClientBmp(edit->m_hWnd, testsupport::ScratchDir(L"prgedit") + L"\\editor.bmp");
}
