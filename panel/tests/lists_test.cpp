// The cell-cursor lists under Wine: a page-like dialog holds a CCtrlListCustomized filled like
// the tool-offset list (label, value, check-box, fixed-text, blank, locked and combo columns;
// an inactive title row and a read-only cell) and a CCtrlListTable filled like the
// work-coordinate list (inactive title rows, cells without access). The dialog's notifications
// are recorded with the shared notification recorder (the dialog frees each ListCellEvent).
// Cursor moves are checked against tables of start cells and expected cells; editing, check
// boxes and drop-downs through the real messages; drawing by reading pixels back from the
// visible window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "CtrlEdit.h"
#include "CtrlListCustomized.h"
#include "CtrlListHeader.h"
#include "CtrlListTable.h"
#include "RegisteredMessages.h"
#include "commalocale.h"
#include "msgrecord.h"
#include "testsupport.h"

namespace {

using testsupport::ClientPixel;
using testsupport::PumpMessages;

enum { kDlgHost = 501, kListId = 1069, kTableId = 1070 };

// Custom list columns.
enum {
  kColNumber = 0,  // locked label column
  kColX = 1,       // edit text
  kColZ = 2,       // edit text
  kColCheck = 3,   // check box
  kColFixed = 4,   // fixed text
  kColBlank = 5,   // blank
  kColLock = 6,    // locked
  kColCombo = 7,   // drop-down
  kListColumns = 8,
  kListRows = 30,
  kInactiveListRow = 5,
};

const COLORREF kRowBk = RGB(0, 0, 128);
const COLORREF kRowText = RGB(255, 255, 255);
const COLORREF kCursorBk = RGB(0, 160, 0);
const COLORREF kCursorText = RGB(0, 0, 0);
const COLORREF kEditBk = RGB(200, 40, 200);
const COLORREF kCellBk = RGB(240, 240, 240);
const COLORREF kHeaderBk = RGB(120, 60, 10);
const COLORREF kTick = RGB(51, 153, 51);

// What a page learns from a notification: the record a list message carries, or the cell of a
// click.
struct CellNote {
  int row = -1, column = -1;
  DWORD tag = 0;
  float value = 0.f;
  std::wstring text;
  UINT idFrom = 0;
};

void DescribeCell(UINT message, WPARAM wParam, LPARAM lParam, CellNote& note) {
  if (IsListCellEventMessage(message)) {
    if (const auto* ev = reinterpret_cast<const ListCellEvent*>(wParam)) {
      note.row = ev->nRow;
      note.column = ev->nColumn;
      note.tag = ev->nTag;
      note.value = ev->fValue;
      note.text = ev->strText.GetString();
    }
  } else if (message == WM_NOTIFY) {
    const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    note.idFrom = static_cast<UINT>(nm->hdr.idFrom);
    note.row = nm->iItem;
    note.column = nm->iSubItem;
  }
}

// Of the lists' WM_NOTIFY only the clicks.
bool KeepClicks(UINT message, WPARAM, LPARAM lParam) {
  return message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(NM_CLICK);
}

using CellRecorder = testsupport::NotificationRecorder<CellNote>;
using Note = CellRecorder::Note;

// The page: both lists, and every notification they send it recorded.
class ListHost : public CDialog {
 public:
  CCtrlListCustomized m_list;
  CCtrlListTable m_table;
  CellRecorder notes{nullptr,
                     {WM_LC_EDIT_END, WM_LC_CHECKBOX_CLICKED, WM_LC_SCROLLDOWN, WM_LC_SETVISIBLEITEM, WM_NOTIFY},
                     DescribeCell,
                     KeepClicks};

  size_t Count(UINT message) const { return notes.Count(message); }
  const Note* Last(UINT message) const { return notes.Last(message); }

 protected:
  BOOL OnInitDialog() override {
    notes.Watch(m_hWnd);
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(kListId, this);
    m_table.SubclassDlgItem(kTableId, this);
    return TRUE;
  }
  // A modeless page: Enter and Esc never close it.
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT OnCellEvent(WPARAM wParam, LPARAM) {
    DeleteListCellEvent(wParam);  // the receiver owns the record
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ListHost, CDialog)
  ON_REGISTERED_MESSAGE(WM_LC_EDIT_END, OnCellEvent)
  ON_REGISTERED_MESSAGE(WM_LC_CHECKBOX_CLICKED, OnCellEvent)
END_MESSAGE_MAP()

// Rows of the work-coordinate table: texts of columns 0..5 and whether the row is active.
struct TableRow {
  const wchar_t* cells[6];
  bool active;
};
const TableRow kTableRows[] = {
    {{L"", L"EXT零点偏移", L"", L"G54坐标系", L"", L"G55坐标系"}, false},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"X", L"1.000", L"X", L"2.000", L"X", L"3.000"}, true},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"Z", L"4.000", L"Z", L"5.000", L"Z", L"6.000"}, true},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"", L"G56坐标系", L"", L"G57坐标系", L"", L"G58坐标系"}, false},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"X", L"7.000", L"X", L"8.000", L"X", L"9.000"}, true},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"Z", L"10.000", L"Z", L"11.000", L"Z", L"12.000"}, true},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"", L"G59坐标系", L"", L"", L"", L""}, false},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"X", L"13.000", L"", L"", L"", L""}, true},
    {{L"", L"", L"", L"", L"", L""}, false},
    {{L"Z", L"14.000", L"", L"", L"", L""}, true},
};
const int kTableRowCount = static_cast<int>(sizeof(kTableRows) / sizeof(kTableRows[0]));
const int kRowHeight = 18;
const int kTableVisibleRows = 12;

class ListsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::SetCursorPos(1200, 950);  // keep the real pointer away from the lists
    host = new ListHost;
    ASSERT_TRUE(host->Create(kDlgHost, nullptr));
    host->SetWindowPos(nullptr, 0, 0, 760, 420, SWP_NOZORDER);
    host->ShowWindow(SW_SHOW);
    PumpMessages();
  }
  static void TearDownTestSuite() {
    host->DestroyWindow();
    delete host;
    host = nullptr;
    PumpMessages();
  }

  void SetUp() override {
    FillList();
    FillTable();
    PumpMessages();
    host->notes.clear();
  }
  // The page frees every record it gets; one still alive was lost on the way.
  void TearDown() override { EXPECT_EQ(0, ListCellEvent::Alive()) << "list records nobody freed"; }

  static CCtrlListCustomized& List() { return host->m_list; }
  static CCtrlListTable& Table() { return host->m_table; }

  static void FillList() {
    CCtrlListCustomized& l = List();
    l.DeleteAllRows();
    while (l.GetColumnCount() > 0) l.DeleteColumn(0);
    l.m_vecColumnKind.clear();
    l.MoveWindow(10, 10, 340, 2 + 24 + 10 * kRowHeight);
    l.m_crRowBk = kRowBk;
    l.m_crRowText = kRowText;
    l.m_crCursorBk = kCursorBk;
    l.m_crCursorText = kCursorText;
    l.m_crEditBk = kEditBk;
    l.m_bRowMode = false;
    l.m_bGridLines = false;
    l.m_header.m_crBk = kHeaderBk;
    l.m_header.m_crText = RGB(255, 255, 255);
    l.m_astrOptions.RemoveAll();
    l.m_astrOptions.Add(L"开");
    l.m_astrOptions.Add(L"关");
    l.m_astrOptions.Add(L"自动");
    const struct {
      const wchar_t* heading;
      int width;
      int kind;
    } columns[kListColumns] = {{L"序号", 40, kColumnLocked}, {L"X", 60, kColumnEdit},     {L"Z", 60, kColumnEdit},
                               {L"R", 30, kColumnCheckBox},  {L"F", 40, kColumnFixedText}, {L"B", 20, kColumnBlank},
                               {L"L", 30, kColumnLocked},    {L"T", 50, kColumnCombo}};
    for (int c = 0; c < kListColumns; ++c) {
      EXPECT_EQ(c, l.AddColumn(c, columns[c].heading, LVCFMT_LEFT, columns[c].width, c));
      l.m_vecColumnKind[static_cast<size_t>(c)] = columns[c].kind;
    }
    l.SetRowHeight(kRowHeight);
    for (int r = 0; r < kListRows; ++r) {
      wchar_t text[16];
      swprintf(text, 16, L"%03d", r + 1);
      ASSERT_EQ(r, l.InsertRow(r, text));
      l.GetRowData(r)->nTag = static_cast<DWORD>(100 + r);
      if (r == kInactiveListRow) l.GetRowData(r)->cells[0].bRowActive = false;
      swprintf(text, 16, L"%d.500", r);
      l.SetItemText(r, kColX, text);
      l.SetItemText(r, kColZ, L"-1.250");
      l.SetItemText(r, kColCheck, L"ck");
      l.SetCellText(r, kColFixed, L"ignored");
      l.SetItemText(r, kColCombo, L"关");
    }
    l.GetRowData(3)->cells[kColZ].bEnabled = false;  // a read-only value
    l.EnsureVisible(0, FALSE);
    l.m_nLastScrollPos = ::GetScrollPos(l.m_hWnd, SB_VERT);
    l.SelectCell(0, kColX);
    l.DeleteEditor();
  }

  static void FillTable() {
    CCtrlListTable& t = Table();
    t.DeleteAllRows();
    while (t.GetColumnCount() > 0) t.DeleteColumn(0);
    t.m_vecColumnKind.clear();
    t.MoveWindow(370, 10, 340, 2 + 24 + kTableVisibleRows * kRowHeight);
    t.m_crRowBk = kRowBk;
    t.m_crRowText = kRowText;
    t.m_crCursorBk = kCursorBk;
    t.m_crCursorText = kCursorText;
    t.m_crEditBk = kEditBk;
    t.m_crCellBk = kCellBk;
    t.m_crCellText = RGB(0, 0, 0);
    t.m_bGridLines = true;
    const int widths[6] = {20, 90, 20, 90, 20, 90};
    for (int c = 0; c < 6; ++c) {
      t.AddColumn(c, L"", LVCFMT_LEFT, widths[c], c);
      t.m_vecColumnKind[static_cast<size_t>(c)] = (c % 2 == 0) ? kColumnLocked : kColumnEdit;
    }
    t.SetRowHeight(kRowHeight);
    for (int r = 0; r < kTableRowCount; ++r) {
      ASSERT_EQ(r, t.InsertRow(r, kTableRows[r].cells[0]));
      for (int c = 1; c < 6; ++c) t.SetCellText(r, c, kTableRows[r].cells[c]);
      RowData* data = t.GetRowData(r);
      data->nTag = static_cast<DWORD>(r);
      data->cells[0].bRowActive = kTableRows[r].active;
      if (r >= 12) {
        for (int c : {3, 5}) {
          data->cells[static_cast<size_t>(c)].nAccess = 0;
          data->cells[static_cast<size_t>(c)].bEnabled = false;
        }
      }
    }
    t.EnsureVisible(0, FALSE);
    t.m_nLastScrollPos = ::GetScrollPos(t.m_hWnd, SB_VERT);
    t.GoToCell(2, 1);
  }

  // Puts the cursor on a cell as the pages do, with no editor left open.
  static void Place(CCtrlListCustomized& l, int row, int column) {
    l.DeleteEditor();
    l.DeleteCombo();
    l.GoToCell(row, column);
    l.DeleteEditor();
    l.DeleteCombo();
    PumpMessages();
    host->notes.clear();
  }

  static void Key(CCtrlListCustomized& l, UINT vk) { ::SendMessageW(l.m_hWnd, WM_KEYDOWN, vk, 0); }

  static void Type(CCtrlEdit* edit, const wchar_t* text) {
    for (const wchar_t* p = text; *p; ++p) edit->InputChar(*p == L'.' ? 190u : static_cast<UINT>(*p));
  }

  static COLORREF Pixel(CWnd& w, int x, int y) { return ClientPixel(w.m_hWnd, x, y); }

  static ListHost* host;
};

ListHost* ListsTest::host = nullptr;

// ---- construction -----------------------------------------------------------------------

TEST(ListDefaults, MembersStartAsDocumented) {
  CCtrlListTable t;
  EXPECT_EQ(0, t.m_nItem);
  EXPECT_EQ(0, t.m_nSubItem);
  EXPECT_EQ(15, t.m_nRowHeight);
  EXPECT_EQ(1, t.m_nTextMargin);
  EXPECT_EQ(RGB(255, 255, 0), t.m_crRowBk);
  EXPECT_EQ(RGB(0, 0, 0), t.m_crRowText);
  EXPECT_EQ(RGB(255, 220, 165), t.m_crCursorBk);
  EXPECT_EQ(RGB(168, 176, 240), t.m_crEditBk);
  EXPECT_EQ(RGB(255, 255, 255), t.m_crCellBk);
  EXPECT_EQ(RGB(0, 0, 0), t.m_crCellText);
  EXPECT_EQ(nullptr, t.m_pEdit);
  EXPECT_EQ(nullptr, t.m_pCombo);
  EXPECT_FALSE(t.m_bRowMode);
  EXPECT_EQ(RGB(197, 210, 218), t.m_header.m_crBk);
  EXPECT_EQ(-1, t.m_header.m_nMarkedItem);
  EXPECT_FLOAT_EQ(1.0f, t.m_header.m_fHeightScale);
  CellFlags cell;
  EXPECT_EQ(6u, cell.nAccess);
  EXPECT_FALSE(cell.bChecked);
  EXPECT_TRUE(cell.bRowActive);
  EXPECT_TRUE(cell.bEnabled);
  EXPECT_FALSE(cell.bNoText);
  // Operations on a list without a window do nothing.
  t.MoveDown();
  t.MoveRight();
  t.PageDown(-1);
  t.SelectCell(3, 3);
  EXPECT_EQ(0, t.m_nItem);
}

