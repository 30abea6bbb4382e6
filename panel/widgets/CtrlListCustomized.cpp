/*
 * Extends the report list with typed columns, per-cell flags, a cursor on a single cell, in-place
 * editing and its own drawing. Each row made by InsertRow carries a heap-allocated RowData in its
 * item data, so rows must be added and removed through the methods here. Keys and calls from the
 * owner move the cursor m_nItem/m_nSubItem; SelectCell commits an open edit, closes the child
 * controls and then acts by the kind of the new column. Results go to the parent as messages sent
 * synchronously, so code that follows such a send checks that the window still exists.
 */
#include "CtrlListCustomized.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "CtrlEdit.h"
#include "RegisteredMessages.h"
#include "numtext.h"

BEGIN_MESSAGE_MAP(CCtrlListCustomized, CListCtrl)
  ON_WM_MEASUREITEM_REFLECT()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONDBLCLK()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_MOUSEWHEEL()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_NCCALCSIZE()
  ON_WM_ERASEBKGND()
  ON_CBN_SELCHANGE(CCtrlListCustomized::kComboId, OnComboSelChange)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Stands in for cells without flags of their own. GetCellFlags returns a reference, so this object
// has to outlive the calls.
const CellFlags kDefaultCell;

void DebugOut(const wchar_t* format, ...) {
  wchar_t buf[512];
  va_list args;
  va_start(args, format);
  vswprintf(buf, sizeof(buf) / sizeof(buf[0]), format, args);
  va_end(args);
  // Ends the buffer even if the formatted text did not fit into it.
  buf[511] = L'\0';
  ::OutputDebugStringW(buf);
}

// Text that starts with a decimal number gives that number; any other text 0.
float TextValue(const CString& text) {
  double v = 0;
  numtext::ReadPrefix(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())), v);
  return static_cast<float>(v);
}

}  // namespace

CCtrlListCustomized::CCtrlListCustomized() : m_lvItem(), m_lvColumn() {
  m_penGrid.CreatePen(PS_SOLID, 1, RGB(153, 173, 185));
  m_penCursorFrame.CreatePen(PS_SOLID, 2, RGB(255, 255, 0));
  m_penTick.CreatePen(PS_SOLID, 2, RGB(51, 153, 51));
  m_lvItem.mask = LVIF_STATE | LVIF_IMAGE;
  m_lvItem.stateMask = 0xFFFF;
  m_lvColumn.mask = LVCF_FMT | LVCF_WIDTH;
}

// The row records can be reached only through the items, so they must be freed while the window
// exists. When the window went first, OnDestroy has already freed them.
CCtrlListCustomized::~CCtrlListCustomized() {
  DeleteCombo();
  DeleteEditor();
  if (::IsWindow(m_hWnd)) FreeAllRowData();
}

BOOL CCtrlListCustomized::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The list reads its owner-draw style only at creation, and its header exists only after it.
  if (!CListCtrl::Create(dwStyle | LVS_OWNERDRAWFIXED, rect, pParentWnd, nID)) return FALSE;
  SubclassHeader();
  return TRUE;
}

void CCtrlListCustomized::PreSubclassWindow() {
  // Also serves a list that is attached to an existing window and never passes through Create, so
  // the style, the scroll bars and the header are set up here too.
  CListCtrl::PreSubclassWindow();
  // Clipping children keeps the in-place editor and drop-down visible over repainted rows.
  ModifyStyle(0, LVS_OWNERDRAWFIXED | WS_CLIPCHILDREN);
  HideScrollBars();
  SubclassHeader();
}

void CCtrlListCustomized::SubclassHeader() {
  // May be called repeatedly: it returns once the header is attached, and waits for a later call
  // while there is no header. Create, PreSubclassWindow and AddColumn all try it.
  if (m_header.GetSafeHwnd() || !::IsWindow(m_hWnd)) return;
  HWND hHeader = ListView_GetHeader(m_hWnd);
  if (hHeader) m_header.SubclassWindow(hHeader);
}

void CCtrlListCustomized::HideScrollBars() {
  // The style is tested first because hiding the bars makes Windows recalculate the frame, which
  // leads back here through OnNcCalcSize; with the bars gone, that inner call does nothing.
  if (::IsWindow(m_hWnd) && (::GetWindowLongW(m_hWnd, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)))
    ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
}

BOOL CCtrlListCustomized::OnCommand(WPARAM wParam, LPARAM lParam) { return CListCtrl::OnCommand(wParam, lParam); }

// ---- rows and columns ---------------------------------------------------------------------

RowData* CCtrlListCustomized::GetRowData(int nRow) const {
  // The result is also null for a row whose item data is 0, such as a row between InsertItem and
  // SetItemData in InsertRow, so callers must test it.
  if (!::IsWindow(m_hWnd) || nRow < 0 || nRow >= GetItemCount()) return nullptr;
  return reinterpret_cast<RowData*>(GetItemData(nRow));
}

// Never fails: a bad row, a bad column or a row without a record yields the default flags. The
// reference may point into the row's cells and must not be kept across a resize or a deletion of
// the row.
const CellFlags& CCtrlListCustomized::GetCellFlags(int nRow, int nColumn) const {
  const RowData* pData = GetRowData(nRow);
  if (!pData || nColumn < 0 || nColumn >= static_cast<int>(pData->cells.size())) return kDefaultCell;
  return pData->cells[static_cast<size_t>(nColumn)];
}

CellFlags* CCtrlListCustomized::MutableCellFlags(int nRow, int nColumn) {
  RowData* pData = GetRowData(nRow);
  // The limit is the number of columns in the header, not the size of the flag array, so a flag
  // can be set for a column that was added later. Columns that do not exist give null.
  if (!pData || nColumn < 0 || nColumn >= GetColumnCount()) return nullptr;
  // A column added after the row was inserted gets its flags when first written.
  if (nColumn >= static_cast<int>(pData->cells.size())) pData->cells.resize(static_cast<size_t>(nColumn) + 1);
  return &pData->cells[static_cast<size_t>(nColumn)];
}

