// Window layer: message maps, window procedure, dialogs, reflection, data exchange, module
// state with a DLL whose template ids collide with ours, message-box hook, exception barrier,
// handle leaks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "afx.h"
#include "commalocale.h"
#include "testsupport.h"
#include "wnd_test_res.h"

using testsupport::ClientPixel;
using testsupport::PumpFor;
using testsupport::PumpMessages;

namespace {

// Handlers append their name here. A test clears the log just before a step and then compares the
// whole list, so a missing call, an extra one and a wrong order all show.
std::vector<std::string> g_log;

struct BoxCall {
  // Text and caption are copied into strings, because the hook receives bare pointers that need
  // not outlive the call.
  std::wstring text;
  std::wstring caption;
  UINT type;
};
std::vector<BoxCall> g_boxes;
// What RecordBox answers. BoxHookScope does not reset it, so a test that changes it has to put
// IDOK back itself.
int g_boxAnswer = IDOK;

// Takes the place of the real box, which would wait for a user, and keeps what would have been
// shown.
int RecordBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type, void*) {
  g_boxes.push_back({text, caption, type});
  return g_boxAnswer;
}

// Grows until a test clears it; the counts in the exception test are therefore running totals.
std::vector<std::wstring> g_exceptions;
void RecordException(HWND, UINT, LPCWSTR what) { g_exceptions.push_back(what); }

// Installs RecordBox for the length of a test and starts with an empty list. The destructor sets
// no hook instead of restoring an earlier one, so these scopes must not be nested.
class BoxHookScope {
 public:
  BoxHookScope() {
    g_boxes.clear();
    AfxSetMessageBoxHook(RecordBox);
  }
  ~BoxHookScope() { AfxSetMessageBoxHook(nullptr); }
};

// ---- message map dispatch order ------------------------------------------------------------

constexpr UINT WM_T_BASEONLY = WM_APP + 1;
constexpr UINT WM_T_BOTH = WM_APP + 2;
// Windows assigns the number at run time, the same one for the same name throughout a session. It
// cannot be a constant like the two above, and the map entry has to name this variable.
UINT g_regMsg = ::RegisterWindowMessageW(L"AfxTest_Registered");

// Base half of the dispatch tests. Its handlers log a "base:" prefix and return values of their
// own, so both the log and the result tell which class answered.
class CBaseWnd : public CWnd {
 public:
  BOOL m_bEnableCmd = TRUE;
 protected:
  afx_msg LRESULT OnBaseOnly(WPARAM, LPARAM) { g_log.push_back("base:baseonly"); return 11; }
  afx_msg LRESULT OnBoth(WPARAM, LPARAM) { g_log.push_back("base:both"); return 12; }
  afx_msg void OnSize(UINT, int cx, int cy) { g_log.push_back("base:size " + std::to_string(cx) + "x" + std::to_string(cy)); }
  afx_msg void OnCmd10() { g_log.push_back("base:cmd10"); }
  afx_msg void OnCmd11() { g_log.push_back("base:cmd11"); }
  afx_msg void OnRange(UINT id) { g_log.push_back("base:range " + std::to_string(id)); }
  afx_msg void OnUpdate10(CCmdUI* ui) { ui->Enable(m_bEnableCmd); ui->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};

// Covers more than the derived map does: command 11, the range 20 to 29 and the update handler
// exist here alone, so the tests reach them only if the search goes on to the base map.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
  ON_MESSAGE(WM_T_BASEONLY, OnBaseOnly)
  ON_MESSAGE(WM_T_BOTH, OnBoth)
  ON_WM_SIZE()
  ON_COMMAND(10, OnCmd10)
  ON_COMMAND(11, OnCmd11)
  ON_COMMAND_RANGE(20, 29, OnRange)
  ON_UPDATE_COMMAND_UI(10, OnUpdate10)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
 protected:
  afx_msg LRESULT OnBoth(WPARAM, LPARAM) { g_log.push_back("derived:both"); return 22; }
  afx_msg void OnSize(UINT t, int cx, int cy) {
    g_log.push_back("derived:size");
    // The first matching entry ends the search, so the base handler runs because it is called
    // here. Without this line "base:size" would be missing from the log.
    CBaseWnd::OnSize(t, cx, cy);
  }
  afx_msg void OnCmd10() { g_log.push_back("derived:cmd10"); }
  afx_msg void OnCmd25() { g_log.push_back("derived:cmd25"); }
  afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) { g_log.push_back("derived:registered"); return (LRESULT)w + 1; }
  afx_msg void OnTimer(UINT_PTR id) {
    g_log.push_back("derived:timer " + std::to_string(id));
    // A timer set with SetTimer repeats until it is killed; without this the test would log more
    // than one tick.
    KillTimer(id);
  }
  DECLARE_MESSAGE_MAP()
};

// Searched before the base map. Command 25 is therefore taken by its own entry, although the base
// range 20 to 29 would match it as well.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
  ON_MESSAGE(WM_T_BOTH, OnBoth)
  ON_WM_SIZE()
  ON_COMMAND(10, OnCmd10)
  ON_COMMAND(25, OnCmd25)
  ON_REGISTERED_MESSAGE(g_regMsg, OnRegistered)
  ON_WM_TIMER()
END_MESSAGE_MAP()

RECT R(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// Shown without activation: under Wine without a window manager, hiding a window that was
// activated waits two seconds for the manager.
void ShowQuietly(CWnd& w) {
  w.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

TEST(MessageMap, DerivedEntriesWinAndBaseEntriesStillServe) {
  CDerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"map", WS_POPUP, R(0, 0, 100, 80), nullptr, 0));
  // One message per row, with the result and the complete log it must produce. Command 27 is not
  // in the derived map and falls through to the base range; 30 lies just past that range, so
  // nothing is logged and the default result 0 comes back.
  struct Case {
    UINT msg;
    WPARAM w;
    LRESULT result;
    std::vector<std::string> log;
  } cases[] = {
      {WM_T_BASEONLY, 0, 11, {"base:baseonly"}},
      {WM_T_BOTH, 0, 22, {"derived:both"}},
      {WM_COMMAND, MAKEWPARAM(10, 0), 0, {"derived:cmd10"}},
      {WM_COMMAND, MAKEWPARAM(11, 0), 0, {"base:cmd11"}},
      {WM_COMMAND, MAKEWPARAM(25, 0), 0, {"derived:cmd25"}},
      {WM_COMMAND, MAKEWPARAM(27, 0), 0, {"base:range 27"}},
      {WM_COMMAND, MAKEWPARAM(30, 0), 0, {}},
      {g_regMsg, 41, 42, {"derived:registered"}},
  };
  for (const Case& c : cases) {
    // Creating the window may already have logged a size message, and the row before left its own
    // entry; both have to go before the next send.
    g_log.clear();
    LRESULT r = w.SendMessage(c.msg, c.w, 0);
    EXPECT_EQ(c.log, g_log) << "message " << c.msg << " wParam " << c.w;
    EXPECT_EQ(c.result, r) << "message " << c.msg;
  }
  g_log.clear();
  // A plain WS_POPUP window has no frame, so its client area is as large as the window and OnSize
  // gets exactly 64 by 48.
  w.SetWindowPos(nullptr, 0, 0, 64, 48, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::vector<std::string> sized{"derived:size", "base:size 64x48"};
  EXPECT_EQ(sized, g_log);

  g_log.clear();
  w.SetTimer(7, 1);
  testsupport::PumpUntil([] { return !g_log.empty(); });
  PumpFor(50);  // killed in its handler, it ticks no more
  EXPECT_EQ(std::vector<std::string>{"derived:timer 7"}, g_log);
  w.DestroyWindow();
  EXPECT_EQ(nullptr, w.m_hWnd);
}

TEST(MessageMap, UpdateCommandUiReachesHandlerAndDisablesUnhandled) {
  CDerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"ui", WS_POPUP, R(0, 0, 10, 10), nullptr, 0));
  CCmdUI ui;
  ui.m_nID = 10;
  // TRUE asks for the item to be disabled when nobody handles it. Command 10 has an update
  // handler, which enables it and sets the check mark.
  EXPECT_TRUE(ui.DoUpdate(&w, TRUE));
  EXPECT_TRUE(ui.m_bEnabled);
  EXPECT_EQ(1, ui.m_nCheck);
  CCmdUI none;
  none.m_nID = 99;  // neither a command nor an update handler
  EXPECT_FALSE(none.DoUpdate(&w, TRUE));
  EXPECT_FALSE(none.m_bEnabled);
  CCmdUI cmdOnly;
  cmdOnly.m_nID = 11;  // a command handler keeps it enabled
  cmdOnly.DoUpdate(&w, TRUE);
  EXPECT_TRUE(cmdOnly.m_bEnabled);
  w.DestroyWindow();
}

