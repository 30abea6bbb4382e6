// The tool magazine dialog under Wine, opened as the 3-D overlay opens it and driven through its
// real controls (type box selections, typed fields, button clicks, mouse clicks on the turret
// list, mount menu choices), checked against the controller core's tool records.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <afx.h>
#include <controllor.h>
#include <controllor_test.h>

#include "testsupport.h"
#include "tools/DlgToolMagazine.h"

namespace {

void CopyTree(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((from + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) CopyTree(from + L"\\" + name, to + L"\\" + name);
    else CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

// What a user would pick from the next popup menu, and the menus that were shown.
struct MenuPick {
  UINT answer = 0;
  std::vector<std::wstring> items;
  std::vector<bool> checked;
} g_menu;

UINT PickFromMenu(HMENU menu, POINT, HWND, void*) {
  g_menu.items.clear();
  g_menu.checked.clear();
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t buf[128] = {};
    GetMenuStringW(menu, i, buf, 128, MF_BYPOSITION);
    g_menu.items.push_back(buf);
    g_menu.checked.push_back((GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED) != 0);
  }
  return g_menu.answer;
}

std::vector<std::wstring> g_boxes;
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT, void*) {
  g_boxes.push_back(text);
  return IDOK;
}

class ToolMagazine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring dir = testsupport::ScratchDir(L"tool_magazine");
    std::wstring stage = testsupport::StageDir();
    CopyFileW((stage + L"\\ToolList.ini").c_str(), (dir + L"\\ToolList.ini").c_str(), FALSE);
    CopyFileW((stage + L"\\ToolDefaultValue.ini").c_str(), (dir + L"\\ToolDefaultValue.ini").c_str(), FALSE);
    CopyTree(stage + L"\\language", dir + L"\\language");
    CopyTree(stage + L"\\media", dir + L"\\media");
    CreateDirectoryW((dir + L"\\ncdata").c_str(), nullptr);
    conTestSetProgPath(dir.c_str());
    conTestSetMachineKind(0);
    conSysInitializeSysController();
    uint32_t word = 0x4C415448;
    ASSERT_TRUE(conInitializeController(&word));
    ASSERT_TRUE(conToolCreateToolMag(L"Tool.ini"));
    AfxSetPopupMenuHook(PickFromMenu);
    AfxSetMessageBoxHook(RecordBox);
    g_boxes.clear();
    dlg_ = new CDlgToolMagazine;
    ASSERT_TRUE(dlg_->Create(nullptr));
    testsupport::PumpMessages();
  }
  void TearDown() override {
    delete dlg_;
    AfxSetPopupMenuHook(nullptr);
    AfxSetMessageBoxHook(nullptr);
    conQuitControllerThreads();
    conUninitializeController();
    conSysUninitializeSysController();
  }

  HWND Item(int id) { return ::GetDlgItem(dlg_->GetSafeHwnd(), id); }
  void Type(int id, const wchar_t* text) { SetWindowTextW(Item(id), text); }
  void Click(int id) {
    SendMessageW(Item(id), BM_CLICK, 0, 0);
    testsupport::PumpMessages();
  }
  // Selects the type box entry of a tool type as a user's choice does (selection + notification).
  void ChooseType(int type) {
    HWND box = Item(IDC_TM_TYPE);
    int n = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      COMBOBOXEXITEMW item{};
      item.mask = CBEIF_LPARAM;
      item.iItem = i;
      SendMessageW(box, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      if (item.lParam != type) continue;
      SendMessageW(box, CB_SETCURSEL, i, 0);
      SendMessageW(dlg_->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_TM_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
      testsupport::PumpMessages();
      return;
    }
    FAIL() << "no type box entry for type " << type;
  }
  std::wstring Text(int id) {
    wchar_t buf[128] = {};
    GetWindowTextW(Item(id), buf, 128);
    return buf;
  }
  std::wstring ListText(int id, int row, int col) {
    wchar_t buf[128] = {};
    ListView_GetItemText(Item(id), row, col, buf, 128);
    return buf;
  }
  int RowImage(int id, int row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    ListView_GetItem(Item(id), &item);
    return item.iImage;
  }
  // A real left click on a list row, at its icon or its text.
  void ClickRow(int id, int row, bool onIcon) {
    RECT rc{};
    ListView_GetItemRect(Item(id), row, &rc, onIcon ? LVIR_ICON : LVIR_LABEL);
    LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    SendMessageW(Item(id), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Item(id), WM_LBUTTONUP, 0, at);
    testsupport::PumpMessages();
  }
  ToolRecord Tool(int index) {
    ToolRecord r{};
    conToolGetToolInfo(&index, &r);
    return r;
  }

  CDlgToolMagazine* dlg_ = nullptr;
};

}  // namespace