TEST_F(ListsTest, RowsCarryFlagsForTheColumnsOfTheirTime) {
  CCtrlListCustomized& l = List();
  ASSERT_EQ(kListColumns, l.GetColumnCount());
  EXPECT_EQ(static_cast<size_t>(kListColumns), l.GetRowData(0)->cells.size());
  EXPECT_EQ(100u, l.GetRowData(0)->nTag);
  EXPECT_EQ(nullptr, l.GetRowData(kListRows));
  EXPECT_EQ(nullptr, l.GetRowData(-1));

  // A column added after the rows: older rows keep their flags, reads past them give defaults.
  l.AddColumn(kListColumns, L"N", LVCFMT_LEFT, 30, kListColumns);
  l.m_vecColumnKind.back() = kColumnCheckBox;
  EXPECT_EQ(static_cast<size_t>(kListColumns), l.GetRowData(1)->cells.size());
  EXPECT_TRUE(l.GetCellFlags(1, kListColumns).bEnabled);
  EXPECT_EQ(6u, l.GetCellFlags(1, kListColumns).nAccess);
  const int fresh = l.InsertRow(kListRows, L"new");
  EXPECT_EQ(static_cast<size_t>(kListColumns + 1), l.GetRowData(fresh)->cells.size());
  // Drawing and toggling the new column's cell of an old row is safe.
  ::RedrawWindow(l.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  l.SelectCell(1, kListColumns);
  const Note* n = host->Last(WM_LC_CHECKBOX_CLICKED);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(1, n->row);
  EXPECT_EQ(kListColumns, n->column);
  EXPECT_FLOAT_EQ(1.0f, n->value);
  EXPECT_TRUE(l.GetCellFlags(1, kListColumns).bChecked);

  EXPECT_TRUE(l.DeleteRow(fresh));
  EXPECT_EQ(kListRows, l.GetItemCount());
  EXPECT_FALSE(l.DeleteRow(kListRows + 5));
}

TEST_F(ListsTest, SetCellTextFollowsTheColumnKind) {
  CCtrlListCustomized& l = List();
  EXPECT_EQ(CString(L"开"), l.GetItemText(2, kColFixed));  // fixed text shows the first option
  EXPECT_EQ(CString(L""), l.GetItemText(kInactiveListRow, kColFixed));  // not on an inactive row
  EXPECT_FALSE(l.SetCellText(kInactiveListRow, kColFixed, L"x"));
  // A combo cell without an open drop-down takes the first option, whatever the text.
  EXPECT_TRUE(l.SetCellText(4, kColCombo, L"whatever"));
  EXPECT_EQ(CString(L"开"), l.GetItemText(4, kColCombo));
  EXPECT_TRUE(l.SetCellText(4, kColX, L"7.25"));
  Place(l, 4, kColX);
  EXPECT_EQ(CString(L"7.25"), l.GetCurrentCellText());
  // Without options a fixed-text or combo cell keeps its text.
  l.m_astrOptions.RemoveAll();
  EXPECT_FALSE(l.SetCellText(4, kColCombo, L"a"));
  EXPECT_EQ(CString(L"开"), l.GetItemText(4, kColCombo));
}

// ---- cursor moves of the list -------------------------------------------------------------

struct MoveCase {
  const char* name;
  int startRow, startColumn;
  std::function<void(CCtrlListCustomized&)> move;
  int row, column;
  bool clicked;  // NM_CLICK sent
};

TEST_F(ListsTest, ListMovesTable) {
  auto down = [](CCtrlListCustomized& l) { l.MoveDown(); };
  auto up = [](CCtrlListCustomized& l) { l.MoveUp(); };
  auto left = [](CCtrlListCustomized& l) { l.MoveLeft(); };
  auto right = [](CCtrlListCustomized& l) { l.MoveRight(); };
  auto key = [](UINT vk) { return [vk](CCtrlListCustomized& l) { Key(l, vk); }; };
  const MoveCase cases[] = {
      {"down", 0, kColX, down, 1, kColX, true},
      {"down onto the inactive row", 4, kColX, down, 5, kColX, true},
      {"down on the last row", kListRows - 1, kColX, down, kListRows - 1, kColX, false},
      {"up", 3, kColZ, up, 2, kColZ, true},
      {"up on row 0", 0, kColZ, up, 0, kColZ, false},
      {"right", 3, kColX, right, 3, kColZ, false},
      {"right into a locked column", 3, kColBlank, right, 3, kColLock, false},
      {"right in the last column", 3, kColCombo, right, 3, kColCombo, false},
      {"left", 3, kColZ, left, 3, kColX, false},
      {"left next to a locked column", 3, kColX, left, 3, kColX, false},
      {"left from behind a locked column", 3, kColCombo, left, 3, kColCombo, false},
      {"left in column 0", 3, kColNumber, left, 3, kColNumber, false},
      {"key down", 6, kColZ, key(VK_DOWN), 7, kColZ, true},
      {"key up", 6, kColZ, key(VK_UP), 5, kColZ, true},
      {"key left", 6, kColZ, key(VK_LEFT), 6, kColX, false},
      {"key right", 6, kColZ, key(VK_RIGHT), 6, kColCheck, false},
  };
  CCtrlListCustomized& l = List();
  for (const MoveCase& c : cases) {
    Place(l, c.startRow, c.startColumn);
    c.move(l);
    EXPECT_EQ(c.row, l.m_nItem) << c.name;
    EXPECT_EQ(c.column, l.m_nSubItem) << c.name;
    const Note* click = host->Last(WM_NOTIFY);
    EXPECT_EQ(c.clicked, click != nullptr) << c.name;
    if (click) {
      EXPECT_EQ(static_cast<UINT>(kListId), click->idFrom) << c.name;
      EXPECT_EQ(c.row, click->row) << c.name;
      EXPECT_EQ(c.column, click->column) << c.name;
    }
    // Only the cursor row carries the list's selection.
    EXPECT_EQ(1u, l.GetSelectedCount()) << c.name;
    EXPECT_NE(0u, l.GetItemState(c.row, LVIS_SELECTED)) << c.name;
    // A move opens the editor on an edit-text cell of an active, enabled row, never elsewhere.
    const bool editable = l.GetColumnKind(c.column) == kColumnEdit && l.IsRowActive(c.row) &&
                          l.GetCellFlags(c.row, c.column).bEnabled && (c.row != c.startRow || c.column != c.startColumn);
    EXPECT_EQ(editable, l.m_pEdit != nullptr) << c.name;
    if (l.m_pEdit) {
      EXPECT_EQ(c.row, l.GetEditRow()) << c.name;
      EXPECT_EQ(c.column, l.GetEditColumn()) << c.name;
      EXPECT_EQ(static_cast<int>(CCtrlListCustomized::kEditId), l.m_pEdit->GetDlgCtrlID());
      EXPECT_EQ(CString(l.GetItemText(c.row, c.column)), l.m_pEdit->m_strText) << c.name;
    }
  }
}

TEST_F(ListsTest, KeysOtherThanLeftAndRightReportTheTopRow) {
  CCtrlListCustomized& l = List();
  Place(l, 2, kColX);
  Key(l, VK_DOWN);
  const Note* n = host->Last(WM_LC_SETVISIBLEITEM);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(static_cast<WPARAM>(kListId), n->wParam);
  EXPECT_EQ(static_cast<LPARAM>(l.GetTopIndex()), n->lParam);
  host->notes.clear();
  Key(l, VK_LEFT);
  Key(l, VK_RIGHT);
  EXPECT_EQ(0u, host->Count(WM_LC_SETVISIBLEITEM));
}

// FocusRow takes (row, column) as two types of their own: swapped or bare numbers do not compile.
static_assert(std::is_invocable_v<decltype(&CCtrlListCustomized::FocusRow), CCtrlListCustomized&, ListRow, ListColumn>,
              "row, then column");
static_assert(!std::is_invocable_v<decltype(&CCtrlListCustomized::FocusRow), CCtrlListCustomized&, ListColumn, ListRow>,
              "a swapped call must not compile");
static_assert(!std::is_invocable_v<decltype(&CCtrlListCustomized::FocusRow), CCtrlListCustomized&, int, int>,
              "bare numbers must not compile");

TEST_F(ListsTest, FocusRowTakesRowThenColumn) {
  CCtrlListCustomized& l = List();
  Place(l, 2, kColX);
  host->notes.clear();
  l.FocusRow(ListRow(5), ListColumn(kColZ));
  EXPECT_EQ(5, l.m_nItem);
  EXPECT_EQ(kColZ, l.m_nSubItem);
  EXPECT_NE(0u, l.GetItemState(5, LVIS_SELECTED));
  EXPECT_EQ(0u, l.GetItemState(2, LVIS_SELECTED));
  l.FocusRow(ListRow(3), ListColumn::Keep());
  EXPECT_EQ(3, l.m_nItem);
  EXPECT_EQ(kColZ, l.m_nSubItem);
  EXPECT_EQ(2u, host->Count(WM_NOTIFY));
}

TEST_F(ListsTest, PagingScrollsAndNotifiesBothWays) {
  CCtrlListCustomized& l = List();
  Place(l, 2, kColX);
  const int perPage = l.GetCountPerPage();
  ASSERT_GT(perPage, 3);
  l.PageDown(-1);
  const Note* n = host->Last(WM_LC_SCROLLDOWN);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(static_cast<WPARAM>(kListId), n->wParam);
  EXPECT_GT(n->lParam, 0);
  const int top = l.GetTopIndex();
  EXPECT_GT(top, 0);
  EXPECT_EQ(top, l.m_nItem);  // the cursor goes to the new top row
  EXPECT_EQ(kColX, l.m_nSubItem);
  using namespace testsupport;
  const ExpectedMessage pageToTop[] = {{WM_LC_SCROLLDOWN, kSent | kWParam, kListId}};  // without NM_CLICK
  EXPECT_MESSAGES(host->notes, pageToTop);
  EXPECT_EQ(nullptr, l.m_pEdit);
  EXPECT_NE(0u, l.GetItemState(top, LVIS_SELECTED));
  EXPECT_EQ(0u, l.GetItemState(2, LVIS_SELECTED));

  host->notes.clear();
  l.PageUp(-1);
  n = host->Last(WM_LC_SCROLLDOWN);
  ASSERT_NE(nullptr, n);  // upward scrolling reports through the same message, negative
  EXPECT_LT(n->lParam, 0);
  EXPECT_EQ(l.GetTopIndex(), l.m_nItem);

  // A page move to a given row selects that cell.
  host->notes.clear();
  l.PageDown(12);
  EXPECT_EQ(12, l.m_nItem);
  EXPECT_EQ(kColX, l.m_nSubItem);
  EXPECT_NE(nullptr, l.m_pEdit);
  const ExpectedMessage pageToRow[] = {
      {WM_LC_SCROLLDOWN, kSent | kWParam, kListId},
      {WM_NOTIFY, kSent | kWParam, 0},  // the click that selects the cell (its id in the record)
  };
  EXPECT_MESSAGES(host->notes, pageToRow);
}

// ---- editing ------------------------------------------------------------------------------

TEST_F(ListsTest, EnterCommitsAndMovesRight) {
  CCtrlListCustomized& l = List();
  Place(l, 2, kColZ);
  l.SelectCell(2, kColX);
  ASSERT_NE(nullptr, l.m_pEdit);
  EXPECT_EQ(kEditBk, l.m_pEdit->m_crEditBk);
  EXPECT_EQ(kInputEditing, l.m_pEdit->m_nState);
  EXPECT_TRUE(l.m_pEdit->m_bAlphaMode);
  EXPECT_EQ(CString(L"2.500"), l.m_pEdit->m_strText);
  l.m_pEdit->Clear();
  Type(l.m_pEdit, L"12.5");
  EXPECT_EQ(CString(L"2.500"), l.GetItemText(2, kColX));  // nothing written while typing
  host->notes.clear();
  Key(l, VK_RETURN);
  EXPECT_EQ(nullptr, l.m_pEdit);
  EXPECT_EQ(CString(L"12.5"), l.GetItemText(2, kColX));
  ASSERT_EQ(1u, host->Count(WM_LC_EDIT_END));
  const Note* n = host->Last(WM_LC_EDIT_END);
  EXPECT_EQ(2, n->row);
  EXPECT_EQ(kColX, n->column);
  EXPECT_EQ(102u, n->tag);
  EXPECT_FLOAT_EQ(12.5f, n->value);
  EXPECT_EQ(L"12.5", n->text);
  EXPECT_EQ(reinterpret_cast<LPARAM>(l.m_hWnd), n->lParam);
  EXPECT_EQ(2, l.m_nItem);
  EXPECT_EQ(kColZ, l.m_nSubItem);  // Enter steps one column right, opening nothing
  // Enter without an editor commits nothing.
  host->notes.clear();
  Key(l, VK_RETURN);
  EXPECT_EQ(0u, host->Count(WM_LC_EDIT_END));
}

// A user's comma locale does not change the value an edit reports.
TEST_F(ListsTest, EditEndValueIgnoresACommaLocale) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << "the test bed has no comma locale";
  CCtrlListCustomized& l = List();
  const struct {
    const wchar_t* typed;
    float value;
  } cases[] = {{L"-3.75", -3.75f}, {L"0.5", 0.5f}, {L"12", 12.0f}};
  for (const auto& c : cases) {
    const wchar_t* typed = c.typed;
    Place(l, 2, kColZ);
    l.SelectCell(2, kColX);
    ASSERT_NE(nullptr, l.m_pEdit);
    l.m_pEdit->Clear();
    Type(l.m_pEdit, typed);
    host->notes.clear();
    Key(l, VK_RETURN);
    ASSERT_EQ(1u, host->Count(WM_LC_EDIT_END)) << typed;
    const Note* n = host->Last(WM_LC_EDIT_END);
    EXPECT_EQ(typed, n->text);
    EXPECT_FLOAT_EQ(c.value, n->value) << typed;
  }
}

