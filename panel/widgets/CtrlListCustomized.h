// CCtrlListCustomized: the owner-drawn report list of the emulated controller screens (tool
// offsets, work coordinates, program directory) with a cursor on one cell (m_nItem,
// m_nSubItem). Each column has a kind (ListColumnKind) that decides what the cursor does on it:
// edit in place with a CCtrlEdit, choose from a drop-down, toggle a check box, or nothing.
// Every row carries a RowData (item data) with the owner's tag and one CellFlags per column.
//
// The mouse plays no part: presses in the body and the wheel are swallowed, the header ignores
// the mouse and the system scroll bars are never shown. The owning page drives the list with
// the virtual moves (MoveDown ... PageDown) and feeds the open editor (m_pEdit) key codes.
//
// Editing: only Enter (StepRightOnReturn), SelectCell leaving an edit-text cell and a press on
// the list's frame commit the editor's text (WM_LC_EDIT_END); every cursor move, scroll and
// DeleteAllRows drops an open editor and its typed text without a word.
//
// Notifications go to the parent window: WM_NOTIFY/NM_CLICK on every FocusRow, and the
// registered WM_LC_EDIT_END, WM_LC_CHECKBOX_CLICKED (each with a new ListCellEvent the receiver
// deletes), WM_LC_SCROLLDOWN and WM_LC_SETVISIBLEITEM (see RegisteredMessages.h).
#pragma once

#include <vector>

#include "CtrlListHeader.h"
#include "afx.h"
#include "afxcoll.h"
#include "afxctrl.h"
#include "afxwnd.h"

class CCtrlEdit;

// A row and a column of a list, each its own type, so that a call with the two swapped, or
// with two bare ints, does not compile.
struct ListRow {
  explicit ListRow(int n) : value(n) {}
  int value;
};
struct ListColumn {
  explicit ListColumn(int n) : value(n) {}
  // The column stays as it is.
  static ListColumn Keep() { return ListColumn(-1); }
  int value;
};

// What the cursor does on a column.
enum ListColumnKind {
  kColumnText = 0,       // plain text
  kColumnEdit = 1,       // in-place CCtrlEdit
  kColumnCombo = 2,      // drop-down of m_astrOptions
  kColumnCheckBox = 3,   // check box (CellFlags::bChecked)
  kColumnFixedText = 4,  // shows the first option text
  kColumnBlank = 5,      // filled with the cursor background
  kColumnLocked = 6,     // MoveLeft does not enter it
};

// Per-cell flags; every new cell gets these defaults.
struct CellFlags {
  DWORD nAccess = 6;     // 0: the table cursor may not enter the cell (CCtrlListTable)
  bool bChecked = false;
  bool bRowActive = true;  // read from the row's first cell only
  bool bEnabled = true;    // an edit-text cell is drawn and can be edited
  bool bNoText = false;    // the cell's text is not drawn
};

// The item data of every row, owned by the list.
struct RowData {
  DWORD nTag = 0;                 // the owner's value, sent in every ListCellEvent
  std::vector<CellFlags> cells;   // one per column that existed when the row was inserted
};

class CCtrlListCustomized : public CListCtrl {
 public:
  // Control ids of the in-place children.
  enum { kEditId = 10010, kComboId = 10020 };

  CCtrlListCustomized();
  ~CCtrlListCustomized() override;
  CCtrlListCustomized(const CCtrlListCustomized&) = delete;
  CCtrlListCustomized& operator=(const CCtrlListCustomized&) = delete;

  // Creates the list at run time as an owner-drawn report list with its header subclassed
  // (a list from a dialog template gets the same through PreSubclassWindow).
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // While one lives, the list takes rows and texts without laying itself out and repainting at
  // each one (a report list moves its header and invalidates itself per row: a dozen server round
  // trips a row under Wine), then lays out and repaints once. A hidden list stays hidden.
  class CQuietFill {
   public:
    explicit CQuietFill(CCtrlListCustomized& list);
    ~CQuietFill();
    CQuietFill(const CQuietFill&) = delete;
    CQuietFill& operator=(const CQuietFill&) = delete;

   private:
    CCtrlListCustomized& m_list;
    bool m_bOuter = false;        // the outermost fill: it turns painting off and back on
    bool m_bShownBefore = false;  // the list was shown when painting went off
  };

  // ---- rows, columns, cells ----
  int InsertRow(int nRow, const wchar_t* pszText);
  BOOL DeleteRow(int nRow);
  void DeleteAllRows();
  int AddColumn(const int& nColumn, const wchar_t* pszHeading, const int& nFormat, const int& nWidth,
                const int& nSubItem);
  BOOL SetCellText(const int& nRow, const int& nColumn, const wchar_t* pszText);
  CString GetCurrentCellText() const;
  void SetRowHeight(int nHeight);

