// The V70C panel through the real plug-in in the test host: its start, look and keys, the prompt
// popup above the status line and the soft-key captions, read through the inspection export, the
// controller core and the drawn pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>

#include "PluginHost.h"
#include "V70BTest.h"
#include "controllor_test.h"
#include "testsupport.h"

namespace {

using testsupport::MessageBoxRecorder;
using testsupport::PluginHost;
using v70btest::Fields;
using v70btest::Section;
using v70btest::TestDll;

const COLORREF kScreen = RGB(0xCE, 0xD1, 0xD6);   // the V70C screen and soft-key strip
const COLORREF kPopupBack = RGB(0xF8, 0xFC, 0xC0);
const COLORREF kPressedFill = RGB(0x0F, 0xB7, 0xC6);

std::wstring Calls(std::initializer_list<const wchar_t*> names) {
  std::wstring s;
  for (const std::wstring& c : v70btest::CoreCalls(names)) s += c + L" ";
  return s;
}

RECT ParseRect(const std::wstring& text) {
  RECT r = {0, 0, 0, 0};
  swscanf(text.c_str(), L"%ld,%ld,%ld,%ld", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

HWND PageWindow(const std::wstring& describe, const wchar_t* page) {
  std::wstring sec = Section(describe, page);
  size_t at = sec.find(L"hwnd=");
  if (at == std::wstring::npos) return nullptr;
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoull(sec.c_str() + at + 5, nullptr, 16)));
}

bool Visible(const std::wstring& describe, const wchar_t* page) {
  return Section(describe, page).find(L"visible=1") != std::wstring::npos;
}

// Pixels of `colour` (or, with `dark`, of any colour darker than it in every channel) in a
// rectangle of a window's client area.
int CountColour(HWND hwnd, const RECT& r, COLORREF colour, bool dark = false) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  if (!testsupport::CaptureClient(hwnd, w, h, px)) return -1;
  int n = 0;
  for (int y = r.top; y < r.bottom && y < h; ++y)
    for (int x = r.left; x < r.right && x < w; ++x) {
      if (x < 0 || y < 0) continue;
      DWORD p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      const COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      if (dark ? GetRValue(c) < GetRValue(colour) && GetGValue(c) < GetGValue(colour) && GetBValue(c) < GetBValue(colour)
               : c == colour)
        ++n;
    }
  return n;
}

// Pixels drawn in a blue highlight (blue well above red) in a rectangle of a client area.
int BluishIn(HWND hwnd, const RECT& r) {
  int w = 0, h = 0;
  std::basic_string<DWORD> px;
  if (!testsupport::CaptureClient(hwnd, w, h, px)) return -1;
  int n = 0;
  for (int y = r.top; y < r.bottom && y < h; ++y)
    for (int x = r.left; x < r.right && x < w; ++x) {
      if (x < 0 || y < 0) continue;
      DWORD p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      const int red = static_cast<int>((p >> 16) & 0xFF), blue = static_cast<int>(p & 0xFF);
      if (blue > red + 80) ++n;
    }
  return n;
}

// One soft-key cell of the description: text, colour, pressed, rectangle.
struct SoftKey {
  std::wstring text, colour;
  int pressed = -1;
  RECT rect = {0, 0, 0, 0};
};
SoftKey SoftKeyOf(const std::wstring& describe, int index) {
  SoftKey k;
  std::wstring sec = Section(describe, L"softkeys");
  const std::wstring head = L"\nkey" + std::to_wstring(index) + L"\t";
  size_t at = sec.find(head);
  if (at == std::wstring::npos) return k;
  at += head.size();
  std::wstring line = sec.substr(at, sec.find(L'\n', at) - at);
  std::wstring parts[5];
  for (int i = 0, from = 0; i < 5; ++i) {
    size_t tab = line.find(L'\t', static_cast<size_t>(from));
    parts[i] = line.substr(static_cast<size_t>(from), tab == std::wstring::npos ? std::wstring::npos : tab - static_cast<size_t>(from));
    if (tab == std::wstring::npos) break;
    from = static_cast<int>(tab) + 1;
  }
  k.text = parts[0];
  k.colour = parts[1];
  k.pressed = parts[2].empty() ? -1 : std::stoi(parts[2]);
  k.rect = ParseRect(parts[3]);
  return k;
}

