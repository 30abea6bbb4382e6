/*
 * Runs an interpreted program against a machine model in slices of time. analyse() turns text into
 * a command list, cycleStart() arms it, and advance() then takes commands through begin(),
 * stepMotion() or a wait, and finishCommand(). Programmed and manual moves share moveTo(), which
 * checks limits and stock and updates mach_. Positions are kept internally in machine coordinates;
 * lockDelta_ adds what machine lock pretends to have moved, and offset_ leads to work coordinates.
 * runInstant() sends the same path through whole moves at once with the observer detached. After
 * an alarm, reset() has to come before another start.
 */
#include "nc/machine.h"
#include <algorithm>
#include <cmath>

namespace nc {

namespace {
const double kPi = 3.14159265358979323846;
const double kPosInterval = 1.0 / 30;   // position reports per second and axis
const double kArcPiece = 0.25;          // mm: arcs are swept in chords this long

// What a screen shows while c runs: a move that G70-G76 generated shows its own motion code and
// feed (a finishing pass cuts at the contour's F), not the cycle block's modal state.
ModalState shownModal(const Command& c, const ModalState& m) {
    if (!c.isMotion() || c.ival < 70 || c.ival > 76) return m;
    // Indexed by the numeric value of Cmd, so the motion kinds must keep the values 0 to 4 in this
    // order. A reordered enum would show wrong codes without any compile error.
    static const int kCodes[] = {0, 1, 2, 3, 32};   // Rapid, Feed, ArcCW, ArcCCW, Thread
    ModalState s = m;
    s.motion = kCodes[int(c.kind)];
    // Command feeds are metric whatever the program's units are. With units 20 the screen gets
    // inches, so a feed of 0.254 mm is shown as 0.01.
    s.feed = c.feed / (m.units == 20 ? 25.4 : 1.0);
    return s;
}
}

Machine::Machine(const MachineConfig& cfg, Providers& prov, Observer* obs)
    : cfg_(cfg), prov_(prov), obs_(obs), lathe_(cfg.kind == MachineKind::Lathe) {
    modal_ = powerOnModal(cfg_.kind);
    // Members hold internal coordinates, in which a lathe's X is a radius; cfg_, the providers and
    // the observer deal in user values. Convert with internal() and user() at that border, or X is
    // off by a factor of two.
    mach_ = internal(cfg_.home);
    offset_ = internal(prov_.workOffset(0));
    relOrigin_ = offset_;   // relative starts equal to absolute
}

void Machine::setState(RunState s) {
    // Setting the state it already has tells the observer nothing, so code that needs a
    // notification must come from a different state.
    if (s == state_) return;
    state_ = s;
    if (obs_) obs_->onRunState(s);
}

void Machine::raise(int code, int line, const char* detail) {
    Alarm a;
    a.code = code;
    a.line = line;
    a.detail = detail;
    if (loaded_ && !in_.programs.empty()) {
        // cur_ means something only while a command is active. Otherwise the alarm is put down to
        // the first program in the list.
        const Command* c = cmdActive_ && idx_ < in_.commands.size() ? &cur_ : nullptr;
        a.program = in_.programs[c ? size_t(c->program) : 0].name;
    }
    raise(a);
}

void Machine::raise(const Alarm& a) {
    alarm_ = a;
    // Jogs and pending targets are dropped here because advance() still calls manualAdvance() in
    // the Alarm state. Left in place, they would keep the axes moving after the alarm.
    jogDir_[0] = jogDir_[1] = jogDir_[2] = 0;
    hasTarget_[0] = hasTarget_[1] = hasTarget_[2] = false;
    vNow_ = 0;
    setState(RunState::Alarm);
    if (obs_) obs_->onAlarm(alarm_, true);
    emitPositions(true);
}

// Loads a program and plans it from the current position, modal state and shift. The result
// converts to true on an alarm; an empty one also comes back when a run is under way, and then
// nothing was loaded.
Alarm Machine::analyse(const std::string& name, const std::string& text, bool mdi) {
    // the modal state carries over into MDI and AUTO alike until reset
    if (state_ == RunState::Running || state_ == RunState::Hold || state_ == RunState::Stopped) return {};
    mdi_ = mdi;
    InterpOptions opt;
    opt.mdi = mdi;
    opt.blockSkip = sw_.blockSkip;
    opt.startMachine = user(mach_ + lockDelta_);
    opt.startModal = modal_;
    opt.keepModal = true;
    opt.startShift = user(shift_);
    refreshOffsets();
    // These snapshots are what cycleStart() compares with the present state. They are taken after
    // refreshOffsets(), so that they hold the offset the plan really used.
    analysedAt_ = mach_ + lockDelta_;
    analysedModal_ = modal_;
    analysedOffset_ = offset_;
    text_ = text;
    in_ = Interpretation{};
    // The reader carries modal state from one read to the next, so it is cleared together with the
    // list it was reading.
    rd_ = CommandList::Reader{};
    in_ = interpret(cfg_, prov_, name, text, opt);
    idx_ = 0;
    cmdActive_ = false;
    lastSeq_ = -1;
    if (in_.alarm) {
        loaded_ = false;
        Alarm a = in_.alarm;
        raise(a);
        return a;
    }
    loaded_ = true;
    return {};
}

// Either resumes a held or stopped run, keeping idx_, plan_ and t_, or starts the loaded program
// from its first command. It refuses during an alarm, while an axis is moving by hand, and when
// there is nothing to run.
bool Machine::cycleStart() {
    if (state_ == RunState::Alarm) return false;
    if (state_ == RunState::Hold || state_ == RunState::Stopped) {
        // Cleared so that begin() accepts the block single-block mode stopped in front of.
        // Otherwise the restart would stop again at once.
        ranBlock_ = false;
        // Has to come before feedNow() below, which gives 0 in any state but Running.
        setState(RunState::Running);
        // The move under way goes on at the switches' rate now: the hold reported it standing.
        if (obs_ && !instant_ && cmdActive_ && cur_.isMotion())
            obs_->onFeed(cur_.kind == Cmd::Rapid ? 0 : cur_.feed, feedNow());
        return true;
    }
    if (state_ != RunState::Idle || !loaded_ || manualMoving()) return false;
    if (!instant_) {
        // the machine moved or the modal state changed since the analysis: plan again from here
        Vec3 d = (mach_ + lockDelta_) - analysedAt_;
        if (d.norm() > 1e-9 || !(modal_ == analysedModal_) || !(offset_ == analysedOffset_)) {
            // Copies are needed here: analyse() takes references and empties in_ before it
            // interprets, which would destroy the name while it is still in use.
            std::string name = in_.programs[0].name, text = text_;
            if (analyse(name, text, mdi_)) return false;
        }
    }
    if (in_.commands.empty()) return false;
    idx_ = 0;
    cmdActive_ = false;
    lastSeq_ = -1;
    ranBlock_ = false;
    cycleTime_ = 0;
    sinceTime_ = 0;
    report_ = TimeReport{};
    report_.program = in_.programs[0].name;
    report_.acceleration = cfg_.acceleration;
    report_.toolChangeTime = cfg_.toolChangeTime;
    report_.maxSpindle = cfg_.maxSpindle;
    report_.feedOverride = sw_.feedOverride;
    report_.rapidOverride = sw_.rapidOverride;
    path_.clear();
    // The path is recorded relative to the part's zero and not to the work offset, so a change of
    // offset during the program does not make it jump. The first point is the place the run starts
    // from.
    if (recordPath_) path_.push_back({user(mach_ + lockDelta_ - internal(cfg_.partZero)), true});
    setState(RunState::Running);
    return true;
}

void Machine::feedHold() {
    if (state_ == RunState::Running) {
        // plan_, t_ and s_ are left alone, so a resumed move goes on at the same point of its
        // speed profile, unless a switch was turned meanwhile and stepMotion() plans the rest
        // anew.
        vNow_ = 0;
        setState(RunState::Hold);
        if (obs_) obs_->onFeed(cmdActive_ ? cur_.feed : 0, 0);
    }
}

void Machine::cycleStop() { feedHold(); }

// Abandons the run and clears the alarm. Tool, offset numbers, work offset and spindle speed
// survive in the modal state and the rest returns to power-on values; mach_, lockDelta_ and shift_
// are untouched. The program stays loaded and begins again from the top.
void Machine::reset() {
    bool hadAlarm = bool(alarm_);
    // The copy lets the observer be told which alarm went away after alarm_ itself is already
    // empty.
    Alarm old = alarm_;
    alarm_ = Alarm{};
    cmdActive_ = false;
    idx_ = 0;
    lastSeq_ = -1;
    vNow_ = 0;
    for (int i = 0; i < 3; ++i) { jogDir_[i] = 0; hasTarget_[i] = false; refTarget_[i] = false; }
    ModalState keep = modal_;
    modal_ = powerOnModal(cfg_.kind);
    modal_.tool = keep.tool;
    modal_.toolOffset = keep.toolOffset;
    modal_.spindleS = keep.spindleS;
    modal_.spindleLimit = keep.spindleLimit;
    modal_.workOffset = keep.workOffset;
    if (spindleState_ != 0) { spindleState_ = 0; if (obs_) obs_->onSpindle(0, 0); }
    if (coolant_) { coolant_ = false; if (obs_) obs_->onCoolant(false); }
    if (hadAlarm && obs_) obs_->onAlarm(old, false);
    if (obs_) obs_->onModal(modal_.gText(cfg_.kind), modal_.feed);
    state_ = RunState::Hold;  // force the notification
    setState(RunState::Idle);
    emitPositions(true);
}

void Machine::setToolInUse(int tool) {
    if (state_ != RunState::Idle && state_ != RunState::Alarm) return;
    tool_ = tool > 0 ? tool : 0;
    // Cleared first, so that data of the former tool cannot linger when tool 0 is set.
    toolInfo_ = ToolInfo{};
    if (tool_ > 0) prov_.toolOffset(tool_, toolInfo_);
}

bool Machine::manualMoving() const {
    for (int i = 0; i < 3; ++i) if (jogDir_[i] || hasTarget_[i]) return true;
    return false;
}

Positions Machine::positions() const {
    Positions p;
    // vm is where the program believes the tool is. Under machine lock it runs on while mach_
    // stands, so absolute and relative keep counting and the machine reading does not.
    Vec3 vm = mach_ + lockDelta_;
    Vec3 abs = vm - offset_;
    p.absolute = user(abs);
    p.relative = user(vm - relOrigin_);
    p.machine = user(mach_);
    if (cmdActive_ && idx_ < in_.commands.size() && cur_.isMotion()) {
        const Command& c = cur_;
        // c.end belongs to the command's own offset, abs to the one in force, so the end is
        // rebased before subtracting. With c.offset at Z-100, offset_ at Z-90 and an end at Z0,
        // endWork is Z-10.
        Vec3 endWork = c.end + c.offset - offset_;
        p.toGo = user(endWork - abs);
    }
    return p;
}

void Machine::setRelativeOrigin(int axis, double relValue) {
    if (axis < 0 || axis > 2) return;
    Vec3 vm = mach_ + lockDelta_;
    double v = lathe_ && axis == 0 ? relValue / 2 : relValue;
    // Solves reading = vm - origin for the origin. On a lathe a wanted X of 40 is a radius of 20,
    // so with the axis at 50 the origin becomes 30.
    relOrigin_[axis] = vm[axis] - v;
    emitPositions(true);
}

Vec3 Machine::offsetsOf(const ModalState& md) const {
    // Work offsets are numbered from 54 in the modal state and from 0 at the provider.
    Vec3 o = internal(prov_.workOffset(md.workOffset - 54));
    if (lathe_ && md.toolOffset > 0) {
        ToolInfo t;
        // Lathe X geometry and wear are diameters and are halved: 10 and -0.2 give 4.9. If the
        // provider has no such record, the work offset stands alone.
        if (prov_.toolOffset(md.toolOffset, t)) o = o + Vec3{(t.geomX + t.wearX) / 2, t.geomY, t.geomZ + t.wearZ};
    } else if (!lathe_ && md.lengthComp == 43) {
        ToolInfo t;
        if (prov_.toolOffset(md.lengthOffset, t)) o.z += t.length;
    }
    return o;
}

void Machine::refreshOffsets() {
    // During a run offset_ belongs to the commands, since begin() sets it from the offset stored
    // with them. Recomputing it from modal_, which lags behind until a command finishes, would
    // disturb a move under way.
    if (state_ == RunState::Running || state_ == RunState::Hold) return;
    offset_ = offsetsOf(modal_) + shift_;
    emitPositions(true);
}

void Machine::setMachinePosition(const Vec3& m) {
    mach_ = internal(m);
    lockDelta_ = {};
    emitPositions(true);
}

void Machine::emitPositions(bool force) {
    if (!obs_) return;
    if (instant_ && !force) return;
    // sincePos_ is fed by stepMotion() and manualAdvance() with simulated seconds, so the report
    // rate follows simulated and not real time. Forced reports ignore the interval but restart it.
    if (!force && sincePos_ < kPosInterval) return;
    sincePos_ = 0;
    obs_->onPositions(positions());
}

double Machine::rpmAt(const Command& c, const Vec3& p) const {
    if (spindleState_ == 0) return 0;
    double rpm;
    if (c.css && lathe_) {
        // G50's limit and the machine's top speed bound the spindle, the override included
        double d = std::fabs(p.x) * 2;
        double S = c.spindleS;
        // S is in metres per minute here: S200 on a 50 mm diameter gives 200000 / (pi x 50), about
        // 1273 rpm. On the centre line the formula has no value, so a huge number stands in and
        // the clamps below decide.
        rpm = d > 1e-6 ? S * 1000.0 / (kPi * d) * sw_.spindleOverride : 1e12;
        if (c.spindleLimit > 0) rpm = std::min(rpm, c.spindleLimit);
        return std::min(rpm, cfg_.maxSpindle);
    }
    rpm = c.spindleS;
    rpm = std::min(rpm, cfg_.maxSpindle);
    return rpm * sw_.spindleOverride;
}

double Machine::feedNow() const {
    if (state_ != RunState::Running || !cmdActive_ || !cur_.isMotion()) return 0;
    const double L = pathLength(cur_);
    // speedAt() works in millimetres per second, the observer's feed is per minute. A move without
    // length is judged at its end point, which also avoids dividing by zero.
    return speedAt(cur_, pointAt(cur_, L > 0 ? s_ / L : 1)) * 60;
}

double Machine::spindleNow() const {
    const bool underWay = state_ == RunState::Running || state_ == RunState::Hold || state_ == RunState::Stopped;
    // While a move runs its own command holds the spindle data; modal_ catches up only in
    // finishCommand().
    if (underWay && cmdActive_ && cur_.isMotion()) return rpmAt(cur_, mach_ + lockDelta_ - offset_);
    return spindleRpm(nullptr);
}

double Machine::spindleRpm(const Command* c) const {
    if (spindleState_ == 0) return 0;
    Command tmp;
    if (!c) {
        tmp.css = modal_.css;
        tmp.spindleS = spindleS_;
        tmp.spindleLimit = modal_.spindleLimit;
        c = &tmp;
    }
    return rpmAt(*c, mach_ + lockDelta_ - offset_);
}

double Machine::speedAt(const Command& c, const Vec3& p) const {
    if (c.kind == Cmd::Rapid) {
        double L = pathLength(c);
        // Any positive speed will do for a rapid without length. A 0 would look like a standstill
        // to stepMotion(), and the move would never finish.
        if (L <= 0) return 1;
        Vec3 d = (c.end - c.start) * (1.0 / L);
        double v = 1e18;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(d[i]) > 1e-12) v = std::min(v, cfg_.rapidRate[i] / std::fabs(d[i]));
        return v / 60 * sw_.rapidOverride;
    }
    // Tested before the dry run and without the feed override or maxFeed, because the travel per
    // turn has to stay the pitch whatever the switches say.
    if (c.kind == Cmd::Thread) return c.feed * rpmAt(c, p) / 60;
    if (sw_.dryRun) return cfg_.jogFeed * sw_.feedOverride / 60;
    if (c.feedMode == FeedMode::PerRev) return std::min(c.feed * rpmAt(c, p), cfg_.maxFeed) * sw_.feedOverride / 60;
    return std::min(c.feed, cfg_.maxFeed) * sw_.feedOverride / 60;
}

