// The input line CCtrlEdit under Wine, driven by key codes, posted keys and mouse messages, with
// its notifications recorded at the owner window and its colours read back from the screen.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CtrlEdit.h"
#include "RegisteredMessages.h"
#include "msgrecord.h"
#include "testsupport.h"

namespace {

using testsupport::ClientPixel;
using testsupport::PumpMessages;

// Resource ids of inputline_test.rc.
enum {
  kDlgEditHost = 405,
};

INT_PTR CALLBACK PlainDlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// Owner of the fields; may destroy a field when it reports Enter, as a popup closing on Enter
// does.
class EditOwner : public CWnd {
 public:
  CCtrlEdit* deleteOnReturn = nullptr;

 protected:
  LRESULT OnReturn(WPARAM, LPARAM) {
    if (deleteOnReturn) {
      deleteOnReturn->DestroyWindow();
      delete deleteOnReturn;
      deleteOnReturn = nullptr;
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EditOwner, CWnd)
  ON_REGISTERED_MESSAGE(WM_CTRLEDIT_VK_RETURN, OnReturn)
END_MESSAGE_MAP()

// One visible top-level window for every input-line test (showing one costs time under Xvfb).
class EditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::SetCursorPos(1000, 900);  // keep the real pointer away from the fields
    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    owner = new EditOwner;
    owner->CreateEx(0, cls, L"edit", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 160, nullptr, nullptr);
    PumpMessages();
  }
  static void TearDownTestSuite() {
    owner->DestroyWindow();
    delete owner;
    owner = nullptr;
  }
  void TearDown() override {
    for (CCtrlEdit* e : edits) {
      if (e->GetSafeHwnd()) e->DestroyWindow();
      delete e;
    }
    edits.clear();
    owner->deleteOnReturn = nullptr;
    notes.reset();
    PumpMessages();
  }

  // A field in the owner whose width holds exactly `visible` characters of the OEM fixed font.
  CCtrlEdit* MakeEdit(int visible = 5, CWnd* notify = nullptr) {
    auto* e = new CCtrlEdit;
    edits.push_back(e);
    EXPECT_TRUE(e->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), owner, 100 + static_cast<int>(edits.size())));
    e->RecalcVisibleWidth();
    cw = e->m_tm.tmAveCharWidth;
    EXPECT_GT(cw, 4);
    e->MoveWindow(10, 10 + 30 * static_cast<int>(edits.size() - 1) % 120, 2 + visible * cw + cw / 2, 24);
    e->RecalcVisibleWidth();
    EXPECT_EQ(visible, e->m_nVisibleChars);
    e->m_pNotifyWnd = notify;
    return e;
  }
  static void Set(CCtrlEdit* e, BOOL alpha, int state, const wchar_t* text, int caret, int first, int anchor) {
    e->m_bAlphaMode = alpha;
    e->m_nState = state;
    e->m_strText = text;
    e->m_nCaret = caret;
    e->m_nFirstVisible = first;
    e->m_nAnchor = anchor;
  }
  static void Post(CCtrlEdit* e, UINT msg, WPARAM w, LPARAM l) {
    ::PostMessageW(e->GetSafeHwnd(), msg, w, l);
    PumpMessages();
  }
  static LPARAM At(int x, int y = 10) { return MAKELPARAM(x, y); }

  void SetUp() override {
    notes = std::make_unique<testsupport::NotificationRecorder<>>(
        owner->GetSafeHwnd(), std::initializer_list<UINT>{WM_CTRLEDIT_KILL_FOCUS, WM_CTRLEDIT_VK_ESCAPE,
                                                          WM_CTRLEDIT_VK_RETURN});
  }

  static EditOwner* owner;
  // The three input-line notifications as the owner gets them.
  std::unique_ptr<testsupport::NotificationRecorder<>> notes;
  std::vector<CCtrlEdit*> edits;
  int cw = 0;
};

EditOwner* EditTest::owner = nullptr;

struct KeyCase {
  const char* name;
  BOOL alpha;
  int state;
  const wchar_t* text;
  int caret, first, anchor;
  std::vector<UINT> codes;
  const wchar_t* wantText;
  int wantCaret, wantFirst, wantState;
};

