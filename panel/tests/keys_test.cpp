// The panel keys and picture statics under Wine: one dialog holds a key button, an operator
// key, a picture key, the display static, the soft-key bar, the table static and the lamp strip.
// Clicks are real posted mouse messages; what reaches the dialog is recorded with the shared
// message recorder; drawing is read back as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ButtonEx.h"
#include "CtrlMenuBar.h"
#include "CtrlStaticDisplay.h"
#include "CtrlStaticKey.h"
#include "CustomButton.h"
#include "Led.h"
#include "ListStatic.h"
#include "msgrecord.h"
#include "testsupport.h"

namespace {

using testsupport::ClientPixel;
using testsupport::PumpMessages;
using testsupport::PumpUntil;

// The control ids must match the dialog template, because GetDlgItem and SubclassDlgItem look the
// controls up by them. kPngPixels is not a control but the id of the PNG resource that
// SetPngResource loads.
enum {
  kDialog = 500,
  kKeyCaption = 2001,
  kKeyArrow = 2002,
  kOpKey = 3000,
  kHoldKey = 3001,
  kPictureKey = 3049,
  kBitmapKey = 1041,
  kMenuBar = 4100,
  kTable = 4101,
  kLamps = 4102,
  kSideBar = 4103,
  kDisplay = 1042,
  kPngPixels = 301,
};

// Holds the control objects as public members so the tests can set and read their fields directly.
// One instance serves the whole suite, so what a test changes on a control is still there for the
// next one; that is why many tests end by putting colours, modes and captions back.
class KeysDialog : public CDialog {
 public:
  KeysDialog() : CDialog(kDialog) {}

  CButtonEx keyCaption, keyArrow;
  CCustomButton opKey, holdKey;
  CCtrlStaticKey pictureKey, bitmapKey;
  CCtrlStaticDisplay display;
  CCtrlMenuBar menuBar, sideBar;
  CListStatic table;
  CLed lamps;

 protected:
  // Child positions given to MoveWindow are client pixels, while a dialog template uses units that
  // scale with the font. The pixel checks below need exact sizes such as 40 x 30, so the
  // template's own layout is overridden. FALSE leaves the repaint out, as the dialog is not shown
  // yet.
  void Place(int id, int x, int y, int w, int h) { ::MoveWindow(::GetDlgItem(m_hWnd, id), x, y, w, h, FALSE); }
  // The controls are moved before they are subclassed, so each one already has its final size when
  // its class attaches. Many expected coordinates in the tests are derived from the sizes given
  // here, so changing one means recomputing them.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ::MoveWindow(m_hWnd, 0, 0, 640, 420, FALSE);
    Place(kKeyCaption, 10, 10, 40, 30);
    Place(kKeyArrow, 60, 10, 40, 30);
    Place(kOpKey, 110, 10, 60, 40);
    Place(kHoldKey, 180, 10, 60, 40);
    Place(kPictureKey, 250, 10, 80, 50);
    Place(kBitmapKey, 340, 10, 100, 40);
    // The odd width matters to the layout tests: half of 401 is 200.5, so two equal cells meet at
    // x = 201.
    Place(kMenuBar, 10, 80, 401, 30);
    Place(kTable, 10, 120, 200, 160);
    Place(kLamps, 220, 120, 300, 30);
    Place(kSideBar, 530, 120, 60, 250);
    Place(kDisplay, 220, 160, 100, 40);
    keyCaption.SubclassDlgItem(kKeyCaption, this);
    keyArrow.SubclassDlgItem(kKeyArrow, this);
    opKey.SubclassDlgItem(kOpKey, this);
    holdKey.SubclassDlgItem(kHoldKey, this);
    pictureKey.SubclassDlgItem(kPictureKey, this);
    bitmapKey.SubclassDlgItem(kBitmapKey, this);
    menuBar.SubclassDlgItem(kMenuBar, this);
    sideBar.SubclassDlgItem(kSideBar, this);
    table.SubclassDlgItem(kTable, this);
    lamps.SubclassDlgItem(kLamps, this);
    display.SubclassDlgItem(kDisplay, this);
    return FALSE;  // no focus change: activating a window is slow here
  }
  // A panel would act on the clicks; the test only records them.
  BOOL OnCommand(WPARAM, LPARAM) override { return TRUE; }
};

// Created once in SetUpTestSuite and shared by the tests; null outside the suite.
KeysDialog* g_dlg = nullptr;
// What reaches the dialog: clicks, the picture key's click counts, auto-repeat messages.
testsupport::NotificationRecorder<>* g_notes = nullptr;

// Posting only queues the message, so nothing has happened until the caller pumps. The button flag
// is 0 for WM_LBUTTONUP because the button is already up by then. Coordinates travel as 16-bit
// halves: -30 becomes 0xFFE2, which is -30 again when read as a signed short, so points left of
// the key can be posted.
void Post(CWnd& w, UINT msg, int x = 5, int y = 5) {
  ::PostMessageW(w.GetSafeHwnd(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
}

// UpdateWindow sends WM_PAINT straight to the window instead of waiting for the queue, so the
// drawing is finished when this returns and no pumping is needed.
void Redraw(CWnd& w) {
  ::InvalidateRect(w.GetSafeHwnd(), nullptr, TRUE);
  ::UpdateWindow(w.GetSafeHwnd());
}

// Counts the reports since SetUp, as g_notes is made anew for each test. Sent and posted reports
// both count; BN_DOUBLECLICKED has another high word in wParam and does not.
int ClicksOf(int id) { return static_cast<int>(g_notes->Count(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED))); }

// A 24-bit bottom-up BMP file, filled by fn(x, y).
template <class Fn>
std::wstring WriteBmp(const std::wstring& name, int w, int h, Fn fn) {
  // Tests share this directory, so each passes its own file name.
  const std::wstring path = testsupport::ScratchDir(L"keys") + L"\\" + name;
  // BMP rows are padded to a multiple of four bytes. A width of 20 needs 60 bytes and stays at 60;
  // a width of 21 needs 63 and becomes 64.
  const int stride = (w * 3 + 3) & ~3;
  // 54 bytes are the 14-byte file header and the 40-byte info header. Starting from zeros leaves
  // the compression field at "none" and the row padding clean, so only the non-zero fields are
  // written below.
  std::vector<unsigned char> data(54 + stride * h, 0);
  // Writes the value low byte first, as the BMP format wants, whatever the alignment of the
  // offset: the size field at 2 is not on a four-byte boundary.
  auto put32 = [&](int at, unsigned v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, static_cast<unsigned>(data.size()));
  // Where the pixel rows begin: directly after the two headers, since a 24-bit picture has no
  // palette.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<unsigned>(w));
  // A positive height tells the reader that the rows are stored bottom-up, which the index
  // computed in the loop relies on.
  put32(22, static_cast<unsigned>(h));
  // One plane, and below it 24 bits per pixel. Both are 16-bit fields whose high bytes are already
  // zero.
  data[26] = 1;
  data[28] = 24;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const COLORREF c = fn(x, y);
      // Turns the top-down y of fn into the bottom-up file row: with h = 10, y = 0 goes to the
      // last row, 9, and y = 9 to the first one after the headers. The three bytes that follow are
      // in blue, green, red order.
      unsigned char* p = &data[54 + (h - 1 - y) * stride + x * 3];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  FILE* f = _wfopen(path.c_str(), L"wb");
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to return
  // the path. If the file can't be opened the path is still returned, and the caller's own load
  // check fails as well.
  EXPECT_NE(nullptr, f);
  if (f) {
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
  }
  return path;
}

// Set to zero by the test that reads it, since the hook stays installed for the whole suite.
int g_boxes = 0;
// Answers for the user with IDOK and counts the call, so a test can assert that no box was asked
// for.
int CountBox(HWND, LPCWSTR, LPCWSTR, UINT, void*) {
  ++g_boxes;
  return IDOK;
}

// The dialog lives as long as the suite and the recorder only as long as one test. Creating the
// window once saves time, while a fresh recorder keeps the clicks of one test out of the counts of
// the next.
class Keys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::SetCursorPos(1000, 900);
    // Installed before the dialog is created, so a message box asked for during creation is
    // counted too.
    AfxSetMessageBoxHook(CountBox);
    g_dlg = new KeysDialog;
    ASSERT_TRUE(g_dlg->Create(kDialog, nullptr));
    ::SetWindowPos(g_dlg->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Lets the messages queued by creating and showing the dialog run now, so they don't fall into
    // the first test's recording.
    PumpMessages();
  }
  static void TearDownTestSuite() {
    // The window goes first, while the C++ object that handles its messages still exists; only
    // then is the object deleted.
    g_dlg->DestroyWindow();
    delete g_dlg;
    g_dlg = nullptr;
    AfxSetMessageBoxHook(nullptr);
  }
  // Needs the dialog's window, which SetUpTestSuite has made by now. WM_USER is in the list
  // because the auto-repeat test receives its repeats under that number.
  void SetUp() override {
    g_notes = new testsupport::NotificationRecorder<>(g_dlg->GetSafeHwnd(),
                                                      {WM_COMMAND, WM_STATIC_CLICK_COUNT, WM_USER});
  }
  void TearDown() override {
    delete g_notes;
    g_notes = nullptr;
  }
};

