/*
 * Runs the modeless tool magazine dialog: a list of tools, a list of turret stations and an editor
 * for one tool record. The tools themselves live behind the con... functions; a list row's index
 * doubles as the tool or station index in those calls, so rows must keep that order. Clicking a
 * tool loads its record into the editor. Add and Modify go the other way: the typed texts are
 * checked, turned into a ToolRecord, handed over, read back and written to the row. Mounting,
 * readying and removing change the turret and then redraw the station rows. m_nSelectedTool and
 * m_nSelectedStation carry the user's choice from one handler to the next.
 */
#include "tools/DlgToolMagazine.h"

#include <commctrl.h>

#include <algorithm>

#include <controllor.h>

#include "Menus.h"
#include "tools/ToolCommands.h"

namespace {

// ApplyToolType walks this array and the enabled flags of a tool type with one index, so a moved
// entry would enable the wrong control.
const int kEditorEdits[] = {IDC_TM_LENGTH, IDC_TM_WIDTH,  IDC_TM_DIAMETER, IDC_TM_INSLEN,
                            IDC_TM_INSWID, IDC_TM_INSTHICK, IDC_TM_ANGLE};  // in tooled::Field order

std::wstring Lan(const wchar_t* key) { return conSysLoadLanString(key); }

// The editor's edit fields and the texts they hold.
struct EditField {
  int id;
  // A pointer to member lets one table serve both directions: ShowRecord copies the text to the
  // control, EditorNow copies the control back into the text.
  std::wstring tooled::EditorTexts::*text;
};
// Angle, material, type and cutting direction are missing here because they are combo boxes and
// buttons, handled one by one in ShowRecord and EditorNow. A field added here is shown and read
// without more code, but EditorRefused needs its own entry to report a bad value in it.
const EditField kEditFields[] = {
    {IDC_TM_LENGTH, &tooled::EditorTexts::length},      {IDC_TM_WIDTH, &tooled::EditorTexts::width},
    {IDC_TM_DIAMETER, &tooled::EditorTexts::diameter},  {IDC_TM_INSLEN, &tooled::EditorTexts::insertLength},
    {IDC_TM_INSWID, &tooled::EditorTexts::insertWidth}, {IDC_TM_INSTHICK, &tooled::EditorTexts::thickness},
    {IDC_TM_NOSER, &tooled::EditorTexts::noseRadius},   {IDC_TM_FEED, &tooled::EditorTexts::feed},
    {IDC_TM_RPM, &tooled::EditorTexts::rpm},            {IDC_TM_TOOLNO, &tooled::EditorTexts::toolNumber}};

// The returned function holds its own copy of the file name, so it may outlive the argument. A
// missing key gives an empty text and a value is cut after 259 characters. The name should be a
// full path: Windows looks for a bare file name in its own directory.
tooled::Reader ProfileReader(const std::wstring& file) {
  return [file](const wchar_t* section, const wchar_t* key) {
    wchar_t buf[260] = {};
    GetPrivateProfileStringW(section, key, L"", buf, 260, file.c_str());
    return std::wstring(buf);
  };
}

// Null when the file is missing or is no bitmap. The sizes of 0 keep the picture's own size. The
// caller owns the handle.
HBITMAP LoadBitmapFile(const std::wstring& path) {
  return static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// A white image keeps the indices of an image list when a picture file is missing.
HBITMAP BlankBitmap(int cx, int cy) {
  HDC screen = ::GetDC(nullptr);
  // Made from the screen's context, not from the new memory context: that one starts with a
  // monochrome bitmap, and a bitmap compatible with it would be monochrome too.
  HBITMAP bmp = CreateCompatibleBitmap(screen, cx, cy);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT rc = {0, 0, cx, cy};
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The bitmap must leave the context before it is handed on, since a bitmap can be selected into
  // only one context at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return bmp;
}

// Takes over the bitmap: the image list keeps a copy and the handle is deleted here, so the caller
// must not use it again. White pixels become transparent. Returns the new image's index, or -1
// when there is no bitmap or it cannot be added.
int AddImage(CImageList& list, HBITMAP bmp) {
  if (!bmp) return -1;
  int i = ImageList_AddMasked(list.GetSafeHandle(), bmp, RGB(255, 255, 255));
  DeleteObject(bmp);
  return i;
}

// A text is cut after 63 characters; the buffer starts zeroed, so a failed request reads as empty.
std::wstring ComboExText(HWND box, int index) {
  wchar_t buf[64] = {};
  COMBOBOXEXITEMW item{};
  item.mask = CBEIF_TEXT;
  item.iItem = index;
  item.pszText = buf;
  item.cchTextMax = 64;
  ::SendMessageW(box, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return buf;
}

LPARAM ComboExData(HWND box, int index) {
  COMBOBOXEXITEMW item{};
  item.mask = CBEIF_LPARAM;
  item.iItem = index;
  ::SendMessageW(box, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

// The index into m_groupImages. It has to follow the order of the groups array in BuildImages; -1
// marks a group without an image list, for which SetPictureGroup hides the picture.
int ListGroupIndex(tooled::PictureGroup g) {
  switch (g) {
    case tooled::PictureGroup::kPlain: return 0;
    case tooled::PictureGroup::kInner: return 1;
    case tooled::PictureGroup::kDrill: return 2;
    case tooled::PictureGroup::kNeutral: return 3;
    default: return -1;
  }
}

}  // namespace

// The mount menu's commands are absent here because their number depends on the station count;
// OnCommand picks them out by range.
BEGIN_MESSAGE_MAP(CDlgToolMagazine, CDialog)
  ON_NOTIFY(NM_CLICK, IDC_TM_TOOLLIST, OnToolClick)
  ON_NOTIFY(NM_RCLICK, IDC_TM_TOOLLIST, OnToolRightClick)
  ON_NOTIFY(NM_CLICK, IDC_TM_TURRETLIST, OnStationClick)
  ON_NOTIFY(NM_RCLICK, IDC_TM_TURRETLIST, OnStationRightClick)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_TM_TOOLLIST, OnListCustomDraw)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_TM_TURRETLIST, OnListCustomDraw)
  ON_CBN_SELCHANGE(IDC_TM_TYPE, OnTypeChanged)
  ON_CBN_SELCHANGE(IDC_TM_ANGLE, OnAngleChanged)
  ON_BN_CLICKED(IDC_TM_ADD, OnAdd)
  ON_BN_CLICKED(IDC_TM_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_TM_MODIFY, OnModify)
  ON_BN_CLICKED(IDC_TM_MOUNT, OnMount)
  ON_BN_CLICKED(IDC_TM_READY, OnReady)
  ON_BN_CLICKED(IDC_TM_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_TM_REMOVEALL, OnRemoveAll)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CDlgToolMagazine::CDlgToolMagazine() : CDialog(IDD_TOOLMAGAZINE) { m_nStations = conGetTurretStationCount(); }

CDlgToolMagazine::~CDlgToolMagazine() {
  // The window goes first, while its controls can still draw the bitmaps deleted below.
  if (GetSafeHwnd()) DestroyWindow();
  for (HBITMAP* b : {&m_hDirLeft, &m_hDirRight, &m_hPicture})
    if (*b) DeleteObject(*b);
}

// OnInitDialog runs inside this call, so the lists are filled and the window is shown by the time
// it returns.
BOOL CDlgToolMagazine::Create(CWnd* owner) { return CDialog::Create(IDD_TOOLMAGAZINE, owner); }

// The name is appended as it stands and must bring its own leading backslash, as in \ToolList.ini.
std::wstring CDlgToolMagazine::ProgFile(const wchar_t* name) const {
  return std::wstring(conSysGetProgPath()) + name;
}

std::wstring CDlgToolMagazine::ItemText(int id) const {
  wchar_t buf[260] = {};
  ::GetDlgItemTextW(m_hWnd, id, buf, 260);
  return buf;
}

void CDlgToolMagazine::SetItemText(int id, const std::wstring& text) { ::SetDlgItemTextW(m_hWnd, id, text.c_str()); }

BOOL CDlgToolMagazine::OnInitDialog() {
  CDialog::OnInitDialog();
  // Both list objects are tied to their controls before anything else, because the build steps
  // below work through them.
  m_toolList.SubclassDlgItem(IDC_TM_TOOLLIST, this);
  m_turretList.SubclassDlgItem(IDC_TM_TURRETLIST, this);

  // At the right edge of the primary screen, vertically centred.
  CRect rc;
  GetWindowRect(&rc);
  int x = GetSystemMetrics(SM_CXSCREEN) - rc.Width();
  int y = (GetSystemMetrics(SM_CYSCREEN) - rc.Height()) / 2;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

  // ToolList.ini is read once: the columns and materials in the language in force.
  const wchar_t* code = conSysGetLanguageCode();
  // The last argument is true when no language code is set, whether the pointer is null or the
  // text empty.
  m_list = tooled::ReadToolList(ProfileReader(ProgFile(L"\\ToolList.ini")), !code || !*code);
  BuildImages();
  BuildColumns();
  // Needs the images and columns built above: a row refers to its icon by index, and texts can be
  // set only in columns that exist.
  RefreshLists(true);
  FillTypeBox();
  ReplaceCaptions();

  // Must follow ReplaceCaptions, which gives the insert width and angle labels a general caption;
  // this replaces them with the wording for the selected type.
  SetLabels(SelectedType());
  // Shown once built: on a busy machine an earlier show let the empty dialog, in the template's
  // English, stand on the screen for a while.
  ShowWindow(SW_SHOW);
  m_toolList.SetFocus();
  if (m_toolList.GetItemCount() > 0) {
    m_toolList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_toolList.EnsureVisible(0, FALSE);
    // Setting the item state raises no click notification, so the selection is recorded and the
    // tool shown by hand.
    m_nSelectedTool = 0;
    ShowTool(0);
  }
  // FALSE keeps the focus set above; TRUE would let the dialog manager move it to the first
  // control.
  return FALSE;
}

// A type's section is read from the file at the first request and kept in m_angles; later requests
// are answered from there.
const tooled::AngleSection& CDlgToolMagazine::AngleSectionOf(int type) {
  auto it = m_angles.find(type);
  if (it == m_angles.end())
    it = m_angles.emplace(type, tooled::ReadAngleSection(type, ProfileReader(ProgFile(L"\\ToolList.ini")))).first;
  return it->second;
}

void CDlgToolMagazine::BuildImages() {
  m_typeImages.Create(20, 24, ILC_COLOR24 | ILC_MASK, 24, 4);
  // The image index is used as the tool type by FillTypeBox and WriteToolRow, so image n must
  // belong to type n. The capacity of 24 given above is only a start; the list grows by 4 when
  // full.
  for (const std::wstring& icon : m_list.icons) {
    HBITMAP b = LoadBitmapFile(ProgFile((L"\\media\\tools\\" + icon + L".bmp").c_str()));
    AddImage(m_typeImages, b ? b : BlankBitmap(20, 24));
  }
  const tooled::PictureGroup groups[4] = {tooled::PictureGroup::kPlain, tooled::PictureGroup::kInner,
                                          tooled::PictureGroup::kDrill, tooled::PictureGroup::kNeutral};
  for (int g = 0; g < 4; ++g) {
    m_groupImages[g].Create(20, 20, ILC_COLOR24 | ILC_MASK, 8, 4);
    for (const std::wstring& entry : AngleSectionOf(tooled::GroupSourceType(groups[g])).entries) {
      HBITMAP b = LoadBitmapFile(ProgFile(tooled::PictureFile(groups[g], entry, false).c_str()));
      // An entry whose picture cannot be added leaves neither an image nor a name, which keeps
      // m_angleNames and m_drillNames in step with the images of their own groups.
      if (AddImage(m_groupImages[g], b) < 0) continue;
      if (groups[g] == tooled::PictureGroup::kPlain) m_angleNames.push_back(entry);
      if (groups[g] == tooled::PictureGroup::kDrill) m_drillNames.push_back(entry);
    }
  }
  m_stationImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
  // This order fixes the numbers used elsewhere: RefreshStation and MarkReadyStation pass 0 for
  // the ready station and 1 for any other.
  for (UINT id : {IDB_STATION_READY, IDB_STATION, IDB_STATION_SPARE}) {
    HBITMAP b = static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                                LR_CREATEDIBSECTION));
    AddImage(m_stationImages, b ? b : BlankBitmap(16, 16));
  }
  // The buttons only borrow these two bitmaps; the destructor deletes them.
  m_hDirLeft = LoadBitmapFile(ProgFile(L"\\media\\tools\\ctl.bmp"));
  m_hDirRight = LoadBitmapFile(ProgFile(L"\\media\\tools\\ctr.bmp"));
  ::SendDlgItemMessageW(m_hWnd, IDC_TM_DIR_LEFT, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hDirLeft));
  ::SendDlgItemMessageW(m_hWnd, IDC_TM_DIR_RIGHT, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hDirRight));
  ListView_SetImageList(m_toolList.GetSafeHwnd(), m_typeImages.GetSafeHandle(), LVSIL_SMALL);
  ListView_SetImageList(m_turretList.GetSafeHwnd(), m_stationImages.GetSafeHandle(), LVSIL_SMALL);
}