TEST_F(EditTest, KeyCodeTable) {
  const BOOL A = TRUE, N = FALSE;
  const KeyCase cases[] = {
      {"alpha armed: '0' replaces the text", A, 1, L"123", 3, 0, 3, {'0'}, L"0", 1, 0, 2},
      {"alpha: lower case is refused", A, 2, L"AB", 2, 0, 2, {'a', 'z'}, L"AB", 2, 0, 2},
      {"alpha: codes above 5000 only redraw", A, 2, L"AB", 2, 0, 2, {5001, 5002}, L"AB", 2, 0, 2},
      {"alpha: 190 is the decimal point", A, 2, L"AB", 2, 0, 2, {190}, L"AB.", 3, 0, 2},
      {"alpha: 46 deletes at the caret", A, 2, L"ABC", 1, 0, 1, {46}, L"AC", 1, 0, 2},
      {"alpha: 5000 clears and types 0", A, 2, L"AB", 2, 0, 2, {5000}, L"0", 1, 0, 2},
      {"alpha: 8 deletes before the caret", A, 2, L"ABC", 3, 0, 3, {8}, L"AB", 2, 0, 2},
      {"alpha: 12 clears", A, 2, L"ABC", 3, 0, 3, {12}, L"", 0, 0, 2},
      {"alpha: caret codes", A, 2, L"ABC", 3, 0, 3, {37, 37, 'X', 36, 'Y', 35, 'Z'}, L"YAXBCZ", 5, 1, 2},
      {"alpha armed: code 1 is ignored", A, 1, L"XYZ", 3, 0, 3, {1}, L"XYZ", 3, 0, 1},
      {"alpha armed: any other code empties", A, 1, L"XYZ", 3, 0, 3, {5002}, L"", 0, 0, 2},
      {"alpha selecting: the whole text goes", A, 3, L"ABCD", 2, 0, 0, {'Q'}, L"Q", 1, 0, 2},
      {"alpha: signs and space", A, 2, L"", 0, 0, 0, {'+', '-', '<', '>', ' '}, L"+-<> ", 5, 0, 2},
      {"alpha: other codes only redraw", A, 2, L"A", 1, 0, 1, {'*', 13, 27, 200, 9}, L"A", 1, 0, 2},
      {"numeric: letters are refused", N, 2, L"12", 2, 0, 2, {'A', 'x'}, L"12", 2, 0, 2},
      {"numeric: 46 types the decimal point", N, 2, L"12", 2, 0, 2, {46}, L"12.", 3, 0, 2},
      {"numeric armed: a digit replaces", N, 1, L"99", 2, 0, 2, {'5'}, L"5", 1, 0, 2},
      {"numeric selecting: the run is replaced", N, 3, L"12345", 3, 0, 1, {'9'}, L"1945", 2, 0, 2},
      {"numeric: codes 3 22 24 are taken", N, 2, L"", 0, 0, 0, {3, 22, 24}, L"\x03\x16\x18", 3, 0, 2},
      {"numeric: clear, 5000 and 190 are ignored", N, 2, L"12", 2, 0, 2, {12, 5000, 190, 1}, L"12", 2, 0, 2},
      {"numeric: backspace and caret codes", N, 2, L"123", 3, 0, 3, {8, 36, '7', 35}, L"712", 3, 0, 2},
      {"typing past the width scrolls", N, 2, L"", 0, 0, 0, {'1', '2', '3', '4', '5', '6', '7'}, L"1234567", 5, 2, 2},
      {"left at column 0 scrolls back", N, 2, L"1234567", 5, 2, 5, {37, 37, 37, 37, 37, 37, 37, 37}, L"1234567", 0,
       0, 2},
      {"right at the edge scrolls to the end", N, 2, L"1234567", 0, 0, 0, {39, 39, 39, 39, 39, 39, 39, 39, 39},
       L"1234567", 5, 2, 2},
      {"backspace in column 0 does nothing", N, 3, L"12345", 0, 0, 3, {8}, L"12345", 0, 0, 3},
      {"backspace while scrolled", N, 2, L"1234567", 5, 2, 5, {8}, L"123456", 5, 1, 2},
      {"backspace removes a selected run", N, 3, L"12345", 4, 0, 1, {8}, L"15", 1, 0, 2},
      {"backspace removes a run selected leftwards", N, 3, L"12345", 1, 0, 4, {8}, L"15", 1, 0, 2},
  };
  CCtrlEdit* e = MakeEdit(5);
  for (const KeyCase& c : cases) {
    Set(e, c.alpha, c.state, c.text, c.caret, c.first, c.anchor);
    for (UINT code : c.codes) e->InputChar(code);
    EXPECT_STREQ(c.wantText, e->m_strText.GetString()) << c.name;
    EXPECT_EQ(c.wantCaret, e->m_nCaret) << c.name;
    EXPECT_EQ(c.wantFirst, e->m_nFirstVisible) << c.name;
    EXPECT_EQ(c.wantState, e->m_nState) << c.name;
  }
}