// ---- CButtonEx ----------------------------------------------------------------------------

TEST_F(Keys, KeyClickReachesParentAndTogglesFlip) {
  CButtonEx& key = g_dlg->keyCaption;
  using namespace testsupport;
  // Watches the key and the dialog in one recorder, so the order between the mouse messages at the
  // key and the command at its parent can be checked as a single sequence.
  MessageRecorder seen({key.GetSafeHwnd(), g_dlg->GetSafeHwnd()}, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_COMMAND});
  // The starting value is read and not assumed, because other tests click this key too and may
  // leave the flag either way.
  const BOOL toggle = key.m_bToggle;
  Post(key, WM_LBUTTONDOWN);
  PumpMessages();
  EXPECT_TRUE(key.m_bPressed);
  // Checked between press and release: the flag turns over on the button-down, before the click
  // has been reported.
  EXPECT_NE(toggle, key.m_bToggle);
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_FALSE(key.m_bPressed);
  EXPECT_EQ(1, ClicksOf(kKeyCaption));
  // Press and release are queued together this time. The second click turns the flag back to its
  // first value.
  Post(key, WM_LBUTTONDOWN);
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_EQ(toggle, key.m_bToggle);
  EXPECT_EQ(2, ClicksOf(kKeyCaption));
  // The click is reported on the release, sent to the parent while the key handles it.
  const ExpectedMessage twoClicks[] = {
      {WM_LBUTTONDOWN, kPosted},
      {WM_LBUTTONUP, kPosted},
      {WM_COMMAND, kSent | kParent | kWParam | kLParam, MAKEWPARAM(kKeyCaption, BN_CLICKED), (LPARAM)key.GetSafeHwnd()},
      {WM_LBUTTONDOWN, kPosted},
      {WM_LBUTTONUP, kPosted},
      {WM_COMMAND, kSent | kParent | kWParam, MAKEWPARAM(kKeyCaption, BN_CLICKED)},
  };
  EXPECT_MESSAGES(seen, twoClicks);
}

// For the second click of a quick pair Windows delivers WM_LBUTTONDBLCLK in place of a second
// WM_LBUTTONDOWN. The key must treat it as a press, or fast tapping would lose every other click.
// Two clicks are expected, one sent and one posted, and the flag ends where it began after turning
// twice.
TEST_F(Keys, DoubleClickIsASecondPress) {
  CButtonEx& key = g_dlg->keyCaption;
  using namespace testsupport;
  MessageRecorder seen({key.GetSafeHwnd(), g_dlg->GetSafeHwnd()},
                       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_COMMAND});
  const BOOL toggle = key.m_bToggle;
  Post(key, WM_LBUTTONDOWN);
  Post(key, WM_LBUTTONUP);
  Post(key, WM_LBUTTONDBLCLK);
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_EQ(2, ClicksOf(kKeyCaption));
  EXPECT_EQ(toggle, key.m_bToggle);
  EXPECT_FALSE(key.m_bPressed);
  // The second click of the pair is posted by the key itself (after the release already queued);
  // the button also reports the double click as such, which no panel maps.
  const ExpectedMessage pair[] = {
      {WM_LBUTTONDOWN, kPosted},
      {WM_LBUTTONUP, kPosted},
      {WM_COMMAND, kSent | kParent | kWParam, MAKEWPARAM(kKeyCaption, BN_CLICKED)},
      {WM_LBUTTONDBLCLK, kPosted},
      {WM_COMMAND, kSent | kParent | kWParam, MAKEWPARAM(kKeyCaption, BN_DOUBLECLICKED)},
      {WM_LBUTTONUP, kPosted},
      {WM_COMMAND, kPosted | kParent | kWParam | kLParam, MAKEWPARAM(kKeyCaption, BN_CLICKED), (LPARAM)key.GetSafeHwnd()},
  };
  EXPECT_MESSAGES(seen, pair);
}

// The lamp is drawn from the button state alone here: off colour when up, green while held. The
// captions are switched off so black text can't cover the sampled points.
TEST_F(Keys, KeyLampLightsWhileHeldAndMovesWhenPressed) {
  CButtonEx& key = g_dlg->keyCaption;
  key.m_crFace = RGB(200, 200, 200);
  key.m_bCaptions = 0;
  key.m_bLed = 1;
  key.m_nLedShape = 1;
  key.m_nPressMode = 0;
  Redraw(key);
  // A 7 x 7 square from (-3, 4): visible columns 0..3, rows 4..10.
  EXPECT_EQ(key.m_crLedOff, ClientPixel(key.GetSafeHwnd(), 2, 6));
  EXPECT_EQ(key.m_crLedOff, ClientPixel(key.GetSafeHwnd(), 0, 10));
  // One pixel beyond the lamp's lower right corner (3, 10), so it shows the face. Pressing moves
  // the square to columns up to 4 and rows 5 to 11, which makes this same point the lamp's corner;
  // that is how the shift is detected.
  EXPECT_EQ(RGB(200, 200, 200), ClientPixel(key.GetSafeHwnd(), 4, 11));
  Post(key, WM_LBUTTONDOWN);
  PumpMessages();
  EXPECT_EQ(RGB(0, 255, 0), ClientPixel(key.GetSafeHwnd(), 2, 6));
  EXPECT_EQ(RGB(0, 255, 0), ClientPixel(key.GetSafeHwnd(), 4, 11));  // moved by (1, 1)
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_EQ(key.m_crLedOff, ClientPixel(key.GetSafeHwnd(), 2, 6));
  EXPECT_EQ(RGB(200, 200, 200), ClientPixel(key.GetSafeHwnd(), 4, 11));
  // Puts back the settings that the other tests on this key expect.
  key.m_bLed = 0;
  key.m_bCaptions = 1;
  key.m_nPressMode = 2;
}

// What the key shows now, read without having it drawn again first.
COLORREF ShownPixel(HWND hwnd, int x, int y) {
  // Reads from the window's own DC in client coordinates. A key that failed to repaint itself
  // would therefore show its old pixels here.
  HDC dc = ::GetDC(hwnd);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(hwnd, dc);
  return c;
}

// Counts the draw requests for one press and one release, to catch a key that repaints twice or
// relies on somebody else's invalidation. ShownPixel is used so that the reading itself causes no
// extra draw.
TEST_F(Keys, APressDrawsTheKeyOnceEachWayAndAReleaseOffTheKeyDrawsItUp) {
  CButtonEx& key = g_dlg->keyCaption;
  const HWND hwnd = key.GetSafeHwnd();
  key.m_crFace = RGB(200, 200, 200);
  key.m_bCaptions = 0;
  key.m_bLed = 1;
  key.m_nLedShape = 1;
  key.m_nPressMode = 0;
  Post(key, WM_LBUTTONDOWN);
  Post(key, WM_LBUTTONUP);
  PumpMessages();  // the key has the focus now: the next click changes nothing else
  const int clicks = ClicksOf(kKeyCaption);
  // An owner-drawn button has its parent paint it, so WM_DRAWITEM is recorded at the dialog and
  // not at the key.
  testsupport::MessageRecorder drawn({g_dlg->GetSafeHwnd()}, {WM_DRAWITEM});
  // wParam of WM_DRAWITEM is the control id; filtering on it leaves out draws of the other keys.
  // The lambda looks at the recorder afresh on each call, so its result grows from 1 after the
  // press to 2 after the release.
  auto drawsOfKey = [&] {
    return std::count_if(drawn.Messages().begin(), drawn.Messages().end(),
                         [](const testsupport::RecordedMessage& m) { return m.wParam == kKeyCaption; });
  };
  Post(key, WM_LBUTTONDOWN);
  PumpMessages();
  EXPECT_EQ(1, drawsOfKey());
  EXPECT_EQ(RGB(0, 255, 0), ShownPixel(hwnd, 2, 6));
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_EQ(2, drawsOfKey());
  EXPECT_EQ(key.m_crLedOff, ShownPixel(hwnd, 2, 6));
  EXPECT_EQ(clicks + 1, ClicksOf(kKeyCaption));

  // Held, moved off the key and released there: no click, and the key is shown up.
  Post(key, WM_LBUTTONDOWN);
  // The point lies 30 pixels left of the key. The release still has to clear the pressed state and
  // redraw, but the click count must stay as it was.
  Post(key, WM_MOUSEMOVE, -30, 5);
  Post(key, WM_LBUTTONUP, -30, 5);
  PumpMessages();
  EXPECT_EQ(clicks + 1, ClicksOf(kKeyCaption));
  EXPECT_FALSE(key.m_bPressed);
  EXPECT_EQ(key.m_crLedOff, ShownPixel(hwnd, 2, 6));
  EXPECT_EQ(RGB(200, 200, 200), ShownPixel(hwnd, 4, 11));
  key.m_bLed = 0;
  key.m_bCaptions = 1;
  key.m_nPressMode = 2;
}

struct Blob {
  int count = 0;
  double cx = 0, cy = 0;
};