class V70CPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v70btest::ProgramFolder("v70c_", {L"\\programs"});
    ASSERT_TRUE(v70btest::StartCore(dir_));
    ASSERT_NO_FATAL_FAILURE(v70btest::HostPlugin(TestDll(), true, host_, boxes_, parent_));
  }
  void TearDown() override {
    conOnPowerOnControllor(0);
    testsupport::PumpMessages();
    v70btest::EndPanelTest(host_, boxes_, parent_);
  }
  void Start() {
    host_->StartPanel(parent_, 2, 0, 0, 0, 0, false, conGetController(conSysGetSysController()));
    testsupport::PumpMessages();
    panel_ = PluginHost::PanelWindow(parent_);
    ASSERT_NE(panel_, nullptr);
  }
  void StartPowered() {
    Start();
    Key(3050);
    ASSERT_TRUE(conIsPowerOn());
  }
  void Key(int id) {
    SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    testsupport::PumpMessages();
  }
  // A hardware panel key, as the host's serial thread hands it over.
  void External(uint8_t code) {
    uint8_t b0 = 0, b2 = 0, state = 1;
    host_->sysVMC2PC(&b0, &code, &b2, &state);
    testsupport::PumpMessages();
  }
  std::map<std::wstring, std::wstring> Panel() { return Fields(host_->Describe()); }
  std::map<std::wstring, std::wstring> Prg() { return Fields(Section(host_->Describe(), L"prg"), L"=\t"); }
  std::map<std::wstring, std::wstring> Pos() { return Fields(Section(host_->Describe(), L"pos"), L"=\t"); }
  void Type(const wchar_t* keys) {
    static const std::pair<wchar_t, int> kKeys[] = {
        {L'O', 2008}, {L'G', 2010}, {L'X', 2013}, {L'0', 2038}, {L'1', 2034}, {L'2', 2035}, {L'3', 2036},
        {L'4', 2031}, {L'5', 2032}, {L'6', 2033}, {L'7', 2028}, {L'8', 2029}, {L'9', 2030}, {L';', 2027}};
    for (const wchar_t* k = keys; *k; ++k)
      for (const auto& e : kKeys)
        if (e.first == *k) Key(e.second);
  }
  // In EDIT mode on the program page: creates the program of `number` through the directory's
  // popup and types `text` into it.
  void CreateProgram(const wchar_t* number, const wchar_t* text) {
    Key(2001);  // back to the first level
    Key(2004);  // F3: directory
    ASSERT_EQ(Prg()[L"view"], L"1");
    Type(L"O");
    ASSERT_EQ(Panel()[L"popup"], L"1");
    Type(number);
    Key(2051);  // IN
    ASSERT_EQ(Panel()[L"popup"], L"0");
    ASSERT_EQ(Prg()[L"view"], L"0");
    Type(text);
  }
  std::map<std::wstring, std::wstring> Popup() { return Fields(Section(host_->Describe(), L"popup")); }
  // The directory's rows as "name<TAB>size" lines.
  std::wstring FileSizes() {
    const std::wstring sec = Section(host_->Describe(), L"prg");
    std::wstring out;
    for (size_t at = sec.find(L"\nfilesize\t"); at != std::wstring::npos; at = sec.find(L"\nfilesize\t", at + 1)) {
      const size_t from = at + 10, end = sec.find(L'\n', from);
      out += sec.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from) + L"\n";
    }
    return out;
  }

  std::wstring dir_;
  PluginHost* host_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  HWND parent_ = nullptr;
  HWND panel_ = nullptr;
};

