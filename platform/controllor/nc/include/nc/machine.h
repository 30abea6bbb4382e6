// The machine: modal state, positions, the loaded program and its timed execution, manual
// motion, the material model and the time report.
//
// Thread-agnostic: it never starts a thread and never sleeps. The owner calls advance(dt) with
// the time that passed (real time on its own thread, chosen steps in tests) and every other
// operation from the same thread or under its own lock. Observer callbacks run inside those
// calls. Positions given to the observer are in operator units (lathe X as a diameter).
#pragma once
#include "nc/alarm.h"
#include "nc/canon.h"
#include "nc/interp.h"
#include "nc/report.h"
#include "nc/stock.h"
#include <functional>
#include <string>
#include <vector>

namespace nc {

struct Positions {
    Vec3 absolute;   // work coordinates
    Vec3 relative;   // absolute minus the operator's relative origin
    Vec3 machine;
    Vec3 toGo;       // remaining distance of the current move, per axis
};

enum class RunState { Idle, Running, Hold, Stopped, Alarm };

class Observer {
public:
    virtual ~Observer() = default;
    virtual void onLine(const std::string& program, int line) { (void)program; (void)line; }
    virtual void onBlockNumber(int n) { (void)n; }
    virtual void onPositions(const Positions& p) { (void)p; }
    // programmed: as written (mm/min or mm/rev); actual: mm/min of the path now (0 at rest)
    virtual void onFeed(double programmed, double actual) { (void)programmed; (void)actual; }
    virtual void onSpindle(double rpm, int state) { (void)rpm; (void)state; }   // 0 stop, 1 cw, 2 ccw
    virtual void onTool(int tool, int offset) { (void)tool; (void)offset; }
    virtual void onMCode(int m) { (void)m; }
    virtual void onCoolant(bool on) { (void)on; }
    // The modal G codes in force and the modal feed (as programmed): for each block, at reset,
    // and for a move of a G70-G76 cycle whose own motion code or feed differs (shown as such).
    virtual void onModal(const std::string& gcodes, double feed) { (void)gcodes; (void)feed; }
    virtual void onRunState(RunState s) { (void)s; }
    virtual void onPartCount(int count) { (void)count; }
    virtual void onCycleTime(double seconds) { (void)seconds; }
    virtual void onAlarm(const Alarm& a, bool raised) { (void)a; (void)raised; }
    virtual void onReference(int axis, bool atReference) { (void)axis; (void)atReference; }
    virtual void onProgramEnd() {}
};

struct Switches {
    double feedOverride = 1.0;     // 0..2
    double rapidOverride = 1.0;    // 0..1
    double spindleOverride = 1.0;  // 0.5..1.2
    bool singleBlock = false;
    bool dryRun = false;           // feed moves at the jog feed
    bool blockSkip = false;        // read when a program is analysed
    bool optionalStop = false;     // M01 stops
    bool machineLock = false;      // display advances, the machine does not move
};

// A point of the executed tool path: where the tool's point physically was, in the part's
// coordinates (MachineConfig::partZero), operator units.
struct PathPoint { Vec3 p; bool rapid; };

class Machine {
public:
    Machine(const MachineConfig& cfg, Providers& prov, Observer* obs = nullptr);

    const MachineConfig& config() const { return cfg_; }
    Switches& switches() { return sw_; }
    void setObserver(Observer* o) { obs_ = o; }

    // Analysis: parse and interpret the whole program from the current state. The first error is
    // raised as an alarm and the program refuses to start. MDI keeps the modal state.
    Alarm analyse(const std::string& name, const std::string& text, bool mdi = false);
    const Interpretation& interpretation() const { return in_; }
    bool loaded() const { return loaded_; }

    bool cycleStart();          // start, or resume after hold / stop; false when nothing runs
    void feedHold();            // motion stops where it is, resumable
    void cycleStop();           // as feed hold
    void reset();               // stop all, spindle and coolant off, clear alarms, rewind
    void advance(double seconds);
    // Runs the loaded program to its end without real time at 100 % overrides (stops and single
    // block ignored): the end state, report() and toolPath(). The observer hears only the final
    // positions and an alarm; the part count does not change. The machine itself moves to the
    // end state: use a second Machine for a preview that must leave the real one in place.
    // progress(done, total) may return false to stop early.
    bool runInstant(const std::function<bool(size_t, size_t)>& progress = {});

    RunState state() const { return state_; }
    const Alarm& alarm() const { return alarm_; }
    int partCount() const { return parts_; }
    void setPartCount(int n) { parts_ = n; }
    double cycleTime() const { return cycleTime_; }
    // mm/min the path moves at now under the switches in force (under G99 the spindle's actual
    // speed is in it); 0 unless a move is running.
    double feedNow() const;
    // The spindle's speed now with its override: under G96 at the tool's diameter in the move under
    // way (held or stopped alike), capped by G50 and the machine's top speed; 0 when it stands.
    double spindleNow() const;
    const TimeReport& report() const { return report_; }
    const std::vector<PathPoint>& toolPath() const { return path_; }
    void setRecordPath(bool on) { recordPath_ = on; }
    const ModalState& modal() const { return modal_; }
    int currentLine() const { return curLine_; }