// ---- exceptions at the window procedure -----------------------------------------------------

class CThrowingWnd : public CWnd {
 public:
  bool m_bThrowOnCreate = false;
 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    // Thrown before the base handler runs, so the exception comes out of the middle of WM_CREATE.
    if (m_bThrowOnCreate) throw std::runtime_error("create failed");
    return CWnd::OnCreate(cs);
  }
  // No return value is needed, since the call throws and control does not come back.
  afx_msg LRESULT OnThrowAfx(WPARAM, LPARAM) { AfxThrowInvalidArgException(); }
  afx_msg LRESULT OnThrowStd(WPARAM, LPARAM) { throw std::runtime_error("std failure"); }
  afx_msg LRESULT OnThrowInt(WPARAM, LPARAM) { throw 5; }
  afx_msg LRESULT OnFine(WPARAM, LPARAM) { return 77; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
  ON_WM_CREATE()
  ON_MESSAGE(WM_APP + 10, OnThrowAfx)
  ON_MESSAGE(WM_APP + 11, OnThrowStd)
  ON_MESSAGE(WM_APP + 12, OnThrowInt)
  ON_MESSAGE(WM_APP + 13, OnFine)
END_MESSAGE_MAP()

TEST(WndProc, ExceptionsStopAtTheWindowProcedure) {
  // The hook is global. It is taken out at the end so that later tests do not report into this
  // list.
  AfxSetWndProcExceptionHook(RecordException);
  g_exceptions.clear();
  CThrowingWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"throw", WS_POPUP, R(0, 0, 10, 10), nullptr, 0));
  // One send for each kind of exception: the library's own, a std::exception and a plain int. None
  // may pass through the system code between SendMessage and the handler; each ends as result 0
  // and one entry in the list.
  EXPECT_EQ(0, w.SendMessage(WM_APP + 10));
  EXPECT_EQ(0, w.SendMessage(WM_APP + 11));
  EXPECT_EQ(0, w.SendMessage(WM_APP + 12));
  ASSERT_EQ(3u, g_exceptions.size());
  EXPECT_NE(std::wstring::npos, g_exceptions[1].find(L"std failure"));
  // The window keeps working, posted messages too.
  EXPECT_EQ(77, w.SendMessage(WM_APP + 13));
  // For a posted message the exception surfaces during the dispatch inside PumpMessages, and the
  // barrier must hold there as well. It adds the fourth entry.
  w.PostMessage(WM_APP + 11);
  PumpMessages();
  EXPECT_EQ(4u, g_exceptions.size());
  w.DestroyWindow();

  // An exception in WM_CREATE fails the creation and leaves the object detached.
  CThrowingWnd bad;
  bad.m_bThrowOnCreate = true;
  // The caller sees an ordinary failure: FALSE, a null m_hWnd and a fifth entry in the list.
  EXPECT_FALSE(bad.CreateEx(0, nullptr, L"bad", WS_POPUP, R(0, 0, 10, 10), nullptr, 0));
  EXPECT_EQ(nullptr, bad.m_hWnd);
  EXPECT_EQ(5u, g_exceptions.size());
  AfxSetWndProcExceptionHook(nullptr);
}

// ---- creation inside creation -----------------------------------------------------------------

// A window whose creation makes more windows: plain ones before and after an object's own.
class CNestingWnd : public CWnd {
 public:
  CWnd m_inner;
  HWND m_before = nullptr, m_after = nullptr;
 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    // -1 from WM_CREATE makes Windows destroy the new window, so a failure of the base handler is
    // passed on unchanged.
    if (CWnd::OnCreate(cs) == -1) return -1;
    // Made by the plain API while the outer CreateEx is still running. Code that attaches whatever
    // window appears next to the waiting object would wrongly take this one.
    m_before = ::CreateWindowExW(0, L"STATIC", L"before", WS_CHILD, 0, 0, 5, 5, m_hWnd, nullptr, nullptr, nullptr);
    if (!m_inner.CreateEx(0, nullptr, L"inner", WS_CHILD, R(0, 0, 5, 5), this, 7)) return -1;
    // The same once more, now after m_inner has been attached, when a leftover of that nested
    // creation could catch the wrong window.
    m_after = ::CreateWindowExW(0, L"STATIC", L"after", WS_CHILD, 0, 0, 5, 5, m_hWnd, nullptr, nullptr, nullptr);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNestingWnd, CWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(WndProc, WindowsMadeDuringACreationAttachOnlyToTheirOwnObjects) {
  // The second round would show state left behind by the first, such as an object still waiting
  // for a window.
  for (int round = 0; round < 2; ++round) {
    CNestingWnd outer;
    ASSERT_TRUE(outer.CreateEx(0, nullptr, L"outer", WS_POPUP, R(0, 0, 50, 50), nullptr, 0));
    EXPECT_EQ(&outer, CWnd::FromHandlePermanent(outer.m_hWnd));
    ASSERT_NE(nullptr, outer.m_inner.m_hWnd);
    EXPECT_EQ(&outer.m_inner, CWnd::FromHandlePermanent(outer.m_inner.m_hWnd));
    EXPECT_EQ(outer.m_hWnd, ::GetParent(outer.m_inner.m_hWnd));
    for (HWND plain : {outer.m_before, outer.m_after}) {
      ASSERT_NE(nullptr, plain);
      EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(plain));
    }
    // A dialog made afterwards still gets its object and its controls their own.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, R(0, 0, 400, 300), nullptr, 0));
    CDialog page;
    ASSERT_TRUE(page.Create(IDD_PAGE, &host));
    EXPECT_EQ(&page, CWnd::FromHandlePermanent(page.m_hWnd));
    // The dialog has an object but its edit control has none: controls from a template stay plain
    // windows until something subclasses them.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(::GetDlgItem(page.m_hWnd, IDC_PAGE_EDIT)));
    // The page is a child of host, so destroying host takes the page's window with it while the
    // page object is still alive.
    host.DestroyWindow();
    outer.DestroyWindow();
  }
}

// ---- owner-drawn controls, reflection, pixels -------------------------------------------------

const COLORREF kRed = RGB(220, 20, 30);
const COLORREF kGreen = RGB(20, 200, 40);
const COLORREF kBlue = RGB(10, 30, 210);