TEST_F(ListsTest, CursorMovesDropTheTypedText) {
  CCtrlListCustomized& l = List();
  const std::function<void(CCtrlListCustomized&)> moves[] = {
      [](CCtrlListCustomized& x) { x.MoveDown(); },   [](CCtrlListCustomized& x) { x.MoveUp(); },
      [](CCtrlListCustomized& x) { x.MoveRight(); },  [](CCtrlListCustomized& x) { x.PageDown(-1); },
      [](CCtrlListCustomized& x) { ::SendMessageW(x.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0); },
      [](CCtrlListCustomized& x) { x.DeleteAllRows(); },
  };
  int i = 0;
  for (const auto& move : moves) {
    FillList();
    Place(l, 7, kColNumber);
    l.SelectCell(7, kColX);
    ASSERT_NE(nullptr, l.m_pEdit) << i;
    l.m_pEdit->Clear();
    Type(l.m_pEdit, L"99");
    host->notes.clear();
    move(l);
    EXPECT_EQ(0u, host->Count(WM_LC_EDIT_END)) << i;
    if (l.GetItemCount() > 0) {
      EXPECT_EQ(CString(L"7.500"), l.GetItemText(7, kColX)) << i;
    }
    if (l.m_pEdit) {
      EXPECT_NE(CString(L"99"), l.m_pEdit->m_strText) << i;
    }
    ++i;
  }
  FillList();
}

TEST_F(ListsTest, SelectingAnotherCellCommitsTheEdit) {
  CCtrlListCustomized& l = List();
  Place(l, 4, kColNumber);
  l.SelectCell(4, kColX);
  ASSERT_NE(nullptr, l.m_pEdit);
  l.m_pEdit->Clear();
  Type(l.m_pEdit, L"-3");
  host->notes.clear();
  l.SelectCell(6, kColZ);
  ASSERT_EQ(1u, host->Count(WM_LC_EDIT_END));
  const Note* n = host->Last(WM_LC_EDIT_END);
  EXPECT_EQ(4, n->row);
  EXPECT_EQ(kColX, n->column);
  EXPECT_FLOAT_EQ(-3.0f, n->value);
  EXPECT_EQ(CString(L"-3"), l.GetItemText(4, kColX));
  ASSERT_NE(nullptr, l.m_pEdit);  // and opens on the new edit-text cell
  EXPECT_EQ(6, l.GetEditRow());
  EXPECT_EQ(kColZ, l.GetEditColumn());

  // Text that is no number commits as 0.
  l.m_pEdit->Clear();
  Type(l.m_pEdit, L"AB");
  host->notes.clear();
  l.SelectCell(8, kColNumber);
  n = host->Last(WM_LC_EDIT_END);
  ASSERT_NE(nullptr, n);
  EXPECT_FLOAT_EQ(0.0f, n->value);
  EXPECT_EQ(L"AB", n->text);
  EXPECT_EQ(nullptr, l.m_pEdit);
}

