// Work another thread hands to the thread that owns a window: posted to the window, whose
// procedure runs it (RunPostedWindowJob on the message's lParam) while the caller waits. The
// caller holds no lock the window's thread may need while it waits.
#pragma once
#include <windows.h>

#include <functional>

// Runs `job` on `hwnd`'s thread through `message` (at once when called there) and gives its
// result; false without running it when the post fails or `stop` is set first (the window is
// going: its queue, and the job in it, go with it).
bool RunOnWindowThread(HWND hwnd, UINT message, HANDLE stop, const std::function<bool()>& job);
// In the window's procedure, for `message`.
void RunPostedWindowJob(LPARAM job);