class CRedButton : public CButton {
 public:
  UINT m_lastState = 0;
  int m_nDraws = 0;
  int m_nReflectedClicks = 0;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    ++m_nDraws;
    m_lastState = dis->itemState;
    // The fill colour tells the state: blue while the button is pressed, red otherwise. The test
    // reads it back as a pixel.
    HBRUSH b = ::CreateSolidBrush((dis->itemState & ODS_SELECTED) ? kBlue : kRed);
    ::FillRect(dis->hDC, &dis->rcItem, b);
    ::DeleteObject(b);
  }
 protected:
  // Sees the click first and lets the parent have it too.
  afx_msg BOOL OnClickedReflect() {
    ++m_nReflectedClicks;
    // FALSE means not finished, so the click goes on to the parent's handler. With TRUE the
    // dialog's m_nParentClicks would stay 0.
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRedButton, CButton)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClickedReflect)
END_MESSAGE_MAP()

class CGreenStatic : public CStatic {
 public:
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    HBRUSH b = ::CreateSolidBrush(kGreen);
    ::FillRect(dis->hDC, &dis->rcItem, b);
    ::DeleteObject(b);
  }
};

const COLORREF kYellow = RGB(240, 230, 20);

// Colours itself through the reflected WM_CTLCOLORSTATIC.
class CTintLabel : public CStatic {
 public:
  // The brush lives as long as the label, because the control goes on using it after CtlColor has
  // returned. A brush deleted inside the handler would be gone before the background is filled.
  CTintLabel() : m_hBrush(::CreateSolidBrush(kYellow)) {}
  ~CTintLabel() override { ::DeleteObject(m_hBrush); }
  int m_nCtlColor = 0;
 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) {
    ++m_nCtlColor;
    EXPECT_EQ((UINT)CTLCOLOR_STATIC, nCtlColor);
    // The returned brush fills the area of the control, while this colours the background behind
    // the letters; both are needed for an even yellow.
    pDC->SetBkColor(kYellow);
    return m_hBrush;
  }
  DECLARE_MESSAGE_MAP()
 private:
  HBRUSH m_hBrush;
};

BEGIN_MESSAGE_MAP(CTintLabel, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CDrawDialog : public CDialog {
 public:
  CDrawDialog() : CDialog(IDD_DRAW) {}
  CRedButton m_btn;
  CGreenStatic m_static;
  CButton m_push;
  CTintLabel m_label;
  int m_nParentCtlColorForLabel = 0;
  int m_nParentClicks = 0;
  int m_nPushClicks = 0;
  int m_nParentDrawItem = 0;
 protected:
  // No initial focus: focusing a control would activate the dialog (see ShowQuietly).
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    return FALSE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    // DDX_Control attaches each member to the control made from the template. From then on
    // messages for those controls reach the members' own maps, which the drawing and colour tests
    // rely on.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OWNERBTN, m_btn);
    DDX_Control(pDX, IDC_OWNERSTATIC, m_static);
    DDX_Control(pDX, IDC_PUSH, m_push);
    DDX_Control(pDX, IDC_LABEL, m_label);
  }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Counts colour requests for the label that reach the parent. The label is expected to answer
    // its own, so the test wants 0 here.
    if (pWnd == &m_label) ++m_nParentCtlColorForLabel;
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  }
  afx_msg void OnOwnerClicked() { ++m_nParentClicks; }
  afx_msg void OnPushClicked() { ++m_nPushClicks; }
  // Counts without passing the message on, so an owner-drawn child whose WM_DRAWITEM ended up here
  // would not be painted. The test expects 0.
  afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { ++m_nParentDrawItem; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrawDialog, CDialog)
  ON_BN_CLICKED(IDC_OWNERBTN, OnOwnerClicked)
  ON_BN_CLICKED(IDC_PUSH, OnPushClicked)
  ON_WM_DRAWITEM()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

POINT CenterIn(CWnd& parent, CWnd& child) {
  // GetWindowRect gives screen coordinates. They are turned into the parent's client coordinates,
  // which ClientPixel takes, and the middle is used to stay clear of the borders.
  RECT rc;
  child.GetWindowRect(&rc);
  parent.ScreenToClient(&rc);
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

TEST(Dialog, OwnerDrawnChildrenDrawThroughTheirOwnObjects) {
  CDrawDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_DRAW));
  // DDX_Control subclassed the template's controls.
  EXPECT_EQ(&dlg.m_btn, CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_OWNERBTN)));
  EXPECT_EQ(&dlg.m_static, CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_OWNERSTATIC)));
  // Topmost, so that no other window covers the pixels read below, and without activation for the
  // reason given at ShowQuietly.
  dlg.SetWindowPos(&CWnd::wndTopMost, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Painting happens as messages are pumped; without this the pixels would be read before the
  // controls had drawn.
  PumpFor(100);
  POINT b = CenterIn(dlg, dlg.m_btn);
  POINT s = CenterIn(dlg, dlg.m_static);
  EXPECT_EQ(kRed, ClientPixel(dlg.m_hWnd, b.x, b.y));
  EXPECT_EQ(kGreen, ClientPixel(dlg.m_hWnd, s.x, s.y));
  EXPECT_GT(dlg.m_btn.m_nDraws, 0);
  EXPECT_EQ(0, dlg.m_nParentDrawItem);  // the children took their WM_DRAWITEM
  POINT l = CenterIn(dlg, dlg.m_label);
  EXPECT_EQ(kYellow, ClientPixel(dlg.m_hWnd, l.x, l.y));
  EXPECT_GT(dlg.m_label.m_nCtlColor, 0);
  EXPECT_EQ(0, dlg.m_nParentCtlColorForLabel);  // the label answered its own colour request

  // A real press and release: pressed state drawn, then BN_CLICKED to the child first, then parent.
  dlg.m_btn.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PumpFor(50);
  EXPECT_TRUE(dlg.m_btn.m_lastState & ODS_SELECTED);
  EXPECT_EQ(kBlue, ClientPixel(dlg.m_hWnd, b.x, b.y));
  // The point lies inside the button, so the release completes a click and sends BN_CLICKED. Both
  // counters below must be exactly 1: seen by the child, then by the parent.
  dlg.m_btn.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PumpFor(50);
  EXPECT_EQ(1, dlg.m_btn.m_nReflectedClicks);
  EXPECT_EQ(1, dlg.m_nParentClicks);
  EXPECT_FALSE(dlg.m_btn.m_lastState & ODS_SELECTED);

  // Unlike m_btn, this member is a plain CButton without a reflected handler, so the click is
  // handled by the dialog alone.
  dlg.m_push.Click();
  EXPECT_EQ(1, dlg.m_nPushClicks);
  dlg.DestroyWindow();
  EXPECT_EQ(nullptr, dlg.m_btn.m_hWnd);  // children detached with the dialog
}

// ---- WM_PRINTCLIENT through the paint handler ---------------------------------------------------

class CBluePainter : public CWnd {
 protected:
  afx_msg void OnPaint() {
    // The handler is written for an ordinary WM_PAINT. In the test below the message is
    // WM_PRINTCLIENT, and this same CPaintDC has to draw into the DC that came with it.
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    HBRUSH b = ::CreateSolidBrush(kBlue);
    ::FillRect(dc.GetSafeHdc(), &rc, b);
    ::DeleteObject(b);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBluePainter, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(WndProc, PrintClientOfAHiddenWindowUsesThePaintHandler) {
  CBluePainter w;
  // The window is not shown at any point, so no ordinary paint could produce the blue pixel.
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"paint", WS_POPUP, R(0, 0, 40, 30), nullptr, 0));
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  // Made to match the screen, not mem: a new memory DC holds a monochrome bitmap, and one made to
  // match it would lose the colours.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 40, 30);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::PatBlt(mem, 0, 0, 40, 30, WHITENESS);
  // wParam carries the target DC. The bitmap was just filled with white, so blue in the middle can
  // only come from OnPaint.
  w.SendMessage(WM_PRINTCLIENT, (WPARAM)mem, PRF_CLIENT);
  EXPECT_EQ(kBlue, ::GetPixel(mem, 20, 15));
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  w.DestroyWindow();
}