// Counts the pure black pixels of the client area and returns their mean position. With no black
// pixel the count is 0 and the centre stays at (0, 0), so callers check the count as well.
Blob BlackBlob(HWND hwnd) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  EXPECT_TRUE(testsupport::CaptureClient(hwnd, w, h, px));
  Blob b;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The top byte of a captured pixel is no part of the colour and is masked off before
      // comparing.
      if ((px[y * w + x] & 0xFFFFFF) == 0) {
        ++b.count;
        b.cx += x;
        b.cy += y;
      }
    }
  }
  if (b.count) {
    b.cx /= b.count;
    b.cy /= b.count;
  }
  return b;
}

// Where the pixels that pass `take` lie: how many, their bounding box and their centre.
struct Ink {
  int count = 0;
  // The start values lie outside any client area used here, so the first matching pixel replaces
  // all four. With no match left stays above right, which marks the box as empty.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
  double cx = 0, cy = 0;
};

template <class Take>
Ink InkOf(HWND hwnd, Take take) {
  // Runs over the captured client area once and collects count, box and centre together. The
  // centre fields hold sums until the loop is over and are divided only if something matched.
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  EXPECT_TRUE(testsupport::CaptureClient(hwnd, w, h, px));
  Ink ink;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const DWORD p = px[y * w + x];
      // Captured pixels are 0xRRGGBB while a COLORREF is 0xBBGGRR, so the bytes are swapped before
      // the predicate sees them: 0xFF0000 is handed on as RGB(255, 0, 0).
      if (!take(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF))) continue;
      ++ink.count;
      ink.cx += x;
      ink.cy += y;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  if (ink.count) {
    ink.cx /= ink.count;
    ink.cy /= ink.count;
  }
  return ink;
}

// Takes exact matches only, so a pixel blended from text and background isn't counted. That makes
// counts comparable between two drawings of the same text.
Ink InkIn(HWND hwnd, COLORREF colour) {
  return InkOf(hwnd, [colour](COLORREF c) { return c == colour; });
}

// Tells the direction by the centroid: a triangle has more area near its base, so its centre of
// mass is off the key's centre on that side. Direction -1 is expected to look like direction 4.
TEST_F(Keys, ArrowTrianglesPointTheirWayAndShiftWhenPressed) {
  CButtonEx& key = g_dlg->keyArrow;
  key.m_crFace = RGB(180, 200, 220);
  key.m_bArrow = 1;
  // Centroids of the turned triangles around the centre (20, 15) of the 40 x 30 key.
  struct Case {
    int dir;
    double cx, cy;
  } cases[] = {{1, 20 - 1 / 3.0, 15 - 2}, {2, 20 - 2, 15 + 1 / 3.0}, {3, 20 + 2, 15 - 1 / 3.0},
               {4, 20, 15 + 2}, {-1, 20, 15 + 2}};
  for (const Case& c : cases) {
    key.m_nArrowDir = c.dir;
    Redraw(key);
    const Blob b = BlackBlob(key.GetSafeHwnd());
    // A loose area range: enough black to be a triangle, and too little to be a filled key or one
    // with captions drawn as well.
    EXPECT_GT(b.count, 50) << c.dir;
    EXPECT_LT(b.count, 110) << c.dir;
    EXPECT_NEAR(c.cx, b.cx, 1.0) << c.dir;
    EXPECT_NEAR(c.cy, b.cy, 1.0) << c.dir;
  }
  key.m_nArrowDir = 2;
  Redraw(key);
  const Blob up = BlackBlob(key.GetSafeHwnd());
  Post(key, WM_LBUTTONDOWN);
  PumpMessages();
  const Blob down = BlackBlob(key.GetSafeHwnd());
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  // The same pixels moved by (1, 1) have the same count and a centroid moved by exactly one each
  // way, hence the tolerance of 0.01 where the shape check above allows a whole pixel.
  EXPECT_EQ(up.count, down.count);
  EXPECT_NEAR(up.cx + 1, down.cx, 0.01);
  EXPECT_NEAR(up.cy + 1, down.cy, 0.01);
}

// The expected rectangles reach to the key's right and bottom edge, 40 and 30, except the first
// one of layout 3, which stops at 21. If the key is resized in OnInitDialog these numbers change
// with it.
TEST_F(Keys, CaptionLayoutRectangles) {
  CButtonEx& key = g_dlg->keyCaption;
  key.SetCaptionLayout(0);
  EXPECT_EQ(CRect(10, 15, 40, 30), CRect(key.m_rcCaption1));
  EXPECT_EQ(CRect(8, 2, 40, 30), CRect(key.m_rcCaption2));
  key.SetCaptionLayout(5);
  EXPECT_EQ(CRect(5, 7, 40, 30), CRect(key.m_rcCaption1));
  EXPECT_EQ(CRect(10, 4, 40, 30), CRect(key.m_rcCaption2));
  key.SetCaptionLayout(3);
  EXPECT_EQ(CRect(0, 0, 40, 21), CRect(key.m_rcCaption1));
  EXPECT_EQ(CRect(20, 15, 40, 30), CRect(key.m_rcCaption2));
  EXPECT_EQ(0, key.m_nCaptionMethod);
  // Switches the caption method to 1 and gives the second caption the whole key. The method is
  // left that way, so the caption tests below set it to 0 themselves.
  key.SetSingleCaption();
  EXPECT_EQ(1, key.m_nCaptionMethod);
  EXPECT_EQ(CRect(0, 0, 40, 30), CRect(key.m_rcCaption2));
}

TEST_F(Keys, DefaultCaptionsSitInTheirTwoAreas) {
  // Caption method 0 on the 40 x 30 key: the first caption centred in (20, 4, 40, 30), the
  // second in the corner area (5, 7, 40, 30); both in the DC's own text colour (black).
  CButtonEx& key = g_dlg->keyCaption;
  key.m_nCaptionMethod = 0;
  key.m_crFace = RGB(200, 200, 200);
  const HWND h = key.GetSafeHwnd();
  // The centres come from the two areas: (20 + 40) / 2 = 30 and (4 + 30) / 2 = 17 for the first,
  // (5 + 40) / 2 = 22.5 and (7 + 30) / 2 = 18.5 for the second. Text before a line break is the
  // first caption; text without a break goes to the second area.
  struct Case {
    const wchar_t* text;
    double cx, cy;
  } cases[] = {{L"X\n", 30, 17}, {L"U", 22.5, 18.5}};
  for (const Case& c : cases) {
    key.SetWindowText(c.text);
    Redraw(key);
    const Ink ink = InkIn(h, RGB(0, 0, 0));
    EXPECT_GT(ink.count, 4) << c.text;
    EXPECT_NEAR(c.cx, ink.cx, 1.5) << c.text;
    EXPECT_NEAR(c.cy, ink.cy, 1.5) << c.text;
    Post(key, WM_LBUTTONDOWN);
    PumpMessages();
    const Ink pressed = InkIn(h, RGB(0, 0, 0));
    Post(key, WM_LBUTTONUP);
    PumpMessages();
    // Equal counts show that the caption moved as a whole and wasn't clipped, which the centre
    // comparison below depends on.
    EXPECT_EQ(ink.count, pressed.count) << c.text;
    EXPECT_NEAR(ink.cx + 1, pressed.cx, 0.01) << c.text;
    EXPECT_NEAR(ink.cy + 1, pressed.cy, 0.01) << c.text;
  }
  // Captions off: the face only.
  key.m_bCaptions = 0;
  Redraw(key);
  EXPECT_EQ(0, InkIn(h, RGB(0, 0, 0)).count);
  key.m_bCaptions = 1;
  key.SetWindowText(L"X\nU");
}

TEST_F(Keys, DisabledKeyCaptionIsEngraved) {
  // The first caption twice: moved by (1, 1) in the text colour, then in place in the shadow
  // colour; the second caption in the bottom 20 pixels, in place and moved by (-1, -1), both in
  // the shadow colour.
  CButtonEx& key = g_dlg->keyCaption;
  key.m_nCaptionMethod = 0;
  const HWND h = key.GetSafeHwnd();
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  key.m_crFace = RGB(250, 250, 250);
  // If the face had the system's shadow colour, counting shadow pixels would count the face and
  // the checks below would mean nothing.
  ASSERT_NE(shadow, key.m_crFace);
  key.EnableWindow(FALSE);
  key.SetWindowText(L"X\n");
  Redraw(key);
  const Ink dark = InkIn(h, RGB(0, 0, 0)), grey = InkIn(h, shadow);
  EXPECT_GT(grey.count, 4);
  EXPECT_GT(dark.count, 0);
  // The shadow copy is drawn second and hides most of the dark one. What remains of the dark copy
  // sticks out one pixel to the right and below, so its far edges lie one beyond the grey ones.
  EXPECT_EQ(grey.right + 1, dark.right);
  EXPECT_EQ(grey.bottom + 1, dark.bottom);
  EXPECT_GE(grey.top, 4);   // top-aligned from t.top + 4
  EXPECT_LT(grey.top, 12);
  EXPECT_NEAR(20, (grey.left + grey.right) / 2.0, 1.5);  // centred across the whole key

  key.SetWindowText(L"U");
  Redraw(key);
  const Ink low = InkIn(h, shadow);
  // The second caption uses the shadow colour for both of its copies, so no black may appear.
  EXPECT_EQ(0, InkIn(h, RGB(0, 0, 0)).count);
  EXPECT_GT(low.count, 4);
  EXPECT_GE(low.top, 30 - 20 - 1);  // from the bottom 20 pixels, once moved up by one
  key.EnableWindow(TRUE);
  key.SetWindowText(L"X\nU");
  key.m_crFace = RGB(0xC0, 0xC0, 0xC0);
}