// Under constant surface speed the path speed at radius x is min(a / |x|, b): the spindle
// follows the diameter until its clamp. a = 0 or b = 0: no speed at all.
void Machine::cssRate(const Command& c, double& a, double& b) const {
    a = b = 0;
    if (spindleState_ == 0) return;
    double clamp = cfg_.maxSpindle;
    if (c.spindleLimit > 0) clamp = std::min(clamp, c.spindleLimit);
    // Worked example: S200 gives k of about 31831. With F0.2 and a clamp of 3000 rpm, a is about
    // 106.1 and b is 10, so the clamp takes over inside a radius of a / b = 10.6 mm.
    double k = c.spindleS * 1000.0 / (2 * kPi) * sw_.spindleOverride;   // rpm x radius
    double top = clamp;                                                  // rpm
    // Both branches must agree with speedAt(): threads know neither override nor maximum feed. If
    // they drift apart, the shown speed and the planned time contradict each other.
    if (c.kind == Cmd::Thread) {
        a = c.feed * k / 60;
        b = c.feed * top / 60;
    } else {
        a = c.feed * k * sw_.feedOverride / 60;
        b = std::min(c.feed * top, cfg_.maxFeed) * sw_.feedOverride / 60;
    }
}

namespace {

// Seconds per millimetre at radius x: 1 / min(a / |x|, b).
double pace(double x, double a, double b) { return std::max(std::fabs(x) / a, 1 / b); }

// Integral of pace over x from 0 (the pace is piecewise linear in |x|, so this is exact).
double paceIntegral(double x, double a, double b) {
    // xc is the radius where the clamp takes over: inside it the pace is a flat 1 / b, outside it
    // grows as |x| / a. For a = 100, b = 10 and x = 20, xc is 10 and the value is 1 + 300 / 200 =
    // 2.5. Both a and b must be above zero.
    double xc = a / b, ax = std::fabs(x);
    double v = ax <= xc ? ax / b : xc / b + (ax * ax - xc * xc) / (2 * a);
    return x < 0 ? -v : v;
}

// The x whose paceIntegral is v.
double paceIntegralInverse(double v, double a, double b) {
    // Undoes paceIntegral() branch by branch; xc / b is the value at the crossover. With a = 100,
    // b = 10 and v = 2.5 the root is sqrt(100 + 200 x 1.5) = 20.
    double xc = a / b, av = std::fabs(v);
    double x = av <= xc / b ? av * b : std::sqrt(xc * xc + 2 * a * (av - xc / b));
    return v < 0 ? -x : x;
}

} // namespace