void CDlgToolMagazine::BuildColumns() {
  CRect rc;
  m_toolList.GetClientRect(&rc);
  for (size_t i = 0; i < m_list.columns.size(); ++i) {
    // The fraction is a share of the list's inner width: 0.15 of 600 pixels starts the column at
    // 90, and the next call widens it if the title needs more.
    m_toolList.InsertColumn(static_cast<int>(i), m_list.columns[i].title.c_str(), LVCFMT_LEFT,
                            static_cast<int>(m_list.columns[i].fraction * rc.Width()));
    WidenColumnFor(static_cast<int>(i), m_list.columns[i].title);
  }
  // The type icon alone in the first column.
  if (!m_list.columns.empty() && ListView_GetColumnWidth(m_toolList.GetSafeHwnd(), 0) < 28)
    ListView_SetColumnWidth(m_toolList.GetSafeHwnd(), 0, 28);
  // The entries follow the order of m_list.materials because the editor exchanges a material as
  // its index in this box; a sorted box would break that.
  for (const std::wstring& m : m_list.materials) ::SendDlgItemMessageW(m_hWnd, IDC_TM_MATERIAL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.c_str()));
  ::SendDlgItemMessageW(m_hWnd, IDC_TM_MATERIAL, CB_SETCURSEL, 0, 0);
  // Dragging a header changes only the order on screen. The column indexes stay as inserted, so
  // WriteToolRow still reaches the right cells.
  m_toolList.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT |
                              LVS_EX_DOUBLEBUFFER);

  m_turretList.GetClientRect(&rc);
  const struct { const wchar_t* key; int percent; } cols[] = {
      {nullptr, 12}, {L"TOOLDLG_TOOLSN", 21}, {L"TOOLDLG_TOOLNO", 21}, {L"TOOLDLG_TYPE", 47}};
  // The percentages add up to 101, which is why the last width is capped. At 300 pixels the first
  // three take 36, 63 and 63; 47 percent would be 141, but only 138 are left.
  int used = 0;
  for (int i = 0; i < 4; ++i) {
    // The last column takes what is left, so the four never need a horizontal scroll bar.
    int width = i < 3 ? rc.Width() * cols[i].percent / 100 : std::min(rc.Width() * cols[i].percent / 100, rc.Width() - used);
    used += width;
    m_turretList.InsertColumn(i, cols[i].key ? Lan(cols[i].key).c_str() : L"", LVCFMT_LEFT, width);
  }
  m_turretList.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
}