TEST_F(V70CPanel, StartsWithItsLookAndShowsTheScreenAfterPowerOn) {
  Start();
  auto d = Panel();
  EXPECT_EQ(d[L"panelid"], L"999");
  EXPECT_EQ(d[L"layout"], L"240,214,51,28,16,359,0,240,119,51,270,359,17,60,28,16,15,14");
  RECT rc;
  GetWindowRect(panel_, &rc);
  EXPECT_EQ(rc.right - rc.left, 860) << "the V70C picture's width";
  EXPECT_EQ(rc.bottom - rc.top, 600 + 110);
  std::wstring all = host_->Describe();
  for (const wchar_t* page : {L"pos", L"prg", L"offset", L"runinfo", L"title", L"status"})
    EXPECT_FALSE(Visible(all, page)) << page;
  EXPECT_EQ(Fields(Section(all, L"softkeys"))[L"barvisible"], L"0");
  // No input line: the pages ask through the popup.
  EXPECT_EQ(GetDlgItem(panel_, 1049), nullptr);
  EXPECT_NE(GetDlgItem(panel_, 1062), nullptr);
  EXPECT_NE(Calls({L"conSwitchSystem"}).find(L"vantor\\V70C"), std::wstring::npos);

  Key(3050);
  ASSERT_TRUE(conIsPowerOn());
  all = host_->Describe();
  for (const wchar_t* page : {L"pos", L"runinfo", L"title", L"status"}) EXPECT_TRUE(Visible(all, page)) << page;
  EXPECT_EQ(Fields(Section(all, L"softkeys"))[L"barvisible"], L"1");
  const wchar_t* labels[] = {L"", L"绝对坐标", L"坐标&&程序", L"相对坐标", L"综合坐标", L"", L""};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(SoftKeyOf(all, i).text, labels[i]) << i;
  // The strip sits under the status line, across the screen, in seven cells.
  RECT bar;
  HWND barWnd = GetDlgItem(panel_, 1062);
  GetWindowRect(barWnd, &bar);
  MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.left, 51);
  EXPECT_EQ(bar.top, 214 + 16 + 60 + 28);
  EXPECT_EQ(bar.right - bar.left, 359);
  EXPECT_EQ(bar.bottom - bar.top, 28);
  RECT status;
  GetWindowRect(PageWindow(all, L"status"), &status);
  MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&status), 2);
  EXPECT_EQ(status.bottom, bar.top);
  // Drawn: the strip's fill, black captions in the F1 cell, the screen's colour inside.
  const SoftKey f1 = SoftKeyOf(all, 1);
  RECT f1Rect = {bar.left + f1.rect.left, bar.top + f1.rect.top, bar.left + f1.rect.right, bar.top + f1.rect.bottom};
  // F1's view is the current one: its cell is drawn pressed.
  EXPECT_EQ(f1.pressed, 1);
  EXPECT_GT(CountColour(panel_, f1Rect, kPressedFill), 0);
  const SoftKey f2 = SoftKeyOf(all, 2);
  EXPECT_GT(CountColour(panel_, RECT{bar.left + f2.rect.left, bar.top + f2.rect.top, bar.left + f2.rect.right,
                                     bar.top + f2.rect.bottom}, kScreen), 0);
  EXPECT_GT(CountColour(panel_, f1Rect, RGB(0x60, 0x60, 0x60), true), 20) << "the caption is drawn in the dark text colour";

  // The position page's axis letters are drawn in their colour beside the values.
  HWND single = GetDlgItem(PageWindow(all, L"pos"), 1052);
  ASSERT_NE(single, nullptr);
  RECT singleRect;
  GetClientRect(single, &singleRect);
  singleRect.right = singleRect.right * 3 / 10;
  singleRect.top = singleRect.bottom / 4;
  EXPECT_GT(BluishIn(single, singleRect), 10);

  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  EXPECT_TRUE(testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70c_power_on.bmp"));

  // Power off: the pages, the strip and the popup go.
  EXPECT_EQ(host_->Command(L"open-popup:O", 1), 1);
  Key(3051);
  all = host_->Describe();
  for (const wchar_t* page : {L"pos", L"prg", L"runinfo", L"title", L"status"}) EXPECT_FALSE(Visible(all, page)) << page;
  EXPECT_EQ(Fields(Section(all, L"softkeys"))[L"barvisible"], L"0");
  EXPECT_EQ(Fields(all)[L"popup"], L"0");
}

// On a second monitor the host gives the panel the monitor's size: the layout computed from it
// stands, not the V70C's fixed one.
TEST_F(V70CPanel, HostGivenSizeKeepsItsLayout) {
  host_->StartPanel(parent_, 2, 0, 0, 800, 600, false, conGetController(conSysGetSysController()));
  testsupport::PumpMessages();
  panel_ = PluginHost::PanelWindow(parent_);
  ASSERT_NE(panel_, nullptr);
  auto d = Panel();
  EXPECT_EQ(d[L"hostlayout"], L"1");
  EXPECT_EQ(d[L"layout"].substr(0, 12), L"608,456,0,48") << d[L"layout"];
  Key(3050);
  RECT bar;
  GetWindowRect(GetDlgItem(panel_, 1062), &bar);
  MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.bottom, 600) << "the soft-key strip ends at the bottom of the host's area";
  EXPECT_EQ(bar.right - bar.left, 800);
}