// ---- dialog data exchange and owner-drawn list rows -----------------------------------------------

class CTallList : public CListCtrl {
 public:
  int m_nMeasured = 0;
  int m_nDrawn = 0;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    ++m_nDrawn;
    HBRUSH b = ::CreateSolidBrush(kGreen);
    ::FillRect(dis->hDC, &dis->rcItem, b);
    ::DeleteObject(b);
  }
 protected:
  afx_msg void MeasureItem(LPMEASUREITEMSTRUCT mis) {
    ++m_nMeasured;
    // Any height unlike the usual one would do; the test expects rows of exactly this height.
    mis->itemHeight = 30;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTallList, CListCtrl)
  ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

class CDataDialog : public CDialog {
 public:
  CDataDialog() : CDialog(IDD_DATA) {}
  int m_nValue = 42;
  double m_dValue = 2.5;
  CString m_strValue = L"abc";
  CTallList m_list;
  CComboBox m_combo;
 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    // The order matters: the value is first moved between control and member, then the check right
    // after it looks at the member. A number out of range has therefore been stored by the time it
    // is refused.
    DDX_Text(pDX, IDC_EDIT_INT, m_nValue);
    DDV_MinMaxInt(pDX, m_nValue, 0, 100);
    DDX_Text(pDX, IDC_EDIT_DBL, m_dValue);
    DDV_MinMaxDouble(pDX, m_dValue, -10.5, 1e4);
    DDX_Text(pDX, IDC_EDIT_STR, m_strValue);
    // Here the combo object is attached to the control IDC_PUSH; the test checks that link and
    // uses no combo functions on it.
    DDX_Control(pDX, IDC_PUSH, m_combo);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The list is subclassed before its rows are measured again by a resize.
    m_list.SubclassDlgItem(IDC_LIST, this);
    // In report view the items show as rows only when there is a column, and the test later looks
    // for exactly one header item.
    m_list.InsertColumn(0, L"c", LVCFMT_LEFT, 60);
    m_list.InsertItem(0, L"row0");
    m_list.InsertItem(1, L"row1");
    CRect rc;
    m_list.GetWindowRect(&rc);
    ScreenToClient(&rc);
    // Listviews measure owner-drawn rows when they are moved.
    m_list.SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height() + 1, SWP_NOMOVE | SWP_NOZORDER);
    // The call before made the list one pixel taller, because a resize to the same size would be
    // no change; this one restores the size from the template.
    m_list.SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER);
    return FALSE;  // no initial focus (see ShowQuietly)
  }
};

TEST(Dialog, DataExchangeLoadsSavesAndValidates) {
  BoxHookScope hook;
  CDataDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_DATA));
  CString s;
  // No UpdateData call was needed so far: creating the dialog ran OnInitDialog, whose base version
  // copies the members into the controls.
  dlg.GetDlgItemText(IDC_EDIT_INT, s);
  EXPECT_STREQ(L"42", s);
  dlg.GetDlgItemText(IDC_EDIT_DBL, s);
  EXPECT_STREQ(L"2.5", s);
  dlg.GetDlgItemText(IDC_EDIT_STR, s);
  EXPECT_STREQ(L"abc", s);
  EXPECT_EQ(&dlg.m_combo, CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_PUSH)));

  // The blanks around the number are accepted, so 77 is what arrives.
  dlg.SetDlgItemText(IDC_EDIT_INT, L" 77 ");
  dlg.SetDlgItemText(IDC_EDIT_DBL, L"-0.125");
  dlg.SetDlgItemText(IDC_EDIT_STR, L"中文");
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(77, dlg.m_nValue);
  EXPECT_DOUBLE_EQ(-0.125, dlg.m_dValue);
  EXPECT_STREQ(L"中文", dlg.m_strValue);
  EXPECT_TRUE(g_boxes.empty());

  // Four ways to fail: text after the digits, nothing at all, a number beyond the int range, and a
  // good number outside 0 to 100. The first three never become a number and share one message; the
  // last gets the message naming the limits.
  struct Bad {
    const wchar_t* text;
    const wchar_t* box;
  } bad[] = {{L"12x", L"Please enter an integer."},
             {L"", L"Please enter an integer."},
             {L"99999999999", L"Please enter an integer."},
             {L"101", L"Please enter an integer between 0 and 100."}};
  for (const Bad& b : bad) {
    g_boxes.clear();
    dlg.SetDlgItemText(IDC_EDIT_INT, b.text);
    EXPECT_FALSE(dlg.UpdateData(TRUE)) << b.text;
    // Exactly one box, since the exchange stops at the first field that fails. A user is not to
    // get a chain of messages for one attempt.
    ASSERT_EQ(1u, g_boxes.size()) << b.text;
    EXPECT_EQ(std::wstring(b.box), g_boxes[0].text);
  }
  // Text that does not parse leaves the member as it was (a range failure has stored it).
  EXPECT_EQ(101, dlg.m_nValue);
  dlg.SetDlgItemText(IDC_EDIT_INT, L"abc");
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  EXPECT_EQ(101, dlg.m_nValue);
  dlg.DestroyWindow();
}

// A user's comma locale changes neither what a dialog shows nor what it reads.
TEST(Dialog, DataExchangeNumbersIgnoreACommaLocale) {
  BoxHookScope hook;
  // In force until the end of the test, so creation, reading and writing all run under a locale
  // whose decimal sign is a comma.
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << "the test bed has no comma locale";
  CDataDialog dlg;
  // Set before Create, because that is when the members are copied into the controls.
  dlg.m_dValue = -0.25;
  ASSERT_TRUE(dlg.Create(IDD_DATA));
  CString s;
  dlg.GetDlgItemText(IDC_EDIT_DBL, s);
  EXPECT_STREQ(L"-0.25", s);
  // box is given only for rows that must fail. "0,75" is refused even under the comma locale,
  // 1.5e9999 is more than a double can hold, and 20000.5 parses but exceeds the limit of 1e4,
  // which the message writes as 10000.
  const struct {
    const wchar_t* text;
    bool ok;
    double value;
    const wchar_t* box;
  } cases[] = {{L"0.75", true, 0.75, nullptr},
               {L" 9999.5 ", true, 9999.5, nullptr},
               {L"0,75", false, 0, L"Please enter a number."},
               {L"1.5e9999", false, 0, L"Please enter a number."},
               {L"20000.5", false, 0, L"Please enter a number between -10.5 and 10000."}};
  for (const auto& c : cases) {
    g_boxes.clear();
    dlg.SetDlgItemText(IDC_EDIT_DBL, c.text);
    EXPECT_EQ(c.ok, dlg.UpdateData(TRUE) != FALSE) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.value, dlg.m_dValue) << c.text;
      EXPECT_TRUE(g_boxes.empty()) << c.text;
    } else {
      ASSERT_EQ(1u, g_boxes.size()) << c.text;
      EXPECT_EQ(std::wstring(c.box), g_boxes[0].text);
    }
  }
  // The other direction: FALSE copies the members into the controls, and the text must again have
  // a point.
  dlg.m_dValue = 0.125;
  dlg.UpdateData(FALSE);
  dlg.GetDlgItemText(IDC_EDIT_DBL, s);
  EXPECT_STREQ(L"0.125", s);
  dlg.DestroyWindow();
}

