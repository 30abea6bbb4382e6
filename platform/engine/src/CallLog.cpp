// The engine's call log for tests: off unless a test turns it on.
#include "EngineInternal.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::atomic<bool> g_on{false};
// Function-local statics are built on first use, so a call during another module's static
// initialisation still finds them ready.
std::mutex& LogLock() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& Entries() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

void EngineLog_Enable(bool on) { g_on = on; }

std::vector<std::string> EngineLog_Take() {
  std::lock_guard<std::mutex> g(LogLock());
  std::vector<std::string> out;
  out.swap(Entries());
  return out;
}

void EngineLog(const char* fmt, ...) {
  if (!g_on) return;
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  // Text beyond 511 characters is cut; the thread id is appended afterwards, so it survives.
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  std::string entry(buf);
  entry += " @" + std::to_string(GetCurrentThreadId());
  std::lock_guard<std::mutex> g(LogLock());
  // A full log drops new entries until EngineLog_Take empties it.
  if (Entries().size() < 100000) Entries().push_back(entry);
}
