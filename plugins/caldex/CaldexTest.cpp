// Test builds only: the Caldex panel's inspection commands and description (PanelTest.h).
#include "Caldex5Sys.h"

#ifdef LATHE_PANEL_TEST

#include <cwchar>

#include "CaldexMonitor.h"
#include "CaldexRes.h"
#include "controllor.h"

namespace {

// Pads to six upper-case digits. A COLORREF keeps red in its low byte, so the text reads blue,
// green, red: pure red, 0x0000FF, comes out as "0000FF".
std::wstring Hex(unsigned v) {
  wchar_t b[16];
  swprintf(b, 16, L"%06X", v);
  return b;
}

// Three answers: "-" for a null pointer or a control without a window, otherwise 1 or 0.
// IsWindowVisible also looks at the ancestors, so a shown control on a hidden page reports 0.
std::wstring Visible(CWnd* w) {
  if (!w || !w->GetSafeHwnd()) return L"-";
  return ::IsWindowVisible(w->GetSafeHwnd()) ? L"1" : L"0";
}

std::wstring Rect(const RECT& r) {
  return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
         std::to_wstring(r.bottom);
}

// Gives a window's place in the client coordinates of parent, so the figures stay the same when
// the whole panel moves on the screen. The RECT is passed as two points, which converts both
// corners in one call. A null window gives "-" instead of four numbers.
std::wstring RectIn(HWND w, HWND parent) {
  RECT r = {0, 0, 0, 0};
  if (!w) return L"-";
  ::GetWindowRect(w, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return Rect(r);
}

// "cell.<name>.<row>.<column>=l,t,r,b": where each cell of the table lies in the panel.
void CellPlaces(std::wstring& out, const std::wstring& name, CKovCoordinateStatic& t, HWND panel) {
  for (size_t r = 0; r < t.m_rows.size(); ++r)
    for (size_t c = 0; c < t.m_rows[r].size(); ++c) {
      // A copy, because MapWindowPoints writes its result in place and the table's own rectangles
      // must stay in the table's client coordinates.
      RECT cell = t.m_rows[r][c].rect;
      ::MapWindowPoints(t.GetSafeHwnd(), panel, reinterpret_cast<POINT*>(&cell), 2);
      out += L"cell." + name + L"." + std::to_wstring(r) + L"." + std::to_wstring(c) + L"=" + Rect(cell) + L"\n";
    }
}

}  // namespace

// Appends key=value lines to out and doesn't clear it, which lets CCaldex5Sys write its own lines
// first. Lines that need a page are mostly left out when that page doesn't exist, so a reader has
// to look lines up by key, not by position.
void CCaldexSys::DescribeForTest(std::wstring& out) {
  out += L"panelid=" + std::to_wstring(m_nDialogId) + L"\n";
  out += L"page=" + std::to_wstring(m_nPageIndex) + L"\n";
  out += L"pos=" + Visible(m_pPosPage) + L"\nprg=" + Visible(m_pPrgPage) + L"\noffset=" + Visible(m_pOffsetPage) +
         L"\ntitle=" + Visible(m_pTitlePage) + L"\nstatus=" + Visible(m_pStatusPage) + L"\ninput=" +
         Visible(&m_inputLine) + L"\nmodebar=" + Visible(&m_modeBar) + L"\nsoftbar=" + Visible(&m_softKeyBar) + L"\n";
  std::wstring lamps;
  // One digit a lamp, with lamp 0 leftmost: if only lamp 2 is lit, the string starts "0010".
  for (int k = 0; k < 24; ++k) lamps += IsLampLit(k) ? L'1' : L'0';
  out += L"lamps=" + lamps + L"\n";
  out += L"inputstate=" + std::to_wstring(m_inputLine.m_nState) + L"\n";
  if (m_pOffsetPage)
    out += L"ofsheadcolours=" + Hex(m_pOffsetPage->m_list.m_header.m_crBk) + L"/" +
           Hex(m_pOffsetPage->m_list.m_header.m_crText) + L"\n";
  // LiveMonitor() decides here whether the line appears at all; DescribeMonitor reads m_pMonitor
  // directly and writes its first line in either case.
  if (CCaldexMonitor* monitor = m_pPrgPage ? m_pPrgPage->LiveMonitor() : nullptr)
    out += L"monitorband=" + Hex(monitor->m_program.m_crBand) + L"/" + Hex(monitor->m_program.m_crBandText) + L"\n";
  out += L"refs=" + std::to_wstring(m_refFlags[0]) + std::to_wstring(m_refFlags[1]) + std::to_wstring(m_refFlags[2]) + L"\n";
  // The three strings grow in one loop, so position i means the same key in each: the i-th field
  // of softkeys, the i-th digit of softpressed and the i-th colour of softcolours.
  std::wstring soft, pressed, colours;
  for (int i = 0; i < m_softKeyBar.m_cells.GetSize(); ++i) {
    soft += std::wstring(static_cast<const wchar_t*>(m_softKeyBar.m_cells[i].strText)) + L"|";
    pressed += m_softKeyBar.m_cells[i].bPressed ? L'1' : L'0';
    colours += Hex(m_softKeyBar.m_cells[i].crText) + L" ";
  }
  out += L"softkeys=" + soft + L"\nsoftpressed=" + pressed + L"\nsoftcolours=" + colours + L"\n";
  std::wstring mode;
  // Only row 0 is read, and the test for an empty table has to come first because indexing an
  // empty vector is undefined.
  if (!m_modeBar.m_rows.empty())
    for (auto& c : m_modeBar.m_rows[0]) mode += std::wstring(static_cast<const wchar_t*>(c.text)) + L"|";
  out += L"modetexts=" + mode + L"\n";
  std::wstring modeColours;
  if (!m_modeBar.m_rows.empty())
    for (auto& c : m_modeBar.m_rows[0]) modeColours += Hex(c.crBack) + L"/" + Hex(c.crText) + L" ";
  out += L"modecolours=" + modeColours + L"\n";
  out += L"blinking=" + std::to_wstring(m_modeBar.IsBlinking() ? 1 : 0) + L"\n";
  out += L"tableblink=" + std::to_wstring(m_modeBar.m_nBlinkTimerId) + L"\n";
  std::wstring title;
  if (m_pTitlePage && !m_pTitlePage->m_table.m_rows.empty())
    for (auto& c : m_pTitlePage->m_table.m_rows[0]) title += std::wstring(static_cast<const wchar_t*>(c.text)) + L"|";
  out += L"titlecells=" + title + L"\n";
  DescribeMonitor(out);
  // Only the first cell of the line is described, as text, a bar, then back and text colours. With
  // no page or no cells the key is missing altogether.
  if (m_pStatusPage && m_pStatusPage->m_line.m_cells.GetSize() > 0) {
    const auto& cell = m_pStatusPage->m_line.m_cells[0];
    out += L"statusline=" + std::wstring(static_cast<const wchar_t*>(cell.text)) + L"|" + Hex(cell.crBack) + L"/" +
           Hex(cell.crText) + L"\n";
  }
  out += L"screen=" + Rect(m_screenRect) + L"\n";
  // A page that doesn't exist hands RectIn a null handle, so the key is still written, with "-" as
  // its value.
  out += L"rects.title=" + RectIn(m_pTitlePage ? m_pTitlePage->GetSafeHwnd() : nullptr, m_hWnd) + L"\n";
  out += L"rects.pos=" + RectIn(m_pPosPage ? m_pPosPage->GetSafeHwnd() : nullptr, m_hWnd) + L"\n";
  out += L"rects.status=" + RectIn(m_pStatusPage ? m_pStatusPage->GetSafeHwnd() : nullptr, m_hWnd) + L"\n";
  out += L"rects.input=" + RectIn(m_inputLine.GetSafeHwnd(), m_hWnd) + L"\n";
  out += L"rects.modebar=" + RectIn(m_modeBar.GetSafeHwnd(), m_hWnd) + L"\n";
  out += L"rects.softbar=" + RectIn(m_softKeyBar.GetSafeHwnd(), m_hWnd) + L"\n";
  out += L"streams=" + std::to_wstring(m_pngStreams.size()) + L"\n";
  // The knob labels' pictures (1 loaded, 0 missing).
  out += L"labels=";
  // The digits follow the order of m_pictureKeys, so a 0 in third place means that the third key
  // has no picture.
  for (const CCtrlStaticKey& k : m_pictureKeys) out += k.m_image.IsNull() ? L'0' : L'1';
  out += L"\n";
  out += L"shift=" + std::to_wstring(m_nShift) + L"\ntap=" + std::to_wstring(m_nTapIndex) + L"\n";
  // The braced list needs a single element type, hence the casts to the common base. Comparing the
  // pointer afterwards recovers which page it is and picks the heading. The lines of m_calls
  // follow that heading as they are, without a key.
  for (auto* page : {static_cast<CCaldexPage*>(m_pPosPage), static_cast<CCaldexPage*>(m_pPrgPage),
                     static_cast<CCaldexPage*>(m_pOffsetPage)}) {
    if (!page) continue;
    out += page == m_pPosPage ? L"[pos]\n" : page == m_pPrgPage ? L"[prg]\n" : L"[offset]\n";
    for (const auto& c : page->m_calls) out += c + L"\n";
  }
  if (m_pPrgPage) {
    // The program page: view, popup purpose, current program, both editors' texts (lines joined
    // by '|'), the file list and the status line.
    CCaldexPrg& p = *m_pPrgPage;
    // The bar goes before each line except the first, so two lines "A" and "B" give "A|B" and an
    // editor without lines gives an empty string.
    auto lines = [](const CCtrlPrgEdit& e) {
      std::wstring t;
      for (int i = 0; i < e.GetLineCount(); ++i) t += (i ? L"|" : L"") + e.GetLineText(i);
      return t;
    };
    out += L"prgview=" + std::to_wstring(p.m_nView) + L"\nprgpopup=" + std::to_wstring(p.m_nPopup) + L"\nprgname=" +
           std::wstring(static_cast<const wchar_t*>(p.m_name)) + L"\nprgnumber=" + std::to_wstring(p.m_nNumber) + L"\n";
    out += L"editor=" + lines(p.m_editor) + L"\nmdi=" + lines(p.m_mdi.m_editor) + L"\n";
    out += L"caret=" + std::to_wstring(p.m_editor.m_nCurLine) + L"," + std::to_wstring(p.m_editor.m_nCaretCol) + L"\n";
    out += L"mdicursor=" + std::to_wstring(p.m_mdi.m_editor.m_bCursorEnabled ? 1 : 0) + L"\n";
    out += L"editorshown=" + Visible(&p.m_editor) + L"\nfilesshown=" + Visible(&p.m_files) + L"\nmdishown=" +
           Visible(&p.m_mdi) + L"\nstatusshown=" + Visible(&p.m_status) + L"\n";
    std::wstring files;
    // Each file becomes its column 0 text, a colon, its column 1 text and a space. The list
    // control is asked only once it has a window; before that the value stays empty.
    if (p.m_files.GetSafeHwnd())
      for (int i = 0; i < p.m_files.GetItemCount(); ++i)
        files += std::wstring(static_cast<const wchar_t*>(p.m_files.GetItemText(i, 0))) + L":" +
                 std::wstring(static_cast<const wchar_t*>(p.m_files.GetItemText(i, 1))) + L" ";
    // Both arms of the choice are a CString, so a list without a window gives an empty selection
    // through the same cast.
    out += L"files=" + files + L"\nfilesel=" + std::wstring(static_cast<const wchar_t*>(
                                                  p.m_files.GetSafeHwnd() ? p.m_files.GetCurrentCellText() : CString())) +
           L"\n";
    std::wstring status;
    if (!p.m_status.m_rows.empty())
      for (auto& c : p.m_status.m_rows[0]) status += std::wstring(static_cast<const wchar_t*>(c.text)) + L"|";
    out += L"prgstatus=" + status + L"\n";
    out += L"prgunsaved=" + std::to_wstring(p.m_store.Unsaved() ? 1 : 0) + L"\n";
  }
  if (m_pOffsetPage) {
    // The offset page: view, column set, input mode, the list's current cell and first rows, its
    // headings, the work table's current cell and every value cell by system and axis.
    CCaldexOffset& o = *m_pOffsetPage;
    // ofsrows is -1 while the list has no window, which tells that state apart from a list that
    // exists with 0 rows.
    out += L"ofsview=" + std::to_wstring(o.m_nView) + L"\nofsset=" + std::to_wstring(o.m_nSet) + L"\ninputmode=" +
           std::to_wstring(o.m_nInputMode) + L"\nofscell=" + std::to_wstring(o.m_list.m_nItem) + L"," +
           std::to_wstring(o.m_list.m_nSubItem) + L"\nworkcell=" + std::to_wstring(o.m_nWorkRow) + L"," +
           std::to_wstring(o.m_nWorkColumn) + L"\nofslist=" + Visible(&o.m_list) + L"\nofswork=" + Visible(&o.m_work) +
           L"\nofsrows=" + std::to_wstring(o.m_list.GetSafeHwnd() ? o.m_list.GetItemCount() : -1) + L"\n";
    auto heading = [](CCtrlListCustomized& l, int c) {
      // The buffer starts empty, so a list without a window yields an empty heading and ofsheads
      // still carries its five separators. A heading is cut at 63 characters, since the 64th place
      // holds the terminator.
      wchar_t buf[64] = L"";
      LVCOLUMNW col = {};
      col.mask = LVCF_TEXT;
      col.pszText = buf;
      col.cchTextMax = 64;
      if (l.GetSafeHwnd()) ::SendMessageW(l.GetSafeHwnd(), LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
      return std::wstring(buf);
    };
    std::wstring heads;
    for (int c = 0; c < 5; ++c) heads += heading(o.m_list, c) + L"|";
    out += L"ofsheads=" + heads + L"\n";
    if (o.m_list.GetSafeHwnd())
      for (int r = 0; r < 4; ++r) {
        out += L"ofsrow." + std::to_wstring(r) + L"=";
        // Four rows of five columns are read whatever the list shows, so each ofsrow line has the
        // same number of fields.
        for (int c = 0; c < 5; ++c) out += std::wstring(static_cast<const wchar_t*>(o.m_list.GetItemText(r, c))) + L"|";
        out += L"\n";
      }
    // Whether each value cell's text is drawn whole: "ofsfits.<r>" / "workfits.<r>", one 1 or 0
    // a column (its text as wide as the cell's room at most).
    auto fits = [](CCtrlListCustomized& l, int r, int columns) {
      std::wstring marks;
      HDC dc = ::GetDC(l.GetSafeHwnd());
      // Text width depends on the font selected in the device context, so the list's own font goes
      // in before measuring; the stock GUI font stands in when m_pFont is null. The previous font
      // must be selected back before the context is released.
      HGDIOBJ old = ::SelectObject(dc, l.m_pFont ? l.m_pFont->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
      // Counting starts at column 1, so the first digit belongs to the second column: five columns
      // give four digits.
      for (int c = 1; c < columns; ++c) {
        const CString text = l.GetItemText(r, c);
        SIZE size = {0, 0};
        ::GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
        const CRect cell = l.GetCellRect(r, c);
        // The margin is taken off on both sides. With a cell 60 pixels wide and a margin of 3 the
        // room is 54, so a text of 54 gets 1 and one of 55 gets 0.
        marks += size.cx <= cell.Width() - 2 * l.m_nTextMargin ? L'1' : L'0';
      }
      ::SelectObject(dc, old);
      ::ReleaseDC(l.GetSafeHwnd(), dc);
      return marks;
    };
    // A milling offset list is measured over columns 1 to 4, otherwise over columns 1 and 2, so
    // the marks are four or two digits long.
    if (o.m_list.GetSafeHwnd())
      for (int r = 0; r < 4; ++r) out += L"ofsfits." + std::to_wstring(r) + L"=" + fits(o.m_list, r, o.Milling() ? 5 : 3) + L"\n";
    // Only rows 2 and 4 of the work table are measured, each over columns 1 to 5, which gives five
    // digits a row.
    if (o.m_work.GetSafeHwnd())
      for (int r : {2, 4}) out += L"workfits." + std::to_wstring(r) + L"=" + fits(o.m_work, r, 6) + L"\n";
    // The table size is fixed here at 19 rows of 6 columns; a change to the work table's layout
    // has to be carried over to these loops and to the measuring above.
    if (o.m_work.GetSafeHwnd())
      for (int r = 0; r < 19; ++r) {
        out += L"workrow." + std::to_wstring(r) + L"=";
        for (int c = 0; c < 6; ++c) out += std::wstring(static_cast<const wchar_t*>(o.m_work.GetItemText(r, c))) + L"|";
        out += L"\n";
      }
    std::wstring mode;
    // The cells of all rows run together in one line, with a bar after each cell and nothing to
    // mark where a row ends.
    for (auto& row : o.m_mode.m_rows)
      for (auto& c : row) mode += std::wstring(static_cast<const wchar_t*>(c.text)) + L"|";
    out += L"ofsmode=" + mode + L"\n";
  }
  if (m_pPosPage) {
    // The position page's large table and its three panes, row by row.
    auto rows = [&out](const wchar_t* name, CKovCoordinateStatic& t) {
      for (size_t r = 0; r < t.m_rows.size(); ++r) {
        out += std::wstring(name) + L"." + std::to_wstring(r) + L"=";
        for (auto& c : t.m_rows[r]) out += std::wstring(static_cast<const wchar_t*>(c.text)) + L"|";
        out += L"\n";
      }
    };
    out += L"posview=" + std::to_wstring(m_pPosPage->m_nView) + L"\nposkind=" +
           std::to_wstring(m_pPosPage->m_sub.m_nViewKind) + L"\n";
    rows(L"postable", m_pPosPage->m_table);
    rows(L"pane0", m_pPosPage->m_sub.m_panes[0]);
    rows(L"pane1", m_pPosPage->m_sub.m_panes[1]);
    rows(L"pane2", m_pPosPage->m_sub.m_panes[2]);
    rows(L"feed", m_pPosPage->m_feed.m_table);
    rows(L"spindle", m_pPosPage->m_spindle.m_table);
    out += L"tool=" + std::wstring(static_cast<const wchar_t*>(m_pPosPage->m_tool.Text(8004, 0, 1))) + L"\nparts=" +
           std::wstring(static_cast<const wchar_t*>(m_pPosPage->m_parts.Text(8005, 0, 1))) + L"\ncycle=" +
           std::wstring(static_cast<const wchar_t*>(m_pPosPage->m_timer.Text(8000, 0, 1))) + L"\n";
    out += L"rects.postable=" + RectIn(m_pPosPage->m_table.GetSafeHwnd(), m_hWnd) + L"\n";
    CellPlaces(out, L"postable", m_pPosPage->m_table, m_hWnd);
    CellPlaces(out, L"feed", m_pPosPage->m_feed.m_table, m_hWnd);
    CellPlaces(out, L"spindle", m_pPosPage->m_spindle.m_table, m_hWnd);
    // The three blocks are handled through their common base so that one loop can walk their
    // items. An item without a table is skipped. The item's key becomes part of the name: key 12
    // gives lines starting "cell.pos.12.".
    for (auto* block : {static_cast<CDispHelper*>(&m_pPosPage->m_tool), static_cast<CDispHelper*>(&m_pPosPage->m_timer),
                        static_cast<CDispHelper*>(&m_pPosPage->m_parts)})
      for (auto& item : block->m_items)
        if (item.second.table) CellPlaces(out, L"pos." + std::to_wstring(item.first), *item.second.table, m_hWnd);
    for (int i = 0; i < 3; ++i)
      out += L"rects.pane" + std::to_wstring(i) + L"=" + RectIn(m_pPosPage->m_sub.m_panes[i].GetSafeHwnd(), m_hWnd) + L"\n";
  }
}

// Called from DescribeForTest between the title cells and the status line. The monitor line is
// written in each case, with "-" for no monitor or no window; the block details follow only when
// the window exists.
void CCaldexSys::DescribeMonitor(std::wstring& out) {
  CCaldexMonitor* m = m_pPrgPage ? m_pPrgPage->m_pMonitor : nullptr;
  out += L"monitor=" + Visible(m) + L"\n";
  if (!m || !m->GetSafeHwnd()) return;
  // Each block's rows, its table's place in the panel and the place of a cell: "mon.<name>.<row>".
  auto table = [&](const std::wstring& name, CKovCoordinateStatic& t) {
    for (size_t r = 0; r < t.m_rows.size(); ++r) {
      out += L"mon." + name + L"." + std::to_wstring(r) + L"=";
      for (auto& c : t.m_rows[r]) out += std::wstring(static_cast<const wchar_t*>(c.text)) + L"|";
      out += L"\n";
    }
    // CellPlaces puts "cell." in front of the name it gets, so the feed table's cells appear as
    // "cell.mon.feed.0.1" while its texts are under "mon.feed.0".
    CellPlaces(out, L"mon." + name, t, m_hWnd);
    out += L"rects.mon." + name + L"=" + RectIn(t.GetSafeHwnd(), m_hWnd) + L"\n";
  };
  table(L"coords", m->m_coords.m_table);
  table(L"feed", m->m_feed.m_table);
  table(L"spindle", m->m_spindle.m_table);
  table(L"gcode", m->m_gcode.m_table);
  table(L"rates", m->m_rates.m_valueTable);
  // These tables are named by their item key alone, so the lambda turns key 12 into "mon.12.0" for
  // its first row.
  for (auto* block : {static_cast<CDispHelper*>(&m->m_tool), static_cast<CDispHelper*>(&m->m_timer),
                      static_cast<CDispHelper*>(&m->m_parts)})
    for (auto& item : block->m_items)
      if (item.second.table) table(std::to_wstring(item.first), *item.second.table);
  out += L"rects.mon.program=" + RectIn(m->m_program.GetSafeHwnd(), m_hWnd) + L"\n";
  out += L"mon.caret=" + std::to_wstring(m->m_program.m_nCurLine) + L"\nmon.lines=" +
         std::to_wstring(m->m_program.GetLineCount()) + L"\nrects.monitor=" + RectIn(m->GetSafeHwnd(), m_hWnd) + L"\n";
}

// Writes the lines for the popup, knobs and key maps, then lets the base class append the rest of
// the description.
void CCaldex5Sys::DescribeForTest(std::wstring& out) {
  out += L"popup=" + std::to_wstring(IsPopupOpen() ? 1 : 0) + L"\n";
  if (IsPopupOpen()) {
    // Measured against the popup's own parent, unlike the other rectangles, which are relative to
    // the panel. The parent can differ because OpenPopup takes the anchor window as an argument.
    out += L"rects.popup=" + RectIn(m_pPopup->GetSafeHwnd(), ::GetParent(m_pPopup->GetSafeHwnd())) + L"\n";
    out += L"popup.yes=" + Visible(&m_pPopup->m_yes) + L"\npopup.input=" + Visible(&m_pPopup->m_input) + L"\n";
  }
  // Three digits for the rapid, feed and spindle knobs. Each is 1 when the static control's
  // current picture is the same handle as one fixed entry of its bitmap array: 0 for rapid, 10 for
  // feed, 5 for spindle. STM_GETIMAGE only reads the handle, so nothing is to be freed here.
  out += L"knobs=" + std::to_wstring(reinterpret_cast<uintptr_t>(m_rapidKnob.GetSafeHwnd() ? (HBITMAP)::SendMessageW(m_rapidKnob.GetSafeHwnd(), STM_GETIMAGE, IMAGE_BITMAP, 0) : nullptr) ==
                                     reinterpret_cast<uintptr_t>(m_rapidBitmaps[0])) +
         std::to_wstring(reinterpret_cast<uintptr_t>(m_feedKnob.GetSafeHwnd() ? (HBITMAP)::SendMessageW(m_feedKnob.GetSafeHwnd(), STM_GETIMAGE, IMAGE_BITMAP, 0) : nullptr) ==
                         reinterpret_cast<uintptr_t>(m_feedBitmaps[10])) +
         std::to_wstring(reinterpret_cast<uintptr_t>(m_spindleKnob.GetSafeHwnd() ? (HBITMAP)::SendMessageW(m_spindleKnob.GetSafeHwnd(), STM_GETIMAGE, IMAGE_BITMAP, 0) : nullptr) ==
                         reinterpret_cast<uintptr_t>(m_spindleBitmaps[5])) +
         L"\n";
  // Counts the handles that aren't null over the three arrays together, so the total doesn't tell
  // which knob lacks a picture.
  int loaded = 0;
  for (HBITMAP b : m_rapidBitmaps) loaded += b ? 1 : 0;
  for (HBITMAP b : m_feedBitmaps) loaded += b ? 1 : 0;
  for (HBITMAP b : m_spindleBitmaps) loaded += b ? 1 : 0;
  out += L"knobbitmaps=" + std::to_wstring(loaded) + L"\n";
  out += L"keymap=" + std::to_wstring(m_keyMap.size()) + L"\nkeys=" + std::to_wstring(m_keys.size()) + L"\n";
  CCaldexSys::DescribeForTest(out);
}

// Runs one command and returns its number; texts go into answer, which commands without a text
// leave untouched. A command is matched whole, or by a prefix ending in a colon with its data
// behind it. An unknown command, or one whose page doesn't exist, gives -1. Several lines use the
// comma operator to make a call and then return 0.
int CCaldexSys::TestCommand(const std::wstring& c, int arg, std::wstring& answer) {
  if (c == L"soft-key") {
    std::string id;
    // Starts at -1, so the answer ends in "-1" when OnSoftKey leaves the value alone.
    int exec = -1;
    const bool entered = OnSoftKey(arg, id, exec);
    // Widens the id one byte at a time, which is right for ASCII text only.
    answer = std::wstring(id.begin(), id.end()) + L" " + std::to_wstring(exec);
    return entered ? 1 : 0;
  }
  if (c == L"press-soft-key") return PressSoftKey(arg), 0;
  if (c == L"soft-back") {
    std::string id;
    const bool ok = SoftKeyBack(id);
    answer = std::wstring(id.begin(), id.end());
    return ok ? 1 : 0;
  }
  if (c == L"at-root") return IsAtRootMenu() ? 1 : 0;
  // Puts the text straight into the field, with no key handling and no redraw on the way. The
  // offset 10 is the length of "set-input:".
  if (c.compare(0, 10, L"set-input:") == 0) return m_inputLine.m_strText = c.substr(10).c_str(), 0;
  if (c == L"clear-input") return ClearInput(), 0;
  if (c == L"pos-overrides") {
    if (!m_pPosPage) return -1;
    // The argument is a whole number of thousandths, so 1250 sets an override of 1.25.
    const float rate = static_cast<float>(arg) / 1000.0f;
    m_pPosPage->SetFeedOverride(rate);
    m_pPosPage->SetSpindleOverride(rate);
    return 0;
  }
  if (c == L"prg-overrides") {
    if (!m_pPrgPage) return -1;
    const float rate = static_cast<float>(arg) / 1000.0f;
    m_pPrgPage->SetRapidOverride(rate);
    m_pPrgPage->SetFeedOverride(rate);
    m_pPrgPage->SetSpindleOverride(rate);
    return 0;
  }
  if (c == L"pos-frozen") return m_pPosPage ? (m_pPosPage->m_sub.m_bFrozen = arg != 0, 0) : -1;
  // Key and state share one number: the low three bits pick key 0 to 7 and bit 3 is the lamp. 13
  // is 8 + 5 and lights key 5; 5 alone turns it off.
  if (c == L"soft-lamp") return SetSoftKeyLamp(arg & 7, (arg & 8) != 0), 0;
  // The low byte is the first argument and bit 8 the flag, so 0x103 calls ShowReadyState(3, true).
  if (c == L"ready-state") return ShowReadyState(arg & 0xFF, (arg & 0x100) != 0), 0;
  // Bit 0 is the lamp state and the bits above it the index: 7 turns lamp 3 on, 6 turns it off.
  if (c == L"indicator") return SetIndicatorLamp(arg >> 1, (arg & 1) != 0), 0;
  // SendMessageW returns only after CModeBar::WindowProc has run BlinkStep, so a blink step can be
  // checked at once, without waiting for the real one-second timer.
  if (c == L"modebar-timer") {
    ::SendMessageW(m_modeBar.GetSafeHwnd(), WM_TIMER, CModeBar::kTimerId, 0);
    return 0;
  }
  if (c == L"modebar-cell") {
    if (m_modeBar.m_rows.empty() || arg < 0 || arg > 3) return -1;
    const auto& cell = m_modeBar.m_rows[0][static_cast<size_t>(arg)];
    answer = Hex(cell.crBack) + L"/" + Hex(cell.crText);
    return 0;
  }
  if (c == L"title-tick") {
    if (!m_pTitlePage || !m_pTitlePage->GetSafeHwnd()) return -1;
    // Set before the message goes out, because the timer handler runs inside SendMessageW. The
    // value is static and stays in force after the command.
    CCaldex5Title::s_testNow = arg;
    ::SendMessageW(m_pTitlePage->GetSafeHwnd(), WM_TIMER, m_pTitlePage->m_nTimer, 0);
    return 0;
  }
  if (c == L"title-program") return m_pTitlePage ? (m_pTitlePage->SetProgramNumber(arg), 0) : -1;
  if (c == L"title-block") return m_pTitlePage ? (m_pTitlePage->SetBlockNumber(arg), 0) : -1;
  if (c == L"title-line") return m_pTitlePage ? (m_pTitlePage->SetLineNumber(arg), 0) : -1;
  if (c.compare(0, 5, L"mode:") == 0) {
    const std::wstring m = c.substr(5);
    if (m == L"auto") ShowAutoMode();
    else if (m == L"mdi") ShowMdiMode();
    else if (m == L"jog") ShowJogMode();
    else if (m == L"mpg") ShowMpgMode();
    else if (m == L"inc") ShowIncJogMode();
    else if (m == L"home") ShowHomeMode();
    else if (m == L"edit") ShowEditMode();
    else return -1;
    return 0;
  }
  // "caldex-popup:<title>|<prompt>": arg 1 with input, 2 centred, 4 anchored on the panel itself
  // (else on the program page).
  if (c.compare(0, 13, L"caldex-popup:") == 0) {
    const std::wstring rest = c.substr(13);
    const size_t bar = rest.find(L'|');
    // "Save|Name" gives the title "Save" and the prompt "Name". Without a bar, find returns npos,
    // so the whole text is the title and the prompt is empty.
    const std::wstring title = rest.substr(0, bar), prompt = bar == std::wstring::npos ? L"" : rest.substr(bar + 1);
    // The bits of arg add up: 5 is 4 + 1, a popup with input anchored on the panel. The return
    // value tells whether a popup is open after the call.
    CWnd* anchor = (arg & 4) ? static_cast<CWnd*>(this) : static_cast<CWnd*>(m_pPrgPage);
    OpenPopup(anchor, title.c_str(), prompt.c_str(), (arg & 1) != 0, (arg & 2) != 0);
    return IsPopupOpen() ? 1 : 0;
  }
  if (c == L"key-toggle") {
    CCtrlButtonCustom* key = Key(arg);
    if (!key) return -1;
    key->m_bToggle = true;
    return 0;
  }
  if (c == L"last-release") return static_cast<int>(m_lastRelease);
  // "prg-set:<name>|<text>|<mdi>": what the program page hands cycle start and reset.
  if (c.compare(0, 8, L"prg-set:") == 0 && m_pPrgPage) {
    const std::wstring rest = c.substr(8);
    // For "O1|G0|M30" the bars are at 2 and 5, so the name is "O1", the text the two characters
    // from 3, "G0", and the third part "M30". More bars after the second stay in the third part.
    // When there is no program page the command falls through to -1.
    const size_t a = rest.find(L'|'), b = rest.find(L'|', a + 1);
    m_pPrgPage->SetForTest(rest.substr(0, a), rest.substr(a + 1, b - a - 1), rest.substr(b + 1));
    return 0;
  }
  if (c == L"shift") return m_nShift;
  if (c == L"close-popup") return ClosePopup(), 0;
  if (c == L"input-text") {
    answer = static_cast<const wchar_t*>(GetInputText());
    return 0;
  }
  if (c == L"route-char") return RouteChar(static_cast<wchar_t>(arg)), 0;
  if (c == L"caldex-page") {
    // Sets the index directly and then has ShowPage act on it, so the order of the two lines
    // matters.
    m_nPageIndex = arg;
    ShowPage();
    return 0;
  }
  return -1;
}

// Adds no commands of its own; each one goes to the base class.
int CCaldex5Sys::TestCommand(const std::wstring& c, int arg, std::wstring& answer) {
  return CCaldexSys::TestCommand(c, arg, answer);
}

#endif