TEST(Dialog, OwnerDrawnListRowsAreMeasuredAndDrawnByTheList) {
  CDataDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_DATA));
  // The dialog has to be visible here, since rows of a hidden list would not be drawn and m_nDrawn
  // would stay 0.
  dlg.SetWindowPos(&CWnd::wndTopMost, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  PumpFor(100);
  EXPECT_GT(dlg.m_list.m_nMeasured, 0);
  CRect row;
  ASSERT_TRUE(dlg.m_list.GetItemRect(0, &row, LVIR_BOUNDS));
  // The height set by MeasureItem, which shows that the reflected message reached the list's own
  // object and that its answer was used.
  EXPECT_EQ(30, row.Height());
  EXPECT_GT(dlg.m_list.m_nDrawn, 0);
  CRect sub;
  EXPECT_TRUE(dlg.m_list.GetSubItemRect(1, 0, LVIR_BOUNDS, sub));
  // Rows follow each other without a gap: the second starts where the first, 30 pixels high, ends.
  EXPECT_EQ(row.bottom, sub.top);
  EXPECT_STREQ(L"row1", dlg.m_list.GetItemText(1, 0));
  EXPECT_EQ(2, dlg.m_list.GetItemCount());
  EXPECT_NE(nullptr, dlg.m_list.GetHeaderCtrl());
  EXPECT_EQ(1, dlg.m_list.GetHeaderCtrl()->GetItemCount());
  dlg.DestroyWindow();
}

// ---- modal and modeless dialogs from templates ----------------------------------------------------

class CModalDialog : public CDialog {
 public:
  explicit CModalDialog(CWnd* parent) : CDialog(IDD_MODAL, parent) {}
  BOOL m_bOwnerDisabledDuring = FALSE;
  int m_nEndWith = 42;
 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The tick is delivered by the loop that DoModal runs. It is what ends the dialog; without it
    // the test would wait for a user.
    SetTimer(1, 20, nullptr);
    return TRUE;
  }
  afx_msg void OnTimer(UINT_PTR) {
    // Stopped first, so that a second tick cannot try to end the dialog again.
    KillTimer(1);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // Read while the modal loop is running, since the owner is enabled again by the time DoModal
    // returns. Without an owner the result is FALSE.
    m_bOwnerDisabledDuring = owner && !::IsWindowEnabled(owner);
    if (m_nEndWith == IDCANCEL)
      PostMessage(WM_COMMAND, IDCANCEL);  // through the map to OnCancel
    else
      EndDialog(m_nEndWith);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModalDialog, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(Dialog, ModalRunsItsOwnLoopWithTheOwnerDisabled) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, R(0, 0, 200, 150), nullptr, 0));
  ShowQuietly(owner);
  CModalDialog dlg(&owner);
  // The value given to EndDialog comes back as the result, here the default 42 of m_nEndWith.
  EXPECT_EQ(42, dlg.DoModal());
  EXPECT_TRUE(dlg.m_bOwnerDisabledDuring);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(nullptr, dlg.m_hWnd);

  CDialog missing(9999, &owner);
  // There is no template with this id, so the dialog cannot be made. The failure must not leave
  // the owner disabled, or it would no longer take input.
  EXPECT_EQ(-1, missing.DoModal());
  EXPECT_TRUE(owner.IsWindowEnabled());
  owner.DestroyWindow();
}

TEST(Dialog, ModelessPagesInsideAPanelInsideAHostWindow) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, R(0, 0, 400, 300), nullptr, 0));
  CDialog panel, page;
  ASSERT_TRUE(panel.Create(IDD_PANEL, &host));
  ASSERT_TRUE(page.Create(IDD_PAGE, &panel));
  EXPECT_EQ(host.m_hWnd, ::GetParent(panel.m_hWnd));
  EXPECT_EQ(panel.m_hWnd, ::GetParent(page.m_hWnd));
  EXPECT_TRUE(panel.GetStyle() & WS_CHILD);
  EXPECT_NE(nullptr, page.GetDlgItem(IDC_PAGE_EDIT));
  // The control has no object of its own, so GetDlgItem returns a temporary wrapper. Its GetParent
  // must still find the real page object and not a second wrapper.
  EXPECT_EQ(&page, page.GetDlgItem(IDC_PAGE_EDIT)->GetParent());
  // A WS_POPUP template owned by the host.
  CDialog popup;
  ASSERT_TRUE(popup.Create(IDD_POPUP, &host));
  EXPECT_TRUE(popup.GetStyle() & WS_POPUP);
  EXPECT_EQ(host.m_hWnd, ::GetWindow(popup.m_hWnd, GW_OWNER));
  // A template naming a custom dialog class.
  ASSERT_TRUE(AfxRegisterDialogClass(L"AfxTestDialogClass"));
  // The class was registered on the line before; Windows cannot create a dialog from a template
  // that names an unknown class.
  CDialog custom;
  ASSERT_TRUE(custom.Create(IDD_CUSTOM, &host));
  wchar_t cls[64];
  ::GetClassNameW(custom.m_hWnd, cls, 64);
  EXPECT_STREQ(L"AfxTestDialogClass", cls);
  EXPECT_NE(nullptr, custom.GetDlgItem(IDC_LABEL));
  // The default OnOK of a modeless dialog hides it.
  ShowQuietly(popup);
  // The popup was shown just before, so being invisible afterwards is the effect of OnOK and not
  // its initial state.
  popup.SendMessage(WM_COMMAND, IDOK);
  EXPECT_FALSE(popup.IsWindowVisible());
  EXPECT_FALSE(CDialog().Create(9999, &host));
  // One call ends them all: panel is a child of host, page a child of panel, and popup is owned by
  // host. Every object must notice that its window is gone and drop the handle.
  host.DestroyWindow();
  EXPECT_EQ(nullptr, panel.m_hWnd);
  EXPECT_EQ(nullptr, page.m_hWnd);
  EXPECT_EQ(nullptr, popup.m_hWnd);
}

// ---- subclassing and handle maps ---------------------------------------------------------------------

TEST(HandleMap, SubclassAttachAndTemporaries) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, R(0, 0, 200, 100), nullptr, 0));
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_PAGE, &host));
  CEdit edit;
  EXPECT_FALSE(edit.SubclassDlgItem(4242, &dlg));  // missing id: quietly no
  EXPECT_EQ(nullptr, edit.m_hWnd);
  HWND hEdit = ::GetDlgItem(dlg.m_hWnd, IDC_PAGE_EDIT);
  // Noted before subclassing, so that the end of the test can show that UnsubclassWindow put back
  // exactly this procedure.
  WNDPROC original = (WNDPROC)::GetWindowLongPtrW(hEdit, GWLP_WNDPROC);
  // A temporary wrapper, made because no object of ours owns the window. It is absent from the
  // permanent map, and it yields once edit is attached: FromHandle then returns edit.
  CWnd* temp = CWnd::FromHandle(hEdit);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hEdit));
  EXPECT_EQ(temp, CWnd::FromHandle(hEdit));  // reused while the window lives
  ASSERT_TRUE(edit.SubclassDlgItem(IDC_PAGE_EDIT, &dlg));
  EXPECT_EQ(&edit, CWnd::FromHandle(hEdit));
  CEdit second;
  EXPECT_FALSE(second.SubclassWindow(hEdit));  // one object per window
  edit.SetWindowText(L"12345");
  // Selects the characters at positions 1 and 2, "23", which ReplaceSel turns into "x": "12345"
  // becomes "1x45".
  edit.SetSel(1, 3);
  int s = 0, e = 0;
  edit.GetSel(s, e);
  EXPECT_EQ(1, s);
  EXPECT_EQ(3, e);
  edit.ReplaceSel(L"x");
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ(L"1x45", text);
  EXPECT_EQ(hEdit, edit.UnsubclassWindow());
  EXPECT_EQ(original, (WNDPROC)::GetWindowLongPtrW(hEdit, GWLP_WNDPROC));
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hEdit));
  CWnd* nullWnd = nullptr;
  EXPECT_EQ(nullptr, nullWnd->GetSafeHwnd());
  host.DestroyWindow();
  // Frees the wrappers that FromHandle made. Pointers such as temp must not be used after this.
  CWnd::DeleteTempMap();
}