void CDlgToolMagazine::FillTypeBox() {
  HWND box = ::GetDlgItem(m_hWnd, IDC_TM_TYPE);
  ::SendMessageW(box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_typeImages.GetSafeHandle()));
  int widest = 0;
  HDC dc = ::GetDC(box);
  // The texts are measured in the box's own font. It belongs to the box, so it is put back out of
  // the context afterwards and not deleted.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
  int n = conToolMagTypeCount();
  for (int i = 0; i < n; ++i) {
    std::wstring text = conToolMagGetToolTypeText(&i);
    // Skipping types without a text makes positions and types differ: if type 3 has none, type 4
    // stands at position 3. The type is therefore stored as item data, and SelectedType reads it
    // from there.
    if (text.empty()) continue;
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_LPARAM;
    // An index of -1 appends the item at the end.
    item.iItem = -1;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.iImage = item.iSelectedImage = item.iOverlay = i;
    item.lParam = i;
    ::SendMessageW(box, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SIZE sz{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
    widest = std::max(widest, static_cast<int>(sz.cx));
  }
  SelectObject(dc, old);
  ::ReleaseDC(box, dc);
  ::SendMessageW(box, CB_SETITEMHEIGHT, 0, 24);
  ::SendMessageW(box, CB_SETDROPPEDWIDTH, widest + 20 + 26, 0);
  ::SendMessageW(box, CB_SETCURSEL, 0, 0);
  // Selecting an entry by message raises no selection change notification, so the editor's fields
  // are set for the first type here.
  ApplyToolType(SelectedType());
}

void CDlgToolMagazine::ReplaceCaptions() {
  SetWindowText(Lan(L"TOOLDLG_TITLE").c_str());
  const struct { int id; const wchar_t* key; } captions[] = {
      {IDC_TM_GROUP_MANAGE, L"TOOLDLG_TITLE"}, {IDC_TM_GROUP_TOOL, L"TOOLDLG_TOOL"},
      {IDC_TM_LABEL_TYPE, L"TOOLDLG_TYPE"},     {IDC_TM_LABEL_LENGTH, L"TOOLDLG_LEN"},
      {IDC_TM_LABEL_WIDTH, L"TOOLDLG_WID"},     {IDC_TM_LABEL_DIAMETER, L"TOOLDLG_DIA"},
      {IDC_TM_GROUP_INSERT, L"TOOLDLG_INSERT"}, {IDC_TM_LABEL_INSLEN, L"TOOLDLG_INSTLEN"},
      {IDC_TM_LABEL_INSWID, L"TOOLDLG_INSTWID"}, {IDC_TM_LABEL_INSTHICK, L"TOOLDLG_INSTTHICK"},
      {IDC_TM_LABEL_ANGLE, L"TOOLDLG_INSTANGLE"}, {IDC_TM_MOUNT, L"TOOLDLG_MOUNT"},
      {IDC_TM_READY, L"TOOLDLG_READY"},         {IDC_TM_MODIFY, L"TOOLDLG_MODIFY"},
      {IDC_TM_LABEL_TOOLNO, L"TOOLDLG_TOOLNO"}, {IDC_TM_GROUP_TURRET, L"TOOLDLG_TURRET"},
      {IDC_TM_NOSER_LABEL, L"TOOLDLG_NOSER"},   {IDC_TM_MATERIAL_LABEL, L"TOOLDLG_MATERIAL"},
      {IDC_TM_FEED_LABEL, L"TOOLDLG_FEED"},     {IDC_TM_RPM_LABEL, L"TOOLDLG_RPM"},
      {IDC_TM_ADD, L"TOOLDLG_ADD"},             {IDC_TM_DELETE, L"TOOLDLG_DEL"},
      {IDC_TM_REMOVEALL, L"TOOLDLG_RMVALL"},    {IDC_TM_REMOVE, L"APP_MENU_REMOVETL"},
      {IDOK, L"DLL_UPDATE_OK"},                 {IDCANCEL, L"DLL_UPDATE_EXIT"}};
  for (const auto& c : captions) SetItemText(c.id, Lan(c.key));
}

// ---- lists -----------------------------------------------------------------------------

void CDlgToolMagazine::WriteToolRow(int index, const ToolRecord& r, bool insert) {
  // The con... functions take their arguments by pointer, so the type is copied into an int of its
  // own.
  int type = r.type;
  std::wstring typeText = conToolMagGetToolTypeText(&type);
  std::vector<std::wstring> texts = tooled::ToolRowTexts(r, typeText, m_list.materials, m_list.columns.size());
  LVITEMW item{};
  item.mask = LVIF_IMAGE | LVIF_TEXT;
  item.iItem = index;
  item.iImage = r.type;
  item.pszText = const_cast<wchar_t*>(L"");
  if (insert) m_toolList.InsertItem(&item);
  else m_toolList.SetItem(&item);
  // Starts at 1: column 0 shows only the type icon, so texts[0] is not written.
  for (size_t c = 1; c < texts.size(); ++c) {
    m_toolList.SetItemText(index, static_cast<int>(c), texts[c].c_str());
    WidenColumnFor(static_cast<int>(c), texts[c]);
  }
}

// A column never cuts its title or a value: it is widened (never narrowed) to what they need; the
// list then scrolls sideways.
void CDlgToolMagazine::WidenColumnFor(int column, const std::wstring& text) {
  HWND list = m_toolList.GetSafeHwnd();
  if (list == nullptr || text.empty()) return;
  // The measured width covers the letters only; 14 pixels are added for the cell's margins. A text
  // of 60 pixels needs 74: a column of 70 grows to 74, one of 90 stays.
  const int need = ListView_GetStringWidth(list, text.c_str()) + 14;
  if (ListView_GetColumnWidth(list, column) < need) ListView_SetColumnWidth(list, column, need);
}

// The selected row keeps the selection colours while another control has the focus: the list's
// own unfocused colour is the dialog's face colour, which shows no selection at all.
void CDlgToolMagazine::OnListCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  // The control asks in stages. Unless the first answer requests item notifications, the row stage
  // below is never reported and no row gets its colours.
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
  } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    const int row = static_cast<int>(cd->nmcd.dwItemSpec);
    // The state is asked of the sending list, because this handler serves both the tool list and
    // the turret list.
    if (ListView_GetItemState(cd->nmcd.hdr.hwndFrom, row, LVIS_SELECTED) & LVIS_SELECTED) {
      cd->clrText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
      cd->clrTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
      // Drawn as an unselected row in those colours, so the list's own focus colours stay out.
      cd->nmcd.uItemState &= ~(CDIS_SELECTED | CDIS_FOCUS);
      *pResult = CDRF_NEWFONT;
    }
  }
}

