// Kpz.dll loaded and called as the host does: by name, entry bound at run time.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testsupport.h"

namespace {

using QvzFn = int (*)(const wchar_t*, wchar_t*);

// lib has to be declared before fn, whose initializer uses it; when the library does not load, fn
// stays null and the destructor frees nothing.
struct Kpz {
  HMODULE lib = LoadLibraryW(L"Kpz.dll");
  QvzFn fn = lib ? reinterpret_cast<QvzFn>(reinterpret_cast<void*>(GetProcAddress(lib, "x_data_qvz"))) : nullptr;
  ~Kpz() {
    if (lib) FreeLibrary(lib);
  }
};

TEST(Kpz, NamesAnExistingHandwheelMeshInTheModelsFolder) {
  Kpz k;
  ASSERT_NE(k.lib, nullptr);
  ASSERT_NE(k.fn, nullptr);
  wchar_t buf[1024] = {};
  EXPECT_EQ(k.fn(L"\\qvz.x", buf), 1);
  std::wstring path(buf);
  EXPECT_NE(path.find(L"\\models\\qvz.x"), std::wstring::npos) << std::string(path.begin(), path.end());
  EXPECT_NE(GetFileAttributesW(buf), INVALID_FILE_ATTRIBUTES);
  std::wstring stage = testsupport::StageDir();
  // File names on Windows ignore case, so the two paths may differ in it.
  EXPECT_EQ(_wcsicmp(path.c_str(), (stage + L"\\models\\qvz.x").c_str()), 0);
}

TEST(Kpz, RefusesMissingFilesAndPathsLeavingTheFolder) {
  Kpz k;
  ASSERT_NE(k.fn, nullptr);
  const wchar_t* bad[] = {L"\\nothere.x", L"\\..\\Lathe.exe", L"C:\\Windows\\win.ini", L""};
  for (const wchar_t* name : bad) {
    wchar_t buf[1024];
    // A non-zero first character shows that the callee itself emptied the buffer, for a missing
    // file, a "..", a drive colon and an empty name.
    buf[0] = L'X';
    EXPECT_EQ(k.fn(name, buf), 0);
    EXPECT_EQ(buf[0], L'\0');
  }
  EXPECT_EQ(k.fn(nullptr, nullptr), 0);
}

}  // namespace