// Seconds from path position s0 to s1 of c under constant surface speed: exact on straight
// moves, four-point Gauss-Legendre over half-millimetre pieces on arcs. A move's time is taken
// from here once, when it is planned, by the timed run and the instant run alike.
double Machine::cssTime(const Command& c, double s0, double s1) const {
    double a, b;
    cssRate(c, a, b);
    double L = pathLength(c);
    if (!(a > 0) || !(b > 0) || s1 <= s0 || L <= 0) return 0;
    if (!c.isArc()) {
        double x0 = c.start.x, dx = c.end.x - c.start.x;
        double xa = x0 + dx * (s0 / L), xb = x0 + dx * (s1 / L);
        // At a constant radius the pace is constant too, and L / dx below would divide by nearly
        // nothing.
        if (std::fabs(dx) <= 1e-12 * L) return pace(xa, a, b) * (s1 - s0);
        // L / dx turns the integral over x into one over the path, and its sign makes inward cuts
        // come out positive. Facing from x = 20 to 0 with a = 100 and b = 10 gives (0 - 2.5) x (20
        // / -20) = 2.5 seconds.
        return (paceIntegral(xb, a, b) - paceIntegral(xa, a, b)) * (L / dx);
    }
    static const double node[2] = {0.3399810435848563, 0.8611363115940526};
    static const double weight[2] = {0.6521451548625461, 0.3478548451374539};
    // Clamped before the conversion to int, to at least one piece and at most 10000. An arc of 3.2
    // mm takes 7 pieces; beyond 5000 mm the pieces grow longer than half a millimetre.
    int n = int(std::max(1.0, std::min(1e4, std::ceil((s1 - s0) / 0.5))));
    double h = (s1 - s0) / n, sum = 0;
    for (int k = 0; k < n; ++k) {
        double mid = s0 + (k + 0.5) * h;
        for (int q = 0; q < 2; ++q)
            for (int sign = -1; sign <= 1; sign += 2)
                sum += weight[q] * pace(pointAt(c, (mid + sign * node[q] * h / 2) / L).x, a, b);
    }
    // The weights add up to 2 over both signs, so half the piece length scales the sum to seconds.
    return sum * h / 2;
}