    // Positions in operator units.
    Positions positions() const;
    void setRelativeOrigin(int axis, double relValue);   // relative := relValue on that axis
    void setMachinePosition(const Vec3& m);              // power-on / tests
    // Re-reads the work and tool offsets in force from the providers (after the operator edited
    // them); analyse() does it too.
    void refreshOffsets();

    // Manual motion, only while no program is under way (Idle): axis 0 X, 1 Y, 2 Z; dir +1/-1.
    // A later cycle start re-plans the loaded program from wherever the machine then is.
    bool jogStart(int axis, int dir, bool rapid);
    void jogStop(int axis);
    bool stepMove(int axis, int dir, double increment);  // increment in operator units
    bool handwheel(int axis, int detents, double increment);
    bool referenceReturn(int axis);
    bool atReference(int axis) const { return refLit_[axis]; }
    bool manualMoving() const;

    // Material model (owned by the caller), may be null.
    void setStock(Stock* s) { stock_ = s; }
    Stock* stock() const { return stock_; }

    // The tool the spindle holds before a program calls one (the operator's pick, or the last
    // one called): until the program's own T word its shape meets the stock. Only while idle.
    void setToolInUse(int tool);

    void spindleManual(int state);   // 0 stop, 1 cw, 2 ccw at the last S
    void coolantManual(bool on);

private:
    struct Plan { double s0 = 0, L = 0, v = 0, a = 0, T = 0, ta = 0, vp = 0; bool css = false; };
    bool begin(size_t idx);
    void finishCommand();
    double stepMotion(double dt);
    double speedAt(const Command& c, const Vec3& p) const;
    double rpmAt(const Command& c, const Vec3& p) const;
    void cssRate(const Command& c, double& a, double& b) const;
    double cssTime(const Command& c, double s0, double s1) const;
    double cssReach(const Command& c, double s0, double t) const;
    void makePlan();
    bool moveTo(const Vec3& work, bool rapid, bool& stopped, bool manual = false);
    bool checkLimits(const Vec3& from, Vec3& to);
    void raise(int code, int line = -1, const char* detail = nullptr);
    void raise(const Alarm& a);
    void emitPositions(bool force);
    void setState(RunState s);
    void endProgram(int m);
    void manualAdvance(double dt);
    Vec3 user(Vec3 v) const { if (lathe_) v.x *= 2; return v; }
    Vec3 internal(Vec3 v) const { if (lathe_) v.x /= 2; return v; }
    double spindleRpm(const Command* c) const;
    Vec3 offsetsOf(const ModalState& md) const;

    MachineConfig cfg_;
    Providers& prov_;
    Observer* obs_;
    bool lathe_;
    Switches sw_;
    Interpretation in_;
    bool loaded_ = false;
    bool mdi_ = false;
    RunState state_ = RunState::Idle;
    Alarm alarm_;
    ModalState modal_;
    Vec3 analysedAt_, analysedOffset_;   // where the loaded program was planned from
    ModalState analysedModal_;
    std::string text_;
    // positions (internal units: lathe x radius)
    Vec3 mach_;          // real machine position
    Vec3 lockDelta_;     // virtual - real while machine lock moved the display only
    Vec3 offset_;        // work -> machine
    Vec3 shift_;         // G50 coordinate shift, part of offset_
    Vec3 relOrigin_;     // in work coordinates
    // execution
    size_t idx_ = 0;
    bool cmdActive_ = false;
    CommandList::Reader rd_;           // reads the commands in order
    Command cur_;                      // the command begun last and the modal state after it
    ModalState curModal_;
    double s_ = 0, t_ = 0, vNow_ = 0;  // path progress, time in move, speed now
    Plan plan_;
    double waitLeft_ = 0;              // dwell / tool change
    long lastSeq_ = -1;
    bool ranBlock_ = false;
    bool instant_ = false;
    double sincePos_ = 1e9;
    double sinceTime_ = 0;
    double cycleTime_ = 0;
    int parts_ = 0;
    int curLine_ = -1;
    int shownMotion_ = -1;             // motion code and feed the observer was told last
    double shownFeed_ = -1;
    double lastPlannedFeedOv_ = -1, lastPlannedRapidOv_ = -1, lastPlannedSpOv_ = -1;
    double lastRpmShown_ = -1;
    bool lastDry_ = false;
    // spindle / coolant
    int spindleState_ = 0;
    double spindleS_ = 0;
    bool coolant_ = false;
    int tool_ = 0, toolOffset_ = 0;
    ToolInfo toolInfo_;
    // manual motion
    int jogDir_[3] = {0, 0, 0};
    bool jogRapid_[3] = {false, false, false};
    bool hasTarget_[3] = {false, false, false};
    double target_[3] = {0, 0, 0};
    double targetRate_[3] = {0, 0, 0};
    bool refTarget_[3] = {false, false, false};
    bool refLit_[3] = {false, false, false};
    // stock and report
    Stock* stock_ = nullptr;
    TimeReport report_;
    std::vector<PathPoint> path_;
    bool recordPath_ = false;
};

} // namespace nc
