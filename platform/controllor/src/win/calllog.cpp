// The call log of the inspection interface: every export records itself here.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "controllor_test.h"
#include "core.h"
#include "text.h"

namespace con {

namespace {
// Arguments are kept as finished text, so an entry stays valid after the caller's buffers and
// pointers are gone.
struct Entry {
  std::wstring name, args;
  DWORD thread;
};
// Guards g_log; each function that reads or changes the log holds it for its whole access.
std::mutex g_logMx;
std::vector<Entry> g_log;
const size_t kMaxEntries = 200000;  // a long session keeps the newest half

// cap counts the closing zero: with cap 4, "abcdef" arrives as "abc". A null buffer or a cap of
// zero or less is skipped, so callers can leave out what they don't need.
void CopyOut(const std::wstring& s, wchar_t* buf, int cap) {
  if (!buf || cap <= 0) return;
  size_t n = s.size() < static_cast<size_t>(cap - 1) ? s.size() : static_cast<size_t>(cap - 1);
  s.copy(buf, n);
  buf[n] = 0;
}
}  // namespace

void LogCall(const char* function, const std::wstring& args) {
  Entry e;
  for (const char* p = function; *p; ++p) e.name.push_back(static_cast<wchar_t>(*p));
  e.args = args;
  e.thread = GetCurrentThreadId();
  // Taken only once the entry is built, so threads wait just for the insertion.
  std::lock_guard<std::mutex> lock(g_logMx);
  // Dropping half at once keeps the costly shift of the vector rare: at 200000 entries the oldest
  // 100000 go, and every remaining index moves down by that much.
  if (g_log.size() >= kMaxEntries) g_log.erase(g_log.begin(), g_log.begin() + kMaxEntries / 2);
  g_log.push_back(std::move(e));
}

std::wstring ArgText(int v) { return std::to_wstring(v); }
std::wstring ArgText(unsigned v) { return std::to_wstring(v); }
std::wstring ArgText(long v) { return std::to_wstring(v); }
std::wstring ArgText(unsigned long v) { return std::to_wstring(v); }
std::wstring ArgText(long long v) { return std::to_wstring(v); }
std::wstring ArgText(unsigned long long v) { return std::to_wstring(v); }
std::wstring ArgText(double v) { return FormatFixed(v, 4); }
std::wstring ArgText(bool v) { return v ? L"true" : L"false"; }
// Shows at most 200 characters in quotes and turns each "\n" into a blank.
std::wstring ArgText(const wchar_t* v) {
  if (!v) return L"null";
  std::wstring s = L"\"";
  size_t n = 0;
  for (const wchar_t* p = v; *p && n < 200; ++p, ++n) s.push_back(*p == L'\n' ? L' ' : *p);
  // v[n] is nonzero only when the limit ended the loop, so the dots mean that text was cut.
  if (v[n]) s += L"...";
  return s + L"\"";
}
std::wstring ArgText(wchar_t* v) { return ArgText(static_cast<const wchar_t*>(v)); }
// Shows the value behind the pointer, as "&5", so a pointer that is not null must point to a
// readable, already set value.
std::wstring ArgText(const int* v) { return v ? L"&" + std::to_wstring(*v) : L"null"; }
std::wstring ArgText(int* v) { return ArgText(static_cast<const int*>(v)); }
std::wstring ArgText(const double* v) { return v ? L"&" + FormatFixed(*v, 4) : L"null"; }
std::wstring ArgText(double* v) { return ArgText(static_cast<const double*>(v)); }
std::wstring ArgText(const float* v) { return v ? L"&" + FormatFixed(*v, 4) : L"null"; }
std::wstring ArgText(float* v) { return ArgText(static_cast<const float*>(v)); }
std::wstring ArgText(const uint8_t* v) { return v ? L"&" + std::to_wstring(*v) : L"null"; }
std::wstring ArgText(uint8_t* v) { return ArgText(static_cast<const uint8_t*>(v)); }
std::wstring ArgText(const uint32_t* v) { return v ? L"&" + std::to_wstring(*v) : L"null"; }
// Prints the address itself and does not read what is behind it, as the type is unknown.
std::wstring ArgText(const void* v) {
  wchar_t buf[32];
  swprintf(buf, 32, L"%p", v);
  return buf;
}
std::wstring ArgText(HWND v) { return ArgText(static_cast<const void*>(v)); }

}  // namespace con

using namespace con;

void CONCALL conTestClearLog(void) {
  std::lock_guard<std::mutex> lock(g_logMx);
  g_log.clear();
}

int CONCALL conTestLogCount(void) {
  std::lock_guard<std::mutex> lock(g_logMx);
  return static_cast<int>(g_log.size());
}

// Copies under the lock because LogCall on another thread may drop or move entries. An index out
// of range returns false and leaves the outputs untouched; a shortened copy still returns true.
bool CONCALL conTestLogEntry(int index, wchar_t* name, int nameCap, wchar_t* args, int argsCap, DWORD* threadId) {
  std::lock_guard<std::mutex> lock(g_logMx);
  if (index < 0 || index >= static_cast<int>(g_log.size())) return false;
  const Entry& e = g_log[index];
  CopyOut(e.name, name, nameCap);
  CopyOut(e.args, args, argsCap);
  if (threadId) *threadId = e.thread;
  return true;
}

// Matches the whole name with case, and counts only entries still in the log, not those cleared or
// dropped.
int CONCALL conTestCountCalls(const wchar_t* name) {
  if (!name) return 0;
  std::lock_guard<std::mutex> lock(g_logMx);
  int n = 0;
  for (const Entry& e : g_log) n += e.name == name ? 1 : 0;
  return n;
}