TEST_F(V70CPanel, AutoSelectsThePositionPageAndSetDoesNothing) {
  StartPowered();
  Key(3031);  // EDIT: the program page, as on the V70B
  EXPECT_EQ(Panel()[L"page"], L"2");
  Key(3013);  // STEP
  conTestClearLog();
  Key(3032);  // AUTO
  auto d = Panel();
  EXPECT_EQ(d[L"page"], L"1");
  EXPECT_TRUE(conSysModeCmp(2));
  for (const wchar_t* id : {L"3031 ", L"3033 ", L"3034 ", L"3036 ", L"3058 ", L"3013 ", L"3015 "})
    EXPECT_EQ(d[L"leds"].find(id), std::wstring::npos) << id << "STEP, EDIT and the other mode keys go dark";
  EXPECT_NE(d[L"leds"].find(L"3032 "), std::wstring::npos);
  std::wstring all = host_->Describe();
  EXPECT_TRUE(Visible(all, L"pos"));
  EXPECT_TRUE(Visible(all, L"runinfo"));
  EXPECT_FALSE(Visible(all, L"prg"));
  EXPECT_EQ(Calls({L"conSysModeSelect", L"conSetPosDisplayMode"}), L"conSysModeSelect(2) conSetPosDisplayMode(5) ");

  // SET does nothing, from the panel's key and from the hardware panel alike: this panel has
  // no input line for the setting page to type into.
  Key(2046);
  External(39);
  all = host_->Describe();
  EXPECT_EQ(Fields(all)[L"page"], L"1");
  EXPECT_FALSE(Visible(all, L"set"));
  EXPECT_TRUE(Visible(all, L"pos"));
  // POS, PRG and OFT work as on the V70B panel.
  for (auto k : {std::make_pair(2041, L"2"), std::make_pair(2042, L"3"), std::make_pair(2040, L"1")}) {
    Key(k.first);
    EXPECT_EQ(Panel()[L"page"], k.second) << k.first;
  }
  // The hardware AUTO code keeps the V70B behaviour: the program page.
  External(64);
  EXPECT_EQ(Panel()[L"page"], L"2");
  EXPECT_TRUE(conSysModeCmp(2));
}

TEST_F(V70CPanel, PopupOpensAboveTheStatusLineTakesKeysAndCloses) {
  StartPowered();
  Key(2040);
  std::wstring all = host_->Describe();
  RECT status;
  GetWindowRect(PageWindow(all, L"status"), &status);
  MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&status), 2);

  ASSERT_EQ(host_->Command(L"open-popup:程序名 O ", 1), 1);
  auto p = Popup();
  EXPECT_EQ(p[L"prompt"], L"程序名 O ");
  EXPECT_EQ(p[L"popupvisible"], L"1");
  const RECT one = ParseRect(p[L"popuprect"]);
  EXPECT_EQ(one.bottom, status.top);
  EXPECT_EQ(one.left, status.left);
  EXPECT_EQ(one.right - one.left, status.right - status.left);
  const int line = one.bottom - one.top;
  EXPECT_GT(line, 8);
  EXPECT_LT(line, 30);
  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70c_popup.bmp");
  EXPECT_GT(CountColour(panel_, one, kPopupBack), (one.right - one.left) * line / 2) << "the popup is drawn over the page";

  // A second open keeps the first prompt; typed keys go into the popup's line.
  host_->Command(L"open-popup:other", 1);
  EXPECT_EQ(Popup()[L"prompt"], L"程序名 O ");
  Key(2034);  // 1
  Key(2035);  // 2
  EXPECT_EQ(Popup()[L"popupinput"], L"12");
  // CAN on the position page closes a popup whose input the page does not take.
  Key(2050);
  EXPECT_EQ(Panel()[L"popup"], L"0");
  // Opened again it starts empty.
  host_->Command(L"open-popup:A\nBC", 1);
  p = Popup();
  EXPECT_EQ(p[L"popupinput"], L"");
  const RECT two = ParseRect(p[L"popuprect"]);
  EXPECT_EQ(two.bottom - two.top, 2 * line) << "two lines of prompt";
  EXPECT_EQ(two.bottom, status.top);
  // A new prompt keeps the popup's place; an empty one clears the prompt.
  host_->Command(L"popup-text:查找的文件不存在!");
  p = Popup();
  EXPECT_EQ(p[L"prompt"], L"查找的文件不存在!");
  EXPECT_EQ(ParseRect(p[L"popuprect"]).top, two.top);
  host_->Command(L"popup-text:");
  EXPECT_EQ(Popup()[L"prompt"], L"");
  Key(2050);
  EXPECT_EQ(Panel()[L"popup"], L"0");

  // An empty prompt still opens a popup one line high that can be seen and closed; while it is
  // open the page keys wait, and CAN closes it.
  ASSERT_EQ(host_->Command(L"open-popup:", 0), 1);
  p = Popup();
  EXPECT_EQ(p[L"popupvisible"], L"1");
  const RECT empty = ParseRect(p[L"popuprect"]);
  EXPECT_EQ(empty.bottom - empty.top, line);
  EXPECT_GT(CountColour(panel_, empty, kPopupBack), 0);
  Key(2041);
  EXPECT_EQ(Panel()[L"page"], L"1");
  Key(2050);
  EXPECT_EQ(Panel()[L"popup"], L"0");
  Key(2041);
  EXPECT_EQ(Panel()[L"page"], L"2");
}

