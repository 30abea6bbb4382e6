// Every function the public headers declare is exported by controllor.dll under its plain name,
// and nothing else is: read the DLL's export table from the file and compare.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "testsupport.h"

namespace {

// Binary mode keeps every byte, so an index into the returned string equals the file offset. A
// file that can't be opened gives an empty string, not an error.
std::string ReadFile(const std::wstring& path) {
  std::ifstream f(path.c_str(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A read that would run past the end gives zero, so a truncated image can't cause a stray access.
// memcpy is used because offsets in the image need not be aligned for T.
template <typename T>
T At(const std::string& img, size_t off) {
  T v{};
  if (off + sizeof(T) <= img.size()) memcpy(&v, img.data() + off, sizeof(T));
  return v;
}

// Names in the export directory of a PE file (32 or 64 bit), read from the file's sections.
std::set<std::string> ExportNames(const std::string& img) {
  std::set<std::string> names;
  uint32_t pe = At<uint32_t>(img, 0x3C);
  // The 24 bytes are the 4-byte signature plus the 20-byte COFF header. The explicit length 4
  // keeps the two NULs in the comparison.
  if (img.size() < pe + 24 || img.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return names;
  uint16_t sections = At<uint16_t>(img, pe + 6);
  uint16_t optSize = At<uint16_t>(img, pe + 20);
  size_t opt = pe + 24;
  uint16_t magic = At<uint16_t>(img, opt);
  // Magic 0x20B marks a 64-bit image, whose wider fields push the data directories from 96 to 112.
  // The export directory is the first entry.
  size_t dirs = opt + (magic == 0x20B ? 112 : 96);
  uint32_t exportRva = At<uint32_t>(img, dirs);
  size_t sec = opt + optSize;
  // Maps a memory address to a file offset: with va 0x1000 and raw 0x400, RVA 0x1234 gives 0x634.
  // Zero means no section holds it.
  auto toOffset = [&](uint32_t rva) -> size_t {
    for (int i = 0; i < sections; ++i) {
      size_t h = sec + 40 * i;
      uint32_t va = At<uint32_t>(img, h + 12), vsize = At<uint32_t>(img, h + 8);
      uint32_t raw = At<uint32_t>(img, h + 20), rawSize = At<uint32_t>(img, h + 16);
      uint32_t size = vsize > rawSize ? vsize : rawSize;
      if (rva >= va && rva < va + size) return raw + (rva - va);
    }
    return 0;
  };
  size_t ed = toOffset(exportRva);
  if (!ed) return names;
  // Counts names, not functions, so an export by ordinal alone isn't seen here.
  uint32_t count = At<uint32_t>(img, ed + 24);
  size_t nameTable = toOffset(At<uint32_t>(img, ed + 32));
  for (uint32_t i = 0; i < count; ++i) {
    size_t n = toOffset(At<uint32_t>(img, nameTable + 4 * i));
    if (n) names.insert(std::string(img.c_str() + n));
  }
  return names;
}

std::set<std::string> DeclaredNames(const std::string& header) {
  std::set<std::string> names;
  // Excluding ; and ( keeps a match inside one declaration, which may span lines.
  std::regex decl(R"(CONAPI[^;(]*CONCALL\s+(con\w+)\s*\()");
  for (auto it = std::sregex_iterator(header.begin(), header.end(), decl); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

TEST(Exports, TheDllExportsExactlyTheDeclaredFunctions) {
  std::wstring inc = testsupport::SourceDir() + L"\\platform\\controllor\\include\\";
  std::set<std::string> declared = DeclaredNames(ReadFile(inc + L"controllor.h"));
  std::set<std::string> test = DeclaredNames(ReadFile(inc + L"controllor_test.h"));
  // Catches an unread header or a pattern that stopped matching, before the test header's names
  // are added.
  ASSERT_GE(declared.size(), 220u);
  declared.insert(test.begin(), test.end());
  std::set<std::string> exported = ExportNames(ReadFile(testsupport::StageDir() + L"\\controllor.dll"));
  ASSERT_FALSE(exported.empty());
  for (const std::string& n : declared) EXPECT_TRUE(exported.count(n)) << "not exported: " << n;
  for (const std::string& n : exported) EXPECT_TRUE(declared.count(n)) << "not declared: " << n;
  // The names the system calls, spot checks across the families.
  for (const char* n : {"conSysGetProgPath", "conSel_X1000", "conIn_EnableRapid", "conSysDelteEdit",
                        "conTurretCreat", "conOnPowerOnControllor", "conSysGetNextPrgName", "conWriteTool"})
    EXPECT_TRUE(exported.count(n)) << n;
}

TEST(Exports, EveryDeclaredFunctionResolvesAtRunTime) {
  // The bare name leaves the choice of file to the loader's search order.
  HMODULE m = LoadLibraryW(L"controllor.dll");
  ASSERT_NE(m, nullptr);
  std::wstring inc = testsupport::SourceDir() + L"\\platform\\controllor\\include\\";
  for (const std::string& n : DeclaredNames(ReadFile(inc + L"controllor.h")))
    EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(m, n.c_str())), nullptr) << n;
  FreeLibrary(m);
}

}  // namespace