// With insert set, the rows are created for the first time; otherwise existing rows are rewritten
// in place and only the difference in number is added or removed.
void CDlgToolMagazine::RefreshLists(bool insert) {
  int count = conToolGetToolCount();
  // A tool file read with another number of tools must not leave stale rows or miss new ones.
  while (!insert && m_toolList.GetItemCount() > count) m_toolList.DeleteItem(m_toolList.GetItemCount() - 1);
  for (int i = 0; i < count; ++i) {
    ToolRecord r{};
    conToolGetToolInfo(&i, &r);
    // With 5 rows on screen and 7 tools, rows 0 to 4 are overwritten and 5 and 6 inserted. The row
    // count is asked anew for each tool because it grows during the loop.
    WriteToolRow(i, r, insert || i >= m_toolList.GetItemCount());
  }
  // A selection past the new end would name a tool that no longer exists.
  if (m_nSelectedTool >= count) m_nSelectedTool = -1;
  m_nMarkedStation = -1;
  for (int s = 0; s < m_nStations; ++s) {
    RefreshStation(insert, s);
    ToolRecord r{};
    const TurretHolder st{static_cast<uint8_t>(s)};
    // Remembers which row carries the ready image, so MarkReadyStation can take it off later. If
    // several stations reported ready, the last would be kept.
    if (conTurretGetToolInfo2(&st, &r)) m_nMarkedStation = s;
  }
}

