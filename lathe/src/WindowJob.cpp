/*
 * Runs a function on the thread that owns a window and brings its result back, by posting a record
 * of the job and waiting on the event in it.
 */
#include "WindowJob.h"

namespace {
struct WindowJob {
  const std::function<bool()>* job;
  bool result;
  HANDLE done;
};
}  // namespace

bool RunOnWindowThread(HWND hwnd, UINT message, HANDLE stop, const std::function<bool()>& job) {
  // Waiting here would block the very thread that has to run the job, so it is called directly.
  if (::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId()) return job();
  WindowJob j = {&job, false, ::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  if (j.done == nullptr) return false;
  bool ran = false;
  if (::PostMessageW(hwnd, message, 0, reinterpret_cast<LPARAM>(&j))) {
    // The lowest signalled index is reported, so a finished job counts even when `stop` is set
    // too.
    HANDLE wait[2] = {j.done, stop};
    ran = ::WaitForMultipleObjects(stop != nullptr ? 2 : 1, wait, FALSE, INFINITE) == WAIT_OBJECT_0;
  }
  ::CloseHandle(j.done);
  return ran && j.result;
}

void RunPostedWindowJob(LPARAM job) {
  auto* j = reinterpret_cast<WindowJob*>(job);
  if (j == nullptr) return;
  j->result = (*j->job)();
  ::SetEvent(j->done);
}
