// nccore: the part-program core of the controller substitute.
//
// Phases, each behind one narrow seam:
//   text --parseProgram--> blocks --interpret--> canonical commands (canon.h)
//        --> Machine (machine.h): timed execution, instant run, material model (stock.h),
//            time report (report.h)
// The trace of canonical commands (interp.h: trace) is what the golden tests compare.
//
// Wiring for the owner (the controller DLL):
//   - implement Providers (program text by name "O0010", tool offsets, work offsets);
//   - implement Observer and turn its calls into window messages (positions come at most
//     about 30 times a second, plus the final position of every move);
//   - build a Machine from a MachineConfig; call analyse() at cycle start, cycleStart(),
//     feedHold(), reset(), the manual motion calls, and advance(seconds) from the thread that
//     owns the machine (nothing here starts threads or sleeps);
//   - set Switches (overrides, single block, dry run, block skip, optional stop, machine lock).
// Units: millimetres (G20 programs are converted), seconds, rpm; on a lathe every X value at the
// interface is a diameter.
#pragma once
#include "nc/alarm.h"
#include "nc/canon.h"
#include "nc/interp.h"
#include "nc/machine.h"
#include "nc/program.h"
#include "nc/report.h"
#include "nc/stock.h"