// Path position reached t seconds after s0 (t below the time to the end): the inverse of
// cssTime, so that the point shown at any moment is the one the planned time puts there.
double Machine::cssReach(const Command& c, double s0, double t) const {
    double a, b;
    cssRate(c, a, b);
    const double L = pathLength(c);
    if (!(a > 0) || !(b > 0) || L <= 0 || !(t > 0)) return std::min(std::max(s0, 0.0), std::max(L, 0.0));
    if (!c.isArc()) {
        const double x0 = c.start.x, dx = c.end.x - c.start.x;
        // This threshold is much coarser than the one in cssTime(), because L / dx magnifies
        // rounding when the radius hardly changes. Such moves take the iteration below.
        if (std::fabs(dx) > 1e-6 * L) {
            const double xa = x0 + dx * (s0 / L);
            // Time becomes a step in the pace integral. From x = 20 to 0 with a = 100 and b = 10,
            // t = 1.5 gives 2.5 - 1.5 = 1, whose inverse is x = 10, so s is 10.
            const double x = paceIntegralInverse(paceIntegral(xa, a, b) + t * dx / L, a, b);
            return std::min(std::max((x - x0) * (L / dx), s0), L);
        }
    }
    // Safeguarded Newton: the answer is always a point whose time was worked out.
    double lo = s0, hi = L;
    // The first guess assumes that the pace at the start holds throughout.
    double s = std::min(s0 + t / pace(pointAt(c, s0 / L).x, a, b), L);
    const double tol = 1e-12 * std::max(1.0, t);
    for (int i = 0; i < 200; ++i) {
        const double f = cssTime(c, s0, s) - t;
        if (std::fabs(f) <= tol) break;
        // lo stays at a position reached too early and hi at one reached too late, so the answer
        // remains between them.
        if (f > 0) hi = s; else lo = s;
        if (hi - lo <= 1e-13 * std::max(1.0, L)) { s = f > 0 ? lo : s; break; }
        // The derivative of cssTime() by path position is the pace there, hence the division. A
        // step that leaves the bracket is replaced by its midpoint, so the search cannot run away.
        const double next = s - f / pace(pointAt(c, s / L).x, a, b);
        s = next > lo && next < hi ? next : (lo + hi) / 2;
    }
    return std::min(std::max(s, s0), L);
}

// Plans what is left of cur_ from s_ onwards, starting and ending at rest. begin() calls it with
// s_ at 0, stepMotion() calls it again in mid-move when a switch has changed.
void Machine::makePlan() {
    const Command& c = cur_;
    Plan p;
    p.s0 = s_;
    p.L = pathLength(c) - s_;
    // Only a feed tied to the turning spindle varies with the diameter. Rapids, feeds per minute
    // and dry runs keep one speed even under constant surface speed, and use the ramped profile.
    p.css = lathe_ && c.css &&
            (c.kind == Cmd::Thread || (c.kind != Cmd::Rapid && c.feedMode == FeedMode::PerRev && !sw_.dryRun));
    p.v = speedAt(c, pointAt(c, pathLength(c) > 0 ? s_ / pathLength(c) : 1));
    p.a = p.css ? 0 : cfg_.acceleration;
    if (p.css) {
        p.vp = p.v;
        p.T = cssTime(c, s_, pathLength(c));
    } else if (p.a > 0 && p.v > 0) {
        double ta = p.v / p.a, da = p.v * p.v / (2 * p.a);
        // If the two ramps need more than the path, full speed is not reached. With a = 500 and v
        // = 100 they need 20 mm: 5 mm peaks at 50 mm/s and takes 0.2 s, while 120 mm takes 0.4 +
        // 100 / 100 = 1.4 s.
        if (2 * da > p.L) {
            p.vp = std::sqrt(p.L * p.a);
            p.ta = p.vp / p.a;
            p.T = 2 * p.ta;
        } else {
            p.vp = p.v;
            p.ta = ta;
            p.T = 2 * ta + (p.L - 2 * da) / p.v;
        }
    } else {
        p.vp = p.v;
        p.ta = 0;
        // Stands for a move that never ends; stepMotion() deals with a speed of 0 before it looks
        // at T.
        p.T = p.v > 0 ? p.L / p.v : 1e300;
    }
    plan_ = p;
    t_ = 0;
    // Remembered so that stepMotion() can tell when this plan no longer fits the switches.
    lastPlannedFeedOv_ = sw_.feedOverride;
    lastPlannedRapidOv_ = sw_.rapidOverride;
    lastPlannedSpOv_ = sw_.spindleOverride;
    lastDry_ = sw_.dryRun;
}

static double profile(double t, double L, double a, double ta, double vp, double T) {
    if (a <= 0) return vp * t;
    if (t < ta) return 0.5 * a * t * t;
    if (t < T - ta) return 0.5 * a * ta * ta + vp * (t - ta);
    // Braking is measured backwards from the end, so the distance meets L at t = T without
    // accumulated error. For L = 120, a = 500 and T = 1.4, t = 1.3 gives 117.5. In a plan without
    // a cruise, ta is half of T and the middle branch is not used.
    double r = T - t;
    return L - 0.5 * a * r * r;
}