  // ---- cursor ----
  void SelectCell(int nRow, int nColumn);
  void GoToCell(int nRow, int nColumn);
  // Makes the row current (and the column, unless Keep), tells the parent (NM_CLICK) and
  // scrolls the row into view.
  void FocusRow(ListRow row, ListColumn column);
  void InvalidateCell(int nRow, int nColumn);
  void BeginEdit(int nRow, int nColumn);
  void OnEditReturn(const int* pRow, const int* pColumn);
  void OnXEditKillFocus();
  void StepRightOnReturn();
  void OpenCombo();
  void ToggleCheckBox(int nRow, int nColumn);

  virtual void MoveDown();
  virtual void MoveUp();
  virtual void MoveLeft();
  virtual void MoveRight();
  virtual void PageUp(int nRow);
  virtual void PageDown(int nRow);

  // ---- drawing (colours by pointer) ----
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  virtual void DrawRowCells(int nRow, int nColumn, CDC* pDC, const COLORREF* pText, const COLORREF* pBk,
                            const COLORREF* pCursorText, const COLORREF* pCursorBk, const CRect& rcRow,
                            const RowData* pRowData);
  virtual void DrawRowText(int nRow, int nColumn, CDC* pDC, const COLORREF* pText, const COLORREF* pBk,
                           const CRect& rcRow, const RowData* pRowData);
  virtual void DrawCellText(int nRow, int nColumn, CDC* pDC, const COLORREF* pText, const COLORREF* pBk,
                            const CRect& rcCell);
  void DrawCheckBox(const CRect& rc, CDC* pDC, CCtrlListCustomized* pList, int nColumn, const COLORREF* pBk,
                    const RowData* pRowData);

  // ---- queries (safe on any row or column) ----
  RowData* GetRowData(int nRow) const;
  // The flags of a cell; defaults for a row without data or a column added after the row.
  const CellFlags& GetCellFlags(int nRow, int nColumn) const;
  bool IsRowActive(int nRow) const;
  int GetColumnKind(int nColumn) const;
  int GetColumnCount() const;
  // The cell's label rectangle (empty when the cell does not exist).
  CRect GetCellRect(int nRow, int nColumn) const;
  // The cell the open editor stands on; -1, -1 when none is open.
  int GetEditRow() const { return m_pEdit ? m_nEditRow : -1; }
  int GetEditColumn() const { return m_pEdit ? m_nEditColumn : -1; }
  // Closes the in-place editor / the drop-down without committing anything.
  void DeleteEditor();
  void DeleteCombo();

  CCtrlListHeader m_header;
  int m_nItem = 0;
  int m_nSubItem = 0;
  int m_nRowHeight = 15;
  int m_nTextMargin = 1;
  BOOL m_bEndEllipsis = 0;
  COLORREF m_crRowBk = RGB(255, 255, 0);
  COLORREF m_crRowText = RGB(0, 0, 0);
  COLORREF m_crCursorBk = RGB(255, 220, 165);
  COLORREF m_crCursorText = RGB(0, 0, 0);
  COLORREF m_crEditBk = RGB(168, 176, 240);
  COLORREF m_crEditText = RGB(0, 0, 0);
  CStringArray m_astrOptions;          // combo options; the first is also the fixed text
  std::vector<int> m_vecColumnKind;    // ListColumnKind per column
  CCtrlEdit* m_pEdit = nullptr;        // the open in-place editor, owned
  CComboBox* m_pCombo = nullptr;       // the open drop-down, owned
  int m_nLastScrollPos = 0;
  bool m_bCursorFrame = false;
  bool m_bRowMode = false;             // the cursor highlights the whole row
  bool m_bGridLines = false;
  CPen m_penGrid;                      // 1 px RGB(153, 173, 185)
  CPen m_penCursorFrame;               // 2 px RGB(255, 255, 0)
  CPen m_penTick;                      // 2 px RGB(51, 153, 51)
  LVITEMW m_lvItem;                    // state and image queries while drawing
  LVCOLUMNW m_lvColumn;                // format and width queries while drawing
  CFont* m_pEditFont = nullptr;        // given to the in-place editor; not owned
  CFont* m_pFont = nullptr;            // drawing font when set; else the list's own; not owned

 protected:
  void PreSubclassWindow() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnComboSelChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // Helpers for the moves of this class and its variants.
  void ClearRowState(int nRow);
  void SetRowState(int nRow);
  CRect GetCellBounds(int nRow, int nColumn) const;
  void RedrawNow(const CRect& rc);
  // The window that receives the two record messages (parent, else owner); null when none.
  HWND RecordTarget() const;
  void SendCellEvent(UINT nMessage, int nRow, int nColumn, float fValue, const CString& strText);
  // Moves the open editor over its cell again (after a horizontal scroll).
  void PlaceEditor();

 private:
  void SubclassHeader();
  void HideScrollBars();
  void FreeAllRowData();
  CellFlags* MutableCellFlags(int nRow, int nColumn);
  // PageUp and PageDown: scroll a page (SB_PAGEUP or SB_PAGEDOWN), then place the cursor.
  void PageBy(UINT nScrollCode, int nRow);

  int m_nEditRow = -1;
  int m_nEditColumn = -1;
  int m_nQuietDepth = 0;
};