// Keys paint no background: the rounded face leaves its corners as they were. Blackens the key
// so no later test reads what this one drew there.
void Wipe(CWnd& key) {
  // Paints straight on the window and invalidates nothing, so the black stays until the key is
  // next drawn.
  HDC dc = ::GetDC(key.GetSafeHwnd());
  RECT r;
  ::GetClientRect(key.GetSafeHwnd(), &r);
  ::FillRect(dc, &r, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  ::ReleaseDC(key.GetSafeHwnd(), dc);
}

// Both key classes share the frame and the 3-D edges; a flat key pressed gets a sunken frame.
template <class Key>
void ExpectFramesAndEdges(Key& key, int w, int h) {
  // w and h must be the key's client size, since the sample points are counted from its edges.
  // Captions, arrow and lamp are switched off first so that only face, frame and edges remain; the
  // fields used must exist in both key classes.
  const HWND hwnd = key.GetSafeHwnd();
  const COLORREF face = RGB(30, 90, 30);
  key.m_crFace = face;
  key.m_bCaptions = 0;
  key.m_bArrow = 0;
  key.m_bLed = 0;
  key.m_bFrame = 1;
  Redraw(key);
  // A 2-pixel light frame with rounded corners.
  for (int x : {0, 1, w - 2, w - 1}) EXPECT_EQ(COLORREF(0xE4E4E0), ClientPixel(hwnd, x, h / 2)) << x;
  for (int y : {0, 1, h - 2, h - 1}) EXPECT_EQ(COLORREF(0xE4E4E0), ClientPixel(hwnd, w / 2, y)) << y;
  EXPECT_EQ(face, ClientPixel(hwnd, 2, h / 2));
  // The rounded corner leaves this pixel outside the frame, so it must not have the frame's
  // colour.
  EXPECT_NE(COLORREF(0xE4E4E0), ClientPixel(hwnd, 0, 0));
  key.m_bFlat = 1;
  Post(key, WM_LBUTTONDOWN);
  PumpMessages();
  EXPECT_EQ(::GetSysColor(COLOR_3DSHADOW), ClientPixel(hwnd, 0, h / 2));
  EXPECT_EQ(::GetSysColor(COLOR_3DHILIGHT), ClientPixel(hwnd, w - 1, h / 2));
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  key.m_bFlat = 0;
  key.m_bFrame = 0;

  // Edges: raised (white left and top, black right and a 2-pixel black bottom), sunken when
  // pressed; the disabled key keeps them.
  key.m_bEdges = 1;
  for (BOOL enabled : {TRUE, FALSE}) {
    key.EnableWindow(enabled);
    Redraw(key);
    EXPECT_EQ(RGB(255, 255, 255), ClientPixel(hwnd, 0, h / 2)) << enabled;
    EXPECT_EQ(RGB(255, 255, 255), ClientPixel(hwnd, w / 2, 0)) << enabled;
    EXPECT_EQ(RGB(0, 0, 0), ClientPixel(hwnd, w - 1, h / 2)) << enabled;
    EXPECT_EQ(RGB(0, 0, 0), ClientPixel(hwnd, w / 2, h - 1)) << enabled;
    EXPECT_EQ(RGB(0, 0, 0), ClientPixel(hwnd, w / 2, h - 2)) << enabled;
    // A quarter of the width in, at x = 10 or 15, is well inside the edges and shows the plain
    // face.
    EXPECT_EQ(face, ClientPixel(hwnd, w / 4, h / 2)) << enabled;
  }
  key.EnableWindow(TRUE);
  Post(key, WM_LBUTTONDOWN);
  PumpMessages();
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(hwnd, 0, h / 2));
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(hwnd, w / 2, 0));
  EXPECT_EQ(RGB(255, 255, 255), ClientPixel(hwnd, w - 1, h / 2));
  EXPECT_EQ(RGB(255, 255, 255), ClientPixel(hwnd, w / 2, h - 1));
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  key.m_bEdges = 0;
  key.m_bCaptions = 1;
  Wipe(key);
}

// SCOPED_TRACE names the class in a failure, as both calls report the same source lines. The sizes
// repeat those given in OnInitDialog.
TEST_F(Keys, KeyFramesAndEdges) {
  {
    SCOPED_TRACE("CButtonEx");
    ExpectFramesAndEdges(g_dlg->keyArrow, 40, 30);
  }
  {
    SCOPED_TRACE("CCustomButton");
    // Drops a picture another test may have loaded, so it isn't drawn over the face.
    g_dlg->opKey.FreePicture();
    ExpectFramesAndEdges(g_dlg->opKey, 60, 40);
  }
}

int g_probeTicks = 0;
// A plain thread timer callback; it only counts, so the test can wait for a number of periods
// without sleeping.
void CALLBACK CountProbeTick(HWND, UINT, UINT_PTR, DWORD) { ++g_probeTicks; }

// While the key is held a timer makes it post WM_USER with its control id to m_pTargetWnd; the
// release must stop that timer. The count is taken after the release has been handled and must not
// grow from then on.
TEST_F(Keys, HeldKeyRepeatsToItsTarget) {
  CButtonEx& key = g_dlg->keyArrow;
  key.m_pTargetWnd = g_dlg;
  key.m_nRepeatPeriod = 20;
  Post(key, WM_LBUTTONDOWN);
  // The result is not checked here: if the wait runs out, the count check after the release fails.
  PumpUntil([] { return g_notes->Count(WM_USER) >= 2; });  // held until it has repeated
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  const size_t n = g_notes->Count(WM_USER);
  EXPECT_GE(n, 2u);
  for (const auto& note : g_notes->Of(WM_USER)) {
    EXPECT_EQ(static_cast<WPARAM>(kKeyArrow), note.wParam);
    EXPECT_EQ(static_cast<unsigned>(testsupport::kPosted), note.how);
  }
  // Three periods of a timer like the key's own: a repeat still running would have come by then.
  g_probeTicks = 0;
  // With no window SetTimer ignores the id passed and returns a new one, which KillTimer needs
  // later. Using the key's own period makes three ticks a fair wait for a late repeat.
  const UINT_PTR probe = SetTimer(nullptr, 0, key.m_nRepeatPeriod, CountProbeTick);
  EXPECT_TRUE(PumpUntil([] { return g_probeTicks >= 3; }));
  KillTimer(nullptr, probe);
  EXPECT_EQ(n, g_notes->Count(WM_USER));
  EXPECT_EQ(0u, key.m_nTimerId);
  // Without a target, later presses of this key no longer post repeats to the dialog.
  key.m_pTargetWnd = nullptr;
}

// ---- CCustomButton ------------------------------------------------------------------------

TEST_F(Keys, OperatorKeyBecomesOwnerDrawnAndClicks) {
  CCustomButton& key = g_dlg->opKey;
  // The class remembers the button type from the template before it changes the style to
  // owner-drawn; afterwards the style bits alone can't tell a push button from other types.
  EXPECT_EQ(static_cast<UINT>(BS_PUSHBUTTON), key.m_nButtonType);
  EXPECT_EQ(static_cast<UINT>(BS_PUSHBUTTON), g_dlg->holdKey.m_nButtonType);  // default push counts as push
  EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), key.GetStyle() & BS_TYPEMASK);
  Post(key, WM_LBUTTONDOWN);
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_EQ(1, ClicksOf(kOpKey));
  // Relies on the flag being off at the start. The frame test above clicks this key twice, which
  // leaves the flag as it was.
  EXPECT_TRUE(key.m_bToggle);
  Post(key, WM_LBUTTONDOWN);
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_FALSE(key.m_bToggle);
}

// Magenta is passed as the transparent colour, so the blue face must show wherever the file has
// it. A load that fails returns FALSE and leaves no picture behind.
TEST_F(Keys, PictureMagentaShowsTheFace) {
  CCustomButton& key = g_dlg->opKey;
  key.m_crFace = RGB(0, 0, 255);
  // 20 x 10 magenta picture with a red 4 x 4 block at (8, 3).
  const std::wstring path = WriteBmp(L"jog.bmp", 20, 10, [](int x, int y) {
    return (x >= 8 && x < 12 && y >= 3 && y < 7) ? RGB(255, 0, 0) : RGB(255, 0, 255);
  });
  EXPECT_FALSE(key.LoadBitmapFile(CString((path + L".missing").c_str()), RGB(255, 0, 255)));
  EXPECT_EQ(nullptr, key.m_hPicture);
  ASSERT_TRUE(key.LoadBitmapFile(CString(path.c_str()), RGB(255, 0, 255)));
  EXPECT_EQ(20, key.m_bmPicture.bmWidth);
  Redraw(key);
  // Centred in the 60 x 40 key: the picture starts at (20, 15).
  EXPECT_EQ(RGB(0, 0, 255), ClientPixel(key.GetSafeHwnd(), 21, 16));
  EXPECT_EQ(RGB(0, 0, 255), ClientPixel(key.GetSafeHwnd(), 38, 23));
  // The red block covers x 8 to 11 and y 3 to 6 of the picture, so with the offset (20, 15) it is
  // at 28 to 31 and 18 to 21 in the key. The two samples are inside it; (38, 23) above is near the
  // picture's far corner, in magenta.
  EXPECT_EQ(RGB(255, 0, 0), ClientPixel(key.GetSafeHwnd(), 29, 19));
  EXPECT_EQ(RGB(255, 0, 0), ClientPixel(key.GetSafeHwnd(), 31, 21));
}