TEST_F(EditTest, WithoutAWindowTheFieldHasNoWidthAndStillEdits) {
  // No window: no character fits, so the caret stays in column 0 and every insertion scrolls;
  // Backspace, which deletes before the caret column, finds nothing there.
  struct Step {
    const char* name;
    std::function<void(CCtrlEdit&)> op;
    const wchar_t* text;
    int first;
  };
  const Step steps[] = {
      {"type A B C", [](CCtrlEdit& e) { for (UINT c : {'A', 'B', 'C'}) e.InputChar(c); }, L"ABC", 3},
      {"backspace in column 0", [](CCtrlEdit& e) { e.Backspace(); }, L"ABC", 3},
      {"left, type X", [](CCtrlEdit& e) { e.HandleKey(VK_LEFT); e.InputChar('X'); }, L"ABXC", 3},
      {"delete at the caret", [](CCtrlEdit& e) { e.DeleteAtCaret(); }, L"ABX", 3},
      {"home, type 1", [](CCtrlEdit& e) { e.HandleKey(VK_HOME); e.InputChar('1'); }, L"1ABX", 1},
      {"end", [](CCtrlEdit& e) { e.MoveCaretToEnd(); }, L"1ABX", 4},
      {"5000 clears and types 0", [](CCtrlEdit& e) { e.InputChar(5000); }, L"0", 1},
      {"decimal point", [](CCtrlEdit& e) { e.InputChar(190); }, L"0.", 2},
      {"clear", [](CCtrlEdit& e) { e.Clear(); }, L"", 0},
  };
  CCtrlEdit e;
  e.RecalcVisibleWidth();
  EXPECT_EQ(0, e.m_nVisibleChars);
  e.m_bAlphaMode = TRUE;
  e.m_nState = kInputEditing;
  for (const Step& step : steps) {
    step.op(e);
    EXPECT_STREQ(step.text, e.m_strText.GetString()) << step.name;
    EXPECT_EQ(0, e.m_nCaret) << step.name;
    EXPECT_EQ(step.first, e.m_nFirstVisible) << step.name;
  }
  EXPECT_FALSE(e.HandleKey(VK_F5));
}

TEST_F(EditTest, DirectOperations) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, TRUE, 2, L"1234567", 0, 0, 0);
  e->MoveCaretToEnd();
  EXPECT_EQ(5, e->m_nCaret);
  EXPECT_EQ(2, e->m_nFirstVisible);
  e->m_strText = L"ABC";
  e->MoveCaretToEnd();
  EXPECT_EQ(3, e->m_nCaret);
  EXPECT_EQ(0, e->m_nFirstVisible);

  // ReplaceLastChar: the multi-letter keys pressed again.
  WORD code = 'C';
  e->ReplaceLastChar(code);
  EXPECT_STREQ(L"ABC", e->m_strText.GetString());
  code = 'D';
  e->ReplaceLastChar(code);
  EXPECT_STREQ(L"ABD", e->m_strText.GetString());
  e->ReplaceLastChar(5001);
  EXPECT_STREQ(L"AB.", e->m_strText.GetString());
  e->m_nCaret = 0;
  e->ReplaceLastChar('Z');
  EXPECT_STREQ(L"AB.", e->m_strText.GetString());

  // Delete at the end changes nothing; in a selection it removes the run.
  e->MoveCaretToEnd();
  e->DeleteAtCaret();
  EXPECT_STREQ(L"AB.", e->m_strText.GetString());
  Set(e, TRUE, 3, L"ABCDE", 1, 0, 3);
  EXPECT_TRUE(e->HandleKey(VK_DELETE));
  EXPECT_STREQ(L"ADE", e->m_strText.GetString());
  EXPECT_EQ(2, e->m_nState);
  EXPECT_EQ(1, e->m_nCaret);
  EXPECT_EQ(1, e->m_nAnchor);

  e->Clear();
  EXPECT_TRUE(e->m_strText.IsEmpty());
  EXPECT_EQ(0, e->m_nCaret);

  for (UINT key : {UINT(VK_UP), UINT(VK_DOWN), UINT(VK_HOME), UINT(VK_END)}) EXPECT_TRUE(e->HandleKey(key)) << key;
  for (UINT key : {UINT(VK_F1), UINT('A'), UINT(VK_TAB), UINT(VK_PRIOR)}) EXPECT_FALSE(e->HandleKey(key)) << key;
}

