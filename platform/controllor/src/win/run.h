// Running part programs: the part-program core (nccore) driven by the controller's state and
// reporting to the panel window. Every function expects the core's lock to be held.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "nc/machine.h"

namespace con {

// Parses and interprets the program; the first error raises the alarm. False on an alarm.
bool RunAnalyse(bool mdi, const std::wstring& name, const std::wstring& text);
bool RunCycleStart();        // start the analysed program or resume; false when nothing runs
void RunFeedHold();
void RunCycleStop();
void RunReset();             // stop everything, clear alarms, rewind
bool RunUnderWay();          // running, held or stopped between blocks
bool RunBusy();              // the core thread must tick quickly
double RunActualFeed();      // mm/min of the move running under the switches now, else 0
// A program under way sets the spindle's speed (under G96 the tool's diameter and G50 with the
// override): Core::spindleV follows what the machine turns at under the switches now.
void RunFollowSpindle();
void RunTick(double seconds);  // core thread, machine time
void RunForget();            // drop the machine (the next analysis builds a new one)
void RunPostModal();         // the modal codes in force to the panel (power-on ones without a machine)
void RunManualSpindle(int state);
void RunSetPartCount(int count);
// Offset between machine and absolute position in force (tool and work offsets, G50 shift).
bool RunOffset(int axis, double& offset);

// Where the ready tool's point physically stands at the reference position, in part coordinates:
// a lathe's turret holds it clear of the largest bar, in front of its face (diameter, Y, Z from
// the face). Every tool stands there, so offsets measured against the part (at the reference:
// X200 Z100) make the work position read where the tool physically is.
constexpr double kToolPointAtReference[3] = {200.0, 0.0, 100.0};
// A mill's block stands in the middle of the X and Y travel, so that the whole block and a tool's
// way round it can be reached; the spindle's point stands this far over its top at the reference
// (a length offset of -100 measured against the top).
constexpr double kMillToolHeightAtReference = 100.0;
// Machine position (operator units) at which the tool's point stands at the part's zero.
void RunPartZero(double out[3]);
// Part position (operator units) of the ready tool's point at machine position `mac`: where it
// physically is, whatever offsets are in force. Runs, manual moves and the drawing meet the
// stock there.
void RunToolPoint(const double mac[3], double out[3]);

// Manual motion (jog, step, handwheel) from machine position `from` to `to` through the
// workpiece with the ready tool: with the spindle turning a feed cuts; a rapid, or any move with
// the spindle stopped, stops at the first contact with the collision alarm. Answers the
// fraction of the move that may be made.
double RunManualMove(const double from[3], const double to[3], bool rapid);
// A manual move that asked for machine position `wanted` on `axis` beyond the travel: the
// over-travel alarm of that axis and side, as a run raises it (posted once while it is in force).
// RESET clears it; the axis may move back meanwhile.
void RunManualOverTravel(int axis, double wanted);
// The material model every run cuts (null: none); kept across machines.
void RunSetStock(nc::Stock* stock);
// Tool path of the current (or last) timed run, or of the instant run in instant mode; `from`
// onwards is appended to `out`. Answers the path's size; a smaller size than before means a new path.
size_t RunToolPath(size_t from, std::vector<nc::PathPoint>& out);
// The stock the instant run cut (null when none), for the instant-mode drawing.
const nc::Stock* RunInstantStock();

// Instant runs and the time report.
bool RunInstantLoad(const std::wstring& fullPath, const std::wstring& fileName);
bool RunInstant(HWND dialog);
std::wstring RunTimeReport();

}  // namespace con