TEST_F(Keys, OperatorLampFollowsSetLedFromAnyThread) {
  CCustomButton& key = g_dlg->holdKey;
  key.m_crFace = RGB(40, 40, 40);
  key.m_bLed = 1;
  key.m_nLedShape = 1;
  key.SetLed(TRUE);
  PumpMessages();
  // A 7 x 7 square from (2, 2).
  EXPECT_EQ(RGB(0, 255, 0), ClientPixel(key.GetSafeHwnd(), 2, 2));
  EXPECT_EQ(RGB(0, 255, 0), ClientPixel(key.GetSafeHwnd(), 8, 8));
  // The lamp covers 2 to 8 both ways, so (9, 9) is the first diagonal point outside it.
  EXPECT_EQ(RGB(40, 40, 40), ClientPixel(key.GetSafeHwnd(), 9, 9));
  key.SetLed(FALSE);
  EXPECT_EQ(COLORREF(0x0F301B), ClientPixel(key.GetSafeHwnd(), 5, 5));
  // join blocks the thread that owns the window, so nothing is pumped meanwhile. SetLed must
  // therefore not wait for the window: a message sent from the worker would never be answered and
  // both threads would hang. The redraw comes with the pumping after the join.
  std::thread worker([&key] { key.SetLed(TRUE); });
  worker.join();
  PumpMessages();
  EXPECT_EQ(RGB(0, 255, 0), ClientPixel(key.GetSafeHwnd(), 5, 5));
  key.SetLed(FALSE);
}

// With press mode 0 the lamp state follows the button: m_bLedOn is set by the press and cleared by
// the release, with no call to SetLed in between. The held lamp covers 3 to 9, so (9, 9) is lit
// and (2, 2) shows the face.
TEST_F(Keys, HoldKeyLightsOnlyWhileHeld) {
  CCustomButton& key = g_dlg->holdKey;
  key.m_crFace = RGB(40, 40, 40);
  key.m_bLed = 1;
  key.m_nLedShape = 1;
  key.m_nPressMode = 0;
  key.SetLed(FALSE);
  Post(key, WM_LBUTTONDOWN);
  PumpMessages();
  EXPECT_TRUE(key.m_bLedOn);
  EXPECT_EQ(RGB(0, 255, 0), ClientPixel(key.GetSafeHwnd(), 9, 9));  // moved by (1, 1)
  EXPECT_EQ(RGB(40, 40, 40), ClientPixel(key.GetSafeHwnd(), 2, 2));
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_FALSE(key.m_bLedOn);
  EXPECT_EQ(COLORREF(0x0F301B), ClientPixel(key.GetSafeHwnd(), 2, 2));
  EXPECT_EQ(1, ClicksOf(kHoldKey));
  key.m_nPressMode = 2;
}

TEST_F(Keys, JogArrowPointsRight) {
  CCustomButton& key = g_dlg->opKey;
  // A centred picture would cover the points sampled on the arrow.
  key.FreePicture();
  key.m_bArrow = 1;
  key.m_nArrowDir = 2;
  key.m_crFace = RGB(0, 0, 0);
  Redraw(key);
  // Centre (30, 20): head (30, 7) (32, 15) (27, 16), shaft (30, 15) to (30, 29).
  EXPECT_EQ(COLORREF(0x835A25), ClientPixel(key.GetSafeHwnd(), 30, 12));
  EXPECT_EQ(COLORREF(0x835A25), ClientPixel(key.GetSafeHwnd(), 30, 25));
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(key.GetSafeHwnd(), 40, 20));
  key.m_bArrow = 0;
}

// Rows (top, bottom) of the pixels in colour c, or (-1, -1).
std::pair<int, int> RowsOf(HWND hwnd, COLORREF c, int* count = nullptr) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  EXPECT_TRUE(testsupport::CaptureClient(hwnd, w, h, px));
  // Brings the COLORREF into the byte order of the captured pixels once, instead of converting
  // each pixel in the loop.
  const DWORD bgr = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  std::pair<int, int> rows(-1, -1);
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((px[y * w + x] & 0xFFFFFF) == bgr) {
        // The scan runs from top to bottom, so the first hit fixes the top row and the last one
        // leaves the bottom row.
        if (rows.first < 0) rows.first = y;
        rows.second = y;
        ++n;
      }
  if (count) *count = n;
  return rows;
}

TEST_F(Keys, SplitCaptionLinesSitInTheLowerHalfAndDisabledKeysHaveNone) {
  CCustomButton& key = g_dlg->opKey;
  key.FreePicture();
  key.m_crFace = RGB(0, 0, 0);
  key.m_crText = RGB(255, 255, 255);
  key.m_bSplitCaption = 1;
  // SetCaption adds its lines to those already stored, so old ones have to be cleared to get just
  // two.
  key.m_captionLines.clear();
  key.SetCaption(L"X:Y");
  key.SetWindowText(L"X:Y");
  Redraw(key);
  int n = 0;
  const std::pair<int, int> rows = RowsOf(key.GetSafeHwnd(), RGB(255, 255, 255), &n);
  EXPECT_GT(n, 4);
  EXPECT_GE(rows.first, 20);  // the 40-pixel key's lower half
  EXPECT_LT(rows.first, 30);  // line 1 in the upper part of it
  EXPECT_GE(rows.second, 30);  // line 2 below
  key.EnableWindow(FALSE);
  Redraw(key);
  RowsOf(key.GetSafeHwnd(), RGB(255, 255, 255), &n);
  EXPECT_EQ(0, n);
  key.EnableWindow(TRUE);
  key.SetWindowText(L"");
  key.m_bSplitCaption = 0;
}

TEST_F(Keys, SetCaptionSplitsAtBreaksAndColons) {
  // The button has no window here, which shows that SetCaption only fills the list and needs
  // nothing on the screen.
  CCustomButton b;
  b.SetCaption(L"X:Y");
  ASSERT_EQ(2u, b.m_captionLines.size());
  EXPECT_EQ(CString(L"X"), b.m_captionLines[0]);
  EXPECT_EQ(CString(L"Y"), b.m_captionLines[1]);
  b.SetCaption(L"主轴\n正转");
  // The second call appends: X and Y stay at 0 and 1, and the two new lines take 2 and 3. Callers
  // that want to replace a caption must clear the list first.
  ASSERT_EQ(4u, b.m_captionLines.size());
  EXPECT_EQ(CString(L"正转"), b.m_captionLines[3]);
}

// ---- picture statics ----------------------------------------------------------------------

TEST_F(Keys, ClickCountCyclesAndPostClickSendsCommand) {
  CCtrlStaticKey& key = g_dlg->pictureKey;
  // Without SS_NOTIFY a static control lets the mouse through to its parent and would not get real
  // clicks.
  EXPECT_TRUE(key.GetStyle() & SS_NOTIFY);
  key.m_bPostClick = 1;
  // Three presses without a release between them take the count through 1, 0, 1. The sequence
  // below starts at 1, so it needs the count to be 0 when this test begins.
  for (int i = 0; i < 3; ++i) {
    Post(key, WM_LBUTTONDOWN, 5 + i, 5);
    PumpMessages();
  }
  Post(key, WM_LBUTTONUP);
  PumpMessages();
  // Each button-down sends the new count; the button-up posts the click command.
  using namespace testsupport;
  // The command carries code 0 and a null lParam, where a normal control notification would have
  // the window handle. The mouse-down messages are pumped one at a time, so their sent
  // notifications come before the posted command.
  const ExpectedMessage sequence[] = {
      {WM_STATIC_CLICK_COUNT, kSent | kWParam | kLParam, kPictureKey, 1},
      {WM_STATIC_CLICK_COUNT, kSent | kWParam | kLParam, kPictureKey, 0},
      {WM_STATIC_CLICK_COUNT, kSent | kWParam | kLParam, kPictureKey, 1},
      {WM_COMMAND, kPosted | kWParam | kLParam, MAKEWPARAM(kPictureKey, 0), 0},
  };
  EXPECT_MESSAGES(*g_notes, sequence);
}

