// The tool magazine dialog under Wine, opened as the 3-D overlay opens it and driven through its
// real controls (type box selections, typed fields, button clicks, mouse clicks on the turret
// list, mount menu choices), checked against the controller core's tool records.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <afx.h>
#include <controllor.h>
#include <controllor_test.h>

#include "testsupport.h"
#include "tools/DlgToolMagazine.h"
#include "Menus.h"
#include "tools/ToolCommands.h"

namespace {

using testsupport::CopyTree;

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
    // 300 keeps its low byte, 44; once 44 is taken the next free number.
    EXPECT_EQ(r.toolNumber, 44 + (&c - cases));
    EXPECT_EQ(Text(IDC_TM_TOOLNO), std::to_wstring(r.toolNumber)) << "the editor shows the number given";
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

// While a program is under way the core keeps its turret and tools: each command the dialog and
// the 3-D view offer for them says why it does nothing (the view's turret items are greyed), and
// changes nothing; after RESET they act again.
TEST_F(ToolMagazine, TurretCommandsDuringARunSayWhyNothingChanges) {
  conOnPowerOnControllor(1);
  conSysModeSelect(1);
  const int mdi = 1;
  ASSERT_TRUE(conSysAnalysis(&mdi, L"O0000", L"G98 G01 W-10. F1."));
  conOnCycStart();
  conOnFeedHold();
  ASSERT_TRUE(conIsAutoRun() || conIsFeedHold()) << "no run to hold";
  const int ready = dlg_->MarkedStation();
  const int other = ready == 1 ? 2 : 1;
  auto stations = [this]() {
    std::vector<std::wstring> v;
    for (int s = 0; s < dlg_->StationCount(); ++s) v.push_back(ListText(IDC_TM_TURRETLIST, s, 2));
    return v;
  };
  const std::vector<std::wstring> mounted = stations();
  const int tools = conToolGetToolCount();
  const std::wstring why = conSysLoadLanString(L"APP_WARNING_STOP");
  conTurretSetNearestHolderIndex(other);
  struct Step {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"Ready",
       [&] {
         ClickRow(IDC_TM_TURRETLIST, other, false);
         Click(IDC_TM_READY);
       }},
      {"a station's icon", [&] { ClickRow(IDC_TM_TURRETLIST, other, true); }},
      {"Remove all", [&] { Click(IDC_TM_REMOVEALL); }},
      {"Remove",
       [&] {
         ClickRow(IDC_TM_TURRETLIST, other, false);
         Click(IDC_TM_REMOVE);
       }},
      {"Delete",
       [&] {
         ClickRow(IDC_TM_TOOLLIST, 0, false);
         Click(IDC_TM_DELETE);
       }},
      {"Mount",
       [&] {
         ClickRow(IDC_TM_TOOLLIST, 0, false);
         g_menu.answer = ID_TM_MOUNT_FIRST + 5;
         Click(IDC_TM_MOUNT);
       }},
      {"the view's Ready", [&] { toolcmd::ReadyNearestTool(dlg_); }},
      {"the view's Remove all", [&] { EXPECT_FALSE(toolcmd::RemoveNearestTool(true, dlg_)); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    g_boxes.clear();
    s.act();
    testsupport::PumpMessages();
    ASSERT_EQ(g_boxes.size(), 1u) << "refused without a word";
    EXPECT_EQ(g_boxes[0], why);
    EXPECT_EQ(dlg_->MarkedStation(), ready);
    EXPECT_EQ(stations(), mounted);
    EXPECT_EQ(conToolGetToolCount(), tools);
  }
  CMenu menu;
  BuildTurretMenu(menu);
  for (UINT id : {50000u, 50001u, 50002u})
    EXPECT_TRUE(menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id << " offered during the run";
  menu.DestroyMenu();

  conOnReset();
  ASSERT_FALSE(conIsAutoRun() || conIsFeedHold());
  g_boxes.clear();
  Click(IDC_TM_REMOVEALL);
  EXPECT_TRUE(g_boxes.empty());
  for (int s = 0; s < dlg_->StationCount(); ++s) EXPECT_EQ(ListText(IDC_TM_TURRETLIST, s, 2), L"") << s;
  CMenu after;
  BuildTurretMenu(after);
  EXPECT_FALSE(after.GetMenuState(50002, MF_BYCOMMAND) & MF_GRAYED);
  after.DestroyMenu();
}

namespace {

// A tool file as the core writes it: `numbers` become tools 0.. of the given type, station k + 1
// holds tool `onStation[k]` (-1 none) and `ready` is the ready station's index.
std::wstring WriteToolFile(const std::wstring& name, const std::vector<int>& numbers, int type,
                           const std::vector<int>& onStation, int ready) {
  std::string text = "[MAGAZINE]\r\ncount=" + std::to_string(numbers.size()) + "\r\nstations=" +
                     std::to_string(onStation.size()) + "\r\nready=" + std::to_string(ready) + "\r\n";
  for (size_t k = 0; k < onStation.size(); ++k)
    text += "station" + std::to_string(k + 1) + "=" + std::to_string(onStation[k]) + "\r\n";
  for (size_t i = 0; i < numbers.size(); ++i)
    text += "[TOOL" + std::to_string(i) + "]\r\nT_L=" + std::to_string(60 + i) + "\r\nT_TN=" +
            std::to_string(numbers[i]) + "\r\nT_TYPE=" + std::to_string(type) + "\r\n";
  std::wstring path = testsupport::ScratchDir(L"tool_magazine_files") + L"\\" + name;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  CloseHandle(h);
  return path;
}

}  // namespace

// What the file menu's read does: the open dialog shows the file's tools, stations and ready
// station, and the editor the tool now at the selected row, so Modify, Delete and Mount act on
// what the user sees.
TEST_F(ToolMagazine, ReadingAnotherToolFileShowsTheNewToolsNotStaleRows) {
  const int before = conToolGetToolCount();
  ClickRow(IDC_TM_TOOLLIST, 1, false);
  ASSERT_EQ(dlg_->SelectedTool(), 1);
  std::vector<int> stations(static_cast<size_t>(dlg_->StationCount()), -1);
  stations[3] = 1;
  // Fewer tools than the dialog shows, then more.
  ASSERT_TRUE(toolcmd::ReadToolFile(WriteToolFile(L"two.tls", {61, 62}, CON_TOOL_DRILL, stations, 3).c_str(), dlg_));
  ASSERT_EQ(ListView_GetItemCount(Item(IDC_TM_TOOLLIST)), 2);
  EXPECT_EQ(ListText(IDC_TM_TOOLLIST, 0, 1), L"61");
  EXPECT_EQ(ListText(IDC_TM_TOOLLIST, 1, 2), L"钻头");
  EXPECT_EQ(Text(IDC_TM_TOOLNO), L"62") << "the editor still showed the tool read over";
  EXPECT_EQ(Text(IDC_TM_LENGTH), L"61.000");
  EXPECT_EQ(ListText(IDC_TM_TURRETLIST, 3, 2), L"62");
  EXPECT_EQ(ListText(IDC_TM_TURRETLIST, 0, 2), L"");
  EXPECT_EQ(dlg_->MarkedStation(), 3);
  for (int s = 0; s < dlg_->StationCount(); ++s) EXPECT_EQ(RowImage(IDC_TM_TURRETLIST, s), s == 3 ? 0 : 1) << s;

  std::vector<int> many;
  for (int i = 0; i < before + 3; ++i) many.push_back(70 + i);
  ASSERT_TRUE(toolcmd::ReadToolFile(WriteToolFile(L"many.tls", many, CON_TOOL_TURNING, stations, 0).c_str(), dlg_));
  ASSERT_EQ(ListView_GetItemCount(Item(IDC_TM_TOOLLIST)), before + 3);
  EXPECT_EQ(ListText(IDC_TM_TOOLLIST, before + 2, 1), std::to_wstring(70 + before + 2));
  EXPECT_EQ(ListText(IDC_TM_TOOLLIST, before + 2, 2), L"外圆车刀");

  // A hidden dialog is left alone (it is rebuilt when opened again); a broken file changes nothing.
  ShowWindow(dlg_->GetSafeHwnd(), SW_HIDE);
  ASSERT_TRUE(toolcmd::ReadToolFile(WriteToolFile(L"one.tls", {5}, CON_TOOL_DRILL, stations, 0).c_str(), dlg_));
  EXPECT_EQ(ListView_GetItemCount(Item(IDC_TM_TOOLLIST)), before + 3);
  ShowWindow(dlg_->GetSafeHwnd(), SW_SHOW);
  EXPECT_FALSE(toolcmd::ReadToolFile(L"C:\\no\\such\\file.tls", dlg_));
  EXPECT_EQ(conToolGetToolCount(), 1);
}

// The 3-D view's turret menu: Ready for the station nearest the pointer moves the one ready mark.
TEST_F(ToolMagazine, ReadyFromTheTurretMenuLeavesOneReadyStation) {
  const int ready = dlg_->MarkedStation();
  ASSERT_GE(ready, 0);
  const int other = ready == 1 ? 2 : 1;
  conTurretSetNearestHolderIndex(other);
  toolcmd::ReadyNearestTool(dlg_);
  EXPECT_EQ(dlg_->MarkedStation(), other);
  int marks = 0;
  for (int s = 0; s < dlg_->StationCount(); ++s) marks += RowImage(IDC_TM_TURRETLIST, s) == 0 ? 1 : 0;
  EXPECT_EQ(marks, 1) << "two stations show the ready icon";
  EXPECT_EQ(RowImage(IDC_TM_TURRETLIST, other), 0);
  // No station under the pointer: nothing changes.
  conTurretSetNearestHolderIndex(255);
  toolcmd::ReadyNearestTool(dlg_);
  EXPECT_EQ(dlg_->MarkedStation(), other);
}

// Tool 1 exists and the first type's defaults propose number 1: the new tool gets a free one.
TEST_F(ToolMagazine, AnAddedToolNeverTakesAnotherToolsNumber) {
  ChooseType(0);
  ASSERT_EQ(Text(IDC_TM_TOOLNO), L"1");
  for (int round = 0; round < 3; ++round) {
    ChooseType(0);
    const int before = conToolGetToolCount();
    Click(IDC_TM_ADD);
    ASSERT_EQ(conToolGetToolCount(), before + 1);
    const int number = Tool(before).toolNumber;
    EXPECT_GE(number, 1);
    for (int i = 0; i < before; ++i) EXPECT_NE(Tool(i).toolNumber, number) << "tool " << i << " has it too";
    EXPECT_EQ(ListText(IDC_TM_TOOLLIST, before, 1), std::to_wstring(number));
  }
  EXPECT_TRUE(g_boxes.empty());
}

// An entry no tool can take is named (by its label as shown, with what was typed) and nothing is
// stored; Modify refuses a number another tool has, as Add never gives one.
TEST_F(ToolMagazine, BadEntriesAndATakenNumberAreRefusedWithAMessage) {
  const std::wstring bad = conSysLoadLanString(L"TOOLDLG_BADVALUE");
  ASSERT_NE(bad, L"TOOLDLG_BADVALUE");
  const int before = conToolGetToolCount();
  struct Case {
    int type;
    int edit;
    const wchar_t* typed;
    const wchar_t* label;  // as the editor shows it for the type
  } cases[] = {
      {0, IDC_TM_LENGTH, L"12,5", L"长度"},
      {0, IDC_TM_INSTHICK, L"-1", L"刀片厚度"},
      {13, IDC_TM_INSWID, L"abc", L"倒角长度"},
      {0, IDC_TM_TOOLNO, L"1e19", L"刀号"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ChooseType(c.type);
    Type(c.edit, c.typed);
    g_boxes.clear();
    Click(IDC_TM_ADD);
    EXPECT_EQ(conToolGetToolCount(), before) << "stored all the same";
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], bad + L"\n" + c.label + L": \"" + c.typed + L"\"");
  }

  // Modify: a bad entry leaves the tool as it was.
  ClickRow(IDC_TM_TOOLLIST, 1, false);
  ASSERT_EQ(dlg_->SelectedTool(), 1);
  const ToolRecord one = Tool(1);
  Type(IDC_TM_LENGTH, L"-80");
  g_boxes.clear();
  Click(IDC_TM_MODIFY);
  EXPECT_DOUBLE_EQ(Tool(1).length, one.length);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], bad + L"\n长度: \"-80\"");