void CDlgToolMagazine::RefreshStation(bool insert, int station) {
  // The station travels as one byte, so larger numbers are kept out before the cast could wrap
  // them.
  if (station < 0 || station >= 255) return;
  ToolRecord r{};
  const TurretHolder st{static_cast<uint8_t>(station)};
  // The return value tells whether this station is the ready one; the record tells which tool it
  // holds. A tool number below 1 means an empty station, and that is also what the zeroed record
  // shows if the call fills in nothing.
  bool ready = conTurretGetToolInfo2(&st, &r);
  if (insert) m_turretList.InsertItem(station, L"", ready ? 0 : 1);
  SetStationImage(station, ready ? 0 : 1);
  // Stations count from 0 in the code and from 1 on the screen.
  m_turretList.SetItemText(station, 1, std::to_wstring(station + 1).c_str());
  int type = r.type;
  m_turretList.SetItemText(station, 2, r.toolNumber >= 1 ? std::to_wstring(r.toolNumber).c_str() : L"");
  m_turretList.SetItemText(station, 3, r.toolNumber >= 1 ? conToolMagGetToolTypeText(&type) : L"");
}

// Used after a tool is changed or deleted, since a station row repeats the number and type of the
// tool mounted there.
void CDlgToolMagazine::RefreshTurret() {
  for (int s = 0; s < m_nStations; ++s) RefreshStation(false, s);
}

void CDlgToolMagazine::SetStationImage(int row, int image) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = image;
  m_turretList.SetItem(&item);
}

void CDlgToolMagazine::MarkReadyStation(int station) {
  // The old mark is cleared before the new one is set. When the same station is made ready again,
  // its image goes to 1 and then back to 0; in the opposite order it would end unmarked.
  if (m_nMarkedStation >= 0) SetStationImage(m_nMarkedStation, 1);
  ToolRecord r{};
  const TurretHolder st{static_cast<uint8_t>(station)};
  // Asks for the station's real state instead of assuming that it is ready.
  SetStationImage(station, conTurretGetToolInfo2(&st, &r) ? 0 : 1);
  m_nMarkedStation = station;
}

// ---- editor ----------------------------------------------------------------------------

int CDlgToolMagazine::SelectedType() const {
  HWND box = ::GetDlgItem(m_hWnd, IDC_TM_TYPE);
  int sel = static_cast<int>(::SendMessageW(box, CB_GETCURSEL, 0, 0));
  // Returns the type stored with the entry, not its position; without a selection, type 0.
  return sel < 0 ? 0 : static_cast<int>(ComboExData(box, sel));
}