// The two halves in different colours show that the picture is drawn the right way round and not
// stretched. The key takes the picture's size, 30 x 20, so tests that need the 80 x 50 key have to
// move it back.
TEST_F(Keys, PngPictureFileSizesTheKey) {
  CCtrlStaticKey& key = g_dlg->pictureKey;
  key.m_crBackground = 0x26221A;
  const std::wstring path = testsupport::ScratchDir(L"keys_png") + L"\\eb_down.png";
  CImage png;
  ASSERT_TRUE(png.Create(30, 20, 24));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) png.SetPixel(x, y, x < 15 ? RGB(0, 160, 0) : RGB(160, 0, 0));
  // CImage picks the file format from the extension when none is passed, so the name must end in
  // .png.
  ASSERT_TRUE(SUCCEEDED(png.Save(path.c_str())));
  ASSERT_TRUE(key.SetImageFile(path.c_str(), TRUE));
  CRect client;
  key.GetClientRect(&client);
  EXPECT_EQ(CRect(0, 0, 30, 20), client);
  EXPECT_EQ(RGB(0, 160, 0), ClientPixel(key.GetSafeHwnd(), 5, 10));
  EXPECT_EQ(RGB(160, 0, 0), ClientPixel(key.GetSafeHwnd(), 25, 10));
}

TEST_F(Keys, MissingPngSaysSoInTheKeyWithoutABox) {
  CCtrlStaticKey& key = g_dlg->pictureKey;
  key.MoveWindow(250, 10, 80, 50, FALSE);
  key.m_crBackground = 0x26221A;
  g_boxes = 0;
  EXPECT_FALSE(key.SetImageFile(L"Z:\\nowhere\\eb_up.png", TRUE));
  CRect client;
  key.GetClientRect(&client);
  EXPECT_EQ(80, client.Width());  // the key keeps its place and size
  // Repeated painting must not ask for a box either, since a missing file stays missing and a box
  // per paint would block the panel.
  for (int i = 0; i < 3; ++i) Redraw(key);
  PumpMessages();
  EXPECT_EQ(0, g_boxes);
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  ASSERT_TRUE(testsupport::CaptureClient(key.GetSafeHwnd(), w, h, px));
  int text = 0;
  for (DWORD p : px) text += (p & 0xFFFFFF) != 0x1A2226 ? 1 : 0;  // BGR of the background
  // The background fills the key, so pixels of another colour can only come from the message drawn
  // in it.
  EXPECT_GT(text, 20);
}

TEST_F(Keys, PngResourcePremultipliedAndSized) {
  CCtrlStaticKey& key = g_dlg->pictureKey;
  ASSERT_TRUE(key.SetPngResource(kPngPixels, TRUE, TRUE));
  CRect client;
  key.GetClientRect(&client);
  EXPECT_EQ(CRect(0, 0, 3, 2), client);
  ASSERT_EQ(32, key.m_image.GetBPP());
  // The bytes are blue, green, red, alpha, with the colours already multiplied by alpha as
  // AlphaBlend requires. For example 200 at alpha 128 is stored as 200 * 128 / 255 = 100.
  const BYTE* p = static_cast<const BYTE*>(key.m_image.GetPixelAddress(0, 0));
  EXPECT_EQ(100, p[0]);
  EXPECT_EQ(50, p[1]);
  EXPECT_EQ(25, p[2]);
  EXPECT_EQ(128, p[3]);
  // Opaque pixels show as they are; the transparent one shows the background.
  key.m_crBackground = RGB(0, 0, 255);
  Redraw(key);
  EXPECT_EQ(RGB(50, 100, 200), ClientPixel(key.GetSafeHwnd(), 1, 0));
  EXPECT_EQ(RGB(0, 0, 255), ClientPixel(key.GetSafeHwnd(), 2, 0));
  EXPECT_FALSE(key.SetPngResource(9999, TRUE, TRUE));
  // The resource shrank the key to 3 x 2; this restores the size from OnInitDialog.
  key.MoveWindow(250, 10, 80, 50, TRUE);
}

// The picture is centred in the 100 x 40 control: (100 - 40) / 2 = 30 and (40 - 20) / 2 = 10,
// which gives the rectangle (30, 10, 70, 30). Unlike the PNG above, the bitmap leaves the
// control's size alone.
TEST_F(Keys, BitmapCentredInTheKeyArea) {
  CCtrlStaticKey& key = g_dlg->bitmapKey;
  key.m_nCaptionPlace = 0;
  const std::wstring path = WriteBmp(L"dial.bmp", 40, 20, [](int, int) { return RGB(10, 20, 250); });
  ASSERT_TRUE(key.SetImageFile(path.c_str(), TRUE));
  EXPECT_EQ(CRect(30, 10, 70, 30), CRect(key.m_rcPicture));
  EXPECT_EQ(RGB(10, 20, 250), ClientPixel(key.GetSafeHwnd(), 30, 10));
  EXPECT_EQ(RGB(10, 20, 250), ClientPixel(key.GetSafeHwnd(), 69, 29));
  EXPECT_EQ(COLORREF(0xDAD2C5), ClientPixel(key.GetSafeHwnd(), 29, 10));  // plain face without patterns
  EXPECT_EQ(RGB(0x32, 0x32, 0x32), ClientPixel(key.GetSafeHwnd(), 0, 0));  // outline
  // A state changes the caption colour at once, but the face only with the next drawing, hence the
  // Redraw before the face is read.
  key.SetState(2);
  EXPECT_EQ(RGB(255, 255, 255), key.m_crStateCaption);
  Redraw(key);
  EXPECT_EQ(COLORREF(0xB45F2E), ClientPixel(key.GetSafeHwnd(), 29, 10));
  key.SetState(1);
  EXPECT_EQ(COLORREF(0xA5A5A5), key.m_crStateCaption);
}

TEST_F(Keys, PictureKeyCaptionBesideOrBelowThePicture) {
  // Placement 0: left-aligned from the picture's right edge, centred in height; placement 1:
  // centred in the lower half; any other: none. State 2 draws it white.
  CCtrlStaticKey& key = g_dlg->bitmapKey;
  const HWND h = key.GetSafeHwnd();
  const std::wstring path = WriteBmp(L"caption.bmp", 40, 20, [](int, int) { return RGB(10, 20, 250); });
  ASSERT_TRUE(key.SetImageFile(path.c_str(), FALSE));
  key.SetWindowText(L"IIII");
  // For placement 0 the text starts at the picture's right edge, x = 70, with up to three pixels
  // for the first letter's own margin. For placement 1 the lower half is rows 20 to 40, so the
  // middle is (50, 30).
  struct Case {
    int place, state;
    COLORREF colour;
    int minLeft, maxLeft;
    double cx, cy;  // negative: no check
  } cases[] = {
      {0, 0, RGB(0, 0, 0), 70, 73, -1, 20},
      {1, 0, RGB(0, 0, 0), 0, 99, 50, 30},
      {1, 2, RGB(255, 255, 255), 0, 99, 50, 30},
  };
  for (const Case& c : cases) {
    key.SetState(c.state);
    key.m_nCaptionPlace = c.place;
    Redraw(key);
    // The outline is 0x323232 and not pure black, so counting black finds the caption alone.
    const Ink ink = InkIn(h, c.colour);
    EXPECT_GT(ink.count, 4) << c.place << "/" << c.state;
    EXPECT_GE(ink.left, c.minLeft) << c.place << "/" << c.state;
    EXPECT_LE(ink.left, c.maxLeft) << c.place << "/" << c.state;
    if (c.cx > 0) {
      EXPECT_NEAR(c.cx, (ink.left + ink.right) / 2.0, 1.5) << c.place << "/" << c.state;
    }
    EXPECT_NEAR(c.cy, (ink.top + ink.bottom) / 2.0, 2.5) << c.place << "/" << c.state;
  }
  key.SetState(0);
  key.m_nCaptionPlace = 2;
  Redraw(key);
  EXPECT_EQ(0, InkIn(h, RGB(0, 0, 0)).count);
  key.m_nCaptionPlace = 0;
  key.SetWindowText(L"");
}

// A disabled key loses only its caption. The white pixels are counted while it is still enabled,
// because a count of 0 afterwards proves nothing unless the caption was visible before.
TEST_F(Keys, DisabledOperatorKeyKeepsFacePictureAndLamp) {
  CCustomButton& key = g_dlg->opKey;
  const HWND h = key.GetSafeHwnd();
  key.m_crFace = RGB(0, 0, 255);
  key.m_crText = RGB(255, 255, 255);
  key.m_bLed = 1;
  key.m_nLedShape = 1;
  key.SetLed(TRUE);
  const std::wstring path = WriteBmp(L"disabled.bmp", 20, 10, [](int x, int y) {
    return (x >= 8 && x < 12 && y >= 3 && y < 7) ? RGB(255, 0, 0) : RGB(255, 0, 255);
  });
  ASSERT_TRUE(key.LoadBitmapFile(CString(path.c_str()), RGB(255, 0, 255)));
  key.SetWindowText(L"WWW");
  Redraw(key);
  EXPECT_GT(InkIn(h, RGB(255, 255, 255)).count, 4);
  key.EnableWindow(FALSE);
  Redraw(key);
  EXPECT_EQ(0, InkIn(h, RGB(255, 255, 255)).count);        // no caption
  EXPECT_EQ(RGB(0, 0, 255), ClientPixel(h, 50, 35));         // face
  EXPECT_EQ(RGB(255, 0, 0), ClientPixel(h, 29, 19));         // picture
  EXPECT_EQ(RGB(0, 255, 0), ClientPixel(h, 5, 5));           // lamp
  key.EnableWindow(TRUE);
  key.SetWindowText(L"");
  key.SetLed(FALSE);
  key.m_bLed = 0;
  key.FreePicture();
}