// Returns false and raises an alarm when 'to' lies beyond a limit, after pulling 'to' back along
// the path to where that limit is met. A move from Z0 to Z-250 with the limit at -200 keeps 0.8 of
// its length on the other axes too.
bool Machine::checkLimits(const Vec3& from, Vec3& to) {
    for (int i = 0; i < 3; ++i) {
        double lo = cfg_.minLimit[i], hi = cfg_.maxLimit[i];
        // Lathe X limits are configured as diameters, while positions are radii.
        if (lathe_ && i == 0) { lo /= 2; hi /= 2; }
        if (to[i] > hi + 1e-9 || to[i] < lo - 1e-9) {
            bool pos = to[i] > hi;
            double lim = pos ? hi : lo;
            double den = to[i] - from[i];
            double t = std::fabs(den) > 1e-15 ? (lim - from[i]) / den : 0;
            t = std::max(0.0, std::min(1.0, t));
            to = from + (to - from) * t;
            // Put exactly on the limit, since the scaling can leave a rounding error that would
            // count as overtravel next time.
            to[i] = lim;
            // Relies on the overtravel codes being consecutive, plus before minus for each axis in
            // turn: the negative side of axis 2 is the first code + 5.
            raise(ALM_OVERTRAVEL_POS_X + i * 2 + (pos ? 0 : 1), curLine_);
            return false;
        }
    }
    return true;
}

// Moves the tool point to 'work' (work coordinates): limits, stock, machine lock, path. The stock
// meets the tool where it physically is, at the machine position less the part's zero: the
// offsets in force only say where the program wants it.
bool Machine::moveTo(const Vec3& work, bool rapid, bool& stopped, bool manual) {
    stopped = false;
    const Vec3 zero = internal(cfg_.partZero);
    if (sw_.machineLock) {
        // The lock keeps mach_ and puts the whole difference into lockDelta_. Neither limits nor
        // stock are consulted, as nothing moves physically.
        lockDelta_ = work + offset_ - mach_;
    } else {
        Vec3 from = mach_, to = work + offset_ - lockDelta_;
        // No return here: the shortened path up to the limit is still travelled and swept through
        // the stock.
        if (!checkLimits(from, to)) stopped = true;
        if (stock_) {
            ToolInfo ti = toolInfo_;
            if (state_ == RunState::Running && cmdActive_ && idx_ < in_.commands.size() && !rapid) {
                int comp = curModal_.comp;
                // The compensation side matters only for a programmed cut, so jogs and rapids
                // leave the tool data as it was stored.
                ti.compSide = comp == 41 || comp == 42 ? comp : 0;
            }
            // A tool whose spindle stands cuts nothing: it meets the material as a rapid does.
            const bool standing = !rapid && spindleState_ == 0;
            double f = stock_->sweep(from - zero, to - zero, rapid || standing, ti);
            if (f < 1) {
                // f is the fraction of the path covered before contact, and the machine is left at
                // that point.
                mach_ = from + (to - from) * f;
                if (recordPath_) path_.push_back({user(mach_ + lockDelta_ - zero), rapid});
                const Contact hit = stock_->lastContact();
                int code = collisionAlarm(hit, manual);
                if (standing && !manual && hit == Contact::Tool) code = ALM_SPINDLE_STOPPED_CUT;
                // An overtravel raised above keeps its place as the alarm; a collision on the
                // shortened path must not overwrite it.
                if (!stopped) raise(code, curLine_);
                stopped = true;
                return false;
            }
        }
        mach_ = to;
    }
    if (recordPath_) path_.push_back({user(mach_ + lockDelta_ - zero), rapid});
    for (int i = 0; i < 3; ++i)
        if (refLit_[i] && std::fabs(mach_[i] - internal(cfg_.reference)[i]) > 1e-6) {
            refLit_[i] = false;
            if (obs_) obs_->onReference(i, false);
        }
    return !stopped;
}