  // Tool 0's number on tool 1: refused, named; its own number is no clash.
  Type(IDC_TM_LENGTH, L"81");
  Type(IDC_TM_TOOLNO, std::to_wstring(Tool(0).toolNumber).c_str());
  g_boxes.clear();
  Click(IDC_TM_MODIFY);
  EXPECT_EQ(Tool(1).toolNumber, one.toolNumber);
  EXPECT_DOUBLE_EQ(Tool(1).length, one.length);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], std::wstring(conSysLoadLanString(L"TOOLDLG_NUMBERTAKEN")) + L" " +
                            std::to_wstring(Tool(0).toolNumber));
  Type(IDC_TM_TOOLNO, std::to_wstring(one.toolNumber).c_str());
  g_boxes.clear();
  Click(IDC_TM_MODIFY);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_DOUBLE_EQ(Tool(1).length, 81);
  EXPECT_EQ(conToolGetToolCount(), before);
}

// A file that is no tool file (as the file menu's read meets it): the user is told, naming the
// file, and the tools and the dialog stay as they were.
TEST_F(ToolMagazine, ABrokenToolFileIsRefusedWithAMessageAndLosesNoTool) {
  const int before = conToolGetToolCount();
  const ToolRecord first = Tool(0);
  const std::wstring dir = testsupport::ScratchDir(L"tool_magazine_files");
  const struct {
    const wchar_t* name;
    std::string bytes;
  } files[] = {{L"text.tls", "O0001\r\nG00 X10.\r\nM30\r\n"},
               {L"count.tls", "[MAGAZINE]\r\ncount=-3\r\n[TOOL0]\r\nT_TN=9\r\n"},
               {L"binary.tls", std::string("\xFF\xFE\x00\x01\x02garbage\x00\x80", 14)}};
  for (const auto& f : files) {
    SCOPED_TRACE(std::string(f.name, f.name + wcslen(f.name)));
    const std::wstring path = dir + L"\\" + f.name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, f.bytes.data(), static_cast<DWORD>(f.bytes.size()), &n, nullptr);
    CloseHandle(h);
    g_boxes.clear();
    EXPECT_FALSE(toolcmd::ReadToolFile(path.c_str(), dlg_));
    ASSERT_EQ(g_boxes.size(), 1u) << "refused without a word";
    EXPECT_EQ(g_boxes[0], std::wstring(conSysLoadLanString(L"APP_READTOOL_FAILED")) + L"\n" + path);
    EXPECT_EQ(conToolGetToolCount(), before);
    EXPECT_EQ(Tool(0).toolNumber, first.toolNumber);
    EXPECT_EQ(ListView_GetItemCount(Item(IDC_TM_TOOLLIST)), before);
  }
}