// The same control is looked at three times: caption only, caption over a bitmap, and background
// only. The red caption differs from the bitmap and both backgrounds, so its position can be read
// in the first two.
TEST_F(Keys, DisplayStaticCentresItsBitmapWithTheCaptionBeside) {
  CCtrlStaticDisplay& d = g_dlg->display;
  const HWND h = d.GetSafeHwnd();
  EXPECT_EQ(static_cast<DWORD>(SS_OWNERDRAW), d.GetStyle() & SS_TYPEMASK);
  CRect client;
  d.GetClientRect(&client);
  EXPECT_EQ(CRect(0, 0, 100, 40), client);
  d.m_crCaption = RGB(200, 0, 0);
  d.SetWindowText(L"II");
  // Caption only: on the background, starting at the left edge, centred in height.
  Redraw(d);
  EXPECT_EQ(COLORREF(0xEBE1D7), ClientPixel(h, 90, 5));
  Ink caption = InkIn(h, RGB(200, 0, 0));
  EXPECT_GT(caption.count, 2);
  EXPECT_LE(caption.left, 3);
  EXPECT_NEAR(20, (caption.top + caption.bottom) / 2.0, 2.5);

  // A 40 x 20 bitmap: centred at (30, 10, 70, 30); the caption starts at x = 40 over it.
  const std::wstring path = WriteBmp(L"display.bmp", 40, 20, [](int, int) { return RGB(10, 20, 250); });
  ASSERT_TRUE(d.SetImageFile(path.c_str(), TRUE));
  EXPECT_EQ(CRect(30, 10, 70, 30), CRect(d.m_rcPicture));
  EXPECT_EQ(RGB(10, 20, 250), ClientPixel(h, 30, 10));
  EXPECT_EQ(RGB(10, 20, 250), ClientPixel(h, 69, 29));
  EXPECT_EQ(COLORREF(0xEBE1D7), ClientPixel(h, 29, 10));
  EXPECT_EQ(COLORREF(0xEBE1D7), ClientPixel(h, 70, 30));
  caption = InkIn(h, RGB(200, 0, 0));
  EXPECT_GT(caption.count, 2);
  EXPECT_GE(caption.left, 40);
  EXPECT_LE(caption.left, 43);

  // Another background colour and no picture: the whole control in it.
  d.m_crBackground = RGB(20, 120, 20);
  d.SetWindowText(L"");
  // A null path drops the current picture and returns FALSE, which here is the expected result and
  // no error.
  ASSERT_FALSE(d.SetImageFile(nullptr, TRUE));
  Redraw(d);
  EXPECT_EQ(RGB(20, 120, 20), ClientPixel(h, 50, 20));
  EXPECT_EQ(RGB(20, 120, 20), ClientPixel(h, 0, 0));
  d.m_crBackground = 0xEBE1D7;
}

// ---- soft-key bar -------------------------------------------------------------------------