// Advances the current motion by up to dt seconds; returns the time left over.
double Machine::stepMotion(double dt) {
    const Command& c = cur_;
    double L = pathLength(c);
    if (sw_.feedOverride != lastPlannedFeedOv_ || sw_.rapidOverride != lastPlannedRapidOv_ ||
        sw_.spindleOverride != lastPlannedSpOv_ || sw_.dryRun != lastDry_) {
        // The new plan starts at s_, the point already reached, so nothing is travelled twice.
        makePlan();
        lastRpmShown_ = -1;   // the spindle's speed is told again, whether or not its cap held it
        // A switch turned mid-move: the panel shows the rate the axes go on at.
        if (obs_ && !instant_) obs_->onFeed(c.kind == Cmd::Rapid ? 0 : c.feed, plan_.v * 60);
    }
    if (plan_.v <= 0 && !plan_.css) {
        // An override at 0 % is a wait: the command stays active, the slice is used up and the
        // next call tries again. Any other standstill cannot resolve itself and becomes an alarm.
        bool overrideZero = c.kind == Cmd::Rapid ? sw_.rapidOverride <= 0 : sw_.feedOverride <= 0;
        if (overrideZero) { vNow_ = 0; return 0; }   // the operator holds the feed at 0 %
        raise(ALM_NO_SPINDLE_SPEED, c.line);
        return 0;
    }
    double sNew, used;
    if (!plan_.css) {
        double tNew = t_ + dt;
        if (tNew >= plan_.T || instant_) {   // an instant run takes every move whole
            used = plan_.T - t_;
            sNew = L;
        } else {
            used = dt;
            sNew = plan_.s0 + profile(tNew, plan_.L, plan_.a, plan_.ta, plan_.vp, plan_.T);
        }
        t_ += used;
        vNow_ = plan_.vp;
    } else {
        // the speed follows the diameter: positions come from the integrated time
        double a, b;
        cssRate(c, a, b);
        // This must come before T is used: without a speed cssTime() returns 0, and the move would
        // otherwise count as finished at once.
        if (!(a > 0) || !(b > 0)) {
            if (c.kind != Cmd::Thread && sw_.feedOverride <= 0) { vNow_ = 0; return 0; }   // held at 0 %
            raise(ALM_NO_SPINDLE_SPEED, c.line);
            return 0;
        }
        double tNew = t_ + dt;
        if (tNew >= plan_.T || instant_) {   // an instant run takes every move whole
            used = plan_.T - t_;
            sNew = L;
        } else {
            used = dt;
            // Never behind the point already reached, even if the inverse rounds a little low.
            sNew = std::max(s_, cssReach(c, plan_.s0, tNew));
        }
        t_ += used;
        vNow_ = speedAt(c, pointAt(c, L > 0 ? sNew / L : 1));
    }
    // sweep the covered piece (arcs in short chords)
    double s0 = s_;
    int pieces = 1;
    // Chords matter only where the shape is used, for stock or the recorded path. An advance of
    // 1.1 mm along an arc takes 5 of them.
    if (c.isArc() && (stock_ || recordPath_))
        pieces = int(std::max(1.0, std::min(1e5, std::ceil((sNew - s0) / kArcPiece))));
    bool rapid = c.kind == Cmd::Rapid;
    double lastS = s0;
    for (int k = 1; k <= pieces; ++k) {
        double sk = s0 + (sNew - s0) * k / pieces;
        Vec3 w = pointAt(c, L > 0 ? sk / L : 1);
        bool stopped;
        // The point is rebased from the command's offset to the one in force, because moveTo()
        // adds offset_ again.
        if (!moveTo(w + c.offset - offset_, rapid, stopped)) {
            // part of the piece was travelled: account time in proportion
            double travelled = (mach_ + lockDelta_ - offset_ - pointAt(c, L > 0 ? lastS / L : 1)).norm();
            // Full chords up to lastS plus the straight part of the one that was interrupted. Half
            // the distance of a 0.2 s slice is booked as 0.1 s.
            double dist = lastS - s0 + travelled;
            double frac = sNew > s0 ? dist / (sNew - s0) : 0;
            double t = used * frac;
            (rapid ? report_.rapid : report_.cutting) += t;
            (rapid ? report_.rapidDistance : report_.cuttingDistance) += dist;
            if (!rapid) report_.toolCutting[tool_] += t;
            return 0;
        }
        lastS = sk;
    }
    double dist = sNew - s_;
    s_ = sNew;
    if (rapid) { report_.rapid += used; report_.rapidDistance += dist; }
    else { report_.cutting += used; report_.cuttingDistance += dist; report_.toolCutting[tool_] += used; }
    sincePos_ += used;
    if (s_ >= L - 1e-12) {
        // finishCommand() clears cmdActive_, which tells advance() to give the returned time to
        // the next command.
        vNow_ = 0;
        finishCommand();
        return dt - used;
    }
    emitPositions(false);
    if (lathe_ && c.css && obs_ && !instant_) {
        double rpm = rpmAt(c, mach_ + lockDelta_ - offset_);
        // Comparing rounded values spares the observer updates that would not change the display.
        // The -1 set after a new plan differs from any real speed and forces one.
        if (std::lround(rpm) != std::lround(lastRpmShown_)) {   // as the screen shows it
            lastRpmShown_ = rpm;
            obs_->onSpindle(rpm, spindleState_);
            // Per revolution the path follows the spindle's speed.
            if (plan_.css) obs_->onFeed(c.feed, vNow_ * 60);
        }
    }
    return dt - used;
}

// Runs the loaded program from its first command without real time, for a preview, and returns
// true only if it ended without an alarm. Switches, part count and observer are put back;
// position, modal state and stock stay as the run left them.
bool Machine::runInstant(const std::function<bool(size_t, size_t)>& progress) {
    if (!loaded_ || state_ == RunState::Running || state_ == RunState::Hold) return false;
    if (state_ == RunState::Alarm) return false;
    Switches saved = sw_;
    sw_.feedOverride = sw_.rapidOverride = sw_.spindleOverride = 1.0;
    sw_.dryRun = false;
    sw_.singleBlock = false;
    instant_ = true;
    Observer* obs = obs_;
    // Detached before cycleStart(), whose state change would otherwise be reported.
    obs_ = nullptr;            // a preview tells nobody about its M codes, tools or parts
    int parts = parts_;
    state_ = RunState::Idle;
    bool ok = cycleStart();
    while (ok && state_ == RunState::Running) {
        // Moves are taken whole, so one call may overrun its 60 seconds; the slice only sets how
        // often progress is asked. A false from progress cancels through Hold and the reset below.
        advance(60);
        if (progress && !progress(idx_, in_.commands.size())) {
            feedHold();
            break;
        }
    }
    instant_ = false;
    sw_ = saved;
    parts_ = parts;
    obs_ = obs;
    if (state_ == RunState::Hold) reset();
    // The alarm was raised while no observer was attached, so it is announced now.
    if (obs_ && state_ == RunState::Alarm) obs_->onAlarm(alarm_, true);
    emitPositions(true);
    // complete is also set when the commands run out without an end code; the alarm raised for
    // that is why alarm_ is tested as well.
    return ok && report_.complete && !alarm_;
}

// Loads command idx and sets up its move or wait. False means single-block mode stopped in front
// of it: lastSeq_ and cmdActive_ are still unchanged, so the next start begins the same command
// again.
bool Machine::begin(size_t idx) {
    cur_ = in_.commands.read(rd_, idx);
    curModal_ = rd_.modal;
    const Command& c = cur_;
    // Commands from one block share a seq, so a block that expands into several moves stops
    // single-block mode and reports its line only once.
    const bool fresh = c.seq != lastSeq_;
    if (fresh) {
        if (sw_.singleBlock && ranBlock_ && !instant_) {
            ranBlock_ = false;
            setState(RunState::Stopped);
            return false;
        }
        lastSeq_ = c.seq;
        ranBlock_ = true;
        if (obs_ && !instant_) {
            obs_->onLine(in_.programs[size_t(c.program)].name, c.line);
            if (c.blockN >= 0) obs_->onBlockNumber(c.blockN);
        }
        curLine_ = c.line;
    }
    if (obs_ && !instant_) {
        const ModalState shown = shownModal(c, curModal_);
        if (fresh || shown.motion != shownMotion_ || shown.feed != shownFeed_) {
            shownMotion_ = shown.motion;
            shownFeed_ = shown.feed;
            obs_->onModal(shown.gText(cfg_.kind), shown.feed);
        }
    }
    cmdActive_ = true;
    s_ = 0;
    t_ = 0;
    if (c.isMotion()) {
        makePlan();
        if (obs_ && !instant_) obs_->onFeed(c.kind == Cmd::Rapid ? 0 : c.feed, plan_.v * 60);
    } else if (c.kind == Cmd::Dwell) {
        waitLeft_ = c.value;
    } else if (c.kind == Cmd::ToolChange) {
        waitLeft_ = cfg_.toolChangeTime;
        tool_ = c.ival;
        toolOffset_ = c.ival2;
        toolInfo_ = ToolInfo{};
        // On a lathe the tool data follows the offset number, on a mill the tool number.
        int rec = lathe_ ? c.ival2 : c.ival;
        if (rec > 0) prov_.toolOffset(rec, toolInfo_);
        offset_ = c.offset;
        report_.toolChanges++;
        if (obs_) obs_->onTool(tool_, toolOffset_);
    } else if (c.kind == Cmd::OffsetChange) {
        offset_ = c.offset;
        // The part of the new offset that work and tool offsets do not explain is kept in shift_,
        // so refreshOffsets() can add it again later. With c.offset at Z-80 and offsetsOf() at
        // Z-100, the shift is +20.
        if (c.ival == 50) shift_ = c.offset - offsetsOf(curModal_);
        if (lathe_ && c.ival2 != toolOffset_ && c.ival2 > 0) {
            toolOffset_ = c.ival2;
            toolInfo_ = ToolInfo{};
            prov_.toolOffset(c.ival2, toolInfo_);
            if (obs_) obs_->onTool(tool_, toolOffset_);
        }
    }
    return true;
}