// A broadcast to the permanent windows below one, as the idle command update sends it: each live
// one once, through windows without an object too, none outside; one that a receiver destroys on
// the way is skipped, not sent to through a dangling object.
constexpr UINT WM_T_BROADCAST = WM_APP + 40;

class CBroadcastWnd : public CWnd {
 public:
  int m_nGot = 0;
  CWnd* m_pDestroyOnReceipt = nullptr;
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Caught ahead of the message map and not passed on, so the counter holds exactly the
    // broadcasts that arrived.
    if (message == WM_T_BROADCAST) {
      ++m_nGot;
      // The second test matters because m_hWnd becomes null when the window goes; a further
      // broadcast then does not destroy it again.
      if (m_pDestroyOnReceipt != nullptr && m_pDestroyOnReceipt->m_hWnd != nullptr) m_pDestroyOnReceipt->DestroyWindow();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(HandleMap, BroadcastToPermanentDescendantsReachesEachLiveOneOnce) {
  CBroadcastWnd host, outsider, child, grandchild, victim, killer;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, R(0, 0, 200, 100), nullptr, 0));
  ASSERT_TRUE(outsider.CreateEx(0, nullptr, L"outsider", WS_POPUP, R(0, 0, 20, 20), nullptr, 0));
  ASSERT_TRUE(child.Create(nullptr, L"child", WS_CHILD, R(0, 0, 50, 50), &host, 1));
  // A plain window between: no object of ours, still walked through.
  HWND plain = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 40, 40, host.m_hWnd, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, plain);
  // The parent here is just a temporary wrapper around plain. The walk must therefore follow the
  // windows themselves; a walk along our objects would miss this grandchild.
  ASSERT_TRUE(grandchild.Create(nullptr, L"grandchild", WS_CHILD, R(0, 0, 10, 10), CWnd::FromHandle(plain), 2));
  ASSERT_TRUE(victim.Create(nullptr, L"victim", WS_CHILD, R(0, 0, 10, 10), &child, 3));
  ASSERT_TRUE(killer.Create(nullptr, L"killer", WS_CHILD, R(0, 0, 10, 10), &host, 4));
  // Makes killer destroy a window in another branch in the middle of the broadcast. A list of
  // objects taken at the start would then hold one that has lost its window.
  killer.m_pDestroyOnReceipt = &victim;

  host.SendMessageToPermanentDescendants(WM_T_BROADCAST);

  // The starting window itself is left out, and so is outsider, which has an object but does not
  // lie below host.
  EXPECT_EQ(0, host.m_nGot);
  EXPECT_EQ(0, outsider.m_nGot);
  EXPECT_EQ(1, child.m_nGot);
  EXPECT_EQ(1, grandchild.m_nGot);
  EXPECT_EQ(1, killer.m_nGot);
  EXPECT_LE(victim.m_nGot, 1);  // reached only if it came before the killer
  EXPECT_EQ(nullptr, victim.m_hWnd);
  outsider.DestroyWindow();
  host.DestroyWindow();
  CWnd::DeleteTempMap();
}

// ---- pre-translation -----------------------------------------------------------------------------------

class CSwallowingEdit : public CEdit {
 public:
  int m_nPre = 0;
  int m_nKeyDown = 0;
  int m_nChar = 0;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN) {
      ++m_nPre;
      // TRUE ends the handling of the key, so 'Q' is counted in m_nPre but must not show up in
      // m_nKeyDown.
      return pMsg->wParam == 'Q';  // Q is swallowed
    }
    return FALSE;
  }
 protected:
  // Does not call the base class, so the edit control takes no action on the key; it is merely
  // counted.
  afx_msg void OnKeyDown(UINT, UINT, UINT) { ++m_nKeyDown; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSwallowingEdit, CEdit)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(PreTranslate, OfferedOnceWhetherOrNotOurPumpRan) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, R(0, 0, 200, 100), nullptr, 0));
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_PAGE, &host));
  CSwallowingEdit edit;
  ASSERT_TRUE(edit.SubclassDlgItem(IDC_PAGE_EDIT, &dlg));
  // A foreign pump: plain GetMessage/DispatchMessage.
  edit.PostMessage(WM_KEYDOWN, 'A', 1);
  edit.PostMessage(WM_KEYDOWN, 'Q', 1);
  PumpMessages();
  // Both keys were offered although this pump knows nothing of pre-translation, so the window
  // procedure must have done it. Only 'A' went on to OnKeyDown.
  EXPECT_EQ(2, edit.m_nPre);
  EXPECT_EQ(1, edit.m_nKeyDown);
  // Our own walk first, then dispatch: still offered once.
  edit.PostMessage(WM_KEYDOWN, 'B', 1);
  MSG msg;
  // Taken out of the queue by hand, so that the walk and the dispatch can be done as two separate
  // steps on the same message.
  ASSERT_TRUE(::PeekMessageW(&msg, edit.m_hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_FALSE(AfxWalkPreTranslateTree(edit.m_hWnd, &msg));
  ::DispatchMessageW(&msg);
  // 3 and not 4: the window procedure has to recognise that the walk has already offered this
  // message.
  EXPECT_EQ(3, edit.m_nPre);
  EXPECT_EQ(2, edit.m_nKeyDown);
  host.DestroyWindow();
}

// An owner that closes an in-place editor on Enter deletes it from inside its PreTranslateMessage.
class CSelfClosingEdit : public CEdit {
 public:
  static int s_nDeleted;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
      // The window goes first, while the object can still handle its last messages. After the
      // delete no member may be touched; s_nDeleted is static and so does not belong to the
      // deleted object.
      DestroyWindow();
      delete this;
      ++s_nDeleted;
      return FALSE;  // not swallowed: the dispatch that follows must notice the object is gone
    }
    return FALSE;
  }
};
int CSelfClosingEdit::s_nDeleted = 0;

TEST(PreTranslate, AWindowDeletedWhilePreTranslatingIsNotDispatchedTo) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, R(0, 0, 200, 100), nullptr, 0));
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_PAGE, &host));
  // Created with new because it deletes itself on Enter; an object on the stack would be destroyed
  // twice.
  auto* edit = new CSelfClosingEdit;
  ASSERT_TRUE(edit->SubclassDlgItem(IDC_PAGE_EDIT, &dlg));
  // Copied now, since edit points to freed memory once the messages have been pumped.
  HWND hEdit = edit->m_hWnd;
  edit->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
  PumpMessages();  // a foreign pump: the window procedure offers the key itself
  EXPECT_EQ(1, CSelfClosingEdit::s_nDeleted);
  EXPECT_FALSE(::IsWindow(hEdit));
  host.DestroyWindow();
}

// ---- message boxes -----------------------------------------------------------------------------------