TEST_F(ListsTest, NoEditorOnInactiveRowsOrReadOnlyCells) {
  CCtrlListCustomized& l = List();
  Place(l, kInactiveListRow, kColNumber);
  l.SelectCell(kInactiveListRow, kColX);
  EXPECT_EQ(nullptr, l.m_pEdit);
  l.SelectCell(3, kColZ);  // disabled cell
  EXPECT_EQ(nullptr, l.m_pEdit);
  EXPECT_EQ(3, l.m_nItem);
  EXPECT_EQ(kColZ, l.m_nSubItem);
}

TEST_F(ListsTest, PressOnTheFrameCommitsAndKeepsTheEditor) {
  CCtrlListCustomized& l = List();
  Place(l, 9, kColNumber);
  l.SelectCell(9, kColZ);
  ASSERT_NE(nullptr, l.m_pEdit);
  l.m_pEdit->Clear();
  Type(l.m_pEdit, L"4.75");
  host->notes.clear();
  ::SendMessageW(l.m_hWnd, WM_NCLBUTTONDOWN, HTBORDER, 0);
  const Note* n = host->Last(WM_LC_EDIT_END);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(9, n->row);
  EXPECT_EQ(kColZ, n->column);
  EXPECT_FLOAT_EQ(4.75f, n->value);
  EXPECT_EQ(CString(L"4.75"), l.GetItemText(9, kColZ));
  EXPECT_NE(nullptr, l.m_pEdit);
  // Without an editor a frame press sends nothing.
  l.DeleteEditor();
  host->notes.clear();
  ::SendMessageW(l.m_hWnd, WM_NCLBUTTONDOWN, HTBORDER, 0);
  EXPECT_EQ(0u, host->Count(WM_LC_EDIT_END));
}

TEST_F(ListsTest, WritingTheEditedCellUpdatesTheEditor) {
  CCtrlListCustomized& l = List();
  Place(l, 10, kColNumber);
  l.SelectCell(10, kColX);
  ASSERT_NE(nullptr, l.m_pEdit);
  l.SetCellText(10, kColX, L"55.125");
  EXPECT_EQ(CString(L"55.125"), l.m_pEdit->m_strText);
  EXPECT_EQ(6, l.m_pEdit->m_nFirstVisible + l.m_pEdit->m_nCaret);  // caret at the end
  l.SetCellText(11, kColX, L"1");
  EXPECT_EQ(CString(L"55.125"), l.m_pEdit->m_strText);
}

