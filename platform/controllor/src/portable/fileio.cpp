/*
 * Wraps the file system for wide paths: Windows gets them as they are, other systems as UTF-8.
 * Failures come back as false, -1 or a short list. WriteFileAtomic builds on the rest: it makes
 * the folder, fills a temporary file, and lets RenameFile put it over the target. Both writers
 * draw on one shared counter of planned failures, and on Windows RenameFile also shares a
 * mutex-guarded set of targets it has given up waiting for.
 */
#include "fileio.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "text.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace con {

namespace {
std::atomic<int> g_failWrites{0};

#ifdef _WIN32
constexpr DWORD kReplaceWaitMs = 2000;
// Files whose hold outlasted the wait: taken as held for good, so the next save of one tries once
// instead of waiting again (a trainee typing on would wait two seconds a key), until one goes through.
std::mutex g_heldMutex;
std::set<std::wstring> g_heldForGood;
#endif

std::filesystem::path ToPath(const std::wstring& p) {
#ifdef _WIN32
  return std::filesystem::path(p);
#else
  return std::filesystem::path(ToUtf8(p));
#endif
}

FILE* OpenFile(const std::wstring& path, const wchar_t* mode) {
#ifdef _WIN32
  return _wfopen(path.c_str(), mode);
#else
  return std::fopen(ToUtf8(path).c_str(), ToUtf8(mode).c_str());
#endif
}
}  // namespace

#ifdef _WIN32
const wchar_t kPathSep = L'\\';
#else
const wchar_t kPathSep = L'/';
#endif

// Leading separators are stripped so the second part stays below the folder: with L"data" and
// L"/sub/x.ini" the result is data, sub and x.ini joined by kPathSep. An empty folder gives the
// cleaned relative path alone.
std::wstring PathJoin(const std::wstring& folder, const std::wstring& relative) {
  std::wstring rel = relative;
  for (wchar_t& c : rel) if (c == L'\\' || c == L'/') c = kPathSep;
  while (!rel.empty() && rel[0] == kPathSep) rel.erase(0, 1);
  if (folder.empty()) return rel;
  std::wstring out = folder;
  if (out.back() != L'\\' && out.back() != L'/') out.push_back(kPathSep);
  return out + rel;
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t p = path.find_last_of(L"\\/");
  return p == std::wstring::npos ? path : path.substr(p + 1);
}

std::wstring FolderOf(const std::wstring& path) {
  size_t p = path.find_last_of(L"\\/");
  return p == std::wstring::npos ? std::wstring() : path.substr(0, p);
}

// All or nothing: a file over the limit or a read error gives false and empty bytes, while an
// empty file gives true. A file of exactly limit bytes still passes.
bool ReadFileBytes(const std::wstring& path, std::string& bytes, size_t limit) {
  bytes.clear();
  FILE* f = OpenFile(path, L"rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (bytes.size() + n > limit) { ok = false; break; }
    bytes.append(buf, n);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  if (!ok) bytes.clear();
  return ok;
}

bool RenameFile(const std::wstring& from, const std::wstring& to) {
#ifdef _WIN32
  // A file another program holds open (an editor reading it, a file scanner) cannot be replaced;
  // such holds last moments, so the save waits a while for it before it gives up.
  const DWORD start = GetTickCount();
  bool held;
  {
    std::lock_guard<std::mutex> lock(g_heldMutex);
    // Read once before the loop; the lock is not kept through the waiting, so other threads can
    // rename meanwhile.
    held = g_heldForGood.count(to) != 0;
  }
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      if (held) {
        std::lock_guard<std::mutex> lock(g_heldMutex);
        g_heldForGood.erase(to);
      }
      return true;
    }
    const DWORD err = GetLastError();
    // Only errors that a passing hold can cause are worth another try; others, such as a missing
    // source, end the call at once.
    if (err != ERROR_SHARING_VIOLATION && err != ERROR_ACCESS_DENIED && err != ERROR_LOCK_VIOLATION) return false;
    if (held) return false;
    // The unsigned difference stays right even when the tick counter wraps round to zero during
    // the wait.
    if (GetTickCount() - start > kReplaceWaitMs) {
      std::lock_guard<std::mutex> lock(g_heldMutex);
      g_heldForGood.insert(to);
      return false;
    }
    Sleep(10);
  }