TEST(MessageBox, EveryBoxGoesThroughTheHook) {
  BoxHookScope hook;
  // An answer that a real box with just an OK button could not give, so getting it back proves
  // that the hook supplied it.
  g_boxAnswer = IDNO;
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"mb", WS_POPUP, R(0, 0, 10, 10), nullptr, 0));
  EXPECT_EQ(IDNO, w.MessageBox(L"复制字体文件失败！", L"提示", MB_ICONHAND | MB_OK));
  EXPECT_EQ(IDNO, AfxMessageBox(L"plain", MB_YESNO));
  // This form takes a string id; the hook must receive the text loaded from the resources, checked
  // below as the third box.
  EXPECT_EQ(IDNO, AfxMessageBox(IDS_PROMPT, MB_YESNO));
  ASSERT_EQ(3u, g_boxes.size());
  EXPECT_EQ(L"复制字体文件失败！", g_boxes[0].text);
  EXPECT_EQ(L"提示", g_boxes[0].caption);
  EXPECT_EQ((UINT)(MB_ICONHAND | MB_OK), g_boxes[0].type);
  EXPECT_EQ(L"plain", g_boxes[1].text);
  EXPECT_EQ((UINT)MB_YESNO, g_boxes[1].type);
  EXPECT_EQ(L"保存吗？", g_boxes[2].text);
  g_boxAnswer = IDOK;
  w.DestroyWindow();
}

// ---- module state with a DLL whose template ids collide ------------------------------------------------

struct TestDll {
  HMODULE h = nullptr;
  template <class F>
  F Get(const char* name) {
    // A missing export gives null, which the cast keeps, so the check after all the lookups
    // catches it. The compiler cannot check F: it must match the real signature of the export.
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(h, name)));
  }
};

TEST(ModuleState, TheDllGuardTakesTheDllsTemplatesAndState) {
  TestDll dll;
  dll.h = ::LoadLibraryW(L"afx_testdll.dll");
  ASSERT_NE(nullptr, dll.h);
  auto initCount = dll.Get<int (*)()>("TestDll_InitCount");
  auto create = dll.Get<HWND (*)(HWND)>("TestDll_CreatePanel");
  auto destroy = dll.Get<void (*)()>("TestDll_DestroyPanel");
  auto counts = dll.Get<void (*)(int*)>("TestDll_Counts");
  auto preTranslate = dll.Get<BOOL (*)(MSG*)>("TestDll_PreTranslate");
  auto box = dll.Get<int (*)(LPCWSTR)>("TestDll_MessageBox");
  auto isPermanent = dll.Get<BOOL (*)(HWND)>("TestDll_IsPermanent");
  auto resHandle = dll.Get<HINSTANCE (*)()>("TestDll_ResourceHandle");
  ASSERT_TRUE(initCount && create && destroy && counts && preTranslate && box && isPermanent && resHandle);

  EXPECT_EQ(1, initCount());  // InitInstance ran once, at the first export call
  EXPECT_EQ(1, initCount());
  EXPECT_EQ((HINSTANCE)dll.h, resHandle());
  // The same code runs in two modules, each with its own resource handle. Templates with equal ids
  // are told apart by this alone.
  EXPECT_NE(AfxGetResourceHandle(), resHandle());

  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, R(50, 50, 450, 350), nullptr, 0));
  ShowQuietly(host);
  HWND panel = create(host.m_hWnd);
  ASSERT_NE(nullptr, panel);
  // The DLL's IDD_COLLIDE (a child with an edit), not ours (a popup with a caption).
  EXPECT_TRUE(::GetWindowLongPtrW(panel, GWL_STYLE) & WS_CHILD);
  EXPECT_NE(nullptr, ::GetDlgItem(panel, IDC_PAGE_EDIT));
  wchar_t label[32] = L"";
  ::GetDlgItemTextW(panel, IDC_LABEL, label, 32);
  EXPECT_STREQ(L"dll", label);
  // Each module knows only its own windows.
  EXPECT_TRUE(isPermanent(panel));
  EXPECT_FALSE(isPermanent(host.m_hWnd));
  // The other half of the same rule: the DLL finds its panel in its own map, while our map has no
  // entry for it.
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(panel));

  // The host's pump does not know the plug-in's widgets: a click still reaches the widget's
  // PreTranslateMessage once, the panel's only through the exported hook; a right click that
  // the widget swallows never reaches its window procedure.
  HWND edit = ::GetDlgItem(panel, IDC_PAGE_EDIT);
  ::PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ::PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  ::PostMessageW(edit, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The result is ignored and the message is dispatched in any case, so a swallowed click has to
    // be stopped by the widget's own window procedure.
    if (msg.hwnd == edit || ::IsChild(panel, msg.hwnd)) preTranslate(&msg);  // the host's pane
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  int c[4];
  counts(c);
  EXPECT_EQ(1, c[0]);  // panel, through the hook
  EXPECT_EQ(1, c[1]);  // widget, from its window procedure
  EXPECT_EQ(1, c[2]);
  EXPECT_EQ(0, c[3]);

  // A box raised inside the DLL reaches the hook set here.
  {
    BoxHookScope hook;
    g_boxAnswer = IDYES;
    EXPECT_EQ(IDYES, box(L"from the plug-in"));
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ(L"from the plug-in", g_boxes[0].text);
    g_boxAnswer = IDOK;
    // The hook is not published in the environment (children would inherit it), and a hook
    // address put there from outside is never followed.
    wchar_t env[64];
    EXPECT_EQ(0u, ::GetEnvironmentVariableW(L"LATHE_AFX_MSGBOX_HOOK", env, 64));
    struct {
      AFX_MESSAGEBOX_HOOK pfn;
      // Answers -7 and records nothing. If the DLL followed this address, the result would not be
      // IDOK and g_boxes would stay empty.
      void* pContext;
    } decoy = {[](HWND, LPCWSTR, LPCWSTR, UINT, void*) { return -7; }, nullptr};
    swprintf(env, 64, L"%llx", (unsigned long long)(uintptr_t)&decoy);
    ::SetEnvironmentVariableW(L"LATHE_AFX_MSGBOX_HOOK", env);
    g_boxes.clear();
    EXPECT_EQ(IDOK, box(L"again"));
    EXPECT_EQ(1u, g_boxes.size());
    ::SetEnvironmentVariableW(L"LATHE_AFX_MSGBOX_HOOK", nullptr);
  }
  // Comes before host is destroyed and the library is freed: the panel's window procedure lies in
  // the DLL, and a window that outlived it would call into unloaded code.
  destroy();
  EXPECT_FALSE(::IsWindow(panel));
  host.DestroyWindow();
  EXPECT_TRUE(::FreeLibrary(dll.h));
}

// ---- menus, image lists, scroll bars --------------------------------------------------------------------------