void Machine::finishCommand() {
    const Command& c = cur_;
    cmdActive_ = false;
    // The modal state takes effect only when its command completes. curModal_ is a separate copy,
    // because the look at the next command below moves the reader on.
    modal_ = curModal_;
    // Advanced before the switch, since endProgram() sets idx_ back to 0 and that must be the last
    // word.
    ++idx_;
    switch (c.kind) {
    case Cmd::Rapid: case Cmd::Feed: case Cmd::ArcCW: case Cmd::ArcCCW: case Cmd::Thread:
        if (c.kind == Cmd::Rapid && c.ival == 28) {
            // ival2 is a bit mask of axes: a value of 5 lights axes 0 and 2.
            for (int a = 0; a < 3; ++a)
                if ((c.ival2 >> a) & 1) {
                    refLit_[a] = true;
                    if (obs_) obs_->onReference(a, true);
                }
        }
        emitPositions(true);
        // A feed of 0 is reported only if no move follows directly, which keeps the display from
        // dropping to zero between joined moves.
        if (obs_ && !instant_ && (idx_ >= in_.commands.size() || !in_.commands.read(rd_, idx_).isMotion()))
            obs_->onFeed(c.kind == Cmd::Rapid ? 0 : c.feed, 0);
        break;
    case Cmd::SpindleCW: case Cmd::SpindleCCW:
        spindleState_ = c.kind == Cmd::SpindleCW ? 1 : 2;
        spindleS_ = c.value;
        if (obs_) { obs_->onMCode(spindleState_ == 1 ? 3 : 4); obs_->onSpindle(spindleRpm(&c), spindleState_); }
        break;
    case Cmd::SpindleStop:
        spindleState_ = 0;
        if (obs_) { obs_->onMCode(5); obs_->onSpindle(0, 0); }
        break;
    case Cmd::SpindleSpeed:
        spindleS_ = c.value;
        if (obs_) obs_->onSpindle(spindleRpm(&c), spindleState_);
        break;
    case Cmd::CoolantOn: case Cmd::CoolantOff:
        coolant_ = c.kind == Cmd::CoolantOn;
        if (obs_) { obs_->onMCode(coolant_ ? 8 : 9); obs_->onCoolant(coolant_); }
        break;
    case Cmd::Stop:
        if (obs_) obs_->onMCode(0);
        if (!instant_) { ranBlock_ = false; setState(RunState::Stopped); }
        break;
    case Cmd::OptionalStop:
        if (obs_) obs_->onMCode(1);
        if (!instant_ && sw_.optionalStop) { ranBlock_ = false; setState(RunState::Stopped); }
        break;
    case Cmd::End:
        endProgram(c.ival);
        break;
    case Cmd::Dwell: report_.dwell += c.value; break;
    case Cmd::ToolChange: report_.toolChange += cfg_.toolChangeTime; break;
    default: break;
    }
    // The state test keeps a program that has just ended from ending twice. After a stop as the
    // last command, advance() ends the program once it is started again.
    if (state_ == RunState::Running && idx_ >= in_.commands.size()) endProgram(-1);
}

// m is the code that ended the program, or -1 when the commands simply ran out. Only 2 and 30 stop
// spindle and coolant and count a part.
void Machine::endProgram(int m) {
    if (m == 2 || m == 30) {
        // A lathe stops its spindle and coolant at the program's end; the lamp goes out with M09.
        modal_.spindleDir = 0;
        modal_.coolant = false;
        if (coolant_) {
            coolant_ = false;
            if (obs_) { obs_->onMCode(9); obs_->onCoolant(false); }
        }
        if (spindleState_ != 0) {
            spindleState_ = 0;
            if (obs_) obs_->onSpindle(0, 0);
        }
    }
    if (obs_ && m >= 0) obs_->onMCode(m);
    if (m == 2 || m == 30) {
        ++parts_;
        if (obs_) obs_->onPartCount(parts_);
    }
    report_.complete = true;
    idx_ = 0;
    cmdActive_ = false;
    lastSeq_ = -1;
    emitPositions(true);
    setState(RunState::Idle);
    if (obs_) {
        obs_->onCycleTime(cycleTime_);
        obs_->onProgramEnd();
    }
    // Comes last so that the Alarm state replaces the Idle set above. MDI input may run out
    // without an end code.
    if (m < 0 && !mdi_ && !in_.ended && !in_.programs.empty()) {
        Alarm a;
        a.code = ALM_NO_PROGRAM_END;
        a.program = in_.programs[0].name;
        a.line = std::max(0, in_.programs[0].lines - 1);
        raise(a);
    }
}

// Spends dt seconds on the run, passing what one command leaves over to the next: 0.5 s with 0.2 s
// of dwell remaining gives 0.3 s to the following move. In Hold time stands still; in the other
// states it drives manual motion.
void Machine::advance(double dt) {
    if (dt < 0 || !std::isfinite(dt)) return;
    if (state_ != RunState::Running) {
        if (state_ != RunState::Hold) manualAdvance(dt);
        return;
    }
    double left = dt;
    long guard = 0;
    while (state_ == RunState::Running) {
        // Bounds the work of a single call, as commands that take no time do not use up 'left'.
        if (++guard > 10000000) break;
        if (!cmdActive_) {
            if (idx_ >= in_.commands.size()) { endProgram(-1); break; }
            if (!begin(idx_)) break;
        }
        const Command& c = cur_;
        if (c.isMotion()) {
            if (left <= 0) break;
            double before = left;
            left = stepMotion(left);
            cycleTime_ += before - left;
            report_.total = cycleTime_;
            if (cmdActive_) break;
        } else if (c.kind == Cmd::Dwell || c.kind == Cmd::ToolChange) {
            // A wait of zero length still completes here, even with no time left in the slice.
            if (left <= 0 && waitLeft_ > 0) break;
            double used = std::min(left, waitLeft_);
            waitLeft_ -= used;
            left -= used;
            cycleTime_ += used;
            report_.total = cycleTime_;
            if (waitLeft_ <= 1e-12) finishCommand();
            else break;
        } else {
            finishCommand();
        }
    }
    if (!instant_ && obs_) {
        sinceTime_ += dt;
        if (sinceTime_ >= 1.0) {
            sinceTime_ = 0;
            obs_->onCycleTime(cycleTime_);
        }
    }
}

