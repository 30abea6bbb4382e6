// What the controller core's window tests share: a program folder of a test's own, the core
// brought up on it, and a stand-in for a panel's window that records the notifications the core
// posts to it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "controllor_test.h"
#include "msgrecord.h"

namespace coretest {

// A fresh folder named `prefix` + the running test's name, with empty ncdata\ and programs\.
std::wstring CoreFolder(const char* prefix);
// The core on `dir` as a lathe with the default program store, initialised with `word`; false
// when it does not start.
bool StartCore(const std::wstring& dir, uint32_t word);

// A panel notification; its texts read as it left the queue, before the panel freed them.
struct Received {
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  std::wstring text, text2;
};
bool IsPanelMessage(UINT m, WPARAM = 0, LPARAM = 0);
bool IsTextMessage(UINT m);
// The lines of a program text joined by '|' ("<null>" for none).
std::wstring Joined(const ConProgramText* t);

// What the stand-in windows get through their queue (a window is watched once made).
extern testsupport::NotificationRecorder<Received> g_received;
// The stand-in's window procedure: it frees the texts it is sent, as a panel owns them.
LRESULT CALLBACK PanelProc(HWND h, UINT m, WPARAM wp, LPARAM lp);
// A 100 x 100 top-level window of class `className`, registered with `proc`; null when it cannot
// be made.
HWND MakeWindow(const wchar_t* className, WNDPROC proc);

}  // namespace coretest