// The program page: the directory's popup opens directly above the status line with the
// operation captions; a typed number and IN create that program; the store's count follows.
TEST_F(V70CPanel, DirectoryPopupCreatesAProgram) {
  StartPowered();
  Key(3031);  // EDIT
  EXPECT_EQ(Panel()[L"page"], L"2");
  Key(2001);
  Key(2004);  // F3 on the first level: the directory
  auto prg = Prg();
  ASSERT_EQ(prg[L"view"], L"1");
  EXPECT_EQ(prg[L"capacity"], L"0");
  std::wstring all = host_->Describe();
  RECT status;
  GetWindowRect(PageWindow(all, L"status"), &status);
  MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&status), 2);

  // The capacity line is drawn with its texts.
  HWND capacity = GetDlgItem(PageWindow(all, L"prg"), 1064);
  ASSERT_NE(capacity, nullptr);
  RECT capacityRect;
  GetClientRect(capacity, &capacityRect);
  EXPECT_GT(CountColour(capacity, capacityRect, RGB(0x60, 0x60, 0x60), true), 20);

  Type(L"O");
  all = host_->Describe();
  auto popup = Fields(Section(all, L"popup"));
  EXPECT_EQ(popup[L"prompt"], L"打开&&新建 O");
  const RECT r = ParseRect(popup[L"popuprect"]);
  EXPECT_EQ(r.bottom, status.top);
  EXPECT_EQ(r.left, status.left);
  EXPECT_EQ(r.right - r.left, status.right - status.left);
  EXPECT_GT(r.bottom - r.top, 8);
  EXPECT_LT(r.bottom - r.top, 30) << "one line high";
  const struct {
    const wchar_t* text;
    const wchar_t* colour;
  } labels[] = {{L"︿", L"000000"},       {L"打开选中", L"F88160"}, {L"打开&&新建", L"F88160"},
                {L"删除(DEL)", L"F88160"}, {L"", L"000000"},         {L"查找(P)", L"F88160"}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(SoftKeyOf(all, i).text, labels[i].text) << i;
    EXPECT_EQ(SoftKeyOf(all, i).colour, labels[i].colour) << i;
  }
  // Drawn: the popup's colour above the status line; the highlighted captions bluish, the
  // empty F4 cell without ink.
  EXPECT_GT(CountColour(panel_, r, kPopupBack), 0);
  RECT bar;
  GetWindowRect(GetDlgItem(panel_, 1062), &bar);
  MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&bar), 2);
  auto cellRect = [&](int i) {
    const RECT c = SoftKeyOf(all, i).rect;
    return RECT{bar.left + c.left + 2, bar.top + c.top + 2, bar.left + c.right - 2, bar.top + c.bottom - 2};
  };
  testsupport::PumpUntil([&] { return BluishIn(panel_, cellRect(1)) > 10; });
  EXPECT_GT(BluishIn(panel_, cellRect(1)), 10) << "F1's caption in the highlight colour";
  EXPECT_EQ(BluishIn(panel_, cellRect(4)), 0);
  EXPECT_EQ(CountColour(panel_, cellRect(4), RGB(0x60, 0x60, 0x60), true), 0) << "an empty caption draws nothing";

  CreateDirectoryW((testsupport::BinaryDir() + L"\\screenshots").c_str(), nullptr);
  testsupport::SaveClientBmp(panel_, testsupport::BinaryDir() + L"\\screenshots\\v70c_directory_popup.bmp");
  Type(L"7");
  EXPECT_EQ(Popup()[L"popupinput"], L"7");
  Key(2051);  // IN
  prg = Prg();
  EXPECT_EQ(Panel()[L"popup"], L"0");
  EXPECT_EQ(prg[L"view"], L"0") << "back to the program's text";
  EXPECT_EQ(prg[L"name"], L"O0007");
  EXPECT_EQ(prg[L"text"], L"O0007|%");
  EXPECT_EQ(prg[L"capacity"], L"1");
  EXPECT_EQ(prg[L"level"], L"0");
  EXPECT_TRUE(conSysFindCNC(7));
  EXPECT_EQ(Fields(Section(host_->Describe(), L"prg"), L"\t")[L"filesize"], L"O0007\t7K");
}