bool Machine::jogStart(int axis, int dir, bool rapid) {
    if (axis < 0 || axis > 2 || (dir != 1 && dir != -1)) return false;
    if (state_ != RunState::Idle) return false;
    if (!lathe_ || axis != 1) {
        // A jog replaces a pending step or handwheel target on the same axis. Axis 1 does not
        // exist on a lathe and is refused.
        jogDir_[axis] = dir;
        jogRapid_[axis] = rapid;
        hasTarget_[axis] = false;
        return true;
    }
    return false;
}

void Machine::jogStop(int axis) {
    if (axis < 0 || axis > 2) return;
    if (jogDir_[axis]) {
        jogDir_[axis] = 0;
        emitPositions(true);
    }
}

bool Machine::stepMove(int axis, int dir, double increment) {
    if (axis < 0 || axis > 2 || (lathe_ && axis == 1) || increment <= 0) return false;
    if (state_ != RunState::Idle) return false;
    double inc = lathe_ && axis == 0 ? increment / 2 : increment;
    // Builds on a target still being approached, so quick presses add up: three steps of 0.1 end
    // 0.3 away. On a lathe's X the increment is a diameter, and 0.1 moves the slide 0.05.
    double base = hasTarget_[axis] ? target_[axis] : (mach_ + lockDelta_)[axis];
    target_[axis] = base + dir * inc;
    targetRate_[axis] = cfg_.jogFeed;
    hasTarget_[axis] = true;
    refTarget_[axis] = false;
    return true;
}

bool Machine::handwheel(int axis, int detents, double increment) {
    if (axis < 0 || axis > 2 || (lathe_ && axis == 1) || increment <= 0 || detents == 0) return false;
    if (state_ != RunState::Idle) return false;
    double inc = lathe_ && axis == 0 ? increment / 2 : increment;
    // Detents accumulate in the same way, but the axis follows at its rapid rate and not at the
    // jog feed.
    double base = hasTarget_[axis] ? target_[axis] : (mach_ + lockDelta_)[axis];
    target_[axis] = base + detents * inc;
    targetRate_[axis] = cfg_.rapidRate[axis];
    hasTarget_[axis] = true;
    refTarget_[axis] = false;
    return true;
}

bool Machine::referenceReturn(int axis) {
    if (axis < 0 || axis > 2 || (lathe_ && axis == 1)) return false;
    if (state_ != RunState::Idle) return false;
    // Dropping the axis's lock displacement makes program and machine position agree, so the
    // target can be given directly in machine coordinates.
    lockDelta_[axis] = 0;
    target_[axis] = internal(cfg_.reference)[axis];
    targetRate_[axis] = cfg_.rapidRate[axis];
    hasTarget_[axis] = true;
    refTarget_[axis] = true;
    return true;
}

void Machine::manualAdvance(double dt) {
    if (!manualMoving()) return;
    sincePos_ += dt;
    bool arrived = false;
    for (int a = 0; a < 3; ++a) {
        if (!jogDir_[a] && !hasTarget_[a]) continue;
        // Read anew for each axis, because moveTo() has already changed the position for the axis
        // before.
        Vec3 vm = mach_ + lockDelta_;
        Vec3 to = vm;
        bool rapid;
        if (jogDir_[a]) {
            rapid = jogRapid_[a];
            double rate = rapid ? cfg_.rapidRate[a] * sw_.rapidOverride : cfg_.jogFeed * sw_.feedOverride;
            to[a] += jogDir_[a] * rate / 60 * dt;
        } else {
            rapid = refTarget_[a];  // steps and handwheel detents may cut
            double rate = targetRate_[a] * (refTarget_[a] ? sw_.rapidOverride : 1.0);
            // A rate equal to the jog feed marks a target from stepMove(), which obeys the feed
            // override.
            if (!refTarget_[a] && targetRate_[a] == cfg_.jogFeed) rate = cfg_.jogFeed * sw_.feedOverride;
            double step = rate / 60 * dt;
            double d = target_[a] - vm[a];
            // The last slice lands exactly on the target: with 0.05 to go and a step of 0.1 the
            // axis does not overshoot.
            if (std::fabs(d) <= step) { to[a] = target_[a]; hasTarget_[a] = false; arrived = true; }
            else to[a] += d > 0 ? step : -step;
        }
        bool stopped;
        bool lockMove = sw_.machineLock && !refTarget_[a];
        if (lockMove) {
            lockDelta_[a] = to[a] - mach_[a];
        } else {
            Vec3 work = to - offset_;
            // A stop has raised an alarm that cleared the jogs and targets, so the remaining axes
            // must not move either.
            if (!moveTo(work, rapid, stopped, true)) return;
        }
        if (!hasTarget_[a] && refTarget_[a]) {
            refTarget_[a] = false;
            refLit_[a] = true;
            if (obs_) obs_->onReference(a, true);
        }
    }
    // Arrival forces a report, otherwise the final position could be lost to the report interval.
    emitPositions(arrived);
}

void Machine::spindleManual(int state) {
    if (state < 0 || state > 2) return;
    spindleState_ = state;
    modal_.spindleDir = state;
    // Without a speed from a finished spindle command, the modal S is used.
    if (spindleS_ <= 0) spindleS_ = modal_.spindleS;
    if (obs_) {
        obs_->onMCode(state == 0 ? 5 : (state == 1 ? 3 : 4));
        obs_->onSpindle(spindleRpm(nullptr), state);
    }
}

void Machine::coolantManual(bool on) {
    coolant_ = on;
    // Kept in step with coolant_, because the next analysis starts from modal_.
    modal_.coolant = on;
    if (obs_) { obs_->onMCode(on ? 8 : 9); obs_->onCoolant(on); }
}

} // namespace nc