TEST_F(EditTest, CharIndexFromX) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, TRUE, 2, L"ABC", 3, 0, 3);
  bool found = false;
  EXPECT_EQ(2, e->CharIndexFromX(2 * cw + 1, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(3, e->CharIndexFromX(3 * cw - 2, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(0, e->CharIndexFromX(cw / 2 + 3 > cw - 3 ? 3 : cw / 2 + 3, &found));
  EXPECT_FALSE(found);
  EXPECT_EQ(0, e->CharIndexFromX(5 * cw, &found));  // past the text
  EXPECT_FALSE(found);
}

TEST_F(EditTest, NotificationsReachTheOwner) {
  CCtrlEdit* e = MakeEdit(5, owner);
  Set(e, TRUE, 2, L"AB", 2, 0, 2);
  Post(e, WM_KEYDOWN, VK_RETURN, 0);
  Post(e, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(e->HandleKey(VK_RETURN));
  e->SetFocus();
  PumpMessages();
  owner->SetFocus();
  PumpMessages();
  using namespace testsupport;
  const ExpectedMessage expected[] = {
      {WM_CTRLEDIT_VK_RETURN, kSent | kWParam | kLParam, 0, 0},
      {WM_CTRLEDIT_VK_ESCAPE, kSent | kWParam | kLParam, 0, 0},
      {WM_CTRLEDIT_VK_RETURN, kSent | kWParam | kLParam, 0, 0},
      {WM_CTRLEDIT_KILL_FOCUS, kSent | kWParam | kLParam, 0, 0},
  };
  EXPECT_MESSAGES(*notes, expected);
  // Keys posted to the field were taken through pre-translation, not typed twice.
  Post(e, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(1, e->m_nCaret);
  EXPECT_STREQ(L"AB", e->m_strText.GetString());
}

TEST_F(EditTest, NoNotifyWindowSendsNothing) {
  CCtrlEdit* e = MakeEdit(5, nullptr);
  Post(e, WM_KEYDOWN, VK_RETURN, 0);
  Post(e, WM_KEYDOWN, VK_ESCAPE, 0);
  e->SetFocus();
  PumpMessages();
  owner->SetFocus();
  PumpMessages();
  EXPECT_TRUE(notes->empty());

  // A notify window that is gone.
  CWnd gone;
  gone.CreateEx(0, AfxRegisterWndClass(0), L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  e->m_pNotifyWnd = &gone;
  gone.DestroyWindow();
  EXPECT_TRUE(e->HandleKey(VK_RETURN));
  EXPECT_TRUE(e->HandleKey(VK_ESCAPE));
  EXPECT_TRUE(notes->empty());
}

TEST_F(EditTest, OwnerMayDestroyTheFieldOnEnter) {
  auto* e = new CCtrlEdit;  // not in `edits`: the owner deletes it
  ASSERT_TRUE(e->Create(WS_CHILD | WS_VISIBLE, CRect(10, 120, 100, 140), owner, 150));
  e->m_pNotifyWnd = owner;
  owner->deleteOnReturn = e;
  const HWND h = e->GetSafeHwnd();
  // The key as pre-translation sees it; the field must not touch itself after the notification.
  MSG msg = {h, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(e->PreTranslateMessage(&msg));
  EXPECT_EQ(1u, notes->Count(WM_CTRLEDIT_VK_RETURN));
  EXPECT_EQ(nullptr, owner->deleteOnReturn);
  EXPECT_FALSE(::IsWindow(h));
}

TEST_F(EditTest, CharactersFromTheKeyboard) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, TRUE, 1, L"OLD", 3, 0, 3);
  Post(e, WM_CHAR, 'G', 0);
  Post(e, WM_CHAR, '1', 0);
  Post(e, WM_CHAR, 'g', 0);
  EXPECT_STREQ(L"G1", e->m_strText.GetString());
  EXPECT_EQ(2, e->m_nState);
  // One Backspace key press, as the keyboard delivers it: key-down, then its character.
  Post(e, WM_KEYDOWN, VK_BACK, 0);
  Post(e, WM_CHAR, VK_BACK, 0);
  EXPECT_STREQ(L"G", e->m_strText.GetString());
  // Enter and Esc characters change nothing.
  Post(e, WM_CHAR, VK_RETURN, 0);
  Post(e, WM_CHAR, VK_ESCAPE, 0);
  EXPECT_STREQ(L"G", e->m_strText.GetString());
}

TEST_F(EditTest, MouseClicksAndSelection) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, FALSE, 0, L"12345", 0, 0, 0);
  // 0 -> 1 -> 2 with the caret at the clicked boundary.
  Post(e, WM_LBUTTONDOWN, MK_LBUTTON, At(2 * cw));
  Post(e, WM_LBUTTONUP, 0, At(2 * cw));
  EXPECT_EQ(1, e->m_nState);
  Post(e, WM_LBUTTONDOWN, MK_LBUTTON, At(2 * cw + 1));
  EXPECT_EQ(2, e->m_nState);
  EXPECT_EQ(2, e->m_nCaret);
  EXPECT_EQ(2, e->m_nAnchor);
  // Dragging selects from the caret to the boundary under the pointer.
  Post(e, WM_MOUSEMOVE, MK_LBUTTON, At(4 * cw));
  EXPECT_EQ(3, e->m_nState);
  EXPECT_EQ(4, e->m_nAnchor);
  EXPECT_EQ(2, e->m_nCaret);
  Post(e, WM_LBUTTONUP, 0, At(4 * cw));
  EXPECT_FALSE(e->m_bLButtonDown);
  // Typing replaces the selected run.
  e->InputChar('0');
  EXPECT_STREQ(L"1205", e->m_strText.GetString());
  EXPECT_EQ(2, e->m_nState);
  EXPECT_EQ(3, e->m_nCaret);
  // A click between two boundaries leaves the caret where it is.
  Post(e, WM_LBUTTONDOWN, MK_LBUTTON, At(cw + cw / 2));
  Post(e, WM_LBUTTONUP, 0, At(cw + cw / 2));
  EXPECT_EQ(3, e->m_nCaret);
  // Moving without the button selects nothing.
  Post(e, WM_MOUSEMOVE, 0, At(cw));
  EXPECT_EQ(2, e->m_nState);
  // Leaving the field forgets a held button.
  e->m_bLButtonDown = TRUE;
  e->m_bMouseTracking = TRUE;
  ::SendMessageW(e->GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(e->m_bLButtonDown);
  EXPECT_FALSE(e->m_bMouseTracking);
}

TEST_F(EditTest, ArmedClickPastTheTextGoesToTheEnd) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, TRUE, 1, L"1234567", 0, 0, 0);
  Post(e, WM_LBUTTONDOWN, MK_LBUTTON, At(5 * cw + cw / 2));
  Post(e, WM_LBUTTONUP, 0, At(5 * cw + cw / 2));
  EXPECT_EQ(2, e->m_nState);
  // Kept inside the field: the text scrolls instead.
  EXPECT_EQ(5, e->m_nCaret);
  EXPECT_EQ(2, e->m_nFirstVisible);
}

TEST_F(EditTest, DoubleClickSelectsTheWholeText) {
  CCtrlEdit* e = MakeEdit(5);
  Set(e, FALSE, 2, L"1234567", 5, 2, 5);
  Post(e, WM_LBUTTONDBLCLK, MK_LBUTTON, At(cw));
  Post(e, WM_LBUTTONUP, 0, At(cw));
  EXPECT_EQ(3, e->m_nState);
  EXPECT_EQ(0, e->m_nAnchor);
  EXPECT_EQ(7, e->m_nCaret);
  // Numeric: the next digit replaces everything, the scrolled-off part included.
  e->InputChar('9');
  EXPECT_STREQ(L"9", e->m_strText.GetString());

  Set(e, TRUE, 2, L"ABCDEFG", 5, 2, 5);
  Post(e, WM_LBUTTONDBLCLK, MK_LBUTTON, At(cw));
  Post(e, WM_LBUTTONUP, 0, At(cw));
  e->InputChar(5002);  // alpha: any code empties the selection
  EXPECT_TRUE(e->m_strText.IsEmpty());
}

TEST_F(EditTest, SubclassedFromATemplateLosesItsBorder) {
  HWND dlg = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kDlgEditHost), owner->GetSafeHwnd(),
                                  PlainDlgProc, 0);
  ASSERT_NE(nullptr, dlg);
  HWND item = ::GetDlgItem(dlg, 1049);
  // The edit control turns a template border into the sunken client edge.
  ASSERT_TRUE((::GetWindowLongW(item, GWL_STYLE) & WS_BORDER) || (::GetWindowLongW(item, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
  CCtrlEdit e;
  ASSERT_TRUE(e.SubclassWindow(item));
  EXPECT_FALSE(::GetWindowLongW(item, GWL_STYLE) & WS_BORDER);
  EXPECT_FALSE(::GetWindowLongW(item, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  RECT rc;
  ::GetClientRect(item, &rc);
  EXPECT_EQ(rc.right, e.m_rcClient.right);
  EXPECT_NE(nullptr, e.m_rgnClip.GetSafeHandle());
  // Resizing replaces the clip region.
  ::SetWindowPos(item, nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(60, e.m_rcClient.right);
  RECT box;
  e.m_rgnClip.GetRgnBox(&box);
  EXPECT_EQ(60, box.right);
  ::DestroyWindow(dlg);
}

TEST_F(EditTest, PaintsStatesInTheirColours) {
  CCtrlEdit* e = MakeEdit(8);
  e->m_crEditBk = RGB(0, 0, 128);
  e->m_crIdleBk = RGB(0, 128, 0);
  e->m_crText = RGB(255, 255, 0);
  const HWND h = e->GetSafeHwnd();
  RECT rc;
  ::GetClientRect(h, &rc);
  const int right = rc.right - 2;
  const int mid = rc.bottom / 2;

  Set(e, FALSE, 0, L"", 0, 0, 0);
  EXPECT_EQ(RGB(255, 255, 255), ClientPixel(h, right, mid));

  Set(e, FALSE, 1, L"", 0, 0, 0);
  EXPECT_EQ(RGB(0, 128, 0), ClientPixel(h, right, mid));
  EXPECT_EQ(RGB(0, 128, 0), ClientPixel(h, 0, mid));  // no caret when armed

  // Editing: background, the black caret bar at the caret column, text in its colour.
  Set(e, FALSE, 2, L"888", 2, 0, 2);
  EXPECT_EQ(RGB(0, 0, 128), ClientPixel(h, right, mid));
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(h, 2 * cw, mid));
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(h, 2 * cw + 1, mid));
  EXPECT_EQ(RGB(0, 0, 128), ClientPixel(h, 2 * cw + 2, 0));
  int width = 0, height = 0;
  std::basic_string<DWORD> pixels;
  ASSERT_TRUE(testsupport::CaptureClient(h, width, height, pixels));
  int yellow = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 1; x < cw; ++x)
      if ((pixels[y * width + x] & 0xFFFFFF) == 0xFFFF00) ++yellow;
  EXPECT_GT(yellow, 3);
  // No frame unless asked for; then a 1 px black outline.
  EXPECT_EQ(RGB(0, 0, 128), ClientPixel(h, right + 1, 0));
  e->m_bDrawFrame = TRUE;
  e->Invalidate();
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(h, right + 1, mid));
  EXPECT_EQ(RGB(0, 0, 0), ClientPixel(h, right, 0));

  // Selecting: the field in light orange, the run in the idle colour, no caret.
  Set(e, FALSE, 3, L"", 1, 0, 4);
  e->Invalidate();
  EXPECT_EQ(RGB(255, 220, 165), ClientPixel(h, right, mid));
  EXPECT_EQ(RGB(0, 128, 0), ClientPixel(h, 2 * cw, mid));
  EXPECT_EQ(RGB(255, 220, 165), ClientPixel(h, cw - 1, mid));
}

TEST_F(EditTest, LongTextIsClippedToTheField) {
  // The field lies over a parent area painted in the window colour; drawing a long, scrolled
  // text must not paint outside the field.
  CCtrlEdit* e = MakeEdit(3);
  e->m_crEditBk = RGB(0, 0, 128);
  Set(e, FALSE, 2, L"", 0, 0, 0);
  for (int i = 0; i < 20; ++i) e->InputChar('8');
  EXPECT_EQ(3, e->m_nCaret);
  EXPECT_EQ(17, e->m_nFirstVisible);
  RECT rc;
  e->GetWindowRect(&rc);
  owner->ScreenToClient(&rc);
  e->RedrawWindow();
  const COLORREF outside = ClientPixel(owner->GetSafeHwnd(), rc.right + 2, (rc.top + rc.bottom) / 2);
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), outside);
}

}  // namespace
