// Inspection interface of the controller core, for tests only (exported by controllor.dll).
//
// - Call log: every con* export records its name, its arguments as text and the calling thread.
// - State setters: machine kind, machine position per axis, program folder and program-store
//   folder overrides, failing writes.
// - Notifications: deliver any SysNotify message now, count the text blocks not yet freed.
#pragma once
#include "controllor.h"

CONAPI void CONCALL conTestClearLog(void);
CONAPI int CONCALL conTestLogCount(void);
// Entry i of the log: false when i is outside. Buffers get truncated, zero-terminated texts.
CONAPI bool CONCALL conTestLogEntry(int index, wchar_t* name, int nameCap, wchar_t* args, int argsCap,
                                    DWORD* threadId);
CONAPI int CONCALL conTestCountCalls(const wchar_t* name);  // log entries of that function

// -1 follows config.ini [MACHINE] kind; 0 lathe; 1 milling machine. The turret takes that
// machine's station count.
CONAPI void CONCALL conTestSetMachineKind(int kind);
CONAPI void CONCALL conTestSetMachinePos(int axis, double value);  // posts the new positions
CONAPI double CONCALL conTestGetMachinePos(int axis);
// Program folder override (null restores the folder of the running program). Takes effect for
// everything read afterwards; call conSysInitializeSysController again to reload languages.
CONAPI void CONCALL conTestSetProgPath(const wchar_t* folder);
CONAPI void CONCALL conTestSetStoreRoot(const wchar_t* folder);  // programs folder; null: <progpath>\programs
// The next `count` file replacements fail after half of the temporary file was written.
CONAPI void CONCALL conTestFailWrites(int count);
// Edits of long programs go to a journal beside the program file first (the store folds it in
// when it reads, and writes the file whole once the typing pauses): this writes every program
// with a journal whole now, so that a test can read the program files themselves.
CONAPI void CONCALL conTestFoldJournals(void);

// Posts (send = 0) or sends (send != 0) a SysNotify message to the panel window now. When text is not
// null it travels as a core block in lParam (and, for WM_SYS_CUT_TIME, a copy in wParam too).
CONAPI bool CONCALL conTestNotify(UINT message, WPARAM wParam, const wchar_t* text, int send);
CONAPI int CONCALL conTestOutstandingBlocks(void);   // blocks handed out and not yet freed, or about to be
CONAPI int CONCALL conTestRefusedFrees(void);        // conFree calls refused (double or foreign)
CONAPI bool CONCALL conTestCoreThreadRunning(void);
// A jog going on (until let go, or stopped at the end of the travel or at the workpiece) or a
// reference return under way: what a test waits out before it reads where the axes stand.
CONAPI bool CONCALL conTestManualMotion(void);
// Machine seconds per real second for program runs (1 = real time).
CONAPI void CONCALL conTestSetTimeScale(double scale);

// Material model: the lathe stock's outer and inner radius at work Z (the nearest sample); false
// without a lathe stock or outside it. The version changes whenever material comes off.
CONAPI bool CONCALL conTestStockRadius(double z, double* outer, double* inner);
CONAPI unsigned CONCALL conTestStockVersion(void);
// The milling block's top height at work X, Y; false without a milling stock.
CONAPI bool CONCALL conTestStockHeight(double x, double y, double* height);
// Model point (before the world matrix) at the middle of a station's tool; false when the
// station holds no drawn tool.
CONAPI bool CONCALL conTestStationPoint(int station, D3DVECTOR* point);
// Points of the tool path the 3-D view draws (the run's, or the instant run's in instant mode).
CONAPI int CONCALL conTestToolPathSize(void);
// Acceleration of programmed moves, mm/s^2 (0: none); the next analysis uses it.
CONAPI void CONCALL conTestSetAcceleration(double mmPerS2);