// Compares whole texts and returns the first match, or -1 when no entry has this text.
int CDlgToolMagazine::ComboExFind(int id, const std::wstring& text) const {
  HWND box = ::GetDlgItem(m_hWnd, id);
  int n = static_cast<int>(::SendMessageW(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (ComboExText(box, i) == text) return i;
  return -1;
}

// Fits the controls to a tool type without filling in values. When the type uses the angle list,
// the list is rebuilt and its first entry selected, so a record's own angle has to be selected
// after this call.
void CDlgToolMagazine::ApplyToolType(int type) {
  m_nCurrentType = type;
  tooled::FieldStates s = tooled::StatesOfType(type);
  for (int f = 0; f < tooled::kFieldCount; ++f) ::EnableWindow(::GetDlgItem(m_hWnd, kEditorEdits[f]), s.enabled[f]);
  for (int id : {IDC_TM_NOSER, IDC_TM_NOSER_LABEL}) {
    ::ShowWindow(::GetDlgItem(m_hWnd, id), s.noseRadius ? SW_SHOW : SW_HIDE);
    ::EnableWindow(::GetDlgItem(m_hWnd, id), s.noseRadius);
  }
  for (int id : {IDC_TM_DIR_LEFT, IDC_TM_DIR_RIGHT}) ::ShowWindow(::GetDlgItem(m_hWnd, id), s.cutDirection ? SW_SHOW : SW_HIDE);
  if (s.enabled[tooled::kAngleList]) FillAngleList(type);
}

void CDlgToolMagazine::FillAngleList(int type) {
  HWND box = ::GetDlgItem(m_hWnd, IDC_TM_ANGLE);
  ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
  const tooled::AngleSection& a = AngleSectionOf(type);
  // A section without pictures takes the image list off the box. For one with pictures, ShowTool
  // and OnTypeChanged attach the right list afterwards through SetPictureGroup.
  if (!a.images) ::SendMessageW(box, CBEM_SETIMAGELIST, 0, 0);
  for (size_t i = 0; i < a.entries.size(); ++i) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT;
    if (a.images) {
      item.mask |= CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY;
      item.iImage = item.iSelectedImage = item.iOverlay = static_cast<int>(i);
    }
    item.iItem = -1;
    item.pszText = const_cast<wchar_t*>(a.entries[i].c_str());
    ::SendMessageW(box, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  ::SendMessageW(box, CB_SETITEMHEIGHT, 0, 24);
  ::SendMessageW(box, CB_SETCURSEL, 0, 0);
}

// Unlike the angle sections, the defaults are not kept in memory: the file is read again at each
// call.
void CDlgToolMagazine::ReadToolDefaults(int type, ToolRecord* record) {
  *record = tooled::ReadToolDefaults(type, ProfileReader(ProgFile(L"\\ToolDefaultValue.ini")));
}

void CDlgToolMagazine::SetLabels(int type) {
  tooled::Labels l = tooled::LabelsOfType(type);
  SetItemText(IDC_TM_LABEL_INSWID, Lan(l.insertWidth));
  // An empty caption name leaves the angle label as it is.
  if (*l.angle) SetItemText(IDC_TM_LABEL_ANGLE, Lan(l.angle));
}

// Expects the angle list of the record's type to be in place already. An angle not found in it
// falls back to the first entry.
void CDlgToolMagazine::ShowRecord(const ToolRecord& r) {
  tooled::EditorTexts e = tooled::ShowRecord(r);
  for (const EditField& f : kEditFields) SetItemText(f.id, e.*f.text);
  int angle = ComboExFind(IDC_TM_ANGLE, e.angle);
  ::SendDlgItemMessageW(m_hWnd, IDC_TM_ANGLE, CB_SETCURSEL, angle < 0 ? 0 : angle, 0);
  ::SendDlgItemMessageW(m_hWnd, IDC_TM_MATERIAL, CB_SETCURSEL, e.material, 0);
  ::CheckDlgButton(m_hWnd, IDC_TM_DIR_LEFT, e.secondDirection ? BST_UNCHECKED : BST_CHECKED);
  ::CheckDlgButton(m_hWnd, IDC_TM_DIR_RIGHT, e.secondDirection ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgToolMagazine::ShowTool(int index) {
  ToolRecord r{};
  conToolGetToolInfo(&index, &r);
  HWND box = ::GetDlgItem(m_hWnd, IDC_TM_TYPE);
  int n = static_cast<int>(::SendMessageW(box, CB_GETCOUNT, 0, 0)), entry = 0;
  for (int i = 0; i < n; ++i)
    if (ComboExData(box, i) == r.type) entry = i;
  ::SendMessageW(box, CB_SETCURSEL, entry, 0);
  // The type is read back from the box instead of taken from the record: if the record's type has
  // no entry, the first entry is shown and the editor has to match that one.
  int type = SelectedType();
  ApplyToolType(type);
  // The search must come after ApplyToolType, or it would look through the angles of the type
  // shown before.
  int angle = ComboExFind(IDC_TM_ANGLE, tooled::AngleEntryText(r.insertAngle));
  SetPictureGroup(type, angle < 0 ? 0 : angle);
  SetLabels(type);
  // Comes last because ApplyToolType has reset the angle box to its first entry; this selects the
  // record's angle again.
  ShowRecord(r);
}

tooled::EditorTexts CDlgToolMagazine::EditorNow() const {
  tooled::EditorTexts e;
  for (const EditField& f : kEditFields) e.*f.text = ItemText(f.id);
  int angle = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_TM_ANGLE, CB_GETCURSEL, 0, 0));
  // Without a selected angle the text keeps its initial value. The material has no such check and
  // is -1 when nothing is selected.
  if (angle >= 0) e.angle = ComboExText(::GetDlgItem(m_hWnd, IDC_TM_ANGLE), angle);
  e.material = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_TM_MATERIAL, CB_GETCURSEL, 0, 0));
  e.type = SelectedType();
  e.secondDirection = ::IsDlgButtonChecked(m_hWnd, IDC_TM_DIR_RIGHT) == BST_CHECKED;
  return e;
}

// Converts without checking, so OnAdd and OnModify call EditorRefused first.
void CDlgToolMagazine::ReadEditor(ToolRecord* record) { *record = tooled::ReadEditor(EditorNow()); }

// True means the caller must stop. The user has then been shown the bad value, and the focus is in
// its field with the text selected for retyping.
bool CDlgToolMagazine::EditorRefused() {
  const tooled::Entry bad = tooled::FirstBadEntry(EditorNow());
  if (bad == tooled::Entry::kNone) return false;
  const struct { tooled::Entry entry; int edit, label; } places[] = {
      {tooled::Entry::kLength, IDC_TM_LENGTH, IDC_TM_LABEL_LENGTH},
      {tooled::Entry::kWidth, IDC_TM_WIDTH, IDC_TM_LABEL_WIDTH},
      {tooled::Entry::kDiameter, IDC_TM_DIAMETER, IDC_TM_LABEL_DIAMETER},
      {tooled::Entry::kInsertLength, IDC_TM_INSLEN, IDC_TM_LABEL_INSLEN},
      {tooled::Entry::kInsertWidth, IDC_TM_INSWID, IDC_TM_LABEL_INSWID},
      {tooled::Entry::kThickness, IDC_TM_INSTHICK, IDC_TM_LABEL_INSTHICK},
      {tooled::Entry::kNoseRadius, IDC_TM_NOSER, IDC_TM_NOSER_LABEL},
      {tooled::Entry::kFeed, IDC_TM_FEED, IDC_TM_FEED_LABEL},
      {tooled::Entry::kRpm, IDC_TM_RPM, IDC_TM_RPM_LABEL},
      {tooled::Entry::kToolNumber, IDC_TM_TOOLNO, IDC_TM_LABEL_TOOLNO}};
  for (const auto& p : places) {
    if (p.entry != bad) continue;
    // The label as the user sees it (some follow the tool type) and what was typed.
    AfxMessageBox((Lan(L"TOOLDLG_BADVALUE") + L"\n" + ItemText(p.label) + L": \"" + ItemText(p.edit) + L"\"").c_str(),
                  MB_OK | MB_ICONWARNING);
    ::SetFocus(::GetDlgItem(m_hWnd, p.edit));
    ::SendDlgItemMessageW(m_hWnd, p.edit, EM_SETSEL, 0, -1);
  }
  // A bad entry without a line in the table above still refuses the edit, only without a message.
  return true;
}

void CDlgToolMagazine::SetPictureGroup(int type, int entry) {
  // Kept for OnAngleChanged, which does nothing for a type without pictures.
  m_group = tooled::GroupOfType(type);
  int g = ListGroupIndex(m_group);
  if (g < 0) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_TM_PICTURE), SW_HIDE);
    return;
  }
  ::SendDlgItemMessageW(m_hWnd, IDC_TM_ANGLE, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_groupImages[g].GetSafeHandle()));
  ShowInsertPicture(entry, type);
}

