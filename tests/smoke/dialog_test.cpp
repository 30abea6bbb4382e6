// A DIALOGEX template with Chinese captions, compiled by windres from a UTF-8 .rc, created
// from the module's resources; the captions must come back intact.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

INT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

std::wstring Text(HWND hwnd) {
  wchar_t buf[256] = {};
  GetWindowTextW(hwnd, buf, 256);
  return buf;
}

}  // namespace

TEST(DialogResource, ChineseCaptionsSurviveWindresAndCreateDialog) {
  HMODULE mod = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(mod, MAKEINTRESOURCEW(100), RT_DIALOG);
  ASSERT_NE(res, nullptr);
  auto tmpl = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(mod, res)));
  ASSERT_NE(tmpl, nullptr);
  // A DIALOGEX template starts with version 1, signature 0xFFFF.
  auto words = reinterpret_cast<const WORD*>(tmpl);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(words[1], 0xFFFF);

  SetLastError(0);
  HWND dlg = CreateDialogIndirectParamW(mod, tmpl, nullptr, Proc, 0);
  ASSERT_NE(dlg, nullptr) << "error " << GetLastError();
  EXPECT_EQ(Text(dlg), L"位置 程序 偏置");
  EXPECT_EQ(Text(GetDlgItem(dlg, 1001)), L"绝对坐标");
  EXPECT_EQ(Text(GetDlgItem(dlg, 1002)), L"循环启动");
  DestroyWindow(dlg);
}