#else
  return std::rename(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0;
#endif
}

// The target changes only through the final rename. On a failure before or in that step the
// temporary file is removed and the old content is still there.
bool WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
  std::wstring folder = FolderOf(path);
  if (!folder.empty()) MakeDirs(folder);
  // Beside the target, so that the rename stays on one volume.
  std::wstring tmp = path + L".tmp~";
  FILE* f = OpenFile(tmp, L"wb");
  if (!f) return false;
  bool fail = false;
  int pending = g_failWrites.load();
  // Takes one planned failure off the counter: with 2 pending, this call leaves 1 and fails; at 0
  // the loop ends at once. A lost exchange reloads pending, so two threads cannot use up the same
  // failure.
  while (pending > 0 && !g_failWrites.compare_exchange_weak(pending, pending - 1)) {}
  if (pending > 0) fail = true;
  size_t toWrite = fail ? bytes.size() / 2 : bytes.size();
  bool ok = std::fwrite(bytes.data(), 1, toWrite, f) == toWrite;
  ok = std::fflush(f) == 0 && ok;
#ifdef _WIN32
  // fflush only hands the bytes to the system; this asks for them on the disk before the rename
  // makes them the target.
  if (ok) FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))));
#endif
  ok = std::fclose(f) == 0 && ok;
  if (fail) ok = false;
  if (!ok || !RenameFile(tmp, path)) {
    RemoveFile(tmp);
    return false;
  }
  return true;
}

// Unlike WriteFileAtomic, a failure here can leave part of the bytes at the end of the file, so
// the caller must be able to recognise a torn tail.
bool AppendFileDurable(const std::wstring& path, const std::string& bytes) {
  FILE* f = OpenFile(path, L"ab");
  if (!f) return false;
  int pending = g_failWrites.load();
  while (pending > 0 && !g_failWrites.compare_exchange_weak(pending, pending - 1)) {}
  const bool fail = pending > 0;
  const size_t toWrite = fail ? bytes.size() / 2 : bytes.size();
  bool ok = std::fwrite(bytes.data(), 1, toWrite, f) == toWrite;
  ok = std::fflush(f) == 0 && ok;
#ifdef _WIN32
  if (ok) ok = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != 0;
#else
  if (ok) ok = fsync(fileno(f)) == 0;
#endif
  ok = std::fclose(f) == 0 && ok;
  return ok && !fail;
}

bool FileExists(const std::wstring& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(ToPath(path), ec);
}

long long FileSizeOf(const std::wstring& path) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(ToPath(path), ec);
  return ec ? -1 : static_cast<long long>(n);
}

// False also when there was nothing to remove, so false alone does not tell that the file is still
// there.
bool RemoveFile(const std::wstring& path) {
  std::error_code ec;
  return std::filesystem::remove(ToPath(path), ec);
}

bool MakeDirs(const std::wstring& folder) {
  std::error_code ec;
  std::filesystem::create_directories(ToPath(folder), ec);
  // The answer comes from looking at the folder, so one that existed before counts as success.
  return std::filesystem::is_directory(ToPath(folder), ec);
}

// The order is whatever the system gives. An error ends the listing early, with the names found so
// far.
std::vector<std::wstring> ListFiles(const std::wstring& folder) {
  std::vector<std::wstring> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(ToPath(folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
#ifdef _WIN32
    out.push_back(it->path().filename().wstring());
#else
    out.push_back(FromUtf8(it->path().filename().string()));
#endif
  }
  return out;
}

void FailNextWrites(int count) { g_failWrites.store(count < 0 ? 0 : count); }

}  // namespace con