bool CCtrlListCustomized::IsRowActive(int nRow) const {
  // The flag of column 0 speaks for the whole row; the same flag in other cells is not read here.
  // A row without a record counts as inactive.
  return GetRowData(nRow) != nullptr && GetCellFlags(nRow, 0).bRowActive;
}

int CCtrlListCustomized::GetColumnKind(int nColumn) const {
  // A column without a recorded kind, or outside the table, is treated as plain text.
  if (nColumn < 0 || nColumn >= static_cast<int>(m_vecColumnKind.size())) return kColumnText;
  return m_vecColumnKind[static_cast<size_t>(nColumn)];
}

int CCtrlListCustomized::GetColumnCount() const {
  if (!::IsWindow(m_hWnd)) return 0;
  HWND hHeader = ListView_GetHeader(m_hWnd);
  return hHeader ? Header_GetItemCount(hHeader) : 0;
}

int CCtrlListCustomized::InsertRow(int nRow, const wchar_t* pszText) {
  // The list may place the row elsewhere than asked, so the record is attached to the index it
  // returns, and callers should go on with that index. A failed insertion returns before anything
  // is allocated.
  const int nIndex = InsertItem(nRow, pszText ? pszText : L"");
  if (nIndex < 0) return nIndex;
  auto* pData = new RowData;
  pData->cells.resize(static_cast<size_t>(std::max(0, GetColumnCount())));
  SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
  return nIndex;
}

BOOL CCtrlListCustomized::DeleteRow(int nRow) {
  if (nRow < 0 || nRow >= GetItemCount()) return FALSE;
  // The editor lies over a cell of this row and would be left without one.
  if (m_pEdit && m_nEditRow == nRow) DeleteEditor();
  delete GetRowData(nRow);
  // Cleared before the item goes, so that messages sent during the deletion find no record instead
  // of a freed one.
  SetItemData(nRow, 0);
  return DeleteItem(nRow);
}

void CCtrlListCustomized::FreeAllRowData() {
  const int nCount = GetItemCount();
  for (int i = 0; i < nCount; ++i) {
    delete GetRowData(i);
    SetItemData(i, 0);
  }
}

