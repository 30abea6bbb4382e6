// Switches for the end-to-end tests, read from the environment at start-up, built into
// Lathe_test.exe only (LATHE_TEST_SWITCHES): the shipped Lathe.exe has none, so nothing in its
// environment changes what it does. Each only replaces a person in front of the screen or writes
// what the test reads:
//   LATHE_TEST_FILE_ANSWER=<path>      every file dialog is answered with <path> (OK); several
//                                      paths separated by '|' answer the dialogs in turn, the last
//                                      one every dialog after it
//   LATHE_TEST_MESSAGE_LOG=<path>      message boxes are answered OK and their texts appended
//                                      (UTF-8, one line each) to <path>
//   LATHE_TEST_CORE_LOG=<path>         at the end of the process the controller core's call log is
//                                      written (UTF-8, "name(args)" per line) to <path>
//   LATHE_TEST_MENU_LOG=<path>         after start-up and after every panel-menu command the panel
//                                      menu, with the marks the frame's update handlers give it,
//                                      is appended to <path> (UTF-8; see RecordPanelMenuIfAsked)
//   LATHE_TEST_POPUP_LOG=<path>        every popup menu shown through the framework (the 3-D view's
//                                      context menu) is appended to <path> with the marks the
//                                      frame's update handlers give it, as the menu log is, and
//                                      dismissed
//   LATHE_TEST_ENGINE_LOG=<path>       at the end of the process the engine's call log is written
//                                      (UTF-8, one call a line) to <path>
//   LATHE_TEST_KEY_STORM=1             a thread hands device keys to the pane without pause, as the
//                                      serial listen thread would, until the frame is destroyed
//   LATHE_TEST_CAPTURE=<path>          once the scene stands, the back buffer of the latest frame
//                                      is kept in <path> (BMP, rewritten every 300 ms)
//   LATHE_TEST_PANEL_TEXT=<path>       a hidden window of class "LatheTestPanelText" answers WM_APP
//                                      (sent by the test) by writing to <path> (UTF-8) what the
//                                      loaded plug-in's test build describes (its sysTestCommand
//                                      "describe"); the answer is that command's number, -2 when no
//                                      loaded module has the export. WM_APP+1 (posted) keeps its
//                                      wParam and WM_APP+2 answers the last one kept, so that the test
//                                      knows when what it posted before has been handled;
//                                      WM_APP+3 answers how often the command UI has been brought
//                                      up to date at idle, WM_APP+4 how many frames the view drew,
//                                      WM_APP+5 the process's processor time so far in milliseconds
//                                      (every thread, user and kernel), WM_APP+6 its working set in
//                                      kilobytes
//   LATHE_TEST_MONITORS=l,t,r,b;...    the monitors the panel placement sees, in enumeration order,
//                                      the first one primary (one screen can then offer two)
//   LATHE_TEST_TIMING=<path>           the start-up's moments, "seconds-since-process-start what"
//                                      (UTF-8, one line each), appended to <path>: the frame, the
//                                      plug-in start, every load step, system ready
#pragma once
#include <afx.h>

#include <vector>

#include "Placement.h"

class CCNCPanel;

class CSceneManager;

#ifdef LATHE_TEST_SWITCHES
void InstallTestSwitches();
void WriteCoreLogIfAsked();
// One line per item, indented two spaces per level: "text|id|flags" where flags holds 'R' for a
// radio mark, 'C' for a check and 'G' for greyed; a submenu's line has id 0. A line "--" ends it.
void RecordPanelMenuIfAsked(CFrameWnd* frame, HMENU menu);
void StartKeyStormIfAsked(CCNCPanel* pane);
void StopKeyStorm();
void StartSceneCaptureIfAsked(CSceneManager* scene);
void StopSceneCapture();
void StartPanelTextIfAsked();
void StopPanelText();
bool TestMonitorsIfAsked(std::vector<placement::Monitor>& out);
void NoteStartupTime(const char* what);
void NoteIdleCommandUpdate();
// Notes every change of the splash's step counter until the scene load returns.
void WatchLoadStepsIfAsked(volatile LONG* steps);
void StopWatchingLoadSteps();
#else
inline void InstallTestSwitches() {}
inline void WriteCoreLogIfAsked() {}
inline void RecordPanelMenuIfAsked(CFrameWnd*, HMENU) {}
inline void StartKeyStormIfAsked(CCNCPanel*) {}
inline void StopKeyStorm() {}
inline void StartSceneCaptureIfAsked(CSceneManager*) {}
inline void StopSceneCapture() {}
inline void StartPanelTextIfAsked() {}
inline void StopPanelText() {}
inline bool TestMonitorsIfAsked(std::vector<placement::Monitor>&) { return false; }
inline void NoteStartupTime(const char*) {}
inline void NoteIdleCommandUpdate() {}
inline void WatchLoadStepsIfAsked(volatile LONG*) {}
inline void StopWatchingLoadSteps() {}
#endif