// At the dialog's own size every tool-list column shows its whole title and its values (the list
// scrolls sideways rather than cut them), and the selected row of each list shows the selection
// colours while the focus is in another control, as it is while the trainee edits the tool.
TEST_F(ToolMagazine, ColumnsShowWholeTextsAndTheSelectedRowsStayHighlighted) {
  HWND tools = Item(IDC_TM_TOOLLIST);
  HWND header = ListView_GetHeader(tools);
  const int columns = Header_GetItemCount(header);
  ASSERT_GT(columns, 5);
  for (int c = 1; c < columns; ++c) {
    wchar_t title[64] = {};
    HDITEMW hd{};
    hd.mask = HDI_TEXT;
    hd.pszText = title;
    hd.cchTextMax = 64;
    Header_GetItem(header, c, &hd);
    const int width = ListView_GetColumnWidth(tools, c);
    EXPECT_GE(width, ListView_GetStringWidth(tools, title) + 12) << "title of column " << c << " cut";
    for (int row = 0; row < ListView_GetItemCount(tools); ++row) {
      const std::wstring text = ListText(IDC_TM_TOOLLIST, row, c);
      EXPECT_GE(width, ListView_GetStringWidth(tools, text.c_str()) + 12) << "row " << row << " column " << c;
    }
  }
  // A tool added with longer values widens its columns too.
  ChooseType(0);
  Type(IDC_TM_TOOLNO, L"77");
  Type(IDC_TM_LENGTH, L"12345.678");
  Click(IDC_TM_ADD);
  const int added = ListView_GetItemCount(tools) - 1;
  ASSERT_EQ(ListText(IDC_TM_TOOLLIST, added, 3), L"12345.678");
  EXPECT_GE(ListView_GetColumnWidth(tools, 3), ListView_GetStringWidth(tools, L"12345.678") + 12);

  ClickRow(IDC_TM_TURRETLIST, 2, false);
  ClickRow(IDC_TM_TOOLLIST, 1, false);
  SetFocus(Item(IDC_TM_LENGTH));  // the trainee types into the editor
  testsupport::PumpMessages();
  const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  const DWORD want = (GetRValue(hl) << 16) | (GetGValue(hl) << 8) | GetBValue(hl);
  for (int id : {IDC_TM_TOOLLIST, IDC_TM_TURRETLIST}) {
    const int row = id == IDC_TM_TOOLLIST ? 1 : 2;
    RedrawWindow(Item(id), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    int w = 0, h = 0;
    std::basic_string<DWORD> px;
    ASSERT_TRUE(testsupport::CaptureClient(Item(id), w, h, px));
    RECT rc{};
    ListView_GetItemRect(Item(id), row, &rc, LVIR_BOUNDS);
    // Count the row's pixels in the highlight colour, away from the icon column.
    int highlighted = 0, seen = 0;
    for (int y = rc.top + 2; y < rc.bottom - 2 && y < h; ++y)
      for (int x = std::max<int>(rc.left, 40); x < std::min<int>(rc.right, w); ++x, ++seen)
        if ((px[(size_t)y * w + x] & 0xFFFFFF) == want) ++highlighted;
    ASSERT_GT(seen, 0);
    EXPECT_GT(highlighted * 3, seen) << "the selected row of list " << id << " is not highlighted";
    // Another row keeps the list's own background.
    ListView_GetItemRect(Item(id), 0, &rc, LVIR_BOUNDS);
    int other = 0;
    for (int x = std::max<int>(rc.left, 40); x < std::min<int>(rc.right, w); ++x)
      if ((px[(size_t)((rc.top + rc.bottom) / 2) * w + x] & 0xFFFFFF) == want) ++other;
    EXPECT_EQ(other, 0) << "an unselected row of list " << id << " is highlighted";
  }
}