void CDlgToolMagazine::ShowInsertPicture(int entry, int type) {
  tooled::PictureGroup g = tooled::GroupOfType(type);
  // Only the drill group has names of its own; the other groups look up their picture files by the
  // names collected from the plain group.
  const std::vector<std::wstring>& names = g == tooled::PictureGroup::kDrill ? m_drillNames : m_angleNames;
  HWND pic = ::GetDlgItem(m_hWnd, IDC_TM_PICTURE);
  HBITMAP b = nullptr;
  // The entry may be -1 when nothing is selected. No bitmap is loaded then, and the picture is
  // hidden below.
  if (g != tooled::PictureGroup::kNone && entry >= 0 && entry < static_cast<int>(names.size()))
    b = LoadBitmapFile(ProgFile(tooled::PictureFile(g, names[static_cast<size_t>(entry)], true).c_str()));
  HBITMAP old = reinterpret_cast<HBITMAP>(::SendMessageW(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b)));
  // Deleted only now that the control holds the new bitmap, so it never draws a deleted one. The
  // handle the control gave back is usually this same one, and the next line's comparison prevents
  // a second delete.
  if (m_hPicture) DeleteObject(m_hPicture);
  if (old && old != m_hPicture) DeleteObject(old);
  m_hPicture = b;
  ::ShowWindow(pic, b ? SW_SHOW : SW_HIDE);
}

// Also false while the whole dialog is hidden, because Windows counts a control as visible only if
// its parents are.
bool CDlgToolMagazine::InsertPictureShown() const {
  return ::IsWindowVisible(::GetDlgItem(m_hWnd, IDC_TM_PICTURE)) != FALSE;
}

// Choosing a type replaces what was typed with that type's defaults. The selected tool itself
// stays unchanged until Modify is pressed.
void CDlgToolMagazine::OnTypeChanged() {
  int type = SelectedType();
  ApplyToolType(type);
  ToolRecord r{};
  ReadToolDefaults(type, &r);
  SetLabels(type);
  // Set after the defaults are read, so for this type these two values win over the file's.
  if (type == CON_TOOL_SETTER) {
    r.length = 100;
    r.diameter = 8;
  }
  ShowRecord(r);
  // Read after ShowRecord has selected the default angle, so the picture belongs to the angle
  // shown.
  int angle = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_TM_ANGLE, CB_GETCURSEL, 0, 0));
  SetPictureGroup(type, angle < 0 ? 0 : angle);
}

void CDlgToolMagazine::OnAngleChanged() {
  if (m_group == tooled::PictureGroup::kNone) return;
  ShowInsertPicture(static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_TM_ANGLE, CB_GETCURSEL, 0, 0)), SelectedType());
}

// ---- tool list -------------------------------------------------------------------------

void CDlgToolMagazine::OnToolClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* a = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  LVHITTESTINFO hit{};
  hit.pt = a->ptAction;
  // The hit test accepts any column of the row. A click beside the rows gives -1, which clears the
  // selection but leaves the editor's texts alone.
  m_nSelectedTool = m_toolList.SubItemHitTest(&hit);
  if (m_nSelectedTool >= 0) ShowTool(m_nSelectedTool);
  *pResult = 0;
}

void CDlgToolMagazine::OnToolRightClick(NMHDR* pNMHDR, LRESULT* pResult) {
  // Selects the clicked tool first, because MountOn takes the tool from m_nSelectedTool.
  OnToolClick(pNMHDR, pResult);
  if (m_nSelectedTool >= 0) {
    CPoint pt;
    GetCursorPos(&pt);
    ShowMenuAt(BuildMountMenu(), pt);
  }
}

// Position i holds the number of tool i; OnModify relies on this when it passes the index of the
// tool being changed.
std::vector<int> CDlgToolMagazine::ToolNumbers() const {
  std::vector<int> numbers;
  for (int i = 0, n = conToolGetToolCount(); i < n; ++i) {
    ToolRecord t{};
    conToolGetToolInfo(&i, &t);
    numbers.push_back(t.toolNumber);
  }
  return numbers;
}

void CDlgToolMagazine::OnAdd() {
  if (EditorRefused()) return;
  ToolRecord r{};
  ReadEditor(&r);
  // Two tools with one number could not be told apart on the turret or in a program's T word.
  r.toolNumber = tooled::FreeToolNumber(r.toolNumber, ToolNumbers());
  // A result of 0 means that no number is free.
  if (r.toolNumber == 0) {
    AfxMessageBox(Lan(L"TOOLDLG_NOFREENUMBER").c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  if (!conToolAppendTool(&r)) return;
  // Relies on a new tool being appended at the end, which also gives its row the matching index.
  int index = conToolGetToolCount() - 1;
  ToolRecord stored{};
  conToolGetToolInfo(&index, &stored);
  // The number may differ from the one typed, if that one was already in use.
  SetItemText(IDC_TM_TOOLNO, std::to_wstring(stored.toolNumber));
  WriteToolRow(index, stored, true);
  m_toolList.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_toolList.EnsureVisible(index, FALSE);
  m_nSelectedTool = index;
}

void CDlgToolMagazine::OnDelete() {
  if (toolcmd::RefusedDuringRun()) return;
  int index = m_nSelectedTool;
  if (!conToolDelTool(&index)) return;
  m_toolList.DeleteItem(index);
  // The deleted tool may have been shown at a station.
  RefreshTurret();
  // The following tools have moved up: after deleting tool 3, the former tool 4 has index 3, and a
  // second press of Delete would take it unasked.
  m_nSelectedTool = -1;
}

void CDlgToolMagazine::OnModify() {
  int index = m_nSelectedTool;
  if (EditorRefused()) return;
  ToolRecord r{};
  ReadEditor(&r);
  // The tool's own index is passed along so that keeping its number unchanged is not taken for a
  // duplicate.
  if (index >= 0 && tooled::NumberTakenByAnother(r.toolNumber, index, ToolNumbers())) {
    AfxMessageBox((Lan(L"TOOLDLG_NUMBERTAKEN") + L" " + std::to_wstring(r.toolNumber)).c_str(), MB_OK | MB_ICONWARNING);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_TM_TOOLNO));
    ::SendDlgItemMessageW(m_hWnd, IDC_TM_TOOLNO, EM_SETSEL, 0, -1);
    return;
  }
  if (!conToolModifyTool(&index, &r)) return;
  // Read back so that the row shows what was stored, not what was typed.
  ToolRecord stored{};
  conToolGetToolInfo(&index, &stored);
  WriteToolRow(index, stored, false);
  RefreshTurret();
}