TEST_F(ToolMagazine, OpensWithTheCoresToolsStationsAndLanguageTexts) {
  HWND tools = Item(IDC_TM_TOOLLIST), turret = Item(IDC_TM_TURRETLIST);
  EXPECT_EQ(ListView_GetItemCount(tools), conToolGetToolCount());
  EXPECT_EQ(ListView_GetItemCount(turret), conGetTurretStationCount());
  EXPECT_EQ(ListText(IDC_TM_TOOLLIST, 0, 1), std::to_wstring(Tool(0).toolNumber));
  EXPECT_EQ(ListText(IDC_TM_TOOLLIST, 0, 2), L"外圆车刀");
  EXPECT_EQ(ListText(IDC_TM_TURRETLIST, 2, 1), L"3");
  wchar_t title[64] = {};
  GetWindowTextW(dlg_->GetSafeHwnd(), title, 64);
  EXPECT_STREQ(title, L"刀库");
  EXPECT_EQ(Text(IDC_TM_ADD), L"添加");
  // Tool 0 is shown in the editor.
  EXPECT_EQ(dlg_->SelectedTool(), 0);
  EXPECT_EQ(Text(IDC_TM_LENGTH), L"80.000");
  // The ready station carries the ready icon, the others the plain one.
  int ready = dlg_->MarkedStation();
  ASSERT_GE(ready, 0);
  for (int s = 0; s < dlg_->StationCount(); ++s) EXPECT_EQ(RowImage(IDC_TM_TURRETLIST, s), s == ready ? 0 : 1) << s;
  EXPECT_EQ(ListView_GetSelectedCount(tools), 1u);
  testsupport::SaveClientBmp(dlg_->GetSafeHwnd(), testsupport::BinaryDir() + L"\\scratch\\tool_magazine.bmp");
}

TEST_F(ToolMagazine, FieldsFollowTheTypeAndTheEditorRulesReachTheCore) {
  struct Case {
    int type;
    const wchar_t* diameter;
    double insertLength, insertWidth, thickness, angle;
    bool lengthEnabled, diameterEnabled, angleEnabled, noseShown, directionShown;
  } cases[] = {
      // a fifth of the diameter for the centre drill's insert sizes
      {15, L"10", 2, 2, 2, 0, true, true, false, false, true},
      // the round insert: angle 0, the insert width labelled as a diameter
      {7, L"0", 6, 6, 3, 0, true, false, false, false, false},
      {17, L"10", 6, 6, 3, 0, true, true, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ChooseType(c.type);
    EXPECT_EQ(IsWindowEnabled(Item(IDC_TM_LENGTH)) != 0, c.lengthEnabled);
    EXPECT_EQ(IsWindowEnabled(Item(IDC_TM_DIAMETER)) != 0, c.diameterEnabled);
    EXPECT_EQ(IsWindowEnabled(Item(IDC_TM_ANGLE)) != 0, c.angleEnabled);
    EXPECT_EQ(IsWindowVisible(Item(IDC_TM_NOSER)) != 0, c.noseShown);
    EXPECT_EQ(IsWindowVisible(Item(IDC_TM_DIR_LEFT)) != 0, c.directionShown);
    Type(IDC_TM_TOOLNO, L"300");
    Type(IDC_TM_DIAMETER, c.diameter);
    Type(IDC_TM_INSWID, L"6");
    Type(IDC_TM_INSTHICK, L"3");
    int before = conToolGetToolCount();
    Click(IDC_TM_ADD);
    ASSERT_EQ(conToolGetToolCount(), before + 1);
    ToolRecord r = Tool(before);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.toolNumber, 44) << "a tool number keeps its low byte";
    EXPECT_DOUBLE_EQ(r.insertLength, c.insertLength);
    EXPECT_DOUBLE_EQ(r.insertWidth, c.insertWidth);
    EXPECT_DOUBLE_EQ(r.insertThickness, c.thickness);
    EXPECT_DOUBLE_EQ(r.insertAngle, c.angle);
    EXPECT_EQ(ListView_GetItemCount(Item(IDC_TM_TOOLLIST)), before + 1);
    EXPECT_EQ(dlg_->SelectedTool(), before);
  }
  ChooseType(7);
  EXPECT_EQ(Text(IDC_TM_LABEL_INSWID), L"直径");
  ChooseType(13);
  EXPECT_EQ(Text(IDC_TM_LABEL_INSWID), L"倒角长度");
  EXPECT_EQ(Text(IDC_TM_LABEL_ANGLE), L"倒角角度");
  ChooseType(18);
  EXPECT_EQ(Text(IDC_TM_LENGTH), L"100.000");
  EXPECT_EQ(Text(IDC_TM_DIAMETER), L"8.000");
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_TM_LENGTH)));
  ChooseType(0);
  EXPECT_TRUE(dlg_->InsertPictureShown()) << "an outer turning tool shows its insert";
  ChooseType(10);
  EXPECT_FALSE(dlg_->InsertPictureShown()) << "a tap has no insert picture";
}