TEST_F(V70CPanel, DeletingProgramsKeepsEditorAndCurrentProgramTrue) {
  StartPowered();
  Key(3031);
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"1", L"G1"));
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"2", L"G2"));
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"3", L"G3"));
  auto prg = Prg();
  EXPECT_EQ(prg[L"capacity"], L"3");
  EXPECT_EQ(prg[L"name"], L"O0003");

  // Directory: the cursor on O0002 makes it current; F3, F3, IN deletes it and the program now
  // under the cursor is loaded.
  Key(2001);
  Key(2004);
  Key(3003);  // up
  prg = Prg();
  ASSERT_EQ(prg[L"selected"], L"O0002");
  EXPECT_EQ(prg[L"name"], L"O0002");
  EXPECT_NE(prg[L"text"].find(L"G2"), std::wstring::npos);
  Key(2004);
  Key(2004);
  EXPECT_EQ(Popup()[L"prompt"], L"是否要删除程序 O0002 ?\\r\\n是:按[输入]键\\r\\n否:按[取消]键");
  Key(2051);
  prg = Prg();
  EXPECT_FALSE(conSysFindCNC(2));
  EXPECT_EQ(Panel()[L"popup"], L"0");
  EXPECT_EQ(prg[L"selected"], L"O0003");
  EXPECT_EQ(prg[L"name"], L"O0003");
  EXPECT_NE(prg[L"text"].find(L"G3"), std::wstring::npos) << prg[L"text"];
  EXPECT_EQ(prg[L"capacity"], L"2");

  // In the program view: "O", a number, DEL asks for that program; an empty input names none.
  Key(2001);
  Key(2002);  // F1: the program view
  ASSERT_EQ(Prg()[L"view"], L"0");
  Type(L"O");
  ASSERT_EQ(Popup()[L"prompt"], L"程序名 O ");
  Key(2048);  // DEL with nothing typed
  EXPECT_EQ(Popup()[L"prompt"], L"程序名 O ") << "no program is asked for";
  EXPECT_EQ(Prg()[L"action"], L"1");
  Type(L"1");
  Key(2048);
  EXPECT_EQ(Popup()[L"prompt"], L"是否要删除程序 O0001 ?\\r\\n是:按[输入]键\\r\\n否:按[取消]键");
  Key(2051);
  prg = Prg();
  EXPECT_FALSE(conSysFindCNC(1));
  EXPECT_EQ(prg[L"name"], L"O0003") << "another program went: the current one stays";
  EXPECT_NE(prg[L"text"].find(L"G3"), std::wstring::npos) << prg[L"text"];
  EXPECT_EQ(prg[L"capacity"], L"1");
  // Typing now edits O0003, never another program.
  Key(2001);
  Type(L"X");
  prg = Prg();
  EXPECT_NE(prg[L"text"].find(L"G3"), std::wstring::npos) << prg[L"text"];
  EXPECT_NE(prg[L"text"].find(L"X"), std::wstring::npos) << prg[L"text"];

  // The only program left goes: no current program, an empty editor.
  Key(2004);
  Key(2004);
  Key(2004);
  Key(2051);
  prg = Prg();
  EXPECT_FALSE(conSysFindCNC(3));
  EXPECT_EQ(prg[L"name"], L"");
  EXPECT_EQ(prg[L"text"], L"");
  EXPECT_EQ(prg[L"capacity"], L"0");
}