CCtrlListCustomized::CQuietFill::CQuietFill(CCtrlListCustomized& list) : m_list(list) {
  const HWND hWnd = list.GetSafeHwnd();
  // Fills may be nested. Only the outermost guard switches painting off and on: with two of them,
  // the depth goes 0, 1, 2 and back, and the inner one sends nothing.
  if (hWnd == nullptr || list.m_nQuietDepth++ > 0) return;
  m_bOuter = true;
  // Has to be read before painting is switched off, because WM_SETREDRAW with FALSE takes the
  // visible style away. The destructor uses it to keep a hidden list hidden.
  m_bShownBefore = (::GetWindowLongW(hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
  ::SendMessageW(hWnd, WM_SETREDRAW, FALSE, 0);
}

CCtrlListCustomized::CQuietFill::~CQuietFill() {
  if (m_list.m_nQuietDepth > 0) --m_list.m_nQuietDepth;
  const HWND hWnd = m_list.GetSafeHwnd();
  // An inner guard has only lowered the depth and leaves painting off for the one around it.
  if (!m_bOuter || hWnd == nullptr) return;
  ::SendMessageW(hWnd, WM_SETREDRAW, TRUE, 0);
  // Turning painting on marks the window visible.
  if (!m_bShownBefore)
    ::SetWindowLongW(hWnd, GWL_STYLE, ::GetWindowLongW(hWnd, GWL_STYLE) & ~WS_VISIBLE);
  else
    ::InvalidateRect(hWnd, nullptr, TRUE);
}

void CCtrlListCustomized::DeleteAllRows() {
  // The records must go first: once the items are deleted, nothing points to them.
  FreeAllRowData();
  DeleteEditor();
  DeleteAllItems();
}

int CCtrlListCustomized::AddColumn(const int& nColumn, const wchar_t* pszHeading, const int& nFormat, const int& nWidth,
                                   const int& nSubItem) {
  // The kind is appended at the end, whatever nColumn says, so the kinds match the columns when
  // these are added from left to right.
  m_vecColumnKind.push_back(kColumnText);
  const int nResult = InsertColumn(nColumn, pszHeading, nFormat, nWidth, nSubItem);
  SubclassHeader();  // a list that was never shown gets its header with the first column
  return nResult;
}

BOOL CCtrlListCustomized::SetCellText(const int& nRow, const int& nColumn, const wchar_t* pszText) {
  // The column kind decides where the text comes from: drop-down and fixed-text columns take it
  // from m_astrOptions and ignore pszText. FALSE means the cell was left as it was.
  switch (GetColumnKind(nColumn)) {
    case kColumnCombo: {
      // The cell shows what the drop-down chose, the first option while none is open.
      int nChoice = 0;
      if (m_pCombo && m_pCombo->GetSafeHwnd()) nChoice = m_pCombo->GetCurSel();
      // GetCurSel answers a negative number when nothing is chosen, and the options may be empty.
      if (nChoice < 0 || nChoice >= static_cast<int>(m_astrOptions.GetSize())) return FALSE;
      return SetItemText(nRow, nColumn, m_astrOptions[nChoice]);
    }
    case kColumnFixedText:
      if (!IsRowActive(nRow) || m_astrOptions.GetSize() == 0) return FALSE;
      return SetItemText(nRow, nColumn, m_astrOptions[0]);
    default: {
      BOOL bOk = SetItemText(nRow, nColumn, pszText ? pszText : L"");
      // An editor open on this very cell takes the new text as well; otherwise its later commit
      // would put the old text back.
      if (m_pEdit && m_pEdit->GetSafeHwnd() && m_nEditRow == nRow && m_nEditColumn == nColumn) {
        m_pEdit->m_strText = pszText ? pszText : L"";
        m_pEdit->MoveCaretToEnd();
      }
      return bOk;
    }
  }
}

CString CCtrlListCustomized::GetCurrentCellText() const { return GetItemText(m_nItem, m_nSubItem); }

void CCtrlListCustomized::SetRowHeight(int nHeight) {
  m_nRowHeight = nHeight;
  if (!::IsWindow(m_hWnd)) return;
  // The list asks its parent for the row height only when its size changes.
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  // Tells the list that its position has changed, with its present size. SWP_NOSIZE is left out on
  // purpose, so the list treats it as a size change and asks for the row height again, which
  // MeasureItem answers.
  WINDOWPOS wp = {};
  wp.hwnd = m_hWnd;
  wp.cx = rc.Width();
  wp.cy = rc.Height();
  wp.flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOACTIVATE;
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

void CCtrlListCustomized::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // A height of 0 or less is raised to 1.
  if (lpMeasureItemStruct) lpMeasureItemStruct->itemHeight = static_cast<UINT>(std::max(1, m_nRowHeight));
}

// ---- geometry -----------------------------------------------------------------------------

CRect CCtrlListCustomized::GetCellRect(int nRow, int nColumn) const {
  CRect rc(0, 0, 0, 0);
  if (!::IsWindow(m_hWnd) || nRow < 0 || nRow >= GetItemCount() || nColumn < 0 || nColumn >= GetColumnCount())
    return rc;
  // LVIR_LABEL is used because LVIR_BOUNDS would give the whole row for column 0. An empty
  // rectangle means there is no such cell, and the callers test for that.
  if (!GetSubItemRect(nRow, nColumn, LVIR_LABEL, rc)) rc.SetRectEmpty();
  return rc;
}

CRect CCtrlListCustomized::GetCellBounds(int nRow, int nColumn) const {
  CRect rc(0, 0, 0, 0);
  if (!::IsWindow(m_hWnd) || nRow < 0 || nRow >= GetItemCount()) return rc;
  // In row mode, and for a column outside the table, the area is the whole row.
  if (m_bRowMode || nColumn < 0 || nColumn >= GetColumnCount()) {
    GetItemRect(nRow, &rc, LVIR_BOUNDS);
    return rc;
  }
  return GetCellRect(nRow, nColumn);
}

void CCtrlListCustomized::RedrawNow(const CRect& rc) {
  if (!::IsWindow(m_hWnd)) return;
  // An empty rectangle does not mean the whole window: it only carries out painting that is
  // already pending.
  if (rc.IsRectEmpty())
    ::UpdateWindow(m_hWnd);
  else
    ::RedrawWindow(m_hWnd, &rc, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CCtrlListCustomized::InvalidateCell(int nRow, int nColumn) {
  if (!::IsWindow(m_hWnd) || nRow < 0 || nRow >= GetItemCount()) return;
  CRect rc;
  if (m_bRowMode)
    GetItemRect(nRow, &rc, LVIR_BOUNDS);
  else
    rc = GetCellRect(nRow, nColumn);
  // Only marks the area, without erasing; the row is painted with the next WM_PAINT, unlike
  // RedrawNow.
  if (!rc.IsRectEmpty()) ::InvalidateRect(m_hWnd, &rc, FALSE);
}

// ---- notifications ------------------------------------------------------------------------

HWND CCtrlListCustomized::RecordTarget() const {
  if (!::IsWindow(m_hWnd)) return nullptr;
  HWND hTarget = ::GetParent(m_hWnd);
  // A list without a parent reports to its owner window.
  if (!hTarget) hTarget = ::GetWindow(m_hWnd, GW_OWNER);
  return (hTarget && ::IsWindow(hTarget)) ? hTarget : nullptr;
}

// The record is built on the heap and not freed here: it passes to the receiver with the message.
// The tag is copied into it, so the receiver need not look up the row.
void CCtrlListCustomized::SendCellEvent(UINT nMessage, int nRow, int nColumn, float fValue, const CString& strText) {
  HWND hTarget = RecordTarget();
  if (!hTarget) return;  // no receiver: no record either
  auto* pEvent = new ListCellEvent;
  pEvent->nRow = nRow;
  pEvent->nColumn = nColumn;
  const RowData* pData = GetRowData(nRow);
  pEvent->nTag = pData ? pData->nTag : 0;
  pEvent->fValue = fValue;
  pEvent->strText = strText;
  ::SendMessageW(hTarget, nMessage, reinterpret_cast<WPARAM>(pEvent), reinterpret_cast<LPARAM>(m_hWnd));
}

// ---- cursor -------------------------------------------------------------------------------

void CCtrlListCustomized::ClearRowState(int nRow) {
  if (::IsWindow(m_hWnd) && nRow >= 0 && nRow < GetItemCount())
    SetItemState(nRow, 0, LVIS_FOCUSED | LVIS_SELECTED);
}

void CCtrlListCustomized::SetRowState(int nRow) {
  if (::IsWindow(m_hWnd) && nRow >= 0 && nRow < GetItemCount())
    SetItemState(nRow, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

void CCtrlListCustomized::FocusRow(ListRow row, ListColumn column) {
  const int nRow = row.value, nColumn = column.value;
  if (!::IsWindow(m_hWnd)) return;
  // The previous row is read from m_nItem, so a caller that has already moved m_nItem must clear
  // the old row's state itself, as SelectCell and MoveDown do.
  const int nOld = m_nItem;
  m_nItem = nRow;
  // A column of -1 keeps the present one.
  if (nColumn != -1) m_nSubItem = nColumn;

  // The parent gets the same NM_CLICK a mouse click would produce, so it can treat keys, calls and
  // clicks alike. It comes after the cursor has moved and before the highlight changes.
  NMITEMACTIVATE nm = {};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  nm.hdr.code = static_cast<UINT>(NM_CLICK);
  nm.iItem = nRow;
  nm.iSubItem = m_nSubItem;
  if (HWND hParent = ::GetParent(m_hWnd)) ::SendMessageW(hParent, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
  // The parent may have destroyed the list while handling the message.
  if (!::IsWindow(m_hWnd)) return;

  ClearRowState(nOld);
  // The list's own key handling may have highlighted another row: only the cursor row keeps it.
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) {
    if (i == nRow) continue;
    ClearRowState(i);
  }
  SetRowState(nRow);
  if (nRow >= 0 && nRow < GetItemCount()) EnsureVisible(nRow, FALSE);
}

// The order matters: the cursor moves and the parent is told first, then the edit of the old cell
// is committed under its old position, and only then are the child controls closed and the new
// cell opened.
void CCtrlListCustomized::SelectCell(int nRow, int nColumn) {
  if (!::IsWindow(m_hWnd)) return;
  const int nOldRow = m_nItem;
  const int nOldColumn = m_nSubItem;
  InvalidateCell(nOldRow, nOldColumn);
  ClearRowState(nOldRow);

  m_nItem = nRow;
  m_nSubItem = nColumn;
  FocusRow(ListRow(nRow), ListColumn(nColumn));

  // The old position is passed explicitly because m_nItem and m_nSubItem already name the new
  // cell. Without it the typed text would land there.
  if (GetColumnKind(nOldColumn) == kColumnEdit) OnEditReturn(&nOldRow, &nOldColumn);
  DeleteCombo();
  DeleteEditor();

  // The parent's handlers may have emptied the list or removed the row in the meantime.
  if (GetItemCount() == 0 || !GetRowData(nRow)) return;
  switch (GetColumnKind(nColumn)) {
    case kColumnEdit:
      if (!m_pEdit && IsRowActive(nRow)) BeginEdit(nRow, nColumn);
      break;
    case kColumnCombo:
      if (!m_pCombo && IsRowActive(nRow)) {
        OpenCombo();
        InvalidateCell(nOldRow, nOldColumn);
      }
      break;
    case kColumnCheckBox:
      // Selecting a check box cell is the click itself: selecting the same cell twice brings the
      // box back to its first state.
      ToggleCheckBox(nRow, nColumn);
      break;
    case kColumnFixedText:
      break;
    default:
      InvalidateCell(nRow, nColumn);
      break;
  }
}

void CCtrlListCustomized::GoToCell(int nRow, int nColumn) {
  SelectCell(nRow, nColumn);
  // Set once more, because handlers called during SelectCell may have moved the cursor.
  m_nItem = nRow;
  m_nSubItem = nColumn;
}

void CCtrlListCustomized::DeleteEditor() {
  if (!m_pEdit) return;
  CCtrlEdit* pEdit = m_pEdit;
  // The member is cleared before the window is destroyed, so messages sent meanwhile find no
  // editor and cannot delete it twice. The typed text is dropped; a caller that needs it copies it
  // first, as OnEditReturn does.
  m_pEdit = nullptr;
  m_nEditRow = m_nEditColumn = -1;
  if (pEdit->GetSafeHwnd()) pEdit->DestroyWindow();
  delete pEdit;
}

void CCtrlListCustomized::DeleteCombo() {
  if (!m_pCombo) return;
  CComboBox* pCombo = m_pCombo;
  m_pCombo = nullptr;
  if (pCombo->GetSafeHwnd()) pCombo->DestroyWindow();
  delete pCombo;
}

void CCtrlListCustomized::BeginEdit(int nRow, int nColumn) {
  // Editing needs an active row and an enabled cell. For other cells the call returns quietly and
  // no editor is opened, so callers must not count on m_pEdit afterwards.
  if (!::IsWindow(m_hWnd) || !IsRowActive(nRow) || !GetCellFlags(nRow, nColumn).bEnabled) return;
  CRect rc = GetCellRect(nRow, nColumn);
  if (rc.IsRectEmpty()) return;
  DeleteEditor();  // never two editors
  const CString strText = GetItemText(nRow, nColumn);
  // One pixel on each side stays free, so the edges of the cell remain visible around the editor.
  // PlaceEditor uses the same inset.
  rc.DeflateRect(1, 1);
  auto* pEdit = new CCtrlEdit;
  if (!pEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, rc, this, kEditId)) {
    delete pEdit;
    return;
  }
  m_pEdit = pEdit;
  m_nEditRow = nRow;
  m_nEditColumn = nColumn;
  pEdit->m_crEditBk = m_crEditBk;
  pEdit->m_crIdleBk = m_crEditBk;
  pEdit->m_crText = m_crEditText;
  pEdit->m_crAltText = m_crEditText;
  pEdit->m_pFont = m_pEditFont;
  // Needs the font and must come before MoveCaretToEnd. With a visible width of 0, the caret would
  // be put at column 0 and the whole text scrolled out of view.
  pEdit->RecalcVisibleWidth();
  pEdit->m_strText = strText;
  pEdit->MoveCaretToEnd();
  // The field starts in the editing state, so the first key adds to the old text instead of
  // replacing it.
  pEdit->m_nState = kInputEditing;
  ::RedrawWindow(pEdit->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  pEdit->m_bAlphaMode = 1;
  pEdit->ShowWindow(SW_SHOW);
}

void CCtrlListCustomized::PlaceEditor() {
  if (!m_pEdit || !m_pEdit->GetSafeHwnd()) return;
  // When the cell no longer has a rectangle, the editor stays where it is.
  CRect rc = GetCellRect(m_nEditRow, m_nEditColumn);
  if (rc.IsRectEmpty()) return;
  rc.DeflateRect(1, 1);
  m_pEdit->MoveWindow(&rc, TRUE);
}

void CCtrlListCustomized::OnEditReturn(const int* pRow, const int* pColumn) {
  // A null pointer stands for the cursor cell. SelectCell passes the position explicitly because
  // its cursor has already moved on.
  const int nRow = pRow ? *pRow : m_nItem;
  const int nColumn = pColumn ? *pColumn : m_nSubItem;
  DebugOut(L"Return m_nItem=%d ,m_nSubItem=%d\n", nRow, nColumn);
  if (!m_pEdit || !m_pEdit->GetSafeHwnd()) return;
  // The text is copied before the editor is deleted, and the editor goes before SetCellText, which
  // would otherwise write into it. The event is sent last, when the cell already holds the new
  // text; with no editor open none is sent.
  const CString strText = m_pEdit->m_strText;
  DeleteEditor();
  DebugOut(L"m_pEdit:%ls\n", strText.GetString());
  SetCellText(nRow, nColumn, strText);
  InvalidateCell(nRow, nColumn);
  SendCellEvent(WM_LC_EDIT_END, nRow, nColumn, TextValue(strText), strText);
}

// Stores the text in the cursor cell but leaves the editor open, unlike OnEditReturn. The event is
// sent even without an editor, then with an empty text and the value 0.
void CCtrlListCustomized::OnXEditKillFocus() {
  DebugOut(L"OnXEditKillFocus m_nItem=%d ,m_nSubItem=%d\n", m_nItem, m_nSubItem);
  CString strText;
  if (m_pEdit && m_pEdit->GetSafeHwnd()) {
    strText = m_pEdit->m_strText;
    DebugOut(L"m_pEdit:%ls\n", strText.GetString());
    SetCellText(m_nItem, m_nSubItem, strText);
    InvalidateCell(m_nItem, m_nSubItem);
  }
  SendCellEvent(WM_LC_EDIT_END, m_nItem, m_nSubItem, TextValue(strText), strText);
}

void CCtrlListCustomized::StepRightOnReturn() {
  const int nRow = m_nItem;
  const int nColumn = m_nSubItem;
  OnEditReturn(&nRow, &nColumn);
  // The receiver of the edit event may have destroyed the list.
  if (!::IsWindow(m_hWnd)) return;
  // In the last column the cursor stays. Otherwise it moves one cell to the right, and both cells
  // are repainted; no editor is opened there.
  if (m_nSubItem < GetColumnCount() - 1) {
    InvalidateCell(m_nItem, m_nSubItem);
    ++m_nSubItem;
    InvalidateCell(m_nItem, m_nSubItem);
  }
}

void CCtrlListCustomized::OpenCombo() {
  CRect rc = GetCellRect(m_nItem, m_nSubItem);
  if (rc.IsRectEmpty()) return;
  DeleteCombo();
  // The window height includes the dropped list.
  const int nOptions = static_cast<int>(m_astrOptions.GetSize());
  CRect rcCombo = rc;
  // Room for one to eight rows below the cell: with a cell and row height of 20 and three options,
  // the height is 20 + 3 * 20 + 2 = 82. Longer lists scroll.
  rcCombo.bottom = rc.top + rc.Height() + std::max(1, std::min(nOptions, 8)) * std::max(1, m_nRowHeight) + 2;
  auto* pCombo = new CComboBox;
  if (!pCombo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, rcCombo, this, kComboId)) {
    delete pCombo;
    return;
  }
  m_pCombo = pCombo;
  // The index -1 addresses the closed field and not the rows of the list, so the box matches the
  // height of the row.
  pCombo->SetItemHeight(-1, static_cast<UINT>(std::max(1, m_nRowHeight)));
  pCombo->SetFocus();
  pCombo->ShowWindow(SW_SHOW);
  const CString strCell = GetItemText(m_nItem, m_nSubItem);
  int nSelect = 0;
  for (int i = 0; i < nOptions; ++i) {
    // The box does not sort, so its indexes equal those of m_astrOptions, and SetCellText relies
    // on that. A cell text found among the options is preselected, the last match winning;
    // otherwise the first option is.
    pCombo->AddString(m_astrOptions[i]);
    if (m_astrOptions[i] == strCell) nSelect = i;
  }
  if (nOptions > 0) pCombo->SetCurSel(nSelect);
}

void CCtrlListCustomized::OnComboSelChange() {
  if (!m_pCombo || !m_pCombo->GetSafeHwnd()) return;
  const int nChoice = m_pCombo->GetCurSel();
  CString strChoice;
  if (nChoice >= 0) m_pCombo->GetLBText(nChoice, strChoice);
  // For a drop-down column SetCellText asks the box for its choice and ignores the text passed;
  // the text counts only if the cursor stands in a column of another kind.
  SetCellText(m_nItem, m_nSubItem, strChoice);
  InvalidateCell(m_nItem, m_nSubItem);
}

void CCtrlListCustomized::ToggleCheckBox(int nRow, int nColumn) {
  if (!IsRowActive(nRow)) return;
  CellFlags* pCell = MutableCellFlags(nRow, nColumn);
  if (!pCell) return;
  pCell->bChecked = !pCell->bChecked;
  const bool bChecked = pCell->bChecked;
  InvalidateCell(nRow, nColumn);
  // The flag has already changed when the event goes out, and the event carries the new value as
  // 1.0 or 0.0.
  SendCellEvent(WM_LC_CHECKBOX_CLICKED, nRow, nColumn, bChecked ? 1.0f : 0.0f, CString());
}

// ---- virtual moves ------------------------------------------------------------------------

void CCtrlListCustomized::MoveDown() {
  // With 5 rows a move is possible from -1 to 3: from -1, no row, it goes to row 0, and from the
  // last row it does nothing.
  if (!::IsWindow(m_hWnd) || m_nItem >= GetItemCount() - 1 || m_nItem < -1) return;
  // Taken before the move, so that the old position can be repainted together with the new row.
  CRect rcOld = GetCellBounds(m_nItem, m_nSubItem);
  DeleteEditor();
  DeleteCombo();
  // FocusRow would take the already changed m_nItem for the old row, so the highlight is removed
  // here first.
  ClearRowState(m_nItem);
  ++m_nItem;
  FocusRow(ListRow(m_nItem), ListColumn(m_nSubItem));
  if (GetColumnKind(m_nSubItem) == kColumnEdit) BeginEdit(m_nItem, m_nSubItem);
  CRect rcNew;
  GetItemRect(m_nItem, &rcNew, LVIR_BOUNDS);
  CRect rcAll;
  // A single rectangle over both places is painted at once, so the cursor does not show twice or
  // vanish in between.
  rcAll.UnionRect(&rcOld, &rcNew);
  RedrawNow(rcAll);
}

void CCtrlListCustomized::MoveUp() {
  // Row 0 is the upper end, and without a cursor row there is nothing to move. The rest mirrors
  // MoveDown.
  if (!::IsWindow(m_hWnd) || m_nItem <= 0 || m_nItem >= GetItemCount() + 1) return;
  CRect rcOld = GetCellBounds(m_nItem, m_nSubItem);
  DeleteEditor();
  DeleteCombo();
  ClearRowState(m_nItem);
  --m_nItem;
  FocusRow(ListRow(m_nItem), ListColumn(m_nSubItem));
  if (GetColumnKind(m_nSubItem) == kColumnEdit) BeginEdit(m_nItem, m_nSubItem);
  CRect rcNew;
  GetItemRect(m_nItem, &rcNew, LVIR_BOUNDS);
  CRect rcAll;
  rcAll.UnionRect(&rcOld, &rcNew);
  RedrawNow(rcAll);
}

void CCtrlListCustomized::MoveLeft() {
  if (!::IsWindow(m_hWnd)) return;
  if (m_nSubItem > 0) {
    const int nTarget = m_nSubItem - 1;
    // A locked column stops the cursor before anything is closed, so an open editor stays in
    // place.
    if (GetColumnKind(nTarget) == kColumnLocked) return;
    DeleteEditor();
    DeleteCombo();
    if (GetColumnKind(nTarget) == kColumnEdit) BeginEdit(m_nItem, nTarget);
    m_nSubItem = nTarget;
    CRect rcCell = GetCellRect(m_nItem, m_nSubItem);
    CRect rcClient;
    GetClientRect(&rcClient);
    if (!rcCell.IsRectEmpty() && rcCell.left < rcClient.left) {
      // A cell starting at -30 scrolls the list by -30, which brings its left edge to the border.
      // The editor was opened at the old place and has to follow.
      Scroll(CSize(rcCell.left - rcClient.left, 0));
      PlaceEditor();
    }
  }
  CRect rcRow;
  if (m_nItem >= 0 && m_nItem < GetItemCount() && GetItemRect(m_nItem, &rcRow, LVIR_BOUNDS)) RedrawNow(rcRow);
}

void CCtrlListCustomized::MoveRight() {
  if (!::IsWindow(m_hWnd)) return;
  if (m_nSubItem < GetColumnCount() - 1) {
    DeleteEditor();
    DeleteCombo();
    ++m_nSubItem;
    if (GetColumnKind(m_nSubItem) == kColumnEdit) BeginEdit(m_nItem, m_nSubItem);
    CRect rcCell = GetCellRect(m_nItem, m_nSubItem);
    CRect rcClient;
    GetClientRect(&rcClient);
    if (!rcCell.IsRectEmpty() && rcCell.right > rcClient.right) {
      // A cell ending at 340 in a client area 300 wide scrolls by 40, just enough to show its
      // right edge.
      Scroll(CSize(rcCell.right - rcClient.right, 0));
      PlaceEditor();
    }
  }
  CRect rcRow;
  if (m_nItem >= 0 && m_nItem < GetItemCount() && GetItemRect(m_nItem, &rcRow, LVIR_BOUNDS)) RedrawNow(rcRow);
}

void CCtrlListCustomized::PageUp(int nRow) { PageBy(SB_PAGEUP, nRow); }

void CCtrlListCustomized::PageDown(int nRow) { PageBy(SB_PAGEDOWN, nRow); }

void CCtrlListCustomized::PageBy(UINT nScrollCode, int nRow) {
  if (!::IsWindow(m_hWnd)) return;
  // Sent as a message so that it passes through OnVScroll, which closes the child controls and
  // reports the change to the parent.
  SendMessage(WM_VSCROLL, MAKEWPARAM(nScrollCode, 0), 0);
  if (nRow == -1) {
    ClearRowState(m_nItem);
    // With -1 the cursor follows the page to its top row and keeps its column. No event is sent
    // and no editor is opened, unlike the other branch, which goes through SelectCell.
    m_nItem = GetTopIndex();
    SetRowState(m_nItem);
  } else {
    const int nColumn = m_nSubItem;
    SetRowState(nRow);
    SelectCell(nRow, nColumn);
    m_nItem = nRow;
    m_nSubItem = nColumn;
  }
}

// ---- messages -----------------------------------------------------------------------------

void CCtrlListCustomized::OnKeyDown(UINT nChar, UINT, UINT) {
  // Left and Right are kept from the native list, which would scroll sideways by itself. After the
  // other keys the parent learns the top row, since the list may have scrolled.
  if (nChar != VK_LEFT && nChar != VK_RIGHT) {
    Default();
    if (!::IsWindow(m_hWnd)) return;
    if (HWND hParent = ::GetParent(m_hWnd))
      ::SendMessageW(hParent, WM_LC_SETVISIBLEITEM, static_cast<WPARAM>(GetDlgCtrlID()),
                     static_cast<LPARAM>(GetTopIndex()));
    if (!::IsWindow(m_hWnd)) return;
  }
  switch (nChar) {
    case VK_LEFT:
      MoveLeft();
      break;
    case VK_RIGHT:
      MoveRight();
      break;
    case VK_UP:
      MoveUp();
      break;
    case VK_DOWN:
      MoveDown();
      break;
    case VK_PRIOR:
      PageUp(-1);
      break;
    case VK_NEXT:
      PageDown(-1);
      break;
    case VK_RETURN:
      StepRightOnReturn();
      break;
    default:
      break;
  }
}

// Enter belongs to the list (it commits the in-place edit): a dialog holding it must not turn
// the key into its default button.
UINT CCtrlListCustomized::OnGetDlgCode() {
  UINT nCode = static_cast<UINT>(Default()) | DLGC_WANTARROWS;
  // The dialog manager passes the key message here when it asks about one key, and null when it
  // asks in general. Arrows are claimed in both cases, Enter only when it is the key in question.
  const MSG* pKey = reinterpret_cast<const MSG*>(GetCurrentMessage()->lParam);
  if (pKey && pKey->message == WM_KEYDOWN && pKey->wParam == VK_RETURN) nCode |= DLGC_WANTALLKEYS;
  return nCode;
}

// The empty handlers keep mouse presses from the native list, so a click does not move the
// highlight by itself; the wheel is swallowed in the same way.
void CCtrlListCustomized::OnLButtonDown(UINT, CPoint) {}
void CCtrlListCustomized::OnLButtonDblClk(UINT, CPoint) {}
void CCtrlListCustomized::OnRButtonDown(UINT, CPoint) {}
void CCtrlListCustomized::OnRButtonDblClk(UINT, CPoint) {}
BOOL CCtrlListCustomized::OnMouseWheel(UINT, short, CPoint) { return TRUE; }

void CCtrlListCustomized::OnNcLButtonDown(UINT, CPoint) {
  // A press on the frame stores the typed text before the default handling runs.
  if (m_pEdit) OnXEditKillFocus();
  Default();
}

void CCtrlListCustomized::OnVScroll(UINT, UINT, CScrollBar*) {
  // Vertical scrolling closes the child controls, while OnHScroll lets the editor move with its
  // cell.
  DeleteEditor();
  DeleteCombo();
  Default();
  if (!::IsWindow(m_hWnd)) return;
  const int nPos = ::GetScrollPos(m_hWnd, SB_VERT);
  // The parent gets the distance and not the position: going from 10 to 12 reports 2, and back
  // again -2.
  const int nChange = nPos - m_nLastScrollPos;
  m_nLastScrollPos = nPos;
  if (HWND hParent = ::GetParent(m_hWnd))
    ::SendMessageW(hParent, WM_LC_SCROLLDOWN, static_cast<WPARAM>(GetDlgCtrlID()), static_cast<LPARAM>(nChange));
}

void CCtrlListCustomized::OnHScroll(UINT, UINT, CScrollBar*) {
  Default();
  PlaceEditor();
}

void CCtrlListCustomized::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
  // Hidden before the default calculation, so the client area is measured without the space of the
  // bars.
  HideScrollBars();
  Default();
}

BOOL CCtrlListCustomized::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  if (pDC) pDC->FillSolidRect(&rc, m_crRowBk);
  return TRUE;
}

void CCtrlListCustomized::OnDestroy() {
  DeleteCombo();
  DeleteEditor();
  // The last point at which the items and their records can still be reached; it has to precede
  // the default handling.
  FreeAllRowData();
  Default();
}

// ---- drawing ------------------------------------------------------------------------------

void CCtrlListCustomized::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!lpDrawItemStruct || !lpDrawItemStruct->hDC) return;
  const int nRow = static_cast<int>(lpDrawItemStruct->itemID);
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  const CRect rcRow(lpDrawItemStruct->rcItem);
  // Everything selected or set below is undone by RestoreDC at the end, so the list gets its
  // device context back unchanged.
  const int nSaved = pDC->SaveDC();
  if (m_pFont) pDC->SelectObject(m_pFont);

  m_lvItem.mask = LVIF_STATE | LVIF_IMAGE;
  m_lvItem.iItem = nRow;
  m_lvItem.iSubItem = 0;
  m_lvItem.stateMask = 0xFFFF;
  m_lvItem.state = 0;
  GetItem(&m_lvItem);
  const bool bSelected = (m_lvItem.state & (LVIS_FOCUSED | LVIS_SELECTED | LVIS_DROPHILITED)) != 0;

  pDC->FillSolidRect(&rcRow, m_crRowBk);
  pDC->SetBkColor(m_crRowBk);

  if (bSelected) {
    CRect rcCursor = m_bRowMode ? rcRow : GetCellRect(nRow, m_nSubItem);
    if (!rcCursor.IsRectEmpty()) pDC->FillSolidRect(&rcCursor, m_crCursorBk);
  }

  const RowData* pData = GetRowData(nRow);
  if (IsRowActive(nRow))
    DrawRowCells(nRow, m_nSubItem, pDC, &m_crRowText, &m_crRowBk, &m_crCursorText, &m_crCursorBk, rcRow, pData);
  else
    DrawRowText(nRow, m_nSubItem, pDC, &m_crRowText, &m_crRowBk, rcRow, pData);

  // Drawn after the normal cells because these fill their background with the row colour and would
  // cover the cursor colour.
  if (nRow == m_nItem) {
    pDC->SetTextColor(m_crCursorText);
    if (m_bRowMode)
      DrawRowText(nRow, m_nSubItem, pDC, &m_crCursorText, &m_crCursorBk, rcRow, pData);
    else
      DrawCellText(nRow, m_nSubItem, pDC, &m_crCursorText, &m_crCursorBk, GetCellRect(nRow, m_nSubItem));
  }

  if (m_bCursorFrame) {
    // The frame follows the cursor cell and not the row being painted. The pen is 2 px wide, so
    // the lines run inside the cell edge.
    const CRect rc = GetCellRect(m_nItem, m_nSubItem);
    if (!rc.IsRectEmpty()) {
      CScopedSelect usePen(pDC, &m_penCursorFrame);
      pDC->MoveTo(rc.left + 1, rc.top + 1);
      pDC->LineTo(rc.right - 2, rc.top + 1);
      pDC->LineTo(rc.right - 2, rc.bottom - 2);
      pDC->LineTo(rc.left + 1, rc.bottom - 2);
      pDC->LineTo(rc.left + 1, rc.top + 1);
    }
  }

  if (m_bGridLines) {
    CScopedSelect usePen(pDC, &m_penGrid);
    pDC->MoveTo(rcRow.left, rcRow.bottom - 1);
    pDC->LineTo(rcRow.right, rcRow.bottom - 1);
  }

  pDC->RestoreDC(nSaved);
}

void CCtrlListCustomized::DrawRowCells(int nRow, int, CDC* pDC, const COLORREF* pText, const COLORREF* pBk,
                                       const COLORREF*, const COLORREF* pCursorBk, const CRect&,
                                       const RowData*) {
  // The number of columns is not asked for: the loop ends at the first index for which GetColumn
  // fails.
  for (int i = 0;; ++i) {
    m_lvColumn.mask = LVCF_FMT | LVCF_WIDTH;
    if (!GetColumn(i, &m_lvColumn)) break;
    const CRect rc = GetCellRect(nRow, i);
    const CellFlags& cell = GetCellFlags(nRow, i);
    switch (GetColumnKind(i)) {
      case kColumnEdit:
        // A disabled edit cell is left out entirely, so it shows the background painted before.
        if (cell.bEnabled) DrawCellText(nRow, i, pDC, pText, pBk, rc);
        break;
      case kColumnCheckBox: {
        CRect rcBox = rc;
        rcBox.DeflateRect(2, 2);
        if (!rcBox.IsRectEmpty()) DrawCheckBox(rcBox, pDC, this, i, pBk, GetRowData(nRow));
        break;
      }
      case kColumnFixedText:
        DrawCellText(nRow, i, pDC, pText, pBk, rc);
        break;
      case kColumnBlank:
        // A blank column gets the cursor colour over the whole cell and no text.
        if (!rc.IsRectEmpty()) pDC->FillSolidRect(&rc, *pCursorBk);
        break;
      default:
        if (!cell.bNoText) DrawCellText(nRow, i, pDC, pText, pBk, rc);
        break;
    }
    // The vertical lines are drawn here, cell by cell, so inactive rows, which go through
    // DrawRowText, have only the horizontal line.
    if (m_bGridLines && !rc.IsRectEmpty()) {
      CScopedSelect usePen(pDC, &m_penGrid);
      pDC->MoveTo(rc.right - 1, rc.top);
      pDC->LineTo(rc.right - 1, rc.bottom);
    }
  }
}

void CCtrlListCustomized::DrawRowText(int nRow, int, CDC* pDC, const COLORREF* pText, const COLORREF* pBk,
                                      const CRect&, const RowData*) {
  const int nColumns = GetColumnCount();
  // The kind of the column plays no part here: an inactive row shows plain text in every column,
  // without check boxes.
  for (int i = 0; i < nColumns; ++i) DrawCellText(nRow, i, pDC, pText, pBk, GetCellRect(nRow, i));
}

void CCtrlListCustomized::DrawCellText(int nRow, int nColumn, CDC* pDC, const COLORREF* pText, const COLORREF* pBk,
                                       const CRect& rcCell) {
  if (rcCell.IsRectEmpty() || !pDC) return;
  const CString strText = GetItemText(nRow, nColumn);
  // The fill comes before the test for empty text, so an emptied cell is wiped as well.
  pDC->FillSolidRect(&rcCell, *pBk);
  pDC->SetTextColor(*pText);
  if (strText.IsEmpty()) return;

  // Lines keep their line feeds; what follows the last one is the last line.
  std::vector<CString> lines;
  int nStart = 0;
  const int nLength = strText.GetLength();
  for (int i = 0; i < nLength; ++i) {
    if (strText[i] == L'\n') {
      lines.push_back(strText.Mid(nStart, i - nStart + 1));
      nStart = i + 1;
    }
  }
  // "A\nB" gives two lines, "A\n" and "B". "A\n" alone gives one and is drawn by the single-line
  // branch.
  if (nStart < nLength) lines.push_back(strText.Mid(nStart));

  UINT nFormat = DT_VCENTER | DT_SINGLELINE;
  if (m_bEndEllipsis) nFormat |= DT_END_ELLIPSIS;
  // m_lvColumn is shared with the loop in DrawRowCells, so each user sets the mask before asking.
  m_lvColumn.mask = LVCF_FMT | LVCF_WIDTH;
  m_lvColumn.fmt = LVCFMT_LEFT;
  if (GetColumn(nColumn, &m_lvColumn)) {
    if ((m_lvColumn.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
      nFormat |= DT_CENTER;
    else if ((m_lvColumn.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
      nFormat |= DT_RIGHT;
  }
  CRect rc = rcCell;
  rc.left += m_nTextMargin;
  rc.right -= m_nTextMargin;

  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  if (lines.size() <= 1) {
    pDC->DrawText(strText, &rc, nFormat);
  } else {
    // Each line starts half a cell height below the one before: in a cell 40 high without offset
    // they start at 0 and 20, and a third would start at the bottom edge and is skipped.
    const int nBand = static_cast<int>(rcCell.Height() * 0.5);
    for (size_t k = 0; k < lines.size(); ++k) {
      CRect rcLine = rc;
      rcLine.top = rc.top + static_cast<int>(k) * nBand;
      if (rcLine.top >= rcLine.bottom) break;
      // Lines of a multi-line cell are centred whatever the alignment of the column; nFormat
      // applies to single lines.
      pDC->DrawText(lines[k], &rcLine, DT_CENTER);
    }
  }
  pDC->SetBkMode(nOldMode);
}

void CCtrlListCustomized::DrawCheckBox(const CRect& rc, CDC* pDC, CCtrlListCustomized*, int nColumn,
                                       const COLORREF* pBk, const RowData* pRowData) {
  if (!pDC) return;
  pDC->FillSolidRect(&rc, *pBk);
  const int nBox = 12;
  // Centres the 12 px box: in a width of 40 it starts (40 - 12) / 2 = 14 px from the left.
  const int left = rc.left + static_cast<int>((rc.Width() - nBox) * 0.5);
  const int top = rc.top + static_cast<int>((rc.Height() - nBox) * 0.5);
  const CRect rcBox(left, top, left + nBox, top + nBox);
  pDC->FillSolidRect(&rcBox, m_crRowBk);
  CBrush frame(RGB(51, 102, 153));
  pDC->FrameRect(&rcBox, &frame);

  // A column without flags of its own is drawn as unchecked.
  bool bChecked = false;
  if (pRowData && nColumn >= 0 && nColumn < static_cast<int>(pRowData->cells.size()))
    bChecked = pRowData->cells[static_cast<size_t>(nColumn)].bChecked;
  if (bChecked) {
    // A tenth of 12 is cut to 1, so the tick runs from (1, 5) over (4, 9) to (9, 3), measured from
    // the corner of the box, and stays inside it.
    const int dx = static_cast<int>(rcBox.Width() * 0.1);
    const int dy = static_cast<int>(rcBox.Height() * 0.1);
    CScopedSelect usePen(pDC, &m_penTick);
    pDC->MoveTo(left + dx, top + 5 * dy);
    pDC->LineTo(left + 4 * dx, top + 9 * dy);
    pDC->LineTo(left + 9 * dx, top + 3 * dy);
  }
}