TEST_F(ToolMagazine, ModifyDeleteAndMountThroughTheMenu) {
  // Modify tool 1's length.
  ClickRow(IDC_TM_TOOLLIST, 1, false);
  ASSERT_EQ(dlg_->SelectedTool(), 1);
  Type(IDC_TM_LENGTH, L"95.5");
  Click(IDC_TM_MODIFY);
  EXPECT_DOUBLE_EQ(Tool(1).length, 95.5);
  EXPECT_EQ(ListText(IDC_TM_TOOLLIST, 1, 3), L"95.500");

  // Mount tool 1 on station 6 (index 5) through the mount menu.
  g_menu.answer = ID_TM_MOUNT_FIRST + 5;
  Click(IDC_TM_MOUNT);
  ASSERT_EQ(static_cast<int>(g_menu.items.size()), dlg_->StationCount());
  EXPECT_EQ(g_menu.items[0], L"刀位:1<-刀号:" + std::to_wstring(Tool(0).toolNumber));
  EXPECT_TRUE(g_menu.checked[0]);
  EXPECT_EQ(g_menu.items[5], L"刀位:6");
  EXPECT_FALSE(g_menu.checked[5]);
  const TurretHolder st5{5};
  ToolRecord onStation{};
  conTurretGetToolInfo2(&st5, &onStation);
  EXPECT_EQ(onStation.toolNumber, Tool(1).toolNumber);
  EXPECT_EQ(ListText(IDC_TM_TURRETLIST, 5, 2), std::to_wstring(Tool(1).toolNumber));

  // Delete clears the selection; mounting then asks for a tool first.
  int before = conToolGetToolCount();
  ClickRow(IDC_TM_TOOLLIST, before - 1, false);
  Click(IDC_TM_DELETE);
  EXPECT_EQ(conToolGetToolCount(), before - 1);
  EXPECT_EQ(dlg_->SelectedTool(), -1);
  g_menu.answer = ID_TM_MOUNT_FIRST + 6;
  Click(IDC_TM_MOUNT);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], L"请先选择一把刀具。");
}

TEST_F(ToolMagazine, TurretClicksReadyRemoveAndRemoveAll) {
  int ready = dlg_->MarkedStation();
  // A click on a row's text only selects; a click on its icon makes that station ready.
  int other = ready == 1 ? 2 : 1;
  ClickRow(IDC_TM_TURRETLIST, other, false);
  EXPECT_EQ(dlg_->SelectedStation(), other);
  EXPECT_EQ(dlg_->MarkedStation(), ready);
  ClickRow(IDC_TM_TURRETLIST, other, true);
  EXPECT_EQ(dlg_->MarkedStation(), other);
  EXPECT_EQ(RowImage(IDC_TM_TURRETLIST, other), 0);
  EXPECT_EQ(RowImage(IDC_TM_TURRETLIST, ready), 1);

  Click(IDC_TM_REMOVE);
  EXPECT_EQ(ListText(IDC_TM_TURRETLIST, other, 2), L"");
  conTestClearLog();
  Click(IDC_TM_REMOVEALL);
  EXPECT_EQ(conTestCountCalls(L"conRemoveTool"), dlg_->StationCount()) << "once per station, empty ones too";
  for (int s = 0; s < dlg_->StationCount(); ++s) EXPECT_EQ(ListText(IDC_TM_TURRETLIST, s, 2), L"") << s;
}

TEST_F(ToolMagazine, ReadingAnotherToolFileShowsTheNewToolsNotStaleRows) {
  int before = conToolGetToolCount();
  int last = before - 1;
  ASSERT_TRUE(conToolDelTool(&last));
  int first = 0;
  ASSERT_TRUE(conToolDelTool(&first));
  dlg_->RefreshLists(false);
  EXPECT_EQ(ListView_GetItemCount(Item(IDC_TM_TOOLLIST)), before - 2);
  ToolRecord r{};
  r.toolNumber = 77;
  r.type = CON_TOOL_DRILL;
  ASSERT_TRUE(conToolAppendTool(&r));
  ASSERT_TRUE(conToolAppendTool(&r));
  ASSERT_TRUE(conToolAppendTool(&r));
  dlg_->RefreshLists(false);
  ASSERT_EQ(ListView_GetItemCount(Item(IDC_TM_TOOLLIST)), before + 1);
  EXPECT_EQ(ListText(IDC_TM_TOOLLIST, before, 1), L"77");
  EXPECT_EQ(ListText(IDC_TM_TOOLLIST, before, 2), L"钻头");
}