// The program number prompts take 1 to 4 digits and nothing else: a text with letters (a block
// typed into the prompt by mistake), "0" or five digits is refused where it was typed, the
// prompt saying what it takes and the text kept for mending; nothing is created or opened.
TEST_F(V70CPanel, NumberPromptsTakeOnlyAProgramNumber) {
  StartPowered();
  Key(3031);  // EDIT
  const struct Case {
    bool directory;       // the directory's "打开&&新建 O", else the program view's "程序名 O "
    const wchar_t* typed;
    int end;              // EOB or IN
    int created;          // 0: refused
  } cases[] = {
      {false, L"0800G04X60", 2027, 0}, {false, L"12345", 2027, 0}, {false, L"0", 2051, 0},
      {true, L"08G", 2051, 0},         {true, L"0000", 2027, 0},   {true, L"X1", 2051, 0},
      {false, L"0800", 2027, 800},     {true, L"12", 2051, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(v70btest::Narrow(c.typed) + (c.directory ? " in the directory" : " in the program view"));
    Key(2001);  // the first level
    if (Prg()[L"view"] != (c.directory ? L"1" : L"0")) Key(c.directory ? 2004 : 2002);  // F3 or F1
    ASSERT_EQ(Prg()[L"view"], c.directory ? L"1" : L"0");
    Type(L"O");
    ASSERT_EQ(Popup()[L"prompt"], c.directory ? L"打开&&新建 O" : L"程序名 O ");
    Type(c.typed);
    ASSERT_EQ(Popup()[L"popupinput"], c.typed);
    const int stored = conSysGetCncSize();
    conTestClearLog();
    Key(c.end);
    if (c.created) {
      EXPECT_EQ(Panel()[L"popup"], L"0");
      EXPECT_TRUE(conSysFindCNC(c.created));
      wchar_t name[16];
      swprintf(name, 16, L"O%04d", c.created);
      EXPECT_EQ(Prg()[L"name"], name);
      continue;
    }
    auto p = Popup();
    EXPECT_EQ(Panel()[L"popup"], L"1");
    EXPECT_EQ(p[L"prompt"], L"程序号为1-4位数字 O ");
    EXPECT_EQ(p[L"popupinput"], c.typed);
    EXPECT_EQ(conSysGetCncSize(), stored);
    EXPECT_EQ(Calls({L"conSysCreatCodeForChar", L"conSysOpenNCForFormattedStr"}), L"");
    // CAN takes the text back or closes the prompt.
    for (int i = 0; i < 16 && Panel()[L"popup"] == L"1"; ++i) Key(2050);
    ASSERT_EQ(Panel()[L"popup"], L"0");
  }
  EXPECT_FALSE(conSysFindCNC(8));
}

// The directory shows each program's size as the store holds it, the current program's after an
// edit too.
TEST_F(V70CPanel, DirectoryShowsTheSizeOfTheEditedProgram) {
  StartPowered();
  Key(3031);
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"1", L"G1"));
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"2", L""));
  const int one = 1, two = 2;
  const int created = conSysGetCncCharLength(&two);
  // O0002 grows after the directory was filled.
  Key(2001);
  Key(2002);  // F1: the program view of O0002
  ASSERT_EQ(Prg()[L"name"], L"O0002");
  Type(L"G1X10;G0X20;");
  const int edited = conSysGetCncCharLength(&two);
  ASSERT_GT(edited, created);
  Key(2001);
  Key(2004);  // F3: the directory
  ASSERT_EQ(Prg()[L"view"], L"1");
  const std::wstring want = L"O0001\t" + std::to_wstring(conSysGetCncCharLength(&one)) + L"K\nO0002\t" +
                           std::to_wstring(edited) + L"K\n";
  EXPECT_EQ(FileSizes(), want);
  // Shown again after another page, it still agrees with the store.
  Key(2040);  // POS
  Key(2041);  // PRG
  ASSERT_EQ(Prg()[L"view"], L"1");
  EXPECT_EQ(FileSizes(), want);
}

// Macro editing holds the view keys; the popup's cursor keys step through the store; EDIT from
// the directory goes to the program on the operation level.
TEST_F(V70CPanel, ProgramViewMacroEditingAndStepping) {
  StartPowered();
  Key(3031);
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"1", L"G1"));
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"2", L"G2"));
  Key(2005);  // F4: macro editing
  auto prg = Prg();
  EXPECT_EQ(prg[L"macro"], L"1");
  EXPECT_EQ(SoftKeyOf(host_->Describe(), 4).text, L"宏编辑");
  for (int key : {2002, 2003, 2004}) {
    Key(key);
    EXPECT_EQ(Prg()[L"view"], L"0") << key;
    EXPECT_EQ(Prg()[L"level"], L"0") << key;
    EXPECT_EQ(Panel()[L"popup"], L"0") << key;
  }
  Key(2001);
  EXPECT_EQ(Prg()[L"macro"], L"0");

  // "程序名 O " with nothing typed: down and up step to the next and previous stored program.
  Type(L"O");
  ASSERT_EQ(Popup()[L"prompt"], L"程序名 O ");
  Key(3002);
  prg = Prg();
  EXPECT_EQ(prg[L"name"], L"O0001");
  EXPECT_NE(prg[L"text"].find(L"G1"), std::wstring::npos) << prg[L"text"];
  Key(3003);
  EXPECT_EQ(Prg()[L"name"], L"O0002");
  // A number not stored is reported by the cursor keys; EOB then creates it.
  Type(L"3");
  Key(3002);
  EXPECT_EQ(Popup()[L"prompt"], L"查找的文件不存在!");
  Type(L";");
  EXPECT_EQ(Panel()[L"popup"], L"0");
  EXPECT_EQ(Prg()[L"name"], L"O0003");
  EXPECT_TRUE(conSysFindCNC(3));

  // From the directory, EDIT goes to the program view on the operation level.
  Key(2001);
  Key(2004);
  ASSERT_EQ(Prg()[L"view"], L"1");
  Key(3036);  // JOG
  Key(3031);  // EDIT
  prg = Prg();
  EXPECT_EQ(prg[L"view"], L"0");
  EXPECT_EQ(prg[L"level"], L"1");
  EXPECT_EQ(SoftKeyOf(host_->Describe(), 1).text, L"程序检索O");
}