TEST(Controls, MenuImageListAndScrollBar) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 100, L"First");
  menu.AppendMenu(MF_SEPARATOR);
  // Inserted before the item at position 0, so "Zero" comes first. The separator counts as an
  // item, which makes three.
  menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 101, L"Zero");
  EXPECT_EQ(3, menu.GetMenuItemCount());
  EXPECT_EQ(101u, menu.GetMenuItemID(0));
  CString s;
  menu.GetMenuString(100, s, MF_BYCOMMAND);
  EXPECT_STREQ(L"First", s);
  menu.CheckMenuItem(100, MF_CHECKED | MF_BYCOMMAND);
  EXPECT_TRUE(menu.GetMenuState(100, MF_BYCOMMAND) & MF_CHECKED);
  // Replaces the id along with the text, so the item has to be looked up as 102 from here on.
  menu.ModifyMenu(100, MF_BYCOMMAND | MF_STRING, 102, L"Changed");
  menu.GetMenuString(102, s, MF_BYCOMMAND);
  EXPECT_STREQ(L"Changed", s);
  // Detach leaves the menu itself alive without an owner. It is then attached to again, whose
  // DestroyMenu frees it; the temporary wrapper from FromHandle does not own it.
  HMENU h = menu.Detach();
  EXPECT_EQ(nullptr, menu.m_hMenu);
  CMenu* temp = CMenu::FromHandle(h);
  EXPECT_EQ(h, temp->GetSafeHmenu());
  CMenu again;
  again.Attach(h);
  EXPECT_TRUE(again.DestroyMenu());
  CWnd::DeleteTempMap();

  CImageList il;
  ASSERT_TRUE(il.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
  EXPECT_EQ(0, il.GetImageCount());
  EXPECT_GE(il.Add(::LoadIconW(nullptr, IDI_APPLICATION)), 0);
  EXPECT_EQ(1, il.GetImageCount());
  EXPECT_NE(nullptr, il.GetSafeHandle());
  EXPECT_TRUE(il.DeleteImageList());
  EXPECT_EQ(nullptr, il.GetSafeHandle());

  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"sb", WS_POPUP, R(0, 0, 100, 100), nullptr, 0));
  CScrollBar sb;
  ASSERT_TRUE(sb.Create(SBS_VERT | WS_CHILD | WS_VISIBLE, R(0, 0, 16, 80), &parent, 5));
  sb.SetScrollRange(0, 200);
  sb.SetScrollPos(150);
  EXPECT_EQ(150, sb.GetScrollPos());
  SCROLLINFO si{};
  si.fMask = SIF_PAGE;
  si.nPage = 20;
  sb.SetScrollInfo(&si);
  // The furthest position that can be reached shrinks with the page: 200 - (20 - 1) = 181. The
  // mask named only the page, so the range set above still holds.
  EXPECT_EQ(181, sb.GetScrollLimit());
  CComboBox combo;
  ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE, R(20, 0, 90, 90), &parent, 6));
  combo.AddString(L"b");
  combo.AddString(L"a");
  // The list is created without sorting, so the order is that of the calls: "b", "a", then "zero"
  // put in front. That leaves "a" at index 2; the -1 in the searches means from the start.
  combo.InsertString(0, L"zero");
  EXPECT_EQ(3, combo.GetCount());
  EXPECT_EQ(2, combo.FindStringExact(-1, L"a"));
  EXPECT_EQ(2, combo.SelectString(-1, L"a"));
  combo.GetLBText(combo.GetCurSel(), s);
  EXPECT_STREQ(L"a", s);
  parent.DestroyWindow();
}

HBITMAP SolidBitmap(int w, int h, COLORREF c) {
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
  ::ReleaseDC(nullptr, screen);
  // The bitmap is swapped out again before the function returns, because one that is selected into
  // a DC cannot be selected into another, and the button has to draw with it.
  HGDIOBJ old = ::SelectObject(mem, bmp);
  HBRUSH b = ::CreateSolidBrush(c);
  RECT rc{0, 0, w, h};
  ::FillRect(mem, &rc, b);
  ::DeleteObject(b);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  return bmp;
}

TEST(Controls, BitmapButtonDrawsItsUpAndDownBitmaps) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"bb", WS_POPUP, R(60, 60, 160, 120), nullptr, 0));
  ShowQuietly(parent);
  CBitmapButton bb;
  ASSERT_TRUE(bb.Create(L"", BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE, R(10, 10, 30, 30), &parent, 7));
  EXPECT_EQ((DWORD)BS_OWNERDRAW, bb.GetStyle() & BS_TYPEMASK);  // made owner-drawn when attached
  bb.m_hBitmap = SolidBitmap(24, 12, kRed);
  bb.m_hBitmapSel = SolidBitmap(24, 12, kBlue);
  // The button was created 20 by 20 and must take the 24 by 12 size of its bitmap.
  bb.SizeToContent();
  CRect rc;
  bb.GetWindowRect(&rc);
  EXPECT_EQ(24, rc.Width());
  EXPECT_EQ(12, rc.Height());
  bb.Invalidate();
  PumpFor(50);
  // Coordinates of the parent's client area. The button starts at (10, 10), so this is the point
  // (10, 5) inside the bitmap.
  EXPECT_EQ(kRed, ClientPixel(parent.m_hWnd, 20, 15));
  // Sets the pressed look without a mouse, which must switch the drawing to m_hBitmapSel.
  bb.SetState(TRUE);
  PumpFor(50);
  EXPECT_EQ(kBlue, ClientPixel(parent.m_hWnd, 20, 15));
  parent.DestroyWindow();
}

// ---- worker threads --------------------------------------------------------------------------------

struct WorkerContext {
  // The event tells the test that the worker has filled in the other fields; they must not be read
  // before it is set.
  HANDLE hDone;
  HWND hWnd;
  HINSTANCE hResource;
  CWnd* pPermanent;
  DWORD threadId;
};

TEST(Threads, WorkerThreadRunsWithTheModuleStateAndSeesPermanentWindows) {
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"thread", WS_POPUP, R(0, 0, 10, 10), nullptr, 0));
  // Manual reset and not yet signalled. The context lives on the test's stack, so the worker must
  // not touch it after setting the event.
  WorkerContext ctx{::CreateEventW(nullptr, TRUE, FALSE, nullptr), w.m_hWnd, nullptr, nullptr, 0};
  CWinThread* t = AfxBeginThread(
      [](LPVOID p) -> UINT {
        auto* c = static_cast<WorkerContext*>(p);
        c->hResource = AfxGetResourceHandle();
        // Looked up from a thread that did not create the window. The permanent map must be shared
        // between threads, and the result has to be the very object w.
        c->pPermanent = CWnd::FromHandlePermanent(c->hWnd);
        c->threadId = ::GetCurrentThreadId();
        ::SetEvent(c->hDone);
        return 0;
      },
      &ctx);
  ASSERT_NE(nullptr, t);
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(ctx.hDone, 5000));
  EXPECT_EQ(AfxGetResourceHandle(), ctx.hResource);
  EXPECT_EQ(&w, ctx.pPermanent);
  EXPECT_NE(::GetCurrentThreadId(), ctx.threadId);
  ::CloseHandle(ctx.hDone);
  w.DestroyWindow();
}

// ---- no handle leaks across dialog cycles ---------------------------------------------------------------------

TEST(Resources, NoGuiHandleLeakAcrossDialogCycles) {
  // Both dialogs together use subclassed controls, brushes, owner-drawn rows and a list. They are
  // shown and pumped so that the drawing code runs too, and the second pump handles what their
  // destruction left in the queue.
  auto cycle = [] {
    CDrawDialog draw;
    ASSERT_TRUE(draw.Create(IDD_DRAW));
    ShowQuietly(draw);
    draw.UpdateWindow();
    CDataDialog data;
    ASSERT_TRUE(data.Create(IDD_DATA));
    ShowQuietly(data);
    PumpMessages();
    draw.DestroyWindow();
    data.DestroyWindow();
    PumpMessages();
  };
  for (int i = 0; i < 3; ++i) cycle();  // warm-up: class registrations, caches
  // Temporary wrappers are freed before both measurements; otherwise leftovers waiting for cleanup
  // would count as leaks.
  CWnd::DeleteTempMap();
  AfxDeleteTempGdiObjects();
  DWORD gdi0 = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  DWORD user0 = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
  // One object lost per cycle would add 25, far above the slack of 3 that allows for small
  // variations.
  for (int i = 0; i < 25; ++i) cycle();
  CWnd::DeleteTempMap();
  AfxDeleteTempGdiObjects();
  DWORD gdi1 = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  DWORD user1 = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
  EXPECT_LE(gdi1, gdi0 + 3) << "GDI objects before " << gdi0 << " after " << gdi1;
  EXPECT_LE(user1, user0 + 3) << "USER objects before " << user0 << " after " << user1;
}

}  // namespace