TEST_F(ListsTest, MouseInTheBodyIsSwallowed) {
  CCtrlListCustomized& l = List();
  Place(l, 1, kColX);
  const CRect rc = l.GetCellRect(6, kColZ);
  const LPARAM at = MAKELPARAM(rc.left + 5, rc.top + 5);
  ::SendMessageW(l.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(l.m_hWnd, WM_LBUTTONUP, 0, at);
  ::SendMessageW(l.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
  ::SendMessageW(l.m_hWnd, WM_RBUTTONUP, 0, at);
  const int top = l.GetTopIndex();
  ::SendMessageW(l.m_hWnd, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELONG(0, static_cast<WORD>(-WHEEL_DELTA * 3))), MAKELPARAM(100, 100));
  PumpMessages();
  EXPECT_EQ(top, l.GetTopIndex());
  EXPECT_EQ(1, l.m_nItem);
  EXPECT_EQ(0u, l.GetItemState(6, LVIS_SELECTED));
  EXPECT_EQ(0u, host->Count(WM_NOTIFY));
  EXPECT_FALSE(l.GetStyle() & WS_VSCROLL);  // the system scroll bars never show
  EXPECT_FALSE(l.GetStyle() & WS_HSCROLL);
}

// ---- check boxes and drop-downs -----------------------------------------------------------

TEST_F(ListsTest, CheckBoxTogglesOnActiveRowsOnly) {
  CCtrlListCustomized& l = List();
  Place(l, 2, kColX);
  l.SelectCell(2, kColCheck);
  ASSERT_EQ(1u, host->Count(WM_LC_CHECKBOX_CLICKED));
  const Note* n = host->Last(WM_LC_CHECKBOX_CLICKED);
  EXPECT_EQ(2, n->row);
  EXPECT_EQ(kColCheck, n->column);
  EXPECT_EQ(102u, n->tag);
  EXPECT_FLOAT_EQ(1.0f, n->value);
  EXPECT_EQ(L"", n->text);
  EXPECT_TRUE(l.GetCellFlags(2, kColCheck).bChecked);
  l.SelectCell(2, kColCheck);
  EXPECT_FLOAT_EQ(0.0f, host->Last(WM_LC_CHECKBOX_CLICKED)->value);
  EXPECT_FALSE(l.GetCellFlags(2, kColCheck).bChecked);

  host->notes.clear();
  l.SelectCell(kInactiveListRow, kColCheck);
  EXPECT_EQ(0u, host->Count(WM_LC_CHECKBOX_CLICKED));
  EXPECT_FALSE(l.GetCellFlags(kInactiveListRow, kColCheck).bChecked);
}

TEST_F(ListsTest, DropDownWritesTheChoice) {
  CCtrlListCustomized& l = List();
  Place(l, 4, kColX);
  l.SelectCell(4, kColCombo);
  ASSERT_NE(nullptr, l.m_pCombo);
  EXPECT_EQ(static_cast<int>(CCtrlListCustomized::kComboId), l.m_pCombo->GetDlgCtrlID());
  EXPECT_EQ(3, l.m_pCombo->GetCount());
  EXPECT_EQ(1, l.m_pCombo->GetCurSel());  // the option equal to the cell text "关"
  l.m_pCombo->SetCurSel(2);
  ::SendMessageW(l.m_hWnd, WM_COMMAND, MAKEWPARAM(CCtrlListCustomized::kComboId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(l.m_pCombo->m_hWnd));
  EXPECT_EQ(CString(L"自动"), l.GetItemText(4, kColCombo));
  l.MoveDown();
  EXPECT_EQ(nullptr, l.m_pCombo);
  // A cell text matching no option selects the first.
  l.SetItemText(6, kColCombo, L"other");
  l.SelectCell(6, kColCombo);
  ASSERT_NE(nullptr, l.m_pCombo);
  EXPECT_EQ(0, l.m_pCombo->GetCurSel());
  // No drop-down on an inactive row.
  l.SelectCell(kInactiveListRow, kColCombo);
  EXPECT_EQ(nullptr, l.m_pCombo);
}

// ---- a list without a parent ----------------------------------------------------------------

TEST(ListWithoutParent, SendsNoRecords) {
  const int alive = ListCellEvent::Alive();
  CCtrlListCustomized l;
  ASSERT_TRUE(l.Create(WS_POPUP | LVS_REPORT, CRect(0, 0, 200, 120), nullptr, 0));
  EXPECT_NE(0u, l.GetStyle() & LVS_OWNERDRAWFIXED);
  l.AddColumn(0, L"A", LVCFMT_LEFT, 60, 0);
  ASSERT_NE(nullptr, l.m_header.GetSafeHwnd());  // the header comes with the first column
  l.AddColumn(1, L"B", LVCFMT_LEFT, 60, 1);
  l.AddColumn(2, L"C", LVCFMT_LEFT, 30, 2);
  l.m_vecColumnKind[1] = kColumnEdit;
  l.m_vecColumnKind[2] = kColumnCheckBox;
  l.InsertRow(0, L"a");
  l.InsertRow(1, L"b");
  // Each way a record is made: Enter, another cell chosen while editing, a check box.
  l.SelectCell(0, 1);
  ASSERT_NE(nullptr, l.m_pEdit);
  l.m_pEdit->InputChar('5');
  ::SendMessageW(l.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);  // commits with nobody to tell
  EXPECT_EQ(CString(L"5"), l.GetItemText(0, 1));
  EXPECT_EQ(nullptr, l.m_pEdit);
  l.SelectCell(1, 1);
  ASSERT_NE(nullptr, l.m_pEdit);
  l.m_pEdit->InputChar('7');
  l.SelectCell(0, 1);
  EXPECT_EQ(CString(L"7"), l.GetItemText(1, 1));
  l.SelectCell(1, 2);
  EXPECT_TRUE(l.GetCellFlags(1, 2).bChecked);
  EXPECT_EQ(alive, ListCellEvent::Alive()) << "a record was made with nobody to receive it";
  l.DestroyWindow();
  EXPECT_EQ(nullptr, l.m_pEdit);
}

// ---- the table ----------------------------------------------------------------------------

struct TableCase {
  const char* name;
  int startRow, startColumn;
  std::function<void(CCtrlListTable&)> move;
  int row, column;
  std::function<void(CCtrlListTable&)> prepare;  // optional change of the fill
};

TEST_F(ListsTest, TableMovesTable) {
  auto down = [](CCtrlListTable& t) { t.MoveDown(); };
  auto up = [](CCtrlListTable& t) { t.MoveUp(); };
  auto left = [](CCtrlListTable& t) { t.MoveLeft(); };
  auto right = [](CCtrlListTable& t) { t.MoveRight(); };
  auto none = [](CCtrlListTable&) {};
  const TableCase cases[] = {
      {"down skips the inactive row", 2, 1, down, 4, 1, none},
      {"down skips two title rows", 4, 3, down, 9, 3, none},
      {"down to the last visible active row", 9, 5, down, 11, 5, none},
      {"down past the page", 11, 1, down, 16, 1, none},
      {"down onto a cell without access stays", 11, 3, down, 11, 3, none},
      {"down on the last row", 18, 1, down, 18, 1, none},
      {"down with only inactive rows below", 16, 1, down, 16, 1,
       [](CCtrlListTable& t) { t.GetRowData(18)->cells[0].bRowActive = false; }},
      {"up skips the inactive row", 4, 1, up, 2, 1, none},
      {"up skips title rows", 9, 3, up, 4, 3, none},
      {"up from the first active row keeps the row", 2, 5, up, 2, 5, none},
      {"up on row 0", 0, 1, up, 0, 1, none},
      {"left to the value column", 2, 3, left, 2, 1, none},
      {"left with no value column left", 2, 1, left, 2, 1, none},
      {"left ignores access", 4, 3, left, 4, 1,
       [](CCtrlListTable& t) { t.GetRowData(4)->cells[1].nAccess = 0; }},
      {"right to the value column", 2, 1, right, 2, 3, none},
      {"right in the last column", 2, 5, right, 2, 5, none},
      {"right onto a cell without access", 16, 1, right, 16, 1, none},
      {"right stops at a neighbour without access", 9, 1, right, 9, 1,
       [](CCtrlListTable& t) { t.GetRowData(9)->cells[3].nAccess = 0; }},
  };
  CCtrlListTable& t = Table();
  for (const TableCase& c : cases) {
    FillTable();
    c.prepare(t);
    Place(t, c.startRow, c.startColumn);
    if (t.IsRowActive(c.startRow)) t.BeginEdit(c.startRow, c.startColumn);
    if (t.m_pEdit) {
      t.m_pEdit->Clear();
      Type(t.m_pEdit, L"77");
    }
    c.move(t);
    EXPECT_EQ(c.row, t.m_nItem) << c.name;
    EXPECT_EQ(c.column, t.m_nSubItem) << c.name;
    EXPECT_EQ(0u, host->Count(WM_LC_EDIT_END)) << c.name;  // no move commits
    EXPECT_EQ(CString(kTableRows[c.startRow].cells[c.startColumn]), t.GetItemText(c.startRow, c.startColumn))
        << c.name;
    const bool moved = c.row != c.startRow || c.column != c.startColumn;
    if (moved) {
      // The editor stands open on the new cell, holding the cell's text.
      ASSERT_NE(nullptr, t.m_pEdit) << c.name;
      EXPECT_EQ(c.row, t.GetEditRow()) << c.name;
      EXPECT_EQ(c.column, t.GetEditColumn()) << c.name;
      EXPECT_EQ(CString(kTableRows[c.row].cells[c.column]), t.m_pEdit->m_strText) << c.name;
      // The editor lies over its cell.
      CRect rcEdit;
      t.m_pEdit->GetWindowRect(&rcEdit);
      t.ScreenToClient(&rcEdit);
      CRect rcCell = t.GetCellRect(c.row, c.column);
      rcCell.DeflateRect(1, 1);
      EXPECT_EQ(rcCell, rcEdit) << c.name;
    }
    EXPECT_NE(0u, t.GetItemState(c.row, LVIS_SELECTED)) << c.name;
  }
  FillTable();
}

TEST_F(ListsTest, TableDownOntoNoAccessScrollsAPage) {
  CCtrlListTable& t = Table();
  Place(t, 11, 3);
  t.MoveDown();
  EXPECT_EQ(11, t.m_nItem);
  EXPECT_EQ(3, t.m_nSubItem);
  EXPECT_EQ(1u, host->Count(WM_LC_SCROLLDOWN));
}

TEST_F(ListsTest, TablePageDownNeverPicksTheTopRow) {
  CCtrlListTable& t = Table();
  Place(t, 2, 1);
  t.PageDown(-1);
  const int top = t.GetTopIndex();
  ASSERT_GT(top, 0);
  EXPECT_EQ(t.NextActiveRow(top), t.m_nItem);
  EXPECT_GT(t.m_nItem, top);
  EXPECT_TRUE(t.IsRowActive(t.m_nItem));
  EXPECT_EQ(1, t.m_nSubItem);
  ASSERT_NE(nullptr, t.m_pEdit);
  EXPECT_EQ(t.m_nItem, t.GetEditRow());
  EXPECT_EQ(1u, host->Count(WM_NOTIFY));  // the table selects the cell
  const int row = t.m_nItem;

  // Up to the top again: the first active row after row 0 is row 2.
  t.PageUp(-1);
  EXPECT_EQ(0, t.GetTopIndex());
  EXPECT_EQ(2, t.m_nItem);
  EXPECT_EQ(0u, t.GetItemState(row, LVIS_SELECTED));

  EXPECT_EQ(2, t.NextActiveRow(0));
  EXPECT_EQ(9, t.NextActiveRow(4));
  EXPECT_EQ(kTableRowCount, t.NextActiveRow(18));
}

TEST_F(ListsTest, TableKeysComeAsThePagesSendThem) {
  CCtrlListTable& t = Table();
  Place(t, 2, 3);
  Key(t, VK_DOWN);
  EXPECT_EQ(4, t.m_nItem);
  Key(t, VK_DOWN);
  EXPECT_EQ(9, t.m_nItem);
  Key(t, VK_UP);
  EXPECT_EQ(4, t.m_nItem);
  Key(t, VK_LEFT);
  EXPECT_EQ(1, t.m_nSubItem);
  EXPECT_EQ(1u, t.GetSelectedCount());
  ASSERT_NE(nullptr, t.m_pEdit);
  // The page types into the open editor and commits with Enter.
  t.m_pEdit->Clear();
  Type(t.m_pEdit, L"3.5");
  host->notes.clear();
  Key(t, VK_RETURN);
  const Note* n = host->Last(WM_LC_EDIT_END);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(4, n->row);
  EXPECT_EQ(1, n->column);
  EXPECT_EQ(4u, n->tag);
  EXPECT_FLOAT_EQ(3.5f, n->value);
  EXPECT_EQ(CString(L"3.5"), t.GetItemText(4, 1));
}

// ---- drawing ------------------------------------------------------------------------------

TEST_F(ListsTest, PixelsOfRowsCellsAndHeader) {
  CCtrlListCustomized& l = List();
  CCtrlListTable& t = Table();
  Place(l, 2, kColFixed);
  l.SelectCell(3, kColCheck);  // checks (3, R), cursor there
  l.SelectCell(6, kColFixed);  // cursor on a fixed-text cell
  Place(t, 2, 1);
  t.BeginEdit(2, 1);
  ::RedrawWindow(host->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpMessages();

  // The cursor cell of the list: the cursor background at its right end (no text there).
  CRect rc = l.GetCellRect(6, kColFixed);
  EXPECT_EQ(kCursorBk, Pixel(l, rc.right - 3, rc.top + 2));
  // The same column in another row: the row background.
  rc = l.GetCellRect(7, kColFixed);
  EXPECT_EQ(kRowBk, Pixel(l, rc.right - 3, rc.top + 2));
  // A blank column shows the cursor background in every row.
  for (int r : {1, 4, 8}) {
    rc = l.GetCellRect(r, kColBlank);
    EXPECT_EQ(kCursorBk, Pixel(l, rc.CenterPoint().x, rc.CenterPoint().y)) << r;
  }
  // ... but not on the inactive row, drawn as plain text.
  rc = l.GetCellRect(kInactiveListRow, kColBlank);
  EXPECT_EQ(kRowBk, Pixel(l, rc.CenterPoint().x, rc.CenterPoint().y));

  // The check box: a tick in (3, R), none in (4, R).
  // One capture for the whole box: every single-pixel read repaints the list.
  auto hasTick = [&](int row) {
    CRect cell = l.GetCellRect(row, kColCheck);
    cell.DeflateRect(2, 2);
    const int left = cell.left + static_cast<int>((cell.Width() - 12) * 0.5);
    const int top = cell.top + static_cast<int>((cell.Height() - 12) * 0.5);
    int w = 0, h = 0;
    std::basic_string<DWORD> px;
    if (!testsupport::CaptureClient(l.m_hWnd, w, h, px)) return -1;
    int hits = 0;
    for (int y = top + 1; y < top + 11 && y < h; ++y)
      for (int x = left + 1; x < left + 11 && x < w; ++x) {
        const DWORD v = px[static_cast<size_t>(y) * w + x];
        hits += RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) == kTick;
      }
    return hits;
  };
  EXPECT_GT(hasTick(3), 4);
  EXPECT_EQ(0, hasTick(4));
  {
    CRect cell = l.GetCellRect(4, kColCheck);
    cell.DeflateRect(2, 2);
    const int left = cell.left + static_cast<int>((cell.Width() - 12) * 0.5);
    const int top = cell.top + static_cast<int>((cell.Height() - 12) * 0.5);
    EXPECT_EQ(RGB(51, 102, 153), Pixel(l, left, top + 6));          // box outline
    EXPECT_EQ(kRowBk, Pixel(l, left + 6, top + 6));                  // box inside
  }

  // The table: inactive title rows in the row colour, value cells inset on the cell colour, the
  // cursor cell under the open editor.
  rc = t.GetCellRect(1, 3);
  EXPECT_EQ(kRowBk, Pixel(t, rc.CenterPoint().x, rc.CenterPoint().y));
  rc = t.GetCellRect(0, 3);
  EXPECT_EQ(kRowBk, Pixel(t, rc.right - 4, rc.CenterPoint().y));
  rc = t.GetCellRect(4, 3);
  EXPECT_EQ(kCellBk, Pixel(t, rc.right - 4, rc.CenterPoint().y));
  EXPECT_EQ(kRowBk, Pixel(t, rc.left, rc.top));  // the inset leaves the row colour
  rc = t.GetCellRect(2, 1);
  EXPECT_EQ(kEditBk, Pixel(t, rc.right - 5, rc.CenterPoint().y));
  // Once the editor is gone the cursor cell shows the cursor colour.
  t.DeleteEditor();
  ::RedrawWindow(t.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(kCursorBk, Pixel(t, rc.right - 5, rc.CenterPoint().y));

  // The header: its flat colour beside the captions.
  CRect rcItem;
  l.m_header.GetItemRect(kColX, &rcItem);
  EXPECT_EQ(kHeaderBk, Pixel(l.m_header, rcItem.right - 3, rcItem.bottom - 3));
  l.m_header.GetItemRect(kColCombo, &rcItem);
  EXPECT_EQ(kHeaderBk, Pixel(l.m_header, rcItem.right - 2, rcItem.top + 1));
}

// A fill without a repaint per row: the list shows the new rows once it is over, and a hidden
// list stays hidden (turning painting back on marks a window visible).
TEST_F(ListsTest, AQuietFillShowsItsRowsOnceAndKeepsAHiddenListHidden) {
  CCtrlListCustomized& l = List();
  Place(l, 0, kColX);
  const COLORREF kNewRowBk = RGB(0, 96, 0);
  const int rowsBefore = l.GetItemCount();
  {
    CCtrlListCustomized::CQuietFill outer(l);
    {
      CCtrlListCustomized::CQuietFill inner(l);
      l.InsertRow(rowsBefore, L"new");
    }
    // The inner fill ending does not turn painting back on in the middle of the outer one: a
    // changed cell asks for no repaint yet.
    ::UpdateWindow(l.m_hWnd);
    l.SetCellText(2, kColX, L"9.000");
    EXPECT_FALSE(::GetUpdateRect(l.m_hWnd, nullptr, FALSE));
    l.m_crRowBk = kNewRowBk;
    l.SetCellText(5, kColX, L"7.000");
  }
  EXPECT_NE(0u, l.GetStyle() & WS_VISIBLE);
  EXPECT_EQ(rowsBefore + 1, l.GetItemCount());
  PumpMessages();
  // What shows, without a repaint asked for: the rows in their new colour.
  const CRect rc = l.GetCellRect(7, kColFixed);
  EXPECT_EQ(kNewRowBk, testsupport::ScreenPixel(l.m_hWnd, rc.right - 3, rc.top + 2));
  l.m_crRowBk = kRowBk;

  l.ShowWindow(SW_HIDE);
  {
    CCtrlListCustomized::CQuietFill quiet(l);
    l.InsertRow(0, L"hid");
  }
  EXPECT_EQ(0u, l.GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(::IsWindowVisible(l.m_hWnd));
  EXPECT_EQ(rowsBefore + 2, l.GetItemCount());
  l.ShowWindow(SW_SHOW);
  PumpMessages();
}

TEST_F(ListsTest, RowModeHighlightsTheWholeCursorRow) {
  CCtrlListCustomized& l = List();
  l.m_bRowMode = true;
  Place(l, 2, kColX);
  ::RedrawWindow(l.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  for (int c : {kColNumber, kColFixed, kColLock}) {
    const CRect rc = l.GetCellRect(2, c);
    EXPECT_EQ(kCursorBk, Pixel(l, rc.right - 2, rc.top + 2)) << c;
  }
  const CRect rc = l.GetCellRect(3, kColFixed);
  EXPECT_EQ(kRowBk, Pixel(l, rc.right - 2, rc.top + 2));
  l.m_bRowMode = false;
}

TEST_F(ListsTest, GridLinesAndCursorFrame) {
  CCtrlListCustomized& l = List();
  l.m_bGridLines = true;
  l.m_bCursorFrame = true;
  Place(l, 2, kColFixed);
  ::RedrawWindow(l.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CRect rc = l.GetCellRect(4, kColZ);
  EXPECT_EQ(RGB(153, 173, 185), Pixel(l, rc.right - 1, rc.CenterPoint().y));
  EXPECT_EQ(RGB(153, 173, 185), Pixel(l, rc.CenterPoint().x, rc.bottom - 1));
  rc = l.GetCellRect(2, kColFixed);
  EXPECT_EQ(RGB(255, 255, 0), Pixel(l, rc.left + 1, rc.CenterPoint().y));
  l.m_bGridLines = false;
  l.m_bCursorFrame = false;
}

TEST_F(ListsTest, TwoLineTextSplitsTheCellIntoBands) {
  CCtrlListCustomized& l = List();
  l.SetRowHeight(40);
  Place(l, 0, kColNumber);
  l.SetItemText(2, kColZ, L"W\nW");
  l.SetItemText(4, kColZ, L"W");
  ::RedrawWindow(l.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Text pixels of a cell: how many lie in its upper and lower half, and the leftmost one.
  auto scan = [&](int row, int& upper, int& lower, int& leftmost) {
    const CRect rc = l.GetCellRect(row, kColZ);
    int w = 0, h = 0;
    std::basic_string<DWORD> px;
    ASSERT_TRUE(testsupport::CaptureClient(l.m_hWnd, w, h, px));
    upper = lower = 0;
    leftmost = static_cast<int>(rc.Width());
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        const DWORD v = px[static_cast<size_t>(y) * w + x];
        if (RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) != kRowText) continue;
        (y < rc.top + rc.Height() / 2 ? upper : lower) += 1;
        leftmost = std::min(leftmost, static_cast<int>(x - rc.left));
      }
  };
  int upper = 0, lower = 0, leftmost = 0;
  scan(2, upper, lower, leftmost);
  EXPECT_GT(upper, 0);
  EXPECT_GT(lower, 0);
  EXPECT_GT(leftmost, 15);  // each line centred in the 60 px column
  scan(4, upper, lower, leftmost);
  EXPECT_LT(leftmost, 6);  // one line: left-aligned after the margin
  l.SetRowHeight(kRowHeight);
}

TEST_F(ListsTest, RowHeightIsAnsweredToTheList) {
  CCtrlListCustomized& l = List();
  CRect r0, r1;
  l.GetItemRect(0, &r0, LVIR_BOUNDS);
  l.GetItemRect(1, &r1, LVIR_BOUNDS);
  EXPECT_EQ(kRowHeight, r0.Height());
  EXPECT_EQ(kRowHeight, r1.top - r0.top);
  l.SetRowHeight(24);
  l.GetItemRect(0, &r0, LVIR_BOUNDS);
  EXPECT_EQ(24, r0.Height());
  l.SetRowHeight(kRowHeight);
}

// ---- header -------------------------------------------------------------------------------

TEST_F(ListsTest, HeaderIgnoresTheMouse) {
  CCtrlListHeader& h = List().m_header;
  const int width = List().GetColumnWidth(kColX);
  CRect rcItem;
  h.GetItemRect(kColX, &rcItem);
  const int y = rcItem.CenterPoint().y;
  // A drag on the divider and a click on the caption.
  ::SendMessageW(h.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rcItem.right - 1, y));
  ::SendMessageW(h.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(rcItem.right + 40, y));
  ::SendMessageW(h.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(rcItem.right + 40, y));
  ::SendMessageW(h.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(rcItem.left + 5, y));
  PumpMessages();
  EXPECT_EQ(width, List().GetColumnWidth(kColX));
  EXPECT_EQ(0u, host->Count(WM_NOTIFY));
  EXPECT_EQ(nullptr, ::GetCapture());

  const struct {
    UINT message;
    BOOL swallowed;
  } cases[] = {{WM_MOUSEMOVE, TRUE},    {WM_LBUTTONDOWN, TRUE},    {WM_RBUTTONDOWN, TRUE},
               {WM_MOUSEWHEEL, TRUE},   {WM_LBUTTONUP, FALSE},     {WM_LBUTTONDBLCLK, FALSE},
               {WM_RBUTTONUP, FALSE},   {WM_KEYDOWN, FALSE}};
  for (const auto& c : cases) {
    MSG msg = {};
    msg.hwnd = h.m_hWnd;
    msg.message = c.message;
    EXPECT_EQ(c.swallowed, h.PreTranslateMessage(&msg)) << c.message;
  }
}

TEST_F(ListsTest, HeaderHeightScale) {
  CCtrlListCustomized& l = List();
  CRect rc;
  l.m_header.GetWindowRect(&rc);
  const int plain = rc.Height();
  ASSERT_GT(plain, 4);
  l.m_header.m_fHeightScale = 1.5f;
  l.MoveWindow(10, 10, 341, 2 + 24 + 10 * kRowHeight);
  l.m_header.GetWindowRect(&rc);
  EXPECT_EQ(static_cast<int>(plain * 1.5f), rc.Height());
  // The rows start under the taller header.
  CRect r0;
  l.GetItemRect(0, &r0, LVIR_BOUNDS);
  EXPECT_EQ(rc.Height(), r0.top);
  l.m_header.m_fHeightScale = 1.0f;
  l.MoveWindow(10, 10, 340, 2 + 24 + 10 * kRowHeight);
  l.m_header.GetWindowRect(&rc);
  EXPECT_EQ(plain, rc.Height());
}

TEST_F(ListsTest, HeaderMarkFollowsTheCentredCaption) {
  CCtrlListHeader& h = List().m_header;
  // A 6 x 4 red mark after the caption of column T, centred.
  HDC screen = ::GetDC(nullptr);
  ASSERT_TRUE(h.m_dcMark.CreateCompatibleDC(CDC::FromHandle(screen)));
  CBitmap mark;
  mark.CreateCompatibleBitmap(CDC::FromHandle(screen), 6, 4);
  ::ReleaseDC(nullptr, screen);
  h.m_pOldMarkObject = h.m_dcMark.SelectObject(&mark);
  h.m_dcMark.FillSolidRect(0, 0, 6, 4, RGB(255, 0, 0));
  h.m_sizeMark = {6, 4};
  h.m_nMarkedItem = kColCombo;
  h.RedrawWindow();
  CRect rcItem;
  h.GetItemRect(kColCombo, &rcItem);
  CClientDC dc(&h);
  CFont* old = h.m_pFont ? dc.SelectObject(h.m_pFont) : nullptr;
  const int w = dc.GetTextExtent(CString(L"T")).cx;
  if (old) dc.SelectObject(old);
  const int x = rcItem.left + (rcItem.Width() - w) / 2 + w;
  const int y = static_cast<int>((rcItem.Height() - 4) * 0.5);
  EXPECT_EQ(RGB(255, 0, 0), Pixel(h, x + 1, y + 1));
  EXPECT_EQ(RGB(255, 0, 0), Pixel(h, x + 4, y + 2));
  EXPECT_EQ(kHeaderBk, Pixel(h, x + 8, y + 2));
  h.m_nMarkedItem = -1;
  h.m_dcMark.SelectObject(h.m_pOldMarkObject);
  h.m_pOldMarkObject = nullptr;
  h.m_dcMark.DeleteDC();
  h.RedrawWindow();
}

}  // namespace