TEST_F(Keys, SoftKeyLayouts) {
  struct Case {
    const char* name;
    std::vector<float> proportions;  // empty: equal cells
    int count, vertical;
    std::vector<int> starts;
    int end;
  };
  // Each cell is the whole part of its share plus one: 401 * 0.075 gives 30, so the next starts at
  // 31, and 401 * 0.17 gives 68, so the one after starts at 100. Equal cells get 250 / 8 = 31
  // pixels. The last cell takes what is left up to the edge, 401 or 250.
  const std::vector<Case> cases = {
      {"V70C", {0.075f, 0.17f, 0.17f, 0.17f, 0.17f, 0.17f, 0.075f}, 0, 0, {0, 31, 100, 169, 238, 307, 376}, 401},
      {"V70I soft", std::vector<float>(8, 0.125f), 0, 0, {0, 51, 102, 153, 204, 255, 306, 357}, 401},
      {"V70I side", {}, 8, 1, {0, 31, 62, 93, 124, 155, 186, 217}, 250},
      {"empty", {}, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    CCtrlMenuBar& bar = c.vertical ? g_dlg->sideBar : g_dlg->menuBar;
    bar.m_cells.RemoveAll();
    if (c.proportions.empty()) {
      bar.LayoutEqualCells(c.count, c.vertical);
    } else {
      bar.LayoutCells(c.proportions, c.vertical);
    }
    ASSERT_EQ(static_cast<INT_PTR>(c.starts.size()), bar.m_cells.GetSize()) << c.name;
    for (size_t i = 0; i < c.starts.size(); ++i) {
      const RECT& r = bar.m_cells[i].rect;
      EXPECT_EQ(c.starts[i], c.vertical ? r.top : r.left) << c.name << " " << i;
      // A cell ends where the next one starts, so there are neither gaps nor overlaps; only the
      // last one is compared with the end of the bar.
      const int end = i + 1 < c.starts.size() ? c.starts[i + 1] : c.end;
      EXPECT_EQ(end, c.vertical ? r.bottom : r.right) << c.name << " " << i;
      EXPECT_EQ(c.vertical ? 60 : 30, c.vertical ? r.right : r.bottom) << c.name;
    }
  }
}

// The two cells meet at x = 201, so cell 0 has its right edge in column 200 and cell 1 runs to
// column 400. The fill is sampled three pixels in from each cell's corner, inside the edge and
// clear of the centred captions.
TEST_F(Keys, SoftKeyCellsPaintRaisedOrSunken) {
  CCtrlMenuBar& bar = g_dlg->menuBar;
  bar.m_cells.RemoveAll();
  bar.m_crDefaultText = RGB(1, 2, 3);
  bar.LayoutCells({0.5f, 0.5f}, 0);
  bar.m_cells[0].strText = L"绝对";
  bar.m_cells[1].strText = L"相对";
  bar.m_cells[1].bPressed = 1;
  bar.m_crPressedFill = 0xC6B70F;
  bar.m_crFill = RGB(10, 200, 10);
  Redraw(bar);
  HWND h = bar.GetSafeHwnd();
  // Cell 0 raised: white top-left, 0x373737 bottom-right, the fill inside.
  EXPECT_EQ(RGB(255, 255, 255), ClientPixel(h, 0, 5));
  EXPECT_EQ(RGB(255, 255, 255), ClientPixel(h, 5, 0));
  EXPECT_EQ(RGB(0x37, 0x37, 0x37), ClientPixel(h, 200, 5));
  EXPECT_EQ(RGB(0x37, 0x37, 0x37), ClientPixel(h, 5, 29));
  EXPECT_EQ(RGB(10, 200, 10), ClientPixel(h, 3, 3));
  // Cell 1 (from 201) sunken with the pressed fill.
  EXPECT_EQ(RGB(0x37, 0x37, 0x37), ClientPixel(h, 201, 5));
  EXPECT_EQ(RGB(255, 255, 255), ClientPixel(h, 400, 5));
  EXPECT_EQ(COLORREF(0xC6B70F), ClientPixel(h, 204, 3));
  // In caption mode 2 neither the fill nor the raised edge of cell 0 may appear, although the cell
  // data is unchanged.
  bar.m_nCaptionMode = 2;
  Redraw(bar);
  EXPECT_NE(RGB(10, 200, 10), ClientPixel(h, 3, 3));
  EXPECT_NE(RGB(255, 255, 255), ClientPixel(h, 0, 5));
  bar.m_nCaptionMode = 0;
  bar.m_crFill = RGB(0xC0, 0xC0, 0xC0);
}

// Compares a caption that is too wide with a short one in the next cell. The short one shows where
// a single line sits, so no font metrics have to be written into the test.
TEST_F(Keys, SideKeyCaptionsTooWideSplitOverTwoLines) {
  CCtrlMenuBar& bar = g_dlg->sideBar;
  bar.m_cells.RemoveAll();
  bar.LayoutEqualCells(8, 1);
  bar.m_nCaptionMode = 1;
  bar.m_crFill = RGB(0, 0, 0);
  for (INT_PTR i = 0; i < bar.m_cells.GetSize(); ++i) bar.m_cells[i].crText = RGB(255, 0, 0);
  bar.m_cells[0].strText = L"WWWWWWWWWWWW";  // wider than the 60-pixel cell
  bar.m_cells[1].strText = L"W";
  Redraw(bar);
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  ASSERT_TRUE(testsupport::CaptureClient(bar.GetSafeHwnd(), w, h, px));
  // Red rows inside cell 0 (rows 0..30) and cell 1 (31..61), relative to the cell top.
  auto redRows = [&](int top) {
    // The start values 99 and -1 lie outside a 31-pixel cell; without any red pixel second stays
    // at -1, which the ASSERTs below catch.
    std::pair<int, int> rows(99, -1);
    for (int y = top; y < top + 31; ++y)
      for (int x = 0; x < w; ++x)
        if ((px[y * w + x] & 0xFFFFFF) == 0xFF0000) {
          rows.first = std::min(rows.first, y - top);
          rows.second = std::max(rows.second, y - top);
        }
    return rows;
  };
  const std::pair<int, int> split = redRows(0), single = redRows(31);
  ASSERT_GE(split.second, 0);
  ASSERT_GE(single.second, 0);
  EXPECT_LT(split.first, single.first);    // the first half sits higher than a one-line caption
  EXPECT_GT(split.second, single.second);  // and the second lower
  EXPECT_LT(split.first, 15);
  EXPECT_GT(split.second, 15);
  bar.m_nCaptionMode = 0;
  bar.m_crFill = RGB(0xC0, 0xC0, 0xC0);
}

// ---- table static -------------------------------------------------------------------------

struct TableState {
  // The expected current row, current column, scroll row and page after the moves, in that order.
  int r, c, s, p;
};

// Checks that exactly one cell has the selected mark and that it is the one at m_nCurRow and
// m_nCurCol, so the marks and the current position can't drift apart.
void ExpectOnlySelected(const CListStatic& t, const char* what) {
  int selected = 0;
  for (size_t i = 0; i < t.m_rows.size(); ++i)
    for (size_t j = 0; j < t.m_rows[i].size(); ++j)
      if (t.m_rows[i][j].bSelected) {
        ++selected;
        EXPECT_EQ(t.m_nCurRow, static_cast<int>(i)) << what;
        EXPECT_EQ(t.m_nCurCol, static_cast<int>(j)) << what;
      }
  EXPECT_EQ(1, selected) << what;
}

// Size, position fields and row height are set before BuildCells runs, because the cells and the
// number of visible rows are made from them. Calling it for each case keeps the cases independent
// of each other.
void ResetTable(CListStatic& t, int height, int rowHeight) {
  t.MoveWindow(10, 120, 200, height, FALSE);
  t.m_rows.clear();
  t.m_nCurRow = t.m_nCurCol = t.m_nPage = t.m_nScrollRow = t.m_nScrollOffset = t.m_nLastVisibleRow = 0;
  t.m_nRowHeight = rowHeight;
  t.BuildCells();
}

TEST_F(Keys, TableMovesAndPaging) {
  CListStatic& t = g_dlg->table;
  struct Case {
    const char* name;
    int height, rowHeight;
    int startRow, startCol;
    std::string moves;  // U D L R u (page up) d (page down)
    TableState want;
  };
  // The table has 10 rows and 4 columns. A height of 160 with 20-pixel rows shows 8 rows, so it
  // scrolls by 2 at most; a height of 60 shows 3 and scrolls by up to 7. Row height 0 is there
  // because the visible rows can't be found by dividing by it; the selection must still reach row
  // 9 without scrolling.
  const Case cases[] = {
      {"left at origin stays", 160, 20, 0, 0, "L", {0, 0, 0, 0}},
      {"left wraps to the row above", 160, 20, 3, 0, "L", {2, 3, 0, 0}},
      {"right at the end stays", 160, 20, 9, 3, "R", {9, 3, 0, 0}},
      {"right wraps to the next row", 160, 20, 1, 3, "R", {2, 0, 0, 0}},
      {"down at the view bottom pages", 160, 20, 7, 1, "D", {9, 1, 2, 0}},
      {"up after paging stays in view", 160, 20, 7, 1, "DU", {8, 1, 2, 0}},
      {"page up after paging", 160, 20, 7, 0, "du", {2, 0, 0, 0}},
      {"page down inside the first page", 160, 20, 0, 2, "d", {7, 2, 0, 0}},
      {"up at the top does nothing", 160, 20, 0, 0, "U", {0, 0, 0, 0}},
      {"down at the end stays", 160, 20, 9, 0, "DD", {9, 0, 0, 0}},
      {"three-row pages down", 60, 20, 0, 0, "dddd", {9, 0, 7, 2}},
      {"three-row pages back up", 60, 20, 0, 0, "ddddu", {6, 0, 4, 2}},
      {"three-row pages all the way up", 60, 20, 0, 0, "dddduuuu", {0, 0, 0, 2}},
      {"zero row height", 160, 0, 0, 0, "DDDDDDDDDDDd", {9, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ResetTable(t, c.height, c.rowHeight);
    t.SetCellSelected(TRUE, c.startRow, c.startCol);
    for (char m : c.moves) {
      switch (m) {
        case 'U': t.MoveUp(); break;
        case 'D': t.MoveDown(); break;
        case 'L': t.MoveLeft(); break;
        case 'R': t.MoveRight(); break;
        case 'u': t.PageUp(); break;
        case 'd': t.PageDown(); break;
      }
    }
    EXPECT_EQ(c.want.r, t.m_nCurRow) << c.name;
    EXPECT_EQ(c.want.c, t.m_nCurCol) << c.name;
    EXPECT_EQ(c.want.s, t.m_nScrollRow) << c.name;
    EXPECT_EQ(c.want.p, t.m_nPage) << c.name;
    // The pixel offset is kept next to the scroll row and must agree with it after any mix of
    // moves: scroll row 7 with 20-pixel rows means 140.
    EXPECT_EQ(t.m_nScrollRow * t.m_nRowHeight, t.m_nScrollOffset) << c.name;
    ExpectOnlySelected(t, c.name);
  }
}

TEST_F(Keys, TableBuildAndScrolledPaint) {
  CListStatic& t = g_dlg->table;
  ResetTable(t, 160, 20);
  EXPECT_EQ(8, t.m_nVisibleRows);
  // Four columns share the 200 pixels, 50 each, so row 1, column 1 starts at (50, 20).
  EXPECT_EQ(CRect(50, 20, 100, 40), CRect(t.m_rows[1][1].rect));
  EXPECT_FALSE(t.m_rows[0][1].bSelected);
  t.m_bGrid = 1;
  // The preselection is made while the cells are built, so setting m_bGrid has an effect only
  // after a rebuild.
  ResetTable(t, 160, 20);
  EXPECT_TRUE(t.m_rows[0][1].bSelected);  // the grid preselects the first value cell
  t.m_bGrid = 0;
  ResetTable(t, 160, 20);
  t.m_rows[9][0].strText = L"9";
  t.SetCellSelected(TRUE, 5, 2);
  // Selecting a second cell has to clear the mark on the first one, which ExpectOnlySelected
  // confirms.
  t.SetCellSelected(TRUE, 7, 0);
  ExpectOnlySelected(t, "set");
  t.MoveDown();  // pages to the last row, two rows scrolled off
  EXPECT_EQ(CString(L"9"), t.GetCurrentCellText());
  // With two rows scrolled off, row 9 is drawn at (9 - 2) * 20 = 140, so y = 142 is the current
  // cell in its own colour. y = 122 is in row 8, and x = 60 is in column 1 of row 9; both have the
  // normal colour.
  EXPECT_EQ(COLORREF(0x000032), ClientPixel(t.GetSafeHwnd(), 2, 142));
  EXPECT_EQ(COLORREF(0x003200), ClientPixel(t.GetSafeHwnd(), 2, 122));
  EXPECT_EQ(COLORREF(0x003200), ClientPixel(t.GetSafeHwnd(), 60, 142));
}

// ---- lamp strip ---------------------------------------------------------------------------

TEST_F(Keys, LampStripPositionsAndColours) {
  CLed& strip = g_dlg->lamps;
  strip.m_rcLamp = {0, 0, 12, 6};
  const wchar_t* labels[] = {L"X", L"Y", L"Z", L"ALM", L"READY", L"RUN"};
  strip.m_items.clear();
  for (const wchar_t* l : labels) {
    CLed::LedItem item;
    item.nShape = 1;
    item.crOn = RGB(255, 0, 0);
    item.crOff = RGB(0, 0, 128);
    item.strLabel = l;
    strip.m_items.push_back(item);
  }
  strip.m_items[2].bOn = 1;
  Redraw(strip);
  // Six items share the 300 pixels, 50 each, and the 12-pixel lamp is centred in its share: (50 -
  // 12) / 2 = 19, then 50 more for each item.
  const int lefts[] = {19, 69, 119, 169, 219, 269};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lefts[i], strip.LampRect(i).left) << i;
    const COLORREF want = i == 2 ? RGB(255, 0, 0) : RGB(0, 0, 128);
    EXPECT_EQ(want, ClientPixel(strip.GetSafeHwnd(), lefts[i], 2)) << i;
    // The last column and row of the lamp, 12 wide and 6 high from y = 2. One column further right
    // must no longer have the lamp's colour.
    EXPECT_EQ(want, ClientPixel(strip.GetSafeHwnd(), lefts[i] + 11, 7)) << i;
    EXPECT_NE(want, ClientPixel(strip.GetSafeHwnd(), lefts[i] + 12, 4)) << i;
  }
  // As with SetLed, the window's thread is blocked in join, so SetItemOn must not wait for the
  // window; the change shows after the pumping.
  std::thread worker([&strip] { strip.SetItemOn(4, TRUE); });
  worker.join();
  strip.SetItemOn(99, TRUE);  // ignored
  PumpMessages();
  // Item 4 starts at 219, so this point is inside its lamp, which was off in the loop above.
  EXPECT_EQ(RGB(255, 0, 0), ClientPixel(strip.GetSafeHwnd(), 225, 4));
}

}  // namespace