// The caller owns the menu and passes it to ShowMenuAt, which destroys it.
HMENU CDlgToolMagazine::BuildMountMenu() const {
  HMENU menu = CreatePopupMenu();
  std::wstring sn = Lan(L"TOOLDLG_TOOLSN"), tn = Lan(L"TOOLDLG_TOOLNO");
  for (int k = 0; k < m_nStations; ++k) {
    ToolRecord r{};
    const TurretHolder st{static_cast<uint8_t>(k)};
    conTurretGetToolInfo2(&st, &r);
    std::wstring text = tooled::MountItemText(sn, k + 1, tn, r.toolNumber);
    // The command id carries the station, and OnCommand subtracts the same base to get it back. A
    // check mark shows that a tool is already mounted there.
    AppendMenuW(menu, MF_STRING | (r.toolNumber >= 1 ? MF_CHECKED : 0), ID_TM_MOUNT_FIRST + k, text.c_str());
  }
  return menu;
}

void CDlgToolMagazine::ShowMenuAt(HMENU menu, CPoint screen) {
  UINT id = AfxTrackPopupMenu(menu, screen.x, screen.y, m_hWnd, nullptr);
  DestroyMenu(menu);
  // Sent with a zero lParam, by which OnCommand knows a menu choice. An id of 0 means that the
  // menu was closed without one.
  if (id) SendMessage(WM_COMMAND, id, 0);
}

void CDlgToolMagazine::OnMount() {
  CRect rc;
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_TM_MOUNT), &rc);
  ShowMenuAt(BuildMountMenu(), CPoint(rc.left, rc.bottom));
}

void CDlgToolMagazine::MountOn(int station) {
  if (m_nSelectedTool < 0) {
    AfxMessageBox(Lan(L"TOOLDLG_SELTOOL").c_str(), MB_OK);
    return;
  }
  if (toolcmd::RefusedDuringRun()) return;
  int tool = m_nSelectedTool;
  // This call counts stations from 1, unlike TurretHolder, which is filled from 0 in this dialog:
  // station 0 is passed as 1.
  uint8_t st = static_cast<uint8_t>(station + 1), flag = 1;
  if (!conPutToolNoMesh(&tool, &st, &flag)) return;
  RefreshStation(false, station);
}

BOOL CDlgToolMagazine::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // A notification from a control carries its window handle in lParam, so a zero limits this to
  // menu commands. With 12 stations, the twelve ids from ID_TM_MOUNT_FIRST on are taken.
  if (lParam == 0 && id >= ID_TM_MOUNT_FIRST && id < ID_TM_MOUNT_FIRST + static_cast<UINT>(m_nStations)) {
    MountOn(static_cast<int>(id - ID_TM_MOUNT_FIRST));
    return TRUE;
  }
  if (lParam == 0 && id == ID_TM_READY) {
    OnReady();
    return TRUE;
  }
  if (lParam == 0 && id == ID_TM_REMOVE) {
    OnRemove();
    return TRUE;
  }
  if (lParam == 0 && id == ID_TM_REMOVEALL) {
    OnRemoveAll();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// ---- turret list -----------------------------------------------------------------------

void CDlgToolMagazine::OnStationClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* a = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  LVHITTESTINFO hit{};
  hit.pt = a->ptAction;
  m_nSelectedStation = m_turretList.SubItemHitTest(&hit);
  // A click on the icon in the first column makes the station ready at once; elsewhere in the row
  // it only selects. The flags and column tested here were filled in by the hit test above.
  if (m_nSelectedStation >= 0 && hit.iSubItem == 0 && (hit.flags & LVHT_ONITEMICON)) OnReady();
  *pResult = 0;
}

void CDlgToolMagazine::OnStationRightClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* a = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  LVHITTESTINFO hit{};
  hit.pt = a->ptAction;
  m_nSelectedStation = m_turretList.SubItemHitTest(&hit);
  *pResult = 0;
  CMenu menu;
  BuildTurretMenu(menu);
  CPoint pt;
  GetCursorPos(&pt);
  // Detach gives up the handle, because ShowMenuAt destroys the menu and the CMenu destructor
  // would otherwise do so again.
  ShowMenuAt(menu.Detach(), pt);
}

void CDlgToolMagazine::OnReady() {
  if (toolcmd::RefusedDuringRun()) return;
  int station = m_nSelectedStation;
  const TurretHolder holder{static_cast<uint8_t>(station)};
  // The mark moves only when the call succeeds; otherwise the old ready station stays marked.
  if (conTurretToolReady(&holder)) MarkReadyStation(station);
}

void CDlgToolMagazine::OnRemove() {
  if (toolcmd::RefusedDuringRun()) return;
  int station = m_nSelectedStation;
  uint8_t one = 0;
  const TurretHolder holder{static_cast<uint8_t>(station)};
  if (conRemoveTool(&holder, &one)) RefreshStation(false, station);
}

void CDlgToolMagazine::OnRemoveAll() {
  if (toolcmd::RefusedDuringRun()) return;
  for (int k = 0; k < m_nStations; ++k) {
    uint8_t zero = 0;
    const TurretHolder holder{static_cast<uint8_t>(k)};
    // The result is not used: a station that refuses does not stop the loop, and its row is
    // redrawn from the actual state.
    conRemoveTool(&holder, &zero);
    RefreshStation(false, k);
  }
}

// The base class would end the dialog, which suits only a modal one. Hiding keeps the window with
// its lists and selection for the next time it is shown.
void CDlgToolMagazine::OnOK() { ShowWindow(SW_HIDE); }
void CDlgToolMagazine::OnCancel() { ShowWindow(SW_HIDE); }
// Left empty to end the message here; default handling would pass it on to the parent window.
void CDlgToolMagazine::OnContextMenu(CWnd*, CPoint) {}