// MDI: the block is typed on the MDI sub-page and is what RESET and cycle start analyse.
TEST_F(V70CPanel, MdiBlockIsTypedOnItsSubPageAndAnalysed) {
  StartPowered();
  Key(3033);  // MDI
  auto prg = Prg();
  EXPECT_EQ(prg[L"view"], L"7");
  std::wstring all = host_->Describe();
  EXPECT_TRUE(Visible(all, L"runinfo")) << "the MDI view leaves room for the run information";
  Type(L"G01X1;");
  conTestClearLog();
  Key(3006);  // RESET analyses the MDI block
  const std::wstring analysed = Calls({L"conSysAnalysis"});
  EXPECT_NE(analysed.find(L"\"O0000\", \"G01X1"), std::wstring::npos) << analysed;
}

// The position page: AUTO analyses the program page's program and shows coordinates and
// program; F3 twice offers the axis clears, F1 clears relative axis 0.
TEST_F(V70CPanel, PositionPageViewsAndAxisClear) {
  StartPowered();
  Key(3031);
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"1", L"G1"));
  conTestClearLog();
  Key(3032);  // AUTO
  auto pos = Pos();
  EXPECT_EQ(pos[L"view"], L"3");
  EXPECT_EQ(pos[L"coordshown"], L"1");
  EXPECT_EQ(pos[L"prgshown"], L"1");
  EXPECT_EQ(pos[L"singleshown"], L"0");
  const std::wstring analysed = Calls({L"conSysAnalysis", L"conSysRefreshPrg"});
  EXPECT_EQ(analysed.find(L"conSysAnalysis(&0, \"O0001\", \"G1O0001"), 0u) << analysed;
  EXPECT_NE(analysed.find(L"conSysRefreshPrg(&0)"), std::wstring::npos) << analysed;
  std::wstring all = host_->Describe();
  EXPECT_EQ(SoftKeyOf(all, 2).text, L"坐标&&程序");
  // The coordinate pane is drawn with its labels and values.
  HWND coords = testsupport::FindChildWindow(PageWindow(all, L"pos"), [](HWND h) { return GetDlgCtrlID(h) == 1076; });
  ASSERT_NE(coords, nullptr);
  RECT coordRect;
  GetClientRect(coords, &coordRect);
  EXPECT_GT(CountColour(coords, coordRect, RGB(0x60, 0x60, 0x60), true), 50);
  EXPECT_EQ(SoftKeyOf(all, 2).pressed, 1);

  // In this view CAN edits the popup's input, and closes the popup once it is empty.
  Type(L"O");
  ASSERT_EQ(Panel()[L"popup"], L"1");
  Type(L"12");
  Key(2050);
  EXPECT_EQ(Popup()[L"popupinput"], L"1");
  Key(2050);
  EXPECT_EQ(Panel()[L"popup"], L"1");
  Key(2050);
  EXPECT_EQ(Panel()[L"popup"], L"0");
  // EOB looks the typed number up; a number not stored is reported in the popup.
  Type(L"O");
  Type(L"3;");
  EXPECT_EQ(Popup()[L"prompt"], L"查找的文件不存在!");
  Key(2049);
  // A stale popup text never comes back: IN without the popup does nothing.
  Type(L"O");
  ASSERT_EQ(Panel()[L"popup"], L"1");
  Type(L"1");
  Key(2049);  // CHG closes it
  ASSERT_EQ(Panel()[L"popup"], L"0");
  conTestClearLog();
  Key(2051);
  EXPECT_EQ(Calls({L"conSysOpenNCForFormattedStr"}), L"");

  Key(2004);  // F3: relative
  Key(2004);  // F3 again: the axis clears
  pos = Pos();
  EXPECT_EQ(pos[L"view"], L"1");
  EXPECT_EQ(pos[L"level"], L"1");
  all = host_->Describe();
  const wchar_t* labels[] = {L"︿", L"U轴清零", L"W轴清零", L"", L"", L""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SoftKeyOf(all, i).text, labels[i]) << i;
  EXPECT_EQ(SoftKeyOf(all, 1).colour, L"F88160");
  conTestClearLog();
  Key(2002);  // F1
  Key(2003);  // F2
  EXPECT_EQ(Calls({L"conSetRelPos"}), L"conSetRelPos(&0, &0.0000, 1) conSetRelPos(&2, &0.0000, 1) ");
  EXPECT_EQ(Pos()[L"level"], L"1") << "the clears keep the level";
  Key(2001);
  EXPECT_EQ(Pos()[L"level"], L"0");
  EXPECT_EQ(SoftKeyOf(host_->Describe(), 3).text, L"相对坐标");
}

}  // namespace
